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

private:
    void init();
};

Q_DECLARE_METATYPE(PlotCurve *)
