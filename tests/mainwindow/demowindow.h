#pragma once

#include "clientconfig.h"
#include "clock.h"
#include "demoorganisation.h"
#include "device.h"
#include "fakeservice.h"
#include "mainwindowtestaccess.h"
#include "prompt.h"
#include "settingsdialog.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// The demo user's log-in as the settings store remembers it, so that a main
// window made next logs in at once.
inline void rememberLogIn(ClientConfig const &config)
{
    QSettings settings;
    Authentication cipher(config);
    cipher.setPassword(DemoOrganisation::defaultLogIn().password);
    settings.setValue(QStringLiteral("Authentication/Email"), DemoOrganisation::defaultLogIn().email);
    settings.setValue(QStringLiteral("Authentication/Username"), DemoOrganisation::defaultLogIn().username);
    settings.setValue(QStringLiteral("Authentication/Password"), cipher.encryptedPassword);
    settings.setValue(QStringLiteral("Authentication/OrganisationFullName"), QStringLiteral("Demo Growers"));
    settings.setValue(QStringLiteral("Authentication/OrganisationShortName"), QStringLiteral("demo"));
    settings.sync();
}

// A main window logged in to the demo organisation with its remembered
// account, the setup loaded. The settings store must already point into a
// test folder (XDG_CONFIG_HOME set before the application starts).
struct DemoWindow
{
    FakeService service;
    ClientConfig config;
    QTemporaryDir dir;
    Prompt::Script script;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<MainWindowTestAccess> access;

    // prepare, when given, changes the service's records before the log-in.
    bool start(bool remembered = true, std::function<void(FakeService &)> const &prepare = {})
    {
        if (!service.listen())
            return false;
        DemoOrganisation::install(service);
        if (prepare)
            prepare(service);
        QString const file = dir.filePath(QStringLiteral("quorvane.conf"));
        if (!service.writeClientConfig(file) || !config.readFile(file))
            return false;
        // What the test put into the settings store stays; a remembered
        // log-in is added on top.
        if (remembered)
            rememberLogIn(config);
        QSettings().sync();
        window = std::make_unique<MainWindow>(config);
        access = std::make_unique<MainWindowTestAccess>(*window);
        if (!remembered)
            return true;
        return QTest::qWaitFor([this] { return access->currentSetupId() != -1 && access->store(); }, 20000);
    }

    // Logged in, with the request pump driven by the test on the clock *now:
    // the window's own timer stopped, the requests so far forgotten and the
    // climate device's cache empty.
    bool startWithPumpByHand(qint64 *now)
    {
        if (!start())
            return false;
        access->requestTimer().stop();
        Clock::setSource([now] { return *now; });
        QTest::qWait(300);
        service.clearRequests();
        if (Device *climate = access->store()->devices.deviceWithId(DemoOrganisation::climateDeviceId))
            climate->clearData();
        return true;
    }

    // The texts of the boxes shown so far, those without text left out.
    QStringList boxTexts() const
    {
        QStringList texts;
        for (Prompt::Shown const &shown : script.shown())
            if (!shown.text.isEmpty())
                texts << shown.text;
        return texts;
    }

    // What the service answers the demo log-in for `resource` of the
    // organisation (with `query` after the application key), asked beside
    // the window's own connection; empty when it does not answer.
    QString serviceBody(QString const &resource, QString const &query = QString()) const
    {
        QNetworkRequest request(QUrl(service.organisationBaseUrl() + "/v1/demo/" + resource
                                     + "?app_key=" + service.applicationKey + query));
        DemoOrganisation::LogIn const logIn = DemoOrganisation::defaultLogIn();
        request.setRawHeader("Authorization", "Basic " + (logIn.username + ':' + logIn.password).toUtf8().toBase64());
        QNetworkAccessManager manager;
        std::unique_ptr<QNetworkReply> reply(manager.get(request));
        if (!QTest::qWaitFor([&reply] { return reply->isFinished(); }, 10000))
            return QString();
        return QString::fromUtf8(reply->readAll());
    }
};

// Sets XDG_CONFIG_HOME to a fresh folder for the lifetime of the program.
#define QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestClass)                                                                 \
    int main(int argc, char *argv[])                                                                                  \
    {                                                                                                                 \
        QTemporaryDir config;                                                                                         \
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());                                                           \
        QApplication app(argc, argv);                                                                                 \
        QCoreApplication::setOrganizationName(QStringLiteral("Brellmont"));                                           \
        QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));                                             \
        TestClass test;                                                                                               \
        return QTest::qExec(&test, argc, argv);                                                                       \
    }
