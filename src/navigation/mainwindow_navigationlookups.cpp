/*
 * Empties the navigation tree and works out which device, channel, derived output or model the
 * selected item stands for. The lookups take the item from navBarSelectedItem() and search it in
 * the item lists that the tree builders fill, so those lists and the tree have to be emptied
 * together. Methods that hand back results through pointers reset them first, to null, -1 or an
 * empty string, and callers tell a miss by those values. For a channel or output item the answer
 * comes from the lists; for a device item it comes from the current position in the channel
 * chooser of the page shown. Model lookups climb a fixed number of parents instead.
 */
#include "mainwindow.h"
#include "mainwindow_dashboardsstate.h"
#include "mainwindow_itempagesstate.h"
#include "mainwindow_sensornetworkstate.h"

#include "channel.h"
#include "combinedchannelsource.h"
#include "dashboard.h"
#include "dashboarditemgraphsettingsdialog.h"
#include "device.h"
#include "devicetransformations.h"
#include "devicetype.h"
#include "modelvariable.h"
#include "navbar.h"
#include "navbargroup.h"
#include "navbaritem.h"
#include "settingsdialog.h"
#include "setupmodel.h"

// Each group is emptied along with the lists that point at its items. A list left filled would
// keep pointers to items of the previous tree, and the lookups below would go on matching against
// them. navBarUpdate() calls this right before it rebuilds.
void MainWindow::navBarClear()
{
    m_navBarDashboardsGroup->clear();
    m_navBarDashboardsGroup->hide();
    m_dashboardSharedItem = nullptr;
    m_dashboardPrivateItem = nullptr;
    // The dashboards are the store's: out of the area, so it does not delete
    // them, and hidden.
    m_dashboardScrollArea->takeWidget();
    m_dashboardScrollArea->hide();
    // Hiding reaches the dashboards through the list, so it has to come before
    // m_dashboardItems.clear(). Entries without an object are passed over.
    for (int i = 0; i < m_dashboardItems.size(); ++i)
        if (Dashboard *dashboard = m_dashboardItems.object(i))
            dashboard->hide();
    m_dashboardItems.clear();
    m_dashboards->m_dashboardItemGraphSettingsDialog->hide();
    m_currentDashboard = nullptr;

    m_navBarPlantsGroup->clear();
    m_navBarPlantsGroup->hide();
    m_plantItems.clear();
    m_plantDeviceItems.clear();
    m_plantChannelItems.clear();
    m_plantTransformationChannelItems.clear();
    m_plantCombinedDeviceChannelItems.clear();

    m_navBarSensorNetworkGroup->clear();
    m_navBarSensorNetworkGroup->hide();
    m_gatewayItems.clear();
    m_nodeItems.clear();
    m_sensorItems.clear();
    m_gatewaySensorItems.clear();
    sensorNetworkClear();

    m_navBarModelsGroup->clear();
    m_navBarModelsGroup->hide();
    m_setupModelItems.clear();
    m_parameterItems.clear();
    m_algebraicVariableItems.clear();
    m_derivedVariableItems.clear();
    m_optimizerVariableItems.clear();
    m_objectiveValueItems.clear();

    m_navBarDevicesGroup->clear();
    m_navBarDevicesGroup->hide();
    m_deviceItems.clear();
    m_channelItems.clear();
    m_transformationChannelItems.clear();
    m_combinedDeviceChannelItems.clear();

    // Only hidden, not cleared as the other groups are; navBarUpdate() calls navBarAnalyticsShow()
    // once the rest is rebuilt.
    m_navBarAnalyticsGroup->hide();

    m_navBarSearchFoundItems.clear();
    m_navBarSearchCurrentItem = nullptr;
    // QLineEdit::setText() does not emit textEdited, the signal navBarSetUp() connects, so
    // emptying the field starts no search in the half-cleared tree.
    m_navBarSearchLineEdit->setText(QString());
    m_navBarSearchNextToolButton->setEnabled(false);
    m_navBarSearchPreviousToolButton->setEnabled(false);
}

// Null when nothing is selected and also before navBarSetUp() has made the bar, so one null test
// covers both.
NavBarItem *MainWindow::navBarSelectedItem() const
{
    return m_navBar ? m_navBar->m_selectedItem.data() : nullptr;
}

// A SetupDevice only carries the id of its device; the Device itself is looked up in the store.
// Null for a null argument or while there is no store, which lets callers pass on the result of a
// failed search unchecked.
Device *MainWindow::navBarDeviceOf(SetupDevice *setupDevice) const
{
    if (!setupDevice || !m_settingsDialog)
        return nullptr;
    return m_settingsDialog->devices.deviceWithId(setupDevice->DeviceId);
}

