/*
 * Checks how an export period is split into one query string per local day, and how export file
 * names are built from a base path and a series name. The time zone is set before any row is
 * built, because the expected strings are local times. Table-driven tests pair a _data slot, which
 * fills named rows, with the slot Qt Test then runs once per row. The other tests hold their cases
 * in the body.
 */
#include "exportfilenames.h"
#include "exportranges.h"

#include <QtTest>

#include <ctime>

class TestExportRanges : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A zone with daylight saving: a day split must not care.
        qputenv("TZ", "Europe/Amsterdam");
        // The C library may keep a zone it read earlier. tzset makes it read TZ again, so the
        // local times below are those of Amsterdam.
        tzset();
    }

    void dayRanges_data()
    {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("till");
        QTest::addColumn<QStringList>("expected");

        auto at = [](int y, int mo, int d, int h, int mi, int s) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
        };
        QTest::newRow("three days") << at(2021, 3, 1, 10, 0, 0) << at(2021, 3, 3, 8, 30, 0)
                                    << QStringList{"&from=2021-03-01+10:00:00&till=2021-03-01+23:59:59",
                                                   "&from=2021-03-02+00:00:00&till=2021-03-02+23:59:59",
                                                   "&from=2021-03-03+00:00:00&till=2021-03-03+08:30:00"};
        QTest::newRow("within one date") << at(2021, 3, 1, 10, 0, 0) << at(2021, 3, 1, 18, 15, 5)
                                         << QStringList{"&from=2021-03-01+10:00:00&till=2021-03-01+18:15:05"};
        QTest::newRow("over midnight") << at(2021, 3, 1, 23, 0, 0) << at(2021, 3, 2, 0, 30, 0)
                                       << QStringList{"&from=2021-03-01+23:00:00&till=2021-03-01+23:59:59",
                                                      "&from=2021-03-02+00:00:00&till=2021-03-02+00:30:00"};
        // Both times fall on one date, so a single range with the times as given is expected,
        // although till lies twelve hours earlier. In negativePeriod the date itself goes back,
        // and there the split is refused.
        QTest::newRow("till time before from time, same date")
            << at(2021, 3, 1, 18, 0, 0) << at(2021, 3, 1, 6, 0, 0)
            << QStringList{"&from=2021-03-01+18:00:00&till=2021-03-01+06:00:00"};
        // 28 March 2021 has only 23 hours in this zone. Stepping 86400 seconds on from its
        // midnight would land on 01:00 of the 29th, not on 00:00.
        QTest::newRow("over the change to summer time")
            << at(2021, 3, 27, 12, 0, 0) << at(2021, 3, 29, 1, 0, 0)
            << QStringList{"&from=2021-03-27+12:00:00&till=2021-03-27+23:59:59",
                           "&from=2021-03-28+00:00:00&till=2021-03-28+23:59:59",
                           "&from=2021-03-29+00:00:00&till=2021-03-29+01:00:00"};
        // A UTC time is split by its local dates: 23:30 UTC is already the
        // next day in Amsterdam.
        QTest::newRow("utc input") << QDateTime(QDate(2021, 1, 4), QTime(23, 30), Qt::UTC)
                                   << QDateTime(QDate(2021, 1, 5), QTime(10, 0), Qt::UTC)
                                   << QStringList{"&from=2021-01-05+00:30:00&till=2021-01-05+11:00:00"};
    }

    void dayRanges()
    {
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, till);
        QFETCH(QStringList, expected);
        // The list starts with an entry, so the comparison also proves that old content is
        // replaced and not added to.
        QStringList ranges{"left over"};
        QVERIFY(ExportRanges::dayRangeStrings(from, till, &ranges));
        QCOMPARE(ranges, expected);
    }

    // Here till is one hour before from, but on the previous date. The call has to return false
    // and empty the list as well.
    void negativePeriod()
    {
        QStringList ranges{"left over"};
        QVERIFY(!ExportRanges::dayRangeStrings(QDateTime(QDate(2021, 3, 2), QTime(0, 0), Qt::LocalTime),
                                               QDateTime(QDate(2021, 3, 1), QTime(23, 0), Qt::LocalTime), &ranges));
        QVERIFY(ranges.isEmpty());
    }

    void longPeriodHasOneRangePerDay()
    {
        QStringList ranges;
        QVERIFY(ExportRanges::dayRangeStrings(QDateTime(QDate(2020, 1, 1), QTime(6, 0), Qt::LocalTime),
                                              QDateTime(QDate(2020, 12, 31), QTime(6, 0), Qt::LocalTime), &ranges));
        // Both end dates count and 2020 is a leap year, hence 366. Index 59 is the sixtieth day:
        // 31 in January plus 29 in February.
        QCOMPARE(ranges.size(), 366);
        QCOMPARE(ranges.at(59), QString("&from=2020-02-29+00:00:00&till=2020-02-29+23:59:59"));
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("before .txt") << "/home/u/Greenhouse.txt" << "Temperature" << "/home/u/Greenhouse - Temperature.txt";
        QTest::newRow("upper-case suffix kept") << "/home/u/G.TXT" << "T" << "/home/u/G - T.TXT";
        QTest::newRow("no suffix") << "/home/u/Greenhouse" << "Temperature" << "/home/u/Greenhouse - Temperature.txt";
        QTest::newRow("short name not cut") << "/home/u/ab" << "x" << "/home/u/ab - x.txt";
        // The leading dots and each slash turn into an underscore, so the first ../ gives ___. The
        // second pair of dots stands inside the name and stays.
        QTest::newRow("slashes") << "/tmp/a.txt" << "../../etc/passwd" << "/tmp/a - ___.._etc_passwd.txt";
        QTest::newRow("backslash and control") << "/tmp/a.txt" << QString("x\\y\nz\tw") << "/tmp/a - x_y_z_w.txt";
        QTest::newRow("leading dots") << "/tmp/a.txt" << "..hidden" << "/tmp/a - __hidden.txt";
        QTest::newRow("inner dots kept") << "/tmp/a.txt" << "v1.2" << "/tmp/a - v1.2.txt";
    }

    void fileNames()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(ExportFileNames::withName(fileName, name), expected);
    }

    // Names one export has written already, in order, and the names given.
    void distinctNames_data()
    {
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QStringList>("given");
        QTest::newRow("all different") << QStringList{"/t/a.txt", "/t/a - x.txt"} << QStringList{"/t/a.txt", "/t/a - x.txt"};
        QTest::newRow("repeated") << QStringList{"/t/a - x.txt", "/t/a - x.txt", "/t/a - x.txt"}
                                  << QStringList{"/t/a - x.txt", "/t/a - x (2).txt", "/t/a - x (3).txt"};
        // Names that differ in case alone count as equal, since some file systems would put both
        // into one file. The spelling asked for is kept.
        QTest::newRow("case alone differs") << QStringList{"/t/a - X.TXT", "/t/a - x.txt"}
                                            << QStringList{"/t/a - X.TXT", "/t/a - x (2).txt"};
        // The second a.txt cannot become a (2).txt, which the first entry holds, so the counting
        // goes on to 3.
        QTest::newRow("a number taken already") << QStringList{"/t/a (2).txt", "/t/a.txt", "/t/a.txt"}
                                                << QStringList{"/t/a (2).txt", "/t/a.txt", "/t/a (3).txt"};
        QTest::newRow("no suffix") << QStringList{"/t/a", "/t/a"} << QStringList{"/t/a", "/t/a (2)"};
    }

    void distinctNames()
    {
        QFETCH(QStringList, asked);
        QFETCH(QStringList, given);
        // One set serves all calls of a row. distinct remembers in it what it gave out, which is
        // how a later equal name is noticed.
        QSet<QString> taken;
        QStringList names;
        for (QString const &name : asked)
            names << ExportFileNames::distinct(name, &taken);
        QCOMPARE(names, given);
    }

    void safeNameStaysInFolder()
    {
        QString const folder = "/tmp/export";
        // QFileInfo takes the path apart as text, so no file has to exist. A slash left in a name
        // would show up as a different folder.
        for (QString const name : {"/abs", "../up", "a/../../b", "..", "."}) {
            QFileInfo const info(ExportFileNames::withName(folder + "/f.txt", name));
            QCOMPARE(info.absolutePath(), folder);
        }
    }
};

QTEST_GUILESS_MAIN(TestExportRanges)
#include "test_exportranges.moc"
