/*
 * Turns sample series into tab-separated text in local time. Header and rows each work out through
 * sharesTime() whether the series share one stamp, so both calls need the same series or the
 * columns will not match. Each stamp is rounded to milliseconds, shifted to local time and split
 * into a day and a second, with the day's offset, the date text and the time texts cached between
 * rows. Call finish() after the rows to learn whether the device took everything.
 */
#include "exporttext.h"

#include <QDateTime>
#include <QFileDevice>
#include <QIODevice>

#include <cmath>
#include <limits>

namespace {
qint64 const DayMSecs = 86400000;
qint64 const EpochJulianDay = 2440588;

// C++ division cuts toward zero, which would put times just before 1970 in the wrong day: -1 /
// 86400000 is 0, while this gives -1.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

qint64 toMSecs(double seconds)
{
    return qint64(std::floor(seconds * 1000.0 + 0.5));
}

int rowCount(QList<ExportSeries> const &series, bool shared)
{
    // sharesTime() is true for an empty list, so first() must not be reached without this check.
    if (series.isEmpty())
        return 0;
    if (shared)
        return series.first().seconds.size();
    int rows = 0;
    for (ExportSeries const &s : series)
        rows = qMax(rows, s.seconds.size());
    return rows;
}

// Progress is shown and Abort asked before and after rows 0, N/100, 2N/100…
bool checkpoint(int row, int rows)
{
    // Below 100 rows the step rows / 100 would be 0 and the remainder a division by zero, so every
    // row is a checkpoint; 1000 rows give a step of 10.
    return rows < 100 || row % (rows / 100) == 0;
}
} // namespace

ExportProgress::~ExportProgress() = default;

ExportTextWriter::ExportTextWriter(QIODevice *device, QLocale const &locale, Style style)
    : m_stream(device),
      m_locale(locale),
      m_joinedStamp(style == Style::DashboardGraph),
      m_precision(style == Style::DashboardGraph ? 6 : 15),
      m_dateFormat(locale.dateFormat(QLocale::ShortFormat)),
      m_timeFormat(timeFormat(locale))
{
    // Without this, 1234.5 could be written with a thousands separator.
    m_locale.setNumberOptions(m_locale.numberOptions() | QLocale::OmitGroupSeparator);
}

ExportTextWriter::~ExportTextWriter()
{
    // The device must still exist when the writer is destroyed, as buffered text goes out here.
    m_stream.flush();
}

QString ExportTextWriter::columnName(QString const &name, QString const &unit)
{
    return unit.isEmpty() ? name : name + QLatin1String(" (") + unit + QLatin1Char(')');
}

bool ExportTextWriter::sharesTime(QList<ExportSeries> const &series)
{
    // QVector's == compares element by element, so a NaN never matches.
    for (int i = 0; i + 1 < series.size(); ++i) {
        if (!(series.at(i).seconds == series.at(i + 1).seconds))
            return false;
    }
    return true;
}

QString ExportTextWriter::timeFormat(QLocale const &locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    if (format.contains(QLatin1Char('s')))
        return format;
    // Seconds follow the minutes, with the separator the hours and minutes
    // have ("h:mm" gives "h:mm:ss", "H.mm" gives "H.mm.ss").
    int const minutes = format.lastIndexOf(QLatin1Char('m'));
    if (minutes < 0)
        return format + QLatin1String(":ss");
    int start = minutes;
    while (start > 0 && format.at(start - 1) == QLatin1Char('m'))
        --start;
    QString separator = QStringLiteral(":");
    // A letter or a quote before the minutes belongs to the format's syntax and cannot serve as
    // separator, so ":" stays. "h:mm AP" becomes "h:mm:ss AP".
    if (start > 0 && !format.at(start - 1).isLetter() && format.at(start - 1) != QLatin1Char('\''))
        separator = format.at(start - 1);
    format.insert(minutes + 1, separator + QLatin1String("ss"));
    return format;
}

ExportTextWriter::Local ExportTextWriter::local(qint64 msecs)
{
    qint64 const day = floorDiv(msecs, DayMSecs);
    if (day != m_offsetDay) {
        // One offset for the whole UTC day when both its ends agree: a zone
        // does not change twice within a day.
        m_offsetDay = day;
        int const atStart = QDateTime::fromMSecsSinceEpoch(day * DayMSecs, Qt::LocalTime).offsetFromUtc();
        int const atEnd = QDateTime::fromMSecsSinceEpoch(day * DayMSecs + DayMSecs - 1, Qt::LocalTime).offsetFromUtc();
        m_offsetKnown = atStart == atEnd;
        m_offsetMSecs = qint64(atStart) * 1000;
    }
    // The local clock reading, counted in milliseconds as if it were UTC. At an offset of two
    // hours, 82800000 becomes 90000000, which is day 1 and second 3600: 01:00:00 on 2 January
    // 1970.
    qint64 wall;
    if (m_offsetKnown) {
        wall = msecs + m_offsetMSecs;
    } else {
        QDateTime const dateTime = QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
        wall = (dateTime.date().toJulianDay() - EpochJulianDay) * DayMSecs + dateTime.time().msecsSinceStartOfDay();
    }
    qint64 const wallDay = floorDiv(wall, DayMSecs);
    return {wallDay + EpochJulianDay, int((wall - wallDay * DayMSecs) / 1000)};
}

