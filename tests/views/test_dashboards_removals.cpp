/*
 * Removes a tile or a dashboard against a fake service and checks that window, store and service
 * agree afterwards, however the DELETE ends. A test opens the dashboard "Greenhouse" through the
 * navigation bar, queues the answer to the confirmation box, sets the service's behaviour and then
 * starts the removal. It waits on conditions instead of fixed times, because requests and answers
 * pass through the event loop. The order matters: faults and prompt answers have to be in place
 * before the removal starts, and init empties the request log so that it holds the test's own
 * requests.
 */
#include "demowindow.h"

#include "dashboard.h"
#include "dashboarditemgraph.h"
#include "dashboarditems.h"
#include "dashboards.h"
#include "navbar.h"
#include "navbaritem.h"
#include "plotwidget.h"
#include "servicecall.h"

#include <QMessageBox>
#include <QScrollArea>

// The removals of tiles and dashboards over real sockets: each ends
// confirmed, refused or unknown, the user sees which, and while one is out
// its record takes no edit that would be written.
class TestDashboardsRemovals : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void dropOnATileBeingRemoved();
    void endings_data();
    void endings();

private:
    // This and the two helpers below reach through m_demo, so they are valid from init until
    // cleanup resets it.
    MainWindowTestAccess &a() { return *m_demo->access; }
    SettingsDialog *store() { return a().store(); }
    FakeService &service() { return m_demo->service; }
    // Returns null if the dashboard could not be opened, so callers check the result first.
    Dashboard *openGreenhouse();
    // The requests since the start of the test, as "METHOD resource".
    QStringList log();
    std::unique_ptr<DemoWindow> m_demo;
};

namespace {
// Passed through the test table as int. Cut and BareServerError differ from the refusals in that
// the service has removed the record, though its answer does not say so.
enum Ending { Confirmed, Refused403, Refused500, NeverAnswered, Cut, BareServerError, Unreachable };

// Sent for both refused endings and for both resources. The message box is expected to join
// Message and Path, which gives "Not allowed." and "(@ /DashboardItems)" on two lines.
QByteArray const refusal = "<?xml version=\"1.0\" encoding=\"utf-8\"?><QuorvaneReply>"
                           "<Error Message=\"Not allowed.\" Path=\"/DashboardItems\"/></QuorvaneReply>";
}

void TestDashboardsRemovals::init()
{
    m_demo = std::make_unique<DemoWindow>();
    QVERIFY(m_demo->start());
    // The periodic timers would add requests of their own to the log. The test that needs a save
    // starts the dashboard timer itself.
    a().requestTimer().stop();
    a().dataUpdateTimer().stop();
    a().dashboardUpdateTimer().stop();
    // Gives requests from the start-up time to arrive before the log is emptied. Cleared first,
    // they would count as the test's own.
    QTest::qWait(100);
    service().clearRequests();
}

void TestDashboardsRemovals::cleanup()
{
    // The timeout is set through the class, not through this window, so the 400 ms of one row
    // would otherwise stay in force for the rows after it.
    ServiceCall::setTransferTimeoutForTests(0);
    // takeWidget() hands the shown widget back to the caller, so the scroll area no longer deletes
    // it when the window goes. The check covers a window that was never made.
    if (m_demo && m_demo->window)
        a().ui().m_dashboardScrollArea->takeWidget();
    m_demo.reset();
}

Dashboard *TestDashboardsRemovals::openGreenhouse()
{
    Dashboard *greenhouse = store()->dashboards.dashboardWithId(501);
    for (auto const &entry : a().navBarItemLists())
        if (entry.first == QLatin1String("dashboard"))
            for (NavBarItem *item : entry.second)
                if (a().currentDashboard() != greenhouse)
                    item->setSelected(true);
    return a().currentDashboard() == greenhouse ? greenhouse : nullptr;
}

QStringList TestDashboardsRemovals::log()
{
    QStringList lines;
    for (FakeRequest const &request : service().requests())
        lines << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.resource;
    return lines;
}

