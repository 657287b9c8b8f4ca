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
    source.Name = QStringLiteral("source");
    target.Name = QStringLiteral("target");
    RemoveAbove = false;
    RemoveAboveValue = 0.0;
    RemoveBelow = false;
    RemoveBelowValue = 0.0;
    And = true;
}

TransformationAttributes DeviceTransformationFilter::attributes()
{
    return {{"RemoveAbove", RemoveAbove},
            {"RemoveAboveValue", RemoveAboveValue},
            {"RemoveBelow", RemoveBelow},
            {"RemoveBelowValue", RemoveBelowValue},
            {"And", And}};
}

DeviceTransformation::Selections DeviceTransformationFilter::roles()
{
    return {&source, &target};
}

QString DeviceTransformationFilter::stream()
{
    return streamElement(attributes(), QString(), roles());
}

bool DeviceTransformationFilter::parseElement(QString name, QXmlStreamAttributes xml)
{
    parseKind(name, xml, attributes(), roles());
    return true;
}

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
    return rule.isEmpty() ? toolTipFrame() : toolTipFrame() + toolTipLine(rule);
}
