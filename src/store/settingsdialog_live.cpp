/*
 * Applies the elements of replies about particle devices, data mappings, integrations,
 * notifications and the device log to the records the dialog holds. An element's name and the
 * request element around it decide what happens: a list reply reloads a whole collection, a reply
 * for one id changes fields of the record already there. A reload remembers the current record by
 * id, sets unsaved edits aside and puts both back in a callback that runs once the list has been
 * read. The write ledger and the time the request left settle which side wins. pendingLiveObject()
 * leads back from a kind and an id to the record or element table.
 */
#include "settingsdialog.h"

#include "integrationkinds.h"

#include <QBuffer>
#include <QHeaderView>
#include <QListWidget>

namespace {
// Matches whole seconds only, such as "2024-05-01 13:45:10"; a text of another shape gives an
// invalid QDateTime, not an error.
const QString stampFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
}

// The tests stand side by side rather than in an else chain, so an element passes through each of
// them and the helper parsers called between see it as well.
void SettingsDialog::parseLiveElement(QString const &name, QXmlStreamAttributes const &attributes)
{
    // A missing or non-numeric Id becomes 0. The branches that use it test hasAttribute() first,
    // so 0 is not looked up by mistake.
    const int id = attributes.value(QLatin1String("Id")).toString().toInt();

    // Particle devices
    if (name == QLatin1String("ParticleDevices") && pathHas("ParticleDevicesGet")
        && !pathHas("ParticleDevicesGetWithId")) {
        // Only the id is carried across the reload, because the record behind the pointer may be
        // replaced; -1 stands for no current device.
        const int currentId = particleDevicesCurrent ? particleDevicesCurrent->Id : -1;
        // Cleared before the reload starts, so that nothing running before the callback follows
        // the old pointer.
        particleDevicesCurrent = nullptr;
        reloadKeepingPending(particleDevices, KindParticleDevices, name, true, [this, currentId](bool) {
            particleDevicesCurrent = particleDevices.particleDeviceWithId(currentId);
            particleDevicesWidgetUpdate();
        });
    }
    if (name == QLatin1String("ParticleDevice") && pathHas("ParticleDevicesGetWithId")
        && attributes.hasAttribute(QLatin1String("Id")) && attributes.hasAttribute(QLatin1String("LastContact"))) {
        if (ParticleDevice *device = particleDevices.particleDeviceWithId(id)) {
            device->LastContact = QDateTime::fromString(attributes.value(QLatin1String("LastContact")).toString(), stampFormat);
            // The configuration is taken from the first reply only. Later replies for the device
            // refresh LastContact and leave the text in memory as it is.
            if (!device->configurationLoaded) {
                device->Configuration = xmlStringToString(attributes.value(QLatin1String("Configuration")).toString());
                device->configurationLoaded = true;
                // Only the configuration button learns of it: showing the
                // device afresh would empty a command being typed.
                if (device == particleDevicesCurrent)
                    particleDevicesConfigurationUpdate();
            }
            particleDevicesLastContactUpdate();
        }
    }
    if (pathHas("ParticleDeviceCommandPostWithId")) {
        // The log is asked for only when the selected row names a device still in the list; the
        // row's text is the identifier used for the lookup.
        QListWidgetItem *item = m_particleDevicesListWidget->currentItem();
        if (item && particleDevices.particleDeviceWithIdentifier(item->text()))
            particleDevicesLogRequest();
    }
    parseParticleLogElement(name, attributes);

    // Data mappings
    if (name == QLatin1String("DataMappings") && pathHas("DataMappingsGet") && !pathHas("DataMappingsGetWithId")) {
        // As for the particle devices: the id outlives the reload, the pointer need not.
        const int currentId = dataMappingCurrent ? dataMappingCurrent->Id : -1;
        // The element tables fetched so far come with no list reply: keep them.
        QList<QPair<int, DataMappingElements>> tables;
        // Each table is paired with its mapping's id, not its position, since the new list may be
        // ordered differently or lack the mapping.
        for (int i = 0; i < dataMappings.items.size(); ++i)
            if (DataMapping *mapping = dataMappings.dataMapping(i))
                tables.append(qMakePair(mapping->Id, mapping->elements));
        dataMappingCurrent = nullptr;
        reloadKeepingPending(dataMappings, KindDataMappings, name, true, [this, currentId, tables](bool whole) {
            dataMappingCurrent = dataMappings.dataMappingWithId(currentId);
            for (auto const &table : qAsConst(tables))
                if (DataMapping *mapping = dataMappings.dataMappingWithId(table.first))
                    mapping->elements = table.second;
            // Only a list read to its end proves that a mapping is gone. The loop walks a copy, so
            // forgetPending() may change the pending list meanwhile.
            if (whole)
                for (int pendingId : QList<int>(dataMappingElementsPendingUpdates))
                    if (!dataMappings.dataMappingWithId(pendingId))
                        forgetPending(KindDataMappingElements, pendingId);
            dataMappingWidgetUpdate();
        });
    }
    if (name == QLatin1String("DataMapping") && pathHas("DataMappingsGetWithId")
        && attributes.hasAttribute(QLatin1String("Id")) && attributes.hasAttribute(QLatin1String("LastContact"))
        && attributes.hasAttribute(QLatin1String("LastData"))) {
        // A mapping that is not in the list is passed over; this reply adds no records.
        if (DataMapping *mapping = dataMappings.dataMappingWithId(id)) {
            mapping->LastContact = QDateTime::fromString(attributes.value(QLatin1String("LastContact")).toString(), stampFormat);
            mapping->LastData = xmlStringToString(attributes.value(QLatin1String("LastData")).toString());
            dataMappingLastContactAndDataUpdate();
        }
    }
    parseDataMappingTable(name, attributes);
    if (name == QLatin1String("DataMappingElementsPutWithId"))
        acknowledge(KindDataMappingElements, attributes);

    // Integrations
    if (name == QLatin1String("Integrations") && pathHas("IntegrationsGet") && !pathHas("IntegrationsGetWithId")) {
        const int currentId = integrationsCurrent ? integrationsCurrent->Id : -1;
        integrationsCurrent = nullptr;
        integrationsReloadKeepingPending(name, [this, currentId](bool) {
            integrationsCurrent = integrations.integrationWithId(currentId);
            integrationsWidgetUpdate();
        });
    }
    if (name == QLatin1String("Integration") && pathHas("IntegrationsGetWithId")
        && attributes.hasAttribute(QLatin1String("Id")) && attributes.hasAttribute(QLatin1String("LastTriggered"))) {
        if (Integration *integration = integrations.integrationWithId(id))
            integration->LastTriggered =
                QDateTime::fromString(attributes.value(QLatin1String("LastTriggered")).toString(), stampFormat);
        integrationsLastTriggeredUpdate();
    }
    // The element edit of the integrations page: its dialog runs after
    // this parse (settingsdialog_elements.cpp).
    parseIntegrationTable(name, attributes);
    if (name == QLatin1String("IntegrationElementsPutWithId"))
        acknowledge(KindIntegrationElements, attributes);
}

