// A reply body read with its compressed sections inflated as the reader
// pulls the text: whatever the body, no read passes its buffer, the text
// stays within the limit, and the text is the same however it is pulled.
// The first byte picks the read size and whether the rest is sent as it
// stands or as the inflated text of one section around it (so that the
// fuzzer reaches sections inside inflated text without learning deflate).

#include "fuzzsupport.h"
#include "inflatingdevice.h"

namespace {
qint64 const limit = 1024 * 1024;

// The device's text read `readSize` bytes at a time, guarded on both sides.
QByteArray readThrough(InflatingDevice &device, int readSize, bool *ended)
{
    QByteArray text;
    QByteArray chunk(readSize + 16, '\x5A');
    qint64 n = 0;
    while ((n = device.read(chunk.data() + 8, readSize)) > 0) {
        FUZZ_CHECK(n <= readSize);
        text.append(chunk.constData() + 8, int(n));
        FUZZ_CHECK(text.size() <= limit);
    }
    for (int i = 0; i < 8; ++i) {
        FUZZ_CHECK(chunk.at(i) == '\x5A');
        FUZZ_CHECK(chunk.at(readSize + 8 + i) == '\x5A');
    }
    *ended = n == 0;
    return text;
}
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzQuietMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    int const sizes[] = {1, 3, 64, 8192};
    int const readSize = sizes[data[0] & 3];
    QByteArray body = fuzzBytes(data + 1, size - 1);
    if (data[0] & 4)
        body = "<a><![CDATA[" + qCompress(body).toBase64() + "]]></a>";

    InflatingDevice device(body, limit);
    bool const overBefore = device.overLimit();
    bool ended = false;
    QByteArray const text = readThrough(device, readSize, &ended);
    FUZZ_CHECK(device.atEnd());
    FUZZ_CHECK(ended == !device.failed());
    FUZZ_CHECK(!overBefore || (text.isEmpty() && device.overLimit()));
    FUZZ_CHECK(device.given() >= text.size());
    if (!device.failed())
        FUZZ_CHECK(device.given() == text.size());

    // Pulled otherwise, the same text and the same end.
    InflatingDevice again(body, limit);
    QByteArray const whole = again.readAll();
    FUZZ_CHECK(again.failed() == device.failed());
    FUZZ_CHECK(again.overLimit() == device.overLimit());
    if (!device.failed())
        FUZZ_CHECK(whole == text);
    return 0;
}
