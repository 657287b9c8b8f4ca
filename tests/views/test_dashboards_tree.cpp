/*
 * Drives the demo window against a fake service to check dashboards in the navigation tree, the
 * time bar, the data loads of a shown dashboard and drops on its tiles. Tests act through the
 * window access, which calls slots directly and gives out the private lists, timers and request
 * queues. Service answers come over a real request or are fed in as XML with read(). Dialogs are
 * answered by a script, so an answer is queued before the action that asks. Because init stops the
 * timers and clears log and queue, what a test finds there stems from its own steps.
 */
#include "demowindow.h"

#include "channel.h"
#include "dashboard.h"
#include "dashboarditemgraph.h"
#include "dashboarditemgraphcurve.h"
#include "device.h"
#include "devicetransformation.h"
#include "devicetransformations.h"
#include "navbar.h"
#include "navbargroup.h"
#include "navbaritem.h"
#include "setupdevice.h"

#include <QInputDialog>
#include <QMessageBox>

// Dashboards in the navigation tree of the demo organisation: creation,
// renaming and removal with the service's answers, the loads a shown
// dashboard asks for, and navigation items dropped on its tiles.
class TestDashboardsTree : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void createDashboard_data();
    void createDashboard();
    void createdOfAnotherType();
    void renameDashboard();
    void renameLockedShared();
    void removeDashboard();
    void removedOutsideTheTree();
    void sharedNeedsRightsAndUnlock_data();
    void sharedNeedsRightsAndUnlock();
    void reopenLetsGoOfTheSelectedTile();
    void timeBarEditsTheActivePeriod_data();
    void timeBarEditsTheActivePeriod();
    void tileLiveOnItsOwnKeepsTicking();
    void recalculatedSpanAsksTheDashboard();
    void dashboardSlotsRunFirstOnATick();
    void loadsOnePerSource();
    void liveKeys();
    void dropTable_data();
    void dropTable();
    void dropWholeDevice();

private:
    MainWindowTestAccess &a() { return *m_demo->access; }
    SettingsDialog *store() { return a().store(); }
    FakeService &service() { return m_demo->service; }
    // Finds the tree item by its visible label and returns null if there is none. The first match
    // wins, so labels should be distinct within a test.
    NavBarItem *dashboardItem(QString const &name);
    // Opens the dashboard through its tree item.
    Dashboard *open(QString const &name);
    // Waits for at least count matching requests and returns all that came, so a caller that wants
    // an exact number has to compare the size.
    QList<FakeRequest> requestsTo(QString const &pattern, int count = 1);
    std::unique_ptr<DemoWindow> m_demo;
};

namespace {
// Put before each expected request body, as bodies are compared byte by byte.
QByteArray const declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

// A date-time as value requests write it.
QString queryDate(QDateTime const &dateTime)
{
    // The plus sign stands literally between date and time, as in 2026-02-28+12:00:00. Fractions
    // of a second are dropped.
    return dateTime.toString(QStringLiteral("yyyy-MM-dd+hh:mm:ss"));
}

// Answers an input dialog with the given text.
std::function<void(QDialog *)> typed(QString const &text)
{
    // The text is captured by value because the function runs later, when the dialog opens. A
    // dialog of another class is left as it is.
    return [text](QDialog *dialog) {
        if (auto *input = qobject_cast<QInputDialog *>(dialog))
            input->setTextValue(text);
    };
}
}

void TestDashboardsTree::init()
{
    m_demo = std::make_unique<DemoWindow>();
    QVERIFY(m_demo->start());
    // With the timers stopped, queued requests and live ticks do not go out by themselves, so
    // tests can look into the queue at rest.
    a().requestTimer().stop();
    a().dashboardUpdateTimer().stop();
    a().dataUpdateTimer().stop();
    // Lets requests from the start arrive before log and queue are emptied. In the other order
    // they would turn up in the first checks.
    QTest::qWait(100);
    service().clearRequests();
    a().queueClear();
}

void TestDashboardsTree::cleanup()
{
    m_demo.reset();
}

NavBarItem *TestDashboardsTree::dashboardItem(QString const &name)
{
    for (NavBarItem *item : a().dashboardTreeItems().items())
        if (item->m_textLabel->text() == name)
            return item;
    return nullptr;
}

Dashboard *TestDashboardsTree::open(QString const &name)
{
    NavBarItem *item = dashboardItem(name);
    if (!item)
        return nullptr;
    // Selecting the item is what opens the dashboard. The result is the dashboard current
    // afterwards, so tests compare it or check it for null.
    item->setSelected(true);
    return a().currentDashboard();
}

QList<FakeRequest> TestDashboardsTree::requestsTo(QString const &pattern, int count)
{
    // A timeout gives a warning and not a failure, because a check that fails in a helper would
    // not end the calling test. The caller's size check does that.
    if (!QTest::qWaitFor([&] { return service().requestsTo(pattern).size() >= count; }, 5000))
        qWarning() << "requests to" << pattern << "did not come";
    return service().requestsTo(pattern);
}

