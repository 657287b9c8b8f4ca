#include "localtimeoffsets.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace LocalTimeOffsets {

namespace {

constexpr qint64 hourMSecs = 3600000;
constexpr qint64 dayMSecs = 86400000;
constexpr int slots = 1024;

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// The bits of a QDateTime. Qt 5 keeps a local time that fits in the object
// itself: the wall-clock milliseconds above one status byte (spec, validity,
// daylight saving). Two local times of one span without an offset change
// differ only in the milliseconds, so a stamp can be made from the span's
// start without asking the C library again (with TZ unset glibc reads the
// zone file on each call). The layout is checked against Qt's own result
// before it is used; where it does not hold, stamps are made by Qt.
using Bits = quint64;
static_assert(sizeof(QDateTime) == sizeof(Bits), "a QDateTime is one word");

Bits bitsOf(QDateTime const &dateTime)
{
    Bits bits = 0;
    std::memcpy(&bits, static_cast<void const *>(&dateTime), sizeof bits);
    return bits;
}

constexpr Bits statusMask = 0xff;
constexpr Bits shortFlag = 0x01;

// The short form of a local time: status byte and wall milliseconds.
bool isShortWall(Bits bits, qint64 wall)
{
    return (bits & shortFlag) && qint64(bits) >> 8 == wall;
}

Bits withWall(Bits start, qint64 wall)
{
    return (Bits(wall) << 8) | (start & statusMask);
}

QDateTime fromBits(Bits bits)
{
    QDateTime result;
    std::memcpy(static_cast<void *>(&result), &bits, sizeof bits);
    return result;
}

QDateTime localAt(qint64 wall)
{
    qint64 const day = floorDiv(wall, dayMSecs);
    return QDateTime(QDate::fromJulianDay(day + 2440588),
                     QTime::fromMSecsSinceStartOfDay(int(wall - day * dayMSecs)), Qt::LocalTime);
}

// The start of one span of wall-clock time (a day or an hour).
struct Start
{
    qint64 index = std::numeric_limits<qint64>::min();
    bool valid = false;
    qint64 epoch = 0; // epoch msecs of the span's start
    Bits bits = 0;    // the start as a QDateTime
};

// One span, answered when no offset change falls inside it.
struct Span
{
    qint64 index = std::numeric_limits<qint64>::min();
    bool regular = false;
    qint64 offset = 0; // wall minus epoch, msecs
    Bits bits = 0;
    bool hasBits = false;
};

// Spans of one length. A span is regular when its start and the starts of
// the spans on both sides are valid, each one span apart, and in the same
// daylight-saving state:
// no gap, no repeated time, no shift inside it (zones never change twice
// within a day).
class Level
{
public:
    explicit Level(qint64 length) : m_length(length) {}

    Span const &span(qint64 wall, int *layoutState)
    {
        qint64 const index = floorDiv(wall, m_length);
        Span &entry = m_spans[slot(index)];
        if (entry.index == index)
            return entry;
        entry = Span();
        entry.index = index;
        Start const previous = start(index - 1);
        Start const at = start(index);
        Start const next = start(index + 1);
        // The span before counts too: the start of a repeated hour may read
        // as either instant, and only its neighbours show which hour it is.
        entry.regular = previous.valid && at.valid && next.valid && at.epoch - previous.epoch == m_length
            && next.epoch - at.epoch == m_length && (previous.bits & statusMask) == (at.bits & statusMask)
            && (at.bits & statusMask) == (next.bits & statusMask);
        entry.offset = index * m_length - at.epoch;
        if (entry.regular && isShortWall(at.bits, index * m_length)) {
            if (*layoutState == 0) {
                // Once: the stamp made from the bits must be Qt's own.
                qint64 const probe = index * m_length + m_length / 2 + 1234;
                *layoutState = bitsOf(localAt(probe)) == withWall(at.bits, probe) ? 1 : -1;
            }
            entry.bits = at.bits;
            entry.hasBits = *layoutState > 0;
        }
        return entry;
    }

