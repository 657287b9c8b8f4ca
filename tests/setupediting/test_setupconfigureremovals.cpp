/*
 * Removes records through a real SetupConfigureDialog and compares four places afterwards: the
 * requests the fake service received, the records it still holds, the client's store, and the tree
 * and boxes the user sees. A typical test fills the service with seed(), lets spoil() arrange a
 * bad answer, asks with remove(), waits with settled() and then compares. Faults have to be in
 * place before remove(), since the click sends the request. Later tests destroy the dialog while
 * an answer or a new read is out and follow the request sender, which outlives it until its work
 * is done. The last two measure how long the event loop is kept busy by very large answers.
 */
#include "servicecall.h"
#include "setupchannelsdata.h"
#include "setupconfiguredialog.h"
#include "setuprequestsender.h"
#include "stallwatch.h"

#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QToolButton>

// How every removal of the configure dialog ends, as the user sees it and
// as the service holds it: confirmed, refused or unknown, over real sockets
// against the fake service.
class TestSetupConfigureRemovals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test. The C locale keeps number and text formatting the same on
    // each machine, so compared strings do not depend on the user's settings.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    // Runs after each data row. The timeout is static and spoil() or readAgainFails() may have set
    // it to 400 ms; left in place, it would cut off the slow answers other rows rely on, such as
    // the 1500 ms reads.
    void cleanup() { ServiceCall::setTransferTimeoutForTests(0); }
    void endings_data();
    void endings();
    void noEditWhileOut_data();
    void noEditWhileOut();
    void noMoveWhileDerivedChannelOut();
    void waitingEdit_data();
    void waitingEdit();
    void gatewayDevice_data();
    void gatewayDevice();
    void closedBeforeAnswer_data();
    void closedBeforeAnswer();
    void closedWhileReadAgain_data();
    void closedWhileReadAgain();
    void eachUnknownRemovalReadAgain_data();
    void eachUnknownRemovalReadAgain();
    void readAgainFails_data();
    void readAgainFails();
    void removalOutNotOfferedForLinks_data();
    void removalOutNotOfferedForLinks();
    void largeListReadAgain_data();
    void largeListReadAgain();
    void largeRemovalAnswer_data();
    void largeRemovalAnswer();

public:
    // Public because Q_DECLARE_METATYPE names it outside the class. The values differ in what the
    // service does with the record: Refused403, AckError, NeverAnswer and Stopped leave it there,
    // while CloseMidBody, Truncate, Bare500 and Bare500Stored take it out although the client gets
    // no usable confirmation. Bare500Stored is done by a route handler instead of setFault(), and
    // some of its users put a Delay fault on the same DELETE.
    enum Fault { None, Refused403, AckError, NeverAnswer, CloseMidBody, Truncate, Bare500, Stopped, Bare500Stored };

