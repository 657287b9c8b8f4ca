/*
 * Puts a main window on a fixed, hand-written set of data so that navigation tests can find tree
 * items by label. The rights passed in are written into XML replies, which the store parses
 * straight from memory, so its contents do not depend on requests to the fake service. Records in
 * the replies are tied together by numeric ids alone, and some of those ids match no record.
 * start() has to succeed before items are looked up by path, since the lookup reaches the groups
 * through an object created there.
 */
#pragma once

#include "authentication.h"
#include "clientconfig.h"
#include "demowindow.h"
#include "fakeservice.h"
#include "logindialog.h"
#include "mainwindowtestaccess.h"
#include "navbar.h"
#include "navbargroup.h"
#include "navbaritem.h"
#include "prompt.h"
#include "settingsdialog.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// A main window, not logged in, holding a store filled from typed replies;
// setup 3 "Greenhouse" is the current one (setup 4 "Other" is only there to
// be left out). The user "tester" holds the given rights on "Setup".
//
// Devices (setup devices of setup 3 by name):
//   Sensors:  "Stem B" (200, device 100, Dendrometer), "stem A" (201, 101),
//             "Beta" (210, 110), "Climate" (202, 102, Climate station),
//             "Delta" (211, 111)
//   Gateways: "Gate" (203, 103), "Gamma" (212, 112); "Alpha" (208, 108,
//             a combined device without channels)
//   Combined devices: "Combo" (204, device 104, Type 1)
//   left out: "Odd" (205, Type 2), "Lost" (206, type without category),
//             "Gone" (209, no device); "Elsewhere" (207) is of setup 4
// Device 100 has the derived outputs of "Mean" (402, one output, sort 0) and
//   "Pair" (401, outputs "low" and "high", sort 1); "Secret" (403) is hidden.
// Plants: "Tree 1" (40) with "Stem B" and "Elsewhere" mounted.
// Network: gateway "Gate" (link 60) with gateway sensors "Beta", "Delta" and
//   nodes "Alpha" (70, holding sensor "Elsewhere") and "Gamma" (71).
// Models: "Water balance" (300, model 1, both flags), "Bare" (301, model 2,
//   no flags), "Second" (302, model 1, calibration only).
// Dashboards: "Zeta shared" (Type 1), "beta private", "Alpha private"
//   (Type 0), "Both" (Type 2).
struct NavigationRights
{
    // read, write and add become attributes of a single permission row for "Setup". The defaults
    // give a user with all three who is not an administrator.
    bool read = true;
    bool write = true;
    bool add = true;
    // Written to the user record and not to the permission row, so it combines freely with the
    // three rights above: with those false and this true, the user is an administrator whose row
    // grants nothing.
    bool admin = false;
};

// The rights stay a separate type ahead of this one because start() has Rights() as a default
// argument. GCC and Clang reject that for a nested class with member initializers, as those count
// as complete only at the end of the enclosing class.
struct NavigationFixture
{
    using Rights = NavigationRights;

    // Has to be listening first in start(): the client config is written from it, and its central
    // URL goes to the store.
    FakeService service;
    // Filled by readFile() in start() before the window is constructed from it.
    ClientConfig config;
    // Holds the generated quorvane.conf; the folder and its contents are removed when the fixture
    // is destroyed.
    QTemporaryDir dir;
    Prompt::Script script;
    // Members are destroyed in reverse order of declaration, so the access object goes before the
    // window it was built on, and the window goes before the config, the folder and the service.
    // Keep this order when adding members.
    std::unique_ptr<MainWindow> window;
    // Null until start() has created the window; group() and item() dereference it without a
    // check.
    std::unique_ptr<MainWindowTestAccess> access;
    // Created in start() and not deleted by this struct. It stays null when the service or the
    // config fails, but is already set when parsing fails, so a non-null pointer does not prove
    // that the data is loaded.
    SettingsDialog *store = nullptr;

