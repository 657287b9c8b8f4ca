/*
 * Converts data mappings to and from XML through one shared field table and sorts the list of them
 * for display. The table drives both stream() and parseElement(), while operator== names its
 * fields itself.
 */
#include "datamapping.h"

// The static table is built on the first call and shared by all later ones. A row added here is
// written and read at once, but operator== needs its own change.
XmlFields<DataMapping> const &DataMapping::fields()
{
    static const XmlFields<DataMapping> table{
        {"Id", &DataMapping::Id},
        {"Identifier", &DataMapping::Identifier},
        {"Description", &DataMapping::Description},
        {"Secure", &DataMapping::Secure},
        {"UserName", &DataMapping::UserName},
        {"Password", &DataMapping::Password},
        {"LastContact", &DataMapping::LastContact},
        {"LastData", &DataMapping::LastData},
    };
    return table;
}

bool DataMapping::operator==(DataMapping const &other) const
{
    return Id == other.Id && Identifier == other.Identifier && Description == other.Description
        && Secure == other.Secure && UserName == other.UserName && Password == other.Password
        && LastContact == other.LastContact && LastData == other.LastData;
}

QString DataMapping::stream()
{
    return fields().line("DataMapping", *this).close();
}

bool DataMapping::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name == QLatin1String("DataMapping"))
        fields().read(attributes, *this);
    return true;
}

DataMapping *DataMappings::addParsed(QXmlStreamAttributes const &attributes)
{
    return add(XmlValue::toInt(attributes.value(QLatin1String("Id"))),
               XmlValue::toText(attributes.value(QLatin1String("Identifier"))));
}

QList<DataMapping *> DataMappings::sorted(SortOrder order)
{
    switch (order) {
    case Ascending:
        // The explicit reference return type matters: without it the lambda would return a copy of
        // the Identifier at each call.
        return xmlListSortedByText(
            items, [](DataMapping const &record) -> QString const & { return record.Identifier; }, true);
    case Descending:
        return xmlListSortedByText(
            items, [](DataMapping const &record) -> QString const & { return record.Identifier; }, false);
    case LastContact:
        // The key function and the comparator belong together: newestKeyFirst expects keys made by
        // newestFirstKey.
        return xmlListSortedBy(
            items, [](DataMapping const &record) { return XmlListOrder::newestFirstKey(record.LastContact); },
            XmlListOrder::newestKeyFirst);
    }
    // Reached only with a number cast from outside the enumeration. A comparison that is never
    // true makes all records equal.
    return xmlListSorted(items, [](DataMapping const &, DataMapping const &) { return false; });
}
