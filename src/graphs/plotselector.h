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
    // Whether the mouse went anywhere on the screen since the press: the
    // canvas itself may move under a still mouse (the tile's frame thickens
    // when the press selects it), which is no drag.
    bool m_dragged = false;
    QPoint m_pressGlobalPosition;

private:
    void setArea(QPoint const &from, QPoint const &to);
};
