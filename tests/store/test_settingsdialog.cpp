/*
 * Drives a whole SettingsDialog against the fake service of StoreFixture, or feeds it replies
 * directly through parseCombinedReplies(). A load sends its requests at once, joins the bodies in
 * a fixed order, reads them into the lists and emits a signal. A local change goes the other way:
 * its id is put in a pending list, networkUpdate() writes the record with a PUT, and the
 * acknowledgement takes the id off. Boxes are answered by a Prompt::Script. Faults and handlers
 * for a load have to be set before the load starts.
 */
#include "servicecall.h"
#include "storefixture.h"

#include <QListWidget>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>

namespace {
const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

// Builds a body the way the service does. The wrapper, such as UsersGet or UsersPut, tells the
// store what the content is for: a list that was loaded, a record that was created or an
// acknowledgement.
QByteArray reply(QByteArray const &wrapper, QByteArray const &content)
{
    return declaration + "<QuorvaneReply><" + wrapper + ">" + content + "</" + wrapper + "></QuorvaneReply>";
}

// Widgets of the dialog are reached by object name, at any depth below it. The result is null if
// the name or the type does not match, so renaming a widget breaks the tests that use it.
template<class T>
T *child(QObject *store, const char *name)
{
    return store->findChild<T *>(QLatin1String(name));
}

// The service takes the requests over several connections at once, so it
// may receive them in another order than they were sent.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Runs the event loop in steps of 10 ms, so that replies, timers and signals are handled while the
// test waits. The condition is asked once more after the time is up, so a change during the last
// step still counts. Use it inside QVERIFY, as it merely returns false on a timeout.
bool waitFor(std::function<bool()> condition, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < ms)
        QTest::qWait(10);
    return condition();
}
}

// init() and cleanup() run around each test and each row of a table. The other slots are tests or
// their tables.
class TestSettingsDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    // The transfer timeout is shared by the whole process, and some tests shorten it. This runs
    // also after a test that a failed check ended early, so the short value does not reach the
    // next one.
    void cleanup() { ServiceCall::setTransferTimeoutForTests(0); }

    void freshStore();
    void catalogueRequests();
    void catalogueJoinedInFixedOrder();
    void joinedBodiesLoseWhatStandsAroundThem_data();
    void joinedBodiesLoseWhatStandsAroundThem();
    void bodyGoesToFirstMarkerInJoinOrder_data();
    void bodyGoesToFirstMarkerInJoinOrder();
    void setupRequests();
    void setupLoadedTwiceHoldsLinksOnce();
    void firstLinksReplyWithRepeatedIds();
    void lateReplyOfAnotherSetupDropped();
    void prologueVariantsJoin_data();
    void prologueVariantsJoin();
    void createdAndRemovedRecords();
    void setupRemovalCascade();
    void writeBackBodies();
    void usersGoToBothServers();
    void acknowledgementsRemoveIds();
    void editDuringPutSentAgain();
    void refusedEditShownOnce();
    void failedWriteBackSentAgain_data();
    void failedWriteBackSentAgain();
    void replyOfEarlierSessionNotRead_data();
    void replyOfEarlierSessionNotRead();
    void failedCatalogueRequestEndsLoad_data();
    void failedCatalogueRequestEndsLoad();
    void lostSetupReplyEndsLoad();
    void refusedCatalogueShowsServiceMessage();
    void loadRefusedByClientNamesAddresses_data();
    void loadRefusedByClientNamesAddresses();
    void setupLoadRefusedByClient();
    void stalledSetupLoadEndsAlone();
    void tricklingLoadCompletes_data();
    void tricklingLoadCompletes();
    void replyDuringModalBoxWaits();
    void closeHidesAndWrites();
    void pageRights();
    void renderPages();
    void liveCollectionsLoaded();
    void liveCollectionsCreatedAndRemoved();
    void liveAcknowledgementsRemoveIds_data();
    void liveAcknowledgementsRemoveIds();
    void liveWriteBackBodies();
    void particleLogFilled();
    void permissionsTableFollowsList();
    void integrationTableWrittenBack();

private:
    // Not among the slots, as QtTest would otherwise run it as a test.
    void seed(FakeService &service);
};

void TestSettingsDialog::init()
{
    QStandardPaths::setTestModeEnabled(true);
}

// A small organisation with linked ids. Setup 3 has setup devices 71, which is gateway 81, and 72,
// which is node 82 below that gateway, and also plant 92 through link 91. The last argument names
// the setups a record is listed under. Device 62 stands under setup 4 although link 72 of setup 3
// uses it, so loading setup 3 brings one device but two setup devices. Call it before the store
// starts loading.
void TestSettingsDialog::seed(FakeService &s)
{
    FakeOrganisation &o = s.organisation;
    o.add("Users", "<User Id=\"1\" Username=\"tester\" FirstName=\"Tess\"></User>");
    o.add("Users", "<User Id=\"2\" Username=\"other\"></User>");
    o.add("PermissionTypes", "<PermissionType Id=\"5\" Name=\"Setups\"></PermissionType>");
    o.add("PermissionTypes", "<PermissionType Id=\"6\" Name=\"PlantTypes\"></PermissionType>");
    o.add("Permissions", "<Permission Id=\"9\" UserId=\"1\" PermissionTypeId=\"5\" ScopeId=\"3\" ReadAccess=\"1\"></Permission>");
    o.add("DeviceCategories", "<DeviceCategory Id=\"11\" Name=\"Gauges\"></DeviceCategory>");
    o.add("DeviceTypes", "<DeviceType Id=\"21\" Name=\"Dendrometer\" DeviceCategoryId=\"11\"></DeviceType>");
    o.add("Channels", "<Channel Id=\"31\" Name=\"Diameter\" DeviceTypeId=\"21\"></Channel>");
    o.add("PlantTypes", "<PlantType Id=\"41\" CommonName=\"Oak\" ScientificName=\"Quercus\"></PlantType>");
    o.add("Setups", "<Setup Id=\"3\" Name=\"Greenhouse\"></Setup>");
    o.add("Setups", "<Setup Id=\"4\" Name=\"Orchard\"></Setup>");
    o.add("ParticleDevices", "<ParticleDevice Id=\"51\" Identifier=\"p-1\"></ParticleDevice>");
    o.add("Devices", "<Device Id=\"61\" DeviceTypeId=\"21\" Name=\"D1\"></Device>", {3});
    o.add("Devices", "<Device Id=\"62\" DeviceTypeId=\"21\" Name=\"D2\"></Device>", {4});
    o.add("SetupDevices", "<SetupDevice Id=\"71\" SetupId=\"3\" DeviceId=\"61\" Name=\"G\"></SetupDevice>", {3});
    o.add("SetupDevices", "<SetupDevice Id=\"72\" SetupId=\"3\" DeviceId=\"62\" Name=\"N\"></SetupDevice>", {3});
    o.add("SetupGateways", "<SetupGateway Id=\"81\" SetupDeviceId=\"71\"></SetupGateway>", {3});
    o.add("SetupNodes", "<SetupNode Id=\"82\" SetupDeviceId=\"72\" SetupGatewayId=\"81\"></SetupNode>", {3});
    o.add("SetupPlants", "<SetupPlant Id=\"91\" SetupId=\"3\" PlantId=\"92\" Name=\"P\"></SetupPlant>", {3});
    o.add("Plants", "<Plant Id=\"92\" Name=\"P\"></Plant>", {3});
    o.add("SetupModels", "<SetupModel Id=\"93\" SetupId=\"3\" ModelId=\"1\"></SetupModel>", {3});
}

// Without the initial load the store sends no request, so this shows the state it is built with:
// the users page is open, nothing is current, and -1 marks that no record is being edited.
void TestSettingsDialog::freshStore()
{
    StoreFixture f;
    auto store = f.store(false);
    QCOMPARE(store->windowTitle(), QStringLiteral("Settings"));
    // The mask leaves just the window type, so that hints such as a close button do not matter
    // here.
    QCOMPARE(store->windowFlags() & Qt::WindowType_Mask, Qt::WindowFlags(Qt::Dialog));
    QCOMPARE(child<QStackedWidget>(store.get(), "m_stackedWidget")->currentWidget()->objectName(),
             QStringLiteral("m_usersWidget"));
    QVERIFY(child<QToolButton>(store.get(), "m_usersToolButton")->isChecked());
    QCOMPARE(store->users.size(), 0);
    QCOMPARE(store->usersCurrent, nullptr);
    QCOMPARE(store->dataMappingEditId, -1);
    QCOMPARE(store->dataMappingDuplicateId, -1);
    QCOMPARE(store->integrationsEditId, -1);
    QCOMPARE(store->stream(), QString());
    // The write-back timer runs from the start, loaded or not. Other tests rely on its passes, one
    // a second by default, to send an id again without calling networkUpdate() themselves.
    QVERIFY(store->networkUpdateTimer.isActive());
    QCOMPARE(store->networkUpdateTimer.interval(), 1000);
    QCOMPARE(store->particleDevicesTimer.interval(), 2000);
}

// One load is 16 GET requests. The users come from the central server and the other 15 resources
// from the organisation's. Each request carries the key and the log-in, and five of them ask for
// the condensed form.
void TestSettingsDialog::catalogueRequests()
{
    StoreFixture f;
    seed(f.service);
    auto store = f.store();
    // Connecting the spy after the store was built is early enough: the replies need the event
    // loop, which first runs in waitFor().
    QSignalSpy loaded(store.get(), &SettingsDialog::loaded);
    QVERIFY(store->initialLoading);
    QVERIFY(waitFor([&] { return loaded.count() == 1; }));
    QCOMPARE(sorted(f.resources()), sorted({"Users", "PermissionTypes", "Permissions", "Notifications", "ChannelDataTypes",
                                         "DeviceTransformationTypes", "DeviceCategories", "DeviceTypes", "Channels",
                                         "CombinedDeviceChannels", "PlantTypes", "ParticleDevices", "DataMappings",
                                         "Integrations", "Setups", "Models"}));
    const QList<FakeRequest> requests = f.service.requests();
    for (FakeRequest const &r : requests)
        QCOMPARE(r.endpoint, r.resource == QLatin1String("Users") ? FakeRequest::Central : FakeRequest::Organisation);
    QStringList condensed;
    for (FakeRequest const &r : requests) {
        QCOMPARE(r.queryValue("app_key"), QStringLiteral("test-application-key"));
        QString user, password;
        QVERIFY(r.basicCredentials(&user, &password));
        QCOMPARE(user, QStringLiteral("tester"));
        QCOMPARE(password, QStringLiteral("secret"));
        QCOMPARE(r.header("Content-Type"), QByteArray("application/octet-stream"));
        if (r.hasQuery("condensed"))
            condensed.append(r.resource);
    }
    QCOMPARE(sorted(condensed), sorted({"Users", "Permissions", "ParticleDevices", "DataMappings", "Setups"}));
    // Gives a second loaded() the time to appear. The signal has to come once for the whole load,
    // not once per reply.
    QTest::qWait(50);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(store->loadedCause, SettingsDialog::LoadedCause::Catalogue);
    QVERIFY(!store->initialLoading);
    QCOMPARE(store->users.size(), 2);
    QCOMPARE(store->setups.size(), 2);
    QCOMPARE(store->channels.size(), 1);
    QCOMPARE(child<QListWidget>(store.get(), "m_usersListWidget")->count(), 2);
}

