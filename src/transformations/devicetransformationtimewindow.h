/*
 * Gives a group of single-input transformations a shared time window, kept as a size and a unit,
 * and leaves each concrete class little to do but pass its own kind up the constructor chain. The
 * common base declares the writing, parsing and tooltip overrides, so a virtual call on most of
 * the kinds lands there. Integrate is the exception: it declares these overrides again beside the
 * flag it adds.
 */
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
    // With the size of 1 above, a new object starts with a window of one day.
    QString TimeWindowUnit = QStringLiteral("d");

protected:
    // Protected, so a time window without a concrete kind cannot be created from outside; the
    // subclass has to supply the kind.
    DeviceTransformationTimeWindow(DeviceTransformationKind kind, int id, int deviceId,
                                   int deviceTransformationTypeId, int sortOrder);

    static XmlFields<DeviceTransformationTimeWindow> const &timeWindowFields();
    QString timeWindowToolTip();
};

class DeviceTransformationAverage : public DeviceTransformationTimeWindow
{
public:
    // Delegates to the constructor below, so the kind is named in one place; the ids and the sort
    // order start at 0.
    DeviceTransformationAverage() : DeviceTransformationAverage(0, 0, 0, 0) {}
    DeviceTransformationAverage(int id, int deviceId, int deviceTransformationTypeId, int sortOrder)
        : DeviceTransformationTimeWindow(DeviceTransformationKind::Average, id, deviceId,
                                         deviceTransformationTypeId, sortOrder)
    {
    }
};

class DeviceTransformationMovingAverage : public DeviceTransformationTimeWindow
{
public:
    DeviceTransformationMovingAverage() : DeviceTransformationMovingAverage(0, 0, 0, 0) {}
    // All four parameters are ints, so two swapped arguments would still compile; keep the order
    // the base constructor takes.
    DeviceTransformationMovingAverage(int id, int deviceId, int deviceTransformationTypeId, int sortOrder)
        : DeviceTransformationTimeWindow(DeviceTransformationKind::MovingAverage, id, deviceId,
                                         deviceTransformationTypeId, sortOrder)
    {
    }
};

class DeviceTransformationSum : public DeviceTransformationTimeWindow
{
public:
    DeviceTransformationSum() : DeviceTransformationSum(0, 0, 0, 0) {}
    DeviceTransformationSum(int id, int deviceId, int deviceTransformationTypeId, int sortOrder)
        : DeviceTransformationTimeWindow(DeviceTransformationKind::Sum, id, deviceId,
                                         deviceTransformationTypeId, sortOrder)
    {
    }
};

class DeviceTransformationCumulate : public DeviceTransformationTimeWindow
{
public:
    DeviceTransformationCumulate() : DeviceTransformationCumulate(0, 0, 0, 0) {}
    DeviceTransformationCumulate(int id, int deviceId, int deviceTransformationTypeId, int sortOrder)
        : DeviceTransformationTimeWindow(DeviceTransformationKind::Cumulate, id, deviceId,
                                         deviceTransformationTypeId, sortOrder)
    {
    }
};

class DeviceTransformationMinimum : public DeviceTransformationTimeWindow
{
public:
    DeviceTransformationMinimum() : DeviceTransformationMinimum(0, 0, 0, 0) {}
    DeviceTransformationMinimum(int id, int deviceId, int deviceTransformationTypeId, int sortOrder)
        : DeviceTransformationTimeWindow(DeviceTransformationKind::Minimum, id, deviceId,
                                         deviceTransformationTypeId, sortOrder)
    {
    }
};

// Differs from Minimum in nothing but the enumerator passed up, so a class copied from here
// without changing it would compile and act as a Maximum.
class DeviceTransformationMaximum : public DeviceTransformationTimeWindow
{
public:
    DeviceTransformationMaximum() : DeviceTransformationMaximum(0, 0, 0, 0) {}
    DeviceTransformationMaximum(int id, int deviceId, int deviceTransformationTypeId, int sortOrder)
        : DeviceTransformationTimeWindow(DeviceTransformationKind::Maximum, id, deviceId,
                                         deviceTransformationTypeId, sortOrder)
    {
    }
};

class DeviceTransformationIntegrate : public DeviceTransformationTimeWindow
{
public:
    DeviceTransformationIntegrate();
    DeviceTransformationIntegrate(int id, int deviceId, int deviceTransformationTypeId,
                                  int sortOrder);

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    QString toolTip() override;

    // A call on an Integrate object lands here, so the time window's own init() runs only if this
    // one calls it.
    void init();

    bool AllowNegativeContributions = false;

private:
    static XmlFields<DeviceTransformationIntegrate> const &integrateFields();
};
