/*
 * Drives the configure dialog of setup 3 against a fake web service and checks three things after
 * each request: what was sent, what the store holds and what the tree and message boxes show. A
 * test takes a SetupEditingFixture, registers handlers or faults on its service, opens a
 * SetupConfigureDialog on the fixture's store and triggers a change through a dialog method or a
 * tool button. It then spins the event loop until the dialog's request sender has nothing in
 * flight, because replies are handled asynchronously. Answers and faults must be in place before
 * the change is triggered, and prompt answers before the box that needs them opens.
 */
#include "datetimerangewidget.h"
#include "servicecall.h"
#include "setupconfiguredialog.h"
#include "setupeditingfixture.h"
#include "setuprequestsender.h"
#include "stallwatch.h"

#include <QPointer>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

// Requests of the configure dialog against the fake service, and what their
// replies do to the store and the tree.
class TestSetupConfigureReplies : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests. Text formatted through the default QLocale then does not depend
    // on the language of the machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    // Tests that shorten the requests' time limit give it back.
    void cleanup() { ServiceCall::setTransferTimeoutForTests(0); }
    // Qt Test calls a function named like a test plus _data first and then runs the test once for
    // each row. QFETCH looks a column up by name and type, so a column renamed or retyped in the
    // table has to change in the test as well.
    void linkDates_data();
    void linkDates();
    void linkWriters_data();
    void linkWriters();
    void refusedPutOfEveryKind_data();
    void refusedPutOfEveryKind();
    void errorBox_data();
    void errorBox();
    void removeQuestions_data();
    void removeQuestions();
    void removeAnsweredNoOrWithoutRight();
    void removeGatewayDevice();
    void removeOneOfTwoKeepsCategory();
    void removalOfUnknownIdChangesNothing();
    void secondRemoveWhileInFlight();
    void repeatAfterLostRequest_data();
    void repeatAfterLostRequest();
    void addLink_data();
    void addLink();
    void addWithoutRightOrAlreadyLinked();
    void linkRefusedInItsAnswer_data();
    void linkRefusedInItsAnswer();
    void addLinkBroken_data();
    void addLinkBroken();
    void addLinkNotReadAgain_data();
    void addLinkNotReadAgain();
    void addLinkLargeListReadAgain();
    void addLinkReadAgainAfterTheDialogClosed();
    void largeWriteAnswer_data();
    void largeWriteAnswer();
    void postReplyShowsParent();
    void cutOffReplyKeepsCompleteRecords();
    void replyDuringOpenBoxWaits();
    void failedAndNotXmlReplies();
    void closeWithRequestInFlight();

private:
    // Finds the tree by its object name, and the same name is used for the picker's tree further
    // down. A renamed widget gives null here, and the tests use the result unchecked.
    static QTreeWidget *treeOf(SetupConfigureDialog &dialog)
    {
        return dialog.findChild<QTreeWidget *>(QStringLiteral("m_treeWidget"));
    }
    // Spins the event loop until the sender has nothing in flight and gives false after five
    // seconds. The condition is tested before any waiting, so the change must be triggered first:
    // with nothing sent yet this returns true at once.
    static bool settled(SetupConfigureDialog &dialog)
    {
        return QTest::qWaitFor([&] { return dialog.m_sender->inFlight() == 0; }, 5000);
    }
    // Builds a handler that gives the same fixed reply to each request it matches, with 200 unless
    // another status is passed. The body is captured by value, so the handler can be called long
    // after the caller's temporary has gone; QByteArray shares its data, so even a very large body
    // is not duplicated here.
    static FakeService::Handler answer(QByteArray body, int status = 200)
    {
        return [body, status](FakeRequest const &, QRegularExpressionMatch const &) {
            return FakeResponse{status, body, {}};
        };
    }
};

// Put in front of the hand-written replies, which then start like a full XML document.
static QByteArray const declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

// Each row gives the content of one PUT reply, the two dates gateway 60 must have afterwards and
// the number of boxes expected. The rows differ in one thing at a time: the Error attribute, the
// dates, the name of the wrapper element or the Id.
void TestSetupConfigureReplies::linkDates_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QDateTime>("attached");
    QTest::addColumn<QDateTime>("detached");
    QTest::addColumn<int>("boxes");
    // The attached date gateway 60 has before the request. Rows that expect it again are those
    // whose reply must not be applied.
    QDateTime const before(QDate(2024, 2, 1), QTime(0, 0));
    QDateTime const march(QDate(2024, 3, 1), QTime(8, 30));
    QDateTime const april(QDate(2024, 4, 1), QTime(0, 0));
    QTest::newRow("confirmed") << QByteArray("<SetupGatewaysPut><SetupGateway Id=\"60\" Error=\"0\" AttachedDateTime=\"2024-03-01 08:30:00\" DetachedDateTime=\"2024-04-01 00:00:00\"></SetupGateway></SetupGatewaysPut>")
                               << march << april << 0;
    // A record without an Error attribute counts as accepted, with the same outcome as Error="0"
    // in the row above.
    QTest::newRow("no Error attribute") << QByteArray("<SetupGatewaysPut><SetupGateway Id=\"60\" AttachedDateTime=\"2024-03-01 08:30:00\" DetachedDateTime=\"2024-04-01 00:00:00\"></SetupGateway></SetupGatewaysPut>")
                                        << march << april << 0;
    // With Error="1" the dates in the reply are ignored although they are valid: 2024-02-01 stays,
    // not 2024-03-01 08:30, and one box tells the user.
    QTest::newRow("refused") << QByteArray("<SetupGatewaysPut><SetupGateway Id=\"60\" Error=\"1\" AttachedDateTime=\"2024-03-01 08:30:00\" DetachedDateTime=\"2024-04-01 00:00:00\"></SetupGateway></SetupGatewaysPut>")
                             << before << QDateTime() << 1;
    QTest::newRow("no detached date") << QByteArray("<SetupGatewaysPut><SetupGateway Id=\"60\" AttachedDateTime=\"2024-03-01 08:30:00\"></SetupGateway></SetupGatewaysPut>")
                                      << march << QDateTime() << 0;
    // A date that cannot be read is not the same as no answer: the record is applied and the
    // attached date becomes invalid instead of keeping 2024-02-01.
    QTest::newRow("malformed date") << QByteArray("<SetupGatewaysPut><SetupGateway Id=\"60\" AttachedDateTime=\"March\"></SetupGateway></SetupGatewaysPut>")
                                    << QDateTime() << QDateTime() << 0;
    // The record is taken only out of the wrapper that belongs to the PUT. The Get wrapper here
    // and the lower-case first letter in the next row both leave the gateway untouched, and
    // neither opens a box.
    QTest::newRow("other wrapper") << QByteArray("<SetupGatewaysGet><SetupGateway Id=\"60\" AttachedDateTime=\"2024-03-01 08:30:00\"></SetupGateway></SetupGatewaysGet>")
                                   << before << QDateTime() << 0;
    QTest::newRow("wrapper in other case") << QByteArray("<setupGatewaysPut><SetupGateway Id=\"60\" AttachedDateTime=\"2024-03-01 08:30:00\"></SetupGateway></setupGatewaysPut>")
                                           << before << QDateTime() << 0;
    // The store has no gateway 61 to match, so gateway 60 keeps its date and nothing is told to
    // the user.
    QTest::newRow("unknown Id") << QByteArray("<SetupGatewaysPut><SetupGateway Id=\"61\" AttachedDateTime=\"2024-03-01 08:30:00\"></SetupGateway></SetupGatewaysPut>")
                                << before << QDateTime() << 0;
}

void TestSetupConfigureReplies::linkDates()
{
    // The reply is written into the store's own gateway record, and the range bar in the tree
    // follows it. The test therefore reads the same pointer before and after the request, then
    // compares the bar with it.
    QFETCH(QByteArray, content);
    QFETCH(QDateTime, attached);
    QFETCH(QDateTime, detached);
    QFETCH(int, boxes);
    SetupEditingFixture f;
    // A detached date set before must go when the reply carries none.
    f.store->setupGateways.setupGatewayWithId(60)->DetachedDateTime = QDateTime();
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    f.service.on("PUT", "SetupGateways", answer(declaration + "<QuorvaneReply>" + content + "</QuorvaneReply>"));
    SetupGateway *gateway = f.store->setupGateways.setupGatewayWithId(60);
    dialog.setupGatewayUpdate(gateway);
    QVERIFY(settled(dialog));

    // The whole list is compared, so a second PUT would fail the test as well as a wrong query.
    QCOMPARE(f.sent("PUT"), QStringList({"SetupGateways?app_key=test-application-key&setup_id=3"}));
    // The body is written from the record as it stood when the update was called. An invalid date
    // becomes an empty attribute, not a missing one, and each record is followed by a line break
    // before the wrapper closes.
    QCOMPARE(f.service.requests().first().body,
             QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><SetupGateways><SetupGateway Id=\"60\" SetupDeviceId=\"202\" "
                        "AttachedDateTime=\"2024-02-01 00:00:00\" DetachedDateTime=\"\"></SetupGateway>\n</SetupGateways>"));
    QCOMPARE(gateway->AttachedDateTime, attached);
    QCOMPARE(gateway->DetachedDateTime, detached);
    // The bar sits in the second column of the gateway's item. The item is looked up only after
    // the reply, and the cast gives null if another kind of widget is there.
    auto *bar = dynamic_cast<DateTimeRangeWidget *>(treeOf(dialog)->itemWidget(itemAt(treeOf(dialog), "Sensor Network/Gate"), 1));
    QVERIFY(bar);
    QDateTime const setupStart(QDate(2024, 1, 1), QTime(0, 0));
    // An end with no valid date is drawn at a limit. A missing attached date falls back to the
    // start of the setup, 2024-01-01, and a missing detached date to the last second of the year
    // 7999. In the malformed row the bar therefore runs over the full range.
    QCOMPARE(bar->rangeFrom, attached.isValid() ? attached : setupStart);
    QCOMPARE(bar->rangeTill, detached.isValid() ? detached : QDateTime(QDate(7999, 12, 31), QTime(23, 59, 59)));
    // A refusal is told like the other refused changes of the dialog.
    QCOMPARE(f.prompts.shown().size(), boxes);
}