    // The wrapper is a request name such as "UsersGet" and becomes the element around the content.
    // Both go in as raw XML, so callers have to write angle brackets and ampersands in texts as
    // entities, as the first model's name and description do.
    static QByteArray reply(QByteArray const &wrapper, QByteArray const &content)
    {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?><QuorvaneReply><" + wrapper + ">" + content + "</"
            + wrapper + "></QuorvaneReply>";
    }

    static QByteArray flag(bool on) { return on ? "1" : "0"; }

    // Depends on nothing but the rights, so no window or service is needed. A new sensor takes a
    // Device whose type has a category, and a SetupDevice with SetupId 3 pointing at it: "Stem B"
    // leads from 200 to device 100, type 10 and category 1, "Sensors". Combined channel 803 breaks
    // such a chain, pairing device 100 of type 10 with channel 1100 of type 11, while 804 has the
    // same name "Twice" and a channel that fits.
    static QList<QByteArray> replies(Rights const &rights)
    {
        // UserId 1 and PermissionTypeId 5 have to match the user "tester" and the type "Setup" in
        // the first two replies below. Remove access is fixed at 0, whatever the rights say.
        QByteArray const permission = "<Permissions><Permission Id=\"9\" UserId=\"1\" PermissionTypeId=\"5\" ScopeId=\"0\""
                                      " ReadAccess=\""
            + flag(rights.read) + "\" WriteAccess=\"" + flag(rights.write) + "\" AddAccess=\"" + flag(rights.add)
            + "\" RemoveAccess=\"0\"></Permission></Permissions>";
        // Entries 70 and 71 use ids that model 1 has, parameter 7 and derived variable 27, while
        // 73 uses 99, which that model does not define. Entry 72 repeats id 7 under another
        // VariableType, so the id alone does not tell two entries apart.
        QByteArray calibration300
            = "<SetupModelCalibration SetupModelId=\"300\" StartHour=\"0\" Period=\"1\" WindowSize=\"2\">"
              "<SetupModelCalibrationOptimizerVariables>"
              "<SetupModelCalibrationOptimizerVariable Id=\"70\" SetupModelId=\"300\" VariableType=\"0\" VariableId=\"7\"/>"
              "<SetupModelCalibrationOptimizerVariable Id=\"71\" SetupModelId=\"300\" VariableType=\"1\" VariableId=\"27\"/>"
              "<SetupModelCalibrationOptimizerVariable Id=\"72\" SetupModelId=\"300\" VariableType=\"2\" VariableId=\"7\"/>"
              "<SetupModelCalibrationOptimizerVariable Id=\"73\" SetupModelId=\"300\" VariableType=\"0\" VariableId=\"99\"/>"
              "</SetupModelCalibrationOptimizerVariables>"
              "<SetupModelCalibrationObjectiveVariables>"
              "<SetupModelCalibrationObjectiveVariable Id=\"1\" SetupModelId=\"300\" VariableId=\"7\"/>"
              "</SetupModelCalibrationObjectiveVariables></SetupModelCalibration>";
        // Setup model 302 starts from the same text, so a change to the calibration above reaches
        // both. The edits below work on a copy and leave calibration300 as it is.
        QByteArray calibration302 = calibration300;
        // replace() changes every occurrence, here six: the calibration element, four optimizer
        // variables and one objective variable. Their own Id attributes stay equal in both
        // calibrations.
        calibration302.replace("SetupModelId=\"300\"", "SetupModelId=\"302\"");
        // Opens an XML comment right behind the start tag, so a parser finds no optimizer
        // variables for 302 while the objective variable remains. The end tag is not matched, as
        // it has a slash after the bracket. Without the next line the comment would stay open and
        // the reply would not be well-formed.
        calibration302.replace("<SetupModelCalibrationOptimizerVariables>", "<SetupModelCalibrationOptimizerVariables><!--");
        // Closes the comment just before the end tag. The text in between must not contain a
        // double hyphen, which XML forbids inside comments.
        calibration302.replace("</SetupModelCalibrationOptimizerVariables>", "--></SetupModelCalibrationOptimizerVariables>");
        QByteArray const transformationChannel = "<DeviceTransformationChannel DeviceTransformationId=\"%1\" "
                                                 "DeviceTransformationChannelId=\"%2\" Name=\"%3\" Unit=\"%4\"/>";
        auto output = [&](int t, int c, char const *name, char const *unit) {
            // The numbers fill %1 and %2 one by one, then name and unit fill %3 and %4 in a single
            // call, so a place marker inside a name would not be replaced by the unit. output(401,
            // 1, "high", "") gives channel 1 of transformation 401, named "high", with an empty
            // unit.
            return QString::fromLatin1(transformationChannel).arg(t).arg(c).arg(QLatin1String(name), QLatin1String(unit)).toUtf8();
        };
        // A reply may use ids that a later one defines: combined channel 802 names device 104 and
        // transformation 401 ahead of both lists. Plant type 99, model 77 and device type 77 are
        // referred to but not defined, so giving a new record one of these ids would complete an
        // entry that is now broken. Document order differs from sorted order: transformation 401
        // with sort 1 precedes 402 with sort 0, and gateway sensor "Delta" precedes "Beta".
        return {
            reply("UsersGet", "<Users><User Id=\"1\" Username=\"tester\" Admin=\"" + flag(rights.admin) + "\"></User></Users>"),
            reply("PermissionTypesGet", "<PermissionTypes><PermissionType Id=\"5\" Name=\"Setup\"></PermissionType></PermissionTypes>"),
            reply("PermissionsGet", permission),
            reply("DeviceCategoriesGet",
                  "<DeviceCategories>"
                  "<DeviceCategory Id=\"1\" Name=\"Sensors\"/>"
                  "<DeviceCategory Id=\"2\" Name=\"Gateways\"/>"
                  "<DeviceCategory Id=\"4\" Name=\"Combined devices\"/>"
                  "</DeviceCategories>"),
            reply("DeviceTypesGet",
                  "<DeviceTypes>"
                  "<DeviceType Id=\"10\" Name=\"Dendrometer\" DeviceCategoryId=\"1\"/>"
                  "<DeviceType Id=\"11\" Name=\"Climate station\" DeviceCategoryId=\"1\"/>"
                  "<DeviceType Id=\"12\" Name=\"Gateway X\" DeviceCategoryId=\"2\"/>"
                  "<DeviceType Id=\"13\" Name=\"Orphan\" DeviceCategoryId=\"99\"/>"
                  "</DeviceTypes>"),
            reply("ChannelsGet",
                  "<Channels>"
                  "<Channel Id=\"1000\" ChannelId=\"1\" Name=\"Diameter\" DeviceTypeId=\"10\" Unit=\"mm\"/>"
                  "<Channel Id=\"1001\" ChannelId=\"2\" Name=\"Temperature\" DeviceTypeId=\"10\" Unit=\"\"/>"
                  "<Channel Id=\"1100\" ChannelId=\"1\" Name=\"Humidity (rel)\" DeviceTypeId=\"11\" Unit=\"%\"/>"
                  "<Channel Id=\"1101\" ChannelId=\"2\" Name=\"Temperature\" DeviceTypeId=\"11\" Unit=\"degC\"/>"
                  "<Channel Id=\"1200\" ChannelId=\"1\" Name=\"Signal\" DeviceTypeId=\"12\" Unit=\"dBm\"/>"
                  "</Channels>"),
            reply("CombinedDeviceChannelsGet",
                  "<CombinedDeviceChannels>"
                  "<CombinedDeviceChannel Id=\"806\" DevicesId=\"104\" Name=\"No type\" ChannelType=\"0\" DeviceId=\"109\" DeviceChannelId=\"1000\"/>"
                  "<CombinedDeviceChannel Id=\"803\" DevicesId=\"104\" Name=\"Twice\" ChannelType=\"0\" DeviceId=\"100\" DeviceChannelId=\"1100\"/>"
                  "<CombinedDeviceChannel Id=\"801\" DevicesId=\"104\" Name=\"Stem diameter\" ChannelType=\"0\" DeviceId=\"100\" DeviceChannelId=\"1000\"/>"
                  "<CombinedDeviceChannel Id=\"802\" DevicesId=\"104\" Name=\"Smoothed\" ChannelType=\"1\" DeviceId=\"100\" DeviceTransformationId=\"401\" DeviceTransformationChannelId=\"1\"/>"
                  "<CombinedDeviceChannel Id=\"804\" DevicesId=\"104\" Name=\"Twice\" ChannelType=\"0\" DeviceId=\"100\" DeviceChannelId=\"1001\"/>"
                  "<CombinedDeviceChannel Id=\"805\" DevicesId=\"104\" Name=\"Outside\" ChannelType=\"0\" DeviceId=\"107\" DeviceChannelId=\"1000\"/>"
                  "</CombinedDeviceChannels>"),
            reply("PlantTypesGet", "<PlantTypes><PlantType Id=\"20\" CommonName=\"Oak\" ScientificName=\"Quercus robur\"/></PlantTypes>"),
            reply("ModelsGet",
                  "<Models>"
                  "<Model Id=\"1\" Name=\"Water &lt;b&gt;\" Version=\"2\" Description=\"d&amp;d\">"
                  "<ModelParameters><ModelParameter Id=\"7\" ModelId=\"1\" Name=\"Growth\" Unit=\"mm.h^-1\"/>"
                  "<ModelParameter Id=\"8\" ModelId=\"1\" Name=\"Rate\" Unit=\"\"/></ModelParameters>"
                  "<ModelAlgebraicVariables><ModelAlgebraicVariable Id=\"17\" ModelId=\"1\" Name=\"Flux\" Unit=\"g\"/></ModelAlgebraicVariables>"
                  "<ModelDerivedVariables><ModelDerivedVariable Id=\"27\" ModelId=\"1\" Name=\"Stock\" Unit=\"kg\"/></ModelDerivedVariables>"
                  "</Model>"
                  "<Model Id=\"2\" Name=\"Empty\" Version=\"1\" Description=\"\"></Model>"
                  "</Models>"),
            reply("SetupsGet",
                  "<Setups><Setup Id=\"3\" Name=\"Greenhouse\" StartDateTime=\"2024-01-01 00:00:00\" StopDateTime=\"\"/>"
                  "<Setup Id=\"4\" Name=\"Other\" StartDateTime=\"2024-01-01 00:00:00\" StopDateTime=\"\"/></Setups>"),
            reply("DevicesGet",
                  "<Devices>"
                  "<Device Id=\"100\" Type=\"0\" DeviceTypeId=\"10\" SerialNumber=\"D-100\" Description=\"west row\"/>"
                  "<Device Id=\"101\" Type=\"0\" DeviceTypeId=\"10\" SerialNumber=\"D-101\" Description=\"\"/>"
                  "<Device Id=\"102\" Type=\"0\" DeviceTypeId=\"11\" SerialNumber=\"C-102\" Description=\"\"/>"
                  "<Device Id=\"103\" Type=\"0\" DeviceTypeId=\"12\" SerialNumber=\"G-103\" Description=\"roof\"/>"
                  "<Device Id=\"104\" Type=\"1\" CombinedDeviceCategoryId=\"4\" SerialNumber=\"\" Description=\"mix\"/>"
                  "<Device Id=\"105\" Type=\"2\" DeviceTypeId=\"10\"/>"
                  "<Device Id=\"106\" Type=\"0\" DeviceTypeId=\"13\"/>"
                  "<Device Id=\"107\" Type=\"0\" DeviceTypeId=\"10\" SerialNumber=\"D-107\"/>"
                  "<Device Id=\"108\" Type=\"1\" DeviceTypeId=\"12\" CombinedDeviceCategoryId=\"2\" SerialNumber=\"N-108\"/>"
                  "<Device Id=\"109\" Type=\"0\" DeviceTypeId=\"77\"/>"
                  "<Device Id=\"110\" Type=\"0\" DeviceTypeId=\"10\" SerialNumber=\"D-110\"/>"
                  "<Device Id=\"111\" Type=\"0\" DeviceTypeId=\"11\" SerialNumber=\"C-111\"/>"
                  "<Device Id=\"112\" Type=\"0\" DeviceTypeId=\"12\" SerialNumber=\"N-112\"/>"
                  "</Devices>"),
            reply("DeviceTransformationsGet",
                  "<DeviceTransformations>"
                  "<DeviceTransformationAverage Id=\"401\" DeviceId=\"100\" DeviceTransformationTypeId=\"0\" SortOrder=\"1\" Name=\"Pair\" Hidden=\"0\">"
                  + output(401, 0, "low", "mm") + output(401, 1, "high", "") + "</DeviceTransformationAverage>"
                  "<DeviceTransformationAverage Id=\"402\" DeviceId=\"100\" DeviceTransformationTypeId=\"0\" SortOrder=\"0\" Name=\"Mean\" Hidden=\"0\">"
                  + output(402, 0, "Mean out", "mm") + "</DeviceTransformationAverage>"
                  "<DeviceTransformationAverage Id=\"403\" DeviceId=\"100\" DeviceTransformationTypeId=\"0\" SortOrder=\"2\" Name=\"Secret\" Hidden=\"1\">"
                  + output(403, 0, "hidden out", "mm") + "</DeviceTransformationAverage>"
                  "</DeviceTransformations>"),
            reply("PlantsGet", "<Plants><Plant Id=\"30\" PlantTypeId=\"20\"/><Plant Id=\"31\" PlantTypeId=\"99\"/></Plants>"),
            reply("SetupDevicesGet",
                  "<SetupDevices>"
                  "<SetupDevice Id=\"200\" SetupId=\"3\" DeviceId=\"100\" Name=\"Stem B\"></SetupDevice>"
                  "<SetupDevice Id=\"201\" SetupId=\"3\" DeviceId=\"101\" Name=\"stem A\"></SetupDevice>"
                  "<SetupDevice Id=\"202\" SetupId=\"3\" DeviceId=\"102\" Name=\"Climate\"></SetupDevice>"
                  "<SetupDevice Id=\"203\" SetupId=\"3\" DeviceId=\"103\" Name=\"Gate\"></SetupDevice>"
                  "<SetupDevice Id=\"204\" SetupId=\"3\" DeviceId=\"104\" Name=\"Combo\"></SetupDevice>"
                  "<SetupDevice Id=\"205\" SetupId=\"3\" DeviceId=\"105\" Name=\"Odd\"></SetupDevice>"
                  "<SetupDevice Id=\"206\" SetupId=\"3\" DeviceId=\"106\" Name=\"Lost\"></SetupDevice>"
                  "<SetupDevice Id=\"207\" SetupId=\"4\" DeviceId=\"107\" Name=\"Elsewhere\"></SetupDevice>"
                  "<SetupDevice Id=\"208\" SetupId=\"3\" DeviceId=\"108\" Name=\"Alpha\"></SetupDevice>"
                  "<SetupDevice Id=\"209\" SetupId=\"3\" DeviceId=\"999\" Name=\"Gone\"></SetupDevice>"
                  "<SetupDevice Id=\"210\" SetupId=\"3\" DeviceId=\"110\" Name=\"Beta\"></SetupDevice>"
                  "<SetupDevice Id=\"211\" SetupId=\"3\" DeviceId=\"111\" Name=\"Delta\"></SetupDevice>"
                  "<SetupDevice Id=\"212\" SetupId=\"3\" DeviceId=\"112\" Name=\"Gamma\"></SetupDevice>"
                  "</SetupDevices>"),
            reply("SetupPlantsGet",
                  "<SetupPlants><SetupPlant Id=\"40\" SetupId=\"3\" PlantId=\"30\" Name=\"Tree 1\"></SetupPlant>"
                  "<SetupPlant Id=\"41\" SetupId=\"3\" PlantId=\"31\" Name=\"Ghost tree\"></SetupPlant>"
                  "<SetupPlant Id=\"42\" SetupId=\"4\" PlantId=\"30\" Name=\"Other tree\"></SetupPlant></SetupPlants>"),
            reply("SetupPlantDevicesGet",
                  "<SetupPlantDevices><SetupPlantDevice Id=\"50\" SetupPlantId=\"40\" SetupDeviceId=\"200\"/>"
                  "<SetupPlantDevice Id=\"51\" SetupPlantId=\"40\" SetupDeviceId=\"207\"/></SetupPlantDevices>"),
            reply("SetupGatewaysGet",
                  "<SetupGateways><SetupGateway Id=\"60\" SetupDeviceId=\"203\" AttachedDateTime=\"\" DetachedDateTime=\"2024-05-01 00:00:00\"/>"
                  "<SetupGateway Id=\"61\" SetupDeviceId=\"207\" AttachedDateTime=\"\" DetachedDateTime=\"\"/></SetupGateways>"),
            reply("SetupNodesGet",
                  "<SetupNodes><SetupNode Id=\"70\" SetupDeviceId=\"208\" SetupGatewayId=\"60\" AttachedDateTime=\"\" DetachedDateTime=\"\"/>"
                  "<SetupNode Id=\"71\" SetupDeviceId=\"212\" SetupGatewayId=\"60\" AttachedDateTime=\"\" DetachedDateTime=\"\"/></SetupNodes>"),
            reply("SetupSensorsGet",
                  "<SetupSensors><SetupSensor Id=\"80\" SetupDeviceId=\"207\" SetupNodeId=\"70\" AttachedDateTime=\"\" DetachedDateTime=\"\"/></SetupSensors>"),
            reply("SetupGatewaySensorsGet",
                  "<SetupGatewaySensors><SetupGatewaySensor Id=\"90\" SetupDeviceId=\"211\" SetupGatewayId=\"60\" AttachedDateTime=\"\" DetachedDateTime=\"\"/>"
                  "<SetupGatewaySensor Id=\"91\" SetupDeviceId=\"210\" SetupGatewayId=\"60\" AttachedDateTime=\"\" DetachedDateTime=\"\"/></SetupGatewaySensors>"),
            reply("SetupModelsGet",
                  "<SetupModels>"
                  "<SetupModel Id=\"300\" SetupId=\"3\" ModelId=\"1\" Name=\"Water balance\" Description=\"a &lt;i&gt;\" StartDateTime=\"2024-03-01 06:00:00\" StopDateTime=\"\" CalculateSimulation=\"1\" CalculateCalibration=\"1\">"
                  + calibration300 + "</SetupModel>"
                  "<SetupModel Id=\"301\" SetupId=\"3\" ModelId=\"2\" Name=\"Bare\" Description=\"\" StartDateTime=\"\" StopDateTime=\"\" CalculateSimulation=\"0\" CalculateCalibration=\"0\"></SetupModel>"
                  "<SetupModel Id=\"302\" SetupId=\"3\" ModelId=\"1\" Name=\"Second\" Description=\"\" StartDateTime=\"\" StopDateTime=\"\" CalculateSimulation=\"0\" CalculateCalibration=\"1\">"
                  + calibration302 + "</SetupModel>"
                  "<SetupModel Id=\"303\" SetupId=\"4\" ModelId=\"1\" Name=\"Other model\" CalculateSimulation=\"1\"></SetupModel>"
                  "<SetupModel Id=\"304\" SetupId=\"3\" ModelId=\"77\" Name=\"No model\" CalculateSimulation=\"1\"></SetupModel>"
                  "</SetupModels>"),
            reply("DashboardsGet",
                  "<Dashboards>"
                  "<Dashboard Id=\"501\" SetupId=\"3\" Type=\"1\" UserId=\"-1\" Name=\"Zeta shared\"></Dashboard>"
                  "<Dashboard Id=\"502\" SetupId=\"3\" Type=\"0\" UserId=\"1\" Name=\"beta private\"></Dashboard>"
                  "<Dashboard Id=\"503\" SetupId=\"3\" Type=\"0\" UserId=\"1\" Name=\"Alpha private\"></Dashboard>"
                  "<Dashboard Id=\"504\" SetupId=\"3\" Type=\"2\" UserId=\"1\" Name=\"Both\"></Dashboard>"
                  "<Dashboard Id=\"505\" SetupId=\"4\" Type=\"0\" UserId=\"1\" Name=\"Other setup\"></Dashboard>"
                  "</Dashboards>"),
        };
    }

