/*
 * Drives the data mapping page of the settings window against a fake service that answers on the
 * window's own thread, and checks what the page shows, which requests it sends and what it leaves
 * in the store. A test describes its mappings and element tables as XML text, MappingPage puts
 * them into the fake service and opens the page, and the test then clicks and types like a user.
 * Replies arrive only while the event loop runs, so results of a request are awaited with waitFor,
 * while states set directly by a click are compared at once. Dialog answers are queued before the
 * click that leads to the dialog.
 */
#include "devicepagesfixture.h"
#include "servicecall.h"
#include "stallwatch.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QStackedWidget>
#include <QTableView>
#include <QTextEdit>

using namespace DevicePages;

namespace {
// Builds one mapping record. Identifier and further attributes go into the XML unescaped, so
// callers pass text without quotes, ampersands or angle brackets; more holds finished attributes
// such as Secure="0".
QByteArray mapping(int id, QByteArray const &identifier, QByteArray const &more = {})
{
    return "<DataMapping Id=\"" + QByteArray::number(id) + "\" Identifier=\"" + identifier + "\" " + more
        + "></DataMapping>";
}

// Builds an element table with one row per setup id, numbering Element from 1. A setup id may
// repeat: {3, 4, 4} gives three rows, elements 1 to 3. An empty list gives a table without rows.
QByteArray rows(QList<int> setupIds, QByteArray const &attributes = {})
{
    // The attributes follow the tag name directly, so a non-empty argument has to begin with a
    // space, as in " Id=\"21\"".
    QByteArray text = "<DataMappingElements" + attributes + ">";
    int element = 1;
    for (int setupId : setupIds)
        text += "<DataMappingElement Part=\"1\" Element=\"" + QByteArray::number(element++) + "\" SetupId=\""
            + QByteArray::number(setupId) + "\" DeviceId=\"61\" ChannelId=\"31\"></DataMappingElement>";
    return text + "</DataMappingElements>";
}

// The searches find mappings through these names: a row with SetupId 3 makes its mapping match
// "north", one with SetupId 4 makes it match "field".
const QByteArray setupsReply = reply("SetupsGet", "<Setups><Setup Id=\"3\" Name=\"Greenhouse North\"></Setup>"
                                                  "<Setup Id=\"4\" Name=\"Field\"></Setup></Setups>");

// The opened page together with the service's records behind it. The mappings are handed to the
// base page and also stored in the fake organisation, so that later requests for the list or for a
// single mapping find the same records.
struct MappingPage : Page
{
    // tables: the element tables the service holds, as setup ids per row.
    MappingPage(QByteArray const &mappings, QMap<int, QList<int>> const &tables = {}, QByteArray const &devices = {},
                QByteArray const &permissionElements = allPermissions())
        : Page("m_dataMappingToolButton", devices, mappings, permissionElements, {setupsReply})
    {
        // The container element turns the loose mapping records into one document, from which
        // bodyRecords() gives back the single records to store.
        for (QString const &element : FakeOrganisation::bodyRecords("<DataMappings>" + mappings + "</DataMappings>"))
            f.service.organisation.add(QStringLiteral("DataMappings"), element);
        for (auto it = tables.begin(); it != tables.end(); ++it)
            serveTable(it.key(), it.value());
        // Opening comes last because it makes the page ask for element tables; the tables have to
        // be in the service by then.
        open();
    }
    QStringList listed() { return texts("m_dataMappingListWidget"); }
    void choose(QString const &identifier) { select("m_dataMappingListWidget", identifier); }
    // Looked up anew on each call, so a test sees the record the store holds now. It is null for
    // an id the store does not know, which duplicateStates() uses to wait for a new mapping.
    DataMapping *record(int id) { return store->dataMappings.dataMappingWithId(id); }
    // The requests received so far that match; pattern is a regular expression, so
    // "DataMappings/\\d+" covers the poll of any mapping. Tests call clearRequests() first where
    // earlier traffic would count too.
    QList<FakeRequest> requests(QByteArray const &method, QString const &pattern)
    {
        return sent(f.service, method, pattern);
    }
    // The element table of a mapping as the service holds it from now on.
    void serveTable(int id, QList<int> setupIds)
    {
        // The old table goes first, so that the id has one table and a later request cannot find
        // the former rows.
        f.service.organisation.remove(QStringLiteral("DataMappingElements"), id);
        f.service.organisation.add(QStringLiteral("DataMappingElements"),
                                   QString::fromUtf8(rows(setupIds, " Id=\"" + QByteArray::number(id) + "\"")));
    }
};
}

// Qt Test runs each private slot as a test, except init() and cleanup(), which run around every
// test and data row, and the _data slots, which supply the rows. Each test builds its own
// MappingPage, so the tests share no page or service state.
class TestDataMappingPage : public QObject
{
    Q_OBJECT

private slots:
    // Sends QStandardPaths to Qt's test locations, so that a run does not read or write the user's
    // own settings there.
    void init() { QStandardPaths::setTestModeEnabled(true); }
    // Tests that shorten the requests' time limit give it back.
    void cleanup() { ServiceCall::setTransferTimeoutForTests(0); }
    void sortMenu();
    void openingFetchesEmptyTables();
    void searchAndRights_data();
    void searchAndRights();
    void editorsFilled();
    void secureHidesAccountFields();
    void fieldEditsPend_data();
    void fieldEditsPend();
    void renaming_data();
    void renaming();
    void addRemoveAndReload();
    void pollOnlyWhileVisible();
    void lostPollHoldsUpNoOtherMapping();
    void editStates();
    void editCancelled();
    void pageOpeningWhileEditRequested();
    void editAbandonedWithoutItsTable_data();
    void editAbandonedWithoutItsTable();
    void lostElementRequest();
    void largeTableKeepsTheWindowResponding();
    void duplicateStates();
    void goToParticle();
    void renderPage();
};

