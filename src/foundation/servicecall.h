#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>

class QNetworkAccessManager;
class ReplyBody;

// The client's one session counter. Every log-in attempt, a cancelled
// log-in, a log-out and an account switch advance it; a reply sent in an
// earlier session belongs to an account or attempt that is gone and is
// dropped before anything of it is read.
class ServiceSession
{
public:
    static quint64 current();
    static quint64 advance();  // the new session
};

// How a request ended, decided for every request in one place.
enum class ServiceOutcome {
    Answered,  // a readable reply without an Error element
    Refused,   // HTTP 4xx, or an Error element under a success status
    Failed,    // HTTP 5xx, lost connection, timeout, cut or unreadable body
};

// Every direct request of the client goes out through send() and is judged
// by finish() or outcome(). Callers drop a reply with !isCurrent() before
// they read it, then switch on the outcome.
namespace ServiceCall {
// Without a byte moving for this long a request ends as failed.
constexpr int TransferTimeoutMs = 30000;
// Tests shorten the timeout; 0 or less restores TransferTimeoutMs.
void setTransferTimeoutForTests(int ms);
int transferTimeout();

// The most a reply body may hold, and a compressed section once inflated:
// ample for the largest organisation and a year of one-minute values. A
// reply that passes it is ended and fails.
constexpr qint64 ReplyLimitBytes = 512LL * 1024 * 1024;
// Tests lower the limit; 0 or less restores ReplyLimitBytes.
void setReplyLimitForTests(qint64 bytes);
qint64 replyLimit();
// "The reply of the service is larger than the client accepts (512 MiB)."
QString overLimitText();
// A section in Qt's compression format (a 4-byte big-endian length, then a
// zlib stream), inflated only when its declared length is at most limit.
// Damaged data (no zlib stream, a length deflate cannot reach, a stream that
// holds more than it declares) gives an empty result; a declared length
// above the limit sets *overLimit and gives an empty result without
// inflating.
QByteArray inflateSection(QByteArray const &compressed, qint64 limit, bool *overLimit);
// The same, appended to *out without an array of its own in between; false,
// with *out as it was, for damaged data or a length above the limit.
bool inflateSection(QByteArray const &compressed, qint64 limit, bool *overLimit, QByteArray *out);
// The body as UTF-8 with a declaration that says so, from the encoding its
// byte-order mark or XML declaration names (UTF-16, UTF-32, Latin-1...).
// False, leaving the body as it is, for an encoding the client cannot read
// or bytes that are not in the one named; *encoding then names it.
bool toUtf8(QByteArray *body, QString *encoding = nullptr);

// Sends verb (GET, PUT, POST, DELETE or any other) with body, stamps the
// reply with the current session and applies the transfer timeout. Its
// clock starts when the request can have one of the connections the
// manager keeps to the host, so requests sent in bulk do not time out while
// they wait for one. A request that times out ends like a lost connection:
// finished() comes with an error. Null without a manager.
QNetworkReply *send(QNetworkAccessManager *manager, QByteArray const &verb, QNetworkRequest request,
                    QByteArray const &body = QByteArray());
// The reply was sent by send() in the current session.
bool isCurrent(QNetworkReply const *reply);
// The session a reply was sent in; 0 for one that send() did not send.
quint64 sessionOf(QNetworkReply const *reply);
// Ends a request whose answer is wanted no more (the user left, or the
// record it was for is no longer shown): the reply belongs to no session
// from now on, so whoever handles finished() drops it unread, and its end
// says nothing about the service.
void abandon(QNetworkReply *reply);
bool isAbandoned(QNetworkReply const *reply);

struct Result
{
    ServiceOutcome outcome = ServiceOutcome::Failed;
    int httpStatus = 0;  // 0 without a status line
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QString message;  // the Error element's message or a clear one; empty when answered
    // Where the body's first Error element starts (in the UTF-8 given here):
    // noErrorElement when it holds none, unscanned when that is not known
    // (the scan stopped at text that is not markup, or the body could not
    // be read).
    static constexpr qint64 noErrorElement = -1;
    static constexpr qint64 unscanned = -2;
    qint64 errorAt = unscanned;
};
// Reads the whole body of a finished reply and judges it. The body comes as
// UTF-8 whatever encoding the reply was in; one over replyLimit() or in an
// encoding the client cannot read fails with its own message.
Result finish(QNetworkReply *reply);
// finish() for a body taken in piece by piece: the same result as finish()
// gives for a reply with that status, error and body. Takes the body.
Result conclude(int httpStatus, QNetworkReply::NetworkError error, ReplyBody &body);
// The bytes of a reply's body received so far.
qint64 received(QNetworkReply const *reply);

// The request did not reach the service or got nothing back: no status, and
// a connection that could not be made, broke off or stayed silent until the
// transfer timeout. An abandoned request does not count.
bool unreached(QNetworkReply const *reply, Result const &result);

// The rule itself: status first (no status, 5xx failed; 4xx refused), then
// the network error (a cut body or a timeout under a success status is
// failed), then the body. The body check is one scan over the markup that
// stops at the first Error element; it does not check well-formedness (the
// area's own parse does), only that the body is markup, that its root
// element is closed (a cut body is not) and whether an Error element stands
// outside comments and CDATA sections. It reads no attribute but the
// Error's, so it costs a small part of a streaming parse even for bodies of
// tens of megabytes. Compressed sections are not looked into: the service
// sends its Error elements in the clear. A body in another encoding than
// UTF-8 is read as toUtf8() gives it.
ServiceOutcome outcome(int httpStatus, QNetworkReply::NetworkError error, QByteArray const &body,
                       QString *message = nullptr);

// A write whose outcome is Failed may still have been carried out: the
// service can have stored it before its answer was lost or cut. Such a write
// is told as unconfirmed, never as failed or as done, and the caller reads
// the affected records again so that what is shown is what the service
// holds. One wording for every window.
enum class Write { Add, Change, Removal };
// "Addition not confirmed", "Change not confirmed", "Removal not confirmed".
QString unconfirmedTitle(Write write);
// `what` names the record, as in: the device type "Soil probe". `reason` is
// the Result's message (may be empty). The text says that the service did
// not confirm the write, that it may have carried it out, and that what is
// shown is read again.
QString unconfirmedText(Write write, QString const &what, QString const &reason = QString());
// The write never left: no connection could be made to the service (refused,
// no such host, a certificate that does not verify), so it surely was not
// carried out. Any other failure may have been.
bool neverSent(Result const &result);
}
