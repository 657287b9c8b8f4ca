/*
 * Drives the whole window against the demo's fake service: it opens gateway and node pages, adds
 * and cancels commands, and spoils chosen replies. One window and one service serve all tests, so
 * each test leaves no waiting command behind and cleanup() takes faults and settings back. The
 * basic check compares three views of the same data as sorted text lines: what the service answers
 * when asked directly, what the window's collections hold, and what its lists show. Clicks only
 * start requests, so the tests wait with settled() or a polling condition before they compare.
 */
#include "demowindow.h"
#include "render.h"
#include "sensornetworktestaccess.h"

#include "navbaritem.h"
#include "navbargroup.h"
#include "plotcurve.h"

#include <QComboBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTableView>
#include <QXmlStreamReader>

// The demo organisation as the run command shows it: its gateway and node
// pages with the demo's own log lines, commands and channel values over the
// default time bar of the last day.
class TestSensorNetworkDemo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pages_data();
    void pages();
    void commandAddedAndCancelled();
    void unconfirmedAddIsReadAgain_data();
    void unconfirmedAddIsReadAgain();
    void unconfirmedCancelIsReadAgain_data();
    void unconfirmedCancelIsReadAgain();
    void failedPieceIsNotShown_data();
    void failedPieceIsNotShown();
    void cleanup();

private:
    bool settled();
    NavBarItem *openPage(bool gateway);
    // The device's commands from the bar's start on, as "time element status"
    // lines: as the service holds them, read from it directly, and as the
    // window holds them.
    QStringList serviceCommands(bool gateway);
    QStringList heldCommands(bool gateway);
    // The gateway's log lines or commands in [from, till), as the service
    // holds them: the elements as it sends them, and as "stamp text" lines;
    // and as the window holds them.
    QList<QByteArray> serviceElements(bool commands, QDateTime const &from, QDateTime const &till);
    QStringList serviceLines(bool commands, QDateTime const &from, QDateTime const &till);
    QStringList heldLines(bool commands, QDateTime const &from, QDateTime const &till);
    // The lines of the page's log list or command table, in the same form.
    QStringList shownLines(bool commands);
    // The first (newest) row of the command table with that command and status.
    int rowWith(QString const &command, QString const &status) const;
    // The one box that follows the dialog or question shown after `shown`
    // earlier ones; an empty one when there is none or more.
    Prompt::Shown boxAfter(int shown);

    // The access object is built on the demo's window. Being declared after the demo it is
    // destroyed first, so it does not outlive the window it refers to.
    std::unique_ptr<DemoWindow> m_demo;
    std::unique_ptr<SensorNetworkTestAccess> m_access;
};

void TestSensorNetworkDemo::initTestCase()
{
    m_demo = std::make_unique<DemoWindow>();
    QVERIFY(m_demo->start());
    m_access = std::make_unique<SensorNetworkTestAccess>(*m_demo->window);
    m_demo->window->resize(1400, 900);
    m_demo->window->show();
}

// Every reply of the window and its store is in.
bool TestSensorNetworkDemo::settled()
{
    // Counts the reply objects anywhere below the window in the object tree. A reply counts until
    // its object is deleted, not just until it has finished, so its handling is over too. The wait
    // keeps the event loop running and gives up after 20 seconds.
    return QTest::qWaitFor([this] { return m_demo->window->findChildren<QNetworkReply *>().isEmpty(); }, 20000);
}

void TestSensorNetworkDemo::pages_data()
{
    QTest::addColumn<QString>("node");
    // The least number of commands; the test accepts one more, because a day holds three or four
    // points of a six-hour rhythm depending on the time at which the test runs.
    QTest::addColumn<int>("commands");
    QTest::addColumn<QString>("file");
    // A ping or time sync every six hours: three or four in the last day.
    QTest::newRow("gateway") << QString() << 3 << "sensornetwork_demo_gateway.png";
    QTest::newRow("node") << "Node bay 1" << 3 << "sensornetwork_demo_node.png";
}

