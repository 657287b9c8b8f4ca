/*
 * Takes the service's XML replies into the dialog's lists. parseElement() gets each element as it
 * opens and tells by its name and the path around it whether it is an error, the answer to a
 * write, or a list that was asked for. Answers to writes go through the recordReplies() table,
 * which also serves the page writes when they end. Lists are read with regard to pending edits and
 * the write ledger, so that a reply sent for before a local change does not undo it. Much of the
 * work runs in callbacks after an element's content is read, which is why the time a request left
 * is copied into them. parseEndElement() tells the pages when larger parts are complete.
 */
#include "settingsdialog.h"

#include "dashboard.h"
#include "prompt.h"
#include "settingspage.h"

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

// A missing or unreadable Id gives 0. Where absence matters, the caller checks for the attribute
// first.
int idOf(QXmlStreamAttributes const &attributes)
{
    return attributes.value(QLatin1String("Id")).toString().toInt();
}
}

// The same element name occurs in replies of different requests, so the wrapper on the path
// decides what a list or record means.
bool SettingsDialog::pathHas(const char *wrapper) const
{
    return onPath(QLatin1String(wrapper));
}

// An error belongs to the edit being written back, to the page write being answered, or to
// neither, and is tried in that order. Edits and page writes carry marks so that one failure does
// not open several boxes.
void SettingsDialog::showServiceError(QXmlStreamAttributes const &attributes)
{
    const QString text =
        attribute(attributes, "Message") + QLatin1String("\n(@ ") + attribute(attributes, "Path") + QLatin1Char(')');
    // A failed write-back goes again with every pass: its box comes once.
    if (m_currentPut && m_currentPut->failed) {
        // Only the text of the last failure is compared, so a different message is shown at once.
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
    // For a write to several servers the text waits until they have all answered.
    if (pageWriteRefusalHeld(text))
        return;
    // A write sent to two servers is told refused once.
    if (m_currentPageWrite) {
        if (m_currentPageWrite->refused)
            return;
        m_currentPageWrite->refused = true;
    }
    showRefusal(text);
}

// Shows a new record in its list and makes it the current one. The text must be exactly what the
// list shows, since the fallback finds the item by it. search may be null for a list without a
// search field.
void SettingsDialog::selectCreated(RecordReplies const &row, QListWidget *list, QLineEdit *search, int id,
                                   QString const &text, void (SettingsDialog::*clicked)(QListWidgetItem *))
{
    SettingsPage page(list, search);
    // reveal() is given the page's refresh, for an item that the list does not show at the moment.
    QListWidgetItem *item = page.reveal(id, [&] { (this->*row.refresh)(); });
    // A list that kept the record it held under the same name dropped the
    // created copy: the held one is shown.
    if (!item) {
        const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
        if (found.isEmpty())
            return;
        item = found.first();
    }
    // The list update before has just shown the item that stays current; a
    // new current item is shown by the list's own signal.
    if (list->currentItem() == item)
        return;
    list->setCurrentItem(item);
    // With signals blocked the list does not report its new current item, so the handler is called
    // by hand; otherwise the signal brings it about, and a call here would run it twice.
    if (list->signalsBlocked())
        (this->*clicked)(item);
}

void SettingsDialog::emitLoaded(LoadedCause cause)
{
    // Set before the signal, so that a slot can read why loaded() was emitted.
    loadedCause = cause;
    emit loaded();
}

// Updates held links by Id and adds the others; held links that the reply lacks stay. The parsed
// list may be moved from, so the caller must not use it afterwards.
template<class Links>
void SettingsDialog::mergeParsedLinks(Links &target, Links &parsed)
{
    // A setup loaded again brings its links again: update the held ones.
    // The first setup loaded meets empty lists: the parsed links are taken
    // as they are, without a copy each, unless an Id comes twice (the later
    // one then updates the earlier, as below).
    if (target.items.isEmpty()) {
        std::vector<int> ids;
        ids.reserve(std::size_t(parsed.items.size()));
        for (auto const &record : qAsConst(parsed.items))
            ids.push_back(record.Id);
        // Sorting puts equal Ids side by side: 7, 3, 7 becomes 3, 7, 7, and adjacent_find()
        // reports the pair. The parsed list itself keeps its order.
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
    // Runs backwards so that the first position is the one that stays. For the Ids 4, 9, 4 the
    // entry for 4 is set to 2 and then overwritten with 0.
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
            // Noted as well, so that an Id repeated within the reply updates the link just added.
            // The position is right only as long as add() appends.
            heldById.insert(record.Id, target.items.size() - 1);
        }
    }
}

