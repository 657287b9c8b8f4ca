/*
 * Turns load requests for the item pages into entries of the window's request queues. Each update
 * method settles its target from its arguments or the navigation selection, wraps it in a
 * ValueSource and passes it to valueSourceUpdate for a time range or to valueSourceLiveUpdate for
 * the newest values. A source that is not complete ends there without touching a timer or a queue.
 * Combined channels are first resolved to the device or derived output behind them and then take
 * that path. The argument-less overloads exist for the two data timers, which
 * itemPagesConnectTimers connects.
 */
#include "mainwindow.h"

#include "channel.h"
#include "combinedchannelsource.h"
#include "device.h"
#include "devicetransformation.h"
#include "devicetransformations.h"
#include "settingsdialog.h"
#include "setupmodel.h"
#include "valuesource.h"

#include <QApplication>

// Loading and live mode of the item pages: each operation resolves its
// target (the selected navigation item when none is given), and the value
// source table decides what the cache lacks and how it is asked for.

void MainWindow::valueSourceRequest(ValueSource const &source, QString const &rangeString)
{
    // The source's kind picks the queue and requestTarget fills in whose values are meant. The
    // entry is moved into the queue, so callers that have more to set on it reach it through
    // requestQueueLast.
    QueuedRequest entry = requestTarget(source);
    entry.rangeString = rangeString;
    requestQueueAdd(source.kind, std::move(entry));
}

bool MainWindow::valueSourceLiveQueued(ValueSource const &source) const
{
    // Looks only at the queue of the source's kind. An ordinary range request for the same target
    // does not count, so a running load does not hold back the live one.
    QueuedRequest const target = requestTarget(source);
    for (QueuedRequest const &entry : requestMap(source.kind))
        if (entry.live && requestSameTarget(entry, target))
            return true;
    return false;
}

// Queues what the cache lacks of the wanted range (the time bar's editors
// when either end is missing); reload asks for the whole range.
void MainWindow::valueSourceUpdate(ValueSource const &source, QDateTime from, QDateTime till, bool reload)
{
    // Checked before the timer is stopped: a call that has nothing to load must leave the timer
    // running for the sources that do.
    if (!source.isComplete())
        return;
    m_dataUpdateTimer.stop();
    // One missing end replaces both. A caller that gives only a start gets the editors' start as
    // well, not its own.
    if (!from.isValid() || !till.isValid()) {
        from = timeControlsEditorFrom();
        till = timeControlsEditorTill();
    }
    QDateTime cachedFrom;
    QDateTime cachedTill;
    // On reload both cached ends stay null, so the whole range counts as missing.
    if (!reload) {
        cachedFrom = source.cachedFrom();
        cachedTill = source.cachedTillForLoading();
    }
    // Each entry holds the wait cursor until its reply or its drop: the
    // cursor goes with the last of them.
    for (QString const &range : ValueRanges::missing(from, till, cachedFrom, cachedTill)) {
        // One request for each missing range, so a single call can queue several entries or none
        // at all.
        valueSourceRequest(source, range);
        // Relies on the entry just added being the last one, so nothing may be queued between
        // these two lines.
        if (QueuedRequest *entry = requestQueueLast())
            entry->waitCursor = m_waitCursor.hold();
    }
}

// One request for what followed the cached span, or from the start when
// nothing is cached; the reply's merge restarts the live timer.
void MainWindow::valueSourceLiveUpdate(ValueSource const &source, QDateTime from)
{
    if (!source.isComplete())
        return;
    // Stopped before the check for a waiting request, so the timer also rests when nothing new is
    // queued. The reply to the entry already waiting starts it again.
    m_dataLiveTimer.stop();
    // One live request per source: while the pump waits (an export holds it)
    // ticks must not pile up requests for the same values.
    if (valueSourceLiveQueued(source))
        return;
    // Only a start is needed here, as a live request has no wanted end.
    if (!from.isValid())
        from = timeControlsEditorFrom();
    valueSourceRequest(source, ValueRanges::live(from, source.cachedFrom(), source.cachedTillForLoading()));
    // This flag is what valueSourceLiveQueued looks for. Without it the next call would not
    // recognise the entry and would queue another for the same values.
    if (QueuedRequest *entry = requestQueueLast())
        entry->live = true;
}

