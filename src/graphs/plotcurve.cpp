#include "plotcurve.h"

#include "plot.h"

#include <qwt_legend.h>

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
