/*
 * Adds one model to a setup with a POST to /SetupModels and takes the answered record into the
 * settings dialog's list of setup models. The addition runs from addClicked through sendPost to
 * networkReply, which sorts replies by key; parseElement takes the record out of a POST's answer,
 * and replyRead judges how the answer ended. An addition with an unknown outcome is kept in
 * m_doubt, so asking for the same one again reads the setup's models first and posts only if no
 * matching new record is found. Closing the dialog hands the sender another handler, which works
 * without the dialog.
 */
#include "setupaddmodeldialog.h"

#include "networkaccess.h"
#include "prompt.h"
#include "servicecall.h"
#include "settingsdialog.h"
#include "setupchainprogress.h"
#include "setupreplyframe.h"
#include "setuprequestsender.h"

#include <QBuffer>
#include <QDebug>
#include <QLayout>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProgressDialog>

// settingsDialog must not be null: its lists are used by address, not copied. setup may be null as
// far as the destructor goes, but sending an addition needs it.
SetupAddModelDialog::SetupAddModelDialog(QWidget *parent, SettingsDialog *settingsDialog, Setup *setup)
    : QDialog(parent),
      m_settingsDialog(settingsDialog),
      m_setup(setup),
      m_models(&settingsDialog->models),
      m_authentication(settingsDialog->authentication),
      m_setupModels(&settingsDialog->setupModels),
      m_sender(new SetupRequestSender(settingsDialog->authentication))
{
    m_sender->setLedger(settingsDialog, &settingsDialog->writeLedger);
    setupUi(this);
    m_descriptionLabel->setStyleSheet(QStringLiteral("color: gray; font-size: 10pt;"));
    m_nameTipLabel->setStyleSheet(QStringLiteral("color: gray; font-size: 10pt;"));
    connect(m_addPushButton, &QPushButton::clicked, this, &SetupAddModelDialog::addClicked);
    connect(m_closePushButton, &QPushButton::clicked, this, &QDialog::accept);

    // Each entry holds its model's Id: a name may itself contain " (v".
    QList<QPair<QString, int>> items;
    // The version is part of the shown text, so a model Lamp of version 3 reads "Lamp (v3)". Null
    // entries are left out, so a row in the combo box need not equal the index in m_models.
    for (int i = 0; i < m_models->size(); ++i)
        if (Model *model = m_models->model(i))
            items.append({model->Name + QStringLiteral(" (v") + QString::number(model->Version) + QLatin1Char(')'), model->Id});
    SetupReplyFrame::fillCombo(m_modelComboBox, items);
    connect(m_modelComboBox, QOverload<int>::of(&QComboBox::activated), this, &SetupAddModelDialog::modelActivated);
    // This handler captures the dialog, so it serves only while the dialog lives; the destructor
    // sets another for replies that come later.
    m_sender->setHandler([this](SetupRequestSender::Reply const &reply) { networkReply(reply); });
    connect(m_sender->manager(), &QNetworkAccessManager::sslErrors, this, &SetupAddModelDialog::sslErrors);

    m_progressDialog = new QProgressDialog(this);
    m_progressDialog->setMinimum(0);
    m_progressDialog->hide();
    connect(m_progressDialog, &QProgressDialog::canceled, this, &SetupAddModelDialog::progressCancelled);
    // A QProgressDialog starts its show timer when it is made and would come up by itself after a
    // while; reset() stops that timer.
    m_progressDialog->reset();
    // QComboBox emits activated only when the user picks an entry, so the entry shown at the start
    // has to be taken over by hand.
    modelActivated();
}

