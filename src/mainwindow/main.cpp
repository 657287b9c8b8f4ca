/*
 * Starts the program: it sets up optional file logging, creates the application, loads the
 * configuration and runs the main window until the event loop ends. Logging comes first so that
 * the earliest debug line is caught, and the application object precedes the configuration because
 * a load error is shown in a message box.
 */
#include "clientconfig.h"
#include "mainwindow.h"

#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QIcon>
#include <QMessageBox>
#include <QMutex>

#include <cstdio>

namespace {

// With QUORVANE_LOG_FILE set, the debug lines go to that file and only
// critical messages also reach the terminal.
QFile *logFile = nullptr;

void logToFile(QtMsgType type, QMessageLogContext const &context, QString const &message)
{
    // Qt may call the handler from several threads; the lock keeps lines whole.
    static QMutex mutex;
    QMutexLocker const lock(&mutex);
    QByteArray const line = qFormatLogMessage(type, context, message).toLocal8Bit() + '\n';
    logFile->write(line);
    logFile->flush();
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fputs(line.constData(), stderr);
}

} // namespace

int main(int argc, char *argv[])
{
    QString const logName = qEnvironmentVariable("QUORVANE_LOG_FILE");
    if (!logName.isEmpty()) {
        // Static, because the handler stays installed and uses the file after this block.
        static QFile file(logName);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            logFile = &file;
            qInstallMessageHandler(logToFile);
        }
    }
    qDebug() << "main";
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Brellmont"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/Quorvane/icons/app/quorvane.svg")));

    // The service addresses and key material are the deployment's, never
    // the program's own.
    ClientConfig config;
    QString error;
    if (!config.load(&error)) {
        QMessageBox::critical(nullptr, QStringLiteral("Quorvane"), error);
        return 1;
    }
    int result = 0;
    {
        MainWindow window(config);
        // Installed on the application, so MainWindow::eventFilter() also sees other widgets'
        // events.
        app.installEventFilter(&window);
        result = app.exec();
    }
    return result;
}
