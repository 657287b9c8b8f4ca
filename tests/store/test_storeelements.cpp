/*
 * Feeds hand-built XML replies to a settings store through parseCombinedReplies and checks its
 * collections, its edit and duplicate state, and the requests a fake service recorded. Tests load
 * the mappings or integrations first, because an element table is attached to a record that is
 * already there. They then set an edit or duplicate id by hand, which starts them in the middle of
 * a round trip. Editors are answered by a replaced callback for data mappings and by scripted
 * prompts for integrations. Parsing and editing finish within the call, while writes travel
 * through the event loop, so expected requests are polled for and unwanted ones get a fixed wait.
 */
#include "storefixture.h"

#include "integration30mhzpush.h"
#include "integrationletsgrowpull.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QHeaderView>
#include <QListView>
#include <QTableView>
#include <QToolButton>

// Element tables of data mappings and integrations as the store receives
// them: whom they go to, the editing round trips and the duplicate.
namespace {
// Kept apart from reply() because one test builds a document with two wrappers, which reply()
// cannot do.
const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

// The attributes are pasted straight after the wrapper's name, so they must start with a space: "
// Id=\"22\"" on DataMappingElementsGet opens that element with Id 22, and the closing tag repeats
// the name alone. Content goes in unescaped and must already be well-formed XML.
QByteArray reply(QByteArray const &wrapper, QByteArray const &content, QByteArray const &wrapperAttributes = {})
{
    return declaration + "<QuorvaneReply><" + wrapper + wrapperAttributes + ">" + content + "</" + wrapper
        + "></QuorvaneReply>";
}

// Searches all descendants and gives null when none has both this type and this object name.
// Callers use the pointer at once, so the names have to match those in the forms.
template<class T>
T *child(QObject *store, const char *name)
{
    return store->findChild<T *>(QLatin1String(name));
}

// Runs the event loop in slices of 10 ms, since the store and the fake service make progress only
// while events are handled. A condition that holds at the start returns without handling any.
bool waitFor(std::function<bool()> condition, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < ms)
        QTest::qWait(10);
    // Asked once more after the loop, so a condition that turned true during the last slice still
    // counts. The condition can therefore run twice in a row and must not change anything.
    return condition();
}

// Mapping 21 has every field filled, so a copy of it can be checked field by field, and its
// "&amp;" shows whether text is unescaped on reading and escaped again on writing. Mapping 22 is
// mostly empty and serves as the other record, which a table must not reach by mistake.
const QByteArray dataMappingsXml =
    "<DataMappings>"
    "<DataMapping Id=\"21\" Identifier=\"greenhouse-a\" Description=\"North &amp; south\" Secure=\"0\""
    " UserName=\"feeder\" Password=\"pw\" LastContact=\"2026-03-04 05:06:07\" LastData=\"t=21\"></DataMapping>"
    "<DataMapping Id=\"22\" Identifier=\"greenhouse-b\" Description=\"\" Secure=\"1\" UserName=\"\" Password=\"\""
    " LastContact=\"\" LastData=\"\"></DataMapping>"
    "</DataMappings>";

// The table itself names no mapping; each test adds the id on the wrapper or on the table's tag.
// The rows differ in everything but SetupId, so a lost or swapped row can be told from the values
// left.
const QByteArray twoRows = "<DataMappingElements>"
                           "<DataMappingElement Part=\"1\" Element=\"2\" SetupId=\"3\" DeviceId=\"61\" ChannelId=\"31\">"
                           "</DataMappingElement>"
                           "<DataMappingElement Part=\"2\" Element=\"1\" SetupId=\"3\" DeviceId=\"62\" ChannelId=\"32\">"
                           "</DataMappingElement>"
                           "</DataMappingElements>";

// The two integrations are of different kinds, so a LetsGrow table that carries Id 31 is one of
// the wrong kind for its target.
const QByteArray integrationsXml =
    "<Integrations>"
    "<Integration Id=\"31\" Name=\"To 30MHz\" Enabled=\"1\" Type=\"5\" TriggerInterval=\"600\">"
    "<Integration30MHzPush SourceUser=\"su\" SourcePassword=\"sp\" TargetOrganisation=\"org\""
    " TargetAPIKey=\"key\" TimeShift=\"0\"></Integration30MHzPush></Integration>"
    "<Integration Id=\"32\" Name=\"From LetsGrow\" Enabled=\"0\" Type=\"3\" TriggerInterval=\"300\">"
    "<IntegrationLetsGrowPull SourceUser=\"\" SourcePassword=\"\" TargetUser=\"\" TargetPassword=\"\">"
    "</IntegrationLetsGrowPull></Integration>"
    "</Integrations>";

// Two rows whose ids the service numbered its own way.
QByteArray thirtyMHzTable(QByteArray const &attributes = " Id=\"31\"")
{
    // Ids 7 and 9 and IntegrationId 0 are values that a changed and accepted edit replaces with 0,
    // 1 and 31. A test can thus tell a table left as received from one the store has renumbered.
    // Passing empty attributes leaves the table without an id of its own.
    return "<Integration30MHzPushElements" + attributes + ">"
           "<Integration30MHzPushElement Id=\"7\" IntegrationId=\"0\" SourceSetupId=\"3\" SourceDeviceId=\"61\""
           " SourceChannelType=\"0\" SourceDeviceChannelId=\"31\" SourceDeviceTransformationId=\"-1\""
           " SourceDeviceTransformationChannelId=\"-1\" TargetCheckId=\"check-a\"></Integration30MHzPushElement>"
           "<Integration30MHzPushElement Id=\"9\" IntegrationId=\"0\" SourceSetupId=\"3\" SourceDeviceId=\"62\""
           " SourceChannelType=\"0\" SourceDeviceChannelId=\"32\" SourceDeviceTransformationId=\"-1\""
           " SourceDeviceTransformationChannelId=\"-1\" TargetCheckId=\"check-b\"></Integration30MHzPushElement>"
           "</Integration30MHzPushElements>";
}

// Integration 31 must be loaded and be a 30MHz push, as the cast result is used unchecked. The
// reference points into that integration, so take it again after a reload of the integrations.
Integration30MHzPushElements &thirtyMHzElements(SettingsDialog &store)
{
    return dynamic_cast<Integration30MHzPush *>(store.integrations.integrationWithId(31))->elements;
}

