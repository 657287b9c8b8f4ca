/*
 * Packs bytes into a frame and unpacks them again: a version byte, a flags byte, then a body in
 * which each byte is XORed with a key byte and the scrambled byte before it. Packing compresses
 * first, takes the checksum or hash over the result and chains last; unpacking goes the opposite
 * way. The flags travel in the frame, so unpacking does not consult the compression and integrity
 * settings of the object. A key must be set first, or both directions return an empty array with
 * ErrorNoKeySet.
 */
#include "simplecrypt.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QRandomGenerator>

namespace {

enum Flag : char { FlagCompression = 0x01, FlagChecksum = 0x02, FlagHash = 0x04 };
constexpr char version = 0x03;

} // namespace

SimpleCrypt::SimpleCrypt() = default;

SimpleCrypt::SimpleCrypt(unsigned long long key)
    : key(key)
{
    splitKey();
}

void SimpleCrypt::setKey(unsigned long long newKey)
{
    key = newKey;
    splitKey();
}

void SimpleCrypt::splitKey()
{
    // An empty keyBytes is the mark for "no key set". After this it holds eight entries, so a key
    // of 0 counts as set.
    keyBytes.clear();
    keyBytes.resize(8);
    // Lowest byte first: the key 0x0102 gives 0x02, 0x01 and six zeros. The order is part of the
    // frame format.
    for (int i = 0; i < 8; ++i)
        keyBytes[i] = char((key >> (8 * i)) & 0xff);
}

QByteArray SimpleCrypt::encryptToByteArray(QByteArray plain)
{
    if (keyBytes.isEmpty()) {
        qWarning() << "SimpleCrypt::encryptToByteArray - No key set.";
        errorCode = ErrorNoKeySet;
        return QByteArray();
    }

    QByteArray payload = plain;
    char flags = 0;
    if (compression == CompressionAuto) {
        QByteArray const compressed = qCompress(plain, 9);
        // qCompress adds a length and a zlib header, so short texts usually grow and are stored as
        // they are.
        if (compressed.size() < plain.size()) {
            payload = compressed;
            flags |= FlagCompression;
        }
    } else if (compression == CompressionAlways) {
        payload = qCompress(plain, 9);
        flags |= FlagCompression;
    }

    QByteArray integrityData;
    if (integrity == ProtectionChecksum) {
        // Covers the payload as stored, compressed or not, so that decrypting can check it before
        // inflating anything.
        quint16 const checksum = qChecksum(payload.constData(), uint(payload.size()));
        integrityData.append(char(checksum >> 8)).append(char(checksum & 0xff));
        flags |= FlagChecksum;
    } else if (integrity == ProtectionHash) {
        integrityData = QCryptographicHash::hash(payload, QCryptographicHash::Sha1);
        flags |= FlagHash;
    }

    // Only the chain needs a fresh byte per frame; nothing depends on its source.
    QByteArray body;
    body.reserve(1 + integrityData.size() + payload.size());
    body.append(char(QRandomGenerator::global()->generate() & 0xff));
    body.append(integrityData);
    body.append(payload);

    // Each scrambled byte feeds the next, so the random first byte changes the whole body. With
    // key bytes 0x01 and 0x02, the body 0x10 0x41 becomes 0x11 and then 0x41 ^ 0x02 ^ 0x11 = 0x52.
    char previous = 0;
    for (int i = 0; i < body.size(); ++i) {
        body[i] = char(body.at(i) ^ keyBytes.at(i % 8) ^ previous);
        previous = body.at(i);
    }

    QByteArray frame;
    frame.reserve(2 + body.size());
    frame.append(version).append(flags).append(body);
    errorCode = ErrorNoError;
    return frame;
}

QByteArray SimpleCrypt::encryptToByteArray(QString const &plain)
{
    return encryptToByteArray(plain.toUtf8());
}

