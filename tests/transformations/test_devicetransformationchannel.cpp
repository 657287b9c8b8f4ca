/*
 * Checks how a channel's sample cache takes in, hands out and clears data, and how its XML form,
 * comparison and copying treat that cache. The tables use small second offsets, with a negative
 * number for an invalid stamp; stamps() turns them into UTC times, fill() passes them to
 * addData(), and offsets() turns the cached stamps back for comparison. The cache consists of the
 * parallel vectors dateTimes, seconds and values plus a covered range, so several tests check that
 * these still agree after a change. Each test builds its own channel, so their order does not
 * matter.
 */
#include "devicetransformationchannel.h"

#include <QBuffer>
#include <QtTest>

namespace {

// Stamps given as seconds after a fixed UTC instant.
QDateTime at(double second)
{
    // The cast cuts off fractions, so 10.9 gives the same stamp as 10. UTC is fixed because
    // descendingChunkStaysInRange() compares printed stamps, which would otherwise vary with the
    // machine's time zone.
    return QDateTime::fromSecsSinceEpoch(1600000000 + qint64(second), Qt::UTC);
}

QVector<QDateTime> stamps(QVector<double> const &seconds)
{
    QVector<QDateTime> result;
    // Zero is a valid offset; only numbers below it become an invalid stamp. Positions are kept,
    // so {10, -1, 30} gives three entries that still line up with three values.
    for (double second : seconds)
        result.append(second < 0 ? QDateTime() : at(second));
    return result;
}

// The cache's stamps back as offsets, to compare with the table.
QVector<double> offsets(DeviceTransformationChannel const &channel)
{
    QVector<double> result;
    // QVector compares its doubles exactly, which works here because whole seconds come back
    // without rounding.
    for (QDateTime const &stamp : channel.dateTimes)
        result.append(double(stamp.toSecsSinceEpoch() - 1600000000));
    return result;
}

// The lists may differ in length and are passed on as they are; shortValueListKeepsVectorsInStep()
// depends on that.
void fill(DeviceTransformationChannel &channel, QVector<double> const &seconds,
          QVector<double> const &values)
{
    channel.addData(stamps(seconds), values);
}

bool parseText(Xml &xml, QString const &text)
{
    QByteArray bytes = text.toUtf8();
    // QBuffer reads through a pointer to the array, so the bytes must sit in a local that outlives
    // the parse.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return xml.parse(&buffer);
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data is not a test itself:
// it fills the table for the slot with the same name before the suffix, which then runs once per
// row.
class TestDeviceTransformationChannel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void merge_data();
    void merge();
    void mergeDropsInvalidStamps();
    void descendingChunkStaysInRange_data();
    void descendingChunkStaysInRange();
    void shortValueListKeepsVectorsInStep();
    void clearData_data();
    void clearData();
    // The tested method is itself called data(), so its table has to be data_data().
    void data_data();
    void data();
    void dataCount();
    void appendGrowsInPlace();
    void xmlRoundTrip();
    void equalityIgnoresCache();
    void copyCarriesCache();
};

void TestDeviceTransformationChannel::merge_data()
{
    QTest::addColumn<QVector<double>>("cache");
    QTest::addColumn<QVector<double>>("chunk");
    QTest::addColumn<QVector<double>>("merged");
    QTest::addColumn<QVector<double>>("mergedValues");

    // Cache values are 1, 2, 3...; chunk values are 100 + their offset, so
    // the result shows whose sample won.
    QTest::newRow("into empty") << QVector<double>{} << QVector<double>{10, 20}
                                << QVector<double>{10, 20} << QVector<double>{110, 120};
    // The chunk spans the whole cache, so no cached value survives; the values 1, 2, 3 give way to
    // 110, 120, 130.
    QTest::newRow("covers, longer end") << QVector<double>{10, 20, 30}
                                        << QVector<double>{10, 20, 30, 40}
                                        << QVector<double>{10, 20, 30, 40}
                                        << QVector<double>{110, 120, 130, 140};
    QTest::newRow("covers, earlier start") << QVector<double>{10, 20, 30}
                                           << QVector<double>{5, 10, 20, 30}
                                           << QVector<double>{5, 10, 20, 30}
                                           << QVector<double>{105, 110, 120, 130};
    QTest::newRow("after") << QVector<double>{10, 20, 30} << QVector<double>{40, 50}
                           << QVector<double>{10, 20, 30, 40, 50}
                           << QVector<double>{1, 2, 3, 140, 150};
    QTest::newRow("before") << QVector<double>{10, 20, 30} << QVector<double>{1, 2}
                            << QVector<double>{1, 2, 10, 20, 30}
                            << QVector<double>{101, 102, 1, 2, 3};
    // Cached samples between the chunk's first and last second go, even without a counterpart in
    // the chunk. Here the chunk spans 20 to 35, so the cached 30 disappears although the chunk has
    // no sample at 30.
    QTest::newRow("overlaps end") << QVector<double>{10, 20, 30} << QVector<double>{20, 25, 35}
                                  << QVector<double>{10, 20, 25, 35}
                                  << QVector<double>{1, 120, 125, 135};
    // The same rule at the other end: the chunk spans 5 to 15 and removes the cached 10, while 20
    // and 30 keep their values 2 and 3.
    QTest::newRow("overlaps start") << QVector<double>{10, 20, 30} << QVector<double>{5, 15}
                                    << QVector<double>{5, 15, 20, 30}
                                    << QVector<double>{105, 115, 2, 3};
    QTest::newRow("inside") << QVector<double>{10, 20, 30} << QVector<double>{10, 12, 20}
                            << QVector<double>{10, 12, 20, 30}
                            << QVector<double>{110, 112, 120, 3};
    // Both ends of the span are inclusive: the shared second 30 appears once, with the chunk's
    // value 130 instead of the cached 3.
    QTest::newRow("first equals last") << QVector<double>{10, 20, 30} << QVector<double>{30, 40}
                                       << QVector<double>{10, 20, 30, 40}
                                       << QVector<double>{1, 2, 130, 140};
    QTest::newRow("same second inside") << QVector<double>{10, 20, 30} << QVector<double>{20}
                                        << QVector<double>{10, 20, 30}
                                        << QVector<double>{1, 120, 3};
    // A chunk in a gap is merged, not dropped.
    QTest::newRow("in a gap") << QVector<double>{0, 10, 100} << QVector<double>{40, 50}
                              << QVector<double>{0, 10, 40, 50, 100}
                              << QVector<double>{1, 2, 140, 150, 3};
}

void TestDeviceTransformationChannel::merge()
{
    QFETCH(QVector<double>, cache);
    QFETCH(QVector<double>, chunk);
    QFETCH(QVector<double>, merged);
    QFETCH(QVector<double>, mergedValues);

    DeviceTransformationChannel channel;
    QVector<double> cacheValues;
    for (int i = 0; i < cache.size(); ++i)
        cacheValues.append(i + 1);
    // For the "into empty" row this passes empty lists, which must leave the channel able to take
    // the chunk afterwards.
    fill(channel, cache, cacheValues);
    QVector<double> chunkValues;
    for (double second : chunk)
        chunkValues.append(100 + second);
    fill(channel, chunk, chunkValues);

    QCOMPARE(offsets(channel), merged);
    QCOMPARE(channel.values, mergedValues);
    QCOMPARE(channel.seconds.size(), merged.size());
    // The seconds vector holds absolute epoch seconds, not table offsets, so the expected offset
    // goes through at() first.
    QCOMPARE(channel.seconds.first(), double(at(merged.first()).toSecsSinceEpoch()));
    // The covered range must follow the samples: after "overlaps start" it runs from 5 to 30, not
    // from the cache's old start at 10.
    QCOMPARE(channel.coveredFromDateTime, at(merged.first()));
    QCOMPARE(channel.coveredTillDateTime, at(merged.last()));
    QCOMPARE(channel.fromDateTimeActual(), at(merged.first()));
    QCOMPARE(channel.tillDateTimeActual(), at(merged.last()));
}

void TestDeviceTransformationChannel::mergeDropsInvalidStamps()
{
    DeviceTransformationChannel channel;
    // With no valid stamp in the chunk nothing is stored, and the covered range stays invalid
    // instead of taking a bound from the bad stamps.
    fill(channel, {-1, -1}, {1, 2});
    QVERIFY(channel.dateTimes.isEmpty());
    QVERIFY(!channel.coveredFromDateTime.isValid());

    // A stamp is dropped together with its value. Filtering the stamps alone would leave 2
    // attached to second 30 instead of 3.
    fill(channel, {10, -1, 30}, {1, 2, 3});
    QCOMPARE(offsets(channel), (QVector<double>{10, 30}));
    QCOMPARE(channel.values, (QVector<double>{1, 3}));
    QCOMPARE(channel.seconds.size(), 2);
}

void TestDeviceTransformationChannel::descendingChunkStaysInRange_data()
{
    QTest::addColumn<QVector<double>>("cache");
    QTest::addColumn<QVector<double>>("chunk");
    QTest::addColumn<QString>("stamps");
    // The expected count is cache plus chunk, so 3 + 2 gives "5 5 5" and 0 + 2 gives "2 2 2".
    QTest::addColumn<QString>("counts");
    // Its first second lies past the cache while its last lies inside, so
    // the inside case finds no cached sample at or after the first second.
    QTest::newRow("starts past the end")
        << QVector<double>{10, 20, 30} << QVector<double>{40, 5}
        << "QDateTime(2020-09-13 12:27:20.000 UTC Qt::UTC) QDateTime(2020-09-13 12:26:45.000 UTC Qt::UTC)"
        << "5 5 5";
    // The cached 20 lies between 15 and 25 and is still kept, unlike in an ascending merge, where
    // the chunk's span replaces what it covers.
    QTest::newRow("starts inside")
        << QVector<double>{10, 20, 30} << QVector<double>{25, 15}
        << "QDateTime(2020-09-13 12:27:05.000 UTC Qt::UTC) QDateTime(2020-09-13 12:26:55.000 UTC Qt::UTC)"
        << "5 5 5";
    QTest::newRow("into empty")
        << QVector<double>{} << QVector<double>{30, 20}
        << "QDateTime(2020-09-13 12:27:10.000 UTC Qt::UTC) QDateTime(2020-09-13 12:27:00.000 UTC Qt::UTC)"
        << "2 2 2";
}

void TestDeviceTransformationChannel::descendingChunkStaysInRange()
{
    QFETCH(QVector<double>, cache);
    QFETCH(QVector<double>, chunk);
    QFETCH(QString, stamps);
    QFETCH(QString, counts);
    DeviceTransformationChannel channel;
    fill(channel, cache, QVector<double>(cache.size(), 1.0));
    // The whole lines, without a class prefix; seconds in the debug
    // stream's notation.
    QTest::ignoreMessage(QtDebugMsg, "Bad data @ 1.6e+09 1.6e+09");
    // Expected messages have to be registered before the call that prints them, and the test fails
    // if one does not appear. The seconds lines are the same in each row because six significant
    // digits turn 1600000040 and 1600000005 alike into 1.6e+09.
    QTest::ignoreMessage(QtDebugMsg, qPrintable("Bad data @ " + stamps));
    QTest::ignoreMessage(QtDebugMsg, "Discontinuity @ 1.6e+09 1.6e+09");
    QTest::ignoreMessage(QtDebugMsg, qPrintable("Discontinuity @ " + stamps));
    QTest::ignoreMessage(QtDebugMsg, qPrintable(counts));
    fill(channel, chunk, QVector<double>(chunk.size(), 2.0));

    // Every sample of both is kept, in step, and the chunk's order survives.
    QCOMPARE(channel.dateTimes.size(), cache.size() + chunk.size());
    QCOMPARE(channel.seconds.size(), channel.dateTimes.size());
    QCOMPARE(channel.values.size(), channel.dateTimes.size());
    QVector<double> const merged = offsets(channel);
    // The chunks have two samples, so the last one must directly follow the first. For {40, 5}
    // this means 5 comes right after 40, out of time order.
    int const first = merged.indexOf(chunk.first());
    QVERIFY(first >= 0);
    QCOMPARE(merged.at(first + 1), chunk.last());
}

void TestDeviceTransformationChannel::shortValueListKeepsVectorsInStep()
{
    DeviceTransformationChannel channel;
    // Stamps decide the length: the two missing values are filled with 0.
    fill(channel, {10, 20, 30}, {1});
    QCOMPARE(channel.values, (QVector<double>{1, 0, 0}));
    // Surplus values must not lengthen the vector. Only the sizes are compared, so which of the
    // four values are kept is left open.
    fill(channel, {40, 50}, {4, 5, 6, 7});
    QCOMPARE(channel.values.size(), channel.dateTimes.size());
}

void TestDeviceTransformationChannel::clearData_data()
{
    QTest::addColumn<double>("from"); // -1: invalid
    QTest::addColumn<double>("till");
    QTest::addColumn<QVector<double>>("kept");

    // An invalid bound means open on that side, so two invalid bounds empty the cache.
    QTest::newRow("both open") << -1.0 << -1.0 << QVector<double>{};
    QTest::newRow("till only") << -1.0 << 20.0 << QVector<double>{30, 40};
    QTest::newRow("from only") << 30.0 << -1.0 << QVector<double>{10, 20};
    // Both bounds are inclusive, so 20 to 30 removes both samples and leaves a hole between 10 and
    // 40.
    QTest::newRow("middle") << 20.0 << 30.0 << QVector<double>{10, 40};
    QTest::newRow("first sample") << 0.0 << 10.0 << QVector<double>{20, 30, 40};
    // A reversed range removes nothing; the bounds are not swapped.
    QTest::newRow("from after till") << 30.0 << 20.0 << QVector<double>{10, 20, 30, 40};
}

void TestDeviceTransformationChannel::clearData()
{
    QFETCH(double, from);
    QFETCH(double, till);
    QFETCH(QVector<double>, kept);

    DeviceTransformationChannel channel;
    // Set before the samples go in, so the check at the end covers both addData() and clearData():
    // neither may change this stamp.
    channel.lastGetDateTime = at(1000);
    fill(channel, {10, 20, 30, 40}, {1, 2, 3, 4});
    channel.clearData(from < 0 ? QDateTime() : at(from), till < 0 ? QDateTime() : at(till));

    QCOMPARE(offsets(channel), kept);
    QCOMPARE(channel.values.size(), kept.size());
    QCOMPARE(channel.seconds.size(), kept.size());
    // The covered range shrinks to the samples left. After "middle" it still runs from 10 to 40,
    // across the hole. The empty case is split off because first() needs an element.
    QCOMPARE(channel.coveredFromDateTime, kept.isEmpty() ? QDateTime() : at(kept.first()));
    QCOMPARE(channel.coveredTillDateTime, kept.isEmpty() ? QDateTime() : at(kept.last()));
    QCOMPARE(channel.lastGetDateTime, at(1000));
}

void TestDeviceTransformationChannel::data_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("till");
    QTest::addColumn<bool>("neighbours");
    QTest::addColumn<QVector<double>>("result"); // {-1}: untouched

