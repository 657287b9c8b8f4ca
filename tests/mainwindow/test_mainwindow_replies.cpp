/*
 * Hands reply XML to the window's read() and checks what the lists, logs, counters and timers hold
 * afterwards. Most tests share the one window started in initTestCase(), so state carries over
 * from test to test; the command tests keep apart by using different times for the same device.
 * Boxes are modal, so their answers are queued in the script before the reply is read. Two tests
 * build a window of their own, one for a different configuration and one for a start without a
 * log-in.
 */
#include "clock.h"
#include "demowindow.h"
#include "gatewaycommand.h"
#include "nodecommand.h"

#include <QMessageBox>

// The version check and the replies of the gateway and node page, the server
// log, the saved dashboards and tiles and the click acknowledgement.
class TestMainWindowReplies : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, unlike an init(), so the lists are not emptied between tests or data rows.
    void initTestCase();
    void versions_data();
    void versions();
    void downloadAddressAsWritten();
    void commandRefetchTakesNewStatus();
    void commandWithoutExtrasRaisesMaximumOnly();
    void commandOfAnotherKindStays();
    void cancelAcknowledgements();
    void commandOutsideItsWrapperIsIgnored();
    void logFractionsAreMilliseconds();
    void serverLogLines();
    void clickAcknowledgement_data();
    void clickAcknowledgement();
    void savedDashboardsLeaveTheLists();
    void saveTimerRestartsWithoutStore();

private:
    // Shared by the tests of this class: its lists keep what earlier tests have read, and its
    // script also answers the box of the second window in downloadAddressAsWritten().
    std::unique_ptr<DemoWindow> m_demo;
};

namespace {
// Local time with milliseconds. The fraction has to be written out in three digits, so 5 ms is
// ".005".
QDateTime local(char const *text)
{
    return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

// One Version element. With changes false the Changes attribute is left out altogether rather than
// left empty.
QByteArray version(char const *major, char const *minor, char const *patch, bool changes = true)
{
    return QByteArray("<Version Id=\"1\" Major=\"") + major + "\" Minor=\"" + minor + "\" Patch=\"" + patch
        + "\" ReleaseDateTime=\"2026-01-15 10:00:00\"" + (changes ? " Changes=\"x;nl;y\"" : "") + "></Version>";
}
}

void TestMainWindowReplies::initTestCase()
{
    m_demo = std::make_unique<DemoWindow>();
    QVERIFY(m_demo->start());
    // Keeps the request pump from running on its own while replies are fed in by hand.
    m_demo->access->requestTimer().stop();
}

void TestMainWindowReplies::versions_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("named");  // empty: no message
    // The rows are measured against 1.6.0, the program's own version. The highest newer one is
    // named wherever it stands in the list, and a patch number of 0 is left off: 1.7.0 gives
    // "1.7", but 1.6.1 stays "1.6.1".
    QTest::newRow("newer first") << QByteArray(version("1", "7", "0") + version("1", "6", "5")) << "1.7";
    // 1.6.5 is newer than the program too, so stopping at the first newer version would name the
    // wrong one.
    QTest::newRow("newest last") << QByteArray(version("1", "6", "5") + version("1", "7", "0")) << "1.7";
    QTest::newRow("equal to the program") << QByteArray(version("1", "6", "0")) << "";
    QTest::newRow("older ones") << QByteArray(version("1", "5", "9") + version("0", "9", "0")) << "";
    QTest::newRow("new major") << QByteArray(version("2", "0", "0")) << "2.0";
    QTest::newRow("new patch") << QByteArray(version("1", "6", "1")) << "1.6.1";
    // The major number cannot be read, so the entry brings no message despite its high minor and
    // patch.
    QTest::newRow("major not a number") << QByteArray(version("x", "9", "9")) << "";
    // 9.0.0 would be newer, but a version without the Changes attribute is not announced.
    QTest::newRow("without changes") << QByteArray(version("9", "0", "0", false)) << "";
    QTest::newRow("empty list") << QByteArray() << "";
    // The error is shown and the list is still read to its end.
    QTest::newRow("error before the end") << QByteArray(version("2", "0", "0") + "<Error Message=\"m\" Path=\"p\"/>") << "2.0";
}

