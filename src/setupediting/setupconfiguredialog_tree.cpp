#include "setupconfiguredialog.h"

#include "datetimerangewidget.h"
#include "settingsdialog.h"
#include "setuptreeindex.h"

#include <QHash>
#include <QLocale>
#include <QTreeWidgetItem>

namespace {

QString tooltipFormat()
{
    QLocale const locale = QLocale::system();
    return locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + locale.timeFormat(QLocale::ShortFormat);
}

QDateTime openEnd()
{
    return QDateTime(QDate(7999, 12, 31), QTime(23, 59, 59), Qt::LocalTime);
}

// Deletes every child of a top-level item. The lists of the section are
// emptied by the caller first, so a selection change on the way never finds
// an item that is going.
void deleteChildren(QTreeWidgetItem *parent)
{
    const QList<QTreeWidgetItem *> children = parent->takeChildren();
    qDeleteAll(children);
}

// The item lists of one kind, each entry also in the index. Removal moves
// the last entry into the hole: positions are not an order.
template<class Record>
void mapAppend(SetupConfigureTreeIndex &index, SetupTreeKind kind, QList<QTreeWidgetItem *> &items,
               QList<Record *> &records, QTreeWidgetItem *item, Record *record, int setupDeviceId)
{
    index.entries.insert(item, SetupTreeEntry{kind, items.size(), setupDeviceId});
    items.append(item);
    records.append(record);
    index.recordItems.insert(record, item);
    if (kind != SetupTreeKind::SetupDevice)
        index.linkItemsBySetupDevice.insert(setupDeviceId, item);
}

template<class Record>
void mapRemove(SetupConfigureTreeIndex &index, QList<QTreeWidgetItem *> &items, QList<Record *> &records,
               QTreeWidgetItem *item, SetupTreeEntry entry)
{
    int position = entry.position;
    if (position < 0 || position >= items.size() || items.at(position) != item)
        position = items.indexOf(item);  // the lists were changed behind the index
    index.entries.remove(item);
    index.linkItemsBySetupDevice.remove(entry.setupDeviceId, item);
    if (position < 0)
        return;
    index.recordItems.remove(records.at(position), item);
    int const last = items.size() - 1;
    if (position != last) {
        items[position] = items.at(last);
        records[position] = records.at(last);
        auto moved = index.entries.find(items.at(position));
        if (moved != index.entries.end())
            moved->position = position;
    }
    items.removeLast();
    records.removeLast();
}

// Empties the lists of one kind and their entries in the index.
template<class Record>
void mapClear(SetupConfigureTreeIndex &index, QList<QTreeWidgetItem *> &items, QList<Record *> &records)
{
    for (int i = 0; i < items.size(); ++i) {
        auto const entry = index.entries.constFind(items.at(i));
        if (entry != index.entries.constEnd()) {
            index.linkItemsBySetupDevice.remove(entry->setupDeviceId, items.at(i));
            index.entries.erase(entry);
        }
        index.recordItems.remove(records.at(i), items.at(i));
    }
    items.clear();
    records.clear();
}

// Puts a new child where a fresh rebuild puts it: after every sibling that
// does not sort after it (the rebuild's sort is stable and new records come
// last in their list). A rebuild adds a gateway's sensors before its nodes,
// so a new gateway sensor goes before nodes of equal text (`beforeNodes`).
//
// Qt walks every persistent index of the model (one per date bar) when a
// row goes in anywhere but at the end, while a sort of one parent's children
// only moves the indexes of those children. So the child is appended, and the
// parent's children sorted when it does not belong at the end.
void insertSorted(QTreeWidgetItem *parent, QTreeWidgetItem *item, SetupConfigureTreeIndex const &index,
                  bool beforeNodes = false)
{
    int low = 0;
    int high = parent->childCount();
    while (low < high) {
        int const middle = (low + high) / 2;
        if (*item < *parent->child(middle))
            high = middle;
        else
            low = middle + 1;
    }
    int equalNodes = 0;
    if (beforeNodes) {
        QString const text = item->text(0);
        while (low - equalNodes > 0 && parent->child(low - equalNodes - 1)->text(0) == text) {
            auto const entry = index.entries.constFind(parent->child(low - equalNodes - 1));
            if (entry == index.entries.constEnd() || entry->kind != SetupTreeKind::Node)
                break;
            ++equalNodes;
        }
    }
    if (equalNodes > 0) {
        parent->insertChild(low - equalNodes, item);  // rare: the sort would put it after those nodes
        return;
    }
    bool const last = low == parent->childCount();
    parent->addChild(item);
    if (!last)
        parent->sortChildren(0, Qt::AscendingOrder);
}

}

