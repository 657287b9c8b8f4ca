/*
 * Checks data mapping records, their list, and the editable table of mapping elements with its
 * columns Part, Element, Setup, Device and Channel. The record and list cases work on parsed text
 * alone. The table cases go through the item model interface, and many of them hand the table a
 * store through settingsDialog, which it needs to turn Ids into names, offer choices and accept
 * names typed by a user. init() builds that store anew before each case, so a case may alter it
 * freely.
 */
#include "datamapping.h"
#include "parsetext.h"
#include "storefixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Builds one mapping element as text. The third argument goes inside the opening tag and so must
// start with a space, the fourth goes between the tags. Nothing is escaped, so callers pass text
// that is already valid markup.
QString mapping(int id, QString const &identifier, QString const &more = QString(), QString const &inner = QString())
{
    // The three strings go into a single arg() call, so a percent sequence inside one of them is
    // not taken for the next place marker.
    return QString("<DataMapping Id=\"%1\" Identifier=\"%2\"%3>%4</DataMapping>").arg(id).arg(identifier, more, inner);
}

// Reduces the pointers to their identifiers, so that an expected order can be written as a plain
// list of strings.
QStringList identifiersOf(QList<DataMapping *> const &list)
{
    QStringList result;
    for (DataMapping *m : list)
        result << m->Identifier;
    return result;
}

} // namespace

class TestDataMappings : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void defaultLine();
    void secureAndDates();
    void roundTripEscapes();
    void nestedElementsLeaveTheTable();
    void equalityAndCopies();
    void listAddRules();
    void listLookups();
    void sorted();
    void badReplies_data();
    void badReplies();

    void elementLine();
    void tableModelWithContext();
    void addWithContext();
    void insertAndRemove();
    void swap();
    void setDataPartElement();
    void setDataSetup();
    void setDataDevice();
    void setDataChannel();
    void withoutContext();
    void choices();
    void tableXml();
    void tableBrokenOff();
    void copiesDropContext();

private:
    // Replaced by init() before each case. Tables hold only the raw pointer to it, which stays
    // valid because they are local to the case and are gone before the next init().
    std::unique_ptr<StoreFixture> store;
};

// Qt Test calls this before each test function and each data row. The gaps in the data matter to
// later cases: setup 5 has no device, device type 7 has no channel, and device type 8 names a
// category that is not listed.
void TestDataMappings::init()
{
    store = std::make_unique<StoreFixture>();
    QVERIFY(StoreFixture::read(store->deviceCategories,
                               "<DeviceCategories><DeviceCategory Id=\"1\" Name=\"Sensors\"/></DeviceCategories>"));
    QVERIFY(StoreFixture::read(store->deviceTypes,
                               "<DeviceTypes><DeviceType Id=\"6\" Name=\"Dendrometer\" DeviceCategoryId=\"1\"/>"
                               "<DeviceType Id=\"7\" Name=\"Empty\" DeviceCategoryId=\"1\"/>"
                               "<DeviceType Id=\"8\" Name=\"Orphan\" DeviceCategoryId=\"99\"/></DeviceTypes>"));
    QVERIFY(StoreFixture::read(store->channels,
                               "<Channels><Channel Id=\"40\" Name=\"Diameter\" DeviceTypeId=\"6\"/>"
                               "<Channel Id=\"41\" Name=\"Temperature\" DeviceTypeId=\"6\"/>"
                               "<Channel Id=\"42\" Name=\"Battery\" DeviceTypeId=\"6\"/></Channels>"));
    // Devices 17 and 20 share type 6, so a channel that fits one also fits the other. Device 19
    // has the type with the unlisted category and is missing from the choices expected in
    // choices().
    QVERIFY(StoreFixture::read(store->devices,
                               "<Devices><Device Id=\"17\" DeviceTypeId=\"6\"/><Device Id=\"18\" DeviceTypeId=\"7\"/>"
                               "<Device Id=\"19\" DeviceTypeId=\"8\"/><Device Id=\"20\" DeviceTypeId=\"6\"/></Devices>"));
    QVERIFY(StoreFixture::read(store->setups, "<Setups><Setup Id=\"3\" Name=\"North\"/><Setup Id=\"4\" Name=\"south\"/>"
                                              "<Setup Id=\"5\" Name=\"Bare\"/></Setups>"));
    // Setup 4 lists device 20 before device 18. setDataSetup() depends on that order, because
    // choosing a setup may take its first device.
    QVERIFY(StoreFixture::read(store->setupDevices,
                               "<SetupDevices><SetupDevice Id=\"1\" SetupId=\"3\" DeviceId=\"17\" Name=\"Stem A\">"
                               "</SetupDevice><SetupDevice Id=\"2\" SetupId=\"4\" DeviceId=\"20\" Name=\"Stem B\">"
                               "</SetupDevice><SetupDevice Id=\"3\" SetupId=\"4\" DeviceId=\"18\" Name=\"Anchor\">"
                               "</SetupDevice></SetupDevices>"));
}

