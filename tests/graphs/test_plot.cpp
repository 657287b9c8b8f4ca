#include "plot.h"
#include "plotarea.h"
#include "plotcurve.h"
#include "plotdata.h"
#include "plotgrid.h"
#include "plotmoveablemarker.h"
#include "plotselector.h"
#include "plottracker.h"
#include "plotzoomer.h"
#include "plottestsupport.h"
#include "localzone.h"

#include <QLocale>
#include <QPainter>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimeZone>
#include <QtTest>

#include <qwt_legend.h>
#include <qwt_legend_label.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_scale_engine.h>
#include <qwt_plot_zoneitem.h>
#include <qwt_scale_map.h>

#include <algorithm>
#include <memory>

#include <time.h>

namespace {

// The canvas drawn into an image with one of two items shown.
QImage renderCanvas(Plot *plot, QwtPlotItem *shown, QwtPlotItem *hidden)
{
    shown->setVisible(true);
    hidden->setVisible(false);
    QImage image(plot->canvas()->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    plot->drawCanvas(&painter);
    return image;
}

// A plain Qwt curve with the client curve's settings and the given points.
QwtPlotCurve *plainTwin(Plot *plot, QVector<double> const &x, QVector<double> const &y, QPen const &pen)
{
    auto twin = new QwtPlotCurve("Plain");
    twin->setSamples(x, y);
    twin->setPen(pen);
    twin->setRenderHint(QwtPlotItem::RenderAntialiased, true);
    twin->setPaintAttribute(QwtPlotCurve::ClipPolygons, true);
    twin->setPaintAttribute(QwtPlotCurve::FilterPoints, true);
    twin->attach(plot);
    return twin;
}

qint64 seconds(QDate date, QTime time = QTime(0, 0))
{
    return QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
}

} // namespace

class TestPlot : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void thinsOnZoomAndResize();
    void newStoreForTheSameViewIsThinned_data();
    void newStoreForTheSameViewIsThinned();
    void curveDrawsAsQwtDoes_data();
    void curveDrawsAsQwtDoes();
    void pathsDrawAsQwtDoes_data();
    void pathsDrawAsQwtDoes();
    void gridDrawsAsQwtDoes_data();
    void gridDrawsAsQwtDoes();
    void fewSamplesAreNotThinned();
    void valueInspectorWritesLegendTitles();
    void valueInspectorCarriageReturn();
    void valueInspectorWithoutSamplesShowsNoValue_data();
    void valueInspectorWithoutSamplesShowsNoValue();
    void showCurveKeepsLegendInStep();
    void curveContextMenuIsRelayed();
    void trackerText_data();
    void trackerText();
    void trackerTextRightAxis();
    void selectorClickAndDrag();
    void areaDraw_data();
    void areaDraw();
    void markerGrabAndDrag();
    void dragStaysInTheShownRange_data();
    void dragStaysInTheShownRange();
    void nightBands();
    void nightBandsNeedAPlace_data();
    void nightBandsNeedAPlace();
    void polarDayAndNight();
    void nightBandsAcrossDaylightSaving();
    void nightBandsAtThePlacesSunTimes_data();
    void nightBandsAtThePlacesSunTimes();
    void nightBandsNearThePolarDay_data();
    void nightBandsNearThePolarDay();

private:
    void showPlot(QSize size = QSize(600, 400));
    std::unique_ptr<Plot> m_plot;
};

void TestPlot::init()
{
    QStandardPaths::setTestModeEnabled(true);
    qRegisterMetaType<PlotCurve *>();
    m_plot = std::make_unique<Plot>();
}

void TestPlot::cleanup()
{
    m_plot.reset();
}

void TestPlot::showPlot(QSize size)
{
    m_plot->resize(size);
    m_plot->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_plot.get()));
    m_plot->replot();
}

void TestPlot::thinsOnZoomAndResize()
{
    PlotData *data = makeData(100000, 0.0, 1.0, 0.5, [](int i) { return std::sin(i * 0.01); });
    addCurve(m_plot.get(), "Big", data);
    m_plot->setAxisScale(QwtPlot::xBottom, 0.0, 100000.0);
    showPlot();

    int const width = m_plot->width();
    QVERIFY(data->xData().size() > 2 * width);
    QVERIFY(data->xData().size() < 4 * width + 50);

    // A zoom cuts to the new range and thins again.
    m_plot->m_zoomer->zoom(QRectF(20000.0, -1.0, 10000.0, 2.0));
    QVERIFY(m_plot->axisScaleDiv(QwtPlot::xBottom).lowerBound() >= 19999.0);
    QVERIFY(data->xData().first() >= 19000.0);
    QVERIFY(data->xData().last() <= 31000.0);
    // Buckets of floor(m / buckets) samples: up to twice the buckets' count.
    QVERIFY(data->xData().size() < 8 * width);
    QVERIFY(data->xData().size() < 10000 / 3);

    // A resize thins to the new width.
    m_plot->m_zoomer->zoom(0);
    int const before = data->xData().size();
    m_plot->resize(300, 400);
    QVERIFY(data->xData().size() < before);
    QVERIFY(data->xData().size() < 8 * m_plot->width());
}

// A store set for a view that does not change (a chunk merged while
// loading, a redraw, another item over the same period) draws the same
// points as the store it replaced, not every sample.
void TestPlot::newStoreForTheSameViewIsThinned_data()
{
    QTest::addColumn<bool>("newCurve");
    QTest::newRow("new store on the curve") << false;
    QTest::newRow("new curve with its store") << true;
}

