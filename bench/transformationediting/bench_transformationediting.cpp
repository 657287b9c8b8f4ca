// Opening the derived-channel editor on a large combined device: 2,000
// combined channels and 500 earlier derived channels of two outputs each,
// about 3,000 input candidates, times state.range(0) / 10.

#include "authentication.h"
#include "channel.h"
#include "clientconfig.h"
#include "device.h"
#include "devicetransformationcombine.h"
#include "devicetransformationdevudure.h"
#include "devicetransformationdialog.h"
#include "devicetransformationhrm.h"
#include "devicetransformations.h"
#include "devicetransformationtypes.h"
#include "devicetype.h"
#include "settingsdialog.h"

#include <QApplication>
#include <QToolButton>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A store filled in memory whose size grows linearly with the scale. Member order matters:
// authentication is built from config, and settings receives a pointer to authentication. Being
// declared after both, settings is destroyed before them.
struct Store
{
    ClientConfig config;
    Authentication authentication{config};
    std::unique_ptr<SettingsDialog> settings;
    int combinedDeviceId = 1;

    // scale 10 is the base size.
    explicit Store(int scale)
    {
        settings = std::make_unique<SettingsDialog>(nullptr, &authentication, QString(), false);
        // Scale 10 gives 200 member devices, 2,000 combined channels and 500 transformations;
        // scale 100 gives ten times each.
        const int members = 20 * scale;
        const int combined = 200 * scale;
        const int transformations = 50 * scale;
        // Ids 0 to 20 cover the kinds used below: 2, 10, 11 and the stored 13.
        for (int id = 0; id <= 20; ++id) {
            DeviceTransformationType *type = settings->deviceTransformationTypes.add(id, QStringLiteral("Kind %1").arg(id));
            type->NumChannels = 2;
        }
        DeviceType type;
        type.Id = 10;
        settings->deviceTypes.add(type);
        const char *units[] = {"V", "°C", "mV", "mm", "%"};
        // Ten channels, 100 to 109, on device type 10. The five units go round twice, so 100 and
        // 105 are both in V.
        for (int c = 0; c < 10; ++c) {
            Channel *channel = settings->channels.add(100 + c, QStringLiteral("Channel %1 down").arg(c), 0, 10);
            channel->Unit = QString::fromUtf8(units[c % 5]);
        }
        Device d(combinedDeviceId, -1);
        d.Type = 1;
        settings->devices.add(d);
        for (int m = 0; m < members; ++m) {
            Device member(1000 + m, 10);
            // The remainder keeps the day between 1 and 28, valid in both months however many
            // members there are; member 28 starts on 1 January again.
            member.FromDateTime = QDateTime(QDate(2024, 1, 1 + m % 28), QTime(0, 0), Qt::UTC);
            member.TillDateTime = QDateTime(QDate(2024, 6, 1 + m % 28), QTime(0, 0), Qt::UTC);
            settings->devices.add(member);
        }
        // Spreads the combined channels over the members and their ten channels. At scale 10, k =
        // 205 becomes Id 206 on device 1005, channel 105. Since members is a multiple of ten, the
        // pair repeats every 200 rows, and ten combined channels share each source.
        for (int k = 0; k < combined; ++k) {
            CombinedDeviceChannel channel;
            channel.Id = k + 1;
            channel.DevicesId = combinedDeviceId;
            channel.Name = QStringLiteral("Combined %1").arg(k);
            channel.ChannelType = 0;
            channel.DeviceId = 1000 + k % members;
            channel.DeviceChannelId = 100 + k % 10;
            settings->combinedDeviceChannels.add(channel);
        }
        for (int t = 0; t < transformations; ++t) {
            DeviceTransformation *stored = createDeviceTransformation(13);
            stored->Id = 5000 + t;
            stored->DeviceId = combinedDeviceId;
            stored->DeviceTransformationTypeId = 13;
            stored->SortOrder = t;
            stored->Name = QStringLiteral("Statistics %1").arg(t);
            // Channel ids 0 and 1 go into channels and channelIds in the same order. The unit
            // shifts by one between the two: for t = 4, Min has % and Max has V.
            for (int o = 0; o < 2; ++o) {
                DeviceTransformationChannel output(stored->Id, o);
                output.Name = o == 0 ? QStringLiteral("Min") : QStringLiteral("Max");
                output.Unit = QString::fromUtf8(units[(t + o) % 5]);
                stored->channels.append(output);
                stored->channelIds.append(o);
            }
            settings->deviceTransformations.add(stored);
        }
    }

