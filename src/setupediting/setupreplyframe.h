#pragma once

#include <QByteArray>
#include <QLatin1String>
#include <QList>
#include <QPair>
#include <QString>
#include <QXmlStreamAttributes>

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

// Parses a reply body with the parser's own reader, reset first. On a
// malformed body writes the two debug lines of the class and returns false.
bool parseBody(Xml *parser, QByteArray const &body, char const *className);

// A reply this large is read in slices between the window's events.
constexpr int sliceBytes = 1024 * 1024;

// Calls `slice` between the window's events until it returns true, each
// call to run until `clock` has passed `ms`; then `done`. A box that a
// slice opens does not start the next slice from its own event loop.
// The run is a child of `context`: deleting it ends the run, and `done`
// is never called.
using Slice = std::function<bool(QElapsedTimer const &clock, qint64 ms)>;
QObject *runInSlices(QObject *context, Slice slice, std::function<void()> done);

// parseBody() for a body of any size. Below sliceBytes it parses at once,
// calls `done` before it returns and returns null. A larger body is read
// in slices, `window` disabled meanwhile (the focus given back at the
// end), and `done` follows the last slice; the read returned is a child of
// `window`. Delete it before the parser goes: the parse stops there and
// `done` is never called.
QObject *readBody(Xml *parser, QByteArray const &body, char const *className, QWidget *window,
                  std::function<void(bool parsed)> done);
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
