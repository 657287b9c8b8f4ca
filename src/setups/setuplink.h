#pragma once

#include "fieldrecord.h"

#include <QDateTime>

// The shape shared by the four sensor-network links: the setup device that
// takes a place, the link above it (none for a gateway) and the period of the
// attachment. An invalid AttachedDateTime stands for the setup's start, an
// invalid DetachedDateTime for "still attached". The record names its fields;
// it tells this template its element name and, when it has one, its parent
// attribute and field.
template<class Record>
class SetupLink : public FieldRecord<Record>
{
public:
    static XmlFields<Record> const &fields()
    {
        static const XmlFields<Record> table = [] {
            XmlFields<Record> t{{"Id", &Record::Id}, {"SetupDeviceId", &Record::SetupDeviceId}};
            if constexpr (Record::parentAttribute != nullptr)
                t.append({Record::parentAttribute, Record::parentMember()});
            t.append({"AttachedDateTime", &Record::AttachedDateTime});
            t.append({"DetachedDateTime", &Record::DetachedDateTime});
            return t;
        }();
        return table;
    }

protected:
    SetupLink() = default;
};
