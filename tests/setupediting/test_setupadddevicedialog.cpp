/*
 * Tests the add-device dialog against a fake service, from the texts on its pages to the requests
 * it sends, the records its store ends up with and the boxes it shows. A chain makes a device,
 * puts it into setup 3, then sets its type and name; a combined device skips the type, and an
 * existing device takes a single request. serve() answers the steps with fixed records, while
 * serveStoring() keeps them in the fake organisation, so that lists read again after a break show
 * what was stored. The tests set handlers and faults before they press Add and then wait on
 * addDialogIdle(), the sent requests or the boxes.
 */
#include <QTreeWidgetItemIterator>
#include "setupadddevicedialog.h"
#include "setupconfiguredialog.h"
#include "setupchannelsdata.h"
#include "setupeditingfixture.h"
#include "servicecall.h"
#include "setuprequestsender.h"
#include "stallwatch.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

// The add-device dialog: its three pages, the three chains of requests, and
// how a chain ends.
class TestSetupAddDeviceDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newDevicePage();
    void newDeviceChain_data();
    void newDeviceChain();
    void combinedChain_data();
    void combinedChain();
    void existingPage();
    void existingChain_data();
    void existingChain();
    void chainFailures_data();
    void chainFailures();
    void chainBreaks_data();
    void chainBreaks();
    void breakThenRetry_data();
    void breakThenRetry();
    void largeListReadAgainKeepsTheWindowResponding();
    void largeStepAnswerKeepsTheWindowResponding_data();
    void largeStepAnswerKeepsTheWindowResponding();
    void firstStepBreakThenRetry_data();
    void firstStepBreakThenRetry();
    void existingBreakThenRetry_data();
    void existingBreakThenRetry();
    void linkAlreadyInTheSetup();
    void breakThenNotReadAgain_data();
    void breakThenNotReadAgain();
    void newDeviceHoldsTypeChannels();
    void cutDerivedChannelNotStored();
    void cancelThenLateReply();
    void choiceSwitchedMidChain();
    void replyDuringOpenBox();
    void closedWithRequestInFlight();
    void fromTheConfigureDialog_data();
    void fromTheConfigureDialog();
    void lateChainShownInTheTree();
    void replyAfterTheDialogClosed_data();
    void replyAfterTheDialogClosed();
    void rereadKeepsAnEditSavedMeanwhile();
    void render();

private:
    // Handlers answering every step of every chain the way the service does.
    static void serve(FakeService &service, int deviceType = 0)
    {
        // The query decides what is made: type=1 gives combined device 501 with the category taken
        // from the query, anything else gives device 500 of the Type passed to serve(). Both come
        // back with DeviceTypeId -1, so a device type found in the store later can only have come
        // from the chain's own PUT.
        service.on("POST", "^Devices$", [deviceType](FakeRequest const &r, QRegularExpressionMatch const &) {
            bool const combined = r.queryValue(QStringLiteral("type")) == QLatin1String("1");
            QByteArray const device = combined
                ? QByteArray("<Device Id=\"501\" Type=\"1\" DeviceTypeId=\"-1\" CombinedDeviceCategoryId=\"")
                      + r.queryValue(QStringLiteral("combined_device_category_id")).toUtf8() + "\"></Device>"
                : QByteArray("<Device Id=\"500\" Type=\"") + QByteArray::number(deviceType) + "\" DeviceTypeId=\"-1\"></Device>";
            return FakeService::ok(SetupEditingFixture::reply("DevicesPost", device));
        });
        // Echoes the device id and the name out of the request, so the store gets what the dialog
        // sent. The pattern wants DeviceId and Name next to each other in that order; for
        // DeviceId="500" Name="" it captures 500 and an empty name. The setup device is 600
        // whatever the device is.
        service.on("POST", "^SetupDevices$", [](FakeRequest const &r, QRegularExpressionMatch const &) {
            QRegularExpressionMatch const m = QRegularExpression("DeviceId=\"(\\d+)\" Name=\"([^\"]*)\"").match(QString::fromUtf8(r.body));
            return FakeService::ok(SetupEditingFixture::reply(
                "SetupDevicesPost", "<SetupDevice Id=\"600\" SetupId=\"3\" DeviceId=\"" + m.captured(1).toUtf8()
                                        + "\" Name=\"" + m.captured(2).toUtf8() + "\"></SetupDevice>"));
        });
        // Acknowledges device 500 with Error 0 without looking at the body. The combined chain
        // sends no PUT for its device, so 501 needs no answer here.
        service.on("PUT", "^Devices$", [](FakeRequest const &, QRegularExpressionMatch const &) {
            return FakeService::ok(SetupEditingFixture::reply("DevicesPut", "<Device Id=\"500\" Error=\"0\"></Device>"));
        });
        service.on("PUT", "^SetupDevices$", [](FakeRequest const &, QRegularExpressionMatch const &) {
            return FakeService::ok(SetupEditingFixture::reply("SetupDevicesPut", "<SetupDevice Id=\"600\" Error=\"0\"></SetupDevice>"));
        });
    }
    // What the progress dialog showed whenever a request reached the service.
    struct ProgressLog
    {
        // One entry for each request, made of label, value and maximum, such as "Adding the device
        // 1/5".
        QStringList steps;
    };
    // Has to be called before Add is pressed, or the first step is missed. The dialog is the
    // context of the connection, so the logging ends with the dialog, while `log` is a plain
    // pointer that has to stay valid as long as requests can come in.
    static void watchProgress(SetupEditingFixture &f, QDialog *dialog, ProgressLog *log)
    {
        auto *progress = dialog->findChild<QProgressDialog *>();
        QObject::connect(&f.service, &FakeService::requestReceived, dialog, [=](FakeRequest const &) {
            log->steps << progress->labelText() + QLatin1Char(' ') + QString::number(progress->value()) + QLatin1Char('/')
                    + QString::number(progress->maximum());
        });
    }
};

static QByteArray const declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
// The common start of the tips under the name fields. The tests append the expected default name
// and the closing tags.
static QString const tipStart = QStringLiteral(
    "<html><head/><body><p align=\"justify\"><span style=\" font-size:10pt; color:#7f7f7f;\">Leave blank for default name: ");

// The service of the new-device chain as it keeps records: each step is
// stored in the fake's organisation whatever becomes of its answer. The
// step named `spoiled` ("PUT SetupDevices") is answered with `status`
// instead: 403 refuses it unstored, 500 stores it and answers a bare 500.
static void serveStoring(FakeService &service, int *devicesMade, QString const &spoiled = QString(), int status = 200)
{
    FakeOrganisation &o = service.organisation;
    // Wraps a step's store function. With `spoiled` set to "PUT SetupDevices" and status 403, that
    // request gets an empty 403 and `store` is not run; with 500, `store` runs and its answer is
    // thrown away. Other steps, and the default status 200, get the answer of `store`. It is
    // copied into each handler because the handlers outlive this function.
    auto answer = [spoiled, status](FakeRequest const &r, std::function<FakeResponse()> const &store) {
        if (spoiled != QString::fromLatin1(r.method) + QLatin1Char(' ') + r.resource || status == 200)
            return store();
        if (status == 500)
            store();
        return FakeResponse{status, QByteArray(), {}};
    };
    service.on("POST", "^Devices$", [&o, devicesMade, answer](FakeRequest const &r, QRegularExpressionMatch const &) {
        return answer(r, [&o, &r, devicesMade] {
            // A combined device takes its category from the query.
            QString const combined = r.queryValue(QStringLiteral("type")) == QLatin1String("1")
                ? QStringLiteral("Type=\"1\" DeviceTypeId=\"-1\" CombinedDeviceCategoryId=\"%1\"")
                      .arg(r.queryValue(QStringLiteral("combined_device_category_id")))
                : QStringLiteral("Type=\"0\" DeviceTypeId=\"-1\"");
            // Ids count up from 115: the first device is 115, a second one would be 116. The
            // counter belongs to the test, which compares it with 1 to show that a retry made no
            // second device, so it has to live as long as the service may be asked.
            QString const device = QStringLiteral("<Device Id=\"%1\" %2></Device>").arg(115 + (*devicesMade)++).arg(combined);
            // Filed under setup 3, so that a read with setup_id=3 brings the device back even when
            // the chain never got its answer.
            o.add(QStringLiteral("Devices"), device, {3});
            return FakeService::ok(SetupEditingFixture::reply("DevicesPost", device.toUtf8()));
        });
    });
    service.on("POST", "^SetupDevices$", [&o, answer](FakeRequest const &r, QRegularExpressionMatch const &) {
        return answer(r, [&o, &r] {
            QString const body = QString::fromUtf8(r.body);
            // Device id and name are captured separately, so their order in the body does not
            // matter. The blank before Name keeps the pattern from matching the end of a longer
            // attribute name.
            QString const deviceId = QRegularExpression("DeviceId=\"(\\d+)\"").match(body).captured(1);
            QString const name = QRegularExpression(" Name=\"([^\"]*)\"").match(body).captured(1);
            // The id is the number of setup devices held plus 315. The first one is 315, which the
            // tests look for, and a second one made by mistake would be 316.
            QString const setupDevice = QStringLiteral("<SetupDevice Id=\"%1\" SetupId=\"3\" DeviceId=\"%2\" Name=\"%3\"></SetupDevice>")
                                            .arg(o.records(QStringLiteral("SetupDevices")).size() + 315)
                                            .arg(deviceId, name);
            o.add(QStringLiteral("SetupDevices"), setupDevice, {3});
            return FakeService::ok(SetupEditingFixture::reply("SetupDevicesPost", setupDevice.toUtf8()));
        });
    });
    // The PUTs store the record as sent and acknowledge it.
    for (char const *resource : {"Devices", "SetupDevices"}) {
        // A copy for the handlers, which are called long after the loop variable is gone.
        QString const list = QLatin1String(resource);
        service.on("PUT", QStringLiteral("^%1$").arg(list), [&o, list, answer](FakeRequest const &r, QRegularExpressionMatch const &) {
            return answer(r, [&o, &r, list] {
                // Takes the first record of the body and replaces the held one with it, so what
                // the dialog leaves out of a PUT is gone from the service too. The answer repeats
                // the element and id: for device 115 it is a Device element with Id 115 and Error
                // 0 inside DevicesPut. A single arg() call fills both places marked %1.
                QString const record = FakeOrganisation::bodyRecords(r.body).value(0);
                o.put(list, record);
                QString const element = FakeOrganisation::elementOf(record);
                return FakeService::ok(SetupEditingFixture::reply(
                    (list + QStringLiteral("Put")).toUtf8(),
                    QStringLiteral("<%1 Id=\"%2\" Error=\"0\"></%1>").arg(element).arg(FakeOrganisation::idOf(record)).toUtf8()));
            });
        });
    }
}

void TestSetupAddDeviceDialog::newDevicePage()
{
    SetupEditingFixture f;
    SetupAddDeviceDialog dialog(nullptr, f.store.get(), f.setup(3));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Add Setup Device"));
    QCOMPARE(childNamed<QStackedWidget>(&dialog, "m_stackedWidget")->currentWidget(), childNamed<QWidget>(&dialog, "m_newDeviceWidget"));
    QCOMPARE(childNamed<QLabel>(&dialog, "m_descriptionLabel")->text(),
             QStringLiteral("Add a new device of a certain device type to this setup."));
    QCOMPARE(comboTexts(childNamed<QComboBox>(&dialog, "m_newDeviceCategoryComboBox")),
             QStringList({"Both", "Gateways", "Nodes", "Sensors"}));
    chooseText(&dialog, "m_newDeviceCategoryComboBox", "Sensors");
    QCOMPARE(comboTexts(childNamed<QComboBox>(&dialog, "m_newDeviceTypeComboBox")), QStringList({"Dendrometer"}));
    // The tip shows [DID] without a number, because the service gives the id only when the device
    // is made. After the chain the same default reads "Dendrometer [DID 500]".
    QCOMPARE(childNamed<QLabel>(&dialog, "m_newDeviceNameTipLabel")->text(),
             tipStart + "Dendrometer [DID]</span></p></body></html>");
    QVERIFY(childNamed<QPushButton>(&dialog, "m_addPushButton")->isEnabled());

    // The combined page lists every category.
    childNamed<QPushButton>(&dialog, "m_newCombinedDevicePushButton")->click();
    // The page buttons switch the description along with the page, so the text tells which of the
    // three ways is active.
    QCOMPARE(childNamed<QLabel>(&dialog, "m_descriptionLabel")->text(),
             QStringLiteral("Add a new device to this setup which is a combination of channels of other devices."));
    QCOMPARE(comboTexts(childNamed<QComboBox>(&dialog, "m_newCombinedDeviceCategoryComboBox")),
             QStringList({"Both", "Gateways", "Nodes", "Sensors"}));
    // A combined device has no device type, so its default name is built from the category, here
    // the first one in the list.
    QCOMPARE(childNamed<QLabel>(&dialog, "m_newCombinedDeviceNameTipLabel")->text(),
             tipStart + "Both [DID]</span></p></body></html>");
    QVERIFY(childNamed<QPushButton>(&dialog, "m_addPushButton")->isEnabled());
}

