#include "servicecall.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTextCodec>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamReader>

#include <cstring>
#include <limits>
#include <string_view>

#include <zlib.h>

namespace {
QAtomicInteger<quint64> session(1);
int transferTimeoutMs = ServiceCall::TransferTimeoutMs;
qint64 replyLimitBytes = ServiceCall::ReplyLimitBytes;
char const sessionProperty[] = "quorvaneServiceSession";
char const abandonedProperty[] = "quorvaneAbandoned";
char const overLimitProperty[] = "quorvaneOverLimit";

// The network manager opens this many connections to one host; a request
// beyond them waits in its queue and has not left yet.
constexpr int connectionsPerHost = 6;

// The idle clock of one reply. It starts when the reply can have a
// connection, not when it is handed to the manager: a request waiting for
// a connection behind slow ones is not stalled. Any byte moving restarts it;
// running out, it aborts the reply as the manager's own timeout would.
struct IdleClock
{
    QNetworkReply *reply = nullptr;
    QTimer *timer = nullptr;
    bool started = false;
};

// The replies of one manager to one host, unfinished, in the order sent.
QHash<QString, QList<IdleClock>> lanes;
QHash<QNetworkReply const *, QString> laneOfReply;

QString laneKey(QNetworkAccessManager const *manager, QUrl const &url)
{
    int const port = url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    return QString::number(quintptr(manager), 16) + QLatin1Char(' ') + url.scheme() + QLatin1String("://")
        + url.host() + QLatin1Char(':') + QString::number(port);
}

// The first connectionsPerHost replies of a lane have their connection.
void startClocks(QList<IdleClock> &lane)
{
    for (int i = 0; i < lane.size() && i < connectionsPerHost; ++i) {
        if (!lane[i].started) {
            lane[i].started = true;
            lane[i].timer->start();
        }
    }
}

void leaveLane(QNetworkReply const *reply)
{
    auto const key = laneOfReply.find(reply);
    if (key == laneOfReply.end())
        return;
    auto lane = lanes.find(key.value());
    laneOfReply.erase(key);
    if (lane == lanes.end())
        return;
    for (int i = 0; i < lane->size(); ++i) {
        if (lane->at(i).reply == reply) {
            lane->removeAt(i);
            break;
        }
    }
    if (lane->isEmpty())
        lanes.erase(lane);
    else
        startClocks(*lane);
}

void watchIdle(QNetworkAccessManager *manager, QNetworkReply *reply, int timeoutMs)
{
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    timer->setInterval(timeoutMs);
    QObject::connect(timer, &QTimer::timeout, reply, [reply] {
        if (!reply->isFinished())
            reply->abort();
    });
    auto moved = [timer] { timer->start(); };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, timer, moved);
    QObject::connect(reply, &QNetworkReply::readyRead, timer, moved);
    QObject::connect(reply, &QNetworkReply::downloadProgress, timer, moved);
    // A body past the limit (or announcing one) is ended: the manager keeps
    // all of it until the reply is read. Ended from the event loop, not from
    // inside the manager's own signal.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if ((received > replyLimitBytes || total > replyLimitBytes) && !reply->property(overLimitProperty).toBool()) {
            reply->setProperty(overLimitProperty, true);
            QMetaObject::invokeMethod(reply, [reply] {
                if (!reply->isFinished())
                    reply->abort();
            }, Qt::QueuedConnection);
        }
    });
    QObject::connect(reply, &QNetworkReply::uploadProgress, timer, moved);
    QObject::connect(reply, &QNetworkReply::finished, timer, [reply, timer] {
        timer->stop();
        leaveLane(reply);
    });
    QObject::connect(reply, &QObject::destroyed, [reply] { leaveLane(reply); });
    QString const key = laneKey(manager, reply->url());
    laneOfReply.insert(reply, key);
    QList<IdleClock> &lane = lanes[key];
    lane.append(IdleClock{reply, timer, false});
    startClocks(lane);
}

QString tr(char const *text)
{
    return QCoreApplication::translate("ServiceCall", text);
}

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

