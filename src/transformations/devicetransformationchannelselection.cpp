/*
 * Resets, writes and reads one named input reference, with a single field table serving both
 * directions so that the written and the read attributes cannot drift apart.
 */
#include "devicetransformationchannelselection.h"

namespace {
const char ElementName[] = "DeviceTransformationChannelSelection";
}

DeviceTransformationChannelSelection::DeviceTransformationChannelSelection() = default;

DeviceTransformationChannelSelection::~DeviceTransformationChannelSelection() = default;

void DeviceTransformationChannelSelection::init()
{
    // This also drops the role name, so an owner with fixed roles has to name the selection again
    // before writing it.
    Name.clear();
    ChannelDeviceId = -1;
    ChannelType = 0;
    ChannelDeviceChannelId = -1;
    ChannelDeviceTransformationId = -1;
    ChannelDeviceTransformationChannelId = -1;
}

XmlFields<DeviceTransformationChannelSelection> const &
DeviceTransformationChannelSelection::fields()
{
    using R = DeviceTransformationChannelSelection;
    // Name is put ahead of the five shared input fields, and the table is built once, on the first
    // call.
    static const XmlFields<R> table = XmlFields<R>{{"Name", &R::Name}}.append(inputFields<R>());
    return table;
}

QString DeviceTransformationChannelSelection::stream()
{
    return fields().line(ElementName, *this).close();
}

bool DeviceTransformationChannelSelection::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name == QLatin1String(ElementName))
        fields().read(attributes, *this);
    return true;
}
