#include "localtimeoffsets.h"

#include <cstdlib>
#include <limits>
#include <cstring>
#include <string>

namespace LocalTimeOffsets {

namespace {

constexpr qint64 hourMSecs = 3600000;
constexpr int slots = 1024;

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

struct HourEntry
{
    qint64 hour = std::numeric_limits<qint64>::min();
    qint64 epoch = 0; // epoch msecs of the hour's start
    bool valid = false;
};

struct OffsetEntry
{
    qint64 hour = std::numeric_limits<qint64>::min();
    qint64 offset = 0; // wall minus epoch, msecs
    bool regular = false;
};

class Cache
{
public:
    bool lookup(qint64 wall, qint64 *epoch)
    {
        checkZone();
        qint64 const hour = floorDiv(wall, hourMSecs);
        OffsetEntry &entry = m_offsets[slot(hour)];
        if (entry.hour != hour) {
            entry.hour = hour;
            HourEntry const before = hourStart(hour - 1);
            HourEntry const at = hourStart(hour);
            HourEntry const after = hourStart(hour + 1);
            // An hour is regular when both neighbours start one hour away:
            // no gap, no repeated hour, no shift inside it.
            entry.regular = before.valid && at.valid && after.valid
                && at.epoch - before.epoch == hourMSecs && after.epoch - at.epoch == hourMSecs;
            entry.offset = hour * hourMSecs - at.epoch;
        }
        if (!entry.regular)
            return false;
        *epoch = wall - entry.offset;
        return true;
    }

private:
    static int slot(qint64 hour) { return int(quint64(hour) % slots); }

    HourEntry hourStart(qint64 hour)
    {
        HourEntry &entry = m_hours[slot(hour)];
        if (entry.hour != hour) {
            entry.hour = hour;
            qint64 const wall = hour * hourMSecs;
            qint64 const day = floorDiv(wall, 86400000);
            int const msecsOfDay = int(wall - day * 86400000);
            QDateTime const start(QDate::fromJulianDay(day + 2440588),
                                  QTime::fromMSecsSinceStartOfDay(msecsOfDay), Qt::LocalTime);
            entry.valid = start.isValid();
            entry.epoch = entry.valid ? start.toMSecsSinceEpoch() : 0;
        }
        return entry;
    }

    void checkZone()
    {
        char const *tz = std::getenv("TZ");
        bool const has = tz != nullptr;
        if (has == m_hasZone && (!has || m_zone == tz))
            return;
        m_hasZone = has;
        m_zone = has ? tz : "";
        for (HourEntry &e : m_hours)
            e = HourEntry();
        for (OffsetEntry &e : m_offsets)
            e = OffsetEntry();
    }

    bool m_hasZone = false;
    std::string m_zone;
    HourEntry m_hours[slots];
    OffsetEntry m_offsets[slots];
};

Cache &cache()
{
    thread_local Cache instance;
    return instance;
}

} // namespace

bool cachedEpochMSecs(qint64 wallMSecs, qint64 *epochMSecs)
{
    return cache().lookup(wallMSecs, epochMSecs);
}

bool resolveEpochMSecs(qint64 wallMSecs, qint64 *epochMSecs)
{
    // The offsets a day before and after cover both sides of a change; each
    // one that maps back onto the wall time gives a candidate instant.
    auto offsetAt = [](qint64 epoch) {
        return qint64(QDateTime::fromMSecsSinceEpoch(epoch, Qt::LocalTime).offsetFromUtc()) * 1000;
    };
    bool found = false;
    for (qint64 const offset : {offsetAt(wallMSecs - 86400000), offsetAt(wallMSecs + 86400000)}) {
        qint64 const candidate = wallMSecs - offset;
        if (offsetAt(candidate) != offset)
            continue;
        if (!found || candidate < *epochMSecs)
            *epochMSecs = candidate;
        found = true;
    }
    return found;
}

bool toEpochMSecs(qint64 wallMSecs, qint64 *epochMSecs)
{
    return cachedEpochMSecs(wallMSecs, epochMSecs) || resolveEpochMSecs(wallMSecs, epochMSecs);
}

qint64 epochMSecs(QDateTime const &dateTime)
{
    if (dateTime.timeSpec() == Qt::LocalTime && dateTime.isValid()) {
        QDate const date = dateTime.date();
        QTime const time = dateTime.time();
        qint64 epoch = 0;
        if (cachedEpochMSecs(wallMSecs(date.toJulianDay(), time.msecsSinceStartOfDay()), &epoch))
            return epoch;
    }
    return dateTime.toMSecsSinceEpoch();
}

} // namespace LocalTimeOffsets
