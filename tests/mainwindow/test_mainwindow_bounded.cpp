#include "clock.h"
#include "demowindow.h"
#include "device.h"
#include "logindialog.h"
#include "residentmemory.h"
#include "servicecall.h"
#include "stallwatch.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

// What a broken server or network can send, over real sockets: a body
// without end (fast or dripping), a compressed section past the limit, deep
// nesting in a store reply, and replies in UTF-16. No reply may grow memory
// without bound, freeze the window, leave a slow load unsaid, or be misread.
class TestMainWindowBounded : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void endlessCatalogueReplyFailsAtTheLimit();
    void endlessValueReplyFailsAtTheLimit();
    void slowLoadIsToldInTheStatusBar();
    void compressedSectionPastTheLimitIsNotRead_data();
    void compressedSectionPastTheLimitIsNotRead();
    void deepNestingDoesNotFreezeTheLoad_data();
    void deepNestingDoesNotFreezeTheLoad();
    void utf16CatalogueReplyLoads();
    void utf16ValueReplyIsMerged();
    void largeReplyOfNoCollectionKeepsTheWindowResponding_data();
    void largeReplyOfNoCollectionKeepsTheWindowResponding();

private:
    MainWindowTestAccess &a() { return *m_demo->access; }
    Device *climate() { return a().store()->devices.deviceWithId(DemoOrganisation::climateDeviceId); }
    // The window made without a remembered log-in; logged in through the
    // dialog, so that faults set before apply to the catalogue load.
    bool startAndLogIn();
    bool startWithPumpByHand();
    void pump(qint64 stepMs = 100);
    QStringList boxTexts() const;

    std::unique_ptr<DemoWindow> m_demo;
    qint64 m_now = 0;
};

namespace {
QString const range = QStringLiteral("&from=2026-02-27+00:00:00&till=2026-02-28+00:00:00");

}

void TestMainWindowBounded::init()
{
    m_now = QDateTime::currentMSecsSinceEpoch();
    m_demo = std::make_unique<DemoWindow>();
}

void TestMainWindowBounded::cleanup()
{
    Clock::setSource({});
    ServiceCall::setTransferTimeoutForTests(0);
    ServiceCall::setReplyLimitForTests(0);
    m_demo.reset();
}

bool TestMainWindowBounded::startAndLogIn()
{
    if (!m_demo->start(false))
        return false;
    m_demo->script.answer(QDialog::Accepted);  // the first of the accounts
    LogInDialog *dialog = a().logInDialog();
    dialog->m_emailLineEdit->setText(DemoOrganisation::defaultLogIn().email);
    dialog->m_passwordLineEdit->setText(DemoOrganisation::defaultLogIn().password);
    dialog->findChild<QPushButton *>(QStringLiteral("m_logInPushButton"))->click();
    return true;
}

bool TestMainWindowBounded::startWithPumpByHand()
{
    return m_demo->startWithPumpByHand(&m_now);
}

void TestMainWindowBounded::pump(qint64 stepMs)
{
    m_now += stepMs;
    a().pump();
}

QStringList TestMainWindowBounded::boxTexts() const
{
    return m_demo->boxTexts();
}

// The Channels reply streams without end at log-in: it is ended at the
// limit, and the load fails with that reason, long before the stream stops.
void TestMainWindowBounded::endlessCatalogueReplyFailsAtTheLimit()
{
    ServiceCall::setReplyLimitForTests(4 * 1024 * 1024);
    FakeFault stream{FakeFault::Stream, 1, -1};
    stream.chunkBytes = 256 * 1024;
    stream.forMs = 15000;
    m_demo->service.setFault(QStringLiteral("/v1/demo/Channels"), stream);
    qint64 const before = residentBytes();
    QVERIFY(startAndLogIn());
    m_demo->script.answer(QMessageBox::Cancel);
    QString const expected = QStringLiteral(
        "The configuration of the organisation could not be loaded completely: a reply could not be used (The reply "
        "of the service is larger than the client accepts (4 MiB).).\n\nLoad it again?");
    QTRY_VERIFY2_WITH_TIMEOUT(boxTexts().contains(expected), qPrintable(boxTexts().join(QLatin1Char('\n'))), 10000);
    QVERIFY2(residentBytes() - before < 160 * 1024 * 1024, QByteArray::number(residentBytes() - before));
}

