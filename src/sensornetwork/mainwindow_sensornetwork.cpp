/*
 * Runs the gateway page and the node page, which share one set of widgets and differ in the Family
 * that picks their collections, models, proxies and slots. sensorNetworkShow() records the page's
 * item, family and device and rewires the widgets; later calls go through sensorNetworkDevice(),
 * which gives null once that page is no longer the selected one. Loads ask for ranges of log lines
 * and commands, the parser's start and end calls park the reply's elements, and the commit methods
 * move them into the collections. Adds wait in a queue and go out one at a time; adds and cancels
 * carry a ticket from sending until their outcome is told.
 */
#include "mainwindow.h"
#include "mainwindow_sensornetworkstate.h"

#include "device.h"
#include "gatewaycommanddialog.h"
#include "navbar.h"
#include "navbargroup.h"
#include "navbaritem.h"
#include "nodecommanddialog.h"
#include "plot.h"
#include "plotcurve.h"
#include "plotdata.h"
#include "plotwidget.h"
#include "prompt.h"
#include "sensornetworkchannels.h"
#include "settingsdialog.h"
#include "setupdevice.h"

#include <QApplication>
#include <QNetworkReply>
#include <QTimer>

#include <functional>
#include <utility>

using Family = SensorNetworkLoading::Family;

namespace {

QString const deviceObject = QStringLiteral("Device");

} // namespace

void MainWindow::gatewayShow(NavBarItem *item, SetupDevice const *setupDevice)
{
    sensorNetworkShow(Family::Gateway, item, setupDevice);
}

void MainWindow::nodeShow(NavBarItem *item, SetupDevice const *setupDevice)
{
    sensorNetworkShow(Family::Node, item, setupDevice);
}

void MainWindow::navBarSensorNetworkGatewaySelected(NavBarItem *selectedItem)
{
    // m_selectedItem is tested as well as the argument: the bar's current selection must itself be
    // a gateway. sensorNetworkShow() later demands that the two are the same item.
    if (!selectedItem || !m_navBar || !m_gatewayItems.contains(m_navBar->m_selectedItem))
        return;
    // The set-up device is found through the item's position; -1 means that the item is not among
    // the gateways, and the page stays as it is.
    int const index = m_gatewayItems.indexOf(selectedItem);
    if (index >= 0)
        gatewayShow(selectedItem, m_gatewayItems.object(index));
}

void MainWindow::navBarSensorNetworkNodeSelected(NavBarItem *selectedItem)
{
    if (!selectedItem || !m_navBar || !m_nodeItems.contains(m_navBar->m_selectedItem))
        return;
    int const index = m_nodeItems.indexOf(selectedItem);
    if (index >= 0)
        nodeShow(selectedItem, m_nodeItems.object(index));
}

bool MainWindow::sensorNetworkMayWrite(Device const *device) const
{
    // A null device has no write right, so callers may pass the result of a lookup unchecked.
    // Otherwise a right for this one device is enough, and so is a right for all devices.
    if (!m_settingsDialog || !device)
        return false;
    Permissions &permissions = m_settingsDialog->permissions;
    return permissions.hasWriteAccessForId(deviceObject, device->Id) || permissions.hasWriteAccessForAll(deviceObject);
}

// The user's own rights changed: the shown page's commands group follows
// the device's write right.
void MainWindow::sensorNetworkRightsFollow()
{
    // The page's own family is passed, so the family test inside the lookup cannot fail here; what
    // remains tested is that the page's item is still selected and its device still held.
    Device const *device = sensorNetworkDevice(m_sensorNetwork->m_sensorNetworkFamily);
    if (device && m_mainStackedWidget->currentWidget() == m_gatewayWidget)
        m_gatewayCommandsWidget->setVisible(sensorNetworkMayWrite(device));
}

// False after telling why: a command goes only while the user may write the
// device, as he may now.
bool MainWindow::sensorNetworkMayCommand(Device const *device, bool add)
{
    // A missing device gives false without a message, since there is nothing to tell the user
    // about; the warning is for a device that exists but may not be written.
    if (!device || sensorNetworkMayWrite(device))
        return bool(device);
    Prompt::warning(this, add ? translate("Add command") : translate("Cancel command"),
                    translate("Commands of this device can be sent only with write access to the device."),
                    QMessageBox::Ok, QMessageBox::Ok);
    return false;
}

// The device of the shown page while its item is the selected one; looked up
// by id each time, as the store's lists may have been replaced meanwhile.
Device *MainWindow::sensorNetworkDevice(Family family) const
{
    // The family test makes a call meant for the other page come to nothing: while a node is
    // shown, asking for Family::Gateway gives null, and the gateway slots and loads end there.
    if (!m_settingsDialog || !m_navBar || !m_sensorNetwork->m_sensorNetworkItem || family != m_sensorNetwork->m_sensorNetworkFamily)
        return nullptr;
    NavBarItem *selected = m_navBar->m_selectedItem;
    // The pointers are compared before the group is asked, so an item that has been replaced or
    // taken out of the group gives null rather than the device of a page no longer reachable.
    if (selected != m_sensorNetwork->m_sensorNetworkItem || !m_navBarSensorNetworkGroup->itemExists(selected))
        return nullptr;
    return m_settingsDialog->devices.deviceWithId(m_sensorNetwork->m_sensorNetworkDeviceId);
}

