/*
 * Builds the tree of one setup in four sections (devices, plants, sensor network, models) and
 * keeps it in step with the store. A full rebuild empties each section and refills it from the
 * record lists, while the insert, remove and rename methods change single items. Both ways go
 * through the same insert methods: while `m_treeRebuild` is set, treeWidgetPlace just appends and
 * the sorting waits for the end, otherwise each item goes straight to its sorted place.
 * `m_treeIndex` ties items to records, so an item has to be entered when it is placed and
 * forgotten before it is deleted.
 */
#include "setupconfiguredialog.h"

#include "datetimerangewidget.h"
#include "settingsdialog.h"
#include "setupformfill.h"
#include "setuptreeindex.h"

#include <QHash>
#include <QSet>
#include <QTreeWidgetItemIterator>
#include <QLocale>
#include <QTreeWidgetItem>

namespace {

// Asks the system locale on each call, which is why a rebuild does so once and keeps the result in
// its TreeRebuild.
QString tooltipFormat()
{
    QLocale const locale = QLocale::system();
    return locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + locale.timeFormat(QLocale::ShortFormat);
}

// Stands in for a missing stop or detach date, so that bars have a valid right edge to compare
// with and to draw up to.
QDateTime openEnd()
{
    return QDateTime(QDate(7999, 12, 31), QTime(23, 59, 59), Qt::LocalTime);
}

// Deletes every child of a top-level item. The lists of the section are
// emptied by the caller first, so a selection change on the way never finds
// an item that is going.
void deleteChildren(QTreeWidgetItem *parent)
{
    // The children are detached in one go before any is deleted. Deleting an attached child would
    // take it out of the very list being walked.
    const QList<QTreeWidgetItem *> children = parent->takeChildren();
    qDeleteAll(children);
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
    // Binary search for the first sibling that sorts after the item, which relies on the siblings
    // being in order. With A, B, B, C and a new B, `middle` is 2 (not less, `low` becomes 3), then
    // 3 (less than C, `high` becomes 3), so the place is 3, behind both equal ones.
    int low = 0;
    int high = parent->childCount();
    while (low < high) {
        int const middle = (low + high) / 2;
        if (*item < *parent->child(middle))
            high = middle;
        else
            low = middle + 1;
    }
    // Counts the nodes of equal text that stand directly before the place found, stopping at the
    // first item that is no node. With a sensor X and two nodes X, `low` is 3 and the count 2, so
    // a new sensor X goes in at 1, behind the sensor and before the nodes.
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
    // Has to be read before addChild, which raises the child count.
    bool const last = low == parent->childCount();
    parent->addChild(item);
    if (!last)
        parent->sortChildren(0, Qt::AscendingOrder);
}

}

// Only makes or finds the item; entering it in the index is left to the caller. With `reuse`, an
// existing child of the same text is returned instead of a second one.
QTreeWidgetItem *SetupConfigureDialog::treeWidgetAddItem(QTreeWidgetItem *parent, QString const &text, bool reuse)
{
    return sortedChild(parent, text, reuse);
}

