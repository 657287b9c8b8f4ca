/*
 * Checks how plants, plant types, Particle devices and configurations are written as XML lines,
 * merged from replies, matched, sorted and compared. Text enters a list through parseText and
 * leaves through stream(). Several slots keep a pointer from add or a finder and compare it later,
 * to show that a record was updated in place and not replaced. The slots build their own lists, so
 * they share no state and need no order among them. A slot ending in _data fills the table of rows
 * for the slot of the same name.
 */
#include "configuration.h"
#include "parsetext.h"
#include "particledevice.h"
#include "plant.h"

#include <QtTest>

#include <algorithm>

// Plants and plant types, Particle devices and setup configurations.
class TestPlants : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordLines_data();
    void recordLines();
    void plantsReparseInPlace();
    void plantTypeKeyIsThePairOfNames();
    void plantTypeLabels();
    void plantTypeEquality();
    void particleConfigurationLoaded();
    void particleCondensedReloadKeepsConfiguration();
    void particleListOperations();
    void particleSorted_data();
    void particleSorted();
    void particleSortedByTextPastItsStart();
    void configurationsKeyIdThenMoment();
    void configurationsLookups();
};

void TestPlants::recordLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");
    // With just the Id given, the row also fixes the defaults: PlantTypeId is -1, while the
    // doubles are written as a bare 0.
    QTest::newRow("plant from id")
        << Plant(5).stream()
        << "<Plant Id=\"5\" PlantTypeId=\"-1\" LocationLatitude=\"0\" LocationLongitude=\"0\" LocationAltitude=\"0\" "
           "Height=\"0\" Length=\"0\"></Plant>\n";
    Plant plant(6);
    plant.Height = 1.25;
    plant.LocationLatitude = 51.0543422;
    // Six significant digits would write 12.3457 and 1.23457e+06.
    plant.LocationAltitude = 12.345678;
    plant.Length = 1234567;
    // The sum is not the double nearest to 0.3. It takes 17 significant digits,
    // 0.30000000000000004, to read back as the same value.
    plant.LocationLongitude = 0.1 + 0.2;
    QTest::newRow("plant doubles round-trip")
        << plant.stream()
        << "<Plant Id=\"6\" PlantTypeId=\"-1\" LocationLatitude=\"51.0543422\" "
           "LocationLongitude=\"0.30000000000000004\" LocationAltitude=\"12.345678\" Height=\"1.25\" "
           "Length=\"1234567\"></Plant>\n";
    QTest::newRow("plant type")
        << PlantType(2, QStringLiteral("Tomato"), QStringLiteral("Solanum & co")).stream()
        << "<PlantType Id=\"2\" CommonName=\"Tomato\" ScientificName=\"Solanum &amp; co\"></PlantType>\n";
    // An empty Configuration and an unset LastContact are written as empty attributes, not left
    // out. particleListOperations depends on this.
    QTest::newRow("default particle device")
        << ParticleDevice().stream()
        << "<ParticleDevice Id=\"0\" Identifier=\"\" Description=\"\" Configuration=\"\" LastContact=\"\">"
           "</ParticleDevice>\n";
    ParticleDevice particle(3, QStringLiteral("e00fce68"));
    // The line break and the percent sign come out as the marks ;nl; and ;perc;, so the record
    // stays on one line.
    particle.Configuration = QStringLiteral("a=1\nb=50%");
    particle.LastContact = QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6));
    QTest::newRow("particle device")
        << particle.stream()
        << "<ParticleDevice Id=\"3\" Identifier=\"e00fce68\" Description=\"\" Configuration=\"a=1;nl;b=50;perc;\" "
           "LastContact=\"2024-02-03 04:05:06\"></ParticleDevice>\n";
    QTest::newRow("default configuration")
        << Configuration().stream()
        << "<Configuration Id=\"0\" SetupId=\"0\" DateTime=\"\" Comments=\"\"></Configuration>\n";
}

