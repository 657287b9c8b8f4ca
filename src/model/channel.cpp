/*
 * Writes channel, channel data type and combined device channel records as single XML elements and
 * reads them back from attributes, and adds the list searches that compare fields. A field
 * survives a round trip only if stream() and parseElement() use the same attribute name for it.
 * Each list's addParsed() passes on just the attributes that its add() takes; the remaining fields
 * are filled by the record's parseElement().
 */
#include "channel.h"

namespace {
int intAttribute(QXmlStreamAttributes const &attributes, const char *name)
{
    return XmlValue::toInt(attributes.value(QLatin1String(name)));
}
} // namespace

Channel::Channel(int id, QString const &name, int dataTypeId, int deviceTypeId)
    : Id(id), Name(name), DataTypeId(dataTypeId), DeviceTypeId(deviceTypeId)
{
}

// Covers all seven fields, so a field added to the class must be added here too, as well as to
// stream() and parseElement(). The integer Id comes first and usually settles a difference before
// a string is compared.
bool Channel::operator==(Channel const &other) const
{
    return Id == other.Id && ChannelId == other.ChannelId && Name == other.Name
        && Description == other.Description && DataTypeId == other.DataTypeId
        && DeviceTypeId == other.DeviceTypeId && Unit == other.Unit;
}

QString Channel::stream()
{
    return XmlLine("Channel")
        .add("Id", Id)
        .add("ChannelId", ChannelId)
        .add("Name", Name)
        .add("Description", Description)
        .add("DataTypeId", DataTypeId)
        .add("DeviceTypeId", DeviceTypeId)
        .add("Unit", Unit)
        .close();
}

bool Channel::parseElement(QString name, QXmlStreamAttributes attributes)
{
    // A foreign element name is no error: the record stays as it is and true is returned.
    if (name != QLatin1String("Channel"))
        return true;
    XmlValue::read(attributes, "Id", Id);
    XmlValue::read(attributes, "ChannelId", ChannelId);
    XmlValue::read(attributes, "Name", Name);
    XmlValue::read(attributes, "Description", Description);
    XmlValue::read(attributes, "DataTypeId", DataTypeId);
    XmlValue::read(attributes, "DeviceTypeId", DeviceTypeId);
    XmlValue::read(attributes, "Unit", Unit);
    return true;
}

// ChannelId, Description and Unit are not passed on, so a channel built here has them at their
// defaults until parseElement() reads them.
Channel *Channels::addParsed(QXmlStreamAttributes const &attributes)
{
    return add(intAttribute(attributes, "Id"),
               XmlValue::toText(attributes.value(QLatin1String("Name"))),
               intAttribute(attributes, "DataTypeId"), intAttribute(attributes, "DeviceTypeId"));
}

// Both conditions are needed because a name can occur under several device types. Callers such as
// DataMappingElements::store() test the result for null.
Channel *Channels::channelWithNameAndDeviceTypeId(QString const &name, int deviceTypeId)
{
    return firstWhere([&](Channel const &c) { return c.Name == name && c.DeviceTypeId == deviceTypeId; });
}

// DataMappingElements takes the first entry as a device's default channel and steps through the
// rest in sequence, so the order of this result matters to it.
QList<Channel *> Channels::channelsWithDeviceTypeId(int deviceTypeId)
{
    return filtered([deviceTypeId](Channel const &c) { return c.DeviceTypeId == deviceTypeId; });
}

QString ChannelDataType::stream()
{
    return XmlLine("ChannelDataType").add("Id", Id).add("Name", Name).close();
}

bool ChannelDataType::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name != QLatin1String("ChannelDataType"))
        return true;
    XmlValue::read(attributes, "Id", Id);
    XmlValue::read(attributes, "Name", Name);
    return true;
}

ChannelDataType *ChannelDataTypes::addParsed(QXmlStreamAttributes const &attributes)
{
    return add(intAttribute(attributes, "Id"), XmlValue::toText(attributes.value(QLatin1String("Name"))));
}

QString CombinedDeviceChannel::stream()
{
    return XmlLine("CombinedDeviceChannel")
        .add("Id", Id)
        .add("DevicesId", DevicesId)
        .add("ChannelId", ChannelId)
        .add("Name", Name)
        .add("ChannelType", ChannelType)
        .add("DeviceId", DeviceId)
        .add("DeviceChannelId", DeviceChannelId)
        .add("DeviceTransformationId", DeviceTransformationId)
        .add("DeviceTransformationChannelId", DeviceTransformationChannelId)
        .close();
}

bool CombinedDeviceChannel::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name != QLatin1String("CombinedDeviceChannel"))
        return true;
    XmlValue::read(attributes, "Id", Id);
    XmlValue::read(attributes, "DevicesId", DevicesId);
    XmlValue::read(attributes, "ChannelId", ChannelId);
    XmlValue::read(attributes, "Name", Name);
    XmlValue::read(attributes, "ChannelType", ChannelType);
    XmlValue::read(attributes, "DeviceId", DeviceId);
    XmlValue::read(attributes, "DeviceChannelId", DeviceChannelId);
    XmlValue::read(attributes, "DeviceTransformationId", DeviceTransformationId);
    XmlValue::read(attributes, "DeviceTransformationChannelId", DeviceTransformationChannelId);
    return true;
}

// Only the Id is known to the new record at this point; its eight other fields hold their defaults
// until parseElement() runs.
CombinedDeviceChannel *CombinedDeviceChannels::addParsed(QXmlStreamAttributes const &attributes)
{
    return add(intAttribute(attributes, "Id"));
}

QList<CombinedDeviceChannel *> CombinedDeviceChannels::combinedDeviceChannelsWithDevicesIdSorted(int devicesId)
{
    QList<CombinedDeviceChannel *> result = filtered(
        [devicesId](CombinedDeviceChannel const &c) { return c.DevicesId == devicesId; });
    // Inserting each record after the records of smaller Id puts a later
    // record of an equal Id before the earlier one.
    std::reverse(result.begin(), result.end());
    // The sort must be stable to keep the reversed order among equal Ids; std::sort leaves that
    // order open. With matches of Id 5 (a), 3, 5 (b), the reversal gives 5 (b), 3, 5 (a) and the
    // sort gives 3, 5 (b), 5 (a).
    std::stable_sort(result.begin(), result.end(),
                     [](CombinedDeviceChannel const *a, CombinedDeviceChannel const *b) { return a->Id < b->Id; });
    return result;
}
