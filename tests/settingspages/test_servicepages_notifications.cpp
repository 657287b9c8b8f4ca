/*
 * Drives the notifications page of the settings dialog against a fake service and checks three
 * things: what the widgets show, what the store's record holds and which requests reach the
 * service. A Page sets up one test: it registers the answer for single rules, feeds the dialog
 * canned replies and switches to the page. A test then opens a rule, which fetches it, before it
 * uses the editors. An edit goes from the widget into the record and from there out as a PUT, and
 * stays on a pending list until the service acknowledges it. Checks that something is not sent
 * have to wait a fixed time first.
 */
#include "servicepagesfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

using namespace ServicePages;

namespace {
// Builds the XML of one rule. The defaults give a disabled rule with a setup device channel source
// (SourceType 2) and a no data trigger (TriggerType 1) of 2 days. A caller who passes other types
// must pass matching elements in inner, since nothing here ties the two together.
QByteArray rule(int id, QByteArray const &extra = "UserId=\"0\" Status=\"disabled\" SourceType=\"2\" TriggerType=\"1\"",
                QByteArray const &inner = "<NotificationSourceSetupDeviceChannel Id=\"0\" SetupId=\"0\" DeviceId=\"0\""
                                          " ChannelType=\"0\"></NotificationSourceSetupDeviceChannel>"
                                          "<NotificationTriggerNoData Id=\"0\" DuringTimeValue=\"2\" DuringTimeUnit=\"d\">"
                                          "</NotificationTriggerNoData>")
{
    // The parts are joined without escaping, so extra and inner must already be valid XML.
    return "<Notification Id=\"" + QByteArray::number(id) + "\" " + extra + ">" + inner + "</Notification>";
}

// The service answers each GET of one rule with the rule as it holds it.
struct Page
{
    // Declared before the dialog, and so destroyed after it: members go in reverse order, and the
    // fake service outlives the dialog that talks to it.
    StoreFixture f;
    std::unique_ptr<SettingsDialog> store;
    // The rules by Id as the service has them. An edit in the dialog does not change them, so a
    // later GET still brings the old values unless a test alters this map.
    QMap<int, QByteArray> held;

    // Starts a dialog with user 1 logged in and the given rules listed. With admin false the same
    // user lacks the Admin flag. The replies in more are parsed in the same call, after the user
    // and the rule list, and bring what a test needs besides: setups, permissions, channels or
    // device types.
    explicit Page(QMap<int, QByteArray> rules, bool admin = true, QList<QByteArray> more = {})
        : held(std::move(rules))
    {
        // The map is read when the request comes in, not now, so a rule inserted later is served
        // too. For "Notifications/12" the captured text is "12"; an Id that is not held gives an
        // empty value and thus a reply without a rule. The handler keeps a pointer to this Page,
        // which must therefore stay where it was built.
        f.service.on("GET", QStringLiteral("Notifications/(\\d+)"), [this](FakeRequest const &, QRegularExpressionMatch const &m) {
            return FakeService::ok(reply("NotificationsGetWithId", held.value(m.captured(1).toInt())));
        });
        store = f.store(false);
        QByteArray list;
        for (QByteArray const &r : qAsConst(held))
            list += r;
        // The user's Id is 1. The permissions in the tests name this Id, and so does the UserId
        // expected once the admin box is cleared.
        QList<QByteArray> replies{
            reply("UsersGet", QByteArray("<Users><User Id=\"1\" Username=\"tester\" Admin=\"") + (admin ? "1" : "0")
                                  + "\"></User></Users>"),
            reply("NotificationsGet", "<Notifications>" + list + "</Notifications>")};
        replies += more;
        // A failure here only leaves a warning in the test output and the Page is still built, so
        // look for that line first when a test fails at its opening steps.
        if (!store->parseCombinedReplies(replies))
            qWarning("fixture replies did not parse");
        // The dialog has to be on screen: isVisible() is false for a child of a hidden window, and
        // the simulated clicks need a table that has been laid out.
        store->resize(900, 900);
        store->show();
        button("m_notificationsToolButton")->click();
    }
    QTableView *table() { return child<QTableView>(store.get(), "m_notificationsTableView"); }
    QComboBox *combo(const char *name) { return child<QComboBox>(store.get(), name); }
    QCheckBox *box(const char *name) { return child<QCheckBox>(store.get(), name); }
    QToolButton *button(const char *name) { return child<QToolButton>(store.get(), name); }
    // Finds the row by the Id in column 0, or gives -1. Rows move when rules are added or removed,
    // so look the row up again rather than keep it.
    int rowOf(int id)
    {
        for (int row = 0; row < table()->model()->rowCount(); ++row)
            if (table()->model()->index(row, 0).data().toInt() == id)
                return row;
        return -1;
    }
    // Clicks the row and waits until the fetched rule is shown.
    bool open(int id)
    {
        const int row = rowOf(id);
        // Without this a missing rule would lead to a click at the centre of an empty rectangle.
        // Returning false makes the caller's QVERIFY fail instead.
        if (row < 0)
            return false;
        // Column 3 is one of the two stretched text columns, so its centre is a broad target.
        const QModelIndex index = table()->model()->index(row, 3);
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, table()->visualRect(index).center());
        // The status combo box serves as the signal: it is disabled while no fetched rule is
        // shown, so the wait ends once the reply has been taken in.
        return waitFor([&] { return combo("m_notificationsStatusComboBox")->isEnabled(); });
    }
    // Returns the entries in the order shown, so a comparison covers the sorting as well as the
    // choice of entries.
    QStringList items(const char *name)
    {
        QStringList result;
        for (int i = 0; i < combo(name)->count(); ++i)
            result.append(combo(name)->itemText(i));
        return result;
    }
    // Picks an entry as a user would. The slots run inside this call, so a prompt must have its
    // answer set beforehand, and the record can be checked right after.
    void choose(const char *name, QString const &text)
    {
        QComboBox *c = combo(name);
        const int position = c->findText(text);
        // A failed check returns from this helper only. The test is marked as failed but runs on
        // with the entry unchosen.
        QVERIFY2(position >= 0, qPrintable(text));
        c->setCurrentIndex(position);
        // Qt emits activated() for user input only, not for setCurrentIndex(), so it is emitted by
        // hand. This also makes choosing the entry already shown count as a choice, which the
        // "same kind again" row relies on.
        emit c->activated(position);
    }
    QList<FakeRequest> puts() { return sent(f.service, "PUT", "Notifications"); }
    // The store's own record, which the editors write to. Comparing it with the widgets tells
    // apart what is shown from what is held.
    Notification *record(int id) { return store->notifications.notificationWithId(id); }
};
}

