#pragma once

#include "xml.h"
#include "xmlvalue.h"

// The shape shared by the five kinds of model quantity in the catalogue:
// a self-closing element with Id, ModelId, Name, for two kinds a default
// value, and Unit. The record names its fields and tells this template its
// element name and, when it has one, its default-value attribute and field.
template<typename Record>
class ModelVariable : public Xml
{
public:
    QString stream() override
    {
        Record &r = self();
        XmlLine line(Record::element);
        line.add("Id", r.Id).add("ModelId", r.ModelId).add("Name", r.Name);
        if constexpr (Record::extraAttribute != nullptr)
            line.add(Record::extraAttribute, Record::extra(r));
        return line.add("Unit", r.Unit).selfClose();
    }

    bool parseElement(QString name, QXmlStreamAttributes attributes) override
    {
        if (name != QLatin1String(Record::element))
            return true;
        using XmlValue::read;
        Record &r = self();
        read(attributes, "Id", r.Id);
        read(attributes, "ModelId", r.ModelId);
        read(attributes, "Name", r.Name);
        if constexpr (Record::extraAttribute != nullptr)
            read(attributes, Record::extraAttribute, Record::extra(r));
        read(attributes, "Unit", r.Unit);
        return true;
    }

protected:
    ModelVariable() = default;

private:
    Record &self() { return static_cast<Record &>(*this); }
};

class ModelIndependentVariable : public ModelVariable<ModelIndependentVariable>
{
public:
    int Id = 0;
    int ModelId = 0;
    QString Name;
    QString Unit;

    static constexpr const char *element = "ModelIndependentVariable";
    static constexpr const char *wrapperElement = "ModelIndependentVariables";
    static constexpr const char *extraAttribute = nullptr;
};

class ModelParameter : public ModelVariable<ModelParameter>
{
public:
    int Id = 0;
    int ModelId = 0;
    QString Name;
    double DefaultValue = 0;
    QString Unit;

    static constexpr const char *element = "ModelParameter";
    static constexpr const char *wrapperElement = "ModelParameters";
    static constexpr const char *extraAttribute = "DefaultValue";
    static double &extra(ModelParameter &r) { return r.DefaultValue; }
};

class ModelDataVariable : public ModelVariable<ModelDataVariable>
{
public:
    int Id = 0;
    int ModelId = 0;
    QString Name;
    QString Unit;

    static constexpr const char *element = "ModelDataVariable";
    static constexpr const char *wrapperElement = "ModelDataVariables";
    static constexpr const char *extraAttribute = nullptr;
};

class ModelAlgebraicVariable : public ModelVariable<ModelAlgebraicVariable>
{
public:
    int Id = 0;
    int ModelId = 0;
    QString Name;
    QString Unit;

    static constexpr const char *element = "ModelAlgebraicVariable";
    static constexpr const char *wrapperElement = "ModelAlgebraicVariables";
    static constexpr const char *extraAttribute = nullptr;
};

class ModelDerivedVariable : public ModelVariable<ModelDerivedVariable>
{
public:
    int Id = 0;
    int ModelId = 0;
    QString Name;
    double DefaultInitialValue = 0;
    QString Unit;

    static constexpr const char *element = "ModelDerivedVariable";
    static constexpr const char *wrapperElement = "ModelDerivedVariables";
    static constexpr const char *extraAttribute = "DefaultInitialValue";
    static double &extra(ModelDerivedVariable &r) { return r.DefaultInitialValue; }
};
