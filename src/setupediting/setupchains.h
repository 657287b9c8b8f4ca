#pragma once

#include "prompt.h"
#include "setupchainprogress.h"
#include "setupreplyframe.h"
#include "setuprequestsender.h"

#include <QBuffer>
#include <QByteArray>
#include <QDebug>
#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>

#include <QDialog>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// Whether the chain is of that kind and at that step; false for none.
template<class Chain>
bool stepAt(Chain const *chain, typename Chain::Kind kind, int step)
{
    return chain && chain->kind == kind && chain->step == step;
}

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

    // What reads a list into the store (with the time its read left, for
    // the store's ledger) and then tells whether it was read; a large one
    // is read between the window's events.
    using Take = std::function<void(QByteArray const &, quint64, std::function<void(bool)>)>;
    // The setup's lists the chains write into ("Devices", "SetupDevices"),
    // named in words, the query that reads them for the setup, what takes a
    // list read, and what continues a chain once they are read.
    struct Lists
    {
        QStringList resources;
        QString words;
        QString parameters;
        Take take;
        std::function<void(Chain &)> resume;
        // Further lists that one kind of chain writes into as well.
        std::function<QStringList(Chain const &)> more;
    };
    void setLists(Lists lists) { m_lists = std::move(lists); }
    // A chain that broke off after the service took a step on its record: a
    // retry continues it on the record the service holds, never a second.
    std::optional<Chain> const &resumable() const { return m_resumable; }
    // Starts the retry: the lists are read again first, and the chain goes
    // on from what they show.
    Chain &retry(Chain chain)
    {
        m_resumable.reset();
        chain.step = 0;
        Chain &started = start(chain);
        readAgain(started.number, resourcesOf(started));
        return started;
    }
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
        Chain const ended = chain;
        Failure const *failure = failureOf(chain);
        if (!failure) {
            finish(chain);
        } else {
            QString const id = QString::number(chain.recordId);
            fail(chain, QString::fromLatin1(failure->title),
                 SetupChainBreak::text(why, serviceError,
                                       QString::fromLatin1(failure->left).replace(QLatin1String("%1"), id),
                                       QString::fromLatin1(failure->maybe).replace(QLatin1String("%1"), id)));
        }
        if (!SetupChainBreak::mayHaveStored(why) || m_lists.resources.isEmpty())
            return;
        // What the service holds is shown, and a retry goes on from it: also
        // one whose first step broke off, on the record that step may have
        // made.
        m_resumable = ended;
        readAgain(-1, resourcesOf(ended));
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
    // One reply for the dialog's parser. A chain the reply did not move on
    // ends with one box. The class name heads the debug line. `after` runs
    // once the reply is read: a large one is read between the window's
    // events, and the sender's later replies wait for it.
    void reply(SetupRequestSender::Reply const &reply, char const *className, Xml *parser,
               std::function<void()> after)
    {
        using SetupChainBreak::Why;
        if (reply.key.startsWith(QLatin1String("GET "))) {
            listRead(reply);
            after();
            return;
        }
        m_replyChain = SetupChainProgress::chainOf(reply.key);
        if (!replyChain())
            m_replyChain = -1;
        if (!reply.hasStatus) {
            qDebug().noquote() << QLatin1String(className) + QLatin1String("::networkReply - could not get HTTP status code");
            if (Chain *chain = replyChain())
                broken(*chain, Why::Unanswered);
            m_replyChain = -1;
            after();
            return;
        }
        m_replyError.clear();
        m_replyRefused = false;
        m_replyStepBefore = replyChain() ? replyChain()->step : 0;
        m_replyRead = SetupReplyFrame::readReply(parser, m_sender, reply.body, className, m_dialog,
                                                 [this, reply, after = std::move(after)](bool parsed) {
                                                     m_replyRead = nullptr;
                                                     replyRead(reply, parsed);
                                                     after();
                                                 });
        if (m_replyRead)
            m_replyReadReply = reply;
    }
    // When the dialog goes: what comes after goes to released(), and so does
    // a reply still being read, unless its chain has moved on with it
    // already; then the sender is released.
    void release(QWidget *teller, Take take)
    {
        SetupRequestSender::Handler const handler = released(m_sender, teller, std::move(take));
        m_sender->setReleasedHandler(handler);
        handOverRead(handler);
        m_sender->release();
    }