void TestPlot::newStoreForTheSameViewIsThinned()
{
    QFETCH(bool, newCurve);
    auto wave = [](int i) { return std::sin(i * 0.001) + (i % 7) * 0.01; };
    PlotData *first = makeData(400000, 0.0, 1.0, 0.5, wave);
    PlotCurve *curve = addCurve(m_plot.get(), "Big", first);
    m_plot->setAxisScale(QwtPlot::xBottom, 0.0, 400000.0);
    showPlot(QSize(700, 400));
    QVector<double> const drawnX = first->xData();
    QVector<double> const drawnY = first->yData();
    QVERIFY(drawnX.size() > 2 * m_plot->width());
    QVERIFY(drawnX.size() < 4 * m_plot->width() + 50);

    PlotData *second = makeData(400000, 0.0, 1.0, 0.5, wave);
    if (newCurve) {
        curve->detach();
        delete curve;
        addCurve(m_plot.get(), "Big", second);
    } else {
        curve->setData(second);
    }
    m_plot->replot();
    // What a paint of the canvas draws.
    QImage image(m_plot->canvas()->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    m_plot->drawCanvas(&painter);
    QCOMPARE(m_plot->axisScaleDiv(QwtPlot::xBottom).lowerBound(), 0.0);
    QCOMPARE(second->xData().size(), drawnX.size());
    QCOMPARE(second->xData(), drawnX);
    QCOMPARE(second->yData(), drawnY);
}

// A client curve draws its thinned samples exactly as a plain antialiased
// Qwt curve with the same points, pixel for pixel.
void TestPlot::curveDrawsAsQwtDoes_data()
{
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<double>("yLow");
    QTest::addColumn<double>("yHigh");
    QTest::addColumn<double>("penWidth");
    QTest::addColumn<bool>("gaps");
    QTest::addColumn<bool>("logarithmic");

    QTest::newRow("whole series") << 0.0 << 100000.0 << -2.0 << 2.0 << 1.0 << false << false;
    QTest::newRow("zoomed in, lines leave the canvas")
        << 20000.0 << 20700.0 << 0.7 << 1.1 << 1.0 << false << false;
    QTest::newRow("gaps") << 0.0 << 100000.0 << -2.0 << 2.0 << 1.0 << true << false;
    QTest::newRow("wide pen") << 30000.0 << 60000.0 << -1.0 << 1.0 << 3.0 << false << false;
    QTest::newRow("logarithmic scale") << 0.0 << 100000.0 << 0.1 << 10.0 << 1.0 << false << true;
}

void TestPlot::curveDrawsAsQwtDoes()
{
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(double, yLow);
    QFETCH(double, yHigh);
    QFETCH(double, penWidth);
    QFETCH(bool, gaps);
    QFETCH(bool, logarithmic);

    PlotData *data = makeData(100000, 0.0, 1.0, 0.5, [&](int i) {
        if (gaps && (i / 700) % 5 == 0)
            return qQNaN();
        double const wave = std::sin(i * 0.001) + 0.3 * std::sin(i * 0.37);
        return logarithmic ? std::exp(wave) : wave;
    });
    PlotCurve *curve = addCurve(m_plot.get(), "Thinned", data);
    QPen const pen(QColor(20, 90, 200), penWidth);
    curve->setPen(pen);
    if (logarithmic)
        m_plot->setAxisScaleEngine(QwtPlot::yLeft, new QwtLogScaleEngine);
    m_plot->setAxisScale(QwtPlot::xBottom, lower, upper);
    m_plot->setAxisScale(QwtPlot::yLeft, yLow, yHigh);
    showPlot();
    QVERIFY(data->xData().size() < 4000);

    QwtPlotCurve *twin = plainTwin(m_plot.get(), data->xData(), data->yData(), pen);
    QImage const ours = renderCanvas(m_plot.get(), curve, twin);
    QImage const plain = renderCanvas(m_plot.get(), twin, curve);
    QString const directory = qEnvironmentVariable("QUORVANE_TEST_OUTPUT");
    if (!directory.isEmpty()) {
        QString const name = QString(QTest::currentDataTag()).replace(' ', '_').remove(',');
        ours.save(directory + "/plot_curve_" + name + ".png");
    }
    QCOMPARE(ours.size(), plain.size());
    QVERIFY(ours == plain);
    // Something was drawn: not only the white canvas and the grey grid.
    int coloured = 0;
    for (int y = 0; y < ours.height(); ++y) {
        for (int x = 0; x < ours.width(); ++x) {
            QColor const c = ours.pixelColor(x, y);
            coloured += c.blue() > c.red() + 40 ? 1 : 0;
        }
    }
    QVERIFY2(coloured > 500, qPrintable(QString::number(coloured)));
}

// Unthinned paths that leave and enter the canvas over every edge, in gaps,
// or hold only a few points: the client curve draws them as Qwt does, where
// Qwt draws the clipped polyline in pieces of six segments.
void TestPlot::pathsDrawAsQwtDoes_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("spread");
    QTest::addColumn<double>("offset");
    QTest::addColumn<double>("penWidth");
    QTest::addColumn<int>("cap");
    QTest::addColumn<bool>("gaps");

    int const square = int(Qt::SquareCap);
    QTest::newRow("wanders over every edge") << 3000 << 60.0 << 0.0 << 1.0 << square << false;
    QTest::newRow("mostly outside") << 3000 << 200.0 << 0.0 << 1.0 << square << false;
    QTest::newRow("wholly above") << 500 << 10.0 << 500.0 << 1.0 << square << false;
    QTest::newRow("gaps inside and outside") << 3000 << 60.0 << 0.0 << 1.0 << square << true;
    QTest::newRow("wide pen, round caps") << 2000 << 60.0 << 0.0 << 2.5 << int(Qt::RoundCap) << false;
    QTest::newRow("flat caps") << 2000 << 60.0 << 0.0 << 1.0 << int(Qt::FlatCap) << false;
    QTest::newRow("one point") << 1 << 0.0 << 0.0 << 1.0 << square << false;
    QTest::newRow("two points") << 2 << 30.0 << 0.0 << 1.0 << square << false;
    QTest::newRow("seven points, a last piece of one") << 7 << 30.0 << 0.0 << 1.0 << square << false;
    QTest::newRow("thirteen points") << 13 << 80.0 << 0.0 << 1.0 << square << false;
    QTest::newRow("eight points") << 8 << 30.0 << 0.0 << 1.0 << square << false;
}

void TestPlot::pathsDrawAsQwtDoes()
{
    QFETCH(int, points);
    QFETCH(double, spread);
    QFETCH(double, offset);
    QFETCH(double, penWidth);
    QFETCH(int, cap);
    QFETCH(bool, gaps);

    // x from -20 to 120 on an axis of 0 to 100; y wanders around 50 + offset
    // on an axis of 0 to 100, in steps that repeat pixels now and then.
    QRandomGenerator random(quint32(points) * 31u + quint32(spread));
    QVector<double> x(points), y(points);
    double value = 50.0 + offset;
    for (int i = 0; i < points; ++i) {
        x[i] = points == 1 ? 50.0 : -20.0 + 140.0 * i / (points - 1);
        value += (random.generateDouble() - 0.5) * spread * 0.1;
        value = 50.0 + offset + qBound(-spread, value - 50.0 - offset, spread);
        y[i] = gaps && (i / 40) % 4 == 1 ? qQNaN() : std::floor(value * 4.0) / 4.0;
    }
    PlotCurve *curve = addCurve(m_plot.get(), "Path", new PlotData(x, y, 0.0));
    QPen pen(QColor(200, 40, 40), penWidth);
    pen.setCapStyle(Qt::PenCapStyle(cap));
    curve->setPen(pen);
    m_plot->setAxisScale(QwtPlot::xBottom, 0.0, 100.0);
    m_plot->setAxisScale(QwtPlot::yLeft, 0.0, 100.0);
    showPlot();
    QCOMPARE(curve->data()->size(), size_t(points));

    QwtPlotCurve *twin = plainTwin(m_plot.get(), x, y, pen);
    QImage const ours = renderCanvas(m_plot.get(), curve, twin);
    QImage const plain = renderCanvas(m_plot.get(), twin, curve);
    QString const directory = qEnvironmentVariable("QUORVANE_TEST_OUTPUT");
    if (!directory.isEmpty()) {
        QString const name = QString(QTest::currentDataTag()).replace(' ', '_').remove(',');
        ours.save(directory + "/plot_path_" + name + ".png");
    }
    QVERIFY(ours == plain);
}

