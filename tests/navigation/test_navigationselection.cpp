/*
 * Drives one main window through a shared fixture and checks what a selected tree item leaves
 * behind: the records the lookups report, the page and tool bars shown, the scroll position of a
 * dashboard, and the hits of a search. The fixture is built once, and init() rebuilds the tree and
 * empties selection, choosers and plot lists before each case and each data row. A case then
 * selects by a slash-separated path and reads the window's state through the access object.
 * Because the store outlives a case, the ids and access rights changed for one row are put back
 * within that row.
 */
#include "channel.h"
#include "dashboard.h"
#include "device.h"
#include "devicetransformation.h"
#include "devicetransformations.h"
#include "navigationfixture.h"
#include "setupmodel.h"

#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>

// What the selected item stands for (every lookup as one table), the pages
// the selection handlers leave, and the search.
class TestNavigationSelection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void predicates_data();
    void predicates();
    void deviceAndChannel_data();
    void deviceAndChannel();
    void transformationAndChannel_data();
    void transformationAndChannel();
    void modelLookups_data();
    void modelLookups();
    void combinedChannel();
    void lastHandlerPicksThePage_data();
    void lastHandlerPicksThePage();
    void rightClickSelectsItsItem();
    void dashboardOpening_data();
    void dashboardOpening();
    void dashboardScrollPositions();
    void searchBlanksFindNothing();
    void searchWordsInAnyOrderAndCase_data();
    void searchWordsInAnyOrderAndCase();
    void searchSteps();
    void searchOneHitAndDashboards();
    void searchCollapsesVisitedItems();
    void searchMakesOnlyTheBranchesItFinds();
    void searchClearedByKeyboard();

private:
    void select(QString const &path);
    void setCombo(QComboBox *comboBox, QStringList const &texts, int index);
    std::unique_ptr<NavigationFixture> m_f;
};

void TestNavigationSelection::initTestCase()
{
    // One window and one store serve the whole class. If the start fails here, Qt Test runs none
    // of the cases, so they may take m_f and its access object as given.
    m_f = std::make_unique<NavigationFixture>();
    QVERIFY(m_f->start());
}

void TestNavigationSelection::cleanupTestCase()
{
    m_f.reset();
}

// Runs before each data row too. The tree is rebuilt first and the selection emptied after it, so
// item pointers taken in an earlier case must not be used in a later one.
void TestNavigationSelection::init()
{
    m_f->access->navBarUpdate();
    m_f->access->navBarSelectItem(nullptr);
    // An item still selected at this point is unmarked before the pointer to it is dropped, since
    // the pointer is what leads to it here.
    if (NavBarItem *selected = m_f->access->navBar()->m_selectedItem)
        selected->setSelected(false);
    m_f->access->navBar()->m_selectedItem = nullptr;
    m_f->access->ui().m_mainStackedWidget->setCurrentWidget(m_f->access->ui().m_emptyWidget);
    // The lookups match a chooser's current index with a position in the plot lists. Choosers and
    // lists are therefore emptied together; a leftover in one of them could turn a row that
    // expects nothing into a hit.
    setCombo(m_f->access->ui().m_devicePlotChannelComboBox, {}, -1);
    setCombo(m_f->access->ui().m_gatewayPlotChannelComboBox, {}, -1);
    for (auto *list : {&m_f->access->devicePlotChannels(), &m_f->access->gatewayPlotChannels()})
        list->clear();
    m_f->access->devicePlotCombinedDeviceChannels().clear();
    m_f->access->gatewayPlotCombinedDeviceChannels().clear();
    m_f->access->devicePlotTransformationChannels().clear();
    m_f->access->gatewayPlotTransformationChannels().clear();
}

// An empty path keeps the state init() left, with nothing selected. A check that fails in here
// marks the case as failed but returns from this helper only, so the caller runs on.
void TestNavigationSelection::select(QString const &path)
{
    if (path.isEmpty())
        return;
    NavBarItem *item = m_f->item(path);
    QVERIFY2(item, qPrintable(path));
    m_f->access->navBarSelectItem(item);
    QCOMPARE(m_f->access->navBar()->m_selectedItem.data(), item);
}

void TestNavigationSelection::setCombo(QComboBox *comboBox, QStringList const &texts, int index)
{
    // The index is set last because adding entries to an empty box can make the first one current
    // by itself. An index of -1, or one past the last entry, leaves no entry current.
    comboBox->clear();
    comboBox->addItems(texts);
    comboBox->setCurrentIndex(index);
}

void TestNavigationSelection::predicates_data()
{
    QTest::addColumn<QString>("path");
    // device, channel, derived output, combined channel, gateway, node, objective value
    QTest::addColumn<QString>("expected");

    // Each place holds its letter when the predicate is true and a dash when it is false, so a row
    // also states what the item must not be taken for.
    QTest::newRow("nothing selected") << "" << "-------";
    QTest::newRow("category") << "Devices/Sensors" << "-------";
    QTest::newRow("device") << "Devices/Sensors/Stem B" << "D------";
    QTest::newRow("plant device") << "Plants/Tree 1/Stem B" << "D------";
    // Gateways and nodes are devices as well, so two letters are set: D with G, or D with N. A
    // sensor below either of them, as in the rows that follow, is a plain device.
    QTest::newRow("gateway") << "Sensor Network/Gate" << "D---G--";
    QTest::newRow("node") << "Sensor Network/Gate/Gamma" << "D----N-";
    QTest::newRow("gateway sensor") << "Sensor Network/Gate/Beta" << "D------";
    QTest::newRow("node sensor") << "Sensor Network/Gate/Alpha/Elsewhere" << "D------";
    // The device letter goes out here: the predicate speaks of the selected item itself, not of
    // the device it hangs under.
    QTest::newRow("channel") << "Devices/Sensors/Stem B/Diameter (mm)" << "-C-----";
    QTest::newRow("plant channel") << "Plants/Tree 1/Stem B/Temperature (-)" << "-C-----";
    QTest::newRow("output") << "Devices/Sensors/Stem B/Mean out (mm)" << "--T----";
    QTest::newRow("plant output") << "Plants/Tree 1/Stem B/Pair - low (mm)" << "--T----";
    QTest::newRow("combined channel") << "Devices/Combined devices/Combo/Smoothed (-)" << "---K---";
    QTest::newRow("objective value") << "Models/Second/Calibration/Objective Value" << "------O";
    QTest::newRow("model") << "Models/Water balance" << "-------";
    QTest::newRow("dashboard") << "Dashboards/Shared/Zeta shared" << "-------";
}

