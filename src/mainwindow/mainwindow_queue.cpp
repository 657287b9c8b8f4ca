#include "mainwindow.h"
#include "mainwindow_dashboardsstate.h"
#include "mainwindow_exportsstate.h"

#include "clock.h"
#include "device.h"
#include "devicetransformation.h"
#include "networkaccess.h"
#include "prompt.h"
#include "setupmodel.h"
#include "xmlvalue.h"

#include <QBuffer>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStatusBar>
#include <QUuid>

namespace {
// How often an unanswered entry is sent before the user is told.
constexpr int maximumAttempts = 5;
}

QByteArray MainWindow::requestIdNew() const
{
    QByteArray id;
    do
        id = QUuid::createUuid().toByteArray(QUuid::WithBraces);
    while (requestIdExists(id));
    return id;
}

bool MainWindow::requestIdExists(QByteArray const &id) const
{
    for (int kind = 0; kind < requestKinds; ++kind)
        if (requestMap(kind).contains(id))
            return true;
    return false;
}

// The five kinds of queued request in serving order, indexed by value source
// kind: the map an entry waits in, the cache it fills (whose source names the
// resource and the target's own parameters) and the entry's target fields
// for a source. Fields of other kinds stay at their defaults, so two entries
// for one cache have equal targets.
struct MainWindow::RequestKind
{
    QMap<QByteArray, QueuedRequest> MainWindow::*map;
    ValueSource (*source)(QueuedRequest const &entry);
    void (*target)(ValueSource const &source, QueuedRequest *entry);
};

MainWindow::RequestKind const &MainWindow::requestKind(int kind)
{
    static RequestKind const kinds[requestKinds] = {
        {&MainWindow::m_deviceRequests,
         [](QueuedRequest const &e) { return ValueSource::forDevice(e.device); },
         [](ValueSource const &s, QueuedRequest *e) { e->device = s.device; }},
        {&MainWindow::m_deviceTransformationChannelRequests,
         [](QueuedRequest const &e) {
             return ValueSource::forTransformationChannel(e.deviceTransformation,
                                                          e.deviceTransformation->channelWithId(e.channelId));
         },
         [](ValueSource const &s, QueuedRequest *e) {
             e->deviceTransformation = s.deviceTransformation;
             e->channelId = s.outputPosition();
         }},
        {&MainWindow::m_modelSimulationRequests,
         [](QueuedRequest const &e) { return ValueSource::forSimulation(e.setupModel, e.quantityType, e.quantityId); },
         [](ValueSource const &s, QueuedRequest *e) {
             e->setupModel = s.setupModel;
             e->quantityType = s.quantityType;
             e->quantityId = s.quantityId;
         }},
        {&MainWindow::m_modelCalibrationOptimizerVariableRequests,
         [](QueuedRequest const &e) { return ValueSource::forOptimizerVariable(e.setupModel, e.optimizerVariableId); },
         [](ValueSource const &s, QueuedRequest *e) {
             e->setupModel = s.setupModel;
             e->optimizerVariableId = s.optimizerVariableId;
         }},
        {&MainWindow::m_modelCalibrationObjectiveRequests,
         [](QueuedRequest const &e) { return ValueSource::forObjective(e.setupModel); },
         [](ValueSource const &s, QueuedRequest *e) { e->setupModel = s.setupModel; }},
    };
    return kinds[kind];
}

QMap<QByteArray, QueuedRequest> &MainWindow::requestMap(int kind)
{
    return this->*requestKind(kind).map;
}

QMap<QByteArray, QueuedRequest> const &MainWindow::requestMap(int kind) const
{
    return this->*requestKind(kind).map;
}

QueuedRequest MainWindow::requestTarget(ValueSource const &source)
{
    QueuedRequest entry;
    requestKind(source.kind).target(source, &entry);
    entry.limit = source.sendsLimit();
    return entry;
}