    QVector<double> const untouched{-1};
    QTest::newRow("inside") << 15.0 << 35.0 << false << QVector<double>{20, 30};
    QTest::newRow("inside, neighbours") << 15.0 << 35.0 << true << QVector<double>{10, 20, 30, 40};
    // With neighbours, the result reaches beyond the range at both ends. For 21 to 29 that means
    // 20 before it and both 30 and 40 after it.
    QTest::newRow("gap, neighbours") << 21.0 << 29.0 << true << QVector<double>{20, 30, 40};
    // There is no sample before 10, so only the later neighbour 30 is added.
    QTest::newRow("from first, neighbours") << 10.0 << 20.0 << true << QVector<double>{10, 20, 30};
    QTest::newRow("to last, neighbours") << 35.0 << 90.0 << true << QVector<double>{30, 40};
    QTest::newRow("before the cache") << 0.0 << 5.0 << false << untouched;
    // Asking for neighbours does not help when the range misses the cache altogether: 40 is not
    // returned for 45 to 90.
    QTest::newRow("after the cache") << 45.0 << 90.0 << true << untouched;
    // Unlike in clearData(), an invalid start is not an open one here; the call leaves the outputs
    // alone.
    QTest::newRow("invalid bound") << -1.0 << 30.0 << true << untouched;
}

