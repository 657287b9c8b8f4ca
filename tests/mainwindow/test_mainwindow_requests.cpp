#include "clock.h"
#include "demowindow.h"
#include "device.h"
#include "logindialog.h"

#include <QElapsedTimer>
#include <QInputDialog>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>

// The main window's requests as the network and the user can end them: a
// log-in cancelled or repeated while its reply is on its way, replies that
// arrive after the account was left, queued replies that are cut, fail or
// name another request, and the window of queued sends.
class TestMainWindowRequests : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void voidedLogInTakesNoAccount_data();
    void voidedLogInTakesNoAccount();
    void credentialsAreThoseOfTheAttempt();
    void valueReplyAcrossAnAccountSwitchIsNotMerged_data();
    void valueReplyAcrossAnAccountSwitchIsNotMerged();
    void dashboardReplyAcrossLogOutAndLogInIsNotApplied();
    void failedValueReplyIsSentAgain_data();
    void failedValueReplyIsSentAgain();
    void foreignRequestIdIsDroppedAndResent();
    void foreignRequestIdEveryTimeMergesNothing();
    void pumpKeepsAWindowOfSends();
    void windowAnsweredInTimeGoesOnce();

private:
    MainWindowTestAccess &a() { return *m_demo->access; }
    Device *climate() { return a().store()->devices.deviceWithId(DemoOrganisation::climateDeviceId); }
    QList<FakeRequest> organisationRequests() const;
    // Log-in through the dialog as a user does it.
    void logInWith(QString const &email, QString const &password);
    void pump(qint64 stepMs = 100);
    // Logged in, the pump driven by hand under the test's clock, nothing
    // cached for the climate device and no request seen yet.
    bool startWithPumpByHand();

    std::unique_ptr<DemoWindow> m_demo;
    qint64 m_now = 0;
};

namespace {
QString const range = QStringLiteral("&from=2026-02-27+00:00:00&till=2026-02-28+00:00:00");
}

void TestMainWindowRequests::init()
{
    m_now = QDateTime::currentMSecsSinceEpoch();
    m_demo = std::make_unique<DemoWindow>();
}

void TestMainWindowRequests::cleanup()
{
    Clock::setSource({});
    ServiceCall::setTransferTimeoutForTests(0);
    m_demo.reset();
}

QList<FakeRequest> TestMainWindowRequests::organisationRequests() const
{
    QList<FakeRequest> found;
    for (FakeRequest const &r : m_demo->service.requests())
        if (r.endpoint == FakeRequest::Organisation)
            found << r;
    return found;
}

void TestMainWindowRequests::logInWith(QString const &email, QString const &password)
{
    LogInDialog *dialog = a().logInDialog();
    dialog->m_emailLineEdit->setText(email);
    dialog->m_passwordLineEdit->setText(password);
    dialog->findChild<QPushButton *>(QStringLiteral("m_logInPushButton"))->click();
}

bool TestMainWindowRequests::startWithPumpByHand()
{
    return m_demo->startWithPumpByHand(&m_now);
}

void TestMainWindowRequests::pump(qint64 stepMs)
{
    m_now += stepMs;
    a().pump();
}

void TestMainWindowRequests::voidedLogInTakesNoAccount_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("cancelled") << "cancel";
    QTest::newRow("logged out meanwhile") << "log out";
}

// The log-in reply comes after the user pressed Cancel: no account question,
// no account, and no request with the emptied password.
void TestMainWindowRequests::voidedLogInTakesNoAccount()
{
    QFETCH(QString, how);
    QVERIFY(m_demo->start(false));
    m_demo->service.setFault(QStringLiteral(".*/LogIn"), FakeFault{FakeFault::Delay, 800, 1});
    // Were the question asked, the first account would be taken.
    m_demo->script.answer(QDialog::Accepted);
    logInWith(DemoOrganisation::defaultLogIn().email, DemoOrganisation::defaultLogIn().password);
    QTRY_COMPARE(m_demo->service.requestsTo(QStringLiteral("LogIn")).size(), 1);
    if (how == QLatin1String("cancel"))
        a().logInDialog()->findChild<QPushButton *>(QStringLiteral("m_cancelPushButton"))->click();
    else
        a().logOut();
    QTest::qWait(1500);
    for (Prompt::Shown const &shown : m_demo->script.shown())
        QVERIFY2(shown.title != QLatin1String("Select account"), "the account question was asked");
    QVERIFY(!a().store());
    QVERIFY(a().authentication().organisationFullName.isEmpty());
    QCOMPARE(organisationRequests().size(), 0);
    QCOMPARE(a().logInState().contains(QLatin1String("Logged in as")), false);
    // A log-in after it works as ever.
    m_demo->script.answer(QDialog::Accepted);
    logInWith(DemoOrganisation::defaultLogIn().email, DemoOrganisation::defaultLogIn().password);
    QTRY_VERIFY_WITH_TIMEOUT(a().store(), 5000);
}

