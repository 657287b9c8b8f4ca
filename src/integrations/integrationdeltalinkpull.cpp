/*
 * Defines the XML attributes of a DeltaLINK pull and its rows, for use by the shared integration
 * templates.
 */
#include "integrationdeltalinkpull.h"

// A row pairs a dataset and label on the source side with setup, device and channel ids on the
// target side.
XmlFields<IntegrationDeltaLINKPullElement> const &IntegrationDeltaLINKPullElement::rowFields()
{
    static const XmlFields<IntegrationDeltaLINKPullElement> table = idFields({
        {"SourceDataset", &IntegrationDeltaLINKPullElement::SourceDataset},
        {"SourceLabel", &IntegrationDeltaLINKPullElement::SourceLabel},
        {"TargetSetupId", &IntegrationDeltaLINKPullElement::TargetSetupId},
        {"TargetDeviceId", &IntegrationDeltaLINKPullElement::TargetDeviceId},
        {"TargetDeviceChannelId", &IntegrationDeltaLINKPullElement::TargetDeviceChannelId},
    });
    return table;
}

// The source is given by a path alone, while the target needs an organisation, user and password.
// The table is created once, on the first call.
XmlFields<IntegrationDeltaLINKPull> const &IntegrationDeltaLINKPull::kindFields()
{
    static const XmlFields<IntegrationDeltaLINKPull> table{
        {"SourcePath", &IntegrationDeltaLINKPull::SourcePath},
        {"TimeShift", &IntegrationDeltaLINKPull::TimeShift},
        {"TargetOrganisation", &IntegrationDeltaLINKPull::TargetOrganisation},
        {"TargetUser", &IntegrationDeltaLINKPull::TargetUser},
        {"TargetPassword", &IntegrationDeltaLINKPull::TargetPassword},
    };
    return table;
}