// The encoding the XML declaration names; empty without one.
QByteArray declaredEncoding(QByteArray const &body)
{
    if (!body.startsWith("<?xml"))
        return QByteArray();
    int const end = body.indexOf("?>");
    if (end < 0)
        return QByteArray();
    static QRegularExpression const pattern(QStringLiteral("\\sencoding\\s*=\\s*([\"'])([A-Za-z0-9._-]*)\\1"));
    QRegularExpressionMatch const match = pattern.match(QString::fromLatin1(body.constData(), end));
    return match.hasMatch() ? match.captured(2).toLatin1() : QByteArray();
}

bool readsAsUtf8(QByteArray const &name)
{
    QByteArray const lower = name.toLower();
    return lower.isEmpty() || lower == "utf-8" || lower == "utf8" || lower == "us-ascii" || lower == "ascii";
}

enum class BodyKind { Answer, Error, NotMarkup, Cut };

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

// One pass over the markup; see ServiceCall::outcome().
BodyKind scan(QByteArray const &body, QString *message)
{
    std::string_view const text(body.constData(), size_t(body.size()));
    size_t p = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        p = 3;
    while (p < text.size() && isSpace(text[p]))
        ++p;
    if (p >= text.size() || text[p] != '<')
        return BodyKind::NotMarkup;
    int depth = 0;
    bool rootOpened = false;
    bool rootClosed = false;
    auto skipPast = [&text](size_t from, std::string_view closing) {
        size_t const at = text.find(closing, from);
        return at == std::string_view::npos ? at : at + closing.size();
    };
    while (true) {
        void const *found = std::memchr(text.data() + p, '<', text.size() - p);
        if (!found)
            break;
        p = size_t(static_cast<char const *>(found) - text.data());
        if (p + 1 >= text.size())
            return BodyKind::Cut;
        char const c = text[p + 1];
        if (c == '?') {
            p = skipPast(p + 2, "?>");
        } else if (c == '!') {
            std::string_view const rest = text.substr(p);
            if (rest.substr(0, 4) == "<!--")
                p = skipPast(p + 4, "-->");
            else if (rest.substr(0, 9) == "<![CDATA[")
                p = skipPast(p + 9, "]]>");
            else
                p = skipPast(p + 2, ">");
        } else if (c == '/') {
            p = skipPast(p + 2, ">");
            if (--depth < 0)
                return BodyKind::NotMarkup;
            if (depth == 0)
                rootClosed = true;
        } else {
            if (rootClosed)
                return BodyKind::NotMarkup;  // a second root
            size_t const start = p;
            size_t q = p + 1;
            while (q < text.size() && !isSpace(text[q]) && text[q] != '>' && text[q] != '/')
                ++q;
            bool const isError = text.substr(p + 1, q - p - 1) == "Error";
            // To the tag's end; a quoted attribute value may hold a ">".
            char quote = 0;
            while (q < text.size() && (quote || text[q] != '>')) {
                char const d = text[q];
                if (quote) {
                    if (d == quote)
                        quote = 0;
                } else if (d == '"' || d == '\'') {
                    quote = d;
                }
                ++q;
            }
            if (q >= text.size())
                return BodyKind::Cut;
            if (isError) {
                if (message)
                    *message = errorMessage(text.substr(start, q + 1 - start));
                return BodyKind::Error;
            }
            rootOpened = true;
            if (text[q - 1] == '/') {
                if (depth == 0)
                    rootClosed = true;
            } else {
                ++depth;
            }
            p = q + 1;
            continue;
        }
        if (p == std::string_view::npos)
            return BodyKind::Cut;
    }
    if (!rootOpened)
        return BodyKind::NotMarkup;
    return rootClosed ? BodyKind::Answer : BodyKind::Cut;
}
}

quint64 ServiceSession::current()
{
    return session.loadAcquire();
}

quint64 ServiceSession::advance()
{
    return session.fetchAndAddOrdered(1) + 1;
}

