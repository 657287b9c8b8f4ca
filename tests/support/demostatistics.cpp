/*
 * Answers four GET requests of a fake service with XML built on the fly: one lists the ids and
 * names that the entries refer to, the other three give daily figures for API calls, table sizes
 * and clicks. The handlers of the daily figures read the clock, turn the query into a list of days
 * and pass that list to a builder, which writes its entries day by day. Nothing is stored or
 * random: the figures come from integer arithmetic on ids and dates.
 */
#include "demoorganisation.h"

#include "fakeservice.h"

#include <QDate>

// Usage statistics of the demo organisation over the four weeks before now,
// for its administrator's analytics pages: a function of the day, the same
// on every run.

namespace {

// Sets both the length of the window and the starting age in databaseEntries, so a change here
// also shifts the table sizes.
int const statisticsDays = 28;

// The id ties an entry to its name and also feeds the formulas below, so renumbering a row changes
// the figures.
struct Named
{
    int id;
    char const *name;
};

Named const apps[] = {{1, "Quorvane desktop"}, {2, "Quorvane web"}, {3, "Integration pull"}};
Named const users[] = {{1, "demo"}, {2, "grower"}};
Named const methods[] = {{1, "GET"}, {2, "PUT"}, {3, "POST"}};
Named const requestTypes[] = {{1, "Device"}, {2, "DeviceTransformation"}, {3, "Setups"}, {4, "StatisticsClicks"}};
// Numbers must stay above 100, because databaseEntries multiplies device - 100 into the base size.
int const devices[] = {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113};

QByteArray day(QDate const &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
}

// The days a statistics query asks for, within the held four weeks. "before"
// and "after" leave the named day out.
QList<QDate> queryDays(FakeRequest const &r, QDate const &today)
{
    // Both ends count, hence the minus one: today and the 27 days before it.
    QDate first = today.addDays(-(statisticsDays - 1));
    QDate last = today;
    auto read = [&r](char const *name) {
        return QDate::fromString(r.queryValue(QLatin1String(name)), QStringLiteral("yyyy-MM-dd"));
    };
    // Each bound can only narrow the window, and text that does not parse as a date leaves it
    // alone. Counting the held days 1 to 28, after=10 with before=14 gives 11, 12 and 13.
    if (read("from").isValid())
        first = qMax(first, read("from"));
    if (read("after").isValid())
        first = qMax(first, read("after").addDays(1));
    if (read("till").isValid())
        last = qMin(last, read("till"));
    if (read("before").isValid())
        last = qMin(last, read("before").addDays(-1));
    QList<QDate> days;
    // If the bounds cross or miss the window, the loop never runs and the reply is a root element
    // with no entries.
    for (QDate d = first; d <= last; d = d.addDays(1))
        days.append(d);
    return days;
}

QByteArray ids()
{
    QByteArray xml = "<StatisticsApiIds>";
    // The array arrives as a pointer without its length, so the counts passed below must match the
    // tables: too high reads past the end, too low drops names. Names go in unescaped and must
    // hold no XML special characters.
    auto add = [&xml](char const *element, Named const *named, int count) {
        for (int i = 0; i < count; ++i)
            xml += QByteArray("<") + element + " Id=\"" + QByteArray::number(named[i].id) + "\" Name=\""
                + named[i].name + "\"></" + element + ">";
    };
    add("StatisticsApiAppId", apps, 3);
    add("StatisticsApiUserId", users, 2);
    add("StatisticsApiMethodId", methods, 3);
    add("StatisticsApiRequestTypeId", requestTypes, 4);
    return xml + "</StatisticsApiIds>";
}

QByteArray apiEntries(QList<QDate> const &days)
{
    QByteArray xml = "<StatisticsApi>";
    for (QDate const &date : days) {
        // Julian day modulo 7 is the weekday, with 0 for Monday, so these figures repeat every
        // week.
        int const d = int(date.toJulianDay() % 7);
        for (Named const &app : apps)
            for (Named const &user : users)
                for (Named const &type : requestTypes) {
                    int const method = type.id == 4 ? 2 : 1;
                    // Ranges from 20 to 109. App 1, user 1 and type 1 on a Monday give 31 + 17 + 7
                    // = 55, so 75.
                    int const count = 20 + ((app.id * 31 + user.id * 17 + type.id * 7 + d * 13) % 90);
                    int const size = 200 + type.id * 150 + d * 10;
                    int const response = 1500 * type.id + d * 300 + app.id * 100;
                    int const timing = 40 + type.id * 25 + d * 3 + user.id * 5;
                    xml += "<StatisticsApiEntry Date=\"" + day(date) + "\" AppId=\"" + QByteArray::number(app.id)
                        + "\" UserId=\"" + QByteArray::number(user.id) + "\" MethodId=\"" + QByteArray::number(method)
                        + "\" RequestTypeId=\"" + QByteArray::number(type.id) + "\" Count=\"" + QByteArray::number(count);
                    // Starts by closing the quote of the previous attribute and leaves its own
                    // last value open. The calls therefore chain in any order, and the end of the
                    // entry closes the last quote.
                    auto quantity = [&xml](char const *name, int typical) {
                        xml += QByteArray("\" ") + name + "Min=\"" + QByteArray::number(typical / 3) + "\" " + name
                            + "Max=\"" + QByteArray::number(typical * 3) + "\" " + name + "Avg=\""
                            + QByteArray::number(typical) + "\" " + name + "Total=\"" + QByteArray::number(typical * 40);
                    };
                    quantity("RequestSize", size);
                    quantity("ResponseSize", response);
                    quantity("Timing", timing);
                    xml += "\"></StatisticsApiEntry>";
                }
    }
    return xml + "</StatisticsApi>";
}

QByteArray databaseEntries(QList<QDate> const &days, QDate const &today)
{
    QByteArray xml = "<StatisticsDatabase>";
    auto entry = [&xml](QDate const &date, QByteArray const &table, qint64 bytes) {
        xml += "<StatisticsDatabaseEntry Date=\"" + day(date) + "\" TableName=\"" + table + "\" Size=\""
            + QByteArray::number(bytes) + "\"></StatisticsDatabaseEntry>";
    };
    for (QDate const &date : days) {
        // Every table grows a little each day.
        qint64 const age = statisticsDays - date.daysTo(today);
        // Age runs from 1 on the oldest held day to 28 today. As a qint64 it also keeps the
        // products below in 64 bits.
        entry(date, "users", 2 * 1048576 + age * 4096);
        entry(date, "setups", 5 * 1048576 + age * 20480);
        for (int device : devices) {
            // Device 101 starts from 3 MiB and adds 6 * 65536 bytes per day of age; higher numbers
            // start larger and grow faster.
            qint64 const base = qint64(device - 100) * 3 * 1048576;
            entry(date, "device_" + QByteArray::number(device), base + age * (device - 95) * 65536);
            entry(date, "device_" + QByteArray::number(device) + "_transformation_1", base / 2 + age * 32768);
        }
    }
    return xml + "</StatisticsDatabase>";
}

QByteArray clickEntries(QList<QDate> const &days)
{
    QByteArray xml = "<StatisticsClicks>";
    for (QDate const &date : days) {
        bool const weekend = date.dayOfWeek() >= 6;
        for (Named const &user : users) {
            // Weekends give a flat 5 or 10 clicks, weekdays 120 to 299. For user 1 on Julian day
            // 2460000, a Friday, the remainder is 173, so 293.
            int const clicks = weekend ? 5 * user.id : 120 + int((date.toJulianDay() * 37 + user.id * 53) % 180);
            xml += "<StatisticsClicksEntry Date=\"" + day(date) + "\" UserId=\"" + QByteArray::number(user.id)
                + "\" ClickCount=\"" + QByteArray::number(clicks) + "\"></StatisticsClicksEntry>";
        }
    }
    return xml + "</StatisticsClicks>";
}

} // namespace