private:
    // The fake service holds what the store was filled with for setup 3.
    static void seed(FakeService &service)
    {
        // The ids have to agree with what the fixture's store holds, because the tests compare
        // both sides by id. The trailing {3} ties a record to setup 3.
        FakeOrganisation &o = service.organisation;
        // Pairs of setup device id and device id. The tests reach them by name: 200 is "Stem B",
        // 201 "Stem A", 202 "Gate", 203 "Node1" and 204 "Combo".
        for (auto const &device : QList<QPair<int, int>>{{200, 100}, {201, 101}, {202, 102}, {203, 103}, {204, 104},
                                                          {205, 105}, {206, 106}})
            o.add(QStringLiteral("SetupDevices"),
                  QStringLiteral("<SetupDevice Id=\"%1\" SetupId=\"3\" DeviceId=\"%2\"></SetupDevice>")
                      .arg(device.first)
                      .arg(device.second),
                  {3});
        // From here on come the links. Plant 40 holds device 200 through link 50, which the dialog
        // shows as "Plants/Tree 1/Stem B".
        o.add(QStringLiteral("SetupPlants"),
              QStringLiteral("<SetupPlant Id=\"40\" SetupId=\"3\" PlantId=\"30\" Name=\"Tree 1\"></SetupPlant>"), {3});
        o.add(QStringLiteral("SetupPlantDevices"),
              QStringLiteral("<SetupPlantDevice Id=\"50\" SetupPlantId=\"40\" SetupDeviceId=\"200\"></SetupPlantDevice>"), {3});
        // Gateway 60 is device 202 placed in the sensor network. The device therefore shows twice,
        // under "Devices/Gateways" and under "Sensor Network", and its two records are removed by
        // separate requests.
        o.add(QStringLiteral("SetupGateways"), QStringLiteral("<SetupGateway Id=\"60\" SetupDeviceId=\"202\"></SetupGateway>"), {3});
        // The sensor network is a chain: node 70 (device 203) hangs on gateway 60, and sensor 80
        // (device 201) hangs on node 70. That gives the path "Sensor Network/Gate/Node1/Stem A".
        o.add(QStringLiteral("SetupNodes"),
              QStringLiteral("<SetupNode Id=\"70\" SetupDeviceId=\"203\" SetupGatewayId=\"60\"></SetupNode>"), {3});
        o.add(QStringLiteral("SetupSensors"),
              QStringLiteral("<SetupSensor Id=\"80\" SetupDeviceId=\"201\" SetupNodeId=\"70\"></SetupSensor>"), {3});
        // Device 200 is linked a second time, directly to the gateway, so "Stem B" appears below
        // both the plant and the gateway with different link ids, 50 and 90.
        o.add(QStringLiteral("SetupGatewaySensors"),
              QStringLiteral("<SetupGatewaySensor Id=\"90\" SetupDeviceId=\"200\" SetupGatewayId=\"60\"></SetupGatewaySensor>"),
              {3});
        o.add(QStringLiteral("SetupModels"),
              QStringLiteral("<SetupModel Id=\"300\" SetupId=\"3\" ModelId=\"1\" Name=\"Water model\"></SetupModel>"), {3});
        // Combined channels of device 104, which is setup device 204 ("Combo"). They are rows of a
        // list on the device page, not tree items, and carry no setup.
        for (int id : {3, 7, 9, 12})
            o.add(QStringLiteral("CombinedDeviceChannels"),
                  QStringLiteral("<CombinedDeviceChannel Id=\"%1\" DevicesId=\"104\"></CombinedDeviceChannel>").arg(id));
        // Derived channels of device 100 ("Stem B"). Three are needed:
        // noMoveWhileDerivedChannelOut() removes the middle one, 502, and tries to move 503 past
        // it.
        for (int id : {501, 502, 503})
            o.add(QStringLiteral("DeviceTransformations"),
                  QStringLiteral("<DeviceTransformationAverage Id=\"%1\" DeviceId=\"100\"></DeviceTransformationAverage>").arg(id),
                  {3});
    }

    // Two more plants of setup 3, "Tomato 1" (251) and "Tomato 2" (252),
    // in the store and on the service.
    static void plantTomatoes(SetupChannelsFixture &f)
    {
        // Both replies are whole lists, so plant 30 and setup plant 40 of "Tree 1" stand in them
        // beside the new ones. A failing QVERIFY here returns from this helper alone; the calling
        // test goes on, with the failure recorded.
        QVERIFY(f.store->parseCombinedReplies({
            f.reply("PlantsGet", "<Plants><Plant Id=\"30\" PlantTypeId=\"20\"></Plant><Plant Id=\"31\" PlantTypeId=\"20\"></Plant>"
                                 "<Plant Id=\"32\" PlantTypeId=\"20\"></Plant></Plants>"),
            f.reply("SetupPlantsGet",
                    "<SetupPlants><SetupPlant Id=\"40\" SetupId=\"3\" PlantId=\"30\" Name=\"Tree 1\"></SetupPlant>"
                    "<SetupPlant Id=\"251\" SetupId=\"3\" PlantId=\"31\" Name=\"Tomato 1\"></SetupPlant>"
                    "<SetupPlant Id=\"252\" SetupId=\"3\" PlantId=\"32\" Name=\"Tomato 2\"></SetupPlant></SetupPlants>"),
        }));
        FakeOrganisation &o = f.service.organisation;
        // The other numbers follow from the id: 251 gives PlantId 31 (251 - 220) and "Tomato 1"
        // (251 - 250), 252 gives PlantId 32 and "Tomato 2". They have to match the replies parsed
        // above.
        for (int id : {251, 252})
            o.add(QStringLiteral("SetupPlants"),
                  QStringLiteral("<SetupPlant Id=\"%1\" SetupId=\"3\" PlantId=\"%2\" Name=\"Tomato %3\"></SetupPlant>")
                      .arg(id)
                      .arg(id - 220)
                      .arg(id - 250),
                  {3});
        QVERIFY(f.store->setupPlants.setupPlantWithId(251) && f.store->setupPlants.setupPlantWithId(252));
    }

    // Whether the store still holds the record.
    static bool stored(SettingsDialog *store, QString const &resource, int id)
    {
        // Each lookup returns a pointer that turns into the bool: non-null means the store still
        // has the record.
        if (resource == QLatin1String("SetupDevices"))
            return store->setupDevices.setupDeviceWithId(id);
        if (resource == QLatin1String("SetupPlants"))
            return store->setupPlants.setupPlantWithId(id);
        if (resource == QLatin1String("SetupPlantDevices"))
            return store->setupPlantDevices.setupPlantDeviceWithId(id);
        if (resource == QLatin1String("SetupGateways"))
            return store->setupGateways.setupGatewayWithId(id);
        if (resource == QLatin1String("SetupGatewaySensors"))
            return store->setupGatewaySensors.setupGatewaySensorWithId(id);
        if (resource == QLatin1String("SetupNodes"))
            return store->setupNodes.setupNodeWithId(id);
        if (resource == QLatin1String("SetupSensors"))
            return store->setupSensors.setupSensorWithId(id);
        if (resource == QLatin1String("SetupModels"))
            return store->setupModels.setupModelWithId(id);
        if (resource == QLatin1String("CombinedDeviceChannels"))
            return store->combinedDeviceChannels.combinedDeviceChannelWithId(id);
        if (resource == QLatin1String("DeviceTransformations"))
            return store->deviceTransformations.deviceTransformationWithId(id);
        // A resource without a branch above reads as not stored. A new kind of removal needs its
        // own branch, otherwise checks that a record is gone would pass without looking at the
        // store.
        return false;
    }

    // The dialog's main tree of devices, plants, sensor network and models; the lists on the
    // device page are separate widgets.
    static QTreeWidget *tree(SetupConfigureDialog &dialog) { return childNamed<QTreeWidget>(&dialog, "m_treeWidget"); }
    static QToolButton *button(SetupConfigureDialog &dialog, char const *name)
    {
        return childNamed<QToolButton>(&dialog, name);
    }
    // Finds a row of a device page list by the record id shown as text in its first column. A null
    // result is what the tests take as "the row is gone", so callers that go on to use the row
    // must expect it to be there.
    static QTreeWidgetItem *row(QTreeWidget *list, int id)
    {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == QString::number(id))
                return list->topLevelItem(i);
        return nullptr;
    }
    // Waits until nothing is sent and unanswered and nothing is queued, both at the same moment,
    // because a queued request may go out as soon as the one before it ends. Gives up after 5
    // seconds and returns false. Work that starts later from the event loop is not covered, so
    // some tests wait a little longer and look again.
    static bool settled(SetupConfigureDialog &dialog)
    {
        return QTest::qWaitFor([&] { return dialog.m_sender->inFlight() == 0 && dialog.m_sender->waiting() == 0; },
                               5000);
    }

    // Asks for the removal as the user does: the item (or, for a row of
    // the device page's lists, the device and the row), Remove, Yes.
    static void remove(SetupChannelsFixture &f, SetupConfigureDialog &dialog, QString const &path,
                       QString const &list, int id)
    {
        // The selection comes first, as the Remove button acts on the current item. The answer Yes
        // has to be prepared before the click: click() runs the dialog's handler at once, and the
        // question comes up inside that call.
        selectItem(dialog, path);
        f.prompts.answer(QMessageBox::Yes);
        // An empty list name means the tree item itself is to be removed. The id is not used then,
        // which is why several tests pass 0.
        if (list.isEmpty()) {
            button(dialog, "m_removeToolButton")->click();
            return;
        }
        // Widget names are put together from the list's prefix: "m_deviceChannels" leads to
        // "m_deviceChannelsTreeWidget" and "m_deviceChannelsRemoveToolButton".
        QTreeWidget *rows = childNamed<QTreeWidget>(&dialog, qPrintable(list + QStringLiteral("TreeWidget")));
        QTreeWidgetItem *item = row(rows, id);
        // On a missing row this leaves the helper without clicking, so no removal is sent; the
        // test's later comparisons then fail as well.
        QVERIFY(item);
        rows->setCurrentItem(item);
        // setCurrentItem() does not emit itemClicked, which a real mouse click would. The signal
        // is sent by hand so that the dialog takes the same path as for a user.
        emit rows->itemClicked(item, 0);
        button(dialog, qPrintable(list + QStringLiteral("RemoveToolButton")))->click();
    }

    // Spoils the DELETE of the record with the fault.
    static void spoil(FakeService &service, QString const &resource, int id, Fault fault)
    {
        QString const pattern = QStringLiteral(".*/%1/%2").arg(resource).arg(id);
        // The element is the resource without its last letter, "SetupPlants" giving "SetupPlant".
        // The wrapper is "SetupPlantsDeleteWithId", but for derived channels
        // "DeviceTransformationsDelete".
        QString const element = resource.left(resource.size() - 1);
        QString const wrapper = resource == QLatin1String("DeviceTransformations") ? resource + QStringLiteral("Delete")
                                                                                   : resource + QStringLiteral("DeleteWithId");
        QString const route = QStringLiteral("^%1/%2$").arg(resource).arg(id);
        // Route handlers stay in place for later requests too, while the faults set here are given
        // a count of 1 and spoil a single DELETE. A test that removes the same record twice has to
        // allow for that.
        switch (fault) {
        case None:
            break;
        // Answers without calling storeAnswerOf(), so the record stays on the service. The error
        // element in the body is what makes this a refusal and not an unknown ending.
        case Refused403:
            service.on("DELETE", route, [](FakeRequest const &r, QRegularExpressionMatch const &) {
                return FakeResponse{403,
                                    FakeService::prologue() + FakeService::errorElement(QStringLiteral("Not yours."), r.path)
                                        + "</QuorvaneReply>",
                                    {}};
            });
            break;
        // The transport succeeds with status 200 and the refusal stands in the acknowledgement, as
        // Error="1" on the record's own element. A client looking at the status alone would take
        // it for a success.
        case AckError:
            service.on("DELETE", route, [=](FakeRequest const &, QRegularExpressionMatch const &) {
                return FakeResponse{200,
                                    FakeService::reply(wrapper, QStringLiteral("<%1 Id=\"%2\" Error=\"1\"></%1>")
                                                                    .arg(element)
                                                                    .arg(id)
                                                                    .toUtf8()),
                                    {}};
            });
            break;
        // The short timeout must be set before the request goes out. It turns the missing answer
        // into an unknown ending after 400 ms; cleanup() takes it back.
        case NeverAnswer:
            ServiceCall::setTransferTimeoutForTests(400);
            service.setFault(pattern, FakeFault(FakeFault::NeverAnswer, 0, 1));
            break;
        // The answer breaks off after the service has already carried out the removal, so the
        // client has to read the list again to learn that the record is gone. Truncate below ends
        // the same way.
        case CloseMidBody:
            service.setFault(pattern, FakeFault(FakeFault::CloseMidBody, 0, 1));
            break;
        case Truncate:
            service.setFault(pattern, FakeFault(FakeFault::Truncate, 0, 1));
            break;
        // The status has to be set on the fault separately. With 500 and no error element the
        // client cannot tell a refusal from a removal, and the service has in fact removed the
        // record.
        case Bare500: {
            FakeFault bare(FakeFault::Replace, 0, 1);
            bare.status = 500;
            service.setFault(pattern, bare);
            break;
        }
        // Nothing listens any more, so the DELETE does not arrive and the read that should settle
        // the unknown ending fails too.
        case Stopped:
            service.stopListening();
            break;
        case Bare500Stored:
            // Taken out, then answered with a status alone.
            service.on("DELETE", route, [&service](FakeRequest const &r, QRegularExpressionMatch const &) {
                // Called for its effect: it takes the record out of the service. The answer it
                // returns is dropped, and a bare 500 goes back in its place.
                service.storeAnswerOf(r);
                return FakeResponse{500, QByteArray(), {}};
            });
            break;
        }
    }
};

// Lets the enum be a test data column. It has to stand at namespace scope and before the first
// addColumn<Fault>() and QFETCH that use the type.
Q_DECLARE_METATYPE(TestSetupConfigureRemovals::Fault)

static QString const key = QStringLiteral("?app_key=test-application-key");

// Crosses each of the ten removals with each of the eight endings, 80 rows in all. "ending" says
// what the client can conclude from the answer, "gone" what really happened on the service; for
// unknown endings the two are independent.
void TestSetupConfigureRemovals::endings_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("request");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("gone");
    struct Removal
    {
        char const *name;
        char const *path;
        char const *list;
        char const *resource;
        int id;
        // Whether the request must name the setup. With it the expected address of device 201 is
        // "SetupDevices/201", the key and "&setup_id=3"; the address of plant 40 ends after the
        // key.
        bool withSetup;
    };
    // An empty list marks a tree item; otherwise the path selects the device whose page shows the
    // list. "Stem B" occurs three times, as link 50 below the plant, as link 90 below the gateway
    // and as the device owning channel 502.
    QList<Removal> const removals = {
        {"setup device", "Devices/Sensors/Stem A", "", "SetupDevices", 201, true},
        {"setup plant", "Plants/Tree 1", "", "SetupPlants", 40, false},
        {"plant device", "Plants/Tree 1/Stem B", "", "SetupPlantDevices", 50, true},
        {"gateway", "Sensor Network/Gate", "", "SetupGateways", 60, true},
        {"gateway sensor", "Sensor Network/Gate/Stem B", "", "SetupGatewaySensors", 90, true},
        {"node", "Sensor Network/Gate/Node1", "", "SetupNodes", 70, true},
        {"sensor", "Sensor Network/Gate/Node1/Stem A", "", "SetupSensors", 80, true},
        {"model", "Models/Water model", "", "SetupModels", 300, false},
        {"combined channel", "Devices/Sensors/Combo", "m_deviceChannels", "CombinedDeviceChannels", 3, false},
        {"derived channel", "Devices/Sensors/Stem B", "m_deviceTransformations", "DeviceTransformations", 502, false},
    };
    struct Ending
    {
        char const *name;
        Fault fault;
        char const *ending;
        bool gone;  // the service removed it
    };
    // The two refusals and the confirmation are settled by the answer itself. The other five are
    // unknown, and three of them have removed the record all the same, so a client that guessed
    // either way would fail some rows.
    QList<Ending> const endings = {
        {"answered", None, "confirmed", true},
        {"403 with Error", Refused403, "refused", false},
        {"Error in the acknowledgement", AckError, "refused", false},
        {"never answered", NeverAnswer, "unknown", false},
        {"closed mid-body", CloseMidBody, "unknown", true},
        {"truncated", Truncate, "unknown", true},
        {"500 without Error", Bare500, "unknown", true},
        {"service stopped", Stopped, "unknown", false},
    };
    // The last arg() call takes two texts at once and fills %3 and %4 together, so a percent sign
    // in the key could not be taken for a placeholder.
    for (Removal const &r : removals)
        for (Ending const &e : endings)
            QTest::addRow("%s, %s", r.name, e.name)
                << r.path << r.list << r.resource << r.id
                << QStringLiteral("%1/%2%3%4").arg(QLatin1String(r.resource)).arg(r.id).arg(key,
                                                                                             r.withSetup ? "&setup_id=3" : "")
                << e.fault << e.ending << e.gone;
}

