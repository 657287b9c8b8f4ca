#include "setupconfiguredialog.h"

#include "prompt.h"
#include "settingsdialog.h"
#include "setupadddevicedialog.h"
#include "setupaddmodeldialog.h"
#include "setupaddplantdialog.h"
#include "setupdevicetreedialog.h"
#include "setuprequestsender.h"

#include <QTreeWidgetItem>

namespace {

QByteArray declaration()
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
}

template<class Record>
QByteArray listBody(char const *listElement, Record *record)
{
    return declaration() + '<' + listElement + '>' + record->stream().toUtf8() + "</" + listElement + '>';
}

}

QString SetupConfigureDialog::setupParameter() const
{
    return QStringLiteral("&setup_id=") + QString::number(m_setup->Id);
}

void SetupConfigureDialog::send(QByteArray const &method, QString const &path, QString const &parameters,
                                QByteArray const &body, QString const &key)
{
    m_sender->sendNewest(method, path, parameters, body, key);
}

bool SetupConfigureDialog::mayAdd()
{
    return m_permissions->hasAddAccessForAll(QStringLiteral("Setup"))
        || m_permissions->hasAddAccessForId(QStringLiteral("Setup"), m_setup->Id);
}

DeviceCategory *SetupConfigureDialog::categoryOfDevice(Device *device)
{
    if (!device)
        return nullptr;
    if (device->Type == 1)
        return m_deviceCategories->deviceCategoryWithId(device->CombinedDeviceCategoryId);
    if (device->Type != 0)
        return nullptr;
    DeviceType *type = m_deviceTypes->deviceTypeWithId(device->DeviceTypeId);
    return type ? m_deviceCategories->deviceCategoryWithId(type->DeviceCategoryId) : nullptr;
}

void SetupConfigureDialog::addToolButtonClicked()
{
    QTreeWidgetItem *current = m_treeWidget->currentItem();
    if (!current)
        return;
    if (!mayAdd()) {
        Prompt::critical(this, QStringLiteral("Permission Error"),
                         QStringLiteral("You do not have 'Add' permission for this setup."));
        return;
    }

    // An add dialog's run; the record its chain stored is selected, not
    // whatever other replies appended to the list meanwhile.
    auto runAddDialog = [this](QDialog *dialog, auto clearAdded, auto addedId, auto findItem) {
        clearAdded();
        // A run turned down, or one that stored nothing, leaves the tree as
        // the user had opened it; what replies added meanwhile shows at the
        // next rebuild.
        if (Prompt::exec(dialog) != QDialog::Accepted)
            return;
        int const id = addedId();
        if (id == -1)
            return;
        treeWidgetUpdate();
        if (QTreeWidgetItem *item = findItem(id))
            m_treeWidget->setCurrentItem(item);
    };
    auto itemOf = [](auto const &items, auto const &records, auto *record) -> QTreeWidgetItem * {
        int const position = record ? records.indexOf(record) : -1;
        return position >= 0 ? items.at(position) : nullptr;
    };
    if (current == m_devicesTreeWidgetItem) {
        runAddDialog(
            m_setupAddDeviceDialog, [this] { m_setupAddDeviceDialog->clearAdded(); },
            [this] { return m_setupAddDeviceDialog->addedSetupDeviceId(); },
            [&](int id) { return itemOf(m_setupDeviceItems, m_itemSetupDevices, m_setupDevices->setupDeviceWithId(id)); });
        return;
    }
    if (current == m_plantsTreeWidgetItem) {
        runAddDialog(
            m_setupAddPlantDialog, [this] { m_setupAddPlantDialog->clearAdded(); },
            [this] { return m_setupAddPlantDialog->addedSetupPlantId(); },
            [&](int id) { return itemOf(m_setupPlantItems, m_itemSetupPlants, m_setupPlants->setupPlantWithId(id)); });
        return;
    }
    if (current == m_modelsTreeWidgetItem) {
        runAddDialog(
            m_setupAddModelDialog, [this] { m_setupAddModelDialog->clearAdded(); },
            [this] { return m_setupAddModelDialog->addedSetupModelId(); },
            [&](int id) { return itemOf(m_setupModelItems, m_itemSetupModels, m_setupModels->setupModelWithId(id)); });
        return;
    }

    enum class Target { None, Plant, SensorNetwork, Gateway, Node };
    Target target = Target::None;
    // The record behind the item, kept by Id: replies during the picker's
    // run may rebuild the tree and the lists.
    int recordId = -1;
    int position = -1;
    bool gateways = false, nodes = false, others = false;
    if ((position = m_setupPlantItems.indexOf(current)) >= 0) {
        target = Target::Plant;
        others = true;
        recordId = m_itemSetupPlants.at(position) ? m_itemSetupPlants.at(position)->Id : -1;
    } else if (current == m_sensorNetworkTreeWidgetItem) {
        target = Target::SensorNetwork;
        gateways = true;
    } else if ((position = m_setupGatewayItems.indexOf(current)) >= 0) {
        target = Target::Gateway;
        nodes = others = true;
        recordId = m_itemSetupGateways.at(position) ? m_itemSetupGateways.at(position)->Id : -1;
    } else if ((position = m_setupNodeItems.indexOf(current)) >= 0) {
        target = Target::Node;
        others = true;
        recordId = m_itemSetupNodes.at(position) ? m_itemSetupNodes.at(position)->Id : -1;
    }
    if (target == Target::None)
        return;

    int chosenId = -1;
    {
        SetupDeviceTreeDialog picker(m_deviceCategories, m_deviceTypes, m_devices, m_setupDevices, m_setup->Id, this);
        picker.setShowGateways(gateways);
        picker.setShowNodes(nodes);
        picker.setShowOthers(others);
        if (Prompt::exec(&picker) != QDialog::Accepted)
            return;
        chosenId = picker.selectedSetupDeviceId();
    }
    SetupDevice *chosen = m_setupDevices->setupDeviceWithId(chosenId);
    if (!chosen || chosen->SetupId != m_setup->Id)
        return;

    switch (target) {
    case Target::Plant: {
        SetupPlant *plant = m_setupPlants->setupPlantWithId(recordId);
        if (!plant || !m_itemSetupPlants.contains(plant))
            return;
        if (m_setupPlantDevices->setupPlantDeviceWithSetupPlantIdAndSetupDeviceId(plant->Id, chosen->Id))
            return;
        SetupPlantDevice link;
        link.Id = -1;
        link.SetupPlantId = plant->Id;
        link.SetupDeviceId = chosen->Id;
        setupPlantDeviceAdd(&link);
        break;
    }
    case Target::SensorNetwork: {
        if (m_setupGateways->setupGatewayWithSetupDeviceId(chosen->Id))
            return;
        SetupGateway link;
        link.SetupDeviceId = chosen->Id;
        setupGatewayAdd(&link);
        break;
    }
    case Target::Gateway: {
        SetupGateway *gateway = m_setupGateways->setupGatewayWithId(recordId);
        if (!gateway || !m_itemSetupGateways.contains(gateway))
            return;
        if (!m_setupDevices->setupDeviceWithId(gateway->SetupDeviceId))
            return;
        DeviceCategory *category = categoryOfDevice(m_devices->deviceWithId(chosen->DeviceId));
        if (!category)
            return;
        if (category->IsNode) {
            if (m_setupNodes->setupNodeWithSetupDeviceIdAndSetupGatewayId(chosen->Id, gateway->Id))
                return;
            SetupNode link;
            link.SetupDeviceId = chosen->Id;
            link.SetupGatewayId = gateway->Id;
            setupNodeAdd(&link);
        } else {
            if (m_setupGatewaySensors->setupGatewaySensorWithSetupDeviceIdAndSetupGatewayId(chosen->Id, gateway->Id))
                return;
            SetupGatewaySensor link;
            link.SetupDeviceId = chosen->Id;
            link.SetupGatewayId = gateway->Id;
            setupGatewaySensorAdd(&link);
        }
        break;
    }
    case Target::Node: {
        SetupNode *node = m_setupNodes->setupNodeWithId(recordId);
        if (!node || !m_itemSetupNodes.contains(node))
            return;
        if (!m_setupDevices->setupDeviceWithId(node->SetupDeviceId))
            return;
        if (m_setupSensors->setupSensorWithSetupDeviceIdAndSetupNodeId(chosen->Id, node->Id))
            return;
        SetupSensor link;
        link.SetupDeviceId = chosen->Id;
        link.SetupNodeId = node->Id;
        setupSensorAdd(&link);
        break;
    }
    case Target::None:
        break;
    }
}

