/*
 * Checks a scroll bar that maps a range of doubles onto integer slider positions, and the zoomer
 * that lays such bars on the plot canvas. The first tests use a bar alone; the others take the
 * plot from init() and call showPlot(), which fixes the zoom base of both zoomers. A bar spreads
 * its base over 1000000 ticks, its page step is the visible part in ticks, and its value is the
 * centre of that part. Axis scales have to be set before showPlot() to become part of the base.
 */
#include "plot.h"
#include "plotscrollbar.h"
#include "plotzoomer.h"
#include "plottestsupport.h"

#include <QSignalSpy>
#include <QtTest>

#include <qwt_plot_layout.h>
#include <qwt_scale_div.h>

#include <memory>

// Reaches the protected tick maths.
class TickBar : public PlotScrollBar
{
public:
    using PlotScrollBar::PlotScrollBar;
    using PlotScrollBar::mapFromTick;
    using PlotScrollBar::mapToTick;
    using PlotScrollBar::sliderRange;
};

class TestPlotZoomer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sliderTicks_data();
    void sliderTicks();
    void programMovesEmitNothing();
    void userMovesReportTheRange();
    void baseAndInversionKeepTheSliderInPlace();
    void noBarAtTheZoomBase();
    void barAlwaysOn();
    void zoomRestoresAxisStates_data();
    void zoomRestoresAxisStates();
    void marginsSurviveZoomCycles();
    void rightZoomerFollowsTheScroll();
    void barsFollowCanvasResize();

private:
    void showPlot();
    std::unique_ptr<Plot> m_plot;
};

void TestPlotZoomer::init()
{
    QStandardPaths::setTestModeEnabled(true);
    qRegisterMetaType<Qt::Orientation>();
    m_plot = std::make_unique<Plot>();
    // The points run from x = 0 to 10 and y = 0 to 100, which is why the zoom rectangles below
    // stay within those ranges.
    addCurve(m_plot.get(), "Data", makeData(1001, 0.0, 0.01, 1.0, [](int i) { return i * 0.1; }));
}

void TestPlotZoomer::cleanup()
{
    m_plot.reset();
}

void TestPlotZoomer::showPlot()
{
    m_plot->resize(600, 400);
    m_plot->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_plot.get()));
    // The order matters: replot() computes the auto-scaled axes, and setZoomBase() then takes them
    // as the base. False leaves out another replot.
    m_plot->replot();
    m_plot->m_zoomer->setZoomBase(false);
    m_plot->m_zoomerRight->setZoomBase(false);
}

void TestPlotZoomer::sliderTicks_data()
{
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("singleStep");
    QTest::addColumn<int>("pageStep");
    QTest::addColumn<int>("value");

    // 2.5 to 5.0 of a base of 10 is tick 250000 to 500000, so the page step is 250000 and the
    // centre 375000. Half a page stays free at either end, giving 125000 and 875000, and the
    // single step is a 200th of the page.
    QTest::newRow("a quarter") << false << 2.5 << 5.0 << 125000 << 875000 << 1250 << 250000 << 375000;
    // Inversion mirrors only the value: 1000000 - 375000 = 625000.
    QTest::newRow("a quarter, inverted") << true << 2.5 << 5.0 << 125000 << 875000 << 1250 << 250000
                                         << 625000;
    // The page fills the whole bar, so minimum and maximum meet at the centre and the slider
    // cannot move.
    QTest::newRow("the whole base") << false << 0.0 << 10.0 << 500000 << 500000 << 5000 << 1000000
                                    << 500000;
    // The slice is 10 ticks wide, and 10 / 200 would give a single step of 0 in integers. It is
    // held at 1, so the arrows still move the slider.
    QTest::newRow("a tiny slice keeps a single step of 1")
        << false << 5.0 << 5.0001 << 5 << 999995 << 1 << 10 << 500005;
}