// One removal with one ending, from the click to the final state. The expected outcome is worked
// out in "removed": true for a confirmation, false for a refusal, and whatever the service holds
// for an unknown ending.
void TestSetupConfigureRemovals::endings()
{
    QFETCH(QString, path);
    QFETCH(QString, list);
    QFETCH(QString, resource);
    QFETCH(int, id);
    QFETCH(QString, request);
    QFETCH(Fault, fault);
    QFETCH(QString, ending);
    QFETCH(bool, gone);
    SetupChannelsFixture f;
    seed(f.service);
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    spoil(f.service, resource, id, fault);
    remove(f, dialog, path, list, id);
    QVERIFY(settled(dialog));

    // Exactly one DELETE may arrive, so an unknown ending must not lead to a silent second try. A
    // stopped service records none.
    QCOMPARE(f.sent("DELETE"), fault == Stopped ? QStringList() : QStringList({request}));
    // Checks the fake service first: if the fault did not keep or drop the record as the row says,
    // the comparisons of the client below would mean nothing.
    QCOMPARE(bool(f.service.organisation.record(resource, id)), !gone);
    QList<Prompt::Shown> const shown = f.prompts.shown();
    // The first prompt is the question that remove() answers. What the user is told about the
    // ending starts at index 1, here and in the other tests.
    QCOMPARE(shown.first().kind, Prompt::Kind::Question);
    QStringList boxes;
    for (int i = 1; i < shown.size(); ++i)
        boxes << shown.at(i).title;
    bool removed = true;
    if (ending == QLatin1String("confirmed")) {
        QCOMPARE(boxes, QStringList());
    } else if (ending == QLatin1String("refused")) {
        removed = false;
        // The titles differ with the way of refusing: an error reply has the general webservice
        // error box, a refusal inside a 200 answer has "Removal refused".
        QCOMPARE(boxes, QStringList({fault == Refused403 ? "Quorvane Webservice Error" : "Removal refused"}));
    } else {
        // One box; then what the service holds decides. A service gone
        // cannot be read again either, which is told too.
        removed = gone;
        QCOMPARE(boxes, fault == Stopped ? QStringList({"Removal not confirmed", "Not read again"})
                                         : QStringList({"Removal not confirmed"}));
        QVERIFY2(shown.at(1).text.startsWith(QStringLiteral("The service did not confirm the removal of ")),
                 qPrintable(shown.at(1).text));
        // An unknown ending must be followed by a GET of the record's own list. With the service
        // stopped that request reaches nobody and so is not recorded.
        bool reread = false;
        for (FakeRequest const &r : f.service.requests())
            reread = reread || (r.method == "GET" && r.resource == resource);
        QCOMPARE(reread, fault != Stopped);
    }
    // The store must agree with the outcome: a record that may still exist on the service stays,
    // for instance when the service was stopped.
    QCOMPARE(stored(f.store.get(), resource, id), !removed);
    if (list.isEmpty()) {
        // itemAt() gives null once the item has left the tree, hence the negation.
        QCOMPARE(!itemAt(tree(dialog), path), removed);
        if (!removed) {
            // Fully editable again; while nothing could be read again the
            // record takes no edit, but may be removed again.
            bool const editable = fault != Stopped;
            // All three pages are looked at whatever was removed, so a page left disabled by
            // mistake is found even if it belongs to another kind of record.
            QCOMPARE(childNamed<QWidget>(&dialog, "m_deviceWidget")->isEnabled(), editable);
            QCOMPARE(childNamed<QWidget>(&dialog, "m_plantWidget")->isEnabled(), editable);
            QCOMPARE(childNamed<QWidget>(&dialog, "m_modelWidget")->isEnabled(), editable);
            QVERIFY(button(dialog, "m_removeToolButton")->isEnabled());
        }
    } else {
        // For channels the tree item is the device and stays; the row in the device page's list is
        // what has to go.
        QTreeWidget *rows = childNamed<QTreeWidget>(&dialog, qPrintable(list + QStringLiteral("TreeWidget")));
        QCOMPARE(!row(rows, id), removed);
        // After a refusal, or a read that shows the record still there, the row takes edits and
        // removals again. With the service stopped only the row's presence is checked.
        if (!removed && fault != Stopped) {
            rows->setCurrentItem(row(rows, id));
            QVERIFY(button(dialog, qPrintable(list + QStringLiteral("RemoveToolButton")))->isEnabled());
            QVERIFY(button(dialog, qPrintable(list + QStringLiteral("EditToolButton")))->isEnabled());
        }
    }
}

// Each record comes once with a removal that succeeds and once with one that is refused. The node
// row types into a field of the device page, because a node is edited through its device there:
// the removal of link 70 has to lock that page as well.
void TestSetupConfigureRemovals::noEditWhileOut_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("refused");
    struct Row
    {
        char const *name;
        char const *path;
        char const *field;
        char const *resource;
        int id;
    };
    QList<Row> const rows = {
        {"setup plant", "Plants/Tree 1", "m_plantNameLineEdit", "SetupPlants", 40},
        {"model", "Models/Water model", "m_modelNameLineEdit", "SetupModels", 300},
        {"setup device", "Devices/Sensors/Stem A", "m_deviceNameLineEdit", "SetupDevices", 201},
        {"node, its device's page", "Sensor Network/Gate/Node1", "m_deviceSerialNumberLineEdit", "SetupNodes", 70},
    };
    for (Row const &r : rows) {
        QTest::addRow("%s, confirmed", r.name) << r.path << r.field << r.resource << r.id << false;
        QTest::addRow("%s, refused", r.name) << r.path << r.field << r.resource << r.id << true;
    }
}

// While the DELETE is out, typing must not lead to a PUT for a record that may be gone when it
// arrives. After a refusal the same field has to work again.
void TestSetupConfigureRemovals::noEditWhileOut()
{
    QFETCH(QString, path);
    QFETCH(QString, field);
    QFETCH(QString, resource);
    QFETCH(int, id);
    QFETCH(bool, refused);
    SetupChannelsFixture f;
    seed(f.service);
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    if (refused)
        spoil(f.service, resource, id, Refused403);
    // The delay joins the refusing handler of spoil() on the same DELETE, so the refusal also
    // comes 500 ms late and the typing below falls into the wait.
    f.service.setFault(QStringLiteral(".*/%1/%2").arg(resource).arg(id), FakeFault(FakeFault::Delay, 500, 1));
    remove(f, dialog, path, QString(), id);
    auto *edit = childNamed<QLineEdit>(&dialog, qPrintable(field));
    // The key is sent to the disabled field on purpose; the comparison with an empty PUT list
    // further down proves it had no effect.
    QTest::keyClicks(edit, QStringLiteral("x"));
    QVERIFY(!edit->isEnabled());
    QVERIFY(settled(dialog));
    QCOMPARE(f.sent("PUT"), QStringList());
    if (!refused) {
        QVERIFY(!itemAt(tree(dialog), path));
        return;
    }
    // Refused: the record takes edits again.
    QVERIFY(edit->isEnabled());
    // Moves the cursor to the end without selecting, so that "y" is added to the text and does not
    // replace it.
    edit->end(false);
    QTest::keyClicks(edit, QStringLiteral("y"));
    QVERIFY(settled(dialog));
    // One typed letter, one PUT: the "x" typed during the removal must not turn up later as a
    // second one.
    QCOMPARE(f.sent("PUT").size(), 1);
}

