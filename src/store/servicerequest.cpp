/*
 * Builds the service's URLs and the requests that carry the log-in. The URL methods return text;
 * request() later takes such text, checks where it leads, and picks the credentials by the server
 * that serverOf() reads from it. Account data comes from the borrowed Authentication at the time
 * of each call, so that object must outlive this one.
 */
#include "servicerequest.h"

#include "authentication.h"

#include <QHostAddress>
#include <QUrlQuery>

ServiceRequest::ServiceRequest(Authentication const *authentication, QString centralServiceUrl)
    : centralServiceUrl(std::move(centralServiceUrl)), m_authentication(authentication)
{
}

QString ServiceRequest::prefix(QString const &base) const
{
    return base + QLatin1String("/v1/") + encoded(m_authentication->organisationShortName);
}

QString ServiceRequest::organisationUrl(QString const &path, QString const &parameters) const
{
    return prefix(m_authentication->organisationBaseUrl) + path + QLatin1String("?app_key=")
        + encoded(m_authentication->appKey) + parameters;
}

// firstParameters has to bring its own "?", because the key is joined on with "&".
QString ServiceRequest::organisationUrlKeyLast(QString const &path, QString const &firstParameters) const
{
    return prefix(m_authentication->organisationBaseUrl) + path + firstParameters + QLatin1String("&app_key=")
        + encoded(m_authentication->appKey);
}

QString ServiceRequest::centralUrl(QString const &path, QString const &parameters) const
{
    return centralServiceUrl + QLatin1String("/Quorvane/v1/") + encoded(m_authentication->organisationShortName)
        + path + QLatin1String("?app_key=") + encoded(m_authentication->appKey) + parameters;
}

QString ServiceRequest::organisationUsersUrl() const
{
    QString base = m_authentication->organisationBaseUrl;
    // prefix() begins with "/v1/", so a base that ends in "/" would give "//v1/".
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return prefix(base) + QLatin1String("/Users?app_key=") + encoded(m_authentication->appKey);
}

QByteArray ServiceRequest::authorization(Authentication::Server server) const
{
    const QString credentials
        = m_authentication->usernameOn(server) + QLatin1Char(':') + m_authentication->passwordOn(server);
    return QByteArrayLiteral("Basic ") + credentials.toUtf8().toBase64();
}

Authentication::Server ServiceRequest::serverOf(QString const &urlText) const
{
    // The path is part of the comparison, so an organisation address that merely begins with the
    // central one is not taken for it. Without a central URL everything belongs to the
    // organisation server.
    if (!centralServiceUrl.isEmpty() && urlText.startsWith(centralServiceUrl + QLatin1String("/Quorvane/v1/")))
        return Authentication::Server::Central;
    return Authentication::Server::Organisation;
}

// The text should be as the URL methods made it, since serverOf() compares it letter by letter.
// The error pointer may be null, the request pointer may not.
bool ServiceRequest::request(QString const &urlText, QNetworkRequest *request, QString *error) const
{
    const QUrl url(urlText, QUrl::TolerantMode);
    QString problem;
    if (!url.isValid() || url.host().isEmpty())
        problem = QStringLiteral("the address \"%1\" is not a valid service URL").arg(redacted(url));
    else if (!mayCarryCredentials(url))
        problem = QStringLiteral("the address \"%1\" is neither https nor a local address; "
                                 "the log-in is not sent over it").arg(redacted(url));
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    // Filled as a local first, so the caller's request changes only once everything has passed.
    QNetworkRequest result(url);
    result.setRawHeader("Authorization", authorization(serverOf(urlText)));
    result.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    *request = result;
    return true;
}

// Percent-encoded text is plain ASCII, so reading it as Latin-1 loses nothing: "a b&c" becomes
// "a%20b%26c".
QString ServiceRequest::encoded(QString const &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

bool ServiceRequest::mayCarryCredentials(QUrl const &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString ServiceRequest::redacted(QUrl const &url)
{
    QUrl copy(url);
    copy.setUserInfo(QString());
    QUrlQuery query(copy);
    if (query.hasQueryItem(QStringLiteral("app_key"))) {
        // Takes out all keys, then adds the placeholder at the end, so the order can change:
        // "?app_key=K&setup_id=42" is shown as "?setup_id=42&app_key=...".
        query.removeAllQueryItems(QStringLiteral("app_key"));
        query.addQueryItem(QStringLiteral("app_key"), QStringLiteral("..."));
        copy.setQuery(query);
    }
    return copy.toString();
}
