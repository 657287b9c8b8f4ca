#include "servicecall.h"

#include "benchxmlfloor.h"
#include "benchzones.h"
#include "fakeservice.h"
#include "stallwatch.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QTextCodec>
#include <QTimer>

#include <time.h>

namespace {

// A catalogue-like reply of `records` elements with a dozen attributes each
// (about 400 bytes a record: 12,500 records are 5 MB).
QByteArray catalogue(int records)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><QuorvaneReply><DevicesGet>";
    xml.reserve(records * 420 + 100);
    for (int i = 0; i < records; ++i) {
        xml += "<Device Id=\"" + QByteArray::number(i)
            + "\" Name=\"Climate station &amp; logger " + QByteArray::number(i)
            + "\" DeviceTypeId=\"12\" SerialNumber=\"SN-000" + QByteArray::number(i * 7)
            + "\" LocationLatitude=\"51.0543422\" LocationLongitude=\"3.7174243\" LocationAltitude=\"12.5\""
              " Description=\"Greenhouse 4, north wall, 1.5 m above the crop\" Active=\"1\""
              " CreatedDateTime=\"2025-01-01 00:00:00\" ModifiedDateTime=\"2026-02-28 11:30:00\" Owner=\"demo\"></Device>";
    }
    xml += "</DevicesGet></QuorvaneReply>";
    return xml;
}

// Argument: records in the reply. The outcome check's time beside the bare
// scan of the same bytes, in one run.
void BM_OutcomeOfLargeReply(benchmark::State &state)
{
    QByteArray const body = catalogue(int(state.range(0)));
    double check = 0;
    double floor = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        ServiceOutcome const outcome = ServiceCall::outcome(200, QNetworkReply::NoError, body);
        check = timer.nsecsElapsed() * 1e-9;
        if (outcome != ServiceOutcome::Answered) {
            state.SkipWithError("the reply was not taken as answered");
            break;
        }
        floor = bareScanSeconds(body);
        state.SetIterationTime(check);
    }
    state.counters["MB"] = body.size() / 1e6;
    state.counters["floor_ms"] = floor * 1e3;
    state.counters["check_per_floor"] = floor > 0 ? check / floor : 0;
}

char const *const encodingNames[] = {"UTF-8", "UTF-16", "windows-1252"};

// The reply in encoding 0 (UTF-8, as it is), 1 (UTF-16, little-endian with
// a mark) or 2 (windows-1252), declared as such.
QByteArray encoded(QByteArray const &utf8, int encoding)
{
    if (encoding == 0)
        return utf8;
    QByteArray declared = utf8;
    declared.replace(0, 60, QByteArray(declared.left(60)).replace("utf-8", encodingNames[encoding]));
    QString const text = QString::fromUtf8(declared);
    if (encoding == 1)
        return "\xFF\xFE" + QByteArray(reinterpret_cast<char const *>(text.utf16()), text.size() * 2);
    return QTextCodec::codecForName(encodingNames[encoding])->fromUnicode(text);
}

qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Arguments: MB of the list reply as UTF-8, over a loopback socket from the
// fake service, and the encoding it is sent in (see encoded()). The window's
// longest stall and the GUI thread's busiest stretch from the reply's first
// bytes to the end of finish(), finish()'s own processor time, and the whole
// time from the send to the end of finish().
void BM_FinishLargeReply(benchmark::State &state)
{
    int const recordBytes = catalogue(1000).size() / 1000;
    QByteArray const body = catalogue(int(state.range(0) * 1000000 / recordBytes));
    QByteArray const sent = encoded(body, int(state.range(1)));
    FakeService service;
    service.users.append({QStringLiteral("anna@example.org"), QStringLiteral("anna"), QStringLiteral("secret"), {}});
    if (!service.listen()) {
        state.SkipWithError("the fake service does not listen");
        return;
    }
    service.on("GET", QStringLiteral("Devices"),
               [&sent](FakeRequest const &, QRegularExpressionMatch const &) { return FakeService::ok(sent); });
    QNetworkAccessManager manager;
    QNetworkRequest request(
        QUrl(service.baseUrl() + QStringLiteral("/v1/demo/Devices?app_key=") + service.applicationKey));
    request.setRawHeader("Authorization", "Basic " + QByteArray("anna:secret").toBase64());
    double finishMs = 0;
    qint64 longest = 0, busiest = 0;
    for (auto _ : state) {
        QElapsedTimer whole;
        whole.start();
        QNetworkReply *reply = ServiceCall::send(&manager, "GET", request);
        StallWatch watch;
        QEventLoop loop;
        ServiceCall::Result result;
        // The fake service's own writing of the body is over before the
        // client sees the first bytes.
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&watch] { watch.restart(); });
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&] {
            qint64 const start = threadCpuNs();
            result = ServiceCall::finish(reply);
            finishMs = (threadCpuNs() - start) * 1e-6;
            longest = watch.longestMs();
            busiest = watch.longestBusyMs();
            loop.quit();
        });
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
        state.SetIterationTime(whole.nsecsElapsed() * 1e-9);
        reply->deleteLater();
        if (result.outcome != ServiceOutcome::Answered || result.body != body) {
            state.SkipWithError("the reply was not taken as answered in full");
            break;
        }
    }
    state.counters["MB"] = body.size() / 1e6;
    state.counters["sent_MB"] = sent.size() / 1e6;
    state.counters["finish_ms"] = finishMs;
    state.counters["longest_stall_ms"] = double(longest);
    state.counters["longest_busy_ms"] = double(busiest);
}

} // namespace

BENCHMARK(BM_FinishLargeReply)
    ->ArgNames({"MB", "encoding"})
    ->Args({1, 0})
    ->Args({200, 0})
    ->Args({450, 0})
    ->Args({1, 1})
    ->Args({200, 1})
    ->Args({1, 2})
    ->Args({200, 2})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK(BM_OutcomeOfLargeReply)
    ->Arg(12500)
    ->Arg(125000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    return runBenchmarksInBothZones(argc, argv);
}
