#pragma once

#include <QMetaType>
#include <QString>

#include <qwt_plot_curve.h>

class Plot;

// A curve with the client's render and legend settings; attached through
// attach(Plot*), its legend entry reports right clicks to the plot.
class PlotCurve : public QwtPlotCurve
{
public:
    PlotCurve();
    explicit PlotCurve(QwtText const &title);
    explicit PlotCurve(QString const &title);
    ~PlotCurve() override;

    using QwtPlotItem::attach;
    virtual void attach(Plot *plot);

protected:
    // Qwt's line drawing, reading the thinned samples straight from their
    // store; any other kind of data, scale or style goes to Qwt.
    void drawLines(QPainter *painter, QwtScaleMap const &xMap, QwtScaleMap const &yMap,
                   QRectF const &canvasRect, int from, int to) const override;

private:
    void init();
};

Q_DECLARE_METATYPE(PlotCurve *)
