// A clicks reply of four weeks for two users, with one entry dated
// 9999-12-31 beside them and without it, read into the model as the page
// asked for the four weeks.
#include "analyticsclicks.h"

#include "../foundation/benchzones.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>

namespace {

QDate const firstDay(2026, 3, 1);
int const days = 28;
int const users = 2;

QByteArray reply(bool farDate)
{
    QByteArray text = "<StatisticsClicks>";
    for (int d = 0; d < days; ++d)
        for (int user = 1; user <= users; ++user)
            text += "<StatisticsClicksEntry Date=\"" + firstDay.addDays(d).toString(QStringLiteral("yyyy-MM-dd")).toUtf8()
                + "\" UserId=\"" + QByteArray::number(user) + "\" ClickCount=\"" + QByteArray::number(d + user) + "\"/>";
    if (farDate)
        text += "<StatisticsClicksEntry Date=\"9999-12-31\" UserId=\"1\" ClickCount=\"3\"/>";
    return text + "</StatisticsClicks>";
}

// Argument: 0 without, 1 with the far date.
void BM_ClicksFarDate(benchmark::State &state)
{
    QByteArray bytes = reply(state.range(0) == 1);
    for (auto _ : state) {
        AnalyticsClicks clicks;
        clicks.setAskedDays(firstDay, firstDay.addDays(days - 1));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        clicks.parse(&buffer);
        benchmark::DoNotOptimize(clicks.entryDates.size());
        state.counters["entries"] = double(clicks.entryDates.size());
    }
}

} // namespace

BENCHMARK(BM_ClicksFarDate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(3);

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return runBenchmarksInBothZones(argc, argv);
}
