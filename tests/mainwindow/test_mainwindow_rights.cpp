/*
 * Runs the main window against a fake service in the same process and checks that an edit the user
 * has no right to make is neither marked for saving nor sent, while a permitted edit does go out.
 * A test first calls start(), which fills the service, builds the window and logs a user in. It
 * then acts through widgets, signals or direct calls and looks at the widgets, the lists of
 * modified dashboards and tiles, and the requests the service recorded. Replies to dialogs are put
 * into the demo script before the action that opens them. Recorded requests pile up from the
 * log-in on, so tests that count them clear them just before the move they judge.
 */
#include "demowindow.h"

#include "dashboard.h"
#include "dashboarditemgraph.h"
#include "dashboarditemgraphsettingsdialog.h"
#include "logindialog.h"
#include "navbargroup.h"
#include "navbaritem.h"
#include "plot.h"
#include "plotcurve.h"
#include "plotmoveablemarker.h"
#include "setup.h"
#include "supportdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTableView>
#include <QToolButton>

// What a user may not change stays unchanged, and nothing goes out without
// an edit: the demo organisation over real sockets, as the demo user (who
// may do everything) and as "grower", who may only look and administers
// nothing.
class TestMainWindowRights : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void unwritableTileSendsNothing_data();
    void unwritableTileSendsNothing();
    void privateDashboardOfAnotherUser_data();
    void privateDashboardOfAnotherUser();
    void notificationRulesOfOthers_data();
    void notificationRulesOfOthers();
    void leavingForgetsTheSetup_data();
    void leavingForgetsTheSetup();
    void configureNeedsWriteAccess();
    void tileDialogOpenedAndClosedWritesNothing_data();
    void tileDialogOpenedAndClosedWritesNothing();
    void sharedDashboardFollowsOwnSetupRight_data();
    void sharedDashboardFollowsOwnSetupRight();
    void sharedDashboardRightGivenBack();
    void gatewayCommandsFollowOwnDeviceRight_data();
    void gatewayCommandsFollowOwnDeviceRight();

private:
    // Data rows carry this as an int column and the tests turn it back with User(user). Demo gets
    // in with a remembered log-in, Grower through the log-in dialog.
    enum User { Demo, Grower };
    // Valid once start() has made the window: before that m_demo or its access is null.
    MainWindowTestAccess &a() { return *m_demo->access; }
    FakeService &service() { return m_demo->service; }
    // The demo organisation with grower's own log-in, prepared further
    // before the window logs in as the user.
    bool start(User user, std::function<void(FakeService &)> const &prepare = {});
    bool logInAsGrower();
    bool chooseSetup(QString const &name);
    NavBarItem *dashboardItem(QString const &name);
    // The dashboard opened through its tree item, its first tile selected.
    DashboardItemGraph *openWithTile(QString const &name);
    // Save rounds as the timer runs them; the writes they sent.
    QList<FakeRequest> saveRounds();
    // What was sent to the service but reads.
    QList<FakeRequest> writes() const;
    // The demo user's own W, + and - of a permission type set on the users
    // page, written back and acknowledged; the service's record as it then
    // stands.
    QString ownRightsSet(QString const &type, int permissionId, bool on);
    static QString shownWrites(QList<FakeRequest> const &requests);
    // Empty until start() fills it, since the user and the prepared data differ from test to test.
    // cleanup() empties it again, so no window or service outlives its data row.
    std::unique_ptr<DemoWindow> m_demo;
};

namespace {
QString const growerEmail = QStringLiteral("grower@quorvane.example");

// Finds the id by searching the record's XML for the whole attribute with both quotes, so "grow"
// would not match a user "grower". An empty string means that no such user exists.
QString userIdOf(FakeService const &service, QString const &username)
{
    for (FakeOrganisation::Record const &record : service.organisation.records(QStringLiteral("Users")))
        if (record.xml.contains(QStringLiteral("Username=\"%1\"").arg(username)))
            return QString::number(record.id);
    return QString();
}

// grower logs in with the demo password (so that an account switch, which
// keeps the password, reaches the account too) and has one account.
void growerLogInAdd(FakeService &service)
{
    // The account is a copy of the demo user's first one with another username, so both users work
    // in the same organisation. It is also added to the demo user's own accounts, which is what
    // lets leavingForgetsTheSetup switch to it without logging out.
    QMap<QString, QString> account = service.users.first().accounts.first();
    account[QStringLiteral("Username")] = QStringLiteral("grower");
    if (!service.users.first().accounts.contains(account))
        service.users.first().accounts.append(account);
    // If the service has a log-in for grower, just its password is replaced and its accounts stay
    // as they are; otherwise a new log-in is appended below. Either way there is one log-in for
    // him.
    for (FakeUser &user : service.users)
        if (user.username == QLatin1String("grower")) {
            user.password = DemoOrganisation::defaultLogIn().password;
            return;
        }
    FakeUser grower;
    grower.email = growerEmail;
    grower.username = QStringLiteral("grower");
    grower.password = DemoOrganisation::defaultLogIn().password;
    grower.accounts = {account};
    service.users.append(grower);
}

// Takes grower's rights on "Setup": the setup chooser stays empty for him.
void growerReadsNoSetup(FakeService &service)
{
    // Permissions point to their type by id, so the id of the type named "Setup" is looked up
    // first. A record then has to match both the user and the type, which leaves grower's other
    // permissions and everybody else's in place.
    QString typeId;
    for (FakeOrganisation::Record const &record : service.organisation.records(QStringLiteral("PermissionTypes")))
        if (record.xml.contains(QStringLiteral("Name=\"Setup\"")))
            typeId = QString::number(record.id);
    QString const user = userIdOf(service, QStringLiteral("grower"));
    for (FakeOrganisation::Record const &record : service.organisation.records(QStringLiteral("Permissions")))
        if (record.xml.contains(QStringLiteral("UserId=\"%1\"").arg(user))
            && record.xml.contains(QStringLiteral("PermissionTypeId=\"%1\"").arg(typeId)))
            service.organisation.remove(QStringLiteral("Permissions"), record.id);
}
}

