/*
 * Feeds small XML replies to the analytics model and checks what it then holds, shows and adds up.
 * Most cases take the same path: reply() or a literal builds the text, parseReply() merges it into
 * an AnalyticsApi by day, and setCurrentDate() picks the day whose entries become the table rows.
 * From there columnTexts() reads the model or the proxy on top of it, while calculateStatistics()
 * fills the series directly from the held days. Names and filters are plain members, so the tests
 * call setCurrentDate() again after changing them. Each test builds its own model, so no state
 * passes between them.
 */
#include "analyticsapi.h"
#include "analyticsfixtures.h"
#include "localzone.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

// Interface statistics: day replacement and order, the values as read, the
// table of one day, day aggregates, and the name filters and sorting.
class TestAnalyticsApi : public QObject
{
    Q_OBJECT

private slots:
    void daysReplacedAndInserted();
    void valuesAsRead();
    // QtTest calls the slot with the _data suffix first and then runs its namesake once per row.
    // The pair must keep matching names, and each QFETCH must match a column's name and type.
    void quantitiesCutTowardZero_data();
    void quantitiesCutTowardZero();
    void table();
    void aggregates();
    void aggregatesOfLargeDays_data();
    void aggregatesOfLargeDays();
    void proxy();
    void filterFollowsReloadedNames_data();
    void filterFollowsReloadedNames();
    void daySecondsAcrossDaylightSaving();
    void announcedChanges();
};

// A reply of entries given as "date key count" ("2024-05-10 1_2_3_4 7").
static QString reply(QStringList const &entries, QString const &extra = QString())
{
    // Each entry needs a date and four ids joined by underscores, because at() demands that they
    // exist. Only the count may be left out and then becomes 1: "2024-05-10 1_1_1_1" gives
    // Count="1".
    QString text = "<StatisticsApi>";
    for (QString const &entry : entries) {
        QStringList const p = entry.split(' ');
        QStringList const ids = p.at(1).split('_');
        // All seven values go into one arg() call, which fills the markers in a single pass, so a
        // percent sign in extra would not be taken for another marker.
        text += QString("<StatisticsApiEntry Date=\"%1\" AppId=\"%2\" UserId=\"%3\" MethodId=\"%4\" "
                        "RequestTypeId=\"%5\" Count=\"%6\" %7/>")
                    .arg(p.at(0), ids.at(0), ids.at(1), ids.at(2), ids.at(3), p.value(2, "1"), extra);
    }
    return text + "</StatisticsApi>";
}

// dates() returns one date per entry, not per day, so a day with three entries appears three times
// and the list shows both order and run lengths. Only the day number is kept, so the entries under
// test have to stay within one month.
static QStringList heldDays(AnalyticsApi const &api)
{
    QStringList days;
    for (QDate const &d : api.dates(QDate(2000, 1, 1), QDate(2100, 1, 1)))
        days << d.toString("dd");
    return days;
}

