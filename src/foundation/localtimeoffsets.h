#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QtGlobal>

// The machine's offset from UTC, cached per local day (per hour on the days of
// a change), so that turning many local wall-clock stamps into epoch times or
// local QDateTimes costs no time-zone call each: the C library is asked about
// two span starts per new day, never per stamp. Hours next to a change of the
// offset (daylight saving, zone history) are not answered: there the caller
// asks QDateTime, which knows both sides. The cache is per thread and is
// dropped when the TZ variable changes.
namespace LocalTimeOffsets {

// Milliseconds since 1970-01-01 00:00:00 as read off the wall clock.
inline qint64 wallMSecs(qint64 julianDay, int msecsOfDay)
{
    return (julianDay - 2440588) * 86400000 + msecsOfDay;
}

// The epoch time of a local wall-clock time from the cache; false when the
// time lies in an hour next to an offset change, or the zone cannot say.
bool cachedEpochMSecs(qint64 wallMSecs, qint64 *epochMSecs);

// The local QDateTime of a wall-clock time, the same as QDateTime(date, time,
// Qt::LocalTime) gives; false where cachedEpochMSecs() is.
bool cachedLocalDateTime(qint64 wallMSecs, QDateTime *dateTime);

// The epoch time of any local wall-clock time, without the cache: false in
// the hour that a change skips; in an hour that a change repeats, the earlier
// instant (QDateTime's own choice there depends on earlier calls).
bool resolveEpochMSecs(qint64 wallMSecs, qint64 *epochMSecs);

// In an hour that a change repeats, the later of the two instants of the
// wall-clock time; false anywhere else.
bool laterEpochMSecs(qint64 wallMSecs, qint64 *epochMSecs);

// The cache where it answers, else resolveEpochMSecs().
bool toEpochMSecs(qint64 wallMSecs, qint64 *epochMSecs);

// QDateTime::toMSecsSinceEpoch(), through the cache for local times.
qint64 epochMSecs(QDateTime const &dateTime);

} // namespace LocalTimeOffsets
