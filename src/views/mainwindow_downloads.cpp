/*
 * Fetches the values behind an export piece by piece and hands over to a file writer once the last
 * piece has arrived. A start method turns a device, channel, model or dashboard graph into a list
 * of chunks and a target, and exportDownloadBegin opens the progress dialog and sends the first
 * chunk. A download has one chunk out at a time: exportChunkAnswered matches an answer by its
 * ticket, then sends the next chunk, fails the export or queues exportDownloadWrite. Chunks and
 * targets hold ids rather than pointers, so the records are looked up in the settings store again
 * for each request and each merge. exportDownloadBegin stops m_requestTimer and exportDownloadEnd
 * starts it again.
 */
#include "mainwindow.h"
#include "mainwindow_exportsstate.h"

#include "channel.h"
#include "combinedchannelsource.h"
#include "dashboard.h"
#include "dashboarditemgraph.h"
#include "dashboarditemgraphcurve.h"
#include "device.h"
#include "devicetransformation.h"
#include "devicetransformations.h"
#include "exportfilenames.h"
#include "exportranges.h"
#include "navbaritem.h"
#include "setupdevice.h"
#include "prompt.h"
#include "settingsdialog.h"
#include "setupmodel.h"

#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QNetworkReply>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

namespace {
// Uses its by-value chunk as a template and copies it once per range, in the order of the ranges.
// A device chunk with three days gives three chunks that differ only in rangeString; no ranges
// give an empty list, which exportDownloadBegin treats as nothing to fetch.
QList<ExportChunk> chunksPerRange(ExportChunk chunk, QStringList const &ranges)
{
    QList<ExportChunk> chunks;
    chunks.reserve(ranges.size());
    for (QString const &range : ranges) {
        chunk.rangeString = range;
        chunks.append(chunk);
    }
    return chunks;
}

// Names no channel, because exportChunkRequest asks for a device by the device alone. The export
// of one raw channel therefore fetches through the same chunk as the export of the whole device.
ExportChunk deviceChunk(int deviceId)
{
    ExportChunk chunk;
    chunk.kind = ExportChunk::DeviceChannel;
    chunk.deviceId = deviceId;
    return chunk;
}

// channelId must be a value that DeviceTransformation::channelWithId accepts, since
// exportChunkTarget finds the output's cache with it.
ExportChunk transformationChunk(int transformationId, int channelId)
{
    ExportChunk chunk;
    chunk.kind = ExportChunk::DeviceTransformationChannel;
    chunk.deviceTransformationId = transformationId;
    chunk.channelId = channelId;
    return chunk;
}

// Fills only what the three model kinds share. The caller still has to set the range and, for a
// simulation or an optimizer variable, the id of the quantity or variable.
ExportChunk modelChunk(ExportChunk::Kind kind, int setupModelId)
{
    ExportChunk chunk;
    chunk.kind = kind;
    chunk.setupModelId = setupModelId;
    return chunk;
}
} // namespace

// Has to run before an export starts or a context menu is requested, as those use the dialog and
// menu pointers without a null check.
void MainWindow::exportsSetUp()
{
    auto dialog = [this](std::unique_ptr<QProgressDialog> *member, void (MainWindow::*canceled)()) {
        // The dialog gets no parent, so the unique_ptr in m_exports is its only owner.
        member->reset(new QProgressDialog());
        QProgressDialog *d = member->get();
        // The label shows curve titles of other users: plain text only.
        auto *label = new QLabel(d);
        label->setTextFormat(Qt::PlainText);
        // setLabel() hands the label to the dialog. It comes before setLabelText(), so that the
        // text lands in the plain text label and not in the default one it replaces.
        d->setLabel(label);
        d->setLabelText(translate("Download progress"));
        d->setWindowTitle(translate("Export download progress"));
        connect(d, &QProgressDialog::canceled, this, canceled);
        // A new QProgressDialog starts a timer that shows it after its minimum duration, even with
        // no work under way. reset() stops that timer, so the dialog stays hidden until
        // exportDownloadBegin shows it.
        d->reset();
    };
    dialog(&m_exports->m_deviceExportProgressDialog, &MainWindow::deviceExportDownloadCanceled);
    dialog(&m_exports->m_modelSimulationExportProgressDialog, &MainWindow::modelSimulationExportDownloadCanceled);
    // Exports of one optimizer variable and of all of them share this dialog and one
    // ExportDownload, so starting either ends the other.
    dialog(&m_exports->m_modelCalibrationOptimizerVariableExportProgressDialog,
           &MainWindow::modelCalibrationExportOptimizerVariableDownloadCanceled);
    dialog(&m_exports->m_modelCalibrationObjectiveValueExportProgressDialog,
           &MainWindow::modelCalibrationExportObjectiveValueDownloadCanceled);
    dialog(&m_exports->m_dashboardExportProgressDialog, &MainWindow::dashboardExportDownloadCancelled);
    // The "Export" menus of the navigation items, shown by a right click and
    // by the item's context icon; the tree wires them when it builds.
    auto menu = [this](void (MainWindow::*start)()) {
        auto *m = new QMenu(this);
        auto *action = new QAction(translate("Export"), this);
        m->addAction(action);
        // The slots take no argument: each reads the selected navigation item when the action
        // fires, so the item the menu belongs to has to be selected by then.
        connect(action, &QAction::triggered, this, start);
        return m;
    };
    m_exports->m_deviceContextMenu = menu(&MainWindow::deviceExportDownload);
    m_exports->m_deviceChannelContextMenu = menu(&MainWindow::deviceChannelExportDownload);
    m_exports->m_modelSimulationQuantityContextMenu = menu(&MainWindow::modelSimulationExportDownload);
    m_exports->m_modelCalibrationOptimizerVariableContextMenu =
        menu(&MainWindow::modelCalibrationExportOptimizerVariableDownload);
    m_exports->m_modelCalibrationAllOptimizerVariablesContextMenu =
        menu(&MainWindow::modelCalibrationExportAllOptimizerVariablesDownload);
    m_exports->m_modelCalibrationObjectiveValueContextMenu =
        menu(&MainWindow::modelCalibrationExportObjectiveValueDownload);

}