void TestDeviceTransformationChannel::data()
{
    QFETCH(double, from);
    QFETCH(double, till);
    QFETCH(bool, neighbours);
    QFETCH(QVector<double>, result);

    DeviceTransformationChannel channel;
    fill(channel, {10, 20, 30, 40}, {1, 2, 3, 4});
    // The outputs start with recognisable contents. They must survive a call that finds nothing,
    // and must be replaced, not appended to, by one that does.
    QVector<QDateTime> outStamps{at(999)};
    QVector<double> outSeconds{-5};
    QVector<double> outValues{-5};
    channel.data(from < 0 ? QDateTime() : at(from), at(till), &outStamps, &outSeconds,
                 &outValues, neighbours);

    if (result == QVector<double>{-1}) {
        QCOMPARE(outStamps, QVector<QDateTime>{at(999)});
        QCOMPARE(outValues, QVector<double>{-5});
        return;
    }
    QCOMPARE(outStamps, stamps(result));
    QCOMPARE(outSeconds.size(), result.size());
    QVector<double> expectedValues;
    // The cache holds 1 to 4 at 10 to 40, so a sample's value is its offset divided by ten.
    for (double second : result)
        expectedValues.append(second / 10);
    QCOMPARE(outValues, expectedValues);
}

void TestDeviceTransformationChannel::dataCount()
{
    DeviceTransformationChannel channel;
    QCOMPARE(channel.dataCount(0, 1e10), 0);
    fill(channel, {10, 20, 30}, {1, 2, 3});
    // dataCount() takes absolute epoch seconds as doubles, not stamps. The bounds are inclusive:
    // 10 to 30 counts three samples.
    double const base = 1600000000;
    QCOMPARE(channel.dataCount(base + 15, base + 25), 1);
    QCOMPARE(channel.dataCount(base + 10, base + 30), 3);
}

