#pragma once

#include <QByteArray>
#include <QLatin1String>
#include <QList>
#include <QPair>
#include <QString>
#include <QXmlStreamAttributes>

#include "slicedread.h"

#include <functional>

class QComboBox;
class QElapsedTimer;
class QObject;
class SetupRequestSender;
class QWidget;
class Xml;

// What every setup-editing dialog does alike with its requests and replies.
namespace SetupReplyFrame {

// `<?xml version="1.0" encoding="utf-8"?>`, with one blank after it when
// asked (the PUT bodies).
QByteArray declaration(bool blank = false);

// The declaration, the list start tag, the record's own text, the end tag.
template<class Record>
QByteArray listBody(char const *listElement, Record &record, bool blank = false)
{
    return declaration(blank) + '<' + listElement + '>' + record.stream().toUtf8() + "</" + listElement + '>';
}

// Reads of a reply body at once or in slices, shared with other windows.
using SlicedRead::parseBody;
using SlicedRead::readBody;
using SlicedRead::runInSlices;
using SlicedRead::Slice;
using SlicedRead::sliceBytes;

// readBody() of a reply `sender` handed over: its later replies wait while
// a large one is read, and follow once `done` has returned.
QObject *readReply(Xml *parser, SetupRequestSender *sender, QByteArray const &body, char const *className,
                   QWidget *window, std::function<void(bool parsed)> done);

// The box for an `Error` element: its Message, a line break, "(@ ", its
// Path and ")".
void showServiceError(QWidget *parent, QXmlStreamAttributes const &attributes);

// The debug line for a `Debug` element.
void writeDebugElement(char const *className, QXmlStreamAttributes const &attributes);

// An absent or non-numeric value reads as 0.
int intAttribute(QXmlStreamAttributes const &attributes, QLatin1String name);

// What a reply holds besides its records, dealt with alike everywhere:
// an Error element's box, a Debug element's line.
enum class FrameElement { None, Error, Debug };
FrameElement frameElement(QWidget *parent, QString const &name, QXmlStreamAttributes const &attributes,
                          char const *className);

// Entries of text and Id by text, case-sensitively; equal texts keep their
// order.
void fillCombo(QComboBox *combo, QList<QPair<QString, int>> entries);
// The Id of the current entry, -1 when there is none.
int currentId(QComboBox *combo);

// Tells an ending that came after its dialog closed, in a box over
// `parent` shown after the reply handling (a box's event loop must not run
// inside it); nothing when the parent has gone meanwhile.
void tellLater(QWidget *parent, bool critical, QString const &title, QString const &text);

}
