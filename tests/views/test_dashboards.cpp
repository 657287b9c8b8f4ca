/*
 * Tests how dashboards are saved, edited and drawn, using a full main window with a fake service
 * behind it. Changed dashboards and tiles are collected in two lists of pending Ids; a save sends
 * them by PUT, and an Id leaves its list once the reply names it and the record has not changed
 * since. init() builds a new window for each test and stops its timers, so requests go out when a
 * test asks for them. Tests that need a dashboard on the page call show(), and cleanup() takes it
 * off again before the window is destroyed.
 */
#include "demowindow.h"
#include "render.h"

#include "dashboard.h"
#include "dashboarditemgraph.h"
#include "dashboarditemgraphcurve.h"
#include "dashboarditemgraphsettingsdialog.h"
#include "dashboardrow.h"
#include "navbargroup.h"
#include "navbaritem.h"
#include "clock.h"
#include "device.h"
#include "plot.h"
#include "plotcurve.h"
#include "plotdata.h"
#include "plotmoveablemarker.h"
#include "plotwidget.h"

#include <QInputDialog>
#include <QMenu>
#include <qwt_plot_zoneitem.h>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>

// Saving, tile editing and the tile replies of the dashboards, against the
// demo organisation; the dashboard is put on the page the way opening it in
// the tree does.
class TestDashboards : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void saveBodies_data();
    void saveBodies();
    void saveAcknowledgements_data();
    void saveAcknowledgements();
    void failedSaveRunsAgain_data();
    void failedSaveRunsAgain();
    void refusedSaveWaitsForAChange_data();
    void refusedSaveWaitsForAChange();
    void editWhileSavingStaysPending();
    void saveOutlivesAnOlderSetupRead_data();
    void saveOutlivesAnOlderSetupRead();
    void addedTile();
    void addedTileTakesTheClientClock();
    void removedTile_data();
    void removedTile();
    void tileRepliesGoToTheirOwnDashboard();
    void selectionShowsTheTile();
    void heightBelongsToTheRow();
    void timeLockTakesTheTimeBar();
    void analyticsPageTakesTheMainPeriod_data();
    void analyticsPageTakesTheMainPeriod();
    void lockFlow();
    void palette_data();
    void palette();
    void drawing_data();
    void drawing();
    void reloadWithoutServiceShowsNoValues();
    void renderDashboard();

private:
    // These three go through m_demo and so are valid only between init() and cleanup().
    MainWindowTestAccess &a() { return *m_demo->access; }
    SettingsDialog *store() { return a().store(); }
    FakeService &service() { return m_demo->service; }
    void show(Dashboard *dashboard);
    // The requests of one resource since the mark, waiting for the first.
    QList<FakeRequest> requestsTo(QString const &pattern, int count = 1);
    Dashboard *sharedDashboard(bool locked);
    std::unique_ptr<DemoWindow> m_demo;
};

namespace {
// The text each PUT body starts with; the POST for a new tile has nothing else in its body.
QByteArray const declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

// Both enums travel through the test data as int and are compared or cast back in the test.
enum Edit { Rename, RowHeight, TileTitle };
// Where the record's save is when the late read is answered.
enum Save { Acknowledged, StillOut, NotSentYet };

// The HeightPercentage of the row that holds the tile, in a dashboard's XML.
int rowHeightOf(QString const &xml, int tileId)
{
    // The tile must be the first item of its row, and HeightPercentage the last attribute of the
    // row, because the pattern allows only white space between them. A row of 80 starting with
    // tile 601 gives 80; no match gives -1.
    QRegularExpression const row(
        QStringLiteral("HeightPercentage=\"(\\d+)\">\\s*<DashboardRowItem DashboardItemId=\"%1\"").arg(tileId));
    QRegularExpressionMatch const match = row.match(xml);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}
}

void TestDashboards::init()
{
    // A new window and service for each data row, so pending lists, faults and logged requests do
    // not carry over.
    m_demo = std::make_unique<DemoWindow>();
    QVERIFY(m_demo->start());
    // With the timers stopped, a later check that one is active shows that the code under test
    // started it. It also keeps saves and fetches from running on their own in the middle of a
    // test.
    a().requestTimer().stop();
    a().dashboardUpdateTimer().stop();
    a().dataUpdateTimer().stop();
    // Lets requests already under way from the start arrive first; clearing the log after that
    // makes the counts in the tests start at zero.
    QTest::qWait(100);
    service().clearRequests();
}

void TestDashboards::cleanup()
{
    // The clock source and the transfer timeout are set through static calls and would otherwise
    // stay in force for the following tests. This runs after a failed test too.
    Clock::setSource({});
    ServiceCall::setTransferTimeoutForTests(0);
    // A scroll area deletes its widget, but the dashboard belongs to the store. It is taken out
    // first so that it is not destroyed by both. The window is checked because start() may have
    // failed.
    if (m_demo && m_demo->window)
        a().ui().m_dashboardScrollArea->takeWidget();
    m_demo.reset();
}

void TestDashboards::show(Dashboard *dashboard)
{
    Ui::MainWindow &ui = a().ui();
    // setWidget() deletes the widget it replaces, so the dashboard shown before has to be taken
    // out, not just replaced.
    ui.m_dashboardScrollArea->takeWidget();
    ui.m_dashboardScrollArea->setWidget(dashboard);
    ui.m_dashboardScrollArea->setWidgetResizable(true);
    dashboard->show();
    ui.m_dashboardScrollArea->show();
    ui.m_dashboardFrame->show();
    ui.m_mainStackedWidget->setCurrentWidget(ui.m_dashboardWidget);
    // Makes the window treat this as the shown dashboard and connects its signals, without which
    // edits in the tool bar would not reach it in these tests.
    a().shownDashboard() = dashboard;
    a().dashboardConnect(dashboard);
    // Done last, once the scroll area is on the page, as the height passed on is that of the
    // scroll area.
    dashboard->setViewportHeight(ui.m_dashboardScrollArea->height());
}

QList<FakeRequest> TestDashboards::requestsTo(QString const &pattern, int count)
{
    // A timeout gives a warning and not a failure: the caller gets what has arrived and its own
    // comparison of the count fails then.
    if (!QTest::qWaitFor([&] { return service().requestsTo(pattern).size() >= count; }, 5000))
        qWarning() << "requests to" << pattern << "did not come";
    return service().requestsTo(pattern);
}

Dashboard *TestDashboards::sharedDashboard(bool locked)
{
    // A dashboard without rows, set apart from the private 501 by Type 1 and UserId -1. It is
    // added to the store directly, so it is not marked as changed.
    Dashboard *dashboard = store()->dashboards.add(900);
    dashboard->SetupId = 1;
    dashboard->Type = 1;
    dashboard->UserId = -1;
    dashboard->Name = QStringLiteral("Shared bay");
    dashboard->setLocked(locked);
    return dashboard;
}

void TestDashboards::saveBodies_data()
{
    QTest::addColumn<bool>("tiles");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("shared");
    // An empty bodyStart marks the rows in which nothing may be sent. In the others the start
    // stops after the attributes that matter, so the rest of the body is left open.
    QTest::addColumn<QByteArray>("bodyStart");
    QTest::addColumn<QByteArray>("bodyEnd");
    QTest::addColumn<bool>("acknowledged");
    QTest::newRow("private dashboard")
        << false << 501 << false
        << QByteArray(declaration + "<Dashboards><Dashboard Id=\"501\" SetupId=\"1\" Type=\"0\" UserId=\"1\" Name=\"Greenhouse\">\n")
        << QByteArray("</Dashboard>\n</Dashboards>") << true;
    // Nothing that may be written: no PUT at all, the id stays pending.
    QTest::newRow("locked shared dashboard") << false << 900 << true << QByteArray() << QByteArray() << false;
    QTest::newRow("tile of a private dashboard")
        << true << 601 << false
        << QByteArray(declaration + "<DashboardItems><DashboardItemGraph Id=\"601\" DashboardId=\"501\" Title=\"Greenhouse climate\"")
        << QByteArray("</DashboardItemGraph>\n</DashboardItems>") << true;
    // The tile itself has no lock in this row; what keeps it from being sent is the locked
    // dashboard it is moved to.
    QTest::newRow("tile of a locked shared dashboard") << true << 601 << true << QByteArray() << QByteArray() << false;
}