// A link asked for again while its POST is under way follows that POST only
// when it failed: its key names the parent and the chosen setup device.
void SetupConfigureDialog::setupPlantDeviceAdd(SetupPlantDevice *setupPlantDevice)
{
    if (!setupPlantDevice)
        return;
    QString const key = QStringLiteral("POST SetupPlantDevices %1 %2").arg(setupPlantDevice->SetupPlantId).arg(setupPlantDevice->SetupDeviceId);
    send("POST", QStringLiteral("/SetupPlantDevices"), setupParameter(), listBody("SetupPlantDevices", setupPlantDevice), key);
}

void SetupConfigureDialog::setupGatewayAdd(SetupGateway *setupGateway)
{
    if (!setupGateway)
        return;
    QString const key = QStringLiteral("POST SetupGateways %1").arg(setupGateway->SetupDeviceId);
    send("POST", QStringLiteral("/SetupGateways"), setupParameter(), listBody("SetupGateways", setupGateway), key);
}

void SetupConfigureDialog::setupNodeAdd(SetupNode *setupNode)
{
    if (!setupNode)
        return;
    QString const key = QStringLiteral("POST SetupNodes %1 %2").arg(setupNode->SetupGatewayId).arg(setupNode->SetupDeviceId);
    send("POST", QStringLiteral("/SetupNodes"), setupParameter(), listBody("SetupNodes", setupNode), key);
}

void SetupConfigureDialog::setupGatewaySensorAdd(SetupGatewaySensor *setupGatewaySensor)
{
    if (!setupGatewaySensor)
        return;
    QString const key = QStringLiteral("POST SetupGatewaySensors %1 %2").arg(setupGatewaySensor->SetupGatewayId).arg(setupGatewaySensor->SetupDeviceId);
    send("POST", QStringLiteral("/SetupGatewaySensors"), setupParameter(),
         listBody("SetupGatewaySensors", setupGatewaySensor), key);
}

void SetupConfigureDialog::setupSensorAdd(SetupSensor *setupSensor)
{
    if (!setupSensor)
        return;
    QString const key = QStringLiteral("POST SetupSensors %1 %2").arg(setupSensor->SetupNodeId).arg(setupSensor->SetupDeviceId);
    send("POST", QStringLiteral("/SetupSensors"), setupParameter(), listBody("SetupSensors", setupSensor), key);
}
