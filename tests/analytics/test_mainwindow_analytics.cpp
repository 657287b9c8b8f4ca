/*
 * Runs one real main window against a fake service and checks the requests it sends, what its
 * models then hold and what its tables and curves show. The window is started once and shared, so
 * init and cleanup bring models, timers, histories, faults and recorded requests back to a known
 * state around each test. Data gets in by two ways: read() hands XML straight to the reading code,
 * while update() and liveUpdate() send requests that the service records and can delay or spoil.
 * Qt Test runs the slots in the order of declaration, so the tests that change the account or log
 * out come last.
 */
#include "analyticstestaccess.h"
#include "demoorganisation.h"
#include "demowindow.h"
#include "logindialog.h"
#include "render.h"
#include "settingsdialog.h"
#include "stallwatch.h"
#include "user.h"

#include "plotarea.h"
#include "plotmoveablemarker.h"
#include "plotselector.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QInputDialog>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QXmlStreamReader>

#include <qwt_symbol.h>

// The analytics pages of an administrator against the fake service: what
// each page asks for as the time bar moves, live mode, the reply branches,
// the refreshes and the plot tools.
class TestMainWindowAnalytics : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once, and init and cleanup around each test function; for a
    // function with a _data partner they run around each row.
    void initTestCase();
    void init();
    void cleanup();

    void groupAndIdsForAdministrators();
    void nonAdministratorsAskNothing();
    void idReplyFillsTheFilters();
    void statisticsRanges_data();
    void statisticsRanges();
    void serverLogRanges_data();
    void serverLogRanges();
    void serverLogShowsDeviceZeroOnly();
    void failedServerLogPieceIsNotShown_data();
    void failedServerLogPieceIsNotShown();
    void waitCursorGoesWithTheLastReply();
    void liveTickOnAStatisticsPage();
    void liveTickOnTheServerPage_data();
    void liveTickOnTheServerPage();
    void liveRestartsAfterAFailedReply_data();
    void liveRestartsAfterAFailedReply();
    void nothingForOtherItems();
    void badRepliesKeepThePage_data();
    void badRepliesKeepThePage();
    void errorElementKeepsTheRest();
    void tableHeaders_data();
    void tableHeaders();
    void databaseRefreshKeepsSortAndDevice();
    void apiRefreshKeepsTheExactKey();
    void clicksRefreshKeepsTheUser();
    void clicksFarDateStaysOutOfTheGrid();
    void largeClicksReplyKeepsTheWindowResponding();
    void clicksListsInsideAReply_data();
    void clicksListsInsideAReply();
    void statisticsListInsideTheList_data();
    void statisticsListInsideTheList();
    void apiIdsUsersFillTheClickTable();
    void idsAndClicksInEitherOrder_data();
    void idsAndClicksInEitherOrder();
    void idsReloadKeepsTheClickRows_data();
    void idsReloadKeepsTheClickRows();
    void regionAndEscape();
    void regionOfNoWidth();
    void valueInspectorMovesTheDay();
    void itemSelectionShowsThePage();
    void curveColours_data();
    void curveColours();
    void renders();
    void lateRepliesOfTheLeftAccount_data();
    void lateRepliesOfTheLeftAccount();
    void lateRepliesOfTheLoggedOutSession_data();
    void lateRepliesOfTheLoggedOutSession();

private:
    void setBar(QDateTime const &from, QDateTime const &till);
    // Writes the selection only. The item's own setSelected also shows the page and makes it ask
    // for data, so tests that want to choose the moment of the request use this and call update()
    // themselves.
    void select(NavBarItem *item) { a->navBar()->m_selectedItem = item; }
    QStringList rangesSentTo(QString const &resource) const;
    void waitForReplies();
    // Asks the resource with its answer held back by `delayMs`.
    void askLate(QString const &resource, int delayMs);
    // Holds the answers to the resource's next requests by `delayMs`, so that
    // under load the new session's own answer cannot overtake the late one.
    void answerNextLater(QString const &resource, int delayMs);
    // What the models hold, as counts and flags.
    QStringList modelsHeld(QString const &resource);
    // The server's log lines in [from, till) as the service sends them: the
    // elements, and as "stamp text" lines; the lines the window holds; and
    // those the server page lists.
    QList<QByteArray> serviceLogElements(QDateTime const &from, QDateTime const &till);
    QStringList serviceLogLines(QDateTime const &from, QDateTime const &till);
    QStringList heldLogLines(QDateTime const &from, QDateTime const &till);
    QStringList shownLogLines();

    // The access object below is built from this demo's window. Members are destroyed in reverse
    // order of declaration, so it goes before the window does.
    std::unique_ptr<DemoWindow> m_demo;
    std::unique_ptr<AnalyticsTestAccess> a;
};

namespace {

// Local time of the zone that main sets, on the full minute. Tests compare these values with what
// the window holds, so both have to be in the same zone.
QDateTime at(char const *text)
{
    return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd hh:mm"));
}

// Gives each day one entry of 1048576 bytes, shown as 1 MB, for device 12. Tests that need other
// tables or sizes pass an empty day list and their own elements in `entries`, which are put in as
// they stand.
QByteArray databaseReply(QStringList const &days, QByteArray const &entries = QByteArray())
{
    QByteArray xml = "<QuorvaneReply><StatisticsDatabaseGet><StatisticsDatabase>";
    for (QString const &day : days)
        xml += "<StatisticsDatabaseEntry Date=\"" + day.toUtf8() + "\" TableName=\"device_12\" Size=\"1048576\"/>";
    return xml + entries + "</StatisticsDatabase></StatisticsDatabaseGet></QuorvaneReply>";
}

// The entries differ in their date only. They share the ids 1, 1, 1 and 1 and so one table row,
// however many days are listed.
QByteArray apiReply(QStringList const &days, QByteArray const &entries = QByteArray())
{
    QByteArray xml = "<QuorvaneReply><StatisticsApiGet><StatisticsApi>";
    for (QString const &day : days)
        xml += "<StatisticsApiEntry Date=\"" + day.toUtf8()
            + "\" AppId=\"1\" UserId=\"1\" MethodId=\"1\" RequestTypeId=\"1\" Count=\"4\" TimingAvg=\"30\"/>";
    return xml + entries + "</StatisticsApi></StatisticsApiGet></QuorvaneReply>";
}

QByteArray clicksReply(QStringList const &days, QByteArray const &entries = QByteArray())
{
    QByteArray xml = "<QuorvaneReply><StatisticsClicksGet><StatisticsClicks>";
    for (QString const &day : days)
        xml += "<StatisticsClicksEntry Date=\"" + day.toUtf8() + "\" UserId=\"1\" ClickCount=\"3\"/>";
    return xml + entries + "</StatisticsClicks></StatisticsClicksGet></QuorvaneReply>";
}

// The first day counts: dayList("2026-03-03", 5) gives 3 to 7 March. Stepping by QDate keeps the
// days right across a clock change.
QStringList dayList(char const *first, int count)
{
    QStringList days;
    QDate const start = QDate::fromString(QLatin1String(first), QStringLiteral("yyyy-MM-dd"));
    for (int k = 0; k < count; ++k)
        days << start.addDays(k).toString(QStringLiteral("yyyy-MM-dd"));
    return days;
}

// Counting takes the cursors away: each round restores one override cursor, so a second call right
// after gives 0. init and cleanup call it for that effect alone, so that a cursor left by one test
// is not counted in the next.
int cursorLevels()
{
    int levels = 0;
    while (QApplication::overrideCursor()) {
        QApplication::restoreOverrideCursor();
        ++levels;
    }
    return levels;
}

// Rows come in the order of the model passed in: a source model gives the order it holds, a proxy
// the sorted and filtered one that the table shows.
QStringList columnTexts(QAbstractItemModel const &model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, column).data().toString();
    return texts;
}

} // namespace

void TestMainWindowAnalytics::initTestCase()
{
    m_demo = std::make_unique<DemoWindow>();
    QVERIFY(m_demo->start());
    // Taken only after start() has succeeded, since a failed QVERIFY leaves the function before
    // the window is used.
    a = std::make_unique<AnalyticsTestAccess>(*m_demo->window);
    // The id reply of the setup load has filled the filters.
    QTRY_VERIFY_WITH_TIMEOUT(a->ui().m_analyticsApiAppComboBox->count() > 1, 10000);
    // The testers listen to the models' signals for the rest of the run, as children of this
    // object, and report a broken row or reset signal as a failure of the test that caused it.
    new QAbstractItemModelTester(&a->api(), QAbstractItemModelTester::FailureReportingMode::QtTest, this);
    new QAbstractItemModelTester(&a->database(), QAbstractItemModelTester::FailureReportingMode::QtTest, this);
    new QAbstractItemModelTester(&a->clicks(), QAbstractItemModelTester::FailureReportingMode::QtTest, this);
    m_demo->window->resize(1400, 900);
}

// The order matters. Replies still under way are waited for first, as they would fill the models
// again after the clearing. Live mode goes off before its timer is stopped, because reading a
// reply restarts that timer while live mode is on. The requests are cleared last, so that a test
// counts its own only.
void TestMainWindowAnalytics::init()
{
    waitForReplies();
    a->live() = false;
    a->liveTimer().stop();
    a->updateTimer().stop();
    a->api().clear();
    a->database().clear();
    a->clicks().clear();
    a->serverLog().clear();
    a->apiKeys().clear();
    a->clicksUsers().clear();
    a->databaseDevice() = -1;
    a->fromHistory().clear();
    a->tillHistory().clear();
    // With no item selected, update() and liveUpdate() do nothing, so a test has to choose its
    // page first.
    select(nullptr);
    cursorLevels();
    m_demo->service.clearRequests();
}

// Runs after a failed test too, where the rest of the test function has been skipped and its own
// tidying up with it.
void TestMainWindowAnalytics::cleanup()
{
    // Debug lines start hidden, and the tests of the server page count on that. Clicking, rather
    // than setting the state, lets the list filter again.
    if (a->ui().m_analyticsServerLogDebugToolButton->isChecked())
        a->ui().m_analyticsServerLogDebugToolButton->click();
    // Faults go before the waiting: one left in place would meet the requests of the next test.
    m_demo->service.clearFaults();
    waitForReplies();
    cursorLevels();
}

// Sets the bar as one step: both ends, then the current time at the start, then the window's own
// follow-up. No request leaves here. A test that wants the tables on another day writes current()
// after this call, since the bar's start replaces it.
void TestMainWindowAnalytics::setBar(QDateTime const &from, QDateTime const &till)
{
    a->from() = from;
    a->till() = till;
    a->current() = from;
    a->timeUpdate();
}

QStringList TestMainWindowAnalytics::rangesSentTo(QString const &resource) const
{
    // Each request has to begin with the application key; what is left after cutting it, such as
    // "&from=2026-03-01&till=2026-03-05", is compared as text, so the order of the parameters
    // counts.
    QString const key = QStringLiteral("app_key=") + m_demo->service.applicationKey;
    QStringList ranges;
    for (FakeRequest const &r : m_demo->service.requestsTo(resource)) {
        // A wrong method or a missing key gives a list that fits no expected one, and the failing
        // comparison then prints the query in question.
        if (r.method != "GET" || !r.rawQuery.startsWith(key))
            return {QStringLiteral("unexpected: ") + r.rawQuery};
        ranges << r.rawQuery.mid(key.size());
    }
    return ranges;
}

// Every request sent has been answered and read.
void TestMainWindowAnalytics::waitForReplies()
{
    // The first wait lets requests that start from the event loop come into being; without it the
    // check below could find no reply simply because none was sent yet. The check itself looks for
    // reply objects still alive, so a reply counts until it has been deleted, not merely until it
    // has finished. The last wait lets work follow that was queued by the reading.
    QTest::qWait(50);
    QTRY_VERIFY_WITH_TIMEOUT(a->w.findChildren<QNetworkReply *>().isEmpty(), 10000);
    QTest::qWait(20);
}