void TestDashboards::saveBodies()
{
    QFETCH(bool, tiles);
    QFETCH(int, id);
    QFETCH(bool, shared);
    QFETCH(QByteArray, bodyStart);
    QFETCH(QByteArray, bodyEnd);
    QFETCH(bool, acknowledged);
    if (shared) {
        sharedDashboard(true);
        // Tile 601 belongs to 501 otherwise. Pointing it at 900 makes the lock of 900 count for
        // the tile.
        store()->dashboardItems.dashboardItemWithId(601)->DashboardId = 900;
    }
    (tiles ? a().dashboardItemsModified() : a().dashboardsModified()) = {id};
    // Started by hand so that the save's effect on it can be seen: it stops when a request goes
    // out and runs on when there is nothing to send.
    a().dashboardUpdateTimer().start();
    a().dashboardSave();
    QString const resource = tiles ? QStringLiteral("DashboardItems") : QStringLiteral("Dashboards");
    if (bodyStart.isEmpty()) {
        // The timer runs on; the record goes with the first save after an
        // unlock.
        QTest::qWait(200);
        // That nothing is sent cannot be waited for, so the check comes after a fixed pause.
        QVERIFY(service().requestsTo(QLatin1Char('^') + resource + QLatin1Char('$')).isEmpty());
        QVERIFY(a().dashboardUpdateTimer().isActive());
        QCOMPARE((tiles ? a().dashboardItemsModified() : a().dashboardsModified()), QList<int>{id});
        return;
    }
    // No further save starts while the PUT is out; the timer comes back with the answer.
    QVERIFY(!a().dashboardUpdateTimer().isActive());
    QList<FakeRequest> const sent = requestsTo(QLatin1Char('^') + resource + QLatin1Char('$'));
    QCOMPARE(sent.size(), 1);
    FakeRequest const &put = sent.first();
    QCOMPARE(put.method, QByteArray("PUT"));
    QCOMPARE(put.path, QStringLiteral("/v1/demo/") + resource);
    // The query holds the application key and nothing else. Who is saving travels in the basic
    // credentials, whose presence is checked below, not their content.
    QCOMPARE(put.rawQuery, QStringLiteral("app_key=test-application-key"));
    QCOMPARE(put.header("Content-Type"), QByteArray("application/octet-stream"));
    QVERIFY(put.header("X-Request-ID").isEmpty());
    QString user, password;
    QVERIFY(put.basicCredentials(&user, &password));
    QVERIFY2(put.body.startsWith(bodyStart), put.body.constData());
    QVERIFY2(put.body.endsWith(bodyEnd), put.body.constData());
    // The answer restarts the timer; only what it names leaves the list.
    QVERIFY(QTest::qWaitFor([&] { return a().dashboardUpdateTimer().isActive(); }, 5000));
    QList<int> const &pending = tiles ? a().dashboardItemsModified() : a().dashboardsModified();
    QCOMPARE(pending.contains(id), !acknowledged);
}

void TestDashboards::saveAcknowledgements_data()
{
    QTest::addColumn<QByteArray>("reply");
    // The two list columns hold what is still pending after the reply. The test starts from 5, 7,
    // 8 and 11, 12, so a reply naming 5 and 8 leaves 7.
    QTest::addColumn<QList<int>>("dashboards");
    QTest::addColumn<QList<int>>("tiles");
    QList<int> const allDashboards{5, 7, 8};
    QList<int> const allTiles{11, 12};
    QTest::newRow("two dashboards named") << QByteArray("<DashboardsPut><Dashboard Id=\"5\"/><Dashboard Id=\"8\"/></DashboardsPut>")
                                          << QList<int>{7} << allTiles;
    // An Id that is not pending is passed over and must not remove any other.
    QTest::newRow("id not pending") << QByteArray("<DashboardsPut><Dashboard Id=\"99\"/></DashboardsPut>") << allDashboards << allTiles;
    QTest::newRow("dashboard without id") << QByteArray("<DashboardsPut><Dashboard Name=\"x\"/></DashboardsPut>") << allDashboards
                                          << allTiles;
    QTest::newRow("tile named") << QByteArray("<DashboardItemsPut><DashboardItem Id=\"12\"/></DashboardItemsPut>") << allDashboards
                                << QList<int>{11};
    QTest::newRow("tile with an empty id") << QByteArray("<DashboardItemsPut><DashboardItem Id=\"\"/></DashboardItemsPut>")
                                           << allDashboards << allTiles;
    // Tile 12 is pending, but a tile element counts only inside the wrapper for tiles, so it
    // stays.
    QTest::newRow("tile outside its wrapper") << QByteArray("<DashboardsPut><DashboardItem Id=\"12\"/></DashboardsPut>")
                                              << allDashboards << allTiles;
}

void TestDashboards::saveAcknowledgements()
{
    QFETCH(QByteArray, reply);
    QFETCH(QList<int>, dashboards);
    QFETCH(QList<int>, tiles);
    a().dashboardsModified() = {5, 7, 8};
    a().dashboardItemsModified() = {11, 12};
    // The reply is read without a request before it, so the reader alone decides what leaves the
    // lists.
    QVERIFY(a().read("<QuorvaneReply>" + reply + "</QuorvaneReply>"));
    QCOMPARE(a().dashboardsModified(), dashboards);
    QCOMPARE(a().dashboardItemsModified(), tiles);
    // init() stopped the timer, so reading the reply has started it, also in the rows where
    // nothing was acknowledged.
    QVERIFY(a().dashboardUpdateTimer().isActive());
}

void TestDashboards::failedSaveRunsAgain_data()
{
    QTest::addColumn<int>("fault");
    // The first three faults break the reply itself, the fourth holds it back altogether and the
    // last is an error status. In all of them the change has to stay pending.
    QTest::newRow("not xml") << int(FakeFault::NotXml);
    QTest::newRow("cut in half") << int(FakeFault::Truncate);
    QTest::newRow("connection closed") << int(FakeFault::CloseMidBody);
    QTest::newRow("no answer") << int(FakeFault::NeverAnswer);
    QTest::newRow("server error") << int(FakeFault::ServerError);
}

void TestDashboards::failedSaveRunsAgain()
{
    QFETCH(int, fault);
    // Ends the call that gets no answer after 300 ms, well inside the 5 seconds waited below.
    ServiceCall::setTransferTimeoutForTests(300);
    FakeFault spoil;
    spoil.kind = FakeFault::Kind(fault);
    // Spoils one request only, so the second save meets a service that answers normally.
    spoil.times = 1;
    service().setFault(QStringLiteral(".*/DashboardItems$"), spoil);
    a().dashboardItemsModified() = {601};
    a().dashboardSave();
    QVERIFY(!a().dashboardUpdateTimer().isActive());
    // The running timer is the sign that the failed call has ended. The Id must still be pending
    // then, or the change would be lost.
    QVERIFY(QTest::qWaitFor([&] { return a().dashboardUpdateTimer().isActive(); }, 5000));
    QCOMPARE(a().dashboardItemsModified(), QList<int>{601});
    // The next round sends it again and this time it is taken.
    a().dashboardSave();
    // The count includes the spoiled request: one failed and one taken.
    QCOMPARE(requestsTo(QStringLiteral("^DashboardItems$"), 2).size(), 2);
    QVERIFY(QTest::qWaitFor([&] { return a().dashboardItemsModified().isEmpty(); }, 5000));
}

