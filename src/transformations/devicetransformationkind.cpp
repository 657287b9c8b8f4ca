/*
 * Maps each transformation kind to its element name, its title and a function that creates it. One
 * table serves the lookups: by kind or id it is indexed directly, and by element name it is
 * searched. Reading XML can thus go from a name to a row and from there to a new object. Because
 * the id is the index, the order of the rows is part of the contract, and a new kind needs its row
 * at the position of its id.
 */
#include "devicetransformationkind.h"

#include "devicetransformationcombine.h"
#include "devicetransformationdevudure.h"
#include "devicetransformationdiametercorrection.h"
#include "devicetransformationdiameterstatistics.h"
#include "devicetransformationequation.h"
#include "devicetransformationfilter.h"
#include "devicetransformationhrm.h"
#include "devicetransformationpulse.h"
#include "devicetransformationremove.h"
#include "devicetransformationtendrix.h"
#include "devicetransformationtimewindow.h"

#include <iterator>

namespace {

// Each use of the template yields an ordinary function whose address fits in the table. The class
// needs a default constructor; for DeviceTransformationHrm that means zero ids and the defaults of
// its init().
template<class Kind>
DeviceTransformation *create()
{
    return new Kind;
}

using K = DeviceTransformationKind;

// The one list of the kinds, in the order of their ids. The element name is
// the class name.
const DeviceTransformationKindInfo Kinds[] = {
    {K::Average, "DeviceTransformationAverage", "Transformation: Average",
     create<DeviceTransformationAverage>},
    {K::MovingAverage, "DeviceTransformationMovingAverage", "Transformation: Moving Average",
     create<DeviceTransformationMovingAverage>},
    {K::Devudure, "DeviceTransformationDevudure", "Transformation: Devudure",
     create<DeviceTransformationDevudure>},
    {K::Equation, "DeviceTransformationEquation", "Transformation: Equation",
     create<DeviceTransformationEquation>},
    {K::Sum, "DeviceTransformationSum", "Transformation: Sum", create<DeviceTransformationSum>},
    {K::Cumulate, "DeviceTransformationCumulate", "Transformation: Cumulate",
     create<DeviceTransformationCumulate>},
    {K::Minimum, "DeviceTransformationMinimum", "Transformation: Minimum",
     create<DeviceTransformationMinimum>},
    {K::Maximum, "DeviceTransformationMaximum", "Transformation: Maximum",
     create<DeviceTransformationMaximum>},
    {K::Integrate, "DeviceTransformationIntegrate", "Transformation: Integrate",
     create<DeviceTransformationIntegrate>},
    {K::Remove, "DeviceTransformationRemove", "Transformation: Remove",
     create<DeviceTransformationRemove>},
    {K::Combine, "DeviceTransformationCombine", "Transformation: Combine",
     create<DeviceTransformationCombine>},
    {K::Hrm, "DeviceTransformationHrm", "Transformation: Hrm", create<DeviceTransformationHrm>},
    {K::DiameterCorrection, "DeviceTransformationDiameterCorrection",
     "Transformation: Diameter Variation Correction",
     create<DeviceTransformationDiameterCorrection>},
    {K::DiameterStatistics, "DeviceTransformationDiameterStatistics",
     "Transformation: Diameter Variation Statistics",
     create<DeviceTransformationDiameterStatistics>},
    {K::Filter, "DeviceTransformationFilter", "Transformation: Filter",
     create<DeviceTransformationFilter>},
    {K::Tendrix, "DeviceTransformationTendrix", "Transformation: Tendrix",
     create<DeviceTransformationTendrix>},
    {K::TimeShift, "DeviceTransformationTimeShift", "Transformation: TimeShift",
     create<DeviceTransformationTimeShift>},
    {K::DiameterStatisticsPlus, "DeviceTransformationDiameterStatisticsPlus",
     "Transformation: Diameter Variation Statistics +",
     create<DeviceTransformationDiameterStatisticsPlus>},
    {K::PulseCompression, "DeviceTransformationPulseCompression",
     "Transformation: Pulse Compression", create<DeviceTransformationPulseCompression>},
    {K::PulseDecompression, "DeviceTransformationPulseDecompression",
     "Transformation: Pulse Decompression", create<DeviceTransformationPulseDecompression>},
    {K::TendrixDigital, "DeviceTransformationTendrixDigital", "Transformation: TendrixDigital",
     create<DeviceTransformationTendrixDigital>},
};

// Taken from the table itself, so the range check below follows when a row is added.
constexpr int KindCount = int(std::size(Kinds));
// Stops the build when a row is added or dropped without changing this number. It checks only the
// count; two swapped rows would still compile and give each of those kinds the other's name and
// class.
static_assert(KindCount == 21, "one row per kind id");

} // namespace

// Valid ids run from 0 to one less than this count, so 0 to 20 with the present table.
int deviceTransformationKindCount()
{
    return KindCount;
}

// Indexes without a range check, so the caller must pass a kind that has a row. A number from
// outside belongs in createDeviceTransformation, which tests it first.
DeviceTransformationKindInfo const &deviceTransformationKindInfo(DeviceTransformationKind kind)
{
    return Kinds[int(kind)];
}

// Compares the full name, case included, and returns the row or null when no kind has that name.
// The row lives in the static table, so the caller must not delete it and may keep the pointer.
DeviceTransformationKindInfo const *deviceTransformationKindWithElementName(QStringView name)
{
    for (DeviceTransformationKindInfo const &info : Kinds) {
        if (name == QLatin1String(info.elementName))
            return &info;
    }
    return nullptr;
}

// Accepts a raw number, such as one read from data, and returns null for an id without a row: -1
// and 21 both fail. Otherwise the object comes from new and nothing here keeps it, so the caller
// takes charge of it. Its own ids are still to be filled in.
DeviceTransformation *createDeviceTransformation(int kindId)
{
    if (kindId < 0 || kindId >= KindCount)
        return nullptr;
    return Kinds[kindId].create();
}
