/*
 * Implements the tile that plots curves, keeping the description of a curve apart from the item
 * Qwt draws. m_curves holds the descriptions and m_plotCurves the drawn items, paired by index, so
 * addCurve, swapCurves and removeCurve change both lists together. The axis, line, symbol and fill
 * entries of the curve menu arrive with a drawn item; curveOf finds its description, both are
 * changed and graphModified is emitted. Setters store a value and pass it to the plot, which lets
 * parseElement rebuild a tile through the same calls that edit it, while stream writes the stored
 * fields out.
 */
#include "dashboarditemgraph.h"

#include "dashboarditemgraphcurve.h"
#include "navbaritem.h"
#include "plot.h"
#include "plotcurve.h"
#include "plotdata.h"
#include "plotmoveablemarker.h"
#include "plotselector.h"
#include "plotwidget.h"
#include "xmlvalue.h"

#include <QDragEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QtNumeric>
#include <QVBoxLayout>
#include <qwt_legend.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_grid.h>
#include <qwt_symbol.h>

namespace {

const char kPlotStyle[] = "QwtPlot { background: rgb( 230, 230, 230 ); padding: 6px; }";

// Qwt symbol styles by SymbolType; 0 draws no symbol.
const QwtSymbol::Style kSymbolStyles[] = {
    QwtSymbol::NoSymbol, QwtSymbol::Ellipse, QwtSymbol::Rect,  QwtSymbol::Triangle,
    QwtSymbol::Diamond,  QwtSymbol::Cross,   QwtSymbol::XCross, QwtSymbol::Star1,
    QwtSymbol::Star2,    QwtSymbol::Hexagon,
};

} // namespace

DashboardItemGraph::DashboardItemGraph(int id, QWidget *parent)
    : DashboardItem(id, parent)
    , GridEnabled(true)
    , YAxisLeftAutoscale(true)
    , YAxisLeftMinimum(0.0)
    , YAxisLeftMaximum(1.0)
    , YAxisLeftLogarithmic(false)
    , YAxisRightAutoscale(true)
    , YAxisRightMinimum(0.0)
    , YAxisRightMaximum(1.0)
    , YAxisRightLogarithmic(false)
    , DayNightEnabled(false)
    , DayNightLatitude(0.0)
    , DayNightLongitude(0.0)
    , DayNightTimeZone(QLatin1String(""))
{
    m_plotWidget = new PlotWidget(m_mainWidget);
    m_plotWidget->setObjectName(QStringLiteral("m_plotWidget"));
    Plot *p = m_plotWidget->m_plot;
    p->setAutoReplot(true);

    auto *legend = new QwtLegend();
    // Checkable entries act as switches: a click on one arrives in legendChecked with the new
    // state.
    legend->setDefaultItemMode(QwtLegendData::Checkable);
    connect(legend, &QwtLegend::checked, this, &DashboardItemGraph::legendChecked);
    p->insertLegend(legend, QwtPlot::TopLegend, -1);

    m_plotWidget->enableZoom(false);
    m_plotWidget->enableProperties(false);
    m_plotWidget->enableValueInspector(true);
    p->m_valueOnNewLine = false;
    p->valueInspectorToggled(true);
    connect(p->m_marker, &PlotMoveableMarker::moved, this, &DashboardItemGraph::valueInspectorMoved);
    m_plotWidget->enableSelect(true);
    connect(p->m_selector, qOverload<QPolygon const &>(&QwtPicker::selected), this,
            &DashboardItemGraph::regionMarked);
    connect(m_plotWidget, &PlotWidget::keyEvent, this, &DashboardItemGraph::keyEvent);
    m_plotWidget->m_contextMenuEnabled = false;

    if (auto *canvas = qobject_cast<QwtPlotCanvas *>(p->canvas())) {
        canvas->setFrameShadow(QFrame::Plain);
        canvas->setFrameShape(QFrame::NoFrame);
        canvas->setBorderRadius(2);
    }
    m_mainLayout->addWidget(m_plotWidget);

    connect(m_plotWidget, &PlotWidget::navBarItemDropped, this, &DashboardItemGraph::navBarItemDroppedOnPlot);
    connect(m_plotWidget, qOverload<PlotCurve *>(&PlotWidget::curvePropertiesTriggered), this,
            &DashboardItemGraph::curveSettingsTriggeredOnPlot);
    connect(m_plotWidget, qOverload<PlotCurve *>(&PlotWidget::curveRemoveTriggered), this,
            &DashboardItemGraph::curveRemoveTriggeredOnPlot);
    connect(m_plotWidget, qOverload<PlotCurve *>(&PlotWidget::curveSwitchYAxisTriggered), this,
            &DashboardItemGraph::curveSwitchYAxisTriggered);
    connect(m_plotWidget, qOverload<PlotCurve *>(&PlotWidget::curveLineTriggered), this, &DashboardItemGraph::curveLineTriggered);
    connect(m_plotWidget, qOverload<PlotCurve *>(&PlotWidget::curveSymbolTriggered), this, &DashboardItemGraph::curveSymbolTriggered);
    connect(m_plotWidget, qOverload<PlotCurve *>(&PlotWidget::curveFillTriggered), this, &DashboardItemGraph::curveFillTriggered);

    // The plot's rule goes into both looks, since setSelected replaces the whole style sheet and
    // would drop a rule present in just one.
    SelectedStyleSheet = QLatin1String(kPlotStyle) + SelectedStyleSheet;
    StyleSheet = QLatin1String(kPlotStyle) + StyleSheet;
    setStyleSheet(StyleSheet);

    // Pushes the initial unlocked state into the plot widget's menu flags. During construction the
    // call reaches this class's setLocked, not that of a further subclass.
    setLocked(Locked);
}