// A new mapping has Id 0, not -1, is secure, and writes unset dates as empty text.
void TestDataMappings::defaultLine()
{
    DataMapping record;
    QCOMPARE(record.stream(), QString("<DataMapping Id=\"0\" Identifier=\"\" Description=\"\" Secure=\"1\" UserName=\"\" "
                                      "Password=\"\" LastContact=\"\" LastData=\"\"></DataMapping>\n"));
    DataMappings list;
    QCOMPARE(list.stream(), QString("<DataMappings>\n</DataMappings>\n"));
}

// "0" reads as false and "2" as true. The third read has no Secure attribute, and the flag is true
// after it.
void TestDataMappings::secureAndDates()
{
    DataMapping record;
    QVERIFY(parseText(record, "<DataMapping Secure=\"0\"/>"));
    QVERIFY(!record.Secure);
    QVERIFY(parseText(record, "<DataMapping Secure=\"2\"/>"));
    QVERIFY(record.Secure);
    QVERIFY(parseText(record, "<DataMapping Identifier=\"x\"/>"));
    QVERIFY(record.Secure);
    // Dates are written as year-month-day and time to the second. This value has no milliseconds,
    // so it comes back equal.
    record.LastContact = QDateTime(QDate(2021, 3, 5), QTime(7, 8, 9));
    QVERIFY(record.stream().contains("LastContact=\"2021-03-05 07:08:09\""));
    DataMapping read;
    QVERIFY(parseText(read, record.stream()));
    QCOMPARE(read.LastContact, record.LastContact);
    // Text that is not a date does not leave the earlier value in place: the valid date read just
    // before becomes invalid.
    QVERIFY(parseText(read, "<DataMapping LastContact=\"5 March\"/>"));
    QVERIFY(!read.LastContact.isValid());
}

void TestDataMappings::roundTripEscapes()
{
    // The text has exactly the form stream() writes, so the last comparison shows that reading and
    // writing undo each other. Line breaks, tabs and percent signs use the marks ;nl;, ;tab; and
    // ;perc;, while & and quotes use XML entities.
    const QString text = "<DataMapping Id=\"7\" Identifier=\"gw&amp;1\" Description=\"a;nl;b\" Secure=\"0\" "
                         "UserName=\"u&quot;\" Password=\"p;perc;w\" LastContact=\"2022-01-01 00:00:00\" "
                         "LastData=\"1;tab;2\"></DataMapping>\n";
    DataMapping record;
    QVERIFY(parseText(record, text));
    QCOMPARE(record.Identifier, QString("gw&1"));
    QCOMPARE(record.Password, QString("p%w"));
    QCOMPARE(record.LastData, QString("1\t2"));
    QCOMPARE(record.stream(), text);
}

// Reading a list of mappings succeeds with element rows inside a mapping, but those rows are not
// loaded into the mapping's table.
void TestDataMappings::nestedElementsLeaveTheTable()
{
    DataMappings list;
    QVERIFY(parseText(list, "<DataMappings>"
                            + mapping(1, "a", "", "<DataMappingElements><DataMappingElement Part=\"4\"/>"
                                                  "</DataMappingElements>")
                            + "</DataMappings>"));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.dataMapping(0)->elements.count(), 0);
}

