/*
 * Exercises the integrations page of the settings dialog against a faked service, checking both
 * what the widgets show and which requests go out. Every test builds a Page, which feeds canned
 * rights and an integration list through the dialog's own reply parser, shows the dialog and opens
 * the page. Tests then act through real widgets and compare three places: the widget, the
 * Integration record behind it and integrationsPendingUpdates, the ids waiting to be written back.
 * Requests that follow a timer or an answer are waited for. Dialogs opened by a click get their
 * answer queued beforehand, since they run while the click or its reply is handled.
 */
#include "servicepagesfixture.h"

#include "integration30mhzpush.h"
#include "integrationdeltalinkpull.h"
#include "integrationletsgrowpull.h"
#include "integrationquorvane2push.h"
#include "integrationquorvanepush.h"
#include "servicecall.h"
#include "settingspage.h"
#include "simplecrypt.h"
#include "stallwatch.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>

using namespace ServicePages;

namespace {
// The scrambler key shared by the dialog under test and by the tests that unscramble what it
// stored. Both sides must use the same value, or the password checks compare text scrambled under
// different keys.
const quint64 key = 0x0c2ad4a4acb9f023ULL;

// Builds one Integration element as the service would send it. The type number is both the Type
// attribute and the index of the child element, so the two cannot disagree; it must lie in 0 to 7.
// For example integration(3, "One", 0) gives Id 3, Type 0 and an IntegrationQuorvanePush child.
// Nothing is escaped, so arguments must already be valid inside XML attributes. Passing common
// replaces the default, so a caller that adds a Description has to repeat Enabled.
QByteArray integration(int id, QByteArray const &name, int type, QByteArray const &kindAttributes = {},
                       QByteArray const &common = "Enabled=\"1\"")
{
    // The position is the type number, in the same order as the entries typeChooser() expects in
    // the dialog. Inserting a kind in the middle would shift every later type used in this
    // document.
    static const QList<QByteArray> kinds{"IntegrationQuorvanePush", "IntegrationQuorvanePull",
                                         "IntegrationLetsGrowPush", "IntegrationLetsGrowPull",
                                         "IntegrationDeltaLINKPull", "Integration30MHzPush",
                                         "Integration30MHzPull", "IntegrationQuorvane2Push"};
    return "<Integration Id=\"" + QByteArray::number(id) + "\" Name=\"" + name + "\" " + common + " Type=\""
        + QByteArray::number(type) + "\" TriggerInterval=\"300\"><" + kinds.at(type) + " " + kindAttributes + "></"
        + kinds.at(type) + "></Integration>";
}

// A dialog on its integrations page, with shortcuts to find widgets and records. Failed checks
// inside its helpers leave only the helper: the test is marked failed but runs on to its next
// statement.
struct Page
{
    // Declared before store on purpose: members are destroyed in reverse order, so the dialog goes
    // first and the fixture that made it, with its fake service, is still there meanwhile.
    StoreFixture f;
    std::unique_ptr<SettingsDialog> store;

    // The scrambler key is put in place before the list is parsed and the page is opened, so
    // password fields can be filled from the first selection on. Rights and list go through the
    // parser as one batch, the rights first. A batch that does not parse only logs a warning, and
    // the test then runs into its own checks.
    explicit Page(QByteArray const &list, QByteArray const &permissionElements = allRights())
    {
        store = f.store(false);
        store->integrationsPasswordKey = key;
        store->integrationsPasswordKeySet = true;
        QList<QByteArray> replies = rights("Integrations", permissionElements);
        replies.append(reply("IntegrationsGet", "<Integrations>" + list + "</Integrations>"));
        if (!store->parseCombinedReplies(replies))
            qWarning("fixture replies did not parse");
        store->resize(900, 900);
        store->show();
        button("m_integrationsToolButton")->click();
    }
    QListWidget *list() { return child<QListWidget>(store.get(), "m_integrationsListWidget"); }
    QLineEdit *edit(const char *name) { return child<QLineEdit>(store.get(), name); }
    QToolButton *button(const char *name) { return child<QToolButton>(store.get(), name); }
    QStringList texts()
    {
        QStringList result;
        for (int row = 0; row < list()->count(); ++row)
            result.append(list()->item(row)->text());
        return result;
    }
    // Makes the first row with exactly this text current. With two rows of the same name the later
    // one cannot be reached this way, so such tests compare ids instead.
    void select(QString const &name)
    {
        const auto found = list()->findItems(name, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(name));
        list()->setCurrentItem(found.first());
    }
    // Looks the record up by id at each call, so checks read what the dialog holds at that moment.
    Integration *record(int id) { return store->integrations.integrationWithId(id); }
    // Types the text into the field as a user would, after emptying it.
    void type(const char *field, QString const &text)
    {
        QLineEdit *e = edit(field);
        e->selectAll();
        // The Delete empties the field in one edit, and the characters then arrive one at a time.
        // Handlers therefore see each prefix: "1,5" passes through "1" and "1,", which decides
        // what is stored in the time shift tests. With an empty text the Delete is the only edit.
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    }
    // Triggers the first entry whose text matches exactly, including the three leading blanks of
    // the sort entries; without them the entry is not found and the test fails.
    void triggerMenu(QString const &text)
    {
        for (QAction *action : button("m_integrationsSortAndFilterToolButton")->menu()->actions())
            if (action->text() == text) {
                action->trigger();
                return;
            }
        QFAIL(qPrintable("no menu entry " + text));
    }
};
}

// The test runner calls the private slots by itself and pairs each function with the _data slot of
// the same name, running it once per row. No state is carried from one test to the next, since
// each builds its own Page.
class TestIntegrationsPage : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row. Test mode sends QStandardPaths to
    // separate locations, so a run does not touch the settings of the person running it.
    void init() { QStandardPaths::setTestModeEnabled(true); }
    // Tests that shorten the requests' time limit give it back.
    void cleanup() { ServiceCall::setTransferTimeoutForTests(0); }
    void sortMenu();
    void listOrderRightsAndColours();
    void searchNameOrDescription();
    void enabledRecolours();
    void typeChooser_data();
    void typeChooser();
    void removeAsksThenDeletes();
    void renaming();
    void triggerInterval();
    void accountFieldsFilledByKind();
    void passwordsScrambled();
    void passwordUnderOtherKey();
    void hoursTimeShift_data();
    void hoursTimeShift();
    void timeShiftNotANumberKeepsValue_data();
    void timeShiftNotANumberKeepsValue();
    void passwordFieldsWithoutKey_data();
    void passwordFieldsWithoutKey();
    void deltaLinkTimeShiftAsTyped();
    void createdReplySelects();
    void elementEditOk();
    void largeElementTableKeepsTheWindowResponding();
    void elementEditCancelled();
    void lostElementRequest();
    void editAbandonedWithoutItsTable_data();
    void editAbandonedWithoutItsTable();
    void pageShownPollsAgain();
    void pollOnlyWhileShown();
    void lostPollHoldsUpNoOtherIntegration();
    void writeBackCarriesScrambledPassword();
    void renderTypePages();
};

