/*
 * Drives the add-plant dialog against a fake service and checks what it shows, sends, stores and
 * tells. A new plant takes four writes, each needing the one before: POST Plants gives the Id,
 * POST SetupPlants ties it to setup 3, PUT Plants sets the type, and PUT SetupPlants the name. An
 * existing plant needs the second only. serve() gives fixed answers for tests that look at the
 * requests, while serveStoring() keeps records, so that lists read again after a break show what
 * the service really holds. Handlers and faults are set before Add is clicked, and tests then wait
 * for the dialog to be idle.
 */
#include "setupaddplantdialog.h"
#include "setupconfiguredialog.h"
#include "setupeditingfixture.h"
#include "servicecall.h"
#include "setuprequestsender.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QToolButton>

// The add-plant dialog: its two pages, the sort order of plant types, the
// new-plant and existing-plant chains and how they end.
class TestSetupAddPlantDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs a slot once for each row of the slot with the same name plus _data, so the two
    // names must change together. A slot without such a partner runs once.
    void newPlantPage();
    void sortOrder();
    void newPlantChain_data();
    void newPlantChain();
    void existingPlantChain_data();
    void existingPlantChain();
    void alreadyInTheSetup();
    void chainFailures_data();
    void chainFailures();
    void chainBreaks_data();
    void chainBreaks();
    void breakThenRetry_data();
    void breakThenRetry();
    void firstStepBreakThenRetry_data();
    void firstStepBreakThenRetry();
    void breakThenNotReadAgain_data();
    void breakThenNotReadAgain();
    void existingBreakThenRetry_data();
    void existingBreakThenRetry();
    void cancelThenLateReply();
    void fromTheConfigureDialog_data();
    void fromTheConfigureDialog();
    void replyAfterTheDialogClosed_data();
    void replyAfterTheDialogClosed();
    void render();

