#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>

class QElapsedTimer;
class QObject;
class QWidget;
class Xml;

// A reply body read into a parser at once, or in slices between the
// window's events when it is large.
namespace SlicedRead {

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

} // namespace SlicedRead
