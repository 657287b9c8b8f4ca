/*
 * Ties changes of the view to the work that depends on them. A new x scale or widget size sends
 * the curves' PlotData through thin, and replot refreshes the inspected values before Qwt draws.
 * The inspector stores its values in the curve titles themselves, so each update first cuts the
 * old value off. Night shading remembers the bands, dates and range already handled, so that
 * dayNightUpdate adds only what a new range lacks; setDayNight and clear reset these together.
 */
#include "plot.h"

#include "plotarea.h"
#include "plotcurve.h"
#include "plotdata.h"
#include "plotgrid.h"
#include "plotmoveablemarker.h"
#include "plotselector.h"
#include "plottracker.h"
#include "plotzoomer.h"
#include "sunrise.h"

#include <QPen>
#include <QResizeEvent>
#include <QTimeZone>

#include <qwt_legend.h>
#include <qwt_legend_label.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_zoneitem.h>
#include <qwt_scale_div.h>
#include <qwt_scale_widget.h>
#include <qwt_text.h>

#include <cmath>

namespace {

// Whether the sun stays above the horizon on a date without sunrise and
// sunset: polar day where the latitude and the sun's declination have the
// same sign, polar night otherwise.
bool polarDay(double latitude, QDate const &date)
{
    double const pi = 3.141592653589793;
    // Approximates the sun's declination in degrees; only its sign matters here. Day 172 gives
    // about +23.4, so latitude 70 has polar day and -70 polar night; day 355 gives about -23.4 and
    // swaps them.
    double const declination = 23.44 * std::sin(2.0 * pi * (date.dayOfYear() + 284) / 365.0);
    return latitude * declination > 0.0;
}

// The start of the date in the zone, also where the clocks skip midnight.
QDateTime midnight(QDate const &date, QTimeZone const &zone)
{
    return date.startOfDay(zone);
}

} // namespace