private:
    // Finds an entry of the sort menu by its whole text, the three leading blanks of the sort
    // entries included. The result is nullptr when no text is equal, and the callers use it
    // directly.
    static QAction *sortAction(QObject *dialog, QString const &text)
    {
        for (QAction *action : childNamed<QToolButton>(dialog, "m_newPlantTypeSortAndFilterToolButton")->menu()->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
    // Two more plant types, a plant of setup 4 and one shared by both setups.
    static void morePlants(SetupEditingFixture &f)
    {
        // The Ids are picked to give each case one plant: 30 is in setups 3 and 4, 31 in setup 4
        // alone, and 32 has type 99, which no type here carries. Ash has a scientific name
        // starting with Z so that the two sort orders differ: Ash, Beech, Oak by common name but
        // Fagus, Quercus, Zraxinus by scientific name.
        QVERIFY(f.store->parseCombinedReplies({
            SetupEditingFixture::reply("PlantTypesGet",
                                       "<PlantTypes><PlantType Id=\"20\" CommonName=\"Oak\" ScientificName=\"Quercus\"></PlantType>"
                                       "<PlantType Id=\"21\" CommonName=\"Beech\" ScientificName=\"Fagus\"></PlantType>"
                                       "<PlantType Id=\"22\" CommonName=\"Ash\" ScientificName=\"Zraxinus\"></PlantType></PlantTypes>"),
            SetupEditingFixture::reply("PlantsGet", "<Plants><Plant Id=\"30\" PlantTypeId=\"20\"></Plant><Plant Id=\"31\" PlantTypeId=\"21\"></Plant>"
                                                    "<Plant Id=\"32\" PlantTypeId=\"99\"></Plant></Plants>"),
            SetupEditingFixture::reply("SetupPlantsGet",
                                       "<SetupPlants><SetupPlant Id=\"40\" SetupId=\"3\" PlantId=\"30\" Name=\"Tree 1\"></SetupPlant>"
                                       "<SetupPlant Id=\"41\" SetupId=\"4\" PlantId=\"31\" Name=\"Far tree\"></SetupPlant>"
                                       "<SetupPlant Id=\"42\" SetupId=\"4\" PlantId=\"30\" Name=\"Shared\"></SetupPlant>"
                                       "<SetupPlant Id=\"43\" SetupId=\"4\" PlantId=\"32\" Name=\"No type\"></SetupPlant></SetupPlants>"),
        }));
    }
    // Answers the four writes with fixed Ids, 35 for the plant and 45 for the setup plant, and
    // keeps no records. A second addition would get the same Ids again, so tests that add twice
    // use handlers that store.
    static void serve(FakeService &service)
    {
        // The pattern is anchored at both ends, as "Plants" is also the end of "SetupPlants". The
        // new plant comes back with type -1, so a store that shows type 20 later can have it only
        // from the PUT.
        service.on("POST", "^Plants$", [](FakeRequest const &, QRegularExpressionMatch const &) {
            return FakeService::ok(SetupEditingFixture::reply("PlantsPost", "<Plant Id=\"35\" PlantTypeId=\"-1\"></Plant>"));
        });
        // Sends the posted plant Id and name back, so the store ends up with what the dialog sent.
        // The expression needs Name to follow PlantId directly, as in PlantId="31" Name="Far
        // tree"; with another order both captures would be empty.
        service.on("POST", "^SetupPlants$", [](FakeRequest const &r, QRegularExpressionMatch const &) {
            QRegularExpressionMatch const m = QRegularExpression("PlantId=\"(\\d+)\" Name=\"([^\"]*)\"").match(QString::fromUtf8(r.body));
            return FakeService::ok(SetupEditingFixture::reply(
                "SetupPlantsPost", "<SetupPlant Id=\"45\" SetupId=\"3\" PlantId=\"" + m.captured(1).toUtf8() + "\" Name=\""
                                       + m.captured(2).toUtf8() + "\"></SetupPlant>"));
        });
        // The answers to the two PUTs hold only the Id and Error="0", which stands for stored. The
        // new type or name is not in them, so the client has to take it from what it sent.
        service.on("PUT", "^Plants$", [](FakeRequest const &, QRegularExpressionMatch const &) {
            return FakeService::ok(SetupEditingFixture::reply("PlantsPut", "<Plant Id=\"35\" Error=\"0\"></Plant>"));
        });
        service.on("PUT", "^SetupPlants$", [](FakeRequest const &, QRegularExpressionMatch const &) {
            return FakeService::ok(SetupEditingFixture::reply("SetupPlantsPut", "<SetupPlant Id=\"45\" Error=\"0\"></SetupPlant>"));
        });
    }
};

// Begins each request body the tests compare, and also the replies they build by hand.
static QByteArray const declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
// The start of the tip's rich text, up to the default name. The tests append the name and the
// closing tags, so any change to the style of the tip has to be made here too.
static QString const tipStart = QStringLiteral(
    "<html><head/><body><p align=\"justify\"><span style=\" font-size:10pt; color:#7f7f7f;\">Leave blank for default name: ");

// The service of the plant chains as it keeps records. The step named
// `spoiled` ("PUT SetupPlants") is answered with `status` instead: 403
// refuses it unstored, 500 stores it and answers a bare 500.
static void serveStoring(FakeService &service, QString const &spoiled, int status)
{
    // The handlers keep a reference to the organisation, which is a member of the service they are
    // registered with.
    FakeOrganisation &o = service.organisation;
    // Takes the storing as a function instead of a finished response, so that a refused step
    // leaves no record. With "PUT SetupPlants" and 403, store is not called at all; with 500 it is
    // called and its response thrown away. An empty spoiled equals no method and resource, so each
    // step is then stored and answered normally.
    auto answer = [spoiled, status](FakeRequest const &r, std::function<FakeResponse()> const &store) {
        if (spoiled != QString::fromLatin1(r.method) + QLatin1Char(' ') + r.resource || status == 200)
            return store();
        if (status == 500)
            store();
        // The body is empty, so the client has only the status to go by and the box shows a
        // general text instead of a message from the service.
        return FakeResponse{status, QByteArray(), {}};
    };
    service.on("POST", "^Plants$", [&o, answer](FakeRequest const &r, QRegularExpressionMatch const &) {
        return answer(r, [&o] {
            // The Id is 35 plus the number of plants already held: the first is 35, and a second
            // one made by mistake would be 36 and raise the count the tests compare.
            QString const plant = QStringLiteral("<Plant Id=\"%1\" PlantTypeId=\"-1\"></Plant>").arg(35 + o.records(QStringLiteral("Plants")).size());
            o.add(QStringLiteral("Plants"), plant, {3});
            return FakeService::ok(SetupEditingFixture::reply("PlantsPost", plant.toUtf8()));
        });
    });
    service.on("POST", "^SetupPlants$", [&o, answer](FakeRequest const &r, QRegularExpressionMatch const &) {
        return answer(r, [&o, &r] {
            QString const body = QString::fromUtf8(r.body);
            QString const plantId = QRegularExpression("PlantId=\"(\\d+)\"").match(body).captured(1);
            // The blank before Name keeps the expression from matching inside a longer attribute
            // name that ends in Name. A body without a name gives an empty capture, which is
            // stored as an empty name.
            QString const name = QRegularExpression(" Name=\"([^\"]*)\"").match(body).captured(1);
            // The Id counts up from 251, so it differs from the 45 of serve() and from the Ids 40
            // to 43 of morePlants(). Plant Id and name go in with one arg() call, which fills both
            // places in one pass; a name holding something like %3 is therefore not expanded
            // again.
            QString const setupPlant = QStringLiteral("<SetupPlant Id=\"%1\" SetupId=\"3\" PlantId=\"%2\" Name=\"%3\"></SetupPlant>")
                                           .arg(251 + o.records(QStringLiteral("SetupPlants")).size())
                                           .arg(plantId, name);
            o.add(QStringLiteral("SetupPlants"), setupPlant, {3});
            return FakeService::ok(SetupEditingFixture::reply("SetupPlantsPost", setupPlant.toUtf8()));
        });
    });
    // Both lists take a PUT in the same way, so one handler is registered for each. The list name
    // is captured by value, as the loop variable is gone by the time a request comes.
    for (char const *resource : {"Plants", "SetupPlants"}) {
        QString const list = QLatin1String(resource);
        service.on("PUT", QStringLiteral("^%1$").arg(list), [&o, list, answer](FakeRequest const &r, QRegularExpressionMatch const &) {
            return answer(r, [&o, &r, list] {
                // Only the first record of the body is stored. value(0) gives an empty record
                // instead of an invalid access when the body has none.
                QString const record = FakeOrganisation::bodyRecords(r.body).value(0);
                o.put(list, record);
                // The element name and Id of the answer are read from the sent record, so the
                // client finds its own record confirmed. One arg() call fills both places of %1,
                // the opening and the closing tag.
                return FakeService::ok(SetupEditingFixture::reply(
                    (list + QStringLiteral("Put")).toUtf8(),
                    QStringLiteral("<%1 Id=\"%2\" Error=\"0\"></%1>").arg(FakeOrganisation::elementOf(record)).arg(FakeOrganisation::idOf(record)).toUtf8()));
            });
        });
    }
}

// Checks both pages as they stand before anything is added. Nothing is sent, so no handlers are
// registered.
void TestSetupAddPlantDialog::newPlantPage()
{
    SetupEditingFixture f;
    morePlants(f);
    SetupAddPlantDialog dialog(nullptr, f.store.get(), f.setup(3));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Add Setup Plant"));
    QCOMPARE(childNamed<QLabel>(&dialog, "m_descriptionLabel")->text(),
             QStringLiteral("Add a new plant of a certain plant type to this setup."));
    // The types are sorted by common name although the reply lists Oak, Beech, Ash.
    QCOMPARE(comboTexts(childNamed<QComboBox>(&dialog, "m_newPlantTypeComboBox")),
             QStringList({"Ash - Zraxinus", "Beech - Fagus", "Oak - Quercus"}));
    // The first entry is the current one from the start, and the tip follows it. The plant has no
    // Id yet, so the tip shows a bare [PLID] where the finished name has [PLID 35].
    QCOMPARE(childNamed<QLabel>(&dialog, "m_newPlantNameTipLabel")->text(),
             tipStart + "Ash - Zraxinus [PLID]</span></p></body></html>");
    QVERIFY(childNamed<QPushButton>(&dialog, "m_addPushButton")->isEnabled());
    QStringList actions;
    for (QAction *action : childNamed<QToolButton>(&dialog, "m_newPlantTypeSortAndFilterToolButton")->menu()->actions())
        actions << action->text();
    // The heading "Sort by" is itself an action of the menu, so it is listed with the two choices.
    QCOMPARE(actions, QStringList({"Sort by", "   Common name", "   Scientific name"}));

    // Existing page: other setups only; plants without a known type are left out.
    childNamed<QPushButton>(&dialog, "m_existingPlantPushButton")->click();
    QCOMPARE(childNamed<QLabel>(&dialog, "m_descriptionLabel")->text(),
             QStringLiteral("Add an existing plant from another setup to this setup."));
    QCOMPARE(comboTexts(childNamed<QComboBox>(&dialog, "m_existingPlantSetupComboBox")), QStringList({"Other"}));
    // Setup 4 has three plants in the store, but "No type" is dropped because its plant 32 has the
    // unknown type 99. "Shared" stays in the list although its plant is already in setup 3; that
    // is only refused at Add.
    QCOMPARE(comboTexts(childNamed<QComboBox>(&dialog, "m_existingPlantPlantComboBox")), QStringList({"Far tree", "Shared"}));
    // The default name here is the plant's name in the other setup, with no type and no [PLID].
    QCOMPARE(childNamed<QLabel>(&dialog, "m_existingPlantNameTipLabel")->text(), tipStart + "Far tree</span></p></body></html>");
}

void TestSetupAddPlantDialog::sortOrder()
{
    SetupEditingFixture f;
    morePlants(f);
    SetupAddPlantDialog dialog(nullptr, f.store.get(), f.setup(3));
    auto *combo = childNamed<QComboBox>(&dialog, "m_newPlantTypeComboBox");
    // Oak is last of three by common name and in the middle by scientific name. Choosing it shows
    // whether the selection follows the type: a dialog that kept index 2 would end on "Zraxinus -
    // Ash".
    chooseText(&dialog, "m_newPlantTypeComboBox", "Oak - Quercus");
    // Already common-first: nothing changes.
    sortAction(&dialog, "   Common name")->trigger();
    QCOMPARE(comboTexts(combo), QStringList({"Ash - Zraxinus", "Beech - Fagus", "Oak - Quercus"}));
    sortAction(&dialog, "   Scientific name")->trigger();
    QCOMPARE(comboTexts(combo), QStringList({"Fagus - Beech", "Quercus - Oak", "Zraxinus - Ash"}));
    QCOMPARE(combo->currentText(), QStringLiteral("Quercus - Oak"));
    // The two sort actions have to exclude each other, so both are checked after the change.
    QVERIFY(!sortAction(&dialog, "   Common name")->isChecked());
    QVERIFY(sortAction(&dialog, "   Scientific name")->isChecked());
    // The tip keeps the old label until the type is chosen again.
    QCOMPARE(childNamed<QLabel>(&dialog, "m_newPlantNameTipLabel")->text(), tipStart + "Oak - Quercus [PLID]</span></p></body></html>");
    // Sorting back must find the same type once more, now moving from index 1 to index 2.
    sortAction(&dialog, "   Common name")->trigger();
    QCOMPARE(combo->currentText(), QStringLiteral("Oak - Quercus"));
}

// Each row gives the text typed and the name expected at the end. An empty text gives the default
// name, which stays common-first even when the list is sorted by scientific name. A single blank
// is not empty: it is sent and stored as it is, without trimming.
void TestSetupAddPlantDialog::newPlantChain_data()
{
    QTest::addColumn<bool>("scientificFirst");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::newRow("default name") << false << "" << "Oak - Quercus [PLID 35]";
    QTest::newRow("default name is common-first") << true << "" << "Oak - Quercus [PLID 35]";
    QTest::newRow("typed name") << false << "Tree 2" << "Tree 2";
    QTest::newRow("blanks kept") << false << " " << " ";
}

// Runs the whole chain without a fault and checks it from three sides: the requests, the progress
// shown while each is sent, and the store afterwards. It uses the fixture's own data without
// morePlants(), where the type preselected is Oak with Id 20.
void TestSetupAddPlantDialog::newPlantChain()
{
    QFETCH(bool, scientificFirst);
    QFETCH(QString, typed);
    QFETCH(QString, name);
    SetupEditingFixture f;
    serve(f.service);
    SetupAddPlantDialog dialog(nullptr, f.store.get(), f.setup(3));
    // The progress dialog is already a child before Add is clicked, so it can be looked up once
    // and read during the chain.
    auto *progress = dialog.findChild<QProgressDialog *>();
    QStringList steps;
    // The progress is read at the moment each request reaches the service, so every entry pairs
    // one step with the label and value shown for it. Reading it after the chain would give only
    // the last state.
    connect(&f.service, &FakeService::requestReceived, &dialog, [&](FakeRequest const &) {
        steps << progress->labelText() + QLatin1Char(' ') + QString::number(progress->value()) + QLatin1Char('/')
                + QString::number(progress->maximum());
    });
    if (scientificFirst)
        sortAction(&dialog, "   Scientific name")->trigger();
    childNamed<QLineEdit>(&dialog, "m_newPlantNameLineEdit")->setText(typed);
    childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
    // The click only starts the chain and returns, so the dialog must be busy here. Without this
    // check the wait below could succeed at once on a chain that was not started.
    QVERIFY(!addDialogIdle(&dialog));
    QVERIFY(QTest::qWaitFor([&] { return addDialogIdle(&dialog); }, 5000));

    // The order within each method is compared here, and the order across methods by the bodies
    // below. Only requests to Plants carry the setup_id in the address; a setup plant names its
    // setup in the body.
    QCOMPARE(f.sent("POST"), QStringList({"Plants?app_key=test-application-key&setup_id=3", "SetupPlants?app_key=test-application-key"}));
    QCOMPARE(f.sent("PUT"), QStringList({"Plants?app_key=test-application-key&setup_id=3", "SetupPlants?app_key=test-application-key"}));
    QList<FakeRequest> const requests = f.service.requests();
    // A new plant is asked for with no record at all, just the XML declaration, as the service
    // gives the Id.
    QCOMPARE(requests.at(0).body, declaration);
    // The Id 0 stands in until the service gives one. The name is left empty even when one was
    // typed, and comes with the last PUT; a chain that stops in between leaves a setup plant
    // without a name.
    QCOMPARE(requests.at(1).body, declaration + "<SetupPlants><SetupPlant Id=\"0\" SetupId=\"3\" PlantId=\"35\" Name=\"\"></SetupPlant>\n</SetupPlants>");
    // The PUT bodies have a blank between the declaration and the list, which the POST bodies
    // lack. The plant record is compared in parts, so further attributes between the Id and the
    // type do not matter.
    QVERIFY2(requests.at(2).body.startsWith(declaration + " <Plants><Plant Id=\"35\""), requests.at(2).body.constData());
    QVERIFY2(requests.at(2).body.contains(" PlantTypeId=\"20\""), requests.at(2).body.constData());
    QVERIFY(requests.at(2).body.endsWith("</Plants>"));
    QCOMPARE(requests.at(3).body, declaration + " <SetupPlants><SetupPlant Id=\"45\" SetupId=\"3\" PlantId=\"35\" Name=\""
                                      + name.toUtf8() + "\"></SetupPlant>\n</SetupPlants>");
    // The maximum is 5 with four steps, so the last step is shown as 4/5 and the bar is not full
    // while its answer is still awaited.
    QCOMPARE(steps, QStringList({"Adding the plant 1/5", "Adding the setup plant 2/5", "Configuring the plant 3/5",
                                 "Configuring the setup plant 4/5"}));
    // The store is checked apart from the requests. Plant 35 came from the POST with type -1 and
    // setup plant 45 with an empty name, so both values here prove that the confirmed PUTs were
    // taken over.
    QCOMPARE(f.store->plants.plantWithId(35)->PlantTypeId, 20);
    QCOMPARE(f.store->setupPlants.setupPlantWithId(45)->Name, name);
    QCOMPARE(dialog.addedSetupPlantId(), 45);
    QCOMPARE(f.prompts.shown().size(), 1);
    QCOMPARE(f.prompts.shown().first().kind, Prompt::Kind::Information);
    QCOMPARE(f.prompts.shown().first().title, QStringLiteral("Plant added"));
    QCOMPARE(f.prompts.shown().first().text, QStringLiteral("Successfully added the plant ") + name);
}

// A blank name falls back to the plant's name in the other setup, a typed one replaces it for
// setup 3.
void TestSetupAddPlantDialog::existingPlantChain_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::newRow("name in the other setup") << "" << "Far tree";
    QTest::newRow("typed name") << "Near tree" << "Near tree";
}