// The PUT writers of the five kinds of link: path, query and body alike.
void TestSetupConfigureReplies::linkWriters_data()
{
    // Selects the case of the switch in linkWriters, 0 to 4 in row order; a new row needs a number
    // and a case of its own, since other numbers end in the plant device case.
    QTest::addColumn<int>("writer");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("end");
    // Only the start and the end of the body are compared, so the attributes between them are left
    // open here. The exact body of a gateway is checked in linkDates.
    QTest::newRow("gateway") << 0 << "SetupGateways?app_key=test-application-key&setup_id=3"
                             << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><SetupGateways><SetupGateway Id=\"60\" ")
                             << QByteArray("</SetupGateway>\n</SetupGateways>");
    QTest::newRow("gateway sensor") << 1 << "SetupGatewaySensors?app_key=test-application-key&setup_id=3"
                                    << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><SetupGatewaySensors><SetupGatewaySensor Id=\"90\" ")
                                    << QByteArray("</SetupGatewaySensor>\n</SetupGatewaySensors>");
    QTest::newRow("node") << 2 << "SetupNodes?app_key=test-application-key&setup_id=3"
                          << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><SetupNodes><SetupNode Id=\"70\" ")
                          << QByteArray("</SetupNode>\n</SetupNodes>");
    QTest::newRow("sensor") << 3 << "SetupSensors?app_key=test-application-key&setup_id=3"
                            << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><SetupSensors><SetupSensor Id=\"80\" ")
                            << QByteArray("</SetupSensor>\n</SetupSensors>");
    QTest::newRow("plant device") << 4 << "SetupPlantDevices?app_key=test-application-key&setup_id=3"
                                  << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><SetupPlantDevices><SetupPlantDevice Id=\"50\" ")
                                  << QByteArray("</SetupPlantDevice>\n</SetupPlantDevices>");
}

// Calls the writer picked by the row on a record that the fixture's store already holds, then
// compares path, query and the frame of the body.
void TestSetupConfigureReplies::linkWriters()
{
    QFETCH(int, writer);
    QFETCH(QString, request);
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, end);
    SetupEditingFixture f;
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    SettingsDialog *store = f.store.get();
    switch (writer) {
    case 0: dialog.setupGatewayUpdate(store->setupGateways.setupGatewayWithId(60)); break;
    case 1: dialog.setupGatewaySensorUpdate(store->setupGatewaySensors.setupGatewaySensorWithId(90)); break;
    case 2: dialog.setupNodeUpdate(store->setupNodes.setupNodeWithId(70)); break;
    case 3: dialog.setupSensorUpdate(store->setupSensors.setupSensorWithId(80)); break;
    default: dialog.setupPlantDeviceUpdate(store->setupPlantDevices.setupPlantDeviceWithId(50)); break;
    }
    // A null record sends nothing.
    dialog.setupGatewayUpdate(nullptr);
    // The null calls come after the real one and before the wait, so a request sent for null would
    // show up as an extra entry in the list compared below.
    dialog.setupPlantDeviceUpdate(nullptr);
    QVERIFY(settled(dialog));
    QCOMPARE(f.sent("PUT"), QStringList({request}));
    QByteArray const body = f.service.requests().first().body;
    QVERIFY2(body.startsWith(start), body.constData());
    QVERIFY2(body.endsWith(end), body.constData());
}

namespace {

// The text of every record the configure dialog may write, to see that a
// refusal leaves the store as it was.
template<class List>
QString listText(List &list)
{
    // Joins the text form of the records in list order, skipping empty places. Two texts are equal
    // only if the records come out the same and in the same order, so a changed attribute, an
    // added record and a removed one all show.
    QString text;
    for (int i = 0; i < list.size(); ++i)
        if (auto *record = list.item(i))
            text += record->stream();
    return text;
}

QString storeText(SettingsDialog *store)
{
    // A list takes part in the before and after comparison only if it is joined here. When the
    // dialog learns to write another kind of record, its list belongs here too, otherwise a
    // refusal that still changes it goes unnoticed.
    return listText(store->devices) + listText(store->setupDevices) + listText(store->plants)
        + listText(store->setupPlants) + listText(store->setupModels) + listText(store->setupGateways)
        + listText(store->setupGatewaySensors) + listText(store->setupNodes) + listText(store->setupSensors)
        + listText(store->setupPlantDevices) + listText(store->combinedDeviceChannels);
}

}

// Every PUT answer of the dialog, refused: told once in the same box, the
// store as it was, also when the refused record is cut off.
void TestSetupConfigureReplies::refusedPutOfEveryKind_data()
{
    // Each record carries Error="1" together with a value that differs from a plain confirmation,
    // such as Name="X" or a new detached date. If the refusal were overlooked, that value would
    // reach the store and change the text compared afterwards.
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("setup device") << QByteArray("<SetupDevicesPut><SetupDevice Id=\"200\" Error=\"1\" Name=\"X\"></SetupDevice></SetupDevicesPut>");
    QTest::newRow("device") << QByteArray("<DevicesPut><Device Id=\"100\" Error=\"1\" SerialNumber=\"X\"></Device></DevicesPut>");
    QTest::newRow("setup plant") << QByteArray("<SetupPlantsPut><SetupPlant Id=\"40\" Error=\"1\" Name=\"X\"></SetupPlant></SetupPlantsPut>");
    QTest::newRow("plant") << QByteArray("<PlantsPut><Plant Id=\"30\" Error=\"1\" Height=\"9\"></Plant></PlantsPut>");
    QTest::newRow("setup model") << QByteArray("<SetupModelsPut><SetupModel Id=\"300\" Error=\"1\" Name=\"X\"></SetupModel></SetupModelsPut>");
    QTest::newRow("gateway") << QByteArray("<SetupGatewaysPut><SetupGateway Id=\"60\" Error=\"1\" DetachedDateTime=\"2024-05-01 00:00:00\"></SetupGateway></SetupGatewaysPut>");
    QTest::newRow("gateway sensor") << QByteArray("<SetupGatewaySensorsPut><SetupGatewaySensor Id=\"90\" Error=\"1\" DetachedDateTime=\"2024-05-01 00:00:00\"></SetupGatewaySensor></SetupGatewaySensorsPut>");
    QTest::newRow("node") << QByteArray("<SetupNodesPut><SetupNode Id=\"70\" Error=\"1\" DetachedDateTime=\"2024-05-01 00:00:00\"></SetupNode></SetupNodesPut>");
    QTest::newRow("sensor") << QByteArray("<SetupSensorsPut><SetupSensor Id=\"80\" Error=\"1\" DetachedDateTime=\"2024-05-01 00:00:00\"></SetupSensor></SetupSensorsPut>");
    QTest::newRow("plant device") << QByteArray("<SetupPlantDevicesPut><SetupPlantDevice Id=\"50\" Error=\"1\" SetupDeviceId=\"201\"></SetupPlantDevice></SetupPlantDevicesPut>");
    QTest::newRow("combined channel") << QByteArray("<CombinedDeviceChannelsPut><CombinedDeviceChannel Id=\"3\" Error=\"1\" Name=\"X\"></CombinedDeviceChannel></CombinedDeviceChannelsPut>");
    QTest::newRow("derived channel") << QByteArray("<DeviceTransformationsPut><DeviceTransformation Id=\"7\" Error=\"1\"></DeviceTransformation></DeviceTransformationsPut>");
    // The answer breaks off inside the refused record.
    QTest::newRow("combined channel cut off") << QByteArray("<CombinedDeviceChannelsPut><CombinedDeviceChannel Id=\"3\" Error=\"1\" Name=\"X\"><Na");
    QTest::newRow("setup plant cut off") << QByteArray("<SetupPlantsPut><SetupPlant Id=\"40\" Error=\"1\" Name=\"X\"><Na");
}

// Feeds the reply to the parser directly, without any network, and compares the text of the store
// before and after. Because no request is sent, there is nothing to wait for.
void TestSetupConfigureReplies::refusedPutOfEveryKind()
{
    QFETCH(QByteArray, content);
    SetupEditingFixture f;
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    QString const before = storeText(f.store.get());
    // A cut-off answer ends inside its record, the others are whole.
    QByteArray body = declaration + "<QuorvaneReply>" + content;
    // Whole rows are recognised by their ending: "</SetupNodesPut>" ends with "Put>" and gets the
    // closing root tag, while a row ending in "<Na" stays broken off. A new whole row must end the
    // same way or it is tested as a cut-off one.
    if (content.endsWith("Put>"))
        body += "</QuorvaneReply>";
    // The same refusal is handed over twice in one call, so two replies naming the same record
    // must still lead to a single box.
    dialog.parseReplies({body, body});
    // Told once for the record until the selection changes.
    QCOMPARE(f.prompts.shown().size(), 1);
    QCOMPARE(f.prompts.shown().first().kind, Prompt::Kind::Critical);
    QCOMPARE(f.prompts.shown().first().title, QStringLiteral("Change not saved"));
    QCOMPARE(storeText(f.store.get()), before);
    // A refusal must not make the dialog send anything, neither the change again nor a read of the
    // list.
    QVERIFY(f.service.requests().isEmpty());
}

void TestSetupConfigureReplies::errorBox_data()
{
    // An Error element and the text it must turn into: the message, a line break, then the path in
    // the form "(@ path)". Missing attributes count as empty, which leaves just the line break and
    // "(@ )".
    QTest::addColumn<QByteArray>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("message and path") << QByteArray("<Error Message=\"x\" Path=\"/SetupNodes\"></Error>") << "x\n(@ /SetupNodes)";
    QTest::newRow("no attributes") << QByteArray("<Error></Error>") << "\n(@ )";
}

// The Error element stands directly under the root and comes with status 500. Exactly one box is
// expected, so the status must not add a second message of its own to the one the service gave.
void TestSetupConfigureReplies::errorBox()
{
    QFETCH(QByteArray, error);
    QFETCH(QString, text);
    SetupEditingFixture f;
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    f.service.on("PUT", "SetupNodes", answer(declaration + "<QuorvaneReply>" + error + "</QuorvaneReply>", 500));
    int const nodes = f.store->setupNodes.size();
    dialog.setupNodeUpdate(f.store->setupNodes.setupNodeWithId(70));
    QVERIFY(settled(dialog));
    QCOMPARE(f.prompts.shown().size(), 1);
    QCOMPARE(f.prompts.shown().first().kind, Prompt::Kind::Critical);
    QCOMPARE(f.prompts.shown().first().title, QStringLiteral("Quorvane Webservice Error"));
    QCOMPARE(f.prompts.shown().first().text, text);
    // Only the number of nodes is compared: an error answer neither adds nor removes one.
    QCOMPARE(f.store->setupNodes.size(), nodes);
}

