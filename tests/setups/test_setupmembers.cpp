/*
 * Checks the records that place a device or a plant in a setup, and the lists that hold them. A
 * record may name other setups it also occurs in, stored as three parallel lists of setup ids,
 * setup names and member names, where one index makes one entry. The record lists are keyed: add
 * returns a held record unchanged when its id or its pair of setup and member is known, while
 * parsing a held pair again updates that record in place. Finders return pointers to stored
 * records, which have to survive later parses, lookups and removals.
 */
#include "setupdevice.h"
#include "setupplant.h"
#include "setupstest.h"

#include <QtTest>

// SetupDevice and SetupPlant are twins; the tests run both where the rules
// are shared and show each where they differ.
class TestSetupMembers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void stream_data();
    void stream();
    void listStreamIndentsBothLines();
    void roundTrip();
    void incompleteAlsoInIgnored();
    void reparseReplacesAlsoIn();
    void keyedAdd_data();
    void keyedAdd();
    void parseTwiceDoesNotDouble();
    void finders();
    void findersKeepSharedRecordsInPlace();
    void removeNeighboursAndByName();
    void equalityOfTwins();
    void duplicateNamesComparedWithFirst();
    void truncatedReplyDropsNewMember();
};

// The three lists must have equal length: index 1 stands for setup 5, "Five & more" and d"5". The
// names contain characters that XML has to escape.
static void fillAlsoIn(SetupDevice &d)
{
    d.alsoInSetupIds = {4, 5};
    d.alsoInSetupNames = QStringList({"Four", "Five & more"});
    d.alsoInSetupDeviceNames = QStringList({"d4", "d\"5\""});
}
// Same values as for the device, except that plants keep the member names in a list of their own.
static void fillAlsoIn(SetupPlant &p)
{
    p.alsoInSetupIds = {4, 5};
    p.alsoInSetupNames = QStringList({"Four", "Five & more"});
    p.alsoInSetupPlantNames = QStringList({"p4", "p\"5\""});
}

void TestSetupMembers::stream_data()
{
    QTest::addColumn<bool>("plant");
    QTest::addColumn<bool>("alsoIn");
    QTest::addColumn<QString>("expected");

    // A device breaks the line after its start tag even when it has no entries; the plant row
    // below closes on the same line.
    QTest::newRow("device default") << false << false
        << "<SetupDevice Id=\"0\" SetupId=\"0\" DeviceId=\"0\" Name=\"\">\n</SetupDevice>\n";
    // The AlsoIn elements follow each other without line breaks, and so does the closing tag.
    QTest::newRow("device also-in") << false << true
        << "<SetupDevice Id=\"11\" SetupId=\"2\" DeviceId=\"30\" Name=\"Gauge &lt;1&gt;\">\n"
           "<AlsoIn SetupId=\"4\" SetupName=\"Four\" SetupDeviceName=\"d4\"></AlsoIn>"
           "<AlsoIn SetupId=\"5\" SetupName=\"Five &amp; more\" SetupDeviceName=\"d&quot;5&quot;\"></AlsoIn>"
           "</SetupDevice>\n";
    QTest::newRow("plant default") << true << false
        << "<SetupPlant Id=\"0\" SetupId=\"0\" PlantId=\"0\" Name=\"\"></SetupPlant>\n";
    QTest::newRow("plant also-in") << true << true
        << "<SetupPlant Id=\"11\" SetupId=\"2\" PlantId=\"30\" Name=\"Gauge &lt;1&gt;\">"
           "<AlsoIn SetupId=\"4\" SetupName=\"Four\" SetupPlantName=\"p4\"></AlsoIn>"
           "<AlsoIn SetupId=\"5\" SetupName=\"Five &amp; more\" SetupPlantName=\"p&quot;5&quot;\"></AlsoIn>"
           "</SetupPlant>\n";
}