// A channel dropped on "Sap flow and radiation" while its DELETE takes 3 s
// is not taken: the save sends nothing of 602, and once the removal is
// confirmed only the dashboard goes, without the tile's row.
void TestDashboardsRemovals::dropOnATileBeingRemoved()
{
    Dashboard *greenhouse = openGreenhouse();
    QVERIFY(greenhouse);
    auto *tile = qobject_cast<DashboardItemGraph *>(store()->dashboardItems.dashboardItemWithId(602));
    QVERIFY(tile);
    NavBarItem *channel = nullptr;
    for (auto const &entry : a().navBarItemLists())
        if (entry.first == QLatin1String("channel") && !entry.second.isEmpty())
            channel = entry.second.first();
    QVERIFY(channel);
    // The title field edits the selected tile, so the selection has to come before the text is
    // set.
    tile->select();
    // A title typed just before: waiting for the save when the removal goes.
    a().ui().m_dashboardTitleLineEdit->setText(QStringLiteral("Sap flow and light"));
    QCOMPARE(a().dashboardItemsModified(), QList<int>{602});
    // The fault matches this one resource. The three seconds are the time in which the removal is
    // out and the tile must refuse edits.
    service().setFault(QStringLiteral(".*/DashboardItems/602$"), FakeFault{FakeFault::Delay, 3000, 1});
    // Queued before the click, because the confirmation is asked within it.
    m_demo->script.answer(QMessageBox::Yes);
    a().ui().m_dashboardRemoveItemToolButton->click();
    // Waits until the DELETE has reached the service. Before that the checks below might run with
    // no removal under way.
    QVERIFY(QTest::qWaitFor([&] { return !service().requestsTo(QStringLiteral("^DashboardItems/602$")).isEmpty(); }, 5000));

    int const curves = tile->curveCount();
    // Emits what the plot sends when an item is let go over it, so the drop takes the tile's own
    // path and not the window's shortcut.
    emit tile->m_plotWidget->navBarItemDropped(channel);
    QCOMPARE(tile->curveCount(), curves);
    QVERIFY(!a().ui().m_dashboardRemoveItemToolButton->isEnabled());
    // isVisibleTo() asks whether the field would show within its frame, which does not depend on
    // the window being on the screen.
    QVERIFY(!a().ui().m_dashboardTitleLineEdit->isVisibleTo(a().ui().m_dashboardFrame));

    // Starts the save while the title edit is pending and the DELETE is still out, the moment in
    // which a write of 602 could slip through.
    a().dashboardUpdateTimer().start();
    // The limit leaves room for the three seconds the DELETE is held back.
    QVERIFY(QTest::qWaitFor([&] { return !store()->dashboardItems.dashboardItemWithId(602); }, 6000));
    QVERIFY(QTest::qWaitFor([&] { return !service().requestsTo(QStringLiteral("^Dashboards$")).isEmpty(); }, 6000));
    // Allows time for a further write to show up, so that the exact comparison below means there
    // was none.
    QTest::qWait(2500);
    // Reads are filtered out. The comparison covers order as well: the DELETE comes first and the
    // dashboard is saved after it.
    QCOMPARE(log().filter(QRegularExpression(QStringLiteral("^(PUT|POST|DELETE) "))),
             (QStringList{"DELETE DashboardItems/602", "PUT Dashboards"}));
    QVERIFY(!service().organisation.record(QStringLiteral("DashboardItems"), 602));
    FakeOrganisation::Record const *saved = service().organisation.record(QStringLiteral("Dashboards"), 501);
    QVERIFY(saved);
    // The saved dashboard must have lost the row of 602 while keeping that of 601, so the save is
    // neither stale nor empty.
    QVERIFY(!saved->xml.contains(QStringLiteral("DashboardItemId=\"602\"")));
    QVERIFY(saved->xml.contains(QStringLiteral("DashboardItemId=\"601\"")));
    QVERIFY(a().dashboardItemsModified().isEmpty());
    // The single box is the confirmation, so the dropped channel and the delayed answer raised no
    // message.
    QVERIFY(m_demo->script.shown().size() == 1);
}

