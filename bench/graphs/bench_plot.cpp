// Thinning and replot cost of large curves, rendered offscreen into a QImage.
#include "plot.h"
#include "plotcurve.h"
#include "plotdata.h"
#include "plotzoomer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

int const PlotWidth = 1200;
int const PlotHeight = 600;
int const Curves = 10;

struct Series
{
    QVector<double> x;
    QVector<double> y;
};

Series makeSeries(int n, int seed)
{
    Series s;
    s.x.resize(n);
    s.y.resize(n);
    QRandomGenerator random{quint32(seed)};
    double value = seed * 3.0;
    for (int i = 0; i < n; ++i) {
        s.x[i] = 1.6e9 + i * 60.0;
        value += random.generateDouble() - 0.5;
        s.y[i] = value + 4.0 * std::sin(i * 2.0 * M_PI / 1440.0);
    }
    return s;
}

// Ten curves of n samples on a plot of 1200 x 600 pixels, either as the
// client's thinned curves or as plain Qwt curves.
struct Fixture
{
    Fixture(int n, bool thinned)
    {
        plot.reset(thinned ? new Plot : new QwtPlot);
        plot->setAutoReplot(false);
        for (int c = 0; c < Curves; ++c) {
            Series const s = makeSeries(n, c + 1);
            QPen const pen(QColor::fromHsv(c * 36, 200, 180), 1.0);
            if (thinned) {
                auto curve = new PlotCurve(QString("Curve %1").arg(c));
                curve->setData(new PlotData(s.x, s.y, 0.5));
                curve->setPen(pen);
                curve->attach(static_cast<Plot *>(plot.get()));
            } else {
                auto curve = new QwtPlotCurve(QString("Curve %1").arg(c));
                curve->setSamples(s.x, s.y);
                curve->setPen(pen);
                curve->attach(plot.get());
            }
        }
        first = 1.6e9;
        last = 1.6e9 + (n - 1) * 60.0;
        plot->setAxisScale(QwtPlot::xBottom, first, last);
        plot->resize(PlotWidth, PlotHeight);
        plot->show();
        plot->replot();
        QCoreApplication::processEvents();
        image = QImage(plot->canvas()->size(), QImage::Format_ARGB32_Premultiplied);
    }

    // What a replot does, with the canvas painted into the image at once.
    void replot()
    {
        plot->updateAxes();
        image.fill(Qt::white);
        QPainter painter(&image);
        plot->drawCanvas(&painter);
    }

    std::unique_ptr<QwtPlot> plot;
    QImage image;
    double first = 0.0;
    double last = 0.0;
};

// One curve thinned for the whole view, a new range each time; at 10^6 and
// 10^7 samples the cost follows the buckets drawn, not the samples.
void BM_FilterFullView(benchmark::State &state)
{
    Series const s = makeSeries(int(state.range(0)), 1);
    PlotData data(s.x, s.y, 0.5);
    bool shifted = false;
    for (auto _ : state) {
        shifted = !shifted;
        double const offset = shifted ? 60.0 : 0.0;
        data.filter(s.x.first() + offset, s.x.last() + offset, PlotWidth);
        benchmark::DoNotOptimize(data.xData().constData());
    }
    state.counters["points"] = data.xData().size();
    state.counters["summary_pct"] = 100.0 * double(data.summaryBytes()) / (double(state.range(0)) * 16.0);
}
BENCHMARK(BM_FilterFullView)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

void BM_FilterOnePercentZoom(benchmark::State &state)
{
    Series const s = makeSeries(1000000, 1);
    PlotData data(s.x, s.y, 0.5);
    double const span = s.x.last() - s.x.first();
    double const lower = s.x.first() + span * 0.495;
    for (auto _ : state) {
        data.filter(lower, lower + span * 0.01, PlotWidth);
        benchmark::DoNotOptimize(data.xData().constData());
    }
    state.counters["points"] = data.xData().size();
}
BENCHMARK(BM_FilterOnePercentZoom)->Unit(benchmark::kMicrosecond);