void TestMainWindowReplies::versions()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, named);
    QString shown;
    QString title;
    bool rich = false;
    // The window is shared by the rows, so versions read for an earlier row must not be named in
    // this one.
    m_demo->access->versions().clear();
    // The service's error box comes first and takes the first answer.
    if (content.contains("<Error"))
        m_demo->script.answer(QMessageBox::Ok);
    if (!named.isEmpty()) {
        // Queued before the read, and the text is copied out in the callback because the box is
        // gone once it has been answered.
        m_demo->script.answer(QMessageBox::Ok, [&](QDialog *dialog) {
            if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
                shown = box->text();
                title = box->windowTitle();
                rich = box->textFormat() == Qt::RichText;
            }
        });
    }
    // Counts the plain dialogs alone. The service's error box is of another kind, so the row with
    // an Error element also expects exactly one more.
    auto dialogs = [this] {
        int n = 0;
        for (Prompt::Shown const &s : m_demo->script.shown())
            n += s.kind == Prompt::Kind::Dialog;
        return n;
    };
    int const before = dialogs();
    m_demo->access->read("<VersionsGet><Versions>" + content + "</Versions></VersionsGet>");
    // Gives a notice time to appear, which matters most for the rows that expect none.
    QTest::qWait(50);
    if (named.isEmpty()) {
        QCOMPARE(dialogs(), before);
        return;
    }
    QCOMPARE(dialogs(), before + 1);
    // Every prepared answer was used; one left over would be given to a box of a later row.
    QCOMPARE(m_demo->script.pending(), 0);
    QCOMPARE(title, QStringLiteral("Check for Updates"));
    // The text holds a link, which the box shows as such only as rich text.
    QVERIFY(rich);
    QString const page = m_demo->service.centralUrl() + QStringLiteral("/download#download");
    QCOMPARE(shown, QStringLiteral("A new version of Quorvane is available (") + named + QStringLiteral(").\nDownload it <a href=\"")
                        + page + QStringLiteral("\">here</a> or visit<br>") + page + QStringLiteral("."));
}

