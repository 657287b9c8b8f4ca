// The main window's reply reading against the demo service: a device reply
// of a year of one-minute data for four channels in one compressed section,
// from reply bytes to merged caches, beside its floor (inflating the section
// and a bare reader's scan of the inflated bytes) in the same run; and the
// inflation of bodies of many small compressed sections. A queued value
// reply over the demo service's socket whose section inflates to 1 MB or to
// 200 MB: how long the window stood still at most while it was read, beside
// the whole time from the request to the merged cache, and how much the
// process's resident memory grew at most meanwhile.
#include "demowindow.h"
#include "device.h"
#include "largevaluereply.h"
#include "residentmemory.h"

#include "../foundation/benchxmlfloor.h"
#include "../foundation/benchzones.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstdio>
#include <memory>

namespace {

// Made by main() and gone before the application object.
DemoWindow *g_demo = nullptr;

DemoWindow &demo()
{
    return *g_demo;
}

// The demo climate device, with a fourth cached channel beside its three
// (the demo types have three at most).
Device *device()
{
    SettingsDialog *store = demo().access ? demo().access->store() : nullptr;
    Device *d = store ? store->devices.deviceWithId(DemoOrganisation::climateDeviceId) : nullptr;
    for (int extra = 9001; d && d->channelIds.size() < 4; ++extra)
        d->addChannel(extra);
    return d;
}

// One measurement a minute for `minutes` minutes, each with the device's
// first four channels.
QByteArray measurements(QList<int> const &channelIds, int minutes)
{
    QByteArray xml;
    xml.reserve(minutes * 260);
    QDateTime stamp(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < minutes; ++i) {
        xml += "<DeviceMeasurement DateTime=\"";
        xml += stamp.addSecs(60LL * i).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toLatin1();
        xml += "\">";
        for (int c = 0; c < channelIds.size(); ++c) {
            xml += "<DeviceChannelValue Id=\"";
            xml += QByteArray::number(channelIds.at(c));
            xml += "\" Value=\"";
            xml += QByteArray::number(20.0 + c + (i % 1440) / 100.0, 'g', 6);
            xml += "\"/>";
        }
        xml += "</DeviceMeasurement>";
    }
    return xml;
}

double floorSeconds(QByteArray const &section)
{
    QElapsedTimer timer;
    timer.start();
    QByteArray const base64 = section.mid(9, section.size() - 12);
    QByteArray const xml = "<R>" + qUncompress(QByteArray::fromBase64(base64)) + "</R>";
    double const inflate = timer.nsecsElapsed() * 1e-9;
    return inflate + bareScanSeconds(xml);
}

// Argument: minutes of data (a year is 525,600).
void BM_DeviceReplyToCaches(benchmark::State &state)
{
    Device *d = device();
    if (!d || d->channelIds.size() < 4) {
        state.SkipWithError("the demo device is not loaded");
        return;
    }
    QList<int> const channels = d->channelIds.mid(0, 4);
    QByteArray const section = FakeService::compressedSection(measurements(channels, int(state.range(0))));
    QByteArray const body = "<DeviceGet><DeviceMeasurements Id=\"" + QByteArray::number(d->Id) + "\">" + section
                          + "</DeviceMeasurements></DeviceGet>";
    double parse = 0;
    double floor = 0;
    for (auto _ : state) {
        state.PauseTiming();
        d->clearData();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        bool const ok = demo().access->read(body);
        parse = timer.nsecsElapsed() * 1e-9;
        if (!ok || d->dateTimes.size() != int(state.range(0))) {
            state.SkipWithError("the reply was not merged");
            break;
        }
        floor = floorSeconds(section);
        state.SetIterationTime(parse);
    }
    state.counters["floor_ms"] = floor * 1e3;
    state.counters["parse_per_floor"] = floor > 0 ? parse / floor : 0;
}

// Argument: number of small compressed sections in one body.
void BM_InflateSections(benchmark::State &state)
{
    QByteArray body = "<R>";
    for (int i = 0; i < state.range(0); ++i)
        body += "<Chunk>" + FakeService::compressedSection("<V Id=\"" + QByteArray::number(i) + "\" Value=\"1.5\"/>")
              + "</Chunk>";
    body += "</R>";
    for (auto _ : state)
        benchmark::DoNotOptimize(MainWindow::inflateSections(body));
    state.counters["sections"] = double(state.range(0));
}

// Argument: bytes the reply's one section inflates to.
void BM_QueuedValueReplyStall(benchmark::State &state)
{
    Device *d = device();
    if (!d) {
        state.SkipWithError("the demo device is not loaded");
        return;
    }
    MainWindowTestAccess &access = *demo().access;
    access.requestTimer().stop();
    int samples = 0;
    QByteArray const xml = largeValueReplyXml(d->Id, d->channelIds.mid(0, 1), state.range(0), &samples);
    QByteArray const body = FakeService::prologue() + largeCompressedSection(xml) + "</QuorvaneReply>";
    demo().service.on("GET", QStringLiteral("Device/") + QString::number(d->Id),
                      [body](FakeRequest const &, QRegularExpressionMatch const &) { return FakeService::ok(body); });
    qint64 longest = 0;
    qint64 busiest = 0;
    qint64 grown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        access.queueClear();
        d->clearData();
        // Sends left by an earlier benchmark end first: they hold the window.
        if (!QTest::qWaitFor([&access] { return access.requestsInFlight() == 0; }, 10000)) {
            state.SkipWithError("the sends before did not end");
            break;
        }
        state.ResumeTiming();
        QElapsedTimer total;
        total.start();
        StallWatch watch;
        qint64 const before = residentBytes();
        qint64 peak = 0;
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&peak, before] { peak = qMax(peak, residentBytes() - before); });
        sampler.start(10);
        access.deviceRequest(d, QStringLiteral("&from=2020-01-01+00:00:00&till=2021-01-01+00:00:00"), false);
        access.pump();
        bool const merged = QTest::qWaitFor([&] { return access.queued() == 0 && d->dateTimes.size() >= samples; },
                                            120000);
        longest = watch.longestMs();
        busiest = watch.longestBusyMs();
        grown = qMax(peak, residentBytes() - before);
        state.SetIterationTime(total.nsecsElapsed() * 1e-9);
        if (!merged) {
            state.SkipWithError("the reply was not merged");
            break;
        }
    }
    access.queueClear();
    d->clearData();
    state.counters["longest_stall_ms"] = double(longest);
    state.counters["longest_busy_ms"] = double(busiest);
    state.counters["peak_rss_growth_mb"] = double(grown) / (1024 * 1024);
    state.counters["reply_kb"] = double(body.size()) / 1024;
    state.counters["samples"] = double(samples);
}

