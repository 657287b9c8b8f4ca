/*
 * Follows additions and removals from the request until their outcome is known. Each one is a
 * PageWrite held in m_pageWrites under a number, and two maps lead a network reply back to its
 * write and its server. A write may go to several servers, so it counts the open replies and notes
 * per server who confirmed and who refused. The parser sets those marks while a reply is read;
 * pageWriteReplyEnded() then counts down, and pageWriteEnded() settles the write as confirmed,
 * refused or unknown. An unknown ending has the list read again, and that read decides. The write
 * ledger is told when removals go out and how they end.
 */
#include "settingsdialog.h"

#include "prompt.h"

#include <QDebug>
#include <QNetworkReply>
#include <QUrl>
#include <QUrlQuery>

void SettingsDialog::pageRemove(int kind, int id, QString const &what, QStringList const &urls)
{
    // Removed again while its list could not be read: this removal decides.
    for (auto it = m_pageWrites.begin(); it != m_pageWrites.end();) {
        // This has to come before removalOut(), which also finds unread removals and would keep
        // the new one from being sent. erase() returns the next entry, so the iterator is advanced
        // only past entries that stay.
        if (it->unread && it->kind == kind && it->id == id)
            it = m_pageWrites.erase(it);
        else
            ++it;
    }
    // A second click while the first removal is out sends nothing more.
    if (removalOut(kind, id))
        return;
    PageWrite write;
    write.write = ServiceCall::Write::Removal;
    write.kind = kind;
    write.id = id;
    write.what = what;
    pageWriteSend(write, QByteArrayLiteral("DELETE"), urls, QByteArray());
}

// No id is known yet: it arrives with the reply and is kept in createdId. Unlike a removal, an
// addition is not checked against one already out.
void SettingsDialog::pageAdd(int kind, QString const &what, QStringList const &urls, QByteArray const &body)
{
    PageWrite write;
    write.write = ServiceCall::Write::Add;
    write.kind = kind;
    write.what = what;
    pageWriteSend(write, QByteArrayLiteral("POST"), urls, body);
}

void SettingsDialog::pageWriteSend(PageWrite write, QByteArray const &verb, QStringList const &urls,
                                   QByteArray const &body)
{
    const int number = ++m_nextPageWrite;
    write.servers = urls.size();
    for (int server = 0; server < urls.size(); ++server) {
        // Both lists get an entry even where send() returns no reply, so that a server's index
        // fits them. With two addresses and only the first sent, servers is 2 and open is 1; the
        // second server stays neither confirmed nor refused, and the write ends as unknown.
        write.serverConfirmed.append(false);
        write.serverRefused.append(false);
        if (QNetworkReply *reply = send(QString::fromLatin1(verb), urls.at(server), body)) {
            // Write 7 is kept as 8, which leaves 0, what a Qt map gives for an absent key, free to
            // mean no write.
            m_pageWriteReplies.insert(reply, number + 1);
            m_pageWriteServers.insert(reply, server);
            ++write.open;
        }
    }
    // Nothing went out (send() said why): there is nothing to wait for.
    if (write.open > 0) {
        // Stored after the loop, since the map takes a copy and open has its final count only now.
        m_pageWrites.insert(number, write);
        if (write.write == ServiceCall::Write::Removal)
            writeLedger.removalSent(ledgerCollection(write.kind), write.id);
    }
}

// Names what is still undecided. Removals whose list is being read again, or could not be read,
// are still in m_pageWrites and so are listed too.
QStringList SettingsDialog::pageWritesOut() const
{
    QStringList lines;
    for (PageWrite const &write : m_pageWrites)
        lines << (write.write == ServiceCall::Write::Add ? tr("Addition of %1") : tr("Removal of %1")).arg(write.what);
    // A Particle command is waited for too: the device may act on it. Its
    // request names the device and the command.
    for (QNetworkReply const *reply : m_particleCommandReplies) {
        const QUrl url = reply->url();
        // The device id is the last part of the path: a path ending in "/12" gives 12. If no held
        // device has that id, the number itself is shown.
        const int id = url.path().section(QLatin1Char('/'), -1).toInt();
        QString device = QString::number(id);
        for (ParticleDevice const &held : particleDevices.items)
            if (held.Id == id)
                device = held.Identifier;
        // Both texts go into one arg() call, so a "%2" inside the command is not taken for a
        // placeholder.
        lines << tr("The command \"%1\" to the Particle device %2")
                     .arg(QUrlQuery(url).queryItemValue(QStringLiteral("command"), QUrl::FullyDecoded), device);
    }
    return lines;
}

