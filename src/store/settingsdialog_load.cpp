/*
 * Sends the requests of two loads, the organisation's catalogue and one setup, and takes in the
 * dialog's replies. networkReply() turns a finished reply into an Arrival, intake() queues it, and
 * drainArrivals() has it gathered for its load, held back, parsed or dropped as fateOf() decides.
 * Once each slot of a load is filled, the bodies are joined and parsed as one document. Round
 * numbers tell the running load's replies from those of an earlier one, and m_intake.busy keeps
 * one arrival from being handled inside another. A failure ends the whole load through endLoad().
 */
#include "settingsdialog.h"

#include "joinedreplies.h"
#include "networkaccess.h"
#include "prompt.h"
#include "replybody.h"
#include "servicecall.h"

#include <QBuffer>
#include <QVarLengthArray>
#include <QDebug>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstring>

// Join order, which is also the order in which the markers are tested; the
// requests go out in their own order.
QList<SettingsDialog::Slot> const &SettingsDialog::catalogueSlots()
{
    // A row gives the member that stores the body, the tag that identifies it, the loader without
    // and with a setup id, and the place in the sending order. The two orders differ: the setups
    // are twelfth in the table but are sent fifteenth, after particle devices, data mappings and
    // integrations.
    static const QList<Slot> table = {
        {&SettingsDialog::usersReply, "<UsersGet>", &SettingsDialog::usersInit, nullptr, 1},
        {&SettingsDialog::permissionTypesReply, "<PermissionTypesGet>", &SettingsDialog::permissionTypesInit, nullptr, 2},
        {&SettingsDialog::permissionsReply, "<PermissionsGet>", &SettingsDialog::permissionsInit, nullptr, 3},
        {&SettingsDialog::notificationsReply, "<NotificationsGet>", &SettingsDialog::notificationsInit, nullptr, 4},
        {&SettingsDialog::channelDataTypesReply, "<ChannelDataTypesGet>", &SettingsDialog::channelDataTypesInit, nullptr, 5},
        {&SettingsDialog::deviceTransformationTypesReply, "<DeviceTransformationTypesGet>", &SettingsDialog::deviceTransformationTypesInit, nullptr, 6},
        {&SettingsDialog::deviceCategoriesReply, "<DeviceCategoriesGet>", &SettingsDialog::deviceCategoriesInit, nullptr, 7},
        {&SettingsDialog::deviceTypesReply, "<DeviceTypesGet>", &SettingsDialog::deviceTypesInit, nullptr, 8},
        {&SettingsDialog::channelsReply, "<ChannelsGet>", &SettingsDialog::channelsInit, nullptr, 9},
        {&SettingsDialog::combinedDeviceChannelsReply, "<CombinedDeviceChannelsGet>", &SettingsDialog::combinedDeviceChannelsInit, nullptr, 10},
        {&SettingsDialog::plantTypesReply, "<PlantTypesGet>", &SettingsDialog::plantTypesInit, nullptr, 11},
        {&SettingsDialog::setupsReply, "<SetupsGet>", &SettingsDialog::setupsInit, nullptr, 15},
        {&SettingsDialog::particleDevicesReply, "<ParticleDevicesGet>", &SettingsDialog::particleDevicesInit, nullptr, 12},
        {&SettingsDialog::dataMappingsReply, "<DataMappingsGet>", &SettingsDialog::dataMappingInit, nullptr, 13},
        {&SettingsDialog::integrationsReply, "<IntegrationsGet>", &SettingsDialog::integrationsInit, nullptr, 14},
        {&SettingsDialog::modelsReply, "<ModelsGet>", &SettingsDialog::modelsInit, nullptr, 16},
    };
    return table;
}

QList<SettingsDialog::Slot> const &SettingsDialog::setupSlots()
{
    // Here both orders agree, and only the loader that takes a setup id is filled in;
    // sendLoadRequests() picks the loader by load, so the null one is not called.
    static const QList<Slot> table = {
        {&SettingsDialog::devicesReply, "<DevicesGet>", nullptr, &SettingsDialog::devicesInit, 1},
        {&SettingsDialog::deviceTransformationsReply, "<DeviceTransformationsGet>", nullptr, &SettingsDialog::deviceTransformationsInit, 2},
        {&SettingsDialog::plantsReply, "<PlantsGet>", nullptr, &SettingsDialog::plantsInit, 3},
        {&SettingsDialog::setupDevicesReply, "<SetupDevicesGet>", nullptr, &SettingsDialog::setupDevicesInit, 4},
        {&SettingsDialog::setupPlantsReply, "<SetupPlantsGet>", nullptr, &SettingsDialog::setupPlantsInit, 5},
        {&SettingsDialog::setupPlantDevicesReply, "<SetupPlantDevicesGet>", nullptr, &SettingsDialog::setupPlantDevicesInit, 6},
        {&SettingsDialog::setupGatewaysReply, "<SetupGatewaysGet>", nullptr, &SettingsDialog::setupGatewaysInit, 7},
        {&SettingsDialog::setupNodesReply, "<SetupNodesGet>", nullptr, &SettingsDialog::setupNodesInit, 8},
        {&SettingsDialog::setupSensorsReply, "<SetupSensorsGet>", nullptr, &SettingsDialog::setupSensorsInit, 9},
        {&SettingsDialog::setupGatewaySensorsReply, "<SetupGatewaySensorsGet>", nullptr, &SettingsDialog::setupGatewaySensorsInit, 10},
        {&SettingsDialog::setupModelsReply, "<SetupModelsGet>", nullptr, &SettingsDialog::setupModelsInit, 11},
        {&SettingsDialog::dashboardItemsReply, "<DashboardItemsGet>", nullptr, &SettingsDialog::dashboardItemsInit, 12},
        {&SettingsDialog::dashboardsReply, "<DashboardsGet>", nullptr, &SettingsDialog::dashboardsInit, 13},
    };
    return table;
}