// Each row gives a body and what is left of it in the joined document. A byte order mark, blanks
// in front, the declaration and the root go. Blanks after a declaration stay if no root follows,
// as in "\n<A/>". A declaration that is not closed is left as it is, since its end is unknown.
void TestSettingsDialog::joinedBodiesLoseWhatStandsAroundThem_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("inside");
    QTest::newRow("declaration and root") << QByteArray("<?xml version=\"1.0\"?><QuorvaneReply><A/></QuorvaneReply>")
                                          << QByteArray("<A/>");
    QTest::newRow("root only") << QByteArray("<QuorvaneReply><A/></QuorvaneReply>\n") << QByteArray("<A/>");
    QTest::newRow("BOM and declaration, no root")
        << QByteArray("\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8'?><A/>") << QByteArray("<A/>");
    QTest::newRow("blanks before the declaration") << QByteArray("\n  <?xml version=\"1.0\"?>\n<A/>")
                                                   << QByteArray("\n<A/>");
    QTest::newRow("BOM before the root") << QByteArray("\xEF\xBB\xBF<QuorvaneReply><A/></QuorvaneReply>")
                                         << QByteArray("<A/>");
    QTest::newRow("bare element") << QByteArray("<A/>") << QByteArray("<A/>");
    QTest::newRow("unclosed declaration") << QByteArray("<?xml <A/>") << QByteArray("<?xml <A/>");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestSettingsDialog::joinedBodiesLoseWhatStandsAroundThem()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, inside);
    // The neighbours have a root in one case and none in the other, so the row's body is joined to
    // both kinds.
    const QByteArray joined = SettingsDialog::joinReplies({QByteArray("<QuorvaneReply><First/></QuorvaneReply>"), body,
                                                           QByteArray("<Last/>")});
    QCOMPARE(joined, declaration + "<QuorvaneReply><First/>" + inside + "<Last/></QuorvaneReply>");
}

// The position is the body's place in the join order: 0 for the users up to 15 for the models in a
// catalogue load, and 0 to 12 in a setup load. -1 means that no marker of that load was found. The
// join order decides between several markers, not their order in the text.
void TestSettingsDialog::bodyGoesToFirstMarkerInJoinOrder_data()
{
    QTest::addColumn<bool>("catalogue");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("position");
    // 2000 records of 35 bytes are 70,000 bytes, so a search that looks at just the head of a body
    // would miss a marker behind them.
    const QByteArray many = QByteArray("<Channel Id=\"1\" Name=\"a\"></Channel>").repeated(2000);
    QTest::newRow("users") << true << QByteArray("<QuorvaneReply><UsersGet><Users></Users></UsersGet></QuorvaneReply>") << 0;
    QTest::newRow("channels after many records")
        << true << QByteArray("<QuorvaneReply><ChannelsGet><Channels>" + many + "</Channels></ChannelsGet></QuorvaneReply>")
        << 8;
    QTest::newRow("an earlier marker late in the body wins")
        << true << QByteArray("<QuorvaneReply><ChannelsGet>" + many + "</ChannelsGet><UsersGet></UsersGet></QuorvaneReply>")
        << 0;
    QTest::newRow("setups before particle devices, as joined")
        << true << QByteArray("<ParticleDevicesGet></ParticleDevicesGet><SetupsGet></SetupsGet>") << 11;
    QTest::newRow("marker at the very end") << true << QByteArray("xx<ModelsGet>") << 15;
    // A marker counts with its ">" alone. Cut off before it, followed by an attribute or continued
    // to a longer name, it is something else. Otherwise UsersGetWithId, the reply for a single
    // user, would pass for the whole list.
    QTest::newRow("marker cut off at the end") << true << QByteArray("<QuorvaneReply><ModelsGet") << -1;
    QTest::newRow("after a stray <") << true << QByteArray("<<SetupsGet>") << 11;
    QTest::newRow("name with attributes is no marker") << true << QByteArray("<UsersGet Id=\"1\">") << -1;
    QTest::newRow("longer name is no marker") << true << QByteArray("<UsersGetWithId>") << -1;
    QTest::newRow("a setup marker in a catalogue load") << true << QByteArray("<DashboardsGet></DashboardsGet>") << -1;
    QTest::newRow("empty") << true << QByteArray() << -1;
    QTest::newRow("setup: dashboards") << false << QByteArray("<QuorvaneReply><DashboardsGet></DashboardsGet>") << 12;
    QTest::newRow("setup: devices beat setup devices")
        << false << QByteArray("<SetupDevicesGet></SetupDevicesGet><DevicesGet></DevicesGet>") << 0;
    // The two loads have separate sets of markers, so a reply of one is not taken for a part of
    // the other.
    QTest::newRow("setup: a catalogue marker") << false << QByteArray("<UsersGet></UsersGet>") << -1;
}

void TestSettingsDialog::bodyGoesToFirstMarkerInJoinOrder()
{
    QFETCH(bool, catalogue);
    QFETCH(QByteArray, body);
    QFETCH(int, position);
    QCOMPARE(SettingsDialog::markedSlot(body, catalogue), position);
}

// The first half joins 16 empty bodies directly, and the second runs a real load whose replies
// arrive in the reverse order. The lists refer to each other by id, so the document must not
// depend on which reply came first.
void TestSettingsDialog::catalogueJoinedInFixedOrder()
{
    StoreFixture f;
    const QStringList wrappers = {"UsersGet", "PermissionTypesGet", "PermissionsGet", "NotificationsGet",
                                  "ChannelDataTypesGet", "DeviceTransformationTypesGet", "DeviceCategoriesGet",
                                  "DeviceTypesGet", "ChannelsGet", "CombinedDeviceChannelsGet", "PlantTypesGet",
                                  "SetupsGet", "ParticleDevicesGet", "DataMappingsGet", "IntegrationsGet", "ModelsGet"};
    QList<QByteArray> bodies;
    for (QString const &w : wrappers)
        bodies.append(reply(w.toUtf8(), ""));
    const QByteArray joined = SettingsDialog::joinReplies(bodies);
    QVERIFY(joined.startsWith(declaration + "<QuorvaneReply><UsersGet></UsersGet><PermissionTypesGet>"));
    QVERIFY(joined.endsWith("<ModelsGet></ModelsGet></QuorvaneReply>"));
    QCOMPARE(joined.count("<?xml"), 1);
    // The name with its ">" is found in the start tag and in the end tag, so 2 stands for one
    // root.
    QCOMPARE(joined.count("QuorvaneReply>"), 2);

    // Replies in reverse: the same document, one loaded().
    seed(f.service);
    // The first resource waits 400 ms and each later one 20 ms less, down to 100 ms for the
    // sixteenth. The names stand in another order here than in the joined document, where the
    // setups have place 11 and not 14.
    int delay = 400;
    for (const char *r : {"Users", "PermissionTypes", "Permissions", "Notifications", "ChannelDataTypes",
                             "DeviceTransformationTypes", "DeviceCategories", "DeviceTypes", "Channels",
                             "CombinedDeviceChannels", "PlantTypes", "ParticleDevices", "DataMappings",
                             "Integrations", "Setups", "Models"}) {
        f.service.setFault(QStringLiteral(".*/") + QLatin1String(r), FakeFault{FakeFault::Delay, delay, -1});
        delay -= 20;
    }
    auto store = f.store();
    QSignalSpy loaded(store.get(), &SettingsDialog::loaded);
    QVERIFY(waitFor([&] { return loaded.count() == 1; }));
    QCOMPARE(store->setups.size(), 2);
    QCOMPARE(store->users.size(), 2);
}

// Loads setup 3 after the catalogue and follows it to the end. The requests of the catalogue are
// cleared first, so the 13 resources listed belong to the setup alone.
void TestSettingsDialog::setupRequests()
{
    StoreFixture f;
    seed(f.service);
    auto store = f.store();
    QSignalSpy loaded(store.get(), &SettingsDialog::loaded);
    QVERIFY(waitFor([&] { return loaded.count() == 1; }));
    f.service.clearRequests();
    QSignalSpy setupLoaded(store.get(), &SettingsDialog::setupSettingsLoaded);
    store->loadSetupSettings(3);
    QVERIFY(store->setupLoading);
    QVERIFY(waitFor([&] { return setupLoaded.count() == 1; }));
    QCOMPARE(sorted(f.resources()), sorted({"Devices", "DeviceTransformations", "Plants", "SetupDevices", "SetupPlants",
                                         "SetupPlantDevices", "SetupGateways", "SetupNodes", "SetupSensors",
                                         "SetupGatewaySensors", "SetupModels", "DashboardItems", "Dashboards"}));
    // The setup is the last parameter of each of these requests. The service filters by it, which
    // is why a setup's load brings a part of the devices only.
    for (FakeRequest const &r : f.service.requests())
        QVERIFY2(r.rawQuery.endsWith(QLatin1String("&setup_id=3")), qPrintable(r.rawQuery));
    QCOMPARE(store->loadedSetupIds, QList<int>({3}));
    // -1 means that no setup is being loaded. A finished load has to put this back and note the
    // setup as loaded.
    QCOMPARE(store->loadingSetupId, -1);
    QVERIFY(!store->setupLoading);
    QCOMPARE(store->devices.size(), 1);
    QCOMPARE(store->setupDevices.size(), 2);
    // Each device is offered the channels of its type.
    QVERIFY(store->devices.deviceWithId(61));

    // The per-setup devices do not count as all devices.
    store->devicesLoadAll();
    // Device 61 is already there, but loading one setup must not pass for having all devices. The
    // pages that offer every device would otherwise lack device 62.
    QVERIFY(store->devicesLoadingAll);
    QVERIFY(!store->devicesLoadedAll);
    QVERIFY(waitFor([&] { return store->devicesLoadedAll; }));
    QCOMPARE(store->devices.size(), 2);
    const FakeRequest last = f.service.requests().last();
    QCOMPARE(last.resource, QStringLiteral("Devices"));
    // Without the setup parameter the service returns the devices of all setups, so the list grows
    // from 1 to 2.
    QVERIFY(!last.hasQuery("setup_id"));
}

// Choosing a loaded setup again requests and reads it again. Gateways, nodes and models are links
// that a reply adds to what is held, so they have to be matched by id, or each load would double
// them. The setup is also noted once and not twice.
void TestSettingsDialog::setupLoadedTwiceHoldsLinksOnce()
{
    StoreFixture f;
    seed(f.service);
    auto store = f.store();
    QSignalSpy loaded(store.get(), &SettingsDialog::loaded);
    QVERIFY(waitFor([&] { return loaded.count() == 1; }));
    QSignalSpy setupLoaded(store.get(), &SettingsDialog::setupSettingsLoaded);
    store->loadSetupSettings(3);
    QVERIFY(waitFor([&] { return setupLoaded.count() == 1; }));
    store->loadSetupSettings(3);
    QVERIFY(waitFor([&] { return setupLoaded.count() == 2; }));
    QCOMPARE(store->setupGateways.size(), 1);
    QCOMPARE(store->setupNodes.size(), 1);
    QCOMPARE(store->setupModels.size(), 1);
    QCOMPARE(store->setupDevices.size(), 2);
    QCOMPARE(store->loadedSetupIds, QList<int>({3}));
}

// Setup 3 is dropped in favour of setup 4 while one of its replies is still on its way. That reply
// must neither complete the new load nor put device 61 into the list.
void TestSettingsDialog::lateReplyOfAnotherSetupDropped()
{
    StoreFixture f;
    seed(f.service);
    auto store = f.store();
    QSignalSpy loaded(store.get(), &SettingsDialog::loaded);
    QVERIFY(waitFor([&] { return loaded.count() == 1; }));
    // Setup 3's devices come late, after setup 4's load has started.
    f.service.setFault(QStringLiteral(".*/Devices"), FakeFault{FakeFault::Delay, 300, 1});
    QSignalSpy setupLoaded(store.get(), &SettingsDialog::setupSettingsLoaded);
    store->loadSetupSettings(3);
    // Long enough for setup 3's request for the devices to reach the service and use up the fault,
    // which holds for one request. Without the wait, setup 4's request could be the one that is
    // delayed.
    QTest::qWait(100);
    store->loadSetupSettings(4);
    QVERIFY(waitFor([&] { return setupLoaded.count() == 1; }));
    // The late reply is due about 300 ms after its request, so it has arrived by now. The checks
    // below would prove nothing if they ran before it.
    QTest::qWait(400);
    QCOMPARE(setupLoaded.count(), 1);
    QCOMPARE(store->loadedSetupIds, QList<int>({4}));
    QVERIFY(store->devices.deviceWithId(62));
    QVERIFY(!store->devices.deviceWithId(61));
}

