#include "mainwindow.h"

#include "clock.h"
#include "device.h"
#include "devicetransformation.h"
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
    return m_deviceRequests.contains(id) || m_deviceTransformationChannelRequests.contains(id)
        || m_modelSimulationRequests.contains(id) || m_modelCalibrationOptimizerVariableRequests.contains(id)
        || m_modelCalibrationObjectiveRequests.contains(id);
}

void MainWindow::deviceRequest(Device *device, QString rangeString, bool limit)
{
    QueuedRequest entry;
    entry.device = device;
    entry.rangeString = std::move(rangeString);
    entry.limit = limit;
    m_requestLastQueuedId = requestIdNew();
    m_deviceRequests.insert(m_requestLastQueuedId, entry);
}

void MainWindow::deviceTransformationChannelRequest(DeviceTransformation *deviceTransformation, int channelId,
                                                    QString rangeString, bool limit)
{
    QueuedRequest entry;
    entry.deviceTransformation = deviceTransformation;
    entry.channelId = channelId;
    entry.rangeString = std::move(rangeString);
    entry.limit = limit;
    m_requestLastQueuedId = requestIdNew();
    m_deviceTransformationChannelRequests.insert(m_requestLastQueuedId, entry);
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
    m_requestLastQueuedId = requestIdNew();
    m_modelSimulationRequests.insert(m_requestLastQueuedId, entry);
}

void MainWindow::modelCalibrationOptimizerVariableRequest(SetupModel *setupModel, int optimizerVariableId,
                                                          QString rangeString)
{
    QueuedRequest entry;
    entry.setupModel = setupModel;
    entry.optimizerVariableId = optimizerVariableId;
    entry.rangeString = std::move(rangeString);
    entry.limit = false;
    m_requestLastQueuedId = requestIdNew();
    m_modelCalibrationOptimizerVariableRequests.insert(m_requestLastQueuedId, entry);
}

void MainWindow::modelCalibrationObjectiveRequest(SetupModel *setupModel, QString rangeString)
{
    QueuedRequest entry;
    entry.setupModel = setupModel;
    entry.rangeString = std::move(rangeString);
    entry.limit = false;
    m_requestLastQueuedId = requestIdNew();
    m_modelCalibrationObjectiveRequests.insert(m_requestLastQueuedId, entry);
}