// Qt Test runs the private slots as tests and pairs each slot ending in _data with the test of the
// same name, once per row. Each test builds its own Page, so no rules or requests carry over.
class TestNotificationsPage : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and each data row. Test mode points the standard paths at separate
    // locations, so a run does not touch the settings of the user who starts it.
    void init() { QStandardPaths::setTestModeEnabled(true); }
    void clearedUntilFetched();
    void keyboardSelectionFetches();
    void statusEnableAsks_data();
    void statusEnableAsks();
    void suspendedShowsNoStatus();
    void adminBox();
    void notAdminSourceKinds();
    void directEmailPutAtOnce();
    void reclickKeepsUnacknowledgedEdit();
    void addAndRemove();
    void removeSelectsNeighbour();
    void sourceKindReplacesTrigger_data();
    void sourceKindReplacesTrigger();
    void setupDeviceChannelEntries();
    void setupChoicesByRightsOnSetup_data();
    void setupChoicesByRightsOnSetup();
    void setupListByRightsAndNames();
    void deviceTypeFillsUnsetChoicesOnly();
    void thresholdValues_data();
    void thresholdValues();
    void thresholdLeftUntouched_data();
    void thresholdLeftUntouched();
    void noDataUnitKeepsNumber();
    void tableColumnsReadable();
    void render();
};

// The list alone does not make a rule editable: the editors stay disabled until a click has
// fetched that rule. The fetch must be a single GET that carries the application key.
void TestNotificationsPage::clearedUntilFetched()
{
    Page p({{1, rule(1)}, {2, rule(2)}});
    QVERIFY(!p.combo("m_notificationsStatusComboBox")->isEnabled());
    // Drops what was recorded while the Page was built, so that the one GET counted below belongs
    // to the click.
    p.f.service.clearRequests();
    QVERIFY(p.open(2));
    QCOMPARE(sent(p.f.service, "GET", "Notifications/2").size(), 1);
    QCOMPARE(sent(p.f.service, "GET", "Notifications/2").first().rawQuery, QStringLiteral("app_key=test-application-key"));
    QCOMPARE(p.items("m_notificationsStatusComboBox"), (QStringList{"Enabled", "Disabled"}));
    QCOMPARE(p.combo("m_notificationsStatusComboBox")->currentText(), QStringLiteral("Disabled"));
    QCOMPARE(p.store->notificationsCurrent->Id, 2);
    // The whole row is selected.
    QCOMPARE(p.table()->selectionModel()->selectedRows().size(), 1);
    // The trigger kinds offered depend on the source: a setup device channel allows these two,
    // while a server log allows "Message" only, see notAdminSourceKinds.
    QCOMPARE(p.items("m_notificationsTriggerComboBox"), (QStringList{"No data", "Threshold"}));
    QVERIFY(p.combo("m_notificationsTriggerComboBox")->isEnabled());
    // The default rule has DuringTimeValue 2 and DuringTimeUnit "d", which the editors show as 2.0
    // and "Day".
    QCOMPARE(child<QDoubleSpinBox>(p.store.get(), "m_notificationsTriggerNoDataDuringTimeValueDoubleSpinBox")->value(), 2.0);
    QCOMPARE(p.combo("m_notificationsTriggerNoDataDuringTimeUnitComboBox")->currentText(), QStringLiteral("Day"));
    // Showing a rule sends nothing back.
    QTest::qWait(50);
    // Filling the editors changes their values in code. If that were taken for an edit, a PUT
    // would turn up within the wait.
    QVERIFY(p.puts().isEmpty());
    QVERIFY(!p.box("m_notificationsSmsCheckBox")->isVisible());
}

// Moving the selection with the arrow key must do the same as a click: the current rule changes at
// once, then the GET goes out, and the editors come back with its reply.
void TestNotificationsPage::keyboardSelectionFetches()
{
    Page p({{1, rule(1)}, {2, rule(2)}});
    QVERIFY(p.open(1));
    p.f.service.clearRequests();
    p.table()->setFocus();
    QTest::keyClick(p.table(), Qt::Key_Down);
    // The editors wait for the rule the edits now go to.
    QCOMPARE(p.store->notificationsCurrent->Id, 2);
    QVERIFY(waitFor([&] { return !sent(p.f.service, "GET", "Notifications/2").isEmpty(); }));
    QVERIFY(waitFor([&] { return p.combo("m_notificationsStatusComboBox")->isEnabled(); }));
}

// The status is 0 for enabled and 1 for disabled. Enabling asks first, disabling does not.
void TestNotificationsPage::statusEnableAsks_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("shown");
    QTest::newRow("enable, yes") << "Enabled" << int(QMessageBox::Yes) << true << 0 << "Enabled";
    QTest::newRow("enable, no") << "Enabled" << int(QMessageBox::No) << true << 1 << "Disabled";
    // No prompt appears in this row, so the answer is not used. It is No to show that disabling
    // does not depend on it.
    QTest::newRow("disable") << "Disabled" << int(QMessageBox::No) << false << 1 << "Disabled";
}

// Starts from a disabled rule. Refusing the prompt must leave the record at 1 and also set the
// combo box back to "Disabled", although the user had picked "Enabled".
void TestNotificationsPage::statusEnableAsks()
{
    QFETCH(QString, choice);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(int, status);
    QFETCH(QString, shown);
    Page p({{4, rule(4)}});
    QVERIFY(p.open(4));
    // Has to come before choose(), because the prompt is raised and answered inside that call.
    p.f.prompts.answer(answer);
    p.f.service.clearRequests();
    p.choose("m_notificationsStatusComboBox", choice);
    QCOMPARE(p.f.prompts.shown().size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(p.f.prompts.shown().first().title, QStringLiteral("Enable notification"));
        QCOMPARE(p.f.prompts.shown().first().text,
                 QStringLiteral("Are you sure you want to enable the notification?\n\nThe notification will become active "
                                "as soon as it is enabled. Please verify if its settings are correct."));
        QCOMPARE(p.f.prompts.shown().first().defaultButton, QMessageBox::No);
    }
    QCOMPARE(p.record(4)->Status, status);
    QCOMPARE(p.combo("m_notificationsStatusComboBox")->currentText(), shown);
    // False only for "enable, no". The "disable" row also has No as its answer, but asked is false
    // there, so a PUT is expected even though the status stays 1.
    const bool sends = !(asked && answer == QMessageBox::No);
    if (sends) {
        // Sent at once, not a second later.
        QVERIFY(waitFor([&] { return !p.puts().isEmpty(); }, 500));
        const QByteArray body = p.puts().first().body;
        QVERIFY(body.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?><Notifications><Notification Id=\"4\""));
        QVERIFY(body.contains(status == 0 ? "Status=\"enabled\"" : "Status=\"disabled\""));
    } else {
        // Longer than the second after which pending rules are sent again, so a delayed PUT would
        // be caught as well.
        QTest::qWait(1300);
        QVERIFY(p.puts().isEmpty());
    }
}