// Opens the page for an item that is already the selected one; the checks come first, so a call
// that fails them changes nothing. After that the order counts: the page's identity is recorded,
// the old connections go, the proxies and the chooser are set up, and the loads come last because
// they find their device through the identity recorded here.
void MainWindow::sensorNetworkShow(Family family, NavBarItem *item, SetupDevice const *setupDevice)
{
    if (!item || !m_navBar || m_navBar->m_selectedItem != item || !m_settingsDialog || !setupDevice)
        return;
    if (!m_navBarSensorNetworkGroup->itemExists(item))
        return;
    // Gateways stand at the group's top level; one nested under another item
    // opens nothing.
    if (family == Family::Gateway && item->m_parentNode != m_navBarSensorNetworkGroup)
        return;
    Device *device = m_settingsDialog->devices.deviceWithId(setupDevice->DeviceId);
    if (!device)
        return;
    bool const gateway = family == Family::Gateway;

    m_gatewayCommandsWidget->setVisible(sensorNetworkMayWrite(device));
    // These three fields are what sensorNetworkDevice() compares with the bar's selection. Were
    // they set after the loads at the end of this method, the loads would still see the page shown
    // before and ask for nothing, or for the wrong device.
    m_sensorNetwork->m_sensorNetworkItem = item;
    m_sensorNetwork->m_sensorNetworkFamily = family;
    m_sensorNetwork->m_sensorNetworkDeviceId = device->Id;
    // The buttons and the combo box outlive a page. Without this step each visit would add another
    // set of connections, and after three visits to gateways one click on the add button would run
    // its slot three times.
    for (QMetaObject::Connection const &connection : qAsConst(m_sensorNetwork->m_sensorNetworkConnections))
        disconnect(connection);
    m_sensorNetwork->m_sensorNetworkConnections.clear();

    // The four level buttons are shared: they reach the proxy of the page
    // shown, which takes their states on every build.
    LogModelSortFilterProxy *logProxy = gateway ? &m_sensorNetwork->m_gatewayLogModelSortFilterProxy : &m_sensorNetwork->m_nodeLogModelSortFilterProxy;
    struct Level
    {
        QToolButton *button;
        void (LogModelSortFilterProxy::*show)(bool);
    };
    Level const levels[] = {
        {m_gatewayLogInfoToolButton, &LogModelSortFilterProxy::setShowInfo},
        {m_gatewayLogWarningToolButton, &LogModelSortFilterProxy::setShowWarning},
        {m_gatewayLogErrorToolButton, &LogModelSortFilterProxy::setShowError},
        {m_gatewayLogDebugToolButton, &LogModelSortFilterProxy::setShowDebug},
    };
    // The proxy and the member pointer are captured by value, because levels is a local array that
    // is gone by the time a button is clicked.
    for (Level const &level : levels)
        m_sensorNetwork->m_sensorNetworkConnections << connect(level.button, &QToolButton::clicked, this,
                                              [logProxy, show = level.show](bool on) { (logProxy->*show)(on); });
    logProxy->setSourceModel(gateway ? &m_sensorNetwork->m_gatewayLogModel : &m_sensorNetwork->m_nodeLogModel);
    if (m_gatewayLogListView->model() != logProxy) {
        // QAbstractItemView::setModel() creates a new selection model and leaves the old one to
        // the caller, so the old one is deleted, after the switch and not before it. When the view
        // already shows this proxy, nothing is exchanged and its selection model stays.
        QItemSelectionModel *old = m_gatewayLogListView->selectionModel();
        m_gatewayLogListView->setModel(logProxy);
        delete old;
    }
    // clicked() reports the user's clicks and not the state a button already has. A level switched
    // while the other page was shown reached that page's proxy alone, so the states are copied
    // over here.
    for (Level const &level : levels)
        (logProxy->*level.show)(level.button->isChecked());
    logProxy->sort(0, Qt::DescendingOrder);
    logProxy->setDeviceId(device->Id);

    m_sensorNetwork->m_sensorNetworkConnections << connect(m_gatewayCommandAddToolButton, &QToolButton::clicked, this,
                                          gateway ? &MainWindow::gatewayCommandAddClicked
                                                  : &MainWindow::nodeCommandAddClicked);
    m_sensorNetwork->m_sensorNetworkConnections << connect(m_gatewayCommandRemoveToolButton, &QToolButton::clicked, this,
                                          gateway ? &MainWindow::gatewayCommandRemoveClicked
                                                  : &MainWindow::nodeCommandRemoveClicked);
    // The same steps as for the log, with the family's own command proxy. The table is shared, so
    // the proxy it shows also tells sensorNetworkSelectedCommand() and
    // sensorNetworkSelectCommand() which family's commands they deal with.
    QSortFilterProxyModel *commandsProxy;
    if (gateway) {
        m_sensorNetwork->m_gatewayCommandsModelSortFilterProxy.setSourceModel(&m_sensorNetwork->m_gatewayCommandsModel);
        m_sensorNetwork->m_gatewayCommandsModelSortFilterProxy.sort(0, Qt::DescendingOrder);
        commandsProxy = &m_sensorNetwork->m_gatewayCommandsModelSortFilterProxy;
    } else {
        m_sensorNetwork->m_nodeCommandsModelSortFilterProxy.setSourceModel(&m_sensorNetwork->m_nodeCommandsModel);
        m_sensorNetwork->m_nodeCommandsModelSortFilterProxy.sort(0, Qt::DescendingOrder);
        commandsProxy = &m_sensorNetwork->m_nodeCommandsModelSortFilterProxy;
    }
    if (m_gatewayCommandsTableView->model() != commandsProxy) {
        QItemSelectionModel *old = m_gatewayCommandsTableView->selectionModel();
        m_gatewayCommandsTableView->setModel(commandsProxy);
        delete old;
    }
    if (gateway)
        m_sensorNetwork->m_gatewayCommandsModelSortFilterProxy.setDeviceId(device->Id);
    else
        m_sensorNetwork->m_nodeCommandsModelSortFilterProxy.setDeviceId(device->Id);

    // The three channel lists and the entries of the combo box are taken from one build() result,
    // so all of them reflect the same state of the stores. Replace them together; the combo box is
    // cleared first because addItems() appends.
    SensorNetworkChannels const chooser = SensorNetworkChannels::build(
        *device, m_settingsDialog->devices, m_settingsDialog->deviceTypes, m_settingsDialog->channels,
        m_settingsDialog->combinedDeviceChannels, m_settingsDialog->deviceTransformations);
    m_sensorNetwork->m_gatewayPlotChannels = chooser.channels;
    m_sensorNetwork->m_gatewayPlotCombinedDeviceChannels = chooser.combinedChannels;
    m_sensorNetwork->m_gatewayPlotDeviceTransformationChannels = chooser.derivedChannels;
    m_gatewayPlotChannelComboBox->clear();
    m_gatewayPlotChannelComboBox->addItems(chooser.entries);
    // activated() is sent for a choice made by the user and not for setCurrentIndex(), so filling
    // the box above starts no load. For the same reason sensorNetworkPlotStep() has to call the
    // channel change itself.
    m_sensorNetwork->m_sensorNetworkConnections << connect(m_gatewayPlotChannelComboBox, QOverload<int>::of(&QComboBox::activated),
                                          this, gateway ? &MainWindow::gatewayPlotChannelActivated
                                                        : &MainWindow::nodePlotChannelActivated);
    m_sensorNetwork->m_sensorNetworkConnections << connect(m_gatewayPlotPreviousPushButton, &QPushButton::clicked, this,
                                          gateway ? &MainWindow::gatewayPlotPreviousClicked
                                                  : &MainWindow::nodePlotPreviousClicked);
    m_sensorNetwork->m_sensorNetworkConnections << connect(m_gatewayPlotNextPushButton, &QPushButton::clicked, this,
                                          gateway ? &MainWindow::gatewayPlotNextClicked
                                                  : &MainWindow::nodePlotNextClicked);

    // An empty curve takes the place of the one drawn for the page shown before, and the value
    // field is emptied with it, so that nothing of another device stands under the new item until
    // its own values are drawn.
    m_sensorNetwork->m_gatewayGraphCurve->setData(new PlotData(QVector<double>(), QVector<double>(), 0.0));
    m_sensorNetwork->m_gatewayGraph->m_plot->updateAxes();
    m_sensorNetwork->m_gatewayGraph->m_plot->updateLayout();
    m_sensorNetwork->m_gatewayGraph->m_plot->replot();
    m_gatewayValueLineEdit->clear();

    m_mainStackedWidget->setCurrentWidget(m_gatewayWidget);
    timeControlsUpdate();
    deviceUpdate(nullptr, QDateTime(), QDateTime(), false);

    // The loads are made right here, so a timeout still pending from before is dropped instead of
    // repeating them.
    m_sensorNetwork->m_sensorNetworkUpdateTimer.stop();
    sensorNetworkLogUpdate(family);
    sensorNetworkCommandsUpdate(family);
}

// Leaves the page without an item. The button connections stay, but with a null item
// sensorNetworkDevice() returns null, so the slots that ask it do nothing until
// sensorNetworkShow() runs again. The stacked widget changes only when this page is in front;
// another page is left where it is.
void MainWindow::sensorNetworkClear()
{
    m_sensorNetwork->m_gatewayPlotChannels.clear();
    m_sensorNetwork->m_gatewayPlotCombinedDeviceChannels.clear();
    m_sensorNetwork->m_gatewayPlotDeviceTransformationChannels.clear();
    m_gatewayPlotChannelComboBox->clear();
    m_sensorNetwork->m_sensorNetworkItem = nullptr;
    m_sensorNetwork->m_sensorNetworkDeviceId = -1;
    if (m_mainStackedWidget->currentWidget() == m_gatewayWidget)
        m_mainStackedWidget->setCurrentWidget(m_emptyWidget);
}

// ---- Loading ----

void MainWindow::gatewayUpdate()
{
    // Stopped before the loads for the same reason as in sensorNetworkShow(): this call does the
    // work a pending timeout would start.
    m_sensorNetwork->m_sensorNetworkUpdateTimer.stop();
    gatewayLogUpdate();
    gatewayCommandsUpdate();
}

