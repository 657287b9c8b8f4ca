#pragma once

#include "setupmodelsimulationentries.h"
#include "setupslist.h"

// The solver settings of a setup model and its entries, one per quantity.
// The algebraic-variable entries are built from the catalogue by the main
// window; they are never written and survive a re-read of this element.
class SetupModelSimulation : public Xml
{
public:
    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    static XmlFields<SetupModelSimulation> const &fields();

    // By the catalogue id of the quantity; the entry itself, to fill its series.
    SetupModelSimulationParameter *parameterWithId(int parameterId);
    SetupModelSimulationDataVariable *dataVariableWithId(int dataVariableId);
    SetupModelSimulationAlgebraicVariable *algebraicVariableWithId(int algebraicVariableId);
    SetupModelSimulationDerivedVariable *derivedVariableWithId(int derivedVariableId);

    int SetupModelId = -1;
    double OutputInterval = 0.1;
    int Solver = 0;
    double AlgebraicStepSize = 0.1;
    double EulerStepSize = 0.1;
    double FourthOrderFixedStepSize = 0.1;
    double FourthOrderVariableAccuracy = 1e-6;
    double FourthOrderVariableMaxStepSize = 0.01;
    double CvodeRelativeAccuracy = 1e-6;
    double CvodeAbsoluteAccuracy = 1e-12;
    bool CvodeStiffProblem = false;
    bool CvodeFixStepSize = false;
    double CvodeStepSize = 0.1;
    XmlEntryList<SetupModelSimulationParameter> parameters;
    XmlEntryList<SetupModelSimulationDataVariable> dataVariables;
    XmlEntryList<SetupModelSimulationAlgebraicVariable> algebraicVariables;
    XmlEntryList<SetupModelSimulationDerivedVariable> derivedVariables;
};
