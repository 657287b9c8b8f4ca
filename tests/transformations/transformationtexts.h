#pragma once

// Element texts that the transformation tests compare against.

#include "devicetransformation.h"

#include <QBuffer>
#include <QString>

namespace TransformationTexts {

inline bool parseText(Xml &xml, QString const &text)
{
    QByteArray bytes = text.toUtf8();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return xml.parse(&buffer);
}

inline QString commonDefaults()
{
    return QStringLiteral(" Id=\"0\" DeviceId=\"0\" DeviceTransformationTypeId=\"0\" SortOrder=\"0\""
                          " Name=\"\" StartDateTime=\"\" StopDateTime=\"\" Hidden=\"0\""
                          " MinimumQueueInterval=\"0\"");
}

inline QString input(int deviceId = -1, int type = 0, int channelId = -1,
                     int transformationId = -1, int transformationChannelId = -1)
{
    return QStringLiteral(" ChannelDeviceId=\"%1\" ChannelType=\"%2\" ChannelDeviceChannelId=\"%3\""
                          " ChannelDeviceTransformationId=\"%4\""
                          " ChannelDeviceTransformationChannelId=\"%5\"")
        .arg(deviceId)
        .arg(type)
        .arg(channelId)
        .arg(transformationId)
        .arg(transformationChannelId);
}

// One indented selection line.
inline QString selection(QString const &name, int deviceId = -1, int type = 0,
                         int channelId = -1, int transformationId = -1,
                         int transformationChannelId = -1)
{
    return QStringLiteral("  <DeviceTransformationChannelSelection Name=\"%1\"").arg(name)
        + input(deviceId, type, channelId, transformationId, transformationChannelId)
        + QStringLiteral("></DeviceTransformationChannelSelection>\n");
}

// One indented output channel line.
inline QString channel(int transformationId, int channelId, QString const &name,
                       QString const &unit)
{
    return QStringLiteral("  <DeviceTransformationChannel DeviceTransformationId=\"%1\""
                          " DeviceTransformationChannelId=\"%2\" Name=\"%3\" Unit=\"%4\">"
                          "</DeviceTransformationChannel>\n")
        .arg(transformationId)
        .arg(channelId)
        .arg(name, unit);
}

inline QString element(QString const &name, QString const &attributes, QString const &children)
{
    return QLatin1Char('<') + name + attributes + QStringLiteral(">\n") + children
        + QStringLiteral("</") + name + QStringLiteral(">\n");
}

} // namespace TransformationTexts