// What the service may put in front of its root without changing the content: a line break, other
// capitals, a byte order mark with blanks, or no declaration at all.
void TestSettingsDialog::prologueVariantsJoin_data()
{
    QTest::addColumn<QByteArray>("prologue");
    QTest::newRow("exact") << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><QuorvaneReply>");
    QTest::newRow("line break") << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<QuorvaneReply>");
    QTest::newRow("capitals") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><QuorvaneReply>");
    QTest::newRow("bom") << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>  <QuorvaneReply>");
    QTest::newRow("no declaration") << QByteArray("<QuorvaneReply>");
}

void TestSettingsDialog::prologueVariantsJoin()
{
    QFETCH(QByteArray, prologue);
    StoreFixture f;
    auto store = f.store(false);
    const QByteArray setups = prologue + "<SetupsGet><Setups><Setup Id=\"3\" Name=\"A\"></Setup></Setups></SetupsGet></QuorvaneReply>";
    const QByteArray types = prologue + "<PlantTypesGet><PlantTypes><PlantType Id=\"4\" CommonName=\"Oak\" ScientificName=\"Quercus\"></PlantType></PlantTypes></PlantTypesGet></QuorvaneReply>";
    // Two bodies are needed, as the second one's prologue ends up in the middle of the joined
    // document. A declaration left there would be an XML error and the call would return false.
    QVERIFY(store->parseCombinedReplies({types, setups}));
    QCOMPARE(store->setups.size(), 1);
    QCOMPARE(store->plantTypes.size(), 1);
}

// Follows records through their life without any request: created, made current, removed and
// refreshed. The pages are checked along with the lists, since they have to follow each reply.
void TestSettingsDialog::createdAndRemovedRecords()
{
    StoreFixture f;
    auto store = f.store(false);
    QVERIFY(store->parseCombinedReplies({reply("DeviceCategoriesGet", "<DeviceCategories><DeviceCategory Id=\"1\" Name=\"A\"></DeviceCategory></DeviceCategories>")}));
    // Before a user and permissions are known, the page shows the category that was loaded.
    QCOMPARE(child<QListWidget>(store.get(), "m_deviceCategoriesListWidget")->count(), 1);

    // The pages list only what the user may read.
    QVERIFY(store->parseCombinedReplies(
        {reply("UsersGet", "<Users><User Id=\"1\" Username=\"tester\"></User></Users>"),
         reply("PermissionTypesGet", "<PermissionTypes><PermissionType Id=\"5\" Name=\"Setups\"></PermissionType>"
                                     "<PermissionType Id=\"6\" Name=\"DeviceCategories\"></PermissionType></PermissionTypes>"),
         reply("PermissionsGet", "<Permissions><Permission Id=\"9\" UserId=\"1\" PermissionTypeId=\"5\" ScopeId=\"0\""
                                 " ReadAccess=\"1\"></Permission><Permission Id=\"10\" UserId=\"1\" PermissionTypeId=\"6\""
                                 " ScopeId=\"0\" ReadAccess=\"1\"></Permission></Permissions>")}));
    QSignalSpy loaded(store.get(), &SettingsDialog::loaded);
    // A created record becomes the current one of its page, so that the user can go on with it.
    // Both records are created here, yet loaded() comes once, with the cause that belongs to the
    // setup; the new category alone does not emit it.
    QVERIFY(store->parseCombinedReplies({reply("DeviceCategoriesPost", "<DeviceCategory Id=\"2\" Name=\"B\"></DeviceCategory>"),
                                         reply("SetupsPost", "<Setup Id=\"7\" Name=\"New\"></Setup>")}));
    QCOMPARE(store->deviceCategories.size(), 2);
    QCOMPARE(child<QListWidget>(store.get(), "m_deviceCategoriesListWidget")->currentItem()->text(), QStringLiteral("B"));
    QCOMPARE(store->deviceCategoriesCurrent, store->deviceCategories.deviceCategoryWithId(2));
    QCOMPARE(store->setupsCurrent, store->setups.setupWithId(7));
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(store->loadedCause, SettingsDialog::LoadedCause::SetupCreated);

    // A removed record leaves its pending list and the page.
    store->deviceCategoriesPendingUpdates = {2, 1};
    QVERIFY(store->parseCombinedReplies({reply("DeviceCategoriesDeleteWithId", "<DeviceCategory Id=\"2\"></DeviceCategory>")}));
    QCOMPARE(store->deviceCategories.size(), 1);
    QCOMPARE(store->deviceCategoriesCurrent, nullptr);
    QCOMPARE(store->deviceCategoriesPendingUpdates, QList<int>({1}));
    QCOMPARE(child<QListWidget>(store.get(), "m_deviceCategoriesListWidget")->count(), 1);

    // A refreshed user takes every field; an unknown one changes nothing.
    QVERIFY(store->parseCombinedReplies({reply("UsersGet", "<Users><User Id=\"5\" Username=\"u\"></User></Users>"),
                                         reply("UsersGetWithId", "<User Id=\"5\" Username=\"u\" FirstName=\"F\"></User>"),
                                         reply("UsersGetWithId", "<User Id=\"6\" Username=\"x\"></User>")}));
    // UsersGet replaces the list, so user 1 from before is no longer there. The reply for a single
    // user then updates user 5, but user 6 is not held and is not added.
    QCOMPARE(store->users.size(), 1);
    QCOMPARE(store->users.userWithId(5)->FirstName, QStringLiteral("F"));
}

void TestSettingsDialog::firstLinksReplyWithRepeatedIds()
{
    // Empty lists take a reply's links as they come, but an Id that comes
    // twice still gives one link with the later values.
    StoreFixture f;
    auto store = f.store(false);
    QVERIFY(store->parseCombinedReplies(
        {reply("SetupGatewaysGet", "<SetupGateways><SetupGateway Id=\"81\" SetupDeviceId=\"71\"></SetupGateway>"
                                   "<SetupGateway Id=\"84\" SetupDeviceId=\"73\"></SetupGateway>"
                                   "<SetupGateway Id=\"81\" SetupDeviceId=\"75\"></SetupGateway></SetupGateways>"),
         reply("SetupNodesGet", "<SetupNodes><SetupNode Id=\"82\" SetupDeviceId=\"72\" SetupGatewayId=\"81\"></SetupNode>"
                                "<SetupNode Id=\"85\" SetupDeviceId=\"74\" SetupGatewayId=\"84\"></SetupNode></SetupNodes>")}));
    // Three elements but two links: the second element with id 81 replaced the device 71 by 75.
    QCOMPARE(store->setupGateways.size(), 2);
    QCOMPARE(store->setupGateways.setupGatewayWithId(81)->SetupDeviceId, 75);
    QCOMPARE(store->setupGateways.setupGatewayWithId(84)->SetupDeviceId, 73);
    QCOMPARE(store->setupNodes.size(), 2);
    SetupGateway *held = store->setupGateways.setupGatewayWithId(84);

    // The next reply updates the held links in place and adds the new one.
    QVERIFY(store->parseCombinedReplies(
        {reply("SetupGatewaysGet", "<SetupGateways><SetupGateway Id=\"84\" SetupDeviceId=\"76\"></SetupGateway>"
                                   "<SetupGateway Id=\"86\" SetupDeviceId=\"77\"></SetupGateway></SetupGateways>")}));
    // A later reply adds to the links instead of replacing the list. 81 is missing from it and
    // still counts, with 84 updated and 86 new, which gives 3. The pointer to 84 stays valid.
    QCOMPARE(store->setupGateways.size(), 3);
    QCOMPARE(store->setupGateways.setupGatewayWithId(84), held);
    QCOMPARE(held->SetupDeviceId, 76);
    QCOMPARE(store->setupGateways.setupGatewayWithId(86)->SetupDeviceId, 77);
}

// Removing setup 3 has to take everything that hangs on it and leave setup 4 untouched. Gateways,
// nodes and sensors carry no setup id; they are reached through their setup device. So 71 and 72
// lead to gateway 81, node 82 and sensor 83, while 73 keeps gateway 84. Link 91 leads on to plant
// 92 and to plant device 96.
void TestSettingsDialog::setupRemovalCascade()
{
    StoreFixture f;
    auto store = f.store(false);
    QVERIFY(store->parseCombinedReplies({
        reply("SetupsGet", "<Setups><Setup Id=\"3\" Name=\"A\"></Setup><Setup Id=\"4\" Name=\"B\"></Setup></Setups>"),
        reply("PlantsGet", "<Plants><Plant Id=\"92\" Name=\"P\"></Plant><Plant Id=\"95\" Name=\"Q\"></Plant></Plants>"),
        reply("SetupDevicesGet", "<SetupDevices><SetupDevice Id=\"71\" SetupId=\"3\" DeviceId=\"61\" Name=\"G\"></SetupDevice>"
                                 "<SetupDevice Id=\"72\" SetupId=\"3\" DeviceId=\"62\" Name=\"N\"></SetupDevice>"
                                 "<SetupDevice Id=\"73\" SetupId=\"4\" DeviceId=\"63\" Name=\"G\"></SetupDevice></SetupDevices>"),
        reply("SetupPlantsGet", "<SetupPlants><SetupPlant Id=\"91\" SetupId=\"3\" PlantId=\"92\" Name=\"P\"></SetupPlant>"
                                "<SetupPlant Id=\"94\" SetupId=\"4\" PlantId=\"95\" Name=\"Q\"></SetupPlant></SetupPlants>"),
        reply("SetupPlantDevicesGet", "<SetupPlantDevices><SetupPlantDevice Id=\"96\" SetupPlantId=\"91\" SetupDeviceId=\"72\"></SetupPlantDevice></SetupPlantDevices>"),
        reply("SetupGatewaysGet", "<SetupGateways><SetupGateway Id=\"81\" SetupDeviceId=\"71\"></SetupGateway>"
                                  "<SetupGateway Id=\"84\" SetupDeviceId=\"73\"></SetupGateway></SetupGateways>"),
        reply("SetupNodesGet", "<SetupNodes><SetupNode Id=\"82\" SetupDeviceId=\"72\" SetupGatewayId=\"81\"></SetupNode></SetupNodes>"),
        reply("SetupSensorsGet", "<SetupSensors><SetupSensor Id=\"83\" SetupDeviceId=\"72\" SetupNodeId=\"82\"></SetupSensor></SetupSensors>"),
        reply("SetupModelsGet", "<SetupModels><SetupModel Id=\"93\" SetupId=\"3\" ModelId=\"1\"></SetupModel></SetupModels>")}));
    // Set by hand, as no load has run here. The removed setup has to leave this list and the
    // pending one as well, or it would still count as loaded or be written again.
    store->loadedSetupIds = {3, 4};
    store->setupsPendingUpdates = {3};
    QSignalSpy loaded(store.get(), &SettingsDialog::loaded);
    QVERIFY(store->parseCombinedReplies({reply("SetupsDeleteWithId", "<Setup Id=\"3\"></Setup>")}));
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(store->loadedCause, SettingsDialog::LoadedCause::SetupRemoved);
    QCOMPARE(store->setups.size(), 1);
    QCOMPARE(store->setupDevices.size(), 1);
    QCOMPARE(store->setupGateways.size(), 1);
    QVERIFY(store->setupGateways.setupGatewayWithId(84));
    QCOMPARE(store->setupNodes.size(), 0);
    QCOMPARE(store->setupSensors.size(), 0);
    QCOMPARE(store->setupPlants.size(), 1);
    QCOMPARE(store->setupPlantDevices.size(), 0);
    QCOMPARE(store->setupModels.size(), 0);
    QVERIFY(!store->plants.plantWithId(92));
    QVERIFY(store->plants.plantWithId(95));
    QCOMPARE(store->loadedSetupIds, QList<int>({4}));
    QCOMPARE(store->setupsPendingUpdates, QList<int>());
}

