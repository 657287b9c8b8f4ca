/*
 * Checks how the entries of a channel chooser are built for a device and how stepping through them
 * wraps around. init() fills the collections anew with a small network: a gateway, a node, a
 * device whose type does not exist and a combined device, plus transformations read from XML. The
 * tests pass these collections to build() and compare the entry texts, their order and the
 * pointers behind them, which refer to objects in the fixture. A raw channel comes from the
 * device's type and a derived one from a transformation's output.
 */
#include "channel.h"
#include "device.h"
#include "devicetransformations.h"
#include "devicetype.h"
#include "sensornetworkchannels.h"

#include <QBuffer>
#include <QtTest>

// The page's channel chooser: raw channels of a device or of a combined
// device, the derived channels after them, and previous and next.
class TestSensorNetworkChannels : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and data row, so it empties what the last one
    // left before filling it again.
    void init();
    void plainDevice();
    void combinedDevice();
    void otherType();
    void wrapAround_data();
    void wrapAround();

private:
    Devices devices;
    DeviceTypes deviceTypes;
    Channels channels;
    CombinedDeviceChannels combined;
    DeviceTransformations transformations;
};

void TestSensorNetworkChannels::init()
{
    devices.clear();
    deviceTypes.clear();
    channels.clear();
    combined.clear();
    transformations.clear();
    deviceTypes.add(5, "Gateway type");
    deviceTypes.add(6, "Node type");
    devices.add(10, 5);                  // a gateway
    devices.add(11, 6);                  // a node
    devices.add(12, 99);                 // a device whose type is gone
    devices.add(20, -1)->Type = 1;       // a combined device
    channels.add(1, "Temperature", 0, 5)->Unit = "mm";
    // No unit is set, which the chooser shows as "(-)".
    channels.add(2, "Status", 0, 5);
    channels.add(3, "Moisture", 0, 6)->Unit = "%";
    // Output channels of transformations, by the transformations' own XML.
    QByteArray xml =
        "<DeviceTransformations>"
        "<DeviceTransformationEquation Id=\"40\" DeviceId=\"10\" SortOrder=\"2\" Name=\"Balance\" Hidden=\"0\">"
        "<DeviceTransformationChannel DeviceTransformationId=\"40\" DeviceTransformationChannelId=\"1\" Name=\"In\" Unit=\"\"/>"
        "<DeviceTransformationChannel DeviceTransformationId=\"40\" DeviceTransformationChannelId=\"2\" Name=\"Out\" Unit=\"\"/>"
        "</DeviceTransformationEquation>"
        "<DeviceTransformationEquation Id=\"41\" DeviceId=\"10\" SortOrder=\"1\" Name=\"Flow sum\" Hidden=\"0\">"
        "<DeviceTransformationChannel DeviceTransformationId=\"41\" DeviceTransformationChannelId=\"1\" Name=\"Flow\" Unit=\"l/h\"/>"
        "</DeviceTransformationEquation>"
        "<DeviceTransformationEquation Id=\"42\" DeviceId=\"10\" SortOrder=\"0\" Name=\"Hidden one\" Hidden=\"1\">"
        "<DeviceTransformationChannel DeviceTransformationId=\"42\" DeviceTransformationChannelId=\"1\" Name=\"Secret\" Unit=\"x\"/>"
        "</DeviceTransformationEquation>"
        "<DeviceTransformationEquation Id=\"43\" DeviceId=\"10\" SortOrder=\"3\" Name=\"Empty\" Hidden=\"0\">"
        "</DeviceTransformationEquation>"
        "<DeviceTransformationEquation Id=\"44\" DeviceId=\"11\" SortOrder=\"0\" Name=\"Node sum\" Hidden=\"0\">"
        "<DeviceTransformationChannel DeviceTransformationId=\"44\" DeviceTransformationChannelId=\"0\" Name=\"Wet\" Unit=\"g\"/>"
        "</DeviceTransformationEquation>"
        "</DeviceTransformations>";
    // The buffer reads straight from `xml` without copying it, so the array has to live until the
    // parse is done.
    QBuffer buffer(&xml);
    buffer.open(QIODevice::ReadOnly);
    QVERIFY(transformations.parse(&buffer));
    // The hidden transformation and the one without outputs are held too. Leaving them out is thus
    // the work of build(), not of the parser.
    QCOMPARE(transformations.size(), 5);
}

