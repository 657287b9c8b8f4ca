/*
 * Drives a plot widget as a user and the platform would and checks its pointer modes, context
 * menus, drops, relayed keys, axis scales, zooming and rendered images. Tests work on the widget
 * that init() builds anew, apart from the two render tests, which make their own. Hooks keep
 * nested event loops out: m_menuRunner is handed a menu and m_execDrag a drag, and both return at
 * once. Results are therefore checked right after the trigger. The tests also read the widget's
 * members by name, so renaming one of those means changing them here.
 */
#include "navbaritem.h"
#include "plot.h"
#include "plotcurve.h"
#include "plotdata.h"
#include "plotmoveablemarker.h"
#include "plotscrollbar.h"
#include "plotselector.h"
#include "plottracker.h"
#include "plotwidget.h"
#include "plotzoomer.h"
#include "plottestsupport.h"

#include <QAction>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <qwt_legend.h>
#include <qwt_plot_canvas.h>
#include <qwt_scale_engine.h>
#include <qwt_symbol.h>

#include <cmath>
#include <memory>

// QKeyEvent is no QObject, so Qt does not know its pointer type by itself. The declaration has to
// stand at global scope and ahead of the registration in init(), or a spy could not store the
// argument of keyEvent.
Q_DECLARE_METATYPE(QKeyEvent *)

namespace {

// Stands in for the platform's drag manager, which knows the source only
// while a real drag runs.
class DropPlotWidget : public PlotWidget
{
public:
    // Not owned. Null stands for a drag that started in another application.
    QObject *m_source = nullptr;

protected:
    QObject *dropSource(QDropEvent *) const override { return m_source; }
};

// Flattens a menu to one string per action, so that a test compares the whole layout at once. A
// separator becomes "-" and a checked action gets a suffix, as in "Zoom [x]"; an unchecked one
// looks like a plain action.
QStringList entries(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions()) {
        QString text = action->isSeparator() ? QString("-") : action->text();
        if (action->isCheckable() && action->isChecked())
            text += " [x]";
        texts << text;
    }
    return texts;
}

// Delivers a drag to the widget as the platform would, and reports whether
// the drop was accepted.
bool deliver(DropPlotWidget *widget, QObject *source, QMimeData const *mime)
{
    // Has to be set before the events are sent, as the widget asks for the source while handling
    // them.
    widget->m_source = source;
    QPoint const at(widget->width() / 2, widget->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    // The platform sends no drop after a refused enter, so a refusal here is already the result.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    return drop.isAccepted();
}

// Both pickers set a bitmap cursor, so the shape alone does not tell them apart. The hot spot
// does: callers pass (7, 7) for zoom mode and (8, 8) for select mode.
void checkPickerCursor(QWidget *canvas, QPoint hotSpot)
{
    QCursor const cursor = canvas->cursor();
    QCOMPARE(cursor.shape(), Qt::BitmapCursor);
    QCOMPARE(cursor.hotSpot(), hotSpot);
    QVERIFY(!cursor.pixmap().isNull());
}

} // namespace

// QtTest runs the private slots in the order of declaration and calls a matching _data slot first
// to fill the table. A test with a table runs once per row, with init() and cleanup() around each
// row, so widget state does not carry over.
class TestPlotWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsInZoomMode();
    void modes_data();
    void modes();
    void checkedModeStaysOn();
    void plotMenu_data();
    void plotMenu();
    void curveMenu_data();
    void curveMenu();
    void switchYAxis();
    void curveMenuEntriesNeedACurve();
    void dropOfANavigationItem();
    void dropOfOtherData_data();
    void dropOfOtherData();
    void keysAreRelayed();
    void axisSettersSetTheTracker();
    void zoomOutButtons();
    void rubberBandZoom();
    void renderGraph();
    void renderToolBar();

