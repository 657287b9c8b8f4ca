/*
 * Writes the dialog's pending edits to the web service and settles them from the replies.
 * networkUpdate makes one pass over the kinds: for each it takes the ids in the pending list,
 * streams the objects they name and sends them by PUT, with a PutInfo that records the texts sent.
 * acknowledge later settles one id from the attributes of a reply, and putFinished notes what a
 * refused PUT left unsettled. An id stays in its list until forgetPending drops it, so an edit
 * without an answer goes again on a later pass. m_putsOpen, m_refused and m_usersAcknowledged
 * decide what a pass leaves out.
 */
#include "settingsdialog.h"

#include <QCloseEvent>
#include <QDebug>
#include <QNetworkReply>
#include <QRegularExpression>

#include "prompt.h"

namespace {
// It names utf-8, so each body that starts with it has to be turned into bytes by toUtf8.
const char *const declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
}

// Returns the list itself, not a copy: forgetPending removes ids through this reference. A loop
// that may forget ids therefore has to run over a copy or put the removals off until it is done.
QList<int> &SettingsDialog::pendingList(int kind)
{
    switch (kind) {
    case KindUsers: return usersPendingUpdates;
    case KindPermissions: return permissionsPendingUpdates;
    case KindNotifications: return notificationsPendingUpdates;
    case KindDeviceCategories: return deviceCategoriesPendingUpdates;
    case KindDeviceTypes: return deviceTypesPendingUpdates;
    case KindChannels: return channelsPendingUpdates;
    case KindDevices: return devicesPendingUpdates;
    case KindPlantTypes: return plantTypesPendingUpdates;
    case KindPlants: return plantsPendingUpdates;
    case KindSetups: return setupsPendingUpdates;
    case KindParticleDevices: return particleDevicesPendingUpdates;
    case KindDataMappings: return dataMappingsPendingUpdates;
    case KindDataMappingElements: return dataMappingElementsPendingUpdates;
    case KindIntegrations: return integrationsPendingUpdates;
    case KindIntegrationElements: return integrationElementsPendingUpdates;
    case KindCount: break;
    }
    // No kind of the write-back: a list of its own, emptied each time, so
    // that no collection's edits are touched through it.
    Q_ASSERT_X(false, "SettingsDialog::pendingList", "not a kind of the write-back");
    // Q_ASSERT_X does nothing in a release build, so there the warning and the empty list are what
    // a wrong kind leads to.
    qWarning().noquote() << "SettingsDialog::pendingList - not a kind of the write-back:" << kind;
    m_noPending.clear();
    return m_noPending;
}

// A null result means that the object is gone although its id is still pending; callers then skip
// the id or forget it. The kinds not named here are looked up by pendingLiveObject.
Xml *SettingsDialog::pendingObject(int kind, int id)
{
    switch (kind) {
    case KindUsers: return users.userWithId(id);
    case KindPermissions: return permissions.permissionWithId(id);
    case KindDeviceCategories: return deviceCategories.deviceCategoryWithId(id);
    case KindDeviceTypes: return deviceTypes.deviceTypeWithId(id);
    case KindChannels: return channels.channelWithId(id);
    case KindDevices: return devices.deviceWithId(id);
    case KindPlantTypes: return plantTypes.plantTypeWithId(id);
    case KindPlants: return plants.plantWithId(id);
    case KindSetups: return setups.setupWithId(id);
    case KindParticleDevices: return particleDevices.particleDeviceWithId(id);
    default: return pendingLiveObject(kind, id);
    }
}

// A null string stands for an object that is gone, which putElementTables tests with isNull.
QString SettingsDialog::pendingText(int kind, int id)
{
    Xml *object = pendingObject(kind, id);
    return object ? object->stream() : QString();
}

// The text by which two states of an edit are compared, in refusals, acknowledgements and
// PutInfo::texts. With the polled attributes left in, a refused edit would look changed after a
// poll and be sent again. For the other kinds it equals pendingText.
QString SettingsDialog::editableText(int kind, int id)
{
    QString text = pendingText(kind, id);
    if (kind != KindParticleDevices && kind != KindDataMappings && kind != KindIntegrations)
        return text;
    // The polls of the pages rewrite these every two seconds; nobody edits them.
    static const QRegularExpression polled(QStringLiteral(" (LastContact|LastData|LastTriggered)=\"[^\"]*\""));
    // The pattern begins with the space before the attribute, so <X Id="4" LastData="9" Name="a">
    // becomes <X Id="4" Name="a">.
    return text.remove(polled);
}