namespace {

// A bar for the span inside the extent, the span clipped to it.
DateTimeRangeWidget *newRangeBar(QDateTime const &minimum, QDateTime const &maximum, QDateTime from, QDateTime till)
{
    // Each end is clipped on its own: in an extent from 2020 to 2022, a span from 2019 to 2021
    // becomes 2020 to 2021.
    if (from < minimum)
        from = minimum;
    if (maximum < till)
        till = maximum;
    // The bar has no parent yet. It belongs to the caller until setItemWidget hands it to the
    // tree.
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

// Returns null when the device is missing or either of its dates is invalid, so callers must
// check. The bars of the sensor network fill in missing dates instead.
DateTimeRangeWidget *SetupConfigureDialog::newDateTimeRangeWidgetForDevice(Device *device)
{
    if (!device || !device->FromDateTime.isValid() || !device->TillDateTime.isValid())
        return nullptr;
    // A setup without a stop date is still running; its extent then reaches to the open end.
    QDateTime const maximum = m_setup->StopDateTime.isValid() ? m_setup->StopDateTime : openEnd();
    return newRangeBar(m_setup->StartDateTime, maximum, device->FromDateTime, device->TillDateTime);
}

// Always returns a bar: a missing attach date counts as the start of the setup and a missing
// detach date as the end of the extent. treeWidgetSetLinkBar relies on this and uses the result
// unchecked.
DateTimeRangeWidget *SetupConfigureDialog::newDateTimeRangeWidgetForSensorNetworkDevice(QDateTime attached,
                                                                                         QDateTime detached)
{
    QDateTime const minimum = m_setup->StartDateTime;
    QDateTime const maximum = m_setup->StopDateTime.isValid() ? m_setup->StopDateTime : openEnd();
    return newRangeBar(minimum, maximum, attached.isValid() ? attached : minimum,
                       detached.isValid() ? detached : maximum);
}

// Empties and refills all four sections. In each one the index lists go first, then the items,
// then the records are walked in store order. A record of another setup, or one whose references
// cannot be resolved, gets no item. The current item and the open state are not carried over;
// treeWidgetUpdateKeepingView does that around this call.
void SetupConfigureDialog::treeWidgetUpdate()
{
    int const setupId = m_setup->Id;
    // No layout pass per item or bar while the sections are refilled.
    m_treeWidget->setUpdatesEnabled(false);
    TreeRebuild rebuild;
    rebuild.format = tooltipFormat();
    m_treeRebuild = &rebuild;
    // `m_treeRebuild` points to a local, so it must be reset on every way out. Being declared
    // after `rebuild`, this guard is destroyed before it, and the pointer never outlives its
    // target.
    struct Resume
    {
        SetupConfigureDialog *dialog;
        ~Resume()
        {
            dialog->m_treeRebuild = nullptr;
            dialog->m_treeWidget->setUpdatesEnabled(true);
        }
    } const resume{this};

    SetupConfigureTreeIndex &index = *m_treeIndex;
    index.invalidate();

    // Devices
    index.clear(index.setupDeviceLists);
    // The category items are children of the section and are deleted with it, so the lookup by
    // name has to let go of them as well.
    index.clearCategories();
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
        // Categories are told apart by name: the first device of a name creates the item, later
        // ones find it here, and two categories of equal name share one item.
        QTreeWidgetItem *categoryItem = index.categoryItemsByName.value(category->Name);
        if (!categoryItem) {
            categoryItem = new QTreeWidgetItem(QStringList(category->Name));
            treeWidgetPlace(m_devicesTreeWidgetItem, categoryItem);
            index.addCategory(categoryItem);
        }
        auto *item = new QTreeWidgetItem(QStringList(setupDevice->Name));
        treeWidgetPlace(categoryItem, item);
        if (type)
            item->setToolTip(0, QStringLiteral("Normal device\nDevice category: ") + category->Name
                                    + QStringLiteral("\nDevice type: ") + type->Name);
        else
            item->setToolTip(0, QStringLiteral("Combined device\nDevice category: ") + category->Name);
        // The bar comes after treeWidgetPlace because setItemWidget needs an item that is already
        // in the tree. A device without valid dates keeps an empty second column.
        if (DateTimeRangeWidget *bar = newDateTimeRangeWidgetForDevice(device)) {
            bar->setToolTip(QStringLiteral("Data from ") + bar->rangeFrom.toString(rebuild.format)
                            + QStringLiteral(" till ") + bar->rangeTill.toString(rebuild.format));
            m_treeWidget->setItemWidget(item, 1, bar);
        }
        index.add(index.setupDeviceLists, item, setupDevice,
                  setupDevice->Id);
    }

    // Plants
    index.clear(index.setupPlantLists);
    // The device items hang below the plant items and are deleted with them, so their lists are
    // emptied in the same step.
    index.clear(index.plantDeviceLists);
    deleteChildren(m_plantsTreeWidgetItem);
    for (int i = 0; i < m_setupPlants->size(); ++i) {
        SetupPlant *setupPlant = m_setupPlants->setupPlant(i);
        if (!setupPlant || setupPlant->SetupId != setupId)
            continue;
        // A plant whose type cannot be resolved is left out together with the devices linked to
        // it.
        Plant *plant = index.plants.withId(setupPlant->PlantId);
        PlantType *plantType = plant ? index.plantTypes.withId(plant->PlantTypeId) : nullptr;
        if (!plantType)
            continue;
        auto *item = new QTreeWidgetItem(QStringList(setupPlant->Name));
        item->setToolTip(0, plantType->commonAndScientificName());
        treeWidgetPlace(m_plantsTreeWidgetItem, item);
        // -1 because a plant item stands for no setup device; models pass the same.
        index.add(index.setupPlantLists, item, setupPlant, -1);
        for (SetupPlantDevice *link : index.plantDevicesByPlant.children(setupPlant->Id))
            treeWidgetInsertSetupPlantDevice(link, item);
    }

    // Sensor Network
    index.clear(index.gatewayLists);
    // Sensors and nodes are descendants of the gateway items. All four lists must be empty before
    // deleteChildren takes the whole branch away.
    index.clear(index.gatewaySensorLists);
    index.clear(index.nodeLists);
    index.clear(index.sensorLists);
    deleteChildren(m_sensorNetworkTreeWidgetItem);
    // Null entries and gateways of other setups are not filtered here:
    // treeWidgetInsertSetupGateway drops the former, and treeWidgetNewLinkItem the latter through
    // the setup device.
    for (int i = 0; i < m_setupGateways->size(); ++i)
        treeWidgetInsertSetupGateway(m_setupGateways->setupGateway(i));

    // Models: every setup model the store holds, as the service sends only
    // those of the loaded setups; filtered by setup all the same.
    index.clear(index.modelLists);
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
        treeWidgetPlace(m_modelsTreeWidgetItem, item);
        index.add(index.modelLists, item, setupModel, -1);
    }

