/*
 * Checks the records that link setup devices to gateways, nodes and plants: their XML form, the
 * finders of their lists, removal, and input that breaks off. SetupGateway, SetupNode,
 * SetupGatewaySensor and SetupSensor carry an attached and a detached time and are filled by one
 * template; SetupPlantDevice has no times and is built by hand. The lists have no key, so repeated
 * ids are stored and a finder for a single record returns the first match. An id of -1 means
 * unset, which is why no half-read record may stay in a list.
 */
#include "setupgateway.h"
#include "setupgatewaysensor.h"
#include "setupnode.h"
#include "setupplantdevice.h"
#include "setupsensor.h"
#include "setupstest.h"

#include <QtTest>

class TestSetupLinks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void stream_data();
    void stream();
    void parse_data();
    void parse();
    void foreignElementIgnored();
    void roundTripDropsMilliseconds();
    void listsAppendWithoutKey();
    void nodeFinders();
    void gatewaySensorAndSensorFinders();
    void plantDeviceFinders();
    void removeNeighbours();
    void emptyListStream();
    void truncatedReplyDropsHalfReadLink();
};

// Whole seconds, because the written form ends at seconds and a value read back has to compare
// equal.
static const QDateTime kAttached(QDate(2024, 5, 6), QTime(7, 8, 9));
static const QDateTime kDetached(QDate(2024, 6, 1), QTime(23, 59, 59));

// Writes one link of the given type, either untouched or with the same sample values for each
// type, so the rows differ just in element and parent names.
template<class Link>
static QString streamed(bool filled)
{
    Link link;
    if (filled) {
        link.Id = 5;
        link.SetupDeviceId = 6;
        link.AttachedDateTime = kAttached;
        link.DetachedDateTime = kDetached;
        // SetupGateway has no parent, and its parentAttribute is null; the assignment is then left
        // out at compile time. For the others parentMember() gives a pointer to the parent id, so
        // 7 goes to SetupGatewayId in a SetupNode and to SetupNodeId in a SetupSensor.
        if constexpr (Link::parentAttribute != nullptr)
            link.*Link::parentMember() = 7;
    }
    return link.stream();
}

void TestSetupLinks::stream_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");

    // Unset ids are written as -1 and invalid times as empty strings; the attributes are not left
    // out.
    QTest::newRow("gateway default") << streamed<SetupGateway>(false)
        << "<SetupGateway Id=\"-1\" SetupDeviceId=\"-1\" AttachedDateTime=\"\" DetachedDateTime=\"\"></SetupGateway>\n";
    QTest::newRow("gateway") << streamed<SetupGateway>(true)
        << "<SetupGateway Id=\"5\" SetupDeviceId=\"6\" AttachedDateTime=\"2024-05-06 07:08:09\" "
           "DetachedDateTime=\"2024-06-01 23:59:59\"></SetupGateway>\n";
    // The parent id, where there is one, stands between the device id and the times.
    QTest::newRow("node default") << streamed<SetupNode>(false)
        << "<SetupNode Id=\"-1\" SetupDeviceId=\"-1\" SetupGatewayId=\"-1\" AttachedDateTime=\"\" "
           "DetachedDateTime=\"\"></SetupNode>\n";
    QTest::newRow("node") << streamed<SetupNode>(true)
        << "<SetupNode Id=\"5\" SetupDeviceId=\"6\" SetupGatewayId=\"7\" AttachedDateTime=\"2024-05-06 07:08:09\" "
           "DetachedDateTime=\"2024-06-01 23:59:59\"></SetupNode>\n";
    QTest::newRow("gateway sensor") << streamed<SetupGatewaySensor>(true)
        << "<SetupGatewaySensor Id=\"5\" SetupDeviceId=\"6\" SetupGatewayId=\"7\" "
           "AttachedDateTime=\"2024-05-06 07:08:09\" DetachedDateTime=\"2024-06-01 23:59:59\"></SetupGatewaySensor>\n";
    QTest::newRow("sensor") << streamed<SetupSensor>(true)
        << "<SetupSensor Id=\"5\" SetupDeviceId=\"6\" SetupNodeId=\"7\" AttachedDateTime=\"2024-05-06 07:08:09\" "
           "DetachedDateTime=\"2024-06-01 23:59:59\"></SetupSensor>\n";
    // Here the plant id comes before the device id.
    QTest::newRow("plant device default") << SetupPlantDevice().stream()
        << "<SetupPlantDevice Id=\"-1\" SetupPlantId=\"-1\" SetupDeviceId=\"-1\"></SetupPlantDevice>\n";
}

