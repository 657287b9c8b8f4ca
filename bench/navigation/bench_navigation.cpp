// The navigation tree rebuild for a setup of a given size (Arg: devices):
// 50 device types of 10 channels, two derived outputs per device, a plant
// per 5 devices holding them, a gateway per 50 devices with 5 nodes and the
// devices as gateway and node sensors, a model per 100 devices.
#include "benchclientconfig.h"
#include "benchzones.h"
#include "mainwindowtestaccess.h"
#include "settingsdialog.h"

#include <QApplication>

#include <memory>

namespace {

// The wrapper goes unchanged into both tags and the content is inserted without escaping, so the
// caller passes a bare element name and well-formed XML.
QByteArray reply(QByteArray const &wrapper, QByteArray const &content)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><QuorvaneReply><" + wrapper + ">" + content + "</" + wrapper
        + "></QuorvaneReply>";
}

QByteArray n(int value)
{
    return QByteArray::number(value);
}

// Row ids start at 1 and follow from the loop counter. A device, its setup device and its gateway,
// node or sensor row share the id d + 1, so references between the tables can be computed from d
// without any lookup.
QList<QByteArray> replies(int size)
{
    QByteArray categories, types, channels, devices, setupDevices, transformations, plants, setupPlants,
        plantDevices, gateways, nodes, sensors, gatewaySensors, models, setupModels;
    for (int c = 0; c < 5; ++c)
        categories += "<DeviceCategory Id=\"" + n(c + 1) + "\" Name=\"Category " + n(c) + "\"/>";
    for (int t = 0; t < 50; ++t) {
        types += "<DeviceType Id=\"" + n(t + 1) + "\" Name=\"Type " + n(t) + "\" DeviceCategoryId=\"" + n(t % 5 + 1)
            + "\"/>";
        // The ids run on across the types while the names repeat: type 3 (t = 2) gets channels 21
        // to 30, named "Channel 0" to "Channel 9".
        for (int k = 0; k < 10; ++k)
            channels += "<Channel Id=\"" + n(t * 10 + k + 1) + "\" Name=\"Channel " + n(k) + "\" DeviceTypeId=\""
                + n(t + 1) + "\" Unit=\"mm\"/>";
    }
    // Not reset per device, so every derived output has its own id: device d gets 2d + 1 and 2d +
    // 2, for d = 3 ids 7 and 8.
    int transformationId = 1;
    for (int d = 0; d < size; ++d) {
        int const id = d + 1;
        devices += "<Device Id=\"" + n(id) + "\" Type=\"0\" DeviceTypeId=\"" + n(d % 50 + 1) + "\" SerialNumber=\"S"
            + n(id) + "\"/>";
        setupDevices += "<SetupDevice Id=\"" + n(id) + "\" SetupId=\"1\" DeviceId=\"" + n(id) + "\" Name=\"Device "
            + n(d) + "\"></SetupDevice>";
        // The id is written twice, on the element and on its inner channel as the back reference,
        // so it may only advance once both are out, in the loop header.
        for (int k = 0; k < 2; ++k, ++transformationId)
            transformations += "<DeviceTransformationAverage Id=\"" + n(transformationId) + "\" DeviceId=\"" + n(id)
                + "\" DeviceTransformationTypeId=\"0\" SortOrder=\"" + n(k) + "\" Name=\"Derived " + n(k)
                + "\"><DeviceTransformationChannel DeviceTransformationId=\"" + n(transformationId)
                + "\" DeviceTransformationChannelId=\"0\" Name=\"Out\" Unit=\"mm\"/></DeviceTransformationAverage>";
        // The first device of each five brings the plant and lends it its id, giving plants 1, 6,
        // 11 and so on.
        if (d % 5 == 0) {
            plants += "<Plant Id=\"" + n(id) + "\" PlantTypeId=\"1\"/>";
            setupPlants += "<SetupPlant Id=\"" + n(id) + "\" SetupId=\"1\" PlantId=\"" + n(id) + "\" Name=\"Plant "
                + n(d) + "\"></SetupPlant>";
        }
        // Rounds down to the first device of the five: d = 7 gives plant 6, added when d was 5, so
        // the plant referred to is already there.
        plantDevices += "<SetupPlantDevice Id=\"" + n(id) + "\" SetupPlantId=\"" + n(d - d % 5 + 1)
            + "\" SetupDeviceId=\"" + n(id) + "\"/>";
        // The same rounding by fifty: d = 73 belongs to gateway 51.
        int const gateway = d - d % 50 + 1;
        // A multiple of 50 is also one of 10, so the gateway test has to come before the node
        // test, or the gateway's own device would turn into a node.
        if (d % 50 == 0)
            gateways += "<SetupGateway Id=\"" + n(id) + "\" SetupDeviceId=\"" + n(id) + "\"/>";
        else if (d % 10 == 0)
            nodes += "<SetupNode Id=\"" + n(id) + "\" SetupDeviceId=\"" + n(id) + "\" SetupGatewayId=\"" + n(gateway)
                + "\"/>";
        else if (d % 10 < 5)
            gatewaySensors += "<SetupGatewaySensor Id=\"" + n(id) + "\" SetupDeviceId=\"" + n(id)
                + "\" SetupGatewayId=\"" + n(gateway) + "\"/>";
        else
            sensors += "<SetupSensor Id=\"" + n(id) + "\" SetupDeviceId=\"" + n(id) + "\" SetupNodeId=\""
                + n(d - d % 10 + 1) + "\"/>";
        // Each setup model refers to the one model below and differs only by id and name; 500
        // devices give five of them.
        if (d % 100 == 0)
            setupModels += "<SetupModel Id=\"" + n(id) + "\" SetupId=\"1\" ModelId=\"1\" Name=\"Model " + n(d)
                + "\" CalculateSimulation=\"1\" CalculateCalibration=\"0\"></SetupModel>";
    }
    models = "<Model Id=\"1\" Name=\"Growth\" Version=\"1\"><ModelParameters>";
    for (int p = 0; p < 10; ++p)
        models += "<ModelParameter Id=\"" + n(p + 1) + "\" ModelId=\"1\" Name=\"Parameter " + n(p) + "\" Unit=\"\"/>";
    models += "</ModelParameters></Model>";
    // Tables that others refer to come first: categories before types, types before channels,
    // setups and devices before setup devices. The user's name is the one Window logs in with.
    return {
        reply("UsersGet", "<Users><User Id=\"1\" Username=\"bench\" Admin=\"1\"></User></Users>"),
        reply("PermissionTypesGet", "<PermissionTypes><PermissionType Id=\"5\" Name=\"Setup\"></PermissionType></PermissionTypes>"),
        reply("PermissionsGet", "<Permissions><Permission Id=\"9\" UserId=\"1\" PermissionTypeId=\"5\" ScopeId=\"0\" "
                                "ReadAccess=\"1\" WriteAccess=\"1\" AddAccess=\"1\" RemoveAccess=\"1\"></Permission></Permissions>"),
        reply("DeviceCategoriesGet", "<DeviceCategories>" + categories + "</DeviceCategories>"),
        reply("DeviceTypesGet", "<DeviceTypes>" + types + "</DeviceTypes>"),
        reply("ChannelsGet", "<Channels>" + channels + "</Channels>"),
        reply("PlantTypesGet", "<PlantTypes><PlantType Id=\"1\" CommonName=\"Oak\" ScientificName=\"Quercus\"/></PlantTypes>"),
        reply("ModelsGet", "<Models>" + models + "</Models>"),
        reply("SetupsGet", "<Setups><Setup Id=\"1\" Name=\"Bench\" StartDateTime=\"2024-01-01 00:00:00\" StopDateTime=\"\"/></Setups>"),
        reply("DevicesGet", "<Devices>" + devices + "</Devices>"),
        reply("DeviceTransformationsGet", "<DeviceTransformations>" + transformations + "</DeviceTransformations>"),
        reply("PlantsGet", "<Plants>" + plants + "</Plants>"),
        reply("SetupDevicesGet", "<SetupDevices>" + setupDevices + "</SetupDevices>"),
        reply("SetupPlantsGet", "<SetupPlants>" + setupPlants + "</SetupPlants>"),
        reply("SetupPlantDevicesGet", "<SetupPlantDevices>" + plantDevices + "</SetupPlantDevices>"),
        reply("SetupGatewaysGet", "<SetupGateways>" + gateways + "</SetupGateways>"),
        reply("SetupNodesGet", "<SetupNodes>" + nodes + "</SetupNodes>"),
        reply("SetupSensorsGet", "<SetupSensors>" + sensors + "</SetupSensors>"),
        reply("SetupGatewaySensorsGet", "<SetupGatewaySensors>" + gatewaySensors + "</SetupGatewaySensors>"),
        reply("SetupModelsGet", "<SetupModels>" + setupModels + "</SetupModels>"),
    };
}

