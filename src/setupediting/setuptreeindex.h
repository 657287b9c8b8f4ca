#pragma once

#include "device.h"
#include "devicecategory.h"
#include "devicetype.h"
#include "model.h"
#include "plant.h"
#include "setupdevice.h"
#include "setupgateway.h"
#include "setupgatewaysensor.h"
#include "setupmodel.h"
#include "setupnode.h"
#include "setupplant.h"
#include "setupplantdevice.h"
#include "setupsensor.h"

#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QString>
#include <QTreeWidgetItem>

// Records of one store list by Id, built on first use and kept current by
// the dialog's own additions and removals. The list may also grow behind the
// dialog's back (the store's load-all replies append): a size that differs
// from the one indexed rebuilds the index at the next lookup.
template<class List, class Record>
class SetupIdIndex
{
public:
    explicit SetupIdIndex(List *list) : m_list(list) {}

    // The first record of the Id in list order, as the list's own finder.
    Record *withId(int id)
    {
        sync();
        auto const found = m_byId.constFind(id);
        return found == m_byId.constEnd() || found->isEmpty() ? nullptr : found->first();
    }
    // Every record of the Id, in list order.
    QList<Record *> allWithId(int id)
    {
        sync();
        return m_byId.value(id);
    }
    // After the dialog appended `record` to the list.
    void added(Record *record)
    {
        if (m_size != m_list->size() - 1) {
            m_size = -1;
            return;
        }
        m_byId[record->Id].append(record);
        m_size = m_list->size();
    }
    // After the dialog removed every record with `id`; `before` is the size
    // the list had before.
    void removed(int id, int before)
    {
        auto const found = m_byId.constFind(id);
        int const count = found == m_byId.constEnd() ? 0 : found->size();
        if (m_size != before || m_list->size() != before - count) {
            m_size = -1;
            return;
        }
        m_byId.remove(id);
        m_size = m_list->size();
    }
    void invalidate() { m_size = -1; }

private:
    void sync()
    {
        if (m_size == m_list->size())
            return;
        m_byId.clear();
        m_byId.reserve(m_list->size());
        for (int i = 0; i < m_list->size(); ++i)
            if (Record *record = m_list->item(i))
                m_byId[record->Id].append(record);
        m_size = m_list->size();
    }

    List *m_list;
    QHash<int, QList<Record *>> m_byId;
    int m_size = -1;
};

// Records of one store list grouped by the Id of their parent record, in
// list order within a group; kept current as SetupIdIndex is.
template<class List, class Record>
class SetupGroupIndex
{
public:
    using ParentId = int (*)(Record const &);
    SetupGroupIndex(List *list, ParentId parentId) : m_list(list), m_parentId(parentId) {}

    QList<Record *> children(int parentId)
    {
        sync();
        return m_groups.value(parentId);
    }
    void added(Record *record)
    {
        if (m_size != m_list->size() - 1) {
            m_size = -1;
            return;
        }
        m_groups[m_parentId(*record)].append(record);
        m_parentOf.insert(record, m_parentId(*record));
        m_size = m_list->size();
    }
    // After the dialog removed `record` (only its address is used);
    // `before` is the size the list had before.
    void removed(Record const *record, int before)
    {
        auto const parent = m_parentOf.constFind(record);
        if (m_size != before || m_list->size() != before - 1 || parent == m_parentOf.constEnd()) {
            m_size = -1;
            return;
        }
        auto group = m_groups.find(parent.value());
        if (group != m_groups.end())
            group->removeOne(const_cast<Record *>(record));
        m_parentOf.erase(parent);
        m_size = m_list->size();
    }
    void invalidate() { m_size = -1; }

private:
    void sync()
    {
        if (m_size == m_list->size())
            return;
        m_groups.clear();
        m_parentOf.clear();
        for (int i = 0; i < m_list->size(); ++i)
            if (Record *record = m_list->item(i)) {
                m_groups[m_parentId(*record)].append(record);
                m_parentOf.insert(record, m_parentId(*record));
            }
        m_size = m_list->size();
    }

    List *m_list;
    ParentId m_parentId;
    QHash<int, QList<Record *>> m_groups;
    QHash<Record const *, int> m_parentOf;
    int m_size = -1;
};

// The kinds of item below the four top-level items of the configure tree.
enum class SetupTreeKind { Category, SetupDevice, SetupPlant, PlantDevice, Gateway, GatewaySensor, Node, Sensor, Model };

// Where an item stands: its kind, its position in that kind's item and
// record lists, and for the items of links the setup device they show.
struct SetupTreeEntry
{
    SetupTreeKind kind = SetupTreeKind::Category;
    int position = -1;
    int setupDeviceId = -1;
};

// One kind's two parallel lists of the dialog: the tree items and the
// records they show, at the same position in both.
template<class Record>
struct SetupTreeLists
{
    SetupTreeKind kind;
    QList<QTreeWidgetItem *> *items;
    QList<Record *> *records;

