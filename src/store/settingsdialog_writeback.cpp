#include "settingsdialog.h"

#include <QCloseEvent>
#include <QNetworkReply>

namespace {
const char *const declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
}

QList<int> &SettingsDialog::pendingList(int kind)
{
    switch (kind) {
    case KindUsers: return usersPendingUpdates;
    case KindPermissions: return permissionsPendingUpdates;
    case KindNotifications: return notificationsPendingUpdates;
    case KindDeviceCategories: return deviceCategoriesPendingUpdates;
    case KindDeviceTypes: return deviceTypesPendingUpdates;
    case KindChannels: return channelsPendingUpdates;
    case KindDevices: return devicesPendingUpdates;
    case KindPlantTypes: return plantTypesPendingUpdates;
    case KindPlants: return plantsPendingUpdates;
    case KindSetups: return setupsPendingUpdates;
    case KindParticleDevices: return particleDevicesPendingUpdates;
    case KindDataMappings: return dataMappingsPendingUpdates;
    case KindDataMappingElements: return dataMappingElementsPendingUpdates;
    case KindIntegrations: return integrationsPendingUpdates;
    default: return integrationElementsPendingUpdates;
    }
}

Xml *SettingsDialog::pendingObject(int kind, int id)
{
    switch (kind) {
    case KindUsers: return users.userWithId(id);
    case KindPermissions: return permissions.permissionWithId(id);
    case KindDeviceCategories: return deviceCategories.deviceCategoryWithId(id);
    case KindDeviceTypes: return deviceTypes.deviceTypeWithId(id);
    case KindChannels: return channels.channelWithId(id);
    case KindDevices: return devices.deviceWithId(id);
    case KindPlantTypes: return plantTypes.plantTypeWithId(id);
    case KindPlants: return plants.plantWithId(id);
    case KindSetups: return setups.setupWithId(id);
    case KindParticleDevices: return particleDevices.particleDeviceWithId(id);
    default: return pendingLiveObject(kind, id);
    }
}

QString SettingsDialog::pendingText(int kind, int id)
{
    Xml *object = pendingObject(kind, id);
    return object ? object->stream() : QString();
}

bool SettingsDialog::refusedUnchanged(int kind, int id)
{
    auto kindIt = m_refused.find(kind);
    if (kindIt == m_refused.end())
        return false;
    auto it = kindIt->find(id);
    if (it == kindIt->end())
        return false;
    if (*it == pendingText(kind, id))
        return true;
    // Changed since the refusal: it goes out again.
    kindIt->erase(it);
    return false;
}

void SettingsDialog::putTracked(QString const &url, QByteArray const &body, PutInfo const &info)
{
    if (QNetworkReply *reply = send(QStringLiteral("PUT"), url, body))
        m_putRequests.insert(reply, info);
}

void SettingsDialog::putCollection(int kind, QString const &resource, QString const &element, bool blank)
{
    QList<int> const &pending = pendingList(kind);
    if (pending.isEmpty())
        return;
    PutInfo info;
    info.kind = kind;
    QString body = QLatin1String(declaration);
    if (blank)
        body += QLatin1Char(' ');
    body += QLatin1Char('<') + element + QLatin1Char('>');
    bool anything = false;
    for (int id : pending) {
        if (refusedUnchanged(kind, id))
            continue;
        anything = true;
        if (Xml *object = pendingObject(kind, id)) {
            const QString text = object->stream();
            body += text;
            info.texts.insert(id, text);
        }
    }
    // Everything pending was refused as it stands: nothing to send.
    if (!anything)
        return;
    body += QLatin1String("</") + element + QLatin1Char('>');
    const QByteArray bytes = body.toUtf8();

    if (kind == KindUsers) {
        const QString central = serviceRequest.centralUrl(resource);
        putTracked(central, bytes, info);
        const QString organisation = serviceRequest.organisationUsersUrl();
        if (organisation != central)
            putTracked(organisation, bytes, info);
        return;
    }
    putTracked(serviceRequest.organisationUrl(resource), bytes, info);
}

