#pragma once

#include <QString>
#include <QStringView>

class DeviceTransformation;

// The kind id that a transformation carries in DeviceTransformationTypeId.
enum class DeviceTransformationKind : int {
    Average = 0,
    MovingAverage = 1,
    Devudure = 2,
    Equation = 3,
    Sum = 4,
    Cumulate = 5,
    Minimum = 6,
    Maximum = 7,
    Integrate = 8,
    Remove = 9,
    Combine = 10,
    Hrm = 11,
    DiameterCorrection = 12,
    DiameterStatistics = 13,
    Filter = 14,
    Tendrix = 15,
    TimeShift = 16,
    DiameterStatisticsPlus = 17,
    PulseCompression = 18,
    PulseDecompression = 19,
    TendrixDigital = 20,
};

// One row of the kind table: the kind, its element name (which is also its
// class name), the title line of its tool tip and how to build a record.
struct DeviceTransformationKindInfo
{
    DeviceTransformationKind kind;
    const char *elementName;
    const char *title;
    DeviceTransformation *(*create)();
};

int deviceTransformationKindCount();
// The row of a kind; every value of the enum has one.
DeviceTransformationKindInfo const &deviceTransformationKindInfo(DeviceTransformationKind kind);
// The row whose element name equals the text exactly, or null.
DeviceTransformationKindInfo const *deviceTransformationKindWithElementName(QStringView name);
// A new record of the kind that the id names, or null for an id outside 0..20.
DeviceTransformation *createDeviceTransformation(int kindId);