    // The window with the store; no tree yet.
    bool start(Rights const &rights = Rights())
    {
        // A failure here leaves window, access and store null. Call start() once per fixture: a
        // second run would replace the window while the former access object, built on it, still
        // exists.
        if (!service.listen())
            return false;
        // The file lies in this fixture's own temporary folder, so fixtures alive at the same time
        // do not share a config.
        QString const file = dir.filePath(QStringLiteral("quorvane.conf"));
        // The short circuit keeps the order: the file is read only after it was written, and
        // either failure ends the start before a window exists.
        if (!service.writeClientConfig(file) || !config.readFile(file))
            return false;
        window = std::make_unique<MainWindow>(config);
        access = std::make_unique<MainWindowTestAccess>(*window);
        // qWaitForWindowExposed() at the end runs the event loop, where a timer still active could
        // fire, so it is stopped before that.
        access->requestTimer().stop();
        access->logInDialog()->hide();
        // Has to equal the Username in the users reply, which leads to user 1 and from there to
        // the permission row. It is set before the store is created and parses the replies.
        access->authentication().username = QStringLiteral("tester");
        // The store receives the address of the authentication object, not a copy of it, so later
        // changes to the user name are made on the same object.
        store = new SettingsDialog(window.get(), &access->authentication(), service.centralUrl(), false);
        // The rights take effect only here, through the parsed XML; changing a Rights object after
        // start() does nothing. On failure the store is not attached and the window is not shown.
        if (!store->parseCombinedReplies(replies(rights)))
            return false;
        // 3 is the id of "Greenhouse" in the setups reply. The store is attached only once its
        // data has been parsed.
        access->setStore(store, 3);
        window->resize(1000, 1400);
        window->show();
        // Gives false when the window is not exposed within the default timeout, even though the
        // data is loaded by then.
        return QTest::qWaitForWindowExposed(window.get());
    }

