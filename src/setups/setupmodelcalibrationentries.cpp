#include "setupmodelcalibrationentries.h"

#include "xmlvalue.h"

using XmlValue::read;

QString SetupModelCalibrationOptimizerVariable::stream()
{
    return XmlLine(element)
        .add("Id", Id)
        .add("SetupModelId", SetupModelId)
        .add("VariableType", VariableType)
        .add("VariableId", VariableId)
        .add("Minimum", Minimum)
        .add("Maximum", Maximum)
        .add("InitialValue", InitialValue)
        .close();
}

bool SetupModelCalibrationOptimizerVariable::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name == QLatin1String(element)) {
        read(attributes, "Id", Id);
        read(attributes, "SetupModelId", SetupModelId);
        read(attributes, "VariableType", VariableType);
        read(attributes, "VariableId", VariableId);
        read(attributes, "Minimum", Minimum);
        read(attributes, "Maximum", Maximum);
        read(attributes, "InitialValue", InitialValue);
    }
    return true;
}

QString SetupModelCalibrationObjectiveVariable::stream()
{
    return XmlLine(element)
        .add("Id", Id)
        .add("SetupModelId", SetupModelId)
        .add("VariableType", VariableType)
        .add("VariableId", VariableId)
        .add("StdDev", StdDev)
        .add("DeviceId", DeviceId)
        .add("Type", Type)
        .add("DeviceChannelId", DeviceChannelId)
        .add("DeviceTransformationId", DeviceTransformationId)
        .add("DeviceTransformationChannelId", DeviceTransformationChannelId)
        .close();
}

bool SetupModelCalibrationObjectiveVariable::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name == QLatin1String(element)) {
        read(attributes, "Id", Id);
        read(attributes, "SetupModelId", SetupModelId);
        read(attributes, "VariableType", VariableType);
        read(attributes, "VariableId", VariableId);
        read(attributes, "StdDev", StdDev);
        read(attributes, "DeviceId", DeviceId);
        read(attributes, "Type", Type);
        read(attributes, "DeviceChannelId", DeviceChannelId);
        read(attributes, "DeviceTransformationId", DeviceTransformationId);
        read(attributes, "DeviceTransformationChannelId", DeviceTransformationChannelId);
    }
    return true;
}