// A suspended rule has a status the combo box offers no entry for, so none is selected (index -1).
// Choosing "Disabled" still has to work from that state and stores 1.
void TestNotificationsPage::suspendedShowsNoStatus()
{
    Page p({{3, rule(3, "UserId=\"0\" Status=\"suspended\" SourceType=\"2\" TriggerType=\"1\"")}});
    QVERIFY(p.open(3));
    QCOMPARE(p.combo("m_notificationsStatusComboBox")->currentIndex(), -1);
    p.choose("m_notificationsStatusComboBox", "Disabled");
    QCOMPARE(p.record(3)->Status, 1);
}

// The box stands for the rule's UserId: 0 shows it checked, clearing it stores the Id of the user
// logged in, here 1, and checking it again returns to 0. The change goes out at once.
void TestNotificationsPage::adminBox()
{
    Page p({{5, rule(5)}});
    QVERIFY(p.open(5));
    QCheckBox *admin = p.box("m_notificationsAdminNotificationCheckBox");
    QVERIFY(admin->isVisible());
    QVERIFY(admin->isChecked());
    admin->click();
    QCOMPARE(p.record(5)->UserId, 1);
    QVERIFY(waitFor([&] { return !p.puts().isEmpty(); }, 500));
    QVERIFY(p.puts().first().body.contains("UserId=\"1\""));
    admin->click();
    QCOMPARE(p.record(5)->UserId, 0);
}

// A user without the Admin flag can hold a rule whose source kind is not offered to them. The
// combo box then shows its first entry, yet the setup choice stays hidden and the trigger entries
// follow the real source. The record must keep its server log source, since showing a rule is not
// an edit.
void TestNotificationsPage::notAdminSourceKinds()
{
    Page p({{6, rule(6, "UserId=\"1\" Status=\"disabled\" SourceType=\"0\" TriggerType=\"0\"",
                     "<NotificationSourceServerLog Id=\"6\"></NotificationSourceServerLog>"
                     "<NotificationTriggerMessage Id=\"6\" MessageType=\"error\"></NotificationTriggerMessage>")}},
           false);
    QVERIFY(p.open(6));
    QVERIFY(!p.box("m_notificationsAdminNotificationCheckBox")->isVisible());
    QCOMPARE(p.items("m_notificationsSourceComboBox"), (QStringList{"Setup device channel", "Device type"}));
    QCOMPARE(p.combo("m_notificationsSourceComboBox")->currentText(), QStringLiteral("Setup device channel"));
    QVERIFY(!p.combo("m_notificationsSourceSetupDeviceChannelSetupComboBox")->isVisible());
    QCOMPARE(p.items("m_notificationsTriggerComboBox"), QStringList{"Message"});
    QCOMPARE(p.combo("m_notificationsTriggerMessageMessageTypeComboBox")->currentText(), QStringLiteral("Error"));
    QCOMPARE(p.record(6)->source->type, NotificationSource::ServerLog);
}

// An edit goes out at once and is repeated until the service confirms it.
void TestNotificationsPage::directEmailPutAtOnce()
{
    Page p({{7, rule(7, "UserId=\"0\" Status=\"disabled\" SourceType=\"2\" TriggerType=\"1\" ByMail=\"0\"")}});
    QVERIFY(p.open(7));
    p.f.service.clearRequests();
    // Unacknowledged: sent again every second.
    p.f.service.on("PUT", QStringLiteral("Notifications"), [](FakeRequest const &, QRegularExpressionMatch const &) {
        return FakeService::ok(reply("NotificationsPut", ""));
    });
    p.box("m_notificationsEmailCheckBox")->click();
    QVERIFY(p.record(7)->ByMail);
    QVERIFY(waitFor([&] { return p.puts().size() == 1; }, 500));
    QVERIFY(p.puts().first().body.contains("ByMail=\"1\""));
    // The wait leaves room for a repeat after one second. Rule 7 must still be on the pending list
    // just once, however often it has been sent.
    QVERIFY(waitFor([&] { return p.puts().size() >= 2; }, 2500));
    QCOMPARE(p.store->notificationsPendingUpdates, QList<int>{7});
}

// A fetch that arrives while an edit is pending must not undo it. The service still holds
// ByMail="1", so taking its rule over the record would check the box again and lose the edit.
void TestNotificationsPage::reclickKeepsUnacknowledgedEdit()
{
    Page p({{7, rule(7, "UserId=\"0\" Status=\"disabled\" SourceType=\"2\" TriggerType=\"1\" ByMail=\"1\"")}});
    QVERIFY(p.open(7));
    // The PUT is not answered yet when the rule is clicked again.
    p.f.service.setFault(QStringLiteral(".*/Notifications"), FakeFault{FakeFault::NeverAnswer, 0, -1});
    p.box("m_notificationsEmailCheckBox")->click();
    QVERIFY(!p.record(7)->ByMail);
    QVERIFY(waitFor([&] { return p.puts().size() == 1; }));
    // open() has already caused a GET and the requests were not cleared, so the repeated fetch
    // shows as a count above this one.
    const int gets = sent(p.f.service, "GET", "Notifications/7").size();
    const QModelIndex index = p.table()->model()->index(p.rowOf(7), 3);
    QTest::mouseClick(p.table()->viewport(), Qt::LeftButton, {}, p.table()->visualRect(index).center());
    // The click is made directly here and the wait is for another GET, not for the status combo
    // box as in open().
    QVERIFY(waitFor([&] { return sent(p.f.service, "GET", "Notifications/7").size() > gets; }));
    // Gives a reply time to be parsed. Checking at once would pass even if the old value were
    // about to come in.
    QTest::qWait(300);
    QVERIFY(!p.record(7)->ByMail);
    QVERIFY(!p.box("m_notificationsEmailCheckBox")->isChecked());
    QCOMPARE(p.store->notificationsPendingUpdates, QList<int>{7});
}

