/*
 * Builds a throwaway set of TLS credentials by running the openssl command line tool in a
 * temporary folder, then loads the results into Qt objects. The constructor does all the work in
 * order: it writes an extension file, makes a CA, a server certificate signed by that CA and an
 * unrelated self-signed one, and reads them back. Each step needs files left by earlier ones, so a
 * failed command stops the chain and its message stays in m_error.
 */
#include "testca.h"

#include <QFile>
#include <QProcess>

namespace {

// An unopenable file yields empty bytes, which parse to a null certificate or key and so fail the
// m_valid check in the constructor.
QByteArray readAll(QString const &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}

TestCa::TestCa()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    QString const d = m_dir.path() + QLatin1Char('/');
    {
        // The inner scope closes and flushes the file before openssl reads it through -extfile.
        QFile ext(d + QStringLiteral("server.ext"));
        if (!ext.open(QIODevice::WriteOnly))
            return;
        ext.write("basicConstraints=CA:FALSE\n"
                  "keyUsage=digitalSignature,keyEncipherment\n"
                  "extendedKeyUsage=serverAuth\n"
                  "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    }
    // The && chain runs openssl strictly in sequence, since signing needs ca.pem, ca.key and
    // server.csr. -nodes leaves the keys unencrypted, so QSslKey can load them without a
    // passphrase. The last certificate carries the same address names as the server one but is not
    // signed by the CA, so a client trusting just ca.pem rejects it for its issuer, not its host
    // name.
    bool const made =
        run({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
             QStringLiteral("-nodes"), QStringLiteral("-keyout"), d + QStringLiteral("ca.key"), QStringLiteral("-out"),
             d + QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
             QStringLiteral("/CN=Quorvane Test CA"), QStringLiteral("-addext"),
             QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
             QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")})
        && run({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                QStringLiteral("-keyout"), d + QStringLiteral("server.key"), QStringLiteral("-out"),
                d + QStringLiteral("server.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")})
        && run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), d + QStringLiteral("server.csr"),
                QStringLiteral("-CA"), d + QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), d + QStringLiteral("ca.key"),
                QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), d + QStringLiteral("server.pem"),
                QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), d + QStringLiteral("server.ext")})
        && run({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                QStringLiteral("-nodes"), QStringLiteral("-keyout"), d + QStringLiteral("other.key"), QStringLiteral("-out"),
                d + QStringLiteral("other.pem"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
    if (!made)
        return;
    // fromData returns a list, hence the isEmpty test below where the others use isNull.
    m_ca = QSslCertificate::fromData(readAll(d + QStringLiteral("ca.pem")), QSsl::Pem);
    m_server = QSslCertificate(readAll(d + QStringLiteral("server.pem")), QSsl::Pem);
    m_serverKey = QSslKey(readAll(d + QStringLiteral("server.key")), QSsl::Rsa, QSsl::Pem);
    m_untrusted = QSslCertificate(readAll(d + QStringLiteral("other.pem")), QSsl::Pem);
    m_untrustedKey = QSslKey(readAll(d + QStringLiteral("other.key")), QSsl::Rsa, QSsl::Pem);
    m_valid = !m_ca.isEmpty() && !m_server.isNull() && !m_serverKey.isNull() && !m_untrusted.isNull()
        && !m_untrustedKey.isNull();
    if (!m_valid)
        m_error = QStringLiteral("openssl wrote files Qt cannot read");
}

QString TestCa::caFile() const
{
    // The path is built even if generation failed, so it does not prove that the file exists.
    return m_dir.path() + QStringLiteral("/ca.pem");
}

bool TestCa::run(QStringList const &arguments)
{
    QProcess p;
    p.start(QStringLiteral("openssl"), arguments);
    // A failed start, a run over 60 seconds, a crash and a nonzero exit code all count as failure.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        // The first argument is the subcommand, giving for example "openssl req failed: " plus the
        // stderr text.
        m_error = QStringLiteral("openssl %1 failed: %2").arg(arguments.value(0), QString::fromLocal8Bit(p.readAllStandardError()));
        return false;
    }
    return true;
}
