/*
 * Takes in the service's answers to the setup dialog's writes and brings the stored lists, the
 * tree and the "not saved" marks in line with them. networkReply sorts an answer by the first word
 * of its key: a GET key goes to the reread handlers, and a write with an HTTP status is read
 * through SetupReplyFrame, whose elements reach parseElement, before replyRead closes it. The
 * m_reply fields describe the one answer being read, so they are set before its elements arrive
 * and reset after. An edit is tracked by its record's key in m_putBacks and m_unsavedKeys until a
 * saved answer clears it or a refusal puts it back. Additions of unknown outcome wait in
 * m_additionsInDoubt until a fresh read of their list settles them.
 */
#include "setupconfiguredialog.h"

#include "networkaccess.h"
#include "prompt.h"
#include "servicecall.h"
#include "settingsdialog.h"
#include "setupchainprogress.h"
#include "setupremoval.h"
#include "setupreplyframe.h"
#include "setuprequestsender.h"
#include "setuptreeindex.h"

#include <QBuffer>
#include <QLabel>
#include <QDebug>
#include <QNetworkReply>
#include <QPointer>
#include <QTreeWidgetItem>

namespace {

// An absent or non-numeric value counts as 0.
int intAttribute(QXmlStreamAttributes const &attributes, QString const &name)
{
    return attributes.value(name).toString().toInt();
}

// A missing value, or one in another layout such as a "T" between date and time, gives an invalid
// QDateTime and no error. The text carries no zone, so Qt takes it as local time.
QDateTime dateTimeAttribute(QXmlStreamAttributes const &attributes, QString const &name)
{
    return QDateTime::fromString(attributes.value(name).toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

}

QString SetupConfigureDialog::stream()
{
    return QString();
}

// Records are handled from their start tags or read as owned children, so nothing is left to do
// when an element closes.
bool SetupConfigureDialog::parseEndElement(QString, QXmlStreamAttributes)
{
    return true;
}

// The reply itself is left untouched: the errors are logged, not ignored, so Qt's own handling of
// them stands.
void SetupConfigureDialog::sslErrors(QNetworkReply *, QList<QSslError> const &errors)
{
    NetworkAccess::logSslErrors("SetupConfigureDialog", errors);
}

// Entry point for each finished request. A key reads "<verb> <resource> ...", and the verb decides
// the path; an empty key, as replayed bodies have, matches no verb and goes straight to the read.
// A failed PUT is marked first because the early returns below would otherwise skip the mark.
void SetupConfigureDialog::networkReply(SetupRequestSender::Reply const &reply)
{
    // The newest write of a record did not reach the service: the edit is
    // kept here, marked, and goes with the next edit of the record.
    if (reply.outcome == ServiceOutcome::Failed && reply.newest && reply.key.startsWith(QLatin1String("PUT "))) {
        qDebug().noquote() << "SetupConfigureDialog::networkReply - not saved:" << reply.message;
        m_unsavedKeys.insert(reply.key);
        unsavedMarkersUpdate();
    }
    if (reply.key.startsWith(QLatin1String("GET "))) {
        // A list read again after an unconfirmed addition or removal.
        if (reply.key.endsWith(QLatin1String(" added")))
            addReread(reply);
        else
            removalReread(reply);
        // Rereads end here so that they never touch the m_reply fields, which belong to answers to
        // writes.
        return;
    }
    bool const adding = reply.key.startsWith(QLatin1String("POST "));
    bool const removing = reply.key.startsWith(QLatin1String("DELETE "));
    // Without a status there is no body worth reading. A PUT needs nothing more, having been
    // marked above if it was the newest; an addition or a removal may or may not have been done,
    // so each goes on to its own follow-up.
    if (!reply.hasStatus) {
        qDebug() << "SetupConfigureDialog::networkReply - could not get HTTP status code";
        if (adding)
            addUnconfirmed(reply);
        if (removing)
            removalEnded(reply);
        return;
    }
    // Set before the read starts, since elements may be handled, and the read may even end, before
    // readReply returns. replyPut and postRefused look at these fields to tell which write they
    // are answering.
    m_replyKey = reply.key;
    m_replyNewest = reply.newest;
    m_replyAnswered = false;
    m_replyErrorShown = false;
    // The reply is captured by value because a large body can be finished after networkReply has
    // returned, when the caller's reference is no longer valid.
    m_replyRead = SetupReplyFrame::readReply(this, m_sender, reply.body, "SetupConfigureDialog", this,
                                             [this, reply](bool) {
                                                 m_replyRead = nullptr;
                                                 replyRead(reply);
                                             });
    // Still set means the read goes on in later steps, so a copy of the reply is kept beside it
    // for as long as it is pending.
    if (m_replyRead)
        m_replyReadReply = reply;
}

// Closes an answer once its body has been read. It acts on what the elements did not settle:
// m_replyAnswered says a record spoke for the write, m_replyErrorShown that an error was already
// told.
void SetupConfigureDialog::replyRead(SetupRequestSender::Reply const &reply)
{
    bool const adding = reply.key.startsWith(QLatin1String("POST "));
    bool const removing = reply.key.startsWith(QLatin1String("DELETE "));
    // Refused with an Error element or a status alone, no record saying so:
    // the same refusal as an Error attribute on the record; an overtaken
    // one is left to the answer of the newer write.
    if (reply.outcome == ServiceOutcome::Refused && reply.key.startsWith(QLatin1String("PUT ")) && !m_replyAnswered
        && reply.newest)
        putRefused(reply.key, false);
    // An addition that neither came back nor was refused with a message:
    // refused, or not known to be done.
    if (adding && !m_replyAnswered && !m_replyErrorShown && reply.outcome != ServiceOutcome::Answered) {
        // A refusal is final, so telling it is enough. Any other outcome leaves open whether the
        // service added the record, which calls for reading the list again.
        if (reply.outcome == ServiceOutcome::Refused)
            addBroken(SetupChainBreak::Why::Refused);
        else
            addUnconfirmed(reply);
    }
    // Called for every outcome of a removal, unlike the addition above, since the removal has to
    // be closed whether or not it worked.
    if (removing)
        removalEnded(reply);
    // Reset last, because the refusal handling above still reads these fields. An empty key
    // together with m_replyNewest true is the resting state, in which records handled outside a
    // keyed answer count as the newest.
    m_replyKey.clear();
    m_replyNewest = true;
    m_replyErrorShown = false;
}

// For example, resource "SetupNodes" and Id 12 give "PUT SetupNodes 12". recordInWords takes the
// key apart again by its blanks, so a resource name must not contain one.
QString SetupConfigureDialog::recordKey(char const *resource, int id)
{
    return QStringLiteral("PUT %1 %2").arg(QLatin1String(resource)).arg(id);
}

// The key has to be the one recordKey builds: the answer is matched to the record's put-back and
// unsaved mark through it.
void SetupConfigureDialog::sendRecordPut(QString const &key, QString const &path, QString const &parameters,
                                         QByteArray const &body)
{
    QString const label = tr("Change of %1 in setup \"%2\"").arg(recordInWords(key), m_setup ? m_setup->Name : QString());
    m_sender->sendNewest("PUT", path, parameters, body, key, label);
}

// Turns a record key into words for messages. "PUT SetupNodes 12" gives resource "SetupNodes" and
// Id 12; if that node shows a setup device named "Pump", the result is: the node "Pump". A record
// no longer held still gets its kind, without a name.
QString SetupConfigureDialog::recordInWords(QString const &key) const
{
    QString const resource = key.section(QLatin1Char(' '), 1, 1);
    int const id = key.section(QLatin1Char(' '), 2, 2).toInt();
    // The record as the tree shows it: its kind and the name it goes by in
    // this setup.
    auto named = [](char const *kind, QString const &name) {
        return name.isEmpty() ? QStringLiteral("the %1").arg(QLatin1String(kind))
                              : QStringLiteral("the %1 \"%2\"").arg(QLatin1String(kind), name);
    };
    QString const &kind = resource;
    // The Id here is that of the device, not of its link to the setup, so the link is looked up by
    // setup and device together. Without a link the serial number stands in for the name.
    if (kind == QLatin1String("Devices")) {
        if (SetupDevice *link = m_setupDevices->setupDeviceWithSetupIdAndDeviceId(m_setup->Id, id))
            return named("device", link->Name);
        Device *device = m_devices->deviceWithId(id);
        return named("device", device ? device->SerialNumber : QString());
    }
    if (kind == QLatin1String("SetupDevices")) {
        SetupDevice *link = m_setupDevices->setupDeviceWithId(id);
        return named("device", link ? link->Name : QString());
    }
    // As with Devices, the Id names the plant itself, and the name shown is the one its link
    // carries in this setup.
    if (kind == QLatin1String("Plants")) {
        SetupPlant *link = m_setupPlants->setupPlantWithSetupIdAndPlantId(m_setup->Id, id);
        return named("plant", link ? link->Name : QString());
    }
    if (kind == QLatin1String("SetupPlants")) {
        SetupPlant *link = m_setupPlants->setupPlantWithId(id);
        return named("plant", link ? link->Name : QString());
    }
    if (kind == QLatin1String("SetupModels")) {
        SetupModel *model = m_setupModels->setupModelWithId(id);
        return named("model", model ? model->Name : QString());
    }
    // The links go by the name of the setup device they show.
    char const *linkKind = nullptr;
    // Stays null when the link or its setup device is not held; the kind is then told without a
    // name.
    SetupDevice const *shown = nullptr;
    // Generic because the five link types share no base this relies on, just a SetupDeviceId
    // field. It notes the kind even for a null record, so a link that is gone is still called by
    // its kind.
    auto link = [&](char const *name, auto const *record) {
        linkKind = name;
        shown = record ? m_setupDevices->setupDeviceWithId(record->SetupDeviceId) : nullptr;
    };
    if (kind == QLatin1String("SetupPlantDevices"))
        link("plant device", m_setupPlantDevices->setupPlantDeviceWithId(id));
    else if (kind == QLatin1String("SetupGateways"))
        link("gateway", m_setupGateways->setupGatewayWithId(id));
    else if (kind == QLatin1String("SetupGatewaySensors"))
        link("gateway sensor", m_setupGatewaySensors->setupGatewaySensorWithId(id));
    else if (kind == QLatin1String("SetupNodes"))
        link("node", m_setupNodes->setupNodeWithId(id));
    else if (kind == QLatin1String("SetupSensors"))
        link("sensor", m_setupSensors->setupSensorWithId(id));
    // linkKind is set exactly when one of the five link resources matched, so a null here means
    // the key names something else.
    if (linkKind)
        return named(linkKind, shown ? shown->Name : QString());
    if (kind == QLatin1String("CombinedDeviceChannels")) {
        CombinedDeviceChannel *channel = m_combinedDeviceChannels->combinedDeviceChannelWithId(id);
        return named("combined channel", channel ? channel->Name : QString());
    }
    if (kind == QLatin1String("DeviceTransformations")) {
        DeviceTransformation *transformation = m_deviceTransformations->deviceTransformationWithId(id);
        return named("derived channel", transformation ? transformation->Name : QString());
    }
    return QStringLiteral("a record of this setup");
}

// Settles one record of a PUT answer and tells the caller whether its returned values may be taken
// over. Saved clears the put-back and the mark; Refused has already reported and, where due,
// restored the old value; Overtaken leaves both for a newer write.
SetupConfigureDialog::PutAnswer SetupConfigureDialog::replyPut(char const *resource,
                                                              QXmlStreamAttributes const &attributes)
{
    int const id = intAttribute(attributes, QStringLiteral("Id"));
    QString const key = recordKey(resource, id);
    // Set for a refusal or an overtaken answer too: the record has spoken, so replyRead must not
    // report a refusal for it a second time.
    if (key == m_replyKey)
        m_replyAnswered = true;
    // Replayed bodies carry no key: they count as the newest.
    bool const overtaken = !m_replyKey.isEmpty() && (m_replyKey != key || !m_replyNewest);
    // A record other than the one written also counts as overtaken: with m_replyKey "PUT
    // SetupNodes 12", a returned node 13 clears nothing, since an edit of 13 may still be waiting
    // for its own answer.
    if (intAttribute(attributes, QStringLiteral("Error")) != 0) {
        // A newer write of the record is on its way: its own answer tells
        // what the service holds.
        if (putOvertaken(key))
            return PutAnswer::Overtaken;
        // The flag can still be true here, for a refused record other than the one written with no
        // write of its own under way. It is then reported, but its edit is not put back.
        putRefused(key, overtaken);
        return PutAnswer::Refused;
    }
    // The newer write still needs the put-back and the mark, so neither is cleared.
    if (overtaken)
        return PutAnswer::Overtaken;
    // What the store holds is now what the service holds, so the old put-back would restore a
    // stale value. Removing it lets recordEditing accept a fresh one at the next edit.
    m_putBacks.remove(key);
    if (m_unsavedKeys.remove(key))
        unsavedMarkersUpdate();
    return PutAnswer::Saved;
}

// Tells whether a newer write of this record will bring its own answer. For the key being answered
// the reply says so itself; for another record the sender is asked whether it is still busy with
// that key.
bool SetupConfigureDialog::putOvertaken(QString const &key) const
{
    if (m_replyKey.isEmpty())
        return false;
    return key == m_replyKey ? !m_replyNewest : m_sender->busy(key);
}

// Keeps the first put-back since the last save and ignores later ones. With 5 saved and edits to 7
// and then 9, the one kept goes back to 5; replacing it would go back to 7, which the service
// never confirmed.
void SetupConfigureDialog::recordEditing(QString const &key, std::function<void()> const &putBack)
{
    if (!m_putBacks.contains(key))
        m_putBacks.insert(key, putBack);
}

void SetupConfigureDialog::putRefused(QString const &key, bool overtaken)
{
    // An edit the store took at once goes back to what was last saved, so
    // nothing else takes the refused value for the service's. An answer to
    // an edit overtaken by a later one leaves that one standing.
    if (!overtaken) {
        // Taken out before it runs, so it is used once and the next edit can register a new one.
        // With none registered, take() gives an empty function, which the test below skips.
        std::function<void()> const putBack = m_putBacks.take(key);
        if (putBack) {
            putBack();
            pageRefill();
        }
    }
    reportNotSaved(key, QStringLiteral("The service did not store the change of %1; it is shown as last saved.")
                            .arg(recordInWords(key)));
}

// Refills the one page on show from the store. isHidden() asks for the page's own state, so the
// right page is found even while the dialog itself is not visible, when isVisible() would be false
// for all of them.
void SetupConfigureDialog::pageRefill()
{
    if (!m_deviceWidget->isHidden()) {
        deviceUpdateGui(setupDeviceForCurrentTreeWidgetItem());
        deviceDetachedUpdateGui();
    } else if (!m_plantWidget->isHidden()) {
        setupPlantUpdateGui(currentSetupPlant());
    } else if (!m_modelWidget->isHidden()) {
        setupModelUpdateGui(currentSetupModel());
    }
}

// The mark is set on each call, the box shown at most once for a key in m_reportedKeys. When an
// Error element already told the refusal, the key is not entered, so a later refusal of the same
// record can still be told.
void SetupConfigureDialog::reportNotSaved(QString const &key, QString const &text)
{
    m_unsavedKeys.insert(key);
    unsavedMarkersUpdate();
    // An Error element of the same answer has told it already.
    if (m_reportedKeys.contains(key) || m_replyErrorShown)
        return;
    // Entered before the box opens, so another refusal of the same record handled while the box is
    // up does not open a second one.
    m_reportedKeys.insert(key);
    Prompt::critical(this, QStringLiteral("Change not saved"), text);
}

// Takes over the values the service sent back for a record already held; an Id not in the list is
// passed by. The copy starts from the stored record, so whatever the read does not set keeps its
// stored value.
template<class List>
void SetupConfigureDialog::replyReread(List *list, QString const &element, QXmlStreamAttributes const &attributes,
                                       std::function<void(int)> const &refill)
{
    int const id = intAttribute(attributes, QStringLiteral("Id"));
    auto *stored = list->withId(id);
    if (!stored)
        return;
    // Read into a copy first (in the steps of a large answer's read): a
    // record cut off in the reply changes nothing.
    using Record = std::remove_reference_t<decltype(*stored)>;
    parseOwnedChild(std::make_unique<Record>(*stored), element,
                    [list, id, refill](std::unique_ptr<Record> copy, bool whole) {
                        // Looked up again by Id, because the read may end later and the record may
                        // have left the list by then. Assigning into the held record keeps its
                        // address, so pointers to it in the tree and its index stay good.
                        Record *held = whole ? list->withId(id) : nullptr;
                        if (!held)
                            return;
                        *held = *copy;
                        refill(id);
                    });
}

// Ties a label to the record keys whose values it stands for; it is marked while at least one of
// them is unsaved. Calling it again for the same label replaces its earlier keys.
void SetupConfigureDialog::showUnsaved(QLabel *label, QStringList const &keys)
{
    // A label shown again with its mark keeps its own text.
    QString text = label->text();
    // With "Name" held and "Name (not saved)" on the label, the text goes back to "Name".
    // Otherwise the marked text would become the label's own and the mark would never come off.
    auto const held = m_unsavedLabels.constFind(label);
    if (held != m_unsavedLabels.constEnd() && text == held->first + QStringLiteral(" (not saved)"))
        text = held->first;
    m_unsavedLabels.insert(label, qMakePair(text, keys));
    unsavedMarkersUpdate();
}

// Rebuilds the marks of all registered labels from m_unsavedKeys, so it must run after each change
// of that set. The labels are written through their pointers and so have to be alive while they
// are registered. Unmarking clears the whole style sheet, so a registered label cannot keep one of
// its own.
void SetupConfigureDialog::unsavedMarkersUpdate()
{
    for (auto it = m_unsavedLabels.constBegin(); it != m_unsavedLabels.constEnd(); ++it) {
        bool unsaved = false;
        for (QString const &key : it.value().second)
            unsaved = unsaved || m_unsavedKeys.contains(key);
        it.key()->setText(unsaved ? it.value().first + QStringLiteral(" (not saved)") : it.value().first);
        it.key()->setStyleSheet(unsaved ? QStringLiteral("color: red;") : QString());
    }
}

// Replays stored bodies through the sender as if they had just arrived. Without hasStatus,
// networkReply would drop them before reading; with no key, their records count as the newest.
void SetupConfigureDialog::parseReplies(QList<QByteArray> const &bodies)
{
    for (QByteArray const &body : bodies) {
        SetupRequestSender::Reply reply;
        reply.hasStatus = true;
        reply.body = body;
        m_sender->deliver(reply);
    }
}

void SetupConfigureDialog::addBroken(SetupChainBreak::Why why)
{
    Prompt::critical(this, QStringLiteral("Error adding to the setup"),
                     SetupChainBreak::text(why, QString(), QStringLiteral("Nothing was added to the setup."),
                                           QStringLiteral("The service may have added it all the same; it shows "
                                                          "there when the setup is loaded again.")));
}

// Names an addition for messages: in "POST SetupNodes 4 17" the parent gateway is 4 and the setup
// device 17, while "POST SetupGateways 17" has no parent.
QString SetupConfigureDialog::additionInWords(QString const &key) const
{
    // "POST <resource> [<parent Id>] <setup device Id>", as the link senders key them.
    QStringList const parts = key.split(QLatin1Char(' '));
    QString const resource = parts.value(1);
    // The last word is a setup device Id only when something follows the resource; a key of two
    // words would otherwise have its resource read as an Id.
    SetupDevice const *setupDevice = parts.size() > 2 ? m_setupDevices->setupDeviceWithId(parts.last().toInt()) : nullptr;
    QString const device = setupDevice ? QStringLiteral("\"%1\"").arg(setupDevice->Name) : QString();
    if (resource == QLatin1String("SetupPlantDevices")) {
        SetupPlant const *plant = m_setupPlants->setupPlantWithId(parts.value(2).toInt());
        return QStringLiteral("the device %1 to the plant \"%2\"").arg(device, plant ? plant->Name : QString());
    }
    if (resource == QLatin1String("SetupGateways"))
        return QStringLiteral("the gateway %1").arg(device);
    if (resource == QLatin1String("SetupNodes"))
        return QStringLiteral("the node %1").arg(device);
    if (resource == QLatin1String("SetupGatewaySensors") || resource == QLatin1String("SetupSensors"))
        return QStringLiteral("the sensor %1").arg(device);
    if (resource == QLatin1String("CombinedDeviceChannels"))
        return QStringLiteral("a combined device channel");
    return QStringLiteral("a derived channel");
}

// Handles an addition whose outcome is unknown: it tells the user, notes the addition as in doubt
// and reads its list again. addReread picks up that answer and settles the doubt.
void SetupConfigureDialog::addUnconfirmed(SetupRequestSender::Reply const &reply)
{
    QString const resource = reply.key.section(QLatin1Char(' '), 1, 1);
    Prompt::warning(this, ServiceCall::unconfirmedTitle(ServiceCall::Write::Add),
                    ServiceCall::unconfirmedText(ServiceCall::Write::Add, additionInWords(reply.key), reply.message));
    // Nothing of it is sent again until the read has shown it.
    Addition &doubt = m_additionsInDoubt[reply.key];
    // The entry may exist already and hold a body in its again field. Just these three fields are
    // set, so that body survives.
    doubt.resource = resource;
    // Compared with a read's departure: an addition in doubt since 7 is settled by a read that
    // left at 7 or later, not by one that left at 6, which may have missed it.
    doubt.unknownAt = m_settingsDialog->writeLedger.now();
    doubt.unread = false;
    // The list it goes into, read again: what the service holds is shown.
    // Combined channels are read whole, as the store loads them.
    bool const catalogue = resource == QLatin1String("CombinedDeviceChannels");
    // The ending " added" is what makes networkReply pass this answer to addReread and not to
    // removalReread.
    m_sender->send("GET", QLatin1Char('/') + resource, catalogue ? QString() : setupParameter(), QByteArray(),
                   QStringLiteral("GET ") + resource + QStringLiteral(" added"));
}

// Takes the list read again after an unconfirmed addition. The keys it can speak for are gathered
// now, before the read, so that doubts arising while a large list is being read are not settled by
// it.
void SetupConfigureDialog::addReread(SetupRequestSender::Reply const &reply)
{
    QString const resource = reply.key.section(QLatin1Char(' '), 1, 1);
    // The additions this read tells about: those whose ending came before
    // it left.
    QStringList told;
    for (auto it = m_additionsInDoubt.cbegin(); it != m_additionsInDoubt.cend(); ++it)
        if (it->resource == resource && it->unknownAt <= reply.departedAt)
            told << it.key();
    // The store reads the list as it does when it loads the setup: links
    // held are brought up to date and new ones added.
    // Edits sent since the read left keep what the user typed.
    if (!reply.hasStatus || reply.outcome != ServiceOutcome::Answered) {
        // Nothing usable came back, so the doubts stay open and the failure is told.
        addRereadEnded(reply, told, false);
        return;
    }
    // A large list is read between the window's events: what follows waits.
    QPointer<SetupConfigureDialog> const self(this);
    // The callback may run after this dialog is gone, hence the guarded pointer in place of a
    // plain this.
    m_settingsDialog->readReply(reply.body, reply.departedAt, [self, reply, told](bool read) {
        if (self)
            self->addRereadEnded(reply, told, read);
    });
}

// Closes such a reread. On failure the additions stay in doubt and are told once; on success
// removals, tree and page are brought up to date before the doubts are dropped.
void SetupConfigureDialog::addRereadEnded(SetupRequestSender::Reply const &reply, QStringList const &told, bool read)
{
    QString const resource = reply.key.section(QLatin1Char(' '), 1, 1);
    if (!read) {
        qDebug().noquote() << "SetupConfigureDialog::networkReply - not read again:" << resource << reply.message;
        // Shown as before; the box before promised a read, so its failure is
        // told, once for the additions it leaves in doubt.
        QStringList names;
        for (QString const &key : qAsConst(told)) {
            // Settled by another read meanwhile: nothing to tell of it.
            auto const doubt = m_additionsInDoubt.find(key);
            if (doubt == m_additionsInDoubt.end() || doubt->unread)
                continue;
            // The entry stays in the table, so the addition is still held back; the flag keeps a
            // further failed read from telling it again.
            doubt->unread = true;
            names << additionInWords(key);
        }
        if (names.isEmpty())
            return;
        QString text = tr("The %1 of the setup could not be read again, so they are shown as they were read before. "
                          "Nothing is added again for %2 until a read shows whether the service holds it.")
                           .arg(listInWords(resource), names.join(QStringLiteral(", ")));
        if (!reply.message.isEmpty())
            text += QLatin1String("\n\n") + reply.message;
        Prompt::warning(this, tr("Not read again"), text);
        return;
    }
    // It also tells what became of removals not known to be done.
    idsRead(reply, resource, [this, reply, resource, told](bool whole, QSet<int> const &held) {
        // A list that was cut off lacks the Ids after the cut, and records still held by the
        // service would pass for removed ones.
        if (whole)
            removalsRead(resource, held, reply.departedAt);
        treeWidgetUpdateKeepingView();
        pageRefill();
        // Settled: an addition asked for again meanwhile goes now when the
        // service turned out not to hold it.
        for (QString const &key : told) {
            // If another read settled this key meanwhile, take() gives an empty Addition, whose
            // empty body sends nothing.
            Addition const doubt = m_additionsInDoubt.take(key);
            // The store was just brought up to date, so a link found there means the first attempt
            // worked after all, and sending again would ask for a second one.
            if (!doubt.again.isEmpty() && !linkHeld(key))
                send("POST", QLatin1Char('/') + resource, setupParameter(), doubt.again, key);
        }
    });
}

// Tells whether the store holds the link an addition key asks for, matching parent and setup
// device since the new link's own Id is unknown.
bool SetupConfigureDialog::linkHeld(QString const &key)
{
    // "POST <resource> [<parent Id>] <setup device Id>"
    QStringList const parts = key.split(QLatin1Char(' '));
    QString const resource = parts.value(1);
    int const setupDevice = parts.value(parts.size() - 1).toInt();
    // "POST SetupNodes 4 17" has four words, giving parent 4 and setup device 17. "POST
    // SetupGateways 17" has three, so the parent is -1 and is not used for gateways.
    int const parent = parts.size() > 3 ? parts.value(2).toInt() : -1;
    if (resource == QLatin1String("SetupPlantDevices"))
        return m_setupPlantDevices->setupPlantDeviceWithSetupPlantIdAndSetupDeviceId(parent, setupDevice);
    if (resource == QLatin1String("SetupGateways"))
        return m_setupGateways->setupGatewayWithSetupDeviceId(setupDevice);
    if (resource == QLatin1String("SetupNodes"))
        return m_setupNodes->setupNodeWithSetupDeviceIdAndSetupGatewayId(setupDevice, parent);
    if (resource == QLatin1String("SetupGatewaySensors"))
        return m_setupGatewaySensors->setupGatewaySensorWithSetupDeviceIdAndSetupGatewayId(setupDevice, parent);
    if (resource == QLatin1String("SetupSensors"))
        return m_setupSensors->setupSensorWithSetupDeviceIdAndSetupNodeId(setupDevice, parent);
    // Other resources, such as combined channels, are not looked up here, so an addition of one
    // asked for again is sent again.
    return false;
}

// A record's element has the same name in answers to additions, changes and removals; the wrapper
// open around it, such as SetupNodesPost or SetupNodesPut, tells which one it is.
bool SetupConfigureDialog::wrapperOpen(QString const &wrapper) const
{
    return onPath(wrapper);
}

// Returns true when the record was refused and has been dealt with, so the caller must not add it.
// An absent or zero Error attribute means it was stored.
bool SetupConfigureDialog::postRefused(QString const &element, QXmlStreamAttributes const &attributes)
{
    if (intAttribute(attributes, QStringLiteral("Error")) == 0)
        return false;
    // The record the service sends back with a refusal is not stored: it
    // is skipped whole, and the refusal told once.
    passOver(element);
    // Keeps replyRead from handling the same addition again as refused or unconfirmed.
    m_replyAnswered = true;
    if (!m_replyErrorShown)
        addBroken(SetupChainBreak::Why::Refused);
    return true;
}

// Adds the link the service returned, once its record has been read whole. The index is passed as
// a pointer to member and resolved when the read ends, so the tree index in use at that moment is
// the one updated.
template<class List, class Record, class Index, class Insert>
void SetupConfigureDialog::replyLinkAdded(List *list, Index SetupConfigureTreeIndex::*idIndex, QString const &element,
                                          QXmlStreamAttributes const &attributes, Insert insert)
{
    if (postRefused(element, attributes))
        return;
    // Read in the steps of a large answer's read: one record may be as
    // large as a list.
    parseOwnedChild(std::make_unique<Record>(), element,
                    [this, list, idIndex, element, insert](std::unique_ptr<Record> record, bool whole) {
                        // Cut off inside the record: nothing is added.
                        if (whole)
                            linkAdded(list, ((*m_treeIndex).*idIndex), element, *record, insert);
                    });
}

// Puts a new link into store, Id index and tree, in that order: insert and the item lookup after
// it work on the stored record, not on the one that was read. The ledger entry goes by list name,
// made by adding an "s": "SetupNode" becomes "SetupNodes".
template<class List, class Record, class Index, class Insert>
void SetupConfigureDialog::linkAdded(List *list, Index &idIndex, QString const &element, Record const &record,
                                     Insert const &insert)
{
    Record *stored = list->add(record);
    idIndex.added(stored);
    // A read of the store that left before the addition keeps it.
    m_settingsDialog->writeLedger.written(element + QLatin1Char('s'), stored->Id);
    m_replyAnswered = true;
    // Only the new link's items go in; selection and open branches stay.
    insert(stored);
    // There may be no item, for instance when no item of the parent is in the tree. The link is
    // stored all the same; just the selection step is left out.
    QTreeWidgetItem *item = treeWidgetItemOf(stored);
    if (!item)
        return;
    // The parent becomes the current item, not the new link, and is opened so that the link can be
    // seen. A top-level item has no parent and leaves the selection alone.
    if (QTreeWidgetItem *parent = item->parent()) {
        m_treeWidget->setCurrentItem(parent);
        parent->setExpanded(true);
    }
}

// Takes over the dates the service returned for a changed link. replyPut comes first in the test
// below, so the put-back and the mark are settled even if the link is no longer held.
template<class List, class Record>
void SetupConfigureDialog::replyLinkDates(List *list, char const *resource, QXmlStreamAttributes const &attributes)
{
    int const id = intAttribute(attributes, QStringLiteral("Id"));
    QString const key = recordKey(resource, id);
    Record *link = list->withId(id);
    // A refusal has put the dates back and shown them.
    if (replyPut(resource, attributes) != PutAnswer::Saved || !link)
        return;
    link->AttachedDateTime = dateTimeAttribute(attributes, QStringLiteral("AttachedDateTime"));
    link->DetachedDateTime = dateTimeAttribute(attributes, QStringLiteral("DetachedDateTime"));
    // One link can have several items, since it is shown below each record that carries its
    // parent's Id.
    for (QTreeWidgetItem *item : treeWidgetItemsOf(link)) {
        treeWidgetItemUpdateDateTimeRange(item, link->AttachedDateTime, link->DetachedDateTime);
        if (item == m_treeWidget->currentItem())
            deviceDetachedUpdateGui();
    }
}

// Removes a record and its items. The order matters: items are found through the records, so they
// go first, and the indexes are told afterwards with the list's former size. An Id the index does
// not know changes nothing, so a removal may be applied twice.
template<class List, class Index, class Forget>
void SetupConfigureDialog::replyRemoved(List *list, Index &idIndex, int id, Forget forgetGroup)
{
    if (!idIndex.withId(id))
        return;
    // Every record of the Id leaves the list, so the item of each goes.
    auto const gone = list->filtered([id](auto const &r) { return r.Id == id; });
    for (auto *record : gone)
        for (QTreeWidgetItem *item : treeWidgetItemsOf(record))
            if (treeWidgetEntry(item))  // not gone with an item above it
                treeWidgetRemoveItem(item);
    int const before = list->size();
    list->remove(id);
    idIndex.removed(id, before);
    // The list has let go of these records by now, so forgetGroup should use the pointers to tell
    // records apart and not count on reading their fields.
    for (auto *record : gone)
        forgetGroup(record, before);
}

// Removes a setup device with its own items and the items of links that show it. The link records
// themselves stay in their lists here; what goes is their place in the tree.
void SetupConfigureDialog::replySetupDeviceRemoved(int id)
{
    SetupConfigureTreeIndex &index = *m_treeIndex;
    SetupDevice *setupDevice = index.setupDevices.withId(id);
    if (!setupDevice)
        return;
    for (SetupDevice *record : index.setupDevices.allWithId(id)) {
        QTreeWidgetItem *item = treeWidgetItemOf(record);
        if (!item)
            continue;
        // Fetched before the removal, since the item can no longer be asked for its parent
        // afterwards.
        QTreeWidgetItem *categoryItem = item->parent();
        treeWidgetRemoveItem(item);
        // A category that lost its last device goes too, but the top devices item stays even when
        // empty.
        if (categoryItem && categoryItem != m_devicesTreeWidgetItem && categoryItem->childCount() == 0)
            treeWidgetRemoveItem(categoryItem);
    }
    // Its links would name a setup device the store no longer holds; a
    // gateway's or node's item takes the items below it along.
    for (QTreeWidgetItem *item : index.linkItemsBySetupDevice.values(id))
        if (treeWidgetEntry(item))
            treeWidgetRemoveItem(item);
    // The index needs the size from before the removal, so it is taken ahead of remove().
    int const before = m_setupDevices->size();
    m_setupDevices->remove(id);
    index.setupDevices.removed(id, before);
}

// Carries out a removal in store and tree for the named resource; a name not listed here is
// ignored. The resource is the plural list name, as in the request path, not the element name.
void SetupConfigureDialog::removalApply(QString const &resource, int id)
{
    SetupConfigureTreeIndex &index = *m_treeIndex;
    // Removals from lists that are also indexed by parent tell that index.
    auto noGroup = [](void const *, int) {};
    // The returned function refers to the group index without owning it. That is fine because
    // replyRemoved uses it before returning and does not keep it.
    auto group = [](auto &groupIndex) {
        return [&groupIndex](auto const *record, int before) { groupIndex.removed(record, before); };
    };
    if (resource == QLatin1String("SetupDevices")) {
        replySetupDeviceRemoved(id);
    } else if (resource == QLatin1String("SetupGateways")) {
        replyRemoved(m_setupGateways, index.setupGateways, id, noGroup);
    } else if (resource == QLatin1String("SetupGatewaySensors")) {
        replyRemoved(m_setupGatewaySensors, index.setupGatewaySensors, id, group(index.gatewaySensorsByGateway));
    } else if (resource == QLatin1String("SetupNodes")) {
        replyRemoved(m_setupNodes, index.setupNodes, id, group(index.nodesByGateway));
    } else if (resource == QLatin1String("SetupSensors")) {
        replyRemoved(m_setupSensors, index.setupSensors, id, group(index.sensorsByNode));
    } else if (resource == QLatin1String("SetupPlants")) {
        replyRemoved(m_setupPlants, index.setupPlants, id, noGroup);
    } else if (resource == QLatin1String("SetupPlantDevices")) {
        replyRemoved(m_setupPlantDevices, index.setupPlantDevices, id, group(index.plantDevicesByPlant));
    } else if (resource == QLatin1String("SetupModels")) {
        replyRemoved(m_setupModels, index.setupModels, id, noGroup);
    } else if (resource == QLatin1String("CombinedDeviceChannels")) {
        // Channels are not removed through the tree index like the links, so the store is changed
        // directly and the channel list refilled if a device is selected.
        m_combinedDeviceChannels->remove(id);
        SetupDevice *setupDevice = nullptr;
        Device *device = nullptr;
        if (currentDevice(&setupDevice, &device))
            deviceChannelsUpdateGui(device);
    } else if (resource == QLatin1String("DeviceTransformations")) {
        m_deviceTransformations->remove(id);
        deviceTransformationsRefresh(false);
    }
}

// Sends each element to its handler by element name and open wrapper. An addition puts a link in,
// a change is settled by replyPut, and a removal is just acknowledged here. Elements that match
// nothing are passed over, and the result is true throughout.
bool SetupConfigureDialog::parseElement(QString name, QXmlStreamAttributes attributes)
{
    using SetupReplyFrame::FrameElement;
    // The refusal of a write that a newer one of its record overtook is
    // not told: the newer one's answer tells what the service holds.
    if (name == QLatin1String("Error") && m_replyKey.startsWith(QLatin1String("PUT ")) && !m_replyNewest)
        return true;
    // Errors and other frame elements belong to the answer as a whole, not to a record. An Error
    // is noted so that the record handlers and replyRead do not tell the same failure again.
    FrameElement const frame = SetupReplyFrame::frameElement(this, name, attributes, "SetupConfigureDialog");
    if (frame == FrameElement::Error)
        m_replyErrorShown = true;
    if (frame != FrameElement::None)
        return true;
    if (replyCombinedDeviceChannel(name, attributes) || replyDeviceTransformation(name, attributes))
        return true;

    // The items of every parent record of the Id: a rebuild shows the link
    // below each of them.
    auto parentItems = [this](auto &parentIndex, int parentId) {
        // Copied into the insert functions below, which may run after parseElement has returned;
        // it holds nothing but the dialog pointer, so no local is left dangling. If two records
        // carry the parent Id, the new link gets an item below the items of both.
        QList<QTreeWidgetItem *> items;
        for (auto *parent : parentIndex.allWithId(parentId))
            items += treeWidgetItemsOf(parent);
        return items;
    };

    if (name == QLatin1String("SetupDevice")) {
        if (wrapperOpen(QStringLiteral("SetupDevicesDeleteWithId")))
            removalAcknowledged(QStringLiteral("SetupDevices"), attributes);
        else if (wrapperOpen(QStringLiteral("SetupDevicesPut")))
            replyPut("SetupDevices", attributes);
    } else if (name == QLatin1String("SetupGateway")) {
        if (wrapperOpen(QStringLiteral("SetupGatewaysPost")))
            replyLinkAdded<SetupGateways, SetupGateway>(m_setupGateways, &SetupConfigureTreeIndex::setupGateways, name,
                                                        attributes,
                                                        [this](SetupGateway *link) { treeWidgetInsertSetupGateway(link); });
        else if (wrapperOpen(QStringLiteral("SetupGatewaysDeleteWithId")))
            removalAcknowledged(QStringLiteral("SetupGateways"), attributes);
        else if (wrapperOpen(QStringLiteral("SetupGatewaysPut")))
            replyLinkDates<SetupGateways, SetupGateway>(m_setupGateways, "SetupGateways", attributes);
    } else if (name == QLatin1String("SetupGatewaySensor")) {
        if (wrapperOpen(QStringLiteral("SetupGatewaySensorsPost")))
            replyLinkAdded<SetupGatewaySensors, SetupGatewaySensor>(
                m_setupGatewaySensors, &SetupConfigureTreeIndex::setupGatewaySensors, name, attributes,
                [this, parentItems](SetupGatewaySensor *link) {
                    SetupConfigureTreeIndex &index = *m_treeIndex;
                    // The shared adding code knows just the Id index, so the index by parent is
                    // updated here. Without it, a lookup of the gateway's sensors would miss the
                    // new link.
                    index.gatewaySensorsByGateway.added(link);
                    for (QTreeWidgetItem *gatewayItem : parentItems(index.setupGateways, link->SetupGatewayId))
                        treeWidgetInsertSetupGatewaySensor(link, gatewayItem);
                });
        else if (wrapperOpen(QStringLiteral("SetupGatewaySensorsDeleteWithId")))
            removalAcknowledged(QStringLiteral("SetupGatewaySensors"), attributes);
        else if (wrapperOpen(QStringLiteral("SetupGatewaySensorsPut")))
            replyLinkDates<SetupGatewaySensors, SetupGatewaySensor>(m_setupGatewaySensors, "SetupGatewaySensors", attributes);
    } else if (name == QLatin1String("SetupNode")) {
        if (wrapperOpen(QStringLiteral("SetupNodesPost")))
            replyLinkAdded<SetupNodes, SetupNode>(m_setupNodes, &SetupConfigureTreeIndex::setupNodes, name, attributes,
                                                  [this, parentItems](SetupNode *link) {
                SetupConfigureTreeIndex &index = *m_treeIndex;
                // As for gateway sensors, the index by gateway must learn of the node before its
                // items go in.
                index.nodesByGateway.added(link);
                for (QTreeWidgetItem *gatewayItem : parentItems(index.setupGateways, link->SetupGatewayId))
                    treeWidgetInsertSetupNode(link, gatewayItem);
            });
        else if (wrapperOpen(QStringLiteral("SetupNodesDeleteWithId")))
            removalAcknowledged(QStringLiteral("SetupNodes"), attributes);
        else if (wrapperOpen(QStringLiteral("SetupNodesPut")))
            replyLinkDates<SetupNodes, SetupNode>(m_setupNodes, "SetupNodes", attributes);
    } else if (name == QLatin1String("SetupSensor")) {
        if (wrapperOpen(QStringLiteral("SetupSensorsPost")))
            replyLinkAdded<SetupSensors, SetupSensor>(m_setupSensors, &SetupConfigureTreeIndex::setupSensors, name,
                                                      attributes, [this, parentItems](SetupSensor *link) {
                SetupConfigureTreeIndex &index = *m_treeIndex;
                // A sensor hangs below a node, so both the index and the parent items go by
                // SetupNodeId.
                index.sensorsByNode.added(link);
                for (QTreeWidgetItem *nodeItem : parentItems(index.setupNodes, link->SetupNodeId))
                    treeWidgetInsertSetupSensor(link, nodeItem);
            });
        else if (wrapperOpen(QStringLiteral("SetupSensorsDeleteWithId")))
            removalAcknowledged(QStringLiteral("SetupSensors"), attributes);
        else if (wrapperOpen(QStringLiteral("SetupSensorsPut")))
            replyLinkDates<SetupSensors, SetupSensor>(m_setupSensors, "SetupSensors", attributes);
    } else if (name == QLatin1String("SetupPlant")) {
        // In the change branch, returned values are read in for Saved alone. With a name typed as
        // "A" and then "B", the late answer to "A" is overtaken, and reading it would put "A" back
        // over "B".
        if (wrapperOpen(QStringLiteral("SetupPlantsDeleteWithId")))
            removalAcknowledged(QStringLiteral("SetupPlants"), attributes);
        else if (wrapperOpen(QStringLiteral("SetupPlantsPut")) && replyPut("SetupPlants", attributes) == PutAnswer::Saved)
            replyReread(m_setupPlants, name, attributes, [this](int id) {
                SetupPlant *setupPlant = m_setupPlants->setupPlantWithId(id);
                // The page is refilled only if it shows this very record; another selected plant
                // keeps its fields untouched.
                if (setupPlant && currentSetupPlant() == setupPlant)
                    setupPlantUpdateGui(setupPlant);
            });
    } else if (name == QLatin1String("Plant")) {
        if (wrapperOpen(QStringLiteral("PlantsPut")) && replyPut("Plants", attributes) == PutAnswer::Saved)
            replyReread(m_plants, name, attributes, [](int) {});
    } else if (name == QLatin1String("Device")) {
        // The answer settles the mark and the put-back; the returned device fields are not read
        // into the store.
        if (wrapperOpen(QStringLiteral("DevicesPut")))
            replyPut("Devices", attributes);
    } else if (name == QLatin1String("SetupPlantDevice")) {
        if (wrapperOpen(QStringLiteral("SetupPlantDevicesPost")))
            replyLinkAdded<SetupPlantDevices, SetupPlantDevice>(
                m_setupPlantDevices, &SetupConfigureTreeIndex::setupPlantDevices, name, attributes,
                [this, parentItems](SetupPlantDevice *link) {
                    SetupConfigureTreeIndex &index = *m_treeIndex;
                    // The index by plant is told first, then an item is put below each item of the
                    // plant.
                    index.plantDevicesByPlant.added(link);
                    for (QTreeWidgetItem *plantItem : parentItems(index.setupPlants, link->SetupPlantId))
                        treeWidgetInsertSetupPlantDevice(link, plantItem);
                });
        else if (wrapperOpen(QStringLiteral("SetupPlantDevicesDeleteWithId")))
            removalAcknowledged(QStringLiteral("SetupPlantDevices"), attributes);
        else if (wrapperOpen(QStringLiteral("SetupPlantDevicesPut")))
            replyPut("SetupPlantDevices", attributes);  // the link holds no field the tree shows
    } else if (name == QLatin1String("SetupModel")) {
        if (wrapperOpen(QStringLiteral("SetupModelsDeleteWithId")))
            removalAcknowledged(QStringLiteral("SetupModels"), attributes);
        else if (wrapperOpen(QStringLiteral("SetupModelsPut")) && replyPut("SetupModels", attributes) == PutAnswer::Saved)
            replyReread(m_setupModels, name, attributes, [this](int id) {
                // Fetched by Id when the read has ended, not captured earlier, so a model removed
                // meanwhile gives null and is passed by.
                SetupModel *setupModel = m_setupModels->setupModelWithId(id);
                if (setupModel && currentSetupModel() == setupModel)
                    setupModelUpdateGui(setupModel);
            });
    }
    return true;
}
