#pragma once

#include "datacontainer.h"
#include "fieldrecord.h"

// A variable that the calibration adjusts; its DataContainer base holds the
// calibrated values over time, which never travel in the XML.
class SetupModelCalibrationOptimizerVariable : public DataContainer,
                                               public FieldRecord<SetupModelCalibrationOptimizerVariable>
{
public:
    static constexpr const char *element = "SetupModelCalibrationOptimizerVariable";
    static constexpr const char *wrapperElement = "SetupModelCalibrationOptimizerVariables";
    static XmlFields<SetupModelCalibrationOptimizerVariable> const &fields();

    int Id = -1;
    int SetupModelId = -1;
    int VariableType = 0; // 0: ModelParameter, 1: ModelDerivedVariable
    int VariableId = -1;
    double Minimum = 0;
    double Maximum = 1;
    double InitialValue = 0.5;
};

// A model variable compared with a measured device channel or derived channel.
class SetupModelCalibrationObjectiveVariable : public FieldRecord<SetupModelCalibrationObjectiveVariable>
{
public:
    static constexpr const char *element = "SetupModelCalibrationObjectiveVariable";
    static constexpr const char *wrapperElement = "SetupModelCalibrationObjectiveVariables";
    static XmlFields<SetupModelCalibrationObjectiveVariable> const &fields();

    int Id = -1;
    int SetupModelId = -1;
    int VariableType = 0; // the service's code, passed on
    int VariableId = -1;
    double StdDev = 1;
    int DeviceId = -1;
    int Type = 0; // the service's code, passed on
    int DeviceChannelId = -1;
    int DeviceTransformationId = -1;
    int DeviceTransformationChannelId = -1;
};
