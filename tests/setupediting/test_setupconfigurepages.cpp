/*
 * Types, clicks and selects on the dialog's pages while a fake service answers, then compares the
 * requests, the store's records, the fields and the tree. An edit goes into the store and out as a
 * PUT of its record. PUTs of one record follow each other, and edits made while one is under way
 * are sent afterwards in their newest form only. A refusal takes field, store and tree back to the
 * last saved state unless a newer edit follows; a lost PUT leaves the edit in place, marked as not
 * saved. Handlers and faults have to be set before the edit whose answer they shape.
 */
#include "servicecall.h"
#include "setupconfiguredialog.h"
#include "setupeditingfixture.h"
#include "setuprequestsender.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

// The device, plant and model pages of the configure dialog: what a fill
// shows, the PUT each edit sends, the answers to those PUTs, and the
// recalculating write of a model when it is left or the window closes.
class TestSetupConfigurePages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Tests that shorten the requests' time limit give it back.
    void cleanup() { ServiceCall::setTransferTimeoutForTests(0); }
    void selectingSendsNothing();
    void deviceFill();
    void serialNumberKeystrokes();
    void deviceName_data();
    void deviceName();
    void altitudeText_data();
    void altitudeText();
    void plantEdits();
    void modelRecalculation_data();
    void modelRecalculation();
    void modelNameDefault();
    void refillAndTheCursor_data();
    void refillAndTheCursor();
    void refusedPutReportedOnce();
    void refusalInEitherForm_data();
    void refusalInEitherForm();
    void overtakenRefusalNotTold_data();
    void overtakenRefusalNotTold();
    void confirmedPutRefillsPage();
    void putsOfOneRecordInOrder();
    void lostPutFollowedByNewestEdit();
    void closedWithPutsWaiting();
    void render();

private:
    // Searches the whole tree of children by object name and type, and gives null if either does
    // not match.
    template<class T>
    static T *child(QObject *dialog, char const *name)
    {
        return dialog->findChild<T *>(QLatin1String(name));
    }
    static QTreeWidget *tree(SetupConfigureDialog &dialog) { return child<QTreeWidget>(&dialog, "m_treeWidget"); }
    // The check leaves this helper only: with an unknown path the failure is recorded, the
    // selection stays as it was, and the calling test goes on.
    static void select(SetupConfigureDialog &dialog, QString const &path)
    {
        QTreeWidgetItem *item = itemAt(tree(dialog), path);
        QVERIFY2(item, qPrintable(path));
        tree(dialog)->setCurrentItem(item);
    }
    // Every PUT answered as stored, echoing the record's Id.
    static void acknowledge(FakeService &service, QByteArray error = "0")
    {
        // Dropping the last letter turns a list name into the name of its record, such as
        // "SetupPlants" into "SetupPlant"; the reply's list is then "SetupPlantsPut".
        for (QString resource : {"Devices", "SetupDevices", "Plants", "SetupPlants", "SetupModels"}) {
            QString const element = resource.left(resource.size() - 1);
            // Both ends of the pattern are anchored, since "Devices" is also part of
            // "SetupDevices" and "Plants" of "SetupPlants". The names and the error are captured
            // by copy because the handler outlives this call. A second acknowledge() has to win
            // over the first: refusedPutReportedOnce relies on that to turn refusals into
            // acceptance.
            service.on("PUT", "^" + resource + "$", [=](FakeRequest const &r, QRegularExpressionMatch const &) {
                // The reply holds just the Id and Error, so the dialog has to keep its own values
                // for every attribute the reply does not mention.
                QString const id = QRegularExpression("<" + element + " Id=\"(-?\\d+)\"").match(QString::fromUtf8(r.body)).captured(1);
                return FakeService::ok(SetupEditingFixture::reply(
                    resource.toUtf8() + "Put", "<" + element.toUtf8() + " Id=\"" + id.toUtf8() + "\" Error=\"" + error + "\"></"
                                                   + element.toUtf8() + ">"));
            });
        }
    }
    // Gives the bodies in the order they arrived. The resource is compared as a whole, so asking
    // for "Devices" leaves "SetupDevices" out.
    static QList<QByteArray> bodies(SetupEditingFixture &f, QString const &resource)
    {
        QList<QByteArray> result;
        for (FakeRequest const &r : f.service.requests())
            if (r.method == "PUT" && r.resource == resource)
                result << r.body;
        return result;
    }
    // Counts requests that have arrived, answered or not, and is also satisfied by more than
    // count. Tests that expect an exact number therefore wait a little longer afterwards and
    // compare the full list, so that a surplus request shows.
    static bool settled(SetupEditingFixture &f, int count)
    {
        return QTest::qWaitFor([&] { return f.service.requests().size() >= count; }, 5000);
    }
    // One key at a time, each once the write before it has been answered:
    // every keystroke then has its own PUT.
    static void typeSlowly(SetupConfigureDialog &dialog, QLineEdit *field, QString const &text)
    {
        for (QChar c : text) {
            QTest::keyClicks(field, QString(c));
            QVERIFY(QTest::qWaitFor([&] { return dialog.m_sender->inFlight() == 0 && dialog.m_sender->waiting() == 0; }, 5000));
        }
    }
};

// Has no blank at its end. The bodies compared below have one between the declaration and the
// list, so the expected texts bring it themselves as " <".
static QByteArray const declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