// A removal counts as out until its entry leaves m_pageWrites, which includes the time its list is
// read again. Asked for the elements of data mapping 5, it looks for a removal of data mapping 5.
bool SettingsDialog::removalOut(int kind, int id) const
{
    // An element table goes with its record.
    int of = kind;
    if (kind == KindDataMappingElements)
        of = KindDataMappings;
    else if (kind == KindIntegrationElements)
        of = KindIntegrations;
    for (PageWrite const &write : m_pageWrites)
        if (write.write == ServiceCall::Write::Removal && write.kind == of && write.id == id)
            return true;
    return false;
}

// For an acknowledgement that carries an error number instead of the record. The service's own
// message comes first; without one, the text is built from the write being answered.
void SettingsDialog::pageWriteRefusedInReply(QXmlStreamAttributes const &attributes)
{
    QString message = attributes.value(QLatin1String("Message")).toString();
    if (message.isEmpty()) {
        if (!m_currentPageWrite)
            message = tr("The service refused the request.");
        else if (m_currentPageWrite->write == ServiceCall::Write::Removal)
            message = tr("The service refused the removal of %1; it is kept.").arg(m_currentPageWrite->what);
        else
            message = tr("The service refused the addition of %1.").arg(m_currentPageWrite->what);
    }
    QString path = attributes.value(QLatin1String("Path")).toString();
    // Without a Path attribute the element just below the root, which names the request, serves as
    // the place.
    if (path.isEmpty() && elementPath.size() > 1)
        path = elementPath.at(1);
    if (pageWriteRefusalHeld(message + QLatin1String("\n(@ ") + path + QLatin1Char(')')))
        return;
    // One box for each write: a second refusal of the same write returns here. Without a current
    // write there is nothing to mark, and the text is shown.
    if (m_currentPageWrite) {
        if (m_currentPageWrite->refused)
            return;
        m_currentPageWrite->refused = true;
    }
    showRefusal(message + QLatin1String("\n(@ ") + path + QLatin1Char(')'));
}

// Runs after the reply was read, so marks the parser made are already in the write. The reply may
// be the second read of a list, the answer to a write, or neither.
void SettingsDialog::pageWriteReplyEnded(Arrival const &arrival, bool parsed)
{
    if (arrival.pageWriteReload >= 0) {
        // Only a whole, answered reply may judge the write; after anything else the list still
        // shows the older state.
        if (parsed && arrival.hasStatus && arrival.outcome == ServiceOutcome::Answered)
            pageWriteReloaded(arrival.pageWriteReload);
        else
            pageWriteRereadFailed(arrival.pageWriteReload, arrival.error);
    }
    auto it = m_pageWrites.find(arrival.pageWrite);
    if (it == m_pageWrites.end())
        return;
    // Tested before the refusals: without a status or a readable body the service may have acted
    // or not, so the write is unknown rather than refused.
    if (!arrival.hasStatus || !parsed) {
        it->unknown = arrival.error.isEmpty() ? tr("The service could not be reached.") : arrival.error;
    } else if (arrival.outcome != ServiceOutcome::Answered && it->servers > 1) {
        // Told with the ending, by what each server holds.
        it->serverRefused[arrival.pageWriteServer] = true;
        // The first text stays, so what pageWriteRefusalHeld() took from the reply is not replaced
        // by the general error.
        if (it->refusal.isEmpty())
            it->refusal = arrival.error;
    } else if (arrival.outcome != ServiceOutcome::Answered && !it->refused) {
        // Refused without an Error element (a bare 403): told all the same.
        it->refused = true;
        showRefusal(arrival.error);
    }
    // With two servers the count goes from 2 to 1 and the write waits; the second reply brings it
    // to 0 and ends it.
    if (--it->open > 0)
        return;
    pageWriteEnded(arrival.pageWrite);
}