void TestSensorNetworkDemo::pages()
{
    QFETCH(QString, node);
    QFETCH(int, commands);
    QFETCH(QString, file);
    QVERIFY(settled());
    NavBarItem *item = m_access->group()->item(QStringLiteral("Gateway greenhouse"));
    QVERIFY(item);
    if (!node.isEmpty()) {
        // A node's item lies below its gateway's, so the gateway is looked up in both cases.
        item = item->item(node);
        QVERIFY(item);
    }
    item->setSelected(true);
    // Both rows expect the gateway's widget: node pages are shown in it as well.
    QCOMPARE(m_access->ui().m_mainStackedWidget->currentWidget(), m_access->ui().m_gatewayWidget);
    QVERIFY(m_access->ui().m_gatewayPlotChannelComboBox->count() > 0);
    // The curve fills over several turns, and pump() has to be called in each poll to move the
    // data along. The wait ends with the first points, so settled() follows for the rest.
    QVERIFY(QTest::qWaitFor(
        [this] {
            m_demo->access->pump();
            return m_access->plotCurve()->data()->size() > 0;
        },
        20000));
    QVERIFY(settled());

    // A line in about every second twenty-minute slot of the last day; the
    // commands of the last day.
    LogModelSortFilterProxy &log = node.isEmpty() ? m_access->gatewayLogProxy() : m_access->nodeLogProxy();
    // A day has 72 slots of twenty minutes, which is the upper limit; about half of them should
    // hold a line.
    QVERIFY2(log.rowCount() > 10 && log.rowCount() <= 72, qPrintable(QString::number(log.rowCount())));
    QAbstractItemModel &table = node.isEmpty() ? static_cast<QAbstractItemModel &>(m_access->gatewayCommandsProxy())
                                               : m_access->nodeCommandsProxy();
    QVERIFY2(table.rowCount() >= commands && table.rowCount() <= commands + 1, qPrintable(QString::number(table.rowCount())));
    // Gives pending layout and paint events time to run before the picture is taken.
    QTest::qWait(100);
    renderToFile(m_demo->window.get(), file);
    item->setSelected(false);
}

// A command added on the gateway page is "Added" at first; cancelled at
// once it shows "Cancelled" within a few seconds.
void TestSensorNetworkDemo::commandAddedAndCancelled()
{
    QVERIFY(settled());
    NavBarItem *item = m_access->group()->item(QStringLiteral("Gateway greenhouse"));
    QVERIFY(item);
    item->setSelected(true);
    QVERIFY(settled());
    QTableView *table = m_access->ui().m_gatewayCommandsTableView;
    // Looks at the status column alone, unlike the member of the same name that also wants the
    // command.
    auto rowWith = [table](QString const &status) {
        for (int row = 0; row < table->model()->rowCount(); ++row)
            if (table->model()->index(row, 2).data().toString() == status)
                return row;
        return -1;
    };
    // The waits below look for any "Added" row, so one that was already there would end them too
    // early.
    QCOMPARE(rowWith(QStringLiteral("Added")), -1);
    // The answer is queued before the click, because the click opens the dialog that needs it.
    m_demo->script.answer(QDialog::Accepted);
    m_access->addClicked();
    QVERIFY(QTest::qWaitFor([&] { return rowWith(QStringLiteral("Added")) >= 0; }, 5000));
    // The row is looked up again at this point, as rows can move when the table changes. The
    // selection decides which command removeClicked() cancels.
    table->selectRow(rowWith(QStringLiteral("Added")));
    m_demo->script.answer(QMessageBox::Yes);
    m_access->removeClicked();
    QVERIFY(QTest::qWaitFor([&] { return rowWith(QStringLiteral("Cancelled")) >= 0; }, 5000));
    QCOMPARE(rowWith(QStringLiteral("Added")), -1);
    // Requests to this resource also include reads and the addition, so they are told apart by
    // method. The record is not cleared in this test, so a test that cancels a gateway command
    // before this one would change the count.
    int cancels = 0;
    for (FakeRequest const &r : m_demo->service.requestsTo(QStringLiteral("GatewayCommands/111")))
        cancels += r.method == "PUT" ? 1 : 0;
    QCOMPARE(cancels, 1);
    QTest::qWait(100);
    renderToFile(m_demo->window.get(), QStringLiteral("sensornetwork_demo_cancelled.png"));
    item->setSelected(false);
}