private:
    void handOverRead(SetupRequestSender::Handler const &released)
    {
        if (!m_replyRead)
            return;
        delete m_replyRead.data();
        Chain const *chain = replyChain();
        bool const movedOn = chain && chain->step != m_replyStepBefore;
        m_replyChain = -1;
        if (!movedOn && released && m_sender->sessionCurrent())
            released(m_replyReadReply);
    }

    // What handles the replies once the dialog is gone (its sender's released
    // handler). The chains still out end at the step answered: the setup's
    // lists are read again into the store (`take`, by then without the
    // dialog), and a step that is not a chain's confirmed last one is told
    // over `teller`, the box the open dialog would have shown.
    SetupRequestSender::Handler released(SetupRequestSender *sender, QWidget *teller, Take take) const
    {
        QPointer<QWidget> const told(teller);
        std::map<int, Chain> chains = m_chains;
        std::vector<Failure> const failures = m_failures;
        QStringList const resources = m_lists.resources;
        QString const parameters = m_lists.parameters;
        return [told, chains, failures, resources, parameters, sender, take](SetupRequestSender::Reply const &reply) mutable {
            if (!told)
                return;
            if (reply.key.startsWith(QLatin1String("GET "))) {
                if (reply.hasStatus && reply.outcome == ServiceOutcome::Answered)
                    take(reply.body, reply.departedAt, sender->storeChangedOnceRead());
                return;
            }
            auto const found = chains.find(SetupChainProgress::chainOf(reply.key));
            if (found == chains.end())
                return;
            Chain const chain = found->second;
            chains.erase(found);
            for (QString const &resource : resources)
                sender->send("GET", QLatin1Char('/') + resource, parameters, QByteArray(),
                             QStringLiteral("GET %1 -1").arg(resource));
            // Told once the answer is read, perhaps after this returned.
            auto tell = [told, chain, failures](Ending const &ending) {
                auto rowOf = [&failures](typename Chain::Kind kind, int step) -> Failure const * {
                    for (Failure const &failure : failures)
                        if (failure.kind == kind && failure.step == step)
                            return &failure;
                    return nullptr;
                };
                Failure const *failure = rowOf(chain.kind, chain.step);
                Failure const *next = rowOf(chain.kind, chain.step + 1);
                if (ending.confirmed && !next)
                    return;
                if (ending.confirmed) {
                    // Confirmed, but the steps after it went with the dialog.
                    int const id = chain.recordId >= 0 ? chain.recordId : ending.recordId;
                    SetupReplyFrame::tellLater(
                        told, false, QString::fromLatin1(next->title),
                        QObject::tr("The addition was not finished: its window was closed before the service "
                                    "answered.")
                            + QStringLiteral("\n\n")
                            + QString::fromLatin1(next->left).replace(QLatin1String("%1"), QString::number(id)));
                    return;
                }
                if (!failure)
                    return;
                QString const id = QString::number(chain.recordId);
                SetupReplyFrame::tellLater(
                    told, true, QString::fromLatin1(failure->title),
                    SetupChainBreak::text(ending.why, ending.serviceError,
                                          QString::fromLatin1(failure->left).replace(QLatin1String("%1"), id),
                                          QString::fromLatin1(failure->maybe).replace(QLatin1String("%1"), id)));
            };
            if (!reply.hasStatus || reply.body.size() < SetupReplyFrame::sliceBytes) {
                tell(endingOf(reply));
                return;
            }
            // A large answer is read between the window's events; the
            // sender lives on until then.
            auto scan = std::make_shared<EndingScan>(reply);
            sender->keepWhile(SetupReplyFrame::runInSlices(
                sender, [scan](QElapsedTimer const &clock, qint64 ms) { return scan->read(&clock, ms); },
                [scan, tell] { tell(scan->ending()); }));
        };
    }

private:
    // How a step's reply ended, read without the dialog's parser.
    struct Ending
    {
        bool confirmed = false;
        SetupChainBreak::Why why = SetupChainBreak::Why::Unanswered;
        QString serviceError;
        int recordId = -1;  // the first record of the answer
    };
    // The answer is read token by token, so that a large one can be read
    // between the window's events.
    class EndingScan
    {
    public:
        explicit EndingScan(SetupRequestSender::Reply const &reply)
            : m_status(reply.hasStatus), m_outcome(reply.outcome)
        {
            // Through a device the reader decodes the body a block at a time.
            m_body.setData(m_status ? reply.body : QByteArray());
            m_body.open(QIODevice::ReadOnly);
            m_xml.setDevice(&m_body);
        }
        // Reads to the end or, with a clock, until it has run `ms`; true at
        // the end.
        bool read(QElapsedTimer const *clock = nullptr, qint64 ms = 0)
        {
            if (!m_status)
                return true;
            for (int tokens = 1; !m_xml.atEnd(); ++tokens) {
                m_xml.readNext();
                if (m_xml.isEndElement())
                    --m_depth;
                if (m_xml.isStartElement()) {
                    ++m_depth;
                    QXmlStreamAttributes const attributes = m_xml.attributes();
                    if (m_xml.name() == QLatin1String("Error")) {
                        if (m_ending.serviceError.isEmpty())
                            m_ending.serviceError = SetupChainBreak::serviceErrorText(attributes);
                    } else if (m_depth == 3) {
                        // A record directly inside the reply's wrapper.
                        m_record = true;
                        m_refused = m_refused || SetupReplyFrame::intAttribute(attributes, QLatin1String("Error")) != 0;
                        if (m_ending.recordId < 0)
                            m_ending.recordId = SetupReplyFrame::intAttribute(attributes, QLatin1String("Id"));
                    }
                }
                if (clock && tokens % 64 == 0 && clock->elapsed() >= ms)
                    return m_xml.atEnd();
            }
            return true;
        }
        Ending ending() const
        {
            using SetupChainBreak::Why;
            Ending ending = m_ending;
            if (!m_status)
                return ending;
            if (!ending.serviceError.isEmpty())
                ending.why = Why::ServiceError;
            else if (m_refused || m_outcome == ServiceOutcome::Refused)
                ending.why = Why::Refused;
            else if (m_outcome == ServiceOutcome::Failed)
                ending.why = Why::Failed;
            else if (m_xml.hasError() || !m_record)
                ending.why = Why::Unreadable;
            else
                ending.confirmed = true;
            return ending;
        }

    private:
        bool const m_status;
        ServiceOutcome const m_outcome;
        QBuffer m_body;
        QXmlStreamReader m_xml;
        Ending m_ending;
        bool m_refused = false;
        bool m_record = false;
        int m_depth = 0;
    };
    static Ending endingOf(SetupRequestSender::Reply const &reply)
    {
        EndingScan scan(reply);
        scan.read();
        return scan.ending();
    }

