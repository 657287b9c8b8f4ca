/*
 * Declares the row, table and integration that map a LetsGrow module column to a device channel.
 * The accounts belong to the integration, while each row holds just ids. The 3 given to
 * IntegrationKind is the kind's position in IntegrationKinds, counted from 0, and the two must
 * change together.
 */
#pragma once

#include "integration.h"
#include "integrationelements.h"

class IntegrationLetsGrowPullElement : public IntegrationElementRow<IntegrationLetsGrowPullElement>
{
public:
    static constexpr const char *element = "IntegrationLetsGrowPullElement";
    static XmlFields<IntegrationLetsGrowPullElement> const &rowFields();

    // -1 until set: a row made by add() shows -1 in its five columns.
    int SourceModuleId = -1;
    int SourceColumnId = -1;
    int TargetSetupId = -1;
    int TargetDeviceId = -1;
    int TargetDeviceChannelId = -1;
};

class IntegrationLetsGrowPullElements : public IntegrationElementTable<IntegrationLetsGrowPullElements, IntegrationLetsGrowPullElement>
{
public:
    // parseElement() empties the table at this tag. If the name did not match the XML, the rows
    // read would be added to those already held.
    static constexpr const char *listElement = "IntegrationLetsGrowPullElements";
    static QStringList headers()
    {
        return {"LetsGrow Module", "LetsGrow Column",
                "Quorvane Setup", "Quorvane Device", "Quorvane Device Channel"};
    }
};

// A pull of LetsGrow module columns into device channels.
class IntegrationLetsGrowPull : public IntegrationKind<IntegrationLetsGrowPull, IntegrationLetsGrowPullElements, 3>
{
public:
    static constexpr const char *element = "IntegrationLetsGrowPull";
    static constexpr const char *kindName = "Pull from LetsGrow";
    static XmlFields<IntegrationLetsGrowPull> const &kindFields();

    IntegrationLetsGrowPull() = default;
    IntegrationLetsGrowPull(int id, QString name) : IntegrationKind(id, std::move(name)) {}

    QString SourceUser;
    QString SourcePassword;
    QString TargetUser;
    QString TargetPassword;
};
