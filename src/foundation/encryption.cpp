/*
 * Enciphers short texts with a key and IV derived afresh from passphrase and salt on each call,
 * and deciphers them again. Both directions share deriveKey(), so the IV need not be stored with
 * the result. plainBytes() picks the byte form of a text, and decryptString() recognises it by the
 * marker. Failures come back as empty results, with OpenSSL contexts released on every path by
 * their owning pointer.
 */
#include "encryption.h"

#include <openssl/evp.h>

#include <memory>

namespace {

constexpr int keyLength = 32;
constexpr int ivLength = 16;
constexpr int saltLength = 8;
// Part of the derivation, like the cipher and digest below: with another value, texts enciphered
// earlier no longer decipher.
constexpr int rounds = 5;

struct CipherContextFree
{
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

bool deriveKey(QString const &passphrase, QByteArray const &salt, unsigned char *key,
               unsigned char *iv)
{
    // EVP_BytesToKey takes no salt length and reads eight bytes, so a shorter salt would be read
    // past its end.
    if (salt.size() != saltLength)
        return false;
    // The passphrase counts up to its first zero byte.
    QByteArray const bytes = passphrase.toLatin1();
    int const length = int(qstrnlen(bytes.constData(), uint(bytes.size())));
    // Returns the key length on success, hence the comparison with 32.
    return EVP_BytesToKey(EVP_aes_256_cbc(), EVP_sha1(),
                          reinterpret_cast<unsigned char const *>(salt.constData()),
                          reinterpret_cast<unsigned char const *>(bytes.constData()), length,
                          rounds, key, iv)
        == keyLength;
}

bool holdsLatin1(QString const &text)
{
    for (QChar const c : text)
        if (c.unicode() > 0xff)
            return false;
    return true;
}

QByteArray plainBytes(QString const &text)
{
    if (holdsLatin1(text))
        return text.toLatin1();
    // Without a zero character indexOf() gives -1, and left(-1) keeps the whole text. A lone euro
    // sign becomes the 4 marker bytes plus 3 of UTF-8.
    return Encryption::utf8Marker + text.left(text.indexOf(QChar(0))).toUtf8();
}

} // namespace

// A zero byte first, then the UTF-8 byte order mark.
QByteArray const Encryption::utf8Marker = QByteArray::fromRawData("\0\xef\xbb\xbf", 4);

Encryption::Encryption()
{
    // OpenSSL 3 loads its ciphers and digests on demand; the calls name theirs.
}

Encryption::~Encryption() = default;

QByteArray Encryption::encryptString(QString text, QString passphrase, QByteArray salt)
{
    unsigned char key[keyLength];
    unsigned char iv[ivLength];
    if (!deriveKey(passphrase, salt, key, iv))
        return QByteArray();
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key, iv) != 1)
        return QByteArray();

    QByteArray const plain = plainBytes(text);
    // Padding adds 1 to 16 bytes, so one extra block is enough: 5 bytes become 16, and 16 become
    // 32.
    QByteArray result(plain.size() + ivLength, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(result.data());
    int updateLength = 0;
    int finalLength = 0;
    if (EVP_EncryptUpdate(context.get(), out, &updateLength,
                          reinterpret_cast<unsigned char const *>(plain.constData()), plain.size())
            != 1
        || EVP_EncryptFinal_ex(context.get(), out + updateLength, &finalLength) != 1)
        return QByteArray();
    // The final call writes behind the updated part, so the two lengths together are the true
    // size.
    result.resize(updateLength + finalLength);
    return result;
}

QString Encryption::decryptString(QByteArray cipher, QString passphrase, QByteArray salt, bool *ok)
{
    // Set to false first, so that each early return reports failure; an empty text can also be a
    // genuine result, and ok is what tells them apart.
    if (ok)
        *ok = false;
    if (cipher.isEmpty())
        return QString();
    unsigned char key[keyLength];
    unsigned char iv[ivLength];
    if (!deriveKey(passphrase, salt, key, iv))
        return QString();
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key, iv) != 1)
        return QString();

    QByteArray plain(cipher.size() + ivLength, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(plain.data());
    int updateLength = 0;
    int finalLength = 0;
    // The final step rejects input that is not whole blocks or whose padding does not hold, so
    // bytes already written by the update must not be used before it succeeds.
    if (EVP_DecryptUpdate(context.get(), out, &updateLength,
                          reinterpret_cast<unsigned char const *>(cipher.constData()),
                          cipher.size())
            != 1
        || EVP_DecryptFinal_ex(context.get(), out + updateLength, &finalLength) != 1)
        return QString(); // a partial text would pass for the right one
    plain.resize(updateLength + finalLength);
    if (ok)
        *ok = true;
    // Must come before the Latin-1 reading: the marker starts with a zero byte, at which that
    // reading would stop and return an empty text.
    if (plain.startsWith(utf8Marker))
        return QString::fromUtf8(plain.mid(utf8Marker.size()));
    // The text ends at its first zero byte.
    int const length = int(qstrnlen(plain.constData(), uint(plain.size())));
    return QString::fromLatin1(plain.constData(), length);
}
