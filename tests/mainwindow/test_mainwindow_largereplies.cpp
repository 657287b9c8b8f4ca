#include "channel.h"
#include "clock.h"
#include "demowindow.h"
#include "device.h"
#include "devicetype.h"
#include "largevaluereply.h"
#include "logindialog.h"
#include "residentmemory.h"
#include "servicecall.h"
#include "settingsdialog.h"
#include "settingspage.h"
#include "setupremoval.h"
#include "stallwatch.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

// Replies within the limit that are large, over real sockets: a value reply
// whose section inflates to a hundred megabytes is read while the window
// goes on, in turn with the replies that come meanwhile; a load of many
// large replies has one budget for all of them together.
class TestMainWindowLargeReplies : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void largeValueReplyKeepsTheWindowResponding_data();
    void largeValueReplyKeepsTheWindowResponding();
    void brokenSectionMergesNothing_data();
    void brokenSectionMergesNothing();
    void replyArrivingMeanwhileWaitsItsTurn();
    void logOutWhileALargeReplyIsRead();
    void recordRemovedWhileItsReplyIsRead_data();
    void recordRemovedWhileItsReplyIsRead();
    void oneLoadHasOneBudget_data();
    void oneLoadHasOneBudget();
    void loadOfLargeRepliesKeepsTheWindowResponding_data();
    void loadOfLargeRepliesKeepsTheWindowResponding();
    void oneLargeListKeepsTheWindowResponding_data();
    void oneLargeListKeepsTheWindowResponding();
    void oneLargeRecordKeepsTheWindowResponding_data();
    void oneLargeRecordKeepsTheWindowResponding();
    void largeReloadKeepsTheWindowResponding();
    void largeWriteAnswerKeepsTheWindowResponding();
    void loadEndedWhileItIsRead_data();
    void loadEndedWhileItIsRead();
    void setupDialogReadWaitsForTheLoadRead();
    void storeReplyArrivingWhileALoadIsReadWaitsItsTurn();

private:
    MainWindowTestAccess &a() { return *m_demo->access; }
    Device *climate() { return a().store()->devices.deviceWithId(DemoOrganisation::climateDeviceId); }
    bool startWithPumpByHand();
    void pump(qint64 stepMs = 100);
    QStringList boxTexts() const;
    // The value reply of `megabytes` inflated, served for the climate device;
    // `nested`: its section inside another one, compressed in its turn.
    void serveLargeReply(int megabytes, int *samples, bool nested = false);
    // The GET lists of a load (the catalogue's, or the setup's of setupId)
    // as the service holds them, each padded to replyBytes, made now and
    // served as they stand.
    void servePaddedLoad(bool catalogue, int setupId, qint64 replyBytes);
    // The list of the resource as the service holds it, and `extra` copies
    // of its first record with Ids from firstId on and names of their own.
    // Names in no order: each copy's name starts with a number scattered
    // over the list.
    void serveLongList(QString const &resource, int setupId, int extra, int firstId, bool scattered = false);
    // Logs in by hand: the catalogue load starts.
    void logInByHand();
    // Chooses the other of the two demo setups: its load starts. Its id.
    int chooseOtherSetup();
    // Every record the service holds of those resources is in the store.
    QString missingRecords(QStringList const &resources, int setupId);

    std::unique_ptr<DemoWindow> m_demo;
    qint64 m_now = 0;
};

namespace {
QString const range = QStringLiteral("&from=2020-01-01+00:00:00&till=2021-01-01+00:00:00");
qint64 const MiB = 1024 * 1024;
}

void TestMainWindowLargeReplies::init()
{
    m_now = QDateTime::currentMSecsSinceEpoch();
    m_demo = std::make_unique<DemoWindow>();
}

void TestMainWindowLargeReplies::cleanup()
{
    Clock::setSource({});
    ServiceCall::setReplyLimitForTests(0);
    m_demo.reset();
}

bool TestMainWindowLargeReplies::startWithPumpByHand()
{
    return m_demo->startWithPumpByHand(&m_now);
}

void TestMainWindowLargeReplies::pump(qint64 stepMs)
{
    m_now += stepMs;
    a().pump();
}

QStringList TestMainWindowLargeReplies::boxTexts() const
{
    return m_demo->boxTexts();
}

void TestMainWindowLargeReplies::serveLargeReply(int megabytes, int *samples, bool nested)
{
    QByteArray const xml = largeValueReplyXml(DemoOrganisation::climateDeviceId,
                                              {DemoOrganisation::temperatureChannelId}, megabytes * MiB, samples);
    QByteArray section = nested ? "<![CDATA[" + qCompress(xml, 9).toBase64() + "]]>" : largeCompressedSection(xml);
    if (nested) {
        // The outer section is small, whatever the inner one holds.
        QVERIFY2(section.size() < 4 * MiB, QByteArray::number(section.size()));
        section = "<![CDATA[" + qCompress(section).toBase64() + "]]>";
    }
    QByteArray const body = FakeService::prologue() + section + "</QuorvaneReply>";
    m_demo->service.on("GET", QStringLiteral("Device/101"), [body](FakeRequest const &, QRegularExpressionMatch const &) {
        return FakeService::ok(body);
    });
}

void TestMainWindowLargeReplies::largeValueReplyKeepsTheWindowResponding_data()
{
    QTest::addColumn<int>("megabytes");
    QTest::addColumn<bool>("nested");
    QTest::newRow("section of 8 MB") << 8 << false;
    QTest::newRow("section of 120 MB") << 120 << false;
    QTest::newRow("small section holding one of 120 MB") << 120 << true;
}

// A queued value reply whose one section inflates to the size of the row:
// every sample is merged, the window never stands still for long (it did
// for seconds while the whole section was inflated and parsed at once, and
// still did when a small section held the large one), and the reply costs
// far less than its inflated text (the whole of which was held).
void TestMainWindowLargeReplies::largeValueReplyKeepsTheWindowResponding()
{
    QFETCH(int, megabytes);
    QFETCH(bool, nested);
    QVERIFY(startWithPumpByHand());
    int samples = 0;
    serveLargeReply(megabytes, &samples, nested);
    if (QTest::currentTestFailed())
        return;
    qint64 const before = residentBytes();
    qint64 peak = 0;
    StallWatch watch;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&peak, before] { peak = qMax(peak, residentBytes() - before); });
    sampler.start(20);
    a().deviceRequest(climate(), range, false);
    pump();
    QTRY_VERIFY_WITH_TIMEOUT(climate()->dateTimes.size() == samples, 60000);
    QCOMPARE(a().queued(), 0);
    peak = qMax(peak, residentBytes() - before);
    QVERIFY2(watch.longestBusyMs() < 1000,
             QByteArray::number(watch.longestBusyMs()) + " ms busy, " + QByteArray::number(watch.longestMs()) + " ms still");
    // What the reply costs at its peak is the samples, in the chunk read and
    // the cache it is merged into (some 64 bytes each): 69 MiB for the
    // 120 MB rows, where the whole text took 120 MB more.
    QVERIFY2(peak < qint64(samples) * 64 + 48 * MiB, QByteArray::number(peak / MiB) + " MiB");
    QCOMPARE(climate()->dateTimes.first(), QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    QVERIFY(boxTexts().isEmpty());
}

