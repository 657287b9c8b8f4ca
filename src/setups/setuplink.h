#pragma once

#include "xml.h"
#include "xmlvalue.h"

#include <QDateTime>

// The shape shared by the four sensor-network links: the setup device that
// takes a place, the link above it (none for a gateway) and the period of the
// attachment. An invalid AttachedDateTime stands for the setup's start, an
// invalid DetachedDateTime for "still attached". The record names its fields;
// it tells this template its element name and, when it has one, its parent
// attribute and field.
template<typename Record>
class SetupLink : public Xml
{
public:
    QString stream() override
    {
        Record &r = self();
        XmlLine line(Record::element);
        line.add("Id", r.Id).add("SetupDeviceId", r.SetupDeviceId);
        if constexpr (Record::parentAttribute != nullptr)
            line.add(Record::parentAttribute, Record::parentId(r));
        return line.add("AttachedDateTime", r.AttachedDateTime)
            .add("DetachedDateTime", r.DetachedDateTime)
            .close();
    }

    bool parseElement(QString name, QXmlStreamAttributes attributes) override
    {
        if (name != QLatin1String(Record::element))
            return true;
        using XmlValue::read;
        Record &r = self();
        read(attributes, "Id", r.Id);
        read(attributes, "SetupDeviceId", r.SetupDeviceId);
        if constexpr (Record::parentAttribute != nullptr)
            read(attributes, Record::parentAttribute, Record::parentId(r));
        read(attributes, "AttachedDateTime", r.AttachedDateTime);
        read(attributes, "DetachedDateTime", r.DetachedDateTime);
        return true;
    }

protected:
    SetupLink() = default;

private:
    Record &self() { return static_cast<Record &>(*this); }
};
