/*
 * Holds what the kinds share: identity, time range, output channels, and the building blocks with
 * which a derived class writes itself as XML, reads itself back and describes itself in a tool
 * tip. Reading goes element by element: the own element fills the attributes, an output element
 * appends a channel, and a named selection goes to the member whose role matches. The lists
 * channels and channelIds must stay in step, as a lookup by id goes through the second into the
 * first. The tool tip locale is one setting for the whole process.
 */
#include "devicetransformation.h"

#include <QBuffer>

#include <optional>

namespace {
// The function-local static is built on first use, so it is ready for callers at whatever point
// they run; an empty optional means that no locale is pinned.
std::optional<QLocale> &pinnedToolTipLocale()
{
    static std::optional<QLocale> locale;
    return locale;
}
} // namespace

DeviceTransformation::DeviceTransformation(DeviceTransformationKind kind, int id, int deviceId,
                                           int deviceTransformationTypeId, int sortOrder)
    : Id(id)
    , DeviceId(deviceId)
    , DeviceTransformationTypeId(deviceTransformationTypeId)
    , SortOrder(sortOrder)
    , m_kind(kind)
{
}

DeviceTransformation::~DeviceTransformation() = default;

// Id, DeviceId, DeviceTransformationTypeId, SortOrder and the kind survive, so the record keeps
// its identity. Both channel lists are emptied together, and pointers obtained from channel() must
// not be used afterwards.
void DeviceTransformation::clear()
{
    Name.clear();
    StartDateTime = QDateTime();
    StopDateTime = QDateTime();
    Hidden = false;
    MinimumQueueInterval = 0;
    channels.clear();
    channelIds.clear();
}

void DeviceTransformation::clearData()
{
    for (DeviceTransformationChannel &outputChannel : channels)
        outputChannel.clearData(QDateTime(), QDateTime());
}

QString DeviceTransformation::elementName() const
{
    return QLatin1String(deviceTransformationKindInfo(m_kind).elementName);
}

DeviceTransformationChannel *DeviceTransformation::channel(int position)
{
    if (position < 0 || position >= channels.size())
        return nullptr;
    return &channels[position];
}

DeviceTransformationChannel *DeviceTransformation::channelWithId(int id)
{
    // The index found in channelIds is the position in channels; the output's own
    // DeviceTransformationChannelId is not consulted. After two outputs are read the list holds 0
    // and 1, so id 1 gives the second output, while id 2 gives index -1 and therefore null.
    int const index = channelIds.indexOf(id);
    return index >= 0 ? channel(index) : nullptr;
}

// Compares addresses, not contents, so two outputs with equal fields keep separate positions, and
// a copy of an output yields -1.
int DeviceTransformation::channelId(DeviceTransformationChannel *outputChannel) const
{
    for (int i = 0; i < channels.size(); ++i) {
        if (&channels.at(i) == outputChannel)
            return i;
    }
    return -1;
}

QLocale DeviceTransformation::toolTipLocale()
{
    std::optional<QLocale> const &pinned = pinnedToolTipLocale();
    return pinned ? *pinned : QLocale::system();
}

void DeviceTransformation::setToolTipLocale(QLocale const &locale)
{
    pinnedToolTipLocale() = locale;
}

void DeviceTransformation::resetToolTipLocale()
{
    pinnedToolTipLocale().reset();
}

QString DeviceTransformation::toolTipDateTime(QDateTime const &dateTime)
{
    if (!dateTime.isValid())
        return QString();
    QLocale const locale = toolTipLocale();
    // Through the locale, so month and day names follow it too.
    return locale.toString(dateTime, locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ')
                                         + locale.timeFormat(QLocale::ShortFormat));
}

QString DeviceTransformation::toolTipNumber(double value)
{
    // QString::number formats in the C locale, so the decimal sign is a point whatever
    // toolTipLocale() returns: 1234567.0 becomes 1.23457e+06 and 5.50 becomes 5.5.
    return QString::number(value, 'g', 6);
}

XmlFields<DeviceTransformation> const &DeviceTransformation::commonFields()
{
    using R = DeviceTransformation;
    static const XmlFields<R> table{{"Id", &R::Id},
                                    {"DeviceId", &R::DeviceId},
                                    {"DeviceTransformationTypeId", &R::DeviceTransformationTypeId},
                                    {"SortOrder", &R::SortOrder},
                                    {"Name", &R::Name},
                                    {"StartDateTime", &R::StartDateTime},
                                    {"StopDateTime", &R::StopDateTime},
                                    {"Hidden", &R::Hidden},
                                    {"MinimumQueueInterval", &R::MinimumQueueInterval}};
    return table;
}