// The order matters: the released handler is set first, then an answer still being read is passed
// to it, and release() comes last, when nothing here needs the sender any more.
SetupAddModelDialog::~SetupAddModelDialog()
{
    disconnect(m_sender->manager(), nullptr, this, nullptr);
    // An addition answered after the dialogs closed still reaches the store:
    // the setup's models are read again; one refused or not known is told.
    QPointer<SettingsDialog> store(m_settingsDialog);
    // The handler below runs when the dialog is gone, so what it needs is copied into locals and
    // it captures no this.
    SetupRequestSender *sender = m_sender;
    QString const parameters = m_setup ? QStringLiteral("&setup_id=") + QString::number(m_setup->Id) : QString();
    QString const what = QStringLiteral("the model \"%1\"").arg(m_sentName);
    sender->setReleasedHandler([store, sender, parameters, what](SetupRequestSender::Reply const &reply) {
        // The settings dialog may have been destroyed as well; then there is no list left to
        // update and no window to tell.
        if (!store)
            return;
        // This is the reply to the read sent further down, or to one that addUnconfirmed had under
        // way. A failed read is dropped without a message.
        if (reply.key == QLatin1String("GET SetupModels")) {
            if (reply.outcome == ServiceOutcome::Answered)
                store->readReply(reply.body, reply.departedAt, sender->storeChangedOnceRead());
            return;
        }
        // A "GET SetupModels again" reply ends here too: it belongs to a retry that has not posted
        // yet, so there is no new addition to report.
        if (reply.key != QLatin1String("POST SetupModels"))
            return;
        bool const refused = reply.outcome == ServiceOutcome::Refused;
        // Both an answered and an unconfirmed POST lead to a read of the list, which shows the new
        // record if the service stored it. A refused one changed nothing worth reading.
        if (!refused)
            sender->send("GET", QStringLiteral("/SetupModels"), parameters, QByteArray(), QStringLiteral("GET SetupModels"));
        if (reply.outcome == ServiceOutcome::Answered && !refused)
            return;
        QString const title = refused ? QStringLiteral("Error adding setup model")
                                      : ServiceCall::unconfirmedTitle(ServiceCall::Write::Add);
        QString const text = refused ? QStringLiteral("The model was not added to the setup.")
                                     : ServiceCall::unconfirmedText(ServiceCall::Write::Add, what, reply.message);
        SetupReplyFrame::tellLater(store, refused, title, text);
    });
    // An answer still being read goes there too, unless it was taken in.
    if (m_replyRead) {
        // The reader's callback captures this, so the reader is deleted before its reply goes
        // anywhere else. With m_replyAnswered set the record is already in the store and needs no
        // second handling.
        delete m_replyRead.data();
        if (!m_replyAnswered && sender->sessionCurrent())
            sender->releasedHandler()(m_replyReadReply);
    }
    m_sender->release();
}

QString SetupAddModelDialog::stream()
{
    return QString();
}

// The end of a record is handled in the callback given to parseOwnedChild, so nothing is left to
// do here.
bool SetupAddModelDialog::parseEndElement(QString, QXmlStreamAttributes)
{
    return true;
}

void SetupAddModelDialog::modelActivated()
{
    // Cleared first, so that an early return leaves no earlier choice behind; addClicked does
    // nothing while m_model is null.
    m_model = nullptr;
    if (m_modelComboBox->currentIndex() < 0)
        return;
    m_model = m_models->modelWithId(m_modelComboBox->currentData().toInt());
    if (!m_model)
        return;
    // Plain text keeps a description that contains markup from being rendered: "<b>" shows as
    // typed.
    m_descriptionLabel->setTextFormat(Qt::PlainText);
    m_descriptionLabel->setText(m_model->Description);
    m_nameTipLabel->setTextFormat(Qt::PlainText);
    m_nameTipLabel->setText(QStringLiteral("Leave blank for default name: ") + m_model->Name);
    // Both texts wrap: the dialog grows until every line of them shows.
    if (layout()->hasHeightForWidth()) {
        // The height that wrapped text needs depends on the width, so the width stays and only the
        // height grows. With 420 needed, a height of 380 becomes 420 and one of 500 is kept.
        int const needed = layout()->totalHeightForWidth(width());
        if (height() < needed)
            resize(width(), needed);
    }
    m_addPushButton->setEnabled(true);
}

