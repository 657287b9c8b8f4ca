#include "model.h"

QString Model::stream()
{
    QString text = XmlLine("Model")
                       .add("Id", Id)
                       .add("Name", Name)
                       .add("Version", Version)
                       .add("Description", Description)
                       .open();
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
        using XmlValue::read;
        read(attributes, "Id", Id);
        read(attributes, "Name", Name);
        read(attributes, "Version", Version);
        read(attributes, "Description", Description);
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