private:
    PlotCurve *addLegendCurve(QString const &title);
    std::unique_ptr<DropPlotWidget> m_widget;
    // Texts of the last menu run, written by the m_menuRunner hook. It stays empty when no menu
    // was run, which is how the disabled cases are recognised.
    QStringList m_menu;
};

void TestPlotWidget::init()
{
    // Standard paths point to test locations from here on, so this comes ahead of the widget's
    // construction.
    QStandardPaths::setTestModeEnabled(true);
    // Spies keep signal arguments as QVariants, which needs these types registered before a spy
    // records one. Registering a type again has no further effect.
    qRegisterMetaType<PlotCurve *>();
    qRegisterMetaType<NavBarItem *>();
    qRegisterMetaType<QKeyEvent *>();
    m_widget = std::make_unique<DropPlotWidget>();
    // The test object lives through all tests, so the list of the previous one would otherwise
    // still be here.
    m_menu.clear();
    // Only notes the entries and returns, so the test does not wait for a click.
    m_widget->m_menuRunner = [this](QMenu *menu, QPoint) { m_menu = entries(menu); };
    m_widget->resize(600, 400);
}

void TestPlotWidget::cleanup()
{
    m_widget.reset();
}

// Adds ten points from (0, 0) to (9, 9) and makes sure there is a legend, since the curve menu is
// opened from a legend entry. An existing legend is kept, and with it the entries of earlier
// curves.
PlotCurve *TestPlotWidget::addLegendCurve(QString const &title)
{
    Plot *plot = m_widget->m_plot;
    if (!plot->legend())
        plot->insertLegend(new QwtLegend, QwtPlot::TopLegend, -1);
    return addCurve(plot, title, makeData(10, 0.0, 1.0, 1.0, [](int i) { return i; }));
}

void TestPlotWidget::startsInZoomMode()
{
    Plot *plot = m_widget->m_plot;
    QVERIFY(plot->m_zoomer->isEnabled());
    QVERIFY(plot->m_zoomerRight->isEnabled());
    QVERIFY(!plot->m_selector->isEnabled());
    QVERIFY(m_widget->m_zoomAction->isChecked());
    QVERIFY(!m_widget->m_selectAction->isChecked());
    checkPickerCursor(plot->canvas(), QPoint(7, 7));
    // isHidden() reports the widget's own flag. isVisible() would be false for everything here, as
    // the window is not shown.
    QVERIFY(m_widget->m_toolBar->isHidden());
    QVERIFY(m_widget->m_valueInspectorButton->isHidden());
    // Qt passes drag events only to widgets with this flag, also when they are sent by hand as in
    // deliver().
    QVERIFY(m_widget->acceptDrops());
    QCOMPARE(m_widget->m_zoomButton->iconSize(), QSize(22, 22));
    QVERIFY(!m_widget->m_zoomButton->icon().isNull());
}

void TestPlotWidget::modes_data()
{
    QTest::addColumn<bool>("zoom");
    QTest::addColumn<bool>("select");
    QTest::addColumn<int>("mode"); // 0 none, 1 zoom, 2 select

    // The pickers share one canvas, so each row expects at most one kind to be enabled. Here
    // select takes over although the widget starts in zoom mode.
    QTest::newRow("select wins when both are enabled") << true << true << 2;
    QTest::newRow("zoom only") << true << false << 1;
    QTest::newRow("select only") << false << true << 2;
    QTest::newRow("neither") << false << false << 0;
}

