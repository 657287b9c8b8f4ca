#pragma once

#include "clientconfig.h"

// A complete configuration for a bench that builds a main window: with an
// empty one the window names the missing keys in a box that waits for an
// answer nobody gives. Nothing listens at the central address, so the
// version check at start ends at once.
inline ClientConfig benchClientConfig()
{
    ClientConfig config;
    config.applicationKey = QStringLiteral("bench-application-key");
    config.centralServiceUrl = QStringLiteral("http://127.0.0.1:9");
    config.downloadPageUrl = config.centralServiceUrl;
    config.makerSiteUrl = config.centralServiceUrl;
    config.cipherPassphrase = QString::fromLatin1(QByteArray(32, 'b').toBase64());
    config.cipherSalt = QByteArray::fromHex("0011223344556677");
    config.scramblerKey = Q_UINT64_C(0x0123456789abcdef);
    config.scramblerKeySet = true;
    return config;
}
