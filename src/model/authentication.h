#pragma once

#include "xml.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

struct ClientConfig;

// The current log-in: the credentials every request carries, the chosen
// account and the accounts the log-in reply offered. The password is held
// only enciphered, under the passphrase and salt of the deployment.
class Authentication : public Xml
{
public:
    // Every record carries the deployment's key material, so there is no
    // record without a configuration.
    explicit Authentication(ClientConfig const &config);
    Authentication(Authentication const &other) = default;
    Authentication &operator=(Authentication const &other) = default;
    ~Authentication() override = default;

    // appKey, passphrase, email and supportEmail take no part.
    bool operator==(Authentication const &other) const;
    bool operator!=(Authentication const &other) const { return !(*this == other); }

    // The record of a log-out: everything emptied but the application key,
    // the passphrase and the salt.
    void reset();

    // False, with no cipher bytes kept, when the record lacks the passphrase
    // or the salt to encipher with.
    bool setPassword(QString password);
    QString password() const;
    // False for cipher bytes that do not decipher under this record's key
    // material (written under another, damaged) and for no bytes at all.
    bool passwordReadable() const;
    bool canEncipher() const;

    // The two ends of the service: the central one (log-in, versions, the
    // organisation's users) and the organisation server (everything else).
    enum class Server { Central, Organisation };
    // What one server holds of one's own name and password. They differ
    // from username and password() only after a change that one server
    // took and the other refused or has not confirmed; the record's own
    // fields keep what was in force before until both hold the same, and
    // then take it.
    QString usernameOn(Server server) const;
    QString passwordOn(Server server) const;
    QByteArray encryptedPasswordOn(Server server) const;
    bool holdOn(Server server, QString const &username, QString const &password);
    bool serversDiffer() const { return m_held[0].set || m_held[1].set; }
    // A new log-in or another account: what each server held is not known.
    void forgetHeld();

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;

    // The configured passphrase is 44 characters of Base64 for 32 bytes; the
    // cipher takes the bytes before the first zero byte, one character per
    // byte. Any other text gives no passphrase.
    static QString decodePassphrase(QString const &configured);

    QString appKey;
    QString passphrase;
    QByteArray cipherSalt;
    QString email;
    QString username;
    QByteArray encryptedPassword;
    QString organisationFullName;
    QString organisationShortName;
    QString organisationBaseUrl;
    QString supportEmail;
    QStringList organisationFullNames;
    QStringList organisationShortNames;
    QStringList organisationBaseUrls;
    QStringList usernames;
    QStringList supportEmails;

private:
    Authentication(QString key, QString pass, QByteArray salt);

    struct Held
    {
        bool set = false;
        QString username;
        QByteArray encryptedPassword;
    };
    Held m_held[2];
};
