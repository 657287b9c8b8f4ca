/*
 * Makes sampled curves for plots and sends made-up mouse events to widgets. The data from makeData
 * goes to addCurve, which gives it to a new curve before attaching that to the plot.
 */
#pragma once

#include "plot.h"
#include "plotcurve.h"
#include "plotdata.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVector>

#include <qwt_plot_canvas.h>

// A series of n samples on x = from, from + step, ...; y from a function.
template <typename F>
PlotData *makeData(int n, double from, double step, double pixelsPerBucket, F y)
{
    QVector<double> xs(n), ys(n);
    for (int i = 0; i < n; ++i) {
        xs[i] = from + i * step;
        // y gets the index, not x: from 10 with step 5, the third sample is x = 20 and y(2).
        ys[i] = y(i);
    }
    return new PlotData(xs, ys, pixelsPerBucket);
}

inline PlotCurve *addCurve(Plot *plot, QString const &title, PlotData *data)
{
    auto curve = new PlotCurve(title);
    curve->setData(data);
    curve->attach(plot);
    return curve;
}

inline void sendMouse(QWidget *widget, QEvent::Type type, QPoint position,
                      Qt::MouseButton button = Qt::NoButton)
{
    // The buttons are those still held after the event, hence none for a release.
    Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    if (type == QEvent::MouseMove && button == Qt::NoButton)
        buttons = Qt::NoButton;
    QMouseEvent event(type, position, widget->mapToGlobal(position), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}