// The three sort entries behave as one choice under a heading that cannot be checked, with
// Ascending chosen at the start. The expected lists run parallel to the menu, so index 1 is
// Ascending, 2 Descending and 3 Last Triggered.
void TestIntegrationsPage::sortMenu()
{
    Page p("");
    const QList<QAction *> actions = p.button("m_integrationsSortAndFilterToolButton")->menu()->actions();
    QCOMPARE(actions.size(), 4);
    const QStringList texts{"Sort order", "   Ascending", "   Descending", "   Last Triggered"};
    const QList<bool> checkable{false, true, true, true};
    const QList<bool> checked{false, true, false, false};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(actions[i]->text(), texts[i]);
        QCOMPARE(actions[i]->isCheckable(), checkable[i]);
        QCOMPARE(actions[i]->isChecked(), checked[i]);
    }
    // Last Triggered fetches the list again before it orders by it.
    p.f.service.clearRequests();
    // The check marks move within the trigger itself, while the request for the list is waited
    // for. The heading keeps index 0 and is left out of the comparison.
    actions[3]->trigger();
    QVERIFY(!actions[1]->isChecked() && !actions[2]->isChecked() && actions[3]->isChecked());
    QVERIFY(waitFor([&] { return !sent(p.f.service, "GET", "Integrations").isEmpty(); }));
    actions[2]->trigger();
    QVERIFY(!actions[1]->isChecked() && actions[2]->isChecked() && !actions[3]->isChecked());
}

void TestIntegrationsPage::listOrderRightsAndColours()
{
    // Read rights for ids 1, 2 and 3 only: 4 is not listed.
    QByteArray perms;
    // Gives each id one permission element with its own Id, so id 1 gets Id 91 and ScopeId 1.
    // ReadAccess is the only access attribute set, which leaves these integrations readable but
    // not writable.
    for (int id : {1, 2, 3})
        perms += "<Permission Id=\"9" + QByteArray::number(id) + "\" UserId=\"1\" PermissionTypeId=\"7\" ScopeId=\""
            + QByteArray::number(id) + "\" ReadAccess=\"1\"></Permission>";
    Page p(integration(1, "b", 0) + integration(2, "B", 1, {}, "Enabled=\"0\"") + integration(3, "a", 2)
               + integration(4, "c", 3),
           perms);
    // The capital B comes before "a"; a comparison by letter alone that ignored case would have
    // put "a" first. The record with id 4 is missing because no permission names it.
    QCOMPARE(p.texts(), (QStringList{"B", "a", "b"}));
    // Row 0 is the disabled integration and takes the dark red; row 1 is enabled and takes the
    // green. enabledRecolours() checks the change from one to the other.
    QCOMPARE(p.list()->item(0)->foreground().color(), QColor(128, 0, 0));
    QCOMPARE(p.list()->item(1)->foreground().color(), QColor(0, 170, 0));
    QVERIFY(!p.button("m_integrationsAddToolButton")->isEnabled());
    QVERIFY(!p.button("m_integrationsRemoveToolButton")->isEnabled());
    QVERIFY(!p.button("m_integrationsEditToolButton")->isEnabled());

    p.select("a");
    // Reordering has to keep the current integration, not just the list contents, or the fields
    // beside the list would describe another record than the highlighted row.
    p.triggerMenu("   Descending");
    QCOMPARE(p.texts(), (QStringList{"b", "a", "B"}));
    QCOMPARE(p.list()->currentItem()->text(), QStringLiteral("a"));
    // Read without write: filled, disabled.
    QCOMPARE(p.edit("m_integrationsNameLineEdit")->text(), QStringLiteral("a"));
    QVERIFY(!p.edit("m_integrationsNameLineEdit")->isEnabled());
    QCOMPARE(child<QLabel>(p.store.get(), "m_integrationsTypeLabel")->text(), QStringLiteral("Push to LetsGrow"));
}

// The search text is split at blanks, and each word must occur in the name or the description,
// whatever its case. "GATE  way" finds Gateway by name alone and the first Gate through "hallway",
// while the second Gate has no description to supply "way".
void TestIntegrationsPage::searchNameOrDescription()
{
    Page p(integration(1, "Gateway", 0, {}, "Enabled=\"1\" Description=\"down\"")
           + integration(2, "Gate", 0, {}, "Enabled=\"1\" Description=\"hallway\"") + integration(3, "Gate", 1));
    QLineEdit *search = p.edit("m_integrationsSearchLineEdit");
    QTest::keyClicks(search, "GATE  way");
    QCOMPARE(p.texts(), (QStringList{"Gate", "Gateway"}));
    search->clear();
    // Name and description are searched apart: "Gateway" followed directly by "down" would contain
    // "yd", but neither text does on its own.
    QTest::keyClicks(search, "yd");
    QCOMPARE(p.texts(), QStringList());
    search->clear();
    // The words may match in different fields: "way" in the name Gateway and "d" in its
    // description "down". Gate has "way" in "hallway" but no "d" anywhere.
    QTest::keyClicks(search, "way d");
    QCOMPARE(p.texts(), QStringList{"Gateway"});
}

void TestIntegrationsPage::enabledRecolours()
{
    Page p(integration(5, "Pump", 0, {}, "Enabled=\"0\""));
    p.select("Pump");
    QCOMPARE(p.list()->item(0)->foreground().color(), QColor(128, 0, 0));
    auto *box = child<QCheckBox>(p.store.get(), "m_integrationsEnabledCheckBox");
    QVERIFY(!box->isChecked());
    // One click has to change the row colour, the record and the pending list together, before any
    // reply arrives. The checks follow directly, without waiting.
    box->click();
    QCOMPARE(p.list()->item(0)->foreground().color(), QColor(0, 170, 0));
    QVERIFY(p.record(5)->Enabled);
    QCOMPARE(p.store->integrationsPendingUpdates, QList<int>{5});
}

// The type column is the number expected in the request, which equals the position of the choice
// in the offered list. The cancel row leaves it empty because the test returns before reading it.
void TestIntegrationsPage::typeChooser_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("type");
    QTest::newRow("push to Quorvane") << "Push to Quorvane" << true << "0";
    QTest::newRow("DeltaLINK") << "Pull from DeltaLINK" << true << "4";
    QTest::newRow("v2") << "Push to Quorvane v2" << true << "7";
    QTest::newRow("cancel") << "Pull from 30MHz" << false << "";
}