void TestDashboards::refusedSaveWaitsForAChange_data()
{
    QTest::addColumn<int>("status");
    // Status 200 covers a refusal told only by the content of the reply, 403 one told by the
    // status.
    QTest::newRow("error element") << 200;
    QTest::newRow("forbidden") << 403;
}

// A refusal (an Error element, or a 4xx status) parks the tile as it was
// sent; a server error does not (failedSaveRunsAgain).
void TestDashboards::refusedSaveWaitsForAChange()
{
    QFETCH(int, status);
    // Refuses the tile until its body carries the corrected title, so one handler serves the
    // refusal and the later acceptance.
    service().on("PUT", QStringLiteral("DashboardItems"), [status](FakeRequest const &r, QRegularExpressionMatch const &) {
        if (!r.body.contains("Title=\"Climate, corrected\""))
            return FakeService::error(status, QStringLiteral("Tile 601 may not be changed."), r.path);
        return FakeService::ok(FakeService::reply(QStringLiteral("DashboardItemsPut"),
                                                  "<DashboardItem Id=\"601\"></DashboardItem>"));
    });
    // The refusal opens a message box; its answer is set beforehand because the box appears while
    // the test waits for the reply.
    m_demo->script.answer(QMessageBox::Ok);
    a().dashboardItemsModified() = {601};
    a().dashboardSave();
    QVERIFY(QTest::qWaitFor([&] { return a().dashboardUpdateTimer().isActive(); }, 5000));
    // Refused does not mean settled: the Id stays in the list although the tile is not sent again
    // for now.
    QCOMPARE(a().dashboardItemsModified(), QList<int>{601});
    int errors = 0;
    // Counts the prompts by title, so the check is that the user is told about the refusal exactly
    // once.
    for (Prompt::Shown const &shown : m_demo->script.shown())
        errors += shown.title == QLatin1String("Quorvane Webservice Error");
    QCOMPARE(errors, 1);
    // As it stands it is not sent again.
    a().dashboardSave();
    // Two more saves with the tile unchanged. After the pause the log must still hold the one
    // request from before.
    a().dashboardSave();
    QTest::qWait(200);
    QCOMPARE(service().requestsTo(QStringLiteral("^DashboardItems$")).size(), 1);
    // The timer keeps running although the refused tile holds back the save, so later changes are
    // still picked up.
    QVERIFY(a().dashboardUpdateTimer().isActive());
    // Changed, it goes out again.
    store()->dashboardItems.dashboardItemWithId(601)->Title = QStringLiteral("Climate, corrected");
    a().dashboardSave();
    QList<FakeRequest> const sent = requestsTo(QStringLiteral("^DashboardItems$"), 2);
    QCOMPARE(sent.size(), 2);
    // The new title makes the tile differ from what was refused, which is what lets it out again.
    QVERIFY(sent.last().body.contains("Title=\"Climate, corrected\""));
    QVERIFY(QTest::qWaitFor([&] { return a().dashboardItemsModified().isEmpty(); }, 5000));
}

void TestDashboards::editWhileSavingStaysPending()
{
    // The answer is held back for 300 ms, once, which leaves time for an edit while the PUT is
    // out.
    service().setFault(QStringLiteral(".*/DashboardItems$"), FakeFault{FakeFault::Delay, 300, 1});
    a().dashboardItemsModified() = {601};
    a().dashboardSave();
    // Waits until the service has the request. The body is fixed by then and still carries the old
    // title, so the edit that follows is not part of it.
    QCOMPARE(requestsTo(QStringLiteral("^DashboardItems$")).size(), 1);
    store()->dashboardItems.dashboardItemWithId(601)->Title = QStringLiteral("Typed on");
    QVERIFY(QTest::qWaitFor([&] { return a().dashboardUpdateTimer().isActive(); }, 5000));
    // The reply acknowledges 601, but what was sent is no longer what the tile holds. Dropping the
    // Id here would lose the edit.
    QCOMPARE(a().dashboardItemsModified(), QList<int>{601});
    a().dashboardSave();
    QList<FakeRequest> const sent = requestsTo(QStringLiteral("^DashboardItems$"), 2);
    QVERIFY(sent.last().body.contains("Title=\"Typed on\""));
    QVERIFY(QTest::qWaitFor([&] { return a().dashboardItemsModified().isEmpty(); }, 5000));
}

void TestDashboards::saveOutlivesAnOlderSetupRead_data()
{
    QTest::addColumn<int>("edit");
    QTest::addColumn<int>("save");
    // Three kinds of edit times three states of the PUT give nine rows.
    for (Save save : {Acknowledged, StillOut, NotSentYet}) {
        QString const put = save == Acknowledged ? QStringLiteral("PUT acknowledged")
                            : save == StillOut   ? QStringLiteral("PUT still out")
                                                 : QStringLiteral("PUT not sent yet");
        QTest::newRow(qPrintable(QStringLiteral("dashboard renamed, ") + put)) << int(Rename) << int(save);
        QTest::newRow(qPrintable(QStringLiteral("row height changed, ") + put)) << int(RowHeight) << int(save);
        QTest::newRow(qPrintable(QStringLiteral("tile title changed, ") + put)) << int(TileTitle) << int(save);
    }
}

