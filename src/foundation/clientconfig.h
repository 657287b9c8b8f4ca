#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// The values that differ per deployment and must not be compiled in: the
// application key, the service addresses and the key material of the two
// ciphers. They come from one INI file, "quorvane.conf", looked up beside the
// executable and then in the user's configuration folder. Tests fill the
// fields in code. Blanks around a value are not part of it.
struct ClientConfig
{
    QString applicationKey;     // [Service] ApplicationKey
    QString centralServiceUrl;  // [Service] CentralUrl
    QString downloadPageUrl;    // [Service] DownloadUrl
    QString makerSiteUrl;       // [Maker] SiteUrl
    QString makerNotice;        // [Maker] Notice
    QString cipherPassphrase;   // [Cipher] Passphrase
    QByteArray cipherSalt;      // [Cipher] Salt, 16 hex digits (8 bytes)
    quint64 scramblerKey = 0;   // [Scrambler] Key, 16 hex digits
    bool scramblerKeySet = false; // 0 is a key like any other
    // Keys the file holds in a form that does not read (a salt that is not
    // 16 hex digits): their fields stay empty, and they count as malformed,
    // not missing.
    QStringList unreadableKeys;
    // Lines of the file that do not read (a header without its "]", a line
    // without "="), each told with its number and what was expected.
    QStringList lineProblems;
    QString path;               // the file read, when one was

    static QString fileName();
    // The places looked at, in order.
    static QStringList searchPaths();

    // Reads the first file of searchPaths() that exists. Returns false and
    // fills *error when there is none or it cannot be read.
    bool load(QString *error = nullptr);
    bool readFile(QString const &path, QString *error = nullptr);
    // Every key of an INI file as "Group/Key", each value as written (no
    // list, no escapes), without the blanks around it and without the
    // double quotes around it, if any; a line of bytes that are not UTF-8
    // is read as Latin-1. *readable false when it cannot be opened; the
    // lines that do not read go to *problems.
    static QMap<QString, QString> fileValues(QString const &path, bool *readable = nullptr,
                                             QStringList *problems = nullptr);

    // The 32 bytes a passphrase of 44 Base64 characters stands for; empty
    // for any other text.
    static QByteArray passphraseBytes(QString const &configured);

    // Names of required values that are missing or malformed.
    QStringList problems() const;
    bool isComplete() const { return problems().isEmpty(); }
    // The problem of one key: false when it has none.
    bool isMissing(QString const &key) const;
    // One line per problem: the lines not read, then each key and whether
    // it is missing or malformed.
    QStringList problemLines() const;
    // Whether a log-in can be sent and its credentials kept: the application
    // key, the central address and the cipher's key material are usable.
    bool canLogIn() const;
};
