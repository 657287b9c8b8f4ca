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

// One link-POST reply after another, each answering an Add under a node:
// every reply puts its one item into the tree as it stands.
void BM_HundredLinkPostReplies(benchmark::State &state)
{
    int const size = int(state.range(0));
    // Built and torn down outside the timed loop (one iteration).
    Store store(size);
    SetupConfigureDialog dialog(store.store.get(), store.setup);
    QList<QByteArray> replies;
    for (int r = 0; r < 100; ++r)
        replies << QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><QuorvaneReply><SetupSensorsPost>"
                                     "<SetupSensor Id=\"") + QByteArray::number(1000000 + r)
                    + "\" SetupDeviceId=\"" + QByteArray::number(r % size + 1)
                    + "\" SetupNodeId=\"1\" AttachedDateTime=\"\" DetachedDateTime=\"\"></SetupSensor>"
                      "</SetupSensorsPost></QuorvaneReply>";
    int const before = dialog.m_setupSensorItems.size();
    for (auto _ : state) {
        dialog.parseReplies(replies);
        benchmark::DoNotOptimize(dialog.m_setupSensorItems.size());
    }
    state.counters["added"] = dialog.m_setupSensorItems.size() - before;
}

}

BENCHMARK(BM_TreeUpdate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HundredLinkPostReplies)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
