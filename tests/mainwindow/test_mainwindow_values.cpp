/*
 * Feeds XML replies to the main window of a demo session and checks which samples end up in the
 * caches of a device, a derived channel and a setup model. One window serves the whole run, and
 * its device and channel caches are emptied before each test, while the end of the time bar
 * carries over from one test to the next. Most tests hand the reply text straight to read() and
 * then look at the cache. The last one queues a request and lets the fake service answer it, so
 * the reply takes the way through the network.
 */
#include "dashboarditem.h"
#include "demowindow.h"
#include "device.h"
#include "devicetransformation.h"
#include "localzone.h"
#include "setupmodel.h"

#include <cmath>

// Value replies: chunks merged into their caches, in plain and compressed
// form, the pairing of values with stamps and channels, the moves of the
// time bar, and parses that stop.
class TestMainWindowValues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void deviceChunkPairsByChannel_data();
    void deviceChunkPairsByChannel();
    void compressedFormMerges();
    void unknownTargetStopsAndKeepsEarlierChunks_data();
    void unknownTargetStopsAndKeepsEarlierChunks();
    void recalculatedSpanIsDropped();
    void chunkWithoutAttributesIsIgnored();
    void maximumFollowsNewestStamp();
    void liveMovesPeriodKeepingLength();
    void abortedChunkIsNeverCommitted();
    void beforeAccountNothingIsRead();
    void repeatedHourKeepsBothPasses_data();
    void repeatedHourKeepsBothPasses();

private:
    // Both look their object up in the store at each call, so no test keeps a pointer from an
    // earlier one.
    Device *device();
    DeviceTransformationChannel *channel();
    std::unique_ptr<DemoWindow> m_demo;
};

namespace {
// The demo climate device's first two cached channels.
QByteArray measurement(QString const &stamp, QList<QPair<int, QString>> const &values)
{
    // Values are written in the order given and with repeated ids kept; the rows on order and on
    // repeated values depend on that. Nothing is escaped, so stamps and values must be free of XML
    // special characters.
    QByteArray xml = "<DeviceMeasurement DateTime=\"" + stamp.toUtf8() + "\">";
    for (auto const &v : values)
        xml += "<DeviceChannelValue Id=\"" + QByteArray::number(v.first) + "\" Value=\"" + v.second.toUtf8() + "\"/>";
    return xml + "</DeviceMeasurement>";
}

// The extra text lands inside the start tag, right after the last attribute, so it has to begin
// with a space unless it is empty. The ids are those of the channel that channel() returns; a
// change to one needs the other.
QByteArray transformationChunk(QByteArray const &extra, QByteArray const &samples)
{
    return "<DeviceTransformationChannelValues DeviceTransformationId=\"401\" DeviceTransformationChannelId=\"0\""
           " GetDateTime=\"2026-02-28 12:00:00\""
        + extra + ">" + samples + "</DeviceTransformationChannelValues>";
}

QByteArray sample(QString const &stamp, QString const &value)
{
    return "<DeviceTransformationChannelValue DateTime=\"" + stamp.toUtf8() + "\" Value=\"" + value.toUtf8() + "\"/>";
}

// The text names no zone, so the result is in local time, as the caches' stamps are expected to
// be. Text that does not fit the pattern gives an invalid date-time.
QDateTime local(QString const &text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}
}

void TestMainWindowValues::initTestCase()
{
    m_demo = std::make_unique<DemoWindow>();
    QVERIFY(m_demo->start());
    // With the timer stopped, no queued request goes out in the middle of a test; the one test
    // that needs the queue calls pump() itself.
    m_demo->access->requestTimer().stop();
}

// Qt Test runs this before each test function and before each data row, so a row never sees the
// samples of the row before it.
void TestMainWindowValues::init()
{
    device()->clearData();
    // Two null date-times set no bound on either side, so the whole cache goes. Tests that compare
    // the full list of values rely on this.
    channel()->clearData(QDateTime(), QDateTime());
    m_demo->access->live() = false;
}

Device *TestMainWindowValues::device()
{
    return m_demo->access->store()->devices.deviceWithId(DemoOrganisation::climateDeviceId);
}