// Reads the links into a list of their own and merges them when the element is complete. The
// target is taken by reference and must outlive the reading, as the dialog's own lists do.
template<class Links>
void SettingsDialog::mergeLinksAgainstLedger(Links &target, QString const &collection, QString const &element)
{
    // The held links and the ledger's copies are taken when the merge is
    // made, after the whole list is read.
    auto parsed = std::make_shared<Links>();
    // Both are copied into the callback: the shared pointer keeps the parsed list alive after this
    // function returns, and m_parsingSentAt may belong to another reply by then.
    const quint64 sentAt = m_parsingSentAt;
    parseChild(*parsed, element, [this, &target, collection, parsed, sentAt](bool whole) {
        // Read halfway (the load given up): nothing of it is merged.
        if (!whole)
            return;
        readAgainstLedgerAt(target, collection, writeLedger.heldAgainst(collection, sentAt), sentAt,
                            [&] { mergeParsedLinks(target, *parsed); });
    });
}

// The ledger is asked as the element opens, not at its end as in mergeLinksAgainstLedger().
template<class List>
void SettingsDialog::readSetupList(List &list, QString const &collection, QString const &element, bool replace,
                                   ListRead then)
{
    readAgainstLedger(list, collection, writeLedger.heldAgainst(collection, m_parsingSentAt), element, replace,
                      then);
}

// When another page is shown nothing needs doing, as opening the notifications page sorts the rows
// anew.
void SettingsDialog::notificationsTableReset()
{
    // The table names sources by devices: it is drawn again (and loses its
    // selection) when they change while it is shown.
    if (m_stackedWidget->currentWidget() != m_notificationsWidget)
        return;
    notificationsSortFilterProxyModel.setSourceModel(&notifications);
    m_notificationsTableView->setModel(&notificationsSortFilterProxyModel);
}

// Gives devices the channels of their type; without an argument it does so for all of them. It
// runs after devices and after channels are read, since either may arrive first.
void SettingsDialog::devicesTakeTypeChannels(Device *only)
{
    // The channels of each device type, gathered in one pass: scanning every
    // channel for every device grows with the product of the two.
    QHash<int, QVector<int>> channelIdsByType;
    // With channels 11 and 12 of type 3 and channel 13 of type 4, the table holds 3: 11, 12 and 4:
    // 13, and a device of type 3 gets 11 and 12. For a single device only its own type is
    // gathered.
    for (int i = 0; i < channels.items.size(); ++i)
        if (Channel const *channel = channels.channel(i))
            if (!only || channel->DeviceTypeId == only->DeviceTypeId)
                channelIdsByType[channel->DeviceTypeId].append(channel->Id);
    auto take = [&channelIdsByType](Device *device) {
        // A type without channels yields an empty list, and the device is left as it is.
        for (int channelId : channelIdsByType.value(device->DeviceTypeId))
            device->addChannel(channelId);
    };
    if (only) {
        take(only);
        return;
    }
    for (int i = 0; i < devices.items.size(); ++i)
        if (Device *device = devices.device(i))
            take(device);
}

void SettingsDialog::devicesParsed()
{
    devicesTakeTypeChannels();
    // Only the reply to the request for all devices may mark them as all loaded; a smaller read
    // that ends meanwhile leaves the flags alone.
    if (devicesLoadingAll && m_parsingLoadAll == DevicesLoadAll) {
        devicesLoadedAll = true;
        devicesLoadingAll = false;
    }
    notificationsTableReset();
    notificationsSourcesChanged();
}

void SettingsDialog::setupDevicesParsed()
{
    // The same rule as for devices: the reply being read must be the one that asked for all.
    if (setupDevicesLoadingAll && m_parsingLoadAll == SetupDevicesLoadAll) {
        setupDevicesLoadedAll = true;
        setupDevicesLoadingAll = false;
    }
    notificationsTableReset();
    notificationsSourcesChanged();
}