// The thinning part of a replot after a change of view: ten curves, each
// thinned anew, so that their samples do not stay in the cache between them.
void BM_FilterTenCurvesNewRange(benchmark::State &state)
{
    std::vector<std::unique_ptr<PlotData>> stores;
    for (int c = 0; c < Curves; ++c) {
        Series const s = makeSeries(1000000, c + 1);
        stores.emplace_back(new PlotData(s.x, s.y, 0.5));
    }
    double const first = 1.6e9;
    double const last = 1.6e9 + 999999 * 60.0;
    bool shifted = false;
    for (auto _ : state) {
        shifted = !shifted;
        double const offset = shifted ? 60.0 : 0.0;
        for (auto &data : stores) {
            data->filter(first + offset, last + offset, PlotWidth);
            benchmark::DoNotOptimize(data->xData().constData());
        }
    }
    state.counters["points"] = double(stores.front()->xData().size()) * Curves;
    // The block summaries beside the samples' own 16 bytes each.
    state.counters["summary_pct"] = 100.0 * double(stores.front()->summaryBytes()) / (1000000.0 * 16.0);
}
BENCHMARK(BM_FilterTenCurvesNewRange)->Unit(benchmark::kMillisecond);

// A replot without a change of view: the thinning of the last change is drawn.
void BM_ReplotThinned(benchmark::State &state)
{
    Fixture fixture(int(state.range(0)), true);
    for (auto _ : state)
        fixture.replot();
    state.counters["samples"] = double(state.range(0)) * Curves;
}
BENCHMARK(BM_ReplotThinned)->Arg(100000)->Arg(300000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A replot after each curve got a new store for the same period (a chunk
// merged while loading, a redraw from the time bar): the x range does not
// change, and the new stores are to be thinned all the same.
void BM_ReplotNewStoreSameRange(benchmark::State &state)
{
    int const n = int(state.range(0));
    Fixture fixture(n, true);
    std::vector<Series> series;
    for (int c = 0; c < Curves; ++c)
        series.push_back(makeSeries(n, c + 1));
    QwtPlotItemList const curves = fixture.plot->itemList(QwtPlotItem::Rtti_PlotCurve);
    double points = 0.0;
    for (auto _ : state) {
        for (int c = 0; c < curves.size(); ++c)
            static_cast<PlotCurve *>(curves.at(c))->setData(new PlotData(series[c].x, series[c].y, 0.5));
        fixture.replot();
        points = 0.0;
        for (QwtPlotItem *item : curves)
            points += double(static_cast<PlotCurve *>(item)->dataSize());
    }
    state.counters["samples"] = double(n) * Curves;
    state.counters["points"] = points;
}
BENCHMARK(BM_ReplotNewStoreSameRange)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A replot after a change of the x range: every curve is thinned anew.
void BM_ReplotThinnedNewRange(benchmark::State &state)
{
    Fixture fixture(int(state.range(0)), true);
    bool shifted = false;
    for (auto _ : state) {
        shifted = !shifted;
        double const offset = shifted ? 60.0 : 0.0;
        fixture.plot->setAxisScale(QwtPlot::xBottom, fixture.first + offset, fixture.last + offset);
        fixture.replot();
    }
    state.counters["samples"] = double(state.range(0)) * Curves;
}
BENCHMARK(BM_ReplotThinnedNewRange)->Arg(100000)->Arg(300000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same samples as plain Qwt curves, without thinning.
void BM_ReplotPlainQwt(benchmark::State &state)
{
    Fixture fixture(int(state.range(0)), false);
    for (auto _ : state)
        fixture.replot();
    state.counters["samples"] = double(state.range(0)) * Curves;
}
BENCHMARK(BM_ReplotPlainQwt)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The thinned replot after a change of view beside the plain Qwt replot of
// the same samples, taken in turns, so that both see the same load; the
// ratio of the plain replot to the median thinned one is reported.
void BM_RatioToPlainQwt(benchmark::State &state)
{
    Fixture thinned(1000000, true);
    Fixture plain(1000000, false);
    QElapsedTimer timer;
    std::vector<double> ratios;
    std::vector<double> thinnedTimes;
    std::vector<double> plainTimes;
    for (auto _ : state) {
        std::vector<double> times;
        for (int i = 0; i < 21; ++i) {
            double const offset = i % 2 ? 60.0 : 0.0;
            timer.start();
            thinned.plot->setAxisScale(QwtPlot::xBottom, thinned.first + offset, thinned.last + offset);
            thinned.replot();
            times.push_back(timer.nsecsElapsed() / 1.0e6);
        }
        std::sort(times.begin(), times.end());
        timer.start();
        plain.replot();
        double const plainMs = timer.nsecsElapsed() / 1.0e6;
        double const median = times[times.size() / 2];
        thinnedTimes.push_back(median);
        plainTimes.push_back(plainMs);
        ratios.push_back(plainMs / median);
    }
    auto middle = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["thinned_ms"] = middle(thinnedTimes);
    state.counters["plain_ms"] = middle(plainTimes);
    state.counters["ratio"] = middle(ratios);
}
BENCHMARK(BM_RatioToPlainQwt)->Unit(benchmark::kMillisecond)->Iterations(5);

// 100 cycles of a zoom in, a resize (800..1600 x 400..800) and a zoom out
// full; each step with its replot is timed on its own and the slowest is
// reported.
void BM_ZoomAndResizeCycles(benchmark::State &state)
{
    Fixture fixture(1000000, true);
    auto plot = static_cast<Plot *>(fixture.plot.get());
    plot->m_zoomer->setZoomBase(false);
    QRandomGenerator random(7);
    for (auto _ : state) {
        double slowest = 0.0, total = 0.0;
        double slowestKind[3] = {0.0, 0.0, 0.0};
        int replots = 0;
        QElapsedTimer timer;
        auto timed = [&](int kind, auto step) {
            timer.start();
            step();
            fixture.replot();
            double const ms = timer.nsecsElapsed() / 1.0e6;
            slowest = std::max(slowest, ms);
            slowestKind[kind] = std::max(slowestKind[kind], ms);
            total += ms;
            ++replots;
        };
        QRectF const base = plot->m_zoomer->zoomBase();
        for (int cycle = 0; cycle < 100; ++cycle) {
            double const width = base.width() * (0.001 + random.generateDouble() * 0.5);
            double const left = base.left() + random.generateDouble() * (base.width() - width);
            timed(0, [&] { plot->m_zoomer->zoom(QRectF(left, base.top(), width, base.height())); });
            int const w = 800 + random.bounded(800);
            int const h = 400 + random.bounded(400);
            timed(1, [&] { plot->resize(w, h); });
            timed(2, [&] { plot->m_zoomer->zoom(0); });
        }
        state.counters["slowest_ms"] = slowest;
        state.counters["slowest_zoom_in_ms"] = slowestKind[0];
        state.counters["slowest_resize_ms"] = slowestKind[1];
        state.counters["slowest_zoom_out_ms"] = slowestKind[2];
        state.counters["mean_ms"] = total / replots;
        state.counters["replots"] = replots;
    }
}
BENCHMARK(BM_ZoomAndResizeCycles)->Unit(benchmark::kMillisecond)->Iterations(1);

// With QUORVANE_BENCH_PICTURE set to a folder, the canvas of the replot
// after a change of view is saved there, whole and zoomed, to compare the
// look of builds.
void savePictures(QString const &folder)
{
    Fixture fixture(1000000, true);
    fixture.plot->setAxisScale(QwtPlot::xBottom, fixture.first + 60.0, fixture.last + 60.0);
    fixture.replot();
    fixture.image.save(folder + "/bench_plot_whole.png");
    double const span = fixture.last - fixture.first;
    double const lower = fixture.first + span * 0.4;
    fixture.plot->setAxisScale(QwtPlot::xBottom, lower, lower + span * 0.002);
    fixture.replot();
    fixture.image.save(folder + "/bench_plot_zoomed.png");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QString const pictures = qEnvironmentVariable("QUORVANE_BENCH_PICTURE");
    if (!pictures.isEmpty()) {
        savePictures(pictures);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
