// The scrambler on damaged frames: the input as a raw frame and as its Base64
// text, and a good frame of the input with bytes of it flipped.

#include "fuzzsupport.h"

#include "simplecrypt.h"

#include <QString>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzQuietMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    // The seed frames are scrambled under this key.
    SimpleCrypt fixed(0x0c2ad4a4acb9f023ull);
    (void)fixed.decryptToByteArray(bytes);
    (void)fixed.decryptToString(QString::fromLatin1(bytes));
    (void)fixed.decryptToString(bytes);

    quint64 key = 0;
    for (int i = 0; i < qMin(8, bytes.size()); ++i)
        key |= quint64(quint8(bytes.at(i))) << (8 * i);
    SimpleCrypt crypt(key);

    // Every mode reads its own frame back; a flipped byte never crashes.
    const QByteArray plain = bytes.mid(8);
    for (int compression : {SimpleCrypt::CompressionAuto, SimpleCrypt::CompressionAlways,
                            SimpleCrypt::CompressionNever})
        for (int integrity : {SimpleCrypt::ProtectionNone, SimpleCrypt::ProtectionChecksum,
                              SimpleCrypt::ProtectionHash}) {
            crypt.compression = compression;
            crypt.integrity = integrity;
            QByteArray frame = crypt.encryptToByteArray(plain);
            FUZZ_CHECK(crypt.errorCode == SimpleCrypt::ErrorNoError);
            FUZZ_CHECK(crypt.decryptToByteArray(frame) == plain);
            if (!bytes.isEmpty() && !frame.isEmpty()) {
                const int at = quint8(bytes.at(0)) % frame.size();
                frame[at] = char(frame.at(at) ^ (bytes.size() > 1 ? bytes.at(1) | 1 : 0x55));
                (void)crypt.decryptToByteArray(frame);
                (void)crypt.decryptToByteArray(frame.left(at));
            }
        }
    SimpleCrypt keyless;
    (void)keyless.decryptToByteArray(bytes);
    return 0;
}