void TestPlants::recordLines()
{
    QFETCH(QString, line);
    QFETCH(QString, expected);
    QCOMPARE(line, expected);
}

void TestPlants::plantsReparseInPlace()
{
    Plants plants;
    QVERIFY(parseText(plants, QStringLiteral("<Plants><Plant Id=\"1\" PlantTypeId=\"4\" Height=\"2.5\"/>"
                                             "<Plant Id=\"2\"/></Plants>")));
    Plant *first = plants.plantWithId(1);
    QVERIFY(parseText(plants, QStringLiteral("<Plants><Plant Id=\"1\" Length=\"0.75\"/></Plants>")));
    QCOMPARE(plants.items.size(), 2);
    QCOMPARE(plants.plantWithId(1), first);
    QCOMPARE(first->Height, 2.5);
    QCOMPARE(first->Length, 0.75);
    QCOMPARE(first->PlantTypeId, 4);
    QCOMPARE(plants.ids(), QList<int>({1, 2}));
    // Valid positions are 0 and 1 here; one below and one past the end give null.
    QVERIFY(plants.plant(-1) == nullptr);
    QVERIFY(plants.plant(2) == nullptr);

    Plants back;
    QVERIFY(parseText(back, plants.stream()));
    QVERIFY(back == plants);
    // The other list has 0 here, so even a difference of 1e-9 has to make the lists unequal.
    back.plantWithId(2)->Height = 1e-9;
    QVERIFY(back != plants);
}

// Both names together identify a type. When they are already listed, add returns the listed type
// and keeps its Id, so 9 is dropped and 1 stays, while a parse writes the new Id 5 into the same
// record.
void TestPlants::plantTypeKeyIsThePairOfNames()
{
    PlantTypes types;
    PlantType *tomato = types.add(1, QStringLiteral("Tomato"), QStringLiteral("Solanum lycopersicum"));
    QCOMPARE(types.add(PlantType(9, QStringLiteral("Tomato"), QStringLiteral("Solanum lycopersicum"))), tomato);
    QCOMPARE(tomato->Id, 1);
    // One name alone is not the key.
    types.add(2, QStringLiteral("Tomato"), QStringLiteral("Other"));
    QCOMPARE(types.items.size(), 2);
    QCOMPARE(types.count(QStringLiteral("Tomato"), QStringLiteral("Other")), 1);
    QVERIFY(types.exists(QStringLiteral("Tomato"), QStringLiteral("Solanum lycopersicum")));
    // The answer is the position in the list, 1, not the Id, which is 2.
    QCOMPARE(types.index(QStringLiteral("Tomato"), QStringLiteral("Other")), 1);

    // A new Id with listed names updates the listed type.
    QVERIFY(parseText(types, QStringLiteral("<PlantTypes><PlantType Id=\"5\" CommonName=\"Tomato\" "
                                            "ScientificName=\"Solanum lycopersicum\"/></PlantTypes>")));
    QCOMPARE(types.items.size(), 2);
    QCOMPARE(tomato->Id, 5);
    // Both names must match for a removal, so the first Tomato stays and its pointer remains good.
    types.remove(QStringLiteral("Tomato"), QStringLiteral("Other"));
    QCOMPARE(types.items.size(), 1);
    QCOMPARE(types.plantTypeWithCommonAndScientificName(QStringLiteral("Tomato"), QStringLiteral("Solanum lycopersicum")),
             tomato);
}

