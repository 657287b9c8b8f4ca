#include "setupconfiguredialog.h"

#include "prompt.h"
#include "settingsdialog.h"
#include "setupreplyframe.h"
#include "setuprequestsender.h"

#include <QBuffer>
#include <QLabel>
#include <QDebug>
#include <QNetworkReply>
#include <QTreeWidgetItem>

namespace {

// An absent or non-numeric value counts as 0.
int intAttribute(QXmlStreamAttributes const &attributes, QString const &name)
{
    return attributes.value(name).toString().toInt();
}

QDateTime dateTimeAttribute(QXmlStreamAttributes const &attributes, QString const &name)
{
    return QDateTime::fromString(attributes.value(name).toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

template<class Record>
int indexOfRecord(QList<Record *> const &records, Record *record)
{
    return record ? records.indexOf(record) : -1;
}

}

QString SetupConfigureDialog::stream()
{
    return QString();
}

bool SetupConfigureDialog::parseEndElement(QString, QXmlStreamAttributes)
{
    return true;
}

void SetupConfigureDialog::sslErrors(QNetworkReply *, QList<QSslError> const &errors)
{
    // None is ignored: the reply ends without an HTTP status.
    if (!errors.isEmpty())
        qDebug() << "SetupConfigureDialog::sslErrors - SSL errors encountered.";
}

void SetupConfigureDialog::networkReply(SetupRequestSender::Reply const &reply)
{
    if (!reply.hasStatus) {
        qDebug() << "SetupConfigureDialog::networkReply - could not get HTTP status code";
        return;
    }
    m_replyKey = reply.key;
    m_replyNewest = reply.newest;
    parseReply(reply.body);
    m_replyKey.clear();
    m_replyNewest = true;
}

QString SetupConfigureDialog::recordKey(char const *resource, int id)
{
    return QStringLiteral("PUT %1 %2").arg(QLatin1String(resource)).arg(id);
}

void SetupConfigureDialog::sendRecordPut(QString const &key, QString const &path, QString const &parameters,
                                         QByteArray const &body)
{
    m_sender->sendInOrder("PUT", path, parameters, body, key);
}

bool SetupConfigureDialog::replyPutAnswered(char const *resource, QXmlStreamAttributes const &attributes)
{
    QString const key = recordKey(resource, intAttribute(attributes, QStringLiteral("Id")));
    if (intAttribute(attributes, QStringLiteral("Error")) != 0) {
        m_unsavedKeys.insert(key);
        unsavedMarkersUpdate();
        if (!m_reportedKeys.contains(key)) {
            m_reportedKeys.insert(key);
            Prompt::critical(this, QStringLiteral("Change not saved"),
                             QStringLiteral("The service did not store the change of %1 %2; the edit is kept here.")
                                 .arg(QLatin1String(resource))
                                 .arg(intAttribute(attributes, QStringLiteral("Id"))));
        }
        return false;
    }
    // Replayed bodies carry no key: they count as the newest.
    if (!m_replyKey.isEmpty() && (m_replyKey != key || !m_replyNewest))
        return false;
    if (m_unsavedKeys.remove(key))
        unsavedMarkersUpdate();
    return true;
}

template<class List>
void SetupConfigureDialog::replyReread(List *list, QString const &element, QXmlStreamAttributes const &attributes,
                                       std::function<void(int)> const &refill)
{
    int const id = intAttribute(attributes, QStringLiteral("Id"));
    auto *stored = list->withId(id);
    if (!stored)
        return;
    // Read into a copy first: a record cut off in the reply changes nothing.
    auto copy = *stored;
    QIODevice *whole = extract(element);
    if (!whole || !copy.parse(whole))
        return;
    *stored = copy;
    refill(id);
}

void SetupConfigureDialog::showUnsaved(QLabel *label, QStringList const &keys)
{
    m_unsavedLabels.insert(label, qMakePair(label->text(), keys));
    unsavedMarkersUpdate();
}

void SetupConfigureDialog::unsavedMarkersUpdate()
{
    for (auto it = m_unsavedLabels.constBegin(); it != m_unsavedLabels.constEnd(); ++it) {
        bool unsaved = false;
        for (QString const &key : it.value().second)
            unsaved = unsaved || m_unsavedKeys.contains(key);
        it.key()->setText(unsaved ? it.value().first + QStringLiteral(" (not saved)") : it.value().first);
        it.key()->setStyleSheet(unsaved ? QStringLiteral("color: red;") : QString());
    }
}

void SetupConfigureDialog::parseReplies(QList<QByteArray> const &bodies)
{
    for (QByteArray const &body : bodies) {
        SetupRequestSender::Reply reply;
        reply.hasStatus = true;
        reply.body = body;
        m_sender->deliver(reply);
    }
}

void SetupConfigureDialog::parseReply(QByteArray const &body)
{
    SetupReplyFrame::parseBody(this, body, "SetupConfigureDialog");
}

bool SetupConfigureDialog::wrapperOpen(QString const &wrapper) const
{
    return elementPath.contains(wrapper);
}

template<class List, class Record>
void SetupConfigureDialog::replyLinkAdded(List *list, QList<QTreeWidgetItem *> const &items,
                                          QList<Record *> const &records, QString const &element)
{
    Record record;
    QIODevice *whole = extract(element);
    if (!whole || !record.parse(whole))
        return;  // cut off inside the record: nothing is added
    Record *stored = list->add(record);
    treeWidgetUpdate();
    int const position = indexOfRecord(records, stored);
    if (position < 0)
        return;
    if (QTreeWidgetItem *parent = items.at(position)->parent()) {
        m_treeWidget->setCurrentItem(parent);
        parent->setExpanded(true);
    }
}

template<class List, class Record>
void SetupConfigureDialog::replyLinkDates(List *list, QList<QTreeWidgetItem *> const &items,
                                          QList<Record *> const &records, QXmlStreamAttributes const &attributes)
{
    if (intAttribute(attributes, QStringLiteral("Error")) != 0)
        return;
    Record *link = list->withId(intAttribute(attributes, QStringLiteral("Id")));
    if (!link)
        return;
    link->AttachedDateTime = dateTimeAttribute(attributes, QStringLiteral("AttachedDateTime"));
    link->DetachedDateTime = dateTimeAttribute(attributes, QStringLiteral("DetachedDateTime"));
    int const position = indexOfRecord(records, link);
    if (position >= 0)
        treeWidgetItemUpdateDateTimeRange(items.at(position), link->AttachedDateTime, link->DetachedDateTime);
}

void SetupConfigureDialog::treeWidgetForgetItem(QTreeWidgetItem *item)
{
    for (int i = 0; i < item->childCount(); ++i)
        treeWidgetForgetItem(item->child(i));
    auto forget = [item](QList<QTreeWidgetItem *> &items, auto &records) {
        int const position = items.indexOf(item);
        if (position >= 0) {
            items.removeAt(position);
            records.removeAt(position);
        }
    };
    forget(m_setupDeviceItems, m_itemSetupDevices);
    forget(m_setupPlantItems, m_itemSetupPlants);
    forget(m_setupPlantDeviceItems, m_itemSetupPlantDevices);
    forget(m_setupGatewayItems, m_itemSetupGateways);
    forget(m_setupGatewaySensorItems, m_itemSetupGatewaySensors);
    forget(m_setupNodeItems, m_itemSetupNodes);
    forget(m_setupSensorItems, m_itemSetupSensors);
    forget(m_setupModelItems, m_itemSetupModels);
    m_deviceCategoryItems.removeAll(item);
}

void SetupConfigureDialog::treeWidgetRemoveItem(QTreeWidgetItem *item)
{
    if (!item)
        return;
    treeWidgetForgetItem(item);
    delete item;  // with its children and their bars
}

void SetupConfigureDialog::replySetupDeviceRemoved(int id)
{
    SetupDevice *setupDevice = m_setupDevices->setupDeviceWithId(id);
    if (!setupDevice)
        return;
    int const position = m_itemSetupDevices.indexOf(setupDevice);
    if (position >= 0) {
        QTreeWidgetItem *item = m_setupDeviceItems.at(position);
        QTreeWidgetItem *categoryItem = item->parent();
        treeWidgetRemoveItem(item);
        if (categoryItem && categoryItem != m_devicesTreeWidgetItem && categoryItem->childCount() == 0)
            treeWidgetRemoveItem(categoryItem);
    }
    // Its links would name a setup device the store no longer holds.
    auto dropLinks = [&](QList<QTreeWidgetItem *> const &items, auto const &records) {
        QList<QTreeWidgetItem *> gone;
        for (int i = 0; i < records.size(); ++i)
            if (records.at(i) && records.at(i)->SetupDeviceId == id)
                gone.append(items.at(i));
        for (QTreeWidgetItem *item : gone)
            if (m_setupPlantDeviceItems.contains(item) || m_setupGatewayItems.contains(item)
                || m_setupGatewaySensorItems.contains(item) || m_setupNodeItems.contains(item)
                || m_setupSensorItems.contains(item))
                treeWidgetRemoveItem(item);
    };
    dropLinks(m_setupPlantDeviceItems, m_itemSetupPlantDevices);
    dropLinks(m_setupGatewayItems, m_itemSetupGateways);
    dropLinks(m_setupGatewaySensorItems, m_itemSetupGatewaySensors);
    dropLinks(m_setupNodeItems, m_itemSetupNodes);
    dropLinks(m_setupSensorItems, m_itemSetupSensors);
    m_setupDevices->remove(id);
}

bool SetupConfigureDialog::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name == QLatin1String("Error")) {
        SetupReplyFrame::showServiceError(this, attributes);
        return true;
    }
    if (name == QLatin1String("Debug")) {
        SetupReplyFrame::writeDebugElement("SetupConfigureDialog", attributes);
        return true;
    }
    if (replyCombinedDeviceChannel(name, attributes) || replyDeviceTransformation(name, attributes))
        return true;

