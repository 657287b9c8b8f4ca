/*
 * Sends requests, tracks each from departure to reply, and passes the replies on strictly one
 * after another. A request goes through sendRequest() into m_sent; its end comes back in
 * finished(), which frees the key, starts the next waiting write and queues an arrival.
 * takeArrivals() has a DELETE's answer judged before arrive() notes the ending in the ledger and
 * hands the reply to the current or the released handler. Writes that failed rest in m_unsent for
 * the timer. Once released, the object deletes itself when these containers are empty and no read
 * is kept.
 */
#include "setuprequestsender.h"

#include "networkaccess.h"
#include "setupremoval.h"
#include "writeledger.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <utility>

SetupRequestSender::SetupRequestSender(Authentication const *authentication)
    : m_liveAuthentication(authentication),
      m_serviceRequest(authentication, QString()),
      m_manager(NetworkAccess::create(this)),
      m_session(ServiceSession::current())
{
    connect(m_manager, &QNetworkAccessManager::finished, this, &SetupRequestSender::finished);
    // As often as the store's own write-back goes again.
    m_resendTimer.setInterval(1000);
    connect(&m_resendTimer, &QTimer::timeout, this, &SetupRequestSender::resendUnsent);
}

SetupRequestSender::~SetupRequestSender()
{
    deleteFinished();
}

void SetupRequestSender::setLedger(QObject *owner, WriteLedger *ledger)
{
    m_ledgerOwner = owner;
    m_ledger = ledger;
}

namespace {
// "PUT Devices 101": the record a write is about.
bool recordOfKey(QString const &key, QString const &method, QString *collection, int *id)
{
    // A key has exactly three parts, so "PUT Devices 101" gives "Devices" and 101 when asked for
    // PUT. Another method, another number of parts or a non-numeric Id gives false; use the out
    // values only after true.
    QStringList const parts = key.split(QLatin1Char(' '));
    if (parts.size() != 3 || parts.at(0) != method)
        return false;
    bool ok = false;
    *id = parts.at(2).toInt(&ok);
    *collection = parts.at(1);
    return ok;
}
}

void SetupRequestSender::noteEnded(Request const &request, Reply const &reply)
{
    WriteLedger *notes = ledger();
    QString collection;
    int id = -1;
    if (!notes)
        return;
    if (recordOfKey(request.key, QStringLiteral("PUT"), &collection, &id)) {
        WriteLedger::Ending const ending = reply.outcome == ServiceOutcome::Answered ? WriteLedger::Ending::Confirmed
            : reply.outcome == ServiceOutcome::Refused                          ? WriteLedger::Ending::Refused
                                                                                : WriteLedger::Ending::Unknown;
        notes->writeEnded(collection, id, ending);
    } else if (recordOfKey(request.key, QStringLiteral("DELETE"), &collection, &id)) {
        // For an arrival taken by takeArrivals() the judgement is already in the reply, so judge()
        // does not read the body a second time here.
        SetupRemoval::Ending const judged = SetupRemoval::judge(reply, collection, id);
        notes->removalEnded(collection, id,
                            judged == SetupRemoval::Ending::Confirmed ? WriteLedger::Ending::Confirmed
                                : judged == SetupRemoval::Ending::Refused ? WriteLedger::Ending::Refused
                                                                          : WriteLedger::Ending::Unknown);
    }
}

QNetworkReply *SetupRequestSender::send(QByteArray const &method, QString const &path, QString const &parameters,
                                        QByteArray const &body, QString const &key)
{
    return sendRequest(Request{method, path, parameters, body, false, key, QString()});
}

QNetworkReply *SetupRequestSender::sendKeyLast(QByteArray const &method, QString const &path,
                                               QString const &firstParameters, QByteArray const &body,
                                               QString const &key)
{
    return sendRequest(Request{method, path, firstParameters, body, true, key, QString()});
}

QNetworkReply *SetupRequestSender::sendRequest(Request const &request)
{
    QString const url = request.keyLast ? m_serviceRequest.organisationUrlKeyLast(request.path, request.parameters)
                                        : m_serviceRequest.organisationUrl(request.path, request.parameters);
    QNetworkRequest network;
    QString error;
    // A request that stops here enters neither m_sent nor m_busyKeys: its key does not become busy
    // and no reply will follow.
    if (!m_serviceRequest.request(url, &network, &error)) {
        qDebug().noquote() << "SetupRequestSender::send - not sent:" << error;
        return nullptr;
    }
    QNetworkReply *reply = ServiceCall::send(m_manager, request.method, network, request.body);
    // The request is const, and a resent one still carries its earlier departure time, so the new
    // time goes into a copy.
    Request sent = request;
    if (WriteLedger *notes = ledger()) {
        sent.departedAt = notes->now();
        QString collection;
        int id = -1;
        if (recordOfKey(request.key, QStringLiteral("PUT"), &collection, &id))
            notes->writeSent(collection, id);
        else if (recordOfKey(request.key, QStringLiteral("DELETE"), &collection, &id))
            notes->removalSent(collection, id);
    }
    m_sent.insert(reply, sent);
    if (!request.key.isEmpty())
        m_busyKeys.insert(request.key);
    return reply;
}

