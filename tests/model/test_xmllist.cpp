/*
 * Pins down how an XmlList matches, reads, finds, compares and copies its records, with device
 * categories as the main example and channels for a large set of Ids. Many slots take a pointer to
 * a record, then parse into, change or copy the list, and check that the pointer still leads to
 * the list's own record. Replies are read in two ways, straight from the running reader or from
 * extracted copies of elements; ExtractedCategories and Owner let both ways run on the same text
 * so that their results can be compared. The slots build their own lists and share no state.
 */
#include "channel.h"
#include "devicecategory.h"
#include "parsetext.h"

#include <QtTest>

#include <limits>

namespace {

// The same list with its records read from extracted copies.
class ExtractedCategories : public XmlList<ExtractedCategories, DeviceCategory>
{
public:
    // The class passes itself to XmlList as a template argument, and the base takes the element
    // names, match order and key from these static members.
    static constexpr const char *listElement = "DeviceCategories";
    static constexpr const char *recordElement = "DeviceCategory";
    // The same order as in DeviceCategories, by key and then by Id. With another order the two
    // lists would merge differently, and the comparisons would say nothing about the reading.
    static constexpr XmlListMatch match = XmlListMatch::KeyThenId;
    static QString keyOf(DeviceCategory const &record) { return record.Name; }
    // Finds or makes the record for one element from its Id and Name alone. The lambda lets the
    // new record be built on demand instead of before the search.
    DeviceCategory *addParsed(QXmlStreamAttributes const &a)
    {
        const int id = XmlValue::toInt(a.value(QLatin1String("Id")));
        const QString name = XmlValue::toText(a.value(QLatin1String("Name")));
        return addWith(id, name, [&] { return DeviceCategory(id, name); });
    }
};

} // namespace

// The list pattern, shown on device categories.
class TestXmlList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordLine();
    void recordRoundTrip();
    void recordAttributes_data();
    void recordAttributes();
    void emptyListStream();
    void listStream();
    void addMatchesKeyThenId_data();
    void addMatchesKeyThenId();
    void parseMergesEqualNames();
    void parseUpdatesByIdInPlace();
    void reparseKeepsPointersAndCount();
    void parseIndexFollowsChangedKeys();
    void parseIndexAnswersFirstMatch();
    void lookupsAfterParseSeeDirectChanges();
    void positionalAccess();
    void removeByIdAndKey();
    void keyOperations();
    void equality();
    void copiesDoNotShareRecords();
    void nestedRecordElementsAreTaken();
    void truncatedReplyKeepsEarlierRecords();
    void heldRecordKeepsValuesWhenItsElementBreaks_data();
    void heldRecordKeepsValuesWhenItsElementBreaks();
    void parseIndexFindsEveryId();
    void directReadingMatchesExtractedCopies_data();
    void directReadingMatchesExtractedCopies();
    void listedRecordsStillParse();
    void lookupsDoNotMoveSharedRecords();
    void pointersSurviveOutsideCopies_data();
    void pointersSurviveOutsideCopies();
    void recordsKeepAddressesWhenReordered();
    void listReadStraightFromOwnerMatchesCopy_data();
    void listReadStraightFromOwnerMatchesCopy();
};

void TestXmlList::recordLine()
{
    DeviceCategory c(3, QStringLiteral("Gauges & <clips>"));
    c.IsGateway = true;
    // Markup characters in the name are escaped, flags are written as 1 and 0, and the empty
    // Description is still written.
    QCOMPARE(c.stream(),
             QStringLiteral("<DeviceCategory Id=\"3\" Name=\"Gauges &amp; &lt;clips&gt;\" "
                            "Description=\"\" IsGateway=\"1\" IsNode=\"0\"></DeviceCategory>\n"));
}

void TestXmlList::recordRoundTrip()
{
    // An XML reader turns a raw line break or tab in an attribute value into a space. The writer
    // therefore has to encode both for the texts to come back unchanged.
    DeviceCategory c(3, QStringLiteral("A & B\n100%"));
    c.Description = QStringLiteral("tab\there");
    c.IsGateway = true;
    c.IsNode = true;
    DeviceCategory back;
    QVERIFY(parseText(back, c.stream()));
    QCOMPARE(back.Id, 3);
    QCOMPARE(back.Name, c.Name);
    QCOMPARE(back.Description, c.Description);
    QCOMPARE(back.IsGateway, true);
    QCOMPARE(back.IsNode, true);
}

void TestXmlList::recordAttributes_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("gateway");
    QTest::addColumn<bool>("node");
    // The record starts as Id 9, Name "old", IsNode true.
    QTest::newRow("absent attributes keep fields")
        << "<DeviceCategory IsGateway=\"1\"/>" << 9 << "old" << true << true;
    // Present but empty is not the same as absent: Id becomes 0, Name empty and IsNode false,
    // where the row above keeps the old values.
    QTest::newRow("empty values clear fields")
        << "<DeviceCategory Id=\"\" Name=\"\" IsNode=\"\"/>" << 0 << "" << false << false;
    // Flags are not read as words. The text true clears IsNode, which started as true, while 2
    // sets IsGateway in the next row.
    QTest::newRow("word true is false") << "<DeviceCategory IsNode=\"true\"/>" << 9 << "old" << false << false;
    QTest::newRow("two is true") << "<DeviceCategory IsGateway=\"2\"/>" << 9 << "old" << true << true;
    // Another element name, or the same name in another case, is still well-formed XML. The parse
    // succeeds and the record stays as it was.
    QTest::newRow("other element ignored") << "<DeviceType Id=\"4\" Name=\"x\"/>" << 9 << "old" << false << true;
    QTest::newRow("case-sensitive element") << "<devicecategory Id=\"4\"/>" << 9 << "old" << false << true;
}