// Tells the downloads apart by address, so the argument must point to a member of m_exports, not
// to a copy.
QProgressDialog *MainWindow::exportDownloadDialog(ExportDownload *download)
{
    if (download == &m_exports->m_deviceExport)
        return m_exports->m_deviceExportProgressDialog.get();
    if (download == &m_exports->m_modelSimulationExport)
        return m_exports->m_modelSimulationExportProgressDialog.get();
    if (download == &m_exports->m_modelCalibrationOptimizerVariableExport)
        return m_exports->m_modelCalibrationOptimizerVariableExportProgressDialog.get();
    if (download == &m_exports->m_modelCalibrationObjectiveValueExport)
        return m_exports->m_modelCalibrationObjectiveValueExportProgressDialog.get();
    // Reached for the dashboard export, and also for a pointer that matched none of the above: a
    // new kind of download needs its own test here.
    return m_exports->m_dashboardExportProgressDialog.get();
}

// An export period that runs backwards is reported from here, so callers that find the list empty
// just return without a message of their own.
QStringList MainWindow::timeControlsRangeStringsForExport()
{
    QStringList ranges;
    if (!ExportRanges::dayRangeStrings(m_timeControlsFromDateTime, m_timeControlsTillDateTime, &ranges))
        exportProblem(translate("Negative number of days in the export time period."));
    return ranges;
}

// Not for direct use while a reply is being handled; exportDownloadFail puts it off to the event
// loop for that reason.
void MainWindow::exportProblem(QString const &text)
{
    Prompt::critical(this, translate("Problem exporting"), text, QMessageBox::Ok);
}

// ---- starts ----

void MainWindow::deviceExportDownloadStart(Device *device, QString const &setupDeviceName)
{
    // A null device returns before anything is emptied, so a device export that is already
    // downloading goes on.
    if (!device || !m_settingsDialog)
        return;
    // Emptied first: a start of an export that is downloading begins anew.
    exportDownloadBegin(&m_exports->m_deviceExport, {}, ExportTarget());
    QStringList const days = timeControlsRangeStringsForExport();
    if (days.isEmpty())
        return;
    QList<ExportChunk> chunks;
    // Type 0 is fetched as one device. Type 1 has its channels traced one by one to the raw device
    // or the transformation output they come from. Other types contribute only their
    // transformations, added further down.
    if (device->Type == 0) {
        chunks += chunksPerRange(deviceChunk(device->Id), days);
    } else if (device->Type == 1) {
        for (CombinedDeviceChannel *channel :
             m_settingsDialog->combinedDeviceChannels.combinedDeviceChannelsWithDevicesIdSorted(device->Id)) {
            if (!channel)
                return;
            CombinedChannelSource const source = combinedChannelSource(channel, storeChannelLookup(m_settingsDialog));
            if (source.kind == CombinedChannelSource::Raw) {
                // A raw member whose device is not found adds nothing and the others are still
                // exported, while a derived member without its output leaves the method with no
                // download begun.
                if (source.device)
                    chunks += chunksPerRange(deviceChunk(channel->DeviceId), days);
            } else if (source.kind == CombinedChannelSource::Derived) {
                if (!source.output)
                    return;
                chunks += chunksPerRange(
                    transformationChunk(source.transformation->Id, channel->DeviceTransformationChannelId), days);
            }
        }
    }
    // Runs for each device type. A Type 0 device with two days and one visible transformation of
    // two channels gives 2 raw chunks and 2 * 2 = 4 transformation chunks, 6 in all.
    for (DeviceTransformation *transformation :
         m_settingsDialog->deviceTransformations.deviceTransformationsWithDeviceIdSorted(device->Id)) {
        if (!transformation || transformation->Hidden)
            continue;
        // The position doubles as the channel id in the chunk. Positions without a channel are
        // skipped, so the ids of the later ones do not shift.
        for (int position = 0; position < transformation->channelCount(); ++position) {
            if (transformation->channel(position))
                chunks += chunksPerRange(transformationChunk(transformation->Id, position), days);
        }
    }
    // Raw data first, whatever order the chunks were found in.
    std::stable_partition(chunks.begin(), chunks.end(),
                          [](ExportChunk const &chunk) { return chunk.kind == ExportChunk::DeviceChannel; });
    ExportTarget target;
    target.kind = ExportTarget::Device;
    target.deviceId = device->Id;
    target.name = setupDeviceName;
    exportDownloadBegin(&m_exports->m_deviceExport, chunks, target);
}

