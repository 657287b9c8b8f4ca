/*
 * Finds the INI file, parses it into a map from "Group/Key" to text, and fills the configuration
 * fields from that map. load() picks the path, readFile() parses and converts, and a text that
 * does not convert is noted in unreadableKeys. A successful read does not mean a usable
 * configuration: problems() judges the fields afresh on each call, so values set in code are held
 * to the same rules. problemLines() and canLogIn() build on its list.
 */
#include "clientconfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QStandardPaths>
#include <QTextCodec>
#include <QUrl>

namespace {

// A value of the file without the blanks around it.
QString fileText(QMap<QString, QString> const &file, char const *key)
{
    // An absent key gives an empty string, so it looks the same as a key with nothing after its
    // "=".
    return file.value(QLatin1String(key));
}

// Empty text passes, so the caller checks the length first.
bool isHex(QString const &text)
{
    for (QChar const c : text) {
        // A character outside Latin-1 becomes 0 here, which is in none of the ranges and so is
        // refused.
        char const l = c.toLatin1();
        if (!((l >= '0' && l <= '9') || (l >= 'a' && l <= 'f') || (l >= 'A' && l <= 'F')))
            return false;
    }
    return true;
}

// These must be spelled as problems() spells them. Scrambler/Key is left out, so a bad one does
// not stop a log-in.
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
    // applicationDirPath() needs the application object; before there is one, only the user's
    // folder is searched.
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
        // The first file that exists decides: if it cannot be read, the load fails and the later
        // path is not tried.
        if (QFileInfo::exists(path))
            return readFile(path, error);
    }
    if (error)
        *error = QCoreApplication::translate("ClientConfig", "No configuration file found. Looked for:\n%1")
                     .arg(paths.join(QLatin1Char('\n')));
    return false;
}

namespace {

// A line as its bytes stand: UTF-8 when they are, else Latin-1, as the
// settings store read the file before.
QString lineText(QByteArray const &bytes)
{
    // The state counts the bytes that did not decode. As this is done line by line, one Latin-1
    // line does not change how the others are read.
    QTextCodec::ConverterState state;
    QString const text = QTextCodec::codecForMib(106)->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars > 0 ? QString::fromLatin1(bytes) : text;
}

// What is after a header or a quoted value: nothing or a comment.
bool blankOrComment(QString const &rest)
{
    QString const text = rest.trimmed();
    return text.isEmpty() || text.startsWith(QLatin1Char(';')) || text.startsWith(QLatin1Char('#'));
}

QString lineProblem(int number, QString const &line, char const *expected)
{
    QString shown = line;
    if (shown.size() > 60)
        shown = shown.left(57) + QLatin1String("...");
    // The last two texts go in with one arg() call, so a "%3" inside the quoted line is not taken
    // for a place marker.
    return QCoreApplication::translate("ClientConfig", "Line %1 (\"%2\") is not read: %3 was expected.")
        .arg(number)
        .arg(shown, QCoreApplication::translate("ClientConfig", expected));
}

} // namespace

