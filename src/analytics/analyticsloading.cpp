#include "analyticsloading.h"

#include "log.h"

namespace {

QString stamp(QDateTime const &dateTime)
{
    return dateTime.toString(QStringLiteral("yyyy-MM-dd+hh:mm:ss"));
}

QString day(QDate const &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

QDateTime AnalyticsLoading::serverLogEarliest(Log const &log)
{
    return log.earliestDateTimes.value(serverLogDeviceId);
}

QDateTime AnalyticsLoading::serverLogLatest(Log const &log)
{
    return log.latestDateTimes.value(serverLogDeviceId);
}

QStringList AnalyticsLoading::serverLogRanges(QDateTime const &from, QDateTime const &till,
                                              QDateTime const &earliest, QDateTime const &latest)
{
    if (!earliest.isValid() || !latest.isValid())
        return {QStringLiteral("&from=") + stamp(from) + QStringLiteral("&till=") + stamp(till)};
    // The held span is that of the lines held, not of the ranges asked: a
    // stretch without lines is asked again at every update.
    QStringList ranges;
    if (from < earliest)
        ranges << QStringLiteral("&from=") + stamp(from) + QStringLiteral("&before=") + stamp(earliest);
    if (latest < till)
        ranges << QStringLiteral("&after=") + stamp(latest) + QStringLiteral("&till=") + stamp(till);
    return ranges;
}

QString AnalyticsLoading::serverLogLiveRange(QDateTime const &from, QDateTime const &earliest,
                                             QDateTime const &latest)
{
    if (earliest.isValid() && latest.isValid())
        return QStringLiteral("&after=") + stamp(latest);
    return QStringLiteral("&from=") + stamp(from);
}

QStringList AnalyticsLoading::statisticsRanges(QDate const &from, QDate const &till, QDate const &first,
                                               QDate const &last)
{
    if (!first.isValid() || !last.isValid())
        return {QStringLiteral("&from=") + day(from) + QStringLiteral("&till=") + day(till)};
    // The last held day counts as not held when the bar ends on it.
    QDate const held = till == last ? last.addDays(-1) : last;
    if (from >= first && till <= held)
        return {};
    QString const before = QStringLiteral("&from=") + day(from) + QStringLiteral("&before=") + day(first);
    if (from <= first && till <= first)
        return {before};
    QStringList ranges;
    if (from < first)
        ranges << before;
    if (till > held)
        ranges << QStringLiteral("&after=") + day(held) + QStringLiteral("&till=") + day(till);
    return ranges;
}