void TestDataMappings::equalityAndCopies()
{
    DataMapping a(1, "x");
    DataMapping b(1, "x");
    // A row in the element table does not affect ==, so equal mappings may still have different
    // tables.
    b.elements.add();
    QVERIFY(a == b);
    DataMapping copy(b);
    QCOMPARE(copy.elements.count(), 1);
    // The tables are compared directly, because == on the mappings would not notice rows lost in
    // the copy.
    QVERIFY(copy.elements == b.elements);
    b.Secure = false;
    QVERIFY(a != b);

    DataMappings one, two;
    QVERIFY(parseText(one, "<DataMappings>" + mapping(1, "a") + mapping(2, "b") + "</DataMappings>"));
    QVERIFY(parseText(two, "<DataMappings>" + mapping(2, "b") + mapping(1, "a") + "</DataMappings>"));
    // Order does not matter to list equality, but the contents do: the changed LastData below
    // makes the lists differ.
    QVERIFY(one == two);
    two.dataMappingWithId(2)->LastData = "changed";
    QVERIFY(one != two);
}

void TestDataMappings::listAddRules()
{
    DataMappings list;
    DataMapping *first = list.add(1, "a");
    // Either key is enough to find an entry: 9 with "a" matches by Identifier, 1 with "other"
    // matches by Id. Both calls return the first entry and add nothing.
    QCOMPARE(list.add(9, "a"), first);
    QCOMPARE(list.add(1, "other"), first);
    // This record has a new Id but a known Identifier. add() returns the stored entry and takes
    // over neither the description nor the element row.
    DataMapping different(5, "a");
    different.Description = "new";
    different.elements.add();
    QCOMPARE(list.add(different), first);
    QCOMPARE(first->Description, QString());
    QCOMPARE(first->elements.count(), 0);
    // The Id is 5, so the condition picks the new record with Id 6 and "b". Neither key is listed,
    // and the record is added.
    DataMapping *added = list.add(different.Id == 5 ? DataMapping(6, "b") : different);
    QCOMPARE(added->Identifier, QString("b"));

    // The later element of one Identifier wins, in place.
    DataMappings read;
    // Reading differs from add() here: where add() keeps the stored values, a later element with
    // the same Identifier overwrites them, Id included.
    QVERIFY(parseText(read, "<DataMappings>" + mapping(1, "a", " Description=\"one\"")
                                + mapping(2, "a", " Description=\"two\"") + "</DataMappings>"));
    QCOMPARE(read.size(), 1);
    QCOMPARE(read.dataMapping(0)->Id, 2);
    QCOMPARE(read.dataMapping(0)->Description, QString("two"));
}

// Identifiers are case-sensitive, so "b" and "B" are separate entries. Positions outside the list
// and unknown identifiers give null.
void TestDataMappings::listLookups()
{
    DataMappings list;
    QVERIFY(parseText(list, "<DataMappings>" + mapping(1, "a") + mapping(2, "b") + mapping(3, "B") + "</DataMappings>"));
    QCOMPARE(list.identifiers(), QStringList({"a", "b", "B"}));
    QCOMPARE(list.dataMappingWithIdentifier("B")->Id, 3);
    QVERIFY(!list.dataMappingWithIdentifier("A"));
    QCOMPARE(list.dataMappingWithId(2)->Identifier, QString("b"));
    QVERIFY(!list.dataMapping(-1));
    QVERIFY(!list.dataMapping(3));
    QCOMPARE(list.count("zz"), 0);
    QCOMPARE(list.index("b"), 1);
    QVERIFY(list.exists(3));
    // The explicit QString selects the overload that looks for an identifier; the call above with
    // an int looks for an Id.
    QVERIFY(!list.exists(QString("c")));
    // The number is an Id, not a position: "b" with Id 2 goes, while "B" at position 2 stays.
    list.remove(2);
    QCOMPARE(list.identifiers(), QStringList({"a", "B"}));
    list.remove(QString("a"));
    QCOMPARE(list.identifiers(), QStringList({"B"}));
}