void TestIntegrationsPage::typeChooser()
{
    QFETCH(QString, choice);
    QFETCH(bool, accept);
    QFETCH(QString, type);
    Page p("");
    QStringList offered;
    QString preselected;
    // Queued before the click because the input dialog runs inside it. The callback copies what
    // the dialog offered into locals of the test; if the dialog were of another kind, they would
    // stay empty and the comparisons after the click would fail.
    p.f.prompts.answer(accept ? QDialog::Accepted : QDialog::Rejected, [&](QDialog *d) {
        auto *dialog = qobject_cast<QInputDialog *>(d);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Select integration type"));
        QCOMPARE(dialog->labelText(), QStringLiteral("Integration type:"));
        QVERIFY(!dialog->isComboBoxEditable());
        offered = dialog->comboBoxItems();
        preselected = dialog->textValue();
        dialog->setTextValue(choice);
    });
    p.f.service.clearRequests();
    p.button("m_integrationsAddToolButton")->click();
    QCOMPARE(offered, (QStringList{"Push to Quorvane", "Pull from Quorvane", "Push to LetsGrow", "Pull from LetsGrow",
                                   "Pull from DeltaLINK", "Push to 30MHz", "Pull from 30MHz", "Push to Quorvane v2"}));
    QCOMPARE(preselected, QStringLiteral("Push to Quorvane"));
    // A cancelled choice must send nothing. Absence cannot be waited for, so the test gives a
    // stray request 100 ms to turn up and then looks.
    if (!accept) {
        QTest::qWait(100);
        QVERIFY(sent(p.f.service, "POST", "Integrations").isEmpty());
        return;
    }
    QVERIFY(waitFor([&] { return !sent(p.f.service, "POST", "Integrations").isEmpty(); }));
    FakeRequest const r = sent(p.f.service, "POST", "Integrations").first();
    // The chosen kind travels in the query, for example type=4 for Pull from DeltaLINK. The body
    // holds no integration, just the XML declaration and a blank.
    QCOMPARE(r.rawQuery, "app_key=test-application-key&type=" + type);
    QCOMPARE(r.body, QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?> "));
    QCOMPARE(r.header("Content-Type"), QByteArray("application/octet-stream"));
    QCOMPARE(r.header("Authorization"), "Basic " + QByteArray("tester:secret").toBase64());
}

// Answers the same question twice, first No and then Yes, to show that the request depends on the
// answer. No is also the default button, so a stray Enter does not delete.
void TestIntegrationsPage::removeAsksThenDeletes()
{
    Page p(integration(3, "One", 0));
    p.select("One");
    p.f.prompts.answer(QMessageBox::No);
    p.button("m_integrationsRemoveToolButton")->click();
    QCOMPARE(p.f.prompts.shown().last().title, QStringLiteral("Remove integration"));
    QCOMPARE(p.f.prompts.shown().last().text, QStringLiteral("Are you sure you want to remove the selected integration?"));
    QCOMPARE(p.f.prompts.shown().last().defaultButton, QMessageBox::No);
    QTest::qWait(50);
    QVERIFY(sent(p.f.service, "DELETE", "Integrations/3").isEmpty());
    p.f.prompts.answer(QMessageBox::Yes);
    p.button("m_integrationsRemoveToolButton")->click();
    QVERIFY(waitFor([&] { return !sent(p.f.service, "DELETE", "Integrations/3").isEmpty(); }));
    // Still listed until the reply removes it.
    QVERIFY(p.record(3));
    // The reply is handed to the parser directly instead of being awaited from the service, so the
    // record's removal can be seen apart from the sending of the request.
    QVERIFY(p.store->parseCombinedReplies({reply("IntegrationsDeleteWithId", "<Integration Id=\"3\"></Integration>")}));
    QCOMPARE(p.texts(), QStringList());
}

// An emptied name falls back to "Integration", and as the second record already has that name, the
// first becomes "Integration 2". The record, the list row and the field must agree on the
// replacement at once.
void TestIntegrationsPage::renaming()
{
    Page p(integration(1, "Pump", 0) + integration(2, "Integration", 0));
    p.select("Pump");
    p.type("m_integrationsNameLineEdit", "");
    QCOMPARE(p.record(1)->Name, QStringLiteral("Integration 2"));
    QCOMPARE(p.list()->currentItem()->text(), QStringLiteral("Integration 2"));
    QCOMPARE(p.edit("m_integrationsNameLineEdit")->text(), QStringLiteral("Integration 2"));
    QCOMPARE(p.store->integrationsPendingUpdates, QList<int>{1});
    // Kept in place: the list does not sort itself.
    QCOMPARE(p.texts(), (QStringList{"Integration", "Integration 2"}));
    // Its own name pasted over itself: it does not count against itself.
    QLineEdit *name = p.edit("m_integrationsNameLineEdit");
    // Selecting all and inserting replaces the name in one edit. Typed key by key it would pass
    // through "Integration", which belongs to the other record, and the test would check something
    // else.
    name->selectAll();
    name->insert(QStringLiteral("Integration 2"));
    QCOMPARE(p.record(1)->Name, QStringLiteral("Integration 2"));
    QCOMPARE(name->text(), QStringLiteral("Integration 2"));
}

void TestIntegrationsPage::triggerInterval()
{
    // The second element is written out by hand because integration() fixes the interval at 300,
    // and this test needs one below what the box can show.
    Page p(integration(1, "Pump", 0) + "<Integration Id=\"2\" Name=\"Fast\" Type=\"0\" TriggerInterval=\"30\">"
                                       "<IntegrationQuorvanePush></IntegrationQuorvanePush></Integration>");
    auto *box = child<QSpinBox>(p.store.get(), "m_integrationsTriggerIntervalSpinBox");
    p.select("Pump");
    QCOMPARE(box->value(), 300);
    QVERIFY(p.store->integrationsPendingUpdates.isEmpty());
    // One step is 10, so 300 becomes 310 in the record, and the id is queued for writing.
    box->stepUp();
    QCOMPARE(p.record(1)->TriggerInterval, 310);
    QCOMPARE(p.store->integrationsPendingUpdates, QList<int>{1});
    p.select("Fast");
    // The box shows 60 for a stored 30. Filling the box must not count as an edit: the record
    // keeps 30, and the pending list still holds just the first integration.
    QCOMPARE(box->value(), 60);
    QCOMPARE(p.record(2)->TriggerInterval, 30);
    QCOMPARE(p.store->integrationsPendingUpdates, QList<int>{1});
}

// Selecting an integration turns the stack to the page whose index is the type number and fills
// that page alone. Fields of the other kinds keep their cleared values, which is why the DeltaLINK
// time shift still reads "+00:00:00" while the 30MHz pull is selected.
void TestIntegrationsPage::accountFieldsFilledByKind()
{
    Page p(integration(1, "Pull", 6, "SourceOrganisation=\"org\" SourceAPIKey=\"k-123\" TargetOrganisation=\"demo\""
                                     " TargetUser=\"me\"")
           + integration(2, "Delta", 4, "SourcePath=\"/data\" TimeShift=\"\""));
    auto *stack = child<QStackedWidget>(p.store.get(), "m_integrationsSpecificSettingsStackedWidget");
    QCOMPARE(p.edit("m_integrationsDeltaLINKPullTimeShiftLineEdit")->text(), QStringLiteral("+00:00:00"));
    p.select("Pull");
    QCOMPARE(stack->currentIndex(), 6);
    QVERIFY(stack->isVisible());
    QCOMPARE(p.edit("m_integrations30MHzPullSourceOrganisationLineEdit")->text(), QStringLiteral("org"));
    // An API key shows in plain text.
    QCOMPARE(p.edit("m_integrations30MHzPullSourceAPIKeyLineEdit")->text(), QStringLiteral("k-123"));
    QCOMPARE(p.edit("m_integrations30MHzPullSourceAPIKeyLineEdit")->echoMode(), QLineEdit::Normal);
    QCOMPARE(p.edit("m_integrations30MHzPullTargetPasswordLineEdit")->echoMode(), QLineEdit::Password);
    QCOMPARE(p.edit("m_integrations30MHzPullTargetUserLineEdit")->text(), QStringLiteral("me"));
    // Other kinds' pages stay as cleared, but enabled for a writer.
    QCOMPARE(p.edit("m_integrationsDeltaLINKPullTimeShiftLineEdit")->text(), QStringLiteral("+00:00:00"));
    QVERIFY(p.edit("m_integrationsQuorvanePushSourceUserLineEdit")->isEnabled());
    // An edit on another kind's page writes nothing.
    QTest::keyClicks(p.edit("m_integrationsQuorvanePushSourceUserLineEdit"), "x");
    // The typed "x" went to a page that does not belong to the selected kind. Had it been taken as
    // an edit, the integration would have been queued for writing.
    QVERIFY(p.store->integrationsPendingUpdates.isEmpty());
    p.select("Delta");
    // Once the DeltaLINK integration itself is selected, its stored empty time shift replaces the
    // cleared "+00:00:00"; the default must not pass for stored data.
    QCOMPARE(p.edit("m_integrationsDeltaLINKPullTimeShiftLineEdit")->text(), QString());
    QCOMPARE(p.edit("m_integrationsDeltaLINKPullSourcePathLineEdit")->text(), QStringLiteral("/data"));
}

// Follows a password from the key press to the record and back. What the record holds is scrambled
// after every key, the field shows a mask, and selecting the integration again unscrambles it.
void TestIntegrationsPage::passwordsScrambled()
{
    Page p(integration(1, "Push", 0) + integration(2, "Other", 1));
    p.select("Push");
    auto *kind = dynamic_cast<IntegrationQuorvanePush *>(p.record(1));
    QVERIFY(kind);
    QLineEdit *field = p.edit("m_integrationsQuorvanePushSourcePasswordLineEdit");
    QStringList stored;
    // Keeps the stored text after each key, so stored[0] belongs to "a" and stored[2] to "abc".
    // This shows that the record is updated per key and not when the field is left.
    for (QChar c : QStringLiteral("abc")) {
        QTest::keyClick(field, c.toLatin1());
        stored.append(kind->SourcePassword);
    }
    QCOMPARE(stored.size(), 3);
    QVERIFY(stored[0] != stored[1] && stored[1] != stored[2]);
    SimpleCrypt crypt(key);
    QCOMPARE(crypt.decryptToString(stored[0]), QStringLiteral("a"));
    QCOMPARE(crypt.decryptToString(stored[2]), QStringLiteral("abc"));
    QVERIFY(!kind->SourcePassword.contains(QLatin1String("abc")));
    QCOMPARE(field->displayText().size(), 3);
    QVERIFY(field->displayText() != QLatin1String("abc"));

    // Going to another integration and back refills the field from the record, so the "abc" seen
    // afterwards has been unscrambled and is not left over text.
    p.select("Other");
    p.select("Push");
    QCOMPARE(field->text(), QStringLiteral("abc"));

    // The empty password is stored scrambled too.
    p.type("m_integrationsQuorvanePushSourcePasswordLineEdit", "");
    QVERIFY(!kind->SourcePassword.isEmpty());
    QCOMPARE(crypt.decryptToString(kind->SourcePassword), QString());
    // Five edits of the same record, three keys, then the Delete, with a selection change between
    // them, still leave a single entry in the pending list.
    QCOMPARE(p.store->integrationsPendingUpdates, QList<int>{1});
}

// A password scrambled under another key cannot be read back, so its field stays empty while the
// user name is shown as usual. Selecting the integration must leave the stored text alone, or
// merely looking at it would wipe a password that still works elsewhere.
void TestIntegrationsPage::passwordUnderOtherKey()
{
    const QByteArray foreign = SimpleCrypt(0x1111222233334444ULL).encryptToString(QStringLiteral("pw")).toLatin1();
    Page p(integration(1, "Grow", 3, "SourceUser=\"u\" SourcePassword=\"" + foreign + "\""));
    p.select("Grow");
    QCOMPARE(p.edit("m_integrationsLetsGrowPullSourcePasswordLineEdit")->text(), QString());
    QCOMPARE(p.edit("m_integrationsLetsGrowPullSourceUserLineEdit")->text(), QStringLiteral("u"));
    // Showing it changed nothing.
    QCOMPARE(dynamic_cast<IntegrationLetsGrowPull *>(p.record(1))->SourcePassword, QString::fromLatin1(foreign));
    QVERIFY(p.store->integrationsPendingUpdates.isEmpty());
}

// stored is the number expected in the record and red the marking right after typing, while shown
// is the text after leaving the integration and coming back. Type 5 is the 30MHz push and type 7
// the Quorvane v2 push.
void TestIntegrationsPage::hoursTimeShift_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("red");
    // Key by key: "1" was the last number typed.
    QTest::newRow("comma") << 5 << "1,5" << 1.0 << "1" << true;
    // The lone "-" on the way is not a number and is passed over; the next key gives -2 and
    // removes the marking.
    QTest::newRow("negative") << 5 << "-2" << -2.0 << "-2" << false;
    // The keys give 1 for "1", nothing for "1e" and 10 for "1e1". Coming back shows the plain
    // "10", as the record holds a number and not the typed text.
    QTest::newRow("exponent") << 5 << "1e1" << 10.0 << "10" << false;
    QTest::newRow("blanks around") << 7 << " 1.5 " << 1.5 << "1.5" << false;
    // Shown again with every digit, none rounded away.
    QTest::newRow("seven digits") << 7 << "0.1234567" << 0.1234567 << "0.1234567" << false;
    // With the six significant digits Qt uses by default, this would be shown as 1.23457e+06, and
    // the field would no longer display the stored value.
    QTest::newRow("large") << 7 << "1234567" << 1234567.0 << "1234567" << false;
    QTest::newRow("millions and a half") << 5 << "2500000.5" << 2500000.5 << "2500000.5" << false;
}