// The records come as b, a, so the ascending list a, b shows that the page sorts. Descending turns
// it to b, a, and Last Contact must turn it back, since only a has a contact. Each choice thus
// changes the list visibly.
void TestDataMappingPage::sortMenu()
{
    MappingPage p(mapping(1, "b") + mapping(2, "a", "LastContact=\"2024-01-01 00:00:00\""));
    const QList<QAction *> actions = p.button("m_dataMappingSortAndFilterToolButton")->menu()->actions();
    const QStringList texts{"Sort order", "   Ascending", "   Descending", "   Last Contact"};
    const QList<bool> checked{false, true, false, false};
    QCOMPARE(actions.size(), 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(actions[i]->text(), texts[i]);
        // Entry 0 is the heading of the group and cannot be checked; the three orders below it
        // can.
        QCOMPARE(actions[i]->isCheckable(), i > 0);
        QCOMPARE(actions[i]->isChecked(), checked[i]);
    }
    QCOMPARE(p.listed(), (QStringList{"a", "b"}));
    actions[2]->trigger();
    QCOMPARE(p.listed(), (QStringList{"b", "a"}));
    // Whatever opening the page sent is dropped, so the list request found below comes from
    // choosing Last Contact.
    p.f.service.clearRequests();
    actions[3]->trigger();
    QVERIFY(!actions[1]->isChecked() && !actions[2]->isChecked() && actions[3]->isChecked());
    QVERIFY(waitFor([&] { return !p.requests("GET", "DataMappings").isEmpty(); }));
    QCOMPARE(p.requests("GET", "DataMappings").first().rawQuery, QStringLiteral("app_key=test-application-key&condensed=1"));
    // Newest contact first once the list is back.
    QVERIFY(waitFor([&] { return p.listed() == QStringList{"a", "b"}; }));
}

// Mapping 21 has one row at the service and 22 none. After the first opening only 22 is still
// empty in the store, which is what decides about asking again.
void TestDataMappingPage::openingFetchesEmptyTables()
{
    MappingPage p(mapping(21, "north") + mapping(22, "south"), {{21, {3}}, {22, {}}});
    QVERIFY(waitFor([&] { return p.requests("GET", "DataMappingElements/\\d+").size() == 2; }));
    QCOMPARE(p.requests("GET", "DataMappingElements/21").size(), 1);
    // The row has to be in the store before the page is opened again; a table still on its way
    // would count as empty and be asked for a second time.
    QVERIFY(waitFor([&] { return p.record(21)->elements.count() == 1; }));
    // Opened again: only the table that is still empty is asked for.
    QTest::qWait(100);
    p.f.service.clearRequests();
    p.button("m_dataMappingToolButton")->click();
    QVERIFY(waitFor([&] { return !p.requests("GET", "DataMappingElements/22").isEmpty(); }));
    // That something is not sent shows only after some time: with the request for 22 seen, another
    // 100 ms gives one for 21 the chance to turn up.
    QTest::qWait(100);
    QVERIFY(p.requests("GET", "DataMappingElements/21").isEmpty());
}

// Each word of the search has to occur somewhere in the mapping, in its identifier, its
// description or the name of a setup in its rows, regardless of case. For "field a", beta, delta
// and gamma have a row of setup Field and an "a" in the identifier; alpha has the "a" but only
// Greenhouse North.
void TestDataMappingPage::searchAndRights_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("everything") << "" << QStringList{"alpha", "beta", "delta", "gamma"};
    QTest::newRow("setup name of a row") << "north" << QStringList{"alpha", "delta"};
    QTest::newRow("description") << "ROOF" << QStringList{"gamma"};
    QTest::newRow("identifier and setup") << "field a" << QStringList{"beta", "delta", "gamma"};
    // delta's rows name both setups, one of them twice, and an unknown one.
    QTest::newRow("two setups of one mapping") << "north field" << QStringList{"delta"};
    QTest::newRow("no match") << "zz" << QStringList{};
}

// Runs with read rights alone, so one pass checks the filter, the hiding of mappings without
// rights and the buttons that need more than reading.
void TestDataMappingPage::searchAndRights()
{
    QFETCH(QString, search);
    QFETCH(QStringList, expected);
    QByteArray rights;
    // Id 4 gets no permission. The mapping "hidden" must therefore be missing even from the row
    // with the empty search, which expects four names out of five mappings.
    for (int id : {1, 2, 3, 5})
        rights += permission(80 + id, 8, id, "ReadAccess=\"1\"");
    MappingPage p(mapping(1, "alpha") + mapping(2, "beta") + mapping(3, "gamma", "Description=\"Roof\"")
                      + mapping(4, "hidden") + mapping(5, "delta"),
                  {{1, {3}}, {2, {4}}, {3, {4}}, {5, {4, 99, 3, 4}}}, {}, rights);
    // Searching by setup name goes through the element rows, so the tables have to be there before
    // anything is typed.
    QVERIFY(waitFor([&] { return p.record(3)->elements.count() == 1 && p.record(5)->elements.count() == 4; }));
    QTest::keyClicks(p.edit("m_dataMappingSearchLineEdit"), search);
    QCOMPARE(p.listed(), expected);
    // Read access alone leaves the four changing buttons off, whatever the search lists. Reload
    // changes nothing at the service and stays on.
    for (const char *name : {"m_dataMappingAddToolButton", "m_dataMappingRemoveToolButton",
                             "m_dataMappingDuplicateToolButton", "m_dataMappingEditToolButton"})
        QVERIFY2(!p.button(name)->isEnabled(), name);
    QVERIFY(p.button("m_dataMappingReloadToolButton")->isEnabled());
}

