// An item page's redraw from a device cache, as every reply and every time
// bar change runs it: slice of the period, thinning to the plot's width,
// look, axes and the painting itself, on a graph 1,000 px wide.
#include "../foundation/benchclientconfig.h"
#include "../foundation/benchzones.h"

#include "channel.h"
#include "device.h"
#include "mainwindowtestaccess.h"
#include "plotcurve.h"
#include "plotwidget.h"

#include <QApplication>
#include <QImage>
#include <QStandardPaths>

#include <cmath>
#include <memory>

namespace {

struct Page
{
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<MainWindowTestAccess> access;
    Device device{1, 1};
    Channel channel{7, QStringLiteral("Temperature"), 0, 1};
    QDateTime start;
    int samples = 0;
    QImage image;

    explicit Page(int n) : samples(n)
    {
        window = std::make_unique<MainWindow>(benchClientConfig());
        access = std::make_unique<MainWindowTestAccess>(*window);
        access->ui().m_mainStackedWidget->setCurrentWidget(access->ui().m_deviceWidget);
        window->resize(1000 + 330, 800);
        window->show();
        PlotWidget *plot = access->devicePlot();
        plot->setFixedWidth(1000);
        image = QImage(plot->size(), QImage::Format_ARGB32_Premultiplied);
        device.addChannel(channel.Id);
        start = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
        QVector<QDateTime> stamps(n);
        QVector<QVector<double>> values(1, QVector<double>(n));
        for (int i = 0; i < n; ++i) {
            stamps[i] = start.addSecs(qint64(i) * 10);
            values[0][i] = 20.0 + 5.0 * std::sin(double(i) / 8640.0 * 6.283) + double(i % 7) * 0.1;
        }
        device.addData(stamps, values);
    }

    void period(qint64 seconds)
    {
        access->from() = start;
        access->till() = start.addSecs(seconds);
        access->current() = start.addSecs(seconds / 2);
    }

    void redraw()
    {
        access->graphUpdate(access->devicePlot(), access->devicePlotCurve(), &device, &channel);
        // The painting that the replot schedules, done now into an image of
        // the graph's size, whatever the offscreen windows' stacking.
        access->devicePlot()->render(&image);
    }
};

// Held until main() ends: a window that outlives the application aborts.
std::unique_ptr<Page> pages[2];

Page &page(int n)
{
    std::unique_ptr<Page> &held = pages[n <= 200000 ? 0 : 1];
    if (!held)
        held = std::make_unique<Page>(n);
    return *held;
}

// The whole cache lies in the period: every sample is sliced and thinned.
void BM_RedrawWholeCache(benchmark::State &state)
{
    Page &p = page(int(state.range(0)));
    p.period(qint64(p.samples) * 10);
    for (auto _ : state)
        p.redraw();
    state.SetItemsProcessed(state.iterations() * p.samples);
    state.counters["drawn"] = double(p.access->devicePlotCurve()->dataSize());
    state.counters["cached"] = double(p.device.dateTimes.size());
}
BENCHMARK(BM_RedrawWholeCache)->Arg(200000)->Arg(2000000)->Unit(benchmark::kMillisecond);

// One day of the cache: only that slice may cost.
void BM_RedrawOneDay(benchmark::State &state)
{
    Page &p = page(int(state.range(0)));
    p.period(86400);
    for (auto _ : state)
        p.redraw();
}
BENCHMARK(BM_RedrawOneDay)->Arg(200000)->Arg(2000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    int const result = runBenchmarksInBothZones(argc, argv);
    for (std::unique_ptr<Page> &held : pages)
        held.reset();
    return result;
}