QMap<QString, QString> ClientConfig::fileValues(QString const &path, bool *readable, QStringList *problems)
{
    // Read by hand, not through QSettings: its INI reader splits a value at
    // every comma and takes backslashes as escapes, so an address with a
    // comma in its query came out changed.
    QMap<QString, QString> values;
    if (problems)
        problems->clear();
    QFile file(path);
    bool const opened = file.open(QIODevice::ReadOnly);
    if (readable)
        *readable = opened;
    // The map is empty for an empty file too; only *readable tells the two apart.
    if (!opened)
        return values;
    QByteArray const bytes = file.readAll();
    QString group;
    // Below a header that does not read, no key is taken: it would land in
    // the group before.
    bool groupRead = true;
    int number = 0;
    int start = 0;
    while (start < bytes.size()) {
        // Lines end in LF, CR LF or CR alone.
        int end = start;
        while (end < bytes.size() && bytes.at(end) != '\n' && bytes.at(end) != '\r')
            ++end;
        QString line = lineText(bytes.mid(start, end - start)).trimmed();
        // CR LF is stepped over as one ending, or each such line would count twice in the reported
        // numbers. In "a\r\nb" end is 1 and start becomes 3; in "a\nb" it becomes 2. After a last
        // line without an ending, start passes the size and the loop stops.
        start = end + (end + 1 < bytes.size() && bytes.at(end) == '\r' && bytes.at(end + 1) == '\n' ? 2 : 1);
        ++number;
        // A byte order mark left before the text would hide a "[" or ";" from the tests on the
        // first character.
        if (line.startsWith(QChar(0xfeff)))
            line = line.mid(1).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // The header up to its "]"; a comment may follow it.
            int const close = line.indexOf(QLatin1Char(']'));
            // "[Service] ; note" gives "Service"; "[Service" has no "]" and gives an empty name,
            // which counts as unread.
            QString const name = close > 0 ? line.mid(1, close - 1).trimmed() : QString();
            groupRead = !name.isEmpty() && !name.contains(QLatin1Char('[')) && blankOrComment(line.mid(close + 1));
            group = groupRead ? name : QString();
            if (!groupRead && problems)
                *problems << lineProblem(number, line, "a group header \"[Group]\", a comment after it at most");
            continue;
        }
        int const equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0 || line.left(equals).trimmed().isEmpty()) {
            if (problems)
                *problems << lineProblem(number, line, "\"Key=Value\", a group header \"[Group]\" or a comment");
            continue;
        }
        // Tested after the check for "=", so a malformed line below an unread header is still
        // reported, while a well-formed key there is dropped without a report of its own.
        if (!groupRead)
            continue;
        QString value = line.mid(equals + 1).trimmed();
        // A value in double quotes is the text between them; a comment may
        // follow the closing quote.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"'))) {
            // A quote at the very end is the closing one, so quotes further in are kept. Otherwise
            // the next quote closes: in "abc" ; note, with its quotes, close is 4 and the value is
            // abc. If other text follows, the value keeps its quotes.
            int const close = value.endsWith(QLatin1Char('"')) ? value.size() - 1 : value.indexOf(QLatin1Char('"'), 1);
            if (close > 0 && blankOrComment(value.mid(close + 1)))
                value = value.mid(1, close - 1).trimmed();
        }
        QString const key = line.left(equals).trimmed();
        // A repeated key replaces the earlier value. A key above the first header is stored
        // without a group.
        values.insert(group.isEmpty() ? key : group + QLatin1Char('/') + key, value);
    }
    return values;
}

bool ClientConfig::readFile(QString const &path, QString *error)
{
    bool readable = false;
    QStringList lines;
    QMap<QString, QString> const file = fileValues(path, &readable, &lines);
    // Returns before any field is touched, so a failed read leaves the earlier configuration as it
    // was.
    if (!readable) {
        if (error)
            *error = QCoreApplication::translate("ClientConfig", "The configuration file %1 cannot be read.").arg(path);
        return false;
    }
    this->path = path;
    lineProblems = lines;
    unreadableKeys.clear();
    applicationKey = fileText(file, "Service/ApplicationKey");
    centralServiceUrl = fileText(file, "Service/CentralUrl");
    downloadPageUrl = fileText(file, "Service/DownloadUrl");
    makerSiteUrl = fileText(file, "Maker/SiteUrl");
    makerNotice = fileText(file, "Maker/Notice");
    cipherPassphrase = fileText(file, "Cipher/Passphrase");
    QString const salt = fileText(file, "Cipher/Salt");
    cipherSalt.clear();
    // The length and digits are checked first because fromHex() skips characters that are not hex
    // instead of failing.
    if (salt.size() == 16 && isHex(salt))
        cipherSalt = QByteArray::fromHex(salt.toLatin1());
    else if (!salt.isEmpty())
        unreadableKeys << QStringLiteral("Cipher/Salt");
    QString const key = fileText(file, "Scrambler/Key");
    bool ok = false;
    // Empty text and a number above 64 bits both clear ok, but only non-empty text is noted as
    // unreadable; an empty one counts as missing.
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
    // 32 bytes make 44 Base64 characters with one "=" at the end. Without padding, 44 characters
    // hold 33 bytes, so the decoded size is checked as well.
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
    // Strict mode refuses a faulty address instead of mending it. Text without a scheme, such as
    // "host/path", has no host and fails below.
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
    // Must come first: a salt of "12zz" leaves cipherSalt empty, and the test further down would
    // call it missing instead of malformed.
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
    QStringList lines = lineProblems;
    for (QString const &key : problems()) {
        // isMissing() also returns false for a key without a problem, so false means malformed
        // only because the key comes from problems().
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