// Frees the descriptions; the drawn curves are still attached to the plot, and a Qwt plot by
// default deletes its attached items when it goes.
DashboardItemGraph::~DashboardItemGraph()
{
    clearCurves();
}

Plot *DashboardItemGraph::plot() const
{
    return m_plotWidget->m_plot;
}

// Settings

void DashboardItemGraph::setGridEnabled(bool enabled)
{
    GridEnabled = enabled;
    plot()->m_grid->enableX(enabled);
    plot()->m_grid->enableY(enabled);
}

void DashboardItemGraph::setYAxisLeftTitle(QString title)
{
    YAxisLeftTitle = title;
    // Changes the text within a copy of the present title, so the font and colour of the axis
    // title survive.
    QwtText text = plot()->axisTitle(QwtPlot::yLeft);
    text.setText(title);
    plot()->setAxisTitle(QwtPlot::yLeft, text);
}

void DashboardItemGraph::setYAxisLeftAutoscale(bool autoscale)
{
    YAxisLeftAutoscale = autoscale;
    plot()->setAxisAutoScale(QwtPlot::yLeft, autoscale);
    plot()->updateAxes();
    // Turning autoscale off alone would leave the axis at the range last computed, so the stored
    // limits are applied. This is also where limits set during autoscale take effect.
    if (!autoscale)
        plot()->setAxisScale(QwtPlot::yLeft, YAxisLeftMinimum, YAxisLeftMaximum);
}

void DashboardItemGraph::setYAxisLeftMinimum(double minimum)
{
    // The scale engine would build ticks without end towards an infinite limit.
    if (!qIsFinite(minimum))
        return;
    YAxisLeftMinimum = minimum;
    if (!YAxisLeftAutoscale)
        plot()->setAxisScale(QwtPlot::yLeft, YAxisLeftMinimum, YAxisLeftMaximum);
}

void DashboardItemGraph::setYAxisLeftMaximum(double maximum)
{
    // The scale engine would build ticks without end towards an infinite limit.
    if (!qIsFinite(maximum))
        return;
    YAxisLeftMaximum = maximum;
    if (!YAxisLeftAutoscale)
        plot()->setAxisScale(QwtPlot::yLeft, YAxisLeftMinimum, YAxisLeftMaximum);
}