void TestNavigationSelection::predicates()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    select(path);
    MainWindowTestAccess &a = *m_f->access;
    // The leading empty QString makes each plus append a character; without it the char values
    // would be added up as integers. The order of the calls must match the order of letters in the
    // expected column. A gateway yields "D---G--".
    QString const actual = QString() + (a.isDevice() ? 'D' : '-') + (a.isChannel() ? 'C' : '-')
        + (a.isTransformationChannel() ? 'T' : '-') + (a.isCombinedChannel() ? 'K' : '-')
        + (a.isGateway() ? 'G' : '-') + (a.isNode() ? 'N' : '-') + (a.isObjectiveValue() ? 'O' : '-');
    QCOMPARE(actual, expected);
}

void TestNavigationSelection::deviceAndChannel_data()
{
    QTest::addColumn<QString>("path");
    // The page chooser's entries are resolved by position: the entry shown
    // second on the device page and first on the gateway page stands for the
    // channel (or combined channel) of this id; -1 for none. Their texts
    // play no part, so two entries may share a name.
    QTest::addColumn<int>("deviceEntry");
    QTest::addColumn<int>("gatewayEntry");
    // Id of the device that is to be missing from the store during the lookup; -1 leaves the store
    // as it is.
    QTest::addColumn<int>("dropDevice");
    // Ids of the records the lookup must report, with -1 standing for a null pointer.
    QTest::addColumn<int>("deviceId");
    QTest::addColumn<int>("channelId");

    // The chooser holds channel 1000 here, yet without a selected item it must count for nothing.
    QTest::newRow("nothing selected") << "" << 1000 << -1 << -1 << -1 << -1;
    QTest::newRow("channel under a device") << "Devices/Sensors/Stem B/Diameter (mm)" << -1 << -1 << -1 << 100 << 1000;
    QTest::newRow("same channel under a plant") << "Plants/Tree 1/Stem B/Diameter (mm)" << -1 << -1 << -1 << 100 << 1000;
    // A raw combined channel resolves to the channel it is taken from, so the result equals that
    // of selecting the channel itself: device 100, channel 1000.
    QTest::newRow("raw combined channel: its source") << "Devices/Combined devices/Combo/Stem diameter (mm)" << -1
                                                      << -1 << -1 << 100 << 1000;
    QTest::newRow("derived combined channel") << "Devices/Combined devices/Combo/Smoothed (-)" << -1 << -1 << -1 << -1
                                              << -1;
    QTest::newRow("combined channel of another type's channel") << "Devices/Combined devices/Combo/Twice (-)" << -1
                                                                << -1 << -1 << -1 << -1;
    // A derived output is no channel of the device. The chooser offers 1000, but it is not
    // consulted while an output item is selected.
    QTest::newRow("derived output") << "Devices/Sensors/Stem B/Mean out (mm)" << 1000 << -1 << -1 << -1 << -1;
    QTest::newRow("device: the chooser's channel") << "Devices/Sensors/Stem B" << 1001 << -1 << -1 << 100 << 1001;
    QTest::newRow("a name with brackets") << "Devices/Sensors/Climate" << 1100 << -1 << -1 << 102 << 1100;
    QTest::newRow("a name another type shares") << "Devices/Sensors/Climate" << 1101 << -1 << -1 << 102 << 1101;
    QTest::newRow("no entry there") << "Devices/Sensors/Climate" << -1 << -1 << -1 << -1 << -1;
    // Id 804 belongs to a combined channel, not to a channel. The lookup has to go on to its
    // source, which is channel 1001 of device 100.
    QTest::newRow("combined device: the second of one name") << "Devices/Combined devices/Combo" << 804 << -1 << -1
                                                             << 100 << 1001;
    QTest::newRow("combined device: raw source") << "Devices/Combined devices/Combo" << 801 << -1 << -1 << 100 << 1000;
    // Both choosers are filled with different channels, so the id that comes back tells which one
    // was read: 1200 for the gateway page, 1000 for the device page.
    QTest::newRow("gateway reads its own chooser") << "Sensor Network/Gate" << 1000 << 1200 << -1 << 103 << 1200;
    // Same chooser and same channel as the row above, but another device: 112 instead of 103. The
    // device follows the selected item, while the channel follows the chooser.
    QTest::newRow("node reads the gateway chooser") << "Sensor Network/Gate/Gamma" << 1000 << 1200 << -1 << 112 << 1200;
    QTest::newRow("gateway sensor reads the device chooser") << "Sensor Network/Gate/Beta" << 1000 << 1200 << -1 << 110
                                                             << 1000;
    // The same gateway, reached through the Devices group, reads the device chooser; the place in
    // the tree decides, not the kind of device.
    QTest::newRow("gateway in the Devices group") << "Devices/Gateways/Gate" << 1200 << -1 << -1 << 103 << 1200;
    // The chooser still offers channel 1000, but with its device gone the lookup must report
    // neither of the two.
    QTest::newRow("device left the store") << "Devices/Sensors/stem A" << 1000 << -1 << 101 << -1 << -1;
    QTest::newRow("channel of a device that left") << "Devices/Sensors/stem A/Diameter (mm)" << -1 << -1 << 101 << -1
                                                   << -1;
}

