#include "analyticsclicks.h"
#include "analyticsfixtures.h"
#include "localzone.h"
#include "user.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

// Click statistics: the dense grid, day replacement and order, period sums
// against the plot series, the table, the search filter and sorting.
class TestAnalyticsClicks : public QObject
{
    Q_OBJECT

private slots:
    void grid();
    void daysReplacedAndInserted();
    void laterDaysIntoTheHeldGrid();
    void periods();
    void table();
    void proxy();
    void daylightSaving();
    void twoIdsOneName();
    void rowsFollowEachReset_data();
    void rowsFollowEachReset();
    void announcedChanges();
    void gridBeyondMemory();
    void gridOfTheDaysAsked_data();
    void gridOfTheDaysAsked();
};

// Entries "day user count" of May 2024 ("1 7 10").
static QString reply(QStringList const &entries)
{
    QString text = "<StatisticsClicks>";
    for (QString const &e : entries) {
        QStringList const p = e.split(' ');
        text += QString("<StatisticsClicksEntry Date=\"2024-05-%1\" UserId=\"%2\" ClickCount=\"%3\"/>")
                    .arg(p.at(0).rightJustified(2, '0'), p.at(1), p.at(2));
    }
    return text + "</StatisticsClicks>";
}

// The held entries as "day user count".
static QStringList held(AnalyticsClicks const &clicks)
{
    QStringList entries;
    for (int i = 0; i < clicks.entryDates.size(); ++i)
        entries << QString("%1 %2 %3").arg(clicks.entryDates.at(i).day()).arg(clicks.entryUserIds.at(i))
                       .arg(clicks.entryClickCounts.at(i));
    return entries;
}

void TestAnalyticsClicks::grid()
{
    AnalyticsClicks clicks;
    QSignalSpy resets(&clicks, &QAbstractItemModel::modelReset);
    QVERIFY(parseReply(&clicks, reply({"1 7 10", "2 7 11", "4 7 12", "4 9 5", "4 9 6", "x 7 1"})));
    QCOMPARE(resets.count(), 1);
    QCOMPARE(held(clicks), (QStringList{"1 7 10", "1 9 0", "2 7 11", "2 9 0", "3 7 0", "3 9 0", "4 7 12", "4 9 5"}));
    QCOMPARE(clicks.entrySeconds.at(2), 1714608000.0); // 2024-05-02 00:00 UTC
    QCOMPARE(clicks.actualFromDate(), QDate(2024, 5, 1));
    QCOMPARE(clicks.actualTillDate(), QDate(2024, 5, 4));

    // An empty reply into an empty model still resets.
    AnalyticsClicks empty;
    QSignalSpy emptyResets(&empty, &QAbstractItemModel::modelReset);
    QVERIFY(parseReply(&empty, "<StatisticsClicks></StatisticsClicks>"));
    QCOMPARE(emptyResets.count(), 1);
    QVERIFY(empty.entryDates.isEmpty());
}

void TestAnalyticsClicks::daysReplacedAndInserted()
{
    AnalyticsClicks clicks;
    QVERIFY(parseReply(&clicks, reply({"10 7 1", "11 7 2", "12 7 3"})));
    // The last held day again with new counts, then a new day.
    QVERIFY(parseReply(&clicks, reply({"12 7 30", "13 7 4"})));
    QCOMPARE(held(clicks), (QStringList{"10 7 1", "11 7 2", "12 7 30", "13 7 4"}));
    // Days before the held ones go in front, in order.
    QVERIFY(parseReply(&clicks, reply({"8 7 8", "9 7 9"})));
    QCOMPARE(held(clicks).mid(0, 3), (QStringList{"8 7 8", "9 7 9", "10 7 1"}));
    // A reply that starts after the last held day keeps the grid.
    QVERIFY(parseReply(&clicks, reply({"15 7 15", "15 9 1"})));
    QCOMPARE(held(clicks).mid(6), (QStringList{"11 7 2", "11 9 0", "12 7 30", "12 9 0", "13 7 4", "13 9 0",
                                               "14 7 0", "14 9 0", "15 7 15", "15 9 1"}));
    QCOMPARE(clicks.actualTillDate(), QDate(2024, 5, 15));
    // A day listed twice keeps its later run; a repeated user its first count.
    QVERIFY(parseReply(&clicks, reply({"9 7 90", "10 7 100", "9 9 3", "9 9 4"})));
    QCOMPARE(held(clicks).mid(2, 4), (QStringList{"9 7 0", "9 9 3", "10 7 100", "10 9 0"}));

    clicks.userNames = {{7, "a"}};
    QSignalSpy resets(&clicks, &QAbstractItemModel::modelReset);
    clicks.clear();
    QCOMPARE(resets.count(), 1);
    QVERIFY(clicks.entryDates.isEmpty());
    QCOMPARE(clicks.rowCount(), 0);
}