// Settles a write whose replies are all in. A clear ending removes the entry; an unknown one keeps
// it while the list is read again.
void SettingsDialog::pageWriteEnded(int number)
{
    auto it = m_pageWrites.find(number);
    if (it == m_pageWrites.end())
        return;
    // A copy, because the entry is erased below while its values are still needed.
    const PageWrite write = *it;
    // Sent to several servers: it ends by what each one answered, and one
    // that said nothing of the record leaves it unknown.
    bool serverUnknown = false;
    if (write.servers > 1) {
        // If server 0 confirmed and server 1 timed out, answered becomes false and the write goes
        // on as unknown.
        bool answered = write.unknown.isEmpty();
        for (int server = 0; server < write.servers; ++server)
            answered = answered && (write.serverConfirmed.at(server) || write.serverRefused.at(server));
        if (answered) {
            m_pageWrites.erase(it);
            pageWriteSplitEnded(write);
            return;
        }
        serverUnknown = true;
    }
    // An answer that neither refused nor named the record says nothing
    // either.
    const bool unknown = serverUnknown || !write.unknown.isEmpty() || (!write.refused && !write.confirmed);
    // Noted before a read goes again: that read is the first that may
    // judge an unknown ending.
    const WriteLedger::Ending ending = unknown ? WriteLedger::Ending::Unknown
        : write.refused                        ? WriteLedger::Ending::Refused
                                               : WriteLedger::Ending::Confirmed;
    // A removal's ending is noted whatever it is, to match the removalSent() of its start. An
    // addition is noted only when it is confirmed and its id is known.
    if (write.write == ServiceCall::Write::Removal)
        writeLedger.removalEnded(ledgerCollection(write.kind), write.id, ending);
    else if (ending == WriteLedger::Ending::Confirmed && write.createdId != -1)
        writeLedger.written(ledgerCollection(write.kind), write.createdId);
    // A duplicate that was not made leaves its source free to copy again.
    if (write.write == ServiceCall::Write::Add && write.kind == KindDataMappings && !write.confirmed
        && dataMappingDuplicateId != -1 && m_dataMappingDuplicateSourceId == -1) {
        dataMappingDuplicateId = -1;
        m_dataMappingDuplicateToolButton->setEnabled(true);
    }
    if (!unknown) {
        m_pageWrites.erase(it);
        if (!write.refused)
            pageWriteSelectCreated(write);
        return;
    }
    qDebug().noquote() << "SettingsDialog::pageWriteEnded - not confirmed:" << write.what << write.unknown;
    // What the service holds now is read again; the write stays known until
    // that reply is in, and a removal's record takes no edit meanwhile.
    static const QHash<int, void (SettingsDialog::*)()> loaders = {
        {KindUsers, &SettingsDialog::usersInit},
        {KindPermissions, &SettingsDialog::permissionsInit},
        {KindNotifications, &SettingsDialog::notificationsInit},
        {KindDeviceCategories, &SettingsDialog::deviceCategoriesInit},
        {KindDeviceTypes, &SettingsDialog::deviceTypesInit},
        {KindChannels, &SettingsDialog::channelsInit},
        {KindPlantTypes, &SettingsDialog::plantTypesInit},
        {KindSetups, &SettingsDialog::setupsInit},
        {KindParticleDevices, &SettingsDialog::particleDevicesInit},
        {KindDataMappings, &SettingsDialog::dataMappingInit},
        {KindIntegrations, &SettingsDialog::integrationsInit},
    };
    // Cleared first, so that it stays null when the loader sends nothing. The write is then
    // dropped, as no reply would come to decide it.
    m_lastSent.clear();
    // A kind without a loader yields a null pointer, and nothing is called.
    if (auto loader = loaders.value(write.kind))
        (this->*loader)();
    if (m_lastSent) {
        m_pageWriteReloads.insert(m_lastSent, number + 1);
        // Its failure is this write's to tell, in the box below, not a
        // Reload's.
        m_rereads.remove(m_lastSent);
    } else
        m_pageWrites.remove(number);
    // The refusal was shown when it was read; a second box would tell it again.
    if (write.refused)
        return;
    QString text = ServiceCall::unconfirmedText(write.write, write.what, write.unknown);
    // One server refused, another did not answer: both in the one box.
    if (!write.refusal.isEmpty())
        text = write.refusal + QLatin1String("\n\n") + text;
    const QString held = pageWriteHeldBy(write);
    if (!held.isEmpty())
        text += QLatin1String("\n\n") + held;
    Prompt::warning(this, ServiceCall::unconfirmedTitle(write.write), text);
}

