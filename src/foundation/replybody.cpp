#include "replybody.h"

#include "servicecall.h"

#include <QIODevice>
#include <QRegularExpression>
#include <QTextCodec>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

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

// No surrogate without its partner: a codec may pass one through.
bool wellPaired(QString const &text)
{
    QChar const *c = text.constData();
    int const size = text.size();
    for (int i = 0; i < size; ++i) {
        if (c[i].isHighSurrogate() && i + 1 < size && c[i + 1].isLowSurrogate())
            ++i;
        else if (c[i].isSurrogate())
            return false;
    }
    return true;
}

// UTF-16 and UTF-32 read strictly: Qt's codecs let a lone surrogate or a
// value past U+10FFFF through and write "?" for it later. False for such a
// character or a cut one at the end; the byte-order mark is left as read.
bool wideToUnicode(QByteArray const &body, QByteArray const &name, QString *text)
{
    bool const wide32 = name.startsWith("UTF-32");
    bool const big = name.endsWith("BE");
    int const unit = wide32 ? 4 : 2;
    if (body.size() % unit != 0)
        return false;
    auto const *bytes = reinterpret_cast<uchar const *>(body.constData());
    int const units = body.size() / unit;
    text->resize(units * (wide32 ? 2 : 1));
    QChar *out = text->data();
    int written = 0;
    for (int i = 0; i < units; ++i) {
        uchar const *b = bytes + i * unit;
        if (wide32) {
            char32_t const value = big ? (char32_t(b[0]) << 24 | char32_t(b[1]) << 16 | char32_t(b[2]) << 8 | b[3])
                                       : (char32_t(b[3]) << 24 | char32_t(b[2]) << 16 | char32_t(b[1]) << 8 | b[0]);
            if (value > 0x10FFFF || QChar::isSurrogate(value))
                return false;
            if (QChar::requiresSurrogates(value)) {
                out[written++] = QChar(QChar::highSurrogate(value));
                out[written++] = QChar(QChar::lowSurrogate(value));
            } else {
                out[written++] = QChar(char16_t(value));
            }
            continue;
        }
        char16_t const value = big ? char16_t(b[0] << 8 | b[1]) : char16_t(b[1] << 8 | b[0]);
        if (QChar::isLowSurrogate(value))
            return false;
        if (QChar::isHighSurrogate(value)) {
            if (i + 1 >= units)
                return false;
            uchar const *n = b + 2;
            char16_t const next = big ? char16_t(n[0] << 8 | n[1]) : char16_t(n[1] << 8 | n[0]);
            if (!QChar::isLowSurrogate(next))
                return false;
            out[written++] = QChar(value);
            out[written++] = QChar(next);
            ++i;
            continue;
        }
        out[written++] = QChar(value);
    }
    text->truncate(written);
    return true;
}

// A body in the encoding `name` (not UTF-8) as UTF-8 with a declaration that
// says so; false, leaving it as it is, when the client cannot read it.
bool convert(QByteArray *body, QByteArray const &name, QString *encoding)
{
    if (encoding)
        *encoding = QString::fromLatin1(name);
    QString text;
    QByteArray const upper = name.toUpper();
    if (upper == "UTF-16LE" || upper == "UTF-16BE" || upper == "UTF-32LE" || upper == "UTF-32BE") {
        if (!wideToUnicode(*body, upper, &text))
            return false;
    } else {
        QTextCodec *codec = QTextCodec::codecForName(name);
        if (!codec)
            return false;
        QTextCodec::ConverterState state;
        text = codec->toUnicode(body->constData(), body->size(), &state);
        if (state.invalidChars > 0 || state.remainingChars > 0 || !wellPaired(text))
            return false;
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // The declaration says what the bytes now are.
    if (text.startsWith(QLatin1String("<?xml"))) {
        int const end = text.indexOf(QLatin1String("?>"));
        static QRegularExpression const pattern(QStringLiteral("(\\sencoding\\s*=\\s*)([\"'])[^\"']*\\2"));
        if (end > 0)
            text.replace(0, end, text.left(end).replace(pattern, QStringLiteral("\\1\"utf-8\"")));
    }
    *body = text.toUtf8();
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

void ReplyBody::reserve(qint64 bytes)
{
    if (bytes > m_body.size() && bytes < qint64(std::numeric_limits<int>::max() - 64))
        m_body.reserve(int(bytes));
}

void ReplyBody::append(char const *data, qint64 size)
{
    m_body.append(data, int(size));
    checkOn(false);
}

void ReplyBody::readFrom(QIODevice *device)
{
    // In slices, so that a body no array can hold stops growing short of it.
    constexpr qint64 slice = 64 * 1024 * 1024;
    qint64 waiting = 0;
    while ((waiting = qMin(device->bytesAvailable(), slice)) > 0) {
        int const at = m_body.size();
        if (qint64(at) + waiting > qint64(std::numeric_limits<int>::max() - 64))
            return;
        m_body.resize(at + int(waiting));
        qint64 const read = device->read(m_body.data() + at, waiting);
        m_body.resize(at + int(qMax<qint64>(0, read)));
        if (read <= 0)
            return;
        checkOn(false);
    }
}

void ReplyBody::checkOn(bool complete)
{
    if (m_encoding == Encoding::Undecided) {
        QByteArray name;
        m_encoding = encodingOf(m_body, complete, &m_declarationFrom, &name);
    }
    // Another encoding is converted at the end; until the start of the body
    // tells, it is checked as UTF-8, as it nearly always is.
    if (m_encoding == Encoding::Other)
        return;
    if (m_wellFormed)
        m_wellFormed = wellFormedUtf8(m_body.constData(), m_body.size(), &m_checked, complete);
    if (m_wellFormed)
        scan(m_scan, m_body.constData(), m_body.size(), complete);
}

bool ReplyBody::conclude(QByteArray *body, Verdict *verdict)
{
    checkOn(true);
    *body = std::move(m_body);
    m_body = QByteArray();
    if (m_encoding != Encoding::Utf8) {
        ServiceCall::toUtf8(body);
        return false;
    }
    *verdict = Verdict();
    verdict->readable = m_wellFormed;
    if (!m_wellFormed) {
        verdict->encoding = QStringLiteral("UTF-8");
        return true;
    }
    verdict->kind = m_scan.kind;
    verdict->message = m_scan.message;
    verdict->errorAt = m_scan.errorAt;
    return true;
}

ReplyBody::Verdict ReplyBody::judge(QByteArray const &body)
{
    Verdict verdict;
    QByteArray name;
    qint64 from = 0;
    QByteArray converted;
    QByteArray const *readable = &body;
    if (encodingOf(body, true, &from, &name) == Encoding::Utf8) {
        from = 0;
        if (!wellFormedUtf8(body.constData(), body.size(), &from, true)) {
            verdict.readable = false;
            verdict.encoding = QStringLiteral("UTF-8");
            return verdict;
        }
    } else {
        converted = body;
        if (!convert(&converted, name, &verdict.encoding)) {
            verdict.readable = false;
            return verdict;
        }
        verdict.encoding.clear();
        readable = &converted;
    }
    Scan s;
    scan(s, readable->constData(), readable->size(), true);
    verdict.kind = s.kind;
    verdict.message = s.message;
    // An offset into the converted copy says nothing of the body itself.
    if (readable == &body)
        verdict.errorAt = s.errorAt;
    return verdict;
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