void TestPlants::plantTypeLabels()
{
    PlantTypes types;
    types.add(1, QStringLiteral("Zucchini"), QStringLiteral("Cucurbita pepo"));
    PlantType *tomato = types.add(2, QStringLiteral("Tomato"), QStringLiteral("Solanum lycopersicum"));
    // This type and the one added after it, Rose with Red - Rosa, give the same label, because a
    // name may itself contain the separator. A label alone therefore does not always identify one
    // type.
    PlantType *rose = types.add(3, QStringLiteral("Rose - Red"), QStringLiteral("Rosa"));
    types.add(4, QStringLiteral("Rose"), QStringLiteral("Red - Rosa"));
    QCOMPARE(tomato->commonAndScientificName(), QStringLiteral("Tomato - Solanum lycopersicum"));
    QCOMPARE(types.plantTypeWithCommonAndScientificName(QStringLiteral("Tomato - Solanum lycopersicum")), tomato);
    QCOMPARE(types.plantTypeWithScientificAndCommonName(QStringLiteral("Solanum lycopersicum - Tomato")), tomato);
    // Labels are compared exactly: a different case or missing spaces around the dash find nothing
    // and give null.
    QVERIFY(types.plantTypeWithCommonAndScientificName(QStringLiteral("tomato - Solanum lycopersicum")) == nullptr);
    QVERIFY(types.plantTypeWithCommonAndScientificName(QStringLiteral("Tomato-Solanum lycopersicum")) == nullptr);
    // Equal labels: the first in list order.
    QCOMPARE(types.plantTypeWithCommonAndScientificName(QStringLiteral("Rose - Red - Rosa")), rose);
    QCOMPARE(types.commonAndScientificNames().first(), QStringLiteral("Zucchini - Cucurbita pepo"));
    QCOMPARE(types.scientificAndCommonNames().at(1), QStringLiteral("Solanum lycopersicum - Tomato"));
}

// Order does not count, as b holds the same types in reverse. Position 0 of b is the type with Id
// 2; changing that to 3 leaves the names equal, so the Id must count.
void TestPlants::plantTypeEquality()
{
    PlantTypes a;
    a.add(1, QStringLiteral("A"), QStringLiteral("a"));
    a.add(2, QStringLiteral("B"), QStringLiteral("b"));
    PlantTypes b;
    b.add(2, QStringLiteral("B"), QStringLiteral("b"));
    b.add(1, QStringLiteral("A"), QStringLiteral("a"));
    QVERIFY(a == b);
    b.plantType(0)->Id = 3;
    QVERIFY(a != b);
}

// configurationLoaded tells that a Configuration attribute was present, not that it held any text.
// An absent attribute leaves it false, an empty one sets it.
void TestPlants::particleConfigurationLoaded()
{
    ParticleDevice device;
    QVERIFY(parseText(device, QStringLiteral("<ParticleDevice Id=\"1\" Identifier=\"x\"/>")));
    QVERIFY(!device.configurationLoaded);
    // The unreadable date leaves LastContact invalid but does not make the parse fail.
    QVERIFY(parseText(device, QStringLiteral("<ParticleDevice Configuration=\"\" LastContact=\"nonsense\"/>")));
    QVERIFY(device.configurationLoaded);
    QVERIFY(device.Configuration.isEmpty());
    QVERIFY(!device.LastContact.isValid());
    QVERIFY(!device.stream().contains(QLatin1String("configurationLoaded")));

    ParticleDevice other = device;
    QVERIFY(other == device);
    // The flag is not written to the stream, yet it takes part in equality.
    other.configurationLoaded = false;
    QVERIFY(other != device);
}

// The second reply has no Configuration attribute. Reading it over a device that was read in full
// must keep both the text and the flag, or a short listing would wipe the configuration.
void TestPlants::particleCondensedReloadKeepsConfiguration()
{
    ParticleDevices list;
    QVERIFY(parseText(list, QStringLiteral("<ParticleDevices><ParticleDevice Id=\"5\" Identifier=\"p5\" "
                                           "Configuration=\"full\"/></ParticleDevices>")));
    ParticleDevice *device = list.particleDeviceWithId(5);
    QVERIFY(device->configurationLoaded);
    QVERIFY(parseText(list, QStringLiteral("<ParticleDevices><ParticleDevice Id=\"5\" Identifier=\"p5\" "
                                           "LastContact=\"2024-01-01 00:00:00\"/></ParticleDevices>")));
    QCOMPARE(list.particleDeviceWithIdentifier(QStringLiteral("p5")), device);
    QCOMPARE(device->Configuration, QStringLiteral("full"));
    QVERIFY(device->configurationLoaded);
    QVERIFY(device->LastContact.isValid());
}

