#include "replybody.h"

#include "servicecall.h"

#include <QIODevice>
#include <QRegularExpression>
#include <QTextCodec>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

// A body in another encoding than UTF-8 turned into UTF-8 piece by piece as
// it comes, so that its end costs no more than a UTF-8 body's. As strict as
// the UTF-8 check: bytes not in the encoding, a lone surrogate or a value
// past U+10FFFF (which Qt's codecs let through and later write as "?") stop
// it. The byte-order mark is dropped and the declaration made to say utf-8.
// However the body is split, the UTF-8 is the same.
class ReplyBody::Transcoder
{
public:
    // Null for an encoding the client cannot read.
    static std::unique_ptr<Transcoder> make(QByteArray const &name)
    {
        auto made = std::unique_ptr<Transcoder>(new Transcoder);
        QByteArray const upper = name.toUpper();
        if (upper == "UTF-16LE" || upper == "UTF-16BE" || upper == "UTF-32LE" || upper == "UTF-32BE") {
            made->m_unit = upper.startsWith("UTF-32") ? 4 : 2;
            made->m_bigEndian = upper.endsWith("BE");
            return made;
        }
        made->m_codec = QTextCodec::codecForName(name);
        return made->m_codec ? std::move(made) : nullptr;
    }

    // Appends the UTF-8 of data[0, size) to *out; false once the bytes are
    // not in the encoding (nothing more is then taken).
    bool feed(char const *data, qint64 size, QByteArray *out)
    {
        while (m_good && size > 0) {
            // In bounded steps, so that no text of one step nears an int.
            qint64 const step = qMin<qint64>(size, 16 * 1024 * 1024);
            m_text.resize(0);
            if (m_codec) {
                m_text = m_codec->toUnicode(data, int(step), &m_state);
                m_good = m_state.invalidChars == 0;
            } else {
                m_good = decodeWide(data, step);
            }
            if (m_good)
                put(out);
            data += step;
            size -= step;
        }
        return m_good;
    }

    // No more comes: false for a character the end cuts.
    bool finish(QByteArray *out)
    {
        if (m_good && (m_partialSize > 0 || m_high || (m_codec && m_state.remainingChars > 0)))
            m_good = false;
        if (m_good && !m_headDone) {
            m_headDone = true;
            flushHead(out);
        }
        return m_good;
    }

private:
    Transcoder() = default;

    static char32_t unitAt(uchar const *b, int unit, bool big)
    {
        if (unit == 4)
            return big ? (char32_t(b[0]) << 24 | char32_t(b[1]) << 16 | char32_t(b[2]) << 8 | b[3])
                       : (char32_t(b[3]) << 24 | char32_t(b[2]) << 16 | char32_t(b[1]) << 8 | b[0]);
        return big ? char32_t(b[0] << 8 | b[1]) : char32_t(b[1] << 8 | b[0]);
    }

    // UTF-16 or UTF-32 into m_text; a unit the end cuts waits for the rest.
    bool decodeWide(char const *data, qint64 size)
    {
        auto const *bytes = reinterpret_cast<uchar const *>(data);
        auto const *const end = bytes + size;
        m_text.resize(int((m_partialSize + size) / m_unit * (m_unit == 4 ? 2 : 1)));
        QChar *out = m_text.data();
        int written = 0;
        auto take = [&](char32_t value) {
            if (m_unit == 2) {
                out[written++] = QChar(char16_t(value));
                return true;
            }
            if (value > 0x10FFFF || QChar::isSurrogate(value))
                return false;
            if (QChar::requiresSurrogates(value)) {
                out[written++] = QChar(QChar::highSurrogate(value));
                out[written++] = QChar(QChar::lowSurrogate(value));
            } else {
                out[written++] = QChar(char16_t(value));
            }
            return true;
        };
        if (m_partialSize > 0) {
            while (m_partialSize < m_unit && m_partialSize < int(sizeof m_partial) && bytes < end)
                m_partial[m_partialSize++] = *bytes++;
            if (m_partialSize < m_unit) {
                m_text.resize(0);
                return true;
            }
            m_partialSize = 0;
            if (!take(unitAt(m_partial, m_unit, m_bigEndian)))
                return false;
        }
        for (; end - bytes >= m_unit; bytes += m_unit)
            if (!take(unitAt(bytes, m_unit, m_bigEndian)))
                return false;
        // Less than a unit is left.
        m_partialSize = int(end - bytes);
        std::memcpy(m_partial, bytes, size_t(qMin<qint64>(m_partialSize, sizeof m_partial)));
        m_text.resize(written);
        return true;
    }

