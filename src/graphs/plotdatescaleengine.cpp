/*
 * Chooses steps and tick positions for an axis in seconds. autoScale widens a range to margins,
 * reference and step multiples; divideScale turns a range and a step into ticks, working out the
 * step itself when given 0. Both rely on divideInterval, which leaves the rounding to the
 * subclass's step(), and minor ticks divide the major step by that same route.
 */
#include "plotdatescaleengine.h"

#include <qwt_scale_engine.h>

#include <cmath>

namespace {

// Nearest integer, halves upwards.
int roundHalfUp(double value)
{
    return int(std::floor(value + 0.5));
}

} // namespace

PlotTimeScaleEngine::PlotTimeScaleEngine()
    : QwtScaleEngine(10)
{
}

PlotTimeScaleEngine::~PlotTimeScaleEngine() = default;

double PlotTimeScaleEngine::divideInterval(double intervalSize, int numSteps) const
{
    if (numSteps < 1)
        return 0.0;
    // divideEps shaves a tiny fraction off the quotient, so five days in five steps stay just
    // under 86400 and are not rounded up to two days.
    double const raw = QwtScaleArithmetic::divideEps(intervalSize, numSteps);
    if (raw == 0.0)
        return 0.0;
    return step(raw);
}

double PlotDateScaleEngine::step(double raw) const
{
    // Rounds up, so a positive raw step never yields less than a day: 100000 s becomes 172800 s.
    return std::ceil(raw / 86400.0) * 86400.0;
}

double PlotDateTimeScaleEngine::step(double raw) const
{
    static double const multipliers[] = {1.0, 2.0, 5.0, 10.0, 20.0, 30.0};
    // Splits raw into f * 60^p with f from 1 up to 60, then raises f to the next listed
    // multiplier. For 700 s, p is 1 and f about 11.7, so the step is 20 * 60 = 1200 s. An f above
    // 30 keeps m at 60, which is one of the next unit.
    double const k = std::log(std::fabs(raw)) / std::log(60.0);
    double const p = std::floor(k);
    double const f = std::pow(60.0, k - p);
    double m = 60.0;
    for (double candidate : multipliers) {
        if (candidate >= f) {
            m = candidate;
            break;
        }
    }
    return m * std::pow(60.0, p);
}

QwtInterval PlotTimeScaleEngine::align(QwtInterval const &interval, double stepSize) const
{
    return QwtInterval(QwtScaleArithmetic::floorEps(interval.minValue(), stepSize),
                       QwtScaleArithmetic::ceilEps(interval.maxValue(), stepSize));
}

void PlotTimeScaleEngine::autoScale(int maxNumSteps, double &x1, double &x2, double &stepSize) const
{
    QwtInterval interval(x1, x2);
    interval = interval.normalized();
    interval.setMinValue(interval.minValue() - lowerMargin());
    interval.setMaxValue(interval.maxValue() + upperMargin());

    if (testAttribute(QwtScaleEngine::Symmetric))
        interval = interval.symmetrize(reference());
    if (testAttribute(QwtScaleEngine::IncludeReference))
        interval = interval.extend(reference());
    // A single value leaves no width to divide, so a range is built around it.
    if (interval.width() == 0.0 || !interval.isValid())
        interval = buildInterval(interval.minValue());

    // The step comes from the width before alignment, as align needs it. With a step of 86400,
    // 90000 to 200000 grows to 86400 to 259200.
    stepSize = divideInterval(interval.width(), qMax(maxNumSteps, 1));
    if (!testAttribute(QwtScaleEngine::Floating))
        interval = align(interval, stepSize);

    x1 = interval.minValue();
    x2 = interval.maxValue();
    if (testAttribute(QwtScaleEngine::Inverted)) {
        qSwap(x1, x2);
        stepSize = -stepSize;
    }
}

