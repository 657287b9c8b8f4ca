/*
 * Defines the destructors of the two command collections out of line.
 */
#include "gatewaycommands.h"
#include "nodecommands.h"

GatewayCommands::~GatewayCommands() = default;
NodeCommands::~NodeCommands() = default;
