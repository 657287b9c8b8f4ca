/*
 * Builds network managers from one process-wide state: an optional factory and a list of extra
 * certificate authorities. create() reads that state when called, and a default manager keeps the
 * list it was made with. Both setters therefore have to run before create() to count for the
 * manager it returns.
 */
#include "networkaccess.h"

#include <QDebug>
#include <QNetworkRequest>
#include <QSslConfiguration>

namespace {

struct State
{
    NetworkAccess::Factory factory;
    QList<QSslCertificate> extraCas;
};

State &state()
{
    // Built on first use, so a call during another file's static initialisation still finds it
    // constructed.
    static State s;
    return s;
}

// Adds the extra authorities to each request's own TLS configuration, so the
// process-wide default stays untouched.
class DefaultManager : public QNetworkAccessManager
{
public:
    DefaultManager(QList<QSslCertificate> cas, QObject *parent)
        : QNetworkAccessManager(parent)
        , m_cas(std::move(cas))
    {
    }

protected:
    QNetworkReply *createRequest(Operation op, QNetworkRequest const &original, QIODevice *data) override
    {
        if (m_cas.isEmpty())
            return QNetworkAccessManager::createRequest(op, original, data);
        // The request comes in const, so a copy is changed; TLS settings it already carries are
        // kept and only added to.
        QNetworkRequest request(original);
        QSslConfiguration tls = request.sslConfiguration();
        tls.addCaCertificates(m_cas);
        request.setSslConfiguration(tls);
        return QNetworkAccessManager::createRequest(op, request, data);
    }

private:
    QList<QSslCertificate> m_cas;
};

}

QNetworkAccessManager *NetworkAccess::create(QObject *parent)
{
    State const &s = state();
    // The factory is not handed extraCas: the list is applied by the default manager alone.
    if (s.factory)
        return s.factory(parent);
    return new DefaultManager(s.extraCas, parent);
}

void NetworkAccess::setFactory(Factory factory)
{
    state().factory = std::move(factory);
}

void NetworkAccess::setExtraCaCertificates(QList<QSslCertificate> const &certificates)
{
    state().extraCas = certificates;
}

QList<QSslCertificate> NetworkAccess::extraCaCertificates()
{
    return state().extraCas;
}

void NetworkAccess::logSslErrors(char const *className, QList<QSslError> const &errors)
{
    if (!errors.isEmpty())
        qDebug().noquote() << QLatin1String(className) + QLatin1String("::sslErrors - SSL errors encountered.");
}