// Makes no window here: each test calls start() itself, because the user and the service's data
// must be settled before the window exists.
void TestMainWindowRights::init()
{
    // Nothing remembered of an earlier window of this program.
    QSettings().clear();
    // QSettings may hold changes back for a while; sync() writes the clearing out now, before the
    // next window reads its settings.
    QSettings().sync();
}

// Also runs after a test that failed early, when start() was not reached or gave up before making
// the window, hence the two checks.
void TestMainWindowRights::cleanup()
{
    // A QScrollArea deletes the widget it holds when it is destroyed. Taking the dashboard out
    // first keeps the area from doing so while the window is torn down.
    if (m_demo && m_demo->window)
        a().ui().m_dashboardScrollArea->takeWidget();
    m_demo.reset();
}

// Returns true once a setup is current and a store exists, within 20 s. It therefore suits only
// users who can read a setup: with growerReadsNoSetup as `prepare`, starting as Grower would wait
// the whole time and return false, so that test starts as Demo and changes user afterwards.
bool TestMainWindowRights::start(User user, std::function<void(FakeService &)> const &prepare)
{
    m_demo = std::make_unique<DemoWindow>();
    DemoWindow &d = *m_demo;
    if (!d.service.listen())
        return false;
    DemoOrganisation::install(d.service);
    // Comes after install(), whose first user and account it copies, and before `prepare`, which
    // may look up grower's id or permissions.
    growerLogInAdd(d.service);
    if (prepare)
        prepare(d.service);
    QString const file = d.dir.filePath(QStringLiteral("quorvane.conf"));
    if (!d.service.writeClientConfig(file) || !d.config.readFile(file))
        return false;
    // Has to come before the window is built from this config: for Demo nothing below logs in, so
    // the window does it by itself from what is remembered here.
    if (user == Demo)
        rememberLogIn(d.config);
    d.window = std::make_unique<MainWindow>(d.config);
    d.access = std::make_unique<MainWindowTestAccess>(*d.window);
    if (user == Grower && !logInAsGrower())
        return false;
    bool const loaded = QTest::qWaitFor([this] { return a().currentSetupId() != -1 && a().store(); }, 20000);
    // The timer is stopped whether or not the load succeeded, so that its rounds do not run in
    // between the steps of a test.
    a().dataUpdateTimer().stop();
    return loaded;
}

// Fills in the dialog's fields and emits its signal in place of a button click. Success means that
// a store has arrived and its users include grower; whether a setup is current is left to the
// caller, because he may have none.
bool TestMainWindowRights::logInAsGrower()
{
    LogInDialog *dialog = a().logInDialog();
    dialog->m_emailLineEdit->setText(growerEmail);
    dialog->m_passwordLineEdit->setText(DemoOrganisation::defaultLogIn().password);
    emit dialog->logInClicked();
    return QTest::qWaitFor(
        [this] { return a().store() && a().store()->users.userWithUsername(QStringLiteral("grower")); }, 20000);
}

bool TestMainWindowRights::chooseSetup(QString const &name)
{
    QComboBox *chooser = a().ui().m_setupsComboBox;
    int const index = chooser->findText(name);
    if (index < 0)
        return false;
    chooser->setCurrentIndex(index);
    // QComboBox emits activated() for a choice by the user, not for setCurrentIndex(), so the
    // window's handler is called by hand.
    a().setupActivated();
    // The switch ends later than the call. Comparing the name of the setup behind the current id
    // waits for the new one, and the null check covers the time in which that id is not in the
    // store.
    return QTest::qWaitFor(
        [&] {
            Setup const *current = a().store()->setups.setupWithId(a().currentSetupId());
            return current && current->Name == name;
        },
        10000);
}

// Compares the label as shown and returns the first match, or null. It does not tell shared from
// private dashboards, so a name used under both would give whichever is listed first.
NavBarItem *TestMainWindowRights::dashboardItem(QString const &name)
{
    for (NavBarItem *item : a().dashboardTreeItems().items())
        if (item->m_textLabel->text() == name)
            return item;
    return nullptr;
}

// Relies on the selection opening the dashboard at once, as it is read on the next line. Null
// stands for an unknown name, no open dashboard, an empty one, or a first tile that is not a
// graph.
DashboardItemGraph *TestMainWindowRights::openWithTile(QString const &name)
{
    NavBarItem *item = dashboardItem(name);
    if (!item)
        return nullptr;
    item->setSelected(true);
    Dashboard *dashboard = a().currentDashboard();
    if (!dashboard || dashboard->items().isEmpty())
        return nullptr;
    auto *tile = qobject_cast<DashboardItemGraph *>(dashboard->items().first());
    if (tile)
        tile->select();
    return tile;
}

// Counts from the last clearRequests(), whatever caused the request. A caller that leaves out the
// clearing also gets what log-in and preparation sent.
QList<FakeRequest> TestMainWindowRights::writes() const
{
    QList<FakeRequest> result;
    for (FakeRequest const &request : m_demo->service.requests())
        if (request.method != "GET")
            result << request;
    return result;
}