// Moves the records to be kept out of the list, parses the reply into the emptied list and merges
// them back by id. The callback `then` comes last, so it sees the merged list, and learns whether
// the reply was read to its end.
void SettingsDialog::integrationsReloadKeepingPending(QString const &element, ListRead then)
{
    // As reloadKeepingPending(): an integration whose fields or element
    // table the reply may not have seen stays as edited.
    struct Kept
    {
        // Owns its records from takeAt() until they go back into the list.
        QHash<int, Integration *> records;
        ~Kept() { qDeleteAll(records); }
    };
    // Shared because the callback holding it must be copyable; if that callback is destroyed
    // without having run, the destructor still frees the records.
    auto kept = std::make_shared<Kept>();
    // Runs backwards, so that takeAt() does not shift the positions still to be visited. Of two
    // records with one id only the later is taken: a second insert would overwrite the first
    // pointer and leak it.
    for (int i = integrations.integrationList.size() - 1; i >= 0; --i) {
        const int id = integrations.integrationList.at(i)->Id;
        if ((editKept(KindIntegrations, id) || editKept(KindIntegrationElements, id)) && !kept->records.contains(id))
            kept->records.insert(id, integrations.integrationList.takeAt(i));
    }
    integrations.clear();
    // Copied now, because the callback may run after m_parsingSentAt has been set anew for
    // something else.
    const quint64 sentAt = m_parsingSentAt;
    parseChild(integrations, element, [this, kept, sentAt, then](bool whole) {
        for (int i = 0; i < integrations.integrationList.size(); ++i) {
            Integration *fresh = integrations.integrationList.at(i);
            // take() also removes the record from the kept ones, so a second fresh record with the
            // same id finds nothing and stays as it was read.
            if (Integration *local = kept->records.take(fresh->Id)) {
                integrations.integrationList[i] = local;
                delete fresh;
            }
        }
        // Written or being removed since the read left: the reply cannot
        // have seen it. A list read halfway lacks it too.
        const QString collection = ledgerCollection(KindIntegrations);
        // What is left here has no counterpart in the reply. A record that is appended passes back
        // to the list, so it is erased from the hash without being deleted.
        for (auto it = kept->records.begin(); it != kept->records.end();) {
            if (!whole || writeLedger.keepsCopy(collection, it.key(), sentAt)
                || writeLedger.undecided(collection, it.key(), sentAt)) {
                integrations.integrationList.append(it.value());
                it = kept->records.erase(it);
            } else {
                ++it;
            }
        }
        // Removed since the read left: the reply brings it back in vain.
        for (int id : writeLedger.removedSince(collection, sentAt))
            if (integrations.exists(id))
                integrations.remove(id);
        // Gone from the service: nothing is left to write.
        qDeleteAll(kept->records);
        // The hash still holds the pointers just deleted; without this the destructor of Kept
        // would delete them a second time.
        kept->records.clear();
        if (whole)
            for (int kind : {int(KindIntegrations), int(KindIntegrationElements)})
                for (int id : QList<int>(pendingList(kind)))
                    if (!integrations.exists(id))
                        forgetPending(kind, id);
        if (then)
            then(whole);
    });
}

