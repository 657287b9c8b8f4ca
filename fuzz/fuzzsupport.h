#pragma once

#include "xml.h"

#include <QBuffer>
#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Shared by the fuzz targets: quiet Qt messages (a warning per damaged reply
// would dominate the run time) and a parse of raw bytes as a reply.

inline void fuzzQuietMessages()
{
    qInstallMessageHandler([](QtMsgType type, QMessageLogContext const &, QString const &) {
        if (type == QtFatalMsg)
            std::abort();
    });
}

inline QByteArray fuzzBytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), int(size));
}

inline bool fuzzParse(Xml &xml, QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return xml.parse(&buffer);
}

// A failed invariant: abort so that libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);   \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
