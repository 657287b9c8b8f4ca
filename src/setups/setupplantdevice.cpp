/*
 * Names the three ids of a plant-device link for XML, in one table built on the first call and
 * shared from then on.
 */
#include "setupplantdevice.h"

XmlFields<SetupPlantDevice> const &SetupPlantDevice::fields()
{
    using R = SetupPlantDevice;
    static const XmlFields<R> table{
        {"Id", &R::Id},
        {"SetupPlantId", &R::SetupPlantId},
        {"SetupDeviceId", &R::SetupDeviceId},
    };
    return table;
}
