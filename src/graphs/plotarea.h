#pragma once

#include <QBrush>
#include <QRectF>

#include <qwt_plot_item.h>

// The shaded area of a selection: a rectangle, or an x or y interval over the
// whole canvas.
class PlotArea : public QwtPlotItem
{
public:
    PlotArea();
    ~PlotArea() override;

    int rtti() const override;
    void draw(QPainter *painter, QwtScaleMap const &xMap, QwtScaleMap const &yMap,
              QRectF const &canvasRect) const override;

    void setRect(double x1, double y1, double x2, double y2);
    void setXInterval(double x1, double x2);
    void setYInterval(double y1, double y2);

    int m_mode = 0;
    QBrush m_brush;
    double m_xMinimum = 0.0;
    double m_xMaximum = 0.0;
    double m_yMinimum = 0.0;
    double m_yMaximum = 0.0;
    QRectF m_rect;
};