// Users go to the central service and to the organisation's users URL. Where both are the same
// URL, one PUT is enough and the count is 1.
int SettingsDialog::usersServerCount() const
{
    return serviceRequest.organisationUsersUrl() != serviceRequest.centralUrl(QStringLiteral("/Users")) ? 2 : 1;
}

// Not a pure query: if the text differs from the refused one, the entry is erased, and the edit
// counts as new from then on. An object that changes back later is sent too.
bool SettingsDialog::refusedUnchanged(int kind, int server, int id)
{
    auto kindIt = m_refused.find(channelOf(kind, server));
    if (kindIt == m_refused.end())
        return false;
    auto it = kindIt->find(id);
    if (it == kindIt->end())
        return false;
    if (*it == editableText(kind, id))
        return true;
    // Changed since the refusal: it goes out again.
    kindIt->erase(it);
    return false;
}

// Decides whether an edit would go to this server now. The passes and writeBackUnderWay both ask
// it, so the answer to "is anything still on its way" follows the same rules as the sending.
bool SettingsDialog::pendingGoesTo(int kind, int server, int id)
{
    if (removalOut(kind, id) || refusedUnchanged(kind, server, id))
        return false;
    // That server may hold new own credentials: not written under the old.
    if (kind == KindUsers && server < ServerCount && m_ownChangeOpen[server].probing
        && id == m_ownChangeOpen[server].id)
        return false;
    // The other users server already holds it as it stands.
    if (kind == KindUsers) {
        auto held = m_usersAcknowledged[server].constFind(id);
        if (held != m_usersAcknowledged[server].constEnd() && *held == editableText(kind, id))
            return false;
    }
    return true;
}

bool SettingsDialog::putOpen(int kind, int server, int tableId) const
{
    return m_putsOpen.value(qMakePair(channelOf(kind, server), tableId)) > 0;
}

// An entry is erased when its count reaches zero, because writeBackUnderWay takes an empty
// m_putsOpen to mean that no PUT is unanswered.
void SettingsDialog::putClosed(PutInfo const &put)
{
    auto it = m_putsOpen.find(qMakePair(channelOf(put.kind, put.server), put.tableId));
    if (it != m_putsOpen.end() && --*it <= 0)
        m_putsOpen.erase(it);
}

void SettingsDialog::putTracked(QString const &url, QByteArray const &body, PutInfo const &info)
{
    // If send gives no reply object, nothing is recorded as open. The ids are still pending, so
    // the next pass tries them again.
    if (QNetworkReply *reply = send(QStringLiteral("PUT"), url, body)) {
        m_putRequests.insert(reply, info);
        ++m_putsOpen[qMakePair(channelOf(info.kind, info.server), info.tableId)];
    }
}

void SettingsDialog::putCollection(int kind, QString const &resource, QString const &element, bool blank)
{
    if (pendingList(kind).isEmpty())
        return;
    if (kind == KindUsers) {
        putCollectionTo(kind, ServerFirst, serviceRequest.centralUrl(resource), element, blank);
        if (usersServerCount() > 1)
            putCollectionTo(kind, ServerOrganisationUsers, serviceRequest.organisationUsersUrl(), element, blank);
        return;
    }
    putCollectionTo(kind, ServerFirst, serviceRequest.organisationUrl(resource), element, blank);
}

// Sends the sendable edits of a kind in one body, such as <?xml ...?> <Devices>...</Devices>;
// blank puts in the space after the declaration. What was sent is kept per id in info, since the
// objects may be edited before the reply comes.
void SettingsDialog::putCollectionTo(int kind, int server, QString const &url, QString const &element, bool blank)
{
    // One PUT of a kind at a time: while one is unanswered, or its refusal
    // is on the screen, the next pass would only send the same again.
    if (putOpen(kind, server))
        return;
    PutInfo info;
    info.kind = kind;
    info.server = server;
    QString body = QLatin1String(declaration);
    if (blank)
        body += QLatin1Char(' ');
    body += QLatin1Char('<') + element + QLatin1Char('>');
    // No user is matched by -1 for the other kinds, so credentials are noted just for the own
    // account.
    const int own = kind == KindUsers ? ownUserId() : -1;
    bool anything = false;
    // The ids are collected and forgotten after the loop, because forgetPending changes the list
    // the loop runs over.
    QList<int> gone;
    for (int id : pendingList(kind)) {
        Xml *object = pendingObject(kind, id);
        if (!object) {
            gone.append(id);
            continue;
        }
        if (!pendingGoesTo(kind, server, id))
            continue;
        const QString editable = editableText(kind, id);
        anything = true;
        body += object->stream();
        info.texts.insert(id, editable);
        // Name and password are kept as sent, so that acknowledge can switch to exactly these even
        // if the fields have changed by then.
        if (id == own)
            if (User const *user = users.userWithId(id))
                info.credentials.insert(id, qMakePair(user->Username, user->Password));
    }
    // Removed since the edit: there is nothing left to write.
    for (int id : qAsConst(gone))
        forgetPending(kind, id);
    // Nothing to send as it stands (refused, gone, or already held).
    if (!anything)
        return;
    body += QLatin1String("</") + element + QLatin1Char('>');
    putTracked(url, body.toUtf8(), info);
}

