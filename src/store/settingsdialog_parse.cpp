#include "settingsdialog.h"

#include "dashboard.h"
#include "prompt.h"

#include <QDebug>
#include <QHash>
#include <QHeaderView>

#include <algorithm>
#include <vector>

namespace {
QString attribute(QXmlStreamAttributes const &attributes, const char *name)
{
    return attributes.value(QLatin1String(name)).toString();
}

int idOf(QXmlStreamAttributes const &attributes)
{
    return attributes.value(QLatin1String("Id")).toString().toInt();
}
}

bool SettingsDialog::pathHas(const char *wrapper) const
{
    return elementPath.contains(QLatin1String(wrapper));
}

void SettingsDialog::showServiceError(QXmlStreamAttributes const &attributes)
{
    const QString text =
        attribute(attributes, "Message") + QLatin1String("\n(@ ") + attribute(attributes, "Path") + QLatin1Char(')');
    // A failed write-back goes again with every pass: its box comes once.
    if (m_currentPut && m_currentPut->failed) {
        if (text == m_lastWriteBackFailure)
            return;
        m_lastWriteBackFailure = text;
        showRefusal(text);
        return;
    }
    if (m_currentPut) {
        m_currentPut->refused = true;
        m_currentPut->refusalShown = true;
    }
    showRefusal(text);
}

void SettingsDialog::selectCreated(QListWidget *list, QString const &text,
                                   void (SettingsDialog::*clicked)(QListWidgetItem *))
{
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    if (found.isEmpty())
        return;
    QListWidgetItem *item = found.first();
    // The list update before has just shown the item that stays current; a
    // new current item is shown by the list's own signal.
    if (list->currentItem() == item)
        return;
    list->setCurrentItem(item);
    if (list->signalsBlocked())
        (this->*clicked)(item);
}

void SettingsDialog::emitLoaded(LoadedCause cause)
{
    loadedCause = cause;
    emit loaded();
}

template<class Links>
void SettingsDialog::mergeLinks(Links &target, QString const &element)
{
    // A setup loaded again brings its links again: update the held ones.
    Links parsed;
    parsed.parseFrom(*this, element);
    // The first setup loaded meets empty lists: the parsed links are taken
    // as they are, without a copy each, unless an Id comes twice (the later
    // one then updates the earlier, as below).
    if (target.items.isEmpty()) {
        std::vector<int> ids;
        ids.reserve(std::size_t(parsed.items.size()));
        for (auto const &record : qAsConst(parsed.items))
            ids.push_back(record.Id);
        std::sort(ids.begin(), ids.end());
        if (std::adjacent_find(ids.begin(), ids.end()) == ids.end()) {
            target.items = std::move(parsed.items);
            return;
        }
    }
    // Positions of the held links by Id, taken once (the first of an Id
    // wins, as a lookup would find it).
    QHash<int, int> heldById;
    heldById.reserve(target.items.size());
    for (int i = target.items.size() - 1; i >= 0; --i)
        if (auto const *held = target.item(i))
            heldById.insert(held->Id, i);
    for (auto const &record : qAsConst(parsed.items)) {
        const auto found = heldById.constFind(record.Id);
        if (found != heldById.constEnd()) {
            if (auto *held = target.item(found.value()))
                *held = record;
        } else {
            target.add(record);
            heldById.insert(record.Id, target.items.size() - 1);
        }
    }
}

void SettingsDialog::notificationsTableReset()
{
    // The table names sources by devices: it is drawn again (and loses its
    // selection) when they change while it is shown.
    if (m_stackedWidget->currentWidget() != m_notificationsWidget)
        return;
    notificationsSortFilterProxyModel.setSourceModel(&notifications);
    m_notificationsTableView->setModel(&notificationsSortFilterProxyModel);
}

