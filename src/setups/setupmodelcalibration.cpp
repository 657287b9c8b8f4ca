#include "setupmodelcalibration.h"

QString SetupModelCalibration::stream()
{
    QString text = XmlLine("SetupModelCalibration")
                       .add("SetupModelId", SetupModelId)
                       .add("StartHour", StartHour)
                       .add("Period", Period)
                       .add("WindowSize", WindowSize)
                       .open();
    text += QLatin1Char('\n');
    const QString indent = QStringLiteral("  ");
    text += optimizerVariables.streamIndented(indent);
    text += objectiveVariables.streamIndented(indent);
    text += QLatin1String("</SetupModelCalibration>\n");
    return text;
}

bool SetupModelCalibration::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name == QLatin1String("SetupModelCalibration")) {
        using XmlValue::read;
        read(attributes, "SetupModelId", SetupModelId);
        read(attributes, "StartHour", StartHour);
        read(attributes, "Period", Period);
        read(attributes, "WindowSize", WindowSize);
        optimizerVariables.clear();
        objectiveVariables.clear();
        return true;
    }
    (void)(optimizerVariables.readFrom(*this, name) || objectiveVariables.readFrom(*this, name));
    return true;
}