// The replies that give the logged-in "tester" every right on data mappings,
// as a user who may duplicate one has.
QList<QByteArray> dataMappingRights()
{
    // The three replies depend on each other by id: user 1 is "tester", permission type 8 is
    // "DataMappings", and the permission joins UserId 1 to PermissionTypeId 8. Callers append the
    // mappings with <<, so the rights stand before them in the same parse.
    return {reply("UsersGet", "<Users><User Id=\"1\" Username=\"tester\"></User></Users>"),
            reply("PermissionTypesGet", "<PermissionTypes><PermissionType Id=\"8\" Name=\"DataMappings\">"
                                        "</PermissionType></PermissionTypes>"),
            reply("PermissionsGet", "<Permissions><Permission Id=\"1\" UserId=\"1\" PermissionTypeId=\"8\" ScopeId=\"0\""
                                    " ReadAccess=\"1\" WriteAccess=\"1\" AddAccess=\"1\" RemoveAccess=\"1\">"
                                    "</Permission></Permissions>")};
}

// Both parts must match in full, so "DataMappings" does not find a request for
// "DataMappingElements/21". The result may be empty; callers wait until it is not before they use
// first().
QList<FakeRequest> requests(FakeService const &service, QByteArray const &method, QString const &resource)
{
    QList<FakeRequest> found;
    for (FakeRequest const &r : service.requests())
        if (r.method == method && r.resource == resource)
            found.append(r);
    return found;
}
}

// Each test builds its own fixture and store, so nothing carries over from one test or data row to
// the next. A slot ending in _data supplies the rows for the slot of the same name without that
// ending.
class TestStoreElements : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each test and each data row, hence before any store exists. Test
    // mode moves the standard paths to separate places, which keeps the user's own settings out of
    // the runs.
    void init() { QStandardPaths::setTestModeEnabled(true); }

    void dataMappingTableGoesToNamedMapping_data();
    void dataMappingTableGoesToNamedMapping();
    void dataMappingTableForAnotherMappingWhileEditing();
    void dataMappingEditAccepted();
    void dataMappingEditCancelled();
    void dataMappingRemovedWhileEditing();
    void dataMappingDuplicated();
    void dataMappingDuplicateOfRemovedSourceRefused();
    void integrationEditAccepted();
    void integrationEditRejected();
    void editAcceptedWithoutAChangeWritesNothing_data();
    void editAcceptedWithoutAChangeWritesNothing();
    void editOpensOnTableNotYetSaved_data();
    void editOpensOnTableNotYetSaved();
    void integrationTableIgnored_data();
    void integrationTableIgnored();
    void integrationDialogRunsAfterParse();
    void collectionsClearedOrMerged_data();
    void collectionsClearedOrMerged();
    void viewsShowTheStoreModels();
    void formImagesCompiledIn();
};

// The id may stand on the wrapper or on the table, and the first two rows try one each. In the
// other three no mapping may receive the rows, so both expected counts are 0.
void TestStoreElements::dataMappingTableGoesToNamedMapping_data()
{
    QTest::addColumn<QByteArray>("replyXml");
    QTest::addColumn<int>("rowsOf21");
    QTest::addColumn<int>("rowsOf22");
    QTest::newRow("wrapper names the mapping")
        << reply("DataMappingElementsGet", twoRows, " Id=\"22\"") << 0 << 2;
    // replace() changes its object in place, so it works on a copy of the constant. Only the
    // opening tag matches the searched text; the closing one has a slash after the bracket.
    QTest::newRow("table names the mapping")
        << reply("DataMappingElementsGetWithId", QByteArray(twoRows).replace("<DataMappingElements>",
                                                                             "<DataMappingElements Id=\"21\">"))
        << 2 << 0;
    QTest::newRow("unknown mapping") << reply("DataMappingElementsGet", twoRows, " Id=\"99\"") << 0 << 0;
    QTest::newRow("no mapping named") << reply("DataMappingElementsGet", twoRows) << 0 << 0;
    // The table and the id are good here, but the wrapper belongs to the reply that lists
    // mappings. Both mappings must also outlive this reply, since the test goes on to read their
    // rows.
    QTest::newRow("table of another reply") << reply("DataMappingsGet", twoRows, " Id=\"21\"") << 0 << 0;
}

// No edit is waiting, so the table goes straight into its mapping. The pending list has to stay
// empty: a table that came from the service is not a change to send back to it.
void TestStoreElements::dataMappingTableGoesToNamedMapping()
{
    QFETCH(QByteArray, replyXml);
    QFETCH(int, rowsOf21);
    QFETCH(int, rowsOf22);
    StoreFixture f;
    auto store = f.store(false);
    QVERIFY(store->parseCombinedReplies({reply("DataMappingsGet", dataMappingsXml)}));
    QVERIFY(store->parseCombinedReplies({replyXml}));
    QCOMPARE(store->dataMappings.dataMappingWithId(21)->elements.count(), rowsOf21);
    QCOMPARE(store->dataMappings.dataMappingWithId(22)->elements.count(), rowsOf22);
    QVERIFY(store->dataMappingElementsPendingUpdates.isEmpty());
    // Index 1 is the second row of the reply, with Part 2, device 62 and channel 32, so this
    // checks the order of rows as well as their fields.
    if (rowsOf22) {
        DataMappingElement *row = store->dataMappings.dataMappingWithId(22)->elements.dataMappingElement(1);
        QCOMPARE(row->Part, 2);
        QCOMPARE(row->DeviceId, 62);
        QCOMPARE(row->ChannelId, 32);
    }
}

void TestStoreElements::dataMappingTableForAnotherMappingWhileEditing()
{
    StoreFixture f;
    auto store = f.store(false);
    QVERIFY(store->parseCombinedReplies({reply("DataMappingsGet", dataMappingsXml)}));
    int opened = 0;
    // The comma expression counts the call and then accepts. The store must not call it here, and
    // any call would show up in the counter.
    store->dataMappingElementsEditor = [&](DataMappingElements *) { return ++opened, true; };
    // The edit waits for 21 while the reply below brings the table of 22, which is stored as usual
    // without ending that wait.
    store->dataMappingEditId = 21;
    QVERIFY(store->parseCombinedReplies({reply("DataMappingElementsGet", twoRows, " Id=\"22\"")}));
    QCOMPARE(opened, 0);
    QCOMPARE(store->dataMappings.dataMappingWithId(22)->elements.count(), 2);
    QCOMPARE(store->dataMappings.dataMappingWithId(21)->elements.count(), 0);
    // Still waiting for its own table.
    QCOMPARE(store->dataMappingEditId, 21);
}

