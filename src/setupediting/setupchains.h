#pragma once

#include "prompt.h"
#include "setupchainprogress.h"
#include "setupreplyframe.h"
#include "setuprequestsender.h"

#include <QByteArray>
#include <QDebug>
#include <QString>

#include <QDialog>
#include <QNetworkAccessManager>
#include <QProgressDialog>
#include <QPushButton>
#include <QXmlStreamAttributes>

#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

// The chains of requests of one add dialog: each addition is numbered and
// kept (map nodes stay put while its steps run) until it ends, each request
// carries its chain's key, and each reply reaches the dialog's parser with
// the chain it answers. A chain whose reply failed, or moved it on no step,
// ends there with one box that says what is left on the service, so no
// chain waits for nothing.
template<class Chain>
class SetupChains
{
public:
    // The boxes of one step of one kind of chain: its title; the text for an
    // answer without the step's record; what the service holds when the
    // step broke off ("%1": the record the chain's first step stored); what
    // the step itself may have left when its answer was lost.
    struct Failure
    {
        typename Chain::Kind kind;
        int step;
        char const *title;
        char const *text;
        char const *left;
        char const *maybe;
    };

    explicit SetupChains(QWidget *dialog) : m_dialog(dialog) {}
    void attach(SetupChainProgress *progress, SetupRequestSender *sender)
    {
        m_progress = progress;
        m_sender = sender;
    }
    // The slots of an add dialog that the frame connects.
    template<class Dialog>
    struct Slots
    {
        void (Dialog::*addClicked)();
        void (Dialog::*progressCancelled)();
        void (Dialog::*networkReply)(SetupRequestSender::Reply const &);
        void (Dialog::*sslErrors)(QNetworkReply *, QList<QSslError> const &);
    };
    // Wires an add dialog alike: Add and Close, the sender's replies and TLS
    // errors, and the progress window over the two buttons with its Cancel.
    template<class Dialog>
    std::unique_ptr<SetupChainProgress> open(Dialog *dialog, QPushButton *add, QPushButton *close,
                                             SetupRequestSender *sender, Slots<Dialog> const &wiring)
    {
        auto const reply = wiring.networkReply;
        QObject::connect(add, &QPushButton::clicked, dialog, wiring.addClicked);
        QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
        sender->setHandler([dialog, reply](SetupRequestSender::Reply const &arrived) { (dialog->*reply)(arrived); });
        QObject::connect(sender->manager(), &QNetworkAccessManager::sslErrors, dialog, wiring.sslErrors);
        auto progress = std::make_unique<SetupChainProgress>(dialog, add, close);
        QObject::connect(progress->dialog(), &QProgressDialog::canceled, dialog, wiring.progressCancelled);
        progress->dialog()->reset();
        attach(progress.get(), sender);
        return progress;
    }

