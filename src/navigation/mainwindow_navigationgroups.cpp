/*
 * Fills the navigation tree with the plants, sensor networks and models of the current setup, and
 * switches the analytics group on for admins. The builders walk lists kept in the settings dialog
 * and follow ids from record to record through NavigationIndex; a link that leads nowhere drops
 * its item and whatever would hang below it. Items that stand for a record are stored beside a
 * plain pointer to it, so the records must outlive the items. Each builder ends with groupFinish.
 */
#include "mainwindow.h"
#include "mainwindow_exportsstate.h"

#include "device.h"
#include "model.h"
#include "navbargroup.h"
#include "navbaritem.h"
#include "navigationindex.h"
#include "plant.h"
#include "settingsdialog.h"
#include "setupgateway.h"
#include "setupgatewaysensor.h"
#include "setupmodel.h"
#include "setupnode.h"
#include "setupplant.h"
#include "setupplantdevice.h"
#include "setupsensor.h"
#include "user.h"

namespace {

// An empty unit shows as a dash: Rate with unit kg gives Rate (kg), without a unit Rate (-). The
// result is never empty, even for an empty name, so a caller that drops nameless quantities must
// test the name first.
QString quantityLabel(QString const &name, QString const &unit)
{
    return name + QStringLiteral(" (") + (unit.isEmpty() ? QStringLiteral("-") : unit) + QLatin1Char(')');
}

// Groups that end up without an item are hidden, the others shown collapsed.
void groupFinish(NavBarGroup *group)
{
    // Judges the group by the items present at this moment, so it has to run after the builder has
    // added its last one.
    if (group->m_items.isEmpty()) {
        group->hide();
        return;
    }
    group->setExpanded(false);
    group->show();
}

} // namespace

// Resolves each setup plant to its Plant and then its PlantType. Either can be missing, and a
// plant without a type is left out whole, because the tool tip reads its names from the type.
void MainWindow::navBarPlantsBuild(NavigationIndex const &index)
{
    bool const mayRead = navBarMayReadSetup();
    SetupPlants &setupPlants = m_settingsDialog->setupPlants;
    // The read right sits in the loop condition, so without it nothing is added but control still
    // reaches groupFinish, which hides a group left empty.
    for (int i = 0; mayRead && i < setupPlants.size(); ++i) {
        SetupPlant *setupPlant = setupPlants.setupPlant(i);
        if (!setupPlant || setupPlant->SetupId != m_currentSetupId)
            continue;
        Plant *plant = index.plant(setupPlant->PlantId);
        PlantType *plantType = plant ? index.plantType(plant->PlantTypeId) : nullptr;
        if (!plantType)
            continue;
        NavBarItem *item = navBarAddItem(m_navBarPlantsGroup, setupPlant->Name);
        item->m_sorted = true;
        // The pairing leads from the item back to its setup plant. The search also goes through
        // this list, so an item left out of it would be shown but never found.
        m_plantItems.append(item, setupPlant);
        connect(item, &NavBarItem::selected, this, &MainWindow::navBarPlantSelected);
        item->setToolTip(QStringLiteral("Id: ") + QString::number(setupPlant->Id) + QStringLiteral("\nCommon name: ")
                         + plantType->CommonName + QStringLiteral("\nScientific name: ") + plantType->ScientificName);
        // Goes from link to setup device to device, each step only if the one before succeeded. A
        // break costs that one device; the plant and its other devices stay.
        for (SetupPlantDevice *link : index.setupPlantDevicesWithSetupPlantId(setupPlant->Id)) {
            SetupDevice *setupDevice = link ? index.setupDevice(link->SetupDeviceId) : nullptr;
            Device *device = setupDevice ? index.device(setupDevice->DeviceId) : nullptr;
            if (device)
                navBarDeviceItemBuild(item, setupDevice, device, false, index);
        }
    }
    groupFinish(m_navBarPlantsGroup);
}