void TestMainWindowAnalytics::groupAndIdsForAdministrators()
{
    QVERIFY(!a->group()->isHidden());
    QVERIFY(!a->group()->m_expanded);
    QStringList const items = {a->serverItem()->m_textLabel->text(), a->databaseItem()->m_textLabel->text(), a->apiItem()->m_textLabel->text(),
                               a->clicksItem()->m_textLabel->text()};
    QCOMPARE(items, (QStringList{"Server", "Database", "API", "Clicks"}));
    // Loads the setup a second time. init has cleared the requests of the start, so the one
    // counted below belongs to this call.
    a->setupLoaded();
    waitForReplies();
    QList<FakeRequest> const ids = m_demo->service.requestsTo(QStringLiteral("StatisticsApiIds"));
    QCOMPARE(ids.size(), 1);
    QCOMPARE(ids.first().method, QByteArray("GET"));
    QCOMPARE(ids.first().rawQuery, QStringLiteral("app_key=") + m_demo->service.applicationKey);
    QVERIFY(ids.first().header("X-Request-ID").isEmpty());
}

// First shows that the page does ask while the user is an administrator. Without this step the
// empty lists further down would also fit a page that never asks.
void TestMainWindowAnalytics::nonAdministratorsAskNothing()
{
    // The store's own user object of the account logged in. Changing its Admin flag and loading
    // the setup again takes the rights away without a new log-in.
    User *me = a->store()->users.userWithUsername(m_demo->access->authentication().username);
    QVERIFY(me);
    setBar(at("2026-03-01 00:00"), at("2026-03-05 00:00"));
    a->databaseItem()->setSelected(true);
    waitForReplies();
    QVERIFY(!rangesSentTo(QStringLiteral("StatisticsDatabase")).isEmpty());
    m_demo->service.clearRequests();

    me->Admin = false;
    a->setupLoaded();
    QVERIFY(a->group()->isHidden());
    QVERIFY(!a->navBar()->m_selectedItem);
    QVERIFY(!a->databaseItem()->m_selected);
    // Even a timer tick or a stale selection sends nothing.
    select(a->databaseItem());
    a->update();
    a->liveUpdate();
    // Nothing is expected to happen, so there is no event to wait for; the fixed time gives a
    // wrongly sent request the chance to arrive.
    QTest::qWait(300);
    QCOMPARE(rangesSentTo(QStringLiteral("StatisticsDatabase")), QStringList());
    QCOMPARE(m_demo->service.requestsTo(QStringLiteral("StatisticsApiIds")).size(), 0);
    QCOMPARE(cursorLevels(), 0);

    // The window is shared with the tests that follow, which need an administrator again. The
    // group comes back collapsed, as after the start.
    me->Admin = true;
    a->setupLoaded();
    QVERIFY(!a->group()->isHidden());
    QVERIFY(!a->group()->m_expanded);
}

namespace {
// Holds users only, no applications, methods or request types. Names go in unescaped, so they have
// to be plain text.
QByteArray idsReply(QList<QPair<int, QByteArray>> const &users)
{
    QByteArray xml = "<QuorvaneReply><StatisticsApiIdsGet><StatisticsApiIds>";
    for (auto const &user : users)
        xml += "<StatisticsApiUserId Id=\"" + QByteArray::number(user.first) + "\" Name=\"" + user.second + "\"/>";
    return xml + "</StatisticsApiIds></StatisticsApiIdsGet></QuorvaneReply>";
}
} // namespace

// The setup load of an administrator asks for the ids again: the click table
// then shows the users of the newest list, each row for its own id, and the
// remembered user is selected again once the clicks are back.
void TestMainWindowAnalytics::idsReloadKeepsTheClickRows_data()
{
    QTest::addColumn<QByteArray>("reload");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<int>("carlClicks");

    QList<QPair<int, QByteArray>> const first{{1, "anna"}, {2, "bert"}, {3, "carl"}};
    QTest::newRow("same list") << idsReply(first) << QStringList{"anna", "bert", "carl"} << QList<int>{1, 2, 3}
                               << 30;
    QTest::newRow("one renamed") << idsReply({{1, "anna"}, {2, "berta"}, {3, "carl"}})
                                 << QStringList{"anna", "berta", "carl"} << QList<int>{1, 2, 3} << 30;
    // bert moves from id 2 to id 4, for which there are no clicks, and the rows follow the ids: 1,
    // 3, 4. carl keeps id 3 and with it the 30 clicks.
    QTest::newRow("one id for another") << idsReply({{1, "anna"}, {3, "carl"}, {4, "bert"}})
                                        << QStringList{"anna", "carl", "bert"} << QList<int>{1, 3, 4} << 30;
    // The names of ids 2 and 3 are swapped. The selection follows the name, the clicks follow the
    // id: carl is selected again, but now shows the 20 clicks of id 2.
    QTest::newRow("name to another id") << idsReply({{1, "anna"}, {2, "carl"}, {3, "bert"}})
                                        << QStringList{"anna", "carl", "bert"} << QList<int>{1, 2, 3} << 20;
    // dora has no clicks in the reply and still gets a row, as the rows come from the list of
    // users.
    QTest::newRow("one more") << idsReply({{1, "anna"}, {2, "bert"}, {3, "carl"}, {5, "dora"}})
                              << QStringList{"anna", "bert", "carl", "dora"} << QList<int>{1, 2, 3, 5} << 30;
}

void TestMainWindowAnalytics::idsReloadKeepsTheClickRows()
{
    QFETCH(QByteArray, reload);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, ids);
    QFETCH(int, carlClicks);
    select(a->clicksItem());
    setBar(at("2026-03-04 00:00"), at("2026-03-05 00:00"));
    QByteArray const entries = "<StatisticsClicksEntry Date=\"2026-03-04\" UserId=\"1\" ClickCount=\"10\"/>"
                               "<StatisticsClicksEntry Date=\"2026-03-04\" UserId=\"2\" ClickCount=\"20\"/>"
                               "<StatisticsClicksEntry Date=\"2026-03-04\" UserId=\"3\" ClickCount=\"30\"/>";
    // The ids come first, so that the three clicks entries find their users. Setting the
    // remembered name and reading the clicks once more then selects carl's row, which is the state
    // the reload has to keep.
    QVERIFY(a->read(idsReply({{1, "anna"}, {2, "bert"}, {3, "carl"}})));
    QVERIFY(a->read(clicksReply({}, entries)));
    QTableView *view = a->ui().m_analyticsClicksTableView;
    a->clicksUsers() = QStringList{"carl"};
    QVERIFY(a->read(clicksReply({}, entries)));
    QCOMPARE(view->selectionModel()->selectedRows(0).size(), 1);

    // The reload changes the rows, and the clicks that follow bring the selection back from the
    // remembered name. Names, ids and the selected row are checked only after both.
    QVERIFY(a->read(reload));
    QVERIFY(a->read(clicksReply({}, entries)));
    QCOMPARE(columnTexts(a->clicks(), 0), names);
    QList<int> rowIds;
    for (int row = 0; row < a->clicks().rowCount(); ++row)
        rowIds << a->clicks().rowUserId(row);
    QCOMPARE(rowIds, ids);
    QModelIndexList const selected = view->selectionModel()->selectedRows(0);
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().data().toString(), QStringLiteral("carl"));
    // Column 3 holds the clicks summed over the period. The entries cover one day, so the curve
    // has a single sample of the same height.
    QCOMPARE(selected.first().siblingAtColumn(3).data().toInt(), carlClicks);
    QCOMPARE(a->clicksCurve()->dataSize(), size_t(1));
    QCOMPARE(a->clicksCurve()->sample(0).y(), double(carlClicks));
}

void TestMainWindowAnalytics::idReplyFillsTheFilters()
{
    // Clicks are read first, so that the end of the test can tell whether the id reply has thrown
    // them away.
    QVERIFY(a->read(clicksReply({"2026-03-02"})));
    QVERIFY(a->clicks().actualFromDate().isValid());
    // Each element tries one case. The applications come unsorted, and the one without a name is
    // left out. Two users of one name but different ids both stay. Method id 1 comes twice and the
    // later name, PUT, wins. The request type id "x" is no number and ends up under id 0.
    QVERIFY(a->read("<QuorvaneReply><StatisticsApiIdsGet><StatisticsApiIds>"
                    "<StatisticsApiAppId Id=\"2\" Name=\"beta\"/><StatisticsApiAppId Id=\"1\" Name=\"Alpha\"/>"
                    "<StatisticsApiAppId Id=\"3\" Name=\"alpha\"/><StatisticsApiAppId Id=\"4\"/>"
                    "<StatisticsApiUserId Id=\"7\" Name=\"Sam\"/><StatisticsApiUserId Id=\"8\" Name=\"Sam\"/>"
                    "<StatisticsApiMethodId Id=\"1\" Name=\"GET\"/><StatisticsApiMethodId Id=\"1\" Name=\"PUT\"/>"
                    "<StatisticsApiRequestTypeId Id=\"x\" Name=\"Odd\"/>"
                    "</StatisticsApiIds></StatisticsApiIdsGet></QuorvaneReply>"));
    auto items = [](QComboBox *combo) {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    };
    Ui::MainWindow &ui = a->ui();
    // "All" comes first and the names follow sorted, whatever the order in the reply.
    QCOMPARE(items(ui.m_analyticsApiAppComboBox), (QStringList{"All", "Alpha", "alpha", "beta"}));
    QCOMPARE(items(ui.m_analyticsApiUserComboBox), (QStringList{"All", "Sam", "Sam"}));
    QCOMPARE(items(ui.m_analyticsApiMethodComboBox), (QStringList{"All", "PUT"}));
    QCOMPARE(items(ui.m_analyticsApiRequestTypeComboBox), (QStringList{"All", "Odd"}));
    QCOMPARE(ui.m_analyticsApiAppComboBox->currentText(), QStringLiteral("All"));
    QCOMPARE(a->api().requestTypeNames.value(0), QStringLiteral("Odd"));
    // The click table holds the two users of the reply; the clicks another
    // reply brought stay.
    QCOMPARE(columnTexts(a->clicks(), 0), (QStringList{"Sam", "Sam"}));
    QVERIFY(a->clicks().actualFromDate().isValid());
}

void TestMainWindowAnalytics::idsAndClicksInEitherOrder_data()
{
    QTest::addColumn<QString>("late");
    QTest::newRow("ids answered after the clicks") << QStringLiteral("StatisticsApiIds");
    QTest::newRow("clicks answered after the ids") << QStringLiteral("StatisticsClicks");
}

// The setup load asks for the ids, the Clicks page for its clicks; once both
// answers are in, the page shows what the service holds.
void TestMainWindowAnalytics::idsAndClicksInEitherOrder()
{
    QFETCH(QString, late);
    // Holds the first answer of the chosen resource back for 1500 ms, so that the other one is
    // read before it. The two rows thus cover both orders with the same requests.
    m_demo->service.setFault(QStringLiteral(".*/") + late, FakeFault{FakeFault::Delay, 1500, 1});
    a->setupLoaded();
    // Gives the id request time to leave before the page asks, so that just the answers change
    // places, not the requests.
    QTest::qWait(100);
    select(a->clicksItem());
    QDateTime const day(QDate::currentDate().addDays(-3), QTime(0, 0));
    setBar(day, day.addDays(2));
    a->update();
    waitForReplies();
    QCOMPARE(m_demo->service.requestsTo(QStringLiteral("StatisticsApiIds")).size(), 1);
    QStringList const shown = columnTexts(a->clicks(), 3);
    // Asked again, the same.
    m_demo->service.clearFaults();
    a->update();
    waitForReplies();
    // Column 3 of the second round is what the page shows when ids and clicks are both known.
    // Equal texts mean that the earlier of the two answers was not lost while the other was
    // missing.
    QCOMPARE(shown, columnTexts(a->clicks(), 3));
    // Two empty tables, or two full of zeros, would pass the comparison above. At least one row
    // has to hold clicks.
    QVERIFY2(!shown.isEmpty() && shown.count(QStringLiteral("0")) < shown.size(), qPrintable(shown.join(", ")));
}

