/*
 * Runs device, simulation and optimizer exports through f->exports and checks the exact requests
 * that reach the fake service, the boxes shown and the state of the request timer. A test resets
 * the fixture with an export period, notes shownCount(), starts an export and lets the event loop
 * run until a save dialog or an error box appears. The request timer is the pump for other
 * requests: it must stand still while a download runs and tick again once the download ends, fails
 * or is cancelled. All tests share one fixture, so what a test changes has to be put back before
 * the next.
 */
#include "channel.h"
#include "exportfixture.h"
#include "servicecall.h"

#include <QElapsedTimer>

// Export downloads: the chunks each export fetches and their order, the
// progress dialog, cancel, and the answers that must not or cannot move a
// download on.
class TestExportDownloads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void deviceChunksDayByDayRawFirst_data();
    void deviceChunksDayByDayRawFirst();
    void combinedDeviceChunks_data();
    void combinedDeviceChunks();
    void modelChunks_data();
    void modelChunks();
    void progressCountsChunks();
    void negativePeriodStartsNothing();
    void foreignReplyDoesNotAdvance();
    void failedChunkEndsExport_data();
    void failedChunkEndsExport();
    void chunkThatCannotBeSentEndsExport();
    void slowButMovingChunkIsWaitedFor();
    void cancelWhileChunkOut();
    void exportActionTakesTheSelectedItem();
    void writerKeepsTheDownloadedTarget();

private:
    // Waits for the save dialog (cancelled) that ends a complete download.
    bool finishes(int shownBefore);
    // Selects a navigation item; the page's own loading is dropped so that
    // only export requests are seen.
    void select(NavBarItem *item);
    std::unique_ptr<ExportFixture> f;
};

namespace {
QString const key = "app_key=test-application-key&setup_id=1";

// Renders each request as resource?rawQuery in list order, so one comparison of string lists
// checks the number of chunks, their order and the exact order of the query parameters. The text
// is not decoded, hence the + between date and time in the expected strings.
QStringList queries(QList<FakeRequest> const &requests)
{
    QStringList out;
    for (FakeRequest const &r : requests)
        out << r.resource + "?" + r.rawQuery;
    return out;
}

// Counts only critical boxes with the export title; a save dialog or another error box leaves the
// count alone.
int problems(QList<Prompt::Shown> const &shown)
{
    int n = 0;
    for (Prompt::Shown const &s : shown)
        n += s.kind == Prompt::Kind::Critical && s.title == "Problem exporting";
    return n;
}

// The title is ignored, so this works for device, channel and model exports alike.
int saveDialogs(QList<Prompt::Shown> const &shown)
{
    int n = 0;
    for (Prompt::Shown const &s : shown)
        n += s.kind == Prompt::Kind::SaveFile;
    return n;
}
} // namespace

// Qt Test runs none of the test functions when this one fails, so they can rely on a started
// fixture.
void TestExportDownloads::initTestCase()
{
    f = std::make_unique<ExportFixture>();
    QVERIFY(f->start());
}

// Runs after each data row too, and also when a check has ended the test early. That is why the
// downloads are cancelled here and not at the end of the tests that start them.
void TestExportDownloads::cleanup()
{
    f->exports->cancelDevice();
    f->exports->cancelSimulation();
    f->transformation(401)->Hidden = false;
    ServiceCall::setTransferTimeoutForTests(0);
    // Replies still under way land before the next test.
    QTest::qWait(50);
}

// The caller must take shownBefore before it starts the export, or a dialog shown at once would be
// missed. An export that fails shows no save dialog, so the result is then false after the full 10
// seconds.
bool TestExportDownloads::finishes(int shownBefore)
{
    return QTest::qWaitFor([&] { return saveDialogs(f->shownSince(shownBefore)) > 0; }, 10000);
}

void TestExportDownloads::select(NavBarItem *item)
{
    // Remembered so that the pump is left as it was found; starting it unconditionally would set
    // it ticking in a test that had it stopped.
    bool const pumping = f->exports->requestTimer().isActive();
    // Stopped before the selection changes, so that no tick can send what the selection queues
    // before queueClear() drops it.
    f->exports->requestTimer().stop();
    item->setSelected(true);
    // These three follow the selection because they undo its effects: the pending update, the
    // queued requests and the requests already recorded.
    f->demo.access->dataUpdateTimer().stop();
    f->demo.access->queueClear();
    f->demo.service.clearRequests();
    if (pumping)
        f->exports->requestTimer().start();
}