void TestIntegrationsPage::hoursTimeShift()
{
    QFETCH(int, type);
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(QString, shown);
    QFETCH(bool, red);
    Page p(integration(1, "Shift", type) + integration(2, "Other", 0));
    p.select("Shift");
    const char *name = type == 5 ? "m_integrations30MHzPushTimeShiftLineEdit" : "m_integrationsQuorvane2PushTimeShiftLineEdit";
    // The element carries no TimeShift attribute, so the field starts from 0.
    QCOMPARE(p.edit(name)->text(), QStringLiteral("0"));
    p.type(name, typed);
    const double value = type == 5 ? dynamic_cast<Integration30MHzPush *>(p.record(1))->TimeShift
                                   : dynamic_cast<IntegrationQuorvane2Push *>(p.record(1))->TimeShift;
    QCOMPARE(value, stored);
    // While the user is typing, the field keeps the exact text, blanks and commas included; the
    // record alone holds the number. Rewriting the field here would move the cursor under the
    // user's hands.
    QCOMPARE(p.edit(name)->text(), typed);
    QCOMPARE(p.edit(name)->styleSheet().contains(QLatin1String("red")), red);
    // Selecting the integration again fills the field from the record. For the comma row "1,5"
    // gives way to "1", and the red marking goes with it because the field shows a number again.
    p.select("Other");
    p.select("Shift");
    QCOMPARE(p.edit(name)->text(), shown);
    QVERIFY(!p.edit(name)->styleSheet().contains(QLatin1String("red")));
}