// The plot's grid draws the pixels that Qwt's own grid with the same
// settings draws, at several sizes, ranges and pens.
void TestPlot::gridDrawsAsQwtDoes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("upper");
    QTest::addColumn<double>("penWidth");
    QTest::addColumn<int>("cap");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("minor");
    QTest::addColumn<bool>("antialiased");

    QColor const grey(160, 160, 160);
    int const square = int(Qt::SquareCap);
    QTest::newRow("the plot's pens") << QSize(600, 400) << 100.0 << -1.0 << square << grey << true << false;
    QTest::newRow("odd size and range") << QSize(617, 333) << 7.3 << -1.0 << square << grey << true << false;
    QTest::newRow("lines on the edges") << QSize(501, 401) << 50.0 << -1.0 << square << grey << true << false;
    QTest::newRow("pen of width 1, flat cap") << QSize(600, 400) << 13.0 << 1.0 << int(Qt::FlatCap) << grey << true << false;
    QTest::newRow("round cap, no minor lines") << QSize(640, 480) << 1e6 << 0.0 << int(Qt::RoundCap) << grey << false << false;
    QTest::newRow("wide pen") << QSize(600, 400) << 100.0 << 3.0 << square << grey << true << false;
    QTest::newRow("translucent pen") << QSize(600, 400) << 100.0 << 0.0 << square << QColor(0, 0, 255, 100) << true << false;
    QTest::newRow("antialiased") << QSize(600, 400) << 100.0 << -1.0 << square << grey << true << true;
}

void TestPlot::gridDrawsAsQwtDoes()
{
    QFETCH(QSize, size);
    QFETCH(double, upper);
    QFETCH(double, penWidth);
    QFETCH(int, cap);
    QFETCH(QColor, colour);
    QFETCH(bool, minor);
    QFETCH(bool, antialiased);

    QwtPlotGrid *grid = m_plot->m_grid;
    QVERIFY(dynamic_cast<PlotGrid *>(grid));
    if (penWidth >= 0.0) {
        grid->setMajorPen(QPen(QBrush(colour), penWidth, Qt::SolidLine, Qt::PenCapStyle(cap)));
        grid->setMinorPen(QPen(QBrush(colour.lighter(120)), penWidth, Qt::SolidLine, Qt::PenCapStyle(cap)));
    }
    grid->enableXMin(minor);
    grid->setRenderHint(QwtPlotItem::RenderAntialiased, antialiased);
    m_plot->setAxisScale(QwtPlot::xBottom, 0.0, upper);
    m_plot->setAxisScale(QwtPlot::yLeft, -upper, upper);
    showPlot(size);

    auto plain = new QwtPlotGrid;
    plain->enableX(grid->xEnabled());
    plain->enableY(grid->yEnabled());
    plain->enableXMin(grid->xMinEnabled());
    plain->enableYMin(grid->yMinEnabled());
    plain->setMajorPen(grid->majorPen());
    plain->setMinorPen(grid->minorPen());
    plain->setRenderHint(QwtPlotItem::RenderAntialiased, antialiased);
    plain->attach(m_plot.get());
    m_plot->replot();

    QImage const ours = renderCanvas(m_plot.get(), grid, plain);
    QImage const qwt = renderCanvas(m_plot.get(), plain, grid);
    QString const directory = qEnvironmentVariable("QUORVANE_TEST_OUTPUT");
    if (!directory.isEmpty()) {
        QString const name = QString(QTest::currentDataTag()).replace(' ', '_').remove(',');
        ours.save(directory + "/plot_grid_" + name + ".png");
    }
    QVERIFY(ours == qwt);
    // Lines were drawn: many pixels are not white.
    int drawn = 0;
    for (int y = 0; y < ours.height(); ++y) {
        for (int x = 0; x < ours.width(); ++x)
            drawn += ours.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
    }
    QVERIFY2(drawn > size.width() * 4, qPrintable(QString::number(drawn)));
}

void TestPlot::fewSamplesAreNotThinned()
{
    PlotData *data = makeData(12, -1.0, 1.0, 0.5, [](int i) { return i * 2.0; });
    addCurve(m_plot.get(), "Small", data);
    m_plot->setAxisScale(QwtPlot::xBottom, 0.0, 9.0);
    showPlot();
    QCOMPARE(data->xData(), data->xDataUnfiltered());
}

void TestPlot::valueInspectorWritesLegendTitles()
{
    m_plot->insertLegend(new QwtLegend, QwtPlot::TopLegend, -1);
    PlotCurve *rising = addCurve(m_plot.get(), "Rising", makeData(101, 0.0, 1.0, 0.5, [](int i) { return i * 0.5; }));
    PlotCurve *flat = addCurve(m_plot.get(), "Flat", makeData(101, 0.0, 1.0, 0.5, [](int) { return 7.0; }));
    m_plot->setAxisScale(QwtPlot::xBottom, 0.0, 100.0);
    showPlot();

    m_plot->valueInspectorToggled(true);
    QCOMPARE(m_plot->m_marker->plot(), m_plot.get());
    QCOMPARE(m_plot->m_marker->xValue(), 50.0);
    QCOMPARE(rising->title().text(), QString("Rising\n25"));
    QCOMPARE(flat->title().text(), QString("Flat\n7"));

    // The legend shows the same text.
    auto legend = qobject_cast<QwtLegend *>(m_plot->legend());
    auto label = qobject_cast<QwtLegendLabel *>(legend->legendWidget(m_plot->itemToInfo(rising)));
    QVERIFY(label);
    QCOMPARE(label->data().title().text(), QString("Rising\n25"));

    // Dragging follows: the marker's moved() rewrites the titles.
    m_plot->m_marker->setXValue(10.5);
    emit m_plot->m_marker->moved();
    QCOMPARE(rising->title().text(), QString("Rising\n5.25"));

    m_plot->valueInspectorToggled(false);
    QVERIFY(!m_plot->m_marker->plot());
    QCOMPARE(rising->title().text(), QString("Rising"));
    QCOMPARE(flat->title().text(), QString("Flat"));

    // Switching on again re-centres the line.
    m_plot->valueInspectorToggled(true);
    QCOMPARE(m_plot->m_marker->xValue(), 50.0);
    QCOMPARE(rising->title().text(), QString("Rising\n25"));
}