void TestMainWindowAnalytics::statisticsRanges_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("held");
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("till");
    QTest::addColumn<QStringList>("expected");
    QStringList const march3to7 = dayList("2026-03-03", 5);
    // The bar's clock times, 10:00 here, are dropped: statistics are asked by days.
    QTest::newRow("nothing held") << "Database" << QStringList() << at("2026-03-01 10:00") << at("2026-03-05 10:00")
                                  << QStringList{"&from=2026-03-01&till=2026-03-05"};
    QTest::newRow("both sides, before first") << "API" << march3to7 << at("2026-02-25 00:00") << at("2026-03-10 00:00")
                                              << QStringList{"&from=2026-02-25&before=2026-03-03",
                                                             "&after=2026-03-07&till=2026-03-10"};
    // The bar ends on 7 March, the last held day, whose figures may have grown since. The second
    // piece therefore starts after the 6th and brings the 7th again.
    QTest::newRow("ending on the last held day") << "Clicks" << march3to7 << at("2026-03-01 00:00")
                                                 << at("2026-03-07 12:00")
                                                 << QStringList{"&from=2026-03-01&before=2026-03-03",
                                                                "&after=2026-03-06&till=2026-03-07"};
    QTest::newRow("inside, ending on the last held day")
        << "Database" << march3to7 << at("2026-03-04 00:00") << at("2026-03-07 00:00")
        << QStringList{"&after=2026-03-06&till=2026-03-07"};
    // 23:00 on 6 March is still a day before the last held one, so nothing is asked.
    QTest::newRow("inside") << "API" << march3to7 << at("2026-03-04 00:00") << at("2026-03-06 23:00") << QStringList();
    QTest::newRow("single held day") << "Clicks" << QStringList{"2026-03-05"} << at("2026-03-05 01:00")
                                     << at("2026-03-05 22:00") << QStringList{"&from=2026-03-05&before=2026-03-05"};
    // Clocks go forward on 29 March 2026, between the last held day and the bar's end. Worked out
    // by dates, the piece still starts after the 28th and ends on the 30th.
    QTest::newRow("over the clock change") << "Database" << dayList("2026-03-27", 2) << at("2026-03-27 00:00")
                                           << at("2026-03-30 08:00")
                                           << QStringList{"&after=2026-03-28&till=2026-03-30"};
}

void TestMainWindowAnalytics::statisticsRanges()
{
    QFETCH(QString, page);
    QFETCH(QStringList, held);
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, till);
    QFETCH(QStringList, expected);
    QString resource;
    if (page == QLatin1String("Database")) {
        // The page name picks both the resource to look for and the item to select; the held days
        // are then read in as a reply of that very page.
        resource = QStringLiteral("StatisticsDatabase");
        select(a->databaseItem());
        if (!held.isEmpty())
            QVERIFY(a->read(databaseReply(held)));
    } else if (page == QLatin1String("API")) {
        resource = QStringLiteral("StatisticsApi");
        select(a->apiItem());
        if (!held.isEmpty())
            QVERIFY(a->read(apiReply(held)));
    } else {
        resource = QStringLiteral("StatisticsClicks");
        select(a->clicksItem());
        if (!held.isEmpty())
            QVERIFY(a->read(clicksReply(held)));
    }
    setBar(from, till);
    // Started by hand to show that update() also stops the timer that would have called for the
    // same update a moment later.
    a->updateTimer().start();
    a->update();
    QVERIFY(!a->updateTimer().isActive());
    // The cursors are counted right after update(), while the answers are still to come; a page
    // that has all its days sets none.
    QCOMPARE(cursorLevels(), expected.isEmpty() ? 0 : 1); // one level, however many requests
    QTRY_COMPARE(rangesSentTo(resource).size(), expected.size());
    // Once the expected number has come, a little more time lets a surplus request show itself in
    // the comparison below.
    QTest::qWait(50);
    QCOMPARE(rangesSentTo(resource), expected);
}

void TestMainWindowAnalytics::serverLogRanges_data()
{
    QTest::addColumn<bool>("held");
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("till");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("nothing held") << false << at("2026-03-02 09:00") << at("2026-03-02 13:00")
                                  << QStringList{"&from=2026-03-02+09:00:00&till=2026-03-02+13:00:00"};
    // "held" stands for the lines that serverLogRanges reads in, with a span of 10:00 to 12:00 on
    // 2 March. The bar starts on the first of them, so only what follows 12:00 is missing.
    QTest::newRow("an hour later") << true << at("2026-03-02 10:00") << at("2026-03-02 13:00")
                                   << QStringList{"&after=2026-03-02+12:00:00&till=2026-03-02+13:00:00"};
    QTest::newRow("inside") << true << at("2026-03-02 10:30") << at("2026-03-02 11:30") << QStringList();
    QTest::newRow("both sides") << true << at("2026-03-01 20:00") << at("2026-03-02 13:00")
                                << QStringList{"&from=2026-03-01+20:00:00&before=2026-03-02+10:00:00",
                                               "&after=2026-03-02+12:00:00&till=2026-03-02+13:00:00"};
    // The bar starts on 3 March at 08:00, yet the request starts at 12:00 on the 2nd, so that the
    // lines between are not left out of the held span.
    QTest::newRow("after the held span") << true << at("2026-03-03 08:00") << at("2026-03-03 09:00")
                                         << QStringList{"&after=2026-03-02+12:00:00&till=2026-03-03+09:00:00"};
}

void TestMainWindowAnalytics::serverLogRanges()
{
    QFETCH(bool, held);
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, till);
    QFETCH(QStringList, expected);
    select(a->serverItem());
    setBar(from, till);
    if (held) {
        // A line of device 5 earlier than the rest does not widen the span.
        QVERIFY(a->read("<QuorvaneReply><ServerLogGet><LogItems>"
                        "<LogItem DeviceId=\"0\" DateTime=\"2026-03-02 10:00:00.000\" Type=\"0\" Message=\"first\"/>"
                        "<LogItem DeviceId=\"0\" DateTime=\"2026-03-02 12:00:00.000\" Type=\"1\" Message=\"last\"/>"
                        "<LogItem DeviceId=\"5\" DateTime=\"2026-03-01 00:00:00.000\" Type=\"2\" Message=\"other\"/>"
                        "</LogItems></ServerLogGet></QuorvaneReply>"));
        setBar(from, till);
    }
    a->update();
    QCOMPARE(cursorLevels(), expected.isEmpty() ? 0 : 1); // one level, however many requests
    QTRY_COMPARE(rangesSentTo(QStringLiteral("ServerLog")).size(), expected.size());
    QTest::qWait(50);
    QCOMPARE(rangesSentTo(QStringLiteral("ServerLog")), expected);
}

void TestMainWindowAnalytics::serverLogShowsDeviceZeroOnly()
{
    select(a->serverItem());
    setBar(at("2026-03-02 00:00"), at("2026-03-03 00:00"));
    // The third line belongs to another device and the fourth has no Message. The lookups below
    // show that the first of these is held, though not listed, and that the second is not held at
    // all.
    QVERIFY(a->read("<QuorvaneReply><ServerLogGet><LogItems>"
                    "<LogItem DeviceId=\"0\" DateTime=\"2026-03-02 10:00:00.5\" Type=\"0\" Message=\"info\"/>"
                    "<LogItem DeviceId=\"0\" DateTime=\"2026-03-02 11:00:00.000\" Type=\"3\" Message=\"debug\"/>"
                    "<LogItem DeviceId=\"5\" DateTime=\"2026-03-02 12:00:00.000\" Type=\"0\" Message=\"device\"/>"
                    "<LogItem DeviceId=\"0\" DateTime=\"2026-03-02 13:00:00.000\" Type=\"0\"/>"
                    "</LogItems></ServerLogGet></QuorvaneReply>"));
    QVERIFY(a->serverLog().logItem(5, at("2026-03-02 12:00")));
    QVERIFY(!a->serverLog().logItem(0, at("2026-03-02 13:00")));
    QCOMPARE(a->serverLogProxy().rowCount(), 1); // Debug starts off
    // The buttons are toggled one by one: with Debug on, both lines of device 0 are listed; with
    // Info then off, the debug line alone. Both go back to their first state, as the window is
    // shared.
    a->ui().m_analyticsServerLogDebugToolButton->click();
    QCOMPARE(a->serverLogProxy().rowCount(), 2);
    a->ui().m_analyticsServerLogInfoToolButton->click();
    QCOMPARE(a->serverLogProxy().rowCount(), 1);
    a->ui().m_analyticsServerLogInfoToolButton->click();
    a->ui().m_analyticsServerLogDebugToolButton->click();
    QVERIFY(a->ui().m_analyticsServerLogListView->model() == &a->serverLogProxy());
    // The filters work on the lines held, so switching them sends nothing.
    QCOMPARE(rangesSentTo(QStringLiteral("ServerLog")), QStringList());
}

namespace {
// One format for the stamps in the log, to the millisecond, and one for query strings, to the
// second, where "+" stands for the space between date and time.
QString const logStamp = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz");
QString const queryStamp = QStringLiteral("yyyy-MM-dd+hh:mm:ss");
} // namespace

// Serves as the measure for what the window should hold. The query is exact to the second only, so
// each stamp is tested again against the range. The end is left out: with the earliest held line
// as `till`, that line is not counted as missing.
QList<QByteArray> TestMainWindowAnalytics::serviceLogElements(QDateTime const &from, QDateTime const &till)
{
    QString const body = m_demo->serviceBody(QStringLiteral("ServerLog"),
                                             "&from=" + from.toString(queryStamp) + "&till=" + till.toString(queryStamp));
    if (body.isEmpty())
        return {};
    // Takes a start tag and, where there is one, the end tag after it, so both ways of writing an
    // empty element are found whole. The failing replies are put together from these pieces and
    // have to stay well-formed.
    QRegularExpression const element(QStringLiteral("<LogItem [^>]*DateTime=\"([^\"]+)\"[^>]*>(</LogItem>)?"));
    QList<QByteArray> found;
    for (auto it = element.globalMatch(body); it.hasNext();) {
        QRegularExpressionMatch const m = it.next();
        QDateTime const stamp = QDateTime::fromString(m.captured(1), logStamp);
        if (m.captured(0).contains(QLatin1String("DeviceId=\"0\"")) && stamp >= from && stamp < till)
            found << m.captured(0).toUtf8();
    }
    return found;
}

// Reads each element with an XML reader, which resolves the escaped characters of the attributes,
// and gives the lines the same "stamp text" form as heldLogLines and shownLogLines. Sorting all
// three the same way makes them comparable whatever the order in which the lines were sent or
// held.
QStringList TestMainWindowAnalytics::serviceLogLines(QDateTime const &from, QDateTime const &till)
{
    QStringList lines;
    for (QByteArray const &element : serviceLogElements(from, till)) {
        QXmlStreamReader reader(element);
        reader.readNextStartElement();
        QXmlStreamAttributes const attributes = reader.attributes();
        // The service writes line breaks, tabs and percent signs as words.
        QString message = attributes.value("Message").toString();
        message.replace(QLatin1String(";nl;"), QLatin1String("\n"))
            .replace(QLatin1String(";ls;"), QString(QChar(0x2028)))
            .replace(QLatin1String(";tab;"), QLatin1String("\t"))
            .replace(QLatin1String(";perc;"), QLatin1String("%"));
        lines << attributes.value("DateTime") + ' ' + message;
    }
    lines.sort();
    return lines;
}

// Takes device 0 only, as the server page does; lines of other devices may be held in the same
// log.
QStringList TestMainWindowAnalytics::heldLogLines(QDateTime const &from, QDateTime const &till)
{
    QStringList lines;
    for (LogItem const *line : a->serverLog().items())
        if (line->DeviceId == 0 && line->DateTime >= from && line->DateTime < till)
            lines << line->DateTime.toString(logStamp) + ' ' + line->Message;
    lines.sort();
    return lines;
}