void TestDeviceTransformationChannel::appendGrowsInPlace()
{
    // Live mode appends a few samples at a time to a large cache: the vectors
    // must grow where they are, not be rebuilt.
    DeviceTransformationChannel channel;
    QVector<double> seconds;
    for (int i = 0; i < 1000; ++i)
        seconds.append(i);
    fill(channel, seconds, QVector<double>(seconds.size(), 1.0));
    // Room for 4000 is enough for the final 1100, so growth alone cannot move the buffer. The
    // pointer is taken after reserve(), which may itself move the data, and through constData(),
    // which does not detach.
    channel.values.reserve(4000);
    double const *before = channel.values.constData();
    for (int i = 1000; i < 1100; ++i)
        fill(channel, {double(i)}, {2.0});
    QCOMPARE(channel.values.constData(), before);
    QCOMPARE(channel.values.size(), 1100);
    QCOMPARE(channel.coveredTillDateTime, at(1099));
}

void TestDeviceTransformationChannel::xmlRoundTrip()
{
    DeviceTransformationChannel channel(42, 1);
    // The name holds the characters that need escaping: the newline becomes ;nl;, the percent sign
    // ;perc; and the quotes &quot;.
    channel.Name = QStringLiteral("Flow\nper \"hour\" 100%");
    channel.Unit = QStringLiteral("g.h^-1");
    fill(channel, {10}, {1});
    QString const text = channel.stream();
    QCOMPARE(text, QStringLiteral("<DeviceTransformationChannel DeviceTransformationId=\"42\" "
                                  "DeviceTransformationChannelId=\"1\" Name=\"Flow;nl;per "
                                  "&quot;hour&quot; 100;perc;\" Unit=\"g.h^-1\">"
                                  "</DeviceTransformationChannel>\n"));

    DeviceTransformationChannel read;
    QVERIFY(parseText(read, text));
    QCOMPARE(read, channel);
    QCOMPARE(read.Name, channel.Name);
    // Samples are not part of the XML, so the channel read back has an empty cache.
    QVERIFY(read.dateTimes.isEmpty());

    // Absent attributes keep their values; a non-number id reads as 0.
    QVERIFY(parseText(read, QStringLiteral("<DeviceTransformationChannel "
                                           "DeviceTransformationId=\"x\"/>")));
    QCOMPARE(read.DeviceTransformationId, 0);
    QCOMPARE(read.DeviceTransformationChannelId, 1);
    QCOMPARE(read.Unit, QStringLiteral("g.h^-1"));
}

