/*
 * Presses the widgets of a real dialog against a fake service and checks three results: the
 * requests the service recorded, the models in the store, and the message boxes, which are
 * recorded instead of waiting for a user. Each test builds a SetupEditingFixture, fills its model
 * catalogue, sets the service's handlers and faults, then creates the dialog and clicks Add;
 * handlers and faults have to be in place before that click. Answers arrive through the event
 * loop, so a test waits for a visible sign before it compares. The dialog works on the fixture's
 * store and setup, so the fixture is declared first and outlives it. Functions ending in _data
 * supply the rows with which Qt Test runs the function of the same name.
 */
#include "setupaddmodeldialog.h"
#include "setupconfiguredialog.h"
#include "setupeditingfixture.h"
#include "stallwatch.h"
#include "setuprequestsender.h"
#include "servicecall.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

// The add-model dialog: its model list, the POST it sends, the replies, and
// its run from the configure dialog.
class TestSetupAddModelDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void modelList();
    void nameInTheBody_data();
    void nameInTheBody();
    void replies_data();
    void replies();
    void brokenPost_data();
    void brokenPost();
    void unconfirmedThenAddAgain_data();
    void unconfirmedThenAddAgain();
    void cancelThenLateReply();
    void replyAfterTheDialogClosed_data();
    void replyAfterTheDialogClosed();
    void largeAnswerKeepsTheWindowResponding_data();
    void largeAnswerKeepsTheWindowResponding();
    void fromTheConfigureDialog_data();
    void fromTheConfigureDialog();
    void render();

private:
    // Puts three models into the store by way of the same parser that reads service replies. They
    // are given out of alphabetical order, so a sorted list can be told from one in reply order. A
    // failed QVERIFY here returns from this helper alone; the calling test still goes on.
    static void addCatalogue(SetupEditingFixture &f)
    {
        // The XML entities are undone by the parser: "Water &amp; &lt;b&gt;flow&lt;/b&gt;" is
        // stored as "Water & <b>flow</b>", the text modelList() expects in the label. The third
        // model has no Description attribute at all.
        QVERIFY(f.store->parseCombinedReplies({SetupEditingFixture::reply(
            "ModelsGet", "<Models><Model Id=\"1\" Version=\"2\" Name=\"Water\" Description=\"Water &amp; &lt;b&gt;flow&lt;/b&gt;\"></Model>"
                         "<Model Id=\"2\" Version=\"1\" Name=\"Air\" Description=\"Air\"></Model>"
                         "<Model Id=\"3\" Version=\"1\" Name=\"Odd (v1)\"></Model></Models>")}));
    }
    // Looks a widget up by type and object name, and gives null when either does not match. The
    // callers use the result unchecked, so these strings have to follow the object names in the
    // dialogs.
    template<class T>
    static T *child(QObject *dialog, char const *name)
    {
        return dialog->findChild<T *>(QLatin1String(name));
    }
    // Chooses an entry as a user would. QComboBox emits activated() for a user's choice but not
    // for setCurrentIndex(), so the dialog's slot is called by hand; without that the labels would
    // not follow. A text that is not in the list gives index -1, which clears the choice.
    static void choose(SetupAddModelDialog &dialog, QString const &text)
    {
        auto *combo = child<QComboBox>(&dialog, "m_modelComboBox");
        combo->setCurrentIndex(combo->findText(text));
        QMetaObject::invokeMethod(&dialog, "modelActivated");
    }
};

// Begins both the request body expected from the dialog and the answers put together by hand
// below, so a change here alters both sides.
static QByteArray const declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

void TestSetupAddModelDialog::modelList()
{
    SetupEditingFixture f;
    addCatalogue(f);
    SetupAddModelDialog dialog(nullptr, f.store.get(), f.setup(3));
    auto *combo = child<QComboBox>(&dialog, "m_modelComboBox");
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    // An entry is the name followed by the version in brackets. The model named "Odd (v1)" with
    // version 1 therefore reads "Odd (v1) (v1)", which is the case that cutting the text at the
    // first " (v" would get wrong.
    QCOMPARE(items, QStringList({"Air (v1)", "Odd (v1) (v1)", "Water (v2)"}));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Add Model"));
    // Nothing has been chosen yet: the first entry of the sorted list, Air with Id 2, is selected
    // from the start, and the tip already names it. Tests that do not call choose() depend on
    // this.
    QCOMPARE(dialog.selectedModel()->Id, 2);
    QCOMPARE(child<QLabel>(&dialog, "m_nameTipLabel")->text(), QStringLiteral("Leave blank for default name: Air"));
    // Descriptions are plain text, markup and all.
    choose(dialog, "Water (v2)");
    QCOMPARE(child<QLabel>(&dialog, "m_descriptionLabel")->text(), QStringLiteral("Water & <b>flow</b>"));
    QCOMPARE(child<QLabel>(&dialog, "m_descriptionLabel")->textFormat(), Qt::PlainText);
    // Each entry holds its model: a name holding " (v" is chosen all the same.
    choose(dialog, "Odd (v1) (v1)");
    QVERIFY(dialog.selectedModel());
    QCOMPARE(dialog.selectedModel()->Id, 3);
    QCOMPARE(child<QLabel>(&dialog, "m_nameTipLabel")->text(), QStringLiteral("Leave blank for default name: Odd (v1)"));
    child<QPushButton>(&dialog, "m_addPushButton")->click();
    // The click returns before the request has reached the service, so the test waits for it to be
    // recorded. The name field was left blank, so the body carries the model's own name, without
    // the version that the list adds.
    QVERIFY(QTest::qWaitFor([&] { return !f.service.requests().isEmpty(); }, 5000));
    QVERIFY(f.service.requests().first().body.contains("ModelId=\"3\" Name=\"Odd (v1)\""));
}

