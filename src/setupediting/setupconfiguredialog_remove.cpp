#include "setupconfiguredialog.h"

#include "prompt.h"
#include "settingsdialog.h"
#include "setuprequestsender.h"

#include <QTreeWidgetItem>

namespace {

QString removeKey(char const *resource, int id)
{
    return QStringLiteral("DELETE %1 %2").arg(QLatin1String(resource)).arg(id);
}

template<class Record>
QByteArray linkBody(char const *listElement, Record *record)
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>") + '<' + listElement + '>'
        + record->stream().toUtf8() + "</" + listElement + '>';
}

}

bool SetupConfigureDialog::mayRemove()
{
    return m_permissions->hasRemoveAccessForAll(QStringLiteral("Setup"))
        || m_permissions->hasRemoveAccessForId(QStringLiteral("Setup"), m_setup->Id);
}

void SetupConfigureDialog::removeToolButtonClicked()
{
    QTreeWidgetItem *current = m_treeWidget->currentItem();
    if (!current)
        return;
    if (!mayRemove()) {
        Prompt::critical(this, QStringLiteral("Permission Error"),
                         QStringLiteral("You do not have 'Remove' permission for this setup."));
        return;
    }

    // One row per kind: the question, and how the record is found again by
    // its Id after the question's event loop and removed.
    struct Row
    {
        QList<QTreeWidgetItem *> const *items;
        std::function<int(int)> idAt;
        std::function<void(int)> removeId;
        QString title;
        QString text;
    };
    QString const networkTail = QStringLiteral(
        " from the sensor network?\nIf removed, it will remain as a device in the setup until you remove it.\n\n"
        "If you want to disable the %1 and keep a reference to it, detach it below instead of removing it.");
    QList<Row> const rows = {
        {&m_setupDeviceItems, [this](int p) { return m_itemSetupDevices.at(p) ? m_itemSetupDevices.at(p)->Id : -1; },
         [this](int id) { if (SetupDevice *r = m_setupDevices->setupDeviceWithId(id)) setupDeviceRemove(r); },
         QStringLiteral("Remove device"),
         QStringLiteral("Are you sure you want to remove the device?\n\nIf it is not used in other setups it will be "
                        "removed and all data will be lost.")},
        {&m_setupPlantItems, [this](int p) { return m_itemSetupPlants.at(p) ? m_itemSetupPlants.at(p)->Id : -1; },
         [this](int id) { if (SetupPlant *r = m_setupPlants->setupPlantWithId(id)) setupPlantRemove(r); },
         QStringLiteral("Remove plant"), QStringLiteral("Are you sure you want to remove the plant?")},
        {&m_setupPlantDeviceItems,
         [this](int p) { return m_itemSetupPlantDevices.at(p) ? m_itemSetupPlantDevices.at(p)->Id : -1; },
         [this](int id) { if (SetupPlantDevice *r = m_setupPlantDevices->setupPlantDeviceWithId(id)) setupPlantDeviceRemove(r); },
         QStringLiteral("Remove plant device"),
         QStringLiteral("Are you sure you want to remove the device from the plant?\nIf removed, it will remain as a "
                        "device in the setup until you remove it.")},
        {&m_setupGatewayItems, [this](int p) { return m_itemSetupGateways.at(p) ? m_itemSetupGateways.at(p)->Id : -1; },
         [this](int id) { if (SetupGateway *r = m_setupGateways->setupGatewayWithId(id)) setupGatewayRemove(r); },
         QStringLiteral("Remove gateway"),
         QStringLiteral("Are you sure you want to remove the gateway") + networkTail.arg(QStringLiteral("gateway"))},
        {&m_setupGatewaySensorItems,
         [this](int p) { return m_itemSetupGatewaySensors.at(p) ? m_itemSetupGatewaySensors.at(p)->Id : -1; },
         [this](int id) { if (SetupGatewaySensor *r = m_setupGatewaySensors->setupGatewaySensorWithId(id)) setupGatewaySensorRemove(r); },
         QStringLiteral("Remove gateway sensor"),
         QStringLiteral("Are you sure you want to remove the gateway sensor")
             + networkTail.arg(QStringLiteral("gateway sensor"))},
        {&m_setupNodeItems, [this](int p) { return m_itemSetupNodes.at(p) ? m_itemSetupNodes.at(p)->Id : -1; },
         [this](int id) { if (SetupNode *r = m_setupNodes->setupNodeWithId(id)) setupNodeRemove(r); },
         QStringLiteral("Remove node"),
         QStringLiteral("Are you sure you want to remove the node") + networkTail.arg(QStringLiteral("node"))},
        {&m_setupSensorItems, [this](int p) { return m_itemSetupSensors.at(p) ? m_itemSetupSensors.at(p)->Id : -1; },
         [this](int id) { if (SetupSensor *r = m_setupSensors->setupSensorWithId(id)) setupSensorRemove(r); },
         QStringLiteral("Remove sensor"),
         QStringLiteral("Are you sure you want to remove the sensor") + networkTail.arg(QStringLiteral("sensor"))},
        {&m_setupModelItems, [this](int p) { return m_itemSetupModels.at(p) ? m_itemSetupModels.at(p)->Id : -1; },
         [this](int id) { if (SetupModel *r = m_setupModels->setupModelWithId(id)) setupModelRemove(r); },
         QStringLiteral("Remove model"), QStringLiteral("Are you sure you want to remove the model?")},
    };

    for (Row const &row : rows) {
        int const position = row.items->indexOf(current);
        if (position < 0)
            continue;
        int const id = row.idAt(position);
        if (Prompt::question(this, row.title, row.text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
            return;
        // The record may have left its list while the question was open;
        // it must still be shown in the tree as well.
        if (id < 0)
            return;
        bool shown = false;
        for (int i = 0; i < row.items->size(); ++i)
            shown = shown || row.idAt(i) == id;
        if (shown)
            row.removeId(id);
        return;
    }
}

void SetupConfigureDialog::setupDeviceRemove(SetupDevice *setupDevice)
{
    if (!setupDevice)
        return;
    send("DELETE", QStringLiteral("/SetupDevices/") + QString::number(setupDevice->Id), setupParameter(), QByteArray(),
         removeKey("SetupDevices", setupDevice->Id));
    if (SetupGateway *gateway = m_setupGateways->setupGatewayWithSetupDeviceId(setupDevice->Id))
        setupGatewayRemove(gateway);
}

void SetupConfigureDialog::setupPlantRemove(SetupPlant *setupPlant)
{
    if (!setupPlant)
        return;
    send("DELETE", QStringLiteral("/SetupPlants/") + QString::number(setupPlant->Id), QString(), QByteArray(),
         removeKey("SetupPlants", setupPlant->Id));
}

void SetupConfigureDialog::setupPlantDeviceRemove(SetupPlantDevice *setupPlantDevice)
{
    if (!setupPlantDevice)
        return;
    send("DELETE", QStringLiteral("/SetupPlantDevices/") + QString::number(setupPlantDevice->Id), setupParameter(),
         QByteArray(), removeKey("SetupPlantDevices", setupPlantDevice->Id));
}

void SetupConfigureDialog::setupGatewayRemove(SetupGateway *setupGateway)
{
    if (!setupGateway)
        return;
    send("DELETE", QStringLiteral("/SetupGateways/") + QString::number(setupGateway->Id), setupParameter(), QByteArray(),
         removeKey("SetupGateways", setupGateway->Id));
}

void SetupConfigureDialog::setupGatewaySensorRemove(SetupGatewaySensor *setupGatewaySensor)
{
    if (!setupGatewaySensor)
        return;
    send("DELETE", QStringLiteral("/SetupGatewaySensors/") + QString::number(setupGatewaySensor->Id), setupParameter(),
         QByteArray(), removeKey("SetupGatewaySensors", setupGatewaySensor->Id));
}

void SetupConfigureDialog::setupNodeRemove(SetupNode *setupNode)
{
    if (!setupNode)
        return;
    send("DELETE", QStringLiteral("/SetupNodes/") + QString::number(setupNode->Id), setupParameter(), QByteArray(),
         removeKey("SetupNodes", setupNode->Id));
}

void SetupConfigureDialog::setupSensorRemove(SetupSensor *setupSensor)
{
    if (!setupSensor)
        return;
    send("DELETE", QStringLiteral("/SetupSensors/") + QString::number(setupSensor->Id), setupParameter(), QByteArray(),
         removeKey("SetupSensors", setupSensor->Id));
}

void SetupConfigureDialog::setupModelRemove(SetupModel *setupModel)
{
    if (!setupModel)
        return;
    // Leaving or closing its page must not recalculate a model being removed.
    m_setupModelChanged = false;
    send("DELETE", QStringLiteral("/SetupModels/") + QString::number(setupModel->Id), QString(), QByteArray(),
         removeKey("SetupModels", setupModel->Id));
}

void SetupConfigureDialog::setupGatewayUpdate(SetupGateway *setupGateway)
{
    // Ordered per link: the detach field sends one PUT per edit.
    if (setupGateway)
        sendRecordPut(recordKey("SetupGateways", setupGateway->Id), QStringLiteral("/SetupGateways"), setupParameter(),
                      linkBody("SetupGateways", setupGateway));
}

void SetupConfigureDialog::setupGatewaySensorUpdate(SetupGatewaySensor *setupGatewaySensor)
{
    if (setupGatewaySensor)
        sendRecordPut(recordKey("SetupGatewaySensors", setupGatewaySensor->Id), QStringLiteral("/SetupGatewaySensors"),
                      setupParameter(), linkBody("SetupGatewaySensors", setupGatewaySensor));
}

void SetupConfigureDialog::setupNodeUpdate(SetupNode *setupNode)
{
    if (setupNode)
        sendRecordPut(recordKey("SetupNodes", setupNode->Id), QStringLiteral("/SetupNodes"), setupParameter(),
                      linkBody("SetupNodes", setupNode));
}

void SetupConfigureDialog::setupSensorUpdate(SetupSensor *setupSensor)
{
    if (setupSensor)
        sendRecordPut(recordKey("SetupSensors", setupSensor->Id), QStringLiteral("/SetupSensors"), setupParameter(),
                      linkBody("SetupSensors", setupSensor));
}

void SetupConfigureDialog::setupPlantDeviceUpdate(SetupPlantDevice *setupPlantDevice)
{
    if (setupPlantDevice)
        sendRecordPut(recordKey("SetupPlantDevices", setupPlantDevice->Id), QStringLiteral("/SetupPlantDevices"),
                      setupParameter(), linkBody("SetupPlantDevices", setupPlantDevice));
}