// Runs the short chain: the plant exists already, so one POST is enough, and it carries the final
// name right away.
void TestSetupAddPlantDialog::existingPlantChain()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    SetupEditingFixture f;
    morePlants(f);
    serve(f.service);
    SetupAddPlantDialog dialog(nullptr, f.store.get(), f.setup(3));
    childNamed<QPushButton>(&dialog, "m_existingPlantPushButton")->click();
    chooseText(&dialog, "m_existingPlantPlantComboBox", "Far tree");
    childNamed<QLineEdit>(&dialog, "m_existingPlantNameLineEdit")->setText(typed);
    childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
    QVERIFY(QTest::qWaitFor([&] { return addDialogIdle(&dialog); }, 5000));
    QCOMPARE(f.sent("POST"), QStringList({"SetupPlants?app_key=test-application-key"}));
    // Plant 31 is the one behind "Far tree". The body points to that same plant, so no copy of it
    // is made for setup 3.
    QCOMPARE(f.service.requests().first().body, declaration + "<SetupPlants><SetupPlant Id=\"0\" SetupId=\"3\" PlantId=\"31\" Name=\""
                                                    + name.toUtf8() + "\"></SetupPlant>\n</SetupPlants>");
    QCOMPARE(dialog.addedSetupPlantId(), 45);
    QCOMPARE(f.prompts.shown().size(), 1);
    QCOMPARE(f.prompts.shown().first().text, QStringLiteral("Successfully added the plant ") + name);
}

void TestSetupAddPlantDialog::alreadyInTheSetup()
{
    SetupEditingFixture f;
    morePlants(f);
    serve(f.service);
    SetupAddPlantDialog dialog(nullptr, f.store.get(), f.setup(3));
    childNamed<QPushButton>(&dialog, "m_existingPlantPushButton")->click();
    // "Shared" is plant 30, which setup 3 already holds as "Tree 1". The names differ, so the
    // dialog can tell the double only by the plant Id.
    chooseText(&dialog, "m_existingPlantPlantComboBox", "Shared");
    childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
    // There is no wait before this check: the refusal comes within the click, before any step is
    // started.
    QVERIFY(addDialogIdle(&dialog));
    QCOMPARE(f.prompts.shown().size(), 1);
    QCOMPARE(f.prompts.shown().first().kind, Prompt::Kind::Warning);
    QCOMPARE(f.prompts.shown().first().title, QStringLiteral("Problem adding setup plant"));
    QCOMPARE(f.prompts.shown().first().text,
             QStringLiteral("The selected plant is already part of the setup. It cannot be added twice."));
    // Gives a request sent by mistake the time to arrive; without the wait the list could be empty
    // merely because it was read too early.
    QTest::qWait(100);
    QVERIFY(f.service.requests().isEmpty());
}