void TestSetupAddModelDialog::nameInTheBody_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");
    QTest::newRow("empty gives the model's name") << "" << "Water";
    // Two blanks are not an empty name: they are sent as typed, and the default is not put in
    // their place.
    QTest::newRow("blanks are kept") << "  " << "  ";
    QTest::newRow("escaped") << "A & B" << "A &amp; B";
}

void TestSetupAddModelDialog::nameInTheBody()
{
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    SetupEditingFixture f;
    addCatalogue(f);
    SetupAddModelDialog dialog(nullptr, f.store.get(), f.setup(3));
    choose(dialog, "Water (v2)");
    child<QLineEdit>(&dialog, "m_nameLineEdit")->setText(typed);
    child<QPushButton>(&dialog, "m_addPushButton")->click();
    // Both buttons are disabled within the click itself, before the event loop runs again, which
    // rules out a second Add or a Close while the POST is under way.
    QVERIFY(!child<QPushButton>(&dialog, "m_addPushButton")->isEnabled());
    QVERIFY(!child<QPushButton>(&dialog, "m_closePushButton")->isEnabled());
    // Close being enabled again is the sign that the dialog has dealt with the answer. Several
    // tests below wait for it in the same way.
    QVERIFY(QTest::qWaitFor([&] { return child<QPushButton>(&dialog, "m_closePushButton")->isEnabled(); }, 5000));
    QCOMPARE(f.sent("POST"), QStringList({"SetupModels?app_key=test-application-key"}));
    // A record that does not exist yet is sent with Id -1, and the service gives it the real one.
    // ModelId is 1 because "Water (v2)" was chosen, and SetupId is that of the setup given to the
    // dialog.
    QByteArray const body = f.service.requests().first().body;
    QByteArray const start = declaration + "<SetupModels><SetupModel Id=\"-1\" SetupId=\"3\" ModelId=\"1\" Name=\""
        + sent.toUtf8() + "\" Description=\"\" StartDateTime=\"\" StopDateTime=\"\" CalculateSimulation=\"0\" CalculateCalibration=\"0\">\n";
    // The start and the end are compared, and what the dialog writes between them is left open, so
    // child elements may change without breaking this test. QVERIFY2 prints the whole body on
    // failure.
    QVERIFY2(body.startsWith(start), body.constData());
    QVERIFY2(body.endsWith("</SetupModel>\n</SetupModels>"), body.constData());
    QCOMPARE(f.service.requests().first().header("Content-Type"), QByteArray("application/octet-stream"));
    QString user, password;
    QVERIFY(f.service.requests().first().basicCredentials(&user, &password));
    QCOMPARE(user, QStringLiteral("tester"));
    QCOMPARE(password, QStringLiteral("secret"));
}

void TestSetupAddModelDialog::replies_data()
{
    // The content goes inside the QuorvaneReply element, which replies() adds around it. The text
    // is the beginning of the box's message and need not be all of it.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("stored") << QByteArray("<SetupModelsPost><SetupModel Id=\"302\" SetupId=\"3\" ModelId=\"1\" Name=\"Mine\"></SetupModel></SetupModelsPost>")
                            << true << "Model added" << "Successfully added the model Mine";
    QTest::newRow("error element") << QByteArray("<Error Message=\"No room\" Path=\"/SetupModels\"></Error>")
                                   << false << "Error adding setup model"
                                   << "No room\n(@ /SetupModels)\n\nThe model was not added to the setup.";
    // A Debug element is only written out: the record beside it is read,
    // and alone it answers nothing.
    QTest::newRow("debug before the record")
        << QByteArray("<Debug Message=\"Note\" Path=\"/SetupModels\"></Debug><SetupModelsPost>"
                      "<SetupModel Id=\"302\" SetupId=\"3\" ModelId=\"1\" Name=\"Mine\"></SetupModel></SetupModelsPost>")
        << true << "Model added" << "Successfully added the model Mine";
    // The record comes back complete, with an Id, yet its Error attribute marks it as refused. It
    // must not reach the store, and the box says so for certain instead of calling the addition
    // unconfirmed.
    QTest::newRow("refused in its answer")
        << QByteArray("<SetupModelsPost><SetupModel Id=\"302\" SetupId=\"3\" ModelId=\"1\" Name=\"Mine\" Error=\"1\">"
                      "</SetupModel></SetupModelsPost>")
        << false << "Error adding setup model"
        << "The service did not store the change.\n\nThe model was not added to the setup.";
    QTest::newRow("debug alone") << QByteArray("<Debug Message=\"Note\" Path=\"/SetupModels\"></Debug>")
                                 << false << "Error adding setup model" << "Bad setup model";
    // The record is whole and well formed, but it stands in the answer element of a PUT. It must
    // not be taken as the answer to a POST.
    QTest::newRow("other wrapper") << QByteArray("<SetupModelsPut><SetupModel Id=\"302\" SetupId=\"3\" ModelId=\"1\" Name=\"Mine\"></SetupModel></SetupModelsPut>")
                                   << false << "Error adding setup model" << "Bad setup model";
    // This content ends in a quotation mark, inside a start tag. replies() takes that as its cue
    // to leave out the closing QuorvaneReply tag, so the answer simply stops there.
    QTest::newRow("record cut off") << QByteArray("<SetupModelsPost><SetupModel Id=\"302\" SetupId=\"3\"")
                                    << false << "Addition not confirmed"
                                    << "The service did not confirm the addition of the model \"Mine\"; it may have "
                                       "added it. What is shown is read again from the service.";
    // This content ends in ">", so replies() does append the closing tag. That tag then meets a
    // SetupModelSimulation element that is still open, which makes the XML malformed after the
    // record's attributes have been read. The attributes alone must not count as a confirmation.
    QTest::newRow("record cut inside") << QByteArray("<SetupModelsPost><SetupModel Id=\"302\" SetupId=\"3\" ModelId=\"1\" "
                                                     "Name=\"Mine\"><SetupModelSimulation Id=\"1\">")
                                       << false << "Addition not confirmed"
                                       << "The service did not confirm the addition of the model \"Mine\"; it may have "
                                          "added it. What is shown is read again from the service.";
}