void TestSetupAddDeviceDialog::newDeviceChain_data()
{
    // `typed` goes into the name field, and `name` is what the setup device and the closing box
    // have to carry in the end.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::newRow("default name") << "" << "Dendrometer [DID 500]";
    QTest::newRow("typed name") << "North stem" << "North stem";
    // Only an empty field asks for the default name. Two blanks are a name like any other and are
    // sent untrimmed.
    QTest::newRow("blanks kept") << "  " << "  ";
}

void TestSetupAddDeviceDialog::newDeviceChain()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    SetupEditingFixture f;
    serve(f.service);
    SetupAddDeviceDialog dialog(nullptr, f.store.get(), f.setup(3));
    ProgressLog log;
    watchProgress(f, &dialog, &log);
    chooseText(&dialog, "m_newDeviceCategoryComboBox", "Sensors");
    childNamed<QLineEdit>(&dialog, "m_newDeviceNameLineEdit")->setText(typed);
    childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
    // The click returns while the first request is still out, so the dialog has to be busy here.
    // Without this check, a dialog that did nothing would pass the wait below at once.
    QVERIFY(!addDialogIdle(&dialog));
    QVERIFY(QTest::qWaitFor([&] { return addDialogIdle(&dialog); }, 5000));

    // Both device requests name the setup in the query, while the setup device carries its SetupId
    // in the body and needs no such parameter.
    QCOMPARE(f.sent("POST"), QStringList({"Devices?app_key=test-application-key&setup_id=3",
                                          "SetupDevices?app_key=test-application-key"}));
    QCOMPARE(f.sent("PUT"), QStringList({"Devices?app_key=test-application-key&setup_id=3",
                                         "SetupDevices?app_key=test-application-key"}));
    QList<FakeRequest> const requests = f.service.requests();
    QCOMPARE(requests.size(), 4);
    // The first step sends no record at all, just the XML declaration. Type and name follow with
    // the later steps, which is why a chain that breaks in between leaves a device without them.
    QCOMPARE(requests.at(0).body, declaration);
    // Id 0 stands for a record that the service has yet to number. The name is empty even when one
    // was typed, because it goes out with the last step.
    QCOMPARE(requests.at(1).body, declaration + "<SetupDevices><SetupDevice Id=\"0\" SetupId=\"3\" DeviceId=\"500\" Name=\"\">\n"
                                                "</SetupDevice>\n</SetupDevices>");
    // The body starts with the declaration and one blank, and holds the id the service gave in
    // step one together with type id 10, the one of Dendrometer. The attributes in between are
    // left open, so further fields of a device do not break the test.
    QVERIFY2(requests.at(2).body.startsWith(declaration + " <Devices><Device Id=\"500\" Type=\"0\""), requests.at(2).body.constData());
    QVERIFY2(requests.at(2).body.contains(" DeviceTypeId=\"10\""), requests.at(2).body.constData());
    QVERIFY(requests.at(2).body.endsWith("</Devices>"));
    QCOMPARE(requests.at(3).body, declaration + " <SetupDevices><SetupDevice Id=\"600\" SetupId=\"3\" DeviceId=\"500\" Name=\""
                                      + name.toUtf8() + "\">\n</SetupDevice>\n</SetupDevices>");
    // Each of the four requests has to carry the log-in itself, so the content type and
    // credentials are checked for all of them and not just for the first.
    for (FakeRequest const &r : requests) {
        QCOMPARE(r.header("Content-Type"), QByteArray("application/octet-stream"));
        QString user, password;
        QVERIFY(r.basicCredentials(&user, &password));
        QCOMPARE(user + ':' + password, QStringLiteral("tester:secret"));
    }
    // The maximum is one more than the number of requests: four here give 5, three in the combined
    // chain give 4 and the single one for an existing device gives 2. The last value is not
    // logged, because no request goes out at that point.
    QCOMPARE(log.steps, QStringList({"Adding the device 1/5", "Adding the setup device 2/5", "Configuring the device 3/5",
                                     "Configuring the setup device 4/5"}));

    // The store holds the new device with its type and the named setup device.
    QCOMPARE(f.store->devices.deviceWithId(500)->DeviceTypeId, 10);
    QCOMPARE(f.store->setupDevices.setupDeviceWithId(600)->Name, name);
    // The configuration dialog takes this id to find the new item in its tree, so it has to be
    // that of the setup device (600) and not that of the device (500).
    QCOMPARE(dialog.addedSetupDeviceId(), 600);
    // One box for the whole chain: the steps in between must not report anything.
    QCOMPARE(f.prompts.shown().size(), 1);
    QCOMPARE(f.prompts.shown().first().kind, Prompt::Kind::Information);
    QCOMPARE(f.prompts.shown().first().title, QStringLiteral("Device added"));
    QCOMPARE(f.prompts.shown().first().text, QStringLiteral("Successfully added the device ") + name);
}

void TestSetupAddDeviceDialog::combinedChain_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("categoryId");
    QTest::addColumn<QString>("name");
    // The id is the one behind the category's text and is expected in the query: Nodes is 3 and
    // Sensors is 1. The default name uses the category's name and the new device's id, 501.
    QTest::newRow("default name") << "Nodes" << "" << "3" << "Nodes [DID 501]";
    QTest::newRow("typed name") << "Sensors" << "Mix" << "1" << "Mix";
}

void TestSetupAddDeviceDialog::combinedChain()
{
    QFETCH(QString, category);
    QFETCH(QString, typed);
    QFETCH(QString, categoryId);
    QFETCH(QString, name);
    SetupEditingFixture f;
    serve(f.service);
    SetupAddDeviceDialog dialog(nullptr, f.store.get(), f.setup(3));
    ProgressLog log;
    watchProgress(f, &dialog, &log);
    childNamed<QPushButton>(&dialog, "m_newCombinedDevicePushButton")->click();
    chooseText(&dialog, "m_newCombinedDeviceCategoryComboBox", category);
    childNamed<QLineEdit>(&dialog, "m_newCombinedDeviceNameLineEdit")->setText(typed);
    childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
    QVERIFY(QTest::qWaitFor([&] { return addDialogIdle(&dialog); }, 5000));

    // The category travels in the query of the first request, so nothing is left to configure on
    // the device. The chain has three requests and goes from the setup device straight to its
    // name.
    QCOMPARE(f.sent("POST"), QStringList({"Devices?app_key=test-application-key&setup_id=3&type=1&combined_device_category_id=" + categoryId,
                                          "SetupDevices?app_key=test-application-key"}));
    QCOMPARE(f.sent("PUT"), QStringList({"SetupDevices?app_key=test-application-key"}));
    QCOMPARE(f.service.requests().at(0).body, declaration);
    QCOMPARE(f.service.requests().at(2).body, declaration + " <SetupDevices><SetupDevice Id=\"600\" SetupId=\"3\" DeviceId=\"501\" Name=\""
                                                  + name.toUtf8() + "\">\n</SetupDevice>\n</SetupDevices>");
    QCOMPARE(log.steps, QStringList({"Adding the combined device 1/4", "Adding the setup device 2/4",
                                     "Configuring the setup device 3/4"}));
    QCOMPARE(f.prompts.shown().size(), 1);
    QCOMPARE(f.prompts.shown().first().text, QStringLiteral("Successfully added the device ") + name);
}

void TestSetupAddDeviceDialog::existingPage()
{
    SetupEditingFixture f;
    SetupAddDeviceDialog dialog(nullptr, f.store.get(), f.setup(3));
    childNamed<QPushButton>(&dialog, "m_existingDevicePushButton")->click();
    QCOMPARE(childNamed<QLabel>(&dialog, "m_descriptionLabel")->text(),
             QStringLiteral("Duplicate or link an existing device from another setup to this setup."));
    QCOMPARE(comboTexts(childNamed<QComboBox>(&dialog, "m_existingDeviceCopyTypeComboBox")),
             QStringList({"Duplicate device (no transformations, no data)", "Duplicate device and data (no transformations)",
                          "Duplicate device and transformations (no data)", "Duplicate device, transformations and data",
                          "Link device"}));
    QCOMPARE(childNamed<QLabel>(&dialog, "m_existingDeviceCopyTypeTipLabel")->text(),
             QStringLiteral("<html><head/><body><p align=\"justify\"><span style=\" font-size:10pt; color:#7f7f7f;\">"
                            "Duplicate the device without its transformations or data. A new device will be created with the "
                            "same device type as the existing device. Changes made to this device will not affect the original "
                            "device.</span></p></body></html>"));
    // The edited setup is never offered.
    QCOMPARE(comboTexts(childNamed<QComboBox>(&dialog, "m_existingDeviceSetupComboBox")), QStringList({"Other"}));
    // Each combo narrows the next one: the setup "Other" has a device in one category, and that
    // category has the one device "Elsewhere". The default name is then the device's own name,
    // without a [DID] part.
    QCOMPARE(comboTexts(childNamed<QComboBox>(&dialog, "m_existingDeviceCategoryComboBox")), QStringList({"Sensors"}));
    QCOMPARE(comboTexts(childNamed<QComboBox>(&dialog, "m_existingDeviceDeviceComboBox")), QStringList({"Elsewhere"}));
    QCOMPARE(childNamed<QLabel>(&dialog, "m_existingDeviceNameTipLabel")->text(),
             tipStart + "Elsewhere</span></p></body></html>");
    QVERIFY(childNamed<QPushButton>(&dialog, "m_addPushButton")->isEnabled());
    chooseText(&dialog, "m_existingDeviceCopyTypeComboBox", "Link device");
    QVERIFY(childNamed<QLabel>(&dialog, "m_existingDeviceCopyTypeTipLabel")->text().contains(
        "Create a link to the original device. CAUTION: changes made to this device or its transformation will also affect "
        "the original device. You need write permission on the setup containing the original device."));
}

void TestSetupAddDeviceDialog::existingChain_data()
{
    // `query` is the copy_type expected in the request. Duplicating with transformations and data
    // is 3 and linking is 4, which are the places of these entries in the combo counted from 0.
    QTest::addColumn<QString>("copyType");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("name");
    // With nothing typed the setup device gets the name of the source device, so the request
    // already carries "Elsewhere" and not an empty name.
    QTest::newRow("duplicate, source name") << "Duplicate device, transformations and data" << "" << "3" << "Elsewhere";
    QTest::newRow("link, typed name") << "Link device" << "Here" << "4" << "Here";
}

void TestSetupAddDeviceDialog::existingChain()
{
    QFETCH(QString, copyType);
    QFETCH(QString, typed);
    QFETCH(QString, query);
    QFETCH(QString, name);
    SetupEditingFixture f;
    // This way has one step, so a single answer has to bring all the records the store needs: the
    // device, its derived channel and the setup device. The name is echoed from the request, so
    // the store shows what was sent.
    f.service.on("POST", "^SetupDevices$", [](FakeRequest const &r, QRegularExpressionMatch const &) {
        QString const name = QRegularExpression("Name=\"([^\"]*)\"").match(QString::fromUtf8(r.body)).captured(1);
        // The device, a derived channel the store already holds, a new one,
        // then the setup device.
        return FakeService::ok(SetupEditingFixture::reply(
            "SetupDevicesPost", "<Device Id=\"107\" Type=\"0\" DeviceTypeId=\"10\"></Device>"
                                "<DeviceTransformationAverage Id=\"901\" DeviceId=\"107\" Name=\"Avg\"></DeviceTransformationAverage>"
                                "<SetupDevice Id=\"602\" SetupId=\"3\" DeviceId=\"107\" Name=\"" + name.toUtf8() + "\"></SetupDevice>"));
    });
    SetupAddDeviceDialog dialog(nullptr, f.store.get(), f.setup(3));
    ProgressLog log;
    watchProgress(f, &dialog, &log);
    childNamed<QPushButton>(&dialog, "m_existingDevicePushButton")->click();
    chooseText(&dialog, "m_existingDeviceCopyTypeComboBox", copyType);
    childNamed<QLineEdit>(&dialog, "m_existingDeviceNameLineEdit")->setText(typed);
    // Device 107 is in the store already and comes again with the answer. The count taken here
    // shows afterwards that it was not added a second time.
    int const devicesBefore = f.store->devices.size();
    childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
    QVERIFY(QTest::qWaitFor([&] { return addDialogIdle(&dialog); }, 5000));

    // The whole addition is one POST. The name goes with it at once, unlike the other two chains,
    // which name the setup device last.
    QCOMPARE(f.sent("POST"), QStringList({"SetupDevices?app_key=test-application-key&copy_type=" + query}));
    QCOMPARE(f.service.requests().first().body, declaration + "<SetupDevices><SetupDevice Id=\"0\" SetupId=\"3\" DeviceId=\"107\" Name=\""
                                                    + name.toUtf8() + "\">\n</SetupDevice>\n</SetupDevices>");
    QCOMPARE(log.steps, QStringList({"Adding the existing device 1/2"}));
    // A device already held stays as it is; the derived channel is stored.
    QCOMPARE(f.store->devices.size(), devicesBefore);
    QVERIFY(f.store->deviceTransformations.deviceTransformationWithId(901));
    QCOMPARE(f.store->setupDevices.setupDeviceWithId(602)->Name, name);
    QCOMPARE(dialog.addedSetupDeviceId(), 602);
    QCOMPARE(f.prompts.shown().size(), 1);
    QCOMPARE(f.prompts.shown().first().text, QStringLiteral("Successfully added the device ") + name);
}

