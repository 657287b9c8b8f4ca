/*
 * Checks a device record and the list that holds such records. The record tests write a device as
 * text with stream(), read it back with parseText and compare. The cache tests push chunks of
 * stamps and values in through addData and read them back through channelData or the public
 * vectors, with minutes from noon as shorthand for stamps. Stamps and the values of a channel are
 * matched by position, so many checks are about keeping these in step. Messages are caught by a
 * process-wide handler that lives as long as a local DebugLines object.
 */
#include "device.h"
#include "parsetext.h"

#include <QtTest>

namespace {

// Where capture() puts its lines; null while no DebugLines lives. It has to be a global because a
// Qt message handler is a plain function pointer and can carry no state of its own.
QStringList *capturedLines = nullptr;

// Ignores the message type, so warnings are collected along with debug lines. While it is
// installed nothing is passed on to the earlier handler.
void capture(QtMsgType, QMessageLogContext const &, QString const &message)
{
    if (capturedLines)
        capturedLines->append(message);
}

// Collects the debug lines written while it lives.
struct DebugLines
{
    QStringList lines;
    // The handler that was active before, put back by the destructor.
    QtMessageHandler previous;
    // Only one object may live at a time: a nested one would clear the shared pointer when it
    // ends, and the outer one would stop collecting.
    DebugLines()
    {
        // Set before the handler is installed, so that the first message already has a place to
        // go.
        capturedLines = &lines;
        previous = qInstallMessageHandler(capture);
    }
    // Restoring here matters because QVERIFY and QCOMPARE return from the test on failure; the
    // destructor still runs then, and later tests keep their normal output.
    ~DebugLines()
    {
        qInstallMessageHandler(previous);
        capturedLines = nullptr;
    }
};

// Far away from the minutes in use, since small negative numbers are real stamps: -5 means 11:55.
const int invalidStamp = -1000;

// Minutes from noon; invalidStamp gives an invalid date-time.
QDateTime at(int minute)
{
    // Counted in seconds from 12:00, so at(59) is 12:59 and a negative minute falls before noon.
    return QDateTime(QDate(2024, 5, 1), QTime(12, 0)).addSecs(minute * 60);
}

// Turns minutes into stamps in the order given, without sorting, so a test can build chunks that
// hold invalid entries.
QVector<QDateTime> stamps(std::initializer_list<int> minutes)
{
    QVector<QDateTime> result;
    for (int m : minutes)
        result.append(m == invalidStamp ? QDateTime() : at(m));
    return result;
}

// A device with channels 11 and 22 holding minutes 0, 10, 20, 30.
Device cachedDevice()
{
    // Id 1 and device type 7; tests that compare against this device rely on both numbers.
    Device device(1, 7);
    // The channels come before the data because addData matches value vectors to channels by
    // position: the first vector goes to 11, the second to 22.
    device.addChannel(11);
    device.addChannel(22);
    device.addData(stamps({0, 10, 20, 30}), {{0, 1, 2, 3}, {100, 101, 102, 103}});
    return device;
}

} // namespace

// QtTest runs the private slots in declaration order and calls a slot ending in _data to fill the
// table for the test of the same name. Each test builds its own devices, so none depends on
// another having run.
class TestDevice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordLine_data();
    void recordLine();
    void parseSetsSpanButStreamOmitsIt();
    void equalityIgnoresTypeAndCache();
    void reparseKeepsDeviceAndCache();
    void addKeepsListedDevice();
    void listCopiesCarryCaches();
    void listOperations();
    void addChannelOnce();
    void clearDataKeepsChannels();
    void merge_data();
    void merge();
    void invalidStampDropsValuesOfEveryChannel();
    void firstMergeOverridesElementStart();
    void channelDataPerChannel();
    void channelDataNeighboursAndMisses();
    void chunkWithTooFewVectorsIsSafe();
    void channelAddedAfterSamplesIsSafe();
    void discontinuityReportPerChannel();
};

