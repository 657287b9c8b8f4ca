/*
 * Puts a plot beside a column of tool buttons and turns buttons, menus, keys and drops into plot
 * changes or signals. One action can serve both a tool button and a context menu entry, so the two
 * show the same state. Zooming and selecting exclude each other: zoomTriggered and selectTriggered
 * enable one tool and disable the other, and applyModes reruns them when a feature is switched on
 * or off. A curve's menu first stores its curve, and the chosen action's slot then takes it and
 * emits a signal with it.
 */
#include "plotwidget.h"

#include "navbaritem.h"
#include "plot.h"
#include "plotcurve.h"
#include "plotdatescale.h"
#include "plotdatescaleengine.h"
#include "plotselector.h"
#include "plottracker.h"
#include "plotzoomer.h"

#include <QAction>
#include <QBoxLayout>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPixmap>
#include <QToolButton>

#include <qwt_legend.h>
#include <qwt_plot_canvas.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_engine.h>
#include <qwt_symbol.h>

namespace {

QString const zoomCursorImage = ":/Quorvane/icons/Plot/ZoomCursor.png";
QString const selectCursorImage = ":/Quorvane/icons/Plot/SelectCursor.png";

} // namespace

PlotWidget::PlotWidget(QWidget *parent)
    : QWidget(parent)
{
    setAcceptDrops(true);

    m_plot = new Plot(this);

    m_toolBar = new QWidget(this);
    // addToolButton appends to this layout, so it must exist before the first button is made.
    auto toolBarLayout = new QVBoxLayout(m_toolBar);
    toolBarLayout->setContentsMargins(0, 0, 0, 0);
    toolBarLayout->setSpacing(2);
    m_toolBar->hide();

    m_propertiesAction = new QAction(QIcon(":/Quorvane/icons/Plot/Properties.png"), "Properties", this);
    m_propertiesButton = addToolButton(m_propertiesAction);
    connect(m_propertiesAction, &QAction::triggered, this, &PlotWidget::propertiesTriggered);

    m_valueInspectorAction =
        new QAction(QIcon(":/Quorvane/icons/Plot/ValueInspector.png"), "Value Inspector", this);
    m_valueInspectorAction->setCheckable(true);
    m_valueInspectorAction->setChecked(false);
    m_valueInspectorButton = addToolButton(m_valueInspectorAction);
    m_valueInspectorButton->hide();
    // toggled also fires when code changes the check mark, unlike triggered, so the plot follows
    // setChecked calls too.
    connect(m_valueInspectorAction, &QAction::toggled, m_plot, &Plot::valueInspectorToggled);

    m_zoomAction = new QAction(QIcon(":/Quorvane/icons/Plot/Zoom.png"), "Zoom", this);
    m_zoomAction->setCheckable(true);
    m_zoomAction->setChecked(true);
    m_zoomButton = addToolButton(m_zoomAction);
    // triggered fires on a user's click but not on setChecked, so zoomTriggered and
    // selectTriggered can set each other's check mark without calling each other.
    connect(m_zoomAction, &QAction::triggered, this, &PlotWidget::zoomTriggered);

    m_zoomOutAction = new QAction(QIcon(":/Quorvane/icons/Plot/ZoomOut.png"), "Zoom out", this);
    m_zoomOutButton = addToolButton(m_zoomOutAction);
    connect(m_zoomOutAction, &QAction::triggered, this, &PlotWidget::zoomOutTriggered);

    m_zoomOutFullAction =
        new QAction(QIcon(":/Quorvane/icons/Plot/ZoomOutFull.png"), "Zoom out full", this);
    m_zoomOutFullButton = addToolButton(m_zoomOutFullAction);
    connect(m_zoomOutFullAction, &QAction::triggered, this, &PlotWidget::zoomOutFullTriggered);

    m_selectAction = new QAction(QIcon(":/Quorvane/icons/Plot/Select.png"), "Select", this);
    m_selectAction->setCheckable(true);
    m_selectAction->setChecked(false);
    m_selectButton = addToolButton(m_selectAction);
    connect(m_selectAction, &QAction::triggered, this, &PlotWidget::selectTriggered);

    m_customOneAction = new QAction(QIcon(":/Quorvane/icons/Plot/Properties.png"), "Custom 1", this);
    m_customOneButton = addToolButton(m_customOneAction);
    m_customOneButton->hide();

    // Takes up the height left over and so holds the buttons at the top; a button added later
    // would land below it.
    toolBarLayout->addStretch();

    auto layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_plot);

    connect(m_plot, &QWidget::customContextMenuRequested, this, &PlotWidget::contextMenuRequested);
    connect(m_plot, qOverload<QPoint, PlotCurve *>(&Plot::curveContextMenuRequested), this,
            &PlotWidget::curveContextMenuRequested);

    // These actions belong to the widget, not to a menu, and are put into a fresh menu at every
    // request. qOverload<>() picks the slot without arguments, as a signal of the same name
    // carries the curve.
    m_curveSettingsAction =
        new QAction(QIcon(":/Quorvane/icons/32x32/settings.png"), "Settings", this);
    connect(m_curveSettingsAction, &QAction::triggered, this,
            qOverload<>(&PlotWidget::curvePropertiesTriggered));
    m_curveRemoveAction = new QAction(QIcon(":/Quorvane/icons/32x32/remove.png"), "Remove", this);
    connect(m_curveRemoveAction, &QAction::triggered, this,
            qOverload<>(&PlotWidget::curveRemoveTriggered));
    m_curveSwitchYAxisAction = new QAction("Switch Y-axis", this);
    connect(m_curveSwitchYAxisAction, &QAction::triggered, this,
            qOverload<>(&PlotWidget::curveSwitchYAxisTriggered));
    m_curveLineAction = new QAction("Line", this);
    m_curveLineAction->setCheckable(true);
    connect(m_curveLineAction, &QAction::triggered, this,
            qOverload<>(&PlotWidget::curveLineTriggered));
    m_curveSymbolAction = new QAction("Symbol", this);
    m_curveSymbolAction->setCheckable(true);
    connect(m_curveSymbolAction, &QAction::triggered, this,
            qOverload<>(&PlotWidget::curveSymbolTriggered));
    m_curveFillAction = new QAction("Fill", this);
    m_curveFillAction->setCheckable(true);
    connect(m_curveFillAction, &QAction::triggered, this,
            qOverload<>(&PlotWidget::curveFillTriggered));

    zoomTriggered(true);
}

