#pragma once

#include <QByteArray>
#include <QString>

// Keeps the log-in password enciphered: AES-256-CBC with key and IV from
// EVP_BytesToKey (SHA-1, 5 rounds) over the passphrase and an 8-byte salt,
// both deployment settings. The result is the bare cipher output.
class Encryption
{
public:
    Encryption();
    virtual ~Encryption();

    // An empty result when the salt is not 8 bytes.
    static QByteArray encryptString(QString text, QString passphrase, QByteArray salt);
    // An empty text when the bytes do not decipher under this passphrase and
    // salt (wrong key, damaged bytes, a length that is not whole blocks).
    static QString decryptString(QByteArray cipher, QString passphrase, QByteArray salt);
};