void MainWindow::nodeUpdate()
{
    m_sensorNetwork->m_sensorNetworkUpdateTimer.stop();
    nodeLogUpdate();
    nodeCommandsUpdate();
}

void MainWindow::gatewayLogUpdate()
{
    sensorNetworkLogUpdate(Family::Gateway);
}

void MainWindow::gatewayCommandsUpdate()
{
    sensorNetworkCommandsUpdate(Family::Gateway);
}

void MainWindow::nodeLogUpdate()
{
    sensorNetworkLogUpdate(Family::Node);
}

void MainWindow::nodeCommandsUpdate()
{
    sensorNetworkCommandsUpdate(Family::Node);
}

// Compares the time bar's window with the span the log remembers for the device and sends one
// request per range that updateRanges() returns, or none for an empty list. A device without lines
// has no entry in the two maps, so value() hands over invalid times.
void MainWindow::sensorNetworkLogUpdate(Family family)
{
    Device *device = sensorNetworkDevice(family);
    // Combined devices keep no log of their own.
    if (!device || device->Type == 1)
        return;
    Log const &log = family == Family::Gateway ? m_sensorNetwork->m_gatewayLog : m_sensorNetwork->m_nodeLog;
    QStringList const ranges = SensorNetworkLoading::updateRanges(
        timeControlsEditorFrom(), timeControlsEditorTill(),
        log.earliestDateTimes.value(device->Id), log.latestDateTimes.value(device->Id));
    for (QString const &range : ranges) {
        if (family == Family::Gateway)
            gatewayLogRequest(device, range);
        else
            nodeLogRequest(device, range);
    }
}

// Works like the log update, with one more condition: commands are read only with write access to
// the device, the same right that shows the commands group.
void MainWindow::sensorNetworkCommandsUpdate(Family family)
{
    Device *device = sensorNetworkDevice(family);
    if (!device || device->Type == 1 || !sensorNetworkMayWrite(device))
        return;
    QMap<int, QDateTime> const &earliest =
        family == Family::Gateway ? m_sensorNetwork->m_gatewayCommands.earliestDateTimes : m_sensorNetwork->m_nodeCommands.earliestDateTimes;
    QMap<int, QDateTime> const &latest =
        family == Family::Gateway ? m_sensorNetwork->m_gatewayCommands.latestDateTimes : m_sensorNetwork->m_nodeCommands.latestDateTimes;
    QStringList const ranges = SensorNetworkLoading::updateRanges(
        timeControlsEditorFrom(), timeControlsEditorTill(),
        earliest.value(device->Id), latest.value(device->Id));
    for (QString const &range : ranges) {
        if (family == Family::Gateway)
            gatewayCommandsRequest(device, range);
        else
            nodeCommandsRequest(device, range);
    }
}

void MainWindow::gatewayLiveUpdate()
{
    // Stopped before the round's requests go out; their replies, or a request that cannot be sent,
    // start it again. Rounds therefore follow the answers and do not pile up behind a slow
    // service.
    m_sensorNetwork->m_sensorNetworkLiveTimer.stop();
    gatewayLogLiveUpdate();
    gatewayCommandsLiveUpdate();
}

void MainWindow::nodeLiveUpdate()
{
    m_sensorNetwork->m_sensorNetworkLiveTimer.stop();
    nodeLogLiveUpdate();
    nodeCommandsLiveUpdate();
}

void MainWindow::gatewayLogLiveUpdate()
{
    sensorNetworkLiveUpdate(Family::Gateway);
}

void MainWindow::nodeLogLiveUpdate()
{
    sensorNetworkLiveUpdate(Family::Node);
}

// Sends a single request for the log's live range, flagged as live: it shows no wait cursor, and
// its end starts the next round even if no line came.
void MainWindow::sensorNetworkLiveUpdate(Family family)
{
    Device *device = sensorNetworkDevice(family);
    if (!device || device->Type == 1)
        return;
    Log const &log = family == Family::Gateway ? m_sensorNetwork->m_gatewayLog : m_sensorNetwork->m_nodeLog;
    QString const range = SensorNetworkLoading::logLiveRange(timeControlsEditorFrom(),
                                                             log.earliestDateTimes.value(device->Id),
                                                             log.latestDateTimes.value(device->Id));
    QString const url = SensorNetworkLoading::logUrl(m_authentication, family, device->Id, m_currentSetupId, range);
    sensorNetworkRequest(url, QByteArrayLiteral("GET"), QByteArray(), true);
}

void MainWindow::gatewayCommandsLiveUpdate()
{
    Device *device = sensorNetworkDevice(Family::Gateway);
    if (!device || device->Type == 1 || !sensorNetworkMayWrite(device))
        return;
    // Unlike the log's live range, this one is made from the bar's start alone and ignores the
    // span already held. A command's status can change after it was first read, whereas the log
    // keeps the first line it holds for a stamp.
    QString const range = SensorNetworkLoading::commandsLiveRange(timeControlsEditorFrom());
    sensorNetworkRequest(SensorNetworkLoading::commandsUrl(m_authentication, Family::Gateway, device->Id, range),
                         QByteArrayLiteral("GET"), QByteArray(), true);
}

void MainWindow::nodeCommandsLiveUpdate()
{
    Device *device = sensorNetworkDevice(Family::Node);
    if (!device || device->Type == 1 || !sensorNetworkMayWrite(device))
        return;
    QString const range = SensorNetworkLoading::commandsLiveRange(timeControlsEditorFrom());
    sensorNetworkRequest(SensorNetworkLoading::commandsUrl(m_authentication, Family::Node, device->Id, range),
                         QByteArrayLiteral("GET"), QByteArray(), true);
}

void MainWindow::gatewayLogRequest(Device *device, QString const &range)
{
    sensorNetworkRequest(SensorNetworkLoading::logUrl(m_authentication, Family::Gateway, device->Id,
                                                      m_currentSetupId, range),
                         QByteArrayLiteral("GET"), QByteArray(), false);
}

void MainWindow::gatewayCommandsRequest(Device *device, QString const &range)
{
    sensorNetworkRequest(SensorNetworkLoading::commandsUrl(m_authentication, Family::Gateway, device->Id, range),
                         QByteArrayLiteral("GET"), QByteArray(), false);
}

void MainWindow::nodeLogRequest(Device *device, QString const &range)
{
    sensorNetworkRequest(SensorNetworkLoading::logUrl(m_authentication, Family::Node, device->Id,
                                                      m_currentSetupId, range),
                         QByteArrayLiteral("GET"), QByteArray(), false);
}

void MainWindow::nodeCommandsRequest(Device *device, QString const &range)
{
    sensorNetworkRequest(SensorNetworkLoading::commandsUrl(m_authentication, Family::Node, device->Id, range),
                         QByteArrayLiteral("GET"), QByteArray(), false);
}

// Sends one direct request. The requests that are not live ones hold the
// wait cursor until their replies, so it goes with the last of them. In live
// mode a live request that gets no usable answer still starts the next round.
QNetworkReply *MainWindow::sensorNetworkRequest(QString const &url, QByteArray const &verb, QByteArray const &body, bool live)
{
    QNetworkReply *reply = verb == "GET" ? get(url) : send(verb, url, body);
    if (!reply) {
        // Without a reply there is no finished() signal to start the next round, so it is started
        // here; otherwise one failed send would end live mode's updates without a word.
        if (live && m_timeControlsLive)
            m_sensorNetwork->m_sensorNetworkLiveTimer.start();
        return nullptr;
    }
    if (!live) {
        // A request that is not live returns here and does not start the timer at its end; the
        // merges in sensorNetworkReplyEnd() do that when live mode is on.
        m_waitCursor.hold(reply);
        return reply;
    }
    // The manager's own finished() is connected first, so the reply has been
    // read when this runs.
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // A round can have two replies, log and commands. QTimer::start() on a running timer
        // begins its interval anew, so the reply that ends second leaves the timer alone. A reply
        // that isCurrent() turns down starts nothing.
        if (ServiceCall::isCurrent(reply) && m_timeControlsLive && !m_sensorNetwork->m_sensorNetworkLiveTimer.isActive())
            m_sensorNetwork->m_sensorNetworkLiveTimer.start();
    });
    return reply;
}

