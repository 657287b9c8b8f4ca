/*
 * Defines the XML attributes of a 30MHz push and its rows.
 */
#include "integration30mhzpush.h"

// Only the target is listed here; sourceFields() receives it and builds the row's table around it.
XmlFields<Integration30MHzPushElement> const &Integration30MHzPushElement::rowFields()
{
    static const XmlFields<Integration30MHzPushElement> table = sourceFields({
        {"TargetCheckId", &Integration30MHzPushElement::TargetCheckId},
    });
    return table;
}

// Each entry ties an attribute name to a member, for reading and writing alike.
XmlFields<Integration30MHzPush> const &Integration30MHzPush::kindFields()
{
    static const XmlFields<Integration30MHzPush> table{
        {"SourceUser", &Integration30MHzPush::SourceUser},
        {"SourcePassword", &Integration30MHzPush::SourcePassword},
        {"TargetOrganisation", &Integration30MHzPush::TargetOrganisation},
        {"TargetAPIKey", &Integration30MHzPush::TargetAPIKey},
        {"TimeShift", &Integration30MHzPush::TimeShift},
    };
    return table;
}