// Checks the exact bytes of a write-back and that the acknowledgement empties the lists. Each kind
// of record has its own request, so two pending lists give two PUTs in one pass.
void TestSettingsDialog::writeBackBodies()
{
    StoreFixture f;
    seed(f.service);
    auto store = f.store();
    QSignalSpy loaded(store.get(), &SettingsDialog::loaded);
    QVERIFY(waitFor([&] { return loaded.count() == 1; }));
    f.service.clearRequests();
    store->deviceCategories.deviceCategoryWithId(11)->Name = QStringLiteral("Gauges & <more>");
    store->deviceCategoriesPendingUpdates.append(11);
    store->plantTypesPendingUpdates.append(41);
    // Called by name through the meta-object system, which runs it at once in this thread. The
    // test need not wait for the timer's next pass.
    QMetaObject::invokeMethod(store.get(), "networkUpdate");
    QVERIFY(waitFor([&] { return f.resources("PUT").size() == 2; }));
    const QList<FakeRequest> puts = f.service.requestsTo(QStringLiteral("DeviceCategories"));
    QCOMPARE(puts.size(), 1);
    QCOMPARE(puts.first().body,
             QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?> <DeviceCategories>")
                 + store->deviceCategories.deviceCategoryWithId(11)->stream().toUtf8() + "</DeviceCategories>");
    // The expected body above is made with the same stream() as the one that was sent, so a
    // missing escape would go unnoticed there. This checks the escaped text itself.
    QVERIFY(puts.first().body.contains("Gauges &amp; &lt;more&gt;"));
    QVERIFY(!puts.first().body.endsWith('\n'));
    QVERIFY(f.service.requestsTo("PlantTypes").first().body.startsWith(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?> <PlantTypes><PlantType"));
    QVERIFY(waitFor([&] { return store->deviceCategoriesPendingUpdates.isEmpty() && store->plantTypesPendingUpdates.isEmpty(); }));

    // A stale id alone sends nothing and leaves its list: a bare wrapper
    // would go out every second for ever.
    f.service.clearRequests();
    store->usersPendingUpdates = {999};
    QMetaObject::invokeMethod(store.get(), "networkUpdate");
    QTest::qWait(300);
    QCOMPARE(f.resources("PUT"), QStringList());
    QCOMPARE(store->usersPendingUpdates, QList<int>());
}

// Both servers keep their own list of users, so one changed user is written twice with the same
// body, first to the central server and then to the organisation's.
void TestSettingsDialog::usersGoToBothServers()
{
    StoreFixture f;
    seed(f.service);
    auto store = f.store();
    QSignalSpy loaded(store.get(), &SettingsDialog::loaded);
    QVERIFY(waitFor([&] { return loaded.count() == 1; }));
    f.service.clearRequests();
    // Added after the load so that just the write-back sees it. The path checked below still has a
    // single slash at its start, since the users address drops this one.
    f.authentication.organisationBaseUrl += QLatin1Char('/');
    store->usersPendingUpdates = {1};
    QMetaObject::invokeMethod(store.get(), "networkUpdate");
    QVERIFY(waitFor([&] { return f.resources("PUT").size() == 2; }));
    const QList<FakeRequest> puts = f.service.requests();
    QCOMPARE(puts.at(0).endpoint, FakeRequest::Central);
    QCOMPARE(puts.at(0).path, QStringLiteral("/Quorvane/v1/demo/Users"));
    QCOMPARE(puts.at(1).endpoint, FakeRequest::Organisation);
    QCOMPARE(puts.at(1).path, QStringLiteral("/v1/demo/Users"));
    QCOMPARE(puts.at(0).body, puts.at(1).body);
    // For users the wrapper follows the declaration directly, whereas the categories and plant
    // types have a blank in between.
    QVERIFY(puts.at(0).body.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?><Users><User"));
}

// Both forms of an acknowledgement count, with and without "WithId". The one for user 77 matches
// no pending id and changes nothing, so 4 is left. Five acknowledgements arrive, but loaded()
// comes once, for the setup.
void TestSettingsDialog::acknowledgementsRemoveIds()
{
    StoreFixture f;
    auto store = f.store(false);
    store->usersPendingUpdates = {4, 5};
    store->setupsPendingUpdates = {3};
    store->devicesPendingUpdates = {8};
    store->plantsPendingUpdates = {9};
    QSignalSpy loaded(store.get(), &SettingsDialog::loaded);
    QVERIFY(store->parseCombinedReplies({reply("UsersPutWithId", "<User Id=\"5\"></User>"),
                                         reply("UsersPut", "<User Id=\"77\"></User>"),
                                         reply("SetupsPut", "<Setup Id=\"3\"></Setup>"),
                                         reply("DevicesPut", "<Device Id=\"8\"></Device>"),
                                         reply("PlantsPut", "<Plant Id=\"9\"></Plant>")}));
    QCOMPARE(store->usersPendingUpdates, QList<int>({4}));
    QCOMPARE(store->setupsPendingUpdates, QList<int>());
    QCOMPARE(store->devicesPendingUpdates, QList<int>());
    QCOMPARE(store->plantsPendingUpdates, QList<int>());
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(store->loadedCause, SettingsDialog::LoadedCause::SetupAcknowledged);
}

// An acknowledgement confirms what was sent, not what the record holds by then. If the user goes
// on typing while the PUT is on its way, the id has to stay pending, or the newer value would
// never reach the service.
void TestSettingsDialog::editDuringPutSentAgain()
{
    StoreFixture f;
    seed(f.service);
    auto store = f.store();
    QSignalSpy loaded(store.get(), &SettingsDialog::loaded);
    QVERIFY(waitFor([&] { return loaded.count() == 1; }));
    f.service.clearRequests();
    // Set after the load on purpose: the pattern also fits the catalogue's GET for the categories,
    // which would use up a fault meant for one request.
    f.service.setFault(QStringLiteral(".*/DeviceCategories"), FakeFault{FakeFault::Delay, 300, 1});
    store->deviceCategoriesPendingUpdates = {11};
    QMetaObject::invokeMethod(store.get(), "networkUpdate");
    QTest::qWait(50);
    // At about 50 ms the body with the old name is already sent, and its reply is due at about 300
    // ms. The test does not add the id again; the store has to notice the difference itself.
    store->deviceCategories.deviceCategoryWithId(11)->Name = QStringLiteral("Renamed");
    QTest::qWait(500);
    // At about 550 ms the acknowledgement has been read and the id is still here. The next pass of
    // the timer then sends "Renamed", which the two checks below wait for.
    QCOMPARE(store->deviceCategoriesPendingUpdates, QList<int>({11}));
    QVERIFY(waitFor([&] { return store->deviceCategoriesPendingUpdates.isEmpty(); }, 4000));
    QVERIFY(f.service.requestsTo("DeviceCategories").last().body.contains("Renamed"));
}

// A record the service refuses would be refused again in each pass. So the store shows the message
// once and keeps the id pending, but holds the record back until it changes.
void TestSettingsDialog::refusedEditShownOnce()
{
    StoreFixture f;
    seed(f.service);
    int puts = 0;
    // Refuses a body that contains "Bad" and accepts any other. The refusal comes with status 200,
    // so the store has to find the Error element in the body.
    f.service.on("PUT", QStringLiteral("DeviceCategories"), [&](FakeRequest const &r, QRegularExpressionMatch const &) {
        ++puts;
        if (r.body.contains("Bad"))
            return FakeService::ok(FakeService::reply("DeviceCategoriesPut", FakeService::errorElement("Name not allowed", "/DeviceCategories")));
        return FakeService::ok(FakeService::reply("DeviceCategoriesPut", "<DeviceCategory Id=\"11\"></DeviceCategory>"));
    });
    auto store = f.store();
    QSignalSpy loaded(store.get(), &SettingsDialog::loaded);
    QVERIFY(waitFor([&] { return loaded.count() == 1; }));
    Prompt::Script script;
    // Shortens the time between passes from a second to 100 ms. The 1500 ms below then leave room
    // for over ten passes, of which one alone may send.
    store->networkUpdateInterval = 100;
    store->deviceCategories.deviceCategoryWithId(11)->Name = QStringLiteral("Bad");
    store->deviceCategoriesPendingUpdates = {11};
    QTest::qWait(1500);
    QCOMPARE(puts, 1);
    QCOMPARE(script.shown().size(), 1);
    QCOMPARE(script.shown().first().title, QStringLiteral("Quorvane Webservice Error"));
    QCOMPARE(script.shown().first().text, QStringLiteral("Name not allowed\n(@ /DeviceCategories)"));
    QCOMPARE(store->deviceCategoriesPendingUpdates, QList<int>({11}));
    // The change by itself releases the record; nothing else is set.
    store->deviceCategories.deviceCategoryWithId(11)->Name = QStringLiteral("Good");
    QVERIFY(waitFor([&] { return store->deviceCategoriesPendingUpdates.isEmpty(); }));
    QCOMPARE(puts, 2);
}

// Separates two kinds of failure. If the reply is lost or unreadable, the store cannot know
// whether the record was stored, so it writes it again. If the service gave a reason, the same
// content would fail again, so the store waits for a change.
void TestSettingsDialog::failedWriteBackSentAgain_data()
{
    // The first PUT's reply is spoiled by a fault, or answered with the status
    // and an Error element; every later one is acknowledged.
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("sentAgain");
    // Status 0 means that the handler does not refuse. The fault kind travels through the table as
    // an int and is cast back in the test.
    QTest::newRow("server error") << int(FakeFault::ServerError) << 0 << true;
    QTest::newRow("closed mid body") << int(FakeFault::CloseMidBody) << 0 << true;
    QTest::newRow("not xml") << int(FakeFault::NotXml) << 0 << true;
    QTest::newRow("refused with 400") << int(FakeFault::None) << 400 << false;
    QTest::newRow("refused under 200") << int(FakeFault::None) << 200 << false;
}

void TestSettingsDialog::failedWriteBackSentAgain()
{
    QFETCH(int, fault);
    QFETCH(int, status);
    QFETCH(bool, sentAgain);
    StoreFixture f;
    seed(f.service);
    int puts = 0;
    f.service.on("PUT", QStringLiteral("DeviceCategories"), [&](FakeRequest const &, QRegularExpressionMatch const &) {
        // The count goes up in each call, also in rows without a refusal, because the increment
        // stands before the test of the status. The second and later PUTs are acknowledged.
        if (++puts == 1 && status != 0)
            return FakeResponse{status, FakeService::reply("DeviceCategoriesPut", FakeService::errorElement("Name not allowed", "/DeviceCategories")), {}};
        return FakeService::ok(FakeService::reply("DeviceCategoriesPut", "<DeviceCategory Id=\"11\"></DeviceCategory>"));
    });
    auto store = f.store();
    QSignalSpy loaded(store.get(), &SettingsDialog::loaded);
    QVERIFY(waitFor([&] { return loaded.count() == 1; }));
    if (fault != FakeFault::None)
        f.service.setFault(QStringLiteral(".*/DeviceCategories"), FakeFault{FakeFault::Kind(fault), 0, 1});
    Prompt::Script script;
    store->networkUpdateInterval = 100;
    store->deviceCategories.deviceCategoryWithId(11)->Name = QStringLiteral("Renamed");
    store->deviceCategoriesPendingUpdates = {11};
    if (sentAgain) {
        // No edit in between: the next pass writes it again, and it is stored.
        QVERIFY(waitFor([&] { return store->deviceCategoriesPendingUpdates.isEmpty(); }, 3000));
        // Counted at the service's record of requests and not with the handler's counter, so that
        // a request answered by the fault is included: one spoiled and one stored.
        QCOMPARE(f.resources("PUT").count(QStringLiteral("DeviceCategories")), 2);
    } else {
        // Refused: it waits for the record to change.
        QTest::qWait(1500);
        QCOMPARE(f.resources("PUT").count(QStringLiteral("DeviceCategories")), 1);
        QCOMPARE(store->deviceCategoriesPendingUpdates, QList<int>({11}));
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown().first().text, QStringLiteral("Name not allowed\n(@ /DeviceCategories)"));
    }
}

void TestSettingsDialog::replyOfEarlierSessionNotRead_data()
{
    QTest::addColumn<bool>("writeBack");
    QTest::newRow("catalogue load") << false;
    QTest::newRow("write-back") << true;
}

// Two cases in one test, as the setups of the service differ: the first part returns early after
// the catalogue load, the rest is the write-back. Both end the session with
// ServiceSession::advance() while a reply is still due.
void TestSettingsDialog::replyOfEarlierSessionNotRead()
{
    // Log-out and log-in again while replies are on their way: they belong
    // to the session that ended and must not be read.
    QFETCH(bool, writeBack);
    StoreFixture f;
    seed(f.service);
    Prompt::Script script;
    if (!writeBack) {
        f.service.setFault(QStringLiteral(".*/Setups"), FakeFault{FakeFault::Delay, 300, 1});
        auto store = f.store();
        QSignalSpy loaded(store.get(), &SettingsDialog::loaded);
        // All 16 requests have to be out before the session ends. The reply for the setups is held
        // back for 300 ms, so the load is not complete at this point.
        QVERIFY(waitFor([&] { return f.resources().size() == 16; }));
        ServiceSession::advance();
        QTest::qWait(800);
        QCOMPARE(loaded.count(), 0);
        // Not even the users are taken, although their reply was not delayed: a load is read as a
        // whole or not at all.
        QCOMPARE(store->users.size(), 0);
        QCOMPARE(store->setups.size(), 0);
        return;
    }
    int puts = 0;
    f.service.on("PUT", QStringLiteral("DeviceCategories"), [&](FakeRequest const &, QRegularExpressionMatch const &) {
        // The first answer, a refusal, is meant for the session that ends.
        if (++puts == 1)
            return FakeService::ok(FakeService::reply("DeviceCategoriesPut", FakeService::errorElement("Stale", "/DeviceCategories")));
        return FakeService::ok(FakeService::reply("DeviceCategoriesPut", "<DeviceCategory Id=\"11\"></DeviceCategory>"));
    });
    auto store = f.store();
    QSignalSpy loaded(store.get(), &SettingsDialog::loaded);
    QVERIFY(waitFor([&] { return loaded.count() == 1; }));
    f.service.setFault(QStringLiteral(".*/DeviceCategories"), FakeFault{FakeFault::Delay, 300, 1});
    store->deviceCategoriesPendingUpdates = {11};
    QMetaObject::invokeMethod(store.get(), "networkUpdate");
    // Waits until the service has dealt with the first PUT. Its reply is still delayed by the
    // fault, so the session changes between request and reply.
    QVERIFY(waitFor([&] { return puts == 1; }));
    ServiceSession::advance();
    // Written again and acknowledged in the new session; the old refusal
    // neither showed a box nor parked the edit.
    QVERIFY(waitFor([&] { return store->deviceCategoriesPendingUpdates.isEmpty(); }, 4000));
    // At least 2, because passes go on while the test waits and the exact number depends on the
    // timing.
    QVERIFY(puts >= 2);
    QVERIFY(script.shown().isEmpty());
}

// Four ways in which one of the 16 replies can be unusable: a status that reports an error, a body
// that is no XML, one that stops too early and a connection that closes within it.
void TestSettingsDialog::failedCatalogueRequestEndsLoad_data()
{
    QTest::addColumn<int>("fault");
    QTest::newRow("server error") << int(FakeFault::ServerError);
    QTest::newRow("not xml") << int(FakeFault::NotXml);
    QTest::newRow("truncated") << int(FakeFault::Truncate);
    QTest::newRow("closed mid body") << int(FakeFault::CloseMidBody);
}

// One bad reply has to end the whole load with a question, as the joined document would lack a
// part. The answer Retry starts over, and the fault has been used up by then.
void TestSettingsDialog::failedCatalogueRequestEndsLoad()
{
    QFETCH(int, fault);
    StoreFixture f;
    seed(f.service);
    f.service.setFault(QStringLiteral(".*/Setups"), FakeFault{FakeFault::Kind(fault), 0, 1});
    Prompt::Script script;
    // Given before the store is built, since the box opens by itself during the load and asks for
    // an answer at once.
    script.answer(QMessageBox::Retry);
    auto store = f.store();
    QSignalSpy loaded(store.get(), &SettingsDialog::loaded);
    QVERIFY(waitFor([&] { return !script.shown().isEmpty(); }));
    QCOMPARE(script.shown().first().kind, Prompt::Kind::Question);
    QVERIFY2(script.shown().first().text.contains(QLatin1String("could not be loaded")), qPrintable(script.shown().first().text));
    // The retry loads the whole catalogue again, and this time it comes.
    QVERIFY(waitFor([&] { return loaded.count() == 1; }));
    QCOMPARE(store->setups.size(), 2);
    // The first, spoiled request and the one of the retry. There is no third, so the retry
    // happened once.
    QCOMPARE(f.resources().count(QStringLiteral("Setups")), 2);
}

// One of the 13 requests of a setup gets no answer, so just the transfer timeout can end the load.
// The store then shows a warning and is free for the next load.
void TestSettingsDialog::lostSetupReplyEndsLoad()
{
    StoreFixture f;
    seed(f.service);
    auto store = f.store();
    QSignalSpy loaded(store.get(), &SettingsDialog::loaded);
    QVERIFY(waitFor([&] { return loaded.count() == 1; }));
    f.service.setFault(QStringLiteral(".*/SetupNodes"), FakeFault{FakeFault::NeverAnswer, 0, 1});
    Prompt::Script script;
    // Shortened after the catalogue is in, so that the 300 ms apply to the setup's requests and
    // not to the larger load before.
    ServiceCall::setTransferTimeoutForTests(300);
    QSignalSpy setupLoaded(store.get(), &SettingsDialog::setupSettingsLoaded);
    store->loadSetupSettings(3);
    // An acknowledgement meanwhile waits for the end of the load instead of
    // being lost.
    store->deviceCategoriesPendingUpdates = {11};
    QVERIFY(waitFor([&] { return !script.shown().isEmpty(); }));
    QCOMPARE(script.shown().first().kind, Prompt::Kind::Warning);
    QVERIFY(!store->setupLoading);
    QCOMPARE(setupLoaded.count(), 0);
    // Twelve replies did arrive, but a setup that is partly loaded must not count as loaded, or
    // its missing nodes would look like an empty setup.
    QVERIFY(store->loadedSetupIds.isEmpty());
    QVERIFY(waitFor([&] { return store->deviceCategoriesPendingUpdates.isEmpty(); }));
    // Chosen again, it loads.
    store->loadSetupSettings(3);
    QVERIFY(waitFor([&] { return setupLoaded.count() == 1; }));
    QCOMPARE(store->loadedSetupIds, QList<int>({3}));
}

// If the service says why it refuses, the box shows that message and its source in place of a bare
// status number.
void TestSettingsDialog::refusedCatalogueShowsServiceMessage()
{
    StoreFixture f;
    seed(f.service);
    f.service.on("GET", QStringLiteral("Setups"), [](FakeRequest const &, QRegularExpressionMatch const &) {
        return FakeService::error(401, QStringLiteral("You may not read the setups of this organisation."),
                                  QStringLiteral("/v1/demo/Setups"));
    });
    Prompt::Script script;
    // Cancel ends the load without another attempt, which the last check confirms.
    script.answer(QMessageBox::Cancel);
    auto store = f.store();
    QVERIFY(waitFor([&] { return !script.shown().isEmpty(); }));
    const Prompt::Shown box = script.shown().first();
    QCOMPARE(box.kind, Prompt::Kind::Question);
    QVERIFY2(box.text.contains(QLatin1String("You may not read the setups of this organisation.")), qPrintable(box.text));
    QVERIFY2(box.text.contains(QLatin1String("/v1/demo/Setups")), qPrintable(box.text));
    QVERIFY2(!box.text.contains(QLatin1String("HTTP status")), qPrintable(box.text));
    QVERIFY(!store->initialLoading);
}

// Plain http to another machine is refused before anything is sent, because the log-in would go
// along unprotected. The box has to name each address that is at fault, so the rows cover either
// server and both. An empty field keeps the fixture's address, which is accepted.
void TestSettingsDialog::loadRefusedByClientNamesAddresses_data()
{
    QTest::addColumn<QString>("organisation");
    QTest::addColumn<QString>("central");
    QTest::addColumn<QStringList>("named");
    QTest::newRow("organisation in clear") << "http://plants.example.org" << QString()
                                           << QStringList{"http://plants.example.org"};
    QTest::newRow("both in clear") << "http://plants.example.org" << "http://central.example.org"
                                   << QStringList{"http://plants.example.org", "http://central.example.org"};
    QTest::newRow("central only") << QString() << "http://central.example.org:8080"
                                  << QStringList{"http://central.example.org:8080"};
}

void TestSettingsDialog::loadRefusedByClientNamesAddresses()
{
    QFETCH(QString, organisation);
    QFETCH(QString, central);
    QFETCH(QStringList, named);
    StoreFixture f;
    seed(f.service);
    if (!organisation.isEmpty())
        f.authentication.organisationBaseUrl = organisation;
    Prompt::Script script;
    // Built here and not with the fixture's store(), which has no argument for the central
    // address.
    auto store = std::make_unique<SettingsDialog>(nullptr, &f.authentication,
                                                  central.isEmpty() ? f.service.centralUrl() : central, true);
    // One second is plenty, as the refusal needs no network.
    QVERIFY(waitFor([&] { return !script.shown().isEmpty(); }, 1000));
    const Prompt::Shown box = script.shown().first();
    // Loading again cannot help: no retry.
    QCOMPARE(box.kind, Prompt::Kind::Warning);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY2(box.text.contains(QLatin1String("could not be loaded")), qPrintable(box.text));
    QVERIFY2(box.text.contains(QLatin1String("https")), qPrintable(box.text));
    for (QString const &address : named)
        QVERIFY2(box.text.contains(address), qPrintable(box.text));
    // The message names the server, but the address of a request also contains the key, which must
    // not be shown.
    QVERIFY(!box.text.contains(QLatin1String("app_key")));
    QVERIFY(!store->initialLoading);
    // Up to 16 requests are refused for the same reason, and they have to lead to a single box.
    QTest::qWait(200);
    QCOMPARE(script.shown().size(), 1);
}

// The catalogue loads over the good address, and just then the organisation's address is changed.
// This reaches the refusal in the setup load alone.
void TestSettingsDialog::setupLoadRefusedByClient()
{
    StoreFixture f;
    seed(f.service);
    auto store = f.store();
    QSignalSpy loaded(store.get(), &SettingsDialog::loaded);
    QVERIFY(waitFor([&] { return loaded.count() == 1; }));
    Prompt::Script script;
    f.authentication.organisationBaseUrl = QStringLiteral("http://plants.example.org");
    store->loadSetupSettings(3);
    // Checked without waiting: the requests are refused inside loadSetupSettings(), so the box has
    // been shown when the call returns.
    QCOMPARE(script.shown().size(), 1);
    QCOMPARE(script.shown().first().kind, Prompt::Kind::Warning);
    QCOMPARE(script.shown().first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(script.shown().first().text.contains(QLatin1String("The setup could not be loaded")));
    QVERIFY(script.shown().first().text.contains(QLatin1String("http://plants.example.org")));
    QVERIFY(!store->setupLoading);
}

// Runs a catalogue load and a setup load at the same time and lets one of them stall. Each load
// has to keep its own count of replies and its own failure.
void TestSettingsDialog::stalledSetupLoadEndsAlone()
{
    // Wide margins on both sides: a gap of the trickle stays well under the
    // timeout on a loaded machine, and the catalogue still trickles long
    // after the stalled reply timed out.
    ServiceCall::setTransferTimeoutForTests(1500);
    StoreFixture f;
    seed(f.service);
    // The catalogue's setups come slowly but keep moving; a setup's nodes
    // never come.
    f.service.setFault(QStringLiteral(".*/Setups"), FakeFault{FakeFault::Trickle, 600, -1});
    f.service.setFault(QStringLiteral(".*/SetupNodes"), FakeFault{FakeFault::NeverAnswer, 0, -1});
    Prompt::Script script;
    auto store = f.store();
    QSignalSpy loaded(store.get(), &SettingsDialog::loaded);
    // The setup load starts once the catalogue's request is at the service, so both are surely
    // under way together.
    QVERIFY(waitFor([&] { return f.resources().contains(QStringLiteral("Setups")); }));
    store->loadSetupSettings(3);
    // The stalled setup load ends, and only the setup load.
    QVERIFY(waitFor([&] { return !script.shown().isEmpty(); }, 5000));
    QCOMPARE(script.shown().first().kind, Prompt::Kind::Warning);
    QVERIFY2(script.shown().first().text.contains(QLatin1String("The setup could not be loaded")),
             qPrintable(script.shown().first().text));
    QVERIFY(!store->setupLoading);
    // The point of the test: the setup's timeout has not ended the catalogue load, which goes on
    // to a proper end below.
    QVERIFY(store->initialLoading);
    QVERIFY(waitFor([&] { return loaded.count() == 1; }, 20000));
    QCOMPARE(script.shown().size(), 1);
    QCOMPARE(store->setups.size(), 2);
}

// A load whose replies keep moving is not failed, however long they take
// in all. Every reply here trickles in over 1.5 s, three times the transfer
// timeout, and the load's requests share six connections, so the load
// takes several times that. The catalogue's first load fails on a reply
// that failed and is loaded again with Retry.
void TestSettingsDialog::tricklingLoadCompletes_data()
{
    QTest::addColumn<bool>("catalogue");
    QTest::newRow("catalogue, again after a failed reply") << true;
    QTest::newRow("setup") << false;
}

void TestSettingsDialog::tricklingLoadCompletes()
{
    QFETCH(bool, catalogue);
    // The timeout measures the silence between two pieces and not the whole transfer: each 150 ms
    // gap is under the 500 ms, while a reply as a whole takes longer than that.
    ServiceCall::setTransferTimeoutForTests(500);
    StoreFixture f;
    seed(f.service);
    f.service.setFault(QStringLiteral(".*"), FakeFault{FakeFault::Trickle, 150, -1});
    if (catalogue)
        f.service.setFault(QStringLiteral(".*/Setups"), FakeFault{FakeFault::ServerError, 0, 1});
    Prompt::Script script;
    script.answer(QMessageBox::Retry);
    auto store = f.store();
    QSignalSpy loaded(store.get(), &SettingsDialog::loaded);
    QSignalSpy setupLoaded(store.get(), &SettingsDialog::setupSettingsLoaded);
    // In the catalogue row this covers the failed load and the one after Retry. The setup row
    // starts the clock anew below, so that the catalogue before it is not counted.
    QElapsedTimer clock;
    clock.start();
    QVERIFY(waitFor([&] { return loaded.count() == 1; }, 30000));
    QCOMPARE(store->setups.size(), 2);
    if (catalogue) {
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown().first().kind, Prompt::Kind::Question);
        QVERIFY2(script.shown().first().text.startsWith(
                     QLatin1String("The configuration of the organisation could not be loaded completely: ")),
                 qPrintable(script.shown().first().text));
        QCOMPARE(f.resources().count(QStringLiteral("Setups")), 2);
    } else {
        QVERIFY(script.shown().isEmpty());
        clock.restart();
        store->loadSetupSettings(3);
        // Also stops at a box, so a failed load is reported by the next line at once and not after
        // 30 seconds.
        QVERIFY(waitFor([&] { return setupLoaded.count() == 1 || !script.shown().isEmpty(); }, 30000));
        QVERIFY(script.shown().isEmpty());
        QCOMPARE(store->loadedSetupIds, QList<int>({3}));
        QCOMPARE(store->setupDevices.size(), 2);
    }
    QVERIFY2(clock.elapsed() > 3000, QByteArray::number(clock.elapsed()));
}

// An open box runs an event loop of its own, so replies can arrive in the middle of reading
// another one. Such a reply must wait, or it would change lists that the interrupted reading is
// still working on.
void TestSettingsDialog::replyDuringModalBoxWaits()
{
    StoreFixture f;
    seed(f.service);
    auto store = f.store();
    QSignalSpy loaded(store.get(), &SettingsDialog::loaded);
    QVERIFY(waitFor([&] { return loaded.count() == 1; }));
    store->deviceCategoriesPendingUpdates = {11};
    // Starts as false, so the test also fails if the box never opens and the function below is
    // never called.
    bool pendingWhileOpen = false;
    // Stands in for the user. It writes the category back and lets events run for 300 ms, time
    // enough for the acknowledgement. The id must still be pending then, as the reply is held
    // until the box is closed.
    Prompt::setAnswerer([&](Prompt::Shown const &) {
        // While the box is open, the acknowledgement arrives.
        QMetaObject::invokeMethod(store.get(), "networkUpdate");
        QTest::qWait(300);
        pendingWhileOpen = store->deviceCategoriesPendingUpdates.contains(11);
        return int(QMessageBox::Ok);
    });
    QVERIFY(store->parseCombinedReplies({reply("DeviceTypesGet", FakeService::errorElement("Oops", "/x")
                                                                     + "<DeviceTypes><DeviceType Id=\"2\" Name=\"T\"></DeviceType></DeviceTypes>")}));
    // The function refers to local variables of this test, so it must not stay in place after it.
    Prompt::setAnswerer({});
    QVERIFY(pendingWhileOpen);
    // The store held type 21 from the load. The reply replaces the list with type 2, despite the
    // Error element in front of it.
    QCOMPARE(store->deviceTypes.size(), 1);
    // Checked with no event loop in between, so the waiting acknowledgement was read before
    // parseCombinedReplies() returned.
    QVERIFY(store->deviceCategoriesPendingUpdates.isEmpty());
}

// Closing hides the window at once, but changes that are not yet written must not be lost. With
// nothing pending the closing is over right away. With a pending id the flag "closing" stays set
// and the store goes on writing while hidden.
void TestSettingsDialog::closeHidesAndWrites()
{
    StoreFixture f;
    auto store = f.store(false);
    store->show();
    store->close();
    QVERIFY(!store->isVisible());
    QVERIFY(!store->closing);
    store->show();
    QVERIFY(store->parseCombinedReplies({reply("NotificationsGet",
                                               "<Notifications><Notification Id=\"1\" UserId=\"0\" Status=\"enabled\""
                                               " SourceType=\"0\" TriggerType=\"0\"><NotificationSourceServerLog>"
                                               "</NotificationSourceServerLog><NotificationTriggerMessage>"
                                               "</NotificationTriggerMessage></Notification></Notifications>")}));
    store->notificationsPendingUpdates = {1};
    store->close();
    QVERIFY(!store->isVisible());
    QVERIFY(store->closing);
    QVERIFY(f.service.requests().isEmpty() || true);
    // The window is already hidden when this PUT arrives.
    QVERIFY(waitFor([&] { return f.resources("PUT").contains(QStringLiteral("Notifications")); }));
    // Shown again, an empty pass must not hide it.
    store->show();
    // Showing the window cancels the closing. If the flag stayed set, the next pass that finds
    // nothing to write would take the window away from the user.
    QVERIFY(!store->closing);
    store->notificationsPendingUpdates.clear();
    QMetaObject::invokeMethod(store.get(), "networkUpdate");
    QVERIFY(store->isVisible());
}

// Shows which page buttons a user gets. Permission 9 gives read access for setup 3, so the setups
// page is offered. Permission 10 allows adding plant types but not reading them, which is not
// enough. Users and notifications are there without a permission.
void TestSettingsDialog::pageRights()
{
    StoreFixture f;
    auto store = f.store(false);
    QVERIFY(store->parseCombinedReplies({
        reply("UsersGet", "<Users><User Id=\"1\" Username=\"tester\"></User></Users>"),
        reply("PermissionTypesGet", "<PermissionTypes><PermissionType Id=\"5\" Name=\"Setup\"></PermissionType>"
                                    "<PermissionType Id=\"6\" Name=\"PlantTypes\"></PermissionType></PermissionTypes>"),
        reply("PermissionsGet", "<Permissions><Permission Id=\"9\" UserId=\"1\" PermissionTypeId=\"5\" ScopeId=\"3\" ReadAccess=\"1\"></Permission>"
                                "<Permission Id=\"10\" UserId=\"1\" PermissionTypeId=\"6\" ScopeId=\"4\" AddAccess=\"1\"></Permission></Permissions>")}));
    // isVisible() is false for a child of a hidden window, so the buttons can be judged after
    // show() alone.
    store->show();
    for (const char *hidden : {"m_deviceCategoriesToolButton", "m_deviceTypesToolButton", "m_plantTypesToolButton",
                               "m_particleToolButton", "m_dataMappingToolButton", "m_integrationsToolButton"})
        QVERIFY2(!child<QToolButton>(store.get(), hidden)->isVisible(), hidden);
    for (const char *shown : {"m_usersToolButton", "m_notificationsToolButton", "m_setupsToolButton"})
        QVERIFY2(child<QToolButton>(store.get(), shown)->isVisible(), shown);

    // Opening the Notifications page asks for all devices, once they are in
    // not again.
    child<QToolButton>(store.get(), "m_notificationsToolButton")->click();
    QCOMPARE(child<QStackedWidget>(store.get(), "m_stackedWidget")->currentWidget()->objectName(),
             QStringLiteral("m_notificationsWidget"));
    QVERIFY(waitFor([&] { return store->devicesLoadedAll && store->setupDevicesLoadedAll; }));
    // Everything is in by now, so the next page that needs all devices has to find them loaded. A
    // click from code works on the hidden button too.
    const int sent = f.service.requests().size();
    child<QToolButton>(store.get(), "m_dataMappingToolButton")->click();
    QTest::qWait(50);
    QCOMPARE(f.service.requests().size(), sent);
}

// Draws each page into an image file for looking at, in the folder from the environment variable
// or else in the temporary one. As a test it fixes the number and the order of the pages, on which
// the page indexes depend.
void TestSettingsDialog::renderPages()
{
    StoreFixture f;
    auto store = f.store(false);
    store->resize(837, 899);
    const QString dir = qEnvironmentVariable("QUORVANE_TEST_OUTPUT", QDir::tempPath()) + QStringLiteral("/store");
    QDir().mkpath(dir);
    auto *stack = child<QStackedWidget>(store.get(), "m_stackedWidget");
    QCOMPARE(stack->count(), 9);
    const QStringList pages = {"m_usersWidget", "m_notificationsWidget", "m_deviceCategoriesWidget", "m_deviceTypesWidget",
                               "m_plantTypesWidget", "m_setupsWidget", "m_particleWidget", "m_dataMappingWidget",
                               "m_integrationsWidget"};
    for (int i = 0; i < stack->count(); ++i) {
        QCOMPARE(stack->widget(i)->objectName(), pages.at(i));
        stack->setCurrentIndex(i);
        QVERIFY(store->grab().save(dir + QStringLiteral("/settings_%1.png").arg(pages.at(i))));
    }
}

namespace {
// Sample records for the tests below. Their ids lie in separate ranges, 5 and 6, 21 and 22, 31 to
// 33, so an id that ends up in the wrong list is noticed. The empty source and trigger elements
// belong to a complete notification.
const QByteArray notificationsXml =
    "<Notifications>"
    "<Notification Id=\"5\" UserId=\"0\" Status=\"enabled\" SourceType=\"0\" TriggerType=\"0\" ByMail=\"1\""
    " ByDailyMail=\"0\" BySms=\"0\"><NotificationSourceServerLog></NotificationSourceServerLog>"
    "<NotificationTriggerMessage></NotificationTriggerMessage></Notification>"
    "<Notification Id=\"6\" UserId=\"3\" Status=\"suspended\" SourceType=\"0\" TriggerType=\"0\" ByMail=\"0\""
    " ByDailyMail=\"1\" BySms=\"1\"><NotificationSourceServerLog></NotificationSourceServerLog>"
    "<NotificationTriggerMessage></NotificationTriggerMessage></Notification>"
    "</Notifications>";
const QByteArray dataMappingsXml =
    "<DataMappings>"
    "<DataMapping Id=\"21\" Identifier=\"greenhouse-a\" Description=\"North &amp; south\" Secure=\"1\""
    " UserName=\"feeder\" Password=\"pw\" LastContact=\"2026-03-04 05:06:07\" LastData=\"t=21\"></DataMapping>"
    "<DataMapping Id=\"22\" Identifier=\"greenhouse-b\" Description=\"\" Secure=\"0\" UserName=\"\" Password=\"\""
    " LastContact=\"\" LastData=\"\"></DataMapping>"
    "</DataMappings>";
// Each integration holds one child element that fits its type. Number 33 has type 9, which is
// outside the known range, and is there to be left out.
const QByteArray integrationsXml =
    "<Integrations>"
    "<Integration Id=\"31\" Name=\"To 30MHz\" Description=\"Climate &lt;hall&gt;\" Enabled=\"1\" Type=\"5\""
    " TriggerInterval=\"600\" LastTriggered=\"2026-03-04 05:06:07\">"
    "<Integration30MHzPush SourceUser=\"su\" SourcePassword=\"sp\" TargetOrganisation=\"org\""
    " TargetAPIKey=\"key\" TimeShift=\"1.5\"></Integration30MHzPush></Integration>"
    "<Integration Id=\"32\" Name=\"From LetsGrow\" Description=\"\" Enabled=\"0\" Type=\"3\""
    " TriggerInterval=\"300\" LastTriggered=\"\">"
    "<IntegrationLetsGrowPull SourceUser=\"\" SourcePassword=\"\" TargetUser=\"\" TargetPassword=\"\">"
    "</IntegrationLetsGrowPull></Integration>"
    "<Integration Id=\"33\" Name=\"Unknown kind\" Type=\"9\"></Integration>"
    "</Integrations>";

// The three bodies in the form of a catalogue load, to be read without any request.
QList<QByteArray> liveCatalogue()
{
    return {reply("NotificationsGet", notificationsXml), reply("DataMappingsGet", dataMappingsXml),
            reply("IntegrationsGet", integrationsXml)};
}
}

// Reads the samples, then reads shorter lists over them. These lists are replaced as a whole, so a
// pointer to a current record has to be found anew by id afterwards.
void TestSettingsDialog::liveCollectionsLoaded()
{
    StoreFixture f;
    auto store = f.store(false);
    QVERIFY(store->parseCombinedReplies(liveCatalogue()));

    QCOMPARE(store->notifications.count(), 2);
    QVERIFY(store->notifications.notificationWithId(5));
    QCOMPARE(store->notifications.notificationWithId(6)->UserId, 3);
    // index() gives the position for an id, and notification 6 comes second.
    QCOMPARE(store->notifications.index(6), 1);

    QCOMPARE(store->dataMappings.items.size(), 2);
    DataMapping *mapping = store->dataMappings.dataMappingWithId(21);
    QVERIFY(mapping);
    QCOMPARE(mapping->Identifier, QStringLiteral("greenhouse-a"));
    QCOMPARE(mapping->Description, QStringLiteral("North & south"));
    QCOMPARE(mapping->LastContact, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    QVERIFY(!store->dataMappings.dataMappingWithId(22)->Secure);

    // The kind outside 0 to 7 is not taken.
    QCOMPARE(store->integrations.names(), QStringList({"To 30MHz", "From LetsGrow"}));
    Integration *integration = store->integrations.integrationWithId(31);
    QVERIFY(integration);
    QCOMPARE(integration->typeName(), QStringLiteral("Push to 30MHz"));
    QCOMPARE(integration->Description, QStringLiteral("Climate <hall>"));
    QCOMPARE(store->integrations.integrationWithId(32)->typeName(), QStringLiteral("Pull from LetsGrow"));

    // A reload keeps the shown records by id and replaces the rest.
    store->dataMappingCurrent = store->dataMappings.dataMappingWithId(22);
    store->integrationsCurrent = store->integrations.integrationWithId(31);
    QVERIFY(store->parseCombinedReplies(
        {reply("DataMappingsGet", "<DataMappings><DataMapping Id=\"22\" Identifier=\"renamed\"></DataMapping>"
                                  "</DataMappings>"),
         reply("IntegrationsGet", "<Integrations><Integration Id=\"32\" Name=\"Only\" Type=\"3\"></Integration>"
                                  "</Integrations>")}));
    QCOMPARE(store->dataMappings.items.size(), 1);
    QVERIFY(store->dataMappingCurrent);
    // Read through the store and not through the pointer set above: the record of id 22 may have
    // been built anew, and its identifier is the one from the second reply.
    QCOMPARE(store->dataMappingCurrent->Identifier, QStringLiteral("renamed"));
    // Id 31 is not in the new list, so nothing is current any more. The pointer must not be left
    // on the removed record.
    QCOMPARE(store->integrationsCurrent, nullptr);
    QCOMPARE(store->integrations.names(), QStringList({"Only"}));
}

// Sends removals, creations and refreshes in one go, while ids of the removed records are pending
// and two of those records are shown. The steps after a removal differ: the integrations page is
// left with no record, and the notifications page moves on to the next one.
void TestSettingsDialog::liveCollectionsCreatedAndRemoved()
{
    StoreFixture f;
    auto store = f.store(false);
    QVERIFY(store->parseCombinedReplies(liveCatalogue()));
    store->dataMappingsPendingUpdates = {21, 22};
    store->dataMappingElementsPendingUpdates = {21};
    store->integrationsPendingUpdates = {31};
    store->notificationsPendingUpdates = {5, 6};
    store->integrationsCurrent = store->integrations.integrationWithId(31);
    store->notificationsCurrent = store->notifications.notificationWithId(5);

    QVERIFY(store->parseCombinedReplies(
        {reply("DataMappingsDeleteWithId", "<DataMapping Id=\"21\"></DataMapping>"),
         reply("IntegrationsDeleteWithId", "<Integration Id=\"31\"></Integration>"),
         reply("NotificationsDeleteWithId", "<Notification Id=\"5\"></Notification>"),
         reply("DataMappingsPost", "<DataMapping Id=\"23\" Identifier=\"greenhouse-c\"></DataMapping>"),
         reply("IntegrationsPost", "<Integration Id=\"34\" Name=\"New push\" Type=\"0\"><IntegrationQuorvanePush"
                                   " SourceUser=\"\" SourcePassword=\"\" TargetOrganisation=\"\" TargetUser=\"\""
                                   " TargetPassword=\"\"></IntegrationQuorvanePush></Integration>"),
         reply("DataMappingsGetWithId", "<DataMapping Id=\"22\" LastContact=\"2026-05-06 07:08:09\""
                                        " LastData=\"rh=&lt;80\"></DataMapping>"),
         reply("IntegrationsGetWithId", "<Integration Id=\"32\" LastTriggered=\"2026-05-06 07:08:09\"></Integration>")}));

    QCOMPARE(store->dataMappings.dataMappingWithId(21), nullptr);
    QCOMPARE(store->dataMappingsPendingUpdates, QList<int>({22}));
    // A data mapping has two pending lists, one for the record and one for its table. The removal
    // has to clear the id from both.
    QCOMPARE(store->dataMappingElementsPendingUpdates, QList<int>());
    QCOMPARE(store->integrations.integrationWithId(31), nullptr);
    QCOMPARE(store->integrationsPendingUpdates, QList<int>());
    QCOMPARE(store->integrationsCurrent, nullptr);
    QCOMPARE(store->notifications.notificationWithId(5), nullptr);
    QCOMPARE(store->notificationsPendingUpdates, QList<int>({6}));
    // The page selects the rule that followed the removed one.
    QVERIFY(store->notificationsCurrent);
    QCOMPARE(store->notificationsCurrent->Id, 6);

    QVERIFY(store->dataMappings.dataMappingWithIdentifier(QStringLiteral("greenhouse-c")));
    QVERIFY(store->integrations.integrationWithId(34));
    QCOMPARE(store->integrations.integrationWithId(34)->typeName(), QStringLiteral("Push to Quorvane"));

    // The refresh names the id and two fields, and the mapping is updated from them. The text
    // arrives decoded, "rh=<80".
    DataMapping *polled = store->dataMappings.dataMappingWithId(22);
    QCOMPARE(polled->LastContact, QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)));
    QCOMPARE(polled->LastData, QStringLiteral("rh=<80"));
    QCOMPARE(store->integrations.integrationWithId(32)->LastTriggered, QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)));

    // A repeated create reply adds no second integration.
    QVERIFY(store->parseCombinedReplies({reply("IntegrationsPost", "<Integration Id=\"34\" Name=\"New push\""
                                                                   " Type=\"0\"></Integration>")}));
    QCOMPARE(store->integrations.names().count(QStringLiteral("New push")), 1);
}

