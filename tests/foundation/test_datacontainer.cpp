/*
 * Checks how a cache of time samples merges new chunks, clears stretches, answers range queries
 * and reports disorder. Test rows are written as small second offsets, which helpers turn into
 * stamps on a fixed epoch base and back into offsets for comparison. Cached samples and chunk
 * samples get values from different ranges, so a merged result reveals which side won. A message
 * handler is installed around each test run and collects debug lines into a shared list. Tests
 * that care about one call's messages therefore clear that list after seeding the cache and before
 * the call.
 */
#include "datacontainer.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

// Debug lines of the merge, reduced to which report each one is.
QStringList g_messages;

// Stays installed while a test runs. Other message types also arrive here and are discarded, so a
// warning does not show up in the compared list.
void captureMessages(QtMsgType type, QMessageLogContext const &, QString const &text)
{
    if (type == QtDebugMsg)
        g_messages.append(text);
}

// Maps each captured line to a short tag so that rows can state the kind and order of messages
// without their numbers. A line that matches no pattern is passed through as it is, which makes an
// unexpected message fail the comparison and show its text.
QStringList tags(QStringList const &messages)
{
    // Anchored at both ends so that just a bare triple such as "7 7 7" counts; static so the
    // pattern is built once.
    static QRegularExpression const counts(QStringLiteral("^[0-9]+ [0-9]+ [0-9]+$"));
    QStringList result;
    for (QString const &m : messages) {
        if (m.contains(QLatin1String("Bad data @")))
            result << QStringLiteral("bad");
        else if (m.contains(QLatin1String("Discontinuity @")))
            result << QStringLiteral("discontinuity");
        else if (m.contains(QLatin1String("fromIndex or tillIndex equals -1")))
            result << QStringLiteral("dropped");
        else if (counts.match(m).hasMatch())
            result << QStringLiteral("counts");
        else
            result << m;
    }
    return result;
}

// Seconds -1 stand for an invalid stamp.
QDateTime stamp(int seconds)
{
    // Because -1 is taken as the marker, the second just before the base can't be written this
    // way; tests needing negative offsets use others, such as -5, or call addSecs on stamp(0).
    return seconds == -1 ? QDateTime() : QDateTime::fromSecsSinceEpoch(1600000000 + seconds);
}

// Keeps invalid stamps in place, so a chunk with -1 in the middle still lines up index by index
// with chunkValues.
QVector<QDateTime> stamps(QVector<int> const &seconds)
{
    QVector<QDateTime> result;
    for (int s : seconds)
        result << stamp(s);
    return result;
}

// Inverse of stamp() for the stored seconds. Whole seconds of this size are exact in a double, so
// the subtraction brings in no rounding error.
QVector<double> offsets(QVector<double> const &seconds)
{
    QVector<double> result;
    for (double s : seconds)
        result << s - 1600000000;
    return result;
}

// Cache samples carry their second as value, chunk samples second + 1000, so
// the result shows which side each sample came from.
DataContainer cacheOf(QVector<int> const &seconds)
{
    DataContainer cache;
    QVector<double> values;
    for (int s : seconds)
        values << s;
    // An empty list skips addData, so the result is a default-constructed container. Otherwise
    // seeding runs through the same merge that is under test and may itself write debug lines.
    if (!seconds.isEmpty())
        cache.addData(stamps(seconds), values);
    return cache;
}

// An invalid stamp gets a value too: -1 gives 999. If a merge dropped the stamp but kept its
// value, 999 would appear in the result.
QVector<double> chunkValues(QVector<int> const &seconds)
{
    QVector<double> values;
    for (int s : seconds)
        values << s + 1000;
    return values;
}

} // namespace