void SettingsDialog::devicesParsed()
{
    // The channels of each device type, gathered in one pass: scanning every
    // channel for every device grows with the product of the two.
    QHash<int, QVector<int>> channelIdsByType;
    for (int i = 0; i < channels.items.size(); ++i)
        if (Channel const *channel = channels.channel(i))
            channelIdsByType[channel->DeviceTypeId].append(channel->Id);
    for (int i = 0; i < devices.items.size(); ++i) {
        Device *device = devices.device(i);
        if (!device)
            continue;
        for (int channelId : channelIdsByType.value(device->DeviceTypeId))
            device->addChannel(channelId);
    }
    if (devicesLoadingAll && m_parsingLoadAll == DevicesLoadAll) {
        devicesLoadedAll = true;
        devicesLoadingAll = false;
    }
    notificationsTableReset();
    notificationsSourcesChanged();
}

void SettingsDialog::setupDevicesParsed()
{
    if (setupDevicesLoadingAll && m_parsingLoadAll == SetupDevicesLoadAll) {
        setupDevicesLoadedAll = true;
        setupDevicesLoadingAll = false;
    }
    notificationsTableReset();
    notificationsSourcesChanged();
}

void SettingsDialog::removeSetup(int id)
{
    for (int i = setupGateways.items.size() - 1; i >= 0; --i) {
        SetupGateway *gateway = setupGateways.item(i);
        if (!gateway)
            continue;
        SetupDevice *device = setupDevices.setupDeviceWithId(gateway->SetupDeviceId);
        if (!device || device->SetupId != id)
            continue;
        const int gatewayId = gateway->Id;
        for (SetupNode *node : setupNodes.setupNodesWithSetupGatewayId(gatewayId)) {
            if (!node)
                continue;
            const int nodeId = node->Id;
            QList<int> sensorIds;
            for (SetupSensor *sensor : setupSensors.setupSensorsWithSetupNodeId(nodeId))
                if (sensor)
                    sensorIds.append(sensor->Id);
            for (int sensorId : sensorIds)
                setupSensors.remove(sensorId);
            setupNodes.remove(nodeId);
        }
        setupGatewaySensors.removeWhere([gatewayId](SetupGatewaySensor const &s) { return s.SetupGatewayId == gatewayId; });
        setupGateways.remove(gatewayId);
    }

    // What else hangs off the setup goes with it.
    QList<int> setupPlantIds;
    QList<int> plantIds;
    for (SetupPlant const &plant : qAsConst(setupPlants.items))
        if (plant.SetupId == id) {
            setupPlantIds.append(plant.Id);
            plantIds.append(plant.PlantId);
        }
    setupPlantDevices.removeWhere([&](SetupPlantDevice const &d) { return setupPlantIds.contains(d.SetupPlantId); });
    setupPlants.removeWhere([id](SetupPlant const &p) { return p.SetupId == id; });
    // A plant stays while another setup still holds it.
    for (int plantId : qAsConst(plantIds)) {
        const bool elsewhere = setupPlants.firstWhere([plantId](SetupPlant const &p) { return p.PlantId == plantId; });
        if (!elsewhere) {
            plants.remove(plantId);
            plantsPendingUpdates.removeAll(plantId);
        }
    }
    setupModels.removeWhere([id](SetupModel const &m) { return m.SetupId == id; });
    for (Dashboard *dashboard : dashboards.dashboardsWithSetupId(id))
        if (dashboard)
            dashboards.remove(dashboard->Id);

    setupDevices.removeWhere([id](SetupDevice const &d) { return d.SetupId == id; });
    if (setupsCurrent && setupsCurrent->Id == id)
        setupsCurrent = nullptr;
    setups.remove(id);
    setupsPendingUpdates.removeAll(id);
    loadedSetupIds.removeAll(id);
    setupsWidgetUpdate();
    emitLoaded(LoadedCause::SetupRemoved);
}

