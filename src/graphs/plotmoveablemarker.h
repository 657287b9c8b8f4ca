/*
 * A marker that follows the mouse on its own once attached, and reports a drag through moved() at
 * every step and released() at the end.
 */
#pragma once

#include <QCursor>
#include <QObject>

#include <qwt_plot_marker.h>

class Plot;

// A marker line the user grabs within 3 pixels and drags with the mouse.
class PlotMoveableMarker : public QObject, public QwtPlotMarker
{
    Q_OBJECT

public:
    enum MovementDirection { Horizontal = 0, Vertical = 1, Both = 2 };

    explicit PlotMoveableMarker(MovementDirection direction, QObject *parent = nullptr);
    ~PlotMoveableMarker() override;

    bool eventFilter(QObject *object, QEvent *event) override;
    int rtti() const override;

    void attach(Plot *plot);
    void detach();

    MovementDirection m_direction = Horizontal;
    Plot *m_plot = nullptr;
    bool m_pressed = false;
    // Set by hovering near the line, before a button goes down; a drag needs m_pressed as well.
    bool m_grabbed = false;
    QCursor m_cursor;

signals:
    void moved();
    void released();

private:
    bool hover(QPoint const &position);
    double shownValueAt(int axis, int pixel) const;
};
