/*
 * Describes a sensor attached straight to a gateway and the list of such links. The record tells
 * SetupLink which attribute and member hold its parent, and the list exposes the SetupLinks
 * finders with the parent id meaning a gateway link's Id.
 */
#pragma once

#include "setuplink.h"

// A setup device wired as a sensor directly to a gateway link.
class SetupGatewaySensor : public SetupLink<SetupGatewaySensor>
{
public:
    int Id = -1;
    int SetupDeviceId = -1;
    int SetupGatewayId = -1; // Id of a SetupGateway
    QDateTime AttachedDateTime;
    QDateTime DetachedDateTime;

    static constexpr const char *element = "SetupGatewaySensor";
    // Being non-null, this makes SetupLink::fields() add the parent attribute, placed after
    // SetupDeviceId and before the two dates. parentMember() has to name the matching member.
    static constexpr const char *parentAttribute = "SetupGatewayId";
    static constexpr int SetupGatewaySensor::*parentMember() { return &SetupGatewaySensor::SetupGatewayId; }
    // SetupLinks compares this value in its finders by parent.
    static int parentId(SetupGatewaySensor const &r) { return r.SetupGatewayId; }
};

#include "setuplinks.h"

class SetupGatewaySensors : public SetupLinks<SetupGatewaySensors, SetupGatewaySensor>
{
public:
    static constexpr const char *listElement = "SetupGatewaySensors";

    SetupGatewaySensor *setupGatewaySensor(int position) { return item(position); }
    SetupGatewaySensor *setupGatewaySensorWithId(int id) { return withId(id); }
    SetupGatewaySensor *setupGatewaySensorWithSetupDeviceIdAndSetupGatewayId(int setupDeviceId, int setupGatewayId)
    {
        return withSetupDeviceIdAndParentId(setupDeviceId, setupGatewayId);
    }
    QList<SetupGatewaySensor *> setupGatewaySensorsWithSetupGatewayId(int setupGatewayId)
    {
        return allWithParentId(setupGatewayId);
    }
    QList<SetupGatewaySensor *> setupGatewaySensorsWithSetupDeviceId(int setupDeviceId)
    {
        return allWithSetupDeviceId(setupDeviceId);
    }
};