// Moving a derived channel changes the order it shares with its neighbour. While the neighbour's
// removal is out that neighbour may vanish, so the move must not be sent.
void TestSetupConfigureRemovals::noMoveWhileDerivedChannelOut()
{
    SetupChannelsFixture f;
    seed(f.service);
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    f.service.setFault(QStringLiteral(".*/DeviceTransformations/502"), FakeFault(FakeFault::Delay, 500, 1));
    remove(f, dialog, "Devices/Sensors/Stem B", "m_deviceTransformations", 502);
    // At this point the current row is 502, the one being removed, and none of its actions may be
    // offered.
    for (char const *name : {"m_deviceTransformationsRemoveToolButton", "m_deviceTransformationsEditToolButton",
                             "m_deviceTransformationsMoveUpToolButton", "m_deviceTransformationsMoveDownToolButton"})
        QVERIFY2(!button(dialog, name)->isEnabled(), name);
    // Z moved up would swap places with Y, which is being removed.
    auto *rows = childNamed<QTreeWidget>(&dialog, "m_deviceTransformationsTreeWidget");
    // Goes on to a row that is not being removed itself; it is selected and clicked in the same
    // two steps as in remove().
    rows->setCurrentItem(row(rows, 503));
    emit rows->itemClicked(row(rows, 503), 0);
    button(dialog, "m_deviceTransformationsMoveUpToolButton")->click();
    QVERIFY(settled(dialog));
    // No PUT may have been sent. click() does nothing on a disabled button, so it makes no
    // difference to the test whether the button is disabled or its handler declines.
    QCOMPARE(f.sent("PUT"), QStringList());
    QVERIFY(!row(rows, 502));
    // Third of three, as before. A swap with 502 would have given it another place in the store,
    // even if nothing had been sent.
    QCOMPARE(f.store->deviceTransformations.deviceTransformationWithId(503)->SortOrder, 3);
}

void TestSetupConfigureRemovals::waitingEdit_data()
{
    QTest::addColumn<bool>("refused");
    // The plant names in the bodies of the PUTs, in the order the service received them.
    QTest::addColumn<QStringList>("names");
    // Confirmed: the edit waiting behind the slow PUT is dropped.
    QTest::newRow("confirmed") << false << QStringList({"Tree 1a"});
    // Refused: the plant stays, with every edit the user made.
    QTest::newRow("refused") << true << QStringList({"Tree 1a", "Tree 1ab"});
}

// A removal is asked for while one edit is out and a later one is queued. The DELETE must go ahead
// of the queued edit, and the answer decides whether that edit is dropped or sent after all.
void TestSetupConfigureRemovals::waitingEdit()
{
    QFETCH(bool, refused);
    QFETCH(QStringList, names);
    SetupChannelsFixture f;
    seed(f.service);
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    // Each key stroke changes the name and so asks for a PUT. The 800 ms keep the first one out
    // long enough for the second letter and the removal to come in behind it.
    f.service.setFault(QStringLiteral(".*/SetupPlants"), FakeFault(FakeFault::Delay, 800, -1));
    if (refused)
        spoil(f.service, QStringLiteral("SetupPlants"), 40, Refused403);
    selectItem(dialog, "Plants/Tree 1");
    auto *name = childNamed<QLineEdit>(&dialog, "m_plantNameLineEdit");
    name->end(false);
    QTest::keyClicks(name, QStringLiteral("ab"));
    // "Tree 1a" is on its way, "Tree 1ab" waits behind it.
    QVERIFY(QTest::qWaitFor([&] { return f.sent("PUT").size() == 1; }, 5000));
    // The path uses the new name because the tree shows an edit at once, before the service has
    // confirmed it.
    remove(f, dialog, "Plants/Tree 1ab", QString(), 40);
    QVERIFY(settled(dialog));

    QStringList sequence;
    QStringList sentNames;
    // The requests are in order of arrival. The name is taken from the body as sent, so the check
    // does not depend on what the service made of it.
    for (FakeRequest const &r : f.service.requests()) {
        sequence << QString::fromLatin1(r.method);
        if (r.method == "PUT")
            sentNames << QRegularExpression(QStringLiteral("Name=\"([^\"]*)\"")).match(QString::fromUtf8(r.body)).captured(1);
    }
    QCOMPARE(sentNames, names);
    // Limited to the first two requests, as what follows differs: after a refusal "Tree 1ab" is
    // sent as well, after a confirmation no further PUT may come.
    QCOMPARE(sequence.mid(0, 2).join(QLatin1Char(' ')), QStringLiteral("PUT DELETE"));
    FakeOrganisation::Record const *held = f.service.organisation.record(QStringLiteral("SetupPlants"), 40);
    QCOMPARE(bool(held), refused);
    // The last edit must have reached the service in spite of the attempted removal; "Tree 1a"
    // here would mean that the queued edit was lost.
    if (held)
        QVERIFY(held->xml.contains(QStringLiteral("Name=\"Tree 1ab\"")));
    QCOMPARE(bool(itemAt(tree(dialog), "Plants/Tree 1ab")), refused);
}

// The link to the sensor network is removed first, and the device only once the link is known to
// be gone. A link whose answer was lost counts as gone if the list read again no longer has it, so
// a bare 500 still ends with both removed, while an unanswered request leaves both.
void TestSetupConfigureRemovals::gatewayDevice_data()
{
    QTest::addColumn<Fault>("gatewayFault");
    QTest::addColumn<Fault>("deviceFault");
    QTest::addColumn<bool>("gatewayRemoved");
    QTest::addColumn<bool>("deviceRemoved");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("told");  // a part of the box's text
    QString const gate = QStringLiteral("the gateway \"Gate\"");
    QTest::newRow("both confirmed") << None << None << true << true << QStringList() << QString();
    QTest::newRow("link refused, 403") << Refused403 << None << false << false
                                       << QStringList({"Quorvane Webservice Error"}) << QStringLiteral("Not yours.");
    QTest::newRow("link refused in its acknowledgement")
        << AckError << None << false << false << QStringList({"Removal refused"})
        << QStringLiteral("The service refused the removal of ") + gate;
    QTest::newRow("link never answered, kept on the service")
        << NeverAnswer << None << false << false << QStringList({"Removal not confirmed"})
        << QStringLiteral("The service did not confirm the removal of ") + gate;
    QTest::newRow("link 500 without Error, gone on the service")
        << Bare500 << None << true << true << QStringList({"Removal not confirmed"})
        << QStringLiteral("The service did not confirm the removal of ") + gate;
    QTest::newRow("link cut mid-body, gone on the service")
        << CloseMidBody << None << true << true << QStringList({"Removal not confirmed"})
        << QStringLiteral("The service did not confirm the removal of ") + gate;
    QTest::newRow("link confirmed, device refused")
        << None << Refused403 << true << false << QStringList({"Quorvane Webservice Error"}) << QStringLiteral("Not yours.");
}

// Removing a gateway's device takes its link out of the sensor network and
// then the device: each part takes effect as far as the service confirmed
// it, and what is left stays shown where it was, to be removed again.
void TestSetupConfigureRemovals::gatewayDevice()
{
    // The two faults apply to different records: 60 is the link, 202 the device itself.
    QFETCH(Fault, gatewayFault);
    QFETCH(Fault, deviceFault);
    QFETCH(bool, gatewayRemoved);
    QFETCH(bool, deviceRemoved);
    QFETCH(QStringList, boxes);
    QFETCH(QString, told);
    SetupChannelsFixture f;
    seed(f.service);
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    spoil(f.service, QStringLiteral("SetupGateways"), 60, gatewayFault);
    spoil(f.service, QStringLiteral("SetupDevices"), 202, deviceFault);
    // A link without a fault of its own is answered 400 ms late. This opens a time in which the
    // state between the two requests can be looked at.
    if (gatewayFault == None)
        f.service.setFault(QStringLiteral(".*/SetupGateways/60"), FakeFault(FakeFault::Delay, 400, 1));
    remove(f, dialog, "Devices/Gateways/Gate", QString(), 202);
    if (gatewayFault == None) {
        // Nothing of the device goes while its link's answer is out, and
        // its page takes no edit.
        QTest::qWait(200);
        // Looked at after 200 ms, halfway through the delay: the DELETE of the link is the single
        // one sent so far.
        QCOMPARE(f.sent("DELETE"), QStringList({"SetupGateways/60" + key + "&setup_id=3"}));
        QVERIFY(!childNamed<QWidget>(&dialog, "m_deviceWidget")->isEnabled());
    }
    QVERIFY(settled(dialog));
    QTest::qWait(100);
    QStringList deletes = {"SetupGateways/60" + key + "&setup_id=3"};
    // The second DELETE is expected whenever the link is gone, also in the row where the service
    // then refuses it.
    if (gatewayRemoved)
        deletes << "SetupDevices/202" + key + "&setup_id=3";
    QCOMPARE(f.sent("DELETE"), deletes);
    QStringList shownBoxes;
    for (int i = 1; i < f.prompts.shown().size(); ++i)
        shownBoxes << f.prompts.shown().at(i).title;
    QCOMPARE(shownBoxes, boxes);
    if (!told.isEmpty())
        QVERIFY2(f.prompts.shown().at(1).text.contains(told), qPrintable(f.prompts.shown().at(1).text));

    // Link and device are compared separately on the service and in the store, since one may be
    // gone while the other stays, as when the link is confirmed and the device refused.
    QCOMPARE(bool(f.service.organisation.record(QStringLiteral("SetupGateways"), 60)), !gatewayRemoved);
    QCOMPARE(bool(f.service.organisation.record(QStringLiteral("SetupDevices"), 202)), !deviceRemoved);
    QCOMPARE(bool(f.store->setupGateways.setupGatewayWithId(60)), !gatewayRemoved);
    QCOMPARE(bool(f.store->setupDevices.setupDeviceWithId(202)), !deviceRemoved);
    QCOMPARE(bool(itemAt(tree(dialog), "Devices/Gateways/Gate")), !deviceRemoved);
    // Once the link is gone the sensor network is empty. Node and sensors below the gateway may
    // not stay behind without it.
    QCOMPARE(childTexts(itemAt(tree(dialog), "Sensor Network")), gatewayRemoved ? QStringList() : QStringList({"Gate"}));
    if (gatewayRemoved)
        return;
    // With the link still there, everything that hung on it must be shown below it unchanged.
    QCOMPARE(childTexts(itemAt(tree(dialog), "Sensor Network/Gate")), QStringList({"Node1", "Stem B"}));
    // Still there to be removed again, now confirmed.
    f.service.clearFaults();
    // In the refusing rows a handler from spoil() still answers this route. The new handler really
    // takes the record out, so the second removal can succeed in each of the rows that get here.
    f.service.on("DELETE", QStringLiteral("^SetupGateways/60$"), [&f](FakeRequest const &r, QRegularExpressionMatch const &) {
        return f.service.storeAnswerOf(r);
    });
    // This time the item in the sensor network is removed and not the device, so the link alone
    // has to go.
    remove(f, dialog, "Sensor Network/Gate", QString(), 60);
    QVERIFY(settled(dialog));
    QVERIFY(!f.service.organisation.record(QStringLiteral("SetupGateways"), 60));
    QCOMPARE(childTexts(itemAt(tree(dialog), "Sensor Network")), QStringList());
}

