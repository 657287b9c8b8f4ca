/*
 * Sends one support question as a small XML document and turns the reply into a message for the
 * user. The body is posted through the dialog's network manager, whose finished signal brings the
 * reply to networkReply; that passes the body to a sliced reader, which feeds parseElement.
 * m_errorShown and m_outcomeTold tie the two ends together: parseElement raises them, and the
 * callback at the end of the reading treats the outcome as unknown if neither is up. Without a
 * log-in the dialog opens with blank details and sends nothing.
 */
#include "supportdialog.h"

#include "authentication.h"
#include "networkaccess.h"
#include "prompt.h"
#include "servicecall.h"
#include "settingsdialog.h"
#include "slicedread.h"

#include <QDebug>
#include <QNetworkReply>

// A missing store or log-in ends construction early, but after the signals are connected, so
// Cancel still works and only the prefilled fields stay empty.
SupportDialog::SupportDialog(QWidget *parent, int setupId, SettingsDialog *settingsDialog)
    : QDialog(parent)
    , m_settingsDialog(settingsDialog)
    , m_setupId(setupId)
    , m_networkAccessManager(NetworkAccess::create(this))
{
    // Creates the widgets, so it has to run before the connects and setText calls that use their
    // pointers.
    setupUi(this);

    connect(m_offlineRadioButton, &QRadioButton::clicked, this, &SupportDialog::offlineClicked);
    connect(m_strangeRadioButton, &QRadioButton::clicked, this, &SupportDialog::strangeClicked);
    connect(m_questionRadioButton, &QRadioButton::clicked, this, &SupportDialog::questionClicked);
    connect(m_sendPushButton, &QPushButton::clicked, this, &SupportDialog::sendClicked);
    connect(m_cancelPushButton, &QPushButton::clicked, this, &SupportDialog::reject);
    connect(m_questionPlainTextEdit, &QPlainTextEdit::textChanged, this, &SupportDialog::questionTextChanged);
    connect(m_networkAccessManager, &QNetworkAccessManager::finished, this, &SupportDialog::networkReply);
    connect(m_networkAccessManager, &QNetworkAccessManager::sslErrors, this, &SupportDialog::sslErrors);

    if (!m_settingsDialog || !m_settingsDialog->authentication)
        return;
    if (User const *user = m_settingsDialog->users.loggedIn(m_settingsDialog->authentication->username)) {
        m_nameLineEdit->setText(user->FirstName + QLatin1Char(' ') + user->LastName);
        m_emailLineEdit->setText(user->Email);
    }
    // The name is only shown; sendClicked posts m_setupId itself, whether or not a setup was found
    // for it.
    if (Setup const *setup = m_settingsDialog->setups.setupWithId(m_setupId))
        m_setupLineEdit->setText(setup->Name);
}

// Replies still under way go with the manager, unread.
SupportDialog::~SupportDialog()
{
    // A reply read under way stops while its parser is still whole.
    delete m_replyRead;
}

QString SupportDialog::stream()
{
    return QString();
}

// The button's own label serves as the question, so the text box is locked and Send needs no
// further input.
void SupportDialog::offlineClicked()
{
    m_questionPlainTextEdit->setEnabled(false);
    m_sendPushButton->setEnabled(true);
}

void SupportDialog::strangeClicked()
{
    m_questionPlainTextEdit->setEnabled(false);
    m_sendPushButton->setEnabled(true);
}

void SupportDialog::questionClicked()
{
    m_questionPlainTextEdit->setEnabled(true);
    m_sendPushButton->setEnabled(false);
}

void SupportDialog::questionTextChanged()
{
    m_sendPushButton->setEnabled(!m_questionPlainTextEdit->toPlainText().isEmpty());
}

void SupportDialog::sendClicked()
{
    if (!m_settingsDialog || !m_settingsDialog->authentication)
        return;

    QString question;
    // For the two ready-made choices the label goes out as it reads on screen, so rewording a
    // button also changes what the service receives.
    if (m_offlineRadioButton->isChecked())
        question = m_offlineRadioButton->text();
    else if (m_strangeRadioButton->isChecked())
        question = m_strangeRadioButton->text();
    else
        question = m_questionPlainTextEdit->toPlainText();

    ServiceRequest const &service = m_settingsDialog->serviceRequest;
    QNetworkRequest request;
    QString error;
    if (!service.request(service.organisationUrl(QStringLiteral("/SupportRequest")), &request, &error)) {
        qDebug().noquote() << "SupportDialog::sendClicked - request not sent:" << error;
        return;
    }

    // The question is free text inside a quoted attribute, where a raw quote, ampersand or angle
    // bracket would break the markup, hence the escaping.
    QString const body = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                        "<SupportRequest Question=\"%1\" SetupId=\"%2\"></SupportRequest>")
                             .arg(Xml::stringToXmlString(question))
                             .arg(m_setupId);
    ServiceCall::send(m_networkAccessManager, "POST", request, body.toUtf8());
}