void TestPlotWidget::modes()
{
    QFETCH(bool, zoom);
    QFETCH(bool, select);
    QFETCH(int, mode);

    m_widget->enableZoom(zoom);
    m_widget->enableSelect(select);
    Plot *plot = m_widget->m_plot;
    // The two zoomers switch together. Comparing with the mode number also checks that the other
    // picker is off: mode 2 wants both zoomers disabled and the selector enabled.
    QCOMPARE(plot->m_zoomer->isEnabled(), mode == 1);
    QCOMPARE(plot->m_zoomerRight->isEnabled(), mode == 1);
    QCOMPARE(plot->m_selector->isEnabled(), mode == 2);
    if (mode == 1)
        checkPickerCursor(plot->canvas(), QPoint(7, 7));
    else if (mode == 2)
        checkPickerCursor(plot->canvas(), QPoint(8, 8));
    else
        QCOMPARE(plot->canvas()->cursor().shape(), Qt::ArrowCursor);
    // A disabled mode's hidden action is left checked; only the pickers count.
    if (mode == 1)
        QVERIFY(m_widget->m_zoomAction->isChecked());
    if (mode == 2)
        QVERIFY(m_widget->m_selectAction->isChecked() && !m_widget->m_zoomAction->isChecked());
    // A button follows whether its mode is offered, not whether it is active. With both modes
    // enabled the zoom buttons stay, although select is the active one.
    QCOMPARE(m_widget->m_zoomButton->isHidden(), !zoom);
    QCOMPARE(m_widget->m_zoomOutFullButton->isHidden(), !zoom);
    QCOMPARE(m_widget->m_selectButton->isHidden(), !select);
}

// Triggering a lone checkable action that is on would switch it off. Here a second trigger must
// leave it on and its picker enabled, otherwise a repeated click would end with no mode at all.
void TestPlotWidget::checkedModeStaysOn()
{
    m_widget->m_zoomAction->trigger();
    QVERIFY(m_widget->m_zoomAction->isChecked());
    QVERIFY(m_widget->m_plot->m_zoomer->isEnabled());

    m_widget->m_selectAction->trigger();
    QVERIFY(m_widget->m_selectAction->isChecked());
    QVERIFY(!m_widget->m_zoomAction->isChecked());
    m_widget->m_selectAction->trigger();
    QVERIFY(m_widget->m_selectAction->isChecked());
    QVERIFY(m_widget->m_plot->m_selector->isEnabled());
    QVERIFY(!m_widget->m_plot->m_zoomer->isEnabled());
}

void TestPlotWidget::plotMenu_data()
{
    QTest::addColumn<bool>("menuEnabled");
    QTest::addColumn<bool>("custom");
    QTest::addColumn<QStringList>("expected");

    // The list reflects a new widget: both modes are offered and Zoom is active. Custom 1 in the
    // next row brings its own separator, so the menu does not end in one here.
    QTest::newRow("default flags") << true << false
                                   << QStringList{"Properties", "-", "Zoom [x]", "Select", "-",
                                                  "Zoom out", "Zoom out full"};
    QTest::newRow("with Custom 1") << true << true
                                   << QStringList{"Properties", "-", "Zoom [x]", "Select", "-",
                                                  "Zoom out", "Zoom out full", "-", "Custom 1"};
    QTest::newRow("menu disabled") << false << false << QStringList{};
}

void TestPlotWidget::plotMenu()
{
    QFETCH(bool, menuEnabled);
    QFETCH(bool, custom);
    QFETCH(QStringList, expected);

    m_widget->m_contextMenuEnabled = menuEnabled;
    m_widget->enableCustomOne(custom);
    emit m_widget->m_plot->customContextMenuRequested(QPoint(10, 10));
    QCOMPARE(m_menu, expected);
    // The built menu is not left behind in m_contextMenu.
    QVERIFY(!m_widget->m_contextMenu);

    // A page's own menu replaces the built one.
    QMenu own;
    own.addAction("Own entry");
    m_widget->setContextMenu(&own);
    // Without this, the list of the built menu could pass for a second run. In the disabled row
    // the flag has to hold back the page's own menu too.
    m_menu.clear();
    emit m_widget->m_plot->customContextMenuRequested(QPoint(10, 10));
    QCOMPARE(m_menu, menuEnabled ? QStringList{"Own entry"} : QStringList{});
}

