#include "integrationletsgrowpush.h"

XmlFields<IntegrationLetsGrowPushElement> const &IntegrationLetsGrowPushElement::rowFields()
{
    static const XmlFields<IntegrationLetsGrowPushElement> table = sourceFields({
        {"TargetModuleId", &IntegrationLetsGrowPushElement::TargetModuleId},
        {"TargetColumnId", &IntegrationLetsGrowPushElement::TargetColumnId},
    });
    return table;
}

std::vector<IntegrationElementColumn<IntegrationLetsGrowPushElement>> const &IntegrationLetsGrowPushElements::columns()
{
    static const std::vector<IntegrationElementColumn<IntegrationLetsGrowPushElement>> table{
        {"Quorvane Setup", &IntegrationLetsGrowPushElement::SourceSetupId},
        {"Quorvane Device", &IntegrationLetsGrowPushElement::SourceDeviceId},
        {"Quorvane Channel Type", &IntegrationLetsGrowPushElement::SourceChannelType},
        {"Quorvane Device Channel", &IntegrationLetsGrowPushElement::SourceDeviceChannelId},
        {"Quorvane Transformation", &IntegrationLetsGrowPushElement::SourceDeviceTransformationId},
        {"Quorvane Transformation Channel", &IntegrationLetsGrowPushElement::SourceDeviceTransformationChannelId},
        {"LetsGrow Module", &IntegrationLetsGrowPushElement::TargetModuleId},
        {"LetsGrow Column", &IntegrationLetsGrowPushElement::TargetColumnId},
    };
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