// True means the text is kept for the box at the end and the caller must show nothing. A write to
// a single server gives false and is told at once. Only the first server's text is kept, though
// each refusal is marked.
bool SettingsDialog::pageWriteRefusalHeld(QString const &text)
{
    if (!m_currentPageWrite || m_currentPageWrite->servers < 2)
        return false;
    m_currentPageWrite->serverRefused[m_currentPageWriteServer] = true;
    if (m_currentPageWrite->refusal.isEmpty())
        m_currentPageWrite->refusal = text;
    return true;
}

// Needs a current write sent to several servers; parseRecordReplies() checks both before it calls.
// False tells the caller to leave the record out of the list and its id out of createdId.
bool SettingsDialog::pageWriteAddTaken(QXmlStreamAttributes const &attributes)
{
    PageWrite &write = *m_currentPageWrite;
    write.serverConfirmed[m_currentPageWriteServer] = true;
    // Named by the server that made it, for the box of the ending.
    const QString name = attributes.value(QLatin1String("Username")).toString();
    // From here on the boxes name the user. Without a Username, an Id of 12 gives "the new user
    // (Id 12)".
    write.what = name.isEmpty()
        ? tr("the new user (Id %1)").arg(attributes.value(QLatin1String("Id")).toString())
        : tr("the user \"%1\"").arg(name);
    // The list is read from the central server: only its user is listed.
    return m_currentPageWriteServer == 0;
}

void SettingsDialog::pageWriteSelectCreated(PageWrite const &write)
{
    if (!write.selectCreated)
        return;
    // Looked up again by id, as the user was added to the list when the central server's reply was
    // read. If it is no longer held, nothing is selected.
    if (User *user = users.userWithId(write.createdId))
        for (RecordReplies const &row : recordReplies())
            if (row.kind == KindUsers)
                selectCreated(row, m_usersListWidget, m_usersSearchLineEdit, user->Id, user->Username,
                              &SettingsDialog::usersItemClicked);
}

// Says which server holds the record when the two differ. Index 0 is the central server, index 1
// the organisation server; value() gives false for an index the list lacks.
QString SettingsDialog::pageWriteHeldBy(PageWrite const &write) const
{
    if (write.servers < 2)
        return QString();
    const bool removal = write.write == ServiceCall::Write::Removal;
    const bool central = write.serverConfirmed.value(0);
    const bool organisation = write.serverConfirmed.value(1);
    // Both confirmed or neither did: there is no difference to tell.
    if (central == organisation)
        return QString();
    if (central && write.serverRefused.value(1))
        return (removal ? tr("Only the central server removed %1; the organisation server still holds it.")
                        : tr("Only the central server added %1; the organisation server does not hold it."))
            .arg(write.what);
    if (organisation && write.serverRefused.value(0))
        return (removal ? tr("Only the organisation server removed %1; the central server still holds it, so it "
                             "stays listed.")
                        : tr("Only the organisation server added %1; the central server does not hold it, so it "
                             "is not listed."))
            .arg(write.what);
    // The other server's answer told nothing of it.
    if (central)
        return (removal ? tr("The central server removed %1; whether the organisation server still holds it is "
                             "not known.")
                        : tr("The central server added %1; whether the organisation server holds it too is not "
                             "known."))
            .arg(write.what);
    // Reached when the organisation server confirmed and the central one neither confirmed nor
    // refused.
    return (removal ? tr("The organisation server removed %1; the list shows what the central server holds once "
                         "it is read again.")
                    : tr("The organisation server added %1; the list shows what the central server holds once it "
                         "is read again."))
        .arg(write.what);
}