    // m_text onwards: every surrogate paired (one the step's end cuts waits
    // for its partner), the mark dropped, the declaration held until it ends.
    void put(QByteArray *out)
    {
        if (m_high) {
            m_text.prepend(QChar(m_high));
            m_high = 0;
        }
        QChar const *c = m_text.constData();
        int size = m_text.size();
        for (int i = 0; i < size; ++i) {
            if (!c[i].isSurrogate())
                continue;
            if (c[i].isHighSurrogate() && i + 1 < size && c[i + 1].isLowSurrogate()) {
                ++i;
            } else if (c[i].isHighSurrogate() && i + 1 == size) {
                m_high = c[i].unicode();
                m_text.chop(1);
                --size;
            } else {
                m_good = false;
                return;
            }
        }
        if (m_headDone) {
            out->append(m_text.toUtf8());
            return;
        }
        m_head += m_text;
        if (m_first && !m_head.isEmpty()) {
            m_first = false;
            if (m_head.startsWith(QChar(0xFEFF)))
                m_head.remove(0, 1);
        }
        // The declaration's end, or enough to tell there is none.
        QLatin1String const opening("<?xml");
        bool const told = m_head.size() >= opening.size() || !QString(opening).startsWith(m_head);
        if (!told)
            return;
        if (m_head.startsWith(opening)) {
            int const end = m_head.indexOf(QLatin1String("?>"), qMax(0, m_headSearched - 1));
            m_headSearched = m_head.size();
            if (end < 0)
                return;
        }
        m_headDone = true;
        flushHead(out);
    }

    // The text held at the start, its declaration saying what the bytes now are.
    void flushHead(QByteArray *out)
    {
        if (m_head.startsWith(QLatin1String("<?xml"))) {
            int const end = m_head.indexOf(QLatin1String("?>"));
            static QRegularExpression const pattern(QStringLiteral("(\\sencoding\\s*=\\s*)([\"'])[^\"']*\\2"));
            if (end > 0)
                m_head.replace(0, end, m_head.left(end).replace(pattern, QStringLiteral("\\1\"utf-8\"")));
        }
        out->append(m_head.toUtf8());
        m_head = QString();
    }

    QTextCodec *m_codec = nullptr;
    QTextCodec::ConverterState m_state;
    int m_unit = 0;  // 2 or 4 for UTF-16 or UTF-32, read here
    bool m_bigEndian = false;
    uchar m_partial[4] = {};
    int m_partialSize = 0;
    char16_t m_high = 0;  // a high surrogate waiting for the next step
    bool m_good = true;
    bool m_first = true;
    bool m_headDone = false;
    int m_headSearched = 0;
    QString m_head;
    QString m_text;
};

namespace {

QByteArray const utf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");

// The encoding that a byte-order mark or the first character of the markup
// give away in a body that does not read as ASCII; empty for one that does.
QByteArray wideEncoding(QByteArray const &body)
{
    auto starts = [&body](char const *bytes, int size) { return body.startsWith(QByteArray::fromRawData(bytes, size)); };
    if (starts("\xFF\xFE\0\0", 4) || starts("<\0\0\0", 4))
        return "UTF-32LE";
    if (starts("\0\0\xFE\xFF", 4) || starts("\0\0\0<", 4))
        return "UTF-32BE";
    if (starts("\xFF\xFE", 2) || starts("<\0", 2))
        return "UTF-16LE";
    if (starts("\xFE\xFF", 2) || starts("\0<", 2))
        return "UTF-16BE";
    return QByteArray();
}

// The encoding an XML declaration that ends at `end` names; empty without.
QByteArray declaredEncoding(QByteArray const &body, int end)
{
    static QRegularExpression const pattern(QStringLiteral("\\sencoding\\s*=\\s*([\"'])([A-Za-z0-9._-]*)\\1"));
    QRegularExpressionMatch const match = pattern.match(QString::fromLatin1(body.constData(), end));
    return match.hasMatch() ? match.captured(2).toLatin1() : QByteArray();
}

bool readsAsUtf8(QByteArray const &name)
{
    QByteArray const lower = name.toLower();
    return lower.isEmpty() || lower == "utf-8" || lower == "utf8" || lower == "us-ascii" || lower == "ascii";
}

// The encoding the start of a body names (*name; empty when it names none),
// or Undecided while bytes still to come could change it. The search for the
// declaration's end goes on from *declarationFrom.
ReplyBody::Encoding encodingOf(QByteArray const &body, bool complete, qint64 *declarationFrom, QByteArray *name)
{
    using Encoding = ReplyBody::Encoding;
    if (body.size() < 5 && !complete)
        return Encoding::Undecided;
    *name = wideEncoding(body);
    if (!name->isEmpty())
        return Encoding::Other;
    if (body.startsWith(utf8Mark))
        return Encoding::Utf8;
    if (body.startsWith("<?xml")) {
        int const end = body.indexOf("?>", int(*declarationFrom));
        if (end >= 0) {
            *name = declaredEncoding(body, end);
        } else if (!complete) {
            *declarationFrom = qMax<qint64>(0, body.size() - 1);
            return Encoding::Undecided;
        }
    }
    return readsAsUtf8(*name) ? Encoding::Utf8 : Encoding::Other;
}

// Well-formed UTF-8 from *from on: no overlong form, no surrogate, nothing
// past U+10FFFF, no sequence broken off. ASCII runs are passed eight bytes at
// a time. A sequence the end cuts is left for the bytes still to come
// (*from stops before it), or fails when the body is complete.
bool wellFormedUtf8(char const *data, qint64 size, qint64 *from, bool complete)
{
    auto const *p = reinterpret_cast<uchar const *>(data) + *from;
    auto const *const end = reinterpret_cast<uchar const *>(data) + size;
    while (p < end) {
        while (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            if (word & 0x8080808080808080ull)
                break;
            p += 8;
        }
        if (p >= end)
            break;
        uchar const c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int length = 0;
        uchar low = 0x80, high = 0xBF; // the range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0; // overlong below
            else if (c == 0xED)
                high = 0x9F; // surrogates above
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F; // past U+10FFFF above
        } else {
            return false;
        }
        if (end - p < length) {
            if (complete)
                return false;
            break;
        }
        if (p[1] < low || p[1] > high)
            return false;
        for (int k = 2; k < length; ++k)
            if ((p[k] & 0xC0) != 0x80)
                return false;
        p += length;
    }
    *from = p - reinterpret_cast<uchar const *>(data);
    return true;
}