    // The record behind an item of this kind, null when the item does not
    // stand where its entry says.
    Record *recordOf(QTreeWidgetItem *item, SetupTreeEntry const &entry) const
    {
        int const p = entry.position;
        return p >= 0 && p < items->size() && items->at(p) == item ? records->at(p) : nullptr;
    }
};

// The lookups of the configure dialog's tree: the store's records by Id and
// by parent, built once per rebuild, and the items by record, by kind and by
// setup device, kept current by every change of the tree in place.
struct SetupConfigureTreeIndex
{
    template<class Dialog>
    explicit SetupConfigureTreeIndex(Dialog *d)
        : devices(d->m_devices), deviceTypes(d->m_deviceTypes), deviceCategories(d->m_deviceCategories),
          plants(d->m_plants), plantTypes(d->m_plantTypes), models(d->m_models), setupDevices(d->m_setupDevices),
          setupPlants(d->m_setupPlants), setupPlantDevices(d->m_setupPlantDevices), setupGateways(d->m_setupGateways),
          setupGatewaySensors(d->m_setupGatewaySensors), setupNodes(d->m_setupNodes), setupSensors(d->m_setupSensors),
          setupModels(d->m_setupModels),
          plantDevicesByPlant(d->m_setupPlantDevices, [](SetupPlantDevice const &r) { return r.SetupPlantId; }),
          gatewaySensorsByGateway(d->m_setupGatewaySensors, &SetupGatewaySensor::parentId),
          nodesByGateway(d->m_setupNodes, &SetupNode::parentId),
          sensorsByNode(d->m_setupSensors, &SetupSensor::parentId),
          setupDeviceLists{SetupTreeKind::SetupDevice, &d->m_setupDeviceItems, &d->m_itemSetupDevices},
          setupPlantLists{SetupTreeKind::SetupPlant, &d->m_setupPlantItems, &d->m_itemSetupPlants},
          plantDeviceLists{SetupTreeKind::PlantDevice, &d->m_setupPlantDeviceItems, &d->m_itemSetupPlantDevices},
          gatewayLists{SetupTreeKind::Gateway, &d->m_setupGatewayItems, &d->m_itemSetupGateways},
          gatewaySensorLists{SetupTreeKind::GatewaySensor, &d->m_setupGatewaySensorItems, &d->m_itemSetupGatewaySensors},
          nodeLists{SetupTreeKind::Node, &d->m_setupNodeItems, &d->m_itemSetupNodes},
          sensorLists{SetupTreeKind::Sensor, &d->m_setupSensorItems, &d->m_itemSetupSensors},
          modelLists{SetupTreeKind::Model, &d->m_setupModelItems, &d->m_itemSetupModels},
          categoryItems(&d->m_deviceCategoryItems)
    {
    }

    // The one way from a kind to its lists: `f` gets the kind's
    // SetupTreeLists; false for the category items, which have none.
    template<class F>
    bool withLists(SetupTreeKind kind, F &&f)
    {
        switch (kind) {
        case SetupTreeKind::SetupDevice: f(setupDeviceLists); return true;
        case SetupTreeKind::SetupPlant: f(setupPlantLists); return true;
        case SetupTreeKind::PlantDevice: f(plantDeviceLists); return true;
        case SetupTreeKind::Gateway: f(gatewayLists); return true;
        case SetupTreeKind::GatewaySensor: f(gatewaySensorLists); return true;
        case SetupTreeKind::Node: f(nodeLists); return true;
        case SetupTreeKind::Sensor: f(sensorLists); return true;
        case SetupTreeKind::Model: f(modelLists); return true;
        case SetupTreeKind::Category: return false;
        }
        return false;
    }

    // The lists of the tree and the lookups of its items change here only.
    // An item of a record goes at the end of its kind's lists.
    template<class Record>
    void add(SetupTreeLists<Record> &lists, QTreeWidgetItem *item, Record *record, int setupDeviceId)
    {
        entries.insert(item, SetupTreeEntry{lists.kind, int(lists.items->size()), setupDeviceId});
        lists.items->append(item);
        lists.records->append(record);
        recordItems.insert(record, item);
        if (lists.kind != SetupTreeKind::SetupDevice)
            linkItemsBySetupDevice.insert(setupDeviceId, item);
    }
    void addCategory(QTreeWidgetItem *item)
    {
        categoryItems->append(item);
        categoryItemsByName.insert(item->text(0), item);
    }
    // Takes one item (not those below it) out of its lists and every lookup.
    // Removal moves the last entry into the hole: positions are not an order.
    void forget(QTreeWidgetItem *item)
    {
        auto const found = entries.constFind(item);
        if (found == entries.constEnd()) {
            if (categoryItems->removeAll(item) > 0)
                categoryItemsByName.remove(item->text(0));
            return;
        }
        SetupTreeEntry const entry = *found;
        withLists(entry.kind, [&](auto &lists) { remove(lists, item, entry); });
    }
    // Empties one kind's lists and their lookups.
    template<class Record>
    void clear(SetupTreeLists<Record> &lists)
    {
        for (int i = 0; i < lists.items->size(); ++i) {
            QTreeWidgetItem *item = lists.items->at(i);
            auto const entry = entries.constFind(item);
            if (entry != entries.constEnd()) {
                linkItemsBySetupDevice.remove(entry->setupDeviceId, item);
                entries.erase(entry);
            }
            recordItems.remove(lists.records->at(i), item);
        }
        lists.items->clear();
        lists.records->clear();
    }
    void clearCategories()
    {
        categoryItems->clear();
        categoryItemsByName.clear();
    }

