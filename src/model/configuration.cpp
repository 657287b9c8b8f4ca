/*
 * Compares configurations and converts them to and from single XML elements whose attribute names
 * must agree between stream() and parseElement().
 */
#include "configuration.h"

// QDateTime compares instants, so 12:00 UTC equals 13:00 at UTC+1.
bool Configuration::operator==(Configuration const &other) const
{
    return Id == other.Id && SetupId == other.SetupId && DateTime == other.DateTime
        && Comments == other.Comments;
}

QString Configuration::stream()
{
    return XmlLine("Configuration")
        .add("Id", Id)
        .add("SetupId", SetupId)
        .add("DateTime", DateTime)
        .add("Comments", Comments)
        .close();
}

bool Configuration::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name != QLatin1String("Configuration"))
        return true;
    XmlValue::read(attributes, "Id", Id);
    XmlValue::read(attributes, "SetupId", SetupId);
    XmlValue::read(attributes, "DateTime", DateTime);
    XmlValue::read(attributes, "Comments", Comments);
    return true;
}

// Comments is not passed on; a configuration built here has none until parseElement() reads them.
Configuration *Configurations::addParsed(QXmlStreamAttributes const &attributes)
{
    return add(XmlValue::toInt(attributes.value(QLatin1String("Id"))),
               XmlValue::toInt(attributes.value(QLatin1String("SetupId"))),
               XmlValue::toDateTime(attributes.value(QLatin1String("DateTime"))));
}
