/*
 * Drives the settings page for device types through its widgets and compares three things with
 * what the tests expect: the widget contents, the records and pending-update lists in the store,
 * and the requests sent out. Each test builds its own Page, which loads the same four canned
 * replies and opens the page, so edits do not carry over from one test to the next. Input arrives
 * either as a user's action on a widget or as a service reply handed to parse(). A type has to be
 * selected before its channels can be checked, and a typed unit reaches the store only after a
 * pause or on leaving the channel, so the unit tests wait in real time.
 */
#include "cataloguefixture.h"
#include "settingspage.h"

// Device types page and its channel pane.
namespace {
// The order is neither by name nor reversed by accident of the ids: sorted by name these read 3,
// 2, 1, so a combo that used an id as a row would show the wrong category. Id 9 is absent, which
// is what keeps type 7 off the list.
const QByteArray categories = PageFixture::reply(
    "DeviceCategoriesGet",
    "<DeviceCategories><DeviceCategory Id=\"1\" Name=\"Pumps\"></DeviceCategory>"
    "<DeviceCategory Id=\"2\" Name=\"Gauges\"></DeviceCategory>"
    "<DeviceCategory Id=\"3\" Name=\"Bridges\"></DeviceCategory></DeviceCategories>");
// The word "dendrometer" stands only in Alpha's description, so a search for it proves that
// descriptions are searched. Alpha belongs to Gauges and Beta to Pumps; neither type's name
// contains its category's name.
const QByteArray types = PageFixture::reply(
    "DeviceTypesGet",
    "<DeviceTypes><DeviceType Id=\"5\" Name=\"Alpha\" Description=\"dendrometer\" DeviceCategoryId=\"2\"></DeviceType>"
    "<DeviceType Id=\"6\" Name=\"Beta\" Description=\"\" DeviceCategoryId=\"1\"></DeviceType>"
    "<DeviceType Id=\"7\" Name=\"Orphan\" Description=\"\" DeviceCategoryId=\"9\"></DeviceType></DeviceTypes>");
// Only ids 1 and 2 exist here, while channel 53 below refers to 7, the case of a data type that
// cannot be resolved.
const QByteArray dataTypes = PageFixture::reply(
    "ChannelDataTypesGet",
    "<ChannelDataTypes><ChannelDataType Id=\"1\" Name=\"Float\"></ChannelDataType>"
    "<ChannelDataType Id=\"2\" Name=\"Integer\"></ChannelDataType></ChannelDataTypes>");
// Id is unique over all the channels, while ChannelId starts again at 1 for each device type: 51
// and 61 both carry ChannelId 1. Requests and pending lists go by Id. Type 5's names are not in
// alphabetical order, so a sorted list would be noticed.
const QByteArray channels = PageFixture::reply(
    "ChannelsGet",
    "<Channels>"
    "<Channel Id=\"51\" ChannelId=\"1\" Name=\"Diameter\" Description=\"d\" DataTypeId=\"1\" DeviceTypeId=\"5\" Unit=\"mm\"></Channel>"
    "<Channel Id=\"52\" ChannelId=\"2\" Name=\"Temperature\" DataTypeId=\"1\" DeviceTypeId=\"5\" Unit=\"degC\"></Channel>"
    "<Channel Id=\"53\" ChannelId=\"3\" Name=\"Battery\" DataTypeId=\"7\" DeviceTypeId=\"5\" Unit=\"V\"></Channel>"
    "<Channel Id=\"61\" ChannelId=\"1\" Name=\"Flow\" DataTypeId=\"2\" DeviceTypeId=\"6\" Unit=\"\"></Channel>"
    "</Channels>");

// With scope 0 the rights hold for the device types in general. A device type's id narrows them to
// that one type, so rights("rw", 5) covers Alpha but not Beta.
QByteArray rights(QByteArray const &r, int scope = 0)
{
    return PageFixture::permission(1, 2, scope, r);
}

// The base class gets the replies first and the page is opened afterwards, so a test finds the
// list already filled. Tests that need other replies must use PageFixture directly and click the
// button themselves.
struct Page : PageFixture
{
    explicit Page(QByteArray const &permissions = rights("rwad"))
        : PageFixture(permissions, {categories, types, dataTypes, channels})
    {
        child<QToolButton>("m_deviceTypesToolButton")->click();
    }
    // The verdict on a unit is read from the feedback label's tooltip, which carries it as text:
    // "Valid unit" or "Invalid unit".
    QString unitTip() const { return child<QLabel>("m_deviceChannelsUnitFeedbackLabel")->toolTip(); }
};
}

// Qt Test runs the private slots in the order they are declared. A slot ending in _data is not a
// test: it fills the table for the slot of the same name without the ending, so both must be
// renamed together, or the test loses its rows.
class TestCataloguePagesDeviceTypes : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests. Fixing the default locale keeps locale-dependent formatting the
    // same on every machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void onlyTypesOfKnownCategories();
    void filterOn_data();
    void filterOn();
    void selectionShowsFirstChannel();
    void categoryCombo();
    void categoryChoicePends();
    void rightsOnTypeAndChannels_data();
    void rightsOnTypeAndChannels();
    void renameTypes();
    void channelRename_data();
    void channelRename();
    void channelRemoveShowsNewLast();
    void channelRequests();
    void addedTypeIsTheSelection_data();
    void addedTypeIsTheSelection();
    void unitMarks_data();
    void unitMarks();
    void unitStoredAfterPause();
    void unitGoesToChannelItWasTypedFor();
    void unitNotPendedWithoutWrite();
    void showingPendsNothing();
    void dataTypeChange_data();
    void dataTypeChange();
    void unknownDataTypeEmptyCombo();
    void createdTypeAndChannelSelected();
    void createdChannelReachesDevicesOfItsType();
    void searchAfterRenameRemoveAdd();
    void textsShownFromTheirBeginning();
    void renderPage();
};

