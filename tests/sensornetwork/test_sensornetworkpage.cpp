/*
 * Drives the real window against a fake web service and checks the requests it sends, the lists it
 * shows and the boxes it opens. Requests are seen from two sides: the service keeps those that
 * arrived, and sentByClient keeps those the window handed over, in that order. A test acts, waits
 * until m_replies has counted enough finished answers to log and command requests, and then
 * compares. Boxes are answered from the queue m_answers and noted in m_shown, so no box waits for
 * a user. One window serves all tests, so init() waits for open requests and puts the shared state
 * back before each. The page's timers are kept stopped where they would interfere, and tests call
 * the ticks themselves.
 */
#include "demowindow.h"
#include "render.h"
#include "sensornetworktestaccess.h"

#include "gatewaycommanddialog.h"
#include "navbar.h"
#include "networkaccess.h"
#include "navbargroup.h"
#include "navbaritem.h"
#include "nodecommanddialog.h"
#include "plotcurve.h"
#include <qwt_series_data.h>
#include "plotdata.h"
#include "settingsdialog.h"
#include "setupdevice.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>

// The gateway and node page against the fake service: what it asks for and
// when, how replies show, the chooser, the level toggles, Copy, adding and
// cancelling commands and what an account switch leaves.
class TestSensorNetworkPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void treeItemsOpenThePage();
    void firstPageRequests_data();
    void firstPageRequests();
    void writeAccessGatesCommands_data();
    void writeAccessGatesCommands();
    void combinedDeviceAsksNothing();
    void itemsThatOpenNothing();
    void rangeFollowsTheBar_data();
    void rangeFollowsTheBar();
    void timeBarChangeStartsTheDebounce();
    void repliesMergeAndShow();
    void liveRequestsAndFollow_data();
    void liveRequestsAndFollow();
    void brokenReplies_data();
    void brokenReplies();
    void errorElementKeepsTheRest();
    void chooserEntriesAndWrapAround();
    void togglesFollowThePage();
    void copyLogLines();
    void addCommand_data();
    void addCommand();
    void addRejectedSendsNothing();
    void failedAddIsTold_data();
    void failedAddIsTold();
    void addThatNeverLeftIsNotAdded();
    void addsWithinOneSecondAreBothKept();
    void cancelCommand_data();
    void cancelCommand();
    void cancelLooksTheCommandUpAgain();
    void failedCancelIsTold_data();
    void failedCancelIsTold();
    void refreshKeepsTheSelectedCommand();
    void renders();
    // QtTest runs the slots in the order of declaration. The account switches come last because
    // they empty the store and rebuild the navigation tree the other tests work on.
    void accountSwitchEmptiesEverything();
    void lateRepliesOfTheLeftAccount_data();
    void lateRepliesOfTheLeftAccount();

private:
    // Answers boxes and dialogs in order; each answer may act while the box
    // is open. Without answers a box takes its default, a dialog is rejected.
    struct Answer
    {
        int result;
        std::function<void(Prompt::Shown const &)> act;
    };
    // Queues one answer. The answerer set in initTestCase() takes them first in, first out, so
    // they must be queued before the click that opens the box. init() empties the queue, so a
    // leftover cannot answer a box of the next test.
    void answer(int result, std::function<void(Prompt::Shown const &)> act = {})
    {
        m_answers.append({result, std::move(act)});
    }

    QList<FakeRequest> sent(QString const &pattern) const;
    bool waitReplies(int count);
    void setBar(QDateTime const &from, QDateTime const &till);
    void setWrite(bool write, int scope);
    void showGateway();
    void showNode();
    // Adds "Reboot" on the page shown; only the add's own handling reads
    // the commands again.
    void addReboot();
    QByteArray lines(int deviceId, QList<QDateTime> const &stamps, QString const &message = QStringLiteral("line"));

    std::unique_ptr<DemoWindow> m_demo;
    // Built on the window that m_demo owns, and declared after it so that it is destroyed first.
    std::unique_ptr<SensorNetworkTestAccess> m_access;
    // Answers still to be given, the next one at the front.
    QList<Answer> m_answers;
    // The boxes and dialogs shown in this test, in order, whether a queued answer was there for
    // them or not.
    QList<Prompt::Shown> m_shown;
    // Replies to the page's own log and command requests only.
    int m_replies = 0;
    // An account switch rebuilds the navigation and takes the page's items with it. The QPointer
    // turns null then, which tells reloaded() to make new ones.
    QPointer<NavBarItem> m_gatewayItem;
    QPointer<NavBarItem> m_nodeItem;
    // After an account switch: the new store's setup is in and the page's
    // own items are back in the rebuilt group.
    bool reloaded();
    // Replies of the service's log and command resources, set per test.
    QByteArray m_logContent;
    // Just the elements inside the list. The handlers in initTestCase() put the list and the reply
    // elements around them.
    QByteArray m_commandsContent;
};

namespace {

// The order in which the window hands its requests to the network, which the
// service may see in another order over parallel connections.
struct Sent
{
    QString path;
    QString query;
};
// At file level because the manager is created by a factory inside the window and has no way to
// reach the test object.
QList<Sent> sentByClient;
// Requests handed over and not yet finished, those of the window's other traffic included. Zero
// means that no late answer can still change the page.
int inFlight = 0;

// Stands in for the window's network manager. The get, post and put calls of QNetworkAccessManager
// end in createRequest(), so this one override sees them all, notes them and passes them on
// unchanged.
class RecordingManager : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation operation, QNetworkRequest const &request, QIODevice *data) override
    {
        // Kept fully encoded, so that tests compare the query just as it goes over the wire.
        sentByClient.append({request.url().path(), request.url().query(QUrl::FullyEncoded)});
        QNetworkReply *reply = QNetworkAccessManager::createRequest(operation, request, data);
        ++inFlight;
        // finished() comes for a failed or aborted request too, so faults do not leave the count
        // up.
        connect(reply, &QNetworkReply::finished, [] { --inFlight; });
        return reply;
    }
};

// The ranges of the log requests handed to the network, in order.
QStringList logRanges(QString const &resource)
{
    // Keeps what follows the two parameters that each log request begins with, such as
    // "&from=2026-06-01+00:00:00". The opening is cut off by its length and not compared here;
    // firstPageRequests checks it in full.
    QStringList ranges;
    for (Sent const &sent : sentByClient)
        if (sent.path.endsWith(resource))
            ranges << sent.query.mid(QStringLiteral("app_key=test-application-key&setup_id=1").size());
    return ranges;
}

// Device ids in the demo setup: the greenhouse gateway, the node of bay 1 under it, and a device
// whose channels are combined from others.
int const gatewayId = 111;
int const nodeId = 112;
int const combinedId = 114;

// A local time in June 2026. The first argument is the day: at(1, 6) is 1 June 06:00 and at(20, 0)
// is midnight at the start of 20 June.
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 6, day), QTime(hour, minute));
}

// The form in which stamps stand in a query, with a plus sign for the space.
QString query(QDateTime const &dateTime)
{
    return dateTime.toString(QStringLiteral("yyyy-MM-dd+hh:mm:ss"));
}

} // namespace

// Sets up what all tests share: the recording manager, the window, the answerer for boxes, the
// reply counter and the service's handlers. The factory must be in place before the window is
// made, or the window would work with an ordinary manager and nothing would be recorded.
void TestSensorNetworkPage::initTestCase()
{
    NetworkAccess::setFactory([](QObject *parent) { return new RecordingManager(parent); });
    m_demo = std::make_unique<DemoWindow>();
    QVERIFY(m_demo->start());
    // The queue that loads channel values moves only when a test calls pump(), as renders() does.
    // Left running, its requests would mix with those the tests count.
    m_demo->access->requestTimer().stop();
    m_access = std::make_unique<SensorNetworkTestAccess>(*m_demo->window);
    // Called in place of showing a box and waiting for a user. The box is noted first, so that
    // even one without a queued answer is seen by the test.
    Prompt::setAnswerer([this](Prompt::Shown const &shown) {
        m_shown.append(shown);
        if (m_answers.isEmpty()) {
            if (shown.kind == Prompt::Kind::Dialog)
                return int(QDialog::Rejected);
            return int(shown.defaultButton);
        }
        // Taken off the queue before act runs, so a box opened from within act gets the next
        // answer and not this one again.
        Answer const next = m_answers.takeFirst();
        if (next.act)
            next.act(shown);
        return next.result;
    });
    // The window's other traffic shares the manager: a setup's load, after an
    // account switch too, asks for the analytics ids, and the request pump
    // for values. Those answers are no answers of the page.
    QObject::connect(m_access->manager(), &QNetworkAccessManager::finished, [this](QNetworkReply *reply) {
        // Adding and cancelling use the Commands path as well, so the answers to their POST and
        // PUT are counted too.
        static QRegularExpression const page(QStringLiteral("/(Gateway|Node)(Log|Commands)/\\d+$"));
        if (page.match(reply->url().path()).hasMatch())
            ++m_replies;
    });

    FakeService &service = m_demo->service;
    // The content is read when the request comes in, so a test can change it between two requests.
    // It is sent whole, whatever device and range were asked for: sorting out what belongs on the
    // page is left to the page.
    service.on("GET", QStringLiteral("(Gateway|Node)Log/(\\d+)"), [this](FakeRequest const &, QRegularExpressionMatch const &m) {
        return FakeService::ok(FakeService::reply(m.captured(1) + QStringLiteral("LogGetWithId"),
                                                  "<LogItems>" + m_logContent + "</LogItems>"));
    });
    service.on("GET", QStringLiteral("(Gateway|Node)Commands/(\\d+)"), [this](FakeRequest const &, QRegularExpressionMatch const &m) {
        QString const family = m.captured(1);
        return FakeService::ok(FakeService::reply(family + QStringLiteral("CommandsGetWithId"),
                                                  '<' + family.toUtf8() + "Commands>" + m_commandsContent + "</"
                                                      + family.toUtf8() + "Commands>"));
    });

    // A cancel is acknowledged for every command of its body.
    service.on("PUT", QStringLiteral("(Gateway|Node)Commands/(\\d+)"), [](FakeRequest const &r, QRegularExpressionMatch const &m) {
        QString const family = m.captured(1);
        QByteArray acks;
        // Relies on DateTime standing directly before DeviceId, the order in which the page writes
        // the attributes.
        QRegularExpression const command(QStringLiteral("DateTime=\"([^\"]*)\" DeviceId=\"(\\d+)\""));
        for (auto it = command.globalMatch(QString::fromUtf8(r.body)); it.hasNext();) {
            QRegularExpressionMatch const c = it.next();
            // The code for "Cancelled" is 2 for a gateway command and 3 for a node command.
            acks += QString("<%1Command DateTime=\"%2\" DeviceId=\"%3\" Status=\"%4\"></%1Command>")
                        .arg(family, c.captured(1), c.captured(2), family == "Gateway" ? "2" : "3")
                        .toUtf8();
        }
        return FakeService::ok(FakeService::reply(family + QStringLiteral("CommandsPut"), acks));
    });

    // The first test may start only when the setup is loaded, since the tests look up devices and
    // tree items in it.
    QVERIFY(reloaded());
}

