#pragma once

#include "integration.h"
#include "integrationelements.h"

class IntegrationQuorvanePullElement : public IntegrationSourceChannelRow<IntegrationQuorvanePullElement>
{
public:
    static constexpr const char *element = "IntegrationQuorvanePullElement";
    static XmlFields<IntegrationQuorvanePullElement> const &rowFields();

    int TargetSetupId = -1;
    int TargetDeviceId = -1;
    int TargetDeviceChannelId = -1;
};

class IntegrationQuorvanePullElements : public IntegrationElementTable<IntegrationQuorvanePullElements, IntegrationQuorvanePullElement>
{
public:
    static constexpr const char *listElement = "IntegrationQuorvanePullElements";
    static std::vector<IntegrationElementColumn<IntegrationQuorvanePullElement>> const &columns();
};

// A pull from another account of this service into the own channels.
class IntegrationQuorvanePull : public IntegrationKind<IntegrationQuorvanePull, IntegrationQuorvanePullElements, 1>
{
public:
    static constexpr const char *element = "IntegrationQuorvanePull";
    static XmlFields<IntegrationQuorvanePull> const &kindFields();

    IntegrationQuorvanePull() = default;
    IntegrationQuorvanePull(int id, QString name) : IntegrationKind(id, std::move(name)) {}

    QString SourceOrganisation;
    QString SourceUser;
    QString SourcePassword;
    QString TargetUser;
    QString TargetPassword;
};