    // Every parent's children in order at once: the sort is stable, so
    // among equal texts the store's order (and a gateway's sensors before
    // its nodes) stays.
    for (QTreeWidgetItem *parent : qAsConst(rebuild.parents))
        parent->sortChildren(0, Qt::AscendingOrder);
    // The section opens only when it has something to show.
    m_devicesTreeWidgetItem->setExpanded(m_devicesTreeWidgetItem->childCount() > 0);
}

// Rebuilds the tree and then restores the current item and the open branches. Everything needed
// for that is noted before the rebuild, because it deletes the old items.
void SetupConfigureDialog::treeWidgetUpdateKeepingView()
{
    // The rebuild makes every item anew: the current item and the open ones
    // are found again by their records, the others by their path of texts.
    auto recordOf = [this](QTreeWidgetItem *item) {
        // Stays null for items without an index entry, such as sections and categories. The
        // address serves only for comparison and is never read through.
        void const *record = nullptr;
        if (SetupTreeEntry const *entry = item ? treeWidgetEntry(item) : nullptr)
            m_treeIndex->withLists(entry->kind, [&](auto const &lists) { record = lists.recordOf(item, *entry); });
        return record;
    };
    // The texts run from the top down, so an item Probe below Soil below Devices gives those three
    // names in the order Devices, Soil, Probe, joined by line breaks.
    auto pathOf = [](QTreeWidgetItem *item) {
        QStringList texts;
        for (; item; item = item->parent())
            texts.prepend(item->text(0));
        return texts.join(QLatin1Char('\n'));
    };
    QTreeWidgetItem *current = m_treeWidget->currentItem();
    void const *currentRecord = recordOf(current);
    QString const currentPath = current ? pathOf(current) : QString();
    QSet<void const *> openRecords;
    QSet<QString> openPaths;
    for (QTreeWidgetItemIterator it(m_treeWidget); *it; ++it)
        if ((*it)->isExpanded()) {
            if (void const *record = recordOf(*it))
                openRecords.insert(record);
            else
                openPaths.insert(pathOf(*it));
        }

    // Quietly: the page goes on showing the same record.
    bool const blocked = m_treeWidget->blockSignals(true);
    treeWidgetUpdate();
    QTreeWidgetItem *found = nullptr;
    for (QTreeWidgetItemIterator it(m_treeWidget); *it; ++it) {
        void const *record = recordOf(*it);
        // Items not remembered as open are left as the rebuild made them; nothing is closed here.
        bool const open = record ? openRecords.contains(record) : openPaths.contains(pathOf(*it));
        if (open)
            (*it)->setExpanded(true);
        // An item that had a record is matched by that record alone, even if its text has changed.
        // One without a record is matched by path, and only against items that have none either.
        // The first match wins.
        if (!found && current && (currentRecord ? record == currentRecord : !record && pathOf(*it) == currentPath))
            found = *it;
    }
    if (found)
        m_treeWidget->setCurrentItem(found);
    m_treeWidget->blockSignals(blocked);
    // The old item no longer exists, so `current` is only tested for null from the rebuild on. If
    // its record has gone from the tree, the page has to be told by a direct call, since the
    // signals were blocked while the current item changed; there is no previous item left to pass.
    if (current && !found)
        treeWidgetCurrentItemChanged(m_treeWidget->currentItem(), nullptr);
}