// Each row replaces the answer of one step by a readable one that does not confirm it. The column
// requests counts the writes up to and including that step: 1 for POST Plants, 2 for POST
// SetupPlants, 3 for PUT Plants, 4 for PUT SetupPlants.
void TestSetupAddPlantDialog::chainFailures_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("no plant") << QByteArray("POST") << "Plants" << QByteArray("<PlantsPost></PlantsPost>") << 1
                              << "Error adding plant" << "Bad plant";
    // A message from the service is shown with its path on the next line. What is left on the
    // service follows after an empty line: plant 35 was made by step one and is in no setup.
    QTest::newRow("service error") << QByteArray("POST") << "SetupPlants"
                                   << QByteArray("<Error Message=\"No\" Path=\"/SetupPlants\"></Error>") << 2
                                   << "Error adding setup plant"
                                   << "No\n(@ /SetupPlants)\n\nThe plant [PLID 35] is on the service in no setup.";
    // A debug note is not taken as the reason of the failure. The step fails because the answer
    // has no setup plant, and so the box shows the general text and not "Note".
    QTest::newRow("debug alone") << QByteArray("POST") << "SetupPlants"
                                 << QByteArray("<Debug Message=\"Note\" Path=\"/SetupPlants\"></Debug>") << 2
                                 << "Error adding setup plant" << "Bad setup plant";
    // A record sent back with a refusal is not the step's record.
    QTest::newRow("plant refused in its answer") << QByteArray("POST") << "Plants"
                                                 << QByteArray("<PlantsPost><Plant Id=\"35\" Error=\"1\"></Plant></PlantsPost>") << 1
                                                 << "Error adding plant"
                                                 << "The service did not store the change.\n\nNothing was added to the setup.";
    QTest::newRow("setup plant refused in its answer")
        << QByteArray("POST") << "SetupPlants"
        << QByteArray("<SetupPlantsPost><SetupPlant Id=\"45\" SetupId=\"3\" PlantId=\"35\" Error=\"1\"></SetupPlant></SetupPlantsPost>")
        << 2 << "Error adding setup plant" << "The service did not store the change.\n\nThe plant [PLID 35] is on the service in no setup.";
    // By now the setup plant exists, so the text about what is left changes: the plant is in the
    // setup, but neither its type nor its name was set.
    QTest::newRow("plant refused") << QByteArray("PUT") << "Plants"
                                   << QByteArray("<PlantsPut><Plant Id=\"35\" Error=\"2\"></Plant></PlantsPut>") << 3
                                   << "Error configuring plant"
                                   << "The service did not store the change.\n\nThe plant [PLID 35] is in the setup "
                                      "without its plant type and without a name.";
    // The answer reports success, but for Id 99 while 45 was sent. A confirmation counts only for
    // the step's own record.
    QTest::newRow("setup plant unknown") << QByteArray("PUT") << "SetupPlants"
                                         << QByteArray("<SetupPlantsPut><SetupPlant Id=\"99\" Error=\"0\"></SetupPlant></SetupPlantsPut>") << 4
                                         << "Error configuring setup plant" << "Bad setup plant";
}

void TestSetupAddPlantDialog::chainFailures()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, resource);
    QFETCH(QByteArray, content);
    QFETCH(int, requests);
    QFETCH(QString, title);
    QFETCH(QString, text);
    SetupEditingFixture f;
    serve(f.service);
    // Registered after serve() for the same method and pattern, so it takes the place of that one
    // normal answer while the other steps go on as usual.
    f.service.on(method, "^" + resource + "$", [content](FakeRequest const &, QRegularExpressionMatch const &) {
        return FakeService::ok(declaration + "<QuorvaneReply>" + content + "</QuorvaneReply>");
    });
    SetupAddPlantDialog dialog(nullptr, f.store.get(), f.setup(3));
    childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
    QVERIFY(QTest::qWaitFor([&] { return addDialogIdle(&dialog); }, 5000));
    // Leaves time for a further request to show up before they are counted.
    QTest::qWait(100);
    // The exact count shows two things: the chain stopped at the failing step, and no lists were
    // read again. An answer that could be read leaves no doubt about what the service did.
    QCOMPARE(f.service.requests().size(), requests);
    QCOMPARE(f.prompts.shown().size(), 1);
    QCOMPARE(f.prompts.shown().first().title, title);
    QCOMPARE(f.prompts.shown().first().text, text);
}

// A step whose answer is lost, cut or refused ends the chain with one box
// that names the step and what is left on the service; the store holds only
// what the service confirmed.
void TestSetupAddPlantDialog::chainBreaks_data()
{
    // The last two columns describe the store after the break: the type of plant 35, with -1 for
    // not set, and whether setup plant 45 is there.
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("typeId");
    QTest::addColumn<bool>("setupPlant");
    // The setup plant was answered, but the answer was cut, so the store has no record of it. The
    // text has to leave open whether the service added it.
    QTest::newRow("setup plant post cut") << QByteArray("POST") << "SetupPlants" << int(FakeFault::CloseMidBody) << 0
        << QByteArray() << "Error adding setup plant"
        << "The answer of the service could not be read.\n\nThe plant [PLID 35] is on the service in no setup. The "
           "service may have added it to the setup all the same; it shows there when the setup is loaded again."
        << -1 << false;
    // The step gets no answer at all, and the short timeout set by the test ends it. The type
    // stays -1 in the store because the client was not told that it was stored.
    QTest::newRow("plant type put lost") << QByteArray("PUT") << "Plants" << int(FakeFault::NeverAnswer) << 0
        << QByteArray() << "Error configuring plant"
        << "The service could not be reached or did not answer in time.\n\nThe plant [PLID 35] is in the setup without "
           "its plant type and without a name. The service may have stored the plant type all the same."
        << -1 << true;
    // A refusal is certain, so this text has no sentence about what may have been stored. The step
    // before it was confirmed, which is why the type is already 20.
    QTest::newRow("name put 403") << QByteArray("PUT") << "SetupPlants" << int(FakeFault::Replace) << 403
        << declaration + "<QuorvaneReply><Error Message=\"Locked\" Path=\"/SetupPlants\"></Error></QuorvaneReply>"
        << "Error configuring setup plant" << "Locked\n(@ /SetupPlants)\n\nThe plant [PLID 35] is in the setup without a name."
        << 20 << true;
}

void TestSetupAddPlantDialog::breakThenRetry_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("typeId");  // what the service holds after the break
    QTest::addColumn<QString>("name");
    // Two ways of spoiling an answer after the service did its work: the connection closes within
    // the body, or the body arrives shortened. Both must be handled alike.
    QList<QPair<char const *, int>> const cuts = {{"closed mid-body", int(FakeFault::CloseMidBody)},
                                                  {"truncated", int(FakeFault::Truncate)}};
    for (auto const &cut : cuts) {
        // The three rows for each cut differ in how far the service got: after the POST it holds
        // neither type nor name, after the first PUT type 20, after the second also the name. This
        // makes six rows.
        QTest::addRow("setup plant post %s", cut.first) << QByteArray("POST") << "SetupPlants" << cut.second << -1 << "";
        QTest::addRow("plant type put %s", cut.first) << QByteArray("PUT") << "Plants" << cut.second << 20 << "";
        QTest::addRow("name put %s", cut.first) << QByteArray("PUT") << "SetupPlants" << cut.second << 20 << "Big oak";
    }
}