// A row names an item by its path in the tree, the question Remove must ask for it, the request
// that follows a Yes and the reply that confirms it. The text depends on the kind of item, because
// removing a link leaves the device in the setup while removing a device may lose its data.
void TestSetupConfigureReplies::removeQuestions_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QByteArray>("reply");
    // Setup plants and models are deleted by their id alone. The links and the setup devices in
    // the rows below also carry the setup in the query, so the two forms must not be mixed up when
    // a row is added.
    QTest::newRow("setup plant") << "Plants/Tree 1" << "Remove plant" << "Are you sure you want to remove the plant?"
                                 << "SetupPlants/40?app_key=test-application-key"
                                 << QByteArray("<SetupPlantsDeleteWithId><SetupPlant Id=\"40\"></SetupPlant></SetupPlantsDeleteWithId>");
    QTest::newRow("plant device") << "Plants/Tree 1/Stem B" << "Remove plant device"
                                  << "Are you sure you want to remove the device from the plant?\nIf removed, it will remain as a device in the setup until you remove it."
                                  << "SetupPlantDevices/50?app_key=test-application-key&setup_id=3"
                                  << QByteArray("<SetupPlantDevicesDeleteWithId><SetupPlantDevice Id=\"50\"></SetupPlantDevice></SetupPlantDevicesDeleteWithId>");
    QTest::newRow("gateway sensor") << "Sensor Network/Gate/Stem B" << "Remove gateway sensor"
                                    << "Are you sure you want to remove the gateway sensor from the sensor network?\nIf removed, it will remain as a device in the setup until you remove it.\n\nIf you want to disable the gateway sensor and keep a reference to it, detach it below instead of removing it."
                                    << "SetupGatewaySensors/90?app_key=test-application-key&setup_id=3"
                                    << QByteArray("<SetupGatewaySensorsDeleteWithId><SetupGatewaySensor Id=\"90\"></SetupGatewaySensor></SetupGatewaySensorsDeleteWithId>");
    QTest::newRow("node") << "Sensor Network/Gate/Node1" << "Remove node"
                          << "Are you sure you want to remove the node from the sensor network?\nIf removed, it will remain as a device in the setup until you remove it.\n\nIf you want to disable the node and keep a reference to it, detach it below instead of removing it."
                          << "SetupNodes/70?app_key=test-application-key&setup_id=3"
                          << QByteArray("<SetupNodesDeleteWithId><SetupNode Id=\"70\"></SetupNode></SetupNodesDeleteWithId>");
    QTest::newRow("node sensor") << "Sensor Network/Gate/Node1/Stem A" << "Remove sensor"
                                 << "Are you sure you want to remove the sensor from the sensor network?\nIf removed, it will remain as a device in the setup until you remove it.\n\nIf you want to disable the sensor and keep a reference to it, detach it below instead of removing it."
                                 << "SetupSensors/80?app_key=test-application-key&setup_id=3"
                                 << QByteArray("<SetupSensorsDeleteWithId><SetupSensor Id=\"80\"></SetupSensor></SetupSensorsDeleteWithId>");
    QTest::newRow("model") << "Models/Water model" << "Remove model" << "Are you sure you want to remove the model?"
                           << "SetupModels/300?app_key=test-application-key"
                           << QByteArray("<SetupModelsDeleteWithId><SetupModel Id=\"300\"></SetupModel></SetupModelsDeleteWithId>");
    // Stem A is also linked as sensor 80 under Node1, yet the row expects a single DELETE. A
    // linked sensor device is removed directly, unlike a gateway device, whose link is deleted
    // first; removeGatewayDevice shows that case.
    QTest::newRow("device") << "Devices/Sensors/Stem A" << "Remove device"
                            << "Are you sure you want to remove the device?\n\nIf it is not used in other setups it will be removed and all data will be lost."
                            << "SetupDevices/201?app_key=test-application-key&setup_id=3"
                            << QByteArray("<SetupDevicesDeleteWithId><SetupDevice Id=\"201\"></SetupDevice></SetupDevicesDeleteWithId>");
}

// Takes the path a user takes: select the item, click Remove, answer Yes. One pattern matches any
// DELETE, so a wrong request still gets a confirmation and is caught by the comparison of the
// request itself.
void TestSetupConfigureReplies::removeQuestions()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, request);
    QFETCH(QByteArray, reply);
    SetupEditingFixture f;
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    QTreeWidget *tree = treeOf(dialog);
    f.service.on("DELETE", ".*", answer(declaration + "<QuorvaneReply>" + reply + "</QuorvaneReply>"));
    QTreeWidgetItem *item = itemAt(tree, path);
    QVERIFY(item);
    tree->setCurrentItem(item);
    // The answer has to be queued before the click, since the question opens while the click is
    // being handled.
    f.prompts.answer(QMessageBox::Yes);
    dialog.findChild<QToolButton *>("m_removeToolButton")->click();
    QVERIFY(settled(dialog));
    QCOMPARE(f.prompts.shown().size(), 1);
    Prompt::Shown const question = f.prompts.shown().first();
    QCOMPARE(question.kind, Prompt::Kind::Question);
    QCOMPARE(question.title, title);
    QCOMPARE(question.text, text);
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    // No is the default button, so pressing Enter by habit does not remove anything.
    QCOMPARE(question.defaultButton, QMessageBox::No);
    QCOMPARE(f.sent("DELETE"), QStringList({request}));
    // A DELETE names its record in the path alone and has no body.
    QVERIFY(f.service.requests().first().body.isEmpty());
    // The answer takes the item out of the tree and every list.
    QVERIFY(!itemAt(tree, path));
    // For these kinds the dialog keeps a list of items and a map from item to record side by side.
    // Their sizes must stay equal: an entry left in one of them would point to an item or a record
    // that is gone.
    QCOMPARE(dialog.m_setupDeviceItems.size(), dialog.m_itemSetupDevices.size());
    QCOMPARE(dialog.m_setupPlantDeviceItems.size(), dialog.m_itemSetupPlantDevices.size());
    QCOMPARE(dialog.m_setupGatewaySensorItems.size(), dialog.m_itemSetupGatewaySensors.size());
    QCOMPARE(dialog.m_setupNodeItems.size(), dialog.m_itemSetupNodes.size());
    QCOMPARE(dialog.m_setupSensorItems.size(), dialog.m_itemSetupSensors.size());
    QCOMPARE(dialog.m_setupModelItems.size(), dialog.m_itemSetupModels.size());
    // No list keeps an item that left the tree.
    QList<QTreeWidgetItem *> everything;
    everything << dialog.m_setupDeviceItems << dialog.m_setupPlantItems << dialog.m_setupPlantDeviceItems
               << dialog.m_setupGatewayItems << dialog.m_setupGatewaySensorItems << dialog.m_setupNodeItems
               << dialog.m_setupSensorItems << dialog.m_setupModelItems << dialog.m_deviceCategoryItems;
    // An item that has been taken out of a tree no longer reports one, so the comparison catches a
    // listed item that was detached from the tree but left in its list.
    for (QTreeWidgetItem *listed : everything)
        QVERIFY(listed->treeWidget() == tree);
}

// Two ways in which Remove must send nothing, each with a fixture of its own so that the prompts
// and requests of one do not count in the other.
void TestSetupConfigureReplies::removeAnsweredNoOrWithoutRight()
{
    {
        SetupEditingFixture f;
        SetupConfigureDialog dialog(f.store.get(), f.setup(3));
        treeOf(dialog)->setCurrentItem(itemAt(treeOf(dialog), "Plants/Tree 1"));
        f.prompts.answer(QMessageBox::No);
        dialog.findChild<QToolButton *>("m_removeToolButton")->click();
        // A root item asks nothing.
        treeOf(dialog)->setCurrentItem(dialog.m_modelsTreeWidgetItem);
        // Calls the slot by name. Unlike a click on the button, this runs the slot even when the
        // button is disabled, so the slot's own checks are what is tested.
        QMetaObject::invokeMethod(&dialog, "removeToolButtonClicked");
        // Gives a request sent by mistake time to reach the service before the list is checked for
        // being empty.
        QTest::qWait(50);
        // The one box is the question answered with No; the root item added none.
        QCOMPARE(f.prompts.shown().size(), 1);
        QVERIFY(f.service.requests().isEmpty());
    }
    {
        // The two arguments are the rights to add and to remove. Here only the right to remove is
        // missing.
        SetupEditingFixture f(true, false);
        SetupConfigureDialog dialog(f.store.get(), f.setup(3));
        // A category is selected, not a device, and the permission box still comes: the right is
        // checked before the kind of item matters.
        treeOf(dialog)->setCurrentItem(itemAt(treeOf(dialog), "Devices/Sensors"));
        QMetaObject::invokeMethod(&dialog, "removeToolButtonClicked");
        QCOMPARE(f.prompts.shown().size(), 1);
        QCOMPARE(f.prompts.shown().first().kind, Prompt::Kind::Critical);
        QCOMPARE(f.prompts.shown().first().title, QStringLiteral("Permission Error"));
        QCOMPARE(f.prompts.shown().first().text, QStringLiteral("You do not have 'Remove' permission for this setup."));
        QVERIFY(f.service.requests().isEmpty());
    }
}

// A gateway device is the case in which one question leads to two requests. The link is deleted
// first and the device after it, and confirming them also clears the items of nodes and sensors
// that hung under the gateway.
void TestSetupConfigureReplies::removeGatewayDevice()
{
    SetupEditingFixture f;
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    QTreeWidget *tree = treeOf(dialog);
    // Each of the two requests has a handler of its own, because each answer must name the record
    // it confirms: 60 for the link, 202 for the device.
    f.service.on("DELETE", "SetupDevices/202", answer(declaration + "<QuorvaneReply><SetupDevicesDeleteWithId><SetupDevice Id=\"202\"></SetupDevice></SetupDevicesDeleteWithId></QuorvaneReply>"));
    f.service.on("DELETE", "SetupGateways/60", answer(declaration + "<QuorvaneReply><SetupGatewaysDeleteWithId><SetupGateway Id=\"60\"></SetupGateway></SetupGatewaysDeleteWithId></QuorvaneReply>"));
    tree->setCurrentItem(itemAt(tree, "Devices/Gateways/Gate"));
    f.prompts.answer(QMessageBox::Yes);
    QMetaObject::invokeMethod(&dialog, "removeToolButtonClicked");
    QVERIFY(settled(dialog));
    // The link leaves the sensor network before its device goes.
    QCOMPARE(f.sent("DELETE"), QStringList({"SetupGateways/60?app_key=test-application-key&setup_id=3",
                                            "SetupDevices/202?app_key=test-application-key&setup_id=3"}));
    // The category had no other device; the gateway took its children.
    QCOMPARE(childTexts(dialog.m_devicesTreeWidgetItem), QStringList({"Nodes", "Sensors"}));
    // Three categories before, Gateways, Nodes and Sensors, and two after. The list of category
    // items has to shrink together with the tree.
    QCOMPARE(dialog.m_deviceCategoryItems.size(), 2);
    QCOMPARE(dialog.m_sensorNetworkTreeWidgetItem->childCount(), 0);
    // The items of the node, the gateway sensor and the node's sensor were children of the
    // gateway's item. They vanish with it and must leave the lists too, or later updates would
    // touch deleted items.
    QVERIFY(dialog.m_setupGatewayItems.isEmpty() && dialog.m_setupNodeItems.isEmpty());
    QVERIFY(dialog.m_setupGatewaySensorItems.isEmpty() && dialog.m_setupSensorItems.isEmpty());
    QVERIFY(!f.store->setupDevices.setupDeviceWithId(202));
    QVERIFY(!f.store->setupGateways.setupGatewayWithId(60));
    // Links under the gateway stay in the store; their items are gone.
    QVERIFY(f.store->setupNodes.setupNodeWithId(70));
    QCOMPARE(dialog.m_itemSetupDevices.size(), dialog.m_setupDeviceItems.size());
}