void TestExportDownloads::deviceChunksDayByDayRawFirst_data()
{
    QTest::addColumn<bool>("hidden");
    // A period from June 1 10:00:00 to June 3 08:30:00 is cut at midnight into three chunks. The
    // first keeps the start time and the last the end time; the inner edges are 23:59:59 and
    // 00:00:00, so neighbouring chunks share no second.
    QString const day1 = "&from=2026-06-01+10:00:00&till=2026-06-01+23:59:59";
    QString const day2 = "&from=2026-06-02+00:00:00&till=2026-06-02+23:59:59";
    QString const day3 = "&from=2026-06-03+00:00:00&till=2026-06-03+08:30:00";
    QStringList const raw{"Device/101?" + key + day1 + "&compression=1", "Device/101?" + key + day2 + "&compression=1",
                          "Device/101?" + key + day3 + "&compression=1"};
    // The output's fetch time comes back from the second chunk on.
    QString const output = "DeviceTransformation/401?" + key + "&channel=0";
    // Kept apart from output because it stands between the channel and the from parameter, and the
    // first output chunk goes out without it. The raw device chunks carry no last_get in any row.
    QString const lastGet = "&last_get=2026-06-20+00:00:00";
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("shown transformation")
        << false
        << (raw + QStringList{output + day1 + "&compression=1", output + lastGet + day2 + "&compression=1",
                              output + lastGet + day3 + "&compression=1"});
    // A hidden transformation is left out of the download, so three raw chunks remain of the six.
    QTest::newRow("hidden transformation") << true << raw;
}

void TestExportDownloads::deviceChunksDayByDayRawFirst()
{
    QFETCH(bool, hidden);
    QFETCH(QStringList, expected);
    f->reset("2026-06-01 10:00:00", "2026-06-03 08:30:00");
    f->transformation(401)->Hidden = hidden;
    int const shown = f->shownCount();
    f->exports->device(f->device(), "Climate bay 1");
    // Checked before the event loop runs again: the call itself must stop the pump and open the
    // dialog.
    QVERIFY(!f->exports->requestTimer().isActive());
    QVERIFY(f->exports->deviceDialog()->isVisible());
    // The maximum is the number of chunks over all sources, not of days: 3 raw and 3 output chunks
    // give 6, and 3 when the transformation is hidden.
    QCOMPARE(f->exports->deviceDialog()->maximum(), expected.size());
    QCOMPARE(f->exports->deviceDialog()->labelText(), QString("Download progress"));
    QCOMPARE(f->exports->deviceDialog()->windowTitle(), QString("Export download progress"));
    QVERIFY(finishes(shown));
    QCOMPARE(queries(f->valueRequests()), expected);
    // The header is no part of the compared query text, so it needs a check of its own.
    for (FakeRequest const &r : f->valueRequests()) {
        QVERIFY(r.header("X-Request-ID").isEmpty());
        QVERIFY(!r.hasQuery("limit"));
    }
    QVERIFY(f->exports->deviceDialog()->isHidden());
    Prompt::Shown const save = f->shownSince(shown).last();
    QCOMPARE(save.title, QString("Export Device"));
    QCOMPARE(save.text, f->folder.path() + "/Climate bay 1.txt");
    QCOMPARE(save.filter, QString("Text Files (*.txt)"));
    // Cancelled: nothing written, the pump runs again.
    QVERIFY(f->exports->requestTimer().isActive());
}

void TestExportDownloads::combinedDeviceChunks_data()
{
    QTest::addColumn<int>("transformationId");
    QTest::addColumn<QStringList>("expected");
    // The period stays within one day, so each source needs a single chunk and the order of the
    // sources shows plainly.
    QString const day = "&from=2026-06-01+10:00:00&till=2026-06-01+18:00:00&compression=1";
    // The combined channel with the lowest Id names the transformation; the
    // raw channel of device 102 is fetched first all the same.
    QTest::newRow("both sources") << 401
                                  << QStringList{"Device/102?" + key + day,
                                                 "DeviceTransformation/401?" + key + "&channel=0" + day};
    // No request is expected at all, although the raw channel of device 102 could still be
    // fetched: one missing source stops the whole export before it starts.
    QTest::newRow("transformation gone") << 499 << QStringList();
}

