/*
 * Builds small XML replies, merges them into a database-size model through parseReply, and
 * compares the sums, days and table rows that come out. entry() makes one element and reply()
 * wraps a list of them, so a test reads as date, table and size in bytes, with results in MB of
 * 1048576 bytes. Sums are asked by day or by range of days, while the table shows just the day
 * chosen with setCurrentDate(), and the proxy sorts or narrows those rows. Tests share no state,
 * as each one makes its own model. A change of setup list or limit is followed by recalculate()
 * and setCurrentDate() before results are read.
 */
#include "analyticsdatabase.h"
#include "analyticsfixtures.h"
#include "localzone.h"
#include "setupdevice.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

// Database sizes: table classes, MB sums, day replacement and order, the
// limit to the current setup, the table and its sorting.
class TestAnalyticsDatabase : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order declared. A slot ending in _data fills the table for
    // its namesake, which then runs once for each row.
    void tableKinds_data();
    void tableKinds();
    void tablesInChangingOrder();
    void sizes_data();
    void sizes();
    void days();
    void limit();
    void announcedChanges();
    void daylightSaving();
};

// The size is passed as text so that values such as "big" or an empty one can be sent too. The
// values go in unescaped, so a quote or an ampersand in one of them would break the XML.
static QString entry(QString const &date, QString const &table, QString const &size)
{
    return QString("<StatisticsDatabaseEntry Date=\"%1\" TableName=\"%2\" Size=\"%3\"/>").arg(date, table, size);
}

// An empty list gives a root element without entries, which days() uses as the reply that changes
// nothing.
static QString reply(QStringList const &entries)
{
    return "<StatisticsDatabase>" + entries.join(QString()) + "</StatisticsDatabase>";
}

// A row sets at most one of the two device columns, and both at -1 mean that the table counts as
// core. The pattern may start inside a name, as in old_device_7.bak, but it is case-sensitive, and
// a further word such as _log makes the table core again.
void TestAnalyticsDatabase::tableKinds_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("measurementsDevice"); // -1: none
    QTest::addColumn<int>("transformationsDevice");
    QTest::newRow("measurements") << "device_12" << 12 << -1;
    QTest::newRow("transformations") << "device_12_transformation" << -1 << 12;
    QTest::newRow("word follows") << "device_12_log" << -1 << -1;
    QTest::newRow("inside a name") << "old_device_7.bak" << 7 << -1;
    QTest::newRow("core") << "plants" << -1 << -1;
    QTest::newRow("capital") << "Device_3" << -1 << -1;
    // The number exceeds the largest int, 2147483647. The table is still expected among the
    // measurements, under device 0, and not among the core tables.
    QTest::newRow("beyond int") << "device_99999999999" << 0 << -1;
}

void TestAnalyticsDatabase::tableKinds()
{
    QFETCH(QString, table);
    QFETCH(int, measurementsDevice);
    QFETCH(int, transformationsDevice);
    // One MB in the table and one in a core table on the same day.
    AnalyticsDatabase database;
    // The users table adds a known 1 MB of core data, so the total is 2 MB whatever class the
    // tested table falls into.
    QVERIFY(parseReply(&database, reply({entry("2024-05-10", table, "1048576"),
                                         entry("2024-05-10", "users", "1048576")})));
    QDate const day(2024, 5, 10);
    QCOMPARE(database.total(day), 2.0);
    // The larger value picks the device that is set, as the other is -1. It stays -1 for a core
    // table, and then both entries count as core and no device is asked for.
    int const device = qMax(measurementsDevice, transformationsDevice);
    QCOMPARE(database.coreTotal(day), device < 0 ? 2.0 : 1.0);
    // The vector holds total, measurements and transformations, in that order: device_12 gives {1,
    // 1, 0} and device_12_transformation gives {1, 0, 1}.
    if (device >= 0)
        QCOMPARE(database.deviceTotalForId(device, day),
                 (QVector<double>{1, measurementsDevice >= 0 ? 1.0 : 0.0, transformationsDevice >= 0 ? 1.0 : 0.0}));
    QCOMPARE(database.measurementTotal(day), measurementsDevice >= 0 ? 1.0 : 0.0);
    QCOMPARE(database.transformationTotal(day), transformationsDevice >= 0 ? 1.0 : 0.0);
}