void TestPlotZoomer::sliderTicks()
{
    QFETCH(bool, inverted);
    QFETCH(double, min);
    QFETCH(double, max);

    TickBar bar(0.0, 10.0, Qt::Horizontal);
    bar.setInverted(inverted);
    bar.moveSlider(min, max);
    QTEST(bar.minimum(), "minimum");
    QTEST(bar.maximum(), "maximum");
    QTEST(bar.singleStep(), "singleStep");
    QTEST(bar.pageStep(), "pageStep");
    QTEST(bar.value(), "value");
    // One tick stands for 0.00001 here, so the range read back can be off by rounding, but by less
    // than ten ticks.
    QVERIFY(qAbs(bar.minSliderValue() - min) < 1.0e-4);
    QVERIFY(qAbs(bar.maxSliderValue() - max) < 1.0e-4);

    // The tick maths ignores inversion: 2.5 is tick 250000 in the inverted row as well.
    QCOMPARE(bar.mapToTick(2.5), 250000);
    QCOMPARE(bar.mapFromTick(250000), 2.5);
}

void TestPlotZoomer::programMovesEmitNothing()
{
    PlotScrollBar bar(0.0, 10.0, Qt::Horizontal);
    // Watches the overload that carries a range, not the slider's own valueChanged(int).
    QSignalSpy changed(&bar, qOverload<Qt::Orientation, double, double>(&PlotScrollBar::valueChanged));
    bar.moveSlider(2.0, 4.0);
    bar.setBase(0.0, 20.0);
    QCOMPARE(changed.count(), 0);
}

void TestPlotZoomer::userMovesReportTheRange()
{
    PlotScrollBar bar(0.0, 10.0, Qt::Vertical);
    QVERIFY(bar.isInverted());
    bar.moveSlider(2.0, 4.0);
    QSignalSpy changed(&bar, qOverload<Qt::Orientation, double, double>(&PlotScrollBar::valueChanged));
    // Inverted, the range 2 to 4 has its centre at 1000000 - 300000 = 700000. Moving down to
    // 600000 puts the centre at 4.0, so the range becomes 3 to 5: a smaller value means larger
    // numbers.
    bar.setValue(bar.value() - 100000);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<Qt::Orientation>(), Qt::Vertical);
    QVERIFY(qAbs(changed.at(0).at(1).toDouble() - 3.0) < 1.0e-6);
    QVERIFY(qAbs(changed.at(0).at(2).toDouble() - 5.0) < 1.0e-6);
}

// A new base or direction keeps the slider where it is on the bar; the range
// it stands for follows.
void TestPlotZoomer::baseAndInversionKeepTheSliderInPlace()
{
    PlotScrollBar bar(0.0, 10.0, Qt::Horizontal);
    bar.moveSlider(2.0, 4.0);
    QCOMPARE(bar.value(), 300000);
    // The value stays at 300000 but now counts from the other end, so the centre is 7 and the
    // range 6 to 8.
    bar.setInverted(true);
    QCOMPARE(bar.value(), 300000);
    QVERIFY(qAbs(bar.minSliderValue() - 6.0) < 1.0e-5);
    QVERIFY(qAbs(bar.maxSliderValue() - 8.0) < 1.0e-5);
    // The same ticks on a doubled base: the centre is 14 and the page 4 wide, hence 12 to 16.
    bar.setBase(0.0, 20.0);
    QCOMPARE(bar.value(), 300000);
    QCOMPARE(bar.pageStep(), 200000);
    QVERIFY(qAbs(bar.minSliderValue() - 12.0) < 1.0e-5);
    QVERIFY(qAbs(bar.maxSliderValue() - 16.0) < 1.0e-5);
}

void TestPlotZoomer::noBarAtTheZoomBase()
{
    showPlot();
    PlotZoomer *zoomer = m_plot->m_zoomer;
    zoomer->zoom(zoomer->zoomBase());
    QVERIFY(!zoomer->needScrollBar(Qt::Horizontal));
    // At the base the bar may not have been created yet, or it may exist and be hidden.
    QVERIFY(!zoomer->horizontalScrollBar() || !zoomer->horizontalScrollBar()->isVisibleTo(m_plot->canvas()));

    QRectF const base = zoomer->zoomBase();
    // The second quarter of the width at full height, so only the horizontal direction has
    // something to scroll.
    zoomer->zoom(QRectF(base.left() + base.width() * 0.25, base.top(), base.width() * 0.25, base.height()));
    QVERIFY(zoomer->needScrollBar(Qt::Horizontal));
    QVERIFY(!zoomer->needScrollBar(Qt::Vertical));
    QVERIFY(zoomer->horizontalScrollBar()->isVisibleTo(m_plot->canvas()));
}