// Follows an edit from the arriving table through the editor to the confirmed write. Afterwards
// the id is back at -1, the button enabled and the timer running, which is the state from which
// another edit can start.
void TestStoreElements::dataMappingEditAccepted()
{
    StoreFixture f;
    auto store = f.store(false);
    QVERIFY(store->parseCombinedReplies({reply("DataMappingsGet", dataMappingsXml)}));
    auto *edit = child<QToolButton>(store.get(), "m_dataMappingEditToolButton");
    store->dataMappingEditId = 21;
    // Disabling the button and stopping the timer puts the store in the state of a running edit.
    // Without these two lines the later checks would pass even if the store restored nothing.
    edit->setEnabled(false);
    store->dataMappingTimer.stop();
    int opened = 0;
    store->dataMappingElementsEditor = [&](DataMappingElements *table) {
        ++opened;
        // QCOMPARE cannot be used in a function that returns bool, so a wrong count is reported as
        // a cancelled edit, and the row count checked after the parse then fails.
        if (table->count() != 2)
            return false;
        // Takes away the row of device 61, which leaves the row of device 62 as the only one in
        // the written body.
        table->remove(0);
        return true;
    };
    // The editor opens and closes inside this call, so its effects can be checked right after it
    // without waiting.
    QVERIFY(store->parseCombinedReplies({reply("DataMappingElementsGet", twoRows, " Id=\"21\"")}));
    QCOMPARE(opened, 1);
    QCOMPARE(store->dataMappings.dataMappingWithId(21)->elements.count(), 1);
    QCOMPARE(store->dataMappingEditId, -1);
    QVERIFY(edit->isEnabled());
    QVERIFY(store->dataMappingTimer.isActive());

    // Written at once, and taken off when the service confirms it.
    QVERIFY(waitFor([&] { return !requests(f.service, "PUT", "DataMappingElements/21").isEmpty(); }));
    // Compared byte for byte, which pins the space after the declaration, the indentation, the
    // order of attributes and the closing line break. A change in how tables are written must be
    // made here too.
    QCOMPARE(requests(f.service, "PUT", "DataMappingElements/21").first().body,
             QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?> <DataMappingElements>\n"
                        "  <DataMappingElement Part=\"2\" Element=\"1\" SetupId=\"3\" DeviceId=\"62\" ChannelId=\"32\">"
                        "</DataMappingElement>\n"
                        "</DataMappingElements>\n"));
    QVERIFY(waitFor([&] { return store->dataMappingElementsPendingUpdates.isEmpty(); }));
}

// The mapping has no rows, the reply brings 2 and the editor removes 1 before it cancels. The
// count of 0 afterwards shows that neither the edited nor the fetched rows were kept. A rejected
// integration edit differs: there the fetched table stays.
void TestStoreElements::dataMappingEditCancelled()
{
    StoreFixture f;
    auto store = f.store(false);
    QVERIFY(store->parseCombinedReplies({reply("DataMappingsGet", dataMappingsXml)}));
    store->dataMappingEditId = 22;
    store->dataMappingTimer.stop();
    store->dataMappingElementsEditor = [](DataMappingElements *table) {
        table->remove(0);
        return false;
    };
    QVERIFY(store->parseCombinedReplies({reply("DataMappingElementsGet", twoRows, " Id=\"22\"")}));
    QCOMPARE(store->dataMappings.dataMappingWithId(22)->elements.count(), 0);
    QVERIFY(store->dataMappingElementsPendingUpdates.isEmpty());
    QCOMPARE(store->dataMappingEditId, -1);
    QVERIFY(store->dataMappingTimer.isActive());
    // An absent request cannot be polled for, so the event loop runs a while to let an unwanted
    // write reach the service before the list is read.
    QTest::qWait(100);
    QVERIFY(requests(f.service, "PUT", "DataMappingElements/22").isEmpty());
}

// The user accepts an edit whose mapping no longer exists. The change is dropped and nothing is
// marked for writing, yet the edit must still end properly, or the store would go on waiting for
// 21 with its timer stopped.
void TestStoreElements::dataMappingRemovedWhileEditing()
{
    StoreFixture f;
    auto store = f.store(false);
    QVERIFY(store->parseCombinedReplies({reply("DataMappingsGet", dataMappingsXml)}));
    store->dataMappingEditId = 21;
    store->dataMappingTimer.stop();
    // The lambda is kept inside the store itself, so it captures the plain pointer and leaves
    // ownership with the test.
    SettingsDialog *s = store.get();
    store->dataMappingElementsEditor = [s](DataMappingElements *) {
        // The service removes it while the user edits its table.
        s->parseCombinedReplies({reply("DataMappingsDeleteWithId", "<DataMapping Id=\"21\"></DataMapping>")});
        return true;
    };
    QVERIFY(store->parseCombinedReplies({reply("DataMappingElementsGet", twoRows, " Id=\"21\"")}));
    QCOMPARE(store->dataMappings.dataMappingWithId(21), nullptr);
    QVERIFY(store->dataMappingElementsPendingUpdates.isEmpty());
    QCOMPARE(store->dataMappingEditId, -1);
    QVERIFY(store->dataMappingTimer.isActive());
}

