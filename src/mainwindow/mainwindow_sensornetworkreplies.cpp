#include "mainwindow.h"

#include "settingsdialog.h"
#include "xmlvalue.h"

#include <QTableView>

// Commands and log lines of the gateway and node page; what the store does
// not hold does not matter here, so nothing in these replies stops a parse.
bool MainWindow::sensorNetworkStart(QString const &name, QXmlStreamAttributes const &attributes, bool *handled)
{
    *handled = true;
    QDateTime stamp;
    if (name.startsWith(QLatin1String("GatewayCommand"))) {
        if (name == QLatin1String("GatewayCommand")) {
            if (pathHolds(QStringLiteral("GatewayCommandsPut")))
                m_gatewayCommands.mergeCancelAcknowledgement(attributes);
            return true;
        }
        if ((pathHolds(QStringLiteral("GatewayCommandsPostWithId")) || pathHolds(QStringLiteral("GatewayCommandsGetWithId")))
            && m_gatewayCommands.mergeReplyElement(name, attributes, &stamp))
            timeControlsRaiseMaximum(stamp);
        return true;
    }
    if (name.startsWith(QLatin1String("NodeCommand"))) {
        if (name == QLatin1String("NodeCommand")) {
            if (pathHolds(QStringLiteral("NodeCommandsPut")))
                m_nodeCommands.mergeCancelAcknowledgement(attributes);
            return true;
        }
        if ((pathHolds(QStringLiteral("NodeCommandsPostWithId")) || pathHolds(QStringLiteral("NodeCommandsGetWithId")))
            && m_nodeCommands.mergeReplyElement(name, attributes, &stamp))
            timeControlsRaiseMaximum(stamp);
        return true;
    }
    if (name == QLatin1String("LogItem")) {
        LogItem fields;
        if (!LogItem::fromReply(attributes, &fields))
            return true;
        if (pathHolds(QStringLiteral("GatewayLogGetWithId"))) {
            m_gatewayLog.add(fields.DeviceId, fields.DateTime, fields.Type, fields.Message);
            timeControlsRaiseMaximum(fields.DateTime);
        }
        if (pathHolds(QStringLiteral("NodeLogGetWithId"))) {
            m_nodeLog.add(fields.DeviceId, fields.DateTime, fields.Type, fields.Message);
            timeControlsRaiseMaximum(fields.DateTime);
        }
        if (pathHolds(QStringLiteral("ServerLogGet"))) {
            m_serverLog.add(fields.DeviceId, fields.DateTime, fields.Type, fields.Message);
            timeControlsRaiseMaximum(fields.DateTime);
        }
        return true;
    }
    if (name == QLatin1String("StatisticsClicksPut")) {
        if (attributes.hasAttribute(QLatin1String("Count")))
            m_analyticsClicksCount =
                qMax(0, m_analyticsClicksCount - XmlValue::toInt(attributes.value(QLatin1String("Count"))));
        return true;
    }
    if (name == QLatin1String("Dashboard") && pathHolds(QStringLiteral("DashboardsPut"))) {
        if (attributes.hasAttribute(QLatin1String("Id")))
            m_dashboardsModified.removeAll(XmlValue::toInt(attributes.value(QLatin1String("Id"))));
        return true;
    }
    if (name == QLatin1String("DashboardItem") && pathHolds(QStringLiteral("DashboardItemsPut"))) {
        if (attributes.hasAttribute(QLatin1String("Id")))
            m_dashboardItemsModified.removeAll(XmlValue::toInt(attributes.value(QLatin1String("Id"))));
        return true;
    }
    *handled = false;
    return true;
}

void MainWindow::sensorNetworkEnd(QString const &name)
{
    bool const gatewayCommands = name == QLatin1String("GatewayCommands");
    bool const nodeCommands = name == QLatin1String("NodeCommands");
    bool const logItems = name == QLatin1String("LogItems");
    if (name == QLatin1String("DashboardsPut") || name == QLatin1String("DashboardItemsPut")) {
        m_dashboardUpdateTimer.start();
        return;
    }
    if (gatewayCommands || nodeCommands) {
        if (m_timeControlsLive) {
            timeControlsMoveToMaximum();
            m_sensorNetworkLiveTimer.start();
        }
        int row = -1;
        if (QItemSelectionModel *selection = m_gatewayCommandsTableView->selectionModel()) {
            QModelIndexList const rows = selection->selectedIndexes();
            if (!rows.isEmpty())
                row = rows.first().row();
        }
        if (gatewayCommands)
            m_gatewayCommandsModel.setGatewayCommands(&m_gatewayCommands);
        else
            m_nodeCommandsModel.setNodeCommands(&m_nodeCommands);
        m_gatewayCommandsTableView->resizeColumnsToContents();
        if (row >= 0 && m_gatewayCommandsTableView->model())
            m_gatewayCommandsTableView->setCurrentIndex(m_gatewayCommandsTableView->model()->index(row, 0));
        timeControlsUpdate();
        return;
    }
    if (!logItems)
        return;
    bool const gateway = pathHolds(QStringLiteral("GatewayLogGetWithId"));
    bool const node = pathHolds(QStringLiteral("NodeLogGetWithId"));
    bool const server = pathHolds(QStringLiteral("ServerLogGet"));
    if (!gateway && !node && !server)
        return;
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