void TestSetupAddDeviceDialog::chainFailures_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QByteArray>("content");
    // The number of writes sent until the chain stops, which is the place of the broken step: 1
    // for the device, 2 for the setup device, 3 for the type and 4 for the name. A larger number
    // would mean that the chain went on after the failure.
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("device of another type") << QByteArray("POST") << "Devices"
        << QByteArray("<DevicesPost><Device Id=\"500\" Type=\"2\"></Device></DevicesPost>") << 1
        << "Error adding device" << "Bad device";
    // The device is well formed but stands under DevicesPut, which is not the answer to a POST, so
    // it must not be taken for the new device.
    QTest::newRow("no device in the reply") << QByteArray("POST") << "Devices"
        << QByteArray("<DevicesPut><Device Id=\"500\" Type=\"0\"></Device></DevicesPut>") << 1
        << "Error adding device" << "Bad device";
    // An Error element carries the service's own words, which the box shows with the path below
    // them and then adds what is left on the service.
    QTest::newRow("service error") << QByteArray("POST") << "Devices"
        << QByteArray("<Error Message=\"Full\" Path=\"/Devices\"></Error>") << 1
        << "Error adding device" << "Full\n(@ /Devices)\n\nNothing was added to the setup.";
    // A record sent back with a refusal is not the step's record.
    QTest::newRow("device refused in its answer") << QByteArray("POST") << "Devices"
        << QByteArray("<DevicesPost><Device Id=\"500\" Type=\"0\" Error=\"1\"></Device></DevicesPost>") << 1
        << "Error adding device" << "The service did not store the change.\n\nNothing was added to the setup.";
    // From the second step on a device exists, so the text has to name it: [DID 500] is on the
    // service but in no setup.
    QTest::newRow("setup device refused in its answer") << QByteArray("POST") << "SetupDevices"
        << QByteArray("<SetupDevicesPost><SetupDevice Id=\"600\" SetupId=\"3\" DeviceId=\"500\" Error=\"1\"></SetupDevice>"
                      "</SetupDevicesPost>") << 2
        << "Error adding setup device" << "The service did not store the change.\n\nThe device [DID 500] is on the service in no setup.";
    QTest::newRow("setup device missing") << QByteArray("POST") << "SetupDevices"
        << QByteArray("<SetupDevicesPost></SetupDevicesPost>") << 2
        << "Error adding setup device" << "Bad setup device";
    QTest::newRow("device refused") << QByteArray("PUT") << "Devices"
        << QByteArray("<DevicesPut><Device Id=\"500\" Error=\"1\"></Device></DevicesPut>") << 3
        << "Error configuring device"
        << "The service did not store the change.\n\nThe device [DID 500] is in the setup without its device type and "
           "without a name.";
    // The acknowledgement is for device 777 and not for the one that was sent, so it does not
    // confirm the step even though its Error is 0.
    QTest::newRow("device unknown") << QByteArray("PUT") << "Devices"
        << QByteArray("<DevicesPut><Device Id=\"777\" Error=\"0\"></Device></DevicesPut>") << 3
        << "Error configuring device" << "Bad device";
    QTest::newRow("setup device refused") << QByteArray("PUT") << "SetupDevices"
        << QByteArray("<SetupDevicesPut><SetupDevice Id=\"600\" Error=\"3\"></SetupDevice></SetupDevicesPut>") << 4
        << "Error configuring setup device"
        << "The service did not store the change.\n\nThe device [DID 500] is in the setup without a name.";
    // The trailing equals sign marks this row for the test: it leaves the closing tag off, so that
    // the XML breaks off inside an attribute.
    QTest::newRow("unreadable reply") << QByteArray("PUT") << "SetupDevices"
        << QByteArray("<SetupDevicesPut><SetupDevice Id=") << 4 << "Error configuring setup device"
        << "The answer of the service could not be read.\n\nThe device [DID 500] is in the setup without a name. The "
           "service may have stored the name all the same.";
}

void TestSetupAddDeviceDialog::chainFailures()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, resource);
    QFETCH(QByteArray, content);
    QFETCH(int, requests);
    QFETCH(QString, title);
    QFETCH(QString, text);
    SetupEditingFixture f;
    serve(f.service);
    // Registered after serve(), so this answer takes the place of the one serve() gives to the
    // same step, and the other steps still succeed.
    f.service.on(method, "^" + resource + "$", [content](FakeRequest const &, QRegularExpressionMatch const &) {
        return FakeService::ok(declaration + "<QuorvaneReply>" + content + (content.endsWith('=') ? "" : "</QuorvaneReply>"));
    });
    SetupAddDeviceDialog dialog(nullptr, f.store.get(), f.setup(3));
    chooseText(&dialog, "m_newDeviceCategoryComboBox", "Sensors");
    if (content.endsWith('=')) {
        // These messages have to be announced before the request goes out. A message announced
        // here that does not come fails the test, so this also checks that the unreadable reply is
        // logged.
        QTest::ignoreMessage(QtDebugMsg, "SetupAddDeviceDialog::networkReply - problem parsing the reply");
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^SetupAddDeviceDialog::networkReply - reply data:"));
    }
    childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
    QVERIFY(QTest::qWaitFor([&] { return addDialogIdle(&dialog); }, 5000));
    // Nothing more is written; an answer that could not be read may hide a
    // stored step, so the setup's lists are read again.
    bool const unreadable = content.endsWith('=');
    // For the readable answers the expected count is 0, so this wait ends at once. The pause after
    // it gives a wrong extra request time to show up before the counts are compared.
    QVERIFY(QTest::qWaitFor([&] { return f.sent("GET").size() == (unreadable ? 2 : 0); }, 3000));
    QTest::qWait(100);
    // Reads are subtracted, so the number compared is that of the writes alone.
    QCOMPARE(f.service.requests().size() - f.sent("GET").size(), requests);
    QCOMPARE(f.sent("GET").size(), unreadable ? 2 : 0);
    QCOMPARE(f.prompts.shown().size(), 1);
    QCOMPARE(f.prompts.shown().first().kind, Prompt::Kind::Critical);
    QCOMPARE(f.prompts.shown().first().title, title);
    QCOMPARE(f.prompts.shown().first().text, text);
    // A refused record is not stored.
    if (content.contains("Error=\"1\"") && method == "POST")
        QVERIFY(!(resource == QLatin1String("Devices") ? static_cast<void *>(f.store->devices.deviceWithId(500))
                                                        : static_cast<void *>(f.store->setupDevices.setupDeviceWithId(600))));
}

// A step whose answer is lost, cut, failed or refused ends the chain with one
// box that names the step and what is left on the service; the store holds
// only what the service confirmed.
void TestSetupAddDeviceDialog::chainBreaks_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("resource");
    // A FakeFault kind kept as an int, since a test column needs a type that Qt's meta types know.
    // `status` and `body` matter for Replace alone; the other kinds leave them 0 and empty.
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // The DeviceTypeId the store holds for the new device afterwards: -2 when there is no such
    // device, -1 when it is there without its type, 10 when the type was confirmed.
    QTest::addColumn<int>("typeId");
    QTest::addColumn<QString>("name");
    // The opening sentence depends on how the answer failed: none within the time limit gives
    // `lost`, one that breaks off gives `cut`. What follows tells what is left on the service at
    // that step.
    QString const lost = QStringLiteral("The service could not be reached or did not answer in time.\n\n");
    QString const cut = QStringLiteral("The answer of the service could not be read.\n\n");
    QByteArray const refusal = declaration + "<QuorvaneReply><Error Message=\"Not yours\" Path=\"/Devices\"></Error></QuorvaneReply>";
    QTest::newRow("device post lost") << "new" << QByteArray("POST") << "Devices" << int(FakeFault::NeverAnswer) << 0
        << QByteArray() << "Error adding device"
        << lost + "Nothing was added to the setup. The service may hold a new device that is in no setup." << -2 << "";
    // The first step was confirmed, so device 500 is in the store without a type (-1), while the
    // setup device is not, as its answer could not be read.
    QTest::newRow("setup device post cut") << "new" << QByteArray("POST") << "SetupDevices" << int(FakeFault::CloseMidBody)
        << 0 << QByteArray() << "Error adding setup device"
        << cut + "The device [DID 500] is on the service in no setup. The service may have added it to the setup all the "
                 "same; it shows there when the setup is loaded again." << -1 << "";
    QTest::newRow("device type put lost") << "new" << QByteArray("PUT") << "Devices" << int(FakeFault::NeverAnswer) << 0
        << QByteArray() << "Error configuring device"
        << lost + "The device [DID 500] is in the setup without its device type and without a name. The service may have "
                  "stored the device type all the same." << -1 << "";
    QTest::newRow("device type put cut") << "new" << QByteArray("PUT") << "Devices" << int(FakeFault::Truncate) << 0
        << QByteArray() << "Error configuring device"
        << cut + "The device [DID 500] is in the setup without its device type and without a name. The service may have "
                 "stored the device type all the same." << -1 << "";
    // A refusal is a clear answer: the text leaves out that the service may have stored the
    // change, and no lists are read again.
    QTest::newRow("device type put 403") << "new" << QByteArray("PUT") << "Devices" << int(FakeFault::Replace) << 403
        << refusal << "Error configuring device"
        << "Not yours\n(@ /Devices)\n\nThe device [DID 500] is in the setup without its device type and without a name."
        << -1 << "";
    // A 502 says nothing about whether the name was stored, so the text leaves that open. The type
    // was confirmed one step earlier, hence the 10.
    QTest::newRow("name put 502 page") << "new" << QByteArray("PUT") << "SetupDevices" << int(FakeFault::Replace) << 502
        << QByteArray("<html><body>Bad gateway</body></html>") << "Error configuring setup device"
        << "The service could not carry out the request.\n\nThe device [DID 500] is in the setup without a name. The "
           "service may have stored the name all the same." << 10 << "";
    QTest::newRow("combined name put lost") << "combined" << QByteArray("PUT") << "SetupDevices"
        << int(FakeFault::NeverAnswer) << 0 << QByteArray() << "Error configuring setup device"
        << lost + "The combined device [DID 501] is in the setup without a name. The service may have stored the name all "
                  "the same." << -1 << "";
    // The refusal comes without an Error element, so the box falls back on its own sentence. The
    // -2 is for device 500, which this way does not make.
    QTest::newRow("existing post 403 without error") << "existing" << QByteArray("POST") << "SetupDevices"
        << int(FakeFault::Replace) << 403 << declaration + "<QuorvaneReply></QuorvaneReply>" << "Error adding setup device"
        << "The service did not store the change.\n\nNothing was added to the setup." << -2 << "";
}

void TestSetupAddDeviceDialog::breakThenRetry_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("inSetup");  // what the service holds after the break
    QTest::addColumn<int>("typeId");
    QTest::addColumn<QString>("name");
    QList<QPair<char const *, int>> const cuts = {{"closed mid-body", int(FakeFault::CloseMidBody)},
                                                  {"truncated", int(FakeFault::Truncate)}};
    // Each cut is combined with the three steps after the device is known. The values expected are
    // those the service holds after the broken step: no type and no name after the setup device's
    // POST, type 10 after the type's PUT, and type and name after the last one.
    for (auto const &cut : cuts) {
        QTest::addRow("setup device post %s", cut.first) << QByteArray("POST") << "SetupDevices" << cut.second << true << -1 << "";
        QTest::addRow("device type put %s", cut.first) << QByteArray("PUT") << "Devices" << cut.second << true << 10 << "";
        QTest::addRow("name put %s", cut.first) << QByteArray("PUT") << "SetupDevices" << cut.second << true << 10
                                                << "Lost stem";
    }
}