void TestDeviceTransformationChannel::equalityIgnoresCache()
{
    DeviceTransformationChannel a(1, 2);
    DeviceTransformationChannel b(1, 2);
    // Only one side gets samples and only the other a lastGetDateTime, so a comparison that looked
    // at either would fail here.
    fill(a, {10, 20}, {1, 2});
    b.lastGetDateTime = at(5);
    QVERIFY(a == b);
    b.Unit = QStringLiteral("mm");
    QVERIFY(a != b);
}

void TestDeviceTransformationChannel::copyCarriesCache()
{
    DeviceTransformationChannel channel(1, 0);
    fill(channel, {10, 20}, {1, 2});
    DeviceTransformationChannel copy(channel);
    // Adding to the original must not reach the copy, which keeps its own samples and covered
    // range. The copy then merges on its own: 5 goes before 10 and 20.
    fill(channel, {30}, {3});
    QCOMPARE(copy.values, (QVector<double>{1, 2}));
    QCOMPARE(copy.coveredTillDateTime, at(20));
    fill(copy, {5}, {0});
    QCOMPARE(offsets(copy), (QVector<double>{5, 10, 20}));
}

// Runs without a GUI application. The macro defines main(), so this test needs an executable of
// its own.
QTEST_GUILESS_MAIN(TestDeviceTransformationChannel)
#include "test_devicetransformationchannel.moc"
