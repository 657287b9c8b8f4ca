/*
 * Gives tests a thin handle on a main window: it holds one reference and forwards to the window's
 * members and slots, keeping no other state of its own. Getters that return references or pointers
 * expose the live state, so what a test writes through them is what the window works with next,
 * while deviceQueue(), queuedRanges() and similar methods return copies. Part of the state sits in
 * the window and part in per-page state objects behind its pointers, which is why their headers
 * are included. Requests can be stepped by hand: stop requestTimer(), ask for values, call pump(),
 * then look at queued(), first() and requestsInFlight(). The selection queries near the end read
 * the navigation bar, so an item has to be selected before they tell anything useful.
 */
#pragma once

#include "mainwindow.h"
#include "mainwindow_analyticsstate.h"
#include "mainwindow_dashboardsstate.h"
#include "mainwindow_exportsstate.h"
#include "mainwindow_itempagesstate.h"
#include "mainwindow_sensornetworkstate.h"

#include <QLabel>
#include <QStatusBar>

// What the tests look at and drive inside the main window, by the names the
// window uses.
class MainWindowTestAccess
{
public:
    // Takes no ownership, so the window has to outlive this object. DemoWindow keeps to that by
    // declaring access after window, which destroys it first.
    explicit MainWindowTestAccess(MainWindow &window) : w(window) {}
    MainWindow &w;

    // MainWindow is itself a Ui::MainWindow, so this is the same object under its base type and
    // not a copy.
    Ui::MainWindow &ui() { return w; }
    Authentication &authentication() { return w.m_authentication; }
    // DemoWindow::start() waits until this is non-null and currentSetupId() is no longer -1 before
    // it reports a remembered log-in as done.
    SettingsDialog *store() { return w.m_settingsDialog; }
    LogInDialog *logInDialog() { return w.m_logInDialog; }
    // The log-in state the status bar shows for good; empty before any.
    QString logInState()
    {
        // The label is looked up by object name, so renaming it makes this return an empty string
        // without any compile error.
        auto *label = w.m_statusbar->findChild<QLabel *>(QStringLiteral("m_statusBarLogInLabel"));
        // isVisibleTo() asks whether the label would show if the status bar did, so the result is
        // right even when the window itself was never shown on screen. A missing label and a
        // hidden one both give an empty string.
        return label && label->isVisibleTo(w.m_statusbar) ? label->text() : QString();
    }
    // Holds -1 as long as no setup is loaded; DemoWindow::start() polls for the change.
    int currentSetupId() const { return w.m_currentSetupId; }
    QMap<QString, QString> &lastSelectedSetups() { return w.m_lastSelectedSetups; }
    QMap<QString, int> &lastSelectedSetupIds() { return w.m_lastSelectedSetupIds; }
    void setupsChooserFill(bool activate) { w.setupsChooserFill(activate); }
    // The index comes from the combo box, so a test has to choose the entry there before calling
    // this.
    void setupActivated() { w.setupActivated(w.m_setupsComboBox->currentIndex()); }
    // Once this timer is stopped, pump() runs the same timeout handler at the moments the test
    // chooses.
    QTimer &requestTimer() { return w.m_requestTimer; }
    QTimer &dataUpdateTimer() { return w.m_dataUpdateTimer; }
    QTimer &dataLiveTimer() { return w.m_dataLiveTimer; }
    // This timer and the ones for analytics and dashboards live in the page state objects, so
    // those objects must exist before the getters are called.
    QTimer &sensorNetworkLiveTimer() { return w.m_sensorNetwork->m_sensorNetworkLiveTimer; }
    QTimer &analyticsLiveTimer() { return w.m_analytics->m_analyticsLiveTimer; }
    QTimer &dashboardUpdateTimer() { return w.m_dashboards->m_dashboardUpdateTimer; }
    QTimer &analyticsClicksTimer() { return w.m_analytics->m_analyticsClicksTimer; }
    AnalyticsClickCounter &clickCounter() { return w.m_analytics->m_analyticsClicksCounter; }
    // The gateway and node logs belong to the sensor network state, while the server log between
    // them belongs to the analytics state.
    Log &gatewayLog() { return w.m_sensorNetwork->m_gatewayLog; }
    Log &serverLog() { return w.m_analytics->m_analyticsServerLog; }
    Log &nodeLog() { return w.m_sensorNetwork->m_nodeLog; }
    GatewayCommands &gatewayCommands() { return w.m_sensorNetwork->m_gatewayCommands; }
    QList<Version> &versions() { return w.m_versions; }
    NodeCommands &nodeCommands() { return w.m_sensorNetwork->m_nodeCommands; }
    // Returned by reference, as is the list of item ids below, so a test can empty the list and
    // then see which ids its next step adds.
    QList<int> &dashboardsModified() { return w.m_dashboards->m_modifiedDashboardIds; }
    QList<int> &dashboardItemsModified() { return w.m_dashboards->m_modifiedDashboardItemIds; }

