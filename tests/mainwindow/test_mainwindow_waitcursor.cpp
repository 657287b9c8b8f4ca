#include "clock.h"
#include "demowindow.h"
#include "device.h"
#include "devicetransformation.h"
#include "waitcursor.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>

// The wait cursor against the demo service: it shows while any request that
// set it is outstanding, and each such request gives back its share exactly
// once, however it ends. Other replies take nothing away.
class TestMainWindowWaitCursor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sharesOfTheMechanism();
    void overlappingRequestsKeepItUntilTheLast();
    void repliesOfRequestsThatSetNothingTakeNothing();
    void eachEndingGivesBackItsShareOnce_data();
    void eachEndingGivesBackItsShareOnce();
    void emptyingTheQueueGivesBackItsShares();

private:
    MainWindowTestAccess &a() { return *m_demo->access; }
    Device *climate() { return a().store()->devices.deviceWithId(DemoOrganisation::climateDeviceId); }
    DeviceTransformation *transformation() { return a().store()->deviceTransformations.deviceTransformationWithId(401); }
    // Queues a loading request of the climate device or the derived channel
    // for the hour after the time bar's start, with nothing cached.
    void loadDevice();
    void loadTransformation();
    // One tick of the pump, the clock a tenth of a second on.
    void pump();
    // Pumps until the service has seen n requests to the resource.
    bool pumpUntilSent(QString const &resource, int n);

    std::unique_ptr<DemoWindow> m_demo;
    qint64 m_now = 0;
};

void TestMainWindowWaitCursor::init()
{
    m_demo = std::make_unique<DemoWindow>();
    QVERIFY(m_demo->start());
    // Let the set-up's own replies go by, then start from a bare stack.
    QTest::qWait(300);
    QVERIFY(!QApplication::overrideCursor());
    a().requestTimer().stop();
    a().dataLiveTimer().stop();
    a().live() = false;
    climate()->clearData();
    transformation()->channel(0)->clearData(QDateTime(), QDateTime());
    m_demo->service.clearRequests();
    m_now = QDateTime::currentMSecsSinceEpoch();
    Clock::setSource([this] { return m_now; });
}