void TestAnalyticsApi::daysReplacedAndInserted()
{
    AnalyticsApi api;
    QSignalSpy resets(&api, &QAbstractItemModel::modelReset);
    QVERIFY(!api.actualFromDate().isValid());
    QVERIFY(!api.actualTillDate().isValid());
    QVERIFY(parseReply(&api, reply({"2024-05-10 1_1_1_1", "2024-05-10 1_1_1_2", "2024-05-11 1_1_1_1",
                                    "2024-05-12 1_1_1_1"})));
    QCOMPARE(resets.count(), 1);
    // The two entries of 10 May give "10" twice. Later steps rely on these run lengths when they
    // skip a fixed number of items with mid().
    QCOMPARE(heldDays(api), (QStringList{"10", "10", "11", "12"}));

    // A held day is replaced in place, whatever the number of its entries.
    QVERIFY(parseReply(&api, reply({"2024-05-11 2_2_2_2", "2024-05-11 2_2_2_3", "2024-05-11 2_2_2_4"})));
    QCOMPARE(heldDays(api), (QStringList{"10", "10", "11", "11", "11", "12"}));
    // Days before the held ones go in front, in order.
    QVERIFY(parseReply(&api, reply({"2024-05-05 1_1_1_1", "2024-05-06 1_1_1_1", "2024-05-07 1_1_1_1"})));
    QCOMPARE(heldDays(api).mid(0, 4), (QStringList{"05", "06", "07", "10"}));
    // The last held day again, then new days: behind it.
    QVERIFY(parseReply(&api, reply({"2024-05-12 3_3_3_3", "2024-05-13 1_1_1_1", "2024-05-14 1_1_1_1"})));
    // By now 05, 06 and 07 take one place each, 10 takes two and 11 takes three, so 12 May starts
    // at index 8. It still appears once, which shows that the repeated day was replaced and not
    // appended.
    QCOMPARE(heldDays(api).mid(8), (QStringList{"12", "13", "14"}));
    // A reply that starts after the last held day keeps the order too.
    QVERIFY(parseReply(&api, reply({"2024-05-16 1_1_1_1", "2024-05-17 1_1_1_1"})));
    QCOMPARE(heldDays(api).mid(8), (QStringList{"12", "13", "14", "16", "17"}));
    QCOMPARE(api.actualFromDate(), QDate(2024, 5, 5));
    QCOMPARE(api.actualTillDate(), QDate(2024, 5, 17));
    // A day between the held ones goes in at its place.
    QVERIFY(parseReply(&api, reply({"2024-05-08 1_1_1_1"})));
    QCOMPARE(heldDays(api).mid(0, 5), (QStringList{"05", "06", "07", "08", "10"}));

    // An invalid date changes nothing, not even where the next entry goes.
    int const before = api.entryCount();
    // 30 February does not exist, yet parseReply() still reports success: a bad date costs its own
    // entry, not the whole reply.
    QVERIFY(parseReply(&api, reply({"2024-02-30 1_1_1_1"})));
    QCOMPARE(api.entryCount(), before);
    // A day listed twice keeps its later run.
    QVERIFY(parseReply(&api, reply({"2024-05-20 1_1_1_1", "2024-05-20 1_1_1_2", "2024-05-21 1_1_1_1",
                                    "2024-05-20 9_9_9_9"})));
    api.setCurrentDate(QDate(2024, 5, 20));
    // The first run of 20 May had two entries, then 21 May came between, then 9_9_9_9. Only the
    // last run remains, so a day that comes back within one reply is replaced just as it would be
    // by a later reply.
    QCOMPARE(columnTexts(api, 0), QStringList{"9_9_9_9"});
    QCOMPARE(api.datesInSeconds(QDate(2024, 5, 20), QDate(2024, 5, 21)),
             (QVector<double>{1716163200, 1716249600}));
    QCOMPARE(api.dates(QDate(2024, 5, 10), QDate(2024, 5, 10)),
             (QVector<QDate>{QDate(2024, 5, 10), QDate(2024, 5, 10)}));

    resets.clear();
    api.clear();
    QCOMPARE(resets.count(), 1);
    QCOMPARE(api.entryCount(), 0);
    QCOMPARE(api.rowCount(), 0);
    QCOMPARE(api.appFilter, QString("All"));
    QCOMPARE(api.requestTypeFilter, QString("All"));
}

void TestAnalyticsApi::valuesAsRead()
{
    AnalyticsApi api;
    // Count and the quantities are read by different rules. "7.0" is no whole number, so Count
    // reads 0, while "12.9" in a quantity is cut to 12 and "1e3" reads 1000. The unreadable "x"
    // and absent attributes give 0, and the Other element makes no row.
    QVERIFY(parseReply(&api, "<StatisticsApi><StatisticsApiEntry Date=\"2024-05-10\" AppId=\"3\" UserId=\"17\" "
                             "MethodId=\"5\" RequestTypeId=\"2\" Count=\"7.0\" RequestSizeMin=\"12.9\" "
                             "RequestSizeMax=\"-3.5\" RequestSizeAvg=\"512.99\" RequestSizeTotal=\"x\" "
                             "ResponseSizeMin=\"1e3\" TimingTotal=\"4\"/><Other Date=\"2024-05-10\"/>"
                             "</StatisticsApi>"));
    api.setCurrentDate(QDate(2024, 5, 10));
    QCOMPARE(api.rowCount(), 1);
    QStringList row;
    for (int c = 0; c < 18; ++c)
        row << api.index(0, c).data().toString();
    // The first column joins the ids in the order app, user, method, request type. The count
    // follows in column 5, then minimum, maximum, average and total for request sizes (6 to 9),
    // response sizes (10 to 13) and timings (14 to 17).
    QCOMPARE(row, (QStringList{"3_17_5_2", "3", "17", "5", "2", "0", "12", "-3", "512", "0", "1000", "0", "0",
                               "0", "0", "0", "0", "4"}));
    // Quantities reach the views as numbers, although they are whole after the cut. A text here
    // would make a sort by value compare character by character.
    QCOMPARE(api.index(0, 8).data().type(), QVariant::Double);

    api.appNames = {{3, "Quorvane"}};
    // An empty name counts as no name: the cell shows the id 17 instead of a blank.
    api.userNames = {{17, ""}};
    // Assigning to the name maps sends no signal. Choosing the day again resets the model, and
    // that makes attached views read the names anew.
    api.setCurrentDate(QDate(2024, 5, 10));
    QCOMPARE(api.index(0, 1).data().toString(), QString("Quorvane"));
    QCOMPARE(api.index(0, 2).data().toString(), QString("17"));
    // Missing ids read 0.
    QVERIFY(parseReply(&api, "<StatisticsApi><StatisticsApiEntry Date=\"2024-05-11\"/></StatisticsApi>"));
    api.setCurrentDate(QDate(2024, 5, 11));
    QCOMPARE(api.index(0, 0).data().toString(), QString("0_0_0_0"));
}