// The reply to the creation of mapping 40 starts the copying from 21. Its fields are copied at
// once, while its element table has to be fetched first; dataMappingDuplicateId carries the state
// through both steps, from 21 to 40 and at last to -1.
void TestStoreElements::dataMappingDuplicated()
{
    StoreFixture f;
    // Here the store asks for the table by itself, so the fake service must hold it and not just a
    // hand-fed reply. The table says Id 21, although its rows are meant for 40.
    f.service.organisation.add("DataMappingElements", QString::fromUtf8(QByteArray(twoRows).replace(
                                                          "<DataMappingElements>", "<DataMappingElements Id=\"21\">")));
    auto store = f.store(false);
    QVERIFY(store->parseCombinedReplies(dataMappingRights() << reply("DataMappingsGet", dataMappingsXml)));
    int opened = 0;
    // Set only to show that it stays unused: the fetched table goes to the copy without the user
    // being asked.
    store->dataMappingElementsEditor = [&](DataMappingElements *) { return ++opened, true; };
    auto *duplicate = child<QToolButton>(store.get(), "m_dataMappingDuplicateToolButton");
    auto *edit = child<QToolButton>(store.get(), "m_dataMappingEditToolButton");
    duplicate->setEnabled(false);
    store->dataMappingDuplicateId = 21;

    // The created record disagrees with the source on purpose, with Secure 1 against 0 and no
    // description. The checks below show that the source's values win, while the id and the
    // identifier stay those of the new mapping.
    QVERIFY(store->parseCombinedReplies(
        {reply("DataMappingsPost", "<DataMapping Id=\"40\" Identifier=\"greenhouse-c\" Secure=\"1\"></DataMapping>")}));
    DataMapping *copy = store->dataMappings.dataMappingWithId(40);
    QVERIFY(copy);
    QCOMPARE(copy->Identifier, QStringLiteral("greenhouse-c"));
    QCOMPARE(copy->Description, QStringLiteral("North & south"));
    QCOMPARE(copy->Secure, false);
    QCOMPARE(copy->UserName, QStringLiteral("feeder"));
    QCOMPARE(copy->Password, QStringLiteral("pw"));
    QCOMPARE(copy->LastContact, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    QCOMPARE(copy->LastData, QStringLiteral("t=21"));
    // The id no longer names the source but the copy, which now waits for the source's table to
    // arrive.
    QCOMPARE(store->dataMappingDuplicateId, 40);
    // The edit state is not touched.
    QCOMPARE(store->dataMappingEditId, -1);
    QVERIFY(edit->isEnabled());
    QVERIFY(store->dataMappingTimer.isActive());

    // The source's table comes, goes to the copy and is written under the
    // copy's id; the copied fields go with the mapping's own write.
    QVERIFY(waitFor([&] { return !requests(f.service, "PUT", "DataMappingElements/40").isEmpty(); }));
    // A single fetch is enough, and a second one would mean that the store had started the copying
    // twice.
    QCOMPARE(requests(f.service, "GET", "DataMappingElements/21").size(), 1);
    QCOMPARE(opened, 0);
    // Checked before copy is used again: if the wait had let a reload rebuild the mappings, the
    // old pointer would be invalid.
    QCOMPARE(copy, store->dataMappings.dataMappingWithId(40));
    QCOMPARE(copy->elements.count(), 2);
    QCOMPARE(store->dataMappingDuplicateId, -1);
    QVERIFY(duplicate->isEnabled());
    // The fetched table names 21, but it was fetched for the copy, so the source keeps the empty
    // table it had.
    QCOMPARE(store->dataMappings.dataMappingWithId(21)->elements.count(), 0);
    const QByteArray table = requests(f.service, "PUT", "DataMappingElements/40").first().body;
    QVERIFY2(table.contains("<DataMappingElement Part=\"2\" Element=\"1\" SetupId=\"3\" DeviceId=\"62\" ChannelId=\"32\">"),
             table.constData());

    // Fields and elements are written by separate requests, and this one goes to the resource
    // without an id. The elements' request being there says nothing about this one, hence a wait
    // of its own.
    QVERIFY(waitFor([&] { return !requests(f.service, "PUT", "DataMappings").isEmpty(); }));
    const QByteArray mapping = requests(f.service, "PUT", "DataMappings").first().body;
    QVERIFY2(mapping.contains("Id=\"40\"") && mapping.contains("Description=\"North &amp; south\"")
                 && mapping.contains("UserName=\"feeder\""),
             mapping.constData());
    QVERIFY(waitFor([&] {
        return store->dataMappingsPendingUpdates.isEmpty() && store->dataMappingElementsPendingUpdates.isEmpty();
    }));
}

// Mapping 99 is not loaded, as if the source had been removed after the duplicate was asked for.
// The new mapping already exists at the service, so it stays as sent, with Secure true and no
// description. A single warning names it, and the duplicate state is reset so that the button
// works again.
void TestStoreElements::dataMappingDuplicateOfRemovedSourceRefused()
{
    StoreFixture f;
    auto store = f.store(false);
    QVERIFY(store->parseCombinedReplies(dataMappingRights() << reply("DataMappingsGet", dataMappingsXml)));
    auto *duplicate = child<QToolButton>(store.get(), "m_dataMappingDuplicateToolButton");
    duplicate->setEnabled(false);
    store->dataMappingDuplicateId = 99;
    QVERIFY(store->parseCombinedReplies(
        {reply("DataMappingsPost", "<DataMapping Id=\"40\" Identifier=\"greenhouse-c\" Secure=\"1\"></DataMapping>")}));
    QCOMPARE(f.prompts.shown().size(), 1);
    QCOMPARE(f.prompts.shown().first().kind, Prompt::Kind::Warning);
    QVERIFY(f.prompts.shown().first().text.contains(QStringLiteral("greenhouse-c")));
    DataMapping *created = store->dataMappings.dataMappingWithId(40);
    QVERIFY(created);
    QCOMPARE(created->Secure, true);
    QCOMPARE(created->Description, QString());
    QCOMPARE(store->dataMappingDuplicateId, -1);
    QVERIFY(duplicate->isEnabled());
    QVERIFY(store->dataMappingsPendingUpdates.isEmpty());
    // Leaves time for an unwanted fetch, because without a source there is no table to ask for.
    QTest::qWait(100);
    QVERIFY(requests(f.service, "GET", "DataMappingElements/99").isEmpty());
}

// Runs the real elements dialog, unlike the data mapping tests with their replaced editor. The
// answer has to be registered before the parse, since the dialog opens and closes within that
// call.
void TestStoreElements::integrationEditAccepted()
{
    StoreFixture f;
    auto store = f.store(false);
    QVERIFY(store->parseCombinedReplies({reply("IntegrationsGet", integrationsXml)}));
    auto *edit = child<QToolButton>(store.get(), "m_integrationsEditToolButton");
    store->integrationsEditId = 31;
    edit->setEnabled(false);
    store->integrationsTimer.stop();
    // The picture goes under the directory given by the environment, or under the temporary one.
    // The subdirectory is made first because saving a picture does not create it, and the check on
    // rendered would then fail.
    const QString dir = qEnvironmentVariable("QUORVANE_TEST_OUTPUT", QDir::tempPath()) + QStringLiteral("/store");
    QDir().mkpath(dir);
    bool rendered = false;
    f.prompts.answer(QDialog::Accepted, [&](QDialog *dialog) {
        dialog->resize(900, 300);
        rendered = dialog->grab().save(dir + QStringLiteral("/integration_elements.png"));
        // The second row moved up: an edit to write.
        auto *view = child<QTableView>(dialog, "m_elementsTableView");
        // Making a row current does not emit clicked, which normally comes from the mouse. It is
        // emitted by hand so that whatever the dialog does on a click happens before the button is
        // used; click() has no effect on a disabled button.
        view->setCurrentIndex(view->model()->index(1, 0));
        emit view->clicked(view->currentIndex());
        child<QToolButton>(dialog, "m_moveUpToolButton")->click();
    });
    QVERIFY(store->parseCombinedReplies({reply("IntegrationElementsGetWithId", thirtyMHzTable())}));
    QVERIFY(rendered);
    QCOMPARE(f.prompts.shown().size(), 1);
    QCOMPARE(f.prompts.shown().first().kind, Prompt::Kind::Dialog);

    Integration30MHzPushElements &table = thirtyMHzElements(*store);
    QCOMPARE(table.elementList.size(), 2);
    // An accepted change numbers the rows by position and enters the owner's id. The row "check-b"
    // came second with Id 9 and IntegrationId 0, and after moving up it has Id 0 and IntegrationId
    // 31.
    for (int row = 0; row < 2; ++row) {
        QCOMPARE(table.element(row)->Id, row);
        QCOMPARE(table.element(row)->IntegrationId, 31);
    }
    QCOMPARE(table.element(0)->TargetCheckId, QStringLiteral("check-b"));
    QCOMPARE(table.element(1)->TargetCheckId, QStringLiteral("check-a"));
    QCOMPARE(store->integrationsEditId, -1);
    QVERIFY(edit->isEnabled());
    QVERIFY(store->integrationsTimer.isActive());

    QVERIFY(waitFor([&] { return !requests(f.service, "PUT", "IntegrationElements/31").isEmpty(); }));
    const QByteArray body = requests(f.service, "PUT", "IntegrationElements/31").first().body;
    // Device 62 directly behind Id 0 shows that both the new order and the new numbers reached the
    // service, not just the table in memory.
    QVERIFY2(body.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?> <Integration30MHzPushElements>\n"
                             "  <Integration30MHzPushElement Id=\"0\" IntegrationId=\"31\" SourceSetupId=\"3\" SourceDeviceId=\"62\""),
             body.constData());
    QVERIFY2(body.contains("<Integration30MHzPushElement Id=\"1\" IntegrationId=\"31\""), body.constData());
    QVERIFY(waitFor([&] { return store->integrationElementsPendingUpdates.isEmpty(); }));
}