// A body in the encoding `name` (not UTF-8) as UTF-8 with a declaration that
// says so; false, leaving it as it is, when the client cannot read it.
bool convert(QByteArray *body, QByteArray const &name, QString *encoding)
{
    if (encoding)
        *encoding = QString::fromLatin1(name);
    std::unique_ptr<ReplyBody::Transcoder> const transcoder = ReplyBody::Transcoder::make(name);
    QByteArray text;
    if (!transcoder || !transcoder->feed(body->constData(), body->size(), &text) || !transcoder->finish(&text))
        return false;
    *body = std::move(text);
    return true;
}

// The Message attribute of one Error start tag (the text from "<Error" to
// its ">").
QString errorMessage(std::string_view tag)
{
    QByteArray element(tag.data(), int(tag.size()));
    if (!element.endsWith("/>"))
        element.append("</Error>");
    QXmlStreamReader reader(element);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            return reader.attributes().value(QLatin1String("Message")).toString();
    }
    return QString();
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

void ReplyBody::scan(Scan &state, char const *data, qint64 size, bool complete)
{
    // On a copy of its own: the bytes read cannot alias it, so it stays in
    // registers through the loop.
    Scan s = std::move(state);
    struct WriteBack
    {
        Scan &to;
        Scan &from;
        ~WriteBack() { to = std::move(from); }
    } const writeBack{state, s};
    std::string_view const text(data, size_t(size));
    size_t const end = text.size();
    auto done = [&s](Kind kind) { s.step = Scan::Done; s.kind = kind; };
    auto skipTo = [&s](size_t from, char const *closing) {
        s.step = Scan::Skip;
        s.at = qint64(from);
        s.closing = closing;
        s.closingSize = int(std::strlen(closing));
    };
    while (true) {
        size_t p = size_t(s.at);
        switch (s.step) {
        case Scan::Done:
            return;
        case Scan::Mark:
            if (end < 3 && !complete)
                return;
            s.at = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
            s.step = Scan::Lead;
            break;
        case Scan::Lead:
            while (p < end && isSpace(text[p]))
                ++p;
            s.at = qint64(p);
            if (p >= end) {
                if (complete)
                    done(Kind::NotMarkup);
                return;
            }
            if (text[p] != '<')
                return done(Kind::NotMarkup);
            s.step = Scan::Seek;
            break;
        case Scan::Seek: {
            void const *found = p < end ? std::memchr(text.data() + p, '<', end - p) : nullptr;
            if (!found) {
                s.at = qint64(end);
                if (!complete)
                    return;
                if (!s.rootOpened)
                    return done(Kind::NotMarkup);
                return done(s.rootClosed ? Kind::Answer : Kind::Cut);
            }
            s.at = static_cast<char const *>(found) - text.data();
            s.step = Scan::Open;
            break;
        }
        case Scan::Open: {
            if (p + 1 >= end) {
                if (complete)
                    done(Kind::Cut);
                return;
            }
            char const c = text[p + 1];
            if (c == '?') {
                skipTo(p + 2, "?>");
            } else if (c == '!') {
                // "<![CDATA[" is the longest opening told apart here.
                if (end - p < 9 && !complete)
                    return;
                std::string_view const rest = text.substr(p);
                if (rest.substr(0, 4) == "<!--")
                    skipTo(p + 4, "-->");
                else if (rest.substr(0, 9) == "<![CDATA[")
                    skipTo(p + 9, "]]>");
                else
                    skipTo(p + 2, ">");
            } else if (c == '/') {
                if (--s.depth < 0)
                    return done(Kind::NotMarkup);
                if (s.depth == 0)
                    s.rootClosed = true;
                skipTo(p + 2, ">");
            } else {
                if (s.rootClosed)
                    return done(Kind::NotMarkup);  // a second root
                s.tag = qint64(p);
                s.at = qint64(p + 1);
                s.step = Scan::Name;
            }
            break;
        }
        case Scan::Skip: {
            std::string_view const closing(s.closing, size_t(s.closingSize));
            size_t const at = text.find(closing, p);
            if (at == std::string_view::npos) {
                if (complete)
                    return done(Kind::Cut);
                // A closing the end cuts is looked for again from its start.
                size_t const keep = closing.size() - 1;
                s.at = qint64(std::max(p, end > keep ? end - keep : 0));
                return;
            }
            s.at = qint64(at + closing.size());
            s.step = Scan::Seek;
            break;
        }
        case Scan::Name: {
            while (p < end && !isSpace(text[p]) && text[p] != '>' && text[p] != '/')
                ++p;
            s.at = qint64(p);
            if (p >= end && !complete)
                return;
            size_t const tag = size_t(s.tag);
            s.error = text.substr(tag + 1, p - tag - 1) == "Error";
            s.quote = 0;
            s.step = Scan::Tag;
            break;
        }
        case Scan::Tag: {
            // To the tag's end; a quoted attribute value may hold a ">".
            // Values are most of a tag: each is passed in one search.
            char quote = s.quote;
            while (p < end) {
                if (quote) {
                    void const *closed = std::memchr(text.data() + p, quote, end - p);
                    if (!closed) {
                        p = end;
                        break;
                    }
                    p = size_t(static_cast<char const *>(closed) - text.data()) + 1;
                    quote = 0;
                    continue;
                }
                char const d = text[p];
                if (d == '>')
                    break;
                if (d == '"' || d == '\'')
                    quote = d;
                ++p;
            }
            s.quote = quote;
            s.at = qint64(p);
            if (p >= end) {
                if (complete)
                    done(Kind::Cut);
                return;
            }
            size_t const tag = size_t(s.tag);
            if (s.error) {
                s.message = errorMessage(text.substr(tag, p + 1 - tag));
                s.errorAt = qint64(tag);
                return done(Kind::Error);
            }
            s.rootOpened = true;
            if (text[p - 1] == '/') {
                if (s.depth == 0)
                    s.rootClosed = true;
            } else {
                ++s.depth;
            }
            s.at = qint64(p + 1);
            s.step = Scan::Seek;
            break;
        }
        }
    }
}

