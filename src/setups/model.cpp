/*
 * Writes a plant model as a nested element and reads it back through the same attribute table. On
 * reading, the catalogue passes each parsed model to add, while the model itself fills its
 * attributes or offers the element to its five variable lists in turn.
 */
#include "model.h"

XmlFields<Model> const &Model::fields()
{
    using R = Model;
    static const XmlFields<R> table{
        {"Id", &R::Id},
        {"Name", &R::Name},
        {"Version", &R::Version},
        {"Description", &R::Description},
    };
    return table;
}

QString Model::stream()
{
    // The tag stays open because the five lists are written inside it; the literal end tag below
    // must match this element name.
    QString text = fields().line("Model", *this).open();
    text += QLatin1Char('\n');
    const QString indent = QStringLiteral("  ");
    text += independentVariables.streamIndented(indent);
    text += parameters.streamIndented(indent);
    text += dataVariables.streamIndented(indent);
    text += algebraicVariables.streamIndented(indent);
    text += derivedVariables.streamIndented(indent);
    text += QLatin1String("</Model>\n");
    return text;
}

bool Model::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name == QLatin1String("Model")) {
        fields().read(attributes, *this);
        return true;
    }
    (void)(independentVariables.readFrom(*this, name) || parameters.readFrom(*this, name)
        || dataVariables.readFrom(*this, name) || algebraicVariables.readFrom(*this, name)
        || derivedVariables.readFrom(*this, name));
    return true;
}

bool Models::parseElement(QString name, QXmlStreamAttributes)
{
    if (name == QLatin1String(recordElement))
        parseFresh(name, [this](Model const &model) { add(model); });
    return true;
}