namespace ServiceCall {

void setTransferTimeoutForTests(int ms)
{
    transferTimeoutMs = ms > 0 ? ms : TransferTimeoutMs;
}

int transferTimeout()
{
    return transferTimeoutMs;
}

void setReplyLimitForTests(qint64 bytes)
{
    replyLimitBytes = bytes > 0 ? bytes : ReplyLimitBytes;
}

qint64 replyLimit()
{
    return replyLimitBytes;
}

QString overLimitText()
{
    return tr("The reply of the service is larger than the client accepts (%1).")
        .arg(QLocale::c().formattedDataSize(replyLimitBytes, 0));
}

QByteArray inflateSection(QByteArray const &compressed, qint64 limit, bool *overLimit)
{
    QByteArray out;
    inflateSection(compressed, limit, overLimit, &out);
    return out;
}

bool inflateSection(QByteArray const &compressed, qint64 limit, bool *overLimit, QByteArray *out)
{
    if (overLimit)
        *overLimit = false;
    if (compressed.size() < 5)
        return false;
    auto const *data = reinterpret_cast<uchar const *>(compressed.constData());
    quint64 const declared = (quint64(data[0]) << 24) | (quint64(data[1]) << 16) | (quint64(data[2]) << 8) | data[3];
    // No zlib stream, or more than deflate can give from its size: damaged,
    // whatever it declares.
    bool const stream = (data[4] & 0x0F) == 8 && compressed.size() >= 6 && ((data[4] << 8) | data[5]) % 31 == 0;
    if (!stream || declared > quint64(compressed.size() - 4) * 1032)
        return false;
    if (qint64(declared) > limit) {
        if (overLimit)
            *overLimit = true;
        return false;
    }
    if (declared == 0)
        return true;
    // Inflated into the declared length and no further: a stream that
    // holds more than its header says is damaged.
    int const at = out->size();
    if (qint64(at) + qint64(declared) > qint64(std::numeric_limits<int>::max() - 64))
        return false;
    out->resize(at + int(declared));
    uLongf size = uLongf(declared);
    if (::uncompress(reinterpret_cast<Bytef *>(out->data() + at), &size, data + 4, uLong(compressed.size() - 4))
        != Z_OK) {
        out->truncate(at);
        return false;
    }
    out->truncate(at + int(size));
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

// Well-formed UTF-8: no overlong form, no surrogate, nothing past U+10FFFF,
// no sequence cut or broken off. ASCII runs are passed eight bytes at a time.
bool wellFormedUtf8(QByteArray const &body)
{
    auto const *p = reinterpret_cast<uchar const *>(body.constData());
    auto const *const end = p + body.size();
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
        if (end - p < length || p[1] < low || p[1] > high)
            return false;
        for (int k = 2; k < length; ++k)
            if ((p[k] & 0xC0) != 0x80)
                return false;
        p += length;
    }
    return true;
}

bool toUtf8(QByteArray *body, QString *encoding)
{
    QByteArray name = wideEncoding(*body);
    if (name.isEmpty()) {
        bool const marked = body->startsWith(utf8Mark);
        if (!marked)
            name = declaredEncoding(*body);
        if (marked || readsAsUtf8(name)) {
            if (wellFormedUtf8(*body))
                return true;
            if (encoding)
                *encoding = QStringLiteral("UTF-8");
            return false;
        }
    }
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

QNetworkReply *send(QNetworkAccessManager *manager, QByteArray const &verb, QNetworkRequest request,
                    QByteArray const &body)
{
    if (!manager)
        return nullptr;
    // The manager's own timeout runs while a request waits for a connection.
    request.setTransferTimeout(0);
    QNetworkReply *reply = nullptr;
    if (verb == "GET")
        reply = manager->get(request);
    else if (verb == "PUT")
        reply = manager->put(request, body);
    else if (verb == "POST")
        reply = manager->post(request, body);
    else if (verb == "DELETE" && body.isEmpty())
        reply = manager->deleteResource(request);
    else
        reply = manager->sendCustomRequest(request, verb, body);
    if (reply) {
        reply->setProperty(sessionProperty, ServiceSession::current());
        if (!reply->isFinished())
            watchIdle(manager, reply, transferTimeoutMs);
    }
    return reply;
}

quint64 sessionOf(QNetworkReply const *reply)
{
    return reply ? reply->property(sessionProperty).toULongLong() : 0;
}

void abandon(QNetworkReply *reply)
{
    if (!reply)
        return;
    reply->setProperty(sessionProperty, quint64(0));
    reply->setProperty(abandonedProperty, true);
    if (!reply->isFinished())
        reply->abort();
}

bool isAbandoned(QNetworkReply const *reply)
{
    return reply && reply->property(abandonedProperty).toBool();
}

bool isCurrent(QNetworkReply const *reply)
{
    quint64 const stamp = sessionOf(reply);
    return stamp != 0 && stamp == ServiceSession::current();
}

Result finish(QNetworkReply *reply)
{
    Result result;
    QVariant const status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    result.httpStatus = status.isValid() ? status.toInt() : 0;
    result.error = reply->error();
    if (reply->property(overLimitProperty).toBool()) {
        result.message = overLimitText();
        return result;
    }
    if (reply->isOpen())
        result.body = reply->readAll();
    toUtf8(&result.body);  // outcome() tells one it cannot read
    result.outcome = outcome(result.httpStatus, result.error, result.body, &result.message);
    if (result.outcome == ServiceOutcome::Failed && result.httpStatus == 0
        && result.error != QNetworkReply::OperationCanceledError)
        result.message = tr("The service could not be reached: %1").arg(reply->errorString());
    return result;
}

bool unreached(QNetworkReply const *reply, Result const &result)
{
    if (result.httpStatus != 0 || isAbandoned(reply))
        return false;
    switch (result.error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return true;
    default:
        return false;
    }
}

ServiceOutcome outcome(int httpStatus, QNetworkReply::NetworkError error, QByteArray const &body, QString *message)
{
    QString text;
    auto done = [message, &text](ServiceOutcome outcome) {
        if (message)
            *message = text;
        return outcome;
    };
    // A transfer timeout aborts the reply; otherwise only a leave does, for
    // requests of no use any more (abandon()).
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
        text = tr("The service did not answer in time.");
        return done(ServiceOutcome::Failed);
    }
    if (httpStatus == 0) {
        text = tr("The service could not be reached.");
        return done(ServiceOutcome::Failed);
    }
    if (httpStatus >= 400) {
        QString fromElement;
        QByteArray readable = body;
        if (!toUtf8(&readable) || scan(readable, &fromElement) != BodyKind::Error)
            fromElement.clear();
        bool const refused = httpStatus < 500;
        if (!fromElement.isEmpty())
            text = fromElement;
        else if (refused)
            text = tr("The service refused the request (HTTP status %1).").arg(httpStatus);
        else
            text = tr("The service failed to answer the request (HTTP status %1).").arg(httpStatus);
        return done(refused ? ServiceOutcome::Refused : ServiceOutcome::Failed);
    }
    if (error != QNetworkReply::NoError) {
        text = tr("The connection to the service was lost before the reply was complete.");
        return done(ServiceOutcome::Failed);
    }
    if (httpStatus == 204 && body.isEmpty())
        return done(ServiceOutcome::Answered);
    QByteArray readable = body;
    QString encoding;
    if (!toUtf8(&readable, &encoding)) {
        text = tr("The service sent a reply in an encoding the client cannot read (%1).").arg(encoding);
        return done(ServiceOutcome::Failed);
    }
    switch (scan(readable, &text)) {
    case BodyKind::Answer:
        text.clear();
        return done(ServiceOutcome::Answered);
    case BodyKind::Error:
        if (text.isEmpty())
            text = tr("The service refused the request.");
        return done(ServiceOutcome::Refused);
    case BodyKind::NotMarkup:
        text = tr("The service sent a reply that is not XML.");
        return done(ServiceOutcome::Failed);
    case BodyKind::Cut:
        text = tr("The reply of the service was cut short.");
        return done(ServiceOutcome::Failed);
    }
    return done(ServiceOutcome::Failed);
}

QString unconfirmedTitle(Write write)
{
    switch (write) {
    case Write::Add:
        return tr("Addition not confirmed");
    case Write::Change:
        return tr("Change not confirmed");
    case Write::Removal:
        break;
    }
    return tr("Removal not confirmed");
}

QString unconfirmedText(Write write, QString const &what, QString const &reason)
{
    QString text;
    switch (write) {
    case Write::Add:
        text = tr("The service did not confirm the addition of %1; it may have added it.");
        break;
    case Write::Change:
        text = tr("The service did not confirm the change of %1; it may have stored it.");
        break;
    case Write::Removal:
        text = tr("The service did not confirm the removal of %1; it may have removed it.");
        break;
    }
    text = text.arg(what) + QLatin1Char(' ') + tr("What is shown is read again from the service.");
    if (!reason.isEmpty())
        text += QLatin1String("\n\n") + reason;
    return text;
}

bool neverSent(Result const &result)
{
    if (result.httpStatus != 0)
        return false;
    switch (result.error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return true;
    default:
        return false;
    }
}
}
