/*
 * Removes records of the setup through the service and keeps the dialog consistent while the
 * outcome is open. sendRemove enters the removal in m_removals, holds back PUTs of the record and
 * sends the DELETE; removalEnded then judges the reply as confirmed, refused or unknown. An
 * unknown ending starts a GET of the resource's list, and the Ids found there decide.
 * removalSettled closes each case by releasing or dropping the held PUTs and, after a gateway,
 * goes on to its device. removalsHandOver passes open removals to a handler that does not need the
 * dialog, and the link writers at the end send changed links.
 */
#include "setupconfiguredialog.h"

#include "prompt.h"
#include "settingsdialog.h"
#include "servicecall.h"
#include "setupremoval.h"
#include "setupreplyframe.h"
#include "setuprequestsender.h"
#include "setuptreeindex.h"

#include <QDebug>
#include <QPointer>
#include <QTreeWidgetItem>

namespace {

// The resource whose DELETE removes the record of a tree item's kind.
QString kindResource(SetupTreeKind kind)
{
    switch (kind) {
    case SetupTreeKind::SetupDevice: return QStringLiteral("SetupDevices");
    case SetupTreeKind::SetupPlant: return QStringLiteral("SetupPlants");
    case SetupTreeKind::PlantDevice: return QStringLiteral("SetupPlantDevices");
    case SetupTreeKind::Gateway: return QStringLiteral("SetupGateways");
    case SetupTreeKind::GatewaySensor: return QStringLiteral("SetupGatewaySensors");
    case SetupTreeKind::Node: return QStringLiteral("SetupNodes");
    case SetupTreeKind::Sensor: return QStringLiteral("SetupSensors");
    case SetupTreeKind::Model: return QStringLiteral("SetupModels");
    // A category stands for no single record, so it falls through to the null string below.
    case SetupTreeKind::Category: break;
    }
    return QString();
}

}

// Either right is enough: one that covers all setups, or one for this setup's Id.
bool SetupConfigureDialog::mayRemove()
{
    return m_permissions->hasRemoveAccessForAll(QStringLiteral("Setup"))
        || m_permissions->hasRemoveAccessForId(QStringLiteral("Setup"), m_setup->Id);
}

