/*
 * Checks how a channel record of a combined device is resolved to the objects behind it. A small
 * store is filled once; each data row then builds a record from five numbers, resolves it through
 * storeChannelLookup() and compares every part of the result, ending with the cache key that
 * ValueSource derives from it. The rows change one reference at a time, so they show which parts
 * still resolve when another is missing. The tests read the store without changing it, and their
 * order does not matter.
 */
#include "channel.h"
#include "combinedchannelsource.h"
#include "device.h"
#include "devicetransformationchannel.h"
#include "devicetransformationequation.h"
#include "devicetransformations.h"
#include "devicetype.h"
#include "valuesource.h"

#include <QtTest>

// What a channel of a combined device stands for: the member device, the
// definition, the member's own channel, the derived output, the unit shown
// and the cache loaded, over a small catalogue.
class TestCombinedChannelSource : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void resolution_data();
    void resolution();
    void nullRecordStandsForNothing();

private:
    // The collections the store offers under these names.
    struct Store
    {
        // The lookup gets a pointer to this struct and finds the collections by their member
        // names, so the names have to match those of the real store.
        Devices devices;
        DeviceTypes deviceTypes;
        Channels channels;
        DeviceTransformations deviceTransformations;
    };
    Store m_store;
};

void TestCombinedChannelSource::initTestCase()
{
    // Device 100 of the type "Dendrometer" (10); device 109 of a type that
    // is not listed. Type 11 is another listed type.
    m_store.deviceTypes.add(10, QStringLiteral("Dendrometer"));
    // Needed for channel 1100, whose definition exists but belongs to a type other than that of
    // device 100.
    m_store.deviceTypes.add(11, QStringLiteral("Climate station"));
    m_store.devices.add(100, 10);
    // Type 77 is not added anywhere, so device 109 is found while its type is not.
    m_store.devices.add(109, 77);
    // The last argument is the device type that owns the channel. Channel 1001 is left without a
    // unit, to show that a channel can resolve fully and still give an empty unit.
    m_store.channels.add(1000, QStringLiteral("Diameter"), 1, 10)->Unit = QStringLiteral("mm");
    m_store.channels.add(1001, QStringLiteral("Temperature"), 1, 10)->Unit = QString();
    m_store.channels.add(1100, QStringLiteral("Humidity"), 1, 11)->Unit = QStringLiteral("%");
    // Transformation 401 of device 100 with the outputs "low" (mm) and
    // "high" (um/h) at positions 0 and 1.
    auto *transformation = new DeviceTransformationEquation(401, 100, 3, 0);
    // channelCount() is read before the lists grow, so it gives the position of the output being
    // added: 0 for low, then 1 for high. channelIds and channels must be extended together to stay
    // in step.
    for (auto [name, unit] : {std::pair<char const *, char const *>{"low", "mm"}, {"high", "um/h"}}) {
        DeviceTransformationChannel output(401, transformation->channelCount());
        output.Name = QLatin1String(name);
        output.Unit = QLatin1String(unit);
        transformation->channelIds.append(transformation->channelCount());
        transformation->channels.append(output);
    }
    m_store.deviceTransformations.add(transformation);
}