// A right click selects the item and asks for its kind's menu; no hover
// icons.
void MainWindow::navBarSensorNetworkItemWire(NavBarItem *item, SetupDevice *setupDevice, Device *device,
                                             NavBarList<SetupDevice *> &list, ItemSlot selected, Slot rightClick,
                                             NavigationIndex const &index)
{
    item->m_draggable = true;
    // The choice of list is what tells gateways, nodes and the two sorts of sensors apart later,
    // since the stored record is a SetupDevice for all of them.
    list.append(item, setupDevice);
    connect(item, &NavBarItem::selected, this, selected);
    // Described as an ordinary device whatever its kind; no channel items.
    item->setToolTip(navBarDeviceToolTip(device, 0, index));
    navBarWireContext(item, nullptr, rightClick, false);
}

// Builds up to three levels: gateways, below them their own sensors and nodes, and below each node
// its sensors. Children are looked up by the Id of the SetupGateway or SetupNode, not by that of
// its setup device.
void MainWindow::navBarSensorNetworkBuild(NavigationIndex const &index)
{
    bool const mayRead = navBarMayReadSetup();
    // A link's setup device and device, both of the current setup; null when
    // either lacks.
    auto linked = [&](int setupDeviceId, bool sameSetup, Device **device) -> SetupDevice * {
        // Writes the device only once the setup device has passed its tests, so after a null
        // result the caller's variable may still hold the device of an earlier item. It may be
        // used only when the returned pointer is not null.
        SetupDevice *setupDevice = index.setupDevice(setupDeviceId);
        if (!setupDevice || (sameSetup && setupDevice->SetupId != m_currentSetupId))
            return nullptr;
        *device = index.device(setupDevice->DeviceId);
        return *device ? setupDevice : nullptr;
    };
    SetupGateways &gateways = m_settingsDialog->setupGateways;
    for (int i = 0; i < gateways.size(); ++i) {
        SetupGateway *gateway = gateways.setupGateway(i);
        // One variable serves the gateway and everything below it. Later calls to linked overwrite
        // it, so an item must be wired before the next lookup.
        Device *device = nullptr;
        SetupDevice *setupDevice = gateway ? linked(gateway->SetupDeviceId, true, &device) : nullptr;
        if (!setupDevice || !mayRead)
            continue;
        NavBarItem *gatewayItem = navBarAddItem(m_navBarSensorNetworkGroup, setupDevice->Name);
        gatewayItem->m_sorted = true;
        navBarSensorNetworkItemWire(gatewayItem, setupDevice, device, m_gatewayItems,
                                    &MainWindow::navBarSensorNetworkGatewaySelected,
                                    &MainWindow::setupGatewayContextMenuRequest, index);
        for (SetupGatewaySensor *link : index.setupGatewaySensorsWithSetupGatewayId(gateway->Id)) {
            SetupDevice *sensor = link ? linked(link->SetupDeviceId, true, &device) : nullptr;
            if (sensor)
                navBarSensorNetworkItemWire(navBarAddItem(gatewayItem, sensor->Name), sensor, device,
                                            m_gatewaySensorItems, &MainWindow::navBarSensorNetworkGatewaySensorSelected,
                                            &MainWindow::setupGatewaySensorContextMenuRequest, index);
        }
        for (SetupNode *nodeLink : index.setupNodesWithSetupGatewayId(gateway->Id)) {
            SetupDevice *node = nodeLink ? linked(nodeLink->SetupDeviceId, true, &device) : nullptr;
            // Skipping the node also skips its sensors, which would have no item to hang from.
            if (!node)
                continue;
            NavBarItem *nodeItem = navBarAddItem(gatewayItem, node->Name);
            nodeItem->m_sorted = true;
            navBarSensorNetworkItemWire(nodeItem, node, device, m_nodeItems, &MainWindow::navBarSensorNetworkNodeSelected,
                                        &MainWindow::setupNodeContextMenuRequest, index);
            // A node's sensors are listed whatever setup their devices are in.
            for (SetupSensor *link : index.setupSensorsWithSetupNodeId(nodeLink->Id)) {
                // Passing false drops only the setup comparison: with setup 3 current, a sensor in
                // setup 5 is listed, but one whose device is not found is still left out.
                SetupDevice *sensor = link ? linked(link->SetupDeviceId, false, &device) : nullptr;
                if (sensor)
                    navBarSensorNetworkItemWire(navBarAddItem(nodeItem, sensor->Name), sensor, device, m_sensorItems,
                                                &MainWindow::navBarSensorNetworkSensorSelected,
                                                &MainWindow::setupSensorContextMenuRequest, index);
            }
        }
    }
    groupFinish(m_navBarSensorNetworkGroup);
}

