/*
 * Works out which parts of the time bar's range the analytics pages still have to request, and
 * reads such a request back into days. The server log goes by its earliest and latest line and
 * leaves the rule to SensorNetworkLoading; the statistics go by whole days. The functions keep no
 * state, so a result depends on the arguments alone.
 */
#include "analyticsloading.h"

#include "log.h"
#include "sensornetworkloading.h"

#include <QUrlQuery>

namespace {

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
    // The same rule as a device log's, on the lines of device 0.
    return SensorNetworkLoading::updateRanges(from, till, earliest, latest);
}

QString AnalyticsLoading::serverLogLiveRange(QDateTime const &from, QDateTime const &earliest,
                                             QDateTime const &latest)
{
    return SensorNetworkLoading::logLiveRange(from, earliest, latest);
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
    // Reaches up to the first held day even when the bar ends earlier, so no gap is left: with 10
    // to 20 May held and a bar of 1 to 3 May, it asks from 1 May and before 10 May.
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

bool AnalyticsLoading::statisticsAskedDays(QString const &query, QDate *first, QDate *last)
{
    QUrlQuery const items(query);
    auto date = [&items](char const *name) {
        return QDate::fromString(items.queryItemValue(QLatin1String(name)), QStringLiteral("yyyy-MM-dd"));
    };
    // The "after" and "before" days are themselves left out: after 10 May till 12 May reads back
    // as 11 to 12 May.
    QDate const from = date("from");
    QDate const after = date("after");
    QDate const till = date("till");
    QDate const before = date("before");
    *first = from.isValid() ? from : after.addDays(1);
    *last = till.isValid() ? till : before.addDays(-1);
    return first->isValid() && last->isValid() && *first <= *last;
}