void TestDataMappings::sorted()
{
    DataMappings list;
    QVERIFY(parseText(list, "<DataMappings>" + mapping(1, "b", " LastContact=\"2021-05-01 00:00:00\"")
                                + mapping(2, "B") + mapping(3, "a", " LastContact=\"2022-01-01 00:00:00\"")
                                + "</DataMappings>"));
    // Sorting is case-sensitive, so the capital "B" comes before "a".
    QCOMPARE(identifiersOf(list.sorted(DataMappings::Ascending)), QStringList({"B", "a", "b"}));
    QCOMPARE(identifiersOf(list.sorted(DataMappings::Descending)), QStringList({"b", "a", "B"}));
    // The latest contact comes first, and "B", which has no date, goes last.
    QCOMPARE(identifiersOf(list.sorted(DataMappings::LastContact)), QStringList({"a", "b", "B"}));
    // A value outside the enumeration leaves the mappings in list order.
    QCOMPARE(identifiersOf(list.sorted(DataMappings::SortOrder(7))), QStringList({"b", "B", "a"}));
}

// Replies that break off or hold something else. Mappings that were closed before the break are
// kept, an unfinished one is not, whether the text stops between tags or inside one.
void TestDataMappings::badReplies_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("identifiers");
    QTest::newRow("cut in the second") << "<DataMappings>" + mapping(1, "whole") + "<DataMapping Id=\"2\" Identifier=\"cut\">"
                                        << QStringList({"whole"});
    QTest::newRow("cut in a tag") << "<DataMappings>" + mapping(1, "whole") + "<DataMapping Id=\"2\" Ident"
                                  << QStringList({"whole"});
    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("foreign") << "<Integrations><Integration Id=\"1\"/></Integrations>" << QStringList();
    QTest::newRow("not xml") << "Bad Gateway" << QStringList();
}

void TestDataMappings::badReplies()
{
    QFETCH(QString, reply);
    QFETCH(QStringList, identifiers);
    DataMappings list;
    // The return value is not compared here; what counts is which mappings remain in the list.
    parseText(list, reply);
    QCOMPARE(list.identifiers(), identifiers);
}

// Part and Element start at 1 and the Id columns at -1. An attribute that is present but not a
// number reads as 0, while a missing one leaves its field alone, so Element is still 1.
void TestDataMappings::elementLine()
{
    DataMappingElement element;
    QCOMPARE(element.stream(), QString("<DataMappingElement Part=\"1\" Element=\"1\" SetupId=\"-1\" DeviceId=\"-1\" "
                                       "ChannelId=\"-1\"></DataMappingElement>\n"));
    QVERIFY(parseText(element, "<DataMappingElement Part=\"x\" ChannelId=\"41\"/>"));
    QCOMPARE(element.Part, 0);
    QCOMPARE(element.ChannelId, 41);
    QCOMPARE(element.Element, 1);
}

void TestDataMappings::tableModelWithContext()
{
    DataMappingElements table;
    table.settingsDialog = store.get();
    // The tester watches the model's signals and checks that they fit its contents, so it has to
    // be attached before the rows are added.
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QStringList headers;
    for (int c = 0; c < table.columnCount(); ++c)
        headers << table.headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, QStringList({"Part", "Element", "Setup", "Device", "Channel"}));
    QVERIFY(!table.headerData(0, Qt::Vertical).isValid());
    // Sections run from 0 to 4, so 5 lies just past the last column and has no header.
    QVERIFY(!table.headerData(5, Qt::Horizontal).isValid());
    table.add();
    table.add();
    // SetupId -1 is shown as "None". Without a setup the device is shown by Id, category and type,
    // since the name "Stem A" belongs to setup 3.
    QCOMPARE(table.data(table.index(0, 2)).toString(), QString("None"));
    QCOMPARE(table.data(table.index(0, 3)).toString(), QString("17 (Sensors > Dendrometer)"));
    QCOMPARE(table.data(table.index(0, 4)).toString(), QString("Diameter"));
    // The edit role gives the number itself, not its text; a role the table does not serve gives
    // an invalid value.
    QCOMPARE(table.data(table.index(0, 0), Qt::EditRole), QVariant(1));
    QVERIFY(!table.data(table.index(0, 0), Qt::ToolTipRole).isValid());
    QCOMPARE(table.flags(table.index(1, 4)), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    QVERIFY(!table.index(2, 0).isValid());
    QVERIFY(!table.index(-1, 0).isValid());
}