void ExportTextWriter::dayText(qint64 julianDay)
{
    if (julianDay == m_textDay)
        return;
    m_textDay = julianDay;
    m_dateText = m_locale.toString(QDate::fromJulianDay(julianDay), m_dateFormat);
}

QString ExportTextWriter::dateText(qint64 msecsSinceEpoch)
{
    Local const l = local(msecsSinceEpoch);
    dayText(l.julianDay);
    return m_dateText;
}

QString ExportTextWriter::timeText(qint64 msecsSinceEpoch)
{
    Local const l = local(msecsSinceEpoch);
    // Not needed for the time itself, but it brings m_dateText to the same stamp, which
    // writeStamp() relies on.
    dayText(l.julianDay);
    if (m_timeTexts.empty())
        m_timeTexts.resize(86400);
    QString &text = m_timeTexts[size_t(l.secondOfDay)];
    // Null marks a slot not yet filled; each second of the day is formatted once.
    if (text.isNull())
        text = m_locale.toString(QTime::fromMSecsSinceStartOfDay(l.secondOfDay * 1000), m_timeFormat);
    return text;
}

QString ExportTextWriter::valueText(double value) const
{
    // A missing value is an empty cell, never "nan".
    if (std::isnan(value))
        return QString();
    return m_locale.toString(value, 'g', m_precision);
}

void ExportTextWriter::writeStamp(qint64 msecs)
{
    // Must come before m_dateText is written, because this call refreshes it.
    QString const time = timeText(msecs);
    m_stream << m_dateText << (m_joinedStamp ? ' ' : '\t') << time;
}

void ExportTextWriter::endLine()
{
    m_stream << '\n';
}

void ExportTextWriter::writeHeader(QList<ExportSeries> const &series, QStringList const &headings)
{
    bool const shared = sharesTime(series);
    auto heading = [&](int i) {
        // Headings may be fewer than the series; the rest keep their own names.
        QString const name = i < headings.size() ? headings.at(i) : series.at(i).name;
        return columnName(name, series.at(i).unit);
    };
    char const *const stamp = m_joinedStamp ? "DateTime" : "Date\tTime";
    if (shared) {
        m_stream << stamp;
        for (int i = 0; i < series.size(); ++i)
            m_stream << '\t' << heading(i);
    } else {
        for (int i = 0; i < series.size(); ++i)
            m_stream << (i ? "\t" : "") << stamp << '\t' << heading(i);
    }
    endLine();
    m_stream.flush();
}

ExportTextWriter::Result ExportTextWriter::writeRows(QList<ExportSeries> const &series, ExportProgress *progress)
{
    bool const shared = sharesTime(series);
    int const rows = rowCount(series, shared);
    if (progress)
        progress->begin(rows);
    for (int row = 0; row < rows; ++row) {
        bool const check = progress && checkpoint(row, rows);
        if (check)
            progress->setValue(row);
        if (shared) {
            writeStamp(toMSecs(series.first().seconds.at(row)));
            // A series with fewer values than stamps gets empty cells.
            for (ExportSeries const &s : series)
                m_stream << '\t' << (row < s.values.size() ? valueText(s.values.at(row)) : QString());
        } else {
            for (int i = 0; i < series.size(); ++i) {
                ExportSeries const &s = series.at(i);
                if (i)
                    m_stream << '\t';
                if (row < s.seconds.size()) {
                    writeStamp(toMSecs(s.seconds.at(row)));
                    m_stream << '\t' << (row < s.values.size() ? valueText(s.values.at(row)) : QString());
                } else {
                    // A series that has run out still fills its cells, three or, with a joined
                    // stamp, two, so the series to its right stay in their columns.
                    m_stream << (m_joinedStamp ? "\t" : "\t\t");
                }
            }
        }
        endLine();
        if (check) {
            // Rows written so far stay in the file whatever comes next.
            m_stream.flush();
            // Asked only after the line is complete, so an aborted file ends with a whole row.
            if (progress->aborted()) {
                progress->end();
                return Result::Aborted;
            }
        }
    }
    m_stream.flush();
    if (progress) {
        progress->setValue(rows);
        progress->end();
    }
    return Result::Completed;
}

QString ExportTextWriter::finish()
{
    m_stream.flush();
    QIODevice *device = m_stream.device();
    auto *file = qobject_cast<QFileDevice *>(device);
    // The stream's buffer has to reach the file first, as flushing the file passes on only what
    // the file itself holds; an error from an earlier write is caught by error().
    if (file && (!file->flush() || file->error() != QFileDevice::NoError))
        return file->errorString();
    if (m_stream.status() == QTextStream::WriteFailed)
        return device && !device->errorString().isEmpty() ? device->errorString()
                                                         : QStringLiteral("The file could not be written.");
    return QString();
}