// Uses the same ExportDownload as the whole device export, so either one replaces the other. A
// target of another kind only ends the download under way.
void MainWindow::deviceChannelExportDownloadStart(ExportTarget const &target)
{
    exportDownloadBegin(&m_exports->m_deviceExport, {}, ExportTarget());
    if (target.kind != ExportTarget::Channel)
        return;
    QStringList const days = timeControlsRangeStringsForExport();
    if (days.isEmpty())
        return;
    // A deviceTransformationId of 0 or more selects the transformation output. For a raw channel
    // deviceChannelExportDownload leaves that id unset, so this relies on its default being
    // negative. The raw chunk fetches by device; which channel was meant stays in the target.
    ExportChunk const chunk = target.deviceTransformationId >= 0
        ? transformationChunk(target.deviceTransformationId, target.transformationChannelId)
        : deviceChunk(target.deviceId);
    exportDownloadBegin(&m_exports->m_deviceExport, chunksPerRange(chunk, days), target);
}

void MainWindow::modelSimulationExportDownloadStart(SetupModel *setupModel, QString const &quantityType,
                                                    int quantityId)
{
    // Emptied before the null check, so a call without a model still ends the simulation export
    // under way.
    exportDownloadBegin(&m_exports->m_modelSimulationExport, {}, ExportTarget());
    if (!setupModel)
        return;
    // No test for an empty list is needed: without days chunksPerRange returns no chunks, and the
    // second begin leaves the download idle.
    QStringList const days = timeControlsRangeStringsForExport();
    ExportChunk chunk = modelChunk(ExportChunk::ModelSimulation, setupModel->Id);
    chunk.quantityType = quantityType;
    chunk.quantityId = quantityId;
    ExportTarget target;
    target.kind = ExportTarget::Simulation;
    target.setupModelId = setupModel->Id;
    target.quantityType = quantityType;
    target.quantityId = quantityId;
    exportDownloadBegin(&m_exports->m_modelSimulationExport, chunksPerRange(chunk, days), target);
}

void MainWindow::modelCalibrationExportOptimizerVariableDownloadStart(SetupModel *setupModel,
                                                                      int optimizerVariableId)
{
    exportDownloadBegin(&m_exports->m_modelCalibrationOptimizerVariableExport, {}, ExportTarget());
    if (!setupModel)
        return;
    ExportChunk chunk = modelChunk(ExportChunk::ModelCalibrationOptimizerVariable, setupModel->Id);
    chunk.optimizerVariableId = optimizerVariableId;
    // One range string spans the whole period, so this is a single request, unlike the simulation
    // export with its chunk per day.
    chunk.rangeString = ValueRanges::full(m_timeControlsFromDateTime, m_timeControlsTillDateTime);
    ExportTarget target;
    target.kind = ExportTarget::OptimizerVariable;
    target.setupModelId = setupModel->Id;
    target.optimizerVariableId = optimizerVariableId;
    exportDownloadBegin(&m_exports->m_modelCalibrationOptimizerVariableExport, {chunk}, target);
}

void MainWindow::modelCalibrationExportAllOptimizerVariablesDownloadStart(SetupModel *setupModel)
{
    exportDownloadBegin(&m_exports->m_modelCalibrationOptimizerVariableExport, {}, ExportTarget());
    if (!setupModel)
        return;
    // Built once, so that all variables are fetched over the same period.
    QString const range = ValueRanges::full(m_timeControlsFromDateTime, m_timeControlsTillDateTime);
    QList<ExportChunk> chunks;
    // One chunk per variable, in the order of the model's list: five variables make five requests,
    // one after the other. A model without variables gives no chunks and the download stays idle.
    for (int i = 0; i < setupModel->calibration.optimizerVariables.size(); ++i) {
        ExportChunk chunk = modelChunk(ExportChunk::ModelCalibrationOptimizerVariable, setupModel->Id);
        chunk.optimizerVariableId = setupModel->calibration.optimizerVariables.item(i)->Id;
        chunk.rangeString = range;
        chunks.append(chunk);
    }
    ExportTarget target;
    target.kind = ExportTarget::AllOptimizerVariables;
    target.setupModelId = setupModel->Id;
    exportDownloadBegin(&m_exports->m_modelCalibrationOptimizerVariableExport, chunks, target);
}

void MainWindow::modelCalibrationExportObjectiveValueDownloadStart(SetupModel *setupModel)
{
    exportDownloadBegin(&m_exports->m_modelCalibrationObjectiveValueExport, {}, ExportTarget());
    if (!setupModel)
        return;
    ExportChunk chunk = modelChunk(ExportChunk::ModelCalibrationObjectiveValue, setupModel->Id);
    // The objective values are one container per model, so the model id and the range are all the
    // chunk needs.
    chunk.rangeString = ValueRanges::full(m_timeControlsFromDateTime, m_timeControlsTillDateTime);
    ExportTarget target;
    target.kind = ExportTarget::ObjectiveValues;
    target.setupModelId = setupModel->Id;
    exportDownloadBegin(&m_exports->m_modelCalibrationObjectiveValueExport, {chunk}, target);
}

// ---- starts from the navigation selection ----

