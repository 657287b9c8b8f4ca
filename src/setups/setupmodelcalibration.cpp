/*
 * Reads and writes the calibration settings with their optimizer and objective entries. The
 * element's own start tag has to be parsed before its entries, because it empties both lists and
 * the entries then fill them again.
 */
#include "setupmodelcalibration.h"

XmlFields<SetupModelCalibration> const &SetupModelCalibration::fields()
{
    using R = SetupModelCalibration;
    static const XmlFields<R> table{
        {"SetupModelId", &R::SetupModelId},
        {"StartHour", &R::StartHour},
        {"Period", &R::Period},
        {"WindowSize", &R::WindowSize},
    };
    return table;
}

QString SetupModelCalibration::stream()
{
    QString text = fields().line("SetupModelCalibration", *this).open();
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
        fields().read(attributes, *this);
        // Without this a second read would add to the old entries: two held and two read would
        // give four. objectiveValues is not cleared.
        optimizerVariables.clear();
        objectiveVariables.clear();
        return true;
    }
    (void)(optimizerVariables.readFrom(*this, name) || objectiveVariables.readFrom(*this, name));
    return true;
}