// QtTest runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot without that suffix, which then runs once per row.
class TestDataContainer : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each row, not just each function, so messages from one row can't leak into the
    // next.
    void init()
    {
        g_messages.clear();
        qInstallMessageHandler(captureMessages);
    }
    // Passing a null pointer puts Qt's default message handler back.
    void cleanup() { qInstallMessageHandler(nullptr); }

    void addData_data();
    void addData();
    void addDataInvalidOnlyChangesNothing();
    void addDataFirstChunkSetsSpan();
    void addDataReportsDisorderAgain();
    void addDataAppendsManyChunks();
    void addDataIntoOutOfOrderCache();
    void addDataValueCountMismatch();
    void clearData_data();
    void clearData();
    void data_data();
    void data();
    void dataLeavesOutputsUntouched_data();
    void dataLeavesOutputsUntouched();
    void dataOutOfOrderScansLinearly();
    void dataCount();
    void copyKeepsEverything();
    void debugLinesInFull_data();
    void debugLinesInFull();
};

// Each row gives the cached offsets, the chunk, the expected merged offsets and values, and the
// expected message tags. Values below 1000 came from the cache and those from 1000 up came from
// the chunk.
void TestDataContainer::addData_data()
{
    QTest::addColumn<QVector<int>>("cache");
    QTest::addColumn<QVector<int>>("chunk");
    QTest::addColumn<QVector<double>>("seconds");
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<QStringList>("messages");

    QStringList const none;
    // A disordered result gives two discontinuity lines, one with seconds and one with stamps, and
    // then a line of counts.
    QStringList const disorder{"discontinuity", "discontinuity", "counts"};
    // When the chunk itself runs backwards, its two bad-data lines come before the lines about the
    // merged result.
    QStringList const badAndDisorder = QStringList{"bad", "bad"} + disorder;

    QTest::newRow("into empty") << QVector<int>{} << QVector<int>{10, 20, 30}
                                << QVector<double>{10, 20, 30}
                                << QVector<double>{1010, 1020, 1030} << none;
    // The shared second 20 must appear once and with the chunk's value: 1020, not 20.
    QTest::newRow("first equals last cached")
        << QVector<int>{0, 10, 20} << QVector<int>{20, 30} << QVector<double>{0, 10, 20, 30}
        << QVector<double>{0, 10, 1020, 1030} << none;
    QTest::newRow("last equals first cached")
        << QVector<int>{10, 20} << QVector<int>{0, 10} << QVector<double>{0, 10, 20}
        << QVector<double>{1000, 1010, 20} << none;
    // The chunk covers the whole cache, so the cached 10 goes as well, although the chunk has no
    // sample at 10.
    QTest::newRow("same ends") << QVector<int>{0, 10, 20} << QVector<int>{0, 20}
                               << QVector<double>{0, 20} << QVector<double>{1000, 1020} << none;
    QTest::newRow("same start, later end")
        << QVector<int>{0, 10} << QVector<int>{0, 5, 30} << QVector<double>{0, 5, 30}
        << QVector<double>{1000, 1005, 1030} << none;
    QTest::newRow("earlier start, same end")
        << QVector<int>{10, 20} << QVector<int>{0, 20} << QVector<double>{0, 20}
        << QVector<double>{1000, 1020} << none;
    QTest::newRow("one sample same second inside")
        << QVector<int>{0, 10, 20} << QVector<int>{10} << QVector<double>{0, 10, 20}
        << QVector<double>{0, 1010, 20} << none;
    // The chunk spans 10 to 25, so cached 10 and 20 are both replaced. 30 lies beyond its end and
    // stays.
    QTest::newRow("inside replaces run")
        << QVector<int>{0, 10, 20, 30, 40} << QVector<int>{10, 25}
        << QVector<double>{0, 10, 25, 30, 40} << QVector<double>{0, 1010, 1025, 30, 40} << none;
    // A fetched chunk in a gap is kept, not dropped.
    QTest::newRow("between two samples")
        << QVector<int>{0, 10, 20} << QVector<int>{12, 15} << QVector<double>{0, 10, 12, 15, 20}
        << QVector<double>{0, 10, 1012, 1015, 20} << none;
    QTest::newRow("after") << QVector<int>{0, 10} << QVector<int>{20, 30}
                           << QVector<double>{0, 10, 20, 30}
                           << QVector<double>{0, 10, 1020, 1030} << none;
    QTest::newRow("before") << QVector<int>{20, 30} << QVector<int>{0, 10}
                            << QVector<double>{0, 10, 20, 30}
                            << QVector<double>{1000, 1010, 20, 30} << none;
    // Cached 20 and 30 fall within 15 to 40 and give way, while 10 lies before the chunk and is
    // kept.
    QTest::newRow("overlaps the end")
        << QVector<int>{0, 10, 20, 30} << QVector<int>{15, 40} << QVector<double>{0, 10, 15, 40}
        << QVector<double>{0, 10, 1015, 1040} << none;
    QTest::newRow("overlaps the start")
        << QVector<int>{10, 20, 30} << QVector<int>{0, 15} << QVector<double>{0, 15, 20, 30}
        << QVector<double>{1000, 1015, 20, 30} << none;
    // The invalid stamp is dropped together with its value, leaving 10 and 30 as an ordered pair,
    // so no message is expected.
    QTest::newRow("middle stamp invalid")
        << QVector<int>{} << QVector<int>{10, -1, 30} << QVector<double>{10, 30}
        << QVector<double>{1010, 1030} << none;
    QTest::newRow("invalid stamp in a later chunk")
        << QVector<int>{0, 10} << QVector<int>{20, -1, 30} << QVector<double>{0, 10, 20, 30}
        << QVector<double>{0, 10, 1020, 1030} << none;
    // Decreasing chunks are merged unchanged, wherever their ends put them.
    QTest::newRow("decreasing inside")
        << QVector<int>{0, 10, 20, 30, 40, 50, 60} << QVector<int>{50, 5}
        << QVector<double>{0, 10, 20, 30, 40, 50, 5, 50, 60}
        << QVector<double>{0, 10, 20, 30, 40, 1050, 1005, 50, 60} << badAndDisorder;
    // Placement follows the first stamp: 150 is past the cached end at 20, so both samples are
    // appended, though 5 would belong near the start.
    QTest::newRow("decreasing past the end")
        << QVector<int>{0, 10, 20} << QVector<int>{150, 5}
        << QVector<double>{0, 10, 20, 150, 5} << QVector<double>{0, 10, 20, 1150, 1005}
        << badAndDisorder;
    QTest::newRow("decreasing before")
        << QVector<int>{60, 70} << QVector<int>{50, 5} << QVector<double>{50, 5, 60, 70}
        << QVector<double>{1050, 1005, 60, 70} << badAndDisorder;
    // The ends 0 and 25 enclose the cached 10 and 20, so the cache is replaced. The step from 30
    // back to 25 is what gets reported.
    QTest::newRow("decreasing covering")
        << QVector<int>{10, 20} << QVector<int>{0, 30, 25}
        << QVector<double>{0, 30, 25} << QVector<double>{1000, 1030, 1025} << badAndDisorder;
}

