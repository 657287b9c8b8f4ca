/*
 * Gives the two diameter statistics kinds one shared body for XML and tool tip, since neither has
 * settings beyond its input. The concrete classes add only constructors, which pass their own kind
 * to the base and then call init().
 */
#include "devicetransformationdiameterstatistics.h"

QString DeviceTransformationDiameterStatisticsKind::stream()
{
    // Uses the same table as parseElement, so what is written is also what is looked for on
    // reading.
    return streamElement(singleInputFields());
}

bool DeviceTransformationDiameterStatisticsKind::parseElement(QString name,
                                                              QXmlStreamAttributes attributes)
{
    parseKind(name, attributes, singleInputFields());
    return true;
}

// Goes straight to the clear of DeviceTransformation, as there are no further members here to
// empty.
void DeviceTransformationDiameterStatisticsKind::clear()
{
    DeviceTransformation::clear();
}

QString DeviceTransformationDiameterStatisticsKind::toolTip()
{
    return toolTipFrame();
}

DeviceTransformationDiameterStatistics::DeviceTransformationDiameterStatistics()
    : DeviceTransformationDiameterStatistics(0, 0, 0, 0)
{
}

DeviceTransformationDiameterStatistics::DeviceTransformationDiameterStatistics(
    int id, int deviceId, int deviceTransformationTypeId, int sortOrder)
    : DeviceTransformationDiameterStatisticsKind(DeviceTransformationKind::DiameterStatistics, id,
                                                 deviceId, deviceTransformationTypeId, sortOrder)
{
    // Neither concrete kind declares an init() of its own, so this is the inherited one.
    init();
}

DeviceTransformationDiameterStatisticsPlus::DeviceTransformationDiameterStatisticsPlus()
    : DeviceTransformationDiameterStatisticsPlus(0, 0, 0, 0)
{
}

DeviceTransformationDiameterStatisticsPlus::DeviceTransformationDiameterStatisticsPlus(
    int id, int deviceId, int deviceTransformationTypeId, int sortOrder)
    : DeviceTransformationDiameterStatisticsKind(DeviceTransformationKind::DiameterStatisticsPlus,
                                                 id, deviceId, deviceTransformationTypeId,
                                                 sortOrder)
{
    init();
}