void MainWindow::deviceContextMenuRequest()
{
    // The pointer's position only places the menu. What gets exported follows from the navigation
    // selection once the action is triggered.
    m_exports->m_deviceContextMenu->exec(QCursor::pos());
}

void MainWindow::deviceChannelContextMenuRequest()
{
    m_exports->m_deviceChannelContextMenu->exec(QCursor::pos());
}

void MainWindow::modelSimulationQuantityContextMenuRequest()
{
    m_exports->m_modelSimulationQuantityContextMenu->exec(QCursor::pos());
}

void MainWindow::modelCalibrationOptimizerVariableContextMenuRequest()
{
    m_exports->m_modelCalibrationOptimizerVariableContextMenu->exec(QCursor::pos());
}

void MainWindow::modelCalibrationAllOptimizerVariablesContextMenuRequest()
{
    m_exports->m_modelCalibrationAllOptimizerVariablesContextMenu->exec(QCursor::pos());
}

void MainWindow::modelCalibrationObjectiveValueContextMenuRequest()
{
    m_exports->m_modelCalibrationObjectiveValueContextMenu->exec(QCursor::pos());
}

void MainWindow::deviceExportDownload()
{
    SetupDevice *setupDevice = nullptr;
    // Serves as the check that a device item is selected; with another kind of item, or none, the
    // request is dropped without a message.
    if (!m_settingsDialog || !m_deviceItems.find(navBarSelectedItem(), &setupDevice) || !setupDevice)
        return;
    // The name comes from the setup's entry, not from the device record. The lookup may yield
    // null, which the start method checks.
    deviceExportDownloadStart(m_settingsDialog->devices.deviceWithId(setupDevice->DeviceId), setupDevice->Name);
}

// Finds out which of three kinds of channel item is selected and reduces it to ids, name and unit
// in an ExportTarget. The returns on the way leave a running download alone, since only the start
// method at the end empties it.
void MainWindow::deviceChannelExportDownload()
{
    NavBarItem *selected = navBarSelectedItem();
    auto *parent = selected ? qobject_cast<NavBarItem *>(selected->m_parentNode.data()) : nullptr;
    if (!parent || !m_settingsDialog)
        return;
    ExportTarget target;
    target.kind = ExportTarget::Channel;
    // The label of the item above the channel, whichever of the three kinds the channel turns out
    // to be.
    target.name = parent->m_textLabel->text();
    DeviceTransformation *transformation = nullptr;
    DeviceTransformationChannel *output = nullptr;
    Channel *channel = nullptr;
    CombinedDeviceChannel *combined = nullptr;
    if (m_transformationChannelItems.find(selected, &transformation, &output)) {
        if (!transformation || !output)
            return;
        target.deviceTransformationId = transformation->Id;
        // Turns the pointer into the id that exportChunkTarget looks up later, so the target holds
        // nothing that dangles if the store changes during the download.
        target.transformationChannelId = transformation->channelId(output);
        target.columnName = output->Name;
        target.unit = output->Unit;
    } else if (m_channelItems.find(selected, &channel)) {
        // A raw channel does not lead to its device by itself: the device is taken from the parent
        // item, which must be registered as a device and still be in the store.
        SetupDevice *setupDevice = nullptr;
        if (!channel || !m_deviceItems.find(parent, &setupDevice) || !setupDevice
            || !m_settingsDialog->devices.deviceWithId(setupDevice->DeviceId))
            return;
        target.deviceId = setupDevice->DeviceId;
        target.channelId = channel->Id;
        target.columnName = channel->Name;
        target.unit = channel->Unit;
    } else if (m_combinedDeviceChannelItems.find(selected, &combined)) {
        if (!combined)
            return;
        target.columnName = combined->Name;
        // A combined channel is exported through what it stands for, so the target gets the ids of
        // the source but keeps the combined channel's own name as the column name.
        CombinedChannelSource const source = combinedChannelSource(combined, storeChannelLookup(m_settingsDialog));
        if (source.kind == CombinedChannelSource::Derived) {
            if (!source.output)
                return;
            target.deviceTransformationId = source.transformation->Id;
            target.transformationChannelId = combined->DeviceTransformationChannelId;
            target.unit = source.output->Unit;
        } else if (source.kind == CombinedChannelSource::Raw) {
            // The member's cache is exported; a missing definition leaves
            // the unit empty.
            if (!source.device)
                return;
            target.deviceId = combined->DeviceId;
            target.channelId = combined->DeviceChannelId;
            target.unit = source.definition ? source.definition->Unit : QString();
        } else {
            // Neither raw nor derived: there is no source to fetch, so no export starts.
            return;
        }
    } else {
        return;
    }
    deviceChannelExportDownloadStart(target);
}

void MainWindow::modelSimulationExportDownload()
{
    SetupModel *setupModel = nullptr;
    QString quantityType;
    // Preset so that a selection which fills nothing in leaves a null model and an empty type,
    // which the test below rejects.
    int quantityId = -1;
    navBarSelectedItemModelSimulation(&setupModel, &quantityType, &quantityId);
    if (setupModel && !quantityType.isEmpty())
        modelSimulationExportDownloadStart(setupModel, quantityType, quantityId);
}

