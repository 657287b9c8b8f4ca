#include "setupconfiguredialog.h"

#include "prompt.h"
#include "settingsdialog.h"
#include "setupadddevicedialog.h"
#include "setupaddmodeldialog.h"
#include "setupaddplantdialog.h"
#include "setupdevicetreedialog.h"
#include "setupreplyframe.h"
#include "setuprequestsender.h"
#include "setuptreeindex.h"

#include <QTreeWidgetItem>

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

    // An add dialog's run, however it is closed (Close, the title bar, Esc):
    // the tree shows what the store holds, and the record its chain stored
    // is selected, not whatever other replies appended to the list
    // meanwhile. A run that got no answer leaves the tree as it was.
    auto runAddDialog = [this](QDialog *dialog, auto clearAdded, auto addedId, auto recordWithId) {
        clearAdded();
        m_addDialogRunning = true;
        m_addDialogReplied = false;
        Prompt::exec(dialog);
        m_addDialogRunning = false;
        int const id = addedId();
        if (!m_addDialogReplied && id == -1)
            return;
        treeWidgetUpdateKeepingView();
        if (QTreeWidgetItem *item = id == -1 ? nullptr : treeWidgetItemOf(recordWithId(id)))
            m_treeWidget->setCurrentItem(item);
    };
    if (current == m_devicesTreeWidgetItem) {
        runAddDialog(
            m_setupAddDeviceDialog, [this] { m_setupAddDeviceDialog->clearAdded(); },
            [this] { return m_setupAddDeviceDialog->addedSetupDeviceId(); },
            [this](int id) { return m_setupDevices->setupDeviceWithId(id); });
    } else if (current == m_plantsTreeWidgetItem) {
        runAddDialog(
            m_setupAddPlantDialog, [this] { m_setupAddPlantDialog->clearAdded(); },
            [this] { return m_setupAddPlantDialog->addedSetupPlantId(); },
            [this](int id) { return m_setupPlants->setupPlantWithId(id); });
    } else if (current == m_modelsTreeWidgetItem) {
        runAddDialog(
            m_setupAddModelDialog, [this] { m_setupAddModelDialog->clearAdded(); },
            [this] { return m_setupAddModelDialog->addedSetupModelId(); },
            [this](int id) { return m_setupModels->setupModelWithId(id); });
    } else {
        addLinkBelow(current);
    }
}

void SetupConfigureDialog::addDialogReplied()
{
    // During a run the tree is made anew when the run ends; after it, a
    // chain that goes on shows what it stores at once.
    if (m_addDialogRunning)
        m_addDialogReplied = true;
    else
        treeWidgetUpdateKeepingView();
}