QueuedRequest *MainWindow::requestQueueLast()
{
    for (auto *map : {&m_deviceRequests, &m_deviceTransformationChannelRequests, &m_modelSimulationRequests,
                      &m_modelCalibrationOptimizerVariableRequests, &m_modelCalibrationObjectiveRequests}) {
        auto it = map->find(m_requestLastQueuedId);
        if (it != map->end())
            return &it.value();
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
    for (auto *map : {&m_deviceRequests, &m_deviceTransformationChannelRequests, &m_modelSimulationRequests,
                      &m_modelCalibrationOptimizerVariableRequests, &m_modelCalibrationObjectiveRequests})
        for (QueuedRequest const &entry : *map)
            m_waitCursor.release(entry.waitCursor);
    m_deviceRequests.clear();
    m_deviceTransformationChannelRequests.clear();
    m_modelSimulationRequests.clear();
    m_modelCalibrationOptimizerVariableRequests.clear();
    m_modelCalibrationObjectiveRequests.clear();
    m_requestsInFlight.clear();
}

// The URL of one queued entry; kind is the resource of its map. The value
// source table names the resource and the target's own parameters.
QString MainWindow::requestUrl(QByteArray const &kind, QueuedRequest const &entry) const
{
    ValueSource source;
    if (kind == "Device")
        source = ValueSource::forDevice(entry.device);
    else if (kind == "DeviceTransformation")
        source = ValueSource::forTransformationChannel(entry.deviceTransformation,
                                                       entry.deviceTransformation->channel(entry.channelId));
    else if (kind == "ModelSimulation")
        source = ValueSource::forSimulation(entry.setupModel, entry.quantityType, entry.quantityId);
    else if (kind == "OptimizerVariable")
        source = ValueSource::forOptimizerVariable(entry.setupModel, entry.optimizerVariableId);
    else
        source = ValueSource::forObjective(entry.setupModel);
    // A target that no longer resolves (an output position gone) has no URL.
    if (!source.isComplete())
        return QString();
    QString const setup = QLatin1String("&setup_id=") + QString::number(m_currentSetupId);
    QString const limit = entry.limit ? QLatin1String("&limit=") + QString::number(width()) : QString();
    return m_serviceRequest.organisationUrl(source.resourcePath(), setup + source.targetParameters()
                                                                     + entry.rangeString
                                                                     + QStringLiteral("&compression=1") + limit);
}

void MainWindow::requestTimerTimeout()
{
    qint64 const now = Clock::currentMSecsSinceEpoch();
    struct Kind
    {
        QByteArray name;
        QMap<QByteArray, QueuedRequest> *map;
    };
    Kind const kinds[] = {{"Device", &m_deviceRequests},
                          {"DeviceTransformation", &m_deviceTransformationChannelRequests},
                          {"ModelSimulation", &m_modelSimulationRequests},
                          {"OptimizerVariable", &m_modelCalibrationOptimizerVariableRequests},
                          {"Objective", &m_modelCalibrationObjectiveRequests}};
    int dropped = 0;
    for (Kind const &kind : kinds) {
        for (auto it = kind.map->begin(); it != kind.map->end();) {
            QueuedRequest &entry = it.value();
            if (entry.inFlight) {
                ++it;
                continue;
            }
            if (entry.attempts >= maximumAttempts) {
                ++dropped;
                m_waitCursor.release(entry.waitCursor);
                if (entry.live)
                    requestQueueLiveLost();
                it = kind.map->erase(it);
                continue;
            }
            if (entry.lastSent != 0 && now - entry.lastSent <= qint64(entry.attempts) * 2000) {
                ++it;
                continue;
            }
            QString const url = requestUrl(kind.name, entry);
            if (url.isEmpty()) {
                // Nothing to ask for: the entry goes without a request.
                m_waitCursor.release(entry.waitCursor);
                if (entry.live)
                    requestQueueLiveLost();
                it = kind.map->erase(it);
                continue;
            }
            entry.lastSent = now;
            ++entry.attempts;
            if (QNetworkReply *reply = get(url, it.key())) {
                entry.inFlight = true;
                m_requestsInFlight.insert(reply, it.key());
            }
            ++it;
        }
    }
    if (dropped > 0)
        m_statusbar->showMessage(translate("%n data request(s) got no answer after five attempts; "
                                           "the graphs may miss values. Press Reload to try again.")
                                     .replace(QLatin1String("%n"), QString::number(dropped)));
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
    if (!requestId.isEmpty()) {
        request.setRawHeader("X-Request-ID", requestId);
        request.setTransferTimeout(m_requestTransferTimeout);
    }
    return m_networkAccessManager->get(request);
}

QNetworkReply *MainWindow::send(QByteArray const &verb, QString const &url, QByteArray const &body)
{
    QNetworkRequest request;
    QString error;
    if (!m_serviceRequest.request(url, &request, &error)) {
        qDebug() << "MainWindow::send -" << error;
        return nullptr;
    }
    return m_networkAccessManager->sendCustomRequest(request, verb, body);
}

void MainWindow::requestQueueRemove(QByteArray const &id)
{
    for (auto *map : {&m_deviceRequests, &m_deviceTransformationChannelRequests, &m_modelSimulationRequests,
                      &m_modelCalibrationOptimizerVariableRequests, &m_modelCalibrationObjectiveRequests}) {
        auto it = map->find(id);
        if (it == map->end())
            continue;
        m_waitCursor.release(it->waitCursor);
        map->erase(it);
    }
}

// A queued send came back, answered or not: its entry may go again and
// gives back its share of the wait cursor. True for a live request.
bool MainWindow::requestQueueReplyFinished(QNetworkReply *reply)
{
    QByteArray const id = m_requestsInFlight.take(reply);
    if (id.isEmpty())
        return false;
    bool live = false;
    for (auto *map : {&m_deviceRequests, &m_deviceTransformationChannelRequests, &m_modelSimulationRequests,
                      &m_modelCalibrationOptimizerVariableRequests, &m_modelCalibrationObjectiveRequests}) {
        auto it = map->find(id);
        if (it != map->end()) {
            it->inFlight = false;
            m_waitCursor.release(it->waitCursor);
            it->waitCursor = 0;
            live = it->live;
        }
    }
    return live;
}

void MainWindow::sslErrors(QNetworkReply *, QList<QSslError> const &errors)
{
    if (!errors.isEmpty())
        qDebug() << "MainWindow::sslErrors - SSL errors encountered.";
}

void MainWindow::networkReply(QNetworkReply *reply)
{
    reply->deleteLater();
    // Before anything is read or shown: an error box comes without it.
    m_waitCursor.release(reply);
    bool const logIn = reply == m_logInReply;
    ArrivedReply arrived;
    arrived.live = requestQueueReplyFinished(reply);
    arrived.logIn = logIn;
    arrived.exportTicket = m_exportReplies.take(reply);
    arrived.dashboardSave = dashboardSaveTake(reply);
    arrived.hasStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    analyticsReplyArrived(reply, &arrived);
    if (directReplyOutdated(reply))
        return;
    arrived.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!arrived.hasStatus) {
        analyticsReplyDone(arrived);
        qDebug() << "MainWindow::networkReply - could not get HTTP status code";
        if (arrived.exportTicket)
            exportChunkAnswered(arrived.exportTicket, false, reply->errorString());
        if (arrived.live)
            requestQueueLiveLost();
        if (logIn)
            Prompt::critical(this, translate("Log-in failed"),
                             translate("The central service could not be reached:\n") + reply->errorString());
        dashboardSaveRead(arrived.dashboardSave, false);
        return;
    }
    if (arrived.live && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 400)
        requestQueueLiveLost();
    if (reply->hasRawHeader("X-Request-ID"))
        requestQueueRemove(reply->rawHeader("X-Request-ID"));
    arrived.body = reply->readAll();
    if (m_replyParsing) {
        // A box opened inside a parse lets replies in; they wait their turn.
        m_repliesWaiting.append(arrived);
        return;
    }
    replyRead(arrived);
    while (!m_repliesWaiting.isEmpty() && !m_replyParsing)
        replyRead(m_repliesWaiting.takeFirst());
}

