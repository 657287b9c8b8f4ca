#pragma once

#include "commandkind.h"

#include <QList>

// An order queued at the service for one sensor node, passed on by its
// gateway. The kind is the class and, in XML, the element name; Type holds
// its code and is never written.
class NodeCommand : public Xml
{
public:
    enum Kind : int {
        Ping = 0,
        SyncTime = 1,
        ShowStatus = 2,
        Reboot = 3,
        ToggleDebugMode = 4,
        ListFiles = 5,
        SendFileToNode = 6,
        UpdateFirmware = 7,
        SendStringToNode = 8,
        DeleteFile = 9
    };

    NodeCommand();
    NodeCommand(QDateTime dateTime, int deviceId);
    ~NodeCommand() override;

    // Same class and all fields equal.
    bool operator==(NodeCommand const &other) const;
    bool operator!=(NodeCommand const &other) const;

    // The kind table of the family, in code order, and one entry (null for a
    // code that names no kind).
    static QList<CommandKindInfo<NodeCommand>> const &kinds();
    static CommandKindInfo<NodeCommand> const *kind(int code);
    // The entry whose shown name is exactly the text (as the add dialog
    // lists it), or null.
    static CommandKindInfo<NodeCommand> const *kindWithName(QString const &name);
    CommandKindInfo<NodeCommand> const *kind() const { return kind(Type); }

    // The status texts of the command table; empty for other codes.
    static QString statusText(int status);
    // Status code of a withdrawn command.
    static constexpr int cancelledStatus = 3;

    // Body of the request that queues this kind with the record's extras.
    QString addBody() const;
    // Body of the request that withdraws this (waiting) command.
    QString cancelBody();

    static XmlFields<NodeCommand> const &commonFields();

    QDateTime DateTime;
    int DeviceId = 0;
    Kind Type = Ping;
    int Status = 0;
};

class NodeCommandPing : public CommandKind<NodeCommandPing, NodeCommand, NodeCommand::Ping>
{
public:
    using CommandKind::CommandKind;
    ~NodeCommandPing() override;
    static XmlFields<NodeCommandPing> const &extraFields();
};

class NodeCommandSyncTime : public CommandKind<NodeCommandSyncTime, NodeCommand, NodeCommand::SyncTime>
{
public:
    using CommandKind::CommandKind;
    ~NodeCommandSyncTime() override;
    static XmlFields<NodeCommandSyncTime> const &extraFields();
};

class NodeCommandShowStatus : public CommandKind<NodeCommandShowStatus, NodeCommand, NodeCommand::ShowStatus>
{
public:
    using CommandKind::CommandKind;
    ~NodeCommandShowStatus() override;
    static XmlFields<NodeCommandShowStatus> const &extraFields();
};

class NodeCommandReboot : public CommandKind<NodeCommandReboot, NodeCommand, NodeCommand::Reboot>
{
public:
    using CommandKind::CommandKind;
    ~NodeCommandReboot() override;
    static XmlFields<NodeCommandReboot> const &extraFields();
};

class NodeCommandToggleDebugMode : public CommandKind<NodeCommandToggleDebugMode, NodeCommand, NodeCommand::ToggleDebugMode>
{
public:
    using CommandKind::CommandKind;
    ~NodeCommandToggleDebugMode() override;
    static XmlFields<NodeCommandToggleDebugMode> const &extraFields();
};

class NodeCommandListFiles : public CommandKind<NodeCommandListFiles, NodeCommand, NodeCommand::ListFiles>
{
public:
    using CommandKind::CommandKind;
    ~NodeCommandListFiles() override;
    static XmlFields<NodeCommandListFiles> const &extraFields();
};

class NodeCommandSendFileToNode : public CommandKind<NodeCommandSendFileToNode, NodeCommand, NodeCommand::SendFileToNode>
{
public:
    using CommandKind::CommandKind;
    ~NodeCommandSendFileToNode() override;
    static XmlFields<NodeCommandSendFileToNode> const &extraFields();

    QString Url = QStringLiteral("");
    QString Md5Checksum = QStringLiteral("");
};

class NodeCommandUpdateFirmware : public CommandKind<NodeCommandUpdateFirmware, NodeCommand, NodeCommand::UpdateFirmware>
{
public:
    using CommandKind::CommandKind;
    ~NodeCommandUpdateFirmware() override;
    static XmlFields<NodeCommandUpdateFirmware> const &extraFields();

    QString FileName = QStringLiteral("");
};

class NodeCommandSendStringToNode : public CommandKind<NodeCommandSendStringToNode, NodeCommand, NodeCommand::SendStringToNode>
{
public:
    using CommandKind::CommandKind;
    ~NodeCommandSendStringToNode() override;
    static XmlFields<NodeCommandSendStringToNode> const &extraFields();

    QString String = QStringLiteral("");
};

class NodeCommandDeleteFile : public CommandKind<NodeCommandDeleteFile, NodeCommand, NodeCommand::DeleteFile>
{
public:
    using CommandKind::CommandKind;
    ~NodeCommandDeleteFile() override;
    static XmlFields<NodeCommandDeleteFile> const &extraFields();

    QString FileName = QStringLiteral("");
};