void TestPlotZoomer::barAlwaysOn()
{
    showPlot();
    PlotZoomer *zoomer = m_plot->m_zoomer;
    zoomer->setHScrollBarMode(Qt::ScrollBarAlwaysOn);
    PlotScrollBar *bar = zoomer->horizontalScrollBar();
    QVERIFY(bar);
    QVERIFY(bar->isVisibleTo(m_plot->canvas()));
    // Nothing is zoomed, so the page covers all ticks and the bar is shown without room to move.
    QCOMPARE(bar->pageStep(), 1000000);
    QCOMPARE(bar->minimum(), bar->maximum());
    QCOMPARE(zoomer->hScrollBarMode(), Qt::ScrollBarAlwaysOn);
}

void TestPlotZoomer::zoomRestoresAxisStates_data()
{
    QTest::addColumn<bool>("autoScale");
    QTest::newRow("auto-scaled axis") << true;
    QTest::newRow("fixed axis") << false;
}

void TestPlotZoomer::zoomRestoresAxisStates()
{
    QFETCH(bool, autoScale);
    if (!autoScale)
        m_plot->setAxisScale(QwtPlot::xBottom, -2.0, 12.0);
    showPlot();
    PlotZoomer *zoomer = m_plot->m_zoomer;
    // Taken after showPlot() has replotted, so it holds the computed scale to compare with at the
    // end.
    QwtScaleDiv const before = m_plot->axisScaleDiv(QwtPlot::xBottom);

    zoomer->zoom(QRectF(3.0, 0.0, 2.0, 50.0));
    QCOMPARE(zoomer->zoomRectIndex(), 1u);
    QVERIFY(!m_plot->axisAutoScale(QwtPlot::xBottom));
    QVERIFY(zoomer->inZoom());
    zoomer->zoom(QRectF(3.5, 10.0, 1.0, 20.0));
    QCOMPARE(zoomer->zoomRectIndex(), 2u);

    // Zero goes straight to the base from any level, here from 2, while -1 further down goes back
    // a single step.
    zoomer->zoom(0);
    QCOMPARE(zoomer->zoomRectIndex(), 0u);
    QVERIFY(!zoomer->inZoom());
    QCOMPARE(m_plot->axisAutoScale(QwtPlot::xBottom), autoScale);
    // Zooming out restores the auto-scale flag; the replot makes sure the scale is computed from
    // it before the bounds are compared.
    m_plot->replot();
    QwtScaleDiv const after = m_plot->axisScaleDiv(QwtPlot::xBottom);
    QCOMPARE(after.lowerBound(), before.lowerBound());
    QCOMPARE(after.upperBound(), before.upperBound());
    if (!autoScale) {
        QCOMPARE(zoomer->zoomBase().left(), -2.0);
        QCOMPARE(zoomer->zoomBase().right(), 12.0);
    }

    // One step out from level 1 returns to the base as well.
    zoomer->zoom(QRectF(3.0, 0.0, 2.0, 50.0));
    zoomer->zoom(-1);
    QCOMPARE(m_plot->axisAutoScale(QwtPlot::xBottom), autoScale);
}