void SetupAddModelDialog::addClicked()
{
    if (!m_model)
        return;
    m_addPushButton->setEnabled(false);
    // Both buttons stay disabled while the addition runs. Each way out has to reach chainEnd, or
    // the dialog could be neither used again nor closed with its button.
    m_closePushButton->setEnabled(false);
    m_progressDialog->setMaximum(2);
    m_progressDialog->setLabelText(QStringLiteral("Adding the model"));
    m_progressDialog->setValue(1);

    // A blank field and the model's name typed out give the same string here, so both match a
    // doubt about that name. Another name or model does not match and is posted at once, with the
    // doubt left standing.
    QString const name = m_nameLineEdit->text().isEmpty() ? m_model->Name : m_nameLineEdit->text();
    // Added again after an answer that was lost: what the service holds is
    // read first.
    if (m_doubt && m_doubt->modelId == m_model->Id && m_doubt->name == name) {
        m_progressDialog->setLabelText(QStringLiteral("Reading the setup's models"));
        // Set here as well as in sendPost, because the destructor's messages name m_sentName and
        // the retry may end without a POST.
        m_sentModelId = m_model->Id;
        m_sentName = name;
        // The "again" in the key sends the reply to retryRead, which decides about a POST; the
        // plain key only refreshes the list. A false return means no reply will come, so the
        // addition ends here.
        if (!m_sender->send("GET", QStringLiteral("/SetupModels"), QStringLiteral("&setup_id=") + QString::number(m_setup->Id),
                            QByteArray(), QStringLiteral("GET SetupModels again")))
            chainEnd();
        return;
    }
    sendPost(m_model->Id, name);
}

void SetupAddModelDialog::sendPost(int modelId, QString const &name)
{
    SetupModel setupModel;
    setupModel.SetupId = m_setup->Id;
    setupModel.ModelId = modelId;
    setupModel.Name = name;
    m_sentName = setupModel.Name;
    m_sentModelId = modelId;
    // The Ids are noted before the POST leaves, so a record that turns up later can be told from
    // those already held. With 4 and 7 held now, a later 9 is new.
    m_heldBefore.clear();
    for (SetupModel const *held : m_setupModels->filtered([setupId = m_setup->Id](SetupModel const &model) { return model.SetupId == setupId; }))
        m_heldBefore << held->Id;
    if (!m_sender->send("POST", QStringLiteral("/SetupModels"), QString(),
                        SetupReplyFrame::listBody("SetupModels", setupModel), QStringLiteral("POST SetupModels")))
        chainEnd();
}

void SetupAddModelDialog::retryRead(SetupRequestSender::Reply const &reply)
{
    if (reply.outcome != ServiceOutcome::Answered) {
        retryReadEnded(reply.message, false);
        return;
    }
    // The retry goes on once the store holds the list.
    QPointer<SetupAddModelDialog> const self(this);
    // The read may finish after this method has returned and the dialog has closed, hence the
    // guarded pointer and the copied message.
    m_settingsDialog->readReply(reply.body, reply.departedAt, [self, message = reply.message](bool read) {
        if (self)
            self->retryReadEnded(message, read);
    });
}

void SetupAddModelDialog::retryReadEnded(QString const &message, bool read)
{
    if (read)
        emit replied();
    // On a failed read m_doubt is kept, so the next press of Add reads again instead of posting
    // blindly.
    if (!read || !m_doubt) {
        chainEnd();
        QString text = tr("The models of the setup could not be read again, so they are shown as they were read "
                          "before. Nothing more was added; adding again reads them first.");
        if (!message.isEmpty())
            text += QLatin1String("\n\n") + message;
        Prompt::warning(this, tr("Not read again"), text);
        return;
    }
    // A setup model of this model and name that came after the lost POST
    // left is the one it made.
    Doubt const doubt = *m_doubt;
    // The doubt is settled either way from here on. If the new POST is lost too, addUnconfirmed
    // records a fresh one with the Ids held at that time.
    m_doubt.reset();
    SetupModel *made = nullptr;
    // Model and name alone are not enough, since a setup may already hold the same pair. With 4
    // and 7 held before and 4, 7 and 9 read now, only 9 can match, and then no second POST is
    // sent.
    for (SetupModel *held : m_setupModels->filtered([setupId = m_setup->Id](SetupModel const &model) { return model.SetupId == setupId; }))
        if (!made && !doubt.heldBefore.contains(held->Id) && held->ModelId == doubt.modelId && held->Name == doubt.name)
            made = held;
    if (made) {
        setupModelAdded(made);
        return;
    }
    m_progressDialog->setLabelText(QStringLiteral("Adding the model"));
    sendPost(doubt.modelId, doubt.name);
}

