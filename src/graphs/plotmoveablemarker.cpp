/*
 * Lets a plot marker be dragged with the mouse by filtering the events of the plot's canvas. While
 * no button is down, hover tests each move against the marker's line and sets m_grabbed and the
 * cursor; a press with m_grabbed set is swallowed, moves then set the marker's value and replot,
 * and a release ends the drag. attach has to come first, since it sets m_plot and installs the
 * filter.
 */
#include "plotmoveablemarker.h"

#include "plot.h"
#include "plottracker.h"

#include <QMouseEvent>

#include <qwt_plot_canvas.h>
#include <qwt_scale_div.h>

PlotMoveableMarker::PlotMoveableMarker(MovementDirection direction, QObject *parent)
    : QObject(parent)
    , m_direction(direction)
{
}

PlotMoveableMarker::~PlotMoveableMarker() = default;

int PlotMoveableMarker::rtti() const
{
    return 1002;
}

void PlotMoveableMarker::attach(Plot *plot)
{
    if (plot) {
        m_plot = plot;
        plot->canvas()->installEventFilter(this);
    }
    QwtPlotMarker::attach(plot);
}

void PlotMoveableMarker::detach()
{
    if (m_plot)
        m_plot->canvas()->removeEventFilter(this);
    QwtPlotMarker::detach();
}

bool PlotMoveableMarker::hover(QPoint const &position)
{
    if (!m_plot || !m_plot->itemList().contains(this))
        return false;

    auto nearX = [&] {
        double const lo = m_plot->invTransform(xAxis(), position.x() - 3);
        double const hi = m_plot->invTransform(xAxis(), position.x() + 3);
        return lo < xValue() && xValue() < hi;
    };
    // Pixel rows grow downwards, so the value above is the larger one.
    auto nearY = [&] {
        double const lo = m_plot->invTransform(yAxis(), position.y() - 3);
        double const hi = m_plot->invTransform(yAxis(), position.y() + 3);
        return hi < yValue() && yValue() < lo;
    };

    bool near = false;
    Qt::CursorShape shape = Qt::SizeHorCursor;
    switch (m_direction) {
    case Horizontal:
        near = nearX();
        shape = Qt::SizeHorCursor;
        break;
    case Vertical:
        near = nearY();
        shape = Qt::SizeVerCursor;
        break;
    case Both:
        near = nearX() && nearY();
        shape = Qt::SizeAllCursor;
        break;
    }

    QWidget *canvas = m_plot->canvas();
    // m_cursor is saved only while not grabbed; otherwise the next move near the line would store
    // the marker's own resize cursor as the one to restore.
    if (!m_grabbed)
        m_cursor = canvas->cursor();
    if (near) {
        m_grabbed = true;
        // In front of the zoomers and the selector: the next press is ours.
        canvas->installEventFilter(this);
        canvas->setCursor(shape);
    } else {
        m_grabbed = false;
        canvas->setCursor(m_cursor);
    }
    return false;
}

// The value under a canvas pixel, held within what the axis shows: a drag
// past the canvas's edge, or into its margin beyond the axis, leaves the
// line at the end of the shown range, where it can still be seen and
// grabbed.
double PlotMoveableMarker::shownValueAt(int axis, int pixel) const
{
    QwtScaleDiv const &shown = m_plot->axisScaleDiv(axis);
    double const value = m_plot->invTransform(axis, pixel);
    // An inverted axis has its bounds swapped, and qBound needs the smaller one first: with 10 to
    // 0 shown, a pixel that maps to 10.4 gives 10.
    double const lower = qMin(shown.lowerBound(), shown.upperBound());
    double const upper = qMax(shown.lowerBound(), shown.upperBound());
    return qBound(lower, value, upper);
}

bool PlotMoveableMarker::eventFilter(QObject *object, QEvent *event)
{
    // plot() changes on detach while m_plot stays set, so comparing the two stops a detached
    // marker from acting.
    if (!m_plot || object != m_plot->canvas() || plot() != m_plot)
        return false;

    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Set even away from the line, so that a drag begun elsewhere cannot pick the marker up
        // when it passes over it.
        m_pressed = true;
        return m_grabbed;
    case QEvent::MouseButtonRelease: {
        if (m_pressed && m_grabbed) {
            m_pressed = false;
            m_grabbed = false;
            emit released();
            m_plot->canvas()->setCursor(m_cursor);
            return true;
        }
        m_pressed = false;
        m_grabbed = false;
        return hover(static_cast<QMouseEvent *>(event)->localPos().toPoint());
    }
    case QEvent::MouseMove: {
        QPoint const position = static_cast<QMouseEvent *>(event)->localPos().toPoint();
        if (!m_pressed)
            return hover(position);
        if (!m_grabbed)
            return false;
        if (m_direction == Horizontal || m_direction == Both)
            setXValue(shownValueAt(xAxis(), position.x()));
        if (m_direction == Vertical || m_direction == Both)
            setYValue(shownValueAt(yAxis(), position.y()));
        // Sent before the replot, so changes a directly connected slot makes to the plot appear in
        // the same redraw.
        emit moved();
        m_plot->replot();
        // This filter runs ahead of the tracker's, so the move is passed on by hand to keep the
        // read-out following the mouse.
        if (m_plot->m_tracker)
            return m_plot->m_tracker->eventFilter(object, event);
        return true;
    }
    default:
        return false;
    }
}