// Every row starts from a stored 2. "abc" and the emptied field never form a number, so nothing is
// queued; "1,5" stores 1 at its first key, so 1 remains and the integration is pending.
void TestIntegrationsPage::timeShiftNotANumberKeepsValue_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<bool>("pending");
    QTest::newRow("letters") << "abc" << 2.0 << false;
    QTest::newRow("emptied") << "" << 2.0 << false;
    QTest::newRow("comma after a digit") << "1,5" << 1.0 << true;
}

void TestIntegrationsPage::timeShiftNotANumberKeepsValue()
{
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(bool, pending);
    Page p(integration(1, "Shift", 5, "TimeShift=\"2\""));
    p.select("Shift");
    const char *name = "m_integrations30MHzPushTimeShiftLineEdit";
    // Remembers the tool tip from the form, because the error text replaces it for a while and it
    // has to return once a number is typed.
    const QString formTip = p.edit(name)->toolTip();
    p.type(name, typed);
    // The last number stays; what is not a number is not written.
    QCOMPARE(dynamic_cast<Integration30MHzPush *>(p.record(1))->TimeShift, stored);
    QCOMPARE(p.store->integrationsPendingUpdates, pending ? QList<int>{1} : QList<int>());
    QCOMPARE(p.edit(name)->text(), typed);
    QVERIFY(p.edit(name)->styleSheet().contains(QLatin1String("red")));
    QVERIFY2(p.edit(name)->toolTip().contains(QLatin1String("Not a number")), qPrintable(p.edit(name)->toolTip()));
    // Typing a proper number afterwards stores it, clears the marking and restores the tool tip.
    // The pending list ends with one entry whether or not the row had already queued the
    // integration.
    p.type(name, QStringLiteral("1.5"));
    QCOMPARE(dynamic_cast<Integration30MHzPush *>(p.record(1))->TimeShift, 1.5);
    QCOMPARE(p.store->integrationsPendingUpdates, QList<int>{1});
    QVERIFY(!p.edit(name)->styleSheet().contains(QLatin1String("red")));
    QCOMPARE(p.edit(name)->toolTip(), formTip);
}

// Lists the password fields of each kind, two for types 0 to 3 and one for types 4 to 7. The last
// column names a user field on the same page that must stay editable, so the lock is shown to
// concern the passwords and not the whole page.
void TestIntegrationsPage::passwordFieldsWithoutKey_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("passwords");
    QTest::addColumn<QString>("other");
    QTest::newRow("Quorvane push") << 0
        << QStringList{"m_integrationsQuorvanePushSourcePasswordLineEdit", "m_integrationsQuorvanePushTargetPasswordLineEdit"}
        << "m_integrationsQuorvanePushSourceUserLineEdit";
    QTest::newRow("Quorvane pull") << 1
        << QStringList{"m_integrationsQuorvanePullSourcePasswordLineEdit", "m_integrationsQuorvanePullTargetPasswordLineEdit"}
        << "m_integrationsQuorvanePullSourceUserLineEdit";
    QTest::newRow("LetsGrow push") << 2
        << QStringList{"m_integrationsLetsGrowPushSourcePasswordLineEdit", "m_integrationsLetsGrowPushTargetPasswordLineEdit"}
        << "m_integrationsLetsGrowPushSourceUserLineEdit";
    QTest::newRow("LetsGrow pull") << 3
        << QStringList{"m_integrationsLetsGrowPullSourcePasswordLineEdit", "m_integrationsLetsGrowPullTargetPasswordLineEdit"}
        << "m_integrationsLetsGrowPullSourceUserLineEdit";
    QTest::newRow("DeltaLINK pull") << 4 << QStringList{"m_integrationsDeltaLINKPullTargetPasswordLineEdit"}
        << "m_integrationsDeltaLINKPullTargetUserLineEdit";
    QTest::newRow("30MHz push") << 5 << QStringList{"m_integrations30MHzPushSourcePasswordLineEdit"}
        << "m_integrations30MHzPushSourceUserLineEdit";
    QTest::newRow("30MHz pull") << 6 << QStringList{"m_integrations30MHzPullTargetPasswordLineEdit"}
        << "m_integrations30MHzPullTargetUserLineEdit";
    QTest::newRow("Quorvane2 push") << 7 << QStringList{"m_integrationsQuorvane2PushSourcePasswordLineEdit"}
        << "m_integrationsQuorvane2PushSourceUserLineEdit";
}

void TestIntegrationsPage::passwordFieldsWithoutKey()
{
    QFETCH(int, type);
    QFETCH(QStringList, passwords);
    QFETCH(QString, other);
    Page p(integration(1, "Keyless", type) + integration(2, "Other", type));
    // Cleared after the page is built but before a row is selected, as the fields are enabled or
    // locked while a selection fills them. The key value itself stays; the flag alone makes the
    // page treat it as absent.
    p.store->integrationsPasswordKeySet = false;
    p.select("Keyless");
    // Not editable, and the field says why, instead of looking saved.
    for (QString const &name : passwords) {
        QLineEdit *password = p.edit(qPrintable(name));
        QVERIFY2(!password->isEnabled(), qPrintable(name));
        QVERIFY2(password->toolTip().contains(QLatin1String("no scrambler key")), qPrintable(password->toolTip()));
    }
    QVERIFY(p.edit(qPrintable(other))->isEnabled());
    // With a key the fields take passwords again.
    p.store->integrationsPasswordKeySet = true;
    // Setting the flag does not refresh the fields, so another integration of the same type is
    // selected to have the same page filled again.
    p.select("Other");
    for (QString const &name : passwords) {
        QLineEdit *password = p.edit(qPrintable(name));
        QVERIFY2(password->isEnabled(), qPrintable(name));
        QVERIFY2(!password->toolTip().contains(QLatin1String("scrambler key")), qPrintable(password->toolTip()));
    }
}

