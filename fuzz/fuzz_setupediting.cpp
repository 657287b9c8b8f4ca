// The setup configuration dialog's reply reader: links added, removed and
// re-dated, combined and derived channels, page records confirmed or
// refused, error boxes, over a store that holds one small setup. Each input
// is read by a dialog on a fresh store with a combined device's page shown,
// then the tree is rebuilt. The item lists must stay parallel to their record
// lists, hold only items of the tree and records the store still holds, and a
// rebuild must give the tree that the replies left in place.

#include "fuzzsupport.h"

#include "authentication.h"
#include "clientconfig.h"
#include "prompt.h"
#include "settingsdialog.h"
#include "setupconfiguredialog.h"

#include <QApplication>
#include <QStringList>
#include <QSet>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {
// Both globals are created once in LLVMFuzzerInitialize and never deleted. Each input's store is
// given the same authentication, so a change made to it would carry over into later inputs; the
// store and the dialog are built anew each time.
QApplication *application = nullptr;
Authentication *authentication = nullptr;

// Nests the content in the named element inside the reply root, so that each entry of the list
// below is a complete reply document of its own.
QByteArray wrap(QByteArray const &wrapper, QByteArray const &content)
{
    return "<QuorvaneReply><" + wrapper + ">" + content + "</" + wrapper + "></QuorvaneReply>";
}

// The records refer to one another by Id, so an Id changed here must be changed wherever it is
// named. Setup 3 holds setup devices 200 to 204, which stand for devices 100 to 104. Gateway 60
// sits on 202, node 70 on 203 under that gateway, and sensor 80 on 201 under that node. Setup
// device 200 is linked twice, to plant 40 and straight to gateway 60. Stem B has the lower Id than
// Stem A, so order by Id and order by name differ. The test function looks up 3 and 204 by number.
QList<QByteArray> const collections = {
    wrap("UsersGet", "<Users><User Id=\"1\" Username=\"tester\"></User></Users>"),
    wrap("DeviceCategoriesGet", "<DeviceCategories><DeviceCategory Id=\"1\" Name=\"Sensors\" IsGateway=\"0\" IsNode=\"0\">"
                                "</DeviceCategory><DeviceCategory Id=\"2\" Name=\"Gateways\" IsGateway=\"1\" IsNode=\"0\">"
                                "</DeviceCategory><DeviceCategory Id=\"3\" Name=\"Nodes\" IsGateway=\"0\" IsNode=\"1\">"
                                "</DeviceCategory></DeviceCategories>"),
    wrap("DeviceTypesGet", "<DeviceTypes><DeviceType Id=\"10\" Name=\"Dendrometer\" DeviceCategoryId=\"1\"></DeviceType>"
                           "<DeviceType Id=\"11\" Name=\"Gateway X\" DeviceCategoryId=\"2\"></DeviceType>"
                           "<DeviceType Id=\"12\" Name=\"Node Y\" DeviceCategoryId=\"3\"></DeviceType></DeviceTypes>"),
    wrap("DevicesGet", "<Devices><Device Id=\"100\" Type=\"0\" DeviceTypeId=\"10\"></Device>"
                       "<Device Id=\"101\" Type=\"0\" DeviceTypeId=\"10\"></Device>"
                       "<Device Id=\"102\" Type=\"0\" DeviceTypeId=\"11\"></Device>"
                       "<Device Id=\"103\" Type=\"0\" DeviceTypeId=\"12\"></Device>"
                       "<Device Id=\"104\" Type=\"1\" CombinedDeviceCategoryId=\"1\"></Device></Devices>"),
    wrap("PlantTypesGet", "<PlantTypes><PlantType Id=\"20\" CommonName=\"Oak\" ScientificName=\"Quercus\"></PlantType></PlantTypes>"),
    wrap("PlantsGet", "<Plants><Plant Id=\"30\" PlantTypeId=\"20\"></Plant></Plants>"),
    wrap("ModelsGet", "<Models><Model Id=\"1\" Version=\"2\" Name=\"Water\"></Model></Models>"),
    wrap("SetupsGet", "<Setups><Setup Id=\"3\" Name=\"Greenhouse\" StartDateTime=\"2024-01-01 00:00:00\" StopDateTime=\"\">"
                      "</Setup></Setups>"),
    wrap("SetupDevicesGet", "<SetupDevices><SetupDevice Id=\"200\" SetupId=\"3\" DeviceId=\"100\" Name=\"Stem B\"></SetupDevice>"
                            "<SetupDevice Id=\"201\" SetupId=\"3\" DeviceId=\"101\" Name=\"Stem A\"></SetupDevice>"
                            "<SetupDevice Id=\"202\" SetupId=\"3\" DeviceId=\"102\" Name=\"Gate\"></SetupDevice>"
                            "<SetupDevice Id=\"203\" SetupId=\"3\" DeviceId=\"103\" Name=\"Node1\"></SetupDevice>"
                            "<SetupDevice Id=\"204\" SetupId=\"3\" DeviceId=\"104\" Name=\"Combo\"></SetupDevice></SetupDevices>"),
    wrap("SetupPlantsGet", "<SetupPlants><SetupPlant Id=\"40\" SetupId=\"3\" PlantId=\"30\" Name=\"Tree 1\"></SetupPlant></SetupPlants>"),
    wrap("SetupPlantDevicesGet", "<SetupPlantDevices><SetupPlantDevice Id=\"50\" SetupPlantId=\"40\" SetupDeviceId=\"200\">"
                                 "</SetupPlantDevice></SetupPlantDevices>"),
    wrap("SetupGatewaysGet", "<SetupGateways><SetupGateway Id=\"60\" SetupDeviceId=\"202\" AttachedDateTime=\"2024-02-01 00:00:00\""
                             " DetachedDateTime=\"\"></SetupGateway></SetupGateways>"),
    wrap("SetupNodesGet", "<SetupNodes><SetupNode Id=\"70\" SetupDeviceId=\"203\" SetupGatewayId=\"60\"></SetupNode></SetupNodes>"),
    wrap("SetupSensorsGet", "<SetupSensors><SetupSensor Id=\"80\" SetupDeviceId=\"201\" SetupNodeId=\"70\"></SetupSensor></SetupSensors>"),
    wrap("SetupGatewaySensorsGet", "<SetupGatewaySensors><SetupGatewaySensor Id=\"90\" SetupDeviceId=\"200\" SetupGatewayId=\"60\">"
                                   "</SetupGatewaySensor></SetupGatewaySensors>"),
    wrap("CombinedDeviceChannelsGet", "<CombinedDeviceChannels><CombinedDeviceChannel Id=\"7\" DevicesId=\"104\" ChannelId=\"1\""
                                      " Name=\"D\" ChannelType=\"0\" DeviceId=\"100\" DeviceChannelId=\"5\""
                                      " DeviceTransformationId=\"-1\" DeviceTransformationChannelId=\"-1\">"
                                      "</CombinedDeviceChannel></CombinedDeviceChannels>"),
    wrap("SetupModelsGet", "<SetupModels><SetupModel Id=\"300\" SetupId=\"3\" ModelId=\"1\" Name=\"Water model\"></SetupModel>"
                           "</SetupModels>"),
};