void TestPlotWidget::curveMenu_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<bool>("styled");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("disabled") << false << false << false << QStringList{};
    QTest::newRow("plain") << true << false << false << QStringList{"Settings", "Remove"};
    // The marks mirror the curve's look: a solid pen marks Line, while a missing symbol and brush
    // leave Symbol and Fill unmarked. The styled row is the exact opposite.
    QTest::newRow("extended, solid line only")
        << true << true << false
        << QStringList{"Settings", "Remove", "-", "Switch Y-axis", "Line [x]", "Symbol", "Fill"};
    QTest::newRow("extended, no line, symbol and fill")
        << true << true << true
        << QStringList{"Settings", "Remove", "-", "Switch Y-axis", "Line", "Symbol [x]", "Fill [x]"};
}

void TestPlotWidget::curveMenu()
{
    QFETCH(bool, enabled);
    QFETCH(bool, extended);
    QFETCH(bool, styled);
    QFETCH(QStringList, expected);

    PlotCurve *curve = addLegendCurve("Curve");
    curve->setPen(QPen(Qt::blue, 1.0, Qt::SolidLine));
    if (styled) {
        curve->setPen(QPen(Qt::NoPen));
        // The curve takes ownership of the symbol.
        curve->setSymbol(new QwtSymbol(QwtSymbol::Ellipse, QBrush(Qt::red), QPen(Qt::red), QSize(5, 5)));
        curve->setBrush(QBrush(Qt::green));
    }
    m_widget->m_curveContextMenuEnabled = enabled;
    m_widget->m_curveContextMenuExtended = extended;

    auto legend = qobject_cast<QwtLegend *>(m_widget->m_plot->legend());
    QWidget *entry = legend->legendWidget(m_widget->m_plot->itemToInfo(curve));
    QVERIFY(entry);
    // The request is emitted on the entry widget of this curve, which is how the menu comes to
    // belong to it.
    emit entry->customContextMenuRequested(QPoint(2, 2));
    QCOMPARE(m_menu, expected);
    // The curve stays remembered after the menu has run, for an action that may still follow. With
    // the menu disabled nothing is remembered.
    QCOMPARE(m_widget->m_curveContextMenuCurve, enabled ? curve : nullptr);
}

void TestPlotWidget::switchYAxis()
{
    PlotCurve *curve = addLegendCurve("Right");
    curve->setYAxis(QwtPlot::yRight);
    m_widget->m_curveContextMenuEnabled = true;
    m_widget->m_curveContextMenuExtended = true;
    QSignalSpy switched(m_widget.get(), qOverload<PlotCurve *>(&PlotWidget::curveSwitchYAxisTriggered));
    // Picks the entry while the menu is still running, as a click would. This replaces the hook
    // set by init(), so it has to fill m_menu itself.
    m_widget->m_menuRunner = [this](QMenu *menu, QPoint) {
        m_menu = entries(menu);
        m_widget->m_curveSwitchYAxisAction->trigger();
    };

    auto legend = qobject_cast<QwtLegend *>(m_widget->m_plot->legend());
    emit legend->legendWidget(m_widget->m_plot->itemToInfo(curve))->customContextMenuRequested(QPoint(1, 1));
    QCOMPARE(curve->yAxis(), int(QwtPlot::yLeft));
    QCOMPARE(switched.count(), 1);
    QCOMPARE(switched.at(0).at(0).value<PlotCurve *>(), curve);
    // Acting on an entry uses up the remembered curve.
    QVERIFY(!m_widget->m_curveContextMenuCurve);
}