// A step's answer is cut after the service stored it: the setup's lists are
// read again and the store holds what the service holds; Add again with the
// same name goes on with that device and makes no second one.
void TestSetupAddDeviceDialog::breakThenRetry()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, resource);
    QFETCH(int, fault);
    QFETCH(bool, inSetup);
    QFETCH(int, typeId);
    QFETCH(QString, name);
    SetupEditingFixture f;
    int devicesMade = 0;
    serveStoring(f.service, &devicesMade);
    bool armed = false;
    // Spoils the first matching request and lets later ones through, so the retry can succeed. The
    // flag is checked after the chain: without it, a fault that was never set would look like a
    // passed test.
    f.breakFirst(method, resource, FakeFault::Kind(fault), 0, QByteArray(), &armed);
    SetupAddDeviceDialog dialog(nullptr, f.store.get(), f.setup(3));
    chooseText(&dialog, "m_newDeviceCategoryComboBox", "Sensors");
    childNamed<QLineEdit>(&dialog, "m_newDeviceNameLineEdit")->setText(QStringLiteral("Lost stem"));
    childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
    // Idle alone is not enough, because the lists are read after the chain has ended. Once both
    // GETs are out, the pause that follows gives their answers time to get into the store.
    QVERIFY(QTest::qWaitFor([&] { return addDialogIdle(&dialog) && f.sent("GET").size() == 2; }, 5000));
    QTest::qWait(200);
    QVERIFY(armed);
    QCOMPARE(f.prompts.shown().size(), 1);
    QCOMPARE(f.prompts.shown().first().kind, Prompt::Kind::Critical);
    // Read again: the store holds what the service holds.
    QCOMPARE(f.sent("GET"), QStringList({"Devices?app_key=test-application-key&setup_id=3",
                                         "SetupDevices?app_key=test-application-key&setup_id=3"}));
    // Looked up by setup and device, because the client may never have seen the id 315: when the
    // setup device's POST is the broken step, it comes from the list read again.
    SetupDevice *held = f.store->setupDevices.setupDeviceWithSetupIdAndDeviceId(3, 115);
    QCOMPARE(held != nullptr, inSetup);
    QVERIFY(held);
    QCOMPARE(held->Id, 315);
    QCOMPARE(held->Name, name);
    QVERIFY(f.store->devices.deviceWithId(115));
    QCOMPARE(f.store->devices.deviceWithId(115)->DeviceTypeId, typeId);

    // Added again with the same name: the chain goes on with device 115.
    childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
    QVERIFY(QTest::qWaitFor([&] { return addDialogIdle(&dialog) && f.prompts.shown().size() == 2; }, 5000));
    QTest::qWait(200);
    QCOMPARE(f.prompts.shown().size(), 2);
    QCOMPARE(f.prompts.shown().last().title, QStringLiteral("Device added"));
    QCOMPARE(f.prompts.shown().last().text, QStringLiteral("Successfully added the device Lost stem"));
    // The counter is raised for each POST of a device, so 1 after two presses of Add shows that
    // the retry took up device 115.
    QCOMPARE(devicesMade, 1);
    QList<FakeOrganisation::Record> const setupDevices = f.service.organisation.records(QStringLiteral("SetupDevices"), 3);
    QCOMPARE(setupDevices.size(), 1);
    QVERIFY2(setupDevices.first().xml.contains(QStringLiteral("Name=\"Lost stem\"")), qPrintable(setupDevices.first().xml));
    QVERIFY(f.service.organisation.record(QStringLiteral("Devices"), 115)->xml.contains(QStringLiteral("DeviceTypeId=\"10\"")));
    QCOMPARE(f.store->setupDevices.setupDeviceWithId(315)->Name, QStringLiteral("Lost stem"));
    QCOMPARE(f.store->devices.deviceWithId(115)->DeviceTypeId, 10);
    // Counts over the setup devices of the whole store, so a second record with the same name is
    // found whatever setup or id it has.
    int named = 0;
    for (int i = 0; i < f.store->setupDevices.size(); ++i)
        named += f.store->setupDevices.setupDevice(i)->Name == QLatin1String("Lost stem") ? 1 : 0;
    QCOMPARE(named, 1);
}

// The setup's devices read again after a break, and again at the retry,
// hold hundreds of thousands of devices: the window goes on while the store
// reads them (it read each at once), and the chain goes on only once they
// are in the store.
void TestSetupAddDeviceDialog::largeListReadAgainKeepsTheWindowResponding()
{
    int const extra = 600000;
    // High enough to stay clear of the ids of the fixture and of the device the chain makes (115),
    // so the many devices can be counted apart at the end.
    int const firstId = 5000000;
    SetupEditingFixture f;
    int devicesMade = 0;
    serveStoring(f.service, &devicesMade);
    bool armed = false;
    f.breakFirst("POST", QStringLiteral("SetupDevices"), FakeFault::CloseMidBody, 0, QByteArray(), &armed);
    QByteArray more;
    // Sets aside 72 million bytes at once, 120 for each of 600000 elements, which saves most of
    // the regrowing while the loop appends.
    more.reserve(qint64(extra) * 120);
    for (int i = 0; i < extra; ++i)
        more += "<Device Id=\"" + QByteArray::number(firstId + i)
            + "\" Type=\"0\" DeviceTypeId=\"10\" FromDateTime=\"2023-06-01 00:00:00\" TillDateTime=\"2024-03-01 12:00:00\">"
              "</Device>";
    // The devices the service holds for the setup after the many more.
    serveListAfter(f.service, QStringLiteral("Devices"), 3, more);
    SetupAddDeviceDialog dialog(nullptr, f.store.get(), f.setup(3));
    chooseText(&dialog, "m_newDeviceCategoryComboBox", "Sensors");
    childNamed<QLineEdit>(&dialog, "m_newDeviceNameLineEdit")->setText(QStringLiteral("Lost stem"));
    // Starts before the first click, so the longest busy stretch covers the read after the break
    // and the one at the retry.
    StallWatch watch;
    childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
    QVERIFY(QTest::qWaitFor([&] { return addDialogIdle(&dialog) && f.sent("GET").size() == 2; }, 60000));
    // The last id, 5599999, tells that the long list has been taken in. The retry is pressed after
    // that, so it starts from a full store.
    QVERIFY(QTest::qWaitFor([&] { return f.store->devices.deviceWithId(firstId + extra - 1) != nullptr; }, 60000));
    QTest::qWait(200);
    QVERIFY(armed);
    QCOMPARE(f.prompts.shown().size(), 1);
    QVERIFY(f.store->devices.deviceWithId(115));

    childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
    QVERIFY(QTest::qWaitFor([&] { return addDialogIdle(&dialog) && f.prompts.shown().size() == 2; }, 60000));
    QTest::qWait(200);
    qint64 const busy = watch.longestBusyMs();
    qDebug().noquote() << QStringLiteral("devices read again with %1 more: longest busy %2 ms, longest still %3 ms")
                              .arg(extra)
                              .arg(busy)
                              .arg(watch.longestMs());
    QCOMPARE(f.prompts.shown().size(), 2);
    QCOMPARE(f.prompts.shown().last().title, QStringLiteral("Device added"));
    QCOMPARE(f.prompts.shown().last().text, QStringLiteral("Successfully added the device Lost stem"));
    QCOMPARE(devicesMade, 1);
    // Two lists after the break and the same two again at the retry, before the chain goes on.
    QCOMPARE(f.sent("GET").size(), 4);
    QCOMPARE(f.store->setupDevices.setupDeviceWithSetupIdAndDeviceId(3, 115)->Name, QStringLiteral("Lost stem"));
    QCOMPARE(f.store->devices.deviceWithId(115)->DeviceTypeId, 10);
    // The long list came twice. A count of exactly 600000 shows that the second read replaced the
    // devices by id and did not append them again.
    int copies = 0;
    for (Device const &device : f.store->devices.items)
        copies += device.Id >= firstId && device.Id < firstId + extra;
    QCOMPARE(copies, extra);
    // The limit is on the longest single stretch and not on the whole time, so the read may take
    // long as long as it gives the window its turn.
    QVERIFY2(busy < 1000, QByteArray::number(busy) + " ms busy");
}

void TestSetupAddDeviceDialog::largeStepAnswerKeepsTheWindowResponding_data()
{
    // When the dialog closes: 0 not, 1 while it reads the answer, 2 before
    // the answer comes.
    QTest::addColumn<int>("close");
    // The titles of the boxes in the order in which they come. A closed dialog's chain ends with
    // the step it could no longer do, so the title shows how far it got.
    QTest::addColumn<QStringList>("titles");
    // Where the elements go: after the device, or inside it.
    QTest::addColumn<bool>("inside");
    QTest::newRow("open") << 0 << QStringList({"Device added"}) << false;
    QTest::newRow("open, the device as large as a list") << 0 << QStringList({"Device added"}) << true;
    // The device came first in the answer: the chain went on with it, and
    // the setup device's answer came after the close.
    QTest::newRow("closed while the answer is read") << 1 << QStringList({"Error configuring device"}) << false;
    // The answer about the device is read after the close, so the setup device's request is never
    // sent. The chain ends one step earlier than in the row above, with one POST instead of two.
    QTest::newRow("closed before the answer") << 2 << QStringList({"Error adding setup device"}) << false;
}

// The answer to a new device's first step holds three million elements the
// client does not know after the device: the window keeps responding while
// it is read, with the dialog open or after it closed, and the chain ends
// as it would with a short answer.
void TestSetupAddDeviceDialog::largeStepAnswerKeepsTheWindowResponding()
{
    QFETCH(int, close);
    QFETCH(QStringList, titles);
    QFETCH(bool, inside);
    int const notes = 3000000;
    SetupEditingFixture f;
    int devicesMade = 0;
    serveStoring(f.service, &devicesMade);
    QByteArray const padding = unknownElements(notes);
    FakeOrganisation &o = f.service.organisation;
    // Replaces the POST handler of serveStoring() and makes device 115 itself. The organisation
    // gets the device without the padding, so the lists read again later stay short and the long
    // answer is the one thing measured.
    f.service.on("POST", "^Devices$", [&o, &padding, inside](FakeRequest const &, QRegularExpressionMatch const &) {
        QByteArray const start("<Device Id=\"115\" Type=\"0\" DeviceTypeId=\"-1\">");
        o.add(QStringLiteral("Devices"), QString::fromUtf8(start + "</Device>"), {3});
        QByteArray body;
        body.reserve(padding.size() + 4096);
        body += FakeService::prologue();
        // Inside, the reader has to pass the three million elements before the device ends; after
        // it, the device is complete at once and the chain can go on while the rest is still being
        // read.
        if (inside) {
            body += "<DevicesPost>" + start + padding + "</Device></DevicesPost>";
        } else {
            body += "<DevicesPost>" + start + "</Device></DevicesPost>";
            body += padding;
        }
        body += "</QuorvaneReply>";
        return FakeService::ok(body);
    });
    // Holds the answer back for 1500 ms, which leaves time to close the dialog after the request
    // has arrived and before its answer comes.
    if (close == 2)
        f.service.setFault(QStringLiteral(".*/Devices"), FakeFault(FakeFault::Delay, 1500, 1));
    // Held by a pointer so that it can be destroyed in the middle of the chain. The request sender
    // outlives it until its work is done, and the QPointer turns null when the sender is deleted,
    // which is what the test waits for.
    auto dialog = std::make_unique<SetupAddDeviceDialog>(nullptr, f.store.get(), f.setup(3));
    QPointer<SetupRequestSender> sender(dialog->requestSender());
    chooseText(dialog.get(), "m_newDeviceCategoryComboBox", "Sensors");
    childNamed<QLineEdit>(dialog.get(), "m_newDeviceNameLineEdit")->setText(QStringLiteral("Long stem"));
    StallWatch watch;
    childNamed<QPushButton>(dialog.get(), "m_addPushButton")->click();
    // The disabled dialog is the sign that a long answer is being read. For the other case it is
    // enough that the POST has reached the service, because its answer is held back.
    if (close == 1)
        QVERIFY(QTest::qWaitFor([&] { return !dialog->isEnabled(); }, 60000));
    else if (close == 2)
        QVERIFY(QTest::qWaitFor([&] { return f.sent("POST").size() == 1; }, 60000));
    if (close > 0) {
        dialog.reset();
        QVERIFY(QTest::qWaitFor([&] { return sender.isNull(); }, 60000));
        QVERIFY(QTest::qWaitFor([&] { return f.prompts.shown().size() == titles.size(); }, 60000));
    } else {
        QVERIFY(QTest::qWaitFor([&] { return addDialogIdle(dialog.get()) && !f.prompts.shown().isEmpty(); }, 60000));
    }
    QTest::qWait(200);
    qint64 const busy = watch.longestBusyMs();
    qDebug().noquote() << QStringLiteral("a step answered with %1 more elements: longest busy %2 ms")
                              .arg(notes)
                              .arg(busy);
    QStringList shown;
    for (Prompt::Shown const &box : f.prompts.shown())
        shown << box.title;
    QCOMPARE(shown, titles);
    if (close == 0) {
        QCOMPARE(f.prompts.shown().last().text, QStringLiteral("Successfully added the device Long stem"));
        QCOMPARE(f.store->setupDevices.setupDeviceWithSetupIdAndDeviceId(3, 115)->Name, QStringLiteral("Long stem"));
    } else {
        // The box has to say that the closed window was the reason and name the device, since the
        // user has no dialog left to see it in.
        QVERIFY2(f.prompts.shown().last().text.startsWith(
                     QStringLiteral("The addition was not finished: its window was closed before the service answered.")),
                 qPrintable(f.prompts.shown().last().text));
        QVERIFY(f.prompts.shown().last().text.contains(QStringLiteral("[DID 115]")));
    }
    // The device is in the store either way: read back or read again.
    QVERIFY(QTest::qWaitFor([&] { return f.store->devices.deviceWithId(115) != nullptr; }, 10000));
    // When closed before the answer, the device's POST is the only one. In the other rows the
    // setup device's POST follows, also after a close during the read, because the device had
    // already been taken from the answer.
    QCOMPARE(f.sent("POST").size(), close == 2 ? 1 : 2);
    QVERIFY2(busy < 1000, QByteArray::number(busy) + " ms busy");
}

