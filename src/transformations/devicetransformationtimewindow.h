#pragma once

#include "devicetransformation.h"

// The seven kinds that condense one input over a time window. They differ
// only in their kind (element name and title); Integrate adds one flag.
class DeviceTransformationTimeWindow : public DeviceTransformationSingleChannel
{
public:
    ~DeviceTransformationTimeWindow() override;

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    QString toolTip() override;

    void init();

    // Counted in TimeWindowUnit: "y", "M", "w", "d", "h" or "min"; neither
    // is checked.
    int TimeWindowSize = 1;
    QString TimeWindowUnit = QStringLiteral("d");

protected:
    DeviceTransformationTimeWindow(DeviceTransformationKind kind, int id, int deviceId,
                                   int deviceTransformationTypeId, int sortOrder);

    TransformationAttributes timeWindowAttributes();
    QString timeWindowToolTip();
};

// Defines a time-window kind that adds nothing to the window.
#define QUORVANE_TIME_WINDOW_KIND(Class, Kind)                                                  \
    class Class : public DeviceTransformationTimeWindow                                        \
    {                                                                                           \
    public:                                                                                     \
        Class() : Class(0, 0, 0, 0) {}                                                          \
        Class(int id, int deviceId, int deviceTransformationTypeId, int sortOrder)              \
            : DeviceTransformationTimeWindow(DeviceTransformationKind::Kind, id, deviceId,      \
                                             deviceTransformationTypeId, sortOrder)             \
        {                                                                                       \
        }                                                                                       \
    };

QUORVANE_TIME_WINDOW_KIND(DeviceTransformationAverage, Average)
QUORVANE_TIME_WINDOW_KIND(DeviceTransformationMovingAverage, MovingAverage)
QUORVANE_TIME_WINDOW_KIND(DeviceTransformationSum, Sum)
QUORVANE_TIME_WINDOW_KIND(DeviceTransformationCumulate, Cumulate)
QUORVANE_TIME_WINDOW_KIND(DeviceTransformationMinimum, Minimum)
QUORVANE_TIME_WINDOW_KIND(DeviceTransformationMaximum, Maximum)

#undef QUORVANE_TIME_WINDOW_KIND

class DeviceTransformationIntegrate : public DeviceTransformationTimeWindow
{
public:
    DeviceTransformationIntegrate();
    DeviceTransformationIntegrate(int id, int deviceId, int deviceTransformationTypeId,
                                  int sortOrder);

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    QString toolTip() override;

    void init();

    bool AllowNegativeContributions = false;

private:
    TransformationAttributes integrateAttributes();
};