void MainWindow::modelCalibrationExportOptimizerVariableDownload()
{
    SetupModel *setupModel = nullptr;
    int optimizerVariableId = -1;
    navBarSelectedItemModelCalibrationOptimizerVariable(&setupModel, &optimizerVariableId);
    // A model alone is not enough: the selected item must itself be registered as an optimizer
    // variable, or the id would not belong to it.
    if (setupModel && m_optimizerVariableItems.contains(navBarSelectedItem()))
        modelCalibrationExportOptimizerVariableDownloadStart(setupModel, optimizerVariableId);
}

void MainWindow::modelCalibrationExportAllOptimizerVariablesDownload()
{
    // "Optimizer Variables" hangs under "Calibration", under the model.
    NavBarItem *selected = navBarSelectedItem();
    auto *calibration = selected ? qobject_cast<NavBarItem *>(selected->m_parentNode.data()) : nullptr;
    auto *modelItem = calibration ? qobject_cast<NavBarItem *>(calibration->m_parentNode.data()) : nullptr;
    SetupModel *setupModel = nullptr;
    // The grandparent has to be a registered model item. This keeps the walk up the tree from
    // starting an export when the selection sits elsewhere.
    if (m_setupModelItems.find(modelItem, &setupModel) && setupModel)
        modelCalibrationExportAllOptimizerVariablesDownloadStart(setupModel);
}

void MainWindow::modelCalibrationExportObjectiveValueDownload()
{
    SetupModel *setupModel = nullptr;
    navBarSelectedItemModelCalibrationObjective(&setupModel);
    // Checks the selected item itself as well as the model, as in the optimizer variable case.
    if (setupModel && m_objectiveValueItems.contains(navBarSelectedItem()))
        modelCalibrationExportObjectiveValueDownloadStart(setupModel);
}

// ---- the download ----

void MainWindow::exportDownloadBegin(ExportDownload *download, QList<ExportChunk> chunks, ExportTarget const &target)
{
    // Read before begin() replaces the state, since afterwards it could no longer be told whether
    // an earlier download was under way. The start methods call this with an empty list to end
    // such a download; on an idle one that call leaves the dialog and the timer untouched.
    bool const wasActive = download->isActive();
    download->begin(std::move(chunks), target);
    QProgressDialog *dialog = exportDownloadDialog(download);
    if (!download->isActive()) {
        // An earlier download of this kind ends here; its answer no longer counts.
        if (wasActive)
            exportDownloadEnd(download);
        return;
    }
    // Holds back the request pump while the export sends its own requests.
    m_requestTimer.stop();
    dialog->setMinimum(0);
    dialog->setMaximum(download->total());
    // reset() also hides a dialog with auto close on, which is the default, so show() has to come
    // after it.
    dialog->reset();
    dialog->setLabelText(translate("Download progress"));
    dialog->show();
    // May fail at once, when the first chunk cannot be requested. The download is then already
    // ended and the dialog hidden again when this returns.
    exportDownloadSend(download);
}

// Translates a chunk into the kind and entry that requestUrl takes, and returns false when the
// device, transformation or model is no longer in the store. The chunk's kind is passed on as a
// plain number, so the values of ExportChunk::Kind must agree with the request kinds requestUrl
// knows.
bool MainWindow::exportChunkRequest(ExportChunk const &chunk, int *kind, QueuedRequest *entry)
{
    if (!m_settingsDialog)
        return false;
    entry->limit = false;
    entry->rangeString = chunk.rangeString;
    *kind = chunk.kind;
    switch (chunk.kind) {
    case ExportChunk::DeviceChannel:
        entry->device = m_settingsDialog->devices.deviceWithId(chunk.deviceId);
        return entry->device;
    case ExportChunk::DeviceTransformationChannel:
        entry->deviceTransformation =
            m_settingsDialog->deviceTransformations.deviceTransformationWithId(chunk.deviceTransformationId);
        entry->channelId = chunk.channelId;
        // Only the transformation is checked here. A missing output channel is caught by
        // exportChunkTarget, which exportDownloadSend calls before it sends.
        return entry->deviceTransformation;
    case ExportChunk::ModelSimulation:
        entry->quantityType = chunk.quantityType;
        entry->quantityId = chunk.quantityId;
        break;
    case ExportChunk::ModelCalibrationOptimizerVariable:
        entry->optimizerVariableId = chunk.optimizerVariableId;
        break;
    case ExportChunk::ModelCalibrationObjectiveValue:
        break;
    }
    // Shared end of the three model kinds, which break out of the switch instead of returning.
    entry->setupModel = m_settingsDialog->setupModels.setupModelWithId(chunk.setupModelId);
    return entry->setupModel;
}