private:
    void replyRead(SetupRequestSender::Reply const &reply, bool parsed)
    {
        using SetupChainBreak::Why;
        Chain *chain = replyChain();
        m_replyChain = -1;
        QString const error = m_replyError;
        m_replyError.clear();
        if (!chain)
            return;  // ended by the reply, with its own box
        if (chain->step != m_replyStepBefore) {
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
    QStringList resourcesOf(Chain const &chain) const
    {
        return m_lists.more ? m_lists.resources + m_lists.more(chain) : m_lists.resources;
    }
    // The lists read again for a chain (-1: to show what a break left).
    void readAgain(int number, QStringList const &resources)
    {
        Read &read = m_reads[number];
        for (QString const &resource : resources) {
            if (m_sender->send("GET", QLatin1Char('/') + resource, m_lists.parameters, QByteArray(),
                               QStringLiteral("GET %1 %2").arg(resource).arg(number)))
                ++read.open;
            else
                read.failed = true;
        }
        if (read.open == 0)
            readEnded(number);
    }
    void listRead(SetupRequestSender::Reply const &reply)
    {
        int const number = reply.key.section(QLatin1Char(' '), 2, 2).toInt();
        auto const found = m_reads.find(number);
        if (found == m_reads.end())
            return;
        if (reply.hasStatus && reply.outcome == ServiceOutcome::Answered && m_lists.take) {
            // The chain goes on once the list is in the store, not before.
            std::weak_ptr<bool> const alive = m_alive;
            m_lists.take(reply.body, reply.departedAt, [this, alive, number](bool read) {
                if (!alive.expired())
                    listTaken(number, read, QString());
            });
            return;
        }
        listTaken(number, false, reply.message);
    }
    void listTaken(int number, bool read, QString const &reason)
    {
        auto const found = m_reads.find(number);
        if (found == m_reads.end())
            return;
        if (!read) {
            found->failed = true;
            if (found->reason.isEmpty())
                found->reason = reason;
        }
        if (--found->open > 0)
            return;
        readEnded(number);
    }
    void readEnded(int number)
    {
        Read const read = m_reads.take(number);
        auto const found = m_chains.find(number);
        Chain *chain = found == m_chains.end() ? nullptr : &found->second;
        if (read.failed) {
            QString text = QObject::tr("The %1 of the setup could not be read again, so they are shown as they were "
                                       "read before.")
                               .arg(m_lists.words);
            if (chain) {
                // Nothing is added on a guess: the retry waits for a read.
                text += QLatin1Char(' ') + QObject::tr("Nothing more was added; adding again reads them first.");
                m_resumable = *chain;
            }
            if (!read.reason.isEmpty())
                text += QLatin1String("\n\n") + read.reason;
            if (chain)
                finish(*chain);
            Prompt::warning(m_dialog, QObject::tr("Not read again"), text);
            return;
        }
        if (chain && m_lists.resume)
            m_lists.resume(*chain);
    }

    struct Read
    {
        int open = 0;
        bool failed = false;
        QString reason;
    };
    QHash<int, Read> m_reads;
    Lists m_lists;
    // Gone with the dialog: a list read after that tells nobody.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::optional<Chain> m_resumable;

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
    int m_replyStepBefore = 0;
    // A large reply being read, and that reply.
    QPointer<QObject> m_replyRead;
    SetupRequestSender::Reply m_replyReadReply;
    // The first Error element's text of the reply being parsed, and whether
    // a record of it refused the chain's step.
    QString m_replyError;
    bool m_replyRefused = false;
};
