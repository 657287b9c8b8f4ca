/*
 * Describes how a setup device is wired as a sensor to a node, and the list of such links. It
 * follows the same pattern as the links between nodes and gateways, one level lower: the parent
 * here is itself a link record.
 */
#pragma once

#include "setuplink.h"

// A setup device wired as a sensor to a node link.
class SetupSensor : public SetupLink<SetupSensor>
{
public:
    int Id = -1;
    int SetupDeviceId = -1;
    // The link's id, not the id of the node's device: for a node link with Id 12 and SetupDeviceId
    // 40, its sensors carry 12.
    int SetupNodeId = -1; // Id of a SetupNode
    QDateTime AttachedDateTime;
    QDateTime DetachedDateTime;

    static constexpr const char *element = "SetupSensor";
    static constexpr const char *parentAttribute = "SetupNodeId";
    static constexpr int SetupSensor::*parentMember() { return &SetupSensor::SetupNodeId; }
    static int parentId(SetupSensor const &r) { return r.SetupNodeId; }
};

#include "setuplinks.h"

class SetupSensors : public SetupLinks<SetupSensors, SetupSensor>
{
public:
    static constexpr const char *listElement = "SetupSensors";

    SetupSensor *setupSensor(int position) { return item(position); }
    SetupSensor *setupSensorWithId(int id) { return withId(id); }
    // Returns a single link even when the device has several; use the list lookup below, or give
    // the node id too, where that matters.
    SetupSensor *setupSensorWithSetupDeviceId(int setupDeviceId) { return withSetupDeviceId(setupDeviceId); }
    SetupSensor *setupSensorWithSetupDeviceIdAndSetupNodeId(int setupDeviceId, int setupNodeId)
    {
        return withSetupDeviceIdAndParentId(setupDeviceId, setupNodeId);
    }
    QList<SetupSensor *> setupSensorsWithSetupDeviceId(int setupDeviceId) { return allWithSetupDeviceId(setupDeviceId); }
    QList<SetupSensor *> setupSensorsWithSetupNodeId(int setupNodeId) { return allWithParentId(setupNodeId); }
};
