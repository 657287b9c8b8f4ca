// Statistics replies merged into models that already hold as much: clicks of
// 365 days, interface entries of 30 days (then the day aggregates of 100
// keys), database sizes of 365 days; each at two sizes. And the font role of
// every cell of each table.
#include "analyticsapi.h"
#include "analyticsclicks.h"
#include "analyticsdatabase.h"

#include "../foundation/benchzones.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>

#include <memory>

namespace {

// Day 0 of the generated replies; offsets count from here. 2023 has 365 days, so offset 365 is
// 2024-01-01 and a reply starting there shares no date with a held year.
const QDate firstDay(2023, 1, 1);

// Taken by value because QBuffer wants a pointer to a non-const array; implicit sharing keeps the
// copy cheap. The buffer dies on return, so the model has to be done with the device by the end of
// parse().
bool parseBytes(Xml *model, QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return model->parse(&buffer);
}

QString day(int offset)
{
    return firstDay.addDays(offset).toString(QStringLiteral("yyyy-MM-dd"));
}

// The skip pattern runs on d, the day within the reply, not on firstOffset, so the held year and
// the merged one leave out the same cells. On day 0 users 1 and 4 are missing (u = 0 and 3), on
// day 1 user 3 (u = 2).
QByteArray clicksReply(int firstOffset, int days, int users)
{
    QString text = QStringLiteral("<StatisticsClicks>\n");
    // The product is an int. The largest in these generators is 60 days by 20,000 entries by 330
    // in apiReply, 396 million, which still fits; larger arguments need a look at it.
    text.reserve(days * users * 80);
    for (int d = 0; d < days; ++d) {
        QString const date = day(firstOffset + d);
        for (int u = 0; u < users; ++u)
            if ((u + d) % 3) // not every user clicks every day
                text += QStringLiteral("<StatisticsClicksEntry Date=\"%1\" UserId=\"%2\" ClickCount=\"%3\"/>\n")
                            .arg(date).arg(u + 1).arg((u * 7 + d) % 500);
    }
    text += QStringLiteral("</StatisticsClicks>\n");
    return text.toUtf8();
}

void BM_Clicks(benchmark::State &state)
{
    int const users = int(state.range(0));
    // Both replies are made before the loop, so building the text is not timed. The held one
    // covers days 0 to 364, the merged one days 365 to 729.
    QByteArray const held = clicksReply(0, 365, users);
    QByteArray const reply = clicksReply(365, 365, users);
    for (auto _ : state) {
        state.PauseTiming();
        // On the heap so that the model can be freed at a chosen point, inside a pause; a local
        // would be destroyed at the end of the body with the timer running.
        auto clicks = std::make_unique<AnalyticsClicks>();
        parseBytes(clicks.get(), held);
        state.ResumeTiming();
        parseBytes(clicks.get(), reply);
        benchmark::DoNotOptimize(clicks->entryDates.size());
        // Freeing the model is no part of the merge.
        state.PauseTiming();
        clicks.reset();
        // The library stops the timer itself when the loop ends, so it has to be running again
        // here.
        state.ResumeTiming();
    }
    state.counters["entries"] = 365.0 * users;
}

// The reply read by a reader that keeps nothing: what the XML reading alone
// costs at each size, beside which the models' own share shows.
class NullReader : public Xml
{
public:
    QString stream() override { return QString(); }
    bool parseElement(QString, QXmlStreamAttributes) override { return true; }
};

// Reads the same bytes that BM_Clicks merges in its timed part. Offsets and sizes of the two must
// change together, or the times no longer compare.
void BM_ClicksReadOnly(benchmark::State &state)
{
    int const users = int(state.range(0));
    QByteArray const reply = clicksReply(365, 365, users);
    for (auto _ : state) {
        NullReader reader;
        benchmark::DoNotOptimize(parseBytes(&reader, reply));
    }
    state.counters["entries"] = 365.0 * users;
}

// App, user and method id are digits of e with the bases 7, 100 and 40, so keys are unique within
// a day up to 28,000 entries. Entry 1234 gets app 2, user 76, method 1 and request type 1. The
// same keys come back every day.
QByteArray apiReply(int firstOffset, int days, int perDay)
{
    QString text = QStringLiteral("<StatisticsApi>\n");
    text.reserve(days * perDay * 330);
    for (int d = 0; d < days; ++d) {
        QString const date = day(firstOffset + d);
        for (int e = 0; e < perDay; ++e)
            text += QStringLiteral("<StatisticsApiEntry Date=\"%1\" AppId=\"%2\" UserId=\"%3\" MethodId=\"%4\" "
                                   "RequestTypeId=\"%5\" Count=\"%6\" RequestSizeMin=\"10\" RequestSizeMax=\"900.5\" "
                                   "RequestSizeAvg=\"301.7\" RequestSizeTotal=\"30000\" ResponseSizeMin=\"20\" "
                                   "ResponseSizeMax=\"1900\" ResponseSizeAvg=\"600\" ResponseSizeTotal=\"60000\" "
                                   "TimingMin=\"1\" TimingMax=\"80\" TimingAvg=\"12.5\" TimingTotal=\"1200\"/>\n")
                        .arg(date).arg(e % 7).arg(e / 7 % 100).arg(e / 700 % 40).arg(e % 3).arg(e % 97 + 1);
    }
    text += QStringLiteral("</StatisticsApi>\n");
    return text.toUtf8();
}

// 100 keys spread over a day's entries, the last one held by no entry, so
// that every day is read to its end.
QStringList apiKeys(int perDay)
{
    QStringList keys;
    for (int k = 0; k < 99; ++k) {
        // Takes the middle of each hundredth of the day: for 2000 entries e is 10, 30, 50 and so
        // on. Entry 30 gives "2_4_0_0". The four terms must match those in apiReply, or the keys
        // find no entries. Below 100 entries a day the step is 0 and these keys are all alike.
        int const e = k * (perDay / 100) + perDay / 200;
        keys << QStringLiteral("%1_%2_%3_%4").arg(e % 7).arg(e / 7 % 100).arg(e / 700 % 40).arg(e % 3);
    }
    // App ids are e % 7, so 99 cannot occur.
    keys << QStringLiteral("99_99_99_99");
    return keys;
}

void BM_Api(benchmark::State &state)
{
    int const perDay = int(state.range(0));
    QByteArray const held = apiReply(0, 30, perDay);
    QByteArray const reply = apiReply(30, 30, perDay);
    QStringList const keys = apiKeys(perDay);
    for (auto _ : state) {
        state.PauseTiming();
        auto api = std::make_unique<AnalyticsApi>();
        parseBytes(api.get(), held);
        state.ResumeTiming();
        parseBytes(api.get(), reply);
        // Day 45 lies in the merged half, days 30 to 59.
        api->setCurrentDate(firstDay.addDays(45));
        // Data covers days 0 to 59, so this range takes in the held and the merged days alike.
        api->calculateStatistics(keys, firstDay, firstDay.addDays(60));
        benchmark::DoNotOptimize(api->countSeries().size());
        state.PauseTiming();
        api.reset();
        state.ResumeTiming();
    }
    state.counters["entries"] = 30.0 * perDay;
}

// Counterpart of the parse() call in BM_Api alone; the date change and the aggregates timed there
// have no share in this figure.
void BM_ApiReadOnly(benchmark::State &state)
{
    int const perDay = int(state.range(0));
    QByteArray const reply = apiReply(30, 30, perDay);
    for (auto _ : state) {
        NullReader reader;
        benchmark::DoNotOptimize(parseBytes(&reader, reply));
    }
    state.counters["entries"] = 30.0 * perDay;
}

// The day aggregates alone, over a model of 60 days, without the merge.
void BM_ApiStatistics(benchmark::State &state)
{
    int const perDay = int(state.range(0));
    AnalyticsApi api;
    // The same 60 days that BM_Api reaches with its two replies, here read once before the loop
    // and used by every iteration.
    parseBytes(&api, apiReply(0, 60, perDay));
    QStringList const keys = apiKeys(perDay);
    for (auto _ : state) {
        api.calculateStatistics(keys, firstDay, firstDay.addDays(60));
        benchmark::DoNotOptimize(api.countSeries().size());
    }
    state.counters["entries"] = 60.0 * perDay;
}

// The font role of every cell of a table, as a view asks for it when it
// paints or sizes its columns.
void fontRoleOfEveryCell(benchmark::State &state, QAbstractItemModel const &model)
{
    int const rows = model.rowCount();
    int const columns = model.columnCount();
    // The row test comes first so that cell (0, 0) is asked for only when there is a row. Without
    // columns the index is invalid, its data too, and the run is skipped as well. Otherwise a
    // sweep over nothing would pass as a very fast one.
    if (rows == 0 || !model.index(0, 0).data(Qt::FontRole).isValid()) {
        state.SkipWithError("the table is empty or has no font");
        return;
    }
    for (auto _ : state) {
        // One iteration is one full sweep; making each index is part of the time.
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
                benchmark::DoNotOptimize(model.data(model.index(row, column), Qt::FontRole));
    }
    state.counters["cells"] = double(rows) * columns;
}

// A day's interface table.
void BM_ApiFontRole(benchmark::State &state)
{
    int const perDay = int(state.range(0));
    AnalyticsApi api;
    parseBytes(&api, apiReply(0, 1, perDay));
    // Has to be the one day the reply holds.
    api.setCurrentDate(firstDay);
    fontRoleOfEveryCell(state, api);
}

// The click table of as many users.
void BM_ClicksFontRole(benchmark::State &state)
{
    int const users = int(state.range(0));
    AnalyticsClicks clicks;
    // userNames is filled directly, past the model's own methods, so the reset pair around it is
    // what tells attached views that the rows change.
    clicks.beginResetModel();
    for (int u = 1; u <= users; ++u)
        clicks.userNames.insert(u, QStringLiteral("user%1").arg(u));
    clicks.endResetModel();
    // Ids 1 to users match the names above. In seven days each user misses two or three, so
    // everyone has clicks.
    parseBytes(&clicks, clicksReply(0, 7, users));
    fontRoleOfEveryCell(state, clicks);
}

// Declared ahead because the font run below uses it before its definition.
QByteArray databaseReply(int firstOffset, int days, int tables);

// A day's database table of as many tables.
void BM_DatabaseFontRole(benchmark::State &state)
{
    int const tables = int(state.range(0));
    AnalyticsDatabase database;
    parseBytes(&database, databaseReply(0, 1, tables));
    database.setCurrentDate(firstDay);
    fontRoleOfEveryCell(state, database);
}

// Names are unique within a day: t = 0 gives core_0, 1 device_0, 2 device_1_transformation, 3
// device_1, 10 core_10.
QByteArray databaseReply(int firstOffset, int days, int tables)
{
    QString text = QStringLiteral("<StatisticsDatabase>\n");
    text.reserve(days * tables * 110);
    for (int d = 0; d < days; ++d) {
        QString const date = day(firstOffset + d);
        for (int t = 0; t < tables; ++t) {
            // Two tables of each device, and every tenth a core table.
            QString const name = t % 10 == 0 ? QStringLiteral("core_%1").arg(t)
                               : t % 2 ? QStringLiteral("device_%1").arg(t / 2)
                                       : QStringLiteral("device_%1_transformation").arg(t / 2);
            // Sizes grow by one byte a day within a reply and start over in the next, as d counts
            // from 0 in each.
            text += QStringLiteral("<StatisticsDatabaseEntry Date=\"%1\" TableName=\"%2\" Size=\"%3\"/>\n")
                        .arg(date, name).arg(qint64(t) * 104857 + d);
        }
    }
    text += QStringLiteral("</StatisticsDatabase>\n");
    return text.toUtf8();
}

void BM_Database(benchmark::State &state)
{
    int const tables = int(state.range(0));
    QByteArray const held = databaseReply(0, 365, tables);
    QByteArray const reply = databaseReply(365, 365, tables);
    for (auto _ : state) {
        state.PauseTiming();
        auto database = std::make_unique<AnalyticsDatabase>();
        parseBytes(database.get(), held);
        state.ResumeTiming();
        parseBytes(database.get(), reply);
        // Day 400 is in the merged year, which starts at day 365. The date change and rowCount()
        // are timed along with the merge.
        database->setCurrentDate(firstDay.addDays(400));
        benchmark::DoNotOptimize(database->rowCount());
        state.PauseTiming();
        database.reset();
        state.ResumeTiming();
    }
    state.counters["entries"] = 365.0 * tables;
}

// Same bytes as the timed reply of BM_Database, for the same comparison.
void BM_DatabaseReadOnly(benchmark::State &state)
{
    int const tables = int(state.range(0));
    QByteArray const reply = databaseReply(365, 365, tables);
    for (auto _ : state) {
        NullReader reader;
        benchmark::DoNotOptimize(parseBytes(&reader, reply));
    }
    state.counters["entries"] = 365.0 * tables;
}

} // namespace

// One iteration each, because the merge runs refill a model untimed in every pass, and the library
// would repeat that until enough timed seconds add up. The three repetitions show the spread.
BENCHMARK(BM_Clicks)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ClicksReadOnly)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Api)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ApiReadOnly)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
// Setup lies outside the loop here and in the font runs, so the library may choose the number of
// iterations.
BENCHMARK(BM_ApiStatistics)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_ApiFontRole)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_ClicksFontRole)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_DatabaseFontRole)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_Database)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_DatabaseReadOnly)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

int main(int argc, char **argv)
{
    // Must come before the application object, which reads the variable when constructed. A
    // platform set by the caller stands.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return runBenchmarksInBothZones(argc, argv);
}
