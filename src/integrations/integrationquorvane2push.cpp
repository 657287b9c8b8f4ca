/*
 * Defines the named fields of the second Quorvane push and of its rows, each table built once on
 * first use.
 */
#include "integrationquorvane2push.h"

XmlFields<IntegrationQuorvane2PushElement> const &IntegrationQuorvane2PushElement::rowFields()
{
    // The empty list adds no fields of the row's own, leaving two ids and six source fields, so
    // the table has six columns.
    static const XmlFields<IntegrationQuorvane2PushElement> table = sourceFields({});
    return table;
}

XmlFields<IntegrationQuorvane2Push> const &IntegrationQuorvane2Push::kindFields()
{
    static const XmlFields<IntegrationQuorvane2Push> table{
        {"SourceUser", &IntegrationQuorvane2Push::SourceUser},
        {"SourcePassword", &IntegrationQuorvane2Push::SourcePassword},
        {"TargetOrganisationID", &IntegrationQuorvane2Push::TargetOrganisationID},
        {"TargetDataIOID", &IntegrationQuorvane2Push::TargetDataIOID},
        {"TargetAccessToken", &IntegrationQuorvane2Push::TargetAccessToken},
        {"TimeShift", &IntegrationQuorvane2Push::TimeShift},
    };
    return table;
}
