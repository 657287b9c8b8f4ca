/*
 * Records which setup device stands on which setup plant, as a plain link of two ids with an id of
 * its own. SetupPlantDevices collects the links and searches them by either end or by both, with
 * small predicates handed to the list base.
 */
#pragma once

#include "fieldrecord.h"

// A device placed on a plant within a setup. Both ends are membership ids
// (SetupPlant::Id, SetupDevice::Id), never the plant's or device's own id.
class SetupPlantDevice : public FieldRecord<SetupPlantDevice>
{
public:
    static constexpr const char *element = "SetupPlantDevice";
    static XmlFields<SetupPlantDevice> const &fields();

    int Id = -1;
    int SetupPlantId = -1;
    int SetupDeviceId = -1;
};

#include "setupslist.h"

// The plant-device links; no key, every link appended.
class SetupPlantDevices : public WholeRecordList<SetupPlantDevices, SetupPlantDevice, XmlNoKey>
{
public:
    static constexpr const char *listElement = "SetupPlantDevices";
    static constexpr const char *recordElement = SetupPlantDevice::element;
    static constexpr XmlListMatch match = XmlListMatch::Append;
    static constexpr bool flatRecords = true;

    // The attributes are not looked at: a blank link with its ids at -1 is appended, and the
    // pointer returned gives the caller the record to fill.
    SetupPlantDevice *addParsed(QXmlStreamAttributes const &) { return add(SetupPlantDevice()); }

    SetupPlantDevice *setupPlantDevice(int position) { return item(position); }
    SetupPlantDevice *setupPlantDeviceWithId(int id) { return withId(id); }
    // Gives the first match. With links from device 8 to plants 3 and 4, in that order, this
    // returns the one to plant 3, while setupPlantDevicesWithSetupDeviceId(8) returns both.
    SetupPlantDevice *setupPlantDeviceWithSetupDeviceId(int setupDeviceId)
    {
        return firstWhere([=](SetupPlantDevice const &r) { return r.SetupDeviceId == setupDeviceId; });
    }
    SetupPlantDevice *setupPlantDeviceWithSetupPlantIdAndSetupDeviceId(int setupPlantId, int setupDeviceId)
    {
        return firstWhere([=](SetupPlantDevice const &r) {
            return r.SetupPlantId == setupPlantId && r.SetupDeviceId == setupDeviceId;
        });
    }
    QList<SetupPlantDevice *> setupPlantDevicesWithSetupDeviceId(int setupDeviceId)
    {
        return filtered([=](SetupPlantDevice const &r) { return r.SetupDeviceId == setupDeviceId; });
    }
    QList<SetupPlantDevice *> setupPlantDevicesWithSetupPlantId(int setupPlantId)
    {
        return filtered([=](SetupPlantDevice const &r) { return r.SetupPlantId == setupPlantId; });
    }
};
