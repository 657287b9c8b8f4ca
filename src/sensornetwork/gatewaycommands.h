/*
 * Ties the gateway command class to the shared collection template.
 */
#pragma once

#include "commandcollection.h"
#include "gatewaycommand.h"

class GatewayCommands : public CommandCollection<GatewayCommands, GatewayCommand>
{
public:
    /* The same element name that cancelBody() wraps around a command. */
    static constexpr const char *listElement = "GatewayCommands";
    GatewayCommands() = default;
    ~GatewayCommands() override;
};
