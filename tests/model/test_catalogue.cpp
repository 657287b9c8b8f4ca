/*
 * Checks the records and lists for device types, device categories, channels, channel data types
 * and combined channels. Records are built in code or read from literals with parseText(), then
 * compared by field, by pointer or by the text that stream() writes. The lists follow different
 * keys, and the cases pin this down: device types and channel data types read under one name end
 * up as one entry, while channels are told apart by Id alone. The slots share no member state, so
 * they can run in any order; only recordLines() depends on another slot, the one that supplies its
 * rows.
 */
#include "channel.h"
#include "devicecategory.h"
#include "devicetype.h"
#include "parsetext.h"

#include <QtTest>

// Device types, channels, channel data types and combined channels.
class TestCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordLines_data();
    void recordLines();
    void recordRoundTrips();
    void deviceTypeEquality();
    void categoryEqualityCountsFlags();
    void typesMergeNamesChannelsDoNot();
    void channelLookups();
    void channelAddIgnoresArgumentsForListedId();
    void channelListsCompareById();
    void channelDataTypeKeyOperations();
    void combinedChannelsSorted();
    void combinedChannelsKeyOperations();
};

// Supplies recordLines() with pairs of written and expected text. The expected strings fix
// attribute order, escaping and the closing newline, so a change to the written format has to be
// made here as well.
void TestCatalogue::recordLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");

    // No category is set, and that is written as DeviceCategoryId -1 rather than left out.
    DeviceType type(7, QStringLiteral("Logger"));
    QTest::newRow("device type, no category")
        << type.stream()
        << "<DeviceType Id=\"7\" Name=\"Logger\" Description=\"\" DeviceCategoryId=\"-1\"></DeviceType>\n";
    // The constructor takes Id, name, data type Id and device type Id. ChannelId is not among them
    // and is written as 0 although Id is 4, and the quotes in the name become &quot;.
    Channel channel(4, QStringLiteral("Stem \"d\""), 2, 7);
    QTest::newRow("channel from its constructor")
        << channel.stream()
        << "<Channel Id=\"4\" ChannelId=\"0\" Name=\"Stem &quot;d&quot;\" Description=\"\" DataTypeId=\"2\" "
           "DeviceTypeId=\"7\" Unit=\"\"></Channel>\n";
    // The previous row already holds its finished text, so changing the same channel here affects
    // only the row that follows.
    channel.Unit = QStringLiteral("µm");
    channel.ChannelId = 40;
    QTest::newRow("channel with unit")
        << channel.stream()
        << QString::fromUtf8("<Channel Id=\"4\" ChannelId=\"40\" Name=\"Stem &quot;d&quot;\" Description=\"\" "
                             "DataTypeId=\"2\" DeviceTypeId=\"7\" Unit=\"µm\"></Channel>\n");
    QTest::newRow("channel data type")
        << ChannelDataType(3, QStringLiteral("Analog")).stream()
        << "<ChannelDataType Id=\"3\" Name=\"Analog\"></ChannelDataType>\n";
    // ChannelType starts at 0, while the Id fields start at -1.
    QTest::newRow("default combined channel")
        << CombinedDeviceChannel().stream()
        << "<CombinedDeviceChannel Id=\"-1\" DevicesId=\"-1\" ChannelId=\"-1\" Name=\"\" ChannelType=\"0\" "
           "DeviceId=\"-1\" DeviceChannelId=\"-1\" DeviceTransformationId=\"-1\" "
           "DeviceTransformationChannelId=\"-1\"></CombinedDeviceChannel>\n";
}

void TestCatalogue::recordLines()
{
    QFETCH(QString, line);
    QFETCH(QString, expected);
    QCOMPARE(line, expected);
}