void TestDataContainer::addData()
{
    QFETCH(QVector<int>, cache);
    QFETCH(QVector<int>, chunk);
    QFETCH(QVector<double>, seconds);
    QFETCH(QVector<double>, values);
    QFETCH(QStringList, messages);

    // Seeding goes through addData, so the list is cleared afterwards to leave just the messages
    // of the merge being checked.
    DataContainer c = cacheOf(cache);
    g_messages.clear();
    c.addData(stamps(chunk), chunkValues(chunk));

    QCOMPARE(offsets(c.seconds), seconds);
    QCOMPARE(c.values, values);
    QCOMPARE(c.dateTimes.size(), c.seconds.size());
    // The stamps and seconds are parallel vectors. After any merge, entry i of both must name the
    // same moment, or range queries would return mismatched samples.
    for (int i = 0; i < c.dateTimes.size(); ++i)
        QCOMPARE(double(c.dateTimes.at(i).toSecsSinceEpoch()), c.seconds.at(i));
    QCOMPARE(tags(g_messages), messages);

    // The span only widens, by the first and last stamps.
    int const from = cache.isEmpty() ? int(seconds.first()) : std::min(cache.first(), int(seconds.first()));
    // The end of the span comes from the last stored sample, not the largest one. In "decreasing
    // past the end" the last sample is 5, so the result is max(20, 5) = 20, even though 150 was
    // stored.
    int const till = cache.isEmpty() ? int(seconds.last()) : std::max(cache.last(), int(seconds.last()));
    QCOMPARE(c.fromDateTime, stamp(from));
    QCOMPARE(c.tillDateTime, stamp(till));
    // These two follow the samples actually stored at either end. In that same row the actual end
    // is 5 while tillDateTime stays at 20.
    QCOMPARE(c.fromDateTimeActual(), stamp(int(seconds.first())));
    QCOMPARE(c.tillDateTimeActual(), stamp(int(seconds.last())));
}

