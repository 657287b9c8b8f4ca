#pragma once

#include "authentication.h"
#include "servicecall.h"
#include "servicerequest.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class WriteLedger;

// Sends a dialog's requests at once through one manager of its own and hands
// their replies to the dialog one at a time. The dialog may close while
// requests are in flight: release() hands the sender over to itself, so those
// requests still reach the service, and it goes away with the last of their
// replies (which nobody parses then).
class SetupRequestSender : public QObject
{
    Q_OBJECT

public:
    // How a DELETE ended: the acknowledgement names the record without an
    // Error (Confirmed); an Error element, an acknowledgement with Error not
    // 0, or a 4xx (Refused); anything else (Unknown), so the service may or
    // may not have removed it.
    enum class RemovalEnding { Confirmed, Refused, Unknown };

    // What a reply brought: whether it had an HTTP status, its body, and
    // the key its request was sent with.
    struct Reply
    {
        bool hasStatus = false;
        QByteArray body;
        QString key;
        // False when a later request of the same key waits or is in flight
        // (sendNewest): the reply answers an edit that was overtaken.
        bool newest = true;
        // Whether the service answered, refused or was not reached (or
        // not in time); what went wrong, for the debug line.
        ServiceOutcome outcome = ServiceOutcome::Answered;
        QString message;
        // The ledger's clock when the request left (see setLedger()).
        quint64 departedAt = 0;
        // A DELETE's answer is judged once, before it is handed on.
        bool judged = false;
        RemovalEnding removal = RemovalEnding::Unknown;
    };
    using Handler = std::function<void(Reply const &)>;

    explicit SetupRequestSender(Authentication const *authentication);
    ~SetupRequestSender() override;

    // The store's ledger of writes: every PUT and DELETE keyed by its record
    // ("PUT Devices 101") is noted there when it leaves and when it ends, and
    // every request notes the ledger's clock when it leaves. Nothing is
    // noted once the owner (the store) is gone.
    void setLedger(QObject *owner, WriteLedger *ledger);

    // Null when the URL may not carry the credentials (the reason is written
    // to the debug output). `key` names what the request is about;
    // busy(key) is true until its reply has come.
    QNetworkReply *send(QByteArray const &method, QString const &path, QString const &parameters,
                        QByteArray const &body, QString const &key = QString());
    // The same for the few resources that take their own parameters first
    // and the application key last.
    QNetworkReply *sendKeyLast(QByteArray const &method, QString const &path, QString const &firstParameters,
                               QByteArray const &body, QString const &key = QString());

    // Requests of one key (one record, one link) leave one at a time. A call
    // while one of its key is under way waits, replacing whatever of that
    // key waited before, so only the newest follows; it goes out as soon as
    // the one under way has ended, whether answered, refused, failed or timed
    // out (also after release()). A repeat of the very request under way is
    // dropped once that one was answered or refused: it would only say the
    // same again.
    // `label` names the change in words for a user who leaves before it was
    // answered. A waiting write that asks for more than the one replacing it
    // (a flag "=1" in its query) hands that on: nothing asked is dropped.
    // A PUT whose newest write did not reach the service (lost, cut, 5xx,
    // timed out) is sent again by itself every second until it is taken,
    // refused, overtaken by a newer write of its key, or its account is left.
    void sendNewest(QByteArray const &method, QString const &path, QString const &parameters,
                    QByteArray const &body, QString const &key, QString const &label = QString());

    // Requests of a held key wait, also when none of it is under way, until
    // unhold(): then the newest of them goes out, or none when `send` is
    // false (a removal of the record was confirmed).
    void hold(QString const &key) { m_held.insert(key); }
    void unhold(QString const &key, bool send);

    bool busy(QString const &key) const { return !key.isEmpty() && m_busyKeys.contains(key); }
    int inFlight() const { return m_sent.size(); }
    int waiting() const { return m_waiting.size(); }
    // Something sent has not been answered, or waits for its turn; the
    // sender lives on (also after release()) until both are done.
    bool underWay() const
    {
        return !m_sent.isEmpty() || !m_waiting.isEmpty() || !m_unsent.isEmpty() || !m_arrivals.isEmpty();
    }
    // Writes of these keys did not reach the service and go again.
    bool unsent(QString const &key) const { return m_unsent.contains(key); }
    int unsentCount() const { return m_unsent.size(); }
    QStringList unsentKeys() const { return m_unsent.keys(); }
    // The user left without them: they are not sent again.
    void dropUnsent();
    // Those changes in words, one line each (the newest of a key once).
    QStringList underWayLabels() const;