void SetupAddModelDialog::chainEnd()
{
    // By default a QProgressDialog resets and hides itself when its value reaches the maximum, so
    // this also closes it.
    m_progressDialog->setValue(m_progressDialog->maximum());
    m_addPushButton->setEnabled(true);
    m_closePushButton->setEnabled(true);
}

// Ends the waiting, not the request: nothing is aborted, and a reply that still comes is handled
// by networkReply as usual.
void SetupAddModelDialog::progressCancelled()
{
    chainEnd();
}

// Null stands for an answer without a usable record. Otherwise the record comes from the store,
// either just added by parseElement or found by retryReadEnded.
void SetupAddModelDialog::setupModelAdded(SetupModel *setupModel)
{
    if (!setupModel) {
        Prompt::critical(this, QStringLiteral("Error adding setup model"), QStringLiteral("Bad setup model"));
        chainEnd();
        return;
    }
    m_addedSetupModelId = setupModel->Id;
    chainEnd();
    Prompt::information(this, QStringLiteral("Model added"),
                        QStringLiteral("Successfully added the model ") + setupModel->Name);
}

// The errors are only logged. Since ignoreSslErrors is not called on the reply, Qt lets the
// request fail, and the failure arrives through networkReply.
void SetupAddModelDialog::sslErrors(QNetworkReply *, QList<QSslError> const &errors)
{
    NetworkAccess::logSslErrors("SetupAddModelDialog", errors);
}

// For an addition that ended with a service error or a refusal. Unlike addUnconfirmed it records
// no doubt and starts no new read.
void SetupAddModelDialog::chainBroken(SetupChainBreak::Why why, QString const &serviceError)
{
    chainEnd();
    Prompt::critical(this, QStringLiteral("Error adding setup model"),
                     SetupChainBreak::text(why, serviceError, QStringLiteral("The model was not added to the setup."),
                                           QStringLiteral("The service may have added it all the same; it shows in "
                                                          "the setup when the setup is loaded again, and adding it "
                                                          "once more adds it twice.")));
}

void SetupAddModelDialog::addUnconfirmed(QString const &reason)
{
    chainEnd();
    // Built from what was sent, not from the current choice in the combo box or the name field,
    // which may have changed since. The read started below leaves the doubt in place; a retry
    // settles it.
    m_doubt = Doubt{m_sentModelId, m_sentName, m_heldBefore};
    Prompt::warning(this, ServiceCall::unconfirmedTitle(ServiceCall::Write::Add),
                    ServiceCall::unconfirmedText(ServiceCall::Write::Add,
                                                 QStringLiteral("the model \"%1\"").arg(m_sentName), reason));
    // The setup's models read again: the store, and the tree, show what the
    // service holds.
    m_sender->send("GET", QStringLiteral("/SetupModels"), QStringLiteral("&setup_id=") + QString::number(m_setup->Id),
                   QByteArray(), QStringLiteral("GET SetupModels"));
}

// Success stays silent because the list itself shows the result.
void SetupAddModelDialog::rereadEnded(QString const &message, bool read)
{
    if (read)
        return;
    // The box before promised a read: that it failed is told too.
    QString text = tr("The models of the setup could not be read again, so they are shown as they were read "
                      "before.");
    if (!message.isEmpty())
        text += QLatin1String("\n\n") + message;
    Prompt::warning(this, tr("Not read again"), text);
}