// OK in an elements editor that changed nothing writes nothing, and the
// table stays as the service gave it.
void TestStoreElements::editAcceptedWithoutAChangeWritesNothing_data()
{
    QTest::addColumn<bool>("integration");
    QTest::newRow("data mapping elements") << false;
    QTest::newRow("integration elements") << true;
}

// Both kinds of editor count their call and accept without touching the table. The single opening
// is checked as well, because an editor that never ran would also write nothing.
void TestStoreElements::editAcceptedWithoutAChangeWritesNothing()
{
    QFETCH(bool, integration);
    StoreFixture f;
    auto store = f.store(false);
    int opened = 0;
    if (integration) {
        QVERIFY(store->parseCombinedReplies({reply("IntegrationsGet", integrationsXml)}));
        store->integrationsEditId = 31;
        f.prompts.answer(QDialog::Accepted, [&](QDialog *) { ++opened; });
        QVERIFY(store->parseCombinedReplies({reply("IntegrationElementsGetWithId", thirtyMHzTable())}));
        Integration30MHzPushElements &table = thirtyMHzElements(*store);
        QCOMPARE(table.elementList.size(), 2);
        // Still 7 and not 0: rows are renumbered only when the edit changed something, so an
        // untouched table keeps the service's ids.
        QCOMPARE(table.element(0)->Id, 7);
        QCOMPARE(table.element(1)->TargetCheckId, QStringLiteral("check-b"));
        QVERIFY(store->integrationElementsPendingUpdates.isEmpty());
    } else {
        QVERIFY(store->parseCombinedReplies({reply("DataMappingsGet", dataMappingsXml)}));
        store->dataMappingEditId = 21;
        store->dataMappingElementsEditor = [&](DataMappingElements *) { return ++opened, true; };
        QVERIFY(store->parseCombinedReplies({reply("DataMappingElementsGet", twoRows, " Id=\"21\"")}));
        QCOMPARE(store->dataMappings.dataMappingWithId(21)->elements.count(), 2);
        QVERIFY(store->dataMappingElementsPendingUpdates.isEmpty());
    }
    QCOMPARE(opened, 1);
    QTest::qWait(200);
    // Looks at all recorded requests and not just one resource, so a write sent anywhere fails the
    // test. Reads are allowed.
    for (FakeRequest const &request : f.service.requests())
        QVERIFY2(request.method == "GET", qPrintable(request.method + ' ' + request.path));
}

// A rejected dialog throws away its own changes but not the table that came with the reply. Its 2
// rows stay in the store with Ids 7 and 9, and nothing is marked for writing.
void TestStoreElements::integrationEditRejected()
{
    StoreFixture f;
    auto store = f.store(false);
    QVERIFY(store->parseCombinedReplies({reply("IntegrationsGet", integrationsXml)}));
    store->integrationsEditId = 31;
    store->integrationsTimer.stop();
    f.prompts.answer(QDialog::Rejected, [](QDialog *dialog) {
        // Whatever the user did in the dialog is dropped.
        if (auto *elements = dialog->findChild<QTableView *>())
            if (elements->model())
                elements->model()->removeRow(0);
    });
    // Closing without Cancel asks first.
    f.prompts.answer(QMessageBox::Yes);
    QVERIFY(store->parseCombinedReplies({reply("IntegrationElementsGetWithId", thirtyMHzTable())}));
    // The dialog comes first and the question about closing it second, in the order in which their
    // answers were registered.
    QCOMPARE(f.prompts.shown().size(), 2);
    QCOMPARE(f.prompts.shown().first().kind, Prompt::Kind::Dialog);
    // The table the reply brought stays, as the service numbered it.
    Integration30MHzPushElements &table = thirtyMHzElements(*store);
    QCOMPARE(table.elementList.size(), 2);
    QCOMPARE(table.element(0)->Id, 7);
    QCOMPARE(table.element(1)->Id, 9);
    QVERIFY(store->integrationElementsPendingUpdates.isEmpty());
    QCOMPARE(store->integrationsEditId, -1);
    QVERIFY(store->integrationsTimer.isActive());
    QTest::qWait(100);
    QVERIFY(requests(f.service, "PUT", "IntegrationElements/31").isEmpty());
}

// A table whose edit is still on its way (here: emptied) is edited on as it
// stands: the fetched copy may have been read before that edit.
void TestStoreElements::editOpensOnTableNotYetSaved_data()
{
    QTest::addColumn<bool>("integration");
    QTest::newRow("data mapping elements") << false;
    QTest::newRow("integration elements") << true;
}

