/*
 * Keeps the two thresholds of a filter and the two channels it works with, and turns them into XML
 * and a tool tip. The channels are reached through roles(), which init, stream and parseElement
 * all use, so their names are spelled in one place.
 */
#include "devicetransformationfilter.h"

DeviceTransformationFilter::DeviceTransformationFilter()
    : DeviceTransformationFilter(0, 0, 0, 0)
{
}

DeviceTransformationFilter::DeviceTransformationFilter(int id, int deviceId,
                                                       int deviceTransformationTypeId,
                                                       int sortOrder)
    : DeviceTransformation(DeviceTransformationKind::Filter, id, deviceId,
                           deviceTransformationTypeId, sortOrder)
{
    init();
}

void DeviceTransformationFilter::init()
{
    // The roles are named before the rules are reset. With both rules off, a new filter has no
    // threshold in force.
    nameRoles(roles());
    RemoveAbove = false;
    RemoveAboveValue = 0.0;
    RemoveBelow = false;
    RemoveBelowValue = 0.0;
    And = true;
}

XmlFields<DeviceTransformationFilter> const &DeviceTransformationFilter::fields()
{
    using R = DeviceTransformationFilter;
    static const XmlFields<R> table = kindFields<R>({
        {"RemoveAbove", &R::RemoveAbove},
        {"RemoveAboveValue", &R::RemoveAboveValue},
        {"RemoveBelow", &R::RemoveBelow},
        {"RemoveBelowValue", &R::RemoveBelowValue},
        {"And", &R::And},
    });
    return table;
}

DeviceTransformation::Roles DeviceTransformationFilter::roles()
{
    // The pointers lead into this object, so the result must not outlive it.
    return {{"source", &source}, {"target", &target}};
}

QString DeviceTransformationFilter::stream()
{
    return streamElement(fields(), QString(), roles());
}

bool DeviceTransformationFilter::parseElement(QString name, QXmlStreamAttributes xml)
{
    parseKind(name, xml, fields(), roles());
    return true;
}

// Puts the active rules into one phrase. With both on, limits 30 and 5 and And false, the two
// parts are joined by " or below ".
QString DeviceTransformationFilter::toolTip()
{
    QString const above = QLatin1String("Remove above ") + toolTipNumber(RemoveAboveValue);
    QString const below = toolTipNumber(RemoveBelowValue);
    QString rule;
    if (RemoveAbove && RemoveBelow)
        rule = above + (And ? QLatin1String(" and below ") : QLatin1String(" or below ")) + below;
    else if (RemoveAbove)
        rule = above;
    else if (RemoveBelow)
        rule = QLatin1String("Remove below ") + below;
    // With both rules off the phrase is empty, and the line is left out instead of being shown
    // blank.
    return rule.isEmpty() ? toolTipFrame() : toolTipFrame() + toolTipLine(rule);
}
