/*
 * Keeps memberships under two identities. The pair of setup id and member id is the list key, used
 * when adding and in the member-id finders; the pair of setup id and name serves index(), remove()
 * and equality. Derived classes publish the protected finders under names of their own.
 */
#pragma once

#include "setupslist.h"

#include <QPair>

// The list shape shared by SetupDevices and SetupPlants. A member is held at
// most once per setup: add() matches the setup and member id first, then the
// Id. Equality pairs records by setup and name instead.
template<class Derived, class Record>
class SetupMemberships : public WholeRecordList<Derived, Record, QPair<int, int>>
{
    using Base = WholeRecordList<Derived, Record, QPair<int, int>>;

public:
    static constexpr const char *recordElement = Record::element;
    static constexpr XmlListMatch match = XmlListMatch::KeyThenId;
    // Records read attributes only (their "AlsoIn" children by name).
    static constexpr bool flatRecords = true;
    // Device 12 in setup 3 has the key (3, 12). The order must match the pairs built in add() and
    // in the member-id finders, since both halves are ints and a swap would go unnoticed.
    static QPair<int, int> keyOf(Record const &r) { return qMakePair(r.SetupId, r.*Record::memberIdField()); }

    Record *addParsed(QXmlStreamAttributes const &a)
    {
        // The key has to be known before the record is added, so these four attributes are read
        // here, ahead of the element's own parse.
        return add(XmlValue::toInt(a.value(QLatin1String("Id"))),
                   XmlValue::toInt(a.value(QLatin1String("SetupId"))),
                   XmlValue::toInt(a.value(QLatin1String(Record::memberIdAttribute))),
                   XmlValue::toText(a.value(QLatin1String("Name"))));
    }

    using Base::add;
    Record *add(int id, int setupId, int memberId, QString const &name)
    {
        return this->addWith(id, qMakePair(setupId, memberId),
                             [&] { return Record(id, setupId, memberId, name); });
    }

    // Position of the first record with this setup and name, or -1 when there is none. It hides
    // the base's index() by key.
    int index(int setupId, QString const &name) const
    {
        for (int i = 0; i < this->items.size(); ++i)
            if (this->items.at(i).SetupId == setupId && this->items.at(i).Name == name)
                return i;
        return -1;
    }
    bool existsWithSetupIdAndName(int setupId, QString const &name) const { return index(setupId, name) >= 0; }

    using Base::remove;
    // Removes by the same test as index(), but applies it to the whole list instead of stopping at
    // the first match.
    void remove(int setupId, QString const &name)
    {
        this->removeWhere([&](Record const &r) { return r.SetupId == setupId && r.Name == name; });
    }

    // Order does not matter: after the size check, each record is compared with the first one in
    // other that has the same setup and name. Lists holding A, B and B, A are therefore equal if
    // the paired records are.
    bool operator==(Derived const &other) const
    {
        if (this->items.size() != other.items.size())
            return false;
        for (Record const &record : this->items) {
            const int i = other.index(record.SetupId, record.Name);
            if (i < 0 || record != other.items.at(i))
                return false;
        }
        return true;
    }
    bool operator!=(Derived const &other) const { return !(*this == other); }

protected:
    bool existsWithSetupIdAndMemberId(int setupId, int memberId) const
    {
        // The base is named explicitly because index(int, QString) in this class hides the lookup
        // by key.
        return XmlList<Derived, Record, QPair<int, int>>::index(qMakePair(setupId, memberId)) >= 0;
    }
    Record *withSetupIdAndMemberId(int setupId, int memberId)
    {
        return this->withKey(qMakePair(setupId, memberId));
    }
    Record *withSetupIdAndName(int setupId, QString const &name)
    {
        const int i = index(setupId, name);
        return i >= 0 ? this->pointerAt(i) : nullptr;
    }
    QList<Record *> withSetupId(int setupId)
    {
        return this->filtered([=](Record const &r) { return r.SetupId == setupId; });
    }
};
