#include "servicecall.h"

#include "benchxmlfloor.h"
#include "benchzones.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

namespace {

// A catalogue-like reply of `records` elements with a dozen attributes each
// (about 400 bytes a record: 12,500 records are 5 MB).
QByteArray catalogue(int records)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><QuorvaneReply><DevicesGet>";
    xml.reserve(records * 420 + 100);
    for (int i = 0; i < records; ++i) {
        xml += "<Device Id=\"" + QByteArray::number(i)
            + "\" Name=\"Climate station &amp; logger " + QByteArray::number(i)
            + "\" DeviceTypeId=\"12\" SerialNumber=\"SN-000" + QByteArray::number(i * 7)
            + "\" LocationLatitude=\"51.0543422\" LocationLongitude=\"3.7174243\" LocationAltitude=\"12.5\""
              " Description=\"Greenhouse 4, north wall, 1.5 m above the crop\" Active=\"1\""
              " CreatedDateTime=\"2025-01-01 00:00:00\" ModifiedDateTime=\"2026-02-28 11:30:00\" Owner=\"demo\"></Device>";
    }
    xml += "</DevicesGet></QuorvaneReply>";
    return xml;
}

// Argument: records in the reply. The outcome check's time beside the bare
// scan of the same bytes, in one run.
void BM_OutcomeOfLargeReply(benchmark::State &state)
{
    QByteArray const body = catalogue(int(state.range(0)));
    double check = 0;
    double floor = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        ServiceOutcome const outcome = ServiceCall::outcome(200, QNetworkReply::NoError, body);
        check = timer.nsecsElapsed() * 1e-9;
        if (outcome != ServiceOutcome::Answered) {
            state.SkipWithError("the reply was not taken as answered");
            break;
        }
        floor = bareScanSeconds(body);
        state.SetIterationTime(check);
    }
    state.counters["MB"] = body.size() / 1e6;
    state.counters["floor_ms"] = floor * 1e3;
    state.counters["check_per_floor"] = floor > 0 ? check / floor : 0;
}

} // namespace

BENCHMARK(BM_OutcomeOfLargeReply)
    ->Arg(12500)
    ->Arg(125000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

QUORVANE_BENCHMARK_MAIN_BOTH_ZONES()
