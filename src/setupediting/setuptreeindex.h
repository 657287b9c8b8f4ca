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

class QTreeWidgetItem;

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
          sensorsByNode(d->m_setupSensors, &SetupSensor::parentId)
    {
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

    QHash<QTreeWidgetItem *, SetupTreeEntry> entries;
    // A link below a parent whose Id several records share has an item below
    // each of them, as in a rebuild.
    QMultiHash<void const *, QTreeWidgetItem *> recordItems;
    QMultiHash<int, QTreeWidgetItem *> linkItemsBySetupDevice;
    QHash<QString, QTreeWidgetItem *> categoryItemsByName;
};
