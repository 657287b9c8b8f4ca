/*
 * Paints a half-transparent area over the plot. The last setter called picks the mode and stores
 * its bounds in axis units, in order whichever way the selection was dragged; draw maps them to
 * pixels on each repaint, so the area follows zooming.
 */
#include "plotarea.h"

#include <QPainter>

#include <qwt_painter.h>
#include <qwt_scale_map.h>

#include <cmath>

PlotArea::PlotArea()
    : m_brush(QColor(128, 128, 128, 128), Qt::SolidPattern)
    , m_rect(0.0, 0.0, 0.0, 0.0)
{
    // Above the curves and the inspector line, whose z is 500.
    setZ(1000.0);
}

PlotArea::~PlotArea() = default;

int PlotArea::rtti() const
{
    return 1001;
}

void PlotArea::setRect(double x1, double y1, double x2, double y2)
{
    m_mode = 0;
    // Corners (5, 2) and (1, 8) give left 1, top 8, width 4 and height 6.
    m_rect = QRectF(qMin(x1, x2), qMax(y1, y2), std::fabs(x2 - x1), std::fabs(y2 - y1));
}

void PlotArea::setXInterval(double x1, double x2)
{
    m_mode = 1;
    m_xMinimum = qMin(x1, x2);
    m_xMaximum = qMax(x1, x2);
}

void PlotArea::setYInterval(double y1, double y2)
{
    m_mode = 2;
    m_yMinimum = qMin(y1, y2);
    m_yMaximum = qMax(y1, y2);
}

void PlotArea::draw(QPainter *painter, QwtScaleMap const &xMap, QwtScaleMap const &yMap,
                    QRectF const &canvasRect) const
{
    painter->setBrush(m_brush);
    painter->setPen(Qt::NoPen);

    auto mapX = [&](double v) { return int(xMap.transform(v)); };
    auto mapY = [&](double v) { return int(yMap.transform(v)); };

    switch (m_mode) {
    case 0: {
        int const left = mapX(m_rect.left());
        int const top = mapY(m_rect.top());
        int width = mapX(m_rect.left() + m_rect.width()) - left;
        // m_rect's top is the larger y; the rectangle runs down from it.
        int height = top - mapY(m_rect.top() + m_rect.height());
        // A side that maps to no pixels gets one, so that a very thin selection stays visible; the
        // interval modes do the same.
        if (width == 0)
            width = 1;
        if (height == 0)
            height = -1;
        QwtPainter::drawRect(painter, QRectF(left, top, width, height));
        break;
    }
    case 1: {
        int const left = mapX(m_xMinimum);
        int width = mapX(m_xMaximum) - left;
        if (width == 0)
            width = 1;
        QwtPainter::drawRect(painter, QRectF(left, int(canvasRect.y()), width,
                                             int(canvasRect.height())));
        break;
    }
    case 2: {
        int const top = mapY(m_yMinimum);
        // Measured from the lower bound, so it is negative where y grows upwards.
        int height = mapY(m_yMaximum) - top;
        if (height == 0)
            height = 1;
        QwtPainter::drawRect(painter, QRectF(int(canvasRect.x()), top, int(canvasRect.width()),
                                             height));
        break;
    }
    default:
        break;
    }
}