void TestNavigationSelection::deviceAndChannel()
{
    QFETCH(QString, path);
    QFETCH(int, deviceEntry);
    QFETCH(int, gatewayEntry);
    QFETCH(int, dropDevice);
    QFETCH(int, deviceId);
    QFETCH(int, channelId);
    select(path);
    MainWindowTestAccess &a = *m_f->access;
    // Device page: a first entry of no interest, then the one of the row.
    setCombo(a.ui().m_devicePlotChannelComboBox, {QStringLiteral("first (x)"), QStringLiteral("second (x)")}, 1);
    // The id itself tells which list to fill: 804 is found among the combined channels and goes
    // there, while 1001 is not and goes to the plain list. The leading null keeps the wanted entry
    // at position 1, the index made current above.
    if (CombinedDeviceChannel *combined = m_f->store->combinedDeviceChannels.combinedDeviceChannelWithId(deviceEntry))
        a.devicePlotCombinedDeviceChannels() = {nullptr, combined};
    else
        a.devicePlotChannels() = {nullptr, m_f->store->channels.channelWithId(deviceEntry)};
    setCombo(a.ui().m_gatewayPlotChannelComboBox, {QStringLiteral("only (x)")}, 0);
    a.gatewayPlotChannels() = {m_f->store->channels.channelWithId(gatewayEntry)};
    // A device leaves the store: no record holds its id any more.
    Device *dropped = dropDevice >= 0 ? m_f->store->devices.deviceWithId(dropDevice) : nullptr;
    // Device 101 gets the id 90101 for the time of the lookup. A search for 101 then misses, while
    // the record stays in memory and can be put back.
    if (dropped)
        dropped->Id = 90000 + dropDevice;
    // Both places start at an address that is neither null nor a record, so the lookup has to
    // write to them even when it finds nothing.
    Device *device = reinterpret_cast<Device *>(1);
    Channel *channel = reinterpret_cast<Channel *>(1);
    m_f->access->selectedDeviceAndChannel(&device, &channel);
    // The id goes back before the first check, because a failing check returns at once and would
    // leave the shared store changed for later rows.
    if (dropped)
        dropped->Id = dropDevice;
    QCOMPARE(device ? device->Id : -1, deviceId);
    QCOMPARE(channel ? channel->Id : -1, channelId);
    // Equal ids are not enough: the pointer must be the store's own record, not some other object
    // carrying the same id.
    if (device)
        QCOMPARE(device, m_f->store->devices.deviceWithId(deviceId));
}

void TestNavigationSelection::transformationAndChannel_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("page"); // "device", "gateway" or "" for the empty page
    QTest::addColumn<int>("chooserIndex");
    QTest::addColumn<int>("transformationId");
    // Position of the output within its transformation, or -1 when the lookup must report none.
    QTest::addColumn<int>("outputPosition");

    // Index 3 on the device page stands for an output, so this row fails if the chooser is read
    // without a selected item.
    QTest::newRow("nothing selected") << "" << "device" << 3 << -1 << -1;
    // The item names the output by itself, so the result must come out with the empty page showing
    // and no help from a chooser.
    QTest::newRow("output item") << "Devices/Sensors/Stem B/Pair - low (mm)" << "" << 0 << 401 << 0;
    QTest::newRow("plant output item") << "Plants/Tree 1/Stem B/Pair - high (-)" << "" << 0 << 401 << 1;
    QTest::newRow("derived combined channel") << "Devices/Combined devices/Combo/Smoothed (-)" << "" << 0 << 401
                                              << 1;
    // This path ends below the combined device, so the chooser gets the six plain entries and
    // index 3 is an output. It must be ignored, since the selected item is a channel.
    QTest::newRow("raw combined channel") << "Devices/Combined devices/Combo/Stem diameter (mm)" << "device" << 3
                                          << -1 << -1;
    QTest::newRow("device page: a channel entry") << "Devices/Sensors/Stem B" << "device" << 1 << -1 << -1;
    // The outputs follow the channels in the chooser. Two channels take indexes 0 and 1, so index
    // 2 is output 0 of transformation 402. In the next row, index 4 less 2 is the third listed
    // output, position 1 of transformation 401.
    QTest::newRow("device page: index n is the first output") << "Devices/Sensors/Stem B" << "device" << 2 << 402
                                                              << 0;
    QTest::newRow("device page: last output") << "Devices/Sensors/Stem B" << "device" << 4 << 401 << 1;
    // The chooser has six texts but the lists hold only two channels and three outputs. Index 5 is
    // therefore a valid entry that stands for nothing, and the lookup must not read beyond the
    // lists.
    QTest::newRow("device page: past every list") << "Devices/Sensors/Stem B" << "device" << 5 << -1 << -1;
    QTest::newRow("combined device page: derived entry") << "Devices/Combined devices/Combo" << "device" << 1 << 401
                                                         << 1;
    QTest::newRow("combined device page: raw entry") << "Devices/Combined devices/Combo" << "device" << 0 << -1
                                                     << -1;
    // The gateway lists hold no channels, so the very first index is already an output.
    QTest::newRow("gateway page") << "Sensor Network/Gate" << "gateway" << 0 << 402 << 0;
    // On the device page index 2 would give transformation 402. With the empty page showing, the
    // filled chooser must not be read.
    QTest::newRow("no page with a chooser") << "Devices/Sensors/Stem B" << "" << 2 << -1 << -1;
}