// Chooses one mapping with every shown field set and compares each editor with its attribute. The
// single permission grants reading but not writing, so the same page also shows that the editors
// are filled yet disabled.
void TestDataMappingPage::editorsFilled()
{
    MappingPage p(mapping(21, "north", "Description=\"Roof\" Secure=\"0\" UserName=\"feeder\" Password=\"pw\" "
                                       "LastContact=\"2024-03-05 10:20:30\" LastData=\"t=21.5\""),
                  {}, {}, permission(90, 8, 21, "ReadAccess=\"1\""));
    p.choose("north");
    QCOMPARE(p.edit("m_dataMappingIdentifierLineEdit")->text(), QStringLiteral("north"));
    QCOMPARE(p.get<QLabel>("m_dataMappingIdLabel")->text(), QStringLiteral("Id: 21"));
    QVERIFY(!p.get<QCheckBox>("m_dataMappingSecureCheckBox")->isChecked());
    QCOMPARE(p.edit("m_dataMappingUserNameLineEdit")->text(), QStringLiteral("feeder"));
    QCOMPARE(p.edit("m_dataMappingPasswordLineEdit")->text(), QStringLiteral("pw"));
    QCOMPARE(p.edit("m_dataMappingPasswordLineEdit")->echoMode(), QLineEdit::Password);
    QCOMPARE(p.get<QTextEdit>("m_dataMappingDescriptionTextEdit")->toPlainText(), QStringLiteral("Roof"));
    QCOMPARE(p.get<QDateTimeEdit>("m_dataMappingLastContactDateTimeEdit")->dateTime(),
             QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)));
    QCOMPARE(p.get<QTextEdit>("m_dataMappingLastDataTextEdit")->toPlainText(), QStringLiteral("t=21.5"));
    // Read without write: shown, not editable, and no Edit.
    QVERIFY(!p.edit("m_dataMappingIdentifierLineEdit")->isEnabled());
    QVERIFY(!p.get<QCheckBox>("m_dataMappingSecureCheckBox")->isEnabled());
    QVERIFY(!p.button("m_dataMappingEditToolButton")->isEnabled());
    // Showing it recorded no edit.
    QVERIFY(p.store->dataMappingsPendingUpdates.isEmpty());
}

// Ticking Secure only hides user name, password and their labels; it must not empty them, or
// unticking it again would lose the account.
void TestDataMappingPage::secureHidesAccountFields()
{
    MappingPage p(mapping(21, "north", "Secure=\"1\" UserName=\"feeder\" Password=\"pw\""));
    p.choose("north");
    QLineEdit *user = p.edit("m_dataMappingUserNameLineEdit");
    QVERIFY(!user->isVisible());
    QVERIFY(!p.get<QLabel>("m_dataMappingPasswordLabel")->isVisible());
    // The box starts ticked from Secure="1", so this click clears it and the hidden fields appear.
    p.get<QCheckBox>("m_dataMappingSecureCheckBox")->click();
    QVERIFY(user->isVisible());
    QVERIFY(p.edit("m_dataMappingPasswordLineEdit")->isVisible());
    QVERIFY(p.get<QLabel>("m_dataMappingEmailLabel")->isVisible());
    QCOMPARE(user->text(), QStringLiteral("feeder"));
    QVERIFY(!p.record(21)->Secure);
    // Hidden again, the contents stay.
    p.get<QCheckBox>("m_dataMappingSecureCheckBox")->click();
    QVERIFY(!user->isVisible());
    QCOMPARE(p.record(21)->UserName, QStringLiteral("feeder"));
    // Two clicks on the box leave the id in the list once, although Secure is back at its first
    // value: pending records that a mapping was edited, not whether it differs.
    QCOMPARE(p.store->dataMappingsPendingUpdates, QList<int>{21});
}

void TestDataMappingPage::fieldEditsPend_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::newRow("user name") << "m_dataMappingUserNameLineEdit" << "feeder";
    QTest::newRow("password") << "m_dataMappingPasswordLineEdit" << "s3cret";
    QTest::newRow("description") << "m_dataMappingDescriptionTextEdit" << "Roof";
}