// A queued device-value request answered by an endless stream: ended at
// the limit, nothing merged.
void TestMainWindowBounded::endlessValueReplyFailsAtTheLimit()
{
    QVERIFY(startWithPumpByHand());
    ServiceCall::setReplyLimitForTests(4 * 1024 * 1024);
    FakeFault stream{FakeFault::Stream, 1, 1};
    stream.chunkBytes = 256 * 1024;
    stream.forMs = 15000;
    m_demo->service.setFault(QStringLiteral("/v1/demo/Device/101"), stream);
    qint64 const before = residentBytes();
    QElapsedTimer clock;
    clock.start();
    a().deviceRequest(climate(), range);
    pump();
    QTRY_VERIFY_WITH_TIMEOUT(!a().firstInFlight(), 10000);
    QVERIFY2(clock.elapsed() < 8000, QByteArray::number(clock.elapsed()));
    QVERIFY2(residentBytes() - before < 160 * 1024 * 1024, QByteArray::number(residentBytes() - before));
    QVERIFY(climate()->dateTimes.isEmpty());
    // Failed like any failed reply: it goes again, and the next is answered.
    QCOMPARE(a().queued(), 1);
    pump(2100);
    QTRY_COMPARE(a().queued(), 0);
    QVERIFY(!climate()->dateTimes.isEmpty());
}

// The Channels reply drips, never idle for the idle time: no deadline
// ends it, but the status bar says what is loading and how much came, and
// the user can log out.
void TestMainWindowBounded::slowLoadIsToldInTheStatusBar()
{
    ServiceCall::setTransferTimeoutForTests(1500);
    FakeFault drip{FakeFault::Stream, 250, -1};
    drip.chunkBytes = 16;
    drip.forMs = 20000;
    m_demo->service.setFault(QStringLiteral("/v1/demo/Channels"), drip);
    QVERIFY(startAndLogIn());
    QStatusBar *bar = m_demo->window->statusBar();
    QString const start = QStringLiteral("Still loading the configuration of the organisation: 15 of 16 replies in; "
                                         "waiting for Channels, ");
    QTRY_VERIFY_WITH_TIMEOUT(bar->currentMessage().startsWith(start), 5000);
    QVERIFY2(bar->currentMessage().endsWith(QLatin1String(" received so far.")), qPrintable(bar->currentMessage()));
    // The amount grows as the drip goes on.
    QString const first = bar->currentMessage();
    QTRY_VERIFY_WITH_TIMEOUT(bar->currentMessage() != first && bar->currentMessage().startsWith(start), 5000);
    QVERIFY(boxTexts().isEmpty());
    a().logOut();
    QTRY_VERIFY(!bar->currentMessage().startsWith(QLatin1String("Still loading")));
    QTest::qWait(2000);
    QVERIFY(!bar->currentMessage().startsWith(QLatin1String("Still loading")));
    QVERIFY(boxTexts().isEmpty());
}

void TestMainWindowBounded::compressedSectionPastTheLimitIsNotRead_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("merged");
    QTest::newRow("within the limit") << qint64(8 * 1024 * 1024) << true;
    QTest::newRow("past the limit") << qint64(1024 * 1024) << false;
}

