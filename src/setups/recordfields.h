#pragma once

#include "xml.h"
#include "xmlvalue.h"

#include <QDateTime>
#include <QString>

#include <initializer_list>
#include <variant>
#include <vector>

// A record's attributes in their fixed order, each with the field that holds
// it: one table serves both writing and reading, so a record always writes
// every attribute that it reads.
template<class Record>
class RecordFields
{
public:
    using Member = std::variant<int Record::*, double Record::*, bool Record::*, QString Record::*,
                                QDateTime Record::*>;
    struct Field
    {
        const char *name;
        Member member;
    };

    RecordFields(std::initializer_list<Field> fields) : m_fields(fields) {}
    void append(Field const &field) { m_fields.push_back(field); }

    // The element's start tag with every attribute; the caller ends it.
    XmlLine line(const char *element, Record const &record) const
    {
        XmlLine line(element);
        for (Field const &field : m_fields)
            std::visit([&](auto member) { line.add(field.name, record.*member); }, field.member);
        return line;
    }

    // Sets each field whose attribute is present.
    void read(QXmlStreamAttributes const &attributes, Record &record) const
    {
        for (Field const &field : m_fields)
            std::visit([&](auto member) { XmlValue::read(attributes, field.name, record.*member); },
                       field.member);
    }

private:
    std::vector<Field> m_fields;
};

// A record without children, written as one "<E …></E>" line (or "<E …/>"
// when self-closing) from its field table. The record gives its element name
// and a static fields() table.
template<class Record, bool SelfClosing = false>
class FieldRecord : public Xml
{
public:
    QString stream() override
    {
        const XmlLine line = Record::fields().line(Record::element, static_cast<Record const &>(*this));
        return SelfClosing ? line.selfClose() : line.close();
    }

    bool parseElement(QString name, QXmlStreamAttributes attributes) override
    {
        if (name == QLatin1String(Record::element))
            Record::fields().read(attributes, static_cast<Record &>(*this));
        return true;
    }

protected:
    FieldRecord() = default;
};