// The first step's answer is lost after the service made the device: the
// device's Id never reached the client. The lists read again show it, and
// Add again with the same name puts that device into the setup instead of
// making a second one. Where none or several could be the one, that is told.
void TestSetupAddDeviceDialog::firstStepBreakThenRetry_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("otherNew");  // another new device in no setup on the service
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("told");     // the retry's own box; empty for none
    QTest::addColumn<int>("devices");      // devices on the service afterwards
    // Tells apart a retry that made a new device (2) from one that took up the device found on the
    // service (1).
    QTest::addColumn<int>("posts");        // POST "/Devices" sent
    QTest::addColumn<bool>("added");
    struct Cut
    {
        char const *name;
        int fault;
        int status;
    };
    QList<Cut> const cuts = {{"closed mid-body", int(FakeFault::CloseMidBody), 0},
                             {"truncated", int(FakeFault::Truncate), 0},
                             {"bare 500", int(FakeFault::Replace), 500}};
    for (Cut const &cut : cuts) {
        // Two boxes, the error and then the success, with nothing told in between: one new device
        // is in no setup, so it can only be the one of the broken addition.
        QTest::addRow("device, %s", cut.name) << "new" << cut.fault << cut.status << false
                                              << QStringList({"Error adding device", "Device added"}) << "" << 1 << 1 << true;
        QTest::addRow("combined device, %s", cut.name)
            << "combined" << cut.fault << cut.status << false
            << QStringList({"Error adding combined device", "Device added"}) << "" << 1 << 1 << true;
    }
    // This request is not stored, so the lists read again show no candidate. The retry says so in
    // a box of its own and posts a second time, which leaves one device after two POSTs.
    QTest::newRow("device, never answered, none made")
        << "new" << int(FakeFault::NeverAnswer) << 0 << false
        << QStringList({"Error adding device", "Adding again", "Device added"})
        << "The service holds no new device that is in no setup: the addition that broke off made none. A new device "
           "is added."
        << 1 << 2 << true;
    // Device 130 is on the service from the start but not in the store, so after the break both
    // 115 and 130 look new. The retry must not guess: it adds neither and makes no third, which
    // leaves two devices and one POST.
    QTest::newRow("device, closed mid-body, another new device")
        << "new" << int(FakeFault::CloseMidBody) << 0 << true << QStringList({"Error adding device", "Error adding device"})
        << "The service holds several new devices that are in no setup ([DID 115], [DID 130]). Which of them the "
           "addition that broke off made cannot be told, so none of them was added to the setup and no other was made."
        << 2 << 1 << false;
}

void TestSetupAddDeviceDialog::firstStepBreakThenRetry()
{
    QFETCH(QString, way);
    QFETCH(int, fault);
    QFETCH(int, status);
    QFETCH(bool, otherNew);
    QFETCH(QStringList, titles);
    QFETCH(QString, told);
    QFETCH(int, devices);
    QFETCH(int, posts);
    QFETCH(bool, added);
    // Shortens the time limit for the row that gets no answer, so that it fails after 400 ms. The
    // setting is made on the class and not on the fixture, so it is put back to 0 at the end.
    ServiceCall::setTransferTimeoutForTests(fault == int(FakeFault::NeverAnswer) ? 400 : 0);
    SetupEditingFixture f;
    int devicesMade = 0;
    serveStoring(f.service, &devicesMade);
    if (otherNew)
        f.service.organisation.add(QStringLiteral("Devices"), QStringLiteral("<Device Id=\"130\" Type=\"0\" DeviceTypeId=\"-1\"></Device>"), {3});
    bool armed = false;
    f.breakFirst("POST", QStringLiteral("Devices"), FakeFault::Kind(fault), status, QByteArray(), &armed);
    SetupAddDeviceDialog dialog(nullptr, f.store.get(), f.setup(3));
    // The combined page has its own category combo and name field, and the page has to be chosen
    // first because Add acts on the page that is shown.
    if (way == QLatin1String("combined")) {
        childNamed<QPushButton>(&dialog, "m_newCombinedDevicePushButton")->click();
        chooseText(&dialog, "m_newCombinedDeviceCategoryComboBox", "Sensors");
        childNamed<QLineEdit>(&dialog, "m_newCombinedDeviceNameLineEdit")->setText(QStringLiteral("Lost stem"));
    } else {
        chooseText(&dialog, "m_newDeviceCategoryComboBox", "Sensors");
        childNamed<QLineEdit>(&dialog, "m_newDeviceNameLineEdit")->setText(QStringLiteral("Lost stem"));
    }
    childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
    QVERIFY(QTest::qWaitFor([&] { return addDialogIdle(&dialog) && f.sent("GET").size() == 2; }, 5000));
    QTest::qWait(200);
    QVERIFY(armed);
    QCOMPARE(f.prompts.shown().size(), 1);

    childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
    QVERIFY(QTest::qWaitFor([&] { return addDialogIdle(&dialog) && f.prompts.shown().size() == titles.size(); }, 5000));
    QTest::qWait(200);
    ServiceCall::setTransferTimeoutForTests(0);
    QCOMPARE(f.shownBoxes().first, titles);
    // The retry's own box is the second one, after the error of the first attempt.
    if (!told.isEmpty())
        QCOMPARE(f.shownBoxes().second.at(1), told);
    // The service holds one device of the addition, in the setup once.
    QCOMPARE(f.service.organisation.records(QStringLiteral("Devices")).size(), devices);
    // Counts how often the first POST occurs again word for word. This works for both ways,
    // although the combined device's request has a longer query.
    QCOMPARE(f.sent("POST").count(f.sent("POST").value(0)), posts);
    QList<FakeOrganisation::Record> const setupDevices = f.service.organisation.records(QStringLiteral("SetupDevices"), 3);
    QCOMPARE(setupDevices.size(), added ? 1 : 0);
    int named = 0;
    for (int i = 0; i < f.store->setupDevices.size(); ++i)
        named += f.store->setupDevices.setupDevice(i)->Name == QLatin1String("Lost stem") ? 1 : 0;
    QCOMPARE(named, added ? 1 : 0);
    if (!added)
        return;
    QVERIFY2(setupDevices.first().xml.contains(QStringLiteral("DeviceId=\"115\" Name=\"Lost stem\"")),
             qPrintable(setupDevices.first().xml));
    QCOMPARE(f.prompts.shown().last().text, QStringLiteral("Successfully added the device Lost stem"));
    QCOMPARE(dialog.addedSetupDeviceId(), 315);
}

// Duplicated or linked from another setup, the answer cut after the service
// stored the setup device: the lists it wrote into are read again (the
// derived channels too, when they were duplicated), and Add again ends as
// added with the setup device the service holds and sends no second one.
void TestSetupAddDeviceDialog::existingBreakThenRetry_data()
{
    QTest::addColumn<QString>("copyType");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("reads");  // after the break
    QStringList const devices = {"Devices?app_key=test-application-key&setup_id=3",
                                 "SetupDevices?app_key=test-application-key&setup_id=3"};
    // Duplicated transformations are written by the same request, so their list has to be read
    // again as well. The other ways leave it out.
    QStringList const withTransformations = devices + QStringList({"DeviceTransformations?app_key=test-application-key&setup_id=3"});
    struct Way
    {
        char const *name;
        char const *copyType;
        QStringList reads;
    };
    QList<Way> const ways = {{"link", "Link device", devices},
                             {"duplicate", "Duplicate device (no transformations, no data)", devices},
                             {"duplicate with transformations", "Duplicate device and transformations (no data)",
                              withTransformations}};
    // Three faults for each of the three ways. A bare 500 counts as a break too, since the handler
    // has stored the records before its answer is replaced.
    for (Way const &way : ways) {
        QTest::addRow("%s, closed mid-body", way.name) << way.copyType << int(FakeFault::CloseMidBody) << 0 << way.reads;
        QTest::addRow("%s, truncated", way.name) << way.copyType << int(FakeFault::Truncate) << 0 << way.reads;
        QTest::addRow("%s, bare 500", way.name) << way.copyType << int(FakeFault::Replace) << 500 << way.reads;
    }
}

void TestSetupAddDeviceDialog::existingBreakThenRetry()
{
    QFETCH(QString, copyType);
    QFETCH(int, fault);
    QFETCH(int, status);
    QFETCH(QStringList, reads);
    SetupEditingFixture f;
    FakeOrganisation &o = f.service.organisation;
    int posts = 0;
    f.service.on("POST", "^SetupDevices$", [&](FakeRequest const &r, QRegularExpressionMatch const &) {
        QString const name = QRegularExpression(" Name=\"([^\"]*)\"").match(QString::fromUtf8(r.body)).captured(1);
        // A duplicate is a new device; a link is the source's own.
        QString device;
        int deviceId = 107;
        QString const copyType = r.queryValue(QStringLiteral("copy_type"));
        // A copy type other than 4 makes a device, numbered 140 plus the POSTs so far; types 2 and
        // 3 also give it a derived channel from 910 on. The counter goes up after all ids have
        // been taken, so the first request gives 140, 910 and 620, and a second one would show up
        // with new ids.
        if (copyType != QLatin1String("4")) {
            deviceId = 140 + posts;
            device = QStringLiteral("<Device Id=\"%1\" Type=\"0\" DeviceTypeId=\"10\"></Device>").arg(deviceId);
            o.add(QStringLiteral("Devices"), device, {3});
        }
        if (copyType == QLatin1String("2") || copyType == QLatin1String("3")) {
            QString const derived = QStringLiteral("<DeviceTransformationAverage Id=\"%1\" DeviceId=\"%2\" Name=\"Avg\">"
                                                   "</DeviceTransformationAverage>")
                                        .arg(910 + posts)
                                        .arg(deviceId);
            o.add(QStringLiteral("DeviceTransformations"), derived, {3});
            device += derived;
        }
        QString const setupDevice = QStringLiteral("<SetupDevice Id=\"%1\" SetupId=\"3\" DeviceId=\"%2\" Name=\"%3\"></SetupDevice>")
                                        .arg(620 + posts)
                                        .arg(deviceId)
                                        .arg(name);
        ++posts;
        o.add(QStringLiteral("SetupDevices"), setupDevice, {3});
        return FakeService::ok(SetupEditingFixture::reply("SetupDevicesPost", (device + setupDevice).toUtf8()));
    });
    bool armed = false;
    f.breakFirst("POST", QStringLiteral("SetupDevices"), FakeFault::Kind(fault), status, QByteArray(), &armed);
    SetupAddDeviceDialog dialog(nullptr, f.store.get(), f.setup(3));
    childNamed<QPushButton>(&dialog, "m_existingDevicePushButton")->click();
    chooseText(&dialog, "m_existingDeviceCopyTypeComboBox", copyType);
    childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
    // The number of reads differs between the rows, so two GETs do not prove that all are out.
    // That nothing is in flight any more is what ends the wait for the row with three.
    QVERIFY(QTest::qWaitFor([&] { return addDialogIdle(&dialog) && f.sent("GET").size() >= 2
                                         && dialog.requestSender()->inFlight() == 0; }, 5000));
    QTest::qWait(200);
    QVERIFY(armed);
    QCOMPARE(f.shownBoxes().first, QStringList({"Error adding setup device"}));
    // Sent together, the reads reach the service in any order.
    QStringList gets = f.sent("GET");
    gets.sort();
    reads.sort();
    QCOMPARE(gets, reads);
    // The duplicate's derived channel is shown as the service holds it.
    QCOMPARE(f.store->deviceTransformations.deviceTransformationWithId(910) != nullptr, reads.size() == 3);

    childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
    QVERIFY(QTest::qWaitFor([&] { return addDialogIdle(&dialog) && f.prompts.shown().size() == 2; }, 5000));
    QTest::qWait(200);
    QCOMPARE(f.shownBoxes().first, QStringList({"Error adding setup device", "Device added"}));
    QCOMPARE(f.prompts.shown().last().text, QStringLiteral("Successfully added the device Elsewhere"));
    // The retry found the setup device in the lists read again, so it ends as added without
    // sending the POST a second time.
    QCOMPARE(posts, 1);
    QCOMPARE(o.records(QStringLiteral("SetupDevices"), 3).size(), 1);
    QList<SetupDevice *> named;
    for (SetupDevice *setupDevice : f.store->setupDevices.setupDevicesWithSetupId(3))
        if (setupDevice->Name == QLatin1String("Elsewhere"))
            named << setupDevice;
    QCOMPARE(named.size(), 1);
    // The id shows that the record is the one the service made on the first attempt, and the
    // dialog reports the same id to its caller.
    QCOMPARE(named.first()->Id, 620);
    QCOMPARE(dialog.addedSetupDeviceId(), 620);
}