void TestPlot::valueInspectorCarriageReturn()
{
    m_plot->m_valueOnNewLine = false;
    PlotCurve *curve = addCurve(m_plot.get(), "Temp\r(C)\rold", makeData(3, 0.0, 1.0, 1.0, [](int i) { return i * 1.5; }));
    PlotCurve *plain = new PlotCurve("No data store");
    plain->attach(m_plot.get());
    m_plot->setAxisScale(QwtPlot::xBottom, 0.0, 2.0);
    showPlot();

    m_plot->valueInspectorToggled(true);
    QCOMPARE(curve->title().text(), QString("Temp\r(C)\r1.5"));
    QCOMPARE(plain->title().text(), QString("No data store"));
    m_plot->replot();
    QCOMPARE(curve->title().text(), QString("Temp\r(C)\r1.5"));
    m_plot->valueInspectorToggled(false);
    QCOMPARE(curve->title().text(), QString("Temp\r(C)"));
}

void TestPlot::valueInspectorWithoutSamplesShowsNoValue_data()
{
    QTest::addColumn<bool>("onNewLine");
    QTest::newRow("value on a new line") << true;
    QTest::newRow("value after a carriage return") << false;
}

// A curve emptied by a reload that brought nothing has no value: its legend
// entry is the bare title, never the title and 0.
void TestPlot::valueInspectorWithoutSamplesShowsNoValue()
{
    QFETCH(bool, onNewLine);
    m_plot->m_valueOnNewLine = onNewLine;
    m_plot->insertLegend(new QwtLegend, QwtPlot::TopLegend, -1);
    QString const title = QStringLiteral("Climate bay 1 Temperature (-)");
    PlotCurve *empty = addCurve(m_plot.get(), title, new PlotData({}, {}, 0.0));
    PlotCurve *filled = addCurve(m_plot.get(), "Filled", makeData(3, 0.0, 1.0, 1.0, [](int) { return 4.0; }));
    m_plot->setAxisScale(QwtPlot::xBottom, 0.0, 2.0);
    showPlot();

    m_plot->valueInspectorToggled(true);
    m_plot->replot();
    QString const separator = onNewLine ? QStringLiteral("\n") : QStringLiteral("\r");
    QCOMPARE(empty->title().text(), title + separator);
    QCOMPARE(filled->title().text(), QString("Filled" + separator + "4"));
    auto legend = qobject_cast<QwtLegend *>(m_plot->legend());
    auto label = qobject_cast<QwtLegendLabel *>(legend->legendWidget(m_plot->itemToInfo(empty)));
    QVERIFY(label);
    QCOMPARE(label->data().title().text().trimmed(), title);

    // Dragging over it, and filling it later, keep the title whole.
    m_plot->m_marker->setXValue(1.5);
    emit m_plot->m_marker->moved();
    QCOMPARE(empty->title().text(), title + separator);
    empty->setData(makeData(3, 0.0, 1.0, 1.0, [](int i) { return i * 2.0; }));
    emit m_plot->m_marker->moved();
    QCOMPARE(empty->title().text(), QString(title + separator + "3"));
}

void TestPlot::showCurveKeepsLegendInStep()
{
    PlotCurve *bare = addCurve(m_plot.get(), "Bare", makeData(3, 0, 1, 1.0, [](int i) { return i; }));
    m_plot->setAutoReplot(true);
    m_plot->showCurve(bare, false);
    QVERIFY(!bare->isVisible());
    QVERIFY(m_plot->autoReplot());
    m_plot->setAutoReplot(false);

    auto legend = new QwtLegend;
    legend->setDefaultItemMode(QwtLegendData::Checkable);
    m_plot->insertLegend(legend, QwtPlot::TopLegend, -1);
    connect(legend, &QwtLegend::checked, m_plot.get(),
            [this](QVariant const &info, bool on, int) { m_plot->legendChecked(info, on); });
    PlotCurve *curve = addCurve(m_plot.get(), "Shown", makeData(3, 0, 1, 1.0, [](int i) { return i; }));
    auto label = qobject_cast<QwtLegendLabel *>(legend->legendWidget(m_plot->itemToInfo(curve)));
    QVERIFY(label);

    m_plot->showCurve(curve, true);
    QVERIFY(label->isChecked());
    m_plot->showCurve(curve, false);
    QVERIFY(!label->isChecked());
    QVERIFY(!curve->isVisible());

    // A click on the check box shows the curve through legendChecked.
    label->setChecked(true);
    emit legend->checked(m_plot->itemToInfo(curve), true, 0);
    QVERIFY(curve->isVisible());
}

void TestPlot::curveContextMenuIsRelayed()
{
    m_plot->insertLegend(new QwtLegend, QwtPlot::TopLegend, -1);
    PlotCurve *curve = addCurve(m_plot.get(), "Menu", makeData(3, 0, 1, 1.0, [](int i) { return i; }));
    auto legend = qobject_cast<QwtLegend *>(m_plot->legend());
    QWidget *entry = legend->legendWidget(m_plot->itemToInfo(curve));
    QVERIFY(entry);
    QCOMPARE(entry->contextMenuPolicy(), Qt::CustomContextMenu);

    QSignalSpy spy(m_plot.get(), qOverload<QPoint, PlotCurve *>(&Plot::curveContextMenuRequested));
    emit entry->customContextMenuRequested(QPoint(3, 4));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toPoint(), QPoint(3, 4));
    QCOMPARE(spy.at(0).at(1).value<PlotCurve *>(), curve);

    // A call from anything but a legend entry is ignored.
    m_plot->curveContextMenuRequested(QPoint(1, 1));
    QCOMPARE(spy.count(), 1);
}

void TestPlot::trackerText_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<QString>("expected");

    QString const date = QLocale::system().dateFormat(QLocale::ShortFormat);
    QString const time = QLocale::system().timeFormat(QLocale::ShortFormat);
    QDateTime const epoch = QDateTime::fromSecsSinceEpoch(0);

    QTest::newRow("date-time, to the second")
        << 2 << 3 * 86400.0 + 3661.9 << 1.23456789
        << epoch.addSecs(3 * 86400 + 3661).toString(date + " " + time) + "\n1.23457";
    QTest::newRow("date-time after 2038")
        << 2 << 4102444800.0 << 2.0 << epoch.addSecs(4102444800LL).toString(date + " " + time) + "\n2";
    QTest::newRow("date, one below the base value is the day before")
        << 1 << 999.0 << 5.0 << QDate(2020, 12, 31).toString(date) + "\n5";
    QTest::newRow("date, two days on") << 1 << 1000.0 + 2 * 86400.0 << 5.0
                                       << QDate(2021, 1, 3).toString(date) + "\n5";
    QTest::newRow("numbers") << 0 << 1.5 << -2.25 << QString("1.5000\n-2.2500");
}

