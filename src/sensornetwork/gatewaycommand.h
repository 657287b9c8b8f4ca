#pragma once

#include "commandkind.h"

#include <QList>

// An order queued at the service for one gateway. The kind is the class and,
// in XML, the element name; Type holds its code and is never written.
class GatewayCommand : public Xml
{
public:
    enum Kind : int {
        Ping = 0,
        SoftwareUpdate = 1,
        Reboot = 2,
        SendString = 3,
        ReloadSensorNetworkConfiguration = 4,
        EnableDebugMode = 5,
        ShowStatus = 6
    };

    GatewayCommand();
    GatewayCommand(QDateTime dateTime, int deviceId);
    ~GatewayCommand() override;

    // Same class and all fields equal.
    bool operator==(GatewayCommand const &other) const;
    bool operator!=(GatewayCommand const &other) const;

    // The kind table of the family, in code order, and one entry (null for a
    // code that names no kind).
    static QList<CommandKindInfo<GatewayCommand>> const &kinds();
    static CommandKindInfo<GatewayCommand> const *kind(int code);
    // The entry whose shown name is exactly the text (as the add dialog
    // lists it), or null.
    static CommandKindInfo<GatewayCommand> const *kindWithName(QString const &name);
    CommandKindInfo<GatewayCommand> const *kind() const { return kind(Type); }

    // The status texts of the command table; empty for other codes.
    static QString statusText(int status);
    // Status code of a withdrawn command.
    static constexpr int cancelledStatus = 2;

    // Body of the request that queues this kind with the record's extras.
    QString addBody() const;
    // Body of the request that withdraws this (waiting) command.
    QString cancelBody();

    static XmlFields<GatewayCommand> const &commonFields();

    QDateTime DateTime;
    int DeviceId = 0;
    Kind Type = Ping;
    int Status = 0;
};

class GatewayCommandPing
    : public CommandKind<GatewayCommandPing, GatewayCommand, GatewayCommand::Ping>
{
public:
    using CommandKind::CommandKind;
    ~GatewayCommandPing() override;
    static XmlFields<GatewayCommandPing> const &extraFields();
};

class GatewayCommandSoftwareUpdate
    : public CommandKind<GatewayCommandSoftwareUpdate, GatewayCommand, GatewayCommand::SoftwareUpdate>
{
public:
    using CommandKind::CommandKind;
    ~GatewayCommandSoftwareUpdate() override;
    static XmlFields<GatewayCommandSoftwareUpdate> const &extraFields();

    QString Url = QStringLiteral("");
    QString Md5Checksum = QStringLiteral("");
};

class GatewayCommandReboot
    : public CommandKind<GatewayCommandReboot, GatewayCommand, GatewayCommand::Reboot>
{
public:
    using CommandKind::CommandKind;
    ~GatewayCommandReboot() override;
    static XmlFields<GatewayCommandReboot> const &extraFields();
};

class GatewayCommandSendString
    : public CommandKind<GatewayCommandSendString, GatewayCommand, GatewayCommand::SendString>
{
public:
    using CommandKind::CommandKind;
    ~GatewayCommandSendString() override;
    static XmlFields<GatewayCommandSendString> const &extraFields();

    QString String = QStringLiteral("");
};

class GatewayCommandReloadSensorNetworkConfiguration
    : public CommandKind<GatewayCommandReloadSensorNetworkConfiguration, GatewayCommand,
                         GatewayCommand::ReloadSensorNetworkConfiguration>
{
public:
    using CommandKind::CommandKind;
    ~GatewayCommandReloadSensorNetworkConfiguration() override;
    static XmlFields<GatewayCommandReloadSensorNetworkConfiguration> const &extraFields();
};

class GatewayCommandEnableDebugMode
    : public CommandKind<GatewayCommandEnableDebugMode, GatewayCommand, GatewayCommand::EnableDebugMode>
{
public:
    using CommandKind::CommandKind;
    ~GatewayCommandEnableDebugMode() override;
    static XmlFields<GatewayCommandEnableDebugMode> const &extraFields();

    int DurationInMinutes = 5;
};

class GatewayCommandShowStatus
    : public CommandKind<GatewayCommandShowStatus, GatewayCommand, GatewayCommand::ShowStatus>
{
public:
    using CommandKind::CommandKind;
    ~GatewayCommandShowStatus() override;
    static XmlFields<GatewayCommandShowStatus> const &extraFields();
};