void TestNavigationSelection::transformationAndChannel()
{
    QFETCH(QString, path);
    QFETCH(QString, page);
    QFETCH(int, chooserIndex);
    QFETCH(int, transformationId);
    QFETCH(int, outputPosition);
    select(path);
    SettingsDialog *store = m_f->store;
    DeviceTransformation *mean = store->deviceTransformations.deviceTransformationWithId(402);
    DeviceTransformation *pair = store->deviceTransformations.deviceTransformationWithId(401);
    Ui::MainWindow &ui = m_f->access->ui();
    // Only the combined device's own path ends this way; the paths of its channels go on past the
    // name and take the other branch.
    if (path.endsWith(QLatin1String("Combo"))) {
        m_f->access->devicePlotCombinedDeviceChannels() = {store->combinedDeviceChannels.combinedDeviceChannelWithId(801),
                                                           store->combinedDeviceChannels.combinedDeviceChannelWithId(802)};
        setCombo(ui.m_devicePlotChannelComboBox, {QStringLiteral("Stem diameter (mm)"), QStringLiteral("Smoothed (-)")},
                 chooserIndex);
    } else {
        m_f->access->devicePlotChannels() = {store->channels.channelWithId(1000), store->channels.channelWithId(1001)};
        // The order of this list must match the texts set below from index 2 on: one output of the
        // first transformation, then both of the second.
        m_f->access->devicePlotTransformationChannels() = {mean->channel(0), pair->channel(0), pair->channel(1)};
        setCombo(ui.m_devicePlotChannelComboBox,
                 {QStringLiteral("Diameter (mm)"), QStringLiteral("Temperature (-)"), QStringLiteral("Mean out (mm)"),
                  QStringLiteral("Pair - low (mm)"), QStringLiteral("Pair - high (-)"), QStringLiteral("extra (-)")},
                 chooserIndex);
        // The page's own lists as the item's handler left them give way to
        // the row's.
        m_f->access->gatewayPlotChannels().clear();
        m_f->access->gatewayPlotCombinedDeviceChannels().clear();
        m_f->access->gatewayPlotTransformationChannels() = {mean->channel(0)};
        // With a single entry, a chooser index above 0 leaves this box without a current one. The
        // row that reads the gateway page uses index 0.
        setCombo(ui.m_gatewayPlotChannelComboBox, {QStringLiteral("Mean out (mm)")}, chooserIndex);
    }
    // The page is set after select(), whose handlers switch pages themselves and would undo an
    // earlier choice.
    ui.m_mainStackedWidget->setCurrentWidget(page == QLatin1String("device")    ? ui.m_deviceWidget
                                             : page == QLatin1String("gateway") ? ui.m_gatewayWidget
                                                                                 : ui.m_emptyWidget);
    DeviceTransformation *transformation = reinterpret_cast<DeviceTransformation *>(1);
    DeviceTransformationChannel *output = reinterpret_cast<DeviceTransformationChannel *>(1);
    m_f->access->selectedTransformationAndChannel(&transformation, &output);
    QCOMPARE(transformation ? transformation->Id : -1, transformationId);
    // The position is asked of the transformation, so an output may only come back together with
    // the transformation it belongs to.
    QCOMPARE(output ? transformation->channelId(output) : -1, outputPosition);
}

void TestNavigationSelection::modelLookups_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("simulationModelId");
    QTest::addColumn<QString>("quantityType");
    QTest::addColumn<int>("quantityId");
    QTest::addColumn<int>("optimizerModelId");
    QTest::addColumn<int>("optimizerVariableId");
    // All three model lookups run for each row, so a row also says which of them must find
    // nothing, by -1 or an empty type.
    QTest::addColumn<int>("objectiveModelId");

    QTest::newRow("nothing selected") << "" << -1 << "" << -1 << -1 << -1 << -1;
    // Selecting a simulation quantity makes the optimizer lookup report the model too, here 300,
    // but with variable id -1. A caller has to look at the id, not only at the model.
    QTest::newRow("parameter") << "Models/Water balance/Simulation/Parameters/Rate (-)" << 300 << "parameter" << 8
                               << 300 << -1 << -1;
    QTest::newRow("algebraic variable") << "Models/Water balance/Simulation/Algebraic Variables/Flux (g)" << 300
                                        << "algebraic_variable" << 17 << 300 << -1 << -1;
    QTest::newRow("derived variable") << "Models/Water balance/Simulation/Derived Variables/Stock (kg)" << 300
                                      << "derived_variable" << 27 << 300 << -1 << -1;
    // The same holds the other way round: the simulation lookup names model 300 with an empty type
    // and id -1.
    QTest::newRow("optimizer variable") << "Models/Water balance/Calibration/Optimizer Variables/Stock (kg)" << 300
                                        << "" << -1 << 300 << 71 << -1;
    QTest::newRow("objective value") << "Models/Second/Calibration/Objective Value" << -1 << "" << -1 << -1 << -1
                                     << 302;
    QTest::newRow("other model's objective value") << "Models/Water balance/Calibration/Objective Value" << -1 << ""
                                                   << -1 << -1 << -1 << 300;
    // The model's own item answers none of the lookups; they speak of the entries below it.
    QTest::newRow("model item itself") << "Models/Water balance" << -1 << "" << -1 << -1 << -1 << -1;
    QTest::newRow("a device") << "Devices/Sensors/Stem B/Diameter (mm)" << -1 << "" << -1 << -1 << -1 << -1;
}

void TestNavigationSelection::modelLookups()
{
    QFETCH(QString, path);
    QFETCH(int, simulationModelId);
    QFETCH(QString, quantityType);
    QFETCH(int, quantityId);
    QFETCH(int, optimizerModelId);
    QFETCH(int, optimizerVariableId);
    QFETCH(int, objectiveModelId);
    select(path);
    SetupModel *model = reinterpret_cast<SetupModel *>(1);
    // Type and id start with values no row expects, so a lookup that finds nothing must write the
    // empty type and -1 instead of leaving them alone.
    QString type = QStringLiteral("stale");
    int id = 12345;
    m_f->access->selectedModelSimulation(&model, &type, &id);
    QCOMPARE(model ? model->Id : -1, simulationModelId);
    QCOMPARE(type, quantityType);
    QCOMPARE(id, quantityId);
    // The first call has overwritten these places, so they are spoiled again; otherwise its
    // results could pass for those of the next lookup.
    model = reinterpret_cast<SetupModel *>(1);
    id = 12345;
    m_f->access->selectedOptimizerVariable(&model, &id);
    QCOMPARE(model ? model->Id : -1, optimizerModelId);
    QCOMPARE(id, optimizerVariableId);
    model = reinterpret_cast<SetupModel *>(1);
    m_f->access->selectedObjective(&model);
    QCOMPARE(model ? model->Id : -1, objectiveModelId);
}

