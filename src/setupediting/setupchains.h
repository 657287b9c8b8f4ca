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

// The chains of requests of one add dialog: each addition is numbered and
// kept (map nodes stay put while its steps run) until it ends, each request
// carries its chain's key, and each reply reaches the dialog's parser with
// the chain it answers. A chain whose reply failed, or moved it on no step,
// ends there, so no chain waits for nothing.
template<class Chain>
class SetupChains
{
public:
    // The box of a failed step of one kind of chain.
    struct Failure
    {
        typename Chain::Kind kind;
        int step;
        char const *title;
        char const *text;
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
    // The box of the chain's step in `failures`; a refusal by the service
    // says so instead of the step's own text. Without a row the chain ends
    // without a box.
    void failStep(Chain &chain, bool refused, std::initializer_list<Failure> failures)
    {
        for (Failure const &failure : failures)
            if (failure.kind == chain.kind && failure.step == chain.step) {
                fail(chain, QString::fromLatin1(failure.title),
                     refused ? QStringLiteral("The service did not store the change")
                             : QString::fromLatin1(failure.text));
                return;
            }
        finish(chain);
    }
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
    // The Error and Debug elements of a reply; an Error's box ends the
    // chain's progress. True when it was one of them.
    bool frameElement(QString const &name, QXmlStreamAttributes const &attributes, char const *className)
    {
        auto const element = SetupReplyFrame::frameElement(m_dialog, name, attributes, className);
        if (element == SetupReplyFrame::FrameElement::Error)
            errorShown();
        return element != SetupReplyFrame::FrameElement::None;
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
    // An Error element in the reply: its box is shown; the chain's progress ends.
    void errorShown()
    {
        m_replyError = true;
        if (Chain *chain = replyChain())
            m_progress->end(chain->number);
    }

    // One reply for the dialog's parser (`parse` returns false for a body
    // that is not well-formed); `failStep` ends a chain the reply did not
    // move on. The class name heads the debug line.
    template<class Parse, class FailStep>
    void reply(SetupRequestSender::Reply const &reply, char const *className, Parse parse, FailStep failStep)
    {
        m_replyChain = SetupChainProgress::chainOf(reply.key);
        if (!replyChain())
            m_replyChain = -1;
        if (!reply.hasStatus) {
            qDebug().noquote() << QLatin1String(className) + QLatin1String("::networkReply - could not get HTTP status code");
            if (Chain *chain = replyChain())
                finish(*chain);
            m_replyChain = -1;
            return;
        }
        m_replyError = false;
        int const stepBefore = replyChain() ? replyChain()->step : 0;
        bool const parsed = parse(reply.body);
        Chain *chain = replyChain();
        m_replyChain = -1;
        if (!chain)
            return;
        if (!parsed)
            finish(*chain);
        else if (m_replyError && chain->step == stepBefore)
            finish(*chain);  // the box told the user; no record took the chain on
        else if (chain->step == stepBefore)
            failStep(*chain);  // nothing in it for the step: it must not hang
    }

private:
    QWidget *m_dialog;
    SetupChainProgress *m_progress = nullptr;
    SetupRequestSender *m_sender = nullptr;
    std::map<int, Chain> m_chains;
    int m_next = 1;
    int m_replyChain = -1;
    bool m_replyError = false;
};