void TestPlot::trackerText()
{
    QFETCH(int, mode);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(QString, expected);

    PlotTracker *tracker = m_plot->m_tracker;
    tracker->m_dateMode = mode == 1;
    tracker->m_baseDate = QDate(2021, 1, 1);
    tracker->m_dateTimeMode = mode == 2;
    tracker->m_baseDateTime = QDateTime::fromSecsSinceEpoch(0);
    tracker->m_baseValue = mode == 1 ? 1000.0 : 0.0;
    QCOMPARE(tracker->trackerTextF(QPointF(x, y)).text(), expected);
}

void TestPlot::trackerTextRightAxis()
{
    m_plot->enableAxis(QwtPlot::yRight, true);
    m_plot->setAxisScale(QwtPlot::yLeft, 0.0, 10.0);
    m_plot->setAxisScale(QwtPlot::yRight, 0.0, 100.0);
    m_plot->setAxisScale(QwtPlot::xBottom, 0.0, 100.0);
    showPlot();

    PlotTracker *tracker = m_plot->m_tracker;
    QStringList lines = tracker->trackerTextF(QPointF(12.0, 5.0)).text().split('\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), QString("12.0000"));
    QCOMPARE(lines.at(1), QString("<- 5.0000"));
    QVERIFY(lines.at(2).endsWith(" ->"));
    double const right = lines.at(2).chopped(3).toDouble();
    double const pixel = 100.0 / m_plot->canvas()->height();
    QVERIFY(qAbs(right - 50.0) <= 2 * pixel * 10.0);

    tracker->m_dateTimeMode = true;
    tracker->m_baseDateTime = QDateTime::fromSecsSinceEpoch(0);
    lines = tracker->trackerTextF(QPointF(60.0, 2.5)).text().split('\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(1), QString("<- 2.5"));
    QVERIFY(lines.at(2).endsWith(" ->"));
}

void TestPlot::selectorClickAndDrag()
{
    m_plot->setAxisScale(QwtPlot::xBottom, 0.0, 100.0);
    showPlot();
    m_plot->m_zoomer->setEnabled(false);
    m_plot->m_zoomerRight->setEnabled(false);
    PlotSelector *selector = m_plot->m_selector;
    selector->setEnabled(true);
    QWidget *canvas = m_plot->canvas();
    QwtScaleMap const xMap = m_plot->canvasMap(QwtPlot::xBottom);
    QSignalSpy selected(selector, &QwtPicker::selected);

    // A click without moving: a band of one pixel and two equal ends.
    sendMouse(canvas, QEvent::MouseMove, QPoint(100, 50));
    sendMouse(canvas, QEvent::MouseButtonPress, QPoint(100, 50), Qt::LeftButton);
    sendMouse(canvas, QEvent::MouseButtonRelease, QPoint(100, 50), Qt::LeftButton);
    QVERIFY(selector->m_area->isVisible());
    QCOMPARE(selector->m_area->m_mode, 1);
    QCOMPARE(selector->m_area->m_xMinimum, selector->m_area->m_xMaximum);
    QCOMPARE(selector->m_area->m_xMinimum, xMap.invTransform(100));

    // A drag from right to left gives the ordered interval, final on release.
    sendMouse(canvas, QEvent::MouseMove, QPoint(300, 60));
    sendMouse(canvas, QEvent::MouseButtonPress, QPoint(300, 60), Qt::LeftButton);
    sendMouse(canvas, QEvent::MouseMove, QPoint(250, 70), Qt::LeftButton);
    QCOMPARE(selector->m_area->m_xMinimum, xMap.invTransform(250));
    sendMouse(canvas, QEvent::MouseMove, QPoint(150, 70), Qt::LeftButton);
    sendMouse(canvas, QEvent::MouseButtonRelease, QPoint(150, 70), Qt::LeftButton);
    QCOMPARE(selector->m_area->m_xMinimum, xMap.invTransform(150));
    QCOMPARE(selector->m_area->m_xMaximum, xMap.invTransform(300));
    QVERIFY(selected.count() >= 1);

    selector->removeSelection();
    QVERIFY(!selector->m_area->isVisible());
}

// The area covers what was selected, in each mode, on a y axis that grows
// upwards on the screen.
void TestPlot::areaDraw_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QRectF>("selection");
    QTest::addColumn<QList<QPointF>>("inside");
    QTest::addColumn<QList<QPointF>>("outside");

    QTest::newRow("rectangle") << 0 << QRectF(QPointF(6, 3), QPointF(2, 7))
                               << QList<QPointF>{{4, 5}, {2.5, 3.5}, {5.5, 6.5}}
                               << QList<QPointF>{{4, 9}, {4, 1}, {1, 5}, {8, 5}};
    QTest::newRow("x interval") << 1 << QRectF(QPointF(6, 0), QPointF(2, 0))
                                << QList<QPointF>{{4, 5}, {4, 9.5}, {4, 0.5}}
                                << QList<QPointF>{{8, 5}, {1, 5}};
    QTest::newRow("y interval") << 2 << QRectF(QPointF(0, 7), QPointF(0, 3))
                                << QList<QPointF>{{5, 5}, {9.5, 5}, {0.5, 5}}
                                << QList<QPointF>{{5, 9}, {5, 1}};
}

void TestPlot::areaDraw()
{
    QFETCH(int, mode);
    QFETCH(QRectF, selection);
    QFETCH(QList<QPointF>, inside);
    QFETCH(QList<QPointF>, outside);

    PlotArea area;
    QPointF const a = selection.topLeft();
    QPointF const b = selection.bottomRight();
    if (mode == 0)
        area.setRect(a.x(), a.y(), b.x(), b.y());
    else if (mode == 1)
        area.setXInterval(a.x(), b.x());
    else
        area.setYInterval(a.y(), b.y());

    QwtScaleMap xMap, yMap;
    xMap.setScaleInterval(0.0, 10.0);
    xMap.setPaintInterval(0.0, 100.0);
    yMap.setScaleInterval(0.0, 10.0);
    yMap.setPaintInterval(100.0, 0.0);
    QImage image(101, 101, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        area.draw(&painter, xMap, yMap, QRectF(0, 0, 101, 101));
    }
    auto shaded = [&](QPointF const &p) {
        return image.pixelColor(int(xMap.transform(p.x())), int(yMap.transform(p.y()))) != QColor(Qt::white);
    };
    for (QPointF const &p : inside)
        QVERIFY2(shaded(p), qPrintable(QString("%1, %2 not shaded").arg(p.x()).arg(p.y())));
    for (QPointF const &p : outside)
        QVERIFY2(!shaded(p), qPrintable(QString("%1, %2 shaded").arg(p.x()).arg(p.y())));
}

void TestPlot::markerGrabAndDrag()
{
    m_plot->setAxisScale(QwtPlot::xBottom, 0.0, 100.0);
    showPlot();
    m_plot->valueInspectorToggled(true);
    PlotMoveableMarker *marker = m_plot->m_marker;
    QWidget *canvas = m_plot->canvas();
    QwtScaleMap const xMap = m_plot->canvasMap(QwtPlot::xBottom);
    marker->setXValue(xMap.invTransform(300));
    canvas->setCursor(Qt::PointingHandCursor);

    QSignalSpy moved(marker, &PlotMoveableMarker::moved);
    QSignalSpy released(marker, &PlotMoveableMarker::released);

    sendMouse(canvas, QEvent::MouseMove, QPoint(303, 50));
    QVERIFY(!marker->m_grabbed);
    sendMouse(canvas, QEvent::MouseMove, QPoint(297, 50));
    QVERIFY(!marker->m_grabbed);
    sendMouse(canvas, QEvent::MouseMove, QPoint(302, 50));
    QVERIFY(marker->m_grabbed);
    QCOMPARE(canvas->cursor().shape(), Qt::SizeHorCursor);

    sendMouse(canvas, QEvent::MouseButtonPress, QPoint(302, 50), Qt::LeftButton);
    for (int x = 310; x <= 350; x += 10)
        sendMouse(canvas, QEvent::MouseMove, QPoint(x, 50), Qt::LeftButton);
    QCOMPARE(moved.count(), 5);
    QCOMPARE(marker->xValue(), xMap.invTransform(350));
    sendMouse(canvas, QEvent::MouseButtonRelease, QPoint(350, 50), Qt::LeftButton);
    QCOMPARE(released.count(), 1);
    QVERIFY(!marker->m_grabbed);
    QCOMPARE(canvas->cursor().shape(), Qt::PointingHandCursor);

    // A press away from the line starts no drag of the marker.
    sendMouse(canvas, QEvent::MouseMove, QPoint(100, 50));
    sendMouse(canvas, QEvent::MouseButtonPress, QPoint(100, 50), Qt::LeftButton);
    sendMouse(canvas, QEvent::MouseMove, QPoint(120, 50), Qt::LeftButton);
    sendMouse(canvas, QEvent::MouseButtonRelease, QPoint(120, 50), Qt::LeftButton);
    QCOMPARE(moved.count(), 5);
    QCOMPARE(marker->xValue(), xMap.invTransform(350));
}

void TestPlot::dragStaysInTheShownRange_data()
{
    QTest::addColumn<bool>("marker");  // the value inspector's line, else a region
    QTest::addColumn<int>("edge");     // -1 left, 1 right, 0 inside
    QTest::addColumn<int>("beyond");   // pixels past the canvas's edge
    for (bool marker : {true, false}) {
        QString const tool = marker ? QStringLiteral("marker") : QStringLiteral("region");
        QTest::newRow(qPrintable(tool + QStringLiteral(" past the right edge"))) << marker << 1 << 400;
        QTest::newRow(qPrintable(tool + QStringLiteral(" to the right edge, in the canvas margin"))) << marker << 1 << -1;
        QTest::newRow(qPrintable(tool + QStringLiteral(" past the left edge"))) << marker << -1 << 400;
        QTest::newRow(qPrintable(tool + QStringLiteral(" to the left edge"))) << marker << -1 << 0;
        QTest::newRow(qPrintable(tool + QStringLiteral(" inside"))) << marker << 0 << 0;
    }
}

// Dragged with the mouse past an edge of the canvas, or into its margin
// beyond the axis, the line and a marked region end at the end of the
// shown range; the legend reads the curve where the line is.
void TestPlot::dragStaysInTheShownRange()
{
    QFETCH(bool, marker);
    QFETCH(int, edge);
    QFETCH(int, beyond);
    m_plot->insertLegend(new QwtLegend(), QwtPlot::TopLegend);
    // y = x, so the value read is the line's position.
    addCurve(m_plot.get(), "Line", makeData(101, 0.0, 1.0, 0.0, [](int i) { return double(i); }));
    m_plot->setAxisScale(QwtPlot::xBottom, 20.0, 80.0);
    showPlot();
    PlotSelector *selector = m_plot->m_selector;
    if (marker) {
        m_plot->valueInspectorToggled(true);
    } else {
        m_plot->m_zoomer->setEnabled(false);
        m_plot->m_zoomerRight->setEnabled(false);
        selector->setEnabled(true);
    }
    QSignalSpy selected(selector, &QwtPicker::selected);
    QWidget *canvas = m_plot->canvas();
    QwtScaleMap const xMap = m_plot->canvasMap(QwtPlot::xBottom);
    // The line starts in the middle, where the region is pressed too.
    int const press = int(xMap.transform(50.0));
    int target = int(xMap.transform(35.0));
    if (edge > 0)
        target = canvas->width() + beyond;
    else if (edge < 0)
        target = -beyond;
    double const end = edge > 0 ? 80.0 : edge < 0 ? 20.0 : xMap.invTransform(target);

    sendMouse(canvas, QEvent::MouseMove, QPoint(press, 50));
    QCOMPARE(m_plot->m_marker->m_grabbed, marker);
    sendMouse(canvas, QEvent::MouseButtonPress, QPoint(press, 50), Qt::LeftButton);
    sendMouse(canvas, QEvent::MouseMove, QPoint((press + target) / 2, 50), Qt::LeftButton);
    sendMouse(canvas, QEvent::MouseMove, QPoint(target, 50), Qt::LeftButton);
    sendMouse(canvas, QEvent::MouseButtonRelease, QPoint(target, 50), Qt::LeftButton);

    if (!marker) {
        QVERIFY(selected.count() >= 1);
        QCOMPARE(selector->m_area->m_xMinimum, qMin(end, xMap.invTransform(press)));
        QCOMPARE(selector->m_area->m_xMaximum, qMax(end, xMap.invTransform(press)));
        return;
    }
    QCOMPARE(m_plot->m_marker->xValue(), end);
    QString const title = m_plot->itemList(QwtPlotItem::Rtti_PlotCurve).first()->title().text();
    QCOMPARE(title, QStringLiteral("Line\n") + QString::number(end, 'g', 6));
    // Still on the canvas, so it can be grabbed again.
    int const at = int(xMap.transform(m_plot->m_marker->xValue()));
    QVERIFY(at >= 0 && at < canvas->width());
    sendMouse(canvas, QEvent::MouseMove, QPoint(at, 50));
    QVERIFY(m_plot->m_marker->m_grabbed);
}

void TestPlot::nightBands()
{
    QDate const day(2020, 6, 21);
    m_plot->setAxisScale(QwtPlot::xBottom, seconds(day), seconds(day.addDays(2)));
    showPlot();
    m_plot->setDayNight(true, 52.0, 5.0, "UTC");
    QVERIFY(m_plot->m_sunrise);
    QCOMPARE(m_plot->m_dayNightZones.size(), 4);
    QCOMPARE(m_plot->m_dayNightDates,
             (QList<QDate>{day.addDays(-1), day, day.addDays(1), day.addDays(2)}));

    // The night that begins on 21 June: sunset about 20:05, sunrise about 03:21.
    QwtPlotZoneItem *zone = m_plot->m_dayNightZones.at(1);
    QVERIFY(qAbs(zone->interval().minValue() - seconds(day, QTime(20, 5, 9))) < 120);
    QVERIFY(qAbs(zone->interval().maxValue() - seconds(day.addDays(1), QTime(3, 21, 40))) < 180);
    QCOMPARE(zone->orientation(), Qt::Vertical);
    QCOMPARE(zone->brush().color(), QColor(128, 128, 128, 32));
    QCOMPARE(zone->plot(), m_plot.get());

    // Nothing new without a change of range; a pan by one day adds one band.
    m_plot->dayNightUpdate();
    QCOMPARE(m_plot->m_dayNightZones.size(), 4);
    m_plot->setAxisScale(QwtPlot::xBottom, seconds(day.addDays(1)), seconds(day.addDays(3)));
    m_plot->replot();
    m_plot->dayNightUpdate();
    QCOMPARE(m_plot->m_dayNightZones.size(), 5);

    // Switching off removes every band.
    m_plot->setDayNight(false, 52.0, 5.0, "UTC");
    QVERIFY(!m_plot->m_sunrise);
    QVERIFY(m_plot->m_dayNightZones.isEmpty());
    QVERIFY(m_plot->itemList(QwtPlotItem::Rtti_PlotZone).isEmpty());
}

void TestPlot::nightBandsNeedAPlace_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<QString>("timeZone");

    QTest::newRow("latitude and longitude 0") << 0.0 << 0.0 << "UTC";
    QTest::newRow("no time zone") << 52.0 << 5.0 << "";
    QTest::newRow("time zone the platform does not know") << 52.0 << 5.0 << "Europe/Atlantis";
}