void SettingsDialog::parseNotificationElement(QString const &name)
{
    if (name == QLatin1String("Notifications") && pathHas("NotificationsGet")) {
        notificationsCurrent = nullptr;
        // The sorting proxy would sort again at every added row: it takes
        // the table back once the whole list is in.
        notificationsSortFilterProxyModel.setSourceModel(nullptr);
        // A rule with an edit the reply may not have seen keeps the edit, as
        // in every other reload; one gone from the service leaves nothing to
        // write.
        QHash<int, QByteArray> kept;
        // The edits are kept as text, not as pointers, because clear() below empties the model
        // that holds the rules.
        for (int keptId : editsKept(KindNotifications))
            if (Notification *rule = notifications.notificationWithId(keptId))
                kept.insert(keptId, rule->stream().toUtf8());
        notifications.clear();
        const quint64 sentAt = m_parsingSentAt;
        parseChild(notifications, name, [this, kept, sentAt](bool whole) {
            // Removed since the read left: the reply brings it back in vain.
            for (int gone : writeLedger.removedSince(ledgerCollection(KindNotifications), sentAt))
                if (notifications.exists(gone))
                    notifications.remove(gone);
            // Removals come first: with a list read whole, a kept rule that was removed meanwhile
            // no longer exists here and is not put back. A text that does not parse again is
            // skipped, and the rule stays as the reply gave it.
            for (int keptId : kept.keys()) {
                QByteArray text = kept.value(keptId);
                QBuffer buffer(&text);
                Notification local;
                if (!buffer.open(QIODevice::ReadOnly) || !local.parse(&buffer))
                    continue;
                if (notifications.exists(keptId))
                    notifications.replace(&local);
                // A list read halfway lacks it: the edit stays.
                else if (!whole)
                    notifications.add(&local);
            }
            if (whole)
                for (int pendingId : QList<int>(notificationsPendingUpdates))
                    if (!notifications.exists(pendingId))
                        forgetPending(KindNotifications, pendingId);
            // The proxy gets its source back only after the last change, so it sorts once.
            notificationsSortFilterProxyModel.setSourceModel(&notifications);
            m_notificationsTableView->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
        });
    }
    if (name == QLatin1String("Notification") && pathHas("NotificationsGetWithId")) {
        readRecord<Notification>(name, [this](Notification &notification) { notificationsFetched(&notification); });
    }
}

void SettingsDialog::parseParticleLogElement(QString const &name, QXmlStreamAttributes const &attributes)
{
    if (name != QLatin1String("LogItem") || !pathHas("ParticleDeviceLogGetWithId"))
        return;
    // Stamps are read as in every other log: the digits count milliseconds.
    // This log's whole-second stamps come without a fraction.
    LogItem item;
    // An item that cannot be read is left out; the rest of the reply goes on.
    if (!LogItem::fromReply(attributes, &item))
        return;
    QStringView const stamp = attributes.value(QLatin1String("DateTime"));
    // 19 is the length of "yyyy-MM-dd hh:mm:ss": ten characters of date, a space and eight of
    // time. Only a stamp of that length is tried again.
    if (!item.DateTime.isValid() && stamp.size() == 19)
        item.DateTime = LogItem::replyDateTime(stamp, LogItem::Fraction::SecondFraction);
    // Device id and time together identify a line, so a log fetched again adds only what is new.
    if (particleDeviceLog.logItem(item.DeviceId, item.DateTime))
        return;
    particleDeviceLog.add(item.DeviceId, item.DateTime, item.Type, item.Message);
    particleDeviceLogChanged = true;
}

void SettingsDialog::particleLogItemsEnded()
{
    // One rebuild of the log view per reply, not per item.
    if (!pathHas("ParticleDeviceLogGetWithId") || !particleDeviceLogChanged)
        return;
    particleDeviceLogModel.setLog(&particleDeviceLog);
    // Reset here, so that a later reply without new lines does not rebuild the view.
    particleDeviceLogChanged = false;
}

// Returns a pointer into the dialog's own collections, or null when the record is gone or the kind
// is not handled here. For the two element kinds the id is that of the mapping or integration that
// owns the table.
Xml *SettingsDialog::pendingLiveObject(int kind, int id)
{
    switch (kind) {
    case KindNotifications: return notifications.notificationWithId(id);
    case KindDataMappings: return dataMappings.dataMappingWithId(id);
    case KindDataMappingElements: {
        DataMapping *mapping = dataMappings.dataMappingWithId(id);
        return mapping ? &mapping->elements : nullptr;
    }
    case KindIntegrations: return integrations.integrationWithId(id);
    case KindIntegrationElements: {
        Xml *table = nullptr;
        // The lambda is generic because the visited kinds may differ in type; the table stays null
        // if the visitor does not call it.
        visitIntegrationKind(integrations.integrationWithId(id), [&table](auto &kind) { table = &kind.elements; });
        return table;
    }
    default: return nullptr;
    }
}
