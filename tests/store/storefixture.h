#pragma once

#include "authentication.h"
#include "clientconfig.h"
#include "fakeservice.h"
#include "prompt.h"
#include "settingsdialog.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

// A store of the fake service's "demo" organisation, logged in as "tester".
struct StoreFixture
{
    FakeService service;
    Authentication authentication{config()};
    // No box may wait for a user; tests that answer boxes bring their own.
    Prompt::Script prompts;

    static ClientConfig config()
    {
        ClientConfig c;
        c.applicationKey = QStringLiteral("test-application-key");
        QByteArray pass("store-test-pass");
        pass.append(QByteArray(32 - pass.size(), 'x'));
        c.cipherPassphrase = QString::fromLatin1(pass.toBase64());
        c.cipherSalt = QByteArray::fromHex("0102030405060708");
        return c;
    }

    StoreFixture()
    {
        QVERIFY(service.listen());
        FakeUser user;
        user.email = QStringLiteral("tester@example.org");
        user.username = QStringLiteral("tester");
        user.password = QStringLiteral("secret");
        service.users.append(user);
        authentication.organisationBaseUrl = service.organisationBaseUrl();
        authentication.organisationShortName = service.shortName;
        authentication.username = QStringLiteral("tester");
        QVERIFY(authentication.setPassword(QStringLiteral("secret")));
        authentication.appKey = service.applicationKey;
    }

    std::unique_ptr<SettingsDialog> store(bool load = true)
    {
        return std::make_unique<SettingsDialog>(nullptr, &authentication, service.centralUrl(), load);
    }

    // The resources of requests received so far, in arrival order.
    QStringList resources(QByteArray const &method = "GET") const
    {
        QStringList result;
        for (FakeRequest const &r : service.requests())
            if (r.method == method)
                result.append(r.resource);
        return result;
    }
};
