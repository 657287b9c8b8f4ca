#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// Scrambles short texts under a 64-bit key into a versioned frame (version,
// flags, XOR-chained body of a random byte, integrity data and payload); the
// service stores integration passwords in this form, so the frame is fixed.
class SimpleCrypt
{
public:
    enum CompressionMode { CompressionAuto = 0, CompressionAlways = 1, CompressionNever = 2 };
    enum IntegrityProtectionMode { ProtectionNone = 0, ProtectionChecksum = 1, ProtectionHash = 2 };
    enum Error { ErrorNoError = 0, ErrorNoKeySet = 1, ErrorUnknownVersion = 2, ErrorIntegrityFailed = 3 };

    SimpleCrypt();
    explicit SimpleCrypt(unsigned long long key);

    void setKey(unsigned long long key);
    void splitKey();

    QByteArray encryptToByteArray(QByteArray plain);
    QByteArray encryptToByteArray(QString const &plain);
    QString encryptToString(QByteArray plain);
    QString encryptToString(QString const &plain);

    QByteArray decryptToByteArray(QByteArray cypher);
    QByteArray decryptToByteArray(QString const &cypher);
    QString decryptToString(QByteArray cypher);
    QString decryptToString(QString const &cypher);

    unsigned long long key = 0;
    QVector<char> keyBytes;
    int compression = CompressionAuto;
    int integrity = ProtectionChecksum;
    int errorCode = ErrorNoError;
};