// ---------------------------------------------------------------- sending

QNetworkReply *SettingsDialog::send(QString const &verb, QString const &url, QByteArray const &body)
{
    QNetworkRequest request;
    QString error;
    // A refused address gives null instead of a reply, and callers must test for it: no reply
    // means that networkReply() will not run for this request.
    if (!serviceRequest.request(url, &request, &error)) {
        // Once per reason: the write-back would repeat it every second.
        if (error != m_lastRefusal)
            qDebug().noquote() << "SettingsDialog::send - request refused:" << error;
        // A request that succeeds does not clear this, so the same reason is logged again only
        // after a different one has come between.
        m_lastRefusal = error;
        return nullptr;
    }
    QNetworkReply *reply = ServiceCall::send(networkAccessManager, verb.toLatin1(), request, body);
    // The ledger's clock travels with the reply. networkReply() reads it back as sentAt, and the
    // reloads compare it with later writes to see what the reply cannot contain.
    if (reply)
        reply->setProperty("quorvaneSaveClock", writeLedger.now());
    m_lastSent = reply;
    return reply;
}

void SettingsDialog::getCatalogue(QString const &path, QString const &parameters)
{
    const QString url = serviceRequest.organisationUrl(path, parameters);
    QNetworkReply *reply = send(QStringLiteral("GET"), url);
    // Whether this is part of a load depends on m_sendingCatalogue, not on an argument. Outside a
    // load the path is remembered with the reply, so that rereadFailed() can name the page if the
    // answer does not come.
    if (!reply)
        noteLoadRefusal(url);
    else if (m_sendingCatalogue)
        loadRequestAdd(reply, LoadRequest{true, -1, m_intake.catalogueRound});
    else
        m_rereads.insert(reply, path);
}

void SettingsDialog::getCentral(QString const &path, QString const &parameters)
{
    // Works as getCatalogue(), but against the central address, and a request outside a load is
    // not remembered as a re-read.
    const QString url = serviceRequest.centralUrl(path, parameters);
    QNetworkReply *reply = send(QStringLiteral("GET"), url);
    if (!reply)
        noteLoadRefusal(url);
    else if (m_sendingCatalogue)
        loadRequestAdd(reply, LoadRequest{true, -1, m_intake.catalogueRound});
}

void SettingsDialog::noteLoadRefusal(QString const &url)
{
    // Outside a load nobody would show the collected addresses, so nothing is added.
    if (!m_sendingCatalogue && !m_sendingSetup)
        return;
    // The base of the address is what the user can mend; the resource paths
    // behind it only repeat it.
    const QUrl parsed(url, QUrl::TolerantMode);
    // The redacted form is the fallback for an address without a usable host, where no base can be
    // cut out.
    QString address = ServiceRequest::redacted(parsed);
    if (parsed.isValid() && !parsed.host().isEmpty())
        address = parsed.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
                      .toString();
    // Requests refused for the same base end up as one line in the message.
    if (!m_loadRefusedAddresses.contains(address))
        m_loadRefusedAddresses.append(address);
}

void SettingsDialog::getSetup(QString const &path, int setupId, bool skipWithoutSetup)
{
    QString parameters;
    // With setup id -1 the flag decides: devicesInit(-1) sends no setup_id at all, while
    // plantsInit(-1) sends "&setup_id=-1". With a real id, say 7, both send "&setup_id=7".
    if (!(skipWithoutSetup && setupId == -1))
        parameters = QLatin1String("&setup_id=") + QString::number(setupId);
    const QString url = serviceRequest.organisationUrl(path, parameters);
    QNetworkReply *reply = send(QStringLiteral("GET"), url);
    if (!reply) {
        noteLoadRefusal(url);
        return;
    }
    // A request outside a setup load is marked only if it asks for the devices or setup devices
    // without a setup; the mark reaches the parser as m_parsingLoadAll. The paths must match those
    // the loaders pass.
    if (m_sendingSetup)
        loadRequestAdd(reply, LoadRequest{false, setupId, m_intake.setupRound});
    else if (setupId == -1 && path == QLatin1String("/Devices"))
        m_loadAllRequests.insert(reply, DevicesLoadAll);
    else if (setupId == -1 && path == QLatin1String("/SetupDevices"))
        m_loadAllRequests.insert(reply, SetupDevicesLoadAll);
}

// These loaders serve both the load, through the slot table, and a single request made on its own;
// the sending flags tell the two apart.
void SettingsDialog::usersInit() { getCentral(QStringLiteral("/Users"), QStringLiteral("&condensed=1")); }
void SettingsDialog::permissionTypesInit() { getCatalogue(QStringLiteral("/PermissionTypes")); }
void SettingsDialog::permissionsInit() { getCatalogue(QStringLiteral("/Permissions"), QStringLiteral("&condensed=1")); }
void SettingsDialog::notificationsInit() { getCatalogue(QStringLiteral("/Notifications")); }
void SettingsDialog::channelDataTypesInit() { getCatalogue(QStringLiteral("/ChannelDataTypes")); }
void SettingsDialog::deviceTransformationTypesInit() { getCatalogue(QStringLiteral("/DeviceTransformationTypes")); }
void SettingsDialog::deviceCategoriesInit() { getCatalogue(QStringLiteral("/DeviceCategories")); }
void SettingsDialog::deviceTypesInit() { getCatalogue(QStringLiteral("/DeviceTypes")); }
void SettingsDialog::channelsInit() { getCatalogue(QStringLiteral("/Channels")); }
void SettingsDialog::combinedDeviceChannelsInit() { getCatalogue(QStringLiteral("/CombinedDeviceChannels")); }
void SettingsDialog::plantTypesInit() { getCatalogue(QStringLiteral("/PlantTypes")); }
// The path doubles as the key that rereadFailed() looks up, as it does for the data mappings and
// integrations, so it has to change in both places together.
void SettingsDialog::particleDevicesInit() { getCatalogue(QStringLiteral("/ParticleDevices"), QStringLiteral("&condensed=1")); }
void SettingsDialog::dataMappingInit() { getCatalogue(QStringLiteral("/DataMappings"), QStringLiteral("&condensed=1")); }
void SettingsDialog::integrationsInit() { getCatalogue(QStringLiteral("/Integrations")); }
void SettingsDialog::setupsInit() { getCatalogue(QStringLiteral("/Setups"), QStringLiteral("&condensed=1")); }
void SettingsDialog::modelsInit() { getCatalogue(QStringLiteral("/Models")); }

