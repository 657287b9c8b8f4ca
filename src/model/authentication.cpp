/*
 * Keeps the log-in record: the user's credentials, with the password enciphered under the
 * deployment's passphrase and salt, and the accounts offered at log-in. One set of fields serves
 * both servers until holdOn records a difference in m_held; usernameOn and encryptedPasswordOn
 * then prefer that entry over the fields. The account lists run in parallel, one index per
 * account, filled by parseElement and written out by stream.
 */
#include "authentication.h"

#include "clientconfig.h"
#include "encryption.h"
#include "xmlvalue.h"

#include <utility>

Authentication::Authentication(ClientConfig const &config)
    : Authentication(config.applicationKey, decodePassphrase(config.cipherPassphrase), config.cipherSalt)
{
}

// Expects the passphrase already decoded, as reset() passes the stored one back in; decoding it
// here would apply that step twice.
Authentication::Authentication(QString key, QString pass, QByteArray salt)
    : appKey(std::move(key)), passphrase(std::move(pass)), cipherSalt(std::move(salt))
{
}

// The three values are copied into the temporary before the assignment, so they outlive it; held
// server entries and account lists go.
void Authentication::reset()
{
    *this = Authentication(appKey, passphrase, cipherSalt);
}

QString Authentication::decodePassphrase(QString const &configured)
{
    QByteArray bytes = ClientConfig::passphraseBytes(configured);
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    // Bytes 0x41 0x42 0x00 0x43 end up as "AB". Latin-1 maps each byte to one character, which
    // UTF-8 would not do above 0x7F.
    return QString::fromLatin1(bytes);
}

// Goes through the accessors so that an unset held entry compares as the values it falls back to.
// Passwords are compared as cipher bytes, without deciphering.
bool Authentication::operator==(Authentication const &other) const
{
    return username == other.username && encryptedPassword == other.encryptedPassword
        && organisationFullName == other.organisationFullName
        && organisationShortName == other.organisationShortName
        && organisationBaseUrl == other.organisationBaseUrl
        && organisationFullNames == other.organisationFullNames
        && organisationShortNames == other.organisationShortNames
        && organisationBaseUrls == other.organisationBaseUrls && usernames == other.usernames
        && supportEmails == other.supportEmails && usernameOn(Server::Central) == other.usernameOn(Server::Central)
        && usernameOn(Server::Organisation) == other.usernameOn(Server::Organisation)
        && encryptedPasswordOn(Server::Central) == other.encryptedPasswordOn(Server::Central)
        && encryptedPasswordOn(Server::Organisation) == other.encryptedPasswordOn(Server::Organisation);
}

QString Authentication::usernameOn(Server server) const
{
    Held const &held = m_held[int(server)];
    return held.set ? held.username : username;
}

QByteArray Authentication::encryptedPasswordOn(Server server) const
{
    Held const &held = m_held[int(server)];
    return held.set ? held.encryptedPassword : encryptedPassword;
}

QString Authentication::passwordOn(Server server) const
{
    const QByteArray bytes = encryptedPasswordOn(server);
    if (bytes.isEmpty())
        return QString();
    return Encryption::decryptString(bytes, passphrase, cipherSalt);
}

// Example: the record has ann with "old". Central takes "new", which goes into m_held[0]. When the
// organisation server takes "new" as well, it matches Central, both entries are dropped and the
// record itself becomes ann with "new".
bool Authentication::holdOn(Server server, QString const &name, QString const &pass)
{
    const Server other = server == Server::Central ? Server::Organisation : Server::Central;
    if (name == usernameOn(other) && pass == passwordOn(other)) {
        // Both hold the same again: one record for both.
        forgetHeld();
        username = name;
        return setPassword(pass);
    }
    Held &held = m_held[int(server)];
    // The other server did not match, so it must hold an entry of its own; this one is back at the
    // record's values and needs none.
    if (name == username && pass == password()) {
        held = Held();
        return true;
    }
    if (!canEncipher())
        return false;
    QString kept = pass;
    const int zero = kept.indexOf(QChar(0));
    if (zero >= 0)
        kept.truncate(zero);
    held.set = true;
    held.username = name;
    held.encryptedPassword = Encryption::encryptString(kept, passphrase, cipherSalt);
    return !held.encryptedPassword.isEmpty();
}

void Authentication::forgetHeld()
{
    m_held[0] = Held();
    m_held[1] = Held();
}

bool Authentication::canEncipher() const
{
    return !passphrase.isEmpty() && cipherSalt.size() == 8;
}

bool Authentication::setPassword(QString password)
{
    // Never keep the old password's bytes once a new one was asked for.
    encryptedPassword.clear();
    if (!canEncipher())
        return false;
    // Text from the first null character on is dropped: "ab", null, "cd" is kept as "ab".
    const int zero = password.indexOf(QChar(0));
    if (zero >= 0)
        password.truncate(zero);
    encryptedPassword = Encryption::encryptString(password, passphrase, cipherSalt);
    return !encryptedPassword.isEmpty();
}

QString Authentication::password() const
{
    if (encryptedPassword.isEmpty())
        return QString();
    return Encryption::decryptString(encryptedPassword, passphrase, cipherSalt);
}

bool Authentication::passwordReadable() const
{
    bool ok = false;
    Encryption::decryptString(encryptedPassword, passphrase, cipherSalt, &ok);
    return ok;
}

QString Authentication::stream()
{
    QString text = QStringLiteral("<Authentication>\n");
    // usernames sets the count; value(i) gives an empty string where another list is shorter.
    for (int i = 0; i < usernames.size(); ++i) {
        text += QLatin1String("  ");
        text += XmlLine("AuthenticationAccount")
                    .add("OrganisationFullName", organisationFullNames.value(i))
                    .add("OrganisationShortName", organisationShortNames.value(i))
                    .add("OrganisationBaseUrl", organisationBaseUrls.value(i))
                    .add("Username", usernames.value(i))
                    .add("SupportEmail", supportEmails.value(i))
                    .close();
    }
    text += QLatin1String("</Authentication>\n");
    return text;
}

bool Authentication::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name != QLatin1String("AuthenticationAccount"))
        return true;
    static const char *const names[] = {"OrganisationFullName", "OrganisationShortName",
                                        "OrganisationBaseUrl", "Username", "SupportEmail"};
    // Read into locals first, so that an element lacking one value adds to none of the lists and
    // their indexes stay aligned. Entries are appended to those already there.
    QString value[5];
    for (int i = 0; i < 5; ++i)
        if (!XmlValue::read(attributes, names[i], value[i]))
            return true;
    organisationFullNames.append(value[0]);
    organisationShortNames.append(value[1]);
    organisationBaseUrls.append(value[2]);
    usernames.append(value[3]);
    supportEmails.append(value[4]);
    return true;
}