// Goes the way a user would, through the users page and its table, so that the client hears of the
// change as it does in real use. `permissionId` must be the demo user's record of the same `type`:
// it only selects the record read at the end and is not checked against the type. Failures give an
// empty string, on which the callers' checks for an attribute fail.
QString TestMainWindowRights::ownRightsSet(QString const &type, int permissionId, bool on)
{
    SettingsDialog *store = a().store();
    store->findChild<QToolButton *>(QStringLiteral("m_usersToolButton"))->click();
    auto *list = store->findChild<QListWidget *>(QStringLiteral("m_usersListWidget"));
    QList<QListWidgetItem *> const found = list->findItems(QStringLiteral("demo"), Qt::MatchExactly);
    if (found.isEmpty())
        return QString();
    // The user's details follow the selection with a delay. The permission table is read only
    // after the page's current user is "demo", so that the rows are his.
    list->setCurrentItem(found.first());
    if (!QTest::qWaitFor([&] { return store->usersCurrent && store->usersCurrent->Username == QLatin1String("demo"); },
                         10000))
        return QString();
    QAbstractItemModel *model = store->findChild<QTableView *>(QStringLiteral("m_usersPermissionsTableView"))->model();
    int row = -1;
    for (int i = 0; i < model->rowCount(); ++i)
        if (model->index(i, 0).data().toString() == type)
            row = i;
    if (row < 0)
        return QString();
    // The columns W, + and -.
    for (int column : {3, 4, 5})
        if (!model->setData(model->index(row, column), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole))
            return QString();
    // Both are asked so that the record is read neither while an edit still waits to be sent nor
    // while one is on its way.
    if (!QTest::qWaitFor([&] { return !store->writeBackUnderWay() && store->permissionsPendingUpdates.isEmpty(); },
                         10000))
        return QString();
    // Read from the service rather than from the table, so the result shows what was stored and
    // not just what was ticked.
    FakeOrganisation::Record const *record = service().organisation.record(QStringLiteral("Permissions"), permissionId);
    return record ? record->xml : QString();
}

// Text for failure messages, such as "PUT DashboardItems, DELETE Notifications/1003".
QString TestMainWindowRights::shownWrites(QList<FakeRequest> const &requests)
{
    QStringList lines;
    for (FakeRequest const &request : requests)
        lines << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.resource;
    return lines.join(QStringLiteral(", "));
}

// Calls the save directly, with 150 ms after each round for the requests to arrive. Three rounds
// also show that a tile saved in the first is not sent again in the next two. The result holds
// every write since the last clearing, so one sent before the rounds, outside the save list, is
// caught too.
QList<FakeRequest> TestMainWindowRights::saveRounds()
{
    for (int round = 0; round < 3; ++round) {
        a().dashboardSave();
        QTest::qWait(150);
    }
    return writes();
}

// The current-time slider and the value inspector stay enabled on a tile
// that cannot be saved; moving them changes what is shown, never the list
// of what is to be saved, and a save round with nothing to carry sends
// nothing.
void TestMainWindowRights::unwritableTileSendsNothing_data()
{
    QTest::addColumn<int>("user");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("dashboard");
    QTest::addColumn<bool>("inspector");  // else the slider
    QTest::addColumn<bool>("saved");
    QTest::newRow("grower, locked shared, slider") << int(Grower) << "Orchard" << "Orchard overview" << false << false;
    QTest::newRow("grower, locked shared, value inspector") << int(Grower) << "Orchard" << "Orchard overview" << true << false;
    QTest::newRow("demo, locked shared, slider") << int(Demo) << "Orchard" << "Orchard overview" << false << false;
    QTest::newRow("grower, the demo user's private, slider")
        << int(Grower) << "Greenhouse North" << "Greenhouse" << false << false;
    QTest::newRow("grower, the demo user's private, value inspector")
        << int(Grower) << "Greenhouse North" << "Greenhouse" << true << false;
    // The counterpart to the rows above: the same slider move on a tile its user may change has to
    // be saved. Without it the test would also pass if saving did nothing at all.
    QTest::newRow("demo, own private, slider") << int(Demo) << "Greenhouse North" << "Greenhouse" << false << true;
}

void TestMainWindowRights::unwritableTileSendsNothing()
{
    QFETCH(int, user);
    QFETCH(QString, setup);
    QFETCH(QString, dashboard);
    QFETCH(bool, inspector);
    QFETCH(bool, saved);
    QVERIFY(start(User(user)));
    QVERIFY(chooseSetup(setup));
    // From here on only saveRounds() starts a save, which makes the number of requests
    // predictable.
    a().dashboardUpdateTimer().stop();
    DashboardItemGraph *tile = openWithTile(dashboard);
    QVERIFY(tile);
    // A tile kept time-locked on the service: the time bar shows its period.
    tile->TimeLocked = true;
    // The locked period is the last day up to the maximum, with the current time one hour before
    // its end. That leaves room to move it either way.
    tile->TimeLockedTillDateTime = a().maximum();
    tile->TimeLockedFromDateTime = a().maximum().addDays(-1);
    tile->TimeLockedCurrentDateTime = a().maximum().addSecs(-3600);
    // The tile was selected before its fields were changed, so it is selected again and the time
    // bar updated to take up the new period.
    tile->select();
    a().timeUpdate();
    // Lets requests caused by opening the dashboard arrive before the list is cleared. The
    // modified lists are emptied as well, so that what remains at the end comes from the move
    // alone.
    QTest::qWait(100);
    service().clearRequests();
    a().dashboardsModified().clear();
    a().dashboardItemsModified().clear();

    QSlider *slider = a().ui().m_timeControlsCurrentSlider;
    QVERIFY(slider->isEnabled());
    if (inspector) {
        Plot *plot = tile->plot();
        QVERIFY(plot && plot->m_marker);
        // Two hours before the maximum, so it differs from the tile's one hour. The value is set
        // first and the signal sent by hand after it, as the end of a drag would do.
        plot->m_marker->setXValue(double(a().maximum().addSecs(-7200).toSecsSinceEpoch()));
        emit plot->m_marker->moved();
    } else {
        slider->setValue(slider->value() - 600);
        slider->setValue(slider->value() - 600);
    }
    // Makes sure that the move did reach the tile. Otherwise an empty save list could simply mean
    // that nothing had happened.
    QCOMPARE(tile->TimeLockedCurrentDateTime == a().maximum().addSecs(-3600), false);
    QList<FakeRequest> const sent = saveRounds();
    if (!saved) {
        QVERIFY(a().dashboardItemsModified().isEmpty());
        QVERIFY(a().dashboardsModified().isEmpty());
        QCOMPARE(sent.size(), 0);
        return;
    }
    // One request for two slider steps and three rounds: the steps are gathered into one save, and
    // the tile leaves the list with it.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().resource, QStringLiteral("DashboardItems"));
    // The closing quote is part of the search, so that tile 60 is not taken for tile 601.
    QVERIFY(sent.first().body.contains(QByteArray("DashboardItemGraph Id=\"") + QByteArray::number(tile->Id) + '"'));
}

