#pragma once

#include "xml.h"

#include <QString>
#include <QVector>

class TransformationAttribute;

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
    QVector<TransformationAttribute> input();
};