bool MainWindow::requestSameTarget(QueuedRequest const &a, QueuedRequest const &b)
{
    return a.device == b.device && a.deviceTransformation == b.deviceTransformation && a.channelId == b.channelId
        && a.setupModel == b.setupModel && a.quantityType == b.quantityType && a.quantityId == b.quantityId
        && a.optimizerVariableId == b.optimizerVariableId;
}

void MainWindow::requestQueueAdd(int kind, QueuedRequest entry)
{
    m_requestLastQueuedId = requestIdNew();
    requestMap(kind).insert(m_requestLastQueuedId, std::move(entry));
    m_requestsUnsent.insert({kind, m_requestLastQueuedId});
}

void MainWindow::deviceRequest(Device *device, QString rangeString, bool limit)
{
    QueuedRequest entry;
    entry.device = device;
    entry.rangeString = std::move(rangeString);
    entry.limit = limit;
    requestQueueAdd(ValueSource::DeviceChannel, std::move(entry));
}

void MainWindow::deviceTransformationChannelRequest(DeviceTransformation *deviceTransformation, int channelId,
                                                    QString rangeString, bool limit)
{
    QueuedRequest entry;
    entry.deviceTransformation = deviceTransformation;
    entry.channelId = channelId;
    entry.rangeString = std::move(rangeString);
    entry.limit = limit;
    requestQueueAdd(ValueSource::DeviceTransformationChannel, std::move(entry));
}

void MainWindow::modelSimulationRequest(SetupModel *setupModel, QString quantityType, int quantityId,
                                        QString rangeString, bool limit)
{
    QueuedRequest entry;
    entry.setupModel = setupModel;
    entry.quantityType = std::move(quantityType);
    entry.quantityId = quantityId;
    entry.rangeString = std::move(rangeString);
    entry.limit = limit;
    requestQueueAdd(ValueSource::ModelSimulation, std::move(entry));
}

void MainWindow::modelCalibrationOptimizerVariableRequest(SetupModel *setupModel, int optimizerVariableId,
                                                          QString rangeString)
{
    QueuedRequest entry;
    entry.setupModel = setupModel;
    entry.optimizerVariableId = optimizerVariableId;
    entry.rangeString = std::move(rangeString);
    entry.limit = false;
    requestQueueAdd(ValueSource::ModelCalibrationOptimizerVariable, std::move(entry));
}

void MainWindow::modelCalibrationObjectiveRequest(SetupModel *setupModel, QString rangeString)
{
    QueuedRequest entry;
    entry.setupModel = setupModel;
    entry.rangeString = std::move(rangeString);
    entry.limit = false;
    requestQueueAdd(ValueSource::ModelCalibrationObjectiveValue, std::move(entry));
}

QueuedRequest *MainWindow::requestQueueLast()
{
    return requestQueueFind(m_requestLastQueuedId);
}

QueuedRequest *MainWindow::requestQueueFind(QByteArray const &id, int *kind)
{
    for (int k = 0; k < requestKinds; ++k) {
        QMap<QByteArray, QueuedRequest> &map = requestMap(k);
        auto it = map.find(id);
        if (it != map.end()) {
            if (kind)
                *kind = k;
            return &it.value();
        }
    }
    return nullptr;
}

// A live request that brought nothing: the next tick comes all the same.
void MainWindow::requestQueueLiveLost()
{
    if (m_timeControlsLive || dashboardShowsLiveTile())
        m_dataLiveTimer.start();
}

void MainWindow::requestQueueClear()
{
    exportDownloadsCancel();
    for (int kind = 0; kind < requestKinds; ++kind) {
        QMap<QByteArray, QueuedRequest> &map = requestMap(kind);
        for (QueuedRequest const &entry : map)
            m_waitCursor.release(entry.waitCursor);
        map.clear();
    }
    m_requestsUnsent.clear();
    m_requestsDue.clear();
    m_requestsToDrop.clear();
    // Sends still under way keep their place in the window until they end:
    // their connections are still taken.
}