// Listed under "Private" for everybody of the setup, as the tree lists
// them; removable, renamable and editable by its owner alone.
void TestMainWindowRights::privateDashboardOfAnotherUser_data()
{
    QTest::addColumn<int>("user");
    QTest::addColumn<bool>("owner");
    QTest::newRow("grower") << int(Grower) << false;
    QTest::newRow("the demo user, its owner") << int(Demo) << true;
}

void TestMainWindowRights::privateDashboardOfAnotherUser()
{
    QFETCH(int, user);
    QFETCH(bool, owner);
    QVERIFY(start(User(user)));
    a().dashboardUpdateTimer().stop();
    NavBarItem *item = dashboardItem(QStringLiteral("Greenhouse"));
    QVERIFY(item);
    // The tree places the dashboard under "Private" for both users; only the icons checked next
    // depend on who owns it.
    QCOMPARE(item->m_parentNode.data(), static_cast<QWidget *>(a().dashboardPrivateItem()));
    QCOMPARE(item->m_removeIconEnabled, owner);
    QCOMPARE(item->m_contextIconEnabled, owner);

    DashboardItemGraph *tile = openWithTile(QStringLiteral("Greenhouse"));
    QVERIFY(tile);
    Ui::MainWindow &ui = a().ui();
    // isVisibleTo() tells whether the frame would show if the window did, so the check does not
    // depend on the window being on screen.
    QCOMPARE(ui.m_dashboardFrame->isVisibleTo(m_demo->window.get()), owner);
    QCOMPARE(a().currentDashboard()->locked(), !owner);
    QCOMPARE(ui.m_dashboardTitleLineEdit->isVisibleTo(m_demo->window.get()), owner);
    QTest::qWait(100);
    service().clearRequests();
    a().dashboardsModified().clear();
    a().dashboardItemsModified().clear();

    // Remove and rename (the context menu's actions) ask only its owner.
    int const shown = m_demo->script.shown().size();
    // The owner does get both questions and declines them, so nothing is sent in his row either.
    // The other user must not be asked at all, which the count of shown dialogs below tells apart:
    // 2 against 0.
    m_demo->script.answer(QMessageBox::No);
    a().dashboardRemove();
    m_demo->script.answer(QDialog::Rejected);
    a().dashboardRename();
    QCOMPARE(m_demo->script.shown().size() - shown, owner ? 2 : 0);
    // A tree item dropped on a tile, or a curve restyled from its menu, on
    // a dashboard the user may not change: nothing to save.
    if (!owner) {
        a().dropped(a().channelTreeItems().items().first());
        emit tile->graphModified();
    }
    // Holds in both rows: the owner declined, and the edits of the other user were not taken up.
    QCOMPARE(saveRounds().size(), 0);
    QVERIFY(a().dashboardItemsModified().isEmpty());
}

// Rules of other users are shown read-only to a user who administers
// nothing; the user's own rule stays editable.
void TestMainWindowRights::notificationRulesOfOthers_data()
{
    QTest::addColumn<int>("user");
    QTest::addColumn<int>("rule");
    QTest::addColumn<bool>("editable");
    QTest::newRow("grower, the demo user's rule") << int(Grower) << 1001 << false;
    QTest::newRow("grower, his own rule") << int(Grower) << 1003 << true;
    QTest::newRow("the demo user, administrator, grower's rule") << int(Demo) << 1003 << true;
}

