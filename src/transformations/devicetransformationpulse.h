#pragma once

#include "devicetransformation.h"

// Heat-pulse measurements: the inputs of a pulse and its temperatures.
class DeviceTransformationPulseCompression : public DeviceTransformation
{
public:
    DeviceTransformationPulseCompression();
    DeviceTransformationPulseCompression(int id, int deviceId, int deviceTransformationTypeId,
                                         int sortOrder);

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    QString toolTip() override;

    void init();

    DeviceTransformationChannelSelection pulse_trigger;
    DeviceTransformationChannelSelection T1;
    DeviceTransformationChannelSelection T2;
    DeviceTransformationChannelSelection T3;
    int TargetDeviceID = -1;
    int PulseModelID = 1;
    // 2 for T1 and T2, 3 with T3; all four selections are kept whatever it says.
    int NumTemperatures = 2;

private:
    static XmlFields<DeviceTransformationPulseCompression> const &fields();
    Roles roles();
};

// Has no inputs and no output channels: it never reads or writes any.
class DeviceTransformationPulseDecompression : public DeviceTransformation
{
public:
    DeviceTransformationPulseDecompression();
    DeviceTransformationPulseDecompression(int id, int deviceId, int deviceTransformationTypeId,
                                           int sortOrder);

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    QString toolTip() override;

    void init();

    int TargetDeviceID = -1;
    int PulseModelID = -1;
    QString HeaterTiming;
    double HeaterCurrent = 1000.0; // mA
    double HeaterVoltage = 5.0;    // V
    QString MeasurementTiming;
    int NumTemperatures = 2;

private:
    static XmlFields<DeviceTransformationPulseDecompression> const &fields();
};