void TestSetupLinks::stream()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void TestSetupLinks::parse_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("parent");
    QTest::addColumn<bool>("attachedValid");
    QTest::addColumn<bool>("detachedValid");

    // A link without a detached time is still in use, so that field has to stay invalid and must
    // not become some default time.
    QTest::newRow("still attached") << "<SetupNode Id=\"3\" SetupGatewayId=\"4\" AttachedDateTime=\"2024-05-06 07:08:09\"/>"
                                    << 3 << 4 << true << false;
    // An id that is present but does not start as a number becomes 0, while an absent one keeps
    // its -1. So "x12" gives 0, not 12, and the parent stays -1.
    QTest::newRow("letters before digits") << "<SetupNode Id=\"x12\"/>" << 0 << -1 << false << false;
    // The written form has a space between date and time. With a "T" the value reads as invalid,
    // just like an empty one, yet the parse itself still succeeds.
    QTest::newRow("malformed date") << "<SetupNode AttachedDateTime=\"2024-05-06T07:08:09\" DetachedDateTime=\"\"/>"
                                    << -1 << -1 << false << false;
}

void TestSetupLinks::parse()
{
    QFETCH(QString, element);
    QFETCH(int, id);
    QFETCH(int, parent);
    QFETCH(bool, attachedValid);
    QFETCH(bool, detachedValid);

    SetupNode node;
    QVERIFY(parseText(node, element));
    QCOMPARE(node.Id, id);
    QCOMPARE(node.SetupGatewayId, parent);
    // No row gives a device id, so it must keep its default.
    QCOMPARE(node.SetupDeviceId, -1);
    QCOMPARE(node.AttachedDateTime.isValid(), attachedValid);
    QCOMPARE(node.DetachedDateTime.isValid(), detachedValid);
}

void TestSetupLinks::foreignElementIgnored()
{
    SetupSensor sensor;
    sensor.Id = 2;
    QXmlStreamAttributes attributes;
    attributes.append("Id", "9");
    // For an element that is not its own, parseElement changes nothing and returns true, which
    // lets the reader go on. Names match by case, so "setupsensor" is foreign too.
    QVERIFY(sensor.parseElement("SetupNode", attributes));
    QVERIFY(sensor.parseElement("setupsensor", attributes));
    QCOMPARE(sensor.Id, 2);

    SetupPlantDevice link;
    // One element shows the three cases for an id: "a1" becomes 0, "4" is read, and the missing
    // device id stays -1.
    QVERIFY(parseText(link, "<SetupPlantDevice Id=\"a1\" SetupPlantId=\"4\"/>"));
    QCOMPARE(link.Id, 0);
    QCOMPARE(link.SetupPlantId, 4);
    QCOMPARE(link.SetupDeviceId, -1);
}

void TestSetupLinks::roundTripDropsMilliseconds()
{
    SetupGatewaySensor link;
    link.Id = 1;
    link.SetupDeviceId = 2;
    link.SetupGatewayId = 3;
    // The extra 456 ms have no place in the text, so the value read back equals kAttached.
    link.AttachedDateTime = kAttached.addMSecs(456);
    SetupGatewaySensor read;
    QVERIFY(parseText(read, link.stream()));
    QCOMPARE(read.Id, 1);
    QCOMPARE(read.SetupDeviceId, 2);
    QCOMPARE(read.SetupGatewayId, 3);
    QCOMPARE(read.AttachedDateTime, kAttached);
    // The unset time went out as an empty string and has to come back invalid.
    QVERIFY(!read.DetachedDateTime.isValid());
}

void TestSetupLinks::listsAppendWithoutKey()
{
    SetupGateways gateways;
    SetupGateway g;
    g.Id = 4;
    g.SetupDeviceId = 40;
    SetupGateway *first = gateways.add(g);
    // The same record is added twice and stored twice, unlike in Models, where a held Id blocks
    // the second. The pointer from the first add stays usable.
    SetupGateway *second = gateways.add(g);
    QVERIFY(first != second);
    QCOMPARE(gateways.items.size(), 2);
    // With two equal records the finders settle on the earlier one.
    QCOMPARE(gateways.setupGatewayWithId(4), first);
    QCOMPARE(gateways.setupGatewayWithSetupDeviceId(40), first);
    QCOMPARE(gateways.setupGatewayWithSetupDeviceId(41), nullptr);

    // Document order; parsing the text again appends again.
    const QString text = "<SetupGateways><SetupGateway Id=\"1\" SetupDeviceId=\"10\"/>"
                         "<SetupGateway Id=\"2\" SetupDeviceId=\"20\"/></SetupGateways>";
    SetupGateways parsed;
    QVERIFY(parseText(parsed, text));
    QCOMPARE(parsed.items.size(), 2);
    QCOMPARE(parsed.setupGateway(0)->Id, 1);
    QCOMPARE(parsed.setupGateway(1)->SetupDeviceId, 20);
    // Parsing does not clear the list: the same two links are read again and the count goes from 2
    // to 4. An owner who wants a fresh state has to empty the list first.
    QVERIFY(parseText(parsed, text));
    QCOMPARE(parsed.items.size(), 4);

    SetupPlantDevices links;
    QVERIFY(parseText(links, "<SetupPlantDevices><SetupPlantDevice Id=\"1\" SetupPlantId=\"2\" SetupDeviceId=\"3\"/>"
                             "</SetupPlantDevices>"));
    QVERIFY(parseText(links, "<SetupPlantDevices><SetupPlantDevice Id=\"1\" SetupPlantId=\"2\" SetupDeviceId=\"3\"/>"
                             "</SetupPlantDevices>"));
    QCOMPARE(links.items.size(), 2);
    // Both links have Id 1, and the one at position 0 is returned.
    QCOMPARE(links.setupPlantDeviceWithId(1), links.setupPlantDevice(0));
}