void TestSetupConfigurePages::selectingSendsNothing()
{
    SetupEditingFixture f;
    acknowledge(f.service);
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    // The path before the last opens the model page and the last one leaves it for a plain branch,
    // so this also covers that leaving an unedited model triggers no recalculating write.
    for (QString path : {"Devices/Sensors/Stem B", "Plants/Tree 1", "Plants/Tree 1/Stem B", "Sensor Network/Gate",
                         "Sensor Network/Gate/Node1/Stem A", "Models/Water model", "Devices"})
        select(dialog, path);
    // A request that must not come cannot be waited for, so it gets 200 ms in which to appear.
    QTest::qWait(200);
    QVERIFY(f.service.requests().isEmpty());
}

void TestSetupConfigurePages::deviceFill()
{
    SetupEditingFixture f;
    Device *device = f.store->devices.deviceWithId(100);
    device->SerialNumber = QStringLiteral("SN-7");
    // The tags have to come back unchanged from toPlainText(), which shows that the description
    // was set as plain text and not read as HTML.
    device->Description = QStringLiteral("<b>not bold</b>");
    // Lies beyond the spin box's range: the box shows its maximum of 90, while the store must
    // still hold 123.4 afterwards. The fill may not write the limited value back.
    device->LocationLatitude = 123.4;
    device->LocationLongitude = 5.25;
    // Nine digits, because formatting with the usual six would show 12.3457 in the field.
    device->LocationAltitude = 12.3456789;
    SetupDevice *setupDevice = f.store->setupDevices.setupDeviceWithId(200);
    // The three lists run in parallel. Index 0 gives "Other" and "There", which the tooltip joins
    // as "Other (There)".
    setupDevice->alsoInSetupIds = {4, 5};
    setupDevice->alsoInSetupNames = QStringList({"Other", "Third"});
    setupDevice->alsoInSetupDeviceNames = QStringList({"There", "Yonder"});
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    // A plant device shows the page of the mounted device.
    select(dialog, "Plants/Tree 1/Stem B");
    // This test does not show the dialog, so isVisible() would be false for every widget;
    // isHidden() still tells which ones the dialog has hidden itself.
    QVERIFY(!child<QWidget>(&dialog, "m_deviceWidget")->isHidden());
    QCOMPARE(child<QLineEdit>(&dialog, "m_deviceNameLineEdit")->text(), QStringLiteral("Stem B"));
    QCOMPARE(child<QLabel>(&dialog, "m_deviceIdLabel")->text(), QStringLiteral("DID 100"));
    QCOMPARE(child<QLineEdit>(&dialog, "m_deviceSerialNumberLineEdit")->text(), QStringLiteral("SN-7"));
    QCOMPARE(child<QTextEdit>(&dialog, "m_deviceDescriptionTextEdit")->toPlainText(), QStringLiteral("<b>not bold</b>"));
    QCOMPARE(child<QDoubleSpinBox>(&dialog, "m_deviceLocationLatitudeSpinBox")->value(), 90.0);
    QCOMPARE(child<QDoubleSpinBox>(&dialog, "m_deviceLocationLongitudeSpinBox")->value(), 5.25);
    QCOMPARE(child<QLineEdit>(&dialog, "m_deviceLocationAltitudeLineEdit")->text(), QStringLiteral("12.3456789"));
    QCOMPARE(device->LocationLatitude, 123.4);
    QString const tip = QStringLiteral("This device is also used in other setups:\n - Other (There)\n - Third (Yonder)\n"
                                       "Changing this property will also affect these setups.");
    for (char const *marker : {"m_deviceSerialNumberAlsoInLabel", "m_deviceDescriptionAlsoInLabel",
                               "m_deviceLocationAlsoInLabel", "m_deviceTransformationsAlsoInLabel"}) {
        QVERIFY2(!child<QLabel>(&dialog, marker)->isHidden(), marker);
        QCOMPARE(child<QLabel>(&dialog, marker)->toolTip(), tip);
    }
    // The channels part is hidden for this device, its marker included, although the device is
    // shared with other setups.
    QVERIFY(child<QLabel>(&dialog, "m_deviceChannelsAlsoInLabel")->isHidden());
    QVERIFY(child<QWidget>(&dialog, "m_deviceChannelsWidget")->isHidden());
    // A device of this setup only shows no markers.
    select(dialog, "Devices/Sensors/Stem A");
    QVERIFY(child<QLabel>(&dialog, "m_deviceSerialNumberAlsoInLabel")->isHidden());
}

void TestSetupConfigurePages::serialNumberKeystrokes()
{
    SetupEditingFixture f;
    acknowledge(f.service);
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, "Devices/Sensors/Stem A");
    QTest::keyClicks(child<QLineEdit>(&dialog, "m_deviceSerialNumberLineEdit"), QStringLiteral("abc"));
    // The keys come faster than the first answer: only the newest edit
    // follows the PUT under way.
    QVERIFY(settled(f, 2));
    QTest::qWait(200);
    QCOMPARE(f.sent("PUT"), QStringList({"Devices?app_key=test-application-key&setup_id=3", "Devices?app_key=test-application-key&setup_id=3"}));
    QList<QByteArray> const sent = bodies(f, QStringLiteral("Devices"));
    QStringList serials;
    for (QByteArray const &body : sent) {
        QVERIFY2(body.startsWith(declaration + " <Devices><Device Id=\"101\""), body.constData());
        QVERIFY(body.endsWith("</Devices>"));
        serials << QRegularExpression("SerialNumber=\"([^\"]*)\"").match(QString::fromUtf8(body)).captured(1);
    }
    // "ab" is missing because it was still waiting when the third key came, and "abc" took its
    // place.
    QCOMPARE(serials, QStringList({"a", "abc"}));
    QCOMPARE(f.store->devices.deviceWithId(101)->SerialNumber, QStringLiteral("abc"));
}