// Goes through the proxy's rows and back to the log's own lines, so it sees just what the filter
// lets through, but with the full stamp and message instead of the text the list displays.
QStringList TestMainWindowAnalytics::shownLogLines()
{
    LogModelSortFilterProxy const &list = a->serverLogProxy();
    QStringList lines;
    for (int row = 0; row < list.rowCount(); ++row)
        if (LogItem const *line = a->serverLog().logItem(list.mapToSource(list.index(row, 0)).row()))
            lines << line->DateTime.toString(logStamp) + ' ' + line->Message;
    lines.sort();
    return lines;
}

void TestMainWindowAnalytics::failedServerLogPieceIsNotShown_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("withError");
    QTest::addColumn<bool>("withLines");
    // The rows differ in what a careless reader could take for a good reply: an HTTP error whose
    // body is well-formed, with or without lines, and two bodies that break off under a good
    // status.
    QTest::newRow("HTTP 500 with an Error") << int(FakeFault::Replace) << true << false;
    QTest::newRow("HTTP 500 with 40 % of the lines and an Error") << int(FakeFault::Replace) << true << true;
    QTest::newRow("a bare HTTP 500 with 40 % of the lines") << int(FakeFault::Replace) << false << true;
    QTest::newRow("a body cut after the headers announced it whole") << int(FakeFault::CloseMidBody) << false << false;
    QTest::newRow("a complete reply whose body is cut in half") << int(FakeFault::Truncate) << false << false;
}

// The server page holds the last day up to its newest line; the bar's start
// is moved two days back, and the request for what is not held fails. Then
// the service answers again and the page is shown again.
void TestMainWindowAnalytics::failedServerLogPieceIsNotShown()
{
    QFETCH(int, fault);
    QFETCH(bool, withError);
    QFETCH(bool, withLines);
    // Cut to the full second, since the queries carry no milliseconds and the expected texts are
    // made from this value.
    QDateTime const now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    setBar(now.addDays(-1), now);
    // Every level listed, so that the page lists every line held.
    a->ui().m_analyticsServerLogDebugToolButton->click();
    QVERIFY(a->ui().m_analyticsServerLogDebugToolButton->isChecked());
    // Selecting the item in the ordinary way shows the page and sends the first request, for the
    // last day.
    a->serverItem()->setSelected(true);
    QTRY_COMPARE_WITH_TIMEOUT(rangesSentTo(QStringLiteral("ServerLog")).size(), 1, 10000);
    waitForReplies();
    QDateTime const earliest = a->serverLog().earliestDateTimes.value(0);
    QDateTime const latest = a->serverLog().latestDateTimes.value(0);
    QVERIFY(earliest.isValid() && latest.isValid());
    // The last day is held: no line of the service's lies between the bar's
    // start and the earliest line held (the service's lines are sparse, so
    // the earliest may lie some slots after the start).
    QVERIFY(earliest >= now.addDays(-1).addSecs(-1));
    QVERIFY(serviceLogElements(now.addDays(-1), earliest).isEmpty());
    // The bar ends at the newest line held: only what lies before is asked.
    setBar(now.addDays(-1), latest);
    // Four days back to one day ahead covers more than the bar does, so a line let in by mistake
    // from the missing part would show up in this list later on.
    QStringList const heldBefore = heldLogLines(now.addDays(-4), now.addDays(1));
    QVERIFY(heldBefore.size() >= 5);
    QCOMPARE(shownLogLines(), heldBefore);

    // What the failing reply carries: the first 40 % of the service's own
    // lines of what is not held.
    QDateTime const wideFrom = now.addDays(-3);
    QList<QByteArray> const hole = serviceLogElements(wideFrom, earliest);
    // Five lines or more are needed so that the failing reply carries some: 40 % of 5 is 2 in
    // whole numbers, while 40 % of 2 would be 0 and the row would test nothing.
    QVERIFY2(hole.size() >= 5, qPrintable(QString::number(hole.size())));
    // For the two kinds that break off, nothing more is set: they spoil the service's own answer.
    // Replace needs a status and a body made here.
    FakeFault spoil{FakeFault::Kind(fault)};
    if (fault == FakeFault::Replace) {
        spoil.status = 500;
        spoil.body = FakeService::prologue();
        if (withLines) {
            spoil.body += "<ServerLogGet><LogItems>";
            // Whole-number arithmetic: of 12 missing lines, 24 / 5 gives the first 4.
            for (int i = 0; i < hole.size() * 2 / 5; ++i)
                spoil.body += hole.at(i);
            spoil.body += "</LogItems></ServerLogGet>";
        }
        if (withError)
            spoil.body += FakeService::errorElement(QStringLiteral("The log could not be read."),
                                                    QStringLiteral("/ServerLog"));
        spoil.body += "</QuorvaneReply>";
    }
    m_demo->service.setFault(QStringLiteral(".*/ServerLog"), spoil);
    m_demo->service.clearRequests();
    // Boxes of earlier tests stay in the script's record, so only those from this index on are
    // counted below.
    int const boxesBefore = m_demo->script.shown().size();

    // The start typed into the bar; the page asks for what it lacks when the
    // bar has been still for a moment.
    a->ui().m_timeControlsFromDateTimeEdit->setDateTime(wideFrom);
    QCOMPARE(a->from().toSecsSinceEpoch(), wideFrom.toSecsSinceEpoch());
    // One piece only: the bar ends on the newest line held, so nothing is missing after the span.
    QString const before = "&from=" + wideFrom.toString(queryStamp) + "&before=" + earliest.toString(queryStamp);
    QTRY_VERIFY_WITH_TIMEOUT(!rangesSentTo(QStringLiteral("ServerLog")).isEmpty(), 20000);
    waitForReplies();
    // Time for a second request or a late message box, either of which would break the counts
    // below.
    QTest::qWait(200);

    // The failed request is sent and told once; nothing of it is held or
    // listed, and the span still starts where the held lines do.
    QCOMPARE(rangesSentTo(QStringLiteral("ServerLog")), QStringList{before});
    // Only an Error element in the reply leads to a box of this title. A bare HTTP 500 or a body
    // that breaks off shows none of them.
    int boxes = 0;
    for (int i = boxesBefore; i < m_demo->script.shown().size(); ++i)
        if (m_demo->script.shown().at(i).title == QLatin1String("Quorvane Webservice Error"))
            ++boxes;
    QCOMPARE(boxes, withError ? 1 : 0);
    // Had the failed piece moved the start of the span, the next update would take the missing
    // lines for held and never ask for them again.
    QCOMPARE(a->serverLog().earliestDateTimes.value(0), earliest);
    QCOMPARE(heldLogLines(now.addDays(-4), now.addDays(1)), heldBefore);
    QCOMPARE(shownLogLines(), heldBefore);

    // The service answers again: the page shown again asks for the hole and
    // then holds and lists the service's lines of it.
    m_demo->service.clearFaults();
    m_demo->service.clearRequests();
    // Another page is shown in between, as the request goes out when the server page is selected
    // anew. What the Clicks page asks for meanwhile is cleared away before the counting.
    a->clicksItem()->setSelected(true);
    waitForReplies();
    m_demo->service.clearRequests();
    a->serverItem()->setSelected(true);
    QTRY_COMPARE_WITH_TIMEOUT(rangesSentTo(QStringLiteral("ServerLog")).size(), 1, 10000);
    waitForReplies();
    QCOMPARE(rangesSentTo(QStringLiteral("ServerLog")), QStringList{before});
    QStringList const service = serviceLogLines(wideFrom, earliest);
    // Checks the measure itself: the service still gives as many lines for the missing part as
    // when the test began.
    QCOMPARE(service.size(), hole.size());
    QCOMPARE(heldLogLines(wideFrom, earliest), service);
    // Both lists are sorted by stamp, and the fetched lines all lie before the held ones, so the
    // two put one after the other are already in the order of shownLogLines.
    QTRY_COMPARE_WITH_TIMEOUT(shownLogLines(), QStringList(service + heldBefore), 5000);
}

void TestMainWindowAnalytics::waitCursorGoesWithTheLastReply()
{
    select(a->databaseItem());
    // Holding 3 to 7 March under a wider bar makes update() send two requests, one for each side.
    QVERIFY(a->read(databaseReply(dayList("2026-03-03", 5))));
    setBar(at("2026-02-25 00:00"), at("2026-03-10 00:00"));
    // The first reply comes late: the cursor must outlast the second.
    m_demo->service.setFault(QStringLiteral(".*/StatisticsDatabase"), FakeFault{FakeFault::Delay, 700, 1});
    a->update();
    QTRY_COMPARE(rangesSentTo(QStringLiteral("StatisticsDatabase")).size(), 2);
    // By now the second answer may be in, while the first is held back for 700 ms. The cursor has
    // to be there still, and to go only once both are read.
    QTest::qWait(300);
    QVERIFY(QApplication::overrideCursor());
    waitForReplies();
    QVERIFY(!QApplication::overrideCursor());
}

void TestMainWindowAnalytics::liveTickOnAStatisticsPage()
{
    select(a->databaseItem());
    QVERIFY(a->read(databaseReply(dayList("2026-03-03", 5))));
    // The bar ends on the last held day, so a live tick fetches that day again, and nothing else.
    setBar(at("2026-03-04 00:00"), at("2026-03-07 09:00"));
    a->live() = true;
    // Started so that the check can see liveUpdate() stop it. The timer runs again only once the
    // answer has been read, so ticks do not pile up on a slow service.
    a->liveTimer().start();
    a->liveUpdate();
    QVERIFY(!a->liveTimer().isActive());
    QCOMPARE(cursorLevels(), 1);
    QTRY_COMPARE(rangesSentTo(QStringLiteral("StatisticsDatabase")),
                 QStringList{"&after=2026-03-06&till=2026-03-07"});
    QTRY_VERIFY(a->liveTimer().isActive());
    QCOMPARE(a->liveTimer().interval(), 10000);
    // The API and click replies restart it too, before their page is drawn.
    for (QByteArray const &reply : {apiReply({"2026-03-04"}), clicksReply({"2026-03-04"})}) {
        a->liveTimer().stop();
        QVERIFY(a->read(reply));
        QVERIFY(a->liveTimer().isActive());
    }
    // With live mode off, the same kind of reply leaves the timer alone. Otherwise a late answer
    // would set off ticks after the user had switched live mode off.
    a->live() = false;
    a->liveTimer().stop();
    QVERIFY(a->read(apiReply({"2026-03-05"})));
    QVERIFY(!a->liveTimer().isActive());
}

void TestMainWindowAnalytics::liveTickOnTheServerPage_data()
{
    QTest::addColumn<bool>("held");
    QTest::addColumn<QString>("expected");
    // A tick asks without an end. One line at 12:00 is held in this row, so the request goes on
    // after it; in the next it begins at the bar's start.
    QTest::newRow("lines held") << true << "&after=2026-03-02+12:00:00";
    QTest::newRow("none held") << false << "&from=2026-03-02+09:00:00";
}

void TestMainWindowAnalytics::liveTickOnTheServerPage()
{
    QFETCH(bool, held);
    QFETCH(QString, expected);
    select(a->serverItem());
    if (held)
        QVERIFY(a->read("<QuorvaneReply><ServerLogGet><LogItems>"
                        "<LogItem DeviceId=\"0\" DateTime=\"2026-03-02 12:00:00.000\" Type=\"0\" Message=\"m\"/>"
                        "</LogItems></ServerLogGet></QuorvaneReply>"));
    setBar(at("2026-03-02 09:00"), at("2026-03-02 13:00"));
    a->live() = true;
    a->liveTimer().start();
    a->liveUpdate();
    QVERIFY(!a->liveTimer().isActive());
    // Unlike on the statistics pages, a tick on the server page sets no wait cursor.
    QCOMPARE(cursorLevels(), 0);
    QTRY_COMPARE(rangesSentTo(QStringLiteral("ServerLog")), QStringList{expected});
    QTRY_VERIFY(a->liveTimer().isActive());
}