ClientConfig config()
{
    ClientConfig c;
    c.applicationKey = QStringLiteral("fuzz-application-key");
    QByteArray pass("fuzz-setup-pass");
    // Pads the text to 32 bytes before the Base64 step: 15 characters are followed by 17 fill
    // bytes. The text must not grow beyond 32, as the fill count would turn negative.
    pass.append(QByteArray(32 - pass.size(), 'x'));
    c.cipherPassphrase = QString::fromLatin1(pass.toBase64());
    c.cipherSalt = QByteArray::fromHex("0102030405060708");
    return c;
}

// Adds the item itself and then everything below it. The set holds bare pointers, so it describes
// the tree only until items are next added or deleted.
void collect(QTreeWidgetItem *item, QSet<QTreeWidgetItem *> *items)
{
    items->insert(item);
    for (int i = 0; i < item->childCount(); ++i)
        collect(item->child(i), items);
}

// The two lists are matched by index: items[i] shows records[i]. Pointers are only compared with
// the sets and not followed, so one that has gone stale fails a check here instead of being read.
template<class List, class Record>
void checkKind(QSet<QTreeWidgetItem *> const &inTree, QList<QTreeWidgetItem *> const &items,
               QList<Record *> const &records, List &list)
{
    FUZZ_CHECK(items.size() == records.size());
    QSet<Record const *> held;
    // The loop variable has to be a reference: the set is to hold the addresses of the store's own
    // records, and a copy would put the address of a temporary into it.
    for (Record const &record : list.items)
        held.insert(&record);
    for (int i = 0; i < items.size(); ++i) {
        FUZZ_CHECK(inTree.contains(items.at(i)));
        // A null record is accepted for an item that has none, whereas a null item fails the line
        // above, since the tree's set holds no null.
        FUZZ_CHECK(!records.at(i) || held.contains(records.at(i)));
    }
}

