/*
 * Runs a server process that fills a fake service with the demo organisation and answers requests
 * until a signal ends the event loop. The options are read first, then the service starts
 * listening, and the records are installed once it has its port. The log-ins go to standard output
 * and, on request, the URL goes to a file, so a script can start the process and find it.
 */
#include "demoorganisation.h"
#include "fakeservice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <csignal>

namespace {

void stop(int)
{
    QCoreApplication::quit();
}

}

// Serves the demo organisation over plain HTTP on 127.0.0.1 until stopped.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvane-demo-service"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serves the Quorvane demo organisation on 127.0.0.1."));
    parser.addHelpOption();
    QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port to listen on; 0 picks a free one."),
                            QStringLiteral("port"), QStringLiteral("0"));
    QCommandLineOption key(QStringLiteral("application-key"), QStringLiteral("Application key the client must send."),
                           QStringLiteral("key"), QStringLiteral("demo-application-key"));
    QCommandLineOption password(QStringLiteral("password"), QStringLiteral("Password of the demo user."),
                                QStringLiteral("password"), DemoOrganisation::defaultLogIn().password);
    QCommandLineOption urlFile(QStringLiteral("url-file"), QStringLiteral("Write the service's URL to this file once it listens."),
                               QStringLiteral("file"));
    parser.addOptions({port, key, password, urlFile});
    parser.process(app);

    FakeService service;
    service.applicationKey = parser.value(key);
    bool portOk = false;
    quint16 const wanted = parser.value(port).toUShort(&portOk);
    // Text that isn't a number, or a number above 65535, clears portOk and ends here without
    // listening. With 0 the port is known once listen() returns, so install() and the printing
    // come later.
    if (!portOk || !service.listen(wanted)) {
        QTextStream(stderr) << "quorvane-demo-service: cannot listen on 127.0.0.1:" << parser.value(port) << '\n';
        return 1;
    }
    DemoOrganisation::LogIn logIn = DemoOrganisation::defaultLogIn();
    logIn.password = parser.value(password);
    DemoOrganisation::install(service, logIn);

    QTextStream out(stdout);
    out << "Quorvane demo service at " << service.baseUrl() << '\n'
        << "Log in with e-mail " << logIn.email << " and password " << logIn.password << '\n'
        << "Read-only: e-mail " << DemoOrganisation::growerLogIn().email << " and password "
        << DemoOrganisation::growerLogIn().password << '\n';
    out.flush();
    if (parser.isSet(urlFile)) {
        QSaveFile f(parser.value(urlFile));
        // QSaveFile writes to a temporary file and renames it in commit(), so a script waiting for
        // the file finds nothing or the whole line.
        if (!f.open(QIODevice::WriteOnly) || f.write(service.baseUrl().toUtf8() + '\n') < 0 || !f.commit()) {
            QTextStream(stderr) << "quorvane-demo-service: cannot write " << parser.value(urlFile) << '\n';
            return 1;
        }
    }
    std::signal(SIGTERM, stop);
    std::signal(SIGINT, stop);
    return app.exec();
}