void TestPlants::particleListOperations()
{
    ParticleDevices list;
    ParticleDevice *a = list.add(1, QStringLiteral("a"));
    ParticleDevice argument(2, QStringLiteral("a"));
    argument.Description = QStringLiteral("ignored");
    // The Identifier is enough for a match although Id 2 is new. The listed device comes back as
    // it was, and the argument's Description is not taken over.
    QCOMPARE(list.add(argument), a);
    QVERIFY(a->Description.isEmpty());
    list.add(2, QStringLiteral("b"));
    QVERIFY(list.particleDevice(-1) == nullptr);
    QVERIFY(list.particleDevice(2) == nullptr);
    QCOMPARE(list.count(QStringLiteral("zzz")), 0);
    QCOMPARE(list.identifiers(), QStringList({"a", "b"}));
    ParticleDevices back;
    QVERIFY(parseText(back, list.stream()));
    // Read back, every device has a (possibly empty) configuration.
    QVERIFY(back != list);
    // Devices made by add have the flag false, while stream writes an empty Configuration that
    // sets it on reading. Raising the flag here removes the one difference between the lists.
    for (ParticleDevice &d : list.items)
        d.configurationLoaded = true;
    QVERIFY(back == list);
}

void TestPlants::particleSorted_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QList<int>>("expected");
    // Devices by Id: 1 "b" no contact, 2 "B" 10:00, 3 "a" 12:00, 4 "b" 11:00.
    QTest::newRow("ascending, code units") << 0 << QList<int>({2, 3, 1, 4});
    // This is not the ascending order reversed, which would be 4, 1, 3, 2. The two devices named b
    // stay in list order, 1 before 4, so the sort must be stable in this direction too.
    QTest::newRow("descending, equal keys stay") << 1 << QList<int>({1, 4, 3, 2});
    // The contact time decides and the Identifier does not: 12:00, 11:00, 10:00, then the device
    // whose time is not set.
    QTest::newRow("newest first, no contact last") << 2 << QList<int>({3, 4, 2, 1});
    QTest::newRow("other value is list order") << 7 << QList<int>({1, 2, 3, 4});
}

void TestPlants::particleSorted()
{
    QFETCH(int, order);
    ParticleDevices list;
    list.add(1, QStringLiteral("b"));
    list.add(2, QStringLiteral("B"))->LastContact = QDateTime(QDate(2024, 1, 1), QTime(10, 0));
    list.add(3, QStringLiteral("a"))->LastContact = QDateTime(QDate(2024, 1, 1), QTime(12, 0));
    // A second "b": added directly, as the key rule would merge it.
    list.items.append(ParticleDevice(4, QStringLiteral("b")));
    list.items.last().LastContact = QDateTime(QDate(2024, 1, 1), QTime(11, 0));
    QList<int> ids;
    // The cast lets a row pass a number that is none of the named orders, such as 7.
    for (ParticleDevice *d : list.sorted(ParticleDevices::SortOrder(order)))
        ids.append(d->Id);
    QTEST(ids, "expected");
    // Sorting must leave the list itself in the order of adding.
    QCOMPARE(list.ids(), QList<int>({1, 2, 3, 4}));
}

