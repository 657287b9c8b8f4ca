/*
 * Ties each node command code to its class, its names and its tool tip text through one static
 * table, and lists the XML fields of the common record and of each kind. A record's Type picks its
 * table entry, and that entry's functions do the work that depends on the real class, so equality
 * and the add body need no switch here. The cancel body is made differently, by editing the
 * record's own streamed element. The enum codes, the order of the table and the classes named in
 * its entries have to stay in step.
 */
#include "nodecommand.h"

namespace {

// The client's own escaping is undone for the tool tip: the record keeps the
// text as the service sent it.
QString shown(QString const &text)
{
    return Xml::xmlStringToString(text);
}

// The cast is unchecked: it is valid only when the command really is a Kind. The table's detail
// functions depend on being called through the entry that matches the command's own Type.
template<class Kind>
Kind const &as(NodeCommand const &command)
{
    return static_cast<Kind const &>(command);
}

QString fileNameDetail(QString const &fileName)
{
    return QStringLiteral("File name: ") + shown(fileName);
}

} // namespace

NodeCommand::NodeCommand()
{
    // Collections hold many commands and few are ever parsed: parse() makes
    // the reader again when it is needed.
    Xml::clear();
}

// The time is taken by value and moved into the record. Type and Status keep their member defaults
// at this level, Ping and 0.
NodeCommand::NodeCommand(QDateTime dateTime, int deviceId)
    : DateTime(std::move(dateTime))
    , DeviceId(deviceId)
{
    Xml::clear();
}

NodeCommand::~NodeCommand() = default;

// An entry's position must equal its enum code, because kind(int) uses the code as an index:
// SendFileToNode is 6 and so stands seventh. An entry put in the wrong place would pair a record
// with another class's functions. The table is built on the first call and never changes, so
// pointers to its entries stay valid. A null last argument marks a kind with no parameters of its
// own to describe.
QList<CommandKindInfo<NodeCommand>> const &NodeCommand::kinds()
{
    static const QList<CommandKindInfo<NodeCommand>> table = {
        commandKindInfo<NodeCommandPing, NodeCommand>("NodeCommandPing", "Ping", nullptr),
        commandKindInfo<NodeCommandSyncTime, NodeCommand>("NodeCommandSyncTime", "Sync time",
                                                          nullptr),
        commandKindInfo<NodeCommandShowStatus, NodeCommand>("NodeCommandShowStatus",
                                                            "Show status", nullptr),
        commandKindInfo<NodeCommandReboot, NodeCommand>("NodeCommandReboot", "Reboot", nullptr),
        commandKindInfo<NodeCommandToggleDebugMode, NodeCommand>("NodeCommandToggleDebugMode",
                                                                 "Toggle debug mode", nullptr),
        commandKindInfo<NodeCommandListFiles, NodeCommand>("NodeCommandListFiles", "List files",
                                                           nullptr),
        commandKindInfo<NodeCommandSendFileToNode, NodeCommand>(
            "NodeCommandSendFileToNode", "Send file to node",
            [](NodeCommand const &c) {
                auto const &k = as<NodeCommandSendFileToNode>(c);
                // Gives two lines, one for each parameter, both unescaped for reading.
                return QStringLiteral("Url: ") + shown(k.Url) + QStringLiteral("\nMd5Checksum: ")
                     + shown(k.Md5Checksum);
            }),
        commandKindInfo<NodeCommandUpdateFirmware, NodeCommand>(
            "NodeCommandUpdateFirmware", "Update firmware",
            [](NodeCommand const &c) { return fileNameDetail(as<NodeCommandUpdateFirmware>(c).FileName); }),
        commandKindInfo<NodeCommandSendStringToNode, NodeCommand>(
            "NodeCommandSendStringToNode", "Send string to node",
            [](NodeCommand const &c) {
                return QStringLiteral("String: ") + shown(as<NodeCommandSendStringToNode>(c).String);
            }),
        commandKindInfo<NodeCommandDeleteFile, NodeCommand>(
            "NodeCommandDeleteFile", "Delete file",
            [](NodeCommand const &c) { return fileNameDetail(as<NodeCommandDeleteFile>(c).FileName); }),
    };
    return table;
}

// With ten entries the codes 0 to 9 find one, while -1 or 10 gives null, so callers must test the
// result.
CommandKindInfo<NodeCommand> const *NodeCommand::kind(int code)
{
    QList<CommandKindInfo<NodeCommand>> const &table = kinds();
    return code >= 0 && code < table.size() ? &table.at(code) : nullptr;
}

CommandKindInfo<NodeCommand> const *NodeCommand::kindWithName(QString const &name)
{
    // The loop variable has to be a reference: the address returned is that of the table's entry,
    // and a copy's address would be dead after the return.
    for (auto const &info : kinds())
        if (name == QLatin1String(info.name))
            return &info;
    return nullptr;
}