// Days after the first held one with the held users only: held days that the
// reply lists are replaced, new ones follow with a zero gap day between.
void TestAnalyticsClicks::laterDaysIntoTheHeldGrid()
{
    AnalyticsClicks clicks;
    clicks.userNames = {{7, "seven"}, {9, "nine"}};
    QVERIFY(parseReply(&clicks, reply({"1 7 1", "1 9 2", "2 7 3", "2 9 4", "3 7 5", "3 9 6", "4 7 7", "4 9 8"})));
    QVector<int> const before = clicks.entryClickCounts;
    // Day 3 twice: its later run counts, and in it user 7's first count.
    QVERIFY(parseReply(&clicks, reply({"3 9 50", "6 7 60", "3 7 30", "3 7 31"})));
    QCOMPARE(held(clicks), (QStringList{"1 7 1", "1 9 2", "2 7 3", "2 9 4", "3 7 30", "3 9 0", "4 7 7", "4 9 8",
                                        "5 7 0", "5 9 0", "6 7 60", "6 9 0"}));
    QCOMPARE(clicks.entrySeconds.at(10), 1714953600.0); // 2024-05-06 00:00 UTC
    QCOMPARE(clicks.entrySeconds.size(), 12);
    // A copy taken before is not written through.
    QCOMPARE(before.at(4), 5);

    clicks.setPeriodStartDate(QDate(2024, 5, 2));
    clicks.setPeriodStopDate(QDate(2024, 5, 6));
    QCOMPARE(columnTexts(clicks, 3), (QStringList{"100", "12"}));
    QCOMPARE(clicks.clickCounts(7), (QVector<double>{3, 30, 7, 0, 60}));
    // A period reaching past the held days sums what is held.
    clicks.setPeriodStartDate(QDate(2024, 5, 5));
    clicks.setPeriodStopDate(QDate(2024, 5, 20));
    QCOMPARE(columnTexts(clicks, 3), (QStringList{"60", "0"}));

    // The refetch of the last held day alone.
    QVERIFY(parseReply(&clicks, reply({"6 9 61"})));
    QCOMPARE(held(clicks).mid(8), (QStringList{"5 7 0", "5 9 0", "6 7 0", "6 9 61"}));
}

void TestAnalyticsClicks::periods()
{
    AnalyticsClicks clicks;
    clicks.userNames = {{7, "seven"}};
    QVERIFY(parseReply(&clicks, reply({"2 7 1", "3 7 2", "4 7 4", "5 7 8", "6 7 16", "7 7 32"})));
    clicks.setPeriodStartDate(QDate(2024, 5, 3));
    clicks.setPeriodStopDate(QDate(2024, 5, 5));
    QCOMPARE(clicks.periodSum(7), 14);
    QCOMPARE(clicks.index(0, 3).data().toInt(), 14);
    // The series runs one day past the stop.
    QCOMPARE(clicks.clickCounts(7), (QVector<double>{2, 4, 8, 16}));
    QCOMPARE(clicks.datesInSeconds(7), (QVector<double>{1714694400, 1714780800, 1714867200, 1714953600}));
    QCOMPARE(clicks.dates(7).size(), 6);
    QCOMPARE(clicks.periodSum(9), 0);

    clicks.setPeriodStopDate(QDate(2024, 5, 2));
    QCOMPARE(clicks.periodSum(7), 0); // stop before start
    clicks.setPeriodStartDate(QDate(2024, 5, 3));
    clicks.setPeriodStopDate(QDate(2024, 5, 3));
    QCOMPARE(clicks.periodSum(7), 2);
    // No stop: the sum covers the start day alone, the series nothing.
    clicks.setPeriodStopDate(QDate());
    QCOMPARE(clicks.periodSum(7), 2);
    QVERIFY(clicks.clickCounts(7).isEmpty());
    clicks.setPeriodStartDate(QDate(2024, 5, 6));
    QCOMPARE(clicks.periodSum(7), 16);
    // No start: no day is summed; the series starts at the first held day.
    clicks.setPeriodStartDate(QDate());
    clicks.setPeriodStopDate(QDate(2024, 5, 3));
    QCOMPARE(clicks.periodSum(7), 0);
    QCOMPARE(clicks.clickCounts(7), (QVector<double>{1, 2, 4}));
}

