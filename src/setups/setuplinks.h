#pragma once

#include "setupslist.h"

// The list shape shared by the four sensor-network link lists: no key, every
// record appended, finders by the setup device and by the parent link.
template<class Derived, class Record>
class SetupLinks : public WholeRecordList<Derived, Record, XmlNoKey>
{
public:
    static constexpr const char *recordElement = Record::element;
    static constexpr XmlListMatch match = XmlListMatch::Append;
    static constexpr bool flatRecords = true;

    Record *addParsed(QXmlStreamAttributes const &) { return this->add(Record()); }

protected:
    Record *withSetupDeviceId(int setupDeviceId)
    {
        return this->firstWhere([=](Record const &r) { return r.SetupDeviceId == setupDeviceId; });
    }
    Record *withSetupDeviceIdAndParentId(int setupDeviceId, int parentId)
    {
        return this->firstWhere([=](Record const &r) {
            return r.SetupDeviceId == setupDeviceId && Record::parentId(r) == parentId;
        });
    }
    QList<Record *> allWithSetupDeviceId(int setupDeviceId)
    {
        return this->filtered([=](Record const &r) { return r.SetupDeviceId == setupDeviceId; });
    }
    QList<Record *> allWithParentId(int parentId)
    {
        return this->filtered([=](Record const &r) { return Record::parentId(r) == parentId; });
    }
};