// The two reads are sorted out by key first; what passes them is treated as the answer to the
// POST.
void SetupAddModelDialog::networkReply(SetupRequestSender::Reply const &reply)
{
    using SetupChainBreak::Why;
    if (reply.key == QLatin1String("GET SetupModels again")) {
        retryRead(reply);
        return;
    }
    if (reply.key == QLatin1String("GET SetupModels")) {
        if (reply.outcome != ServiceOutcome::Answered) {
            rereadEnded(reply.message, false);
            return;
        }
        QPointer<SetupAddModelDialog> const self(this);
        m_settingsDialog->readReply(reply.body, reply.departedAt, [self, message = reply.message](bool read) {
            if (!self)
                return;
            emit self->replied();
            self->rereadEnded(message, read);
        });
        return;
    }
    // Without an HTTP status nothing tells whether the service got the POST, so it counts as
    // unconfirmed, not as failed.
    if (!reply.hasStatus) {
        qDebug() << "SetupAddModelDialog::networkReply - could not get HTTP status code";
        addUnconfirmed(reply.message);
        return;
    }
    // parseElement sets these while the body is read, so they must be cleared before the read
    // starts or an earlier answer would decide this one.
    m_replyAnswered = false;
    m_replyRefused = false;
    m_replyRecordUnread = false;
    m_replyError.clear();
    // The reply is captured by value, as the callback may run after this method has returned.
    m_replyRead = SetupReplyFrame::readReply(this, m_sender, reply.body, "SetupAddModelDialog", this,
                                             [this, reply](bool parsed) {
                                                 m_replyRead = nullptr;
                                                 replyRead(reply, parsed);
                                             });
    // A read still under way keeps its reply here, so that the destructor can pass it on if the
    // dialog closes first.
    if (m_replyRead)
        m_replyReadReply = reply;
}

void SetupAddModelDialog::replyRead(SetupRequestSender::Reply const &reply, bool parsed)
{
    using SetupChainBreak::Why;
    emit replied();
    QString const error = m_replyError;
    m_replyError.clear();
    // The order of the cases counts. A stored record has already ended the chain in
    // setupModelAdded, so it comes first and an error beside it does not undo it. A clear error or
    // refusal goes before a broken body, because it says more than "unconfirmed" would.
    if (m_replyAnswered) {
        // The record told its own end; an Error beside it is told on its own.
        if (!error.isEmpty())
            Prompt::critical(this, QStringLiteral("Quorvane Webservice Error"), error);
    } else if (!error.isEmpty()) {
        chainBroken(Why::ServiceError, error);
    } else if (m_replyRefused || reply.outcome == ServiceOutcome::Refused) {
        chainBroken(Why::Refused);
    } else if (!parsed || reply.outcome == ServiceOutcome::Failed) {
        // A body that could not be parsed may belong to a POST that was carried out, so this
        // leaves a doubt instead of reporting a failure.
        addUnconfirmed(reply.message);
    } else if (m_replyRecordUnread) {
        setupModelAdded(nullptr);
    } else {
        // Neither a setup model nor an error: the chain must not hang.
        setupModelAdded(nullptr);
    }
}

bool SetupAddModelDialog::parseElement(QString name, QXmlStreamAttributes attributes)
{
    // An Error is told in the one box that ends the addition.
    if (name == QLatin1String("Error")) {
        // The first Error is kept; later ones in the same answer are ignored.
        if (m_replyError.isEmpty())
            m_replyError = SetupChainBreak::serviceErrorText(attributes);
        return true;
    }
    if (SetupReplyFrame::frameElement(this, name, attributes, "SetupAddModelDialog") != SetupReplyFrame::FrameElement::None)
        return true;
    if (name == QLatin1String("SetupModel") && onPath(QStringLiteral("SetupModelsPost"))) {
        // Sent back with a refusal: not stored, and told as refused.
        if (SetupReplyFrame::intAttribute(attributes, QLatin1String("Error")) != 0) {
            // A nonzero Error marks the record as refused, so it never reaches the store;
            // replyRead reports it once the whole answer is read.
            passOver(name);
            m_replyRefused = true;
            return true;
        }
        // Read in the steps of a large answer's read: one record may be as
        // large as a list.
        parseOwnedChild(std::make_unique<SetupModel>(), name, [this](std::unique_ptr<SetupModel> setupModel, bool whole) {
            if (!whole) {
                // Cut inside the record: the service may hold it all the same.
                m_replyRecordUnread = true;
                return;
            }
            // Set before setupModelAdded, so the flag already holds while that method shows its
            // box. The pointer passed on is the one the store returns, since the parsed record is
            // freed when this callback ends.
            m_replyAnswered = true;
            setupModelAdded(m_setupModels->add(*setupModel));
        });
    }
    return true;
}
