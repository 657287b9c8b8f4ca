/*
 * Passes collection and parent on to the shared table and filter templates, which do the work.
 */
#include "gatewaycommandsmodel.h"
#include "nodecommandsmodel.h"

GatewayCommandsModel::GatewayCommandsModel(GatewayCommands *commands, QObject *parent)
    : CommandsTableModel(commands, parent)
{
}

GatewayCommandsModel::~GatewayCommandsModel() = default;

// Keeps its own collection pointer, which setCommands() on the model does not change, so both must
// be given the same collection. Rows appear after setSourceModel() and setDeviceId().
GatewayCommandsModelSortFilterProxy::GatewayCommandsModelSortFilterProxy(GatewayCommands *commands,
                                                                         QObject *parent)
    : CommandsFilter(commands, parent)
{
}

GatewayCommandsModelSortFilterProxy::~GatewayCommandsModelSortFilterProxy() = default;

NodeCommandsModel::NodeCommandsModel(NodeCommands *commands, QObject *parent)
    : CommandsTableModel(commands, parent)
{
}

NodeCommandsModel::~NodeCommandsModel() = default;

NodeCommandsModelSortFilterProxy::NodeCommandsModelSortFilterProxy(NodeCommands *commands,
                                                                   QObject *parent)
    : CommandsFilter(commands, parent)
{
}

NodeCommandsModelSortFilterProxy::~NodeCommandsModelSortFilterProxy() = default;
