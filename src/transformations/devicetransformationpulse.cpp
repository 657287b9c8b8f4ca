/*
 * Implements the two heat-pulse kinds as records that set their defaults, write themselves as XML,
 * read themselves back and describe themselves in a tool tip. Each kind keeps one static field
 * table that both stream() and parseElement() go through, so a setting added there is handled in
 * both directions. Compression also passes its channel roles along, while decompression has none
 * to pass.
 */
#include "devicetransformationpulse.h"

namespace {
// The three lines that both pulse kinds begin with.
QString pulseLines(int targetDeviceId, int pulseModelId, int numTemperatures)
{
    // Each line starts with its own newline, so the result can be appended straight to
    // toolTipFrame(). For a new compression record the values -1, 1 and 2 fill %1, %2 and %3 in
    // that order.
    return QStringLiteral("\n  - Target device ID: %1\n  - Pulse model ID: %2"
                          "\n  - Number of temperatures: %3")
        .arg(targetDeviceId)
        .arg(pulseModelId)
        .arg(numTemperatures);
}
} // namespace

DeviceTransformationPulseCompression::DeviceTransformationPulseCompression()
    : DeviceTransformationPulseCompression(0, 0, 0, 0)
{
}

DeviceTransformationPulseCompression::DeviceTransformationPulseCompression(
    int id, int deviceId, int deviceTransformationTypeId, int sortOrder)
    : DeviceTransformation(DeviceTransformationKind::PulseCompression, id, deviceId,
                           deviceTransformationTypeId, sortOrder)
{
    init();
}

void DeviceTransformationPulseCompression::init()
{
    nameRoles(roles());
    // These repeat the member initialisers in the header, so a default has to be changed in both
    // places.
    TargetDeviceID = -1;
    PulseModelID = 1;
    NumTemperatures = 2;
}

XmlFields<DeviceTransformationPulseCompression> const &
DeviceTransformationPulseCompression::fields()
{
    using R = DeviceTransformationPulseCompression;
    // Built on the first call and shared by all records of the class, which works because the
    // entries are pointers to members and hold no values.
    static const XmlFields<R> table = kindFields<R>({
        {"TargetDeviceID", &R::TargetDeviceID},
        {"PulseModelID", &R::PulseModelID},
        {"NumTemperatures", &R::NumTemperatures},
    });
    return table;
}

DeviceTransformation::Roles DeviceTransformationPulseCompression::roles()
{
    // The pointers lead into this very record, so the list is made anew on each call and must not
    // outlive the record.
    return {{"pulse_trigger", &pulse_trigger}, {"T1", &T1}, {"T2", &T2}, {"T3", &T3}};
}

QString DeviceTransformationPulseCompression::stream()
{
    return streamElement(fields(), QString(), roles());
}

bool DeviceTransformationPulseCompression::parseElement(QString name, QXmlStreamAttributes xml)
{
    parseKind(name, xml, fields(), roles());
    return true;
}

QString DeviceTransformationPulseCompression::toolTip()
{
    return toolTipFrame() + pulseLines(TargetDeviceID, PulseModelID, NumTemperatures);
}

DeviceTransformationPulseDecompression::DeviceTransformationPulseDecompression()
    : DeviceTransformationPulseDecompression(0, 0, 0, 0)
{
}

DeviceTransformationPulseDecompression::DeviceTransformationPulseDecompression(
    int id, int deviceId, int deviceTransformationTypeId, int sortOrder)
    : DeviceTransformation(DeviceTransformationKind::PulseDecompression, id, deviceId,
                           deviceTransformationTypeId, sortOrder)
{
    init();
}

void DeviceTransformationPulseDecompression::init()
{
    TargetDeviceID = -1;
    PulseModelID = -1;
    HeaterTiming.clear();
    HeaterCurrent = 1000.0;
    HeaterVoltage = 5.0;
    MeasurementTiming.clear();
    NumTemperatures = 2;
}

XmlFields<DeviceTransformationPulseDecompression> const &
DeviceTransformationPulseDecompression::fields()
{
    // NumTemperatures is written third, unlike the field order.
    using R = DeviceTransformationPulseDecompression;
    static const XmlFields<R> table = kindFields<R>({
        {"TargetDeviceID", &R::TargetDeviceID},
        {"PulseModelID", &R::PulseModelID},
        {"NumTemperatures", &R::NumTemperatures},
        {"HeaterTiming", &R::HeaterTiming},
        {"HeaterCurrent", &R::HeaterCurrent},
        {"HeaterVoltage", &R::HeaterVoltage},
        {"MeasurementTiming", &R::MeasurementTiming},
    });
    return table;
}

QString DeviceTransformationPulseDecompression::stream()
{
    return streamElement(fields(), QString(), {}, false);
}

bool DeviceTransformationPulseDecompression::parseElement(QString name, QXmlStreamAttributes xml)
{
    // There are no channel selections here, so the field table is handed over without roles.
    parseOwnElement(name, xml, fields());
    return true;
}

QString DeviceTransformationPulseDecompression::toolTip()
{
    // The texts are joined with + and not put in through arg(), so a percent sign in either timing
    // string stays as it is.
    return toolTipFrame() + pulseLines(TargetDeviceID, PulseModelID, NumTemperatures)
        + toolTipLine(QLatin1String("Heater timing: ") + HeaterTiming)
        + toolTipLine(QLatin1String("Heater current: ") + toolTipNumber(HeaterCurrent)
                      + QLatin1String(" mA"))
        + toolTipLine(QLatin1String("Heater voltage: ") + toolTipNumber(HeaterVoltage)
                      + QLatin1String(" V"))
        + toolTipLine(QLatin1String("Measurement timing: ") + MeasurementTiming);
}
