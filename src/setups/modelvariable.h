/*
 * Defines the five kinds of model quantity as plain records that share their XML reading and
 * writing. Each record passes itself as the template argument, so FieldRecord can find its element
 * name and its attribute table at compile time. The kinds differ only in their names and in
 * whether they carry a default value.
 */
#pragma once

#include "fieldrecord.h"

// The shape shared by the five kinds of model quantity in the catalogue:
// a self-closing element with Id, ModelId, Name, for two kinds a default
// value, and Unit. The record names its fields and tells this template its
// element name and, when it has one, its default-value attribute and field.
template<class Record>
class ModelVariable : public FieldRecord<Record, true>
{
public:
    static XmlFields<Record> const &fields()
    {
        // The lambda runs once per record type, on the first call; later calls return the same
        // table.
        static const XmlFields<Record> table = [] {
            XmlFields<Record> t{{"Id", &Record::Id}, {"ModelId", &Record::ModelId}, {"Name", &Record::Name}};
            // For a null extraAttribute the append is discarded at compile time, so such a record
            // needs no extraMember(). Unit is appended afterwards to stay last: ModelParameter
            // gives Id, ModelId, Name, DefaultValue, Unit.
            if constexpr (Record::extraAttribute != nullptr)
                t.append({Record::extraAttribute, Record::extraMember()});
            t.append({"Unit", &Record::Unit});
            return t;
        }();
        return table;
    }

protected:
    ModelVariable() = default;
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
    // Null leaves the table with four entries: Id, ModelId, Name, Unit.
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
    // Pairs with extraAttribute: the table stores both as one entry, so they must name the same
    // quantity.
    static constexpr double ModelParameter::*extraMember() { return &ModelParameter::DefaultValue; }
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
    // Reading leaves this value as it is when the element has no DefaultInitialValue attribute, so
    // a new record keeps 0.
    double DefaultInitialValue = 0;
    QString Unit;

    static constexpr const char *element = "ModelDerivedVariable";
    static constexpr const char *wrapperElement = "ModelDerivedVariables";
    static constexpr const char *extraAttribute = "DefaultInitialValue";
    static constexpr double ModelDerivedVariable::*extraMember() { return &ModelDerivedVariable::DefaultInitialValue; }
};