// The setup's dashboards and tiles are read again, read by the service at
// once and answered late; meanwhile a dashboard or tile is edited and its
// PUT taken, still out or not sent yet. The late answer puts no old value
// back: the store and the tree keep the edit, and no save sends the old
// value.
void TestDashboards::saveOutlivesAnOlderSetupRead()
{
    QFETCH(int, edit);
    // The save column decides how far the PUT has come when the delayed read is answered.
    QFETCH(int, save);
    NavBarItem *entry = nullptr;
    for (NavBarItem *item : a().dashboardTreeItems().items())
        if (item->m_textLabel->text() == QLatin1String("Greenhouse"))
            entry = item;
    QVERIFY(entry);
    // Selected through the tree here and not with show(), so that the window's own current
    // dashboard is set; the rename and the reload work on that.
    entry->setSelected(true);
    Dashboard *greenhouse = store()->dashboards.dashboardWithId(501);
    QVERIFY(greenhouse);
    QCOMPARE(a().currentDashboard(), greenhouse);
    DashboardItem *climate = store()->dashboardItems.dashboardItemWithId(601);
    DashboardItem *sapFlow = store()->dashboardItems.dashboardItemWithId(602);
    QVERIFY(climate && sapFlow);

    bool const tiles = edit == TileTitle;
    QString const resource = tiles ? QStringLiteral("DashboardItems") : QStringLiteral("Dashboards");
    // The title is a field of tile 602. The name and the row height are both part of dashboard
    // 501, so these two edits mark and send the dashboard.
    int const id = tiles ? 602 : 501;
    auto puts = [&] {
        QList<FakeRequest> sent;
        // The delayed read uses the same resource as the save, so the log is narrowed to the PUT
        // requests.
        for (FakeRequest const &request : service().requestsTo(QLatin1Char('^') + resource + QLatin1Char('$')))
            if (request.method == "PUT")
                sent << request;
        return sent;
    };
    // The return type is spelled out as a reference. Without it the lambda would return a copy and
    // the assignment further down would not reach the pending list.
    auto modified = [&]() -> QList<int> & { return tiles ? a().dashboardItemsModified() : a().dashboardsModified(); };

    // Each delay of 4 seconds applies to one request and is used up by the read that follows. A
    // later PUT is answered without delay unless another fault is set for it.
    service().setFault(QStringLiteral(".*/DashboardItems$"), FakeFault{FakeFault::Delay, 4000, 1});
    service().setFault(QStringLiteral(".*/Dashboards$"), FakeFault{FakeFault::Delay, 4000, 1});
    // The setup chosen again, as after a load that broke off: read anew.
    store()->loadedSetupIds.removeAll(1);
    a().setupActivated();
    // The edit may begin only when both reads have reached the service, as their answers then hold
    // the values from before the edit.
    QTRY_VERIFY_WITH_TIMEOUT(!service().requestsTo(QStringLiteral("^Dashboards$")).isEmpty()
                                 && !service().requestsTo(QStringLiteral("^DashboardItems$")).isEmpty(),
                             10000);
    QVERIFY(store()->setupLoading);
    // Set after the reads have come in, so it applies to the PUT: held for 8 seconds, it is still
    // out when the reads are answered after 4.
    if (save == StillOut)
        service().setFault(QStringLiteral(".*/") + resource + QLatin1Char('$'), FakeFault{FakeFault::Delay, 8000, 1});

    switch (Edit(edit)) {
    case Rename:
        // The answer carries a function that fills in the new name while the dialog is open,
        // before it is accepted.
        m_demo->script.answer(QDialog::Accepted, [](QDialog *dialog) {
            if (auto *input = qobject_cast<QInputDialog *>(dialog))
                input->setTextValue(QStringLiteral("Greenhouse north"));
        });
        a().dashboardRename();
        break;
    case RowHeight:
        // The tool bar edits the selected tile, so the selection has to come first. The height
        // goes to the row of the tile.
        climate->select();
        a().ui().m_dashboardHeightSpinBox->setValue(80);
        break;
    case TileTitle:
        sapFlow->select();
        a().ui().m_dashboardTitleLineEdit->setText(QStringLiteral("Sap flow and light"));
        break;
    }
    // Exactly one Id is marked, and it is the one whose PUT is followed below.
    QCOMPARE(modified(), QList<int>{id});
    if (save != NotSentYet) {
        // Saved directly, not left to the timer, and then awaited until the service has received
        // it.
        a().dashboardSave();
        QTRY_COMPARE_WITH_TIMEOUT(puts().size(), 1, 5000);
    }
    if (save == Acknowledged)
        QTRY_VERIFY_WITH_TIMEOUT(modified().isEmpty(), 5000);
    // The late answers are still to come.
    QVERIFY(store()->setupLoading);

    // What the client holds of the record, and what a body or the service
    // holds of it, as the value the edit changed.
    auto heldValue = [&]() -> QString {
        // The record is looked up in the store at each call, so the value is the one held after
        // the late answer has been read.
        switch (Edit(edit)) {
        case Rename:
            return store()->dashboards.dashboardWithId(501)->Name;
        case RowHeight:
            return QString::number(store()->dashboards.dashboardWithId(501)->itemRow(climate)->HeightPercentage);
        case TileTitle:
            return store()->dashboardItems.dashboardItemWithId(602)->Title;
        }
        return QString();
    };
    auto xmlValue = [&](QString const &xml) -> QString {
        if (edit == RowHeight)
            return QString::number(rowHeightOf(xml, 601));
        // The character class keeps the match inside the opening tag of the record with this Id.
        // Without a match the result is an empty text, which differs from any edited value and
        // fails the comparison.
        QRegularExpression const attribute(
            QStringLiteral("<%1 Id=\"%2\"[^>]* %3=\"([^\"]*)\"")
                .arg(tiles ? QStringLiteral("DashboardItemGraph") : QStringLiteral("Dashboard"))
                .arg(id)
                .arg(tiles ? QStringLiteral("Title") : QStringLiteral("Name")));
        return attribute.match(xml).captured(1);
    };
    QString const edited = edit == Rename      ? QStringLiteral("Greenhouse north")
                           : edit == RowHeight ? QStringLiteral("80")
                                               : QStringLiteral("Sap flow and light");

    // Loading ends once the delayed answers have been read; from here on an old value would show
    // in the store or the tree.
    QTRY_VERIFY_WITH_TIMEOUT(!store()->setupLoading, 15000);
    if (save == NotSentYet)
        QVERIFY(puts().isEmpty());
    // The setup must still be the chosen one after the reload, and dashboard 501 still be in the
    // store.
    QCOMPARE(a().currentSetupId(), 1);
    QVERIFY(store()->dashboards.dashboardWithId(501));
    QCOMPARE(heldValue(), edited);
    QStringList labels;
    for (NavBarItem *item : a().dashboardTreeItems().items())
        labels << item->m_textLabel->text();
    // Only the rename changes the label in the tree. After the other two edits the old label has
    // to be there as before.
    QVERIFY2(labels.contains(edit == Rename ? QStringLiteral("Greenhouse north") : QStringLiteral("Greenhouse")),
             qPrintable(labels.join(QLatin1String(", "))));
    if (edit == Rename)
        QVERIFY2(!labels.contains(QStringLiteral("Greenhouse")), qPrintable(labels.join(QLatin1String(", "))));

    // Every save of the record so far has ended.
    QTRY_VERIFY_WITH_TIMEOUT(modified().isEmpty() && a().dashboardUpdateTimer().isActive(), 15000);
    // Checked again after the PUT has ended, since its reply is a second chance for an old value
    // to come back.
    QCOMPARE(heldValue(), edited);
    // The next save of the record carries the edit.
    int const before = puts().size();
    // Marks the record once more although nothing is pending, to see the body the client would
    // send now.
    modified() = {id};
    a().dashboardSave();
    QTRY_VERIFY_WITH_TIMEOUT(puts().size() > before, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(modified().isEmpty(), 5000);
    // Goes through all PUTs since the start of the test, so an old value sent in between would be
    // found as well.
    for (FakeRequest const &put : puts())
        QCOMPARE(xmlValue(QString::fromUtf8(put.body)), edited);
    // Last, what the service has stored is compared, not just what was sent to it.
    FakeOrganisation::Record const *saved = service().organisation.record(resource, id);
    QVERIFY(saved);
    QCOMPARE(xmlValue(saved->xml), edited);
}

void TestDashboards::addedTile()
{
    Dashboard *dashboard = store()->dashboards.dashboardWithId(501);
    QVERIFY(dashboard);
    show(dashboard);
    int const rows = dashboard->rowCount();
    // Emptied so that the later comparison shows only what adding the tile has marked.
    a().dashboardsModified().clear();
    a().ui().m_dashboardAddItemToolButton->click();
    QList<FakeRequest> const sent = requestsTo(QStringLiteral("^DashboardItems$"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().method, QByteArray("POST"));
    // The dashboard and the kind of tile are given in the query alone; the body has no content
    // besides the declaration.
    QCOMPARE(sent.first().rawQuery, QStringLiteral("dashboardId=501&dashboardItemType=0&app_key=test-application-key"));
    QCOMPARE(sent.first().body, declaration);
    QVERIFY(QTest::qWaitFor([&] { return dashboard->rowCount() == rows + 1; }, 5000));
    auto *tile = qobject_cast<DashboardItemGraph *>(dashboard->selectedItem());
    QVERIFY(tile);
    // The row count from before the click is the index of the new last row. The tile sits there
    // alone.
    QCOMPARE(dashboard->row(rows)->items(), QList<DashboardItem *>{tile});
    QVERIFY(store()->dashboardItems.dashboardItemWithId(tile->Id) == tile);
    QCOMPARE(tile->TimeLockedMinimumDateTime, QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    // The upper limit is the time of adding, so it is compared with a tolerance of a minute.
    QVERIFY(qAbs(tile->TimeLockedMaximumDateTime.secsTo(QDateTime::currentDateTime())) < 60);
    // The new row is part of the dashboard, so it is 501 that has to be saved. The service already
    // knows the tile from the POST.
    QCOMPARE(a().dashboardsModified(), QList<int>{501});
    QVERIFY(a().ui().m_dashboardRemoveItemToolButton->isEnabled());
    QVERIFY(a().ui().m_dashboardTitleLineEdit->isVisibleTo(a().ui().m_dashboardFrame));
    // Wired like the tiles that came with the setup.
    tile->setDayNightEnabled(true);
    // Emitted by hand to show that the signal of a tile added later is connected: the tile has to
    // appear among the pending ones.
    emit tile->graphModified();
    QVERIFY(a().dashboardItemsModified().contains(tile->Id));
    // The scroll range grows only after the layout has been worked out, so the move to the bottom
    // is waited for.
    QVERIFY(QTest::qWaitFor(
        [&] { return a().ui().m_dashboardScrollArea->verticalScrollBar()->value()
                     == a().ui().m_dashboardScrollArea->verticalScrollBar()->maximum(); }, 2000));
}

// A new tile of a running setup ends its own period at the client's time,
// in whole seconds, as the setup's activation does for the time bar.
void TestDashboards::addedTileTakesTheClientClock()
{
    Dashboard *dashboard = store()->dashboards.dashboardWithId(501);
    QVERIFY(dashboard);
    show(dashboard);
    int const rows = dashboard->rowCount();
    // 3 days and 250 ms, that is 259200250 ms. Three days lie far outside the tolerance of 60
    // seconds, so a tile using the machine's own time fails the test.
    qint64 const ahead = 3 * 86400 * qint64(1000) + 250;
    // ahead is captured by value because the source is still in place after this function returns,
    // until cleanup() removes it.
    Clock::setSource([ahead] { return QDateTime::currentMSecsSinceEpoch() + ahead; });
    a().ui().m_dashboardAddItemToolButton->click();
    QVERIFY(QTest::qWaitFor([&] { return dashboard->rowCount() == rows + 1; }, 5000));
    auto *tile = qobject_cast<DashboardItemGraph *>(dashboard->selectedItem());
    QVERIFY(tile);
    // The expected time is made from the machine's clock and the same offset, independently of the
    // Clock class.
    QDateTime const clock = QDateTime::currentDateTime().addMSecs(ahead);
    QVERIFY2(qAbs(tile->TimeLockedMaximumDateTime.secsTo(clock)) < 60,
             qPrintable(tile->TimeLockedMaximumDateTime.toString(Qt::ISODateWithMs)));
    // The time is cut to whole seconds, although the source counts in milliseconds.
    QCOMPARE(tile->TimeLockedMaximumDateTime.time().msec(), 0);
}

void TestDashboards::removedTile_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("yes") << int(QMessageBox::Yes);
    QTest::newRow("no") << int(QMessageBox::No);
}

void TestDashboards::removedTile()
{
    QFETCH(int, answer);
    Dashboard *dashboard = store()->dashboards.dashboardWithId(501);
    show(dashboard);
    DashboardItem *tile = store()->dashboardItems.dashboardItemWithId(601);
    // The button removes the selected tile, so one has to be selected first.
    tile->select();
    QCOMPARE(dashboard->selectedItem(), tile);
    int const rows = dashboard->rowCount();
    a().dashboardsModified().clear();
    // Given before the click, because the question is asked and answered while the click is being
    // handled.
    m_demo->script.answer(answer);
    a().ui().m_dashboardRemoveItemToolButton->click();
    QVERIFY(!m_demo->script.shown().isEmpty());
    Prompt::Shown const &asked = m_demo->script.shown().last();
    QCOMPARE(asked.kind, Prompt::Kind::Question);
    QCOMPARE(asked.title, QStringLiteral("Remove dashboard item"));
    QCOMPARE(asked.text, QStringLiteral("Are you sure you want to remove the selected dashboard item?"));
    // No is the default, so confirming with the Enter key alone keeps the tile.
    QCOMPARE(asked.defaultButton, QMessageBox::No);
    if (answer == QMessageBox::No) {
        QTest::qWait(200);
        // After No, neither a DELETE is sent nor a row lost; the pause gives an unwanted request
        // time to show up.
        QVERIFY(service().requestsTo(QStringLiteral("^DashboardItems/")).isEmpty());
        QCOMPARE(dashboard->rowCount(), rows);
        return;
    }
    QList<FakeRequest> const sent = requestsTo(QStringLiteral("^DashboardItems/601$"));
    QCOMPARE(sent.first().method, QByteArray("DELETE"));
    QCOMPARE(sent.first().rawQuery, QStringLiteral("app_key=test-application-key"));
    // The tile stays until the answer; its row goes with it.
    QVERIFY(QTest::qWaitFor([&] { return !store()->dashboardItems.dashboardItemWithId(601); }, 5000));
    QCOMPARE(dashboard->rowCount(), rows - 1);
    // The tile has left the store, so the pointer is only compared here and must not be followed.
    QVERIFY(!dashboard->items().contains(tile));
    QCOMPARE(a().dashboardsModified(), QList<int>{501});
    // With the tile its selection is gone too, so the tool bar has nothing left to edit or remove.
    QVERIFY(!a().ui().m_dashboardRemoveItemToolButton->isEnabled());
    QVERIFY(!a().ui().m_dashboardTitleLineEdit->isVisibleTo(a().ui().m_dashboardFrame));
}

// The user opened another dashboard while the add and the remove were under
// way: each reply changes the dashboard it names, which is saved.
void TestDashboards::tileRepliesGoToTheirOwnDashboard()
{
    Dashboard *greenhouse = store()->dashboards.dashboardWithId(501);
    // A second dashboard without tiles. It is the one on the page while both replies name tiles of
    // 501.
    Dashboard *other = store()->dashboards.add(910);
    other->SetupId = 1;
    other->Type = 0;
    other->Name = QStringLiteral("Other bay");
    show(other);
    int const rows = greenhouse->rowCount();
    a().dashboardsModified().clear();
    // The reply is read directly, as if it came in after the user had moved on. Its DashboardId,
    // not the page shown, decides where the tile goes.
    QVERIFY(a().read("<QuorvaneReply><DashboardItemsPost><DashboardItemGraph Id=\"650\" DashboardId=\"501\" Title=\"New tile\">"
                     "</DashboardItemGraph></DashboardItemsPost></QuorvaneReply>"));
    DashboardItem *added = store()->dashboardItems.dashboardItemWithId(650);
    QVERIFY(added);
    QCOMPARE(greenhouse->rowCount(), rows + 1);
    QVERIFY(greenhouse->items().contains(added));
    // The shown dashboard gets neither a row nor a selection from a tile that belongs elsewhere.
    QCOMPARE(other->rowCount(), 0);
    QVERIFY(!other->selectedItem());
    QCOMPARE(a().dashboardsModified(), QList<int>{501});

    // 601 has a row of its own in 501: the row goes, and 501 is marked.
    a().dashboardsModified().clear();
    QVERIFY(a().read("<QuorvaneReply><DashboardItemsDelete><DashboardItem Id=\"601\"></DashboardItem></DashboardItemsDelete>"
                     "</QuorvaneReply>"));
    QVERIFY(!store()->dashboardItems.dashboardItemWithId(601));
    // One row was added for 650 and one removed with 601, so the count is back at its first value.
    QCOMPARE(greenhouse->rowCount(), rows);
    for (int i = 0; i < greenhouse->rowCount(); ++i)
        QVERIFY(!greenhouse->row(i)->items().isEmpty());
    QCOMPARE(a().dashboardsModified(), QList<int>{501});
    QCOMPARE(other->rowCount(), 0);
}

void TestDashboards::selectionShowsTheTile()
{
    Dashboard *dashboard = store()->dashboards.dashboardWithId(501);
    show(dashboard);
    DashboardItem *tile = store()->dashboardItems.dashboardItemWithId(602);
    // Both lists are emptied before the tile is selected, so what they hold afterwards comes from
    // the selection.
    a().dashboardItemsModified().clear();
    a().dashboardsModified().clear();
    tile->select();
    Ui::MainWindow &ui = a().ui();
    QCOMPARE(ui.m_dashboardTitleLineEdit->text(), QStringLiteral("Sap flow and radiation"));
    // 50 is the height of the row that holds tile 602; the box shows the row's value.
    QCOMPARE(ui.m_dashboardHeightSpinBox->value(), 50);
    // Showing the row's height and the title is no edit: nothing is marked.
    QVERIFY(a().dashboardsModified().isEmpty());
    QVERIFY(a().dashboardItemsModified().isEmpty());
    ui.m_dashboardTitleLineEdit->clear();
    // Typed key by key, so the title changes with every character. The tile is still listed just
    // once at the end.
    QTest::keyClicks(ui.m_dashboardTitleLineEdit, QStringLiteral("Sap flowed"));
    QCOMPARE(tile->Title, QStringLiteral("Sap flowed"));
    QCOMPARE(tile->m_titleLabel->text(), QStringLiteral("Sap flowed"));
    QCOMPARE(a().dashboardItemsModified(), QList<int>{602});
}

void TestDashboards::heightBelongsToTheRow()
{
    Dashboard *dashboard = store()->dashboards.dashboardWithId(501);
    show(dashboard);
    DashboardItem *first = store()->dashboardItems.dashboardItemWithId(601);
    DashboardItem *second = store()->dashboardItems.dashboardItemWithId(602);
    // Both tiles in one row.
    dashboard->takeItem(second);
    // Row 0, position 1, which is beside tile 601. The tile is taken out of its old row first so
    // that it is in one row only.
    dashboard->insertItem(second, 0, 1);
    QCOMPARE(dashboard->itemRow(first), dashboard->itemRow(second));
    first->select();
    a().dashboardsModified().clear();
    a().dashboardItemsModified().clear();
    a().ui().m_dashboardHeightSpinBox->setValue(200);
    DashboardRow *row = dashboard->itemRow(first);
    QCOMPARE(row->HeightPercentage, 200);
    // The percentage is applied to the available height in whole numbers, multiplying before
    // dividing: 200 percent of 455 gives 910, and 50 percent would give 227.
    int const height = 200 * row->AvailableHeight / 100;
    QCOMPARE(first->minimumHeight(), height);
    // The second tile was not selected, yet it follows the new height because it shares the row.
    QCOMPARE(second->maximumHeight(), height);
    // The height is stored with the row, so the dashboard is marked and neither tile is.
    QCOMPARE(a().dashboardsModified(), QList<int>{501});
    QVERIFY(a().dashboardItemsModified().isEmpty());
}

void TestDashboards::timeLockTakesTheTimeBar()
{
    Dashboard *dashboard = store()->dashboards.dashboardWithId(501);
    show(dashboard);
    DashboardItem *tile = store()->dashboardItems.dashboardItemWithId(601);
    // Values of an earlier lock, one day in February 2025. The click must replace them with those
    // of the time bar.
    tile->TimeLockedFromDateTime = QDateTime(QDate(2025, 2, 1), QTime(0, 0));
    tile->TimeLockedTillDateTime = QDateTime(QDate(2025, 2, 2), QTime(0, 0));
    tile->select();
    // Ends at the upper limit of the time bar and starts two hours before it, with the current
    // time ten minutes into the period.
    QDateTime const till = a().maximum();
    QDateTime const from = till.addSecs(-7200);
    a().from() = from;
    a().till() = till;
    a().current() = from.addSecs(600);
    a().unit() = 1;
    a().lock() = true;
    a().dashboardItemsModified().clear();
    // Locking copies the whole state of the time bar into the tile: period, current time, limits,
    // unit and lock. The checks below go through them one after the other.
    a().ui().m_dashboardTimeLockToolButton->click();
    QVERIFY(tile->TimeLocked);
    QVERIFY(tile->m_timeLockedLabel->isVisibleTo(tile));
    QCOMPARE(tile->TimeLockedFromDateTime, from);
    QCOMPARE(tile->TimeLockedTillDateTime, till);
    QCOMPARE(tile->TimeLockedCurrentDateTime, from.addSecs(600));
    QCOMPARE(tile->TimeLockedMaximumDateTime, a().maximum());
    QCOMPARE(tile->TimeLockedMinimumDateTime, a().minimum());
    QCOMPARE(tile->TimeLockedTimeUnit, 1);
    QVERIFY(tile->TimeLockedLock);
    QCOMPARE(a().dashboardItemsModified(), QList<int>{601});
    // Off again: the tile's own values stay, no longer used.
    a().ui().m_dashboardTimeLockToolButton->click();
    QVERIFY(!tile->TimeLocked);
    QVERIFY(!tile->m_timeLockedLabel->isVisibleTo(tile));
    QCOMPARE(tile->TimeLockedFromDateTime, from);
}

// An analytics page reads the main period. Chosen after a dashboard whose
// selected tile has its own period, it takes the time bar back from the
// tile: the bar shows and edits the main period, Live acts on it, and the
// tile keeps its own period, not marked for a save.
void TestDashboards::analyticsPageTakesTheMainPeriod_data()
{
    QTest::addColumn<QString>("page");
    // One row per page, named by the label under which its entry is found in the tree.
    for (char const *page : {"Server", "Database", "API", "Clicks"})
        QTest::newRow(page) << QString::fromLatin1(page);
}

void TestDashboards::analyticsPageTakesTheMainPeriod()
{
    QFETCH(QString, page);
    Dashboard *dashboard = store()->dashboards.dashboardWithId(501);
    NavBarItem *dashboardEntry = nullptr;
    // The list pairs entries and dashboards by index, so the entry is found through the dashboard
    // and not through its label.
    for (int i = 0; i < a().dashboardTreeItems().size(); ++i)
        if (a().dashboardTreeItems().object(i) == dashboard)
            dashboardEntry = a().dashboardTreeItems().item(i);
    QVERIFY(dashboardEntry);
    NavBarItem *pageEntry = nullptr;
    for (NavBarItem *item : a().analyticsGroup()->findChildren<NavBarItem *>())
        if (item->m_textLabel->text() == page)
            pageEntry = item;
    QVERIFY(pageEntry);

    QDateTime const mainTill = a().maximum();
    // The main period is the last day up to the upper limit, the tile's is a day in February 2025.
    // As the two differ, the bar shows which of them it is editing.
    QDateTime const mainFrom = mainTill.addDays(-1);
    a().from() = mainFrom;
    a().till() = mainTill;
    a().current() = QDateTime();
    a().lock() = false;
    a().live() = false;
    DashboardItem *tile = store()->dashboardItems.dashboardItemWithId(601);
    QDateTime const tileFrom(QDate(2025, 2, 1), QTime(0, 0));
    QDateTime const tileTill(QDate(2025, 2, 2), QTime(0, 0));
    // The fields are set directly, without the lock button, which gives the tile fixed values that
    // do not come from the time bar.
    tile->TimeLocked = true;
    tile->TimeLockedFromDateTime = tileFrom;
    tile->TimeLockedTillDateTime = tileTill;
    tile->TimeLockedCurrentDateTime = QDateTime();
    tile->TimeLockedMinimumDateTime = a().minimum();
    tile->TimeLockedMaximumDateTime = a().maximum();
    tile->TimeLockedLock = false;
    tile->TimeLockedLive = false;

    a().navBarSelectItem(dashboardEntry);
    QCOMPARE(a().shownDashboard(), dashboard);
    tile->select();
    Ui::MainWindow &ui = a().ui();
    // Confirms the starting point: with the locked tile selected, the bar edits the tile's period
    // and not the main one.
    QCOMPARE(ui.m_timeControlsFromDateTimeEdit->dateTime(), tileFrom);
    a().dashboardItemsModified().clear();

    a().navBarSelectItem(pageEntry);
    QCOMPARE(ui.m_timeControlsFromDateTimeEdit->dateTime(), mainFrom);
    QCOMPARE(ui.m_timeControlsTillDateTimeEdit->dateTime(), mainTill);
    // The dashboard is no longer the shown one, so its selected tile can no longer claim the bar.
    QVERIFY(!a().shownDashboard());
    QDateTime const edited = mainFrom.addSecs(-3600);
    // Changed through the control itself, one hour earlier, to see where an edit ends up: in the
    // main period.
    ui.m_timeControlsFromDateTimeEdit->setDateTime(edited);
    QCOMPARE(a().from(), edited);
    QVERIFY(ui.m_timeControlsLivePushButton->isEnabled());
    ui.m_timeControlsLivePushButton->click();
    QVERIFY(a().live());
    // The tile must be untouched by the edit and by Live, and it must not be pending either.
    QCOMPARE(tile->TimeLockedFromDateTime, tileFrom);
    QCOMPARE(tile->TimeLockedTillDateTime, tileTill);
    QVERIFY(!tile->TimeLockedLive);
    QVERIFY(a().dashboardItemsModified().isEmpty());
    // A second click switches Live off again, in the main period as well.
    ui.m_timeControlsLivePushButton->click();
    QVERIFY(!a().live());
}

void TestDashboards::lockFlow()
{
    Dashboard *dashboard = sharedDashboard(true);
    DashboardItem *tile = store()->dashboardItems.dashboardItemWithId(601);
    // Taken out of 501 before it is given to 900, so the tile is never in two dashboards at once.
    store()->dashboards.dashboardWithId(501)->takeItem(tile);
    tile->DashboardId = 900;
    dashboard->insertItem(tile, 0, -1);
    // Locked again with the tile in it, since sharedDashboard() locked the dashboard while it was
    // still empty.
    dashboard->setLocked(true);
    show(dashboard);
    Ui::MainWindow &ui = a().ui();
    // The buttons are put by hand into the state for a locked shared dashboard, as show() does not
    // touch them.
    ui.m_dashboardLockToolButton->show();
    ui.m_dashboardLockToolButton->setEnabled(true);
    ui.m_dashboardLockToolButton->setChecked(true);
    ui.m_dashboardAddItemToolButton->setEnabled(false);

    // Selecting a tile of a locked dashboard shows nothing to edit.
    tile->select();
    QVERIFY(!ui.m_dashboardTitleLineEdit->isVisibleTo(ui.m_dashboardFrame));
    QVERIFY(!ui.m_dashboardRemoveItemToolButton->isEnabled());

    struct Step
    {
        int answer;
        bool locked;
    };
    // No comes first because it has to leave the dashboard locked; the second click then asks
    // again and Yes unlocks it.
    for (Step const step : {Step{QMessageBox::No, true}, Step{QMessageBox::Yes, false}}) {
        m_demo->script.answer(step.answer);
        ui.m_dashboardLockToolButton->click();
        Prompt::Shown const &asked = m_demo->script.shown().last();
        QCOMPARE(asked.title, QStringLiteral("Unlock dashboard"));
        QCOMPARE(asked.text, QStringLiteral("Are you sure you want to unlock this dashboard? All changes you make will also be "
                                            "visible to all users with read access to this setup."));
        QCOMPARE(asked.defaultButton, QMessageBox::No);
        // A click toggles a checkable button by itself, so after No the check mark has to be put
        // back.
        QCOMPARE(ui.m_dashboardLockToolButton->isChecked(), step.locked);
        QCOMPARE(dashboard->locked(), step.locked);
        // The tile carries a lock of its own that follows the dashboard's.
        QCOMPARE(tile->Locked, step.locked);
        QCOMPARE(ui.m_dashboardAddItemToolButton->isEnabled(), !step.locked);
    }
    // Unlocked: the tile can be edited, the dialog opened.
    tile->select();
    QVERIFY(ui.m_dashboardTitleLineEdit->isVisibleTo(ui.m_dashboardFrame));
    ui.m_dashboardSettingsToolButton->click();
    QVERIFY(a().graphSettingsDialog()->isVisible());
    // Remembered before locking, because an equal count afterwards shows that no question was
    // asked.
    int const shown = m_demo->script.shown().size();
    // Locking asks nothing, clears the tool bar and closes the dialog.
    ui.m_dashboardLockToolButton->click();
    QCOMPARE(m_demo->script.shown().size(), shown);
    QVERIFY(dashboard->locked());
    // Locking also ends the selection, which is why the editing fields and the open dialog go
    // away.
    QVERIFY(!tile->Selected);
    QVERIFY(!a().graphSettingsDialog()->isVisible());
    QVERIFY(!ui.m_dashboardSettingsToolButton->isChecked());
    QVERIFY(!ui.m_dashboardTitleLineEdit->isVisibleTo(ui.m_dashboardFrame));
    QVERIFY(!ui.m_dashboardAddItemToolButton->isEnabled());
    // Nothing of the lock is saved.
    QVERIFY(!a().dashboardsModified().contains(900));
}

void TestDashboards::palette_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QColor>("color");
    QTest::newRow("0") << 0 << QColor(0, 0, 255);
    QTest::newRow("1") << 1 << QColor(0, 170, 0);
    QTest::newRow("2") << 2 << QColor(255, 153, 0);
    QTest::newRow("3") << 3 << QColor(255, 0, 0);
    QTest::newRow("4") << 4 << QColor(128, 0, 0);
    QTest::newRow("5") << 5 << QColor(128, 0, 128);
    QTest::newRow("6") << 6 << QColor(255, 0, 255);
    QTest::newRow("7") << 7 << QColor(0, 255, 255);
    QTest::newRow("8") << 8 << QColor(0, 128, 128);
    QTest::newRow("9") << 9 << QColor(192, 192, 192);
    QTest::newRow("10") << 10 << QColor(128, 128, 128);
    QTest::newRow("11") << 11 << QColor(0, 0, 0);
    // There are 12 colours, so index 12 gives the first again, and 25, being two rounds and one
    // more, gives the second.
    QTest::newRow("12 starts over") << 12 << QColor(0, 0, 255);
    QTest::newRow("25") << 25 << QColor(0, 170, 0);
}

void TestDashboards::palette()
{
    QFETCH(int, index);
    QFETCH(QColor, color);
    QCOMPARE(MainWindowTestAccess::dashboardColor(index), color);
}

void TestDashboards::drawing_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("displayUnit");
    QTest::addColumn<double>("factor");
    // The factor turns stored values into shown ones: 10 mm are drawn as 1 cm.
    QTest::newRow("mm in cm") << "mm" << "cm" << 0.1;
    QTest::newRow("same unit") << "mm" << "mm" << 1.0;
    // Where the units cannot be converted into each other, or one cannot be read, the values are
    // drawn unchanged, as with factor 1.
    QTest::newRow("other dimension") << "mm" << "s" << 1.0;
    QTest::newRow("unit that does not read") << "mm" << "furlongs per" << 1.0;
}

