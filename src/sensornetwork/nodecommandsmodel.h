/*
 * Puts a table model and a sort and filter proxy over a NodeCommands collection, both built on
 * shared command templates. The page's state declares the collection before them, so it is
 * destroyed after them.
 */
#pragma once

#include "commandsmodel.h"
#include "nodecommands.h"

class NodeCommandsModel : public CommandsTableModel<NodeCommands, NodeCommand>
{
    Q_OBJECT

public:
    NodeCommandsModel(NodeCommands *commands, QObject *parent = nullptr);
    ~NodeCommandsModel() override;

    void setNodeCommands(NodeCommands *commands) { setCommands(commands); }
};

class NodeCommandsModelSortFilterProxy : public CommandsFilter<NodeCommandsModel, NodeCommands>
{
    Q_OBJECT

public:
    NodeCommandsModelSortFilterProxy(NodeCommands *commands, QObject *parent = nullptr);
    ~NodeCommandsModelSortFilterProxy() override;
};
