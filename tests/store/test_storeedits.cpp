// Pending edits of the store over real sockets: refusals, reloads, the two
// users servers.
#include "storefixture.h"

#include <QEventLoop>
#include <QTimer>

namespace {
// Polls every 10 ms through QTest::qWait, which keeps the event loop running, so the store's
// timers and the sockets make progress between checks. The condition is evaluated again for the
// result, so one that turns true at the very end of the time still counts. It therefore runs at
// least twice and must have no side effects.
bool waitFor(std::function<bool()> condition, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < ms)
        QTest::qWait(10);
    return condition();
}

// Answers every box after holding it open for ms with its own event loop
// running, as QMessageBox::exec() does.
struct HeldBoxes
{
    // Filled before the box's event loop starts, so a test can see a box that is still open.
    QList<Prompt::Shown> shown;
    // The answerer keeps a pointer to this object, so the object must stay where it was built
    // until its destructor takes the answerer out again.
    explicit HeldBoxes(int ms)
    {
        Prompt::setAnswerer([this, ms](Prompt::Shown const &box) {
            shown.append(box);
            QEventLoop loop;
            QTimer::singleShot(ms, &loop, &QEventLoop::quit);
            loop.exec();
            return int(QMessageBox::Ok);
        });
    }
    // Prompt holds the answerer globally. An empty function replaces it here, so no later box
    // calls into a destroyed object.
    ~HeldBoxes() { Prompt::setAnswerer({}); }
};

// Builds one of two forms of refusal inside an otherwise successful reply: the record's own
// element marked with Error, or a separate error element with a message and a path.
QByteArray refusal(QString const &wrapper, QString const &element, int id, bool asAttribute)
{
    // %1 is filled in at both ends of the element: DeviceCategory with id 11 gives <DeviceCategory
    // Id="11" Error="1"></DeviceCategory>.
    if (asAttribute)
        return FakeService::reply(wrapper, QStringLiteral("<%1 Id=\"%2\" Error=\"1\"></%1>").arg(element).arg(id).toUtf8());
    // This form names the element only in its path, /DeviceCategory, and carries no id, so the
    // store has to tie the refusal to the edit by the request it answers.
    return FakeService::reply(wrapper, FakeService::errorElement(QStringLiteral("Not allowed"), QStringLiteral("/") + element));
}
}

// Each test builds its own fixture, service data and store, so no pending list or request log
// carries over. A slot ending in _data supplies the rows for the test of the same name.
class TestStoreEdits : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and each data row. Test mode points QStandardPaths at separate
    // locations, so settings and files of the real user are left alone.
    void init() { QStandardPaths::setTestModeEnabled(true); }

    void refusalBoxOpenSendsNoSecondPut_data();
    void refusalBoxOpenSendsNoSecondPut();
    void unansweredPutNotSentAgain();
    void refusalsHeldByLoadShownTogether();
    void polledFieldsDoNotUndoRefusal_data();
    void polledFieldsDoNotUndoRefusal();
    void reloadKeepsPendingEdit_data();
    void reloadKeepsPendingEdit();
    void reloadDropsPendingOfGoneRecord_data();
    void reloadDropsPendingOfGoneRecord();
    void reloadNeverUndoesEdit_data();
    void reloadNeverUndoesEdit();
    void staleIdLeavesPendingList();
    void usersOrganisationRetried_data();
    void usersOrganisationRetried();

private:
    static void seed(FakeService &service);
    // The fixture is declared before the store in each test, so the store is destroyed first,
    // while the service it talks to still exists.
    std::unique_ptr<SettingsDialog> loadedStore(StoreFixture &f);
};

// Gives the service one record for each collection used here. The ids are repeated as literals in
// the tests and in idOf() and collections(), so they must change together. Call it before
// loadedStore(), whose load brings the records into the store.
void TestStoreEdits::seed(FakeService &s)
{
    FakeOrganisation &o = s.organisation;
    o.add("Users", "<User Id=\"1\" Username=\"tester\" FirstName=\"Tess\" Admin=\"1\"></User>");
    o.add("DeviceCategories", "<DeviceCategory Id=\"11\" Name=\"Gauges\"></DeviceCategory>");
    o.add("PlantTypes", "<PlantType Id=\"41\" CommonName=\"Oak\" ScientificName=\"Quercus\"></PlantType>");
    o.add("Setups", "<Setup Id=\"3\" Name=\"Greenhouse\"></Setup>");
    o.add("ParticleDevices", "<ParticleDevice Id=\"51\" Identifier=\"p-1\" Description=\"old\" LastContact=\"2026-03-04 05:06:07\"></ParticleDevice>");
    o.add("DataMappings", "<DataMapping Id=\"21\" Identifier=\"dm\" Description=\"old\" LastContact=\"2026-03-04 05:06:07\" LastData=\"t=1\"></DataMapping>");
    o.add("Integrations", "<Integration Id=\"31\" Name=\"i\" Description=\"old\" Enabled=\"1\" Type=\"5\" TriggerInterval=\"600\""
                          " LastTriggered=\"2026-03-04 05:06:07\"><Integration30MHzPush SourceUser=\"su\"></Integration30MHzPush></Integration>");
    // ByMail starts as 1, which description() reads as "old"; turning it off is the edit. SetupId
    // 3 refers to the setup added above.
    o.add("Notifications", "<Notification Id=\"61\" UserId=\"0\" Status=\"disabled\" SourceType=\"2\" TriggerType=\"1\" ByMail=\"1\">"
                           "<NotificationSourceSetupDeviceChannel Id=\"61\" SetupId=\"3\" DeviceId=\"0\" ChannelType=\"0\">"
                           "</NotificationSourceSetupDeviceChannel><NotificationTriggerNoData Id=\"61\" DuringTimeValue=\"2\""
                           " DuringTimeUnit=\"d\"></NotificationTriggerNoData></Notification>");
}