// Waits up to 20 seconds until both the store knows the gateway and the tree has its item, since
// tests need the two. Called at the start and again after an account switch. Returns false without
// touching the items if the setup does not arrive.
bool TestSensorNetworkPage::reloaded()
{
    bool const loaded = QTest::qWaitFor(
        [this] {
            return m_access->store() && m_access->store()->setupDevices.setupDeviceWithSetupIdAndDeviceId(1, gatewayId)
                && m_access->group()->item(QStringLiteral("Gateway greenhouse"));
        },
        20000);
    if (!loaded)
        return false;
    // Items of the page's own: the tree the navigation builds is not needed
    // to drive it, and its selection handlers stay out of the way.
    if (!m_gatewayItem) {
        // The node item is made under the gateway item in the same step, so testing the gateway's
        // pointer is enough for both.
        m_gatewayItem = m_access->group()->addItem(QStringLiteral("Page gateway"));
        m_nodeItem = m_gatewayItem->addItem(QStringLiteral("Page node"));
    }
    return true;
}

// Brings the shared window back to one starting point: no faults, nothing recorded, empty
// collections, live mode off, write access for all devices and the bar on 1 June. Waiting comes
// first, because an answer that arrives later would fill the lists that are being emptied here.
void TestSensorNetworkPage::init()
{
    // What an earlier test left under way comes back first.
    QVERIFY(QTest::qWaitFor([] { return inFlight == 0; }, 10000));
    m_demo->service.clearFaults();
    m_demo->service.clearRequests();
    sentByClient.clear();
    m_logContent.clear();
    m_commandsContent.clear();
    m_answers.clear();
    m_shown.clear();
    for (Log *log : {&m_access->gatewayLog(), &m_access->nodeLog()})
        log->clear();
    m_access->gatewayCommands().clear();
    m_access->nodeCommands().clear();
    // The models have to be told that their collections are empty, or their rows would refer to
    // lines that are gone.
    m_access->gatewayLogModel().setLog(&m_access->gatewayLog());
    m_access->nodeLogModel().setLog(&m_access->nodeLog());
    m_access->gatewayCommandsModel().setGatewayCommands(&m_access->gatewayCommands());
    m_access->nodeCommandsModel().setNodeCommands(&m_access->nodeCommands());
    if (m_access->live())
        m_access->liveClicked(false);
    // With the lock on, a bar that follows live data moves its start as well as its end. Off is
    // the starting point.
    m_access->lock() = false;
    // Well past the end of the bar, so a new line does not push the bar along.
    // liveRequestsAndFollow lowers this limit to see that happen.
    m_access->maximum() = at(20, 0);
    setWrite(true, 0);
    // From midnight to midnight. Expected queries such as
    // "from=2026-06-01+00:00:00&till=2026-06-02+00:00:00" come from these two values.
    setBar(at(1, 0), at(2, 0));
    // Stopped after the calls above, in case one of them started a timer. From here on
    // updateTick() and liveTick() run when a test calls them.
    m_access->updateTimer().stop();
    m_access->liveTimer().stop();
    // Adds one after another only where a test asks for the service's gap.
    m_access->addGap() = 0;
    // Override cursors form a stack, so a test that failed halfway may have left more than one.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    m_replies = 0;
}

// The requests that reached the service, of whatever method, whose resource matches the whole
// pattern. Because it is anchored, "GatewayLog/111" does not match a longer id that begins with
// the same digits. The pattern is a regular expression, so "(Gateway|Node)(Log|Commands)/.*" finds
// the page's requests of both families.
QList<FakeRequest> TestSensorNetworkPage::sent(QString const &pattern) const
{
    QRegularExpression const match(QRegularExpression::anchoredPattern(pattern));
    QList<FakeRequest> found;
    for (FakeRequest const &request : m_demo->service.requests())
        if (match.match(request.resource).hasMatch())
            found << request;
    return found;
}

// Waits until at least this many answers have come since m_replies was last set to zero. A count
// of 0 returns at once, and more answers than asked for go unnoticed, so a test that needs an
// exact number compares the requests as well.
bool TestSensorNetworkPage::waitReplies(int count)
{
    return QTest::qWaitFor([&] { return m_replies >= count; }, 10000);
}

// Writes the bar's values directly and refilters. It does not go through fromChanged(), so the
// debounce timer stays off and a test decides itself when updateTick() asks for the new range.
void TestSensorNetworkPage::setBar(QDateTime const &from, QDateTime const &till)
{
    m_access->from() = from;
    m_access->till() = till;
    m_access->timeUpdate();
}

// The demo user's one permission on devices: write access for all devices
// (scope 0), for one device only, or none.
void TestSensorNetworkPage::setWrite(bool write, int scope)
{
    // Fetched on each call and not kept, because an account switch brings a new store. The
    // permissions set here are lost with the old one and must be set again.
    SettingsDialog *store = m_access->store();
    int const type = store->permissionTypes.idForName(QStringLiteral("Device"));
    for (int i = 0; i < store->permissions.size(); ++i) {
        Permission *permission = store->permissions.permission(i);
        if (permission->UserId == 1 && permission->PermissionTypeId == type) {
            permission->WriteAccess = write;
            permission->ScopeId = scope;
        }
    }
}

// Opens the gateway page without the tree's selection handlers. The item is made the selected one
// first, because the page ignores a call for an item that is not selected, as itemsThatOpenNothing
// shows.
void TestSensorNetworkPage::showGateway()
{
    m_access->navBar()->m_selectedItem = m_gatewayItem;
    m_access->showGateway(m_gatewayItem, m_access->store()->setupDevices.setupDeviceWithSetupIdAndDeviceId(1, gatewayId));
}

void TestSensorNetworkPage::showNode()
{
    // The same condition as for the gateway: the item counts only while it is the selected one.
    m_access->navBar()->m_selectedItem = m_nodeItem;
    m_access->showNode(m_nodeItem, m_access->store()->setupDevices.setupDeviceWithSetupIdAndDeviceId(1, nodeId));
}

void TestSensorNetworkPage::addReboot()
{
    // Runs while the dialog is open. The entry is looked up by its text, so its position in the
    // list does not matter.
    answer(QDialog::Accepted, [](Prompt::Shown const &shown) {
        auto *combo = shown.dialog->findChild<QComboBox *>("m_commandComboBox");
        combo->setCurrentIndex(combo->findText("Reboot"));
    });
    m_access->ui().m_gatewayCommandAddToolButton->click();
    // An accepted add switches live mode on. With both timers stopped, a later read of the
    // commands can only come from the handling of the add itself.
    m_access->updateTimer().stop();
    m_access->liveTimer().stop();
}

// Builds the elements of a log reply, one for each stamp. The type is the position modulo 3, so
// the lines run through Info, Warning and Error and are all shown with the default toggles. The
// message is escaped, so it may contain characters that have a meaning in XML.
QByteArray TestSensorNetworkPage::lines(int deviceId, QList<QDateTime> const &stamps, QString const &message)
{
    QByteArray xml;
    for (int i = 0; i < stamps.size(); ++i)
        xml += "<LogItem DeviceId=\"" + QByteArray::number(deviceId) + "\" DateTime=\""
            + stamps.at(i).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toUtf8() + "\" Type=\""
            + QByteArray::number(i % 3) + "\" Message=\"" + FakeService::escape(message).toUtf8() + "\"></LogItem>";
    return xml;
}

// The setup's own tree: selecting its gateway, then a node under it, opens
// the page for each; the node's selection passing through the gateway item
// does not open the gateway.
void TestSensorNetworkPage::treeItemsOpenThePage()
{
    NavBarItem *gateway = m_access->group()->item(QStringLiteral("Gateway greenhouse"));
    QVERIFY(gateway);
    NavBarItem *node = gateway->item(QStringLiteral("Node bay 1"));
    QVERIFY(node);
    // Goes through the navigation's own handlers, which showGateway() leaves out.
    gateway->setSelected(true);
    QCOMPARE(m_access->ui().m_mainStackedWidget->currentWidget(), m_access->ui().m_gatewayWidget);
    QVERIFY(waitReplies(2));
    QCOMPARE(sent("GatewayLog/111").size(), 1);
    QCOMPARE(sent("GatewayCommands/111").size(), 1);
    QCOMPARE(m_access->gatewayLogProxy().deviceId(), gatewayId);

    m_demo->service.clearRequests();
    m_replies = 0;
    node->setSelected(true);
    QVERIFY(waitReplies(2));
    // Exactly two requests: selecting the node passes through its gateway's item, and opening the
    // gateway on the way would have added two more.
    QCOMPARE(m_demo->service.requests().size(), 2);
    QCOMPARE(sent("NodeLog/112").size(), 1);
    QCOMPARE(sent("NodeCommands/112").size(), 1);
    // One list view serves both pages. Opening a node puts the node's proxy into the view that
    // carries the gateway's name.
    QCOMPARE(m_access->ui().m_gatewayLogListView->model(), &m_access->nodeLogProxy());
    QCOMPARE(m_access->ui().m_gatewayPlotChannelComboBox->count(), 2);
    node->setSelected(false);
}

void TestSensorNetworkPage::firstPageRequests_data()
{
    QTest::addColumn<bool>("gateway");
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("commands");
    QTest::newRow("gateway") << true << "GatewayLog/111" << "GatewayCommands/111";
    QTest::newRow("node") << false << "NodeLog/112" << "NodeCommands/112";
}

// Opening a page asks for its log first and its commands second, both over the range of the bar.
// The order is taken from sentByClient and the details from what the service received.
void TestSensorNetworkPage::firstPageRequests()
{
    QFETCH(bool, gateway);
    QFETCH(QString, log);
    QFETCH(QString, commands);
    if (gateway)
        showGateway();
    else
        showNode();
    QCOMPARE(m_access->ui().m_mainStackedWidget->currentWidget(), m_access->ui().m_gatewayWidget);
    // Checked before the event loop has run again, so no answer can be in yet and the wait cursor
    // must be up.
    QVERIFY(QApplication::overrideCursor());
    QVERIFY(waitReplies(2));
    QCOMPARE(sentByClient.size(), 2);
    QCOMPARE(sentByClient.at(0).path, "/v1/demo/" + log);
    QCOMPARE(sentByClient.at(1).path, "/v1/demo/" + commands);
    QCOMPARE(m_demo->service.requests().size(), 2);
    FakeRequest const first = sent(log).value(0);
    FakeRequest const second = sent(commands).value(0);
    QCOMPARE(first.method, QByteArray("GET"));
    // The log is asked for with the setup's id, the commands without it.
    QCOMPARE(first.rawQuery,
             QString("app_key=test-application-key&setup_id=1&from=2026-06-01+00:00:00&till=2026-06-02+00:00:00"));
    QCOMPARE(second.method, QByteArray("GET"));
    QCOMPARE(second.rawQuery, QString("app_key=test-application-key&from=2026-06-01+00:00:00&till=2026-06-02+00:00:00"));
    for (FakeRequest const &request : {first, second}) {
        QString user;
        QString password;
        QVERIFY(request.basicCredentials(&user, &password));
        QCOMPARE(user, DemoOrganisation::defaultLogIn().username);
        QCOMPARE(password, DemoOrganisation::defaultLogIn().password);
        QCOMPARE(request.header("Content-Type"), QByteArray("application/octet-stream"));
        QVERIFY(request.header("X-Request-ID").isEmpty());
    }
    // The cursor goes with the last of the two replies.
    QVERIFY(!QApplication::overrideCursor());
    // isVisibleTo() tells whether the widget would show along with its page, so it does not depend
    // on the window being on screen.
    QVERIFY(m_access->ui().m_gatewayCommandsWidget->isVisibleTo(m_access->ui().m_gatewayWidget));
}