void DemoOrganisation::installStatistics(FakeService &service, Clock clock)
{
    service.on("GET", QStringLiteral("StatisticsApiIds"), [](FakeRequest const &, QRegularExpressionMatch const &) {
        return FakeService::ok(FakeService::reply(QStringLiteral("StatisticsApiIdsGet"), ids()));
    });
    // The clock is captured by value, since the parameter ends with this call, and is read per
    // request, so the window moves on with the date.
    service.on("GET", QStringLiteral("StatisticsApi"), [clock](FakeRequest const &r, QRegularExpressionMatch const &) {
        QDate const today = clock().date();
        return FakeService::ok(FakeService::reply(QStringLiteral("StatisticsApiGet"), apiEntries(queryDays(r, today))));
    });
    service.on("GET", QStringLiteral("StatisticsDatabase"), [clock](FakeRequest const &r, QRegularExpressionMatch const &) {
        // Read once and used twice, so the window and the ages agree even if midnight passes in
        // between.
        QDate const today = clock().date();
        return FakeService::ok(FakeService::reply(QStringLiteral("StatisticsDatabaseGet"),
                                                  databaseEntries(queryDays(r, today), today)));
    });
    service.on("GET", QStringLiteral("StatisticsClicks"), [clock](FakeRequest const &r, QRegularExpressionMatch const &) {
        QDate const today = clock().date();
        return FakeService::ok(FakeService::reply(QStringLiteral("StatisticsClicksGet"), clickEntries(queryDays(r, today))));
    });
}
