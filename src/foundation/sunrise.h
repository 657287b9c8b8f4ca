#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// Sunrise, sunset and solar noon by the sunrise equation, as times of day in
// the place's time zone (the machine's local time when no zone id is given).
class Sunrise
{
public:
    // longitude east positive; elevation of the observer in metres
    Sunrise(double latitude, double longitude, QString timeZoneId, double elevation = 0);

    // Invalid for an invalid date, and on days without rise and set.
    QTime sunrise(QDate const &date) const;
    QTime sunset(QDate const &date) const;
    // Invalid only for an invalid date.
    QTime noon(QDate const &date) const;
    // The instants behind sunrise() and sunset(), in the place's zone: near
    // the polar day the sunset of a date falls after the next midnight.
    QDateTime sunriseDateTime(QDate const &date) const;
    QDateTime sunsetDateTime(QDate const &date) const;

    int julian(QDate const &date) const;
    // Invalid for a negative Julian date.
    QDateTime date(double julianDate) const;

    double latitude;
    double westLongitude;
    double elevation;
    QString timeZoneId;

private:
    struct Day
    {
        double transit;
        double set; // -1 without rise and set
        double rise;
    };
    Day compute(int julianDay) const;
};