void TestAnalyticsClicks::table()
{
    Users users;
    users.add(7, "ann")->FirstName = "Ann";
    users.userWithId(7)->LastName = "Vos";
    AnalyticsClicks clicks;
    QAbstractItemModelTester tester(&clicks, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(parseReply(&clicks, reply({"1 7 3", "1 8 4", "1 5 9"})));
    clicks.beginResetModel();
    clicks.userNames = {{8, ""}, {7, "ann"}, {11, "nobody"}};
    clicks.users = &users;
    clicks.setPeriodStartDate(QDate(2024, 5, 1));
    clicks.setPeriodStopDate(QDate(2024, 5, 1));
    clicks.endResetModel();
    QCOMPARE(clicks.rowCount(), 3);
    QCOMPARE(columnTexts(clicks, 0), (QStringList{"ann", "8", "nobody"}));
    QCOMPARE(columnTexts(clicks, 1), (QStringList{"Ann", "", ""}));
    QCOMPARE(columnTexts(clicks, 2), (QStringList{"Vos", "", ""}));
    QCOMPARE(columnTexts(clicks, 3), (QStringList{"3", "4", "0"}));
    QCOMPARE(clicks.index(1, 0).data().type(), QVariant::Int);
    QCOMPARE(clicks.index(2, 2).data(Qt::FontRole).value<QFont>(), smallerFont());
    QVERIFY(!clicks.index(3, 0).isValid());
    QVERIFY(!clicks.index(0, 4).isValid());
    QStringList titles;
    for (int c = 0; c < 4; ++c)
        titles << clicks.headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, (QStringList{"User", "First name", "Last name", "Clicks"}));
    QVERIFY(!clicks.headerData(4, Qt::Horizontal).isValid());
    QCOMPARE(clicks.headerData(1, Qt::Vertical, Qt::FontRole).value<QFont>(), smallerFont());
    clicks.beginResetModel();
    clicks.users = nullptr;
    clicks.endResetModel();
    QCOMPARE(columnTexts(clicks, 1), (QStringList{"", "", ""}));
}

void TestAnalyticsClicks::proxy()
{
    Users users;
    users.add(1, "ann")->LastName = "van Dijk";
    users.add(2, "bob")->Analytics = false;
    users.add(3, "cas")->FirstName = "Caspar";
    AnalyticsClicks clicks;
    AnalyticsClicksSortFilterProxyModel proxy(&clicks);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy.setSourceModel(&clicks);
    QVERIFY(parseReply(&clicks, reply({"1 1 9", "1 2 5", "1 3 10", "1 4 100"})));
    clicks.beginResetModel();
    clicks.userNames = {{1, "ann"}, {2, "bob"}, {3, "cas"}, {4, "stranger"}};
    clicks.setPeriodStartDate(QDate(2024, 5, 1));
    clicks.setPeriodStopDate(QDate(2024, 5, 1));
    clicks.endResetModel();
    // No user list: every row.
    QCOMPARE(proxy.rowCount(), 4);
    clicks.beginResetModel();
    clicks.users = &users;
    clicks.endResetModel();
    proxy.sort(3, Qt::DescendingOrder);
    QCOMPARE(columnTexts(proxy, 0), (QStringList{"stranger", "cas", "ann"}));
    proxy.sort(3, Qt::AscendingOrder);
    QCOMPARE(columnTexts(proxy, 3), (QStringList{"9", "10", "100"}));
    proxy.sort(0, Qt::AscendingOrder);
    QCOMPARE(columnTexts(proxy, 0), (QStringList{"ann", "cas", "stranger"}));

    proxy.searchText = "DIJK";
    proxy.invalidate();
    QCOMPARE(columnTexts(proxy, 0), (QStringList{"ann", "stranger"}));
    proxy.searchText = "asp";
    proxy.invalidate();
    QCOMPARE(columnTexts(proxy, 0), (QStringList{"cas", "stranger"}));
    proxy.searchText = "BO";
    proxy.invalidate();
    QCOMPARE(columnTexts(proxy, 0), QStringList{"stranger"});
}

void TestAnalyticsClicks::daylightSaving()
{
    LocalZone zone("Europe/Amsterdam");
    AnalyticsClicks clicks;
    QVERIFY(parseReply(&clicks, "<StatisticsClicks>"
                                "<StatisticsClicksEntry Date=\"2024-03-30\" UserId=\"1\" ClickCount=\"1\"/>"
                                "<StatisticsClicksEntry Date=\"2024-04-01\" UserId=\"1\" ClickCount=\"3\"/>"
                                "</StatisticsClicks>"));
    QCOMPARE(clicks.entrySeconds, (QVector<double>{1711753200, 1711839600, 1711922400}));
    QCOMPARE(clicks.entryClickCounts, (QVector<int>{1, 0, 3}));
}