PlotWidget::~PlotWidget() = default;

QToolButton *PlotWidget::addToolButton(QAction *action)
{
    auto button = new QToolButton(m_toolBar);
    button->setIconSize(QSize(22, 22));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setDefaultAction(action);
    m_toolBar->layout()->addWidget(button);
    return button;
}

void PlotWidget::enableToolBar(bool flag)
{
    m_toolBarEnabled = flag;
    m_toolBar->setVisible(flag);
}

void PlotWidget::enableProperties(bool flag)
{
    // Kept besides the button's visibility because contextMenuRequested decides by it which
    // entries to add.
    m_propertiesEnabled = flag;
    m_propertiesButton->setVisible(flag);
}

void PlotWidget::enableValueInspector(bool flag)
{
    m_valueInspectorEnabled = flag;
    m_valueInspectorButton->setVisible(flag);
}

void PlotWidget::enableCustomOne(bool flag)
{
    m_customOneEnabled = flag;
    m_customOneButton->setVisible(flag);
}

void PlotWidget::enableZoom(bool flag)
{
    m_zoomEnabled = flag;
    m_zoomButton->setVisible(flag);
    m_zoomOutButton->setVisible(flag);
    m_zoomOutFullButton->setVisible(flag);
    applyModes();
}

void PlotWidget::enableSelect(bool flag)
{
    m_selectEnabled = flag;
    m_selectButton->setVisible(flag);
    applyModes();
}

