#pragma once

#include "xml.h"
#include "xmlfields.h"
#include "xmlvalue.h"

#include <QDateTime>
#include <QString>
#include <QXmlStreamAttributes>

#include <variant>

// What one family (gateway or node commands) knows of each of its kinds: one
// entry of the family's kind table, which is the only list of kinds.
template<class Command>
struct CommandKindInfo
{
    int type;
    const char *element; // also the class name
    const char *name;    // as the command table and the add dialog show it
    Command *(*create)(QDateTime const &dateTime, int deviceId);
    // The tool tip of the name cell; empty for kinds without details.
    QString (*detail)(Command const &command);
    // Whether a service element carries DateTime, DeviceId, Status and every
    // extra attribute of the kind.
    bool (*replyComplete)(QXmlStreamAttributes const &attributes);
    // Status and extras from a service element, texts as the reader delivers
    // them; the command must be of this kind.
    void (*readReply)(Command &command, QXmlStreamAttributes const &attributes);
    // The body that queues a new command with the record's extras.
    QString (*addBody)(Command const &command);
    bool (*equal)(Command const &a, Command const &b);
};

// The shape of every kind: the common attributes DateTime, DeviceId and
// Status, then the kind's own extras (Derived::extraFields()), written as one
// element with an explicit end tag and read back from it.
template<class Derived, class Base, int Code>
class CommandKind : public Base
{
public:
    static constexpr int Code_ = Code;

    CommandKind() { this->Type = typename Base::Kind(Code); }
    CommandKind(QDateTime dateTime, int deviceId)
        : Base(std::move(dateTime), deviceId)
    {
        this->Type = typename Base::Kind(Code);
    }
    ~CommandKind() override = default;

    static XmlFields<Derived> const &fields()
    {
        static const XmlFields<Derived> table = [] {
            XmlFields<Derived> all(Base::commonFields());
            for (auto const &field : Derived::extraFields().fields())
                all.append(field);
            return all;
        }();
        return table;
    }

    static const char *element() { return Base::kind(Code)->element; }

    QString stream() override
    {
        return fields().line(element(), derived()).close();
    }

    bool parseElement(QString name, QXmlStreamAttributes attributes) override
    {
        if (name == QLatin1String(element()))
            fields().read(attributes, derived());
        return true;
    }

    bool operator==(Derived const &other) const { return sameFields(derived(), other); }
    bool operator!=(Derived const &other) const { return !(*this == other); }

    // Kind-table helpers, instantiated per kind.
    static Base *create(QDateTime const &dateTime, int deviceId)
    {
        return new Derived(dateTime, deviceId);
    }

    static bool replyComplete(QXmlStreamAttributes const &attributes)
    {
        for (auto const &field : fields().fields())
            if (!attributes.hasAttribute(QLatin1String(field.name)))
                return false;
        return true;
    }

    static void readReply(Base &command, QXmlStreamAttributes const &attributes)
    {
        Derived &record = static_cast<Derived &>(command);
        XmlValue::read(attributes, "Status", record.Status);
        for (auto const &field : Derived::extraFields().fields())
            std::visit([&](auto member) { readRaw(attributes, field.name, record.*member); },
                       field.member);
    }

    static QString addBody(Base const &command)
    {
        XmlLine line(element());
        Derived::extraFields().write(line, static_cast<Derived const &>(command));
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>") + line.open()
             + line.end();
    }

    static bool equal(Base const &a, Base const &b)
    {
        return a.Type == b.Type
            && sameFields(static_cast<Derived const &>(a), static_cast<Derived const &>(b));
    }

private:
    Derived &derived() { return static_cast<Derived &>(*this); }
    Derived const &derived() const { return static_cast<Derived const &>(*this); }

    static bool sameFields(Derived const &a, Derived const &b)
    {
        if (a.Type != b.Type)
            return false;
        for (auto const &field : fields().fields()) {
            bool same = true;
            std::visit([&](auto member) { same = a.*member == b.*member; }, field.member);
            if (!same)
                return false;
        }
        return true;
    }

    template<class T>
    static void readRaw(QXmlStreamAttributes const &attributes, const char *name, T &field)
    {
        QLatin1String const key(name);
        if (!attributes.hasAttribute(key))
            return;
        if constexpr (std::is_same<T, QString>::value)
            field = attributes.value(key).toString();
        else if constexpr (std::is_same<T, int>::value)
            field = XmlValue::toInt(attributes.value(key));
    }
};

// One kind-table entry from the kind's class.
template<class Kind, class Command>
constexpr CommandKindInfo<Command> commandKindInfo(const char *element, const char *name,
                                                   QString (*detail)(Command const &))
{
    return {Kind::Code_, element, name, &Kind::create, detail, &Kind::replyComplete,
            &Kind::readReply, &Kind::addBody, &Kind::equal};
}