// Each day lists its tables in another order, one table twice: every entry
// still counts for its own table's class.
void TestAnalyticsDatabase::tablesInChangingOrder()
{
    AnalyticsDatabase database;
    QString const mb = "1048576";
    QVERIFY(parseReply(&database, reply({entry("2024-05-10", "device_1", mb),
                                         entry("2024-05-10", "device_1_transformation", mb),
                                         entry("2024-05-10", "core", mb), entry("2024-05-10", "device_2", mb),
                                         entry("2024-05-11", "device_2", mb), entry("2024-05-11", "device_1", mb),
                                         entry("2024-05-11", "core", mb),
                                         entry("2024-05-11", "device_1_transformation", mb),
                                         entry("2024-05-12", "device_1_transformation", mb),
                                         entry("2024-05-12", "device_1_transformation", mb),
                                         entry("2024-05-12", "device_2", mb)})));
    // The same days once more, the order of the second day changed again.
    QVERIFY(parseReply(&database, reply({entry("2024-05-11", "core", mb), entry("2024-05-11", "device_2", mb),
                                         entry("2024-05-11", "core", mb), entry("2024-05-11", "device_1", mb)})));
    // The second reply replaces May 11 whole. Device 1 loses its transformation table there,
    // giving {1, 1, 0}, and core, listed twice, counts 2 MB, so the day's total is 2 + 1 + 1 = 4.
    // May 10 and May 12 are not in that reply and keep their first sums.
    QDate const d10(2024, 5, 10), d11(2024, 5, 11), d12(2024, 5, 12);
    QCOMPARE(database.deviceTotalForId(1, d10), (QVector<double>{2, 1, 1}));
    QCOMPARE(database.deviceTotalForId(2, d10), (QVector<double>{1, 1, 0}));
    QCOMPARE(database.coreTotal(d10), 1.0);
    QCOMPARE(database.deviceTotalForId(1, d11), (QVector<double>{1, 1, 0}));
    QCOMPARE(database.deviceTotalForId(2, d11), (QVector<double>{1, 1, 0}));
    QCOMPARE(database.coreTotal(d11), 2.0);
    QCOMPARE(database.total(d11), 4.0);
    // Entries of one table on one day are added up, not overwritten: two transformation entries of
    // 1 MB give {2, 0, 2}.
    QCOMPARE(database.deviceTotalForId(1, d12), (QVector<double>{2, 0, 2}));
    QCOMPARE(database.deviceTotalForId(2, d12), (QVector<double>{1, 1, 0}));
    QCOMPARE(database.coreTotal(d12), 0.0);
    QCOMPARE(database.transformationTotals(d10, d12), (QVector<double>{1, 0, 2}));
}

// The largest int is one byte short of 2048 MB. The relative difference, about 5e-10, is well
// above the 1e-12 tolerance QCOMPARE has for doubles, so the first two rows do tell the two sizes
// apart. A size that is no number counts as 0 and does not make the reply fail.
void TestAnalyticsDatabase::sizes_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<double>("mb");
    QTest::newRow("largest int") << "2147483647" << 2047.9999990463257;
    QTest::newRow("2 GiB") << "2147483648" << 2048.0; // sizes read as 64-bit
    QTest::newRow("10 GiB") << "10737418240" << 10240.0;
    QTest::newRow("not a number") << "big" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
}

void TestAnalyticsDatabase::sizes()
{
    QFETCH(QString, size);
    QFETCH(double, mb);
    AnalyticsDatabase database;
    QVERIFY(parseReply(&database, reply({entry("2024-05-10", "device_5", size)})));
    QCOMPARE(database.total(QDate(2024, 5, 10)), mb);
    QCOMPARE(database.deviceTotal(QDate(2024, 5, 10)), mb);
}

