#pragma once

#include "localtimeoffsets.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QPair>

#include <limits>

// Key of a line or command: the device and the instant of its stamp. Equal
// keys are exactly equal QDateTimes (the same instant); every invalid stamp
// shares one key, as invalid QDateTimes compare equal.
using StampKey = QPair<int, qint64>;

// Where two stamps fall in QDateTime's order, as one integer: the epoch
// milliseconds, also for an invalid stamp (Qt orders it as it converts it).
// Collections keep it beside each record, so sorting and filtering compare
// integers instead of local QDateTimes, which may each go through the C
// library (with TZ unset that reads the zone file on every call).
inline qint64 stampOrder(QDateTime const &dateTime)
{
    if (dateTime.timeSpec() == Qt::LocalTime && dateTime.isValid()) {
        // The offset cache is trusted only where the hours on both sides
        // share its offset: in an hour that a change repeats the wall clock
        // names two instants, and only the stamp itself knows which.
        constexpr qint64 hour = 3600000;
        qint64 const wall = LocalTimeOffsets::wallMSecs(dateTime.date().toJulianDay(),
                                                        dateTime.time().msecsSinceStartOfDay());
        qint64 epoch = 0;
        qint64 before = 0;
        qint64 after = 0;
        if (LocalTimeOffsets::cachedEpochMSecs(wall, &epoch)
            && LocalTimeOffsets::cachedEpochMSecs(wall - hour, &before)
            && LocalTimeOffsets::cachedEpochMSecs(wall + hour, &after) && epoch - before == hour
            && after - epoch == hour)
            return epoch;
    }
    return dateTime.toMSecsSinceEpoch();
}

// The key of a stamp whose order value is known.
inline StampKey stampKey(int deviceId, QDateTime const &dateTime, qint64 order)
{
    return qMakePair(deviceId, dateTime.isValid() ? order : std::numeric_limits<qint64>::min());
}

inline StampKey stampKey(int deviceId, QDateTime const &dateTime)
{
    return stampKey(deviceId, dateTime, dateTime.isValid() ? stampOrder(dateTime) : 0);
}

// Per-device earliest and latest stamps only widen: an entry that is absent
// or invalid takes any stamp, a valid one only an earlier (later) valid one.
inline void widenSpan(QMap<int, QDateTime> &earliest, QMap<int, QDateTime> &latest, int deviceId,
                      QDateTime const &dateTime)
{
    QDateTime &first = earliest[deviceId];
    if (!first.isValid() || (dateTime.isValid() && dateTime < first))
        first = dateTime;
    QDateTime &last = latest[deviceId];
    if (!last.isValid() || (dateTime.isValid() && dateTime > last))
        last = dateTime;
}