// Unlike the hour shifts, the DeltaLINK shift is a text in the record. It is stored just as typed,
// so even "abc" reaches the record.
void TestIntegrationsPage::deltaLinkTimeShiftAsTyped()
{
    Page p(integration(1, "Delta", 4, "TimeShift=\"+01:00:00\""));
    p.select("Delta");
    QCOMPARE(p.edit("m_integrationsDeltaLINKPullTimeShiftLineEdit")->text(), QStringLiteral("+01:00:00"));
    p.type("m_integrationsDeltaLINKPullTimeShiftLineEdit", "abc");
    QCOMPARE(dynamic_cast<IntegrationDeltaLINKPull *>(p.record(1))->TimeShift, QStringLiteral("abc"));
}

void TestIntegrationsPage::createdReplySelects()
{
    // The created integration gets the name of an existing one, so selecting by name could land on
    // the wrong row. The id of the current item tells them apart.
    Page p(integration(1, "Same", 0));
    // A second integration of an existing name: the one the reply names is selected.
    QVERIFY(p.store->parseCombinedReplies({reply("IntegrationsPost", integration(8, "Same", 2))}));
    QCOMPARE(p.texts(), (QStringList{"Same", "Same"}));
    QCOMPARE(SettingsPage::id(p.list()->currentItem()), 8);
    QCOMPARE(child<QLabel>(p.store.get(), "m_integrationsIdLabel")->text(), QStringLiteral("Id: 8"));
}