void TestSetupLinks::nodeFinders()
{
    SetupNodes nodes;
    // Returns the pointer to the stored record. The pointers are compared after more adds, so
    // records must not move when the list grows.
    auto addNode = [&](int id, int device, int gateway) {
        SetupNode n;
        n.Id = id;
        n.SetupDeviceId = device;
        n.SetupGatewayId = gateway;
        return nodes.add(n);
    };
    // The first two nodes share device 10, the first and third share gateway 100. A finder that
    // checks the wrong field, or one field of two, would return another record.
    SetupNode *a = addNode(1, 10, 100);
    SetupNode *b = addNode(2, 10, 200);
    SetupNode *c = addNode(3, 11, 100);

    QCOMPARE(nodes.setupNode(-1), nullptr);
    // Three nodes fill positions 0 to 2, so 3 is the first position past the end.
    QCOMPARE(nodes.setupNode(3), nullptr);
    QCOMPARE(nodes.setupNode(2), c);
    QCOMPARE(nodes.setupNodeWithId(2), b);
    QCOMPARE(nodes.setupNodeWithId(9), nullptr);
    QCOMPARE(nodes.setupNodeWithSetupDeviceIdAndSetupGatewayId(10, 200), b);
    // Device 11 and gateway 200 both occur, but not in the same node; both must match in one
    // record.
    QCOMPARE(nodes.setupNodeWithSetupDeviceIdAndSetupGatewayId(11, 200), nullptr);
    // The finders for several records return them in list order.
    QCOMPARE(nodes.setupNodesWithSetupDeviceId(10), QList<SetupNode *>({a, b}));
    QCOMPARE(nodes.setupNodesWithSetupGatewayId(100), QList<SetupNode *>({a, c}));
    QVERIFY(nodes.setupNodesWithSetupGatewayId(300).isEmpty());
}

void TestSetupLinks::gatewaySensorAndSensorFinders()
{
    SetupGatewaySensors gatewaySensors;
    SetupGatewaySensor gs;
    gs.Id = 1;
    gs.SetupDeviceId = 10;
    gs.SetupGatewayId = 100;
    SetupGatewaySensor *gs1 = gatewaySensors.add(gs);
    // The object is changed and added again; the stored first record keeps gateway 100, as the
    // lookups below rely on.
    gs.Id = 2;
    gs.SetupGatewayId = 101;
    SetupGatewaySensor *gs2 = gatewaySensors.add(gs);
    QCOMPARE(gatewaySensors.setupGatewaySensor(1), gs2);
    QCOMPARE(gatewaySensors.setupGatewaySensorWithId(1), gs1);
    QCOMPARE(gatewaySensors.setupGatewaySensorWithSetupDeviceIdAndSetupGatewayId(10, 101), gs2);
    QCOMPARE(gatewaySensors.setupGatewaySensorsWithSetupGatewayId(100), QList<SetupGatewaySensor *>({gs1}));
    QCOMPARE(gatewaySensors.setupGatewaySensorsWithSetupDeviceId(10), QList<SetupGatewaySensor *>({gs1, gs2}));
    QCOMPARE(gatewaySensors.setupGatewaySensor(2), nullptr);

    SetupSensors sensors;
    SetupSensor s;
    s.Id = 7;
    s.SetupDeviceId = 70;
    s.SetupNodeId = 700;
    SetupSensor *s1 = sensors.add(s);
    s.Id = 8;
    s.SetupNodeId = 701;
    SetupSensor *s2 = sensors.add(s);
    // Both sensors use device 70, so the lookup by device alone gives the first, and the node id
    // is needed to reach the second.
    QCOMPARE(sensors.setupSensorWithSetupDeviceId(70), s1);
    QCOMPARE(sensors.setupSensorWithSetupDeviceIdAndSetupNodeId(70, 701), s2);
    QCOMPARE(sensors.setupSensorWithSetupDeviceIdAndSetupNodeId(71, 701), nullptr);
    QCOMPARE(sensors.setupSensorsWithSetupDeviceId(70), QList<SetupSensor *>({s1, s2}));
    QCOMPARE(sensors.setupSensorsWithSetupNodeId(700), QList<SetupSensor *>({s1}));
    QCOMPARE(sensors.setupSensorWithId(8), s2);
}