void MainWindow::deviceUpdate(Device *device, QDateTime requiredFromDateTime, QDateTime requiredTillDateTime,
                              bool reload)
{
    if (!device) {
        // The channel is only there because the lookup fills both. It is dropped, since values are
        // requested for the whole device.
        Channel *channel = nullptr;
        navBarSelectedItemDeviceAndChannel(&device, &channel);
    }
    if (!device)
        return;
    valueSourceUpdate(ValueSource::forDevice(device), requiredFromDateTime, requiredTillDateTime, reload);
}

void MainWindow::deviceTransformationUpdate(DeviceTransformation *deviceTransformation,
                                            DeviceTransformationChannel *deviceTransformationChannel,
                                            QDateTime requiredFromDateTime, QDateTime requiredTillDateTime,
                                            bool reload)
{
    // If either pointer is missing, both are handed to the lookup, so a transformation given
    // without its channel may be replaced by the selected one.
    if (!deviceTransformation || !deviceTransformationChannel)
        navBarSelectedItemDeviceTransformationAndChannel(&deviceTransformation, &deviceTransformationChannel);
    valueSourceUpdate(ValueSource::forTransformationChannel(deviceTransformation, deviceTransformationChannel),
                      requiredFromDateTime, requiredTillDateTime, reload);
}

void MainWindow::modelSimulationUpdate(SetupModel *setupModel, QString quantityType, int quantityId,
                                       QDateTime requiredFromDateTime, QDateTime requiredTillDateTime, bool reload)
{
    // The model alone decides whether the navigation is asked. With a model given, the quantity
    // type and id are used as they are, so the caller must pass all three together.
    if (!setupModel)
        navBarSelectedItemModelSimulation(&setupModel, &quantityType, &quantityId);
    valueSourceUpdate(ValueSource::forSimulation(setupModel, quantityType, quantityId), requiredFromDateTime,
                      requiredTillDateTime, reload);
}

void MainWindow::modelCalibrationOptimizerVariableUpdate(SetupModel *setupModel, int optimizerVariableId,
                                                         QDateTime requiredFromDateTime,
                                                         QDateTime requiredTillDateTime, bool reload)
{
    // As with simulations, an id given without a model is handed to the lookup and may be
    // replaced.
    if (!setupModel)
        navBarSelectedItemModelCalibrationOptimizerVariable(&setupModel, &optimizerVariableId);
    valueSourceUpdate(ValueSource::forOptimizerVariable(setupModel, optimizerVariableId), requiredFromDateTime,
                      requiredTillDateTime, reload);
}

void MainWindow::modelCalibrationObjectiveUpdate(SetupModel *setupModel, QDateTime requiredFromDateTime,
                                                 QDateTime requiredTillDateTime, bool reload)
{
    if (!setupModel)
        navBarSelectedItemModelCalibrationObjective(&setupModel);
    valueSourceUpdate(ValueSource::forObjective(setupModel), requiredFromDateTime, requiredTillDateTime, reload);
}

// A combined channel stands for a raw device channel (the whole device is
// loaded) or a derived output; any other type stands for nothing.
ValueSource MainWindow::combinedDeviceChannelSource(CombinedDeviceChannel *combinedDeviceChannel)
{
    // Without the settings dialog there are no stores to look the channel up in, so a source for
    // no device is returned.
    if (!m_settingsDialog)
        return ValueSource::forDevice(nullptr);
    return ValueSource::forCombinedChannel(
        combinedChannelSource(combinedDeviceChannel, storeChannelLookup(m_settingsDialog)));
}

