/*
 * Queues bulk-data requests in a demo window, sends them by hand through pump(), and compares what
 * the fake service recorded with what the window then holds. init() stops the window's own timer
 * and puts m_now behind Clock, so resend waits pass when a test moves m_now, while the sockets
 * still run in real time. A queue test therefore queues, pumps, and then lets the event loop run
 * until the request or its reply has arrived. Other tests leave the queue out and hand XML
 * straight to read(), or bytes to inflateSections().
 */
#include "clock.h"
#include "demowindow.h"
#include "device.h"
#include "devicetransformation.h"
#include "setupmodel.h"

#include <QRegularExpression>
#include <QStatusBar>

// The queue of bulk-data requests and the reply frame: URLs, headers, the
// resend schedule, compressed sections, errors and debug lines.
class TestMainWindowQueue : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void deviceRequestForm();
    void urls_data();
    void urls();
    void lastFetchTimeSent();
    void resendScheduleWithoutAnswer();
    void unansweredSendIsNotRepeated();
    void sameArgumentsTwoEntries();
    void clearedQueueSendsNothing();
    void unresolvedOutputSendsNothing();
    void inflation_data();
    void inflation();
    void serverErrorIsShownAndKeepsEntry();
    void debugElementKeepsReading();
    void upperCaseMismatchIsSkipped();

private:
    // Built anew by init() for every test function and every data row, so entries and recorded
    // requests of one test do not reach the next.
    std::unique_ptr<DemoWindow> m_demo;
    // Milliseconds since the epoch, handed out by the lambda given to Clock in init(). A resend
    // falls due when a test raises it.
    qint64 m_now = 0;
};

namespace {
// Wraps text as the tests expect a compressed section: zlib data behind qCompress's four-byte
// length, in Base64, inside CDATA. The Base64 alphabet has neither "]" nor ">", so the data cannot
// end the section early.
QByteArray compressed(QByteArray const &text)
{
    return "<![CDATA[" + qCompress(text).toBase64() + "]]>";
}
}

void TestMainWindowQueue::init()
{
    m_now = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
    m_demo = std::make_unique<DemoWindow>();
    QVERIFY(m_demo->start());
    // The pump is driven by hand under a clock of the test's own.
    m_demo->access->requestTimer().stop();
    // Starting up has already sent requests; they are forgotten here so that the counts in the
    // tests cover their own sends alone.
    m_demo->service.clearRequests();
    // Set after start(), so the start itself does not run under the test's clock. The lambda reads
    // the member at each call, so raising m_now is enough to let time pass.
    Clock::setSource([this] { return m_now; });
}

void TestMainWindowQueue::cleanup()
{
    // The lambda holds this object, so it is taken out before the window goes.
    Clock::setSource({});
    m_demo.reset();
}

// Follows one request from the queue to the cache: the exact query order, the log-in, the request
// id, and then the values from the compressed reply.
void TestMainWindowQueue::deviceRequestForm()
{
    MainWindowTestAccess &a = *m_demo->access;
    Device *device = a.store()->devices.deviceWithId(DemoOrganisation::climateDeviceId);
    QVERIFY(device);
    a.deviceRequest(device, QStringLiteral("&from=2026-02-27+00:00:00&till=2026-02-28+00:00:00"));
    QCOMPARE(a.queued(), 1);
    a.pump();
    QTRY_COMPARE(m_demo->service.requestsTo(QStringLiteral("Device/101")).size(), 1);
    // A copy, because the list returned by requestsTo() is a temporary and a reference into it
    // would dangle after this line.
    FakeRequest const r = m_demo->service.requestsTo(QStringLiteral("Device/101")).first();
    QCOMPARE(r.method, QByteArray("GET"));
    QCOMPARE(r.path, QStringLiteral("/v1/demo/Device/101"));
    // The caller's range text goes unchanged between the setup id and the compression flag, and
    // the limit is the window's width in pixels.
    QCOMPARE(r.rawQuery, QStringLiteral("app_key=test-application-key&setup_id=%1"
                                        "&from=2026-02-27+00:00:00&till=2026-02-28+00:00:00&compression=1&limit=%2")
                             .arg(a.currentSetupId())
                             .arg(m_demo->window->width()));
    QCOMPARE(r.header("Authorization"), QByteArray("Basic ") + QByteArray("demo:demo").toBase64());
    QCOMPARE(r.header("Content-Type"), QByteArray("application/octet-stream"));
    // The form QUuid gives as text: braces around lower-case hex digits in groups of 8, 4, 4, 4
    // and 12.
    QRegularExpression const uuid(QStringLiteral("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$"));
    QVERIFY2(uuid.match(QString::fromLatin1(r.header("X-Request-ID"))).hasMatch(), r.header("X-Request-ID"));
    // The echoed id takes the entry off; the compressed values reach the cache.
    QTRY_COMPARE(a.queued(), 0);
    QTRY_VERIFY(!device->dateTimes.isEmpty());
    // One list of values for each channel id, and in the loop below one value for each time; a
    // shorter channel would put values against the wrong times.
    QCOMPARE(device->values.size(), device->channelIds.size());
    for (QVector<double> const &channel : device->values)
        QCOMPARE(channel.size(), device->dateTimes.size());
}

