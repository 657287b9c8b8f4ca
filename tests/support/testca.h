#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTemporaryDir>

// A throw-away certificate authority and server certificates for 127.0.0.1,
// made with the openssl tool when a test starts and gone with the object.
// Nothing of it is kept or committed.
class TestCa
{
public:
    TestCa();
    bool isValid() const { return m_valid; }
    QString errorString() const { return m_error; }

    QString caFile() const;  // PEM of the authority
    QList<QSslCertificate> caCertificates() const { return m_ca; }
    // Issued by the authority for 127.0.0.1.
    QSslCertificate serverCertificate() const { return m_server; }
    QSslKey serverKey() const { return m_serverKey; }
    // Self-signed for 127.0.0.1: no client that trusts only the authority accepts it.
    QSslCertificate untrustedCertificate() const { return m_untrusted; }
    QSslKey untrustedKey() const { return m_untrustedKey; }

private:
    bool run(QStringList const &arguments);

    QTemporaryDir m_dir;
    bool m_valid = false;
    QString m_error;
    QList<QSslCertificate> m_ca;
    QSslCertificate m_server;
    QSslKey m_serverKey;
    QSslCertificate m_untrusted;
    QSslKey m_untrustedKey;
};