// Identifiers that differ only past their eighth character, one the start of
// another, and characters past ASCII: ascending is code unit by code unit,
// a shorter start first; descending the reverse.
void TestPlants::particleSortedByTextPastItsStart()
{
    QStringList const added = {QStringLiteral("Sensor-000000002"), QStringLiteral("\U0001F600x"),
                               QStringLiteral("Sensor"),           QStringLiteral("sensor"),
                               QStringLiteral("Sensor-000000001"), QStringLiteral("\u00C4pfel"),
                               QStringLiteral("Zeta"),             QStringLiteral("Sensor-00000000")};
    // The first code units rise from S (0x53) over Z (0x5A), s (0x73) and 0xC4 to 0xD83D, the
    // first half of the surrogate pair for U+1F600. The name with eight zeros has 15 characters
    // and is the start of both 16-character names, so it precedes them.
    QStringList const ascending = {QStringLiteral("Sensor"),           QStringLiteral("Sensor-00000000"),
                                   QStringLiteral("Sensor-000000001"), QStringLiteral("Sensor-000000002"),
                                   QStringLiteral("Zeta"),             QStringLiteral("sensor"),
                                   QStringLiteral("\u00C4pfel"),      QStringLiteral("\U0001F600x")};
    ParticleDevices list;
    for (int i = 0; i < added.size(); ++i)
        list.items.append(ParticleDevice(i + 1, added.at(i)));
    auto identifiers = [](QList<ParticleDevice *> const &sorted) {
        QStringList texts;
        for (ParticleDevice const *device : sorted)
            texts << device->Identifier;
        return texts;
    };
    QCOMPARE(identifiers(list.sorted(ParticleDevices::Ascending)), ascending);
    // Plain reversal is right here, unlike in particleSorted, because no two identifiers are
    // equal.
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    QCOMPARE(identifiers(list.sorted(ParticleDevices::Descending)), descending);
}

// Element 2 has a new Id but the setup and moment of element 1, so it updates that record, which
// ends as Id 2. Elements 3 and 6 merge in the same way: two missing moments of one setup count as
// equal.
void TestPlants::configurationsKeyIdThenMoment()
{
    const QDateTime noon(QDate(2024, 3, 1), QTime(12, 0));
    Configurations list;
    QVERIFY(parseText(list, QStringLiteral("<Configurations>"
                                           "<Configuration Id=\"1\" SetupId=\"4\" DateTime=\"2024-03-01 12:00:00\"/>"
                                           "<Configuration Id=\"2\" SetupId=\"4\" DateTime=\"2024-03-01 12:00:00\" "
                                           "Comments=\"second\"/>"
                                           "<Configuration Id=\"3\" SetupId=\"5\"/>"
                                           "<Configuration Id=\"6\" SetupId=\"5\"/>"
                                           "</Configurations>")));
    QCOMPARE(list.ids(), QList<int>({2, 6}));
    QCOMPARE(list.configuration(0)->Comments, QStringLiteral("second"));
    QCOMPARE(list.configurationWithSetupIdAndDateTime(4, noon), list.configuration(0));
    // Id first: an existing Id wins over another moment.
    Configuration *byId = list.add(6, 4, noon);
    // Setup 4 at noon belongs to position 0 and Id 6 to position 1. Getting position 1 back shows
    // which of the two is tried first.
    QCOMPARE(byId, list.configuration(1));
    Configurations back;
    QVERIFY(parseText(back, list.stream()));
    QVERIFY(back == list);
}

void TestPlants::configurationsLookups()
{
    const QDateTime t1(QDate(2024, 3, 1), QTime(12, 0));
    const QDateTime t2 = t1.addSecs(60);
    Configurations list;
    list.add(1, 4, t1);
    list.add(2, 5, t1);
    list.add(3, 4, t2);
    QList<int> ofFour;
    for (Configuration *c : list.configurationsWithSetupId(4))
        ofFour.append(c->Id);
    QCOMPARE(ofFour, QList<int>({1, 3}));
    QVERIFY(list.exists(4, t2));
    // The pair of setup and moment gives position 1; the overload below takes an Id, and Id 3
    // stands at position 2.
    QCOMPARE(list.index(5, t1), 1);
    QCOMPARE(list.index(3), 2);
    // Configurations 2 and 3 each share one half of this key, the moment or the setup, and must
    // both stay.
    list.remove(4, t1);
    QCOMPARE(list.ids(), QList<int>({2, 3}));
    QVERIFY(list.configurationWithId(1) == nullptr);
}

// Runs the slots under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestPlants)
#include "test_plants.moc"