// Puts a third rule into the service, opens the notifications page, selects the row's rule by a
// real mouse click, then tries to change and remove it. The controls' state and the requests sent
// must agree with `editable`.
void TestMainWindowRights::notificationRulesOfOthers()
{
    QFETCH(int, user);
    QFETCH(int, rule);
    QFETCH(bool, editable);
    QVERIFY(start(User(user), [](FakeService &service) {
        // A copy of the demo user's second rule, kept by grower.
        FakeOrganisation::Record const *demoRule =
            service.organisation.record(QStringLiteral("Notifications"), 1002);
        // Inside the lambda QVERIFY returns from the lambda alone: the test is marked as failed,
        // but start() carries on.
        QVERIFY(demoRule);
        QString xml = demoRule->xml;
        // Replaces the number wherever it stands in the record, so that parts of the rule naming
        // its own id follow. The owner is replaced with quotes around the id, which keeps ids such
        // as 10 or 12 from matching.
        xml.replace(QStringLiteral("1002"), QStringLiteral("1003"));
        xml.replace(QStringLiteral("UserId=\"1\""),
                    QStringLiteral("UserId=\"%1\"").arg(userIdOf(service, QStringLiteral("grower"))));
        service.organisation.add(QStringLiteral("Notifications"), xml);
    }));
    SettingsDialog *store = a().store();
    store->show();
    store->findChild<QToolButton *>(QStringLiteral("m_notificationsToolButton"))->click();
    auto *table = store->findChild<QTableView *>(QStringLiteral("m_notificationsTableView"));
    // Rules 1001 and 1002 and the copy 1003. The row is then searched by id, as the order in the
    // table is not assumed.
    QVERIFY(QTest::qWaitFor([&] { return table->model()->rowCount() == 3; }, 5000));
    int row = -1;
    for (int i = 0; i < table->model()->rowCount(); ++i)
        if (table->model()->index(i, 0).data().toInt() == rule)
            row = i;
    QVERIFY(row >= 0);
    // visualRect() is in viewport coordinates, so the click goes to the viewport and not to the
    // table itself.
    QRect const cell = table->visualRect(table->model()->index(row, 3));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    auto *status = store->findChild<QComboBox *>(QStringLiteral("m_notificationsStatusComboBox"));
    auto *email = store->findChild<QCheckBox *>(QStringLiteral("m_notificationsEmailCheckBox"));
    auto *remove = store->findChild<QToolButton *>(QStringLiteral("m_notificationsRemoveToolButton"));
    auto *source = store->findChild<QComboBox *>(QStringLiteral("m_notificationsSourceComboBox"));
    // Shown in full once fetched, whoever keeps it.
    QVERIFY(QTest::qWaitFor([&] { return status->count() == 2; }, 5000));
    QCOMPARE(status->isEnabled(), editable);
    QCOMPARE(email->isEnabled(), editable);
    QCOMPARE(remove->isEnabled(), editable);
    QCOMPARE(source->isEnabled() && source->isEnabledTo(store), editable);
    service().clearRequests();

    // Both clicks are made in every row. On disabled controls they must have no effect; on enabled
    // ones the check box leads to a PUT and the confirmed removal to a DELETE.
    QTest::mouseClick(email, Qt::LeftButton);
    m_demo->script.answer(QMessageBox::Yes);
    remove->click();
    QTest::qWait(300);
    QList<FakeRequest> sent;
    for (FakeRequest const &request : writes())
        if (request.resource.startsWith(QLatin1String("Notifications")))
            sent << request;
    if (!editable) {
        QCOMPARE(sent.size(), 0);
        QVERIFY(store->notificationsPendingUpdates.isEmpty());
        return;
    }
    // Each on its own connection: in either order.
    QCOMPARE(sent.size(), 2);
    FakeRequest const &put = sent.at(0).method == "PUT" ? sent.at(0) : sent.at(1);
    FakeRequest const &removal = sent.at(0).method == "PUT" ? sent.at(1) : sent.at(0);
    QCOMPARE(put.method, QByteArray("PUT"));
    QVERIFY(put.body.contains(QByteArray("Id=\"") + QByteArray::number(rule) + '"'));
    QCOMPARE(removal.method, QByteArray("DELETE"));
    QCOMPARE(removal.resource, QStringLiteral("Notifications/%1").arg(rule));
}

// From the demo user, who shows "Greenhouse North" with its configure
// button, to grower, who may read no setup: nothing of the setup before
// stays.
void TestMainWindowRights::leavingForgetsTheSetup_data()
{
    QTest::addColumn<bool>("switchAccount");  // else log out and in
    QTest::newRow("account switch") << true;
    QTest::newRow("log-out and log-in") << false;
}

// Leaves a window full of the demo user's state, with a setup, an open tile and its settings
// dialog, and enters as grower in one of two ways. Everything after that is the same for both.
void TestMainWindowRights::leavingForgetsTheSetup()
{
    QFETCH(bool, switchAccount);
    QVERIFY(start(Demo, growerReadsNoSetup));
    Ui::MainWindow &ui = a().ui();
    QCOMPARE(ui.m_setupsComboBox->currentText(), QStringLiteral("Greenhouse North"));
    QVERIFY(ui.m_setupConfigureToolButton->isVisibleTo(m_demo->window.get()));
    // The tile settings dialog holds a tile of the store that goes.
    DashboardItemGraph *tile = openWithTile(QStringLiteral("Greenhouse"));
    QVERIFY(tile);
    ui.m_dashboardSettingsToolButton->click();
    QCOMPARE(a().graphSettingsDialog()->graph(), tile);

    // A QPointer turns null when its object is deleted. This shows later that the old store is
    // really gone and not merely replaced by another.
    QPointer<SettingsDialog> before(a().store());
    if (switchAccount) {
        // This entry is the account that growerLogInAdd() put into the demo user's list.
        int const index = ui.m_authenticationAccountComboBox->findText(QStringLiteral("Demo Growers (grower)"));
        QVERIFY(index >= 0);
        ui.m_authenticationAccountComboBox->setCurrentIndex(index);
        a().switchAccount();
        QVERIFY(QTest::qWaitFor(
            [&] { return a().store() && a().store()->users.userWithUsername(QStringLiteral("grower")); }, 20000));
    } else {
        // Answers the question asked at log-out. The store has to be gone as soon as the click
        // returns, before anybody logs in again.
        m_demo->script.answer(QMessageBox::Yes);
        ui.m_logInOutToolButton->click();
        QVERIFY(!a().store());
        QVERIFY(logInAsGrower());
    }
    QVERIFY(!before);
    QCOMPARE(a().authentication().username, QStringLiteral("grower"));
    QTest::qWait(200);
    QCOMPARE(ui.m_setupsComboBox->count(), 0);
    QCOMPARE(a().currentSetupId(), -1);
    QVERIFY(!ui.m_setupConfigureToolButton->isVisibleTo(m_demo->window.get()));
    // The dialog outlives the store, so it must let go of the tile, which was deleted with it.
    QVERIFY(!a().graphSettingsDialog()->graph());

    // The configure button, even clicked, opens nothing.
    int const shownBefore = m_demo->script.shown().size();
    // click() works on a hidden button as long as it is enabled, so hiding alone would not keep
    // the dialog shut; the handler has to refuse as well.
    ui.m_setupConfigureToolButton->click();
    QCOMPARE(m_demo->script.shown().size(), shownBefore);

    // The support dialog names no setup and sends none.
    QString setupShown = QStringLiteral("(not shown)");
    service().clearRequests();
    // The function runs while the dialog is open, and the rejection closes it afterwards.
    // `setupShown` starts with a text that is not empty, so the check after it fails if the dialog
    // never came up.
    m_demo->script.answer(QDialog::Rejected, [&](QDialog *dialog) {
        setupShown = dialog->findChild<QLineEdit *>(QStringLiteral("m_setupLineEdit"))->text();
        dialog->findChild<QRadioButton *>(QStringLiteral("m_offlineRadioButton"))->click();
        dialog->findChild<QPushButton *>(QStringLiteral("m_sendPushButton"))->click();
        // The request goes with the dialog's manager: it is let out first.
        QVERIFY(QTest::qWaitFor(
            [&] { return !service().requestsTo(QStringLiteral("^SupportRequest$")).isEmpty(); }, 5000));
    });
    ui.m_supportToolButton->click();
    QCOMPARE(setupShown, QString());
    QCOMPARE(service().requestsTo(QStringLiteral("^SupportRequest$")).size(), 1);
    QByteArray const body = service().requestsTo(QStringLiteral("^SupportRequest$")).first().body;
    // -1 is the id the window uses for "no setup", as currentSetupId() gave above.
    QVERIFY2(body.contains("SetupId=\"-1\""), body.constData());
}