void TestSetupMembers::stream()
{
    QFETCH(bool, plant);
    QFETCH(bool, alsoIn);
    QFETCH(QString, expected);

    if (plant) {
        SetupPlant p;
        if (alsoIn) {
            // The arguments are id, setup id, plant id and name; the device constructor has the
            // same order.
            p = SetupPlant(11, 2, 30, "Gauge <1>");
            fillAlsoIn(p);
        }
        QCOMPARE(p.stream(), expected);
    } else {
        SetupDevice d;
        if (alsoIn) {
            d = SetupDevice(11, 2, 30, "Gauge <1>");
            fillAlsoIn(d);
        }
        QCOMPARE(d.stream(), expected);
    }
}

void TestSetupMembers::listStreamIndentsBothLines()
{
    SetupDevices devices;
    SetupDevice d(1, 2, 3, "n");
    fillAlsoIn(d);
    devices.add(d);
    devices.add(4, 2, 5, "m");
    // The list indents each line of a record's text, not just the first. All AlsoIn elements share
    // one line, so the indent stands before the first of them; a record without entries gets it
    // before its closing tag.
    QCOMPARE(devices.stream(),
             QString("<SetupDevices>\n"
                     "  <SetupDevice Id=\"1\" SetupId=\"2\" DeviceId=\"3\" Name=\"n\">\n"
                     "  <AlsoIn SetupId=\"4\" SetupName=\"Four\" SetupDeviceName=\"d4\"></AlsoIn>"
                     "<AlsoIn SetupId=\"5\" SetupName=\"Five &amp; more\" SetupDeviceName=\"d&quot;5&quot;\"></AlsoIn>"
                     "</SetupDevice>\n"
                     "  <SetupDevice Id=\"4\" SetupId=\"2\" DeviceId=\"5\" Name=\"m\">\n"
                     "  </SetupDevice>\n"
                     "</SetupDevices>\n"));
    QCOMPARE(SetupPlants().stream(), QString("<SetupPlants>\n</SetupPlants>\n"));
}

void TestSetupMembers::roundTrip()
{
    SetupDevice d(11, 2, 30, "Name & \"q\"\nnext");
    fillAlsoIn(d);
    SetupDevice dr;
    QVERIFY(parseText(dr, d.stream()));
    // Equality of devices ignores the also-in entries, so the three lists are compared one by one
    // below.
    QVERIFY(dr == d);
    QCOMPARE(dr.alsoInSetupIds, d.alsoInSetupIds);
    QCOMPARE(dr.alsoInSetupNames, d.alsoInSetupNames);
    QCOMPARE(dr.alsoInSetupDeviceNames, d.alsoInSetupDeviceNames);

    // A percent sign has no special meaning in XML and must come back as it was.
    SetupPlant p(11, 2, 30, "Plant % 1");
    fillAlsoIn(p);
    SetupPlant pr;
    QVERIFY(parseText(pr, p.stream()));
    QVERIFY(pr == p);
    QCOMPARE(pr.alsoInSetupPlantNames, p.alsoInSetupPlantNames);
}

void TestSetupMembers::incompleteAlsoInIgnored()
{
    SetupDevice d;
    // This entry has no SetupDeviceName. It is skipped as a whole, because storing its id and
    // setup name alone would leave the three lists with different lengths. The parse still
    // succeeds.
    QVERIFY(parseText(d, "<SetupDevice Id=\"1\" Name=\"x\">"
                         "<AlsoIn SetupId=\"4\" SetupName=\"Four\"></AlsoIn>"
                         "</SetupDevice>"));
    QCOMPARE(d.Name, QString("x"));
    QVERIFY(d.alsoInSetupIds.isEmpty());
    QVERIFY(d.alsoInSetupNames.isEmpty());
    QVERIFY(d.alsoInSetupDeviceNames.isEmpty());

    // A plant's child needs the plant's name attribute, not the device's.
    SetupPlant p;
    // The first child lacks SetupPlantName and is skipped. The second has all three attributes and
    // is kept, although "abc" is no number and becomes 0.
    QVERIFY(parseText(p, "<SetupPlant><AlsoIn SetupId=\"4\" SetupName=\"F\" SetupDeviceName=\"d\"/>"
                         "<AlsoIn SetupId=\"abc\" SetupName=\"G\" SetupPlantName=\"g\"/></SetupPlant>"));
    QCOMPARE(p.alsoInSetupIds, QList<int>({0}));
    QCOMPARE(p.alsoInSetupPlantNames, QStringList({"g"}));
}

