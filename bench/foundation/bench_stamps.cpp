/*
 * Measures how fast XmlValue turns date-and-time texts into a QDateTime and into a number, with
 * QDateTime::fromString as the yardstick. The benchmarks share one list of texts, built on first
 * use ahead of the timing loop, so building it stays out of the figures. Throughput is reported
 * per text, which keeps lists of different length comparable.
 */
#include "xmlvalue.h"

#include "benchzones.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QStringList>

namespace {

// 10^6 stamps through a year, 31 s apart, as the service writes them.
QStringList const &stampTexts()
{
    static QStringList const texts = [] {
        QStringList result;
        result.reserve(1000000);
        QDateTime const start(QDate(2021, 1, 1), QTime(0, 0), Qt::UTC);
        // The last offset is 999,999 * 31 = 30,999,969 s, which gives 2021-12-25 19:06:09, so the
        // list stays within one year.
        for (int i = 0; i < 1000000; ++i)
            result.append(start.addSecs(qint64(i) * 31).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        return result;
    }();
    return texts;
}

void BM_ToDateTime(benchmark::State &state)
{
    QStringList const &texts = stampTexts();
    for (auto _ : state) {
        for (QString const &text : texts)
            benchmark::DoNotOptimize(XmlValue::toDateTime(text));
    }
    state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_ToDateTime)->Unit(benchmark::kMillisecond);

void BM_ToSecs(benchmark::State &state)
{
    QStringList const &texts = stampTexts();
    for (auto _ : state) {
        qint64 sum = 0;
        for (QString const &text : texts)
            sum += XmlValue::toSecs(text);
        // The sum depends on each result, so using it once keeps the compiler from dropping the
        // calls.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_ToSecs)->Unit(benchmark::kMillisecond);

// What the reader replaces, over the first 10^5 stamps.
void BM_FromStringReference(benchmark::State &state)
{
    QStringList const texts = stampTexts().mid(0, 100000);
    QString const format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    for (auto _ : state) {
        for (QString const &text : texts)
            benchmark::DoNotOptimize(QDateTime::fromString(text, format));
    }
    state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_FromStringReference)->Unit(benchmark::kMillisecond);

} // namespace

QUORVANE_BENCHMARK_MAIN_BOTH_ZONES()