void TestSetupAddModelDialog::replies()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, stored);
    QFETCH(QString, title);
    QFETCH(QString, text);
    SetupEditingFixture f;
    addCatalogue(f);
    // The last character decides whether the answer is closed. Content ending in SetupId="3" gets
    // no tail and breaks off there, while content ending in ">" is followed by the closing tag. A
    // new row whose content ends in a quotation mark is thus treated as cut off.
    QByteArray const tail = content.endsWith('"') ? QByteArray() : QByteArray("</QuorvaneReply>");
    f.service.on("POST", "SetupModels", [=](FakeRequest const &, QRegularExpressionMatch const &) {
        return FakeService::ok(declaration + "<QuorvaneReply>" + content + tail);
    });
    SetupAddModelDialog dialog(nullptr, f.store.get(), f.setup(3));
    child<QLineEdit>(&dialog, "m_nameLineEdit")->setText(QStringLiteral("Mine"));
    int const before = f.store->setupModels.size();
    if (content.endsWith('"')) {
        // Expected messages have to be announced before they are written, hence before the click.
        // Qt Test also fails the test when an announced message never comes, so the two are set
        // for the cut row alone, and their wording has to match the dialog's.
        QTest::ignoreMessage(QtDebugMsg, "SetupAddModelDialog::networkReply - problem parsing the reply");
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^SetupAddModelDialog::networkReply - reply data:"));
    }
    child<QPushButton>(&dialog, "m_addPushButton")->click();
    QVERIFY(QTest::qWaitFor([&] { return child<QPushButton>(&dialog, "m_closePushButton")->isEnabled(); }, 5000));
    QCOMPARE(f.store->setupModels.size(), before + (stored ? 1 : 0));
    // 302 is the Id in the canned answers, so the dialog reports the Id given by the service. It
    // stays at -1 when nothing was confirmed.
    QCOMPARE(dialog.addedSetupModelId(), stored ? 302 : -1);
    QVERIFY(child<QPushButton>(&dialog, "m_addPushButton")->isEnabled());
    // One box is expected for success and failure alike; a second one would mean that the same
    // answer was reported twice.
    QCOMPARE(f.prompts.shown().size(), 1);
    QCOMPARE(f.prompts.shown().first().title, title);
    // A box of an answer that was cut names the reason after the text.
    QVERIFY2(f.prompts.shown().first().text.startsWith(text), qPrintable(f.prompts.shown().first().text));
}

// A POST whose answer is lost or cut may have been carried out: one box says
// the addition is not confirmed, and the setup's models are read again, so
// the store holds the model the service stored. One refused without a
// message adds nothing. A read again that fails is told as well.
void TestSetupAddModelDialog::brokenPost_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("longRecord");  // the cut falls inside the returned record
    QTest::addColumn<int>("rereadFault");  // of the models read again; None: it is answered
    // Qt Test requires a row's value to have the very type of its column. The columns hold int, so
    // the enumerators are converted here and cast in the rows.
    const int none = FakeFault::None;
    QTest::newRow("never answered") << int(FakeFault::NeverAnswer) << 0 << QByteArray() << false << false << none;
    QTest::newRow("cut") << int(FakeFault::Truncate) << 0 << QByteArray() << false << false << none;
    // Same fault as the row above, but the record is padded to more than 2000 bytes, so that the
    // cut lands within it and not somewhere after it.
    QTest::newRow("truncated inside the record") << int(FakeFault::Truncate) << 0 << QByteArray() << false << true << none;
    QTest::newRow("closed mid-body inside the record")
        << int(FakeFault::CloseMidBody) << 0 << QByteArray() << false << true << none;
    QTest::newRow("500 without an error") << int(FakeFault::Replace) << 500 << QByteArray() << false << false << none;
    // The one refused row: a 403 means that nothing was stored, so no read follows. The bare 500
    // above leaves that open, and the models are read again.
    QTest::newRow("403 without an error") << int(FakeFault::Replace) << 403 << declaration + "<QuorvaneReply></QuorvaneReply>"
                                          << true << false << none;
    QTest::newRow("500 without an error, read again with a bare 500")
        << int(FakeFault::Replace) << 500 << QByteArray() << false << false << int(FakeFault::Replace);
    QTest::newRow("cut, read again cut mid-body")
        << int(FakeFault::Truncate) << 0 << QByteArray() << false << false << int(FakeFault::CloseMidBody);
    QTest::newRow("never answered, read again truncated")
        << int(FakeFault::NeverAnswer) << 0 << QByteArray() << false << false << int(FakeFault::Truncate);
}

