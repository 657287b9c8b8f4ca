#pragma once

#include "xml.h"
#include "xmlfields.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// What every integration kind shares: identity, the on/off switch, the kind
// number and the run schedule. stream() writes only the opening tag of the
// integration element; each kind completes it.
class Integration : public Xml
{
public:
    Integration() = default;
    Integration(int id, QString name);
    ~Integration() override = default;

    bool operator==(Integration const &other) const;
    bool operator!=(Integration const &other) const { return !(*this == other); }

    QString typeName() const;
    // Position in the list is the Type number.
    static QStringList typeNames();

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;

    int Id = 0;
    QString Name;
    QString Description;
    bool Enabled = false;
    int Type = 0;
    int TriggerInterval = 300;
    QDateTime LastTriggered;

    static XmlFields<Integration> const &fields();
};

// The common frame of the kinds: the kind's own element (one line, its
// attributes from Kind::fields()) and its element table, which travels
// apart from the record and is never written by it.
template<class Kind, class Table, int KindType>
class IntegrationKind : public Integration
{
public:
    static constexpr int kindType = KindType;

    Table elements;

    QString stream() override
    {
        Kind const &self = static_cast<Kind const &>(*this);
        return Integration::stream() + Kind::kindFields().line(Kind::element, self).close()
            + QStringLiteral("</Integration>\n");
    }

    bool parseElement(QString name, QXmlStreamAttributes attributes) override
    {
        if (name == QLatin1String("Integration"))
            Integration::parseElement(name, attributes);
        if (name == QLatin1String(Kind::element))
            Kind::kindFields().read(attributes, static_cast<Kind &>(*this));
        if (name == QLatin1String(Table::listElement)) {
            // The rows are read by the table from its own copy of the block.
            // The copy and the table's reader go once it is read: the table
            // lives as long as the record, and a large one would keep both.
            if (QIODevice *device = extract(name))
                elements.parse(device);
            elements.Xml::clear();
            buffer.reset();
        }
        return true;
    }

protected:
    IntegrationKind() { Type = KindType; }
    IntegrationKind(int id, QString name) : Integration(id, std::move(name)) { Type = KindType; }
};