void TestMainWindowWaitCursor::cleanup()
{
    Clock::setSource({});
    ServiceCall::setTransferTimeoutForTests(0);
    m_demo->service.clearFaults();
    m_demo.reset();
    QVERIFY(!QApplication::overrideCursor());
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void TestMainWindowWaitCursor::loadDevice()
{
    QDateTime const from = a().ui().m_timeControlsFromDateTimeEdit->dateTime();
    a().deviceUpdate(climate(), from, from.addSecs(3600));
}

void TestMainWindowWaitCursor::loadTransformation()
{
    QDateTime const from = a().ui().m_timeControlsFromDateTimeEdit->dateTime();
    a().transformationUpdate(transformation(), transformation()->channel(0), from, from.addSecs(3600));
}

void TestMainWindowWaitCursor::pump()
{
    m_now += 100;
    a().pump();
}

bool TestMainWindowWaitCursor::pumpUntilSent(QString const &resource, int n)
{
    return QTest::qWaitFor(
        [&] {
            pump();
            return m_demo->service.requestsTo(resource).size() >= n;
        },
        5000);
}

void TestMainWindowWaitCursor::sharesOfTheMechanism()
{
    {
        WaitCursor cursor;
        WaitCursor::Ticket const first = cursor.hold();
        WaitCursor::Ticket const second = cursor.hold();
        QVERIFY(first != second);
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        cursor.release(first);
        cursor.release(first);
        cursor.release(WaitCursor::Ticket(0));
        QVERIFY(QApplication::overrideCursor());
        cursor.release(second);
        QVERIFY(!QApplication::overrideCursor());

        // A reply's share goes when it is read, or when it is destroyed.
        QNetworkAccessManager manager;
        QNetworkReply *read = manager.get(QNetworkRequest(QUrl(m_demo->service.baseUrl() + "/nothing")));
        QNetworkReply *destroyed = manager.get(QNetworkRequest(QUrl(m_demo->service.baseUrl() + "/nothing")));
        cursor.hold(read);
        cursor.hold(read);
        cursor.hold(destroyed);
        cursor.hold(static_cast<QNetworkReply *>(nullptr));
        QCOMPARE(cursor.holders(), 2);
        cursor.release(read);
        QVERIFY(QApplication::overrideCursor());
        delete read;
        QVERIFY(QApplication::overrideCursor());
        delete destroyed;
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(cursor.holders(), 0);

        // Emptied elsewhere while a share is out: the next share shows it
        // anew and alone keeps it; the earlier one takes no other level.
        WaitCursor::Ticket const early = cursor.hold();
        QApplication::restoreOverrideCursor();
        QVERIFY(!QApplication::overrideCursor());
        WaitCursor::Ticket const late = cursor.hold();
        QVERIFY(QApplication::overrideCursor());
        cursor.release(late);
        QVERIFY(!QApplication::overrideCursor());
        QApplication::setOverrideCursor(Qt::PointingHandCursor);
        cursor.release(early);
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
        QApplication::restoreOverrideCursor();
        QCOMPARE(cursor.holders(), 0);

        // Whatever is still held goes with the holder.
        cursor.hold();
        cursor.hold();
    }
    QVERIFY(!QApplication::overrideCursor());
}

void TestMainWindowWaitCursor::overlappingRequestsKeepItUntilTheLast()
{
    m_demo->service.setFault(QStringLiteral("/v1/demo/DeviceTransformation/401"), FakeFault{FakeFault::Delay, 800, 1});
    loadTransformation();
    loadDevice();
    QCOMPARE(a().queued(), 2);
    QVERIFY(QApplication::overrideCursor());
    QVERIFY(pumpUntilSent(QStringLiteral("DeviceTransformation/401"), 1));
    QVERIFY(pumpUntilSent(QStringLiteral("Device/101"), 1));
    // The device's answer comes first; the derived channel's is still out.
    QTRY_VERIFY(!climate()->dateTimes.isEmpty());
    QCOMPARE(a().queued(), 1);
    QVERIFY(QApplication::overrideCursor());
    QTRY_COMPARE(a().queued(), 0);
    QVERIFY(!transformation()->channel(0)->dateTimes.isEmpty());
    QVERIFY(!QApplication::overrideCursor());
}

void TestMainWindowWaitCursor::repliesOfRequestsThatSetNothingTakeNothing()
{
    m_demo->service.setFault(QStringLiteral("/v1/demo/DeviceTransformation/401"), FakeFault{FakeFault::Delay, 1500, 1});
    loadTransformation();
    QVERIFY(pumpUntilSent(QStringLiteral("DeviceTransformation/401"), 1));
    // A live request and the version check: neither set the cursor.
    a().live() = true;
    a().deviceLiveUpdate(climate());
    a().checkForUpdates();
    QVERIFY(pumpUntilSent(QStringLiteral("Device/101"), 1));
    QTRY_VERIFY(!climate()->dateTimes.isEmpty());
    QTRY_VERIFY(!m_demo->service.requestsTo(QStringLiteral(".*Version.*")).isEmpty());
    QTest::qWait(200);
    QCOMPARE(a().queued(), 1);
    QVERIFY(QApplication::overrideCursor());
    a().live() = false;
    QTRY_COMPARE(a().queued(), 0);
    QVERIFY(!QApplication::overrideCursor());
}

void TestMainWindowWaitCursor::eachEndingGivesBackItsShareOnce_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("HTTP 500") << "server error";
    QTest::newRow("connection lost in the body") << "closed";
    QTest::newRow("no service behind the address") << "unreachable";
    QTest::newRow("connection held without an answer") << "silent";
    QTest::newRow("truncated reply") << "truncated";
    QTest::newRow("dropped after five attempts") << "dropped";
    QTest::newRow("answer for a left account") << "outdated";
}

