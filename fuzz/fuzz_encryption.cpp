// The password cipher on damaged input: the input as cipher bytes under a
// fixed and under a salt of its own, and a good cipher text of the input cut
// and with bytes flipped.

#include "fuzzsupport.h"

#include "encryption.h"

#include <QString>

namespace {
const QString passphrase = QStringLiteral("correct horse");
const QByteArray salt = QByteArray::fromHex("0102030405060708");
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzQuietMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    (void)Encryption::decryptString(bytes, passphrase, salt);
    (void)Encryption::decryptString(bytes.mid(8), QString::fromLatin1(bytes.left(8)), bytes.left(8));
    (void)Encryption::decryptString(bytes, passphrase, bytes.left(7));

    // Texts of one byte per character without a zero byte read back whole.
    const QString text = QString::fromLatin1(bytes.mid(2));
    QByteArray cipher = Encryption::encryptString(text, passphrase, salt);
    FUZZ_CHECK(cipher.size() % 16 == 0 && cipher.size() > 0);
    if (!text.contains(QChar(0)))
        FUZZ_CHECK(Encryption::decryptString(cipher, passphrase, salt) == text);
    if (bytes.size() >= 2) {
        const int at = quint8(bytes.at(0)) % cipher.size();
        (void)Encryption::decryptString(cipher.left(at), passphrase, salt);
        cipher[at] = char(cipher.at(at) ^ (bytes.at(1) | 1));
        (void)Encryption::decryptString(cipher, passphrase, salt);
    }
    return 0;
}