// Devices and setup devices pass true, which lets -1 mean a request without a setup;
// devicesLoadAll() and setupDevicesLoadAll() rely on it.
void SettingsDialog::devicesInit(int setupId) { getSetup(QStringLiteral("/Devices"), setupId, true); }
void SettingsDialog::deviceTransformationsInit(int setupId) { getSetup(QStringLiteral("/DeviceTransformations"), setupId, false); }
void SettingsDialog::plantsInit(int setupId) { getSetup(QStringLiteral("/Plants"), setupId, false); }
void SettingsDialog::setupDevicesInit(int setupId) { getSetup(QStringLiteral("/SetupDevices"), setupId, true); }
void SettingsDialog::setupPlantsInit(int setupId) { getSetup(QStringLiteral("/SetupPlants"), setupId, false); }
void SettingsDialog::setupPlantDevicesInit(int setupId) { getSetup(QStringLiteral("/SetupPlantDevices"), setupId, false); }
void SettingsDialog::setupGatewaysInit(int setupId) { getSetup(QStringLiteral("/SetupGateways"), setupId, false); }
void SettingsDialog::setupNodesInit(int setupId) { getSetup(QStringLiteral("/SetupNodes"), setupId, false); }
void SettingsDialog::setupSensorsInit(int setupId) { getSetup(QStringLiteral("/SetupSensors"), setupId, false); }
void SettingsDialog::setupGatewaySensorsInit(int setupId) { getSetup(QStringLiteral("/SetupGatewaySensors"), setupId, false); }
void SettingsDialog::setupModelsInit(int setupId) { getSetup(QStringLiteral("/SetupModels"), setupId, false); }
void SettingsDialog::dashboardItemsInit(int setupId) { getSetup(QStringLiteral("/DashboardItems"), setupId, false); }
void SettingsDialog::dashboardsInit(int setupId) { getSetup(QStringLiteral("/Dashboards"), setupId, false); }

// ---------------------------------------------------------------- the loads

namespace {
// Marks a reply ended for exceeding the budget. The mark sits on the reply itself, because its
// entry in m_loadRequests may be gone when networkReply() asks.
char const overBudgetProperty[] = "quorvaneLoadOverBudget";
}

// Registers the reply with its load and counts its bytes as they come, so that a load too large in
// sum is ended while it is still downloading.
void SettingsDialog::loadRequestAdd(QNetworkReply *reply, LoadRequest const &request)
{
    m_loadRequests.insert(reply, request);
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64) {
        // Looked up at each signal instead of captured, since endLoad() or networkReply() may have
        // removed the entry by now.
        auto it = m_loadRequests.find(reply);
        if (it == m_loadRequests.end())
            return;
        it->received = received;
        // Bytes of an earlier round do not end the load that runs now.
        const bool current = it->catalogue ? initialLoading && it->round == m_intake.catalogueRound
                                           : setupLoading && it->round == m_intake.setupRound;
        // A reply past the limit on its own is ended by the request layer,
        // with its own message.
        if (!current || received > ServiceCall::replyLimit() || reply->property(overBudgetProperty).toBool()
            || loadBytes(it->catalogue) <= ServiceCall::replyLimit())
            return;
        // The reply that passes the budget ends the load; ended from the
        // event loop, not from inside the manager's own signal.
        reply->setProperty(overBudgetProperty, true);
        // The reply is the context object, so the queued call is dropped if the reply is deleted
        // first; the test inside covers one that has finished meanwhile.
        QMetaObject::invokeMethod(reply, [reply] {
            if (!reply->isFinished())
                reply->abort();
        }, Qt::QueuedConnection);
    });
}

// Adds what the running requests have received to the bodies already in the slots. No body counts
// twice, because networkReply() takes the request out of the table before the body reaches its
// slot. With 30 MB in the slots and 20 MB and 15 MB under way, the sum is 65 MB.
qint64 SettingsDialog::loadBytes(bool catalogue) const
{
    const quint64 round = catalogue ? m_intake.catalogueRound : m_intake.setupRound;
    qint64 total = 0;
    for (LoadRequest const &request : m_loadRequests)
        if (request.catalogue == catalogue && request.round == round)
            total += request.received;
    for (Slot const &slot : catalogue ? catalogueSlots() : setupSlots())
        total += (this->*slot.reply).size();
    return total;
}

QString SettingsDialog::loadBudgetText()
{
    return tr("The replies of one load are larger together than the client accepts (%1).")
        .arg(QLocale::c().formattedDataSize(ServiceCall::replyLimit(), 0));
}

void SettingsDialog::startCatalogueLoad()
{
    // The flag and the new round must be in place before the first request goes out, because each
    // request is registered with the round then valid. Raising it also makes replies of an earlier
    // catalogue load stale.
    initialLoading = true;
    ++m_intake.catalogueRound;
    m_sendingCatalogue = true;
    sendLoadRequests(true, -1);
    m_sendingCatalogue = false;
    loadWatchStart();
    // Refusals are told only after the whole table has been gone through, so one message can list
    // the different addresses.
    if (!m_loadRefusedAddresses.isEmpty())
        loadRefused(true);
}