ReplyBody::ReplyBody() = default;
ReplyBody::~ReplyBody() = default;

void ReplyBody::reserve(qint64 bytes)
{
    m_announced = bytes;
    if (m_encoding == Encoding::Other)
        return;
    if (bytes > m_body.size() && bytes < qint64(std::numeric_limits<int>::max() - 64))
        m_body.reserve(int(bytes));
}

void ReplyBody::append(char const *data, qint64 size)
{
    m_received += size;
    if (m_encoding == Encoding::Other) {
        convertOn(data, size);
        return;
    }
    m_body.append(data, int(size));
    checkOn(false);
}

void ReplyBody::readFrom(QIODevice *device)
{
    // In slices, so that a body no array can hold stops growing short of it.
    constexpr qint64 slice = 64 * 1024 * 1024;
    qint64 waiting = 0;
    QByteArray piece;
    while ((waiting = qMin(device->bytesAvailable(), slice)) > 0) {
        if (m_encoding == Encoding::Other) {
            piece.resize(int(waiting));
            qint64 const read = device->read(piece.data(), waiting);
            if (read <= 0)
                return;
            m_received += read;
            convertOn(piece.constData(), read);
            continue;
        }
        int const at = m_body.size();
        if (qint64(at) + waiting > qint64(std::numeric_limits<int>::max() - 64))
            return;
        m_body.resize(at + int(waiting));
        qint64 const read = device->read(m_body.data() + at, waiting);
        m_body.resize(at + int(qMax<qint64>(0, read)));
        if (read <= 0)
            return;
        m_received += read;
        checkOn(false);
    }
}

