#include "clientconfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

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

bool ClientConfig::readFile(QString const &path, QString *error)
{
    QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError) {
        if (error)
            *error = QCoreApplication::translate("ClientConfig", "The configuration file %1 cannot be read.").arg(path);
        return false;
    }
    applicationKey = file.value(QStringLiteral("Service/ApplicationKey")).toString();
    centralServiceUrl = file.value(QStringLiteral("Service/CentralUrl")).toString();
    downloadPageUrl = file.value(QStringLiteral("Service/DownloadUrl")).toString();
    makerSiteUrl = file.value(QStringLiteral("Maker/SiteUrl")).toString();
    makerNotice = file.value(QStringLiteral("Maker/Notice")).toString();
    cipherPassphrase = file.value(QStringLiteral("Cipher/Passphrase")).toString();
    cipherSalt = QByteArray::fromHex(file.value(QStringLiteral("Cipher/Salt")).toString().toLatin1());
    bool ok = false;
    scramblerKey = file.value(QStringLiteral("Scrambler/Key")).toString().toULongLong(&ok, 16);
    scramblerKeySet = ok;
    if (!ok)
        scramblerKey = 0;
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
    if (centralServiceUrl.isEmpty())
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
