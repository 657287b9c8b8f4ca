/*
 * Computes solar transit, sunrise and sunset for a place and a calendar date. The getters turn the
 * date into a Julian day number, compute() returns the three instants as fractional Julian dates,
 * and date() converts one of them to a QDateTime in the place's zone. The value -1 carries "no
 * rise or set" from compute() to date(), which answers it with an invalid QDateTime.
 */
#include "sunrise.h"

#include <QTimeZone>

#include <cmath>

namespace {

constexpr double pi = 3.141592653589793;
constexpr double epoch = 2451545.0009;
constexpr double sinObliquity = 0.3979486313076103; // sin(23.45 deg)

// Into (-360, 360); a negative angle stays negative.
double reduce(double degrees)
{
    while (degrees >= 360)
        degrees -= 360;
    while (degrees <= -360)
        degrees += 360;
    return degrees;
}

double sinDeg(double degrees)
{
    return std::sin(degrees * pi / 180);
}

double cosDeg(double degrees)
{
    return std::cos(degrees * pi / 180);
}

} // namespace

Sunrise::Sunrise(double latitude, double longitude, QString timeZoneId, double elevation)
    : latitude(latitude)
    , westLongitude(-longitude)
    , elevation(elevation)
    , timeZoneId(std::move(timeZoneId))
{
}

int Sunrise::julian(QDate const &date) const
{
    // The date's own day number. Taking it through the machine's clock (its
    // midday in UTC) gives the day before on machines at UTC+12 or more, so
    // a place's sun times would follow the machine's zone, an hour off where
    // the place changed clocks between the two days.
    return int(date.toJulianDay());
}

Sunrise::Day Sunrise::compute(int julianDay) const
{
    double const lw = westLongitude;
    // Whole days since the epoch, rounded to the noon that belongs to this day at this longitude:
    // day 2451545 at longitude 0 gives floor(0.4991) = 0.
    double const n = std::floor(julianDay - epoch - lw / 360 + 0.5);
    double const approximateNoon = n + (epoch + lw / 360);
    double const m = reduce((approximateNoon - 2451545) * 0.98560028 + 357.5291);
    double const centre = 0.0003 * sinDeg(reduce(3 * m)) + 0.02 * sinDeg(reduce(2 * m))
        + 1.9148 * sinDeg(m);
    double const lambda = reduce(m + 102.9372 + centre + 180);
    double const correction = 0.0053 * sinDeg(m) - 0.0069 * sinDeg(reduce(2 * lambda));

    Day day;
    day.transit = approximateNoon + correction;

    double const sinDelta = sinDeg(lambda) * sinObliquity;
    double const cosDelta = std::cos(std::asin(sinDelta));
    double altitude = -0.83;
    // A higher observer sees a lower horizon: at 100 m the altitude drops by 2.076 * 10 / 60 =
    // 0.346 degrees to -1.176.
    if (elevation > 0)
        altitude -= 2.076 * std::sqrt(elevation) / 60;
    double const cosOmega
        = (sinDeg(altitude) - sinDeg(latitude) * sinDelta) / (cosDeg(latitude) * cosDelta);
    // Outside [-1, 1] the sun does not cross this altitude on that day, and acos() would give NaN.
    // The transit is already set, so noon() still has its answer.
    if (cosOmega > 1 || cosOmega < -1) {
        day.set = -1;
        day.rise = -1;
        return day;
    }
    double const omega = std::acos(cosOmega) * 180 / pi;
    day.set = epoch + (omega + lw) / 360 + n + correction;
    // Rise is the mirror image of set about the transit.
    day.rise = day.transit - (day.set - day.transit);
    return day;
}

QDateTime Sunrise::date(double julianDate) const
{
    if (julianDate < 0)
        return QDateTime();
    // A Julian day begins at noon UTC, hence the 12:00 base: a fraction of 0.25 means 18:00 UTC.
    double const whole = std::floor(julianDate);
    QDateTime const noonUtc(QDate::fromJulianDay(qint64(whole)), QTime(12, 0), Qt::UTC);
    QDateTime const utc = noonUtc.addMSecs(std::llround((julianDate - whole) * 86400000.0));
    if (timeZoneId.isEmpty())
        return utc.toLocalTime();
    return utc.toTimeZone(QTimeZone(timeZoneId.toUtf8()));
}

QDateTime Sunrise::sunriseDateTime(QDate const &day) const
{
    if (!day.isValid())
        return QDateTime();
    return date(compute(julian(day)).rise);
}

QDateTime Sunrise::sunsetDateTime(QDate const &day) const
{
    if (!day.isValid())
        return QDateTime();
    return date(compute(julian(day)).set);
}

QTime Sunrise::sunrise(QDate const &day) const
{
    return sunriseDateTime(day).time();
}

QTime Sunrise::sunset(QDate const &day) const
{
    return sunsetDateTime(day).time();
}

QTime Sunrise::noon(QDate const &day) const
{
    if (!day.isValid())
        return QTime();
    return date(compute(julian(day)).transit).time();
}