// A type whose category is unknown is held back, not thrown away: type 7 arrives with the first
// replies, and shows up once category 9 is there, without being sent again.
void TestCataloguePagesDeviceTypes::onlyTypesOfKnownCategories()
{
    Page p;
    QCOMPARE(p.texts("m_deviceTypesListWidget"), (QStringList{"Alpha", "Beta"}));
    QVERIFY(p.parse({PageFixture::reply("DeviceCategoriesPost", "<DeviceCategory Id=\"9\" Name=\"Late\"></DeviceCategory>")}));
    // The page is opened again before the list is read, so the test does not claim that an open
    // page picks up a new category by itself.
    p.child<QToolButton>("m_deviceTypesToolButton")->click();
    QCOMPARE(p.texts("m_deviceTypesListWidget"), (QStringList{"Alpha", "Beta", "Orphan"}));
}

// The entries in "untick" are matched against the menu's action texts, and their three leading
// spaces are part of those texts. The search ignores case: "pump" finds Pumps and "DENDRO" finds
// dendrometer.
void TestCataloguePagesDeviceTypes::filterOn_data()
{
    QTest::addColumn<QStringList>("untick");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("all fields, by category") << QStringList{} << "pump" << QStringList{"Beta"};
    QTest::newRow("all fields, by description") << QStringList{} << "DENDRO" << QStringList{"Alpha"};
    QTest::newRow("category only") << QStringList{"   Name", "   Description"} << "pump" << QStringList{"Beta"};
    QTest::newRow("name only misses category") << QStringList{"   Category", "   Description"} << "pump"
                                              << QStringList{};
    // With no field ticked an empty search still lists everything, whereas in the next row a word
    // has no field left to match in and the list is empty, although both names contain an "a".
    QTest::newRow("nothing ticked, no word") << QStringList{"   Name", "   Category", "   Description"} << ""
                                             << QStringList{"Alpha", "Beta"};
    QTest::newRow("nothing ticked, a word") << QStringList{"   Name", "   Category", "   Description"} << "a"
                                            << QStringList{};
    // Each word must be found, but not all in one field: "alp" is in the name Alpha and "gaug" in
    // its category Gauges. Beta has neither.
    QTest::newRow("two words, two fields") << QStringList{} << "alp gaug" << QStringList{"Alpha"};
}

void TestCataloguePagesDeviceTypes::filterOn()
{
    QFETCH(QStringList, untick);
    QFETCH(QString, search);
    QFETCH(QStringList, listed);
    Page p;
    for (QString const &entry : untick) {
        // trigger() toggles the entry, so the check after it makes sure the entry was ticked to
        // begin with and is now off. Otherwise a row could pass with the wrong fields active.
        QAction *a = p.action("m_deviceTypesSortAndFilterToolButton", entry);
        a->trigger();
        QVERIFY(!a->isChecked());
    }
    // Clearing a field that is already empty would be no edit. For an empty search a "z" is typed
    // first and then removed, so the list really is filtered again with the fields as they are now
    // ticked.
    p.type("m_deviceTypesSearchLineEdit", search.isEmpty() ? QStringLiteral("z") : search);
    if (search.isEmpty())
        p.type("m_deviceTypesSearchLineEdit", QString());
    QCOMPARE(p.texts("m_deviceTypesListWidget"), listed);
}

void TestCataloguePagesDeviceTypes::selectionShowsFirstChannel()
{
    Page p;
    p.select("m_deviceTypesListWidget", QStringLiteral("Alpha"));
    QCOMPARE(p.child<QLabel>("m_deviceTypesIdLabel")->text(), QStringLiteral("Id: 5"));
    // Collection order, not sorted.
    QCOMPARE(p.texts("m_deviceChannelsListWidget"), (QStringList{"Diameter", "Temperature", "Battery"}));
    QCOMPARE(p.child<QListWidget>("m_deviceChannelsListWidget")->currentRow(), 0);
    QCOMPARE(p.child<QLineEdit>("m_deviceChannelsNameLineEdit")->text(), QStringLiteral("Diameter"));
    // The two labels show different numbers of the same channel: 51 is its Id, 1 its ChannelId.
    QCOMPARE(p.child<QLabel>("m_deviceChannelsIdLabel")->text(), QStringLiteral("Id: 51"));
    QCOMPARE(p.child<QLabel>("m_deviceChannelsChannelIdLabel")->text(), QStringLiteral("CID: 1"));
    QCOMPARE(p.child<QLineEdit>("m_deviceChannelsUnitLineEdit")->text(), QStringLiteral("mm"));
    QCOMPARE(p.child<QComboBox>("m_deviceChannelsDataTypeComboBox")->currentText(), QStringLiteral("Float"));
    QCOMPARE(p.child<QTextEdit>("m_deviceChannelsDescriptionTextEdit")->toPlainText(), QStringLiteral("d"));
    // Another type starts again at its first channel.
    p.child<QListWidget>("m_deviceChannelsListWidget")->setCurrentRow(2);
    // Row 2 was current in Alpha, and Beta has just one channel. Coming back to Alpha gives
    // Diameter and not Battery, so the row is not remembered per type.
    p.select("m_deviceTypesListWidget", QStringLiteral("Beta"));
    QCOMPARE(p.child<QLineEdit>("m_deviceChannelsNameLineEdit")->text(), QStringLiteral("Flow"));
    p.select("m_deviceTypesListWidget", QStringLiteral("Alpha"));
    QCOMPARE(p.child<QLineEdit>("m_deviceChannelsNameLineEdit")->text(), QStringLiteral("Diameter"));
}