// "deletes" lists the requests in order, and its first entry also tells the test what to delay and
// spoil. Entries of "gone" and "kept" are a resource and an id separated by a space, such as
// "SetupModels 300".
void TestSetupConfigureRemovals::closedBeforeAnswer_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QStringList>("deletes");
    QTest::addColumn<QStringList>("gone");
    QTest::addColumn<QStringList>("kept");
    // Boxes shown after the close: a refusal or an unknown ending is told.
    QTest::addColumn<QStringList>("told");
    QTest::newRow("model") << "Models/Water model" << None << QStringList({"SetupModels/300" + key})
                           << QStringList({"SetupModels 300"}) << QStringList() << QStringList();
    // With the dialog closed the same 403 is announced as "Removal refused", not with the general
    // error box that endings() expects while the dialog is open.
    QTest::newRow("model, refused") << "Models/Water model" << Refused403 << QStringList({"SetupModels/300" + key})
                                    << QStringList() << QStringList({"SetupModels 300"})
                                    << QStringList({"Removal refused"});
    // The gateway's link leaves the sensor network first, then its device.
    QTest::newRow("gateway device") << "Devices/Gateways/Gate" << None
                                    << QStringList({"SetupGateways/60" + key + "&setup_id=3",
                                                    "SetupDevices/202" + key + "&setup_id=3"})
                                    << QStringList({"SetupDevices 202", "SetupGateways 60"}) << QStringList()
                                    << QStringList();
    QTest::newRow("gateway device, refused") << "Devices/Gateways/Gate" << Refused403
                                             << QStringList({"SetupGateways/60" + key + "&setup_id=3"}) << QStringList()
                                             << QStringList({"SetupDevices 202", "SetupGateways 60"})
                                             << QStringList({"Removal refused"});
    // Taken by the service, a bare 500 after the close: told, and the
    // plants read again show it gone.
    QTest::newRow("plant, taken, bare 500") << "Plants/Tree 1" << Bare500Stored
                                            << QStringList({"SetupPlants/40" + key})
                                            << QStringList({"SetupPlants 40"}) << QStringList()
                                            << QStringList({"Removal not confirmed"});
}

// Closes the dialog while its first DELETE is still out. The sender has to stay alive, bring the
// answer into the store, send what still belongs to the removal, tell of a bad ending and then go.
void TestSetupConfigureRemovals::closedBeforeAnswer()
{
    QFETCH(QString, path);
    QFETCH(Fault, fault);
    QFETCH(QStringList, deletes);
    QFETCH(QStringList, gone);
    QFETCH(QStringList, kept);
    QFETCH(QStringList, told);
    SetupChannelsFixture f;
    seed(f.service);
    // Takes the address apart: from "SetupGateways/60?..." the part before the question mark is
    // "SetupGateways/60", which gives the resource "SetupGateways" and the id 60.
    QString const first = deletes.first().section(QLatin1Char('?'), 0, 0);
    spoil(f.service, first.section(QLatin1Char('/'), 0, 0), first.section(QLatin1Char('/'), 1).toInt(), fault);
    // The answer comes 600 ms late, so it arrives after the block below has destroyed the dialog.
    f.service.setFault(QStringLiteral(".*/") + first, FakeFault(FakeFault::Delay, 600, 1));
    // Becomes null when the sender is deleted, which the test uses as the sign that all work is
    // over. The sender itself is owned elsewhere; the test must not delete it.
    QPointer<SetupRequestSender> sender;
    // Created inside the block, where the sender is known, but kept outside it so that signals
    // sent after the close are counted too.
    std::unique_ptr<QSignalSpy> changed;
    {
        SetupConfigureDialog dialog(f.store.get(), f.setup(3));
        sender = dialog.requestSender();
        changed = std::make_unique<QSignalSpy>(sender.data(), &SetupRequestSender::storeChanged);
        remove(f, dialog, path, QString(), 0);
        // Just the question has been shown, which confirms that no ending was told before the
        // dialog closed.
        QCOMPARE(f.prompts.shown().size(), 1);
    }
    QVERIFY(QTest::qWaitFor([&] { return sender.isNull(); }, 5000));
    QCOMPARE(f.sent("DELETE"), deletes);
    QTest::qWait(50);
    QStringList titles;
    for (int i = 1; i < f.prompts.shown().size(); ++i)
        titles << f.prompts.shown().at(i).title;
    QCOMPARE(titles, told);
    // One storeChanged for each removal that took effect: two for the gateway's link and device,
    // one for the model or the plant, none after a refusal.
    QCOMPARE(changed->size(), gone.isEmpty() ? 0 : int(deletes.size()));
    auto has = [&](QString const &record) {
        return stored(f.store.get(), record.section(QLatin1Char(' '), 0, 0), record.section(QLatin1Char(' '), 1).toInt());
    };
    for (QString const &record : gone)
        QVERIFY2(!has(record), qPrintable(record));
    for (QString const &record : kept)
        QVERIFY2(has(record), qPrintable(record));
    // Opened again, the dialog shows what the service holds.
    SetupConfigureDialog again(f.store.get(), f.setup(3));
    // A second dialog on the same store shows whether the late answer really arrived there.
    // Opening it may not bring up another box.
    QCOMPARE(bool(itemAt(tree(again), path)), !kept.isEmpty());
    QCOMPARE(f.prompts.shown().size(), 1 + told.size());
}

// The rows differ in when the close falls among the two removals and their reads. "told" holds
// just the boxes shown after the close; those of removals that ended earlier have been counted by
// then, so the first row expects none.
void TestSetupConfigureRemovals::closedWhileReadAgain_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    // The DELETEs answered late, and after how long.
    QTest::addColumn<QStringList>("slow");
    QTest::addColumn<QList<int>>("slowBy");
    // The reads of the list answered late, and after how long.
    QTest::addColumn<int>("readsLate");
    QTest::addColumn<int>("readDelay");
    // Reads the service has taken when the dialog closes.
    QTest::addColumn<int>("readsBeforeClose");
    QTest::addColumn<QStringList>("told");
    QStringList const plants = {"Plants/Tomato 1", "Plants/Tomato 2"};
    // Both reads are out at the close and each takes 1500 ms, so neither has been applied when the
    // dialog goes.
    QTest::newRow("both ended before the close")
        << plants << "SetupPlants" << 251 << 252 << QStringList() << QList<int>() << 2 << 1500 << 2 << QStringList();
    // The DELETE of 252 takes 800 ms, so at the close one read has been sent, the one for 251. The
    // second ending comes to a sender without a dialog, and it is the one that still has to be
    // told.
    QTest::newRow("the second ended after the close")
        << plants << "SetupPlants" << 251 << 252 << QStringList({"SetupPlants/252"}) << QList<int>({800}) << 2 << 1500
        << 1 << QStringList({"Removal not confirmed"});
    // The gateway's device goes once its link has left the sensor network,
    // after the read for the first device went.
    QTest::newRow("both ended after the close, the second a gateway's device")
        << QStringList({"Devices/Sensors/Stem A", "Devices/Gateways/Gate"}) << "SetupDevices" << 201 << 202
        << QStringList({"SetupDevices/201", "SetupGateways/60"}) << QList<int>({300, 1500}) << 1 << 2500 << 0
        << QStringList({"Removal not confirmed", "Removal not confirmed"});
}