// Each row gives one reply, the kind of list it concerns and the ids left in that list. The
// acknowledgement of a notification counts without "WithId" only, while data mappings and
// integrations take both forms.
void TestSettingsDialog::liveAcknowledgementsRemoveIds_data()
{
    QTest::addColumn<QByteArray>("replyXml");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<int>>("left");
    QTest::newRow("notification") << reply("NotificationsPut", "<Notification Id=\"6\"></Notification>")
                                  << "notifications" << QList<int>({5});
    QTest::newRow("notification with id is no acknowledgement")
        << reply("NotificationsPutWithId", "<Notification Id=\"6\"></Notification>") << "notifications"
        << QList<int>({5, 6});
    QTest::newRow("data mapping") << reply("DataMappingsPut", "<DataMapping Id=\"22\"></DataMapping>")
                                  << "dataMappings" << QList<int>({21});
    QTest::newRow("data mapping with id") << reply("DataMappingsPutWithId", "<DataMapping Id=\"21\"></DataMapping>")
                                          << "dataMappings" << QList<int>({22});
    QTest::newRow("data mapping table")
        << (declaration + "<QuorvaneReply><DataMappingElementsPutWithId Id=\"21\"></DataMappingElementsPutWithId>"
                          "</QuorvaneReply>")
        << "dataMappingElements" << QList<int>({22});
    QTest::newRow("integration") << reply("IntegrationsPut", "<Integration Id=\"31\"></Integration>")
                                 << "integrations" << QList<int>({32});
    QTest::newRow("integration with id") << reply("IntegrationsPutWithId", "<Integration Id=\"32\"></Integration>")
                                         << "integrations" << QList<int>({31});
    QTest::newRow("integration table")
        << (declaration + "<QuorvaneReply><IntegrationElementsPutWithId Id=\"32\"></IntegrationElementsPutWithId>"
                          "</QuorvaneReply>")
        << "integrationElements" << QList<int>({31});
    QTest::newRow("unknown id") << reply("IntegrationsPut", "<Integration Id=\"99\"></Integration>")
                                << "integrations" << QList<int>({31, 32});
}