// Returns the store once its first load has ended, or null if that takes longer than waitFor()
// allows. The callers check the result, because QVERIFY returns without a value and so cannot be
// used in this function.
std::unique_ptr<SettingsDialog> TestStoreEdits::loadedStore(StoreFixture &f)
{
    auto store = f.store();
    QSignalSpy loaded(store.get(), &SettingsDialog::loaded);
    if (!waitFor([&] { return loaded.count() == 1; }))
        return nullptr;
    // Forgets the requests of the first load, so the counts in the tests start from zero.
    f.service.clearRequests();
    return store;
}

void TestStoreEdits::refusalBoxOpenSendsNoSecondPut_data()
{
    QTest::addColumn<bool>("asAttribute");
    QTest::newRow("Error element") << false;
    QTest::newRow("Error attribute of the acknowledgement") << true;
}

// A refused edit must stay pending without being sent again unchanged, even though the box runs a
// nested event loop in which the store's timer keeps firing.
void TestStoreEdits::refusalBoxOpenSendsNoSecondPut()
{
    QFETCH(bool, asAttribute);
    StoreFixture f;
    seed(f.service);
    int puts = 0;
    // The answer depends on the body: a name containing "Bad" is refused, anything else is
    // acknowledged. The same handler therefore serves both halves of the test.
    f.service.on("PUT", QStringLiteral("DeviceCategories"), [&](FakeRequest const &r, QRegularExpressionMatch const &) {
        ++puts;
        if (r.body.contains("Bad"))
            return FakeService::ok(refusal(QStringLiteral("DeviceCategoriesPut"), QStringLiteral("DeviceCategory"), 11, asAttribute));
        return FakeService::ok(FakeService::reply("DeviceCategoriesPut", "<DeviceCategory Id=\"11\"></DeviceCategory>"));
    });
    auto store = loadedStore(f);
    QVERIFY(store);
    HeldBoxes boxes(3000);
    // An edit consists of two steps: change the local copy, then list its id as pending. The
    // store's own timer sends it; the test does not trigger the update.
    store->deviceCategories.deviceCategoryWithId(11)->Name = QStringLiteral("Bad");
    store->deviceCategoriesPendingUpdates = {11};
    // The timer goes on firing every second while the box is open.
    QTest::qWait(4500);
    // The 4.5 s cover the 3 s the box is open and about 1.5 s after it closes, so a repeat in
    // either phase would be counted.
    QCOMPARE(puts, 1);
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown.first().kind, Prompt::Kind::Critical);
    QCOMPARE(boxes.shown.first().title, QStringLiteral("Quorvane Webservice Error"));
    // The refusal does not discard the edit: the id stays listed, so a corrected value can still
    // go out.
    QVERIFY(store->deviceCategoriesPendingUpdates.contains(11));
    // Changed, it goes out again and is saved.
    store->deviceCategories.deviceCategoryWithId(11)->Name = QStringLiteral("Good");
    QVERIFY(waitFor([&] { return store->deviceCategoriesPendingUpdates.isEmpty(); }));
    // One refused PUT and one accepted PUT. The box count below stays at one because the second
    // PUT succeeds.
    QCOMPARE(puts, 2);
    QCOMPARE(boxes.shown.size(), 1);
}

// While a PUT waits for its answer, the record is still pending, but further timer ticks must not
// send it a second time.
void TestStoreEdits::unansweredPutNotSentAgain()
{
    StoreFixture f;
    seed(f.service);
    auto store = loadedStore(f);
    QVERIFY(store);
    // The answer is held back for 2.5 s, longer than the 2 s waited below, so the first count is
    // taken while the PUT is still open.
    f.service.setFault(QStringLiteral(".*/DeviceCategories"), FakeFault{FakeFault::Delay, 2500, 1});
    store->deviceCategories.deviceCategoryWithId(11)->Name = QStringLiteral("Renamed");
    store->deviceCategoriesPendingUpdates = {11};
    QTest::qWait(2000);
    // The log was cleared after the load and counts requests of any method, so a size of 1 means
    // the single PUT and no repeat.
    QCOMPARE(f.service.requestsTo(QStringLiteral("DeviceCategories")).size(), 1);
    QVERIFY(waitFor([&] { return store->deviceCategoriesPendingUpdates.isEmpty(); }));
    // Long enough for another one-second tick after the acknowledgement, which must find nothing
    // left to send.
    QTest::qWait(1200);
    QCOMPARE(f.service.requestsTo(QStringLiteral("DeviceCategories")).size(), 1);
}