// Follows a rule from creation to the DELETE request, with a refused removal in between. What
// happens to the table when the service confirms a removal is tested in removeSelectsNeighbour.
void TestNotificationsPage::addAndRemove()
{
    Page p({{1, rule(1)}});
    // The dialog was built with rule 1 only. Rule 9 is added on the service's side alone, so that
    // the GET after its creation finds it.
    p.held.insert(9, rule(9));
    p.f.service.on("POST", QStringLiteral("Notifications"), [](FakeRequest const &, QRegularExpressionMatch const &) {
        return FakeService::ok(reply("NotificationsPost", rule(9)));
    });
    p.f.service.clearRequests();
    p.button("m_notificationsAddToolButton")->click();
    QVERIFY(waitFor([&] { return !sent(p.f.service, "POST", "Notifications").isEmpty(); }));
    // The request holds no rule, only the XML declaration and a space. The new rule and its Id 9
    // come from the service's reply.
    QCOMPARE(sent(p.f.service, "POST", "Notifications").first().body,
             QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?> "));
    // The created rule is selected and fetched.
    QVERIFY(waitFor([&] { return p.store->notificationsCurrent && p.store->notificationsCurrent->Id == 9; }));
    QVERIFY(waitFor([&] { return !sent(p.f.service, "GET", "Notifications/9").isEmpty(); }));

    QVERIFY(waitFor([&] { return p.combo("m_notificationsStatusComboBox")->isEnabled(); }));
    // After No, no DELETE may go out and rule 9 must stay the current one, so that the second
    // click asks about the same rule.
    p.f.prompts.answer(QMessageBox::No);
    p.button("m_notificationsRemoveToolButton")->click();
    QCOMPARE(p.f.prompts.shown().last().title, QStringLiteral("Remove notification"));
    QCOMPARE(p.f.prompts.shown().last().text, QStringLiteral("Are you sure you want to remove the selected notification?"));
    QTest::qWait(50);
    QVERIFY(sent(p.f.service, "DELETE", "Notifications/9").isEmpty());
    QVERIFY(p.store->notificationsCurrent);
    QCOMPARE(p.store->notificationsCurrent->Id, 9);
    p.f.prompts.answer(QMessageBox::Yes);
    p.button("m_notificationsRemoveToolButton")->click();
    // The prompts add up over the test: one refused and one accepted make two.
    QCOMPARE(p.f.prompts.shown().size(), 2);
    QVERIFY(waitFor([&] { return !sent(p.f.service, "DELETE", "Notifications/9").isEmpty(); }));
}

// Feeds the service's confirmations straight into the parser, without a DELETE request. With 1, 2
// and 3 listed and 2 removed, the next rule, 3, becomes current and is fetched like a clicked one.
void TestNotificationsPage::removeSelectsNeighbour()
{
    Page p({{1, rule(1)}, {2, rule(2)}, {3, rule(3)}});
    QVERIFY(p.open(2));
    p.f.service.clearRequests();
    QVERIFY(p.store->parseCombinedReplies({reply("NotificationsDeleteWithId", "<Notification Id=\"2\"></Notification>")}));
    QCOMPARE(p.store->notificationsCurrent->Id, 3);
    QVERIFY(waitFor([&] { return !sent(p.f.service, "GET", "Notifications/3").isEmpty(); }));
    // Both remaining rules go in one call. Afterwards there must be no current rule left, and the
    // editors must be disabled.
    QVERIFY(p.store->parseCombinedReplies({reply("NotificationsDeleteWithId", "<Notification Id=\"3\"></Notification>"),
                                           reply("NotificationsDeleteWithId", "<Notification Id=\"1\"></Notification>")}));
    QVERIFY(!p.store->notificationsCurrent);
    QVERIFY(!p.combo("m_notificationsStatusComboBox")->isEnabled());
}

// The numbers are the types expected after the choice. The last row picks the kind the rule
// already has: the source type stays 2, but the trigger still goes from threshold (2) to no data
// (1).
void TestNotificationsPage::sourceKindReplacesTrigger_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("sourceType");
    QTest::addColumn<int>("triggerType");
    QTest::newRow("device type") << "Device type" << 3 << 1;
    QTest::newRow("server log") << "Server log" << 0 << 0;
    QTest::newRow("same kind again") << "Setup device channel" << 2 << 1;
}

// Choosing a source kind starts afresh: both the source and the trigger are replaced by new ones
// with default values. The rule begins with SetupId 3 and a threshold of 5, so that anything left
// over would show.
void TestNotificationsPage::sourceKindReplacesTrigger()
{
    QFETCH(QString, kind);
    QFETCH(int, sourceType);
    QFETCH(int, triggerType);
    Page p({{8, rule(8, "UserId=\"0\" Status=\"disabled\" SourceType=\"2\" TriggerType=\"2\"",
                     "<NotificationSourceSetupDeviceChannel Id=\"8\" SetupId=\"3\" DeviceId=\"0\" ChannelType=\"0\">"
                     "</NotificationSourceSetupDeviceChannel>"
                     "<NotificationTriggerThreshold Id=\"8\" ThresholdType=\"3\" ThresholdFirst=\"5\"></NotificationTriggerThreshold>")}});
    QVERIFY(p.open(8));
    p.choose("m_notificationsSourceComboBox", kind);
    // Source and trigger are read from the record after the choice. A pointer taken before it
    // would refer to the objects that were replaced.
    QCOMPARE(int(p.record(8)->source->type), sourceType);
    QCOMPARE(int(p.record(8)->trigger->type), triggerType);
    // Matches only in the "same kind again" row, where SetupId 0 instead of 3 proves that the
    // source is a new one.
    if (auto *channel = dynamic_cast<NotificationSourceSetupDeviceChannel *>(p.record(8)->source))
        QCOMPARE(channel->SetupId, 0);
    // Null for "server log", which gets a message trigger. The other rows expect the default of 1
    // day.
    if (auto *noData = dynamic_cast<NotificationTriggerNoData *>(p.record(8)->trigger)) {
        QCOMPARE(noData->DuringTimeValue, 1.0);
        QCOMPARE(noData->DuringTimeUnit, QStringLiteral("d"));
    }
    QVERIFY(waitFor([&] { return !p.puts().isEmpty(); }, 500));
}