void TestSensorNetworkPage::writeAccessGatesCommands_data()
{
    QTest::addColumn<bool>("write");
    QTest::addColumn<int>("scope");
    QTest::addColumn<bool>("commands");
    QTest::newRow("for all devices") << true << 0 << true;
    QTest::newRow("for this device only") << true << gatewayId << true;
    // Write access to the node does not reach up to its gateway.
    QTest::newRow("for another device only") << true << nodeId << false;
    QTest::newRow("read only") << false << 0 << false;
}

// Without write access the page asks for the log alone and hides the command part. The same must
// hold for opening, for live mode and for the add and cancel actions when they are called
// directly.
void TestSensorNetworkPage::writeAccessGatesCommands()
{
    QFETCH(bool, write);
    QFETCH(int, scope);
    QFETCH(bool, commands);
    setWrite(write, scope);
    showGateway();
    // Without write access just one answer will come, and waiting for two would run into the time
    // limit.
    QVERIFY(waitReplies(commands ? 2 : 1));
    QCOMPARE(m_access->ui().m_gatewayCommandsWidget->isVisibleTo(m_access->ui().m_gatewayWidget), commands);
    QCOMPARE(sent("GatewayLog/111").size(), 1);
    QCOMPARE(sent("GatewayCommands/111").size(), commands ? 1 : 0);

    // Live mode asks the same way.
    m_demo->service.clearRequests();
    m_replies = 0;
    m_access->liveClicked(true);
    m_access->liveTick();
    QVERIFY(waitReplies(commands ? 2 : 1));
    QCOMPARE(sent("GatewayLog/111").size(), 1);
    QCOMPARE(sent("GatewayCommands/111").size(), commands ? 1 : 0);

    // The add and cancel flows check for themselves: a hidden button is no
    // gate. A click that comes anyway opens no dialog and is told.
    if (!commands) {
        m_demo->service.clearRequests();
        // Put in by hand, since the page has not loaded commands here. Without a row to select,
        // the cancel flow would have nothing to act on.
        m_access->gatewayCommands().add(at(1, 10), gatewayId, GatewayCommand::Ping);
        m_access->gatewayCommandsModel().setGatewayCommands(&m_access->gatewayCommands());
        m_access->ui().m_gatewayCommandsTableView->selectRow(0);
        // Answers that would let an add and a cancel go through. If a flow opened its dialog or
        // question after all, it would go on and send a request. As it is, the two warnings use
        // them up.
        answer(QDialog::Accepted);
        answer(QMessageBox::Yes);
        m_access->addClicked();
        m_access->removeClicked();
        // Gives a request time to arrive, so that the empty list below means something.
        QTest::qWait(100);
        QCOMPARE(m_shown.size(), 2);
        QCOMPARE(m_shown.at(0).kind, Prompt::Kind::Warning);
        QCOMPARE(m_shown.at(0).title, QStringLiteral("Add command"));
        QCOMPARE(m_shown.at(1).kind, Prompt::Kind::Warning);
        QCOMPARE(m_shown.at(1).title, QStringLiteral("Cancel command"));
        QVERIFY(m_demo->service.requests().isEmpty());
    }
}

// A combined device has channels made from those of other devices and no log or commands of its
// own. Its page opens with the chooser filled, and neither opening, updating nor live mode may ask
// the service for anything.
void TestSensorNetworkPage::combinedDeviceAsksNothing()
{
    SettingsDialog *store = m_access->store();
    SetupDevice const *setupDevice = store->setupDevices.setupDeviceWithSetupIdAndDeviceId(1, combinedId);
    QVERIFY(setupDevice);
    NavBarItem *item = m_access->group()->addItem(QStringLiteral("Page combined"));
    m_access->navBar()->m_selectedItem = item;
    m_access->showGateway(item, setupDevice);
    QCOMPARE(m_access->ui().m_mainStackedWidget->currentWidget(), m_access->ui().m_gatewayWidget);
    QStringList entries;
    for (int i = 0; i < m_access->ui().m_gatewayPlotChannelComboBox->count(); ++i)
        entries << m_access->ui().m_gatewayPlotChannelComboBox->itemText(i);
    QCOMPARE(entries, QStringList({QString::fromUtf8("Temperature bay 1 (°C)"), QString::fromUtf8("Temperature bay 2 (°C)")}));
    // The chooser's entries come from the combined channels, and the list of ordinary channels
    // stays empty.
    QCOMPARE(m_access->plotCombinedChannels().size(), 2);
    QVERIFY(m_access->plotChannels().isEmpty());
    m_access->updateTick();
    m_access->liveClicked(true);
    m_access->liveTick();
    QTest::qWait(200);
    QCOMPARE(m_demo->service.requests().size(), 0);
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(m_access->gatewayLogProxy().rowCount(), 0);
    QCOMPARE(m_access->gatewayCommandsProxy().rowCount(), 0);
    // The navigation holds a plain pointer to the selected item, so it is cleared before the item
    // is deleted.
    m_access->navBar()->m_selectedItem = nullptr;
    delete item;
}

// A gateway nested under another item, an item that is not the selected
// one, a missing setup device or device: nothing changes, nothing is asked.
void TestSensorNetworkPage::itemsThatOpenNothing()
{
    // Starts from the empty page, so that a call which opens the gateway page after all is noticed
    // at the end.
    m_access->ui().m_mainStackedWidget->setCurrentWidget(m_access->ui().m_emptyWidget);
    NavBarItem *nested = m_gatewayItem->addItem(QStringLiteral("Nested gateway"));
    SetupDevice const *gatewayDevice = m_access->store()->setupDevices.setupDeviceWithSetupIdAndDeviceId(1, gatewayId);
    // A setup device that points to a device the store does not hold.
    SetupDevice const missing(999, 1, 4242, QStringLiteral("Gone"));
    // The nested item is the selected one, so this call can only be turned down for its place in
    // the tree.
    m_access->navBar()->m_selectedItem = nested;
    m_access->showGateway(nested, gatewayDevice);
    m_access->navBar()->m_selectedItem = m_nodeItem;
    m_access->showGateway(m_gatewayItem, gatewayDevice);
    // The selection is right again, so each of the next three calls fails for its own reason: no
    // item, no setup device, an unknown device.
    m_access->navBar()->m_selectedItem = m_gatewayItem;
    m_access->showGateway(nullptr, gatewayDevice);
    m_access->showGateway(m_gatewayItem, nullptr);
    m_access->showGateway(m_gatewayItem, &missing);
    QTest::qWait(100);
    QCOMPARE(m_access->ui().m_mainStackedWidget->currentWidget(), m_access->ui().m_emptyWidget);
    QVERIFY(m_demo->service.requests().isEmpty());
    delete nested;
}

void TestSensorNetworkPage::rangeFollowsTheBar_data()
{
    // Lines are held from 1 June 06:00 to 1 June 18:00.
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("till");
    QTest::addColumn<QStringList>("ranges");
    // Two parts are fetched, one on each side. "before" and "after" leave out the stamp itself,
    // where "from" and "till" include it, so the held lines at 06:00 and 18:00 are not asked for
    // again.
    QTest::newRow("widened on both sides: before first")
        << at(1, 0) << at(2, 0)
        << QStringList({"&from=2026-06-01+00:00:00&before=2026-06-01+06:00:00",
                        "&after=2026-06-01+18:00:00&till=2026-06-02+00:00:00"});
    QTest::newRow("inside the span") << at(1, 7) << at(1, 17) << QStringList();
    QTest::newRow("exactly the span") << at(1, 6) << at(1, 18) << QStringList();
    // 07:00 lies inside the span, so only the hour after 18:00 is lacking.
    QTest::newRow("one hour later") << at(1, 7) << at(1, 19)
                                    << QStringList({"&after=2026-06-01+18:00:00&till=2026-06-01+19:00:00"});
    // The bar starts on 3 June, but the request starts at the end of the held span. What is held
    // stays one span without a gap, which a single earliest and latest stamp can describe.
    QTest::newRow("wholly after: from the span's end")
        << at(3, 0) << at(4, 0) << QStringList({"&after=2026-06-01+18:00:00&till=2026-06-04+00:00:00"});
    // The same rule on the other side: the request runs up to 1 June 06:00 although the bar
    // already ends on 31 May.
    QTest::newRow("wholly before: up to the span's start")
        << QDateTime(QDate(2026, 5, 30), QTime(0, 0)) << QDateTime(QDate(2026, 5, 31), QTime(0, 0))
        << QStringList({"&from=2026-05-30+00:00:00&before=2026-06-01+06:00:00"});
}

// Loads lines at 06:00 and 18:00, moves the bar and compares the ranges asked for. The earliest
// and latest stamps of the held lines alone decide what is lacking.
void TestSensorNetworkPage::rangeFollowsTheBar()
{
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, till);
    QFETCH(QStringList, ranges);
    // Commands would be asked for too: nothing of them is held.
    setWrite(false, 0);
    m_logContent = lines(gatewayId, {at(1, 6), at(1, 18)});
    showGateway();
    QVERIFY(waitReplies(1));
    QCOMPARE(m_access->gatewayLog().earliestDateTimes.value(gatewayId), at(1, 6));
    QCOMPARE(m_access->gatewayLog().latestDateTimes.value(gatewayId), at(1, 18));
    m_demo->service.clearRequests();
    sentByClient.clear();
    m_replies = 0;

    setBar(from, till);
    // setBar() only refilters. This call stands for the debounce timer running out and sends the
    // requests.
    m_access->updateTick();
    // The wait cursor comes up only when there is something to wait for.
    QCOMPARE(bool(QApplication::overrideCursor()), !ranges.isEmpty());
    if (!ranges.isEmpty()) {
        // One level for the call, however many parts it asks for.
        QApplication::restoreOverrideCursor();
        QVERIFY(!QApplication::overrideCursor());
        // Put back, because the page takes it off itself when the last answer is in.
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    QVERIFY(waitReplies(ranges.size()));
    // With nothing to ask for, the wait above returns at once. This pause gives a request that
    // should not exist the time to show up.
    QTest::qWait(ranges.isEmpty() ? 100 : 0);
    QCOMPARE(logRanges("GatewayLog/111"), ranges);
    QCOMPARE(sent("GatewayLog/111").size(), ranges.size());
    QVERIFY(!QApplication::overrideCursor());
}

void TestSensorNetworkPage::timeBarChangeStartsTheDebounce()
{
    showGateway();
    QVERIFY(waitReplies(2));
    QVERIFY(!m_access->updateTimer().isActive());
    // The handler the time bar calls. It starts the timer and sends nothing yet, so dragging the
    // bar does not cause a request for each step.
    m_access->fromChanged(at(1, 2));
    QVERIFY(m_access->updateTimer().isActive());
    // The tick stops it, whichever page is shown.
    m_access->updateTick();
    QVERIFY(!m_access->updateTimer().isActive());
}