// The counterpart of removeGatewayDevice: the Sensors category still has other devices after Stem
// B goes, so it must stay.
void TestSetupConfigureReplies::removeOneOfTwoKeepsCategory()
{
    SetupEditingFixture f;
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    QTreeWidget *tree = treeOf(dialog);
    f.service.on("DELETE", "SetupDevices/200", answer(declaration + "<QuorvaneReply><SetupDevicesDeleteWithId><SetupDevice Id=\"200\"></SetupDevice></SetupDevicesDeleteWithId></QuorvaneReply>"));
    tree->setCurrentItem(itemAt(tree, "Devices/Sensors/Stem B"));
    f.prompts.answer(QMessageBox::Yes);
    QMetaObject::invokeMethod(&dialog, "removeToolButtonClicked");
    QVERIFY(settled(dialog));
    QCOMPARE(childTexts(itemAt(tree, "Devices/Sensors")), QStringList({"Combo", "Stem A"}));
    // A removed device takes the items of its links with it.
    QCOMPARE(childTexts(itemAt(tree, "Plants/Tree 1")), QStringList());
    // Stem B was linked in two places, on Tree 1 as plant device 50 and under Gate as gateway
    // sensor 90. Both items go, while Node1, another child of the same gateway, stays.
    QCOMPARE(childTexts(itemAt(tree, "Sensor Network/Gate")), QStringList({"Node1"}));
    QVERIFY(dialog.m_setupPlantDeviceItems.isEmpty());
    QVERIFY(dialog.m_setupGatewaySensorItems.isEmpty());
    // The links are dropped from the tree without requests of their own; only the device itself is
    // deleted at the service.
    QCOMPARE(f.sent("DELETE").size(), 1);
}

// The answer confirms removals nobody asked for, node 71 and device 999, and leaves out node 70,
// which was asked for. The unknown ids must be passed over quietly, and the missing one must not
// be taken for a success.
void TestSetupConfigureReplies::removalOfUnknownIdChangesNothing()
{
    SetupEditingFixture f;
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    f.service.on("DELETE", "SetupNodes/70", answer(declaration + "<QuorvaneReply><SetupNodesDeleteWithId><SetupNode Id=\"71\"></SetupNode></SetupNodesDeleteWithId>"
                                                                  "<SetupDevicesDeleteWithId><SetupDevice Id=\"999\"></SetupDevice></SetupDevicesDeleteWithId></QuorvaneReply>"));
    // The service still holds the node when it is read again.
    f.service.organisation.add("SetupNodes", "<SetupNode Id=\"70\" SetupDeviceId=\"203\" SetupGatewayId=\"60\"></SetupNode>", {3});
    int const nodes = f.store->setupNodes.size();
    int const setupDevices = f.store->setupDevices.size();
    // Called directly, not through the Remove button, so no question is asked and the one box
    // counted below can only be about the answer.
    dialog.setupNodeRemove(f.store->setupNodes.setupNodeWithId(70));
    QVERIFY(settled(dialog));
    // No acknowledgement of node 70: its removal was not confirmed.
    QCOMPARE(f.prompts.shown().size(), 1);
    QCOMPARE(f.prompts.shown().first().title, QStringLiteral("Removal not confirmed"));
    QCOMPARE(f.store->setupNodes.size(), nodes);
    QCOMPARE(f.store->setupDevices.size(), setupDevices);
    // The read that follows finds node 70 again, so its item stays, as do those of the five
    // devices.
    QCOMPARE(dialog.m_setupNodeItems.size(), 1);
    QCOMPARE(dialog.m_setupDeviceItems.size(), 5);
}

// A record whose removal is under way is locked against a second one, and a refusal has to lift
// the lock again. Both halves are checked on the same model.
void TestSetupConfigureReplies::secondRemoveWhileInFlight()
{
    SetupEditingFixture f;
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    f.service.on("DELETE", "SetupModels/300",
                 answer(declaration + "<QuorvaneReply><Error Message=\"Busy\" Path=\"/SetupModels\"/></QuorvaneReply>", 403));
    // The delay keeps the first DELETE unanswered while Remove is called for the second time.
    f.service.setFault(".*SetupModels.*", FakeFault{FakeFault::Delay, 300, -1});
    treeOf(dialog)->setCurrentItem(itemAt(treeOf(dialog), "Models/Water model"));
    // Only one answer is queued, for the one question that may be asked before the reply has come.
    f.prompts.answer(QMessageBox::Yes);
    QMetaObject::invokeMethod(&dialog, "removeToolButtonClicked");
    // While its removal is under way, Remove asks nothing and sends nothing.
    QMetaObject::invokeMethod(&dialog, "removeToolButtonClicked");
    QVERIFY(settled(dialog));
    QCOMPARE(f.sent("DELETE").size(), 1);
    // The question and the service's error make two. A question asked by the second Remove would
    // make three.
    QCOMPARE(f.prompts.shown().size(), 2);
    QCOMPARE(f.prompts.shown().at(1).title, QStringLiteral("Quorvane Webservice Error"));
    // Once refused, the record may be asked for again.
    f.prompts.answer(QMessageBox::Yes);
    QMetaObject::invokeMethod(&dialog, "removeToolButtonClicked");
    QVERIFY(settled(dialog));
    // One DELETE from before the refusal and one from after it.
    QCOMPARE(f.sent("DELETE").size(), 2);
}

void TestSetupConfigureReplies::repeatAfterLostRequest_data()
{
    // For an addition or a removal asked for twice in a row, a row gives what happens to the first
    // request and how many requests of that method must have reached the service at the end.
    QTest::addColumn<bool>("link");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("requests");
    // Answered late: the repeat would only say the same again.
    QTest::newRow("remove, first answered") << false << int(FakeFault::Delay) << 1;
    QTest::newRow("link, first answered") << true << int(FakeFault::Delay) << 1;
    // Never answered: the repeat of an addition goes out once the first is
    // given up; a removal is not sent twice, its record is read again.
    QTest::newRow("remove, first lost") << false << int(FakeFault::NeverAnswer) << 1;
    QTest::newRow("link, first lost") << true << int(FakeFault::NeverAnswer) << 2;
}

void TestSetupConfigureReplies::repeatAfterLostRequest()
{
    QFETCH(bool, link);
    QFETCH(int, fault);
    QFETCH(int, requests);
    // A request that is never answered is given up only when its time limit runs out. The short
    // limit lets that happen well within the five seconds settled waits.
    ServiceCall::setTransferTimeoutForTests(400);
    SetupEditingFixture f;
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    // Both replies are whole documents that confirm nothing, so they change neither the store nor
    // the tree; the test only counts requests.
    f.service.on("DELETE", "SetupModels/300", answer(declaration + "<QuorvaneReply></QuorvaneReply>"));
    f.service.on("POST", "SetupPlantDevices", answer(declaration + "<QuorvaneReply></QuorvaneReply>"));
    // The fault hits the first matching request only, so a repeat gets a normal answer. Its delay
    // of 200 stays below the time limit of 400, which keeps an answer that is merely late apart
    // from one that is lost.
    f.service.setFault(link ? ".*/SetupPlantDevices" : ".*/SetupModels/300", FakeFault{FakeFault::Kind(fault), 200, 1});
    SetupPlantDevice mount;
    mount.SetupPlantId = 40;
    mount.SetupDeviceId = 201;
    // The second call follows without returning to the event loop, so the first request cannot
    // have been answered yet and the dialog has to deal with the repeat while the first is
    // pending.
    for (int i = 0; i < 2; ++i) {
        if (link)
            dialog.setupPlantDeviceAdd(&mount);
        else
            dialog.setupModelRemove(f.store->setupModels.setupModelWithId(300));
    }
    QVERIFY(settled(dialog));
    // Only the method in question is counted. The read that follows a lost removal is a GET and
    // does not appear here.
    QCOMPARE(f.sent(link ? "POST" : "DELETE").size(), requests);
}

// In each row the item selected in the dialog decides which kind of link is added, and the device
// chosen in the picker becomes one end of it. The same sensor category gives a plant device, a
// gateway sensor or a node sensor, depending on whether a plant, a gateway or a node is selected.
void TestSetupConfigureReplies::addLink_data()
{
    QTest::addColumn<QString>("at");
    QTest::addColumn<QString>("choose");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QByteArray>("body");
    // A new link goes out with Id="-1", since the service assigns the real one. The four kinds in
    // the sensor network also send both dates, empty.
    QTest::newRow("device to plant") << "Plants/Tree 1" << "Devices/Sensors/Stem A"
                                     << "SetupPlantDevices?app_key=test-application-key&setup_id=3"
                                     << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><SetupPlantDevices><SetupPlantDevice Id=\"-1\" SetupPlantId=\"40\" SetupDeviceId=\"201\"></SetupPlantDevice>\n</SetupPlantDevices>");
    QTest::newRow("gateway") << "Sensor Network" << "Devices/Gateways/Gate2"
                             << "SetupGateways?app_key=test-application-key&setup_id=3"
                             << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><SetupGateways><SetupGateway Id=\"-1\" SetupDeviceId=\"209\" AttachedDateTime=\"\" DetachedDateTime=\"\"></SetupGateway>\n</SetupGateways>");
    QTest::newRow("node under gateway") << "Sensor Network/Gate" << "Devices/Nodes/Node2"
                                        << "SetupNodes?app_key=test-application-key&setup_id=3"
                                        << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><SetupNodes><SetupNode Id=\"-1\" SetupDeviceId=\"210\" SetupGatewayId=\"60\" AttachedDateTime=\"\" DetachedDateTime=\"\"></SetupNode>\n</SetupNodes>");
    QTest::newRow("sensor under gateway") << "Sensor Network/Gate" << "Devices/Sensors/Combo"
                                          << "SetupGatewaySensors?app_key=test-application-key&setup_id=3"
                                          << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><SetupGatewaySensors><SetupGatewaySensor Id=\"-1\" SetupDeviceId=\"204\" SetupGatewayId=\"60\" AttachedDateTime=\"\" DetachedDateTime=\"\"></SetupGatewaySensor>\n</SetupGatewaySensors>");
    QTest::newRow("sensor under node") << "Sensor Network/Gate/Node1" << "Devices/Sensors/Stem B"
                                       << "SetupSensors?app_key=test-application-key&setup_id=3"
                                       << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><SetupSensors><SetupSensor Id=\"-1\" SetupDeviceId=\"200\" SetupNodeId=\"70\" AttachedDateTime=\"\" DetachedDateTime=\"\"></SetupSensor>\n</SetupSensors>");
}