// Takes a setup and what hangs off it out of the lists. The order matters: rows that lead to other
// rows go after those they lead to, and the signal comes when the lists agree again.
void SettingsDialog::removeSetup(int id)
{
    // Backwards, because removing a gateway shifts those behind it, which have been visited
    // already.
    for (int i = setupGateways.items.size() - 1; i >= 0; --i) {
        SetupGateway *gateway = setupGateways.item(i);
        if (!gateway)
            continue;
        // A gateway knows its setup only through its setup device, so setupDevices has to stay
        // filled until this loop is done.
        SetupDevice *device = setupDevices.setupDeviceWithId(gateway->SetupDeviceId);
        if (!device || device->SetupId != id)
            continue;
        // Copied, as the gateway is gone after remove() and its id is still used around it.
        const int gatewayId = gateway->Id;
        for (SetupNode *node : setupNodes.setupNodesWithSetupGatewayId(gatewayId)) {
            if (!node)
                continue;
            const int nodeId = node->Id;
            // The ids are collected first, so that removing sensors does not disturb the list
            // being walked.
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
    // Collected while the setup's plant rows still exist; after their removal nothing links these
    // plants to it.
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
        // The rows of this setup are already gone, so a match belongs to another one. A plant held
        // by setups 1 and 2 survives the removal of setup 1.
        const bool elsewhere = setupPlants.firstWhere([plantId](SetupPlant const &p) { return p.PlantId == plantId; });
        if (!elsewhere) {
            plants.remove(plantId);
            // An edit still waiting would otherwise be written for a plant that is no longer held.
            plantsPendingUpdates.removeAll(plantId);
        }
    }
    setupModels.removeWhere([id](SetupModel const &m) { return m.SetupId == id; });
    for (Dashboard *dashboard : dashboards.dashboardsWithSetupId(id))
        if (dashboard)
            dashboards.remove(dashboard->Id);

    setupDevices.removeWhere([id](SetupDevice const &d) { return d.SetupId == id; });
    // Cleared before the setup is removed, since the pointer leads into that list.
    if (setupsCurrent && setupsCurrent->Id == id)
        setupsCurrent = nullptr;
    setups.remove(id);
    setupsPendingUpdates.removeAll(id);
    // Without this the setup would still count as loaded if its id came up again.
    loadedSetupIds.removeAll(id);
    setupsWidgetUpdate();
    emitLoaded(LoadedCause::SetupRemoved);
}

// Adds a created record once its element is read. The callback keeps references to the list and
// the row, so both must outlive the reading: the lists belong to the dialog, the rows to a static
// table.
template<class List, class Then>
void SettingsDialog::recordCreated(List &list, RecordReplies const &row, QString const &element, Then then)
{
    using Record = std::remove_reference_t<decltype(list.items.first())>;
    readRecord<Record>(element, [this, &list, &row, then = std::move(then)](Record &record) {
        list.add(record);
        (this->*row.refresh)();
        // Comes after the refresh, so that the new item can be found in the list and selected.
        then(record);
    });
}

// Drops a record from its list, its selection and its pending edits. current is null for a list
// without a selection, such as the permissions.
template<class List, class Record>
void SettingsDialog::recordRemoved(List &list, Record **current, RecordReplies const &row, int id)
{
    // The pointer leads into the list and must be cleared before the record goes.
    if (current && *current && (*current)->Id == id)
        *current = nullptr;
    list.remove(id);
    pendingList(row.kind).removeAll(id);
    // KindCount stands for no table of its own. A removed data mapping or integration also drops
    // the pending edits of its element table.
    if (row.tableKind != KindCount)
        pendingList(row.tableKind).removeAll(id);
    (this->*row.refresh)();
}

// One row for each record element: the names of its requests, its kinds, and what to do on
// creation, removal and acknowledgement. A new kind of record needs a row here for its replies to
// have an effect.
QList<SettingsDialog::RecordReplies> const &SettingsDialog::recordReplies()
{
    using D = SettingsDialog;
    using R = RecordReplies;
    // Built once and never changed, so references to its rows stay valid in callbacks that run
    // later.
    static const QList<RecordReplies> table = {
        {"User", "UsersPost", "UsersDeleteWithId", "UsersPut", true, KindUsers, KindCount,
         &D::usersListWidgetUpdate,
         [](D &d, R const &r, QString const &e, int) {
             d.recordCreated(d.users, r, e, [&d, &r](User const &user) {
                 // Shown once every server has answered the add: the page
                 // fetches the user from the central one.
                 if (d.m_currentPageWrite && d.m_currentPageWrite->open > 1) {
                     // open is counted down after a reply is read. If the central server answers
                     // first of two, open is still 2 and the selection waits for
                     // pageWriteSelectCreated(); if it answers last, open is 1 and the user is
                     // selected at once.
                     d.m_currentPageWrite->selectCreated = true;
                     return;
                 }
                 d.selectCreated(r, d.m_usersListWidget, d.m_usersSearchLineEdit, user.Id, user.Username,
                                 &D::usersItemClicked);
             });
         },
         [](D &d, R const &r, int id) { d.recordRemoved(d.users, &d.usersCurrent, r, id); }, nullptr},
        {"Permission", "PermissionsPostWithUserId", "PermissionsDeleteWithId", "PermissionsPut", true,
         KindPermissions, KindCount, &D::permissionsTableUpdate,
         [](D &d, R const &r, QString const &e, int) {
             d.recordCreated(d.permissions, r, e, [&d](Permission &permission) {
                 d.m_permissionsHeld.insert(permission.Id, permission.stream());
             });
         },
         [](D &d, R const &r, int id) { d.recordRemoved(d.permissions, static_cast<Permission **>(nullptr), r, id); },
         nullptr},
        // The notifications page keeps its own table and selection.
        {"Notification", "NotificationsPost", "NotificationsDeleteWithId", "NotificationsPut", false,
         KindNotifications, KindCount, &D::notificationsWidgetUpdate,
         [](D &d, R const &, QString const &e, int) {
             d.readRecord<Notification>(e, [&d](Notification &notification) { d.notificationsCreated(&notification); });
         },
         [](D &d, R const &, int id) { d.notificationsRemoved(id); },
         [](D &d) { d.notificationsWidgetUpdate(); }},
        {"DeviceCategory", "DeviceCategoriesPost", "DeviceCategoriesDeleteWithId", "DeviceCategoriesPut", true,
         KindDeviceCategories, KindCount, &D::deviceCategoriesWidgetUpdate,
         [](D &d, R const &r, QString const &e, int) {
             d.recordCreated(d.deviceCategories, r, e, [&d, &r](DeviceCategory const &category) {
                 d.selectCreated(r, d.m_deviceCategoriesListWidget, d.m_deviceCategoriesSearchLineEdit, category.Id,
                                 category.Name, &D::deviceCategoriesItemClicked);
             });
         },
         [](D &d, R const &r, int id) { d.recordRemoved(d.deviceCategories, &d.deviceCategoriesCurrent, r, id); },
         nullptr},
        {"DeviceType", "DeviceTypesPost", "DeviceTypesDeleteWithId", "DeviceTypesPut", true, KindDeviceTypes,
         KindCount, &D::deviceTypesWidgetUpdate,
         [](D &d, R const &r, QString const &e, int) {
             d.recordCreated(d.deviceTypes, r, e, [&d, &r](DeviceType const &type) {
                 d.selectCreated(r, d.m_deviceTypesListWidget, d.m_deviceTypesSearchLineEdit, type.Id, type.Name,
                                 &D::deviceTypesItemClicked);
             });
         },
         [](D &d, R const &r, int id) { d.recordRemoved(d.deviceTypes, &d.deviceTypesCurrent, r, id); }, nullptr},
        {"Channel", "ChannelsPostWithDeviceTypeId", "ChannelsDeleteWithId", "ChannelsPut", true, KindChannels,
         KindCount, &D::channelsWidgetUpdate,
         [](D &d, R const &r, QString const &e, int) {
             d.recordCreated(d.channels, r, e, [&d, &r](Channel const &channel) {
                 d.selectCreated(r, d.m_deviceChannelsListWidget, nullptr, channel.Id, channel.Name,
                                 &D::channelsItemClicked);
                 // The devices already held get the new channel too, without being read again.
                 d.devicesTakeTypeChannels();
             });
         },
         [](D &d, R const &r, int id) { d.recordRemoved(d.channels, &d.channelsCurrent, r, id); }, nullptr},
        {"Device", nullptr, nullptr, "DevicesPut", true, KindDevices, KindCount, nullptr, nullptr, nullptr, nullptr},
        {"PlantType", "PlantTypesPost", "PlantTypesDeleteWithId", "PlantTypesPut", true, KindPlantTypes, KindCount,
         &D::plantTypesWidgetUpdate,
         [](D &d, R const &r, QString const &e, int) {
             d.recordCreated(d.plantTypes, r, e, [&d, &r](PlantType const &type) {
                 // The label is put together as a text for the exact search in selectCreated();
                 // the name alone would not do.
                 d.selectCreated(r, d.m_plantTypesListWidget, d.m_plantTypesSearchLineEdit, type.Id,
                                 d.plantTypeLabel(type.CommonName, type.ScientificName), &D::plantTypesItemClicked);
             });
         },
         [](D &d, R const &r, int id) { d.recordRemoved(d.plantTypes, &d.plantTypesCurrent, r, id); }, nullptr},
        {"Plant", nullptr, nullptr, "PlantsPut", true, KindPlants, KindCount, nullptr, nullptr, nullptr, nullptr},
        // A removed setup takes what hangs off it along.
        {"Setup", "SetupsPost", "SetupsDeleteWithId", "SetupsPut", true, KindSetups, KindCount,
         &D::setupsWidgetUpdate,
         [](D &d, R const &r, QString const &e, int) {
             d.recordCreated(d.setups, r, e, [&d, &r](Setup const &setup) {
                 d.selectCreated(r, d.m_setupsListWidget, d.m_setupsSearchLineEdit, setup.Id, setup.Name,
                                 &D::setupsItemClicked);
                 // Sent last, when the new setup is in the list and selected.
                 d.emitLoaded(LoadedCause::SetupCreated);
             });
         },
         [](D &d, R const &, int id) { d.removeSetup(id); },
         [](D &d) { d.emitLoaded(LoadedCause::SetupAcknowledged); }},
        {"ParticleDevice", "ParticleDevicesPost", "ParticleDevicesDeleteWithId", "ParticleDevicesPut", true,
         KindParticleDevices, KindCount, &D::particleDevicesWidgetUpdate,
         [](D &d, R const &r, QString const &e, int) {
             d.recordCreated(d.particleDevices, r, e, [&d, &r](ParticleDevice const &device) {
                 d.selectCreated(r, d.m_particleDevicesListWidget, d.m_particleDevicesSearchLineEdit, device.Id,
                                 device.Identifier, &D::particleDevicesItemClicked);
             });
         },
         [](D &d, R const &r, int id) { d.recordRemoved(d.particleDevices, &d.particleDevicesCurrent, r, id); },
         nullptr},
        // A created mapping may be a duplicate that takes its source's table.
        {"DataMapping", "DataMappingsPost", "DataMappingsDeleteWithId", "DataMappingsPut", true, KindDataMappings,
         KindDataMappingElements, &D::dataMappingWidgetUpdate, [](D &d, R const &, QString const &, int) { d.dataMappingCreated(); },
         [](D &d, R const &r, int id) { d.recordRemoved(d.dataMappings, &d.dataMappingCurrent, r, id); }, nullptr},
        // Integrations are of eight kinds: the list parses the element itself.
        {"Integration", "IntegrationsPost", "IntegrationsDeleteWithId", "IntegrationsPut", true, KindIntegrations,
         KindIntegrationElements, &D::integrationsWidgetUpdate,
         [](D &d, R const &, QString const &e, int id) {
             // A reply repeated for an id already held adds nothing.
             const auto taken = [&d, id] {
                 d.integrationsWidgetUpdate();
                 d.integrationsCreated(id);
             };
             // Checked before the element is parsed, because parsing adds to the list directly.
             if (d.integrations.exists(id)) {
                 taken();
                 return;
             }
             // The callback also comes when the load is being given up; the page is then left
             // alone.
             d.parseChild(d.integrations, e, [&d, taken](bool) {
                 if (!d.m_loadReadStopping)
                     taken();
             });
         },
         [](D &d, R const &r, int id) { d.recordRemoved(d.integrations, &d.integrationsCurrent, r, id); }, nullptr},
    };
    return table;
}

// Finds the row by the element's name and the action by the request around it. For a page write it
// marks the confirmation first, as pageWriteEnded() treats a write with neither mark as unknown.
void SettingsDialog::parseRecordReplies(QString const &name, QXmlStreamAttributes const &attributes)
{
    for (RecordReplies const &row : recordReplies()) {
        if (name != QLatin1String(row.element))
            continue;
        // Device and Plant have no request names for creation and removal. Both flags stay false
        // for them, which keeps their null functions from being called.
        const bool creation = row.post && pathHas(row.post);
        const bool removal = row.remove && pathHas(row.remove);
        // The acknowledgement itself may refuse: nothing is added or removed.
        if ((creation || removal) && attributes.value(QLatin1String("Error")).toInt() != 0) {
            pageWriteRefusedInReply(attributes);
            return;
        }
        if (m_currentPageWrite && m_currentPageWrite->kind == row.kind) {
            if (creation && m_currentPageWrite->write == ServiceCall::Write::Add) {
                m_currentPageWrite->confirmed = true;
                // Ends here for a server other than the central one: its Id is not the one the
                // list knows the record by.
                if (m_currentPageWrite->servers > 1 && !pageWriteAddTaken(attributes))
                    return;
                m_currentPageWrite->createdId = idOf(attributes);
            }
            // A reply that names another Id confirms nothing, and the write then ends as unknown.
            if (removal && m_currentPageWrite->id == idOf(attributes)) {
                m_currentPageWrite->confirmed = true;
                // Taken out once every server has answered.
                if (m_currentPageWrite->servers > 1) {
                    // Only marked here; pageWriteSplitEnded() takes the record out if the central
                    // server confirmed.
                    m_currentPageWrite->serverConfirmed[m_currentPageWriteServer] = true;
                    return;
                }
            }
        }
        if (creation)
            row.created(*this, row, name, idOf(attributes));
        if (removal)
            row.removed(*this, row, idOf(attributes));
        // An edit is acknowledged under "UsersPut" or, for rows that allow it, "UsersPutWithId".
        if (pathHas(row.put) || (row.putWithId && onPath(QLatin1String(row.put) + QLatin1String("WithId")))) {
            acknowledge(row.kind, attributes);
            if (row.acknowledged)
                row.acknowledged(*this);
        }
        return;
    }
}

// Called as each element opens. Errors and answers to writes are handled first, then the lists;
// false ends the reading. Most branches only start the reading of an element, and what depends on
// its content belongs in their callbacks.
bool SettingsDialog::parseElement(QString name, QXmlStreamAttributes attributes)
{
    // A load read ended while a box of its own was open: nothing more of it.
    if (m_loadReadAbandoned)
        return false;
    // Depth 2 is the request's own element below the root. -1 marks a missing Id, which idOf()
    // alone would turn into 0.
    if (elementPath.size() == 2)
        m_wrapperId = attributes.hasAttribute(QLatin1String("Id")) ? idOf(attributes) : -1;
    // Only the root and the request's element are looked at, so records deeper down do not set the
    // mark.
    if (elementPath.size() <= 2)
        shownRecordsNote(name);
    if (name == QLatin1String("Error"))
        showServiceError(attributes);
    if (name == QLatin1String("Debug"))
        qDebug() << "SettingsDialog::parseElement - Debug - Message:" << attribute(attributes, "Message") << "@"
                 << attribute(attributes, "Path");
    // A reply read again that did not arrive whole brings nothing: no
    // record, list or table is taken from what a cut or refused reply left.
    if (!m_parsingWhole && elementPath.size() > 1
        && (elementPath.at(1).endsWith(QLatin1String("Get")) || elementPath.at(1).contains(QLatin1String("GetWith"))))
        return true;

    // A fetched user or notification is read before the record replies of
    // its element.
    if (name == QLatin1String("User") && pathHas("UsersGetWithId")) {
        readRecord<User>(name, [this](User &user) {
            // A user with edits on their way keeps them.
            User *held = users.userWithId(user.Id);
            // A user removed since the request left is not held any more and is not added again.
            if (held && !editKept(KindUsers, user.Id))
                *held = user;
            usersItemDisplay();
        });
    }
    parseNotificationElement(name);
    parseRecordReplies(name, attributes);

    // Users, permission types and permissions
    if (name == QLatin1String("Users") && pathHas("UsersGet")) {
        // The selection points into the list about to be reloaded, so it is cleared first. The
        // other lists with a current record do the same.
        usersCurrent = nullptr;
        reloadKeepingPending(users, KindUsers, name);
    }
    if (name == QLatin1String("PermissionTypes") && pathHas("PermissionTypesGet")) {
        // These types are emptied and read afresh, without regard to pending edits. The same goes
        // for the channel data types, the transformation types and the models.
        permissionTypes.clear();
        parseChild(permissionTypes, name, {});
    }
    if (name == QLatin1String("Permissions") && pathHas("PermissionsGet")) {
        // Waits for the callback, as permissionsHoldAll() needs the permissions that are just
        // being read.
        reloadKeepingPending(permissions, KindPermissions, name, true, [this](bool) { permissionsHoldAll(); });
    }

    // Catalogue collections without a page of their own here
    if (name == QLatin1String("ChannelDataTypes") && pathHas("ChannelDataTypesGet")) {
        channelDataTypes.clear();
        parseChild(channelDataTypes, name, {});
    }
    if (name == QLatin1String("DeviceTransformationTypes") && pathHas("DeviceTransformationTypesGet")) {
        deviceTransformationTypes.clear();
        parseChild(deviceTransformationTypes, name, {});
    }

    // Device categories, device types and channels
    if (name == QLatin1String("DeviceCategories") && pathHas("DeviceCategoriesGet")) {
        deviceCategoriesCurrent = nullptr;
        reloadKeepingPending(deviceCategories, KindDeviceCategories, name, true,
                             [this](bool) { deviceCategoriesWidgetUpdate(); });
    }
    if (name == QLatin1String("DeviceTypes") && pathHas("DeviceTypesGet")) {
        deviceTypesCurrent = nullptr;
        reloadKeepingPending(deviceTypes, KindDeviceTypes, name);
    }
    if (name == QLatin1String("Channels") && pathHas("ChannelsGet")) {
        channelsCurrent = nullptr;
        // Devices read before the channels got none from them, so they take them now.
        reloadKeepingPending(channels, KindChannels, name, true, [this](bool) { devicesTakeTypeChannels(); });
    }

    // Devices and what belongs to a setup
    if (name == QLatin1String("Devices") && pathHas("DevicesGet")) {
        reloadKeepingPending(devices, KindDevices, name, false, [this](bool) { devicesParsed(); });
    }
    if (name == QLatin1String("CombinedDeviceChannels") && pathHas("CombinedDeviceChannelsGet")) {
        readSetupList(combinedDeviceChannels, QStringLiteral("CombinedDeviceChannels"), name, true);
    }
    if (name == QLatin1String("DeviceTransformations") && pathHas("DeviceTransformationsGet"))
    {
        // Held records stay as they are; one removed since the read left is
        // not brought back.
        const quint64 sentAt = m_parsingSentAt;
        // If the request left at 5 and transformation 30 was removed at 7, the reply may still
        // contain it, and it is taken out again here.
        parseChild(deviceTransformations, name, [this, sentAt](bool) {
            for (int id : writeLedger.removedSince(QStringLiteral("DeviceTransformations"), sentAt))
                deviceTransformations.remove(id);
        });
    }
    if (name == QLatin1String("Models") && pathHas("ModelsGet")) {
        models.clear();
        parseChild(models, name, {});
    }

    // Plant types and plants
    if (name == QLatin1String("PlantTypes") && pathHas("PlantTypesGet")) {
        plantTypesCurrent = nullptr;
        reloadKeepingPending(plantTypes, KindPlantTypes, name);
    }
    if (name == QLatin1String("Plants") && pathHas("PlantsGet"))
        reloadKeepingPending(plants, KindPlants, name, false);

    // Setups
    if (name == QLatin1String("Setups") && pathHas("SetupsGet")) {
        setupsCurrent = nullptr;
        reloadKeepingPending(setups, KindSetups, name, true, [this](bool) { setupsWidgetUpdate(); });
    }
    if (name == QLatin1String("SetupDevices") && pathHas("SetupDevicesGet")) {
        // The setup devices have a follow-up because the notifications table and the loaded flags
        // depend on them.
        readSetupList(setupDevices, QStringLiteral("SetupDevices"), name, false,
                      [this](bool) { setupDevicesParsed(); });
    }
    if (name == QLatin1String("SetupPlants") && pathHas("SetupPlantsGet"))
        readSetupList(setupPlants, QStringLiteral("SetupPlants"), name, false);
    // Links may come for one setup at a time, so they are merged; emptying the list would lose
    // those of the other setups.
    if (name == QLatin1String("SetupPlantDevices") && pathHas("SetupPlantDevicesGet"))
        mergeLinksAgainstLedger(setupPlantDevices, QStringLiteral("SetupPlantDevices"), name);
    if (name == QLatin1String("SetupGateways") && pathHas("SetupGatewaysGet"))
        mergeLinksAgainstLedger(setupGateways, QStringLiteral("SetupGateways"), name);
    if (name == QLatin1String("SetupNodes") && pathHas("SetupNodesGet"))
        mergeLinksAgainstLedger(setupNodes, QStringLiteral("SetupNodes"), name);
    if (name == QLatin1String("SetupSensors") && pathHas("SetupSensorsGet"))
        mergeLinksAgainstLedger(setupSensors, QStringLiteral("SetupSensors"), name);
    if (name == QLatin1String("SetupGatewaySensors") && pathHas("SetupGatewaySensorsGet"))
        mergeLinksAgainstLedger(setupGatewaySensors, QStringLiteral("SetupGatewaySensors"), name);
    if (name == QLatin1String("SetupModels") && pathHas("SetupModelsGet"))
        mergeLinksAgainstLedger(setupModels, QStringLiteral("SetupModels"), name);

    // Particle devices, data mappings, integrations
    parseLiveElement(name, attributes);

    // Dashboards
    // A tile or dashboard removed since the read left is not brought back.
    if (name == QLatin1String("DashboardItems") && pathHas("DashboardItemsGet")) {
        const quint64 sentAt = m_parsingSentAt;
        parseChild(dashboardItems, name, [this, sentAt](bool) {
            for (int id : writeLedger.removedSince(QStringLiteral("DashboardItems"), sentAt))
                if (dashboardItems.dashboardItemWithId(id))
                    dashboardItems.remove(id);
        });
    }
    if (name == QLatin1String("Dashboards") && pathHas("DashboardsGet")) {
        // One saved, being saved or still to be saved since the read left
        // keeps its name and rows; the next save carries them.
        const quint64 sentAt = m_parsingSentAt;
        // Set only while this list is read and cleared in the callback, so that a later read does
        // not keep outdated copies.
        dashboards.kept = writeLedger.heldAgainst(QStringLiteral("Dashboards"), sentAt);
        parseChild(dashboards, name, [this, sentAt](bool) {
            dashboards.kept.clear();
            for (int id : writeLedger.removedSince(QStringLiteral("Dashboards"), sentAt))
                if (dashboards.dashboardWithId(id))
                    dashboards.remove(id);
        });
    }
    return true;
}

// Called as each element closes. Like parseElement(), it returns false once the load was given up.
bool SettingsDialog::parseEndElement(QString name, QXmlStreamAttributes attributes)
{
    Q_UNUSED(attributes)
    if (m_loadReadAbandoned)
        return false;
    // Also brings the page buttons into line, as permissionsTableUpdate() ends in dialogUpdate().
    if (name == QLatin1String("Permissions"))
        permissionsTableUpdate();
    if (name == QLatin1String("QuorvaneReply") && initialLoading && m_parsingCatalogue) {
        // The signal goes out while initialLoading is still true, so a directly connected slot can
        // still see that this is the first load.
        emitLoaded(LoadedCause::Catalogue);
        initialLoading = false;
    }
    if (name == QLatin1String("LogItems"))
        particleLogItemsEnded();
    return true;
}

// The resources whose records the navigation tree shows or builds from.
void SettingsDialog::shownRecordsNote(QString const &wrapper)
{
    static const char *const shown[] = {"Channels", "CombinedDeviceChannels", "DeviceCategories", "DeviceTypes",
                                        "Devices", "DeviceTransformations", "Plants", "PlantTypes", "Setup",
                                        "Dashboard", "Models"};
    // Compared by beginning, so "Setup" also covers SetupDevices and SetupPlants, and "Dashboard"
    // covers DashboardItems. Requests that write these records match too.
    for (const char *resource : shown)
        if (wrapper.startsWith(QLatin1String(resource))) {
            m_shownRecordsTouched = true;
            return;
        }
}

// Turns the marks made since the last call into a single signal, however many elements set them.
void SettingsDialog::shownRecordsTell()
{
    if (!m_shownRecordsTouched)
        return;
    // Cleared before the signal, so that a mark set by a slot is kept for the next call.
    m_shownRecordsTouched = false;
    emit shownRecordsChanged();
}