    // Makes the transformation being edited, with two outputs like the stored ones. It is not
    // added to the store; the caller owns it and must keep it alive as long as a dialog works on
    // it.
    std::unique_ptr<DeviceTransformation> copy(int kind) const
    {
        std::unique_ptr<DeviceTransformation> t(createDeviceTransformation(kind));
        t->Id = 9999;
        t->DeviceId = combinedDeviceId;
        t->DeviceTransformationTypeId = kind;
        // 1,048,576 lies above every stored SortOrder, 499 at scale 10 and 4,999 at scale 100, so
        // the stored transformations all come earlier in the order.
        t->SortOrder = 1 << 20;
        for (int o = 0; o < 2; ++o) {
            t->channels.append(DeviceTransformationChannel(t->Id, o));
            t->channelIds.append(o);
        }
        return t;
    }
};

// Store, copy and selections are prepared once, outside the timing. An iteration covers
// constructing the dialog, reading its candidates and destroying it again. The selections argument
// only has an effect for kind 10.
void open(benchmark::State &state, int kind, int selections = 0)
{
    Store store(int(state.range(0)));
    std::unique_ptr<DeviceTransformation> copy = store.copy(kind);
    if (kind == 10) {
        // The cast is unchecked and relies on createDeviceTransformation returning a
        // DeviceTransformationCombine for kind 10.
        auto *combine = static_cast<DeviceTransformationCombine *>(copy.get());
        // The count follows the scale: 300 selections stay 300 at argument 10 and become 3,000 at
        // 100.
        for (int s = 0; s < selections * state.range(0) / 10; ++s) {
            DeviceTransformationChannelSelection selection;
            selection.ChannelDeviceId = 1000 + s % 20;
            // Even rows pick a device channel, odd rows a derived one, and the ids of the other
            // sort are set to -1. Row 4 is device 1004 with channel 104; row 3 is output 1 of
            // transformation 5003. The remainders stay within what the store holds at either
            // scale.
            selection.ChannelType = s % 2;
            selection.ChannelDeviceChannelId = s % 2 == 0 ? 100 + s % 10 : -1;
            selection.ChannelDeviceTransformationId = s % 2 == 1 ? 5000 + s % 50 : -1;
            selection.ChannelDeviceTransformationChannelId = s % 2 == 1 ? 1 : -1;
            combine->addCombineChannel(selection);
        }
    }
    for (auto _ : state) {
        DeviceTransformationDialog dialog(nullptr, store.settings.get(), copy.get());
        benchmark::DoNotOptimize(dialog.inputCandidates().size());
    }
    // A further dialog, opened after the loop and therefore untimed, supplies the candidate count
    // shown beside the time.
    state.counters["candidates"] = DeviceTransformationDialog(nullptr, store.settings.get(), copy.get())
                                        .inputCandidates()
                                        .size();
}

void openDevudure(benchmark::State &state) { open(state, 2); }
void openHrm(benchmark::State &state) { open(state, 11); }
void openCombine(benchmark::State &state) { open(state, 10, 300); }

// One move of a Combine row: swap and refill of 300 rows.
void combineMove(benchmark::State &state)
{
    Store store(int(state.range(0)));
    std::unique_ptr<DeviceTransformation> copy = store.copy(10);
    auto *combine = static_cast<DeviceTransformationCombine *>(copy.get());
    for (int s = 0; s < 300 * state.range(0) / 10; ++s) {
        DeviceTransformationChannelSelection selection;
        selection.ChannelDeviceId = 1000 + s % 20;
        selection.ChannelDeviceChannelId = 100 + s % 10;
        combine->addCombineChannel(selection);
    }
    // One dialog serves all iterations, so the loop times the clicks and not the opening.
    DeviceTransformationDialog dialog(nullptr, store.settings.get(), copy.get());
    // Widgets are looked up by object name, so these strings have to match the names set in the
    // dialog.
    auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("m_combineChannelTreeWidget"));
    auto *down = dialog.findChild<QToolButton *>(QStringLiteral("m_combineMoveDownToolButton"));
    // Row 1 has a neighbour on either side, so the first move down and the move back up both have
    // somewhere to go.
    tree->setCurrentItem(tree->topLevelItem(1));
    bool up = false;
    for (auto _ : state) {
        // Down and up in turns keeps the current row inside the list.
        if (up)
            dialog.findChild<QToolButton *>(QStringLiteral("m_combineMoveUpToolButton"))->click();
        else
            down->click();
        up = !up;
    }
}

} // namespace

// Argument 10 is the base size and 100 is ten times that, which shows how the time grows with the
// store.
BENCHMARK(openDevudure)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(openHrm)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(openCombine)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(combineMove)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Unlike a check for mere presence, this also replaces a variable that is set but empty. It
    // has to precede the QApplication.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Runs after the QApplication has taken its own options out of argv, and takes out the
    // benchmark flags in turn. The application must outlive the runs, as their dialogs need it.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