void TestMainWindowAnalytics::liveRestartsAfterAFailedReply_data()
{
    QTest::addColumn<int>("fault");
    QTest::newRow("service error") << int(FakeFault::ServerError);
    QTest::newRow("truncated") << int(FakeFault::Truncate);
    QTest::newRow("not XML") << int(FakeFault::NotXml);
    QTest::newRow("connection lost") << int(FakeFault::CloseMidBody);
}

// A tick stops the timer and counts on the reply to start it again. Were this tied to a good reply
// only, one failure would end live mode without a word.
void TestMainWindowAnalytics::liveRestartsAfterAFailedReply()
{
    QFETCH(int, fault);
    select(a->apiItem());
    QVERIFY(a->read(apiReply(dayList("2026-03-03", 5))));
    setBar(at("2026-03-04 00:00"), at("2026-03-07 09:00"));
    // Five entries are held. The failed answer was to bring the last day again and may neither add
    // to them nor take that day away.
    int const rows = a->api().entryCount();
    m_demo->service.setFault(QStringLiteral(".*/StatisticsApi"), FakeFault{FakeFault::Kind(fault), 0, -1});
    a->live() = true;
    a->liveUpdate();
    QVERIFY(!a->liveTimer().isActive());
    QTRY_COMPARE(rangesSentTo(QStringLiteral("StatisticsApi")).size(), 1);
    QTRY_VERIFY(a->liveTimer().isActive());
    QCOMPARE(a->api().entryCount(), rows);
}

// init has left no item selected. Both timers have to go on running: each of the two functions
// turns back before it stops its timer or sets a cursor.
void TestMainWindowAnalytics::nothingForOtherItems()
{
    setBar(at("2026-03-02 09:00"), at("2026-03-02 13:00"));
    a->updateTimer().start();
    a->live() = true;
    a->liveTimer().start();
    a->update();
    a->liveUpdate();
    QVERIFY(a->updateTimer().isActive());
    QVERIFY(a->liveTimer().isActive());
    QTest::qWait(200);
    QCOMPARE(m_demo->service.requests().size(), 0);
    QCOMPARE(cursorLevels(), 0);
}

void TestMainWindowAnalytics::badRepliesKeepThePage_data()
{
    QTest::addColumn<QByteArray>("reply");
    // A whole entry for 9 March stands before the break. It must not enter the model, although the
    // reader has seen it by the time it meets the broken end.
    QTest::newRow("truncated") << QByteArray("<QuorvaneReply><StatisticsApiGet><StatisticsApi><StatisticsApiEntry "
                                             "Date=\"2026-03-09\" AppId=\"1\" Count=\"1\"/><StatisticsApiEn");
    // The list of one statistic inside the wrapper of another: well-formed, but not a place where
    // the list is looked for.
    QTest::newRow("outside its wrapper") << QByteArray("<QuorvaneReply><StatisticsClicksGet><StatisticsApi>"
                                                       "<StatisticsApiEntry Date=\"2026-03-09\" Count=\"1\"/>"
                                                       "</StatisticsApi></StatisticsClicksGet></QuorvaneReply>");
    QTest::newRow("not XML") << QByteArray("<<<>");
}

void TestMainWindowAnalytics::badRepliesKeepThePage()
{
    QFETCH(QByteArray, reply);
    select(a->apiItem());
    setBar(at("2026-03-04 00:00"), at("2026-03-06 09:00"));
    QVERIFY(a->read(apiReply(dayList("2026-03-04", 3))));
    // Nothing selected: the count runs along 0 on the held days.
    QCOMPARE(a->apiCountCurve()->dataSize(), size_t(3));
    // The result is not checked here. What counts is that the days, entries and rows from before
    // are still there, with 6 March as the last day and not the 9th.
    a->read(reply);
    QCOMPARE(a->apiCountCurve()->dataSize(), size_t(3));
    QCOMPARE(a->api().actualTillDate(), QDate(2026, 3, 6));
    QCOMPARE(a->api().entryCount(), 3);
    // One row for three entries, as they share their ids and differ in the date only.
    QCOMPARE(a->apiProxy().rowCount(), 1);
}

// An Error element is shown, and the statistics that follow it are still
// taken in.
void TestMainWindowAnalytics::errorElementKeepsTheRest()
{
    select(a->apiItem());
    setBar(at("2026-03-04 00:00"), at("2026-03-06 09:00"));
    QVERIFY(a->read(apiReply(dayList("2026-03-04", 2))));
    QCOMPARE(a->api().entryCount(), 2);
    QVERIFY(a->read("<QuorvaneReply><StatisticsApiGet><Error Message=\"Slow\" Path=\"/StatisticsApi\"/>"
                    "<StatisticsApi><StatisticsApiEntry Date=\"2026-03-06\" AppId=\"1\" UserId=\"1\" MethodId=\"1\""
                    " RequestTypeId=\"1\" Count=\"4\" TimingAvg=\"30\"/></StatisticsApi></StatisticsApiGet></QuorvaneReply>"));
    // Two entries were held and the one after the Error makes three, which also moves the last day
    // on to 6 March.
    QCOMPARE(a->api().entryCount(), 3);
    QCOMPARE(a->api().actualTillDate(), QDate(2026, 3, 6));
}

void TestMainWindowAnalytics::tableHeaders_data()
{
    QTest::addColumn<QString>("table");
    // The texts are object names, by which findChild looks up the view.
    QTest::newRow("API") << "m_analyticsApiTableView";
    QTest::newRow("Clicks") << "m_analyticsClicksTableView";
}

// Default section width 130, the last section stretched, sections the user
// may size: no section measures its contents again at every change.
void TestMainWindowAnalytics::tableHeaders()
{
    QFETCH(QString, table);
    auto *view = a->w.findChild<QTableView *>(table);
    QVERIFY(view);
    QHeaderView *header = view->horizontalHeader();
    QCOMPARE(header->defaultSectionSize(), 130);
    QVERIFY(header->stretchLastSection());
    QVERIFY(header->isSortIndicatorShown());
    QVERIFY(!view->verticalHeader()->isVisible());
    // The last section is left out of the loop, as stretching decides its width.
    for (int i = 0; i + 1 < header->count(); ++i)
        QCOMPARE(header->sectionResizeMode(i), QHeaderView::Interactive);
}

void TestMainWindowAnalytics::databaseRefreshKeepsSortAndDevice()
{
    select(a->databaseItem());
    setBar(at("2026-03-04 00:00"), at("2026-03-06 09:00"));
    a->current() = at("2026-03-05 12:00");
    // "device_12" is also the beginning of "device_123", so a search by the start of the name
    // would find the wrong one. The sizes are 1, 3 and 2 MB, out of order, so that sorting by them
    // moves rows.
    QByteArray const day = "<StatisticsDatabaseEntry Date=\"2026-03-05\" TableName=\"device_123\" Size=\"1048576\"/>"
                           "<StatisticsDatabaseEntry Date=\"2026-03-05\" TableName=\"device_12\" Size=\"3145728\"/>"
                           "<StatisticsDatabaseEntry Date=\"2026-03-05\" TableName=\"device_7\" Size=\"2097152\"/>";
    QVERIFY(a->read(databaseReply({}, day)));
    QTableView *view = a->ui().m_analyticsDatabaseTableView;
    view->sortByColumn(2, Qt::AscendingOrder);
    QCOMPARE(columnTexts(a->databaseProxy(), 2), (QStringList{"1", "2", "3"}));
    // Sorted by size the last row is device 12 with 3 MB. Its number appears in the title of the
    // device curve, in the part before the line break.
    view->selectRow(2);
    QCOMPARE(a->databaseDeviceTotalCurve()->title().text().section(QLatin1Char('\r'), 0, 0), QStringLiteral("DID 12 total (MB)"));
    // The same reply again fills the model anew. Sort column, sort order and the selected device
    // all have to outlive that.
    QVERIFY(a->read(databaseReply({}, day)));
    QCOMPARE(view->horizontalHeader()->sortIndicatorSection(), 2);
    QCOMPARE(view->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    QModelIndexList const rows = view->selectionModel()->selectedRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().row(), 2);
    // The row is traced back through the proxy to the device id: 12, not 123.
    QCOMPARE(a->database().rowDeviceId(a->databaseProxy().mapToSource(rows.first()).row()), 12);
    QCOMPARE(a->databaseDeviceTotalCurve()->title().text().section(QLatin1Char('\r'), 0, 0), QStringLiteral("DID 12 total (MB)"));
    QCOMPARE(a->databaseDeviceTotalCurve()->dataSize(), size_t(1));
    // All three tables of the day together: 1 + 3 + 2 MB.
    QCOMPARE(a->ui().m_analyticsDatabaseTotalLabel->text(), QStringLiteral("6"));
    QCOMPARE(a->databaseTotalCurve()->dataSize(), size_t(1));
}

void TestMainWindowAnalytics::apiRefreshKeepsTheExactKey()
{
    select(a->apiItem());
    setBar(at("2026-03-04 00:00"), at("2026-03-06 09:00"));
    a->current() = at("2026-03-05 12:00");
    // A row's key is made of its application, user, method and request type ids, here "1_2_3_45"
    // and "1_2_3_4". The second is the beginning of the first, so only a comparison of whole keys
    // finds the right row.
    QByteArray const rows =
        "<StatisticsApiEntry Date=\"2026-03-05\" AppId=\"1\" UserId=\"2\" MethodId=\"3\" RequestTypeId=\"45\" Count=\"9\" TimingAvg=\"12.9\"/>"
        "<StatisticsApiEntry Date=\"2026-03-05\" AppId=\"1\" UserId=\"2\" MethodId=\"3\" RequestTypeId=\"4\" Count=\"5\" TimingAvg=\"7\"/>";
    QVERIFY(a->read(apiReply({}, rows)));
    QTableView *view = a->ui().m_analyticsApiTableView;
    view->sortByColumn(5, Qt::DescendingOrder);
    // Sets the remembered key and reads the reply again, as a refresh does; the selection has to
    // come back on that one row, under the sorting chosen above.
    a->apiKeys() = QStringList{"1_2_3_4"};
    QVERIFY(a->read(apiReply({}, rows)));
    QModelIndexList const selected = view->selectionModel()->selectedRows(0);
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().data().toString(), QStringLiteral("1_2_3_4"));
    QCOMPARE(view->horizontalHeader()->sortIndicatorSection(), 5);
    QCOMPARE(view->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(a->apiKeys(), QStringList{"1_2_3_4"});
    // The day series hold the kept key only: Count 5 on its day.
    QCOMPARE(a->apiCountCurve()->dataSize(), size_t(1));
    // The other key has Count 9 on the same day; 9 or 14 here would mean that it was taken in as
    // well.
    QCOMPARE(a->apiCountCurve()->sample(0).y(), 5.0);
    a->ui().m_analyticsApiPlotComboBox->setCurrentText(QStringLiteral("Timing"));
    // Setting the text in code does not send activated(), which Qt keeps for a choice made by the
    // user, so the test sends it.
    emit a->ui().m_analyticsApiPlotComboBox->activated(2);
    QCOMPARE(a->apiAvgCurve()->sample(0).y(), 7.0);
    a->ui().m_analyticsApiPlotComboBox->setCurrentIndex(0);

    // Choosing a filter drops the selection.
    emit a->ui().m_analyticsApiAppComboBox->activated(0);
    QVERIFY(a->apiKeys().isEmpty());
    QVERIFY(view->selectionModel()->selectedRows().isEmpty());
}