// A step's answer is cut after the service stored it: the setup's lists are
// read again and the store holds what the service holds; Add again with the
// same name goes on with that plant and makes no second one.
void TestSetupAddPlantDialog::breakThenRetry()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, resource);
    QFETCH(int, fault);
    QFETCH(int, typeId);
    QFETCH(QString, name);
    SetupEditingFixture f;
    FakeOrganisation &o = f.service.organisation;
    // Counts the plants the service was asked to make and also gives the next Id: 35 first, then
    // 36. A retry that starts over would show as a count of 2.
    int plantsMade = 0;
    f.service.on("POST", "^Plants$", [&](FakeRequest const &, QRegularExpressionMatch const &) {
        QString const plant = QStringLiteral("<Plant Id=\"%1\" PlantTypeId=\"-1\"></Plant>").arg(35 + plantsMade++);
        o.add(QStringLiteral("Plants"), plant, {3});
        return FakeService::ok(SetupEditingFixture::reply("PlantsPost", plant.toUtf8()));
    });
    // Stores the setup plant with an empty name whatever the body says, so a name found on the
    // service later can only come from a PUT.
    f.service.on("POST", "^SetupPlants$", [&](FakeRequest const &r, QRegularExpressionMatch const &) {
        QString const plantId = QRegularExpression("PlantId=\"(\\d+)\"").match(QString::fromUtf8(r.body)).captured(1);
        QString const setupPlant = QStringLiteral("<SetupPlant Id=\"%1\" SetupId=\"3\" PlantId=\"%2\" Name=\"\"></SetupPlant>")
                                       .arg(251 + o.records(QStringLiteral("SetupPlants")).size())
                                       .arg(plantId);
        o.add(QStringLiteral("SetupPlants"), setupPlant, {3});
        return FakeService::ok(SetupEditingFixture::reply("SetupPlantsPost", setupPlant.toUtf8()));
    });
    // The loop variable hides the fetched resource inside the loop only; breakFirst() below uses
    // the row's value again.
    for (char const *resource : {"Plants", "SetupPlants"}) {
        QString const list = QLatin1String(resource);
        f.service.on("PUT", QStringLiteral("^%1$").arg(list), [&o, list](FakeRequest const &r, QRegularExpressionMatch const &) {
            QString const record = FakeOrganisation::bodyRecords(r.body).value(0);
            o.put(list, record);
            return FakeService::ok(SetupEditingFixture::reply(
                (list + QStringLiteral("Put")).toUtf8(),
                QStringLiteral("<%1 Id=\"%2\" Error=\"0\"></%1>").arg(FakeOrganisation::elementOf(record)).arg(FakeOrganisation::idOf(record)).toUtf8()));
        });
    }
    bool armed = false;
    // Set after the handlers, as it spoils the answer of one of them. The flag is checked after
    // the first Add, so that a row cannot pass without its break.
    f.breakFirst(method, resource, FakeFault::Kind(fault), 0, QByteArray(), &armed);
    SetupAddPlantDialog dialog(nullptr, f.store.get(), f.setup(3));
    childNamed<QLineEdit>(&dialog, "m_newPlantNameLineEdit")->setText(QStringLiteral("Big oak"));
    childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
    // Being idle is not enough here, as the two lists, Plants and SetupPlants, are read again
    // after the break. Both requests must have gone out before the store is compared.
    QVERIFY(QTest::qWaitFor([&] { return addDialogIdle(&dialog) && f.sent("GET").size() == 2; }, 5000));
    // The requests are out, but their answers still have to reach the store; a second box that
    // should not come would also show up in this time.
    QTest::qWait(200);
    QVERIFY(armed);
    QCOMPARE(f.prompts.shown().size(), 1);
    QCOMPARE(f.prompts.shown().first().kind, Prompt::Kind::Critical);
    // Read again: the store holds what the service holds.
    SetupPlant *held = f.store->setupPlants.setupPlantWithSetupIdAndPlantId(3, 35);
    QVERIFY(held);
    // The service gave 251 to its first setup plant. Finding that Id for setup 3 and plant 35
    // shows that the record came from the lists, even where the answer to the POST was cut.
    QCOMPARE(held->Id, 251);
    QCOMPARE(held->Name, name);
    QVERIFY(f.store->plants.plantWithId(35));
    QCOMPARE(f.store->plants.plantWithId(35)->PlantTypeId, typeId);

    // Added again with the same name: the chain goes on with plant 35.
    childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
    // The line edit still holds "Big oak" and is not touched: the same name is what lets the
    // dialog go on with the plant it began.
    QVERIFY(QTest::qWaitFor([&] { return addDialogIdle(&dialog) && f.prompts.shown().size() == 2; }, 5000));
    QTest::qWait(200);
    QCOMPARE(f.prompts.shown().size(), 2);
    QCOMPARE(f.prompts.shown().last().title, QStringLiteral("Plant added"));
    QCOMPARE(f.prompts.shown().last().text, QStringLiteral("Successfully added the plant Big oak"));
    QCOMPARE(plantsMade, 1);
    // The service is checked as well as the store: exactly one setup plant in setup 3, with the
    // name and type set even where the first Add broke off before them.
    QList<FakeOrganisation::Record> const setupPlants = o.records(QStringLiteral("SetupPlants"), 3);
    QCOMPARE(setupPlants.size(), 1);
    QVERIFY2(setupPlants.first().xml.contains(QStringLiteral("Name=\"Big oak\"")), qPrintable(setupPlants.first().xml));
    QVERIFY(o.record(QStringLiteral("Plants"), 35)->xml.contains(QStringLiteral("PlantTypeId=\"20\"")));
    QCOMPARE(f.store->setupPlants.setupPlantWithId(251)->Name, QStringLiteral("Big oak"));
    QCOMPARE(f.store->plants.plantWithId(35)->PlantTypeId, 20);
}

// The new plant's first answer is lost after the service made the plant:
// its Id never reached the client. The lists read again show it, and Add
// again with the same name puts that plant into the setup instead of making
// a second one. Where none or several could be the one, that is told.
void TestSetupAddPlantDialog::firstStepBreakThenRetry_data()
{
    // plants and posts are counted apart, because a POST that got no answer may or may not have
    // made a plant.
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("otherNew");  // another new plant in no setup on the service
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("told");  // the retry's own box; empty for none
    QTest::addColumn<int>("plants");    // plants on the service afterwards
    QTest::addColumn<int>("posts");     // POST "/Plants" sent
    QTest::addColumn<bool>("added");
    QTest::newRow("closed mid-body") << int(FakeFault::CloseMidBody) << 0 << false
                                     << QStringList({"Error adding plant", "Plant added"}) << "" << 1 << 1 << true;
    QTest::newRow("truncated") << int(FakeFault::Truncate) << 0 << false
                               << QStringList({"Error adding plant", "Plant added"}) << "" << 1 << 1 << true;
    // A bare 500 replaces the answer after the handler has run, so the service has the plant all
    // the same. One POST and one plant must be the end result, as in the cut rows.
    QTest::newRow("bare 500") << int(FakeFault::Replace) << 500 << false
                              << QStringList({"Error adding plant", "Plant added"}) << "" << 1 << 1 << true;
    // Here the request did not reach the handler, so no plant was made and the lists read again
    // show none. The retry tells this and posts a second time, which gives two POSTs but one
    // plant.
    QTest::newRow("never answered, none made")
        << int(FakeFault::NeverAnswer) << 0 << false << QStringList({"Error adding plant", "Adding again", "Plant added"})
        << "The service holds no new plant that is in no setup: the addition that broke off made none. A new plant is "
           "added."
        << 1 << 2 << true;
    // Two plants in no setup fit equally well, 35 and 38. Picking one could put somebody else's
    // plant into the setup, so the retry adds nothing and names both.
    QTest::newRow("closed mid-body, another new plant")
        << int(FakeFault::CloseMidBody) << 0 << true << QStringList({"Error adding plant", "Error adding plant"})
        << "The service holds several new plants that are in no setup ([PLID 35], [PLID 38]). Which of them the "
           "addition that broke off made cannot be told, so none of them was added to the setup and no other was made."
        << 2 << 1 << false;
}