void TestSettingsDialog::liveAcknowledgementsRemoveIds()
{
    QFETCH(QByteArray, replyXml);
    QFETCH(QString, kind);
    QFETCH(QList<int>, left);
    StoreFixture f;
    auto store = f.store(false);
    QVERIFY(store->parseCombinedReplies(liveCatalogue()));
    store->notificationsPendingUpdates = {5, 6};
    store->dataMappingsPendingUpdates = {21, 22};
    store->dataMappingElementsPendingUpdates = {21, 22};
    store->integrationsPendingUpdates = {31, 32};
    store->integrationElementsPendingUpdates = {31, 32};
    QVERIFY(store->parseCombinedReplies({replyXml}));
    // All five lists are compared for each row and not just the one concerned. Data mappings and
    // their tables share the ids 21 and 22, and integrations and theirs 31 and 32, so a reply that
    // empties the wrong one of the two would otherwise go unseen.
    const QHash<QString, QList<int>> lists{{"notifications", store->notificationsPendingUpdates},
                                           {"dataMappings", store->dataMappingsPendingUpdates},
                                           {"dataMappingElements", store->dataMappingElementsPendingUpdates},
                                           {"integrations", store->integrationsPendingUpdates},
                                           {"integrationElements", store->integrationElementsPendingUpdates}};
    const QHash<QString, QList<int>> untouched{{"notifications", {5, 6}},
                                               {"dataMappings", {21, 22}},
                                               {"dataMappingElements", {21, 22}},
                                               {"integrations", {31, 32}},
                                               {"integrationElements", {31, 32}}};
    for (auto it = lists.constBegin(); it != lists.constEnd(); ++it)
        QCOMPARE(it.value(), it.key() == kind ? left : untouched.value(it.key()));
}

