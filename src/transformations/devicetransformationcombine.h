#pragma once

#include "devicetransformation.h"

#include <QList>

// One series joined by the service from an ordered list of inputs.
class DeviceTransformationCombine : public DeviceTransformation
{
public:
    DeviceTransformationCombine();
    DeviceTransformationCombine(int id, int deviceId, int deviceTransformationTypeId,
                                int sortOrder);
    ~DeviceTransformationCombine() override;

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    void clear() override;
    QString toolTip() override;

    void init();

    int addCombineChannel(DeviceTransformationChannelSelection selection);
    bool removeCombineChannel(int position);
    DeviceTransformationChannelSelection *combineChannel(int position);
    bool setCombineChannel(int position, DeviceTransformationChannelSelection selection);
    bool swapCombineChannels(int first, int second);

    // Owned; a pointer follows its entry when entries are swapped.
    QList<DeviceTransformationChannelSelection *> combineChannels;

private:
    bool isPosition(int position) const;
};
