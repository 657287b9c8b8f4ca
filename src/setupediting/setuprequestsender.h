#pragma once

#include "servicerequest.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

class Authentication;
class QNetworkAccessManager;
class QNetworkReply;

// Sends a dialog's requests at once through one manager of its own and keeps
// what each reply answers. The dialog may close while requests are in
// flight: release() hands the sender over to itself, so those requests still
// reach the service, and it goes away with the last of their replies (which
// nobody parses then).
class SetupRequestSender : public QObject
{
    Q_OBJECT

public:
    explicit SetupRequestSender(Authentication const *authentication);
    ~SetupRequestSender() override;

    // Null when the URL may not carry the credentials (the reason is written
    // to the debug output). `key` names the record the request is about;
    // busy(key) is true until its reply has finished.
    QNetworkReply *send(QByteArray const &method, QString const &path, QString const &parameters,
                        QByteArray const &body, QString const &key = QString());

    bool busy(QString const &key) const { return !key.isEmpty() && m_busyKeys.contains(key); }
    QString keyOf(QNetworkReply *reply) const { return m_keys.value(reply); }
    int inFlight() const { return m_keys.size(); }

    // Stops delivering replies and deletes itself once none is in flight.
    void release();

    QNetworkAccessManager *manager() const { return m_manager; }
    ServiceRequest const &serviceRequest() const { return m_serviceRequest; }

Q_SIGNALS:
    void replied(QNetworkReply *reply);

private:
    void finished(QNetworkReply *reply);

    ServiceRequest m_serviceRequest;
    QNetworkAccessManager *m_manager;
    QHash<QNetworkReply *, QString> m_keys;
    QSet<QString> m_busyKeys;
    bool m_released = false;
};