void MainWindow::combinedDeviceUpdate(CombinedDeviceChannel *combinedDeviceChannel,
                                      QDateTime requiredFromDateTime, QDateTime requiredTillDateTime, bool reload)
{
    // Resolved once, then handed to the method for its kind. A source with neither a derived
    // output nor a device loads nothing.
    ValueSource const source = combinedDeviceChannelSource(combinedDeviceChannel);
    if (source.kind == ValueSource::DeviceTransformationChannel)
        deviceTransformationUpdate(source.deviceTransformation, source.deviceTransformationChannel,
                                   requiredFromDateTime, requiredTillDateTime, reload);
    else if (source.device)
        deviceUpdate(source.device, requiredFromDateTime, requiredTillDateTime, reload);
}

void MainWindow::combinedDeviceUpdate()
{
    CombinedDeviceChannel *combinedDeviceChannel = nullptr;
    navBarSelectedItemCombinedDeviceChannel(&combinedDeviceChannel);
    // The full form does not ask the navigation itself, so the selection is looked up here and a
    // null channel must stop here.
    if (combinedDeviceChannel)
        combinedDeviceUpdate(combinedDeviceChannel, QDateTime(), QDateTime(), false);
}

void MainWindow::deviceLiveUpdate(Device *device, QDateTime requiredFromDateTime)
{
    if (!device) {
        // The selection matters only when no device was given. The other live updates return
        // without a selected item even if their target was passed in.
        if (!navBarSelectedItem())
            return;
        Channel *channel = nullptr;
        navBarSelectedItemDeviceAndChannel(&device, &channel);
    }
    if (!device)
        return;
    valueSourceLiveUpdate(ValueSource::forDevice(device), requiredFromDateTime);
}

void MainWindow::deviceTransformationLiveUpdate(DeviceTransformation *deviceTransformation,
                                                DeviceTransformationChannel *deviceTransformationChannel,
                                                QDateTime requiredFromDateTime)
{
    // Asked before the arguments are looked at, so explicit pointers do not help when nothing is
    // selected.
    if (!navBarSelectedItem())
        return;
    if (!deviceTransformation || !deviceTransformationChannel)
        navBarSelectedItemDeviceTransformationAndChannel(&deviceTransformation, &deviceTransformationChannel);
    valueSourceLiveUpdate(ValueSource::forTransformationChannel(deviceTransformation, deviceTransformationChannel),
                          requiredFromDateTime);
}

void MainWindow::modelSimulationLiveUpdate(SetupModel *setupModel, QString quantityType, int quantityId,
                                           QDateTime requiredFromDateTime)
{
    if (!navBarSelectedItem())
        return;
    if (!setupModel)
        navBarSelectedItemModelSimulation(&setupModel, &quantityType, &quantityId);
    valueSourceLiveUpdate(ValueSource::forSimulation(setupModel, quantityType, quantityId), requiredFromDateTime);
}

void MainWindow::modelCalibrationOptimizerVariableLiveUpdate(SetupModel *setupModel, int optimizerVariableId,
                                                             QDateTime requiredFromDateTime)
{
    if (!navBarSelectedItem())
        return;
    if (!setupModel)
        navBarSelectedItemModelCalibrationOptimizerVariable(&setupModel, &optimizerVariableId);
    valueSourceLiveUpdate(ValueSource::forOptimizerVariable(setupModel, optimizerVariableId), requiredFromDateTime);
}

void MainWindow::modelCalibrationObjectiveLiveUpdate(SetupModel *setupModel, QDateTime requiredFromDateTime)
{
    if (!navBarSelectedItem())
        return;
    if (!setupModel)
        navBarSelectedItemModelCalibrationObjective(&setupModel);
    valueSourceLiveUpdate(ValueSource::forObjective(setupModel), requiredFromDateTime);
}

