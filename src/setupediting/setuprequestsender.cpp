#include "setuprequestsender.h"

#include "networkaccess.h"

#include <QBuffer>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

SetupRequestSender::SetupRequestSender(Authentication const *authentication)
    : m_serviceRequest(authentication, QString()), m_manager(NetworkAccess::create(this))
{
    connect(m_manager, &QNetworkAccessManager::finished, this, &SetupRequestSender::finished);
}

SetupRequestSender::~SetupRequestSender() = default;

QNetworkReply *SetupRequestSender::send(QByteArray const &method, QString const &path, QString const &parameters,
                                        QByteArray const &body, QString const &key)
{
    QNetworkRequest request;
    QString error;
    if (!m_serviceRequest.request(m_serviceRequest.organisationUrl(path, parameters), &request, &error)) {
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

void SetupRequestSender::finished(QNetworkReply *reply)
{
    if (!m_released)
        emit replied(reply);
    QString const key = m_keys.take(reply);
    if (!key.isEmpty()) {
        bool stillBusy = false;
        for (QString const &k : qAsConst(m_keys))
            stillBusy = stillBusy || k == key;
        if (!stillBusy)
            m_busyKeys.remove(key);
    }
    if (m_released) {
        reply->deleteLater();
        if (m_keys.isEmpty())
            deleteLater();
    }
}

void SetupRequestSender::release()
{
    m_released = true;
    disconnect(this, &SetupRequestSender::replied, nullptr, nullptr);
    if (m_keys.isEmpty())
        deleteLater();
}