DeviceTransformationChannel *TestMainWindowValues::channel()
{
    return m_demo->access->store()->deviceTransformations.deviceTransformationWithId(401)->channel(0);
}

// Each row gives the measurements of one reply, the number of stamps expected afterwards, and the
// values expected in the first two channels, index for index with the stamps.
void TestMainWindowValues::deviceChunkPairsByChannel_data()
{
    QTest::addColumn<QByteArray>("measurements");
    QTest::addColumn<int>("stamps");
    QTest::addColumn<QVector<double>>("first");   // values of the first cached channel
    QTest::addColumn<QVector<double>>("second");  // of the second; NaN where it has none

    double const none = std::nan("");
    QTest::newRow("every channel every stamp")
        << QByteArray(measurement("2026-02-28 10:00:00", {{1, "1.5"}, {2, "60"}})
                      + measurement("2026-02-28 10:05:00", {{1, "1.75"}, {2, "61"}}))
        << 2 << QVector<double>{1.5, 1.75} << QVector<double>{60, 61};
    // The value for channel 2 comes first, yet each lands in its own list: pairing goes by Id, not
    // by position in the measurement.
    QTest::newRow("values in another order")
        << QByteArray(measurement("2026-02-28 10:00:00", {{2, "60"}, {1, "1.5"}})) << 1 << QVector<double>{1.5}
        << QVector<double>{60};
    // At 10:00 only channel 1 has a value. Channel 2 gets a NaN there, so its list stays as long
    // as the stamps and 62 keeps index 1, the index of 10:05.
    QTest::newRow("a stamp without the second channel")
        << QByteArray(measurement("2026-02-28 10:00:00", {{1, "1"}}) + measurement("2026-02-28 10:05:00", {{1, "2"}, {2, "62"}}))
        << 2 << QVector<double>{1, 2} << QVector<double>{none, 62};
    // Channel 1 occurs twice under one stamp, with 1 and then 9: the later value wins and no
    // second stamp appears.
    QTest::newRow("a repeated value replaces")
        << QByteArray(measurement("2026-02-28 10:00:00", {{1, "1"}, {1, "9"}, {2, "60"}})) << 1 << QVector<double>{9}
        << QVector<double>{60};
    QTest::newRow("channel not cached is ignored")
        << QByteArray(measurement("2026-02-28 10:00:00", {{1, "1"}, {2, "60"}, {999, "5"}})) << 1 << QVector<double>{1}
        << QVector<double>{60};
    // The 9 must turn up nowhere, and the measurement after it must still be read: a missing stamp
    // costs that one measurement, not the rest of the reply.
    QTest::newRow("a measurement without a stamp is dropped")
        << QByteArray(measurement("2026-02-28 10:00:00", {{1, "1.5"}, {2, "60"}})
                      + "<DeviceMeasurement><DeviceChannelValue Id=\"1\" Value=\"9\"/></DeviceMeasurement>"
                      + measurement("2026-02-28 10:05:00", {{1, "1.75"}, {2, "61"}}))
        << 2 << QVector<double>{1.5, 1.75} << QVector<double>{60, 61};
    // Text that is no number is stored as 0, not as NaN, which is kept for a channel without a
    // value at that stamp.
    QTest::newRow("value read with a point whatever the locale")
        << QByteArray(measurement("2026-02-28 10:00:00", {{1, "-0.125"}, {2, "abc"}})) << 1 << QVector<double>{-0.125}
        << QVector<double>{0};
}