// Runs after each test function and data row, also when a check has failed, so that a fault, a
// short timeout or the extra log level does not reach the next one.
void TestSensorNetworkDemo::cleanup()
{
    m_demo->service.clearFaults();
    ServiceCall::setTransferTimeoutForTests(0);
    m_access->ui().m_gatewayLogDebugToolButton->setChecked(false);
}

NavBarItem *TestSensorNetworkDemo::openPage(bool gateway)
{
    NavBarItem *item = m_access->group()->item(QStringLiteral("Gateway greenhouse"));
    if (item && !gateway)
        item = item->item(QStringLiteral("Node bay 1"));
    if (!item)
        return nullptr;
    // Deselecting first makes the selection a change even if the page is open already, so that it
    // is shown anew.
    item->setSelected(false);
    item->setSelected(true);
    // Null stands for a missing item as well as for replies that did not come in on time; callers
    // check just the pointer.
    return settled() ? item : nullptr;
}

QStringList TestSensorNetworkDemo::serviceCommands(bool gateway)
{
    QString const family = gateway ? QStringLiteral("Gateway") : QStringLiteral("Node");
    QDateTime const from = m_access->ui().m_timeControlsFromDateTimeEdit->dateTime();
    // The plus sign stands for the space between date and time in the query.
    QString const body = m_demo->serviceBody(family + "Commands/" + (gateway ? "111" : "112"),
                                             "&from=" + from.toString(QStringLiteral("yyyy-MM-dd+hh:mm:ss")));
    // An empty list could equal an empty window and pass. This line equals no command, so a failed
    // read makes the comparison fail.
    if (body.isEmpty())
        return {QStringLiteral("no answer")};
    QStringList lines;
    // Expects the attributes in the order DateTime, DeviceId, Status. The list's own element,
    // which has no DateTime, does not match.
    QRegularExpression const element("<(" + family + "Command\\w+) DateTime=\"([^\"]+)\" DeviceId=\"\\d+\" Status=\"(\\d+)\"");
    for (auto it = element.globalMatch(body); it.hasNext();) {
        QRegularExpressionMatch const m = it.next();
        // The time comes first in the line, so that sorting the texts sorts them by time.
        lines << m.captured(2) + ' ' + m.captured(1) + ' ' + m.captured(3);
    }
    lines.sort();
    return lines;
}

QStringList TestSensorNetworkDemo::heldCommands(bool gateway)
{
    QDateTime const from = m_access->ui().m_timeControlsFromDateTimeEdit->dateTime();
    QStringList lines;
    // Keeps the commands of the page's device from the bar's start on, which is the same range
    // that serviceCommands() asks for. Both kinds of command go through it, so their lines cannot
    // differ in form.
    auto line = [&](QDateTime const &dt, int deviceId, char const *element, int status) {
        if (deviceId == (gateway ? 111 : 112) && dt >= from)
            lines << dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + ' ' + element + ' ' + QString::number(status);
    };
    if (gateway) {
        for (int i = 0; i < m_access->gatewayCommands().count(); ++i) {
            GatewayCommand const *c = m_access->gatewayCommands().command(i);
            line(c->DateTime, c->DeviceId, c->kind()->element, c->Status);
        }
    } else {
        for (int i = 0; i < m_access->nodeCommands().count(); ++i) {
            NodeCommand const *c = m_access->nodeCommands().command(i);
            line(c->DateTime, c->DeviceId, c->kind()->element, c->Status);
        }
    }
    // The collection is in the order in which commands arrived, so both sides are sorted before
    // they are compared.
    lines.sort();
    return lines;
}

namespace {
QString const logStamp = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz");
QString const commandStamp = QStringLiteral("yyyy-MM-dd hh:mm:ss");
} // namespace