// Brings the tools in line with the enabled features. With zoom and select both enabled, select
// ends up active, as it is applied last; with one enabled, that one is active; with neither, the
// cursor is an arrow and both zoomers and the selector are off.
void PlotWidget::applyModes()
{
    bool zoom = false;
    if (m_zoomEnabled) {
        zoom = true;
    } else if (!m_selectEnabled) {
        m_plot->canvas()->setCursor(Qt::ArrowCursor);
        m_plot->m_zoomer->setEnabled(false);
        m_plot->m_zoomerRight->setEnabled(false);
        m_plot->m_selector->setEnabled(false);
    }
    // A call with false only sets that action's check mark and leaves the tools alone.
    zoomTriggered(zoom);
    selectTriggered(m_selectEnabled);
}

void PlotWidget::setContextMenu(QMenu *menu)
{
    // While set, this menu replaces the built-in one; null brings the built-in one back. It is not
    // deleted here.
    m_customContextMenu = menu;
}

void PlotWidget::setToolBarIconSize(QSize size)
{
    for (QToolButton *button : {m_propertiesButton, m_zoomButton, m_selectButton, m_zoomOutButton,
                                m_zoomOutFullButton, m_customOneButton})
        button->setIconSize(size);
}

void PlotWidget::zoomTriggered(bool flag)
{
    if (!m_plot->m_zoomer || !m_plot->m_zoomerRight || !m_plot->m_selector)
        return;
    // The click has already cleared the check mark, so false means the active mode was clicked
    // again. It is set back: like a radio button, a mode ends only when the other is chosen.
    if (!flag) {
        m_zoomAction->setChecked(true);
        return;
    }
    m_plot->m_zoomer->setEnabled(true);
    m_plot->m_zoomerRight->setEnabled(true);
    m_plot->m_selector->setEnabled(false);
    m_zoomAction->setChecked(true);
    m_selectAction->setChecked(false);
    m_plot->canvas()->setCursor(QCursor(QPixmap(zoomCursorImage), 7, 7));
}

void PlotWidget::selectTriggered(bool flag)
{
    if (!m_plot->m_zoomer || !m_plot->m_zoomerRight || !m_plot->m_selector)
        return;
    if (!flag) {
        m_selectAction->setChecked(true);
        return;
    }
    m_plot->m_selector->setEnabled(true);
    m_plot->m_zoomer->setEnabled(false);
    m_plot->m_zoomerRight->setEnabled(false);
    m_selectAction->setChecked(true);
    m_zoomAction->setChecked(false);
    m_plot->canvas()->setCursor(QCursor(QPixmap(selectCursorImage), 8, 8));
}

void PlotWidget::zoomOutTriggered(bool)
{
    if (!m_plot->m_zoomer || !m_plot->m_zoomerRight)
        return;
    // A non-zero argument steps through the zoom stack, here one back; the 0 in
    // zoomOutFullTriggered is the special case that returns to the base.
    m_plot->m_zoomer->zoom(-1);
    m_plot->m_zoomerRight->zoom(-1);
}

void PlotWidget::zoomOutFullTriggered(bool)
{
    if (!m_plot->m_zoomer || !m_plot->m_zoomerRight)
        return;
    m_plot->m_zoomer->zoom(0);
    m_plot->m_zoomerRight->zoom(0);
}

void PlotWidget::setAxisLinear(QwtPlot::Axis axis)
{
    // The tracker has one time mode for the whole plot, not one per axis, so the latest setAxis
    // call decides how it shows x.
    m_plot->m_tracker->m_dateTimeMode = false;
    m_plot->m_tracker->m_dateMode = false;
    // The plot owns the scale draw and the engine and deletes the ones they replace.
    m_plot->setAxisScaleDraw(axis, new QwtScaleDraw);
    m_plot->setAxisScaleEngine(axis, new QwtLinearScaleEngine(10));
}