// A value reply of a few kilobytes whose section inflates to 2 MB: past the
// limit its declared length stops it before it is inflated, nothing is
// merged and the request is not sent again (the service answered).
void TestMainWindowBounded::compressedSectionPastTheLimitIsNotRead()
{
    QFETCH(qint64, limit);
    QFETCH(bool, merged);
    QVERIFY(startWithPumpByHand());
    ServiceCall::setReplyLimitForTests(limit);
    m_demo->service.on("GET", QStringLiteral("Device/101"), [](FakeRequest const &, QRegularExpressionMatch const &) {
        QByteArray xml = "<DeviceMeasurements Id=\"101\">";
        QDateTime const start(QDate(2026, 2, 27), QTime(0, 0), Qt::UTC);
        for (int i = 0; xml.size() < 2 * 1024 * 1024; ++i)
            xml += "<DeviceMeasurement DateTime=\"" + start.addSecs(i).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8()
                + "\"><DeviceChannelValue Id=\"1\" Value=\"20.5\"></DeviceChannelValue></DeviceMeasurement>";
        xml += "</DeviceMeasurements>";
        return FakeService::ok(FakeService::prologue() + FakeService::compressedSection(xml) + "</QuorvaneReply>");
    });
    int const shownBefore = m_demo->script.shown().size();
    a().deviceRequest(climate(), range);
    pump();
    QTRY_VERIFY(!a().firstInFlight());
    QTRY_COMPARE(a().queued(), 0);
    QCOMPARE(!climate()->dateTimes.isEmpty(), merged);
    pump(2100);
    QTest::qWait(300);
    QCOMPARE(m_demo->service.requestsTo(QStringLiteral("Device/101")).size(), 1);
    QCOMPARE(m_demo->script.shown().size(), shownBefore);
}

void TestMainWindowBounded::deepNestingDoesNotFreezeTheLoad_data()
{
    QTest::addColumn<QString>("resource");
    QTest::newRow("catalogue: Channels") << QStringLiteral("Channels");
    QTest::newRow("setup load: SetupDevices") << QStringLiteral("SetupDevices");
}

// A 700 KB reply with 100,000 nested unknown elements before its records:
// the records load as from the plain reply, and the window does not stand
// still for long (it took seconds when every element searched the path).
void TestMainWindowBounded::deepNestingDoesNotFreezeTheLoad()
{
    QFETCH(QString, resource);
    FakeService &service = m_demo->service;
    service.on("GET", resource, [&service, resource](FakeRequest const &r, QRegularExpressionMatch const &) {
        bool ok = false;
        int setupId = r.queryValue(QStringLiteral("setup_id")).toInt(&ok);
        QByteArray content = QByteArray("<u>").repeated(100000) + QByteArray("</u>").repeated(100000);
        content += '<' + resource.toUtf8() + '>';
        for (FakeOrganisation::Record const &record : service.organisation.records(resource, ok ? setupId : -1))
            content += record.xml.toUtf8();
        content += "</" + resource.toUtf8() + '>';
        return FakeService::ok(FakeService::reply(FakeService::wrapperName(resource, "GET", false), content));
    });
    StallWatch watch;
    QVERIFY(m_demo->start());
    QVERIFY(boxTexts().isEmpty());
    SettingsDialog *store = a().store();
    if (resource == QLatin1String("Channels"))
        QCOMPARE(store->channels.items.size(), service.organisation.records(resource).size());
    else
        QCOMPARE(store->setupDevices.items.size(), service.organisation.records(resource, a().currentSetupId()).size());
    QVERIFY(!store->channels.items.isEmpty());
    QVERIFY2(watch.longestBusyMs() < 1500,
             QByteArray::number(watch.longestBusyMs()) + " ms busy, " + QByteArray::number(watch.longestMs()) + " ms still");
}

// A well-formed catalogue reply in UTF-16 with its mark loads like the
// UTF-8 one; it is not "none of the collections asked for".
void TestMainWindowBounded::utf16CatalogueReplyLoads()
{
    m_demo->service.setFault(QStringLiteral("/v1/demo/(Channels|DeviceTypes)"), FakeFault{FakeFault::Utf16, 0, -1});
    QVERIFY(m_demo->start());
    QVERIFY2(boxTexts().isEmpty(), qPrintable(boxTexts().join(QLatin1Char('\n'))));
    QCOMPARE(a().store()->channels.items.size(), m_demo->service.organisation.records(QStringLiteral("Channels")).size());
    QCOMPARE(a().store()->deviceTypes.items.size(),
             m_demo->service.organisation.records(QStringLiteral("DeviceTypes")).size());
}