    // Every store lookup is taken afresh at the next use.
    void invalidate()
    {
        devices.invalidate();
        deviceTypes.invalidate();
        deviceCategories.invalidate();
        plants.invalidate();
        plantTypes.invalidate();
        models.invalidate();
        setupDevices.invalidate();
        setupPlants.invalidate();
        setupPlantDevices.invalidate();
        setupGateways.invalidate();
        setupGatewaySensors.invalidate();
        setupNodes.invalidate();
        setupSensors.invalidate();
        setupModels.invalidate();
        plantDevicesByPlant.invalidate();
        gatewaySensorsByGateway.invalidate();
        nodesByGateway.invalidate();
        sensorsByNode.invalidate();
    }

    SetupIdIndex<Devices, Device> devices;
    SetupIdIndex<DeviceTypes, DeviceType> deviceTypes;
    SetupIdIndex<DeviceCategories, DeviceCategory> deviceCategories;
    SetupIdIndex<Plants, Plant> plants;
    SetupIdIndex<PlantTypes, PlantType> plantTypes;
    SetupIdIndex<Models, Model> models;
    SetupIdIndex<SetupDevices, SetupDevice> setupDevices;
    SetupIdIndex<SetupPlants, SetupPlant> setupPlants;
    SetupIdIndex<SetupPlantDevices, SetupPlantDevice> setupPlantDevices;
    SetupIdIndex<SetupGateways, SetupGateway> setupGateways;
    SetupIdIndex<SetupGatewaySensors, SetupGatewaySensor> setupGatewaySensors;
    SetupIdIndex<SetupNodes, SetupNode> setupNodes;
    SetupIdIndex<SetupSensors, SetupSensor> setupSensors;
    SetupIdIndex<SetupModels, SetupModel> setupModels;
    SetupGroupIndex<SetupPlantDevices, SetupPlantDevice> plantDevicesByPlant;
    SetupGroupIndex<SetupGatewaySensors, SetupGatewaySensor> gatewaySensorsByGateway;
    SetupGroupIndex<SetupNodes, SetupNode> nodesByGateway;
    SetupGroupIndex<SetupSensors, SetupSensor> sensorsByNode;

    // The dialog's parallel lists (not owned).
    SetupTreeLists<SetupDevice> setupDeviceLists;
    SetupTreeLists<SetupPlant> setupPlantLists;
    SetupTreeLists<SetupPlantDevice> plantDeviceLists;
    SetupTreeLists<SetupGateway> gatewayLists;
    SetupTreeLists<SetupGatewaySensor> gatewaySensorLists;
    SetupTreeLists<SetupNode> nodeLists;
    SetupTreeLists<SetupSensor> sensorLists;
    SetupTreeLists<SetupModel> modelLists;
    QList<QTreeWidgetItem *> *categoryItems;

    QHash<QTreeWidgetItem *, SetupTreeEntry> entries;
    // A link below a parent whose Id several records share has an item below
    // each of them, as in a rebuild.
    QMultiHash<void const *, QTreeWidgetItem *> recordItems;
    QMultiHash<int, QTreeWidgetItem *> linkItemsBySetupDevice;
    QHash<QString, QTreeWidgetItem *> categoryItemsByName;

private:
    template<class Record>
    void remove(SetupTreeLists<Record> &lists, QTreeWidgetItem *item, SetupTreeEntry const &entry)
    {
        QList<QTreeWidgetItem *> &items = *lists.items;
        QList<Record *> &records = *lists.records;
        int position = entry.position;
        if (position < 0 || position >= items.size() || items.at(position) != item)
            position = items.indexOf(item);  // the lists were changed behind the index
        entries.remove(item);
        linkItemsBySetupDevice.remove(entry.setupDeviceId, item);
        if (position < 0)
            return;
        recordItems.remove(records.at(position), item);
        int const last = items.size() - 1;
        if (position != last) {
            items[position] = items.at(last);
            records[position] = records.at(last);
            auto moved = entries.find(items.at(position));
            if (moved != entries.end())
                moved->position = position;
        }
        items.removeLast();
        records.removeLast();
    }
};