// Writes a record, reads the text into a fresh one and compares. The way of comparing depends on
// what each type's == takes into account.
void TestCatalogue::recordRoundTrips()
{
    // Angle brackets and a line break would damage the markup or the one-line form if written raw,
    // so both must survive through escaping.
    DeviceType type(7, QStringLiteral("Logger <v2>"));
    type.Description = QStringLiteral("two\nlines");
    type.DeviceCategoryId = 3;
    DeviceType typeBack;
    // The fields are compared one by one because == on device types ignores Description and
    // DeviceCategoryId, as deviceTypeEquality() shows; a lost value there would go unnoticed.
    QVERIFY(parseText(typeBack, type.stream()));
    QCOMPARE(typeBack.Name, type.Name);
    QCOMPARE(typeBack.Description, type.Description);
    QCOMPARE(typeBack.DeviceCategoryId, 3);

    Channel channel(4, QStringLiteral("T1"), 2, 7);
    channel.ChannelId = 8;
    channel.Description = QStringLiteral("50% & more");
    channel.Unit = QStringLiteral("°C");
    Channel channelBack;
    QVERIFY(parseText(channelBack, channel.stream()));
    QVERIFY(channelBack == channel);

    CombinedDeviceChannel combined(5);
    combined.DevicesId = 2;
    combined.Name = QStringLiteral("Sum");
    combined.ChannelType = 1;
    combined.DeviceId = 9;
    combined.DeviceTransformationId = 11;
    combined.DeviceTransformationChannelId = 12;
    CombinedDeviceChannel combinedBack;
    QVERIFY(parseText(combinedBack, combined.stream()));
    // Comparing the two texts covers whatever stream() writes, including DeviceChannelId, which
    // was left at its default.
    QCOMPARE(combinedBack.stream(), combined.stream());

    // An element without DeviceCategoryId leaves a new type without category.
    DeviceTypes types;
    QVERIFY(parseText(types, QStringLiteral("<DeviceTypes><DeviceType Id=\"1\" Name=\"a\"/></DeviceTypes>")));
    QCOMPARE(types.deviceType(0)->DeviceCategoryId, -1);
}

// Description and category do not count towards equality, but the name does, and its case matters:
// "x" differs from "X".
void TestCatalogue::deviceTypeEquality()
{
    DeviceType a(1, QStringLiteral("x"));
    DeviceType b(1, QStringLiteral("x"));
    b.Description = QStringLiteral("other");
    b.DeviceCategoryId = 5;
    QVERIFY(a == b);
    b.Name = QStringLiteral("X");
    QVERIFY(a != b);
}

// As with device types the description is ignored, but the IsNode flag does count.
void TestCatalogue::categoryEqualityCountsFlags()
{
    DeviceCategory a(1, QStringLiteral("x"));
    DeviceCategory b(1, QStringLiteral("x"));
    b.Description = QStringLiteral("other");
    QVERIFY(a == b);
    b.IsNode = true;
    QVERIFY(a != b);
}

// Two device types named "Clip" become one entry that takes the later Id, 2. Two channels named
// "Temperature" both stay, since different device types may use the same channel name.
void TestCatalogue::typesMergeNamesChannelsDoNot()
{
    const QString channels = QStringLiteral("<Channels>"
                                            "<Channel Id=\"1\" Name=\"Temperature\" DeviceTypeId=\"10\"/>"
                                            "<Channel Id=\"2\" Name=\"Temperature\" DeviceTypeId=\"20\"/>"
                                            "</Channels>");
    Channels channelList;
    QVERIFY(parseText(channelList, channels));
    QCOMPARE(channelList.items.size(), 2);

    DeviceTypes types;
    QVERIFY(parseText(types, QStringLiteral("<DeviceTypes>"
                                            "<DeviceType Id=\"1\" Name=\"Clip\"/>"
                                            "<DeviceType Id=\"2\" Name=\"Clip\"/>"
                                            "</DeviceTypes>")));
    QCOMPARE(types.items.size(), 1);
    QCOMPARE(types.deviceType(0)->Id, 2);

    // Reading the channels again updates in place.
    Channel *first = channelList.channel(0);
    // Both Ids are already listed, so the size stays 2 and the pointer taken before this read
    // still refers to entry 0.
    QVERIFY(parseText(channelList, channels));
    QCOMPARE(channelList.items.size(), 2);
    QCOMPARE(channelList.channel(0), first);
}

