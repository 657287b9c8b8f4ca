#pragma once

#include "xml.h"

// From an owner's parseElement() for the element `name` of a record that
// reads attributes alone (a row of a table): the record takes the start tag
// with `attributes` (let go at once, so that the reader does not copy its
// attribute table at the next token), then every tag inside, straight from
// the owner's reader, which is left on the element's end tag. Nothing is
// copied and the record makes no reader or buffer of its own. False on a
// read error or a premature end inside the element.
inline bool xmlReadFlat(QXmlStreamReader &reader, Xml &record, QString const &name,
                        QXmlStreamAttributes &attributes)
{
    bool ok = record.parseElement(name, attributes);
    attributes = QXmlStreamAttributes();
    // The subtree ends at the end tag that closes the record element.
    int depth = 1;
    while (depth > 0) {
        reader.readNext();
        if (reader.hasError() || reader.atEnd())
            return false;
        if (reader.isStartElement()) {
            ++depth;
            if (ok)
                ok = record.parseElement(reader.name().toString(), reader.attributes());
        } else if (reader.isEndElement()) {
            --depth;
            // The closing tag is the record element's own: its name is at hand.
            if (ok)
                ok = record.parseEndElement(depth == 0 ? name : reader.name().toString(), QXmlStreamAttributes());
        }
    }
    return true;
}