void TestExportDownloads::combinedDeviceChunks()
{
    QFETCH(int, transformationId);
    QFETCH(QStringList, expected);
    SettingsDialog *store = f->demo.access->store();
    Device *combined = store->devices.add(190, 1);
    combined->Type = 1;
    // 801 is lower than 802, so the transformation's channel comes first by Id, while the expected
    // list still has device 102 in front.
    CombinedDeviceChannel *output = store->combinedDeviceChannels.add(801);
    output->DevicesId = 190;
    output->Name = "Bay mean";
    output->ChannelType = 1;
    output->DeviceTransformationId = transformationId;
    output->DeviceTransformationChannelId = 0;
    CombinedDeviceChannel *raw = store->combinedDeviceChannels.add(802);
    raw->DevicesId = 190;
    raw->Name = "Bay 2 temperature";
    raw->ChannelType = 0;
    raw->DeviceId = 102;
    raw->DeviceChannelId = 1;

    f->reset("2026-06-01 10:00:00", "2026-06-01 18:00:00");
    int const shown = f->shownCount();
    f->exports->device(store->devices.deviceWithId(190), "Combined bay");
    if (expected.isEmpty()) {
        // No dialog, no request, no message.
        QVERIFY(f->exports->deviceDialog()->isHidden());
        QVERIFY(f->exports->requestTimer().isActive());
        // Gives a request that should not exist time to arrive; checking at once would pass too
        // easily.
        QTest::qWait(200);
        QVERIFY(f->valueRequests().isEmpty());
        QCOMPARE(f->shownCount(), shown);
    } else {
        QVERIFY(finishes(shown));
        QCOMPARE(queries(f->valueRequests()), expected);
    }
    // The store lives as long as the fixture, and cleanup() knows nothing of these three entries.
    store->combinedDeviceChannels.remove(801);
    store->combinedDeviceChannels.remove(802);
    store->devices.remove(190);
}

// Simulation quantities are fetched day by day, while calibration data is fetched with one request
// per series for the whole period, however long.
void TestExportDownloads::modelChunks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("till");
    QTest::addColumn<QStringList>("expected");
    QString const model = "ModelSimulation/950?" + key + "&quantity_type=parameter&quantity_id=11";
    QString const lastGet = "&last_get=2026-06-20+00:00:00";
    // The period is only 22 hours long but crosses midnight, so it makes two chunks: calendar days
    // count, not spans of 24 hours.
    QTest::newRow("simulation, one chunk a day")
        << "simulation" << "2026-06-01 10:00:00" << "2026-06-02 08:00:00"
        << QStringList{model + "&from=2026-06-01+10:00:00&till=2026-06-01+23:59:59&compression=1",
                       model + lastGet + "&from=2026-06-02+00:00:00&till=2026-06-02+08:00:00&compression=1"};
    QString const tenDays = "&from=2026-06-01+00:00:00&till=2026-06-10+12:00:00&compression=1";
    // Two variables over ten days give two requests, not twenty, in the order 31, 32.
    QTest::newRow("all optimizer variables, whole period each")
        << "all" << "2026-06-01 00:00:00" << "2026-06-10 12:00:00"
        << QStringList{"ModelCalibration/950?" + key + "&optimizer_variable_id=31" + tenDays,
                       "ModelCalibration/950?" + key + "&optimizer_variable_id=32" + tenDays};
    QTest::newRow("one optimizer variable")
        << "variable" << "2026-06-01 00:00:00" << "2026-06-10 12:00:00"
        << QStringList{"ModelCalibration/950?" + key + "&optimizer_variable_id=32" + tenDays};
    // Objective values come from the same resource as the optimizer variables; the request differs
    // only in having no optimizer_variable_id.
    QTest::newRow("objective values") << "objective" << "2026-06-01 00:00:00" << "2026-06-10 12:00:00"
                                      << QStringList{"ModelCalibration/950?" + key + tenDays};
}