// Refusals that arrive while a load is running are collected and shown in a single box when it
// ends, instead of one box for each.
void TestStoreEdits::refusalsHeldByLoadShownTogether()
{
    StoreFixture f;
    seed(f.service);
    f.service.on("PUT", QStringLiteral("DeviceCategories"), [](FakeRequest const &, QRegularExpressionMatch const &) {
        return FakeService::ok(FakeService::reply("DeviceCategoriesPut", FakeService::errorElement("Name taken", "/DeviceCategories")));
    });
    f.service.on("PUT", QStringLiteral("PlantTypes"), [](FakeRequest const &, QRegularExpressionMatch const &) {
        return FakeService::ok(FakeService::reply("PlantTypesPut", FakeService::errorElement("Oak is protected", "/PlantTypes")));
    });
    auto store = loadedStore(f);
    QVERIFY(store);
    Prompt::Script script;
    // The setup load gathers for 2.5 s: the refusals wait for its end.
    f.service.setFault(QStringLiteral(".*/SetupNodes"), FakeFault{FakeFault::Delay, 2500, 1});
    QSignalSpy setupLoaded(store.get(), &SettingsDialog::setupSettingsLoaded);
    // The load must be started before the edits, so that both PUTs are refused while the delayed
    // SetupNodes answer still keeps it open.
    store->loadSetupSettings(3);
    store->deviceCategories.deviceCategoryWithId(11)->Name = QStringLiteral("Taken");
    store->deviceCategoriesPendingUpdates = {11};
    store->plantTypes.plantTypeWithId(41)->CommonName = QStringLiteral("Oak!");
    store->plantTypesPendingUpdates = {41};
    QVERIFY(waitFor([&] { return setupLoaded.count() == 1; }));
    QVERIFY(waitFor([&] { return !script.shown().isEmpty(); }));
    // Leaves time for a second box or a repeated PUT to appear before the counts are checked.
    QTest::qWait(1500);
    QCOMPARE(script.shown().size(), 1);
    // The text of each refusal is its message, a line break and its path as "(@ path)", taken from
    // the two arguments given to errorElement() above.
    QVERIFY2(script.shown().first().text.contains(QLatin1String("Name taken\n(@ /DeviceCategories)")),
             qPrintable(script.shown().first().text));
    QVERIFY2(script.shown().first().text.contains(QLatin1String("Oak is protected\n(@ /PlantTypes)")),
             qPrintable(script.shown().first().text));
    QCOMPARE(f.service.requestsTo(QStringLiteral("DeviceCategories")).size(), 1);
    QCOMPARE(f.service.requestsTo(QStringLiteral("PlantTypes")).size(), 1);
}

void TestStoreEdits::polledFieldsDoNotUndoRefusal_data()
{
    QTest::addColumn<QString>("resource");
    QTest::newRow("particle device") << QStringLiteral("ParticleDevices");
    QTest::newRow("data mapping") << QStringLiteral("DataMappings");
    QTest::newRow("integration") << QStringLiteral("Integrations");
}

// After a refusal the record is held back until the user changes it. Values the service itself
// updates, such as the last contact, must not count as such a change, or each poll would send the
// refused edit again and open another box.
void TestStoreEdits::polledFieldsDoNotUndoRefusal()
{
    QFETCH(QString, resource);
    StoreFixture f;
    seed(f.service);
    int puts = 0;
    f.service.on("PUT", resource, [&](FakeRequest const &, QRegularExpressionMatch const &) {
        ++puts;
        return FakeService::ok(FakeService::reply(resource + QLatin1String("Put"),
                                                  FakeService::errorElement("Refused", QLatin1Char('/') + resource)));
    });
    auto store = loadedStore(f);
    QVERIFY(store);
    Prompt::Script script;
    // The interval is shortened so that the 250 ms pause after each poll leaves room for the
    // store's updates to run.
    store->networkUpdateInterval = 100;
    // Later than the seeded times, so the first poll already changes the value. Adding n seconds
    // then gives a new one each round, from 07:08:09 to 07:08:13.
    const QDateTime later(QDate(2026, 5, 6), QTime(7, 8, 9));
    // What the page's two-second poll rewrites.
    std::function<void(int)> poll;
    if (resource == QLatin1String("ParticleDevices")) {
        store->particleDevices.particleDeviceWithId(51)->Description = QStringLiteral("new");
        store->particleDevicesPendingUpdates = {51};
        poll = [&](int n) { store->particleDevices.particleDeviceWithId(51)->LastContact = later.addSecs(n); };
    } else if (resource == QLatin1String("DataMappings")) {
        store->dataMappings.dataMappingWithId(21)->Description = QStringLiteral("new");
        store->dataMappingsPendingUpdates = {21};
        // A data mapping has two polled fields, so both are rewritten. LastData runs from "t=0" to
        // "t=4" and differs from the round before each time.
        poll = [&](int n) {
            store->dataMappings.dataMappingWithId(21)->LastContact = later.addSecs(n);
            store->dataMappings.dataMappingWithId(21)->LastData = QStringLiteral("t=%1").arg(n);
        };
    } else {
        store->integrations.integrationWithId(31)->Description = QStringLiteral("new");
        store->integrationsPendingUpdates = {31};
        poll = [&](int n) { store->integrations.integrationWithId(31)->LastTriggered = later.addSecs(n); };
    }
    // Polling starts only after the refusal has been shown; before that, the PUT would merely be
    // unanswered and the test would prove something else.
    QVERIFY(waitFor([&] { return puts == 1 && !script.shown().isEmpty(); }));
    for (int n = 0; n < 5; ++n) {
        poll(n);
        QTest::qWait(250);
    }
    QCOMPARE(puts, 1);
    QCOMPARE(script.shown().size(), 1);
}

