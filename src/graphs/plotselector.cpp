#include "plotselector.h"

#include "plotarea.h"

#include <QEvent>
#include <QMouseEvent>

#include <qwt_picker_machine.h>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_scale_div.h>
#include <qwt_scale_map.h>

PlotSelector::PlotSelector(QwtPlotCanvas *canvas)
    : QwtPlotPicker(canvas)
{
    setStateMachine(new QwtPickerDragPointMachine);
    setRubberBand(QwtPicker::RectRubberBand);
    setTrackerMode(QwtPicker::AlwaysOff);
    m_area = new PlotArea;
    m_area->setTitle("SelectorPlotArea");
    if (plot())
        m_area->attach(plot());
}

// The area is a plot item and dies with the plot.
PlotSelector::~PlotSelector() = default;

void PlotSelector::removeSelection()
{
    m_area->setVisible(false);
    if (plot())
        plot()->replot();
}

void PlotSelector::setArea(QPoint const &from, QPoint const &to)
{
    QwtPlot *p = plot();
    if (!p)
        return;
    // What is marked is what is shown: a drag past the canvas's edge, or
    // into its margin beyond the axis, ends at the end of the axis.
    auto shown = [p](int axis, int pixel) {
        QwtScaleDiv const &div = p->axisScaleDiv(axis);
        return qBound(qMin(div.lowerBound(), div.upperBound()), p->canvasMap(axis).invTransform(pixel),
                      qMax(div.lowerBound(), div.upperBound()));
    };
    double const x1 = shown(QwtPlot::xBottom, from.x());
    double const x2 = shown(QwtPlot::xBottom, to.x());
    double const y1 = shown(QwtPlot::yLeft, from.y());
    double const y2 = shown(QwtPlot::yLeft, to.y());
    switch (m_mode) {
    case 0:
        m_area->setRect(x1, y1, x2, y2);
        break;
    case 1:
        m_area->setXInterval(x1, x2);
        break;
    case 2:
        m_area->setYInterval(y1, y2);
        break;
    default:
        break;
    }
}

bool PlotSelector::eventFilter(QObject *object, QEvent *event)
{
    QwtPlot *p = plot();
    if (!p || object != canvas())
        return QwtPlotPicker::eventFilter(object, event);

    bool handled = true;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_pressed = true;
        m_area->setVisible(true);
        // The event's own position: the picker forgets the last one as
        // soon as the mouse leaves the canvas.
        m_pressPosition = static_cast<QMouseEvent *>(event)->pos();
        m_pressGlobalPosition = static_cast<QMouseEvent *>(event)->globalPos();
        m_dragged = false;
        setArea(m_pressPosition, m_pressPosition);
        break;
    case QEvent::MouseMove:
        // The picker records the tracker position only after this filter,
        // so a move takes its own position.
        if (m_pressed) {
            if (static_cast<QMouseEvent *>(event)->globalPos() != m_pressGlobalPosition)
                m_dragged = true;
            if (m_dragged)
                setArea(m_pressPosition, static_cast<QMouseEvent *>(event)->pos());
        } else
            handled = false;
        break;
    case QEvent::MouseButtonRelease:
        m_pressed = false;
        if (static_cast<QMouseEvent *>(event)->globalPos() != m_pressGlobalPosition)
            m_dragged = true;
        // A press and release without a drag marks an empty region.
        m_releasePosition = m_dragged ? static_cast<QMouseEvent *>(event)->pos() : m_pressPosition;
        setArea(m_pressPosition, m_releasePosition);
        break;
    default:
        handled = false;
        break;
    }
    if (handled)
        p->replot();
    return QwtPlotPicker::eventFilter(object, event);
}