void TestMainWindowLargeReplies::brokenSectionMergesNothing_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<bool>("overLimit");
    QTest::addColumn<int>("samples");  // the reply's, none merged
    int samples = 0;
    QByteArray const xml = largeValueReplyXml(DemoOrganisation::climateDeviceId,
                                              {DemoOrganisation::temperatureChannelId}, 24 * MiB, &samples);
    QByteArray const packed = qCompress(xml, 1);
    auto sectionOf = [](QByteArray const &compressed) { return "<![CDATA[" + compressed.toBase64() + "]]>"; };
    // Samples are read, then a section inside the text declares more than
    // the 8 MiB the client accepts in this test.
    QByteArray const head = xml.left(xml.indexOf("</DeviceMeasurement>", 4 * int(MiB)) + 20);
    QByteArray const past = qCompress(QByteArray(int(10 * MiB), ' '));
    QTest::newRow("section inside inflated text past the limit")
        << sectionOf(qCompress(head + sectionOf(past) + "</DeviceMeasurements>")) << true << samples;
    // A stream that breaks after much of it was read.
    QTest::newRow("stream cut in the middle") << sectionOf(packed.left(packed.size() * 3 / 5)) << false << samples;
    QByteArray corrupt = packed;
    for (int i = packed.size() * 3 / 5; i < packed.size() * 3 / 5 + 64; ++i)
        corrupt[i] = char(corrupt[i] ^ 0x33);
    QTest::newRow("stream corrupt in the middle") << sectionOf(corrupt) << false << samples;
}

// A value reply whose section shows only as it is read that it passes the
// limit, or whose stream breaks in the middle: the read fails, nothing of
// the reply is merged, the failure is told as for any unreadable reply and
// the next reply is read as usual.
void TestMainWindowLargeReplies::brokenSectionMergesNothing()
{
    QFETCH(QByteArray, section);
    QFETCH(bool, overLimit);
    QFETCH(int, samples);
    QVERIFY(samples > 0);
    ServiceCall::setReplyLimitForTests(overLimit ? 8 * MiB : 0);
    QVERIFY(startWithPumpByHand());
    QByteArray const body = FakeService::prologue() + section + "</QuorvaneReply>";
    QByteArray const small = FakeService::prologue()
        + "<DeviceMeasurements Id=\"101\"><DeviceMeasurement DateTime=\"2026-02-27 12:00:00\">"
          "<DeviceChannelValue Id=\"1\" Value=\"7.25\"/></DeviceMeasurement></DeviceMeasurements></QuorvaneReply>";
    m_demo->service.on("GET", QStringLiteral("Device/101"), [body, small](FakeRequest const &r, QRegularExpressionMatch const &) {
        return FakeService::ok(r.queryValue(QStringLiteral("from")).startsWith(QLatin1String("2020-01-01")) ? body
                                                                                                          : small);
    });
    if (overLimit)
        QTest::ignoreMessage(QtDebugMsg, "MainWindow::readReplyBody - a compressed section passes the limit of 8388608 "
                                         "bytes; the reply is not read");
    QTest::ignoreMessage(QtDebugMsg, "MainWindow::networkReply - problem parsing the reply");
    a().deviceRequest(climate(), range, false);
    pump();
    // Answered (its entry leaves the queue) and read to where it failed.
    QTRY_VERIFY_WITH_TIMEOUT(a().queued() == 0 && !a().replyReading(), 60000);
    QTest::qWait(100);
    QVERIFY2(climate()->dateTimes.isEmpty(), QByteArray::number(climate()->dateTimes.size()));
    QVERIFY2(boxTexts().isEmpty(), qPrintable(boxTexts().join(QLatin1Char('\n'))));
    // The window goes on with the next reply.
    a().deviceRequest(climate(), QStringLiteral("&from=2026-02-27+00:00:00&till=2026-02-28+00:00:00"), false);
    pump();
    QTRY_VERIFY_WITH_TIMEOUT(climate()->dateTimes.contains(QDateTime(QDate(2026, 2, 27), QTime(12, 0))), 30000);
    QCOMPARE(climate()->dateTimes.size(), 1);
}

// A second value reply that arrives while a large one is read is read
// after it, never in the middle of it.
void TestMainWindowLargeReplies::replyArrivingMeanwhileWaitsItsTurn()
{
    QVERIFY(startWithPumpByHand());
    int samples = 0;
    QByteArray const xml = largeValueReplyXml(DemoOrganisation::climateDeviceId,
                                              {DemoOrganisation::temperatureChannelId}, 80 * MiB, &samples);
    QByteArray const large = FakeService::prologue() + largeCompressedSection(xml) + "</QuorvaneReply>";
    QByteArray const small = FakeService::prologue()
        + "<DeviceMeasurements Id=\"101\"><DeviceMeasurement DateTime=\"2026-02-27 12:00:00\">"
          "<DeviceChannelValue Id=\"1\" Value=\"7.25\"/></DeviceMeasurement></DeviceMeasurements></QuorvaneReply>";
    QByteArray const none = FakeService::prologue() + "<DeviceMeasurements Id=\"101\"></DeviceMeasurements></QuorvaneReply>";
    // Other requests the window sends meanwhile get nothing.
    m_demo->service.on("GET", QStringLiteral("Device/101"), [large, small, none](FakeRequest const &r, QRegularExpressionMatch const &) {
        QString const from = r.queryValue(QStringLiteral("from"));
        return FakeService::ok(from.startsWith(QLatin1String("2020-01-01")) ? large
                               : from.startsWith(QLatin1String("2026-02-27")) ? small : none);
    });
    QDateTime const late(QDate(2026, 2, 27), QTime(12, 0));
    a().deviceRequest(climate(), range, false);
    pump();
    QTRY_VERIFY_WITH_TIMEOUT(a().replyReading(), 30000);
    a().deviceRequest(climate(), QStringLiteral("&from=2026-02-27+00:00:00&till=2026-02-28+00:00:00"), false);
    pump();
    bool sawLateFirst = false;
    bool sawBoth = false;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000 && !sawBoth) {
        QTest::qWait(5);
        bool const hasLate = climate()->dateTimes.contains(late);
        bool const hasLarge = climate()->dateTimes.size() >= samples;
        if (hasLate && !hasLarge)
            sawLateFirst = true;
        sawBoth = hasLate && hasLarge;
    }
    QVERIFY(sawBoth);
    QVERIFY(!sawLateFirst);
    QCOMPARE(climate()->dateTimes.size(), samples + 1);
    QCOMPARE(a().queued(), 0);
}

// The user logs out while a large reply is read: it is read no further,
// nothing of it is merged into what the next log-in shows, and no box.
void TestMainWindowLargeReplies::logOutWhileALargeReplyIsRead()
{
    QVERIFY(startWithPumpByHand());
    int samples = 0;
    serveLargeReply(80, &samples);
    a().deviceRequest(climate(), range, false);
    pump();
    QTRY_VERIFY_WITH_TIMEOUT(a().replyReading(), 30000);
    a().logOut();
    QTRY_VERIFY_WITH_TIMEOUT(!a().replyReading(), 10000);
    QTest::qWait(200);
    QVERIFY(!a().store() || !climate() || climate()->dateTimes.isEmpty());
    QVERIFY2(boxTexts().isEmpty(), qPrintable(boxTexts().join(QLatin1Char('\n'))));
}

void TestMainWindowLargeReplies::recordRemovedWhileItsReplyIsRead_data()
{
    QTest::addColumn<bool>("removed");
    QTest::newRow("kept") << false;
    QTest::newRow("removed in the setup dialog") << true;
}

