/*
 * Takes commands, log lines and dashboard answers out of a service reply while it is parsed. The
 * start handler picks a branch by element name and asks pathHolds which wrapper the element stands
 * in, since one name can occur in several. Gateway and node entries gather in pending lists; the
 * end handler commits these to the collections, then updates the models and time controls. Cancel
 * acknowledgements, server log lines and dashboard answers are passed on as soon as their element
 * starts. replyParseEnd drops what is still pending, so no entry reaches the next reply.
 */
#include "mainwindow.h"

#include "settingsdialog.h"
#include "xmlvalue.h"

#include <QTableView>

// Commands and log lines of the gateway and node page; what the store does
// not hold does not matter here, so nothing in these replies stops a parse.
// They are held back until their list ends: a reply that is cut off changes
// neither a collection nor its span. An Error element ends nothing: what
// stands around it is taken in.
bool MainWindow::sensorNetworkStart(QString const &name, QXmlStreamAttributes const &attributes, bool *handled)
{
    *handled = true;
    // The prefix also matches the list and wrapper names, such as GatewayCommands and
    // GatewayCommandsPut, so those count as handled here too.
    if (name.startsWith(QLatin1String("GatewayCommand"))) {
        if (name == QLatin1String("GatewayCommand")) {
            if (pathHolds(QStringLiteral("GatewayCommandsPut")))
                m_gatewayCommands.mergeCancelAcknowledgement(attributes);
            return true;
        }
        // The element name is kept with its attributes because mergeReplyElement takes both at
        // commit time; appending keeps the order of the reply.
        if (pathHolds(QStringLiteral("GatewayCommandsPostWithId")) || pathHolds(QStringLiteral("GatewayCommandsGetWithId")))
            m_gatewayCommandsPending.append({name, attributes});
        return true;
    }
    if (name.startsWith(QLatin1String("NodeCommand"))) {
        if (name == QLatin1String("NodeCommand")) {
            if (pathHolds(QStringLiteral("NodeCommandsPut")))
                m_nodeCommands.mergeCancelAcknowledgement(attributes);
            return true;
        }
        if (pathHolds(QStringLiteral("NodeCommandsPostWithId")) || pathHolds(QStringLiteral("NodeCommandsGetWithId")))
            m_nodeCommandsPending.append({name, attributes});
        return true;
    }
    if (name == QLatin1String("LogItem")) {
        LogItem fields;
        // A line that fromReply rejects is skipped, and the parse goes on with the next one.
        if (!LogItem::fromReply(attributes, &fields))
            return true;
        SensorNetworkPendingLine const line{fields.DeviceId, fields.DateTime, fields.Type, fields.Message};
        if (pathHolds(QStringLiteral("GatewayLogGetWithId")))
            m_gatewayLogPending.append(line);
        if (pathHolds(QStringLiteral("NodeLogGetWithId")))
            m_nodeLogPending.append(line);
        // Server lines have no pending list: each is added and raises the time limit here, which
        // leaves only the model and time controls to the end handler.
        if (pathHolds(QStringLiteral("ServerLogGet"))) {
            m_serverLog.add(fields.DeviceId, fields.DateTime, fields.Type, fields.Message);
            timeControlsRaiseMaximum(fields.DateTime);
        }
        return true;
    }
    // The flag passed to dashboardAcknowledged tells the two kinds apart: false for a dashboard,
    // true for an item. Under other wrappers the element is claimed but nothing is done with it.
    if (name == QLatin1String("Dashboard")) {
        if (pathHolds(QStringLiteral("DashboardsPut")))
            dashboardAcknowledged(false, attributes);
        else if (pathHolds(QStringLiteral("DashboardsPost")))
            dashboardCreatedRead(attributes);
        else if (pathHolds(QStringLiteral("DashboardsDeleteWithId")))
            dashboardDeletedRead(attributes);
        return true;
    }
    if (name == QLatin1String("DashboardItem")) {
        if (pathHolds(QStringLiteral("DashboardItemsPut")))
            dashboardAcknowledged(true, attributes);
        else if (pathHolds(QStringLiteral("DashboardItemsDelete")))
            dashboardItemDeletedRead(attributes);
        return true;
    }
    // Name and wrapper are tested together, so a DashboardItemGraph in another reply falls through
    // and is reported as not handled.
    if (name == QLatin1String("DashboardItemGraph") && pathHolds(QStringLiteral("DashboardItemsPost"))) {
        dashboardItemCreatedRead();
        return true;
    }
    *handled = false;
    // The return value is true on every path; only *handled tells the caller whether the element
    // was taken here.
    return true;
}

