// Writing export rows of four value columns, one sample a minute, to a file.
#include "../foundation/benchzones.h"
#include "exporttext.h"

#include <QTemporaryFile>
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// All four series carry the same time vector, one stamp every 60 seconds, and differ only in name
// and values.
QList<ExportSeries> makeSeries(int rows)
{
    QVector<double> seconds(rows);
    for (int i = 0; i < rows; ++i)
        seconds[i] = 1.6e9 + i * 60.0;
    QList<ExportSeries> all;
    for (int c = 0; c < 4; ++c) {
        QVector<double> values(rows);
        // Each column has its own offset and sine frequency. The last term is a slow drift that
        // reaches about 0.1 at row 1000000.
        for (int i = 0; i < rows; ++i)
            values[i] = 20.0 + c + 5.0 * std::sin(i * 0.001 * (c + 1)) + i * 1e-7;
        all.append(ExportSeries{QString("Channel %1").arg(c), QString("°C"), seconds, values});
    }
    return all;
}

void BM_WriteRows(benchmark::State &state)
{
    QList<ExportSeries> const all = makeSeries(int(state.range(0)));
    qint64 bytes = 0;
    for (auto _ : state) {
        QTemporaryFile file;
        file.open();
        {
            // The inner block ends the writer's life before the file size is read, so output
            // written as late as its destructor still counts.
            ExportTextWriter writer(&file, QLocale(QLocale::German, QLocale::Germany));
            writer.writeHeader(all);
            writer.writeRows(all, nullptr);
        }
        bytes = file.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["rows"] = double(state.range(0));
    state.counters["MB"] = bytes / 1.0e6;
    // The rate is rows times iterations over time, and kInvert turns it into seconds per row:
    // 100000 rows in 50 ms give 5e-7, which is 500 ns.
    state.counters["ns_per_row"] = benchmark::Counter(double(state.range(0)),
                                                      benchmark::Counter::kIsIterationInvariantRate
                                                          | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WriteRows)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return runBenchmarksInBothZones(argc, argv);
}