void PlotWidget::setAxisLogarithmic(QwtPlot::Axis axis)
{
    m_plot->m_tracker->m_dateTimeMode = false;
    m_plot->m_tracker->m_dateMode = false;
    m_plot->setAxisScaleDraw(axis, new QwtScaleDraw);
    m_plot->setAxisScaleEngine(axis, new QwtLogScaleEngine(10));
}

// value is the axis position, in seconds, at which date begins. The scale labels and the tracker
// get the same pair to work from: with a value of 0, an x of 90000 is 86400 + 3600 and reads in
// the tracker as the day after date.
void PlotWidget::setAxisDate(QwtPlot::Axis axis, QDate date, double value)
{
    PlotTracker *tracker = m_plot->m_tracker;
    tracker->m_dateMode = true;
    tracker->m_baseDate = date;
    tracker->m_baseValue = value;
    tracker->m_dateTimeMode = false;
    m_plot->setAxisScaleDraw(axis, new PlotDateScale(date, value, false));
    m_plot->setAxisScaleEngine(axis, new PlotDateScaleEngine);
}

void PlotWidget::setAxisDateTime(QwtPlot::Axis axis, QDateTime dateTime, double value)
{
    PlotTracker *tracker = m_plot->m_tracker;
    tracker->m_dateTimeMode = true;
    tracker->m_baseDateTime = dateTime;
    tracker->m_baseValue = value;
    tracker->m_dateMode = false;
    m_plot->setAxisScaleDraw(axis, new PlotDateTimeScale(dateTime, value, false));
    m_plot->setAxisScaleEngine(axis, new PlotDateTimeScaleEngine);
}

void PlotWidget::runMenu(QMenu *menu, QPoint globalPosition)
{
    if (m_menuRunner)
        m_menuRunner(menu, globalPosition);
    else
        menu->exec(globalPosition);
}

void PlotWidget::contextMenuRequested(QPoint const &point)
{
    if (!m_contextMenuEnabled)
        return;
    if (m_customContextMenu) {
        runMenu(m_customContextMenu, m_plot->mapToGlobal(point));
        return;
    }

    m_contextMenu = new QMenu(m_plot);
    if (m_propertiesEnabled) {
        m_contextMenu->addAction(m_propertiesAction);
        m_contextMenu->addSeparator();
    }
    if (m_zoomEnabled)
        m_contextMenu->addAction(m_zoomAction);
    if (m_selectEnabled)
        m_contextMenu->addAction(m_selectAction);
    if (m_zoomEnabled) {
        m_contextMenu->addSeparator();
        m_contextMenu->addAction(m_zoomOutAction);
        m_contextMenu->addAction(m_zoomOutFullAction);
    }
    if (m_customOneEnabled) {
        m_contextMenu->addSeparator();
        m_contextMenu->addAction(m_customOneAction);
    }
    runMenu(m_contextMenu, m_plot->mapToGlobal(point));
    // exec returns once the menu is closed, so it can go; a runner must also be done with the menu
    // when it returns. The actions are the widget's and survive.
    delete m_contextMenu;
    m_contextMenu = nullptr;
}