void TestAnalyticsClicks::twoIdsOneName()
{
    Users users;
    users.add(7, "ann")->LastName = "Vos";
    AnalyticsClicks clicks;
    AnalyticsClicksSortFilterProxyModel proxy(&clicks);
    proxy.setSourceModel(&clicks);
    QVERIFY(parseReply(&clicks, reply({"1 7 3", "1 12 40"})));
    clicks.beginResetModel();
    clicks.users = &users;
    clicks.userNames = {{7, "ann"}, {12, "ann"}};
    clicks.setPeriodStartDate(QDate(2024, 5, 1));
    clicks.setPeriodStopDate(QDate(2024, 5, 1));
    clicks.endResetModel();
    proxy.sort(3, Qt::DescendingOrder);
    QCOMPARE(columnTexts(proxy, 0), (QStringList{"ann", "ann"}));
    QCOMPARE(columnTexts(proxy, 3), (QStringList{"40", "3"}));
    // Each row stands for its own id, which the plot draws.
    QCOMPARE(clicks.rowUserId(proxy.mapToSource(proxy.index(0, 0)).row()), 12);
    QCOMPARE(clicks.rowUserId(proxy.mapToSource(proxy.index(1, 0)).row()), 7);
    QCOMPARE(clicks.clickCounts(12), QVector<double>{40});
    QCOMPARE(clicks.rowUserId(2), 0);
    QCOMPARE(clicks.rowUserId(-1), 0);
}

using Names = QMap<int, QString>;

// The rows are the names as they stand at each reset, however the new names
// compare with the old: an equal copy, a rename, an id for another.
void TestAnalyticsClicks::rowsFollowEachReset_data()
{
    QTest::addColumn<Names>("next");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QStringList>("sums");

    QTest::newRow("equal copy") << Names{{7, "ann"}, {8, "bob"}} << QStringList{"ann", "bob"} << QList<int>{7, 8}
                                << QStringList{"3", "4"};
    QTest::newRow("renamed") << Names{{7, "ann"}, {8, "bea"}} << QStringList{"ann", "bea"} << QList<int>{7, 8}
                             << QStringList{"3", "4"};
    QTest::newRow("id for another") << Names{{7, "ann"}, {9, "bob"}} << QStringList{"ann", "bob"}
                                    << QList<int>{7, 9} << QStringList{"3", "0"};
    QTest::newRow("names swapped") << Names{{7, "bob"}, {8, "ann"}} << QStringList{"bob", "ann"}
                                   << QList<int>{7, 8} << QStringList{"3", "4"};
    QTest::newRow("one more") << Names{{5, ""}, {7, "ann"}, {8, "bob"}} << QStringList{"5", "ann", "bob"}
                              << QList<int>{5, 7, 8} << QStringList{"0", "3", "4"};
    QTest::newRow("none") << Names{} << QStringList{} << QList<int>{} << QStringList{};
}

void TestAnalyticsClicks::rowsFollowEachReset()
{
    QFETCH(Names, next);
    AnalyticsClicks clicks;
    QAbstractItemModelTester tester(&clicks, QAbstractItemModelTester::FailureReportingMode::QtTest);
    clicks.userNames = {{7, "ann"}, {8, "bob"}};
    clicks.setPeriodStartDate(QDate(2024, 5, 1));
    clicks.setPeriodStopDate(QDate(2024, 5, 1));
    QVERIFY(parseReply(&clicks, reply({"1 7 3", "1 8 4"})));
    QCOMPARE(columnTexts(clicks, 0), (QStringList{"ann", "bob"}));
    clicks.beginResetModel();
    clicks.userNames = next;
    clicks.endResetModel();
    QTEST(columnTexts(clicks, 0), "texts");
    QList<int> ids;
    for (int row = 0; row < clicks.rowCount(); ++row)
        ids << clicks.rowUserId(row);
    QTEST(ids, "ids");
    QTEST(columnTexts(clicks, 3), "sums");
}

