// The device page over a large store (Arg: setup devices of the edited
// setup): a keystroke in the device name, and the list of a device with 100
// derived channels among 2 * Arg in the store.
#include "devicetransformation.h"
#include "setupbenchstore.h"
#include "setupconfiguredialog.h"

#include <benchmark/benchmark.h>

#include <QLineEdit>
#include <QTreeWidget>

using SetupBench::Store;

namespace {

// Two derived channels per setup device of the edited setup; device 1 holds
// 100 of them, every fourth with two output channels.
void addTransformations(Store &store, int size)
{
    int const total = 2 * size;
    for (int i = 0; i < total; ++i) {
        DeviceTransformation *t = createDeviceTransformation(0);
        t->Id = i + 1;
        t->DeviceId = i < 100 ? 1 : 2 + i % (size - 1);
        t->DeviceTransformationTypeId = 0;
        t->SortOrder = (i * 37) % 101;
        t->Name = QStringLiteral("Derived %1").arg(i);
        t->StartDateTime = QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addDays(i % 30);
        for (int c = 0; c < (i % 4 == 0 ? 2 : 1); ++c) {
            DeviceTransformationChannel channel(t->Id, c);
            channel.Name = QStringLiteral("Out %1").arg(c);
            channel.Unit = QStringLiteral("mm");
            t->channels.append(channel);
            t->channelIds.append(c);
        }
        store.store->deviceTransformations.add(t);
    }
    store.store->deviceTransformationTypes.add(0, QStringLiteral("Average"));
}

// The dialog with setup device 1's page shown.
struct Page
{
    Store store;
    SetupConfigureDialog dialog;

    explicit Page(int size) : store(size), dialog(store.store.get(), store.setup)
    {
        addTransformations(store, size);
        for (int i = 0; i < dialog.m_itemSetupDevices.size(); ++i)
            if (dialog.m_itemSetupDevices.at(i)->Id == 1)
                dialog.findChild<QTreeWidget *>(QStringLiteral("m_treeWidget"))->setCurrentItem(dialog.m_setupDeviceItems.at(i));
    }
};

void BM_DeviceNameKeystroke(benchmark::State &state)
{
    Page page(int(state.range(0)));
    auto *name = page.dialog.findChild<QLineEdit *>(QStringLiteral("m_deviceNameLineEdit"));
    QString const texts[] = {QStringLiteral("Renamed a"), QStringLiteral("Renamed ab")};
    int n = 0;
    for (auto _ : state)
        name->setText(texts[n++ % 2]);  // renames its items and builds the PUT
    state.counters["renamed"] = page.store.store->setupDevices.setupDeviceWithId(1)->Name.size();
}

void BM_HundredDerivedChannelsList(benchmark::State &state)
{
    Page page(int(state.range(0)));
    Device *device = page.store.store->devices.deviceWithId(1);
    auto *list = page.dialog.findChild<QTreeWidget *>(QStringLiteral("m_deviceTransformationsTreeWidget"));
    for (auto _ : state)
        page.dialog.deviceTransformationsUpdateGui(device);
    state.counters["rows"] = list->topLevelItemCount();
}

}

BENCHMARK(BM_DeviceNameKeystroke)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HundredDerivedChannelsList)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