void ReplyBody::checkOn(bool complete)
{
    if (m_encoding == Encoding::Undecided) {
        QByteArray name;
        m_encoding = encodingOf(m_body, complete, &m_declarationFrom, &name);
        if (m_encoding == Encoding::Other) {
            // What came so far is converted; the rest is as it comes.
            m_encodingName = QString::fromLatin1(name);
            m_transcoder = Transcoder::make(name);
            QByteArray const came = std::move(m_body);
            m_body = QByteArray();
            // The scan so far read the bytes as UTF-8; it starts again on
            // the converted text.
            m_scan = Scan();
            m_wellFormed = m_transcoder != nullptr;
            if (m_wellFormed && m_announced > came.size() && m_announced < qint64(std::numeric_limits<int>::max() / 2))
                m_body.reserve(int(m_announced));
            convertOn(came.constData(), came.size());
            return;
        }
    }
    // Until the start of the body tells, it is checked as UTF-8, as it
    // nearly always is.
    if (m_encoding == Encoding::Other)
        return;
    if (m_wellFormed)
        m_wellFormed = wellFormedUtf8(m_body.constData(), m_body.size(), &m_checked, complete);
    if (m_wellFormed)
        scan(m_scan, m_body.constData(), m_body.size(), complete);
}

void ReplyBody::convertOn(char const *data, qint64 size)
{
    if (!m_wellFormed)
        return;
    if (!m_transcoder->feed(data, size, &m_body)) {
        // Bytes not in the encoding: the body is of no use, and not kept.
        m_wellFormed = false;
        m_body = QByteArray();
        return;
    }
    scan(m_scan, m_body.constData(), m_body.size(), false);
}

void ReplyBody::conclude(QByteArray *body, Verdict *verdict)
{
    checkOn(true);
    if (m_encoding == Encoding::Other && m_wellFormed) {
        m_wellFormed = m_transcoder->finish(&m_body);
        if (m_wellFormed)
            scan(m_scan, m_body.constData(), m_body.size(), true);
        else
            m_body = QByteArray();
    }
    *body = std::move(m_body);
    m_body = QByteArray();
    *verdict = Verdict();
    verdict->readable = m_wellFormed;
    if (!m_wellFormed) {
        verdict->encoding = m_encoding == Encoding::Other ? m_encodingName : QStringLiteral("UTF-8");
        return;
    }
    verdict->kind = m_scan.kind;
    verdict->message = m_scan.message;
    verdict->errorAt = m_scan.errorAt;
}

qint64 ReplyBody::nextErrorAt(QByteArray const &body, qint64 errorAt)
{
    if (errorAt < 0 || errorAt >= body.size())
        return -1;
    // From tag to tag: a "<" stands in no attribute value, and comments,
    // sections and instructions are passed whole, as the scan passes them.
    std::string_view const text(body.constData(), size_t(body.size()));
    size_t p = size_t(errorAt) + 1;
    while ((p = text.find('<', p)) != std::string_view::npos && p + 1 < text.size()) {
        std::string_view const rest = text.substr(p);
        std::string_view closing;
        size_t opening = 2;
        switch (rest[1]) {
        case 'E':
            if (rest.size() > 6 && rest.substr(0, 6) == "<Error" && (isSpace(rest[6]) || rest[6] == '>' || rest[6] == '/'))
                return qint64(p);
            break;
        case '?':
            closing = "?>";
            break;
        case '!':
            if (rest.substr(0, 4) == "<!--") {
                closing = "-->";
                opening = 4;
            } else if (rest.substr(0, 9) == "<![CDATA[") {
                closing = "]]>";
                opening = 9;
            }
            break;
        default:
            break;
        }
        if (closing.empty()) {
            ++p;
            continue;
        }
        size_t const end = text.find(closing, p + opening);
        if (end == std::string_view::npos)
            return -1;
        p = end + closing.size();
    }
    return -1;
}

bool ServiceCall::toUtf8(QByteArray *body, QString *encoding)
{
    QByteArray name;
    qint64 from = 0;
    if (encodingOf(*body, true, &from, &name) == ReplyBody::Encoding::Other)
        return convert(body, name, encoding);
    from = 0;
    if (wellFormedUtf8(body->constData(), body->size(), &from, true))
        return true;
    if (encoding)
        *encoding = QStringLiteral("UTF-8");
    return false;
}