// Four weeks asked, the reply holding one entry dated 9999-12-31 beside
// them: the grid holds the days asked, not the eight thousand years to that
// date, and the window does not stand still.
// A clicks reply of hundreds of thousands of entries (the last 600 days of
// nine hundred users): the table sums every user's clicks of every day,
// and the window goes on while the reply is read (the list was read in one
// step of the reply's read).
void TestMainWindowAnalytics::largeClicksReplyKeepsTheWindowResponding()
{
    // 900 users on 600 days make 540,000 entries.
    int const users = 900;
    int const days = 600;
    // The days run from 600 days ago up to yesterday; the bar set below ends at today's midnight
    // and so covers them all.
    QDate const first = QDate::currentDate().addDays(-days);
    QByteArray entries;
    // An entry takes 70 bytes at most, with a user id of three digits, so 72 each keeps the buffer
    // from growing and being copied again and again.
    entries.reserve(qint64(users) * days * 72);
    for (int d = 0; d < days; ++d) {
        QByteArray const date = first.addDays(d).toString(Qt::ISODate).toUtf8();
        for (int u = 1; u <= users; ++u)
            entries += "<StatisticsClicksEntry Date=\"" + date + "\" UserId=\"" + QByteArray::number(u)
                + "\" ClickCount=\"2\"/>";
    }
    QByteArray const body = clicksReply({}, entries);
    m_demo->service.on("GET", QStringLiteral("StatisticsClicks"),
                       [body](FakeRequest const &, QRegularExpressionMatch const &) { return FakeService::ok(body); });
    // Takes the handler away on every way out of the function, also when a check fails. Otherwise
    // later tests of the Clicks page would be given this huge reply.
    auto const served = qScopeGuard([this] { m_demo->service.forget("GET", QStringLiteral("StatisticsClicks")); });
    QByteArray names = "<QuorvaneReply><StatisticsApiIdsGet><StatisticsApiIds>";
    for (int u = 1; u <= users; ++u)
        names += "<StatisticsApiUserId Id=\"" + QByteArray::number(u) + "\" Name=\"user " + QByteArray::number(u)
            + "\"/>";
    // The table's rows come from the list of users, so the 900 names are read before the clicks.
    QVERIFY(a->read(names + "</StatisticsApiIds></StatisticsApiIdsGet></QuorvaneReply>"));
    QStringList sums;
    // Each user has 2 clicks on each of 600 days, so every row has to show 1200. Since all are
    // equal, the sort order plays no part.
    for (int u = 0; u < users; ++u)
        sums << QString::number(2 * days);
    select(a->clicksItem());
    setBar(QDateTime(first, QTime(0, 0)), QDateTime(first.addDays(days), QTime(0, 0)));
    // Made after the reply has been put together, so that the work of building it is not measured.
    StallWatch watch;
    a->update();
    QTRY_VERIFY_WITH_TIMEOUT(columnTexts(a->clicksProxy(), 3) == sums, 60000);
    qint64 const busy = watch.longestBusyMs();
    qDebug().noquote() << QStringLiteral("clicks reply of %1 MiB: longest busy %2 ms, longest still %3 ms")
                              .arg(body.size() / (1024 * 1024))
                              .arg(busy)
                              .arg(watch.longestMs());
    // The limit is for a single stretch of work, not for the whole reading, which may take longer
    // as long as the event loop gets its turn in between.
    QVERIFY2(busy < 1000, QByteArray::number(busy) + " ms busy");
}

void TestMainWindowAnalytics::clicksFarDateStaysOutOfTheGrid()
{
    select(a->clicksItem());
    setBar(at("2026-03-01 00:00"), at("2026-03-28 12:00"));
    QByteArray const far = "<StatisticsClicksEntry Date=\"9999-12-31\" UserId=\"2\" ClickCount=\"7\"/>";
    // A "fault" with status 200 is a way to serve a body of one's own to the next request. The
    // reply has to answer a real request here, since the days asked for set the limits of the
    // grid; read() alone asks for nothing.
    FakeFault reply{FakeFault::Replace, 0, 1};
    reply.status = 200;
    reply.body = clicksReply(dayList("2026-03-01", 28), far);
    m_demo->service.setFault(QStringLiteral(".*/StatisticsClicks"), reply);
    QElapsedTimer clock;
    clock.start();
    a->update();
    QTRY_COMPARE(rangesSentTo(QStringLiteral("StatisticsClicks")).size(), 1);
    waitForReplies();
    // Filling a grid of days up to the year 9999 would take far longer than this.
    QVERIFY2(clock.elapsed() < 3000, QByteArray::number(clock.elapsed()));
    QCOMPARE(a->clicks().actualFromDate(), QDate(2026, 3, 1));
    QCOMPARE(a->clicks().actualTillDate(), QDate(2026, 3, 28));
    QCOMPARE(a->clicks().entryDates.size(), 28);
    // User 2 appears in the far entry only, so its absence shows that the entry was dropped and
    // not moved to some day inside the range.
    QVERIFY(!a->clicks().entryUserIds.contains(2));
}

namespace {
// `day` is a single digit that completes "2026-03-0", so only days 1 to 9 can be made. All entries
// belong to user 1.
QByteArray clicksEntry(char const *day, int count)
{
    return "<StatisticsClicksEntry Date=\"2026-03-0" + QByteArray(day) + "\" UserId=\"1\" ClickCount=\""
        + QByteArray::number(count) + "\"/>";
}
} // namespace

void TestMainWindowAnalytics::clicksListsInsideAReply_data()
{
    QTest::addColumn<QByteArray>("lists");
    QTest::addColumn<QStringList>("held"); // "day count" of user 1
    // One model reset is expected for each outermost list, none for a list inside it.
    QTest::addColumn<int>("resets");
    QByteArray const open = "<StatisticsClicks>", close = "</StatisticsClicks>";
    // A list inside the list belongs to the outer one: its entries, those
    // before it and those after it make one reply.
    QTest::newRow("list inside the list")
        << open + clicksEntry("2", 5) + open + clicksEntry("1", 10) + close + clicksEntry("1", 1)
               + clicksEntry("3", 7) + close
        << QStringList{"1 10", "2 5", "3 7"} << 1;
    // Day 1 comes three times in one reply, with 4, 9 and 8 clicks, and the first count stays. An
    // end tag of an inner list closes neither the reply nor the day.
    QTest::newRow("three deep, the day going on after each end")
        << open + open + open + clicksEntry("1", 4) + close + clicksEntry("1", 9) + close + clicksEntry("1", 8)
               + clicksEntry("2", 6) + close
        << QStringList{"1 4", "2 6"} << 1;
    // Lists side by side are replies one after the other: the later one's
    // days replace the earlier one's.
    QTest::newRow("two lists in a row")
        << open + clicksEntry("1", 4) + clicksEntry("2", 3) + close + open + clicksEntry("2", 2) + close
        << QStringList{"1 4", "2 2"} << 2;
    // The empty list neither ends the outer one nor clears it: day 1 keeps its first count, 4, and
    // the entry for day 2 after it is still taken in.
    QTest::newRow("an empty list inside the list")
        << open + clicksEntry("1", 4) + open + close + clicksEntry("1", 2) + clicksEntry("2", 1) + close
        << QStringList{"1 4", "2 1"} << 1;
}

void TestMainWindowAnalytics::clicksListsInsideAReply()
{
    QFETCH(QByteArray, lists);
    QFETCH(QStringList, held);
    QFETCH(int, resets);
    select(a->clicksItem());
    setBar(at("2026-03-01 00:00"), at("2026-03-03 12:00"));
    FakeFault reply{FakeFault::Replace, 0, 1};
    reply.status = 200;
    reply.body = "<QuorvaneReply><StatisticsClicksGet>" + lists + "</StatisticsClicksGet></QuorvaneReply>";
    m_demo->service.setFault(QStringLiteral(".*/StatisticsClicks"), reply);
    // Set up before update(), so that each reset caused by the reply is counted.
    QSignalSpy modelResets(&a->clicks(), &QAbstractItemModel::modelReset);
    a->update();
    QTRY_COMPARE(rangesSentTo(QStringLiteral("StatisticsClicks")).size(), 1);
    waitForReplies();
    QStringList entries;
    // Turns the model's parallel lists into "day count" texts. They are compared in the order
    // held, so the days have to be sorted as well.
    for (int i = 0; i < a->clicks().entryDates.size(); ++i)
        entries << QString("%1 %2").arg(a->clicks().entryDates.at(i).day()).arg(a->clicks().entryClickCounts.at(i));
    QCOMPARE(entries, held);
    QCOMPARE(modelResets.count(), resets);
}

void TestMainWindowAnalytics::statisticsListInsideTheList_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QByteArray>("body");
    // Puts 2 March before the inner list, 1 March inside it and 3 March after it. The order in the
    // reply is thus not the order of the days, and a lost part shows as a missing day.
    auto nested = [](QByteArray const &list, QByteArray const &entry) {
        // Works on a copy, because replace() changes the array it is called on and the pattern is
        // needed three times.
        auto at = [&entry](char const *day) { return QByteArray(entry).replace("DAY", day); };
        QByteArray const open = '<' + list + '>', close = "</" + list + '>';
        return "<QuorvaneReply><" + list + "Get>" + open + at("2026-03-02") + open + at("2026-03-01") + close
            + at("2026-03-03") + close + "</" + list + "Get></QuorvaneReply>";
    };
    QTest::newRow("database") << "StatisticsDatabase"
                              << nested("StatisticsDatabase",
                                        "<StatisticsDatabaseEntry Date=\"DAY\" TableName=\"device_12\" Size=\"1048576\"/>");
    QTest::newRow("api") << "StatisticsApi"
                         << nested("StatisticsApi", "<StatisticsApiEntry Date=\"DAY\" AppId=\"1\" UserId=\"1\" "
                                                    "MethodId=\"1\" RequestTypeId=\"1\" Count=\"4\" TimingAvg=\"30\"/>");
}

// A list inside the list is part of the outer one: the days before it, in it
// and after it are all held, in day order.
void TestMainWindowAnalytics::statisticsListInsideTheList()
{
    QFETCH(QString, resource);
    QFETCH(QByteArray, body);
    select(resource == QLatin1String("StatisticsApi") ? a->apiItem() : a->databaseItem());
    setBar(at("2026-03-01 00:00"), at("2026-03-03 12:00"));
    QVERIFY(a->read(body));
    QVector<QDate> days = resource == QLatin1String("StatisticsApi")
        ? a->api().dates(QDate(2026, 1, 1), QDate(2026, 12, 31))
        : a->database().dayDates;
    // unique() removes neighbours only. Repeats of one day collapse, while days out of order would
    // remain in the list and fail the comparison.
    days.erase(std::unique(days.begin(), days.end()), days.end());
    QStringList texts;
    for (QDate const &day : qAsConst(days))
        texts << day.toString(Qt::ISODate);
    QCOMPARE(texts, (QStringList{"2026-03-01", "2026-03-02", "2026-03-03"}));
}