// Here each id is a table with a PUT of its own, to an address ending in the id, such as
// /DataMappingElements/12. The table's own text is the root element, so no collection element is
// wrapped around it.
void SettingsDialog::putElementTables(int kind, QString const &resource)
{
    // A copy, because forgetPending removes ids from the list during the loop.
    for (int id : QList<int>(pendingList(kind))) {
        const QString text = pendingText(kind, id);
        if (text.isNull()) {
            forgetPending(kind, id);
            continue;
        }
        // One PUT per table at a time.
        if (putOpen(kind, ServerFirst, id) || removalOut(kind, id) || refusedUnchanged(kind, ServerFirst, id))
            continue;
        PutInfo info;
        info.kind = kind;
        info.tableId = id;
        // The full text will do here: editableText strips nothing from the two element kinds, so
        // later comparisons match.
        info.texts.insert(id, text);
        const QByteArray body = (QLatin1String(declaration) + QLatin1Char(' ') + text).toUtf8();
        putTracked(serviceRequest.organisationUrl(resource + QLatin1Char('/') + QString::number(id)), body, info);
    }
}

void SettingsDialog::networkUpdate()
{
    // writeBackNow and closeEvent call this directly too; stopping the timer makes the next pass
    // come a full interval after this one.
    networkUpdateTimer.stop();
    // A list read halfway holds neither the edits' copies nor all the
    // service sent: the pass waits for the load's end.
    if (m_loadReadHeld) {
        networkUpdateTimer.start(networkUpdateInterval);
        return;
    }
    putCollection(KindUsers, QStringLiteral("/Users"), QStringLiteral("Users"), false);
    putCollection(KindPermissions, QStringLiteral("/Permissions"), QStringLiteral("Permissions"), true);
    putCollection(KindNotifications, QStringLiteral("/Notifications"), QStringLiteral("Notifications"), false);
    putCollection(KindDeviceCategories, QStringLiteral("/DeviceCategories"), QStringLiteral("DeviceCategories"), true);
    putCollection(KindDeviceTypes, QStringLiteral("/DeviceTypes"), QStringLiteral("DeviceTypes"), true);
    putCollection(KindChannels, QStringLiteral("/Channels"), QStringLiteral("Channels"), true);
    putCollection(KindDevices, QStringLiteral("/Devices"), QStringLiteral("Devices"), true);
    putCollection(KindPlantTypes, QStringLiteral("/PlantTypes"), QStringLiteral("PlantTypes"), true);
    putCollection(KindPlants, QStringLiteral("/Plants"), QStringLiteral("Plants"), true);
    putCollection(KindSetups, QStringLiteral("/Setups"), QStringLiteral("Setups"), true);
    putCollection(KindParticleDevices, QStringLiteral("/ParticleDevices"), QStringLiteral("ParticleDevices"), true);
    putCollection(KindDataMappings, QStringLiteral("/DataMappings"), QStringLiteral("DataMappings"), true);
    putElementTables(KindDataMappingElements, QStringLiteral("/DataMappingElements"));
    putCollection(KindIntegrations, QStringLiteral("/Integrations"), QStringLiteral("Integrations"), true);
    putElementTables(KindIntegrationElements, QStringLiteral("/IntegrationElements"));
    // The putCollection and putElementTables calls above may have dropped the last ids, whose
    // objects were gone, so the lists are looked at after them.
    if (closing && !networkSomethingToUpdate())
        hide();
    networkUpdateTimer.start(networkUpdateInterval);
}

// True for refused edits as well, since those stay pending. writeBackUnderWay is the one that
// leaves them out.
bool SettingsDialog::networkSomethingToUpdate()
{
    for (int kind = 0; kind < KindCount; ++kind)
        if (!pendingList(kind).isEmpty())
            return true;
    return false;
}

void SettingsDialog::writeBackNow()
{
    // The commit comes before the pass, so that an edit it adds to the pending lists can go out at
    // once.
    if (channelsUnitTimer.isActive())
        channelUnitCommit();
    networkUpdate();
}