void DashboardItemGraph::setYAxisLeftLogarithmic(bool logarithmic)
{
    YAxisLeftLogarithmic = logarithmic;
    if (logarithmic)
        m_plotWidget->setAxisLogarithmic(QwtPlot::yLeft);
    else
        m_plotWidget->setAxisLinear(QwtPlot::yLeft);
}

void DashboardItemGraph::setYAxisRightTitle(QString title)
{
    YAxisRightTitle = title;
    QwtText text = plot()->axisTitle(QwtPlot::yRight);
    text.setText(title);
    plot()->setAxisTitle(QwtPlot::yRight, text);
}

void DashboardItemGraph::setYAxisRightAutoscale(bool autoscale)
{
    YAxisRightAutoscale = autoscale;
    plot()->setAxisAutoScale(QwtPlot::yRight, autoscale);
    plot()->updateAxes();
    if (!autoscale)
        plot()->setAxisScale(QwtPlot::yRight, YAxisRightMinimum, YAxisRightMaximum);
}

void DashboardItemGraph::setYAxisRightMinimum(double minimum)
{
    // The scale engine would build ticks without end towards an infinite limit.
    if (!qIsFinite(minimum))
        return;
    YAxisRightMinimum = minimum;
    if (!YAxisRightAutoscale)
        plot()->setAxisScale(QwtPlot::yRight, YAxisRightMinimum, YAxisRightMaximum);
}

void DashboardItemGraph::setYAxisRightMaximum(double maximum)
{
    // The scale engine would build ticks without end towards an infinite limit.
    if (!qIsFinite(maximum))
        return;
    YAxisRightMaximum = maximum;
    if (!YAxisRightAutoscale)
        plot()->setAxisScale(QwtPlot::yRight, YAxisRightMinimum, YAxisRightMaximum);
}

void DashboardItemGraph::setYAxisRightLogarithmic(bool logarithmic)
{
    YAxisRightLogarithmic = logarithmic;
    if (logarithmic)
        m_plotWidget->setAxisLogarithmic(QwtPlot::yRight);
    else
        m_plotWidget->setAxisLinear(QwtPlot::yRight);
}

void DashboardItemGraph::setDayNightEnabled(bool enabled)
{
    DayNightEnabled = enabled;
    updateDayNight();
}

void DashboardItemGraph::setDayNightLatitude(double value)
{
    DayNightLatitude = value;
    updateDayNight();
}

void DashboardItemGraph::setDayNightLongitude(double value)
{
    DayNightLongitude = value;
    updateDayNight();
}

void DashboardItemGraph::setDayNightTimeZone(QString timeZone)
{
    DayNightTimeZone = timeZone;
    updateDayNight();
}

void DashboardItemGraph::setDayNightPlace(double latitude, double longitude, QString const &timeZone)
{
    setDayNightLatitude(latitude);
    setDayNightLongitude(longitude);
    setDayNightTimeZone(timeZone);
}

void DashboardItemGraph::updateDayNight()
{
    plot()->setDayNight(DayNightEnabled, DayNightLatitude, DayNightLongitude, DayNightTimeZone);
}

// Replaces the base method without calling it, so it has to set Locked itself. Both curve menu
// flags follow the lock; selecting the tile and using the legend do not depend on it.
void DashboardItemGraph::setLocked(bool locked)
{
    m_plotWidget->m_curveContextMenuEnabled = !locked;
    m_plotWidget->m_curveContextMenuExtended = !locked;
    Locked = locked;
}

// Style rules

QString DashboardItemGraph::legendTitle(DashboardItemGraphCurve const *curve)
{
    // A curve titled Speed with unit rpm reads "Speed (rpm)" on the left axis and "Speed (rpm)
    // (->)" on the right; without a unit it is "Speed (-)".
    QString title = curve->Title + QStringLiteral(" (")
                    + (curve->DisplayUnit.isEmpty() ? QStringLiteral("-") : curve->DisplayUnit);
    title += curve->YAxisIndex == 1 ? QStringLiteral(") (->)") : QStringLiteral(")");
    return title;
}