    // Top-level item of a group, then child after child by label.
    static NavBarItem *find(NavBarGroup *group, QStringList const &path)
    {
        // An empty path gives null without touching the group. With any other path the group must
        // not be null, which item() checks beforehand.
        NavBarItem *item = path.isEmpty() ? nullptr : group->item(path.first(), false);
        // Starts at 1 because label 0 was used on the group, and ends at the first null, so a path
        // that matches only in part gives null and not the last item found.
        for (int i = 1; item && i < path.size(); ++i)
            item = item->item(path.at(i));
        return item;
    }

    // Needs a start() that got as far as creating the access object. The name has to match
    // exactly, including case; one that fits no group gives null, which item() passes on.
    NavBarGroup *group(QString const &name)
    {
        for (NavBarGroup *g : {access->dashboardsGroup(), access->plantsGroup(), access->sensorNetworkGroup(),
                               access->modelsGroup(), access->devicesGroup(), access->analyticsGroup()})
            if (g->m_name == name)
                return g;
        return nullptr;
    }

    // "Devices/Sensors/Stem B" style paths.
    NavBarItem *item(QString const &path)
    {
        // "Devices/Sensors/Stem B" splits into three parts: "Devices" picks the group, and
        // "Sensors" and "Stem B" are left for find(). A bare "Devices" leaves no parts and gives
        // null, and a label containing a slash cannot be reached this way. Even an empty path
        // yields one part, so takeFirst() has something to take.
        QStringList parts = path.split(QLatin1Char('/'));
        NavBarGroup *g = group(parts.takeFirst());
        return g ? find(g, parts) : nullptr;
    }

    static QStringList labels(QList<NavBarItem *> const &items)
    {
        // Keeps the order and any repeated labels of the input, so a test can compare the sequence
        // of items as well as their names. The items must not be null.
        QStringList result;
        for (NavBarItem *item : items)
            result << item->m_textLabel->text();
        return result;
    }
};