// The kind column picks the request method in urls(). quantityType matters to the simulation rows
// alone, and limit is not passed on for the optimizer and objective rows.
void TestMainWindowQueue::urls_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("quantityType");
    QTest::addColumn<bool>("limit");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("query");  // %1 setup id, %2 width

    QTest::newRow("transformation channel") << "transformation" << "" << true << "DeviceTransformation/401"
        << "app_key=test-application-key&setup_id=%1&channel=0&after=2026-02-28+10:00:00&compression=1&limit=%2";
    // Asking for no limit drops the last parameter but keeps the compression flag.
    QTest::newRow("transformation without limit") << "transformation" << "" << false << "DeviceTransformation/401"
        << "app_key=test-application-key&setup_id=%1&channel=0&after=2026-02-28+10:00:00&compression=1";
    QTest::newRow("simulation") << "simulation" << "parameter" << true << "ModelSimulation/77"
        << "app_key=test-application-key&setup_id=%1&quantity_type=parameter&quantity_id=5"
           "&after=2026-02-28+10:00:00&compression=1&limit=%2";
    // The type goes into the query as given, even when it is not a known one.
    QTest::newRow("simulation of an unknown type") << "simulation" << "leaf_area" << true << "ModelSimulation/77"
        << "app_key=test-application-key&setup_id=%1&quantity_type=leaf_area&quantity_id=5"
           "&after=2026-02-28+10:00:00&compression=1&limit=%2";
    // Model calibration queries carry no limit, so here the query ends at the compression flag
    // although the limit column is true.
    QTest::newRow("optimizer variable") << "optimizer" << "" << true << "ModelCalibration/77"
        << "app_key=test-application-key&setup_id=%1&optimizer_variable_id=9&after=2026-02-28+10:00:00&compression=1";
    QTest::newRow("objective") << "objective" << "" << true << "ModelCalibration/77"
        << "app_key=test-application-key&setup_id=%1&after=2026-02-28+10:00:00&compression=1";
}

void TestMainWindowQueue::urls()
{
    QFETCH(QString, kind);
    QFETCH(QString, quantityType);
    QFETCH(bool, limit);
    QFETCH(QString, resource);
    QFETCH(QString, query);
    MainWindowTestAccess &a = *m_demo->access;
    QString const range = QStringLiteral("&after=2026-02-28+10:00:00");
    // Lives on the stack and is not in the store, so it must outlast every entry and reply that
    // may still point to it; hence the clearing and the wait at the end.
    SetupModel model;
    model.Id = 77;
    if (kind == QLatin1String("transformation")) {
        DeviceTransformation *t = a.store()->deviceTransformations.deviceTransformationWithId(401);
        QVERIFY(t && t->channel(0));
        a.transformationRequest(t, 0, range, limit);
    } else if (kind == QLatin1String("simulation")) {
        a.simulationRequest(&model, quantityType, 5, range, limit);
    } else if (kind == QLatin1String("optimizer")) {
        a.optimizerRequest(&model, 9, range);
    } else {
        a.objectiveRequest(&model, range);
    }
    a.pump();
    QTRY_COMPARE(m_demo->service.requestsTo(resource).size(), 1);
    QCOMPARE(m_demo->service.requestsTo(resource).first().rawQuery,
             query.arg(a.currentSetupId()).arg(m_demo->window->width()));
    a.queueClear();
    QTest::qWait(200);  // let the reply (perhaps an error box, answered) go by while the model lives
}