void SettingsDialog::putElementTables(int kind, QString const &resource)
{
    for (int id : pendingList(kind)) {
        if (refusedUnchanged(kind, id))
            continue;
        const QString text = pendingText(kind, id);
        if (text.isNull())
            continue;
        PutInfo info;
        info.kind = kind;
        info.texts.insert(id, text);
        const QByteArray body = (QLatin1String(declaration) + QLatin1Char(' ') + text).toUtf8();
        putTracked(serviceRequest.organisationUrl(resource + QLatin1Char('/') + QString::number(id)), body, info);
    }
}

void SettingsDialog::networkUpdate()
{
    networkUpdateTimer.stop();
    putCollection(KindUsers, QStringLiteral("/Users"), QStringLiteral("Users"), false);
    putCollection(KindPermissions, QStringLiteral("/Permissions"), QStringLiteral("Permissions"), true);
    putCollection(KindNotifications, QStringLiteral("/Notifications"), QStringLiteral("Notifications"), false);
    putCollection(KindDeviceCategories, QStringLiteral("/DeviceCategories"), QStringLiteral("DeviceCategories"), true);
    putCollection(KindDeviceTypes, QStringLiteral("/DeviceTypes"), QStringLiteral("DeviceTypes"), true);
    putCollection(KindChannels, QStringLiteral("/Channels"), QStringLiteral("Channels"), true);
    putCollection(KindDevices, QStringLiteral("/Devices"), QStringLiteral("Devices"), true);
    putCollection(KindPlantTypes, QStringLiteral("/PlantTypes"), QStringLiteral("PlantTypes"), true);
    putCollection(KindPlants, QStringLiteral("/Plants"), QStringLiteral("Plants"), true);
    putCollection(KindSetups, QStringLiteral("/Setups"), QStringLiteral("Setups"), true);
    putCollection(KindParticleDevices, QStringLiteral("/ParticleDevices"), QStringLiteral("ParticleDevices"), true);
    putCollection(KindDataMappings, QStringLiteral("/DataMappings"), QStringLiteral("DataMappings"), true);
    putElementTables(KindDataMappingElements, QStringLiteral("/DataMappingElements"));
    putCollection(KindIntegrations, QStringLiteral("/Integrations"), QStringLiteral("Integrations"), true);
    putElementTables(KindIntegrationElements, QStringLiteral("/IntegrationElements"));
    if (closing && !networkSomethingToUpdate())
        hide();
    networkUpdateTimer.start(networkUpdateInterval);
}

bool SettingsDialog::networkSomethingToUpdate()
{
    for (int kind = 0; kind < KindCount; ++kind)
        if (!pendingList(kind).isEmpty())
            return true;
    return false;
}

void SettingsDialog::acknowledge(int kind, QXmlStreamAttributes const &attributes)
{
    // A failed reply settles nothing: everything of it goes again.
    if (m_currentPut && m_currentPut->failed)
        return;
    const int id = attributes.value(QLatin1String("Id")).toString().toInt();
    const QStringRef error = attributes.value(QLatin1String("Error"));
    if (!error.isEmpty() && error.toString().toInt() != 0) {
        // Refused: it stays unsaved and is not sent again as it stands.
        if (m_currentPut)
            m_currentPut->refused = true;
        else
            m_refused[kind].insert(id, pendingText(kind, id));
        return;
    }
    if (m_currentPut && m_currentPut->kind == kind) {
        m_currentPut->acknowledged.append(id);
        auto sent = m_currentPut->texts.constFind(id);
        // Edited again while the PUT was on its way: that edit still has
        // to go.
        if (sent != m_currentPut->texts.constEnd() && *sent != pendingText(kind, id))
            return;
    }
    pendingList(kind).removeAll(id);
    m_refused[kind].remove(id);
}

void SettingsDialog::putFinished(PutInfo const &put)
{
    if (!put.refused)
        return;
    for (auto it = put.texts.constBegin(); it != put.texts.constEnd(); ++it)
        if (!put.acknowledged.contains(it.key()) && pendingList(put.kind).contains(it.key()))
            m_refused[put.kind].insert(it.key(), it.value());
}

void SettingsDialog::closeEvent(QCloseEvent *event)
{
    hide();
    event->ignore();
    if (networkSomethingToUpdate() && !closing) {
        closing = true;
        networkUpdate();
    }
}

void SettingsDialog::showEvent(QShowEvent *event)
{
    // A window shown again is no longer closing: an empty pass must not
    // hide it.
    closing = false;
    pagePollsStart();
    QDialog::showEvent(event);
}