// Both the reload buttons and the sort orders by last contact read the collection again, so each
// is a way for an older copy to replace a pending edit. The slots are called by name, so a renamed
// slot fails when the test runs, not when it is compiled.
void TestStoreEdits::reloadKeepsPendingEdit_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QByteArray>("slot");
    QTest::newRow("particle reload") << QStringLiteral("ParticleDevices") << QByteArray("particleDevicesReloadClicked");
    QTest::newRow("particle Last Contact") << QStringLiteral("ParticleDevices") << QByteArray("particleDevicesSortOrderLastContactActivated");
    QTest::newRow("data mapping reload") << QStringLiteral("DataMappings") << QByteArray("dataMappingReloadClicked");
    QTest::newRow("data mapping Last Contact") << QStringLiteral("DataMappings") << QByteArray("dataMappingSortOrderLastContactActivated");
    QTest::newRow("integrations reload") << QStringLiteral("Integrations") << QByteArray("integrationsReloadClicked");
    QTest::newRow("integrations Last Triggered") << QStringLiteral("Integrations") << QByteArray("integrationsSortOrderLastTriggeredActivated");
    QTest::newRow("notifications catalogue reload") << QStringLiteral("Notifications") << QByteArray("notificationsInit");
}

namespace {
// The edit as the local copy and a PUT carry it: a new description, or
// the direct e-mail of the rule turned off.
QString description(SettingsDialog *store, QString const &resource)
{
    if (resource == QLatin1String("Notifications")) {
        // Maps the flag to the same two words as the text fields, so one comparison serves all
        // four collections. A missing rule gives an empty string, which equals neither.
        Notification *rule = store->notifications.notificationWithId(61);
        return !rule ? QString() : rule->ByMail ? QStringLiteral("old") : QStringLiteral("new");
    }
    if (resource == QLatin1String("ParticleDevices"))
        return store->particleDevices.particleDeviceWithId(51) ? store->particleDevices.particleDeviceWithId(51)->Description : QString();
    if (resource == QLatin1String("DataMappings"))
        return store->dataMappings.dataMappingWithId(21) ? store->dataMappings.dataMappingWithId(21)->Description : QString();
    // Integrations are the fallback here and in the helpers below, so a further resource needs its
    // own branch in each of them.
    return store->integrations.integrationWithId(31) ? store->integrations.integrationWithId(31)->Description : QString();
}

// The exact attribute text a PUT must contain if it carries the edit. It has to match what edit()
// writes.
QByteArray sentEdit(QString const &resource)
{
    return resource == QLatin1String("Notifications") ? QByteArray("ByMail=\"0\"") : QByteArray("Description=\"new\"");
}

// Returns the store's own list and not a copy, so repeated calls inside waitFor() see it change.
QList<int> &pendingOf(SettingsDialog *store, QString const &resource)
{
    if (resource == QLatin1String("Notifications"))
        return store->notificationsPendingUpdates;
    if (resource == QLatin1String("ParticleDevices"))
        return store->particleDevicesPendingUpdates;
    if (resource == QLatin1String("DataMappings"))
        return store->dataMappingsPendingUpdates;
    return store->integrationsPendingUpdates;
}

// Changes the local copy and replaces the whole pending list with this one id. The record must
// already be loaded, since the lookup result is used directly.
void edit(SettingsDialog *store, QString const &resource)
{
    if (resource == QLatin1String("Notifications")) {
        store->notifications.notificationWithId(61)->ByMail = false;
        store->notificationsPendingUpdates = {61};
    } else if (resource == QLatin1String("ParticleDevices")) {
        store->particleDevices.particleDeviceWithId(51)->Description = QStringLiteral("new");
        store->particleDevicesPendingUpdates = {51};
    } else if (resource == QLatin1String("DataMappings")) {
        store->dataMappings.dataMappingWithId(21)->Description = QStringLiteral("new");
        store->dataMappingsPendingUpdates = {21};
    } else {
        store->integrations.integrationWithId(31)->Description = QStringLiteral("new");
        store->integrationsPendingUpdates = {31};
    }
}

int idOf(QString const &resource)
{
    if (resource == QLatin1String("Notifications"))
        return 61;
    return resource == QLatin1String("ParticleDevices") ? 51 : resource == QLatin1String("DataMappings") ? 21 : 31;
}
}

