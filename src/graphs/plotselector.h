#pragma once

#include <QPoint>

#include <qwt_plot_picker.h>

class PlotArea;
class QwtPlotCanvas;

// Drags out an interval of x values (or a rectangle, or a y interval) and
// shows it as a shaded area while and after dragging.
class PlotSelector : public QwtPlotPicker
{
public:
    explicit PlotSelector(QwtPlotCanvas *canvas);
    ~PlotSelector() override;

    bool eventFilter(QObject *object, QEvent *event) override;

    void removeSelection();

    int m_mode = 1;
    PlotArea *m_area = nullptr;
    bool m_pressed = false;
    QPoint m_pressPosition;
    QPoint m_releasePosition;

private:
    void setArea(QPoint const &from, QPoint const &to);
};
