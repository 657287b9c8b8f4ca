/*
 * Gives tests a thin handle on one MainWindow, forwarding calls to its handlers and exposing its
 * state. A test typically sets state through the accessors, runs a handler or a tick, then reads
 * logs, models or plot data back. The object keeps only a reference, so the window must outlive
 * it. Many accessors go through m_sensorNetwork, which must be set before they are used.
 */
#pragma once

#include "mainwindow.h"
#include "mainwindow_sensornetworkstate.h"

#include <QNetworkAccessManager>

// What the gateway and node page tests look at and drive inside the main
// window, by the names the window uses.
class SensorNetworkTestAccess
{
public:
    explicit SensorNetworkTestAccess(MainWindow &window) : w(window) {}
    MainWindow &w;

    Ui::MainWindow &ui() { return w; }
    // Pointer accessors such as this one return the window's current pointer by value. Assigning
    // to the result leaves the window unchanged, and a kept copy does not follow if the window
    // later replaces the object.
    NavBar *navBar() { return w.m_navBar; }
    NavBarGroup *group() { return w.m_navBarSensorNetworkGroup; }
    QNetworkAccessManager *manager() { return w.m_networkAccessManager; }
    SettingsDialog *store() { return w.m_settingsDialog; }

    void showGateway(NavBarItem *item, SetupDevice const *setupDevice) { w.gatewayShow(item, setupDevice); }
    void showNode(NavBarItem *item, SetupDevice const *setupDevice) { w.nodeShow(item, setupDevice); }
    void clearPage() { w.sensorNetworkClear(); }
    // Calls the handler directly, so no button takes part and its enabled state is not consulted.
    void addClicked() { w.gatewayCommandAddClicked(false); }
    void removeClicked() { w.gatewayCommandRemoveClicked(false); }
    void nodeAddClicked() { w.nodeCommandAddClicked(false); }
    void nodeRemoveClicked() { w.nodeCommandRemoveClicked(false); }

    // What the two timers' timeouts run.
    QTimer &updateTimer() { return w.m_sensorNetwork->m_sensorNetworkUpdateTimer; }
    QTimer &liveTimer() { return w.m_sensorNetwork->m_sensorNetworkLiveTimer; }
    // The least time from the answer to one command add to the next add.
    int &addGap() { return w.m_sensorNetwork->m_addGapMSecs; }
    // Runs both updates at once on the caller's stack, gateway first, without waiting for the
    // timer. The timer is not touched here, so if it is running it can still fire once events are
    // processed.
    void updateTick()
    {
        w.gatewayUpdate();
        w.nodeUpdate();
    }
    void liveTick()
    {
        w.gatewayLiveUpdate();
        w.nodeLiveUpdate();
    }

    Log &gatewayLog() { return w.m_sensorNetwork->m_gatewayLog; }
    Log &nodeLog() { return w.m_sensorNetwork->m_nodeLog; }
    LogModel &gatewayLogModel() { return w.m_sensorNetwork->m_gatewayLogModel; }
    LogModel &nodeLogModel() { return w.m_sensorNetwork->m_nodeLogModel; }
    LogModelSortFilterProxy &gatewayLogProxy() { return w.m_sensorNetwork->m_gatewayLogModelSortFilterProxy; }
    LogModelSortFilterProxy &nodeLogProxy() { return w.m_sensorNetwork->m_nodeLogModelSortFilterProxy; }
    GatewayCommands &gatewayCommands() { return w.m_sensorNetwork->m_gatewayCommands; }
    NodeCommands &nodeCommands() { return w.m_sensorNetwork->m_nodeCommands; }
    GatewayCommandsModel &gatewayCommandsModel() { return w.m_sensorNetwork->m_gatewayCommandsModel; }
    NodeCommandsModel &nodeCommandsModel() { return w.m_sensorNetwork->m_nodeCommandsModel; }
    GatewayCommandsModelSortFilterProxy &gatewayCommandsProxy() { return w.m_sensorNetwork->m_gatewayCommandsModelSortFilterProxy; }
    NodeCommandsModelSortFilterProxy &nodeCommandsProxy() { return w.m_sensorNetwork->m_nodeCommandsModelSortFilterProxy; }

    // The lists come back by reference, so a test sees later changes without asking again. Their
    // elements are pointers, and holding the list does not keep those channels alive.
    QList<Channel *> &plotChannels() { return w.m_sensorNetwork->m_gatewayPlotChannels; }
    QList<CombinedDeviceChannel *> &plotCombinedChannels() { return w.m_sensorNetwork->m_gatewayPlotCombinedDeviceChannels; }
    QList<DeviceTransformationChannel *> &plotDerivedChannels() { return w.m_sensorNetwork->m_gatewayPlotDeviceTransformationChannels; }
    PlotWidget *plot() { return w.m_sensorNetwork->m_gatewayGraph; }
    PlotCurve *plotCurve() { return w.m_sensorNetwork->m_gatewayGraphCurve; }

    // Time bar
    QDateTime &from() { return w.m_timeControlsFromDateTime; }
    QDateTime &till() { return w.m_timeControlsTillDateTime; }
    QDateTime &maximum() { return w.m_timeControlsMaximumDateTime; }
    // Writing through this reference, or those for the times and the live flag, sets the member
    // alone and runs no handler. Use liveClicked or fromChanged to go through the window's own
    // handling.
    bool &lock() { return w.m_timeControlsLock; }
    bool &live() { return w.m_timeControlsLive; }
    void timeUpdate() { w.timeControlsUpdate(); }
    void liveClicked(bool flag) { w.timeControlsLiveClicked(flag); }
    void fromChanged(QDateTime const &dateTime) { w.timeControlsFromDateTimeChanged(dateTime); }

    // Hands the bytes straight to the window's reply reader, so a body can be tried without a
    // network request. The result is the reader's own.
    bool read(QByteArray const &body) { return w.readReplyBody(body); }
    // Always activates index 0, whichever account is current.
    void switchAccount() { w.authenticationAccountActivated(0); }
    void logOut() { w.authenticationLogOut(); }
};