void TestAnalyticsApi::quantitiesCutTowardZero_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("fraction") << "12.9" << "12";
    QTest::newRow("negative") << "-3.5" << "-3";
    QTest::newRow("just below one") << "0.999999" << "0";
    // The expected text has no sign. Truncating a double alone would leave negative zero, which
    // prints as "-0".
    QTest::newRow("below zero") << "-0.5" << "0";
    QTest::newRow("nine digits") << "123456789.75" << "123456789";
    QTest::newRow("ten digits") << "1234567890.5" << "1234567890";
    // Read as the nearest double first, which is 3.
    QTest::newRow("nines beyond a double") << "2.99999999999999999999" << "3";
    QTest::newRow("exponent") << "2.5e2" << "250";
    QTest::newRow("plus sign") << "+4.5" << "4";
    // Values outside the range of a 32-bit int stop at its nearest limit, here and in the next
    // row, instead of wrapping round.
    QTest::newRow("above the range") << "3000000000" << "2147483647";
    QTest::newRow("below the range") << "-3000000000.5" << "-2147483648";
    QTest::newRow("point without digits") << "7." << "7";
    QTest::newRow("not a number") << "12a" << "0";
    QTest::newRow("empty") << "" << "0";
}

void TestAnalyticsApi::quantitiesCutTowardZero()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    AnalyticsApi api;
    // The same quantity early and late in the element, the rest in another order.
    QVERIFY(parseReply(&api, QString("<StatisticsApi><StatisticsApiEntry TimingTotal=\"%1\" Count=\"2\" "
                                     "RequestSizeMin=\"%1\" Date=\"2024-05-10\" UserId=\"17\" AppId=\"3\"/>"
                                     "</StatisticsApi>").arg(text)));
    api.setCurrentDate(QDate(2024, 5, 10));
    QCOMPARE(api.rowCount(), 1);
    QCOMPARE(api.index(0, 6).data().toString(), shown);
    QCOMPARE(api.index(0, 17).data().toString(), shown);
    QCOMPARE(api.index(0, 0).data().toString(), QString("3_17_0_0"));
    QCOMPARE(api.index(0, 5).data().toString(), QString("2"));
}