// A chunk without a valid stamp must leave samples, span and message list alone, whether the cache
// already holds data or not.
void TestDataContainer::addDataInvalidOnlyChangesNothing()
{
    DataContainer c = cacheOf({0, 10});
    c.addData({QDateTime(), QDateTime()}, {1, 2});
    QCOMPARE(offsets(c.seconds), (QVector<double>{0, 10}));
    QCOMPARE(c.fromDateTime, stamp(0));
    QCOMPARE(c.tillDateTime, stamp(10));

    DataContainer empty;
    empty.addData({QDateTime()}, {1});
    empty.addData({}, {});
    QVERIFY(empty.dateTimes.isEmpty());
    QVERIFY(!empty.fromDateTime.isValid());
    QVERIFY(!empty.tillDateTime.isValid());
    // The list was last cleared in init(), so this covers every addData call above, the one with
    // empty vectors included.
    QVERIFY(g_messages.isEmpty());
}

void TestDataContainer::addDataFirstChunkSetsSpan()
{
    // Into an empty cache the span start is the chunk's first stamp, even when
    // it held an earlier one; a later end is kept.
    DataContainer c;
    // Sets a span wider than the coming chunk on both sides, to show that the two ends are treated
    // differently: the start is overwritten with 10, the end at 1000 survives.
    c.fromDateTime = stamp(0).addDays(-3);
    c.tillDateTime = stamp(1000);
    c.addData(stamps({10, 20}), {1, 2});
    QCOMPARE(c.fromDateTime, stamp(10));
    QCOMPARE(c.tillDateTime, stamp(1000));

    // The span only widens.
    c.addData(stamps({30, 40}), {3, 4});
    QCOMPARE(c.fromDateTime, stamp(10));
    QCOMPARE(c.tillDateTime, stamp(1000));
    // Lies before the cached samples, so just the start moves, from 10 to 1.
    c.addData(stamps({1, 2}), {3, 4});
    QCOMPARE(c.fromDateTime, stamp(1));
}

void TestDataContainer::addDataReportsDisorderAgain()
{
    DataContainer c = cacheOf({0, 10, 20});
    // Goes at the end because 150 is past 20, giving 0 10 20 150 5 with a step backwards in it.
    c.addData(stamps({150, 5}), chunkValues({150, 5}));
    g_messages.clear();
    // An ordered chunk far away: the old discontinuity is reported again.
    c.addData(stamps({500, 600}), chunkValues({500, 600}));
    QCOMPARE(tags(g_messages), (QStringList{"discontinuity", "discontinuity", "counts"}));
    // Three seeded samples, two from the disordered chunk and two new ones make seven.
    QCOMPARE(g_messages.last(), QStringLiteral("7 7 7"));

    // Removing the offending samples makes the cache ordered again.
    c.clearData(QDateTime(), stamp(5));
    // The cache was 0 10 20 150 5 500 600. Both 0 and the stray 5 must go, although 150 sits
    // between them, so removal can't be a simple cut from the front.
    QCOMPARE(offsets(c.seconds), (QVector<double>{10, 20, 150, 500, 600}));
    g_messages.clear();
    c.addData(stamps({700}), {1});
    QVERIFY(g_messages.isEmpty());
}