// An index other than 0 or 1 leaves the item on the axis it has, and updateYAxes does not count
// such a curve for either side.
void DashboardItemGraph::applyYAxis(PlotCurve *plotCurve, DashboardItemGraphCurve const *curve)
{
    if (curve->YAxisIndex == 1)
        plotCurve->setYAxis(QwtPlot::yRight);
    else if (curve->YAxisIndex == 0)
        plotCurve->setYAxis(QwtPlot::yLeft);
}

// Width 0 means no line here. It needs a pen without style, because Qt draws a solid pen of width
// 0 as a one-pixel cosmetic line.
void DashboardItemGraph::applyPen(PlotCurve *plotCurve, int width, QColor const &color)
{
    if (width == 0)
        plotCurve->setPen(QPen(Qt::NoPen));
    else
        plotCurve->setPen(QPen(QBrush(color), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
}

// The caller gets ownership, which passes on to Qwt with setSymbol. Type 0 gives null, which takes
// the symbol off the curve; a type outside 0 to 9 never indexes the table and yields a symbol that
// draws nothing.
QwtSymbol *DashboardItemGraph::createSymbol(int type, QColor const &color, int size)
{
    if (type == 0)
        return nullptr;
    auto *symbol = new QwtSymbol(QwtSymbol::NoSymbol);
    if (type >= 1 && type <= 9)
        symbol->setStyle(kSymbolStyles[type]);
    symbol->setBrush(QBrush(color));
    symbol->setPen(QPen(color, 1));
    symbol->setSize(size, size);
    return symbol;
}

void DashboardItemGraph::applyBrush(PlotCurve *plotCurve, bool fill, QColor const &color)
{
    plotCurve->setBrush(fill ? QBrush(color, Qt::SolidPattern) : QBrush(Qt::NoBrush));
}

void DashboardItemGraph::applyStyle(PlotCurve *plotCurve, DashboardItemGraphCurve const *curve)
{
    applyYAxis(plotCurve, curve);
    applyPen(plotCurve, curve->LineWidth, curve->LineColor);
    plotCurve->setSymbol(createSymbol(curve->SymbolType, curve->SymbolColor, curve->SymbolSize));
    applyBrush(plotCurve, curve->Fill, curve->FillColor);
    plotCurve->setBaseline(curve->FillBaseline);
    plotCurve->setRenderHint(QwtPlotItem::RenderAntialiased, curve->AntiAlias);
}

// Reads m_curves, so a new curve must be in the list, and a changed YAxisIndex stored, before this
// is called.
void DashboardItemGraph::updateYAxes()
{
    plot()->enableAxis(QwtPlot::yLeft, hasCurveOnLeftYAxis());
    plot()->enableAxis(QwtPlot::yRight, hasCurveOnRightYAxis());
}

// Curves

DashboardItemGraphCurve *DashboardItemGraph::addCurve(DashboardItemGraphCurve *curve)
{
    // Ownership is taken only when the same pointer is returned. Null means the curve was refused,
    // another pointer is the curve already holding that Id; in both cases the caller still owns
    // what it passed.
    if (!curve || curve->Id < -1)
        return nullptr;
    // Id -1 asks for a fresh one, one above the highest: 0 in an empty graph, 5 beside Ids 1 and
    // 4.
    if (curve->Id == -1) {
        int highest = -1;
        for (DashboardItemGraphCurve *c : qAsConst(m_curves))
            highest = qMax(highest, c->Id);
        curve->Id = highest + 1;
    }
    if (DashboardItemGraphCurve *present = curveWithId(curve->Id))
        return present;

    m_curves.append(curve);
    auto *plotCurve = new PlotCurve();
    // A lower Id is drawn above a higher one: Id 0 gets Z 100, Id 3 gets Z 97.
    plotCurve->setZ(100 - curve->Id);
    plotCurve->setData(new PlotData(QVector<double>(), QVector<double>(), 0.0));
    plotCurve->setTitle(legendTitle(curve));
    applyStyle(plotCurve, curve);
    m_plotCurves.append(plotCurve);
    updateYAxes();
    plotCurve->attach(plot());
    plot()->showCurve(plotCurve, curve->Visible);

    // A curve read with a lower Id than those present moves up to its place.
    bool exchanged = true;
    // Each pass exchanges one neighbouring pair in the wrong order and starts again, until the Ids
    // rise through the list. A curve with Id 1 added behind 0 and 3 changes places once.
    while (exchanged && m_curves.count() >= 2) {
        exchanged = false;
        for (int i = 0; i + 1 < m_curves.count(); ++i) {
            if (m_curves.at(i)->Id > m_curves.at(i + 1)->Id) {
                swapCurves(i, i + 1);
                // swapCurves leaves the Ids at their positions, but here a curve must keep the Id
                // it was read with. For Ids 5 and 2 the exchanged curves still read 5 and 2;
                // swapping the Ids back gives 2 and 5, and the Z values follow.
                DashboardItemGraphCurve *a = m_curves.at(i);
                DashboardItemGraphCurve *b = m_curves.at(i + 1);
                qSwap(a->Id, b->Id);
                m_plotCurves.at(i)->setZ(100 - a->Id);
                m_plotCurves.at(i + 1)->setZ(100 - b->Id);
                exchanged = true;
                break;
            }
        }
    }
    return curve;
}

bool DashboardItemGraph::curveExists(int id) const
{
    for (DashboardItemGraphCurve *c : m_curves)
        if (c->Id == id)
            return true;
    return false;
}

DashboardItemGraphCurve *DashboardItemGraph::curveWithId(int id)
{
    for (DashboardItemGraphCurve *c : qAsConst(m_curves))
        if (c->Id == id)
            return c;
    return nullptr;
}

bool DashboardItemGraph::hasCurveOnLeftYAxis() const
{
    for (DashboardItemGraphCurve *c : m_curves)
        if (c->YAxisIndex == 0)
            return true;
    return false;
}

bool DashboardItemGraph::hasCurveOnRightYAxis() const
{
    for (DashboardItemGraphCurve *c : m_curves)
        if (c->YAxisIndex == 1)
            return true;
    return false;
}

// Detaching all before attaching again makes the legend list the curves in the order of
// m_plotCurves. The new legend entries know nothing of hidden curves, so Visible is applied again.
void DashboardItemGraph::reattachCurves()
{
    for (PlotCurve *pc : qAsConst(m_plotCurves))
        pc->detach();
    for (int k = 0; k < m_plotCurves.count(); ++k) {
        PlotCurve *pc = m_plotCurves.at(k);
        pc->attach(plot());
        if (k < m_curves.count()) {
            pc->setZ(100 - m_curves.at(k)->Id);
            plot()->showCurve(pc, m_curves.at(k)->Visible);
        }
    }
}

// Exchanges two curves while the Ids stay at their positions, which keeps the list in rising Id
// order. With A as 0 and B as 1, swapping gives B as 0 and A as 1, so B is now drawn on top. An
// index outside either list changes nothing and gives false.
bool DashboardItemGraph::swapCurves(int i, int j)
{
    const int n = m_curves.count();
    if (i < 0 || j < 0 || i >= n || j >= n || i >= m_plotCurves.count() || j >= m_plotCurves.count())
        return false;
    m_curves.swapItemsAt(i, j);
    qSwap(m_curves[i]->Id, m_curves[j]->Id);
    m_plotCurves.swapItemsAt(i, j);
    reattachCurves();
    plot()->replot();
    emit graphModified();
    return true;
}

// Both lists lose the same index, so later curves stay paired. The remaining Ids are not
// renumbered, and pointers to the description or the drawn curve dangle afterwards.
void DashboardItemGraph::removeCurve(int i)
{
    if (i < 0 || i >= m_curves.count())
        return;
    delete m_curves.takeAt(i);
    if (i < m_plotCurves.count()) {
        PlotCurve *pc = m_plotCurves.takeAt(i);
        pc->detach();
        delete pc;
    }
    plot()->replot();
    emit graphModified();
}

void DashboardItemGraph::removeCurveWithId(int id)
{
    for (int i = 0; i < m_curves.count(); ++i) {
        if (m_curves.at(i)->Id == id) {
            removeCurve(i);
            return;
        }
    }
}

DashboardItemGraphCurve *DashboardItemGraph::curve(int i)
{
    return i >= 0 && i < m_curves.count() ? m_curves.at(i) : nullptr;
}

PlotCurve *DashboardItemGraph::plotCurve(int i)
{
    return i >= 0 && i < m_plotCurves.count() ? m_plotCurves.at(i) : nullptr;
}

// Deletes the descriptions alone. m_plotCurves may be longer afterwards, a case curveOf and
// reattachCurves check for.
void DashboardItemGraph::clearCurves()
{
    while (!m_curves.isEmpty())
        delete m_curves.takeLast();
}

// The link from a drawn item back to its description, by equal index. It gives null for a curve
// not in the list, which makes the style slots below return without a change.
DashboardItemGraphCurve *DashboardItemGraph::curveOf(PlotCurve *plotCurve)
{
    const int k = m_plotCurves.indexOf(plotCurve);
    return k >= 0 && k < m_curves.count() ? m_curves.at(k) : nullptr;
}

// Legend and curve menu

void DashboardItemGraph::legendChecked(QVariant const &itemInfo, bool on, int)
{
    // The entry may belong to an item that is not a curve: it is shown or hidden all the same, but
    // only a PlotCurve has a description. Its Visible has to follow, or reattachCurves would bring
    // back the old state.
    if (QwtPlotItem *item = plot()->infoToItem(itemInfo)) {
        plot()->showCurve(item, on);
        if (auto *plotCurve = dynamic_cast<PlotCurve *>(item))
            if (DashboardItemGraphCurve *c = curveOf(plotCurve))
                c->Visible = on;
    }
    emit graphModified();
}

void DashboardItemGraph::curveSettingsTriggeredOnPlot(PlotCurve *curve)
{
    emit curveSettingsTriggered(this, curve);
}

void DashboardItemGraph::curveRemoveTriggeredOnPlot(PlotCurve *curve)
{
    emit curveRemoveTriggered(this, curve);
}

// The axis side is part of the legend text, hence the new title; updateYAxes may show one axis and
// hide the other as the curve moves.
void DashboardItemGraph::curveSwitchYAxisTriggered(PlotCurve *plotCurve)
{
    DashboardItemGraphCurve *d = curveOf(plotCurve);
    if (!d)
        return;
    d->YAxisIndex = d->YAxisIndex == 0 ? 1 : 0;
    applyYAxis(plotCurve, d);
    plotCurve->setTitle(legendTitle(d));
    updateYAxes();
    plot()->replot();
    emit graphModified();
}

// Switches the line off and on. Width 3 goes to LineWidthRestore and LineWidth becomes 0; the next
// call draws 3 again and clears LineWidthRestore.
void DashboardItemGraph::curveLineTriggered(PlotCurve *plotCurve)
{
    DashboardItemGraphCurve *d = curveOf(plotCurve);
    if (!d)
        return;
    if (d->LineWidth != 0) {
        d->LineWidthRestore = d->LineWidth;
        d->LineWidth = 0;
        plotCurve->setPen(QPen(Qt::NoPen));
    } else {
        // A width read as 0 has nothing saved; it comes back as a 1-pixel line.
        const int width = d->LineWidthRestore > 0 ? d->LineWidthRestore : 1;
        applyPen(plotCurve, width, d->LineColor);
        d->LineWidth = width;
        d->LineWidthRestore = 0;
    }
    plot()->replot();
    emit graphModified();
}

// Works like the line switch, with the type saved in SymbolTypeRestore. With nothing saved the
// symbol comes back as type 1, an ellipse.
void DashboardItemGraph::curveSymbolTriggered(PlotCurve *plotCurve)
{
    DashboardItemGraphCurve *d = curveOf(plotCurve);
    if (!d)
        return;
    if (d->SymbolType != 0) {
        d->SymbolTypeRestore = d->SymbolType;
        d->SymbolType = 0;
        plotCurve->setSymbol(nullptr);
    } else {
        const int type = d->SymbolTypeRestore > 0 ? d->SymbolTypeRestore : 1;
        plotCurve->setSymbol(createSymbol(type, d->SymbolColor, d->SymbolSize));
        d->SymbolType = type;
        d->SymbolTypeRestore = 0;
    }
    plot()->replot();
    emit graphModified();
}

// Needs no saved value: Fill is a flag of its own, so the colour survives while filling is off.
void DashboardItemGraph::curveFillTriggered(PlotCurve *plotCurve)
{
    DashboardItemGraphCurve *d = curveOf(plotCurve);
    if (!d)
        return;
    d->Fill = !d->Fill;
    applyBrush(plotCurve, d->Fill, d->FillColor);
    plot()->replot();
    emit graphModified();
}

void DashboardItemGraph::navBarItemDroppedOnPlot(NavBarItem *item)
{
    if (Locked)
        return;
    // The selection is announced before the drop, so receivers of navBarItemDropped can already
    // find this tile selected.
    select();
    emit navBarItemDropped(item);
}

// Mouse

bool DashboardItemGraph::onCanvas(QPoint const &position) const
{
    QWidget *canvas = plot()->canvas();
    // mapTo gives the canvas corner in the tile's own coordinates, the ones mouse positions arrive
    // in. It takes a non-const ancestor, hence the cast; nothing is changed through it.
    const QRect rect(canvas->mapTo(const_cast<DashboardItemGraph *>(this), QPoint(0, 0)), canvas->size());
    return rect.contains(position);
}

// On the canvas any button selects the tile; elsewhere the base class handles the press, selecting
// with the left button and recording the drag start.
void DashboardItemGraph::mousePressEvent(QMouseEvent *event)
{
    if (onCanvas(event->pos()))
        select();
    else
        DashboardItem::mousePressEvent(event);
}

void DashboardItemGraph::mouseMoveEvent(QMouseEvent *event)
{
    if (!onCanvas(event->pos()))
        DashboardItem::mouseMoveEvent(event);
}

// QWidget's handler does nothing, so the drag is not accepted here. A nav bar item dropped on the
// plot comes in through the plot widget's navBarItemDropped signal instead.
void DashboardItemGraph::dragEnterEvent(QDragEnterEvent *event)
{
    QWidget::dragEnterEvent(event);
}

void DashboardItemGraph::dragMoveEvent(QDragMoveEvent *event)
{
    QWidget::dragMoveEvent(event);
}

void DashboardItemGraph::dragLeaveEvent(QDragLeaveEvent *event)
{
    QWidget::dragLeaveEvent(event);
}

void DashboardItemGraph::dropEvent(QDropEvent *event)
{
    QWidget::dropEvent(event);
}

// XML

QString DashboardItemGraph::stream()
{
    // The curves are nested inside the tile's element in list order. The current time, the time
    // limits, the zoom histories and the day and night place are not written; the place reaches
    // the tile through its setters.
    XmlLine line("DashboardItemGraph");
    // Time-locked stamps go out in local time, as they are read.
    line.add("Id", Id)
        .add("DashboardId", DashboardId)
        .add("Title", Title)
        .add("TimeLocked", TimeLocked)
        .add("TimeLockedFromDateTime", TimeLockedFromDateTime.toLocalTime())
        .add("TimeLockedTillDateTime", TimeLockedTillDateTime.toLocalTime())
        .add("TimeLockedTimeUnit", TimeLockedTimeUnit)
        .add("TimeLockedLock", TimeLockedLock)
        .add("TimeLockedLive", TimeLockedLive)
        .add("GridEnabled", GridEnabled)
        .add("YAxisLeftTitle", YAxisLeftTitle)
        .add("YAxisLeftAutoscale", YAxisLeftAutoscale)
        .add("YAxisLeftMinimum", YAxisLeftMinimum)
        .add("YAxisLeftMaximum", YAxisLeftMaximum)
        .add("YAxisLeftLogarithmic", YAxisLeftLogarithmic)
        .add("YAxisRightTitle", YAxisRightTitle)
        .add("YAxisRightAutoscale", YAxisRightAutoscale)
        .add("YAxisRightMinimum", YAxisRightMinimum)
        .add("YAxisRightMaximum", YAxisRightMaximum)
        .add("YAxisRightLogarithmic", YAxisRightLogarithmic)
        .add("DayNightEnabled", DayNightEnabled);
    QString text = line.open() + QLatin1Char('\n');
    for (DashboardItemGraphCurve *c : qAsConst(m_curves))
        text += c->streamIndented(QStringLiteral("  "));
    text += line.end() + QLatin1Char('\n');
    return text;
}

bool DashboardItemGraph::parseElement(QString name, QXmlStreamAttributes attributes)
{
    // Called for the tile's own element and for the curve elements inside it. An attribute that is
    // absent leaves its setting as it was.
    if (name == QLatin1String("DashboardItemGraph")) {
        XmlValue::read(attributes, "Id", Id);
        XmlValue::read(attributes, "DashboardId", DashboardId);
        if (XmlValue::read(attributes, "Title", Title))
            m_titleLabel->setText(Title);
        if (XmlValue::read(attributes, "TimeLocked", TimeLocked))
            m_timeLockedLabel->setVisible(TimeLocked);
        // Both ends must be read before holdCurrent below, which places the current time between
        // them.
        XmlValue::read(attributes, "TimeLockedFromDateTime", TimeLockedFromDateTime);
        XmlValue::read(attributes, "TimeLockedTillDateTime", TimeLockedTillDateTime);
        XmlValue::read(attributes, "TimeLockedTimeUnit", TimeLockedTimeUnit);
        XmlValue::read(attributes, "TimeLockedLock", TimeLockedLock);
        XmlValue::read(attributes, "TimeLockedLive", TimeLockedLive);
        // The current time is not stored: the tile has one of its own, in
        // its range, from the moment it is read.
        timeLockedPeriod().holdCurrent();

        // Shared by the reads below; each is used only when its read reported a value, so nothing
        // carries over from one attribute to the next.
        bool flag = false;
        double value = 0.0;
        QString text;
        if (XmlValue::read(attributes, "GridEnabled", flag))
            setGridEnabled(flag);
        if (XmlValue::read(attributes, "YAxisLeftTitle", text))
            setYAxisLeftTitle(text);
        // Limits come before autoscale. In a new tile autoscale is on, so 5 and 10 are only stored
        // and then applied together; with autoscale switched off first, a minimum of 5 would meet
        // the default maximum of 1.
        if (XmlValue::read(attributes, "YAxisLeftMinimum", value))
            setYAxisLeftMinimum(value);
        if (XmlValue::read(attributes, "YAxisLeftMaximum", value))
            setYAxisLeftMaximum(value);
        if (XmlValue::read(attributes, "YAxisLeftAutoscale", flag))
            setYAxisLeftAutoscale(flag);
        if (XmlValue::read(attributes, "YAxisLeftLogarithmic", flag))
            setYAxisLeftLogarithmic(flag);
        if (XmlValue::read(attributes, "YAxisRightTitle", text))
            setYAxisRightTitle(text);
        if (XmlValue::read(attributes, "YAxisRightMinimum", value))
            setYAxisRightMinimum(value);
        if (XmlValue::read(attributes, "YAxisRightMaximum", value))
            setYAxisRightMaximum(value);
        if (XmlValue::read(attributes, "YAxisRightAutoscale", flag))
            setYAxisRightAutoscale(flag);
        if (XmlValue::read(attributes, "YAxisRightLogarithmic", flag))
            setYAxisRightLogarithmic(flag);
        // Read straight into the field, so the plot has to be told separately.
        if (XmlValue::read(attributes, "DayNightEnabled", DayNightEnabled))
            updateDayNight();
        return true;
    }

    std::unique_ptr<DashboardItemGraphCurve> c(DashboardItemGraphCurve::create(name, Id, -1));
    if (!c)
        return true;
    // addCurve returns the very pointer only if it kept the curve, and release then gives up
    // ownership. For a refused or duplicate curve the result differs, and the curve is deleted
    // along with read.
    parseOwnedChild(std::move(c), name, [this](std::unique_ptr<DashboardItemGraphCurve> read, bool) {
        if (addCurve(read.get()) == read.get())
            read.release();
    });
    return true;
}
