// Live mode appends a few samples every ten seconds to output-channel caches
// that can hold a million samples; incremental loading merges large chunks.

#include "devicetransformationchannel.h"

#include <benchmark/benchmark.h>

namespace {

constexpr qint64 Start = 1600000000;

QVector<QDateTime> stamps(qint64 first, int count, int step = 10)
{
    QVector<QDateTime> result;
    result.reserve(count);
    for (int i = 0; i < count; ++i)
        result.append(QDateTime::fromSecsSinceEpoch(first + qint64(i) * step, Qt::UTC));
    return result;
}

DeviceTransformationChannel filled(int count)
{
    DeviceTransformationChannel channel(1, 0);
    channel.addData(stamps(Start, count), QVector<double>(count, 1.0));
    return channel;
}

// 1,000 one-sample appends onto a cache of state.range(0) samples.
void oneSampleAppends(benchmark::State &state)
{
    int const count = int(state.range(0));
    QVector<QVector<QDateTime>> chunks;
    for (int i = 0; i < 1000; ++i)
        chunks.append(stamps(Start + qint64(count + i) * 10, 1));
    QVector<double> const value{2.0};
    for (auto _ : state) {
        state.PauseTiming();
        DeviceTransformationChannel channel = filled(count);
        state.ResumeTiming();
        for (QVector<QDateTime> const &chunk : chunks)
            channel.addData(chunk, value);
        benchmark::DoNotOptimize(channel.values.constData());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(oneSampleAppends)->Arg(1000000)->Unit(benchmark::kMillisecond);

// One one-sample append at a time onto a cache that keeps growing from a
// million samples: the steady cost of a live update, growth included.
void steadyAppend(benchmark::State &state)
{
    DeviceTransformationChannel channel = filled(1000000);
    qint64 next = Start + qint64(1000000) * 10;
    QVector<double> const value{2.0};
    for (auto _ : state) {
        state.PauseTiming();
        QVector<QDateTime> const chunk{QDateTime::fromSecsSinceEpoch(next, Qt::UTC)};
        next += 10;
        state.ResumeTiming();
        channel.addData(chunk, value);
    }
    benchmark::DoNotOptimize(channel.values.constData());
}
BENCHMARK(steadyAppend)->Unit(benchmark::kMicrosecond);

// One 100,000-sample chunk merged into a cache of a million samples: after
// its end, overlapping its end, and replacing a stretch inside it.
void chunkMerge(benchmark::State &state)
{
    int const count = 1000000;
    int const size = 100000;
    qint64 first = 0;
    switch (state.range(0)) {
    case 0: // after
        first = Start + qint64(count) * 10;
        break;
    case 1: // overlapping the end
        first = Start + qint64(count - size / 2) * 10;
        break;
    default: // inside
        first = Start + qint64(count / 2) * 10;
        break;
    }
    QVector<QDateTime> const chunk = stamps(first, size);
    QVector<double> const chunkValues(size, 3.0);
    for (auto _ : state) {
        state.PauseTiming();
        DeviceTransformationChannel channel = filled(count);
        state.ResumeTiming();
        channel.addData(chunk, chunkValues);
        benchmark::DoNotOptimize(channel.values.constData());
    }
    state.SetItemsProcessed(state.iterations() * size);
}
BENCHMARK(chunkMerge)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The graph's read of a visible day out of the million-sample cache.
void rangeRead(benchmark::State &state)
{
    DeviceTransformationChannel const channel = filled(1000000);
    QDateTime const from = QDateTime::fromSecsSinceEpoch(Start + 5000000, Qt::UTC);
    QDateTime const till = from.addDays(1);
    for (auto _ : state) {
        QVector<QDateTime> outStamps;
        QVector<double> outSeconds;
        QVector<double> outValues;
        channel.data(from, till, &outStamps, &outSeconds, &outValues, true);
        benchmark::DoNotOptimize(outValues.constData());
    }
}
BENCHMARK(rangeRead)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