// What a new row starts with depends on the context. Without one it equals a default element, with
// one it takes the store's first device and that device's first channel.
void TestDataMappings::addWithContext()
{
    DataMappingElements bare;
    QSignalSpy inserted(&bare, &QAbstractItemModel::rowsInserted);
    DataMappingElement *row = bare.add();
    QCOMPARE(*row, DataMappingElement());
    // Arguments 1 and 2 of rowsInserted are the first and last new row. Row 0 here and row 3 after
    // four calls show that rows are appended.
    QCOMPARE(inserted.last().at(1).toInt(), 0);
    bare.add();
    bare.add();
    bare.add();
    QCOMPARE(inserted.last().at(1).toInt(), 3);

    DataMappingElements table;
    table.settingsDialog = store.get();
    row = table.add();
    // Device 17 comes first in the store and has type 6, whose first channel is 40. The setup is
    // left at -1.
    QCOMPARE(row->DeviceId, 17);
    QCOMPARE(row->ChannelId, 40);
    QCOMPARE(row->SetupId, -1);

    // First device of a type without channels: the channel stays -1.
    StoreFixture other;
    QVERIFY(StoreFixture::read(other.devices, "<Devices><Device Id=\"18\" DeviceTypeId=\"7\"/></Devices>"));
    DataMappingElements empty;
    empty.settingsDialog = &other;
    row = empty.add();
    QCOMPARE(row->DeviceId, 18);
    QCOMPARE(row->ChannelId, -1);
}

// insert() puts a copy below the given row, raises Element by one and moves on to the device's
// next channel if there is one. This suits entering a device's channels one after another.
void TestDataMappings::insertAndRemove()
{
    DataMappingElements table;
    table.settingsDialog = store.get();
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    DataMappingElement first;
    first.Element = 4;
    first.DeviceId = 17;
    first.ChannelId = 40;
    table.add(first);
    DataMappingElement last = first;
    last.ChannelId = 42;
    table.add(last);

    QSignalSpy inserted(&table, &QAbstractItemModel::rowsInserted);
    // Row 0 has Element 4 and channel 40, so the copy at row 1 gets Element 5 and channel 41.
    DataMappingElement *copy = table.insert(0);
    QCOMPARE(inserted.last().at(1).toInt(), 1);
    QCOMPARE(copy->Element, 5);
    QCOMPARE(copy->ChannelId, 41);
    // The first insertion moved the row with channel 42 down to row 2. As 42 is the last channel
    // of type 6, the copy keeps it, while Element still goes from 4 to 5.
    copy = table.insert(2);
    QCOMPARE(copy->Element, 5);
    QCOMPARE(copy->ChannelId, 42);
    // With -1 there is no row to copy, so a default element goes to the top. Unlike add(), this
    // does not fill in the first device even though a context is set.
    copy = table.insert(-1);
    QCOMPARE(inserted.last().at(1).toInt(), 0);
    QCOMPARE(*copy, DataMappingElement());
    QCOMPARE(table.count(), 5);

    QSignalSpy removed(&table, &QAbstractItemModel::rowsRemoved);
    // Valid rows are 0 to 4. Both calls fall outside and must not announce a removal, since
    // nothing is removed.
    table.remove(-1);
    table.remove(5);
    QCOMPARE(removed.count(), 0);
    // This takes away the default row inserted at the top, so the original row with Element 4 is
    // first again. Four rows remain, and position 4 now gives null.
    table.remove(0);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(table.dataMappingElement(0)->Element, 4);
    QVERIFY(!table.dataMappingElement(4));
    QVERIFY(!table.dataMappingElement(-1));
}

// Exchanges two rows and announces it with a single dataChanged over both, across all columns.
void TestDataMappings::swap()
{
    DataMappingElements table;
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (int part = 1; part <= 3; ++part)
        table.add()->Part = part;
    QSignalSpy changed(&table, &QAbstractItemModel::dataChanged);
    table.swap(2, 1);
    QCOMPARE(table.dataMappingElement(1)->Part, 3);
    QCOMPARE(table.dataMappingElement(2)->Part, 2);
    QCOMPARE(changed.count(), 1);
    // The range must run from the smaller row to the larger one, whatever the order of the
    // arguments: swap(2, 1) reports row 1, column 0 to row 2, column 4.
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>(), table.index(1, 0));
    QCOMPARE(changed.at(0).at(1).value<QModelIndex>(), table.index(2, 4));
    // Row 3 does not exist in a table of three rows, so nothing is swapped and no signal follows.
    table.swap(3, 0);
    QCOMPARE(changed.count(), 1);
}