void TestNavigationSelection::combinedChannel()
{
    CombinedDeviceChannel *combined = reinterpret_cast<CombinedDeviceChannel *>(1);
    m_f->access->selectedCombinedChannel(&combined);
    QCOMPARE(combined, nullptr);
    select(QStringLiteral("Devices/Combined devices/Combo/Outside (mm)"));
    m_f->access->selectedCombinedChannel(&combined);
    QVERIFY(combined);
    QCOMPARE(combined->Id, 805);
    // The pointer still holds record 805 from the step before, so null afterwards shows that a
    // plain channel clears it.
    select(QStringLiteral("Devices/Sensors/Stem B/Diameter (mm)"));
    m_f->access->selectedCombinedChannel(&combined);
    QCOMPARE(combined, nullptr);
}

void TestNavigationSelection::lastHandlerPicksThePage_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("page");

    // Gateways and sensor nodes share one page.
    QTest::newRow("channel under device and category") << "Devices/Sensors/Stem B/Diameter (mm)" << "channel";
    QTest::newRow("device") << "Devices/Sensors/Stem B" << "device";
    QTest::newRow("category") << "Devices/Sensors" << "empty";
    QTest::newRow("plant") << "Plants/Tree 1" << "empty";
    QTest::newRow("plant device") << "Plants/Tree 1/Stem B" << "device";
    QTest::newRow("plant output") << "Plants/Tree 1/Stem B/Pair - low (mm)" << "channel";
    QTest::newRow("combined channel") << "Devices/Combined devices/Combo/Twice (-)" << "channel";
    QTest::newRow("parameter below its model") << "Models/Water balance/Simulation/Parameters/Growth (mm.h^-1)"
                                               << "channel";
    QTest::newRow("model") << "Models/Water balance" << "empty";
    QTest::newRow("objective value") << "Models/Second/Calibration/Objective Value" << "channel";
    QTest::newRow("gateway sensor opens as a device") << "Sensor Network/Gate/Beta" << "device";
    QTest::newRow("node sensor opens as a device") << "Sensor Network/Gate/Alpha/Elsewhere" << "device";
    QTest::newRow("gateway") << "Sensor Network/Gate" << "gateway";
    QTest::newRow("node") << "Sensor Network/Gate/Gamma" << "gateway";
    QTest::newRow("shared") << "Dashboards/Shared" << "empty";
}

void TestNavigationSelection::lastHandlerPicksThePage()
{
    QFETCH(QString, path);
    QFETCH(QString, page);
    Ui::MainWindow &ui = m_f->access->ui();
    // No row expects the dashboard page, so starting from it makes a selection that switches
    // nothing fail.
    ui.m_mainStackedWidget->setCurrentWidget(ui.m_dashboardWidget);
    select(path);
    QWidget *expected = page == QLatin1String("channel")   ? ui.m_deviceChannelWidget
                        : page == QLatin1String("device")  ? ui.m_deviceWidget
                        : page == QLatin1String("gateway") ? ui.m_gatewayWidget
                                                           : ui.m_emptyWidget;
    QCOMPARE(ui.m_mainStackedWidget->currentWidget(), expected);
    // The plot settings bar shows with a graph, and only then.
    bool const graph = page == QLatin1String("channel") || page == QLatin1String("device")
        || page == QLatin1String("gateway");
    QCOMPARE(ui.m_plotSettingsFrame->isVisible(), graph);
    // A second item of the same page leaves it as it is.
    select(path);
    QCOMPARE(ui.m_plotSettingsFrame->isVisible(), graph);
}

void TestNavigationSelection::rightClickSelectsItsItem()
{
    // A dashboard hides the plot settings bar, which gives the checks after the right click
    // something to bring back.
    select(QStringLiteral("Dashboards/Private/Both"));
    QVERIFY(!m_f->access->ui().m_plotSettingsFrame->isVisible());
    select(QStringLiteral("Devices/Sensors/Stem B"));
    NavBarItem *channel = m_f->item(QStringLiteral("Devices/Sensors/Stem B/Temperature (-)"));
    // The right click pops up the channel's menu, which runs until closed.
    QMenu *shown = nullptr;
    // The timer is armed before the signal because the emit below does not return while the menu
    // is open. The menu's own event loop fires it, and closing the menu lets the test go on.
    QTimer::singleShot(0, this, [&shown] {
        shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (shown)
            shown->close();
    });
    // Emitting the signal directly stands in for the mouse, so the case does not depend on where
    // the item lies on screen.
    emit channel->customContextMenuRequested(QPoint(3, 3));
    QVERIFY(shown);
    QCOMPARE(shown, channel->m_contextMenu);
    QCOMPARE(m_f->access->navBar()->m_selectedItem.data(), channel);
    QCOMPARE(m_f->access->ui().m_mainStackedWidget->currentWidget(), m_f->access->ui().m_deviceChannelWidget);
    // Leaving a dashboard for the item pages brings their settings bar back.
    QVERIFY(m_f->access->ui().m_plotSettingsFrame->isVisible());
    QVERIFY(!m_f->access->ui().m_dashboardFrame->isVisible());

    // A gateway's menu has no entries: the right click selects the gateway
    // and shows no empty box that would take the next click.
    NavBarItem *gateway = m_f->item(QStringLiteral("Sensor Network/Gate"));
    QWidget *popup = nullptr;
    QTimer::singleShot(0, this, [&popup] {
        popup = QApplication::activePopupWidget();
        if (popup)
            popup->close();
    });
    emit gateway->customContextMenuRequested(QPoint(3, 3));
    // No menu loop is expected to run this time, so the wait gives the timer its turn. It also has
    // to fire before the function ends, as the lambda writes to a local variable.
    QTest::qWait(10);
    QVERIFY(!popup);
    QCOMPARE(m_f->access->navBar()->m_selectedItem.data(), gateway);
    QCOMPARE(m_f->access->ui().m_mainStackedWidget->currentWidget(), m_f->access->ui().m_gatewayWidget);
}