void TestAnalyticsDatabase::days()
{
    AnalyticsDatabase database;
    QSignalSpy resets(&database, &QAbstractItemModel::modelReset);
    // May 12 comes before May 10 to show that days are put in order. The entry without a table
    // name and the one with month 13 are dropped, so May 11 does not become a day.
    QVERIFY(parseReply(&database, reply({entry("2024-05-12", "device_5", "1048576"),
                                         entry("2024-05-10", "device_5", "1048576"),
                                         entry("2024-05-10", "device_5_transformation", "1048576"),
                                         entry("2024-05-10", "device_6", "2097152"),
                                         entry("2024-05-10", "core", "1048576"),
                                         entry("2024-05-11", "", "1048576"),
                                         entry("2024-13-01", "device_5", "1048576")})));
    QCOMPARE(resets.count(), 1);
    QCOMPARE(database.dates(QDate(2024, 1, 1), QDate(2025, 1, 1)),
             (QVector<QDate>{QDate(2024, 5, 10), QDate(2024, 5, 12)}));
    QCOMPARE(database.actualFromDate(), QDate(2024, 5, 10));
    QCOMPARE(database.actualTillDate(), QDate(2024, 5, 12));
    QDate const day(2024, 5, 10);
    // Device 5 has 1 MB of measurements and 1 MB of transformations. Device 6 adds 2 MB, so the
    // devices make 4 MB, and 1 MB of core brings the day to 5.
    QCOMPARE(database.deviceTotalForId(5, day), (QVector<double>{2, 1, 1}));
    QCOMPARE(database.total(day), 5.0);
    QCOMPARE(database.coreTotal(day), 1.0);
    QCOMPARE(database.deviceTotal(day), 4.0);
    // Device 6 has an entry on May 10 alone, so the range gives one time, 2024-05-10 00:00 UTC.
    QCOMPARE(database.datesInSecondsForId(6, QDate(2024, 5, 1), QDate(2024, 5, 31)), QVector<double>{1715299200});
    // Ranges include both ends and skip days that are not held: there is one vector for May 10 and
    // one for May 12, with no zeros for May 11.
    QCOMPARE(database.deviceTotalsForId(5, QDate(2024, 5, 10), QDate(2024, 5, 12)),
             (QVector<QVector<double>>{{2, 1, 1}, {1, 1, 0}}));
    QCOMPARE(database.totals(QDate(2024, 5, 11), QDate(2024, 5, 12)), QVector<double>{1});

    // Table of one day, through the tester.
    QAbstractItemModelTester tester(&database, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Rows are the devices of the chosen day. Core data has no row, so three tables of two devices
    // give two rows.
    database.setCurrentDate(day);
    QCOMPARE(database.rowCount(), 2);
    QCOMPARE(columnTexts(database, 0), (QStringList{"5", "6"}));
    QCOMPARE(columnTexts(database, 1), (QStringList{"2", "2"}));
    QCOMPARE(columnTexts(database, 3), (QStringList{"1", "0"}));
    QCOMPARE(database.index(0, 1).data(Qt::FontRole).value<QFont>(), smallerFont());
    QVERIFY(!database.index(2, 0).isValid());
    QStringList titles;
    for (int c = 0; c < 4; ++c)
        titles << database.headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, (QStringList{"Device", "Total (MB)", "Measurements (MB)", "Transformations (MB)"}));
    QVERIFY(!database.headerData(0, Qt::Vertical).isValid());

    // A held day is replaced whole; a day before the held ones goes in
    // front; the current day follows its day.
    QVERIFY(parseReply(&database, reply({entry("2024-05-10", "device_6", "1048576"),
                                         entry("2024-05-09", "device_6", "1048576")})));
    QCOMPARE(database.dates(QDate(2024, 1, 1), QDate(2025, 1, 1)),
             (QVector<QDate>{QDate(2024, 5, 9), QDate(2024, 5, 10), QDate(2024, 5, 12)}));
    QVERIFY(database.deviceTotalForId(5, day).isEmpty());
    QCOMPARE(database.total(day), 1.0);
    QCOMPARE(database.coreTotal(day), 0.0);
    // May 9 went in front, which moved May 10 from index 0 to 1. An index kept as it was would now
    // show the wrong day.
    QCOMPARE(database.currentDateIndex, 1);
    QCOMPARE(columnTexts(database, 0), QStringList{"6"});
    // Days past the 32-bit seconds keep their order too.
    QVERIFY(parseReply(&database, reply({entry("2200-01-03", "core", "1"), entry("2200-01-01", "core", "1")})));
    // The range ends in 2025, so the two days of 2200 are held but not returned. They follow the
    // three days of 2024, which puts 2200-01-01 at index 3 although the reply listed it last.
    QCOMPARE(database.dates(QDate(2024, 1, 1), QDate(2025, 1, 1)).size(), 3);
    QCOMPARE(database.actualTillDate(), QDate(2200, 1, 3));
    QCOMPARE(database.dayDates.at(3), QDate(2200, 1, 1));
    database.clear();
    QVERIFY(parseReply(&database, reply({entry("2024-05-09", "device_6", "1048576"),
                                         entry("2024-05-10", "device_6", "1048576"),
                                         entry("2024-05-12", "device_5", "1048576")})));
    database.setCurrentDate(day);
    // An empty reply changes no day.
    QVERIFY(parseReply(&database, reply({})));
    QCOMPARE(database.dates(QDate(2024, 1, 1), QDate(2025, 1, 1)).size(), 3);
    // May 11 lies between held days but is not held itself. The table becomes empty and does not
    // fall back to a neighbouring day.
    database.setCurrentDate(QDate(2024, 5, 11));
    QCOMPARE(database.rowCount(), 0);

    // The spy has counted the earlier replies and day choices, so it is emptied first to count the
    // one reset of clear() alone.
    resets.clear();
    database.clear();
    QCOMPARE(resets.count(), 1);
    QVERIFY(!database.actualFromDate().isValid());
    QCOMPARE(database.total(day), 0.0);
}