// Lines merge at their list's end, the first held line of a stamp wins, and
// the list shows the device's lines of the levels on, newest first.
void TestSensorNetworkPage::repliesMergeAndShow()
{
    // The service mixes a line of the node into the gateway's reply. All four lines are taken into
    // the log, and the proxy shows the three of its own device.
    m_logContent = lines(gatewayId, {at(1, 6), at(1, 12), at(1, 18)}, QStringLiteral("first"))
        + lines(nodeId, {at(1, 9)});
    showGateway();
    QVERIFY(waitReplies(2));
    QAbstractItemModelTester tester(&m_access->gatewayLogProxy(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(m_access->gatewayLog().count(), 4);
    // Info, Warning and Error by position: all three shown, newest first;
    // the node's line is not.
    QLocale const system = QLocale::system();
    // The model's default formats, taken from the system, so the comparison holds in any locale.
    QString const format = system.dateFormat(QLocale::ShortFormat) + ' ' + system.timeFormat(QLocale::ShortFormat);
    QStringList shown;
    for (int row = 0; row < m_access->gatewayLogProxy().rowCount(); ++row)
        shown << m_access->gatewayLogProxy().index(row, 0).data().toString();
    QCOMPARE(shown, QStringList({at(1, 18).toString(format) + ".0 first", at(1, 12).toString(format) + ".0 first",
                                 at(1, 6).toString(format) + ".0 first"}));

    m_demo->service.clearRequests();
    m_replies = 0;
    // 12:00 is already held and 20:00 is new, so the log grows from four lines to five, and the
    // held line keeps the message "first".
    m_logContent = lines(gatewayId, {at(1, 12), at(1, 20)}, QStringLiteral("second"));
    setBar(at(1, 0), at(1, 23));
    m_access->updateTick();
    QVERIFY(waitReplies(2));
    QCOMPARE(m_access->gatewayLog().count(), 5);
    QCOMPARE(m_access->gatewayLog().logItem(gatewayId, at(1, 12))->Message, QString("first"));
    QCOMPARE(m_access->gatewayLog().logItem(gatewayId, at(1, 20))->Message, QString("second"));
    // The gateway's lines at 06:00, 12:00, 18:00 and 20:00. The fifth held line is the node's.
    QCOMPARE(m_access->gatewayLogProxy().rowCount(), 4);
}

void TestSensorNetworkPage::liveRequestsAndFollow_data()
{
    QTest::addColumn<bool>("lock");
    QTest::addColumn<QDateTime>("followedFrom");
    QTest::newRow("unlocked: only till moves") << false << at(1, 0);
    // The end of the bar moves from midnight to 00:30. With the lock on, the start moves by the
    // same 30 minutes.
    QTest::newRow("locked: the span is kept") << true << at(1, 0).addSecs(30 * 60);
}

// Two live ticks one after the other: the first with nothing held, the second after a newer line
// has come in. The first line lies past the bar's limit, so it also moves the limit and the bar.
void TestSensorNetworkPage::liveRequestsAndFollow()
{
    QFETCH(bool, lock);
    QFETCH(QDateTime, followedFrom);
    // The limit now equals the end of the bar, so the line at 00:30 on 2 June is newer than both.
    m_access->maximum() = at(2, 0);
    m_access->lock() = lock;
    m_access->liveClicked(true);
    QVERIFY(m_access->liveTimer().isActive());
    showGateway();
    QVERIFY(waitReplies(2));
    m_demo->service.clearRequests();
    m_replies = 0;

    // Nothing held: from the bar's start, no upper bound, no cursor.
    m_logContent = lines(gatewayId, {at(2, 0, 30)});
    m_access->liveTick();
    // The timer rests while answers are outstanding and starts again once they are in, so a slow
    // service does not pile up ticks.
    QVERIFY(!m_access->liveTimer().isActive());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(waitReplies(2));
    QCOMPARE(sent("GatewayLog/111").value(0).rawQuery,
             QString("app_key=test-application-key&setup_id=1&from=2026-06-01+00:00:00"));
    QCOMPARE(sent("GatewayCommands/111").value(0).rawQuery, QString("app_key=test-application-key&from=2026-06-01+00:00:00"));
    // The newer line raised the bar's limit and the bar followed it.
    QCOMPARE(m_access->maximum(), at(2, 0, 30));
    QCOMPARE(m_access->till(), at(2, 0, 30));
    QCOMPARE(m_access->from(), followedFrom);
    QVERIFY(m_access->liveTimer().isActive());

    // Held lines: after the newest one; commands always from the bar's start.
    m_demo->service.clearRequests();
    m_replies = 0;
    m_access->liveTick();
    QVERIFY(waitReplies(2));
    QCOMPARE(sent("GatewayLog/111").value(0).rawQuery,
             QString("app_key=test-application-key&setup_id=1&after=2026-06-02+00:30:00"));
    QCOMPARE(sent("GatewayCommands/111").value(0).rawQuery,
             QString("app_key=test-application-key&from=%1").arg(query(followedFrom)));
}

void TestSensorNetworkPage::brokenReplies_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("live");
    QTest::newRow("cut off") << int(FakeFault::Truncate) << false;
    QTest::newRow("HTTP 500") << int(FakeFault::ServerError) << false;
    QTest::newRow("not XML") << int(FakeFault::NotXml) << false;
    QTest::newRow("cut off, live") << int(FakeFault::Truncate) << true;
    QTest::newRow("HTTP 500, live") << int(FakeFault::ServerError) << true;
    QTest::newRow("closed mid-body, live") << int(FakeFault::CloseMidBody) << true;
}

// Spoils the answers to the log and command requests, for a newly opened page or for live mode. In
// each case nothing may be held, the cursor must be gone and live mode must go on.
void TestSensorNetworkPage::brokenReplies()
{
    QFETCH(int, fault);
    QFETCH(bool, live);
    QList<QDateTime> stamps;
    // 23 lines with a long message, so that a reply cut off on the way can still contain whole
    // lines. Even those must not be taken in.
    for (int hour = 1; hour < 24; ++hour)
        stamps << at(1, hour);
    m_logContent = lines(gatewayId, stamps, QStringLiteral("a long message that makes the reply long"));
    m_demo->service.setFault(QStringLiteral(".*/(GatewayLog|GatewayCommands)/.*"), {FakeFault::Kind(fault), 0, -1});
    // The error box of a 500 is answered by its default.
    if (live) {
        m_access->liveClicked(true);
        // The two answers for the opened page are spoiled as well, so the live tick also starts
        // with nothing held.
        showGateway();
        QVERIFY(waitReplies(2));
        m_replies = 0;
        m_access->liveTick();
    } else {
        showGateway();
    }
    QVERIFY(waitReplies(2));
    QTest::qWait(50);
    QAbstractItemModelTester tester(&m_access->gatewayLogProxy(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Nothing of a reply that did not come whole is held: the span still
    // says nothing is loaded, so the next update asks for all of it again.
    QCOMPARE(m_access->gatewayLog().count(), 0);
    // A span noted from part of a reply would make the page believe that the range is loaded, and
    // rangeFollowsTheBar shows that it then asks only for what lies outside.
    QVERIFY(!m_access->gatewayLog().earliestDateTimes.contains(gatewayId));
    QCOMPARE(m_access->gatewayLogProxy().rowCount(), 0);
    QVERIFY(!QApplication::overrideCursor());
    // The timer that rests during a tick must start again after a failed answer too, or live mode
    // would stop at the first fault. Outside live mode it stays off.
    QCOMPARE(m_access->liveTimer().isActive(), live);
}

// An Error element is shown and the rest of the reply is still read: the
// lines and commands before and after it are taken in.
void TestSensorNetworkPage::errorElementKeepsTheRest()
{
    // Answers the box that the Error element opens while the reply is being read.
    answer(QMessageBox::Ok);
    // Hands a reply straight to the page's reader, without a request. Two lines stand before the
    // error and one after it, so three lines and a span up to 08:00 show that reading went on.
    QVERIFY(m_access->read("<QuorvaneReply><GatewayLogGetWithId><LogItems>" + lines(gatewayId, {at(1, 6), at(1, 7)})
                           + "<Error Message=\"m\" Path=\"p\"/>" + lines(gatewayId, {at(1, 8)})
                           + "</LogItems></GatewayLogGetWithId></QuorvaneReply>"));
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown.first().title, QString("Quorvane Webservice Error"));
    // The box joins the element's two attributes: the message, then the path on a line of its own.
    QCOMPARE(m_shown.first().text, QString("m\n(@ p)"));
    QCOMPARE(m_access->gatewayLog().count(), 3);
    QCOMPARE(m_access->gatewayLog().earliestDateTimes.value(gatewayId), at(1, 6));
    QCOMPARE(m_access->gatewayLog().latestDateTimes.value(gatewayId), at(1, 8));
    QCOMPARE(m_access->gatewayLogModel().rowCount(), 3);
    answer(QMessageBox::Ok);
    QVERIFY(m_access->read("<QuorvaneReply><GatewayCommandsGetWithId><GatewayCommands><GatewayCommandPing "
                           "DateTime=\"2026-06-01 10:00:00\" DeviceId=\"111\" Status=\"0\"/><Error Message=\"m\" Path=\"p\"/>"
                           "<GatewayCommandPing DateTime=\"2026-06-01 10:05:00\" DeviceId=\"111\" Status=\"0\"/>"
                           "</GatewayCommands></GatewayCommandsGetWithId></QuorvaneReply>"));
    QCOMPARE(m_shown.size(), 2);
    // One command before the error and one after it.
    QCOMPARE(m_access->gatewayCommands().count(), 2);
}

// The chooser lists the channels of the shown device, one for the gateway and two for the node.
// The buttons step through them and wrap at both ends.
void TestSensorNetworkPage::chooserEntriesAndWrapAround()
{
    showGateway();
    QComboBox *chooser = m_access->ui().m_gatewayPlotChannelComboBox;
    QCOMPARE(chooser->count(), 1);
    QCOMPARE(chooser->itemText(0), QString("Battery (V)"));
    showNode();
    QCOMPARE(chooser->count(), 2);
    QCOMPARE(chooser->itemText(0), QString("Battery (V)"));
    QCOMPARE(chooser->itemText(1), QString("Signal strength (dBm)"));
    QCOMPARE(m_access->plotChannels().size(), 2);
    QVERIFY(m_access->plotCombinedChannels().isEmpty());
    QVERIFY(m_access->plotDerivedChannels().isEmpty());
    QCOMPARE(chooser->currentIndex(), 0);
    struct Step
    {
        QPushButton *button;
        int expected;
    };
    QPushButton *next = m_access->ui().m_gatewayPlotNextPushButton;
    QPushButton *previous = m_access->ui().m_gatewayPlotPreviousPushButton;
    // From entry 0 of two: next gives 1 and then wraps to 0; previous wraps to 1, gives 0 and
    // wraps to 1 again.
    for (Step const &step : {Step{next, 1}, Step{next, 0}, Step{previous, 1}, Step{previous, 0}, Step{previous, 1}}) {
        step.button->click();
        QCOMPARE(chooser->currentIndex(), step.expected);
    }
    // One page build's wiring only: a second build does not step twice.
    showNode();
    next->click();
    // The new build starts at entry 0. With the button wired twice, one click would go to 1 and
    // wrap straight back to 0.
    QCOMPARE(chooser->currentIndex(), 1);
}

// Both pages share the level buttons, while each has a proxy of its own. A click changes the proxy
// of the page shown, and opening a page gives its proxy the current state of the buttons.
void TestSensorNetworkPage::togglesFollowThePage()
{
    QToolButton *info = m_access->ui().m_gatewayLogInfoToolButton;
    QToolButton *debug = m_access->ui().m_gatewayLogDebugToolButton;
    QVERIFY(info->isChecked());
    QVERIFY(!debug->isChecked());
    showGateway();
    QVERIFY(!m_access->gatewayLogProxy().showDebug());
    debug->click();
    QVERIFY(m_access->gatewayLogProxy().showDebug());
    QVERIFY(!m_access->nodeLogProxy().showDebug());

    showNode();
    // Debug was switched on while the gateway was shown. The node's proxy takes it over on
    // opening.
    QVERIFY(m_access->nodeLogProxy().showDebug());
    info->click();
    QVERIFY(!m_access->nodeLogProxy().showInfo());
    // The gateway's proxy is not shown and keeps its setting until its page is opened again, which
    // follows below.
    QVERIFY(m_access->gatewayLogProxy().showInfo());

    showGateway();
    QVERIFY(!m_access->gatewayLogProxy().showInfo());
    // Brings the buttons back to their starting state as well. init() does not touch them, and
    // later tests count on Info being on and Debug being off.
    info->click();
    debug->click();
    QVERIFY(m_access->gatewayLogProxy().showInfo());
    QVERIFY(!m_access->gatewayLogProxy().showDebug());
    // Still off, since the node page has not been opened since the button was switched back.
    QVERIFY(!m_access->nodeLogProxy().showInfo());
}

// Copy takes the selected lines as the list shows them. The second half checks that the selection
// stays with its line while the list is refiltered and grows.
void TestSensorNetworkPage::copyLogLines()
{
    // The digits after the point are taken as a number of milliseconds, so ".45" means 45 and is
    // shown as ".45" again. The stored ";perc;" of the next line is shown as a percent sign.
    m_logContent = "<LogItem DeviceId=\"111\" DateTime=\"2026-06-01 10:00:00.45\" Type=\"0\" Message=\"Rebooting\"></LogItem>"
                   "<LogItem DeviceId=\"111\" DateTime=\"2026-06-01 11:00:00.5\" Type=\"1\" Message=\"50;perc; full\"></LogItem>"
                   "<LogItem DeviceId=\"111\" DateTime=\"2026-06-01 12:00:00.125\" Type=\"2\" Message=\"Lost\"></LogItem>";
    showGateway();
    QVERIFY(waitReplies(2));
    QListView *view = m_access->ui().m_gatewayLogListView;
    QCOMPARE(view->model()->rowCount(), 3);
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // Sent to the view directly, so the test does not depend on the window having the keyboard
    // focus.
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    // Nothing selected: the clipboard stays.
    QApplication::sendEvent(view, &copy);
    QCOMPARE(QApplication::clipboard()->text(), QString("before"));
    // Selected in the order oldest, newest, middle. The copied text keeps the order of selection
    // and not that of the list.
    view->selectionModel()->select(view->model()->index(2, 0), QItemSelectionModel::Select);
    view->selectionModel()->select(view->model()->index(0, 0), QItemSelectionModel::Select);
    view->selectionModel()->select(view->model()->index(1, 0), QItemSelectionModel::Select);
    QApplication::sendEvent(view, &copy);
    QLocale const system = QLocale::system();
    QString const format = system.dateFormat(QLocale::ShortFormat) + ' ' + system.timeFormat(QLocale::ShortFormat);
    // Lines are joined with a line break, with none after the last.
    QString const expected = at(1, 10).toString(format) + ".45 Rebooting\n" + at(1, 12).toString(format) + ".125 Lost\n"
        + at(1, 11).toString(format) + ".5 50% full";
    QCOMPARE(QApplication::clipboard()->text(), expected);

    // Live mode refilters the list at every reply: the lines stay selected.
    view->selectionModel()->clearSelection();
    view->selectionModel()->select(view->model()->index(1, 0), QItemSelectionModel::Select);
    m_access->timeUpdate();
    // Set to another text before each copy, so that the result of an earlier one cannot pass for
    // the new one.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QApplication::sendEvent(view, &copy);
    QCOMPARE(QApplication::clipboard()->text(), at(1, 11).toString(format) + ".5 50% full");

    // A live line newer than the rest comes in: it is listed first, and the
    // selected line is still the one selected.
    m_replies = 0;
    // Newer than the three held lines, so it is listed in row 0 and pushes the selected line from
    // row 1 to row 2.
    m_logContent = "<LogItem DeviceId=\"111\" DateTime=\"2026-06-01 12:30:00.5\" Type=\"0\" Message=\"Newest\"></LogItem>";
    m_access->liveTick();
    QVERIFY(waitReplies(2));
    m_access->timeUpdate();
    QCOMPARE(view->model()->rowCount(), 4);
    QVERIFY2(view->model()->index(0, 0).data().toString().endsWith(QLatin1String("Newest")),
             qPrintable(view->model()->index(0, 0).data().toString()));
    // Still one row, so the new line in the old place was not selected along with it.
    QCOMPARE(view->selectionModel()->selectedIndexes().size(), 1);
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QApplication::sendEvent(view, &copy);
    QCOMPARE(QApplication::clipboard()->text(), at(1, 11).toString(format) + ".5 50% full");
}

// Each row gives the entry to choose, the fields to fill in and the exact body expected. An empty
// entry leaves the dialog as it opens, which also checks its first kind and the default values.
void TestSensorNetworkPage::addCommand_data()
{
    QTest::addColumn<bool>("gateway");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("inputs");  // object name, text, ...
    QTest::addColumn<QString>("element");
    QString const declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    QTest::newRow("debug mode as it opens") << true << QString() << QStringList()
                                            << declaration + "<GatewayCommandEnableDebugMode DurationInMinutes=\"5\"></GatewayCommandEnableDebugMode>";
    QTest::newRow("reboot") << true << "Reboot" << QStringList()
                            << declaration + "<GatewayCommandReboot></GatewayCommandReboot>";
    // The typed percent sign is stored as ";perc;", and the characters with a meaning in XML are
    // escaped.
    QTest::newRow("awkward string")
        << true << "Send string" << QStringList({"m_sendStringStringLineEdit", "a&b<c\"d% e"})
        << declaration + "<GatewayCommandSendString String=\"a&amp;b&lt;c&quot;d;perc; e\"></GatewayCommandSendString>";
    QTest::newRow("software update")
        << true << "Software update"
        << QStringList({"m_softwareUpdateUrlLineEdit", "https://x.example/f?a=1&b=2", "m_softwareUpdateMd5ChecksumLineEdit", "d41d8"})
        << declaration
            + "<GatewayCommandSoftwareUpdate Url=\"https://x.example/f?a=1&amp;b=2\" Md5Checksum=\"d41d8\"></GatewayCommandSoftwareUpdate>";
    QTest::newRow("node file") << false << "Send file to node"
                               << QStringList({"m_sendFileToNodeUrlLineEdit", "u", "m_sendFileToNodeMd5ChecksumLineEdit", ""})
                               << declaration + "<NodeCommandSendFileToNode Url=\"u\" Md5Checksum=\"\"></NodeCommandSendFileToNode>";
    QTest::newRow("node delete as it opens") << false << QString() << QStringList()
                                             << declaration + "<NodeCommandDeleteFile FileName=\"\"></NodeCommandDeleteFile>";
    QTest::newRow("node sync") << false << "Sync time" << QStringList()
                               << declaration + "<NodeCommandSyncTime></NodeCommandSyncTime>";
}

// Adds a command through the real dialog and checks the whole path: title and parent of the
// dialog, live mode, the one POST with its body, and the command that comes back and is held.
void TestSensorNetworkPage::addCommand()
{
    QFETCH(bool, gateway);
    QFETCH(QString, entry);
    QFETCH(QStringList, inputs);
    QFETCH(QString, element);
    gateway ? showGateway() : showNode();
    QVERIFY(waitReplies(2));
    m_demo->service.clearRequests();
    m_replies = 0;
    // Starts as true, so the check after the click also fails if the dialog never came up.
    bool liveWhenShown = true;
    // Capturing by reference works because the click returns only after the dialog has been
    // answered.
    answer(QDialog::Accepted, [&](Prompt::Shown const &shown) {
        QVERIFY(shown.dialog);
        QCOMPARE(shown.dialog->windowTitle(), gateway ? QString("Add gateway command") : QString("Add node command"));
        QCOMPARE(shown.dialog->parentWidget(), m_demo->window.get());
        auto *combo = shown.dialog->findChild<QComboBox *>("m_commandComboBox");
        if (!entry.isEmpty()) {
            combo->setCurrentIndex(combo->findText(entry));
            QCOMPARE(combo->currentText(), entry);
        }
        // The list holds pairs of a field's object name and its text. The bound skips a last name
        // without a text.
        for (int i = 0; i + 1 < inputs.size(); i += 2)
            shown.dialog->findChild<QLineEdit *>(inputs.at(i))->setText(inputs.at(i + 1));
        liveWhenShown = m_access->live();
    });
    m_access->ui().m_gatewayCommandAddToolButton->click();
    // Live mode is off while the dialog is open and on once it has been accepted.
    QVERIFY(!liveWhenShown);
    QVERIFY(m_access->live());
    QVERIFY(m_access->liveTimer().isActive());
    QVERIFY(waitReplies(1));
    QList<FakeRequest> const posts = m_demo->service.requests();
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts.first().method, QByteArray("POST"));
    QCOMPARE(posts.first().resource, gateway ? QString("GatewayCommands/111") : QString("NodeCommands/112"));
    QCOMPARE(posts.first().rawQuery, QString("app_key=test-application-key"));
    QCOMPARE(QString::fromUtf8(posts.first().body), element);
    // The service's answer is the command as stored; nothing else is said.
    QCOMPARE(gateway ? m_access->gatewayCommands().count() : m_access->nodeCommands().count(), 1);
    QTest::qWait(50);
    // The dialog is the only thing shown: a successful add opens no box.
    QCOMPARE(m_shown.size(), 1);
}

// Unlike an accepted add, a rejected one leaves live mode off and sends nothing.
void TestSensorNetworkPage::addRejectedSendsNothing()
{
    showGateway();
    QVERIFY(waitReplies(2));
    m_demo->service.clearRequests();
    answer(QDialog::Rejected);
    m_access->ui().m_gatewayCommandAddToolButton->click();
    QTest::qWait(100);
    QCOMPARE(m_shown.size(), 1);
    QVERIFY(!m_access->live());
    QVERIFY(m_demo->service.requests().isEmpty());
}

namespace {

// The boxes of one kind among those shown.
QList<Prompt::Shown> boxesOf(QList<Prompt::Shown> const &shown, Prompt::Kind kind)
{
    QList<Prompt::Shown> found;
    for (Prompt::Shown const &box : shown)
        if (box.kind == kind)
            found << box;
    return found;
}

} // namespace

// A 4xx status or an Error element in the reply counts as a refusal. A bare 5xx, a cut or lost
// answer, one that is not XML and a 200 without the command leave the outcome open.
void TestSensorNetworkPage::failedAddIsTold_data()
{
    QTest::addColumn<bool>("gateway");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("reason");  // a part of the box's text
    QTest::addColumn<bool>("errorElement");
    QTest::addColumn<bool>("refused");  // or not confirmed
    QByteArray const refusal =
        FakeService::error(403, QStringLiteral("No commands for this gateway."), QStringLiteral("/v1/demo/GatewayCommands/111")).body;
    // A well-formed reply whose command list is empty. Its status says success, but nothing in it
    // confirms the add.
    QByteArray const noCommand = FakeService::reply(QStringLiteral("GatewayCommandsPostWithId"), "<GatewayCommands></GatewayCommands>");
    int const replace = FakeFault::Replace;
    QTest::newRow("500, empty body") << true << replace << 500 << QByteArray() << "HTTP status 500" << false << false;
    QTest::newRow("503, HTML") << true << replace << 503
                               << QByteArray("<html><body><h1>Service Unavailable</h1></body></html>") << "HTTP status 503"
                               << false << false;
    // The same status as the first row, but with an Error element the service has said that it
    // turned the command down.
    QTest::newRow("500 with Error") << true << int(FakeFault::ServerError) << 0 << QByteArray() << "Internal server error."
                                    << true << true;
    QTest::newRow("403 without Error") << true << replace << 403 << QByteArray() << "HTTP status 403" << false << true;
    QTest::newRow("403 with Error") << true << replace << 403 << refusal << "No commands for this gateway." << true << true;
    QTest::newRow("200, not XML") << true << int(FakeFault::NotXml) << 0 << QByteArray() << "not XML" << false << false;
    QTest::newRow("200 without the command") << true << replace << 200 << noCommand << "no command" << false << false;
    QTest::newRow("closed mid-body") << true << int(FakeFault::CloseMidBody) << 0 << QByteArray() << "connection" << false
                                     << false;
    QTest::newRow("cut body") << true << int(FakeFault::Truncate) << 0 << QByteArray() << "cut short" << false << false;
    QTest::newRow("node, 500, empty body") << false << replace << 500 << QByteArray() << "HTTP status 500" << false << false;
    QTest::newRow("node, closed mid-body") << false << int(FakeFault::CloseMidBody) << 0 << QByteArray() << "connection"
                                           << false << false;
    QTest::newRow("node, 409 with Error")
        << false << replace << 409
        << FakeService::error(409, QStringLiteral("The node is not reachable."), QStringLiteral("/v1/demo/NodeCommands/112")).body
        << "The node is not reachable." << true << true;
}

// A refused add says so once, with the reason. One whose answer is lost,
// cut or a bare server error is not known to have failed: the box says the
// service may have added it, and the device's commands are read again at
// once, from the bar's start on.
void TestSensorNetworkPage::failedAddIsTold()
{
    QFETCH(bool, gateway);
    QFETCH(int, fault);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, reason);
    QFETCH(bool, errorElement);
    QFETCH(bool, refused);
    gateway ? showGateway() : showNode();
    QVERIFY(waitReplies(2));
    m_demo->service.clearRequests();
    FakeFault spoil{FakeFault::Kind(fault), 0, 1};
    spoil.status = status;
    spoil.body = body;
    // The read that follows an unconfirmed add goes to this same path.
    m_demo->service.setFault(gateway ? "/v1/demo/GatewayCommands/111" : "/v1/demo/NodeCommands/112", spoil);
    m_replies = 0;
    addReboot();
    QVERIFY(m_access->live());
    QString const resource = gateway ? "GatewayCommands/111" : "NodeCommands/112";
    // A refusal is shown as an error. An open outcome is shown as a warning, since the command may
    // well have been added.
    Prompt::Kind const kind = refused ? Prompt::Kind::Critical : Prompt::Kind::Warning;
    QString const title = refused ? "Command not added" : "Addition not confirmed";
    // Waits for the title and not just for the kind, since another box of the same kind may be
    // shown first.
    QVERIFY(QTest::qWaitFor([&] { return !boxesOf(m_shown, kind).isEmpty() && boxesOf(m_shown, kind).last().title == title; },
                            5000));
    // The box may come before the read again is answered, or even seen by
    // the service: its answer is in before the wait for nothing more.
    QVERIFY2(waitReplies(refused ? 1 : 2), refused ? "no answer to the add" : "the commands were not read again");
    // Long enough for a second box or a further read to show up, which the exact counts below
    // would catch.
    QTest::qWait(100);
    QList<Prompt::Shown> const boxes = boxesOf(m_shown, kind);
    QCOMPARE(boxes.last().title, title);
    QCOMPARE(m_shown.size(), errorElement ? 3 : 2);  // the dialog, the error box, the box
    // The service's own error is shown before the box that tells about the command.
    if (errorElement)
        QCOMPARE(m_shown.at(1).title, QString("Quorvane Webservice Error"));
    QCOMPARE(boxes.last().parent, m_demo->window.get());
    QString const opening = refused ? QString("The command was not added.")
                                    : QString("The service did not confirm the addition of the command \"Reboot\"; it may "
                                              "have added it.");
    QVERIFY2(boxes.last().text.startsWith(opening), qPrintable(boxes.last().text));
    QVERIFY2(boxes.last().text.contains(reason), qPrintable(boxes.last().text));
    QList<FakeRequest> const requests = m_demo->service.requestsTo(resource);
    QVERIFY(!requests.isEmpty());
    QCOMPARE(requests.first().method, QByteArray("POST"));
    // Read again at once after an unknown outcome: every command from the
    // bar's start on, the one perhaps added with them.
    QCOMPARE(requests.size(), refused ? 1 : 2);
    if (!refused) {
        QCOMPARE(requests.last().method, QByteArray("GET"));
        QCOMPARE(requests.last().queryValue("from"), query(at(1, 0)));
        // No upper bound, so a command that was added after all is found even if its stamp lies
        // past the end of the bar.
        QVERIFY(!requests.last().hasQuery("till"));
    }
    // The spoiled answer brought no command in, and the content the service gives to the read
    // after it is empty.
    QCOMPARE(gateway ? m_access->gatewayCommands().count() : m_access->nodeCommands().count(), 0);
}