void TestCataloguePagesDeviceTypes::categoryCombo()
{
    Page p;
    p.select("m_deviceTypesListWidget", QStringLiteral("Alpha"));
    QComboBox *combo = p.child<QComboBox>("m_deviceTypesCategoryComboBox");
    QStringList names;
    for (int i = 0; i < combo->count(); ++i)
        names.append(combo->itemText(i));
    // The combo is sorted by name, not in reply order. Alpha's category id 2 must therefore be
    // looked up and not used as a position: row 2 is Pumps, Gauges is row 1.
    QCOMPARE(names, (QStringList{"Bridges", "Gauges", "Pumps"}));
    QCOMPARE(combo->currentText(), QStringLiteral("Gauges"));
    QVERIFY(combo->isEnabled());
}

void TestCataloguePagesDeviceTypes::categoryChoicePends()
{
    Page p;
    p.select("m_deviceTypesListWidget", QStringLiteral("Alpha"));
    QComboBox *combo = p.child<QComboBox>("m_deviceTypesCategoryComboBox");
    combo->setCurrentIndex(combo->findText(QStringLiteral("Pumps")));
    // Qt emits activated() only for a user's choice, not for setCurrentIndex(), so the signal is
    // sent by hand. Without it the test would change the display but not make a choice.
    emit combo->activated(combo->currentIndex());
    QCOMPARE(p.store->deviceTypes.deviceTypeWithId(5)->DeviceCategoryId, 1);
    // The change is in the store at once, and the type's id is noted for sending.
    QCOMPARE(p.store->deviceTypesPendingUpdates, QList<int>{5});
}

// In these rows the editors follow the write right and the channel list follows the read right.
// The add and remove buttons need write that is not limited to one type, which is why they are off
// in the third row though the fields can be edited.
void TestCataloguePagesDeviceTypes::rightsOnTypeAndChannels_data()
{
    QTest::addColumn<QByteArray>("permissions");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("editorsEnabled");
    QTest::addColumn<bool>("channelListEnabled");
    QTest::addColumn<bool>("channelButtons");
    QTest::newRow("all rights") << rights("rw") << "Alpha" << true << true << true;
    QTest::newRow("read only") << rights("r") << "Alpha" << false << true << false;
    QTest::newRow("write on this type only") << rights("rw", 5) << "Alpha" << true << true << false;
    // Write without read leaves the name field empty but enabled: what may be shown and what may
    // be edited are decided separately.
    QTest::newRow("no read") << rights("w", 5) << "" << true << false << false;
}

void TestCataloguePagesDeviceTypes::rightsOnTypeAndChannels()
{
    QFETCH(QByteArray, permissions);
    QFETCH(QString, name);
    QFETCH(bool, editorsEnabled);
    QFETCH(bool, channelListEnabled);
    QFETCH(bool, channelButtons);
    Page p(permissions);
    p.select("m_deviceTypesListWidget", QStringLiteral("Alpha"));
    QCOMPARE(p.child<QLineEdit>("m_deviceTypesNameLineEdit")->text(), name);
    QCOMPARE(p.child<QLineEdit>("m_deviceTypesNameLineEdit")->isEnabled(), editorsEnabled);
    QCOMPARE(p.child<QComboBox>("m_deviceTypesCategoryComboBox")->isEnabled(), editorsEnabled);
    QCOMPARE(p.child<QLineEdit>("m_deviceChannelsUnitLineEdit")->isEnabled(), editorsEnabled);
    QCOMPARE(p.child<QListWidget>("m_deviceChannelsListWidget")->isEnabled(), channelListEnabled);
    QCOMPARE(p.child<QToolButton>("m_deviceChannelsAddToolButton")->isEnabled(), channelButtons);
    QCOMPARE(p.child<QToolButton>("m_deviceChannelsRemoveToolButton")->isEnabled(), channelButtons);
}

void TestCataloguePagesDeviceTypes::renameTypes()
{
    Page p;
    p.select("m_deviceTypesListWidget", QStringLiteral("Alpha"));
    // An emptied name is replaced by a default in the store, so a type is not left nameless.
    p.type("m_deviceTypesNameLineEdit", QString());
    QCOMPARE(p.store->deviceTypes.deviceTypeWithId(5)->Name, QStringLiteral("Device Type"));
    // Type 6 is already called Beta, so type 5 gets a number appended, and the field and the list
    // both show the changed name.
    p.type("m_deviceTypesNameLineEdit", QStringLiteral("Beta"));
    QCOMPARE(p.child<QLineEdit>("m_deviceTypesNameLineEdit")->text(), QStringLiteral("Beta 2"));
    QCOMPARE(p.texts("m_deviceTypesListWidget"), (QStringList{"Beta", "Beta 2"}));
    // Its own name pasted over itself: it does not count against itself.
    QLineEdit *name = p.child<QLineEdit>("m_deviceTypesNameLineEdit");
    // Replacing the selected text makes it one edit. Typed key by key, the field would pass
    // through shorter names, and the test would no longer be about a name meeting itself.
    name->selectAll();
    name->insert(QStringLiteral("Beta 2"));
    QCOMPARE(p.store->deviceTypes.deviceTypeWithId(5)->Name, QStringLiteral("Beta 2"));
    QCOMPARE(name->text(), QStringLiteral("Beta 2"));
    // Three renames leave one entry: an id that is already pending is not added a second time.
    QCOMPARE(p.store->deviceTypesPendingUpdates, QList<int>{5});
}

