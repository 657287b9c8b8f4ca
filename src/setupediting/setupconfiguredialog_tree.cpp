#include "setupconfiguredialog.h"

#include "datetimerangewidget.h"
#include "settingsdialog.h"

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

// Lookups made once per rebuild instead of one scan per record.
template<class List, class Record>
QHash<int, Record *> indexById(List *list)
{
    QHash<int, Record *> index;
    index.reserve(list->size());
    for (int i = list->size() - 1; i >= 0; --i)  // the first of equal Ids wins
        if (Record *r = list->item(i))
            index.insert(r->Id, r);
    return index;
}

template<class List, class Record, class Key>
QHash<int, QList<Record *>> groupBy(List *list, Key key)
{
    QHash<int, QList<Record *>> groups;
    for (int i = 0; i < list->size(); ++i)
        if (Record *r = list->item(i))
            groups[key(*r)].append(r);
    return groups;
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

    QHash<int, Device *> const devices = indexById<Devices, Device>(m_devices);
    QHash<int, DeviceType *> const deviceTypes = indexById<DeviceTypes, DeviceType>(m_deviceTypes);
    QHash<int, DeviceCategory *> const categories = indexById<DeviceCategories, DeviceCategory>(m_deviceCategories);
    QHash<int, SetupDevice *> const setupDevices = indexById<SetupDevices, SetupDevice>(m_setupDevices);

    // The category of a device and the tooltip lines after it; false when
    // the device is not of a kind shown with a category.
    auto categoryOf = [&](Device const *device, DeviceCategory **category, DeviceType **type) {
        *category = nullptr;
        *type = nullptr;
        if (device->Type == 1) {
            *category = categories.value(device->CombinedDeviceCategoryId);
            return *category != nullptr;
        }
        if (device->Type != 0)
            return false;
        *type = deviceTypes.value(device->DeviceTypeId);
        if (!*type)
            return false;
        *category = categories.value((*type)->DeviceCategoryId);
        return *category != nullptr;
    };

    // Devices
    m_setupDeviceItems.clear();
    m_itemSetupDevices.clear();
    m_deviceCategoryItems.clear();
    deleteChildren(m_devicesTreeWidgetItem);
    QHash<QString, QTreeWidgetItem *> categoryItems;
    for (int i = 0; i < m_setupDevices->size(); ++i) {
        SetupDevice *setupDevice = m_setupDevices->setupDevice(i);
        if (!setupDevice || setupDevice->SetupId != setupId)
            continue;
        Device *device = devices.value(setupDevice->DeviceId);
        if (!device)
            continue;
        DeviceCategory *category = nullptr;
        DeviceType *type = nullptr;
        if (!categoryOf(device, &category, &type))
            continue;
        QTreeWidgetItem *&categoryItem = categoryItems[category->Name];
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
        m_setupDeviceItems.append(item);
        m_itemSetupDevices.append(setupDevice);
    }
    for (QTreeWidgetItem *categoryItem : qAsConst(m_deviceCategoryItems))
        categoryItem->sortChildren(0, Qt::AscendingOrder);
    m_devicesTreeWidgetItem->sortChildren(0, Qt::AscendingOrder);
    m_devicesTreeWidgetItem->setExpanded(m_devicesTreeWidgetItem->childCount() > 0);

    // Plants
    m_setupPlantItems.clear();
    m_itemSetupPlants.clear();
    m_setupPlantDeviceItems.clear();
    m_itemSetupPlantDevices.clear();
    deleteChildren(m_plantsTreeWidgetItem);
    QHash<int, Plant *> const plants = indexById<Plants, Plant>(m_plants);
    QHash<int, PlantType *> const plantTypes = indexById<PlantTypes, PlantType>(m_plantTypes);
    QHash<int, QList<SetupPlantDevice *>> const plantDevices = groupBy<SetupPlantDevices, SetupPlantDevice>(
        m_setupPlantDevices, [](SetupPlantDevice const &r) { return r.SetupPlantId; });
    for (int i = 0; i < m_setupPlants->size(); ++i) {
        SetupPlant *setupPlant = m_setupPlants->setupPlant(i);
        if (!setupPlant || setupPlant->SetupId != setupId)
            continue;
        Plant *plant = plants.value(setupPlant->PlantId);
        PlantType *plantType = plant ? plantTypes.value(plant->PlantTypeId) : nullptr;
        if (!plantType)
            continue;
        auto *item = new QTreeWidgetItem(QStringList(setupPlant->Name));
        item->setToolTip(0, plantType->commonAndScientificName());
        m_plantsTreeWidgetItem->addChild(item);
        m_setupPlantItems.append(item);
        m_itemSetupPlants.append(setupPlant);
        for (SetupPlantDevice *link : plantDevices.value(setupPlant->Id)) {
            SetupDevice *setupDevice = setupDevices.value(link->SetupDeviceId);
            if (!setupDevice)
                continue;
            auto *child = new QTreeWidgetItem(QStringList(setupDevice->Name));
            item->addChild(child);
            m_setupPlantDeviceItems.append(child);
            m_itemSetupPlantDevices.append(link);
        }
        item->sortChildren(0, Qt::AscendingOrder);
    }
    m_plantsTreeWidgetItem->sortChildren(0, Qt::AscendingOrder);

    // Sensor Network
    m_setupGatewayItems.clear();
    m_itemSetupGateways.clear();
    m_setupGatewaySensorItems.clear();
    m_itemSetupGatewaySensors.clear();
    m_setupNodeItems.clear();
    m_itemSetupNodes.clear();
    m_setupSensorItems.clear();
    m_itemSetupSensors.clear();
    deleteChildren(m_sensorNetworkTreeWidgetItem);
    QHash<int, QList<SetupGatewaySensor *>> const gatewaySensors = groupBy<SetupGatewaySensors, SetupGatewaySensor>(
        m_setupGatewaySensors, [](SetupGatewaySensor const &r) { return r.SetupGatewayId; });
    QHash<int, QList<SetupNode *>> const nodes = groupBy<SetupNodes, SetupNode>(
        m_setupNodes, [](SetupNode const &r) { return r.SetupGatewayId; });
    QHash<int, QList<SetupSensor *>> const sensors = groupBy<SetupSensors, SetupSensor>(
        m_setupSensors, [](SetupSensor const &r) { return r.SetupNodeId; });
    QList<QTreeWidgetItem *> parentsToSort;
    // The item of one link, or null when it is not shown.
    auto resolve = [&](QTreeWidgetItem *parent, int setupDeviceId, QDateTime const &attached,
                       QDateTime const &detached) -> QTreeWidgetItem * {
        SetupDevice *setupDevice = setupDevices.value(setupDeviceId);
        if (!setupDevice || setupDevice->SetupId != setupId)
            return nullptr;
        Device *device = devices.value(setupDevice->DeviceId);
        if (!device)
            return nullptr;
        DeviceCategory *category = nullptr;
        DeviceType *type = nullptr;
        QString tip;
        if (device->Type == 0 || device->Type == 1) {
            if (!categoryOf(device, &category, &type))
                return nullptr;
            tip = QStringLiteral("Device category: ") + category->Name + QStringLiteral("\nDevice type: ")
                + (type ? type->Name : QStringLiteral("Combined device"));
        }
        auto *item = new QTreeWidgetItem(QStringList(setupDevice->Name));
        parent->addChild(item);
        if (!tip.isEmpty())
            item->setToolTip(0, tip);
        DateTimeRangeWidget *bar = newDateTimeRangeWidgetForSensorNetworkDevice(attached, detached);
        bar->setToolTip(QStringLiteral("Attached from ") + bar->rangeFrom.toString(format) + QStringLiteral(" till ")
                        + bar->rangeTill.toString(format));
        m_treeWidget->setItemWidget(item, 1, bar);
        return item;
    };
    for (int i = 0; i < m_setupGateways->size(); ++i) {
        SetupGateway *gateway = m_setupGateways->setupGateway(i);
        if (!gateway)
            continue;
        QTreeWidgetItem *gatewayItem = resolve(m_sensorNetworkTreeWidgetItem, gateway->SetupDeviceId,
                                               gateway->AttachedDateTime, gateway->DetachedDateTime);
        if (!gatewayItem)
            continue;
        m_setupGatewayItems.append(gatewayItem);
        m_itemSetupGateways.append(gateway);
        for (SetupGatewaySensor *link : gatewaySensors.value(gateway->Id))
            if (QTreeWidgetItem *item = resolve(gatewayItem, link->SetupDeviceId, link->AttachedDateTime,
                                                link->DetachedDateTime)) {
                m_setupGatewaySensorItems.append(item);
                m_itemSetupGatewaySensors.append(link);
            }
        for (SetupNode *node : nodes.value(gateway->Id)) {
            QTreeWidgetItem *nodeItem = resolve(gatewayItem, node->SetupDeviceId, node->AttachedDateTime,
                                                node->DetachedDateTime);
            if (!nodeItem)
                continue;
            m_setupNodeItems.append(nodeItem);
            m_itemSetupNodes.append(node);
            for (SetupSensor *link : sensors.value(node->Id))
                if (QTreeWidgetItem *item = resolve(nodeItem, link->SetupDeviceId, link->AttachedDateTime,
                                                    link->DetachedDateTime)) {
                    m_setupSensorItems.append(item);
                    m_itemSetupSensors.append(link);
                }
            nodeItem->sortChildren(0, Qt::AscendingOrder);
        }
        gatewayItem->sortChildren(0, Qt::AscendingOrder);
    }
    m_sensorNetworkTreeWidgetItem->sortChildren(0, Qt::AscendingOrder);

    // Models: every setup model the store holds, as the service sends only
    // those of the loaded setups; filtered by setup all the same.
    m_setupModelItems.clear();
    m_itemSetupModels.clear();
    deleteChildren(m_modelsTreeWidgetItem);
    QHash<int, Model *> const models = indexById<Models, Model>(m_models);
    for (int i = 0; i < m_setupModels->size(); ++i) {
        SetupModel *setupModel = m_setupModels->setupModel(i);
        if (!setupModel || setupModel->SetupId != setupId)
            continue;
        Model *model = models.value(setupModel->ModelId);
        if (!model)
            continue;
        auto *item = new QTreeWidgetItem(QStringList(setupModel->Name));
        item->setToolTip(0, QStringLiteral("Model: ") + model->Name + QStringLiteral(" (v")
                                + QString::number(model->Version) + QLatin1Char(')'));
        m_modelsTreeWidgetItem->addChild(item);
        m_setupModelItems.append(item);
        m_itemSetupModels.append(setupModel);
    }
    m_modelsTreeWidgetItem->sortChildren(0, Qt::AscendingOrder);
}