// With the service gone the add never leaves: it is surely not added, and
// nothing is read again.
void TestSensorNetworkPage::addThatNeverLeftIsNotAdded()
{
    showGateway();
    QVERIFY(waitReplies(2));
    // Nothing accepts a connection any more, so the request fails before the service can see it.
    // That makes the outcome certain, unlike a connection lost halfway.
    m_demo->service.stopListening();
    m_demo->service.clearRequests();
    addReboot();
    // The result is kept and tested later. A failed check here would leave the test before the
    // service listens again, and the tests after it would find no service.
    bool const told = QTest::qWaitFor([this] { return m_shown.size() >= 2; }, 5000);
    QTest::qWait(100);
    QVERIFY(m_demo->service.listenAgain());
    QVERIFY(told);
    QCOMPARE(m_shown.size(), 2);
    QCOMPARE(m_shown.last().kind, Prompt::Kind::Critical);
    QCOMPARE(m_shown.last().title, QString("Command not added"));
    QVERIFY2(m_shown.last().text.startsWith("The command was not added.\n\nThe service could not be reached"),
             qPrintable(m_shown.last().text));
    QVERIFY(m_demo->service.requests().isEmpty());
}

// Two adds to one gateway in quick succession: the service stamps each with
// its whole second, so the second goes out only a second after the answer
// to the first, and both are held and shown.
void TestSensorNetworkPage::addsWithinOneSecondAreBothKept()
{
    // In milliseconds. The other tests run with 0, which init() sets again.
    m_access->addGap() = 1000;
    showGateway();
    QVERIFY(waitReplies(2));
    m_demo->service.clearRequests();
    // Early in a second, so that both would fall into it.
    QVERIFY(QTest::qWaitFor([] { return QTime::currentTime().msec() < 100; }, 2000));
    for (QString const kind : {"Reboot", "Ping"}) {
        // The entry is captured by value, because the loop variable is gone by the next round.
        answer(QDialog::Accepted, [kind](Prompt::Shown const &shown) {
            auto *combo = shown.dialog->findChild<QComboBox *>("m_commandComboBox");
            combo->setCurrentIndex(combo->findText(kind));
        });
        m_access->ui().m_gatewayCommandAddToolButton->click();
    }
    m_access->updateTimer().stop();
    QVERIFY(QTest::qWaitFor([this] { return m_access->gatewayCommands().count() == 2; }, 5000));
    QList<FakeRequest> const posts = m_demo->service.requestsTo("GatewayCommands/111");
    QCOMPARE(posts.size(), 2);
    // The second add was clicked while the first was still under way, and the order of the clicks
    // is kept.
    QVERIFY(posts.at(0).body.contains("<GatewayCommandReboot>"));
    QVERIFY(posts.at(1).body.contains("<GatewayCommandPing>"));
    GatewayCommand const *reboot = m_access->gatewayCommands().command(0);
    GatewayCommand const *ping = m_access->gatewayCommands().command(1);
    QCOMPARE(int(reboot->Type), 2);
    QCOMPARE(int(ping->Type), 0);
    // Device and stamp identify a command, so with equal stamps one of the two would be lost.
    QVERIFY(reboot->DateTime < ping->DateTime);
    // Each is found under its own key, so each can be cancelled.
    QCOMPARE(m_access->gatewayCommands().command(gatewayId, ping->DateTime), ping);
    QCOMPARE(m_access->gatewayCommands().command(gatewayId, reboot->DateTime), reboot);
    QTest::qWait(50);
    QCOMPARE(boxesOf(m_shown, Prompt::Kind::Critical).size(), 0);
}