// Types into one field per data row and follows the text into the record, the pending list and the
// PUT. The mapping starts with Secure="0", because the account fields are hidden otherwise.
void TestDataMappingPage::fieldEditsPend()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    MappingPage p(mapping(21, "north", "Secure=\"0\"") + mapping(22, "south"));
    p.choose("north");
    // Fetched as QWidget, the common base, because the rows name both line edits and a text edit.
    QTest::keyClicks(p.store->findChild<QWidget *>(field), typed);
    DataMapping *m = p.record(21);
    // The record's member is chosen by the field's object name; a new data row for another field
    // needs its own branch here, or it is compared with Description.
    const QString stored = field.contains("UserName") ? m->UserName : field.contains("Password") ? m->Password : m->Description;
    QCOMPARE(stored, typed);
    // Each key is an edit of its own, yet the id is listed once: six letters of "feeder", one
    // entry.
    QCOMPARE(p.store->dataMappingsPendingUpdates, QList<int>{21});
    // The write-back carries it.
    QVERIFY(waitFor([&] { return !p.requests("PUT", "DataMappings").isEmpty(); }, 3000));
    // Only the value with its quotes is looked for, so the check fits all rows whatever the
    // attribute is called.
    QVERIFY(p.requests("PUT", "DataMappings").first().body.contains("=\"" + typed.toUtf8() + "\""));
}

// Identifiers are kept unique by a number. "south" belongs to mapping 22 and becomes "south 2"; an
// emptied field takes the default "DataMapping", which mapping 23 holds, and so becomes
// "DataMapping 2".
void TestDataMappingPage::renaming_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("emptied, default taken") << "" << "DataMapping 2";
    QTest::newRow("taken") << "south" << "south 2";
    QTest::newRow("free") << "east" << "east";
    // The edited mapping does not count against itself.
    QTest::newRow("own identifier") << "north" << "north";
}

void TestDataMappingPage::renaming()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    MappingPage p(mapping(21, "north") + mapping(22, "south") + mapping(23, "DataMapping"));
    p.choose("north");
    QLineEdit *field = p.edit("m_dataMappingIdentifierLineEdit");
    // Pasted over the whole field: one edit.
    field->setText(typed);
    // setText() does not emit textEdited(), which Qt keeps for the user's own editing, so the
    // signal is sent by hand. Typing key by key would be several edits, and each intermediate text
    // would be made unique on its own.
    emit field->textEdited(typed);
    QCOMPARE(p.record(21)->Identifier, expected);
    // The corrected identifier has to appear in all three places, the record, the field and the
    // list; otherwise the user would see a name other than the one to be sent.
    QCOMPARE(field->text(), expected);
    QCOMPARE(p.get<QListWidget>("m_dataMappingListWidget")->currentItem()->text(), expected);
    QCOMPARE(p.store->dataMappingsPendingUpdates, QList<int>{21});
}