// Single place where items enter the tree. Outside a rebuild the item goes to its sorted position
// at once. During one it is appended, and `beforeNodes` has no effect because the order of the
// insert calls already puts sensors before nodes.
void SetupConfigureDialog::treeWidgetPlace(QTreeWidgetItem *parent, QTreeWidgetItem *item, bool beforeNodes)
{
    if (!m_treeRebuild) {
        insertSorted(parent, item, *m_treeIndex, beforeNodes);
        return;
    }
    // A parent is noted when it gets its first child, so it appears once in the list however many
    // follow. This works because a rebuild starts with emptied sections and new items.
    if (parent->childCount() == 0)
        m_treeRebuild->parents.append(parent);
    parent->addChild(item);
}

QString SetupConfigureDialog::treeWidgetTooltipFormat() const
{
    return m_treeRebuild ? m_treeRebuild->format : tooltipFormat();
}

// Resolves the category by the kind of device: Type 1 names its category directly, Type 0 reaches
// it through its device type, and other kinds have none. `*type` is written first and stays null
// for a combined device, which is how callers pick their tooltip text.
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
    // The category can be null while `*type` is set, so callers test the returned category.
    return *type ? m_treeIndex->deviceCategories.withId((*type)->DeviceCategoryId) : nullptr;
}

// Makes the item for a record that refers to a setup device. Null means that nothing is to be
// shown: the setup device is unknown or belongs to another setup, its device is missing, or the
// category of a Type 0 or 1 device cannot be resolved. The new item has no parent, so the caller
// must place it.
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

// Expects an item already placed in the tree. The tooltip takes its dates from the bar, so it
// shows the filled-in and clipped span rather than the dates of the record.
void SetupConfigureDialog::treeWidgetSetLinkBar(QTreeWidgetItem *item, QDateTime const &attached,
                                                QDateTime const &detached, QString const &format)
{
    DateTimeRangeWidget *bar = newDateTimeRangeWidgetForSensorNetworkDevice(attached, detached);
    bar->setToolTip(QStringLiteral("Attached from ") + bar->rangeFrom.toString(format) + QStringLiteral(" till ")
                    + bar->rangeTill.toString(format));
    m_treeWidget->setItemWidget(item, 1, bar);
}

// Adds a gateway with its whole branch, both during a rebuild and for a single new record. If the
// gateway itself gets no item, its sensors and nodes are not shown either.
void SetupConfigureDialog::treeWidgetInsertSetupGateway(SetupGateway *gateway)
{
    if (!gateway)
        return;
    SetupConfigureTreeIndex &index = *m_treeIndex;
    QTreeWidgetItem *item = treeWidgetNewLinkItem(gateway->SetupDeviceId);
    if (!item)
        return;
    treeWidgetPlace(m_sensorNetworkTreeWidgetItem, item);
    treeWidgetSetLinkBar(item, gateway->AttachedDateTime, gateway->DetachedDateTime, treeWidgetTooltipFormat());
    // The setup device Id is stored along with the record, so that
    // setupDeviceForCurrentTreeWidgetItem can look the device up without knowing the type of the
    // link.
    index.add(index.gatewayLists, item, gateway,
              gateway->SetupDeviceId);
    // What the store holds below it: its sensors before its nodes.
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
    treeWidgetPlace(gatewayItem, item, true);
    treeWidgetSetLinkBar(item, link->AttachedDateTime, link->DetachedDateTime, treeWidgetTooltipFormat());
    m_treeIndex->add(m_treeIndex->gatewaySensorLists, item,
              link, link->SetupDeviceId);
}

void SetupConfigureDialog::treeWidgetInsertSetupNode(SetupNode *node, QTreeWidgetItem *gatewayItem)
{
    if (!node || !gatewayItem)
        return;
    QTreeWidgetItem *item = treeWidgetNewLinkItem(node->SetupDeviceId);
    if (!item)
        return;
    // Without `beforeNodes` the node lands behind all siblings of equal text, sensors included, as
    // it does in a rebuild.
    treeWidgetPlace(gatewayItem, item);
    treeWidgetSetLinkBar(item, node->AttachedDateTime, node->DetachedDateTime, treeWidgetTooltipFormat());
    m_treeIndex->add(m_treeIndex->nodeLists, item, node, node->SetupDeviceId);
    for (SetupSensor *link : m_treeIndex->sensorsByNode.children(node->Id))
        treeWidgetInsertSetupSensor(link, item);
}

