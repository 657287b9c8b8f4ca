/*
 * Binds attribute names of the push integration and of its rows to the members that hold their
 * values. Each class has one table, built on the first call and shared by later calls.
 */
#include "integrationquorvanepush.h"

XmlFields<IntegrationQuorvanePushElement> const &IntegrationQuorvanePushElement::rowFields()
{
    // The three target fields pass through sourceFields(), which returns the table kept here.
    static const XmlFields<IntegrationQuorvanePushElement> table = sourceFields({
        {"TargetSetupId", &IntegrationQuorvanePushElement::TargetSetupId},
        {"TargetDeviceId", &IntegrationQuorvanePushElement::TargetDeviceId},
        {"TargetDeviceChannelId", &IntegrationQuorvanePushElement::TargetDeviceChannelId},
    });
    return table;
}

XmlFields<IntegrationQuorvanePush> const &IntegrationQuorvanePush::kindFields()
{
    // The keys are plain strings, so renaming a member leaves its key as it was.
    static const XmlFields<IntegrationQuorvanePush> table{
        {"SourceUser", &IntegrationQuorvanePush::SourceUser},
        {"SourcePassword", &IntegrationQuorvanePush::SourcePassword},
        {"TargetOrganisation", &IntegrationQuorvanePush::TargetOrganisation},
        {"TargetUser", &IntegrationQuorvanePush::TargetUser},
        {"TargetPassword", &IntegrationQuorvanePush::TargetPassword},
    };
    return table;
}