void TestAnalyticsDatabase::limit()
{
    // Setup 3 has devices 12 and 5, and device 7 belongs to setup 4. The model keeps a pointer to
    // this list, which is declared first and so is destroyed after the model.
    SetupDevices setupDevices;
    setupDevices.add(1, 3, 12, "Gauge twelve");
    setupDevices.add(2, 3, 5, "Gauge five");
    setupDevices.add(3, 4, 7, "Other setup");
    AnalyticsDatabase database;
    AnalyticsDatabaseSortFilterProxyModel proxy(&database);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy.setSourceModel(&database);
    QVERIFY(parseReply(&database, reply({entry("2024-05-10", "device_12", "3145728"),
                                         entry("2024-05-10", "device_7", "1048576"),
                                         entry("2024-05-10", "device_5_transformation", "2097152"),
                                         entry("2024-05-10", "core", "1048576")})));
    database.setupDevices = &setupDevices;
    database.setupId = 3;
    database.setCurrentDate(QDate(2024, 5, 10));
    // With a list set but no limit yet, all devices appear under their ids. They sort as numbers,
    // since text order would put "12" before "5".
    proxy.sort(0, Qt::AscendingOrder);
    QCOMPARE(columnTexts(proxy, 0), (QStringList{"5", "7", "12"}));

    // The limit is a plain field, so sums and rows are renewed by the two calls after it. The
    // day's total stays 3 + 1 + 2 + 1 = 7 MB, while the devices drop to 3 + 2 = 5. The 1 MB of
    // device 7 is not moved to core, so core and devices no longer add up to the total.
    database.limitToSetup = true;
    database.recalculate();
    database.setCurrentDate(QDate(2024, 5, 10));
    QDate const day(2024, 5, 10);
    QCOMPARE(database.total(day), 7.0);
    QCOMPARE(database.coreTotal(day), 1.0);
    QCOMPARE(database.deviceTotal(day), 5.0);
    QCOMPARE(database.measurementTotal(day), 3.0);
    QCOMPARE(database.transformationTotal(day), 2.0);
    // Names shown, ids sorted.
    QCOMPARE(columnTexts(proxy, 0), (QStringList{"Gauge five", "Gauge twelve"}));
    proxy.sort(0, Qt::DescendingOrder);
    QCOMPARE(columnTexts(proxy, 0), (QStringList{"Gauge twelve", "Gauge five"}));
    proxy.sort(3, Qt::DescendingOrder);
    QCOMPARE(columnTexts(proxy, 3), (QStringList{"2", "0"}));
    proxy.sort(1, Qt::AscendingOrder);
    QCOMPARE(columnTexts(proxy, 1), (QStringList{"2", "3"}));

    // Without a list every device counts and shows its id.
    database.setupDevices = nullptr;
    // The limit is still switched on here, but without a list it has no effect: device 7 is back,
    // and the devices make 3 + 1 + 2 = 6 MB.
    database.recalculate();
    database.setCurrentDate(day);
    QCOMPARE(database.deviceTotal(day), 6.0);
    QCOMPARE(proxy.rowCount(), 3);
}