void TestSetupMembers::reparseReplacesAlsoIn()
{
    SetupDevice d(1, 2, 3, "n");
    fillAlsoIn(d);
    // The entries 4 and 5 are replaced by 9, not extended to three. The Id is absent from the text
    // and stays 1.
    QVERIFY(parseText(d, "<SetupDevice Name=\"renamed\">"
                         "<AlsoIn SetupId=\"9\" SetupName=\"Nine\" SetupDeviceName=\"d9\"/></SetupDevice>"));
    QCOMPARE(d.Id, 1);
    QCOMPARE(d.Name, QString("renamed"));
    QCOMPARE(d.alsoInSetupIds, QList<int>({9}));
    QCOMPARE(d.alsoInSetupNames, QStringList({"Nine"}));
    QCOMPARE(d.alsoInSetupDeviceNames, QStringList({"d9"}));
}

void TestSetupMembers::keyedAdd_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("setupId");
    QTest::addColumn<int>("memberId");
    // Position of the record that add returns: 0 or 1 for a held one, 2 for a new one at the end.
    QTest::addColumn<int>("expectedPosition");
    QTest::addColumn<int>("expectedCount");

    // Held: (Id 1, setup 10, member 100), (Id 2, setup 10, member 200).
    QTest::newRow("setup and member held, other id") << 7 << 10 << 200 << 1 << 2;
    // The pair 11 and 300 is new, but Id 1 is taken, so the held record at position 0 comes back
    // and nothing is added.
    QTest::newRow("new pair, held id") << 1 << 11 << 300 << 0 << 2;
    // The member alone is no key: 100 is held in setup 10, yet with setup 11 and a free id it
    // makes a third record.
    QTest::newRow("same member in another setup") << 3 << 11 << 100 << 2 << 3;
    QTest::newRow("all new") << 3 << 12 << 400 << 2 << 3;
}

void TestSetupMembers::keyedAdd()
{
    QFETCH(int, id);
    QFETCH(int, setupId);
    QFETCH(int, memberId);
    QFETCH(int, expectedPosition);
    QFETCH(int, expectedCount);

    SetupDevices devices;
    // Both forms of add are used, one with single values and one with a finished record, and they
    // follow the same rule.
    devices.add(1, 10, 100, "a");
    devices.add(SetupDevice(2, 10, 200, "b"));
    SetupDevice *d = devices.add(SetupDevice(id, setupId, memberId, "given"));
    QCOMPARE(devices.items.size(), expectedCount);
    QCOMPARE(d, devices.setupDevice(expectedPosition));
    // The given name shows up just when a record was added. A held one keeps "a" or "b", so add
    // does not update.
    QCOMPARE(d->Name == "given", expectedCount == 3);

    SetupPlants plants;
    plants.add(SetupPlant(1, 10, 100, "a"));
    plants.add(2, 10, 200, "b");
    SetupPlant *p = plants.add(id, setupId, memberId, "given");
    QCOMPARE(plants.items.size(), expectedCount);
    QCOMPARE(p, plants.setupPlant(expectedPosition));
    QCOMPARE(p->Name == "given", expectedCount == 3);
}

