#pragma once

#include "stallwatch.h"

#include <QByteArray>
#include <QList>

#include <cstdio>

// Appends one sample a second from 2020-01-01 00:00:00, each written by
// `sample` from its stamp, until `xml` holds `inflatedBytes`; returns how
// many it appended.
template<class Sample>
int appendSecondsOf2020(QByteArray &xml, qint64 inflatedBytes, Sample sample)
{
    int const daysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int month = 0, day = 1, hour = 0, minute = 0, second = 0, count = 0;
    char stamp[80];
    while (xml.size() < inflatedBytes) {
        std::snprintf(stamp, sizeof stamp, "2020-%02d-%02d %02d:%02d:%02d", month + 1, day, hour, minute, second);
        sample(stamp);
        ++count;
        if (++second < 60)
            continue;
        second = 0;
        if (++minute < 60)
            continue;
        minute = 0;
        if (++hour < 24)
            continue;
        hour = 0;
        if (++day > daysInMonth[month]) {
            day = 1;
            month = (month + 1) % 12;
        }
    }
    return count;
}

// A device-value reply whose one compressed section inflates to about
// `inflatedBytes`: one measurement a second from 2020-01-01 00:00:00, each
// with a value for every channel. The body is built once by the caller and
// handed out by the fake service as it stands.
inline QByteArray largeValueReplyXml(int deviceId, QList<int> const &channelIds, qint64 inflatedBytes,
                                     int *samples = nullptr)
{
    QByteArray xml;
    xml.reserve(int(inflatedBytes + 4096));
    xml += "<DeviceMeasurements Id=\"" + QByteArray::number(deviceId) + "\">";
    QByteArray values;
    for (int i = 0; i < channelIds.size(); ++i)
        values += "<DeviceChannelValue Id=\"" + QByteArray::number(channelIds.at(i)) + "\" Value=\""
            + QByteArray::number(20.5 + i) + "\"/>";
    int const count = appendSecondsOf2020(xml, inflatedBytes, [&xml, &values](char const *stamp) {
        xml += "<DeviceMeasurement DateTime=\"";
        xml += stamp;
        xml += "\">";
        xml += values;
        xml += "</DeviceMeasurement>";
    });
    xml += "</DeviceMeasurements>";
    if (samples)
        *samples = count;
    return xml;
}

// The same for one output of a derived channel.
inline QByteArray largeTransformationReplyXml(int transformationId, int channelId, qint64 inflatedBytes,
                                              int *samples = nullptr)
{
    QByteArray xml;
    xml.reserve(int(inflatedBytes + 4096));
    xml += "<DeviceTransformationChannelValues DeviceTransformationId=\"" + QByteArray::number(transformationId)
        + "\" DeviceTransformationChannelId=\"" + QByteArray::number(channelId)
        + "\" GetDateTime=\"2021-01-01 00:00:00\">";
    int const count = appendSecondsOf2020(xml, inflatedBytes, [&xml](char const *stamp) {
        xml += "<DeviceTransformationChannelValue DateTime=\"";
        xml += stamp;
        xml += "\" Value=\"21.5\"/>";
    });
    xml += "</DeviceTransformationChannelValues>";
    if (samples)
        *samples = count;
    return xml;
}

// The section as the service sends it (Qt's compression format in Base64),
// compressed fast: the tests build it once.
inline QByteArray largeCompressedSection(QByteArray const &xml)
{
    return "<![CDATA[" + qCompress(xml, 1).toBase64() + "]]>";
}