// The password is edited while the log-in is under way: the account keeps
// what the log-in sent.
void TestMainWindowRequests::credentialsAreThoseOfTheAttempt()
{
    QVERIFY(m_demo->start(false));
    m_demo->service.setFault(QStringLiteral(".*/LogIn"), FakeFault{FakeFault::Delay, 600, 1});
    m_demo->script.answer(QDialog::Accepted);
    logInWith(DemoOrganisation::defaultLogIn().email, DemoOrganisation::defaultLogIn().password);
    a().logInDialog()->m_passwordLineEdit->setText(QStringLiteral("half-typed"));
    QTRY_VERIFY_WITH_TIMEOUT(a().store(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!organisationRequests().isEmpty(), 5000);
    QTest::qWait(500);
    for (FakeRequest const &r : organisationRequests()) {
        QString user;
        QString password;
        QVERIFY(r.basicCredentials(&user, &password));
        QCOMPARE(password, DemoOrganisation::defaultLogIn().password);
    }
}

void TestMainWindowRequests::valueReplyAcrossAnAccountSwitchIsNotMerged_data()
{
    QTest::addColumn<bool>("switchAccount");
    QTest::newRow("account switch") << true;
    QTest::newRow("log-out and log-in") << false;
}

// The values of device 101 asked for under one account arrive after the
// switch; the new account's device 101 must not get them.
void TestMainWindowRequests::valueReplyAcrossAnAccountSwitchIsNotMerged()
{
    QFETCH(bool, switchAccount);
    QVERIFY(startWithPumpByHand());
    m_demo->service.setFault(QStringLiteral("/v1/demo/Device/101"), FakeFault{FakeFault::Delay, 2500, 1});
    a().deviceRequest(climate(), range);
    pump();
    QTRY_COMPARE(m_demo->service.requestsTo(QStringLiteral("Device/101")).size(), 1);
    if (switchAccount) {
        // Ids are the organisation's own: the research station has a device 101 too.
        FakeOrganisation &station = m_demo->service.accountOrganisations[QStringLiteral("demo-research")];
        station.add(QStringLiteral("Devices"),
                    m_demo->service.organisation.record(QStringLiteral("Devices"), DemoOrganisation::climateDeviceId)->xml,
                    {DemoOrganisation::researchSetupId});
        station.add(QStringLiteral("SetupDevices"),
                    QStringLiteral("<SetupDevice Id=\"349\" SetupId=\"%1\" DeviceId=\"%2\" Name=\"Climate plot\"></SetupDevice>")
                        .arg(DemoOrganisation::researchSetupId)
                        .arg(DemoOrganisation::climateDeviceId));
        QComboBox *accounts = a().ui().m_authenticationAccountComboBox;
        accounts->setCurrentIndex(accounts->findText(QStringLiteral("Demo Research Station (demo)")));
        a().switchAccount();
    } else {
        a().logOut();
        a().requestTimer().stop();
        m_demo->script.answer(QDialog::Accepted);
        logInWith(DemoOrganisation::defaultLogIn().email, DemoOrganisation::defaultLogIn().password);
    }
    QTRY_VERIFY_WITH_TIMEOUT(a().store() && a().ui().m_setupsComboBox->count() > 0, 10000);
    a().requestTimer().stop();
    QTest::qWait(3000);
    QCOMPARE(m_demo->service.requestsTo(QStringLiteral("Device/101")).size(), 1);
    Device *now = climate();
    QVERIFY(now);
    QCOMPARE(now->dateTimes.size(), 0);
}

// A tile save under way when the user logs out and in again: its answer
// must not take the new session's edit of that tile off the list.
void TestMainWindowRequests::dashboardReplyAcrossLogOutAndLogInIsNotApplied()
{
    QVERIFY(m_demo->start());
    a().dashboardUpdateTimer().stop();
    int const delayMs = 6000;
    m_demo->service.setFault(QStringLiteral(".*/DashboardItems$"), FakeFault{FakeFault::Delay, delayMs, 1});
    a().dashboardItemsModified() = {601};
    a().dashboardSave();
    QElapsedTimer sent;
    sent.start();
    QTRY_COMPARE(m_demo->service.requestsTo(QStringLiteral("^DashboardItems$")).size(), 1);
    a().logOut();
    m_demo->script.answer(QDialog::Accepted);
    logInWith(DemoOrganisation::defaultLogIn().email, DemoOrganisation::defaultLogIn().password);
    QTRY_VERIFY_WITH_TIMEOUT(a().store() && a().ui().m_setupsComboBox->count() > 0, 10000);
    // The setup's activation empties the list; the new edit comes after it.
    QTest::qWait(1500);
    QVERIFY(sent.elapsed() < delayMs - 1000);
    a().dashboardUpdateTimer().stop();
    a().dashboardItemsModified() = {601};
    QTest::qWait(int(delayMs + 1000 - sent.elapsed()));
    QCOMPARE(a().dashboardItemsModified(), QList<int>{601});
}

void TestMainWindowRequests::failedValueReplyIsSentAgain_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("box");
    QTest::newRow("closed mid body") << int(FakeFault::CloseMidBody) << false;
    QTest::newRow("truncated") << int(FakeFault::Truncate) << false;
    QTest::newRow("not xml") << int(FakeFault::NotXml) << false;
    QTest::newRow("server error") << int(FakeFault::ServerError) << true;
}