void TestXmlList::recordAttributes()
{
    QFETCH(QString, element);
    DeviceCategory c(9, QStringLiteral("old"));
    // Starting from true lets the rows tell a flag that was cleared from one that was left alone.
    c.IsNode = true;
    QVERIFY(parseText(c, element));
    QTEST(c.Id, "id");
    QTEST(c.Name, "name");
    QTEST(c.IsGateway, "gateway");
    QTEST(c.IsNode, "node");
}

void TestXmlList::emptyListStream()
{
    DeviceCategories list;
    // An empty list still writes a start and an end tag on lines of their own, not a self-closing
    // element.
    QCOMPARE(list.stream(), QStringLiteral("<DeviceCategories>\n</DeviceCategories>\n"));
}

void TestXmlList::listStream()
{
    DeviceCategories list;
    list.add(1, QStringLiteral("Sensors"));
    list.add(2, QStringLiteral("Gateways"))->IsGateway = true;
    // Inside a list the record lines are indented by two spaces; a record streamed alone, as in
    // recordLine, has no indent.
    QCOMPARE(list.stream(),
             QStringLiteral("<DeviceCategories>\n"
                            "  <DeviceCategory Id=\"1\" Name=\"Sensors\" Description=\"\" IsGateway=\"0\" IsNode=\"0\"></DeviceCategory>\n"
                            "  <DeviceCategory Id=\"2\" Name=\"Gateways\" Description=\"\" IsGateway=\"1\" IsNode=\"0\"></DeviceCategory>\n"
                            "</DeviceCategories>\n"));
    DeviceCategories back;
    QVERIFY(parseText(back, list.stream()));
    QVERIFY(back == list);
    QCOMPARE(back.deviceCategory(1)->IsGateway, true);
}

void TestXmlList::addMatchesKeyThenId_data()
{
    // The list holds (1, "a") and (2, "b").
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("size");
    // Id 2 belongs to the second record and key a to the first. Position 0 shows that the key is
    // tried before the Id.
    QTest::newRow("key wins over another id") << 2 << "a" << 0 << 2;
    // No record has the key c, so Id 2 decides and the second record is returned.
    QTest::newRow("id when key is new") << 2 << "c" << 1 << 2;
    QTest::newRow("both new appends") << 3 << "c" << 2 << 3;
    // A differs from a and Id 7 is not listed, so nothing matches and a third record is appended.
    QTest::newRow("key is case-sensitive") << 7 << "A" << 2 << 3;
}

void TestXmlList::addMatchesKeyThenId()
{
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(int, position);
    QFETCH(int, size);
    DeviceCategories list;
    list.add(1, QStringLiteral("a"));
    list.add(2, QStringLiteral("b"));
    // Null in the rows that append, since position 2 is past the end of a list of two. This null
    // selects the branch further down.
    DeviceCategory *const before = list.deviceCategory(position);

    DeviceCategory argument(id, name);
    argument.Description = QStringLiteral("from argument");
    DeviceCategory *stored = list.add(argument);
    QCOMPARE(list.items.size(), size);
    QCOMPARE(stored, list.deviceCategory(position));
    if (before) {
        // A matched record is returned unchanged.
        QCOMPARE(stored, before);
        QVERIFY(stored->Description.isEmpty());
    } else {
        QCOMPARE(stored->Description, QStringLiteral("from argument"));
    }
    // The list keeps a record of its own, so the caller's argument may go out of scope.
    QVERIFY(stored != &argument);
}

// The second element finds the first by name, so one record remains. Its Id is overwritten with 2
// and IsNode is set, while Description stays because the second element has no such attribute.
void TestXmlList::parseMergesEqualNames()
{
    DeviceCategories list;
    QVERIFY(parseText(list, QStringLiteral("<DeviceCategories>"
                                           "<DeviceCategory Id=\"1\" Name=\"Clip\" Description=\"first\"/>"
                                           "<DeviceCategory Id=\"2\" Name=\"Clip\" IsNode=\"1\"/>"
                                           "</DeviceCategories>")));
    QCOMPARE(list.items.size(), 1);
    QCOMPARE(list.items.at(0).Id, 2);
    QCOMPARE(list.items.at(0).Description, QStringLiteral("first"));
    QCOMPARE(list.items.at(0).IsNode, true);
}

// The new name matches nothing, so the Id finds the record. Unlike add, which returns a match
// unchanged, a parse writes the attributes into it, and that can change the key itself.
void TestXmlList::parseUpdatesByIdInPlace()
{
    DeviceCategories list;
    DeviceCategory *kept = list.add(4, QStringLiteral("Old name"));
    QVERIFY(parseText(list, QStringLiteral("<DeviceCategories><DeviceCategory Id=\"4\" Name=\"New name\"/></DeviceCategories>")));
    QCOMPARE(list.items.size(), 1);
    QCOMPARE(list.deviceCategoryWithId(4), kept);
    QCOMPARE(kept->Name, QStringLiteral("New name"));
}