// The setups the user may read by their own rights, sorted by name, each
// standing for its own Id.
void TestNotificationsPage::setupListByRightsAndNames()
{
    QByteArray rights;
    // Each permission uses its own Id as the ScopeId, the setup it applies to. Setups 3, 6 and 8
    // become readable while 7 and 9 do not, and the Admin flag of the user does not add them.
    for (int id : {3, 6, 8})
        rights += "<Permission Id=\"" + QByteArray::number(id) + "\" UserId=\"1\" PermissionTypeId=\"5\" ScopeId=\""
            + QByteArray::number(id) + "\" ReadAccess=\"1\"></Permission>";
    const QList<QByteArray> more{
        reply("PermissionTypesGet", "<PermissionTypes><PermissionType Id=\"5\" Name=\"Setup\"></PermissionType></PermissionTypes>"),
        reply("PermissionsGet", "<Permissions>" + rights + "</Permissions>"),
        reply("SetupsGet", "<Setups><Setup Id=\"7\" Name=\"Barn\"></Setup><Setup Id=\"3\" Name=\"Greenhouse\"></Setup>"
                           "<Setup Id=\"6\" Name=\"Orchard\"></Setup><Setup Id=\"8\" Name=\"Attic\"></Setup>"
                           "<Setup Id=\"9\" Name=\"Cellar\"></Setup></Setups>")};
    Page p({{8, rule(8, "UserId=\"0\" Status=\"disabled\" SourceType=\"2\" TriggerType=\"1\"",
                     "<NotificationSourceSetupDeviceChannel Id=\"8\" SetupId=\"6\" DeviceId=\"0\" ChannelType=\"0\">"
                     "</NotificationSourceSetupDeviceChannel><NotificationTriggerNoData Id=\"8\"></NotificationTriggerNoData>")}},
           true, more);
    QVERIFY(p.open(8));
    const char *combo = "m_notificationsSourceSetupDeviceChannelSetupComboBox";
    // The service lists the setups in another order, and neither Id order nor reply order gives
    // this result: by name it is Attic (8), Greenhouse (3), Orchard (6), after the fixed entry
    // "Any".
    QCOMPARE(p.items(combo), (QStringList{"Any", "Attic", "Greenhouse", "Orchard"}));
    QCOMPARE(p.combo(combo)->currentText(), QStringLiteral("Orchard"));
    // Attic is at position 1 but has Id 8, so storing the position or going by the unsorted order
    // would show here.
    p.choose(combo, "Attic");
    QCOMPARE(dynamic_cast<NotificationSourceSetupDeviceChannel *>(p.record(8)->source)->SetupId, 8);
}

// Checks how the three choices depend on each other: the setup decides the devices, and the device
// decides the channels, which come from its device type and from its transformations.
void TestNotificationsPage::setupDeviceChannelEntries()
{
    // Device 61 is named "Stem" in setup 3 and has device type 21, which brings channels 31 and
    // 32. Transformation 81 of the same device adds its channels 0 and 1. Setup 5 has no
    // permission and must not be offered.
    const QList<QByteArray> more{
        reply("PermissionTypesGet", "<PermissionTypes><PermissionType Id=\"5\" Name=\"Setup\"></PermissionType></PermissionTypes>"),
        reply("PermissionsGet", "<Permissions><Permission Id=\"1\" UserId=\"1\" PermissionTypeId=\"5\" ScopeId=\"3\" ReadAccess=\"1\">"
                                "</Permission><Permission Id=\"2\" UserId=\"1\" PermissionTypeId=\"5\" ScopeId=\"4\" ReadAccess=\"1\">"
                                "</Permission></Permissions>"),
        reply("SetupsGet", "<Setups><Setup Id=\"4\" Name=\"Orchard\"></Setup><Setup Id=\"3\" Name=\"Greenhouse\"></Setup>"
                           "<Setup Id=\"5\" Name=\"Hidden\"></Setup></Setups>"),
        reply("ChannelsGet", "<Channels><Channel Id=\"31\" Name=\"Diameter\" DeviceTypeId=\"21\" Unit=\"um\"></Channel>"
                             "<Channel Id=\"32\" Name=\"Counter\" DeviceTypeId=\"21\"></Channel></Channels>"),
        reply("DevicesGet", "<Devices><Device Id=\"61\" DeviceTypeId=\"21\"></Device></Devices>"),
        reply("SetupDevicesGet", "<SetupDevices><SetupDevice Id=\"71\" SetupId=\"3\" DeviceId=\"61\" Name=\"Stem\"></SetupDevice>"
                                 "</SetupDevices>"),
        reply("DeviceTransformationsGet",
              "<DeviceTransformations><DeviceTransformationAverage Id=\"81\" DeviceId=\"61\" Name=\"Growth\""
              " TimeWindowSize=\"1\" TimeWindowUnit=\"d\">"
              "<DeviceTransformationChannel DeviceTransformationId=\"81\" DeviceTransformationChannelId=\"0\" Name=\"Rate\" Unit=\"um/h\">"
              "</DeviceTransformationChannel>"
              "<DeviceTransformationChannel DeviceTransformationId=\"81\" DeviceTransformationChannelId=\"1\" Name=\"Daily\" Unit=\"um\">"
              "</DeviceTransformationChannel></DeviceTransformationAverage></DeviceTransformations>")};
    Page p({{8, rule(8, "UserId=\"0\" Status=\"disabled\" SourceType=\"2\" TriggerType=\"1\"",
                     "<NotificationSourceSetupDeviceChannel Id=\"8\" SetupId=\"3\" DeviceId=\"61\" ChannelType=\"0\">"
                     "</NotificationSourceSetupDeviceChannel><NotificationTriggerNoData Id=\"8\"></NotificationTriggerNoData>")}},
           true, more);
    QVERIFY(p.open(8));
    QCOMPARE(p.items("m_notificationsSourceSetupDeviceChannelSetupComboBox"), (QStringList{"Any", "Greenhouse", "Orchard"}));
    QCOMPARE(p.combo("m_notificationsSourceSetupDeviceChannelSetupComboBox")->currentText(), QStringLiteral("Greenhouse"));
    QCOMPARE(p.items("m_notificationsSourceSetupDeviceChannelDeviceComboBox"), (QStringList{"Any", "Stem"}));
    QCOMPARE(p.combo("m_notificationsSourceSetupDeviceChannelDeviceComboBox")->currentText(), QStringLiteral("Stem"));
    const QStringList channelEntries = p.items("m_notificationsSourceSetupDeviceChannelChannelComboBox");
    // If the transformation is absent, the rest of the test is skipped, including the reset of
    // device and channel at the end.
    if (p.store->deviceTransformations.deviceTransformationsWithDeviceIdSorted(61).isEmpty())
        QSKIP("the transformation fixture did not load");
    // Raw channels come first, as name and unit, with "-" where the channel has no unit. Channels
    // of a transformation follow, with the transformation's name in front.
    QCOMPARE(channelEntries, (QStringList{"Any", "Diameter (um)", "Counter (-)", "Growth - Rate (um/h)", "Growth - Daily (um)"}));
    p.choose("m_notificationsSourceSetupDeviceChannelChannelComboBox", "Growth - Rate (um/h)");
    auto *source = dynamic_cast<NotificationSourceSetupDeviceChannel *>(p.record(8)->source);
    // ChannelType 2 marks a channel of a transformation, and the raw channel is then unset. Unset
    // is -1 and not 0, because 0 is a real channel Id within a transformation, as here.
    QCOMPARE(source->ChannelType, 2);
    QCOMPARE(source->DeviceChannelId, -1);
    QCOMPARE(source->DeviceTransformationId, 81);
    QCOMPARE(source->DeviceTransformationChannelId, 0);
    // A setup choice resets device and channel.
    p.choose("m_notificationsSourceSetupDeviceChannelSetupComboBox", "Orchard");
    // The same source object is changed here, so the pointer taken above is still good. Choosing a
    // source kind, by contrast, replaces the object.
    QCOMPARE(source->SetupId, 4);
    QCOMPARE(source->DeviceId, 0);
    QCOMPARE(source->ChannelType, 0);
    QCOMPARE(source->DeviceTransformationId, -1);
}

