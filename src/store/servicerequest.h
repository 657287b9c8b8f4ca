#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include "authentication.h"

// The one place where the client's requests to the service are put together.
//
// URL text, organisation server:
//   organisationBaseUrl + "/v1/" + encoded(organisationShortName) + path
//   + "?app_key=" + encoded(appKey) + parameters
// and on the central service (users, log-in, versions):
//   centralServiceUrl + "/Quorvane/v1/" + encoded(organisationShortName) + path + ...
//
// `path` and `parameters` are joined as given: they hold the client's own
// resource names, ids, numbers and dates exactly as they are to be sent
// ("&setup_id=42", "&from=2024-01-01+00:00:00"; the "+" stays a "+"). Text
// that comes from the service or the user (names, command texts, quantity
// types) must pass through encoded() before it is put into either.
//
// Every request carries "Authorization: Basic " + Base64 of the UTF-8 text
// user name + ":" + password, those that the server of its URL holds (see
// Authentication::usernameOn()), and the content type
// "application/octet-stream". Credentials only go over https or to a
// loopback address: request() refuses a URL of any other scheme or host and
// says why. Debug output names a URL only through redacted(), which drops the
// key; the password and the header are never written out.
class ServiceRequest
{
public:
    // The record is borrowed and read afresh for every URL and request.
    ServiceRequest(Authentication const *authentication, QString centralServiceUrl);

    QString organisationUrl(QString const &path, QString const &parameters = QString()) const;
    // For the few resources that take their own parameters first:
    // path + firstParameters + "&app_key=" + key.
    QString organisationUrlKeyLast(QString const &path, QString const &firstParameters) const;
    QString centralUrl(QString const &path, QString const &parameters = QString()) const;
    // The organisation URL of the users, whose base loses one trailing "/".
    QString organisationUsersUrl() const;

    // A request for the URL text (read in tolerant mode) with both headers.
    // False, with *error set and *request untouched, when the URL is not
    // valid or would carry the credentials in clear to another host.
    bool request(QString const &urlText, QNetworkRequest *request, QString *error = nullptr) const;

    // The header value for a request to that server.
    QByteArray authorization(Authentication::Server server) const;
    // The server a URL text of this class goes to: the central service's
    // prefix, else the organisation server.
    Authentication::Server serverOf(QString const &urlText) const;

    // Percent-encodes everything but the unreserved characters of RFC 3986.
    static QString encoded(QString const &text);
    // https to anywhere, or http to a loopback host.
    static bool mayCarryCredentials(QUrl const &url);
    // The URL for debug lines: no user info, the key's value replaced.
    static QString redacted(QUrl const &url);

    QString centralServiceUrl;

private:
    QString prefix(QString const &base) const;

    Authentication const *m_authentication;
};