void TestSetupConfigurePages::deviceName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("body");  // empty: nothing is sent
    QTest::addColumn<QString>("shown");
    // Emptying the name yields a default with the device's id and not the setup device's: setup
    // device 200 holds device 100, so the name becomes "Dendrometer [DID 100]".
    QTest::newRow("default of a normal device") << "Devices/Sensors/Stem B" << ""
        << QByteArray(" <SetupDevices><SetupDevice Id=\"200\" SetupId=\"3\" DeviceId=\"100\" Name=\"Dendrometer [DID 100]\">\n</SetupDevice>\n</SetupDevices>")
        << "Dendrometer [DID 100]";
    QTest::newRow("default of a combined device") << "Devices/Sensors/Combo" << ""
        << QByteArray(" <SetupDevices><SetupDevice Id=\"204\" SetupId=\"3\" DeviceId=\"104\" Name=\"Combined device [DID 104]\">\n</SetupDevice>\n</SetupDevices>")
        << "Combined device [DID 104]";
    // A single blank counts as a name. It is sent and shown untrimmed, and no default replaces it.
    QTest::newRow("one blank") << "Devices/Sensors/Stem B" << " "
        << QByteArray(" <SetupDevices><SetupDevice Id=\"200\" SetupId=\"3\" DeviceId=\"100\" Name=\" \">\n</SetupDevice>\n</SetupDevices>")
        << " ";
}

void TestSetupConfigurePages::deviceName()
{
    QFETCH(QString, path);
    QFETCH(QString, typed);
    QFETCH(QByteArray, body);
    QFETCH(QString, shown);
    SetupEditingFixture f;
    acknowledge(f.service);
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, path);
    // setText() changes the field in one step, so a single PUT is expected where typing could
    // cause several.
    child<QLineEdit>(&dialog, "m_deviceNameLineEdit")->setText(typed);
    QVERIFY(settled(f, 1));
    QCOMPARE(f.sent("PUT"), QStringList({"SetupDevices?app_key=test-application-key&setup_id=3"}));
    QCOMPARE(f.service.requests().first().body, declaration + body);
    QCOMPARE(child<QLineEdit>(&dialog, "m_deviceNameLineEdit")->text(), shown);
    // Every item of the setup device takes the name: under Devices and on the plant.
    QVERIFY(tree(dialog)->currentItem()->text(0) == shown);
    // Stem B also sits on the plant and under the gateway, so its new name is looked for there
    // too. For the combined device the selected item is the only one checked.
    if (path.endsWith("Stem B")) {
        QVERIFY(itemAt(tree(dialog), "Plants/Tree 1/" + shown));
        QVERIFY(itemAt(tree(dialog), "Sensor Network/Gate/" + shown));
    }
}

void TestSetupConfigurePages::altitudeText_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("sent");
    // A text that is not a number sends nothing.
    const QStringList device = {"Devices/Sensors/Stem A", "m_deviceLocationAltitudeLineEdit", "Devices", "LocationAltitude"};
    const QStringList plant = {"Plants/Tree 1", "m_plantLocationAltitudeLineEdit", "Plants", "LocationAltitude"};
    const QStringList height = {"Plants/Tree 1", "m_plantHeightLineEdit", "Plants", "Height"};
    const QStringList length = {"Plants/Tree 1", "m_plantLengthLineEdit", "Plants", "Length"};
    // Four fields with two texts each make eight rows; the fields differ in page and attribute but
    // must treat the same text alike.
    for (QStringList const &row : {device, plant, height, length}) {
        // Typed key by key, the field passes through "1", "12", "12," and "12,5". Only the first
        // two are numbers, so the service gets 1 and 12.
        QTest::addRow("%s comma", qPrintable(row.at(1))) << row.at(0) << row.at(1) << row.at(2) << row.at(3) << "12,5" << QStringList({"1", "12"});
        // Here the steps are "1", "1e" and "1e3". The middle one is not a number, and the last is
        // sent as its value, 1000, not as the typed text.
        QTest::addRow("%s exponent", qPrintable(row.at(1))) << row.at(0) << row.at(1) << row.at(2) << row.at(3) << "1e3" << QStringList({"1", "1000"});
    }
}

void TestSetupConfigurePages::altitudeText()
{
    QFETCH(QString, path);
    QFETCH(QString, field);
    QFETCH(QString, resource);
    QFETCH(QString, attribute);
    QFETCH(QString, typed);
    QFETCH(QStringList, sent);
    SetupEditingFixture f;
    acknowledge(f.service);
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, path);
    auto *edit = child<QLineEdit>(&dialog, qPrintable(field));
    // Emptied, the field is not 0: nothing goes out.
    edit->selectAll();
    // Emptying the field is a change too, so this tests that the edit is held back and not sent as
    // 0.
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(edit->text(), QString());
    QTest::qWait(300);
    QCOMPARE(bodies(f, resource).size(), 0);
    // Each number needs its own PUT for the list below to be exact; at full speed a waiting value
    // would give way to the next one.
    typeSlowly(dialog, edit, typed);
    QVERIFY(settled(f, sent.size()));
    QTest::qWait(200);
    QStringList values;
    for (QByteArray const &body : bodies(f, resource))
        values << QRegularExpression(attribute + QStringLiteral("=\"([^\"]*)\"")).match(QString::fromUtf8(body)).captured(1);
    QCOMPARE(values, sent);
    QCOMPARE(edit->text(), typed);
    // Of the two texts only "12,5" ends as something that is not a number, so it alone turns the
    // field red and adds the note to the tooltip.
    QCOMPARE(edit->styleSheet().contains(QLatin1String("red")), typed == QLatin1String("12,5"));
    QCOMPARE(edit->toolTip().contains(QLatin1String("Not a number")), typed == QLatin1String("12,5"));
    // Shown again, the field holds the last number, unmarked.
    select(dialog, "Devices/Sensors/Stem B");
    // Coming back fills the page from the store, which did not take the rejected text: "12,5"
    // comes back as 12, and "1e3" as 1000.
    select(dialog, path);
    QCOMPARE(edit->text(), sent.last());
    QVERIFY(!edit->styleSheet().contains(QLatin1String("red")));
    QVERIFY(!edit->toolTip().contains(QLatin1String("Not a number")));
}