void TestMainWindowValues::deviceChunkPairsByChannel()
{
    QFETCH(QByteArray, measurements);
    QFETCH(int, stamps);
    QFETCH(QVector<double>, first);
    QFETCH(QVector<double>, second);
    Device *d = device();
    QVERIFY(d->channelIds.size() >= 2);
    // The expected columns are compared with lists 0 and 1, so they only mean something while the
    // first two cached ids are 1 and 2, in this order.
    QCOMPARE(d->channelIds.mid(0, 2), (QList<int>{1, 2}));
    QVERIFY(m_demo->access->read("<DeviceGet><DeviceMeasurements Id=\"101\">" + measurements + "</DeviceMeasurements></DeviceGet>"));
    QCOMPARE(d->dateTimes.size(), stamps);
    // NaN is unequal to itself, so a plain comparison of the lists would fail for a gap that is
    // present as expected. An expected NaN asks for a NaN; any other value must match exactly.
    // Sizes go first, as at() needs a valid index.
    auto same = [](QVector<double> const &actual, QVector<double> const &expected) {
        if (actual.size() != expected.size())
            return false;
        for (int i = 0; i < actual.size(); ++i)
            if (!(std::isnan(expected.at(i)) ? std::isnan(actual.at(i)) : actual.at(i) == expected.at(i)))
                return false;
        return true;
    };
    // value(0) gives 0 for an empty list where at(0) would assert, so the message can be built
    // even if nothing was cached.
    QVERIFY2(same(d->values.at(0), first), qPrintable(QString::number(d->values.at(0).value(0))));
    QVERIFY(same(d->values.at(1), second));
}

void TestMainWindowValues::compressedFormMerges()
{
    QByteArray const inner = transformationChunk("", sample("2026-02-28 10:00:00", "4") + sample("2026-02-28 10:05:00", "5"));
    // The chunk is compressed, turned into Base64 and put as CDATA in an otherwise empty root.
    // Once unpacked it must merge just as it would in plain form.
    QByteArray const body = "<?xml version=\"1.0\"?><R><![CDATA[" + qCompress(inner).toBase64() + "]]></R>";
    QVERIFY(m_demo->access->read(body));
    QCOMPARE(channel()->values, (QVector<double>{4, 5}));
    QCOMPARE(channel()->dateTimes.first(), local(QStringLiteral("2026-02-28 10:00:00")));
    // This comes from the chunk's GetDateTime attribute, 12:00, and not from its newest sample at
    // 10:05.
    QCOMPARE(channel()->lastGetDateTime, local(QStringLiteral("2026-02-28 12:00:00")));
}

// Each row is a well-formed chunk whose target the demo set-up lacks. In the channel position row
// the transformation itself exists and only position 50 does not.
void TestMainWindowValues::unknownTargetStopsAndKeepsEarlierChunks_data()
{
    QTest::addColumn<QByteArray>("failing");
    QTest::newRow("device") << QByteArray("<DeviceMeasurements Id=\"987654\">" + measurement("2026-02-28 11:00:00", {{1, "3"}})
                                          + "</DeviceMeasurements>");
    QTest::newRow("transformation") << QByteArray(
        "<DeviceTransformationChannelValues DeviceTransformationId=\"9999\" DeviceTransformationChannelId=\"0\""
        " GetDateTime=\"2026-02-28 12:00:00\"/>");
    QTest::newRow("channel position past the end") << QByteArray(
        "<DeviceTransformationChannelValues DeviceTransformationId=\"401\" DeviceTransformationChannelId=\"50\""
        " GetDateTime=\"2026-02-28 12:00:00\"/>");
    QTest::newRow("setup model") << QByteArray(
        "<ModelSimulationValues SetupModelId=\"9999\" ModelQuantityType=\"parameter\" ModelQuantityId=\"1\""
        " GetDateTime=\"2026-02-28 12:00:00\"/>");
}

void TestMainWindowValues::unknownTargetStopsAndKeepsEarlierChunks()
{
    QFETCH(QByteArray, failing);
    // The failing chunk sits between two good ones for the same channel. The 7 before it was
    // merged when its own chunk ended and stays; the 8 after it is never reached. A reply is
    // therefore not taken back as a whole when it fails.
    QByteArray const body = "<R>" + transformationChunk("", sample("2026-02-28 10:00:00", "7")) + failing
        + transformationChunk("", sample("2026-02-28 10:10:00", "8")) + "</R>";
    QVERIFY(!m_demo->access->read(body));
    QCOMPARE(channel()->values, QVector<double>{7});
}

