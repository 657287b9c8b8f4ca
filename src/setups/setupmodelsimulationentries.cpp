/*
 * Ties the data members of the four simulation entry classes to the names they carry in XML. The
 * classes share one pattern: fields() builds a constant table on its first call, keeps it as a
 * function-local static and returns a reference, so later calls cost nothing and the reference
 * stays good until the program ends.
 */
#include "setupmodelsimulationentries.h"

XmlFields<SetupModelSimulationParameter> const &SetupModelSimulationParameter::fields()
{
    using R = SetupModelSimulationParameter;
    // The rows hold pointers to members, not values, so one table serves all objects of the class.
    static const XmlFields<R> table{
        {"SetupModelId", &R::SetupModelId},
        {"ParameterId", &R::ParameterId},
        {"Value", &R::Value},
    };
    return table;
}

XmlFields<SetupModelSimulationDerivedVariable> const &SetupModelSimulationDerivedVariable::fields()
{
    using R = SetupModelSimulationDerivedVariable;
    static const XmlFields<R> table{
        {"SetupModelId", &R::SetupModelId},
        {"DerivedVariableId", &R::DerivedVariableId},
        {"InitialValue", &R::InitialValue},
    };
    return table;
}

XmlFields<SetupModelSimulationAlgebraicVariable> const &SetupModelSimulationAlgebraicVariable::fields()
{
    using R = SetupModelSimulationAlgebraicVariable;
    static const XmlFields<R> table{
        {"SetupModelId", &R::SetupModelId},
        {"AlgebraicVariableId", &R::AlgebraicVariableId},
    };
    return table;
}

// All seven members have a row here. A member added to the class needs its own row, as nothing
// checks the two against each other when compiling.
XmlFields<SetupModelSimulationDataVariable> const &SetupModelSimulationDataVariable::fields()
{
    using R = SetupModelSimulationDataVariable;
    static const XmlFields<R> table{
        {"SetupModelId", &R::SetupModelId},
        {"DataVariableId", &R::DataVariableId},
        {"DeviceId", &R::DeviceId},
        {"Type", &R::Type},
        {"DeviceChannelId", &R::DeviceChannelId},
        {"DeviceTransformationId", &R::DeviceTransformationId},
        {"DeviceTransformationChannelId", &R::DeviceTransformationChannelId},
    };
    return table;
}
