/*
 * Reads and writes plants and plant types as XML elements and builds the combined labels under
 * which plant types are chosen. PermissionsModel relies on those labels in both directions: it
 * shows the text built here and later looks the type up by the same text.
 */
#include "plant.h"

// Compares the same fields that stream() writes, with plain equality and no tolerance. A new field
// has to be added here, in stream() and in parseElement() together.
bool Plant::operator==(Plant const &other) const
{
    return Id == other.Id && PlantTypeId == other.PlantTypeId && LocationLatitude == other.LocationLatitude
        && LocationLongitude == other.LocationLongitude && LocationAltitude == other.LocationAltitude
        && Height == other.Height && Length == other.Length;
}

// The attribute names must match those parseElement() reads, or a value written here would not be
// read back.
QString Plant::stream()
{
    return XmlLine("Plant")
        .add("Id", Id)
        .add("PlantTypeId", PlantTypeId)
        .add("LocationLatitude", LocationLatitude)
        .add("LocationLongitude", LocationLongitude)
        .add("LocationAltitude", LocationAltitude)
        .add("Height", Height)
        .add("Length", Length)
        .close();
}

bool Plant::parseElement(QString name, QXmlStreamAttributes attributes)
{
    // An element with another name leaves the plant untouched and still returns true, so the
    // result does not tell whether anything was read.
    if (name != QLatin1String("Plant"))
        return true;
    XmlValue::read(attributes, "Id", Id);
    XmlValue::read(attributes, "PlantTypeId", PlantTypeId);
    XmlValue::read(attributes, "LocationLatitude", LocationLatitude);
    XmlValue::read(attributes, "LocationLongitude", LocationLongitude);
    XmlValue::read(attributes, "LocationAltitude", LocationAltitude);
    XmlValue::read(attributes, "Height", Height);
    XmlValue::read(attributes, "Length", Length);
    return true;
}

Plant *Plants::addParsed(QXmlStreamAttributes const &attributes)
{
    // Only the id is taken from the attributes here; the type, location and size are read by
    // parseElement().
    return add(XmlValue::toInt(attributes.value(QLatin1String("Id"))));
}

bool PlantType::operator==(PlantType const &other) const
{
    return Id == other.Id && CommonName == other.CommonName && ScientificName == other.ScientificName;
}

QString PlantType::stream()
{
    return XmlLine("PlantType")
        .add("Id", Id)
        .add("CommonName", CommonName)
        .add("ScientificName", ScientificName)
        .close();
}

bool PlantType::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name != QLatin1String("PlantType"))
        return true;
    XmlValue::read(attributes, "Id", Id);
    XmlValue::read(attributes, "CommonName", CommonName);
    XmlValue::read(attributes, "ScientificName", ScientificName);
    return true;
}

QString PlantType::commonAndScientificName() const
{
    // For "Basil" and "Ocimum basilicum" this gives "Basil - Ocimum basilicum". The separator
    // stays even when one of the names is empty.
    return CommonName + QLatin1String(" - ") + ScientificName;
}

QString PlantType::scientificAndCommonName() const
{
    return ScientificName + QLatin1String(" - ") + CommonName;
}

PlantType *PlantTypes::addParsed(QXmlStreamAttributes const &attributes)
{
    return add(XmlValue::toInt(attributes.value(QLatin1String("Id"))),
               XmlValue::toText(attributes.value(QLatin1String("CommonName"))),
               XmlValue::toText(attributes.value(QLatin1String("ScientificName"))));
}

PlantType *PlantTypes::plantTypeWithCommonAndScientificName(QString const &label)
{
    // Builds the label of each candidate and compares it whole instead of splitting the text, so a
    // name that itself contains " - " is still found. The match is exact, including case and
    // blanks.
    return firstWhere([&label](PlantType const &t) { return t.commonAndScientificName() == label; });
}

PlantType *PlantTypes::plantTypeWithScientificAndCommonName(QString const &label)
{
    return firstWhere([&label](PlantType const &t) { return t.scientificAndCommonName() == label; });
}

QStringList PlantTypes::commonAndScientificNames() const
{
    // Keeps list order and repeated labels; PermissionsModel sorts the result for its editor.
    QStringList result;
    for (PlantType const &type : items)
        result.append(type.commonAndScientificName());
    return result;
}

// Labels from here are found again only by plantTypeWithScientificAndCommonName(), as the other
// lookup expects the names in reverse order.
QStringList PlantTypes::scientificAndCommonNames() const
{
    QStringList result;
    for (PlantType const &type : items)
        result.append(type.scientificAndCommonName());
    return result;
}
