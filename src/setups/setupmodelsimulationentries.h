#pragma once

#include "datacontainer.h"
#include "fieldrecord.h"

// The entries of a setup model's simulation settings, one per model quantity.
// They have no id of their own: each names its catalogue quantity. The value
// series of the DataContainer base is filled by the data views and never
// travels in the XML.

class SetupModelSimulationParameter : public DataContainer,
                                      public FieldRecord<SetupModelSimulationParameter>
{
public:
    static constexpr const char *element = "SetupModelSimulationParameter";
    static constexpr const char *wrapperElement = "SetupModelSimulationParameters";
    static XmlFields<SetupModelSimulationParameter> const &fields();

    int SetupModelId = -1;
    int ParameterId = -1; // ModelParameter::Id
    double Value = 0;
};

class SetupModelSimulationDerivedVariable : public DataContainer,
                                            public FieldRecord<SetupModelSimulationDerivedVariable>
{
public:
    static constexpr const char *element = "SetupModelSimulationDerivedVariable";
    static constexpr const char *wrapperElement = "SetupModelSimulationDerivedVariables";
    static XmlFields<SetupModelSimulationDerivedVariable> const &fields();

    int SetupModelId = -1;
    int DerivedVariableId = -1; // ModelDerivedVariable::Id
    double InitialValue = 0;
};

// Built by the main window from the catalogue, never read from or written into
// the simulation element.
class SetupModelSimulationAlgebraicVariable : public DataContainer,
                                              public FieldRecord<SetupModelSimulationAlgebraicVariable>
{
public:
    static constexpr const char *element = "SetupModelSimulationAlgebraicVariable";
    static constexpr const char *wrapperElement = "SetupModelSimulationAlgebraicVariables";
    static XmlFields<SetupModelSimulationAlgebraicVariable> const &fields();

    int SetupModelId = -1;
    int AlgebraicVariableId = -1; // ModelAlgebraicVariable::Id
};

// Which device channel or derived channel feeds one data input of the model.
class SetupModelSimulationDataVariable : public FieldRecord<SetupModelSimulationDataVariable>
{
public:
    static constexpr const char *element = "SetupModelSimulationDataVariable";
    static constexpr const char *wrapperElement = "SetupModelSimulationDataVariables";
    static XmlFields<SetupModelSimulationDataVariable> const &fields();

    int SetupModelId = -1;
    int DataVariableId = -1; // ModelDataVariable::Id
    int DeviceId = -1;
    int Type = 0; // source-kind code, the service's
    int DeviceChannelId = -1;
    int DeviceTransformationId = -1;
    int DeviceTransformationChannelId = -1;
};