QList<QByteArray> TestSensorNetworkDemo::serviceElements(bool commands, QDateTime const &from, QDateTime const &till)
{
    QString const range = "&from=" + from.toString(QStringLiteral("yyyy-MM-dd+hh:mm:ss")) + "&till="
        + till.toString(QStringLiteral("yyyy-MM-dd+hh:mm:ss"));
    QString const body = m_demo->serviceBody(commands ? QStringLiteral("GatewayCommands/111") : QStringLiteral("GatewayLog/111"),
                                             (commands ? QString() : QStringLiteral("&setup_id=1")) + range);
    if (body.isEmpty())
        return {};
    // Matches an element closed in itself as well as one followed by its end tag, and captures it
    // whole. The text can then be put into another reply and still be well-formed.
    QRegularExpression const element(commands ? "<(GatewayCommand\\w+) DateTime=\"([^\"]+)\"[^>]*>(</\\1>)?"
                                              : "<(LogItem) [^>]*DateTime=\"([^\"]+)\"[^>]*>(</LogItem>)?");
    QList<QByteArray> found;
    for (auto it = element.globalMatch(body); it.hasNext();) {
        QRegularExpressionMatch const m = it.next();
        QDateTime const stamp = QDateTime::fromString(m.captured(2), commands ? commandStamp : logStamp);
        // The end is left out. A caller that passes the earliest held stamp as `till` gets exactly
        // what lies before it, without the held line itself.
        if (stamp >= from && stamp < till)
            found << m.captured(0).toUtf8();
    }
    return found;
}

QStringList TestSensorNetworkDemo::serviceLines(bool commands, QDateTime const &from, QDateTime const &till)
{
    QStringList lines;
    for (QByteArray const &element : serviceElements(commands, from, till)) {
        // Reading each element with an XML reader decodes the entities in the message, as is
        // needed to match the text that the window holds.
        QXmlStreamReader reader(element);
        reader.readNextStartElement();
        QXmlStreamAttributes const a = reader.attributes();
        lines << (commands ? a.value("DateTime") + ' ' + reader.name() + ' ' + a.value("Status")
                           : a.value("DateTime") + ' ' + a.value("Message"));
    }
    lines.sort();
    return lines;
}

QStringList TestSensorNetworkDemo::heldLines(bool commands, QDateTime const &from, QDateTime const &till)
{
    QStringList lines;
    if (commands) {
        for (int i = 0; i < m_access->gatewayCommands().count(); ++i) {
            GatewayCommand const *c = m_access->gatewayCommands().command(i);
            if (c->DeviceId == 111 && c->DateTime >= from && c->DateTime < till)
                lines << c->DateTime.toString(commandStamp) + ' ' + c->kind()->element + ' ' + QString::number(c->Status);
        }
    } else {
        for (LogItem const *line : m_access->gatewayLog().items())
            if (line->DeviceId == 111 && line->DateTime >= from && line->DateTime < till)
                lines << line->DateTime.toString(logStamp) + ' ' + line->Message;
    }
    lines.sort();
    return lines;
}

QStringList TestSensorNetworkDemo::shownLines(bool commands)
{
    QStringList lines;
    if (commands) {
        GatewayCommandsModelSortFilterProxy const &table = m_access->gatewayCommandsProxy();
        for (int row = 0; row < table.rowCount(); ++row)
            if (GatewayCommand const *c = table.command(row))
                lines << c->DateTime.toString(commandStamp) + ' ' + c->kind()->element + ' ' + QString::number(c->Status);
    } else {
        LogModelSortFilterProxy const &list = m_access->gatewayLogProxy();
        // The list is sorted and filtered, so a row of it is mapped back to the source model,
        // whose row number is used as the position in the log.
        for (int row = 0; row < list.rowCount(); ++row)
            if (LogItem const *line = m_access->gatewayLog().logItem(list.mapToSource(list.index(row, 0)).row()))
                lines << line->DateTime.toString(logStamp) + ' ' + line->Message;
    }
    lines.sort();
    return lines;
}

int TestSensorNetworkDemo::rowWith(QString const &command, QString const &status) const
{
    QAbstractItemModel *model = m_access->ui().m_gatewayCommandsTableView->model();
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 1).data().toString() == command && model->index(row, 2).data().toString() == status)
            return row;
    return -1;
}

Prompt::Shown TestSensorNetworkDemo::boxAfter(int shown)
{
    // Two more prompts are expected: the dialog or question that the click opens, and the box
    // about the failure. With 4 shown before, the wait ends at 6.
    if (!QTest::qWaitFor([&] { return m_demo->script.shown().size() >= shown + 2; }, 5000))
        return {};
    // Leaves time for a surplus box to appear. The exact count below then yields an empty result,
    // and the caller's comparison of the title fails.
    QTest::qWait(100);
    if (m_demo->script.shown().size() != shown + 2)
        return {};
    return m_demo->script.shown().last();
}

