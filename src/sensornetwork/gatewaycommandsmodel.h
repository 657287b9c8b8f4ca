/*
 * Makes concrete classes of the table and filter templates for gateway commands, since Q_OBJECT
 * does not work in a class template.
 */
#pragma once

#include "commandsmodel.h"
#include "gatewaycommands.h"

class GatewayCommandsModel : public CommandsTableModel<GatewayCommands, GatewayCommand>
{
    Q_OBJECT

public:
    GatewayCommandsModel(GatewayCommands *commands, QObject *parent = nullptr);
    ~GatewayCommandsModel() override;

    void setGatewayCommands(GatewayCommands *commands) { setCommands(commands); }
};

/* The source must be a GatewayCommandsModel; with another model the filter accepts no row. */
class GatewayCommandsModelSortFilterProxy
    : public CommandsFilter<GatewayCommandsModel, GatewayCommands>
{
    Q_OBJECT

public:
    GatewayCommandsModelSortFilterProxy(GatewayCommands *commands, QObject *parent = nullptr);
    ~GatewayCommandsModelSortFilterProxy() override;
};
