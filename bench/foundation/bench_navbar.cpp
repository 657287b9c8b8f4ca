// Rebuild of a large navigation tree: a sorted group of N items with three
// sorted children each, filled by repeated inserts in shuffled order, as the
// navigation does on every setup change.
#include "navbar.h"
#include "navbargroup.h"
#include "navbaritem.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QStringList>

#include "benchzones.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

QStringList shuffledLabels(int count)
{
    QStringList labels;
    labels.reserve(count);
    for (int i = 0; i < count; ++i)
        labels << QStringLiteral("%1 Sensor %2").arg(i % 2 ? "node" : "Node").arg(i, 5, 10, QLatin1Char('0'));
    std::shuffle(labels.begin(), labels.end(), *QRandomGenerator::global());
    return labels;
}

void fill(NavBarGroup *group, const QStringList &labels)
{
    for (const QString &label : labels) {
        NavBarItem *item = group->addItem(label);
        item->m_sorted = true;
        item->m_draggable = true;
        item->addItem(QStringLiteral("Temperature"));
        item->addItem(QStringLiteral("Diameter"));
        item->addItem(QStringLiteral("Battery"));
    }
}

void rebuild(benchmark::State &state, bool shown)
{
    const QStringList labels = shuffledLabels(int(state.range(0)));
    NavBar bar;
    bar.resize(280, 800);
    NavBarGroup *group = bar.addGroup(QStringLiteral("Devices"));
    group->setExpandable(true);
    group->m_sorted = true;
    if (shown)
        bar.show();
    for (auto _ : state) {
        group->clear();
        fill(group, labels);
        // What the event loop does next: lay out, paint, drop the posted events.
        QApplication::processEvents();
        benchmark::DoNotOptimize(group->m_items.count());
    }
    state.SetComplexityN(state.range(0));
    state.counters["items"] = double(state.range(0)) * 4;
}

void BM_NavBarRebuildHidden(benchmark::State &state) { rebuild(state, false); }
void BM_NavBarRebuildShown(benchmark::State &state) { rebuild(state, true); }

BENCHMARK(BM_NavBarRebuildHidden)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)
    ->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_NavBarRebuildShown)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)
    ->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return runBenchmarksInBothZones(argc, argv);
}