// Part and Element take whole numbers from 1 up, also as text. 0 and text that is not a number are
// refused, with the row unchanged and no signal.
void TestDataMappings::setDataPartElement()
{
    DataMappingElements table;
    table.add();
    QSignalSpy changed(&table, &QAbstractItemModel::dataChanged);
    QVERIFY(!table.setData(table.index(0, 0), 0));
    QVERIFY(!table.setData(table.index(0, 0), "many"));
    QCOMPARE(table.dataMappingElement(0)->Part, 1);
    QCOMPARE(changed.count(), 0);
    QVERIFY(table.setData(table.index(0, 1), "3"));
    QCOMPARE(table.dataMappingElement(0)->Element, 3);
    QCOMPARE(changed.count(), 1);
    // The reported range reaches the last column although only Element was edited, so views redraw
    // the rest of the row as well.
    QCOMPARE(changed.at(0).at(1).value<QModelIndex>(), table.index(0, 4));
    QVERIFY(!table.setData(QModelIndex(), 2));
}

// Setup, device and channel have to fit together, so choosing a setup may change the other two
// columns. A choice that cannot be met is refused as a whole.
void TestDataMappings::setDataSetup()
{
    DataMappingElements table;
    table.settingsDialog = store.get();
    table.add(); // device 17, channel 40
    // Setup 3 contains device 17, so the device is kept. Its text changes to "Stem A", because
    // with a setup chosen the name comes from the setup's entry for the device.
    QVERIFY(table.setData(table.index(0, 2), "North"));
    DataMappingElement *row = table.dataMappingElement(0);
    QCOMPARE(row->SetupId, 3);
    QCOMPARE(row->DeviceId, 17);
    QCOMPARE(table.data(table.index(0, 3)).toString(), QString("Stem A"));

    // A setup without the row's device: its first device and first channel.
    row->ChannelId = 41;
    // Setup 4 does not contain device 17, so its first entry, device 20, is taken. The channel
    // goes from 41 back to 40, although 41 would exist on device 20 too.
    QVERIFY(table.setData(table.index(0, 2), "south"));
    QCOMPARE(row->SetupId, 4);
    QCOMPARE(row->DeviceId, 20);
    QCOMPARE(row->ChannelId, 40);

    const DataMappingElement before = *row;
    // "Bare" exists but has no devices, and "Nowhere" does not exist. Both leave setup, device and
    // channel as they were.
    QVERIFY(!table.setData(table.index(0, 2), "Bare"));
    QVERIFY(!table.setData(table.index(0, 2), "Nowhere"));
    QCOMPARE(*row, before);

    // "None" clears only the setup. Device 20 stays, but its text returns to the form with Id,
    // category and type.
    QVERIFY(table.setData(table.index(0, 2), "None"));
    QCOMPARE(row->SetupId, -1);
    QCOMPARE(row->DeviceId, 20);
    QCOMPARE(table.data(table.index(0, 2)).toString(), QString("None"));
    QCOMPARE(table.data(table.index(0, 3)).toString(), QString("20 (Sensors > Dendrometer)"));
}

void TestDataMappings::setDataDevice()
{
    DataMappingElements table;
    table.settingsDialog = store.get();
    table.add();
    DataMappingElement *row = table.dataMappingElement(0);
    row->ChannelId = 42;
    // Without a setup the device is chosen by the same text that data() shows. Both devices have
    // type 6, so channel 42 is still valid and is kept rather than reset.
    QVERIFY(table.setData(table.index(0, 3), "20 (Sensors > Dendrometer)"));
    QCOMPARE(row->DeviceId, 20);
    QCOMPARE(row->ChannelId, 42);

    const DataMappingElement before = *row;
    // Device 18 exists, but its type has no channels, so there is nothing the row could map. No
    // device has Id 99.
    QVERIFY(!table.setData(table.index(0, 3), "18 (Sensors > Empty)"));
    QVERIFY(!table.setData(table.index(0, 3), "99"));
    QCOMPARE(*row, before);

    // With setup 4 chosen, only names from that setup count. "Anchor" is refused because device 18
    // has no channels, and "Stem A" because it belongs to setup 3.
    row->SetupId = 4;
    QVERIFY(table.setData(table.index(0, 3), "Stem B"));
    QCOMPARE(row->DeviceId, 20);
    QVERIFY(!table.setData(table.index(0, 3), "Anchor"));
    QVERIFY(!table.setData(table.index(0, 3), "Stem A"));
    QCOMPARE(row->DeviceId, 20);
}

