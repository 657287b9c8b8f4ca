/*
 * Composes the XML fragments that transformation streams are expected to produce and offers
 * parseText to read such text into an object. The small builders nest: input supplies attributes
 * for selection, and the lines from selection or channel can serve as children of element.
 * Attribute strings begin with a blank and finished lines end with a line break, so the pieces
 * join by plain concatenation. Everything is inline, so several test programs can include it.
 */
#pragma once

// Element texts that the transformation tests compare against.

#include "devicetransformation.h"

#include <QBuffer>
#include <QString>
#include <QVector>

namespace TransformationTexts {

// The 21 kinds as the service names them: kind id, element name and the
// title line of the tool tip. Typed here, never taken from the code's table,
// so that a renamed element or title shows.
struct KindText
{
    // Must equal the entry's position in kindTexts, because the lookups below index by position
    // and never compare this field.
    int id;
    const char *element;
    const char *title;
};

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid.
inline QVector<KindText> const &kindTexts()
{
    static QVector<KindText> const texts{
        {0, "DeviceTransformationAverage", "Transformation: Average"},
        {1, "DeviceTransformationMovingAverage", "Transformation: Moving Average"},
        {2, "DeviceTransformationDevudure", "Transformation: Devudure"},
        {3, "DeviceTransformationEquation", "Transformation: Equation"},
        {4, "DeviceTransformationSum", "Transformation: Sum"},
        {5, "DeviceTransformationCumulate", "Transformation: Cumulate"},
        {6, "DeviceTransformationMinimum", "Transformation: Minimum"},
        {7, "DeviceTransformationMaximum", "Transformation: Maximum"},
        {8, "DeviceTransformationIntegrate", "Transformation: Integrate"},
        {9, "DeviceTransformationRemove", "Transformation: Remove"},
        {10, "DeviceTransformationCombine", "Transformation: Combine"},
        {11, "DeviceTransformationHrm", "Transformation: Hrm"},
        {12, "DeviceTransformationDiameterCorrection", "Transformation: Diameter Variation Correction"},
        {13, "DeviceTransformationDiameterStatistics", "Transformation: Diameter Variation Statistics"},
        {14, "DeviceTransformationFilter", "Transformation: Filter"},
        {15, "DeviceTransformationTendrix", "Transformation: Tendrix"},
        {16, "DeviceTransformationTimeShift", "Transformation: TimeShift"},
        {17, "DeviceTransformationDiameterStatisticsPlus", "Transformation: Diameter Variation Statistics +"},
        {18, "DeviceTransformationPulseCompression", "Transformation: Pulse Compression"},
        {19, "DeviceTransformationPulseDecompression", "Transformation: Pulse Decompression"},
        {20, "DeviceTransformationTendrixDigital", "Transformation: TendrixDigital"},
    };
    return texts;
}

inline QString kindElement(int kindId)
{
    // For an id outside 0 to 20, value returns a default entry with null pointers and the result
    // is an empty string.
    return QLatin1String(kindTexts().value(kindId).element);
}

inline QString kindTitle(int kindId)
{
    return QLatin1String(kindTexts().value(kindId).title);
}

// Works for a whole list as well as for a single element, as both are read through Xml. The buffer
// refers to the bytes rather than copying them, so they must outlive it; parsing is finished
// before both go out of scope. The result is that of the parse, false for text that breaks off.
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

// Without arguments this describes an input with no source chosen: every id is -1 and the type is
// 0.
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
    // The name is filled in before the attributes are appended, so it cannot disturb their text.
    return QStringLiteral("  <DeviceTransformationChannelSelection Name=\"%1\"").arg(name)
        + input(deviceId, type, channelId, transformationId, transformationChannelId)
        + QStringLiteral("></DeviceTransformationChannelSelection>\n");
}

// One indented output channel line.
inline QString channel(int transformationId, int channelId, QString const &name,
                       QString const &unit)
{
    // Carries the indent and line break of a stream line. Tests that place a channel inside
    // one-line input trim both off.
    return QStringLiteral("  <DeviceTransformationChannel DeviceTransformationId=\"%1\""
                          " DeviceTransformationChannelId=\"%2\" Name=\"%3\" Unit=\"%4\">"
                          "</DeviceTransformationChannel>\n")
        .arg(transformationId)
        .arg(channelId)
        .arg(name, unit);
}

inline QString element(QString const &name, QString const &attributes, QString const &children)
{
    // Children must bring their own indent and line breaks. With none, an element A without
    // attributes becomes an opening line and a closing line, with nothing between them.
    return QLatin1Char('<') + name + attributes + QStringLiteral(">\n") + children
        + QStringLiteral("</") + name + QStringLiteral(">\n");
}

} // namespace TransformationTexts