void TestDataContainer::addDataAppendsManyChunks()
{
    // Chunk n holds seconds 20n to 20n+19, with 20n-1 put in front from the second chunk on. Chunk
    // 1, for example, is 19, 20, ..., 39.
    DataContainer c;
    for (int chunk = 0; chunk < 50; ++chunk) {
        QVector<int> s;
        for (int i = 0; i < 20; ++i)
            s << chunk * 20 + i;
        // Each chunk also repeats the last cached second, which it replaces.
        if (chunk > 0)
            s.prepend(chunk * 20 - 1);
        c.addData(stamps(s), chunkValues(s));
    }
    // 50 chunks of 20 distinct seconds. If the repeated second were kept beside the old one, there
    // would be 49 more.
    QCOMPARE(c.seconds.size(), 1000);
    QVERIFY(std::is_sorted(c.seconds.cbegin(), c.seconds.cend()));
    // The last second is 49 * 20 + 19 = 999, and a chunk value adds 1000.
    QCOMPARE(c.values.last(), 1999.0);
    QVERIFY(g_messages.isEmpty());
}

void TestDataContainer::addDataIntoOutOfOrderCache()
{
    // The cases are found by the scans here, not by binary search.
    DataContainer c = cacheOf({0, 10, 20, 30, 40, 50, 60});
    // Leaves 0 10 20 30 40 50 5 50 60, the disordered state that the following merges build on,
    // each starting from the result of the one before.
    c.addData(stamps({50, 5}), chunkValues({50, 5}));
    QStringList const disorder{"discontinuity", "discontinuity", "counts"};

    g_messages.clear();
    c.addData(stamps({22, 25}), chunkValues({22, 25}));
    // The new pair fits between 20 and 30 without removing anything, and the old disorder around 5
    // stays as it was.
    QCOMPARE(offsets(c.seconds), (QVector<double>{0, 10, 20, 22, 25, 30, 40, 50, 5, 50, 60}));
    QCOMPARE(tags(g_messages), disorder);

    g_messages.clear();
    c.addData(stamps({55, 70}), chunkValues({55, 70}));
    // 60 lies within 55 to 70 and is replaced. The stray 5 and the second 50 are outside that
    // range and are kept.
    QCOMPARE(offsets(c.seconds), (QVector<double>{0, 10, 20, 22, 25, 30, 40, 50, 5, 50, 55, 70}));
    // Ten samples come before the new pair, so index 10 is where it starts.
    QCOMPARE(c.values.mid(10), (QVector<double>{1055, 1070}));
    QCOMPARE(tags(g_messages), disorder);

    g_messages.clear();
    c.addData(stamps({-5, 3}), chunkValues({-5, 3}));
    // The chunk from -5 to 3 replaces cached 0 and leaves 10 next in line. The start is -5 because
    // -1 would be read as an invalid stamp.
    QCOMPARE(offsets(c.seconds).mid(0, 3), (QVector<double>{-5, 3, 10}));
    QCOMPARE(tags(g_messages), disorder);
    QCOMPARE(c.tillDateTime, stamp(70));
    QCOMPARE(c.fromDateTime, stamp(-5));
}

void TestDataContainer::addDataValueCountMismatch()
{
    // Not a supported call, but it must not break the cache.
    DataContainer c = cacheOf({0, 10, 20, 30});
    // Two stamps but one value: both cached samples are still replaced, and the missing value for
    // 20 becomes 0.
    c.addData(stamps({10, 20}), {7});
    QCOMPARE(offsets(c.seconds), (QVector<double>{0, 10, 20, 30}));
    QCOMPARE(c.values, (QVector<double>{0, 7, 0, 30}));
    // The opposite case, with more values than stamps. The surplus must not be stored, since the
    // vectors are indexed together.
    c.addData(stamps({40}), {1, 2, 3});
    QCOMPARE(c.values.size(), c.seconds.size());
}