void TestSetupMembers::parseTwiceDoesNotDouble()
{
    const QString text = "<SetupDevices>"
                         "<SetupDevice Id=\"1\" SetupId=\"10\" DeviceId=\"100\" Name=\"a\">"
                         "<AlsoIn SetupId=\"4\" SetupName=\"Four\" SetupDeviceName=\"d4\"/>"
                         "<AlsoIn SetupId=\"5\" SetupName=\"Five\" SetupDeviceName=\"d5\"/>"
                         "</SetupDevice>"
                         "<SetupDevice Id=\"2\" SetupId=\"10\" DeviceId=\"200\" Name=\"b\"/>"
                         "</SetupDevices>";
    SetupDevices devices;
    QVERIFY(parseText(devices, text));
    SetupDevice *first = devices.setupDevice(0);
    // Both pairs are held now, so the second pass updates the two records where they are. Their
    // also-in entries are replaced, which keeps 4 and 5 from appearing twice.
    QVERIFY(parseText(devices, text));
    QCOMPARE(devices.items.size(), 2);
    QCOMPARE(devices.setupDevice(0), first);
    QCOMPARE(first->alsoInSetupIds, QList<int>({4, 5}));
    QCOMPARE(first->alsoInSetupDeviceNames, QStringList({"d4", "d5"}));

    // A newer reply updates the held record in place; absent attributes stay.
    QVERIFY(parseText(devices, "<SetupDevices><SetupDevice SetupId=\"10\" DeviceId=\"100\" Name=\"a2\"/>"
                               "</SetupDevices>"));
    QCOMPARE(devices.items.size(), 2);
    QCOMPARE(first->Name, QString("a2"));
    QCOMPARE(first->Id, 1);
    // An element without AlsoIn children empties the list, unlike an absent attribute, which
    // leaves its field alone.
    QVERIFY(first->alsoInSetupIds.isEmpty());

    QString plantText = text;
    // The first replacement also turns the list element and SetupDeviceName into their plant
    // forms. It leaves the bare DeviceId attribute, which the second one changes.
    plantText.replace("SetupDevice", "SetupPlant").replace("DeviceId", "PlantId");
    SetupPlants plants;
    QVERIFY(parseText(plants, plantText));
    QVERIFY(parseText(plants, plantText));
    QCOMPARE(plants.items.size(), 2);
    QCOMPARE(plants.setupPlant(0)->alsoInSetupPlantNames, QStringList({"d4", "d5"}));
}

void TestSetupMembers::finders()
{
    SetupDevices devices;
    QCOMPARE(devices.setupDevice(0), nullptr);
    devices.add(1, 10, 100, "a");
    devices.add(2, 10, 200, "b");
    // Device 100 and the name "a" now occur in setups 10 and 11, so a finder that ignores the
    // setup would return the first record.
    devices.add(3, 11, 100, "a");

    QCOMPARE(devices.setupDevice(-1), nullptr);
    QCOMPARE(devices.setupDevice(3), nullptr);
    QCOMPARE(devices.setupDevice(2)->Id, 3);
    QVERIFY(devices.exists(2));
    QVERIFY(!devices.exists(4));
    QCOMPARE(devices.setupDeviceWithId(3)->SetupId, 11);
    QCOMPARE(devices.setupDeviceWithId(-1), nullptr);
    QVERIFY(devices.existsWithSetupIdAndDeviceId(11, 100));
    QVERIFY(!devices.existsWithSetupIdAndDeviceId(11, 200));
    QCOMPARE(devices.setupDeviceWithSetupIdAndDeviceId(10, 200)->Id, 2);
    QCOMPARE(devices.setupDeviceWithSetupIdAndDeviceId(12, 200), nullptr);
    QVERIFY(devices.existsWithSetupIdAndName(11, "a"));
    // Names are matched by case.
    QVERIFY(!devices.existsWithSetupIdAndName(11, "A"));
    QCOMPARE(devices.setupDeviceWithSetupIdAndName(11, "a")->Id, 3);
    QCOMPARE(devices.setupDeviceWithSetupIdAndName(12, "a"), nullptr);
    // index() gives a position in the whole list, not within the setup, and -1 when nothing
    // matches.
    QCOMPARE(devices.index(10, "b"), 1);
    QCOMPARE(devices.index(12, "b"), -1);
    QCOMPARE(devices.setupDevicesWithSetupId(10),
             QList<SetupDevice *>({devices.setupDevice(0), devices.setupDevice(1)}));
    QVERIFY(devices.setupDevicesWithSetupId(99).isEmpty());

    SetupPlants plants;
    plants.add(1, 10, 100, "a");
    plants.add(2, 11, 100, "a");
    QCOMPARE(plants.setupPlantWithId(2)->SetupId, 11);
    QVERIFY(plants.existsWithSetupIdAndPlantId(10, 100));
    QCOMPARE(plants.setupPlantWithSetupIdAndPlantId(11, 100)->Id, 2);
    QCOMPARE(plants.setupPlantWithSetupIdAndName(10, "a")->Id, 1);
    QCOMPARE(plants.setupPlantsWithSetupId(11).size(), 1);
    QCOMPARE(plants.setupPlant(2), nullptr);
}