// A well-formed value reply in UTF-16: its samples are merged and it is
// not sent again.
void TestMainWindowBounded::utf16ValueReplyIsMerged()
{
    QVERIFY(startWithPumpByHand());
    m_demo->service.setFault(QStringLiteral("/v1/demo/Device/101"), FakeFault{FakeFault::Utf16, 0, -1});
    a().deviceRequest(climate(), range);
    pump();
    QTRY_COMPARE(a().queued(), 0);
    QVERIFY(!climate()->dateTimes.isEmpty());
    pump(2100);
    QTest::qWait(300);
    QCOMPARE(m_demo->service.requestsTo(QStringLiteral("Device/101")).size(), 1);
}

// A catalogue reply at log-in that holds three million elements of no
// collection asked for: told as such, without the window standing still
// while the reply is looked through.
void TestMainWindowBounded::largeReplyOfNoCollectionKeepsTheWindowResponding_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("error");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QString>("told");
    QByteArray const error = "<Error Message=\"The database is busy\" Path=\"/Channels\"/>";
    QByteArray const mute = "<Error Path=\"/Channels\"/>";
    QString const quoted = QStringLiteral("the service answered: The database is busy (@ /Channels)");
    QTest::newRow("answered") << 200 << QByteArray() << QByteArray() << QByteArray()
                              << QStringLiteral("a reply (HTTP status 200) holds none of the collections asked for");
    QTest::newRow("its Error element last") << 200 << QByteArray() << error << QByteArray() << quoted;
    QTest::newRow("refused, its Error element last") << 400 << QByteArray() << error << QByteArray() << quoted;
    QTest::newRow("failed, its Error element last") << 500 << QByteArray() << error << QByteArray() << quoted;
    QTest::newRow("failed, no Error element") << 500 << QByteArray() << QByteArray() << QByteArray()
                                              << QStringLiteral("a reply (HTTP status 500) holds none of the collections asked for");
    // The first Error element says nothing: the one that does is quoted.
    QTest::newRow("an Error element without a message first, one with it last")
        << 200 << mute << error << QByteArray() << quoted;
    // One in a comment or a section is no element: not quoted.
    QTest::newRow("an Error element without a message first, one in a comment and a section, one with it last")
        << 200
        << (mute + "<!-- <Error Message=\"Not this one\"/> --><![CDATA[<Error Message=\"Nor this one\"/>]]>")
        << error << QByteArray() << quoted;
    QTest::newRow("in windows-1252, its Error element last")
        << 200 << QByteArray() << QByteArray("<Error Message=\"Die Datenbank ist \xFC" "berlastet\" Path=\"/Channels\"/>")
        << QByteArray("windows-1252")
        << QStringLiteral("the service answered: Die Datenbank ist \u00FCberlastet (@ /Channels)");
}

// A large reply at log-in that holds none of the collections asked for: the
// box quotes the service's Error element where there is one, and the window
// goes on meanwhile (the body was read through again for one).
void TestMainWindowBounded::largeReplyOfNoCollectionKeepsTheWindowResponding()
{
    QFETCH(int, status);
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, error);
    QFETCH(QByteArray, encoding);
    QFETCH(QString, told);
    QByteArray body = FakeService::prologue();
    if (!encoding.isEmpty())
        body.replace("utf-8", encoding);
    body += first;
    body += FakeService::unknownElements(3000000);
    body += error;
    body += "</QuorvaneReply>";
    QVERIFY(startAndLogIn());
    m_demo->service.on("GET", QStringLiteral("Channels"), [&](FakeRequest const &, QRegularExpressionMatch const &) {
        return FakeResponse{status, body, {}};
    });
    m_demo->script.answer(QMessageBox::Cancel);
    StallWatch watch;
    QString const expected = QStringLiteral("The configuration of the organisation could not be loaded completely: ")
        + told + QStringLiteral(".\n\nLoad it again?");
    QTRY_VERIFY2_WITH_TIMEOUT(boxTexts().contains(expected), qPrintable(boxTexts().join(QLatin1Char('\n'))), 30000);
    qint64 const busy = watch.longestBusyMs();
    qDebug().noquote() << QStringLiteral("a reply of no collection: longest busy %1 ms").arg(busy);
    QVERIFY2(busy < 1000, QByteArray::number(busy) + " ms busy");
}

QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestMainWindowBounded)
#include "test_mainwindow_bounded.moc"
