/*
 * Routes the elements of service replies to the code that owns them, and looks for newer program
 * versions. parseElement deals with errors, debug output, log-in and version entries itself, and
 * these need no active account. Other start elements go to valuesStart first and then to the areas
 * in replyAreas until one takes them. Version entries gather in m_versions until the closing
 * Versions element, where parseEndElement picks the newest and emits the message for the updates
 * dialog.
 */
#include "mainwindow.h"

#include "prompt.h"
#include "version.h"
#include "xmlvalue.h"

#include <QDebug>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>

// Each area reads the reply elements it owns. An element goes to the areas
// in this order until one takes it; every area sees every end.
MainWindow::ReplyArea const MainWindow::replyAreas[] = {
    {&MainWindow::sensorNetworkReplyStart, &MainWindow::sensorNetworkReplyEnd},
    {&MainWindow::dashboardsReplyStart, &MainWindow::dashboardsReplyEnd},
    {&MainWindow::analyticsReplyStart, &MainWindow::analyticsReplyEnd},
};

bool MainWindow::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name == QLatin1String("Error")) {
        QString const message = attributes.value(QLatin1String("Message")).toString();
        QString const path = attributes.value(QLatin1String("Path")).toString();
        // Set for every Error element, also when the next test keeps the message from being shown.
        m_replyErrorShown = true;
        if (!valuesReplyErrorFirst())
            return true;
        Prompt::critical(this, translate("Quorvane Webservice Error"),
                         message + QLatin1String("\n(@ ") + path + QLatin1Char(')'), QMessageBox::Ok);
        // The rest of the reply is still read: what the service sent around
        // the error is kept.
        return true;
    }
    if (name == QLatin1String("Debug")) {
        qDebug() << "MainWindow::parseElement - Debug - Message:" << attributes.value(QLatin1String("Message")).toString()
                 << "@" << attributes.value(QLatin1String("Path")).toString();
        return true;
    }
    // Without the flag, an Authentication element in some other reply is passed over and cannot
    // replace the accounts.
    if (name == QLatin1String("Authentication")) {
        // Accounts come only from the answer to the log-in request itself.
        if (m_parsingLogInReply)
            return logInReplyHandle();
        return true;
    }
    if (name == QLatin1String("Version")) {
        // An entry that lacks one of these attributes is skipped as a whole; otherwise a missing
        // number would be read as 0 and compared as a real version.
        static char const *const required[] = {"Id", "Major", "Minor", "Patch", "ReleaseDateTime", "Changes"};
        for (char const *attribute : required)
            if (!attributes.hasAttribute(QLatin1String(attribute)))
                return true;
        Version version;
        version.Id = attributes.value(QLatin1String("Id")).toInt();
        version.Major = attributes.value(QLatin1String("Major")).toInt();
        version.Minor = attributes.value(QLatin1String("Minor")).toInt();
        version.Patch = attributes.value(QLatin1String("Patch")).toInt();
        version.ReleaseDateTime = QDateTime::fromString(attributes.value(QLatin1String("ReleaseDateTime")).toString(),
                                                        QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        version.Changes = xmlStringToString(attributes.value(QLatin1String("Changes")).toString());
        m_versions.append(version);
        return true;
    }
    // The elements below belong to an account, so they are passed over while no settings dialog
    // exists.
    if (!m_settingsDialog)
        return true;
    // The result of valuesStart counts only if it sets handled; otherwise the element is offered
    // to the areas. One that nobody takes is ignored and reading goes on.
    bool handled = false;
    bool const result = valuesStart(name, attributes, &handled);
    if (handled)
        return result;
    for (ReplyArea const &area : replyAreas)
        if ((this->*area.start)(name, attributes))
            break;
    return true;
}

bool MainWindow::parseEndElement(QString name, QXmlStreamAttributes)
{
    if (name == QLatin1String("Versions")) {
        // The newest of the newer versions, whatever order the reply lists
        // them in.
        Version const program{0, ProgramVersion::versionMajor, ProgramVersion::versionMinor,
                              ProgramVersion::versionPatch, QDateTime(), QString()};
        // Compares major, then minor, then patch as numbers, so 2.10.0 is newer than 2.9.5. Equal
        // versions are newer in neither direction, which the beta test below relies on.
        auto newer = [](Version const &a, Version const &b) {
            if (a.Major != b.Major)
                return a.Major > b.Major;
            if (a.Minor != b.Minor)
                return a.Minor > b.Minor;
            return a.Patch > b.Patch;
        };
        Version const *found = nullptr;
        for (Version const &version : m_versions) {
            // A beta also counts a release with its own numbers as newer: a beta of 3.1.0 is
            // offered 3.1.0, while a released 3.1.0 is not.
            bool const isNewer = newer(version, program)
                || (!newer(program, version) && ProgramVersion::versionBeta > 0);
            if (isNewer && (!found || newer(version, *found)))
                found = &version;
        }
        if (found) {
            // A patch of 0 is left out: 3.1.0 is shown as "3.1", 3.1.2 in full.
            QString text = QString::number(found->Major) + QLatin1Char('.') + QString::number(found->Minor);
            if (found->Patch != 0)
                text += QLatin1Char('.') + QString::number(found->Patch);
            QString const page = m_config.downloadPageUrl;
            // The page address is escaped because showUpdatesDialog displays the message as rich
            // text, where a raw & or quote could break the link.
            emit showUpdatesDialogSignal(QLatin1String("A new version of Quorvane is available (") + text
                                         + QLatin1String(").\nDownload it <a href=\"") + page.toHtmlEscaped()
                                         + QLatin1String("\">here</a> or visit<br>") + page.toHtmlEscaped()
                                         + QLatin1Char('.'));
        }
        return true;
    }
    // An end that valuesEnd takes does not reach the areas. Otherwise all of them are called, with
    // no stop at the first as for starts.
    if (!valuesEnd(name))
        for (ReplyArea const &area : replyAreas)
            (this->*area.end)(name);
    return true;
}

void MainWindow::checkForUpdates()
{
    // Emptied before each check, so that entries of an earlier reply are not compared again.
    m_versions.clear();
    QString const url = m_config.centralServiceUrl + QLatin1String("/Quorvane/v1/Versions?app_key=")
        + ServiceRequest::encoded(m_authentication.appKey);
    m_versionReply = get(url);
}

void MainWindow::showUpdatesDialog(QString const &message)
{
    QMessageBox box(this);
    box.setWindowTitle(translate("Check for Updates"));
    box.setText(message);
    // Set explicitly because the message holds a link and a line break written as HTML.
    box.setTextFormat(Qt::RichText);
    box.setIconPixmap(QPixmap(QStringLiteral(":/Quorvane/icons/512x512/quorvane_logo.png"))
                          .scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    Prompt::exec(&box);
}
