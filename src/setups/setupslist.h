#pragma once

#include "xmllist.h"

#include <memory>
#include <type_traits>
#include <utility>

// A plural list that never keeps a record whose element broke off: when the
// reply ends inside a record element, a record appended for that element is
// dropped again, so no half-read record with a default id is taken for a real
// one later. A record that was already held and matched the element keeps
// its values.
template<class Derived, class Record, class Key = QString>
class WholeRecordList : public XmlList<Derived, Record, Key>
{
public:
    static constexpr bool dropsCutRecords = true;

protected:
    // For lists that parse a fresh record before they add it: read in the
    // steps of a stepped read, and added only when read whole.
    template<class Add>
    void parseFresh(QString const &name, Add add)
    {
        this->parseOwnedChild(std::make_unique<Record>(), name, [add](std::unique_ptr<Record> record, bool whole) {
            if (whole)
                add(*record);
        });
    }
};

// The entries that a record owns in one of its lists, written inside a
// wrapper element named by the entry class (wrapperElement). Entries are
// appended with no key; copies never share storage, so pointers into one
// record's entries (the value caches that the data views fill) are never
// moved by a change to a copy.
template<class Record>
class XmlEntryList : public XmlList<XmlEntryList<Record>, Record, XmlNoKey>
{
    template<class R, class = void>
    struct HasId : std::false_type
    {
    };
    template<class R>
    struct HasId<R, std::void_t<decltype(std::declval<R const &>().Id)>> : std::true_type
    {
    };

public:
    static constexpr const char *listElement = Record::wrapperElement;
    static constexpr const char *recordElement = Record::element;
    static constexpr XmlListMatch match = XmlListMatch::Append;

    static int idOf(Record const &record)
    {
        if constexpr (HasId<Record>::value)
            return record.Id;
        else {
            Q_UNUSED(record)
            return -1;
        }
    }
    Record *addParsed(QXmlStreamAttributes const &) { return this->add(Record()); }

    // When the owner's reader stands on an entry of this list's kind: reads
    // it into a fresh entry and appends it, unless its text broke off.
    // Returns whether the element was of this kind.
    bool readFrom(Xml &owner, QString const &name)
    {
        if (name != QLatin1String(Record::element))
            return false;
        // In the steps of the owner's stepped read.
        owner.parseOwnedChild(std::make_unique<Record>(), name, [this](std::unique_ptr<Record> record, bool whole) {
            if (whole)
                this->add(*record);
        });
        return true;
    }
};
