/*
 * Compares ways of turning local wall-clock time into epoch values with Qt's own conversions:
 * XmlValue starts from text, LocalTimeOffsets goes through a cache, and DataMerge::secondsOf takes
 * a finished QDateTime. The zone is process-wide state that the conversions share, so each
 * zone-dependent test creates a guard, LocalZone or NoZone, before its first conversion and keeps
 * it in scope until its last. The malformed texts need no guard, as they must be rejected in
 * whatever zone is in force. A sweep through a year covers six zone settings, and fixed epoch
 * values pin down Amsterdam's clock changes.
 */
#include "datamerge.h"
#include "localtimeoffsets.h"
#include "xmlvalue.h"

#include "localzone.h"

#include <QtTest>

#include <memory>

namespace {

// Carries no zone or offset, so a text in this layout names a wall-clock time and the zone in
// force decides the instant.
QString const format = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// No TZ at all, as on most desktops: the machine's own zone file.
class NoZone
{
public:
    // Presence is recorded apart from the value, so that a TZ set to an empty string is put back
    // as set instead of staying unset. Both are read before the body removes the variable.
    NoZone() : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qunsetenv("TZ");
        // Makes the C library take in the changed variable; without this call it could go on using
        // the zone it had loaded before.
        tzset();
    }
    ~NoZone()
    {
        // When TZ was absent at construction there is nothing to put back, as the constructor
        // already left it unset.
        if (m_had)
            qputenv("TZ", m_old);
        tzset();
    }
    // A copy would run the destructor a second time and restore the environment while the first
    // guard still counts on it.
    NoZone(NoZone const &) = delete;
    NoZone &operator=(NoZone const &) = delete;

private:
    bool m_had;
    QByteArray m_old;
};

} // namespace

// The hand-made stamp reader and the cached local offsets must give what
// QDateTime gives, also around daylight-saving changes.
class TestStamps : public QObject
{
    Q_OBJECT

private slots:
    void malformed_data();
    void malformed();
    void wholeYearMatchesQt_data();
    void wholeYearMatchesQt();
    void transitions_data();
    void transitions();
    void repeatedHourSeconds();
    void repeatedHourEpochOfStamps();
    void zoneChangeDropsCache();
};

void TestStamps::malformed_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("date only") << "2021-03-04";
    QTest::newRow("30 February") << "2021-02-30 00:00:00";
    QTest::newRow("short month") << "2021-1-01 00:00:00";
    QTest::newRow("hour 24") << "2021-01-01 24:00:00";
    QTest::newRow("second 60") << "2021-01-01 00:00:60";
    QTest::newRow("leading blank") << " 2021-01-01 00:00:00";
    QTest::newRow("trailing blank") << "2021-01-01 00:00:00 ";
    QTest::newRow("T separator") << "2021-01-01T00:00:00";
    QTest::newRow("year 0") << "0000-01-01 00:00:00";
    QTest::newRow("letter") << "2021-01-01 00:00:0x";
    // The blank keeps the text at its full 19 characters, so a length check alone can't reject
    // this row.
    QTest::newRow("blank hour") << "2021-01-01  0:00:00";
    QTest::newRow("signed year") << "+021-01-01 00:00:00";
    // U+0661 is a decimal digit in Unicode but not in ASCII, so a reader that relies on
    // QChar::isDigit() would let it through.
    QTest::newRow("wide digit") << QString::fromUtf8("2021-01-01 00:00:0\u0661");
}

void TestStamps::malformed()
{
    QFETCH(QString, text);
    QVERIFY(!XmlValue::toDateTime(text).isValid());
    // Starts at the opposite of the wanted result, which shows that toSecs() writes the flag on
    // failure too.
    bool ok = true;
    QCOMPARE(XmlValue::toSecs(text, &ok), qint64(0));
    QVERIFY(!ok);
}

void TestStamps::wholeYearMatchesQt_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("UTC") << QByteArray("UTC");
    // A null array, unlike a zone name, makes wholeYearMatchesQt() choose NoZone.
    QTest::newRow("TZ unset") << QByteArray();
    QTest::newRow("Amsterdam") << QByteArray("Europe/Amsterdam");
    QTest::newRow("New York") << QByteArray("America/New_York");
    // Half-hour daylight saving.
    QTest::newRow("Lord Howe") << QByteArray("Australia/Lord_Howe");
    QTest::newRow("Kolkata") << QByteArray("Asia/Kolkata");
}