// The cache a chunk's answer is merged into, found again now; null when the
// store no longer holds it.
void const *MainWindow::exportChunkTarget(ExportChunk const &chunk)
{
    if (!m_settingsDialog)
        return nullptr;
    // The device itself stands for the cache, matching a request that names no channel.
    if (chunk.kind == ExportChunk::DeviceChannel)
        return m_settingsDialog->devices.deviceWithId(chunk.deviceId);
    if (chunk.kind == ExportChunk::DeviceTransformationChannel) {
        DeviceTransformation *transformation =
            m_settingsDialog->deviceTransformations.deviceTransformationWithId(chunk.deviceTransformationId);
        return transformation ? transformation->channelWithId(chunk.channelId) : nullptr;
    }
    SetupModel *setupModel = m_settingsDialog->setupModels.setupModelWithId(chunk.setupModelId);
    if (!setupModel)
        return nullptr;
    // The address becomes a void pointer by way of DataContainer. exportValuesMerged compares bare
    // addresses, so its caller has to pass the container's address as the same type; through a
    // derived type the address could differ under multiple inheritance.
    DataContainer const *container = nullptr;
    if (chunk.kind == ExportChunk::ModelSimulation) {
        // A quantity type other than these three leaves the container null, and the chunk is then
        // treated like one whose cache is gone.
        if (chunk.quantityType == QLatin1String("parameter"))
            container = setupModel->simulation.parameterWithId(chunk.quantityId);
        else if (chunk.quantityType == QLatin1String("algebraic_variable"))
            container = setupModel->simulation.algebraicVariableWithId(chunk.quantityId);
        else if (chunk.quantityType == QLatin1String("derived_variable"))
            container = setupModel->simulation.derivedVariableWithId(chunk.quantityId);
    } else if (chunk.kind == ExportChunk::ModelCalibrationOptimizerVariable) {
        container = setupModel->calibration.optimizerVariableWithId(chunk.optimizerVariableId);
    } else {
        // A member of the model, not a looked-up record, so its address is never null once the
        // model was found.
        container = &setupModel->calibration.objectiveValues;
    }
    return container;
}

// Requires an active download, as it reads the current chunk first. Used for the first chunk by
// exportDownloadBegin and for each later one by exportChunkAnswered.
void MainWindow::exportDownloadSend(ExportDownload *download)
{
    ExportChunk const &chunk = download->current();
    // Of the chunks built here, only those of dashboard curves get a title. The others leave the
    // label as exportDownloadBegin set it.
    if (!chunk.title.isNull())
        exportDownloadDialog(download)->setLabelText(translate("Download progress") + QLatin1String("\n")
                                                     + translate("Now downloading: ") + chunk.title);
    int kind = 0;
    QueuedRequest entry;
    // A chunk whose cache is gone could never be merged: no request.
    QNetworkReply *reply = exportChunkRequest(chunk, &kind, &entry) && exportChunkTarget(chunk)
        ? get(requestUrl(kind, entry))
        : nullptr;
    // Reached when the record or cache is gone, or when get() returned no reply. One chunk that
    // cannot be requested ends the whole export, not just its own part.
    if (!reply) {
        exportDownloadFail(download, translate("A part of the data could not be requested."));
        return;
    }
    // Each request gets a new number, so a late answer to a cancelled or restarted export cannot
    // match the chunk now out. 0 is the value exportValuesMerged reads as no export answer being
    // handled.
    quint64 const ticket = ++m_exports->m_exportTicketLast;
    download->sent(ticket);
    m_exports->m_exportReplies.insert(reply, ticket);
}

// Takes the address of a cache that has just received values and notes whether they belong to the
// chunk being read. Values that go into another cache during the same reading do not count.
void MainWindow::exportValuesMerged(void const *target)
{
    // Without a ticket the values come from some other request, and a null target would match a
    // chunk whose own cache is gone.
    if (!m_exports->m_exportReadingTicket || !target)
        return;
    for (ExportDownload *download : m_exports->downloads()) {
        // The chunk's cache is looked up again for the comparison, so a record replaced since the
        // request was sent is compared by its present address.
        if (download->isActive() && download->ticket() == m_exports->m_exportReadingTicket
            && exportChunkTarget(download->current()) == target)
            m_exports->m_exportReadingMerged = true;
    }
}

// The answer to an export chunk has been read (or has failed). Answers to
// chunks no longer out (cancelled, begun anew) change only the caches.
void MainWindow::exportChunkAnswered(quint64 ticket, bool merged, QString const &problem)
{
    for (ExportDownload *download : m_exports->downloads()) {
        if (!download->isActive() || download->ticket() != ticket)
            continue;
        // An answer that arrived but was not merged counts as a failure too, so no file is written
        // with a part missing.
        if (!merged) {
            QString text = translate("A part of the data could not be downloaded.");
            if (!problem.isEmpty())
                text += QLatin1String("\n(") + problem + QLatin1Char(')');
            exportDownloadFail(download, text);
            return;
        }
        QProgressDialog *dialog = exportDownloadDialog(download);
        // advance() is true while another chunk follows. The next request goes out only now, after
        // the previous answer, which keeps the chunks in their order.
        if (download->advance()) {
            // Stays one behind done(). At its maximum a QProgressDialog resets and hides itself by
            // default, which must not happen while a chunk is still to come.
            dialog->setValue(download->done() - 1);
            exportDownloadSend(download);
            return;
        }
        // The download is not cleared at this point, because exportDownloadWrite still reads its
        // target to pick the writer.
        dialog->setValue(dialog->maximum());
        dialog->setLabelText(translate("Download progress"));
        // The call queued below keeps only a pointer to the download, which is a member of
        // m_exports. With the window as context object the call is dropped if the window is
        // destroyed first.
        dialog->hide();
        // The writer's dialogs never open inside the reply handling.
        QTimer::singleShot(0, this, [this, download] { exportDownloadWrite(download); });
        return;
    }
}

