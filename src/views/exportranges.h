#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The query fragments that bound the chunks of an export download.
namespace ExportRanges {

// One range per calendar day (ValueRanges::full, local time) from from to till, in date order: the first
// from from to the end of its day, whole days between, the last from the
// start of till's day to till. A period within one date gives one range.
// False, with no ranges, when till's date lies before from's date.
bool dayRangeStrings(QDateTime const &from, QDateTime const &till, QStringList *ranges);

} // namespace ExportRanges
