/*
 * Cuts a period into query ranges at local midnights, one for each date it touches.
 */
#include "exportranges.h"

#include "valuesource.h"

using ValueRanges::full;

bool ExportRanges::dayRangeStrings(QDateTime const &from, QDateTime const &till, QStringList *ranges)
{
    ranges->clear();
    QDate const first = from.toLocalTime().date();
    QDate const last = till.toLocalTime().date();
    qint64 const days = first.daysTo(last);
    if (days < 0)
        return false;
    // Only dates are compared, so a till earlier than from on the same date still gives one range.
    // From 1 May 10:00 till 3 May 08:00, days is 2 and three ranges result.
    if (days == 0) {
        ranges->append(full(from, till));
        return true;
    }
    QTime const dayEnd(23, 59, 59);
    QTime const dayStart(0, 0, 0);
    ranges->reserve(int(days) + 1);
    ranges->append(full(from, QDateTime(first, dayEnd, Qt::LocalTime)));
    for (qint64 i = 1; i < days; ++i) {
        QDate const date = first.addDays(i);
        ranges->append(full(QDateTime(date, dayStart, Qt::LocalTime), QDateTime(date, dayEnd, Qt::LocalTime)));
    }
    ranges->append(full(QDateTime(last, dayStart, Qt::LocalTime), till));
    return true;
}
