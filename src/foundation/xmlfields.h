#pragma once

#include "xmlvalue.h"

#include <QDateTime>
#include <QString>
#include <QXmlStreamAttributes>

#include <initializer_list>
#include <type_traits>
#include <variant>
#include <vector>

// A record's attributes in their fixed order, each with the member that holds
// it: one table serves both writing and reading, so a record always reads
// every attribute that it writes and nothing more. A table is built once per
// class (a function-local static) and applied to any instance.
//
// A derived class starts its table from a base class's: member pointers of
// the base convert to the derived class, so the base's attributes come first
// and the derived class only lists its own.
template<class Record>
class XmlFields
{
public:
    using Member = std::variant<int Record::*, qint64 Record::*, double Record::*, bool Record::*,
                                QString Record::*, QDateTime Record::*>;
    struct Field
    {
        const char *name;
        Member member;
    };

    XmlFields() = default;
    XmlFields(std::initializer_list<Field> fields) : m_fields(fields) {}
    // The base class's attributes, then `own`.
    template<class Base>
    explicit XmlFields(XmlFields<Base> const &base, std::initializer_list<Field> own = {})
    {
        append(base);
        m_fields.insert(m_fields.end(), own.begin(), own.end());
    }

    XmlFields &append(Field const &field)
    {
        m_fields.push_back(field);
        return *this;
    }
    template<class Base>
    XmlFields &append(XmlFields<Base> const &base)
    {
        static_assert(std::is_base_of<Base, Record>::value, "the fields of a base class only");
        for (auto const &field : base.fields())
            std::visit([&](auto member) { m_fields.push_back({field.name, toRecord(member)}); },
                       field.member);
        return *this;
    }

    std::vector<Field> const &fields() const { return m_fields; }

    // Adds every attribute, in order, to a line already begun.
    void write(XmlLine &line, Record const &record) const
    {
        for (Field const &field : m_fields)
            std::visit([&](auto member) { line.add(field.name, record.*member); }, field.member);
    }

    // The element's start tag with every attribute; the caller ends it.
    XmlLine line(const char *element, Record const &record) const
    {
        XmlLine line(element);
        write(line, record);
        return line;
    }

    // Sets each field whose attribute is present; absent ones stay as they are.
    void read(QXmlStreamAttributes const &attributes, Record &record) const
    {
        for (Field const &field : m_fields)
            std::visit([&](auto member) { XmlValue::read(attributes, field.name, record.*member); },
                       field.member);
    }

private:
    template<class T, class Base>
    static Member toRecord(T Base::*member)
    {
        return static_cast<T Record::*>(member);
    }

    std::vector<Field> m_fields;
};
