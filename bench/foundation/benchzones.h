#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

// Every benchmark runs twice: with TZ unset, as on most desktops (glibc then
// consults the zone file on each local-time call), and with TZ=UTC. The
// caller has set up anything else (an application object) before.
inline int runBenchmarksInBothZones(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    char const *had = std::getenv("TZ");
    std::string const old = had ? had : "";
    for (char const *zone : {static_cast<char const *>(nullptr), "UTC"}) {
        if (zone)
            setenv("TZ", zone, 1);
        else
            unsetenv("TZ");
        tzset();
        std::printf("\n=== TZ %s ===\n", zone ? zone : "unset");
        std::fflush(stdout);
        // A reporter of our own per run: the library's default one does not
        // survive a second run.
        benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
    if (had)
        setenv("TZ", old.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    benchmark::Shutdown();
    return 0;
}

#define QUORVANE_BENCHMARK_MAIN_BOTH_ZONES()                                                       \
    int main(int argc, char **argv) { return runBenchmarksInBothZones(argc, argv); }