// Every row starts from samples at 0, 10, 20, 30 and 40. An invalid bound means open on that side,
// and both bounds are inclusive: clearing till 20 takes the sample at 20 too.
void TestDataContainer::clearData_data()
{
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("till");
    QTest::addColumn<QVector<double>>("seconds");

    QTest::newRow("both open") << QDateTime() << QDateTime() << QVector<double>{};
    QTest::newRow("till only") << QDateTime() << stamp(15) << QVector<double>{20, 30, 40};
    QTest::newRow("till on a sample") << QDateTime() << stamp(20) << QVector<double>{30, 40};
    QTest::newRow("from only") << stamp(25) << QDateTime() << QVector<double>{0, 10, 20};
    QTest::newRow("from on a sample") << stamp(20) << QDateTime() << QVector<double>{0, 10};
    QTest::newRow("middle stretch") << stamp(10) << stamp(30) << QVector<double>{0, 40};
    // No sample lies from 12 to 18, so nothing is removed and the span stays at 0 to 40.
    QTest::newRow("stretch in a gap") << stamp(12) << stamp(18)
                                      << QVector<double>{0, 10, 20, 30, 40};
    QTest::newRow("everything") << stamp(0) << stamp(40) << QVector<double>{};
    QTest::newRow("the end") << stamp(35) << stamp(100) << QVector<double>{0, 10, 20, 30};
}

void TestDataContainer::clearData()
{
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, till);
    QFETCH(QVector<double>, seconds);

    DataContainer c = cacheOf({0, 10, 20, 30, 40});
    // An arbitrary marker outside the sample range; clearing must leave it alone, even when the
    // cache ends up empty.
    c.lastGetDateTime = stamp(99);
    c.clearData(from, till);
    QCOMPARE(offsets(c.seconds), seconds);
    // The seeded values equal their offsets, so one expected list checks both vectors and shows
    // that each value was removed along with its second.
    QCOMPARE(c.values, seconds);
    QCOMPARE(c.dateTimes.size(), seconds.size());
    QCOMPARE(c.lastGetDateTime, stamp(99));
    // Unlike merging, clearing may shrink the span: it is set to the first and last samples left,
    // or made invalid when none are.
    if (seconds.isEmpty()) {
        QVERIFY(!c.fromDateTime.isValid());
        QVERIFY(!c.tillDateTime.isValid());
    } else {
        QCOMPARE(c.fromDateTime, stamp(int(seconds.first())));
        QCOMPARE(c.tillDateTime, stamp(int(seconds.last())));
    }
}

// The neighbours flag widens the result beyond the requested range by adjoining samples where they
// exist. At either end of the cache there may be nothing to add.
void TestDataContainer::data_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("till");
    QTest::addColumn<bool>("neighbours");
    QTest::addColumn<QVector<double>>("seconds");

    QTest::newRow("inner") << 10 << 30 << false << QVector<double>{10, 20, 30};
    QTest::newRow("inner, neighbours") << 10 << 30 << true << QVector<double>{0, 10, 20, 30, 40};
    QTest::newRow("between samples") << 12 << 18 << false << QVector<double>{};
    // No sample lies inside 12 to 18, yet two come after it: 10 on the left, then 20 and 30 on the
    // right. The next row gets just 40 on the right because the cache ends there.
    QTest::newRow("between samples, neighbours") << 12 << 18 << true
                                                 << QVector<double>{10, 20, 30};
    QTest::newRow("between last two, neighbours") << 32 << 38 << true
                                                  << QVector<double>{30, 40};
    // Nothing precedes 0, so the result grows on the right alone, by 30.
    QTest::newRow("from first, neighbours") << 0 << 20 << true << QVector<double>{0, 10, 20, 30};
    QTest::newRow("past last, neighbours") << 30 << 100 << true << QVector<double>{20, 30, 40};
    QTest::newRow("before first") << -10 << 5 << false << QVector<double>{0};
    QTest::newRow("before first, neighbours") << -10 << 5 << true << QVector<double>{0, 10};
    QTest::newRow("off the grid") << 5 << 35 << false << QVector<double>{10, 20, 30};
    QTest::newRow("last only") << 35 << 45 << false << QVector<double>{40};
    QTest::newRow("whole") << -100 << 100 << false << QVector<double>{0, 10, 20, 30, 40};
}

