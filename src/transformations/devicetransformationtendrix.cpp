/*
 * Implements the two clip-sensor kinds on top of one shared set of inputs and coefficients. The
 * shared part supplies the defaults, the field table, the channel roles and the tool tip lines;
 * each kind joins these to its own kind fields and hands them to the base class for writing and
 * reading. Beyond their kind ids, the two classes differ in the unit set they pass to
 * toolTipLines().
 */
#include "devicetransformationtendrix.h"

namespace {
// The order must follow the members of Units: temperature a, b, c, then calibration a, b, c. Each
// text begins with a space because it is put directly behind the number.
const ClipSensorSettings::Units AnalogUnits{" °C^-1.mV^-1", " °C^-1", " mV.°C^-1",
                                           " µm.mV^-2",     " µm.mV^-1", " µm"};
const ClipSensorSettings::Units DigitalUnits{" °C^-1.Gs^-1", " °C^-1", " Gs.°C^-1",
                                            " µm.Gs^-2",     " µm.Gs^-1", " µm"};
} // namespace

ClipSensorSettings::ClipSensorSettings()
{
    init();
}

void ClipSensorSettings::init()
{
    // The settings are not a DeviceTransformation, so the call needs the class name in front. It
    // works on the selections of this object through roles().
    DeviceTransformation::nameRoles(roles());
    TemperatureA = 0.0;
    TemperatureB = 0.0;
    TemperatureC = 0.0;
    CalibrationA = 0.0;
    CalibrationB = 0.0;
    CalibrationC = 0.0;
    Autodetect = true;
}

XmlFields<ClipSensorSettings> const &ClipSensorSettings::settingsFields()
{
    using R = ClipSensorSettings;
    // The entries point to members of the shared struct, so the same table can be appended to the
    // table of either kind.
    static const XmlFields<R> table{{"TemperatureA", &R::TemperatureA},
                                    {"TemperatureB", &R::TemperatureB},
                                    {"TemperatureC", &R::TemperatureC},
                                    {"CalibrationA", &R::CalibrationA},
                                    {"CalibrationB", &R::CalibrationB},
                                    {"CalibrationC", &R::CalibrationC},
                                    {"Autodetect", &R::Autodetect}};
    return table;
}

DeviceTransformation::Roles ClipSensorSettings::roles()
{
    return {{"reading", &reading}, {"temperature", &temperature}};
}

QString ClipSensorSettings::toolTipLines(Units const &units) const
{
    // With autodetection on, the coefficients are left out of the tool tip, though they keep their
    // values and stay in the field table.
    if (Autodetect)
        return QStringLiteral("\n  - Autodetect coefficients: on");
    auto line = [](const char *label, double value, const char *unit) {
        // The labels are plain ASCII, but the units hold ° and µ, which take two bytes each in
        // UTF-8 and would show as two characters if read as Latin-1.
        return QLatin1String("\n  - ") + QLatin1String(label)
            + DeviceTransformation::toolTipNumber(value) + QString::fromUtf8(unit);
    };
    return QStringLiteral("\n  - Autodetect coefficients: off")
        + line("Temperature a: ", TemperatureA, units.temperatureA)
        + line("Temperature b: ", TemperatureB, units.temperatureB)
        + line("Temperature c: ", TemperatureC, units.temperatureC)
        + line("Calibration a: ", CalibrationA, units.calibrationA)
        + line("Calibration b: ", CalibrationB, units.calibrationB)
        + line("Calibration c: ", CalibrationC, units.calibrationC);
}

DeviceTransformationTendrix::DeviceTransformationTendrix()
    : DeviceTransformationTendrix(0, 0, 0, 0)
{
}

DeviceTransformationTendrix::DeviceTransformationTendrix(int id, int deviceId,
                                                         int deviceTransformationTypeId,
                                                         int sortOrder)
    : DeviceTransformation(DeviceTransformationKind::Tendrix, id, deviceId,
                           deviceTransformationTypeId, sortOrder)
{
    // The ClipSensorSettings constructor has already run by now and set the same defaults, so this
    // call changes nothing in a new record.
    init();
}

void DeviceTransformationTendrix::init()
{
    // The class name is required: a bare init() would call this function again without end.
    ClipSensorSettings::init();
}

XmlFields<DeviceTransformationTendrix> const &DeviceTransformationTendrix::fields()
{
    using R = DeviceTransformationTendrix;
    // The kind's own fields come first and the shared settings after them. The table is typed by
    // class, so each kind needs a static one of its own.
    static const XmlFields<R> table = kindFields<R>().append(settingsFields());
    return table;
}

QString DeviceTransformationTendrix::stream()
{
    return streamElement(fields(), QString(), roles());
}

bool DeviceTransformationTendrix::parseElement(QString name, QXmlStreamAttributes xml)
{
    // Takes the same fields and roles as stream(), so both must change together for a written
    // record to be read back in full.
    parseKind(name, xml, fields(), roles());
    return true;
}

QString DeviceTransformationTendrix::toolTip()
{
    return toolTipFrame() + toolTipLines(AnalogUnits);
}

DeviceTransformationTendrixDigital::DeviceTransformationTendrixDigital()
    : DeviceTransformationTendrixDigital(0, 0, 0, 0)
{
}

DeviceTransformationTendrixDigital::DeviceTransformationTendrixDigital(
    int id, int deviceId, int deviceTransformationTypeId, int sortOrder)
    : DeviceTransformation(DeviceTransformationKind::TendrixDigital, id, deviceId,
                           deviceTransformationTypeId, sortOrder)
{
    init();
}

void DeviceTransformationTendrixDigital::init()
{
    ClipSensorSettings::init();
}

XmlFields<DeviceTransformationTendrixDigital> const &DeviceTransformationTendrixDigital::fields()
{
    using R = DeviceTransformationTendrixDigital;
    static const XmlFields<R> table = kindFields<R>().append(settingsFields());
    return table;
}

QString DeviceTransformationTendrixDigital::stream()
{
    return streamElement(fields(), QString(), roles());
}

bool DeviceTransformationTendrixDigital::parseElement(QString name, QXmlStreamAttributes xml)
{
    parseKind(name, xml, fields(), roles());
    return true;
}

QString DeviceTransformationTendrixDigital::toolTip()
{
    // The readings are in Gs here, so calibration a shows in µm.Gs^-2 where the analog kind has
    // µm.mV^-2.
    return toolTipFrame() + toolTipLines(DigitalUnits);
}