void TestNavigationSelection::dashboardOpening_data()
{
    QTest::addColumn<QString>("path");
    // The first two flags set up the rights and the lock; the other four are what the tool bar
    // must then show.
    QTest::addColumn<bool>("write");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("toolBar");
    QTest::addColumn<bool>("lockButton");
    QTest::addColumn<bool>("lockEnabled");
    QTest::addColumn<bool>("addEnabled");

    QTest::newRow("private") << "Dashboards/Private/Alpha private" << false << false << true << false << false
                             << true;
    // A locked dashboard takes no new items, but the lock button stays enabled for someone who may
    // write, so that it can be unlocked.
    QTest::newRow("shared locked, may write") << "Dashboards/Shared/Zeta shared" << true << true << true << true
                                              << true << false;
    QTest::newRow("shared unlocked, may write") << "Dashboards/Shared/Zeta shared" << true << false << true << true
                                                << true << true;
    // Without the right to write the whole bar is hidden. The lock button is still not hidden in
    // itself, only disabled, which is why the row expects it as present.
    QTest::newRow("shared, may not write") << "Dashboards/Shared/Zeta shared" << false << true << false << true
                                           << false << false;
}

void TestNavigationSelection::dashboardOpening()
{
    QFETCH(QString, path);
    QFETCH(bool, write);
    QFETCH(bool, locked);
    QFETCH(bool, toolBar);
    QFETCH(bool, lockButton);
    QFETCH(bool, lockEnabled);
    QFETCH(bool, addEnabled);
    Permission *permission = m_f->store->permissions.permissionWithId(9);
    QVERIFY(permission);
    bool const writeBefore = permission->WriteAccess;
    // The right is changed on the store's record only for the time of select() and put back before
    // any check can return early.
    permission->WriteAccess = write;
    m_f->store->dashboards.dashboardWithId(501)->setLocked(locked);
    Ui::MainWindow &ui = m_f->access->ui();
    // The button starts in the opposite state of the expected one, so opening the dashboard has to
    // set it. In the same way the two fields below start enabled and shown, and must end up
    // disabled and hidden.
    ui.m_dashboardAddItemToolButton->setEnabled(!addEnabled);
    for (QWidget *w : {static_cast<QWidget *>(ui.m_dashboardHeightSpinBox), static_cast<QWidget *>(ui.m_dashboardTitleLineEdit)}) {
        w->setEnabled(true);
        w->show();
    }
    select(path);
    permission->WriteAccess = writeBefore;

    Dashboard *dashboard = m_f->access->currentDashboard();
    QVERIFY(dashboard);
    QCOMPARE(dashboard->Name, path.section(QLatin1Char('/'), -1));
    QCOMPARE(ui.m_dashboardScrollArea->widget(), dashboard);
    QVERIFY(dashboard->isVisible());
    QCOMPARE(ui.m_mainStackedWidget->currentWidget(), ui.m_dashboardWidget);
    QVERIFY(!ui.m_plotSettingsFrame->isVisible());
    QCOMPARE(ui.m_dashboardFrame->isVisible(), toolBar);
    // isVisibleTo() asks whether the button would show if its frame did. isVisible() would be
    // false in the row where the frame itself is hidden.
    QCOMPARE(ui.m_dashboardLockToolButton->isVisibleTo(ui.m_dashboardFrame), lockButton);
    if (lockButton) {
        QCOMPARE(ui.m_dashboardLockToolButton->isEnabled(), lockEnabled);
        QCOMPARE(ui.m_dashboardLockToolButton->isChecked(), locked);
        QCOMPARE(dashboard->locked(), locked);
    }
    // With the bar hidden nobody can reach the add button, so its state is left open there.
    if (toolBar)
        QCOMPARE(ui.m_dashboardAddItemToolButton->isEnabled(), addEnabled);
    QVERIFY(!ui.m_dashboardRemoveItemToolButton->isEnabled());
    for (QWidget *w : {static_cast<QWidget *>(ui.m_dashboardHeightLabel), static_cast<QWidget *>(ui.m_dashboardHeightSpinBox),
                       static_cast<QWidget *>(ui.m_dashboardTitleLabel), static_cast<QWidget *>(ui.m_dashboardTitleLineEdit),
                       static_cast<QWidget *>(ui.m_dashboardTimeLockToolButton),
                       static_cast<QWidget *>(ui.m_dashboardSettingsToolButton)}) {
        QVERIFY2(!w->isVisibleTo(ui.m_dashboardFrame), qPrintable(w->objectName()));
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    }
    m_f->store->dashboards.dashboardWithId(501)->setLocked(false);
}

void TestNavigationSelection::dashboardScrollPositions()
{
    // The dashboards have to be taller than the view, or the scroll bar has no range and each
    // position set below would end up at 0.
    for (int id : {502, 503})
        m_f->store->dashboards.dashboardWithId(id)->setMinimumHeight(5000);
    Ui::MainWindow &ui = m_f->access->ui();
    QScrollBar *bar = ui.m_dashboardScrollArea->verticalScrollBar();
    select(QStringLiteral("Dashboards/Private/Alpha private"));
    // The range grows only once the layout has been worked out in the event loop. Setting 300
    // before that would be cut down to the old maximum.
    QTRY_VERIFY(bar->maximum() > 300);
    bar->setValue(300);
    select(QStringLiteral("Dashboards/Private/beta private"));
    // A dashboard not opened since the rebuild starts at the top and does not take over the 300 of
    // the one before it.
    QCOMPARE(bar->value(), 0);
    bar->setValue(120);
    // "Shared" leaves the dashboard view for the empty page, keeping B's place.
    select(QStringLiteral("Dashboards/Shared"));
    QCOMPARE(ui.m_mainStackedWidget->currentWidget(), ui.m_emptyWidget);
    QVERIFY(!m_f->access->currentDashboard());
    select(QStringLiteral("Dashboards/Private/Alpha private"));
    QCOMPARE(bar->value(), 300);
    // The way from one dashboard to the other leads over a channel page here, so the 120 must
    // survive more than a direct switch.
    select(QStringLiteral("Devices/Sensors/Stem B/Diameter (mm)"));
    select(QStringLiteral("Dashboards/Private/beta private"));
    QCOMPARE(bar->value(), 120);
    // A rebuild starts every dashboard at the top.
    m_f->access->navBarUpdate();
    select(QStringLiteral("Dashboards/Private/Alpha private"));
    QCOMPARE(bar->value(), 0);
}