    // Dashboards
    Dashboard *&shownDashboard() { return w.m_currentDashboard; }
    DashboardItemGraphSettingsDialog *graphSettingsDialog()
    {
        return w.m_dashboards->m_dashboardItemGraphSettingsDialog;
    }
    QMenu *dashboardMenu() { return w.m_dashboards->m_dashboardContextMenu; }
    // Calls the window's dashboardUpdate(); the redraw of a graph and the refresh of its data are
    // the separate calls further down.
    void dashboardSave() { w.dashboardUpdate(); }
    void dashboardConnect(Dashboard *dashboard) { w.dashboardConnect(dashboard); }
    void dashboardAdd() { w.dashboardAdd(); }
    void dashboardRename() { w.dashboardRename(); }
    void dashboardRemove() { w.dashboardRemove(); }
    void dropped(NavBarItem *item) { w.dashboardGraphNavBarItemDropped(item); }
    // The & matters in this and the next four getters: plain auto would hand out a copy, and
    // changes made by a test would not reach the window.
    auto &dashboardTreeItems() { return w.m_dashboardItems; }
    auto &deviceTreeItems() { return w.m_deviceItems; }
    auto &channelTreeItems() { return w.m_channelItems; }
    auto &combinedTreeItems() { return w.m_combinedDeviceChannelItems; }
    auto &transformationTreeItems() { return w.m_transformationChannelItems; }
    // A copy of the entries as they are now. Changing them does not touch the queue; first() and
    // lastQueued() give pointers to entries instead.
    QList<QueuedRequest> deviceQueue() { return w.m_deviceRequests.values(); }
    void dashboardUpdateData(bool reload) { w.dashboardUpdateData(reload); }
    void dashboardLiveUpdateData() { w.dashboardLiveUpdateData(); }
    void dashboardRedraw(DashboardItemGraph *graph) { w.dashboardUpdateGraphItem(graph); }
    static QColor dashboardColor(int index) { return MainWindow::dashboardGraphLineColor(index); }

    // Time bar
    QDateTime &from() { return w.m_timeControlsFromDateTime; }
    // Assigning through these time bar references changes the member without running a handler. To
    // go through the window's own reaction, use tillChanged(), fromChanged() or currentChanged(),
    // or call timeUpdate() afterwards.
    QDateTime &till() { return w.m_timeControlsTillDateTime; }
    QDateTime &current() { return w.m_timeControlsCurrentDateTime; }
    QDateTime &minimum() { return w.m_timeControlsMinimumDateTime; }
    QDateTime &maximum() { return w.m_timeControlsMaximumDateTime; }
    int &unit() { return w.m_timeControlsTimeUnit; }
    bool &lock() { return w.m_timeControlsLock; }
    bool &live() { return w.m_timeControlsLive; }
    SpanSlider *spanSlider() { return w.m_timeControlsSpanSlider; }
    void timeUpdate() { w.timeControlsUpdate(); }
    void liveClicked(bool flag) { w.timeControlsLiveClicked(flag); }
    // The false here and in next() fills the checked argument of a clicked signal.
    void previous() { w.timeControlsPreviousClicked(false); }
    void next() { w.timeControlsNextClicked(false); }
    // The slot gets an empty text, so the new unit cannot come from the argument; unit() gives
    // access to the member that holds it.
    void unitActivated() { w.timeControlsTimeUnitActivated(QString()); }
    void lockClicked(bool flag) { w.timeControlsLockClicked(flag); }
    void tillChanged(QDateTime const &dt) { w.timeControlsTillDateTimeChanged(dt); }
    void fromChanged(QDateTime const &dt) { w.timeControlsFromDateTimeChanged(dt); }
    void currentChanged(QDateTime const &dt) { w.timeControlsCurrentDateTimeChanged(dt); }
    void upperHandle(int position) { w.timeControlsSliderUpperPositionChanged(position); }

