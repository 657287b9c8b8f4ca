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
    pulse_trigger.Name = QStringLiteral("pulse_trigger");
    downstream.Name = QStringLiteral("downstream");
    upstream.Name = QStringLiteral("upstream");
    ProbeSpacing = 0.5;
    WoundDiameter = 0.18;
    SapwoodFreshWeight = 1.0;
    SapwoodDryWeight = 0.5;
    SapwoodFreshVolume = 1.0;
    ThermalDiffusivityUserDefined = true;
    ThermalDiffusivity = 0.0025;
    RatioPeriodStart = 60;
    RatioPeriodDuration = 40;
    DecompressionDownstreamTemperature = 1;
    DecompressionUpstreamTemperature = 2;
}

TransformationAttributes DeviceTransformationHrm::attributes()
{
    return {{"ProbeSpacing", ProbeSpacing},
            {"WoundDiameter", WoundDiameter},
            {"SapwoodFreshWeight", SapwoodFreshWeight},
            {"SapwoodDryWeight", SapwoodDryWeight},
            {"SapwoodFreshVolume", SapwoodFreshVolume},
            {"ThermalDiffusivityUserDefined", ThermalDiffusivityUserDefined},
            {"ThermalDiffusivity", ThermalDiffusivity},
            {"RatioPeriodStart", RatioPeriodStart},
            {"RatioPeriodDuration", RatioPeriodDuration},
            {"DecompressionDownstreamTemperature", DecompressionDownstreamTemperature},
            {"DecompressionUpstreamTemperature", DecompressionUpstreamTemperature}};
}

DeviceTransformation::Selections DeviceTransformationHrm::roles()
{
    return {&pulse_trigger, &downstream, &upstream};
}

QString DeviceTransformationHrm::stream()
{
    return streamElement(attributes(), QString(), roles());
}

bool DeviceTransformationHrm::parseElement(QString name, QXmlStreamAttributes xml)
{
    parseKind(name, xml, attributes(), roles());
    return true;
}

QString DeviceTransformationHrm::toolTip()
{
    auto line = [](const char *label, QString const &value, const char *unit) {
        return toolTipLine(QLatin1String(label) + value + QLatin1String(unit));
    };
    QString text = toolTipFrame() + line("Probe spacing: ", toolTipNumber(ProbeSpacing), " cm")
        + line("Wound diameter: ", toolTipNumber(WoundDiameter), " cm")
        + line("Sapwood fresh weight: ", toolTipNumber(SapwoodFreshWeight), " g")
        + line("Sapwood dry weight: ", toolTipNumber(SapwoodDryWeight), " g")
        + line("Sapwood fresh volume: ", toolTipNumber(SapwoodFreshVolume), " cm^3");
    if (ThermalDiffusivityUserDefined) {
        text += toolTipLine(QStringLiteral("User defined thermal diffusivity: yes"))
            + line("Thermal diffusivity: ", toolTipNumber(ThermalDiffusivity), " cm^2.s^-1");
    } else {
        text += toolTipLine(QStringLiteral("User defined thermal diffusivity: no"));
    }
    return text + line("Ratio period start: ", QString::number(RatioPeriodStart), " s")
        + line("Ratio period duration: ", QString::number(RatioPeriodDuration), " s");
}
