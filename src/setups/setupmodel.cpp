#include "setupmodel.h"

QString SetupModel::stream()
{
    QString text = XmlLine("SetupModel")
                       .add("Id", Id)
                       .add("SetupId", SetupId)
                       .add("ModelId", ModelId)
                       .add("Name", Name)
                       .add("Description", Description)
                       .add("StartDateTime", StartDateTime)
                       .add("StopDateTime", StopDateTime)
                       .add("CalculateSimulation", CalculateSimulation)
                       .add("CalculateCalibration", CalculateCalibration)
                       .open();
    text += QLatin1Char('\n');
    const QString indent = QStringLiteral("  ");
    text += simulation.streamIndented(indent);
    text += calibration.streamIndented(indent);
    text += QLatin1String("</SetupModel>\n");
    return text;
}

namespace {
// Reads the child into fresh settings and hands them over only when its
// text was read whole.
template<class Settings>
void replaceFromChild(Xml &owner, QString const &name, Settings &held)
{
    Settings fresh;
    QIODevice *device = owner.extract(name);
    if (device && fresh.parse(device))
        held = fresh;
}
} // namespace

bool SetupModel::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name == QLatin1String("SetupModel")) {
        using XmlValue::read;
        read(attributes, "Id", Id);
        read(attributes, "SetupId", SetupId);
        read(attributes, "ModelId", ModelId);
        read(attributes, "Name", Name);
        read(attributes, "Description", Description);
        read(attributes, "StartDateTime", StartDateTime);
        read(attributes, "StopDateTime", StopDateTime);
        read(attributes, "CalculateSimulation", CalculateSimulation);
        read(attributes, "CalculateCalibration", CalculateCalibration);
    } else if (name == QLatin1String("SetupModelSimulation")) {
        replaceFromChild(*this, name, simulation);
    } else if (name == QLatin1String("SetupModelCalibration")) {
        replaceFromChild(*this, name, calibration);
    }
    return true;
}