QString SimpleCrypt::encryptToString(QByteArray plain)
{
    return QString::fromLatin1(encryptToByteArray(plain).toBase64());
}

QString SimpleCrypt::encryptToString(QString const &plain)
{
    return encryptToString(plain.toUtf8());
}

QByteArray SimpleCrypt::decryptToByteArray(QByteArray cypher)
{
    if (keyBytes.isEmpty()) {
        qWarning() << "SimpleCrypt::decryptToByteArray - No key set.";
        errorCode = ErrorNoKeySet;
        return QByteArray();
    }
    if (cypher.size() < 3)
        return QByteArray();
    if (cypher.at(0) != version) {
        errorCode = ErrorUnknownVersion;
        qWarning() << "SimpleCrypt::decryptToByteArray - Invalid version or not a cyphertext.";
        return QByteArray();
    }

    char const flags = cypher.at(1);
    QByteArray body = cypher.mid(2);
    char previous = 0;
    for (int i = 0; i < body.size(); ++i) {
        // Kept before it is overwritten: the next byte was chained to the scrambled value, not to
        // the plain one.
        char const scrambled = body.at(i);
        body[i] = char(scrambled ^ previous ^ keyBytes.at(i % 8));
        previous = scrambled;
    }
    // The random byte has done its work in the chain and is no part of the text.
    body.remove(0, 1);

    if (flags & FlagChecksum) {
        if (body.size() < 2) {
            errorCode = ErrorIntegrityFailed;
            return QByteArray();
        }
        // Without the quint8 casts a byte from 0x80 up would be sign-extended where char is
        // signed, and spoil the other half.
        quint16 const stored = quint16((quint8(body.at(0)) << 8) | quint8(body.at(1)));
        body.remove(0, 2);
        if (qChecksum(body.constData(), uint(body.size())) != stored) {
            errorCode = ErrorIntegrityFailed;
            return QByteArray();
        }
    } else if (flags & FlagHash) {
        if (body.size() < 20) {
            errorCode = ErrorIntegrityFailed;
            return QByteArray();
        }
        QByteArray const stored = body.left(20);
        body.remove(0, 20);
        if (QCryptographicHash::hash(body, QCryptographicHash::Sha1) != stored) {
            errorCode = ErrorIntegrityFailed;
            return QByteArray();
        }
    }

    if (flags & FlagCompression) {
        // qUncompress allocates the size the first four bytes claim, and the
        // flags byte is not covered by the integrity data: a damaged frame
        // could ask for 2 GB. Deflate expands at most 1032 times.
        if (body.size() < 4) {
            errorCode = ErrorIntegrityFailed;
            return QByteArray();
        }
        // The length is big-endian. With 100 bytes of stream after it, a claim of up to 103200
        // passes.
        quint64 const claimed = (quint64(quint8(body.at(0))) << 24) | (quint8(body.at(1)) << 16)
            | (quint8(body.at(2)) << 8) | quint8(body.at(3));
        if (claimed > quint64(body.size() - 4) * 1032) {
            errorCode = ErrorIntegrityFailed;
            return QByteArray();
        }
        // A claim of 0 may rightly inflate to nothing: CompressionAlways packs an empty text that
        // way.
        body = qUncompress(body);
        // A damaged stream inflates to nothing: that is no plain text.
        if (body.isEmpty() && claimed != 0) {
            errorCode = ErrorIntegrityFailed;
            return QByteArray();
        }
    }
    errorCode = ErrorNoError;
    return body;
}

QByteArray SimpleCrypt::decryptToByteArray(QString const &cypher)
{
    return decryptToByteArray(QByteArray::fromBase64(cypher.toLatin1()));
}

QString SimpleCrypt::decryptToString(QByteArray cypher)
{
    return QString::fromUtf8(decryptToByteArray(cypher));
}

QString SimpleCrypt::decryptToString(QString const &cypher)
{
    return decryptToString(QByteArray::fromBase64(cypher.toLatin1()));
}
