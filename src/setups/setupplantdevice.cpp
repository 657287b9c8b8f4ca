#include "setupplantdevice.h"

#include "xmlvalue.h"

QString SetupPlantDevice::stream()
{
    return XmlLine("SetupPlantDevice")
        .add("Id", Id)
        .add("SetupPlantId", SetupPlantId)
        .add("SetupDeviceId", SetupDeviceId)
        .close();
}

bool SetupPlantDevice::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name == QLatin1String("SetupPlantDevice")) {
        using XmlValue::read;
        read(attributes, "Id", SetupPlantDevice::Id);
        read(attributes, "SetupPlantId", SetupPlantId);
        read(attributes, "SetupDeviceId", SetupDeviceId);
    }
    return true;
}