// A derived channel's large reply is being read when the setup dialog's
// removal of that channel is confirmed, which takes it out of the store
// without a read of the store's own: the reply is read no further and
// nothing is written into the freed record; the next reply is read as usual.
void TestMainWindowLargeReplies::recordRemovedWhileItsReplyIsRead()
{
    QFETCH(bool, removed);
    QVERIFY(startWithPumpByHand());
    int const id = DemoOrganisation::dailyMeanTransformationId;
    DeviceTransformation *derived = a().store()->deviceTransformations.deviceTransformationWithId(id);
    QVERIFY(derived);
    QVERIFY(derived->channelWithId(0));
    int samples = 0;
    QByteArray const xml = largeTransformationReplyXml(id, 0, 40 * MiB, &samples);
    QByteArray const body = FakeService::prologue() + largeCompressedSection(xml) + "</QuorvaneReply>";
    m_demo->service.on("GET", QStringLiteral("DeviceTransformation/%1").arg(id),
                       [body](FakeRequest const &, QRegularExpressionMatch const &) { return FakeService::ok(body); });
    if (removed)
        QTest::ignoreMessage(QtDebugMsg, "MainWindow::networkReply - the reply is read no further: what it is for changed meanwhile");
    a().transformationRequest(derived, 0, range, false);
    pump();
    // Past the chunk's start: the record it writes into is taken.
    QTRY_VERIFY_WITH_TIMEOUT(a().replyReading() && a().readingInside(QStringLiteral("DeviceTransformationChannelValues")),
                             30000);
    if (removed) {
        SetupRemoval::removeFromStore(a().store(), QStringLiteral("DeviceTransformations"), id);
        QVERIFY(!a().store()->deviceTransformations.deviceTransformationWithId(id));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!a().replyReading(), 60000);
    if (!removed) {
        QCOMPARE(derived->channelWithId(0)->dateTimes.size(), samples);
        QCOMPARE(derived->channelWithId(0)->dateTimes.first(), QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    }
    // The window goes on with the next reply.
    QByteArray const small = FakeService::prologue()
        + "<DeviceMeasurements Id=\"101\"><DeviceMeasurement DateTime=\"2026-02-27 12:00:00\">"
          "<DeviceChannelValue Id=\"1\" Value=\"7.25\"/></DeviceMeasurement></DeviceMeasurements></QuorvaneReply>";
    m_demo->service.on("GET", QStringLiteral("Device/101"),
                       [small](FakeRequest const &, QRegularExpressionMatch const &) { return FakeService::ok(small); });
    a().deviceRequest(climate(), QStringLiteral("&from=2026-02-27+00:00:00&till=2026-02-28+00:00:00"), false);
    pump();
    QTRY_VERIFY_WITH_TIMEOUT(climate()->dateTimes.contains(QDateTime(QDate(2026, 2, 27), QTime(12, 0))), 30000);
    QVERIFY2(boxTexts().isEmpty(), qPrintable(boxTexts().join(QLatin1Char('\n'))));
}

void TestMainWindowLargeReplies::oneLoadHasOneBudget_data()
{
    QTest::addColumn<bool>("catalogue");
    QTest::addColumn<int>("share");  // of the limit, per reply, in thousandths
    QTest::addColumn<QString>("expected");
    QString const catalogueFailed = QStringLiteral(
        "The configuration of the organisation could not be loaded completely: a reply could not be used (The "
        "replies of one load are larger together than the client accepts (8 MiB).).\n\nLoad it again?");
    QString const setupFailed = QStringLiteral(
        "The setup could not be loaded completely: a reply could not be used (The replies of one load are larger "
        "together than the client accepts (8 MiB).).\n\nChoose the setup again to load it once more.");
    QTest::newRow("catalogue, each reply just under the limit") << true << 990 << catalogueFailed;
    QTest::newRow("setup, each reply just under the limit") << false << 990 << setupFailed;
    QTest::newRow("catalogue, all together within the limit") << true << 40 << QString();
}

// With the limit lowered to 8 MiB, the replies of one load each padded to
// the share of the row: past the limit together, the load fails and says
// why, and memory does not grow by the sum of them (it loaded, at many
// times the limit); within it, the load loads.
void TestMainWindowLargeReplies::oneLoadHasOneBudget()
{
    QFETCH(bool, catalogue);
    QFETCH(int, share);
    QFETCH(QString, expected);
    qint64 const limit = 8 * MiB;
    ServiceCall::setReplyLimitForTests(limit);
    QStringList const resources = catalogue
        ? QStringList{QStringLiteral("PermissionTypes"), QStringLiteral("Permissions"), QStringLiteral("Notifications"),
                      QStringLiteral("ChannelDataTypes"), QStringLiteral("DeviceTransformationTypes"),
                      QStringLiteral("DeviceCategories"), QStringLiteral("DeviceTypes"), QStringLiteral("Channels"),
                      QStringLiteral("CombinedDeviceChannels"), QStringLiteral("PlantTypes"), QStringLiteral("Setups"),
                      QStringLiteral("ParticleDevices"), QStringLiteral("DataMappings"), QStringLiteral("Integrations"),
                      QStringLiteral("Models")}
        : QStringList{QStringLiteral("Devices"), QStringLiteral("DeviceTransformations"), QStringLiteral("Plants"),
                      QStringLiteral("SetupDevices"), QStringLiteral("SetupPlants"), QStringLiteral("SetupPlantDevices"),
                      QStringLiteral("SetupGateways"), QStringLiteral("SetupNodes"), QStringLiteral("SetupSensors"),
                      QStringLiteral("SetupGatewaySensors"), QStringLiteral("SetupModels"),
                      QStringLiteral("DashboardItems"), QStringLiteral("Dashboards")};
    qint64 const replyBytes = limit * share / 1000;
    FakeService &service = m_demo->service;
    // The padded bodies are made before the memory is measured and served
    // as they stand.
    auto bodies = std::make_shared<QHash<QString, QByteArray>>();
    auto key = [](QString const &resource, int setupId) { return resource + QLatin1Char(' ') + QString::number(setupId); };
    // The records of the resource as the service holds them, in their list
    // element, padded to `bytes` in all.
    auto body = [&service](QString const &resource, int setupId, qint64 bytes) {
        QByteArray content = '<' + resource.toUtf8() + '>';
        for (FakeOrganisation::Record const &record : service.organisation.records(resource, setupId))
            content += record.xml.toUtf8();
        content += "</" + resource.toUtf8() + '>';
        QString const wrapper = FakeService::wrapperName(resource, "GET", false);
        qint64 const padding = bytes - content.size() - FakeService::reply(wrapper, QByteArray()).size() - 7;
        if (padding > 0)
            content += "<!--" + QByteArray(int(padding), 'x') + "-->";
        return FakeService::reply(wrapper, content);
    };
    for (QString const &resource : resources) {
        service.on("GET", resource,
                   [resource, bodies, key, body](FakeRequest const &r, QRegularExpressionMatch const &) {
            bool ok = false;
            int setupId = r.queryValue(QStringLiteral("setup_id")).toInt(&ok);
            setupId = ok ? setupId : -1;
            QByteArray const padded = bodies->value(key(resource, setupId));
            return FakeService::ok(padded.isEmpty() ? body(resource, setupId, 0) : padded);
        });
    }
    auto prebuild = [&](int setupId) {
        for (QString const &resource : resources)
            bodies->insert(key(resource, setupId), body(resource, setupId, replyBytes));
    };
    qint64 before = 0;
    if (catalogue) {
        QVERIFY(m_demo->start(false));
        prebuild(-1);
        before = residentBytes();
        m_demo->script.answer(QDialog::Accepted);  // the first of the accounts
        m_demo->script.answer(QMessageBox::Cancel);
        LogInDialog *dialog = a().logInDialog();
        dialog->m_emailLineEdit->setText(DemoOrganisation::defaultLogIn().email);
        dialog->m_passwordLineEdit->setText(DemoOrganisation::defaultLogIn().password);
        dialog->findChild<QPushButton *>(QStringLiteral("m_logInPushButton"))->click();
    } else {
        QVERIFY(m_demo->start());
        int const other = a().currentSetupId() == DemoOrganisation::greenhouseSetupId
            ? DemoOrganisation::orchardSetupId
            : DemoOrganisation::greenhouseSetupId;
        prebuild(other);
        QTest::qWait(300);
        before = residentBytes();
        QComboBox *chooser = a().ui().m_setupsComboBox;
        QVERIFY(chooser->findData(other) >= 0);
        chooser->setCurrentIndex(chooser->findData(other));
        a().setupActivated();
    }
    qint64 peak = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000) {
        QTest::qWait(20);
        peak = qMax(peak, residentBytes() - before);
        if (!expected.isEmpty() && boxTexts().contains(expected))
            break;
        if (expected.isEmpty() && a().store() && !a().store()->initialLoading && !a().store()->setupLoading)
            break;
    }
    if (expected.isEmpty()) {
        QVERIFY2(boxTexts().isEmpty(), qPrintable(boxTexts().join(QLatin1Char('\n'))));
        QVERIFY(!a().store()->channels.items.isEmpty());
        return;
    }
    QVERIFY2(boxTexts().contains(expected), qPrintable(boxTexts().join(QLatin1Char('\n'))));
    qint64 const all = replyBytes * resources.size();
    // Holding every reply would pass all of them at once; the fake service
    // shares the process, and on a busy machine its socket buffers fill
    // before the load is given up, hence the margin.
    QVERIFY2(peak < all * 3 / 4, QByteArray::number(peak / MiB) + " MiB of " + QByteArray::number(all / MiB));
}