QTreeWidgetItem *SetupConfigureDialog::treeWidgetAddItem(QTreeWidgetItem *parent, QString const &text, bool reuse)
{
    if (!parent)
        return nullptr;
    if (reuse)
        for (int i = 0; i < parent->childCount(); ++i)
            if (parent->child(i)->text(0) == text)
                return parent->child(i);
    auto *item = new QTreeWidgetItem(QStringList(text));
    parent->addChild(item);
    parent->sortChildren(0, Qt::AscendingOrder);
    return item;
}

namespace {

// A bar for the span inside the extent, the span clipped to it.
DateTimeRangeWidget *newRangeBar(QDateTime const &minimum, QDateTime const &maximum, QDateTime from, QDateTime till)
{
    if (from < minimum)
        from = minimum;
    if (maximum < till)
        till = maximum;
    auto *bar = new DateTimeRangeWidget(nullptr, Qt::WindowFlags());
    bar->extentMinimum = minimum;
    bar->update();
    bar->extentMaximum = maximum;
    bar->update();
    bar->rangeFrom = from;
    bar->update();
    bar->rangeTill = till;
    bar->update();
    return bar;
}

}

DateTimeRangeWidget *SetupConfigureDialog::newDateTimeRangeWidgetForDevice(Device *device)
{
    if (!device || !device->FromDateTime.isValid() || !device->TillDateTime.isValid())
        return nullptr;
    QDateTime const maximum = m_setup->StopDateTime.isValid() ? m_setup->StopDateTime : openEnd();
    return newRangeBar(m_setup->StartDateTime, maximum, device->FromDateTime, device->TillDateTime);
}

DateTimeRangeWidget *SetupConfigureDialog::newDateTimeRangeWidgetForSensorNetworkDevice(QDateTime attached,
                                                                                         QDateTime detached)
{
    QDateTime const minimum = m_setup->StartDateTime;
    QDateTime const maximum = m_setup->StopDateTime.isValid() ? m_setup->StopDateTime : openEnd();
    return newRangeBar(minimum, maximum, attached.isValid() ? attached : minimum,
                       detached.isValid() ? detached : maximum);
}