void TestDashboardsTree::createDashboard_data()
{
    QTest::addColumn<QString>("selected");  // the group item acted on, or a dashboard
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QByteArray>("body");   // empty: nothing is sent
    QTest::addColumn<QString>("label");
    // A new dashboard is sent with Id -1, as the service gives the real one. A private one has
    // Type 0 and the user's id.
    QTest::newRow("private")
        << "Private" << "Bay 3"
        << QByteArray(declaration + "<Dashboards><Dashboard Id=\"-1\" SetupId=\"1\" Type=\"0\" UserId=\"1\" Name=\"Bay 3\">\n"
                                    "</Dashboard>\n</Dashboards>")
        << "Bay 3";
    // An empty name is replaced by "Dashboard" both in the request and in the tree.
    QTest::newRow("empty answer")
        << "Private" << ""
        << QByteArray(declaration + "<Dashboards><Dashboard Id=\"-1\" SetupId=\"1\" Type=\"0\" UserId=\"1\" Name=\"Dashboard\">\n"
                                    "</Dashboard>\n</Dashboards>")
        << "Dashboard";
    // The name is not trimmed: the blanks around it go into the request and come back in the
    // label.
    QTest::newRow("blanks kept")
        << "Private" << " Bay 3 "
        << QByteArray(declaration + "<Dashboards><Dashboard Id=\"-1\" SetupId=\"1\" Type=\"0\" UserId=\"1\" Name=\" Bay 3 \">\n"
                                    "</Dashboard>\n</Dashboards>")
        << " Bay 3 ";
    // A shared dashboard belongs to no single user, so it goes out with Type 1 and UserId -1.
    QTest::newRow("shared")
        << "Shared" << "Everyone"
        << QByteArray(declaration + "<Dashboards><Dashboard Id=\"-1\" SetupId=\"1\" Type=\"1\" UserId=\"-1\" Name=\"Everyone\">\n"
                                    "</Dashboard>\n</Dashboards>")
        << "Everyone";
    // With a dashboard selected instead of a group, adding does nothing. The answer is queued all
    // the same, so a dialog opened by mistake would be accepted and its request seen.
    QTest::newRow("a dashboard selected") << "Greenhouse" << "Bay 3" << QByteArray() << "";
}

