#pragma once

#include "devicetransformation.h"

// Statistics of diameter variation over one input; the service decides the
// output channels. The two kinds differ only in their kind.
class DeviceTransformationDiameterStatisticsKind : public DeviceTransformationSingleChannel
{
public:
    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    void clear() override;
    QString toolTip() override;

protected:
    using DeviceTransformationSingleChannel::DeviceTransformationSingleChannel;
};

class DeviceTransformationDiameterStatistics : public DeviceTransformationDiameterStatisticsKind
{
public:
    DeviceTransformationDiameterStatistics();
    DeviceTransformationDiameterStatistics(int id, int deviceId, int deviceTransformationTypeId,
                                           int sortOrder);
};

class DeviceTransformationDiameterStatisticsPlus : public DeviceTransformationDiameterStatisticsKind
{
public:
    DeviceTransformationDiameterStatisticsPlus();
    DeviceTransformationDiameterStatisticsPlus(int id, int deviceId,
                                               int deviceTransformationTypeId, int sortOrder);
};