// An owner may hold a copy of `items`; a lookup must still return the record
// that earlier lookups handed out.
void TestSetupMembers::findersKeepSharedRecordsInPlace()
{
    SetupDevices devices;
    devices.add(1, 10, 100, "a");
    SetupDevice *device = devices.setupDeviceWithId(1);
    // With Qt's implicit sharing a copy uses the same data until one side is accessed for writing,
    // and that access may copy the records to new addresses. A finder must therefore not cause
    // such a split, or pointers handed out earlier would no longer refer to the records in this
    // list.
    const auto deviceSnapshot = devices.items;
    QCOMPARE(devices.setupDeviceWithSetupIdAndName(10, "a"), device);
    QCOMPARE(devices.setupDeviceWithId(1), device);

    SetupPlants plants;
    plants.add(1, 10, 100, "a");
    SetupPlant *plant = plants.setupPlantWithId(1);
    const auto plantSnapshot = plants.items;
    QCOMPARE(plants.setupPlantWithSetupIdAndName(10, "a"), plant);
    QCOMPARE(plants.setupPlantWithId(1), plant);
    // Uses both copies after the lookups, so they exist throughout, and shows that each still has
    // its one record.
    QCOMPARE(deviceSnapshot.size() + plantSnapshot.size(), 2);
}

void TestSetupMembers::removeNeighboursAndByName()
{
    SetupDevices devices;
    // Appended directly, since add() would return the held record for the second Id 2.
    devices.items.append(SetupDevice(1, 10, 100, "a"));
    devices.items.append(SetupDevice(2, 10, 200, "b"));
    devices.items.append(SetupDevice(2, 11, 300, "c"));
    devices.items.append(SetupDevice(3, 11, 400, "a"));
    devices.items.append(SetupDevice(4, 10, 500, "a"));
    // This record has the name "a" like two others but belongs to setup 11, so removing by setup
    // 10 and name must spare it.
    SetupDevice *kept = devices.setupDevice(3);
    // Takes out both records with Id 2, which are neighbours, and leaves 1, 3 and 4.
    devices.remove(2);
    QCOMPARE(devices.items.size(), 3);
    // Matches the first and the last of the three left, so the kept record ends up at position 0
    // with its address unchanged.
    devices.remove(10, "a");
    QCOMPARE(devices.items.size(), 1);
    QCOMPARE(devices.setupDevice(0), kept);
    devices.remove(99);
    devices.remove(11, "zz");
    QCOMPARE(devices.items.size(), 1);
}