void TestXmlList::reparseKeepsPointersAndCount()
{
    QString reply = QStringLiteral("<DeviceCategories>");
    for (int i = 0; i < 50; ++i)
        reply += QStringLiteral("<DeviceCategory Id=\"%1\" Name=\"c%1\"/>").arg(i);
    reply += QStringLiteral("</DeviceCategories>");

    DeviceCategories list;
    QVERIFY(parseText(list, reply));
    QCOMPARE(list.items.size(), 50);
    QList<DeviceCategory *> pointers;
    for (int i = 0; i < 50; ++i)
        pointers.append(list.deviceCategory(i));
    // The reply has no Description attribute, so the second parse must leave this text alone.
    pointers.at(10)->Description = QStringLiteral("client side");

    QVERIFY(parseText(list, reply));
    QCOMPARE(list.items.size(), 50);
    // Finding the names at the same places in the pointer list shows that the second parse created
    // no new records.
    for (int i = 0; i < 50; ++i)
        QCOMPARE(list.deviceCategoryWithName(QStringLiteral("c%1").arg(i)), pointers.at(i));
    QCOMPARE(pointers.at(10)->Description, QStringLiteral("client side"));
}

void TestXmlList::parseIndexFollowsChangedKeys()
{
    // Each element changes the Id or key of a listed record; the next
    // element must see the record as it is now, not as it was listed.
    DeviceCategories list;
    list.add(1, QStringLiteral("A"));
    list.add(2, QStringLiteral("B"));
    QVERIFY(parseText(list, QStringLiteral("<DeviceCategories>"
                                           "<DeviceCategory Id=\"2\" Name=\"C\"/>"  // B by Id: renamed C
                                           "<DeviceCategory Id=\"5\" Name=\"C\"/>"  // C by key: Id 5
                                           "<DeviceCategory Id=\"2\" Name=\"D\"/>"  // Id 2 is gone: new
                                           "<DeviceCategory Id=\"5\" Name=\"A\"/>"  // A by key: Id 5 too
                                           "<DeviceCategory Id=\"5\" Name=\"E\"/>"  // first Id 5 is A
                                           "</DeviceCategories>")));
    // As Id and name, the list goes from 1A 2B to 1A 2C, 1A 5C, 1A 5C 2D, 5A 5C 2D and finally 5E
    // 5C 2D. If the index still led Id 2 to the renamed record at the third element, D would
    // overwrite C and two records would remain instead of three.
    QCOMPARE(list.items.size(), 3);
    QCOMPARE(list.names(), QStringList({"E", "C", "D"}));
    QCOMPARE(list.ids(), QList<int>({5, 5, 2}));
}

void TestXmlList::parseIndexAnswersFirstMatch()
{
    // Owners may leave duplicates in the list; a parse matches the first.
    DeviceCategories list;
    // Appended to items directly, because add would merge the second Id 7 and the second dup.
    list.items.append(DeviceCategory(7, QStringLiteral("x")));
    list.items.append(DeviceCategory(8, QStringLiteral("dup")));
    list.items.append(DeviceCategory(7, QStringLiteral("dup")));
    QVERIFY(parseText(list, QStringLiteral("<DeviceCategories>"
                                           "<DeviceCategory Id=\"9\" Name=\"dup\" Description=\"k\"/>"
                                           "<DeviceCategory Id=\"7\" Name=\"new\" Description=\"i\"/>"
                                           "</DeviceCategories>")));
    // The name dup is found at position 1 before position 2, and that record takes Id 9. The name
    // new is not listed, so Id 7 decides and finds position 0 first. Position 2 is reached by
    // neither element.
    QCOMPARE(list.items.size(), 3);
    QCOMPARE(list.items.at(1).Description, QStringLiteral("k"));
    QCOMPARE(list.items.at(0).Description, QStringLiteral("i"));
    QCOMPARE(list.items.at(0).Name, QStringLiteral("new"));
    QVERIFY(list.items.at(2).Description.isEmpty());
}

void TestXmlList::lookupsAfterParseSeeDirectChanges()
{
    DeviceCategories list;
    QVERIFY(parseText(list, QStringLiteral("<DeviceCategories><DeviceCategory Id=\"1\" Name=\"a\"/></DeviceCategories>")));
    // Owners change records and items directly between parses.
    list.items[0].Id = 11;
    // Position 0 now holds Id 1 and position 1 holds Id 11. An index left over from the parse
    // would still lead Id 1 to the record named a.
    list.items.prepend(DeviceCategory(1, QStringLiteral("front")));
    QCOMPARE(list.deviceCategoryWithId(1)->Name, QStringLiteral("front"));
    QCOMPARE(list.deviceCategoryWithName(QStringLiteral("a"))->Id, 11);
    // The name z is not listed, so Id 1 picks the record in front, and a keeps its name.
    QVERIFY(parseText(list, QStringLiteral("<DeviceCategories><DeviceCategory Id=\"1\" Name=\"z\" Description=\"d\"/></DeviceCategories>")));
    QCOMPARE(list.items.size(), 2);
    QCOMPARE(list.items.at(0).Name, QStringLiteral("z"));
    QCOMPARE(list.items.at(1).Name, QStringLiteral("a"));
}

void TestXmlList::positionalAccess()
{
    DeviceCategories list;
    list.add(1, QStringLiteral("a"));
    list.add(2, QStringLiteral("b"));
    QVERIFY(list.deviceCategory(-1) == nullptr);
    QVERIFY(list.deviceCategory(2) == nullptr);
    QCOMPARE(list.deviceCategory(1)->Name, QStringLiteral("b"));
    QVERIFY(list.deviceCategoryWithId(3) == nullptr);
    QVERIFY(list.deviceCategoryWithName(QStringLiteral("B")) == nullptr);

    DeviceCategory *first = list.deviceCategory(0);
    // Adds 190 records, far more than a small block would hold. If the records lay directly in a
    // growing block, they would move and first would dangle.
    for (int i = 10; i < 200; ++i)
        list.add(i, QString::number(i));
    // The records behind the removed one shift down by one position; the first must keep its
    // address.
    list.remove(2);
    QCOMPARE(list.deviceCategory(0), first);
    QCOMPARE(first->Name, QStringLiteral("a"));
}