void TestPlotWidget::curveMenuEntriesNeedACurve()
{
    PlotCurve *curve = addLegendCurve("Once");
    m_widget->m_curveContextMenuEnabled = true;
    QSignalSpy removed(m_widget.get(), qOverload<PlotCurve *>(&PlotWidget::curveRemoveTriggered));
    QSignalSpy settings(m_widget.get(), qOverload<PlotCurve *>(&PlotWidget::curvePropertiesTriggered));

    auto legend = qobject_cast<QwtLegend *>(m_widget->m_plot->legend());
    emit legend->legendWidget(m_widget->m_plot->itemToInfo(curve))->customContextMenuRequested(QPoint(1, 1));
    // The first trigger sends the signal and clears the remembered curve. The second one and the
    // settings action then find no curve and stay silent, which gives the counts 1 and 0.
    m_widget->m_curveRemoveAction->trigger();
    m_widget->m_curveRemoveAction->trigger();
    m_widget->m_curveSettingsAction->trigger();
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).value<PlotCurve *>(), curve);
    QCOMPARE(settings.count(), 0);
}

// A real drag from a navigation item: its text is the item's full name.
void TestPlotWidget::dropOfANavigationItem()
{
    m_widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_widget.get()));
    QWidget bar;
    // The item takes `bar` as its parent node only, not as its widget parent.
    auto owned = std::make_unique<NavBarItem>(QPixmap(), "Stem diameter", &bar);
    NavBarItem *item = owned.get();
    item->m_draggable = true;
    bar.resize(200, 40);
    bar.show();

    QSignalSpy dropped(m_widget.get(), &PlotWidget::navBarItemDropped);
    bool accepted = false;
    QString text;
    // Runs inside the item's mouse handling in place of a drag loop. The text is copied because
    // the drag owns its mime data, and deletion is deferred since the item may still use the drag
    // after the hook returns.
    item->m_execDrag = [&](QDrag *drag) {
        text = drag->mimeData()->text();
        accepted = deliver(m_widget.get(), drag->source(), drag->mimeData());
        drag->deleteLater();
    };
    // The pointer travels from x = 20 to x = 60, well beyond Qt's default start distance of 10
    // pixels.
    QTest::mousePress(item, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    QTest::mouseMove(item, QPoint(60, 12));
    // Marks the left button as held, as in a real drag. It is sent only if the move above did not
    // already lead to a drop, because a second drop would raise the count to 2.
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 12), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    if (!accepted)
        QApplication::sendEvent(item, &move);
    QTest::mouseRelease(item, Qt::LeftButton, Qt::NoModifier, QPoint(60, 12));

    QVERIFY(accepted);
    QCOMPARE(text, item->fullName());
    QCOMPARE(dropped.count(), 1);
    QCOMPARE(dropped.at(0).at(0).value<NavBarItem *>(), item);
}

void TestPlotWidget::dropOfOtherData_data()
{
    QTest::addColumn<bool>("fromItem");
    QTest::addColumn<QString>("format");

    // An accepted drop needs both an item as its source and text in its data. This row lacks the
    // item, the next one the text.
    QTest::newRow("plain text from another application") << false << "text/plain";
    QTest::newRow("a navigation item carrying no text") << true << "application/x-other";
    QTest::newRow("a file") << false << "text/uri-list";
}

void TestPlotWidget::dropOfOtherData()
{
    QFETCH(bool, fromItem);
    QFETCH(QString, format);

    QWidget bar;
    NavBarItem item(QPixmap(), "Plant", &bar);
    QMimeData mime;
    mime.setData(format, "Plant");
    QSignalSpy dropped(m_widget.get(), &PlotWidget::navBarItemDropped);
    QVERIFY(!deliver(m_widget.get(), fromItem ? &item : nullptr, &mime));
    QCOMPARE(dropped.count(), 0);

    // Text from another widget is refused as well.
    QLabel other;
    // Adds plain text to the data, so that only the source is left as a reason to refuse.
    mime.setText("Plant");
    QVERIFY(!deliver(m_widget.get(), &other, &mime));
    QCOMPARE(dropped.count(), 0);
}

