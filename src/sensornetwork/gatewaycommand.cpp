/*
 * Supplies what the shared CommandKind template needs for gateway commands: the kind table, the
 * common fields and each kind's extra fields. A record finds its table entry through Type, and the
 * entry's function pointers lead back to the static helpers of the concrete class, which walk the
 * field lists to compare records or build a request body. A new kind therefore needs its enum
 * code, its class with extraFields(), and a table entry at the matching position.
 */
#include "gatewaycommand.h"

namespace {

// The client's own escaping is undone for the tool tip: the record keeps the
// text as the service sent it.
QString shown(QString const &text)
{
    return Xml::xmlStringToString(text);
}

// The cast is unchecked, so the command must really be a Kind. This holds when the entry is picked
// by the command's own Type, which the kind's constructor sets.
template<class Kind>
Kind const &as(GatewayCommand const &command)
{
    return static_cast<Kind const &>(command);
}

} // namespace

GatewayCommand::GatewayCommand()
{
    // Collections hold many commands and few are ever parsed: parse() makes
    // the reader again when it is needed.
    Xml::clear();
}

GatewayCommand::GatewayCommand(QDateTime dateTime, int deviceId)
    : DateTime(std::move(dateTime))
    , DeviceId(deviceId)
{
    Xml::clear();
}

GatewayCommand::~GatewayCommand() = default;

// The order must follow the enum, because kind(int) uses the code as list position: SendString is
// 3 and has to stay the fourth entry.
QList<CommandKindInfo<GatewayCommand>> const &GatewayCommand::kinds()
{
    static const QList<CommandKindInfo<GatewayCommand>> table = {
        commandKindInfo<GatewayCommandPing, GatewayCommand>("GatewayCommandPing", "Ping", nullptr),
        commandKindInfo<GatewayCommandSoftwareUpdate, GatewayCommand>(
            "GatewayCommandSoftwareUpdate", "Software update",
            [](GatewayCommand const &c) {
                auto const &k = as<GatewayCommandSoftwareUpdate>(c);
                return QStringLiteral("Url: ") + shown(k.Url) + QStringLiteral("\nMd5Checksum: ")
                     + shown(k.Md5Checksum);
            }),
        commandKindInfo<GatewayCommandReboot, GatewayCommand>("GatewayCommandReboot", "Reboot",
                                                              nullptr),
        commandKindInfo<GatewayCommandSendString, GatewayCommand>(
            "GatewayCommandSendString", "Send string",
            [](GatewayCommand const &c) {
                return QStringLiteral("String: ") + shown(as<GatewayCommandSendString>(c).String);
            }),
        commandKindInfo<GatewayCommandReloadSensorNetworkConfiguration, GatewayCommand>(
            "GatewayCommandReloadSensorNetworkConfiguration", "Reload sensor network configuration",
            nullptr),
        commandKindInfo<GatewayCommandEnableDebugMode, GatewayCommand>(
            "GatewayCommandEnableDebugMode", "Enable debug mode",
            [](GatewayCommand const &c) {
                // One minute gets the singular; 0 and 5 both take the plural form.
                int const minutes = as<GatewayCommandEnableDebugMode>(c).DurationInMinutes;
                return minutes == 1 ? QStringLiteral("Duration: 1 minute")
                                    : QStringLiteral("Duration: %1 minutes").arg(minutes);
            }),
        commandKindInfo<GatewayCommandShowStatus, GatewayCommand>("GatewayCommandShowStatus",
                                                                  "Show status", nullptr),
    };
    return table;
}

CommandKindInfo<GatewayCommand> const *GatewayCommand::kind(int code)
{
    // With seven entries, codes 0 to 6 are found, while -1 and 7 give null. The pointer leads into
    // the static list, so callers must not delete it.
    QList<CommandKindInfo<GatewayCommand>> const &table = kinds();
    return code >= 0 && code < table.size() ? &table.at(code) : nullptr;
}

CommandKindInfo<GatewayCommand> const *GatewayCommand::kindWithName(QString const &name)
{
    // Iterates by reference because the address of the entry is returned; a copy would be gone
    // after the loop. The comparison is case-sensitive, so "ping" does not find "Ping".
    for (auto const &info : kinds())
        if (name == QLatin1String(info.name))
            return &info;
    return nullptr;
}