// Device items are kept in six separate lists, so all six are asked. A further list of device
// items has to be added here and to the loop in navBarSelectedItemDeviceAndChannel(), which names
// the same six.
bool MainWindow::navBarSelectedItemIsDevice() const
{
    NavBarItem *s = navBarSelectedItem();
    return m_deviceItems.contains(s) || m_gatewayItems.contains(s) || m_nodeItems.contains(s)
        || m_sensorItems.contains(s) || m_gatewaySensorItems.contains(s) || m_plantDeviceItems.contains(s);
}

bool MainWindow::navBarSelectedItemIsChannel() const
{
    NavBarItem *s = navBarSelectedItem();
    return m_channelItems.contains(s) || m_plantChannelItems.contains(s);
}

bool MainWindow::navBarSelectedItemIsDeviceTransformationChannel() const
{
    NavBarItem *s = navBarSelectedItem();
    return m_transformationChannelItems.contains(s) || m_plantTransformationChannelItems.contains(s);
}

bool MainWindow::navBarSelectedItemIsCombinedDeviceChannel() const
{
    NavBarItem *s = navBarSelectedItem();
    return m_combinedDeviceChannelItems.contains(s) || m_plantCombinedDeviceChannelItems.contains(s);
}

bool MainWindow::navBarSelectedItemIsGateway() const
{
    return m_gatewayItems.contains(navBarSelectedItem());
}

bool MainWindow::navBarSelectedItemIsNode() const
{
    return m_nodeItems.contains(navBarSelectedItem());
}

bool MainWindow::navBarSelectedItemIsObjectiveValue() const
{
    return m_objectiveValueItems.contains(navBarSelectedItem());
}

void MainWindow::navBarSelectedItemCombinedDeviceChannel(CombinedDeviceChannel **combinedDeviceChannel) const
{
    *combinedDeviceChannel = nullptr;
    NavBarItem *s = navBarSelectedItem();
    if (!m_combinedDeviceChannelItems.find(s, combinedDeviceChannel))
        m_plantCombinedDeviceChannelItems.find(s, combinedDeviceChannel);
}

// Tries three cases in turn: a combined device's channel, a channel item, then a device item with
// its chooser. The first two return even when they find nothing, so a miss there never falls
// through to the chooser. The results are written only after a channel was found, which makes a
// null channel the sign of a miss.
void MainWindow::navBarSelectedItemDeviceAndChannel(Device **device, Channel **channel) const
{
    *device = nullptr;
    *channel = nullptr;
    NavBarItem *s = navBarSelectedItem();
    if (!s || !m_settingsDialog)
        return;
    SettingsDialog *store = m_settingsDialog;

    // A raw channel of a combined device: the source device's channel.
    if (navBarSelectedItemIsCombinedDeviceChannel()) {
        CombinedDeviceChannel *combined = nullptr;
        navBarSelectedItemCombinedDeviceChannel(&combined);
        CombinedChannelSource const source = combinedChannelSource(combined, storeChannelLookup(store));
        Channel *found = source.memberChannel();
        if (found && source.deviceType) {
            *device = source.device;
            *channel = found;
        }
        return;
    }

    // A channel item: the device it hangs under.
    if (navBarSelectedItemIsChannel()) {
        // The list that holds the parent also decides which channel list to ask: an item under a
        // Devices entry is in m_channelItems, one under a plant device in m_plantChannelItems.
        auto *parent = qobject_cast<NavBarItem *>(s->m_parentNode.data());
        SetupDevice *setupDevice = nullptr;
        Channel *found = nullptr;
        if (m_deviceItems.find(parent, &setupDevice))
            m_channelItems.find(s, &found);
        else if (m_plantDeviceItems.find(parent, &setupDevice))
            m_plantChannelItems.find(s, &found);
        Device *owner = navBarDeviceOf(setupDevice);
        if (owner && found) {
            *device = owner;
            *channel = found;
        }
        return;
    }

    // A device item: the channel its page's chooser shows.
    if (!navBarSelectedItemIsDevice())
        return;
    SetupDevice *setupDevice = nullptr;
    for (NavBarList<SetupDevice *> const *list :
         {&m_deviceItems, &m_gatewayItems, &m_nodeItems, &m_sensorItems, &m_gatewaySensorItems, &m_plantDeviceItems})
        if (list->find(s, &setupDevice))
            break;
    Device *owner = navBarDeviceOf(setupDevice);
    if (!owner)
        return;
    // Gateways and nodes selected in the Sensor Network group have the gateway page with its own
    // chooser and lists. Other device items, sensors included, use the device page.
    bool const sensorNetworkPage = (m_gatewayItems.contains(s) || m_nodeItems.contains(s))
        && m_navBarSensorNetworkGroup->itemExists(s);
    // The chooser's entry by its position: two channels may share a name.
    QComboBox const *comboBox = sensorNetworkPage ? m_gatewayPlotChannelComboBox : m_devicePlotChannelComboBox;
    QList<Channel *> const &channels =
        sensorNetworkPage ? m_sensorNetwork->m_gatewayPlotChannels : m_itemPages->m_devicePlotChannels;
    QList<CombinedDeviceChannel *> const &combinedChannels = sensorNetworkPage
        ? m_sensorNetwork->m_gatewayPlotCombinedDeviceChannels
        : m_itemPages->m_devicePlotCombinedDeviceChannels;
    // An empty chooser gives -1. QList::value() answers an index out of range with null, so that
    // case ends with no channel found.
    int const k = comboBox->currentIndex();
    if (owner->Type == 0) {
        if (Channel *found = channels.value(k)) {
            *device = owner;
            *channel = found;
        }
    } else if (owner->Type == 1) {
        // The chooser lists plain channels first and combined ones after them, so the plain count
        // is taken off the index. With 2 plain channels, index 3 is combined entry 1; an index
        // below 2 gives no combined channel.
        CombinedDeviceChannel *combined = k >= channels.size() ? combinedChannels.value(k - channels.size()) : nullptr;
        CombinedChannelSource const source = combinedChannelSource(combined, storeChannelLookup(store));
        if (Channel *found = source.memberChannel()) {
            *device = source.device;
            *channel = found;
        }
    }
}