void SettingsDialog::loadSetupSettings(int setupId)
{
    // The setup read before is of no use any more: none of it is applied
    // further, and it does not end as loaded.
    if (m_loadRead && !m_loadReadCatalogue && !m_loadReadReply)
        loadReadAbandon();
    // Set before sending: fateOf() accepts a setup reply only if flag, round and setup id match,
    // so replies for a setup chosen earlier are dropped.
    setupLoading = true;
    loadingSetupId = setupId;
    ++m_intake.setupRound;
    m_sendingSetup = true;
    sendLoadRequests(false, setupId);
    m_sendingSetup = false;
    loadWatchStart();
    if (!m_loadRefusedAddresses.isEmpty())
        loadRefused(false);
}

void SettingsDialog::sendLoadRequests(bool catalogue, int setupId)
{
    // The slots are emptied first, because gather() reads an empty slot as a reply still missing;
    // an old body left there would complete the load too early.
    QList<Slot> const &table = catalogue ? catalogueSlots() : setupSlots();
    QVarLengthArray<Slot const *, 16> order;
    for (Slot const &slot : table) {
        (this->*slot.reply).clear();
        order.append(&slot);
    }
    // Pointers are sorted, not the table, whose own order is the join order.
    std::sort(order.begin(), order.end(), [](Slot const *a, Slot const *b) { return a->requestOrder < b->requestOrder; });
    // The collected refusals and the time stamp belong to this load alone. The stamp is taken
    // before the first request, so a write made while the load is under way counts as later than
    // it.
    m_loadRefusedAddresses.clear();
    (catalogue ? m_catalogueSentAt : m_setupSentAt) = writeLedger.now();
    for (Slot const *slot : order) {
        if (catalogue)
            (this->*slot->catalogueLoader)();
        else
            (this->*slot->setupLoader)(setupId);
    }
}

void SettingsDialog::devicesLoadAll()
{
    // Once everything is loaded this does nothing. Otherwise, outside a setup load, getSetup()
    // marks the request as DevicesLoadAll, which tells its reply from that of a single setup.
    if (devicesLoadedAll)
        return;
    devicesLoadingAll = true;
    devicesInit(-1);
}

void SettingsDialog::setupDevicesLoadAll()
{
    if (setupDevicesLoadedAll)
        return;
    setupDevicesLoadingAll = true;
    setupDevicesInit(-1);
}

bool SettingsDialog::endLoad(bool catalogue)
{
    // False means that the load was already over. loadFailed() and loadRefused() stop on it, so
    // several failing replies of one load lead to one message.
    if (catalogue ? !initialLoading : !setupLoading)
        return false;
    // What is still on its way, and what came, is of no use any more: it
    // goes now rather than when the replies end.
    QList<QNetworkReply *> unfinished;
    // Collected first, since the loop below removes entries from the same table. Requests already
    // finished are left to networkReply(), which removes theirs.
    for (auto it = m_loadRequests.cbegin(); it != m_loadRequests.cend(); ++it)
        if (it.value().catalogue == catalogue && !it.key()->isFinished())
            unfinished.append(it.key());
    for (QNetworkReply *reply : unfinished) {
        // Taken out before it is abandoned, so that an ending it sets off is not counted as part
        // of a load.
        m_loadRequests.remove(reply);
        ServiceCall::abandon(reply);
    }
    for (Slot const &slot : catalogue ? catalogueSlots() : setupSlots())
        (this->*slot.reply).clear();
    // Replies still on their way belong to a round that is over.
    if (catalogue) {
        initialLoading = false;
        // Raised at the end as well as at the start: a reply that has finished but still waits in
        // the queue is then stale, even before a new load begins.
        ++m_intake.catalogueRound;
    } else {
        setupLoading = false;
        loadingSetupId = -1;
        ++m_intake.setupRound;
    }
    m_intake.releaseHeld();
    return true;
}

void SettingsDialog::loadRefused(bool catalogue)
{
    if (!endLoad(catalogue))
        return;
    const QString addresses = m_loadRefusedAddresses.join(QLatin1Char('\n'));
    qDebug().noquote() << "SettingsDialog::loadRefused -" << (catalogue ? "catalogue" : "setup")
                       << "load not sent to:" << m_loadRefusedAddresses.join(QLatin1String(", "));
    // Sending again would be refused again: no retry is offered.
    const QString what = catalogue ? tr("The configuration of the organisation could not be loaded.")
                                   : tr("The setup could not be loaded.");
    Prompt::warning(this, tr("Quorvane"),
                    what + QLatin1Char(' ')
                        + tr("The client did not send its requests: the log-in is sent only over https or to a "
                             "local address, and these addresses are neither:\n\n%1\n\nCorrect the address of "
                             "the service, then log in again.")
                              .arg(addresses));
}

void SettingsDialog::loadFailed(bool catalogue, QString const &reason)
{
    // Ending the load comes before the message, so replies that arrive while the box is open find
    // no running load, and Retry starts from emptied slots with a new round.
    if (!endLoad(catalogue))
        return;
    qDebug().noquote() << "SettingsDialog::loadFailed -" << (catalogue ? "catalogue" : "setup") << "load:" << reason;

    if (catalogue) {
        const auto answer = Prompt::question(
            this, tr("Quorvane"),
            tr("The configuration of the organisation could not be loaded completely: %1.\n\nLoad it again?").arg(reason),
            QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry);
        if (answer == QMessageBox::Retry)
            startCatalogueLoad();
    } else {
        Prompt::warning(this, tr("Quorvane"),
                        tr("The setup could not be loaded completely: %1.\n\nChoose the setup again to load it once more.")
                            .arg(reason));
    }
}