    // Queue
    void deviceRequest(Device *device, QString const &range, bool limit = true) { w.deviceRequest(device, range, limit); }
    // The limit flag is passed on unchanged, and its default of true matches deviceRequest() and
    // simulationRequest(), so a test has to ask for an unlimited request explicitly.
    void transformationRequest(DeviceTransformation *t, int channel, QString const &range, bool limit = true)
    {
        w.deviceTransformationChannelRequest(t, channel, range, limit);
    }
    void simulationRequest(SetupModel *m, QString const &type, int id, QString const &range, bool limit = true)
    {
        w.modelSimulationRequest(m, type, id, range, limit);
    }
    void optimizerRequest(SetupModel *m, int id, QString const &range) { w.modelCalibrationOptimizerVariableRequest(m, id, range); }
    void objectiveRequest(SetupModel *m, QString const &range) { w.modelCalibrationObjectiveRequest(m, range); }
    // Adds up the sizes of the maps of all request kinds. With two entries of one kind, none of a
    // second and one of a third, the result is 3.
    int queued() const
    {
        int count = 0;
        // Kinds are the indexes 0 to requestKinds - 1, so a new kind is counted here as soon as
        // the window raises requestKinds and requestMap() serves it.
        for (int kind = 0; kind < MainWindow::requestKinds; ++kind)
            count += w.requestMap(kind).size();
        return count;
    }
    // Goes by kind and then by map order, not by age: if kind 0 is empty and kind 1 holds two
    // entries, the first of kind 1 is returned even when another kind was asked for earlier. The
    // pointer leads into the map, so do not keep it across a call that may remove entries, such as
    // pump() or queueClear().
    QueuedRequest *first()
    {
        for (int kind = 0; kind < MainWindow::requestKinds; ++kind)
            if (!w.requestMap(kind).isEmpty())
                return &w.requestMap(kind).first();
        // Null means that no kind has an entry; attemptsOfFirst() and firstInFlight() rely on
        // this.
        return nullptr;
    }
    QueuedRequest *lastQueued() { return w.requestQueueLast(); }
    QMap<QByteArray, QueuedRequest> const &transformationQueue() const { return w.m_deviceTransformationChannelRequests; }
    // -1 stands for an empty queue, which keeps it apart from a queued entry with 0 attempts.
    int attemptsOfFirst() { return first() ? first()->attempts : -1; }
    // False both for an empty queue and for an entry still waiting, so check queued() too when the
    // difference matters.
    bool firstInFlight() { return first() && first()->inFlight; }
    // Runs the timeout handler once, directly. With the timer still running, its own timeouts
    // would mix with these calls and make the counts unpredictable.
    void pump() { w.requestTimerTimeout(); }
    QNetworkAccessManager *networkAccessManager() { return w.m_networkAccessManager; }
    // Counts the window's separate record of requests in flight, not the inFlight flags of the
    // queue entries that firstInFlight() reads.
    int requestsInFlight() const { return w.m_requestsInFlight.size(); }
    void queueClear() { w.requestQueueClear(); }

