/*
 * Builds the text shown beside the mouse from the point's axis values. The base date or date-time
 * and m_baseValue, set from outside, turn x into a time; the rubber band then decides whether x, y
 * or both are shown, and an enabled right axis adds its own y.
 */
#include "plottracker.h"

#include "plottime.h"

#include <QLocale>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_scale_map.h>

#include <cmath>

PlotTracker::PlotTracker(QwtPlotCanvas *canvas)
    : QwtPlotPicker(canvas)
    , m_dateFormat(QLocale::system().dateFormat(QLocale::ShortFormat))
    , m_timeFormat(QLocale::system().timeFormat(QLocale::ShortFormat))
{
    setTrackerMode(QwtPicker::AlwaysOn);
}

PlotTracker::~PlotTracker() = default;

QwtText PlotTracker::trackerTextF(QPointF const &point) const
{
    QString xText;
    if (m_dateMode) {
        xText = PlotTime::date(m_baseDate, m_baseValue, point.x()).toString(m_dateFormat);
    } else if (m_dateTimeMode) {
        xText = PlotTime::dateTime(m_baseDateTime, m_baseValue, point.x())
                    .toString(m_dateFormat + " " + m_timeFormat);
    }
    bool const timeAxis = m_dateMode || m_dateTimeMode;

    QwtPlot const *p = plot();
    bool const right = p && p->axisEnabled(QwtPlot::yRight);
    double yRight = 0.0;
    if (right) {
        // Both y axes share the canvas's rows, so the left value goes to a pixel and back through
        // the right map: with 0 to 10 left and 0 to 100 right, 5 reads as about 50.
        double const pixel = std::trunc(p->canvasMap(QwtPlot::yLeft).transform(point.y()));
        yRight = p->canvasMap(QwtPlot::yRight).invTransform(pixel);
    }

    QString text;
    // A line band marks one coordinate, so only that one is shown.
    if (rubberBand() == QwtPicker::HLineRubberBand) {
        text = QString::asprintf("%.4f", point.y());
    } else if (rubberBand() == QwtPicker::VLineRubberBand) {
        text = timeAxis ? xText : QString::asprintf("%.4f", point.x());
    } else if (right) {
        if (timeAxis)
            text = xText + "\n<- " + QString::number(point.y(), 'g', 6) + "\n"
                + QString::number(yRight, 'g', 6) + " ->";
        else
            text = QString::asprintf("%.4f\n<- %.4f\n%.4f ->", point.x(), point.y(), yRight);
    } else {
        if (timeAxis)
            text = xText + "\n" + QString::number(point.y(), 'g', 6);
        else
            text = QString::asprintf("%.4f\n%.4f", point.x(), point.y());
    }
    return QwtText(text, QwtText::AutoText);
}