// Checks the order PUT sent, reload answered, PUT acknowledged. The reload must leave the edited
// value in the store, and no later PUT may carry the service's old value.
void TestStoreEdits::reloadKeepsPendingEdit()
{
    QFETCH(QString, resource);
    QFETCH(QByteArray, slot);
    StoreFixture f;
    seed(f.service);
    // The service acknowledges without storing yet: the reload brings its
    // older copy, and the acknowledgement comes after it.
    f.service.on("PUT", resource, [&](FakeRequest const &, QRegularExpressionMatch const &) {
        // For ParticleDevices this yields <ParticleDevice Id="51"></ParticleDevice>: an
        // acknowledgement naming only the record, without the stored fields.
        const QString record = FakeService::recordElement(resource);
        return FakeService::ok(FakeService::reply(resource + QLatin1String("Put"),
                                                  QStringLiteral("<%1 Id=\"%2\"></%1>").arg(record).arg(idOf(resource)).toUtf8()));
    });
    auto store = loadedStore(f);
    QVERIFY(store);
    // Delays one request. The PUT is the next to reach this path, so it takes the delay and the
    // reload after it is answered at once.
    f.service.setFault(QStringLiteral(".*/") + resource, FakeFault{FakeFault::Delay, 1500, 1});
    edit(store.get(), resource);
    // Sends the edit now instead of waiting for the next timer tick.
    QMetaObject::invokeMethod(store.get(), "networkUpdate");
    // The reload may start only once the PUT has reached the service; otherwise the GET could take
    // the delay and the order would be reversed.
    QVERIFY(waitFor([&] { return f.resources("PUT").size() == 1; }));
    QVERIFY(QMetaObject::invokeMethod(store.get(), slot.constData()));
    QVERIFY(waitFor([&] { return f.resources("GET").contains(resource); }));
    // Time for the store to take in the reload's answer, well short of the 1.5 s after which the
    // PUT is acknowledged.
    QTest::qWait(300);
    QCOMPARE(description(store.get(), resource), QStringLiteral("new"));
    QVERIFY(waitFor([&] { return pendingOf(store.get(), resource).isEmpty(); }));
    // Spans one more timer tick, so an unwanted further PUT would be in the log checked below.
    QTest::qWait(1200);
    // No PUT brought the service's old text back.
    for (FakeRequest const &put : f.service.requestsTo(resource))
        if (put.method == "PUT")
            QVERIFY2(put.body.contains(sentEdit(resource)), put.body.constData());
    QVERIFY(pendingOf(store.get(), resource).isEmpty());
}

void TestStoreEdits::reloadDropsPendingOfGoneRecord_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QByteArray>("slot");
    QTest::newRow("particle") << QStringLiteral("ParticleDevices") << QByteArray("particleDevicesReloadClicked");
    QTest::newRow("data mapping") << QStringLiteral("DataMappings") << QByteArray("dataMappingReloadClicked");
    QTest::newRow("integration") << QStringLiteral("Integrations") << QByteArray("integrationsReloadClicked");
    QTest::newRow("notification rule") << QStringLiteral("Notifications") << QByteArray("notificationsInit");
}

// When a reload shows that a record no longer exists, its pending id must go too. Otherwise the
// store would keep reporting unsaved changes that can never be written.
void TestStoreEdits::reloadDropsPendingOfGoneRecord()
{
    QFETCH(QString, resource);
    QFETCH(QByteArray, slot);
    StoreFixture f;
    seed(f.service);
    auto store = loadedStore(f);
    QVERIFY(store);
    // Removed elsewhere; this PUT is never answered.
    f.service.setFault(QStringLiteral(".*/") + resource, FakeFault{FakeFault::NeverAnswer, 0, 1});
    edit(store.get(), resource);
    // The elements of a mapping are pended in a list of their own, under the id of the mapping.
    // That list must be cleared along with the mapping; in the other rows it is empty from the
    // start.
    if (resource == QLatin1String("DataMappings"))
        store->dataMappingElementsPendingUpdates = {21};
    QMetaObject::invokeMethod(store.get(), "networkUpdate");
    QVERIFY(waitFor([&] { return f.resources("PUT").contains(resource); }));
    // Removed only after the PUT has arrived, so the edit is both sent and unanswered when the
    // reload finds the record gone.
    f.service.organisation.remove(resource, idOf(resource));
    QVERIFY(QMetaObject::invokeMethod(store.get(), slot.constData()));
    QVERIFY(waitFor([&] { return f.resources("GET").contains(resource); }));
    QVERIFY(waitFor([&] { return pendingOf(store.get(), resource).isEmpty(); }));
    QVERIFY(store->dataMappingElementsPendingUpdates.isEmpty());
    // Starts as true, so the check below also fails if the call leaves it untouched.
    bool something = true;
    QVERIFY(QMetaObject::invokeMethod(store.get(), "networkSomethingToUpdate", Q_RETURN_ARG(bool, something)));
    QVERIFY(!something);
    // Clears the log of the earlier PUT. The wait then covers at least one timer tick, and no PUT
    // of any collection may follow.
    f.service.clearRequests();
    QTest::qWait(1500);
    QCOMPARE(f.resources("PUT"), QStringList());
}