void SettingsDialog::rereadFailed(QString const &path, QString const &reason)
{
    // Ties a request path to the words and the Reload button of its page. The words are only
    // marked for translation here and translated when shown, because the static table is filled
    // once.
    struct Page
    {
        const char *path;
        const char *what;
        QToolButton *SettingsDialog::*reload;
    };
    static const Page pages[] = {
        {"/ParticleDevices", QT_TR_NOOP("Particle devices"), &SettingsDialog::m_particleReloadToolButton},
        {"/DataMappings", QT_TR_NOOP("data mappings"), &SettingsDialog::m_dataMappingReloadToolButton},
        {"/Integrations", QT_TR_NOOP("integrations"), &SettingsDialog::m_integrationsReloadToolButton},
    };
    // The button is enabled before the message appears, since the text asks the user to click it.
    // A path without a page is only logged.
    for (Page const &page : pages) {
        if (path != QLatin1String(page.path))
            continue;
        (this->*page.reload)->setEnabled(true);
        warnNotRead("rereadFailed", tr("Quorvane"),
                    tr("The %1 could not be read again, so the list shows them as they were read before. "
                       "Click Reload to try again.")
                        .arg(tr(page.what)),
                    reason);
        return;
    }
    qDebug().noquote() << "SettingsDialog::rereadFailed -" << path << "not read again:" << reason;
}

// ---------------------------------------------------------------- intake

void SettingsDialog::networkReply(QNetworkReply *reply)
{
    // Deferred, because the reply is still read below and may be in the middle of emitting its
    // signal.
    reply->deleteLater();
    Arrival arrival;
    // The tables are keyed by the reply's address, so its entries are taken out before any return;
    // one left behind could match a later reply at the same address.
    if (m_loadRequests.contains(reply)) {
        arrival.isLoadRequest = true;
        arrival.load = m_loadRequests.take(reply);
    }
    const bool overBudget = reply->property(overBudgetProperty).toBool();
    arrival.loadAll = m_loadAllRequests.take(reply);
    if (m_dataMappingEditReply == reply)
        arrival.tableEdit = DataMappingTableEdit;
    else if (m_integrationsEditReply == reply)
        arrival.tableEdit = IntegrationTableEdit;
    else if (m_dataMappingDuplicateReply == reply)
        arrival.tableEdit = DataMappingDuplicateTable;
    arrival.reread = m_rereads.take(reply);
    arrival.sentAt = reply->property("quorvaneSaveClock").toULongLong();
    arrival.particleCommand = m_particleCommandReplies.remove(reply);
    // take() gives 0 for a reply that is not in the table, so -1 means no page write, while a
    // stored 1 stands for write number 0.
    arrival.pageWrite = m_pageWriteReplies.take(reply) - 1;
    arrival.pageWriteServer = m_pageWriteServers.take(reply);
    arrival.pageWriteReload = m_pageWriteReloads.take(reply) - 1;
    if (m_putRequests.contains(reply)) {
        arrival.isPut = true;
        arrival.put = m_putRequests.take(reply);
    }
    // Sent for an account that has been left since: nothing of it is read.
    if (!ServiceCall::isCurrent(reply)) {
        // Its PUT no longer holds back the next one of its kind.
        if (arrival.isPut)
            putClosed(arrival.put);
        // A reply abandoned on purpose ends here without a log line.
        if (!ServiceCall::isAbandoned(reply))
            qDebug().noquote() << "SettingsDialog::networkReply - reply of an earlier session dropped";
        // A removal whose answer nobody reads ended unknown.
        for (int number : {arrival.pageWrite, arrival.pageWriteReload}) {
            // Both numbers are taken off the books, but only the write itself can end a removal in
            // the ledger, not the reload that follows it.
            const PageWrite write = m_pageWrites.take(number);
            if (write.write == ServiceCall::Write::Removal && write.kind != KindCount && number == arrival.pageWrite)
                writeLedger.removalEnded(ledgerCollection(write.kind), write.id, WriteLedger::Ending::Unknown);
        }
        return;
    }
    const ServiceCall::Result result = ServiceCall::finish(reply);
    emit serviceReached(!ServiceCall::unreached(reply, result));
    arrival.hasStatus = result.httpStatus > 0;
    // Kept because a PUT that never left changed nothing at the service, so drainArrivals() does
    // not report it as a failed write.
    arrival.neverSent = ServiceCall::neverSent(result);
    arrival.status = result.httpStatus;
    arrival.error = result.message;
    arrival.outcome = result.outcome;
    // The reply was cut off by loadRequestAdd(), so the plain connection error would mislead; the
    // budget text replaces it and reaches the user through loadFailed().
    if (overBudget) {
        arrival.outcome = ServiceOutcome::Failed;
        arrival.error = loadBudgetText();
    }
    // A table whose connection broke off is not one to edit, however much of
    // it came.
    if (arrival.tableEdit != NoTableEdit && result.error > QNetworkReply::NoError
        && result.error < QNetworkReply::ContentAccessDenied)
        arrival.hasStatus = false;
    // Without a status the body is not passed on and fateOf() treats the arrival as unanswered.
    // That is how a table cut off above is dropped: Qt's codes between NoError and
    // ContentAccessDenied stand for connection and proxy errors.
    if (arrival.hasStatus) {
        arrival.body = result.body;
        arrival.errorAt = result.errorAt;
    }
    intake(arrival);
}

// Only logs. Nothing here tells the reply to go on despite the errors, so Qt ends the request and
// it comes back through networkReply() as failed.
void SettingsDialog::sslErrors(QNetworkReply *reply, QList<QSslError> const &errors)
{
    Q_UNUSED(reply)
    NetworkAccess::logSslErrors("SettingsDialog", errors);
}