void TestPlot::nightBandsNeedAPlace()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(QString, timeZone);

    QDate const day(2020, 6, 21);
    m_plot->setAxisScale(QwtPlot::xBottom, seconds(day), seconds(day.addDays(2)));
    showPlot();
    m_plot->setDayNight(true, latitude, longitude, timeZone);
    QVERIFY(!m_plot->m_sunrise);
    QVERIFY(m_plot->m_dayNightZones.isEmpty());
    m_plot->dayNightUpdate();
    QVERIFY(m_plot->m_dayNightZones.isEmpty());
}

// Where the sun does not set there is no night; where it does not rise the
// whole date is night.
void TestPlot::polarDayAndNight()
{
    QDate const midsummer(2020, 6, 21);
    m_plot->setAxisScale(QwtPlot::xBottom, seconds(midsummer), seconds(midsummer.addDays(2)));
    showPlot();
    m_plot->setDayNight(true, 80.0, 10.0, "UTC");
    QCOMPARE(m_plot->m_dayNightDates.size(), 4);
    QVERIFY(m_plot->m_dayNightZones.isEmpty());

    QDate const midwinter(2020, 12, 21);
    m_plot->setAxisScale(QwtPlot::xBottom, seconds(midwinter), seconds(midwinter.addDays(2)));
    m_plot->replot();
    m_plot->dayNightUpdate();
    QCOMPARE(m_plot->m_dayNightZones.size(), 4);
    for (int i = 0; i < 4; ++i) {
        QwtInterval const interval = m_plot->m_dayNightZones.at(i)->interval();
        QDate const date = midwinter.addDays(i - 1);
        QCOMPARE(qint64(interval.minValue()), seconds(date));
        QCOMPARE(qint64(interval.maxValue()), seconds(date.addDays(1)));
    }
}

