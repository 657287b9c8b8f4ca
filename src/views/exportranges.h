#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The query fragments that bound the chunks of an export download.
namespace ExportRanges {

// "&from=" + from + "&till=" + till, local time as "yyyy-MM-dd+hh:mm:ss" (the
// plus sign literal).
QString rangeString(QDateTime const &from, QDateTime const &till);

// One range per calendar day from from to till, in date order: the first
// from from to the end of its day, whole days between, the last from the
// start of till's day to till. A period within one date gives one range.
// False, with no ranges, when till's date lies before from's date.
bool dayRangeStrings(QDateTime const &from, QDateTime const &till, QStringList *ranges);

} // namespace ExportRanges