void TestSetupConfigurePages::plantEdits()
{
    SetupEditingFixture f;
    acknowledge(f.service);
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, "Plants/Tree 1");
    QVERIFY(!child<QWidget>(&dialog, "m_plantWidget")->isHidden());
    QCOMPARE(child<QLabel>(&dialog, "m_plantIdLabel")->text(), QStringLiteral("Id: 30"));
    QCOMPARE(child<QComboBox>(&dialog, "m_plantTypeComboBox")->currentText(), QStringLiteral("Oak - Quercus"));
    auto *name = child<QLineEdit>(&dialog, "m_plantNameLineEdit");
    // Puts the cursor behind the text without selecting it, so the key 2 makes "Tree 12" out of
    // "Tree 1".
    name->end(false);
    QTest::keyClick(name, Qt::Key_2);
    QVERIFY(settled(f, 1));
    // The name is part of the setup plant, whose PUT has no setup_id in its query; the PUT of the
    // plant itself, further down, does.
    QCOMPARE(f.sent("PUT"), QStringList({"SetupPlants?app_key=test-application-key"}));
    QCOMPARE(f.service.requests().first().body,
             declaration + " <SetupPlants><SetupPlant Id=\"40\" SetupId=\"3\" PlantId=\"30\" Name=\"Tree 12\"></SetupPlant>\n</SetupPlants>");
    QVERIFY(itemAt(tree(dialog), "Plants/Tree 12"));

    // Empties the log, so the counts below start at zero and the name's PUT is not among them.
    f.service.clearRequests();
    auto *height = child<QLineEdit>(&dialog, "m_plantHeightLineEdit");
    height->clear();
    QVERIFY(QTest::qWaitFor([&] { return dialog.m_sender->inFlight() == 0; }, 5000));
    typeSlowly(dialog, height, QStringLiteral("25"));
    QVERIFY(settled(f, 2));
    QTest::qWait(200);
    QStringList heights;
    for (QByteArray const &body : bodies(f, QStringLiteral("Plants"))) {
        QVERIFY2(body.startsWith(declaration + " <Plants><Plant Id=\"30\""), body.constData());
        // The blank before Height keeps the pattern from matching an attribute whose name merely
        // ends in Height.
        heights << QRegularExpression(" Height=\"([^\"]*)\"").match(QString::fromUtf8(body)).captured(1);
    }
    // The emptied field is not 0: only the numbers go out.
    QCOMPARE(heights, QStringList({"2", "25"}));
    QCOMPARE(f.sent("PUT"), QStringList({"Plants?app_key=test-application-key&setup_id=3", "Plants?app_key=test-application-key&setup_id=3"}));
}

void TestSetupConfigurePages::modelRecalculation_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("queries");
    // A change that affects the results goes out twice: with recalculate=0 when it is made, and
    // with recalculate=1 when the model is left or the dialog ends. A new description needs no
    // recalculation, so its row expects the first PUT alone.
    QStringList const flushed({"SetupModels?app_key=test-application-key&recalculate=0",
                               "SetupModels?app_key=test-application-key&recalculate=1"});
    QTest::newRow("another item selected") << "select" << flushed;
    QTest::newRow("close button") << "close" << flushed;
    QTest::newRow("escape") << "escape" << flushed;
    QTest::newRow("description only") << "description" << QStringList({"SetupModels?app_key=test-application-key&recalculate=0"});
}

void TestSetupConfigurePages::modelRecalculation()
{
    QFETCH(QString, how);
    QFETCH(QStringList, queries);
    SetupEditingFixture f;
    acknowledge(f.service);
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    dialog.show();
    select(dialog, "Models/Water model");
    QVERIFY(!child<QWidget>(&dialog, "m_modelWidget")->isHidden());
    QCOMPARE(child<QLabel>(&dialog, "m_modelIdLabel")->text(), QStringLiteral("MID 300"));
    if (how == "description")
        child<QTextEdit>(&dialog, "m_modelDescriptionTextEdit")->setPlainText(QStringLiteral("dry"));
    else
        child<QCheckBox>(&dialog, "m_modelSimulationCheckBox")->click();
    // The description row leaves the model as well. Its missing second PUT is therefore due to
    // what was edited, not to staying on the page.
    if (how == "select" || how == "description")
        select(dialog, "Devices");
    else if (how == "close")
        dialog.close();
    else
        QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(settled(f, queries.size()));
    QTest::qWait(100);
    QCOMPARE(f.sent("PUT"), queries);
    for (QByteArray const &body : bodies(f, QStringLiteral("SetupModels")))
        QVERIFY2(body.startsWith(declaration + " <SetupModels><SetupModel Id=\"300\" SetupId=\"3\" ModelId=\"1\" Name=\"Water model\""),
                 body.constData());
    if (how != "description")
        QVERIFY(bodies(f, QStringLiteral("SetupModels")).last().contains("CalculateSimulation=\"1\""));
    // Leaving again sends nothing more.
    select(dialog, "Plants");
    // After close and Escape the dialog object still exists and is only hidden, so the selection
    // can change once more in each row. It must find no recalculation left to send.
    QTest::qWait(100);
    QCOMPARE(f.sent("PUT").size(), queries.size());
}