// The variable rows records what the editor was shown. It must be 0, the emptied table, although
// the reply brings 2 rows; a value of -1 would mean that no editor opened.
void TestStoreElements::editOpensOnTableNotYetSaved()
{
    QFETCH(bool, integration);
    StoreFixture f;
    // The table's write-back stays unanswered.
    f.service.setFault(QStringLiteral(".*Elements/.*"), FakeFault{FakeFault::NeverAnswer, 0, -1});
    // The fault is in place before the store exists, so no write gets an answer. An answered write
    // would clear the pending mark, and the case under test would be gone.
    auto store = f.store(false);
    int rows = -1;
    if (integration) {
        QVERIFY(store->parseCombinedReplies({reply("IntegrationsGet", integrationsXml)}));
        // The integration has just been loaded with no elements, so marking it as pending makes it
        // look like a table the user emptied and the service has not yet confirmed.
        store->integrationElementsPendingUpdates = {31};
        store->integrationsEditId = 31;
        f.prompts.answer(QDialog::Rejected, [&](QDialog *dialog) {
            rows = child<QTableView>(dialog, "m_elementsTableView")->model()->rowCount();
        });
        QVERIFY(store->parseCombinedReplies({reply("IntegrationElementsGetWithId", thirtyMHzTable())}));
        // Neither the reply nor the rejected dialog may touch the unsaved edit: the table stays
        // empty and 31 stays marked, so the write is still due.
        QCOMPARE(thirtyMHzElements(*store).elementList.size(), 0);
        QCOMPARE(store->integrationElementsPendingUpdates, QList<int>({31}));
    } else {
        QVERIFY(store->parseCombinedReplies({reply("DataMappingsGet", dataMappingsXml)}));
        store->dataMappingElementsPendingUpdates = {21};
        store->dataMappingEditId = 21;
        // Assigns the count first and then returns false, which cancels the edit without changing
        // the table.
        store->dataMappingElementsEditor = [&](DataMappingElements *table) { return rows = table->count(), false; };
        QVERIFY(store->parseCombinedReplies({reply("DataMappingElementsGet", twoRows, " Id=\"21\"")}));
        QCOMPARE(store->dataMappings.dataMappingWithId(21)->elements.count(), 0);
        QCOMPARE(store->dataMappingElementsPendingUpdates, QList<int>({21}));
    }
    QCOMPARE(rows, 0);
}

// Each row breaks one condition for opening the editor: an edit must be waiting, the reply must
// not name another integration, the table must be of the integration's kind, and that integration
// must exist.
void TestStoreElements::integrationTableIgnored_data()
{
    QTest::addColumn<int>("editId");
    QTest::addColumn<QByteArray>("replyXml");
    // The table names integration 31, which is loaded, but no edit waits for it. Data mapping
    // tables are stored even then; those of integrations are not.
    QTest::newRow("no edit asked") << -1 << reply("IntegrationElementsGetWithId", thirtyMHzTable());
    QTest::newRow("table of another integration")
        << 31 << reply("IntegrationElementsGetWithId", thirtyMHzTable(" Id=\"32\""));
    // The table has no id of its own here, so the 32 on the wrapper decides against the edit that
    // waits for 31.
    QTest::newRow("wrapper names another integration")
        << 31 << reply("IntegrationElementsGetWithId", thirtyMHzTable(QByteArray()), " Id=\"32\"");
    QTest::newRow("table of another kind")
        << 31 << reply("IntegrationElementsGetWithId",
                       "<IntegrationLetsGrowPullElements Id=\"31\"></IntegrationLetsGrowPullElements>");
    // Neither the wrapper nor the table names an integration, so only the waiting edit could tell
    // whose table it is, and no integration with id 77 is loaded.
    QTest::newRow("edited integration gone") << 77 << reply("IntegrationElementsGetWithId", thirtyMHzTable(QByteArray()));
}

// Ignoring a table must not end the edit. The id keeps the value it had, so the right table can
// still arrive later.
void TestStoreElements::integrationTableIgnored()
{
    QFETCH(int, editId);
    QFETCH(QByteArray, replyXml);
    StoreFixture f;
    auto store = f.store(false);
    QVERIFY(store->parseCombinedReplies({reply("IntegrationsGet", integrationsXml)}));
    store->integrationsEditId = editId;
    QVERIFY(store->parseCombinedReplies({replyXml}));
    QVERIFY(f.prompts.shown().isEmpty());
    QCOMPARE(thirtyMHzElements(*store).elementList.size(), 0);
    QCOMPARE(store->integrationsEditId, editId);
    QVERIFY(store->integrationElementsPendingUpdates.isEmpty());
}

// The dialog runs an event loop of its own, and other replies may be handled in it. The store
// therefore finishes the document before it opens the dialog, and afterwards looks whether the
// integration is still there.
void TestStoreElements::integrationDialogRunsAfterParse()
{
    StoreFixture f;
    auto store = f.store(false);
    QVERIFY(store->parseCombinedReplies({reply("IntegrationsGet", integrationsXml)}));
    store->integrationsEditId = 31;
    // A write waiting for confirmation, which the second half of the document below brings.
    // Whether the mark is gone when the dialog opens shows how far the parse had got.
    store->dataMappingsPendingUpdates = {21};
    SettingsDialog *s = store.get();
    bool ackBeforeDialog = false;
    f.prompts.answer(QDialog::Accepted, [&](QDialog *) {
        // The rest of the reply that brought the table is applied already.
        ackBeforeDialog = s->dataMappingsPendingUpdates.isEmpty();
        // A reload while the dialog is open drops the integration.
        s->parseCombinedReplies({reply("IntegrationsGet", "<Integrations><Integration Id=\"32\" Name=\"From LetsGrow\""
                                                          " Type=\"3\"></Integration></Integrations>")});
    });
    // The table stands before the confirmation on purpose. If the dialog opened as soon as the
    // table was read, 21 would still be pending and ackBeforeDialog would stay false.
    const QByteArray document = declaration + "<QuorvaneReply><IntegrationElementsGetWithId>" + thirtyMHzTable()
        + "</IntegrationElementsGetWithId><DataMappingsPut><DataMapping Id=\"21\"></DataMapping></DataMappingsPut>"
          "</QuorvaneReply>";
    QVERIFY(store->parseCombinedReplies({document}));
    QCOMPARE(f.prompts.shown().size(), 1);
    QVERIFY(ackBeforeDialog);
    QCOMPARE(store->integrations.integrationWithId(31), nullptr);
    QVERIFY(store->integrations.integrationWithId(32));
    // The dialog was accepted, but 31 vanished in the reload, so there is nothing to write; the
    // edit is ended all the same.
    QVERIFY(store->integrationElementsPendingUpdates.isEmpty());
    QCOMPARE(store->integrationsEditId, -1);
    QVERIFY(store->integrationsTimer.isActive());
}