void TestExportDownloads::modelChunks()
{
    QFETCH(QString, kind);
    QFETCH(QString, from);
    QFETCH(QString, till);
    QFETCH(QStringList, expected);
    f->reset(from, till);
    int const shown = f->shownCount();
    if (kind == "simulation")
        f->exports->simulation(f->setupModel(), "parameter", ExportFixture::parameterId);
    else if (kind == "all")
        f->exports->allOptimizerVariables(f->setupModel());
    else if (kind == "variable")
        f->exports->optimizerVariable(f->setupModel(), ExportFixture::secondOptimizerVariableId);
    else
        f->exports->objective(f->setupModel());
    // As with devices, the pump must stop within the starting call, before the first chunk is
    // answered.
    QVERIFY(!f->exports->requestTimer().isActive());
    QVERIFY(finishes(shown));
    QCOMPARE(queries(f->valueRequests()), expected);
    QVERIFY(f->exports->requestTimer().isActive());
}

void TestExportDownloads::progressCountsChunks()
{
    f->reset("2026-06-01 10:00:00", "2026-06-03 08:30:00");
    QProgressDialog *dialog = f->exports->simulationDialog();
    QList<int> values;
    // Samples the dialog whenever a request reaches the service, which is the moment between one
    // chunk's answer and the next.
    QMetaObject::Connection const c = connect(&f->demo.service, &FakeService::requestReceived, this,
                                              [&](FakeRequest const &) { values << dialog->value(); });
    int const shown = f->shownCount();
    f->exports->simulation(f->setupModel(), "parameter", ExportFixture::parameterId);
    QVERIFY(finishes(shown));
    // The lambda refers to locals of this method while the test object it is tied to lives on, so
    // the connection has to go before they do.
    disconnect(c);
    // Three days make three requests. A QProgressDialog starts at -1, so the first request sees
    // -1, the second sees 0 after one answer and the third sees 1 after two.
    QCOMPARE(values, (QList<int>{-1, 0, 1}));
    QCOMPARE(dialog->maximum(), 3);
    QVERIFY(dialog->isHidden());
}

void TestExportDownloads::negativePeriodStartsNothing()
{
    // The end lies just one hour before the start but on the previous date, which is enough to
    // count as a negative number of days.
    f->reset("2026-06-02 00:00:00", "2026-06-01 23:00:00");
    int const shown = f->shownCount();
    f->exports->simulation(f->setupModel(), "parameter", ExportFixture::parameterId);
    // Read without waiting: the refusal must come from the call itself.
    QList<Prompt::Shown> const boxes = f->shownSince(shown);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, QString("Problem exporting"));
    QCOMPARE(boxes.first().text, QString("Negative number of days in the export time period."));
    QVERIFY(f->exports->simulationDialog()->isHidden());
    QVERIFY(f->exports->requestTimer().isActive());
    QTest::qWait(200);
    QVERIFY(f->valueRequests().isEmpty());
}

void TestExportDownloads::foreignReplyDoesNotAdvance()
{
    f->reset("2026-06-01 10:00:00", "2026-06-02 08:30:00");
    f->transformation(401)->Hidden = true;
    // The 700 ms hold the first chunk back long enough to slip in another reply and watch for 300
    // ms that nothing moves.
    f->demo.service.setFault("/v1/demo/Device/101", FakeFault{FakeFault::Delay, 700, -1});
    int const shown = f->shownCount();
    f->exports->device(f->device(), "Climate bay 1");
    QTRY_COMPARE(f->valueRequests().size(), 1);
    // A view's answer for the same device arrives first: merged, but the
    // chunk out is still awaited.
    QVERIFY(f->exports->read(FakeService::prologue()
                             + "<DeviceMeasurements Id=\"101\"><DeviceMeasurement DateTime=\"2026-05-30 08:00:00\">"
                               "<DeviceChannelValue Id=\"1\" Value=\"4\"/></DeviceMeasurement></DeviceMeasurements>"
                               "</QuorvaneReply>"));
    // One sample came in, from a date before the export period, which proves that the reply was
    // merged and not ignored.
    QCOMPARE(f->device()->dateTimes.size(), 1);
    QTest::qWait(300);
    QCOMPARE(f->valueRequests().size(), 1);
    // Still the starting value, so the other reply was not counted as a finished chunk.
    QCOMPARE(f->exports->deviceDialog()->value(), -1);
    QVERIFY(finishes(shown));
    // The period touches two days; the second chunk goes out only after the real answer to the
    // first.
    QCOMPARE(f->valueRequests().size(), 2);
    QCOMPARE(problems(f->shownSince(shown)), 0);
}