// The counterpart of navBarSelectedItemDeviceAndChannel() for derived outputs: a selection that
// stands for a raw channel leaves both results null. The lists are asked first, and the chooser
// counts only when the selected item is not itself a channel of a combined device or an output.
void MainWindow::navBarSelectedItemDeviceTransformationAndChannel(
    DeviceTransformation **deviceTransformation, DeviceTransformationChannel **deviceTransformationChannel) const
{
    *deviceTransformation = nullptr;
    *deviceTransformationChannel = nullptr;
    NavBarItem *s = navBarSelectedItem();
    if (!s || !m_settingsDialog)
        return;
    DeviceTransformations &transformations = m_settingsDialog->deviceTransformations;

    // A derived output of a combined device.
    if (navBarSelectedItemIsCombinedDeviceChannel()) {
        CombinedDeviceChannel *combined = nullptr;
        navBarSelectedItemCombinedDeviceChannel(&combined);
        CombinedChannelSource const source = combinedChannelSource(combined, storeChannelLookup(m_settingsDialog));
        if (source.output) {
            *deviceTransformation = source.transformation;
            *deviceTransformationChannel = source.output;
        }
        return;
    }

    // A derived output item: both objects are listed with it.
    DeviceTransformation *transformation = nullptr;
    DeviceTransformationChannel *output = nullptr;
    if (m_transformationChannelItems.find(s, &transformation, &output)
        || m_plantTransformationChannelItems.find(s, &transformation, &output)) {
        *deviceTransformation = transformation;
        *deviceTransformationChannel = output;
        return;
    }

    // Otherwise the chooser of the page shown.
    QComboBox *comboBox = nullptr;
    QList<CombinedDeviceChannel *> const *combinedChannels = nullptr;
    QList<DeviceTransformationChannel *> const *outputs = nullptr;
    int n = 0;
    // n becomes the number of chooser entries that come before the derived outputs: plain channels
    // plus combined ones. The three lists must be those the visible page's chooser was filled
    // from, in the same order, or the positions below point at the wrong record.
    if (m_devicePlotWidget->isVisible()) {
        comboBox = m_devicePlotChannelComboBox;
        combinedChannels = &m_itemPages->m_devicePlotCombinedDeviceChannels;
        outputs = &m_itemPages->m_devicePlotTransformationChannels;
        n = m_itemPages->m_devicePlotChannels.size() + m_itemPages->m_devicePlotCombinedDeviceChannels.size();
    } else if (m_gatewayWidget->isVisible()) {
        comboBox = m_gatewayPlotChannelComboBox;
        combinedChannels = &m_sensorNetwork->m_gatewayPlotCombinedDeviceChannels;
        outputs = &m_sensorNetwork->m_gatewayPlotDeviceTransformationChannels;
        n = m_sensorNetwork->m_gatewayPlotChannels.size() + m_sensorNetwork->m_gatewayPlotCombinedDeviceChannels.size();
    } else {
        return;
    }
    int const k = comboBox->currentIndex();
    // With 4 plain and 2 combined entries n is 6: index 5 is combined entry 1, index 7 is output
    // entry 1. An index of -1 also lands here and leaves combined null.
    if (k < n) {
        // A combined entry by its position: names may repeat.
        int const rawCount = n - combinedChannels->size();
        CombinedDeviceChannel *combined = k >= rawCount ? combinedChannels->value(k - rawCount) : nullptr;
        // A combined channel of type 0 is a raw channel and has no derived output behind it.
        if (!combined || combined->ChannelType == 0)
            return;
        if (DeviceTransformation *found = transformations.deviceTransformationWithId(combined->DeviceTransformationId)) {
            *deviceTransformation = found;
            *deviceTransformationChannel = found->channelWithId(combined->DeviceTransformationChannelId);
        }
        return;
    }
    DeviceTransformationChannel *chosen = outputs->value(k - n);
    if (!chosen)
        return;
    if (DeviceTransformation *found = transformations.deviceTransformationWithId(chosen->DeviceTransformationId)) {
        *deviceTransformation = found;
        *deviceTransformationChannel = chosen;
    }
}