// A reply's GetDateTime is kept for the channel and sent with the next request as last_get, its
// space turned into "+", between the channel and the range. The transformation rows of urls() show
// no last_get because nothing was read for the channel before.
void TestMainWindowQueue::lastFetchTimeSent()
{
    MainWindowTestAccess &a = *m_demo->access;
    DeviceTransformation *t = a.store()->deviceTransformations.deviceTransformationWithId(401);
    QVERIFY(t && t->channel(0));
    QVERIFY(a.read("<R><DeviceTransformationChannelValues DeviceTransformationId=\"401\" DeviceTransformationChannelId=\"0\""
                   " GetDateTime=\"2026-02-28 11:30:00\"><DeviceTransformationChannelValue DateTime=\"2026-02-28 11:00:00\""
                   " Value=\"3.5\"/></DeviceTransformationChannelValues></R>"));
    a.transformationRequest(t, 0, QStringLiteral("&from=2026-02-28+00:00:00"));
    a.pump();
    QTRY_COMPARE(m_demo->service.requestsTo(QStringLiteral("DeviceTransformation/401")).size(), 1);
    QVERIFY(m_demo->service.requestsTo(QStringLiteral("DeviceTransformation/401")).first().rawQuery.contains(
        QStringLiteral("&channel=0&last_get=2026-02-28+11:30:00&from=2026-02-28+00:00:00&compression=1")));
}

// No service behind the address: every send ends without an HTTP status,
// and the entry goes again after 2, 4, 6 and 8 seconds, then the user is told.
void TestMainWindowQueue::resendScheduleWithoutAnswer()
{
    MainWindowTestAccess &a = *m_demo->access;
    Device *device = a.store()->devices.deviceWithId(DemoOrganisation::climateDeviceId);
    // Nothing is expected to listen on port 1 of the loopback address, so the connection fails
    // quickly and the reply carries no status.
    a.authentication().organisationBaseUrl = QStringLiteral("http://127.0.0.1:1");
    a.deviceRequest(device, QStringLiteral("&after=2026-02-28+10:00:00"));
    int sends = 0;
    QList<qint64> sentAt;
    // Sets the clock and pumps once. A send is recognised by the rise of the entry's attempt
    // count, since most ticks fall inside a waiting time and send nothing.
    auto tick = [&](qint64 at) {
        m_now = at;
        int const before = a.attemptsOfFirst();
        a.pump();
        if (a.attemptsOfFirst() > before) {
            ++sends;
            sentAt << at;
            // Announced before the event loop runs, because the reply, and with it the message,
            // comes during the wait on the next line.
            QTest::ignoreMessage(QtDebugMsg, "MainWindow::networkReply - could not get HTTP status code");
            QTRY_VERIFY(!a.firstInFlight());
        }
    };
    qint64 const start = m_now;
    // Steps of 100 ms over 22 seconds reach past the last send at 20.4 seconds; the loop ends
    // sooner once the entry has been dropped.
    for (qint64 t = start; t <= start + 22000 && a.queued() > 0; t += 100)
        tick(t);
    QCOMPARE(sends, 5);
    // A wait must be exceeded, not just reached, so each send falls one tick late: 0 + 2000 gives
    // 2100, 2100 + 4000 gives 6200, 6200 + 6000 gives 12300, and 12300 + 8000 gives 20400.
    QCOMPARE(sentAt, (QList<qint64>{start, start + 2100, start + 6200, start + 12300, start + 20400}));
    QCOMPARE(a.queued(), 0);
    // No service at that address: the status bar says so rather than
    // counting the drops.
    QCOMPARE(m_demo->window->statusBar()->currentMessage(),
             QStringLiteral("The service cannot be reached; changes are kept and sent when it answers."));
}

// A send still under way is never doubled, however long its answer takes.
void TestMainWindowQueue::unansweredSendIsNotRepeated()
{
    MainWindowTestAccess &a = *m_demo->access;
    m_demo->service.setFault(QStringLiteral("/v1/demo/Device/.*"), FakeFault{FakeFault::NeverAnswer, 0, -1});
    a.deviceRequest(a.store()->devices.deviceWithId(DemoOrganisation::climateDeviceId), QStringLiteral("&after=2026-02-28+10:00:00"));
    // 300 steps of 100 ms make 30 seconds on the test's clock, longer than the 20.4 seconds in
    // which a failing entry goes through all five sends.
    for (int i = 0; i < 300; ++i) {
        m_now += 100;
        a.pump();
    }
    // Real time for a second request to arrive, had one been sent; without the wait the count
    // could be read too early.
    QTest::qWait(300);
    QCOMPARE(m_demo->service.requestsTo(QStringLiteral("Device/101")).size(), 1);
    QCOMPARE(a.queued(), 1);
    a.queueClear();
}