// Goes through the picker as a user would and checks the whole chain: selection, request, stored
// record and the item that appears for it.
void TestSetupConfigureReplies::addLink()
{
    QFETCH(QString, at);
    QFETCH(QString, choose);
    QFETCH(QString, request);
    QFETCH(QByteArray, body);
    SetupEditingFixture f;
    // Two devices that have no link yet: 109 appears under Gateways and 110 under Nodes. They go
    // into the store before the dialog is created, because the dialog fills its tree on
    // construction.
    f.store->devices.add(Device(109, 11));
    f.store->devices.add(Device(110, 12));
    f.store->setupDevices.add(SetupDevice(209, 3, 109, QStringLiteral("Gate2")));
    f.store->setupDevices.add(SetupDevice(210, 3, 110, QStringLiteral("Node2")));
    // A second gateway device: Gate itself has a gateway link already.
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    QTreeWidget *tree = treeOf(dialog);
    tree->setCurrentItem(itemAt(tree, at));
    QString offered;
    // Runs when the picker opens and stands in for the user: it selects the row's device in the
    // picker's tree, and the dialog is then accepted. If the device is not offered, the selection
    // stays as it is and the comparison of the request fails.
    f.prompts.answer(QDialog::Accepted, [&](QDialog *picker) {
        auto *pickerTree = picker->findChild<QTreeWidget *>(QStringLiteral("m_treeWidget"));
        QTreeWidgetItem *item = itemAt(pickerTree, choose);
        if (item)
            pickerTree->setCurrentItem(item);
    });
    dialog.findChild<QToolButton *>("m_addToolButton")->click();
    QVERIFY(settled(dialog));
    QCOMPARE(f.sent("POST"), QStringList({request}));
    // The link was built from two selections: the ids of the parent come from the dialog's tree
    // and the SetupDeviceId from the picker.
    QCOMPARE(f.service.requests().first().body, body);
    // The fake service stores the link and answers with it: the new item
    // shows under the item it was added from, which is current and open.
    QTreeWidgetItem *parent = itemAt(tree, at);
    QVERIFY(parent);
    QCOMPARE(tree->currentItem(), parent);
    QVERIFY(parent->isExpanded());
    // The last part of the path is the device's name, so "Devices/Sensors/Stem A" must show up as
    // a child called "Stem A".
    QVERIFY(childTexts(parent).contains(choose.section('/', -1)));
}

// Four attempts to add that must end without a request: one without the right to do so, two for
// links that exist already and one with the picker cancelled.
void TestSetupConfigureReplies::addWithoutRightOrAlreadyLinked()
{
    {
        SetupEditingFixture f(false, true);
        SetupConfigureDialog dialog(f.store.get(), f.setup(3));
        // A model is selected, which has no device picker to open; the permission box must come
        // all the same.
        treeOf(dialog)->setCurrentItem(itemAt(treeOf(dialog), "Models/Water model"));
        QMetaObject::invokeMethod(&dialog, "addToolButtonClicked");
        QCOMPARE(f.prompts.shown().size(), 1);
        QCOMPARE(f.prompts.shown().first().title, QStringLiteral("Permission Error"));
        QCOMPARE(f.prompts.shown().first().text, QStringLiteral("You do not have 'Add' permission for this setup."));
    }
    {
        SetupEditingFixture f;
        SetupConfigureDialog dialog(f.store.get(), f.setup(3));
        QTreeWidget *tree = treeOf(dialog);
        // Stem B is mounted on Tree 1 already; Gate is a gateway already.
        for (auto pair : {qMakePair(QString("Plants/Tree 1"), QString("Devices/Sensors/Stem B")),
                          qMakePair(QString("Sensor Network"), QString("Devices/Gateways/Gate"))}) {
            tree->setCurrentItem(itemAt(tree, pair.first));
            // Copied out of the pair so that the handler holds its own text and does not depend on
            // the loop variable.
            QString const choose = pair.second;
            f.prompts.answer(QDialog::Accepted, [choose](QDialog *picker) {
                auto *pickerTree = picker->findChild<QTreeWidget *>(QStringLiteral("m_treeWidget"));
                pickerTree->setCurrentItem(itemAt(pickerTree, choose));
            });
            QMetaObject::invokeMethod(&dialog, "addToolButtonClicked");
        }
        // A rejected picker sends nothing either.
        tree->setCurrentItem(itemAt(tree, "Sensor Network/Gate/Node1"));
        f.prompts.answer(QDialog::Rejected);
        QMetaObject::invokeMethod(&dialog, "addToolButtonClicked");
        QTest::qWait(100);
        // Three boxes for three attempts: they are the pickers themselves. An existing link is
        // passed over without a message and without a request.
        QCOMPARE(f.prompts.shown().size(), 3);
        QVERIFY(f.service.requests().isEmpty());
    }
}

// A link's POST answered with the link carrying Error="1": a refusal, told
// once; neither the store nor the tree takes the link.
void TestSetupConfigureReplies::linkRefusedInItsAnswer_data()
{
    // Each record is a complete link with a new id, so that the Error attribute alone stops it
    // from being stored. The ids of its ends match the link that the test builds for that
    // resource.
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QByteArray>("record");
    QTest::newRow("plant device") << "SetupPlantDevices"
                                  << QByteArray("<SetupPlantDevice Id=\"51\" SetupPlantId=\"40\" SetupDeviceId=\"201\" Error=\"1\"/>");
    QTest::newRow("gateway") << "SetupGateways"
                             << QByteArray("<SetupGateway Id=\"61\" SetupDeviceId=\"209\" AttachedDateTime=\"\" DetachedDateTime=\"\" Error=\"1\"/>");
    QTest::newRow("node") << "SetupNodes"
                          << QByteArray("<SetupNode Id=\"71\" SetupDeviceId=\"203\" SetupGatewayId=\"60\" AttachedDateTime=\"\" DetachedDateTime=\"\" Error=\"1\"/>");
    QTest::newRow("gateway sensor") << "SetupGatewaySensors"
                                    << QByteArray("<SetupGatewaySensor Id=\"91\" SetupDeviceId=\"204\" SetupGatewayId=\"60\" AttachedDateTime=\"\" DetachedDateTime=\"\" Error=\"1\"/>");
    QTest::newRow("sensor") << "SetupSensors"
                            << QByteArray("<SetupSensor Id=\"81\" SetupDeviceId=\"204\" SetupNodeId=\"70\" AttachedDateTime=\"\" DetachedDateTime=\"\" Error=\"1\"/>");
}

// The store's lists and the items of the tree are counted before the request and again after it.
// All five lists are compared in each row, so a link that ends up in the wrong list is found too.
void TestSetupConfigureReplies::linkRefusedInItsAnswer()
{
    QFETCH(QString, resource);
    QFETCH(QByteArray, record);
    SetupEditingFixture f;
    f.store->devices.add(Device(109, 11));
    f.store->setupDevices.add(SetupDevice(209, 3, 109, QStringLiteral("Gate2")));
    // The wrapper's name is put together from the resource, for example SetupNodes and Post give
    // SetupNodesPost, so a row has to supply only its record.
    f.service.on("POST", "^" + resource + "$", answer(SetupEditingFixture::reply(resource.toUtf8() + "Post", record)));
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    QTreeWidget *tree = treeOf(dialog);
    int const items = [&] {
        int count = 0;
        // Walks through the items at every depth, so a link added anywhere in the tree changes the
        // count.
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            ++count;
        return count;
    }();
    int const plantDevices = f.store->setupPlantDevices.size();
    int const gateways = f.store->setupGateways.size();
    int const nodes = f.store->setupNodes.size();
    int const gatewaySensors = f.store->setupGatewaySensors.size();
    int const sensors = f.store->setupSensors.size();
    // Each link is a local that ends with its branch, long before the reply arrives. The add
    // methods must therefore take what they need from it before they return.
    if (resource == QLatin1String("SetupPlantDevices")) {
        SetupPlantDevice link;
        link.SetupPlantId = 40;
        link.SetupDeviceId = 201;
        dialog.setupPlantDeviceAdd(&link);
    } else if (resource == QLatin1String("SetupGateways")) {
        SetupGateway link;
        link.SetupDeviceId = 209;
        dialog.setupGatewayAdd(&link);
    } else if (resource == QLatin1String("SetupNodes")) {
        SetupNode link;
        link.SetupDeviceId = 203;
        link.SetupGatewayId = 60;
        dialog.setupNodeAdd(&link);
    } else if (resource == QLatin1String("SetupGatewaySensors")) {
        SetupGatewaySensor link;
        link.SetupDeviceId = 204;
        link.SetupGatewayId = 60;
        dialog.setupGatewaySensorAdd(&link);
    } else {
        SetupSensor link;
        link.SetupDeviceId = 204;
        link.SetupNodeId = 70;
        dialog.setupSensorAdd(&link);
    }
    QVERIFY(settled(dialog));
    // Leaves time for a surplus request or box to appear, so that the counts of one below mean
    // something.
    QTest::qWait(100);
    // A refusal is a definite answer, so the links are not read again. That happens only when the
    // outcome is unknown, as in addLinkBroken.
    QCOMPARE(f.service.requests().size(), 1);
    QCOMPARE(f.prompts.shown().size(), 1);
    QCOMPARE(f.prompts.shown().first().kind, Prompt::Kind::Critical);
    QCOMPARE(f.prompts.shown().first().title, QStringLiteral("Error adding to the setup"));
    QCOMPARE(f.prompts.shown().first().text, QStringLiteral("The service did not store the change.\n\nNothing was added to the setup."));
    QCOMPARE(f.store->setupPlantDevices.size(), plantDevices);
    QCOMPARE(f.store->setupGateways.size(), gateways);
    QCOMPARE(f.store->setupNodes.size(), nodes);
    QCOMPARE(f.store->setupGatewaySensors.size(), gatewaySensors);
    QCOMPARE(f.store->setupSensors.size(), sensors);
    int after = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        ++after;
    QCOMPARE(after, items);
}