// The member's live update takes the time bar's start, whatever was given.
void MainWindow::combinedDeviceLiveUpdate(CombinedDeviceChannel *combinedDeviceChannel, QDateTime)
{
    if (!navBarSelectedItem())
        return;
    if (!combinedDeviceChannel)
        navBarSelectedItemCombinedDeviceChannel(&combinedDeviceChannel);
    // Resolved in the same way as for the range update, so both modes load from the same device or
    // output.
    ValueSource const source = combinedDeviceChannelSource(combinedDeviceChannel);
    if (source.kind == ValueSource::DeviceTransformationChannel)
        deviceTransformationLiveUpdate(source.deviceTransformation, source.deviceTransformationChannel, QDateTime());
    else if (source.device)
        deviceLiveUpdate(source.device, QDateTime());
}

// The argument-less forms: every argument at its default.
void MainWindow::deviceUpdate()
{
    // Spelling out all four arguments picks the full overload, not this one again.
    deviceUpdate(nullptr, QDateTime(), QDateTime(), false);
}

void MainWindow::deviceTransformationUpdate()
{
    deviceTransformationUpdate(nullptr, nullptr, QDateTime(), QDateTime(), false);
}

void MainWindow::modelSimulationUpdate()
{
    // The null model makes the full form ask the navigation. The empty type and -1 are only
    // starting values for that lookup.
    modelSimulationUpdate(nullptr, QString(), -1, QDateTime(), QDateTime(), false);
}

void MainWindow::modelCalibrationOptimizerVariableUpdate()
{
    modelCalibrationOptimizerVariableUpdate(nullptr, -1, QDateTime(), QDateTime(), false);
}

void MainWindow::modelCalibrationObjectiveUpdate()
{
    modelCalibrationObjectiveUpdate(nullptr, QDateTime(), QDateTime(), false);
}

void MainWindow::deviceLiveUpdate()
{
    deviceLiveUpdate(nullptr, QDateTime());
}

void MainWindow::deviceTransformationLiveUpdate()
{
    deviceTransformationLiveUpdate(nullptr, nullptr, QDateTime());
}

void MainWindow::modelSimulationLiveUpdate()
{
    modelSimulationLiveUpdate(nullptr, QString(), -1, QDateTime());
}

void MainWindow::modelCalibrationOptimizerVariableLiveUpdate()
{
    modelCalibrationOptimizerVariableLiveUpdate(nullptr, -1, QDateTime());
}

void MainWindow::modelCalibrationObjectiveLiveUpdate()
{
    modelCalibrationObjectiveLiveUpdate(nullptr, QDateTime());
}

// Both data timers run the dashboards' slots first: that area connects its
// own ahead of these (its set-up runs before this one's).
void MainWindow::itemPagesConnectTimers()
{
    using Slot = void (MainWindow::*)();
    // The methods are overloaded, so the cast to Slot picks the argument-less form. Qt runs them
    // in the order connected, and a slot that stops the timer does not keep the others from
    // running on the same tick. Combined channels are in neither list.
    for (Slot slot : {Slot(&MainWindow::deviceUpdate), Slot(&MainWindow::deviceTransformationUpdate),
                      Slot(&MainWindow::modelSimulationUpdate), Slot(&MainWindow::modelCalibrationOptimizerVariableUpdate),
                      Slot(&MainWindow::modelCalibrationObjectiveUpdate)})
        connect(&m_dataUpdateTimer, &QTimer::timeout, this, slot);
    // The live counterparts in the same order. Each resolves the selection anew on every tick, so
    // a changed selection is followed without reconnecting.
    for (Slot slot : {Slot(&MainWindow::deviceLiveUpdate), Slot(&MainWindow::deviceTransformationLiveUpdate),
                      Slot(&MainWindow::modelSimulationLiveUpdate),
                      Slot(&MainWindow::modelCalibrationOptimizerVariableLiveUpdate),
                      Slot(&MainWindow::modelCalibrationObjectiveLiveUpdate)})
        connect(&m_dataLiveTimer, &QTimer::timeout, this, slot);
}