void TestCatalogue::channelLookups()
{
    Channels list;
    // The name "T" is listed under device types 10 and 20, so a lookup by name alone cannot tell
    // Ids 1 and 3 apart.
    list.add(1, QStringLiteral("T"), 0, 10);
    list.add(2, QStringLiteral("RH"), 0, 10);
    list.add(3, QStringLiteral("T"), 0, 20);
    list.add(4, QStringLiteral("D"), 0, 10);
    // Name and device type must both match: "T" with 20 gives Id 3, with 10 gives Id 1, and "RH"
    // with 20 gives null because "RH" exists only under 10.
    QCOMPARE(list.channelWithNameAndDeviceTypeId(QStringLiteral("T"), 20)->Id, 3);
    QCOMPARE(list.channelWithNameAndDeviceTypeId(QStringLiteral("T"), 10)->Id, 1);
    QVERIFY(list.channelWithNameAndDeviceTypeId(QStringLiteral("RH"), 20) == nullptr);
    // By name alone, index() gives the first position and count() includes both device types.
    QCOMPARE(list.index(QStringLiteral("T")), 0);
    QCOMPARE(list.count(QStringLiteral("T")), 2);

    // The result keeps list order and skips Id 3, which belongs to type 20. It holds pointers to
    // the listed channels themselves, as the comparison with channelWithId(2) confirms.
    const QList<Channel *> ofTen = list.channelsWithDeviceTypeId(10);
    QCOMPARE(ofTen.size(), 3);
    QCOMPARE(ofTen.at(0)->Id, 1);
    QCOMPARE(ofTen.at(1)->Id, 2);
    QCOMPARE(ofTen.at(2)->Id, 4);
    QVERIFY(list.channelsWithDeviceTypeId(99).isEmpty());
    QCOMPARE(ofTen.at(1), list.channelWithId(2));
}

void TestCatalogue::channelAddIgnoresArgumentsForListedId()
{
    Channels list;
    Channel *stored = list.add(5, QStringLiteral("A"), 1, 2);
    // Id 5 is already listed, so the stored channel is returned and the new name and type Ids are
    // dropped. A caller that wants to change it must do so through the returned pointer.
    Channel *again = list.add(5, QStringLiteral("B"), 3, 4);
    QCOMPARE(again, stored);
    QCOMPARE(stored->Name, QStringLiteral("A"));
    QCOMPARE(stored->DeviceTypeId, 2);
    // Matching is on Id alone: an equal name with a new Id is a new channel.
    list.add(Channel(6, QStringLiteral("A"), 1, 2));
    QCOMPARE(list.items.size(), 2);
}

void TestCatalogue::channelListsCompareById()
{
    // The same name under two device types: matching by name would pair
    // the first list's second channel with the other list's first channel.
    Channels a;
    a.add(1, QStringLiteral("Temperature"), 0, 10);
    a.add(2, QStringLiteral("Temperature"), 0, 20);
    Channels b;
    b.add(2, QStringLiteral("Temperature"), 0, 20);
    b.add(1, QStringLiteral("Temperature"), 0, 10);
    // The order differs but the lists are equal, because entries are paired by Id.
    QVERIFY(a == b);
    // The Ids still match after this, so the inequality shows that the paired channels' contents
    // are compared too.
    b.channelWithId(2)->Unit = QStringLiteral("K");
    QVERIFY(a != b);

    // The copy owns its channels: if it shared them with the first list, changing an Id through it
    // would leave both lists equal.
    Channels c(a);
    QVERIFY(c == a);
    c.channel(0)->Id = 3;
    QVERIFY(c != a);
}