// A link whose POST is lost, cut or a server failure may have been stored:
// the box says it is not confirmed, and the links are read again, so the
// tree shows the link when the service holds it. One refused without a
// message is told as not added. The service stores the link either way.
void TestSetupConfigureReplies::addLinkBroken_data()
{
    // The status and body columns matter only for the Replace rows; the other faults carry 0 and
    // an empty body.
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("refused");
    QTest::newRow("never answered") << int(FakeFault::NeverAnswer) << 0 << QByteArray() << false;
    QTest::newRow("cut") << int(FakeFault::CloseMidBody) << 0 << QByteArray() << false;
    QTest::newRow("truncated") << int(FakeFault::Truncate) << 0 << QByteArray() << false;
    QTest::newRow("502 page") << int(FakeFault::Replace) << 502 << QByteArray("<html><body>Bad gateway</body></html>") << false;
    QTest::newRow("500 without an error") << int(FakeFault::Replace) << 500 << QByteArray() << false;
    // A 403 says clearly that the request was turned down, so the outcome is known and no read is
    // needed. The 500 and 502 rows leave it open whether the link was stored before the failure.
    QTest::newRow("403 without an error") << int(FakeFault::Replace) << 403 << declaration + "<QuorvaneReply></QuorvaneReply>"
                                          << true;
}

void TestSetupConfigureReplies::addLinkBroken()
{
    QFETCH(int, fault);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, refused);
    // Without the short limit the row that is never answered would outlast the five seconds of the
    // wait below.
    ServiceCall::setTransferTimeoutForTests(400);
    SetupEditingFixture f;
    // Makes the service answer for this list although it starts out empty. Link 50, which the
    // fixture's store has, is not added to it.
    f.service.organisation.hold(QStringLiteral("SetupPlantDevices"));
    f.service.on("POST", "SetupPlantDevices", [&f](FakeRequest const &, QRegularExpressionMatch const &) {
        // The link is put into the service's own data before the answer is made. A fault that
        // spoils the answer therefore leaves the link stored, which is exactly the case the read
        // has to uncover.
        QByteArray const link = "<SetupPlantDevice Id=\"51\" SetupPlantId=\"40\" SetupDeviceId=\"201\"></SetupPlantDevice>";
        f.service.organisation.add(QStringLiteral("SetupPlantDevices"), QString::fromUtf8(link), {3});
        return FakeService::ok(SetupEditingFixture::reply("SetupPlantDevicesPost", link));
    });
    // Limited to one use, so it spoils the POST and leaves the GET that follows intact.
    FakeFault broken(FakeFault::Kind(fault), 0, 1);
    broken.status = status;
    broken.body = body;
    f.service.setFault(".*/SetupPlantDevices", broken);
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    QTreeWidget *tree = treeOf(dialog);
    int const links = f.store->setupPlantDevices.size();
    SetupPlantDevice mount;
    mount.SetupPlantId = 40;
    mount.SetupDeviceId = 201;
    dialog.setupPlantDeviceAdd(&mount);
    // Waits for the expected number of requests as well as for an idle sender, so the second
    // request must really have reached the service. A refusal stops at one request; an unclear
    // outcome adds the GET.
    QVERIFY(QTest::qWaitFor([&] { return f.service.requests().size() == (refused ? 1 : 2) && dialog.m_sender->inFlight() == 0; }, 5000));
    QTest::qWait(100);
    QCOMPARE(f.service.requests().size(), refused ? 1 : 2);
    QCOMPARE(f.prompts.shown().size(), 1);
    Prompt::Shown const box = f.prompts.shown().first();
    if (refused) {
        QCOMPARE(box.kind, Prompt::Kind::Critical);
        QCOMPARE(box.title, QStringLiteral("Error adding to the setup"));
        QCOMPARE(box.text, QStringLiteral("The service did not store the change.\n\nNothing was added to the setup."));
        QCOMPARE(f.store->setupPlantDevices.size(), links);
        // Still the one item of link 50.
        QCOMPARE(dialog.m_setupPlantDeviceItems.size(), 1);
        return;
    }
    QCOMPARE(box.title, QStringLiteral("Addition not confirmed"));
    // Only the beginning is compared, as the box may go on with further text. The device and the
    // plant are named by what the user sees in the tree, not by their ids.
    QVERIFY2(box.text.startsWith(QStringLiteral("The service did not confirm the addition of the device \"Stem A\" to the "
                                                "plant \"Tree 1\"; it may have added it. What is shown is read again from "
                                                "the service.")),
             qPrintable(box.text));
    // Read again: the store and the tree hold the link when the service
    // does (a request never answered was not carried out).
    FakeRequest const reread = f.service.requests().last();
    QCOMPARE(reread.method, QByteArray("GET"));
    QCOMPARE(reread.resource + "?" + reread.rawQuery, QStringLiteral("SetupPlantDevices?app_key=test-application-key&setup_id=3"));
    bool const held = f.service.organisation.record(QStringLiteral("SetupPlantDevices"), 51) != nullptr;
    // A fault that swallows the request keeps it from the handler, so nothing is stored in that
    // row. In the other unclear rows the handler ran first.
    QCOMPARE(held, fault != int(FakeFault::NeverAnswer));
    QCOMPARE(f.store->setupPlantDevices.setupPlantDeviceWithId(51) != nullptr, held);
    // Link 50 is missing from the service's list and yet the store keeps it: 1 link before, 2
    // after when link 51 is held. Reading again brings in records and does not drop those that the
    // answer lacks.
    QCOMPARE(f.store->setupPlantDevices.size(), links + (held ? 1 : 0));
    QCOMPARE(childTexts(itemAt(tree, "Plants/Tree 1")), held ? QStringList({"Stem A", "Stem B"}) : QStringList({"Stem B"}));
}

// The service holds "Stem B" on "Tree 1" (link 50) and stores the link a
// POST asks for as link 51, whatever becomes of its answer.
static void serveLinkStoring(SetupEditingFixture &f)
{
    // The handler captures o by reference, which binds it to the organisation itself and not to
    // this local name. It stays usable after the function returns, for as long as the fixture
    // lives.
    FakeOrganisation &o = f.service.organisation;
    f.service.on("POST", "SetupPlantDevices", [&o](FakeRequest const &, QRegularExpressionMatch const &) {
        QByteArray const link = "<SetupPlantDevice Id=\"51\" SetupPlantId=\"40\" SetupDeviceId=\"201\"></SetupPlantDevice>";
        o.add(QStringLiteral("SetupPlantDevices"), QString::fromUtf8(link), {3});
        return FakeService::ok(SetupEditingFixture::reply("SetupPlantDevicesPost", link));
    });
    o.add(QStringLiteral("SetupPlantDevices"),
          QStringLiteral("<SetupPlantDevice Id=\"50\" SetupPlantId=\"40\" SetupDeviceId=\"200\"></SetupPlantDevice>"), {3});
}

// A link's POST whose answer is cut; the links read again are hundreds of
// thousands (of another plant): the window keeps responding while they are
// read, and the tree shows the link the service stored.
void TestSetupConfigureReplies::addLinkLargeListReadAgain()
{
    // The number of further records in the list. They belong to another plant, so they load the
    // reading but must not appear under Tree 1.
    int const extra = 600000;
    SetupEditingFixture f;
    serveLinkStoring(f);
    QByteArray const more = otherPlantDevices(extra);
    serveListAfter(f.service, QStringLiteral("SetupPlantDevices"), 3, more);
    // Used up by the POST; the large list that answers the GET comes through whole.
    f.service.setFault(".*/SetupPlantDevices", FakeFault(FakeFault::Truncate, 0, 1));
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    SetupPlantDevice mount;
    mount.SetupPlantId = 40;
    mount.SetupDeviceId = 201;
    // Created after the long list has been built, so the time spent building it does not count as
    // a stall of the window.
    StallWatch watch;
    dialog.setupPlantDeviceAdd(&mount);
    QTreeWidget *tree = treeOf(dialog);
    // The second child of Tree 1 is the sign that the list has been read and shown. The item is
    // looked up on each check, because the tree may change while the test waits, and the limit is
    // a minute because of the size of the list.
    QVERIFY(QTest::qWaitFor([&] { return childTexts(itemAt(tree, "Plants/Tree 1")).size() == 2; }, 60000));
    // Work that follows the appearance of the item still counts towards the longest busy time.
    QTest::qWait(200);
    qint64 const busy = watch.longestBusyMs();
    qDebug().noquote() << QStringLiteral("plant devices read again with %1 more: longest busy %2 ms, longest still %3 ms")
                              .arg(extra)
                              .arg(busy)
                              .arg(watch.longestMs());
    // The limit is one second without a response. The measured value is passed on as the message,
    // so a failure shows how far off it was.
    QVERIFY2(busy < 1000, qPrintable(QString::number(busy)));
    QCOMPARE(f.sent("POST").size(), 1);
    QCOMPARE(f.sent("GET"), QStringList({"SetupPlantDevices?app_key=test-application-key&setup_id=3"}));
    QCOMPARE(f.prompts.shown().size(), 1);
    QCOMPARE(f.prompts.shown().first().title, QStringLiteral("Addition not confirmed"));
    QVERIFY(f.store->setupPlantDevices.setupPlantDeviceWithId(51));
    // The further links are numbered from 1000000, so with 600000 of them the last is 1599999.
    // Finding it shows that the list was read to its end.
    QVERIFY(f.store->setupPlantDevices.setupPlantDeviceWithId(1000000 + extra - 1));
    QCOMPARE(childTexts(itemAt(tree, "Plants/Tree 1")), QStringList({"Stem A", "Stem B"}));
}