void TestMainWindowAnalytics::clicksRefreshKeepsTheUser()
{
    select(a->clicksItem());
    setBar(at("2026-03-04 00:00"), at("2026-03-06 09:00"));
    // Names chosen to collide: two users called Ann, and Anna, which begins with the same letters.
    QVERIFY(a->read("<QuorvaneReply><StatisticsApiIdsGet><StatisticsApiIds>"
                    "<StatisticsApiUserId Id=\"1\" Name=\"Anna\"/><StatisticsApiUserId Id=\"2\" Name=\"Ann\"/>"
                    "<StatisticsApiUserId Id=\"3\" Name=\"Ann\"/>"
                    "</StatisticsApiIds></StatisticsApiIdsGet></QuorvaneReply>"));
    QByteArray const entries =
        "<StatisticsClicksEntry Date=\"2026-03-04\" UserId=\"1\" ClickCount=\"10\"/>"
        "<StatisticsClicksEntry Date=\"2026-03-04\" UserId=\"2\" ClickCount=\"20\"/>"
        "<StatisticsClicksEntry Date=\"2026-03-04\" UserId=\"3\" ClickCount=\"30\"/>"
        "<StatisticsClicksEntry Date=\"2026-03-05\" UserId=\"2\" ClickCount=\"21\"/>";
    QVERIFY(a->read(clicksReply({}, entries)));
    QTableView *view = a->ui().m_analyticsClicksTableView;
    // Sorted by clicks, most first: Ann (3) 30, Ann (2) 41... the period sums.
    QCOMPARE(columnTexts(a->clicksProxy(), 3), (QStringList{"41", "30", "10"}));
    view->selectRow(1); // the Ann of id 3
    // What is remembered is the name, not the id, so after a refresh two rows could answer to it.
    QCOMPARE(a->clicksUsers(), QStringList{"Ann"});
    // The held days of the grid, 4 and 5 March: none for this user on the 5th.
    QCOMPARE(a->clicksCurve()->dataSize(), size_t(2));
    QCOMPARE(a->clicksCurve()->sample(0).y(), 30.0);
    QCOMPARE(a->clicksCurve()->sample(1).y(), 0.0);
    a->clicksUsers() = QStringList{"Ann"};
    // The refresh has to select one row, not both users called Ann, and not Anna either.
    QVERIFY(a->read(clicksReply({}, entries)));
    QModelIndexList const selected = view->selectionModel()->selectedRows(0);
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().data().toString(), QStringLiteral("Ann"));
    QVERIFY(a->clicksUsers() == QStringList{"Ann"});
    // The search narrows the table at each stroke, by the store's names.
    QVERIFY(a->read("<QuorvaneReply><StatisticsApiIdsGet><StatisticsApiIds>"
                    "<StatisticsApiUserId Id=\"1\" Name=\"demo\"/><StatisticsApiUserId Id=\"2\" Name=\"grower\"/>"
                    "</StatisticsApiIds></StatisticsApiIdsGet></QuorvaneReply>"));
    QCOMPARE(a->clicksProxy().rowCount(), 2);
    // "Ger" does not occur in "grower", so the row is found by what the store knows about that
    // user, not by the text in the column.
    QTest::keyClicks(a->ui().m_analyticsClicksSearchLineEdit, QStringLiteral("Ger"));
    QCOMPARE(columnTexts(a->clicksProxy(), 0), QStringList{"grower"});
    QTest::keyClick(a->ui().m_analyticsClicksSearchLineEdit, Qt::Key_Backspace);
    QTest::keyClick(a->ui().m_analyticsClicksSearchLineEdit, Qt::Key_Backspace);
    // After two strokes back "G" is left, which still rules out "demo"; the third empties the
    // field and both rows return.
    QCOMPARE(columnTexts(a->clicksProxy(), 0), QStringList{"grower"});
    QTest::keyClick(a->ui().m_analyticsClicksSearchLineEdit, Qt::Key_Backspace);
    QCOMPARE(a->clicksProxy().rowCount(), 2);
}

// The users of an API-ids reply become the click table's rows at once, and
// its filter reads the store's users by name, also after they changed.
void TestMainWindowAnalytics::apiIdsUsersFillTheClickTable()
{
    select(a->clicksItem());
    Users store;
    // anna is marked as kept out of analytics. dora has a first name. The two other users of the
    // reply are unknown to this store.
    store.add(1, QStringLiteral("anna"))->Analytics = false;
    store.add(4, QStringLiteral("dora"))->FirstName = QStringLiteral("Dora");
    Users *const held = a->clicks().users;
    a->clicks().users = &store;
    // Declared after the local store and so run before it is destroyed: the model is never left
    // pointing at a store that is gone, even if a check returns early.
    auto const restore = qScopeGuard([&] { a->clicks().users = held; });
    QSignalSpy resets(&a->clicks(), &QAbstractItemModel::modelReset);
    QVERIFY(a->read("<QuorvaneReply><StatisticsApiIdsGet><StatisticsApiIds>"
                    "<StatisticsApiUserId Id=\"1\" Name=\"anna\"/><StatisticsApiUserId Id=\"2\" Name=\"bert\"/>"
                    "<StatisticsApiUserId Id=\"3\" Name=\"carl\"/><StatisticsApiUserId Id=\"4\" Name=\"dora\"/>"
                    "</StatisticsApiIds></StatisticsApiIdsGet></QuorvaneReply>"));
    // The model holds all four users. Leaving some out is the work of the proxy, which is checked
    // separately below.
    QCOMPARE(columnTexts(a->clicks(), 0), (QStringList{"anna", "bert", "carl", "dora"}));
    // Emptied, then filled: not once per user.
    QVERIFY2(resets.count() <= 2, qPrintable(QString::number(resets.count())));
    // anna is kept out of analytics; bert and carl are not in the store.
    QStringList shown = columnTexts(a->clicksProxy(), 0);
    shown.sort();
    QCOMPARE(shown, (QStringList{"bert", "carl", "dora"}));

    // The store learns of bert, kept out, and of carl with a first name; the
    // search filters again by what it now holds.
    store.add(2, QStringLiteral("bert"))->Analytics = false;
    store.add(3, QStringLiteral("carl"))->FirstName = QStringLiteral("Xaver");
    // Typing makes the proxy filter again, now with what was added to the store since. "x" finds
    // carl through the first name Xaver, in either case of the letter.
    QTest::keyClicks(a->ui().m_analyticsClicksSearchLineEdit, QStringLiteral("x"));
    QCOMPARE(columnTexts(a->clicksProxy(), 0), QStringList{"carl"});
    QTest::keyClick(a->ui().m_analyticsClicksSearchLineEdit, Qt::Key_Backspace);
    shown = columnTexts(a->clicksProxy(), 0);
    shown.sort();
    // With the search empty again, bert is gone as well, since the store now says so, while carl
    // and dora stay.
    QCOMPARE(shown, (QStringList{"carl", "dora"}));
}

void TestMainWindowAnalytics::regionAndEscape()
{
    select(a->apiItem());
    setBar(at("2026-03-01 00:00"), at("2026-03-10 00:00"));
    a->liveClicked(true);
    QVERIFY(a->live());
    // Read after live mode is on, since that may move the bar; these are the ends that Escape has
    // to bring back.
    QDateTime const liveFrom = a->from();
    QDateTime const liveTill = a->till();
    QSignalSpy resets(&a->clicks(), &QAbstractItemModel::modelReset);
    for (PlotWidget *plot : {a->apiPlot(), a->clicksPlot()}) {
        // The fractions are cut off, not rounded: 0.7 past midnight of 5 March gives midnight
        // itself, not the second after.
        plot->m_plot->m_selector->m_area->setXInterval(double(at("2026-03-05 00:00").toSecsSinceEpoch()) + 0.7,
                                                       double(at("2026-03-08 00:00").toSecsSinceEpoch()) + 0.2);
        a->regionMarked(plot);
    }
    QCOMPARE(a->from(), at("2026-03-05 00:00"));
    QCOMPARE(a->till(), at("2026-03-08 00:00"));
    QVERIFY(!a->live());
    QVERIFY(!a->liveTimer().isActive());
    // A marked region is not asked for at once. The update timer has been started and will do it,
    // which also joins several quick changes into one.
    QVERIFY(a->updateTimer().isActive());
    // Each marking keeps the ends it replaced, even though the second one marks the same region as
    // the first.
    QCOMPARE(a->fromHistory().size(), 2);
    QCOMPARE(resets.size(), 1); // the Clicks plot reads the table again
    // Other keys leave the history alone.
    a->key(a->clicksPlot(), Qt::Key_A);
    QCOMPARE(a->fromHistory().size(), 2);
    // Each Escape goes one step back, from whichever plot it comes: the first to the region once
    // more, the second to the ends from before the marking. Only the one on the Clicks plot resets
    // the table, which makes two resets in all.
    a->key(a->apiPlot(), Qt::Key_Escape);
    a->key(a->clicksPlot(), Qt::Key_Escape);
    QCOMPARE(resets.size(), 2);
    QCOMPARE(a->from(), liveFrom);
    QCOMPARE(a->till(), liveTill);
    QVERIFY(a->fromHistory().isEmpty());
    // With the history empty, Escape changes nothing.
    a->key(a->databasePlot(), Qt::Key_Escape);
    QCOMPARE(a->from(), liveFrom);
    QCOMPARE(resets.size(), 2);
}

void TestMainWindowAnalytics::regionOfNoWidth()
{
    setBar(at("2026-03-01 00:00"), at("2026-03-10 00:00"));
    QDateTime const from = a->from();
    double const second = double(at("2026-03-05 00:00").toSecsSinceEpoch());
    // Both ends fall into the same second and are equal once the fractions are cut. A bar of no
    // length would be useless, so the marking is dropped and no step is kept.
    a->databasePlot()->m_plot->m_selector->m_area->setXInterval(second + 0.1, second + 0.9);
    a->regionMarked(a->databasePlot());
    QCOMPARE(a->from(), from);
    QVERIFY(a->fromHistory().isEmpty());
}

void TestMainWindowAnalytics::valueInspectorMovesTheDay()
{
    select(a->databaseItem());
    setBar(at("2026-03-04 00:00"), at("2026-03-08 00:00"));
    // Two days with different tables: 1 MB on the 5th, and on the 6th 2 MB of a device and 1 MB of
    // a table that belongs to no device.
    QVERIFY(a->read(databaseReply({}, "<StatisticsDatabaseEntry Date=\"2026-03-05\" TableName=\"device_1\" Size=\"1048576\"/>"
                                      "<StatisticsDatabaseEntry Date=\"2026-03-06\" TableName=\"device_2\" Size=\"2097152\"/>"
                                      "<StatisticsDatabaseEntry Date=\"2026-03-06\" TableName=\"users\" Size=\"1048576\"/>")));
    a->databasePlot()->m_plot->m_marker->setXValue(double(at("2026-03-06 12:00").toSecsSinceEpoch()) + 0.6);
    a->inspectorMoved(a->databasePlot());
    // The fraction of 0.6 seconds is cut, as with a marked region.
    QCOMPARE(a->current(), at("2026-03-06 12:00"));
    QCOMPARE(a->ui().m_analyticsDatabaseDateLabel->text(),
             QLocale::system().toString(QDate(2026, 3, 6), QLocale::ShortFormat));
    // The labels now speak of 6 March: 2 + 1 MB in total, of which 1 MB is in the table without a
    // device. That table is not listed among the devices, so the list holds device 2 alone.
    QCOMPARE(a->ui().m_analyticsDatabaseTotalLabel->text(), QStringLiteral("3"));
    QCOMPARE(a->ui().m_analyticsDatabaseCoreLabel->text(), QStringLiteral("1"));
    QCOMPARE(columnTexts(a->databaseProxy(), 0), QStringList{"2"});
    // Moving the day changes the tables only; the curve keeps both held days.
    QCOMPARE(a->databaseTotalCurve()->dataSize(), size_t(2));
}

void TestMainWindowAnalytics::itemSelectionShowsThePage()
{
    setBar(at("2026-03-04 00:00"), at("2026-03-06 00:00"));
    // Both frames are shown beforehand; otherwise the checks that the pages hide them would pass
    // without anything being hidden.
    a->ui().m_plotSettingsFrame->show();
    a->ui().m_dashboardFrame->show();
    struct Case
    {
        NavBarItem *item;
        QWidget *page;
        char const *resource;
    };
    Case const cases[] = {{a->serverItem(), a->ui().m_analyticsServerWidget, "ServerLog"},
                          {a->databaseItem(), a->ui().m_analyticsDatabaseWidget, "StatisticsDatabase"},
                          {a->apiItem(), a->ui().m_analyticsApiWidget, "StatisticsApi"},
                          {a->clicksItem(), a->ui().m_analyticsClicksWidget, "StatisticsClicks"}};
    for (Case const &c : cases) {
        // Cleared for each page, so that the single request counted below is its own. The models
        // are empty, so each page has one range to ask for and not two.
        m_demo->service.clearRequests();
        c.item->setSelected(true);
        QCOMPARE(a->navBar()->m_selectedItem.data(), c.item);
        QCOMPARE(a->ui().m_mainStackedWidget->currentWidget(), c.page);
        // isVisibleTo looks at the frame's own state up to the window, so the check also holds
        // while the window itself is not on the screen.
        QVERIFY(!a->ui().m_plotSettingsFrame->isVisibleTo(&a->w));
        QVERIFY(!a->ui().m_dashboardFrame->isVisibleTo(&a->w));
        QTRY_COMPARE(rangesSentTo(QLatin1String(c.resource)).size(), 1);
        waitForReplies();
    }
}