void TestSetupMembers::equalityOfTwins()
{
    SetupDevices d1, d2;
    SetupDevice a(1, 10, 100, "a");
    fillAlsoIn(a);
    d1.add(a);
    d1.add(2, 10, 200, "b");
    // Added in the opposite order to d1, so the comparison below also shows that order does not
    // matter for devices.
    d2.add(2, 10, 200, "b");
    SetupDevice a2(1, 10, 100, "a");
    fillAlsoIn(a2);
    a2.alsoInSetupDeviceNames[1] = "other";
    d2.add(a2);
    QVERIFY(d1 == d2); // device equality skips the also-in entries
    // Position 0 of d2 is the record with Id 2. Its device id goes from 200 to 201, and that one
    // field makes the lists unequal.
    d2.setupDevice(0)->DeviceId = 201;
    QVERIFY(d1 != d2);

    SetupPlants p1, p2;
    SetupPlant p(1, 10, 100, "a");
    fillAlsoIn(p);
    p1.add(p);
    SetupPlant q = p;
    QVERIFY(q == p);
    q.alsoInSetupPlantNames[1] = "other";
    p2.add(q);
    QVERIFY(p1 != p2); // plant equality compares them entry by entry
    q = p;
    // All three lists are shortened together to keep them parallel; a plant with fewer entries is
    // then unequal.
    q.alsoInSetupIds.removeLast();
    q.alsoInSetupNames.removeLast();
    q.alsoInSetupPlantNames.removeLast();
    QVERIFY(q != p);

    SetupDevices shorter;
    shorter.add(a);
    // One record against two: the first list matches in full, but the differing lengths are enough
    // to make them unequal.
    QVERIFY(shorter != d1);
}

void TestSetupMembers::duplicateNamesComparedWithFirst()
{
    // Two devices of one setup with one name: both are compared with the
    // other list's first record of that setup and name.
    SetupDevices x, y;
    // Appended past add(), which would not store the same record twice.
    x.items.append(SetupDevice(1, 10, 100, "same"));
    x.items.append(SetupDevice(1, 10, 100, "same"));
    y.items.append(SetupDevice(1, 10, 100, "same"));
    y.items.append(SetupDevice(2, 10, 200, "same"));
    // Both records of x are compared with the first "same" record of y, which has Id 1 and device
    // 100, and both are equal to it.
    QVERIFY(x == y);
    // Turned round, the second record of y, with Id 2 and device 200, meets the first of x and
    // differs. With repeated names the result thus depends on which side stands left.
    QVERIFY(!(y == x));
}

void TestSetupMembers::truncatedReplyDropsNewMember()
{
    SetupDevices devices;
    SetupDevice *held = devices.add(1, 10, 100, "held");
    held->alsoInSetupIds = {7};
    held->alsoInSetupNames = QStringList({"Seven"});
    held->alsoInSetupDeviceNames = QStringList({"d7"});

    // Id 2 is complete and gets added. The update of the held record breaks off inside its AlsoIn
    // child, so neither the new name nor the cleared entries may reach it: a held record changes
    // once its element has been read to the end.
    QVERIFY(!parseText(devices, "<SetupDevices>"
                                "<SetupDevice Id=\"2\" SetupId=\"10\" DeviceId=\"200\" Name=\"whole\"/>"
                                "<SetupDevice Id=\"1\" SetupId=\"10\" DeviceId=\"100\" Name=\"cut\">"
                                "<AlsoIn SetupId=\"8\""));
    QCOMPARE(devices.items.size(), 2);
    QCOMPARE(held->Name, QString("held"));
    QCOMPARE(held->alsoInSetupIds, QList<int>({7}));

    // Here the unfinished element is for a new pair, so no record may be added and the count stays
    // at 2.
    QVERIFY(!parseText(devices, "<SetupDevices><SetupDevice Id=\"3\" SetupId=\"10\" DeviceId=\"300\">"
                                "<AlsoIn SetupId=\"8\""));
    QCOMPARE(devices.items.size(), 2);
    // Looked up by id and by pair, because a record left behind under either key would block a
    // later add.
    QCOMPARE(devices.setupDeviceWithId(3), nullptr);
    QCOMPARE(devices.setupDeviceWithSetupIdAndDeviceId(10, 300), nullptr);
}

QTEST_GUILESS_MAIN(TestSetupMembers)
#include "test_setupmembers.moc"