// A link's POST whose answer is lost, and the dialog closed before the list
// read again to show what the service holds has come: the store still takes
// that list and holds the link the service stored.
void TestSetupConfigureReplies::addLinkReadAgainAfterTheDialogClosed()
{
    // The order is the point of this test: the POST is cut, the box is shown, the GET reaches the
    // service, the dialog is destroyed, and only then does the answer arrive. The checks before
    // the close make sure that it has not come too early.
    SetupEditingFixture f;
    serveLinkStoring(f);
    f.service.setFault(".*/SetupPlantDevices", FakeFault(FakeFault::Truncate, 0, 1));
    // The read's answer is held back until the dialog has gone.
    QObject::connect(&f.service, &FakeService::requestReceived, &f.service, [&f](FakeRequest const &r) {
        // Both faults use the same pattern, so the delay cannot be set at the start, where it
        // would meet the POST. It is set when the GET arrives, after the POST has used up the
        // first fault. The delay of 1500 fits into the wait of 5000 further down.
        if (r.method == "GET" && r.resource == QLatin1String("SetupPlantDevices"))
            f.service.setFault(".*/SetupPlantDevices", FakeFault(FakeFault::Delay, 1500, 1));
    });
    // Held by a pointer so that the test can destroy it in the middle.
    auto dialog = std::make_unique<SetupConfigureDialog>(f.store.get(), f.setup(3));
    SetupPlantDevice mount;
    mount.SetupPlantId = 40;
    mount.SetupDeviceId = 201;
    dialog->setupPlantDeviceAdd(&mount);
    QVERIFY(QTest::qWaitFor([&] { return f.sent("GET").size() == 1 && f.prompts.shown().size() == 1; }, 5000));
    QCOMPARE(f.prompts.shown().first().title, QStringLiteral("Addition not confirmed"));
    // Shows that the list has not been read yet; otherwise the rest would pass without testing
    // anything.
    QVERIFY(!f.store->setupPlantDevices.setupPlantDeviceWithId(51));
    // The sender has to outlive the dialog to take the late answer. It is watched through a
    // QPointer, which turns null when the sender goes, instead of being owned by the test.
    QPointer<SetupRequestSender> const sender(dialog->requestSender());
    QSignalSpy changed(sender.data(), &SetupRequestSender::storeChanged);
    dialog->close();
    dialog.reset();
    QVERIFY(QTest::qWaitFor([&] { return f.store->setupPlantDevices.setupPlantDeviceWithId(51) != nullptr; }, 5000));
    QVERIFY(f.store->setupPlantDevices.setupPlantDeviceWithId(50));
    // The list is reported as one change of the store, not as one for each record.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(f.sent("POST").size(), 1);
    // Nothing more is told to the user once the dialog is gone.
    QCOMPARE(f.prompts.shown().size(), 1);
}

// A link's POST whose answer is lost, and the read of its list that was to
// show what the service holds gets no usable answer either: that is told, the
// tree stays as read before, and the same link asked for again is not sent on
// a guess: its list is read first, and the link goes only when the service
// turns out not to hold it.
void TestSetupConfigureReplies::addLinkNotReadAgain_data()
{
    // The first two columns break the POST and the first GET. In three rows the POST was carried
    // out and only its answer was lost; in the last it never took effect, and that decides whether
    // the repeat may be sent.
    QTest::addColumn<int>("postFault");
    QTest::addColumn<int>("readFault");
    QTest::addColumn<int>("readStatus");
    QTest::addColumn<bool>("stored");  // the service took the first POST
    QTest::newRow("read gets a bare 500") << int(FakeFault::Truncate) << int(FakeFault::Replace) << 500 << true;
    QTest::newRow("read cut") << int(FakeFault::Truncate) << int(FakeFault::CloseMidBody) << 0 << true;
    QTest::newRow("read never answered") << int(FakeFault::Truncate) << int(FakeFault::NeverAnswer) << 0 << true;
    QTest::newRow("post and read never answered") << int(FakeFault::NeverAnswer) << int(FakeFault::Replace) << 500 << false;
}

void TestSetupConfigureReplies::addLinkNotReadAgain()
{
    QFETCH(int, postFault);
    QFETCH(int, readFault);
    QFETCH(int, readStatus);
    QFETCH(bool, stored);
    ServiceCall::setTransferTimeoutForTests(400);
    SetupEditingFixture f;
    FakeOrganisation &o = f.service.organisation;
    o.hold(QStringLiteral("SetupPlantDevices"));
    // Numbers the stored links from 51. A POST that is never answered does not reach the handler,
    // so the first link stored has Id 51 in each row; a link stored twice would show up as 52.
    int posts = 0;
    f.service.on("POST", "SetupPlantDevices", [&](FakeRequest const &, QRegularExpressionMatch const &) {
        QString const link = QStringLiteral("<SetupPlantDevice Id=\"%1\" SetupPlantId=\"40\" SetupDeviceId=\"201\"></SetupPlantDevice>")
                                 .arg(51 + posts++);
        o.add(QStringLiteral("SetupPlantDevices"), link, {3});
        return FakeService::ok(SetupEditingFixture::reply("SetupPlantDevicesPost", link.toUtf8()));
    });
    bool posted = false;
    bool read = false;
    // Only the first POST and the first GET are broken, so the second attempt below meets a
    // service that works. The flags record that the faults have struck, and the waiting relies on
    // the one for the read.
    f.breakFirst("POST", QStringLiteral("SetupPlantDevices"), FakeFault::Kind(postFault), 0, QByteArray(), &posted);
    f.breakFirst("GET", QStringLiteral("SetupPlantDevices"), FakeFault::Kind(readFault), readStatus, QByteArray(), &read);
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    QTreeWidget *tree = treeOf(dialog);
    SetupPlantDevice mount;
    mount.SetupPlantId = 40;
    mount.SetupDeviceId = 201;
    dialog.setupPlantDeviceAdd(&mount);
    // Waits for both boxes, one for the addition and one for the failed read. Checking the sender
    // alone could stop before the second has been shown.
    QVERIFY(QTest::qWaitFor([&] { return read && f.prompts.shown().size() == 2 && dialog.m_sender->inFlight() == 0; }, 5000));
    QTest::qWait(100);
    QVERIFY(posted);
    QCOMPARE(f.shownBoxes().first, QStringList({"Addition not confirmed", "Not read again"}));
    Prompt::Shown const told = f.prompts.shown().at(1);
    QCOMPARE(told.kind, Prompt::Kind::Warning);
    QVERIFY2(told.text.startsWith(QStringLiteral("The devices of the plants of the setup could not be read again, so they "
                                                 "are shown as they were read before.")),
             qPrintable(told.text));
    // The box about the failed read names the link again, since whether it was stored is still
    // open.
    QVERIFY2(told.text.contains(QStringLiteral("the device \"Stem A\" to the plant \"Tree 1\"")), qPrintable(told.text));
    // Shown as read before.
    QVERIFY(!f.store->setupPlantDevices.setupPlantDeviceWithId(51));
    QCOMPARE(childTexts(itemAt(tree, "Plants/Tree 1")), QStringList({"Stem B"}));

    // Asked for again: read first; sent only when the service lacks it.
    f.service.clearRequests();
    dialog.setupPlantDeviceAdd(&mount);
    // If the link is stored, the GET settles it and one request is enough. If not, the GET shows
    // it missing and a POST follows, which makes two.
    QVERIFY(QTest::qWaitFor([&] { return f.service.requests().size() == (stored ? 1 : 2) && dialog.m_sender->inFlight() == 0; }, 5000));
    QTest::qWait(200);
    ServiceCall::setTransferTimeoutForTests(0);
    QCOMPARE(f.sent("GET"), QStringList({"SetupPlantDevices?app_key=test-application-key&setup_id=3"}));
    QCOMPARE(f.sent("POST"), stored ? QStringList() : QStringList({"SetupPlantDevices?app_key=test-application-key&setup_id=3"}));
    // The two boxes are still those of the first attempt; the second one ends in a known state and
    // tells nothing.
    QCOMPARE(f.prompts.shown().size(), 2);
    // The service holds the link once, so the repeat has not stored a duplicate.
    QCOMPARE(o.records(QStringLiteral("SetupPlantDevices")).size(), 1);
    QVERIFY(f.store->setupPlantDevices.setupPlantDeviceWithId(51));
    QCOMPARE(childTexts(itemAt(tree, "Plants/Tree 1")), QStringList({"Stem A", "Stem B"}));
}