void TestCataloguePagesDeviceTypes::channelRename_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("emptied") << "" << "Channel";
    // Channel 53 of the same type has this name, so 51 gets the suffix. Names have to differ only
    // within one device type.
    QTest::newRow("name of a sibling") << "Battery" << "Battery 2";
    // Another device type may have a channel of that name.
    QTest::newRow("name in another type") << "Flow" << "Flow";
    // The edited channel does not count against itself.
    QTest::newRow("own name") << "Diameter" << "Diameter";
}

void TestCataloguePagesDeviceTypes::channelRename()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    Page p;
    p.select("m_deviceTypesListWidget", QStringLiteral("Alpha"));
    QLineEdit *name = p.child<QLineEdit>("m_deviceChannelsNameLineEdit");
    // Emptying goes through the fixture's typing helper. Other names are put in as a whole, so no
    // half-typed name is stored or compared with the siblings on the way.
    if (typed.isEmpty()) {
        p.type("m_deviceChannelsNameLineEdit", typed);
    } else {
        // Pasted over the whole field: one edit.
        name->selectAll();
        name->insert(typed);
    }
    QCOMPARE(p.store->channels.channelWithId(51)->Name, expected);
    QCOMPARE(p.child<QListWidget>("m_deviceChannelsListWidget")->currentItem()->text(), expected);
    // This holds for the "own name" row too: an edit pends the channel even when the text ends up
    // as it was.
    QCOMPARE(p.store->channelsPendingUpdates, QList<int>{51});

    // A second emptying: "Channel" is its own name, not taken.
    if (typed.isEmpty()) {
        p.type("m_deviceChannelsNameLineEdit", QString());
        QCOMPARE(p.store->channels.channelWithId(51)->Name, QStringLiteral("Channel"));
    }
}

void TestCataloguePagesDeviceTypes::channelRemoveShowsNewLast()
{
    Page p;
    p.select("m_deviceTypesListWidget", QStringLiteral("Alpha"));
    p.child<QListWidget>("m_deviceChannelsListWidget")->setCurrentRow(2);
    QCOMPARE(p.child<QLineEdit>("m_deviceChannelsNameLineEdit")->text(), QStringLiteral("Battery"));
    // The answer must be queued before the click, because the question is asked and answered while
    // the click is being handled.
    Prompt::Script script;
    script.answer(QMessageBox::Yes);
    p.child<QToolButton>("m_deviceChannelsRemoveToolButton")->click();
    QCOMPARE(script.shown().first().title, QStringLiteral("Remove channel"));
    QCOMPARE(script.shown().first().text,
             QStringLiteral("Are you sure you want to remove the channel?\n\nAll data from this channel will be "
                            "removed from all the devices."));
    // No is the default, so confirming by reflex does not delete the channel's data.
    QCOMPARE(script.shown().first().defaultButton, QMessageBox::No);
    // The request names the channel by its Id 53, not by its ChannelId 3.
    QVERIFY(p.expect("DELETE", QStringLiteral("Channels/53"), 1));
    QVERIFY(p.parse({PageFixture::reply("ChannelsDeleteWithId", "<Channel Id=\"53\"></Channel>")}));
    // Battery was the last row, 2. With it gone that row no longer exists, and the selection falls
    // to the new last row, 1, whose channel fills the fields.
    QCOMPARE(p.texts("m_deviceChannelsListWidget"), (QStringList{"Diameter", "Temperature"}));
    QCOMPARE(p.child<QLineEdit>("m_deviceChannelsNameLineEdit")->text(), QStringLiteral("Temperature"));
}