void MainWindow::replyRead(ArrivedReply const &reply)
{
    m_logInReplyHandled = false;
    m_analyticsClicksReplyUpload = reply.clicksUpload;
    m_exportReadingTicket = reply.exportTicket;
    m_exportReadingMerged = false;
    dashboardSaveReadStart(reply.dashboardSave);
    bool const ok = readReplyBody(reply.body, reply.logIn);
    dashboardSaveRead(reply.dashboardSave, reply.body.contains("<Error"));
    m_exportReadingTicket = 0;
    analyticsReplyDone(reply);
    if (!ok) {
        qDebug() << "MainWindow::networkReply - problem parsing the reply";
        if (reply.live)
            requestQueueLiveLost();
    }
    if (reply.exportTicket)
        exportChunkAnswered(reply.exportTicket, ok && reply.status < 400 && m_exportReadingMerged,
                            reply.status >= 400 ? QLatin1String("HTTP ") + QString::number(reply.status) : QString());
    if (reply.logIn && !m_logInReplyHandled && !m_settingsDialog) {
        // Refused credentials come with an Error element, already shown.
        if (reply.body.contains("<Error"))
            return;
        Prompt::critical(this, translate("Log-in failed"),
                         translate("The central service sent a reply that could not be read."));
    }
}

bool MainWindow::readReplyBody(QByteArray body, bool logInReply)
{
    QByteArray const inflated = inflateSections(std::move(body));
    QBuffer buffer;
    buffer.setData(inflated);
    buffer.open(QIODevice::ReadOnly);
    reader->clear();
    m_replyParsing = true;
    m_parsingLogInReply = logInReply;
    bool const ok = parse(&buffer);
    m_parsingLogInReply = false;
    m_replyParsing = false;
    // Chunks that a stopped parse left open are never committed.
    if (!ok)
        valuesDropPending();
    sensorNetworkDropPending();
    return ok;
}

namespace {
// Sections inside inflated text are inflated in their turn, to this depth.
int const maximumSectionNesting = 8;

QByteArray inflated(QByteArray const &source, int depth)
{
    static QByteArray const open = QByteArrayLiteral("<![CDATA[");
    static QByteArray const close = QByteArrayLiteral("]]>");
    int start = source.indexOf(open);
    if (start < 0)
        return source;
    // Built in one pass into a new array: replacing in place would move the
    // rest of the body once per section.
    QByteArray out;
    out.reserve(source.size() * 4);
    int position = 0;
    // Every section is inflated once, those of the body as read and those
    // inside inflated text alike; none uses up another's turn.
    for (; start >= 0; start = source.indexOf(open, position)) {
        int const end = source.indexOf(close, start);
        if (end < 0)
            break;
        out.append(source.constData() + position, start - position);
        QByteArray const text = QByteArray::fromRawData(source.constData() + start + open.size(), end - start - open.size());
        QByteArray const section = text.isEmpty() ? QByteArray() : qUncompress(QByteArray::fromBase64(text));
        out.append(depth < maximumSectionNesting && section.contains(open) ? inflated(section, depth + 1) : section);
        position = end + close.size();
    }
    out.append(source.constData() + position, source.size() - position);
    return out;
}
}

QByteArray MainWindow::inflateSections(QByteArray body)
{
    return inflated(body, 0);
}
