#pragma once

#include "localtimeoffsets.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringRef>

#include <cmath>
#include <limits>

// A day of the statistics: its local midnight as whole seconds since
// 1970-01-01T00:00:00 UTC, as an unsigned 32-bit count held in a double
// (a day outside that range gives 4294967295). Days match by equality.
inline double analyticsDaySeconds(QDate const &date)
{
    if (!date.isValid())
        return 4294967295.0;
    qint64 msecs = 0;
    if (!LocalTimeOffsets::toEpochMSecs(LocalTimeOffsets::wallMSecs(date.toJulianDay(), 0), &msecs))
        msecs = date.startOfDay(Qt::LocalTime).toMSecsSinceEpoch(); // midnight skipped
    qint64 const seconds = msecs / 1000;
    return seconds < 0 || seconds > 4294967295LL ? 4294967295.0 : double(seconds);
}

// Reads "yyyy-MM-dd" day texts of a reply, where the entries of one day
// follow each other: the last text read is kept with its day.
class DayTextReader
{
public:
    QDate read(QStringRef text)
    {
        if (text != m_text) {
            m_text = text.toString();
            m_date = QDate::fromString(m_text, QStringLiteral("yyyy-MM-dd"));
        }
        return m_date;
    }

private:
    QString m_text;
    QDate m_date;
};

// How deep the lists of one name are open in the parse under way: a list
// inside the list is read as part of the outer one, so only the outermost
// starts and ends a reply. A new parse of the reader starts from none.
class ListDepth
{
public:
    // At a list's start tag: true for the outermost.
    bool enter(quint64 parseSerial)
    {
        if (parseSerial != m_serial) {
            m_serial = parseSerial;
            m_depth = 0;
        }
        return m_depth++ == 0;
    }
    // At a list's end tag: true for the outermost (an end without a start
    // counts as one).
    bool leave(quint64 parseSerial)
    {
        if (parseSerial != m_serial || m_depth <= 0) {
            m_serial = parseSerial;
            m_depth = 0;
            return true;
        }
        return --m_depth == 0;
    }

private:
    quint64 m_serial = 0;
    int m_depth = 0;
};

// A decimal number cut toward zero to a whole number within the 32-bit
// signed range, as the statistics hold every quantity.
inline double wholeNumber(double value)
{
    if (std::isnan(value))
        return 0;
    double const cut = std::trunc(value);
    double const low = std::numeric_limits<int>::min();
    double const high = std::numeric_limits<int>::max();
    return cut < low ? low : cut > high ? high : cut;
}

// Keeps a copy of an implicitly shared container and tells whether the
// original has changed since: while neither side was written the two share
// their data and the test costs nothing.
template<class Container>
class SharedCopy
{
public:
    // True (and takes the new copy) when `current` differs from the copy.
    bool update(Container const &current)
    {
        bool const same = m_valid && m_copy == current;
        // Taken also when only equal, as after a reload of the same
        // content: the next test is then a pointer compare again.
        m_copy = current;
        m_valid = true;
        return !same;
    }
    void reset() { m_valid = false; }

private:
    Container m_copy;
    bool m_valid = false;
};
