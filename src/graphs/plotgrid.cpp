#include "plotgrid.h"

#include <QPaintEngine>
#include <QPainter>

#include <qwt_painter.h>
#include <qwt_scale_map.h>

namespace {

// A pen whose line Qwt draws as one row or column of whole pixels, each
// covered once in the pen's opaque colour.
bool solidPixelPen(QPen const &pen)
{
    return pen.style() == Qt::SolidLine && pen.widthF() <= 1.0 && pen.brush().style() == Qt::SolidPattern
        && pen.color().alpha() == 255 && pen.brush().transform().isIdentity();
}

bool fuzzyGreaterOrEqual(double d1, double d2)
{
    return d1 >= d2 || qFuzzyCompare(d1, d2);
}

bool fuzzyLessOrEqual(double d1, double d2)
{
    return d1 <= d2 || qFuzzyCompare(d1, d2);
}

} // namespace

void PlotGrid::draw(QPainter *painter, QwtScaleMap const &xMap, QwtScaleMap const &yMap,
                    QRectF const &canvasRect) const
{
    QPaintEngine const *engine = painter->paintEngine();
    bool const direct = engine && engine->type() == QPaintEngine::Raster
        && painter->deviceTransform().type() == QTransform::TxNone
        && !painter->testRenderHint(QPainter::Antialiasing)
        && painter->compositionMode() == QPainter::CompositionMode_SourceOver
        && QwtPainter::roundingAlignment(painter) && solidPixelPen(minorPen())
        && solidPixelPen(majorPen()) && canvasRect == canvasRect.toRect();
    if (!direct) {
        QwtPlotGrid::draw(painter, xMap, yMap, canvasRect);
        return;
    }

    // Qwt's order: the minor and medium lines, then the major ones.
    QColor const minor = minorPen().color();
    if (xEnabled() && xMinEnabled()) {
        fillLines(painter, canvasRect, Qt::Vertical, xMap, xScaleDiv().ticks(QwtScaleDiv::MinorTick), minor);
        fillLines(painter, canvasRect, Qt::Vertical, xMap, xScaleDiv().ticks(QwtScaleDiv::MediumTick), minor);
    }
    if (yEnabled() && yMinEnabled()) {
        fillLines(painter, canvasRect, Qt::Horizontal, yMap, yScaleDiv().ticks(QwtScaleDiv::MinorTick), minor);
        fillLines(painter, canvasRect, Qt::Horizontal, yMap, yScaleDiv().ticks(QwtScaleDiv::MediumTick), minor);
    }
    QColor const major = majorPen().color();
    if (xEnabled())
        fillLines(painter, canvasRect, Qt::Vertical, xMap, xScaleDiv().ticks(QwtScaleDiv::MajorTick), major);
    if (yEnabled())
        fillLines(painter, canvasRect, Qt::Horizontal, yMap, yScaleDiv().ticks(QwtScaleDiv::MajorTick), major);
}

// Qwt draws each line with a flat cap from the canvas's first pixel to one
// before its last; the line covers the pixels from its start up to, not
// including, its end.
void PlotGrid::fillLines(QPainter *painter, QRectF const &canvasRect, Qt::Orientation orientation,
                         QwtScaleMap const &map, QList<double> const &values, QColor const &color) const
{
    int const x1 = int(canvasRect.left());
    int const x2 = int(canvasRect.right()) - 1;
    int const y1 = int(canvasRect.top());
    int const y2 = int(canvasRect.bottom()) - 1;
    for (double const value : values) {
        double const at = qRound(map.transform(value));
        if (orientation == Qt::Horizontal) {
            if (fuzzyGreaterOrEqual(at, y1) && fuzzyLessOrEqual(at, y2))
                painter->fillRect(QRect(x1, int(at), x2 - x1, 1), color);
        } else if (fuzzyGreaterOrEqual(at, x1) && fuzzyLessOrEqual(at, x2)) {
            painter->fillRect(QRect(int(at), y1, 1, y2 - y1), color);
        }
    }
}