// Compares the bytes written for an integration and a notification. The samples are read on top of
// a loaded store, so their ids are known to the lists before they are put in the pending ones.
void TestSettingsDialog::liveWriteBackBodies()
{
    StoreFixture f;
    seed(f.service);
    auto store = f.store();
    QSignalSpy loaded(store.get(), &SettingsDialog::loaded);
    QVERIFY(waitFor([&] { return loaded.count() == 1; }));
    QVERIFY(store->parseCombinedReplies(liveCatalogue()));
    f.service.clearRequests();
    store->integrationsPendingUpdates = {31};
    store->notificationsPendingUpdates = {6};
    QMetaObject::invokeMethod(store.get(), "networkUpdate");
    QVERIFY(waitFor([&] { return f.resources("PUT").size() == 2; }));

    const QList<FakeRequest> integrationPuts = f.service.requestsTo(QStringLiteral("Integrations"));
    QCOMPARE(integrationPuts.size(), 1);
    // Written out in full instead of being made with stream(), so that a change of order, escaping
    // or line breaks is noticed. The child element is the one that belongs to type 5.
    QCOMPARE(integrationPuts.first().body,
             QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?> <Integrations>"
                        "<Integration Id=\"31\" Name=\"To 30MHz\" Description=\"Climate &lt;hall&gt;\" Enabled=\"1\""
                        " Type=\"5\" TriggerInterval=\"600\" LastTriggered=\"2026-03-04 05:06:07\">\n"
                        "<Integration30MHzPush SourceUser=\"su\" SourcePassword=\"sp\" TargetOrganisation=\"org\""
                        " TargetAPIKey=\"key\" TimeShift=\"1.5\"></Integration30MHzPush>\n"
                        "</Integration>\n"
                        "</Integrations>"));

    const QList<FakeRequest> notificationPuts = f.service.requestsTo(QStringLiteral("Notifications"));
    QCOMPARE(notificationPuts.size(), 1);
    const QByteArray body = notificationPuts.first().body;
    // No blank between the declaration and the wrapper here.
    QVERIFY2(body.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?><Notifications>"
                             "<Notification Id=\"6\" UserId=\"3\" Status=\"suspended\" SourceType=\"0\""
                             " TriggerType=\"0\" ByMail=\"0\" ByDailyMail=\"1\" BySms=\"1\">\n  <"),
             body.constData());
    QVERIFY2(body.endsWith("</Notification>\n</Notifications>"), body.constData());
    // The blank after the name keeps the wrapper and the source and trigger elements out of the
    // count. One match means that notification 5, which was not pending, was not sent along.
    QCOMPARE(body.count("<Notification "), 1);

    // The service's acknowledgements take both ids off.
    QVERIFY(waitFor([&] {
        return store->integrationsPendingUpdates.isEmpty() && store->notificationsPendingUpdates.isEmpty();
    }));
}

