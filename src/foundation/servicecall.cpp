#include "servicecall.h"

#include "replybody.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QTimer>
#include <QUrl>

#include <limits>
#include <memory>
#include <unordered_map>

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

// The bodies of unfinished replies, taken in as they arrive.
std::unordered_map<QNetworkReply const *, std::unique_ptr<ReplyBody>> bodies;

// Ends a reply whose body passes the limit, from the event loop, not from
// inside the manager's own signal. What came of it is dropped at once; the
// rest waits in the reply until the abort.
void endOverLimit(QNetworkReply *reply)
{
    if (reply->property(overLimitProperty).toBool())
        return;
    reply->setProperty(overLimitProperty, true);
    bodies.erase(reply);
    QMetaObject::invokeMethod(reply, [reply] {
        if (!reply->isFinished())
            reply->abort();
    }, Qt::QueuedConnection);
}

// The body is read and checked piece by piece as it arrives, so that
// finish() only has its end to check, and is held once, not in the reply and
// again in a copy.
void takeIn(QNetworkReply *reply)
{
    bodies[reply] = std::make_unique<ReplyBody>();
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply] {
        auto const it = bodies.find(reply);
        qint64 const announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (it != bodies.end() && announced <= replyLimitBytes)
            it->second->reserve(announced);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply] {
        auto const it = bodies.find(reply);
        if (it == bodies.end())
            return;
        it->second->readFrom(reply);
        if (it->second->size() > replyLimitBytes)
            endOverLimit(reply);
    });
    QObject::connect(reply, &QObject::destroyed, [reply] { bodies.erase(reply); });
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
    // A body past the limit (or announcing one) is ended.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > replyLimitBytes || total > replyLimitBytes)
            endOverLimit(reply);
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

// ServiceCall::outcome(); `read` tells what the body holds.
ServiceOutcome rule(int httpStatus, QNetworkReply::NetworkError error, bool emptyBody, ReplyBody::Verdict const &read,
                    QString *message)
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
        bool const refused = httpStatus < 500;
        if (read.readable && read.kind == ReplyBody::Kind::Error && !read.message.isEmpty())
            text = read.message;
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
    if (httpStatus == 204 && emptyBody)
        return done(ServiceOutcome::Answered);
    if (!read.readable) {
        text = tr("The service sent a reply in an encoding the client cannot read (%1).").arg(read.encoding);
        return done(ServiceOutcome::Failed);
    }
    switch (read.kind) {
    case ReplyBody::Kind::Answer:
        return done(ServiceOutcome::Answered);
    case ReplyBody::Kind::Error:
        text = read.message.isEmpty() ? tr("The service refused the request.") : read.message;
        return done(ServiceOutcome::Refused);
    case ReplyBody::Kind::NotMarkup:
        text = tr("The service sent a reply that is not XML.");
        return done(ServiceOutcome::Failed);
    case ReplyBody::Kind::Cut:
        text = tr("The reply of the service was cut short.");
        return done(ServiceOutcome::Failed);
    }
    return done(ServiceOutcome::Failed);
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
        if (!reply->isFinished()) {
            takeIn(reply);
            watchIdle(manager, reply, transferTimeoutMs);
        }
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
    QVariant const status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    int const httpStatus = status.isValid() ? status.toInt() : 0;
    std::unique_ptr<ReplyBody> body;
    auto const taken = bodies.find(reply);
    if (taken != bodies.end()) {
        body = std::move(taken->second);
        bodies.erase(taken);
    }
    if (reply->property(overLimitProperty).toBool()) {
        Result result;
        result.httpStatus = httpStatus;
        result.error = reply->error();
        result.message = overLimitText();
        return result;
    }
    // A reply closed by an abort gives nothing of what it had.
    if (!body || !reply->isOpen())
        body = std::make_unique<ReplyBody>();
    if (reply->isOpen())
        body->readFrom(reply);
    Result result = conclude(httpStatus, reply->error(), *body);
    if (result.outcome == ServiceOutcome::Failed && result.httpStatus == 0
        && result.error != QNetworkReply::OperationCanceledError)
        result.message = tr("The service could not be reached: %1").arg(reply->errorString());
    return result;
}

Result conclude(int httpStatus, QNetworkReply::NetworkError error, ReplyBody &body)
{
    Result result;
    result.httpStatus = httpStatus;
    result.error = error;
    ReplyBody::Verdict verdict;
    body.conclude(&result.body, &verdict);
    // An unreadable body is not empty, though nothing of it is kept.
    result.outcome = rule(httpStatus, error, result.body.isEmpty() && verdict.readable, verdict, &result.message);
    // Where the scan stopped short of the end (not markup), an XML reader
    // may still go on: that body is not told as holding no Error element.
    if (verdict.readable && verdict.kind != ReplyBody::Kind::NotMarkup)
        result.errorAt = verdict.errorAt;
    return result;
}

qint64 received(QNetworkReply const *reply)
{
    if (!reply)
        return 0;
    auto const it = bodies.find(reply);
    return (it != bodies.end() ? it->second->size() : 0) + reply->bytesAvailable();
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
    // Judged as a body taken in as it comes.
    ReplyBody taken;
    taken.append(body.constData(), body.size());
    Result const result = conclude(httpStatus, error, taken);
    if (message)
        *message = result.message;
    return result.outcome;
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
