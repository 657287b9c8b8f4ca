#include "setupmodelsimulationentries.h"

#include "xmlvalue.h"

using XmlValue::read;

QString SetupModelSimulationParameter::stream()
{
    return XmlLine(element)
        .add("SetupModelId", SetupModelId)
        .add("ParameterId", ParameterId)
        .add("Value", Value)
        .close();
}

bool SetupModelSimulationParameter::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name == QLatin1String(element)) {
        read(attributes, "SetupModelId", SetupModelId);
        read(attributes, "ParameterId", ParameterId);
        read(attributes, "Value", Value);
    }
    return true;
}

QString SetupModelSimulationDerivedVariable::stream()
{
    return XmlLine(element)
        .add("SetupModelId", SetupModelId)
        .add("DerivedVariableId", DerivedVariableId)
        .add("InitialValue", InitialValue)
        .close();
}

bool SetupModelSimulationDerivedVariable::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name == QLatin1String(element)) {
        read(attributes, "SetupModelId", SetupModelId);
        read(attributes, "DerivedVariableId", DerivedVariableId);
        read(attributes, "InitialValue", InitialValue);
    }
    return true;
}

QString SetupModelSimulationAlgebraicVariable::stream()
{
    return XmlLine(element)
        .add("SetupModelId", SetupModelId)
        .add("AlgebraicVariableId", AlgebraicVariableId)
        .close();
}

bool SetupModelSimulationAlgebraicVariable::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name == QLatin1String(element)) {
        read(attributes, "SetupModelId", SetupModelId);
        read(attributes, "AlgebraicVariableId", AlgebraicVariableId);
    }
    return true;
}

QString SetupModelSimulationDataVariable::stream()
{
    return XmlLine(element)
        .add("SetupModelId", SetupModelId)
        .add("DataVariableId", DataVariableId)
        .add("DeviceId", DeviceId)
        .add("Type", Type)
        .add("DeviceChannelId", DeviceChannelId)
        .add("DeviceTransformationId", DeviceTransformationId)
        .add("DeviceTransformationChannelId", DeviceTransformationChannelId)
        .close();
}

bool SetupModelSimulationDataVariable::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name == QLatin1String(element)) {
        read(attributes, "SetupModelId", SetupModelId);
        read(attributes, "DataVariableId", DataVariableId);
        read(attributes, "DeviceId", DeviceId);
        read(attributes, "Type", Type);
        read(attributes, "DeviceChannelId", DeviceChannelId);
        read(attributes, "DeviceTransformationId", DeviceTransformationId);
        read(attributes, "DeviceTransformationChannelId", DeviceTransformationChannelId);
    }
    return true;
}