// The configure button is grower's to see and use on no setup.
void TestMainWindowRights::configureNeedsWriteAccess()
{
    QVERIFY(start(Grower));
    QToolButton *configure = a().ui().m_setupConfigureToolButton;
    QVERIFY(!configure->isVisibleTo(m_demo->window.get()));
    configure->click();
    // Covers the whole session: with a single account grower is not asked to select one, so not
    // even the log-in has opened a box.
    QVERIFY(m_demo->script.shown().isEmpty());
}

// Opening a tile's settings dialog, by each way there is, and closing it
// again changes nothing, so nothing is saved.
void TestMainWindowRights::tileDialogOpenedAndClosedWritesNothing_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("settings button") << "button";
    QTest::newRow("double click") << "double click";
    QTest::newRow("curve settings of the context menu") << "curve";
}

void TestMainWindowRights::tileDialogOpenedAndClosedWritesNothing()
{
    QFETCH(QString, way);
    QVERIFY(start(Demo));
    a().dashboardUpdateTimer().stop();
    NavBarItem *item = dashboardItem(QStringLiteral("Greenhouse"));
    QVERIFY(item);
    item->setSelected(true);
    Dashboard *dashboard = a().currentDashboard();
    QVERIFY(dashboard && dashboard->items().size() >= 2);
    // Takes the second tile, unlike openWithTile(), hence the check for at least two items. It
    // needs a curve for the row that opens the dialog from a curve.
    auto *tile = qobject_cast<DashboardItemGraph *>(dashboard->items().at(1));
    QVERIFY(tile && tile->curveCount() > 0);
    QTest::qWait(100);
    service().clearRequests();

    DashboardItemGraphSettingsDialog *dialog = a().graphSettingsDialog();
    if (way == QLatin1String("double click")) {
        tile->select();
        emit dashboard->itemDoubleClicked();
    } else if (way == QLatin1String("curve")) {
        tile->select();
        emit tile->curveSettingsTriggered(tile, tile->plotCurve(0));
    } else {
        tile->select();
        a().ui().m_dashboardSettingsToolButton->click();
    }
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->graph(), tile);
    dialog->close();
    QVERIFY(!dialog->isVisible());
    // The button shows whether the dialog is open, so it must come up again however the dialog was
    // opened and closed.
    QVERIFY(!a().ui().m_dashboardSettingsToolButton->isChecked());
    QVERIFY(a().dashboardsModified().isEmpty());
    QVERIFY(a().dashboardItemsModified().isEmpty());
    QCOMPARE(saveRounds().size(), 0);
}

// The demo user unlocks the shared "Orchard overview", then clears his own
// Setup W, + and - and the service holds them so. From then on no move
// writes the shared dashboard: the icons and the tool bar are gone, the
// dashboard is locked again, and what is done anyway is not sent.
void TestMainWindowRights::sharedDashboardFollowsOwnSetupRight_data()
{
    QTest::addColumn<QString>("move");
    QTest::newRow("the Shared item's add icon") << "add dashboard";
    QTest::newRow("row height") << "height";
    QTest::newRow("add tile") << "add tile";
    QTest::newRow("curve removed, the dashboard opened again") << "curve";
    QTest::newRow("rename") << "rename";
    QTest::newRow("remove") << "remove";
}

