/*
 * Describes the six kinds of notification source by one table and writes and reads their XML
 * elements. The table is indexed by Type, and names, element names and new objects come from it,
 * so its row order has to follow the enum. stream() puts a source's fields as attributes under its
 * kind's element name, and parseElement() takes them back from an element of that same name, so
 * the two methods of a class must agree on attribute names. The kind is not among the attributes:
 * a reader has to build the right class with create() first and then hand it the element.
 */
#include "notificationsource.h"

#include "xmlvalue.h"

#include <iterator>

namespace {

// One row per kind: the name shown to users, the XML element name, and the function that builds
// the class.
struct SourceKind
{
    const char *displayName;
    const char *element;
    NotificationSource *(*create)(int id);
};

// Gives the constructors one common function-pointer type, so the table can hold them. The object
// comes from new and belongs to the caller.
template<class Kind>
NotificationSource *make(int id)
{
    return new Kind(id);
}

// By Type, 0 to 5.
const SourceKind sourceKinds[] = {
    {"Server log", "NotificationSourceServerLog", make<NotificationSourceServerLog>},
    {"Setup gateway log", "NotificationSourceSetupGatewayLog", make<NotificationSourceSetupGatewayLog>},
    {"Setup device channel", "NotificationSourceSetupDeviceChannel", make<NotificationSourceSetupDeviceChannel>},
    {"Device type", "NotificationSourceDeviceType", make<NotificationSourceDeviceType>},
    {"Particle log", "NotificationSourceParticleLog", make<NotificationSourceParticleLog>},
    {"Integration log", "NotificationSourceIntegrationLog", make<NotificationSourceIntegrationLog>},
};
// Taken from the table itself, so the range check in sourceKind() follows when a row is added.
constexpr int sourceKindCount = int(std::size(sourceKinds));

// Range check for a plain int: 5 gives the last row, while -1 or 6 gives null, which the callers
// turn into an empty name or a null pointer.
SourceKind const *sourceKind(int type)
{
    return type >= 0 && type < sourceKindCount ? &sourceKinds[type] : nullptr;
}

// Lets a source be offered an element that is not its own: the name must equal that of the
// object's fixed type, or its fields stay untouched.
bool isOwnElement(NotificationSource const &source, QString const &name)
{
    return name == QLatin1String(NotificationSource::elementName(source.type));
}

} // namespace

QString NotificationSource::sourceTypeString() const
{
    SourceKind const *kind = sourceKind(type);
    return kind ? QString::fromLatin1(kind->displayName) : QString();
}

NotificationSource::Type NotificationSource::sourceTypeFromString(QString const &text)
{
    // The loop stops before IntegrationLog because that kind is the fallback. "Particle log"
    // matches at 4; "Integration log" matches nothing in the loop and reaches the return below
    // with the same result as unknown text.
    for (int type = ServerLog; type < IntegrationLog; ++type)
        if (text == QLatin1String(sourceKinds[type].displayName))
            return Type(type);
    return IntegrationLog;
}

const char *NotificationSource::elementName(int type)
{
    SourceKind const *kind = sourceKind(type);
    return kind ? kind->element : nullptr;
}

NotificationSource *NotificationSource::create(int type, int id)
{
    SourceKind const *kind = sourceKind(type);
    return kind ? kind->create(id) : nullptr;
}

template<NotificationSource::Type Kind>
QString NotificationSourceLog<Kind>::stream()
{
    return XmlLine(elementName(Kind)).add("Id", Id).close();
}

template<NotificationSource::Type Kind>
bool NotificationSourceLog<Kind>::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (isOwnElement(*this, name))
        XmlValue::read(attributes, "Id", Id);
    // True is returned for a foreign element too; the result does not tell whether anything was
    // read.
    return true;
}

// The template's bodies stand here and not in the header, so other files link against these
// instantiations. A further log kind needs its own line.
template class NotificationSourceLog<NotificationSource::ServerLog>;
template class NotificationSourceLog<NotificationSource::ParticleLog>;
template class NotificationSourceLog<NotificationSource::IntegrationLog>;