// The target's kind, not the download, picks the writer: one ExportDownload serves both device and
// channel, another both one and all optimizer variables.
void MainWindow::exportDownloadWrite(ExportDownload *download)
{
    switch (download->target.kind) {
    case ExportTarget::Device:
        deviceExport();
        break;
    case ExportTarget::Channel:
        deviceChannelExport();
        break;
    case ExportTarget::Simulation:
        modelSimulationExport();
        break;
    case ExportTarget::OptimizerVariable:
        modelCalibrationExportOptimizerVariable();
        break;
    case ExportTarget::AllOptimizerVariables:
        modelCalibrationExportAllOptimizerVariables();
        break;
    case ExportTarget::ObjectiveValues:
        modelCalibrationExportObjectiveValue();
        break;
    case ExportTarget::DashboardGraph:
        dashboardExportToFile();
        break;
    case ExportTarget::None:
        // Without a target there is no file to write, so all that remains is to restart the timer
        // that exportDownloadBegin stopped. The other cases do not start it here.
        m_requestTimer.start();
        break;
    }
}

// Back to idle without a file: nothing pending, the dialog at its end and
// hidden, the request pump running.
void MainWindow::exportDownloadEnd(ExportDownload *download)
{
    // The request already sent is not aborted. Its answer finds no active download with its
    // ticket, so it neither advances anything nor raises an error.
    download->clear();
    QProgressDialog *dialog = exportDownloadDialog(download);
    dialog->setValue(dialog->maximum());
    dialog->setLabelText(translate("Download progress"));
    dialog->hide();
    m_requestTimer.start();
}

void MainWindow::exportDownloadFail(ExportDownload *download, QString const &problem)
{
    // Keeps a download that has already ended from raising a second message.
    if (!download->isActive())
        return;
    // Ended before the message is queued, so the progress dialog is gone and the request pump runs
    // by the time the box opens. The text is captured by value, as the caller's string does not
    // live that long.
    exportDownloadEnd(download);
    // Reached from the reply handling: the box waits for the event loop.
    QTimer::singleShot(0, this, [this, problem] { exportProblem(problem); });
}

// Ends the active downloads of all kinds without a message.
void MainWindow::exportDownloadsCancel()
{
    for (ExportDownload *download : m_exports->downloads()) {
        if (download->isActive())
            exportDownloadEnd(download);
    }
    // Forgets the tickets of replies still on their way, including those of downloads cancelled
    // earlier. The replies themselves are neither aborted nor deleted here.
    m_exports->m_exportReplies.clear();
}

void MainWindow::deviceExportDownloadCanceled()
{
    // A cancel by the user ends the download without the message that exportDownloadFail would
    // show.
    exportDownloadEnd(&m_exports->m_deviceExport);
}

void MainWindow::modelSimulationExportDownloadCanceled()
{
    exportDownloadEnd(&m_exports->m_modelSimulationExport);
}

void MainWindow::modelCalibrationExportOptimizerVariableDownloadCanceled()
{
    // Covers the export of all optimizer variables as well, which runs in the same download.
    exportDownloadEnd(&m_exports->m_modelCalibrationOptimizerVariableExport);
}

void MainWindow::modelCalibrationExportObjectiveValueDownloadCanceled()
{
    exportDownloadEnd(&m_exports->m_modelCalibrationObjectiveValueExport);
}

void MainWindow::dashboardExportDownloadCancelled()
{
    exportDownloadEnd(&m_exports->m_dashboardExport);
}

// ---- the dashboard graph ----

DashboardItemGraph *MainWindow::exportSelectedTile()
{
    // Null when no dashboard is shown, nothing is selected or the selected tile is not a graph, so
    // callers need one check for all three.
    return m_currentDashboard ? dynamic_cast<DashboardItemGraph *>(m_currentDashboard->selectedItem()) : nullptr;
}

