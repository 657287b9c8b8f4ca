/*
 * Implements the part of an integration record that all kinds share: its field table, comparison,
 * kind name and opening XML tag. Reading and writing both go through fields(), so the two agree on
 * attribute names.
 */
#include "integration.h"

#include "integrationkinds.h"

Integration::Integration(int id, QString name) : Id(id), Name(std::move(name)) {}

// The strings are the attribute names in the XML, and renaming one stops stored values from being
// read. A new member belongs here and in operator==, which lists the fields by hand.
XmlFields<Integration> const &Integration::fields()
{
    static const XmlFields<Integration> table{
        {"Id", &Integration::Id},
        {"Name", &Integration::Name},
        {"Description", &Integration::Description},
        {"Enabled", &Integration::Enabled},
        {"Type", &Integration::Type},
        {"TriggerInterval", &Integration::TriggerInterval},
        {"LastTriggered", &Integration::LastTriggered},
    };
    return table;
}

bool Integration::operator==(Integration const &other) const
{
    return Id == other.Id && Name == other.Name && Description == other.Description && Enabled == other.Enabled
        && Type == other.Type && TriggerInterval == other.TriggerInterval && LastTriggered == other.LastTriggered;
}

// A Type without a registered kind gives "Unknown" instead of failing.
QString Integration::typeName() const
{
    IntegrationKindInfo const *kind = integrationKindInfo(Type);
    return kind ? QString::fromLatin1(kind->typeName) : QStringLiteral("Unknown");
}

QStringList Integration::typeNames()
{
    QStringList names;
    for (IntegrationKindInfo const &kind : integrationKindInfos())
        names.append(QString::fromLatin1(kind.typeName));
    return names;
}

QString Integration::stream()
{
    return fields().line("Integration", *this).open() + QLatin1Char('\n');
}

// Other elements are ignored, yet still return true.
bool Integration::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name == QLatin1String("Integration"))
        fields().read(attributes, *this);
    return true;
}
