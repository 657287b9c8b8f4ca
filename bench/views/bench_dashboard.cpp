// One data tick (the loads a dashboard asks for) and one redraw of a
// dashboard of 12 tiles of 10 curves each, over caches of 10^4 and 10^5
// samples per channel, in the logged-in demo organisation.
#include "benchzones.h"
#include "demowindow.h"

#include "dashboard.h"
#include "dashboarditemgraph.h"
#include "dashboarditemgraphcurve.h"
#include "device.h"

#include <QApplication>

#include <cmath>
#include <QScrollArea>

namespace {

// Both pointers are set from main() before a benchmark runs. `demo` points at a local of main(),
// so neither may be used once main() returns.
DemoWindow *demo = nullptr;
Dashboard *dashboard = nullptr;
int const tiles = 12;
int const curves = 10;
QDateTime const start(QDate(2025, 6, 1), QTime(0, 0));

// Fills every cached channel of the demo's devices with `samples` stamps
// spread over one day.
void fillCaches(int samples)
{
    SettingsDialog *store = demo->access->store();
    for (Device &device : store->devices.items) {
        // The same devices serve both sample counts, and a benchmark function can be entered more
        // than once, so each fill starts by clearing the device.
        device.clearData();
        if (device.channelIds.isEmpty())
            continue;
        QVector<QDateTime> stamps(samples);
        QVector<QVector<double>> values(device.channelIds.size(), QVector<double>(samples));
        for (int i = 0; i < samples; ++i) {
            // The product is taken in 64 bits and divided last, which keeps the spacing even:
            // 10000 samples lie 8640 ms apart, 100000 lie 864 ms apart. The last stamp falls one
            // step short of the next midnight.
            stamps[i] = start.addMSecs(qint64(i) * 86400000 / samples);
            for (int k = 0; k < values.size(); ++k)
                values[k][i] = std::sin(i * 0.001 * (k + 1));
        }
        device.addData(stamps, values);
    }
}

void buildDashboard()
{
    SettingsDialog *store = demo->access->store();
    dashboard = store->dashboards.add(990);
    dashboard->SetupId = demo->access->currentSetupId();
    dashboard->Name = QStringLiteral("Benchmark");
    // Curves over the devices that cache channels, channel by channel.
    QList<QPair<int, int>> sources;
    // A channel is matched to the cache by its Id, but the pair keeps its ChannelId, which is what
    // the curve is given below.
    for (Device &device : store->devices.items)
        for (Channel *channel : store->channels.channelsWithDeviceTypeId(device.DeviceTypeId))
            if (device.channelIds.contains(channel->Id))
                sources << qMakePair(device.Id, channel->ChannelId);
    for (int t = 0; t < tiles; ++t) {
        auto *graph = new DashboardItemGraph(9000 + t, nullptr);
        graph->DashboardId = dashboard->Id;
        store->dashboardItems.add(graph);
        for (int c = 0; c < curves; ++c) {
            auto *curve = new DashboardItemGraphCurveDeviceChannel(graph->Id, -1);
            // The running number goes from 0 to 119 and wraps round the sources: with 50 of them,
            // curve 0 of tile 5 takes source 0 again. With none, qMax keeps the modulus off zero
            // and value() gives the pair (0, 0).
            QPair<int, int> const source = sources.value((t * curves + c) % qMax(1, sources.size()));
            curve->DeviceId = source.first;
            curve->DeviceChannelId = source.second;
            graph->addCurve(curve);
        }
        // Three tiles go to a row, and the first of each row passes -1 in place of a column: tile
        // 3 gets row 1 and -1, tile 4 row 1 and 1.
        dashboard->insertItem(graph, t / 3, t % 3 == 0 ? -1 : t % 3);
    }
    Ui::MainWindow &ui = demo->access->ui();
    ui.m_dashboardScrollArea->setWidget(dashboard);
    ui.m_dashboardScrollArea->setWidgetResizable(true);
    ui.m_dashboardScrollArea->show();
    ui.m_mainStackedWidget->setCurrentWidget(ui.m_dashboardWidget);
    demo->window->resize(1400, 900);
    dashboard->show();
    demo->access->shownDashboard() = dashboard;
    // The period is the very day that fillCaches() fills, so every cached sample lies in it.
    demo->access->from() = start;
    demo->access->till() = start.addDays(1);
    demo->access->current() = start.addSecs(43200);
}

void BM_DashboardDataTick(benchmark::State &state)
{
    fillCaches(int(state.range(0)));
    for (auto _ : state) {
        demo->access->dashboardUpdateData(false);
        // The queue is emptied off the clock, so that no tick starts with what an earlier one
        // queued.
        state.PauseTiming();
        demo->access->queueClear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DashboardDataTick)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_DashboardRedraw(benchmark::State &state)
{
    fillCaches(int(state.range(0)));
    QList<DashboardItemGraph *> graphs;
    for (DashboardItem *item : dashboard->items())
        graphs << qobject_cast<DashboardItemGraph *>(item);
    for (auto _ : state)
        for (DashboardItemGraph *graph : graphs)
            demo->access->dashboardRedraw(graph);
}
BENCHMARK(BM_DashboardRedraw)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}

int main(int argc, char **argv)
{
    QTemporaryDir config;
    // Both variables must be set before the QApplication is constructed, as Qt picks its platform
    // plugin there.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Brellmont"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    DemoWindow window;
    if (!window.start()) {
        std::fprintf(stderr, "the demo organisation did not load\n");
        return 1;
    }
    window.access->requestTimer().stop();
    window.access->dataUpdateTimer().stop();
    window.access->dashboardUpdateTimer().stop();
    demo = &window;
    buildDashboard();
    int const result = runBenchmarksInBothZones(argc, argv);
    // setWidget() made the scroll area the dashboard's owner. Taking it out before `window` is
    // destroyed keeps the area from deleting an object that the store's list also handed out.
    window.access->ui().m_dashboardScrollArea->takeWidget();
    return result;
}
