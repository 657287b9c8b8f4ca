/*
 * Turns the tick values of a seconds axis into label text. Each label passes the base moment, the
 * axis value stored with it and the tick value to PlotTime, then formats the result as day of year
 * or in the system locale's short format. The formats are read once, at construction, so a later
 * locale change does not reach an existing scale.
 */
#include "plotdatescale.h"

#include "plottime.h"

#include <QLocale>

namespace {

void setUpLabels(QwtScaleDraw *draw)
{
    draw->setLabelRotation(-90.0);
    draw->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QString dayOfYearText(QDate const &date)
{
    // 1 February 2024 gives "32 (2024)".
    return QString::number(date.dayOfYear()) + " (" + QString::number(date.year()) + ")";
}

} // namespace

PlotDateScale::PlotDateScale(QDate const &base, double baseValue, bool dayOfYear)
    : m_base(base)
    , m_baseValue(baseValue)
    , m_dayOfYear(dayOfYear)
    , m_dateFormat(QLocale::system().dateFormat(QLocale::ShortFormat))
{
    setUpLabels(this);
}

QwtText PlotDateScale::label(double value) const
{
    QDate const date = PlotTime::date(m_base, m_baseValue, value);
    if (m_dayOfYear)
        return QwtText(dayOfYearText(date));
    return QwtText(date.toString(m_dateFormat));
}

PlotDateTimeScale::PlotDateTimeScale(QDateTime const &base, double baseValue, bool dayOfYear)
    : m_base(base)
    , m_baseValue(baseValue)
    , m_dayOfYear(dayOfYear)
    , m_dateFormat(QLocale::system().dateFormat(QLocale::ShortFormat))
    , m_timeFormat(QLocale::system().timeFormat(QLocale::ShortFormat))
{
    setUpLabels(this);
}

QwtText PlotDateTimeScale::label(double value) const
{
    QDateTime const dateTime = PlotTime::dateTime(m_base, m_baseValue, value);
    // The line break puts the time below the day.
    if (m_dayOfYear)
        return QwtText(dayOfYearText(dateTime.date()) + dateTime.toString("\n" + m_timeFormat));
    return QwtText(dateTime.toString(m_dateFormat + "\n" + m_timeFormat));
}
