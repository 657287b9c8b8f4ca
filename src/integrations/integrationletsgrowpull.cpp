/*
 * Defines the named fields of a LetsGrow pull and of its rows, in tables built on the first call
 * and shared afterwards.
 */
#include "integrationletsgrowpull.h"

XmlFields<IntegrationLetsGrowPullElement> const &IntegrationLetsGrowPullElement::rowFields()
{
    // idFields() puts Id and IntegrationId in front, which makes seven fields. The view skips
    // those two, so SourceModuleId is column 0 and TargetDeviceChannelId column 4.
    static const XmlFields<IntegrationLetsGrowPullElement> table = idFields({
        {"SourceModuleId", &IntegrationLetsGrowPullElement::SourceModuleId},
        {"SourceColumnId", &IntegrationLetsGrowPullElement::SourceColumnId},
        {"TargetSetupId", &IntegrationLetsGrowPullElement::TargetSetupId},
        {"TargetDeviceId", &IntegrationLetsGrowPullElement::TargetDeviceId},
        {"TargetDeviceChannelId", &IntegrationLetsGrowPullElement::TargetDeviceChannelId},
    });
    return table;
}

XmlFields<IntegrationLetsGrowPull> const &IntegrationLetsGrowPull::kindFields()
{
    static const XmlFields<IntegrationLetsGrowPull> table{
        {"SourceUser", &IntegrationLetsGrowPull::SourceUser},
        {"SourcePassword", &IntegrationLetsGrowPull::SourcePassword},
        {"TargetUser", &IntegrationLetsGrowPull::TargetUser},
        {"TargetPassword", &IntegrationLetsGrowPull::TargetPassword},
    };
    return table;
}
