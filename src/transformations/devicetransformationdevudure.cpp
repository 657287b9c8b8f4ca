/*
 * Holds the settings of a kind with four fixed inputs and describes them in a tool tip. One table
 * drives both reading and writing of the settings, and one role list links the input names to the
 * members, so an incoming selection and an outgoing one use the same mapping. Some settings count
 * as active only when their switch is on, but the XML carries them regardless.
 */
#include "devicetransformationdevudure.h"

DeviceTransformationDevudure::DeviceTransformationDevudure()
    : DeviceTransformationDevudure(0, 0, 0, 0)
{
}

DeviceTransformationDevudure::DeviceTransformationDevudure(int id, int deviceId,
                                                           int deviceTransformationTypeId,
                                                           int sortOrder)
    : DeviceTransformation(DeviceTransformationKind::Devudure, id, deviceId,
                           deviceTransformationTypeId, sortOrder)
{
    init();
}

void DeviceTransformationDevudure::init()
{
    // Only the names of the four selections are set; the channels they refer to are left alone.
    // The inherited clear() does not restore the settings below, so that takes a call of init().
    nameRoles(roles());
    Kst = 0.0;
    Dst = 0.0;
    R = 0.0;
    dX = 0.0;
    KshInitial = 0.0;
    KshAutomatic = true;
    KshIntervalStart = 4.0;
    KshIntervalStop = 5.5;
    EnsureMinimumFlow = false;
    MinimumFlowPercentage = 0.0;
    LowFlowCheck = false;
    LowFlowDtThreshold = 0.75;
    LowFlowPinPercentage = 20.0;
    DelayCalculations = false;
}

XmlFields<DeviceTransformationDevudure> const &DeviceTransformationDevudure::fields()
{
    using R = DeviceTransformationDevudure;
    // The local alias R hides the member of that name inside this function, while &R::R still
    // points to the member. The fields follow the common attributes in the order listed.
    static const XmlFields<R> table = kindFields<R>({
        {"Kst", &R::Kst},
        {"Dst", &R::Dst},
        {"R", &R::R},
        {"dX", &R::dX},
        {"KshInitial", &R::KshInitial},
        {"KshAutomatic", &R::KshAutomatic},
        {"KshIntervalStart", &R::KshIntervalStart},
        {"KshIntervalStop", &R::KshIntervalStop},
        {"EnsureMinimumFlow", &R::EnsureMinimumFlow},
        {"MinimumFlowPercentage", &R::MinimumFlowPercentage},
        {"LowFlowCheck", &R::LowFlowCheck},
        {"LowFlowDtThreshold", &R::LowFlowDtThreshold},
        {"LowFlowPinPercentage", &R::LowFlowPinPercentage},
        {"DelayCalculations", &R::DelayCalculations},
    });
    return table;
}

DeviceTransformation::Roles DeviceTransformationDevudure::roles()
{
    // The pointers lead into this very object, so the list must not outlive it. Its order is also
    // the order in which the selections are written.
    return {{"ah", &ah}, {"bh", &bh}, {"ch", &ch}, {"vin", &vin}};
}

QString DeviceTransformationDevudure::stream()
{
    // The roles are passed as trailing elements, so they come after the output channels.
    return streamElement(fields(), QString(), roles());
}

bool DeviceTransformationDevudure::parseElement(QString name, QXmlStreamAttributes xml)
{
    parseKind(name, xml, fields(), roles());
    return true;
}

QString DeviceTransformationDevudure::toolTip()
{
    // The units are decoded as UTF-8 because the degree sign lies outside ASCII; read as Latin-1,
    // its two bytes would show as two characters.
    auto line = [](const char *label, double value, const char *unit) {
        return toolTipLine(QLatin1String(label) + toolTipNumber(value) + QString::fromUtf8(unit));
    };
    QString text = toolTipFrame() + line("Kst: ", Kst, " W.m^-1.K^-1") + line("Dst: ", Dst, " cm")
        + line("R: ", R, " Ohm") + line("dX: ", dX, " mm");
    // KshInitial serves both cases: a starting value shown with its interval, or the fixed value.
    // With the defaults, the interval line reads "4 - 5.5 h".
    if (KshAutomatic) {
        text += line("Ksh initial: ", KshInitial, " W.mV^-1")
            + toolTipLine(QLatin1String("Ksh interval: ") + toolTipNumber(KshIntervalStart)
                          + QLatin1String(" - ") + toolTipNumber(KshIntervalStop)
                          + QLatin1String(" h"));
    } else {
        text += line("Fixed Ksh value: ", KshInitial, " W.mV^-1");
    }
    if (DelayCalculations)
        text += toolTipLine(QStringLiteral("Delayed calculations are on"));
    if (EnsureMinimumFlow)
        text += line("Minimum flow percentage: ", MinimumFlowPercentage, " %");
    // The two values are shown only while the check is on, though they keep their contents when it
    // is off.
    if (LowFlowCheck) {
        text += line("Low flow dT threshold: ", LowFlowDtThreshold, " °C")
            + line("Low flow Pin percentage: ", LowFlowPinPercentage, " %");
    }
    return text;
}