void TestSetupAddModelDialog::brokenPost()
{
    QFETCH(int, fault);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, refused);
    QFETCH(bool, longRecord);
    QFETCH(int, rereadFault);
    // Without a short timeout the rows that are never answered would outlast the waits below. The
    // setting is static and so outlives the fixture; it is put back to 0 once the requests are
    // done.
    ServiceCall::setTransferTimeoutForTests(400);
    SetupEditingFixture f;
    addCatalogue(f);
    // The service stores the model whatever becomes of its answer.
    f.service.on("POST", "SetupModels", [&f, longRecord](FakeRequest const &, QRegularExpressionMatch const &) {
        QByteArray const inside = longRecord ? "<SetupModelSimulation Id=\"1\" Note=\"" + QByteArray(2000, 'x')
                + "\"></SetupModelSimulation>"
                                             : QByteArray();
        QByteArray const model = "<SetupModel Id=\"302\" SetupId=\"3\" ModelId=\"1\" Name=\"Mine\">" + inside + "</SetupModel>";
        // The record is added under setup 3 in the service's own data, where the read that follows
        // finds it. What the fault does to the answer afterwards does not undo this.
        f.service.organisation.add(QStringLiteral("SetupModels"), QString::fromUtf8(model), {3});
        return FakeService::ok(declaration + "<QuorvaneReply><SetupModelsPost>" + model + "</SetupModelsPost></QuorvaneReply>");
    });
    // Set first: the POST's fault below wins once, then this one spoils the read.
    if (rereadFault != FakeFault::None) {
        FakeFault reread(FakeFault::Kind(rereadFault), 0, 1);
        reread.status = 500;
        f.service.setFault(".*/SetupModels", reread);
    }
    FakeFault broken(FakeFault::Kind(fault), 0, 1);
    broken.status = status;
    broken.body = body;
    f.service.setFault(".*/SetupModels", broken);
    SetupAddModelDialog dialog(nullptr, f.store.get(), f.setup(3));
    child<QLineEdit>(&dialog, "m_nameLineEdit")->setText(QStringLiteral("Mine"));
    int const before = f.store->setupModels.size();
    child<QPushButton>(&dialog, "m_addPushButton")->click();
    QVERIFY(QTest::qWaitFor([&] { return child<QPushButton>(&dialog, "m_closePushButton")->isEnabled(); }, 5000));
    // The refused row sends the POST alone; the others send the POST and then one GET. The count
    // is compared once more after a further 200 ms, so that a surplus request, such as a POST sent
    // twice, would show up.
    QVERIFY(QTest::qWaitFor([&] { return f.service.requests().size() == (refused ? 1 : 2); }, 5000));
    QTest::qWait(200);
    ServiceCall::setTransferTimeoutForTests(0);
    QCOMPARE(f.service.requests().size(), refused ? 1 : 2);
    // Even when the read finds model 302 in the service, the dialog does not report it as the one
    // it added, because no answer confirmed it.
    QCOMPARE(dialog.addedSetupModelId(), -1);
    if (rereadFault != FakeFault::None)
        QTRY_COMPARE_WITH_TIMEOUT(f.prompts.shown().size(), 2, 5000);
    QCOMPARE(f.prompts.shown().size(), rereadFault != FakeFault::None ? 2 : 1);
    if (refused) {
        QCOMPARE(f.prompts.shown().first().kind, Prompt::Kind::Critical);
        QCOMPARE(f.prompts.shown().first().title, QStringLiteral("Error adding setup model"));
        QCOMPARE(f.prompts.shown().first().text,
                 QStringLiteral("The service did not store the change.\n\nThe model was not added to the setup."));
        QCOMPARE(f.store->setupModels.size(), before);
        return;
    }
    QCOMPARE(f.prompts.shown().first().title, QStringLiteral("Addition not confirmed"));
    QVERIFY2(f.prompts.shown().first().text.startsWith(QStringLiteral(
                 "The service did not confirm the addition of the model \"Mine\"; it may have added it. What is shown "
                 "is read again from the service.")),
             qPrintable(f.prompts.shown().first().text));
    QCOMPARE(f.service.requests().last().method, QByteArray("GET"));
    // The read is limited to one setup by setup_id=3 and does not fetch the models of the others.
    QCOMPARE(f.service.requests().last().resource + "?" + f.service.requests().last().rawQuery,
             QStringLiteral("SetupModels?app_key=test-application-key&setup_id=3"));
    // The store holds the model when the service does (a request never
    // answered was not carried out).
    bool const held = f.service.organisation.record(QStringLiteral("SetupModels"), 302) != nullptr;
    // A request that is never answered does not get as far as the handler above, so the service
    // has no record 302. In the truncated, cut and 500 rows the handler ran first and the record
    // is there.
    QCOMPARE(held, fault != int(FakeFault::NeverAnswer));
    if (rereadFault != FakeFault::None) {
        // Not read: the models stay as they were, and that is told.
        Prompt::Shown const &told = f.prompts.shown().at(1);
        QCOMPARE(told.kind, Prompt::Kind::Warning);
        QCOMPARE(told.title, QStringLiteral("Not read again"));
        QVERIFY2(told.text.startsWith(QStringLiteral(
                     "The models of the setup could not be read again, so they are shown as they were read before.")),
                 qPrintable(told.text));
        QCOMPARE(f.store->setupModels.size(), before);
        return;
    }
    // The read is answered some time after Close is enabled, so this retries until the store
    // agrees with the service. For a truncated POST the store ends at before + 1; for one never
    // answered it stays at before.
    QTRY_COMPARE(f.store->setupModels.setupModelWithId(302) != nullptr, held);
    QCOMPARE(f.store->setupModels.size(), before + (held ? 1 : 0));
}