void TestNavigationSelection::searchBlanksFindNothing()
{
    // An item is selected first, so the search has a selection, a page and an open branch to clear
    // away.
    select(QStringLiteral("Devices/Sensors/Stem B/Diameter (mm)"));
    m_f->access->ui().m_navBarSearchLineEdit->setText(QStringLiteral("   "));
    // setText() does not emit textEdited, so the handler is called by hand, here and in the search
    // cases that follow.
    m_f->access->navBarSearchTextEdited();
    QVERIFY(m_f->access->navBarSearchFoundItems().isEmpty());
    QVERIFY(!m_f->access->navBar()->m_selectedItem);
    QCOMPARE(m_f->access->ui().m_mainStackedWidget->currentWidget(), m_f->access->ui().m_emptyWidget);
    QVERIFY(!m_f->access->ui().m_navBarSearchNextToolButton->isEnabled());
    QVERIFY(!m_f->access->ui().m_navBarSearchPreviousToolButton->isEnabled());
    // The tree must be back in its starting state: dashboards and their private branch open, the
    // other groups closed, even the one that held the selected item.
    QVERIFY(m_f->access->dashboardsGroup()->m_expanded);
    QVERIFY(m_f->access->dashboardPrivateItem()->m_expanded);
    for (NavBarGroup *group : {m_f->access->plantsGroup(), m_f->access->devicesGroup(), m_f->access->modelsGroup()})
        QVERIFY(!group->m_expanded);
    QVERIFY(!m_f->item(QStringLiteral("Devices/Sensors"))->m_expanded);
}

void TestNavigationSelection::searchWordsInAnyOrderAndCase_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("in order") << "stem b";
    QTest::newRow("reversed, upper case") << "B STEM";
    // Blanks only separate words, and a word given twice asks for nothing more than once, so this
    // finds the same two items as the plain "stem b".
    QTest::newRow("repeated, blanks around") << "  b stem   stem ";
}

void TestNavigationSelection::searchWordsInAnyOrderAndCase()
{
    QFETCH(QString, text);
    m_f->access->ui().m_navBarSearchLineEdit->setText(text);
    m_f->access->navBarSearchTextEdited();
    // Plants are searched before Devices; labels hold the words anywhere.
    QList<NavBarItem *> const expected = {m_f->item(QStringLiteral("Plants/Tree 1/Stem B")),
                                          m_f->item(QStringLiteral("Devices/Sensors/Stem B"))};
    QCOMPARE(m_f->access->navBarSearchFoundItems(), expected);
    QCOMPARE(m_f->access->navBarSearchCurrentItem(), expected.first());
    QCOMPARE(m_f->access->navBar()->m_selectedItem.data(), expected.first());
    QVERIFY(m_f->access->ui().m_navBarSearchNextToolButton->isEnabled());
    QVERIFY(m_f->access->ui().m_navBarSearchPreviousToolButton->isEnabled());
}

void TestNavigationSelection::searchSteps()
{
    m_f->access->ui().m_navBarSearchLineEdit->setText(QStringLiteral("temp"));
    m_f->access->navBarSearchTextEdited();
    // The hits are copied once; stepping through them must move the current item along this same
    // list. A full name runs from the item outwards to its group, joined by "@".
    QList<NavBarItem *> const found = m_f->access->navBarSearchFoundItems();
    QStringList names;
    for (NavBarItem *item : found)
        names << item->fullName();
    // Plants first; within a kind in the order the rebuild made the items
    // (the store's order of setup devices), not the shown order.
    QCOMPARE(names, (QStringList{"Temperature (-)@Stem B@Tree 1@Plants", "Temperature (-)@Elsewhere@Tree 1@Plants",
                                 "Temperature (-)@Stem B@Sensors@Devices", "Temperature (-)@stem A@Sensors@Devices",
                                 "Temperature (degC)@Climate@Sensors@Devices", "Temperature (-)@Beta@Sensors@Devices",
                                 "Temperature (degC)@Delta@Sensors@Devices"}));
    m_f->access->navBarSearchNext();
    QCOMPARE(m_f->access->navBarSearchCurrentItem(), found.at(1));
    QCOMPARE(m_f->access->navBar()->m_selectedItem.data(), found.at(1));
    // The step must also open the branches above the hit, or the selected item would stay out of
    // sight.
    QVERIFY(found.at(1)->isVisible());
    // The steps go round at both ends. From index 1 the first step back gives 0 and the second
    // gives the last hit; the next step forward returns to the first.
    m_f->access->navBarSearchPrevious();
    m_f->access->navBarSearchPrevious();
    QCOMPARE(m_f->access->navBarSearchCurrentItem(), found.last());
    m_f->access->navBarSearchNext();
    QCOMPARE(m_f->access->navBarSearchCurrentItem(), found.first());
    QCOMPARE(m_f->access->ui().m_mainStackedWidget->currentWidget(), m_f->access->ui().m_deviceChannelWidget);
}