void TestSetupConfigurePages::modelNameDefault()
{
    SetupEditingFixture f;
    acknowledge(f.service);
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, "Models/Water model");
    // The default takes the place of the empty text before anything is sent: the first PUT already
    // carries "Water [MID 300]", built with the id of the model.
    child<QLineEdit>(&dialog, "m_modelNameLineEdit")->clear();
    QVERIFY(settled(f, 1));
    QCOMPARE(child<QLineEdit>(&dialog, "m_modelNameLineEdit")->text(), QStringLiteral("Water [MID 300]"));
    QVERIFY(itemAt(tree(dialog), "Models/Water [MID 300]"));
    QVERIFY(f.service.requests().first().body.contains("Name=\"Water [MID 300]\""));
}

void TestSetupConfigurePages::refillAndTheCursor_data()
{
    // kept tells whether the cursor must stay where it was or end up behind the last character.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("kept");
    QTest::newRow("plant name") << "Plants/Tree 1" << "m_plantNameLineEdit" << true;
    QTest::newRow("model name") << "Models/Water model" << "m_modelNameLineEdit" << true;
    // The device page sets its name plainly: the cursor goes to the end.
    QTest::newRow("device name") << "Devices/Sensors/Stem B" << "m_deviceNameLineEdit" << false;
}

// A page filled again while the user types: the name field keeps its
// cursor where the page says so, and the fill sends nothing.
void TestSetupConfigurePages::refillAndTheCursor()
{
    QFETCH(QString, path);
    QFETCH(QString, edit);
    QFETCH(bool, kept);
    SetupEditingFixture f;
    acknowledge(f.service);
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, path);
    auto *name = child<QLineEdit>(&dialog, edit.toLatin1().constData());
    QVERIFY(name->text().size() > 3);
    // With more than three characters in the field, position 2 is neither the start nor the end,
    // so a cursor that was moved cannot look like one that was kept.
    name->setCursorPosition(2);
    f.service.clearRequests();
    // Calls the page's fill directly with an unchanged record, so any request that follows could
    // come only from the fill itself.
    if (path.startsWith(QLatin1String("Plants/")))
        dialog.setupPlantUpdateGui(f.store->setupPlants.setupPlantWithId(40));
    else if (path.startsWith(QLatin1String("Models/")))
        dialog.setupModelUpdateGui(f.store->setupModels.setupModelWithId(300));
    else
        dialog.deviceUpdateGui(f.store->setupDevices.setupDeviceWithId(200));
    QCOMPARE(name->cursorPosition(), kept ? 2 : name->text().size());
    QTest::qWait(200);
    QVERIFY(f.service.requests().isEmpty());
}

void TestSetupConfigurePages::refusedPutReportedOnce()
{
    SetupEditingFixture f;
    acknowledge(f.service, "1");
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, "Plants/Tree 1");
    auto *name = child<QLineEdit>(&dialog, "m_plantNameLineEdit");
    name->end(false);
    // Two keys lead to two PUTs and both are refused. The first refusal is overtaken by the second
    // edit, so one prompt is expected for the two.
    QTest::keyClicks(name, QStringLiteral("xy"));
    QVERIFY(settled(f, 2));
    QTRY_COMPARE(f.prompts.shown().size(), 1);
    // The line above is content as soon as one prompt is there; the extra wait gives a second one
    // time to appear before the count is taken again.
    QTest::qWait(200);
    QCOMPARE(f.prompts.shown().size(), 1);
    QCOMPARE(f.prompts.shown().first().title, QStringLiteral("Change not saved"));
    // The plant as the tree names it once put back, not a resource and an
    // id; told for the newest write only.
    QCOMPARE(f.prompts.shown().first().text,
             QStringLiteral("The service did not store the change of the plant \"Tree 1\"; it is shown as last saved."));
    QCOMPARE(child<QLabel>(&dialog, "m_plantIdLabel")->text(), QStringLiteral("Id: 30 (not saved)"));
    // The store, the field and the tree hold the name as last saved.
    QCOMPARE(f.store->setupPlants.setupPlantWithId(40)->Name, QStringLiteral("Tree 1"));
    QCOMPARE(name->text(), QStringLiteral("Tree 1"));
    QVERIFY(itemAt(tree(dialog), "Plants/Tree 1"));

    // Accepted at last: the mark goes.
    acknowledge(f.service, "0");
    // A new edit of the same plant is what clears the mark; nothing is sent again on its own after
    // a refusal.
    QTest::keyClick(name, Qt::Key_Z);
    QTRY_COMPARE(child<QLabel>(&dialog, "m_plantIdLabel")->text(), QStringLiteral("Id: 30"));
    // Still the prompt from the refusal: a stored change is not announced.
    QCOMPARE(f.prompts.shown().size(), 1);
}

