#include "setupplantdevice.h"

RecordFields<SetupPlantDevice> const &SetupPlantDevice::fields()
{
    using R = SetupPlantDevice;
    static const RecordFields<R> table{
        {"Id", &R::Id},
        {"SetupPlantId", &R::SetupPlantId},
        {"SetupDeviceId", &R::SetupDeviceId},
    };
    return table;
}