void TestMainWindowValues::recalculatedSpanIsDropped()
{
    QVERIFY(m_demo->access->read("<R>" + transformationChunk("", sample("2026-02-28 10:00:00", "1")
                                                                    + sample("2026-02-28 10:05:00", "2")
                                                                    + sample("2026-02-28 10:10:00", "3"))
                                 + "</R>"));
    // The chunk carries no samples, so the removal is due to the span alone. Both bounds are
    // inclusive: of 10:00, 10:05 and 10:10, the span 10:05 to 10:10 takes the last two and leaves
    // the value 1.
    QVERIFY(m_demo->access->read(
        "<R>"
        + transformationChunk(" UpdatedStartDateTime=\"2026-02-28 10:05:00\" UpdatedStopDateTime=\"2026-02-28 10:10:00\"", "")
        + "</R>"));
    QCOMPARE(channel()->values, QVector<double>{1});
    // Both bounds empty: the whole cache goes before the chunk's own samples.
    QVERIFY(m_demo->access->read(
        "<R>" + transformationChunk(" UpdatedStartDateTime=\"\" UpdatedStopDateTime=\"\"", sample("2026-02-28 11:00:00", "9"))
        + "</R>"));
    QCOMPARE(channel()->values, QVector<double>{9});
}

// The first chunk lacks its channel id and GetDateTime, the second its device Id. Unlike an
// unknown target, a missing attribute is no failure: read() still returns true and the samples are
// skipped.
void TestMainWindowValues::chunkWithoutAttributesIsIgnored()
{
    QVERIFY(m_demo->access->read("<R><DeviceTransformationChannelValues DeviceTransformationId=\"401\">"
                                 + sample("2026-02-28 10:00:00", "1") + "</DeviceTransformationChannelValues>"
                                 "<DeviceMeasurements>" + measurement("2026-02-28 10:00:00", {{1, "1"}}) + "</DeviceMeasurements></R>"));
    QVERIFY(channel()->values.isEmpty());
    QVERIFY(device()->dateTimes.isEmpty());
}

void TestMainWindowValues::maximumFollowsNewestStamp()
{
    MainWindowTestAccess &a = *m_demo->access;
    // Taken relative to the present maximum, since the set-up and earlier tests have already moved
    // it. The stamp below carries whole seconds, so the comparison holds only if the maximum has
    // no milliseconds.
    QDateTime const later = a.maximum().addSecs(3600);
    QString const stamp = later.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    QVERIFY(a.read("<R>" + transformationChunk("", sample(stamp, "1")) + "</R>"));
    QCOMPARE(a.maximum(), later);
    // An older chunk leaves the maximum where it is.
    QVERIFY(a.read("<R>" + transformationChunk("", sample("2026-01-01 00:00:00", "1")) + "</R>"));
    QCOMPARE(a.maximum(), later);
    // Tiles' limits never move back either.
    for (int i = 0; i < a.store()->dashboardItems.count(); ++i)
        QCOMPARE(a.store()->dashboardItems.dashboardItem(i)->TimeLockedMaximumDateTime, later);
}

void TestMainWindowValues::liveMovesPeriodKeepingLength()
{
    MainWindowTestAccess &a = *m_demo->access;
    a.live() = true;
    a.lock() = true;
    // The period starts out ending exactly at the maximum and is one hour long. A sample 60
    // seconds later must move both ends by those 60 seconds.
    a.till() = a.maximum();
    a.from() = a.till().addSecs(-3600);
    QDateTime const next = a.maximum().addSecs(60);
    QVERIFY(a.read("<R>" + transformationChunk("", sample(next.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), "1")) + "</R>"));
    QCOMPARE(a.till(), next);
    QCOMPARE(a.from(), next.addSecs(-3600));
    QVERIFY(a.dataLiveTimer().isActive());
    // New data starts the live timer with more than nine seconds to go; the exact interval is left
    // open here.
    QCOMPARE(a.dataLiveTimer().remainingTime() > 9000, true);
    // The window is shared, so a timer left running could fire during a later test.
    a.dataLiveTimer().stop();
    a.live() = false;
}

