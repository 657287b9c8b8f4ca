#include "setupconfiguredialog.h"

#include "prompt.h"
#include "settingsdialog.h"
#include "setupreplyframe.h"
#include "setuprequestsender.h"
#include "setuptreeindex.h"

#include <QTreeWidgetItem>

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

    SetupTreeEntry const *entry = treeWidgetEntry(current);
    if (!entry)
        return;  // a top-level or category item: nothing to remove
    SetupConfigureTreeIndex &index = *m_treeIndex;
    // The record behind the item, kept by Id: it is found again after the
    // question's event loop.
    int id = -1;
    index.withLists(entry->kind, [&](auto const &lists) {
        auto const *record = lists.recordOf(current, *entry);
        id = record ? record->Id : -1;
    });

    // One row per kind: the question, and how the record of the Id is
    // removed.
    struct Row
    {
        SetupTreeKind kind;
        QString title;
        QString text;
        std::function<void(int)> removeId;
    };
    QString const networkTail = QStringLiteral(
        " from the sensor network?\nIf removed, it will remain as a device in the setup until you remove it.\n\n"
        "If you want to disable the %1 and keep a reference to it, detach it below instead of removing it.");
    QList<Row> const rows = {
        {SetupTreeKind::SetupDevice, QStringLiteral("Remove device"),
         QStringLiteral("Are you sure you want to remove the device?\n\nIf it is not used in other setups it will be "
                        "removed and all data will be lost."),
         [this](int id) { setupDeviceRemove(m_setupDevices->setupDeviceWithId(id)); }},
        {SetupTreeKind::SetupPlant, QStringLiteral("Remove plant"), QStringLiteral("Are you sure you want to remove the plant?"),
         [this](int id) { setupPlantRemove(m_setupPlants->setupPlantWithId(id)); }},
        {SetupTreeKind::PlantDevice, QStringLiteral("Remove plant device"),
         QStringLiteral("Are you sure you want to remove the device from the plant?\nIf removed, it will remain as a "
                        "device in the setup until you remove it."),
         [this](int id) { setupPlantDeviceRemove(m_setupPlantDevices->setupPlantDeviceWithId(id)); }},
        {SetupTreeKind::Gateway, QStringLiteral("Remove gateway"),
         QStringLiteral("Are you sure you want to remove the gateway") + networkTail.arg(QStringLiteral("gateway")),
         [this](int id) { setupGatewayRemove(m_setupGateways->setupGatewayWithId(id)); }},
        {SetupTreeKind::GatewaySensor, QStringLiteral("Remove gateway sensor"),
         QStringLiteral("Are you sure you want to remove the gateway sensor")
             + networkTail.arg(QStringLiteral("gateway sensor")),
         [this](int id) { setupGatewaySensorRemove(m_setupGatewaySensors->setupGatewaySensorWithId(id)); }},
        {SetupTreeKind::Node, QStringLiteral("Remove node"),
         QStringLiteral("Are you sure you want to remove the node") + networkTail.arg(QStringLiteral("node")),
         [this](int id) { setupNodeRemove(m_setupNodes->setupNodeWithId(id)); }},
        {SetupTreeKind::Sensor, QStringLiteral("Remove sensor"),
         QStringLiteral("Are you sure you want to remove the sensor") + networkTail.arg(QStringLiteral("sensor")),
         [this](int id) { setupSensorRemove(m_setupSensors->setupSensorWithId(id)); }},
        {SetupTreeKind::Model, QStringLiteral("Remove model"), QStringLiteral("Are you sure you want to remove the model?"),
         [this](int id) { setupModelRemove(m_setupModels->setupModelWithId(id)); }},
    };
    for (Row const &row : rows) {
        if (row.kind != entry->kind)
            continue;
        SetupTreeKind const kind = row.kind;  // the entry may go under the question
        if (Prompt::question(this, row.title, row.text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
            return;
        // The record may have left its list while the question was open;
        // it must still be shown in the tree as well.
        if (id < 0)
            return;
        bool shown = false;
        index.withLists(kind, [&](auto const &lists) {
            for (auto const *record : qAsConst(*lists.records))
                shown = shown || (record && record->Id == id);
        });
        if (shown)
            row.removeId(id);
        return;
    }
}

void SetupConfigureDialog::sendRemove(char const *resource, int id, bool withSetup)
{
    // While a removal is on the way, a second one follows only if that one
    // fails.
    send("DELETE", QLatin1Char('/') + QLatin1String(resource) + QLatin1Char('/') + QString::number(id),
         withSetup ? setupParameter() : QString(), QByteArray(),
         QStringLiteral("DELETE %1 %2").arg(QLatin1String(resource)).arg(id));
}

void SetupConfigureDialog::setupDeviceRemove(SetupDevice *setupDevice)
{
    if (!setupDevice)
        return;
    sendRemove("SetupDevices", setupDevice->Id, true);
    if (SetupGateway *gateway = m_setupGateways->setupGatewayWithSetupDeviceId(setupDevice->Id))
        setupGatewayRemove(gateway);
}

void SetupConfigureDialog::setupPlantRemove(SetupPlant *setupPlant)
{
    if (setupPlant)
        sendRemove("SetupPlants", setupPlant->Id, false);
}

void SetupConfigureDialog::setupPlantDeviceRemove(SetupPlantDevice *setupPlantDevice)
{
    if (setupPlantDevice)
        sendRemove("SetupPlantDevices", setupPlantDevice->Id, true);
}

void SetupConfigureDialog::setupGatewayRemove(SetupGateway *setupGateway)
{
    if (setupGateway)
        sendRemove("SetupGateways", setupGateway->Id, true);
}

void SetupConfigureDialog::setupGatewaySensorRemove(SetupGatewaySensor *setupGatewaySensor)
{
    if (setupGatewaySensor)
        sendRemove("SetupGatewaySensors", setupGatewaySensor->Id, true);
}

void SetupConfigureDialog::setupNodeRemove(SetupNode *setupNode)
{
    if (setupNode)
        sendRemove("SetupNodes", setupNode->Id, true);
}

void SetupConfigureDialog::setupSensorRemove(SetupSensor *setupSensor)
{
    if (setupSensor)
        sendRemove("SetupSensors", setupSensor->Id, true);
}

void SetupConfigureDialog::setupModelRemove(SetupModel *setupModel)
{
    if (!setupModel)
        return;
    // Leaving or closing its page must not recalculate a model being removed.
    m_setupModelChanged = false;
    sendRemove("SetupModels", setupModel->Id, false);
}

// The link writers: one PUT at a time per link, in edit order (the detach
// field sends one per edit).
template<class Record>
void SetupConfigureDialog::sendLinkPut(char const *resource, Record *link)
{
    if (link)
        sendRecordPut(recordKey(resource, link->Id), QLatin1Char('/') + QLatin1String(resource), setupParameter(),
                      SetupReplyFrame::listBody(resource, *link));
}

void SetupConfigureDialog::setupGatewayUpdate(SetupGateway *setupGateway)
{
    sendLinkPut("SetupGateways", setupGateway);
}

void SetupConfigureDialog::setupGatewaySensorUpdate(SetupGatewaySensor *setupGatewaySensor)
{
    sendLinkPut("SetupGatewaySensors", setupGatewaySensor);
}

void SetupConfigureDialog::setupNodeUpdate(SetupNode *setupNode)
{
    sendLinkPut("SetupNodes", setupNode);
}

void SetupConfigureDialog::setupSensorUpdate(SetupSensor *setupSensor)
{
    sendLinkPut("SetupSensors", setupSensor);
}

void SetupConfigureDialog::setupPlantDeviceUpdate(SetupPlantDevice *setupPlantDevice)
{
    sendLinkPut("SetupPlantDevices", setupPlantDevice);
}