// Two removals the service took and answered with a bare 500; the dialog
// closes while their lists are read again. Each is judged by a read that
// left after its own ending.
void TestSetupConfigureRemovals::closedWhileReadAgain()
{
    // The two records share one list, which makes it tempting to settle both by one read. A read
    // sent before the second ending may hold an older state and must not decide about it.
    QFETCH(QStringList, paths);
    QFETCH(QString, resource);
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(QStringList, slow);
    QFETCH(QList<int>, slowBy);
    QFETCH(int, readsLate);
    QFETCH(int, readDelay);
    QFETCH(int, readsBeforeClose);
    QFETCH(QStringList, told);
    SetupChannelsFixture f;
    seed(f.service);
    plantTomatoes(f);
    // The removals are done by handlers, which leaves the delays below free to be set as faults on
    // the same addresses.
    spoil(f.service, resource, first, Bare500Stored);
    spoil(f.service, resource, second, Bare500Stored);
    for (int i = 0; i < slow.size(); ++i)
        f.service.setFault(QStringLiteral(".*/") + slow.at(i), FakeFault(FakeFault::Delay, slowBy.at(i), 1));
    // Delays the reads of the whole list. In the gateway row the read for device 201 leaves after
    // about 300 ms and is answered at about 2800 ms; the link is answered at about 1500 ms, so the
    // DELETE of device 202 goes out while that read is still out.
    f.service.setFault(QStringLiteral(".*/") + resource, FakeFault(FakeFault::Delay, readDelay, readsLate));
    // Compares the whole resource, so "SetupPlants" counts reads of the list and "SetupPlants/252"
    // the requests for that one record.
    auto requested = [&](QByteArray const &method, QString const &what) {
        int n = 0;
        for (FakeRequest const &r : f.service.requests())
            n += r.method == method && r.resource == what;
        return n;
    };
    QPointer<SetupRequestSender> sender;
    std::unique_ptr<QSignalSpy> changed;
    int shownAtClose = 0;
    {
        SetupConfigureDialog dialog(f.store.get(), f.setup(3));
        sender = dialog.requestSender();
        changed = std::make_unique<QSignalSpy>(sender.data(), &SetupRequestSender::storeChanged);
        remove(f, dialog, paths.at(0), QString(), 0);
        // The second removal may start only after the first one's read has reached the service;
        // otherwise a single read could come after both endings and the case would not be tested.
        if (readsBeforeClose > 0)
            QVERIFY(QTest::qWaitFor([&] { return requested("GET", resource) == 1; }, 3000));
        remove(f, dialog, paths.at(1), QString(), 0);
        QVERIFY(QTest::qWaitFor([&] { return requested("GET", resource) == readsBeforeClose; }, 3000));
        // The second DELETE must have arrived before the close, so that this is about an answer or
        // read that is out and not about a request still to be sent.
        if (readsBeforeClose > 0)
            QVERIFY(QTest::qWaitFor(
                [&] { return requested("DELETE", resource + QLatin1Char('/') + QString::number(second)) == 1; }, 3000));
        // Marks how many boxes were up before the close; later ones are compared with "told".
        shownAtClose = f.prompts.shown().size();
    }
    // Long enough for the slowest row, in which a late read of 2500 ms follows other delays.
    QVERIFY(QTest::qWaitFor([&] { return sender.isNull(); }, 10000));
    QTest::qWait(50);
    QVERIFY(!f.service.organisation.record(resource, first));
    QVERIFY(!f.service.organisation.record(resource, second));
    // The second ending's read left after it, whenever the first one's did.
    QStringList order;
    for (FakeRequest const &r : f.service.requests())
        if (r.resource == resource || r.resource == resource + QLatin1Char('/') + QString::number(second))
            order << QString::fromLatin1(r.method) + QLatin1Char(' ') + r.resource;
    // From the second DELETE on there must be exactly one more read. For the first row the whole
    // list is GET, DELETE of 252, GET; the GET in front belongs to the first removal and is cut
    // off by mid().
    QCOMPARE(order.mid(order.indexOf("DELETE " + resource + "/" + QString::number(second))),
             QStringList({"DELETE " + resource + "/" + QString::number(second), "GET " + resource}));
    QStringList titles;
    for (int i = shownAtClose; i < f.prompts.shown().size(); ++i)
        titles << f.prompts.shown().at(i).title;
    QCOMPARE(titles, told);
    // At least one change is required and no exact number, since it depends on the row how many
    // reads bring something new.
    QVERIFY(!changed->isEmpty());
    QVERIFY(!stored(f.store.get(), resource, first));
    QVERIFY2(!stored(f.store.get(), resource, second), qPrintable(QString::number(second)));
    // Opened again, the dialog shows what the service holds.
    SetupConfigureDialog again(f.store.get(), f.setup(3));
    QVERIFY(!itemAt(tree(again), paths.at(0)));
    QVERIFY(!itemAt(tree(again), paths.at(1)));
}

// For the channel lists both paths are the same, as the two rows stand on one device's page; the
// plants are tree items with a path each.
void TestSetupConfigureRemovals::eachUnknownRemovalReadAgain_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("secondPath");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::newRow("combined channels") << "Devices/Sensors/Combo" << "Devices/Sensors/Combo" << "m_deviceChannels"
                                       << "CombinedDeviceChannels" << 3 << 7;
    QTest::newRow("derived channels") << "Devices/Sensors/Stem B" << "Devices/Sensors/Stem B" << "m_deviceTransformations"
                                      << "DeviceTransformations" << 501 << 502;
    // Tree items: the plants themselves are removed.
    QTest::newRow("setup plants") << "Plants/Tomato 1" << "Plants/Tomato 2" << QString() << "SetupPlants" << 251 << 252;
}

// Two removals end unknown, the service removed both; the list read again
// after the first is answered late, after the second was sent.
void TestSetupConfigureRemovals::eachUnknownRemovalReadAgain()
{
    // Unlike closedWhileReadAgain() the dialog stays open here, and lists on the device page are
    // covered as well.
    QFETCH(QString, path);
    QFETCH(QString, secondPath);
    QFETCH(QString, list);
    QFETCH(QString, resource);
    QFETCH(int, first);
    QFETCH(int, second);
    SetupChannelsFixture f;
    seed(f.service);
    plantTomatoes(f);
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    spoil(f.service, resource, first, Bare500);
    spoil(f.service, resource, second, Bare500);
    // Delays the first read alone. The second one is answered at once, so the older answer cannot
    // be mistaken for a slow newer one.
    f.service.setFault(QStringLiteral(".*/") + resource, FakeFault(FakeFault::Delay, 1500, 1));
    // Counts reads of the list as a whole; the DELETEs carry the id in their resource and do not
    // match.
    auto reads = [&] {
        int n = 0;
        for (FakeRequest const &r : f.service.requests())
            n += r.method == "GET" && r.resource == resource;
        return n;
    };
    remove(f, dialog, path, list, first);
    // Once the read has arrived its content belongs to the time before the second removal. The
    // second one is then asked for well within the 1500 ms.
    QVERIFY(QTest::qWaitFor([&] { return reads() == 1; }, 3000));
    QTest::qWait(100);
    remove(f, dialog, secondPath, list, second);
    QVERIFY(settled(dialog));
    QTest::qWait(300);
    // Looked at a second time because a first quiet moment may be followed by another read that an
    // answer sets off.
    QVERIFY(settled(dialog));
    QVERIFY(!f.service.organisation.record(resource, first));
    QVERIFY(!f.service.organisation.record(resource, second));
    // The second removal's own read left after its ending.
    QStringList order;
    for (FakeRequest const &r : f.service.requests())
        if (r.resource.startsWith(resource))
            order << QString::fromLatin1(r.method) + QLatin1Char(' ') + r.resource;
    // The full order, with nothing else in between: each DELETE has a read of its own behind it.
    // Three entries would mean that the first read was used for both.
    QCOMPARE(order, QStringList({"DELETE " + resource + "/" + QString::number(first), "GET " + resource,
                                 "DELETE " + resource + "/" + QString::number(second), "GET " + resource}));
    QVERIFY(!stored(f.store.get(), resource, first));
    QVERIFY(!stored(f.store.get(), resource, second));
    if (list.isEmpty()) {
        QVERIFY(!itemAt(tree(dialog), path));
        QVERIFY(!itemAt(tree(dialog), secondPath));
        return;
    }
    // Channel rows are checked in the list of the device still selected.
    QTreeWidget *rows = childNamed<QTreeWidget>(&dialog, qPrintable(list + QStringLiteral("TreeWidget")));
    QVERIFY(!row(rows, first));
    QVERIFY(!row(rows, second));
}

// Each of three records with each of three ways in which the read may fail, nine rows. "what" is
// how the message has to name the record, so the user knows which one is meant.
void TestSetupConfigureRemovals::readAgainFails_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("what");
    // Carried as an int, because no metatype is declared here for FakeFault::Kind; the test casts
    // it back.
    QTest::addColumn<int>("readFault");
    struct Row
    {
        char const *name;
        char const *path;
        char const *field;
        char const *resource;
        int id;
        char const *what;
    };
    QList<Row> const rows = {
        {"setup plant", "Plants/Tree 1", "m_plantNameLineEdit", "SetupPlants", 40, "the plant \"Tree 1\""},
        {"model", "Models/Water model", "m_modelNameLineEdit", "SetupModels", 300, "the model \"Water model\""},
        {"setup device", "Devices/Sensors/Stem A", "m_deviceNameLineEdit", "SetupDevices", 201, "the device \"Stem A\""},
    };
    struct Read
    {
        char const *name;
        FakeFault::Kind fault;
    };
    QList<Read> const reads = {
        {"never answered", FakeFault::NeverAnswer}, {"500 without Error", FakeFault::Replace}, {"cut mid-body", FakeFault::CloseMidBody}};
    for (Row const &r : rows)
        for (Read const &read : reads)
            QTest::addRow("%s, read again %s", r.name, read.name)
                << r.path << r.field << r.resource << r.id << r.what << int(read.fault);
}

