#pragma once

#include "devicetransformation.h"

// Sap flow from a stem gauge with a heater: the gauge's four inputs, its
// constants, the Ksh search and the flow rules.
class DeviceTransformationDevudure : public DeviceTransformation
{
public:
    DeviceTransformationDevudure();
    DeviceTransformationDevudure(int id, int deviceId, int deviceTransformationTypeId,
                                 int sortOrder);

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    QString toolTip() override;

    void init();

    DeviceTransformationChannelSelection ah;
    DeviceTransformationChannelSelection bh;
    DeviceTransformationChannelSelection ch;
    DeviceTransformationChannelSelection vin;

    double Kst = 0.0; // W.m^-1.K^-1
    double Dst = 0.0; // cm
    double R = 0.0;   // Ohm
    double dX = 0.0;  // mm
    double KshInitial = 0.0; // W.mV^-1
    bool KshAutomatic = true;
    double KshIntervalStart = 4.0; // h
    double KshIntervalStop = 5.5;  // h
    bool EnsureMinimumFlow = false;
    double MinimumFlowPercentage = 0.0;
    bool LowFlowCheck = false;
    double LowFlowDtThreshold = 0.75; // °C
    double LowFlowPinPercentage = 20.0;
    bool DelayCalculations = false;

private:
    static XmlFields<DeviceTransformationDevudure> const &fields();
    Roles roles();
};