// The items' texts, tooltips and places, depth first, of the sections that
// replies change in place ("Devices", "Sensor Network"), and the devices
// mounted on plants: a confirmed plant or model record may rename its item
// only at the next rebuild.
QStringList shape(QTreeWidget *tree)
{
    // Each line is indented by one space per level, so an item moved to another depth changes the
    // result even if its text does not. A child at depth 1 with text Gate and tooltip T gives "
    // Gate|T".
    QStringList lines;
    // A lambda cannot name itself, so it is held in a std::function that it captures by reference
    // and calls for the children.
    std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *item, int depth) {
        lines.append(QString(depth, QLatin1Char(' ')) + item->text(0) + QLatin1Char('|') + item->toolTip(0));
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    // The sections are taken by position, 0 and 2 here and 1 for the plants below. The tree must
    // have at least three top-level items in that order, because the pointers are used without a
    // null test.
    walk(tree->topLevelItem(0), 0);
    walk(tree->topLevelItem(2), 0);
    QStringList mounted;
    QTreeWidgetItem *plants = tree->topLevelItem(1);
    for (int p = 0; p < plants->childCount(); ++p)
        for (int d = 0; d < plants->child(p)->childCount(); ++d)
            mounted.append(plants->child(p)->child(d)->text(0));
    // Sorting leaves the order of the plants and of the devices under them out of the comparison.
    // A device mounted twice still counts twice, but the plant it hangs on is not recorded.
    mounted.sort();
    return lines + mounted;
}

// Works on the dialog's present state and gathers the tree's items afresh on each call, so it can
// run both after the replies and after the rebuild.
void check(SetupConfigureDialog &dialog, SettingsDialog &store)
{
    QTreeWidget *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("m_treeWidget"));
    FUZZ_CHECK(tree);
    QSet<QTreeWidgetItem *> inTree;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        collect(tree->topLevelItem(i), &inTree);
    checkKind(inTree, dialog.m_setupDeviceItems, dialog.m_itemSetupDevices, store.setupDevices);
    checkKind(inTree, dialog.m_setupPlantItems, dialog.m_itemSetupPlants, store.setupPlants);
    checkKind(inTree, dialog.m_setupPlantDeviceItems, dialog.m_itemSetupPlantDevices, store.setupPlantDevices);
    checkKind(inTree, dialog.m_setupGatewayItems, dialog.m_itemSetupGateways, store.setupGateways);
    checkKind(inTree, dialog.m_setupGatewaySensorItems, dialog.m_itemSetupGatewaySensors, store.setupGatewaySensors);
    checkKind(inTree, dialog.m_setupNodeItems, dialog.m_itemSetupNodes, store.setupNodes);
    checkKind(inTree, dialog.m_setupSensorItems, dialog.m_itemSetupSensors, store.setupSensors);
    checkKind(inTree, dialog.m_setupModelItems, dialog.m_itemSetupModels, store.setupModels);
    // Category items have no record list beside them, so only their place in the tree can be
    // checked.
    for (QTreeWidgetItem *category : dialog.m_deviceCategoryItems)
        FUZZ_CHECK(inTree.contains(category));
}
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzQuietMessages();
    // Must come before the QApplication is constructed, which picks its platform plugin at that
    // moment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps referring to argc and argv for as long as it lives, so they are static
    // and outlast this function.
    static int argc = 1;
    static char name[] = "fuzz_setupediting";
    static char *argv[] = {name, nullptr};
    application = new QApplication(argc, argv);
    // Every prompt is answered with Ok at once, so no box waits for a user and confirmations take
    // the accepting path.
    Prompt::setAnswerer([](Prompt::Shown const &) { return int(QMessageBox::Ok); });
    // No service address: nothing the dialog sends reaches a network.
    authentication = new Authentication(config());
    authentication->organisationShortName = QStringLiteral("demo");
    authentication->username = QStringLiteral("tester");
    authentication->setPassword(QStringLiteral("secret"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    {
        // Declared before the dialog, so it is destroyed after it: the dialog's lists point to
        // records that this store holds.
        SettingsDialog store(nullptr, authentication, QString(), false);
        // The fixture has to load in full before the fuzzed bytes are used; a failure here or at
        // the setup lookup points to the fixture, not to the input.
        FUZZ_CHECK(store.parseCombinedReplies(collections));
        Setup *setup = store.setups.setupWithId(3);
        FUZZ_CHECK(setup);
        auto dialog = std::make_unique<SetupConfigureDialog>(&store, setup);
        QTreeWidget *tree = dialog->findChild<QTreeWidget *>(QStringLiteral("m_treeWidget"));
        FUZZ_CHECK(tree);
        // The combined device's page is shown, so page records refresh it.
        for (int i = 0; i < dialog->m_itemSetupDevices.size(); ++i)
            if (dialog->m_itemSetupDevices.at(i)->Id == 204)
                tree->setCurrentItem(dialog->m_setupDeviceItems.at(i));
        // Whole, then the same bytes again (removals find nothing, adds match).
        dialog->parseReplies({bytes, bytes});
        // Checked before the rebuild as well, since treeWidgetUpdate() could put right a list that
        // the replies had left out of step.
        check(*dialog, store);
        // Has to be taken before treeWidgetUpdate(), as it is the in-place result that the rebuilt
        // tree is compared with.
        QStringList const inPlace = shape(tree);
        dialog->treeWidgetUpdate();
        check(*dialog, store);
        FUZZ_CHECK(shape(tree) == inPlace);
    }
    // Runs after the dialog and the store are gone, so events still queued from this input are
    // handled before the next one starts.
    QCoreApplication::processEvents();
    return 0;
}
