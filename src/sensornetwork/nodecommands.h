/*
 * Holds node commands as a collection; CommandCollection supplies the behaviour, and this class
 * adds the list's XML element name.
 */
#pragma once

#include "commandcollection.h"
#include "nodecommand.h"

class NodeCommands : public CommandCollection<NodeCommands, NodeCommand>
{
public:
    static constexpr const char *listElement = "NodeCommands";
    NodeCommands() = default;
    ~NodeCommands() override;
};