// The download page in quorvane.conf holds a comma, unquoted: the notice of a
// newer version links to it as written.
void TestMainWindowReplies::downloadAddressAsWritten()
{
    // Declared before the window that talks to it, so it is destroyed after that window. Its
    // central address offers 9.1.0, newer than the program.
    FakeService service;
    QVERIFY(service.listen());
    service.onCentral("GET", QStringLiteral("Versions"), [](FakeRequest const &, QRegularExpressionMatch const &) {
        return FakeService::ok(FakeService::reply(
            QStringLiteral("VersionsGet"), "<Versions><Version Id=\"7\" Major=\"9\" Minor=\"1\" Patch=\"0\" "
                                           "ReleaseDateTime=\"2026-11-02 10:00:00\" Changes=\"Later.\"/></Versions>"));
    });
    QTemporaryDir dir;
    QString const file = dir.filePath(QStringLiteral("quorvane.conf"));
    QVERIFY(service.writeClientConfig(file));
    QFile conf(file);
    QVERIFY(conf.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(conf.readAll());
    conf.close();
    // INI readers such as QSettings split an unquoted value at its commas into a list, so this
    // address comes through whole only if the file is read differently.
    QString const page = QStringLiteral("https://quorvane.example/get?os=mac,win#download");
    // The pattern stops at the line end, so only this one setting is replaced and the rest of the
    // file stays.
    text.replace(QRegularExpression(QStringLiteral("DownloadUrl=[^\n]*")), QStringLiteral("DownloadUrl=") + page);
    text.replace(QRegularExpression(QStringLiteral("Notice=[^\n]*")), QStringLiteral("Notice=Tested here, on loopback"));
    QVERIFY(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
    conf.write(text.toUtf8());
    // Closing writes out what is still buffered; readFile() opens the file by name and would
    // otherwise see it incomplete.
    conf.close();
    ClientConfig config;
    QVERIFY(config.readFile(file));
    QCOMPARE(config.makerNotice, QStringLiteral("Tested here, on loopback"));

    // No log-in of the window before: only the notice comes.
    QSettings().clear();
    QString shown;
    // The title is checked so that a different box could not supply the text; shown would then
    // stay empty and the wait below would fail.
    m_demo->script.answer(QMessageBox::Ok, [&](QDialog *dialog) {
        if (auto *box = qobject_cast<QMessageBox *>(dialog))
            if (box->windowTitle() == QLatin1String("Check for Updates"))
                shown = box->text();
    });
    MainWindow window(config);
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 10000);
    QCOMPARE(shown, QStringLiteral("A new version of Quorvane is available (9.1).\nDownload it <a href=\"") + page
                        + QStringLiteral("\">here</a> or visit<br>") + page + QStringLiteral("."));
}

// A command is known by its device and time. Reading the same pair again changes the status of the
// one held from 0 to 1 instead of adding a second.
void TestMainWindowReplies::commandRefetchTakesNewStatus()
{
    MainWindowTestAccess &a = *m_demo->access;
    QByteArray const ping = "<GatewayCommandPing DateTime=\"2026-02-28 10:00:00\" DeviceId=\"111\" Status=\"%1\"></GatewayCommandPing>";
    // replace() changes the array it is called on, so each use works on a copy and the pattern
    // keeps its "%1".
    QVERIFY(a.read("<GatewayCommandsGetWithId><GatewayCommands>" + QByteArray(ping).replace("%1", "0")
                   + "</GatewayCommands></GatewayCommandsGetWithId>"));
    QVERIFY(a.read("<GatewayCommandsGetWithId><GatewayCommands>" + QByteArray(ping).replace("%1", "1")
                   + "</GatewayCommands></GatewayCommandsGetWithId>"));
    GatewayCommand *held = a.gatewayCommands().command(111, local("2026-02-28 10:00:00.000"));
    QVERIFY(held);
    QCOMPARE(held->Status, 1);
    // command() returns a single entry, so a duplicate would only show by going through the whole
    // list.
    int same = 0;
    for (GatewayCommand *c : a.gatewayCommands().commands())
        same += c->DeviceId == 111 && c->DateTime == held->DateTime;
    QCOMPARE(same, 1);
}

// The command as sent here is not taken into the list, yet its time still moves the window's
// maximum.
void TestMainWindowReplies::commandWithoutExtrasRaisesMaximumOnly()
{
    MainWindowTestAccess &a = *m_demo->access;
    // Taken from the present maximum, not fixed, because earlier tests may have moved it; two
    // hours more is later in any case.
    QDateTime const later = a.maximum().addSecs(7200);
    QByteArray const stamp = later.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
    QVERIFY(a.read("<GatewayCommandsPostWithId><GatewayCommandSoftwareUpdate DateTime=\"" + stamp
                   + "\" DeviceId=\"111\" Status=\"0\" Url=\"http://x\"></GatewayCommandSoftwareUpdate></GatewayCommandsPostWithId>"));
    QVERIFY(!a.gatewayCommands().command(111, later));
    QCOMPARE(a.maximum(), later);
}

// Two kinds at the same device and time: the Reboot read first stays with its status 0, and the
// Ping neither replaces it nor passes on its status 1. Compare commandRefetchTakesNewStatus(),
// where the kind is the same.
void TestMainWindowReplies::commandOfAnotherKindStays()
{
    MainWindowTestAccess &a = *m_demo->access;
    QVERIFY(a.read("<GatewayCommandsGetWithId><GatewayCommandReboot DateTime=\"2026-02-28 11:00:00\" DeviceId=\"111\" Status=\"0\"/>"
                   "<GatewayCommandPing DateTime=\"2026-02-28 11:00:00\" DeviceId=\"111\" Status=\"1\"/></GatewayCommandsGetWithId>"));
    GatewayCommand *held = a.gatewayCommands().command(111, local("2026-02-28 11:00:00.000"));
    QVERIFY(held);
    QCOMPARE(held->Type, int(GatewayCommand::Reboot));
    QCOMPARE(held->Status, 0);
}

// Commands are first read in, then acknowledged by the short GatewayCommand and NodeCommand
// elements, which carry only device, time and status. The acknowledgement for 12:30 matches no
// command held and must not create one.
void TestMainWindowReplies::cancelAcknowledgements()
{
    MainWindowTestAccess &a = *m_demo->access;
    QVERIFY(a.read("<R><GatewayCommandsGetWithId><GatewayCommandPing DateTime=\"2026-02-28 12:00:00\" DeviceId=\"111\" Status=\"0\"/>"
                   "</GatewayCommandsGetWithId><NodeCommandsGetWithId><NodeCommandReboot DateTime=\"2026-02-28 12:00:00\" DeviceId=\"112\""
                   " Status=\"0\"/></NodeCommandsGetWithId></R>"));
    QVERIFY(a.read("<R><GatewayCommandsPut><GatewayCommand DateTime=\"2026-02-28 12:00:00\" DeviceId=\"111\" Status=\"2\"/></GatewayCommandsPut>"
                   "<NodeCommandsPut><NodeCommand DateTime=\"2026-02-28 12:00:00\" DeviceId=\"112\" Status=\"3\"/></NodeCommandsPut>"
                   "<GatewayCommandsPut><GatewayCommand DateTime=\"2026-02-28 12:30:00\" DeviceId=\"111\" Status=\"2\"/></GatewayCommandsPut></R>"));
    QCOMPARE(a.gatewayCommands().command(111, local("2026-02-28 12:00:00.000"))->Status, 2);
    QCOMPARE(a.nodeCommands().command(112, local("2026-02-28 12:00:00.000"))->Status, 3);
    QVERIFY(!a.gatewayCommands().command(111, local("2026-02-28 12:30:00.000")));
}

// A full command counts inside the Get wrapper, not inside the Put one, where acknowledgements
// stand. It is passed over without making the reply unreadable.
void TestMainWindowReplies::commandOutsideItsWrapperIsIgnored()
{
    MainWindowTestAccess &a = *m_demo->access;
    QVERIFY(a.read("<GatewayCommandsPut><GatewayCommandPing DateTime=\"2026-02-28 13:00:00\" DeviceId=\"111\" Status=\"0\"/></GatewayCommandsPut>"));
    QVERIFY(!a.gatewayCommands().command(111, local("2026-02-28 13:00:00.000")));
}

// The digits behind the point are read as a number of milliseconds, not as a decimal fraction:
// ".5" is 5 ms and ".500" is 500 ms, so the first two lines are different entries.
void TestMainWindowReplies::logFractionsAreMilliseconds()
{
    MainWindowTestAccess &a = *m_demo->access;
    QVERIFY(a.read("<GatewayLogGetWithId><LogItems>"
                   "<LogItem DeviceId=\"111\" DateTime=\"2026-02-28 10:00:00.5\" Type=\"1\" Message=\"five\"/>"
                   "<LogItem DeviceId=\"111\" DateTime=\"2026-02-28 10:00:00.500\" Type=\"2\" Message=\"a;nl;b\"/>"
                   "<LogItem DeviceId=\"111\" DateTime=\"2026-02-28 10:00:00.500\" Type=\"3\" Message=\"again\"/>"
                   "</LogItems></GatewayLogGetWithId>"));
    LogItem *five = a.gatewayLog().logItem(111, local("2026-02-28 10:00:00.005"));
    LogItem *fiveHundred = a.gatewayLog().logItem(111, local("2026-02-28 10:00:00.500"));
    QVERIFY(five && fiveHundred);
    QCOMPARE(five->Message, QStringLiteral("five"));
    // ";nl;" stands for a line break. The third line has the same device and time as the second
    // and is dropped, so text and type 2 are still those of the second.
    QCOMPARE(fiveHundred->Message, QStringLiteral("a\nb"));
    QCOMPARE(int(fiveHundred->Type), 2);
    // A node log line is not a gateway log line.
    QVERIFY(a.read("<NodeLogGetWithId><LogItems><LogItem DeviceId=\"112\" DateTime=\"2026-02-28 10:00:00.1\" Type=\"0\" Message=\"n\"/>"
                   "</LogItems></NodeLogGetWithId>"));
    QVERIFY(a.nodeLog().logItem(112, local("2026-02-28 10:00:00.001")));
    QVERIFY(!a.gatewayLog().logItem(112, local("2026-02-28 10:00:00.001")));
}

// The second line has no Message attribute and is not kept; its time would have been 5 ms past
// 09:00:01.
void TestMainWindowReplies::serverLogLines()
{
    MainWindowTestAccess &a = *m_demo->access;
    QVERIFY(a.read("<ServerLogGet><Between><LogItems><LogItem DeviceId=\"0\" DateTime=\"2026-02-28 09:00:00.5\" Type=\"2\" Message=\"s\"/>"
                   "<LogItem DeviceId=\"0\" DateTime=\"2026-02-28 09:00:01.5\" Type=\"2\"/></LogItems></Between></ServerLogGet>"));
    QVERIFY(a.serverLog().logItem(0, local("2026-02-28 09:00:00.005")));
    QVERIFY(!a.serverLog().logItem(0, local("2026-02-28 09:00:01.005")));
}

void TestMainWindowReplies::clickAcknowledgement_data()
{
    // Read outside the reply of an upload, an acknowledgement is a stray one:
    // only the answer to this window's own upload lowers the count.
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("left");
    // Were it applied, 7 of the 10 presses would be taken off and 3 left.
    QTest::newRow("part") << 10 << QByteArray("<StatisticsClicksPut Count=\"7\"/>") << 10;
    QTest::newRow("more than counted") << 10 << QByteArray("<StatisticsClicksPut Count=\"12\"/>") << 10;
    QTest::newRow("without count") << 10 << QByteArray("<StatisticsClicksPut/>") << 10;
}

void TestMainWindowReplies::clickAcknowledgement()
{
    QFETCH(int, count);
    QFETCH(QByteArray, reply);
    QFETCH(int, left);
    qint64 now = 1000000;
    Clock::setSource([&now] { return now; });
    for (int i = 0; i < count; ++i) {
        // Moves the clock 100 ms for each press, so no two presses of a row fall on the same
        // instant.
        now += 100;
        m_demo->access->clickCounter().countPress();
    }
    // Taken out before the first check: a failing QCOMPARE returns at once, and the lambda would
    // be left with a reference to a local variable that is gone.
    Clock::setSource(nullptr);
    QCOMPARE(m_demo->access->clickCounter().count(), count);
    QVERIFY(m_demo->access->read(reply));
    QCOMPARE(m_demo->access->clickCounter().count(), left);
}

void TestMainWindowReplies::savedDashboardsLeaveTheLists()
{
    MainWindowTestAccess &a = *m_demo->access;
    // 5 stands twice on purpose. One acknowledgement takes off both, leaving only 6, and the
    // Dashboard element without an id takes off nothing.
    a.dashboardsModified() = {5, 6, 5};
    a.dashboardItemsModified() = {9, 10};
    // Stopped so that a running timer afterwards can only have been started by the reply.
    a.dashboardUpdateTimer().stop();
    QVERIFY(a.read("<R><DashboardsPut><Dashboard Id=\"5\"/><Dashboard Name=\"no id\"/></DashboardsPut>"
                   "<DashboardItemsPut><DashboardItem Id=\"10\"/></DashboardItemsPut></R>"));
    QCOMPARE(a.dashboardsModified(), QList<int>{6});
    QCOMPARE(a.dashboardItemsModified(), QList<int>{9});
    QVERIFY(a.dashboardUpdateTimer().isActive());
    // An Error element ends nothing: the dashboard named after it was saved,
    // and the timer runs again at the end of the list.
    a.dashboardUpdateTimer().stop();
    m_demo->script.answer(QMessageBox::Ok);
    QVERIFY(a.read("<DashboardsPut><Error Message=\"m\" Path=\"p\"/><Dashboard Id=\"6\"/></DashboardsPut>"));
    QVERIFY(a.dashboardsModified().isEmpty());
    QVERIFY(a.dashboardUpdateTimer().isActive());
}

// Needs its own window, since the shared one is logged in. The acknowledged id 5 stays in the list
// here, but the timer has to start all the same, or later saves would wait for good.
void TestMainWindowReplies::saveTimerRestartsWithoutStore()
{
    DemoWindow loggedOut;
    QVERIFY(loggedOut.start(false));
    loggedOut.access->dashboardsModified() = {5};
    QVERIFY(loggedOut.access->read("<DashboardsPut><Dashboard Id=\"5\"/></DashboardsPut>"));
    QCOMPARE(loggedOut.access->dashboardsModified(), QList<int>{5});
    QVERIFY(loggedOut.access->dashboardUpdateTimer().isActive());
}

QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestMainWindowReplies)
#include "test_mainwindow_replies.moc"