// Unlocks the dashboard first, so that taking the right away has an unlocked dashboard to lock
// again. Each row then tries one way of writing, and the same checks follow for all of them.
void TestMainWindowRights::sharedDashboardFollowsOwnSetupRight()
{
    QFETCH(QString, move);
    QVERIFY(start(Demo));
    QVERIFY(chooseSetup(QStringLiteral("Orchard")));
    Ui::MainWindow &ui = a().ui();
    QWidget *window = m_demo->window.get();
    DashboardItemGraph *tile = openWithTile(QStringLiteral("Orchard overview"));
    QVERIFY(tile && tile->curveCount() > 0);
    QToolButton *lock = ui.m_dashboardLockToolButton;
    // A shared dashboard opens locked, and the button is enabled because the demo user still has
    // write access to setups.
    QVERIFY(lock->isEnabled() && lock->isChecked());
    m_demo->script.answer(QMessageBox::Yes);
    lock->click();
    QVERIFY(!a().currentDashboard()->locked());

    // 108 is the demo user's own Setup permission in the demo organisation. Read access has to
    // stay at 1, since the setup must remain open for the moves below.
    QString const held = ownRightsSet(QStringLiteral("Setup"), 108, false);
    QVERIFY2(held.contains(QLatin1String("WriteAccess=\"0\"")) && held.contains(QLatin1String("AddAccess=\"0\""))
                 && held.contains(QLatin1String("RemoveAccess=\"0\"")) && held.contains(QLatin1String("ReadAccess=\"1\"")),
             qPrintable(held));
    QTest::qWait(100);
    // The change of rights was itself a write and would otherwise be counted against the move.
    service().clearRequests();

    NavBarItem *shared = a().dashboardSharedItem();
    NavBarItem *item = dashboardItem(QStringLiteral("Orchard overview"));
    QVERIFY(shared && item);
    Dashboard *dashboard = a().currentDashboard();
    QVERIFY(dashboard);
    // What the user can see, checked after the move: first what was sent.
    auto offersNoWrite = [&] {
        QVERIFY(!shared->m_addIconEnabled);
        QVERIFY(!item->m_removeIconEnabled);
        QVERIFY(!item->m_contextIconEnabled);
        QVERIFY(dashboard->locked());
        QVERIFY(lock->isChecked() && !lock->isEnabled());
        QVERIFY(!ui.m_dashboardFrame->isVisibleTo(window));
    };

    // "add dashboard" makes two attempts, by the icon's signal and by the direct call, yet just
    // one box may appear in all, and that is a warning.
    int const shown = m_demo->script.shown().size();
    if (move == QLatin1String("add dashboard")) {
        shared->setSelected(true);
        m_demo->script.answer(QDialog::Accepted);
        emit shared->addClicked(shared);
        // Reached anyway: refused with a word, no name asked.
        m_demo->script.answer(QDialog::Accepted);
        a().dashboardAdd();
    } else if (move == QLatin1String("height")) {
        tile->select();
        ui.m_dashboardHeightSpinBox->setValue(ui.m_dashboardHeightSpinBox->value() + 10);
    } else if (move == QLatin1String("add tile")) {
        ui.m_dashboardAddItemToolButton->click();
    } else if (move == QLatin1String("curve")) {
        // Leaves the dashboard and comes back, to show that opening it again does not bring the
        // old unlocked state with it. The same object must return, because `tile` belongs to it.
        a().dashboardPrivateItem()->setSelected(true);
        item->setSelected(true);
        QCOMPARE(a().currentDashboard(), dashboard);
        emit tile->curveRemoveTriggered(tile, tile->plotCurve(0));
    } else if (move == QLatin1String("rename")) {
        // Types another name should the dialog appear. A rename that got through would then show
        // in the dashboard's name, even if nothing was sent.
        m_demo->script.answer(QDialog::Accepted, [](QDialog *dialog) {
            if (auto *input = qobject_cast<QInputDialog *>(dialog))
                input->setTextValue(QStringLiteral("Orchard renamed"));
        });
        a().dashboardRename();
    } else {
        m_demo->script.answer(QMessageBox::Yes);
        a().dashboardRemove();
    }
    // Adding and removing need not wait for a save round, so a request sent directly gets time to
    // arrive before the rounds begin.
    QTest::qWait(200);
    QList<FakeRequest> const sent = saveRounds();
    QVERIFY2(sent.isEmpty(), qPrintable(shownWrites(sent)));
    QCOMPARE(dashboard->Name, QStringLiteral("Orchard overview"));
    if (move == QLatin1String("add dashboard")) {
        QCOMPARE(m_demo->script.shown().size() - shown, 1);
        QCOMPARE(m_demo->script.shown().last().kind, Prompt::Kind::Warning);
        QCOMPARE(m_demo->script.shown().last().title, QStringLiteral("Add dashboard"));
    }
    offersNoWrite();
}

// W given back: the icons return and the lock button can be used again; the
// dashboard stays locked until it is unlocked.
void TestMainWindowRights::sharedDashboardRightGivenBack()
{
    // Unlocks, takes the right away and gives it back, reading the service's record after both
    // changes. The last part proves by a POST that the right works again and is not just
    // displayed.
    QVERIFY(start(Demo));
    QVERIFY(chooseSetup(QStringLiteral("Orchard")));
    QVERIFY(openWithTile(QStringLiteral("Orchard overview")));
    m_demo->script.answer(QMessageBox::Yes);
    a().ui().m_dashboardLockToolButton->click();
    QVERIFY(ownRightsSet(QStringLiteral("Setup"), 108, false).contains(QLatin1String("WriteAccess=\"0\"")));
    QVERIFY(ownRightsSet(QStringLiteral("Setup"), 108, true).contains(QLatin1String("WriteAccess=\"1\"")));
    NavBarItem *item = dashboardItem(QStringLiteral("Orchard overview"));
    QVERIFY(item && item->m_removeIconEnabled && item->m_contextIconEnabled);
    QVERIFY(a().dashboardSharedItem()->m_addIconEnabled);
    QToolButton *lock = a().ui().m_dashboardLockToolButton;
    // Checked means locked: the earlier unlocking does not come back with the right, so the user
    // has to confirm it anew.
    QVERIFY(lock->isEnabled() && lock->isChecked());
    QVERIFY(a().currentDashboard()->locked());
    QVERIFY(a().ui().m_dashboardFrame->isVisibleTo(m_demo->window.get()));

    service().clearRequests();
    m_demo->script.answer(QMessageBox::Yes);
    lock->click();
    QVERIFY(!a().currentDashboard()->locked());
    a().ui().m_dashboardAddItemToolButton->click();
    QVERIFY(QTest::qWaitFor([&] { return !service().requestsTo(QStringLiteral("^DashboardItems")).isEmpty(); }, 5000));
    QCOMPARE(service().requestsTo(QStringLiteral("^DashboardItems")).first().method, QByteArray("POST"));
}