void SetupRequestSender::sendNewest(QByteArray const &method, QString const &path, QString const &parameters,
                                    QByteArray const &body, QString const &key, QString const &label)
{
    Request request{method, path, parameters, body, false, key, label};
    // Only a keyed PUT may be repeated by the timer. The flag travels with the request through
    // m_waiting, m_sent and m_unsent, so a repeat that fails again is kept again.
    request.resend = method == "PUT" && !key.isEmpty();
    // The new write overtakes a failed one of its key. Its flags are merged in and the old entry
    // is erased, or the timer would later send the older content over the newer.
    auto unsent = m_unsent.find(key);
    if (unsent != m_unsent.end()) {
        if (unsent->method == method && unsent->path == path)
            request.parameters = keepAsked(unsent->parameters, request.parameters);
        m_unsent.erase(unsent);
    }
    if (busy(key) || m_held.contains(key)) {
        // Only the newest of a record follows the one under way, with all
        // that the one it replaces asked for.
        auto waiting = m_waiting.constFind(key);
        if (waiting != m_waiting.constEnd() && waiting->method == method && waiting->path == path)
            request.parameters = keepAsked(waiting->parameters, request.parameters);
        m_waiting.insert(key, request);
        return;
    }
    sendRequest(request);
}

// With older "a=1&b=0" and newer "a=0&b=1", the asked part "a=1" has the name "a=", and the part
// "a=0" matches it with one character more, so the result is "a=1&b=1". The length check restricts
// this to values of one character; "a=10" stays as it is.
QString SetupRequestSender::keepAsked(QString const &older, QString const &newer)
{
    QStringList parts = newer.split(QLatin1Char('&'));
    for (QString const &asked : older.split(QLatin1Char('&'))) {
        if (!asked.endsWith(QLatin1String("=1")))
            continue;
        QString const name = asked.left(asked.size() - 1);
        for (QString &part : parts)
            if (part.startsWith(name) && part.size() == name.size() + 1)
                part = asked;
    }
    return parts.join(QLatin1Char('&'));
}

// Called for the newest write of a key only. An answer or a refusal settles the write, and so does
// a change of account; only a failure under the same account keeps it for the timer.
void SetupRequestSender::unsentKeep(Request const &request, ServiceOutcome outcome, bool current)
{
    if (!request.resend)
        return;
    if (outcome != ServiceOutcome::Failed || !current) {
        m_unsent.remove(request.key);
        return;
    }
    m_unsent.insert(request.key, request);
    // Starting a running QTimer restarts its interval, so a steady run of failures could keep
    // putting off the repeat.
    if (!m_resendTimer.isActive())
        m_resendTimer.start();
}

void SetupRequestSender::resendUnsent()
{
    if (ServiceSession::current() != m_session) {
        // The account was left: what it did not take stays with it.
        m_unsent.clear();
        m_resendTimer.stop();
        deleteWhenDone();
        return;
    }
    // keys() returns a copy of the keys, so taking entries out of m_unsent inside the loop is
    // fine. A key that is busy or held keeps its entry for a later tick.
    for (QString const &key : m_unsent.keys()) {
        if (busy(key) || m_held.contains(key))
            continue;
        Request const request = m_unsent.take(key);
        sendRequest(request);
    }
    if (m_unsent.isEmpty())
        m_resendTimer.stop();
    deleteWhenDone();
}

void SetupRequestSender::dropUnsent()
{
    // The ledger has to hear of each abandoned write before the entries are cleared, as their keys
    // name the records.
    if (WriteLedger *notes = ledger()) {
        QString collection;
        int id = -1;
        for (auto it = m_unsent.cbegin(); it != m_unsent.cend(); ++it)
            if (recordOfKey(it.key(), QStringLiteral("PUT"), &collection, &id))
                notes->abandoned(collection, id);
    }
    m_unsent.clear();
    m_resendTimer.stop();
    deleteWhenDone();
}