void TestDataContainer::data()
{
    QFETCH(int, from);
    QFETCH(int, till);
    QFETCH(bool, neighbours);
    QFETCH(QVector<double>, seconds);

    DataContainer const c = cacheOf({0, 10, 20, 30, 40});
    // The outputs start with junk so that the call must replace their content. In the "between
    // samples" row they must come back empty, which differs from the ranges outside the cache that
    // leave outputs as they were.
    QVector<QDateTime> outStamps{stamp(999)};
    QVector<double> outSeconds{-1};
    QVector<double> outValues{-1};
    // addSecs is used instead of stamp(from) because it gives a valid time for any offset, -1
    // included.
    c.data(stamp(0).addSecs(from), stamp(0).addSecs(till), &outStamps, &outSeconds, &outValues,
           neighbours);
    QCOMPARE(offsets(outSeconds), seconds);
    QCOMPARE(outValues, seconds);
    QCOMPARE(outStamps.size(), seconds.size());
    if (!seconds.isEmpty())
        QCOMPARE(outStamps.first(), stamp(int(seconds.first())));
}

// Rows where the query can't apply: an empty cache, an invalid bound, or a range that misses the
// cache altogether.
void TestDataContainer::dataLeavesOutputsUntouched_data()
{
    QTest::addColumn<QVector<int>>("cache");
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("till");

    QTest::newRow("empty cache") << QVector<int>{} << stamp(0) << stamp(10);
    QTest::newRow("invalid from") << QVector<int>{0, 10} << QDateTime() << stamp(10);
    QTest::newRow("invalid till") << QVector<int>{0, 10} << stamp(0) << QDateTime();
    // Starts one second past the last sample, the closest range that still counts as outside.
    QTest::newRow("after the cache") << QVector<int>{0, 10} << stamp(11) << stamp(20);
    QTest::newRow("before the cache") << QVector<int>{10, 20} << stamp(0) << stamp(9);
}

void TestDataContainer::dataLeavesOutputsUntouched()
{
    QFETCH(QVector<int>, cache);
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, till);

    DataContainer const c = cacheOf(cache);
    // Asking for neighbours makes no difference here: a range from 0 to 9 before a cache starting
    // at 10 must not pull in that first sample.
    for (bool neighbours : {false, true}) {
        // Distinct markers, so any write, clear or append to one of the three outputs is noticed.
        QVector<QDateTime> outStamps{stamp(999)};
        QVector<double> outSeconds{-1};
        QVector<double> outValues{-2};
        c.data(from, till, &outStamps, &outSeconds, &outValues, neighbours);
        QCOMPARE(outStamps, QVector<QDateTime>{stamp(999)});
        QCOMPARE(outSeconds, QVector<double>{-1});
        QCOMPARE(outValues, QVector<double>{-2});
    }
}

void TestDataContainer::dataOutOfOrderScansLinearly()
{
    // 0 10 20 30 40 50 5 50 60: a binary search would run past the 5; the
    // scans stop at the first second above till.
    DataContainer c = cacheOf({0, 10, 20, 30, 40, 50, 60});
    c.addData(stamps({50, 5}), chunkValues({50, 5}));
    QCOMPARE(offsets(c.seconds), (QVector<double>{0, 10, 20, 30, 40, 50, 5, 50, 60}));

    QVector<double> outSeconds;
    // Outputs that aren't wanted may be null. The scan stops at 50, the first second above 45, so
    // the stray 5 behind it is left out although it lies within the range.
    c.data(stamp(0), stamp(45), nullptr, &outSeconds, nullptr, false);
    QCOMPARE(offsets(outSeconds), (QVector<double>{0, 10, 20, 30, 40}));
    c.data(stamp(15), stamp(45), nullptr, &outSeconds, nullptr, true);
    // The range itself holds 20, 30 and 40; the neighbours are 10 before it and 50 after. The
    // vector still held the previous result, which must be replaced, not extended.
    QCOMPARE(offsets(outSeconds), (QVector<double>{10, 20, 30, 40, 50}));
    // Takes plain epoch seconds instead of stamps and must agree with data(): 5, not 6, as the
    // stray 5 is not counted.
    QCOMPARE(c.dataCount(1600000000 + 0, 1600000000 + 45), 5);
}