// Views follow every change: each reply, a truncated one, clear() and the
// choice of a day.
void TestAnalyticsDatabase::announcedChanges()
{
    AnalyticsDatabase database;
    AnalyticsDatabaseSortFilterProxyModel proxy(&database);
    proxy.setSourceModel(&database);
    // The testers are attached while the model is empty, so they watch each later change, and a
    // broken model rule fails the test.
    QAbstractItemModelTester modelTester(&database, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester proxyTester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&database, &QAbstractItemModel::modelReset);
    QVERIFY(parseReply(&database, reply({entry("2024-05-10", "device_1", "1048576"),
                                         entry("2024-05-10", "device_2", "3145728")})));
    database.setCurrentDate(QDate(2024, 5, 10));
    // One reset comes from the reply and one from choosing the day.
    QCOMPARE(resets.count(), 2);
    proxy.sort(1, Qt::DescendingOrder);
    QCOMPARE(columnTexts(proxy, 0), (QStringList{"2", "1"}));

    // A reply cut off inside changes nothing shown and opens no reset.
    QVERIFY(!parseReply(&database, "<StatisticsDatabase>" + entry("2024-05-10", "device_9", "1048576")
                                       + "<StatisticsDatabaseEntry Date=\"2024-05-1"));
    // The entry for device_9 was complete before the cut, yet it is not merged: the total remains
    // 1 + 3 = 4 MB.
    QCOMPARE(resets.count(), 2);
    QCOMPARE(columnTexts(proxy, 0), (QStringList{"2", "1"}));
    QCOMPARE(database.total(QDate(2024, 5, 10)), 4.0);

    // The current day replaced: the table follows at once.
    QVERIFY(parseReply(&database, reply({entry("2024-05-09", "device_3", "1048576"),
                                         entry("2024-05-10", "device_4", "1048576")})));
    // Adding May 9 and replacing May 10 share one reset, and the table shows the new May 10
    // without another setCurrentDate().
    QCOMPARE(resets.count(), 3);
    QCOMPARE(columnTexts(proxy, 0), QStringList{"4"});

    resets.clear();
    database.clear();
    QCOMPARE(resets.count(), 1);
    QCOMPARE(proxy.rowCount(), 0);
    QVERIFY(!database.index(0, 1).data().isValid());
}

void TestAnalyticsDatabase::daylightSaving()
{
    // The zone is in force for both parsing and reading. The clock goes forward on March 31, so
    // that day lasts 23 hours: the two midnights are 82800 seconds apart, and adding a fixed 86400
    // would land an hour late.
    LocalZone zone("Europe/Amsterdam");
    AnalyticsDatabase database;
    QVERIFY(parseReply(&database, reply({entry("2024-04-01", "device_1", "1048576"),
                                         entry("2024-03-31", "device_1", "2097152")})));
    // Local midnights: 23:00 UTC before the change, 22:00 UTC after it.
    QCOMPARE(database.datesInSeconds(QDate(2024, 3, 31), QDate(2024, 4, 1)),
             (QVector<double>{1711839600, 1711922400}));
    QCOMPARE(database.totals(QDate(2024, 3, 31), QDate(2024, 4, 1)), (QVector<double>{2, 1}));
    // The later day was listed first in the reply. Its own 1 MB must appear here, not the 2 MB of
    // March 31.
    database.setCurrentDate(QDate(2024, 4, 1));
    QCOMPARE(database.rowCount(), 1);
    QCOMPARE(database.index(0, 1).data().toDouble(), 1.0);
}

// The class with Q_OBJECT is defined in this source file, so its moc code is included below, after
// the definition it needs.
QUORVANE_ANALYTICS_TEST_MAIN(TestAnalyticsDatabase)
#include "test_analyticsdatabase.moc"