void TestNavigationSelection::searchOneHitAndDashboards()
{
    m_f->access->ui().m_navBarSearchLineEdit->setText(QStringLiteral("SHARED"));
    m_f->access->navBarSearchTextEdited();
    NavBarItem *zeta = m_f->item(QStringLiteral("Dashboards/Shared/Zeta shared"));
    // The "Shared" item itself is never found.
    QCOMPARE(m_f->access->navBarSearchFoundItems(), QList<NavBarItem *>{zeta});
    // The search selects its first hit like a click does, so the dashboard opens straight away.
    QCOMPARE(m_f->access->currentDashboard(), m_f->store->dashboards.dashboardWithId(501));
    QCOMPARE(m_f->access->ui().m_mainStackedWidget->currentWidget(), m_f->access->ui().m_dashboardWidget);
    // With a single hit the next and the previous one are the hit itself, so stepping keeps the
    // selection instead of losing it.
    m_f->access->navBarSearchNext();
    QCOMPARE(m_f->access->navBar()->m_selectedItem.data(), zeta);
    m_f->access->navBarSearchPrevious();
    QCOMPARE(m_f->access->navBar()->m_selectedItem.data(), zeta);
    // A dashboard of both kinds is found under both parents.
    m_f->access->ui().m_navBarSearchLineEdit->setText(QStringLiteral("both"));
    m_f->access->navBarSearchTextEdited();
    QCOMPARE(m_f->access->navBarSearchFoundItems(),
             (QList<NavBarItem *>{m_f->item(QStringLiteral("Dashboards/Shared/Both")),
                                  m_f->item(QStringLiteral("Dashboards/Private/Both"))}));
}

void TestNavigationSelection::searchCollapsesVisitedItems()
{
    // Two visits leave open branches under Devices and Models. The search for "diameter" lands
    // under Plants, so both have to close.
    select(QStringLiteral("Devices/Gateways/Gamma/Signal (dBm)"));
    select(QStringLiteral("Models/Water balance/Calibration/Objective Value"));
    m_f->access->ui().m_navBarSearchLineEdit->setText(QStringLiteral("diameter"));
    m_f->access->navBarSearchTextEdited();
    NavBarItem *first = m_f->access->navBarSearchCurrentItem();
    QCOMPARE(first->fullName(), QStringLiteral("Diameter (mm)@Stem B@Tree 1@Plants"));
    QVERIFY(m_f->item(QStringLiteral("Plants/Tree 1"))->m_expanded);
    QVERIFY(m_f->item(QStringLiteral("Plants/Tree 1/Stem B"))->m_expanded);
    // The device of the same name under Devices holds a hit too, but it is not the current one, so
    // its branch stays closed; only the way to the current hit is opened.
    for (QString const &path : {QStringLiteral("Devices/Gateways/Gamma"), QStringLiteral("Devices/Sensors/Stem B"),
                                QStringLiteral("Devices/Gateways"), QStringLiteral("Models/Water balance")})
        QVERIFY2(!m_f->item(path)->m_expanded, qPrintable(path));
    QVERIFY(!m_f->access->devicesGroup()->m_expanded);
}

// A rebuild leaves the devices' branches unmade; a search makes those in
// which it finds an item and no other.
void TestNavigationSelection::searchMakesOnlyTheBranchesItFinds()
{
    // The device items are taken before the search and must survive it: the search adds children
    // below them and may not replace them. The check on the next lines makes sure that all of them
    // start without children.
    QList<NavBarItem *> const devices = m_f->item(QStringLiteral("Devices/Sensors"))->m_items;
    QVERIFY(!devices.isEmpty());
    for (NavBarItem *device : devices)
        QVERIFY2(device->m_items.isEmpty(), qPrintable(device->fullName()));
    m_f->access->ui().m_navBarSearchLineEdit->setText(QStringLiteral("diameter"));
    m_f->access->navBarSearchTextEdited();
    QList<NavBarItem *> const found = m_f->access->navBarSearchFoundItems();
    QVERIFY(found.contains(m_f->item(QStringLiteral("Devices/Sensors/Stem B/Diameter (mm)"))));
    for (NavBarItem *item : found)
        QVERIFY2(item->text().toLower().contains(QStringLiteral("diameter")), qPrintable(item->fullName()));
    int made = 0;
    for (NavBarItem *device : devices) {
        bool matching = false;
        for (NavBarItem *child : device->m_items)
            matching = matching || child->text().toLower().contains(QStringLiteral("diameter"));
        // Labels still pending belong to children not made yet. None of them may match, or the
        // search would have passed over an item it should have found.
        for (QString const &label : device->pendingChildLabels())
            QVERIFY2(!label.toLower().contains(QStringLiteral("diameter")), qPrintable(device->fullName()));
        // A device has children exactly when one of them matches. A branch made without a hit
        // fails here, and so does a match the loop above did not see.
        QCOMPARE(matching, !device->m_items.isEmpty());
        made += device->m_items.isEmpty() ? 0 : 1;
    }
    // At least one device must be left without children; if all of them matched, the case could
    // not tell a sparing search from one that makes every branch.
    QVERIFY(made < devices.size());
}

void TestNavigationSelection::searchClearedByKeyboard()
{
    QLineEdit *field = m_f->access->ui().m_navBarSearchLineEdit;
    field->setFocus();
    field->setText(QString());
    // Typed keys make the field emit its own signals, so this case also covers the connection to
    // the search that the other cases skip by calling the handler.
    QTest::keyClicks(field, QStringLiteral("st"));
    QVERIFY(!m_f->access->navBarSearchFoundItems().isEmpty());
    QTest::keyClick(field, Qt::Key_Backspace);
    // The two presses take "st" to "s" and then to an empty field. Emptying it must drop the hits,
    // the current item and the selection, just as blanks do.
    QTest::keyClick(field, Qt::Key_Backspace);
    QVERIFY(m_f->access->navBarSearchFoundItems().isEmpty());
    QVERIFY(!m_f->access->navBarSearchCurrentItem());
    QVERIFY(!m_f->access->navBar()->m_selectedItem);
    QVERIFY(!m_f->access->ui().m_navBarSearchNextToolButton->isEnabled());
}

QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestNavigationSelection)
#include "test_navigationselection.moc"