// Lowest level of the network branch: section, gateway, node, sensor.
void SetupConfigureDialog::treeWidgetInsertSetupSensor(SetupSensor *link, QTreeWidgetItem *nodeItem)
{
    if (!link || !nodeItem)
        return;
    QTreeWidgetItem *item = treeWidgetNewLinkItem(link->SetupDeviceId);
    if (!item)
        return;
    treeWidgetPlace(nodeItem, item);
    treeWidgetSetLinkBar(item, link->AttachedDateTime, link->DetachedDateTime, treeWidgetTooltipFormat());
    m_treeIndex->add(m_treeIndex->sensorLists, item, link,
              link->SetupDeviceId);
}

// Needs nothing but the name of the setup device, so it does without treeWidgetNewLinkItem, and
// the item has neither a bar nor a tooltip.
void SetupConfigureDialog::treeWidgetInsertSetupPlantDevice(SetupPlantDevice *link, QTreeWidgetItem *plantItem)
{
    if (!link || !plantItem)
        return;
    SetupDevice *setupDevice = m_treeIndex->setupDevices.withId(link->SetupDeviceId);
    if (!setupDevice)
        return;
    auto *item = new QTreeWidgetItem(QStringList(setupDevice->Name));
    treeWidgetPlace(plantItem, item);
    m_treeIndex->add(m_treeIndex->plantDeviceLists, item, link,
              link->SetupDeviceId);
}

// Null for sections and categories. The pointer leads into the index, so use it before entries are
// added or removed.
SetupTreeEntry const *SetupConfigureDialog::treeWidgetEntry(QTreeWidgetItem *item) const
{
    auto const entry = m_treeIndex->entries.constFind(item);
    return entry == m_treeIndex->entries.constEnd() ? nullptr : &entry.value();
}

QTreeWidgetItem *SetupConfigureDialog::treeWidgetItemOf(void const *record) const
{
    // Qt lists the values of one key with the latest insertion first. If A was entered before B,
    // the list is B, A, and its last element is the item entered first.
    QList<QTreeWidgetItem *> const items = treeWidgetItemsOf(record);
    return items.isEmpty() ? nullptr : items.last();  // the first one listed
}

QList<QTreeWidgetItem *> SetupConfigureDialog::treeWidgetItemsOf(void const *record) const
{
    return record ? m_treeIndex->recordItems.values(record) : QList<QTreeWidgetItem *>();
}

// Takes the item and everything below it out of the index, children first, without deleting
// anything. The item must not be null.
void SetupConfigureDialog::treeWidgetForgetItem(QTreeWidgetItem *item)
{
    for (int i = 0; i < item->childCount(); ++i)
        treeWidgetForgetItem(item->child(i));
    m_treeIndex->forget(item);
}

void SetupConfigureDialog::treeWidgetRemoveItem(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // Must come before the delete: it walks the children, and the index would otherwise keep
    // pointers to deleted items.
    treeWidgetForgetItem(item);
    delete item;  // with its children and their bars
}

// Null when nothing is current or when the item is a section, category, plant or model. An item in
// the devices section yields its own record, while a link yields the device it refers to.
SetupDevice *SetupConfigureDialog::setupDeviceForCurrentTreeWidgetItem()
{
    QTreeWidgetItem *current = m_treeWidget->currentItem();
    SetupTreeEntry const *entry = current ? treeWidgetEntry(current) : nullptr;
    if (!entry)
        return nullptr;
    switch (entry->kind) {
    case SetupTreeKind::SetupDevice:
        return m_treeIndex->setupDeviceLists.recordOf(current, *entry);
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

// A setup device can show up in several places: once in the devices section and once for each
// plant or network link that uses it. The first is found by record, the others by setup device Id.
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
    // Null when the item carries no bar. The existing bar is changed in place and keeps its
    // extent.
    auto *bar = dynamic_cast<DateTimeRangeWidget *>(m_treeWidget->itemWidget(item, 1));
    if (!bar)
        return;
    bar->rangeFrom = attached.isValid() ? attached : m_setup->StartDateTime;
    bar->update();
    // The fallback has two steps: without a detach date the stop date of the setup counts, and
    // without that the open end.
    bar->rangeTill = detached.isValid() ? detached : (m_setup->StopDateTime.isValid() ? m_setup->StopDateTime : openEnd());
    bar->update();
    QString const format = tooltipFormat();
    bar->setToolTip(QStringLiteral("Attached from ") + bar->rangeFrom.toString(format) + QStringLiteral(" till ")
                    + bar->rangeTill.toString(format));
}
