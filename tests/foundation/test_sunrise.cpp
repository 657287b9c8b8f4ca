/*
 * Checks Sunrise against reference times for several places, dates and zones, and against
 * properties that must hold without a table: no sunrise or sunset in polar day and night, earlier
 * events further east, and invalid results for invalid input. Each test builds its own Sunrise
 * from latitude, east-positive longitude and zone, plus an elevation in the table-driven times,
 * then asks it for a date. Results are clock times in the given zone, so the tests that name one
 * don't depend on the machine's setting; the one for machine local time sets a zone first. The
 * last test ties the Julian day conversions to a known noon.
 */
#include "sunrise.h"

#include "localzone.h"

#include <QtTest>

class TestSunrise : public QObject
{
    Q_OBJECT

private slots:
    void times_data();
    void times();
    void polar_data();
    void polar();
    void eastIsEarlier();
    void invalidDate();
    void machineLocalTime();
    void dateOfJulian();
};

// The expected times come from a separate python3 script of the published
// sunrise equation (mean solar noon, equation of the centre, hour angle at
// -0.83 degrees lowered by 2.076 sqrt(h)/60 arc-minutes), written from the
// published form and not from this code, printing UTC times to the
// millisecond; zone offsets added by hand.
void TestSunrise::times_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<double>("elevation");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("sunrise");
    QTest::addColumn<QString>("sunset");
    QTest::addColumn<QString>("noon");

    QTest::newRow("equator 2000") << 0.0 << 0.0 << "UTC" << 0.0 << QDate(2000, 1, 1)
                                  << "06:00:52.919" << "18:08:05.868" << "12:04:29.393";
    QTest::newRow("52N 5E midsummer") << 52.0 << 5.0 << "UTC" << 0.0 << QDate(2020, 6, 21)
                                      << "03:21:03.919" << "20:05:08.858" << "11:43:06.389";
    // Against the row above, the horizon drops by 2.076 * sqrt(100) / 60 = 0.346 degrees. Sunrise
    // comes 181.446 s earlier and sunset equally later, while noon stays the same.
    QTest::newRow("elevation 100 m") << 52.0 << 5.0 << "UTC" << 100.0 << QDate(2020, 6, 21)
                                     << "03:18:02.473" << "20:08:10.304" << "11:43:06.389";
    // The same place and day as the midsummer row, so each time is that row's UTC value plus two
    // hours.
    QTest::newRow("Amsterdam summer time") << 52.0 << 5.0 << "Europe/Amsterdam" << 0.0
                                           << QDate(2020, 6, 21) << "05:21:03.919"
                                           << "22:05:08.858" << "13:43:06.389";
    // Sunrise in UTC falls on the day before; in the place's zone it is morning.
    QTest::newRow("Sydney") << -33.87 << 151.21 << "Australia/Sydney" << 0.0
                            << QDate(2021, 3, 15) << "06:55:31.194" << "19:15:35.604"
                            << "13:05:33.399";
    QTest::newRow("New York, first week of DST") << 40.71 << -74.01 << "America/New_York" << 0.0
                                                 << QDate(2021, 3, 15) << "07:08:45.057"
                                                 << "19:03:45.233" << "13:06:15.145";
    // The clocks go back at 03:00, before sunrise, so all three times already use UTC+1; taking
    // the offset at midnight would make them an hour late.
    QTest::newRow("Vienna, day DST ends") << 48.2 << 16.37 << "Europe/Vienna" << 0.0
                                          << QDate(2021, 10, 31) << "06:39:29.628"
                                          << "16:39:14.232" << "11:39:21.930";
}