void TestSensorNetworkDemo::unconfirmedAddIsReadAgain_data()
{
    QTest::addColumn<bool>("gateway");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("status");  // of a replaced answer
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("reason");
    int const replace = FakeFault::Replace;
    QTest::newRow("closed mid-body") << true << int(FakeFault::CloseMidBody) << 0 << true
                                     << "The connection to the service was lost before the reply was complete.";
    QTest::newRow("cut body") << true << int(FakeFault::Truncate) << 0 << true << "The reply of the service was cut short.";
    QTest::newRow("500 without Error") << true << replace << 500 << true
                                       << "The service failed to answer the request (HTTP status 500).";
    // The one row in which the command is not stored: the same box must appear, but no "Added" row
    // may follow.
    QTest::newRow("never answered") << true << int(FakeFault::NeverAnswer) << 0 << false
                                    << "The service did not answer in time.";
    QTest::newRow("node, closed mid-body") << false << int(FakeFault::CloseMidBody) << 0 << true
                                           << "The connection to the service was lost before the reply was complete.";
    QTest::newRow("node, 500 without Error") << false << replace << 500 << true
                                             << "The service failed to answer the request (HTTP status 500).";
}

// "Reboot" added while the service's answer goes wrong after it stored the
// command: the box says the service may have added it, and the table shows
// at once what the service holds, well before the next live reload.
void TestSensorNetworkDemo::unconfirmedAddIsReadAgain()
{
    QFETCH(bool, gateway);
    QFETCH(int, fault);
    QFETCH(int, status);
    QFETCH(bool, stored);
    QFETCH(QString, reason);
    QVERIFY(settled());
    NavBarItem *item = openPage(gateway);
    QVERIFY(item);
    QString const path = gateway ? "/v1/demo/GatewayCommands/111" : "/v1/demo/NodeCommands/112";
    FakeFault spoil{FakeFault::Kind(fault), 0, 1};
    spoil.status = status;
    m_demo->service.setFault(path, spoil);
    // Ends the row without an answer well within the five seconds that boxAfter() waits.
    ServiceCall::setTransferTimeoutForTests(1000);
    m_demo->service.clearRequests();
    int const shown = m_demo->script.shown().size();
    QCOMPARE(rowWith(QStringLiteral("Reboot"), QStringLiteral("Added")), -1);
    // The callback picks the command while the dialog is open, before it is accepted.
    m_demo->script.answer(QDialog::Accepted, [](QDialog *dialog) {
        auto *combo = dialog->findChild<QComboBox *>("m_commandComboBox");
        combo->setCurrentIndex(combo->findText("Reboot"));
    });
    if (gateway)
        m_access->addClicked();
    else
        m_access->nodeAddClicked();
    // Only the answer's own handling may read the list again.
    m_access->updateTimer().stop();
    m_access->liveTimer().stop();
    Prompt::Shown const box = boxAfter(shown);
    QCOMPARE(box.kind, Prompt::Kind::Warning);
    QCOMPARE(box.title, QString("Addition not confirmed"));
    QCOMPARE(box.text, QString("The service did not confirm the addition of the command \"Reboot\"; it may have added it. "
                               "What is shown is read again from the service.\n\n")
                           + reason);
    QVERIFY(settled());
    ServiceCall::setTransferTimeoutForTests(0);
    // The table must agree with the service whether or not the command was stored, so this holds
    // for every row of the data.
    QCOMPARE(heldCommands(gateway), serviceCommands(gateway));
    QCOMPARE(rowWith(QStringLiteral("Reboot"), QStringLiteral("Added")) >= 0, stored);
    // One POST and no more: sending it again after an unclear answer could store the command
    // twice.
    int posts = 0;
    for (FakeRequest const &r : m_demo->service.requestsTo(path.mid(QStringLiteral("/v1/demo/").size())))
        posts += r.method == "POST" ? 1 : 0;
    QCOMPARE(posts, 1);
    // Left as the next row found it: nothing added is waiting.
    if (stored) {
        // The stored command is cancelled, since the next row begins by checking that no "Reboot"
        // is waiting.
        m_demo->script.answer(QMessageBox::Yes);
        m_access->ui().m_gatewayCommandsTableView->selectRow(rowWith(QStringLiteral("Reboot"), QStringLiteral("Added")));
        gateway ? m_access->removeClicked() : m_access->nodeRemoveClicked();
        QVERIFY(QTest::qWaitFor([&] { return rowWith(QStringLiteral("Reboot"), QStringLiteral("Added")) < 0; }, 5000));
    }
    item->setSelected(false);
}