void SupportDialog::networkReply(QNetworkReply *reply)
{
    // Scheduled first so that each early return below still frees the reply; the deletion itself
    // waits for the event loop, so reply stays usable in this function.
    reply->deleteLater();
    // Sent for an account that was left since.
    if (!ServiceCall::isCurrent(reply))
        return;
    ServiceCall::Result const result = ServiceCall::finish(reply);
    // No status means no HTTP answer arrived, which leaves open whether the service took the
    // request. Any other status, 200 or 500 alike, goes on to the body, since its elements tell
    // the outcome.
    if (result.httpStatus == 0) {
        qDebug().noquote() << "SupportDialog::networkReply - could not get HTTP status code";
        // A request that never left may simply be sent again.
        if (!ServiceCall::neverSent(result))
            unconfirmed(result.message);
        return;
    }
    // The dialog stays open after a failure, so a second reply may follow; flags left from the
    // first would silence the unknown-outcome warning for it.
    m_errorShown = false;
    m_outcomeTold = false;
    // A large reply is read between the window's events.
    m_replyRead = SlicedRead::readBody(this, result.body, "SupportDialog", this, [this, message = result.message](bool) {
        m_replyRead = nullptr;
        if (!m_errorShown && !m_outcomeTold)
            unconfirmed(message);
    });
}

QString SupportDialog::supportEmail() const
{
    return m_settingsDialog && m_settingsDialog->authentication ? m_settingsDialog->authentication->supportEmail
                                                                : QString();
}

void SupportDialog::unconfirmed(QString const &reason)
{
    QString text = QStringLiteral("The service did not confirm your support request; it may have received it. "
                                  "Look for its copy in your e-mail before you send it again, or send your question "
                                  "directly to: ")
        + supportEmail();
    if (!reason.isEmpty())
        text += QStringLiteral("\n\n") + reason;
    Prompt::warning(this, QStringLiteral("Support request not confirmed"), text);
}

void SupportDialog::sslErrors(QNetworkReply *reply, QList<QSslError> const &errors)
{
    Q_UNUSED(reply)
    // None is ignored: the request ends without an HTTP status.
    NetworkAccess::logSslErrors("SupportDialog", errors);
}

// Findings go into the flags and message boxes, not the return value, which is true on each path;
// elements with other names pass unnoticed.
bool SupportDialog::parseElement(QString name, QXmlStreamAttributes attributes)
{
    // With Message "No access" and Path "/Setup" the box reads "No access" and, on the next line,
    // "(@ /Setup)".
    if (name == QLatin1String("Error")) {
        m_errorShown = true;
        Prompt::critical(this, QStringLiteral("Quorvane Webservice Error"),
                         attributes.value(QLatin1String("Message")).toString() + QStringLiteral("\n(@ ")
                             + attributes.value(QLatin1String("Path")).toString() + QLatin1Char(')'));
    }
    if (name == QLatin1String("Debug")) {
        // The main window's form: message and path quoted, "@" between.
        qDebug() << "SupportDialog::parseElement - Debug - Message:" << attributes.value(QLatin1String("Message")).toString()
                 << "@" << attributes.value(QLatin1String("Path")).toString();
    }
    if (name == QLatin1String("SupportRequest")) {
        // Only an explicit Error="0" is a success and another number a
        // failure: a reply that says nothing about the outcome is told as
        // unknown at its end.
        bool read = false;
        // A missing or non-numeric value leaves read false: "0" gives success, "3" a failure, and
        // "" or "yes" no outcome at all.
        int const failure = attributes.value(QLatin1String("Error")).toInt(&read);
        if (!read)
            return true;
        m_outcomeTold = true;
        if (failure != 0) {
            Prompt::critical(this, QStringLiteral("Problem sending support request"),
                             QStringLiteral("There was a problem sending your support request.\n\n"
                                            "Please try again or send your question directly to: ")
                                 + supportEmail() + QStringLiteral("\n\nSorry for the inconvenience."));
        } else {
            Prompt::information(this, QStringLiteral("Support request succesfully submitted"),
                                QStringLiteral("Your support request was succesfully submitted to: ") + supportEmail()
                                    + QStringLiteral("\nA copy was also sent to your email address.\n\n"
                                                     "The support team will respond to your request as soon as "
                                                     "possible."));
            accept();
        }
    }
    return true;
}

// Start tags carry all that is needed as attributes, so closing tags need no work.
bool SupportDialog::parseEndElement(QString name, QXmlStreamAttributes attributes)
{
    Q_UNUSED(name)
    Q_UNUSED(attributes)
    return true;
}
