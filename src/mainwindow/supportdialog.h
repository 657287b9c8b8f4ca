#pragma once

#include "ui_supportdialog.h"
#include "xml.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QSslError>

class QNetworkAccessManager;
class QNetworkReply;
class SettingsDialog;

// Sends one support question, with the setup shown in the main window, to
// the organisation server and tells the user how it went. Lives for one
// modal run; a success reply accepts it.
class SupportDialog : public QDialog, private Xml, private Ui::SupportDialog
{
    Q_OBJECT

public:
    // The store is borrowed; it holds the account, its users and setups.
    SupportDialog(QWidget *parent, int setupId, SettingsDialog *settingsDialog);
    ~SupportDialog() override;

    QString stream() override;

private slots:
    void offlineClicked();
    void strangeClicked();
    void questionClicked();
    void questionTextChanged();
    void sendClicked();
    void networkReply(QNetworkReply *reply);
    void sslErrors(QNetworkReply *reply, QList<QSslError> const &errors);

private:
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    bool parseEndElement(QString name, QXmlStreamAttributes attributes) override;
    QString supportEmail() const;
    // The reply did not say how the request went: the service may have
    // taken it.
    void unconfirmed(QString const &reason);

    SettingsDialog *m_settingsDialog;
    // What the reply being read has told: an Error element, or the outcome.
    bool m_errorShown = false;
    bool m_outcomeTold = false;
    QPointer<QObject> m_replyRead;
    int m_setupId;
    QNetworkAccessManager *m_networkAccessManager;
};
