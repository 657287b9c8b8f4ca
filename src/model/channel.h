/*
 * Declares three kinds of record and, for each, a list built on the XmlList template. The static
 * members of a list class tell the template which element names to use, how to match records and
 * which text is the key; the named methods are thin wrappers over the template's lookups. Callers
 * add a record through the typed add() or, from XML attributes, through addParsed(), which ends in
 * the same add(). The lists differ in matching: two go by Id alone, the data types by key and then
 * Id.
 */
#pragma once

#include "xmllist.h"

// The four-argument constructor leaves ChannelId at 0 and Description and Unit empty, so a channel
// made with it differs under operator== from a parsed one that carries those values.
class Channel : public Xml
{
public:
    Channel() = default;
    Channel(int id, QString const &name, int dataTypeId, int deviceTypeId);

    bool operator==(Channel const &other) const;
    bool operator!=(Channel const &other) const { return !(*this == other); }

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;

    int Id = 0;
    int ChannelId = 0;
    QString Name;
    QString Description;
    int DataTypeId = 0;
    int DeviceTypeId = 0;
    QString Unit;
};

// Matched on Id alone: names repeat across device types.
class Channels : public XmlList<Channels, Channel>
{
public:
    static constexpr const char *listElement = "Channels";
    static constexpr const char *recordElement = "Channel";
    static constexpr XmlListMatch match = XmlListMatch::IdOnly;
    static constexpr bool flatRecords = true;
    // The key serves lookups by name, although records are matched by Id. Where the device type
    // matters, channelWithNameAndDeviceTypeId() is the precise search.
    static QString keyOf(Channel const &record) { return record.Name; }

    Channel *addParsed(QXmlStreamAttributes const &attributes);

    using XmlList::add;
    // Declaring this overload would hide the add() overloads of the base, hence the
    // using-declaration above it.
    Channel *add(int id, QString const &name, int dataTypeId, int deviceTypeId)
    {
        // The lambda captures the parameters by reference, so it must not be kept beyond this
        // call.
        return addWith(id, name, [&] { return Channel(id, name, dataTypeId, deviceTypeId); });
    }

    Channel *channelWithId(int id) { return withId(id); }
    Channel *channelWithName(QString const &name) { return withKey(name); }
    Channel *channel(int position) { return item(position); }
    QStringList names() const { return keys(); }

    Channel *channelWithNameAndDeviceTypeId(QString const &name, int deviceTypeId);
    QList<Channel *> channelsWithDeviceTypeId(int deviceTypeId);

    // By Id: matching by Name would pair channels of different device types.
    bool operator==(Channels const &other) const { return sameById(other); }
    bool operator!=(Channels const &other) const { return !sameById(other); }
};

class ChannelDataType : public Xml
{
public:
    ChannelDataType() = default;
    ChannelDataType(int id, QString const &name) : Id(id), Name(name) {}

    bool operator==(ChannelDataType const &other) const { return Id == other.Id && Name == other.Name; }
    bool operator!=(ChannelDataType const &other) const { return !(*this == other); }

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;

    int Id = 0;
    QString Name;
};

class ChannelDataTypes : public XmlList<ChannelDataTypes, ChannelDataType>
{
public:
    static constexpr const char *listElement = "ChannelDataTypes";
    static constexpr const char *recordElement = "ChannelDataType";
    // The name takes precedence here, in line with operator==, which compares the lists by key.
    static constexpr XmlListMatch match = XmlListMatch::KeyThenId;
    static constexpr bool flatRecords = true;
    static QString keyOf(ChannelDataType const &record) { return record.Name; }

    ChannelDataType *addParsed(QXmlStreamAttributes const &attributes);

    using XmlList::add;
    ChannelDataType *add(int id, QString const &name)
    {
        return addWith(id, name, [&] { return ChannelDataType(id, name); });
    }

    ChannelDataType *channelDataTypeWithId(int id) { return withId(id); }
    ChannelDataType *channelDataTypeWithName(QString const &name) { return withKey(name); }
    ChannelDataType *channelDataType(int position) { return item(position); }
    QStringList names() const { return keys(); }

    bool operator==(ChannelDataTypes const &other) const { return sameByKey(other); }
    bool operator!=(ChannelDataTypes const &other) const { return !sameByKey(other); }
};

// References to other records start at -1, unlike in Channel, where ids start at 0. Code that
// tests for an unset reference has to use the value of the right class.
class CombinedDeviceChannel : public Xml
{
public:
    CombinedDeviceChannel() = default;
    explicit CombinedDeviceChannel(int id) : Id(id) {}

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;

    int Id = -1;
    int DevicesId = -1;
    int ChannelId = -1;
    QString Name;
    // The one number here that starts at 0, as it is a type and not a reference to a record.
    int ChannelType = 0;
    int DeviceId = -1;
    int DeviceChannelId = -1;
    int DeviceTransformationId = -1;
    int DeviceTransformationChannelId = -1;
};

class CombinedDeviceChannels : public XmlList<CombinedDeviceChannels, CombinedDeviceChannel>
{
public:
    static constexpr const char *listElement = "CombinedDeviceChannels";
    static constexpr const char *recordElement = "CombinedDeviceChannel";
    static constexpr XmlListMatch match = XmlListMatch::IdOnly;
    static constexpr bool flatRecords = true;
    static QString keyOf(CombinedDeviceChannel const &record) { return record.Name; }

    // Has to be spelled out, because declaring any constructor, even a deleted one, suppresses the
    // implicit default constructor.
    CombinedDeviceChannels() = default;
    // The list cannot be copied: both copy operations are deleted, and the base's copy() is made
    // private at the end of the class. Declaring them also suppresses the implicit moves, so pass
    // this list by reference or pointer.
    CombinedDeviceChannels(CombinedDeviceChannels const &) = delete;
    CombinedDeviceChannels &operator=(CombinedDeviceChannels const &) = delete;

    CombinedDeviceChannel *addParsed(QXmlStreamAttributes const &attributes);

    using XmlList::add;
    CombinedDeviceChannel *add(int id)
    {
        // The name is not known yet, so the key passed equals the Name of a freshly built record.
        // Matching goes by Id alone.
        return addWith(id, QString(), [&] { return CombinedDeviceChannel(id); });
    }

    CombinedDeviceChannel *combinedDeviceChannelWithId(int id) { return withId(id); }
    CombinedDeviceChannel *combinedDeviceChannelWithName(QString const &name) { return withKey(name); }
    CombinedDeviceChannel *combinedDeviceChannel(int position) { return item(position); }
    QStringList names() const { return keys(); }

    // Ascending Id; of equal Ids the later record comes first.
    QList<CombinedDeviceChannel *> combinedDeviceChannelsWithDevicesIdSorted(int devicesId);

private:
    using XmlList::copy;
};