void TestSensorNetworkDemo::unconfirmedCancelIsReadAgain_data()
{
    QTest::addColumn<bool>("gateway");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");
    QTest::newRow("closed mid-body") << true << int(FakeFault::CloseMidBody) << 0
                                     << "The connection to the service was lost before the reply was complete.";
    QTest::newRow("cut body") << true << int(FakeFault::Truncate) << 0 << "The reply of the service was cut short.";
    QTest::newRow("500 without Error") << true << int(FakeFault::Replace) << 500
                                       << "The service failed to answer the request (HTTP status 500).";
    QTest::newRow("node, cut body") << false << int(FakeFault::Truncate) << 0 << "The reply of the service was cut short.";
}

// A cancel that the service carried out while its answer went wrong: told
// as unknown, and the table shows the command cancelled at once.
void TestSensorNetworkDemo::unconfirmedCancelIsReadAgain()
{
    QFETCH(bool, gateway);
    QFETCH(int, fault);
    QFETCH(int, status);
    QFETCH(QString, reason);
    QVERIFY(settled());
    NavBarItem *item = openPage(gateway);
    QVERIFY(item);
    m_demo->script.answer(QDialog::Accepted, [](QDialog *dialog) {
        auto *combo = dialog->findChild<QComboBox *>("m_commandComboBox");
        combo->setCurrentIndex(combo->findText("Ping"));
    });
    gateway ? m_access->addClicked() : m_access->nodeAddClicked();
    // This addition goes through undisturbed. The fault is set after it has settled, so that it
    // meets the cancel and not the addition.
    QVERIFY(QTest::qWaitFor([&] { return rowWith(QStringLiteral("Ping"), QStringLiteral("Added")) >= 0; }, 5000));
    QVERIFY(settled());
    // Each line ends in the status number, and "Cancelled" is 2 for a gateway but 3 for a node.
    // Cancelled commands can be there already from earlier tests, so the number is taken before
    // and must grow by exactly one.
    QRegularExpression const cancelledLine(gateway ? " 2$" : " 3$");
    int const cancelledBefore = serviceCommands(gateway).filter(cancelledLine).size();
    QString const path = gateway ? "/v1/demo/GatewayCommands/111" : "/v1/demo/NodeCommands/112";
    FakeFault spoil{FakeFault::Kind(fault), 0, 1};
    spoil.status = status;
    m_demo->service.setFault(path, spoil);
    // The periodic reloads use the same path as the cancel. Stopped, they can neither run into the
    // fault nor refresh the table in place of the handling under test.
    m_access->updateTimer().stop();
    m_access->liveTimer().stop();
    int const shown = m_demo->script.shown().size();
    m_access->ui().m_gatewayCommandsTableView->selectRow(rowWith(QStringLiteral("Ping"), QStringLiteral("Added")));
    m_demo->script.answer(QMessageBox::Yes);
    gateway ? m_access->removeClicked() : m_access->nodeRemoveClicked();
    Prompt::Shown const box = boxAfter(shown);
    QCOMPARE(box.kind, Prompt::Kind::Warning);
    QCOMPARE(box.title, QString("Change not confirmed"));
    QCOMPARE(box.text, QString("The service did not confirm the change of the command \"Ping\" to \"Cancelled\"; it may have "
                               "stored it. What is shown is read again from the service.\n\n")
                           + reason);
    QVERIFY(settled());
    QCOMPARE(heldCommands(gateway), serviceCommands(gateway));
    QCOMPARE(rowWith(QStringLiteral("Ping"), QStringLiteral("Added")), -1);
    QVERIFY(rowWith(QStringLiteral("Ping"), QStringLiteral("Cancelled")) >= 0);
    QCOMPARE(serviceCommands(gateway).filter(cancelledLine).size(), cancelledBefore + 1);
    item->setSelected(false);
}

