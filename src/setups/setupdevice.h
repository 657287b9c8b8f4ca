/*
 * Holds the device flavour of a setup membership and the list of such memberships. The record
 * supplies fields and static traits; SetupMembership turns them into reading, writing and
 * comparing, and SetupMemberships does the finding. The list's public finders only forward to the
 * shared ones, with the device id as the member id.
 */
#pragma once

#include "setupmembership.h"

// A device's membership in one setup. Two lines of text: the start tag, then
// the "AlsoIn" children and the end tag. The also-in entries do not take part
// in equality.
class SetupDevice : public SetupMembership<SetupDevice>
{
public:
    SetupDevice() = default;
    // SetupMemberships::add() builds records with these arguments in this order. Three of them are
    // plain ints, so a swap would still compile.
    SetupDevice(int id, int setupId, int deviceId, QString name)
        : Id(id), SetupId(setupId), DeviceId(deviceId), Name(std::move(name))
    {
    }

    bool operator==(SetupDevice const &other) const { return equals(other); }
    bool operator!=(SetupDevice const &other) const { return !equals(other); }

    int Id = 0;
    int SetupId = 0;
    int DeviceId = 0;
    QString Name;
    // The three lists are parallel: index i in each describes the same other setup. Writing loops
    // over the ids and looks up both names at that index.
    QList<int> alsoInSetupIds;
    QStringList alsoInSetupNames;
    QStringList alsoInSetupDeviceNames;

    static constexpr const char *element = "SetupDevice";
    static constexpr const char *memberIdAttribute = "DeviceId";
    static constexpr const char *alsoInNameAttribute = "SetupDeviceName";
    static constexpr bool lineBreakAfterStartTag = true;
    static constexpr bool alsoInCompared = false;
    // Yields a pointer to member, applied as r.*memberIdField(), so shared code reaches DeviceId
    // without knowing its name.
    static constexpr int SetupDevice::*memberIdField() { return &SetupDevice::DeviceId; }
    static constexpr QStringList SetupDevice::*alsoInMemberNamesField() { return &SetupDevice::alsoInSetupDeviceNames; }
};

#include "setupmemberships.h"

class SetupDevices : public SetupMemberships<SetupDevices, SetupDevice>
{
public:
    static constexpr const char *listElement = "SetupDevices";

    SetupDevice *setupDevice(int position) { return item(position); }
    SetupDevice *setupDeviceWithId(int id) { return withId(id); }
    bool existsWithSetupIdAndDeviceId(int setupId, int deviceId) const
    {
        return existsWithSetupIdAndMemberId(setupId, deviceId);
    }
    SetupDevice *setupDeviceWithSetupIdAndDeviceId(int setupId, int deviceId)
    {
        return withSetupIdAndMemberId(setupId, deviceId);
    }
    SetupDevice *setupDeviceWithSetupIdAndName(int setupId, QString const &name)
    {
        return withSetupIdAndName(setupId, name);
    }
    QList<SetupDevice *> setupDevicesWithSetupId(int setupId) { return withSetupId(setupId); }
};