// Each setup model yields one item with up to two branches: Simulation with the model's
// quantities, Calibration with the optimizer variables and one objective value. The local lambdas
// capture by reference, which holds because they are called only while this method runs.
void MainWindow::navBarModelsBuild(NavigationIndex const &index, QString const &dateTimeFormat)
{
    bool const mayRead = navBarMayReadSetup();
    SetupModels &setupModels = m_settingsDialog->setupModels;
    auto quantity = [&](NavBarItem *parent, QString const &label, ItemSlot selected) {
        NavBarItem *item = navBarAddItem(parent, label);
        item->m_draggable = true;
        connect(item, &NavBarItem::selected, this, selected);
        return item;
    };
    auto simulationQuantity = [&](NavBarItem *parent, int id, QString const &label, ItemSlot selected) {
        NavBarItem *item = quantity(parent, label, selected);
        item->setToolTip(QStringLiteral("<b>Quantity id</b>: ") + QString::number(id));
        navBarWireContext(item, m_exports->m_modelSimulationQuantityContextMenu,
                          &MainWindow::modelSimulationQuantityContextMenuRequest, true);
        return item;
    };
    auto header = [&](NavBarItem *parent, char const *text) {
        NavBarItem *item = navBarAddItem(parent, translate(text));
        item->m_sorted = true;
        return item;
    };
    for (int i = 0; i < setupModels.size(); ++i) {
        SetupModel *setupModel = setupModels.setupModel(i);
        if (!setupModel || setupModel->SetupId != m_currentSetupId)
            continue;
        Model *model = index.model(setupModel->ModelId);
        if (!model || !mayRead)
            continue;
        NavBarItem *item = navBarAddItem(m_navBarModelsGroup, setupModel->Name);
        m_setupModelItems.append(item, setupModel);
        connect(item, &NavBarItem::selected, this, &MainWindow::navBarModelSelected);

        // Rich text: every inserted field is escaped.
        auto when = [&](QDateTime const &dateTime, QString const &title, QString const &otherwise) {
            // An invalid date falls back on a phrase, so an unset StartDateTime reads as the setup
            // start date/time. The formatted date is escaped too, since a format may carry literal
            // characters that rich text would take for markup.
            return QStringLiteral("<br/><b>") + title + QStringLiteral("</b>: ")
                + (dateTime.isValid() ? dateTime.toString(dateTimeFormat).toHtmlEscaped() : otherwise);
        };
        auto yesNo = [](bool flag) { return flag ? QStringLiteral("yes") : QStringLiteral("no"); };
        item->setToolTip(QStringLiteral("<p><b>Model id</b>: ") + QString::number(setupModel->Id)
                         + QStringLiteral("<br/><b>Description</b>: ") + setupModel->Description.toHtmlEscaped()
                         + QStringLiteral("<br/><b>Model</b>: ") + model->Name.toHtmlEscaped() + QStringLiteral(" v")
                         + QString::number(model->Version) + QStringLiteral("<br/><b>Model description</b>: ")
                         + model->Description.toHtmlEscaped()
                         + when(setupModel->StartDateTime, QStringLiteral("Calculation start"),
                                QStringLiteral("setup start date/time"))
                         + when(setupModel->StopDateTime, QStringLiteral("Calculation stop"),
                                QStringLiteral("setup stop date/time"))
                         + QStringLiteral("<br/><b>Perform simulations</b>: ") + yesNo(setupModel->CalculateSimulation)
                         + QStringLiteral("<br/><b>Perform calibrations</b>: ") + yesNo(setupModel->CalculateCalibration)
                         + QStringLiteral("</p>"));

        // The two flags are independent: a model may get both branches, one or none, and with none
        // it is still a selectable item.
        if (setupModel->CalculateSimulation) {
            NavBarItem *simulation = navBarAddItem(item, translate("Simulation"));
            if (model->parameters.size() > 0) {
                NavBarItem *parameters = header(simulation, "Parameters");
                // Iterates by reference because the address of each element is stored. A copy
                // would leave pointers to a finished loop variable, and replacing the model's list
                // while the items exist would invalidate them as well.
                for (ModelParameter &p : model->parameters.items)
                    m_parameterItems.append(simulationQuantity(parameters, p.Id, quantityLabel(p.Name, p.Unit),
                                                               &MainWindow::navBarModelSimulationParameterSelected),
                                            &p);
            }
            if (model->algebraicVariables.size() > 0) {
                NavBarItem *variables = header(simulation, "Algebraic Variables");
                // The records belong to the Model. When two setup models resolve to the same
                // Model, the same pointers are stored under different items, so the pointer alone
                // does not tell which setup model was meant.
                for (ModelAlgebraicVariable &v : model->algebraicVariables.items)
                    m_algebraicVariableItems.append(
                        simulationQuantity(variables, v.Id, quantityLabel(v.Name, v.Unit),
                                           &MainWindow::navBarModelSimulationAlgebraicVariableSelected),
                        &v);
            }
            if (model->derivedVariables.size() > 0) {
                NavBarItem *variables = header(simulation, "Derived Variables");
                for (ModelDerivedVariable &v : model->derivedVariables.items)
                    m_derivedVariableItems.append(
                        simulationQuantity(variables, v.Id, quantityLabel(v.Name, v.Unit),
                                           &MainWindow::navBarModelSimulationDerivedVariableSelected),
                        &v);
            }
        }

        if (setupModel->CalculateCalibration) {
            SetupModelCalibration &calibration = setupModel->calibration;
            NavBarItem *calibrationItem = navBarAddItem(item, translate("Calibration"));
            if (calibration.optimizerVariables.size() > 0) {
                NavBarItem *variables = header(calibrationItem, "Optimizer Variables");
                navBarWireContext(variables, m_exports->m_modelCalibrationAllOptimizerVariablesContextMenu,
                                  &MainWindow::modelCalibrationAllOptimizerVariablesContextMenuRequest, true);
                for (SetupModelCalibrationOptimizerVariable &variable : calibration.optimizerVariables.items) {
                    QString label;
                    // VariableType picks the list in which VariableId is looked up: 0 the
                    // parameters, 1 the derived variables. Type 1 with id 7, where derived
                    // variable 7 is Yield in kg, gives Yield (kg). For other types the label stays
                    // empty and the variable is skipped.
                    if (variable.VariableType == 0) {
                        // The name is tested here because quantityLabel turns an empty name into a
                        // bare unit in brackets, which the emptiness test below would let through.
                        if (ModelParameter *p = model->parameterWithId(variable.VariableId))
                            label = p->Name.isEmpty() ? QString() : quantityLabel(p->Name, p->Unit);
                    } else if (variable.VariableType == 1) {
                        if (ModelDerivedVariable *v = model->derivedVariableWithId(variable.VariableId))
                            label = v->Name.isEmpty() ? QString() : quantityLabel(v->Name, v->Unit);
                    }
                    if (label.isEmpty())
                        continue;
                    NavBarItem *variableItem
                        = quantity(variables, label, &MainWindow::navBarModelCalibrationOptimizerVariableSelected);
                    navBarWireContext(variableItem, m_exports->m_modelCalibrationOptimizerVariableContextMenu,
                                      &MainWindow::modelCalibrationOptimizerVariableContextMenuRequest, true);
                    // Pairs the item with the calibration's own variable, not with the parameter
                    // or derived variable that lent it its label.
                    m_optimizerVariableItems.append(variableItem, &variable);
                }
            }
            // However many objective variables there are, they share one item, which is therefore
            // stored without a record.
            if (calibration.objectiveVariables.size() > 0) {
                NavBarItem *objective = quantity(calibrationItem, translate("Objective Value"),
                                                 &MainWindow::navBarModelCalibrationObjectiveValuesSelected);
                navBarWireContext(objective, m_exports->m_modelCalibrationObjectiveValueContextMenu,
                                  &MainWindow::modelCalibrationObjectiveValueContextMenuRequest, true);
                m_objectiveValueItems.append(objective);
            }
        }
    }
    groupFinish(m_navBarModelsGroup);
}

void MainWindow::navBarAnalyticsShow()
{
    // A null user counts as not being an admin, so the group is hidden in that case too.
    User *user = m_settingsDialog->users.loggedIn(m_authentication.username);
    if (user && user->Admin) {
        m_navBarAnalyticsGroup->setExpanded(false);
        m_navBarAnalyticsGroup->show();
    } else {
        m_navBarAnalyticsGroup->hide();
    }
}
