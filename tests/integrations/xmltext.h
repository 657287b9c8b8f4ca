#pragma once

#include "xml.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

// Runs a parse of the object over the given document text.
inline bool parseText(Xml &object, QString const &text)
{
    QByteArray bytes = text.toUtf8();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return object.parse(&buffer);
}