void SettingsDialog::intake(Arrival arrival)
{
    // While something is being handled the arrival only queues. Whoever raised busy sees to the
    // queue afterwards: the loop in drainArrivals(), or drainWaiting() at the end of
    // parseCombinedReplies().
    if (m_intake.busy) {
        m_intake.waiting.append(arrival);
        return;
    }
    m_intake.waiting.append(arrival);
    drainWaiting();
}

void SettingsDialog::drainWaiting()
{
    // Loops again after the box, because replies may have queued while it was open.
    while (!m_intake.busy && !m_intake.waiting.isEmpty()) {
        drainArrivals();
        // The refusals of the replies a load held come as one box, not as
        // a box per reply.
        if (m_intake.busy || m_intake.collectedRefusals.isEmpty())
            break;
        const QString text = m_intake.collectedRefusals.join(QLatin1String("\n\n"));
        m_intake.collectedRefusals.clear();
        // Raised while the box runs its own event loop, so that replies finishing meanwhile queue
        // up instead of being parsed beneath it.
        ++m_intake.busy;
        Prompt::critical(this, QStringLiteral("Quorvane Webservice Error"), text);
        --m_intake.busy;
    }
    runTableEdits();
}

// Decides from the arrival and the load state and changes nothing. With setup round 5 running, a
// setup reply of round 4 is Stale; one of round 5 is Held while the catalogue still loads and
// Gathered after that.
SettingsDialog::ReplyFate SettingsDialog::fateOf(Arrival const &arrival) const
{
    const bool current = arrival.isLoadRequest
        && (arrival.load.catalogue ? initialLoading && arrival.load.round == m_intake.catalogueRound
                                   : setupLoading && arrival.load.round == m_intake.setupRound
                                         && arrival.load.setupId == loadingSetupId);
    // The status is tested first: a request of the running load without an answer ends that load,
    // while one of an older round is only logged.
    if (!arrival.hasStatus)
        return current ? ReplyFate::LoadUnanswered : ReplyFate::Unanswered;
    if (arrival.isLoadRequest) {
        if (!current)
            return ReplyFate::Stale;
        // A setup's replies wait for the catalogue.
        return !arrival.load.catalogue && initialLoading ? ReplyFate::Held : ReplyFate::Gathered;
    }
    // Replies outside a load wait until neither load is running.
    return initialLoading || setupLoading ? ReplyFate::Held : ReplyFate::Parsed;
}

void SettingsDialog::drainArrivals()
{
    while (!m_intake.busy && !m_intake.waiting.isEmpty()) {
        Arrival arrival = m_intake.waiting.takeFirst();
        // Each turn raises busy and arrivalEnded() lowers it again. A reply read in slices is the
        // exception: the loop returns with busy still raised, and the end of that read finishes
        // the arrival.
        ++m_intake.busy;
        // Refusals in a reply that had been held are collected for the single box in
        // drainWaiting().
        m_intake.collectRefusals = arrival.held;
        if (reader)
            reader->clear();

        const ReplyFate fate = fateOf(arrival);
        switch (fate) {
        case ReplyFate::LoadUnanswered:
        case ReplyFate::Unanswered:
            qDebug().noquote() << "SettingsDialog::networkReply - could not get HTTP status code";
            if (arrival.isPut) {
                putClosed(arrival.put);
                // One that never left changed nothing there: it simply goes again.
                if (!arrival.neverSent)
                    usersWriteFailed(arrival.put, arrival.error);
            }
            // One missing answer ends the whole load, since its slot could no longer be filled.
            if (fate == ReplyFate::LoadUnanswered)
                loadFailed(arrival.load.catalogue, tr("no answer from the service (%1)").arg(arrival.error));
            if (!arrival.reread.isEmpty())
                rereadFailed(arrival.reread, arrival.error);
            tableEditReplyEnded(arrival.tableEdit, arrival.error);
            pageWriteReplyEnded(arrival, false);
            break;
        case ReplyFate::Stale:
            break;
        case ReplyFate::Gathered:
            gather(arrival, arrival.load.catalogue);
            break;
        case ReplyFate::Held:
            // Outside a load's own requests its refusals are told together.
            if (!arrival.isLoadRequest)
                arrival.held = true;
            m_intake.held.append(arrival);
            break;
        case ReplyFate::Parsed: {
            // Not told yet: the server may hold the own credentials sent.
            if (arrival.isPut && arrival.status == 401 && usersRefusedAfterOpenChange(arrival.put)) {
                putClosed(arrival.put);
                break;
            }
            // The parser reaches this copy through m_currentPut and can note its findings there;
            // parsedReplyEnd() then hands the same copy to putFinished().
            PutInfo put = arrival.put;
            // A failed write-back is not a refusal: it goes again with the
            // next pass. Only a refusal parks it until the record changes.
            put.failed = arrival.outcome == ServiceOutcome::Failed;
            put.refused = arrival.outcome == ServiceOutcome::Refused;
            if (arrival.isPut && put.failed) {
                qDebug().noquote() << "SettingsDialog::networkReply - write-back failed, sent again with the next pass:"
                                   << arrival.error;
                usersWriteFailed(put, arrival.error);
            }
            // What a GET brings is taken only from a reply that arrived
            // whole. A Reload or a table asked for is told instead.
            const bool told = !parsingWholeOf(arrival) && (!arrival.reread.isEmpty() || arrival.tableEdit != NoTableEdit);
            // A page write's answer that failed is not read unless the
            // service says why: a cut one may hold part of what was done.
            const bool parsed = !told
                && (arrival.pageWrite < 0 || arrival.outcome != ServiceOutcome::Failed
                    || !serviceErrorText(arrival.body, arrival.errorAt).isEmpty());
            // Its ending comes with the end of its read.
            if (parsed && replyReadInSlices(arrival, put))
                return;
            // Between begin and end the parsing members describe this arrival, and the element
            // parsers read them, for instance m_parsingSentAt in a reload. The end is needed even
            // if nothing was parsed, because it also closes the PUT, table edit or page write.
            parsedReplyBegin(arrival, &put);
            bool read = false;
            if (parsed)
                read = parseDocument(arrival.body);
            else if (told && !arrival.reread.isEmpty())
                rereadFailed(arrival.reread, arrival.error);
            parsedReplyEnd(arrival, put, parsed);
            // Ended here because `read` is known only in this branch; `continue` keeps the call
            // after the switch from lowering busy a second time.
            arrivalEnded(arrival, read);
            continue;
        }
        }
        arrivalEnded(arrival);
    }
}