QwtScaleDiv PlotTimeScaleEngine::divideScale(double x1, double x2, int maxMajorSteps,
                                             int maxMinorSteps, double stepSize) const
{
    QwtInterval const interval = QwtInterval(x1, x2).normalized();
    if (!interval.isValid() || interval.width() <= 0.0)
        return QwtScaleDiv(0.0, 0.0);

    // autoScale hands out a negative step for inverted axes; direction is taken from x1 and x2
    // alone.
    stepSize = std::fabs(stepSize);
    if (stepSize == 0.0)
        stepSize = divideInterval(interval.width(), qMax(maxMajorSteps, 1));

    QwtScaleDiv scaleDiv;
    if (stepSize != 0.0) {
        QList<double> ticks[QwtScaleDiv::NTickTypes];
        buildTicks(interval, stepSize, maxMinorSteps, ticks);
        scaleDiv = QwtScaleDiv(interval, ticks);
    }
    if (x1 > x2)
        scaleDiv.invert();
    return scaleDiv;
}

void PlotTimeScaleEngine::buildTicks(QwtInterval const &interval, double stepSize, int maxMinorSteps,
                                     QList<double> ticks[QwtScaleDiv::NTickTypes]) const
{
    // Starting from the wider aligned range puts major ticks on multiples of the step and gives
    // the partial steps at both edges their minor ticks. Stripping to the visible range must
    // therefore wait until the minor ticks are built.
    QwtInterval const boundingInterval = align(interval, stepSize);
    ticks[QwtScaleDiv::MajorTick] = buildMajorTicks(boundingInterval, stepSize);
    if (maxMinorSteps > 0)
        buildMinorTicks(ticks[QwtScaleDiv::MajorTick], maxMinorSteps, stepSize,
                        ticks[QwtScaleDiv::MinorTick], ticks[QwtScaleDiv::MediumTick]);

    for (int i = 0; i < QwtScaleDiv::NTickTypes; ++i) {
        ticks[i] = strip(ticks[i], interval);
        for (double &tick : ticks[i]) {
            // Rounding residue next to zero would otherwise show up as a tiny number in the label.
            if (std::fabs(tick) <= std::fabs(1.0e-6 * stepSize))
                tick = 0.0;
        }
    }
}

QList<double> PlotTimeScaleEngine::buildMajorTicks(QwtInterval const &interval, double stepSize) const
{
    int const n = roundHalfUp(interval.width() / stepSize);
    QList<double> ticks;
    ticks += interval.minValue();
    // Multiplying from the minimum avoids accumulated error, and the cap holds the list to 10000
    // ticks including both ends.
    for (int i = 1; i < n && i < 9999; ++i)
        ticks += interval.minValue() + i * stepSize;
    ticks += interval.maxValue();
    return ticks;
}

void PlotTimeScaleEngine::buildMinorTicks(QList<double> const &majorTicks, int maxMinorSteps,
                                          double stepSize, QList<double> &minorTicks,
                                          QList<double> &mediumTicks) const
{
    double minorStep = divideInterval(stepSize, maxMinorSteps);
    if (minorStep == 0.0)
        return;

    int const q = roundHalfUp(stepSize / minorStep);
    int count = std::abs(q) - 1;
    // Rounding can make the minor steps overshoot the major one: three days in two steps gives
    // two-day steps. A single tick at the half is used then.
    if (std::abs(q) * std::fabs(minorStep) - std::fabs(stepSize) > std::fabs(1.0e-6 * stepSize)) {
        count = 1;
        minorStep = stepSize * 0.5;
    }

    // An odd count has a middle tick, drawn as medium: a 1200 s step with 300 s minor steps has
    // ticks at 300, 600 and 900, and 600 is the medium one.
    int const medium = (count % 2) ? count / 2 : -1;
    for (double major : majorTicks) {
        double value = major;
        for (int k = 0; k < count; ++k) {
            value += minorStep;
            double const tick = std::fabs(value) <= std::fabs(1.0e-6 * stepSize) ? 0.0 : value;
            if (k == medium)
                mediumTicks += tick;
            else
                minorTicks += tick;
        }
    }
}