void SetupConfigureDialog::treeWidgetUpdate()
{
    QString const format = tooltipFormat();
    int const setupId = m_setup->Id;
    // No layout pass per item or bar while the sections are refilled.
    m_treeWidget->setUpdatesEnabled(false);
    struct Resume
    {
        QTreeWidget *tree;
        ~Resume() { tree->setUpdatesEnabled(true); }
    } const resume{m_treeWidget};

    SetupConfigureTreeIndex &index = *m_treeIndex;
    index.invalidate();

    // Devices
    mapClear(index, m_setupDeviceItems, m_itemSetupDevices);
    m_deviceCategoryItems.clear();
    index.categoryItemsByName.clear();
    deleteChildren(m_devicesTreeWidgetItem);
    for (int i = 0; i < m_setupDevices->size(); ++i) {
        SetupDevice *setupDevice = m_setupDevices->setupDevice(i);
        if (!setupDevice || setupDevice->SetupId != setupId)
            continue;
        Device *device = index.devices.withId(setupDevice->DeviceId);
        if (!device)
            continue;
        DeviceType *type = nullptr;
        DeviceCategory *category = treeWidgetCategoryOf(device, &type);
        if (!category)
            continue;
        QTreeWidgetItem *&categoryItem = index.categoryItemsByName[category->Name];
        if (!categoryItem) {
            categoryItem = new QTreeWidgetItem(QStringList(category->Name));
            m_devicesTreeWidgetItem->addChild(categoryItem);
            m_deviceCategoryItems.append(categoryItem);
        }
        auto *item = new QTreeWidgetItem(QStringList(setupDevice->Name));
        categoryItem->addChild(item);
        if (type)
            item->setToolTip(0, QStringLiteral("Normal device\nDevice category: ") + category->Name
                                    + QStringLiteral("\nDevice type: ") + type->Name);
        else
            item->setToolTip(0, QStringLiteral("Combined device\nDevice category: ") + category->Name);
        if (DateTimeRangeWidget *bar = newDateTimeRangeWidgetForDevice(device)) {
            bar->setToolTip(QStringLiteral("Data from ") + bar->rangeFrom.toString(format) + QStringLiteral(" till ")
                            + bar->rangeTill.toString(format));
            m_treeWidget->setItemWidget(item, 1, bar);
        }
        mapAppend(index, SetupTreeKind::SetupDevice, m_setupDeviceItems, m_itemSetupDevices, item, setupDevice,
                  setupDevice->Id);
    }
    for (QTreeWidgetItem *categoryItem : qAsConst(m_deviceCategoryItems))
        categoryItem->sortChildren(0, Qt::AscendingOrder);
    m_devicesTreeWidgetItem->sortChildren(0, Qt::AscendingOrder);
    m_devicesTreeWidgetItem->setExpanded(m_devicesTreeWidgetItem->childCount() > 0);

    // Plants
    mapClear(index, m_setupPlantItems, m_itemSetupPlants);
    mapClear(index, m_setupPlantDeviceItems, m_itemSetupPlantDevices);
    deleteChildren(m_plantsTreeWidgetItem);
    for (int i = 0; i < m_setupPlants->size(); ++i) {
        SetupPlant *setupPlant = m_setupPlants->setupPlant(i);
        if (!setupPlant || setupPlant->SetupId != setupId)
            continue;
        Plant *plant = index.plants.withId(setupPlant->PlantId);
        PlantType *plantType = plant ? index.plantTypes.withId(plant->PlantTypeId) : nullptr;
        if (!plantType)
            continue;
        auto *item = new QTreeWidgetItem(QStringList(setupPlant->Name));
        item->setToolTip(0, plantType->commonAndScientificName());
        m_plantsTreeWidgetItem->addChild(item);
        mapAppend(index, SetupTreeKind::SetupPlant, m_setupPlantItems, m_itemSetupPlants, item, setupPlant, -1);
        for (SetupPlantDevice *link : index.plantDevicesByPlant.children(setupPlant->Id)) {
            SetupDevice *setupDevice = index.setupDevices.withId(link->SetupDeviceId);
            if (!setupDevice)
                continue;
            auto *child = new QTreeWidgetItem(QStringList(setupDevice->Name));
            item->addChild(child);
            mapAppend(index, SetupTreeKind::PlantDevice, m_setupPlantDeviceItems, m_itemSetupPlantDevices, child, link,
                      link->SetupDeviceId);
        }
        item->sortChildren(0, Qt::AscendingOrder);
    }
    m_plantsTreeWidgetItem->sortChildren(0, Qt::AscendingOrder);

    // Sensor Network
    mapClear(index, m_setupGatewayItems, m_itemSetupGateways);
    mapClear(index, m_setupGatewaySensorItems, m_itemSetupGatewaySensors);
    mapClear(index, m_setupNodeItems, m_itemSetupNodes);
    mapClear(index, m_setupSensorItems, m_itemSetupSensors);
    deleteChildren(m_sensorNetworkTreeWidgetItem);
    // The item of one link, appended below its parent, or null when the link
    // is not shown.
    auto linkItem = [&](QTreeWidgetItem *parent, auto *link) -> QTreeWidgetItem * {
        QTreeWidgetItem *item = treeWidgetNewLinkItem(link->SetupDeviceId);
        if (!item)
            return nullptr;
        parent->addChild(item);
        treeWidgetSetLinkBar(item, link->AttachedDateTime, link->DetachedDateTime, format);
        return item;
    };
    for (int i = 0; i < m_setupGateways->size(); ++i) {
        SetupGateway *gateway = m_setupGateways->setupGateway(i);
        if (!gateway)
            continue;
        QTreeWidgetItem *gatewayItem = linkItem(m_sensorNetworkTreeWidgetItem, gateway);
        if (!gatewayItem)
            continue;
        mapAppend(index, SetupTreeKind::Gateway, m_setupGatewayItems, m_itemSetupGateways, gatewayItem, gateway,
                  gateway->SetupDeviceId);
        for (SetupGatewaySensor *link : index.gatewaySensorsByGateway.children(gateway->Id))
            if (QTreeWidgetItem *item = linkItem(gatewayItem, link))
                mapAppend(index, SetupTreeKind::GatewaySensor, m_setupGatewaySensorItems, m_itemSetupGatewaySensors,
                          item, link, link->SetupDeviceId);
        for (SetupNode *node : index.nodesByGateway.children(gateway->Id)) {
            QTreeWidgetItem *nodeItem = linkItem(gatewayItem, node);
            if (!nodeItem)
                continue;
            mapAppend(index, SetupTreeKind::Node, m_setupNodeItems, m_itemSetupNodes, nodeItem, node,
                      node->SetupDeviceId);
            for (SetupSensor *link : index.sensorsByNode.children(node->Id))
                if (QTreeWidgetItem *item = linkItem(nodeItem, link))
                    mapAppend(index, SetupTreeKind::Sensor, m_setupSensorItems, m_itemSetupSensors, item, link,
                              link->SetupDeviceId);
            nodeItem->sortChildren(0, Qt::AscendingOrder);
        }
        gatewayItem->sortChildren(0, Qt::AscendingOrder);
    }
    m_sensorNetworkTreeWidgetItem->sortChildren(0, Qt::AscendingOrder);

    // Models: every setup model the store holds, as the service sends only
    // those of the loaded setups; filtered by setup all the same.
    mapClear(index, m_setupModelItems, m_itemSetupModels);
    deleteChildren(m_modelsTreeWidgetItem);
    for (int i = 0; i < m_setupModels->size(); ++i) {
        SetupModel *setupModel = m_setupModels->setupModel(i);
        if (!setupModel || setupModel->SetupId != setupId)
            continue;
        Model *model = index.models.withId(setupModel->ModelId);
        if (!model)
            continue;
        auto *item = new QTreeWidgetItem(QStringList(setupModel->Name));
        item->setToolTip(0, QStringLiteral("Model: ") + model->Name + QStringLiteral(" (v")
                                + QString::number(model->Version) + QLatin1Char(')'));
        m_modelsTreeWidgetItem->addChild(item);
        mapAppend(index, SetupTreeKind::Model, m_setupModelItems, m_itemSetupModels, item, setupModel, -1);
    }
    m_modelsTreeWidgetItem->sortChildren(0, Qt::AscendingOrder);
}