// Both bounds are inclusive, so 10 to 30 counts three samples.
void TestDataContainer::dataCount()
{
    DataContainer const c = cacheOf({0, 10, 20, 30, 40});
    double const base = 1600000000;
    QCOMPARE(c.dataCount(base + 10, base + 30), 3);
    QCOMPARE(c.dataCount(base + 11, base + 19), 0);
    QCOMPARE(c.dataCount(base - 5, base + 100), 5);
    // Reversed bounds give 0, not a negative count.
    QCOMPARE(c.dataCount(base + 30, base + 10), 0);
}

void TestDataContainer::copyKeepsEverything()
{
    DataContainer c = cacheOf({0, 10});
    c.lastGetDateTime = stamp(5);
    // The original is changed after the copy is made, so any sample or span end shared between the
    // two would show up in the checks below.
    DataContainer const copy = c;
    c.addData(stamps({20}), {1});
    QCOMPARE(copy.seconds.size(), 2);
    QCOMPARE(copy.lastGetDateTime, stamp(5));
    QCOMPARE(copy.tillDateTime, stamp(10));
    QCOMPARE(c.seconds.size(), 3);
}

// Pins the exact text and order of the debug lines, which the tags used elsewhere leave out.
// Offsets are plain epoch seconds here, so 30 prints as 00:00:30 on the first day of 1970.
void TestDataContainer::debugLinesInFull_data()
{
    QTest::addColumn<QVector<int>>("cache");
    QTest::addColumn<QVector<int>>("chunk");
    QTest::addColumn<QStringList>("lines");
    // Seconds and stamps in the debug stream's own notation; no prefix.
    QTest::newRow("backwards chunk into empty")
        << QVector<int>{} << QVector<int>{30, 20}
        << QStringList{"Bad data @ 30 20",
                       "Bad data @ QDateTime(1970-01-01 00:00:30.000 UTC Qt::UTC) "
                       "QDateTime(1970-01-01 00:00:20.000 UTC Qt::UTC)",
                       "Discontinuity @ 30 20",
                       "Discontinuity @ QDateTime(1970-01-01 00:00:30.000 UTC Qt::UTC) "
                       "QDateTime(1970-01-01 00:00:20.000 UTC Qt::UTC)",
                       "2 2 2"};
    // The cached 0 and 10 add to the final counts, 2 + 2 = 4, but don't appear in the other lines,
    // which name just the pair that runs backwards.
    QTest::newRow("backwards chunk after the cache")
        << QVector<int>{0, 10} << QVector<int>{50, 40}
        << QStringList{"Bad data @ 50 40",
                       "Bad data @ QDateTime(1970-01-01 00:00:50.000 UTC Qt::UTC) "
                       "QDateTime(1970-01-01 00:00:40.000 UTC Qt::UTC)",
                       "Discontinuity @ 50 40",
                       "Discontinuity @ QDateTime(1970-01-01 00:00:50.000 UTC Qt::UTC) "
                       "QDateTime(1970-01-01 00:00:40.000 UTC Qt::UTC)",
                       "4 4 4"};
    QTest::newRow("ordered chunk writes nothing") << QVector<int>{0, 10} << QVector<int>{20, 30}
                                                  << QStringList{};
}

void TestDataContainer::debugLinesInFull()
{
    QFETCH(QVector<int>, cache);
    QFETCH(QVector<int>, chunk);
    // Builds stamps explicitly in UTC. stamp() yields local time, whose printed form would depend
    // on the time zone of the machine running the test.
    auto utc = [](QVector<int> const &seconds) {
        QVector<QDateTime> result;
        for (int s : seconds)
            result << QDateTime::fromSecsSinceEpoch(s, Qt::UTC);
        return result;
    };
    DataContainer c;
    if (!cache.isEmpty())
        c.addData(utc(cache), QVector<double>(cache.size(), 1.0));
    // Drops whatever seeding wrote, so the full list can be compared with the lines of the second
    // call.
    g_messages.clear();
    c.addData(utc(chunk), QVector<double>(chunk.size(), 2.0));
    // QTEST fetches the "lines" column itself, so no QFETCH is needed for it.
    QTEST(g_messages, "lines");
}

// Starts the tests with a core application and no GUI. The include after it brings in the
// generated meta-object code, needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestDataContainer)
#include "test_datacontainer.moc"