// States for each collection what a second reply does to the records of the first: with cleared it
// replaces them, without it the new records are added to them. A reply of the second kind must not
// be taken as the full list.
void TestStoreElements::collectionsClearedOrMerged_data()
{
    QTest::addColumn<QByteArray>("wrapper");
    QTest::addColumn<QByteArray>("collection");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<bool>("cleared");
    // Each row's record element takes "%1" as its Id, and its name or key.
    const QList<std::tuple<const char *, const char *, const char *, bool>> rows = {
        {"UsersGet", "Users", "<User Id=\"%1\" Username=\"u%1\"></User>", true},
        {"PermissionsGet", "Permissions", "<Permission Id=\"%1\" UserId=\"1\" PermissionTypeId=\"5\"></Permission>", true},
        {"NotificationsGet", "Notifications",
         "<Notification Id=\"%1\" UserId=\"1\" Status=\"enabled\" SourceType=\"0\" TriggerType=\"0\">"
         "<NotificationSourceServerLog></NotificationSourceServerLog><NotificationTriggerMessage>"
         "</NotificationTriggerMessage></Notification>", true},
        {"DeviceCategoriesGet", "DeviceCategories", "<DeviceCategory Id=\"%1\" Name=\"c%1\"></DeviceCategory>", true},
        {"DeviceTypesGet", "DeviceTypes", "<DeviceType Id=\"%1\" Name=\"t%1\"></DeviceType>", true},
        {"ChannelsGet", "Channels", "<Channel Id=\"%1\" Name=\"ch%1\" DeviceTypeId=\"1\"></Channel>", true},
        {"PlantTypesGet", "PlantTypes", "<PlantType Id=\"%1\" CommonName=\"p%1\" ScientificName=\"s%1\"></PlantType>", true},
        {"SetupsGet", "Setups", "<Setup Id=\"%1\" Name=\"s%1\"></Setup>", true},
        {"ParticleDevicesGet", "ParticleDevices", "<ParticleDevice Id=\"%1\" Identifier=\"p%1\"></ParticleDevice>", true},
        {"DataMappingsGet", "DataMappings", "<DataMapping Id=\"%1\" Identifier=\"m%1\"></DataMapping>", true},
        {"IntegrationsGet", "Integrations", "<Integration Id=\"%1\" Name=\"i%1\" Type=\"3\"></Integration>", true},
        {"DevicesGet", "Devices", "<Device Id=\"%1\" DeviceTypeId=\"1\"></Device>", false},
        {"PlantsGet", "Plants", "<Plant Id=\"%1\" Name=\"p%1\"></Plant>", false},
        {"SetupDevicesGet", "SetupDevices", "<SetupDevice Id=\"%1\" SetupId=\"3\" DeviceId=\"%1\"></SetupDevice>", false},
        {"SetupGatewaysGet", "SetupGateways", "<SetupGateway Id=\"%1\" SetupDeviceId=\"%1\"></SetupGateway>", false},
        {"SetupNodesGet", "SetupNodes", "<SetupNode Id=\"%1\" SetupGatewayId=\"1\"></SetupNode>", false},
        {"SetupSensorsGet", "SetupSensors", "<SetupSensor Id=\"%1\" SetupNodeId=\"1\"></SetupSensor>", false},
        {"SetupModelsGet", "SetupModels", "<SetupModel Id=\"%1\" SetupId=\"3\" ModelId=\"%1\"></SetupModel>", false},
        {"DashboardsGet", "Dashboards", "<Dashboard Id=\"%1\" SetupId=\"3\"></Dashboard>", false},
    };
    // QFETCH needs the exact type of a column, so the plain strings of the table are turned into
    // QByteArray here. The wrapper also serves as the name of the data row.
    for (auto const &[wrapper, collection, record, cleared] : rows)
        QTest::newRow(wrapper) << QByteArray(wrapper) << QByteArray(collection) << QByteArray(record) << cleared;
}

void TestStoreElements::collectionsClearedOrMerged()
{
    QFETCH(QByteArray, wrapper);
    QFETCH(QByteArray, collection);
    QFETCH(QByteArray, record);
    QFETCH(bool, cleared);
    StoreFixture f;
    auto store = f.store(false);
    SettingsDialog &s = *store;
    // The collections have no common lookup, so each name is paired with a small function that
    // asks the right one. A new row in the data function needs an entry here under the same
    // collection name.
    const QHash<QByteArray, std::function<bool(int)>> holds = {
        {"Users", [&](int id) { return s.users.userWithId(id) != nullptr; }},
        {"Permissions", [&](int id) { return s.permissions.permissionWithId(id) != nullptr; }},
        {"Notifications", [&](int id) { return s.notifications.notificationWithId(id) != nullptr; }},
        {"DeviceCategories", [&](int id) { return s.deviceCategories.deviceCategoryWithId(id) != nullptr; }},
        {"DeviceTypes", [&](int id) { return s.deviceTypes.deviceTypeWithId(id) != nullptr; }},
        {"Channels", [&](int id) { return s.channels.channelWithId(id) != nullptr; }},
        {"PlantTypes", [&](int id) { return s.plantTypes.plantTypeWithId(id) != nullptr; }},
        {"Setups", [&](int id) { return s.setups.setupWithId(id) != nullptr; }},
        {"ParticleDevices", [&](int id) { return s.particleDevices.particleDeviceWithId(id) != nullptr; }},
        {"DataMappings", [&](int id) { return s.dataMappings.dataMappingWithId(id) != nullptr; }},
        {"Integrations", [&](int id) { return s.integrations.integrationWithId(id) != nullptr; }},
        {"Devices", [&](int id) { return s.devices.deviceWithId(id) != nullptr; }},
        {"Plants", [&](int id) { return s.plants.plantWithId(id) != nullptr; }},
        {"SetupDevices", [&](int id) { return s.setupDevices.setupDeviceWithId(id) != nullptr; }},
        {"SetupGateways", [&](int id) { return s.setupGateways.withId(id) != nullptr; }},
        {"SetupNodes", [&](int id) { return s.setupNodes.withId(id) != nullptr; }},
        {"SetupSensors", [&](int id) { return s.setupSensors.withId(id) != nullptr; }},
        {"SetupModels", [&](int id) { return s.setupModels.setupModelWithId(id) != nullptr; }},
        {"Dashboards", [&](int id) { return s.dashboards.dashboardWithId(id) != nullptr; }},
    };
    // A constant hash answers an unknown key with an empty function, and calling that throws. This
    // check turns a missing entry into a plain failure.
    QVERIFY(holds.contains(collection));
    // arg() fills in every "%1" at once: for id 2 the setup device gets both Id 2 and DeviceId 2.
    // The detour through QString is needed because QByteArray has no arg().
    auto body = [&](int id) {
        return reply(wrapper, "<" + collection + ">" + QString::fromUtf8(record).arg(id).toUtf8() + "</" + collection + ">");
    };
    QVERIFY(store->parseCombinedReplies({body(1)}));
    QVERIFY(holds[collection](1));
    QVERIFY(store->parseCombinedReplies({body(2)}));
    QVERIFY(holds[collection](2));
    // For users, record 1 is gone once the reply with record 2 is in; for devices both are held.
    // The check before this one makes sure that the second reply was read at all.
    QCOMPARE(holds[collection](1), !cleared);
}

