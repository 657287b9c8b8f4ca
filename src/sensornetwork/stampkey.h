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

inline StampKey stampKey(int deviceId, QDateTime const &dateTime)
{
    return qMakePair(deviceId, dateTime.isValid() ? LocalTimeOffsets::epochMSecs(dateTime)
                                                  : std::numeric_limits<qint64>::min());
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
