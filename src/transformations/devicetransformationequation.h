#pragma once

#include "devicetransformation.h"

// A channel that the service computes from one input by an equation that the
// user writes; the client does not interpret it.
class DeviceTransformationEquation : public DeviceTransformationSingleChannel
{
public:
    DeviceTransformationEquation();
    DeviceTransformationEquation(int id, int deviceId, int deviceTransformationTypeId,
                                 int sortOrder);

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    QString toolTip() override;

    void init();

    QString Equation;

private:
    static XmlFields<DeviceTransformationEquation> const &fields();
};

// One input with its time line shifted: negative towards the past.
class DeviceTransformationTimeShift : public DeviceTransformationSingleChannel
{
public:
    DeviceTransformationTimeShift();
    DeviceTransformationTimeShift(int id, int deviceId, int deviceTransformationTypeId,
                                  int sortOrder);

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    QString toolTip() override;

    void init();

    int SecondsToShift = 0;

private:
    static XmlFields<DeviceTransformationTimeShift> const &fields();
};
