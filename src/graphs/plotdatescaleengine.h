#pragma once

#include <QList>

#include <qwt_interval.h>
#include <qwt_scale_div.h>
#include <qwt_scale_engine.h>

// Ticks of an axis that counts seconds. The two engines differ only in the
// step they choose for an interval; alignment, major, medium and minor ticks
// are common.
class PlotTimeScaleEngine : public QwtScaleEngine
{
public:
    PlotTimeScaleEngine();
    ~PlotTimeScaleEngine() override;

    void autoScale(int maxNumSteps, double &x1, double &x2, double &stepSize) const override;
    QwtScaleDiv divideScale(double x1, double x2, int maxMajorSteps, int maxMinorSteps,
                            double stepSize = 0.0) const override;

    // The step for an interval size and a number of steps; 0 when there is none.
    double divideInterval(double intervalSize, int numSteps) const;

    QwtInterval align(QwtInterval const &interval, double stepSize) const;
    void buildTicks(QwtInterval const &interval, double stepSize, int maxMinorSteps,
                    QList<double> ticks[QwtScaleDiv::NTickTypes]) const;
    QList<double> buildMajorTicks(QwtInterval const &interval, double stepSize) const;
    void buildMinorTicks(QList<double> const &majorTicks, int maxMinorSteps, double stepSize,
                         QList<double> &minorTicks, QList<double> &mediumTicks) const;

protected:
    // The step for a raw (unrounded, non-zero) step.
    virtual double step(double raw) const = 0;
};

// Steps of whole days.
class PlotDateScaleEngine : public PlotTimeScaleEngine
{
protected:
    double step(double raw) const override;
};

// Steps of 1, 2, 5, 10, 20, 30 or 60 times a power of 60: whole seconds,
// minutes and hours.
class PlotDateTimeScaleEngine : public PlotTimeScaleEngine
{
protected:
    double step(double raw) const override;
};
