#include "setupmodelsimulation.h"

QString SetupModelSimulation::stream()
{
    QString text = XmlLine("SetupModelSimulation")
                       .add("SetupModelId", SetupModelId)
                       .add("OutputInterval", OutputInterval)
                       .add("Solver", Solver)
                       .add("AlgebraicStepSize", AlgebraicStepSize)
                       .add("EulerStepSize", EulerStepSize)
                       .add("FourthOrderFixedStepSize", FourthOrderFixedStepSize)
                       .add("FourthOrderVariableAccuracy", FourthOrderVariableAccuracy)
                       .add("FourthOrderVariableMaxStepSize", FourthOrderVariableMaxStepSize)
                       .add("CvodeRelativeAccuracy", CvodeRelativeAccuracy)
                       .add("CvodeAbsoluteAccuracy", CvodeAbsoluteAccuracy)
                       .add("CvodeStiffProblem", CvodeStiffProblem)
                       .add("CvodeFixStepSize", CvodeFixStepSize)
                       .add("CvodeStepSize", CvodeStepSize)
                       .open();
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
        using XmlValue::read;
        read(attributes, "SetupModelId", SetupModelId);
        read(attributes, "OutputInterval", OutputInterval);
        read(attributes, "Solver", Solver);
        read(attributes, "AlgebraicStepSize", AlgebraicStepSize);
        read(attributes, "EulerStepSize", EulerStepSize);
        read(attributes, "FourthOrderFixedStepSize", FourthOrderFixedStepSize);
        read(attributes, "FourthOrderVariableAccuracy", FourthOrderVariableAccuracy);
        read(attributes, "FourthOrderVariableMaxStepSize", FourthOrderVariableMaxStepSize);
        read(attributes, "CvodeRelativeAccuracy", CvodeRelativeAccuracy);
        read(attributes, "CvodeAbsoluteAccuracy", CvodeAbsoluteAccuracy);
        read(attributes, "CvodeStiffProblem", CvodeStiffProblem);
        read(attributes, "CvodeFixStepSize", CvodeFixStepSize);
        read(attributes, "CvodeStepSize", CvodeStepSize);
        parameters.clear();
        derivedVariables.clear();
        dataVariables.clear();
        return true;
    }
    // Entries by their own names, wherever they stand; algebraic ones never.
    (void)(parameters.readFrom(*this, name) || derivedVariables.readFrom(*this, name)
           || dataVariables.readFrom(*this, name));
    return true;
}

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
