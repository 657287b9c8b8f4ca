#pragma once

#include "setupchainprogress.h"
#include "setuprequestsender.h"
#include "xml.h"

#include "ui_setupaddmodeldialog.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QSslError>

class Authentication;
class Model;
class Models;
class QNetworkReply;
class QProgressDialog;
class SettingsDialog;
class Setup;
class SetupModel;
class SetupModels;

// Adds a model of the catalogue to the edited setup under a chosen name:
// one POST, whose reply stores the new setup model. Close accepts.
class SetupAddModelDialog : public QDialog, private Xml, private Ui::SetupAddModelDialog
{
    Q_OBJECT

public:
    SetupAddModelDialog(QWidget *parent, SettingsDialog *settingsDialog, Setup *setup);
    ~SetupAddModelDialog() override;
    // Outlives the dialog until its requests are done.
    SetupRequestSender *requestSender() const { return m_sender; }

    // The catalogue model chosen in the combo, or null.
    Model *selectedModel() const { return m_model; }
    // The Id of the setup model the last successful addition stored, -1
    // after clearAdded(): the caller shows that one, not whatever record
    // other replies appended to the list meanwhile.
    int addedSetupModelId() const { return m_addedSetupModelId; }
    void clearAdded() { m_addedSetupModelId = -1; }

Q_SIGNALS:
    // A reply of an addition was handled: the store's lists may hold more,
    // also after the dialog was closed.
    void replied();

private Q_SLOTS:
    void addClicked();
    void progressCancelled();
    void modelActivated();
    void setupModelAdded(SetupModel *setupModel);
    void sslErrors(QNetworkReply *reply, QList<QSslError> const &errors);

private:
    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    bool parseEndElement(QString name, QXmlStreamAttributes attributes) override;
    void chainEnd();
    // The addition broke off: one box says why and what may be left.
    void chainBroken(SetupChainBreak::Why why, QString const &serviceError = QString());
    // The answer was lost, cut or a server failure: the service may hold the
    // model. Told as not confirmed; the setup's models are read again.
    void addUnconfirmed(QString const &reason);
    QString m_sentName;
    void networkReply(SetupRequestSender::Reply const &reply);

    SettingsDialog *m_settingsDialog;
    Setup *m_setup;
    Models *m_models;
    Authentication *m_authentication;
    SetupModels *m_setupModels;
    QProgressDialog *m_progressDialog;
    Model *m_model = nullptr;
    int m_addedSetupModelId = -1;
    SetupRequestSender *m_sender;
    // Whether the reply being parsed continued or ended its chain, and the
    // text of its first Error element.
    bool m_replyAnswered = false;
    bool m_replyRefused = false;  // a setup model came back with a refusal
    bool m_replyRecordUnread = false;  // a setup model that could not be read
    QString m_replyError;
};
