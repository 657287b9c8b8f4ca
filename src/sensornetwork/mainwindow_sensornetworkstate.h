#pragma once

#include "gatewaycommandsmodel.h"
#include "log.h"
#include "logitem.h"
#include "logmodel.h"
#include "nodecommandsmodel.h"
#include "sensornetworkloading.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QXmlStreamAttributes>

class Channel;
class CombinedDeviceChannel;
class DeviceTransformationChannel;
class NavBarItem;
class QNetworkReply;
class PlotCurve;
class PlotWidget;

// What the main window's gateway and node page holds: the loaded logs and
// commands of every gateway and node with their models, the page's graph
// and channel lists, and the reply elements not taken in yet. Only the
// page's own files see it.
struct SensorNetworkState
{
    QTimer m_sensorNetworkUpdateTimer;
    QTimer m_sensorNetworkLiveTimer;
    GatewayCommands m_gatewayCommands;
    GatewayCommandsModel m_gatewayCommandsModel{&m_gatewayCommands};
    GatewayCommandsModelSortFilterProxy m_gatewayCommandsModelSortFilterProxy{&m_gatewayCommands};
    Log m_gatewayLog;
    LogModel m_gatewayLogModel{&m_gatewayLog};
    LogModelSortFilterProxy m_gatewayLogModelSortFilterProxy{&m_gatewayLog};
    NodeCommands m_nodeCommands;
    NodeCommandsModel m_nodeCommandsModel{&m_nodeCommands};
    NodeCommandsModelSortFilterProxy m_nodeCommandsModelSortFilterProxy{&m_nodeCommands};
    Log m_nodeLog;
    LogModel m_nodeLogModel{&m_nodeLog};
    LogModelSortFilterProxy m_nodeLogModelSortFilterProxy{&m_nodeLog};
    // Owned through the widget tree.
    PlotWidget *m_gatewayGraph = nullptr;
    PlotCurve *m_gatewayGraphCurve = nullptr;

    // The channel chooser: the raw channels (plain or combined device), then
    // the derived outputs.
    QList<Channel *> m_gatewayPlotChannels;
    QList<CombinedDeviceChannel *> m_gatewayPlotCombinedDeviceChannels;
    QList<DeviceTransformationChannel *> m_gatewayPlotDeviceTransformationChannels;
    // The item and device the page was built for; the item goes with the tree.
    QPointer<NavBarItem> m_sensorNetworkItem;
    SensorNetworkLoading::Family m_sensorNetworkFamily = SensorNetworkLoading::Family::Gateway;
    int m_sensorNetworkDeviceId = -1;
    // What the page build connected; the next build undoes it.
    QList<QMetaObject::Connection> m_sensorNetworkConnections;

    // Reply elements held back until the end of their list.
    struct PendingLine
    {
        int deviceId;
        QDateTime dateTime;
        LogItem::LogItemType type;
        QString message;
    };
    struct PendingCommand
    {
        QString name;
        QXmlStreamAttributes attributes;
    };
    QList<PendingLine> m_gatewayLogPending;
    QList<PendingLine> m_nodeLogPending;
    QList<PendingCommand> m_gatewayCommandsPending;
    QList<PendingCommand> m_nodeCommandsPending;

    // The command adds and cancels the user asked for, by the reply that
    // answers each, so that one refused or not confirmed is told.
    enum Write { NoWrite, GatewayAdd, NodeAdd, GatewayCancel, NodeCancel };
    struct CommandWrite
    {
        int write = NoWrite;
        int deviceId = -1;
        QString name;  // the command's kind as the table names it
    };
    QHash<QNetworkReply *, int> m_commandWrites;  // the reply's ticket
    QHash<int, CommandWrite> m_commandWriteTickets;
    int m_nextCommandWriteTicket = 1;
    // The write whose answer is being read; whether the answer named the
    // command (a cancel's acknowledgement, with the status it gives) and
    // whether it confirmed the write.
    int m_commandWriteReading = NoWrite;
    bool m_commandWriteNamed = false;
    int m_commandWriteStatus = -1;
    bool m_commandWriteConfirmed = false;
    // Adds go out one at a time, each a second or more after the answer to
    // the one before: the service stamps a command with its whole second,
    // and two commands of one device within a second share their key.
    struct WaitingAdd
    {
        SensorNetworkLoading::Family family;
        int deviceId;
        QByteArray body;
        QString name;
        quint64 session;  // an add of an account left is not sent
    };
    QList<WaitingAdd> m_addsWaiting;
    bool m_addOut = false;
    QElapsedTimer m_addAnswered;  // invalid until the first answer
    int m_addGapMSecs = 1000;
};