// ---- Command table selection ----

MainWindow::SensorNetworkCommandKey MainWindow::sensorNetworkSelectedCommand() const
{
    // The early returns hand back the key as it was constructed. Callers take a negative device id
    // to mean that no command is selected.
    SensorNetworkCommandKey key;
    QItemSelectionModel *selection = m_gatewayCommandsTableView->selectionModel();
    if (!selection)
        return key;
    QModelIndexList const indexes = selection->selectedIndexes();
    if (indexes.isEmpty())
        return key;
    // The row is one of the proxy and not of the collection, so the proxy has to translate it. The
    // result is a device and stamp rather than a row or pointer, because sorting, filtering and
    // merging can move or replace what stands behind either.
    int const row = indexes.first().row();
    QAbstractItemModel *model = m_gatewayCommandsTableView->model();
    if (model == &m_sensorNetwork->m_gatewayCommandsModelSortFilterProxy) {
        if (GatewayCommand const *command = m_sensorNetwork->m_gatewayCommandsModelSortFilterProxy.command(row))
            key = {command->DeviceId, command->DateTime};
    } else if (model == &m_sensorNetwork->m_nodeCommandsModelSortFilterProxy) {
        if (NodeCommand const *command = m_sensorNetwork->m_nodeCommandsModelSortFilterProxy.command(row))
            key = {command->DeviceId, command->DateTime};
    }
    return key;
}

// Puts a remembered selection back by looking up where the command stands now. An empty key and a
// command that the proxy no longer shows end the same way, with the selection cleared, so that
// cancelling cannot act on a neighbour that moved into the old row.
void MainWindow::sensorNetworkSelectCommand(SensorNetworkCommandKey const &key)
{
    QAbstractItemModel *model = m_gatewayCommandsTableView->model();
    if (!model || !m_gatewayCommandsTableView->selectionModel())
        return;
    int row = -1;
    if (key.deviceId >= 0) {
        if (model == &m_sensorNetwork->m_gatewayCommandsModelSortFilterProxy)
            row = m_sensorNetwork->m_gatewayCommandsModelSortFilterProxy.rowOf(key.deviceId, key.dateTime);
        else if (model == &m_sensorNetwork->m_nodeCommandsModelSortFilterProxy)
            row = m_sensorNetwork->m_nodeCommandsModelSortFilterProxy.rowOf(key.deviceId, key.dateTime);
    }
    if (row < 0) {
        m_gatewayCommandsTableView->selectionModel()->clear();
        return;
    }
    m_gatewayCommandsTableView->setCurrentIndex(model->index(row, 0));
}

// Hands the changed collection to its model between reading the selection and restoring it. The
// key must be read first, because afterwards the rows may be different ones. The family merged
// need not be the one on screen: the selection calls go by the table's current model, so the shown
// family's selection is the one that is kept.
void MainWindow::sensorNetworkCommandsRefresh(Family family)
{
    if (!m_gatewayCommandsTableView->selectionModel())
        return;
    SensorNetworkCommandKey const selected = sensorNetworkSelectedCommand();
    if (family == Family::Gateway)
        m_sensorNetwork->m_gatewayCommandsModel.setGatewayCommands(&m_sensorNetwork->m_gatewayCommands);
    else
        m_sensorNetwork->m_nodeCommandsModel.setNodeCommands(&m_sensorNetwork->m_nodeCommands);
    m_gatewayCommandsTableView->resizeColumnsToContents();
    sensorNetworkSelectCommand(selected);
}

// ---- Adding and cancelling ----

void MainWindow::gatewayCommandAddClicked(bool)
{
    sensorNetworkCommandAdd(Family::Gateway);
}

void MainWindow::nodeCommandAddClicked(bool)
{
    sensorNetworkCommandAdd(Family::Node);
}

void MainWindow::gatewayCommandRemoveClicked(bool)
{
    sensorNetworkCommandCancel(Family::Gateway);
}

void MainWindow::nodeCommandRemoveClicked(bool)
{
    sensorNetworkCommandCancel(Family::Node);
}

// Asks for the command in the family's dialog, switches live mode on once it is accepted, and
// queues the finished body. Sending is left to sensorNetworkAddNext(), which may have to wait for
// an earlier add.
void MainWindow::sensorNetworkCommandAdd(Family family)
{
    // The button is hidden without write access; the flow checks for itself.
    Device *device = sensorNetworkDevice(family);
    if (!sensorNetworkMayCommand(device, true))
        return;
    QString body;
    QString name;
    if (family == Family::Gateway) {
        GatewayCommandDialog dialog(this);
        if (Prompt::exec(&dialog) != QDialog::Accepted)
            return;
        // Live first, so that the page fetches the new command's status.
        timeControlsLiveClicked(true);
        if (std::unique_ptr<GatewayCommand> command = dialog.command()) {
            body = command->addBody();
            name = QString::fromLatin1(command->kind()->name);
        }
    } else {
        NodeCommandDialog dialog(this);
        if (Prompt::exec(&dialog) != QDialog::Accepted)
            return;
        timeControlsLiveClicked(true);
        if (std::unique_ptr<NodeCommand> command = dialog.command()) {
            body = command->addBody();
            name = QString::fromLatin1(command->kind()->name);
        }
    }
    // The body stays empty when the dialog yields no command; nothing is queued then, though live
    // mode has already been switched on.
    if (body.isEmpty())
        return;
    // The session is stored with the entry, so that an add asked for under one login is not sent
    // under the next. The body is converted to UTF-8 now and goes out unchanged, however long it
    // waits.
    m_sensorNetwork->m_addsWaiting.append({family, device->Id, body.toUtf8(), name, ServiceSession::current()});
    sensorNetworkAddNext();
}

// Sends the first waiting add when none is out and the gap since the last answer has passed. It is
// called when an add is queued, after an add's answer and by its own timer. The conditions are
// tested anew on each pass, so an extra call does no harm: it finds an add out, an empty queue or
// a gap still running.
void MainWindow::sensorNetworkAddNext()
{
    SensorNetworkState &state = *m_sensorNetwork;
    while (!state.m_addOut && !state.m_addsWaiting.isEmpty()) {
        // Entries of an earlier session are dropped without a message; the user now logged in did
        // not ask for them.
        if (state.m_addsWaiting.first().session != ServiceSession::current()) {
            state.m_addsWaiting.removeFirst();
            continue;
        }
        // With a gap of, say, 1000 ms and 300 ms gone since the last answer, 700 ms remain, and
        // the method returns after arranging its own next call. Before the first answer the clock
        // is not valid and nothing is waited for. The entry stays in the queue meanwhile, so
        // sensorNetworkWritesOut() still names it.
        qint64 const wait =
            state.m_addAnswered.isValid() ? state.m_addGapMSecs - state.m_addAnswered.elapsed() : 0;
        if (wait > 0) {
            QTimer::singleShot(int(wait), this, &MainWindow::sensorNetworkAddNext);
            return;
        }
        // Taken out before the checks and the send: an add that fails either is reported once and
        // the loop goes on to the next, instead of meeting the same entry again.
        SensorNetworkState::WaitingAdd const add = state.m_addsWaiting.takeFirst();
        bool const gateway = add.family == Family::Gateway;
        int const write = gateway ? SensorNetworkState::GatewayAdd : SensorNetworkState::NodeAdd;
        // As the rights are when it goes, not when it was asked for.
        Device const *device = m_settingsDialog ? m_settingsDialog->devices.deviceWithId(add.deviceId) : nullptr;
        // A device that has left the store gives null here and is refused like one without the
        // right.
        if (!sensorNetworkMayWrite(device)) {
            sensorNetworkWriteNotDone(write, translate("Commands of this device can be sent only with write access "
                                                       "to the device."));
            continue;
        }
        QNetworkReply *reply = sensorNetworkRequest(
            SensorNetworkLoading::commandsUrl(m_authentication, add.family, add.deviceId), QByteArrayLiteral("POST"),
            add.body, false);
        if (!reply) {
            sensorNetworkWriteNotDone(write, translate("The request could not be sent."));
            continue;
        }
        // The write has to be recorded for the queue to move on: sensorNetworkWriteTake() clears
        // m_addOut only for a reply it finds with an add's ticket. Setting m_addOut then ends the
        // loop, so at most one add is under way.
        sensorNetworkWriteSent(reply, write, add.deviceId, add.name);
        state.m_addOut = true;
    }
}

