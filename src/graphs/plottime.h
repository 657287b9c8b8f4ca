#pragma once

#include <QDate>
#include <QDateTime>
#include <QtGlobal>

#include <cmath>

// Axis values in seconds to dates and date-times, shared by the scale labels
// and the tracker. Seconds are 64-bit, so dates after 2038 come out right;
// values beyond any calendar clamp instead of overflowing.
namespace PlotTime {

inline qint64 wholeSeconds(double value)
{
    if (std::isnan(value))
        return 0;
    return qint64(qBound(-9.0e15, value, 9.0e15));
}

// The date of the day that value lies in; the division is floored, so one
// second before the base value is the day before.
inline QDate date(QDate const &base, double baseValue, double value)
{
    double const days = std::floor((value - baseValue) / 86400.0);
    return base.addDays(qint64(qBound(-1.0e9, days, 1.0e9)));
}

// The date-time of value, to the whole second.
inline QDateTime dateTime(QDateTime const &base, double baseValue, double value)
{
    return base.addSecs(wholeSeconds(double(wholeSeconds(value)) - baseValue));
}

} // namespace PlotTime