void TestSensorNetworkChannels::plainDevice()
{
    SensorNetworkChannels const chooser = SensorNetworkChannels::build(*devices.deviceWithId(10), devices, deviceTypes,
                                                                       channels, combined, transformations);
    // The raw channels of type 5 come first, then the outputs by SortOrder: transformation 41 (1)
    // before 40 (2), though 40 stands first in the XML. Number 42 has the lowest order but is
    // hidden, and 43 has no output. A lone output goes by its own name, "Flow", while one of
    // several gets the transformation's name in front, "Balance - In".
    QCOMPARE(chooser.entries, (QStringList{"Temperature (mm)", "Status (-)", "Flow (l/h)", "Balance - In (-)",
                                           "Balance - Out (-)"}));
    QCOMPARE(chooser.channels.size(), 2);
    QCOMPARE(chooser.channels.at(0), channels.channelWithId(1));
    QVERIFY(chooser.combinedChannels.isEmpty());
    QCOMPARE(chooser.rawCount(), 2);
    QCOMPARE(chooser.derivedChannels.size(), 3);
    // channel() takes a position, not an Id: position 0 of transformation 41 is its output with Id
    // 1.
    QCOMPARE(chooser.derivedChannels.at(0), transformations.deviceTransformationWithId(41)->channel(0));
    QCOMPARE(chooser.derivedChannels.at(2), transformations.deviceTransformationWithId(40)->channel(1));

    SensorNetworkChannels const node = SensorNetworkChannels::build(*devices.deviceWithId(11), devices, deviceTypes,
                                                                    channels, combined, transformations);
    QCOMPARE(node.entries, (QStringList{"Moisture (%)", "Wet (g)"}));
}

void TestSensorNetworkChannels::combinedDevice()
{
    // Listed by Id; a raw member channel takes the unit of its device
    // type's channel, a derived one its output channel's.
    auto add = [&](int id, QString const &name, int type, int deviceId, int channelId, int transformationId,
                   int outputId) {
        CombinedDeviceChannel *c = combined.add(id);
        c->DevicesId = 20;
        c->Name = name;
        c->ChannelType = type;
        c->DeviceId = deviceId;
        c->DeviceChannelId = channelId;
        c->DeviceTransformationId = transformationId;
        c->DeviceTransformationChannelId = outputId;
    };
    // Added before Ids 1 and 2, so the expected order cannot come from the order of adding.
    add(3, "Wet sum", 1, 11, -1, 44, 0);
    add(1, "Gateway temperature", 0, 10, 1, -1, -1);
    add(2, "Gone member", 0, 77, 1, -1, -1);
    // Device 12 exists but its type 99 does not, and the member is left out just like the one
    // whose device is missing.
    add(4, "Typeless member", 0, 12, 1, -1, -1);
    // Here device and type are found and just the channel is not, so the member stays in the list
    // with "(-)" for a unit. The unknown output below is treated the same way.
    add(5, "Unknown channel", 0, 10, 999, -1, -1);
    add(6, "Unknown output", 1, 11, -1, 44, 8);
    combined.add(7)->DevicesId = 21; // another combined device's
    SensorNetworkChannels const chooser = SensorNetworkChannels::build(*devices.deviceWithId(20), devices, deviceTypes,
                                                                       channels, combined, transformations);
    QCOMPARE(chooser.entries, (QStringList{"Gateway temperature (mm)", "Wet sum (g)", "Unknown channel (-)",
                                           "Unknown output (-)"}));
    // Four of the six members remain. Raw and derived members share this one list, and the two
    // lists that a plain device uses stay empty.
    QCOMPARE(chooser.combinedChannels.size(), 4);
    QCOMPARE(chooser.combinedChannels.at(0)->Id, 1);
    QVERIFY(chooser.channels.isEmpty());
    QVERIFY(chooser.derivedChannels.isEmpty());
}

void TestSensorNetworkChannels::otherType()
{
    // The device has type 5, which does have channels, so the empty chooser is due to the value 2
    // in Type.
    Device *odd = devices.add(30, 5);
    odd->Type = 2;
    SensorNetworkChannels chooser = SensorNetworkChannels::build(*odd, devices, deviceTypes, channels, combined,
                                                                 transformations);
    QVERIFY(chooser.entries.isEmpty());
    QCOMPARE(chooser.rawCount(), 0);
    // Fills the chooser first, as clear() on an empty one would prove nothing.
    chooser = SensorNetworkChannels::build(*devices.deviceWithId(10), devices, deviceTypes, channels, combined,
                                           transformations);
    chooser.clear();
    QVERIFY(chooser.entries.isEmpty() && chooser.channels.isEmpty() && chooser.derivedChannels.isEmpty());
}

void TestSensorNetworkChannels::wrapAround_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("next");
    QTest::newRow("first of three") << 0 << 3 << 2 << 1;
    QTest::newRow("middle") << 1 << 3 << 0 << 2;
    QTest::newRow("last of three") << 2 << 3 << 1 << 0;
    // With nothing selected, previous goes to the last entry and next to the first. Plain stepping
    // back from -1 would give -2, so -1 needs a case of its own.
    QTest::newRow("none selected") << -1 << 3 << 2 << 0;
    QTest::newRow("single entry") << 0 << 1 << 0 << 0;
    // With no entries there is nothing to select, so both answers are -1 rather than 0.
    QTest::newRow("empty chooser") << -1 << 0 << -1 << -1;
}

void TestSensorNetworkChannels::wrapAround()
{
    QFETCH(int, current);
    QFETCH(int, count);
    QFETCH(int, previous);
    QFETCH(int, next);
    QCOMPARE(SensorNetworkChannels::previous(current, count), previous);
    QCOMPARE(SensorNetworkChannels::next(current, count), next);
}

QTEST_GUILESS_MAIN(TestSensorNetworkChannels)
#include "test_sensornetworkchannels.moc"