QString GatewayCommand::statusText(int status)
{
    switch (status) {
    case 0: return QStringLiteral("Added");
    case 1: return QStringLiteral("Retrieved");
    // Keep this code equal to cancelledStatus, which cancelBody() writes.
    case 2: return QStringLiteral("Cancelled");
    default: return QString();
    }
}

XmlFields<GatewayCommand> const &GatewayCommand::commonFields()
{
    // These come before the kind's extras in CommandKind::fields(), and a reply lacking one of
    // them is not complete. Type is left out because the element name carries the kind.
    static const XmlFields<GatewayCommand> table{{"DateTime", &GatewayCommand::DateTime},
                                                 {"DeviceId", &GatewayCommand::DeviceId},
                                                 {"Status", &GatewayCommand::Status}};
    return table;
}

bool GatewayCommand::operator==(GatewayCommand const &other) const
{
    // Goes through the table so that the kind's extras are compared too, along with time, device
    // and status. A Type without an entry compares unequal to everything.
    auto const *info = kind();
    return info && other.Type == Type && info->equal(*this, other);
}

bool GatewayCommand::operator!=(GatewayCommand const &other) const
{
    return !(*this == other);
}

QString GatewayCommand::addBody() const
{
    // The body holds the kind's extras alone, without time, device or status; for Ping that is an
    // element with no attributes. A Type without an entry gives an empty string.
    auto const *info = kind();
    return info ? info->addBody(*this) : QString();
}

QString GatewayCommand::cancelBody()
{
    // The status is changed in the streamed text, so the record keeps its own: Status="0" goes out
    // as Status="2". A record with another status is streamed unchanged, hence the need for a
    // waiting command.
    QString element = stream();
    element.replace(QLatin1String("Status=\"0\""),
                    QStringLiteral("Status=\"%1\"").arg(cancelledStatus));
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><GatewayCommands>") + element
         + QStringLiteral("</GatewayCommands>");
}

GatewayCommandPing::~GatewayCommandPing() = default;
XmlFields<GatewayCommandPing> const &GatewayCommandPing::extraFields()
{
    // An empty table means no extras: a reply is complete with the three common attributes.
    static const XmlFields<GatewayCommandPing> table;
    return table;
}

GatewayCommandSoftwareUpdate::~GatewayCommandSoftwareUpdate() = default;
XmlFields<GatewayCommandSoftwareUpdate> const &GatewayCommandSoftwareUpdate::extraFields()
{
    // The names serve both directions, as attributes of the add body and as keys looked up in a
    // reply, where replyComplete() requires both.
    static const XmlFields<GatewayCommandSoftwareUpdate> table{
        {"Url", &GatewayCommandSoftwareUpdate::Url},
        {"Md5Checksum", &GatewayCommandSoftwareUpdate::Md5Checksum}};
    return table;
}

GatewayCommandReboot::~GatewayCommandReboot() = default;
XmlFields<GatewayCommandReboot> const &GatewayCommandReboot::extraFields()
{
    static const XmlFields<GatewayCommandReboot> table;
    return table;
}

GatewayCommandSendString::~GatewayCommandSendString() = default;
XmlFields<GatewayCommandSendString> const &GatewayCommandSendString::extraFields()
{
    static const XmlFields<GatewayCommandSendString> table{
        {"String", &GatewayCommandSendString::String}};
    return table;
}

GatewayCommandReloadSensorNetworkConfiguration::~GatewayCommandReloadSensorNetworkConfiguration() =
    default;
XmlFields<GatewayCommandReloadSensorNetworkConfiguration> const &
GatewayCommandReloadSensorNetworkConfiguration::extraFields()
{
    static const XmlFields<GatewayCommandReloadSensorNetworkConfiguration> table;
    return table;
}

GatewayCommandEnableDebugMode::~GatewayCommandEnableDebugMode() = default;
XmlFields<GatewayCommandEnableDebugMode> const &GatewayCommandEnableDebugMode::extraFields()
{
    // When a reply lacks this attribute, readReply() leaves the member as it was, which is 5 in a
    // new record.
    static const XmlFields<GatewayCommandEnableDebugMode> table{
        {"DurationInMinutes", &GatewayCommandEnableDebugMode::DurationInMinutes}};
    return table;
}

GatewayCommandShowStatus::~GatewayCommandShowStatus() = default;
XmlFields<GatewayCommandShowStatus> const &GatewayCommandShowStatus::extraFields()
{
    static const XmlFields<GatewayCommandShowStatus> table;
    return table;
}