// A device of another setup that is linked into this setup already is not
// linked a second time.
void TestSetupAddDeviceDialog::linkAlreadyInTheSetup()
{
    SetupEditingFixture f;
    // Puts device 107 into setup 3 under the name "Linked here", in the store alone. The check
    // under test needs no more than the store.
    f.store->setupDevices.add(SetupDevice(650, 3, 107, QStringLiteral("Linked here")));
    SetupAddDeviceDialog dialog(nullptr, f.store.get(), f.setup(3));
    childNamed<QPushButton>(&dialog, "m_existingDevicePushButton")->click();
    chooseText(&dialog, "m_existingDeviceCopyTypeComboBox", "Link device");
    childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
    QVERIFY(QTest::qWaitFor([&] { return addDialogIdle(&dialog); }, 5000));
    QTest::qWait(100);
    // The link is turned down before anything is sent, so the service never sees the attempt.
    QVERIFY(f.service.requests().isEmpty());
    QCOMPARE(f.prompts.shown().size(), 1);
    QCOMPARE(f.prompts.shown().first().kind, Prompt::Kind::Warning);
    QCOMPARE(f.prompts.shown().first().title, QStringLiteral("Problem adding setup device"));
    QCOMPARE(f.prompts.shown().first().text,
             QStringLiteral("The selected device is already part of the setup. It cannot be added twice."));
    // Seven setup devices from the fixture and the one added above. A ninth would be the second
    // link.
    QCOMPARE(f.store->setupDevices.setupDevicesWithSetupId(3).size(), 8);
}

// The setup's lists read again after a break get no usable answer: that is
// told, the lists stay as read before, and Add again reads them first and
// goes on with the device the service holds.
void TestSetupAddDeviceDialog::breakThenNotReadAgain_data()
{
    QTest::addColumn<bool>("atRetry");  // the retry's read fails, not the one after the break
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("status");
    // Makes six rows: each of the three faults once for the reads after the break and once for
    // those of the retry.
    for (bool atRetry : {false, true}) {
        char const *when = atRetry ? "at the retry" : "after the break";
        QTest::addRow("bare 500 %s", when) << atRetry << int(FakeFault::Replace) << 500;
        QTest::addRow("closed mid-body %s", when) << atRetry << int(FakeFault::CloseMidBody) << 0;
        QTest::addRow("never answered %s", when) << atRetry << int(FakeFault::NeverAnswer) << 0;
    }
}

void TestSetupAddDeviceDialog::breakThenNotReadAgain()
{
    QFETCH(bool, atRetry);
    QFETCH(int, fault);
    QFETCH(int, status);
    ServiceCall::setTransferTimeoutForTests(400);
    SetupEditingFixture f;
    int devicesMade = 0;
    serveStoring(f.service, &devicesMade);
    bool armed = false;
    f.breakFirst("POST", QStringLiteral("SetupDevices"), FakeFault::CloseMidBody, 0, QByteArray(), &armed);
    bool readsArmed[2] = {false, false};
    // Sets a fault for the next read of each of the two lists. It is called before the chain
    // starts or just before the retry, depending on the row, because a fault set too early would
    // hit the reads after the break instead.
    auto spoilReads = [&] {
        f.breakFirst("GET", QStringLiteral("Devices"), FakeFault::Kind(fault), status, QByteArray(), &readsArmed[0]);
        f.breakFirst("GET", QStringLiteral("SetupDevices"), FakeFault::Kind(fault), status, QByteArray(), &readsArmed[1]);
    };
    if (!atRetry)
        spoilReads();
    SetupAddDeviceDialog dialog(nullptr, f.store.get(), f.setup(3));
    chooseText(&dialog, "m_newDeviceCategoryComboBox", "Sensors");
    childNamed<QLineEdit>(&dialog, "m_newDeviceNameLineEdit")->setText(QStringLiteral("Lost stem"));
    childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
    // When the reads after the break work, there is just the box of the broken step; when they
    // fail, the box saying so comes with it. Waiting for nothing in flight keeps the next press
    // from running into an open read.
    int const boxesAfterBreak = atRetry ? 1 : 2;
    QVERIFY(QTest::qWaitFor([&] { return addDialogIdle(&dialog) && f.prompts.shown().size() == boxesAfterBreak
                                         && dialog.requestSender()->inFlight() == 0; }, 5000));
    QVERIFY(armed);
    if (atRetry) {
        spoilReads();
        childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
        QVERIFY(QTest::qWaitFor([&] { return addDialogIdle(&dialog) && f.prompts.shown().size() == 2
                                             && dialog.requestSender()->inFlight() == 0; }, 5000));
    }
    QTest::qWait(100);
    // Both lists failed, yet there is one "Not read again" box for the two of them.
    QVERIFY(readsArmed[0] && readsArmed[1]);
    QCOMPARE(f.shownBoxes().first, QStringList({"Error adding setup device", "Not read again"}));
    Prompt::Shown const told = f.prompts.shown().at(1);
    QCOMPARE(told.kind, Prompt::Kind::Warning);
    QVERIFY2(told.text.startsWith(QStringLiteral(
                 "The devices of the setup could not be read again, so they are shown as they were read before.")),
             qPrintable(told.text));
    // Shown as read before: after the break nothing the service holds came
    // in but what the chain's own answers brought.
    if (!atRetry)
        QVERIFY(!f.store->setupDevices.setupDeviceWithId(315));
    // Two writes so far, the device and its setup device, also when the retry's read failed:
    // without the lists the chain must not go on. The difference of 2 further down is then the
    // type and the name alone.
    int const requestsBefore = f.sent("POST").size() + f.sent("PUT").size();

    // Added again: the lists are read first, and the chain goes on with the
    // setup device the service holds.
    childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
    QVERIFY(QTest::qWaitFor([&] { return addDialogIdle(&dialog) && f.prompts.shown().size() == 3; }, 5000));
    QTest::qWait(200);
    ServiceCall::setTransferTimeoutForTests(0);
    QCOMPARE(f.shownBoxes().first, QStringList({"Error adding setup device", "Not read again", "Device added"}));
    QCOMPARE(f.prompts.shown().last().text, QStringLiteral("Successfully added the device Lost stem"));
    QCOMPARE(devicesMade, 1);
    QCOMPARE(f.sent("POST").size(), 2);  // the device, its setup device
    QCOMPARE(f.sent("PUT").size() + f.sent("POST").size() - requestsBefore, 2);  // type and name
    QList<FakeOrganisation::Record> const setupDevices = f.service.organisation.records(QStringLiteral("SetupDevices"), 3);
    QCOMPARE(setupDevices.size(), 1);
    QVERIFY2(setupDevices.first().xml.contains(QStringLiteral("Name=\"Lost stem\"")), qPrintable(setupDevices.first().xml));
    QCOMPARE(f.store->setupDevices.setupDeviceWithId(315)->Name, QStringLiteral("Lost stem"));
}

void TestSetupAddDeviceDialog::chainBreaks()
{
    QFETCH(QString, way);
    QFETCH(QByteArray, method);
    QFETCH(QString, resource);
    QFETCH(int, fault);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, typeId);
    QFETCH(QString, name);
    ServiceCall::setTransferTimeoutForTests(400);
    SetupEditingFixture f;
    serve(f.service);
    // The fault spoils the one request of that step.
    bool armed = false;
    // `body` is what the Replace fault sends instead of the answer, such as the refusal or the
    // gateway's page. The steps before the broken one are answered by serve().
    f.breakFirst(method, resource, FakeFault::Kind(fault), status, body, &armed);
    int const setupDevicesBefore = f.store->setupDevices.size();
    SetupAddDeviceDialog dialog(nullptr, f.store.get(), f.setup(3));
    if (way == QLatin1String("combined")) {
        childNamed<QPushButton>(&dialog, "m_newCombinedDevicePushButton")->click();
    } else if (way == QLatin1String("existing")) {
        childNamed<QPushButton>(&dialog, "m_existingDevicePushButton")->click();
    } else {
        chooseText(&dialog, "m_newDeviceCategoryComboBox", "Sensors");
        childNamed<QLineEdit>(&dialog, "m_newDeviceNameLineEdit")->setText(QStringLiteral("North stem"));
    }
    childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
    QVERIFY(QTest::qWaitFor([&] { return addDialogIdle(&dialog); }, 5000));
    QTest::qWait(100);  // nothing more goes out, no second box
    ServiceCall::setTransferTimeoutForTests(0);
    QVERIFY(armed);
    // The broken step is the last write; a break the service may have
    // stored is followed by a read of the setup's lists.
    QList<FakeRequest> writes;
    for (FakeRequest const &r : f.service.requests())
        if (r.method != "GET")
            writes << r;
    QCOMPARE(writes.last().method, method);
    QCOMPARE(writes.last().resource, resource);
    // A replaced answer below 500 is a clear no, so 403 gives false and no reads are expected. The
    // 502 page, and the faults that lose or cut the answer, leave open what was stored and give
    // true.
    bool const mayHaveStored = fault != int(FakeFault::Replace) || status >= 500;
    QVERIFY(QTest::qWaitFor([&] { return !mayHaveStored || f.sent("GET").size() == 2; }, 3000));
    QCOMPARE(f.sent("GET"), mayHaveStored ? QStringList({"Devices?app_key=test-application-key&setup_id=3",
                                                         "SetupDevices?app_key=test-application-key&setup_id=3"})
                                          : QStringList());
    QCOMPARE(f.prompts.shown().size(), 1);
    QCOMPARE(f.prompts.shown().first().kind, Prompt::Kind::Critical);
    QCOMPARE(f.prompts.shown().first().title, title);
    QCOMPARE(f.prompts.shown().first().text, text);
    // What the service confirmed, and only that.
    int const deviceId = way == QLatin1String("combined") ? 501 : 500;
    Device *device = f.store->devices.deviceWithId(deviceId);
    QCOMPARE(device ? device->DeviceTypeId : -2, typeId);
    bool const setupDeviceStored = f.store->setupDevices.setupDeviceWithId(600) != nullptr;
    // The setup device is missing when the chain stopped at a POST: after one write for the device
    // or the existing device, after two for the setup device. A break at a PUT comes later, so the
    // record is there with the name that was confirmed.
    QCOMPARE(setupDeviceStored, !(method == "POST" && writes.size() <= 2));
    if (setupDeviceStored)
        QCOMPARE(f.store->setupDevices.setupDeviceWithId(600)->Name, name);
    else
        QCOMPARE(f.store->setupDevices.size(), setupDevicesBefore);
}

// The new device holds its type's channels as a loaded device of the type
// does, so its values and its export have somewhere to go.
void TestSetupAddDeviceDialog::newDeviceHoldsTypeChannels()
{
    SetupChannelsFixture f;
    serve(f.service);
    // Devices loaded after the channels, as the catalogue loads them.
    QVERIFY(f.store->parseCombinedReplies({SetupEditingFixture::reply(
        "DevicesGet", "<Devices><Device Id=\"101\" Type=\"0\" DeviceTypeId=\"10\"></Device></Devices>")}));
    // Loaded, "Stem A" of the type "Dendrometer" holds Diameter and Temperature.
    QCOMPARE(f.store->devices.deviceWithId(101)->channelIds, QList<int>({1000, 1001}));
    SetupAddDeviceDialog dialog(nullptr, f.store.get(), f.setup(3));
    chooseText(&dialog, "m_newDeviceCategoryComboBox", "Sensors");
    childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
    QVERIFY(QTest::qWaitFor([&] { return addDialogIdle(&dialog); }, 5000));
    QCOMPARE(f.prompts.shown().size(), 1);
    QCOMPARE(f.prompts.shown().first().text, QStringLiteral("Successfully added the device Dendrometer [DID 500]"));
    Device *device = f.store->devices.deviceWithId(500);
    QVERIFY(device);
    QCOMPARE(device->channelIds, QList<int>({1000, 1001}));
    // Its values have a place to go.
    device->addData({QDateTime(QDate(2024, 3, 1), QTime(0, 0))}, {{1.5}, {20.0}});
    QCOMPARE(device->values.size(), 2);
    QCOMPARE(device->values.at(0).size(), 1);
}

void TestSetupAddDeviceDialog::cutDerivedChannelNotStored()
{
    SetupEditingFixture f;
    f.service.on("POST", "^SetupDevices$", [](FakeRequest const &, QRegularExpressionMatch const &) {
        // The reply breaks off inside the second derived channel.
        const QByteArray whole = SetupEditingFixture::reply(
            "SetupDevicesPost", "<Device Id=\"107\" Type=\"0\" DeviceTypeId=\"10\"></Device>"
                                "<DeviceTransformationAverage Id=\"903\" DeviceId=\"107\" Name=\"Whole\"></DeviceTransformationAverage>"
                                "<DeviceTransformationAverage Id=\"904\" DeviceId=\"107\" Name=\"Cut\">"
                                "<DeviceTransformationChannel DeviceTransformationId=\"904\" DeviceTransformationChannelId=\"0\"");
        // Cuts the reply before the first DeviceTransformationChannelId, which stands in the open
        // tag inside derived channel 904. Channel 903 is closed by then and complete.
        return FakeService::ok(whole.left(whole.indexOf("DeviceTransformationChannelId")));
    });
    SetupAddDeviceDialog dialog(nullptr, f.store.get(), f.setup(3));
    childNamed<QPushButton>(&dialog, "m_existingDevicePushButton")->click();
    childNamed<QLineEdit>(&dialog, "m_existingDeviceNameLineEdit")->setText(QStringLiteral("Copy"));
    const int before = f.store->deviceTransformations.size();
    childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
    // Waits for the request alone and then a fixed time, since the test is about what the cut
    // answer left in the store and not about how the chain ends.
    QVERIFY(QTest::qWaitFor([&] { return !f.sent("POST").isEmpty(); }, 5000));
    QTest::qWait(300);
    // An element that was read to its end is kept even though the answer as a whole is broken. The
    // half-read one must not be stored, as it would lack its channels.
    QVERIFY(f.store->deviceTransformations.deviceTransformationWithId(903));
    QVERIFY(!f.store->deviceTransformations.deviceTransformationWithId(904));
    QCOMPARE(f.store->deviceTransformations.size(), before + 1);
}

