/*
 * Lists which attributes each kind of calibration entry carries and the member behind each one.
 * Both tables are function-local statics, built on the first call and shared by all entries of
 * that type, so the returned references stay valid.
 */
#include "setupmodelcalibrationentries.h"

XmlFields<SetupModelCalibrationOptimizerVariable> const &SetupModelCalibrationOptimizerVariable::fields()
{
    using R = SetupModelCalibrationOptimizerVariable;
    // The DataContainer base has no row here, which is what keeps the calibrated values out of the
    // XML.
    static const XmlFields<R> table{
        {"Id", &R::Id},
        {"SetupModelId", &R::SetupModelId},
        {"VariableType", &R::VariableType},
        {"VariableId", &R::VariableId},
        {"Minimum", &R::Minimum},
        {"Maximum", &R::Maximum},
        {"InitialValue", &R::InitialValue},
    };
    return table;
}

XmlFields<SetupModelCalibrationObjectiveVariable> const &SetupModelCalibrationObjectiveVariable::fields()
{
    using R = SetupModelCalibrationObjectiveVariable;
    static const XmlFields<R> table{
        {"Id", &R::Id},
        {"SetupModelId", &R::SetupModelId},
        {"VariableType", &R::VariableType},
        {"VariableId", &R::VariableId},
        {"StdDev", &R::StdDev},
        {"DeviceId", &R::DeviceId},
        {"Type", &R::Type},
        {"DeviceChannelId", &R::DeviceChannelId},
        {"DeviceTransformationId", &R::DeviceTransformationId},
        {"DeviceTransformationChannelId", &R::DeviceTransformationChannelId},
    };
    return table;
}