// Goes through adding, removing and reloading on one page. The later steps build on the earlier
// ones: the added mapping 40 is the one left after the removal and the one reloaded.
void TestDataMappingPage::addRemoveAndReload()
{
    MappingPage p(mapping(21, "north"));
    // This handler answers every new mapping with id 40 and does not store it in the fake
    // organisation, which is why the record is added there by hand before the reload.
    p.f.service.on("POST", QStringLiteral("DataMappings"), [](FakeRequest const &, QRegularExpressionMatch const &) {
        return FakeService::ok(reply("DataMappingsPost", mapping(40, "new-40")));
    });
    p.f.service.clearRequests();
    p.button("m_dataMappingAddToolButton")->click();
    QVERIFY(waitFor([&] { return p.listed().size() == 2; }));
    const FakeRequest post = p.requests("POST", "DataMappings").first();
    QCOMPARE(post.rawQuery, QStringLiteral("app_key=test-application-key"));
    // A new mapping is asked for with the XML declaration and its trailing space alone; identifier
    // and id come from the service's reply.
    QCOMPARE(post.body, QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?> "));
    QCOMPARE(p.get<QListWidget>("m_dataMappingListWidget")->currentItem()->text(), QStringLiteral("new-40"));

    p.choose("north");
    // Queued before the click, because the question is asked and answered within click(); its
    // title and text can be compared right after it.
    p.f.prompts.answer(QMessageBox::Yes);
    p.button("m_dataMappingRemoveToolButton")->click();
    QCOMPARE(p.f.prompts.shown().last().title, QStringLiteral("Remove data mapping"));
    QCOMPARE(p.f.prompts.shown().last().text, QStringLiteral("Are you sure you want to remove the selected data mapping?"));
    QVERIFY(waitFor([&] { return p.listed() == QStringList{"new-40"}; }));
    QCOMPARE(p.requests("DELETE", "DataMappings/21").size(), 1);
    // The removed mapping was the current one. The pointer has to be cleared, as it would
    // otherwise refer to a record no longer in the store.
    QCOMPARE(p.store->dataMappingCurrent, nullptr);

    // Reload: disabled until the list is back; tables already held stay.
    p.store->dataMappings.dataMappingWithId(40)->elements.add();
    // Without this record the reloaded list would lack mapping 40, and the checks below would have
    // nothing to find.
    p.f.service.organisation.add(QStringLiteral("DataMappings"), mapping(40, "new-40"));
    p.choose("new-40");
    p.button("m_dataMappingReloadToolButton")->click();
    QVERIFY(!p.button("m_dataMappingReloadToolButton")->isEnabled());
    QVERIFY(waitFor([&] { return p.button("m_dataMappingReloadToolButton")->isEnabled(); }));
    QCOMPARE(p.record(40)->elements.count(), 1);
    // After the reload the current pointer has to be the record that the store now gives for the
    // id, not one from before.
    QCOMPARE(p.store->dataMappingCurrent, p.record(40));
}

// The poll asks for the chosen mapping alone and names the last contact already known, with the
// space written as "+". Each wait of 3000 ms leaves room for one tick of the 2 s timer.
void TestDataMappingPage::pollOnlyWhileVisible()
{
    MappingPage p(mapping(21, "north", "LastContact=\"2024-03-05 10:20:30\" LastData=\"t=1\"")
                  + mapping(22, "south", "LastContact=\"2024-03-05 10:20:30\""));
    p.choose("north");
    QVERIFY(waitFor([&] { return !p.requests("GET", "DataMappings/21").isEmpty(); }, 3000));
    QCOMPARE(p.requests("GET", "DataMappings/21").first().rawQuery,
             QStringLiteral("app_key=test-application-key&since=2024-03-05+10:20:30"));
    // The reply shows the new contact and data.
    QVERIFY(p.parse({reply("DataMappingsGetWithId",
                           mapping(21, "north", "LastContact=\"2024-03-05 11:00:00\" LastData=\"t=2\""))}));
    QCOMPARE(p.get<QDateTimeEdit>("m_dataMappingLastContactDateTimeEdit")->dateTime(),
             QDateTime(QDate(2024, 3, 5), QTime(11, 0)));
    QCOMPARE(p.get<QTextEdit>("m_dataMappingLastDataTextEdit")->toPlainText(), QStringLiteral("t=2"));
    // No last data: no since.
    p.choose("south");
    QVERIFY(waitFor([&] { return !p.requests("GET", "DataMappings/22").isEmpty(); }, 3000));
    QCOMPARE(p.requests("GET", "DataMappings/22").first().rawQuery, QStringLiteral("app_key=test-application-key"));

    p.button("m_particleToolButton")->click();
    QTest::qWait(100);
    // After the 100 ms pause a poll sent just before leaving has been recorded and is dropped
    // here. The 2300 ms that follow are longer than one tick, so a timer still running would show
    // itself.
    p.f.service.clearRequests();
    QTest::qWait(2300);
    QVERIFY(p.requests("GET", "DataMappings/\\d+").isEmpty());
}

void TestDataMappingPage::lostPollHoldsUpNoOtherMapping()
{
    // The poll's own time limit as it is: 30 s.
    MappingPage p(mapping(21, "north") + mapping(22, "south"));
    p.f.service.setFault(QStringLiteral(".*/DataMappings/21"), FakeFault{FakeFault::NeverAnswer, 0, -1});
    p.choose("north");
    QVERIFY(waitFor([&] { return !p.requests("GET", "DataMappings/21").isEmpty(); }, 3000));
    p.choose("south");
    // The poll of the mapping left is not waited for: the one shown is
    // polled at the next tick (2 s) at the latest.
    QVERIFY(waitFor([&] { return !p.requests("GET", "DataMappings/22").isEmpty(); }, 2000 + 500));
    // One request for 21 in all: it was neither repeated nor waited for, as 2500 ms are far less
    // than its 30 s limit.
    QCOMPARE(p.requests("GET", "DataMappings/21").size(), 1);
}

// Follows an edit from click to write-back. The store holds two rows and the service three, so the
// dialog's three rows prove that the table was fetched anew; one is removed, and two must reach
// both the record and the PUT.
void TestDataMappingPage::editStates()
{
    MappingPage p(mapping(21, "north"), {{21, {3, 4}}});
    QVERIFY(waitFor([&] { return p.record(21)->elements.count() == 2; }));
    // The service's table has changed since: the dialog shows the fresh one.
    p.serveTable(21, {3, 4, 4});
    p.choose("north");
    QToolButton *edit = p.button("m_dataMappingEditToolButton");
    QVERIFY(edit->isEnabled());
    int rowsShown = -1;
    bool editDisabled = false;
    bool timerStopped = false;
    QString title;
    // Runs while the dialog is open, before it is accepted. It only notes what it sees, because a
    // failing QCOMPARE would leave just the lambda and not the test.
    p.f.prompts.answer(QDialog::Accepted, [&](QDialog *d) {
        title = d->windowTitle();
        auto *view = d->findChild<QTableView *>(QStringLiteral("m_elementsTableView"));
        rowsShown = view ? view->model()->rowCount() : -1;
        editDisabled = !edit->isEnabled();
        timerStopped = !p.store->dataMappingTimer.isActive();
        // One row fewer.
        view->setCurrentIndex(view->model()->index(0, 0));
        // setCurrentIndex() moves the current row but emits no clicked(), so the signal is sent by
        // hand to act like a mouse click on the row.
        emit view->clicked(view->model()->index(0, 0));
        d->findChild<QToolButton *>(QStringLiteral("m_removeToolButton"))->click();
    });
    p.f.service.clearRequests();
    edit->click();
    // Set by the click itself, before any reply: Edit is off, the poll is stopped and the id is
    // noted, so neither a second edit nor a poll can come in between.
    QVERIFY(!edit->isEnabled());
    QVERIFY(!p.store->dataMappingTimer.isActive());
    QCOMPARE(p.store->dataMappingEditId, 21);
    QVERIFY(waitFor([&] { return !p.requests("PUT", "DataMappingElements/21").isEmpty(); }));
    QCOMPARE(title, QStringLiteral("Data mapping elements"));
    QCOMPARE(rowsShown, 3);
    QVERIFY(editDisabled && timerStopped);
    QCOMPARE(p.record(21)->elements.count(), 2);
    const QByteArray body = p.requests("PUT", "DataMappingElements/21").first().body;
    QVERIFY2(body.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?> <DataMappingElements>"), body.constData());
    // The space at the end keeps the container tag <DataMappingElements> from being counted; only
    // the rows have attributes.
    QCOMPARE(body.count("<DataMappingElement "), 2);
    QVERIFY(edit->isEnabled());
    QVERIFY(p.store->dataMappingTimer.isActive());
    QCOMPARE(p.store->dataMappingEditId, -1);
}

// The dialog works on rows of its own: after removing one, it shows one row while the record still
// has two. Cancelling must leave the record, the service and the button states as they were.
void TestDataMappingPage::editCancelled()
{
    MappingPage p(mapping(21, "north"), {{21, {3, 4}}});
    QVERIFY(waitFor([&] { return p.record(21)->elements.count() == 2; }));
    p.choose("north");
    int rowsLeft = -1;
    // Two answers are queued before the click, one for the dialog and one for the question that
    // its rejection brings up.
    p.f.prompts.answer(QDialog::Rejected, [&rowsLeft](QDialog *d) {
        auto *view = d->findChild<QTableView *>(QStringLiteral("m_elementsTableView"));
        view->setCurrentIndex(view->model()->index(0, 0));
        emit view->clicked(view->model()->index(0, 0));
        d->findChild<QToolButton *>(QStringLiteral("m_removeToolButton"))->click();
        rowsLeft = view->model()->rowCount();
    });
    // Escape asks; Yes discards.
    p.f.prompts.answer(QMessageBox::Yes);
    p.button("m_dataMappingEditToolButton")->click();
    QVERIFY(waitFor([&] { return p.store->dataMappingEditId == -1; }));
    QCOMPARE(p.f.prompts.shown().last().title, QStringLiteral("Cancel editing"));
    QCOMPARE(p.f.prompts.shown().last().text,
             QStringLiteral("Cancel editing?\n\nThis will discart any changes made to the data mapping."));
    QCOMPARE(rowsLeft, 1);
    QCOMPARE(p.record(21)->elements.count(), 2);
    QVERIFY(p.button("m_dataMappingEditToolButton")->isEnabled());
    QVERIFY(p.store->dataMappingTimer.isActive());
    // Gives a write-back that should not happen time to show up before its absence is checked.
    QTest::qWait(1200);
    QVERIFY(p.requests("PUT", "DataMappingElements/21").isEmpty());
}

void TestDataMappingPage::pageOpeningWhileEditRequested()
{
    MappingPage p(mapping(21, "north"), {{21, {3}}});
    QVERIFY(waitFor([&] { return p.record(21)->elements.count() == 1; }));
    p.choose("north");
    // With the table held back for 300 ms, leaving the page and opening it again both fall between
    // the click on Edit and the reply.
    p.f.service.setFault(QStringLiteral(".*/DataMappingElements/21"), FakeFault{FakeFault::Delay, 300, -1});
    p.serveTable(21, {3, 4});
    int rowsShown = -1;
    p.f.prompts.answer(QDialog::Rejected, [&rowsShown](QDialog *d) {
        auto *view = d->findChild<QTableView *>(QStringLiteral("m_elementsTableView"));
        rowsShown = view ? view->model()->rowCount() : -1;
    });
    p.button("m_dataMappingEditToolButton")->click();
    // Leaving and opening the page again keeps the edit: it opens when its
    // table comes, and the page polls again.
    p.button("m_particleToolButton")->click();
    p.button("m_dataMappingToolButton")->click();
    QCOMPARE(p.store->dataMappingEditId, 21);
    QVERIFY(p.store->dataMappingTimer.isActive());
    QVERIFY(waitFor([&] { return rowsShown != -1 && p.store->dataMappingEditId == -1; }));
    QCOMPARE(rowsShown, 2);
    // Longer than the 300 ms delay, so that a second reply for the same table would have arrived
    // and could have opened a second dialog, which the count below would show.
    QTest::qWait(500);
    int dialogs = 0;
    for (Prompt::Shown const &shown : p.f.prompts.shown())
        dialogs += shown.kind == Prompt::Kind::Dialog;
    QCOMPARE(dialogs, 1);
    QVERIFY(p.button("m_dataMappingEditToolButton")->isEnabled());
    QVERIFY(p.store->dataMappingTimer.isActive());
    p.f.service.clearRequests();
    QVERIFY(waitFor([&] { return !p.requests("GET", "DataMappings/21").isEmpty(); }, 3000));
}

// Three ways for the table not to come: an error from the server, a connection closed within the
// body, and a body that is no XML. Each must end the edit alike. The kind travels as an int and is
// cast back in the test.
void TestDataMappingPage::editAbandonedWithoutItsTable_data()
{
    QTest::addColumn<int>("fault");
    QTest::newRow("refused") << int(FakeFault::ServerError);
    QTest::newRow("lost") << int(FakeFault::CloseMidBody);
    QTest::newRow("not xml") << int(FakeFault::NotXml);
}

void TestDataMappingPage::editAbandonedWithoutItsTable()
{
    QFETCH(int, fault);
    MappingPage p(mapping(21, "north"), {{21, {3}}});
    QVERIFY(waitFor([&] { return p.record(21)->elements.count() == 1; }));
    p.choose("north");
    // The last value, 1, limits the fault to one request, so the second edit at the end of the
    // test gets its table.
    p.f.service.setFault(QStringLiteral(".*/DataMappingElements/21"), FakeFault{FakeFault::Kind(fault), 0, 1});
    QToolButton *edit = p.button("m_dataMappingEditToolButton");
    edit->click();
    QVERIFY(waitFor([&] { return p.store->dataMappingEditId == -1; }));
    // The user is told which mapping's edit was given up; after that no editor may have opened,
    // since it would show rows not confirmed by the service.
    const Prompt::Shown told = p.f.prompts.shown().last();
    QCOMPARE(told.kind, Prompt::Kind::Warning);
    QVERIFY2(told.text.contains(QLatin1String("\"north\"")) && told.text.contains(QLatin1String("abandoned")),
             qPrintable(told.text));
    for (Prompt::Shown const &shown : p.f.prompts.shown())
        QVERIFY(shown.kind != Prompt::Kind::Dialog);
    QVERIFY(edit->isEnabled());
    QVERIFY(p.store->dataMappingTimer.isActive());
    p.f.service.clearRequests();
    // An active timer alone does not prove polling, so a request has to arrive as well.
    QVERIFY(waitFor([&] { return !p.requests("GET", "DataMappings/21").isEmpty(); }, 3000));
    // Edit again, and this time the table comes.
    bool opened = false;
    p.f.prompts.answer(QDialog::Rejected, [&opened](QDialog *) { opened = true; });
    edit->click();
    QVERIFY(waitFor([&] { return opened && p.store->dataMappingEditId == -1; }));
}

// Here the request gets neither a reply nor an error, so nothing ends the edit by itself. Opening
// the page again is what brings Edit and the poll back.
void TestDataMappingPage::lostElementRequest()
{
    MappingPage p(mapping(21, "north"), {{21, {3}}});
    QVERIFY(waitFor([&] { return p.record(21)->elements.count() == 1; }));
    p.choose("north");
    // Opening the page has already fetched this table, so the edit's request is recognised as one
    // more than before.
    const int asked = p.requests("GET", "DataMappingElements/21").size();
    p.f.service.setFault(QStringLiteral(".*/DataMappingElements/21"), FakeFault{FakeFault::NeverAnswer, 0, 1});
    QToolButton *edit = p.button("m_dataMappingEditToolButton");
    edit->click();
    QVERIFY(waitFor([&] { return p.requests("GET", "DataMappingElements/21").size() == asked + 1; }));
    QTest::qWait(300);
    // No reply: Edit stays off and the poll stopped.
    QVERIFY(!edit->isEnabled());
    QVERIFY(!p.store->dataMappingTimer.isActive());
    // The next refresh enables Edit by rights; the page shown polls again.
    p.button("m_dataMappingToolButton")->click();
    QVERIFY(edit->isEnabled());
    QVERIFY(p.store->dataMappingTimer.isActive());
    p.choose("north");
    bool opened = false;
    p.f.prompts.answer(QDialog::Rejected, [&opened](QDialog *) { opened = true; });
    edit->click();
    QVERIFY(waitFor([&] { return opened && p.store->dataMappingEditId == -1; }));
    QVERIFY(edit->isEnabled());
    QVERIFY(p.store->dataMappingTimer.isActive());
}

// A mapping's element table of hundreds of thousands of rows, fetched when
// the page opens and again for an edit: the window goes on while it is read
// (it was read at once), and the edit shows every row.
void TestDataMappingPage::largeTableKeepsTheWindowResponding()
{
    // A row is about 108 bytes long, so the reply comes to roughly 43 MB, enough for a read in one
    // piece to block the window noticeably.
    int const count = 400000;
    // Built once: the fake service answers on the window's own thread.
    QByteArray const table = FakeService::reply(FakeService::wrapperName(QStringLiteral("DataMappingElements"), "GET", true),
                                                rows(QVector<int>(count, 3).toList(), " Id=\"21\""));
    MappingPage p(mapping(21, "north"));
    // In place before the page's request is read.
    p.f.service.on("GET", QStringLiteral("^DataMappingElements/21$"),
                   [table](FakeRequest const &, QRegularExpressionMatch const &) { return FakeService::ok(table); });
    // Started only now, so that building the reply and the page does not count; it covers both the
    // first read and the one for the edit.
    StallWatch watch;
    // The table is taken at its end tag; the read ends a token later.
    QVERIFY(waitFor([&] { return p.record(21)->elements.count() == count && !p.store->loadReading(); }, 60000));
    p.choose("north");
    QToolButton *edit = p.button("m_dataMappingEditToolButton");
    QVERIFY(edit->isEnabled());
    // Stays at -1 until the dialog has opened, so the wait below can tell an unopened dialog from
    // an empty table.
    int rowsShown = -1;
    p.f.prompts.answer(QDialog::Rejected, [&](QDialog *d) {
        auto *view = d->findChild<QTableView *>(QStringLiteral("m_elementsTableView"));
        rowsShown = view ? view->model()->rowCount() : -1;
    });
    p.f.service.clearRequests();
    edit->click();
    QVERIFY(waitFor([&] { return rowsShown >= 0 && edit->isEnabled() && !p.store->loadReading(); }, 60000));
    qint64 const busy = watch.longestBusyMs();
    qDebug().noquote() << QStringLiteral("table of %1 rows: longest busy %2 ms, longest still %3 ms")
                              .arg(count)
                              .arg(busy)
                              .arg(watch.longestMs());
    // The edit fetched the table once, and cancelling it left all rows in the record and sent
    // nothing back.
    QCOMPARE(p.requests("GET", "DataMappingElements/21").size(), 1);
    QCOMPARE(rowsShown, count);
    QCOMPARE(p.record(21)->elements.count(), count);
    QVERIFY(p.requests("PUT", "DataMappingElements/21").isEmpty());
    // No single stretch of work on the window's thread may last a second, however long both reads
    // take in total.
    QVERIFY2(busy < 1000, QByteArray::number(busy) + " ms busy");
}

// Duplicating needs two replies, the new mapping and the source's table. dataMappingDuplicateId
// follows the progress: 21 after the click, 40 once the new mapping exists, -1 when the rows have
// been copied and sent.
void TestDataMappingPage::duplicateStates()
{
    MappingPage p(mapping(21, "north", "Description=\"Roof\" Secure=\"0\" UserName=\"feeder\" Password=\"pw\""),
                  {{21, {3, 4}}});
    QVERIFY(waitFor([&] { return p.record(21)->elements.count() == 2; }));
    // The source's table comes slowly.
    p.f.service.setFault(QStringLiteral(".*/DataMappingElements/21"), FakeFault{FakeFault::Delay, 400, 1});
    // Answered at once, while the source's table is held back for 400 ms, so the new mapping
    // arrives first and the state in between can be observed.
    p.f.service.on("POST", QStringLiteral("DataMappings"), [](FakeRequest const &, QRegularExpressionMatch const &) {
        return FakeService::ok(reply("DataMappingsPost", mapping(40, "new-40")));
    });
    p.choose("north");
    p.f.service.clearRequests();
    QToolButton *duplicate = p.button("m_dataMappingDuplicateToolButton");
    duplicate->click();
    QVERIFY(!duplicate->isEnabled());
    QCOMPARE(p.store->dataMappingDuplicateId, 21);
    // Waiting for the source's table under the new id.
    QVERIFY(waitFor([&] { return p.record(40) != nullptr; }));
    QCOMPARE(p.store->dataMappingDuplicateId, 40);
    // The rows of the new mapping must not be written before the source's table is in, or an empty
    // or outdated table would be stored for 40.
    QVERIFY(p.requests("PUT", "DataMappingElements/40").isEmpty());
    QVERIFY(waitFor([&] { return !p.requests("PUT", "DataMappingElements/40").isEmpty(); }));
    QCOMPARE(p.requests("GET", "DataMappingElements/21").size(), 1);
    QCOMPARE(p.store->dataMappingDuplicateId, -1);
    QVERIFY(duplicate->isEnabled());
    QCOMPARE(p.record(40)->elements.count(), 2);
    QCOMPARE(p.record(40)->Description, QStringLiteral("Roof"));
    QCOMPARE(p.get<QListWidget>("m_dataMappingListWidget")->currentItem()->text(), QStringLiteral("new-40"));
    // The edit state was never touched.
    QCOMPARE(p.store->dataMappingEditId, -1);
    QVERIFY(p.store->dataMappingTimer.isActive());
    QVERIFY(p.button("m_dataMappingEditToolButton")->isEnabled());
    // The copied fields reach the service too.
    QVERIFY(waitFor([&] { return !p.requests("PUT", "DataMappings").isEmpty(); }, 3000));
    QVERIFY(p.requests("PUT", "DataMappings").first().body.contains("UserName=\"feeder\""));
}

// A mapping and a Particle device belong together when their identifiers are equal: "photon-5" has
// a device, "lonely" has none and gets no button.
void TestDataMappingPage::goToParticle()
{
    MappingPage p(mapping(21, "photon-5") + mapping(22, "lonely"), {},
                  "<ParticleDevice Id=\"5\" Identifier=\"photon-5\"></ParticleDevice>"
                  "<ParticleDevice Id=\"6\" Identifier=\"argon-6\"></ParticleDevice>");
    p.choose("lonely");
    QVERIFY(!p.button("m_dataMappingGoToParticleToolButton")->isVisible());
    // The Particle page's search hides the device.
    p.button("m_particleToolButton")->click();
    // The search for "argon" leaves photon-5 out of the device list, so going there has to clear
    // the search before the device can be selected.
    QTest::keyClicks(p.edit("m_particleDevicesSearchLineEdit"), "argon");
    p.button("m_dataMappingToolButton")->click();
    p.choose("photon-5");
    QVERIFY(p.button("m_dataMappingGoToParticleToolButton")->isVisible());
    p.button("m_dataMappingGoToParticleToolButton")->click();
    QCOMPARE(p.edit("m_particleDevicesSearchLineEdit")->text(), QString());
    QCOMPARE(p.get<QStackedWidget>("m_stackedWidget")->currentWidget(), p.get<QWidget>("m_particleWidget"));
    QCOMPARE(p.get<QListWidget>("m_particleDevicesListWidget")->currentItem()->text(), QStringLiteral("photon-5"));
}

// Saves a picture of the filled page for viewing by eye; the test itself only checks that the file
// could be written.
void TestDataMappingPage::renderPage()
{
    MappingPage p(mapping(21, "north", "Description=\"Roof sensors\" Secure=\"0\" UserName=\"feeder\" Password=\"pw\" "
                                       "LastContact=\"2024-03-05 10:20:30\" LastData=\"t=21.5;h=60\"")
                  + mapping(22, "south"));
    p.choose("north");
    QVERIFY(p.store->grab().save(outputDir(QStringLiteral("datamapping")) + QStringLiteral("/datamapping-page.png")));
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestDataMappingPage)
#include "test_servicepages_datamapping.moc"