// Equal requests are not merged. One pump sends both, and their different ids let each reply take
// off its own entry.
void TestMainWindowQueue::sameArgumentsTwoEntries()
{
    MainWindowTestAccess &a = *m_demo->access;
    Device *device = a.store()->devices.deviceWithId(DemoOrganisation::climateDeviceId);
    a.deviceRequest(device, QStringLiteral("&after=2026-02-28+10:00:00"));
    a.deviceRequest(device, QStringLiteral("&after=2026-02-28+10:00:00"));
    QCOMPARE(a.queued(), 2);
    a.pump();
    QTRY_COMPARE(m_demo->service.requestsTo(QStringLiteral("Device/101")).size(), 2);
    QList<FakeRequest> const sent = m_demo->service.requestsTo(QStringLiteral("Device/101"));
    QVERIFY(sent.at(0).header("X-Request-ID") != sent.at(1).header("X-Request-ID"));
    QTRY_COMPARE(a.queued(), 0);
}

void TestMainWindowQueue::clearedQueueSendsNothing()
{
    MainWindowTestAccess &a = *m_demo->access;
    a.deviceRequest(a.store()->devices.deviceWithId(DemoOrganisation::climateDeviceId), QStringLiteral("&after=2026-02-28+10:00:00"));
    a.queueClear();
    a.pump();
    // A request would reach the service only through the event loop, so its absence counts only
    // after some waiting.
    QTest::qWait(200);
    QCOMPARE(m_demo->service.requestsTo(QStringLiteral("Device/.*")).size(), 0);
}

// An output position the transformation no longer has: no request with
// "&channel=-1", and the entry does not stay behind.
void TestMainWindowQueue::unresolvedOutputSendsNothing()
{
    MainWindowTestAccess &a = *m_demo->access;
    DeviceTransformation *t = a.store()->deviceTransformations.deviceTransformationWithId(401);
    QVERIFY(t);
    // Positions run from 0 to channelCount() - 1, so this one is past the end whatever the count
    // is.
    a.transformationRequest(t, t->channelCount() + 3, QStringLiteral("&after=2026-02-28+10:00:00"));
    QCOMPARE(a.queued(), 1);
    a.pump();
    QTest::qWait(300);
    QVERIFY(m_demo->service.requestsTo(QStringLiteral("DeviceTransformation/401")).isEmpty());
    // The entry was still counted before the pump, so it is the pump that drops it.
    QCOMPARE(a.queued(), 0);
}

void TestMainWindowQueue::inflation_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("one section") << QByteArray("<a>" + compressed("abc") + "</a>") << QByteArray("<a>abc</a>");
    QTest::newRow("two in order") << QByteArray(compressed("<b/>") + "x" + compressed("<c/>")) << QByteArray("<b/>x<c/>");
    QTest::newRow("empty section vanishes") << QByteArray("<a><![CDATA[]]></a>") << QByteArray("<a></a>");
    QTest::newRow("undecodable section vanishes") << QByteArray("<a><![CDATA[not base64 !]]>z</a>") << QByteArray("<a>z</a>");
    // The complete section gives "1"; the opened one has no end mark and stays as it is, opening
    // mark and Base64 included.
    QTest::newRow("unterminated stops inflating")
        << QByteArray(compressed("1") + "<![CDATA[" + qCompress("2").toBase64())
        << QByteArray("1<![CDATA[" + qCompress("2").toBase64());
    // A section inside inflated text is inflated in its turn; the sections
    // after it are still inflated too.
    QTest::newRow("section inside inflated text")
        << QByteArray(compressed("<x>" + compressed("in") + "</x>") + "<![CDATA[]]>" + compressed("<y/>"))
        << QByteArray("<x>in</x><y/>");
    // The outer section opens into two more, which give "<p/>" and "<q/>"; reading then goes on
    // behind it and still reaches "<r/>".
    QTest::newRow("two nested, then one")
        << QByteArray(compressed(compressed("<p/>") + compressed("<q/>")) + compressed("<r/>"))
        << QByteArray("<p/><q/><r/>");
    QTest::newRow("none") << QByteArray("<a>plain</a>") << QByteArray("<a>plain</a>");
}