void TestSetupAddDeviceDialog::cancelThenLateReply()
{
    SetupEditingFixture f;
    serve(f.service);
    // Delays one request by 300 ms, which leaves the first step open long enough to cancel it.
    f.service.setFault(".*Devices.*", FakeFault{FakeFault::Delay, 300, 1});
    SetupAddDeviceDialog dialog(nullptr, f.store.get(), f.setup(3));
    chooseText(&dialog, "m_newDeviceCategoryComboBox", "Sensors");
    childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
    // Calls the slot by name, as pressing Cancel in the progress dialog would lead to it. The
    // dialog is free again at once, although the request is still on its way.
    QMetaObject::invokeMethod(&dialog, "progressCancelled");
    QVERIFY(addDialogIdle(&dialog));
    // The late reply takes the chain on to its end.
    QVERIFY(QTest::qWaitFor([&] { return f.prompts.shown().size() == 1; }, 5000));
    QCOMPARE(f.prompts.shown().first().text, QStringLiteral("Successfully added the device Dendrometer [DID 500]"));
    // All four requests went out, so cancelling stops the waiting and not the chain.
    QCOMPARE(f.service.requests().size(), 4);
    QVERIFY(addDialogIdle(&dialog));
}

void TestSetupAddDeviceDialog::choiceSwitchedMidChain()
{
    SetupEditingFixture f;
    serve(f.service);
    f.service.setFault(".*Devices.*", FakeFault{FakeFault::Delay, 300, 1});
    SetupAddDeviceDialog dialog(nullptr, f.store.get(), f.setup(3));
    chooseText(&dialog, "m_newDeviceCategoryComboBox", "Sensors");
    childNamed<QLineEdit>(&dialog, "m_newDeviceNameLineEdit")->setText(QStringLiteral("Kept"));
    childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
    // Another choice and name while the first reply is on its way.
    childNamed<QPushButton>(&dialog, "m_existingDevicePushButton")->click();
    // The chain works with the way and the name it had when Add was pressed. If it read the fields
    // again at the last step, the setup device would be called "Changed", or the existing-device
    // page would decide what comes next.
    childNamed<QLineEdit>(&dialog, "m_newDeviceNameLineEdit")->setText(QStringLiteral("Changed"));
    QVERIFY(QTest::qWaitFor([&] { return f.prompts.shown().size() == 1; }, 5000));
    QCOMPARE(f.sent("PUT"), QStringList({"Devices?app_key=test-application-key&setup_id=3",
                                         "SetupDevices?app_key=test-application-key"}));
    QCOMPARE(f.prompts.shown().first().text, QStringLiteral("Successfully added the device Kept"));
}

void TestSetupAddDeviceDialog::replyDuringOpenBox()
{
    // A cancelled chain's box is open when the next chain's reply comes in:
    // that reply waits for the box, then goes to its own chain.
    SetupEditingFixture f;
    serve(f.service);
    f.service.on("POST", "^Devices$", [](FakeRequest const &r, QRegularExpressionMatch const &) {
        // The two chains are told apart by the query: the combined device is made as 501, while
        // the plain one gets the error that opens the first box.
        if (r.queryValue(QStringLiteral("type")) == QLatin1String("1"))
            return FakeService::ok(SetupEditingFixture::reply("DevicesPost", "<Device Id=\"501\" Type=\"1\" CombinedDeviceCategoryId=\"1\"></Device>"));
        return FakeService::ok(SetupEditingFixture::reply("DevicesPost", "<Error Message=\"Busy\" Path=\"/Devices\"></Error>"));
    });
    f.service.setFault(".*Devices", FakeFault{FakeFault::Delay, 400, 1});  // the second request
    // The fault set last is used first, so the delays are set in reverse order. The first answer
    // comes after about 100 ms and opens its box, the second after about 400 ms, while the box is
    // held open for 700 ms.
    f.service.setFault(".*Devices", FakeFault{FakeFault::Delay, 100, 1});  // the first
    QList<Prompt::Shown> shown;
    bool waitedDuringBox = false;
    // An answerer takes the place of the scripted answers because this box has to stay open for a
    // while. qWait() keeps the event loop going, so the second reply can arrive while the box is
    // still up.
    Prompt::setAnswerer([&](Prompt::Shown const &box) {
        shown.append(box);
        if (shown.size() == 1) {
            QTest::qWait(700);  // the second reply arrives meanwhile
            // Both requests had reached the service and device 501 was still not in the store, so
            // the second reply was held back until the box closed.
            waitedDuringBox = f.service.requests().size() == 2 && !f.store->devices.deviceWithId(501);
        }
        return int(QMessageBox::Ok);
    });
    SetupAddDeviceDialog dialog(nullptr, f.store.get(), f.setup(3));
    chooseText(&dialog, "m_newDeviceCategoryComboBox", "Sensors");
    childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
    // Cancelling frees the dialog, so that a second chain can be started while the first one still
    // waits for its answer.
    QMetaObject::invokeMethod(&dialog, "progressCancelled");
    childNamed<QPushButton>(&dialog, "m_newCombinedDevicePushButton")->click();
    chooseText(&dialog, "m_newCombinedDeviceCategoryComboBox", "Sensors");
    childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
    QVERIFY(QTest::qWaitFor([&] { return shown.size() == 2; }, 5000));
    QVERIFY(waitedDuringBox);
    QCOMPARE(shown.at(0).text, QStringLiteral("Busy\n(@ /Devices)\n\nNothing was added to the setup."));
    QCOMPARE(shown.at(1).text, QStringLiteral("Successfully added the device Sensors [DID 501]"));
    // The answerer refers to locals of this test and is set for all prompts, so it has to be taken
    // out before the function ends.
    Prompt::setAnswerer(Prompt::Answerer());
}

void TestSetupAddDeviceDialog::closedWithRequestInFlight()
{
    SetupEditingFixture f;
    serve(f.service);
    f.service.setFault(".*Devices.*", FakeFault{FakeFault::Delay, 200, 1});
    {
        // The inner scope destroys the dialog right after the click, with its first request still
        // unanswered.
        SetupAddDeviceDialog dialog(nullptr, f.store.get(), f.setup(3));
        chooseText(&dialog, "m_newDeviceCategoryComboBox", "Sensors");
        childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
    }
    // The request still reaches the service. Its late answer ends the
    // chain: the device the service made is in no setup, which is told, and
    // the setup's lists are read again (they do not hold it).
    QVERIFY(QTest::qWaitFor([&] { return f.service.requests().size() == 1; }, 3000));
    QTRY_COMPARE_WITH_TIMEOUT(f.prompts.shown().size(), 1, 5000);
    QCOMPARE(f.prompts.shown().first().title, QStringLiteral("Error adding setup device"));
    QCOMPARE(f.prompts.shown().first().text,
             QStringLiteral("The addition was not finished: its window was closed before the service answered.\n\n"
                            "The device [DID 500] is on the service in no setup."));
    QTRY_COMPARE_WITH_TIMEOUT(f.sent("GET"), QStringList({"Devices?app_key=test-application-key&setup_id=3",
                                                           "SetupDevices?app_key=test-application-key&setup_id=3"}), 5000);
    // No POST for a setup device follows: once the window is gone, the chain starts no further
    // step.
    QCOMPARE(f.sent("POST"), QStringList({"Devices?app_key=test-application-key&setup_id=3"}));
    // The answer names device 500, but serve() keeps no records, so the lists read again do not
    // hold it and the store ends up without it.
    QVERIFY(!f.store->devices.deviceWithId(500));
}

// However the add dialog is closed (Close, the title bar, Esc), the tree
// shows what the store holds and the device added is current; the branches
// the user had opened stay open. A run that stored nothing leaves the tree
// as it was.
void TestSetupAddDeviceDialog::fromTheConfigureDialog_data()
{
    // `answer` is how the add dialog is closed by the script, and `escape` sends the key first,
    // while the dialog is still open. `add` false leaves the dialog without pressing Add.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("escape");
    QTest::addColumn<bool>("add");
    QTest::newRow("closed with Close") << int(QDialog::Accepted) << false << true;
    QTest::newRow("closed from the title bar") << int(QDialog::Rejected) << false << true;
    QTest::newRow("closed with Esc") << int(QDialog::Rejected) << true << true;
    QTest::newRow("nothing added, closed from the title bar") << int(QDialog::Rejected) << false << false;
}

void TestSetupAddDeviceDialog::fromTheConfigureDialog()
{
    QFETCH(int, answer);
    QFETCH(bool, escape);
    QFETCH(bool, add);
    SetupEditingFixture f;
    serve(f.service);
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("m_treeWidget"));
    // The user had opened every branch.
    tree->expandAll();
    QTreeWidgetItem *devicesBefore = dialog.m_devicesTreeWidgetItem;
    QStringList openBefore;
    // Notes each item that has children as a path of texts, such as "Devices/Sensors". Pointers
    // would not do, because the tree may make its items anew after the addition.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->childCount() > 0) {
            QStringList path;
            for (QTreeWidgetItem *item = *it; item; item = item->parent())
                path.prepend(item->text(0));
            openBefore.append(path.join(QLatin1Char('/')));
        }
    QVERIFY(!openBefore.isEmpty());
    // Kept as a pointer on purpose: if nothing was added, the same item has to be found
    // afterwards, which shows that the tree was not rebuilt.
    QTreeWidgetItem *firstSensor = itemAt(tree, "Devices/Sensors/Combo");
    // The tree's Add button acts on the current branch, so the devices branch has to be current
    // for the add-device dialog to open.
    tree->setCurrentItem(dialog.m_devicesTreeWidgetItem);
    f.prompts.answer(answer, [&](QDialog *addDialog) {
        if (add) {
            chooseText(addDialog, "m_newDeviceCategoryComboBox", "Sensors");
            childNamed<QPushButton>(addDialog, "m_addPushButton")->click();
            QVERIFY(QTest::qWaitFor([&] { return addDialogIdle(addDialog); }, 5000));
        }
        // Another record appended meanwhile (a load of all setup devices)
        // is not taken for the one added.
        f.store->setupDevices.add(SetupDevice(610, 3, 107, QStringLiteral("Appended")));
        if (escape)
            QTest::keyClick(addDialog, Qt::Key_Escape);
    });
    dialog.findChild<QToolButton *>("m_addToolButton")->click();
    for (QString const &path : qAsConst(openBefore))
        QVERIFY2(itemAt(tree, path) && itemAt(tree, path)->isExpanded(), qPrintable(path));
    if (add) {
        // The store got two setup devices while the dialog was open, 600 from the chain and 610
        // added by hand after it. The item made current has to be the one the dialog reported, not
        // the last one in the store.
        QCOMPARE(tree->currentItem(), itemAt(tree, "Devices/Sensors/Dendrometer [DID 500]"));
        QVERIFY(itemAt(tree, "Devices/Sensors/Appended"));
        QVERIFY(!dialog.findChild<QWidget *>("m_deviceWidget")->isHidden());
        return;
    }
    // Nothing came back: the tree is not made anew; what came meanwhile
    // shows at the next rebuild.
    QCOMPARE(dialog.m_devicesTreeWidgetItem, devicesBefore);
    QCOMPARE(itemAt(tree, "Devices/Sensors/Combo"), firstSensor);
    QCOMPARE(tree->currentItem(), devicesBefore);
    QVERIFY(!itemAt(tree, "Devices/Sensors/Appended"));
    // An explicit rebuild brings in the record that the tree had not shown, so it had been missing
    // from the tree and not from the store.
    dialog.treeWidgetUpdate();
    QVERIFY(itemAt(tree, "Devices/Sensors/Appended"));
}