// True while a PUT is unanswered or another pass would send something. False does not mean that
// all is saved: a refused, unchanged edit is still pending and is listed by writeBackUnsaved.
bool SettingsDialog::writeBackUnderWay()
{
    if (!m_putsOpen.isEmpty())
        return true;
    for (int kind = 0; kind < KindCount; ++kind) {
        const int servers = kind == KindUsers ? usersServerCount() : 1;
        for (int id : QList<int>(pendingList(kind))) {
            // Gone since the edit: the next pass drops it.
            if (!pendingObject(kind, id))
                continue;
            for (int server = 0; server < servers; ++server)
                if (pendingGoesTo(kind, server, id))
                    return true;
        }
    }
    return false;
}

// One line per kind with unsaved edits, refused ones included. With three devices pending and one
// of them gone, the line reads "Devices (2)".
QStringList SettingsDialog::writeBackUnsaved()
{
    // Indexed by kind, so the order has to follow the enum. A kind added without a name here still
    // compiles and leaves a null entry.
    static const char *const names[KindCount] = {
        QT_TR_NOOP("Users"), QT_TR_NOOP("Permissions"), QT_TR_NOOP("Notifications"),
        QT_TR_NOOP("Device categories"), QT_TR_NOOP("Device types"), QT_TR_NOOP("Channels"),
        QT_TR_NOOP("Devices"), QT_TR_NOOP("Plant types"), QT_TR_NOOP("Plants"), QT_TR_NOOP("Setups"),
        QT_TR_NOOP("Particle devices"), QT_TR_NOOP("Data mappings"), QT_TR_NOOP("Data mapping tables"),
        QT_TR_NOOP("Integrations"), QT_TR_NOOP("Integration tables")};
    QStringList lines;
    for (int kind = 0; kind < KindCount; ++kind) {
        int count = 0;
        for (int id : qAsConst(pendingList(kind)))
            if (pendingObject(kind, id))
                ++count;
        if (count > 0)
            lines << tr("%1 (%2)").arg(tr(names[kind])).arg(count);
    }
    return lines;
}

// Ends the write-back of an id for all servers at once. The refusals go too, so a later edit of
// the same id is not held back by an old one.
void SettingsDialog::forgetPending(int kind, int id)
{
    pendingList(kind).removeAll(id);
    for (int server = 0; server < ServerCount; ++server) {
        auto it = m_refused.find(channelOf(kind, server));
        if (it != m_refused.end())
            it->remove(id);
        if (kind == KindUsers)
            m_usersAcknowledged[server].remove(id);
    }
}

void SettingsDialog::showRefusal(QString const &text)
{
    // While refusals are being collected, no prompt opens and equal texts are kept once.
    if (m_intake.collectRefusals) {
        if (!m_intake.collectedRefusals.contains(text))
            m_intake.collectedRefusals.append(text);
        return;
    }
    Prompt::critical(this, QStringLiteral("Quorvane Webservice Error"), text);
}