namespace {
QStringList const catalogueResources = {
    QStringLiteral("PermissionTypes"), QStringLiteral("Permissions"), QStringLiteral("Notifications"),
    QStringLiteral("ChannelDataTypes"), QStringLiteral("DeviceTransformationTypes"), QStringLiteral("DeviceCategories"),
    QStringLiteral("DeviceTypes"), QStringLiteral("Channels"), QStringLiteral("CombinedDeviceChannels"),
    QStringLiteral("PlantTypes"), QStringLiteral("Setups"), QStringLiteral("ParticleDevices"),
    QStringLiteral("DataMappings"), QStringLiteral("Integrations"), QStringLiteral("Models")};
QStringList const setupResources = {
    QStringLiteral("Devices"), QStringLiteral("DeviceTransformations"), QStringLiteral("Plants"),
    QStringLiteral("SetupDevices"), QStringLiteral("SetupPlants"), QStringLiteral("SetupPlantDevices"),
    QStringLiteral("SetupGateways"), QStringLiteral("SetupNodes"), QStringLiteral("SetupSensors"),
    QStringLiteral("SetupGatewaySensors"), QStringLiteral("SetupModels"), QStringLiteral("DashboardItems"),
    QStringLiteral("Dashboards")};
} // namespace

void TestMainWindowLargeReplies::servePaddedLoad(bool catalogue, int setupId, qint64 replyBytes)
{
    FakeService &service = m_demo->service;
    // The records of the resource as the service holds them, in their list
    // element, padded to `bytes` in all.
    auto body = [&service](QString const &resource, int setupId, qint64 bytes) {
        QByteArray content = '<' + resource.toUtf8() + '>';
        for (FakeOrganisation::Record const &record : service.organisation.records(resource, setupId))
            content += record.xml.toUtf8();
        content += "</" + resource.toUtf8() + '>';
        QString const wrapper = FakeService::wrapperName(resource, "GET", false);
        qint64 const padding = bytes - content.size() - FakeService::reply(wrapper, QByteArray()).size() - 7;
        if (padding > 0)
            content += "<!--" + QByteArray(int(padding), 'x') + "-->";
        return FakeService::reply(wrapper, content);
    };
    for (QString const &resource : catalogue ? catalogueResources : setupResources) {
        QByteArray const padded = body(resource, setupId, replyBytes);
        service.on("GET", resource, [padded, body, resource, setupId](FakeRequest const &r, QRegularExpressionMatch const &) {
            bool ok = false;
            int asked = r.queryValue(QStringLiteral("setup_id")).toInt(&ok);
            asked = ok ? asked : -1;
            return FakeService::ok(asked == setupId ? padded : body(resource, asked, 0));
        });
    }
}

void TestMainWindowLargeReplies::logInByHand()
{
    m_demo->script.answer(QDialog::Accepted); // the first of the accounts
    LogInDialog *dialog = a().logInDialog();
    dialog->m_emailLineEdit->setText(DemoOrganisation::defaultLogIn().email);
    dialog->m_passwordLineEdit->setText(DemoOrganisation::defaultLogIn().password);
    dialog->findChild<QPushButton *>(QStringLiteral("m_logInPushButton"))->click();
}

int TestMainWindowLargeReplies::chooseOtherSetup()
{
    int const other = a().currentSetupId() == DemoOrganisation::greenhouseSetupId ? DemoOrganisation::orchardSetupId
                                                                                   : DemoOrganisation::greenhouseSetupId;
    QComboBox *chooser = a().ui().m_setupsComboBox;
    chooser->setCurrentIndex(chooser->findData(other));
    a().setupActivated();
    return other;
}

QString TestMainWindowLargeReplies::missingRecords(QStringList const &resources, int setupId)
{
    SettingsDialog *store = a().store();
    if (!store)
        return QStringLiteral("no store");
    // Each list by the name of its resource, as the service names it.
    QHash<QString, std::function<bool(int)>> const held = {
        {QStringLiteral("Channels"), [store](int id) { return store->channels.channelWithId(id) != nullptr; }},
        {QStringLiteral("DeviceTypes"), [store](int id) { return store->deviceTypes.withId(id) != nullptr; }},
        {QStringLiteral("PlantTypes"), [store](int id) { return store->plantTypes.withId(id) != nullptr; }},
        {QStringLiteral("Setups"), [store](int id) { return store->setups.setupWithId(id) != nullptr; }},
        {QStringLiteral("Models"), [store](int id) { return store->models.modelWithId(id) != nullptr; }},
        {QStringLiteral("Devices"), [store](int id) { return store->devices.deviceWithId(id) != nullptr; }},
        {QStringLiteral("SetupDevices"), [store](int id) { return store->setupDevices.setupDeviceWithId(id) != nullptr; }},
        {QStringLiteral("SetupPlants"), [store](int id) { return store->setupPlants.setupPlantWithId(id) != nullptr; }},
        {QStringLiteral("SetupGateways"), [store](int id) { return store->setupGateways.setupGatewayWithId(id) != nullptr; }},
        {QStringLiteral("SetupNodes"), [store](int id) { return store->setupNodes.setupNodeWithId(id) != nullptr; }},
        {QStringLiteral("SetupSensors"), [store](int id) { return store->setupSensors.setupSensorWithId(id) != nullptr; }},
        {QStringLiteral("Integrations"), [store](int id) { return store->integrations.exists(id); }},
        {QStringLiteral("Notifications"), [store](int id) { return store->notifications.exists(id); }},
        {QStringLiteral("DeviceTransformationTypes"), [store](int id) { return store->deviceTransformationTypes.withId(id) != nullptr; }},
        {QStringLiteral("DeviceTransformations"), [store](int id) { return store->deviceTransformations.exists(id); }},
        {QStringLiteral("Dashboards"), [store](int id) { return store->dashboards.exists(id); }},
        {QStringLiteral("DashboardItems"), [store](int id) { return store->dashboardItems.exists(id); }},
    };
    QStringList missing;
    int checked = 0;
    for (QString const &resource : resources) {
        auto const found = held.constFind(resource);
        if (found == held.constEnd())
            continue;
        for (FakeOrganisation::Record const &record : m_demo->service.organisation.records(resource, setupId)) {
            ++checked;
            int const id = record.id;
            if (!found.value()(id))
                missing << resource + QLatin1Char(' ') + QString::number(id);
        }
    }
    if (checked == 0)
        return QStringLiteral("no record to check");
    return missing.join(QLatin1String(", "));
}