void TestCataloguePagesDeviceTypes::channelRequests()
{
    Page p;
    p.select("m_deviceTypesListWidget", QStringLiteral("Alpha"));
    p.child<QToolButton>("m_deviceChannelsAddToolButton")->click();
    QVERIFY(p.expect("POST", QStringLiteral("Channels"), 1));
    FakeRequest const post = p.requests("POST", QStringLiteral("Channels")).first();
    // The new channel's type travels in the query and not in the body, which is just the XML
    // declaration and a space. The strings are compared whole, so the order of the parameters
    // counts as well.
    QCOMPARE(post.rawQuery, QStringLiteral("deviceTypeId=5&app_key=test-application-key"));
    QCOMPARE(post.body, QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?> "));

    Prompt::Script script;
    // The answers are used up in order, one for each click. Two clicks but a single DELETE show
    // that No sends nothing.
    script.answer(QMessageBox::No);
    script.answer(QMessageBox::Yes);
    p.child<QToolButton>("m_deviceTypesRemoveToolButton")->click();
    p.child<QToolButton>("m_deviceTypesRemoveToolButton")->click();
    QCOMPARE(script.shown().first().title, QStringLiteral("Remove device type"));
    QCOMPARE(script.shown().first().text, QStringLiteral("Are you sure you want to remove the selected device type?"));
    QVERIFY(p.expect("DELETE", QStringLiteral("DeviceTypes/5"), 1));

    // Adding a type sends no category and no reference to the selected type: the query holds just
    // the application key.
    p.child<QToolButton>("m_deviceTypesAddToolButton")->click();
    QVERIFY(p.expect("POST", QStringLiteral("DeviceTypes"), 1));
    QCOMPARE(p.requests("POST", QStringLiteral("DeviceTypes")).first().rawQuery,
             QStringLiteral("app_key=test-application-key"));
    QCOMPARE(p.requests("POST", QStringLiteral("DeviceTypes")).first().body,
             QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?> "));
}

void TestCataloguePagesDeviceTypes::addedTypeIsTheSelection_data()
{
    QTest::addColumn<QString>("search");
    QTest::newRow("no search") << QString();
    // The new type matches no search word: the search goes.
    QTest::newRow("searched") << QStringLiteral("alp");
}

// "+" with a type selected: the service's new type, which has no name and no
// category yet, is listed and becomes the selection, so "-" removes it and
// not the type selected before.
void TestCataloguePagesDeviceTypes::addedTypeIsTheSelection()
{
    QFETCH(QString, search);
    Page p;
    auto *list = p.child<QListWidget>("m_deviceTypesListWidget");
    p.select("m_deviceTypesListWidget", QStringLiteral("Alpha"));
    if (!search.isEmpty())
        p.type("m_deviceTypesSearchLineEdit", search);
    // The search "alp" still matches Alpha, so in both rows the test goes on with type 5 selected.
    QCOMPARE(p.child<QLabel>("m_deviceTypesIdLabel")->text(), QStringLiteral("Id: 5"));
    // Gives -1 when there is no current item, so that a lost selection can be told from a new one.
    const auto currentId = [list] { return list->currentItem() ? SettingsPage::id(list->currentItem()) : -1; };

    p.child<QToolButton>("m_deviceTypesAddToolButton")->click();
    QVERIFY(p.expect("POST", QStringLiteral("DeviceTypes"), 1));
    // The wait ends as soon as the current id is no longer 5, which would also be so for -1 or for
    // Beta. The check on the created id below rules those out, along with 7, which is loaded but
    // not listed.
    QVERIFY(PageFixture::waitFor([&] { return currentId() != 5; }));
    const int created = currentId();
    QVERIFY(!QList<int>({-1, 5, 6, 7}).contains(created));
    QVERIFY(p.store->deviceTypes.deviceTypeWithId(created));
    // A list widget keeps its current item and its selected items separately, so both are
    // compared: the old row must not stay selected beside the new one.
    QCOMPARE(list->selectedItems(), QList<QListWidgetItem *>{list->currentItem()});
    QCOMPARE(p.child<QLabel>("m_deviceTypesIdLabel")->text(), QStringLiteral("Id: ") + QString::number(created));
    QCOMPARE(p.child<QLineEdit>("m_deviceTypesSearchLineEdit")->text(), QString());
    // Alpha, Beta and the new type. A search still in force would list fewer, and type 7 stays
    // hidden.
    QCOMPARE(list->count(), 3);

    Prompt::Script script;
    script.answer(QMessageBox::Yes);
    p.child<QToolButton>("m_deviceTypesRemoveToolButton")->click();
    QCOMPARE(script.shown().size(), 1);
    QVERIFY(p.expect("DELETE", QStringLiteral("DeviceTypes/") + QString::number(created), 1));
    QVERIFY(p.requests("DELETE", QStringLiteral("DeviceTypes/5")).isEmpty());
    QVERIFY(p.store->deviceTypes.deviceTypeWithId(5));

    // Logged in anew: a type the service holds without a category is
    // listed; one whose category is not known stays out.
    p.child<QToolButton>("m_deviceTypesAddToolButton")->click();
    // Requests add up over the whole test, so this second addition makes two.
    QVERIFY(p.expect("POST", QStringLiteral("DeviceTypes"), 2));
    // The service's own records are put into the next login's reply, so the type without a
    // category arrives in the form the service holds it, not in one made up for the test.
    QByteArray held;
    for (FakeOrganisation::Record const &record : p.f.service.organisation.records(QStringLiteral("DeviceTypes")))
        held += record.xml.toUtf8();
    // With nothing held, the second login would not test the type without a category at all.
    QVERIFY(!held.isEmpty());
    // A plain PageFixture is used because Page has a fixed set of replies, so the page has to be
    // opened by hand here.
    PageFixture again(rights("rwad"), {categories, PageFixture::reply("DeviceTypesGet", "<DeviceTypes><DeviceType Id=\"6\" Name=\"Beta\""
                                                                        " DeviceCategoryId=\"1\"></DeviceType><DeviceType Id=\"7\" Name=\"Orphan\""
                                                                        " DeviceCategoryId=\"9\"></DeviceType>" + held + "</DeviceTypes>")});
    again.child<QToolButton>("m_deviceTypesToolButton")->click();
    // Beta and one type from the service's records. Orphan is in the reply too, but its category 9
    // is not.
    QCOMPARE(again.child<QListWidget>("m_deviceTypesListWidget")->count(), 2);
    QVERIFY(again.item("m_deviceTypesListWidget", QStringLiteral("Beta")));
    QVERIFY(!again.item("m_deviceTypesListWidget", QStringLiteral("Orphan")));
}

void TestCataloguePagesDeviceTypes::unitMarks_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("valid");
    QTest::newRow("mm") << "mm" << true;
    // An empty unit, a dash and a blank between symbols all count as valid and are stored exactly
    // as typed.
    QTest::newRow("empty") << "" << true;
    QTest::newRow("dash") << "-" << true;
    QTest::newRow("blank inside") << "m m" << true;
    QTest::newRow("unknown symbol") << "qqq" << false;
    // The symbol m is known, so it is the exponent that makes this unit invalid.
    QTest::newRow("bad exponent") << "m^x" << false;
}

void TestCataloguePagesDeviceTypes::unitMarks()
{
    QFETCH(QString, unit);
    QFETCH(bool, valid);
    Page p;
    p.select("m_deviceTypesListWidget", QStringLiteral("Alpha"));
    p.type("m_deviceChannelsUnitLineEdit", unit);
    // The mark is checked without waiting: it follows the typing at once, while the store is
    // written only after the pause.
    QCOMPARE(p.unitTip(), valid ? QStringLiteral("Valid unit") : QStringLiteral("Invalid unit"));
    // Longer than the pause before a unit is stored, which these tests place between 300 and 700
    // ms. If that pause is lengthened, the waits of 700 ms must grow with it.
    QTest::qWait(700);
    // Stored as typed when valid; an invalid unit never reaches the channel.
    QCOMPARE(p.store->channels.channelWithId(51)->Unit, valid ? unit : QStringLiteral("mm"));
    // The "mm" row types the unit the channel already has and still expects it to be pending. For
    // an invalid unit nothing is pended and the old "mm" stays.
    QCOMPARE(p.store->channelsPendingUpdates, valid ? QList<int>{51} : QList<int>{});
}

void TestCataloguePagesDeviceTypes::unitStoredAfterPause()
{
    Page p;
    p.select("m_deviceTypesListWidget", QStringLiteral("Alpha"));
    p.type("m_deviceChannelsUnitLineEdit", QStringLiteral("um"));
    QTest::qWait(250);
    QCOMPARE(p.store->channels.channelWithId(51)->Unit, QStringLiteral("mm"));
    // Backspace and "m" lead back to "um": the text is the same, but the pause starts again. After
    // the next wait some 550 ms have gone by since the first typing but only 300 since the last
    // key, so nothing may be stored yet.
    QTest::keyClick(p.child<QLineEdit>("m_deviceChannelsUnitLineEdit"), Qt::Key_Backspace);
    QTest::keyClicks(p.child<QLineEdit>("m_deviceChannelsUnitLineEdit"), QStringLiteral("m"));
    // The pause counts from the last keystroke.
    QTest::qWait(300);
    QCOMPARE(p.store->channels.channelWithId(51)->Unit, QStringLiteral("mm"));
    QVERIFY(p.store->channelsPendingUpdates.isEmpty());
    // Polls for up to a second instead of sleeping for a fixed time, so a slow machine does not
    // fail the test. The pending entry appears together with the stored unit, not earlier.
    QVERIFY(PageFixture::waitFor([&] { return p.store->channels.channelWithId(51)->Unit == QLatin1String("um"); }, 1000));
    QCOMPARE(p.store->channelsPendingUpdates, QList<int>{51});
}

void TestCataloguePagesDeviceTypes::unitGoesToChannelItWasTypedFor()
{
    Page p;
    p.select("m_deviceTypesListWidget", QStringLiteral("Alpha"));
    p.type("m_deviceChannelsUnitLineEdit", QStringLiteral("cm"));
    // Left at once for another channel, then for another type.
    p.child<QListWidget>("m_deviceChannelsListWidget")->setCurrentRow(1);
    // No wait comes before this: leaving the channel stores its unit at once. Were it left to the
    // pause, the text could end up in whichever channel is current by then.
    QCOMPARE(p.store->channels.channelWithId(51)->Unit, QStringLiteral("cm"));
    p.type("m_deviceChannelsUnitLineEdit", QStringLiteral("K"));
    p.select("m_deviceTypesListWidget", QStringLiteral("Beta"));
    // Gives a late write time to happen. Channel 52 must have got "K", while 53 and 61, the latter
    // now on show, keep their own units.
    QTest::qWait(700);
    QCOMPARE(p.store->channels.channelWithId(52)->Unit, QStringLiteral("K"));
    QCOMPARE(p.store->channels.channelWithId(53)->Unit, QStringLiteral("V"));
    QCOMPARE(p.store->channels.channelWithId(61)->Unit, QString());
    QCOMPARE(p.store->channelsPendingUpdates, (QList<int>{51, 52}));
}

void TestCataloguePagesDeviceTypes::unitNotPendedWithoutWrite()
{
    // Write on all channels' types is not needed for the unit: the type's own.
    Page p(rights("rw", 6));
    p.select("m_deviceTypesListWidget", QStringLiteral("Beta"));
    p.type("m_deviceChannelsUnitLineEdit", QStringLiteral("l"));
    QTest::qWait(700);
    QCOMPARE(p.store->channelsPendingUpdates, QList<int>{61});
    // With read alone the field is disabled, so there is no typing that could pend anything.
    Page q(rights("r"));
    q.select("m_deviceTypesListWidget", QStringLiteral("Beta"));
    QVERIFY(!q.child<QLineEdit>("m_deviceChannelsUnitLineEdit")->isEnabled());
}

void TestCataloguePagesDeviceTypes::showingPendsNothing()
{
    Page p;
    p.select("m_deviceTypesListWidget", QStringLiteral("Alpha"));
    p.child<QListWidget>("m_deviceChannelsListWidget")->setCurrentRow(2);
    // Filling the fields changes their texts just as typing does. Waiting out the pause shows that
    // this does not start a delayed write of the unit either.
    QTest::qWait(700);
    QVERIFY(p.store->channelsPendingUpdates.isEmpty());
    QVERIFY(p.store->deviceTypesPendingUpdates.isEmpty());
    QCOMPARE(p.unitTip(), QStringLiteral("Valid unit"));
}

// The answers are kept as int because the table's column has that type. The other columns give the
// state afterwards: No leaves data type 1, Yes sets 2.
void TestCataloguePagesDeviceTypes::dataTypeChange_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no") << int(QMessageBox::No) << 1 << "Float";
    QTest::newRow("yes") << int(QMessageBox::Yes) << 2 << "Integer";
}

