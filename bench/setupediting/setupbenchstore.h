/*
 * Fills a SettingsDialog in memory, so that a benchmark can open a dialog on it without a load.
 * Constructing a Store does all the work: config() feeds the Authentication, the SettingsDialog is
 * made on top of it, and the loops then fill its lists, with Ids counting up from 1 so that links
 * between records are calculated, not looked up. A size below 20 does not work, because size / 20
 * is a divisor when nodes are spread over gateways.
 */
#pragma once

// The store the setup-editing benchmarks run on, for an edited setup of a
// given size (setup devices).
#include "authentication.h"
#include "clientconfig.h"
#include "settingsdialog.h"

#include <memory>

namespace SetupBench {

inline ClientConfig config()
{
    // The 10 characters of the passphrase are padded with 22 more to 32 bytes before the Base64
    // step, which makes 44 characters of them.
    ClientConfig c;
    c.applicationKey = QStringLiteral("bench-key");
    QByteArray pass("bench-pass");
    pass.append(QByteArray(32 - pass.size(), 'x'));
    c.cipherPassphrase = QString::fromLatin1(pass.toBase64());
    c.cipherSalt = QByteArray::fromHex("0102030405060708");
    return c;
}

// Twenty setups; the edited one (Id 1) holds `size` setup devices in 20
// categories, size/5 plants with `size` plant links, size/20 gateways with
// size/2 nodes and `size` sensors, size/10 models. The other setups bring the
// store to 10 * size devices and setup devices.
struct Store
{
    // Declared before store, which is given its address: members are destroyed in reverse order,
    // so the SettingsDialog goes first.
    Authentication authentication{config()};
    std::unique_ptr<SettingsDialog> store;
    Setup *setup = nullptr;

    explicit Store(int size)
    {
        authentication.organisationBaseUrl = QStringLiteral("https://127.0.0.1");
        authentication.organisationShortName = QStringLiteral("bench");
        store = std::make_unique<SettingsDialog>(nullptr, &authentication, QString(), false);
        for (int s = 1; s <= 20; ++s) {
            Setup setupRecord;
            setupRecord.Id = s;
            setupRecord.Name = QStringLiteral("Setup %1").arg(s);
            setupRecord.StartDateTime = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
            store->setups.add(setupRecord);
        }
        // Taken after the last setup is added, so no later add can disturb the pointer. The store
        // keeps ownership.
        setup = store->setups.setup(0);
        for (int c = 0; c < 20; ++c) {
            DeviceCategory category;
            category.Id = c + 1;
            category.Name = QStringLiteral("Category %1").arg(c, 2, 10, QLatin1Char('0'));
            category.IsGateway = c == 0;
            category.IsNode = c == 1;
            store->deviceCategories.add(category);
            DeviceType type;
            type.Id = c + 1;
            type.Name = QStringLiteral("Type %1").arg(c);
            type.DeviceCategoryId = c + 1;
            store->deviceTypes.add(type);
        }
        int const total = 10 * size;
        for (int i = 0; i < total; ++i) {
            // Type Ids cycle through the 20 made above, so each category gets an equal share when
            // size is even.
            Device device(i + 1, i % 20 + 1);
            device.FromDateTime = QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(i);
            device.TillDateTime = device.FromDateTime.addDays(30);
            store->devices.items.append(device);
            // The first size devices go to setup 1, the rest to setups 2 to 20: with size 1000, i
            // = 1000 gives 2 + 12 = 14.
            int const setupId = i < size ? 1 : 2 + i % 19;
            // Multiplying by a prime scatters the names, so they do not arrive sorted: with total
            // 10000, i = 1 gives 7919 and i = 2 gives 5838. The product fits an int up to i =
            // 271181.
            store->setupDevices.items.append(SetupDevice(i + 1, setupId, i + 1, QStringLiteral("Device %1").arg((i * 7919) % total)));
        }
        PlantType type(1, QStringLiteral("Oak"), QStringLiteral("Quercus"));
        store->plantTypes.add(type);
        for (int p = 0; p < size / 5; ++p) {
            Plant plant;
            plant.Id = p + 1;
            plant.PlantTypeId = 1;
            store->plants.items.append(plant);
            store->setupPlants.items.append(SetupPlant(p + 1, 1, p + 1, QStringLiteral("Plant %1").arg(p)));
        }
        for (int l = 0; l < size; ++l) {
            SetupPlantDevice link;
            link.Id = l + 1;
            link.SetupPlantId = l % (size / 5) + 1;
            link.SetupDeviceId = l + 1;
            store->setupPlantDevices.items.append(link);
        }
        for (int g = 0; g < size / 20; ++g) {
            SetupGateway gateway;
            gateway.Id = g + 1;
            gateway.SetupDeviceId = g + 1;
            store->setupGateways.items.append(gateway);
        }
        for (int n = 0; n < size / 2; ++n) {
            SetupNode node;
            node.Id = n + 1;
            node.SetupDeviceId = n + 1;
            // With size 1000, 500 nodes share 50 gateways, ten each; nodes 1 and 51 both hang
            // under gateway 1.
            node.SetupGatewayId = n % (size / 20) + 1;
            store->setupNodes.items.append(node);
        }
        for (int s = 0; s < size; ++s) {
            SetupSensor sensor;
            sensor.Id = s + 1;
            sensor.SetupDeviceId = s + 1;
            sensor.SetupNodeId = s % (size / 2) + 1;
            store->setupSensors.items.append(sensor);
        }
        Model model;
        model.Id = 1;
        model.Version = 1;
        model.Name = QStringLiteral("Water");
        store->models.items.append(model);
        for (int m = 0; m < size / 10; ++m) {
            SetupModel setupModel;
            setupModel.Id = m + 1;
            setupModel.SetupId = 1;
            setupModel.ModelId = 1;
            setupModel.Name = QStringLiteral("Model %1").arg(m);
            store->setupModels.items.append(setupModel);
        }
    }
};

}
