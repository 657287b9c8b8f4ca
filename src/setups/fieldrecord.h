#pragma once

#include "xml.h"
#include "xmlfields.h"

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
