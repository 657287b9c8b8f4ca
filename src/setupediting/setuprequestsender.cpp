#include "setuprequestsender.h"

#include "networkaccess.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

SetupRequestSender::SetupRequestSender(Authentication const *authentication)
    : m_liveAuthentication(authentication),
      m_serviceRequest(authentication, QString()),
      m_manager(NetworkAccess::create(this))
{
    connect(m_manager, &QNetworkAccessManager::finished, this, &SetupRequestSender::finished);
}

SetupRequestSender::~SetupRequestSender()
{
    deleteFinished();
}

QNetworkReply *SetupRequestSender::send(QByteArray const &method, QString const &path, QString const &parameters,
                                        QByteArray const &body, QString const &key)
{
    return sendTo(method, m_serviceRequest.organisationUrl(path, parameters), body, key);
}

QNetworkReply *SetupRequestSender::sendKeyLast(QByteArray const &method, QString const &path,
                                               QString const &firstParameters, QByteArray const &body,
                                               QString const &key)
{
    return sendTo(method, m_serviceRequest.organisationUrlKeyLast(path, firstParameters), body, key);
}

QNetworkReply *SetupRequestSender::sendTo(QByteArray const &method, QString const &url, QByteArray const &body,
                                          QString const &key)
{
    QNetworkRequest request;
    QString error;
    if (!m_serviceRequest.request(url, &request, &error)) {
        qDebug().noquote() << "SetupRequestSender::send - not sent:" << error;
        return nullptr;
    }
    QNetworkReply *reply = nullptr;
    if (method == "POST")
        reply = m_manager->post(request, body);
    else if (method == "PUT")
        reply = m_manager->put(request, body);
    else if (method == "DELETE")
        reply = m_manager->deleteResource(request);
    else
        reply = m_manager->get(request);
    m_keys.insert(reply, key);
    if (!key.isEmpty())
        m_busyKeys.insert(key);
    return reply;
}

void SetupRequestSender::sendInOrder(QByteArray const &method, QString const &path, QString const &parameters,
                                     QByteArray const &body, QString const &key)
{
    if (busy(key)) {
        m_waiting[key].append(Waiting{method, path, parameters, body});
        return;
    }
    send(method, path, parameters, body, key);
}

int SetupRequestSender::waiting() const
{
    int count = 0;
    for (auto const &queue : m_waiting)
        count += queue.size();
    return count;
}

void SetupRequestSender::finished(QNetworkReply *reply)
{
    QString const key = m_keys.take(reply);
    bool newest = true;
    if (!key.isEmpty()) {
        bool stillBusy = false;
        for (QString const &k : qAsConst(m_keys))
            stillBusy = stillBusy || k == key;
        if (!stillBusy)
            m_busyKeys.remove(key);
        newest = !stillBusy && !m_waiting.contains(key);
        // The next of its key goes out now, whether or not anyone reads it.
        auto next = m_waiting.find(key);
        if (next != m_waiting.end() && !stillBusy) {
            Waiting const request = next->takeFirst();
            if (next->isEmpty())
                m_waiting.erase(next);
            send(request.method, request.path, request.parameters, request.body, key);
        }
    }
    if (m_released) {
        reply->deleteLater();
        if (m_keys.isEmpty() && m_waiting.isEmpty())
            deleteLater();
        return;
    }
    m_finished.append(reply);
    Reply arrived;
    arrived.hasStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (arrived.hasStatus)
        arrived.body = reply->readAll();
    arrived.key = key;
    arrived.newest = newest;
    deliver(arrived);
}

void SetupRequestSender::deliver(Reply const &reply)
{
    m_queue.append(reply);
    if (m_delivering)
        return;
    m_delivering = true;
    while (!m_queue.isEmpty()) {
        Reply const next = m_queue.takeFirst();
        // A copy: the handler may be dropped (release()) while it runs.
        Handler const handler = m_handler;
        if (handler && !m_released)
            handler(next);
    }
    m_delivering = false;
    deleteFinished();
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
    m_releasedAuthentication = std::make_unique<Authentication>(*m_liveAuthentication);
    m_serviceRequest = ServiceRequest(m_releasedAuthentication.get(), QString());
    m_handler = Handler();
    m_queue.clear();
    if (!m_delivering)
        deleteFinished();
    if (m_keys.isEmpty() && m_waiting.isEmpty())
        deleteLater();
}