// Each row pairs the output of stream() with the exact text expected, attribute order and closing
// newline included. Attributes left unset are written too, with their defaults.
void TestDevice::recordLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");
    QTest::newRow("from id and type")
        << Device(12, 7).stream()
        << "<Device Id=\"12\" Type=\"0\" SerialNumber=\"\" Description=\"\" DeviceTypeId=\"7\" "
           "CombinedDeviceCategoryId=\"-1\" LocationLatitude=\"0\" LocationLongitude=\"0\" "
           "LocationAltitude=\"0\"></Device>\n";
    Device located(3, 1);
    // The ampersand must come out as &amp; or the line could not be parsed again.
    located.SerialNumber = QStringLiteral("SN&1");
    // Sixteen significant digits, which a shorter fixed precision would cut off.
    located.LocationLatitude = 50.12345678901234;
    located.LocationLongitude = -4.5;
    // Six significant digits would write 12.3457 and lose the altitude.
    located.LocationAltitude = 12.345678;
    QTest::newRow("doubles in shortest round-trip form")
        << located.stream()
        << "<Device Id=\"3\" Type=\"0\" SerialNumber=\"SN&amp;1\" Description=\"\" DeviceTypeId=\"1\" "
           "CombinedDeviceCategoryId=\"-1\" LocationLatitude=\"50.12345678901234\" LocationLongitude=\"-4.5\" "
           "LocationAltitude=\"12.345678\"></Device>\n";
    Device big;
    // Seven digits: with six significant digits this would turn into 1.23457e+06.
    big.LocationAltitude = 1234567;
    QTest::newRow("large altitude")
        << big.stream()
        << "<Device Id=\"0\" Type=\"0\" SerialNumber=\"\" Description=\"\" DeviceTypeId=\"-1\" "
           "CombinedDeviceCategoryId=\"-1\" LocationLatitude=\"0\" LocationLongitude=\"0\" "
           "LocationAltitude=\"1234567\"></Device>\n";
}

// Compares the text, parses it into a default device and streams that again. The second comparison
// shows that parsing restored every written attribute, with the escaped ampersand decoded and
// encoded once more.
void TestDevice::recordLine()
{
    QFETCH(QString, line);
    QFETCH(QString, expected);
    QCOMPARE(line, expected);
    Device back;
    QVERIFY(parseText(back, line));
    QCOMPARE(back.stream(), expected);
}