void TestPlotZoomer::marginsSurviveZoomCycles()
{
    showPlot();
    PlotZoomer *zoomer = m_plot->m_zoomer;
    QList<int> margins;
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis)
        margins.append(m_plot->plotLayout()->canvasMargin(axis));
    QRect const canvasGeometry = m_plot->canvas()->geometry();

    // Showing, scrolling and hiding the bar is repeated, so that a margin that is not put back
    // exactly would add up over the cycles.
    for (int cycle = 0; cycle < 3; ++cycle) {
        zoomer->zoom(QRectF(2.0, 10.0, 3.0, 30.0));
        PlotScrollBar *bar = zoomer->horizontalScrollBar();
        QVERIFY(bar && bar->isVisibleTo(m_plot->canvas()));
        // On a base of 0 to 10 this scrolls by 0.5, from 2..5 to 2.5..5.5.
        bar->setValue(bar->value() + 50000);
        zoomer->zoom(QRectF(2.5, 15.0, 1.0, 10.0));
        zoomer->zoom(0);
    }
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis)
        QCOMPARE(m_plot->plotLayout()->canvasMargin(axis), margins.at(axis));
    m_plot->replot();
    QCOMPARE(m_plot->canvas()->geometry(), canvasGeometry);
}

void TestPlotZoomer::rightZoomerFollowsTheScroll()
{
    m_plot->enableAxis(QwtPlot::xTop, true);
    m_plot->enableAxis(QwtPlot::yRight, true);
    m_plot->setAxisScale(QwtPlot::xBottom, 0.0, 10.0);
    m_plot->setAxisScale(QwtPlot::xTop, 100.0, 200.0);
    showPlot();

    QRectF const left = m_plot->m_zoomer->zoomBase();
    QRectF const right = m_plot->m_zoomerRight->zoomBase();
    // Both zoomers show the same fifth of their base, 2 to 4 of 0 to 10 and 120 to 140 of 100 to
    // 200, so they start in step.
    m_plot->m_zoomer->zoom(QRectF(2.0, left.top(), 2.0, left.height()));
    m_plot->m_zoomerRight->zoom(QRectF(120.0, right.top(), 20.0, right.height()));

    PlotScrollBar *bar = m_plot->m_zoomer->horizontalScrollBar();
    QVERIFY(bar);
    QSignalSpy zoomed(m_plot->m_zoomerRight, &QwtPlotZoomer::zoomed);
    // 300000 ticks are 30 percent of the base: the left start goes from 2 to 5 and the right one
    // from 120 to 150. The spy was made after the zooms above, so it counts only what the scroll
    // causes.
    bar->setValue(bar->value() + 300000);
    double const leftStart = m_plot->m_zoomer->zoomRect().left();
    QVERIFY(qAbs(leftStart - 5.0) < 1.0e-3);
    QVERIFY(qAbs(m_plot->m_zoomerRight->zoomRect().left() - 150.0) < 1.0e-2);
    QVERIFY(zoomed.count() >= 1);
}

void TestPlotZoomer::barsFollowCanvasResize()
{
    showPlot();
    PlotZoomer *zoomer = m_plot->m_zoomer;
    zoomer->setHScrollBarMode(Qt::ScrollBarAlwaysOn);
    zoomer->setVScrollBarMode(Qt::ScrollBarAlwaysOn);
    // The corner widget fills the square where the two bars meet.
    QVERIFY(zoomer->cornerWidget());

    // The bars already exist at this point, so they have to be laid out again for the new size.
    m_plot->resize(500, 300);
    m_plot->replot();
    QWidget *canvas = m_plot->canvas();
    QRect const inner = canvas->contentsRect();
    PlotScrollBar *h = zoomer->horizontalScrollBar();
    PlotScrollBar *v = zoomer->verticalScrollBar();
    // The bars of the bottom-left zoomer lie along the top and the right.
    QCOMPARE(h->geometry().top(), inner.top());
    QCOMPARE(v->geometry().right(), inner.right());
    // The horizontal bar ends where the vertical one begins. The corner thus sits at the top
    // right, at the x of the vertical bar and the y of the horizontal one.
    QCOMPARE(h->geometry().width() + v->geometry().width(), inner.width());
    QCOMPARE(zoomer->cornerWidget()->geometry().topLeft(), QPoint(v->x(), h->y()));
}

QTEST_MAIN(TestPlotZoomer)
#include "test_plotzoomer.moc"