void SetupConfigureDialog::removeToolButtonClicked()
{
    QTreeWidgetItem *current = m_treeWidget->currentItem();
    if (!current)
        return;
    if (!mayRemove()) {
        Prompt::critical(this, QStringLiteral("Permission Error"),
                         QStringLiteral("You do not have 'Remove' permission for this setup."));
        return;
    }

    SetupTreeEntry const *entry = treeWidgetEntry(current);
    if (!entry)
        return;  // a top-level or category item: nothing to remove
    SetupConfigureTreeIndex &index = *m_treeIndex;
    // The record behind the item, kept by Id: it is found again after the
    // question's event loop.
    int id = -1;
    // The lambda is generic because each kind has lists with a record type of its own. If the item
    // has no record the Id stays -1, and nothing is removed further down.
    index.withLists(entry->kind, [&](auto const &lists) {
        auto const *record = lists.recordOf(current, *entry);
        id = record ? record->Id : -1;
    });

    // One row per kind: the question, and how the record of the Id is
    // removed.
    struct Row
    {
        SetupTreeKind kind;
        QString title;
        QString text;
        std::function<void(int)> removeId;
    };
    // Completes a sentence begun in the rows below, and %1 takes the kind's name: with "node" the
    // text reads "remove the node from the sensor network?" and later "disable the node and keep a
    // reference to it".
    QString const networkTail = QStringLiteral(
        " from the sensor network?\nIf removed, it will remain as a device in the setup until you remove it.\n\n"
        "If you want to disable the %1 and keep a reference to it, detach it below instead of removing it.");
    QList<Row> const rows = {
        {SetupTreeKind::SetupDevice, QStringLiteral("Remove device"),
         QStringLiteral("Are you sure you want to remove the device?\n\nIf it is not used in other setups it will be "
                        "removed and all data will be lost."),
         [this](int id) { setupDeviceRemove(m_setupDevices->setupDeviceWithId(id)); }},
        {SetupTreeKind::SetupPlant, QStringLiteral("Remove plant"), QStringLiteral("Are you sure you want to remove the plant?"),
         [this](int id) { setupPlantRemove(m_setupPlants->setupPlantWithId(id)); }},
        {SetupTreeKind::PlantDevice, QStringLiteral("Remove plant device"),
         QStringLiteral("Are you sure you want to remove the device from the plant?\nIf removed, it will remain as a "
                        "device in the setup until you remove it."),
         [this](int id) { setupPlantDeviceRemove(m_setupPlantDevices->setupPlantDeviceWithId(id)); }},
        {SetupTreeKind::Gateway, QStringLiteral("Remove gateway"),
         QStringLiteral("Are you sure you want to remove the gateway") + networkTail.arg(QStringLiteral("gateway")),
         [this](int id) { setupGatewayRemove(m_setupGateways->setupGatewayWithId(id)); }},
        {SetupTreeKind::GatewaySensor, QStringLiteral("Remove gateway sensor"),
         QStringLiteral("Are you sure you want to remove the gateway sensor")
             + networkTail.arg(QStringLiteral("gateway sensor")),
         [this](int id) { setupGatewaySensorRemove(m_setupGatewaySensors->setupGatewaySensorWithId(id)); }},
        {SetupTreeKind::Node, QStringLiteral("Remove node"),
         QStringLiteral("Are you sure you want to remove the node") + networkTail.arg(QStringLiteral("node")),
         [this](int id) { setupNodeRemove(m_setupNodes->setupNodeWithId(id)); }},
        {SetupTreeKind::Sensor, QStringLiteral("Remove sensor"),
         QStringLiteral("Are you sure you want to remove the sensor") + networkTail.arg(QStringLiteral("sensor")),
         [this](int id) { setupSensorRemove(m_setupSensors->setupSensorWithId(id)); }},
        {SetupTreeKind::Model, QStringLiteral("Remove model"), QStringLiteral("Are you sure you want to remove the model?"),
         [this](int id) { setupModelRemove(m_setupModels->setupModelWithId(id)); }},
    };
    for (Row const &row : rows) {
        if (row.kind != entry->kind)
            continue;
        SetupTreeKind const kind = row.kind;  // the entry may go under the question
        // Asked once: the removal under way settles it. One whose list could
        // not be read again may be sent anew.
        auto const out = m_removals.constFind(SetupRemoval::key(kindResource(kind), id));
        // removalOut can be true although the record has no entry of its own: while gateway 3 of
        // setup device 12 is being removed on the way to removing the device, device 12 counts as
        // going too. The lookup then gives cend() and the question is not asked.
        if (removalOut(kindResource(kind), id) && (out == m_removals.cend() || !out->unread))
            return;
        if (Prompt::question(this, row.title, row.text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
            return;
        // The record may have left its list while the question was open;
        // it must still be shown in the tree as well.
        if (id < 0)
            return;
        bool shown = false;
        index.withLists(kind, [&](auto const &lists) {
            for (auto const *record : qAsConst(*lists.records))
                shown = shown || (record && record->Id == id);
        });
        // The row's function gets the Id and looks the record up afresh, so no record pointer from
        // before the question is used.
        if (shown)
            row.removeId(id);
        return;
    }
}

// Starts one removal. withSetup decides whether the setup parameter goes along with the DELETE. An
// entry marked unread does not block a new attempt, since its earlier outcome could not be found
// out.
void SetupConfigureDialog::sendRemove(char const *resource, int id, bool withSetup)
{
    QString const name = QLatin1String(resource);
    QString const key = SetupRemoval::key(name, id);
    // One removal of a record at a time: its ending settles it.
    auto const out = m_removals.constFind(key);
    if (out != m_removals.cend() && !out->unread)
        return;
    // Entered before the request goes out, because removalEnded ignores a reply whose key is not
    // in m_removals. The new entry replaces one left unread by an earlier attempt.
    m_removals.insert(key, Removal{name, id, recordInWords(key), false});
    // Edits of the record wait: a confirmed removal drops them.
    m_sender->hold(SetupRemoval::putKey(name, id));
    send("DELETE", QLatin1Char('/') + name + QLatin1Char('/') + QString::number(id),
         withSetup ? setupParameter() : QString(), QByteArray(), key);
    // Without a request under way no reply will come to end the removal. Settling it as not
    // removed lets the held edits go and takes the entry out again.
    if (!m_sender->busy(key)) {
        removalSettled(key, false);  // not sent; the sender said why
        return;
    }
    removalPageUpdate();
}

// True from sendRemove until removalSettled, which includes the time in which the list is being
// read again or could not be read.
bool SetupConfigureDialog::removalOut(QString const &resource, int id) const
{
    // A gateway's device is on its way out while its link goes.
    if (resource == QLatin1String("SetupDevices"))
        for (auto it = m_deviceAfterGateway.cbegin(); it != m_deviceAfterGateway.cend(); ++it)
            if (it.value() == id && m_removals.contains(it.key()))
                return true;
    return m_removals.contains(SetupRemoval::key(resource, id));
}

// Handles the end of a DELETE. Replies whose key is not a removal key are left alone.
void SetupConfigureDialog::removalEnded(SetupRequestSender::Reply const &reply)
{
    QString resource;
    int id = -1;
    if (!SetupRemoval::parseKey(reply.key, &resource, &id))
        return;
    auto const found = m_removals.find(reply.key);
    // A removal that is already being read again has had its ending; from then on only the list
    // decides.
    if (found == m_removals.end() || found->rereading)
        return;
    switch (SetupRemoval::judge(reply, resource, id)) {
    case SetupRemoval::Ending::Confirmed:
        // The reply's acknowledgement has taken it out already.
        removalSettled(reply.key, true);
        return;
    case SetupRemoval::Ending::Refused: {
        // An Error element of the reply has told it.
        QString text = tr("The service refused the removal of %1; it stays in the setup.").arg(found->what);
        if (m_deviceAfterGateway.contains(reply.key))
            text += QLatin1Char(' ') + tr("Its device was not removed either.");
        if (!m_replyErrorShown)
            Prompt::critical(this, tr("Removal refused"), text);
        // Settled after the message, so the entry still keeps a second removal of the record from
        // starting while the text is composed and shown.
        removalSettled(reply.key, false);
        return;
    }
    case SetupRemoval::Ending::Unknown:
        break;
    }
    qDebug().noquote() << "SetupConfigureDialog::networkReply - removal not confirmed:" << reply.key << reply.message;
    found->rereading = true;
    // The stamp is compared with the departure of later reads. With an unknown ending at 8, a read
    // that left at 7 proves nothing about the removal, while one that left at 8 or 9 settles it.
    found->unknownAt = m_settingsDialog->writeLedger.now();
    QString const what = found->what;
    // What the service holds decides; combined channels are the
    // organisation's, not the setup's. Each unknown ending takes a read of
    // its own: one already under way may have been read before it.
    bool const ofSetup = resource != QLatin1String("CombinedDeviceChannels");
    // The key carries the resource: removalReread cuts the first four characters of "GET
    // SetupNodes" to get "SetupNodes" back.
    m_sender->send("GET", QLatin1Char('/') + resource, ofSetup ? setupParameter() : QString(), QByteArray(),
                         QStringLiteral("GET ") + resource);
    Prompt::critical(this, ServiceCall::unconfirmedTitle(ServiceCall::Write::Removal),
                     ServiceCall::unconfirmedText(ServiceCall::Write::Removal, what, reply.message));
}

// The reply is captured by value, because the reading of the Ids may end after this method has
// returned.
void SetupConfigureDialog::removalReread(SetupRequestSender::Reply const &reply)
{
    idsRead(reply, reply.key.mid(4), [this, reply](bool whole, QSet<int> const &held) {
        removalRereadEnded(reply, whole, held);
    });
}

// Starts reading the Ids in a reply and calls done with the result. While the read runs,
// m_idsReads keeps the object doing it together with the reply.
void SetupConfigureDialog::idsRead(SetupRequestSender::Reply const &reply, QString const &resource,
                                   std::function<void(bool whole, QSet<int> const &held)> done)
{
    // A resource may be read again while an earlier read is still being worked on; the serial
    // keeps such reads apart where the resource name could not.
    quint64 const serial = ++m_idsReadSerial;
    QObject *read = SetupRemoval::readHeldIds(reply, resource, this, [this, serial, done](bool whole, QSet<int> const &held) {
        // Taken out before done is called, so done no longer finds this read among the running
        // ones.
        m_idsReads.remove(serial);
        done(whole, held);
    });
    if (read)
        m_idsReads.insert(serial, IdsRead{read, reply});
}

// Only a list read whole may decide, since an Id absent from a partial list might still be held by
// the service. Otherwise the waiting removals are marked unread and stay in m_removals.
void SetupConfigureDialog::removalRereadEnded(SetupRequestSender::Reply const &reply, bool whole, QSet<int> const &held)
{
    QString const resource = reply.key.mid(4);
    if (whole) {
        removalsRead(resource, held, reply.departedAt);
        return;
    }
    qDebug().noquote() << "SetupConfigureDialog::networkReply - not read again:" << resource << reply.message;
    // Not read: shown as before, and nothing is written for the record (its
    // page takes no edit) until a read shows whether the service holds it.
    QStringList names;
    for (auto it = m_removals.begin(); it != m_removals.end(); ++it) {
        // Passes over removals that do not wait for a read, are already marked, belong to another
        // resource, or became unknown only after this read had left. The last have a read of their
        // own to wait for.
        if (!it->rereading || it->unread || it->resource != resource || it->unknownAt > reply.departedAt)
            continue;
        // The mark allows the user to send the removal again. The held PUTs are not released here,
        // so edits of the record keep waiting.
        it->unread = true;
        names << it->what;
    }
    // No removal was newly marked by this failed read, so there is nothing to tell the user.
    if (names.isEmpty())
        return;
    QString text = tr("The %1 of the setup could not be read again, so they are shown as they were read before. "
                      "Nothing is written for %2 until a read shows whether the service still holds it.")
                       .arg(listInWords(resource), names.join(QStringLiteral(", ")));
    if (!reply.message.isEmpty())
        text += QLatin1String("\n\n") + reply.message;
    removalPageUpdate();
    Prompt::warning(this, tr("Not read again"), text);
}

QString SetupConfigureDialog::listInWords(QString const &resource)
{
    // The table keeps the untranslated literals, which QT_TR_NOOP marks for the translation tools;
    // tr runs on each call and so follows the language in use at that time. A resource not listed
    // here is called "records".
    static QHash<QString, char const *> const lists = {
        {QStringLiteral("SetupDevices"), QT_TR_NOOP("devices")},
        {QStringLiteral("SetupPlants"), QT_TR_NOOP("plants")},
        {QStringLiteral("SetupPlantDevices"), QT_TR_NOOP("devices of the plants")},
        {QStringLiteral("SetupGateways"), QT_TR_NOOP("gateways")},
        {QStringLiteral("SetupGatewaySensors"), QT_TR_NOOP("gateway sensors")},
        {QStringLiteral("SetupNodes"), QT_TR_NOOP("nodes")},
        {QStringLiteral("SetupSensors"), QT_TR_NOOP("sensors")},
        {QStringLiteral("SetupModels"), QT_TR_NOOP("models")},
        {QStringLiteral("CombinedDeviceChannels"), QT_TR_NOOP("combined device channels")},
        {QStringLiteral("DeviceTransformations"), QT_TR_NOOP("derived channels")},
    };
    return tr(lists.value(resource, QT_TR_NOOP("records")));
}

// Settles the waiting removals of a resource from the Ids the service still holds. If 4 and 5 are
// waiting and held is {3, 5}, record 4 is taken out and settled as removed, while 5 is settled as
// not removed and its held edits go out.
void SetupConfigureDialog::removalsRead(QString const &resource, QSet<int> const &held, quint64 departedAt)
{
    // The keys are collected first because removalSettled takes entries out of m_removals and may
    // start a device's removal, which adds one; either would upset an iteration over the hash.
    // Removals marked unread still count as rereading, so a later successful read settles them as
    // well.
    QStringList keys;
    for (auto it = m_removals.cbegin(); it != m_removals.cend(); ++it)
        if (it->rereading && it->resource == resource && it->unknownAt <= departedAt)
            keys << it.key();
    for (QString const &key : qAsConst(keys)) {
        int const id = m_removals.value(key).id;
        bool const gone = !held.contains(id);
        // Taken out before settling. For a confirmed DELETE the acknowledgement has done this
        // part, but here only the list has shown that the record is gone.
        if (gone)
            removalApply(resource, id);
        removalSettled(key, gone);
    }
}

// The common end of a removal, whatever its outcome. The last argument of unhold is true when the
// record stays, which lets its waiting PUTs go; for a removed record they are dropped.
void SetupConfigureDialog::removalSettled(QString const &key, bool removed)
{
    Removal const removal = m_removals.take(key);
    m_sender->unhold(SetupRemoval::putKey(removal.resource, removal.id), !removed);
    // The gateway has left the sensor network: now its device goes.
    int const device = m_deviceAfterGateway.take(key);
    // take() gives 0 for a key without a following device, hence the test for more than 0. The
    // pairing is gone after this call even when the gateway stayed, so a later removal of the
    // gateway alone does not reach for the device.
    if (removed && device > 0 && m_setupDevices->setupDeviceWithId(device))
        sendRemove("SetupDevices", device, true);
    removalPageUpdate();
}

void SetupConfigureDialog::removalAcknowledged(QString const &resource, QXmlStreamAttributes const &attributes)
{
    // A refusal in the acknowledgement removes nothing; its ending tells it.
    if (SetupReplyFrame::intAttribute(attributes, QLatin1String("Error")) != 0)
        return;
    removalApply(resource, SetupReplyFrame::intAttribute(attributes, QLatin1String("Id")));
}

// Disables the pages while the record of the current item is being removed, and enables them again
// otherwise. It has to run after each change to m_removals that may concern the shown item.
void SetupConfigureDialog::removalPageUpdate()
{
    QTreeWidgetItem *current = m_treeWidget->currentItem();
    SetupTreeEntry const *entry = current ? treeWidgetEntry(current) : nullptr;
    // Stays false when there is no current item or the item has no entry, so the pages are then
    // enabled.
    bool out = false;
    if (entry) {
        m_treeIndex->withLists(entry->kind, [&](auto const &lists) {
            auto const *record = lists.recordOf(current, *entry);
            out = record && removalOut(kindResource(entry->kind), record->Id);
        });
        // A link's page edits its setup device too.
        out = out || removalOut(QStringLiteral("SetupDevices"), entry->setupDeviceId);
    }
    // The state depends on the current item alone, so the three pages are set alike.
    for (QWidget *page : {m_deviceWidget, m_plantWidget, m_modelWidget})
        page->setEnabled(!out);
    if (m_deviceWidget->isHidden())
        return;
    // The buttons of the lists act on the row clicked last.
    if (QTreeWidgetItem *row = m_deviceTransformationsTreeWidget->topLevelItem(m_deviceTransformationsRow))
        deviceTransformationsItemClicked(row);
    // topLevelItem gives null for a row outside the list, and the buttons are then left as they
    // are.
    if (QTreeWidgetItem *row = m_deviceChannelsTreeWidget->topLevelItem(m_deviceChannelsRow))
        deviceChannelsItemClicked(row);
}

// Leaves the removals still under way to the sender when the dialog goes. Those already waiting
// for a list read are ended here and their held edits dropped, because no dialog will be there to
// judge the list.
void SetupConfigureDialog::removalsHandOver()
{
    // Being read again when the dialog goes: nothing of the record follows.
    for (Removal const &removal : qAsConst(m_removals))
        if (removal.rereading)
            m_sender->unhold(SetupRemoval::putKey(removal.resource, removal.id), false);
    // The handler may run after this dialog is gone, so it holds copies instead of this. The store
    // is held in a QPointer, which turns null if the settings dialog goes first.
    QPointer<SettingsDialog> store(m_settingsDialog);
    SetupRequestSender *sender = m_sender;
    QString const setupParameters = setupParameter();
    QHash<QString, int> const following = m_deviceAfterGateway;
    sender->setReleasedHandler([store, sender, setupParameters, following](SetupRequestSender::Reply const &reply) {
        QString resource;
        int id = -1;
        if (!SetupRemoval::parseKey(reply.key, &resource, &id))
            return;
        SetupRemoval::Ending const ending = SetupRemoval::judge(reply, resource, id);
        // Only a refusal shows that the record is still there, so only then are its edits sent.
        // After an unknown ending they are dropped, as this handler reads no list again. The hold
        // is ended before the store is tested, so it does not outlast a store that is gone.
        sender->unhold(SetupRemoval::putKey(resource, id), ending == SetupRemoval::Ending::Refused);
        if (ending != SetupRemoval::Ending::Confirmed || !store)
            return;
        SetupRemoval::removeFromStore(store, resource, id);
        // The gateway has left the sensor network: its device follows.
        int const device = following.value(reply.key, -1);
        // The same chain as in removalSettled, but built on the store and the sender. The value -1
        // means that no device follows this key.
        if (device >= 0 && store->setupDevices.setupDeviceWithId(device)) {
            QString const devices = QStringLiteral("SetupDevices");
            // Edits of the device wait for its DELETE just as in sendRemove. The request carries a
            // removal key too, so this handler can judge its reply in the same way.
            sender->hold(SetupRemoval::putKey(devices, device));
            sender->sendNewest("DELETE", QStringLiteral("/SetupDevices/") + QString::number(device), setupParameters,
                               QByteArray(), SetupRemoval::key(devices, device));
        }
        emit sender->storeChanged();
    });
}

// For setup device 12 with gateway 3 this sends DELETE /SetupGateways/3 first, and DELETE
// /SetupDevices/12 only once the gateway is gone. A device without a gateway is removed directly.
void SetupConfigureDialog::setupDeviceRemove(SetupDevice *setupDevice)
{
    if (!setupDevice)
        return;
    // A gateway leaves the sensor network first and its device follows once
    // that is confirmed: a part refused or unknown leaves the gateway shown
    // where it was, with its device, to be removed again.
    SetupGateway *gateway = m_setupGateways->setupGatewayWithSetupDeviceId(setupDevice->Id);
    if (!gateway) {
        sendRemove("SetupDevices", setupDevice->Id, true);
        return;
    }
    QString const key = SetupRemoval::key(QStringLiteral("SetupGateways"), gateway->Id);
    // Tested before the insert below: if the gateway alone is already being removed, adding the
    // pairing now would make the device go with it.
    if (m_removals.contains(key) && !m_removals.value(key).unread)
        return;
    // Has to come before setupGatewayRemove, since a DELETE that could not be sent is settled
    // inside that call, and settling takes the pairing out again.
    m_deviceAfterGateway.insert(key, setupDevice->Id);
    setupGatewayRemove(gateway);
}

// Sent without the setup parameter, as in setupModelRemove; the device and link removals here pass
// it.
void SetupConfigureDialog::setupPlantRemove(SetupPlant *setupPlant)
{
    if (setupPlant)
        sendRemove("SetupPlants", setupPlant->Id, false);
}

// The pointer comes from a lookup made after the question and may be null if the record has gone;
// nothing is sent then. The other removers of this group do the same.
void SetupConfigureDialog::setupPlantDeviceRemove(SetupPlantDevice *setupPlantDevice)
{
    if (setupPlantDevice)
        sendRemove("SetupPlantDevices", setupPlantDevice->Id, true);
}

// Called on its own it removes only the link, and the device stays in the setup. The device
// follows only if setupDeviceRemove has entered the pairing first.
void SetupConfigureDialog::setupGatewayRemove(SetupGateway *setupGateway)
{
    if (setupGateway)
        sendRemove("SetupGateways", setupGateway->Id, true);
}

void SetupConfigureDialog::setupGatewaySensorRemove(SetupGatewaySensor *setupGatewaySensor)
{
    if (setupGatewaySensor)
        sendRemove("SetupGatewaySensors", setupGatewaySensor->Id, true);
}

void SetupConfigureDialog::setupNodeRemove(SetupNode *setupNode)
{
    if (setupNode)
        sendRemove("SetupNodes", setupNode->Id, true);
}

void SetupConfigureDialog::setupSensorRemove(SetupSensor *setupSensor)
{
    if (setupSensor)
        sendRemove("SetupSensors", setupSensor->Id, true);
}

void SetupConfigureDialog::setupModelRemove(SetupModel *setupModel)
{
    if (!setupModel)
        return;
    // Leaving or closing its page must not recalculate a model being removed.
    m_setupModelChanged = false;
    sendRemove("SetupModels", setupModel->Id, false);
}

// The link writers: one PUT at a time per link, in edit order (the detach
// field sends one per edit).
template<class Record>
void SetupConfigureDialog::sendLinkPut(char const *resource, Record *link)
{
    // The resource name serves as record key, path and name of the list in the body, so
    // "SetupNodes" is sent to /SetupNodes. A null link sends nothing.
    if (link)
        sendRecordPut(recordKey(resource, link->Id), QLatin1Char('/') + QLatin1String(resource), setupParameter(),
                      SetupReplyFrame::listBody(resource, *link));
}

// The writers below differ only in the resource they name. The record type is deduced from the
// pointer and the name is a plain string, so the compiler does not notice if the two do not match.
void SetupConfigureDialog::setupGatewayUpdate(SetupGateway *setupGateway)
{
    sendLinkPut("SetupGateways", setupGateway);
}

void SetupConfigureDialog::setupGatewaySensorUpdate(SetupGatewaySensor *setupGatewaySensor)
{
    sendLinkPut("SetupGatewaySensors", setupGatewaySensor);
}

void SetupConfigureDialog::setupNodeUpdate(SetupNode *setupNode)
{
    sendLinkPut("SetupNodes", setupNode);
}

void SetupConfigureDialog::setupSensorUpdate(SetupSensor *setupSensor)
{
    sendLinkPut("SetupSensors", setupSensor);
}

// Like the other link writers this only sends: it does not call recordEditing, so keeping old
// values for a restore is not part of it.
void SetupConfigureDialog::setupPlantDeviceUpdate(SetupPlantDevice *setupPlantDevice)
{
    sendLinkPut("SetupPlantDevices", setupPlantDevice);
}