// A reply that breaks off inside a chunk leaves nothing for the next reply's
// end tag to commit.
void TestMainWindowValues::abortedChunkIsNeverCommitted()
{
    MainWindowTestAccess &a = *m_demo->access;
    // The sample element is complete, so its 5 has been read by the time the text breaks off. It
    // still must not reach the cache, because the chunk's end tag never came.
    QVERIFY(!a.read("<R><DeviceTransformationChannelValues DeviceTransformationId=\"401\" DeviceTransformationChannelId=\"0\""
                    " GetDateTime=\"2026-02-28 12:00:00\">" + sample("2026-02-28 10:00:00", "5") + "<broken"));
    QVERIFY(a.read("<R><x></x></R>"));
    QVERIFY(channel()->values.isEmpty());
}

void TestMainWindowValues::beforeAccountNothingIsRead()
{
    // The shared window already has an account, so this case needs a window of its own. Its reply
    // counts as read without error, although there is no store to put anything in.
    DemoWindow loggedOut;
    QVERIFY(loggedOut.start(false));
    QVERIFY(loggedOut.access->read("<R>" + transformationChunk("", sample("2026-02-28 10:00:00", "5")) + "</R>"));
    QVERIFY(!loggedOut.access->store());
}

// The kind selects the branch that builds the chunk and its request. The sample column names the
// element for one value; the device row does not use it, since measurement() builds those
// elements.
void TestMainWindowValues::repeatedHourKeepsBothPasses_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("sample");
    QTest::newRow("device values") << "device" << QByteArray("DeviceMeasurement");
    QTest::newRow("derived channel outputs") << "transformation" << QByteArray("DeviceTransformationChannelValue");
    QTest::newRow("model simulation") << "simulation" << QByteArray("ModelSimulationValue");
    QTest::newRow("optimizer variable") << "optimizer" << QByteArray("ModelCalibrationOptimizerVariableValue");
    QTest::newRow("objective values") << "objective" << QByteArray("ModelCalibrationObjectiveValue");
}