    // Replies
    bool read(QByteArray const &body) { return w.readReplyBody(body); }
    // A reply is being read in steps between the window's events.
    bool replyReading() const { return w.m_replyReading != nullptr; }
    // Whether the reply being read has an element of that name open.
    bool readingInside(QString const &element) const { return w.elementPath.contains(element); }
    void logOut() { w.authenticationLogOut(); }
    // Activates the entry at index 0 of the accounts, whichever account that is.
    void switchAccount() { w.authenticationAccountActivated(0); }
    void readSettings() { w.appReadSettings(); }
    void writeSettings() { w.appWriteSettings(); }
    void checkForUpdates() { w.checkForUpdates(); }
    // A direct request of the gateway page.
    void gatewayLogRequest(Device *device, QString const &range) { w.gatewayLogRequest(device, range); }

    // Item pages
    void deviceUpdate(Device *d, QDateTime const &from, QDateTime const &till, bool reload = false)
    {
        w.deviceUpdate(d, from, till, reload);
    }
    void transformationUpdate(DeviceTransformation *t, DeviceTransformationChannel *c, QDateTime const &from,
                              QDateTime const &till, bool reload = false)
    {
        w.deviceTransformationUpdate(t, c, from, till, reload);
    }
    void simulationUpdate(SetupModel *m, QString const &type, int id, QDateTime const &from, QDateTime const &till)
    {
        w.modelSimulationUpdate(m, type, id, from, till);
    }
    // Both times are default-constructed and therefore invalid, so the window gets no time range
    // from the test here, unlike in the other update calls.
    void combinedDeviceUpdate(CombinedDeviceChannel *c) { w.combinedDeviceUpdate(c, QDateTime(), QDateTime()); }
    void deviceLiveUpdate(Device *d) { w.deviceLiveUpdate(d); }
    void transformationLiveUpdate(DeviceTransformation *t, DeviceTransformationChannel *c)
    {
        w.deviceTransformationLiveUpdate(t, c);
    }
    void objectiveLiveUpdate(SetupModel *m) { w.modelCalibrationObjectiveLiveUpdate(m); }
    void combinedDeviceLiveUpdate(CombinedDeviceChannel *c) { w.combinedDeviceLiveUpdate(c); }
    // Range strings of every queued value request, sorted (the queue keeps
    // no sending order).
    QStringList queuedRanges() const
    {
        QStringList ranges;
        // Goes through the same kinds as queued() and keeps duplicates, so the list has as many
        // strings as queued() reports.
        for (int kind = 0; kind < MainWindow::requestKinds; ++kind)
            for (QueuedRequest const &entry : w.requestMap(kind))
                ranges << entry.rangeString;
        // Sorting makes the result comparable with a fixed list. The order is that of text, not of
        // numbers or times: "10" comes before "9", and an expected list has to be written the same
        // way.
        ranges.sort();
        return ranges;
    }
    void graphUpdate(PlotWidget *p, PlotCurve *c, Device *d, Channel *ch) { w.graphUpdate(p, c, d, ch); }
    void graphUpdateSimulation(PlotWidget *p, PlotCurve *c, SetupModel *m, QString const &type, int id)
    {
        w.graphUpdateModelSimulation(p, c, m, type, id);
    }
    // The device and channel plots with their curves belong to the item pages, while the gateway
    // plot below belongs to the sensor network state.
    PlotWidget *devicePlot() { return w.m_itemPages->m_devicePlot; }
    PlotCurve *devicePlotCurve() { return w.m_itemPages->m_devicePlotCurve; }
    PlotWidget *channelPlot() { return w.m_itemPages->m_deviceChannelPlot; }
    PlotCurve *channelPlotCurve() { return w.m_itemPages->m_deviceChannelPlotCurve; }
    PlotWidget *gatewayPlot() { return w.m_sensorNetwork->m_gatewayGraph; }
    ColorSelector *lineColorSelector() { return w.m_plotSettingsLineColorSelector; }
    ColorSelector *symbolColorSelector() { return w.m_plotSettingsSymbolColorSelector; }
    void regionZoom(Plot *plot, PlotSelector *selector) { w.graphRegionZoom(plot, selector); }
    void graphKey(QKeyEvent *event) { w.graphKeyEvent(event); }
    QVector<QDateTime> &fromHistory() { return w.m_timeControlsFromDateTimeHistory; }
    QVector<QDateTime> &tillHistory() { return w.m_timeControlsTillDateTimeHistory; }
    void channelInspectorMoved() { w.graphDeviceChannelValueInspectorMoved(); }
    void deviceInspectorMoved() { w.graphDeviceValueInspectorMoved(); }
    void deviceSelected(NavBarItem *item) { w.navBarDeviceSelected(item); }
    // Puts the pair straight into the window's list of device items without going through
    // navBarUpdate(), so a test can supply an item it made itself.
    void addDeviceItem(NavBarItem *item, SetupDevice *setupDevice) { w.m_deviceItems.append(item, setupDevice); }
    void reloadClicked() { w.timeControlsReloadClicked(); }
    void devicePrevious() { w.devicePlotPreviousClicked(false); }
    void deviceNext() { w.devicePlotNextClicked(false); }

