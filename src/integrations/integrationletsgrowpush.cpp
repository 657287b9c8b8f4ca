/*
 * Defines the named fields of a LetsGrow push and of its rows, each table built once on first use.
 */
#include "integrationletsgrowpush.h"

XmlFields<IntegrationLetsGrowPushElement> const &IntegrationLetsGrowPushElement::rowFields()
{
    // sourceFields() puts two ids and six source fields first, so TargetModuleId is the ninth of
    // ten fields and appears in column 6.
    static const XmlFields<IntegrationLetsGrowPushElement> table = sourceFields({
        {"TargetModuleId", &IntegrationLetsGrowPushElement::TargetModuleId},
        {"TargetColumnId", &IntegrationLetsGrowPushElement::TargetColumnId},
    });
    return table;
}

XmlFields<IntegrationLetsGrowPush> const &IntegrationLetsGrowPush::kindFields()
{
    static const XmlFields<IntegrationLetsGrowPush> table{
        {"SourceUser", &IntegrationLetsGrowPush::SourceUser},
        {"SourcePassword", &IntegrationLetsGrowPush::SourcePassword},
        {"TargetUser", &IntegrationLetsGrowPush::TargetUser},
        {"TargetPassword", &IntegrationLetsGrowPush::TargetPassword},
    };
    return table;
}