// Code 3 here has to agree with cancelledStatus, which cancelBody() writes.
QString NodeCommand::statusText(int status)
{
    switch (status) {
    case 0: return QStringLiteral("Added");
    case 1: return QStringLiteral("Retrieved by gateway");
    case 2: return QStringLiteral("Sent to node");
    case 3: return QStringLiteral("Cancelled");
    default: return QString();
    }
}

XmlFields<NodeCommand> const &NodeCommand::commonFields()
{
    static const XmlFields<NodeCommand> table{{"DateTime", &NodeCommand::DateTime},
                                              {"DeviceId", &NodeCommand::DeviceId},
                                              {"Status", &NodeCommand::Status}};
    return table;
}

// The types are compared before the entry's function runs, so that function only gets two records
// of the same kind. A record whose Type is outside the table equals nothing, not even itself, and
// operator!= then gives true.
bool NodeCommand::operator==(NodeCommand const &other) const
{
    auto const *info = kind();
    return info && other.Type == Type && info->equal(*this, other);
}

bool NodeCommand::operator!=(NodeCommand const &other) const
{
    return !(*this == other);
}

// An empty result means that Type names no kind; there is then nothing to send.
QString NodeCommand::addBody() const
{
    auto const *info = kind();
    return info ? info->addBody(*this) : QString();
}

// Precondition: Status is 0. The new status is set by replacing text in the streamed element, so
// Status="0" becomes Status="3", while an element with Status="1" has no match and would go out
// unchanged. The record's own Status is not set here.
QString NodeCommand::cancelBody()
{
    QString element = stream();
    element.replace(QLatin1String("Status=\"0\""),
                    QStringLiteral("Status=\"%1\"").arg(cancelledStatus));
    // The single element is wrapped in the list element, whose name is the same as
    // NodeCommands::listElement.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><NodeCommands>") + element
         + QStringLiteral("</NodeCommands>");
}

NodeCommandPing::~NodeCommandPing() = default;
XmlFields<NodeCommandPing> const &NodeCommandPing::extraFields()
{
    // The list is empty because a ping carries nothing beyond the common DateTime, DeviceId and
    // Status. The other kinds without parameters do the same.
    static const XmlFields<NodeCommandPing> table;
    return table;
}

NodeCommandSyncTime::~NodeCommandSyncTime() = default;
XmlFields<NodeCommandSyncTime> const &NodeCommandSyncTime::extraFields()
{
    static const XmlFields<NodeCommandSyncTime> table;
    return table;
}

NodeCommandShowStatus::~NodeCommandShowStatus() = default;
XmlFields<NodeCommandShowStatus> const &NodeCommandShowStatus::extraFields()
{
    static const XmlFields<NodeCommandShowStatus> table;
    return table;
}

NodeCommandReboot::~NodeCommandReboot() = default;
XmlFields<NodeCommandReboot> const &NodeCommandReboot::extraFields()
{
    static const XmlFields<NodeCommandReboot> table;
    return table;
}

NodeCommandToggleDebugMode::~NodeCommandToggleDebugMode() = default;
XmlFields<NodeCommandToggleDebugMode> const &NodeCommandToggleDebugMode::extraFields()
{
    static const XmlFields<NodeCommandToggleDebugMode> table;
    return table;
}

NodeCommandListFiles::~NodeCommandListFiles() = default;
XmlFields<NodeCommandListFiles> const &NodeCommandListFiles::extraFields()
{
    static const XmlFields<NodeCommandListFiles> table;
    return table;
}

NodeCommandSendFileToNode::~NodeCommandSendFileToNode() = default;
XmlFields<NodeCommandSendFileToNode> const &NodeCommandSendFileToNode::extraFields()
{
    // The names on the left are the XML names, those on the right the members they stand for; the
    // table's detail function shows the same two.
    static const XmlFields<NodeCommandSendFileToNode> table{{"Url", &NodeCommandSendFileToNode::Url},
                                           {"Md5Checksum", &NodeCommandSendFileToNode::Md5Checksum}};
    return table;
}

NodeCommandUpdateFirmware::~NodeCommandUpdateFirmware() = default;
XmlFields<NodeCommandUpdateFirmware> const &NodeCommandUpdateFirmware::extraFields()
{
    // NodeCommandDeleteFile has a FileName too, but the lists can't be shared: each holds pointers
    // to members of its own class.
    static const XmlFields<NodeCommandUpdateFirmware> table{{"FileName", &NodeCommandUpdateFirmware::FileName}};
    return table;
}

NodeCommandSendStringToNode::~NodeCommandSendStringToNode() = default;
XmlFields<NodeCommandSendStringToNode> const &NodeCommandSendStringToNode::extraFields()
{
    static const XmlFields<NodeCommandSendStringToNode> table{{"String", &NodeCommandSendStringToNode::String}};
    return table;
}

NodeCommandDeleteFile::~NodeCommandDeleteFile() = default;
XmlFields<NodeCommandDeleteFile> const &NodeCommandDeleteFile::extraFields()
{
    static const XmlFields<NodeCommandDeleteFile> table{{"FileName", &NodeCommandDeleteFile::FileName}};
    return table;
}
