#include "setup.h"

#include "xmlvalue.h"

Setup::Setup(int id, QString name)
    : Id(id)
    , Name(std::move(name))
{
}

bool Setup::operator==(Setup const &other) const
{
    return Id == other.Id && Name == other.Name && StartDateTime == other.StartDateTime
        && StopDateTime == other.StopDateTime && LocationLatitude == other.LocationLatitude
        && LocationLongitude == other.LocationLongitude
        && LocationAltitude == other.LocationAltitude
        && LocationTimeZone == other.LocationTimeZone && Description == other.Description;
}

QString Setup::stream()
{
    return XmlLine("Setup")
        .add("Id", Id)
        .add("Name", Name)
        .add("StartDateTime", StartDateTime)
        .add("StopDateTime", StopDateTime)
        .add("LocationLatitude", LocationLatitude)
        .add("LocationLongitude", LocationLongitude)
        .add("LocationAltitude", LocationAltitude)
        .add("LocationTimeZone", LocationTimeZone)
        .add("Description", Description)
        .close();
}

bool Setup::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name != QLatin1String("Setup"))
        return true;

    // Long names first, then the condensed reply's short names over them.
    static const char *const names[2][9] = {
        {"Id", "Name", "StartDateTime", "StopDateTime", "LocationLatitude",
         "LocationLongitude", "LocationAltitude", "LocationTimeZone", "Description"},
        {"Id", "NM", "STADT", "STODT", "LLAT", "LLON", "LALT", "LTZ", "DES"},
    };
    using XmlValue::read;
    for (auto const &n : names) {
        read(attributes, n[0], Id);
        read(attributes, n[1], Name);
        read(attributes, n[2], StartDateTime);
        read(attributes, n[3], StopDateTime);
        read(attributes, n[4], LocationLatitude);
        read(attributes, n[5], LocationLongitude);
        read(attributes, n[6], LocationAltitude);
        read(attributes, n[7], LocationTimeZone);
        read(attributes, n[8], Description);
    }
    return true;
}