// Checks how the form is tied to the store's models, first the fixed set-up and then the behaviour
// while replies come in.
void TestStoreElements::viewsShowTheStoreModels()
{
    StoreFixture f;
    auto store = f.store(false);
    auto *notifications = child<QTableView>(store.get(), "m_notificationsTableView");
    // QCOMPARE wants both sides of the same type, hence the cast of the proxy to its base class
    // here and in similar checks.
    QCOMPARE(notifications->model(), static_cast<QAbstractItemModel *>(&store->notificationsSortFilterProxyModel));
    QCOMPARE(store->notificationsSortFilterProxyModel.sourceModel(),
             static_cast<QAbstractItemModel *>(&store->notifications));
    QHeaderView *header = notifications->horizontalHeader();
    // The ids take the width they need; the icon columns are fixed.
    QCOMPARE(header->sectionResizeMode(0), QHeaderView::ResizeToContents);
    for (int column : {1, 2, 5, 6})
        QCOMPARE(header->sectionResizeMode(column), QHeaderView::Fixed);
    // These two columns share the width left over by the others, so they follow when the window is
    // resized.
    for (int column : {3, 4})
        QCOMPARE(header->sectionResizeMode(column), QHeaderView::Stretch);

    auto *permissions = child<QTableView>(store.get(), "m_usersPermissionsTableView");
    for (int column : {0, 1})
        QCOMPARE(permissions->itemDelegateForColumn(column),
                 static_cast<QAbstractItemDelegate *>(&store->permissionsComboBoxDelegate));

    auto *log = child<QListView>(store.get(), "m_particleLogListView");
    QCOMPARE(log->model(), static_cast<QAbstractItemModel *>(&store->particleDeviceLogSortFilterProxy));
    QCOMPARE(store->particleDeviceLogSortFilterProxy.sourceModel(),
             static_cast<QAbstractItemModel *>(&store->particleDeviceLogModel));
    // The filter is compared with its button and not with a fixed value, as for the three buttons
    // after it. What matters is that both agree from the start, whichever way the form sets them.
    QCOMPARE(store->particleDeviceLogSortFilterProxy.showInfo(),
             child<QToolButton>(store.get(), "m_particleLogInfoToolButton")->isChecked());
    QCOMPARE(store->particleDeviceLogSortFilterProxy.showWarning(),
             child<QToolButton>(store.get(), "m_particleLogWarningToolButton")->isChecked());
    QCOMPARE(store->particleDeviceLogSortFilterProxy.showError(),
             child<QToolButton>(store.get(), "m_particleLogErrorToolButton")->isChecked());
    QCOMPARE(store->particleDeviceLogSortFilterProxy.showDebug(),
             child<QToolButton>(store.get(), "m_particleLogDebugToolButton")->isChecked());
    QCOMPARE(store->particleDeviceLogSortFilterProxy.sortOrder(), Qt::DescendingOrder);

    // The models behave through loads and log replies.
    QAbstractItemModelTester notificationsTester(&store->notificationsSortFilterProxyModel,
                                                 QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester logTester(&store->particleDeviceLogSortFilterProxy,
                                       QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(store->parseCombinedReplies(
        {reply("NotificationsGet",
               "<Notifications><Notification Id=\"5\" UserId=\"0\" Status=\"enabled\" SourceType=\"0\""
               " TriggerType=\"0\" ByMail=\"1\" ByDailyMail=\"0\" BySms=\"0\"><NotificationSourceServerLog>"
               "</NotificationSourceServerLog><NotificationTriggerMessage></NotificationTriggerMessage>"
               "</Notification></Notifications>"),
         reply("ParticleDeviceLogGetWithId",
               "<LogItems><LogItem DeviceId=\"4\" DateTime=\"2026-03-04 05:06:07.5\" Type=\"0\" Message=\"a\">"
               "</LogItem><LogItem DeviceId=\"4\" DateTime=\"2026-03-04 05:06:09\" Type=\"2\" Message=\"b\">"
               "</LogItem></LogItems>")}));
    // The notification has to pass through the proxy that the view shows, so this covers the
    // filter as well as the collection behind it.
    QCOMPARE(store->notificationsSortFilterProxyModel.rowCount(), 1);
    // Chosen after the log is loaded, so the proxy has to update its rows while the tester
    // watches. Both items belong to device 4, and their types, 0 and 2, pass with the buttons as
    // the form sets them.
    store->particleDeviceLogSortFilterProxy.setDeviceId(4);
    QCOMPARE(store->particleDeviceLogSortFilterProxy.rowCount(), 2);
}

// A wrong resource path raises no error in Qt; the icon is just empty. This test makes such a gap
// visible and names the image in its message.
void TestStoreElements::formImagesCompiledIn()
{
    const QStringList images = {
        ":/Quorvane/icons/16x16/Ok.png",          ":/Quorvane/icons/16x16/NotOk.png",
        ":/Quorvane/icons/32x32/add.png",         ":/Quorvane/icons/32x32/remove.png",
        ":/Quorvane/icons/32x32/Search.png",      ":/Quorvane/icons/32x32/Edit.png",
        ":/Quorvane/icons/32x32/Reload.png",      ":/Quorvane/icons/32x32/Users.png",
        ":/Quorvane/icons/32x32/Smartphone.png",  ":/Quorvane/icons/32x32/Email.png",
        ":/Quorvane/icons/32x32/device_category.png", ":/Quorvane/icons/32x32/device_type.png",
        ":/Quorvane/icons/48x48/DataMapping.png", ":/Quorvane/icons/48x48/Duplicate.png",
        ":/Quorvane/icons/48x48/Integrations.png", ":/Quorvane/icons/48x48/Info.png",
        ":/Quorvane/icons/48x48/Warning.png",     ":/Quorvane/icons/48x48/Error.png",
        ":/Quorvane/icons/48x48/Debug.png",       ":/Quorvane/icons/64x64/Notifications.png",
        ":/Quorvane/icons/64x64/Particle.png",    ":/Quorvane/icons/64x64/Plant.png",
        ":/Quorvane/icons/64x64/Setups.png",
    };
    // An icon scales larger images down on request, so asking for 16 by 16 works for every size in
    // the list.
    for (QString const &image : images)
        QVERIFY2(!QIcon(image).pixmap(16, 16).isNull(), qPrintable(image));
    StoreFixture f;
    auto store = f.store(false);
    // The store loads these two pictures into members of its own, which the list above does not
    // cover.
    QVERIFY(!store->okPixmap.isNull());
    QVERIFY(!store->notOkPixmap.isNull());
}

// Sets up an application object before the tests run, which widgets cannot do without. The include
// that follows is needed because the class with Q_OBJECT is declared in a source file and not in a
// header.
QTEST_MAIN(TestStoreElements)
#include "test_storeelements.moc"