// The answer to the POST is lost after the service stored the model; Add
// again with the same model and name reads the setup's models first and ends
// as added with the one the service holds: no second one is made.
void TestSetupAddModelDialog::unconfirmedThenAddAgain_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("readFails");  // the read after the lost answer
    QTest::addColumn<int>("posts");       // that reached the service's store
    QTest::newRow("truncated") << int(FakeFault::Truncate) << 0 << false << 1;
    QTest::newRow("closed mid-body") << int(FakeFault::CloseMidBody) << 0 << false << 1;
    QTest::newRow("bare 500") << int(FakeFault::Replace) << 500 << false << 1;
    QTest::newRow("bare 500, read again with a bare 500") << int(FakeFault::Replace) << 500 << true << 1;
    // The one row where the first POST stores nothing. The second Add finds no such model in the
    // service and really posts, so the count is 1 here as well. In the other rows the 1 comes from
    // the first POST, and the second must not add to it.
    QTest::newRow("never answered, not stored") << int(FakeFault::NeverAnswer) << 0 << false << 1;
}

void TestSetupAddModelDialog::unconfirmedThenAddAgain()
{
    QFETCH(int, fault);
    QFETCH(int, status);
    QFETCH(bool, readFails);
    QFETCH(int, posts);
    ServiceCall::setTransferTimeoutForTests(400);
    SetupEditingFixture f;
    addCatalogue(f);
    FakeOrganisation &o = f.service.organisation;
    o.hold(QStringLiteral("SetupModels"));
    // Counts the times the handler stored a model and also sets the Id: the first is 302, and a
    // second would be 303. A duplicate would show in this count and in the service's records.
    int stored = 0;
    f.service.on("POST", "SetupModels", [&](FakeRequest const &r, QRegularExpressionMatch const &) {
        // Takes the name from the request as it stands, still escaped, so it can go straight into
        // the new record's XML. The blank before Name keeps the pattern from matching the end of a
        // longer attribute name.
        QString const name = QRegularExpression(" Name=\"([^\"]*)\"").match(QString::fromUtf8(r.body)).captured(1);
        // ModelId 2 is Air, the model preselected in the dialog. It has to agree with what the
        // dialog sends, since the second Add looks for the same model and the same name.
        QString const model = QStringLiteral("<SetupModel Id=\"%1\" SetupId=\"3\" ModelId=\"2\" Name=\"%2\"></SetupModel>")
                                  .arg(302 + stored++)
                                  .arg(name);
        o.add(QStringLiteral("SetupModels"), model, {3});
        return FakeService::ok(SetupEditingFixture::reply("SetupModelsPost", model.toUtf8()));
    });
    bool posted = false;
    bool read = false;
    f.breakFirst("POST", QStringLiteral("SetupModels"), FakeFault::Kind(fault), status, QByteArray(), &posted);
    if (readFails)
        f.breakFirst("GET", QStringLiteral("SetupModels"), FakeFault::Replace, 500, QByteArray(), &read);
    SetupAddModelDialog dialog(nullptr, f.store.get(), f.setup(3));
    child<QLineEdit>(&dialog, "m_nameLineEdit")->setText(QStringLiteral("Mine"));
    child<QPushButton>(&dialog, "m_addPushButton")->click();
    QStringList titles({"Addition not confirmed"});
    if (readFails)
        titles << QStringLiteral("Not read again");
    // Add being enabled is not enough, as the read after the lost answer may still be running. The
    // test also waits until a GET was sent, nothing is in flight and the expected boxes have come,
    // so the second click starts from a settled state.
    QVERIFY(QTest::qWaitFor([&] { return child<QPushButton>(&dialog, "m_addPushButton")->isEnabled() && !f.sent("GET").isEmpty()
                                         && dialog.requestSender()->inFlight() == 0 && f.prompts.shown().size() == titles.size(); },
                            5000));
    QTest::qWait(100);
    QVERIFY(posted);
    QCOMPARE(f.shownBoxes().first, titles);

    child<QPushButton>(&dialog, "m_addPushButton")->click();
    titles << QStringLiteral("Model added");
    QVERIFY(QTest::qWaitFor([&] { return child<QPushButton>(&dialog, "m_addPushButton")->isEnabled()
                                         && f.prompts.shown().size() == titles.size(); }, 5000));
    QTest::qWait(200);
    ServiceCall::setTransferTimeoutForTests(0);
    QCOMPARE(f.shownBoxes().first, titles);
    QCOMPARE(f.prompts.shown().last().text, QStringLiteral("Successfully added the model Mine"));
    // One model was stored over both clicks, the service holds one record for the setup, and the
    // dialog reports its Id, 302, although that came from a read and not from the answer to a
    // POST.
    QCOMPARE(stored, posts);
    QCOMPARE(o.records(QStringLiteral("SetupModels"), 3).size(), 1);
    QCOMPARE(dialog.addedSetupModelId(), 302);
    // The store is searched by name, so other models of the setup do not disturb the count. Two
    // entries named "Mine" would mean that the same model had been put in twice.
    int named = 0;
    for (int i = 0; i < f.store->setupModels.size(); ++i)
        named += f.store->setupModels.setupModel(i)->Name == QLatin1String("Mine") ? 1 : 0;
    QCOMPARE(named, 1);
}

