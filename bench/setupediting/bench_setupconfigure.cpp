// The configure dialog's tree rebuild and its link replies over a large
// store, for an edited setup of a given size (Arg: setup devices).
#include "setupbenchstore.h"
#include "setupconfiguredialog.h"

#include <benchmark/benchmark.h>

#include <QApplication>

using SetupBench::Store;

namespace {

void BM_TreeUpdate(benchmark::State &state)
{
    Store store(int(state.range(0)));
    SetupConfigureDialog dialog(store.store.get(), store.setup);
    for (auto _ : state)
        dialog.treeWidgetUpdate();
    state.counters["items"] = dialog.m_setupDeviceItems.size();
}

void BM_HundredLinkPostReplies(benchmark::State &state)
{
    int const size = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Store store(size);
        SetupConfigureDialog dialog(store.store.get(), store.setup);
        QList<QByteArray> replies;
        for (int r = 0; r < 100; ++r)
            replies << QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><QuorvaneReply><SetupSensorsPost>"
                                         "<SetupSensor Id=\"") + QByteArray::number(1000000 + r)
                        + "\" SetupDeviceId=\"" + QByteArray::number(r % size + 1)
                        + "\" SetupNodeId=\"1\" AttachedDateTime=\"\" DetachedDateTime=\"\"></SetupSensor>"
                          "</SetupSensorsPost></QuorvaneReply>";
        state.ResumeTiming();
        dialog.parseReplies(replies);
        benchmark::DoNotOptimize(dialog.m_setupSensorItems.size());
    }
}

}

BENCHMARK(BM_TreeUpdate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HundredLinkPostReplies)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