// A chain the user cancelled and whose dialog was closed goes on: when it
// stores the device, the tree lists it, and the item and page the user went
// on to stay as they were.
void TestSetupAddDeviceDialog::lateChainShownInTheTree()
{
    SetupEditingFixture f;
    serve(f.service);
    // The naming step's answer comes late.
    QObject::connect(&f.service, &FakeService::requestReceived, &f.service, [&](FakeRequest const &r) {
        if (r.method == "PUT" && r.resource == QLatin1String("SetupDevices"))
            f.service.setFault(".*/SetupDevices", FakeFault{FakeFault::Delay, 600, 1});
    });
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("m_treeWidget"));
    tree->setCurrentItem(dialog.m_devicesTreeWidgetItem);
    f.prompts.answer(QDialog::Rejected, [&](QDialog *addDialog) {
        chooseText(addDialog, "m_newDeviceCategoryComboBox", "Sensors");
        childNamed<QLineEdit>(addDialog, "m_newDeviceNameLineEdit")->setText(QStringLiteral("Late stem"));
        childNamed<QPushButton>(addDialog, "m_addPushButton")->click();
        // Waits until the naming request has reached the service. Cancelled earlier, the chain
        // would be at another step and the delay would not be in place yet.
        QVERIFY(QTest::qWaitFor([&] { return !f.service.requestsTo(QStringLiteral("SetupDevices")).isEmpty()
                                                 && f.service.requestsTo(QStringLiteral("SetupDevices")).last().method == "PUT"; },
                                5000));
        // Cancelled, and the window closed.
        addDialog->findChild<QProgressDialog *>()->cancel();
    });
    dialog.findChild<QToolButton *>("m_addToolButton")->click();
    // The dialog is closed and the name's answer is still out, so the tree must not list the
    // device under that name yet.
    QVERIFY(!itemAt(tree, "Devices/Sensors/Late stem"));
    // The user goes on to a plant and opens the sensor network.
    tree->setCurrentItem(itemAt(tree, "Plants/Tree 1"));
    itemAt(tree, "Sensor Network")->setExpanded(true);
    QVERIFY(QTest::qWaitFor([&] { return itemAt(tree, "Devices/Sensors/Late stem") != nullptr; }, 5000));
    QCOMPARE(f.prompts.shown().last().text, QStringLiteral("Successfully added the device Late stem"));
    QCOMPARE(f.store->setupDevices.setupDeviceWithId(600)->Name, QStringLiteral("Late stem"));
    // Compared with the item found now, because the rebuild may have replaced the old one. The
    // plant's page has to stay in front as well.
    QCOMPARE(tree->currentItem(), itemAt(tree, "Plants/Tree 1"));
    QVERIFY(!dialog.findChild<QWidget *>("m_plantWidget")->isHidden());
    QVERIFY(itemAt(tree, "Sensor Network")->isExpanded());
}

// A step answered after the user cancelled and the dialog went (its
// configure dialog left without waiting): the store reads the setup's lists
// again and holds what the service holds, and a step that is not the end of
// its addition is told.
void TestSetupAddDeviceDialog::replyAfterTheDialogClosed_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("step");  // answered after the close
    QTest::addColumn<int>("status");    // 200; 500 after the service stored it; 403 unstored
    QTest::addColumn<int>("deviceId");
    QTest::addColumn<QString>("name");  // of the setup device in the store; "-" for none
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // The naming is the last step, so its success after the close completes the addition and no
    // box comes.
    QTest::newRow("new device, named") << "new" << "PUT SetupDevices" << 200 << 115 << "Late stem" << "" << "";
    QTest::newRow("new device, name taken, bare 500")
        << "new" << "PUT SetupDevices" << 500 << 115 << "Late stem" << "Error configuring setup device"
        << "The service could not carry out the request.\n\nThe device [DID 115] is in the setup without a name. The "
           "service may have stored the name all the same.";
    QTest::newRow("new device, name refused")
        << "new" << "PUT SetupDevices" << 403 << 115 << "" << "Error configuring setup device"
        << "The service did not store the change.\n\nThe device [DID 115] is in the setup without a name.";
    // The answered step went well, but the naming was still to come and is not sent after the
    // close. So the device stays without a name and that is told, although nothing failed on the
    // service.
    QTest::newRow("new device, type answered, never named")
        << "new" << "PUT Devices" << 200 << 115 << "" << "Error configuring setup device"
        << "The addition was not finished: its window was closed before the service answered.\n\nThe device "
           "[DID 115] is in the setup without a name.";
    QTest::newRow("existing device, added") << "existing" << "POST SetupDevices" << 200 << 107 << "Elsewhere" << "" << "";
    QTest::newRow("existing device, taken, bare 500")
        << "existing" << "POST SetupDevices" << 500 << 107 << "Elsewhere" << "Error adding setup device"
        << "The service could not carry out the request.\n\nNothing was added to the setup. The service may have "
           "added the device to the setup all the same; it shows there when the setup is loaded again.";
    // The refusal was stored nowhere, so the lists read again bring no setup device for 107, which
    // the "-" stands for.
    QTest::newRow("existing device, refused")
        << "existing" << "POST SetupDevices" << 403 << 107 << "-" << "Error adding setup device"
        << "The service did not store the change.\n\nNothing was added to the setup.";
}

void TestSetupAddDeviceDialog::replyAfterTheDialogClosed()
{
    QFETCH(QString, way);
    QFETCH(QString, step);
    QFETCH(int, status);
    QFETCH(int, deviceId);
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(QString, text);
    SetupEditingFixture f;
    int devicesMade = 0;
    serveStoring(f.service, &devicesMade, step, status);
    bool arrived = false;
    QObject::connect(&f.service, &FakeService::requestReceived, &f.service, [&](FakeRequest const &r) {
        // Acts once, on the step the row names, for example "PUT SetupDevices". The earlier steps
        // pass undelayed, and the reads of the same list after the close do not set another delay.
        if (arrived || QString::fromLatin1(r.method) + QLatin1Char(' ') + r.resource != step)
            return;
        arrived = true;
        f.service.setFault(QStringLiteral(".*/") + r.resource, FakeFault{FakeFault::Delay, 1500, 1});
    });
    // Made with new because closeBeforeTheAnswer() below takes the dialog away in the middle of
    // the chain.
    auto *dialog = new SetupAddDeviceDialog(nullptr, f.store.get(), f.setup(3));
    if (way == QLatin1String("existing")) {
        childNamed<QPushButton>(dialog, "m_existingDevicePushButton")->click();
    } else {
        chooseText(dialog, "m_newDeviceCategoryComboBox", "Sensors");
        childNamed<QLineEdit>(dialog, "m_newDeviceNameLineEdit")->setText(QStringLiteral("Late stem"));
    }
    childNamed<QPushButton>(dialog, "m_addPushButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(arrived, 5000);
    int const changes = f.closeBeforeTheAnswer(dialog);
    // The store holds what the service holds; what is not the end of the
    // addition is told.
    SetupDevice const *held = f.store->setupDevices.setupDeviceWithSetupIdAndDeviceId(3, deviceId);
    QCOMPARE(held ? held->Name : QStringLiteral("-"), name);
    QPair<QStringList, QStringList> const boxes = f.shownBoxes();
    QCOMPARE(boxes.first, title.isEmpty() ? QStringList() : QStringList({title}));
    QCOMPARE(boxes.second, text.isEmpty() ? QStringList() : QStringList({text}));
    // The step went once; the setup's lists were read again into the store.
    QCOMPARE(f.sent("GET"), QStringList({"Devices?app_key=test-application-key&setup_id=3",
                                         "SetupDevices?app_key=test-application-key&setup_id=3"}));
    // The step itself arrived before the close, so these lists cover what came after it: nothing
    // was written again and no further step was sent.
    QVERIFY(f.sent("PUT").isEmpty() && f.sent("POST").isEmpty());
    QCOMPARE(changes, 2);
}

// The setup configuration dialog's serial number edit of "Stem A" is lost
// (a bare 500, nothing stored) and goes again by itself; an addition breaks
// meanwhile and its read of the setup's devices is served before the edit
// is taken, but answered after: the store keeps the edit the service holds.
void TestSetupAddDeviceDialog::rereadKeepsAnEditSavedMeanwhile()
{
    SetupEditingFixture f;
    f.service.organisation.add(QStringLiteral("Devices"),
                               QStringLiteral("<Device Id=\"101\" Type=\"0\" DeviceTypeId=\"10\" SerialNumber=\"S-101\"></Device>"));
    bool readSeen = false;
    f.service.on("PUT", "^Devices$", [&](FakeRequest const &r, QRegularExpressionMatch const &) {
        // While the read of the devices has not been seen, each save of the edit gets a bare 500
        // and is not stored. Once it has been seen, the save is stored, so the edit is taken after
        // the read was served.
        return readSeen ? f.service.storeAnswerOf(r) : FakeResponse{500, QByteArray(), {}};
    });
    // The addition has to break at its first step with an answer that leaves open whether it was
    // stored, because that is what makes the dialog read the setup's lists again.
    f.service.on("POST", "^Devices$", [](FakeRequest const &, QRegularExpressionMatch const &) {
        return FakeResponse{500, QByteArray(), {}};
    });
    QObject::connect(&f.service, &FakeService::requestReceived, &f.service, [&](FakeRequest const &r) {
        // Reacts to the first read of the devices alone and holds its answer back for 2500 ms. In
        // that time the edit goes out again and is stored, so the answer that comes last carries
        // the older serial number.
        if (readSeen || r.method != "GET" || r.resource != QLatin1String("Devices"))
            return;
        readSeen = true;
        f.service.setFault(QStringLiteral(".*/Devices"), FakeFault{FakeFault::Delay, 2500, 1});
    });
    // Reads the serial number from the service's record, not from the store, and gives an empty
    // text if there is no record. The test polls it to learn when the edit has been taken.
    auto serialHeld = [&] {
        FakeOrganisation::Record const *record = f.service.organisation.record(QStringLiteral("Devices"), 101);
        return record ? QRegularExpression(QStringLiteral("SerialNumber=\"([^\"]*)\"")).match(record->xml).captured(1) : QString();
    };
    SetupConfigureDialog configure(f.store.get(), f.setup(3));
    configure.show();
    auto *tree = configure.findChild<QTreeWidget *>(QStringLiteral("m_treeWidget"));
    tree->setCurrentItem(itemAt(tree, "Devices/Sensors/Stem A"));
    auto *idLabel = childNamed<QLabel>(&configure, "m_deviceIdLabel");
    QString const label = idLabel->text();
    childNamed<QLineEdit>(&configure, "m_deviceSerialNumberLineEdit")->setText(QStringLiteral("S-101-X"));
    // The label's mark shows that the save has failed at least once, so the edit is waiting to be
    // sent again when the addition starts.
    QTRY_COMPARE_WITH_TIMEOUT(idLabel->text(), label + QStringLiteral(" (not saved)"), 4000);

    SetupAddDeviceDialog dialog(&configure, f.store.get(), f.setup(3));
    chooseText(&dialog, "m_newDeviceCategoryComboBox", "Sensors");
    childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
    // The order of these waits is the point of the test: the read has been served, then the edit
    // is stored on the service, and then the delayed answer has been dealt with.
    QTRY_VERIFY_WITH_TIMEOUT(readSeen, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(serialHeld(), QStringLiteral("S-101-X"), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(dialog.requestSender()->inFlight() == 0 && addDialogIdle(&dialog), 8000);
    QCOMPARE(f.sent("GET"), QStringList({"Devices?app_key=test-application-key&setup_id=3",
                                         "SetupDevices?app_key=test-application-key&setup_id=3"}));
    // The read's answer still says S-101. Had it been taken over as it came, the store would now
    // show the old number while the service holds S-101-X.
    QCOMPARE(f.store->devices.deviceWithId(101)->SerialNumber, QStringLiteral("S-101-X"));
    QTRY_COMPARE_WITH_TIMEOUT(idLabel->text(), label, 3000);
    QCOMPARE(serialHeld(), QStringLiteral("S-101-X"));
}

void TestSetupAddDeviceDialog::render()
{
    SetupEditingFixture f;
    // Adds a type with a long name to category 1, Sensors, so that the tip of the default name
    // needs more than one line.
    QVERIFY(f.store->parseCombinedReplies({SetupEditingFixture::reply(
        "DeviceTypesGet", "<DeviceTypes><DeviceType Id=\"14\" Name=\"Dendrometer with temperature and humidity probe\" "
                          "DeviceCategoryId=\"1\"></DeviceType></DeviceTypes>")}));
    SetupAddDeviceDialog dialog(nullptr, f.store.get(), f.setup(3));
    dialog.show();
    // The heights compared below exist only once the window has been laid out on the screen, so
    // the test waits until it is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    chooseText(&dialog, "m_newDeviceCategoryComboBox", "Sensors");
    chooseText(&dialog, "m_newDeviceTypeComboBox", "Dendrometer with temperature and humidity probe");
    QTest::qWait(20);
    savePng(&dialog, QStringLiteral("setupadddevicedialog_new"));
    // Each page's tip shows all its lines, a long type name's too.
    auto *tip = childNamed<QLabel>(&dialog, "m_newDeviceNameTipLabel");
    QVERIFY(tip->text().contains(QLatin1String("Dendrometer with temperature and humidity probe [DID]")));
    // On failure the message gives the label's height and the height its text needs at that width,
    // so the missing part can be read off.
    QVERIFY2(showsAllLines(tip), qPrintable(QStringLiteral("%1 < %2").arg(tip->height()).arg(tip->heightForWidth(tip->width()))));
    childNamed<QPushButton>(&dialog, "m_newCombinedDevicePushButton")->click();
    QTest::qWait(20);
    savePng(&dialog, QStringLiteral("setupadddevicedialog_combined"));
    // Each page has its own tip label and is laid out when it is shown, so the check is made after
    // switching to the page and a short pause.
    QVERIFY(showsAllLines(childNamed<QLabel>(&dialog, "m_newCombinedDeviceNameTipLabel")));
    childNamed<QPushButton>(&dialog, "m_existingDevicePushButton")->click();
    QTest::qWait(20);
    savePng(&dialog, QStringLiteral("setupadddevicedialog_existing"));
    QVERIFY(showsAllLines(childNamed<QLabel>(&dialog, "m_existingDeviceNameTipLabel")));
}

QTEST_MAIN(TestSetupAddDeviceDialog)
#include "test_setupadddevicedialog.moc"