// The request that ends is the climate device's loading (the gateway's log
// for the outdated answer); the derived channel's loading holds the cursor
// meanwhile and must keep it up.
void TestMainWindowWaitCursor::eachEndingGivesBackItsShareOnce()
{
    QFETCH(QString, ending);
    FakeService &service = m_demo->service;
    if (ending == QLatin1String("outdated")) {
        // A request of the session before; its answer comes while the
        // derived channel's loading of this session is under way.
        service.setFault(QStringLiteral("/v1/demo/GatewayLog/.*"), FakeFault{FakeFault::Delay, 500, 1});
        a().gatewayLogRequest(a().store()->devices.deviceWithId(DemoOrganisation::gatewayDeviceId),
                              QStringLiteral("&from=2026-03-01+00:00:00"));
        QTRY_COMPARE(service.requestsTo(QStringLiteral("GatewayLog/.*")).size(), 1);
        ServiceSession::advance();
    }
    service.setFault(QStringLiteral("/v1/demo/DeviceTransformation/401"), FakeFault{FakeFault::Delay, 2500, 1});
    loadTransformation();
    QVERIFY(pumpUntilSent(QStringLiteral("DeviceTransformation/401"), 1));
    QString const baseUrl = a().authentication().organisationBaseUrl;

    if (ending == QLatin1String("outdated")) {
        QTest::qWait(800);
    } else {
        if (ending == QLatin1String("server error"))
            service.setFault(QStringLiteral("/v1/demo/Device/101"), FakeFault{FakeFault::ServerError, 0, 1});
        else if (ending == QLatin1String("closed"))
            service.setFault(QStringLiteral("/v1/demo/Device/101"), FakeFault{FakeFault::CloseMidBody, 0, 1});
        else if (ending == QLatin1String("truncated"))
            service.setFault(QStringLiteral("/v1/demo/Device/101"), FakeFault{FakeFault::Truncate, 0, 1});
        else if (ending == QLatin1String("silent")) {
            service.setFault(QStringLiteral("/v1/demo/Device/101"), FakeFault{FakeFault::NeverAnswer, 0, 1});
            ServiceCall::setTransferTimeoutForTests(300);
        } else if (ending == QLatin1String("unreachable"))
            a().authentication().organisationBaseUrl = QStringLiteral("http://127.0.0.1:1");
        else if (ending == QLatin1String("dropped"))
            // No request can be built for this address: nothing ever answers.
            a().authentication().organisationBaseUrl = QStringLiteral("ftp://127.0.0.1:1");
        loadDevice();
        QCOMPARE(a().queued(), 2);
        if (ending == QLatin1String("dropped")) {
            for (int i = 0; i < 300 && a().queued() > 1; ++i)
                pump();
            QCOMPARE(a().queued(), 1);
        } else {
            pump();
            QTRY_VERIFY(a().deviceQueue().isEmpty() || !a().deviceQueue().first().inFlight);
            // Every failure (a server error, a cut or lost reply, no answer in
            // time) leaves the entry for its next send.
            QCOMPARE(a().deviceQueue().size(), 1);
            QCOMPARE(a().queued(), 2);
        }
        a().authentication().organisationBaseUrl = baseUrl;
    }
    QVERIFY2(QApplication::overrideCursor(), "the derived channel's share was taken too");
    QTRY_VERIFY_WITH_TIMEOUT(!transformation()->channel(0)->dateTimes.isEmpty(), 5000);
    if (ending != QLatin1String("outdated") && ending != QLatin1String("dropped")) {
        // The device entry's resend brings its values without the cursor.
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(climate()->dateTimes.isEmpty());
        m_now += 2500;
        QVERIFY(pumpUntilSent(QStringLiteral("Device/101"), ending == QLatin1String("unreachable") ? 1 : 2));
        QTRY_VERIFY(!climate()->dateTimes.isEmpty());
        QTRY_COMPARE(a().queued(), 0);
    }
    QTest::qWait(200);
    QVERIFY(!QApplication::overrideCursor());
}

void TestMainWindowWaitCursor::emptyingTheQueueGivesBackItsShares()
{
    loadTransformation();
    loadDevice();
    QVERIFY(QApplication::overrideCursor());
    a().queueClear();
    QVERIFY(!QApplication::overrideCursor());
    // A reply of a cleared entry still on its way takes nothing and is not
    // read: the cursor of a later request stays.
    m_demo->service.setFault(QStringLiteral("/v1/demo/Device/101"), FakeFault{FakeFault::Delay, 300, 1});
    loadDevice();
    QVERIFY(pumpUntilSent(QStringLiteral("Device/101"), 1));
    a().queueClear();
    m_demo->service.setFault(QStringLiteral("/v1/demo/DeviceTransformation/401"), FakeFault{FakeFault::Delay, 1200, 1});
    loadTransformation();
    QVERIFY(pumpUntilSent(QStringLiteral("DeviceTransformation/401"), 1));
    QTest::qWait(600);
    QVERIFY(climate()->dateTimes.isEmpty());
    QVERIFY(QApplication::overrideCursor());
    QTRY_COMPARE(a().queued(), 0);
    QVERIFY(!QApplication::overrideCursor());
}

QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestMainWindowWaitCursor)
#include "test_mainwindow_waitcursor.moc"