namespace {
// A collection the store reads again, and one edit of one of its records.
struct Collection
{
    QString resource;
    // Must be the id of a record added by seed() or by reloadNeverUndoesEdit().
    int id;
    QString field;   // the edited attribute as the service keeps it
    QString edited;  // its text after the edit
    // Where the reload comes from: a slot of the store, or the setup load.
    const char *reload;
    // Changes the local copy and marks it as pending, which is all the store needs to send it.
    std::function<void(SettingsDialog &)> edit;
    // The edited field as the store holds it, written like the service's attribute so it can be
    // compared with edited: flags as "1" or "0", and an empty string if the record is gone.
    std::function<QString(SettingsDialog &)> shown;
    // A plain function pointer, which the lambdas in the table convert to because they capture
    // nothing. It returns the store's own list, which the test both reads and assigns.
    QList<int> &(*pending)(SettingsDialog &);
};

QList<Collection> const &collections()
{
    using S = SettingsDialog;
    // Built once and never changed, so the pointers from collectionOf() and the references held by
    // the tests stay valid until the program ends.
    static const QList<Collection> table = {
        {"Users", 1, "FirstName", "Tessa", "usersInit",
         [](S &s) { s.users.userWithId(1)->FirstName = "Tessa"; s.usersPendingUpdates = {1}; },
         [](S &s) { return s.users.userWithId(1) ? s.users.userWithId(1)->FirstName : QString(); },
         [](S &s) -> QList<int> & { return s.usersPendingUpdates; }},
        {"Permissions", 91, "WriteAccess", "1", "permissionsInit",
         [](S &s) { s.permissions.permissionWithId(91)->WriteAccess = true; s.permissionsPendingUpdates = {91}; },
         [](S &s) { return !s.permissions.permissionWithId(91) ? QString() : s.permissions.permissionWithId(91)->WriteAccess ? "1" : "0"; },
         [](S &s) -> QList<int> & { return s.permissionsPendingUpdates; }},
        {"Notifications", 61, "ByMail", "0", "notificationsInit",
         [](S &s) { s.notifications.notificationWithId(61)->ByMail = false; s.notificationsPendingUpdates = {61}; },
         [](S &s) { return !s.notifications.notificationWithId(61) ? QString() : s.notifications.notificationWithId(61)->ByMail ? "1" : "0"; },
         [](S &s) -> QList<int> & { return s.notificationsPendingUpdates; }},
        {"DeviceCategories", 11, "Name", "Gauges (edited)", "deviceCategoriesInit",
         [](S &s) { s.deviceCategories.deviceCategoryWithId(11)->Name = "Gauges (edited)"; s.deviceCategoriesPendingUpdates = {11}; },
         [](S &s) { return s.deviceCategories.deviceCategoryWithId(11) ? s.deviceCategories.deviceCategoryWithId(11)->Name : QString(); },
         [](S &s) -> QList<int> & { return s.deviceCategoriesPendingUpdates; }},
        {"DeviceTypes", 12, "Name", "Climate (edited)", "deviceTypesInit",
         [](S &s) { s.deviceTypes.deviceTypeWithId(12)->Name = "Climate (edited)"; s.deviceTypesPendingUpdates = {12}; },
         [](S &s) { return s.deviceTypes.deviceTypeWithId(12) ? s.deviceTypes.deviceTypeWithId(12)->Name : QString(); },
         [](S &s) -> QList<int> & { return s.deviceTypesPendingUpdates; }},
        {"Channels", 13, "Name", "Air (edited)", "channelsInit",
         [](S &s) { s.channels.channelWithId(13)->Name = "Air (edited)"; s.channelsPendingUpdates = {13}; },
         [](S &s) { return s.channels.channelWithId(13) ? s.channels.channelWithId(13)->Name : QString(); },
         [](S &s) -> QList<int> & { return s.channelsPendingUpdates; }},
        // As the setup editor pends a device and a plant.
        {"Devices", 71, "Description", "Climate bay 1 (edited)", nullptr,
         [](S &s) {
             // Unlike the entries above, the id is not put in the list directly: the store's own
             // slot does it, as it does for plants below.
             s.devices.deviceWithId(71)->Description = "Climate bay 1 (edited)";
             QMetaObject::invokeMethod(&s, "deviceScheduleUpdate", Q_ARG(int, 71));
         },
         [](S &s) { return s.devices.deviceWithId(71) ? s.devices.deviceWithId(71)->Description : QString(); },
         [](S &s) -> QList<int> & { return s.devicesPendingUpdates; }},
        {"Plants", 81, "Height", "2.5", nullptr,
         [](S &s) {
             // The seeded height is 1. QString::number turns 2.5 into "2.5", the same text as the
             // edited value of this entry.
             s.plants.plantWithId(81)->Height = 2.5;
             QMetaObject::invokeMethod(&s, "plantsScheduleUpdate", Q_ARG(int, 81));
         },
         [](S &s) { return s.plants.plantWithId(81) ? QString::number(s.plants.plantWithId(81)->Height) : QString(); },
         [](S &s) -> QList<int> & { return s.plantsPendingUpdates; }},
        {"PlantTypes", 41, "CommonName", "Oak (edited)", "plantTypesInit",
         [](S &s) { s.plantTypes.plantTypeWithId(41)->CommonName = "Oak (edited)"; s.plantTypesPendingUpdates = {41}; },
         [](S &s) { return s.plantTypes.plantTypeWithId(41) ? s.plantTypes.plantTypeWithId(41)->CommonName : QString(); },
         [](S &s) -> QList<int> & { return s.plantTypesPendingUpdates; }},
        {"Setups", 3, "Name", "Greenhouse (edited)", "setupsInit",
         [](S &s) { s.setups.setupWithId(3)->Name = "Greenhouse (edited)"; s.setupsPendingUpdates = {3}; },
         [](S &s) { return s.setups.setupWithId(3) ? s.setups.setupWithId(3)->Name : QString(); },
         [](S &s) -> QList<int> & { return s.setupsPendingUpdates; }},
        {"ParticleDevices", 51, "Identifier", "p-1 (edited)", "particleDevicesReloadClicked",
         [](S &s) { s.particleDevices.particleDeviceWithId(51)->Identifier = "p-1 (edited)"; s.particleDevicesPendingUpdates = {51}; },
         [](S &s) { return s.particleDevices.particleDeviceWithId(51) ? s.particleDevices.particleDeviceWithId(51)->Identifier : QString(); },
         [](S &s) -> QList<int> & { return s.particleDevicesPendingUpdates; }},
        {"DataMappings", 21, "Identifier", "dm (edited)", "dataMappingReloadClicked",
         [](S &s) { s.dataMappings.dataMappingWithId(21)->Identifier = "dm (edited)"; s.dataMappingsPendingUpdates = {21}; },
         [](S &s) { return s.dataMappings.dataMappingWithId(21) ? s.dataMappings.dataMappingWithId(21)->Identifier : QString(); },
         [](S &s) -> QList<int> & { return s.dataMappingsPendingUpdates; }},
        {"Integrations", 31, "Name", "i (edited)", "integrationsReloadClicked",
         [](S &s) { s.integrations.integrationWithId(31)->Name = "i (edited)"; s.integrationsPendingUpdates = {31}; },
         [](S &s) { return s.integrations.integrationWithId(31) ? s.integrations.integrationWithId(31)->Name : QString(); },
         [](S &s) -> QList<int> & { return s.integrationsPendingUpdates; }},
    };
    return table;
}

Collection const *collectionOf(QString const &resource)
{
    // A linear search by exact name. The rows of the test take their names from this same table,
    // so the lookup there finds an entry.
    for (Collection const &c : collections())
        if (c.resource == resource)
            return &c;
    return nullptr;
}
}

