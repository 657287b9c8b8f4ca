#pragma once

#include "setuplink.h"

// A setup device that serves as a gateway; the top of the wiring, no parent.
class SetupGateway : public SetupLink<SetupGateway>
{
public:
    int Id = -1;
    int SetupDeviceId = -1;
    QDateTime AttachedDateTime;
    QDateTime DetachedDateTime;

    static constexpr const char *element = "SetupGateway";
    static constexpr const char *parentAttribute = nullptr;
};

#include "setuplinks.h"

class SetupGateways : public SetupLinks<SetupGateways, SetupGateway>
{
public:
    static constexpr const char *listElement = "SetupGateways";

    SetupGateway *setupGateway(int position) { return item(position); }
    SetupGateway *setupGatewayWithId(int id) { return withId(id); }
    SetupGateway *setupGatewayWithSetupDeviceId(int setupDeviceId) { return withSetupDeviceId(setupDeviceId); }
};