    // Navigation
    void setStore(SettingsDialog *store, int setupId)
    {
        // Only the pointer is replaced; the previous dialog is not deleted. A test that puts in
        // its own store should keep the old pointer if it needs it back, and the new store has to
        // live as long as the window uses it.
        w.m_settingsDialog = store;
        // Set together with the store, because the id has to name a setup of that store and not of
        // the previous one.
        w.m_currentSetupId = setupId;
    }
    NavBar *navBar() { return w.m_navBar; }
    NavBarGroup *dashboardsGroup() { return w.m_navBarDashboardsGroup; }
    NavBarGroup *plantsGroup() { return w.m_navBarPlantsGroup; }
    NavBarGroup *sensorNetworkGroup() { return w.m_navBarSensorNetworkGroup; }
    NavBarGroup *modelsGroup() { return w.m_navBarModelsGroup; }
    NavBarGroup *devicesGroup() { return w.m_navBarDevicesGroup; }
    NavBarGroup *analyticsGroup() { return w.m_navBarAnalyticsGroup; }
    using Slot = void (MainWindow::*)();
    // The menus the tree gives its items, each with the slot a right click on
    // such an item reaches: dashboard, device, device channel, simulation
    // quantity, all optimizer variables, optimizer variable, objective value,
    // gateway, gateway sensor, node, node sensor.
    QList<QPair<QMenu *, Slot>> contextMenus()
    {
        // The pairs follow the order named above, so a test may go by position; a new menu needs
        // its place in both. Slots are held as pointers to members without arguments and are
        // called on a window as (window.*slot)(), so a slot with parameters does not fit this
        // list.
        return {{w.m_dashboards->m_dashboardContextMenu, &MainWindow::dashboardContextMenuRequest},
                {w.m_exports->m_deviceContextMenu, &MainWindow::deviceContextMenuRequest},
                {w.m_exports->m_deviceChannelContextMenu, &MainWindow::deviceChannelContextMenuRequest},
                {w.m_exports->m_modelSimulationQuantityContextMenu,
                 &MainWindow::modelSimulationQuantityContextMenuRequest},
                {w.m_exports->m_modelCalibrationAllOptimizerVariablesContextMenu,
                 &MainWindow::modelCalibrationAllOptimizerVariablesContextMenuRequest},
                {w.m_exports->m_modelCalibrationOptimizerVariableContextMenu,
                 &MainWindow::modelCalibrationOptimizerVariableContextMenuRequest},
                {w.m_exports->m_modelCalibrationObjectiveValueContextMenu,
                 &MainWindow::modelCalibrationObjectiveValueContextMenuRequest},
                {w.m_gatewayContextMenu, &MainWindow::setupGatewayContextMenuRequest},
                {w.m_gatewaySensorContextMenu, &MainWindow::setupGatewaySensorContextMenuRequest},
                {w.m_nodeContextMenu, &MainWindow::setupNodeContextMenuRequest},
                {w.m_sensorContextMenu, &MainWindow::setupSensorContextMenuRequest}};
    }
    // The window's slots for a dashboard's selected, moved, double-clicked
    // and export-clicked tile signals.
    static QList<Slot> dashboardTileSlots()
    {
        // The order is that of the signals named above, and a test that picks by index depends on
        // it.
        return {&MainWindow::dashboardItemSelected, &MainWindow::dashboardItemMoved,
                &MainWindow::dashboardItemDoubleClicked, &MainWindow::dashboardItemExportClicked};
    }
    // Gives the slot's address for checking or making connections, whereas dashboardAdd() runs it.
    static Slot dashboardAddSlot() { return &MainWindow::dashboardAdd; }
    static Slot dashboardRemoveSlot() { return &MainWindow::dashboardRemove; }
    // How many connections a signal (SIGNAL(...) text) of a sender has; only
    // QObject and its subclasses may ask, so a subclass asks for the test.
    static int connections(QObject const *sender, char const *signal)
    {
        // QObject::receivers() is protected, and a local subclass is enough to get at it; no Peek
        // object is ever created.
        struct Peek : QObject
        {
            static int of(QObject const *object, char const *signal)
            {
                // The function has to be named through Peek, since &QObject::receivers would be
                // refused here as protected. The pointer's type still belongs to QObject, where
                // the function is declared, so it can be applied to a sender of any class without
                // a cast.
                auto const count = &Peek::receivers;
                return (object->*count)(signal);
            }
        };
        // Qt counts connections and not distinct receivers: the same slot connected twice to the
        // signal gives 2, which lets a test notice a doubled connection.
        return Peek::of(sender, signal);
    }
    void navBarUpdate() { w.navBarUpdate(); }
    void navBarClear() { w.navBarClear(); }
    void navBarSelectItem(NavBarItem *item) { w.navBarSelectItem(item); }
    void navBarSearchTextEdited() { w.navBarSearchTextEdited(); }
    void navBarSearchNext() { w.navBarSearchNextClicked(); }
    void navBarSearchPrevious() { w.navBarSearchPreviousClicked(); }
    QList<NavBarItem *> &navBarSearchFoundItems() { return w.m_navBarSearchFoundItems; }
    // A copy of the pointer to the current match; navBarSearchNext() and navBarSearchPrevious()
    // are the steps to call before reading it again.
    NavBarItem *navBarSearchCurrentItem() { return w.m_navBarSearchCurrentItem; }
    NavBarItem *dashboardSharedItem() { return w.m_dashboardSharedItem; }
    NavBarItem *dashboardPrivateItem() { return w.m_dashboardPrivateItem; }
    void dashboardRemoveItem() { w.dashboardRemoveItemClicked(); }
    // Reads the same member as shownDashboard(), but as a copy of the pointer, so the window's
    // dashboard cannot be replaced through it.
    Dashboard *currentDashboard() { return w.m_currentDashboard; }
    // Every item list with its name, for checks over all of them.
    QList<QPair<QString, QList<NavBarItem *>>> navBarItemLists()
    {
        // The outer list is built anew on each call, so ask again after navBarUpdate() or
        // navBarClear() instead of keeping an old result with its item pointers. Devices and
        // channels appear twice, once for the plants and once on their own, and the name tells a
        // failing check which list is meant. A new item list in the window has to be added here by
        // hand, or checks over all lists will pass it by.
        return {{QStringLiteral("dashboard"), w.m_dashboardItems.items()},
                {QStringLiteral("plant"), w.m_plantItems.items()},
                {QStringLiteral("plantDevice"), w.m_plantDeviceItems.items()},
                {QStringLiteral("plantChannel"), w.m_plantChannelItems.items()},
                {QStringLiteral("plantTransformationChannel"), w.m_plantTransformationChannelItems.items()},
                {QStringLiteral("plantCombinedDeviceChannel"), w.m_plantCombinedDeviceChannelItems.items()},
                {QStringLiteral("gateway"), w.m_gatewayItems.items()},
                {QStringLiteral("node"), w.m_nodeItems.items()},
                {QStringLiteral("sensor"), w.m_sensorItems.items()},
                {QStringLiteral("gatewaySensor"), w.m_gatewaySensorItems.items()},
                {QStringLiteral("setupModel"), w.m_setupModelItems.items()},
                {QStringLiteral("parameter"), w.m_parameterItems.items()},
                {QStringLiteral("algebraicVariable"), w.m_algebraicVariableItems.items()},
                {QStringLiteral("derivedVariable"), w.m_derivedVariableItems.items()},
                {QStringLiteral("optimizerVariable"), w.m_optimizerVariableItems.items()},
                {QStringLiteral("objectiveValue"), w.m_objectiveValueItems.items()},
                {QStringLiteral("device"), w.m_deviceItems.items()},
                {QStringLiteral("channel"), w.m_channelItems.items()},
                {QStringLiteral("transformationChannel"), w.m_transformationChannelItems.items()},
                {QStringLiteral("combinedDeviceChannel"), w.m_combinedDeviceChannelItems.items()}};
    }
    // What the device plot draws is kept in three lists, one for each kind of channel, so a check
    // of the whole plot has to look at all three. The gateway plot has the same three below.
    QList<Channel *> &devicePlotChannels() { return w.m_itemPages->m_devicePlotChannels; }
    QList<CombinedDeviceChannel *> &devicePlotCombinedDeviceChannels()
    {
        return w.m_itemPages->m_devicePlotCombinedDeviceChannels;
    }
    QList<DeviceTransformationChannel *> &devicePlotTransformationChannels()
    {
        return w.m_itemPages->m_devicePlotTransformationChannels;
    }
    QList<Channel *> &gatewayPlotChannels() { return w.m_sensorNetwork->m_gatewayPlotChannels; }
    QList<CombinedDeviceChannel *> &gatewayPlotCombinedDeviceChannels() { return w.m_sensorNetwork->m_gatewayPlotCombinedDeviceChannels; }
    QList<DeviceTransformationChannel *> &gatewayPlotTransformationChannels()
    {
        return w.m_sensorNetwork->m_gatewayPlotDeviceTransformationChannels;
    }
    // This and the following checks take no item: they ask about the current selection, so call
    // navBarSelectItem() first.
    bool isDevice() { return w.navBarSelectedItemIsDevice(); }
    bool isChannel() { return w.navBarSelectedItemIsChannel(); }
    bool isTransformationChannel() { return w.navBarSelectedItemIsDeviceTransformationChannel(); }
    bool isCombinedChannel() { return w.navBarSelectedItemIsCombinedDeviceChannel(); }
    bool isGateway() { return w.navBarSelectedItemIsGateway(); }
    bool isNode() { return w.navBarSelectedItemIsNode(); }
    bool isObjectiveValue() { return w.navBarSelectedItemIsObjectiveValue(); }
    // The selected... methods answer through the pointers passed in. Set the variables to null or
    // a known value beforehand, so that a selection of another kind cannot leave a stale result
    // from an earlier call.
    void selectedCombinedChannel(CombinedDeviceChannel **c) { w.navBarSelectedItemCombinedDeviceChannel(c); }
    void selectedDeviceAndChannel(Device **d, Channel **c) { w.navBarSelectedItemDeviceAndChannel(d, c); }
    void selectedTransformationAndChannel(DeviceTransformation **t, DeviceTransformationChannel **c)
    {
        w.navBarSelectedItemDeviceTransformationAndChannel(t, c);
    }
    // Fills model, type and id, the same three values that simulationUpdate() and
    // simulationRequest() take, so a selection can be passed straight on to them.
    void selectedModelSimulation(SetupModel **m, QString *type, int *id) { w.navBarSelectedItemModelSimulation(m, type, id); }
    void selectedOptimizerVariable(SetupModel **m, int *id) { w.navBarSelectedItemModelCalibrationOptimizerVariable(m, id); }
    void selectedObjective(SetupModel **m) { w.navBarSelectedItemModelCalibrationObjective(m); }
};
