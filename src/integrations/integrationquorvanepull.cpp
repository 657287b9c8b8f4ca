/*
 * Defines the named fields of a Quorvane pull and of its rows, each table built once on first use
 * and returned by reference.
 */
#include "integrationquorvanepull.h"

XmlFields<IntegrationQuorvanePullElement> const &IntegrationQuorvanePullElement::rowFields()
{
    // Two ids and six source fields come first, so the three targets are fields 9 to 11 of eleven
    // and appear in columns 6 to 8.
    static const XmlFields<IntegrationQuorvanePullElement> table = sourceFields({
        {"TargetSetupId", &IntegrationQuorvanePullElement::TargetSetupId},
        {"TargetDeviceId", &IntegrationQuorvanePullElement::TargetDeviceId},
        {"TargetDeviceChannelId", &IntegrationQuorvanePullElement::TargetDeviceChannelId},
    });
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