void TestSetupAddPlantDialog::firstStepBreakThenRetry()
{
    QFETCH(int, fault);
    QFETCH(int, status);
    QFETCH(bool, otherNew);
    QFETCH(QStringList, titles);
    QFETCH(QString, told);
    QFETCH(int, plants);
    QFETCH(int, posts);
    QFETCH(bool, added);
    // Only the row without an answer has to run into the timeout. The setting is static and
    // outlasts the fixture, so the test puts it back to 0 once the retry is over.
    ServiceCall::setTransferTimeoutForTests(fault == int(FakeFault::NeverAnswer) ? 400 : 0);
    SetupEditingFixture f;
    FakeOrganisation &o = f.service.organisation;
    // With no step named and status 200 each write is stored and answered normally; the break
    // comes from breakFirst() alone.
    serveStoring(f.service, QString(), 200);
    // Another plant made meanwhile: the service's next one is 35 all the same.
    if (otherNew)
        f.service.on("POST", "^Plants$", [&o](FakeRequest const &, QRegularExpressionMatch const &) {
            // Replaces the storing handler and adds two plants in one request, 35 for this client
            // and 38 for another. The answer names only 35, but it is cut, so the client does not
            // learn which one is its own.
            QString const plant = QStringLiteral("<Plant Id=\"35\" PlantTypeId=\"-1\"></Plant>");
            o.add(QStringLiteral("Plants"), plant, {3});
            o.add(QStringLiteral("Plants"), QStringLiteral("<Plant Id=\"38\" PlantTypeId=\"-1\"></Plant>"), {3});
            return FakeService::ok(SetupEditingFixture::reply("PlantsPost", plant.toUtf8()));
        });
    bool armed = false;
    f.breakFirst("POST", QStringLiteral("Plants"), FakeFault::Kind(fault), status, QByteArray(), &armed);
    SetupAddPlantDialog dialog(nullptr, f.store.get(), f.setup(3));
    childNamed<QLineEdit>(&dialog, "m_newPlantNameLineEdit")->setText(QStringLiteral("Big oak"));
    childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
    QVERIFY(QTest::qWaitFor([&] { return addDialogIdle(&dialog) && f.sent("GET").size() == 2; }, 5000));
    QTest::qWait(200);
    QVERIFY(armed);
    QCOMPARE(f.prompts.shown().size(), 1);

    childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
    // The number of boxes marks the end of the retry. titles includes the box of the first Add, so
    // a row with three titles expects two more from the second.
    QVERIFY(QTest::qWaitFor([&] { return addDialogIdle(&dialog) && f.prompts.shown().size() == titles.size(); }, 5000));
    QTest::qWait(200);
    ServiceCall::setTransferTimeoutForTests(0);
    QCOMPARE(f.shownBoxes().first, titles);
    // Index 1 is the second box, the first one the retry shows. Rows with an empty text have no
    // box of their own there; their second box is the success message.
    if (!told.isEmpty())
        QCOMPARE(f.shownBoxes().second.at(1), told);
    QCOMPARE(o.records(QStringLiteral("Plants")).size(), plants);
    // The whole address is compared, so that a POST to SetupPlants is not counted as a plant.
    QCOMPARE(f.sent("POST").count(QStringLiteral("Plants?app_key=test-application-key&setup_id=3")), posts);
    QList<FakeOrganisation::Record> const setupPlants = o.records(QStringLiteral("SetupPlants"), 3);
    QCOMPARE(setupPlants.size(), added ? 1 : 0);
    // Goes through the whole store instead of looking up one Id, so a second setup plant with the
    // same name would be noticed.
    int named = 0;
    for (int i = 0; i < f.store->setupPlants.size(); ++i)
        named += f.store->setupPlants.setupPlant(i)->Name == QLatin1String("Big oak") ? 1 : 0;
    QCOMPARE(named, added ? 1 : 0);
    // Nothing was added in the row with several plants, so there is no record left to look into,
    // and first() below would have nothing to return.
    if (!added)
        return;
    QVERIFY2(setupPlants.first().xml.contains(QStringLiteral("PlantId=\"35\"")), qPrintable(setupPlants.first().xml));
    QVERIFY2(setupPlants.first().xml.contains(QStringLiteral("Name=\"Big oak\"")), qPrintable(setupPlants.first().xml));
    QCOMPARE(f.prompts.shown().last().text, QStringLiteral("Successfully added the plant Big oak"));
}

// The setup's lists read again after a break get no usable answer: that is
// told, the lists stay as read before, and Add again reads them first and
// goes on with the plant the service holds.
void TestSetupAddPlantDialog::breakThenNotReadAgain_data()
{
    // The fault applies to both list reads that follow the break. In the last row they end only by
    // the timeout.
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("status");
    QTest::newRow("bare 500") << int(FakeFault::Replace) << 500;
    QTest::newRow("closed mid-body") << int(FakeFault::CloseMidBody) << 0;
    QTest::newRow("never answered") << int(FakeFault::NeverAnswer) << 0;
}

void TestSetupAddPlantDialog::breakThenNotReadAgain()
{
    QFETCH(int, fault);
    QFETCH(int, status);
    // Set for every row, although only the last one needs it, and put back to 0 after the retry.
    ServiceCall::setTransferTimeoutForTests(400);
    SetupEditingFixture f;
    FakeOrganisation &o = f.service.organisation;
    serveStoring(f.service, QString(), 200);
    bool armed = false;
    bool readsArmed[2] = {false, false};
    // Three faults are set, one for each request: the answer to the setup plant POST and the first
    // read of each list. Each hits only the first matching request, so the reads done by the
    // second Add get through.
    f.breakFirst("POST", QStringLiteral("SetupPlants"), FakeFault::Truncate, 0, QByteArray(), &armed);
    f.breakFirst("GET", QStringLiteral("Plants"), FakeFault::Kind(fault), status, QByteArray(), &readsArmed[0]);
    f.breakFirst("GET", QStringLiteral("SetupPlants"), FakeFault::Kind(fault), status, QByteArray(), &readsArmed[1]);
    SetupAddPlantDialog dialog(nullptr, f.store.get(), f.setup(3));
    childNamed<QLineEdit>(&dialog, "m_newPlantNameLineEdit")->setText(QStringLiteral("Big oak"));
    childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
    // The second box can be up while the other read is still under way. Waiting until nothing is
    // in flight keeps that read from mixing with those of the next Add.
    QVERIFY(QTest::qWaitFor([&] { return addDialogIdle(&dialog) && f.prompts.shown().size() == 2
                                         && dialog.requestSender()->inFlight() == 0; }, 5000));
    QTest::qWait(100);
    QVERIFY(armed && readsArmed[0] && readsArmed[1]);
    QCOMPARE(f.shownBoxes().first, QStringList({"Error adding setup plant", "Not read again"}));
    QCOMPARE(f.prompts.shown().at(1).kind, Prompt::Kind::Warning);
    // Only the first sentence is compared, because the rest of the text may depend on how the read
    // failed.
    QVERIFY2(f.prompts.shown().at(1).text.startsWith(QStringLiteral(
                 "The plants of the setup could not be read again, so they are shown as they were read before.")),
             qPrintable(f.prompts.shown().at(1).text));
    // The service does hold this setup plant, but the client has neither the answer to the POST
    // nor the lists, so the store must not show it yet.
    QVERIFY(!f.store->setupPlants.setupPlantWithSetupIdAndPlantId(3, 35));

    childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
    QVERIFY(QTest::qWaitFor([&] { return addDialogIdle(&dialog) && f.prompts.shown().size() == 3; }, 5000));
    QTest::qWait(200);
    ServiceCall::setTransferTimeoutForTests(0);
    QCOMPARE(f.shownBoxes().first, QStringList({"Error adding setup plant", "Not read again", "Plant added"}));
    QCOMPARE(f.prompts.shown().last().text, QStringLiteral("Successfully added the plant Big oak"));
    // These are the POSTs of both attempts together. The second Add found plant 35 and its setup
    // plant in the lists and only had to send the remaining PUTs.
    QCOMPARE(f.sent("POST"), QStringList({"Plants?app_key=test-application-key&setup_id=3",
                                          "SetupPlants?app_key=test-application-key"}));
    QCOMPARE(o.records(QStringLiteral("Plants")).size(), 1);
    QList<FakeOrganisation::Record> const setupPlants = o.records(QStringLiteral("SetupPlants"), 3);
    QCOMPARE(setupPlants.size(), 1);
    QVERIFY2(setupPlants.first().xml.contains(QStringLiteral("Name=\"Big oak\"")), qPrintable(setupPlants.first().xml));
}

// A plant of another setup added, the answer cut after the service stored
// it: Add again ends as added with the setup plant the service holds.
void TestSetupAddPlantDialog::existingBreakThenRetry_data()
{
    // There is only one write in this chain, so the rows differ just in the way its answer is
    // spoiled.
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("status");
    QTest::newRow("closed mid-body") << int(FakeFault::CloseMidBody) << 0;
    QTest::newRow("truncated") << int(FakeFault::Truncate) << 0;
    QTest::newRow("bare 500") << int(FakeFault::Replace) << 500;
}