void TestMainWindowAnalytics::curveColours_data()
{
    QTest::addColumn<QString>("curve");
    QTest::addColumn<QColor>("line");
    QTest::addColumn<double>("width");
    QTest::addColumn<QColor>("symbol");
    QTest::addColumn<int>("symbolSize");
    QColor const blue(0, 0, 255);
    QColor const orange(255, 153, 0);
    // Lines are drawn in a lighter shade than their symbols. Blue and orange already have full
    // brightness, so lighter(150) lowers the saturation and gives a paler colour.
    QTest::newRow("database total") << "database total" << blue.lighter(150) << 1.0 << blue << 3;
    QTest::newRow("device total") << "device total" << orange.lighter(150) << 1.0 << orange << 3;
    // The exception: line and symbols are both plain black.
    QTest::newRow("API count") << "API count" << QColor(0, 0, 0) << 2.0 << QColor(0, 0, 0) << 3;
    QTest::newRow("API avg") << "API avg" << blue.lighter(150) << 2.0 << blue << 3;
    QTest::newRow("clicks") << "clicks" << blue.lighter(150) << 2.0 << blue << 4;
}

// The curves take the graphs' default colours by their numbers.
void TestMainWindowAnalytics::curveColours()
{
    QFETCH(QString, curve);
    QFETCH(QColor, line);
    QFETCH(double, width);
    QFETCH(QColor, symbol);
    QFETCH(int, symbolSize);
    QMap<QString, PlotCurve *> const curves = {{"database total", a->databaseTotalCurve()},
                                               {"device total", a->databaseDeviceTotalCurve()},
                                               {"API count", a->apiCountCurve()},
                                               {"API avg", a->apiAvgCurve()},
                                               {"clicks", a->clicksCurve()}};
    PlotCurve const *shown = curves.value(curve);
    // An unknown name in the table above gives a null pointer and fails here, before it is used.
    QVERIFY(shown);
    QCOMPARE(shown->pen().color(), line);
    QCOMPARE(shown->pen().widthF(), width);
    QCOMPARE(shown->pen().capStyle(), Qt::SquareCap);
    QCOMPARE(shown->pen().joinStyle(), Qt::BevelJoin);
    QVERIFY(shown->symbol());
    QCOMPARE(shown->symbol()->style(), QwtSymbol::Ellipse);
    QCOMPARE(shown->symbol()->brush().color(), symbol);
    QCOMPARE(shown->symbol()->pen().color(), symbol);
    QCOMPARE(shown->symbol()->size(), QSize(symbolSize, symbolSize));
}

// Makes one picture of each page from the service's own data, and checks along the way that there
// is something to see in it.
void TestMainWindowAnalytics::renders()
{
    QDateTime const now = QDateTime::currentDateTime();
    setBar(now.addDays(-14), now);
    a->current() = now.addDays(-2);
    // The ids are asked for first, so that the API and Clicks pages have names to show when their
    // data arrives.
    a->idsRequest();
    waitForReplies();
    a->w.show();
    struct Page
    {
        NavBarItem *item;
        char const *file;
    };
    Page const pages[] = {{a->serverItem(), "analytics_server.png"},
                          {a->databaseItem(), "analytics_database.png"},
                          {a->apiItem(), "analytics_api.png"},
                          {a->clicksItem(), "analytics_clicks.png"}};
    for (Page const &page : pages) {
        page.item->setSelected(true);
        waitForReplies();
        if (page.item == a->databaseItem())
            a->ui().m_analyticsDatabaseTableView->selectRow(0);
        // The day curves follow the selected row; with nothing selected the count would run along
        // 0 and the picture would show a flat line.
        if (page.item == a->apiItem()) {
            a->ui().m_analyticsApiTableView->selectRow(0);
            QVERIFY(a->apiCountCurve()->dataSize() > 10);
        }
        if (page.item == a->clicksItem()) {
            a->ui().m_analyticsClicksTableView->selectRow(0);

            QVERIFY(a->clicksCurve()->dataSize() > 10);
        }
        // Lets layout and painting catch up with the selection before the picture is taken.
        QTest::qWait(100);
        renderToFile(&a->w, QLatin1String(page.file));
    }
    QVERIFY(a->serverLogProxy().rowCount() > 10);
    QVERIFY(a->databaseTotalCurve()->dataSize() > 10);
}

// Five texts: the number of log lines, one "1" or "0" for each statistics model telling whether it
// holds days, and the number of application names. Empty models thus give "0" five times,
// whichever resource is asked about.
QStringList TestMainWindowAnalytics::modelsHeld(QString const &resource)
{
    return QStringList{QString::number(a->serverLog().count()),
                       QString::number(a->database().actualFromDate().isValid()),
                       QString::number(a->api().actualFromDate().isValid()),
                       QString::number(a->clicks().actualFromDate().isValid()),
                       // Other answers may come after the new account's ids.
                       QString::number(resource == QLatin1String("StatisticsApiIds") ? a->api().appNames.size() : 0)};
}

void TestMainWindowAnalytics::askLate(QString const &resource, int delayMs)
{
    QDateTime const now = QDateTime::currentDateTime();
    setBar(now.addDays(-14), now);
    m_demo->service.setFault(QStringLiteral(".*/") + resource, FakeFault{FakeFault::Delay, delayMs, -1});
    if (resource == QLatin1String("StatisticsApiIds")) {
        // Emptied so that an id answer that still gets in shows itself as a number above 0.
        a->api().appNames.clear();
        a->idsRequest();
    } else {
        NavBarItem *item = resource == QLatin1String("ServerLog")            ? a->serverItem()
                           : resource == QLatin1String("StatisticsDatabase") ? a->databaseItem()
                           : resource == QLatin1String("StatisticsApi")      ? a->apiItem()
                                                                             : a->clicksItem();
        // Selects without showing the page, so that update() sends the only request.
        select(item);
        a->update();
    }
    // Returns only when the service has received the request. The change of account that follows
    // then meets a request already under way, not one still waiting to be sent.
    QTRY_VERIFY(!m_demo->service.requestsTo(resource).isEmpty());
}

void TestMainWindowAnalytics::answerNextLater(QString const &resource, int delayMs)
{
    m_demo->service.setFault(QStringLiteral(".*/") + resource, FakeFault{FakeFault::Delay, delayMs, -1});
}

void TestMainWindowAnalytics::lateRepliesOfTheLeftAccount_data()
{
    QTest::addColumn<QString>("resource");
    QTest::newRow("server log") << "ServerLog";
    QTest::newRow("database") << "StatisticsDatabase";
    QTest::newRow("API") << "StatisticsApi";
    QTest::newRow("clicks") << "StatisticsClicks";
    QTest::newRow("API ids") << "StatisticsApiIds";
}

// A statistics answer that arrives once another account is in enters none
// of its models.
void TestMainWindowAnalytics::lateRepliesOfTheLeftAccount()
{
    QFETCH(QString, resource);
    // The account of the row before has loaded; its models start empty.
    QTRY_VERIFY_WITH_TIMEOUT(!a->group()->isHidden(), 20000);
    waitForReplies();
    // Called once more by hand: the call before this row may have come while the account of the
    // row before was still loading, and what loaded since would be taken for the late answer.
    init();
    // What the models hold just after the late answer is read.
    QStringList seen;
    // The connection ends with this object at the end of the function. It is declared after
    // `seen`, so it goes first and the lambda never writes to a list that is gone.
    QObject context;
    connect(a->manager(), &QNetworkAccessManager::finished, &context, [&](QNetworkReply *reply) {
        // The first answer: the new account's own come later.
        if (seen.isEmpty() && reply->url().path().endsWith(QLatin1Char('/') + resource))
            seen = modelsHeld(resource);
    });
    // The old request is answered after 400 ms, those of the new account after 2000, so the first
    // answer to finish is the one of the account left behind.
    askLate(resource, 400);
    answerNextLater(resource, 2000);
    a->switchAccount();
    QTRY_VERIFY_WITH_TIMEOUT(!seen.isEmpty(), 10000);
    QCOMPARE(seen, (QStringList{"0", "0", "0", "0", "0"}));
}

void TestMainWindowAnalytics::lateRepliesOfTheLoggedOutSession_data()
{
    lateRepliesOfTheLeftAccount_data();
}

// Log-out, then the same administrator logs in again; a statistics request
// of the first session still under way is aborted by the log-out (its
// answer would come after the new log-in): its end enters nothing, and the
// new session logs in as ever.
void TestMainWindowAnalytics::lateRepliesOfTheLoggedOutSession()
{
    QFETCH(QString, resource);
    QTRY_VERIFY_WITH_TIMEOUT(!a->group()->isHidden(), 20000);
    waitForReplies();
    init();
    // When the late answer is read: is the new session in, and what do the
    // models hold.
    QStringList seen;
    bool abandoned = false;
    QObject context;
    connect(a->manager(), &QNetworkAccessManager::finished, &context, [&](QNetworkReply *reply) {
        if (seen.isEmpty() && reply->url().path().endsWith(QLatin1Char('/') + resource)) {
            // Puts one more text in front of the five: whether a store is there and the analytics
            // group is shown at that moment.
            seen = QStringList{QString::number(a->store() != nullptr && !a->group()->isHidden())}
                 + modelsHeld(resource);
            abandoned = ServiceCall::isAbandoned(reply);
        }
    });
    askLate(resource, 2500);

    a->logOut();
    QVERIFY(a->store() == nullptr);
    answerNextLater(resource, 5000);
    LogInDialog *logIn = m_demo->access->logInDialog();
    QVERIFY(logIn->isVisible());
    // The answer is laid ready before the log-in is clicked, because the question opens its own
    // event loop and the test could not go on to answer it. QVERIFY inside the lambda leaves the
    // lambda only.
    m_demo->script.answer(QDialog::Accepted, [](QDialog *dialog) {
        auto *question = qobject_cast<QInputDialog *>(dialog);
        QVERIFY(question);
        question->setTextValue(QStringLiteral("Demo Growers (demo)"));
    });
    logIn->m_emailLineEdit->setText(DemoOrganisation::defaultLogIn().email);
    logIn->m_passwordLineEdit->setText(DemoOrganisation::defaultLogIn().password);
    QTest::mouseClick(logIn->findChild<QPushButton *>(QStringLiteral("m_logInPushButton")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!seen.isEmpty(), 10000);
    QCOMPARE(seen, (QStringList{"1", "0", "0", "0", "0", "0"}));
    // The page loads go with the log-out; the id list, asked once per
    // log-in, is dropped as a reply of the session left.
    QCOMPARE(abandoned, resource != QLatin1String("StatisticsApiIds"));
    // The prepared answer has been used, so the question did come up.
    QTRY_COMPARE_WITH_TIMEOUT(m_demo->script.pending(), 0, 10000);
    // The new session has to be in before the row ends, since the next one starts from its window.
    QTRY_VERIFY_WITH_TIMEOUT(a->store() != nullptr, 10000);
}

int main(int argc, char *argv[])
{
    // A zone with a clock change inside the tested days.
    qputenv("TZ", "Europe/Amsterdam");
    // Fixes the locale, so that dates in the system's short format do not depend on the machine.
    qputenv("LC_ALL", "C.UTF-8");
    // Settings written during the run go to a directory of their own, removed at the end. The
    // variable is set before the application object exists, so nothing has looked up the ordinary
    // place by then.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Brellmont"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    // Declared after the application object and so destroyed before it, together with the window
    // it owns; widgets may not outlive QApplication.
    TestMainWindowAnalytics test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_mainwindow_analytics.moc"