    // The handler gets every reply in arrival order. A reply that comes
    // while the handler runs (a box of it spins the event loop) waits until
    // the handler has returned, so no parse is ever entered twice. A large
    // DELETE answer is judged between the window's events before it is
    // noted and handed on; the replies after it wait for it.
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // From the handler, for a reply it reads on after returning (in slices):
    // the replies after it wait until the returned call. Replies still
    // waiting at release() go to the released handler.
    std::function<void()> deferDelivery();
    // Queues a reply as if it had arrived (replays, benchmarks, tests).
    void deliver(Reply const &reply);

    // Stops delivering replies and deletes itself once none is in flight.
    // Replies that come after it go to the released handler, when one was
    // set; it may send further requests.
    void release();
    void setReleasedHandler(Handler handler) { m_releasedHandler = std::move(handler); }
    Handler releasedHandler() const { return m_releasedHandler; }
    // A reply the released handler still reads in slices: the sender lives
    // on until `read` is gone, so what the read finds can be told through
    // storeChanged().
    void keepWhile(QObject *read);
    // False once the account the sender was made for has been left: a
    // reply of it is handed over to nobody then.
    bool sessionCurrent() const { return ServiceSession::current() == m_session; }
    // What tells storeChanged() once a list handed to the store has been
    // read, if this sender is still there by then.
    std::function<void(bool read)> storeChangedOnceRead();

Q_SIGNALS:
    // A reply handled after release() changed the store's lists.
    void storeChanged();

public:

    QNetworkAccessManager *manager() const { return m_manager; }
    ServiceRequest const &serviceRequest() const { return m_serviceRequest; }

private:
    struct Request
    {
        QByteArray method;
        QString path;
        QString parameters;
        QByteArray body;
        bool keyLast = false;
        QString key;
        QString label;
        quint64 departedAt = 0;
        bool resend = false;
    };
    QNetworkReply *sendRequest(Request const &request);
    WriteLedger *ledger() const { return m_ledgerOwner ? m_ledger : nullptr; }
    void noteEnded(Request const &request, Reply const &reply);
    // The query of `newer` with every flag that `older` asked for.
    static QString keepAsked(QString const &older, QString const &newer);
    void unsentKeep(Request const &request, ServiceOutcome outcome, bool current);
    void resendUnsent();
    void deleteWhenDone();
    void finished(QNetworkReply *reply);
    // Arrived replies in their order, each noted and handed on once a
    // DELETE's answer among them is judged.
    struct Arrival
    {
        Request request;
        Reply reply;
        QNetworkReply *network = nullptr;
        bool current = true;
    };
    void takeArrivals();
    void arrive(Arrival const &arrival);
    void deliverQueued();
    void sendWaiting(Request const &ended, ServiceOutcome outcome);
    void deleteFinished();

    Authentication const *m_liveAuthentication;
    ServiceRequest m_serviceRequest;
    // Taken at release(): requests still waiting go out after the dialog,
    // and perhaps the account record, are gone.
    std::unique_ptr<Authentication> m_releasedAuthentication;
    QNetworkAccessManager *m_manager;
    // The newest request of each busy key that waits for the one under way.
    QHash<QString, Request> m_waiting;
    // The newest write of a key that did not reach the service.
    QHash<QString, Request> m_unsent;
    QTimer m_resendTimer;
    // The account the writes belong to; once it is left nothing more goes.
    quint64 m_session = 0;
    QHash<QNetworkReply *, Request> m_sent;
    QSet<QString> m_busyKeys;
    Handler m_handler;
    Handler m_releasedHandler;
    QSet<QString> m_held;
    QList<Reply> m_queue;
    QList<Arrival> m_arrivals;
    // The DELETE answer first in m_arrivals, being judged.
    QPointer<QObject> m_judging;
    bool m_deferred = false;
    quint64 m_deferSerial = 0;
    // Deleted once no handler runs: a box's event loop must not free a reply
    // whose finished signal is still being delivered.
    QList<QNetworkReply *> m_finished;
    bool m_delivering = false;
    bool m_released = false;
    int m_reading = 0;
    QPointer<QObject> m_ledgerOwner;
    WriteLedger *m_ledger = nullptr;
};