// The reload's GET is read by the service before the edit; its answer
// comes while the edit's PUT is unanswered, or after its acknowledgement.
// Either way the edit stays, in the store and on the service.
void TestStoreEdits::reloadNeverUndoesEdit_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<bool>("answeredAfterAcknowledgement");
    // Two rows for each of the 13 collections, 26 in all, so a collection added to the table is
    // tested in both orders without further work here.
    for (Collection const &c : collections()) {
        QTest::newRow(qPrintable(c.resource + " answered before the acknowledgement")) << c.resource << false;
        QTest::newRow(qPrintable(c.resource + " answered after the acknowledgement")) << c.resource << true;
    }
}

// Reads the collection, edits a record while that GET is open, and lets the old answer arrive
// either before or after the PUT is acknowledged. No handler replaces the service's own PUT
// handling here, so the edit really reaches its records and can be checked there.
void TestStoreEdits::reloadNeverUndoesEdit()
{
    QFETCH(QString, resource);
    QFETCH(bool, answeredAfterAcknowledgement);
    Collection const &c = *collectionOf(resource);
    StoreFixture f;
    seed(f.service);
    FakeOrganisation &o = f.service.organisation;
    // These records are needed only here. They refer to each other and to the seeded ones: the
    // channel and the device to type 12, type 12 to category 11, the plant to plant type 41. The
    // device and the plant are added to setup 3, whose load brings them in.
    o.add("Permissions", "<Permission Id=\"91\" UserId=\"1\" PermissionTypeId=\"7\" ScopeId=\"0\" ReadAccess=\"1\""
                         " WriteAccess=\"0\"></Permission>");
    o.add("DeviceTypes", "<DeviceType Id=\"12\" Name=\"Climate\" DeviceCategoryId=\"11\"></DeviceType>");
    o.add("Channels", "<Channel Id=\"13\" Name=\"Air\" DeviceTypeId=\"12\" Unit=\"degC\"></Channel>");
    o.add("Devices", "<Device Id=\"71\" SerialNumber=\"CB-1\" Description=\"Climate bay 1\" DeviceTypeId=\"12\"></Device>", {3});
    o.add("Plants", "<Plant Id=\"81\" PlantTypeId=\"41\" Height=\"1\"></Plant>", {3});
    auto store = loadedStore(f);
    QVERIFY(store);
    Prompt::Script script;
    // Users are sent to two servers under different paths, so their pattern leaves the front open;
    // the other collections live under the organisation's path.
    const QString path = (resource == QLatin1String("Users") ? QStringLiteral(".*/") : QStringLiteral("/v1/demo/")) + resource;
    auto reload = [&] {
        if (c.reload)
            QVERIFY(QMetaObject::invokeMethod(store.get(), c.reload));
        else
            store->loadSetupSettings(3);
    };
    // Devices and plants come only with a setup, so one load has to finish before there is a
    // record to edit. The reload under test is then a second load of the same setup.
    if (!c.reload) {
        QSignalSpy setupLoaded(store.get(), &SettingsDialog::setupSettingsLoaded);
        reload();
        QVERIFY(waitFor([&] { return setupLoaded.count() == 1; }));
    }
    // The GETs of that first setup load must not satisfy the wait for the reload's GET below.
    f.service.clearRequests();

    // Before the acknowledgement, the GET is answered after 400 ms and the PUT only after 1500 ms.
    // After it, the GET takes 1500 ms and the PUT is not delayed, so the old copy arrives when
    // nothing is pending any more.
    const int answerMs = answeredAfterAcknowledgement ? 1500 : 400;
    f.service.setFault(path, FakeFault{FakeFault::Delay, answerMs, 1});
    QElapsedTimer sinceReload;
    sinceReload.start();
    reload();
    // The edit must not start before the service has the GET. The pattern is anchored because
    // "Devices" would otherwise also match "ParticleDevices".
    QVERIFY(waitFor([&] { return !f.resources("GET").filter(QRegularExpression("^" + resource + "$")).isEmpty(); }));
    // Set only now that the GET has arrived, so this delay falls on the PUT.
    if (!answeredAfterAcknowledgement)
        f.service.setFault(path, FakeFault{FakeFault::Delay, 1500, 1});
    c.edit(*store);
    QMetaObject::invokeMethod(store.get(), "networkUpdate");
    // An empty list means the edit was acknowledged. In the second order the reload's old answer
    // is still on its way at this point.
    QVERIFY(waitFor([&] { return c.pending(*store).isEmpty(); }));
    // The reload's answer is in.
    QTest::qWait(qMax(0, answerMs + 300 - int(sinceReload.elapsed())));
    QCOMPARE(c.shown(*store), c.edited);
    // A later edit of the record writes the store's copy again.
    c.pending(*store) = {c.id};
    QMetaObject::invokeMethod(store.get(), "networkUpdate");
    QVERIFY(waitFor([&] { return c.pending(*store).isEmpty(); }));
    // For Users this is FirstName="Tessa", looked for both in the service's record and in each
    // PUT.
    const QString kept = QStringLiteral("%1=\"%2\"").arg(c.field, c.edited);
    FakeOrganisation::Record const *record = o.record(resource, c.id);
    QVERIFY(record);
    QVERIFY2(record->xml.contains(kept), qPrintable(record->xml));
    int puts = 0;
    for (FakeRequest const &put : f.service.requestsTo(resource))
        if (put.method == "PUT") {
            ++puts;
            QVERIFY2(put.body.contains(kept.toUtf8()), put.body.constData());
        }
    // Users go to the central service and to the organisation server.
    QCOMPARE(puts, resource == QLatin1String("Users") ? 4 : 2);
    QCOMPARE(script.shown().size(), 0);
}

