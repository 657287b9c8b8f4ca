#pragma once

#include "devicetransformation.h"

// Removes data of the target where the source crosses thresholds.
class DeviceTransformationFilter : public DeviceTransformation
{
public:
    DeviceTransformationFilter();
    DeviceTransformationFilter(int id, int deviceId, int deviceTransformationTypeId,
                               int sortOrder);

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    QString toolTip() override;

    void init();

    DeviceTransformationChannelSelection source;
    DeviceTransformationChannelSelection target;

    bool RemoveAbove = false;
    double RemoveAboveValue = 0.0;
    bool RemoveBelow = false;
    double RemoveBelowValue = 0.0;
    // With both rules on: AND when set, OR otherwise.
    bool And = true;

private:
    static XmlFields<DeviceTransformationFilter> const &fields();
    Roles roles();
};
