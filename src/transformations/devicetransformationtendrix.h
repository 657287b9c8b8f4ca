#pragma once

#include "devicetransformation.h"

// The inputs and coefficients that both clip-sensor kinds hold. It is not a
// transformation itself, so a digital record is no DeviceTransformationTendrix.
struct ClipSensorSettings
{
    // The units of the coefficients as the tool tips show them.
    struct Units
    {
        const char *temperatureA;
        const char *temperatureB;
        const char *temperatureC;
        const char *calibrationA;
        const char *calibrationB;
        const char *calibrationC;
    };

    ClipSensorSettings();
    void init();
    static XmlFields<ClipSensorSettings> const &settingsFields();
    DeviceTransformation::Roles roles();
    QString toolTipLines(Units const &units) const;

    DeviceTransformationChannelSelection reading;
    DeviceTransformationChannelSelection temperature;

    double TemperatureA = 0.0;
    double TemperatureB = 0.0;
    double TemperatureC = 0.0;
    double CalibrationA = 0.0;
    double CalibrationB = 0.0;
    double CalibrationC = 0.0;
    // The service takes the coefficients from the sensor's serial number.
    bool Autodetect = true;
};

// The clip sensor whose readings are in mV.
class DeviceTransformationTendrix : public DeviceTransformation, public ClipSensorSettings
{
public:
    DeviceTransformationTendrix();
    DeviceTransformationTendrix(int id, int deviceId, int deviceTransformationTypeId,
                                int sortOrder);

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    QString toolTip() override;

    void init();

private:
    static XmlFields<DeviceTransformationTendrix> const &fields();
};

// The digital clip sensor, whose readings are in Gs.
class DeviceTransformationTendrixDigital : public DeviceTransformation, public ClipSensorSettings
{
public:
    DeviceTransformationTendrixDigital();
    DeviceTransformationTendrixDigital(int id, int deviceId, int deviceTransformationTypeId,
                                       int sortOrder);

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    QString toolTip() override;

    void init();

private:
    static XmlFields<DeviceTransformationTendrixDigital> const &fields();
};