// The name is looked up among the channels of the row's device, so "Battery" gives 42. An unknown
// name keeps the current channel.
void TestDataMappings::setDataChannel()
{
    DataMappingElements table;
    table.settingsDialog = store.get();
    table.add();
    QVERIFY(table.setData(table.index(0, 4), "Battery"));
    QCOMPARE(table.dataMappingElement(0)->ChannelId, 42);
    QVERIFY(!table.setData(table.index(0, 4), "Humidity"));
    QCOMPARE(table.dataMappingElement(0)->ChannelId, 42);
}

// Without a context, Ids cannot be turned into names, so those cells are empty, no choices are
// offered and names are refused. "None" needs no lookup and works in both directions.
void TestDataMappings::withoutContext()
{
    DataMappingElements table;
    table.add();
    DataMappingElement *row = table.add();
    row->SetupId = 3;
    row->DeviceId = 17;
    row->ChannelId = 40;
    QCOMPARE(table.data(table.index(0, 2)).toString(), QString("None"));
    QVERIFY(!table.data(table.index(1, 2)).isValid());
    QVERIFY(!table.data(table.index(1, 3)).isValid());
    QVERIFY(!table.data(table.index(1, 4)).isValid());
    for (int c = 0; c < 5; ++c)
        QVERIFY(table.comboBoxItems(table.index(1, c)).isEmpty());
    QVERIFY(!table.setData(table.index(1, 2), "North"));
    QVERIFY(!table.setData(table.index(1, 3), "Stem A"));
    QVERIFY(!table.setData(table.index(1, 4), "Diameter"));
    QVERIFY(table.setData(table.index(1, 2), "None"));
    QCOMPARE(row->SetupId, -1);
}

void TestDataMappings::choices()
{
    // User "ann" may write all setups.
    QVERIFY(StoreFixture::read(store->users, "<Users><User Id=\"1\" Username=\"ann\"/></Users>"));
    QVERIFY(StoreFixture::read(store->permissionTypes,
                               "<PermissionTypes><PermissionType Id=\"2\" Name=\"Setup\"/></PermissionTypes>"));
    // The braces make this an object; with parentheses the line could be read as a function
    // declaration.
    Authentication authentication{ClientConfig()};
    authentication.username = "ann";
    store->permissions.authentication = &authentication;
    QVERIFY(StoreFixture::read(store->permissions,
                               "<Permissions><Permission Id=\"1\" UserId=\"1\" PermissionTypeId=\"2\" ScopeId=\"0\" "
                               "ReadAccess=\"1\" WriteAccess=\"1\"/></Permissions>"));
    DataMappingElements table;
    table.settingsDialog = store.get();
    table.add();
    // "None" comes first and the setups follow by name, not in store order, which is North, south,
    // Bare.
    QCOMPARE(table.comboBoxItems(table.index(0, 2)), QStringList({"None", "Bare", "North", "south"}));
    QCOMPARE(table.comboBoxItems(table.index(0, 3)),
             QStringList({"17 (Sensors > Dendrometer)", "18 (Sensors > Empty)", "20 (Sensors > Dendrometer)"}));
    // Channels keep the order of the store, unlike setups and devices, which are sorted by their
    // text.
    QCOMPARE(table.comboBoxItems(table.index(0, 4)), QStringList({"Diameter", "Temperature", "Battery"}));
    QVERIFY(table.comboBoxItems(table.index(0, 0)).isEmpty());
    // Once a setup is chosen, the choices are the names of that setup's devices. "Anchor" comes
    // before "Stem B" although the store lists it later.
    table.dataMappingElement(0)->SetupId = 4;
    QCOMPARE(table.comboBoxItems(table.index(0, 3)), QStringList({"Anchor", "Stem B"}));

    // Write access to setup 4 alone: that name only, without "None".
    store->permissions.clear();
    QVERIFY(StoreFixture::read(store->permissions,
                               "<Permissions><Permission Id=\"1\" UserId=\"1\" PermissionTypeId=\"2\" ScopeId=\"4\" "
                               "ReadAccess=\"1\" WriteAccess=\"1\"/></Permissions>"));
    QCOMPARE(table.comboBoxItems(table.index(0, 2)), QStringList({"south"}));
    // The authentication is local to this function while the store lives until the next init(), so
    // the pointer is cleared before its target is gone.
    store->permissions.authentication = nullptr;
}

