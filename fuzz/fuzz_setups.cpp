// Every list of setups, their members and links, the model catalogue and the
// setup models, fed the same bytes.

#include "listexercise.h"

#include "model.h"
#include "setup.h"
#include "setupdevice.h"
#include "setupgateway.h"
#include "setupgatewaysensor.h"
#include "setupmodel.h"
#include "setupnode.h"
#include "setupplant.h"
#include "setupplantdevice.h"
#include "setupsensor.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzQuietMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    { Setups l; fuzzList(l, bytes); }
    { SetupDevices l; fuzzList(l, bytes); }
    { SetupPlants l; fuzzList(l, bytes); }
    { SetupGateways l; fuzzList(l, bytes); }
    { SetupNodes l; fuzzList(l, bytes); }
    { SetupGatewaySensors l; fuzzList(l, bytes); }
    { SetupSensors l; fuzzList(l, bytes); }
    { SetupPlantDevices l; fuzzList(l, bytes); }
    { Models l; fuzzList(l, bytes); }
    { SetupModels l; fuzzList(l, bytes); }
    return 0;
}
