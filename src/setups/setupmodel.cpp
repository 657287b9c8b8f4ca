/*
 * Reads and writes a setup model together with its two nested settings blocks. The model's own
 * attributes go through the field table, while simulation and calibration write themselves and are
 * parsed as children of their own. Each child is read into a separate object first, so the held
 * settings change only on success.
 */
#include "setupmodel.h"

XmlFields<SetupModel> const &SetupModel::fields()
{
    using R = SetupModel;
    static const XmlFields<R> table{
        {"Id", &R::Id},
        {"SetupId", &R::SetupId},
        {"ModelId", &R::ModelId},
        {"Name", &R::Name},
        {"Description", &R::Description},
        {"StartDateTime", &R::StartDateTime},
        {"StopDateTime", &R::StopDateTime},
        {"CalculateSimulation", &R::CalculateSimulation},
        {"CalculateCalibration", &R::CalculateCalibration},
    };
    return table;
}

QString SetupModel::stream()
{
    QString text = fields().line("SetupModel", *this).open();
    text += QLatin1Char('\n');
    const QString indent = QStringLiteral("  ");
    text += simulation.streamIndented(indent);
    text += calibration.streamIndented(indent);
    text += QLatin1String("</SetupModel>\n");
    return text;
}

namespace {
// Reads the child into fresh settings (in the steps of a stepped read) and
// hands them over only when its text was read whole.
template<class Settings>
void replaceFromChild(Xml &owner, QString const &name, Settings &held)
{
    // The callback keeps a reference to held, a member of owner, so the owner must stay alive and
    // in place until the child has been read.
    owner.parseOwnedChild(std::make_unique<Settings>(), name, [&held](std::unique_ptr<Settings> fresh, bool whole) {
        if (whole)
            held = *fresh;
    });
}
} // namespace

bool SetupModel::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name == QLatin1String("SetupModel")) {
        // Only attributes are read here; simulation and calibration keep their contents until a
        // child element of theirs arrives.
        fields().read(attributes, *this);
    } else if (name == QLatin1String("SetupModelSimulation")) {
        replaceFromChild(*this, name, simulation);
    } else if (name == QLatin1String("SetupModelCalibration")) {
        replaceFromChild(*this, name, calibration);
    }
    return true;
}
