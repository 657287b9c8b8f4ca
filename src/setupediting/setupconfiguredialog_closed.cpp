#include "setupconfiguredialog.h"

#include "prompt.h"
#include "servicecall.h"
#include "settingsdialog.h"
#include "setupremoval.h"
#include "setupreplyframe.h"
#include "setuprequestsender.h"

#include <QDebug>
#include <QPointer>

#include <memory>

// Endings that come after the dialog closed: they reach the store the dialog
// edited, and whatever is not a confirmation is told once, as it would have
// been with the dialog open. A removal not known to be done is told and its
// collection read again; a refused change or removal is told.

namespace {
struct ClosedRemovals
{
    // What each removal still out is called, by its key.
    QHash<QString, QString> whats;
    // The removals whose collection is being read again, by resource, with
    // the ledger's clock at their unknown ending: only a read that left
    // after it tells what became of the record.
    struct Rereading
    {
        int id = -1;
        quint64 unknownAt = 0;
    };
    QHash<QString, QList<Rereading>> rereading;
};

void tellLater(QPointer<SettingsDialog> const &store, bool critical, QString const &title, QString const &text)
{
    SetupReplyFrame::tellLater(store.data(), critical, title, text);
}
}

void SetupConfigureDialog::endingsHandOver()
{
    auto closed = std::make_shared<ClosedRemovals>();
    for (auto it = m_removals.cbegin(); it != m_removals.cend(); ++it) {
        if (it->rereading)
            closed->rereading[it->resource].append({it->id, it->unknownAt});
        else
            closed->whats.insert(it.key(), it->what);
    }
    removalsHandOver();
    SetupRequestSender::Handler const removals = m_sender->releasedHandler();
    QPointer<SettingsDialog> store(m_settingsDialog);
    SetupRequestSender *sender = m_sender;
    QString const setupParameters = setupParameter();
    sender->setReleasedHandler([=](SetupRequestSender::Reply const &reply) {
        QString resource;
        int id = -1;
        if (SetupRemoval::parseKey(reply.key, &resource, &id)) {
            QString const what = closed->whats.take(reply.key);
            SetupRemoval::Ending const ending = SetupRemoval::judge(reply, resource, id);
            if (ending == SetupRemoval::Ending::Refused)
                tellLater(store, true, tr("Removal refused"),
                          tr("The service refused the removal of %1; it stays in the setup.").arg(what));
            if (ending == SetupRemoval::Ending::Unknown && store) {
                // What the service holds decides; combined channels are the
                // organisation's, not the setup's. Each unknown ending takes
                // a read of its own: one already under way may have been
                // read before it.
                closed->rereading[resource].append({id, store->writeLedger.now()});
                bool const ofSetup = resource != QLatin1String("CombinedDeviceChannels");
                sender->send("GET", QLatin1Char('/') + resource, ofSetup ? setupParameters : QString(), QByteArray(),
                             QStringLiteral("GET ") + resource);
                tellLater(store, true, ServiceCall::unconfirmedTitle(ServiceCall::Write::Removal),
                          ServiceCall::unconfirmedText(ServiceCall::Write::Removal, what, reply.message));
            }
            if (removals)
                removals(reply);
            return;
        }
        if (reply.key.startsWith(QLatin1String("GET ")) && reply.key.endsWith(QLatin1String(" added"))) {
            // The list read again after an addition not known to be done:
            // the store shows what the service holds, as it would have with
            // the dialog open.
            if (store && reply.hasStatus && reply.outcome == ServiceOutcome::Answered)
                store->readReply(reply.body, reply.departedAt, sender->storeChangedOnceRead());
            return;
        }
        if (reply.key.startsWith(QLatin1String("GET "))) {
            resource = reply.key.mid(4);
            QList<int> ids;
            QList<ClosedRemovals::Rereading> later;
            for (ClosedRemovals::Rereading const &removal : closed->rereading.value(resource)) {
                if (removal.unknownAt <= reply.departedAt)
                    ids << removal.id;
                else
                    later << removal;
            }
            if (ids.isEmpty())
                return;
            if (later.isEmpty())
                closed->rereading.remove(resource);
            else
                closed->rereading.insert(resource, later);
            if (!store)
                return;
            // A large list is read between the window's events; the sender
            // lives on until it is read, and nothing of it reaches a store
            // that has gone meanwhile.
            QPointer<SetupRequestSender> const told(sender);
            QString const message = reply.message;
            sender->keepWhile(SetupRemoval::readHeldIds(
                reply, resource, sender, [store, told, resource, ids, message](bool whole, QSet<int> const &held) {
                    if (!whole)
                        qDebug().noquote() << "SetupConfigureDialog - not read again after closing:" << resource
                                           << message;
                    bool changed = false;
                    for (int removed : ids) {
                        if (whole && !held.contains(removed) && store) {
                            SetupRemoval::removeFromStore(store, resource, removed);
                            changed = true;
                        }
                    }
                    if (changed && told)
                        emit told->storeChanged();
                }));
            return;
        }
        // A change the service refused: the store holds what it did not
        // take. One lost goes again by itself.
        if (reply.key.startsWith(QLatin1String("PUT ")) && reply.newest && reply.outcome == ServiceOutcome::Refused)
            tellLater(store, true, QStringLiteral("Change not saved"),
                      tr("The service did not store a change made in the setup configuration: %1").arg(reply.message));
    });
    // Lists still being read go on after the close, read from their start,
    // and so does a reply the dialog was reading.
    SetupRequestSender::Handler const closedHandler = sender->releasedHandler();
    if (m_replyRead) {
        delete m_replyRead.data();
        if (sender->sessionCurrent())
            closedHandler(m_replyReadReply);
    }
    for (IdsRead const &read : qAsConst(m_idsReads)) {
        delete read.read.data();
        closedHandler(read.reply);
    }
    m_idsReads.clear();
}