// The gateway page of 111 shows its commands; the demo user clears his own
// Device W, + and -, acknowledged: the commands go, and a click that comes
// anyway is told, not silent, and sends nothing.
void TestMainWindowRights::gatewayCommandsFollowOwnDeviceRight_data()
{
    QTest::addColumn<QString>("move");
    QTest::newRow("add") << "add";
    QTest::newRow("cancel") << "cancel";
    QTest::newRow("an add waiting for the one before") << "waiting";
}

void TestMainWindowRights::gatewayCommandsFollowOwnDeviceRight()
{
    QFETCH(QString, move);
    // True for "waiting" too, but that row returns before the value is used.
    bool const add = move != QLatin1String("cancel");
    QVERIFY(start(Demo));
    QWidget *window = m_demo->window.get();
    Ui::MainWindow &ui = a().ui();
    NavBarItem *gateway = a().sensorNetworkGroup()->item(QStringLiteral("Gateway greenhouse"));
    QVERIFY(gateway);
    gateway->setSelected(true);
    QCOMPARE(ui.m_mainStackedWidget->currentWidget(), ui.m_gatewayWidget);
    QVERIFY(ui.m_gatewayCommandsWidget->isVisibleTo(window));
    // The "cancel" row selects the first command, so the list must have arrived before the rights
    // go.
    QTRY_VERIFY_WITH_TIMEOUT(ui.m_gatewayCommandsTableView->model()->rowCount() > 0, 10000);

    if (move == QLatin1String("waiting")) {
        // Two adds while the rights still hold: the second waits for the
        // slow answer to the first, and the rights go meanwhile.
        service().setFault(QStringLiteral("/v1/demo/GatewayCommands/111.*"), FakeFault(FakeFault::Delay, 3000));
        service().clearRequests();
        int const before = m_demo->script.shown().size();
        m_demo->script.answer(QDialog::Accepted);
        ui.m_gatewayCommandAddToolButton->click();
        m_demo->script.answer(QDialog::Accepted);
        ui.m_gatewayCommandAddToolButton->click();
        // Both clicks opened the dialog, so the second command was accepted by the window and now
        // waits for the first.
        QCOMPARE(m_demo->script.shown().size() - before, 2);
        // Has to be done within the 3 s for which the first answer is held back, so that the
        // waiting command meets the new rights when its turn comes.
        QVERIFY(!ownRightsSet(QStringLiteral("Device"), 104, false).isEmpty());
        // Longer than the delay of 3 s, which leaves about 2 s for a second POST to show up if
        // there were one.
        QTest::qWait(5000);
        // The list of commands is read from the same resource, so only the POSTs are counted.
        int posts = 0;
        for (FakeRequest const &request : service().requestsTo(QStringLiteral("^GatewayCommands/111$")))
            posts += request.method == "POST";
        QCOMPARE(posts, 1);
        // Skips the two add dialogs. What is left is the single message about the second command,
        // critical here because an accepted command was dropped, while a refused click below gives
        // a warning.
        QList<Prompt::Shown> const boxes = m_demo->script.shown().mid(before + 2);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().kind, Prompt::Kind::Critical);
        QCOMPARE(boxes.first().title, QStringLiteral("Command not added"));
        QVERIFY(boxes.first().text.contains(QLatin1String("write access")));
        service().clearFaults();
        return;
    }

    QString const held = ownRightsSet(QStringLiteral("Device"), 104, false);
    QVERIFY2(held.contains(QLatin1String("WriteAccess=\"0\"")) && held.contains(QLatin1String("ReadAccess=\"1\"")),
             qPrintable(held));
    QTest::qWait(100);
    // Removes the write of the permission itself from the record, so that `sent` at the end holds
    // only what the click caused.
    service().clearRequests();
    QVERIFY(!ui.m_gatewayCommandsWidget->isVisibleTo(window));

    int const shown = m_demo->script.shown().size();
    if (add) {
        m_demo->script.answer(QDialog::Accepted);
        // The hidden button still reacts to click(). The queued acceptance would complete the add
        // dialog if it opened, and a POST would follow.
        ui.m_gatewayCommandAddToolButton->click();
    } else {
        ui.m_gatewayCommandsTableView->selectRow(0);
        m_demo->script.answer(QMessageBox::Yes);
        ui.m_gatewayCommandRemoveToolButton->click();
    }
    QTest::qWait(300);
    QList<Prompt::Shown> const boxes = m_demo->script.shown().mid(shown);
    // Exactly one box means that the refusal took the place of the usual dialog or question and
    // did not come on top of it.
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().kind, Prompt::Kind::Warning);
    QCOMPARE(boxes.first().title, add ? QStringLiteral("Add command") : QStringLiteral("Cancel command"));
    QVERIFY(boxes.first().text.contains(QLatin1String("write access")));
    QList<FakeRequest> const sent = writes();
    QVERIFY2(sent.isEmpty(), qPrintable(shownWrites(sent)));
}

QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestMainWindowRights)
#include "test_mainwindow_rights.moc"