void TestAnalyticsApi::table()
{
    AnalyticsApi api;
    // The tester stays attached for the whole test and checks the model's signals and indexes at
    // every change, reporting breaches as test failures.
    QAbstractItemModelTester tester(&api, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(api.rowCount(), 0);
    QVERIFY(!api.index(0, 0).data().isValid());
    QVERIFY(parseReply(&api, reply({"2024-05-10 1_1_1_1", "2024-05-11 1_1_1_2 5", "2024-05-11 1_1_1_3 6"})));
    QCOMPARE(api.rowCount(), 0); // no day chosen yet
    api.setCurrentDate(QDate(2024, 5, 11));
    QCOMPARE(api.rowCount(), 2);
    // Both values are positions among the entries of all held days, and the last one is inclusive.
    // 10 May holds entry 0, so 11 May covers 1 to 2 and table row 0 is entry 1.
    QCOMPARE(api.currentFirstRow, 1);
    QCOMPARE(api.currentLastRow, 2);
    QCOMPARE(columnTexts(api, 5), (QStringList{"5", "6"}));
    QCOMPARE(api.columnCount(), 18);
    QVERIFY(!api.index(2, 0).isValid());
    QVERIFY(!api.index(0, 18).isValid());
    QCOMPARE(api.index(0, 3).data(Qt::FontRole).value<QFont>(), smallerFont());
    QVERIFY(!api.index(0, 3).data(Qt::TextAlignmentRole).isValid());
    QVERIFY(!api.index(0, 3).data(Qt::ToolTipRole).isValid());
    QCOMPARE(api.flags(api.index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // setData() reports success but stores nothing; the next line still finds the old key. The
    // flags above do not include editing either.
    QVERIFY(api.setData(api.index(0, 0), "x"));
    QCOMPARE(api.index(0, 0).data().toString(), QString("1_1_1_2"));

    QStringList titles;
    for (int c = 0; c < 18; ++c)
        titles << api.headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, (QStringList{"Index", "App", "User", "Method", "Req Type", "#", "Req Min", "Req Max",
                                  "Req Avg", "Req Tot", "Res Min", "Res Max", "Res Avg", "Res Tot",
                                  "Time Min", "Time Max", "Time Avg", "Time Tot"}));
    // Row headers have no text but do answer the font role, so the two roles have to be handled
    // separately.
    QVERIFY(!api.headerData(0, Qt::Vertical).isValid());
    QCOMPARE(api.headerData(0, Qt::Vertical, Qt::FontRole).value<QFont>(), smallerFont());

    api.setCurrentDate(QDate(2024, 5, 12));
    QCOMPARE(api.rowCount(), 0);
}

void TestAnalyticsApi::aggregates()
{
    AnalyticsApi api;
    // Attributes missing from both a and b, such as the response sizes, read 0 and lead to zero
    // series below.
    QString const a = "RequestSizeMin=\"120\" RequestSizeMax=\"500\" RequestSizeAvg=\"301\" RequestSizeTotal=\"3000\" "
                      "TimingAvg=\"3\" TimingMin=\"7\"";
    QString const b = "RequestSizeMin=\"80\" RequestSizeMax=\"900\" RequestSizeAvg=\"200\" RequestSizeTotal=\"1000\" "
                      "TimingAvg=\"4\" TimingMin=\"9\"";
    QString text = "<StatisticsApi>"
                   "<StatisticsApiEntry Date=\"2024-05-10\" AppId=\"1\" UserId=\"1\" MethodId=\"1\" RequestTypeId=\"1\" Count=\"2\" " + a + "/>"
                   "<StatisticsApiEntry Date=\"2024-05-10\" AppId=\"1\" UserId=\"1\" MethodId=\"1\" RequestTypeId=\"2\" Count=\"3\" " + b + "/>"
                   "<StatisticsApiEntry Date=\"2024-05-10\" AppId=\"9\" UserId=\"9\" MethodId=\"9\" RequestTypeId=\"9\" Count=\"100\"/>"
                   "<StatisticsApiEntry Date=\"2024-05-12\" AppId=\"1\" UserId=\"1\" MethodId=\"1\" RequestTypeId=\"1\" Count=\"4\" " + a + "/>"
                   "</StatisticsApi>";
    QVERIFY(parseReply(&api, text));
    // 7_7_7_7 matches no entry and must leave no trace: a zero counted for it would pull the
    // minimum of 10 May from 80 down to 0. The entry 9_9_9_9 with Count 100 is not asked for and
    // stays out of the sum.
    api.calculateStatistics({"1_1_1_1", "1_1_1_2", "7_7_7_7"}, QDate(2024, 5, 9), QDate(2024, 5, 13));
    // 9, 11 and 13 May lie in the range but hold no entries, so they get no point at all.
    QCOMPARE(api.daySeries(), (QVector<QDate>{QDate(2024, 5, 10), QDate(2024, 5, 12)}));
    // These are the UTC midnights of 10 and 12 May. The seconds follow the local time zone, so the
    // numbers hold only while the tests run in UTC.
    QCOMPARE(api.daySecondsSeries(), (QVector<double>{1715299200, 1715472000}));
    QCOMPARE(api.countSeries(), (QVector<double>{5, 4}));
    QCOMPARE(api.requestSizeMinSeries(), (QVector<double>{80, 120}));
    QCOMPARE(api.requestSizeMaxSeries(), (QVector<double>{900, 500}));
    // The average is the plain mean of the matched entries' averages, cut to a whole number: (301
    // + 200) / 2 = 250.5 gives 250. It is not weighted by Count, which would give (2 * 301 + 3 *
    // 200) / 5 = 240.4.
    QCOMPARE(api.requestSizeAvgSeries(), (QVector<double>{250, 301}));
    QCOMPARE(api.requestSizeTotalSeries(), (QVector<double>{4000, 3000}));
    QCOMPARE(api.timingAvgSeries(), (QVector<double>{3, 3})); // (3 + 4) / 2 cut to 3
    QCOMPARE(api.timingMinSeries(), (QVector<double>{7, 7}));
    QCOMPARE(api.responseSizeTotalSeries(), (QVector<double>{0, 0}));
    QCOMPARE(api.timingMaxSeries().size(), 2);

    // No keys: a point of zeros for every day with entries.
    api.calculateStatistics({}, QDate(2024, 5, 10), QDate(2024, 5, 12));
    QCOMPARE(api.countSeries(), (QVector<double>{0, 0}));
    QCOMPARE(api.requestSizeMinSeries(), (QVector<double>{0, 0}));
    // The first day is handled even when the last lies before it.
    api.calculateStatistics({"9_9_9_9"}, QDate(2024, 5, 10), QDate(2024, 5, 1));
    QCOMPARE(api.countSeries(), QVector<double>{100});
    api.calculateStatistics({"9_9_9_9"}, QDate(2024, 5, 13), QDate(2024, 5, 20));
    QVERIFY(api.daySecondsSeries().isEmpty());
    // Keys match as texts: a padded or signed id is another key; a key
    // given twice counts twice.
    api.calculateStatistics({"09_9_9_9", "+9_9_9_9", "9_9_9", "9_9_9_9_9", "1_1_1_2", "1_1_1_2"},
                            QDate(2024, 5, 10), QDate(2024, 5, 10));
    // The entry 1_1_1_2 has Count 3, so naming it twice gives 6. It also enters the average twice,
    // (200 + 200) / 2, so the divisor grows with the sum.
    QCOMPARE(api.countSeries(), QVector<double>{6});
    QCOMPARE(api.requestSizeAvgSeries(), QVector<double>{200});
}

// Entry e of a large day: key "e_1_2_3", request sizes min 1000 - e, max 2e,
// average e, total 10e.
static QString largeDayEntry(QString const &date, int e, int count)
{
    // Each arg() fills the lowest marker still open, so the calls must stay in marker order. %2
    // stands twice, as the AppId and as the average.
    return QString("<StatisticsApiEntry Date=\"%1\" AppId=\"%2\" UserId=\"1\" MethodId=\"2\" RequestTypeId=\"3\" "
                   "Count=\"%3\" RequestSizeMin=\"%4\" RequestSizeMax=\"%5\" RequestSizeAvg=\"%2\" "
                   "RequestSizeTotal=\"%6\"/>")
        .arg(date)
        .arg(e)
        .arg(count)
        .arg(1000 - e)
        .arg(2 * e)
        .arg(10 * e);
}

void TestAnalyticsApi::aggregatesOfLargeDays_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<bool>("replaced"); // 11 May read again with one entry
    QTest::addColumn<QStringList>("days");
    QTest::addColumn<QVector<double>>("counts");
    QTest::addColumn<QVector<double>>("minima");
    QTest::addColumn<QVector<double>>("maxima");
    QTest::addColumn<QVector<double>>("averages");
    QTest::addColumn<QVector<double>>("totals");

    QDate const d10(2024, 5, 10), d11(2024, 5, 11), d13(2024, 5, 13);
    // Entries 0 and 299 are the first and last of the ascending run. Counts 1 + 300 make 301, the
    // minimum is 1000 - 299 = 701, the maximum 2 * 299 = 598, and the average 299 / 2 = 149.5 is
    // cut to 149.
    QTest::newRow("both ends of a day") << QStringList{"0_1_2_3", "299_1_2_3"} << d10 << d10 << false
                                        << QStringList{"10"} << QVector<double>{301} << QVector<double>{701}
                                        << QVector<double>{598} << QVector<double>{149}
                                        << QVector<double>{2990};
    // Keys 5 and 250 occur again at the end of 10 May with Count 7777. The expected 257 is 6 +
    // 251, from the first occurrences alone.
    QTest::newRow("a repeated key counts its first entry")
        << QStringList{"5_1_2_3", "250_1_2_3"} << d10 << d10 << false << QStringList{"10"}
        << QVector<double>{257} << QVector<double>{750} << QVector<double>{500} << QVector<double>{127}
        << QVector<double>{2550};
    QTest::newRow("one key over days with a gap")
        << QStringList{"5_1_2_3"} << d10 << d13 << false << QStringList{"10", "11", "13"}
        << QVector<double>{6, 1005, 42} << QVector<double>{995, 995, 995} << QVector<double>{10, 10, 10}
        << QVector<double>{5, 5, 5} << QVector<double>{50, 50, 50};
    // 299 is the highest id, so 300 is just outside. The last key is the held 1_1_2_3 plus an
    // underscore, which must not match. Both days have entries and therefore still get points, all
    // zero.
    QTest::newRow("keys that no entry holds")
        << QStringList{"300_1_2_3", "1_2_3_0", "1_1_2_3_"} << d10 << d11 << false << QStringList{"10", "11"}
        << QVector<double>{0, 0} << QVector<double>{0, 0} << QVector<double>{0, 0} << QVector<double>{0, 0}
        << QVector<double>{0, 0};
    // After the replacement 11 May holds only entry 250 with Count 5. Key 5 finds nothing there,
    // and the average stays 250 and not 125, because only matched entries enter the divisor.
    QTest::newRow("a replaced day counts its new entries")
        << QStringList{"250_1_2_3", "5_1_2_3"} << d10 << d11 << true << QStringList{"10", "11"}
        << QVector<double>{257, 5} << QVector<double>{750, 750} << QVector<double>{500, 500}
        << QVector<double>{127, 250} << QVector<double>{2550, 2500};
    QTest::newRow("a key only the replaced entries held")
        << QStringList{"0_1_2_3"} << d11 << d13 << true << QStringList{"11", "13"} << QVector<double>{0, 0}
        << QVector<double>{0, 0} << QVector<double>{0, 0} << QVector<double>{0, 0} << QVector<double>{0, 0};
}

// Days of hundreds of entries, a key held twice in a day, a day read again
// after the aggregates were taken once.
void TestAnalyticsApi::aggregatesOfLargeDays()
{
    QFETCH(QStringList, keys);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(bool, replaced);

    AnalyticsApi api;
    QString text = "<StatisticsApi>";
    for (int e = 0; e < 300; ++e)
        text += largeDayEntry("2024-05-10", e, e + 1);
    text += largeDayEntry("2024-05-10", 5, 7777) + largeDayEntry("2024-05-10", 250, 7777);
    // 11 May lists the same keys in descending order, so a key's position on one day says nothing
    // about its position on another.
    for (int e = 299; e >= 0; --e)
        text += largeDayEntry("2024-05-11", e, 1000 + e);
    text += largeDayEntry("2024-05-13", 5, 42);
    QVERIFY(parseReply(&api, text + "</StatisticsApi>"));
    // This first run comes before the replacement on purpose: whatever the calculation might keep
    // about the old entries of 11 May must not reach the second run. In the rows without a
    // replacement it shows that a second run rebuilds the series instead of adding to them.
    api.calculateStatistics(keys, first, last);
    if (replaced)
        QVERIFY(parseReply(&api, "<StatisticsApi>" + largeDayEntry("2024-05-11", 250, 5) + "</StatisticsApi>"));

    api.calculateStatistics(keys, first, last);
    QStringList days;
    for (QDate const &day : api.daySeries())
        days << day.toString("dd");
    QTEST(days, "days");
    QTEST(api.countSeries(), "counts");
    QTEST(api.requestSizeMinSeries(), "minima");
    QTEST(api.requestSizeMaxSeries(), "maxima");
    QTEST(api.requestSizeAvgSeries(), "averages");
    QTEST(api.requestSizeTotalSeries(), "totals");
    QCOMPARE(api.responseSizeTotalSeries(), QVector<double>(days.size(), 0));
}

void TestAnalyticsApi::proxy()
{
    AnalyticsApi api;
    AnalyticsApiSortFilterProxyModel proxy(&api);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy.setSourceModel(&api);
    QVERIFY(parseReply(&api, reply({"2024-05-10 4_1_1_1 10", "2024-05-10 9_1_1_1 9", "2024-05-10 0_1_1_1 100",
                                    "2024-05-10 5_1_1_1 2", "2024-05-10 12_1_1_1 3"})));
    QCOMPARE(proxy.rowCount(), 0); // no current day
    // Ids 0 and 12 have rows but no name, while id 6 has a name but no rows. The filter cases
    // below need both kinds.
    api.appNames = {{4, "twin"}, {9, "twin"}, {5, "alpha"}, {6, "beta"}};
    api.setCurrentDate(QDate(2024, 5, 10));
    QCOMPARE(proxy.rowCount(), 5);

    proxy.sort(5, Qt::AscendingOrder);
    // The order is numeric; compared as text, "10" and "100" would come before "2".
    QCOMPARE(columnTexts(proxy, 5), (QStringList{"2", "3", "9", "10", "100"}));
    proxy.sort(1, Qt::AscendingOrder);
    // Apps without a name sort by the id text they show, and digits come before letters.
    QCOMPARE(columnTexts(proxy, 1), (QStringList{"0", "12", "alpha", "twin", "twin"}));

    api.appFilter = "twin";
    api.setCurrentDate(QDate(2024, 5, 10));
    proxy.sort(5, Qt::AscendingOrder);
    QCOMPARE(columnTexts(proxy, 0), (QStringList{"9_1_1_1", "4_1_1_1"}));
    api.appFilter = "beta"; // held by id 6, which has no rows
    api.setCurrentDate(QDate(2024, 5, 10));
    // A known name whose ids have no rows gives an empty table. That differs from the next case: a
    // name that no id bears selects id 0, so the row 0_1_1_1 appears.
    QCOMPARE(proxy.rowCount(), 0);
    api.appFilter = "nobody";
    api.setCurrentDate(QDate(2024, 5, 10));
    QCOMPARE(columnTexts(proxy, 0), QStringList{"0_1_1_1"});
    // The names may change under the filter.
    api.appFilter = "twin";
    // Only the map changes here and the filter text stays "twin". Ids remembered for that text
    // alone would miss 12; the three rows are 4, 9 and 12.
    api.appNames[12] = "twin";
    api.setCurrentDate(QDate(2024, 5, 10));
    QCOMPARE(proxy.rowCount(), 3);
    api.appFilter = "All";
    api.userFilter = "nobody";
    api.setCurrentDate(QDate(2024, 5, 10));
    // An unknown user name also selects id 0, but all entries here have user 1, so nothing passes.
    QCOMPARE(proxy.rowCount(), 0);
}

using Names = QMap<int, QString>;

// A reload of the ids brings a new list of names, which may equal the held
// one or differ in a single name: the filter passes the ids the new list
// gives its name.
void TestAnalyticsApi::filterFollowsReloadedNames_data()
{
    QTest::addColumn<Names>("next");
    QTest::addColumn<QStringList>("keys");

    QTest::newRow("equal copy") << Names{{4, "twin"}, {9, "twin"}, {5, "alpha"}} << QStringList{"4_1_1_1", "9_1_1_1"};
    QTest::newRow("one renamed") << Names{{4, "twin"}, {9, "solo"}, {5, "alpha"}} << QStringList{"4_1_1_1"};
    QTest::newRow("name moved") << Names{{4, "alpha"}, {9, "twin"}, {5, "twin"}} << QStringList{"5_1_1_1", "9_1_1_1"};
    // No id is called "twin" any more, so the filter turns to id 0. The reply in the test holds an
    // entry with that id to make this visible.
    QTest::newRow("name gone") << Names{{4, "alpha"}, {9, "beta"}, {5, "gamma"}} << QStringList{"0_1_1_1"};
}

void TestAnalyticsApi::filterFollowsReloadedNames()
{
    QFETCH(Names, next);
    AnalyticsApi api;
    AnalyticsApiSortFilterProxyModel proxy(&api);
    proxy.setSourceModel(&api);
    QVERIFY(parseReply(&api, reply({"2024-05-10 4_1_1_1 10", "2024-05-10 9_1_1_1 9", "2024-05-10 5_1_1_1 2",
                                    "2024-05-10 0_1_1_1 1"})));
    api.appNames = {{4, "twin"}, {9, "twin"}, {5, "alpha"}};
    api.appFilter = "twin";
    api.setCurrentDate(QDate(2024, 5, 10));
    // The filter has to work once with the old names, so that ids found for them exist before the
    // list is exchanged.
    QCOMPARE(proxy.rowCount(), 2);
    api.appNames = next;
    api.setCurrentDate(QDate(2024, 5, 10));
    QStringList keys = columnTexts(proxy, 0);
    // The proxy has no sort column here and keeps the order of the reply, 9 before 5 in the moved
    // case. Sorting makes the comparison depend on the set of keys alone.
    keys.sort();
    QTEST(keys, "keys");
}

void TestAnalyticsApi::daySecondsAcrossDaylightSaving()
{
    // The zone is set before any date is turned into seconds, since the conversion uses the local
    // zone.
    LocalZone zone("Europe/Amsterdam");
    AnalyticsApi api;
    QVERIFY(parseReply(&api, reply({"2024-03-31 1_1_1_1", "2024-04-01 1_1_1_1"})));
    api.calculateStatistics({"1_1_1_1"}, QDate(2024, 3, 30), QDate(2024, 4, 2));
    // Local midnights: 23:00 UTC before the change, 22:00 UTC after it.
    QCOMPARE(api.daySecondsSeries(), (QVector<double>{1711839600, 1711922400}));
    api.setCurrentDate(QDate(2024, 4, 1));
    QCOMPARE(api.rowCount(), 1);
}

// Views follow every change: each reply, a truncated one, clear() and the
// choice of a day; a held day replaced under the current one.
void TestAnalyticsApi::announcedChanges()
{
    AnalyticsApi api;
    AnalyticsApiSortFilterProxyModel proxy(&api);
    proxy.setSourceModel(&api);
    QAbstractItemModelTester modelTester(&api, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester proxyTester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&api, &QAbstractItemModel::modelReset);
    QVERIFY(parseReply(&api, reply({"2024-05-10 1_1_1_1 4", "2024-05-11 1_1_1_1 5", "2024-05-11 2_1_1_1 6"})));
    QCOMPARE(resets.count(), 1);
    api.setCurrentDate(QDate(2024, 5, 11));
    QCOMPARE(resets.count(), 2);
    proxy.sort(5, Qt::DescendingOrder);
    QCOMPARE(columnTexts(proxy, 5), (QStringList{"6", "5"}));

    // The current day replaced by fewer entries, and a day put in front of
    // it: the table follows at once.
    QVERIFY(parseReply(&api, reply({"2024-05-09 1_1_1_1 1", "2024-05-11 3_1_1_1 9"})));
    QCOMPARE(resets.count(), 3);
    QCOMPARE(columnTexts(proxy, 5), QStringList{"9"});
    // The entries are now 9 May, 10 May and 11 May, one each. The current day moved from position
    // 1 to 2 without another setCurrentDate(), so the merge has to find its rows again before the
    // reset ends.
    QCOMPARE(api.currentFirstRow, 2);

    // A reply cut off inside changes nothing shown and opens no reset.
    QVERIFY(!parseReply(&api, "<StatisticsApi><StatisticsApiEntry Date=\"2024-05-11\" AppId=\"5\" Count=\"1\"/>"
                              "<StatisticsApiEntry Date=\"2024-05-1"));
    QCOMPARE(resets.count(), 3);
    QCOMPARE(columnTexts(proxy, 5), QStringList{"9"});
    QVERIFY(parseReply(&api, reply({"2024-05-12 1_1_1_1 2"})));
    // One entry for each day from 9 to 12 May. Nothing read from the broken reply was kept and
    // merged along with this one.
    QCOMPARE(api.entryCount(), 4);
    QCOMPARE(columnTexts(proxy, 5), QStringList{"9"});

    resets.clear();
    api.clear();
    QCOMPARE(resets.count(), 1);
    QCOMPARE(proxy.rowCount(), 0);
    QVERIFY(!api.index(0, 0).data().isValid());
    QVERIFY(!api.actualTillDate().isValid());
}

QUORVANE_ANALYTICS_TEST_MAIN(TestAnalyticsApi)
#include "test_analyticsapi.moc"
