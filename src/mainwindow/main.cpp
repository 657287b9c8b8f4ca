#include "clientconfig.h"
#include "mainwindow.h"

#include <QApplication>
#include <QDebug>
#include <QIcon>
#include <QMessageBox>

int main(int argc, char *argv[])
{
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
        app.installEventFilter(&window);
        result = app.exec();
    }
    return result;
}
