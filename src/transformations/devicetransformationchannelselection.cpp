#include "devicetransformationchannelselection.h"

#include "transformationattribute.h"

namespace {
const char ElementName[] = "DeviceTransformationChannelSelection";
}

DeviceTransformationChannelSelection::DeviceTransformationChannelSelection() = default;

DeviceTransformationChannelSelection::~DeviceTransformationChannelSelection() = default;

void DeviceTransformationChannelSelection::init()
{
    Name.clear();
    ChannelDeviceId = -1;
    ChannelType = 0;
    ChannelDeviceChannelId = -1;
    ChannelDeviceTransformationId = -1;
    ChannelDeviceTransformationChannelId = -1;
}

TransformationAttributes DeviceTransformationChannelSelection::input()
{
    return inputAttributes(ChannelDeviceId, ChannelType, ChannelDeviceChannelId,
                           ChannelDeviceTransformationId, ChannelDeviceTransformationChannelId);
}

QString DeviceTransformationChannelSelection::stream()
{
    XmlLine line(ElementName);
    line.add("Name", Name);
    writeAttributes(line, input());
    return line.close();
}

bool DeviceTransformationChannelSelection::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name == QLatin1String(ElementName)) {
        XmlValue::read(attributes, "Name", Name);
        readAttributes(attributes, input());
    }
    return true;
}