void TestXmlList::removeByIdAndKey()
{
    DeviceCategories list;
    list.items.append(DeviceCategory(1, QStringLiteral("a")));
    list.items.append(DeviceCategory(2, QStringLiteral("b")));
    list.items.append(DeviceCategory(2, QStringLiteral("c")));
    list.items.append(DeviceCategory(3, QStringLiteral("a")));
    // This is the record with Id 3. Once both records with Id 2 are gone it stands at position 1,
    // still at the same address.
    DeviceCategory *kept = list.deviceCategory(3);
    // A removal takes all matches, not just the first: both records with Id 2 here, and later both
    // named a.
    list.remove(2);
    QCOMPARE(list.names(), QStringList({"a", "a"}));
    QCOMPARE(list.deviceCategory(1), kept);
    list.remove(QStringLiteral("a"));
    QCOMPARE(list.items.size(), 0);
    // Removing an Id or a key that is not listed does nothing, here even on an empty list.
    list.remove(99);
    list.remove(QStringLiteral("none"));
    QCOMPARE(list.items.size(), 0);
}

void TestXmlList::keyOperations()
{
    DeviceCategories list;
    list.items.append(DeviceCategory(1, QStringLiteral("a")));
    list.items.append(DeviceCategory(2, QStringLiteral("b")));
    list.items.append(DeviceCategory(3, QStringLiteral("b")));
    QVERIFY(list.exists(2));
    QVERIFY(!list.exists(4));
    QVERIFY(list.exists(QStringLiteral("b")));
    QVERIFY(!list.exists(QStringLiteral("B")));
    // With two records named b, index and the finder answer the first one, while count and names
    // see both. For a key that is not listed, index gives -1 and count gives 0.
    QCOMPARE(list.index(QStringLiteral("b")), 1);
    QCOMPARE(list.index(QStringLiteral("x")), -1);
    QCOMPARE(list.count(QStringLiteral("b")), 2);
    QCOMPARE(list.count(QStringLiteral("x")), 0);
    QCOMPARE(list.names(), QStringList({"a", "b", "b"}));
    QCOMPARE(list.deviceCategoryWithName(QStringLiteral("b"))->Id, 2);
}

void TestXmlList::equality()
{
    DeviceCategories a;
    a.add(1, QStringLiteral("x"));
    a.add(2, QStringLiteral("y"));
    DeviceCategories b;
    b.add(2, QStringLiteral("y"));
    b.add(1, QStringLiteral("x"));
    QVERIFY(a == b);
    // Order and Description do not count in equality, but IsNode does. Since b was filled in
    // reverse, its position 0 is the record y.
    b.deviceCategory(0)->Description = QStringLiteral("not compared");
    QVERIFY(a == b);
    b.deviceCategory(0)->IsNode = true;
    QVERIFY(a != b);
    // This takes away the record whose flag differed. What is left in b equals its partner in a,
    // so now the number of records makes the difference.
    b.remove(2);
    QVERIFY(a != b);
}

void TestXmlList::copiesDoNotShareRecords()
{
    DeviceCategories a;
    DeviceCategory *first = a.add(1, QStringLiteral("x"));
    a.add(2, QStringLiteral("y"));

    DeviceCategories b(a);
    DeviceCategories c;
    c = a;
    DeviceCategories d;
    // The record put in first shows that copy() replaces the content: d ends with 2 records, not
    // 3.
    d.add(9, QStringLiteral("gone"));
    d.copy(a);
    for (DeviceCategories *copy : {&b, &c, &d}) {
        QVERIFY(*copy == a);
        QVERIFY(copy->deviceCategory(0) != first);
    }
    QCOMPARE(d.items.size(), 2);
    // Changing a copy leaves the source and its pointers alone.
    b.items[0].Name = QStringLiteral("changed");
    b.add(3, QStringLiteral("z"));
    QCOMPARE(a.deviceCategory(0), first);
    QCOMPARE(first->Name, QStringLiteral("x"));
    // Now the source changes while the copies are alive, and c must still read y.
    a.items[1].Name = QStringLiteral("w");
    QCOMPARE(a.deviceCategory(0), first);
    QCOMPARE(c.deviceCategory(1)->Name, QStringLiteral("y"));

    // Copying a list onto itself must not clear it first. The records stay, and so do their
    // addresses.
    DeviceCategories &self = a;
    a = self;
    a.copy(self);
    QCOMPARE(a.items.size(), 2);
    QCOMPARE(a.deviceCategory(0), first);
}

// Record elements are taken wherever they stand in the reply, not just inside the list's own
// element: a comes from a Group beside the list.
void TestXmlList::nestedRecordElementsAreTaken()
{
    DeviceCategories list;
    QVERIFY(parseText(list, QStringLiteral("<Reply><Group><DeviceCategory Id=\"1\" Name=\"a\"/></Group>"
                                           "<DeviceCategories><DeviceCategory Id=\"2\" Name=\"b\"/></DeviceCategories>"
                                           "</Reply>")));
    QCOMPARE(list.names(), QStringList({"a", "b"}));
}