void MainWindow::sensorNetworkWriteSent(QNetworkReply *reply, int write, int deviceId, QString const &name)
{
    SensorNetworkState &state = *m_sensorNetwork;
    // Two maps are kept because the two halves end at different times. The reply pointer leaves
    // its map as soon as the answer comes in, while the ticket's entry stays until the outcome is
    // settled, so a leave still counts a write whose answer is being read.
    int const ticket = state.m_nextCommandWriteTicket++;
    state.m_commandWrites.insert(reply, ticket);
    state.m_commandWriteTickets.insert(ticket, {write, deviceId, name});
}

// The command writes whose end is not known yet, in words; a leave waits
// for them and names those still out.
QStringList MainWindow::sensorNetworkWritesOut() const
{
    SensorNetworkState const &state = *m_sensorNetwork;
    QStringList lines;
    auto line = [this](int write, QString const &name) {
        bool const add = write == SensorNetworkState::GatewayAdd || write == SensorNetworkState::NodeAdd;
        return add ? translate("Addition of the command \"%1\"").arg(name)
                   : translate("Cancel of the command \"%1\"").arg(name);
    };
    // First the writes already sent, cancels among them, then the adds still in the queue. Waiting
    // adds of another session are left out, as sensorNetworkAddNext() will drop them unsent.
    for (SensorNetworkState::CommandWrite const &write : state.m_commandWriteTickets)
        if (write.write != SensorNetworkState::NoWrite)
            lines << line(write.write, write.name);
    for (SensorNetworkState::WaitingAdd const &add : state.m_addsWaiting)
        if (add.session == ServiceSession::current())
            lines << line(add.family == Family::Gateway ? SensorNetworkState::GatewayAdd : SensorNetworkState::NodeAdd,
                          add.name);
    return lines;
}

// The account is left: its writes' answers are no longer read here.
void MainWindow::sensorNetworkWritesForget()
{
    // m_addOut must fall together with the maps: with the reply's entry gone, no answer can clear
    // it any more, and adds of the next login would wait for ever.
    SensorNetworkState &state = *m_sensorNetwork;
    state.m_commandWrites.clear();
    state.m_commandWriteTickets.clear();
    state.m_addsWaiting.clear();
    state.m_addOut = false;
}

// A reply has come in: the ticket of the write it answers, if any. An add's
// answer lets the next add go, after the gap.
int MainWindow::sensorNetworkWriteTake(QNetworkReply *reply)
{
    SensorNetworkState &state = *m_sensorNetwork;
    // take() removes the pair, so a reply is matched to its write once; for a reply that is not in
    // the map it gives 0.
    int const ticket = state.m_commandWrites.take(reply);
    int const write = state.m_commandWriteTickets.value(ticket).write;
    if (write == SensorNetworkState::GatewayAdd || write == SensorNetworkState::NodeAdd) {
        // The gap is counted from the answer and not from the sending, so a slow answer does not
        // use it up. The next add is started from the event loop, after the handling of this reply
        // has returned.
        state.m_addOut = false;
        state.m_addAnswered.start();
        if (!state.m_addsWaiting.isEmpty())
            QTimer::singleShot(0, this, &MainWindow::sensorNetworkAddNext);
    }
    return ticket;
}

// Opens the reading of a write's answer and belongs before its parse. Between this call and
// sensorNetworkWriteRead(), m_commandWriteReading tells the merge code which kind of write is
// being answered, and the other three fields collect what it finds. They are reset here so that
// nothing from an earlier answer counts for this one.
void MainWindow::sensorNetworkWriteReading(int ticket)
{
    m_sensorNetwork->m_commandWriteReading = m_sensorNetwork->m_commandWriteTickets.value(ticket).write;
    m_sensorNetwork->m_commandWriteNamed = false;
    m_sensorNetwork->m_commandWriteStatus = -1;
    m_sensorNetwork->m_commandWriteConfirmed = false;
}

// The answer to a write has been read. An add is done when the answer holds
// the command, a cancel when the acknowledgement names it cancelled. A
// refusal (status 4xx or an Error element) is told with its reason, and so
// is a cancel that the service answers with the command's other status;
// anything else leaves the outcome unknown.
void MainWindow::sensorNetworkWriteRead(int ticket, bool readable, ServiceOutcome outcome, QString const &problem)
{
    SensorNetworkState &state = *m_sensorNetwork;
    // The findings are copied and the shared fields reset before anything else, on every path.
    // Otherwise an ordinary command list read next could still pass for the answer to this write
    // and confirm it.
    bool const confirmed = state.m_commandWriteConfirmed;
    bool const named = state.m_commandWriteNamed;
    int const status = state.m_commandWriteStatus;
    int const write = state.m_commandWriteReading;
    state.m_commandWriteReading = SensorNetworkState::NoWrite;
    state.m_commandWriteNamed = false;
    state.m_commandWriteStatus = -1;
    state.m_commandWriteConfirmed = false;
    // No entry means that the reply answered no recorded write, or that the writes were forgotten
    // in between; there is nothing to tell then.
    if (!state.m_commandWriteTickets.contains(ticket))
        return;
    // Tested before the refusal: an answer that holds the command counts as success even when an
    // Error element stands beside it. Success is not announced; the refreshed table shows it.
    if (confirmed) {
        state.m_commandWriteTickets.remove(ticket);
        return;
    }
    bool const add = write == SensorNetworkState::GatewayAdd || write == SensorNetworkState::NodeAdd;
    if (outcome == ServiceOutcome::Refused || m_replyErrorShown) {
        state.m_commandWriteTickets.remove(ticket);
        sensorNetworkWriteNotDone(write, problem);
        return;
    }
    // For example, a gateway cancel acknowledged with status 1 is named but not confirmed, since 2
    // is the gateway's cancelled status, and the user is told the text for 1. The answer must have
    // been read whole for this; a damaged one goes on to the unconfirmed case below.
    if (!add && named && readable && outcome == ServiceOutcome::Answered) {
        state.m_commandWriteTickets.remove(ticket);
        QString const shown = write == SensorNetworkState::GatewayCancel ? GatewayCommand::statusText(status)
                                                                         : NodeCommand::statusText(status);
        sensorNetworkWriteNotDone(write, translate("The service holds the command as \"%1\".").arg(shown));
        return;
    }
    // A problem reported by the caller comes first, then an unreadable reply, and last an answer
    // that was readable but did not mention the command.
    QString reason = problem;
    if (reason.isEmpty() && !readable)
        reason = translate("The service sent a reply that could not be read.");
    else if (reason.isEmpty())
        reason = add ? translate("The service's answer holds no command.")
                     : translate("The service's answer does not name the command.");
    // The ticket's entry is still in place here, unlike on the paths above, because the method
    // called takes it out itself and needs its device and name.
    sensorNetworkWriteUnconfirmed(ticket, reason);
}

