// A store reply with 100,000 nested unknown elements before its records,
// beside a flat reply of the same size (the same elements one after the
// other): the parse of one element must not grow with the depth.
#include "authentication.h"
#include "clientconfig.h"
#include "prompt.h"
#include "settingsdialog.h"

#include "../foundation/benchzones.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace {

// Builds one reply in which the unknown elements stand ahead of the record list, so a parser has
// to get past them before it reaches a record. Both shapes hold the same 700,000 bytes of unknown
// markup, 100,000 times the seven characters of an opening and a closing tag. Only the depth
// differs, which keeps the flat run a fair baseline for the nested one.
QByteArray reply(char const *resource, char const *wrapper, QByteArray const &records, bool nested)
{
    int const elements = 100000;
    QByteArray const unknown = nested ? QByteArray("<u>").repeated(elements) + QByteArray("</u>").repeated(elements)
                                      : QByteArray("<u></u>").repeated(elements);
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><QuorvaneReply><" + QByteArray(wrapper) + '>' + unknown + '<'
        + resource + '>' + records + "</" + resource + "></" + wrapper + "></QuorvaneReply>";
}

QByteArray channels()
{
    QByteArray records;
    for (int i = 1; i <= 200; ++i)
        records += "<Channel Id=\"" + QByteArray::number(i) + "\" Name=\"Channel " + QByteArray::number(i)
            + "\" DeviceTypeId=\"1\" Unit=\"mm\"></Channel>";
    return records;
}

QByteArray setupDevices()
{
    QByteArray records;
    for (int i = 1; i <= 200; ++i)
        records += "<SetupDevice Id=\"" + QByteArray::number(i) + "\" SetupId=\"3\" DeviceId=\"" + QByteArray::number(i)
            + "\" Name=\"Device " + QByteArray::number(i) + "\"></SetupDevice>";
    return records;
}

// Arguments: 0 Channels, 1 SetupDevices; 0 flat, 1 nested.
void BM_StoreReplyNesting(benchmark::State &state)
{
    bool const setup = state.range(0) == 1;
    bool const nested = state.range(1) == 1;
    // The body is built before the timed loop, so neither the string building nor the store's
    // construction counts towards the result.
    QByteArray const body = setup ? reply("SetupDevices", "SetupDevicesGet", setupDevices(), nested)
                                  : reply("Channels", "ChannelsGet", channels(), nested);
    Prompt::Script prompts;
    Authentication authentication{ClientConfig()};
    SettingsDialog store(nullptr, &authentication, QStringLiteral("http://127.0.0.1:9"), false);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.parseCombinedReplies({body}));
    // Integer division rounds the size down: the 700,000 bytes of unknown elements alone would
    // show as 683 KiB.
    state.SetLabel(QByteArray(setup ? "SetupDevices " : "Channels ").append(nested ? "nested" : "flat")
                       .append(", ").append(QByteArray::number(body.size() / 1024)).append(" KiB").constData());
}

} // namespace

// The product of the two lists gives four runs, each resource flat and nested, and each run is
// repeated three times.
BENCHMARK(BM_StoreReplyNesting)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->Repetitions(3);

int main(int argc, char **argv)
{
    // Has to happen before the QApplication is constructed, which picks its platform plugin then.
    // A value already set in the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return runBenchmarksInBothZones(argc, argv);
}