// The chunk that fetches a curve's source; empty when the store holds the
// source, else the message that ends the export.
QString MainWindow::exportCurveChunk(DashboardItemGraphCurve *curve, ExportChunk *chunk)
{
    // The caller must have checked m_settingsDialog, which is used below without a test, and sets
    // the range itself. On a problem the chunk may be half filled and is to be dropped.
    chunk->title = curve->Title;
    switch (int(curve->CurveType)) {
    case DashboardItemGraphCurve::DeviceChannel: {
        // CurveType chooses the case and the cast confirms that the object really has the matching
        // class; if the two disagree, the export ends with a message instead of reading wrong
        // fields.
        auto *c = dynamic_cast<DashboardItemGraphCurveDeviceChannel *>(curve);
        if (!c)
            return translate("Problem getting a device channel curve.");
        if (!m_settingsDialog->devices.deviceWithId(c->DeviceId))
            return translate("Problem getting a curve device.");
        chunk->kind = ExportChunk::DeviceChannel;
        chunk->deviceId = c->DeviceId;
        return QString();
    }
    case DashboardItemGraphCurve::DeviceTransformationChannel: {
        auto *c = dynamic_cast<DashboardItemGraphCurveDeviceTransformationChannel *>(curve);
        if (!c)
            return translate("Problem getting a device transformation channel curve.");
        // Only the transformation is looked up now. A missing output shows when the chunk is sent,
        // where exportChunkTarget returns null and the download fails. The same goes for the
        // quantity or optimizer variable of the model curves below.
        if (!m_settingsDialog->deviceTransformations.deviceTransformationWithId(c->DeviceTransformationId))
            return translate("Problem getting a curve device transformation.");
        chunk->kind = ExportChunk::DeviceTransformationChannel;
        chunk->deviceTransformationId = c->DeviceTransformationId;
        chunk->channelId = c->DeviceTransformationChannelId;
        return QString();
    }
    case DashboardItemGraphCurve::ModelSimulation: {
        auto *c = dynamic_cast<DashboardItemGraphCurveModelSimulation *>(curve);
        if (!c)
            return translate("Problem getting a model simulation curve.");
        if (!m_settingsDialog->setupModels.setupModelWithId(c->SetupModelId))
            return translate("Problem getting a curve model.");
        chunk->kind = ExportChunk::ModelSimulation;
        chunk->setupModelId = c->SetupModelId;
        chunk->quantityType = c->QuantityType;
        chunk->quantityId = c->QuantityId;
        return QString();
    }
    case DashboardItemGraphCurve::ModelCalibrationOptimizerVariable: {
        auto *c = dynamic_cast<DashboardItemGraphCurveModelCalibrationOptimizerVariable *>(curve);
        if (!c)
            return translate("Problem getting a model optimizer variable curve.");
        if (!m_settingsDialog->setupModels.setupModelWithId(c->SetupModelId))
            return translate("Problem getting a curve model.");
        chunk->kind = ExportChunk::ModelCalibrationOptimizerVariable;
        chunk->setupModelId = c->SetupModelId;
        chunk->optimizerVariableId = c->OptimizerVariableId;
        return QString();
    }
    case DashboardItemGraphCurve::ModelCalibrationObjectiveValue: {
        auto *c = dynamic_cast<DashboardItemGraphCurveModelCalibrationObjectiveValue *>(curve);
        if (!c)
            return translate("Problem getting a model objective value curve.");
        if (!m_settingsDialog->setupModels.setupModelWithId(c->SetupModelId))
            return translate("Problem getting a curve model.");
        chunk->kind = ExportChunk::ModelCalibrationObjectiveValue;
        chunk->setupModelId = c->SetupModelId;
        return QString();
    }
    default:
        // A curve type added later ends the export here until it gets its own case.
        return translate("Unknown curve type.");
    }
}

// Asks for the file name before anything is fetched and carries it in the target, so that it is at
// hand when the download is done.
void MainWindow::dashboardItemExportClicked()
{
    DashboardItemGraph *tile = exportSelectedTile();
    if (!tile || !m_settingsDialog)
        return;
    QStringList const days = timeControlsRangeStringsForExport();
    if (days.isEmpty())
        return;
    QString title = tile->Title;
    // A run of white space becomes a single underscore: "Room  1 temp" turns into "Room_1_temp". A
    // title of blanks only becomes "_", so the default name below is used just for a title that is
    // really empty.
    title.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral("_"));
    // The path is joined without a separator, so m_deviceExportPath has to end with one if it is
    // not empty.
    QString const proposed = m_exports->m_deviceExportPath
        + (title.isEmpty() ? QStringLiteral("DashboardGraphData") : ExportFileNames::safeName(title))
        + QLatin1String(".txt");
    QString const fileName = Prompt::saveFileName(this, translate("Export Dashboard Graph Data"), proposed,
                                                  QStringLiteral("Text Files (*.txt)"));
    // Leaving the file dialog without a name changes nothing, and a dashboard export still
    // downloading goes on.
    if (fileName.isEmpty())
        return;
    ExportTarget target;
    target.kind = ExportTarget::DashboardGraph;
    target.dashboardItemId = tile->Id;
    target.fileName = fileName;
    // Curve by curve, each curve's days in date order; hidden curves are
    // not fetched. A curve whose source is gone ends the export before
    // anything is fetched.
    QList<ExportChunk> chunks;
    for (int i = 0; i < tile->curveCount(); ++i) {
        DashboardItemGraphCurve *curve = tile->curve(i);
        if (!curve || !curve->Visible)
            continue;
        ExportChunk chunk;
        QString const problem = exportCurveChunk(curve, &chunk);
        if (!problem.isEmpty()) {
            // Ends an earlier dashboard export first, so that it does not go on behind the
            // message. The message can be shown directly, as this runs from a click and not from
            // reply handling.
            exportDownloadBegin(&m_exports->m_dashboardExport, {}, ExportTarget());
            exportProblem(problem);
            return;
        }
        // Two visible curves over three days give six chunks, the first curve's three days before
        // the second's. Calibration curves are split by day here too, unlike in the exports from
        // the navigation menus.
        chunks += chunksPerRange(chunk, days);
    }
    // The days are known not to be empty, so this means the tile has no visible curve. An earlier
    // dashboard export is ended and no message is shown.
    if (chunks.isEmpty()) {
        exportDownloadBegin(&m_exports->m_dashboardExport, {}, ExportTarget());
        return;
    }
    // Called only once there is something to fetch, so the returns above leave the time controls
    // as they were.
    timeControlsLiveClicked(false);
    exportDownloadBegin(&m_exports->m_dashboardExport, chunks, target);
}