void TestCataloguePagesDeviceTypes::dataTypeChange()
{
    QFETCH(int, answer);
    QFETCH(int, dataType);
    QFETCH(QString, shown);
    Page p;
    p.select("m_deviceTypesListWidget", QStringLiteral("Alpha"));
    Prompt::Script script;
    script.answer(answer);
    QComboBox *combo = p.child<QComboBox>("m_deviceChannelsDataTypeComboBox");
    // The choice is already showing when the question comes up. After No the combo therefore has
    // to be set back to Float, which the comparison of its text checks.
    combo->setCurrentIndex(combo->findText(QStringLiteral("Integer")));
    emit combo->activated(combo->currentIndex());
    QCOMPARE(script.shown().size(), 1);
    QCOMPARE(script.shown().first().title, QStringLiteral("Change data type"));
    QCOMPARE(script.shown().first().text,
             QStringLiteral("Are you sure you want to change the data type? All existing data will be converted to "
                            "the new data type. This might result in loss of information."));
    QCOMPARE(p.store->channels.channelWithId(51)->DataTypeId, dataType);
    QCOMPARE(combo->currentText(), shown);
    QCOMPARE(p.store->channelsPendingUpdates, answer == QMessageBox::Yes ? QList<int>{51} : QList<int>{});
    // Choosing the type it already has asks nothing.
    emit combo->activated(combo->currentIndex());
    // Still the one question from before. In the "no" row this also shows that the combo was set
    // back properly, as it now offers the channel's own type.
    QCOMPARE(script.shown().size(), 1);
}