// Argument: entries in the request queue when the pump ticks.
void BM_PumpTick(benchmark::State &state)
{
    Device *d = device();
    if (!d) {
        state.SkipWithError("the demo device is not loaded");
        return;
    }
    MainWindowTestAccess &access = *demo().access;
    access.requestTimer().stop();
    QDateTime const start(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
    int sent = 0;
    for (auto _ : state) {
        state.PauseTiming();
        access.queueClear();
        // The sends of the tick before end first: they hold the window.
        if (!QTest::qWaitFor([&access] { return access.requestsInFlight() == 0; }, 10000)) {
            state.SkipWithError("the sends of the tick before did not end");
            break;
        }
        for (int i = 0; i < state.range(0); ++i) {
            QDateTime const from = start.addSecs(3600LL * i);
            access.deviceRequest(d, QStringLiteral("&from=") + from.toString(QStringLiteral("yyyy-MM-dd+hh:mm:ss"))
                                        + QStringLiteral("&till=")
                                        + from.addSecs(3600).toString(QStringLiteral("yyyy-MM-dd+hh:mm:ss")));
        }
        state.ResumeTiming();
        access.pump();
        state.PauseTiming();
        sent = access.requestsInFlight();
        state.ResumeTiming();
    }
    access.queueClear();
    state.counters["queued"] = double(state.range(0));
    state.counters["sent"] = double(sent);
}

} // namespace

BENCHMARK(BM_PumpTick)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_DeviceReplyToCaches)
    ->Arg(52560)
    ->Arg(525600)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_QueuedValueReplyStall)
    ->Arg(1000 * 1000)
    ->Arg(200 * 1000 * 1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_InflateSections)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Brellmont"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    auto window = std::make_unique<DemoWindow>();
    if (!window->start()) {
        std::fprintf(stderr, "the demo window did not log in\n");
        return 1;
    }
    g_demo = window.get();
    int const result = runBenchmarksInBothZones(argc, argv);
    g_demo = nullptr;
    window.reset();
    return result;
}