void TestDashboards::drawing()
{
    QFETCH(QString, unit);
    QFETCH(QString, displayUnit);
    QFETCH(double, factor);
    Dashboard *dashboard = store()->dashboards.dashboardWithId(501);
    show(dashboard);
    auto *tile = qobject_cast<DashboardItemGraph *>(store()->dashboardItems.dashboardItemWithId(601));
    QVERIFY(tile && tile->curveCount() >= 1);
    auto *curve = dynamic_cast<DashboardItemGraphCurveDeviceChannel *>(tile->curve(0));
    QVERIFY(curve);
    // Both units are set on the curve itself, so the conversion depends on the row and not on the
    // demo data.
    curve->Unit = unit;
    curve->DisplayUnit = displayUnit;
    Device *device = store()->devices.deviceWithId(curve->DeviceId);
    QVERIFY(device && !device->channelIds.isEmpty());
    // The channel definition of the curve is the device type's channel
    // whose ChannelId the curve names; its Id keys the cache.
    Channel *definition = nullptr;
    for (Channel *c : store()->channels.channelsWithDeviceTypeId(device->DeviceTypeId))
        if (c->ChannelId == curve->DeviceChannelId)
            definition = c;
    QVERIFY(definition);
    // The cached values are held per channel in the order of channelIds, so this position says
    // which list belongs to the curve.
    int const position = device->channelIds.indexOf(definition->Id);
    QVERIFY(position >= 0);
    QDateTime const from(QDate(2025, 6, 1), QTime(0, 0));
    QVector<QDateTime> stamps;
    QVector<QVector<double>> values(device->channelIds.size());
    // Five samples, from 01:00 to 05:00, with 10 to 50 in the curve's channel. The other channels
    // get -1, so reading the wrong one is noticed at once.
    for (int i = 0; i < 5; ++i) {
        stamps << from.addSecs(3600 * (i + 1));
        for (int k = 0; k < values.size(); ++k)
            values[k] << (k == position ? 10.0 * (i + 1) : -1.0);
    }
    device->addData(stamps, values);
    // The period runs from 00:00 to 06:00 and holds all five samples. The marker is expected at
    // the current time, 02:00.
    a().from() = from;
    a().till() = from.addSecs(6 * 3600);
    a().current() = from.addSecs(2 * 3600);
    // Called directly after filling the cache, so the drawing is checked without any request.
    a().dashboardRedraw(tile);
    auto *data = dynamic_cast<PlotData *>(tile->plotCurve(0)->data());
    QVERIFY(data);
    QCOMPARE(data->yDataUnfiltered().size(), 5);
    QCOMPARE(data->xDataUnfiltered().first(), double(stamps.first().toSecsSinceEpoch()));
    for (int i = 0; i < 5; ++i)
        QCOMPARE(data->yDataUnfiltered().at(i), 10.0 * (i + 1) * factor);
    QCOMPARE(tile->plot()->m_marker->xValue(), double(from.addSecs(2 * 3600).toSecsSinceEpoch()));
    QwtScaleDiv const &axis = tile->plot()->axisScaleDiv(QwtPlot::xBottom);
    // The axis covers the period asked for, 00:00 to 06:00, and not just the span of the samples.
    // Times on it are seconds since the epoch.
    QCOMPARE(axis.lowerBound(), double(from.toSecsSinceEpoch()));
    QCOMPARE(axis.upperBound(), double(from.addSecs(6 * 3600).toSecsSinceEpoch()));

    // The nights shaded are those of the period just drawn.
    bool nightInPeriod = false;
    // Two intervals overlap when each one ends after the other begins. One zone overlapping the
    // axis is enough.
    for (QwtPlotZoneItem *zone : tile->plot()->m_dayNightZones)
        nightInPeriod = nightInPeriod
            || (zone->interval().maxValue() > axis.lowerBound() && zone->interval().minValue() < axis.upperBound());
    QVERIFY(nightInPeriod);

    // A period the cache does not reach empties the curve.
    a().from() = from.addDays(30);
    a().till() = from.addDays(31);
    a().dashboardRedraw(tile);
    // The data is asked of the curve again, as the pointer from before the second redraw may no
    // longer be valid.
    data = dynamic_cast<PlotData *>(tile->plotCurve(0)->data());
    QVERIFY(data && data->yDataUnfiltered().isEmpty());
}

