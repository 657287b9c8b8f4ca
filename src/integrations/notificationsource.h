#pragma once

#include "xml.h"

#include <QString>

// What a notification rule watches. The kind is fixed at construction and
// travels as the owning notification's SourceType, never in the source's
// own element.
class NotificationSource : public Xml
{
public:
    enum Type : int {
        ServerLog = 0,
        SetupGatewayLog = 1,
        SetupDeviceChannel = 2,
        DeviceType = 3,
        ParticleLog = 4,
        IntegrationLog = 5,
    };

    explicit NotificationSource(int id) : Id(id) {}
    NotificationSource(NotificationSource const &) = delete;
    NotificationSource &operator=(NotificationSource const &) = delete;
    ~NotificationSource() override = default;

    virtual QString sourceString() = 0;

    QString sourceTypeString() const;
    // Any text but the first five names, "Integration log" among them, gives
    // IntegrationLog.
    static Type sourceTypeFromString(QString const &text);
    // The kind's element name; null for a value outside the six kinds.
    static const char *elementName(int type);
    // A new source of the kind with its defaults; null outside the six.
    static NotificationSource *create(int type, int id);

    int Id;
    Type type = ServerLog;
};

// The three log kinds carry nothing but the owner's id.
template<NotificationSource::Type Kind>
class NotificationSourceLog : public NotificationSource
{
public:
    explicit NotificationSourceLog(int id) : NotificationSource(id) { type = Kind; }

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    QString sourceString() override { return sourceTypeString(); }
};

using NotificationSourceServerLog = NotificationSourceLog<NotificationSource::ServerLog>;
using NotificationSourceParticleLog = NotificationSourceLog<NotificationSource::ParticleLog>;
using NotificationSourceIntegrationLog = NotificationSourceLog<NotificationSource::IntegrationLog>;

class NotificationSourceSetupGatewayLog : public NotificationSource
{
public:
    explicit NotificationSourceSetupGatewayLog(int id) : NotificationSource(id) { type = SetupGatewayLog; }

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    QString sourceString() override { return sourceTypeString(); }

    int SetupId = 0;         // 0: any setup
    int GatewayDeviceId = 0; // 0: any gateway
};

class NotificationSourceSetupDeviceChannel : public NotificationSource
{
public:
    explicit NotificationSourceSetupDeviceChannel(int id) : NotificationSource(id) { type = SetupDeviceChannel; }

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    QString sourceString() override { return sourceTypeString(); }

    int SetupId = 0;  // 0: any setup
    int DeviceId = 0; // 0: any device
    // 0 any channel, 1 DeviceChannelId, 2 DeviceTransformationId with
    // DeviceTransformationChannelId; travels as the number.
    int ChannelType = 0;
    int DeviceChannelId = -1;
    int DeviceTransformationId = -1;
    int DeviceTransformationChannelId = -1;
};

class NotificationSourceDeviceType : public NotificationSource
{
public:
    explicit NotificationSourceDeviceType(int id) : NotificationSource(id) { type = DeviceType; }

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    QString sourceString() override { return sourceTypeString(); }

    // "raw" for 0, "transformation" for 1, empty otherwise.
    QString channelTypeString() const;
    // Another word keeps ChannelType.
    void channelTypeFromString(QString const &text);

    QString SetupName; // empty: no limit
    int DeviceTypeId = 0;
    QString DeviceName; // empty: every device of the type
    // 0 raw (RawChannelId), 1 transformation (TransformationTypeId with
    // TransformationChannelId); travels as the word.
    int ChannelType = 0;
    int RawChannelId = -1;
    int TransformationTypeId = -1;
    QString TransformationName; // empty: no limit
    int TransformationChannelId = -1;
};