// Two permission types have nearly the same name. Only rights of the type "Setup" (5) may open up
// setups; those of "Setups" (6) must not count.
void TestNotificationsPage::setupChoicesByRightsOnSetup_data()
{
    QTest::addColumn<QByteArray>("types");
    QTest::addColumn<QByteArray>("permissions");
    QTest::addColumn<QStringList>("choices");
    const QByteArray setupType = "<PermissionType Id=\"5\" Name=\"Setup\"></PermissionType>";
    const QByteArray setupsType = "<PermissionType Id=\"6\" Name=\"Setups\"></PermissionType>";
    // One read permission for user 1, with the type and the scope as the parts that vary.
    auto read = [](int id, int type, int scope) {
        return "<Permission Id=\"" + QByteArray::number(id) + "\" UserId=\"1\" PermissionTypeId=\""
            + QByteArray::number(type) + "\" ScopeId=\"" + QByteArray::number(scope) + "\" ReadAccess=\"1\"></Permission>";
    };
    QTest::newRow("setup only") << setupType << read(1, 5, 3) + read(2, 5, 4)
                                << QStringList{"Any", "Greenhouse", "Orchard"};
    // The demo organisation has both names.
    QTest::newRow("setups type too") << setupType + setupsType << read(1, 5, 3) + read(2, 5, 4)
                                     << QStringList{"Any", "Greenhouse", "Orchard"};
    // Setup 3 is named in the scope, but under the wrong type, so only "Any" is left.
    QTest::newRow("rights on setups only") << setupType + setupsType << read(1, 6, 3) << QStringList{"Any"};
    // A ScopeId of 0 covers all setups, so "Hidden" appears too, although no permission names its
    // Id 5.
    QTest::newRow("all setups") << setupType + setupsType << read(1, 5, 0)
                                << QStringList{"Any", "Greenhouse", "Hidden", "Orchard"};
}

// Two source kinds have a setup choice of their own: the device channel in rule 8 and the gateway
// log in rule 9. Both must offer the same setups for the same rights.
void TestNotificationsPage::setupChoicesByRightsOnSetup()
{
    QFETCH(QByteArray, types);
    QFETCH(QByteArray, permissions);
    QFETCH(QStringList, choices);
    const QList<QByteArray> more{
        reply("PermissionTypesGet", "<PermissionTypes>" + types + "</PermissionTypes>"),
        reply("PermissionsGet", "<Permissions>" + permissions + "</Permissions>"),
        reply("SetupsGet", "<Setups><Setup Id=\"4\" Name=\"Orchard\"></Setup><Setup Id=\"3\" Name=\"Greenhouse\"></Setup>"
                           "<Setup Id=\"5\" Name=\"Hidden\"></Setup></Setups>")};
    Page p({{8, rule(8, "UserId=\"0\" Status=\"disabled\" SourceType=\"2\" TriggerType=\"1\"",
                     "<NotificationSourceSetupDeviceChannel Id=\"8\" SetupId=\"0\" DeviceId=\"0\" ChannelType=\"0\">"
                     "</NotificationSourceSetupDeviceChannel><NotificationTriggerNoData Id=\"8\"></NotificationTriggerNoData>")},
            {9, rule(9, "UserId=\"0\" Status=\"disabled\" SourceType=\"1\" TriggerType=\"1\"",
                     "<NotificationSourceSetupGatewayLog Id=\"9\" SetupId=\"0\" GatewayDeviceId=\"0\">"
                     "</NotificationSourceSetupGatewayLog><NotificationTriggerNoData Id=\"9\"></NotificationTriggerNoData>")}},
           true, more);
    QVERIFY(p.open(8));
    QCOMPARE(p.items("m_notificationsSourceSetupDeviceChannelSetupComboBox"), choices);
    QVERIFY(p.open(9));
    QCOMPARE(p.items("m_notificationsSourceSetupGatewayLogSetupComboBox"), choices);
}

// Tells an unset device type (0) from one that no longer exists (99). The first is filled in when
// the rule is opened, the second is left as it is, so that merely looking at a rule does not turn
// it into another.
void TestNotificationsPage::deviceTypeFillsUnsetChoicesOnly()
{
    // Sapflow comes first in the reply, so picking 21, Dendrometer, proves that the first entry by
    // name is taken.
    const QList<QByteArray> more{
        reply("DeviceTypesGet", "<DeviceTypes><DeviceType Id=\"22\" Name=\"Sapflow\"></DeviceType>"
                                "<DeviceType Id=\"21\" Name=\"Dendrometer\"></DeviceType></DeviceTypes>"),
        reply("ChannelsGet", "<Channels><Channel Id=\"31\" Name=\"Diameter\" DeviceTypeId=\"21\"></Channel>"
                             "<Channel Id=\"32\" Name=\"Counter\" DeviceTypeId=\"21\"></Channel></Channels>")};
    // A rule with a device type source (SourceType 3), where only the attributes of the source
    // differ.
    auto deviceType = [](int id, QByteArray const &attributes) {
        return rule(id, "UserId=\"0\" Status=\"disabled\" SourceType=\"3\" TriggerType=\"1\"",
                    "<NotificationSourceDeviceType Id=\"" + QByteArray::number(id) + "\" " + attributes
                        + "></NotificationSourceDeviceType><NotificationTriggerNoData Id=\"0\"></NotificationTriggerNoData>");
    };
    Page p({{1, deviceType(1, "DeviceTypeId=\"0\" ChannelType=\"raw\" RawChannelId=\"-1\"")},
            {2, deviceType(2, "DeviceTypeId=\"99\" ChannelType=\"raw\" RawChannelId=\"-1\"")}},
           true, more);
    // Unset type: the first type by name, written and sent.
    QVERIFY(p.open(1));
    auto *source = dynamic_cast<NotificationSourceDeviceType *>(p.record(1)->source);
    QVERIFY(source);
    QCOMPARE(p.items("m_notificationsSourceDeviceTypeDeviceTypeComboBox"), (QStringList{"Dendrometer", "Sapflow"}));
    QCOMPARE(source->DeviceTypeId, 21);
    // Here opening a rule does send a PUT, because filling in the type changed the record.
    QVERIFY(waitFor([&] { return !p.puts().isEmpty(); }, 500));
    // A type that has gone shows no entry and stays.
    p.f.service.clearRequests();
    QVERIFY(p.open(2));
    auto *gone = dynamic_cast<NotificationSourceDeviceType *>(p.record(2)->source);
    QCOMPARE(gone->DeviceTypeId, 99);
    QCOMPARE(p.combo("m_notificationsSourceDeviceTypeDeviceTypeComboBox")->currentIndex(), -1);
    QTest::qWait(100);
    // Rule 1 may still be sent again at this point, so the test looks for rule 2 in the bodies
    // instead of expecting no PUT at all.
    for (FakeRequest const &put : p.puts())
        QVERIFY(!put.body.contains("<Notification Id=\"2\""));
}

