#include "clientconfig.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Brellmont"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/Quorvane/icons/app/quorvane.svg")));

    ClientConfig config;
    QString error;
    if (!config.load(&error)) {
        QMessageBox::critical(nullptr, QStringLiteral("Quorvane"), error);
        return 1;
    }
    QMessageBox::information(nullptr, QStringLiteral("Quorvane"),
                             QStringLiteral("The main window is not built yet.\n\n"
                                            "Quorvane would connect to the central service at %1.")
                                 .arg(config.centralServiceUrl));
    return 0;
}