// The first reply fails: the entry stays, goes again after more than 2 s,
// and the values arrive.
void TestMainWindowRequests::failedValueReplyIsSentAgain()
{
    QFETCH(int, fault);
    QFETCH(bool, box);
    QVERIFY(startWithPumpByHand());
    m_demo->service.setFault(QStringLiteral("/v1/demo/Device/101"), FakeFault{FakeFault::Kind(fault), 0, 1});
    int const shownBefore = m_demo->script.shown().size();
    a().deviceRequest(climate(), range);
    pump();
    QTRY_VERIFY(!a().firstInFlight());
    QCOMPARE(a().queued(), 1);
    QCOMPARE(a().attemptsOfFirst(), 1);
    QVERIFY(climate()->dateTimes.isEmpty());
    int errors = 0;
    for (int i = shownBefore; i < m_demo->script.shown().size(); ++i)
        errors += m_demo->script.shown().at(i).title == QLatin1String("Quorvane Webservice Error");
    QCOMPARE(errors, box ? 1 : 0);
    pump(1000);
    QCOMPARE(m_demo->service.requestsTo(QStringLiteral("Device/101")).size(), 1);
    pump(1100);
    QTRY_COMPARE(m_demo->service.requestsTo(QStringLiteral("Device/101")).size(), 2);
    QTRY_COMPARE(a().queued(), 0);
    QVERIFY(!climate()->dateTimes.isEmpty());
}

// The first reply names a request the client never sent: it is not read,
// and the entry goes again by the resend rule.
void TestMainWindowRequests::foreignRequestIdIsDroppedAndResent()
{
    QVERIFY(startWithPumpByHand());
    m_demo->service.setFault(QStringLiteral("/v1/demo/Device/101"), FakeFault{FakeFault::OtherRequestId, 0, 1});
    a().deviceRequest(climate(), range);
    pump();
    QTRY_VERIFY(!a().firstInFlight());
    QCOMPARE(a().queued(), 1);
    QVERIFY(climate()->dateTimes.isEmpty());
    pump(2100);
    QTRY_COMPARE(a().queued(), 0);
    QCOMPARE(m_demo->service.requestsTo(QStringLiteral("Device/101")).size(), 2);
    QVERIFY(!climate()->dateTimes.isEmpty());
}