// The text breaks off within the second start tag, so the parse reports failure but the first
// record stays. A false result therefore does not mean that the list is unchanged.
void TestXmlList::truncatedReplyKeepsEarlierRecords()
{
    DeviceCategories list;
    QVERIFY(!parseText(list, QStringLiteral("<DeviceCategories><DeviceCategory Id=\"1\" Name=\"a\"/>"
                                            "<DeviceCategory Id=\"2\" Na")));
    QCOMPARE(list.names(), QStringList({"a"}));
    // Text that is not XML at all fails as well and takes nothing away from the list.
    QVERIFY(!parseText(list, QStringLiteral("not xml")));
    QCOMPARE(list.items.size(), 1);
}

// In these documents the start tag is complete and carries new values, and the text goes wrong
// before the matching end tag.
void TestXmlList::heldRecordKeepsValuesWhenItsElementBreaks_data()
{
    QTest::addColumn<QString>("document");
    QTest::newRow("wrong end tag") << "<DeviceCategories><DeviceCategory Id=\"2\" Name=\"b\" Description=\"lost\" "
                                      "IsNode=\"1\"><x></DeviceCategory></DeviceCategories>";
    QTest::newRow("cut inside") << "<DeviceCategories><DeviceCategory Id=\"2\" Name=\"b\" Description=\"lost\" "
                                   "IsNode=\"1\"><Inner>";
    QTest::newRow("cut before its end tag")
        << "<DeviceCategories><DeviceCategory Id=\"2\" Name=\"b\" Description=\"lost\" IsNode=\"1\">";
}

// A complete start tag is not enough to change a listed record; its element must also end
// properly. The new Description and IsNode were readable here, yet held has to keep its own
// values, because the element breaks afterwards.
void TestXmlList::heldRecordKeepsValuesWhenItsElementBreaks()
{
    QFETCH(QString, document);
    DeviceCategories list;
    DeviceCategory *held = list.add(2, QStringLiteral("b"));
    held->Description = QStringLiteral("kept");
    QVERIFY(!parseText(list, document));
    QCOMPARE(list.items.size(), 1);
    QCOMPARE(list.deviceCategoryWithId(2), held);
    QCOMPARE(held->Description, QStringLiteral("kept"));
    QVERIFY(!held->IsNode);
}

