#pragma once

#include <QList>
#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <QSslError>

#include <functional>

// Where every class that talks to the service gets its network manager. Tests
// hand in a manager whose replies they control, for faults a socket cannot
// make (a reply that hangs, a reply after its sender died).
namespace NetworkAccess {
using Factory = std::function<QNetworkAccessManager *(QObject *parent)>;

// A manager owned by parent, from the factory when one is set.
QNetworkAccessManager *create(QObject *parent);
// Tests; an empty factory restores the default.
void setFactory(Factory factory);

// Certificate authorities the default manager trusts besides the system's.
// Certificates that do not verify are refused as always; only test programs
// add to this list (from [Test] CaCertificate), the shipped client never does.
void setExtraCaCertificates(QList<QSslCertificate> const &certificates);
QList<QSslCertificate> extraCaCertificates();

// The debug line of the class for TLS errors of a reply. None is ignored:
// the reply then ends without an HTTP status.
void logSslErrors(char const *className, QList<QSslError> const &errors);
}

#ifdef QUORVANE_TEST_PROGRAM
// Test programs only (the definition is set for the test folder alone): the
// shipped client never reads the [Test] group.
#include "clientconfig.h"

namespace NetworkAccess {
// Trusts the authority named by [Test] CaCertificate (a PEM file) of the
// configuration file. False when the key is absent or names no certificate.
inline bool trustTestCa(QString const &configFile)
{
    QString const path = ClientConfig::fileValues(configFile).value(QStringLiteral("Test/CaCertificate"));
    if (path.isEmpty())
        return false;
    QList<QSslCertificate> const cas = QSslCertificate::fromPath(path, QSsl::Pem);
    if (cas.isEmpty())
        return false;
    setExtraCaCertificates(cas);
    return true;
}
}
#endif