// A PUT refused with an Error attribute on its record, or with a 403 and an
// Error element and no record, ends alike: the record as last saved in the
// store, the field and the tree, its Id marked "(not saved)", one box.
void TestSetupConfigurePages::refusalInEitherForm_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<bool>("element");
    struct Row
    {
        char const *name, *path, *field, *typed, *resource, *label, *saved;
    };
    // The last column is the field's text before the edit, to which a refusal must return: empty
    // for the serial number, 0 for the height.
    Row const rows[] = {
        {"device name", "Devices/Sensors/Stem A", "m_deviceNameLineEdit", "x", "SetupDevices", "DID 101", "Stem A"},
        {"serial number", "Devices/Sensors/Stem A", "m_deviceSerialNumberLineEdit", "x", "Devices", "DID 101", ""},
        {"plant name", "Plants/Tree 1", "m_plantNameLineEdit", "x", "SetupPlants", "Id: 30", "Tree 1"},
        {"plant height", "Plants/Tree 1", "m_plantHeightLineEdit", "5", "Plants", "Id: 30", "0"},
        {"model name", "Models/Water model", "m_modelNameLineEdit", "x", "SetupModels", "MID 300", "Water model"},
    };
    // Runs each of the five fields with both forms of refusal, which gives ten rows.
    for (Row const &row : rows)
        for (bool element : {false, true})
            QTest::newRow(qPrintable(QString::fromLatin1(row.name) + (element ? " 403 and Error" : " Error attribute")))
                << row.path << row.field << row.typed << row.resource << row.label << row.saved << element;
}

void TestSetupConfigurePages::refusalInEitherForm()
{
    QFETCH(QString, path);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, resource);
    QFETCH(QString, label);
    QFETCH(QString, saved);
    QFETCH(bool, element);
    SetupEditingFixture f;
    acknowledge(f.service, "1");
    // Registered after acknowledge() for the same pattern, so the test relies on the later handler
    // being used. The other resources keep the refusal by attribute.
    if (element)
        f.service.on("PUT", "^" + resource + "$", [resource](FakeRequest const &, QRegularExpressionMatch const &) {
            return FakeService::error(403, QStringLiteral("Not allowed"), QLatin1Char('/') + resource);
        });
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, path);
    auto *edit = child<QLineEdit>(&dialog, field.toLatin1().constData());
    QVERIFY(edit);
    edit->end(false);
    // In the height field the key lands behind the shown 0. "05" reads as the number 5, which
    // differs from the stored value, so this row sends a PUT too.
    QTest::keyClicks(edit, typed);
    QVERIFY(settled(f, 1));
    QTRY_COMPARE(f.prompts.shown().size(), 1);
    QTest::qWait(200);
    QCOMPARE(f.prompts.shown().size(), 1);
    QCOMPARE(f.prompts.shown().first().kind, Prompt::Kind::Critical);
    QCOMPARE(f.prompts.shown().first().title,
             element ? QStringLiteral("Quorvane Webservice Error") : QStringLiteral("Change not saved"));
    if (element)
        QCOMPARE(f.prompts.shown().first().text, "Not allowed\n(@ /" + resource + ")");

    // As last saved: the field, the store and the tree.
    QCOMPARE(edit->text(), saved);
    QString stored;
    // Reads the record that belongs to the row's path: setup device 201 and device 101 are Stem A,
    // setup plant 40 and plant 30 are Tree 1, and model 300 is the water model.
    if (resource == QLatin1String("SetupDevices"))
        stored = f.store->setupDevices.setupDeviceWithId(201)->Name;
    else if (resource == QLatin1String("Devices"))
        stored = f.store->devices.deviceWithId(101)->SerialNumber;
    else if (resource == QLatin1String("SetupPlants"))
        stored = f.store->setupPlants.setupPlantWithId(40)->Name;
    else if (resource == QLatin1String("Plants"))
        stored = QString::number(f.store->plants.plantWithId(30)->Height);
    else
        stored = f.store->setupModels.setupModelWithId(300)->Name;
    QCOMPARE(stored, saved);
    QVERIFY(itemAt(tree(dialog), path));
    // Taking the name back must leave the selection on the same item, or the page would show
    // another record than the one refused.
    QCOMPARE(tree(dialog)->currentItem(), itemAt(tree(dialog), path));
    // The start of the label tells the page: DID for a device, MID for a model, and otherwise a
    // plant.
    QCOMPARE(child<QLabel>(&dialog, label.startsWith(QLatin1String("DID")) ? "m_deviceIdLabel"
                                    : label.startsWith(QLatin1String("MID")) ? "m_modelIdLabel" : "m_plantIdLabel")
                 ->text(),
             label + QStringLiteral(" (not saved)"));
}

// The first keystroke's PUT is refused while the second one waits, and the
// second is stored: nothing is told, and the store, the field, the tree and
// the service hold the newer text.
void TestSetupConfigurePages::overtakenRefusalNotTold_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("errorElement");
    for (bool errorElement : {false, true}) {
        QString const form = errorElement ? QStringLiteral(", 403 and Error") : QStringLiteral(", Error attribute");
        QTest::newRow(qPrintable("plant name" + form)) << "Plants/Tree 1" << "m_plantNameLineEdit" << "SetupPlants"
                                                       << "SetupPlant" << "Id: 30" << errorElement;
        QTest::newRow(qPrintable("serial number" + form)) << "Devices/Sensors/Stem A" << "m_deviceSerialNumberLineEdit"
                                                          << "Devices" << "Device" << "DID 101" << errorElement;
    }
}