// The machine's local time decides the bands: the night into summer time is
// an hour shorter on the clock, not a band that runs backwards or from 1970.
void TestPlot::nightBandsAcrossDaylightSaving()
{
    bool const hadZone = qEnvironmentVariableIsSet("TZ");
    QByteArray const zone = qgetenv("TZ");
    auto restore = qScopeGuard([&] {
        if (hadZone)
            qputenv("TZ", zone);
        else
            qunsetenv("TZ");
        tzset();
    });
    qputenv("TZ", "Europe/Amsterdam");
    tzset();

    QDate const day(2021, 3, 26);
    qint64 const from = QDateTime(day, QTime(0, 0), Qt::LocalTime).toSecsSinceEpoch();
    m_plot->setAxisScale(QwtPlot::xBottom, from, from + 3 * 86400);
    showPlot();
    m_plot->setDayNight(true, 52.0, 5.0, "Europe/Amsterdam");
    int const bands = m_plot->m_dayNightZones.size();
    QList<double> lengths;
    double earliest = from;
    for (QwtPlotZoneItem *band : m_plot->m_dayNightZones) {
        QwtInterval const interval = band->interval();
        lengths << (interval.maxValue() - interval.minValue()) / 3600.0;
        earliest = qMin(earliest, interval.minValue());
    }

    restore.dismiss();
    if (hadZone)
        qputenv("TZ", zone);
    else
        qunsetenv("TZ");
    tzset();

    QCOMPARE(bands, 5);
    QVERIFY(earliest > from - 86400);
    for (double hours : lengths)
        QVERIFY2(hours > 10.0 && hours < 13.5, qPrintable(QString::number(hours)));
}