void TestMainWindowLargeReplies::oneLargeRecordKeepsTheWindowResponding_data()
{
    // Where the record comes: "log-in", "catalogue" or "setup" (the load of
    // the other setup), or "added" (the answer to "+" on its page); its
    // element, or the first record's of the resource when empty.
    QTest::addColumn<QString>("when");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QByteArray>("element");
    QTest::newRow("log-in, its accounts") << QStringLiteral("log-in") << QStringLiteral("LogIn")
                                          << QByteArray("Authentication");
    QTest::newRow("catalogue, an integration") << QStringLiteral("catalogue") << QStringLiteral("Integrations") << QByteArray();
    QTest::newRow("catalogue, a notification") << QStringLiteral("catalogue") << QStringLiteral("Notifications") << QByteArray();
    QTest::newRow("catalogue, a transformation type")
        << QStringLiteral("catalogue") << QStringLiteral("DeviceTransformationTypes") << QByteArray();
    QTest::newRow("setup, a device transformation")
        << QStringLiteral("setup") << QStringLiteral("DeviceTransformations") << QByteArray();
    QTest::newRow("setup, a dashboard") << QStringLiteral("setup") << QStringLiteral("Dashboards") << QByteArray();
    QTest::newRow("setup, a dashboard item") << QStringLiteral("setup") << QStringLiteral("DashboardItems") << QByteArray();
    // Lists whose records read only their attributes, and one whose records
    // hold lists of their own.
    QTest::newRow("catalogue, a device type") << QStringLiteral("catalogue") << QStringLiteral("DeviceTypes") << QByteArray();
    QTest::newRow("catalogue, a setup") << QStringLiteral("catalogue") << QStringLiteral("Setups") << QByteArray();
    QTest::newRow("catalogue, a model") << QStringLiteral("catalogue") << QStringLiteral("Models") << QByteArray();
    QTest::newRow("setup, a device") << QStringLiteral("setup") << QStringLiteral("Devices") << QByteArray();
    QTest::newRow("setup, a setup device") << QStringLiteral("setup") << QStringLiteral("SetupDevices") << QByteArray();
    QTest::newRow("a device type added") << QStringLiteral("added") << QStringLiteral("DeviceTypes")
                                         << QByteArray("DeviceType");
}

// One record of a reply as large as a list (3 million elements inside it
// that the client does not know): it is taken, and the window never stands
// still for long (the record was read at once, in one step of the reply's
// read, however large).
void TestMainWindowLargeReplies::oneLargeRecordKeepsTheWindowResponding()
{
    QFETCH(QString, when);
    QFETCH(QString, resource);
    QFETCH(QByteArray, element);
    FakeFault swell(FakeFault::Swell);
    swell.body = FakeService::unknownElements(3000000);
    std::unique_ptr<StallWatch> watch;
    int setupId = -1;
    QString const path = when == QLatin1String("log-in") ? QStringLiteral(".*/") + resource
                                                         : QStringLiteral("/v1/demo/") + resource;
    QVERIFY(m_demo->start(when != QLatin1String("log-in") && when != QLatin1String("catalogue")));
    if (when == QLatin1String("setup"))
        setupId = a().currentSetupId() == DemoOrganisation::greenhouseSetupId ? DemoOrganisation::orchardSetupId
                                                                               : DemoOrganisation::greenhouseSetupId;
    if (element.isEmpty()) {
        QList<FakeOrganisation::Record> const records = m_demo->service.organisation.records(resource, setupId);
        QVERIFY(!records.isEmpty());
        element = records.first().element.toUtf8();
    }
    swell.element = element;
    m_demo->service.setFault(path, swell);
    if (when == QLatin1String("log-in") || when == QLatin1String("catalogue")) {
        watch = std::make_unique<StallWatch>();
        logInByHand();
        QTRY_VERIFY_WITH_TIMEOUT(a().store() && !a().store()->initialLoading && !a().store()->loadReading(), 120000);
        QCOMPARE(a().authentication().organisationShortName, QStringLiteral("demo"));
    } else if (when == QLatin1String("setup")) {
        QTest::qWait(300);
        watch = std::make_unique<StallWatch>();
        QCOMPARE(chooseOtherSetup(), setupId);
        QTRY_VERIFY_WITH_TIMEOUT(!a().store()->setupLoading && !a().store()->loadReading(), 120000);
        QVERIFY(a().store()->loadedSetupIds.contains(setupId));
    }
    SettingsDialog *store = a().store();
    int typesBefore = 0;
    if (when == QLatin1String("added")) {
        auto *page = store->findChild<QToolButton *>(QStringLiteral("m_deviceTypesToolButton"));
        auto *add = store->findChild<QToolButton *>(QStringLiteral("m_deviceTypesAddToolButton"));
        QVERIFY(page && add);
        page->click();
        typesBefore = store->deviceTypes.items.size();
        QTest::qWait(300);
        watch = std::make_unique<StallWatch>();
        add->click();
        QTRY_VERIFY_WITH_TIMEOUT(store->deviceTypes.items.size() == typesBefore + 1 && !store->loadReading(), 60000);
    }
    qint64 const busy = watch->longestBusyMs();
    qDebug().noquote() << QStringLiteral("one record of %1 MiB: longest busy %2 ms, longest still %3 ms")
                              .arg(swell.body.size() / MiB)
                              .arg(busy)
                              .arg(watch->longestMs());
    QVERIFY2(boxTexts().isEmpty(), qPrintable(boxTexts().join(QLatin1Char('\n'))));
    if (when == QLatin1String("added")) {
        // The new type, as the service made it, is the page's selection.
        auto *list = store->findChild<QListWidget *>(QStringLiteral("m_deviceTypesListWidget"));
        QVERIFY(list);
        QTRY_VERIFY(list->currentItem());
        QList<FakeOrganisation::Record> const types = m_demo->service.organisation.records(resource, -1);
        QVERIFY(!types.isEmpty());
        QCOMPARE(SettingsPage::id(list->currentItem()), types.last().id);
        QVERIFY(store->deviceTypes.withId(types.last().id));
    } else if (when != QLatin1String("log-in")) {
        QCOMPARE(missingRecords({resource}, setupId), QString());
    }
    QVERIFY2(busy < 1000, QByteArray::number(busy) + " ms busy");
}

void TestMainWindowLargeReplies::loadOfLargeRepliesKeepsTheWindowResponding_data()
{
    QTest::addColumn<bool>("catalogue");
    QTest::newRow("catalogue of 15 replies of 14 MiB") << true;
    QTest::newRow("setup of 13 replies of 14 MiB") << false;
}

