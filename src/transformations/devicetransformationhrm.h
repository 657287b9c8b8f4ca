#pragma once

#include "devicetransformation.h"

// Sap flow by the heat-ratio method from needle probes: the pulse trigger and
// the downstream and upstream temperatures.
class DeviceTransformationHrm : public DeviceTransformation
{
public:
    DeviceTransformationHrm();
    DeviceTransformationHrm(int id, int deviceId, int deviceTransformationTypeId, int sortOrder);

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    QString toolTip() override;

    void init();

    DeviceTransformationChannelSelection pulse_trigger;
    DeviceTransformationChannelSelection downstream;
    DeviceTransformationChannelSelection upstream;

    double ProbeSpacing = 0.5;        // cm
    double WoundDiameter = 0.18;      // cm
    double SapwoodFreshWeight = 1.0;  // g
    double SapwoodDryWeight = 0.5;    // g
    double SapwoodFreshVolume = 1.0;  // cm^3
    bool ThermalDiffusivityUserDefined = true;
    double ThermalDiffusivity = 0.0025; // cm^2.s^-1
    int RatioPeriodStart = 60;          // s after the pulse
    int RatioPeriodDuration = 40;       // s
    // Carried between the service's replies and the client's writes only.
    int DecompressionDownstreamTemperature = 1;
    int DecompressionUpstreamTemperature = 2;

private:
    static XmlFields<DeviceTransformationHrm> const &fields();
    Roles roles();
};
