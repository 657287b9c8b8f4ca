/*
 * Times the building of a DataContainer of a million samples from a thousand chunks, and the
 * reading of random one-day windows from it. Stamps and values follow from the sample's index, so
 * chunks added in turn join without a gap. Both read runs share one loop: one passes the ordered
 * container, the other the same container with a reversed pair of stamps at its end. Test data is
 * made before the timed loops.
 */
#include "datacontainer.h"

#include "benchzones.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

namespace {

QDateTime const origin(QDate(2021, 1, 1), QTime(0, 0), Qt::LocalTime);

// count samples from the given index, step seconds apart
void makeChunk(int first, int count, int step, QVector<QDateTime> *stamps, QVector<double> *values)
{
    // Emptied first, so a caller can pass the same pair for chunk after chunk.
    stamps->clear();
    values->clear();
    stamps->reserve(count);
    values->reserve(count);
    for (int i = first; i < first + count; ++i) {
        // With step 31, sample 2000 lies 62,000 s after origin and has the value 1000.
        stamps->append(QDateTime::fromSecsSinceEpoch(origin.toSecsSinceEpoch() + qint64(i) * step,
                                                     Qt::LocalTime));
        values->append(i * 0.5);
    }
}

// A year of 10^6 samples, about 31.5 s apart.
constexpr int yearStep = 31;
// The loops spell this out as 1000 chunks of 1000; change them together. At 31 s apart the samples
// span just under 359 days.
constexpr int samples = 1000000;

DataContainer yearCache()
{
    DataContainer cache;
    QVector<QDateTime> stamps;
    QVector<double> values;
    for (int chunk = 0; chunk < 1000; ++chunk) {
        makeChunk(chunk * 1000, 1000, yearStep, &stamps, &values);
        cache.addData(stamps, values);
    }
    return cache;
}

void BM_BuildFromChunks(benchmark::State &state)
{
    QVector<QVector<QDateTime>> stampChunks(1000);
    QVector<QVector<double>> valueChunks(1000);
    for (int chunk = 0; chunk < 1000; ++chunk)
        makeChunk(chunk * 1000, 1000, yearStep, &stampChunks[chunk], &valueChunks[chunk]);
    for (auto _ : state) {
        // Fresh in each pass; its destruction is timed too.
        DataContainer cache;
        for (int chunk = 0; chunk < 1000; ++chunk)
            cache.addData(stampChunks.at(chunk), valueChunks.at(chunk));
        benchmark::DoNotOptimize(cache.values.size());
        if (cache.seconds.size() != samples)
            state.SkipWithError("wrong size");
    }
    state.SetItemsProcessed(state.iterations() * samples);
}
BENCHMARK(BM_BuildFromChunks)->Unit(benchmark::kMillisecond);

void dayWindows(benchmark::State &state, DataContainer const &cache)
{
    // The fixed seed gives the ordered and the out-of-order run the same sequence of windows.
    QRandomGenerator random(7);
    QVector<QDateTime> stamps;
    QVector<double> seconds;
    QVector<double> values;
    // Latest start that keeps a whole day within the 31,000,000 s of samples. A window holds about
    // 2787 of them.
    qint64 const span = qint64(samples) * yearStep - 86400;
    for (auto _ : state) {
        for (int call = 0; call < 1000; ++call) {
            QDateTime const from = origin.addSecs(qint64(random.bounded(double(span))));
            cache.data(from, from.addSecs(86400), &stamps, &seconds, &values, true);
            benchmark::DoNotOptimize(values.size());
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_DataDayWindow(benchmark::State &state)
{
    DataContainer const cache = yearCache();
    dayWindows(state, cache);
}
BENCHMARK(BM_DataDayWindow)->Unit(benchmark::kMillisecond);

// One stamp out of order at the very end: the reads fall back to the scans.
void BM_DataDayWindowOutOfOrder(benchmark::State &state)
{
    DataContainer cache = yearCache();
    // Silences what is logged while the reversed pair is added; the former handler is back before
    // the timed reads.
    QtMessageHandler const previous = qInstallMessageHandler([](QtMsgType, QMessageLogContext const &, QString const &) {});
    // Both stamps lie past the last regular sample and past the end of every window, so the
    // windows cover the same samples as in the ordered run.
    cache.addData({origin.addSecs(qint64(samples) * yearStep + 100),
                   origin.addSecs(qint64(samples) * yearStep + 50)},
                  {1, 2});
    qInstallMessageHandler(previous);
    dayWindows(state, cache);
}
BENCHMARK(BM_DataDayWindowOutOfOrder)->Unit(benchmark::kMillisecond);

} // namespace

QUORVANE_BENCHMARK_MAIN_BOTH_ZONES()