// The service removes the record and answers a bare 500; the list read again
// fails as well. That is told, the record stays shown as read before, and
// nothing is written for it until a read shows it; it may be removed again.
void TestSetupConfigureRemovals::readAgainFails()
{
    QFETCH(QString, path);
    QFETCH(QString, field);
    QFETCH(QString, resource);
    QFETCH(int, id);
    QFETCH(QString, what);
    QFETCH(int, readFault);
    SetupChannelsFixture f;
    seed(f.service);
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    // Hits the DELETE; the fault set below hits the list, so both the answer and the read that
    // should replace it are lost.
    spoil(f.service, resource, id, Bare500);
    // The status matters for the Replace kind, which is answered with a bare 500; it is set for
    // all kinds to keep the code in one piece.
    FakeFault read(FakeFault::Kind(readFault), 0, 1);
    read.status = 500;
    if (readFault == FakeFault::NeverAnswer)
        ServiceCall::setTransferTimeoutForTests(400);
    f.service.setFault(QStringLiteral(".*/") + resource, read);
    remove(f, dialog, path, QString(), id);
    QVERIFY(settled(dialog));
    QTest::qWait(100);

    // The service no longer has the record although the client cannot know it. What follows checks
    // that the client shows this uncertainty and does not guess.
    QVERIFY(!f.service.organisation.record(resource, id));
    QStringList boxes;
    for (int i = 1; i < f.prompts.shown().size(); ++i)
        boxes << f.prompts.shown().at(i).title;
    QCOMPARE(boxes, QStringList({"Removal not confirmed", "Not read again"}));
    // Index 0 is the question, 1 the unconfirmed removal and 2 the failed read.
    QString const told = f.prompts.shown().at(2).text;
    QVERIFY2(told.contains(QStringLiteral("could not be read again")) && told.contains(what), qPrintable(told));
    // Shown as read before, and it takes no edit.
    QVERIFY(itemAt(tree(dialog), path));
    QVERIFY(stored(f.store.get(), resource, id));
    auto *edit = childNamed<QLineEdit>(&dialog, qPrintable(field));
    // An edit would be a PUT for a record that is already gone on the service. The field stays
    // locked, and a key sent to it must have no effect.
    QVERIFY(!edit->isEnabled());
    QTest::keyClicks(edit, QStringLiteral("x"));
    QVERIFY(settled(dialog));
    QCOMPARE(f.sent("PUT"), QStringList());

    // Removed again, the service's answer settles it.
    f.service.clearFaults();
    // The record is already gone on the service, so the acknowledgement is written by hand. For
    // plant 40 it is a SetupPlant element with Id 40 and no Error inside
    // "SetupPlantsDeleteWithId".
    f.service.on("DELETE", QStringLiteral("^%1/%2$").arg(resource).arg(id), [=](FakeRequest const &, QRegularExpressionMatch const &) {
        return FakeService::ok(FakeService::reply(resource + QStringLiteral("DeleteWithId"),
                                                  QStringLiteral("<%1 Id=\"%2\"></%1>").arg(resource.left(resource.size() - 1)).arg(id).toUtf8()));
    });
    remove(f, dialog, path, QString(), id);
    QVERIFY(settled(dialog));
    // The first attempt and this one; no DELETE was repeated without the user asking.
    QCOMPARE(f.sent("DELETE").size(), 2);
    QVERIFY(!itemAt(tree(dialog), path));
    QVERIFY(!stored(f.store.get(), resource, id));
    QCOMPARE(f.sent("PUT"), QStringList());
}

// "removed" is the item the user removes, "deleted" the record whose answer is held back. They
// differ for the gateway, whose link goes first: device 202 has to be left out although its own
// DELETE has not been sent yet.
void TestSetupConfigureRemovals::removalOutNotOfferedForLinks_data()
{
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QStringList>("offered");
    QTest::newRow("device, picked for a plant") << "Devices/Sensors/Stem A" << "SetupDevices/201" << "Plants/Tree 1"
                                               << QStringList({"Sensors/Combo", "Sensors/Stem B"});
    // A gateway's device goes after its link: it is leaving from the start.
    QTest::newRow("gateway's device, picked for the sensor network")
        << "Devices/Gateways/Gate" << "SetupGateways/60" << "Sensor Network" << QStringList();
}

// A setup device whose removal is out is not offered for a new link.
void TestSetupConfigureRemovals::removalOutNotOfferedForLinks()
{
    QFETCH(QString, removed);
    QFETCH(QString, deleted);
    QFETCH(QString, parent);
    QFETCH(QStringList, offered);
    SetupChannelsFixture f;
    seed(f.service);
    // The 1500 ms leave time to open the window for picking a device while the removal is still
    // out.
    f.service.setFault(QStringLiteral(".*/") + deleted, FakeFault(FakeFault::Delay, 1500, 1));
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    remove(f, dialog, removed, QString(), 0);
    QVERIFY(QTest::qWaitFor([&] { return f.sent("DELETE").size() == 1; }, 3000));
    selectItem(dialog, parent);
    QStringList shown;
    bool out = false;
    // Prepared before the click on Add, as the window opens inside that click. The function reads
    // the list from the open window, which is then rejected so that nothing is linked.
    f.prompts.answer(QDialog::Rejected, [&](QDialog *d) {
        // Makes sure the case is really met: had the answer already come, the device would be
        // missing from the list simply because it is gone, and the test would prove nothing.
        out = f.sent("DELETE").size() == 1 && itemAt(tree(dialog), removed);
        // Below the single root are the groups and below those the devices, giving texts such as
        // "Sensors/Combo".
        QTreeWidgetItem *root = childNamed<QTreeWidget>(d, "m_treeWidget")->topLevelItem(0);
        for (int c = 0; c < root->childCount(); ++c)
            for (int i = 0; i < root->child(c)->childCount(); ++i)
                shown << root->child(c)->text(0) + QLatin1Char('/') + root->child(c)->child(i)->text(0);
    });
    button(dialog, "m_addToolButton")->click();
    QVERIFY(out);
    // Sorted so that the order of groups and devices in the window does not matter.
    std::sort(shown.begin(), shown.end());
    QCOMPARE(shown, offered);
    QVERIFY(settled(dialog));
    QCOMPARE(f.sent("POST"), QStringList());
}

// Bare500 stands for a removal the service has carried out, NeverAnswer for one it has not, so the
// large list once lacks the record and once still has it.
void TestSetupConfigureRemovals::largeListReadAgain_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("gone");
    // Closed once the list has come, while it is still being read.
    QTest::addColumn<bool>("closeWhileRead");
    // The account is left then too: the store goes.
    QTest::addColumn<bool>("storeGoes");
    QTest::newRow("taken, its answer a bare 500") << Bare500 << true << false << false;
    QTest::newRow("never answered, not taken") << NeverAnswer << false << false << false;
    QTest::newRow("taken, closed while the list is read") << Bare500 << true << true << false;
    QTest::newRow("not taken, closed while the list is read") << NeverAnswer << false << true << false;
    QTest::newRow("taken, closed and the store gone while the list is read") << Bare500 << true << true << true;
}

