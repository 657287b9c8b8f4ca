/*
 * Stores the probe, sapwood and timing settings of a heat-ratio measurement with its three input
 * channels. init gives the defaults, the field table carries the settings to and from XML, and
 * roles() does the same for the channels. No sap flow is computed here; the values are only kept,
 * exchanged and shown.
 */
#include "devicetransformationhrm.h"

DeviceTransformationHrm::DeviceTransformationHrm()
    : DeviceTransformationHrm(0, 0, 0, 0)
{
}

DeviceTransformationHrm::DeviceTransformationHrm(int id, int deviceId,
                                                 int deviceTransformationTypeId, int sortOrder)
    : DeviceTransformation(DeviceTransformationKind::Hrm, id, deviceId,
                           deviceTransformationTypeId, sortOrder)
{
    init();
}

void DeviceTransformationHrm::init()
{
    nameRoles(roles());
    ProbeSpacing = 0.5;
    WoundDiameter = 0.18;
    SapwoodFreshWeight = 1.0;
    SapwoodDryWeight = 0.5;
    SapwoodFreshVolume = 1.0;
    // With this flag on, the diffusivity below is the one shown to the user.
    ThermalDiffusivityUserDefined = true;
    ThermalDiffusivity = 0.0025;
    // Start and duration describe one window: 60 s and 40 s cover the time from 60 s to 100 s
    // after the pulse. Changing the start moves the end as well.
    RatioPeriodStart = 60;
    RatioPeriodDuration = 40;
    // These two travel through the field table but do not appear in the tool tip.
    DecompressionDownstreamTemperature = 1;
    DecompressionUpstreamTemperature = 2;
}

XmlFields<DeviceTransformationHrm> const &DeviceTransformationHrm::fields()
{
    using R = DeviceTransformationHrm;
    // A setting missing from this table would be neither written nor read, and would stay at the
    // value that init() gave it.
    static const XmlFields<R> table = kindFields<R>({
        {"ProbeSpacing", &R::ProbeSpacing},
        {"WoundDiameter", &R::WoundDiameter},
        {"SapwoodFreshWeight", &R::SapwoodFreshWeight},
        {"SapwoodDryWeight", &R::SapwoodDryWeight},
        {"SapwoodFreshVolume", &R::SapwoodFreshVolume},
        {"ThermalDiffusivityUserDefined", &R::ThermalDiffusivityUserDefined},
        {"ThermalDiffusivity", &R::ThermalDiffusivity},
        {"RatioPeriodStart", &R::RatioPeriodStart},
        {"RatioPeriodDuration", &R::RatioPeriodDuration},
        {"DecompressionDownstreamTemperature", &R::DecompressionDownstreamTemperature},
        {"DecompressionUpstreamTemperature", &R::DecompressionUpstreamTemperature},
    });
    return table;
}

DeviceTransformation::Roles DeviceTransformationHrm::roles()
{
    // The names go into both stream and parseElement, so renaming one changes what can be read
    // back from settings already saved.
    return {{"pulse_trigger", &pulse_trigger},
            {"downstream", &downstream},
            {"upstream", &upstream}};
}

QString DeviceTransformationHrm::stream()
{
    return streamElement(fields(), QString(), roles());
}

bool DeviceTransformationHrm::parseElement(QString name, QXmlStreamAttributes xml)
{
    parseKind(name, xml, fields(), roles());
    return true;
}

QString DeviceTransformationHrm::toolTip()
{
    // Joins label, value and unit into one tool tip line. The unit brings its own leading space,
    // so the callers must include it.
    auto line = [](const char *label, QString const &value, const char *unit) {
        return toolTipLine(QLatin1String(label) + value + QLatin1String(unit));
    };
    QString text = toolTipFrame() + line("Probe spacing: ", toolTipNumber(ProbeSpacing), " cm")
        + line("Wound diameter: ", toolTipNumber(WoundDiameter), " cm")
        + line("Sapwood fresh weight: ", toolTipNumber(SapwoodFreshWeight), " g")
        + line("Sapwood dry weight: ", toolTipNumber(SapwoodDryWeight), " g")
        + line("Sapwood fresh volume: ", toolTipNumber(SapwoodFreshVolume), " cm^3");
    // The number is shown only when the user supplied it. Otherwise the line says no, while the
    // stored value remains in the object and in the field table.
    if (ThermalDiffusivityUserDefined) {
        text += toolTipLine(QStringLiteral("User defined thermal diffusivity: yes"))
            + line("Thermal diffusivity: ", toolTipNumber(ThermalDiffusivity), " cm^2.s^-1");
    } else {
        text += toolTipLine(QStringLiteral("User defined thermal diffusivity: no"));
    }
    // Both periods are whole seconds, so they are formatted as integers without toolTipNumber.
    return text + line("Ratio period start: ", QString::number(RatioPeriodStart), " s")
        + line("Ratio period duration: ", QString::number(RatioPeriodDuration), " s");
}
