/*
 * Turns the store's collections into hashes of pointers, so that a later lookup needs no scan.
 * Single-record hashes keep the first record of a key; grouped hashes gather the records sharing a
 * parent id in list order, and two of them are then sorted. Most of the stored pointers are
 * addresses of elements inside the collections, so they hold only while those elements stay in
 * place.
 */
#include "navigationindex.h"

#include "channel.h"
#include "device.h"
#include "devicecategory.h"
#include "devicetransformations.h"
#include "devicetype.h"
#include "model.h"
#include "plant.h"
#include "setupdevice.h"
#include "setupgatewaysensor.h"
#include "setupnode.h"
#include "setupplantdevice.h"
#include "setupsensor.h"

#include <algorithm>

namespace {

// Keeps the first record of each key, as the lists' finders do.
template<class Key, class Record, class Records, class KeyOf>
void indexFirst(QHash<Key, Record *> &index, Records &records, KeyOf keyOf)
{
    index.reserve(int(records.size()));
    for (Record &record : records)
        if (!index.contains(keyOf(record)))
            index.insert(keyOf(record), &record);
}

// The first record of a key creates its list through operator[] and later ones append, so a group
// keeps list order. A key without records gets no list.
template<class Record, class Records, class KeyOf>
void group(QHash<int, QList<Record *>> &groups, Records &records, KeyOf keyOf)
{
    for (Record &record : records)
        groups[keyOf(record)].append(&record);
}

// Ascending by the key, a later record of an equal key before an earlier one.
template<class Record, class Less>
void sortLaterFirst(QHash<int, QList<Record *>> &groups, Less less)
{
    for (QList<Record *> &records : groups) {
        // Reversing first lets the stable sort put the later of two equal keys ahead: A(2), B(1),
        // C(2) reverses to C, B, A and sorts to B, C, A.
        std::reverse(records.begin(), records.end());
        std::stable_sort(records.begin(), records.end(), less);
    }
}

} // namespace

// Adds to the hashes without clearing them, so it must start from empty ones: a second run would
// append the grouped records again and keep the earlier single-record pointers.
void NavigationIndex::rebuild(Devices &devices, DeviceTypes &deviceTypes, DeviceCategories &deviceCategories,
                              Channels &channels, CombinedDeviceChannels &combinedDeviceChannels,
                              DeviceTransformations &deviceTransformations, SetupDevices &setupDevices,
                              SetupPlantDevices &setupPlantDevices, SetupGatewaySensors &setupGatewaySensors,
                              SetupNodes &setupNodes, SetupSensors &setupSensors, Plants &plants,
                              PlantTypes &plantTypes, Models &models)
{
    auto const id = [](auto const &record) { return record.Id; };
    indexFirst(m_devices, devices.items, id);
    indexFirst(m_channelsById, channels.items, id);
    indexFirst(m_deviceTypes, deviceTypes.items, id);
    indexFirst(m_deviceCategories, deviceCategories.items, id);
    indexFirst(m_setupDevices, setupDevices.items, id);
    indexFirst(m_setupDevicesByMember, setupDevices.items,
               [](SetupDevice const &r) { return qMakePair(r.SetupId, r.DeviceId); });
    indexFirst(m_plants, plants.items, id);
    indexFirst(m_plantTypes, plantTypes.items, id);
    indexFirst(m_models, models.items, id);

    group(m_channels, channels.items, [](Channel const &r) { return r.DeviceTypeId; });
    group(m_combinedDeviceChannels, combinedDeviceChannels.items,
          [](CombinedDeviceChannel const &r) { return r.DevicesId; });
    sortLaterFirst(m_combinedDeviceChannels,
                   [](CombinedDeviceChannel const *a, CombinedDeviceChannel const *b) { return a->Id < b->Id; });
    for (DeviceTransformation *transformation : deviceTransformations.deviceTransformations) {
        // This collection holds pointers rather than records, so the helpers that take a record's
        // address do not fit, and a null entry has to be skipped before its fields are read.
        if (!transformation)
            continue;
        m_deviceTransformations[transformation->DeviceId].append(transformation);
        if (!m_deviceTransformationsById.contains(transformation->Id))
            m_deviceTransformationsById.insert(transformation->Id, transformation);
    }
    sortLaterFirst(m_deviceTransformations, [](DeviceTransformation const *a, DeviceTransformation const *b) {
        return a->SortOrder < b->SortOrder;
    });
    group(m_plantDevices, setupPlantDevices.items, [](SetupPlantDevice const &r) { return r.SetupPlantId; });
    group(m_gatewaySensors, setupGatewaySensors.items, [](SetupGatewaySensor const &r) { return r.SetupGatewayId; });
    group(m_nodes, setupNodes.items, [](SetupNode const &r) { return r.SetupGatewayId; });
    group(m_sensors, setupSensors.items, [](SetupSensor const &r) { return r.SetupNodeId; });
}
