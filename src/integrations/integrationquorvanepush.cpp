#include "integrationquorvanepush.h"

XmlFields<IntegrationQuorvanePushElement> const &IntegrationQuorvanePushElement::rowFields()
{
    static const XmlFields<IntegrationQuorvanePushElement> table = sourceFields({
        {"TargetSetupId", &IntegrationQuorvanePushElement::TargetSetupId},
        {"TargetDeviceId", &IntegrationQuorvanePushElement::TargetDeviceId},
        {"TargetDeviceChannelId", &IntegrationQuorvanePushElement::TargetDeviceChannelId},
    });
    return table;
}

std::vector<IntegrationElementColumn<IntegrationQuorvanePushElement>> const &IntegrationQuorvanePushElements::columns()
{
    static const std::vector<IntegrationElementColumn<IntegrationQuorvanePushElement>> table{
        {"Source Setup", &IntegrationQuorvanePushElement::SourceSetupId},
        {"Source Device", &IntegrationQuorvanePushElement::SourceDeviceId},
        {"Source Channel Type", &IntegrationQuorvanePushElement::SourceChannelType},
        {"Source Device Channel", &IntegrationQuorvanePushElement::SourceDeviceChannelId},
        {"Source Transformation", &IntegrationQuorvanePushElement::SourceDeviceTransformationId},
        {"Source Transformation Channel", &IntegrationQuorvanePushElement::SourceDeviceTransformationChannelId},
        {"Target Setup", &IntegrationQuorvanePushElement::TargetSetupId},
        {"Target Device", &IntegrationQuorvanePushElement::TargetDeviceId},
        {"Target Device Channel", &IntegrationQuorvanePushElement::TargetDeviceChannelId},
    };
    return table;
}

XmlFields<IntegrationQuorvanePush> const &IntegrationQuorvanePush::kindFields()
{
    static const XmlFields<IntegrationQuorvanePush> table{
        {"SourceUser", &IntegrationQuorvanePush::SourceUser},
        {"SourcePassword", &IntegrationQuorvanePush::SourcePassword},
        {"TargetOrganisation", &IntegrationQuorvanePush::TargetOrganisation},
        {"TargetUser", &IntegrationQuorvanePush::TargetUser},
        {"TargetPassword", &IntegrationQuorvanePush::TargetPassword},
    };
    return table;
}