    // Removal of a record by its Id: its item, what hangs below it, then the
    // record itself.
    auto removed = [&](auto *list, QList<QTreeWidgetItem *> const &items, auto const &records) {
        int const id = intAttribute(attributes, QStringLiteral("Id"));
        auto *record = list->withId(id);
        if (!record)
            return;
        int const position = records.indexOf(record);
        if (position >= 0)
            treeWidgetRemoveItem(items.at(position));
        list->remove(id);
    };

    if (name == QLatin1String("SetupDevice")) {
        if (wrapperOpen(QStringLiteral("SetupDevicesDeleteWithId")))
            replySetupDeviceRemoved(intAttribute(attributes, QStringLiteral("Id")));
        else if (wrapperOpen(QStringLiteral("SetupDevicesPut")))
            replyPutAnswered("SetupDevices", attributes);
    } else if (name == QLatin1String("SetupGateway")) {
        if (wrapperOpen(QStringLiteral("SetupGatewaysPost")))
            replyLinkAdded(m_setupGateways, m_setupGatewayItems, m_itemSetupGateways, name);
        else if (wrapperOpen(QStringLiteral("SetupGatewaysDeleteWithId")))
            removed(m_setupGateways, m_setupGatewayItems, m_itemSetupGateways);
        else if (wrapperOpen(QStringLiteral("SetupGatewaysPut")))
            replyLinkDates(m_setupGateways, m_setupGatewayItems, m_itemSetupGateways, attributes);
    } else if (name == QLatin1String("SetupGatewaySensor")) {
        if (wrapperOpen(QStringLiteral("SetupGatewaySensorsPost")))
            replyLinkAdded(m_setupGatewaySensors, m_setupGatewaySensorItems, m_itemSetupGatewaySensors, name);
        else if (wrapperOpen(QStringLiteral("SetupGatewaySensorsDeleteWithId")))
            removed(m_setupGatewaySensors, m_setupGatewaySensorItems, m_itemSetupGatewaySensors);
        else if (wrapperOpen(QStringLiteral("SetupGatewaySensorsPut")))
            replyLinkDates(m_setupGatewaySensors, m_setupGatewaySensorItems, m_itemSetupGatewaySensors, attributes);
    } else if (name == QLatin1String("SetupNode")) {
        if (wrapperOpen(QStringLiteral("SetupNodesPost")))
            replyLinkAdded(m_setupNodes, m_setupNodeItems, m_itemSetupNodes, name);
        else if (wrapperOpen(QStringLiteral("SetupNodesDeleteWithId")))
            removed(m_setupNodes, m_setupNodeItems, m_itemSetupNodes);
        else if (wrapperOpen(QStringLiteral("SetupNodesPut")))
            replyLinkDates(m_setupNodes, m_setupNodeItems, m_itemSetupNodes, attributes);
    } else if (name == QLatin1String("SetupSensor")) {
        if (wrapperOpen(QStringLiteral("SetupSensorsPost")))
            replyLinkAdded(m_setupSensors, m_setupSensorItems, m_itemSetupSensors, name);
        else if (wrapperOpen(QStringLiteral("SetupSensorsDeleteWithId")))
            removed(m_setupSensors, m_setupSensorItems, m_itemSetupSensors);
        else if (wrapperOpen(QStringLiteral("SetupSensorsPut")))
            replyLinkDates(m_setupSensors, m_setupSensorItems, m_itemSetupSensors, attributes);
    } else if (name == QLatin1String("SetupPlant")) {
        if (wrapperOpen(QStringLiteral("SetupPlantsDeleteWithId")))
            removed(m_setupPlants, m_setupPlantItems, m_itemSetupPlants);
        else if (wrapperOpen(QStringLiteral("SetupPlantsPut")) && replyPutAnswered("SetupPlants", attributes))
            replyReread(m_setupPlants, name, attributes, [this](int id) {
                SetupPlant *setupPlant = m_setupPlants->setupPlantWithId(id);
                if (setupPlant && currentSetupPlant() == setupPlant)
                    setupPlantUpdateGui(setupPlant);
            });
    } else if (name == QLatin1String("Plant")) {
        if (wrapperOpen(QStringLiteral("PlantsPut")) && replyPutAnswered("Plants", attributes))
            replyReread(m_plants, name, attributes, [](int) {});
    } else if (name == QLatin1String("Device")) {
        if (wrapperOpen(QStringLiteral("DevicesPut")))
            replyPutAnswered("Devices", attributes);
    } else if (name == QLatin1String("SetupPlantDevice")) {
        if (wrapperOpen(QStringLiteral("SetupPlantDevicesPost")))
            replyLinkAdded(m_setupPlantDevices, m_setupPlantDeviceItems, m_itemSetupPlantDevices, name);
        else if (wrapperOpen(QStringLiteral("SetupPlantDevicesDeleteWithId")))
            removed(m_setupPlantDevices, m_setupPlantDeviceItems, m_itemSetupPlantDevices);
    } else if (name == QLatin1String("SetupModel")) {
        if (wrapperOpen(QStringLiteral("SetupModelsDeleteWithId")))
            removed(m_setupModels, m_setupModelItems, m_itemSetupModels);
        else if (wrapperOpen(QStringLiteral("SetupModelsPut")) && replyPutAnswered("SetupModels", attributes))
            replyReread(m_setupModels, name, attributes, [this](int id) {
                SetupModel *setupModel = m_setupModels->setupModelWithId(id);
                if (setupModel && currentSetupModel() == setupModel)
                    setupModelUpdateGui(setupModel);
            });
    }
    return true;
}