SetupDevice *SetupConfigureDialog::setupDeviceForCurrentTreeWidgetItem()
{
    QTreeWidgetItem *current = m_treeWidget->currentItem();
    if (!current)
        return nullptr;
    int position = m_setupDeviceItems.indexOf(current);
    if (position >= 0)
        return m_itemSetupDevices.at(position);
    auto linked = [&](auto const &items, auto const &records, SetupDevice **result) {
        int const p = items.indexOf(current);
        if (p < 0)
            return false;
        auto *link = records.at(p);
        *result = link ? m_setupDevices->setupDeviceWithId(link->SetupDeviceId) : nullptr;
        return true;
    };
    SetupDevice *result = nullptr;
    if (linked(m_setupPlantDeviceItems, m_itemSetupPlantDevices, &result)
        || linked(m_setupGatewayItems, m_itemSetupGateways, &result)
        || linked(m_setupGatewaySensorItems, m_itemSetupGatewaySensors, &result)
        || linked(m_setupNodeItems, m_itemSetupNodes, &result) || linked(m_setupSensorItems, m_itemSetupSensors, &result))
        return result;
    return nullptr;
}

void SetupConfigureDialog::treeWidgetRenameSetupDeviceItems(SetupDevice *setupDevice, QString newText)
{
    if (!setupDevice)
        return;
    int const id = setupDevice->Id;
    int const position = m_itemSetupDevices.indexOf(setupDevice);
    if (position >= 0)
        m_setupDeviceItems.at(position)->setText(0, newText);
    auto rename = [&](auto const &items, auto const &records) {
        for (int i = 0; i < records.size(); ++i)
            if (records.at(i) && records.at(i)->SetupDeviceId == id)
                items.at(i)->setText(0, newText);
    };
    rename(m_setupPlantDeviceItems, m_itemSetupPlantDevices);
    rename(m_setupGatewayItems, m_itemSetupGateways);
    rename(m_setupGatewaySensorItems, m_itemSetupGatewaySensors);
    rename(m_setupNodeItems, m_itemSetupNodes);
    rename(m_setupSensorItems, m_itemSetupSensors);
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