void TestCataloguePagesDeviceTypes::unknownDataTypeEmptyCombo()
{
    Page p;
    p.select("m_deviceTypesListWidget", QStringLiteral("Alpha"));
    p.child<QListWidget>("m_deviceChannelsListWidget")->setCurrentRow(2);
    // Battery's data type 7 is not among those loaded. The combo shows no choice, rather than a
    // wrong one, and gets no extra entry for it.
    QCOMPARE(p.child<QComboBox>("m_deviceChannelsDataTypeComboBox")->currentText(), QString());
    QCOMPARE(p.child<QComboBox>("m_deviceChannelsDataTypeComboBox")->count(), 2);
}

void TestCataloguePagesDeviceTypes::createdTypeAndChannelSelected()
{
    Page p;
    // The reply to a creation is enough to select the new type. The channel that follows names
    // type 8, so it can appear in the channel pane only because that type is now the selected one.
    QVERIFY(p.parse({PageFixture::reply("DeviceTypesPost",
                                        "<DeviceType Id=\"8\" Name=\"Gamma\" DeviceCategoryId=\"3\"></DeviceType>")}));
    QCOMPARE(p.child<QListWidget>("m_deviceTypesListWidget")->currentItem()->text(), QStringLiteral("Gamma"));
    QVERIFY(p.parse({PageFixture::reply("ChannelsPostWithDeviceTypeId",
                                        "<Channel Id=\"81\" Name=\"New\" DeviceTypeId=\"8\" DataTypeId=\"1\"></Channel>")}));
    QCOMPARE(p.child<QListWidget>("m_deviceChannelsListWidget")->currentItem()->text(), QStringLiteral("New"));
    QCOMPARE(p.child<QLabel>("m_deviceChannelsIdLabel")->text(), QStringLiteral("Id: 81"));
}

// A device holds its type's channels: one created for the type reaches the
// devices of that type at once, as a load would give it to them.
void TestCataloguePagesDeviceTypes::createdChannelReachesDevicesOfItsType()
{
    Page p;
    // The type comes before the device that refers to it. The device starts without channels,
    // since type 8 has none yet.
    QVERIFY(p.parse({PageFixture::reply("DeviceTypesPost",
                                        "<DeviceType Id=\"8\" Name=\"Gamma\" DeviceCategoryId=\"3\"></DeviceType>"),
                     PageFixture::reply("DevicesGet", "<Devices><Device Id=\"900\" Type=\"0\" DeviceTypeId=\"8\"></Device></Devices>")}));
    QVERIFY(p.store->devices.deviceWithId(900));
    QVERIFY(p.store->devices.deviceWithId(900)->channelIds.isEmpty());
    QVERIFY(p.parse({PageFixture::reply("ChannelsPostWithDeviceTypeId",
                                        "<Channel Id=\"81\" Name=\"New\" DeviceTypeId=\"8\" DataTypeId=\"1\"></Channel>")}));
    QCOMPARE(p.store->devices.deviceWithId(900)->channelIds, QList<int>({81}));
    // The device's values grow along with its channel ids, one for the one new channel.
    QCOMPARE(p.store->devices.deviceWithId(900)->values.size(), 1);
}

