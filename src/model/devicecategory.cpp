/*
 * Converts device categories to and from their XML line and creates list entries from parsed
 * attributes. The list's addParsed takes just the id and name, while DeviceCategory::parseElement
 * reads the full set.
 */
#include "devicecategory.h"

DeviceCategory::DeviceCategory(int id, QString const &name)
    : Id(id), Name(name)
{
}

// Description is left out although it is written and read, so two categories that differ only
// there compare equal.
bool DeviceCategory::operator==(DeviceCategory const &other) const
{
    return Id == other.Id && Name == other.Name && IsGateway == other.IsGateway
        && IsNode == other.IsNode;
}

QString DeviceCategory::stream()
{
    return XmlLine("DeviceCategory")
        .add("Id", Id)
        .add("Name", Name)
        .add("Description", Description)
        .add("IsGateway", IsGateway)
        .add("IsNode", IsNode)
        .close();
}

bool DeviceCategory::parseElement(QString name, QXmlStreamAttributes attributes)
{
    // An element of another name changes nothing and still returns true.
    if (name != QLatin1String("DeviceCategory"))
        return true;
    XmlValue::read(attributes, "Id", Id);
    XmlValue::read(attributes, "Name", Name);
    XmlValue::read(attributes, "Description", Description);
    XmlValue::read(attributes, "IsGateway", IsGateway);
    XmlValue::read(attributes, "IsNode", IsNode);
    return true;
}

DeviceCategory *DeviceCategories::addParsed(QXmlStreamAttributes const &attributes)
{
    return add(XmlValue::toInt(attributes.value(QLatin1String("Id"))),
               XmlValue::toText(attributes.value(QLatin1String("Name"))));
}
