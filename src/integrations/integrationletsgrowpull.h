#pragma once

#include "integration.h"
#include "integrationelements.h"

class IntegrationLetsGrowPullElement : public IntegrationElementRow<IntegrationLetsGrowPullElement>
{
public:
    static constexpr const char *element = "IntegrationLetsGrowPullElement";
    static XmlFields<IntegrationLetsGrowPullElement> const &rowFields();

    int SourceModuleId = -1;
    int SourceColumnId = -1;
    int TargetSetupId = -1;
    int TargetDeviceId = -1;
    int TargetDeviceChannelId = -1;
};

class IntegrationLetsGrowPullElements : public IntegrationElementTable<IntegrationLetsGrowPullElements, IntegrationLetsGrowPullElement>
{
public:
    static constexpr const char *listElement = "IntegrationLetsGrowPullElements";
    static std::vector<IntegrationElementColumn<IntegrationLetsGrowPullElement>> const &columns();
};

// A pull of LetsGrow module columns into device channels.
class IntegrationLetsGrowPull : public IntegrationKind<IntegrationLetsGrowPull, IntegrationLetsGrowPullElements, 3>
{
public:
    static constexpr const char *element = "IntegrationLetsGrowPull";
    static XmlFields<IntegrationLetsGrowPull> const &kindFields();

    IntegrationLetsGrowPull() = default;
    IntegrationLetsGrowPull(int id, QString name) : IntegrationKind(id, std::move(name)) {}

    QString SourceUser;
    QString SourcePassword;
    QString TargetUser;
    QString TargetPassword;
};