// A main window filled from generated replies instead of a server. The access object is built on
// *window and declared after it, so it is destroyed first.
struct Window
{
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<MainWindowTestAccess> access;

    explicit Window(int size)
    {
        window = std::make_unique<MainWindow>(benchClientConfig());
        access = std::make_unique<MainWindowTestAccess>(*window);
        // Stopped before events are processed, so that its timeouts do not land in the
        // processEvents call of the timed loop.
        access->requestTimer().stop();
        access->authentication().username = QStringLiteral("bench");
        auto *store = new SettingsDialog(window.get(), &access->authentication(), QString(), false);
        // A store that was only partly read would give a smaller tree and a misleadingly short
        // time, so the run ends here.
        if (!store->parseCombinedReplies(replies(size)))
            std::abort();
        // Handed over only after parsing, with 1 as the Id of the only setup in the replies.
        access->setStore(store, 1);
    }
};

// The window is built before the loop, so making and parsing the XML is not part of the time.
void treeRebuild(benchmark::State &state)
{
    Window w(int(state.range(0)));
    // Qt messages are dropped while measuring, so that printing them adds no time; those from
    // building the window still appear.
    qInstallMessageHandler([](QtMsgType, QMessageLogContext const &, QString const &) {});
    for (auto _ : state) {
        w.access->navBarUpdate();
        // Events the rebuild has posted are handled in the iteration that caused them, so their
        // cost counts and they do not pile up.
        QCoreApplication::processEvents();
    }
    // A null handler brings back Qt's default one.
    qInstallMessageHandler(nullptr);
    // Summed over the lists after the loop, so the report shows how large the measured tree was.
    int items = 0;
    for (auto const &list : w.access->navBarItemLists())
        items += list.second.size();
    state.counters["items"] = items;
}

} // namespace

// 500 devices make 100 plants, 10 gateways and 1,000 derived outputs. The fixed three iterations
// keep the library from choosing a count by run time.
BENCHMARK(treeRebuild)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    // Set before QApplication is constructed, which is when Qt picks its platform plugin; a value
    // already in the environment is overwritten.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return runBenchmarksInBothZones(argc, argv);
}