    // Takes the chain with the next number.
    Chain &start(Chain chain)
    {
        chain.number = m_next++;
        return m_chains.emplace(chain.number, chain).first->second;
    }
    void finish(Chain &chain)
    {
        int const number = chain.number;
        m_progress->end(number);
        m_chains.erase(number);
    }
    void fail(Chain &chain, QString const &title, QString const &text)
    {
        Prompt::critical(m_dialog, title, text);
        finish(chain);
    }
    // Whether the record a step goes on with is there; when it is not, the
    // step's box ends the chain.
    bool found(Chain &chain, bool present, char const *title, char const *text)
    {
        if (!present)
            fail(chain, QString::fromLatin1(title), QString::fromLatin1(text));
        return present;
    }
    void setFailures(std::initializer_list<Failure> failures) { m_failures.assign(failures.begin(), failures.end()); }
    // The answer held no record for the chain's step: the step's own box.
    // Without a row the chain ends without a box.
    void failStep(Chain &chain)
    {
        if (Failure const *failure = failureOf(chain))
            fail(chain, QString::fromLatin1(failure->title), QString::fromLatin1(failure->text));
        else
            finish(chain);
    }
    // The step broke off: one box names it, why, and what is left on the
    // service.
    void broken(Chain &chain, SetupChainBreak::Why why, QString const &serviceError = QString())
    {
        Failure const *failure = failureOf(chain);
        if (!failure) {
            finish(chain);
            return;
        }
        QString const id = QString::number(chain.recordId);
        fail(chain, QString::fromLatin1(failure->title),
             SetupChainBreak::text(why, serviceError, QString::fromLatin1(failure->left).replace(QLatin1String("%1"), id),
                                   QString::fromLatin1(failure->maybe).replace(QLatin1String("%1"), id)));
    }
    // A record of the reply carries a refusal of the chain's step.
    void refused() { m_replyRefused = true; }
    // The answer to a chain's last step: the record it stored, or null for
    // the step's failure box; then the box that tells the record's name.
    template<class Record>
    void succeed(Chain &chain, Record const *record, char const *failTitle, char const *failText, char const *title,
                 char const *text)
    {
        if (!found(chain, record, failTitle, failText))
            return;
        Prompt::information(m_dialog, QString::fromLatin1(title), QString::fromLatin1(text) + record->Name);
        finish(chain);
    }
    // The Error and Debug elements of a reply. An Error in the answer to a
    // chain is told in the box that ends the chain; any other is told at
    // once. True when it was one of them.
    bool frameElement(QString const &name, QXmlStreamAttributes const &attributes, char const *className)
    {
        if (name == QLatin1String("Error") && replyChain()) {
            if (m_replyError.isEmpty())
                m_replyError = SetupChainBreak::serviceErrorText(attributes);
            return true;
        }
        return SetupReplyFrame::frameElement(m_dialog, name, attributes, className) != SetupReplyFrame::FrameElement::None;
    }
    // The request of the chain's step; a request that cannot go out ends it.
    void send(Chain &chain, QByteArray const &method, QString const &path, QString const &parameters,
              QByteArray const &body)
    {
        if (!m_sender->send(method, path, parameters, body, SetupChainProgress::key(chain.number)))
            finish(chain);
    }

    // The chain the reply being parsed answers, or null.
    Chain *replyChain()
    {
        auto const found = m_chains.find(m_replyChain);
        return found == m_chains.end() ? nullptr : &found->second;
    }
    // One reply for the dialog's parser (`parse` returns false for a body
    // that is not well-formed). A chain the reply did not move on ends with
    // one box. The class name heads the debug line.
    template<class Parse>
    void reply(SetupRequestSender::Reply const &reply, char const *className, Parse parse)
    {
        using SetupChainBreak::Why;
        m_replyChain = SetupChainProgress::chainOf(reply.key);
        if (!replyChain())
            m_replyChain = -1;
        if (!reply.hasStatus) {
            qDebug().noquote() << QLatin1String(className) + QLatin1String("::networkReply - could not get HTTP status code");
            if (Chain *chain = replyChain())
                broken(*chain, Why::Unanswered);
            m_replyChain = -1;
            return;
        }
        m_replyError.clear();
        m_replyRefused = false;
        int const stepBefore = replyChain() ? replyChain()->step : 0;
        bool const parsed = parse(reply.body);
        Chain *chain = replyChain();
        m_replyChain = -1;
        QString const error = m_replyError;
        m_replyError.clear();
        if (!chain)
            return;  // ended by the reply, with its own box
        if (chain->step != stepBefore) {
            // Taken on all the same: the Error is told on its own.
            if (!error.isEmpty())
                Prompt::critical(m_dialog, QStringLiteral("Quorvane Webservice Error"), error);
            return;
        }
        if (!parsed)
            broken(*chain, Why::Unreadable);
        else if (!error.isEmpty())
            broken(*chain, Why::ServiceError, error);
        else if (m_replyRefused || reply.outcome == ServiceOutcome::Refused)
            broken(*chain, Why::Refused);
        else if (reply.outcome == ServiceOutcome::Failed)
            broken(*chain, Why::Failed);
        else
            failStep(*chain);  // answered, but nothing in it for the step
    }

private:
    QWidget *m_dialog;
    SetupChainProgress *m_progress = nullptr;
    SetupRequestSender *m_sender = nullptr;
    std::map<int, Chain> m_chains;
    int m_next = 1;
    Failure const *failureOf(Chain const &chain) const
    {
        for (Failure const &failure : m_failures)
            if (failure.kind == chain.kind && failure.step == chain.step)
                return &failure;
        return nullptr;
    }

    std::vector<Failure> m_failures;
    int m_replyChain = -1;
    // The first Error element's text of the reply being parsed, and whether
    // a record of it refused the chain's step.
    QString m_replyError;
    bool m_replyRefused = false;
};
