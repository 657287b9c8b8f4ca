#pragma once

#include <QDate>
#include <QDateTime>
#include <QLatin1String>
#include <QStringList>

class Log;

// What the analytics pages ask the service for as the time bar moves: only
// the parts of the bar's range that a page does not hold, each part as the
// range text that follows the application key in the request URL. Requests
// are listed in the order they go out (the part before the held span first);
// an empty list means nothing is asked (and no wait cursor is set).
namespace AnalyticsLoading {

// Resources of the analytics pages, below the organisation's URL.
inline QLatin1String serverLogPath() { return QLatin1String("/ServerLog"); }
inline QLatin1String databasePath() { return QLatin1String("/StatisticsDatabase"); }
inline QLatin1String apiPath() { return QLatin1String("/StatisticsApi"); }
inline QLatin1String apiIdsPath() { return QLatin1String("/StatisticsApiIds"); }
inline QLatin1String clicksPath() { return QLatin1String("/StatisticsClicks"); }

// The server log shows, and measures its span by, the lines of device 0.
int const serverLogDeviceId = 0;

// The held span of the server log: the earliest and latest line of device
// 0, invalid when none is held. Lines of other devices do not widen it.
QDateTime serverLogEarliest(Log const &log);
QDateTime serverLogLatest(Log const &log);

// Server log, for the bar's range from..till and the held span
// earliest..latest: the whole range when nothing is held, else the part
// before and the part after the span, each adjoining it.
QStringList serverLogRanges(QDateTime const &from, QDateTime const &till, QDateTime const &earliest,
                            QDateTime const &latest);
// One live request: what came after the latest line, or from the bar's
// start when nothing is held. No upper bound.
QString serverLogLiveRange(QDateTime const &from, QDateTime const &earliest, QDateTime const &latest);

// A statistics page, for the bar's days from..till and the model's first and
// last held day. A bar that ends on the last held day fetches that day again
// (the service may have added to it since).
QStringList statisticsRanges(QDate const &from, QDate const &till, QDate const &first, QDate const &last);
// The days a statistics request asked for, read back from its query ("from"
// and "till" count, "before" and "after" do not); false for a query that
// names no bounded range.
bool statisticsAskedDays(QString const &query, QDate *first, QDate *last);

} // namespace AnalyticsLoading
