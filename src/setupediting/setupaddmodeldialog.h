#pragma once

#include "setupchainprogress.h"
#include "setuprequestsender.h"
#include "xml.h"

#include "ui_setupaddmodeldialog.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QSslError>
#include <QString>

#include <optional>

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
    int m_sentModelId = -1;
    // The setup's models when the POST left: one beyond them may be the one
    // it made.
    QList<int> m_heldBefore;
    // An addition not known to be done (model, name, models held before):
    // added again, the setup's models are read first, and it ends as added
    // when the service holds it, so no second one is made.
    struct Doubt
    {
        int modelId = -1;
        QString name;
        QList<int> heldBefore;
    };
    std::optional<Doubt> m_doubt;
    void sendPost(int modelId, QString const &name);
    void retryRead(SetupRequestSender::Reply const &reply);
    // Once the store has read the list again (`message`: why it was not).
    void retryReadEnded(QString const &message, bool read);
    void rereadEnded(QString const &message, bool read);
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
    // A large answer being read, and that answer.
    QPointer<QObject> m_replyRead;
    SetupRequestSender::Reply m_replyReadReply;
    void replyRead(SetupRequestSender::Reply const &reply, bool parsed);
};
