#pragma once

#include <qwt_plot_grid.h>

class QPen;

// Qwt's grid, whose one-pixel solid lines on a raster image are filled as
// rectangles of the pixels Qwt's lines cover: a line drawn by the painter
// costs a blend per pixel, and the grid is drawn at every replot.
class PlotGrid : public QwtPlotGrid
{
public:
    void draw(QPainter *painter, QwtScaleMap const &xMap, QwtScaleMap const &yMap,
              QRectF const &canvasRect) const override;

private:
    void fillLines(QPainter *painter, QRectF const &canvasRect, Qt::Orientation orientation,
                   QwtScaleMap const &map, QList<double> const &values, QColor const &color) const;
};