// Only a command with status 0, "Added", can be cancelled. Each row gives that status, the button
// pressed and the body expected, which is empty when nothing may be sent.
void TestSensorNetworkPage::cancelCommand_data()
{
    QTest::addColumn<bool>("gateway");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("body");  // empty: nothing sent
    QString const declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    // The body repeats the command with all its attributes and the new status, 2 for a gateway.
    // The text goes back with ";perc;", as it was stored, although the table shows a percent sign.
    QTest::newRow("gateway, yes") << true << 0 << int(QMessageBox::Yes)
                                  << declaration + "<GatewayCommands><GatewayCommandSendString DateTime=\"2026-06-01 10:00:00\" "
                                                   "DeviceId=\"111\" Status=\"2\" String=\"a;perc;b\"></GatewayCommandSendString>\n"
                                                   "</GatewayCommands>";
    QTest::newRow("node, yes") << false << 0 << int(QMessageBox::Yes)
                               << declaration + "<NodeCommands><NodeCommandSendStringToNode DateTime=\"2026-06-01 10:00:00\" "
                                                "DeviceId=\"112\" Status=\"3\" String=\"a;perc;b\"></NodeCommandSendStringToNode>\n"
                                                "</NodeCommands>";
    QTest::newRow("gateway, no") << true << 0 << int(QMessageBox::No) << QString();
    QTest::newRow("gateway, retrieved") << true << 1 << int(QMessageBox::Ok) << QString();
    QTest::newRow("node, sent to node") << false << 2 << int(QMessageBox::Ok) << QString();
}