QString NotificationSourceSetupGatewayLog::stream()
{
    return XmlLine(elementName(type))
        .add("Id", Id)
        .add("SetupId", SetupId)
        .add("GatewayDeviceId", GatewayDeviceId)
        .close();
}

bool NotificationSourceSetupGatewayLog::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (isOwnElement(*this, name)) {
        XmlValue::read(attributes, "Id", Id);
        XmlValue::read(attributes, "SetupId", SetupId);
        XmlValue::read(attributes, "GatewayDeviceId", GatewayDeviceId);
    }
    return true;
}

QString NotificationSourceSetupDeviceChannel::stream()
{
    // The ids are written whatever ChannelType selects, so those not in use, -1 by default, travel
    // as well.
    return XmlLine(elementName(type))
        .add("Id", Id)
        .add("SetupId", SetupId)
        .add("DeviceId", DeviceId)
        .add("ChannelType", ChannelType)
        .add("DeviceChannelId", DeviceChannelId)
        .add("DeviceTransformationId", DeviceTransformationId)
        .add("DeviceTransformationChannelId", DeviceTransformationChannelId)
        .close();
}

bool NotificationSourceSetupDeviceChannel::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (isOwnElement(*this, name)) {
        XmlValue::read(attributes, "Id", Id);
        XmlValue::read(attributes, "SetupId", SetupId);
        XmlValue::read(attributes, "DeviceId", DeviceId);
        XmlValue::read(attributes, "ChannelType", ChannelType);
        XmlValue::read(attributes, "DeviceChannelId", DeviceChannelId);
        XmlValue::read(attributes, "DeviceTransformationId", DeviceTransformationId);
        XmlValue::read(attributes, "DeviceTransformationChannelId", DeviceTransformationChannelId);
    }
    return true;
}

QString NotificationSourceDeviceType::channelTypeString() const
{
    switch (ChannelType) {
    case 0:
        return QStringLiteral("raw");
    case 1:
        return QStringLiteral("transformation");
    default:
        return QString();
    }
}

// The match is exact and case-sensitive: "Raw" or an empty word leaves the old value standing.
void NotificationSourceDeviceType::channelTypeFromString(QString const &text)
{
    if (text == QLatin1String("raw"))
        ChannelType = 0;
    else if (text == QLatin1String("transformation"))
        ChannelType = 1;
}

QString NotificationSourceDeviceType::stream()
{
    return XmlLine(elementName(type))
        .add("Id", Id)
        .add("SetupName", SetupName)
        .add("DeviceTypeId", DeviceTypeId)
        .add("DeviceName", DeviceName)
        .add("ChannelType", channelTypeString())
        .add("RawChannelId", RawChannelId)
        .add("TransformationTypeId", TransformationTypeId)
        .add("TransformationName", TransformationName)
        .add("TransformationChannelId", TransformationChannelId)
        .close();
}

bool NotificationSourceDeviceType::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (isOwnElement(*this, name)) {
        XmlValue::read(attributes, "Id", Id);
        XmlValue::read(attributes, "SetupName", SetupName);
        XmlValue::read(attributes, "DeviceTypeId", DeviceTypeId);
        XmlValue::read(attributes, "DeviceName", DeviceName);
        // The attribute holds a word while the field is a number, so it is read into a temporary
        // and translated only when the read reports success.
        QString word;
        if (XmlValue::read(attributes, "ChannelType", word))
            channelTypeFromString(word);
        XmlValue::read(attributes, "RawChannelId", RawChannelId);
        XmlValue::read(attributes, "TransformationTypeId", TransformationTypeId);
        XmlValue::read(attributes, "TransformationName", TransformationName);
        XmlValue::read(attributes, "TransformationChannelId", TransformationChannelId);
    }
    return true;
}