void TestMainWindowQueue::inflation()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, expected);
    QCOMPARE(MainWindow::inflateSections(body), expected);
}

// A server error shows its Error element; the entry stays and goes again,
// as after any failure.
void TestMainWindowQueue::serverErrorIsShownAndKeepsEntry()
{
    MainWindowTestAccess &a = *m_demo->access;
    m_demo->service.setFault(QStringLiteral("/v1/demo/Device/.*"), FakeFault{FakeFault::ServerError, 0, 1});
    Device *device = a.store()->devices.deviceWithId(DemoOrganisation::climateDeviceId);
    int const shownBefore = m_demo->script.shown().size();
    // The Error element is shown; it does not make the reply unreadable.
    a.deviceRequest(device, QStringLiteral("&after=2026-02-28+10:00:00"));
    a.pump();
    QTRY_COMPARE(m_demo->script.shown().size(), shownBefore + 1);
    Prompt::Shown const box = m_demo->script.shown().last();
    QCOMPARE(box.kind, Prompt::Kind::Critical);
    QCOMPARE(box.title, QStringLiteral("Quorvane Webservice Error"));
    // The path of the error follows the message on a line of its own, in the form "(@ path)".
    QVERIFY2(box.text.contains(QLatin1String("\n(@ ")) && box.text.endsWith(QLatin1Char(')')), qPrintable(box.text));
    // The box can be up before the reply is finished with, so the end of the send is awaited
    // separately.
    QTRY_VERIFY(!a.firstInFlight());
    QCOMPARE(a.queued(), 1);
    // Just past the two seconds that follow a first failed send, as in the resend schedule above.
    m_now += 2100;
    a.pump();
    QTRY_COMPARE(a.queued(), 0);
    QCOMPARE(m_demo->service.requestsTo(QStringLiteral("Device/101")).size(), 2);
}

void TestMainWindowQueue::debugElementKeepsReading()
{
    MainWindowTestAccess &a = *m_demo->access;
    DeviceTransformation *t = a.store()->deviceTransformations.deviceTransformationWithId(401);
    DeviceTransformationChannel *channel = t->channel(0);
    // Empties the channel, so that the comparison at the end sees nothing but the two values read
    // here.
    channel->clearData(QDateTime(), QDateTime());
    // read() works through the text before it returns, so the message has to be announced first.
    // The inner quotes are those qDebug() puts around a QString.
    QTest::ignoreMessage(QtDebugMsg, "MainWindow::parseElement - Debug - Message: \"slow query\" @ \"/v1/x\"");
    QVERIFY(a.read("<R><DeviceTransformationChannelValues DeviceTransformationId=\"401\" DeviceTransformationChannelId=\"0\""
                   " GetDateTime=\"2026-02-28 11:30:00\">"
                   "<DeviceTransformationChannelValue DateTime=\"2026-02-28 11:00:00\" Value=\"1\"/>"
                   "<Debug Message=\"slow query\" Path=\"/v1/x\"/>"
                   "<DeviceTransformationChannelValue DateTime=\"2026-02-28 11:05:00\" Value=\"2\"/>"
                   "</DeviceTransformationChannelValues></R>"));
    // The second value stands behind the Debug element, so it would be missing if that element
    // ended the list.
    QCOMPARE(channel->values, (QVector<double>{1, 2}));
}

// Element names count with their case: "error" brings up no box as "Error" would, and the unknown
// names do not make the reply unreadable.
void TestMainWindowQueue::upperCaseMismatchIsSkipped()
{
    MainWindowTestAccess &a = *m_demo->access;
    int const shownBefore = m_demo->script.shown().size();
    QVERIFY(a.read("<R><error Message=\"m\" Path=\"p\"/><devicemeasurements Id=\"999999\"/></R>"));
    QCOMPARE(m_demo->script.shown().size(), shownBefore);
}

// The class is declared in a .cpp file, so the moc output for it is included below, after the full
// declaration.
QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestMainWindowQueue)
#include "test_mainwindow_queue.moc"