void TestSetupLinks::plantDeviceFinders()
{
    SetupPlantDevices links;
    auto addLink = [&](int id, int plant, int device) {
        SetupPlantDevice l;
        l.Id = id;
        l.SetupPlantId = plant;
        l.SetupDeviceId = device;
        return links.add(l);
    };
    SetupPlantDevice *a = addLink(1, 10, 100);
    SetupPlantDevice *b = addLink(2, 10, 200);
    SetupPlantDevice *c = addLink(3, 11, 100);
    QCOMPARE(links.setupPlantDevice(-1), nullptr);
    QCOMPARE(links.setupPlantDevice(3), nullptr);
    // Links 1 and 3 share device 100; the single lookup returns the earlier one, and adding the
    // plant id picks out the other.
    QCOMPARE(links.setupPlantDeviceWithSetupDeviceId(100), a);
    QCOMPARE(links.setupPlantDeviceWithSetupPlantIdAndSetupDeviceId(11, 100), c);
    QCOMPARE(links.setupPlantDeviceWithSetupPlantIdAndSetupDeviceId(11, 200), nullptr);
    QCOMPARE(links.setupPlantDevicesWithSetupDeviceId(100), QList<SetupPlantDevice *>({a, c}));
    QCOMPARE(links.setupPlantDevicesWithSetupPlantId(10), QList<SetupPlantDevice *>({a, b}));
    QVERIFY(links.setupPlantDevicesWithSetupPlantId(12).isEmpty());
}

void TestSetupLinks::removeNeighbours()
{
    SetupPlantDevices links;
    // The matches stand side by side at the front and again at the end, with one link to keep
    // between them.
    for (int id : {-1, -1, 5, -1}) {
        SetupPlantDevice l;
        l.Id = id;
        links.add(l);
    }
    SetupPlantDevice *five = links.setupPlantDevice(2);
    links.remove(-1);
    QCOMPARE(links.items.size(), 1);
    // The kept link moves from position 2 to 0 without changing its address.
    QCOMPARE(links.setupPlantDevice(0), five);

    SetupSensors sensors;
    // add() is enough to get two records with Id 2 here, since these lists accept repeated ids.
    for (int id : {1, 2, 2, 3}) {
        SetupSensor s;
        s.Id = id;
        sensors.add(s);
    }
    sensors.remove(2);
    QCOMPARE(sensors.items.size(), 2);
    QCOMPARE(sensors.setupSensor(1)->Id, 3);
    // Removing an id that is not held leaves the list as it is.
    sensors.remove(42);
    QCOMPARE(sensors.items.size(), 2);
}

void TestSetupLinks::emptyListStream()
{
    QCOMPARE(SetupSensors().stream(), QString("<SetupSensors>\n</SetupSensors>\n"));
    QCOMPARE(SetupPlantDevices().stream(), QString("<SetupPlantDevices>\n</SetupPlantDevices>\n"));
    SetupNodes nodes;
    nodes.add(SetupNode());
    // The list puts two spaces before the record and adds no line break of its own, because the
    // record's text already ends with one.
    QCOMPARE(nodes.stream(), "<SetupNodes>\n  " + SetupNode().stream() + "</SetupNodes>\n");
}

void TestSetupLinks::truncatedReplyDropsHalfReadLink()
{
    // Without the drop, a link with all ids -1 would stay behind and match
    // every lookup for "none".
    SetupPlantDevices links;
    // The text stops in the middle of an attribute name, so the second element never opens
    // properly. The first link was closed and is kept.
    QVERIFY(!parseText(links, "<SetupPlantDevices><SetupPlantDevice Id=\"1\" SetupPlantId=\"2\" SetupDeviceId=\"3\"/>"
                              "<SetupPlantDevice Id=\"4\" SetupPl"));
    QCOMPARE(links.items.size(), 1);
    QCOMPARE(links.setupPlantDeviceWithId(-1), nullptr);

    SetupNodes nodes;
    // Node 2 has a complete start tag but no end. Neither its Id nor a blank -1 may be found
    // afterwards.
    QVERIFY(!parseText(nodes, "<SetupNodes><SetupNode Id=\"1\"></SetupNode><SetupNode Id=\"2\">"));
    QCOMPARE(nodes.items.size(), 1);
    QCOMPARE(nodes.setupNodeWithId(2), nullptr);
    QCOMPARE(nodes.setupNodeWithId(-1), nullptr);
}

QTEST_GUILESS_MAIN(TestSetupLinks)
#include "test_setuplinks.moc"