bool SettingsDialog::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (elementPath.size() == 2)
        m_wrapperId = attributes.hasAttribute(QLatin1String("Id")) ? idOf(attributes) : -1;
    if (name == QLatin1String("Error"))
        showServiceError(attributes);
    if (name == QLatin1String("Debug"))
        qDebug() << "SettingsDialog::parseElement - Debug - Message:" << attribute(attributes, "Message") << "@"
                 << attribute(attributes, "Path");

    // Users
    if (name == QLatin1String("Users") && pathHas("UsersGet")) {
        usersCurrent = nullptr;
        reloadKeepingPending(users, KindUsers, name);
    }
    if (name == QLatin1String("User") && pathHas("UsersGetWithId")) {
        User user;
        user.parseFrom(*this, name);
        // A user with edits on their way keeps them.
        User *held = users.userWithId(user.Id);
        if (held && !usersPendingUpdates.contains(user.Id))
            *held = user;
        usersItemDisplay();
    }
    if (name == QLatin1String("User") && pathHas("UsersPost")) {
        User user;
        user.parseFrom(*this, name);
        users.add(user);
        usersListWidgetUpdate();
        selectCreated(m_usersListWidget, user.Username, &SettingsDialog::usersItemClicked);
    }
    if (name == QLatin1String("User") && pathHas("UsersDeleteWithId")) {
        const int id = idOf(attributes);
        if (usersCurrent && usersCurrent->Id == id)
            usersCurrent = nullptr;
        users.remove(id);
        usersPendingUpdates.removeAll(id);
        usersListWidgetUpdate();
    }
    if (name == QLatin1String("User") && (pathHas("UsersPut") || pathHas("UsersPutWithId"))) {
        acknowledge(KindUsers, attributes);
    }

    // Permission types and permissions
    if (name == QLatin1String("PermissionTypes") && pathHas("PermissionTypesGet")) {
        permissionTypes.clear();
        permissionTypes.parseFrom(*this, name);
    }
    if (name == QLatin1String("Permissions") && pathHas("PermissionsGet")) {
        reloadKeepingPending(permissions, KindPermissions, name);
    }
    if (name == QLatin1String("Permission") && pathHas("PermissionsPostWithUserId")) {
        Permission permission;
        permission.parseFrom(*this, name);
        permissions.add(permission);
        permissionsTableUpdate();
    }
    if (name == QLatin1String("Permission") && pathHas("PermissionsDeleteWithId")) {
        const int id = idOf(attributes);
        permissions.remove(id);
        permissionsPendingUpdates.removeAll(id);
        permissionsTableUpdate();
    }
    if (name == QLatin1String("Permission") && (pathHas("PermissionsPut") || pathHas("PermissionsPutWithId")))
        acknowledge(KindPermissions, attributes);

    // Notifications
    parseNotificationElement(name, attributes);

    // Catalogue collections without a page of their own here
    if (name == QLatin1String("ChannelDataTypes") && pathHas("ChannelDataTypesGet")) {
        channelDataTypes.clear();
        channelDataTypes.parseFrom(*this, name);
    }
    if (name == QLatin1String("DeviceTransformationTypes") && pathHas("DeviceTransformationTypesGet")) {
        deviceTransformationTypes.clear();
        deviceTransformationTypes.parseFrom(*this, name);
    }

    // Device categories
    if (name == QLatin1String("DeviceCategories") && pathHas("DeviceCategoriesGet")) {
        deviceCategoriesCurrent = nullptr;
        reloadKeepingPending(deviceCategories, KindDeviceCategories, name);
        deviceCategoriesWidgetUpdate();
    }
    if (name == QLatin1String("DeviceCategory") && pathHas("DeviceCategoriesPost")) {
        DeviceCategory category;
        category.parseFrom(*this, name);
        deviceCategories.add(category);
        deviceCategoriesWidgetUpdate();
        selectCreated(m_deviceCategoriesListWidget, category.Name, &SettingsDialog::deviceCategoriesItemClicked);
    }
    if (name == QLatin1String("DeviceCategory") && pathHas("DeviceCategoriesDeleteWithId")) {
        const int id = idOf(attributes);
        if (deviceCategoriesCurrent && deviceCategoriesCurrent->Id == id)
            deviceCategoriesCurrent = nullptr;
        deviceCategories.remove(id);
        deviceCategoriesPendingUpdates.removeAll(id);
        deviceCategoriesWidgetUpdate();
    }
    if (name == QLatin1String("DeviceCategory")
        && (pathHas("DeviceCategoriesPut") || pathHas("DeviceCategoriesPutWithId")))
        acknowledge(KindDeviceCategories, attributes);

    // Device types
    if (name == QLatin1String("DeviceTypes") && pathHas("DeviceTypesGet")) {
        deviceTypesCurrent = nullptr;
        reloadKeepingPending(deviceTypes, KindDeviceTypes, name);
    }
    if (name == QLatin1String("DeviceType") && pathHas("DeviceTypesPost")) {
        DeviceType type;
        type.parseFrom(*this, name);
        deviceTypes.add(type);
        deviceTypesWidgetUpdate();
        selectCreated(m_deviceTypesListWidget, type.Name, &SettingsDialog::deviceTypesItemClicked);
    }
    if (name == QLatin1String("DeviceType") && pathHas("DeviceTypesDeleteWithId")) {
        const int id = idOf(attributes);
        if (deviceTypesCurrent && deviceTypesCurrent->Id == id)
            deviceTypesCurrent = nullptr;
        deviceTypes.remove(id);
        deviceTypesPendingUpdates.removeAll(id);
        deviceTypesWidgetUpdate();
    }
    if (name == QLatin1String("DeviceType") && (pathHas("DeviceTypesPut") || pathHas("DeviceTypesPutWithId")))
        acknowledge(KindDeviceTypes, attributes);

    // Channels
    if (name == QLatin1String("Channels") && pathHas("ChannelsGet")) {
        channelsCurrent = nullptr;
        reloadKeepingPending(channels, KindChannels, name);
    }
    if (name == QLatin1String("Channel") && pathHas("ChannelsPostWithDeviceTypeId")) {
        Channel channel;
        channel.parseFrom(*this, name);
        channels.add(channel);
        channelsWidgetUpdate();
        selectCreated(m_deviceChannelsListWidget, channel.Name, &SettingsDialog::channelsItemClicked);
    }
    if (name == QLatin1String("Channel") && pathHas("ChannelsDeleteWithId")) {
        const int id = idOf(attributes);
        if (channelsCurrent && channelsCurrent->Id == id)
            channelsCurrent = nullptr;
        channels.remove(id);
        channelsPendingUpdates.removeAll(id);
        channelsWidgetUpdate();
    }
    if (name == QLatin1String("Channel") && (pathHas("ChannelsPut") || pathHas("ChannelsPutWithId")))
        acknowledge(KindChannels, attributes);

    // Devices and what belongs to a setup
    if (name == QLatin1String("Devices") && pathHas("DevicesGet")) {
        devices.parseFrom(*this, name);
        devicesParsed();
    }
    if (name == QLatin1String("Device") && (pathHas("DevicesPut") || pathHas("DevicesPutWithId")))
        acknowledge(KindDevices, attributes);
    if (name == QLatin1String("CombinedDeviceChannels") && pathHas("CombinedDeviceChannelsGet")) {
        combinedDeviceChannels.clear();
        combinedDeviceChannels.parseFrom(*this, name);
    }
    if (name == QLatin1String("DeviceTransformations") && pathHas("DeviceTransformationsGet"))
        deviceTransformations.parseFrom(*this, name);
    if (name == QLatin1String("Models") && pathHas("ModelsGet")) {
        models.clear();
        models.parseFrom(*this, name);
    }

    // Plant types and plants
    if (name == QLatin1String("PlantTypes") && pathHas("PlantTypesGet")) {
        plantTypesCurrent = nullptr;
        reloadKeepingPending(plantTypes, KindPlantTypes, name);
    }
    if (name == QLatin1String("PlantType") && pathHas("PlantTypesPost")) {
        PlantType type;
        type.parseFrom(*this, name);
        plantTypes.add(type);
        plantTypesWidgetUpdate();
        const bool commonFirst = !plantTypesSortByCommonNameAction || plantTypesSortByCommonNameAction->isChecked();
        selectCreated(m_plantTypesListWidget,
                      commonFirst ? type.CommonName + QLatin1String(" - ") + type.ScientificName
                                  : type.ScientificName + QLatin1String(" - ") + type.CommonName,
                      &SettingsDialog::plantTypesItemClicked);
    }
    if (name == QLatin1String("PlantType") && pathHas("PlantTypesDeleteWithId")) {
        const int id = idOf(attributes);
        if (plantTypesCurrent && plantTypesCurrent->Id == id)
            plantTypesCurrent = nullptr;
        plantTypes.remove(id);
        plantTypesPendingUpdates.removeAll(id);
        plantTypesWidgetUpdate();
    }
    if (name == QLatin1String("PlantType") && (pathHas("PlantTypesPut") || pathHas("PlantTypesPutWithId")))
        acknowledge(KindPlantTypes, attributes);
    if (name == QLatin1String("Plants") && pathHas("PlantsGet"))
        plants.parseFrom(*this, name);
    if (name == QLatin1String("Plant") && (pathHas("PlantsPut") || pathHas("PlantsPutWithId")))
        acknowledge(KindPlants, attributes);

    // Setups
    if (name == QLatin1String("Setups") && pathHas("SetupsGet")) {
        setupsCurrent = nullptr;
        reloadKeepingPending(setups, KindSetups, name);
        setupsWidgetUpdate();
    }
    if (name == QLatin1String("Setup") && pathHas("SetupsPost")) {
        Setup setup;
        setup.parseFrom(*this, name);
        setups.add(setup);
        setupsWidgetUpdate();
        selectCreated(m_setupsListWidget, setup.Name, &SettingsDialog::setupsItemClicked);
        emitLoaded(LoadedCause::SetupCreated);
    }
    if (name == QLatin1String("Setup") && pathHas("SetupsDeleteWithId"))
        removeSetup(idOf(attributes));
    if (name == QLatin1String("Setup") && (pathHas("SetupsPut") || pathHas("SetupsPutWithId"))) {
        acknowledge(KindSetups, attributes);
        emitLoaded(LoadedCause::SetupAcknowledged);
    }
    if (name == QLatin1String("SetupDevices") && pathHas("SetupDevicesGet")) {
        setupDevices.parseFrom(*this, name);
        setupDevicesParsed();
    }
    if (name == QLatin1String("SetupPlants") && pathHas("SetupPlantsGet"))
        setupPlants.parseFrom(*this, name);
    if (name == QLatin1String("SetupPlantDevices") && pathHas("SetupPlantDevicesGet"))
        mergeLinks(setupPlantDevices, name);
    if (name == QLatin1String("SetupGateways") && pathHas("SetupGatewaysGet"))
        mergeLinks(setupGateways, name);
    if (name == QLatin1String("SetupNodes") && pathHas("SetupNodesGet"))
        mergeLinks(setupNodes, name);
    if (name == QLatin1String("SetupSensors") && pathHas("SetupSensorsGet"))
        mergeLinks(setupSensors, name);
    if (name == QLatin1String("SetupGatewaySensors") && pathHas("SetupGatewaySensorsGet"))
        mergeLinks(setupGatewaySensors, name);
    if (name == QLatin1String("SetupModels") && pathHas("SetupModelsGet"))
        mergeLinks(setupModels, name);

    // Particle devices, data mappings, integrations
    parseLiveElement(name, attributes);

    // Dashboards
    if (name == QLatin1String("DashboardItems") && pathHas("DashboardItemsGet"))
        dashboardItems.parseFrom(*this, name);
    if (name == QLatin1String("Dashboards") && pathHas("DashboardsGet"))
        dashboards.parseFrom(*this, name);
    return true;
}

bool SettingsDialog::parseEndElement(QString name, QXmlStreamAttributes attributes)
{
    Q_UNUSED(attributes)
    if (name == QLatin1String("Permissions")) {
        dialogUpdate();
        permissionsTableUpdate();
    }
    if (name == QLatin1String("QuorvaneReply") && initialLoading && m_parsingCatalogue) {
        emitLoaded(LoadedCause::Catalogue);
        initialLoading = false;
    }
    if (name == QLatin1String("LogItems"))
        particleLogItemsEnded();
    return true;
}