void TestSensorNetworkDemo::failedPieceIsNotShown_data()
{
    QTest::addColumn<bool>("commands");
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("withError");
    QTest::addColumn<bool>("withLines");
    // The two flags shape the body of a replaced reply and have no effect on the cut ones.
    struct Way
    {
        char const *name;
        FakeFault::Kind fault;
        bool error;
        bool lines;
    };
    Way const ways[] = {
        {"HTTP 500 with an Error", FakeFault::Replace, true, false},
        {"HTTP 500 with 40 % of the lines and an Error", FakeFault::Replace, true, true},
        {"a bare HTTP 500 with 40 % of the lines", FakeFault::Replace, false, true},
        {"a body cut after the headers announced it whole", FakeFault::CloseMidBody, false, false},
        {"a complete reply whose body is cut in half", FakeFault::Truncate, false, false},
    };
    // Five ways for each of the two lists make ten rows.
    for (bool commands : {false, true})
        for (Way const &way : ways)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(commands ? "commands" : "log", way.name)))
                << commands << int(way.fault) << way.error << way.lines;
}

// The gateway page holds the last day; the bar's start is moved two days
// back, and the log's or the commands' request for what is not held fails.
// Then the service answers again and the page is shown again.
void TestSensorNetworkDemo::failedPieceIsNotShown()
{
    QFETCH(bool, commands);
    QFETCH(int, fault);
    QFETCH(bool, withError);
    QFETCH(bool, withLines);
    QVERIFY(settled());
    if (m_access->live())
        m_access->liveClicked(false);
    // Starts from an empty log, whatever earlier tests loaded. The model is given the same log
    // again because its content was changed without going through the model; the commands are
    // treated alike.
    m_access->gatewayLog().clear();
    m_access->gatewayLogModel().setLog(&m_access->gatewayLog());
    m_access->gatewayCommands().clear();
    m_access->gatewayCommandsModel().setGatewayCommands(&m_access->gatewayCommands());
    // Whole seconds, since the query text has no smaller unit and a remainder would shift the
    // limits between what is asked and what is compared.
    QDateTime const till = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    QDateTime const from = till.addDays(-1);
    m_access->from() = from;
    m_access->till() = till;
    m_access->timeUpdate();
    // Every level shown, so that the list shows every line held.
    m_access->ui().m_gatewayLogDebugToolButton->setChecked(true);
    NavBarItem *item = openPage(true);
    QVERIFY(item);
    m_access->updateTimer().stop();
    // A reference to the collection's own map, not a copy, so the check after the failed request
    // sees the span as it is then.
    QMap<int, QDateTime> const &spans = commands ? m_access->gatewayCommands().earliestDateTimes
                                                 : m_access->gatewayLog().earliestDateTimes;
    QDateTime const earliest = spans.value(111);
    // With commands six hours apart the first one must lie within six hours of the start; one more
    // hour is allowed for. A later start would mean that the day was not loaded.
    QVERIFY(earliest.isValid() && earliest < from.addSecs(6 * 3600 + 3600));
    // Reaches three days back and a day ahead, beyond all that the page will ask for, so that any
    // line let in by a failed reply would show up in the later comparison.
    QStringList const heldBefore = heldLines(commands, from.addDays(-3), till.addDays(1));
    QVERIFY(!heldBefore.isEmpty());
    QCOMPARE(shownLines(commands), heldBefore);

    // What the failing reply carries: the first 40 % of the service's own
    // lines of what is not held.
    QDateTime const wideFrom = from.addDays(-2);
    QList<QByteArray> const hole = serviceElements(commands, wideFrom, earliest);
    // With five lines, 40 % is 5 * 2 / 5 = 2, so the spoiled reply really carries some. Fewer than
    // three would round down to one or none.
    QVERIFY2(hole.size() >= 5, qPrintable(QString::number(hole.size())));
    QByteArray const wrapper = commands ? "GatewayCommandsGetWithId" : "GatewayLogGetWithId";
    QByteArray const list = commands ? "GatewayCommands" : "LogItems";
    FakeFault spoil{FakeFault::Kind(fault)};
    if (fault == FakeFault::Replace) {
        spoil.status = 500;
        // The body is put together in the order of a real reply: opening, the list with its
        // wrapper, the error, the closing tag. The result is well-formed, so the lines in it could
        // be read if the window did not refuse them.
        spoil.body = FakeService::prologue();
        if (withLines) {
            spoil.body += '<' + wrapper + "><" + list + '>';
            for (int i = 0; i < hole.size() * 2 / 5; ++i)
                spoil.body += hole.at(i);
            spoil.body += "</" + list + "></" + wrapper + '>';
        }
        if (withError)
            spoil.body += FakeService::errorElement(QStringLiteral("The list could not be read."),
                                                    commands ? QStringLiteral("/GatewayCommands/111")
                                                             : QStringLiteral("/GatewayLog/111"));
        spoil.body += "</QuorvaneReply>";
    }
    QString const resource = commands ? QStringLiteral("GatewayCommands/111") : QStringLiteral("GatewayLog/111");
    m_demo->service.setFault("/v1/demo/" + resource, spoil);
    m_demo->service.clearRequests();
    int const boxesBefore = m_demo->script.shown().size();

    // The start typed into the bar; the page asks for what it lacks when
    // the bar has been still for a moment.
    m_access->ui().m_timeControlsFromDateTimeEdit->setDateTime(wideFrom);
    QCOMPARE(m_access->from(), wideFrom);
    // The request goes out with a delay, so settled() alone could find no reply under way and
    // return too early.
    QTRY_VERIFY_WITH_TIMEOUT(!m_demo->service.requestsTo(resource).isEmpty(), 20000);
    QVERIFY(settled());
    QTest::qWait(100);

    // Each failed request (what lies before the held lines and what after)
    // is told once; nothing of them is held or shown, and the span still
    // ends where the held lines do.
    QStringList failed;
    for (FakeRequest const &request : m_demo->service.requestsTo(resource))
        failed << request.rawQuery;
    // The filter takes its text literally, so the plus sign in the query is no pattern. Exactly
    // one request may begin at the new start.
    QVERIFY2(failed.filter("&from=" + wideFrom.toString(QStringLiteral("yyyy-MM-dd+hh:mm:ss"))).size() == 1,
             qPrintable(failed.join(QLatin1String(", "))));
    int boxes = 0;
    for (int i = boxesBefore; i < m_demo->script.shown().size(); ++i)
        if (m_demo->script.shown().at(i).title == QLatin1String("Quorvane Webservice Error"))
            ++boxes;
    // A reply with an Error gives one box for each failed request. Without an Error no box with
    // this title is expected.
    QCOMPARE(boxes, withError ? failed.size() : 0);
    // The span has to stay as it was: widened by a failed reply, it would mark the missing days as
    // loaded and they would not be asked for again.
    QCOMPARE(spans.value(111), earliest);
    QCOMPARE(heldLines(commands, from.addDays(-3), till.addDays(1)), heldBefore);
    QCOMPARE(shownLines(commands), heldBefore);

    // The service answers again: the page shown again asks for what is not
    // held and then holds and shows the service's lines of it.
    m_demo->service.clearFaults();
    m_demo->service.clearRequests();
    item = openPage(true);
    QVERIFY(item);
    QStringList asked;
    for (FakeRequest const &request : m_demo->service.requestsTo(resource))
        asked << request.rawQuery;
    // The same start is asked for once more, which shows that the failure was not remembered as an
    // answer.
    QVERIFY2(asked.filter("&from=" + wideFrom.toString(QStringLiteral("yyyy-MM-dd+hh:mm:ss"))).size() == 1,
             qPrintable(asked.join(QLatin1String(", "))));
    QStringList const service = serviceLines(commands, wideFrom, earliest);
    QCOMPARE(service.size(), hole.size());
    QCOMPARE(heldLines(commands, wideFrom, earliest), service);
    // No sorting is needed after joining: every line of the service is stamped before the earliest
    // held one, and each line starts with its stamp. A line held twice would make the lists
    // differ.
    QCOMPARE(shownLines(commands), QStringList(service + heldBefore));
    item->setSelected(false);
}

QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestSensorNetworkDemo)
#include "test_sensornetworkdemo.moc"
