#include "plotdatescale.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {

void setUpLabels(QwtScaleDraw *draw)
{
    draw->setLabelRotation(-90.0);
    draw->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QString dayOfYearText(QDate const &date)
{
    return QString::number(date.dayOfYear()) + " (" + QString::number(date.year()) + ")";
}

// Whole seconds of an axis value, in 64 bits so that dates after 2038 label
// correctly; values beyond any date clamp instead of overflowing.
qint64 wholeSeconds(double value)
{
    if (std::isnan(value))
        return 0;
    double const limit = 9.0e15;
    return qint64(qBound(-limit, value, limit));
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
    double const days = std::floor((value - m_baseValue) / 86400.0);
    QDate const date = m_base.addDays(qint64(qBound(-1.0e9, days, 1.0e9)));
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
    qint64 const seconds = wholeSeconds(double(wholeSeconds(value)) - m_baseValue);
    QDateTime const dateTime = m_base.addSecs(seconds);
    if (m_dayOfYear)
        return QwtText(dayOfYearText(dateTime.date()) + dateTime.toString("\n" + m_timeFormat));
    return QwtText(dateTime.toString(m_dateFormat + "\n" + m_timeFormat));
}