void TestSunrise::times()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(QString, zone);
    QFETCH(double, elevation);
    QFETCH(QDate, date);
    QFETCH(QString, sunrise);
    QFETCH(QString, sunset);
    QFETCH(QString, noon);

    Sunrise sun(latitude, longitude, zone, elevation);
    // The constructor takes east as positive, while this field holds the same angle with west as
    // positive.
    QCOMPARE(sun.westLongitude, -longitude);
    // The validity test is needed because QTime::msecsTo() returns 0 when either time is invalid,
    // which would pass as a perfect match. One millisecond of tolerance absorbs rounding.
    auto check = [](QTime const &actual, QString const &expected) {
        QTime const reference = QTime::fromString(expected, QStringLiteral("hh:mm:ss.zzz"));
        return actual.isValid() && qAbs(actual.msecsTo(reference)) <= 1;
    };
    QVERIFY2(check(sun.sunrise(date), sunrise), qPrintable(sun.sunrise(date).toString("hh:mm:ss.zzz")));
    QVERIFY2(check(sun.sunset(date), sunset), qPrintable(sun.sunset(date).toString("hh:mm:ss.zzz")));
    QVERIFY2(check(sun.noon(date), noon), qPrintable(sun.noon(date).toString("hh:mm:ss.zzz")));
}

void TestSunrise::polar_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("noon");
    QTest::newRow("polar day") << QDate(2020, 6, 21) << "12:03:06.558";
    QTest::newRow("polar night") << QDate(2020, 12, 21) << "11:59:30.976";
}

void TestSunrise::polar()
{
    QFETCH(QDate, date);
    QFETCH(QString, noon);
    // At 80 degrees north the sunrise equation asks for an hour angle whose cosine is about -2.5
    // in June and 2.4 in December. Neither has a solution, but noon doesn't depend on that angle
    // and still exists.
    Sunrise sun(80, 0, QStringLiteral("UTC"));
    QVERIFY(!sun.sunrise(date).isValid());
    QVERIFY(!sun.sunset(date).isValid());
    QVERIFY(qAbs(sun.noon(date).msecsTo(QTime::fromString(noon, "hh:mm:ss.zzz"))) <= 1);
}

void TestSunrise::eastIsEarlier()
{
    Sunrise west(52, 5, QStringLiteral("UTC"));
    Sunrise east(52, 20, QStringLiteral("UTC"));
    QDate const day(2020, 6, 21);
    // The sun covers 15 degrees of longitude in an hour, so the place at 20 degrees east leads the
    // one at 5 by about 3600 s. Measuring from east to west makes the shift positive.
    int const shift = east.sunrise(day).secsTo(west.sunrise(day));
    // The minute of slack allows for the slight change in the sun's position during that hour.
    QVERIFY2(qAbs(shift - 3600) < 60, qPrintable(QString::number(shift)));
    QVERIFY(qAbs(east.sunset(day).secsTo(west.sunset(day)) - 3600) < 60);
}

void TestSunrise::invalidDate()
{
    Sunrise sun(52, 5, QStringLiteral("UTC"));
    QVERIFY(!sun.sunrise(QDate()).isValid());
    QVERIFY(!sun.sunset(QDate()).isValid());
    QVERIFY(!sun.noon(QDate()).isValid());
    // A negative Julian value has to give an invalid result too, instead of some far-off date.
    QVERIFY(!sun.date(-1).isValid());
}

void TestSunrise::machineLocalTime()
{
    LocalZone zone("Asia/Tokyo");
    Sunrise sun(52, 5, QString());
    QTime const rise = sun.sunrise(QDate(2020, 6, 21));
    // This is the 03:21:03.919 UTC sunrise of the midsummer row, moved by Tokyo's nine hours.
    QVERIFY(qAbs(rise.msecsTo(QTime(12, 21, 3, 919))) <= 1);
}

void TestSunrise::dateOfJulian()
{
    Sunrise sun(0, 0, QStringLiteral("UTC"));
    // Julian days begin at noon, so the whole number 2451545 is 12:00 UTC on 1 January 2000, and a
    // further 0.25 day is six hours, giving 18:00.
    QDateTime const noon = sun.date(2451545.0);
    // Converting to UTC first keeps the check on the instant, whatever zone the returned value is
    // expressed in.
    QCOMPARE(noon.toUTC(), QDateTime(QDate(2000, 1, 1), QTime(12, 0), Qt::UTC));
    QCOMPARE(sun.date(2451545.25).toUTC(), QDateTime(QDate(2000, 1, 1), QTime(18, 0), Qt::UTC));
    QCOMPARE(sun.julian(QDate(2000, 1, 1)), 2451545);
}

QTEST_GUILESS_MAIN(TestSunrise)
#include "test_sunrise.moc"