DeviceCategory *SetupConfigureDialog::treeWidgetCategoryOf(Device *device, DeviceType **type)
{
    *type = nullptr;
    if (!device)
        return nullptr;
    if (device->Type == 1)
        return m_treeIndex->deviceCategories.withId(device->CombinedDeviceCategoryId);
    if (device->Type != 0)
        return nullptr;
    *type = m_treeIndex->deviceTypes.withId(device->DeviceTypeId);
    return *type ? m_treeIndex->deviceCategories.withId((*type)->DeviceCategoryId) : nullptr;
}

QTreeWidgetItem *SetupConfigureDialog::treeWidgetNewLinkItem(int setupDeviceId)
{
    SetupDevice *setupDevice = m_treeIndex->setupDevices.withId(setupDeviceId);
    if (!setupDevice || setupDevice->SetupId != m_setup->Id)
        return nullptr;
    Device *device = m_treeIndex->devices.withId(setupDevice->DeviceId);
    if (!device)
        return nullptr;
    QString tip;
    // Devices of other kinds are shown without category and type.
    if (device->Type == 0 || device->Type == 1) {
        DeviceType *type = nullptr;
        DeviceCategory *category = treeWidgetCategoryOf(device, &type);
        if (!category)
            return nullptr;
        tip = QStringLiteral("Device category: ") + category->Name + QStringLiteral("\nDevice type: ")
            + (type ? type->Name : QStringLiteral("Combined device"));
    }
    auto *item = new QTreeWidgetItem(QStringList(setupDevice->Name));
    if (!tip.isEmpty())
        item->setToolTip(0, tip);
    return item;
}

void SetupConfigureDialog::treeWidgetSetLinkBar(QTreeWidgetItem *item, QDateTime const &attached,
                                                QDateTime const &detached, QString const &format)
{
    DateTimeRangeWidget *bar = newDateTimeRangeWidgetForSensorNetworkDevice(attached, detached);
    bar->setToolTip(QStringLiteral("Attached from ") + bar->rangeFrom.toString(format) + QStringLiteral(" till ")
                    + bar->rangeTill.toString(format));
    m_treeWidget->setItemWidget(item, 1, bar);
}

