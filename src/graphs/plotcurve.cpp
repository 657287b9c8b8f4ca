#include "plotcurve.h"

#include "plot.h"
#include "plotdata.h"

#include <QPaintEngine>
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

namespace {

// Qwt draws a polyline on a raster device in pieces of six segments that
// share their end points, and the pen's caps fall on the ends of each piece:
// the same pieces are drawn here, as the points arrive, so that no polygon
// of the whole curve is built.
class PolylinePieces
{
public:
    explicit PolylinePieces(QPainter *painter)
        : m_painter(painter)
    {
    }

    void add(QPointF const &p)
    {
        m_points[m_count++] = p;
        if (m_count == Size) {
            m_painter->drawPolyline(m_points, Size);
            m_points[0] = m_points[Size - 1];
            m_count = 1;
        }
    }

    QPointF const &lastAdded() const { return m_points[m_count - 1]; }

    // Qwt's last piece may be a single point; it is drawn as Qwt draws it.
    void finish()
    {
        if (m_count > 0)
            m_painter->drawPolyline(m_points, m_count);
        m_count = 0;
    }

private:
    static int const Size = 7;
    QPainter *m_painter;
    QPointF m_points[Size];
    int m_count = 0;
};

// QPointF's fuzzy comparison of one coordinate, with which Qwt weeds out
// repeated points; whole pixels that differ are told apart at once.
inline bool samePixel(double a, double b)
{
    double const d = a - b;
    if (d == 0.0)
        return true;
    if (std::abs(d) >= 1.0 && std::abs(a) < 1e11 && std::abs(b) < 1e11)
        return false;
    return (a == 0.0 || b == 0.0) ? qFuzzyIsNull(d) : qFuzzyCompare(a, b);
}

} // namespace

void PlotCurve::drawLines(QPainter *painter, QwtScaleMap const &xMap, QwtScaleMap const &yMap,
                          QRectF const &canvasRect, int from, int to) const
{
    auto store = dynamic_cast<PlotData const *>(data());
    bool const fitted = testCurveAttribute(Fitted) && curveFitter();
    QPaintEngine const *engine = painter->paintEngine();
    bool const direct = store && from >= 0 && from <= to && to < int(store->size())
        && !xMap.transformation() && !yMap.transformation() && !fitted
        && brush().style() == Qt::NoBrush && testPaintAttribute(FilterPoints)
        && QwtPainter::roundingAlignment(painter) && QwtPainter::polylineSplitting() && engine
        && engine->type() == QPaintEngine::Raster;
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

    // Clipping a polyline gives back each point that lies strictly inside,
    // and what it makes of the points between two such points depends on
    // those points alone. So only the runs that leave the rectangle go to
    // Qwt's clipper, each with the inside points around it, and the result
    // is the clipped whole.
    PolylinePieces pieces(painter);
    QPolygonF run;
    bool insideSeen = false;
    auto clipRun = [&] {
        QPolygonF const clipped = QwtClipper::clipPolygonF(clipRect, run, false);
        // The inside point that opened the run has been drawn already.
        for (int k = insideSeen ? 1 : 0; k < clipped.size(); ++k)
            pieces.add(clipped.at(k));
        run.resize(0);
    };

    auto take = [&](QPointF const &p) {
        bool const inside = !clip
            || (p.x() > left && p.x() < right && p.y() > top && p.y() < bottom);
        if (inside && run.isEmpty()) {
            pieces.add(p);
        } else if (inside) {
            run.append(p);
            clipRun();
        } else {
            if (run.isEmpty() && insideSeen)
                run.append(pieces.lastAdded());
            run.append(p);
        }
        insideSeen = insideSeen || inside;
    };

    QPointF last(round(xMap.transform(xs[from])), round(yMap.transform(ys[from])));
    take(last);
    for (int i = from + 1; i <= to; ++i) {
        double const x = round(xMap.transform(xs[i]));
        double const y = round(yMap.transform(ys[i]));
        if (samePixel(x, last.x()) && samePixel(y, last.y()))
            continue;
        last = QPointF(x, y);
        if (run.isEmpty() && x > left && x < right && y > top && y < bottom)
            pieces.add(last);
        else
            take(last);
    }
    if (!run.isEmpty())
        clipRun();
    pieces.finish();
}
