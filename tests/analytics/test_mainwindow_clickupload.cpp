#include "analyticstestaccess.h"
#include "clock.h"
#include "demowindow.h"

#include <QApplication>
#include <QLabel>

// The user's presses counted by the window's event filter with a set clock,
// and their upload against the fake service: acknowledgements, an overlapping
// tick, a failed upload, an account switch, log-out and close.
class TestMainWindowClickUpload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void counting();
    void uploadAndAcknowledgement();
    void nothingToSend();
    void overlappingTick();
    void failedUploadIsSentAgain_data();
    void failedUploadIsSentAgain();
    void errorBeforeTheAcknowledgement();
    void accountSwitch();
    void logOut();
    void close();
    void leaveWithUploadUnderWay_data();
    void leaveWithUploadUnderWay();

private:
    void pressTimes(int n);
    QList<QByteArray> uploadBodies() const;
    void waitForReplies(MainWindow &window);

    std::unique_ptr<DemoWindow> m_demo;
    std::unique_ptr<AnalyticsTestAccess> a;
    qint64 m_now = 1000000;
    // The upload's answer starts with an Error element.
    bool m_errorFirst = false;
    QLabel *m_widget = nullptr;
};

namespace {

QByteArray body(int count)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><StatisticsClicks Count=\"" + QByteArray::number(count) + "\"/>";
}

}

void TestMainWindowClickUpload::initTestCase()
{
    m_demo = std::make_unique<DemoWindow>();
    QVERIFY(m_demo->start());
    a = std::make_unique<AnalyticsTestAccess>(*m_demo->window);
    m_widget = new QLabel(&a->w);
    Clock::setSource([this] { return m_now; });
    m_demo->service.on("PUT", QStringLiteral("StatisticsClicks"), [this](FakeRequest const &r, QRegularExpressionMatch const &) {
        static QRegularExpression const count(QStringLiteral("Count=\"(\\d+)\""));
        QString const c = count.match(QString::fromUtf8(r.body)).captured(1);
        QByteArray const error = m_errorFirst ? "<Error Message=\"Slow\" Path=\"/v1/demo/StatisticsClicks\"/>" : "";
        return FakeService::ok(FakeService::prologue() + error + "<StatisticsClicksPut Count=\""
                               + (c.isEmpty() ? QByteArray("0") : c.toUtf8()) + "\"></StatisticsClicksPut></QuorvaneReply>");
    });
    QCOMPARE(a->clicksTimer().interval(), 60000);
    QVERIFY(a->clicksTimer().isActive());
}

void TestMainWindowClickUpload::init()
{
    waitForReplies(a->w);
    a->counter().accountLeft();
    m_demo->service.clearRequests();
}