// Reload with the service gone empties the tiles; a legend then reads the
// curve's title alone, never the title and 0.
void TestDashboards::reloadWithoutServiceShowsNoValues()
{
    Dashboard *dashboard = store()->dashboards.dashboardWithId(501);
    show(dashboard);
    QDateTime const till = QDateTime::currentDateTime();
    a().from() = till.addDays(-1);
    a().till() = till;
    a().current() = till.addSecs(-6 * 3600);
    // Puts the requests for the tiles into the queue. They go out as the timer runs, which init()
    // had stopped.
    a().dashboardUpdateData(false);
    a().requestTimer().start();
    // An empty queue means the requests have been dealt with; the short pause after it leaves time
    // for the remaining events.
    QVERIFY(QTest::qWaitFor([&] { return a().queued() == 0; }, 10000));
    QTest::qWait(100);
    // The curves are kept by pointer and looked at again after the reload, which works because
    // redrawing keeps the curve objects.
    QVector<PlotCurve *> curves;
    for (DashboardItem *item : dashboard->items()) {
        auto *graph = qobject_cast<DashboardItemGraph *>(item);
        QVERIFY(graph);
        a().dashboardRedraw(graph);
        for (int i = 0; i < graph->curveCount(); ++i)
            curves << graph->plotCurve(i);
    }
    QVERIFY(!curves.isEmpty());
    // With values, the legend carries one after the title.
    QVERIFY2(curves.first()->title().text().contains(QLatin1Char('\r')), qPrintable(curves.first()->title().text()));
    // The carriage return separates the parts of the legend text and the value is the last part.
    // It is kept to compare with the legend after the reload.
    QString const valued = curves.first()->title().text();
    QVERIFY(!valued.section(QLatin1Char('\r'), -1).isEmpty());

    // Every request now gets a 503 with a plain text, as when the service behind a proxy is
    // stopped.
    FakeFault stopped(FakeFault::Replace);
    stopped.status = 503;
    stopped.body = "Service Unavailable";
    service().setFault(QStringLiteral(".*"), stopped);
    service().clearRequests();
    // Empties the caches and queues the requests once more.
    a().reloadClicked();
    // The requests go out again and are refused; they stay queued for
    // another try, and the tiles are drawn from the emptied caches.
    QVERIFY(QTest::qWaitFor([&] { return !service().requests().isEmpty(); }, 5000));
    QTest::qWait(300);
    // Drawn explicitly, so the check does not depend on when the window next redraws the tiles.
    for (DashboardItem *item : dashboard->items())
        a().dashboardRedraw(qobject_cast<DashboardItemGraph *>(item));
    for (PlotCurve *curve : curves) {
        QString const title = curve->title().text();
        // No points are left, so a value in the legend could not come from the data.
        QVERIFY2(curve->dataSize() == 0, qPrintable(title));
        // The title, its unit and the separator; nothing after it.
        QVERIFY2(title.endsWith(QLatin1Char('\r')), qPrintable(title));
    }
    // Everything before the last separator must be unchanged. If the parts were title, unit and 5,
    // section() from 0 to -2 gives title and unit, and the separator added after them ends the
    // text with no value.
    QCOMPARE(curves.first()->title().text(), valued.section(QLatin1Char('\r'), 0, -2) + QLatin1Char('\r'));
    service().clearFaults();
}

