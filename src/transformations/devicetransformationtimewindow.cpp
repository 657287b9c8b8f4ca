#include "devicetransformationtimewindow.h"

DeviceTransformationTimeWindow::DeviceTransformationTimeWindow(DeviceTransformationKind kind,
                                                               int id, int deviceId,
                                                               int deviceTransformationTypeId,
                                                               int sortOrder)
    : DeviceTransformationSingleChannel(kind, id, deviceId, deviceTransformationTypeId, sortOrder)
{
    init();
}

DeviceTransformationTimeWindow::~DeviceTransformationTimeWindow() = default;

void DeviceTransformationTimeWindow::init()
{
    DeviceTransformationSingleChannel::init();
    TimeWindowSize = 1;
    TimeWindowUnit = QStringLiteral("d");
}

TransformationAttributes DeviceTransformationTimeWindow::timeWindowAttributes()
{
    return withInput({{"TimeWindowSize", TimeWindowSize}, {"TimeWindowUnit", TimeWindowUnit}});
}

QString DeviceTransformationTimeWindow::timeWindowToolTip()
{
    // The unit code as held: a quarter of an hour shows as "15 min".
    return toolTipFrame()
        + toolTipLine(QLatin1String("Time window: ") + QString::number(TimeWindowSize)
                      + QLatin1Char(' ') + TimeWindowUnit);
}

QString DeviceTransformationTimeWindow::stream()
{
    return streamElement(timeWindowAttributes());
}

bool DeviceTransformationTimeWindow::parseElement(QString name, QXmlStreamAttributes attributes)
{
    parseKind(name, attributes, timeWindowAttributes());
    return true;
}

QString DeviceTransformationTimeWindow::toolTip()
{
    return timeWindowToolTip();
}

DeviceTransformationIntegrate::DeviceTransformationIntegrate()
    : DeviceTransformationIntegrate(0, 0, 0, 0)
{
}

DeviceTransformationIntegrate::DeviceTransformationIntegrate(int id, int deviceId,
                                                             int deviceTransformationTypeId,
                                                             int sortOrder)
    : DeviceTransformationTimeWindow(DeviceTransformationKind::Integrate, id, deviceId,
                                     deviceTransformationTypeId, sortOrder)
{
    init();
}

void DeviceTransformationIntegrate::init()
{
    DeviceTransformationTimeWindow::init();
    AllowNegativeContributions = false;
}

TransformationAttributes DeviceTransformationIntegrate::integrateAttributes()
{
    return timeWindowAttributes()
        + TransformationAttributes{{"AllowNegativeContributions", AllowNegativeContributions}};
}

QString DeviceTransformationIntegrate::stream()
{
    return streamElement(integrateAttributes());
}

bool DeviceTransformationIntegrate::parseElement(QString name, QXmlStreamAttributes attributes)
{
    parseKind(name, attributes, integrateAttributes());
    return true;
}

QString DeviceTransformationIntegrate::toolTip()
{
    return timeWindowToolTip()
        + toolTipLine(QLatin1String("Allow negative contributions: ")
                      + (AllowNegativeContributions ? QLatin1String("Yes") : QLatin1String("No")));
}