Plot::Plot(QWidget *parent)
    : QwtPlot(parent)
{
    connect(axisWidget(QwtPlot::xBottom), &QwtScaleWidget::scaleDivChanged, this, &Plot::filterData);

    QwtPlotCanvas *plotCanvas = qobject_cast<QwtPlotCanvas *>(canvas());
    m_tracker = new PlotTracker(plotCanvas);

    m_zoomer = new PlotZoomer(plotCanvas, true);
    m_zoomer->setHScrollBarPosition(PlotZoomer::OppositeSide);
    m_zoomer->setVScrollBarPosition(PlotZoomer::OppositeSide);

    // The second zoomer covers the top and right axes on the same canvas. Its scroll bars sit on
    // the opposite sides from the first one's, and it follows them through the connection below.
    m_zoomerRight = new PlotZoomer(plotCanvas, true);
    m_zoomerRight->setAxis(QwtPlot::xTop, QwtPlot::yRight);
    m_zoomerRight->setHScrollBarPosition(PlotZoomer::AxisSide);
    m_zoomerRight->setVScrollBarPosition(PlotZoomer::AxisSide);

    connect(m_zoomer, &PlotZoomer::scrollBarMovedSignal, m_zoomerRight,
            &PlotZoomer::otherScrollBarMoved);

    m_selector = new PlotSelector(plotCanvas);

    m_grid = new PlotGrid;
    m_grid->enableXMin(true);
    m_grid->enableYMin(true);
    m_grid->setMajorPen(QPen(QBrush(QColor(160, 160, 160)), 0.0, Qt::SolidLine, Qt::SquareCap,
                             Qt::BevelJoin));
    m_grid->setMinorPen(QPen(QBrush(QColor(200, 200, 200)), 0.0, Qt::SolidLine, Qt::SquareCap,
                             Qt::BevelJoin));
    m_grid->attach(this);

    setCanvasBackground(QBrush(Qt::white));

    // Created without being attached: valueInspectorToggled attaches and detaches it, and the
    // destructor must delete it whenever the plot does not hold it.
    m_marker = new PlotMoveableMarker(PlotMoveableMarker::Horizontal);
    m_marker->setLineStyle(QwtPlotMarker::VLine);
    m_marker->setLinePen(QPen(QBrush(Qt::red), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    m_marker->setZ(500.0);
    connect(m_marker, &PlotMoveableMarker::moved, this, &Plot::valueInspectorUpdate);

    QwtText title;
    title.setFont(QFont("Lucida Grande", 12));
    QFont const labelFont("Lucida Grande", 11);
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis) {
        setAxisTitle(axis, title);
        setAxisFont(axis, labelFont);
    }

    setContextMenuPolicy(Qt::CustomContextMenu);
}

Plot::~Plot()
{
    // The marker is a plot item only while attached; otherwise it is ours.
    if (!markerAttached())
        delete m_marker;
    delete m_sunrise;
}

bool Plot::markerAttached() const
{
    return m_marker && m_marker->plot() == this;
}

void Plot::thin(PlotData *data) const
{
    QwtScaleDiv const &div = axisScaleDiv(QwtPlot::xBottom);
    data->filter(div.lowerBound(), div.upperBound(), width());
}

void Plot::filterData()
{
    // The cast by item type is enough for QwtPlotCurve, but the series behind it may be of another
    // class, which has no filter and is left alone.
    for (QwtPlotItem *item : itemList(QwtPlotItem::Rtti_PlotCurve)) {
        auto curve = static_cast<QwtPlotCurve *>(item);
        if (auto data = dynamic_cast<PlotData *>(curve->data()))
            thin(data);
    }
}

void Plot::drawCanvas(QPainter *painter)
{
    for (QwtPlotItem *item : itemList(QwtPlotItem::Rtti_PlotCurve)) {
        auto curve = static_cast<QwtPlotCurve *>(item);
        if (auto data = dynamic_cast<PlotData *>(curve->data()); data && !data->filtered())
            thin(data);
    }
    QwtPlot::drawCanvas(painter);
}

void Plot::resizeEvent(QResizeEvent *event)
{
    // The widget already has its new size when this event arrives, so thin works with the new
    // width.
    filterData();
    m_zoomer->updateScrollBars();
    m_zoomerRight->updateScrollBars();
    QwtPlot::resizeEvent(event);
}

void Plot::replot()
{
    // Done before the base class draws, so the legend shows values that match the data about to be
    // painted. A detached marker must not write values back into the titles.
    if (markerAttached())
        valueInspectorUpdate();
    QwtPlot::replot();
}

QString Plot::titleCutBack(QString title) const
{
    // The separator must be the one the value was added with, so m_valueOnNewLine should not
    // change while values are shown. "Flow\n12.5" becomes "Flow". The newline form cuts at the
    // first newline, the other at the last carriage return; a title without a separator is
    // returned whole.
    if (m_valueOnNewLine) {
        int const at = title.indexOf('\n');
        if (at >= 0)
            title.truncate(at);
    } else {
        int const at = title.lastIndexOf('\r');
        if (at >= 0)
            title.truncate(at);
    }
    return title;
}

void Plot::valueInspectorToggled(bool flag)
{
    if (flag) {
        m_marker->attach(this);
        QwtScaleDiv const &div = axisScaleDiv(QwtPlot::xBottom);
        // Starts the line in the middle of the visible range: bounds 1000 and 3000 put it at 2000.
        m_marker->setXValue(div.lowerBound() + (div.upperBound() - div.lowerBound()) * 0.5);
        m_marker->show();
        valueInspectorUpdate();
        return;
    }

    m_marker->detach();
    for (QwtPlotItem *item : itemList(QwtPlotItem::Rtti_PlotCurve)) {
        if (auto curve = dynamic_cast<PlotCurve *>(item))
            curve->setTitle(titleCutBack(curve->title().text()));
    }
    // The marker is detached by now, so this replot does not append the values again.
    replot();
}

void Plot::valueInspectorUpdate()
{
    double const x = m_marker->xValue();
    QString const separator = m_valueOnNewLine ? "\n" : "\r";
    for (QwtPlotItem *item : itemList(QwtPlotItem::Rtti_PlotCurve)) {
        auto curve = dynamic_cast<PlotCurve *>(item);
        auto data = curve ? dynamic_cast<PlotData *>(curve->data()) : nullptr;
        if (!data)
            continue;
        // A missing value, or no samples at all, shows nothing after the
        // title; the separator stays, so that the next cut back keeps the
        // title whole.
        QString shown;
        if (data->hasValues()) {
            // NaN stands for no value at this x. Six significant digits are shown, so 1234.5678
            // reads 1234.57.
            double const value = data->yValueAt(x);
            if (!std::isnan(value))
                shown = QString::number(value, 'g', 6);
        }
        QString const title = titleCutBack(curve->title().text()) + separator + shown;
        if (title != curve->title().text())
            curve->setTitle(title);
    }
}

void Plot::legendChecked(QVariant const &itemInfo, bool on)
{
    if (QwtPlotItem *item = infoToItem(itemInfo))
        showCurve(item, on);
}

void Plot::showCurve(QwtPlotItem *item, bool flag)
{
    // Automatic replotting is held back so that hiding the item and checking its label cost one
    // replot at the end. If it was off on entry, the caller has to replot.
    bool const autoReplotWasOn = autoReplot();
    setAutoReplot(false);
    item->setVisible(flag);
    if (auto legendWidget = qobject_cast<QwtLegend *>(legend())) {
        QList<QWidget *> const widgets = legendWidget->legendWidgets(itemToInfo(item));
        if (widgets.size() == 1) {
            if (auto label = qobject_cast<QwtLegendLabel *>(widgets.first()))
                label->setChecked(flag);
        }
    }
    setAutoReplot(autoReplotWasOn);
    if (autoReplotWasOn)
        replot();
}

void Plot::curveContextMenuRequested(QPoint const &point)
{
    // Works only as a slot: sender() must be the legend entry that was clicked, from which the
    // curve is looked up. A direct call has no sender and emits nothing.
    auto widget = qobject_cast<QWidget *>(sender());
    auto legendWidget = qobject_cast<QwtLegend *>(legend());
    if (!widget || !legendWidget)
        return;
    if (auto curve = dynamic_cast<PlotCurve *>(infoToItem(legendWidget->itemInfo(widget))))
        emit curveContextMenuRequested(point, curve);
}

void Plot::setDayNight(bool on, double latitude, double longitude, QString timeZone)
{
    // Each band is detached before it is deleted, with automatic replotting off so that the plot
    // is not redrawn once per band.
    for (int i = m_dayNightZones.size() - 1; i >= 0; --i) {
        bool const autoReplotWasOn = autoReplot();
        setAutoReplot(false);
        m_dayNightZones.at(i)->detach();
        delete m_dayNightZones.at(i);
        setAutoReplot(autoReplotWasOn);
    }
    m_dayNightZones.clear();
    m_dayNightDates.clear();
    delete m_sunrise;
    m_sunrise = nullptr;
    // An empty remembered range makes the next dayNightUpdate run even if the axis has not moved.
    m_dayNightFrom = QDateTime();
    m_dayNightTill = QDateTime();

    // NaN compares unequal to 0, so it counts as a set coordinate. A zone the
    // platform does not know has no clock to put the sun times on: without
    // it every date would count as a night without sunset.
    bool const located = latitude != 0.0 || longitude != 0.0;
    if (on && located && !timeZone.isEmpty() && QTimeZone(timeZone.toUtf8()).isValid()) {
        m_sunrise = new Sunrise(latitude, longitude, timeZone, 0.0);
        dayNightUpdate();
    } else {
        replot();
    }
}

QTimeZone Plot::dayNightZone() const
{
    return m_sunrise ? QTimeZone(m_sunrise->timeZoneId.toUtf8()) : QTimeZone();
}

bool Plot::nightBand(QDate const &date, qint64 &start, qint64 &end) const
{
    if (!m_sunrise)
        return false;

    // The sun's instants, whatever the machine's own zone. Near the polar
    // day the sunset of a date comes after the next midnight: its clock time
    // on the date itself would open the band a day early.
    QTimeZone const zone = dayNightZone();
    QDateTime from = m_sunrise->sunsetDateTime(date);
    if (!from.isValid()) {
        if (polarDay(m_sunrise->latitude, date))
            return false;
        // Polar night: the whole date is dark, so the band starts at its midnight. Two such dates
        // in a row give two bands that meet at midnight without overlapping.
        from = midnight(date, zone);
    }

    // The night ends at the next sunrise; on a next date without one it ends
    // at midnight, where that date's own band (if any) takes over.
    QDate const next = date.addDays(1);
    QDateTime till = m_sunrise->sunriseDateTime(next);
    if (!till.isValid())
        till = midnight(next, zone);

    if (!from.isValid() || !till.isValid())
        return false;
    start = from.toSecsSinceEpoch();
    end = till.toSecsSinceEpoch();
    // Rejects an empty or reversed band. A sunset at 00:30 on the next date, followed by no
    // sunrise on that date, would end at 00:00, before it starts. start and end are already
    // written then, so callers must check the result first.
    return end > start;
}

void Plot::dayNightUpdate()
{
    if (!m_sunrise)
        return;

    // The dates of the range are the place's dates, as are those of the sun.
    QwtScaleDiv const &div = axisScaleDiv(QwtPlot::xBottom);
    QTimeZone const zone = dayNightZone();
    auto toPlace = [&zone](double seconds) {
        // The bound keeps the conversion to qint64 defined for extreme axis values.
        return QDateTime::fromSecsSinceEpoch(qint64(qBound(-9.0e12, seconds, 9.0e12)), zone);
    };
    QDateTime const from = toPlace(div.lowerBound());
    QDateTime const till = toPlace(div.upperBound());
    if (from == m_dayNightFrom && till == m_dayNightTill)
        return;
    m_dayNightFrom = from;
    m_dayNightTill = till;

    qint64 const n = from.date().daysTo(till.date());
    if (n < -1)
        return;

    // Starts one day early, because the night that began the evening before reaches into the first
    // morning. A range from the 10th to the 12th has n = 2 and visits four dates, the 9th to the
    // 12th.
    QDate date = from.date().addDays(-1);
    for (qint64 i = 0; i < n + 2; ++i, date = date.addDays(1)) {
        if (m_dayNightDates.contains(date))
            continue;
        // Recorded before the band is computed, so a date without a night is not tried again.
        // Bands outside the current range stay, and moving back to them adds no duplicates.
        m_dayNightDates.append(date);

        qint64 start = 0, end = 0;
        if (!nightBand(date, start, end))
            continue;

        // This zone is the plot item and hides the time zone of the same name. Its interval is in
        // seconds since 1970 UTC, so the x axis must use the same unit.
        auto zone = new QwtPlotZoneItem;
        zone->setOrientation(Qt::Vertical);
        zone->setBrush(QBrush(QColor(128, 128, 128, 32), Qt::SolidPattern));
        zone->setInterval(double(start), double(end));
        zone->setVisible(true);
        zone->attach(this);
        m_dayNightZones.append(zone);
    }
}

void Plot::clear()
{
    bool const markerWasAttached = markerAttached();
    // Marker, grid and selection area are taken off first, because detachItems deletes every item
    // still attached, curves and night bands included. Pointers to those curves held elsewhere are
    // invalid afterwards.
    if (markerWasAttached)
        m_marker->detach();
    m_grid->detach();
    m_selector->m_area->detach();

    detachItems(QwtPlotItem::Rtti_PlotItem, true);
    // The bands are already deleted, so only the lists are emptied. m_sunrise stays, and with the
    // range reset the next dayNightUpdate builds the bands again.
    m_dayNightZones.clear();
    m_dayNightDates.clear();
    m_dayNightFrom = QDateTime();
    m_dayNightTill = QDateTime();

    m_grid->attach(this);
    m_selector->m_area->attach(m_selector->plot());
    if (markerWasAttached)
        m_marker->attach(this);
}