void TestDashboardsRemovals::endings_data()
{
    QTest::addColumn<bool>("tile");
    QTest::addColumn<int>("ending");
    struct Row
    {
        char const *name;
        Ending ending;
    };
    Row const rows[] = {{"confirmed", Confirmed},
                        {"refused with 403 and an Error", Refused403},
                        {"refused with 500 and an Error", Refused500},
                        {"never answered", NeverAnswered},
                        {"answer cut after the service removed it", Cut},
                        {"500 without an Error after the service removed it", BareServerError},
                        {"service not reachable", Unreachable}};
    // Crosses the seven endings with both kinds of record, which gives 14 rows such as "tile 602,
    // confirmed".
    for (bool tile : {true, false})
        for (Row const &row : rows)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(tile ? "tile 602" : "dashboard 501", row.name)))
                << tile << int(row.ending);
}

// The flow is the same for each row: set up the service, confirm the removal, wait until it has
// ended, then compare service, store, messages and log. What the user is told and whether the
// record remains both follow from the ending.
void TestDashboardsRemovals::endings()
{
    QFETCH(bool, tile);
    QFETCH(int, ending);
    Dashboard *greenhouse = openGreenhouse();
    QVERIFY(greenhouse);
    QString const resource = tile ? QStringLiteral("DashboardItems") : QStringLiteral("Dashboards");
    int const id = tile ? 602 : 501;
    QString const path = QStringLiteral(".*/%1/%2$").arg(resource).arg(id);
    switch (Ending(ending)) {
    case Confirmed:
        break;
    case Refused403:
    case Refused500:
        service().on("DELETE", QStringLiteral("%1/%2").arg(resource).arg(id),
                     [ending](FakeRequest const &, QRegularExpressionMatch const &) {
                         return FakeResponse{ending == Refused403 ? 403 : 500, refusal, {}};
                     });
        break;
    case NeverAnswered:
        // Makes the client give up after 400 ms, well within the eight seconds waited below.
        ServiceCall::setTransferTimeoutForTests(400);
        service().setFault(path, FakeFault{FakeFault::NeverAnswer, 0, 1});
        break;
    case Cut:
        service().setFault(path, FakeFault{FakeFault::CloseMidBody, 0, 1});
        break;
    // The braces are needed: without them the jump to the next case would pass the initialisation
    // of the local variable, which C++ does not allow.
    case BareServerError: {
        FakeFault bare{FakeFault::Replace, 0, 1};
        bare.status = 500;
        service().setFault(path, bare);
        break;
    }
    // Nothing to prepare yet. Listening stops just before the removal, so that the steps up to
    // then still reach the service.
    case Unreachable:
        break;
    }

    DashboardItem *item = store()->dashboardItems.dashboardItemWithId(602);
    QVERIFY(item);
    // Boxes shown so far. Those after the confirmation are later taken from index asked + 1.
    int const asked = m_demo->script.shown().size();
    m_demo->script.answer(QMessageBox::Yes);
    if (tile) {
        // The tool button removes the selected tile, while dashboardRemove() in the other branch
        // works on the dashboard opened above.
        item->select();
        if (ending == Unreachable)
            service().stopListening();
        a().ui().m_dashboardRemoveItemToolButton->click();
    } else {
        if (ending == Unreachable)
            service().stopListening();
        a().dashboardRemove();
    }
    // Checked without waiting: the confirmation must have been asked during the call itself, and
    // exactly once.
    QCOMPARE(m_demo->script.shown().size(), asked + 1);

    // The removal ends: the record is gone here, or no longer held out of
    // edits.
    auto ended = [&] {
        // The store is asked first, and the short circuit keeps the test from reading item or
        // greenhouse once the record has left the store and may have been freed.
        bool const out = tile ? (store()->dashboardItems.dashboardItemWithId(602) && item->Locked)
                              : (store()->dashboards.dashboardWithId(501) && greenhouse->locked());
        return !out;
    };
    QVERIFY(QTest::qWaitFor(ended, 8000));
    // The record's state can settle before the message and the new read of the collection have
    // come through, so a little more time is given.
    QTest::qWait(200);
    if (ending == Unreachable)
        QVERIFY(service().listenAgain());

    bool const serviceHolds = service().organisation.record(resource, id) != nullptr;
    bool const shownHere =
        tile ? store()->dashboardItems.dashboardItemWithId(602) != nullptr : store()->dashboards.dashboardWithId(501) != nullptr;
    // The three endings in which the service carried the removal out. For Cut the client got a
    // broken answer, yet the record must be gone on both sides.
    bool const removedThere = ending == Confirmed || ending == Cut || ending == BareServerError;
    QCOMPARE(serviceHolds, !removedThere);
    // What is shown is what the service holds.
    QCOMPARE(shownHere, serviceHolds);

    QList<Prompt::Shown> const told = m_demo->script.shown().mid(asked + 1);
    QStringList const deletes = log().filter(QStringLiteral("DELETE "));
    // Exactly one DELETE, so an unclear answer does not lead to a second attempt. With the service
    // unreachable the log has none.
    QCOMPARE(deletes, ending == Unreachable ? QStringList()
                                            : QStringList{QStringLiteral("DELETE %1/%2").arg(resource).arg(id)});
    if (ending == Confirmed) {
        QVERIFY(told.isEmpty());
    } else if (ending == Refused403 || ending == Refused500) {
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().kind, Prompt::Kind::Critical);
        QCOMPARE(told.first().title, QStringLiteral("Quorvane Webservice Error"));
        QCOMPARE(told.first().text, QStringLiteral("Not allowed.\n(@ /DashboardItems)"));
    } else {
        // The outcome is unknown to the client, so it names the record and says that the removal
        // is not confirmed instead of reporting an error from the service.
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().title, QStringLiteral("Removal not confirmed"));
        QVERIFY2(told.first().text.contains(tile ? QStringLiteral("\"Sap flow and radiation\"")
                                                 : QStringLiteral("\"Greenhouse\"")),
                 qPrintable(told.first().text));
        // The collection is read again after the DELETE (not when the
        // service cannot be reached at all).
        if (ending != Unreachable) {
            QStringList const lines = log();
            int const removal = lines.indexOf(QStringLiteral("DELETE %1/%2").arg(resource).arg(id));
            // The search starts at the DELETE, so an earlier read of the collection does not
            // count. If there is none after it, the result is -1 and the check below fails.
            int const reread = lines.indexOf(QStringLiteral("GET %1").arg(resource), removal);
            QVERIFY2(reread > removal, qPrintable(lines.join(QLatin1String(", "))));
            // The log has one line per request in the same order, so an index into the lines is
            // also an index into the requests.
            QCOMPARE(service().requests().at(reread).queryValue(QStringLiteral("setup_id")), QStringLiteral("1"));
        }
    }

    if (shownHere && tile) {
        // As before: selectable, its tool bar back, its edits saved.
        item->select();
        QVERIFY(!item->Locked);
        QVERIFY(a().ui().m_dashboardRemoveItemToolButton->isEnabled());
        // Emptied first, so that the mark checked below can come from the new title alone.
        a().dashboardItemsModified().clear();
        a().ui().m_dashboardTitleLineEdit->setText(QStringLiteral("Sap flow and light"));
        QCOMPARE(a().dashboardItemsModified(), QList<int>{602});
    } else if (shownHere) {
        QVERIFY(!greenhouse->locked());
        QVERIFY(a().ui().m_dashboardAddItemToolButton->isEnabled());
    } else if (tile) {
        // Gone here too, and the dashboard is saved without its row.
        QVERIFY(!greenhouse->items().contains(item));
        QVERIFY(a().dashboardsModified().contains(501));
    }
}

QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestDashboardsRemovals)
#include "test_dashboards_removals.moc"
