#include "aboutdialog.h"

#include "clientconfig.h"
#include "version.h"

#include <QUrl>

AboutDialog::AboutDialog(QWidget *parent, ClientConfig const &config)
    : QDialog(parent)
{
    setupUi(this);
    m_versionLabel->setText(ProgramVersion::text());
    m_copyrightLabel->setText(config.makerNotice);

    // The address comes from the configuration file: escape it before it
    // goes into rich text, and link only what reads as a web address.
    QUrl const site(config.makerSiteUrl, QUrl::StrictMode);
    if (site.isValid() && (site.scheme() == QLatin1String("https") || site.scheme() == QLatin1String("http"))) {
        label_7->setText(QStringLiteral("<html><head/><body><p><a href=\"%1\"><span style=\" font-size:8pt; "
                                        "font-weight:600; text-decoration: underline; color:#696969;\">%2</span>"
                                        "</a></p></body></html>")
                             .arg(site.toString(QUrl::FullyEncoded).toHtmlEscaped(), config.makerSiteUrl.toHtmlEscaped()));
    } else {
        label_7->setText(QString());
    }
}

AboutDialog::~AboutDialog() = default;