// Climbs the given number of parents and asks whether the item reached is a model. The cast yields
// null once the parent is a group rather than an item, which ends the climb early, and the result
// is then null.
SetupModel *MainWindow::navBarSetupModelAbove(NavBarItem *item, int levels) const
{
    for (int i = 0; item && i < levels; ++i)
        item = qobject_cast<NavBarItem *>(item->m_parentNode.data());
    SetupModel *setupModel = nullptr;
    m_setupModelItems.find(item, &setupModel);
    return setupModel;
}

// The model depends only on the depth of the item, not on its kind. An optimizer variable also
// sits three levels below its model, so a set model does not prove that a quantity is selected:
// the type stays empty and the id -1 unless one of the three lists holds the item.
void MainWindow::navBarSelectedItemModelSimulation(SetupModel **setupModel, QString *quantityType,
                                                    int *quantityId) const
{
    *setupModel = nullptr;
    *quantityType = QString();
    *quantityId = -1;
    NavBarItem *s = navBarSelectedItem();
    if (!s)
        return;
    // quantity, its list header, "Simulation", the model
    *setupModel = navBarSetupModelAbove(s, 3);
    ModelParameter *parameter = nullptr;
    ModelAlgebraicVariable *algebraicVariable = nullptr;
    ModelDerivedVariable *derivedVariable = nullptr;
    if (m_parameterItems.find(s, &parameter) && parameter) {
        *quantityType = QStringLiteral("parameter");
        *quantityId = parameter->Id;
    } else if (m_algebraicVariableItems.find(s, &algebraicVariable) && algebraicVariable) {
        *quantityType = QStringLiteral("algebraic_variable");
        *quantityId = algebraicVariable->Id;
    } else if (m_derivedVariableItems.find(s, &derivedVariable) && derivedVariable) {
        *quantityType = QStringLiteral("derived_variable");
        *quantityId = derivedVariable->Id;
    }
}

// As in navBarSelectedItemModelSimulation(), the model is found by depth alone; an id other than
// -1 is what shows that an optimizer variable is selected.
void MainWindow::navBarSelectedItemModelCalibrationOptimizerVariable(SetupModel **setupModel,
                                                                     int *optimizerVariableId) const
{
    *setupModel = nullptr;
    *optimizerVariableId = -1;
    NavBarItem *s = navBarSelectedItem();
    if (!s)
        return;
    // variable, "Optimizer Variables", "Calibration", the model
    *setupModel = navBarSetupModelAbove(s, 3);
    SetupModelCalibrationOptimizerVariable *variable = nullptr;
    if (m_optimizerVariableItems.find(s, &variable) && variable)
        *optimizerVariableId = variable->Id;
}

// Two levels here instead of three, as the objective value has no list header between it and
// "Calibration". Whether the item is an objective value at all is answered by
// navBarSelectedItemIsObjectiveValue().
void MainWindow::navBarSelectedItemModelCalibrationObjective(SetupModel **setupModel) const
{
    *setupModel = nullptr;
    // "Objective Value", "Calibration", the model
    if (NavBarItem *s = navBarSelectedItem())
        *setupModel = navBarSetupModelAbove(s, 2);
}