void TestCombinedChannelSource::resolution_data()
{
    QTest::addColumn<int>("channelType");
    QTest::addColumn<int>("deviceId");
    QTest::addColumn<int>("deviceChannelId");
    QTest::addColumn<int>("transformationId");
    QTest::addColumn<int>("outputPosition");
    // Numbers and flags stand for the pointers in the result: -1 or false is expected where a
    // pointer is null.
    QTest::addColumn<int>("kind"); // CombinedChannelSource::Kind
    QTest::addColumn<int>("device"); // member device Id, -1 none
    QTest::addColumn<bool>("deviceType");
    QTest::addColumn<int>("definition"); // Channel Id, -1 none
    QTest::addColumn<int>("memberChannel");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("cache"); // the key loaded; empty when nothing can be
    int const raw = CombinedChannelSource::Raw;
    int const derived = CombinedChannelSource::Derived;
    int const nothing = CombinedChannelSource::Nothing;
    QTest::newRow("raw channel of the member's type")
        << 0 << 100 << 1000 << -1 << -1 << raw << 100 << true << 1000 << 1000 << "" << "mm" << "/Device/100";
    QTest::newRow("raw channel without unit")
        << 0 << 100 << 1001 << -1 << -1 << raw << 100 << true << 1001 << 1001 << "" << "" << "/Device/100";
    // The whole member device is loaded whatever DeviceChannelId says.
    QTest::newRow("raw channel naming another type's definition")
        << 0 << 100 << 1100 << -1 << -1 << raw << 100 << true << 1100 << -1 << "" << "" << "/Device/100";
    // No channel 9999 exists, so definition, member channel and unit are missing. The cache key is
    // complete all the same, as it is built from device 100 alone.
    QTest::newRow("raw channel without definition")
        << 0 << 100 << 9999 << -1 << -1 << raw << 100 << true << -1 << -1 << "" << "" << "/Device/100";
    // The definition is found by its own Id even without the device. There is no member channel
    // then, hence no unit, and nothing can be loaded.
    QTest::newRow("raw channel of a missing device")
        << 0 << 999 << 1000 << -1 << -1 << raw << -1 << false << 1000 << -1 << "" << "" << "";
    // Channel 1000 belongs to type 10 and the device has type 77, so the definition does not count
    // as the member's own channel and its unit is not shown.
    QTest::newRow("member device of an unlisted type")
        << 0 << 109 << 1000 << -1 << -1 << raw << 109 << false << 1000 << -1 << "" << "" << "/Device/109";
    // The key of a derived channel names the transformation and the output position, here 401 and
    // 1, and not the member device.
    QTest::newRow("derived output at position 1")
        << 1 << 100 << -1 << 401 << 1 << derived << 100 << true << -1 << -1 << "high" << "um/h"
        << "/DeviceTransformation/401/1";
    QTest::newRow("derived output at position 0")
        << 1 << 100 << -1 << 401 << 0 << derived << 100 << true << -1 << -1 << "low" << "mm"
        << "/DeviceTransformation/401/0";
    // The outputs are at positions 0 and 1. Position 2 leaves kind and device as they are, but
    // output, unit and cache key stay empty.
    QTest::newRow("derived output past the last")
        << 1 << 100 << -1 << 401 << 2 << derived << 100 << true << -1 << -1 << "" << "" << "";
    QTest::newRow("derived output of a missing transformation")
        << 1 << 100 << -1 << 499 << 0 << derived << 100 << true << -1 << -1 << "" << "" << "";
    // Both references are valid, yet a type other than 0 and 1 uses neither. The member device is
    // still resolved.
    QTest::newRow("another channel type")
        << 2 << 100 << 1000 << 401 << 0 << nothing << 100 << true << -1 << -1 << "" << "" << "";
}

void TestCombinedChannelSource::resolution()
{
    QFETCH(int, channelType);
    QFETCH(int, deviceId);
    QFETCH(int, deviceChannelId);
    QFETCH(int, transformationId);
    QFETCH(int, outputPosition);
    QFETCH(int, kind);
    QFETCH(int, device);
    QFETCH(bool, deviceType);
    QFETCH(int, definition);
    QFETCH(int, memberChannel);
    QFETCH(QString, output);
    QFETCH(QString, unit);
    QFETCH(QString, cache);
    // The Ids 801 and 104 have no counterpart in the store; the expected results depend on the
    // fields filled from the row.
    CombinedDeviceChannel combined(801);
    combined.DevicesId = 104;
    combined.Name = QStringLiteral("Combined");
    combined.ChannelType = channelType;
    combined.DeviceId = deviceId;
    combined.DeviceChannelId = deviceChannelId;
    combined.DeviceTransformationId = transformationId;
    combined.DeviceTransformationChannelId = outputPosition;

    // The result points to objects inside m_store, which lives as long as the test object.
    CombinedChannelSource const source = combinedChannelSource(&combined, storeChannelLookup(&m_store));
    QCOMPARE(int(source.kind), kind);
    QCOMPARE(source.device ? source.device->Id : -1, device);
    QCOMPARE(source.deviceType != nullptr, deviceType);
    QCOMPARE(source.definition ? source.definition->Id : -1, definition);
    // memberChannel() is stricter than definition: it is set when the definition belongs to the
    // type of the member device, as with 1000 but not 1100 on device 100.
    QCOMPARE(source.memberChannel() ? source.memberChannel()->Id : -1, memberChannel);
    QCOMPARE(source.output ? source.output->Name : QString(), output);
    QCOMPARE(source.unit(), unit);
    ValueSource const values = ValueSource::forCombinedChannel(source);
    // The key is compared only when the source is complete; an incomplete one counts as an empty
    // text, which the rows use for nothing to load.
    QCOMPARE(values.isComplete() ? values.key() : QString(), cache);
}

void TestCombinedChannelSource::nullRecordStandsForNothing()
{
    // A null record must be accepted and give an empty result, so callers can ask for the unit and
    // the value source without checking first.
    CombinedChannelSource const source = combinedChannelSource(nullptr, storeChannelLookup(&m_store));
    QCOMPARE(int(source.kind), int(CombinedChannelSource::Nothing));
    QVERIFY(!source.device);
    QVERIFY(source.unit().isEmpty());
    QVERIFY(!ValueSource::forCombinedChannel(source).isComplete());
}

// Nothing here needs a window, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestCombinedChannelSource)
#include "test_combinedchannelsource.moc"
