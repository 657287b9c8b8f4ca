/*
 * Answers lookups by id and by parent id from hashes that are filled during construction and only
 * read afterwards. The constructor hands the store's collections to rebuild(); the getters then
 * return a single pointer or a list from the matching hash. The pointers lead to the store's own
 * records, so an instance is usable only while those records exist and stay where they are. A
 * record added later, or a key changed later, goes unnoticed, while other fields read through the
 * pointers are current.
 */
#pragma once

#include <QHash>
#include <QList>
#include <QPair>

// Declarations are enough here, since the getters return pointers and rebuild() takes references.
class Channel;
class Channels;
class CombinedDeviceChannel;
class CombinedDeviceChannels;
class Device;
class DeviceCategories;
class DeviceCategory;
class DeviceTransformation;
class DeviceTransformations;
class DeviceType;
class DeviceTypes;
class Devices;
class Model;
class Models;
class Plant;
class PlantType;
class PlantTypes;
class Plants;
class SetupDevice;
class SetupDevices;
class SetupGatewaySensor;
class SetupGatewaySensors;
class SetupNode;
class SetupNodes;
class SetupPlantDevice;
class SetupPlantDevices;
class SetupSensor;
class SetupSensors;

// The store's lookups that a navigation rebuild asks once per record, made
// once per rebuild: each answers what the store's own finder answers (the
// first record of an id, the same order of the filtered lists), without a
// scan of a whole collection per device.
class NavigationIndex
{
public:
    // The collections of the store (members of the same names); nothing is
    // owned and nothing is changed.
    template<class Store>
    explicit NavigationIndex(Store *store)
    {
        // As a template the constructor needs no named store type; the work itself stays in a
        // plain function defined in the .cpp file.
        rebuild(store->devices, store->deviceTypes, store->deviceCategories, store->channels,
                store->combinedDeviceChannels, store->deviceTransformations, store->setupDevices,
                store->setupPlantDevices, store->setupGatewaySensors, store->setupNodes, store->setupSensors,
                store->plants, store->plantTypes, store->models);
    }

    // value() gives null for an unknown id and, unlike operator[], inserts no entry, so a lookup
    // leaves the hash unchanged.
    Device *device(int id) const { return m_devices.value(id); }
    DeviceType *deviceType(int id) const { return m_deviceTypes.value(id); }
    DeviceCategory *deviceCategory(int id) const { return m_deviceCategories.value(id); }
    Channel *channel(int id) const { return m_channelsById.value(id); }
    // In list order.
    QList<Channel *> channelsWithDeviceTypeId(int deviceTypeId) const { return m_channels.value(deviceTypeId); }
    // Ascending Id; of equal Ids the later record first.
    QList<CombinedDeviceChannel *> combinedDeviceChannelsWithDevicesIdSorted(int devicesId) const
    {
        // An unknown id gives an empty list. The list is returned by value, so a caller may
        // reorder its copy, but the pointers in it still lead to the store's records.
        return m_combinedDeviceChannels.value(devicesId);
    }
    // Ascending SortOrder; of equal ones the later record first.
    QList<DeviceTransformation *> deviceTransformationsWithDeviceIdSorted(int deviceId) const
    {
        return m_deviceTransformations.value(deviceId);
    }
    DeviceTransformation *deviceTransformation(int id) const { return m_deviceTransformationsById.value(id); }
    SetupDevice *setupDevice(int id) const { return m_setupDevices.value(id); }
    SetupDevice *setupDeviceWithSetupIdAndDeviceId(int setupId, int deviceId) const
    {
        // The pair is ordered, setup first, just as rebuild() builds it: (3, 9) and (9, 3) are
        // different keys.
        return m_setupDevicesByMember.value(qMakePair(setupId, deviceId));
    }
    QList<SetupPlantDevice *> setupPlantDevicesWithSetupPlantId(int id) const { return m_plantDevices.value(id); }
    QList<SetupGatewaySensor *> setupGatewaySensorsWithSetupGatewayId(int id) const
    {
        return m_gatewaySensors.value(id);
    }
    QList<SetupNode *> setupNodesWithSetupGatewayId(int id) const { return m_nodes.value(id); }
    QList<SetupSensor *> setupSensorsWithSetupNodeId(int id) const { return m_sensors.value(id); }
    Plant *plant(int id) const { return m_plants.value(id); }
    PlantType *plantType(int id) const { return m_plantTypes.value(id); }
    Model *model(int id) const { return m_models.value(id); }

private:
    void rebuild(Devices &devices, DeviceTypes &deviceTypes, DeviceCategories &deviceCategories, Channels &channels,
                 CombinedDeviceChannels &combinedDeviceChannels, DeviceTransformations &deviceTransformations,
                 SetupDevices &setupDevices, SetupPlantDevices &setupPlantDevices,
                 SetupGatewaySensors &setupGatewaySensors, SetupNodes &setupNodes, SetupSensors &setupSensors,
                 Plants &plants, PlantTypes &plantTypes, Models &models);

    QHash<int, Device *> m_devices;
    QHash<int, DeviceType *> m_deviceTypes;
    QHash<int, DeviceCategory *> m_deviceCategories;
    QHash<int, QList<Channel *>> m_channels;
    // Filled from the same records as m_channels, but a repeated id keeps just its first record
    // here, while the groups keep the duplicates too.
    QHash<int, Channel *> m_channelsById;
    QHash<int, QList<CombinedDeviceChannel *>> m_combinedDeviceChannels;
    QHash<int, QList<DeviceTransformation *>> m_deviceTransformations;
    QHash<int, DeviceTransformation *> m_deviceTransformationsById;
    QHash<int, SetupDevice *> m_setupDevices;
    QHash<QPair<int, int>, SetupDevice *> m_setupDevicesByMember;
    // Grouped by the parent's id and left in list order, unlike the two sorted groups above.
    QHash<int, QList<SetupPlantDevice *>> m_plantDevices;
    QHash<int, QList<SetupGatewaySensor *>> m_gatewaySensors;
    QHash<int, QList<SetupNode *>> m_nodes;
    QHash<int, QList<SetupSensor *>> m_sensors;
    QHash<int, Plant *> m_plants;
    QHash<int, PlantType *> m_plantTypes;
    QHash<int, Model *> m_models;
};