QString DeviceTransformation::streamElement(XmlLine const &startTag, QString const &leading,
                                            Roles const &trailing, bool withChannels)
{
    // No line break is added after a child, so the leading text and each child's stream() must
    // bring their own.
    QString text = startTag.open() + QLatin1Char('\n') + leading;
    if (withChannels) {
        for (DeviceTransformationChannel &outputChannel : channels)
            text += QLatin1String("  ") + outputChannel.stream();
    }
    for (Role const &role : trailing)
        text += QLatin1String("  ") + role.selection->stream();
    return text + startTag.end() + QLatin1Char('\n');
}

bool DeviceTransformation::isOwnElement(QString const &name) const
{
    return name == QLatin1String(deviceTransformationKindInfo(m_kind).elementName);
}

bool DeviceTransformation::parseChannel(QString const &name)
{
    if (name != QLatin1String("DeviceTransformationChannel"))
        return false;
    // Read in the steps of a stepped read, as the record is.
    parseOwnedChild(std::make_unique<DeviceTransformationChannel>(), name,
                    [this](std::unique_ptr<DeviceTransformationChannel> outputChannel, bool) {
                        // The size is taken before the append, so the first output gets 0 and the
                        // second 1; in the other order each id would point one past its channel.
                        channelIds.append(channels.size());
                        channels.append(*outputChannel);
                    });
    return true;
}

bool DeviceTransformation::parseSelection(QString const &name,
                                          QXmlStreamAttributes const &attributes,
                                          Roles const &roles)
{
    if (name != QLatin1String("DeviceTransformationChannelSelection"))
        return false;
    // True means that the element was recognised, not that a member took it: one without a Name,
    // or with a name that no role has, changes nothing.
    if (!attributes.hasAttribute(QLatin1String("Name")))
        return true;
    QString const role = Xml::xmlStringToString(attributes.value(QLatin1String("Name")).toString());
    for (Role const &fixed : roles) {
        if (role == QLatin1String(fixed.name)) {
            parseChild(*fixed.selection, name, {});
            break;
        }
    }
    return true;
}

void DeviceTransformation::nameRoles(Roles const &roles)
{
    for (Role const &role : roles)
        role.selection->Name = QLatin1String(role.name);
}

QString DeviceTransformation::toolTipFrame() const
{
    QString const start = toolTipDateTime(StartDateTime);
    QString const stop = toolTipDateTime(StopDateTime);
    return QLatin1String(deviceTransformationKindInfo(m_kind).title)
        + QLatin1String("\nTransformation id: ") + QString::number(Id)
        + QLatin1String("\nTransformation settings:") + QLatin1String("\n  - Start: ")
        + (start.isEmpty() ? QStringLiteral("-inf") : start) + QLatin1String("\n  - Stop: ")
        + (stop.isEmpty() ? QStringLiteral("+inf") : stop);
}

QString DeviceTransformation::toolTipLine(QString const &text)
{
    return QLatin1String("\n  - ") + text;
}

DeviceTransformationSingleChannel::DeviceTransformationSingleChannel(
    DeviceTransformationKind kind, int id, int deviceId, int deviceTransformationTypeId,
    int sortOrder)
    : DeviceTransformation(kind, id, deviceId, deviceTransformationTypeId, sortOrder)
{
}

DeviceTransformationSingleChannel::~DeviceTransformationSingleChannel() = default;

// Neither virtual nor called by the inherited clear(), so clear() as defined in the base leaves
// the input reference as it was.
void DeviceTransformationSingleChannel::init()
{
    ChannelDeviceId = -1;
    ChannelType = 0;
    ChannelDeviceChannelId = -1;
    ChannelDeviceTransformationId = -1;
    ChannelDeviceTransformationChannelId = -1;
}

XmlFields<DeviceTransformationSingleChannel> const &
DeviceTransformationSingleChannel::singleInputFields()
{
    // The input fields are appended to a converted copy, so the common table stays unchanged for
    // the other kinds.
    static const XmlFields<DeviceTransformationSingleChannel> table =
        XmlFields<DeviceTransformationSingleChannel>(commonFields())
            .append(inputFields<DeviceTransformationSingleChannel>());
    return table;
}

// An invalid end leaves its side blank here, unlike toolTipFrame(), which shows an infinity.
QString DeviceTransformation::toolTipInterval(QDateTime const &start, QDateTime const &stop)
{
    return QLatin1String("\n      ") + toolTipDateTime(start) + QLatin1String(" - ")
        + toolTipDateTime(stop);
}

bool DeviceTransformation::readInterval(QXmlStreamAttributes const &attributes, QDateTime *start,
                                        QDateTime *stop)
{
    // Evaluation stops at the first failure, so start may already have been overwritten when this
    // returns false; neither value is meant for use then.
    return XmlValue::read(attributes, "StartDateTime", *start) && start->isValid()
        && XmlValue::read(attributes, "StopDateTime", *stop) && stop->isValid();
}