    void clear()
    {
        for (Start &s : m_starts)
            s = Start();
        for (Span &s : m_spans)
            s = Span();
    }

private:
    static int slot(qint64 index) { return int(quint64(index) % slots); }

    Start const &start(qint64 index)
    {
        Start &entry = m_starts[slot(index)];
        if (entry.index != index) {
            entry.index = index;
            QDateTime const at = localAt(index * m_length);
            entry.valid = at.isValid();
            entry.epoch = entry.valid ? at.toMSecsSinceEpoch() : 0;
            entry.bits = bitsOf(at);
        }
        return entry;
    }

    qint64 m_length;
    Start m_starts[slots];
    Span m_spans[slots];
};

class Cache
{
public:
    // The regular span (day, else hour) of a wall-clock time, or null.
    Span const *lookup(qint64 wall)
    {
        checkZone();
        Span const &day = m_days.span(wall, &m_layoutState);
        if (day.regular)
            return &day;
        Span const &hour = m_hours.span(wall, &m_layoutState);
        return hour.regular ? &hour : nullptr;
    }

private:
    void checkZone()
    {
        char const *tz = std::getenv("TZ");
        bool const has = tz != nullptr;
        if (has == m_hasZone && (!has || m_zone == tz))
            return;
        m_hasZone = has;
        m_zone = has ? tz : "";
        m_days.clear();
        m_hours.clear();
    }

    bool m_hasZone = false;
    std::string m_zone;
    int m_layoutState = 0; // 0 unchecked, 1 usable, -1 not
    Level m_days{dayMSecs};
    Level m_hours{hourMSecs};
};

Cache &cache()
{
    thread_local Cache instance;
    return instance;
}

} // namespace

bool cachedEpochMSecs(qint64 wallMSecs, qint64 *epochMSecs)
{
    Span const *span = cache().lookup(wallMSecs);
    if (!span)
        return false;
    *epochMSecs = wallMSecs - span->offset;
    return true;
}

bool cachedLocalDateTime(qint64 wallMSecs, QDateTime *dateTime)
{
    Span const *span = cache().lookup(wallMSecs);
    if (!span)
        return false;
    if (span->hasBits)
        *dateTime = fromBits(withWall(span->bits, wallMSecs));
    else
        *dateTime = localAt(wallMSecs);
    return true;
}

namespace {

// The instants whose wall clock reads wallMSecs, earlier first: none in the
// hour that a change skips, two in one that it repeats.
int candidates(qint64 wallMSecs, qint64 *earlier, qint64 *later)
{
    // The offsets a day before and after cover both sides of a change; each
    // one that maps back onto the wall time gives a candidate instant.
    auto offsetAt = [](qint64 epoch) {
        return qint64(QDateTime::fromMSecsSinceEpoch(epoch, Qt::LocalTime).offsetFromUtc()) * 1000;
    };
    int found = 0;
    for (qint64 const offset : {offsetAt(wallMSecs - dayMSecs), offsetAt(wallMSecs + dayMSecs)}) {
        qint64 const candidate = wallMSecs - offset;
        if (offsetAt(candidate) != offset)
            continue;
        if (found == 0) {
            *earlier = *later = candidate;
        } else {
            *earlier = qMin(*earlier, candidate);
            *later = qMax(*later, candidate);
        }
        found = *earlier == *later ? 1 : 2;
    }
    return found;
}

} // namespace

bool resolveEpochMSecs(qint64 wallMSecs, qint64 *epochMSecs)
{
    qint64 later = 0;
    return candidates(wallMSecs, epochMSecs, &later) > 0;
}

bool laterEpochMSecs(qint64 wallMSecs, qint64 *epochMSecs)
{
    qint64 earlier = 0;
    return candidates(wallMSecs, &earlier, epochMSecs) == 2;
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