void PlotWidget::curveContextMenuRequested(QPoint point, PlotCurve *plotCurve)
{
    if (!plotCurve || !m_curveContextMenuEnabled)
        return;
    // point is relative to the curve's legend entry, so without a QwtLegend or an entry there is
    // nowhere to open the menu.
    auto legend = qobject_cast<QwtLegend *>(m_plot->legend());
    if (!legend)
        return;
    QWidget *entry = legend->legendWidget(m_plot->itemToInfo(plotCurve));
    if (!entry)
        return;

    m_curveContextMenuCurve = plotCurve;
    delete m_curveContextMenu;
    m_curveContextMenu = new QMenu(m_plot);

    m_curveSettingsAction->setText("Settings");
    m_curveContextMenu->addAction(m_curveSettingsAction);
    m_curveRemoveAction->setText("Remove");
    m_curveContextMenu->addAction(m_curveRemoveAction);
    if (m_curveContextMenuExtended) {
        m_curveContextMenu->addSeparator();
        m_curveSwitchYAxisAction->setText("Switch Y-axis");
        m_curveContextMenu->addAction(m_curveSwitchYAxisAction);
        m_curveLineAction->setText("Line");
        // The check marks are set from the curve each time, as the same actions serve every curve.
        m_curveLineAction->setChecked(plotCurve->pen() != QPen(Qt::NoPen));
        m_curveContextMenu->addAction(m_curveLineAction);
        m_curveSymbolAction->setText("Symbol");
        m_curveSymbolAction->setChecked(plotCurve->symbol() != nullptr);
        m_curveContextMenu->addAction(m_curveSymbolAction);
        m_curveFillAction->setText("Fill");
        m_curveFillAction->setChecked(plotCurve->brush() != QBrush(Qt::NoBrush));
        m_curveContextMenu->addAction(m_curveFillAction);
    }
    runMenu(m_curveContextMenu, entry->mapToGlobal(point));
}

// Hands the stored curve out once: clearing it keeps a later trigger from acting on a curve chosen
// earlier, as the slots do nothing on null.
PlotCurve *PlotWidget::takeCurveContextMenuCurve()
{
    PlotCurve *curve = m_curveContextMenuCurve;
    m_curveContextMenuCurve = nullptr;
    return curve;
}

void PlotWidget::curvePropertiesTriggered()
{
    // This emits the overload that takes a curve, a signal, and does not call the slot again.
    if (PlotCurve *curve = takeCurveContextMenuCurve())
        emit curvePropertiesTriggered(curve);
}

void PlotWidget::curveRemoveTriggered()
{
    if (PlotCurve *curve = takeCurveContextMenuCurve())
        emit curveRemoveTriggered(curve);
}

void PlotWidget::curveSwitchYAxisTriggered()
{
    PlotCurve *curve = takeCurveContextMenuCurve();
    if (!curve)
        return;
    // The one curve action carried out here: the axis has changed by the time the signal is sent,
    // whereas the other slots leave the change to the receiver.
    curve->setYAxis(curve->yAxis() == QwtPlot::yLeft ? QwtPlot::yRight : QwtPlot::yLeft);
    emit curveSwitchYAxisTriggered(curve);
}

void PlotWidget::curveLineTriggered()
{
    if (PlotCurve *curve = takeCurveContextMenuCurve())
        emit curveLineTriggered(curve);
}

void PlotWidget::curveSymbolTriggered()
{
    if (PlotCurve *curve = takeCurveContextMenuCurve())
        emit curveSymbolTriggered(curve);
}

void PlotWidget::curveFillTriggered()
{
    if (PlotCurve *curve = takeCurveContextMenuCurve())
        emit curveFillTriggered(curve);
}

void PlotWidget::keyPressEvent(QKeyEvent *event)
{
    // Receivers see the key first; QWidget's handler then normally ignores it, so it goes on to
    // the parent.
    emit keyEvent(event);
    QWidget::keyPressEvent(event);
}

void PlotWidget::dragEnterEvent(QDragEnterEvent *event)
{
    // Only the format is checked here; whether the drag comes from a NavBarItem is settled in
    // dropEvent.
    if (event->mimeData()->hasFormat("text/plain"))
        event->acceptProposedAction();
    else
        event->ignore();
}

QObject *PlotWidget::dropSource(QDropEvent *event) const
{
    // Null for a drag from another application, which dropEvent then ignores.
    return event->source();
}

void PlotWidget::dropEvent(QDropEvent *event)
{
    auto item = qobject_cast<NavBarItem *>(dropSource(event));
    if (event->mimeData()->hasFormat("text/plain") && item) {
        emit navBarItemDropped(item);
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}