// A confirmed link is stored with the values from the reply, not with those that were sent: the
// link goes out without dates and comes back attached on 2024-05-01.
void TestSetupConfigureReplies::postReplyShowsParent()
{
    SetupEditingFixture f;
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    QTreeWidget *tree = treeOf(dialog);
    f.service.on("POST", "SetupSensors", answer(declaration + "<QuorvaneReply><SetupSensorsPost><SetupSensor Id=\"81\" SetupDeviceId=\"204\" SetupNodeId=\"70\" AttachedDateTime=\"2024-05-01 00:00:00\" DetachedDateTime=\"\"></SetupSensor></SetupSensorsPost></QuorvaneReply>"));
    SetupSensor link;
    link.SetupDeviceId = 204;
    link.SetupNodeId = 70;
    dialog.setupSensorAdd(&link);
    QVERIFY(settled(dialog));
    SetupSensor *stored = f.store->setupSensors.setupSensorWithId(81);
    QVERIFY(stored);
    QCOMPARE(stored->AttachedDateTime, QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
    // Nothing was selected before the request. The reply itself makes the parent of the new link
    // current, so the user sees where it went.
    QCOMPARE(tree->currentItem(), itemAt(tree, "Sensor Network/Gate/Node1"));
    QCOMPARE(childTexts(itemAt(tree, "Sensor Network/Gate/Node1")), QStringList({"Combo", "Stem A"}));
    QCOMPARE(dialog.m_setupSensorItems.size(), 2);
}

// The reply holds link 62 in full and breaks off inside an attribute of link 63. What was complete
// before the break is kept, and the unfinished record must not reach the store with half an id.
void TestSetupConfigureReplies::cutOffReplyKeepsCompleteRecords()
{
    SetupEditingFixture f;
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    f.store->devices.add(Device(109, 11));
    f.store->setupDevices.add(SetupDevice(209, 3, 109, QStringLiteral("Gate2")));
    // The gateway device is added after the dialog has filled its tree, so the tree has to be
    // brought up to date before a link to it can show its name.
    dialog.treeWidgetUpdate();
    f.service.on("POST", "SetupGateways", answer(declaration + "<QuorvaneReply><SetupGatewaysPost>"
                                                                "<SetupGateway Id=\"62\" SetupDeviceId=\"209\" AttachedDateTime=\"\" DetachedDateTime=\"\"></SetupGateway>"
                                                                "<SetupGateway Id=\"63\" SetupDeviceId=\"20"));
    SetupGateway link;
    link.SetupDeviceId = 209;
    dialog.setupGatewayAdd(&link);
    QVERIFY(settled(dialog));
    QVERIFY(f.store->setupGateways.setupGatewayWithId(62));
    QVERIFY(!f.store->setupGateways.setupGatewayWithId(63));
    QCOMPARE(childTexts(dialog.m_sensorNetworkTreeWidgetItem), QStringList({"Gate", "Gate2"}));
}

// A message box runs an event loop of its own, so a second reply can arrive while the first is
// still being worked on. It has to wait its turn, or an older answer would overwrite a newer one
// when the box closes.
void TestSetupConfigureReplies::replyDuringOpenBoxWaits()
{
    SetupEditingFixture f;
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    // The first reply opens a box; the second arrives while it is open.
    f.service.on("PUT", "SetupGateways", [](FakeRequest const &request, QRegularExpressionMatch const &) {
        // Tells the two requests apart by their bodies: the gateway has no detached date in the
        // first, while the second sends 2024-06-01.
        bool const first = request.body.contains("DetachedDateTime=\"\"");
        // The Error element stands before the record, so the box opens before the dates of the
        // first reply have been applied.
        QByteArray const record = first ? "<Error Message=\"first\" Path=\"/SetupGateways\"></Error>"
                                          "<SetupGateway Id=\"60\" AttachedDateTime=\"2024-03-01 00:00:00\"></SetupGateway>"
                                        : "<SetupGateway Id=\"60\" AttachedDateTime=\"2024-04-01 00:00:00\"></SetupGateway>";
        return FakeResponse{200, declaration + "<QuorvaneReply><SetupGatewaysPut>" + record + "</SetupGatewaysPut></QuorvaneReply>", {}};
    });
    SetupGateway *gateway = f.store->setupGateways.setupGatewayWithId(60);
    QDateTime duringBox;
    bool secondArrived = false;
    // Called in place of the user while the first box is open. It sends the second change from
    // there, waits, notes the attached date at that moment and then closes the box with Ok.
    Prompt::setAnswerer([&](Prompt::Shown const &) {
        // Works on a copy, so that the store's gateway is changed by replies alone and its date
        // can tell which of them has been applied.
        SetupGateway second = *gateway;
        second.DetachedDateTime = QDateTime(QDate(2024, 6, 1), QTime(0, 0));
        dialog.setupGatewayUpdate(&second);
        secondArrived = QTest::qWaitFor([&] { return dialog.m_sender->inFlight() == 1; }, 3000);
        // Gives the second reply time to be taken in, if nothing were holding it back. Without the
        // wait the check would pass just because it came too soon.
        QTest::qWait(100);
        duringBox = gateway->AttachedDateTime;
        return int(QMessageBox::Ok);
    });
    dialog.setupGatewayUpdate(gateway);
    QVERIFY(settled(dialog));
    // The answerer refers to local variables of this test, so it must not outlast them.
    Prompt::setAnswerer({});
    QVERIFY(secondArrived);
    // Nothing of the second reply while the first one's box was open...
    QCOMPARE(duringBox, QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    // ...then both, in arrival order.
    QCOMPARE(gateway->AttachedDateTime, QDateTime(QDate(2024, 4, 1), QTime(0, 0)));
}

// Two removals whose outcome stays unknown: one gets a reply that is not XML, the other reaches no
// service at all. In both cases the record and its item stay.
void TestSetupConfigureReplies::failedAndNotXmlReplies()
{
    SetupEditingFixture f;
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    // Applies to the read of the list as well as to the DELETE, since the pattern fits both and
    // the fault is not limited to one use. That is why "Not read again" follows.
    f.service.setFault(".*SetupNodes.*", FakeFault{FakeFault::NotXml, 0, -1});
    f.service.organisation.add("SetupNodes", "<SetupNode Id=\"70\" SetupDeviceId=\"203\" SetupGatewayId=\"60\"></SetupNode>", {3});
    int const nodes = f.store->setupNodes.size();
    // Qt Test swallows a message announced this way and fails the test if it does not come, so
    // these lines also check that the problem is logged. They must stand before the call that
    // causes it.
    QTest::ignoreMessage(QtDebugMsg, "SetupConfigureDialog::networkReply - problem parsing the reply");
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^SetupConfigureDialog::networkReply - reply data:"));
    dialog.setupNodeRemove(f.store->setupNodes.setupNodeWithId(70));
    QVERIFY(settled(dialog));
    // Nothing listens there: no HTTP status at all.
    f.authentication.organisationBaseUrl = QStringLiteral("http://127.0.0.1:1");
    QTest::ignoreMessage(QtDebugMsg, "SetupConfigureDialog::networkReply - could not get HTTP status code");
    dialog.setupSensorRemove(f.store->setupSensors.setupSensorWithId(80));
    QVERIFY(settled(dialog));
    QCOMPARE(f.store->setupNodes.size(), nodes);
    QCOMPARE(dialog.m_setupSensorItems.size(), 1);
    // Each removal was not confirmed, and its list could not be read again:
    // both are told.
    QStringList titles;
    for (Prompt::Shown const &box : f.prompts.shown())
        titles << box.title;
    QCOMPARE(titles, QStringList({"Removal not confirmed", "Not read again", "Removal not confirmed", "Not read again"}));
}

// Closing the dialog does not cancel a removal that has been sent. The sender lives on until the
// answer is in, brings the store up to date and then goes away.
void TestSetupConfigureReplies::closeWithRequestInFlight()
{
    SetupEditingFixture f;
    f.service.on("DELETE", "SetupModels/300", answer(declaration + "<QuorvaneReply><SetupModelsDeleteWithId><SetupModel Id=\"300\"></SetupModel></SetupModelsDeleteWithId></QuorvaneReply>"));
    // The answer is held back so that the dialog is certain to be destroyed first.
    f.service.setFault(".*SetupModels.*", FakeFault{FakeFault::Delay, 300, -1});
    QPointer<SetupRequestSender> sender;
    {
        SetupConfigureDialog dialog(f.store.get(), f.setup(3));
        // Kept in a QPointer, which shows both that the sender is still there after the dialog has
        // gone and when it is finally deleted.
        sender = dialog.m_sender;
        dialog.setupModelRemove(f.store->setupModels.setupModelWithId(300));
    }
    QVERIFY(sender);
    // The sender goes by itself once it has nothing left to do, so its end is also the sign that
    // the answer has been dealt with.
    QVERIFY(QTest::qWaitFor([&] { return sender.isNull(); }, 5000));
    QCOMPARE(f.sent("DELETE"), QStringList({"SetupModels/300?app_key=test-application-key"}));
    // The late reply is not parsed, but the confirmed removal reaches the store.
    QVERIFY(!f.store->setupModels.setupModelWithId(300));
}

void TestSetupConfigureReplies::largeWriteAnswer_data()
{
    // A short reply and the titles of the boxes it must lead to. The test blows it up with unknown
    // elements, and the outcome must be that of the short form.
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("boxes");
    // Where the elements go: before the record, or inside it.
    QTest::addColumn<bool>("inside");
    QTest::newRow("gateway's dates taken")
        << QByteArray("PUT")
        << QByteArray("<SetupGatewaysPut><SetupGateway Id=\"60\" AttachedDateTime=\"2024-03-01 08:30:00\">"
                      "</SetupGateway></SetupGatewaysPut>")
        << QStringList() << false;
    QTest::newRow("gateway's dates refused")
        << QByteArray("PUT")
        << QByteArray("<SetupGatewaysPut><SetupGateway Id=\"60\" Error=\"1\" AttachedDateTime=\"2024-03-01 08:30:00\">"
                      "</SetupGateway></SetupGatewaysPut>")
        << QStringList({"Change not saved"}) << false;
    QByteArray const mount = "<SetupPlantDevicesPost><SetupPlantDevice Id=\"51\" SetupPlantId=\"40\" SetupDeviceId=\"201\">"
                             "</SetupPlantDevice></SetupPlantDevicesPost>";
    QTest::newRow("plant device added") << QByteArray("POST") << mount << QStringList() << false;
    // The same reply as in the row above, but the unknown elements lie within the record, so the
    // record itself takes long to read and not just the way to it.
    QTest::newRow("plant device added, as large as a list") << QByteArray("POST") << mount << QStringList() << true;
}

// A write's answer holds three million elements the client does not know
// before its record: the window keeps responding while it is read, and
// the record decides as in a short answer.
void TestSetupConfigureReplies::largeWriteAnswer()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, boxes);
    QFETCH(bool, inside);
    int const notes = 3000000;
    SetupEditingFixture f;
    QByteArray body;
    // Room for 24 bytes per element and 4096 for the rest, 72004096 bytes for three million, so
    // that the array need not be moved again and again while it grows.
    body.reserve(qint64(notes) * 24 + 4096);
    body += declaration + "<QuorvaneReply>";
    if (inside) {
        // After the record's start tag, the one after the wrapper's.
        int const record = content.indexOf('>', content.indexOf('>') + 1) + 1;
        // The part on the left holds the start tags of the wrapper and of the record, and the part
        // on the right begins with the record's end tag. This works as long as no attribute value
        // in the row contains a '>'.
        body += content.left(record) + unknownElements(notes) + content.mid(record);
    } else {
        body += unknownElements(notes) + content;
    }
    body += "</QuorvaneReply>";
    bool const put = method == "PUT";
    f.service.on(method, put ? "SetupGateways" : "SetupPlantDevices", answer(body));
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    SetupGateway *gateway = f.store->setupGateways.setupGatewayWithId(60);
    // Read before the request, because the reply writes into this same record.
    QDateTime const before = gateway->AttachedDateTime;
    SetupPlantDevice mount;
    mount.SetupPlantId = 40;
    mount.SetupDeviceId = 201;
    // Started once the body and the dialog are ready, so only the sending and the handling of the
    // reply are measured.
    StallWatch watch;
    if (put)
        dialog.setupGatewayUpdate(gateway);
    else
        dialog.setupPlantDeviceAdd(&mount);
    // The dialog must also be enabled again before the result is judged; an idle sender alone is
    // not taken as the end of the work.
    QVERIFY(QTest::qWaitFor([&] { return dialog.m_sender->inFlight() == 0 && dialog.isEnabled(); }, 60000));
    QTest::qWait(200);
    qint64 const busy = watch.longestBusyMs();
    qDebug().noquote() << QStringLiteral("a write answered with %1 more elements: longest busy %2 ms").arg(notes).arg(busy);
    QVERIFY2(busy < 1000, qPrintable(QString::number(busy)));
    QStringList shown;
    for (Prompt::Shown const &box : f.prompts.shown())
        shown << box.title;
    QCOMPARE(shown, boxes);
    if (put) {
        QDateTime const march(QDate(2024, 3, 1), QTime(8, 30));
        // The accepted row takes 2024-03-01 08:30 from the reply; the refused one, which names a
        // box, keeps the earlier date.
        QCOMPARE(gateway->AttachedDateTime, boxes.isEmpty() ? march : before);
    } else {
        QVERIFY(f.store->setupPlantDevices.setupPlantDeviceWithId(51));
        QCOMPARE(childTexts(itemAt(treeOf(dialog), "Plants/Tree 1")), QStringList({"Stem A", "Stem B"}));
    }
}

// The test class is declared in this source file, so the output of moc has to be included below
// it; without that the class would lack its meta object and the program would not link.
QTEST_MAIN(TestSetupConfigureReplies)
#include "test_setupconfigurereplies.moc"