void TestDashboards::renderDashboard()
{
    Dashboard *dashboard = store()->dashboards.dashboardWithId(501);
    show(dashboard);
    QDateTime const till = QDateTime::currentDateTime();
    // The last day up to now, with the current time six hours back, so the marker falls inside the
    // drawn period.
    a().from() = till.addDays(-1);
    a().till() = till;
    a().current() = till.addSecs(-6 * 3600);
    // What the tiles show, as the service has it.
    a().dashboardUpdateData(false);
    a().requestTimer().start();
    QTest::qWait(100);
    // The picture needs the values, so it waits until the requests are done, then draws each tile
    // from the filled caches.
    QVERIFY(QTest::qWaitFor([&] { return a().queued() == 0; }, 10000));
    for (DashboardItem *item : dashboard->items())
        a().dashboardRedraw(qobject_cast<DashboardItemGraph *>(item));
    m_demo->window->resize(1200, 800);
    // Gives the window time to lay itself out at the new size before the picture is taken.
    QTest::qWait(100);
    renderToFile(m_demo->window.get(), QStringLiteral("dashboard_tiles.png"));
    auto *first = qobject_cast<DashboardItemGraph *>(dashboard->items().first());
    // Guards against a picture of empty tiles: the first curve must have points.
    QVERIFY(first->plotCurve(0)->dataSize() > 0);
    // Each curve of a tile is drawn in its own colour.
    for (DashboardItem *item : dashboard->items()) {
        auto *graph = qobject_cast<DashboardItemGraph *>(item);
        QVERIFY(graph && graph->curveCount() == 2);
        // The colours are entries 0 and 1 of the palette, so the numbering starts again in each
        // tile.
        QCOMPARE(graph->plotCurve(0)->pen().color(), QColor(0, 0, 255));
        QCOMPARE(graph->plotCurve(1)->pen().color(), QColor(0, 170, 0));
    }
}

QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestDashboards)
#include "test_dashboards.moc"