void SetupConfigureDialog::treeWidgetInsertSetupGateway(SetupGateway *gateway)
{
    if (!gateway)
        return;
    SetupConfigureTreeIndex &index = *m_treeIndex;
    QTreeWidgetItem *item = treeWidgetNewLinkItem(gateway->SetupDeviceId);
    if (!item)
        return;
    insertSorted(m_sensorNetworkTreeWidgetItem, item, index);
    treeWidgetSetLinkBar(item, gateway->AttachedDateTime, gateway->DetachedDateTime, tooltipFormat());
    mapAppend(index, SetupTreeKind::Gateway, m_setupGatewayItems, m_itemSetupGateways, item, gateway,
              gateway->SetupDeviceId);
    // What the store already holds below it, in the order of a rebuild.
    for (SetupGatewaySensor *link : index.gatewaySensorsByGateway.children(gateway->Id))
        treeWidgetInsertSetupGatewaySensor(link, item);
    for (SetupNode *node : index.nodesByGateway.children(gateway->Id))
        treeWidgetInsertSetupNode(node, item);
}

void SetupConfigureDialog::treeWidgetInsertSetupGatewaySensor(SetupGatewaySensor *link, QTreeWidgetItem *gatewayItem)
{
    if (!link || !gatewayItem)
        return;
    QTreeWidgetItem *item = treeWidgetNewLinkItem(link->SetupDeviceId);
    if (!item)
        return;
    // A rebuild adds a gateway's sensors before its nodes.
    insertSorted(gatewayItem, item, *m_treeIndex, true);
    treeWidgetSetLinkBar(item, link->AttachedDateTime, link->DetachedDateTime, tooltipFormat());
    mapAppend(*m_treeIndex, SetupTreeKind::GatewaySensor, m_setupGatewaySensorItems, m_itemSetupGatewaySensors, item,
              link, link->SetupDeviceId);
}

void SetupConfigureDialog::treeWidgetInsertSetupNode(SetupNode *node, QTreeWidgetItem *gatewayItem)
{
    if (!node || !gatewayItem)
        return;
    QTreeWidgetItem *item = treeWidgetNewLinkItem(node->SetupDeviceId);
    if (!item)
        return;
    insertSorted(gatewayItem, item, *m_treeIndex);
    treeWidgetSetLinkBar(item, node->AttachedDateTime, node->DetachedDateTime, tooltipFormat());
    mapAppend(*m_treeIndex, SetupTreeKind::Node, m_setupNodeItems, m_itemSetupNodes, item, node, node->SetupDeviceId);
    for (SetupSensor *link : m_treeIndex->sensorsByNode.children(node->Id))
        treeWidgetInsertSetupSensor(link, item);
}

void SetupConfigureDialog::treeWidgetInsertSetupSensor(SetupSensor *link, QTreeWidgetItem *nodeItem)
{
    if (!link || !nodeItem)
        return;
    QTreeWidgetItem *item = treeWidgetNewLinkItem(link->SetupDeviceId);
    if (!item)
        return;
    insertSorted(nodeItem, item, *m_treeIndex);
    treeWidgetSetLinkBar(item, link->AttachedDateTime, link->DetachedDateTime, tooltipFormat());
    mapAppend(*m_treeIndex, SetupTreeKind::Sensor, m_setupSensorItems, m_itemSetupSensors, item, link,
              link->SetupDeviceId);
}

void SetupConfigureDialog::treeWidgetInsertSetupPlantDevice(SetupPlantDevice *link)
{
    if (!link)
        return;
    SetupDevice *setupDevice = m_treeIndex->setupDevices.withId(link->SetupDeviceId);
    if (!setupDevice)
        return;
    for (SetupPlant *setupPlant : m_treeIndex->setupPlants.allWithId(link->SetupPlantId))
        for (QTreeWidgetItem *plantItem : treeWidgetItemsOf(setupPlant)) {
            auto *item = new QTreeWidgetItem(QStringList(setupDevice->Name));
            insertSorted(plantItem, item, *m_treeIndex);
            mapAppend(*m_treeIndex, SetupTreeKind::PlantDevice, m_setupPlantDeviceItems, m_itemSetupPlantDevices, item,
                      link, link->SetupDeviceId);
        }
}

SetupTreeEntry const *SetupConfigureDialog::treeWidgetEntry(QTreeWidgetItem *item) const
{
    auto const entry = m_treeIndex->entries.constFind(item);
    return entry == m_treeIndex->entries.constEnd() ? nullptr : &entry.value();
}

QTreeWidgetItem *SetupConfigureDialog::treeWidgetItemOf(void const *record) const
{
    QList<QTreeWidgetItem *> const items = treeWidgetItemsOf(record);
    return items.isEmpty() ? nullptr : items.last();  // the first one listed
}