// The URL of one queued entry of a kind.
QString MainWindow::requestUrl(int kind, QueuedRequest const &entry) const
{
    ValueSource const source = requestKind(kind).source(entry);
    // A target that no longer resolves (an output position gone) has no URL.
    if (!source.isComplete())
        return QString();
    QString const setup = QLatin1String("&setup_id=") + QString::number(m_currentSetupId);
    QString const limit = entry.limit ? QLatin1String("&limit=") + QString::number(width()) : QString();
    return m_serviceRequest.organisationUrl(source.resourcePath(), setup + source.targetParameters()
                                                                     + entry.rangeString
                                                                     + QStringLiteral("&compression=1") + limit);
}

namespace {
// Queued sends under way at once. The network manager opens six connections
// per host; a few more keep them busy while replies are read. A send waiting
// for a connection does not run its transfer timeout yet.
constexpr int requestWindow = 8;
}

// Sends one entry; false when it is gone. A send that cannot go out counts
// as one that went unanswered.
bool MainWindow::requestQueueSend(int kind, QByteArray const &id, qint64 now)
{
    QueuedRequest *entry = requestQueueFind(id);
    if (!entry)
        return false;
    QString const url = requestUrl(kind, *entry);
    if (url.isEmpty()) {
        // Nothing to ask for (an output position gone): the entry goes
        // without a request and without counting as unanswered.
        m_waitCursor.release(entry->waitCursor);
        bool const live = entry->live;
        requestMap(kind).remove(id);
        if (live)
            requestQueueLiveLost();
        return false;
    }
    entry->lastSent = now;
    ++entry->attempts;
    if (QNetworkReply *reply = get(url, id)) {
        entry->inFlight = true;
        m_requestsInFlight.insert(reply, id);
    } else {
        requestQueueUnanswered(id);
    }
    return true;
}

// The send of a queued entry ended without taking it off: it goes again by
// the resend rule, more than attempts times 2 s after its last send, or is
// dropped at the next tick after the fifth.
void MainWindow::requestQueueUnanswered(QByteArray const &id)
{
    int kind = 0;
    QueuedRequest *entry = requestQueueFind(id, &kind);
    if (!entry || entry->inFlight)
        return;
    if (entry->attempts >= maximumAttempts) {
        m_requestsToDrop.append({kind, id});
        return;
    }
    entry->dueAt = entry->lastSent + qint64(entry->attempts) * 2000 + 1;
    m_requestsDue.emplace(entry->dueAt, std::make_pair(kind, id));
}

// One tick: drops what is spent, then fills the window, first with due
// resends, then with entries never sent. Its cost follows what it sends,
// not what is queued.
void MainWindow::requestTimerTimeout()
{
    qint64 const now = Clock::currentMSecsSinceEpoch();
    int dropped = 0;
    auto drop = [&](int kind, QByteArray const &id) {
        QMap<QByteArray, QueuedRequest> &map = requestMap(kind);
        auto it = map.find(id);
        if (it == map.end())
            return;
        ++dropped;
        m_waitCursor.release(it->waitCursor);
        if (it->live)
            requestQueueLiveLost();
        map.erase(it);
    };
    QList<std::pair<int, QByteArray>> const spent = std::move(m_requestsToDrop);
    m_requestsToDrop.clear();
    for (auto const &key : spent)
        drop(key.first, key.second);
    while (m_requestsInFlight.size() < requestWindow && !m_requestsDue.empty()
           && m_requestsDue.begin()->first <= now) {
        auto const key = m_requestsDue.begin()->second;
        qint64 const dueAt = m_requestsDue.begin()->first;
        m_requestsDue.erase(m_requestsDue.begin());
        QueuedRequest *entry = requestQueueFind(key.second);
        if (!entry || entry->inFlight || entry->dueAt != dueAt)
            continue;
        if (entry->attempts >= maximumAttempts)
            drop(key.first, key.second);
        else
            requestQueueSend(key.first, key.second, now);
    }
    while (m_requestsInFlight.size() < requestWindow && !m_requestsUnsent.empty()) {
        auto const key = *m_requestsUnsent.begin();
        m_requestsUnsent.erase(m_requestsUnsent.begin());
        QueuedRequest *entry = requestQueueFind(key.second);
        if (!entry || entry->inFlight || entry->lastSent != 0)
            continue;
        if (entry->attempts >= maximumAttempts)
            drop(key.first, key.second);
        else
            requestQueueSend(key.first, key.second, now);
    }
    if (dropped == 0)
        return;
    // While the service cannot be reached, that notice stays; the drops are
    // told when it answers again.
    if (m_serviceUnreached)
        m_serviceReachDropped += dropped;
    else
        requestQueueDroppedTell(dropped);
}

