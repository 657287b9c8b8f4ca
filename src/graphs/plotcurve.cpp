#include "plotcurve.h"

#include "plot.h"
#include "plotdata.h"

#include <QPainter>
#include <QPolygonF>

#include <qwt_clipper.h>
#include <qwt_legend.h>
#include <qwt_painter.h>
#include <qwt_scale_map.h>

#include <cmath>

PlotCurve::PlotCurve()
    : QwtPlotCurve()
{
    init();
}

PlotCurve::PlotCurve(QwtText const &title)
    : QwtPlotCurve(title)
{
    init();
}

PlotCurve::PlotCurve(QString const &title)
    : QwtPlotCurve(title)
{
    init();
}

PlotCurve::~PlotCurve() = default;

void PlotCurve::init()
{
    setRenderHint(QwtPlotItem::RenderAntialiased, true);
    setPaintAttribute(QwtPlotCurve::ClipPolygons, true);
    setPaintAttribute(QwtPlotCurve::FilterPoints, true);
    setLegendAttribute(QwtPlotCurve::LegendShowLine, true);
    setLegendAttribute(QwtPlotCurve::LegendShowSymbol, true);
    setLegendAttribute(QwtPlotCurve::LegendShowBrush, true);
}

void PlotCurve::attach(Plot *plot)
{
    QwtPlotItem::attach(plot);
    if (!plot)
        return;
    auto legend = qobject_cast<QwtLegend *>(plot->legend());
    if (!legend)
        return;
    if (QWidget *entry = legend->legendWidget(plot->itemToInfo(this))) {
        entry->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(entry, &QWidget::customContextMenuRequested, plot,
                         qOverload<QPoint const &>(&Plot::curveContextMenuRequested),
                         Qt::UniqueConnection);
    }
}

void PlotCurve::drawLines(QPainter *painter, QwtScaleMap const &xMap, QwtScaleMap const &yMap,
                          QRectF const &canvasRect, int from, int to) const
{
    auto store = dynamic_cast<PlotData const *>(data());
    bool const fitted = testCurveAttribute(Fitted) && curveFitter();
    bool const direct = store && from >= 0 && from <= to && to < int(store->size())
        && !xMap.transformation() && !yMap.transformation() && !fitted
        && brush().style() == Qt::NoBrush && testPaintAttribute(FilterPoints)
        && QwtPainter::roundingAlignment(painter);
    if (!direct) {
        QwtPlotCurve::drawLines(painter, xMap, yMap, canvasRect, from, to);
        return;
    }

    // Points rounded to whole pixels, halves away from zero, and a point equal
    // to the one before dropped: Qwt's own mapping, without a virtual call
    // per sample.
    auto round = [](double v) { return v >= 0.0 ? std::floor(v + 0.5) : std::ceil(v - 0.5); };
    double const *xs = store->xData().constData();
    double const *ys = store->yData().constData();

    bool const clip = testPaintAttribute(ClipPolygons);
    double const pw = qMax(1.0, painter->pen().widthF());
    QRectF const clipRect = canvasRect.adjusted(-pw, -pw, pw, pw);
    double const left = clipRect.left();
    double const right = clipRect.right();
    double const top = clipRect.top();
    double const bottom = clipRect.bottom();

    QPolygonF polyline(to - from + 1);
    QPointF *points = polyline.data();
    points[0] = QPointF(round(xMap.transform(xs[from])), round(yMap.transform(ys[from])));
    bool inside = points[0].x() > left && points[0].x() < right && points[0].y() > top
        && points[0].y() < bottom;
    int last = 0;
    for (int i = from + 1; i <= to; ++i) {
        QPointF const p(round(xMap.transform(xs[i])), round(yMap.transform(ys[i])));
        if (p != points[last]) {
            points[++last] = p;
            inside = inside && p.x() > left && p.x() < right && p.y() > top && p.y() < bottom;
        }
    }
    polyline.resize(last + 1);

    // Clipping a polyline that lies wholly inside gives it back unchanged.
    if (clip && !inside)
        QwtPainter::drawPolyline(painter, QwtClipper::clipPolygonF(clipRect, polyline, false));
    else
        QwtPainter::drawPolyline(painter, polyline);
}