// The answer to a write was lost, cut or unreadable: unless the request
// never left, the service may have carried it out.
void MainWindow::sensorNetworkWriteLost(int ticket, ServiceCall::Result const &result)
{
    SensorNetworkState &state = *m_sensorNetwork;
    if (!state.m_commandWriteTickets.contains(ticket))
        return;
    // take() settles the ticket in the first case. In the second the entry is left for
    // sensorNetworkWriteUnconfirmed() to take; removing it here would lose the device whose
    // commands are to be read again.
    if (ServiceCall::neverSent(result))
        sensorNetworkWriteNotDone(state.m_commandWriteTickets.take(ticket).write, result.message);
    else
        sensorNetworkWriteUnconfirmed(ticket, result.message);
}

// Tells that a write was not carried out, after the reply handling.
void MainWindow::sensorNetworkWriteNotDone(int write, QString const &reason)
{
    // Replies that answer no write reach this point with NoWrite and are passed over without a
    // message.
    if (write == SensorNetworkState::NoWrite)
        return;
    bool const add = write == SensorNetworkState::GatewayAdd || write == SensorNetworkState::NodeAdd;
    QString const title = add ? translate("Command not added") : translate("Command not cancelled");
    QString const text =
        (add ? translate("The command was not added.") : translate("The command was not cancelled.")) + QLatin1String("\n\n")
        + reason;
    // The prompt runs an event loop of its own, in which further replies may arrive. Started from
    // a zero timer, it opens after the current reply or queue step has finished with the shared
    // state; the texts are captured by value because they are local.
    QTimer::singleShot(0, this, [this, title, text] { Prompt::critical(this, title, text); });
}

// The service may have carried the write out: it is told as unknown, and the
// device's commands are read again at once, so that the table shows what the
// service holds rather than what the user would add a second time.
void MainWindow::sensorNetworkWriteUnconfirmed(int ticket, QString const &reason)
{
    SensorNetworkState::CommandWrite const write = m_sensorNetwork->m_commandWriteTickets.take(ticket);
    if (write.write == SensorNetworkState::NoWrite)
        return;
    bool const add = write.write == SensorNetworkState::GatewayAdd || write.write == SensorNetworkState::NodeAdd;
    Family const family = write.write == SensorNetworkState::GatewayAdd || write.write == SensorNetworkState::GatewayCancel
        ? Family::Gateway
        : Family::Node;
    // Read as an ordinary request, not a live one, so it holds the wait cursor and starts no round
    // of its own. The family and device come from the ticket and not from the page, which may show
    // something else by now.
    sensorNetworkRequest(SensorNetworkLoading::commandsUrl(m_authentication, family, write.deviceId,
                                                           SensorNetworkLoading::commandsLiveRange(timeControlsEditorFrom())),
                         QByteArrayLiteral("GET"), QByteArray(), false);
    // A cancel does not delete the command but changes its status, so it is worded as a change to
    // "Cancelled".
    ServiceCall::Write const kind = add ? ServiceCall::Write::Add : ServiceCall::Write::Change;
    QString const what = add ? translate("the command \"%1\"").arg(write.name)
                             : translate("the command \"%1\" to \"Cancelled\"").arg(write.name);
    QString const title = ServiceCall::unconfirmedTitle(kind);
    QString const text = ServiceCall::unconfirmedText(kind, what, reason);
    QTimer::singleShot(0, this, [this, title, text] {
        Prompt::warning(this, title, text, QMessageBox::Ok, QMessageBox::Ok);
    });
}

