/*
 * Defines which XML attributes a 30MHz pull and its table rows are read from and written to.
 */
#include "integration30mhzpull.h"

// The static table is built on the first call and shared by all rows, so the returned reference
// stays valid.
XmlFields<Integration30MHzPullElement> const &Integration30MHzPullElement::rowFields()
{
    static const XmlFields<Integration30MHzPullElement> table = idFields({
        {"SourceCheckId", &Integration30MHzPullElement::SourceCheckId},
        {"SourceCheckChannelId", &Integration30MHzPullElement::SourceCheckChannelId},
        {"TargetSetupId", &Integration30MHzPullElement::TargetSetupId},
        {"TargetDeviceId", &Integration30MHzPullElement::TargetDeviceId},
        {"TargetDeviceChannelId", &Integration30MHzPullElement::TargetDeviceChannelId},
    });
    return table;
}

// IntegrationKind uses this table for both directions, so a member without an entry is neither
// saved nor loaded.
XmlFields<Integration30MHzPull> const &Integration30MHzPull::kindFields()
{
    static const XmlFields<Integration30MHzPull> table{
        {"SourceOrganisation", &Integration30MHzPull::SourceOrganisation},
        {"SourceAPIKey", &Integration30MHzPull::SourceAPIKey},
        {"TargetOrganisation", &Integration30MHzPull::TargetOrganisation},
        {"TargetUser", &Integration30MHzPull::TargetUser},
        {"TargetPassword", &Integration30MHzPull::TargetPassword},
    };
    return table;
}
