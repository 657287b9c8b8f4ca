// Log and command replies merged into the main window's collections (empty,
// or already holding 100,000), then the list refreshed through the model and
// the filter; the filter re-run and the rows sorted again over 10,000 and
// 100,000 held; a live tick of a log list of 20,000 lines with all or none
// selected; and the cells the log list and command table ask for over
// 10,000 rows.
#include "gatewaycommandsmodel.h"
#include "logmodel.h"

#include "../foundation/benchzones.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QItemSelectionModel>

namespace {

const QDateTime start(QDate(2024, 3, 1), QTime(0, 0), Qt::LocalTime);

// A log reply of `lines` lines of devices 1 to `devices`, one second apart from `first`.
QByteArray logReply(int lines, int first, int devices = 10)
{
    QString text = QStringLiteral("<QuorvaneReply><GatewayLogGetWithId><LogItems>\n");
    text.reserve(lines * 120);
    for (int i = 0; i < lines; ++i) {
        QDateTime const t = start.addSecs(first + i);
        text += QStringLiteral("<LogItem DeviceId=\"%1\" DateTime=\"%2.%3\" Type=\"%4\" Message=\"Line %5 of the log\"/>\n")
                    .arg(1 + i % devices)
                    .arg(t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
                    .arg(i % 1000)
                    .arg(i % 4)
                    .arg(i);
    }
    text += QStringLiteral("</LogItems></GatewayLogGetWithId></QuorvaneReply>\n");
    return text.toUtf8();
}

// Reads the LogItem elements of a reply into a log, as the main window does.
class LogReader : public Xml
{
public:
    explicit LogReader(Log *log) : m_log(log) {}
    QString stream() override { return QString(); }
    bool parseElement(QString name, QXmlStreamAttributes attributes) override
    {
        if (name == QLatin1String("LogItem"))
            m_log->addReply(attributes);
        return true;
    }

private:
    Log *m_log;
};

bool parseBytes(Xml *reader, QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return reader->parse(&buffer);
}

void BM_LogMerge(benchmark::State &state)
{
    int const lines = int(state.range(0));
    int const held = int(state.range(1));
    QByteArray const reply = logReply(lines, held);
    QByteArray const holding = held ? logReply(held, 0) : QByteArray();
    for (auto _ : state) {
        state.PauseTiming();
        Log log;
        if (held) {
            LogReader fill(&log);
            parseBytes(&fill, holding);
        }
        LogModel model(&log);
        LogModelSortFilterProxy proxy(&log);
        proxy.setSourceModel(&model);
        proxy.sort(0, Qt::DescendingOrder);
        proxy.setDeviceId(3);
        proxy.setShowDebug(true);
        state.ResumeTiming();

        LogReader reader(&log);
        parseBytes(&reader, reply);
        model.setLog(&log);
        benchmark::DoNotOptimize(proxy.rowCount());
    }
    state.counters["lines"] = lines;
}

// A command reply of `count` commands of devices 1 to 10, all seven kinds.
QByteArray commandReply(int count, int first)
{
    static const char *const kinds[7] = {
        "GatewayCommandPing", "GatewayCommandSoftwareUpdate", "GatewayCommandReboot",
        "GatewayCommandSendString", "GatewayCommandReloadSensorNetworkConfiguration",
        "GatewayCommandEnableDebugMode", "GatewayCommandShowStatus"};
    static const char *const extras[7] = {"", " Url=\"https://example.org/fw.bin\" Md5Checksum=\"0123456789abcdef\"",
                                          "", " String=\"status;nl;now\"", "", " DurationInMinutes=\"5\"", ""};
    QString text = QStringLiteral("<QuorvaneReply><GatewayCommandsGetWithId><GatewayCommands>\n");
    text.reserve(count * 140);
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("<%1 DateTime=\"%2\" DeviceId=\"%3\" Status=\"%4\"%5></%1>\n")
                    .arg(QLatin1String(kinds[i % 7]))
                    .arg(start.addSecs(first + i).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
                    .arg(1 + i % 10)
                    .arg(i % 3)
                    .arg(QLatin1String(extras[i % 7]));
    text += QStringLiteral("</GatewayCommands></GatewayCommandsGetWithId></QuorvaneReply>\n");
    return text.toUtf8();
}

// Merges kind elements as the main window does.
class CommandReader : public Xml
{
public:
    explicit CommandReader(GatewayCommands *commands) : m_commands(commands) {}
    QString stream() override { return QString(); }
    bool parseElement(QString name, QXmlStreamAttributes attributes) override
    {
        m_commands->mergeReplyElement(name, attributes);
        return true;
    }

private:
    GatewayCommands *m_commands;
};

void BM_CommandMerge(benchmark::State &state)
{
    int const count = int(state.range(0));
    int const held = int(state.range(1));
    QByteArray const reply = commandReply(count, held);
    QByteArray const holding = held ? commandReply(held, 0) : QByteArray();
    for (auto _ : state) {
        state.PauseTiming();
        GatewayCommands commands;
        if (held) {
            CommandReader fill(&commands);
            parseBytes(&fill, holding);
        }
        GatewayCommandsModel model(&commands);
        GatewayCommandsModelSortFilterProxy proxy(&commands);
        proxy.setSourceModel(&model);
        proxy.sort(0, Qt::DescendingOrder);
        proxy.setDeviceId(3);
        state.ResumeTiming();

        CommandReader reader(&commands);
        parseBytes(&reader, reply);
        model.setGatewayCommands(&commands);
        benchmark::DoNotOptimize(proxy.rowCount());
    }
    state.counters["commands"] = count;
}

void BM_LogCells(benchmark::State &state)
{
    int const role = int(state.range(0));
    Log log;
    LogReader reader(&log);
    parseBytes(&reader, logReply(10000, 0));
    LogModel model(&log);
    for (auto _ : state) {
        for (int row = 0; row < 10000; ++row)
            benchmark::DoNotOptimize(model.index(row, 0).data(role));
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}

// The filter re-run over a held log (a level toggle, a time-bar move), and
// the list sorted again, newest first.
void BM_LogRefilter(benchmark::State &state)
{
    int const lines = int(state.range(0));
    Log log;
    LogReader reader(&log);
    parseBytes(&reader, logReply(lines, 0));
    LogModel model(&log);
    LogModelSortFilterProxy proxy(&log);
    proxy.setSourceModel(&model);
    proxy.setDeviceId(3);
    proxy.sort(0, Qt::DescendingOrder);
    bool on = false;
    for (auto _ : state) {
        proxy.setShowDebug(on = !on);
        proxy.setTill(start.addSecs(lines - (on ? 1 : 2)));
        benchmark::DoNotOptimize(proxy.rowCount());
    }
    state.counters["lines"] = lines;
}

void BM_LogSort(benchmark::State &state)
{
    int const lines = int(state.range(0));
    Log log;
    LogReader reader(&log);
    parseBytes(&reader, logReply(lines, 0));
    LogModel model(&log);
    LogModelSortFilterProxy proxy(&log);
    proxy.setSourceModel(&model);
    proxy.setDeviceId(3);
    proxy.setShowDebug(true);
    bool descending = false;
    for (auto _ : state) {
        descending = !descending;
        proxy.sort(0, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        benchmark::DoNotOptimize(proxy.index(0, 0));
    }
    state.counters["lines"] = lines;
}

// One live tick of a log list over `lines` lines of the shown device, with
// all or none of them selected: a reply of one new line taken in, and, where
// the list follows the time bar (the gateway, node and server logs), the
// bar's range set again. The tick with all selected should cost about the
// one with none.
void logLiveTick(benchmark::State &state, bool followsTheBar)
{
    int const lines = int(state.range(0));
    bool const all = state.range(1) != 0;
    Log log;
    LogReader reader(&log);
    parseBytes(&reader, logReply(lines, 0, 1));
    LogModel model(&log);
    LogModelSortFilterProxy proxy(&log);
    proxy.setSourceModel(&model);
    proxy.sort(0, Qt::DescendingOrder);
    proxy.setShowDebug(true);
    proxy.setDeviceId(1);
    QDateTime const from = start.addSecs(-3600);
    if (followsTheBar)
        proxy.setRange(from, start.addSecs(lines));
    QItemSelectionModel selection(&proxy);
    if (all)
        selection.select(QItemSelection(proxy.index(0, 0), proxy.index(proxy.rowCount() - 1, 0)),
                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    int next = lines;
    for (auto _ : state) {
        LogReader live(&log);
        parseBytes(&live, logReply(1, next, 1));
        model.setLog(&log);
        if (followsTheBar) {
            proxy.setRange(from, start.addSecs(next));
            // The list view asks for the rows again after the refilter.
            benchmark::DoNotOptimize(proxy.rowCount());
        }
        ++next;
        benchmark::DoNotOptimize(selection.hasSelection());
    }
    state.counters["selected"] = double(selection.selectedRows().size());
}

void BM_LogLiveTick(benchmark::State &state)
{
    logLiveTick(state, true);
}

// The Particle device log's tick: its filter's range stays as it is.
void BM_ParticleLogLiveTick(benchmark::State &state)
{
    logLiveTick(state, false);
}

void BM_CommandRefilter(benchmark::State &state)
{
    int const count = int(state.range(0));
    GatewayCommands commands;
    CommandReader reader(&commands);
    parseBytes(&reader, commandReply(count, 0));
    GatewayCommandsModel model(&commands);
    GatewayCommandsModelSortFilterProxy proxy(&commands);
    proxy.setSourceModel(&model);
    proxy.setDeviceId(3);
    proxy.sort(0, Qt::DescendingOrder);
    bool later = false;
    for (auto _ : state) {
        later = !later;
        proxy.setFrom(start.addSecs(later ? 1 : 0));
        benchmark::DoNotOptimize(proxy.rowCount());
    }
    state.counters["commands"] = count;
}

void BM_CommandSort(benchmark::State &state)
{
    int const count = int(state.range(0));
    GatewayCommands commands;
    CommandReader reader(&commands);
    parseBytes(&reader, commandReply(count, 0));
    GatewayCommandsModel model(&commands);
    GatewayCommandsModelSortFilterProxy proxy(&commands);
    proxy.setSourceModel(&model);
    proxy.setDeviceId(3);
    bool descending = false;
    for (auto _ : state) {
        descending = !descending;
        proxy.sort(0, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        benchmark::DoNotOptimize(proxy.index(0, 0));
    }
    state.counters["commands"] = count;
}

// The cells the command table asks for over 10,000 rows: the texts of the
// three columns, the name's tool tip and the font.
void BM_CommandCells(benchmark::State &state)
{
    int const role = int(state.range(0));
    GatewayCommands commands;
    CommandReader reader(&commands);
    parseBytes(&reader, commandReply(10000, 0));
    GatewayCommandsModel model(&commands);
    for (auto _ : state) {
        for (int row = 0; row < 10000; ++row)
            for (int column = 0; column < 3; ++column)
                benchmark::DoNotOptimize(model.index(row, column).data(role));
    }
    state.SetItemsProcessed(state.iterations() * 30000);
}

} // namespace

BENCHMARK(BM_LogRefilter)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogSort)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommandRefilter)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommandSort)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommandCells)->Arg(Qt::DisplayRole)->Arg(Qt::ToolTipRole)->Arg(Qt::FontRole)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogMerge)->Args({10000, 0})->Args({100000, 0})->Args({10000, 100000})->Args({100000, 100000})
    ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_CommandMerge)->Args({10000, 0})->Args({100000, 0})->Args({10000, 100000})->Args({100000, 100000})
    ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_LogLiveTick)->Args({20000, 0})->Args({20000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParticleLogLiveTick)->Args({20000, 0})->Args({20000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogCells)->Arg(Qt::DisplayRole)->Arg(Qt::DecorationRole)->Arg(Qt::ForegroundRole)->Arg(Qt::FontRole)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return runBenchmarksInBothZones(argc, argv);
}