// Call this after whatever may have emptied one of these containers or ended a read, since nothing
// else triggers the deletion after release(). Before release() it does nothing.
void SetupRequestSender::deleteWhenDone()
{
    if (m_released && m_sent.isEmpty() && m_waiting.isEmpty() && m_unsent.isEmpty() && m_arrivals.isEmpty()
        && m_reading == 0)
        deleteLater();
}

void SetupRequestSender::keepWhile(QObject *read)
{
    if (!read)
        return;
    ++m_reading;
    // The count falls when the read object is destroyed, whether it finished or was cancelled, so
    // an aborted read cannot keep the sender alive.
    connect(read, &QObject::destroyed, this, [this] {
        --m_reading;
        deleteWhenDone();
    });
}

std::function<void(bool)> SetupRequestSender::storeChangedOnceRead()
{
    // The store may finish reading after the sender has deleted itself; the guarded pointer turns
    // the call into nothing then.
    QPointer<SetupRequestSender> const held(this);
    return [held](bool read) {
        if (read && held)
            emit held->storeChanged();
    };
}

QStringList SetupRequestSender::underWayLabels() const
{
    QStringList labels;
    QSet<QString> keys;
    auto add = [&](Request const &request) {
        if (!request.key.isEmpty() && keys.contains(request.key))
            return;
        keys.insert(request.key);
        QString const label = request.label.isEmpty() ? tr("A change in the setup configuration") : request.label;
        if (!labels.contains(label))
            labels << label;
    };
    // The newest of a key first: it is the one the user typed last.
    for (Request const &request : m_waiting)
        add(request);
    for (Request const &request : m_unsent)
        add(request);
    for (Request const &request : m_sent)
        add(request);
    return labels;
}

// Only a key that was held is acted on. If a request of the key is still in flight, the waiting
// one stays where it is and sendWaiting() sends it when that one ends.
void SetupRequestSender::unhold(QString const &key, bool send)
{
    if (!m_held.remove(key))
        return;
    if (!send) {
        m_waiting.remove(key);
        return;
    }
    auto next = m_waiting.find(key);
    if (next == m_waiting.end() || busy(key))
        return;
    Request const request = *next;
    m_waiting.erase(next);
    sendRequest(request);
}

// If a write with "a=1" failed and the waiting one says "a=0", the flag is merged first and "a=1"
// goes out. The comparison follows the merge, so an identical request is dropped only when the
// ended one reached the service.
void SetupRequestSender::sendWaiting(Request const &ended, ServiceOutcome outcome)
{
    auto next = m_waiting.find(ended.key);
    if (next == m_waiting.end() || m_held.contains(ended.key))
        return;
    Request request = *next;
    m_waiting.erase(next);
    // What the ended write asked for and did not get goes with the next.
    if (outcome == ServiceOutcome::Failed && request.method == ended.method && request.path == ended.path)
        request.parameters = keepAsked(ended.parameters, request.parameters);
    bool const repeat = request.method == ended.method && request.path == ended.path
        && request.parameters == ended.parameters && request.body == ended.body;
    if (repeat && outcome != ServiceOutcome::Failed)
        return;
    sendRequest(request);
}

void SetupRequestSender::finished(QNetworkReply *reply)
{
    // Taken out of m_sent first, so the search below finds only other requests of the key. send()
    // does not queue by key, so several may be in flight, and the key stays busy until the last
    // has ended.
    Request const request = m_sent.take(reply);
    QString const &key = request.key;
    bool const current = ServiceCall::isCurrent(reply);
    ServiceCall::Result const result = ServiceCall::finish(reply);
    bool newest = true;
    if (!key.isEmpty()) {
        bool stillBusy = false;
        for (Request const &other : qAsConst(m_sent))
            stillBusy = stillBusy || other.key == key;
        if (!stillBusy)
            m_busyKeys.remove(key);
        if (!current)
            // The account it was sent for is gone: nothing of it follows.
            m_waiting.remove(key);
        // The next of its key goes out now, whether or not anyone reads it.
        if (!stillBusy)
            sendWaiting(request, result.outcome);
        // Asked after sendWaiting(), which may have made the key busy again; this reply then
        // answers an overtaken edit and must not put its own write into m_unsent.
        newest = !busy(key) && !m_waiting.contains(key);
        if (newest)
            unsentKeep(request, result.outcome, current);
    }
    Reply arrived;
    arrived.hasStatus = result.httpStatus > 0;
    arrived.body = result.body;
    arrived.key = key;
    arrived.newest = newest;
    arrived.outcome = result.outcome;
    arrived.message = result.message;
    arrived.departedAt = request.departedAt;
    m_arrivals.append(Arrival{request, arrived, reply, current});
    takeArrivals();
}