void MainWindow::requestQueueDroppedTell(int dropped)
{
    m_statusbar->showMessage(translate("%n data request(s) got no answer after five attempts; "
                                       "the graphs may miss values. Press Reload to try again.")
                                 .replace(QLatin1String("%n"), QString::number(dropped)));
}

void MainWindow::serviceReachNoted(bool reached)
{
    QString const notice = translate("The service cannot be reached; changes are kept and sent when it answers.");
    if (reached == !m_serviceUnreached)
        return;
    m_serviceUnreached = !reached;
    if (!reached) {
        m_serviceReachCovered = m_statusbar->currentMessage();
        m_statusbar->showMessage(notice);
        return;
    }
    // Only the notice itself goes: a message shown since stays.
    if (m_statusbar->currentMessage() == notice) {
        if (m_serviceReachDropped > 0)
            requestQueueDroppedTell(m_serviceReachDropped);
        else if (m_serviceReachCovered.isEmpty())
            m_statusbar->clearMessage();
        else
            m_statusbar->showMessage(m_serviceReachCovered);
    }
    m_serviceReachCovered.clear();
    m_serviceReachDropped = 0;
}

void MainWindow::loadSlowNoted(QString const &text)
{
    if (!text.isEmpty()) {
        m_statusbar->showMessage(text);
        m_loadSlowShown = text;
        return;
    }
    // Only the notice itself goes: a message shown since stays.
    if (!m_loadSlowShown.isEmpty() && m_statusbar->currentMessage() == m_loadSlowShown)
        m_statusbar->clearMessage();
    m_loadSlowShown.clear();
}

// A GET with the account's credentials; null when the address may not carry
// them (the reason goes to the debug output).
QNetworkReply *MainWindow::get(QString const &url, QByteArray const &requestId)
{
    QNetworkRequest request;
    QString error;
    if (!m_serviceRequest.request(url, &request, &error)) {
        qDebug() << "MainWindow::get -" << error;
        return nullptr;
    }
    if (!requestId.isEmpty())
        request.setRawHeader("X-Request-ID", requestId);
    return ServiceCall::send(m_networkAccessManager, "GET", request);
}

QNetworkReply *MainWindow::send(QByteArray const &verb, QString const &url, QByteArray const &body)
{
    QNetworkRequest request;
    QString error;
    if (!m_serviceRequest.request(url, &request, &error)) {
        qDebug() << "MainWindow::send -" << error;
        return nullptr;
    }
    return ServiceCall::send(m_networkAccessManager, verb, request, body);
}

void MainWindow::requestQueueRemove(QByteArray const &id)
{
    for (int kind = 0; kind < requestKinds; ++kind) {
        QMap<QByteArray, QueuedRequest> &map = requestMap(kind);
        auto it = map.find(id);
        if (it == map.end())
            continue;
        m_waitCursor.release(it->waitCursor);
        map.erase(it);
    }
}

QueuedRequest *MainWindow::requestQueueSendEnded(QNetworkReply *reply, QByteArray const &id)
{
    if (!m_requestsInFlight.remove(reply))
        return nullptr;
    QueuedRequest *entry = requestQueueFind(id);
    if (!entry)
        return nullptr;
    entry->inFlight = false;
    m_waitCursor.release(entry->waitCursor);
    entry->waitCursor = 0;
    return entry;
}

void MainWindow::sslErrors(QNetworkReply *, QList<QSslError> const &errors)
{
    NetworkAccess::logSslErrors("MainWindow", errors);
}