void TestSetupAddPlantDialog::existingBreakThenRetry()
{
    QFETCH(int, fault);
    QFETCH(int, status);
    SetupEditingFixture f;
    morePlants(f);
    // The handlers store, as the retry depends on finding the setup plant in the lists; serve()
    // keeps no record that could be found.
    serveStoring(f.service, QString(), 200);
    bool armed = false;
    f.breakFirst("POST", QStringLiteral("SetupPlants"), FakeFault::Kind(fault), status, QByteArray(), &armed);
    SetupAddPlantDialog dialog(nullptr, f.store.get(), f.setup(3));
    childNamed<QPushButton>(&dialog, "m_existingPlantPushButton")->click();
    chooseText(&dialog, "m_existingPlantPlantComboBox", "Far tree");
    childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
    QVERIFY(QTest::qWaitFor([&] { return addDialogIdle(&dialog) && f.sent("GET").size() == 2; }, 5000));
    QTest::qWait(200);
    QVERIFY(armed);
    // Just the one box for the break: the lists were read again with success, which is not told.
    QCOMPARE(f.shownBoxes().first, QStringList({"Error adding setup plant"}));

    // The second Add finds plant 31 in setup 3. Unlike a plant that was there from the start, it
    // must not end in the "cannot be added twice" warning, as it is the result of this very
    // addition.
    childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
    QVERIFY(QTest::qWaitFor([&] { return addDialogIdle(&dialog) && f.prompts.shown().size() == 2; }, 5000));
    QTest::qWait(200);
    QCOMPARE(f.shownBoxes().first, QStringList({"Error adding setup plant", "Plant added"}));
    QCOMPARE(f.prompts.shown().last().text, QStringLiteral("Successfully added the plant Far tree"));
    // One POST over both attempts: the second Add finished without writing anything.
    QCOMPARE(f.sent("POST"), QStringList({"SetupPlants?app_key=test-application-key"}));
    QCOMPARE(f.service.organisation.records(QStringLiteral("SetupPlants"), 3).size(), 1);
    // 251 is the first Id the storing handler gives. The dialog must report that same Id, not the
    // 41 that "Far tree" has in setup 4.
    QCOMPARE(f.store->setupPlants.setupPlantWithSetupIdAndPlantId(3, 31)->Id, 251);
    QCOMPARE(dialog.addedSetupPlantId(), 251);
}

void TestSetupAddPlantDialog::chainBreaks()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, resource);
    QFETCH(int, fault);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, typeId);
    QFETCH(bool, setupPlant);
    // Needed by the row that gets no answer. It is put back to 0 before the checks below, so a
    // failed comparison there does not leave it set for later tests.
    ServiceCall::setTransferTimeoutForTests(400);
    SetupEditingFixture f;
    serve(f.service);
    bool armed = false;
    f.breakFirst(method, resource, FakeFault::Kind(fault), status, body, &armed);
    SetupAddPlantDialog dialog(nullptr, f.store.get(), f.setup(3));
    childNamed<QLineEdit>(&dialog, "m_newPlantNameLineEdit")->setText(QStringLiteral("Big oak"));
    childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
    QVERIFY(QTest::qWaitFor([&] { return addDialogIdle(&dialog); }, 5000));
    QTest::qWait(100);
    ServiceCall::setTransferTimeoutForTests(0);
    QVERIFY(armed);
    // The broken step is the last write; a break the service may have
    // stored is followed by a read of the setup's lists.
    QList<FakeRequest> writes;
    // The reads that follow a break would hide the last step, so they are left out before the last
    // request is compared.
    for (FakeRequest const &r : f.service.requests())
        if (r.method != "GET")
            writes << r;
    QCOMPARE(writes.last().resource, resource);
    // In this table Replace is used only with 403, which is a clear refusal. A row that replaces
    // the answer by a 500 would need another condition, as the service may have stored the change
    // then.
    bool const mayHaveStored = fault != int(FakeFault::Replace);
    // The reads start after the box, so they may still be to come when the dialog is idle. For a
    // refusal the condition is true at once, and no GET is expected.
    QVERIFY(QTest::qWaitFor([&] { return !mayHaveStored || f.sent("GET").size() == 2; }, 3000));
    QCOMPARE(f.sent("GET"), mayHaveStored ? QStringList({"Plants?app_key=test-application-key&setup_id=3",
                                                         "SetupPlants?app_key=test-application-key&setup_id=3"})
                                          : QStringList());
    QCOMPARE(f.prompts.shown().size(), 1);
    QCOMPARE(f.prompts.shown().first().kind, Prompt::Kind::Critical);
    QCOMPARE(f.prompts.shown().first().title, title);
    QCOMPARE(f.prompts.shown().first().text, text);
    // The first step was confirmed in each row, so plant 35 is in the store whatever broke later.
    QVERIFY(f.store->plants.plantWithId(35));
    QCOMPARE(f.store->plants.plantWithId(35)->PlantTypeId, typeId);
    SetupPlant *stored = f.store->setupPlants.setupPlantWithId(45);
    // Compares the presence itself: in the first row the setup plant must be absent, and in the
    // other two it must be there without a name, as the name step was not confirmed.
    QCOMPARE(stored != nullptr, setupPlant);
    if (stored)
        QCOMPARE(stored->Name, QString());
}

void TestSetupAddPlantDialog::cancelThenLateReply()
{
    SetupEditingFixture f;
    serve(f.service);
    // Holds back the first answer by 300 once, so that the cancel comes while the first step is
    // still open. The later steps are answered without delay.
    f.service.setFault(".*Plants", FakeFault{FakeFault::Delay, 300, 1});
    SetupAddPlantDialog dialog(nullptr, f.store.get(), f.setup(3));
    childNamed<QLineEdit>(&dialog, "m_newPlantNameLineEdit")->setText(QStringLiteral("First"));
    childNamed<QPushButton>(&dialog, "m_addPushButton")->click();
    // Called by name through the meta-object, as if the user had pressed Cancel in the progress
    // dialog.
    QMetaObject::invokeMethod(&dialog, "progressCancelled");
    // Cancelling frees the dialog at once but does not stop the chain: the request is out, and the
    // steps after it still run.
    QVERIFY(addDialogIdle(&dialog));
    // The name typed now is not the chain's: it took its name at Add.
    childNamed<QLineEdit>(&dialog, "m_newPlantNameLineEdit")->setText(QStringLiteral("Second"));
    // The success box is the sign that the chain ran to its end in the background.
    QVERIFY(QTest::qWaitFor([&] { return f.prompts.shown().size() == 1; }, 5000));
    QCOMPARE(f.prompts.shown().first().text, QStringLiteral("Successfully added the plant First"));
    QVERIFY(addDialogIdle(&dialog));
}

// Closed with Close or from the title bar: the tree shows the plant added.
void TestSetupAddPlantDialog::fromTheConfigureDialog_data()
{
    // Both answers must give the same tree, since the plant is on the service however the add
    // dialog was closed.
    QTest::addColumn<int>("answer");
    QTest::newRow("closed with Close") << int(QDialog::Accepted);
    QTest::newRow("closed from the title bar") << int(QDialog::Rejected);
}

void TestSetupAddPlantDialog::fromTheConfigureDialog()
{
    QFETCH(int, answer);
    SetupEditingFixture f;
    serve(f.service);
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("m_treeWidget"));
    // The Plants heading is made current so that the add button means a plant. The test reads this
    // member directly to get the item.
    tree->setCurrentItem(dialog.m_plantsTreeWidgetItem);
    // Has to be set before the click below, as the add dialog opens within that click. The
    // function works the dialog while it is open, and the answer then closes it.
    f.prompts.answer(answer, [&](QDialog *add) {
        childNamed<QPushButton>(add, "m_addPushButton")->click();
        QVERIFY(QTest::qWaitFor([&] { return addDialogIdle(add); }, 5000));
    });
    dialog.findChild<QToolButton *>("m_addToolButton")->click();
    // Compared right after the click without a wait: the tree must be up to date once the add
    // dialog has gone. "Tree 1" was there before.
    QCOMPARE(childTexts(dialog.m_plantsTreeWidgetItem), QStringList({"Oak - Quercus [PLID 35]", "Tree 1"}));
    QCOMPARE(tree->currentItem(), itemAt(tree, "Plants/Oak - Quercus [PLID 35]"));
    // isHidden() is asked instead of isVisible() because the configure dialog itself is not shown
    // here, and a child of a window not shown does not count as visible.
    QVERIFY(!dialog.findChild<QWidget *>("m_plantWidget")->isHidden());
}