// Arrivals leave strictly from the front, so a large DELETE answer holds back those behind it.
// While m_judging is set, a new arrival is only appended, and the callback resumes the loop.
void SetupRequestSender::takeArrivals()
{
    while (!m_arrivals.isEmpty() && !m_judging) {
        Arrival &first = m_arrivals.first();
        QString collection;
        int id = -1;
        if (!first.reply.judged && recordOfKey(first.request.key, QStringLiteral("DELETE"), &collection, &id)) {
            // Judged at once when small (null returned), else in slices.
            QObject *const judging = SetupRemoval::readEnding(
                first.reply, collection, id, this, [this](SetupRemoval::Ending ending) {
                    // m_judging is still null when a small answer is judged inside readEnding(),
                    // and the loop around it goes on by itself. It is set only for a sliced read,
                    // whose callback must restart the loop.
                    bool const later = m_judging;
                    m_judging = nullptr;
                    m_arrivals.first().reply.removal = ending;
                    m_arrivals.first().reply.judged = true;
                    if (later)
                        takeArrivals();
                });
            if (judging) {
                m_judging = judging;
                return;
            }
        }
        // Removed from the list before it is handled, because a handler may spin the event loop
        // and enter takeArrivals() again.
        arrive(m_arrivals.takeFirst());
    }
}

void SetupRequestSender::arrive(Arrival const &arrival)
{
    Request const &request = arrival.request;
    Reply const &arrived = arrival.reply;
    QNetworkReply *const reply = arrival.network;
    // The account may have been left while the answer was judged.
    bool const current = arrival.current && ServiceCall::isCurrent(reply);
    // Noted before anyone reads the reply: a read sent from its handler
    // left after this ending.
    noteEnded(request, arrived);
    if (m_released || !current) {
        reply->deleteLater();
        if (!current) {
            // Nothing held for a record of a gone account follows either.
            for (QString const &held : qAsConst(m_held))
                m_waiting.remove(held);
            m_held.clear();
            m_unsent.clear();
        }
        // The released handler may send further requests, so the check for deletion comes after it
        // and sees them in m_sent.
        if (m_released && current && m_releasedHandler)
            m_releasedHandler(arrived);
        deleteWhenDone();
        return;
    }
    m_finished.append(reply);
    deliver(arrived);
}

void SetupRequestSender::deliver(Reply const &reply)
{
    m_queue.append(reply);
    deliverQueued();
}

// A nested call made while a handler runs returns at once, and the outer loop picks up what was
// queued meanwhile. Deferring ends the loop with the rest still queued, and the finished network
// replies are kept until delivery resumes.
void SetupRequestSender::deliverQueued()
{
    if (m_delivering || m_deferred)
        return;
    m_delivering = true;
    while (!m_queue.isEmpty() && !m_deferred) {
        Reply const next = m_queue.takeFirst();
        // A copy: the handler may be dropped (release()) while it runs.
        Handler const handler = m_handler;
        if (handler && !m_released)
            handler(next);
    }
    m_delivering = false;
    if (!m_deferred)
        deleteFinished();
}

std::function<void()> SetupRequestSender::deferDelivery()
{
    m_deferred = true;
    // The serial ties each returned function to its own deferral: after a second call the function
    // with serial 1 does nothing while the current serial is 2. Calling a function twice is
    // harmless as well, since m_deferred is already false.
    quint64 const serial = ++m_deferSerial;
    QPointer<SetupRequestSender> const self(this);
    return [self, serial] {
        if (!self || !self->m_deferred || self->m_deferSerial != serial)
            return;
        self->m_deferred = false;
        self->deliverQueued();
    };
}

void SetupRequestSender::deleteFinished()
{
    for (QNetworkReply *reply : qAsConst(m_finished))
        reply->deleteLater();
    m_finished.clear();
}

void SetupRequestSender::release()
{
    m_released = true;
    // Waiting and repeated writes may go out after the dialog's own record is gone, so the
    // credentials are copied and the request builder is pointed at the copy before anything else
    // is sent.
    m_releasedAuthentication = std::make_unique<Authentication>(*m_liveAuthentication);
    m_serviceRequest = ServiceRequest(m_releasedAuthentication.get(), QString());
    m_handler = Handler();
    m_deferred = false;
    // What came while the dialog read a reply of its own is still told.
    QList<Reply> const waited = std::exchange(m_queue, {});
    if (m_releasedHandler && sessionCurrent())
        for (Reply const &reply : waited)
            if (!reply.key.isEmpty())
                m_releasedHandler(reply);
    // When release() is called from within a handler, the network replies are left to
    // deliverQueued(), which deletes them once that handler has returned.
    if (!m_delivering)
        deleteFinished();
    deleteWhenDone();
}