// The time span is accepted as input but is not part of the written record.
void TestDevice::parseSetsSpanButStreamOmitsIt()
{
    Device device;
    QVERIFY(parseText(device, QStringLiteral("<Device Id=\"4\" Type=\"1\" CombinedDeviceCategoryId=\"2\" "
                                             "FromDateTime=\"2020-01-02 03:04:05\" TillDateTime=\"bad\"/>")));
    QCOMPARE(device.FromDateTime, QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
    // An unreadable date leaves the stamp invalid and does not make the parse fail.
    QVERIFY(!device.TillDateTime.isValid());
    QCOMPARE(device.Type, 1);
    QCOMPARE(device.CombinedDeviceCategoryId, 2);
    // The substring covers both FromDateTime and TillDateTime.
    QVERIFY(!device.stream().contains(QLatin1String("DateTime")));
}

// The two devices share Id and device type but differ in Type, combined category, channels and
// samples, and still compare equal. A location attribute does count, as the altitude shows.
void TestDevice::equalityIgnoresTypeAndCache()
{
    Device a = cachedDevice();
    Device b(1, 7);
    b.Type = 1;
    b.CombinedDeviceCategoryId = 3;
    QVERIFY(a == b);
    b.LocationAltitude = 0.5;
    QVERIFY(a != b);
}

// A second reply updates devices in place. It leaves out device 2 and the Description of device 1,
// and brings in device 3, so it tests what absence means: neither devices nor attributes are
// removed.
void TestDevice::reparseKeepsDeviceAndCache()
{
    const QString reply = QStringLiteral("<Devices>"
                                         "<Device Id=\"1\" DeviceTypeId=\"7\" SerialNumber=\"A\" Description=\"first\"/>"
                                         "<Device Id=\"2\" DeviceTypeId=\"7\" SerialNumber=\"B\"/>"
                                         "</Devices>");
    Devices devices;
    QVERIFY(parseText(devices, reply));
    // Held across the second parse on purpose, to check that the pointer stays valid.
    Device *device = devices.deviceWithId(1);
    device->addChannel(11);
    device->addData(stamps({0, 10}), {{1, 2}});
    QVERIFY(parseText(devices, QStringLiteral("<Devices><Device Id=\"1\" DeviceTypeId=\"7\" SerialNumber=\"A2\"/>"
                                              "<Device Id=\"3\" DeviceTypeId=\"8\"/></Devices>")));
    // Devices 1 and 2 stay listed and 3 is added.
    QCOMPARE(devices.items.size(), 3);
    // Same address, so the listed object was updated and not replaced; replacing it would have
    // lost the cache.
    QCOMPARE(devices.deviceWithId(1), device);
    QCOMPARE(device->SerialNumber, QStringLiteral("A2"));
    // An attribute missing from the new element keeps its old value.
    QCOMPARE(device->Description, QStringLiteral("first"));
    QCOMPARE(device->channelIds, QList<int>({11}));
    QCOMPARE(device->values, QVector<QVector<double>>({{1, 2}}));
    QCOMPARE(device->dateTimes.size(), 2);
}

// Adding an Id that is already listed returns the listed device and ignores the new one's
// contents. This holds for both forms of add(), so a caller can't use it to update a device.
void TestDevice::addKeepsListedDevice()
{
    Devices devices;
    Device *listed = devices.add(cachedDevice());
    Device other(1, 9);
    other.SerialNumber = QStringLiteral("different");
    QCOMPARE(devices.add(other), listed);
    QVERIFY(listed->SerialNumber.isEmpty());
    QCOMPARE(listed->DeviceTypeId, 7);
    QCOMPARE(listed->dateTimes.size(), 4);
    QCOMPARE(devices.add(1, 5), listed);
}

// Copying a list copies each device with its samples, and the copies are separate objects:
// clearing the cache of one leaves the other list as it was.
void TestDevice::listCopiesCarryCaches()
{
    Devices devices;
    devices.add(cachedDevice());
    Devices copy(devices);
    QCOMPARE(copy.device(0)->values, devices.device(0)->values);
    QCOMPARE(copy.device(0)->channelIds, devices.device(0)->channelIds);
    QVERIFY(copy.device(0) != devices.device(0));
    // Caches and spans take no part in comparing lists.
    copy.device(0)->clearData();
    QVERIFY(copy == devices);
}

void TestDevice::listOperations()
{
    Devices devices;
    devices.add(5, 1);
    devices.add(3, 1);
    // Id 5 is already listed, so this adds nothing and type 2 is ignored; the stream() check
    // further down still finds type 1.
    devices.add(5, 2);
    // Order of insertion, not sorted by Id.
    QCOMPARE(devices.ids(), QList<int>({5, 3}));
    QCOMPARE(devices.index(3), 1);
    QCOMPARE(devices.index(4), -1);
    QVERIFY(devices.exists(3));
    // With two devices the valid positions are 0 and 1; a position outside them gives null, as
    // does an unknown Id.
    QVERIFY(devices.device(-1) == nullptr);
    QVERIFY(devices.device(2) == nullptr);
    QVERIFY(devices.deviceWithId(4) == nullptr);
    Devices reversed;
    reversed.add(3, 1);
    reversed.add(5, 1);
    // Lists compare equal whatever the order of their devices.
    QVERIFY(reversed == devices);
    // Each device line is indented by two spaces and brings its own newline, so the format string
    // has none between the two.
    QCOMPARE(devices.stream(),
             QStringLiteral("<Devices>\n  %1  %2</Devices>\n").arg(Device(5, 1).stream(), Device(3, 1).stream()));
    // Takes an Id, not a position.
    devices.remove(5);
    QCOMPARE(devices.ids(), QList<int>({3}));
    QCOMPARE(Devices().stream(), QStringLiteral("<Devices>\n</Devices>\n"));
}

// A repeated channel is ignored, and channels keep the order in which they were first added. Each
// gets an empty value vector at the same position, which is what later links values to channels.
void TestDevice::addChannelOnce()
{
    Device device;
    device.addChannel(3);
    device.addChannel(1);
    device.addChannel(3);
    device.addChannel(2);
    QCOMPARE(device.channelIds, QList<int>({3, 1, 2}));
    QCOMPARE(device.values.size(), 3);
    for (auto const &channel : device.values)
        QVERIFY(channel.isEmpty());
}

// Clearing drops stamps, seconds, values and the time span but keeps the channels and one empty
// vector for each, so new chunks can be added without registering the channels again.
void TestDevice::clearDataKeepsChannels()
{
    Devices devices;
    devices.add(cachedDevice());
    devices.clearData();
    Device *device = devices.device(0);
    QCOMPARE(device->channelIds, QList<int>({11, 22}));
    QCOMPARE(device->values.size(), 2);
    QVERIFY(device->values.at(0).isEmpty() && device->values.at(1).isEmpty());
    QVERIFY(device->dateTimes.isEmpty() && device->seconds.isEmpty());
    QVERIFY(!device->FromDateTime.isValid() && !device->TillDateTime.isValid());
    // Filled beforehand so that an untouched output can be told from an emptied one. The null
    // arguments are outputs the caller doesn't want.
    QVector<QDateTime> out = stamps({1});
    device->channelData(11, at(0), at(59), &out, nullptr, nullptr, false);
    QCOMPARE(out, stamps({1}));
}

// The rows give the chunk's position relative to the cache. Values of the second channel are not
// listed as input, because merge() derives them by negating the first channel's.
void TestDevice::merge_data()
{
    // The cache holds minutes 0, 10, 20, 30 with values 0..3 and 100..103.
    QTest::addColumn<QVector<QDateTime>>("chunk");
    QTest::addColumn<QVector<double>>("first");
    QTest::addColumn<QVector<int>>("minutes");
    QTest::addColumn<QVector<double>>("expectedFirst");
    QTest::addColumn<QVector<double>>("expectedSecond");

    QTest::newRow("after") << stamps({40, 50}) << QVector<double>{4, 5} << QVector<int>{0, 10, 20, 30, 40, 50}
                           << QVector<double>{0, 1, 2, 3, 4, 5} << QVector<double>{100, 101, 102, 103, -4, -5};
    // The invalid stamp goes together with its value 9, leaving only minute -5 with value 8 to go
    // in front.
    QTest::newRow("before") << stamps({invalidStamp, -5}) << QVector<double>{9, 8} << QVector<int>{-5, 0, 10, 20, 30}
                            << QVector<double>{8, 0, 1, 2, 3} << QVector<double>{-8, 100, 101, 102, 103};
    QTest::newRow("inside replaces overlap") << stamps({10, 20}) << QVector<double>{7, 8}
                                             << QVector<int>{0, 10, 20, 30} << QVector<double>{0, 7, 8, 3}
                                             << QVector<double>{100, -7, -8, 103};
    // Replacement works by range and not by equal stamps: minutes 10 and 20 lie between 0 and 30,
    // so they vanish although the chunk has no sample for them.
    QTest::newRow("covers") << stamps({0, 30}) << QVector<double>{7, 8} << QVector<int>{0, 30}
                            << QVector<double>{7, 8} << QVector<double>{-7, -8};
    QTest::newRow("overlaps the end") << stamps({30, 40}) << QVector<double>{7, 8}
                                      << QVector<int>{0, 10, 20, 30, 40} << QVector<double>{0, 1, 2, 7, 8}
                                      << QVector<double>{100, 101, 102, -7, -8};
    // No cached stamp lies between 12 and 14, so nothing is removed and the chunk goes in between
    // 10 and 20.
    QTest::newRow("in a gap is inserted") << stamps({12, 14}) << QVector<double>{7, 8}
                                          << QVector<int>{0, 10, 12, 14, 20, 30}
                                          << QVector<double>{0, 1, 7, 8, 2, 3}
                                          << QVector<double>{100, 101, -7, -8, 102, 103};
}

void TestDevice::merge()
{
    QFETCH(QVector<QDateTime>, chunk);
    QFETCH(QVector<double>, first);
    QFETCH(QVector<int>, minutes);
    Device device = cachedDevice();
    QVector<double> second;
    // Opposite signs make a mix-up of the two channels visible.
    for (double v : first)
        second.append(-v);
    // The "before" row opens with an invalid stamp, dropped with its values.
    {
        // The inner scope puts the message handler back before the remaining checks.
        DebugLines debug;
        device.addData(chunk, {first, second});
        // Well-formed chunks merge silently, a chunk in a gap included.
        QVERIFY2(debug.lines.isEmpty(), qPrintable(debug.lines.join('\n')));
    }
    QVector<QDateTime> expectedStamps;
    for (int m : minutes)
        expectedStamps.append(at(m));
    QCOMPARE(device.dateTimes, expectedStamps);
    // The seconds vector has to grow and shrink with the stamps.
    QCOMPARE(device.seconds.size(), expectedStamps.size());
    QTEST(device.values.at(0), "expectedFirst");
    QTEST(device.values.at(1), "expectedSecond");
    QCOMPARE(device.fromDateTimeActual(), expectedStamps.first());
    QCOMPARE(device.tillDateTimeActual(), expectedStamps.last());
    // The span only has to enclose the samples, while the two actual stamps above must match the
    // first and last sample exactly.
    QVERIFY(device.FromDateTime <= expectedStamps.first());
    QVERIFY(device.TillDateTime >= expectedStamps.last());
}

// An invalid stamp takes the value at its position out of every channel: position 1 is dropped, so
// 2 and 5 go and the others close up. A chunk left with no valid stamp, or one that is empty to
// begin with, changes nothing.
void TestDevice::invalidStampDropsValuesOfEveryChannel()
{
    Device device;
    device.addChannel(1);
    device.addChannel(2);
    device.addData(stamps({0, invalidStamp, 20}), {{1, 2, 3}, {4, 5, 6}});
    QCOMPARE(device.dateTimes, stamps({0, 20}));
    QCOMPARE(device.values, QVector<QVector<double>>({{1, 3}, {4, 6}}));

    Device untouched = cachedDevice();
    untouched.addData(stamps({invalidStamp, invalidStamp}), {{1, 2}, {3, 4}});
    untouched.addData({}, {});
    QCOMPARE(untouched.dateTimes, cachedDevice().dateTimes);
}

// The element gives a span from April to June. The first samples move the start to the first
// stamp, minute 10, while the later end of the span is kept.
void TestDevice::firstMergeOverridesElementStart()
{
    Device device;
    QVERIFY(parseText(device, QStringLiteral("<Device Id=\"1\" FromDateTime=\"2024-04-01 00:00:00\" "
                                             "TillDateTime=\"2024-06-01 00:00:00\"/>")));
    device.addChannel(1);
    device.addData(stamps({10, 20}), {{1, 2}});
    QCOMPARE(device.FromDateTime, at(10));
    QCOMPARE(device.TillDateTime, QDateTime(QDate(2024, 6, 1), QTime(0, 0)));
}

// Both ends of the range are inclusive: asking for 10 to 20 returns both samples. Seconds are
// counted since the epoch, and dataCount() takes its limits in that unit.
void TestDevice::channelDataPerChannel()
{
    Device device = cachedDevice();
    QVector<QDateTime> t1, t2;
    QVector<double> s1, s2, v1, v2;
    device.channelData(11, at(10), at(20), &t1, &s1, &v1, false);
    device.channelData(22, at(10), at(20), &t2, &s2, &v2, false);
    QCOMPARE(t1, stamps({10, 20}));
    QCOMPARE(t2, t1);
    QCOMPARE(s2, s1);
    QCOMPARE(v1, QVector<double>({1, 2}));
    QCOMPARE(v2, QVector<double>({101, 102}));
    QCOMPARE(s1.first(), double(at(10).toSecsSinceEpoch()));
    QCOMPARE(device.dataCount(s1.first(), s1.last()), 2);
}

void TestDevice::channelDataNeighboursAndMisses()
{
    Device device = cachedDevice();
    QVector<QDateTime> t;
    QVector<double> v;
    // No sample lies between 12 and 18. With the last argument true the result still holds minute
    // 10 from before the range and minutes 20 and 30 from after it.
    device.channelData(22, at(12), at(18), &t, nullptr, &v, true);
    QCOMPARE(t, stamps({10, 20, 30}));
    QCOMPARE(v, QVector<double>({101, 102, 103}));
    // The outputs still hold the three earlier entries; they are replaced and not appended to. At
    // the edges of the cache there are no further neighbours to add.
    device.channelData(22, at(0), at(30), &t, nullptr, &v, true);
    QCOMPARE(t, stamps({0, 10, 20, 30}));

    // Minute 59 is not in the cache, so finding it afterwards proves that the call wrote nothing.
    // An unknown channel and an invalid start both end that way.
    const QVector<QDateTime> sentinel = stamps({59});
    t = sentinel;
    device.channelData(33, at(0), at(30), &t, nullptr, &v, false);
    QCOMPARE(t, sentinel);
    device.channelData(11, QDateTime(), at(30), &t, nullptr, &v, false);
    QCOMPARE(t, sentinel);
}

void TestDevice::chunkWithTooFewVectorsIsSafe()
{
    Device device = cachedDevice();
    DebugLines debug;
    // One vector for two channels: 11 gets its value while 22 gets none, so there are now five
    // stamps but four values for channel 22.
    device.addData(stamps({40}), {{4}});
    QCOMPARE(device.dateTimes.size(), 5);
    QCOMPARE(device.values.at(0), QVector<double>({0, 1, 2, 3, 4}));
    // The channel without values is left as it was and reported.
    QCOMPARE(device.values.at(1).size(), 4);
    QVERIFY(debug.lines.join('\n').contains(QLatin1String("Device::addData - no values for channel 22")));

    QVector<QDateTime> t = stamps({59});
    QVector<double> v;
    // Reading a channel whose values no longer match the stamps gives no data and logs a line
    // instead.
    device.channelData(22, at(0), at(40), &t, nullptr, &v, false);
    QCOMPARE(t, stamps({59}));
    QVERIFY(debug.lines.last().startsWith(QLatin1String("Device::channelData - ")));

    // A vector shorter than its stamps is skipped, not read past its end.
    device.addData(stamps({50, 51}), {{5}, {105, 106}});
    // Two stamps came with one value for channel 11, so that vector was left out whole.
    QCOMPARE(device.values.at(0).size(), 5);

    // A chunk that covers everything brings the channel back in step.
    device.addData(stamps({0, 60}), {{1, 2}, {3, 4}});
    QCOMPARE(device.values, QVector<QVector<double>>({{1, 2}, {3, 4}}));
    device.channelData(22, at(0), at(60), &t, nullptr, &v, false);
    QCOMPARE(v, QVector<double>({3, 4}));
}

// A channel added late starts with an empty vector beside four cached stamps. Reading it writes
// nothing.
void TestDevice::channelAddedAfterSamplesIsSafe()
{
    Device device = cachedDevice();
    device.addChannel(33);
    DebugLines debug;
    QVector<QDateTime> t = stamps({59});
    QVector<double> v;
    device.channelData(33, at(0), at(30), &t, nullptr, &v, false);
    QCOMPARE(t, stamps({59}));
    // A complete chunk, but only 11 and 22 take their values. Storing 204 at position 0 of channel
    // 33 would pair it with minute 0 instead of 40, so it is left out and reported.
    device.addData(stamps({40}), {{4}, {104}, {204}});
    QCOMPARE(device.dateTimes.size(), 5);
    QCOMPARE(device.values.at(1).last(), 104.0);
    QVERIFY(device.values.at(2).isEmpty());
    QVERIFY(debug.lines.join('\n').contains(QLatin1String("out of step")));
}

void TestDevice::discontinuityReportPerChannel()
{
    Device device;
    device.addChannel(1);
    device.addChannel(2);
    // Created after the channels, so that it collects only what addData writes.
    DebugLines debug;
    // The chunk itself goes backwards: reported as bad data, merged anyway.
    device.addData({at(10), at(5)}, {{1, 2}, {3, 4}});
    // Separates the "Bad data @" lines, two in total, from the other messages so that each group
    // can be counted.
    QStringList discontinuity;
    for (QString const &line : debug.lines)
        if (!line.contains(QLatin1String("Bad data @")))
            discontinuity.append(line);
    QCOMPARE(debug.lines.size() - discontinuity.size(), 2);
    QCOMPARE(discontinuity.size(), 5);
    QVERIFY(discontinuity.at(0).startsWith(QLatin1String("Device::addData - Discontinuity @")));
    QVERIFY(discontinuity.at(1).startsWith(QLatin1String("Device::addData - Discontinuity @")));
    // The last three lines are compared in full, which fixes their order and numbers as well as
    // their wording.
    QCOMPARE(discontinuity.at(2), QStringLiteral("Device::addData - 2 2"));
    QCOMPARE(discontinuity.at(3), QStringLiteral("Device::addData - 0 2"));
    QCOMPARE(discontinuity.at(4), QStringLiteral("Device::addData - 1 2"));
}

// Needs no GUI, so only a core application is created. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDevice)
#include "test_device.moc"
