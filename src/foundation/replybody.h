#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QIODevice;

// A reply body taken in as it arrives. Each piece is checked as it comes:
// the UTF-8 check and the markup scan go on from where the last piece left
// them, so the end of even a large body costs little. A body in another
// encoding than UTF-8 is converted to UTF-8 as it comes, and the converted
// text checked on.
class ReplyBody
{
public:
    enum class Kind { Answer, Error, NotMarkup, Cut };
    // What ServiceCall::outcome() reads from a body.
    struct Verdict
    {
        bool readable = true;  // in an encoding the client reads, well-formed in it
        QString encoding;      // the one it is in, when not readable
        Kind kind = Kind::NotMarkup;
        QString message;       // the Error element's Message
        qint64 errorAt = -1;   // where that element starts; -1 without one
    };

    ReplyBody();
    ~ReplyBody();
    ReplyBody(ReplyBody const &) = delete;
    ReplyBody &operator=(ReplyBody const &) = delete;

    // Turns another encoding into UTF-8; in the source.
    class Transcoder;

    // Room for a body of that size, announced before it comes.
    void reserve(qint64 bytes);
    void append(char const *data, qint64 size);
    // Appends all the device holds now.
    void readFrom(QIODevice *device);
    // The bytes received, as they came.
    qint64 size() const { return m_received; }

    // No more comes. Moves the body into *body, converted to UTF-8 as
    // ServiceCall::toUtf8() converts it, and tells what it holds. Of a body
    // in another encoding that the client cannot read nothing is kept.
    void conclude(QByteArray *body, Verdict *verdict);

    // Where the next Error element after the one at errorAt starts, outside
    // comments, CDATA sections and instructions; -1 without one.
    static qint64 nextErrorAt(QByteArray const &body, qint64 errorAt);

    // What the start of a body says it is in; Undecided until enough came.
    enum class Encoding { Undecided, Utf8, Other };

private:
    // Where the scan of the markup stands; see ServiceCall::outcome().
    struct Scan
    {
        enum Step { Mark, Lead, Seek, Open, Skip, Name, Tag, Done };
        Step step = Mark;
        qint64 at = 0;       // the next byte to look at
        qint64 tag = 0;      // the "<" of the tag being read
        char const *closing = nullptr;  // what Skip looks for
        int closingSize = 0;
        char quote = 0;
        bool error = false;  // the tag is an Error element
        int depth = 0;
        bool rootOpened = false;
        bool rootClosed = false;
        Kind kind = Kind::NotMarkup;  // once Done
        QString message;
        qint64 errorAt = -1;
    };
    // Scans on over data[0, size), the body so far; complete: no more comes.
    static void scan(Scan &scan, char const *data, qint64 size, bool complete);

    void checkOn(bool complete);
    // Converts data[0, size) onto m_body and scans on.
    void convertOn(char const *data, qint64 size);

    QByteArray m_body;  // as it came, or converted to UTF-8 once the start tells
    qint64 m_received = 0;
    qint64 m_announced = 0;
    Encoding m_encoding = Encoding::Undecided;
    QString m_encodingName;  // of Other
    std::unique_ptr<Transcoder> m_transcoder;
    qint64 m_declarationFrom = 0;  // where the search for the declaration's end goes on
    bool m_wellFormed = true;
    qint64 m_checked = 0;  // UTF-8 checked up to here
    Scan m_scan;
};