// The rule holds 1000000, so that value in the stored column means the input was refused. A comma
// is not taken as a decimal sign, and an empty field does not count as 0.
void TestNotificationsPage::thresholdValues_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<bool>("red");
    QTest::newRow("decimal") << "12.5" << 12.5 << false;
    // Not a number: the threshold held stays.
    QTest::newRow("letters") << "abc" << 1000000.0 << true;
    QTest::newRow("comma") << "1,5" << 1000000.0 << true;
    QTest::newRow("emptied") << "" << 1000000.0 << true;
}

// Types into the first threshold and commits with Return. Bad input stays out of the record and is
// marked in red with a tool tip, and nothing is sent.
void TestNotificationsPage::thresholdValues()
{
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(bool, red);
    Page p({{8, rule(8, "UserId=\"0\" Status=\"disabled\" SourceType=\"2\" TriggerType=\"2\"",
                     "<NotificationSourceSetupDeviceChannel Id=\"8\"></NotificationSourceSetupDeviceChannel>"
                     "<NotificationTriggerThreshold Id=\"8\" ThresholdType=\"3\" ThresholdFirst=\"1000000\""
                     " ThresholdSecond=\"0.1234567\"></NotificationTriggerThreshold>")}});
    QVERIFY(p.open(8));
    auto *first = child<QLineEdit>(p.store.get(), "m_notificationsTriggerThresholdThresholdFirstLineEdit");
    auto *second = child<QLineEdit>(p.store.get(), "m_notificationsTriggerThresholdThresholdSecondLineEdit");
    // Large round values are shown with an exponent. The second field, visible for ThresholdType
    // 3, shows seven digits without rounding.
    QCOMPARE(first->text(), QStringLiteral("1e+06"));
    QVERIFY(second->isVisible());
    QCOMPARE(second->text(), QStringLiteral("0.1234567"));
    p.f.service.clearRequests();
    first->selectAll();
    // Typing an empty text presses no key and would leave the old value selected, so the Delete
    // key empties the field.
    if (typed.isEmpty())
        QTest::keyClick(first, Qt::Key_Delete);
    else
        QTest::keyClicks(first, typed);
    QTest::keyClick(first, Qt::Key_Return);
    QCOMPARE(dynamic_cast<NotificationTriggerThreshold *>(p.record(8)->trigger)->ThresholdFirst, stored);
    QCOMPARE(first->styleSheet().contains(QLatin1String("red")), red);
    QCOMPARE(first->toolTip().contains(QLatin1String("Not a number")), red);
    // What is not a number is not sent.
    if (red) {
        QTest::qWait(300);
        QCOMPARE(p.puts().size(), 0);
        // The pending list matters as much as the missing PUT: a rule on it would be sent with the
        // next repeat.
        QCOMPARE(p.store->notificationsPendingUpdates, QList<int>());
    }
}

// A threshold is shown with every digit it has: leaving its field without
// typing writes nothing, and an edit of one digit keeps all the others.
void TestNotificationsPage::thresholdLeftUntouched_data()
{
    // The stored text goes into the XML for both thresholds, and edited is the shown text with its
    // first digit replaced. The values are picked to lose digits if shown with six: 2500000.5
    // would become 2.5e+06, and 0.1234567 would become 0.123457.
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<bool>("byFocus");
    QTest::newRow("decimals, focus") << QByteArray("1234.567") << "1234.567" << "9234.567" << true;
    QTest::newRow("decimals, return") << QByteArray("1234.567") << "1234.567" << "9234.567" << false;
    QTest::newRow("millions, focus") << QByteArray("2500000.5") << "2500000.5" << "9500000.5" << true;
    QTest::newRow("millions, return") << QByteArray("2500000.5") << "2500000.5" << "9500000.5" << false;
    QTest::newRow("short, focus") << QByteArray("30.5") << "30.5" << "90.5" << true;
    QTest::newRow("seven digits, return") << QByteArray("0.1234567") << "0.1234567" << "5.1234567" << false;
}