// Settles one id from an element's attributes. A missing, empty or zero Error counts as stored,
// any other number as refused.
void SettingsDialog::acknowledge(int kind, QXmlStreamAttributes const &attributes)
{
    // A failed reply settles nothing: everything of it goes again.
    if (m_currentPut && m_currentPut->failed)
        return;
    const int id = attributes.value(QLatin1String("Id")).toString().toInt();
    const int server = m_currentPut ? m_currentPut->server : int(ServerFirst);
    const QStringRef error = attributes.value(QLatin1String("Error"));
    // With a current PUT the refusal is only flagged here, and putFinished records the texts once
    // the whole reply is known. Without one there is no sent text, so the present text is recorded
    // at once.
    if (!error.isEmpty() && error.toString().toInt() != 0) {
        // Refused: it stays unsaved and is not sent again as it stands.
        const bool shown = m_currentPut && m_currentPut->refusalShown;
        if (m_currentPut) {
            m_currentPut->refused = true;
            m_currentPut->refusalShown = true;
        } else {
            m_refused[channelOf(kind, server)].insert(id, editableText(kind, id));
        }
        // Told like a refusal in an Error element, once per reply.
        if (!shown) {
            QString message = attributes.value(QLatin1String("Message")).toString();
            if (message.isEmpty())
                message = QStringLiteral("The service did not store the change of %1 %2; the edit is kept here.")
                              .arg(elementPath.size() > 1 ? elementPath.at(1) : QString())
                              .arg(id);
            QString path = attributes.value(QLatin1String("Path")).toString();
            if (path.isEmpty() && elementPath.size() > 1)
                path = elementPath.at(1);
            showRefusal(message + QLatin1String("\n(@ ") + path + QLatin1Char(')'));
        }
        return;
    }
    const QString current = editableText(kind, id);
    if (m_currentPut && m_currentPut->kind == kind) {
        // Noted before the check for a newer edit, so that putFinished does not count a stored id
        // as refused when others in the same PUT were.
        m_currentPut->acknowledged.append(id);
        auto sent = m_currentPut->texts.constFind(id);
        if (kind == KindPermissions && sent != m_currentPut->texts.constEnd())
            m_permissionsHeld.insert(id, *sent);
        // The own name and password the service now holds are the ones
        // this PUT carried, whatever the fields say by now.
        QPair<QString, QString> credentials;
        const bool own = m_currentPut->credentials.contains(id);
        if (own) {
            // Requests to this server go with them from now on; a server
            // that refused still knows the account by what it held before.
            credentials = m_currentPut->credentials.value(id);
            usersCredentialsAcknowledged(server, credentials.first, credentials.second);
        }
        // Edited again while the PUT was on its way: that edit still has
        // to go.
        if (sent != m_currentPut->texts.constEnd() && *sent != current)
            return;
        // With two servers an edit is done when both hold the present text. If user 7 is stored by
        // the first alone, this returns, 7 stays pending, and pendingGoesTo sends it just to the
        // second.
        if (kind == KindUsers && usersServerCount() > 1) {
            m_usersAcknowledged[server].insert(id, current);
            for (int s = 0; s < ServerCount; ++s)
                if (!m_usersAcknowledged[s].contains(id) || m_usersAcknowledged[s].value(id) != current)
                    return;
        }
        if (kind == KindUsers)
            usersSaved(id);
    }
    forgetPending(kind, id);
    writeLedger.written(ledgerCollection(kind), id);
}

// Keys for the write ledger, in the order of the enum and not translated, unlike the names in
// writeBackUnsaved. A kind out of range gives a null string.
QString SettingsDialog::ledgerCollection(int kind)
{
    static const char *const names[KindCount] = {
        "Users", "Permissions", "Notifications", "DeviceCategories", "DeviceTypes", "Channels", "Devices",
        "PlantTypes", "Plants", "Setups", "ParticleDevices", "DataMappings", "DataMappingElements", "Integrations",
        "IntegrationElements"};
    return kind >= 0 && kind < KindCount ? QLatin1String(names[kind]) : QString();
}

// Tells whether the dialog's copy counts against the list being read: the edit is pending, or the
// ledger holds it or has not decided, measured at m_parsingSentAt.
bool SettingsDialog::editKept(int kind, int id)
{
    if (pendingList(kind).contains(id))
        return true;
    const QString collection = ledgerCollection(kind);
    return writeLedger.keepsCopy(collection, id, m_parsingSentAt)
        || writeLedger.undecided(collection, id, m_parsingSentAt);
}

// Pending ids first, then those of the ledger, without duplicates: pending 3 and 5 with 5 and 8 in
// the ledger give 3, 5, 8.
QList<int> SettingsDialog::editsKept(int kind)
{
    QList<int> ids = pendingList(kind);
    for (int id : writeLedger.heldAgainst(ledgerCollection(kind), m_parsingSentAt))
        if (!ids.contains(id))
            ids.append(id);
    return ids;
}

void SettingsDialog::putFinished(PutInfo const &put)
{
    putClosed(put);
    // A PUT that failed without a refusal leaves no entry in m_refused, so its edits go again on
    // the next pass.
    if (!put.refused)
        return;
    if (put.kind == KindPermissions)
        permissionsPutBack(put);
    // The text recorded is the one sent, not the present one. If A was refused and the object was
    // edited to B meanwhile, refusedUnchanged sees the difference and B goes out.
    for (auto it = put.texts.constBegin(); it != put.texts.constEnd(); ++it)
        if (!put.acknowledged.contains(it.key()) && pendingList(put.kind).contains(it.key()))
            m_refused[channelOf(put.kind, put.server)].insert(it.key(), it.value());
}

void SettingsDialog::closeEvent(QCloseEvent *event)
{
    hide();
    // The event is ignored so that Qt does not close the dialog itself. It is only hidden, and
    // lives on to finish the write-back.
    event->ignore();
    // The closing flag keeps a second close from starting another pass while the first write-back
    // is still going on.
    if (networkSomethingToUpdate() && !closing) {
        closing = true;
        networkUpdate();
    }
}

void SettingsDialog::showEvent(QShowEvent *event)
{
    // A window shown again is no longer closing: an empty pass must not
    // hide it.
    closing = false;
    pagePollsStart();
    QDialog::showEvent(event);
}
