/*
 * Reads and writes the solver settings and their entries, and finds entries by catalogue id. A
 * start tag loads the attributes and empties the three lists that travel in the XML; the entry
 * elements that follow refill them. Algebraic entries stay outside this cycle and are reached only
 * through their finder.
 */
#include "setupmodelsimulation.h"

XmlFields<SetupModelSimulation> const &SetupModelSimulation::fields()
{
    using R = SetupModelSimulation;
    // Solver options are all listed, whatever Solver is set to, so the settings of the solvers not
    // in use survive a round trip too.
    static const XmlFields<R> table{
        {"SetupModelId", &R::SetupModelId},
        {"OutputInterval", &R::OutputInterval},
        {"Solver", &R::Solver},
        {"AlgebraicStepSize", &R::AlgebraicStepSize},
        {"EulerStepSize", &R::EulerStepSize},
        {"FourthOrderFixedStepSize", &R::FourthOrderFixedStepSize},
        {"FourthOrderVariableAccuracy", &R::FourthOrderVariableAccuracy},
        {"FourthOrderVariableMaxStepSize", &R::FourthOrderVariableMaxStepSize},
        {"CvodeRelativeAccuracy", &R::CvodeRelativeAccuracy},
        {"CvodeAbsoluteAccuracy", &R::CvodeAbsoluteAccuracy},
        {"CvodeStiffProblem", &R::CvodeStiffProblem},
        {"CvodeFixStepSize", &R::CvodeFixStepSize},
        {"CvodeStepSize", &R::CvodeStepSize},
    };
    return table;
}

QString SetupModelSimulation::stream()
{
    QString text = fields().line("SetupModelSimulation", *this).open();
    text += QLatin1Char('\n');
    // The service expects this order, not the order the lists are held in.
    const QString indent = QStringLiteral("  ");
    text += parameters.streamIndented(indent);
    text += derivedVariables.streamIndented(indent);
    text += dataVariables.streamIndented(indent);
    text += QLatin1String("</SetupModelSimulation>\n");
    return text;
}

bool SetupModelSimulation::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name == QLatin1String("SetupModelSimulation")) {
        fields().read(attributes, *this);
        // The lists must be emptied before the first entry arrives, or a re-read would append to
        // the old ones. algebraicVariables is left out on purpose, as nothing in the XML could
        // fill it again.
        parameters.clear();
        derivedVariables.clear();
        dataVariables.clear();
        // Returns before the entry lists are tried, since this name is the container's own and not
        // an entry's.
        return true;
    }
    // Entries by their own names, wherever they stand; algebraic ones never.
    (void)(parameters.readFrom(*this, name) || derivedVariables.readFrom(*this, name)
           || dataVariables.readFrom(*this, name));
    return true;
}

// Matches ParameterId, the quantity's id in the catalogue, and not an id of the entry itself. The
// other three finders follow the same pattern with their own id member.
SetupModelSimulationParameter *SetupModelSimulation::parameterWithId(int parameterId)
{
    return parameters.firstWhere(
        [=](SetupModelSimulationParameter const &e) { return e.ParameterId == parameterId; });
}

SetupModelSimulationDataVariable *SetupModelSimulation::dataVariableWithId(int dataVariableId)
{
    return dataVariables.firstWhere(
        [=](SetupModelSimulationDataVariable const &e) { return e.DataVariableId == dataVariableId; });
}

// Depends on the entries having been built beforehand; parsing this element does not create them.
SetupModelSimulationAlgebraicVariable *SetupModelSimulation::algebraicVariableWithId(int algebraicVariableId)
{
    return algebraicVariables.firstWhere([=](SetupModelSimulationAlgebraicVariable const &e) {
        return e.AlgebraicVariableId == algebraicVariableId;
    });
}

SetupModelSimulationDerivedVariable *SetupModelSimulation::derivedVariableWithId(int derivedVariableId)
{
    return derivedVariables.firstWhere([=](SetupModelSimulationDerivedVariable const &e) {
        return e.DerivedVariableId == derivedVariableId;
    });
}