// The replies of one load, each large and all together within the limit:
// the data loads completely, and the window never stands still for long
// (it did for seconds while the joined replies were read at once).
void TestMainWindowLargeReplies::loadOfLargeRepliesKeepsTheWindowResponding()
{
    QFETCH(bool, catalogue);
    qint64 const replyBytes = 14 * MiB;
    ServiceCall::setReplyLimitForTests(16 * replyBytes);
    int setupId = -1;
    std::unique_ptr<StallWatch> watch;
    qint64 before = 0;
    qint64 peak = 0;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&peak, &before] { peak = qMax(peak, residentBytes() - before); });
    if (catalogue) {
        QVERIFY(m_demo->start(false));
        servePaddedLoad(true, -1, replyBytes);
        before = residentBytes();
        sampler.start(20);
        watch = std::make_unique<StallWatch>();
        logInByHand();
        QTRY_VERIFY_WITH_TIMEOUT(a().store() && !a().store()->initialLoading, 60000);
    } else {
        QVERIFY(m_demo->start());
        setupId = a().currentSetupId() == DemoOrganisation::greenhouseSetupId ? DemoOrganisation::orchardSetupId
                                                                               : DemoOrganisation::greenhouseSetupId;
        servePaddedLoad(false, setupId, replyBytes);
        QTest::qWait(300);
        before = residentBytes();
        sampler.start(20);
        watch = std::make_unique<StallWatch>();
        QCOMPARE(chooseOtherSetup(), setupId);
        QTRY_VERIFY_WITH_TIMEOUT(!a().store()->setupLoading, 60000);
        QVERIFY(a().store()->loadedSetupIds.contains(setupId));
    }
    qint64 const busy = watch->longestBusyMs();
    qint64 const still = watch->longestMs();
    peak = qMax(peak, residentBytes() - before);
    qint64 const all = replyBytes * (catalogue ? catalogueResources : setupResources).size();
    qDebug().noquote() << QStringLiteral("load of %1 MiB: longest busy %2 ms, longest still %3 ms, memory grew %4 MiB")
                              .arg(all / MiB)
                              .arg(busy)
                              .arg(still)
                              .arg(peak / MiB);
    QVERIFY2(boxTexts().isEmpty(), qPrintable(boxTexts().join(QLatin1Char('\n'))));
    QCOMPARE(missingRecords(catalogue ? catalogueResources : setupResources, setupId), QString());
    QVERIFY2(busy < 1000, QByteArray::number(busy) + " ms busy, " + QByteArray::number(still) + " ms still");
    // The bodies stay in their slots; reading them costs a small multiple
    // of one reply on top.
    QVERIFY2(peak < 2 * all + 64 * MiB, QByteArray::number(peak / MiB) + " MiB of " + QByteArray::number(all / MiB));
}

void TestMainWindowLargeReplies::serveLongList(QString const &resource, int setupId, int extra, int firstId,
                                               bool scattered)
{
    FakeService &service = m_demo->service;
    QList<FakeOrganisation::Record> const records = service.organisation.records(resource, setupId);
    QVERIFY(!records.isEmpty());
    QByteArray content = '<' + resource.toUtf8() + '>';
    for (FakeOrganisation::Record const &record : records)
        content += record.xml.toUtf8();
    // The first record again and again, each with an Id and a name of its
    // own: lists that match records by name keep every one.
    QByteArray const first = records.first().xml.toUtf8();
    QRegularExpression const id(QStringLiteral(" Id=\"[0-9]+\""));
    QRegularExpressionMatch const at = id.match(QString::fromUtf8(first));
    QVERIFY(at.hasMatch());
    QByteArray const head = first.left(at.capturedStart());
    QByteArray tail = first.mid(at.capturedEnd());
    // Of a device type no device has: no device takes the channels.
    QRegularExpressionMatch const type =
        QRegularExpression(QStringLiteral(" DeviceTypeId=\"[0-9]+\"")).match(QString::fromUtf8(tail));
    if (type.hasMatch())
        tail.replace(type.captured().toUtf8(), " DeviceTypeId=\"999\"");
    // The first of the texts a list may match its records by.
    int named = -1;
    for (QByteArray const &attribute :
         {QByteArray(" Name=\""), QByteArray(" Identifier=\""), QByteArray(" Description=\""), QByteArray(" Username=\"")}) {
        int const at = tail.indexOf(attribute);
        if (at >= 0) {
            named = at + attribute.size();
            break;
        }
    }
    QVERIFY(named > 0);
    content.reserve(content.size() + qint64(extra) * (first.size() + 24));
    for (int i = 0; i < extra; ++i) {
        QByteArray const number = QByteArray::number(firstId + i);
        content += head;
        content += " Id=\"" + number + '"';
        content += QByteArray::fromRawData(tail.constData(), named);
        content += "Copy ";
        if (scattered)
            content += QByteArray::number(quint64(i) * 2654435761ull % 4294967291ull, 16) + ' ';
        content += number + ' ';
        content += QByteArray::fromRawData(tail.constData() + named, tail.size() - named);
    }
    content += "</" + resource.toUtf8() + '>';
    QByteArray const body = FakeService::reply(FakeService::wrapperName(resource, "GET", false), content);
    service.on("GET", resource, [body](FakeRequest const &, QRegularExpressionMatch const &) { return FakeService::ok(body); });
}

void TestMainWindowLargeReplies::oneLargeListKeepsTheWindowResponding_data()
{
    QTest::addColumn<bool>("catalogue");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<int>("extra");
    QTest::addColumn<bool>("scattered");
    QTest::newRow("catalogue, channels") << true << QStringLiteral("Channels") << 300000 << false;
    QTest::newRow("catalogue, device types") << true << QStringLiteral("DeviceTypes") << 600000 << false;
    QTest::newRow("catalogue, device types in no order") << true << QStringLiteral("DeviceTypes") << 600000 << true;
    QTest::newRow("setup, devices") << false << QStringLiteral("Devices") << 200000 << false;
}

