#include "exportranges.h"

namespace {
QString stamp(QDateTime const &dateTime)
{
    return dateTime.toLocalTime().toString(QStringLiteral("yyyy-MM-dd+hh:mm:ss"));
}
} // namespace

QString ExportRanges::rangeString(QDateTime const &from, QDateTime const &till)
{
    return QLatin1String("&from=") + stamp(from) + QLatin1String("&till=") + stamp(till);
}

bool ExportRanges::dayRangeStrings(QDateTime const &from, QDateTime const &till, QStringList *ranges)
{
    ranges->clear();
    QDate const first = from.toLocalTime().date();
    QDate const last = till.toLocalTime().date();
    qint64 const days = first.daysTo(last);
    if (days < 0)
        return false;
    if (days == 0) {
        ranges->append(rangeString(from, till));
        return true;
    }
    QTime const dayEnd(23, 59, 59);
    QTime const dayStart(0, 0, 0);
    ranges->reserve(int(days) + 1);
    ranges->append(rangeString(from, QDateTime(first, dayEnd, Qt::LocalTime)));
    for (qint64 i = 1; i < days; ++i) {
        QDate const date = first.addDays(i);
        ranges->append(rangeString(QDateTime(date, dayStart, Qt::LocalTime), QDateTime(date, dayEnd, Qt::LocalTime)));
    }
    ranges->append(rangeString(QDateTime(last, dayStart, Qt::LocalTime), till));
    return true;
}