void TestStamps::wholeYearMatchesQt()
{
    QFETCH(QByteArray, zone);
    // Both guards are declared outside the branch so that the chosen one lasts through the loop;
    // QFAIL returns from the function, and the destructor then still restores the zone.
    std::unique_ptr<LocalZone> local;
    std::unique_ptr<NoZone> none;
    if (zone.isNull())
        none = std::make_unique<NoZone>();
    else
        local = std::make_unique<LocalZone>(zone);
    // Every 16 min 37 s through 2021, so all minutes of the hour get visited.
    QDateTime const start(QDate(2021, 1, 1), QTime(0, 0), Qt::UTC);
    for (qint64 s = 0; s < 366 * 86400; s += 997) {
        // The text is formatted from UTC but read as local time, so the sweep also produces
        // wall-clock times that the zone skips in spring.
        QString const text = start.addSecs(s).toString(format);
        QDateTime const parsed = QDateTime::fromString(text, format);
        // In a repeated hour fromString() may take either instant; the reader
        // takes the earlier one. Candidates are checked by the epoch-to-local
        // conversion, which has one answer.
        qint64 expected = 0;
        bool valid = false;
        if (parsed.isValid()) {
            // Offsets of up to an hour either way, in half-hour steps, reach the other instant for
            // both one-hour and half-hour clock changes. For 02:30 on 31 October in Amsterdam, a
            // parse giving 1635643800 finds 1635640200 at k = -2, and the earlier one wins. If a
            // skipped time is parsed to a shifted instant, no candidate formats back to the text
            // and valid stays false.
            for (int k = -2; k <= 2; ++k) {
                qint64 const candidate = parsed.toSecsSinceEpoch() + k * 1800;
                if (QDateTime::fromSecsSinceEpoch(candidate, Qt::LocalTime).toString(format) != text)
                    continue;
                if (!valid || candidate < expected)
                    expected = candidate;
                valid = true;
            }
        }
        QDateTime const actual = XmlValue::toDateTime(text);
        bool ok = !valid;
        qint64 const secs = XmlValue::toSecs(text, &ok);
        if (actual.isValid() != valid || ok != valid || (valid && actual.timeSpec() != Qt::LocalTime)
            || (valid && (actual.toSecsSinceEpoch() != expected || secs != expected))
            || (valid && actual.toString(format) != text))
            QFAIL(qPrintable(text));
        // Exact comparison of doubles works here, since whole seconds of this size are represented
        // without rounding.
        if (valid && DataMerge::secondsOf(actual) != double(expected))
            QFAIL(qPrintable(QStringLiteral("seconds of ") + text));
        // The same local time as Qt makes for that instant, daylight-saving
        // state and offset included.
        QDateTime const qt = QDateTime::fromSecsSinceEpoch(expected, Qt::LocalTime);
        if (valid
            && (actual != qt || actual.isDaylightTime() != qt.isDaylightTime()
                || actual.offsetFromUtc() != qt.offsetFromUtc() || actual.date() != qt.date()
                || actual.time() != qt.time() || actual.addSecs(86400) != qt.addSecs(86400)))
            QFAIL(qPrintable(QStringLiteral("local time of ") + text));
    }
}

void TestStamps::transitions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("secs");
    // Europe/Amsterdam, 2021: 28 March 02:00 CET -> 03:00 CEST, 31 October
    // 03:00 CEST -> 02:00 CET. Epoch values by `date -d '… UTC' +%s`.
    QTest::newRow("before spring gap") << "2021-03-28 01:59:59" << true << qint64(1616893199);
    // Amsterdam's clocks never show this time; the neighbouring rows, 01:59:59 and 03:00:00, are
    // just one second apart in epoch terms.
    QTest::newRow("in spring gap") << "2021-03-28 02:30:00" << false << qint64(0);
    QTest::newRow("after spring gap") << "2021-03-28 03:00:00" << true << qint64(1616893200);
    QTest::newRow("before repeated hour") << "2021-10-31 01:59:59" << true << qint64(1635638399);
    // 02:30 occurs at 00:30 UTC and again at 01:30 UTC; the reader has to give the first,
    // 1635638400 + 1800 = 1635640200.
    QTest::newRow("repeated hour, summer side") << "2021-10-31 02:30:00" << true << qint64(1635640200);
    QTest::newRow("after repeated hour") << "2021-10-31 03:00:00" << true << qint64(1635645600);
    QTest::newRow("summer noon") << "2021-07-01 12:00:00" << true << qint64(1625133600);
    QTest::newRow("winter noon") << "2021-01-01 12:00:00" << true << qint64(1609498800);
}

