#pragma once

#include "xml.h"
#include "xmlfields.h"

#include <QString>

// The five fields that name an input channel, shared by the input selection
// and by the input reference of the single-input kinds, which name them alike.
template<class Record>
XmlFields<Record> inputFields()
{
    return {{"ChannelDeviceId", &Record::ChannelDeviceId},
            {"ChannelType", &Record::ChannelType},
            {"ChannelDeviceChannelId", &Record::ChannelDeviceChannelId},
            {"ChannelDeviceTransformationId", &Record::ChannelDeviceTransformationId},
            {"ChannelDeviceTransformationChannelId",
             &Record::ChannelDeviceTransformationChannelId}};
}

// One named input of a kind with several inputs: a device channel
// (ChannelType 0) or an output channel of another transformation (1).
class DeviceTransformationChannelSelection : public Xml
{
public:
    DeviceTransformationChannelSelection();
    ~DeviceTransformationChannelSelection() override;

    void init();

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;

    QString Name;
    int ChannelDeviceId = -1;
    int ChannelType = 0;
    int ChannelDeviceChannelId = -1;
    int ChannelDeviceTransformationId = -1;
    int ChannelDeviceTransformationChannelId = -1;

private:
    static XmlFields<DeviceTransformationChannelSelection> const &fields();
};