void TestXmlList::parseIndexFindsEveryId()
{
    // Ids far apart, negative and at the ends of the range, alike in their
    // low bits: every one is found again when the reply comes a second time.
    QList<int> ids = {0, -1, 1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    // Multiples of 65536 have 16 zero bits at the low end, so an index that looked at those bits
    // alone would heap them all together. The largest is 196608000, which fits an int.
    for (int i = 1; i <= 3000; ++i)
        ids.append(i * 65536);
    // These run from -7 to -3500 and repeat none of the Ids above, so the list's Ids can be
    // compared with ids one to one.
    for (int i = 1; i <= 500; ++i)
        ids.append(-7 * i);
    // Builds the same channels with another unit, so that a second read leaves a trace in the
    // records it reaches.
    auto reply = [&](QString const &unit) {
        QString text = QStringLiteral("<Channels>");
        for (int id : qAsConst(ids))
            text += QStringLiteral("<Channel Id=\"%1\" Name=\"c%1\" Unit=\"%2\"></Channel>").arg(id).arg(unit);
        return text + QStringLiteral("</Channels>");
    };
    Channels list;
    QVERIFY(parseText(list, reply(QStringLiteral("mm"))));
    QCOMPARE(list.ids(), ids);
    QList<Channel *> pointers;
    for (int i = 0; i < list.items.size(); ++i)
        pointers.append(list.channel(i));
    QVERIFY(parseText(list, reply(QStringLiteral("um"))));
    QCOMPARE(list.ids(), ids);
    // Position, address and name are as before and just the unit is new, so the second read
    // updated the right record for each Id.
    for (int i = 0; i < ids.size(); ++i) {
        QCOMPARE(list.channel(i), pointers.at(i));
        QCOMPARE(list.channel(i)->Unit, QStringLiteral("um"));
        QCOMPARE(list.channel(i)->Name, QStringLiteral("c%1").arg(ids.at(i)));
    }
    // A repeated Id in one reply updates its first record.
    QVERIFY(parseText(list, QStringLiteral("<Channels><Channel Id=\"196608\" Unit=\"a\"></Channel>"
                                           "<Channel Id=\"196608\" Unit=\"b\"></Channel><Channel Id=\"5\"></Channel>"
                                           "</Channels>")));
    // 196608 is 3 * 65536 and already listed, so both of its elements go to that record and the
    // later unit, b, remains. Id 5 occurs in neither series and adds the one extra record.
    QCOMPARE(list.items.size(), ids.size() + 1);
    QCOMPARE(list.channelWithId(3 * 65536)->Unit, QStringLiteral("b"));
    QCOMPARE(list.items.last().Id, 5);
}

void TestXmlList::directReadingMatchesExtractedCopies_data()
{
    QTest::addColumn<QString>("document");
    QTest::newRow("flat") << "<DeviceCategories><DeviceCategory Id=\"1\" Name=\"a\" Description=\"d\"/>"
                             "<DeviceCategory Id=\"2\" Name=\"b\"></DeviceCategory></DeviceCategories>";
    // The attribute decodes once to the text &lt;x followed by a quotation mark. If the way
    // through a copy decoded it a second time, a less-than sign would appear and the streams would
    // differ.
    QTest::newRow("entities") << "<DeviceCategories><DeviceCategory Id=\"1\" Name=\"&amp;lt;x&quot;\"/>"
                                 "</DeviceCategories>";
    // The child element brings an Id of its own, and there is loose text and a CDATA section
    // beside it. Both ways of reading have to treat these alike.
    QTest::newRow("children and text")
        << "<DeviceCategories><DeviceCategory Id=\"1\" Name=\"a\">text<Note Id=\"9\"/><![CDATA[x]]></DeviceCategory>"
           "<DeviceCategory Id=\"2\" Name=\"b\"/></DeviceCategories>";
    // A record element inside another record element: whatever the inner one leads to, it has to
    // be the same in both lists.
    QTest::newRow("same name nested")
        << "<DeviceCategories><DeviceCategory Id=\"1\" Name=\"a\"><DeviceCategory Id=\"5\" IsNode=\"1\"/>"
           "</DeviceCategory><DeviceCategory Id=\"2\" Name=\"b\"/></DeviceCategories>";
    // Record 1 is complete before the fault and record 2 is not, so the row compares how much of a
    // broken reply each way keeps.
    QTest::newRow("fault inside a record")
        << "<DeviceCategories><DeviceCategory Id=\"1\" Name=\"a\"/><DeviceCategory Id=\"2\" Name=\"b\" "
           "Description=\"lost\"><x></DeviceCategory></DeviceCategories>";
    QTest::newRow("truncated inside a record")
        << "<DeviceCategories><DeviceCategory Id=\"2\" Name=\"b\" IsGateway=\"1\"><Inner>";
}

void TestXmlList::directReadingMatchesExtractedCopies()
{
    QFETCH(QString, document);
    DeviceCategories direct;
    ExtractedCategories extracted;
    // The results are compared too, not just the records, so a broken document has to be accepted
    // or refused by both lists alike.
    QCOMPARE(parseText(direct, document), parseText(extracted, document));
    QCOMPARE(direct.stream(), extracted.stream());
    // And again over the filled lists.
    QCOMPARE(parseText(direct, document), parseText(extracted, document));
    // The second read meets records that are already listed, so it compares updating, where the
    // first read compared filling an empty list.
    QCOMPARE(direct.stream(), extracted.stream());
}

void TestXmlList::listedRecordsStillParse()
{
    DeviceCategories list;
    DeviceCategory *stored = list.add(1, QStringLiteral("a"));
    QVERIFY(parseText(list, QStringLiteral("<DeviceCategories><DeviceCategory Id=\"2\" Name=\"b\"/></DeviceCategories>")));
    // Listed records may give up their idle reader; they read and copy all
    // the same.
    QVERIFY(parseText(*stored, QStringLiteral("<DeviceCategory Description=\"direct\"/>")));
    QCOMPARE(stored->Description, QStringLiteral("direct"));
    // A copy has to be able to parse on its own, whether made by the constructor as here or by
    // assignment as below.
    DeviceCategory copy(*list.deviceCategory(1));
    QVERIFY(parseText(copy, QStringLiteral("<DeviceCategory IsNode=\"1\"/>")));
    QVERIFY(copy.IsNode);
    DeviceCategory assigned;
    assigned = *list.deviceCategory(1);
    QVERIFY(parseText(assigned, QStringLiteral("<DeviceCategory Id=\"8\"/>")));
    QCOMPARE(assigned.Id, 8);
    // Asking a listed record for its error text must work too, and give an empty text.
    QVERIFY(list.deviceCategory(1)->errorString().isEmpty());
    DeviceCategories copies(list);
    // Here the record was copied along with its whole list. It must parse as well, and the new
    // name has to show up in that list.
    QVERIFY(parseText(*copies.deviceCategory(0), QStringLiteral("<DeviceCategory Name=\"c\"/>")));
    QCOMPARE(copies.names(), QStringList({"c", "b"}));
}

void TestXmlList::lookupsDoNotMoveSharedRecords()
{
    DeviceCategories list;
    DeviceCategory *first = list.add(1, QStringLiteral("a"));
    list.add(2, QStringLiteral("b"));
    // An owner holds a copy of the container for a while.
    const auto snapshot = list.items;
    // An implicitly shared Qt container detaches on the first non-const access and moves its
    // elements to new memory. Such a move would leave first pointing at the snapshot's record, so
    // finding, access by position, adding a match, comparing and streaming must not cause one.
    QCOMPARE(list.deviceCategoryWithId(1), first);
    QCOMPARE(list.deviceCategoryWithName(QStringLiteral("a")), first);
    QCOMPARE(list.deviceCategory(0), first);
    QCOMPARE(list.add(1, QStringLiteral("a")), first);
    QCOMPARE(list.sameByKey(list), true);
    QVERIFY(!list.stream().isEmpty());
    // The copy holds records of its own.
    QVERIFY(&snapshot.at(0) != first);
    QCOMPARE(snapshot.at(0).Name, QStringLiteral("a"));
}

namespace {

// What other code may do to the list, or to copies of it, while it holds a
// pointer that the list handed out.
enum class Outside {
    // The copies meant here are of list.items, except that CopiedListChanged and
    // AssignedListChanged copy the whole list and QListCopyChanged goes through toList.
    ListGrowsWhileCopyHeld,
    RecordWrittenWhileCopyHeld,
    CopyChangedThenListGrows,
    CopiedListChanged,
    AssignedListChanged,
    NeighbourRemovedWhileCopyHeld,
    InsertedInFrontWhileCopyHeld,
    ReparsedWhileCopyHeld,
    QListCopyChanged,
};

} // namespace

// The data column and QFETCH carry the value in a QVariant, which needs the enum as a metatype.
// The macro must stand outside any namespace.
Q_DECLARE_METATYPE(Outside)

void TestXmlList::pointersSurviveOutsideCopies_data()
{
    QTest::addColumn<Outside>("outside");
    QTest::newRow("list grows while a copy is held") << Outside::ListGrowsWhileCopyHeld;
    QTest::newRow("record written while a copy is held") << Outside::RecordWrittenWhileCopyHeld;
    QTest::newRow("copy changed, then the list grows") << Outside::CopyChangedThenListGrows;
    QTest::newRow("copied list changed") << Outside::CopiedListChanged;
    QTest::newRow("assigned list changed") << Outside::AssignedListChanged;
    QTest::newRow("neighbour removed while a copy is held") << Outside::NeighbourRemovedWhileCopyHeld;
    QTest::newRow("record inserted in front while a copy is held") << Outside::InsertedInFrontWhileCopyHeld;
    QTest::newRow("list read again while a copy is held") << Outside::ReparsedWhileCopyHeld;
    QTest::newRow("list copy changed") << Outside::QListCopyChanged;
}

void TestXmlList::pointersSurviveOutsideCopies()
{
    QFETCH(Outside, outside);
    DeviceCategories list;
    list.add(1, QStringLiteral("a"));
    list.add(2, QStringLiteral("b"));
    list.add(3, QStringLiteral("c"));
    // The middle record is the one to watch: cases can remove records on both sides of it or
    // insert some in front.
    DeviceCategory *kept = list.deviceCategoryWithId(2);
    QVERIFY(kept);

    // This copy is taken before the switch and held to the end, so it is alive in all the cases,
    // also in those that do not mention it.
    auto copy = list.items;
    // Declared ahead of the switch so that both are still alive during the checks after it.
    DeviceCategories otherList;
    QList<DeviceCategory> plainCopy;
    switch (outside) {
    case Outside::ListGrowsWhileCopyHeld:
        // Adds 36 records to the three, so that storage made for a few has to grow.
        for (int id = 4; id < 40; ++id)
            list.add(id, QString::number(id));
        break;
    case Outside::RecordWrittenWhileCopyHeld:
        // A write by position reaches the same record that kept points to, and the held copy stays
        // as it was.
        list.items[1].Description = QStringLiteral("written");
        QCOMPARE(kept->Description, QStringLiteral("written"));
        QCOMPARE(copy.at(1).Description, QString());
        break;
    case Outside::CopyChangedThenListGrows:
        copy[1].Name = QStringLiteral("renamed");
        copy.append(DeviceCategory(9, QStringLiteral("z")));
        // With its first record gone, the copy has c at position 1. The check after the switch
        // makes an exception for this case.
        copy.removeAt(0);
        list.add(4, QStringLiteral("d"));
        QCOMPARE(kept->Name, QStringLiteral("b"));
        break;
    // The copied list is destroyed at the end of this block, so the case also covers that its end
    // does not take the kept record along.
    case Outside::CopiedListChanged: {
        DeviceCategories copied(list);
        copied.deviceCategoryWithId(2)->Name = QStringLiteral("renamed");
        copied.add(4, QStringLiteral("d"));
        copied.remove(1);
        list.add(5, QStringLiteral("e"));
        break;
    }
    case Outside::AssignedListChanged:
        // Copies by assignment, not by construction, and otherList lives on, so its records can be
        // checked at the end.
        otherList = list;
        otherList.items[1].Name = QStringLiteral("renamed");
        otherList.add(4, QStringLiteral("d"));
        list.add(5, QStringLiteral("e"));
        break;
    case Outside::NeighbourRemovedWhileCopyHeld:
        // Removes the neighbours on both sides, one by Id and one by key. The kept record goes
        // from position 1 to 0 without changing its address.
        list.remove(1);
        list.remove(QStringLiteral("c"));
        QCOMPARE(list.size(), 1);
        break;
    case Outside::InsertedInFrontWhileCopyHeld:
        // One record goes to position 0 and the next to position 1, which leaves a at 2 and the
        // kept record at 3.
        list.items.prepend(DeviceCategory(7, QStringLiteral("front")));
        list.items.insert(1, DeviceCategory(8, QStringLiteral("second")));
        QCOMPARE(list.deviceCategory(3), kept);
        break;
    case Outside::ReparsedWhileCopyHeld:
        // Id 2 is updated in place and Id 6 is appended. Records a and c are not in the reply but
        // stay, which makes four.
        QVERIFY(parseText(list, QStringLiteral("<DeviceCategories>"
                                               "<DeviceCategory Id=\"2\" Name=\"b\" Description=\"again\"/>"
                                               "<DeviceCategory Id=\"6\" Name=\"f\"/>"
                                               "</DeviceCategories>")));
        QCOMPARE(kept->Description, QStringLiteral("again"));
        QCOMPARE(list.size(), 4);
        break;
    case Outside::QListCopyChanged:
        // toList gives a QList of plain records, which is then changed and grown apart from the
        // list.
        plainCopy = list.items.toList();
        plainCopy[1].Name = QStringLiteral("renamed");
        plainCopy.append(DeviceCategory(9, QStringLiteral("z")));
        list.add(4, QStringLiteral("d"));
        QCOMPARE(plainCopy.at(1).Name, QStringLiteral("renamed"));
        break;
    }

    // The pointer is still the list's record: finders return it, and a
    // write through it is seen by the list and by no copy.
    QCOMPARE(list.deviceCategoryWithId(2), kept);
    QCOMPARE(list.deviceCategoryWithName(QStringLiteral("b")), kept);
    QCOMPARE(kept->Id, 2);
    QCOMPARE(kept->Name, QStringLiteral("b"));
    // Written after the copies were made: if one of them shared this record, the checks below
    // would find IsNode set there.
    kept->IsNode = true;
    QVERIFY(list.deviceCategoryWithId(2)->IsNode);
    QVERIFY(list.stream().contains(QStringLiteral("Name=\"b\" Description=\"")));
    QCOMPARE(copy.at(1).Name, outside == Outside::CopyChangedThenListGrows ? QStringLiteral("c")
                                                                           : QStringLiteral("b"));
    for (DeviceCategory const &record : copy)
        QVERIFY(!record.IsNode);
    if (outside == Outside::AssignedListChanged) {
        QCOMPARE(otherList.items.at(1).Name, QStringLiteral("renamed"));
        QVERIFY(!otherList.items.at(1).IsNode);
    }
}

void TestXmlList::recordsKeepAddressesWhenReordered()
{
    DeviceCategories list;
    DeviceCategory *a = list.add(1, QStringLiteral("a"));
    DeviceCategory *b = list.add(2, QStringLiteral("b"));
    DeviceCategory *c = list.add(3, QStringLiteral("c"));
    // Moving and exchanging places carry the records themselves.
    list.items.move(0, 2);
    QCOMPARE(list.names(), QStringList({"b", "c", "a"}));
    list.items.swapItemsAt(0, 1);
    QCOMPARE(list.names(), QStringList({"c", "b", "a"}));
    // Exchanging the contents of two records would give the same order of names but leave a, b and
    // c pointing at the wrong ones. Finding each Id at its old address rules that out.
    QCOMPARE(list.deviceCategoryWithId(1), a);
    QCOMPARE(list.deviceCategoryWithId(2), b);
    QCOMPARE(list.deviceCategoryWithId(3), c);
    QCOMPARE(list.deviceCategory(0), c);
    // Taking a record out leaves the others where they are.
    const DeviceCategory taken = list.items.takeAt(1);
    // The record taken out is now a separate value. The pointer b must not be used from here on,
    // because its record has left the list.
    QCOMPARE(taken.Name, QStringLiteral("b"));
    QCOMPARE(list.deviceCategoryWithId(1), a);
    QCOMPARE(list.deviceCategoryWithId(3), c);
    QCOMPARE(list.size(), 2);
}

namespace {

// A reply that holds the list among other elements.
class Owner : public Xml
{
public:
    // Both lists take the same element; intoExtracted picks the one to fill.
    DeviceCategories categories;
    ExtractedCategories extracted;
    // True lets the list read on from this owner's own reader, false gives it an extracted copy of
    // the element.
    bool direct = false;
    bool intoExtracted = false; // the list whose records read extracted copies
    // Names of the other elements in the order they were met. They show whether the reader stands
    // in the right place once the list has been read.
    QStringList others;
    QString stream() override { return QString(); }
    // Hands the list's element to the chosen list and notes the name of any other. Both ways must
    // use up the element exactly to its end tag: stopping early would put inner elements into
    // others, and reading on would lose those that follow.
    bool parseElement(QString name, QXmlStreamAttributes) override
    {
        if (name == QLatin1String("DeviceCategories")) {
            // The cast gives the conditional one common type, Xml. Without it the two arms would
            // be different list classes with no conversion between them.
            Xml &list = intoExtracted ? static_cast<Xml &>(extracted) : categories;
            if (direct)
                list.parseFrom(*this, name);
            else
                list.parse(extract(name));
        } else {
            others << name;
        }
        return true;
    }
};

} // namespace

void TestXmlList::listReadStraightFromOwnerMatchesCopy_data()
{
    QTest::addColumn<QString>("reply");
    // Element 3 repeats the name of element 1, so it is merged into that record. Element 2 has a
    // child, which the list has to get past without losing its place.
    QTest::newRow("between others")
        << "<Reply><Before/><DeviceCategories><DeviceCategory Id=\"1\" Name=\"a\" Description=\"x&amp;y\"/>"
           "<DeviceCategory Id=\"2\" Name=\"b\" IsGateway=\"1\"><Inner/></DeviceCategory>"
           "<DeviceCategory Id=\"3\" Name=\"a\"/></DeviceCategories><After/></Reply>";
    QTest::newRow("nested lists")
        << "<Reply><DeviceCategories><Group><DeviceCategory Id=\"4\" Name=\"d\"/></Group>"
           "<DeviceCategory Id=\"5\" Name=\"e\"/></DeviceCategories><After/></Reply>";
    // Start and end of the list coincide here. A list that read on in search of a first record
    // would swallow After.
    QTest::newRow("empty list") << "<Reply><DeviceCategories/><After/></Reply>";
}

void TestXmlList::listReadStraightFromOwnerMatchesCopy()
{
    QFETCH(QString, reply);
    Owner copied, direct;
    direct.direct = true;
    // Twice into each kind of list: the second read goes over the filled lists.
    for (int pass = 0; pass < 4; ++pass) {
        // Passes 0 and 1 fill categories, passes 2 and 3 fill extracted.
        copied.intoExtracted = direct.intoExtracted = pass >= 2;
        // The lists are meant to carry over into the next pass, but the names would pile up, so
        // just these are cleared.
        copied.others.clear();
        direct.others.clear();
        QVERIFY(parseText(copied, reply));
        QVERIFY(parseText(direct, reply));
        QCOMPARE(direct.categories.stream(), copied.categories.stream());
        QCOMPARE(direct.extracted.stream(), copied.extracted.stream());
        QCOMPARE(direct.others, copied.others);
        QVERIFY(direct.categories.sameByKey(copied.categories));
    }
    // If both owners lost the rest of the reply in the same way, the comparisons above would still
    // hold. This check would notice it.
    QVERIFY(direct.others.contains(QStringLiteral("After")));
}

QTEST_GUILESS_MAIN(TestXmlList)
#include "test_xmllist.moc"
