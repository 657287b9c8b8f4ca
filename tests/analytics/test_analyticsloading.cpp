/*
 * Pins the query strings that bring the held data up to what the time bar covers, worked out from
 * four values: the bar's two ends and the held span's two ends. Each _data function lists rows of
 * texts; its partner turns them into dates and compares the whole list, so the order of the pieces
 * counts too. An empty text stands for an end that is not held. serverLogSpan closes the circle by
 * taking the span from a filled Log and passing it back to the range function.
 */
#include "analyticsfixtures.h"
#include "analyticsloading.h"
#include "localzone.h"
#include "log.h"

// What the analytics pages ask for as the time bar moves: the server log by
// date-times against the held lines of device 0, the statistics pages by
// days against the held days, with the last held day fetched again.
class TestAnalyticsLoading : public QObject
{
    Q_OBJECT

private slots:
    void serverLog_data();
    void serverLog();
    void serverLogLive_data();
    void serverLogLive();
    void serverLogSpan();
    void statistics_data();
    void statistics();

private:
    // Amsterdam: 2024-03-31 skips 02:00-03:00 local time.
    LocalZone m_zone{"Europe/Amsterdam"};
};

// An empty text parses to an invalid QDateTime, which is how the tables say that nothing is held.
// The result is in local time, so the zone of the test class decides what a clock time near the
// change means.
static QDateTime at(QString const &text)
{
    return QDateTime::fromString(text, "yyyy-MM-dd hh:mm");
}

static QDate day(QString const &text)
{
    return QDate::fromString(text, "yyyy-MM-dd");
}

void TestAnalyticsLoading::serverLog_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("till");
    QTest::addColumn<QString>("earliest"); // "" nothing held
    QTest::addColumn<QString>("latest");
    QTest::addColumn<QStringList>("ranges");

    QTest::newRow("nothing held") << "2024-03-05 10:00" << "2024-03-05 12:30" << "" << ""
        << QStringList{"&from=2024-03-05+10:00:00&till=2024-03-05+12:30:00"};
    // One valid end gives no span: the range is asked whole, just as with nothing held.
    QTest::newRow("only one end held") << "2024-03-05 10:00" << "2024-03-05 12:30" << "2024-03-05 11:00" << ""
        << QStringList{"&from=2024-03-05+10:00:00&till=2024-03-05+12:30:00"};
    // The bar starts at 11:00, inside the span of 10:00 to 12:15, so only the part after the
    // newest line is missing.
    QTest::newRow("an hour later") << "2024-03-05 11:00" << "2024-03-05 13:00" << "2024-03-05 10:00"
        << "2024-03-05 12:15" << QStringList{"&after=2024-03-05+12:15:00&till=2024-03-05+13:00:00"};
    QTest::newRow("inside the span") << "2024-03-05 10:30" << "2024-03-05 12:00" << "2024-03-05 10:00"
        << "2024-03-05 12:15" << QStringList{};
    // Both ends count as held: a bar that ends exactly on the newest line asks nothing.
    QTest::newRow("span exactly") << "2024-03-05 10:00" << "2024-03-05 12:15" << "2024-03-05 10:00"
        << "2024-03-05 12:15" << QStringList{};
    QTest::newRow("both sides, before first") << "2024-03-04 08:00" << "2024-03-06 18:00" << "2024-03-05 10:00"
        << "2024-03-05 12:15"
        << QStringList{"&from=2024-03-04+08:00:00&before=2024-03-05+10:00:00",
                       "&after=2024-03-05+12:15:00&till=2024-03-06+18:00:00"};
    // The request starts at the span's end on the 5th, not at the bar's start on the 7th. The held
    // lines thus stay one span, without a gap that two ends alone could not describe.
    QTest::newRow("range after the span adjoins it") << "2024-03-07 00:00" << "2024-03-08 00:00"
        << "2024-03-05 10:00" << "2024-03-05 12:15"
        << QStringList{"&after=2024-03-05+12:15:00&till=2024-03-08+00:00:00"};
    QTest::newRow("range before the span adjoins it") << "2024-03-01 00:00" << "2024-03-02 00:00"
        << "2024-03-05 10:00" << "2024-03-05 12:15"
        << QStringList{"&from=2024-03-01+00:00:00&before=2024-03-05+10:00:00"};
    // The bar starts before the skipped hour and the held lines lie after it; the texts keep the
    // local clock times and are not shifted by an hour.
    QTest::newRow("daylight saving day, local times") << "2024-03-31 01:30" << "2024-03-31 04:00"
        << "2024-03-31 03:10" << "2024-03-31 03:20"
        << QStringList{"&from=2024-03-31+01:30:00&before=2024-03-31+03:10:00",
                       "&after=2024-03-31+03:20:00&till=2024-03-31+04:00:00"};
}

void TestAnalyticsLoading::serverLog()
{
    QFETCH(QString, from);
    QFETCH(QString, till);
    QFETCH(QString, earliest);
    QFETCH(QString, latest);
    QFETCH(QStringList, ranges);
    QCOMPARE(AnalyticsLoading::serverLogRanges(at(from), at(till), at(earliest), at(latest)), ranges);
}