// A step answered after the user cancelled and the dialog went (its
// configure dialog left without waiting): the store reads the setup's lists
// again and holds what the service holds, and a step that is not the end of
// its addition is told.
void TestSetupAddPlantDialog::replyAfterTheDialogClosed_data()
{
    // way picks the page, and step names the write that is still open at the close. For the name,
    // "-" means no setup plant at all, while an empty text means one without a name.
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("step");  // answered after the close
    QTest::addColumn<int>("status");    // 200; 500 after the service stored it; 403 unstored
    QTest::addColumn<int>("plantId");
    QTest::addColumn<QString>("name");  // of the setup plant in the store; "-" for none
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("new plant, named") << "new" << "PUT SetupPlants" << 200 << 35 << "Late oak" << "" << "";
    // The service stored the name before it answered 500. The store must show it from the lists,
    // though the box can say only that it may have been stored.
    QTest::newRow("new plant, name taken, bare 500")
        << "new" << "PUT SetupPlants" << 500 << 35 << "Late oak" << "Error configuring setup plant"
        << "The service could not carry out the request.\n\nThe plant [PLID 35] is in the setup without a name. The "
           "service may have stored the name all the same.";
    QTest::newRow("new plant, name refused")
        << "new" << "PUT SetupPlants" << 403 << 35 << "" << "Error configuring setup plant"
        << "The service did not store the change.\n\nThe plant [PLID 35] is in the setup without a name.";
    // The step itself went well, but the rest of the chain is not sent once the dialog is gone.
    // The plant is left in no setup, and so the user has to be told in spite of the 200.
    QTest::newRow("new plant, made, in no setup")
        << "new" << "POST Plants" << 200 << 35 << "-" << "Error adding setup plant"
        << "The addition was not finished: its window was closed before the service answered.\n\nThe plant "
           "[PLID 35] is on the service in no setup.";
    // For an existing plant this POST is the last step, so a good answer completes the addition
    // and no box is expected.
    QTest::newRow("existing plant, added") << "existing" << "POST SetupPlants" << 200 << 31 << "Far tree" << "" << "";
    QTest::newRow("existing plant, taken, bare 500")
        << "existing" << "POST SetupPlants" << 500 << 31 << "Far tree" << "Error adding setup plant"
        << "The service could not carry out the request.\n\nNothing was added to the setup. The service may have "
           "added the plant to the setup all the same; it shows there when the setup is loaded again.";
    QTest::newRow("existing plant, refused")
        << "existing" << "POST SetupPlants" << 403 << 31 << "-" << "Error adding setup plant"
        << "The service did not store the change.\n\nNothing was added to the setup.";
}

void TestSetupAddPlantDialog::replyAfterTheDialogClosed()
{
    QFETCH(QString, way);
    QFETCH(QString, step);
    QFETCH(int, status);
    QFETCH(int, plantId);
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(QString, text);
    SetupEditingFixture f;
    morePlants(f);
    serveStoring(f.service, step, status);
    bool arrived = false;
    // The delay is set only when the chosen step arrives. Set earlier, it would be used up by a
    // step before it: for "PUT SetupPlants" by the POST to the same resource. arrived also keeps
    // later requests from setting the delay again.
    QObject::connect(&f.service, &FakeService::requestReceived, &f.service, [&](FakeRequest const &r) {
        if (arrived || QString::fromLatin1(r.method) + QLatin1Char(' ') + r.resource != step)
            return;
        arrived = true;
        f.service.setFault(QStringLiteral(".*/") + r.resource, FakeFault{FakeFault::Delay, 1500, 1});
    });
    // Made on the heap because the dialog has to go while the service and the store live on. It is
    // handed to closeBeforeTheAnswer() below and not used after that.
    auto *dialog = new SetupAddPlantDialog(nullptr, f.store.get(), f.setup(3));
    if (way == QLatin1String("existing")) {
        childNamed<QPushButton>(dialog, "m_existingPlantPushButton")->click();
        chooseText(dialog, "m_existingPlantPlantComboBox", "Far tree");
    } else {
        childNamed<QLineEdit>(dialog, "m_newPlantNameLineEdit")->setText(QStringLiteral("Late oak"));
    }
    childNamed<QPushButton>(dialog, "m_addPushButton")->click();
    // The close must come after the request has reached the service and before its answer, and the
    // delay of 1500 leaves room for that.
    QTRY_VERIFY_WITH_TIMEOUT(arrived, 5000);
    int const changes = f.closeBeforeTheAnswer(dialog);
    // The store holds what the service holds; what is not the end of the
    // addition is told.
    SetupPlant const *held = f.store->setupPlants.setupPlantWithSetupIdAndPlantId(3, plantId);
    // No setup plant is turned into "-" so that it compares as different from one whose name is
    // empty.
    QCOMPARE(held ? held->Name : QStringLiteral("-"), name);
    QPair<QStringList, QStringList> const boxes = f.shownBoxes();
    QCOMPARE(boxes.first, title.isEmpty() ? QStringList() : QStringList({title}));
    QCOMPARE(boxes.second, text.isEmpty() ? QStringList() : QStringList({text}));
    // The step went once; the setup's lists were read again into the store.
    QCOMPARE(f.sent("GET"), QStringList({"Plants?app_key=test-application-key&setup_id=3",
                                         "SetupPlants?app_key=test-application-key&setup_id=3"}));
    // The step itself was a PUT or a POST, so the list looked at here has to begin after it. Being
    // empty, it shows that the step was not repeated and that the chain sent no further write.
    QVERIFY(f.sent("PUT").isEmpty() && f.sent("POST").isEmpty());
    QCOMPARE(changes, 2);
}

// Saves a picture of each page and checks that the tips are not cut off, which needs a dialog that
// is really shown.
void TestSetupAddPlantDialog::render()
{
    SetupEditingFixture f;
    morePlants(f);
    // A type with a very long name makes the tip wrap over several lines. Its common name starts
    // with "Aaa", which sorts it before the others.
    QVERIFY(f.store->parseCombinedReplies({SetupEditingFixture::reply(
        "PlantTypesGet", "<PlantTypes><PlantType Id=\"23\" CommonName=\"Aaa common evergreen oak\" "
                         "ScientificName=\"Quercus ilex subspecies rotundifolia\"></PlantType></PlantTypes>")}));
    SetupAddPlantDialog dialog(nullptr, f.store.get(), f.setup(3));
    dialog.show();
    // Sizes are final only once the window is on the screen, so the heights are not looked at
    // before.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    chooseText(&dialog, "m_newPlantTypeComboBox", "Aaa common evergreen oak - Quercus ilex subspecies rotundifolia");
    // Lets the layout follow the longer tip before the picture is taken and the height is
    // measured.
    QTest::qWait(20);
    savePng(&dialog, QStringLiteral("setupaddplantdialog_new"));
    // Each page's tip shows all its lines, a long type name's too.
    auto *tip = childNamed<QLabel>(&dialog, "m_newPlantNameTipLabel");
    QVERIFY(tip->text().contains(QLatin1String("Quercus ilex subspecies rotundifolia [PLID]")));
    // On failure the message gives the height the label has and the height its text needs at the
    // present width.
    QVERIFY2(showsAllLines(tip), qPrintable(QStringLiteral("%1 < %2").arg(tip->height()).arg(tip->heightForWidth(tip->width()))));
    childNamed<QPushButton>(&dialog, "m_existingPlantPushButton")->click();
    QTest::qWait(20);
    savePng(&dialog, QStringLiteral("setupaddplantdialog_existing"));
    QVERIFY(showsAllLines(childNamed<QLabel>(&dialog, "m_existingPlantNameTipLabel")));
}

// Makes the main function with an application object that can show widgets. The moc file is
// included below because the test class with its Q_OBJECT is declared in this source and not in a
// header.
QTEST_MAIN(TestSetupAddPlantDialog)
#include "test_setupaddplantdialog.moc"