// Selects two commands, clicks the cancel button and checks the box, the request and the status
// shown. The command selected first is the one that counts.
void TestSensorNetworkPage::cancelCommand()
{
    QFETCH(bool, gateway);
    QFETCH(int, status);
    QFETCH(int, answer);
    QFETCH(QString, body);
    // Two commands; the older one, selected second, is not the one cancelled.
    QString const family = gateway ? "Gateway" : "Node";
    QString const kind = gateway ? "GatewayCommandSendString" : "NodeCommandSendStringToNode";
    QString const device = gateway ? "111" : "112";
    // The call with two arguments fills %1 and %2 in one go, and the next one fills %3.
    m_commandsContent = QString("<%1 DateTime=\"2026-06-01 10:00:00\" DeviceId=\"%2\" Status=\"%3\" String=\"a;perc;b\"></%1>"
                                "<%1 DateTime=\"2026-06-01 08:00:00\" DeviceId=\"%2\" Status=\"0\" String=\"x\"></%1>")
                            .arg(kind, device)
                            .arg(status)
                            .toUtf8();
    gateway ? showGateway() : showNode();
    QVERIFY(waitReplies(2));
    QTableView *table = m_access->ui().m_gatewayCommandsTableView;
    QCOMPARE(table->model()->rowCount(), 2);
    // Newest first; the tool tip shows the typed text.
    QCOMPARE(table->model()->index(0, 1).data(Qt::ToolTipRole).toString(), QString("String: a%b"));
    table->selectionModel()->select(table->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table->selectionModel()->select(table->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_demo->service.clearRequests();
    m_replies = 0;
    // The column's local variable hides the method of the same name, hence the explicit object.
    this->answer(answer);
    m_access->ui().m_gatewayCommandRemoveToolButton->click();
    QCOMPARE(m_shown.size(), 1);
    if (status == 0) {
        QCOMPARE(m_shown.first().kind, Prompt::Kind::Question);
        QCOMPARE(m_shown.first().title, QString("Cancel command?"));
        QCOMPARE(m_shown.first().text, QString("Are you sure you want to cancel this command?"));
        QCOMPARE(m_shown.first().buttons, QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No));
        // No is the default, so pressing Enter by accident does not cancel anything.
        QCOMPARE(m_shown.first().defaultButton, QMessageBox::No);
    } else {
        QCOMPARE(m_shown.first().kind, Prompt::Kind::Warning);
        QCOMPARE(m_shown.first().title, QString("Cancel command"));
        QCOMPARE(m_shown.first().text, QString("Only commands with 'Added' status can be canceled."));
        QCOMPARE(m_shown.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
    QCOMPARE(m_shown.first().parent, m_demo->window.get());
    if (body.isEmpty()) {
        // Gives a request time to arrive before its absence is checked.
        QTest::qWait(100);
        QVERIFY(m_demo->service.requests().isEmpty());
        return;
    }
    QVERIFY(waitReplies(1));
    QCOMPARE(m_demo->service.requests().size(), 1);
    FakeRequest const put = m_demo->service.requests().first();
    QCOMPARE(put.method, QByteArray("PUT"));
    QCOMPARE(put.resource, family + "Commands/" + device);
    QCOMPARE(put.rawQuery, QString("app_key=test-application-key"));
    QCOMPARE(QString::fromUtf8(put.body), body);
    // Acknowledged as cancelled: nothing more is said.
    QVERIFY(QTest::qWaitFor([&] { return table->model()->index(0, 2).data().toString() == "Cancelled"; }, 2000));
    QTest::qWait(50);
    QCOMPARE(m_shown.size(), 1);
}

// A reply that comes in while the question is open changes the command; the
// flow takes it up again after Yes and sends only while it still waits.
void TestSensorNetworkPage::cancelLooksTheCommandUpAgain()
{
    m_commandsContent = "<GatewayCommandPing DateTime=\"2026-06-01 10:00:00\" DeviceId=\"111\" Status=\"0\"></GatewayCommandPing>";
    showGateway();
    QVERIFY(waitReplies(2));
    QTableView *table = m_access->ui().m_gatewayCommandsTableView;
    table->selectRow(0);
    m_demo->service.clearRequests();
    // Runs while the question is open, as a live answer would. The reply moves the command to
    // status 1, and only then is Yes returned to the flow.
    answer(QMessageBox::Yes, [this](Prompt::Shown const &) {
        QVERIFY(m_access->read(FakeService::reply(
            "GatewayCommandsGetWithId", "<GatewayCommands><GatewayCommandPing DateTime=\"2026-06-01 10:00:00\" "
                                        "DeviceId=\"111\" Status=\"1\"></GatewayCommandPing></GatewayCommands>")));
    });
    m_access->ui().m_gatewayCommandRemoveToolButton->click();
    QTest::qWait(100);
    // Only the question was shown, and the changed command is passed over without a further box.
    QCOMPARE(m_shown.size(), 1);
    QVERIFY(m_demo->service.requests().isEmpty());
    QCOMPARE(m_access->gatewayCommands().command(gatewayId, at(1, 10))->Status, 1);
}

// The same split between refused and open as for an add. A cancel also has an answer that names
// the command with a status, and that status settles the matter.
void TestSensorNetworkPage::failedCancelIsTold_data()
{
    QTest::addColumn<bool>("gateway");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("errorElement");
    QTest::addColumn<bool>("refused");  // or not confirmed
    int const replace = FakeFault::Replace;
    QByteArray const retrieved = FakeService::reply(
        QStringLiteral("GatewayCommandsPut"),
        "<GatewayCommand DateTime=\"2026-06-01 10:00:00\" DeviceId=\"111\" Status=\"1\"></GatewayCommand>");
    QByteArray const cancelled = FakeService::reply(
        QStringLiteral("GatewayCommandsPut"),
        "<GatewayCommand DateTime=\"2026-06-01 10:00:00\" DeviceId=\"111\" Status=\"2\"></GatewayCommand>");
    QByteArray const noAcknowledgement = FakeService::reply(QStringLiteral("GatewayCommandsPut"), QByteArray());
    QTest::newRow("500, empty body") << true << replace << 500 << QByteArray() << "HTTP status 500" << false << false;
    QTest::newRow("500 with Error") << true << int(FakeFault::ServerError) << 0 << QByteArray() << "Internal server error."
                                    << true << true;
    // The service answers with success but holds the command as already retrieved. The cancel came
    // too late and counts as refused.
    QTest::newRow("acknowledged as retrieved") << true << replace << 200 << retrieved
                                               << "The service holds the command as \"Retrieved\"." << false << true;
    // Without the command in the reply it stays open whether the change was stored.
    QTest::newRow("no acknowledgement") << true << replace << 200 << noAcknowledgement << "does not name the command"
                                        << false << false;
    QTest::newRow("closed mid-body") << true << int(FakeFault::CloseMidBody) << 0 << QByteArray() << "connection" << false
                                     << false;
    QTest::newRow("node, 500, empty body") << false << replace << 500 << QByteArray() << "HTTP status 500" << false << false;
    // The one row that succeeds. The empty reason marks it, and the test checks it separately and
    // returns early.
    QTest::newRow("acknowledged as cancelled") << true << replace << 200 << cancelled << QString() << false << false;
}

// A refused cancel says so once, with the reason, and the row keeps its
// status. One whose answer is lost, cut or a bare server error may have
// been carried out: the box says so and the commands are read again.
void TestSensorNetworkPage::failedCancelIsTold()
{
    QFETCH(bool, gateway);
    QFETCH(int, fault);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, reason);
    QFETCH(bool, errorElement);
    QFETCH(bool, refused);
    QString const kind = gateway ? "GatewayCommandPing" : "NodeCommandPing";
    QString const device = gateway ? "111" : "112";
    m_commandsContent =
        QString("<%1 DateTime=\"2026-06-01 10:00:00\" DeviceId=\"%2\" Status=\"0\"></%1>").arg(kind, device).toUtf8();
    gateway ? showGateway() : showNode();
    QVERIFY(waitReplies(2));
    QTableView *table = m_access->ui().m_gatewayCommandsTableView;
    table->selectRow(0);
    m_demo->service.clearRequests();
    FakeFault spoil{FakeFault::Kind(fault), 0, 1};
    spoil.status = status;
    spoil.body = body;
    // The page was opened before, so the first request the fault meets is the PUT of the cancel.
    m_demo->service.setFault("/v1/demo/" + QString(gateway ? "Gateway" : "Node") + "Commands/" + device, spoil);
    m_replies = 0;
    answer(QMessageBox::Yes);
    m_access->ui().m_gatewayCommandRemoveToolButton->click();
    QVERIFY(waitReplies(1));
    QCOMPARE(m_demo->service.requests().size(), 1);
    QCOMPARE(m_demo->service.requests().first().method, QByteArray("PUT"));
    // An acknowledgement as cancelled changes the row without an error box.
    if (reason.isEmpty()) {
        QTest::qWait(50);
        QCOMPARE(boxesOf(m_shown, Prompt::Kind::Critical).size(), 0);
        QCOMPARE(table->model()->index(0, 2).data().toString(), QString("Cancelled"));
        return;
    }
    Prompt::Kind const boxKind = refused ? Prompt::Kind::Critical : Prompt::Kind::Warning;
    QString const title = refused ? "Command not cancelled" : "Change not confirmed";
    QVERIFY(QTest::qWaitFor([&] { return !boxesOf(m_shown, boxKind).isEmpty() && boxesOf(m_shown, boxKind).last().title == title; },
                            5000));
    // As for an add: the read again is answered before the wait for nothing
    // more.
    QVERIFY2(waitReplies(refused ? 1 : 2), refused ? "no answer to the cancel" : "the commands were not read again");
    QTest::qWait(100);
    QList<Prompt::Shown> const boxes = boxesOf(m_shown, boxKind);
    QCOMPARE(boxes.last().title, title);
    // The question comes first and the box with the outcome last. The service's own error, if
    // there is one, stands between them.
    QCOMPARE(m_shown.size(), errorElement ? 3 : 2);  // the question, the error box, the box
    QString const opening = refused
        ? QString("The command was not cancelled.")
        : QString("The service did not confirm the change of the command \"Ping\" to \"Cancelled\"; it may have stored it.");
    QVERIFY2(boxes.last().text.startsWith(opening), qPrintable(boxes.last().text));
    QVERIFY2(boxes.last().text.contains(reason), qPrintable(boxes.last().text));
    QList<FakeRequest> const requests =
        m_demo->service.requestsTo(QString(gateway ? "GatewayCommands/111" : "NodeCommands/112"));
    // Only an open outcome leads to a new read, which then shows what the service really holds.
    QCOMPARE(requests.size(), refused ? 1 : 2);
    if (!refused)
        QCOMPARE(requests.last().method, QByteArray("GET"));
    QString const shownStatus = table->model()->index(0, 2).data().toString();
    // The body sent already carried the new status, but the row must not show it before the
    // service has confirmed it.
    QVERIFY2(shownStatus != "Cancelled", qPrintable(shownStatus));
}

// The table keeps its selection by command through reply refreshes and
// time-bar updates; a command no longer shown leaves nothing selected.
void TestSensorNetworkPage::refreshKeepsTheSelectedCommand()
{
    m_commandsContent = "<GatewayCommandPing DateTime=\"2026-06-01 10:00:00\" DeviceId=\"111\" Status=\"0\"></GatewayCommandPing>"
                        "<GatewayCommandReboot DateTime=\"2026-06-01 11:00:00\" DeviceId=\"111\" Status=\"0\"></GatewayCommandReboot>";
    showGateway();
    QVERIFY(waitReplies(2));
    QTableView *table = m_access->ui().m_gatewayCommandsTableView;
    QAbstractItemModelTester tester(table->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Newest first, so Reboot at 11:00 is in row 0 and Ping at 10:00 in row 1.
    table->selectRow(1);
    QCOMPARE(table->model()->index(1, 1).data().toString(), QString("Ping"));

    // A live refresh brings a newer command, shown above the selected one.
    QVERIFY(m_access->read(FakeService::reply(
        "GatewayCommandsGetWithId", "<GatewayCommands><GatewayCommandShowStatus DateTime=\"2026-06-01 12:00:00\" "
                                    "DeviceId=\"111\" Status=\"0\"></GatewayCommandShowStatus></GatewayCommands>")));
    QCOMPARE(table->model()->rowCount(), 3);
    QModelIndexList selected = table->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    // The new command at 12:00 takes row 0. A selection kept by row number would now stand on
    // Reboot.
    QCOMPARE(selected.first().row(), 2);
    QCOMPARE(table->model()->index(2, 1).data().toString(), QString("Ping"));

    // A cancel acknowledgement without a command list around it refreshes
    // at the end of its wrapper; the status shows.
    QVERIFY(m_access->read(FakeService::reply(
        "GatewayCommandsPut", "<GatewayCommand DateTime=\"2026-06-01 10:00:00\" DeviceId=\"111\" Status=\"2\"></GatewayCommand>")));
    QCOMPARE(table->model()->index(2, 2).data().toString(), QString("Cancelled"));
    QCOMPARE(table->selectionModel()->selectedRows().value(0).row(), 2);

    // A time bar that no longer shows it: nothing selected.
    setBar(at(1, 10, 30), at(2, 0));
    QCOMPARE(table->model()->rowCount(), 2);
    QVERIFY(table->selectionModel()->selectedRows().isEmpty());
}

// Fills both pages with lines, commands and a drawn curve and writes a picture of each. The
// pictures are not compared here; the checks only make sure that there is something to see on
// them.
void TestSensorNetworkPage::renders()
{
    m_commandsContent = "<GatewayCommandPing DateTime=\"2026-06-01 10:00:00\" DeviceId=\"111\" Status=\"1\"></GatewayCommandPing>"
                        "<GatewayCommandEnableDebugMode DateTime=\"2026-06-01 11:00:00\" DeviceId=\"111\" Status=\"0\" "
                        "DurationInMinutes=\"30\"></GatewayCommandEnableDebugMode>";
    QList<QDateTime> stamps;
    for (int hour = 1; hour < 24; hour += 2)
        stamps << at(1, hour);
    m_logContent = lines(gatewayId, stamps, QStringLiteral("Measurements received"));
    m_demo->window->resize(1400, 900);
    // The tree's own gateway, whose chosen channel the device view loads
    // through the request queue and draws.
    NavBarItem *gateway = m_access->group()->item(QStringLiteral("Gateway greenhouse"));
    QVERIFY(gateway);
    // Cleared first, so that selecting is a change even if an earlier test left the item selected.
    gateway->setSelected(false);
    gateway->setSelected(true);
    QVERIFY(waitReplies(2));
    QVERIFY(QTest::qWaitFor(
        [this] {
            // The queue's timer was stopped in initTestCase(), so the wait moves the queue itself
            // each time it looks.
            m_demo->access->pump();
            return m_access->plotCurve()->data()->size() > 0;
        },
        20000));
    // The curve may have data while other answers are still on their way, and those could alter
    // the picture.
    QVERIFY(QTest::qWaitFor([] { return inFlight == 0; }, 10000));
    m_access->timeUpdate();
    QTest::qWait(100);
    QVERIFY(m_access->gatewayLogProxy().rowCount() > 0);
    QCOMPARE(m_access->gatewayCommandsProxy().rowCount(), 2);
    renderToFile(m_demo->window.get(), QStringLiteral("sensornetwork_gatewaypage.png"));
    m_replies = 0;
    m_logContent = lines(nodeId, stamps, QStringLiteral("Sensor did not answer"));
    m_commandsContent = "<NodeCommandSendStringToNode DateTime=\"2026-06-01 09:00:00\" DeviceId=\"112\" Status=\"2\" "
                        "String=\"hello\"></NodeCommandSendStringToNode>";
    // The tree's node under it, drawn the same way.
    NavBarItem *node = gateway->item(QStringLiteral("Node bay 1"));
    QVERIFY(node);
    // Empties the curve, so that the wait below sees the node's values and is not satisfied by the
    // gateway's.
    m_access->plotCurve()->setData(new PlotData(QVector<double>(), QVector<double>(), 0.0));
    node->setSelected(true);
    QVERIFY(waitReplies(2));
    QVERIFY(QTest::qWaitFor(
        [this] {
            m_demo->access->pump();
            return m_access->plotCurve()->data()->size() > 0;
        },
        20000));
    QVERIFY(QTest::qWaitFor([] { return inFlight == 0; }, 10000));
    m_access->timeUpdate();
    QTest::qWait(100);
    QCOMPARE(m_access->nodeCommandsProxy().rowCount(), 1);
    QVERIFY(m_access->nodeLogProxy().rowCount() > 0);
    renderToFile(m_demo->window.get(), QStringLiteral("sensornetwork_nodepage.png"));
}

// Loads lines and commands for both devices, switches the account and checks that nothing of them
// is left in collections, spans, models, chooser or page.
void TestSensorNetworkPage::accountSwitchEmptiesEverything()
{
    m_logContent = lines(gatewayId, {at(1, 6)}) + lines(nodeId, {at(1, 7)});
    m_commandsContent = "<GatewayCommandPing DateTime=\"2026-06-01 10:00:00\" DeviceId=\"111\" Status=\"0\"></GatewayCommandPing>";
    showGateway();
    QVERIFY(waitReplies(2));
    m_replies = 0;
    showNode();
    QVERIFY(waitReplies(2));
    showGateway();
    QVERIFY(m_access->gatewayLog().count() > 0);
    QCOMPARE(m_access->gatewayCommandsProxy().rowCount(), 1);
    // Attached before the switch, so that they check the signals with which the rows go.
    QAbstractItemModelTester logTester(&m_access->gatewayLogProxy(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester commandTester(&m_access->gatewayCommandsProxy(),
                                           QAbstractItemModelTester::FailureReportingMode::QtTest);

    // Nothing is under way at the switch, so only its own clearing is tested here. Answers that
    // come in after it are the subject of lateRepliesOfTheLeftAccount.
    QVERIFY(QTest::qWaitFor([] { return inFlight == 0; }, 10000));
    m_access->switchAccount();
    for (Log *log : {&m_access->gatewayLog(), &m_access->nodeLog()}) {
        QCOMPARE(log->count(), 0);
        // The spans must go too. The new account could have a device with the same id, and its
        // lines would then not be asked for.
        QVERIFY(log->earliestDateTimes.isEmpty());
        QVERIFY(log->latestDateTimes.isEmpty());
    }
    QCOMPARE(m_access->gatewayCommands().count(), 0);
    QCOMPARE(m_access->nodeCommands().count(), 0);
    QVERIFY(m_access->gatewayCommands().earliestDateTimes.isEmpty());
    QCOMPARE(m_access->gatewayLogProxy().rowCount(), 0);
    QCOMPARE(m_access->nodeLogProxy().rowCount(), 0);
    QCOMPARE(m_access->gatewayCommandsProxy().rowCount(), 0);
    QCOMPARE(m_access->nodeCommandsProxy().rowCount(), 0);
    QVERIFY(m_access->plotChannels().isEmpty());
    QCOMPARE(m_access->ui().m_gatewayPlotChannelComboBox->count(), 0);
    QCOMPARE(m_access->ui().m_mainStackedWidget->currentWidget(), m_access->ui().m_emptyWidget);
    // Nothing is asked for the old page any more.
    m_demo->service.clearRequests();
    // Both ticks are called by hand, as timers that were still running would do.
    m_access->updateTick();
    m_access->liveTick();
    QTest::qWait(100);
    // Only the page's own resources are looked at, since the setup of the new account loads at the
    // same time.
    QVERIFY(sent("(Gateway|Node)(Log|Commands)/.*").isEmpty());
}

void TestSensorNetworkPage::lateRepliesOfTheLeftAccount_data()
{
    QTest::addColumn<bool>("gateway");
    QTest::addColumn<QString>("delayed");
    QTest::newRow("gateway") << true << ".*/Gateway(Log|Commands)/111";
    QTest::newRow("node") << false << ".*/Node(Log|Commands)/112";
}

// Answers to the page's requests that arrive once another account is in
// enter none of its logs and command lists.
void TestSensorNetworkPage::lateRepliesOfTheLeftAccount()
{
    // Switches the account while both requests of the page are waiting at the service. Their
    // answers still arrive and are counted, but must leave the collections empty. After that, the
    // same page must load normally for the new account.
    QFETCH(bool, gateway);
    QFETCH(QString, delayed);
    // The test before this one ended in an account switch, so its setup may still be loading.
    QVERIFY(reloaded());
    m_logContent = lines(gatewayId, {at(1, 6)}) + lines(nodeId, {at(1, 7)});
    m_commandsContent = gateway ? QByteArray("<GatewayCommandPing DateTime=\"2026-06-01 10:00:00\" DeviceId=\"111\" "
                                             "Status=\"0\"></GatewayCommandPing>")
                                : QByteArray("<NodeCommandSendStringToNode DateTime=\"2026-06-01 10:00:00\" "
                                             "DeviceId=\"112\" Status=\"0\" String=\"a\"></NodeCommandSendStringToNode>");
    // Held long enough that neither answer can come before both requests
    // are seen, however loaded the machine.
    m_demo->service.setFault(delayed, FakeFault{FakeFault::Delay, 2000, -1});
    // Set again although init() does so, because the store may only have been filled after init()
    // ran.
    setWrite(true, 0);
    setBar(at(1, 0), at(2, 0));
    if (gateway)
        showGateway();
    else
        showNode();
    QString const pageRequests = gateway ? "Gateway(Log|Commands)/111" : "Node(Log|Commands)/112";
    // The setup loaded last may still have its analytics request under way:
    // only the page's two requests count.
    QVERIFY(QTest::qWaitFor([&] { return sent(pageRequests).size() >= 2; }, 5000));
    // Proves that both answers are still outstanding, without which the switch would test nothing
    // here.
    QCOMPARE(m_replies, 0);
    m_access->switchAccount();
    QVERIFY(waitReplies(2));
    QVERIFY(QTest::qWaitFor([] { return inFlight == 0; }, 10000));
    // The switch does not make the page ask again.
    QCOMPARE(sent(pageRequests).size(), 2);
    for (Log *log : {&m_access->gatewayLog(), &m_access->nodeLog()}) {
        QCOMPARE(log->count(), 0);
        // A stamp left by a late answer would narrow the first request of the new account.
        QVERIFY(log->latestDateTimes.isEmpty());
    }
    QCOMPARE(m_access->gatewayCommands().count(), 0);
    QCOMPARE(m_access->nodeCommands().count(), 0);
    QVERIFY(m_access->gatewayCommands().latestDateTimes.isEmpty());
    QVERIFY(m_access->nodeCommands().latestDateTimes.isEmpty());
    QCOMPARE(m_access->gatewayLogModel().rowCount(), 0);
    QCOMPARE(m_access->nodeLogModel().rowCount(), 0);
    QCOMPARE(m_access->gatewayCommandsModel().rowCount(), 0);
    QCOMPARE(m_access->nodeCommandsModel().rowCount(), 0);
    // The delay would otherwise hold up the answers expected below.
    m_demo->service.clearFaults();
    QVERIFY(reloaded());

    // The new account's own answers are read as ever.
    setWrite(true, 0);
    setBar(at(1, 0), at(2, 0));
    m_replies = 0;
    if (gateway)
        showGateway();
    else
        showNode();
    QVERIFY(waitReplies(2));
    // The reply holds a line of the gateway and one of the node, and the page shows the one of its
    // own device.
    QCOMPARE((gateway ? m_access->gatewayLogProxy() : m_access->nodeLogProxy()).rowCount(), 1);
    QCOMPARE(gateway ? m_access->gatewayCommandsProxy().rowCount() : m_access->nodeCommandsProxy().rowCount(), 1);
}

QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestSensorNetworkPage)
#include "test_sensornetworkpage.moc"
