#pragma once

#include <QByteArray>
#include <QString>

// Keeps the log-in password enciphered: AES-256-CBC with key and IV from
// EVP_BytesToKey (SHA-1, 5 rounds) over the passphrase and an 8-byte salt,
// both deployment settings. The result is the bare cipher output.
//
// A text that Latin-1 holds is enciphered as its Latin-1 bytes, as it always
// was. Any other text is enciphered as utf8Marker followed by its UTF-8 bytes
// (the part before its first U+0000): a password never holds a zero byte, so
// no Latin-1 password reads as this form.
class Encryption
{
public:
    Encryption();
    virtual ~Encryption();

    // An empty result when the salt is not 8 bytes.
    static QByteArray encryptString(QString text, QString passphrase, QByteArray salt);
    // An empty text, and *ok false, when the bytes do not decipher under this
    // passphrase and salt (wrong key, damaged bytes, a length that is not
    // whole blocks, no bytes at all).
    static QString decryptString(QByteArray cipher, QString passphrase, QByteArray salt, bool *ok = nullptr);

    static QByteArray const utf8Marker;
};
