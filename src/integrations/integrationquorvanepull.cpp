#include "integrationquorvanepull.h"

XmlFields<IntegrationQuorvanePullElement> const &IntegrationQuorvanePullElement::rowFields()
{
    static const XmlFields<IntegrationQuorvanePullElement> table = sourceFields({
        {"TargetSetupId", &IntegrationQuorvanePullElement::TargetSetupId},
        {"TargetDeviceId", &IntegrationQuorvanePullElement::TargetDeviceId},
        {"TargetDeviceChannelId", &IntegrationQuorvanePullElement::TargetDeviceChannelId},
    });
    return table;
}

std::vector<IntegrationElementColumn<IntegrationQuorvanePullElement>> const &IntegrationQuorvanePullElements::columns()
{
    static const std::vector<IntegrationElementColumn<IntegrationQuorvanePullElement>> table{
        {"Source Setup", &IntegrationQuorvanePullElement::SourceSetupId},
        {"Source Device", &IntegrationQuorvanePullElement::SourceDeviceId},
        {"Source Channel Type", &IntegrationQuorvanePullElement::SourceChannelType},
        {"Source Device Channel", &IntegrationQuorvanePullElement::SourceDeviceChannelId},
        {"Source Transformation", &IntegrationQuorvanePullElement::SourceDeviceTransformationId},
        {"Source Transformation Channel", &IntegrationQuorvanePullElement::SourceDeviceTransformationChannelId},
        {"Target Setup", &IntegrationQuorvanePullElement::TargetSetupId},
        {"Target Device", &IntegrationQuorvanePullElement::TargetDeviceId},
        {"Target Device Channel", &IntegrationQuorvanePullElement::TargetDeviceChannelId},
    };
    return table;
}

XmlFields<IntegrationQuorvanePull> const &IntegrationQuorvanePull::kindFields()
{
    static const XmlFields<IntegrationQuorvanePull> table{
        {"SourceOrganisation", &IntegrationQuorvanePull::SourceOrganisation},
        {"SourceUser", &IntegrationQuorvanePull::SourceUser},
        {"SourcePassword", &IntegrationQuorvanePull::SourcePassword},
        {"TargetUser", &IntegrationQuorvanePull::TargetUser},
        {"TargetPassword", &IntegrationQuorvanePull::TargetPassword},
    };
    return table;
}