void TestMainWindowClickUpload::cleanup()
{
    m_demo->service.clearFaults();
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void TestMainWindowClickUpload::pressTimes(int n)
{
    for (int i = 0; i < n; ++i) {
        m_now += 50;
        a->press(m_widget);
    }
}

QList<QByteArray> TestMainWindowClickUpload::uploadBodies() const
{
    QList<QByteArray> bodies;
    for (FakeRequest const &r : m_demo->service.requestsTo(QStringLiteral("StatisticsClicks"))) {
        if (r.method == "PUT" && r.rawQuery == QStringLiteral("app_key=") + m_demo->service.applicationKey)
            bodies << r.body;
        else
            bodies << "unexpected " + r.method + " " + r.rawQuery.toUtf8();
    }
    return bodies;
}

void TestMainWindowClickUpload::waitForReplies(MainWindow &window)
{
    QTest::qWait(30);
    QTRY_VERIFY_WITH_TIMEOUT(window.findChildren<QNetworkReply *>().isEmpty(), 10000);
}

void TestMainWindowClickUpload::counting()
{
    // The filter counts presses to widgets, not to the window object, and
    // one press within 2 ms of the last counted one not at all.
    m_now += 1000;
    a->press(m_widget);
    m_now += 2;
    a->press(&a->w); // the same press reaching the parent
    m_now += 1;
    a->press(m_widget);
    a->press(a->w.windowHandle());
    QObject plain;
    m_now += 100;
    a->press(&plain);
    QCOMPARE(a->counter().count(), 2);
}

void TestMainWindowClickUpload::uploadAndAcknowledgement()
{
    pressTimes(5);
    QVERIFY(a->send());
    QVERIFY(QApplication::overrideCursor());
    pressTimes(3);
    QTRY_COMPARE(uploadBodies().size(), 1);
    QCOMPARE(uploadBodies(), QList<QByteArray>{body(5)});
    FakeRequest const put = m_demo->service.requestsTo(QStringLiteral("StatisticsClicks")).first();
    QCOMPARE(put.header("Content-Type"), QByteArray("application/octet-stream"));
    QVERIFY(put.header("Authorization").startsWith("Basic "));
    QVERIFY(put.header("X-Request-ID").isEmpty());
    waitForReplies(a->w);
    QCOMPARE(a->counter().count(), 3);
    QVERIFY(!QApplication::overrideCursor());
}

void TestMainWindowClickUpload::nothingToSend()
{
    QVERIFY(!a->send());
    a->tick();
    QTest::qWait(200);
    QCOMPARE(uploadBodies(), QList<QByteArray>());
    QCOMPARE(a->counter().count(), 0);
    QVERIFY(!QApplication::overrideCursor());
}

void TestMainWindowClickUpload::overlappingTick()
{
    m_demo->service.setFault(QStringLiteral(".*/StatisticsClicks"), FakeFault{FakeFault::Delay, 800, 1});
    pressTimes(5);
    a->tick();
    pressTimes(3);
    // The next tick while the first is on its way sends only the newer three.
    a->tick();
    QTRY_COMPARE(uploadBodies().size(), 2);
    // The two connections may reach the service in either order.
    QList<QByteArray> bodies = uploadBodies();
    std::sort(bodies.begin(), bodies.end());
    QCOMPARE(bodies, (QList<QByteArray>{body(3), body(5)}));
    waitForReplies(a->w);
    QCOMPARE(a->counter().count(), 0);
}

void TestMainWindowClickUpload::failedUploadIsSentAgain_data()
{
    QTest::addColumn<int>("fault");
    QTest::newRow("service error") << int(FakeFault::ServerError);
    QTest::newRow("connection lost") << int(FakeFault::CloseMidBody);
    QTest::newRow("not XML") << int(FakeFault::NotXml);
}

void TestMainWindowClickUpload::failedUploadIsSentAgain()
{
    QFETCH(int, fault);
    m_demo->service.setFault(QStringLiteral(".*/StatisticsClicks"), FakeFault{FakeFault::Kind(fault), 0, 1});
    pressTimes(5);
    QVERIFY(a->send());
    waitForReplies(a->w);
    QCOMPARE(a->counter().count(), 5);
    QCOMPARE(a->counter().inFlight(), 0);
    QVERIFY(a->send());
    waitForReplies(a->w);
    QCOMPARE(uploadBodies(), (QList<QByteArray>{body(5), body(5)}));
    QCOMPARE(a->counter().count(), 0);
}

// An Error element ahead of the acknowledgement is shown; the
// acknowledgement after it is still read.
void TestMainWindowClickUpload::errorBeforeTheAcknowledgement()
{
    m_errorFirst = true;
    int const shown = m_demo->script.shown().size();
    pressTimes(5);
    QVERIFY(a->send());
    waitForReplies(a->w);
    m_errorFirst = false;
    QCOMPARE(m_demo->script.shown().size(), shown + 1);
    QCOMPARE(m_demo->script.shown().last().title, QStringLiteral("Quorvane Webservice Error"));
    QCOMPARE(a->counter().count(), 0);
    QCOMPARE(a->counter().inFlight(), 0);
}

void TestMainWindowClickUpload::accountSwitch()
{
    pressTimes(4);
    m_demo->service.setFault(QStringLiteral(".*/StatisticsClicks"), FakeFault{FakeFault::Delay, 500, 1});
    a->switchAccount();
    QCOMPARE(a->counter().count(), 0);
    QTRY_COMPARE(uploadBodies(), QList<QByteArray>{body(4)});
    pressTimes(2);
    // The old account's acknowledgement of 4 arrives now and lowers nothing.
    waitForReplies(a->w);
    QCOMPARE(a->counter().count(), 2);
    QVERIFY(QTest::qWaitFor([this] { return m_demo->access->currentSetupId() != -1; }, 20000));
}

void TestMainWindowClickUpload::logOut()
{
    pressTimes(4);
    a->logOut();
    // The log-out waits for the upload's answer before the account goes.
    QCOMPARE(uploadBodies(), QList<QByteArray>{body(4)});
    QCOMPARE(a->counter().count(), 0);
    QVERIFY(a->clicksTimer().isActive());
    pressTimes(3);
    QCOMPARE(a->counter().count(), 3);
    // Logged out, a tick sends nothing and keeps the presses.
    a->tick();
    QTest::qWait(300);
    QCOMPARE(uploadBodies().size(), 1);
    QCOMPARE(a->counter().count(), 3);
}

void TestMainWindowClickUpload::close()
{
    DemoWindow other;
    QVERIFY(other.start());
    AnalyticsTestAccess b(*other.window);
    auto *widget = new QLabel(&b.w);
    for (int i = 0; i < 6; ++i) {
        m_now += 50;
        b.press(widget);
    }
    b.w.close();
    // The upload left before the window went.
    QList<FakeRequest> const puts = other.service.requestsTo(QStringLiteral("StatisticsClicks"));
    QCOMPARE(puts.size(), 1);
    QCOMPARE(puts.first().body, body(6));
}

void TestMainWindowClickUpload::leaveWithUploadUnderWay_data()
{
    QTest::addColumn<bool>("close");  // or log out
    QTest::addColumn<int>("status");  // of the answer to the minute's upload
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("uploads");
    QByteArray const serverError =
        FakeService::error(500, QStringLiteral("Internal server error."), QStringLiteral("/v1/demo/StatisticsClicks")).body;
    QByteArray const acknowledged =
        FakeService::prologue() + "<StatisticsClicksPut Count=\"4\"></StatisticsClicksPut></QuorvaneReply>";
    QTest::newRow("close, 500 without Error") << true << 500 << QByteArray() << 2;
    QTest::newRow("close, 500 with Error") << true << 500 << serverError << 2;
    QTest::newRow("close, acknowledged") << true << 200 << acknowledged << 1;
    QTest::newRow("log-out, 500 without Error") << false << 500 << QByteArray() << 2;
}

// After four presses the minute's upload goes out; its answer comes 800 ms
// later while the user closes the window (or logs out). The leave waits for
// it: an upload that failed gives its four presses to the leave's own
// upload, one that was acknowledged leaves nothing to send.
void TestMainWindowClickUpload::leaveWithUploadUnderWay()
{
    QFETCH(bool, close);
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(int, uploads);
    DemoWindow other;
    QVERIFY(other.start());
    AnalyticsTestAccess b(*other.window);
    int puts = 0;
    other.service.on("PUT", QStringLiteral("StatisticsClicks"), [&](FakeRequest const &r, QRegularExpressionMatch const &) {
        if (++puts == 1)
            return FakeResponse{status, answer, {}};
        static QRegularExpression const count(QStringLiteral("Count=\"(\\d+)\""));
        return FakeService::ok(FakeService::prologue() + "<StatisticsClicksPut Count=\""
                               + count.match(QString::fromUtf8(r.body)).captured(1).toUtf8()
                               + "\"></StatisticsClicksPut></QuorvaneReply>");
    });
    other.service.setFault(QStringLiteral(".*/StatisticsClicks"), FakeFault{FakeFault::Delay, 800, 1});
    auto *widget = new QLabel(&b.w);
    for (int i = 0; i < 4; ++i) {
        m_now += 50;
        b.press(widget);
    }
    b.tick();
    QTRY_COMPARE(other.service.requestsTo(QStringLiteral("StatisticsClicks")).size(), 1);
    if (close)
        b.w.close();
    else
        b.logOut();
    QList<QByteArray> bodies;
    for (FakeRequest const &r : other.service.requestsTo(QStringLiteral("StatisticsClicks")))
        bodies << r.method + ' ' + r.body;
    QCOMPARE(bodies, QVector<QByteArray>(uploads, "PUT " + body(4)).toList());
    QCOMPARE(b.counter().inFlight(), 0);
}

QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestMainWindowClickUpload)

#include "test_mainwindow_clickupload.moc"