// Cancelling the progress gives the dialog back to the user but does not take the request back: an
// answer that comes later is still stored and announced.
void TestSetupAddModelDialog::cancelThenLateReply()
{
    SetupEditingFixture f;
    addCatalogue(f);
    f.service.on("POST", "SetupModels", [](FakeRequest const &, QRegularExpressionMatch const &) {
        return FakeService::ok(declaration + "<QuorvaneReply><SetupModelsPost><SetupModel Id=\"303\" SetupId=\"3\" ModelId=\"2\" Name=\"Late\"></SetupModel></SetupModelsPost></QuorvaneReply>");
    });
    // The delay of 300 keeps the answer away until progressCancelled has been called and the
    // buttons have been checked.
    f.service.setFault(".*SetupModels.*", FakeFault{FakeFault::Delay, 300, -1});
    SetupAddModelDialog dialog(nullptr, f.store.get(), f.setup(3));
    child<QPushButton>(&dialog, "m_addPushButton")->click();
    QMetaObject::invokeMethod(&dialog, "progressCancelled");
    QVERIFY(child<QPushButton>(&dialog, "m_addPushButton")->isEnabled());
    QVERIFY(child<QPushButton>(&dialog, "m_closePushButton")->isEnabled());
    QVERIFY(QTest::qWaitFor([&] { return f.store->setupModels.setupModelWithId(303) != nullptr; }, 5000));
    QTRY_COMPARE(f.prompts.shown().size(), 1);
    // The name field was blank and Air was selected, yet the box says "Late": the name shown is
    // the one in the service's answer and not the one that was sent.
    QCOMPARE(f.prompts.shown().first().text, QStringLiteral("Successfully added the model Late"));
}

void TestSetupAddModelDialog::replyAfterTheDialogClosed_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QStringList>("told");
    // An empty list means that success is not announced once the dialog is gone. The store still
    // receives the model.
    QTest::newRow("answered") << 200 << true << QStringList();
    QTest::newRow("taken, bare 500") << 500 << true << QStringList({"Addition not confirmed"});
    QTest::newRow("refused") << 403 << false << QStringList({"Error adding setup model"});
}

// "Probe model" added, the progress cancelled and the dialog gone before
// the answer: the store holds what the service made, and what is not a
// confirmation is told.
void TestSetupAddModelDialog::replyAfterTheDialogClosed()
{
    QFETCH(int, status);
    QFETCH(bool, stored);
    QFETCH(QStringList, told);
    SetupEditingFixture f;
    addCatalogue(f);
    f.service.on("POST", "SetupModels", [&f, status](FakeRequest const &r, QRegularExpressionMatch const &) {
        // A refusal returns before anything is stored. For the 500 row storeAnswerOf() has already
        // stored the model when its answer is thrown away, so the client can learn of it by
        // reading again.
        if (status == 403)
            return FakeResponse{403, QByteArray(), {}};
        FakeResponse const made = f.service.storeAnswerOf(r);
        return status == 200 ? made : FakeResponse{status, QByteArray(), {}};
    });
    // The delay leaves time to cancel and delete the dialog while the POST is still open. It
    // applies to one request, so the read that follows in the 500 row is not held up.
    f.service.setFault(QStringLiteral(".*/SetupModels"), FakeFault{FakeFault::Delay, 1500, 1});
    auto *dialog = new SetupAddModelDialog(nullptr, f.store.get(), f.setup(3));
    child<QLineEdit>(dialog, "m_nameLineEdit")->setText(QStringLiteral("Probe model"));
    child<QPushButton>(dialog, "m_addPushButton")->click();
    QMetaObject::invokeMethod(dialog, "progressCancelled");
    // The sender has to outlive its dialog to receive the answer. The QPointer turns null when the
    // sender is destroyed, which the test takes as the end of the work. The spy is connected
    // before the dialog goes and keeps its record after the sender is gone.
    QPointer<SetupRequestSender> sender(dialog->requestSender());
    QSignalSpy changed(sender.data(), &SetupRequestSender::storeChanged);
    delete dialog;
    QVERIFY(QTest::qWaitFor([&] { return sender.isNull(); }, 6000));
    QTest::qWait(50);
    auto held = [&] {
        for (int i = 0; i < f.store->setupModels.size(); ++i)
            if (f.store->setupModels.setupModel(i) && f.store->setupModels.setupModel(i)->Name == QLatin1String("Probe model"))
                return true;
        return false;
    };
    QCOMPARE(held(), stored);
    // One signal is expected when the model reached the store, whether through the answer itself
    // or through the read after the 500, and none after a refusal.
    QCOMPARE(changed.size(), stored ? 1 : 0);
    QStringList titles;
    for (Prompt::Shown const &box : f.prompts.shown())
        titles << box.title;
    QCOMPARE(titles, told);
}