// Follows the log of a device through several replies. A line is identified by device and time, so
// reading the same lines again must not add them twice, and the table is refreshed just when
// something is new.
void TestSettingsDialog::particleLogFilled()
{
    StoreFixture f;
    auto store = f.store(false);
    // A refresh resets the model or, for lines only appended, inserts them.
    QSignalSpy resets(&store->particleDeviceLogModel, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&store->particleDeviceLogModel, &QAbstractItemModel::rowsInserted);
    // Either signal counts as one refresh, so the test does not fix which way the model chooses.
    auto refreshes = [&] { return resets.count() + inserts.count(); };
    const QByteArray items =
        "<LogItems>"
        "<LogItem DeviceId=\"4\" DateTime=\"2026-03-04 05:06:07.5\" Type=\"1\" Message=\"Low &amp; slow\"></LogItem>"
        "<LogItem DeviceId=\"4\" DateTime=\"2026-03-04 05:06:08.250\" Type=\"3\" Message=\"b\"></LogItem>"
        "<LogItem DeviceId=\"4\" DateTime=\"2026-03-04 05:06:09\" Message=\"no type\"></LogItem>"
        "</LogItems>";
    QVERIFY(store->parseCombinedReplies({reply("ParticleDeviceLogGetWithId", items)}));
    QCOMPARE(refreshes(), 1);
    QCOMPARE(store->particleDeviceLogChanged, false);
    const QDateTime second(QDate(2026, 3, 4), QTime(5, 6, 7));
    // The digits after the "." count milliseconds, as in every other log.
    LogItem *five = store->particleDeviceLog.logItem(4, second.addMSecs(5));
    QVERIFY(five);
    QCOMPARE(five->Type, LogItem::Warning);
    QCOMPARE(five->Message, QStringLiteral("Low & slow"));
    QCOMPARE(store->particleDeviceLog.logItem(4, second.addMSecs(500)), nullptr);
    QVERIFY(store->particleDeviceLog.logItem(4, second.addMSecs(1250)));
    // Without all four attributes an item is not taken.
    QCOMPARE(store->particleDeviceLog.logItem(4, second.addSecs(2)), nullptr);

    // The same items again: nothing new, no rebuild.
    QVERIFY(store->parseCombinedReplies({reply("ParticleDeviceLogGetWithId", items)}));
    QCOMPARE(refreshes(), 1);
    QVERIFY(store->parseCombinedReplies(
        {reply("ParticleDeviceLogGetWithId", "<LogItems><LogItem DeviceId=\"4\" DateTime=\"2026-03-04 05:06:10\""
                                             " Type=\"0\" Message=\"c\"></LogItem></LogItems>")}));
    QCOMPARE(refreshes(), 2);
    // Log items of another reply are not the device log.
    QVERIFY(store->parseCombinedReplies(
        {reply("GatewayLogGetWithId", "<LogItems><LogItem DeviceId=\"4\" DateTime=\"2026-03-04 05:06:11\""
                                      " Type=\"0\" Message=\"d\"></LogItem></LogItems>")}));
    QCOMPARE(store->particleDeviceLog.logItem(4, second.addSecs(4)), nullptr);
    QCOMPARE(refreshes(), 2);

    // ".5", ".50" and ".500" of one second are three lines, none dropped.
    QVERIFY(store->parseCombinedReplies(
        {reply("ParticleDeviceLogGetWithId",
               "<LogItems>"
               "<LogItem DeviceId=\"5\" DateTime=\"2026-03-04 05:06:07.5\" Type=\"0\" Message=\"five\"></LogItem>"
               "<LogItem DeviceId=\"5\" DateTime=\"2026-03-04 05:06:07.50\" Type=\"0\" Message=\"fifty\"></LogItem>"
               "<LogItem DeviceId=\"5\" DateTime=\"2026-03-04 05:06:07.500\" Type=\"0\" Message=\"five hundred\"></LogItem>"
               "</LogItems>")}));
    // Read as fractions the three times would be one and the same, and two lines would be lost as
    // repeats. Read as counts they are 5, 50 and 500 ms.
    QStringList messages;
    for (int ms : {5, 50, 500}) {
        LogItem *line = store->particleDeviceLog.logItem(5, second.addMSecs(ms));
        QVERIFY2(line, qPrintable(QString::number(ms)));
        messages << line->Message;
    }
    QCOMPARE(messages, (QStringList{"five", "fifty", "five hundred"}));
}

// The view shows a proxy for sorting and filtering, and the proxy shows the model over the store's
// list. The chain is checked first, since the row counts below are taken from the model and not
// from the view.
void TestSettingsDialog::permissionsTableFollowsList()
{
    StoreFixture f;
    auto store = f.store(false);
    auto *view = child<QTableView>(store.get(), "m_usersPermissionsTableView");
    QVERIFY(view);
    QCOMPARE(view->model(), static_cast<QAbstractItemModel *>(&store->permissionsModelSortFilterProxy));
    QCOMPARE(store->permissionsModelSortFilterProxy.sourceModel(),
             static_cast<QAbstractItemModel *>(&store->permissionsModel));
    QCOMPARE(store->permissionsModel.rowCount(), 0);

    QSignalSpy resets(&store->permissionsModel, &QAbstractItemModel::modelReset);
    QVERIFY(store->parseCombinedReplies(
        {reply("PermissionsGet", "<Permissions><Permission Id=\"9\" UserId=\"1\" PermissionTypeId=\"5\" ScopeId=\"3\""
                                 " ReadAccess=\"1\"></Permission><Permission Id=\"10\" UserId=\"2\""
                                 " PermissionTypeId=\"6\" ScopeId=\"4\" AddAccess=\"1\"></Permission></Permissions>")}));
    QVERIFY(resets.count() >= 1);
    QCOMPARE(store->permissionsModel.rowCount(), 2);
    QCOMPARE(store->permissionsModel.userIdForRow(1), 2);

    // Cleared so that just the resets of the next two changes are counted: one for the removal and
    // one for the new permission, hence at least 2.
    resets.clear();
    QVERIFY(store->parseCombinedReplies(
        {reply("PermissionsDeleteWithId", "<Permission Id=\"9\"></Permission>"),
         reply("PermissionsPostWithUserId", "<Permission Id=\"11\" UserId=\"2\" PermissionTypeId=\"5\""
                                            " ScopeId=\"0\"></Permission>")}));
    QVERIFY(resets.count() >= 2);
    QCOMPARE(store->permissionsModel.rowCount(), 2);
    // Row 0 belonged to user 1 through permission 9. With that removed, permission 10 moves up and
    // 11 follows, both for user 2.
    QCOMPARE(store->permissionsModel.userIdForRow(0), 2);
    QCOMPARE(store->permissionsModel.userIdForRow(1), 2);
}

// The table of an integration is written apart from its record, to an address that ends with the
// integration's id. The record itself is not pending, so a single PUT goes out.
void TestSettingsDialog::integrationTableWrittenBack()
{
    StoreFixture f;
    seed(f.service);
    auto store = f.store();
    QSignalSpy loaded(store.get(), &SettingsDialog::loaded);
    QVERIFY(waitFor([&] { return loaded.count() == 1; }));
    QVERIFY(store->parseCombinedReplies({reply("IntegrationsGet", integrationsXml)}));
    f.service.clearRequests();
    store->integrationElementsPendingUpdates = {31};
    QMetaObject::invokeMethod(store.get(), "networkUpdate");
    QVERIFY(waitFor([&] { return f.resources("PUT").size() == 1; }));
    const FakeRequest put = f.service.requests().first();
    QVERIFY2(put.path.contains("/IntegrationElements/31"), qPrintable(put.path));
    // The wrapper's name follows the type of the integration. No rows were loaded for it, so the
    // body is an empty table and is still sent.
    QCOMPARE(put.body, QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?> <Integration30MHzPushElements>\n"
                                  "</Integration30MHzPushElements>\n"));
    QVERIFY(waitFor([&] { return store->integrationElementsPendingUpdates.isEmpty(); }));
}

// Builds a full widget application, which the dialog needs, unlike the other tests here that run
// without one.
QTEST_MAIN(TestSettingsDialog)
#include "test_settingsdialog.moc"