void TestPlotWidget::keysAreRelayed()
{
    QWidget parent;
    m_widget->setParent(&parent);
    QSignalSpy keys(m_widget.get(), &PlotWidget::keyEvent);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    // Handled before the call returns. A key press that stays ignored is passed on to the parent
    // widget.
    QApplication::sendEvent(m_widget.get(), &press);
    QCOMPARE(keys.count(), 1);
    // Left unaccepted, so that parents see the key too.
    QVERIFY(!press.isAccepted());
    // The parent would delete its child at the end of the scope, but the widget belongs to
    // m_widget.
    m_widget->setParent(nullptr);
}

// The tracker has one mode for the whole plot, not one per axis, and the last setter decides.
// Making the left axis logarithmic therefore ends the date-time mode that the bottom axis brought
// in.
void TestPlotWidget::axisSettersSetTheTracker()
{
    PlotTracker *tracker = m_widget->m_plot->m_tracker;
    QDateTime const epoch = QDateTime::fromSecsSinceEpoch(0);
    m_widget->setAxisDateTime(QwtPlot::xBottom, epoch, 0.0);
    QVERIFY(tracker->m_dateTimeMode);
    QVERIFY(!tracker->m_dateMode);
    QCOMPARE(tracker->m_baseDateTime, epoch);
    // The x value counts seconds from the base, so 86400.0 is one day after the epoch.
    QVERIFY(tracker->trackerTextF(QPointF(86400.0, 1.0)).text().startsWith(
        epoch.addDays(1).toString(tracker->m_dateFormat)));

    m_widget->setAxisLogarithmic(QwtPlot::yLeft);
    QVERIFY(!tracker->m_dateTimeMode && !tracker->m_dateMode);
    QCOMPARE(tracker->trackerTextF(QPointF(86400.0, 1.0)).text(), QString("86400.0000\n1.0000"));
    QVERIFY(dynamic_cast<QwtLogScaleEngine *>(m_widget->m_plot->axisScaleEngine(QwtPlot::yLeft)));

    m_widget->setAxisDate(QwtPlot::xBottom, QDate(2021, 1, 1), 0.0);
    QVERIFY(tracker->m_dateMode && !tracker->m_dateTimeMode);
    m_widget->setAxisLinear(QwtPlot::yRight);
    QVERIFY(!tracker->m_dateMode);
    QVERIFY(dynamic_cast<QwtLinearScaleEngine *>(m_widget->m_plot->axisScaleEngine(QwtPlot::yRight)));
}

void TestPlotWidget::zoomOutButtons()
{
    m_widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_widget.get()));
    Plot *plot = m_widget->m_plot;
    addCurve(plot, "Data", makeData(101, 0.0, 1.0, 1.0, [](int i) { return i; }));
    // Auto-scaled axes are computed in replot(), and setZoomBase() takes the scales as they stand.
    // In the other order the base would miss the new data.
    plot->replot();
    plot->m_zoomer->setZoomBase(false);
    plot->m_zoomer->zoom(QRectF(10, 10, 50, 50));
    plot->m_zoomer->zoom(QRectF(20, 20, 10, 10));
    // Two zooms put the stack at index 2. Zoom out goes down one level to 1, zoom out full to the
    // base at 0.
    m_widget->m_zoomOutAction->trigger();
    QCOMPARE(plot->m_zoomer->zoomRectIndex(), 1u);
    m_widget->m_zoomOutFullAction->trigger();
    QCOMPARE(plot->m_zoomer->zoomRectIndex(), 0u);
}