void TestSetupConfigurePages::overtakenRefusalNotTold()
{
    QFETCH(QString, path);
    QFETCH(QString, field);
    QFETCH(QString, resource);
    QFETCH(QString, element);
    QFETCH(QString, label);
    QFETCH(bool, errorElement);
    SetupEditingFixture f;
    // Shared by reference: the handler uses it to refuse the first PUT only, and the test to see
    // that the second one was handled.
    int puts = 0;
    f.service.on("PUT", "^" + resource + "$", [&](FakeRequest const &r, QRegularExpressionMatch const &) {
        QString const record = FakeOrganisation::bodyRecords(r.body).value(0);
        QByteArray const id = QByteArray::number(FakeOrganisation::idOf(record));
        if (++puts == 1) {
            if (errorElement)
                return FakeService::error(403, QStringLiteral("Not allowed"), QLatin1Char('/') + resource);
            return FakeService::ok(SetupEditingFixture::reply(resource.toUtf8() + "Put", "<" + element.toUtf8() + " Id=\"" + id
                                                                  + "\" Error=\"1\"></" + element.toUtf8() + ">"));
        }
        // Only PUTs after the first reach the service's own records, so the record read at the end
        // shows which text was stored.
        f.service.organisation.put(resource, record);
        return FakeService::ok(SetupEditingFixture::reply(resource.toUtf8() + "Put", "<" + element.toUtf8() + " Id=\"" + id
                                                              + "\" Error=\"0\"></" + element.toUtf8() + ">"));
    });
    // The first answer comes late: the second keystroke's PUT waits for it.
    f.service.setFault(".*/" + resource, FakeFault{FakeFault::Delay, 300, 1});
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, path);
    auto *edit = child<QLineEdit>(&dialog, field.toLatin1().constData());
    // Worked out before typing from the shown text, "Tree 1" becoming "Tree 1xy", so it does not
    // depend on what the answers do to the field.
    QString const typed = edit->text() + QStringLiteral("xy");
    edit->end(false);
    QTest::keyClicks(edit, QStringLiteral("xy"));
    // puts reaches 2 while the second answer is still to come, so the sender must also have
    // nothing in flight before the page is compared.
    QVERIFY(QTest::qWaitFor([&] { return puts == 2 && dialog.m_sender->inFlight() == 0; }, 5000));
    QTest::qWait(200);
    QCOMPARE(f.prompts.shown().size(), 0);
    QCOMPARE(edit->text(), typed);
    QString stored;
    if (resource == QLatin1String("SetupPlants")) {
        stored = f.store->setupPlants.setupPlantWithId(40)->Name;
        QVERIFY(itemAt(tree(dialog), "Plants/" + typed));
    } else {
        stored = f.store->devices.deviceWithId(101)->SerialNumber;
    }
    QCOMPARE(stored, typed);
    FakeOrganisation::Record const *held = f.service.organisation.record(resource, resource == QLatin1String("SetupPlants") ? 40 : 101);
    QVERIFY(held);
    // The quotes make the match cover a whole attribute value, so a longer text that merely
    // contains the typed one does not pass.
    QVERIFY2(held->xml.contains("\"" + typed + "\""), qPrintable(held->xml));
    // The plain label, without "(not saved)": the first refusal leaves no mark once the newer text
    // is stored.
    QCOMPARE(child<QLabel>(&dialog, label.startsWith(QLatin1String("DID")) ? "m_deviceIdLabel" : "m_plantIdLabel")->text(),
             label);
}

void TestSetupConfigurePages::confirmedPutRefillsPage()
{
    SetupEditingFixture f;
    // The reply sets a start date that the click on the calibration box did not, so the page can
    // show it only by filling itself from the answer.
    f.service.on("PUT", "^SetupModels$", [](FakeRequest const &, QRegularExpressionMatch const &) {
        return FakeService::ok(SetupEditingFixture::reply(
            "SetupModelsPut", "<SetupModel Id=\"300\" SetupId=\"3\" ModelId=\"1\" Name=\"Water model\" Error=\"0\""
                              " StartDateTime=\"2024-02-01 00:00:00\" CalculateCalibration=\"1\"></SetupModel>"));
    });
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, "Models/Water model");
    // The button is off while calibration is off. This gives the wait after the click a change to
    // observe.
    QVERIFY(!child<QToolButton>(&dialog, "m_modelCalibrationEditToolButton")->isEnabled());
    child<QCheckBox>(&dialog, "m_modelCalibrationCheckBox")->click();
    QTRY_VERIFY(child<QToolButton>(&dialog, "m_modelCalibrationEditToolButton")->isEnabled());
    // Together with the ticked start box below, this shows that the answer's values reached both
    // the store and the page.
    QCOMPARE(f.store->setupModels.setupModelWithId(300)->StartDateTime,
             QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    QVERIFY(child<QCheckBox>(&dialog, "m_modelStartAtCheckBox")->isChecked());
}

void TestSetupConfigurePages::putsOfOneRecordInOrder()
{
    SetupEditingFixture f;
    acknowledge(f.service);
    // The pattern matches SetupDevices as well, but the fault is limited to one request, and the
    // serial number's PUT takes it.
    f.service.setFault(".*Devices", FakeFault{FakeFault::NeverAnswer, 0, 1});
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, "Devices/Sensors/Stem A");
    QTest::keyClicks(child<QLineEdit>(&dialog, "m_deviceSerialNumberLineEdit"), QStringLiteral("abc"));
    // The first is never answered: the newest edit waits for it.
    QVERIFY(settled(f, 1));
    // Time in which the waiting edit could go out too early; the count must still be 1 afterwards.
    QTest::qWait(300);
    QCOMPARE(f.service.requests().size(), 1);
    // Another record is not held up.
    child<QLineEdit>(&dialog, "m_deviceNameLineEdit")->setText(QStringLiteral("Renamed"));
    QVERIFY(settled(f, 2));
    QCOMPARE(f.service.requests().last().resource, QStringLiteral("SetupDevices"));
}