// One list of a load holding hundreds of thousands of records: it loads
// completely, and the window never stands still for long (the list was read
// at once, in one step of the load's read).
void TestMainWindowLargeReplies::oneLargeListKeepsTheWindowResponding()
{
    QFETCH(bool, catalogue);
    QFETCH(QString, resource);
    QFETCH(int, extra);
    QFETCH(bool, scattered);
    int const firstId = 5000000;
    std::unique_ptr<StallWatch> watch;
    int setupId = -1;
    bool pagesWaited = false;
    QTimer sampler;
    if (catalogue) {
        QVERIFY(m_demo->start(false));
        serveLongList(resource, -1, extra, firstId, scattered);
        watch = std::make_unique<StallWatch>();
        logInByHand();
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            if (a().store() && a().store()->loadReading() && !a().store()->isEnabled())
                pagesWaited = true;
        });
        sampler.start(5);
        // The catalogue counts as loaded at the reply's end tag; its read
        // ends with the next token.
        QTRY_VERIFY_WITH_TIMEOUT(a().store() && !a().store()->initialLoading && !a().store()->loadReading(), 120000);
    } else {
        QVERIFY(m_demo->start());
        setupId = a().currentSetupId() == DemoOrganisation::greenhouseSetupId ? DemoOrganisation::orchardSetupId
                                                                               : DemoOrganisation::greenhouseSetupId;
        serveLongList(resource, setupId, extra, firstId, scattered);
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            if (a().store()->loadReading() && !a().store()->isEnabled())
                pagesWaited = true;
        });
        sampler.start(5);
        QTest::qWait(300);
        watch = std::make_unique<StallWatch>();
        QCOMPARE(chooseOtherSetup(), setupId);
        QTRY_VERIFY_WITH_TIMEOUT(!a().store()->setupLoading, 120000);
        QVERIFY(a().store()->loadedSetupIds.contains(setupId));
    }
    qint64 const busy = watch->longestBusyMs();
    qint64 const still = watch->longestMs();
    qDebug().noquote() << QStringLiteral("list of %1 records: longest busy %2 ms, longest still %3 ms")
                              .arg(extra)
                              .arg(busy)
                              .arg(still);
    QVERIFY2(boxTexts().isEmpty(), qPrintable(boxTexts().join(QLatin1Char('\n'))));
    QCOMPARE(missingRecords({resource}, setupId), QString());
    SettingsDialog *store = a().store();
    int copies = 0;
    if (resource == QLatin1String("DeviceTypes")) {
        for (DeviceType const &type : store->deviceTypes.items)
            copies += type.Id >= firstId && type.Id < firstId + extra;
        // Its page, sorted by name, lists them all once opened.
        auto *button = store->findChild<QToolButton *>(QStringLiteral("m_deviceTypesToolButton"));
        auto *list = store->findChild<QListWidget *>(QStringLiteral("m_deviceTypesListWidget"));
        QVERIFY(button && list);
        StallWatch opened;
        button->click();
        QTRY_COMPARE_WITH_TIMEOUT(list->count(), store->deviceTypes.items.size(), 30000);
        qint64 const openBusy = opened.longestBusyMs();
        qDebug().noquote() << QStringLiteral("its page opened: longest busy %1 ms, longest still %2 ms")
                                  .arg(openBusy)
                                  .arg(opened.longestMs());
        QVERIFY2(openBusy < 1000, QByteArray::number(openBusy) + " ms busy");
        for (int row = 1; row < list->count(); row += 997)
            QVERIFY(QString::compare(list->item(row - 1)->text(), list->item(row)->text()) <= 0);
    } else if (catalogue) {
        for (Channel const &channel : store->channels.items)
            copies += channel.Id >= firstId && channel.Id < firstId + extra;
    } else {
        for (Device const &device : store->devices.items)
            copies += device.Id >= firstId && device.Id < firstId + extra;
    }
    QCOMPARE(copies, extra);
    QVERIFY2(busy < 1000, QByteArray::number(busy) + " ms busy, " + QByteArray::number(still) + " ms still");
    // The pages wait while the list is read halfway, and are back after.
    QVERIFY(pagesWaited);
    QVERIFY(store->isEnabled());
}