// A drag on the canvas in zoom mode zooms both zoomers, thins to the new
// range, and zoom out full brings the auto-scaled axes back.
void TestPlotWidget::rubberBandZoom()
{
    m_widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_widget.get()));
    Plot *plot = m_widget->m_plot;
    PlotData *data = makeData(100000, 0.0, 1.0, 0.5, [](int i) { return std::sin(i * 0.001); });
    addCurve(plot, "Data", data);
    plot->replot();
    QWidget *canvas = plot->canvas();

    sendMouse(canvas, QEvent::MouseMove, QPoint(100, 100));
    sendMouse(canvas, QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton);
    // The picker's cursor gives way to a cross while the button is down and is back after the
    // release.
    QCOMPARE(canvas->cursor().shape(), Qt::CrossCursor);
    sendMouse(canvas, QEvent::MouseMove, QPoint(200, 150), Qt::LeftButton);
    sendMouse(canvas, QEvent::MouseMove, QPoint(300, 200), Qt::LeftButton);
    sendMouse(canvas, QEvent::MouseButtonRelease, QPoint(300, 200), Qt::LeftButton);

    QCOMPARE(plot->m_zoomer->zoomRectIndex(), 1u);
    QCOMPARE(plot->m_zoomerRight->zoomRectIndex(), 1u);
    checkPickerCursor(canvas, QPoint(7, 7));
    QwtScaleDiv const zoomed = plot->axisScaleDiv(QwtPlot::xBottom);
    // The samples span 0 to 99999, so the zoomed range must be less than about half of that. The
    // data may reach at most 100 beyond either end, which shows that points outside were left out.
    QVERIFY(zoomed.upperBound() - zoomed.lowerBound() < 50000.0);
    QVERIFY(data->xData().first() >= zoomed.lowerBound() - 100.0);
    QVERIFY(data->xData().last() <= zoomed.upperBound() + 100.0);
    QVERIFY(plot->m_zoomer->horizontalScrollBar()->isVisibleTo(canvas));

    m_widget->m_zoomOutFullAction->trigger();
    QVERIFY(plot->axisAutoScale(QwtPlot::xBottom));
    QVERIFY(plot->axisAutoScale(QwtPlot::yLeft));
    // The axes are auto-scaled again at this point; the replot makes sure that the full range is
    // in place before the data is read.
    plot->replot();
    QCOMPARE(data->xData().first(), 0.0);
    QCOMPARE(data->xData().last(), 99999.0);
    QVERIFY(!plot->m_zoomer->horizontalScrollBar()->isVisibleTo(canvas));
}

