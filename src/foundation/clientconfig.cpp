#include "clientconfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>

namespace {

// A value of the file without the blanks around it.
QString fileText(QMap<QString, QString> const &file, char const *key)
{
    return file.value(QLatin1String(key));
}

bool isHex(QString const &text)
{
    for (QChar const c : text) {
        char const l = c.toLatin1();
        if (!((l >= '0' && l <= '9') || (l >= 'a' && l <= 'f') || (l >= 'A' && l <= 'F')))
            return false;
    }
    return true;
}

QStringList const logInKeys = {QStringLiteral("Service/ApplicationKey"), QStringLiteral("Service/CentralUrl"),
                               QStringLiteral("Cipher/Passphrase"), QStringLiteral("Cipher/Salt")};

} // namespace

QString ClientConfig::fileName()
{
    return QStringLiteral("quorvane.conf");
}

QStringList ClientConfig::searchPaths()
{
    QStringList paths;
    if (QCoreApplication::instance())
        paths << QDir(QCoreApplication::applicationDirPath()).filePath(fileName());
    const QString userDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (!userDir.isEmpty())
        paths << QDir(userDir).filePath(fileName());
    return paths;
}

bool ClientConfig::load(QString *error)
{
    const QStringList paths = searchPaths();
    for (QString const &path : paths) {
        if (QFileInfo::exists(path))
            return readFile(path, error);
    }
    if (error)
        *error = QCoreApplication::translate("ClientConfig", "No configuration file found. Looked for:\n%1")
                     .arg(paths.join(QLatin1Char('\n')));
    return false;
}

QMap<QString, QString> ClientConfig::fileValues(QString const &path, bool *readable)
{
    // Read by hand, not through QSettings: its INI reader splits a value at
    // every comma, takes backslashes as escapes and reads Latin-1, so an
    // address with a comma in its query came out changed.
    QMap<QString, QString> values;
    QFile file(path);
    bool const opened = file.open(QIODevice::ReadOnly);
    if (readable)
        *readable = opened;
    if (!opened)
        return values;
    QString group;
    for (QString const &raw : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        QString line = raw.trimmed();
        if (line.startsWith(QChar(0xfeff)))
            line = line.mid(1).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        int const equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        QString value = line.mid(equals + 1).trimmed();
        // A value in double quotes is the text between them.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2).trimmed();
        QString const key = line.left(equals).trimmed();
        values.insert(group.isEmpty() ? key : group + QLatin1Char('/') + key, value);
    }
    return values;
}

bool ClientConfig::readFile(QString const &path, QString *error)
{
    bool readable = false;
    QMap<QString, QString> const file = fileValues(path, &readable);
    if (!readable) {
        if (error)
            *error = QCoreApplication::translate("ClientConfig", "The configuration file %1 cannot be read.").arg(path);
        return false;
    }
    this->path = path;
    unreadableKeys.clear();
    applicationKey = fileText(file, "Service/ApplicationKey");
    centralServiceUrl = fileText(file, "Service/CentralUrl");
    downloadPageUrl = fileText(file, "Service/DownloadUrl");
    makerSiteUrl = fileText(file, "Maker/SiteUrl");
    makerNotice = fileText(file, "Maker/Notice");
    cipherPassphrase = fileText(file, "Cipher/Passphrase");
    QString const salt = fileText(file, "Cipher/Salt");
    cipherSalt.clear();
    if (salt.size() == 16 && isHex(salt))
        cipherSalt = QByteArray::fromHex(salt.toLatin1());
    else if (!salt.isEmpty())
        unreadableKeys << QStringLiteral("Cipher/Salt");
    QString const key = fileText(file, "Scrambler/Key");
    bool ok = false;
    scramblerKey = key.toULongLong(&ok, 16);
    scramblerKeySet = ok;
    if (!ok) {
        scramblerKey = 0;
        if (!key.isEmpty())
            unreadableKeys << QStringLiteral("Scrambler/Key");
    }
    return true;
}

QByteArray ClientConfig::passphraseBytes(QString const &configured)
{
    if (configured.size() != 44)
        return QByteArray();
    const auto decoded = QByteArray::fromBase64Encoding(configured.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != 32)
        return QByteArray();
    return decoded.decoded;
}

QStringList ClientConfig::problems() const
{
    QStringList result;
    if (applicationKey.isEmpty())
        result << QStringLiteral("Service/ApplicationKey");
    const QUrl central(centralServiceUrl, QUrl::StrictMode);
    const QString scheme = central.scheme().toLower();
    if (!central.isValid() || central.host().isEmpty()
        || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        result << QStringLiteral("Service/CentralUrl");
    // A passphrase whose first byte is zero would leave the cipher none.
    const QByteArray passphrase = passphraseBytes(cipherPassphrase);
    if (passphrase.isEmpty() || passphrase.at(0) == '\0')
        result << QStringLiteral("Cipher/Passphrase");
    if (cipherSalt.size() != 8)
        result << QStringLiteral("Cipher/Salt");
    if (!scramblerKeySet)
        result << QStringLiteral("Scrambler/Key");
    return result;
}

bool ClientConfig::isMissing(QString const &key) const
{
    if (unreadableKeys.contains(key))
        return false;
    if (key == QLatin1String("Service/ApplicationKey"))
        return applicationKey.isEmpty();
    if (key == QLatin1String("Service/CentralUrl"))
        return centralServiceUrl.isEmpty();
    if (key == QLatin1String("Cipher/Passphrase"))
        return cipherPassphrase.isEmpty();
    if (key == QLatin1String("Cipher/Salt"))
        return cipherSalt.isEmpty();
    if (key == QLatin1String("Scrambler/Key"))
        return !scramblerKeySet;
    return false;
}

QStringList ClientConfig::problemLines() const
{
    QStringList lines;
    for (QString const &key : problems()) {
        lines << (isMissing(key) ? QCoreApplication::translate("ClientConfig", "%1 is missing.")
                                 : QCoreApplication::translate("ClientConfig", "%1 is malformed."))
                     .arg(key);
    }
    return lines;
}

bool ClientConfig::canLogIn() const
{
    for (QString const &key : problems())
        if (logInKeys.contains(key))
            return false;
    return true;
}