bool SettingsDialog::parsingWholeOf(Arrival const &arrival)
{
    // Anything but a PUT needs both a status of 200 and the outcome Answered: a 404 does not count
    // as whole, and neither does a 200 whose body was cut.
    return arrival.isPut || (arrival.status == 200 && arrival.outcome == ServiceOutcome::Answered);
}

void SettingsDialog::parsedReplyBegin(Arrival const &arrival, PutInfo *put)
{
    // Points at the caller's object, which must live until parsedReplyEnd() clears the pointer.
    m_currentPut = arrival.isPut ? put : nullptr;
    m_parsingLoadAll = arrival.loadAll;
    m_parsingSentAt = arrival.sentAt;
    m_parsingWhole = parsingWholeOf(arrival);
    m_currentPageWrite = pageWriteOf(arrival.pageWrite);
    m_currentPageWriteServer = arrival.pageWriteServer;
    m_shownRecordsTouched = false;
}

// The pointer leads into m_pageWrites, so it holds only while the entry stays there. The number
// -1, no page write, is expected to find nothing and gives null.
SettingsDialog::PageWrite *SettingsDialog::pageWriteOf(int id)
{
    auto const found = m_pageWrites.find(id);
    return found == m_pageWrites.end() ? nullptr : &found.value();
}

void SettingsDialog::parsedReplyEnd(Arrival const &arrival, PutInfo &put, bool parsed)
{
    // The members go back to their resting values before the endings below run, so a read started
    // by one of them does not inherit this arrival's data. At rest, a document counts as whole and
    // as sent now.
    m_currentPageWrite = nullptr;
    m_parsingWhole = true;
    m_parsingSentAt = writeLedger.now();
    m_parsingLoadAll = NoLoadAll;
    m_currentPut = nullptr;
    if (arrival.isPut)
        putFinished(put);
    tableEditReplyEnded(arrival.tableEdit, arrival.error);
    pageWriteReplyEnded(arrival, parsed);
    shownRecordsTell();
}

void SettingsDialog::arrivalEnded(Arrival const &arrival, bool read)
{
    // Without a status the command counts as failed, whatever outcome the arrival carries.
    if (arrival.particleCommand)
        particleDevicesCommandEnded(arrival.hasStatus ? arrival.outcome : ServiceOutcome::Failed, arrival.error);
    // Told while the intake is still busy: what the caller reads next waits
    // its turn instead of running inside this.
    if (arrival.taken)
        arrival.taken(read);
    m_intake.collectRefusals = false;
    // Lowered last, so that the next arrival is not begun before this one has been told to its
    // caller.
    --m_intake.busy;
}

// Stores the body in the slot its own content names and starts the join when no slot is empty. A
// failed reply with a status of 500 or more passes the first test, so that the service's own error
// text can still be looked for in it below.
void SettingsDialog::gather(Arrival const &arrival, bool catalogue)
{
    // Cut, past the size limit or in an encoding the client cannot read:
    // the request layer says why.
    if (arrival.outcome == ServiceOutcome::Failed && arrival.status < 500) {
        loadFailed(catalogue, tr("a reply could not be used (%1)").arg(arrival.error));
        return;
    }
    // The body is added by hand: its request has left the table and it is in no slot yet, so
    // loadBytes() does not see it. With a limit of 100, 70 counted and a body of 40 make 110 and
    // end the load.
    if (loadBytes(catalogue) + arrival.body.size() > ServiceCall::replyLimit()) {
        loadFailed(catalogue, tr("a reply could not be used (%1)").arg(loadBudgetText()));
        return;
    }
    QList<Slot> const &table = catalogue ? catalogueSlots() : setupSlots();
    const int position = markedSlot(arrival.body, catalogue);
    if (position < 0) {
        // The request layer found no Error element in an answered reply: a
        // large one is not read through again for one.
        const QString refusal =
            arrival.outcome == ServiceOutcome::Answered ? QString() : serviceErrorText(arrival.body, arrival.errorAt);
        if (!refusal.isEmpty())
            loadFailed(catalogue, tr("the service answered: %1").arg(refusal));
        else
            loadFailed(catalogue,
                       tr("a reply (HTTP status %1) holds none of the collections asked for").arg(arrival.status));
        return;
    }
    this->*table.at(position).reply = arrival.body;
    // Empty can stand for missing, because a stored body holds at least its marker. The last reply
    // to arrive falls through to the join.
    for (Slot const &slot : table)
        if ((this->*slot.reply).isEmpty())
            return;
    joinAndParse(catalogue);
}