// A graph as the dashboards show it: two curves, night bands, a legend with
// the inspected values.
void TestPlotWidget::renderGraph()
{
    // Removed with its content when the test ends, so images are kept only if the environment
    // names a directory.
    QTemporaryDir fallback;
    QString directory = qEnvironmentVariable("QUORVANE_TEST_OUTPUT");
    if (directory.isEmpty())
        directory = fallback.path();
    QDir().mkpath(directory);

    PlotWidget widget;
    widget.resize(900, 480);
    widget.enableZoom(false);
    widget.enableProperties(false);
    widget.enableValueInspector(true);
    widget.enableSelect(true);
    Plot *plot = widget.m_plot;
    plot->setCanvasBackground(Qt::white);
    auto legend = new QwtLegend;
    legend->setDefaultItemMode(QwtLegendData::Checkable);
    plot->insertLegend(legend, QwtPlot::TopLegend, -1);

    qint64 const start = QDateTime(QDate(2021, 6, 14), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    // One sample every 300 seconds makes 12 per hour, so four days give 1152 samples and i / 12.0
    // is the hour since the start.
    int const samples = 4 * 24 * 12;
    PlotCurve *temperature = addCurve(plot, "Air temperature (°C)",
        makeData(samples, start, 300.0, 1.0, [](int i) {
            // The main sine peaks six hours after 9:00, at 15:00, with 18 + 7 = 25 degrees. The
            // last term adds a ripple of up to 0.6.
            double const hour = std::fmod(i / 12.0, 24.0);
            return 18.0 + 7.0 * std::sin((hour - 9.0) / 24.0 * 2 * M_PI) + 0.6 * std::sin(i * 0.37);
        }));
    temperature->setPen(QPen(QColor(214, 69, 65), 1.5));
    PlotCurve *diameter = addCurve(plot, "Stem diameter (µm)",
        makeData(samples, start, 300.0, 1.0, [](int i) {
            // The subtracted sine peaks at 12:00, so the curve dips by 3 around noon, while i *
            // 0.004 raises it by 1.152 per day of 288 samples.
            double const hour = std::fmod(i / 12.0, 24.0);
            return 12.0 + i * 0.004 - 3.0 * std::sin((hour - 6.0) / 24.0 * 2 * M_PI);
        }));
    diameter->setPen(QPen(QColor(41, 105, 176), 1.5));

    // With the epoch as base, x values are plain seconds since the epoch, which is what makeData()
    // was given.
    widget.setAxisDateTime(QwtPlot::xBottom, QDateTime::fromSecsSinceEpoch(0), 0.0);
    plot->setAxisScale(QwtPlot::xBottom, start, start + 4 * 86400.0);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    plot->replot();
    plot->setDayNight(true, 52.0, 5.0, "UTC");
    plot->valueInspectorToggled(true);
    plot->replot();
    QCOMPARE(plot->m_dayNightZones.size(), 6);
    QVERIFY(temperature->title().text().contains('\n'));

    // Two-line legend entries change the layout: let it settle.
    QCoreApplication::processEvents();
    plot->updateLayout();
    plot->replot();
    QImage const image = widget.grab().toImage();
    QString const path = directory + "/plotwidget.png";
    QVERIFY(image.save(path));
    QVERIFY(QFileInfo(path).size() > 0);

    // The curves are drawn: their colours appear on the canvas.
    QImage const canvas = plot->canvas()->grab().toImage();
    auto hasColour = [&](QColor colour) {
        for (int y = 0; y < canvas.height(); y += 1)
            for (int x = 0; x < canvas.width(); x += 1) {
                QColor const c = canvas.pixelColor(x, y);
                // A channel may be off by up to 29, which leaves room for blended pixels but keeps
                // the white background apart: against the temperature pen, white differs by 186 in
                // green and 190 in blue.
                if (qAbs(c.red() - colour.red()) < 30 && qAbs(c.green() - colour.green()) < 30
                    && qAbs(c.blue() - colour.blue()) < 30)
                    return true;
            }
        return false;
    };
    QVERIFY(hasColour(QColor(214, 69, 65)));
    QVERIFY(hasColour(QColor(41, 105, 176)));
}

// The tool bar that pages may switch on, with every button offered.
void TestPlotWidget::renderToolBar()
{
    QTemporaryDir fallback;
    QString directory = qEnvironmentVariable("QUORVANE_TEST_OUTPUT");
    if (directory.isEmpty())
        directory = fallback.path();
    QDir().mkpath(directory);

    PlotWidget widget;
    widget.resize(420, 260);
    widget.enableToolBar(true);
    widget.enableValueInspector(true);
    widget.enableCustomOne(true);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QVERIFY(widget.m_toolBar->isVisible());
    for (QToolButton *button : widget.m_toolBar->findChildren<QToolButton *>()) {
        QVERIFY(button->isVisible());
        QVERIFY2(!button->icon().isNull(), qPrintable(button->toolTip()));
    }
    QCOMPARE(widget.m_zoomButton->toolTip(), QString("Zoom"));
    widget.setToolBarIconSize(QSize(16, 16));
    QCOMPARE(widget.m_zoomButton->iconSize(), QSize(16, 16));
    // The size setter leaves the inspector button alone: it keeps 22 while the zoom button goes to
    // 16.
    QCOMPARE(widget.m_valueInspectorButton->iconSize(), QSize(22, 22));
    // Back to the starting size before the image is taken.
    widget.setToolBarIconSize(QSize(22, 22));
    QCoreApplication::processEvents();
    QVERIFY(widget.grab().toImage().save(directory + "/plotwidget-toolbar.png"));
}

// The test class is declared in this source file, so its moc code has to be included after it.
QTEST_MAIN(TestPlotWidget)
#include "test_plotwidget.moc"