// Runs a whole element edit: Edit requests the table, the reply fills the record's elements, the
// dialog opens on them, and OK sends them back with PUT. From the click until the end, Edit is
// disabled and the poll timer stopped.
void TestIntegrationsPage::elementEditOk()
{
    Page p(integration(4, "Push", 0));
    p.f.service.on("GET", QStringLiteral("IntegrationElements/4"), [](FakeRequest const &, QRegularExpressionMatch const &) {
        return FakeService::ok(reply("IntegrationElementsGetWithId",
                                     "<IntegrationQuorvanePushElements>"
                                     "<IntegrationQuorvanePushElement Id=\"17\" IntegrationId=\"4\"></IntegrationQuorvanePushElement>"
                                     "<IntegrationQuorvanePushElement Id=\"18\" IntegrationId=\"4\"></IntegrationQuorvanePushElement>"
                                     "</IntegrationQuorvanePushElements>"));
    });
    p.select("Push");
    QString title;
    int rows = -1;
    // Queued before the click, though the dialog opens only when the reply arrives. The row count
    // is taken inside the callback to show that the record already holds the table by the time the
    // editor opens.
    p.f.prompts.answer(QDialog::Accepted, [&](QDialog *d) {
        title = d->windowTitle();
        auto *table = dynamic_cast<IntegrationQuorvanePush *>(p.record(4));
        rows = table ? table->elements.elementList.size() : -1;
        // An edit, without which OK writes nothing: the second row moved up.
        auto *view = d->findChild<QTableView *>(QStringLiteral("m_elementsTableView"));
        view->setCurrentIndex(view->model()->index(1, 0));
        // Setting the current index does not emit clicked, so the signal is sent by hand to let
        // the editor react as it would to a mouse click on the row.
        emit view->clicked(view->currentIndex());
        d->findChild<QToolButton *>(QStringLiteral("m_moveUpToolButton"))->click();
    });
    p.button("m_integrationsEditToolButton")->click();
    QVERIFY(!p.button("m_integrationsEditToolButton")->isEnabled());
    QVERIFY(!p.store->integrationsTimer.isActive());
    QVERIFY(waitFor([&] { return !sent(p.f.service, "PUT", "IntegrationElements/4").isEmpty(); }));
    QCOMPARE(title, QStringLiteral("Integration elements"));
    QCOMPARE(rows, 2);
    const QByteArray body = sent(p.f.service, "PUT", "IntegrationElements/4").first().body;
    QVERIFY(body.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?> <IntegrationQuorvanePushElements>"));
    // Elements are numbered anew from 0 when written, so the ids 17 and 18 of the reply become 0
    // and 1; the old ids must not appear.
    QVERIFY(body.contains("Id=\"0\" IntegrationId=\"4\""));
    QVERIFY(body.contains("Id=\"1\" IntegrationId=\"4\""));
    QVERIFY(!body.contains("Id=\"17\""));
    // The end of the edit gives back what the click took: Edit is enabled, the timer runs, and
    // integrationsEditId returns to -1, which stands for no edit under way.
    QVERIFY(p.button("m_integrationsEditToolButton")->isEnabled());
    QVERIFY(p.store->integrationsTimer.isActive());
    QCOMPARE(p.store->integrationsEditId, -1);
}

// An element table of hundreds of thousands of rows asked for by Edit: the
// window goes on while it is read and the editor opens (it was read at
// once, and the rows were measured and written out one by one), and OK
// without a change writes nothing.
void TestIntegrationsPage::largeElementTableKeepsTheWindowResponding()
{
    // Each row is 91 bytes long, which makes the reply about 27 MB, enough for any reading in one
    // go to show up as a stall.
    int const count = 300000;
    QByteArray content = "<IntegrationQuorvanePushElements>";
    QByteArray const row = "<IntegrationQuorvanePushElement Id=\"17\" IntegrationId=\"4\"></IntegrationQuorvanePushElement>";
    // Reserving the whole size once spares repeated growing while the rows are appended; the extra
    // 64 bytes leave room for the closing tag of 34.
    content.reserve(content.size() + count * row.size() + 64);
    for (int i = 0; i < count; ++i)
        content += row;
    content += "</IntegrationQuorvanePushElements>";
    // The reply is built before the watch starts, so the time spent making test data does not
    // count as the window being busy.
    QByteArray const table = reply("IntegrationElementsGetWithId", content);
    Page p(integration(4, "Push", 0));
    p.f.service.on("GET", QStringLiteral("IntegrationElements/4"),
                   [table](FakeRequest const &, QRegularExpressionMatch const &) { return FakeService::ok(table); });
    p.select("Push");
    int rows = -1;
    // Accepts without touching a row. The callback records the row count of the view, which also
    // tells the wait below that the editor has opened.
    p.f.prompts.answer(QDialog::Accepted, [&](QDialog *d) {
        auto *view = d->findChild<QTableView *>(QStringLiteral("m_elementsTableView"));
        rows = view ? view->model()->rowCount() : -1;
    });
    QToolButton *edit = p.button("m_integrationsEditToolButton");
    StallWatch watch;
    edit->click();
    // Waits for three things: the editor was seen, Edit is available again and no load is still
    // being read. Stopping at the first would measure just part of the work.
    QVERIFY(waitFor([&] { return rows >= 0 && edit->isEnabled() && !p.store->loadReading(); }, 60000));
    qint64 const busy = watch.longestBusyMs();
    // Both figures are logged before the checks, so a failing run still shows them. Only the busy
    // time is held to a limit, of one second.
    qDebug().noquote() << QStringLiteral("element table of %1 rows: longest busy %2 ms, longest still %3 ms")
                              .arg(count)
                              .arg(busy)
                              .arg(watch.longestMs());
    QCOMPARE(rows, count);
    QCOMPARE(dynamic_cast<IntegrationQuorvanePush *>(p.record(4))->elements.elementList.size(), count);
    // Leaves time for a delayed write to go out before looking for one; without the pause the
    // check could pass just because it came too early.
    QTest::qWait(1200);
    QVERIFY(sent(p.f.service, "PUT", "IntegrationElements/4").isEmpty());
    QVERIFY(p.store->integrationElementsPendingUpdates.isEmpty());
    QVERIFY2(busy < 1000, QByteArray::number(busy) + " ms busy");
}

// Cancelling must end the edit as completely as OK does, with Edit and the timer back, but without
// a PUT and without a pending table.
void TestIntegrationsPage::elementEditCancelled()
{
    Page p(integration(4, "Push", 0));
    p.f.service.on("GET", QStringLiteral("IntegrationElements/4"), [](FakeRequest const &, QRegularExpressionMatch const &) {
        return FakeService::ok(reply("IntegrationElementsGetWithId",
                                     "<IntegrationQuorvanePushElements><IntegrationQuorvanePushElement Id=\"17\""
                                     " IntegrationId=\"4\"></IntegrationQuorvanePushElement>"
                                     "</IntegrationQuorvanePushElements>"));
    });
    p.select("Push");
    bool opened = false;
    p.f.prompts.answer(QDialog::Rejected, [&](QDialog *) { opened = true; });
    p.button("m_integrationsEditToolButton")->click();
    QVERIFY(waitFor([&] { return opened && p.button("m_integrationsEditToolButton")->isEnabled(); }));
    QTest::qWait(1200);
    QVERIFY(sent(p.f.service, "PUT", "IntegrationElements/4").isEmpty());
    QVERIFY(p.store->integrationElementsPendingUpdates.isEmpty());
    // The table keeps what the reply brought.
    QCOMPARE(dynamic_cast<IntegrationQuorvanePush *>(p.record(4))->elements.elementList.size(), 1);
    QVERIFY(p.store->integrationsTimer.isActive());
}

// An element request that gets no answer leaves the edit open: Edit stays disabled and polling
// stopped, and integrationsEditId keeps the 4. The test then shows that a list refresh frees the
// button and that a second click completes the edit.
void TestIntegrationsPage::lostElementRequest()
{
    Page p(integration(4, "Push", 0));
    p.f.service.on("GET", QStringLiteral("IntegrationElements/4"), [](FakeRequest const &, QRegularExpressionMatch const &) {
        return FakeService::ok(reply("IntegrationElementsGetWithId",
                                     "<IntegrationQuorvanePushElements><IntegrationQuorvanePushElement Id=\"17\""
                                     " IntegrationId=\"4\"></IntegrationQuorvanePushElement>"
                                     "</IntegrationQuorvanePushElements>"));
    });
    // The fault is set to strike once, so the first GET hangs while the second reaches the handler
    // registered above.
    p.f.service.setFault(QStringLiteral(".*/IntegrationElements/4"), FakeFault{FakeFault::NeverAnswer, 0, 1});
    p.select("Push");
    QToolButton *edit = p.button("m_integrationsEditToolButton");
    edit->click();
    QVERIFY(waitFor([&] { return sent(p.f.service, "GET", "IntegrationElements/4").size() == 1; }));
    QTest::qWait(300);
    QVERIFY(!edit->isEnabled());
    QVERIFY(!p.store->integrationsTimer.isActive());
    // The next refresh enables Edit by rights; the edit stays requested.
    p.store->parseCombinedReplies({reply("IntegrationsGet", "<Integrations>" + integration(4, "Push", 0)
                                                                + "</Integrations>")});
    // The button and the edit are separate states: Edit can be clicked again although the timer is
    // still stopped and the edit is still noted as requested.
    QVERIFY(edit->isEnabled());
    QVERIFY(!p.store->integrationsTimer.isActive());
    QCOMPARE(p.store->integrationsEditId, 4);
    // A new click asks again, and its reply opens the dialog.
    p.select("Push");
    bool opened = false;
    p.f.prompts.answer(QDialog::Rejected, [&opened](QDialog *) { opened = true; });
    edit->click();
    QVERIFY(waitFor([&] { return opened && p.store->integrationsEditId == -1; }));
    // Two requests in all, the one left unanswered and the one from the second click; the refresh
    // in between must not repeat the request by itself.
    QCOMPARE(sent(p.f.service, "GET", "IntegrationElements/4").size(), 2);
    QVERIFY(edit->isEnabled());
    QVERIFY(p.store->integrationsTimer.isActive());
}

// The kind of fault is carried as an int and cast back in the test, so the enum needs no
// registration as a metatype to serve as a data column.
void TestIntegrationsPage::editAbandonedWithoutItsTable_data()
{
    QTest::addColumn<int>("fault");
    QTest::newRow("refused") << int(FakeFault::ServerError);
    QTest::newRow("lost") << int(FakeFault::CloseMidBody);
}

// A request that fails, unlike one that merely stays silent, ends the edit: integrationsEditId
// falls back to -1, a warning names the integration, and Edit and polling return.
// lostElementRequest() covers the silent case.
void TestIntegrationsPage::editAbandonedWithoutItsTable()
{
    QFETCH(int, fault);
    Page p(integration(4, "Push", 0));
    p.f.service.organisation.add(QStringLiteral("Integrations"), QString::fromUtf8(integration(4, "Push", 0)));
    p.f.service.on("GET", QStringLiteral("IntegrationElements/4"), [](FakeRequest const &, QRegularExpressionMatch const &) {
        return FakeService::ok(reply("IntegrationElementsGetWithId",
                                     "<IntegrationQuorvanePushElements><IntegrationQuorvanePushElement Id=\"17\""
                                     " IntegrationId=\"4\"></IntegrationQuorvanePushElement>"
                                     "</IntegrationQuorvanePushElements>"));
    });
    p.f.service.setFault(QStringLiteral(".*/IntegrationElements/4"), FakeFault{FakeFault::Kind(fault), 0, 1});
    p.select("Push");
    QToolButton *edit = p.button("m_integrationsEditToolButton");
    edit->click();
    QVERIFY(waitFor([&] { return p.store->integrationsEditId == -1; }));
    const Prompt::Shown told = p.f.prompts.shown().last();
    QCOMPARE(told.kind, Prompt::Kind::Warning);
    QVERIFY2(told.text.contains(QLatin1String("\"Push\"")) && told.text.contains(QLatin1String("abandoned")),
             qPrintable(told.text));
    QVERIFY(edit->isEnabled());
    QVERIFY(p.store->integrationsTimer.isActive());
    // Earlier requests are dropped so that the poll found next must have been sent after the edit
    // was given up.
    p.f.service.clearRequests();
    QVERIFY(waitFor([&] { return !sent(p.f.service, "GET", "Integrations/4").isEmpty(); }, 3000));
    bool opened = false;
    p.f.prompts.answer(QDialog::Rejected, [&opened](QDialog *) { opened = true; });
    // The fault was used up by the first request, so this click gets its table and opens the
    // dialog. It shows that the abandoned edit left nothing behind that blocks a new one.
    edit->click();
    QVERIFY(waitFor([&] { return opened && p.store->integrationsEditId == -1; }));
}

// Here the element request stays unanswered, so the timer is stopped with nothing to start it
// again. Leaving the page and returning has to do so, or the shown integration would stay out of
// date.
void TestIntegrationsPage::pageShownPollsAgain()
{
    Page p(integration(4, "Push", 0));
    p.f.service.setFault(QStringLiteral(".*/IntegrationElements/4"), FakeFault{FakeFault::NeverAnswer, 0, 1});
    p.select("Push");
    p.button("m_integrationsEditToolButton")->click();
    QVERIFY(waitFor([&] { return sent(p.f.service, "GET", "IntegrationElements/4").size() == 1; }));
    QVERIFY(!p.store->integrationsTimer.isActive());
    // Another page and back: the page polls again.
    p.button("m_usersToolButton")->click();
    p.button("m_integrationsToolButton")->click();
    QVERIFY(p.store->integrationsTimer.isActive());
    p.select("Push");
    p.f.service.clearRequests();
    QVERIFY(waitFor([&] { return !sent(p.f.service, "GET", "Integrations/4").isEmpty(); }, 3000));
}

// Polling asks for the selected integration alone and while the page is shown. The first record
// has never been triggered, so its time field is hidden and its poll carries no since; the second
// has a time and sends it.
void TestIntegrationsPage::pollOnlyWhileShown()
{
    Page p(integration(1, "Never", 0) + "<Integration Id=\"2\" Name=\"Ran\" Type=\"0\" LastTriggered=\"2024-03-05 10:20:30\">"
                                        "<IntegrationQuorvanePush></IntegrationQuorvanePush></Integration>");
    auto *field = child<QDateTimeEdit>(p.store.get(), "m_integrationsLastTriggeredDateTimeEdit");
    p.select("Never");
    QVERIFY(!field->isVisible());
    p.f.service.clearRequests();
    QVERIFY(waitFor([&] { return !sent(p.f.service, "GET", "Integrations/1").isEmpty(); }, 3000));
    QVERIFY(!sent(p.f.service, "GET", "Integrations/1").first().hasQuery("since"));

    p.select("Ran");
    QVERIFY(field->isVisible());
    QVERIFY(waitFor([&] { return !sent(p.f.service, "GET", "Integrations/2").isEmpty(); }, 3000));
    // The stored time goes out as since, with the blank between date and time written as a plus
    // sign.
    QCOMPARE(sent(p.f.service, "GET", "Integrations/2").first().rawQuery,
             QStringLiteral("app_key=test-application-key&since=2024-03-05+10:20:30"));

    // The poll reply moves the shown time.
    QVERIFY(p.store->parseCombinedReplies(
        {reply("IntegrationsGetWithId", "<Integration Id=\"2\" LastTriggered=\"2024-03-05 11:00:00\"></Integration>")}));
    // The reply carries nothing but the id and the new time, so 10:20:30 becomes 11:00 in the
    // field without the list being fetched again.
    QCOMPARE(field->dateTime(), QDateTime(QDate(2024, 3, 5), QTime(11, 0)));

    // On another page nothing is polled.
    p.button("m_notificationsToolButton")->click();
    p.f.service.clearRequests();
    // Longer than one tick of 2 s, so a timer still running would have sent a poll by now. The
    // pattern checked next accepts any id, not just the one last selected.
    QTest::qWait(2300);
    QVERIFY(sent(p.f.service, "GET", "Integrations/\\d+").isEmpty());
}

void TestIntegrationsPage::lostPollHoldsUpNoOtherIntegration()
{
    // The poll's own time limit as it is: 30 s.
    Page p(integration(1, "First", 0) + integration(2, "Second", 0));
    // The last value is -1 here, where the element tests use 1, as the first integration has to
    // stay unanswered however often it is asked for.
    p.f.service.setFault(QStringLiteral(".*/Integrations/1"), FakeFault{FakeFault::NeverAnswer, 0, -1});
    p.select("First");
    QVERIFY(waitFor([&] { return !sent(p.f.service, "GET", "Integrations/1").isEmpty(); }, 3000));
    p.select("Second");
    // The poll of the integration left is not waited for: the one shown is
    // polled at the next tick (2 s) at the latest.
    QVERIFY(waitFor([&] { return !sent(p.f.service, "GET", "Integrations/2").isEmpty(); }, 2000 + 500));
    // The hanging poll was sent once and is not repeated after the selection moved on.
    QCOMPARE(sent(p.f.service, "GET", "Integrations/1").size(), 1);
}

// Checks the password at the last point before it leaves the program: in the body of the PUT it
// must be scrambled, and under the page's key it must give back what was typed.
void TestIntegrationsPage::writeBackCarriesScrambledPassword()
{
    Page p(integration(1, "Push", 0));
    p.select("Push");
    p.f.service.clearRequests();
    QTest::keyClicks(p.edit("m_integrationsQuorvanePushTargetPasswordLineEdit"), "pw");
    QVERIFY(waitFor([&] { return !sent(p.f.service, "PUT", "Integrations").isEmpty(); }, 3000));
    const QByteArray body = sent(p.f.service, "PUT", "Integrations").first().body;
    // The quotes are part of the search, since the scrambled text might by chance contain the
    // letters "pw" somewhere; an attribute holding exactly "pw" is what must not occur.
    QVERIFY(!body.contains("\"pw\""));
    QRegularExpression re(QStringLiteral("TargetPassword=\"([^\"]*)\""));
    const auto m = re.match(QString::fromUtf8(body));
    QVERIFY(m.hasMatch());
    // The first PUT already holds both letters, so the write waits until the typing is over
    // instead of sending each key on its own.
    QCOMPARE(SimpleCrypt(key).decryptToString(m.captured(1)), QStringLiteral("pw"));
}

// Saves one picture of the dialog per kind for looking at by eye. The test itself checks just that
// each integration can be selected and its picture written; the looks are not compared.
void TestIntegrationsPage::renderTypePages()
{
    QByteArray list;
    // Ids run from 1 to 8 while types run from 0 to 7. The name carries the type, so "Kind 4"
    // selects the record with id 5 and its picture is named after type 4.
    for (int type = 0; type < 8; ++type)
        list += integration(type + 1, "Kind " + QByteArray::number(type), type);
    Page p(list);
    const QString dir = outputDir(QStringLiteral("integrations"));
    for (int type = 0; type < 8; ++type) {
        p.select(QStringLiteral("Kind %1").arg(type));
        QVERIFY(p.store->grab().save(dir + QStringLiteral("/integrations-type%1.png").arg(type)));
    }
}

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestIntegrationsPage)
#include "test_servicepages_integrations.moc"