void MainWindow::networkReply(QNetworkReply *reply)
{
    reply->deleteLater();
    // Before anything is read or shown: an error box comes without it.
    m_waitCursor.release(reply);
    bool const logIn = reply == m_logInReply;
    // The id the request was sent with; the queue's own sends alone carry one.
    QByteArray const sentFor = reply->request().rawHeader("X-Request-ID");
    QueuedRequest *entry = requestQueueSendEnded(reply, sentFor);
    ArrivedReply arrived;
    arrived.live = entry && entry->live;
    arrived.logIn = logIn;
    arrived.exportTicket = m_exports->m_exportReplies.take(reply);
    arrived.dashboardSave = dashboardSaveTake(reply);
    arrived.commandWrite = sensorNetworkWriteTake(reply);
    analyticsReplyArrived(reply, &arrived);
    // Aborted when the user left: nothing waits for it.
    if (ServiceCall::isAbandoned(reply))
        return;
    // A reply of an earlier log-in attempt or of an account left: unread.
    if (!ServiceCall::isCurrent(reply) && reply != m_versionReply) {
        if (entry)
            requestQueueUnanswered(sentFor);
        m_dashboards->m_dashboardSaves.remove(arrived.dashboardSave);
        return;
    }
    ServiceCall::Result result = ServiceCall::finish(reply);
    // The log-in and the version check have their own messages.
    if (!logIn && reply != m_versionReply && m_settingsDialog)
        serviceReachNoted(!ServiceCall::unreached(reply, result));
    arrived.hasStatus = result.httpStatus != 0;
    arrived.status = result.httpStatus;
    arrived.outcome = result.outcome;
    arrived.message = result.message;
    if (!sentFor.isEmpty()) {
        // A queued send: only a reply that names its own entry is read, and
        // only one that did not fail takes the entry off.
        bool const own = entry && reply->rawHeader("X-Request-ID") == sentFor;
        if (!own || result.outcome == ServiceOutcome::Failed) {
            if (entry)
                requestQueueUnanswered(sentFor);
            if (arrived.live)
                requestQueueLiveLost();
            if (!own) {
                if (arrived.hasStatus)
                    qDebug() << "MainWindow::networkReply - reply names no queued request";
                else
                    qDebug() << "MainWindow::networkReply - could not get HTTP status code";
                return;
            }
        } else {
            requestQueueRemove(sentFor);
        }
        arrived.requestId = sentFor;
    }
    if (!arrived.hasStatus) {
        analyticsReplyDone(arrived);
        qDebug() << "MainWindow::networkReply - could not get HTTP status code";
        if (arrived.exportTicket)
            exportChunkAnswered(arrived.exportTicket, false, result.message);
        sensorNetworkWriteLost(arrived.commandWrite, result);
        if (arrived.live)
            requestQueueLiveLost();
        if (logIn)
            Prompt::critical(this, translate("Log-in failed"),
                             translate("The central service could not be reached:\n") + reply->errorString());
        dashboardSaveRead(arrived.dashboardSave, false);
        return;
    }
    // A cut, unreadable or timed-out reply is not read: what it holds may
    // be half. A server error is, for its Error element.
    if (result.outcome == ServiceOutcome::Failed && result.httpStatus < 500) {
        analyticsReplyDone(arrived);
        qDebug() << "MainWindow::networkReply - problem parsing the reply";
        if (arrived.exportTicket)
            exportChunkAnswered(arrived.exportTicket, false, result.message);
        sensorNetworkWriteLost(arrived.commandWrite, result);
        if (logIn)
            Prompt::critical(this, translate("Log-in failed"),
                             translate("The central service sent a reply that could not be read."));
        dashboardSaveRead(arrived.dashboardSave, false);
        return;
    }
    if (arrived.live && result.httpStatus >= 400)
        requestQueueLiveLost();
    arrived.body = std::move(result.body);
    if (m_replyParsing || m_replyReading) {
        // A box opened inside a parse, or a large reply read in slices, lets
        // replies in; they wait their turn.
        m_repliesWaiting.append(arrived);
        return;
    }
    replyRead(arrived);
    repliesWaitingRead();
}