QList<QTreeWidgetItem *> SetupConfigureDialog::treeWidgetItemsOf(void const *record) const
{
    return record ? m_treeIndex->recordItems.values(record) : QList<QTreeWidgetItem *>();
}

void SetupConfigureDialog::treeWidgetForgetItem(QTreeWidgetItem *item)
{
    for (int i = 0; i < item->childCount(); ++i)
        treeWidgetForgetItem(item->child(i));
    SetupConfigureTreeIndex &index = *m_treeIndex;
    SetupTreeEntry const *found = treeWidgetEntry(item);
    if (!found) {
        if (m_deviceCategoryItems.removeAll(item) > 0)
            index.categoryItemsByName.remove(item->text(0));
        return;
    }
    SetupTreeEntry const entry = *found;
    switch (entry.kind) {
    case SetupTreeKind::Category:
        break;
    case SetupTreeKind::SetupDevice:
        mapRemove(index, m_setupDeviceItems, m_itemSetupDevices, item, entry);
        break;
    case SetupTreeKind::SetupPlant:
        mapRemove(index, m_setupPlantItems, m_itemSetupPlants, item, entry);
        break;
    case SetupTreeKind::PlantDevice:
        mapRemove(index, m_setupPlantDeviceItems, m_itemSetupPlantDevices, item, entry);
        break;
    case SetupTreeKind::Gateway:
        mapRemove(index, m_setupGatewayItems, m_itemSetupGateways, item, entry);
        break;
    case SetupTreeKind::GatewaySensor:
        mapRemove(index, m_setupGatewaySensorItems, m_itemSetupGatewaySensors, item, entry);
        break;
    case SetupTreeKind::Node:
        mapRemove(index, m_setupNodeItems, m_itemSetupNodes, item, entry);
        break;
    case SetupTreeKind::Sensor:
        mapRemove(index, m_setupSensorItems, m_itemSetupSensors, item, entry);
        break;
    case SetupTreeKind::Model:
        mapRemove(index, m_setupModelItems, m_itemSetupModels, item, entry);
        break;
    }
}

void SetupConfigureDialog::treeWidgetRemoveItem(QTreeWidgetItem *item)
{
    if (!item)
        return;
    treeWidgetForgetItem(item);
    delete item;  // with its children and their bars
}

SetupDevice *SetupConfigureDialog::setupDeviceForCurrentTreeWidgetItem()
{
    QTreeWidgetItem *current = m_treeWidget->currentItem();
    SetupTreeEntry const *entry = current ? treeWidgetEntry(current) : nullptr;
    if (!entry)
        return nullptr;
    switch (entry->kind) {
    case SetupTreeKind::SetupDevice:
        return entry->position < m_itemSetupDevices.size() ? m_itemSetupDevices.at(entry->position) : nullptr;
    case SetupTreeKind::PlantDevice:
    case SetupTreeKind::Gateway:
    case SetupTreeKind::GatewaySensor:
    case SetupTreeKind::Node:
    case SetupTreeKind::Sensor:
        // The link's setup device, as the store holds it now.
        return m_treeIndex->setupDevices.withId(entry->setupDeviceId);
    default:
        return nullptr;
    }
}

void SetupConfigureDialog::treeWidgetRenameSetupDeviceItems(SetupDevice *setupDevice, QString newText)
{
    if (!setupDevice)
        return;
    if (QTreeWidgetItem *item = treeWidgetItemOf(setupDevice))
        item->setText(0, newText);
    // Not re-sorted: the items move at the next rebuild.
    for (QTreeWidgetItem *item : m_treeIndex->linkItemsBySetupDevice.values(setupDevice->Id))
        item->setText(0, newText);
}

void SetupConfigureDialog::treeWidgetItemUpdateDateTimeRange(QTreeWidgetItem *item, QDateTime attached,
                                                             QDateTime detached)
{
    if (!item)
        return;
    auto *bar = dynamic_cast<DateTimeRangeWidget *>(m_treeWidget->itemWidget(item, 1));
    if (!bar)
        return;
    bar->rangeFrom = attached.isValid() ? attached : m_setup->StartDateTime;
    bar->update();
    bar->rangeTill = detached.isValid() ? detached : (m_setup->StopDateTime.isValid() ? m_setup->StopDateTime : openEnd());
    bar->update();
    QString const format = tooltipFormat();
    bar->setToolTip(QStringLiteral("Attached from ") + bar->rangeFrom.toString(format) + QStringLiteral(" till ")
                    + bar->rangeTill.toString(format));
}