void TestExportDownloads::failedChunkEndsExport_data()
{
    // The kind of fault travels as an int and is turned back with FakeFault::Kind() in the test.
    QTest::addColumn<int>("fault");
    QTest::newRow("server error") << int(FakeFault::ServerError);
    QTest::newRow("not XML") << int(FakeFault::NotXml);
    QTest::newRow("truncated body") << int(FakeFault::Truncate);
    QTest::newRow("connection lost") << int(FakeFault::CloseMidBody);
    QTest::newRow("no answer") << int(FakeFault::NeverAnswer);
}

void TestExportDownloads::failedChunkEndsExport()
{
    QFETCH(int, fault);
    f->reset("2026-06-01 10:00:00", "2026-06-03 08:30:00");
    // A chunk that never answers ends by the request's idle timeout.
    ServiceCall::setTransferTimeoutForTests(500);
    f->demo.service.setFault("/v1/demo/Device/101", FakeFault{FakeFault::Kind(fault), 0, -1});
    int const shown = f->shownCount();
    f->exports->device(f->device(), "Climate bay 1");
    QVERIFY(QTest::qWaitFor([&] { return problems(f->shownSince(shown)) > 0; }, 10000));
    // Waits on after the first error box, so that a second box, a repeated request or the next
    // chunk would be caught by the counts below.
    QTest::qWait(300);
    QList<Prompt::Shown> const boxes = f->shownSince(shown);
    QCOMPARE(problems(boxes), 1);
    QCOMPARE(saveDialogs(boxes), 0);
    // Six chunks were due, three raw and three for the shown transformation. Exactly one request
    // means that the first failure is neither retried nor skipped over.
    QCOMPARE(f->valueRequests().size(), 1);
    QVERIFY(f->exports->deviceDialog()->isHidden());
    QVERIFY(f->exports->requestTimer().isActive());
    QVERIFY(!f->exports->deviceDownload().isActive());
}

void TestExportDownloads::chunkThatCannotBeSentEndsExport()
{
    f->reset("2026-06-01 10:00:00", "2026-06-01 18:00:00");
    int const shown = f->shownCount();
    // The calibration holds no variable 99.
    f->exports->optimizerVariable(f->setupModel(), 99);
    // Nothing reaches the service here, so the error cannot come from an answer; the export has to
    // notice by itself that its chunk never went out, or it would wait for good.
    QVERIFY(QTest::qWaitFor([&] { return problems(f->shownSince(shown)) > 0; }, 2000));
    QCOMPARE(problems(f->shownSince(shown)), 1);
    QVERIFY(f->valueRequests().isEmpty());
    QVERIFY(f->exports->optimizerDialog()->isHidden());
    QVERIFY(f->exports->requestTimer().isActive());
}

// A chunk that takes long over a link that never stalls is waited for: only
// a chunk that stops moving for the request's idle timeout fails.
void TestExportDownloads::slowButMovingChunkIsWaitedFor()
{
    f->reset("2026-06-01 10:00:00", "2026-06-01 18:00:00");
    f->transformation(401)->Hidden = true;
    // Ten parts 200 ms apart: two seconds in all, never idle for 500 ms.
    ServiceCall::setTransferTimeoutForTests(500);
    f->demo.service.setFault("/v1/demo/Device/101", FakeFault{FakeFault::Trickle, 200, 1});
    int const shown = f->shownCount();
    QElapsedTimer took;
    took.start();
    f->exports->device(f->device(), "Climate bay 1");
    QVERIFY(finishes(shown));
    // Nine gaps of 200 ms between ten parts make 1800 ms. Without this lower bound the test would
    // also pass if the answer came at once and the timeout was never put to the test.
    QVERIFY2(took.elapsed() >= 1800, QByteArray::number(took.elapsed()));
    QCOMPARE(problems(f->shownSince(shown)), 0);
    QCOMPARE(f->valueRequests().size(), 1);
}

