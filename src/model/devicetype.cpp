/*
 * Converts device types to and from their XML line and creates list entries from parsed
 * attributes.
 */
#include "devicetype.h"

DeviceType::DeviceType(int id, QString const &name)
    : Id(id), Name(name)
{
}

QString DeviceType::stream()
{
    return XmlLine("DeviceType")
        .add("Id", Id)
        .add("Name", Name)
        .add("Description", Description)
        .add("DeviceCategoryId", DeviceCategoryId)
        .close();
}

bool DeviceType::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name != QLatin1String("DeviceType"))
        return true;
    XmlValue::read(attributes, "Id", Id);
    XmlValue::read(attributes, "Name", Name);
    XmlValue::read(attributes, "Description", Description);
    XmlValue::read(attributes, "DeviceCategoryId", DeviceCategoryId);
    return true;
}

// Takes the id and name that the constructor needs. DeviceCategoryId is not passed on, so a new
// record holds -1 until parseElement reads it.
DeviceType *DeviceTypes::addParsed(QXmlStreamAttributes const &attributes)
{
    return add(XmlValue::toInt(attributes.value(QLatin1String("Id"))),
               XmlValue::toText(attributes.value(QLatin1String("Name"))));
}