void TestSetupConfigurePages::lostPutFollowedByNewestEdit()
{
    // With a limit of 400 ms an unanswered PUT soon counts as lost. It is set before any request
    // is made, and cleanup() takes it back even if a check fails on the way.
    ServiceCall::setTransferTimeoutForTests(400);
    SetupEditingFixture f;
    // The service stores what it is sent.
    f.service.organisation.add(QStringLiteral("SetupDevices"),
                               QStringLiteral("<SetupDevice Id=\"201\" SetupId=\"3\" DeviceId=\"101\" Name=\"Stem A\"></SetupDevice>"), {3});
    // Gives the name the service holds, or an empty text if the record is missing, so a wait on it
    // simply goes on.
    auto stored = [&] {
        FakeOrganisation::Record const *record = f.service.organisation.record(QStringLiteral("SetupDevices"), 201);
        return record ? QRegularExpression("Name=\"([^\"]*)\"").match(record->xml).captured(1) : QString();
    };
    auto names = [&] {
        QStringList result;
        for (QByteArray const &body : bodies(f, QStringLiteral("SetupDevices")))
            result << QRegularExpression("Name=\"([^\"]*)\"").match(QString::fromUtf8(body)).captured(1);
        return result;
    };
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    select(dialog, "Devices/Sensors/Stem A");
    auto *name = child<QLineEdit>(&dialog, "m_deviceNameLineEdit");
    auto *idLabel = child<QLabel>(&dialog, "m_deviceIdLabel");
    // The label's normal text is kept, so it can be compared later with and without the mark.
    QString const label = idLabel->text();
    // The PUT of "a" is never answered; "ab" and "abc" are typed meanwhile.
    f.service.setFault(".*/SetupDevices", FakeFault{FakeFault::NeverAnswer, 0, 1});
    // With the whole name selected, the first key replaces it, so the first PUT carries "a" and
    // not "Stem Aa".
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("abc"));
    // The PUT of "a" has to run into its time limit before "abc" can follow, which fits well
    // within the three seconds.
    QVERIFY(QTest::qWaitFor([&] { return stored() == QLatin1String("abc"); }, 3000));
    QCOMPARE(names(), QStringList({"a", "abc"}));
    QCOMPARE(f.store->setupDevices.setupDeviceWithId(201)->Name, QStringLiteral("abc"));
    QTest::qWait(100);
    QCOMPARE(idLabel->text(), label);

    // A lost PUT that nothing follows leaves the edit marked, not lost; the
    // next edit of the record takes it along.
    f.service.setFault(".*/SetupDevices", FakeFault{FakeFault::NeverAnswer, 0, 1});
    QTest::keyClick(name, Qt::Key_D);
    QTRY_COMPARE_WITH_TIMEOUT(idLabel->text(), label + QStringLiteral(" (not saved)"), 3000);
    // "abcd" did not arrive, so the service still has the name from the PUT before it.
    QCOMPARE(stored(), QStringLiteral("abc"));
    // The field still holds "abcd", so this key makes "abcde", and its PUT brings the lost letter
    // along.
    QTest::keyClick(name, Qt::Key_E);
    QVERIFY(QTest::qWaitFor([&] { return stored() == QLatin1String("abcde"); }, 3000));
    QTRY_COMPARE(idLabel->text(), label);
}

void TestSetupConfigurePages::closedWithPutsWaiting()
{
    SetupEditingFixture f;
    acknowledge(f.service);
    // Holds the first answer back for 300 ms, so the dialog is destroyed while that PUT is still
    // in flight.
    f.service.setFault(".*Devices", FakeFault{FakeFault::Delay, 300, 1});
    {
        // The inner block ends the dialog's life before the checks, while the fixture with the
        // store and the service lives on.
        SetupConfigureDialog dialog(f.store.get(), f.setup(3));
        select(dialog, "Devices/Sensors/Stem A");
        QTest::keyClicks(child<QLineEdit>(&dialog, "m_deviceSerialNumberLineEdit"), QStringLiteral("ab"));
    }
    // Gone with one PUT in flight and one waiting: both still reach the service.
    QVERIFY(settled(f, 2));
    // The last request carries both letters: "b" was typed while the PUT of "a" was under way, and
    // the edit that waited was not dropped with the dialog.
    QVERIFY(f.service.requests().last().body.contains("SerialNumber=\"ab\""));
}

// Saves one picture for each kind of page; apart from the window being exposed and the paths being
// found, it compares nothing itself.
void TestSetupConfigurePages::render()
{
    SetupEditingFixture f;
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    struct Page
    {
        char const *path;
        char const *file;
    };
    for (Page const &page : {Page{"Devices/Sensors/Stem B", "setupconfiguredialog_devicepage"},
                             Page{"Plants/Tree 1", "setupconfiguredialog_plantpage"},
                             Page{"Models/Water model", "setupconfiguredialog_modelpage"}}) {
        select(dialog, QString::fromLatin1(page.path));
        savePng(&dialog, QString::fromLatin1(page.file));
    }
}

QTEST_MAIN(TestSetupConfigurePages)
#include "test_setupconfigurepages.moc"