// Views follow every change: each reply, a truncated one, clear() and a
// bare reset after the period moved.
void TestAnalyticsClicks::announcedChanges()
{
    Users users;
    users.add(7, "ann");
    AnalyticsClicks clicks;
    AnalyticsClicksSortFilterProxyModel proxy(&clicks);
    proxy.setSourceModel(&clicks);
    QAbstractItemModelTester modelTester(&clicks, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester proxyTester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&clicks, &QAbstractItemModel::modelReset);
    clicks.users = &users;
    clicks.userNames = {{7, "ann"}, {8, "bob"}};
    clicks.setPeriodStartDate(QDate(2024, 5, 1));
    clicks.setPeriodStopDate(QDate(2024, 5, 2));
    QVERIFY(parseReply(&clicks, reply({"1 7 3", "2 7 4", "2 8 1"})));
    QCOMPARE(resets.count(), 1);
    proxy.sort(3, Qt::DescendingOrder);
    QCOMPARE(columnTexts(proxy, 3), (QStringList{"7", "1"}));

    // A reply cut off inside changes nothing that is shown and opens no reset.
    QVERIFY(!parseReply(&clicks, "<StatisticsClicks><StatisticsClicksEntry Date=\"2024-05-02\" UserId=\"7\" "
                                 "ClickCount=\"100\"/><StatisticsClicksEntry Date=\"2024-05-0"));
    QCOMPARE(resets.count(), 1);
    QCOMPARE(columnTexts(proxy, 3), (QStringList{"7", "1"}));
    QVERIFY(parseReply(&clicks, reply({"2 8 9"})));
    QCOMPARE(held(clicks), (QStringList{"1 7 3", "1 8 0", "2 7 0", "2 8 9"}));
    QCOMPARE(columnTexts(proxy, 3), (QStringList{"9", "3"}));

    clicks.setPeriodStartDate(QDate(2024, 5, 2));
    clicks.beginResetModel();
    clicks.endResetModel();
    QCOMPARE(columnTexts(proxy, 3), (QStringList{"9", "0"}));

    resets.clear();
    clicks.clear();
    QCOMPARE(resets.count(), 1);
    QCOMPARE(proxy.rowCount(), 0);
    QCOMPARE(clicks.users, &users); // the user list stays with the store
}

// A damaged date centuries before the held days would make a grid of tens
// of millions of entries: the reply is dropped and the held days stay.
void TestAnalyticsClicks::gridBeyondMemory()
{
    AnalyticsClicks clicks;
    QVERIFY(parseReply(&clicks, reply({"1 7 3", "2 7 4"})));
    QSignalSpy resets(&clicks, &QAbstractItemModel::modelReset);
    QString text = "<StatisticsClicks>";
    for (int user = 1; user <= 60; ++user)
        text += QString("<StatisticsClicksEntry Date=\"1000-01-01\" UserId=\"%1\" ClickCount=\"1\"/>").arg(user);
    QVERIFY(parseReply(&clicks, text + "</StatisticsClicks>"));
    QCOMPARE(resets.count(), 1);
    QCOMPARE(held(clicks), (QStringList{"1 7 3", "2 7 4"}));
    QCOMPARE(clicks.actualFromDate(), QDate(2024, 5, 1));
    // The next reply merges as ever.
    QVERIFY(parseReply(&clicks, reply({"3 7 5"})));
    QCOMPARE(held(clicks), (QStringList{"1 7 3", "2 7 4", "3 7 5"}));
}

// An entry outside the days asked is left out: one far date cannot make the
// grid span to it. Without days asked, a span past a century is not taken.
void TestAnalyticsClicks::gridOfTheDaysAsked_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QString>("far");
    QTest::addColumn<QStringList>("expected");
    QString const after = "<StatisticsClicksEntry Date=\"9999-12-31\" UserId=\"8\" ClickCount=\"9\"/>";
    QString const before = "<StatisticsClicksEntry Date=\"1024-05-01\" UserId=\"8\" ClickCount=\"9\"/>";
    QStringList const asked{"1 7 3", "2 7 4"};
    QTest::newRow("far after, asked") << QDate(2024, 5, 1) << QDate(2024, 5, 2) << after << asked;
    QTest::newRow("far before, asked") << QDate(2024, 5, 1) << QDate(2024, 5, 2) << before << asked;
    QTest::newRow("asked day left out") << QDate(2024, 5, 2) << QDate(2024, 5, 2) << QString() << QStringList{"2 7 4"};
    QTest::newRow("far after, nothing asked") << QDate() << QDate() << after << QStringList();
    QTest::newRow("nothing far, nothing asked") << QDate() << QDate() << QString() << asked;
}

void TestAnalyticsClicks::gridOfTheDaysAsked()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QString, far);
    QFETCH(QStringList, expected);
    AnalyticsClicks clicks;
    clicks.setAskedDays(first, last);
    QString text = reply({"1 7 3", "2 7 4"});
    text.insert(text.indexOf("</StatisticsClicks>"), far);
    QVERIFY(parseReply(&clicks, text));
    QCOMPARE(held(clicks), expected);
}

QUORVANE_ANALYTICS_TEST_MAIN(TestAnalyticsClicks)
#include "test_analyticsclicks.moc"