// Amsterdam's nights lie where the sun sets and rises there, whatever zone
// the machine runs in (Auckland's clock is a day ahead of Amsterdam's).
// Expected instants in UTC from an almanac for Amsterdam, to the minute.
void TestPlot::nightBandsAtThePlacesSunTimes_data()
{
    QTest::addColumn<QByteArray>("machineZone");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("sunset");
    QTest::addColumn<QTime>("nextSunrise");

    struct Night
    {
        char const *name;
        QDate date;
        QTime sunset;
        QTime nextSunrise;
    };
    Night const nights[] = {
        // 22:06 and 05:18 summer time
        {"midsummer", QDate(2020, 6, 21), QTime(20, 6), QTime(3, 18)},
        // 16:29 and 08:49 winter time
        {"midwinter", QDate(2020, 12, 21), QTime(15, 29), QTime(7, 49)},
        // 19:04 winter time, then 07:27 summer time
        {"into summer time", QDate(2021, 3, 27), QTime(18, 4), QTime(5, 27)},
        // 18:17 summer time, then 07:32 winter time
        {"out of summer time", QDate(2021, 10, 30), QTime(16, 17), QTime(6, 32)},
    };
    char const *const machines[] = {"UTC", "Europe/Amsterdam", "America/New_York",
                                    "Asia/Tokyo", "Pacific/Auckland"};
    for (char const *machine : machines) {
        for (Night const &night : nights) {
            QTest::addRow("%s, machine in %s", night.name, machine)
                << QByteArray(machine) << night.date << night.sunset << night.nextSunrise;
        }
    }
}

void TestPlot::nightBandsAtThePlacesSunTimes()
{
    QFETCH(QByteArray, machineZone);
    QFETCH(QDate, date);
    QFETCH(QTime, sunset);
    QFETCH(QTime, nextSunrise);

    LocalZone const machine(machineZone);
    m_plot->setAxisScale(QwtPlot::xBottom, seconds(date), seconds(date.addDays(1)));
    showPlot();
    m_plot->setDayNight(true, 52.37, 4.90, "Europe/Amsterdam");

    qint64 const expectedStart = seconds(date, sunset);
    qint64 const expectedEnd = seconds(date.addDays(1), nextSunrise);
    QwtPlotZoneItem const *night = nullptr;
    for (QwtPlotZoneItem const *band : m_plot->m_dayNightZones) {
        if (!night
            || qAbs(band->interval().minValue() - expectedStart)
                < qAbs(night->interval().minValue() - expectedStart))
            night = band;
    }
    QVERIFY(night);
    // The sunrise equation and the almanac agree within a few minutes; a
    // band placed on the wrong clock is an hour or more off.
    double const tolerance = 240.0;
    QVERIFY2(qAbs(night->interval().minValue() - expectedStart) <= tolerance,
             qPrintable(QDateTime::fromSecsSinceEpoch(qint64(night->interval().minValue()), Qt::UTC)
                            .toString(Qt::ISODate)));
    QVERIFY2(qAbs(night->interval().maxValue() - expectedEnd) <= tolerance,
             qPrintable(QDateTime::fromSecsSinceEpoch(qint64(night->interval().maxValue()), Qt::UTC)
                            .toString(Qt::ISODate)));

    // The neighbouring nights are Amsterdam's too: no band overlaps another
    // and each lasts from about 7 to 17 hours.
    QList<QwtInterval> bands;
    for (QwtPlotZoneItem const *band : m_plot->m_dayNightZones)
        bands << band->interval();
    std::sort(bands.begin(), bands.end(),
              [](QwtInterval const &a, QwtInterval const &b) { return a.minValue() < b.minValue(); });
    QCOMPARE(bands.size(), 3);
    for (int i = 0; i < bands.size(); ++i) {
        double const hours = bands.at(i).width() / 3600.0;
        QVERIFY2(hours > 7.0 && hours < 17.5, qPrintable(QString::number(hours)));
        if (i > 0)
            QVERIFY(bands.at(i).minValue() > bands.at(i - 1).maxValue());
    }
}

void TestPlot::nightBandsNearThePolarDay_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("night");
    // The sun sets after midnight and rises again within the hour or two.
    QTest::newRow("Tromso, 17 May") << 69.65 << 18.96 << QByteArray("Europe/Oslo") << QDate(2026, 5, 17) << true;
    QTest::newRow("Longyearbyen, 25 August")
        << 78.22 << 15.65 << QByteArray("Arctic/Longyearbyen") << QDate(2026, 8, 25) << true;
    // The sun sets after midnight, and the next date is the first of the
    // midnight sun: no sunrise, so the night ends at that midnight, before
    // it began.
    QTest::newRow("Longyearbyen, 18 April")
        << 78.22 << 15.65 << QByteArray("Arctic/Longyearbyen") << QDate(2026, 4, 18) << false;
}

// In the days next to the midnight sun a night is a short band from the
// sunset after midnight to the sunrise soon after, not a band over the whole
// day that starts at the sunset's clock time on the evening before.
void TestPlot::nightBandsNearThePolarDay()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(QByteArray, zone);
    QFETCH(QDate, date);
    QFETCH(bool, night);
    LocalZone const machine(zone);
    QTimeZone const place(zone);
    QDateTime const first = date.addDays(-1).startOfDay(place);
    QDateTime const last = date.addDays(2).startOfDay(place);
    m_plot->setAxisScale(QwtPlot::xBottom, first.toSecsSinceEpoch(), last.toSecsSinceEpoch());
    showPlot();
    m_plot->setDayNight(true, latitude, longitude, QString::fromLatin1(zone));

    // The night that begins on the date: after its evening, before the next
    // day's noon, and short.
    qint64 start = 0;
    qint64 end = 0;
    QCOMPARE(m_plot->nightBand(date, start, end), night);
    if (night) {
        QDateTime const from = QDateTime::fromSecsSinceEpoch(start, place);
        QDateTime const till = QDateTime::fromSecsSinceEpoch(end, place);
        QString const band = from.toString(Qt::ISODate) + QLatin1String(" - ") + till.toString(Qt::ISODate);
        QVERIFY2(from > QDateTime(date, QTime(18, 0), place), qPrintable(band));
        QVERIFY2(till < QDateTime(date.addDays(1), QTime(12, 0), place), qPrintable(band));
        QVERIFY2(end - start > 0 && end - start < 2 * 3600, qPrintable(band));
    }

    // Every band on the plot is a night of a few hours at most: none
    // overlaps another and none covers a day.
    QList<QwtInterval> bands;
    for (QwtPlotZoneItem const *item : m_plot->m_dayNightZones)
        bands << item->interval();
    std::sort(bands.begin(), bands.end(),
              [](QwtInterval const &a, QwtInterval const &b) { return a.minValue() < b.minValue(); });
    QVERIFY(!bands.isEmpty());
    for (int i = 0; i < bands.size(); ++i) {
        QVERIFY2(bands.at(i).width() < 6 * 3600, qPrintable(QString::number(bands.at(i).width() / 3600.0)));
        if (i > 0)
            QVERIFY(bands.at(i).minValue() >= bands.at(i - 1).maxValue());
    }
}

QTEST_MAIN(TestPlot)
#include "test_plot.moc"