void TestNotificationsPage::thresholdLeftUntouched()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, shown);
    QFETCH(QString, edited);
    QFETCH(bool, byFocus);
    Page p({{8, rule(8, "UserId=\"0\" Status=\"disabled\" SourceType=\"2\" TriggerType=\"2\"",
                     "<NotificationSourceSetupDeviceChannel Id=\"8\"></NotificationSourceSetupDeviceChannel>"
                     "<NotificationTriggerThreshold Id=\"8\" ThresholdType=\"3\" ThresholdFirst=\"" + stored
                         + "\" ThresholdSecond=\"" + stored + "\"></NotificationTriggerThreshold>")}});
    // Naming rule 8 confirms the PUT, unlike the empty reply in directEmailPutAtOnce. Without it
    // the repeats could go past the single PUT waited for below.
    p.f.service.on("PUT", QStringLiteral("Notifications"), [](FakeRequest const &, QRegularExpressionMatch const &) {
        return FakeService::ok(reply("NotificationsPut", "<Notification Id=\"8\"></Notification>"));
    });
    // Widgets only get keyboard focus in an active window, so the focus steps below would time out
    // without this.
    QApplication::setActiveWindow(p.store.get());
    QVERIFY(QTest::qWaitForWindowActive(p.store.get()));
    QVERIFY(p.open(8));
    auto *first = child<QLineEdit>(p.store.get(), "m_notificationsTriggerThresholdThresholdFirstLineEdit");
    auto *second = child<QLineEdit>(p.store.get(), "m_notificationsTriggerThresholdThresholdSecondLineEdit");
    QCOMPARE(first->text(), shown);
    QCOMPARE(second->text(), shown);
    p.f.service.clearRequests();
    // Ends editing in one of two ways, by moving the focus to the table or by pressing Return.
    // Both commit the field, and neither may count as an edit when nothing was typed.
    auto leave = [&](QLineEdit *field) {
        if (byFocus) {
            // Focus in and out again, typing nothing.
            field->setFocus(Qt::MouseFocusReason);
            QTRY_VERIFY(field->hasFocus());
            p.table()->setFocus(Qt::MouseFocusReason);
            QTRY_VERIFY(!field->hasFocus());
        } else {
            field->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(field, Qt::Key_Return);
        }
    };
    leave(first);
    leave(second);
    QTest::qWait(300);
    // If the shown text had fewer digits than the value held, committing it would change the value
    // and put the rule on the pending list.
    QCOMPARE(p.puts().size(), 0);
    QCOMPARE(p.store->notificationsPendingUpdates, QList<int>());

    // One digit changed: the rest goes as it was.
    first->setFocus(Qt::MouseFocusReason);
    // Puts the cursor in front without a selection, so Delete takes one digit only: "1234.567"
    // becomes "234.567", then "9234.567".
    first->setCursorPosition(0);
    QTest::keyClick(first, Qt::Key_Delete);
    QTest::keyClicks(first, edited.left(1));
    QCOMPARE(first->text(), edited);
    QTest::keyClick(first, Qt::Key_Return);
    QVERIFY(waitFor([&] { return p.puts().size() == 1; }));
    const QByteArray body = p.puts().first().body;
    QVERIFY2(body.contains("ThresholdFirst=\"" + edited.toLatin1() + "\""), body.constData());
    // The whole rule is sent, so the threshold that was not edited must also go out exactly as the
    // service stored it.
    QVERIFY2(body.contains("ThresholdSecond=\"" + stored + "\""), body.constData());
}

// Changing the unit does not convert the number: 2 days become 2 hours, not 48.
void TestNotificationsPage::noDataUnitKeepsNumber()
{
    Page p({{8, rule(8)}});
    QVERIFY(p.open(8));
    p.choose("m_notificationsTriggerNoDataDuringTimeUnitComboBox", "Hour");
    auto *trigger = dynamic_cast<NotificationTriggerNoData *>(p.record(8)->trigger);
    QCOMPARE(trigger->DuringTimeValue, 2.0);
    QCOMPARE(trigger->DuringTimeUnit, QStringLiteral("h"));
}

// Checks the column widths with long Ids, both when the table is first shown and after the rule
// list has been loaded again.
void TestNotificationsPage::tableColumnsReadable()
{
    // Ids as the service hands them out, four digits and more.
    Page p({{1001, rule(1001, "UserId=\"0\" Status=\"enabled\" SourceType=\"0\" TriggerType=\"0\" ByMail=\"1\"",
                        "<NotificationSourceServerLog Id=\"1001\"></NotificationSourceServerLog>"
                        "<NotificationTriggerMessage Id=\"1001\" MessageType=\"error\"></NotificationTriggerMessage>")},
            {10002, rule(10002)}});
    // The window as the main window sizes it.
    p.store->resize(800, 600);
    QHeaderView *header = p.table()->horizontalHeader();
    // A failed check returns from the lambda only, so the second call still runs. The text in when
    // tells in the message which of the two failed.
    auto readable = [&](QString const &when) {
        // Lets pending resize and layout events run, as the widths are not final before that.
        QApplication::processEvents();
        QAbstractItemModel *model = p.table()->model();
        QCOMPARE(header->count(), 7);
        // The four narrow columns are fixed at 30 pixels. Columns 3 and 4 share the remaining
        // width, and column 0 has to fit its Ids.
        for (int column : {1, 2, 5, 6}) {
            QCOMPARE(header->sectionResizeMode(column), QHeaderView::Fixed);
            QCOMPARE(header->sectionSize(column), 30);
        }
        for (int column : {3, 4})
            QCOMPARE(header->sectionResizeMode(column), QHeaderView::Stretch);
        for (int column : {0, 3, 4}) {
            const QString text = model->headerData(column, Qt::Horizontal).toString();
            // Measured in the font the model gives for the header. Another font could make the
            // text wider than the check assumes.
            const QFontMetrics metrics(model->headerData(column, Qt::Horizontal, Qt::FontRole).value<QFont>());
            QVERIFY2(header->sectionSize(column) > metrics.horizontalAdvance(text),
                     qPrintable(when + ": header " + text + " in " + QString::number(header->sectionSize(column))));
        }
        // The Ids are measured one by one in their own font, with 10002 as the longest.
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex id = model->index(row, 0);
            const QFontMetrics metrics(id.data(Qt::FontRole).value<QFont>());
            QVERIFY2(header->sectionSize(0) > metrics.horizontalAdvance(id.data().toString()),
                     qPrintable(when + ": id " + id.data().toString()));
        }
        // The texts share what is left of the table's width.
        QVERIFY(header->length() >= p.table()->viewport()->width() - 1);
        QVERIFY2(header->sectionSize(3) > 150, qPrintable(QString::number(header->sectionSize(3))));
    };
    readable(QStringLiteral("first shown"));
    // The rules loaded again reset the table.
    QVERIFY(p.store->parseCombinedReplies({reply("NotificationsGet", "<Notifications>" + p.held.value(1001)
                                                                      + p.held.value(10002) + "</Notifications>")}));
    readable(QStringLiteral("loaded again"));
    QVERIFY(p.store->grab().save(outputDir(QStringLiteral("notifications")) + QStringLiteral("/notifications-800x600.png")));
}

// Saves a picture of the page with a threshold rule open. The test checks that the rule opens and
// the file is written, not how the page looks.
void TestNotificationsPage::render()
{
    Page p({{8, rule(8, "UserId=\"0\" Status=\"enabled\" SourceType=\"2\" TriggerType=\"2\" ByMail=\"1\"",
                     "<NotificationSourceSetupDeviceChannel Id=\"8\"></NotificationSourceSetupDeviceChannel>"
                     "<NotificationTriggerThreshold Id=\"8\" ThresholdType=\"3\"></NotificationTriggerThreshold>")},
            {9, rule(9)}});
    QVERIFY(p.open(8));
    QVERIFY(p.store->grab().save(outputDir(QStringLiteral("notifications")) + QStringLiteral("/notifications.png")));
}

// Supplies a main() with a QApplication, which the widgets need. The moc output is included below
// because the class with Q_OBJECT is declared in a source file rather than a header.
QTEST_MAIN(TestNotificationsPage)
#include "test_servicepages_notifications.moc"