void SetupConfigureDialog::addLinkBelow(QTreeWidgetItem *current)
{
    // What the picker offers below each kind of item; the record behind the
    // item is kept by Id, as replies during the picker's run may rebuild
    // the tree and the lists.
    SetupTreeEntry const *entry = treeWidgetEntry(current);
    SetupTreeKind const kind = entry ? entry->kind : SetupTreeKind::Category;
    bool const network = current == m_sensorNetworkTreeWidgetItem;
    if (!network && kind != SetupTreeKind::SetupPlant && kind != SetupTreeKind::Gateway && kind != SetupTreeKind::Node)
        return;
    int recordId = -1;
    if (entry)
        m_treeIndex->withLists(kind, [&](auto const &lists) {
            auto const *record = lists.recordOf(current, *entry);
            recordId = record ? record->Id : -1;
        });

    int chosenId = -1;
    {
        SetupDeviceTreeDialog picker(m_deviceCategories, m_deviceTypes, m_devices, m_setupDevices, m_setup->Id, this);
        picker.setShowGateways(network);
        picker.setShowNodes(!network && kind == SetupTreeKind::Gateway);
        picker.setShowOthers(!network);
        picker.setLeaving([this](int id) { return removalOut(QStringLiteral("SetupDevices"), id); });
        if (Prompt::exec(&picker) != QDialog::Accepted)
            return;
        chosenId = picker.selectedSetupDeviceId();
    }
    SetupDevice *chosen = m_setupDevices->setupDeviceWithId(chosenId);
    if (!chosen || chosen->SetupId != m_setup->Id || removalOut(QStringLiteral("SetupDevices"), chosen->Id))
        return;
    // The parent must still be shown, and its device still be in the setup.
    auto shown = [this](auto *record) { return record && !treeWidgetItemsOf(record).isEmpty(); };

    if (network) {
        if (m_setupGateways->setupGatewayWithSetupDeviceId(chosen->Id))
            return;
        SetupGateway link;
        link.SetupDeviceId = chosen->Id;
        setupGatewayAdd(&link);
    } else if (kind == SetupTreeKind::SetupPlant) {
        SetupPlant *plant = m_setupPlants->setupPlantWithId(recordId);
        if (!shown(plant) || m_setupPlantDevices->setupPlantDeviceWithSetupPlantIdAndSetupDeviceId(plant->Id, chosen->Id))
            return;
        SetupPlantDevice link;
        link.Id = -1;
        link.SetupPlantId = plant->Id;
        link.SetupDeviceId = chosen->Id;
        setupPlantDeviceAdd(&link);
    } else if (kind == SetupTreeKind::Gateway) {
        SetupGateway *gateway = m_setupGateways->setupGatewayWithId(recordId);
        if (!shown(gateway) || !m_setupDevices->setupDeviceWithId(gateway->SetupDeviceId))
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
    } else {
        SetupNode *node = m_setupNodes->setupNodeWithId(recordId);
        if (!shown(node) || !m_setupDevices->setupDeviceWithId(node->SetupDeviceId)
            || m_setupSensors->setupSensorWithSetupDeviceIdAndSetupNodeId(chosen->Id, node->Id))
            return;
        SetupSensor link;
        link.SetupDeviceId = chosen->Id;
        link.SetupNodeId = node->Id;
        setupSensorAdd(&link);
    }
}

// A link asked for again while its POST is under way follows that POST only
// when it failed: its key names the parent (none for a gateway) and the
// chosen setup device.
template<class Record>
void SetupConfigureDialog::sendLinkPost(char const *resource, Record *link, int parentId)
{
    if (!link)
        return;
    QString key = QStringLiteral("POST ") + QLatin1String(resource);
    if (parentId >= 0)
        key += QLatin1Char(' ') + QString::number(parentId);
    key += QLatin1Char(' ') + QString::number(link->SetupDeviceId);
    QByteArray const body = SetupReplyFrame::listBody(resource, *link);
    // The same addition not known to be done goes only when a read has
    // shown that the service lacks it; a read that failed is made anew.
    auto const doubt = m_additionsInDoubt.find(key);
    if (doubt != m_additionsInDoubt.end()) {
        doubt->again = body;
        if (doubt->unread) {
            doubt->unread = false;
            m_sender->send("GET", QLatin1Char('/') + QLatin1String(resource), setupParameter(), QByteArray(),
                           QStringLiteral("GET %1 added").arg(QLatin1String(resource)));
        }
        return;
    }
    send("POST", QLatin1Char('/') + QLatin1String(resource), setupParameter(), body, key);
}

void SetupConfigureDialog::setupPlantDeviceAdd(SetupPlantDevice *setupPlantDevice)
{
    sendLinkPost("SetupPlantDevices", setupPlantDevice, setupPlantDevice ? setupPlantDevice->SetupPlantId : -1);
}

void SetupConfigureDialog::setupGatewayAdd(SetupGateway *setupGateway)
{
    sendLinkPost("SetupGateways", setupGateway, -1);
}

void SetupConfigureDialog::setupNodeAdd(SetupNode *setupNode)
{
    sendLinkPost("SetupNodes", setupNode, setupNode ? setupNode->SetupGatewayId : -1);
}

void SetupConfigureDialog::setupGatewaySensorAdd(SetupGatewaySensor *setupGatewaySensor)
{
    sendLinkPost("SetupGatewaySensors", setupGatewaySensor, setupGatewaySensor ? setupGatewaySensor->SetupGatewayId : -1);
}

void SetupConfigureDialog::setupSensorAdd(SetupSensor *setupSensor)
{
    sendLinkPost("SetupSensors", setupSensor, setupSensor ? setupSensor->SetupNodeId : -1);
}