void MainWindow::sensorNetworkEnd(QString const &name)
{
    bool const gatewayCommands = name == QLatin1String("GatewayCommands");
    bool const nodeCommands = name == QLatin1String("NodeCommands");
    bool const logItems = name == QLatin1String("LogItems");
    // Started at the wrapper's end, so once for all the acknowledgements inside it.
    if (name == QLatin1String("DashboardsPut") || name == QLatin1String("DashboardItemsPut")) {
        m_dashboardUpdateTimer.start();
        return;
    }
    // Elements that stood in their wrapper without a list around them are
    // taken in at the wrapper's end.
    using Family = SensorNetworkLoading::Family;
    if (name == QLatin1String("GatewayCommandsGetWithId") || name == QLatin1String("GatewayCommandsPostWithId")
        || name == QLatin1String("NodeCommandsGetWithId") || name == QLatin1String("NodeCommandsPostWithId")) {
        Family const family = name.startsWith(QLatin1String("Gateway")) ? Family::Gateway : Family::Node;
        // When a GatewayCommands list stood inside the wrapper, its own end has already committed
        // and emptied the pending entries, and this test keeps the refresh from running twice.
        if (!(family == Family::Gateway ? m_gatewayCommandsPending : m_nodeCommandsPending).isEmpty()) {
            sensorNetworkCommitCommands(family);
            sensorNetworkCommandsRefresh(family);
        }
        return;
    }
    // With nothing pending, the name falls through to the logItems test below and returns there.
    if (name == QLatin1String("GatewayLogGetWithId") && !m_gatewayLogPending.isEmpty()) {
        sensorNetworkCommitLog(Family::Gateway);
        m_gatewayLogModel.setLog(&m_gatewayLog);
        return;
    }
    if (name == QLatin1String("NodeLogGetWithId") && !m_nodeLogPending.isEmpty()) {
        sensorNetworkCommitLog(Family::Node);
        m_nodeLogModel.setLog(&m_nodeLog);
        return;
    }
    // A cancel acknowledgement refreshes at the end of its wrapper too: the
    // service need not put a command list around it.
    bool const gatewayPut = name == QLatin1String("GatewayCommandsPut");
    bool const nodePut = name == QLatin1String("NodeCommandsPut");
    // A Put reply that does hold a command list passes here twice, at the list's end and at the
    // wrapper's. Committing an empty pending list changes nothing.
    if (gatewayCommands || nodeCommands || gatewayPut || nodePut) {
        bool const gateway = gatewayCommands || gatewayPut;
        sensorNetworkCommitCommands(gateway ? SensorNetworkLoading::Family::Gateway
                                            : SensorNetworkLoading::Family::Node);
        // Must follow the commit, which may raise the maximum that the controls are moved to here.
        if (m_timeControlsLive) {
            timeControlsMoveToMaximum();
            m_sensorNetworkLiveTimer.start();
        }
        sensorNetworkCommandsRefresh(gateway ? SensorNetworkLoading::Family::Gateway
                                             : SensorNetworkLoading::Family::Node);
        timeControlsUpdate();
        return;
    }
    if (!logItems)
        return;
    // All three logs use the element name LogItems, so only the path tells which one has ended.
    bool const gateway = pathHolds(QStringLiteral("GatewayLogGetWithId"));
    bool const node = pathHolds(QStringLiteral("NodeLogGetWithId"));
    bool const server = pathHolds(QStringLiteral("ServerLogGet"));
    if (!gateway && !node && !server)
        return;
    if (gateway)
        sensorNetworkCommitLog(SensorNetworkLoading::Family::Gateway);
    if (node)
        sensorNetworkCommitLog(SensorNetworkLoading::Family::Node);
    // The next live tick is started only once this reply's lines are in. The server log runs on
    // the analytics timer, the gateway and node logs on the sensor network timer.
    if (m_timeControlsLive) {
        timeControlsMoveToMaximum();
        (server ? m_analyticsLiveTimer : m_sensorNetworkLiveTimer).start();
    }
    if (gateway)
        m_gatewayLogModel.setLog(&m_gatewayLog);
    if (node)
        m_nodeLogModel.setLog(&m_nodeLog);
    if (server)
        m_serverLogModel.setLog(&m_serverLog);
    timeControlsUpdate();
}

void MainWindow::sensorNetworkCommitLog(SensorNetworkLoading::Family family)
{
    bool const gateway = family == SensorNetworkLoading::Family::Gateway;
    Log &log = gateway ? m_gatewayLog : m_nodeLog;
    // The lines are copied and the member cleared before the loop, so a later commit at the
    // wrapper's end cannot add them again.
    QList<SensorNetworkPendingLine> const lines = gateway ? m_gatewayLogPending : m_nodeLogPending;
    (gateway ? m_gatewayLogPending : m_nodeLogPending).clear();
    // The limits only rise: raising once to the newest stamp is the same as
    // raising per line, without a walk over the tiles for each.
    QDateTime newest;
    for (SensorNetworkPendingLine const &line : lines) {
        log.add(line.deviceId, line.dateTime, line.type, line.message);
        // A line without a valid stamp is still logged but has no say in the limit. Stamps of
        // 10:05, none, 10:20 and 10:10 leave newest at 10:20.
        if (line.dateTime.isValid() && (!newest.isValid() || newest < line.dateTime))
            newest = line.dateTime;
    }
    if (newest.isValid())
        timeControlsRaiseMaximum(newest);
}

void MainWindow::sensorNetworkCommitCommands(SensorNetworkLoading::Family family)
{
    bool const gateway = family == SensorNetworkLoading::Family::Gateway;
    QList<SensorNetworkPendingCommand> const elements = gateway ? m_gatewayCommandsPending : m_nodeCommandsPending;
    (gateway ? m_gatewayCommandsPending : m_nodeCommandsPending).clear();
    QDateTime newest;
    for (SensorNetworkPendingCommand const &element : elements) {
        QDateTime stamp;
        bool const read = gateway ? m_gatewayCommands.mergeReplyElement(element.name, element.attributes, &stamp)
                                  : m_nodeCommands.mergeReplyElement(element.name, element.attributes, &stamp);
        // The stamp counts only if the merge accepted the element; if none qualifies, newest stays
        // invalid and the time limit is left alone.
        if (read && stamp.isValid() && (!newest.isValid() || newest < stamp))
            newest = stamp;
    }
    if (newest.isValid())
        timeControlsRaiseMaximum(newest);
}

// Runs after each parse, successful or not, and also when a reply is refused for its size before
// parsing starts. Entries already committed are not touched.
void MainWindow::sensorNetworkDropPending()
{
    m_gatewayLogPending.clear();
    m_nodeLogPending.clear();
    m_gatewayCommandsPending.clear();
    m_nodeCommandsPending.clear();
}