void TestStamps::transitions()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, secs);
    LocalZone local("Europe/Amsterdam");
    // Twice: the second read comes from the cache.
    for (int pass = 0; pass < 2; ++pass) {
        bool ok = !valid;
        QCOMPARE(XmlValue::toSecs(text, &ok), secs);
        QCOMPARE(ok, valid);
        QDateTime const dateTime = XmlValue::toDateTime(text);
        QCOMPARE(dateTime.isValid(), valid);
        if (valid)
            QCOMPARE(dateTime.toSecsSinceEpoch(), secs);
    }
}

void TestStamps::repeatedHourSeconds()
{
    // Both instants of the repeated hour keep their own seconds in a cache.
    LocalZone local("Europe/Amsterdam");
    // Both stamps show 02:30, so a result remembered by wall-clock time alone would return
    // 1635640200 for the second one as well.
    for (qint64 epoch : {qint64(1635640200), qint64(1635640200 + 3600)}) {
        QDateTime const stamp = QDateTime::fromSecsSinceEpoch(epoch, Qt::LocalTime);
        QCOMPARE(stamp.time(), QTime(2, 30));
        QCOMPARE(DataMerge::secondsOf(stamp), double(epoch));
    }
}

void TestStamps::repeatedHourEpochOfStamps()
{
    // Stamps every ten minutes from 01:00 summer time to 04:00 winter time
    // on 2021-10-31 in Amsterdam (00:00 UTC is 1635638400): each keeps its
    // own instant through the cache, whichever instant the cache met first.
    QList<qint64> epochs;
    for (qint64 epoch = 1635634800; epoch <= 1635649200; epoch += 600)
        epochs.append(epoch);
    // The inner loops run in both directions, because entries left by one side of the change could
    // otherwise affect the other in just one order.
    for (bool const winterFirst : {false, true}) {
        {
            // Another zone drops what the cache held.
            LocalZone other("Asia/Tokyo");
            XmlValue::toSecs(QStringLiteral("2021-07-01 12:00:00"));
        }
        LocalZone local("Europe/Amsterdam");
        QList<qint64> order = epochs;
        if (winterFirst)
            std::reverse(order.begin(), order.end());
        for (qint64 const epoch : order) {
            QDateTime const stamp = QDateTime::fromSecsSinceEpoch(epoch, Qt::LocalTime);
            // The result is ignored; the call is there to fill the cache. It passes wall-clock
            // time alone, in which the two passes through 02:00 to 02:59 look the same.
            qint64 wall = 0;
            LocalTimeOffsets::cachedEpochMSecs(
                LocalTimeOffsets::wallMSecs(stamp.date().toJulianDay(), stamp.time().msecsSinceStartOfDay()), &wall);
        }
        // Runs after the cache has met all the wall-clock times. Now the whole stamp is passed, so
        // its own side of the change has to decide between the two instants.
        for (qint64 const epoch : order) {
            QDateTime const stamp = QDateTime::fromSecsSinceEpoch(epoch, Qt::LocalTime);
            if (LocalTimeOffsets::epochMSecs(stamp) != epoch * 1000)
                QFAIL(qPrintable(QStringLiteral("%1 (%2) read as %3")
                                     .arg(stamp.toString(Qt::ISODate))
                                     .arg(epoch)
                                     .arg(LocalTimeOffsets::epochMSecs(stamp) / 1000)));
        }
    }
}

void TestStamps::zoneChangeDropsCache()
{
    QString const text = QStringLiteral("2021-07-01 12:00:00");
    qint64 amsterdam = 0;
    qint64 tokyo = 0;
    {
        LocalZone local("Europe/Amsterdam");
        amsterdam = XmlValue::toSecs(text);
    }
    {
        LocalZone local("Asia/Tokyo");
        tokyo = XmlValue::toSecs(text);
    }
    // Noon is 10:00 UTC in Amsterdam's summer time and 03:00 UTC in Tokyo, hence seven hours. An
    // Amsterdam result reused for Tokyo would make the difference 0.
    QCOMPARE(amsterdam - tokyo, qint64(7 * 3600));
}

QTEST_GUILESS_MAIN(TestStamps)
#include "test_stamps.moc"