// A Reload of a page whose list holds hundreds of thousands of records: the
// window goes on while it is read (it was read at once) and while the page
// lists them all (they were listed at once); the device chosen before a
// second Reload, far down the list, is chosen and shown again.
void TestMainWindowLargeReplies::largeReloadKeepsTheWindowResponding()
{
    int const extra = 600000;
    int const firstId = 5000000;
    QVERIFY(m_demo->start());
    int const held = m_demo->service.organisation.records(QStringLiteral("ParticleDevices")).size();
    serveLongList(QStringLiteral("ParticleDevices"), -1, extra, firstId);
    SettingsDialog *store = a().store();
    QToolButton *reload = store->findChild<QToolButton *>(QStringLiteral("m_particleReloadToolButton"));
    auto *list = store->findChild<QListWidget *>(QStringLiteral("m_particleDevicesListWidget"));
    auto *identifier = store->findChild<QLineEdit *>(QStringLiteral("m_particleIdentifierLineEdit"));
    QVERIFY(reload && list && identifier);
    QTest::qWait(300);
    StallWatch watch;
    auto reloaded = [&] {
        return store->particleDevices.items.size() == held + extra && reload->isEnabled() && !store->loadReading()
            && list->count() == held + extra;
    };
    reload->click();
    QTRY_VERIFY_WITH_TIMEOUT(reloaded(), 120000);
    int const lastId = firstId + extra - 1;
    QString const lastIdentifier = store->particleDevices.particleDeviceWithId(lastId)->Identifier;
    QVERIFY2(lastIdentifier.startsWith(QStringLiteral("Copy %1 ").arg(lastId)), qPrintable(lastIdentifier));
    QList<QListWidgetItem *> const found = list->findItems(lastIdentifier, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    int const row = list->row(found.first());
    QVERIFY2(row > list->count() - 10, QByteArray::number(row));
    list->setCurrentItem(found.first());
    QCOMPARE(identifier->text(), lastIdentifier);
    reload->click();
    QTRY_VERIFY_WITH_TIMEOUT(!reload->isEnabled() || store->loadReading(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(reloaded() && list->currentItem() && identifier->text() == lastIdentifier, 120000);
    qint64 const busy = watch.longestBusyMs();
    qDebug().noquote() << QStringLiteral("two reloads of %1 records: longest busy %2 ms, longest still %3 ms")
                              .arg(extra)
                              .arg(busy)
                              .arg(watch.longestMs());
    QVERIFY2(boxTexts().isEmpty(), qPrintable(boxTexts().join(QLatin1Char('\n'))));
    QCOMPARE(list->currentItem()->text(), lastIdentifier);
    QCOMPARE(list->currentRow(), row);
    QVERIFY(store->isEnabled());
    QVERIFY2(busy < 1000, QByteArray::number(busy) + " ms busy");
}

// A write-back answered with its acknowledgement hundreds of thousands of
// times over: the window goes on while the answer is read (it was read at
// once), and the change counts as saved.
void TestMainWindowLargeReplies::largeWriteAnswerKeepsTheWindowResponding()
{
    QVERIFY(m_demo->start());
    SettingsDialog *store = a().store();
    DeviceType *type = store->deviceTypes.deviceType(0);
    QVERIFY(type);
    int const id = type->Id;
    QByteArray const ack = "<DeviceType Id=\"" + QByteArray::number(id) + "\" Error=\"0\"></DeviceType>";
    QByteArray content;
    content.reserve(600000 * ack.size());
    for (int i = 0; i < 600000; ++i)
        content += ack;
    QByteArray const body = FakeService::reply(FakeService::wrapperName(QStringLiteral("DeviceTypes"), "PUT", false), content);
    int puts = 0;
    m_demo->service.on("PUT", QStringLiteral("DeviceTypes"), [body, &puts](FakeRequest const &, QRegularExpressionMatch const &) {
        ++puts;
        return FakeService::ok(body);
    });
    QTest::qWait(300);
    type->Name = QStringLiteral("Renamed type");
    store->deviceTypesPendingUpdates.append(id);
    StallWatch watch;
    store->writeBackNow();
    QTRY_VERIFY_WITH_TIMEOUT(puts == 1 && store->deviceTypesPendingUpdates.isEmpty() && !store->writeBackUnderWay()
                                 && !store->loadReading(),
                             60000);
    qint64 const busy = watch.longestBusyMs();
    qDebug().noquote() << QStringLiteral("write answer of %1 MiB: longest busy %2 ms, longest still %3 ms")
                              .arg(body.size() / MiB)
                              .arg(busy)
                              .arg(watch.longestMs());
    QVERIFY2(boxTexts().isEmpty(), qPrintable(boxTexts().join(QLatin1Char('\n'))));
    QCOMPARE(store->writeBackUnsaved(), QStringList());
    QVERIFY(store->isEnabled());
    QTest::qWait(500);
    QCOMPARE(puts, 1);
    QVERIFY2(busy < 1000, QByteArray::number(busy) + " ms busy");
}

void TestMainWindowLargeReplies::loadEndedWhileItIsRead_data()
{
    QTest::addColumn<bool>("catalogue");
    QTest::addColumn<QString>("how");
    QTest::newRow("catalogue, log-out") << true << QStringLiteral("log-out");
    QTest::newRow("catalogue, window closed") << true << QStringLiteral("close");
    QTest::newRow("setup, log-out") << false << QStringLiteral("log-out");
    QTest::newRow("setup, account switch") << false << QStringLiteral("switch");
    QTest::newRow("setup, window closed") << false << QStringLiteral("close");
    QTest::newRow("setup, another setup loaded") << false << QStringLiteral("setup");
}

// The user leaves while a large load is read between the window's events:
// the read ends there, nothing of it reaches the store that follows, no box.
// Another setup's load meanwhile loads that one, and the first does not
// count as loaded.
void TestMainWindowLargeReplies::loadEndedWhileItIsRead()
{
    QFETCH(bool, catalogue);
    QFETCH(QString, how);
    qint64 const replyBytes = 8 * MiB;
    ServiceCall::setReplyLimitForTests(16 * replyBytes);
    int setupId = -1;
    int firstSetupId = -1;
    if (catalogue) {
        QVERIFY(m_demo->start(false));
        servePaddedLoad(true, -1, replyBytes);
        logInByHand();
    } else {
        QVERIFY(m_demo->start());
        firstSetupId = a().currentSetupId();
        setupId = firstSetupId == DemoOrganisation::greenhouseSetupId ? DemoOrganisation::orchardSetupId
                                                                       : DemoOrganisation::greenhouseSetupId;
        servePaddedLoad(false, setupId, replyBytes);
        QTest::qWait(300);
        QCOMPARE(chooseOtherSetup(), setupId);
    }
    QTRY_VERIFY_WITH_TIMEOUT(a().store() && a().store()->loadReading(), 60000);
    QPointer<SettingsDialog> const reading = a().store();
    if (how == QLatin1String("log-out")) {
        m_demo->script.answer(QMessageBox::Yes);
        a().logOut();
        QTRY_VERIFY_WITH_TIMEOUT(reading.isNull(), 10000);
    } else if (how == QLatin1String("switch")) {
        a().switchAccount();
        QTRY_VERIFY_WITH_TIMEOUT(reading.isNull(), 10000);
    } else if (how == QLatin1String("close")) {
        m_demo->window.reset();
        m_demo->access.reset();
        QTest::qWait(500);
        QVERIFY2(boxTexts().isEmpty(), qPrintable(boxTexts().join(QLatin1Char('\n'))));
        return;
    } else {
        // A new load of the first setup, served as the service holds it (the
        // window asks so for a setup it has not loaded).
        reading->loadSetupSettings(firstSetupId);
        QVERIFY(!reading->loadReading());
        QTRY_VERIFY_WITH_TIMEOUT(!reading->setupLoading, 30000);
        QVERIFY(!reading->loadedSetupIds.contains(setupId));
        QVERIFY(reading->loadedSetupIds.contains(firstSetupId));
        QCOMPARE(missingRecords(setupResources, firstSetupId), QString());
    }
    QTest::qWait(500);
    QVERIFY2(boxTexts().isEmpty(), qPrintable(boxTexts().join(QLatin1Char('\n'))));
}

// A setup dialog reads its reply into the store while a setup load is read:
// the load is read to its end first, then the dialog's reply; the dialog
// learns at once that it was read, and nothing of the two interleaves.
void TestMainWindowLargeReplies::setupDialogReadWaitsForTheLoadRead()
{
    qint64 const replyBytes = 8 * MiB;
    ServiceCall::setReplyLimitForTests(16 * replyBytes);
    QVERIFY(m_demo->start());
    int const setupId = a().currentSetupId() == DemoOrganisation::greenhouseSetupId ? DemoOrganisation::orchardSetupId
                                                                                     : DemoOrganisation::greenhouseSetupId;
    servePaddedLoad(false, setupId, replyBytes);
    QTest::qWait(300);
    QCOMPARE(chooseOtherSetup(), setupId);
    QTRY_VERIFY_WITH_TIMEOUT(a().store()->loadReading(), 60000);
    SettingsDialog *store = a().store();
    int const added = 987654;
    bool addedWhenLoaded = true;
    bool loadedSignal = false;
    QObject::connect(store, &SettingsDialog::setupSettingsLoaded, [&] {
        loadedSignal = true;
        addedWhenLoaded = store->setupPlants.setupPlantWithId(added) != nullptr;
    });
    QByteArray const reply = FakeService::prologue()
        + QByteArray("<SetupPlantsGet><SetupPlants><SetupPlant Id=\"987654\" SetupId=\"")
        + QByteArray::number(setupId) + "\" PlantId=\"1\"/></SetupPlants></SetupPlantsGet></QuorvaneReply>";
    QVERIFY(store->parseCombinedReplies({reply}));
    QVERIFY(loadedSignal);
    QVERIFY(!addedWhenLoaded);
    QVERIFY(!store->loadReading());
    QVERIFY(!store->setupLoading);
    QVERIFY(store->loadedSetupIds.contains(setupId));
    QVERIFY(store->setupPlants.setupPlantWithId(added));
    QCOMPARE(missingRecords(setupResources, setupId), QString());
    QVERIFY2(boxTexts().isEmpty(), qPrintable(boxTexts().join(QLatin1Char('\n'))));
}

// A reply of the store's own that arrives while a load is read (a Reload of
// the Particle devices) is read after the load, never in the middle of it.
void TestMainWindowLargeReplies::storeReplyArrivingWhileALoadIsReadWaitsItsTurn()
{
    qint64 const replyBytes = 8 * MiB;
    ServiceCall::setReplyLimitForTests(16 * replyBytes);
    QVERIFY(m_demo->start());
    int const setupId = a().currentSetupId() == DemoOrganisation::greenhouseSetupId ? DemoOrganisation::orchardSetupId
                                                                                     : DemoOrganisation::greenhouseSetupId;
    servePaddedLoad(false, setupId, replyBytes);
    QTest::qWait(300);
    SettingsDialog *store = a().store();
    int const particles = store->particleDevices.items.size();
    QByteArray const reloaded = FakeService::prologue()
        + "<ParticleDevicesGet><ParticleDevices></ParticleDevices></ParticleDevicesGet></QuorvaneReply>";
    m_demo->service.on("GET", QStringLiteral("ParticleDevices"), [reloaded](FakeRequest const &, QRegularExpressionMatch const &) {
        return FakeService::ok(reloaded);
    });
    int particlesWhenLoaded = -1;
    QObject::connect(store, &SettingsDialog::setupSettingsLoaded,
                     [&] { particlesWhenLoaded = store->particleDevices.items.size(); });
    QCOMPARE(chooseOtherSetup(), setupId);
    QTRY_VERIFY_WITH_TIMEOUT(store->loadReading(), 60000);
    QMetaObject::invokeMethod(store, "particleDevicesReloadClicked");
    QTRY_VERIFY_WITH_TIMEOUT(!store->setupLoading, 60000);
    QCOMPARE(particlesWhenLoaded, particles);
    QTRY_COMPARE_WITH_TIMEOUT(store->particleDevices.items.size(), 0, 10000);
    QVERIFY(store->loadedSetupIds.contains(setupId));
    QVERIFY2(boxTexts().isEmpty(), qPrintable(boxTexts().join(QLatin1Char('\n'))));
}

QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestMainWindowLargeReplies)
#include "test_mainwindow_largereplies.moc"