void TestSetupAddModelDialog::largeAnswerKeepsTheWindowResponding_data()
{
    QTest::addColumn<bool>("recordFirst");
    QTest::addColumn<bool>("closeWhileRead");
    // The elements inside the record instead of beside it.
    QTest::addColumn<bool>("inside");
    QTest::newRow("the record first") << true << false << false;
    QTest::newRow("the record last") << false << false << false;
    // The record has to be last in this row: the dialog is then closed while the elements before
    // it are still being read, and the rest of the answer must be read without it.
    QTest::newRow("the record last, closed while read") << false << true << false;
    QTest::newRow("the record as large as a list") << true << false << true;
}

// The answer to the model's POST holds three million elements the client
// does not know beside the model: the window keeps responding while it is
// read, and the model reaches the store, also when the dialog closes
// before the answer is read to the model.
void TestSetupAddModelDialog::largeAnswerKeepsTheWindowResponding()
{
    QFETCH(bool, recordFirst);
    QFETCH(bool, closeWhileRead);
    QFETCH(bool, inside);
    int const notes = 3000000;
    SetupEditingFixture f;
    addCatalogue(f);
    // Built once and before the watch starts, so the time taken to make three million elements
    // does not count as a stall.
    QByteArray const padding = unknownElements(notes);
    f.service.on("POST", "SetupModels", [&f, &padding, recordFirst, inside](FakeRequest const &r, QRegularExpressionMatch const &) {
        FakeResponse made = f.service.storeAnswerOf(r);
        QByteArray body;
        body.reserve(made.body.size() + padding.size());
        // The service's real answer is cut in three: what comes before SetupModelsPost, that
        // element itself, and the closing tag. The padding can then go before or after the element
        // while the document stays well formed.
        int const wrapper = made.body.indexOf("<SetupModelsPost>");
        int const end = made.body.lastIndexOf("</QuorvaneReply>");
        body += made.body.left(wrapper);
        if (inside) {
            QByteArray answer = made.body.mid(wrapper, end - wrapper);
            // Finds the end of the record's start tag. The blank in "<SetupModel " keeps the
            // search from stopping at "<SetupModelsPost>". A record written as <SetupModel
            // Id="1"/> has no inside, so its "/>" is replaced by ">", the padding and a closing
            // tag; otherwise the padding goes in right after the ">".
            int const close = answer.indexOf('>', answer.indexOf("<SetupModel "));
            if (answer.at(close - 1) == '/')
                answer.replace(close - 1, 2, ">" + padding + "</SetupModel>");
            else
                answer.insert(close + 1, padding);
            body += answer;
        } else if (recordFirst)
            body += made.body.mid(wrapper, end - wrapper) + padding;
        else
            body += padding + made.body.mid(wrapper, end - wrapper);
        body += "</QuorvaneReply>";
        made.body = body;
        return made;
    });
    auto held = [&] {
        for (int i = 0; i < f.store->setupModels.size(); ++i)
            if (f.store->setupModels.setupModel(i) && f.store->setupModels.setupModel(i)->Name == QLatin1String("Mine"))
                return true;
        return false;
    };
    // Held by a pointer so that one row can destroy the dialog in the middle of the test.
    auto dialog = std::make_unique<SetupAddModelDialog>(nullptr, f.store.get(), f.setup(3));
    QPointer<SetupRequestSender> sender(dialog->requestSender());
    QSignalSpy changed(sender.data(), &SetupRequestSender::storeChanged);
    child<QLineEdit>(dialog.get(), "m_nameLineEdit")->setText(QStringLiteral("Mine"));
    StallWatch watch;
    child<QPushButton>(dialog.get(), "m_addPushButton")->click();
    if (closeWhileRead) {
        // The dialog is disabled while a long answer is being read, so this is the sign that
        // reading has begun. The check after it proves that the record has not been reached when
        // the dialog is destroyed.
        QVERIFY(QTest::qWaitFor([&] { return !dialog->isEnabled(); }, 60000));
        QVERIFY(!held());
        dialog.reset();
        QVERIFY(QTest::qWaitFor([&] { return sender.isNull(); }, 60000));
        QTest::qWait(100);
        // The sender read on to the record and changed the store once. No box appears, since a
        // success is not told after the dialog has closed.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(f.prompts.shown().size(), 0);
    } else {
        QVERIFY(QTest::qWaitFor([&] { return !f.prompts.shown().isEmpty() && dialog->isEnabled(); }, 60000));
        QTest::qWait(100);
        QCOMPARE(f.prompts.shown().size(), 1);
        QCOMPARE(f.prompts.shown().first().title, QStringLiteral("Model added"));
        QCOMPARE(f.prompts.shown().first().text, QStringLiteral("Successfully added the model Mine"));
        QVERIFY(dialog->isEnabled());
    }
    QVERIFY(held());
    qint64 const busy = watch.longestBusyMs();
    qDebug().noquote() << QStringLiteral("a model answered with %1 more elements: longest busy %2 ms").arg(notes).arg(busy);
    // The limit applies to the longest single stretch without a response and not to the whole
    // reading, which may take up to the 60 seconds of the waits above.
    QVERIFY2(busy < 1000, QByteArray::number(busy) + " ms busy");
}