// Each server confirmed or refused. The ledger, the list and the selection follow the central
// server alone, and a refusal by either one is told.
void SettingsDialog::pageWriteSplitEnded(PageWrite const &write)
{
    // The list shows what the first server (the one it is read from) holds.
    const bool centralHolds = write.serverConfirmed.value(0);
    if (write.write == ServiceCall::Write::Removal) {
        writeLedger.removalEnded(ledgerCollection(write.kind), write.id,
                                 centralHolds ? WriteLedger::Ending::Confirmed : WriteLedger::Ending::Refused);
        // parseRecordReplies() held the removal back while servers were still to answer, so the
        // record leaves the list here.
        if (centralHolds)
            for (RecordReplies const &row : recordReplies())
                if (row.kind == write.kind && row.remove)
                    row.removed(*this, row, write.id);
    } else if (centralHolds) {
        writeLedger.written(ledgerCollection(write.kind), write.createdId);
        pageWriteSelectCreated(write);
    }
    if (write.refusal.isEmpty())
        return;
    QString text = write.refusal;
    const QString held = pageWriteHeldBy(write);
    if (!held.isEmpty())
        text += QLatin1String("\n\n") + held;
    showRefusal(text);
}

// The list has been read again. take() ends the write first, so removalOut() no longer reports it.
void SettingsDialog::pageWriteReloaded(int number)
{
    const PageWrite write = m_pageWrites.take(number);
    for (RecordReplies const &row : recordReplies()) {
        // Rows that only acknowledge edits have no remove name and are passed over.
        if (row.kind != write.kind || !row.remove)
            continue;
        // Removed after all: whatever hangs off the record goes with it.
        if (write.write == ServiceCall::Write::Removal && write.id != -1 && !pendingObject(write.kind, write.id))
            row.removed(*this, row, write.id);
        else if (row.refresh)
            (this->*row.refresh)();
        // The main window's setup chooser lists a setup added after all.
        if (write.kind == KindSetups && write.write == ServiceCall::Write::Add)
            emitLoaded(LoadedCause::SetupCreated);
        return;
    }
}

// The second read failed, so the write cannot be judged. An unknown addition is forgotten; a
// removal stays as unread, which makes removalOut() go on reporting its record.
void SettingsDialog::pageWriteRereadFailed(int number, QString const &reason)
{
    auto it = m_pageWrites.find(number);
    if (it == m_pageWrites.end())
        return;
    // The words are only marked for translation here; tr() translates the chosen one when the text
    // is built.
    static const QHash<int, const char *> lists = {
        {KindUsers, QT_TR_NOOP("users")},
        {KindPermissions, QT_TR_NOOP("permissions")},
        {KindNotifications, QT_TR_NOOP("notifications")},
        {KindDeviceCategories, QT_TR_NOOP("device categories")},
        {KindDeviceTypes, QT_TR_NOOP("device types")},
        {KindChannels, QT_TR_NOOP("channels")},
        {KindPlantTypes, QT_TR_NOOP("plant types")},
        {KindSetups, QT_TR_NOOP("setups")},
        {KindParticleDevices, QT_TR_NOOP("Particle devices")},
        {KindDataMappings, QT_TR_NOOP("data mappings")},
        {KindIntegrations, QT_TR_NOOP("integrations")},
    };
    QString text = tr("The %1 could not be read again, so the list shows them as they were read before.")
                       .arg(tr(lists.value(it->kind, QT_TR_NOOP("records"))));
    if (it->write == ServiceCall::Write::Removal && it->id != -1) {
        // The service may have removed it: nothing is written for it until
        // a read shows it.
        it->unread = true;
        it->open = 0;
        text += QLatin1Char(' ') + tr("Nothing is written for %1 until a read shows whether the service still holds it.")
                                       .arg(it->what);
    } else {
        m_pageWrites.erase(it);
    }
    warnNotRead("pageWriteRereadFailed", tr("Quorvane"), text, reason);
}

// Forgets the unread removals of a kind, so that their records can be written again. Removals
// whose replies or second read are still out are not marked unread and stay.
void SettingsDialog::pageWritesReadAgain(int kind)
{
    for (auto it = m_pageWrites.begin(); it != m_pageWrites.end();) {
        if (it->unread && it->kind == kind)
            it = m_pageWrites.erase(it);
        else
            ++it;
    }
}