// Rows are written with an indent of two spaces inside the table element. An empty table still
// writes both tags and reads back successfully with no rows.
void TestDataMappings::tableXml()
{
    DataMappingElements empty;
    QCOMPARE(empty.stream(), QString("<DataMappingElements>\n</DataMappingElements>\n"));
    DataMappingElements readEmpty;
    QVERIFY(parseText(readEmpty, empty.stream()));
    QCOMPARE(readEmpty.count(), 0);

    DataMappingElements table;
    table.add()->Part = 2;
    DataMappingElement *row = table.add();
    row->SetupId = 3;
    row->DeviceId = 17;
    row->ChannelId = 41;
    QCOMPARE(table.stream(),
             QString("<DataMappingElements>\n"
                     "  <DataMappingElement Part=\"2\" Element=\"1\" SetupId=\"-1\" DeviceId=\"-1\" ChannelId=\"-1\">"
                     "</DataMappingElement>\n"
                     "  <DataMappingElement Part=\"1\" Element=\"1\" SetupId=\"3\" DeviceId=\"17\" ChannelId=\"41\">"
                     "</DataMappingElement>\n"
                     "</DataMappingElements>\n"));
    DataMappingElements read;
    QVERIFY(parseText(read, table.stream()));
    QVERIFY(read == table);

    // With a context the rows start on the first device; present attributes win.
    DataMappingElements withContext;
    withContext.settingsDialog = store.get();
    // Only Part is given, so the device is the one a new row starts with, 17, and Part is the
    // value from the text.
    QVERIFY(parseText(withContext, "<DataMappingElements><DataMappingElement Part=\"5\"/></DataMappingElements>"));
    QCOMPARE(withContext.dataMappingElement(0)->Part, 5);
    QCOMPARE(withContext.dataMappingElement(0)->DeviceId, 17);
}

// The second row is opened but not closed when the text ends, so only the finished one remains.
// The attached tester also checks that the signals sent while reading fit the rows.
void TestDataMappings::tableBrokenOff()
{
    DataMappingElements table;
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    parseText(table, "<DataMappingElements><DataMappingElement Part=\"2\"></DataMappingElement>"
                     "<DataMappingElement Part=\"3\">");
    QCOMPARE(table.count(), 1);
    QCOMPARE(table.dataMappingElement(0)->Part, 2);
}

// Shows which operations keep settingsDialog. Copy construction, assignment, init() and clear()
// leave it null, and only copy() preserves it, so code that assigns a table must set the context
// again before names can be shown.
void TestDataMappings::copiesDropContext()
{
    DataMappingElements table;
    table.settingsDialog = store.get();
    table.add();
    DataMappingElements copied(table);
    QVERIFY(!copied.settingsDialog);
    QVERIFY(copied == table);
    DataMappingElements assigned;
    assigned.settingsDialog = store.get();
    // The target had a context of its own, and assignment removes that too instead of keeping it.
    assigned = table;
    QVERIFY(!assigned.settingsDialog);
    DataMappingElements kept;
    kept.settingsDialog = store.get();
    // copy() takes over another table's rows but leaves the target's own context in place, which
    // suits a table already in use.
    kept.copy(table);
    QVERIFY(kept.settingsDialog);
    kept.init();
    QVERIFY(!kept.settingsDialog);
    table.clear();
    QVERIFY(!table.settingsDialog);
    QCOMPARE(table.count(), 0);
}

QTEST_GUILESS_MAIN(TestDataMappings)
#include "test_datamappings.moc"