// Cancels the selected command after a question. Unlike an add, a cancel is not queued: it goes
// out at once, even while an add is still waiting for its answer.
void MainWindow::sensorNetworkCommandCancel(Family family)
{
    Device *device = sensorNetworkDevice(family);
    if (!sensorNetworkMayCommand(device, false))
        return;
    bool const gateway = family == Family::Gateway;
    // If the table shows the other family's proxy, the selection would yield a key of that family,
    // and the lookup below would search the wrong collection with it.
    if (m_gatewayCommandsTableView->model()
        != (gateway ? static_cast<QAbstractItemModel *>(&m_sensorNetwork->m_gatewayCommandsModelSortFilterProxy) : &m_sensorNetwork->m_nodeCommandsModelSortFilterProxy))
        return;
    // The key, not the row: the table may be refreshed while the question
    // is open.
    SensorNetworkCommandKey const key = sensorNetworkSelectedCommand();
    if (key.deviceId < 0)
        return;
    // -1 remains when the collection no longer holds the command. It then gets the same warning as
    // one with a status other than 0, and no question is asked.
    int status = -1;
    QString name;
    if (gateway) {
        if (GatewayCommand const *command = m_sensorNetwork->m_gatewayCommands.command(key.deviceId, key.dateTime)) {
            status = command->Status;
            name = QString::fromLatin1(command->kind()->name);
        }
    } else if (NodeCommand const *command = m_sensorNetwork->m_nodeCommands.command(key.deviceId, key.dateTime)) {
        status = command->Status;
        name = QString::fromLatin1(command->kind()->name);
    }
    if (status != 0) {
        Prompt::warning(this, translate("Cancel command"), translate("Only commands with 'Added' status can be canceled."),
                        QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    if (Prompt::question(this, translate("Cancel command?"), translate("Are you sure you want to cancel this command?"),
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // The rights may have changed while the question was open.
    device = sensorNetworkDevice(family);
    if (!sensorNetworkMayCommand(device, false))
        return;
    // The body is made after the question, from the collection as it now stands and the key read
    // before it. An empty body ends the flow without a request.
    QString const body = gateway ? m_sensorNetwork->m_gatewayCommands.cancelBody(key.deviceId, key.dateTime)
                                 : m_sensorNetwork->m_nodeCommands.cancelBody(key.deviceId, key.dateTime);
    if (body.isEmpty())
        return;
    int const write = gateway ? SensorNetworkState::GatewayCancel : SensorNetworkState::NodeCancel;
    // From here the ticket carries the outcome: sensorNetworkWriteRead() or
    // sensorNetworkWriteLost() settles it later. When no reply object comes back there is no
    // ticket, and the failure is told directly.
    if (QNetworkReply *reply = sensorNetworkRequest(SensorNetworkLoading::commandsUrl(m_authentication, family, device->Id),
                                                    QByteArrayLiteral("PUT"), body.toUtf8(), false))
        sensorNetworkWriteSent(reply, write, device->Id, name);
    else
        sensorNetworkWriteNotDone(write, translate("The request could not be sent."));
}

// ---- Channel chooser ----

void MainWindow::gatewayPlotChannelActivated(int)
{
    // The lookup serves as a test that a gateway page is shown and its device still held; the
    // device itself is not needed. The other chooser slots below do the same for their family.
    if (sensorNetworkDevice(Family::Gateway))
        sensorNetworkPlotChannelChange();
}

void MainWindow::nodePlotChannelActivated(int)
{
    if (sensorNetworkDevice(Family::Node))
        sensorNetworkPlotChannelChange();
}

void MainWindow::gatewayPlotPreviousClicked(bool)
{
    if (sensorNetworkDevice(Family::Gateway))
        sensorNetworkPlotStep(false);
}

void MainWindow::gatewayPlotNextClicked(bool)
{
    if (sensorNetworkDevice(Family::Gateway))
        sensorNetworkPlotStep(true);
}

void MainWindow::nodePlotPreviousClicked(bool)
{
    if (sensorNetworkDevice(Family::Node))
        sensorNetworkPlotStep(false);
}

void MainWindow::nodePlotNextClicked(bool)
{
    if (sensorNetworkDevice(Family::Node))
        sensorNetworkPlotStep(true);
}

// Moves the chooser one entry on or back. With a negative entry the index stays as it is, yet the
// channel change still runs, so the current channel is loaded and drawn again.
void MainWindow::sensorNetworkPlotStep(bool forward)
{
    int const count = m_gatewayPlotChannelComboBox->count();
    int const current = m_gatewayPlotChannelComboBox->currentIndex();
    int const entry =
        forward ? SensorNetworkChannels::next(current, count) : SensorNetworkChannels::previous(current, count);
    if (entry >= 0)
        m_gatewayPlotChannelComboBox->setCurrentIndex(entry);
    sensorNetworkPlotChannelChange();
}

// The chosen channel is loaded by the device view for the bar's range and
// drawn from its cache.
void MainWindow::sensorNetworkPlotChannelChange()
{
    // The two lookups fill their pointers separately, and a load starts only when both halves of a
    // pair were found. With neither pair found, no load is started here and just the time control
    // step at the end runs.
    DeviceTransformation *transformation = nullptr;
    DeviceTransformationChannel *output = nullptr;
    navBarSelectedItemDeviceTransformationAndChannel(&transformation, &output);
    if (transformation && output)
        deviceTransformationUpdate(nullptr, nullptr, QDateTime(), QDateTime(), false);
    Device *device = nullptr;
    Channel *channel = nullptr;
    navBarSelectedItemDeviceAndChannel(&device, &channel);
    if (device && channel)
        deviceUpdate(nullptr, QDateTime(), QDateTime(), false);
    timeControlsTimerTimeout();
}

// ---- Replies ----

// Commands and log lines of the gateway and node page; what the store does
// not hold does not matter here, so nothing in these replies stops a parse.
// They are held back until their list ends, and a list read for a period
// until its reply ends whole: a server error or a cut body changes neither
// a collection nor its span. An Error element in a reply that is answered
// ends nothing: what stands around it is taken in.
bool MainWindow::sensorNetworkReplyStart(QString const &name, QXmlStreamAttributes const &attributes)
{
    // The prefix also matches the list and wrapper elements, which are taken as well. The element
    // named exactly GatewayCommand is the acknowledgement of a cancel: it is merged at once and
    // not parked, so that it is noted while the cancel's answer is still being read. Longer names
    // inside a Post or Get wrapper are parked with their attributes for
    // sensorNetworkCommitCommands().
    if (name.startsWith(QLatin1String("GatewayCommand"))) {
        if (name == QLatin1String("GatewayCommand")) {
            if (pathHolds(QStringLiteral("GatewayCommandsPut"))
                && m_sensorNetwork->m_gatewayCommands.mergeCancelAcknowledgement(attributes))
                sensorNetworkCancelAcknowledged(Family::Gateway, attributes);
            return true;
        }
        if (pathHolds(QStringLiteral("GatewayCommandsPostWithId")) || pathHolds(QStringLiteral("GatewayCommandsGetWithId")))
            m_sensorNetwork->m_gatewayCommandsPending.append({name, attributes});
        return true;
    }
    if (name.startsWith(QLatin1String("NodeCommand"))) {
        if (name == QLatin1String("NodeCommand")) {
            if (pathHolds(QStringLiteral("NodeCommandsPut"))
                && m_sensorNetwork->m_nodeCommands.mergeCancelAcknowledgement(attributes))
                sensorNetworkCancelAcknowledged(Family::Node, attributes);
            return true;
        }
        if (pathHolds(QStringLiteral("NodeCommandsPostWithId")) || pathHolds(QStringLiteral("NodeCommandsGetWithId")))
            m_sensorNetwork->m_nodeCommandsPending.append({name, attributes});
        return true;
    }
    // The path decides where a line belongs: under neither wrapper, or with an attribute missing,
    // nothing is parked. The result is false in every case, and for a parked line too, so that
    // other readers still see the element.
    if (name == QLatin1String("LogItem")) {
        // A log line may belong to the server log as well, which the
        // analytics area reads: the element is not taken.
        bool const gateway = pathHolds(QStringLiteral("GatewayLogGetWithId"));
        bool const node = pathHolds(QStringLiteral("NodeLogGetWithId"));
        LogItem fields;
        if ((!gateway && !node) || !LogItem::fromReply(attributes, &fields))
            return false;
        SensorNetworkState::PendingLine const line{fields.DeviceId, fields.DateTime, fields.Type, fields.Message};
        if (gateway)
            m_sensorNetwork->m_gatewayLogPending.append(line);
        if (node)
            m_sensorNetwork->m_nodeLogPending.append(line);
        return false;
    }
    return false;
}

// Decides at each closing element whether the parked entries are merged now or with the rest of
// the reply. Lists read for a period are handed to m_valuesMerges as closures; the answers to
// writes are merged on the spot. An inner list closes before its wrapper and empties the parked
// entries, so the wrapper's own branch finds work only when there was no list.
void MainWindow::sensorNetworkReplyEnd(QString const &name)
{
    bool const gatewayCommands = name == QLatin1String("GatewayCommands");
    bool const nodeCommands = name == QLatin1String("NodeCommands");
    bool const logItems = name == QLatin1String("LogItems");
    SensorNetworkState &state = *m_sensorNetwork;
    // A list read for a period waits with the value chunks of its reply:
    // merged only when the reply ended whole, or its lines would make the
    // span claim a hole that is then never asked for again. The answer to a
    // write is taken at once: its own handling tells what became of it.
    auto logMerge = [this, &state](Family family) {
        QList<SensorNetworkState::PendingLine> &pending =
            family == Family::Gateway ? state.m_gatewayLogPending : state.m_nodeLogPending;
        // std::exchange() moves the parked lines into the closure and leaves the list empty, so a
        // second list in the same reply starts afresh and no line is merged twice. When the
        // closure runs, it puts its lines back where sensorNetworkCommitLog() looks for them.
        m_valuesMerges.append([this, family, lines = std::exchange(pending, {})] {
            SensorNetworkState &held = *m_sensorNetwork;
            bool const gateway = family == Family::Gateway;
            (gateway ? held.m_gatewayLogPending : held.m_nodeLogPending) = lines;
            sensorNetworkCommitLog(family);
            // The bar moves after the commit, because the commit may have raised the maximum it
            // moves to. Starting the timer here also covers lists that came with an ordinary
            // request.
            if (m_timeControlsLive) {
                timeControlsMoveToMaximum();
                held.m_sensorNetworkLiveTimer.start();
            }
            // The model is told last, once all lines are in. Log::add() appends or keeps what it
            // holds and so leaves the generation alone; LogModel::setLog() can then insert the new
            // rows without a reset, and the view keeps its selection.
            if (gateway)
                held.m_gatewayLogModel.setLog(&held.m_gatewayLog);
            else
                held.m_nodeLogModel.setLog(&held.m_nodeLog);
        });
    };
    auto commandsMerge = [this, &state](Family family, std::function<void()> const &merge) {
        QList<SensorNetworkState::PendingCommand> &pending =
            family == Family::Gateway ? state.m_gatewayCommandsPending : state.m_nodeCommandsPending;
        // merge is copied into the closure, as the caller's lambda is gone when the closure runs.
        // It captures this and the family by value for the same reason.
        m_valuesMerges.append([this, family, merge, elements = std::exchange(pending, {})] {
            SensorNetworkState &held = *m_sensorNetwork;
            (family == Family::Gateway ? held.m_gatewayCommandsPending : held.m_nodeCommandsPending) = elements;
            merge();
        });
    };
    // Elements that stood in their wrapper without a list around them are
    // taken in at the wrapper's end.
    if (name == QLatin1String("GatewayCommandsGetWithId") || name == QLatin1String("GatewayCommandsPostWithId")
        || name == QLatin1String("NodeCommandsGetWithId") || name == QLatin1String("NodeCommandsPostWithId")) {
        Family const family = name.startsWith(QLatin1String("Gateway")) ? Family::Gateway : Family::Node;
        // The usual case: the list inside the wrapper has already taken the elements, and a second
        // merge would only refresh the table again.
        if ((family == Family::Gateway ? state.m_gatewayCommandsPending : state.m_nodeCommandsPending).isEmpty())
            return;
        auto const merge = [this, family] {
            sensorNetworkCommitCommands(family);
            sensorNetworkCommandsRefresh(family);
        };
        // A list that was asked for waits for the reply's end. The answer to an add is merged
        // during the parse, while m_commandWriteReading still says that an add is being answered;
        // merged later, the command could not confirm it.
        if (name.endsWith(QLatin1String("GetWithId")))
            commandsMerge(family, merge);
        else
            merge();
        return;
    }
    if (name == QLatin1String("GatewayLogGetWithId") && !state.m_gatewayLogPending.isEmpty()) {
        logMerge(Family::Gateway);
        return;
    }
    if (name == QLatin1String("NodeLogGetWithId") && !state.m_nodeLogPending.isEmpty()) {
        logMerge(Family::Node);
        return;
    }
    // A cancel acknowledgement refreshes at the end of its wrapper too: the
    // service need not put a command list around it.
    bool const gatewayPut = name == QLatin1String("GatewayCommandsPut");
    bool const nodePut = name == QLatin1String("NodeCommandsPut");
    if (gatewayCommands || nodeCommands || gatewayPut || nodePut) {
        bool const gateway = gatewayCommands || gatewayPut;
        Family const family = gateway ? Family::Gateway : Family::Node;
        auto const merge = [this, family] {
            sensorNetworkCommitCommands(family);
            if (m_timeControlsLive) {
                timeControlsMoveToMaximum();
                m_sensorNetwork->m_sensorNetworkLiveTimer.start();
            }
            sensorNetworkCommandsRefresh(family);
        };
        // Command lists that were read go the deferred way; answers to adds and cancels fall
        // through and are merged at once, followed by an update of the time controls.
        if (pathHolds(gateway ? QStringLiteral("GatewayCommandsGetWithId") : QStringLiteral("NodeCommandsGetWithId"))) {
            commandsMerge(family, merge);
            return;
        }
        merge();
        timeControlsUpdate();
        return;
    }
    if (!logItems)
        return;
    // Queued even when the list is empty: the merge then adds nothing but still restarts the live
    // timer. The wrapper branches above, by contrast, ask for at least one parked line, or each
    // reply would be merged a second time.
    if (pathHolds(QStringLiteral("GatewayLogGetWithId")))
        logMerge(Family::Gateway);
    if (pathHolds(QStringLiteral("NodeLogGetWithId")))
        logMerge(Family::Node);
}

void MainWindow::sensorNetworkCommitLog(SensorNetworkLoading::Family family)
{
    bool const gateway = family == SensorNetworkLoading::Family::Gateway;
    SensorNetworkState &state = *m_sensorNetwork;
    Log &log = gateway ? state.m_gatewayLog : state.m_nodeLog;
    // The lines are copied out before the parked list is cleared; a reference would be left with
    // an empty list.
    QList<SensorNetworkState::PendingLine> const lines = gateway ? state.m_gatewayLogPending : state.m_nodeLogPending;
    (gateway ? state.m_gatewayLogPending : state.m_nodeLogPending).clear();
    // The limits only rise: raising once to the newest stamp is the same as
    // raising per line, without a walk over the tiles for each.
    QDateTime newest;
    for (SensorNetworkState::PendingLine const &line : lines) {
        log.add(line.deviceId, line.dateTime, line.type, line.message);
        // A line without a valid stamp is added to the log but has no say in the maximum. For
        // stamps 10:00, 10:05 and 10:02 newest ends as 10:05, and the time controls are raised
        // once, to that. An empty list leaves them alone.
        if (line.dateTime.isValid() && (!newest.isValid() || newest < line.dateTime))
            newest = line.dateTime;
    }
    if (newest.isValid())
        timeControlsRaiseMaximum(newest);
}

// The counterpart of sensorNetworkCommitLog() for commands, with the elements taken in the order
// they were read. It has a second task: while the answer to an add is being read, a command that
// merges proves that the add was carried out.
void MainWindow::sensorNetworkCommitCommands(SensorNetworkLoading::Family family)
{
    bool const gateway = family == SensorNetworkLoading::Family::Gateway;
    SensorNetworkState &state = *m_sensorNetwork;
    QList<SensorNetworkState::PendingCommand> const elements =
        gateway ? state.m_gatewayCommandsPending : state.m_nodeCommandsPending;
    (gateway ? state.m_gatewayCommandsPending : state.m_nodeCommandsPending).clear();
    QDateTime newest;
    for (SensorNetworkState::PendingCommand const &element : elements) {
        QDateTime stamp;
        // An element that cannot be merged gives false; its stamp is then ignored and it confirms
        // nothing.
        bool const read = gateway ? state.m_gatewayCommands.mergeReplyElement(element.name, element.attributes, &stamp)
                                  : state.m_nodeCommands.mergeReplyElement(element.name, element.attributes, &stamp);
        if (read && stamp.isValid() && (!newest.isValid() || newest < stamp))
            newest = stamp;
        // The family must match as well: a node command in the answer to a gateway add does not
        // confirm that add.
        if (read && state.m_commandWriteReading == (gateway ? SensorNetworkState::GatewayAdd : SensorNetworkState::NodeAdd))
            state.m_commandWriteConfirmed = true;
    }
    if (newest.isValid())
        timeControlsRaiseMaximum(newest);
}

// An acknowledgement read while the answer to a cancel is read confirms it
// when it names the command cancelled; another status is the service's
// answer that it was not.
void MainWindow::sensorNetworkCancelAcknowledged(Family family, QXmlStreamAttributes const &attributes)
{
    bool const gateway = family == Family::Gateway;
    SensorNetworkState &state = *m_sensorNetwork;
    // Acknowledgements read at any other time have been merged by the caller already and say
    // nothing about a cancel of ours.
    if (state.m_commandWriteReading != (gateway ? SensorNetworkState::GatewayCancel : SensorNetworkState::NodeCancel))
        return;
    // The two families number their statuses differently: a node cancel answered with 2 is
    // therefore named but not confirmed.
    int const cancelled = gateway ? 2 : 3;
    // toInt() gives 0 for a missing or unreadable Status, which is neither cancelled value, so
    // such an acknowledgement does not confirm the cancel.
    int const status = attributes.value(QLatin1String("Status")).toInt();
    state.m_commandWriteNamed = true;
    state.m_commandWriteStatus = status;
    if (status == cancelled)
        state.m_commandWriteConfirmed = true;
}

// Throws away what was parked and not yet merged; the collections and their spans stay as they
// are, so the same period can be asked for again. Closures already in m_valuesMerges own their
// elements and are not affected by this.
void MainWindow::sensorNetworkDropPending()
{
    m_sensorNetwork->m_gatewayLogPending.clear();
    m_sensorNetwork->m_nodeLogPending.clear();
    m_sensorNetwork->m_gatewayCommandsPending.clear();
    m_sensorNetwork->m_nodeCommandsPending.clear();
}