// Gives the table position of the collection a body holds, or -1 if it holds none. The position
// found first in the table wins, not the one found first in the body.
int SettingsDialog::markedSlot(QByteArray const &body, bool catalogue)
{
    // One pass over the body's '<' for all markers at once: a search of the
    // whole body per marker read a large reply a dozen times over.
    QList<Slot> const &table = catalogue ? catalogueSlots() : setupSlots();
    struct Marker
    {
        const char *text;
        std::size_t size;
    };
    QVarLengthArray<Marker, 16> markers;
    for (Slot const &slot : table)
        markers.append({slot.marker, std::strlen(slot.marker)});
    // `found` has one bit per marker, so a table of more than 32 rows would need a wider type; the
    // longer one has 16.
    Q_ASSERT(markers.size() <= 32);

    quint32 found = 0;
    const char *const begin = body.constData();
    const char *const end = begin + body.size();
    const char *at = begin;
    while (at < end) {
        at = static_cast<const char *>(std::memchr(at, '<', std::size_t(end - at)));
        if (!at)
            break;
        // The remaining length is compared with the marker's before anything else, which keeps
        // at[1] and memcmp() inside the body when a '<' stands near its end.
        const std::size_t left = std::size_t(end - at);
        for (int i = 0; i < markers.size(); ++i) {
            Marker const &marker = markers.at(i);
            // Comparing the second character first spares most memcmp() calls, since the first is
            // '<' in each marker.
            if (left >= marker.size && at[1] == marker.text[1] && std::memcmp(at, marker.text, marker.size) == 0) {
                found |= 1u << i;
                // Nothing can come before the first.
                if (i == 0)
                    return 0;
            }
        }
        ++at;
    }
    // The lowest bit wins. A catalogue body holding both the device types (position 7) and the
    // channels (position 8) has the bits 128 and 256 set and gives 7.
    for (int i = 0; i < markers.size(); ++i)
        if (found & (1u << i))
            return i;
    return -1;
}

QByteArray SettingsDialog::joinReplies(QList<QByteArray> const &bodies)
{
    return JoinedReplies(bodies).joined();
}

QString SettingsDialog::serviceErrorText(QByteArray const &body, qint64 errorAt)
{
    // The first Error element the reply holds, as its box would show it. A
    // body without the name holds none: a large one is not read for it.
    if (errorAt == ServiceCall::Result::noErrorElement || !body.contains("Error"))
        return QString();
    // "No access" with the path "/Users" becomes "No access (@ /Users)". An element without a
    // message gives an empty text, and the search goes on to the next one.
    const auto text = [](QXmlStreamAttributes const &attributes) {
        const QString message = attributes.value(QLatin1String("Message")).toString().trimmed();
        const QString path = attributes.value(QLatin1String("Path")).toString();
        if (message.isEmpty() || path.isEmpty())
            return message;
        return message + QLatin1String(" (@ ") + path + QLatin1Char(')');
    };
    // Where the request layer saw the first, each element of the name from
    // there is read alone: none comes before it, and the body around them is
    // not read again, only looked through for the next.
    if (errorAt >= 0 && errorAt < body.size()) {
        for (qint64 at = errorAt; at >= 0; at = ReplyBody::nextErrorAt(body, at)) {
            // The reader borrows the bytes from `at` onwards without copying them, so `body` must
            // outlive it. Only the first start element is read, so it does not matter that the
            // fragment is no complete document.
            QXmlStreamReader reader(QByteArray::fromRawData(body.constData() + at, body.size() - at));
            if (!reader.readNextStartElement() || reader.name() != QLatin1String("Error"))
                continue;
            const QString told = text(reader.attributes());
            if (!told.isEmpty())
                return told;
        }
        return QString();
    }
    // Reached when no usable position is known. A body that is not well-formed ends the loop too,
    // since atEnd() is also true after a parse error.
    QXmlStreamReader reader(body);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("Error"))
            continue;
        const QString told = text(reader.attributes());
        if (!told.isEmpty())
            return told;
    }
    return QString();
}

bool SettingsDialog::parseDocument(QByteArray const &document)
{
    // If a load's read cannot be moved aside, nothing is parsed and the caller gets false.
    if (!loadReadOutOfTheWay())
        return false;
    // QBuffer wants a pointer to a non-const array; the copy shares its data with the original, so
    // a large body is not duplicated.
    QByteArray copy(document);
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return parse(&buffer);
}

bool SettingsDialog::parseCombinedReplies(QList<QByteArray> const &bodies)
{
    // Without a departure time the bodies count as sent just now, so earlier writes are not taken
    // for later ones.
    return parseCombinedReplies(bodies, writeLedger.now());
}

void SettingsDialog::readReply(QByteArray const &body, quint64 departedAt, std::function<void(bool)> done)
{
    // A body that need not wait its turn is parsed at once, and `done` runs before this returns.
    // Otherwise it queues like a network reply and arrivalEnded() calls `done`, possibly much
    // later, so whatever `done` captures must live that long.
    if (!replyReadInTurn(body.size())) {
        done(parseCombinedReplies({body}, departedAt));
        return;
    }
    Arrival arrival;
    // The made-up arrival needs a status: without one fateOf() would call it unanswered, and
    // parsingWholeOf() asks for exactly 200.
    arrival.hasStatus = true;
    arrival.status = 200;
    arrival.body = body;
    arrival.sentAt = departedAt;
    arrival.taken = std::move(done);
    intake(arrival);
}

bool SettingsDialog::parseCombinedReplies(QList<QByteArray> const &bodies, quint64 departedAt)
{
    if (!loadReadOutOfTheWay())
        return false;
    // Replies finishing during the parse only queue; drainWaiting() takes them once busy is
    // lowered. If this runs inside another read, busy stays above zero and the outer loop takes
    // them instead.
    ++m_intake.busy;
    JoinedReplies document(bodies);
    m_parsingSentAt = departedAt;
    const bool ok = parse(&document);
    // Set back to now, so that a later parse without a departure time does not reuse this one's.
    m_parsingSentAt = writeLedger.now();
    --m_intake.busy;
    drainWaiting();
    return ok;
}