void TestDashboardsTree::createDashboard()
{
    QFETCH(QString, selected);
    QFETCH(QString, answer);
    QFETCH(QByteArray, body);
    QFETCH(QString, label);
    // The group items are reached directly; any other name is looked up among the dashboards.
    NavBarItem *item = selected == QLatin1String("Private") ? a().dashboardPrivateItem()
        : selected == QLatin1String("Shared")               ? a().dashboardSharedItem()
                                                            : dashboardItem(selected);
    QVERIFY(item);
    item->setSelected(true);
    m_demo->script.answer(QDialog::Accepted, typed(answer));
    a().dashboardAdd();
    if (body.isEmpty()) {
        // Nothing signals that a request was not sent, so the test allows 200 ms for one to arrive
        // before it looks.
        QTest::qWait(200);
        QVERIFY(service().requestsTo(QStringLiteral("^Dashboards$")).isEmpty());
        return;
    }
    QCOMPARE(m_demo->script.shown().last().kind, Prompt::Kind::Dialog);
    QList<FakeRequest> const sent = requestsTo(QStringLiteral("^Dashboards$"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().method, QByteArray("POST"));
    // The whole query is compared, so no further parameter may be added unnoticed.
    QCOMPARE(sent.first().rawQuery, QStringLiteral("app_key=test-application-key"));
    QCOMPARE(sent.first().body, body);
    // The answer's dashboard joins the tree under its group, selected and shown.
    QVERIFY(QTest::qWaitFor([&] { return dashboardItem(label) != nullptr; }, 5000));
    NavBarItem *created = dashboardItem(label);
    QCOMPARE(qobject_cast<NavBarItem *>(created->m_parentNode.data()), selected == QLatin1String("Shared") ? a().dashboardSharedItem() : a().dashboardPrivateItem());
    QCOMPARE(a().navBar()->m_selectedItem.data(), created);
    QVERIFY(a().currentDashboard());
    QCOMPARE(a().currentDashboard()->Name, label);
    // The service's id must have replaced the -1 sent in the request.
    QVERIFY(a().currentDashboard()->Id > 0);
    QVERIFY(created->m_removeIconEnabled);
}

void TestDashboardsTree::createdOfAnotherType()
{
    int const items = a().dashboardTreeItems().size();
    // Feeds in the answer to a creation with Type 2, which is neither private (0) nor shared (1).
    // The dashboard is kept in the store but gets no tree item, as there is no group for it.
    QVERIFY(a().read("<QuorvaneReply><DashboardsPost><Dashboard Id=\"777\" SetupId=\"1\" Type=\"2\" UserId=\"1\" "
                     "Name=\"Odd\">\n</Dashboard></DashboardsPost></QuorvaneReply>"));
    QVERIFY(store()->dashboards.dashboardWithId(777));
    QCOMPARE(a().dashboardTreeItems().size(), items);
    QVERIFY(!dashboardItem(QStringLiteral("Odd")));
}

void TestDashboardsTree::renameDashboard()
{
    Dashboard *dashboard = open(QStringLiteral("Greenhouse"));
    QVERIFY(dashboard);
    a().dashboardsModified().clear();
    m_demo->script.answer(QDialog::Accepted, typed(QStringLiteral("Aardvark bay")));
    a().dashboardRename();
    QCOMPARE(m_demo->script.shown().last().title, QStringLiteral("Rename dashboard"));
    QCOMPARE(dashboard->Name, QStringLiteral("Aardvark bay"));
    NavBarItem *item = dashboardItem(QStringLiteral("Aardvark bay"));
    QVERIFY(item);
    // The private group is kept in order of name: "Aardvark bay" must move to the front, and its
    // item has to stay the selected one.
    QCOMPARE(a().dashboardPrivateItem()->item(0), item);
    QCOMPARE(a().navBar()->m_selectedItem.data(), item);
    // Twice before the next save: marked once.
    m_demo->script.answer(QDialog::Accepted, typed(QString()));
    a().dashboardRename();
    // An empty name falls back to "Dashboard" here as it does on creation.
    QCOMPARE(dashboard->Name, QStringLiteral("Dashboard"));
    QCOMPARE(a().dashboardsModified(), QList<int>{501});
    // Nothing goes out until the save.
    QTest::qWait(100);
    // The pattern has no end mark, so it would also catch a request to a single dashboard.
    QVERIFY(service().requestsTo(QStringLiteral("^Dashboards")).isEmpty());
}

void TestDashboardsTree::renameLockedShared()
{
    Dashboard *dashboard = open(QStringLiteral("Greenhouse"));
    QVERIFY(dashboard);
    // The demo dashboard is made a shared one in place. The record is changed without the service,
    // which is enough because the check is made in the window.
    dashboard->Type = 1;
    dashboard->setLocked(true);
    a().dashboardsModified().clear();
    m_demo->script.answer(QMessageBox::Ok);
    a().dashboardRename();
    Prompt::Shown const &shown = m_demo->script.shown().last();
    QCOMPARE(shown.kind, Prompt::Kind::Warning);
    QCOMPARE(shown.title, QStringLiteral("Rename dashboard"));
    // The box tells the user why nothing happened, and the checks after it make sure that neither
    // the name nor the save list was touched.
    QCOMPARE(shown.text, QStringLiteral("The dashboard you are trying to rename is locked. Please unlock it first."));
    QCOMPARE(dashboard->Name, QStringLiteral("Greenhouse"));
    QVERIFY(a().dashboardsModified().isEmpty());
}

void TestDashboardsTree::removeDashboard()
{
    Dashboard *dashboard = open(QStringLiteral("Greenhouse"));
    QVERIFY(dashboard);
    // A QPointer turns null when its object is destroyed, which lets the test see the deletion
    // without touching freed memory.
    QPointer<Dashboard> watched(dashboard);
    m_demo->script.answer(QMessageBox::Yes);
    a().dashboardRemove();
    Prompt::Shown const &asked = m_demo->script.shown().last();
    QCOMPARE(asked.title, QStringLiteral("Remove dashboard"));
    QCOMPARE(asked.text, QStringLiteral("Are you sure you want to remove the selected dashboard from the setup?"));
    // No is the default button, so pressing Enter without reading does not remove the dashboard.
    QCOMPARE(asked.defaultButton, QMessageBox::No);
    QList<FakeRequest> const sent = requestsTo(QStringLiteral("^Dashboards/501$"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().method, QByteArray("DELETE"));
    QCOMPARE(sent.first().rawQuery, QStringLiteral("app_key=test-application-key"));
    // The dashboard leaves the store after the service's answer, so the test waits for it instead
    // of checking at once.
    QVERIFY(QTest::qWaitFor([&] { return !store()->dashboards.dashboardWithId(501); }, 5000));
    QVERIFY(!dashboardItem(QStringLiteral("Greenhouse")));
    // The selection falls back to the group the dashboard was in, and no dashboard stays current.
    QCOMPARE(a().navBar()->m_selectedItem.data(), a().dashboardPrivateItem());
    QVERIFY(!a().currentDashboard());
    // Nothing refers to it or its tiles: they are freed.
    QVERIFY(QTest::qWaitFor([&] { return watched.isNull(); }, 2000));
    QVERIFY(!store()->dashboardItems.dashboardItemWithId(601));
    QVERIFY(!store()->dashboardItems.dashboardItemWithId(602));
}

void TestDashboardsTree::removedOutsideTheTree()
{
    Dashboard *other = store()->dashboards.add(778);
    // Belongs to another setup and was added to the store directly, so it has no tree item. The
    // removal must cope with that and leave the tree's size alone.
    other->SetupId = 2;
    int const items = a().dashboardTreeItems().size();
    QVERIFY(a().read("<QuorvaneReply><DashboardsDeleteWithId><Dashboard Id=\"778\"></Dashboard></DashboardsDeleteWithId>"
                     "</QuorvaneReply>"));
    QVERIFY(!store()->dashboards.dashboardWithId(778));
    QCOMPARE(a().dashboardTreeItems().size(), items);
    // An id the store does not hold changes nothing.
    QVERIFY(a().read("<QuorvaneReply><DashboardsDeleteWithId><Dashboard Id=\"12345\"></Dashboard></DashboardsDeleteWithId>"
                     "</QuorvaneReply>"));
    QCOMPARE(a().dashboardTreeItems().size(), items);
    QVERIFY(store()->dashboards.dashboardWithId(501));
}

void TestDashboardsTree::sharedNeedsRightsAndUnlock_data()
{
    // True runs the removal, false the renaming.
    QTest::addColumn<bool>("remove");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("rights");
    QTest::addColumn<QString>("warning");  // empty: no box
    // Locked but with the rights: the user gets a box that says what to do. Without the rights, in
    // the two rows below, nothing is shown at all.
    QTest::newRow("remove locked") << true << true << true
                                   << "The dashboard you are trying to remove is locked. Please unlock it first.";
    QTest::newRow("remove without rights") << true << false << false << "";
    QTest::newRow("rename without rights") << false << false << false << "";
}

// A shared dashboard's context menu acts as its tool bar does: only for those
// who may write the setup, and only while unlocked.
void TestDashboardsTree::sharedNeedsRightsAndUnlock()
{
    QFETCH(bool, remove);
    QFETCH(bool, locked);
    QFETCH(bool, rights);
    QFETCH(QString, warning);
    Dashboard *dashboard = open(QStringLiteral("Greenhouse"));
    QVERIFY(dashboard);
    dashboard->Type = 1;
    dashboard->setLocked(locked);
    // An empty permission list takes away the right to write the setup.
    if (!rights)
        store()->permissions.clear();
    a().dashboardsModified().clear();
    int const shown = m_demo->script.shown().size();
    // Both kinds of question get an approving answer in advance. If a guard failed to hold, the
    // action would go through and show up as a request, a new name or a mark for saving.
    m_demo->script.answer(QMessageBox::Yes);
    m_demo->script.answer(QDialog::Accepted, typed(QStringLiteral("Renamed")));
    if (remove)
        a().dashboardRemove();
    else
        a().dashboardRename();
    // Leaves out the boxes shown before this step, so an expected count of one means one from the
    // action.
    QList<Prompt::Shown> const boxes = m_demo->script.shown().mid(shown);
    if (warning.isEmpty()) {
        QVERIFY(boxes.isEmpty());
    } else {
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().kind, Prompt::Kind::Warning);
        // The title is fixed because the one row with a warning is a removal.
        QCOMPARE(boxes.first().title, QStringLiteral("Remove dashboard"));
        QCOMPARE(boxes.first().text, warning);
    }
    QTest::qWait(200);
    QVERIFY(service().requestsTo(QStringLiteral("^Dashboards")).isEmpty());
    QCOMPARE(dashboard->Name, QStringLiteral("Greenhouse"));
    QVERIFY(a().dashboardsModified().isEmpty());
    QVERIFY(store()->dashboards.dashboardWithId(501));
}

// Leaving a dashboard with a time-locked tile selected and opening it again:
// the tile is no longer selected, so the time bar edits the main period.
void TestDashboardsTree::reopenLetsGoOfTheSelectedTile()
{
    Dashboard *dashboard = open(QStringLiteral("Greenhouse"));
    QVERIFY(dashboard);
    DashboardItem *tile = store()->dashboardItems.dashboardItemWithId(601);
    QDateTime const now = a().maximum();
    tile->TimeLocked = true;
    tile->TimeLockedFromDateTime = now.addDays(-8);
    tile->TimeLockedTillDateTime = now.addDays(-7);
    tile->TimeLockedMinimumDateTime = a().minimum();
    tile->TimeLockedMaximumDateTime = now;
    a().from() = now.addSecs(-3600);
    a().till() = now;
    tile->select();
    // While the tile is selected, the time bar shows the tile's start and not the main one.
    QCOMPARE(a().ui().m_timeControlsFromDateTimeEdit->dateTime(), now.addDays(-8));

    QVERIFY(!a().deviceTreeItems().items().isEmpty());
    // Selecting an item of another kind is how the user leaves the dashboard.
    a().deviceTreeItems().items().first()->setSelected(true);
    QVERIFY(!a().currentDashboard());
    // Opening it again gives the same record, so a selection left behind in it would still be
    // there to find.
    QCOMPARE(open(QStringLiteral("Greenhouse")), dashboard);
    QVERIFY(!dashboard->selectedItem());
    QVERIFY(!tile->Selected);
    QCOMPARE(a().ui().m_timeControlsFromDateTimeEdit->dateTime(), now.addSecs(-3600));
    // Marks from the earlier steps are dropped, so that the last check speaks for the edit below
    // alone.
    a().dashboardItemsModified().clear();
    a().fromChanged(now.addSecs(-7200));
    QCOMPARE(a().from(), now.addSecs(-7200));
    // The tile keeps its own start although the time bar has just been edited, which shows that
    // the edit went to the main period.
    QCOMPARE(tile->TimeLockedFromDateTime, now.addDays(-8));
    QVERIFY(!a().dashboardItemsModified().contains(601));
}

// Each control of the time bar changes the period it shows: a selected
// time-locked tile's own, else the main one; the other stays as it was, and
// only a tile's change marks it for saving.
void TestDashboardsTree::timeBarEditsTheActivePeriod_data()
{
    QTest::addColumn<bool>("tileLocked");
    QTest::addColumn<QString>("action");
    // Applies to the edited period. The other period is never locked, whatever the row says.
    QTest::addColumn<bool>("periodLock"); // the lock of the edited period before the action
    QTest::addColumn<int>("fromShift");   // seconds the edited start moves
    QTest::addColumn<int>("tillShift");   // seconds the edited end moves
    QTest::addColumn<bool>("lockAfter");
    QTest::addColumn<int>("unitAfter");
    // Two owners times six actions give twelve rows with the same expected shifts, as both periods
    // must follow the same rules.
    for (bool const locked : {false, true}) {
        QByteArray const owner = locked ? "tile: " : "main: ";
        QTest::newRow(owner + "start typed") << locked << "start -600" << false << -600 << 0 << false << 2;
        // With the length locked, both ends move together. For the main period, -7200 and -3600
        // seconds from now become -7800 and -4200, so the length stays 3600 seconds.
        QTest::newRow(owner + "start typed, length locked") << locked << "start -600" << true << -600 << -600 << true << 2;
        QTest::newRow(owner + "end typed") << locked << "end +600" << false << 0 << 600 << false << 2;
        // The same rule from the other end: moving the end by +600 pulls the start along by +600.
        QTest::newRow(owner + "end typed, length locked") << locked << "end +600" << true << 600 << 600 << true << 2;
        QTest::newRow(owner + "lock on") << locked << "lock" << false << 0 << 0 << true << 2;
        // Changing the unit moves neither end; the unit alone goes from 2 to 1.
        QTest::newRow(owner + "unit hours") << locked << "unit 1" << false << 0 << 0 << false << 1;
    }
}

void TestDashboardsTree::timeBarEditsTheActivePeriod()
{
    QFETCH(bool, tileLocked);
    QFETCH(QString, action);
    QFETCH(bool, periodLock);
    QFETCH(int, fromShift);
    QFETCH(int, tillShift);
    QFETCH(bool, lockAfter);
    QFETCH(int, unitAfter);
    Dashboard *dashboard = open(QStringLiteral("Greenhouse"));
    QVERIFY(dashboard);
    DashboardItem *tile = store()->dashboardItems.dashboardItemWithId(601);
    QVERIFY(tile);
    QDateTime const now = a().maximum();
    tile->TimeLocked = tileLocked;
    tile->TimeLockedFromDateTime = now.addDays(-8);
    tile->TimeLockedTillDateTime = now.addDays(-7);
    tile->TimeLockedMinimumDateTime = a().minimum();
    tile->TimeLockedMaximumDateTime = now;
    tile->TimeLockedTimeUnit = 2;
    // The lock goes to the period under test and the other one gets false, which the check of the
    // untouched period relies on.
    tile->TimeLockedLock = tileLocked && periodLock;
    tile->TimeLockedLive = false;
    a().from() = now.addSecs(-7200);
    a().till() = now.addSecs(-3600);
    a().unit() = 2;
    a().lock() = !tileLocked && periodLock;
    a().live() = false;
    tile->select();
    // Copies of the active period's ends before the action. The expected shifts are added to
    // these, not to values that the action has already changed.
    QDateTime const from = tileLocked ? tile->TimeLockedFromDateTime : a().from();
    QDateTime const till = tileLocked ? tile->TimeLockedTillDateTime : a().till();
    // Confirms that the time bar has switched to the expected period before anything is edited.
    QCOMPARE(a().ui().m_timeControlsFromDateTimeEdit->dateTime(), from);
    a().dashboardItemsModified().clear();

    if (action == QLatin1String("start -600")) {
        a().fromChanged(from.addSecs(-600));
    } else if (action == QLatin1String("end +600")) {
        a().tillChanged(till.addSecs(600));
    } else if (action == QLatin1String("lock")) {
        a().lockClicked(true);
    } else {
        // Setting the index by program does not send the combo box's activated signal, so the slot
        // has to be called by hand on the next line.
        a().ui().m_timeControlsTimeUnitComboBox->setCurrentIndex(1);
        a().unitActivated();
    }

    struct Period
    {
        QDateTime from, till;
        bool lock;
        int unit;
    };
    // Both periods are copied into the same form, so that the references below can swap roles and
    // one set of checks serves both owners.
    Period const tileNow{tile->TimeLockedFromDateTime, tile->TimeLockedTillDateTime, tile->TimeLockedLock,
                         tile->TimeLockedTimeUnit};
    Period const mainNow{a().from(), a().till(), a().lock(), a().unit()};
    Period const &edited = tileLocked ? tileNow : mainNow;
    Period const &other = tileLocked ? mainNow : tileNow;
    QCOMPARE(edited.from, from.addSecs(fromShift));
    QCOMPARE(edited.till, till.addSecs(tillShift));
    QCOMPARE(edited.lock, lockAfter);
    QCOMPARE(edited.unit, unitAfter);
    // The untouched period must still have the values given above: the main one two hours to one
    // hour back, the tile's eight to seven days back.
    QCOMPARE(other.from, tileLocked ? now.addSecs(-7200) : now.addDays(-8));
    QCOMPARE(other.till, tileLocked ? now.addSecs(-3600) : now.addDays(-7));
    QCOMPARE(other.lock, false);
    QCOMPARE(other.unit, 2);
    // A tile's period is part of its record and is marked for saving. A change of the main period
    // must not mark the tile.
    QCOMPARE(a().dashboardItemsModified().contains(601), tileLocked);
}

// The time bar's Live off, one tile live on its own: every merged chunk
// arms the live timer again, so the tile goes on following.
void TestDashboardsTree::tileLiveOnItsOwnKeepsTicking()
{
    Dashboard *dashboard = open(QStringLiteral("Greenhouse"));
    QVERIFY(dashboard);
    DashboardItem *tile = store()->dashboardItems.dashboardItemWithId(602);
    // A time-locked tile has its own live flag, which keeps it following while the time bar's is
    // off.
    tile->TimeLocked = true;
    tile->TimeLockedLive = true;
    tile->TimeLockedFromDateTime = a().maximum().addSecs(-3600);
    tile->TimeLockedTillDateTime = a().maximum();
    a().live() = false;
    // Two rounds, because arming the timer once would not be enough: the second shows that it goes
    // on.
    for (int tick = 0; tick < 2; ++tick) {
        // Stopped at the start of each round, so a timer still running from the round before
        // cannot satisfy the check at the end.
        a().dataLiveTimer().stop();
        a().queueClear();
        a().dashboardLiveUpdateData();
        // Something must have been queued although the bar is not live, and the live tile is the
        // one to ask for it.
        QVERIFY(a().queued() > 0);
        QString const stamp = a().maximum().addSecs(60).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        // Plays the service's answer for device 105, one of those tile 602 shows, with a value one
        // minute newer than the latest time.
        QVERIFY(a().read("<R><DeviceMeasurements Id=\"105\"><DeviceMeasurement DateTime=\"" + stamp.toUtf8()
                         + "\"/></DeviceMeasurements></R>"));
        // The number of the round is the failure message, so one can see whether the first or the
        // second arming did not happen.
        QVERIFY2(a().dataLiveTimer().isActive(), qPrintable(QString::number(tick)));
    }
    a().dataLiveTimer().stop();
}

// A derived channel's recalculated span is asked for again by the shown
// dashboard that draws it.
void TestDashboardsTree::recalculatedSpanAsksTheDashboard()
{
    Dashboard *dashboard = open(QStringLiteral("Greenhouse"));
    QVERIFY(dashboard);
    auto *tile = qobject_cast<DashboardItemGraph *>(store()->dashboardItems.dashboardItemWithId(602));
    // Gives tile 602 a curve for output 0 of transformation 401. Without it the dashboard would
    // have no reason to ask for that source.
    auto *curve = new DashboardItemGraphCurveDeviceTransformationChannel(tile->Id, -1);
    curve->DeviceId = 101;
    curve->DeviceTransformationId = 401;
    curve->DeviceTransformationChannelId = 0;
    tile->addCurve(curve);
    a().live() = true;
    // Emptied after the curve was added, so what is found below was queued by reading the answer.
    a().queueClear();
    // The answer holds no values but names an updated span, 27 to 28 February. That alone must
    // lead to a new request.
    QVERIFY(a().read("<R><DeviceTransformationChannelValues DeviceTransformationId=\"401\" DeviceTransformationChannelId=\"0\""
                     " GetDateTime=\"2026-02-28 12:00:00\" UpdatedStartDateTime=\"2026-02-27 00:00:00\""
                     " UpdatedStopDateTime=\"2026-02-28 00:00:00\"></DeviceTransformationChannelValues></R>"));
    // Either form of open range counts, from a time or after one, since the point is that
    // something is asked for.
    bool asked = false;
    for (QString const &range : a().queuedRanges())
        asked = asked || range.startsWith(QLatin1String("&from=")) || range.startsWith(QLatin1String("&after="));
    QVERIFY(asked);
    bool transformation = false;
    // The range check alone could be met by another source, so the queue is also searched for this
    // transformation and output.
    for (QueuedRequest const &entry : a().transformationQueue())
        transformation = transformation || (entry.deviceTransformation && entry.deviceTransformation->Id == 401 && entry.channelId == 0);
    QVERIFY(transformation);
    a().live() = false;
    a().dataLiveTimer().stop();
}

// A tick of the live timer serves the shown dashboard before the item pages.
void TestDashboardsTree::dashboardSlotsRunFirstOnATick()
{
    // A channel of a device that the dashboard does not show.
    Device *selected = nullptr;
    // Searches for a channel whose device is none of the four shown by the dashboard's tiles. A
    // request for that device can then come from the selected channel alone. Leaving the loop at
    // the match keeps this channel selected.
    for (NavBarItem *item : a().channelTreeItems().items()) {
        item->setSelected(true);
        Device *device = nullptr;
        Channel *channel = nullptr;
        a().selectedDeviceAndChannel(&device, &channel);
        if (device && !QList<int>{101, 102, 105, 109}.contains(device->Id)) {
            selected = device;
            break;
        }
    }
    QVERIFY(selected);
    // The dashboard on the page while the channel stays selected.
    Dashboard *dashboard = store()->dashboards.dashboardWithId(501);
    // Set directly, because opening the dashboard through the tree would take the selection away
    // from the channel, and the test needs both at once.
    a().shownDashboard() = dashboard;
    QDateTime const now = a().maximum();
    a().from() = now.addSecs(-3600);
    a().till() = now;
    a().live() = true;
    store()->devices.clearData();
    a().queueClear();
    // Sends the timer's signal at once, so the connected slots run in their real order without
    // waiting for the interval.
    QVERIFY(QMetaObject::invokeMethod(&a().dataLiveTimer(), "timeout"));
    // At least one request for the dashboard and one for the channel; the order could not be
    // judged with fewer.
    QVERIFY(a().queued() >= 2);
    QueuedRequest *last = a().lastQueued();
    QVERIFY(last && last->device);
    // The channel's own live request came last.
    QCOMPARE(last->device, selected);
    a().live() = false;
    a().dataLiveTimer().stop();
    // Undone by hand, as it was set by hand and not by opening the dashboard.
    a().shownDashboard() = nullptr;
}

void TestDashboardsTree::loadsOnePerSource()
{
    Dashboard *dashboard = open(QStringLiteral("Greenhouse"));
    QVERIFY(dashboard);
    auto *locked = qobject_cast<DashboardItemGraph *>(store()->dashboardItems.dashboardItemWithId(601));
    auto *following = qobject_cast<DashboardItemGraph *>(store()->dashboardItems.dashboardItemWithId(602));
    QVERIFY(locked && following);
    // Both tiles show device 101: one time-locked to last week, one on the
    // time bar's today.
    auto *extra = new DashboardItemGraphCurveDeviceChannel(following->Id, -1);
    extra->DeviceId = 101;
    extra->DeviceChannelId = 2;
    following->addCurve(extra);
    QDateTime const now = a().maximum();
    // One tile needs eight to seven days ago, the other the last hour. A single request has to
    // cover both, so the range expected is from eight days ago until now.
    locked->TimeLocked = true;
    locked->TimeLockedFromDateTime = now.addDays(-8);
    locked->TimeLockedTillDateTime = now.addDays(-7);
    a().from() = now.addSecs(-3600);
    a().till() = now;
    store()->devices.clearData();
    a().queueClear();
    a().dashboardUpdateData(false);
    QStringList devices;
    for (QueuedRequest const &entry : a().deviceQueue())
        devices << QString::number(entry.device->Id) + entry.rangeString;
    QString const from = queryDate(now.addDays(-8));
    QString const till = queryDate(now);
    // The list of queued loads is the failure message, which shows at once whether the range or
    // the device differs.
    QVERIFY2(devices.contains(QStringLiteral("101&from=") + from + QStringLiteral("&till=") + till), qPrintable(devices.join(' ')));
    int loadsOf101 = 0;
    for (QString const &d : devices)
        loadsOf101 += d.startsWith(QLatin1String("101&"));
    QCOMPARE(loadsOf101, 1);
}

void TestDashboardsTree::liveKeys()
{
    Dashboard *dashboard = open(QStringLiteral("Greenhouse"));
    QVERIFY(dashboard);
    auto *first = qobject_cast<DashboardItemGraph *>(store()->dashboardItems.dashboardItemWithId(601));
    auto *second = qobject_cast<DashboardItemGraph *>(store()->dashboardItems.dashboardItemWithId(602));
    store()->devices.clearData();
    QDateTime const now = a().maximum();
    a().from() = now.addSecs(-3600);
    a().till() = now;
    // One combination of live flags and the number of loads it should queue. The time bar's flag
    // holds for tiles that are not time-locked, while a locked tile goes by its own.
    struct Case
    {
        bool barLive;
        bool secondLocked;
        bool secondLive;
        int loads;  // device loads asked for
    };
    // 601 shows devices 101 and 102, 602 devices 105 and 109.
    for (Case const c : {Case{true, false, false, 4}, Case{false, false, false, 0}, Case{false, true, true, 2},
                         Case{true, true, false, 2}}) {
        a().live() = c.barLive;
        second->TimeLocked = c.secondLocked;
        second->TimeLockedLive = c.secondLive;
        // The extra 750 ms check that the request is cut to the whole second: the time sent must
        // be the one that contains this moment.
        second->TimeLockedFromDateTime = now.addDays(-2).addMSecs(750);
        a().queueClear();
        a().dashboardLiveUpdateData();
        QCOMPARE(a().deviceQueue().size(), c.loads);
        for (QueuedRequest const &entry : a().deviceQueue()) {
            // A locked tile asks from its own start, two days back, and the others from the start
            // of the time bar, one hour back.
            QDateTime const expected = entry.device->Id == 105 || entry.device->Id == 109 ? (c.secondLocked ? now.addDays(-2) : now.addSecs(-3600))
                                                                                           : now.addSecs(-3600);
            // A live load has a start and no end. Going through whole seconds drops the
            // milliseconds from the expected time in the same way.
            QCOMPARE(entry.rangeString, QStringLiteral("&from=") + queryDate(QDateTime::fromSecsSinceEpoch(expected.toSecsSinceEpoch())));
        }
    }
    Q_UNUSED(first)
}

void TestDashboardsTree::dropTable_data()
{
    QTest::addColumn<QString>("kind");  // which list the dropped item comes from
    // Zero means that the item is no source of data: the drop must change nothing and must not
    // mark the tile.
    QTest::addColumn<int>("curves");    // curves added
    QTest::newRow("channel") << "channel" << 1;
    QTest::newRow("derived output") << "transformation" << 1;
    QTest::newRow("combined channel") << "combined" << 1;
    QTest::newRow("group item") << "group" << 0;
    QTest::newRow("dashboard item") << "dashboard" << 0;
}

void TestDashboardsTree::dropTable()
{
    QFETCH(QString, kind);
    QFETCH(int, curves);
    Dashboard *dashboard = open(QStringLiteral("Greenhouse"));
    QVERIFY(dashboard);
    auto *tile = qobject_cast<DashboardItemGraph *>(store()->dashboardItems.dashboardItemWithId(602));
    // The colours are given by place, so the tile has to be empty for the first dropped curve to
    // be blue.
    tile->clearCurves();
    tile->select();
    // Cleared after the tile has been emptied and selected, so that a mark can come from the drop
    // alone.
    a().dashboardItemsModified().clear();
    NavBarItem *item = nullptr;
    if (kind == QLatin1String("channel"))
        item = a().channelTreeItems().item(0);
    else if (kind == QLatin1String("transformation"))
        item = a().transformationTreeItems().item(0);
    else if (kind == QLatin1String("combined"))
        item = a().combinedTreeItems().item(0);
    else if (kind == QLatin1String("group"))
        item = a().dashboardPrivateItem();
    else
        item = dashboardItem(QStringLiteral("Greenhouse"));
    QVERIFY(item);
    a().dropped(item);
    QCOMPARE(tile->curveCount(), curves);
    // One check for both outcomes: the tile is marked exactly when a curve was added.
    QCOMPARE(a().dashboardItemsModified().contains(602), curves > 0);
    if (!curves)
        return;
    DashboardItemGraphCurve *curve = tile->curve(0);
    QCOMPARE(curve->LineColor, QColor(0, 0, 255));
    // A single dropped item colours line, symbol and fill alike, the fill at alpha 64.
    QCOMPARE(curve->SymbolColor, QColor(0, 0, 255));
    QCOMPARE(curve->FillColor, QColor(0, 0, 255, 64));
    // A new curve starts out in its own unit, without a conversion.
    QCOMPARE(curve->DisplayUnit, curve->Unit);
    if (kind == QLatin1String("channel")) {
        // The tree lists pair item and record by index, so object 0 is the channel behind the item
        // dropped above.
        Channel *channel = a().channelTreeItems().object(0);
        auto *c = dynamic_cast<DashboardItemGraphCurveDeviceChannel *>(curve);
        QVERIFY(c);
        QCOMPARE(c->DeviceChannelId, channel->ChannelId);
        QCOMPARE(c->Title, channel->Name);
        QCOMPARE(c->Unit, channel->Unit);
        // The channel item hangs below its device's item. The device is found by going up to the
        // parent and looking up that item's index.
        SetupDevice *owner = a().deviceTreeItems().object(a().deviceTreeItems().indexOf(
            qobject_cast<NavBarItem *>(item->m_parentNode.data())));
        QCOMPARE(c->DeviceId, owner->DeviceId);
    }
    if (kind == QLatin1String("transformation")) {
        DeviceTransformation *t = a().transformationTreeItems().object<0>(0);
        auto *c = dynamic_cast<DashboardItemGraphCurveDeviceTransformationChannel *>(curve);
        QVERIFY(c);
        QCOMPARE(c->DeviceTransformationId, t->Id);
        QCOMPARE(c->DeviceId, t->DeviceId);
        QCOMPARE(c->DeviceTransformationChannelId, 0);
    }
    // A second drop takes the next colour.
    a().dropped(item);
    // Dropping the same item twice gives two curves, as the drop does not look for one that is
    // already there.
    QCOMPARE(tile->curveCount(), 2);
    QCOMPARE(tile->curve(1)->LineColor, QColor(0, 170, 0));
}

void TestDashboardsTree::dropWholeDevice()
{
    Dashboard *dashboard = open(QStringLiteral("Greenhouse"));
    QVERIFY(dashboard);
    auto *tile = qobject_cast<DashboardItemGraph *>(store()->dashboardItems.dashboardItemWithId(602));
    tile->clearCurves();
    tile->select();
    NavBarItem *item = nullptr;
    SetupDevice *setupDevice = nullptr;
    Device *device = nullptr;
    // Looks for a device of Type 0 with at least one transformation, so that the drop has both raw
    // and derived channels to add. The loop ends as soon as item is set, which leaves device and
    // setupDevice at the match.
    for (int i = 0; i < a().deviceTreeItems().size() && !item; ++i) {
        setupDevice = a().deviceTreeItems().object(i);
        device = store()->devices.deviceWithId(setupDevice->DeviceId);
        if (device && device->Type == 0
            && !store()->deviceTransformations.deviceTransformationsWithDeviceIdSorted(device->Id).isEmpty())
            item = a().deviceTreeItems().item(i);
    }
    QVERIFY(item);
    // Raw channels belong to the device's type, transformations to the device itself, hence the
    // two different keys.
    QList<Channel *> const channels = store()->channels.channelsWithDeviceTypeId(device->DeviceTypeId);
    QList<DeviceTransformation *> const transformations =
        store()->deviceTransformations.deviceTransformationsWithDeviceIdSorted(device->Id);
    // One hidden derived channel is left out.
    transformations.last()->Hidden = true;
    int outputs = 0;
    // Counts outputs, not transformations, as one transformation can have several channels and
    // each becomes a curve.
    for (DeviceTransformation *t : transformations)
        outputs += t->Hidden ? 0 : t->channelCount();
    a().dashboardItemsModified().clear();
    a().dropped(item);
    QCOMPARE(tile->curveCount(), channels.size() + outputs);
    for (int i = 0; i < tile->curveCount(); ++i) {
        QCOMPARE(tile->curve(i)->LineColor, MainWindowTestAccess::dashboardColor(i));
        // Symbol and fill keep the curve defaults.
        DashboardItemGraphCurveDeviceChannel plain(0, 0);
        // Unlike the drop of a single channel, the drop of a device colours the line alone.
        QCOMPARE(tile->curve(i)->SymbolColor, plain.SymbolColor);
        QCOMPARE(tile->curve(i)->FillColor, plain.FillColor);
    }
    // The raw channels come first and in the store's order, so curve i belongs to channel i.
    // Derived curves start at index channels.size().
    for (int i = 0; i < channels.size(); ++i) {
        auto *c = dynamic_cast<DashboardItemGraphCurveDeviceChannel *>(tile->curve(i));
        QVERIFY(c);
        QCOMPARE(c->DeviceChannelId, channels.at(i)->ChannelId);
        QCOMPARE(c->DeviceId, device->Id);
    }
    QVERIFY(dynamic_cast<DashboardItemGraphCurveDeviceTransformationChannel *>(tile->curve(channels.size())) || outputs == 0);
    // However many curves were added, the tile is entered once.
    QCOMPARE(a().dashboardItemsModified(), QList<int>{602});
}

QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestDashboardsTree)
#include "test_dashboards_tree.moc"