// Closed with Close or from the title bar: the tree shows the model added.
void TestSetupAddModelDialog::fromTheConfigureDialog_data()
{
    // The result the add dialog is made to return. The configure dialog has to show the new model
    // for Rejected as well, because the model is already stored by then.
    QTest::addColumn<int>("answer");
    QTest::newRow("closed with Close") << int(QDialog::Accepted);
    QTest::newRow("closed from the title bar") << int(QDialog::Rejected);
}

void TestSetupAddModelDialog::fromTheConfigureDialog()
{
    QFETCH(int, answer);
    SetupEditingFixture f;
    addCatalogue(f);
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    QTreeWidget *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("m_treeWidget"));
    // The Models item is made current first, and the Add button of the configure dialog then opens
    // the add-model dialog.
    tree->setCurrentItem(dialog.m_modelsTreeWidgetItem);
    f.service.on("POST", "SetupModels", [](FakeRequest const &, QRegularExpressionMatch const &) {
        return FakeService::ok(declaration + "<QuorvaneReply><SetupModelsPost><SetupModel Id=\"304\" SetupId=\"3\" ModelId=\"1\" Name=\"Added\"></SetupModel></SetupModelsPost></QuorvaneReply>");
    });
    // The answers are queued in the order the windows open: first the add dialog, whose function
    // runs while it is open, then the message box raised by its POST. Both have to be queued
    // before the click below, which does not return until the whole exchange is over.
    f.prompts.answer(answer, [&](QDialog *add) {
        child<QLineEdit>(add, "m_nameLineEdit")->setText(QStringLiteral("Added"));
        child<QPushButton>(add, "m_addPushButton")->click();
        QVERIFY(QTest::qWaitFor([&] { return child<QPushButton>(add, "m_closePushButton")->isEnabled(); }, 5000));
        // A load of another record appended meanwhile must not be taken
        // for the one added.
        SetupModel other;
        // This record is appended after 304 and has the higher Id, so picking either the last
        // model or the greatest Id would select "Appended" and fail the check on the current item.
        other.Id = 305;
        other.SetupId = 3;
        other.ModelId = 2;
        other.Name = QStringLiteral("Appended");
        f.store->setupModels.add(other);
    });
    f.prompts.answer(QMessageBox::Ok);
    dialog.findChild<QToolButton *>("m_addToolButton")->click();
    QCOMPARE(childTexts(dialog.m_modelsTreeWidgetItem), QStringList({"Added", "Appended", "Water model"}));
    QCOMPARE(tree->currentItem(), itemAt(tree, "Models/Added"));
    // The configure dialog is never shown, so isVisible() would be false for all its children.
    // isHidden() tells whether the widget itself was hidden.
    QVERIFY(!dialog.findChild<QWidget *>("m_modelWidget")->isHidden());
}

void TestSetupAddModelDialog::render()
{
    SetupEditingFixture f;
    addCatalogue(f);
    // A name long enough to wrap is needed for the checks on the labels' height at the end. It is
    // added before the dialog is created, so that the dialog finds it in the store.
    QVERIFY(f.store->parseCombinedReplies({SetupEditingFixture::reply(
        "ModelsGet", "<Models><Model Id=\"4\" Version=\"1\" Name=\"Water balance of the north greenhouse\" "
                     "Description=\"Sap flow against transpiration\"></Model></Models>")}));
    SetupAddModelDialog dialog(nullptr, f.store.get(), f.setup(3));
    choose(dialog, "Water balance of the north greenhouse (v1)");
    dialog.show();
    // The labels get their final width and height when the window is laid out and shown, so the
    // picture and the height checks come after this.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    savePng(&dialog, QStringLiteral("setupaddmodeldialog"));
    // A tip of two lines shows both.
    auto *tip = child<QLabel>(&dialog, "m_nameTipLabel");
    QCOMPARE(tip->text(), QStringLiteral("Leave blank for default name: Water balance of the north greenhouse"));
    // On failure the message gives the label's height and the height its text needs at the present
    // width.
    QVERIFY2(showsAllLines(tip), qPrintable(QStringLiteral("%1 < %2").arg(tip->height()).arg(tip->heightForWidth(tip->width()))));
    QVERIFY(showsAllLines(child<QLabel>(&dialog, "m_descriptionLabel")));
}

QTEST_MAIN(TestSetupAddModelDialog)
#include "test_setupaddmodeldialog.moc"