void TestExportDownloads::cancelWhileChunkOut()
{
    f->reset("2026-06-01 10:00:00", "2026-06-03 08:30:00");
    f->transformation(401)->Hidden = true;
    // The delay leaves time to cancel while the second chunk is still unanswered.
    f->demo.service.setFault("/v1/demo/Device/101", FakeFault{FakeFault::Delay, 400, -1});
    int const shown = f->shownCount();
    f->exports->device(f->device(), "Climate bay 1");
    // Two requests mean that the first day is answered and the second is out; a third day is still
    // due when the cancel comes.
    QTRY_COMPARE(f->valueRequests().size(), 2);
    f->exports->cancelDevice();
    QVERIFY(f->exports->deviceDialog()->isHidden());
    QVERIFY(f->exports->requestTimer().isActive());
    // The second day's answer still reaches the cache; nothing follows it.
    QTRY_VERIFY(f->device()->dateTimes.contains(ExportFixture::at("2026-06-02 12:00:00")));
    // Longer than the 400 ms delay, so a third chunk or a late save dialog would have shown itself
    // by now.
    QTest::qWait(600);
    QCOMPARE(f->valueRequests().size(), 2);
    QCOMPARE(saveDialogs(f->shownSince(shown)), 0);
}

void TestExportDownloads::exportActionTakesTheSelectedItem()
{
    f->reset("2026-06-01 10:00:00", "2026-06-01 18:00:00");
    f->transformation(401)->Hidden = true;
    NavBarItem *device = f->exports->deviceItem(DemoOrganisation::climateDeviceId);
    QVERIFY(device);
    NavBarItem *channel = f->exports->channelItem(device, 2);
    QVERIFY(channel);
    // A channel is selected: the device menu's "Export" does nothing.
    select(channel);
    // value(0) gives a null pointer for an empty menu, which the next check turns into a plain
    // test failure.
    QAction *deviceExport = f->exports->deviceMenu()->actions().value(0);
    QVERIFY(deviceExport);
    QCOMPARE(deviceExport->text(), QString("Export"));
    deviceExport->trigger();
    QVERIFY(!f->exports->deviceDownload().isActive());
    QVERIFY(f->exports->deviceDialog()->isHidden());
    // The channel's own "Export": the whole device is fetched.
    int const shown = f->shownCount();
    f->exports->deviceChannelMenu()->actions().value(0)->trigger();
    QVERIFY(finishes(shown));
    // Only one channel is exported, yet the request names no channel: the selection narrows the
    // file, not the download.
    QCOMPARE(queries(f->valueRequests()),
             QStringList{"Device/101?" + key + "&from=2026-06-01+10:00:00&till=2026-06-01+18:00:00&compression=1"});
    Prompt::Shown const save = f->shownSince(shown).last();
    QCOMPARE(save.title, QString("Export Device Channel"));
    // Only the ending is compared, which ties the name to the channel and leaves the device's own
    // name open.
    QVERIFY(save.text.endsWith(" - Relative humidity.txt"));
}

void TestExportDownloads::writerKeepsTheDownloadedTarget()
{
    f->reset("2026-06-01 10:00:00", "2026-06-01 18:00:00");
    f->transformation(401)->Hidden = true;
    // Keeps the chunk out while the selection changes below.
    f->demo.service.setFault("/v1/demo/Device/101", FakeFault{FakeFault::Delay, 300, -1});
    NavBarItem *first = f->exports->deviceItem(DemoOrganisation::climateDeviceId);
    NavBarItem *second = f->exports->deviceItem(102);
    QVERIFY(first && second);
    select(first);
    int const shown = f->shownCount();
    f->exports->deviceMenu()->actions().value(0)->trigger();
    QTRY_COMPARE(f->valueRequests().size(), 1);
    // The user moves on while the download runs.
    second->setSelected(true);
    QVERIFY(finishes(shown));
    // The expected name is looked up for the first device, the one selected when the export began.
    // A writer that read the selection again at the end would propose the second device's name.
    SetupDevice *setupDevice = f->demo.access->store()->setupDevices.setupDeviceWithSetupIdAndDeviceId(
        1, DemoOrganisation::climateDeviceId);
    QVERIFY(setupDevice);
    QCOMPARE(f->shownSince(shown).last().text, f->folder.path() + "/" + setupDevice->Name + ".txt");
}

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after
// it.
QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestExportDownloads)
#include "test_exportdownloads.moc"