// An id without a record must be dropped quietly. If it stayed in the list, the store would try it
// again at each update.
void TestStoreEdits::staleIdLeavesPendingList()
{
    StoreFixture f;
    seed(f.service);
    auto store = loadedStore(f);
    QVERIFY(store);
    // A user removed after the edit: nothing is left to write.
    store->usersPendingUpdates = {999};
    QMetaObject::invokeMethod(store.get(), "networkUpdate");
    // Covers the direct call and at least one timer tick after it. No PUT may go out for any
    // collection.
    QTest::qWait(1500);
    QCOMPARE(f.resources("PUT"), QStringList());
    QCOMPARE(store->usersPendingUpdates, QList<int>());
}

void TestStoreEdits::usersOrganisationRetried_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("organisation server failed") << false;
    QTest::newRow("organisation server refused") << true;
}

// A user is written to the central service and then to the organisation server. The edit ends only
// when both have accepted it, and a failure of the second must lead to a new attempt.
void TestStoreEdits::usersOrganisationRetried()
{
    QFETCH(bool, refused);
    StoreFixture f;
    seed(f.service);
    int organisationPuts = 0;
    // Only the first call can be refused; later ones are acknowledged, so the retry can succeed.
    f.service.on("PUT", QStringLiteral("Users"), [&](FakeRequest const &r, QRegularExpressionMatch const &) {
        ++organisationPuts;
        Q_UNUSED(r)
        if (organisationPuts == 1 && refused)
            return FakeService::ok(FakeService::reply("UsersPut", "<User Id=\"1\" Error=\"1\"></User>"));
        return FakeService::ok(FakeService::reply("UsersPut", "<User Id=\"1\"></User>"));
    });
    auto store = loadedStore(f);
    QVERIFY(store);
    Prompt::Script script;
    // The two users URLs differ: central first, then the organisation.
    f.authentication.organisationBaseUrl += QLatin1Char('/');
    // The connection breaks in the middle of the organisation's answer. This is a failure and not
    // a refusal, so the same content may be sent again without a change by the user.
    if (!refused)
        f.service.setFault(QStringLiteral("/v1/demo/Users"), FakeFault{FakeFault::CloseMidBody, 0, 1});
    store->users.userWithId(1)->FirstName = QStringLiteral("Tessa");
    store->usersPendingUpdates = {1};
    QMetaObject::invokeMethod(store.get(), "networkUpdate");
    // One PUT to each server. The 300 ms after it let the answers be processed but are shorter
    // than the timer's second.
    QVERIFY(waitFor([&] { return f.resources("PUT").size() == 2; }));
    QTest::qWait(300);
    // The central service's acknowledgement alone does not end the edit.
    QCOMPARE(store->usersPendingUpdates, QList<int>({1}));
    // A refused edit waits for a change, so the test makes one; a failed one is expected to go out
    // again by itself.
    if (refused) {
        QCOMPARE(script.shown().size(), 1);
        // Sent again once changed.
        store->users.userWithId(1)->FirstName = QStringLiteral("Tessa B");
    }
    QVERIFY(waitFor([&] { return store->usersPendingUpdates.isEmpty(); }));
    int central = 0, organisation = 0;
    QByteArray lastOrganisationBody;
    for (FakeRequest const &put : f.service.requests()) {
        if (put.method != "PUT")
            continue;
        // Both servers are played by the same fake service, so the log is split by the endpoint
        // each request reached.
        if (put.endpoint == FakeRequest::Central) {
            ++central;
        } else {
            ++organisation;
            lastOrganisationBody = put.body;
        }
    }
    QVERIFY(lastOrganisationBody.contains(refused ? "FirstName=\"Tessa B\"" : "FirstName=\"Tessa\""));
    // In both rows the organisation gets two PUTs: the one that failed or was refused, and the one
    // accepted.
    QCOMPARE(organisation, 2);
    // After a failure only the organisation is tried again, since the central service already has
    // this content. After a refusal the name has changed to "Tessa B", which the central service
    // does not have yet, so it gets a second PUT as well.
    QCOMPARE(central, refused ? 2 : 1);
}

// Provides main() with an application object, which the event loops and timers need. The moc file
// is included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestStoreEdits)
#include "test_storeedits.moc"
