/*
 * Declares the row, table and integration that map a channel of this service to a LetsGrow module
 * column. The source half of a row, both its fields and its titles, comes from
 * IntegrationSourceChannelRow, so just the two target ids are added here.
 */
#pragma once

#include "integration.h"
#include "integrationelements.h"

class IntegrationLetsGrowPushElement : public IntegrationSourceChannelRow<IntegrationLetsGrowPushElement>
{
public:
    static constexpr const char *element = "IntegrationLetsGrowPushElement";
    static XmlFields<IntegrationLetsGrowPushElement> const &rowFields();

    int TargetModuleId = -1;
    int TargetColumnId = -1;
};

class IntegrationLetsGrowPushElements : public IntegrationElementTable<IntegrationLetsGrowPushElements, IntegrationLetsGrowPushElement>
{
public:
    static constexpr const char *listElement = "IntegrationLetsGrowPushElements";
    static QStringList headers()
    {
        // Six source titles and two target titles make columns 0 to 7. With a title too few, the
        // assert in columns() fails; in a build without asserts the last column gets an empty
        // title.
        return Element::sourceHeaders(QStringLiteral("Quorvane")) + QStringList{"LetsGrow Module", "LetsGrow Column"};
    }
};

// A push of channels of this service to LetsGrow module columns.
class IntegrationLetsGrowPush : public IntegrationKind<IntegrationLetsGrowPush, IntegrationLetsGrowPushElements, 2>
{
public:
    static constexpr const char *element = "IntegrationLetsGrowPush";
    static constexpr const char *kindName = "Push to LetsGrow";
    static XmlFields<IntegrationLetsGrowPush> const &kindFields();

    IntegrationLetsGrowPush() = default;
    IntegrationLetsGrowPush(int id, QString name) : IntegrationKind(id, std::move(name)) {}

    QString SourceUser;
    QString SourcePassword;
    QString TargetUser;
    QString TargetPassword;
};