// On 25 October 2026 Amsterdam's clocks go from 03:00 back to 02:00: a reply
// every ten minutes from 01:00 to 03:50 wall-clock time runs through
// 02:00-02:50 twice, as the service writes its stamps, without an offset.
// The cache keeps each sample at its own instant, in time order.
void TestMainWindowValues::repeatedHourKeepsBothPasses()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, sample);
    // The zone has to be in force before the first toLocalTime() below, or the stamps would not
    // repeat an hour.
    LocalZone const zone("Europe/Amsterdam");
    QDateTime const first(QDate(2026, 10, 24), QTime(23, 0), Qt::UTC); // 01:00 CEST
    int const count = 24;                                              // up to 03:50 CET
    QVector<qint64> instants;
    QByteArray samples;
    for (int i = 0; i < count; ++i) {
        // Stepping in UTC keeps the instants ten minutes apart across the change. Sample 9 is
        // 00:30 UTC and sample 15 is 01:30 UTC, and both are written as 02:30.
        QDateTime const at = first.addSecs(600 * i);
        instants.append(at.toMSecsSinceEpoch());
        QString const stamp = at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        QString const value = QString::number(i);
        if (kind == QLatin1String("device"))
            samples += measurement(stamp, {{1, value}});
        else
            samples += "<" + sample + " DateTime=\"" + stamp.toUtf8() + "\" Value=\"" + value.toUtf8() + "\"/>";
    }
    // Makes sure the input really is ambiguous; without the doubled stamp the rest would pass
    // without testing anything.
    QCOMPARE(QString::fromUtf8(samples).count(QLatin1String("2026-10-25 02:30:00")), 2);

    SettingsDialog *store = m_demo->access->store();
    SetupModel *model = store->setupModels.setupModelWithId(DemoOrganisation::greenhouseSetupModelId);
    QVERIFY(model);
    QByteArray const get = " GetDateTime=\"2026-10-25 04:00:00\"";
    QByteArray chunk;
    // These point at the live caches, not at copies, so the wait further down sees them fill when
    // the reply is merged.
    QVector<QDateTime> const *stamps = nullptr;
    QVector<double> const *values = nullptr;
    if (kind == QLatin1String("device")) {
        chunk = "<DeviceMeasurements Id=\"101\">" + samples + "</DeviceMeasurements>";
        stamps = &device()->dateTimes;
        values = &device()->values.at(0);
        m_demo->access->deviceRequest(device(), QStringLiteral("&from=2026-10-25+01:00:00&till=2026-10-25+04:00:00"));
    } else if (kind == QLatin1String("transformation")) {
        chunk = transformationChunk("", samples);
        stamps = &channel()->dateTimes;
        values = &channel()->values;
        m_demo->access->transformationRequest(store->deviceTransformations.deviceTransformationWithId(401), 0,
                                              QStringLiteral("&from=2026-10-25+01:00:00"));
    } else if (kind == QLatin1String("simulation")) {
        DataContainer *container = model->simulation.parameterWithId(11);
        QVERIFY(container);
        // init() empties only the device and the derived channel, so the model's containers are
        // cleared in their own branches.
        container->clearData(QDateTime(), QDateTime());
        chunk = "<ModelSimulationValues SetupModelId=\"1001\" ModelQuantityType=\"parameter\" ModelQuantityId=\"11\""
            + get + ">" + samples + "</ModelSimulationValues>";
        stamps = &container->dateTimes;
        values = &container->values;
        m_demo->access->simulationRequest(model, QStringLiteral("parameter"), 11, QStringLiteral("&from=2026-10-25+01:00:00"));
    } else if (kind == QLatin1String("optimizer")) {
        DataContainer *container = model->calibration.optimizerVariableWithId(51);
        QVERIFY(container);
        container->clearData(QDateTime(), QDateTime());
        chunk = "<ModelCalibrationOptimizerVariableValues SetupModelId=\"1001\" OptimizerVariableId=\"51\"" + get + ">"
            + samples
            + "</ModelCalibrationOptimizerVariableValues>";
        stamps = &container->dateTimes;
        values = &container->values;
        m_demo->access->optimizerRequest(model, 51, QStringLiteral("&from=2026-10-25+01:00:00"));
    } else {
        DataContainer *container = &model->calibration.objectiveValues;
        container->clearData(QDateTime(), QDateTime());
        chunk = "<ModelCalibrationObjectiveValues SetupModelId=\"1001\"" + get + ">"
            + samples + "</ModelCalibrationObjectiveValues>";
        stamps = &container->dateTimes;
        values = &container->values;
        m_demo->access->objectiveRequest(model, QStringLiteral("&from=2026-10-25+01:00:00"));
    }
    FakeFault answer(FakeFault::Replace, 0, 1);
    answer.status = 200;
    answer.body = FakeService::reply(QStringLiteral("Values"), chunk);
    // The pattern covers the resources of all five rows, so one answer serves whichever request
    // was queued. It has to be set before pump() sends that request.
    m_demo->service.setFault(QStringLiteral("/v1/demo/(Device|DeviceTransformation|ModelSimulation|ModelCalibration)/.*"),
                             answer);
    m_demo->access->pump();
    // If the second pass overwrote the first, only 18 of the 24 samples would remain and this
    // would time out.
    QTRY_COMPARE_WITH_TIMEOUT(stamps->size(), count, 10000);
    // The service is shared with the rows that follow, which set their own answer.
    m_demo->service.clearFaults();

    int firstHourUtc = 0; // samples held between 01:00 and 02:00 UTC
    for (int i = 0; i < count; ++i) {
        // Comparing index by index checks the instant and the time order together; the value
        // equals the index, so it shows that no sample swapped places with its twin.
        QCOMPARE(stamps->at(i).toMSecsSinceEpoch(), instants.at(i));
        QCOMPARE(values->at(i), double(i));
        if (stamps->at(i).toUTC().time().hour() == 1)
            ++firstHourUtc;
    }
    // Samples 12 to 17, 01:00 to 01:50 UTC, are the second pass through 02:00 to 02:50.
    QCOMPARE(firstHourUtc, 6);
}

QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestMainWindowValues)
#include "test_mainwindow_values.moc"