// The removal of a plant device ends unknown, and the list read again holds
// hundreds of thousands of devices of other plants: the window keeps
// responding while it is read, and what it holds decides, also once the
// dialog has closed.
void TestSetupConfigureRemovals::largeListReadAgain()
{
    QFETCH(Fault, fault);
    QFETCH(bool, gone);
    QFETCH(bool, closeWhileRead);
    QFETCH(bool, storeGoes);
    // Large enough that reading the list in one go would be felt by the user; the 1000 ms limit at
    // the end depends on this size.
    int const extra = 600000;
    SetupChannelsFixture f;
    seed(f.service);
    QByteArray const more = otherPlantDevices(extra);
    // The records the service holds for the setup come last, each time as
    // they stand.
    serveListAfter(f.service, QStringLiteral("SetupPlantDevices"), 3, more);
    QString const resource = QStringLiteral("SetupPlantDevices");
    QString const path = QStringLiteral("Plants/Tree 1/Stem B");
    // Held by pointer so that the test can destroy it in the middle of the read.
    auto dialog = std::make_unique<SetupConfigureDialog>(f.store.get(), f.setup(3));
    QPointer<SetupRequestSender> sender(dialog->requestSender());
    QSignalSpy changed(sender.data(), &SetupRequestSender::storeChanged);
    spoil(f.service, resource, 50, fault);
    // Counts the reads of the large list; the wait below needs to know that the one after the
    // unknown ending has been sent.
    auto reads = [&] {
        int n = 0;
        for (FakeRequest const &r : f.service.requests())
            n += r.method == "GET" && r.resource == resource;
        return n;
    };
    // Started before the click, so sending, receiving and applying the list are all measured.
    StallWatch watch;
    remove(f, *dialog, path, QString(), 50);
    // The read has been sent and nothing is in flight: the answer has arrived in full, but its
    // content is not yet in the store. Closing at this point hits the reading and not the
    // transfer.
    QVERIFY(QTest::qWaitFor([&] { return reads() == 1 && dialog->m_sender->inFlight() == 0; }, 60000));
    int const shownAtRead = f.prompts.shown().size();
    QCOMPARE(bool(f.service.organisation.record(resource, 50)), !gone);
    if (closeWhileRead) {
        dialog.reset();
        if (storeGoes) {
            // The sender must still be at work, otherwise the store would not be taken away during
            // the read and the row would test nothing.
            QVERIFY(sender);
            f.store.reset();
        }
        QVERIFY(QTest::qWaitFor([&] { return sender.isNull(); }, 60000));
        QTest::qWait(100);
        // One change if the read shows the record gone. No signal when the record is still there,
        // as nothing changed, nor when the store it would apply to no longer exists.
        QCOMPARE(changed.size(), gone && !storeGoes ? 1 : 0);
        if (storeGoes) {
            // With the account left, the user must not get another box about it.
            QCOMPARE(f.prompts.shown().size(), shownAtRead);
            QVERIFY2(watch.longestBusyMs() < 1000, qPrintable(QString::number(watch.longestBusyMs())));
            return;
        }
    } else {
        auto *page = childNamed<QWidget>(dialog.get(), "m_deviceWidget");
        // If the record was not taken it is in the store all along, so the store alone would
        // satisfy this at once. The page being enabled again is what tells that the read has been
        // applied.
        QVERIFY(QTest::qWaitFor([&] { return page->isEnabled() && stored(f.store.get(), resource, 50) == !gone; }, 60000));
        QTest::qWait(100);
        QCOMPARE(!itemAt(tree(*dialog), path), gone);
        QVERIFY(page->isEnabled());
    }
    qint64 const busy = watch.longestBusyMs();
    qDebug().noquote() << QStringLiteral("plant devices read again with %1 more: longest busy %2 ms, longest still %3 ms")
                              .arg(extra)
                              .arg(busy)
                              .arg(watch.longestMs());
    // The limit for one uninterrupted stretch of work, not for the whole read, which may take much
    // longer.
    QVERIFY2(busy < 1000, qPrintable(QString::number(busy)));
    // The one box of the unknown ending, nothing after it.
    QCOMPARE(shownAtRead, 2);
    QCOMPARE(f.prompts.shown().at(1).title, QStringLiteral("Removal not confirmed"));
    QCOMPARE(f.prompts.shown().size(), shownAtRead);
    QCOMPARE(stored(f.store.get(), resource, 50), !gone);
    // The plant stays: the removal of a link may not take the plant it belongs to, even though the
    // whole list was replaced around it.
    QVERIFY(stored(f.store.get(), QStringLiteral("SetupPlants"), 40));
    // Opened again, the dialog shows what the service holds.
    SetupConfigureDialog again(f.store.get(), f.setup(3));
    // The new dialog is built from the store, so it shows whether the result of the read arrived
    // there after the first dialog was gone.
    QCOMPARE(!itemAt(tree(again), path), gone);
}

void TestSetupConfigureRemovals::largeRemovalAnswer_data()
{
    // The rows that close the dialog all use a removal that was taken; a refusal is tested with
    // the dialog open.
    QTest::addColumn<bool>("refused");
    // When the dialog closes: 0 not, 1 once the answer has come (it is
    // judged), 2 while the dialog reads it, 3 once answered, the account
    // left first.
    QTest::addColumn<int>("close");
    QTest::newRow("taken") << false << 0;
    QTest::newRow("refused in the acknowledgement") << true << 0;
    QTest::newRow("taken, closed once answered") << false << 1;
    QTest::newRow("taken, closed while the dialog reads the answer") << false << 2;
    QTest::newRow("taken, the account left once answered") << false << 3;
}

// The answer to a plant device's removal acknowledges a million other
// records before its own: the window keeps responding while it is read,
// and the acknowledgement of the record decides, also once the dialog has
// closed.
void TestSetupConfigureRemovals::largeRemovalAnswer()
{
    QFETCH(bool, refused);
    QFETCH(int, close);
    int const others = 1000000;
    SetupChannelsFixture f;
    seed(f.service);
    QString const resource = QStringLiteral("SetupPlantDevices");
    QString const path = QStringLiteral("Plants/Tree 1/Stem B");
    QByteArray body;
    // One acknowledgement is 60 bytes long, as the ids 1000000 to 1999999 all have seven digits.
    // 64 bytes for each and 4096 for the frame avoid growing a text of some 60 MB again and again.
    body.reserve(qint64(others) * 64 + 4096);
    body += FakeService::prologue();
    body += "<SetupPlantDevicesDeleteWithId>";
    for (int i = 0; i < others; ++i)
        body += "<SetupPlantDevice Id=\"" + QByteArray::number(1000000 + i) + "\" Error=\"0\"></SetupPlantDevice>";
    // The record's own acknowledgement comes last, so the answer cannot be judged before
    // everything in front of it has been read. The other ids start at 1000000 and cannot be
    // confused with 50.
    body += refused ? "<SetupPlantDevice Id=\"50\" Error=\"1\"></SetupPlantDevice>"
                    : "<SetupPlantDevice Id=\"50\" Error=\"0\"></SetupPlantDevice>";
    body += "</SetupPlantDevicesDeleteWithId></QuorvaneReply>";
    f.service.on("DELETE", QStringLiteral("^SetupPlantDevices/50$"),
                 [&f, &body, refused](FakeRequest const &r, QRegularExpressionMatch const &) {
                     // When refused, the service keeps the record. Otherwise storeAnswerOf() takes
                     // it out, and its small answer is dropped in favour of the large one.
                     if (!refused)
                         f.service.storeAnswerOf(r);
                     return FakeService::ok(body);
                 });
    auto dialog = std::make_unique<SetupConfigureDialog>(f.store.get(), f.setup(3));
    QPointer<SetupRequestSender> sender(dialog->requestSender());
    QSignalSpy changed(sender.data(), &SetupRequestSender::storeChanged);
    StallWatch watch;
    remove(f, *dialog, path, QString(), 50);
    // Nothing in flight means that the answer has arrived, while the record still in the store
    // shows that it has not been judged yet. Both together place the close between the two.
    if (close == 1 || close == 3) {
        QVERIFY(QTest::qWaitFor([&] { return dialog->m_sender->inFlight() == 0; }, 60000));
        QVERIFY(stored(f.store.get(), resource, 50));
        // Moves on to a new session while the answer is still being read, so its result belongs to
        // an account that has been left.
        if (close == 3)
            ServiceSession::advance();
    } else if (close == 2) {
        // The dialog disables itself while it reads the answer, which serves here as the sign that
        // the reading has begun.
        QVERIFY(QTest::qWaitFor([&] { return !dialog->isEnabled(); }, 60000));
    }
    if (close > 0) {
        dialog.reset();
        // The sender goes once the answer has been judged or given up, in both cases without the
        // dialog.
        QVERIFY(QTest::qWaitFor([&] { return sender.isNull(); }, 60000));
        QTest::qWait(100);
        // What answers a left account reaches nobody.
        QCOMPARE(changed.size(), close == 3 ? 0 : 1);
        if (close == 3) {
            // The service has removed the record, yet the store keeps it and no box comes up: the
            // result is dropped, not applied to the store.
            QVERIFY(stored(f.store.get(), resource, 50));
            QCOMPARE(f.prompts.shown().size(), 1);
            return;
        }
    } else {
        // For a refusal the record is in the store from the start, so the second box and the
        // enabled dialog are what tell that the answer has been judged.
        QVERIFY(QTest::qWaitFor([&] { return stored(f.store.get(), resource, 50) == refused && dialog->isEnabled()
                                             && f.prompts.shown().size() == (refused ? 2 : 1); },
                                60000));
        QTest::qWait(100);
        QCOMPARE(!itemAt(tree(*dialog), path), !refused);
    }
    qint64 const busy = watch.longestBusyMs();
    qDebug().noquote() << QStringLiteral("a removal answered with %1 other acknowledgements: longest busy %2 ms")
                              .arg(others)
                              .arg(busy);
    QVERIFY2(busy < 1000, qPrintable(QString::number(busy)));
    QList<Prompt::Shown> const shown = f.prompts.shown();
    QCOMPARE(shown.first().kind, Prompt::Kind::Question);
    QStringList boxes;
    for (int i = 1; i < shown.size(); ++i)
        boxes << shown.at(i).title;
    // A removal that was taken is not announced, whether the dialog is open or closed; a refusal
    // gets one box.
    QCOMPARE(boxes, refused ? QStringList({"Removal refused"}) : QStringList());
    // Store and service have to agree: both keep the record after the refusal and both have lost
    // it otherwise.
    QCOMPARE(stored(f.store.get(), resource, 50), refused);
    QCOMPARE(bool(f.service.organisation.record(resource, 50)), refused);
    QVERIFY(stored(f.store.get(), QStringLiteral("SetupPlants"), 40));
}

// Supplies main() with an application object for the widgets. The class with Q_OBJECT is defined
// in this source file, so its generated moc code has to be included below.
QTEST_MAIN(TestSetupConfigureRemovals)
#include "test_setupconfigureremovals.moc"
