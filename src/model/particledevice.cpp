/*
 * Converts Particle device records to and from XML and returns their list in a chosen order.
 * Reading also notes whether a configuration was delivered, which an empty text alone could not
 * tell.
 */
#include "particledevice.h"

// configurationLoaded counts too: a record whose configuration was read as empty differs from one
// where it was never read.
bool ParticleDevice::operator==(ParticleDevice const &other) const
{
    return Id == other.Id && Identifier == other.Identifier && Description == other.Description
        && Configuration == other.Configuration && configurationLoaded == other.configurationLoaded
        && LastContact == other.LastContact;
}

QString ParticleDevice::stream()
{
    return XmlLine("ParticleDevice")
        .add("Id", Id)
        .add("Identifier", Identifier)
        .add("Description", Description)
        .add("Configuration", Configuration)
        .add("LastContact", LastContact)
        .close();
}

bool ParticleDevice::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name != QLatin1String("ParticleDevice"))
        return true;
    XmlValue::read(attributes, "Id", Id);
    XmlValue::read(attributes, "Identifier", Identifier);
    XmlValue::read(attributes, "Description", Description);
    // The flag is only ever switched on here. Parsing a later line without the attribute into the
    // same record leaves it set.
    if (XmlValue::read(attributes, "Configuration", Configuration))
        configurationLoaded = true;
    XmlValue::read(attributes, "LastContact", LastContact);
    return true;
}

ParticleDevice *ParticleDevices::addParsed(QXmlStreamAttributes const &attributes)
{
    return add(XmlValue::toInt(attributes.value(QLatin1String("Id"))),
               XmlValue::toText(attributes.value(QLatin1String("Identifier"))));
}

// Returns pointers to the records and leaves the stored order as it is.
QList<ParticleDevice *> ParticleDevices::sorted(SortOrder order)
{
    switch (order) {
    case Ascending:
        return xmlListSortedByText(
            items, [](ParticleDevice const &record) -> QString const & { return record.Identifier; }, true);
    case Descending:
        return xmlListSortedByText(
            items, [](ParticleDevice const &record) -> QString const & { return record.Identifier; }, false);
    // This is the enumerator of ParticleDevices; record.LastContact below is the record's time
    // stamp.
    case LastContact:
        return xmlListSortedBy(
            items, [](ParticleDevice const &record) { return XmlListOrder::newestFirstKey(record.LastContact); },
            XmlListOrder::newestKeyFirst);
    }
    // Reached when order holds a value outside the enum. A comparison that is never true makes all
    // records equal, which keeps them in list order.
    return xmlListSorted(items, [](ParticleDevice const &, ParticleDevice const &) { return false; });
}