// Every reply names another request: five sends, nothing merged, the user
// told that the request got no answer.
void TestMainWindowRequests::foreignRequestIdEveryTimeMergesNothing()
{
    QVERIFY(startWithPumpByHand());
    m_demo->service.setFault(QStringLiteral("/v1/demo/Device/101"), FakeFault{FakeFault::OtherRequestId, 0, -1});
    a().deviceRequest(climate(), range);
    for (int i = 0; i < 300 && a().queued() > 0; ++i) {
        pump();
        QTRY_VERIFY(!a().firstInFlight());
    }
    QCOMPARE(a().queued(), 0);
    QCOMPARE(m_demo->service.requestsTo(QStringLiteral("Device/101")).size(), 5);
    QVERIFY(climate()->dateTimes.isEmpty());
    QCOMPARE(m_demo->window->statusBar()->currentMessage(),
             QStringLiteral("1 data request(s) got no answer after five attempts; the graphs may miss values. "
                            "Press Reload to try again."));
}

// Twenty entries: eight go out, the rest wait without counting as sent,
// and each end lets the next one go.
void TestMainWindowRequests::pumpKeepsAWindowOfSends()
{
    QVERIFY(startWithPumpByHand());
    m_demo->service.setFault(QStringLiteral("/v1/demo/Device/101"), FakeFault{FakeFault::NeverAnswer, 0, 6});
    ServiceCall::setTransferTimeoutForTests(1500);
    for (int i = 0; i < 20; ++i)
        a().deviceRequest(climate(), QStringLiteral("&from=2026-02-%1+00:00:00").arg(i + 1, 2, 10, QLatin1Char('0')));
    pump();
    QCOMPARE(a().requestsInFlight(), 8);
    QTRY_VERIFY(m_demo->service.requestsTo(QStringLiteral("Device/101")).size() >= 6);
    // Later ticks send nothing while the window is full, however long
    // the waiting entries wait.
    for (int i = 0; i < 10; ++i)
        pump(1000);
    QCOMPARE(a().requestsInFlight(), 8);
    int sent = 0;
    for (QueuedRequest const &entry : a().deviceQueue())
        sent += entry.attempts > 0;
    QCOMPARE(sent, 8);
    // The six the service holds time out; the two behind them in the
    // network manager's queue then get their connections and are answered;
    // the twelve others and then the six again go.
    auto noneInFlight = [this] {
        for (QueuedRequest const &entry : a().deviceQueue())
            if (entry.inFlight)
                return false;
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(noneInFlight(), 5000);
    QCOMPARE(a().deviceQueue().size(), 18);
    QVERIFY(QTest::qWaitFor(
        [this] {
            pump();
            return a().queued() == 0;
        },
        15000));
    // Each of the twelve went once; the six that ended unanswered went again.
    QCOMPARE(m_demo->service.requestsTo(QStringLiteral("Device/101")).size(), 26);
}

// The window holds more sends than the network manager has connections to
// the host: the last two wait for one. Each is answered 1.2 s after it
// leaves, within the 2 s timeout, so none fails and none goes twice.
void TestMainWindowRequests::windowAnsweredInTimeGoesOnce()
{
    QVERIFY(startWithPumpByHand());
    m_demo->service.setFault(QStringLiteral("/v1/demo/Device/101"), FakeFault{FakeFault::Delay, 1200, -1});
    ServiceCall::setTransferTimeoutForTests(2000);
    for (int i = 0; i < 8; ++i)
        a().deviceRequest(climate(), QStringLiteral("&from=2026-02-%1+00:00:00").arg(i + 1, 2, 10, QLatin1Char('0')));
    pump();
    QCOMPARE(a().requestsInFlight(), 8);
    QVERIFY(QTest::qWaitFor(
        [this] {
            pump();
            return a().queued() == 0;
        },
        15000));
    QTest::qWait(300);
    QCOMPARE(m_demo->service.requestsTo(QStringLiteral("Device/101")).size(), 8);
}

QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestMainWindowRequests)
#include "test_mainwindow_requests.moc"
