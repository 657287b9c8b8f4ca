#pragma once

#include "setupmodelcalibrationentries.h"
#include "setupslist.h"

// What the service needs to calibrate a setup model, and the series of the
// calibration's objective values (filled by the data views, never written).
class SetupModelCalibration : public Xml
{
public:
    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    static XmlFields<SetupModelCalibration> const &fields();

    // By the entry's own Id, not by VariableId.
    SetupModelCalibrationOptimizerVariable *optimizerVariableWithId(int id)
    {
        return optimizerVariables.withId(id);
    }

    int SetupModelId = -1;
    double StartHour = 0;
    double Period = 1;
    double WindowSize = 2;
    XmlEntryList<SetupModelCalibrationOptimizerVariable> optimizerVariables;
    DataContainer objectiveValues;
    XmlEntryList<SetupModelCalibrationObjectiveVariable> objectiveVariables;
};
