#pragma once

#include "modelvariable.h"
#include "setupslist.h"

// A plant model of the service's catalogue with its quantities, one list per
// kind, each written inside its own wrapper. A variable element lands in the
// list of its kind whatever wrapper it stands in.
class Model : public Xml
{
public:
    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    static XmlFields<Model> const &fields();

    ModelParameter *parameterWithId(int id) { return parameters.withId(id); }
    ModelAlgebraicVariable *algebraicVariableWithId(int id) { return algebraicVariables.withId(id); }
    ModelDerivedVariable *derivedVariableWithId(int id) { return derivedVariables.withId(id); }

    int Id = 0;
    QString Name;
    int Version = 1;
    QString Description;
    XmlEntryList<ModelIndependentVariable> independentVariables;
    XmlEntryList<ModelParameter> parameters;
    XmlEntryList<ModelDataVariable> dataVariables;
    XmlEntryList<ModelAlgebraicVariable> algebraicVariables;
    XmlEntryList<ModelDerivedVariable> derivedVariables;
};

// The catalogue, keyed by Id: a model whose Id is held is not stored again,
// and a parsed one with a held Id is dropped (the held one stays as it was).
class Models : public WholeRecordList<Models, Model, XmlNoKey>
{
public:
    static constexpr const char *listElement = "Models";
    static constexpr const char *recordElement = "Model";
    static constexpr XmlListMatch match = XmlListMatch::IdOnly;

    Models() = default;
    Models(Models const &) = delete;
    Models &operator=(Models const &) = delete;

    Model *addParsed(QXmlStreamAttributes const &) { return nullptr; }
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;

    Model *model(int position) { return item(position); }
    Model *modelWithId(int id) { return withId(id); }
    Model *modelWithNameAndVersion(QString const &name, int version)
    {
        return firstWhere([&](Model const &m) { return m.Name == name && m.Version == version; });
    }
};