// A live request has no end. With lines held it goes on after the newest of them; without, it
// begins at the bar's start, 09:00 in serverLogLive.
void TestAnalyticsLoading::serverLogLive_data()
{
    QTest::addColumn<QString>("earliest");
    QTest::addColumn<QString>("latest");
    QTest::addColumn<QString>("range");
    QTest::newRow("lines held") << "2024-03-05 10:00" << "2024-03-05 12:15" << "&after=2024-03-05+12:15:00";
    QTest::newRow("nothing held") << "" << "" << "&from=2024-03-05+09:00:00";
}

void TestAnalyticsLoading::serverLogLive()
{
    QFETCH(QString, earliest);
    QFETCH(QString, latest);
    QFETCH(QString, range);
    QCOMPARE(AnalyticsLoading::serverLogLiveRange(at("2024-03-05 09:00"), at(earliest), at(latest)), range);
}

void TestAnalyticsLoading::serverLogSpan()
{
    Log log;
    QVERIFY(!AnalyticsLoading::serverLogEarliest(log).isValid());
    QVERIFY(!AnalyticsLoading::serverLogLatest(log).isValid());
    // A line of another device is held but does not widen the span.
    log.add(5, at("2024-03-05 08:00"), LogItem::Info, "other device");
    QVERIFY(!AnalyticsLoading::serverLogLatest(log).isValid());
    log.add(0, at("2024-03-05 10:00"), LogItem::Warning, "a");
    log.add(0, at("2024-03-05 12:15"), LogItem::Error, "b");
    log.add(5, at("2024-03-05 20:00"), LogItem::Info, "other device");
    QCOMPARE(AnalyticsLoading::serverLogEarliest(log), at("2024-03-05 10:00"));
    QCOMPARE(AnalyticsLoading::serverLogLatest(log), at("2024-03-05 12:15"));
    // The bar of 10:00 to 12:00 lies inside the span of device 0, so nothing is asked; the lines
    // of device 5 at 08:00 and 20:00 have moved neither end.
    QCOMPARE(AnalyticsLoading::serverLogRanges(at("2024-03-05 10:00"), at("2024-03-05 12:00"),
                                               AnalyticsLoading::serverLogEarliest(log),
                                               AnalyticsLoading::serverLogLatest(log)),
             QStringList{});
}

void TestAnalyticsLoading::statistics_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("till");
    QTest::addColumn<QString>("first"); // "" nothing held
    QTest::addColumn<QString>("last");
    QTest::addColumn<QStringList>("ranges");

    QTest::newRow("nothing held") << "2024-02-25" << "2024-03-10" << "" << ""
        << QStringList{"&from=2024-02-25&till=2024-03-10"};
    // The bar reaches past the last held day, so the second piece starts after that day itself,
    // 03-07. In the next row the bar ends on it, and the piece starts a day earlier to bring it
    // again.
    QTest::newRow("wider on both sides") << "2024-02-25" << "2024-03-10" << "2024-03-03" << "2024-03-07"
        << QStringList{"&from=2024-02-25&before=2024-03-03", "&after=2024-03-07&till=2024-03-10"};
    QTest::newRow("ends on the last held day") << "2024-03-01" << "2024-03-07" << "2024-03-03" << "2024-03-07"
        << QStringList{"&from=2024-03-01&before=2024-03-03", "&after=2024-03-06&till=2024-03-07"};
    QTest::newRow("inside, ends on the last held day") << "2024-03-04" << "2024-03-07" << "2024-03-03"
        << "2024-03-07" << QStringList{"&after=2024-03-06&till=2024-03-07"};
    // The bar ends one day before the last held day, so that day is not fetched again.
    QTest::newRow("inside") << "2024-03-04" << "2024-03-06" << "2024-03-03" << "2024-03-07" << QStringList{};
    QTest::newRow("from the first held day") << "2024-03-03" << "2024-03-05" << "2024-03-03" << "2024-03-07"
        << QStringList{};
    QTest::newRow("single held day") << "2024-03-05" << "2024-03-05" << "2024-03-05" << "2024-03-05"
        << QStringList{"&from=2024-03-05&before=2024-03-05"};
    QTest::newRow("wholly before") << "2024-02-01" << "2024-02-10" << "2024-03-03" << "2024-03-07"
        << QStringList{"&from=2024-02-01&before=2024-03-03"};
    QTest::newRow("ends on the first held day") << "2024-03-01" << "2024-03-03" << "2024-03-03" << "2024-03-07"
        << QStringList{"&from=2024-03-01&before=2024-03-03"};
    QTest::newRow("starts before, ends inside") << "2024-03-01" << "2024-03-05" << "2024-03-03"
        << "2024-03-07" << QStringList{"&from=2024-03-01&before=2024-03-03"};
    QTest::newRow("wholly after") << "2024-03-10" << "2024-03-12" << "2024-03-03" << "2024-03-07"
        << QStringList{"&after=2024-03-07&till=2024-03-12"};
    // Days are counted by the calendar: the 23 hours of 03-31 make no difference to the days named
    // on either side.
    QTest::newRow("across daylight saving") << "2024-03-30" << "2024-04-01" << "2024-03-31" << "2024-03-31"
        << QStringList{"&from=2024-03-30&before=2024-03-31", "&after=2024-03-31&till=2024-04-01"};
}

void TestAnalyticsLoading::statistics()
{
    QFETCH(QString, from);
    QFETCH(QString, till);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QStringList, ranges);
    QCOMPARE(AnalyticsLoading::statisticsRanges(day(from), day(till), day(first), day(last)), ranges);
}

QUORVANE_ANALYTICS_TEST_MAIN(TestAnalyticsLoading)
#include "test_analyticsloading.moc"