// The name is the key when reading. The second "Analog" overwrites the first in place, so names()
// still starts with "Analog", but its Id is now 3.
void TestCatalogue::channelDataTypeKeyOperations()
{
    ChannelDataTypes list;
    QVERIFY(parseText(list, QStringLiteral("<ChannelDataTypes>"
                                           "<ChannelDataType Id=\"1\" Name=\"Analog\"/>"
                                           "<ChannelDataType Id=\"2\" Name=\"Digital\"/>"
                                           "<ChannelDataType Id=\"3\" Name=\"Analog\"/>"
                                           "</ChannelDataTypes>")));
    QCOMPARE(list.names(), QStringList({"Analog", "Digital"}));
    QCOMPARE(list.channelDataTypeWithName(QStringLiteral("Analog"))->Id, 3);
    QCOMPARE(list.channelDataTypeWithId(2)->Name, QStringLiteral("Digital"));
    ChannelDataTypes copy;
    copy = list;
    QVERIFY(copy == list);
    // The copy was assigned before this removal and keeps its "Analog" entry, so the two lists now
    // differ.
    list.remove(QStringLiteral("Analog"));
    QVERIFY(copy != list);
}

void TestCatalogue::combinedChannelsSorted()
{
    CombinedDeviceChannels list;
    QVERIFY(parseText(list, QStringLiteral("<CombinedDeviceChannels>"
                                           "<CombinedDeviceChannel Id=\"9\" DevicesId=\"2\"/>"
                                           "<CombinedDeviceChannel Id=\"1\" DevicesId=\"3\"/>"
                                           "<CombinedDeviceChannel Id=\"4\" DevicesId=\"2\"/>"
                                           "<CombinedDeviceChannel Id=\"2\" DevicesId=\"5\"/>"
                                           "<CombinedDeviceChannel Id=\"7\" DevicesId=\"2\"/>"
                                           "</CombinedDeviceChannels>")));
    // DevicesId 2 selects Ids 9, 4 and 7 in list order, and the result puts them in ascending
    // order: 4, 7, 9.
    QList<int> ids;
    for (CombinedDeviceChannel *c : list.combinedDeviceChannelsWithDevicesIdSorted(2))
        ids.append(c->Id);
    QCOMPARE(ids, QList<int>({4, 7, 9}));
    QVERIFY(list.combinedDeviceChannelsWithDevicesIdSorted(8).isEmpty());

    // Of two records with an equal Id, the later one comes first.
    CombinedDeviceChannels twins;
    // Appending to items directly gets round add(), which would return the present entry for a
    // second Id 4 instead of making another.
    twins.items.append(CombinedDeviceChannel(4));
    twins.items.append(CombinedDeviceChannel(4));
    twins.items[0].DevicesId = twins.items[1].DevicesId = 1;
    const QList<CombinedDeviceChannel *> sorted = twins.combinedDeviceChannelsWithDevicesIdSorted(1);
    QCOMPARE(sorted.size(), 2);
    QCOMPARE(sorted.at(0), twins.combinedDeviceChannel(1));
    QCOMPARE(sorted.at(1), twins.combinedDeviceChannel(0));
}

void TestCatalogue::combinedChannelsKeyOperations()
{
    CombinedDeviceChannels list;
    // add() returns the stored entry, so the name is set on the list's own record.
    list.add(3)->Name = QStringLiteral("a");
    list.add(4)->Name = QStringLiteral("b");
    // Id 3 is already listed, so this returns the first entry and adds nothing; names() below
    // still has two values.
    QCOMPARE(list.add(3), list.combinedDeviceChannel(0));
    QCOMPARE(list.names(), QStringList({"a", "b"}));
    QVERIFY(list.exists(QStringLiteral("b")));
    list.remove(QStringLiteral("a"));
    QCOMPARE(list.combinedDeviceChannelWithId(4)->Name, QStringLiteral("b"));
    QVERIFY(list.combinedDeviceChannelWithId(3) == nullptr);
}

QTEST_GUILESS_MAIN(TestCatalogue)
#include "test_catalogue.moc"