// The list keeps its items from one search keystroke to the next: after a
// rename, a removal and an addition every row still shows its own type, and
// only the current one is selected.
void TestCataloguePagesDeviceTypes::searchAfterRenameRemoveAdd()
{
    Page p;
    auto *list = p.child<QListWidget>("m_deviceTypesListWidget");
    auto *idLabel = p.child<QLabel>("m_deviceTypesIdLabel");
    // Each row is read as id and text together, so an item that was reused for another type but
    // kept its old text or id is caught.
    const auto rows = [list] {
        QStringList result;
        for (int i = 0; i < list->count(); ++i)
            result << QString::number(SettingsPage::id(list->item(i))) + QLatin1Char('=') + list->item(i)->text();
        return result;
    };
    const auto selected = [list] {
        QStringList result;
        for (QListWidgetItem *item : list->selectedItems())
            result << item->text();
        return result;
    };
    p.select("m_deviceTypesListWidget", QStringLiteral("Alpha"));
    p.type("m_deviceTypesSearchLineEdit", QStringLiteral("a"));
    QCOMPARE(rows(), (QStringList{"5=Alpha", "6=Beta"}));

    // Renamed to Zulu, the type still matches the search "a" through its category Gauges, and it
    // moves behind Beta in the sorted list.
    p.type("m_deviceTypesNameLineEdit", QStringLiteral("Zulu"));
    QCOMPARE(rows(), (QStringList{"6=Beta", "5=Zulu"}));
    p.type("m_deviceTypesSearchLineEdit", QStringLiteral("zu"));
    QCOMPARE(rows(), (QStringList{"5=Zulu"}));
    QCOMPARE(idLabel->text(), QStringLiteral("Id: 5"));

    // Beta is removed while the search hides it. Clearing the search must not bring its row back.
    QVERIFY(p.parse({PageFixture::reply("DeviceTypesDeleteWithId", "<DeviceType Id=\"6\"></DeviceType>")}));
    p.type("m_deviceTypesSearchLineEdit", QString());
    QCOMPARE(rows(), (QStringList{"5=Zulu"}));
    QCOMPARE(selected(), QStringList{"Zulu"});

    // The new type goes to its sorted place, before Zulu, and takes over the selection from type
    // 5.
    QVERIFY(p.parse({PageFixture::reply("DeviceTypesPost",
                                        "<DeviceType Id=\"8\" Name=\"Gamma\" DeviceCategoryId=\"3\"></DeviceType>")}));
    QCOMPARE(rows(), (QStringList{"8=Gamma", "5=Zulu"}));
    QCOMPARE(idLabel->text(), QStringLiteral("Id: 8"));

    // The current type searched away: nothing current, nothing selected.
    p.type("m_deviceTypesSearchLineEdit", QStringLiteral("ul"));
    QCOMPARE(rows(), (QStringList{"5=Zulu"}));
    QCOMPARE(list->currentItem(), nullptr);
    QCOMPARE(selected(), QStringList{});
    QCOMPARE(idLabel->text(), QStringLiteral("Id:"));
    QCOMPARE(p.child<QLineEdit>("m_deviceTypesNameLineEdit")->text(), QString());

    // The page still knows type 8 as its selection although the list had no current item, so the
    // type is selected again as soon as it is listed.
    p.type("m_deviceTypesSearchLineEdit", QString());
    QCOMPARE(rows(), (QStringList{"8=Gamma", "5=Zulu"}));
    QCOMPARE(selected(), QStringList{"Gamma"});
    QCOMPARE(idLabel->text(), QStringLiteral("Id: 8"));
    QCOMPARE(p.child<QLineEdit>("m_deviceTypesNameLineEdit")->text(), QStringLiteral("Gamma"));

    // Descending, then a rename: the list keeps that order itself.
    p.action("m_deviceTypesSortAndFilterToolButton", QStringLiteral("   Descending"))->trigger();
    QCOMPARE(rows(), (QStringList{"5=Zulu", "8=Gamma"}));
    // The name is free since type 6 was removed, so no number is added. In descending order Beta
    // stays below Zulu, while Zz belongs above it, so the second rename has to move the row.
    p.type("m_deviceTypesNameLineEdit", QStringLiteral("Beta"));
    QCOMPARE(rows(), (QStringList{"5=Zulu", "8=Beta"}));
    p.type("m_deviceTypesNameLineEdit", QStringLiteral("Zz"));
    QCOMPARE(rows(), (QStringList{"8=Zz", "5=Zulu"}));
}

void TestCataloguePagesDeviceTypes::textsShownFromTheirBeginning()
{
    Page p;
    // A small window, in which the name field has little room beside its neighbours.
    p.store->resize(800, 600);
    p.store->show();
    // Until the window is really on screen the layout may not have given the fields their final
    // sizes, and the width check at the end depends on them.
    QVERIFY(QTest::qWaitForWindowExposed(p.store.get()));
    p.select("m_deviceTypesListWidget", QStringLiteral("Alpha"));
    p.select("m_deviceChannelsListWidget", QStringLiteral("Temperature"));
    for (const char *name : {"m_deviceTypesNameLineEdit", "m_deviceChannelsNameLineEdit", "m_deviceChannelsUnitLineEdit"}) {
        QLineEdit *field = p.child<QLineEdit>(name);
        // In an empty field the cursor is at 0 anyway, so the comparison below would prove
        // nothing.
        QVERIFY2(!field->text().isEmpty(), name);
        // The cursor, and so the part of a long text the field shows, at the
        // start.
        QCOMPARE(field->cursorPosition(), 0);
    }
    QCOMPARE(p.child<QLineEdit>("m_deviceChannelsNameLineEdit")->text(), QStringLiteral("Temperature"));
    render(p.store.get(), QStringLiteral("page_devicetypes_800x600"));
    // The channel's name shows whole, with the field's frame and margins
    // beside it, however long the two id labels next to it read.
    QLineEdit *name = p.child<QLineEdit>("m_deviceChannelsNameLineEdit");
    // The width of the text in the field's own font, plus 12 pixels for frame and margins, so the
    // limit follows the font in use.
    int const needed = name->fontMetrics().horizontalAdvance(name->text()) + 12;
    QVERIFY2(name->width() >= needed, qPrintable(QStringLiteral("%1 < %2").arg(name->width()).arg(needed)));
}

void TestCataloguePagesDeviceTypes::renderPage()
{
    Page p;
    p.store->resize(1000, 650);
    p.store->show();
    p.select("m_deviceTypesListWidget", QStringLiteral("Alpha"));
    // An unknown unit is typed before rendering, so the picture includes the page's mark for an
    // invalid unit.
    p.type("m_deviceChannelsUnitLineEdit", QStringLiteral("qqq"));
    render(p.store.get(), QStringLiteral("page_devicetypes"));
    QCOMPARE(p.unitTip(), QStringLiteral("Invalid unit"));
}

// Supplies main() and runs the slots above. The moc file has to be included after the class
// because Q_OBJECT is used in a source file and not in a header; without it the class would not
// link.
QTEST_MAIN(TestCataloguePagesDeviceTypes)
#include "test_cataloguepages_devicetypes.moc"
