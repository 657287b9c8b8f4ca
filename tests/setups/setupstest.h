#pragma once

#include "xml.h"

#include <QBuffer>
#include <QString>

// Parses the text with the object's own reader, as the store does with the
// text that Xml::extract cuts out of a combined reply.
inline bool parseText(Xml &object, QString const &text)
{
    QBuffer buffer;
    buffer.setData(text.toUtf8());
    buffer.open(QIODevice::ReadOnly);
    return object.parse(&buffer);
}
