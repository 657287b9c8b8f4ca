/*
 * Writes measured and computed time series to text files: device channels, transformations,
 * simulation quantities, calibration results and the curves of a dashboard graph. Each export
 * copies its target from the shared m_exports state, looks up the objects through the settings
 * dialog, and gathers samples for the period between m_timeControlsFromDateTime and
 * m_timeControlsTillDateTime into ExportSeries. An ExportTextWriter then writes header and rows,
 * and closed() must follow the rows so that late write errors are noticed. The folder in
 * m_deviceExportPath seeds the proposed file names. A PumpRestart at the top of each export starts
 * m_requestTimer on whichever return is taken.
 */
#include "mainwindow.h"
#include "mainwindow_exportsstate.h"

#include "channel.h"
#include "combinedchannelsource.h"
#include "dashboarditemgraph.h"
#include "dashboarditemgraphcurve.h"
#include "dashboarditems.h"
#include "device.h"
#include "devicetransformation.h"
#include "devicetransformations.h"
#include "exportfilenames.h"
#include "exportprogressdialog.h"
#include "exporttext.h"
#include "model.h"
#include "prompt.h"
#include "settingsdialog.h"
#include "setupmodel.h"
#include "unit.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {
QString const textFilter = QStringLiteral("Text Files (*.txt)");

// Every way out of a writer lets the request pump run again.
class PumpRestart
{
public:
    // Only keeps the reference; the timer is touched in the destructor alone. It must therefore
    // outlive this object, as a member of the window does for a guard local to one of its methods.
    explicit PumpRestart(QTimer &timer) : m_timer(timer) {}
    ~PumpRestart() { m_timer.start(); }
    // A copy would start the timer a second time, at the end of the copy's own scope and possibly
    // while the export still runs.
    PumpRestart(PumpRestart const &) = delete;
    PumpRestart &operator=(PumpRestart const &) = delete;

private:
    QTimer &m_timer;
};

// Flushes and closes a written file: empty when everything reached it, else
// the error text (a full disk shows only now).
QString closed(ExportTextWriter &writer, QFile &file)
{
    // The order matters: the writer hands over what it still holds while the file is open, and
    // closing then flushes the file's own buffer. The file error is read after that, and only when
    // the writer reported nothing, so the earlier message is the one shown.
    QString problem = writer.finish();
    file.close();
    if (problem.isEmpty() && file.error() != QFileDevice::NoError)
        problem = file.errorString();
    return problem;
}

// The trailing slash is part of the result because the prompts append the proposed name directly
// to the stored folder: "/data/run/a.txt" gives "/data/run/", and the next proposal becomes
// "/data/run/" plus a name.
QString folderOf(QString const &fileName)
{
    return QFileInfo(fileName).absolutePath() + QLatin1Char('/');
}

// Copies the samples of one container for the period into a series of its own, so later steps work
// on that copy. Seconds and values are filled together by one call; a period without samples
// leaves both empty, which exportSeriesFile checks for.
ExportSeries seriesOf(DataContainer const &container, QDateTime const &from, QDateTime const &till, QString name,
                      QString unit)
{
    ExportSeries series;
    series.name = std::move(name);
    series.unit = std::move(unit);
    container.data(from, till, nullptr, &series.seconds, &series.values, false);
    return series;
}

// The catalogue entry an optimizer variable names: a parameter (type 0) or
// a derived variable (type 1) of the model.
void optimizerVariableNaming(Model *model, SetupModelCalibrationOptimizerVariable const &variable, QString *name,
                             QString *unit)
{
    // Cleared first, so a missing model, an unknown id or another VariableType yields empty texts
    // instead of whatever the caller's strings held. Callers go on with the export in that case,
    // with an empty name and unit.
    name->clear();
    unit->clear();
    if (!model)
        return;
    if (variable.VariableType == 0) {
        if (ModelParameter *parameter = model->parameterWithId(variable.VariableId)) {
            *name = parameter->Name;
            *unit = parameter->Unit;
        }
    } else if (variable.VariableType == 1) {
        if (ModelDerivedVariable *derived = model->derivedVariableWithId(variable.VariableId)) {
            *name = derived->Name;
            *unit = derived->Unit;
        }
    }
}
} // namespace

// ---- devices and channels ----

void MainWindow::deviceExport()
{
    // Declared before all other locals and so destroyed last: the timer starts after the whole
    // export, including a cancelled prompt or a device that was not found.
    PumpRestart const pump(m_requestTimer);
    // A copy, not a reference, so the export keeps working on one target even if the shared state
    // is changed while the prompt is open.
    ExportTarget const target = m_exports->m_deviceExport.target;
    Device *device = m_settingsDialog ? m_settingsDialog->devices.deviceWithId(target.deviceId) : nullptr;
    if (!device)
        return;
    QString const fileName = Prompt::saveFileName(
        this, translate("Export Device"),
        m_exports->m_deviceExportPath + ExportFileNames::safeName(target.name) + QLatin1String(".txt"), textFilter);
    if (fileName.isEmpty())
        return;
    // Comes after the name is chosen, so cancelling the prompt leaves the time controls alone, and
    // before the samples are read, since the two writers below take the period from the members
    // when they run.
    timeControlsLiveClicked(false);
    // The list belongs to one export. Every file written below passes through
    // ExportFileNames::distinct with it, so names used by an earlier export must not count as
    // taken.
    m_exports->m_deviceExportFiles.clear();
    // Reset here and raised by deviceExportDevice or deviceExportTransformation when finishing a
    // file reports a problem. One such file is enough to keep the old folder, even if later files
    // succeed.
    m_exports->m_deviceExportWriteFailed = false;
    if (device->Type == 0) {
        deviceExportDevice(fileName, device);
    } else if (device->Type == 1) {
        // A device of type 1 is written through its combined channels, each resolved to its
        // source: a raw channel of another device or an output of a transformation. Each goes to a
        // file of its own, whereas a device of type 0 gets its channels side by side in one file.
        for (CombinedDeviceChannel *channel :
             m_settingsDialog->combinedDeviceChannels.combinedDeviceChannelsWithDevicesIdSorted(device->Id)) {
            if (!channel)
                continue;
            CombinedChannelSource const source = combinedChannelSource(channel, storeChannelLookup(m_settingsDialog));
            if (source.kind == CombinedChannelSource::Raw) {
                // Headed by the combined channel's name, as it was downloaded.
                if (source.device)
                    deviceExportDevice(fileName, source.device, channel->DeviceChannelId, channel->Name);
            } else if (source.kind == CombinedChannelSource::Derived) {
                // The files written so far stay; the folder is not taken.
                if (!source.output)
                    return;
                deviceExportTransformation(fileName, source.transformation, channel->Name,
                                           channel->DeviceTransformationChannelId);
            }
        }
    }
    // Runs for either device type, after the channels, and adds one file per visible
    // transformation of the device itself. No override name is passed, so these files are named by
    // the transformation or its sole channel.
    for (DeviceTransformation *transformation :
         m_settingsDialog->deviceTransformations.deviceTransformationsWithDeviceIdSorted(device->Id)) {
        if (transformation && !transformation->Hidden)
            deviceExportTransformation(fileName, transformation);
    }
    // A file that could not be written leaves the folder as it was.
    if (!m_exports->m_deviceExportWriteFailed)
        m_exports->m_deviceExportPath = folderOf(fileName);
}

// Writes one device's channels into one file. A channelId of -1 means all of the device's channels
// under the chosen file name; another id means that channel alone, headed by channelName and in a
// file named after it. Returns true only when all rows were written and closing the file brought
// no error.
bool MainWindow::deviceExportDevice(QString const &fileName, Device *device, int channelId,
                                    QString const &channelName)
{
    // With channelIds {3, 5} and channelId -1 the file gets two columns; with channelId 5 the list
    // is just {5}. The device's own list is not consulted for a single id.
    QList<int> const ids = channelId == -1 ? device->channelIds : QList<int>{channelId};
    if (ids.isEmpty()) {
        // Reached only for a device without channels, as a given id makes a list of one. The
        // return also guarantees at least one series, which series.first() below relies on.
        exportProblem(translate("No device channels to export."));
        return false;
    }
    QList<ExportSeries> series;
    QStringList headings;
    for (int id : ids) {
        ExportSeries s;
        device->channelData(id, m_timeControlsFromDateTime, m_timeControlsTillDateTime, nullptr, &s.seconds,
                            &s.values, false);
        Channel *definition = m_settingsDialog->channels.channelWithId(id);
        // The definition may be missing. The samples are still exported then, with an empty unit
        // and, when all channels are written, a substitute heading: id 7 becomes "Channel 7" in
        // the current translation.
        if (definition)
            s.unit = definition->Unit;
        if (channelId != -1)
            s.name = channelName;
        else
            s.name = definition ? definition->Name : translate("Channel ") + QString::number(id);
        series.append(s);
    }
    // Two channels of one name get two files.
    QFile file(ExportFileNames::distinct(channelId == -1 ? fileName : ExportFileNames::withName(fileName, channelName),
                                         &m_exports->m_deviceExportFiles));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate)) {
        exportProblem(file.errorString());
        return false;
    }
    // A default QLocale follows the application's default locale, so the number format of the file
    // can differ between users. The writer keeps working on the file it is given, which is why the
    // file is declared first and destroyed after it.
    ExportTextWriter writer(&file, QLocale());
    writer.writeHeader(series);
    if (series.first().seconds.isEmpty()) {
        exportProblem(translate("No device data present to export. First make sure the required data is downloaded."));
        return false;
    }
    ExportProgressDialog progress(this);
    bool const completed = writer.writeRows(series, &progress) == ExportTextWriter::Result::Completed;
    // Called whether or not the rows were completed, so an interrupted export also ends with a
    // flushed and closed file. A write error is reported in either case.
    QString const problem = closed(writer, file);
    if (!problem.isEmpty()) {
        m_exports->m_deviceExportWriteFailed = true;
        exportProblem(problem);
        return false;
    }
    return completed;
}

// Writes the outputs of one transformation as the columns of one file. overrideTransformationName,
// used for combined channels, replaces the name in the file name and, for series that share their
// times, in the headings.
void MainWindow::deviceExportTransformation(QString const &fileName, DeviceTransformation *transformation,
                                            QString const &overrideTransformationName, int onlyChannelId)
{
    QList<ExportSeries> series;
    for (int position = 0; position < transformation->channelCount(); ++position) {
        DeviceTransformationChannel *channel = transformation->channel(position);
        if (!channel || (onlyChannelId >= 0 && position != onlyChannelId))
            continue;
        ExportSeries s;
        s.name = channel->Name;
        s.unit = channel->Unit;
        channel->data(m_timeControlsFromDateTime, m_timeControlsTillDateTime, nullptr, &s.seconds, &s.values, false);
        series.append(s);
    }
    // No usable channel means no file and no message; it also makes the series.first() below
    // valid.
    if (series.isEmpty())
        return;
    // Later choices win: a transformation "Filter" with two channels is named "Filter", with the
    // single channel "Speed" it becomes "Speed", and an override "Inlet" replaces either. The
    // result also appears in the message about missing data.
    QString name = transformation->Name;
    if (transformation->channelCount() == 1 && transformation->channel(0))
        name = transformation->channel(0)->Name;
    if (!overrideTransformationName.isEmpty())
        name = overrideTransformationName;
    QFile file(ExportFileNames::distinct(ExportFileNames::withName(fileName, name), &m_exports->m_deviceExportFiles));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate)) {
        exportProblem(file.errorString());
        return;
    }
    // When the series share their times, an empty first one means there are no samples at all.
    // Otherwise another series may still hold data, so an empty first one does not stop the
    // export.
    bool const shared = ExportTextWriter::sharesTime(series);
    if (shared && series.first().seconds.isEmpty()) {
        exportProblem(translate("No data present to export for transformation: ") + name
                      + translate(". First make sure the required data is downloaded."));
        return;
    }
    // Left empty unless both conditions hold. When filled, it has one entry per series, in the
    // same order, so each column gets a heading.
    QStringList headings;
    if (shared && !overrideTransformationName.isEmpty()) {
        for (int i = 0; i < series.size(); ++i)
            headings << overrideTransformationName;
    }
    ExportTextWriter writer(&file, QLocale());
    writer.writeHeader(series, headings);
    ExportProgressDialog progress(this);
    writer.writeRows(series, &progress);
    QString const problem = closed(writer, file);
    if (!problem.isEmpty()) {
        m_exports->m_deviceExportWriteFailed = true;
        exportProblem(problem);
    }
}

void MainWindow::deviceChannelExport()
{
    PumpRestart const pump(m_requestTimer);
    // Shares its target with deviceExport; the channel fields are the ones that matter here. The
    // heading and unit come straight from the target and are not looked up again.
    ExportTarget const target = m_exports->m_deviceExport.target;
    ExportSeries series;
    series.name = target.columnName;
    series.unit = target.unit;
    bool found = false;
    // A deviceTransformationId of 0 or more selects a transformation's output; a negative one
    // selects a channel of the device itself. A transformation that no longer exists does not fall
    // back to the device.
    if (m_settingsDialog && target.deviceTransformationId >= 0) {
        DeviceTransformation *transformation =
            m_settingsDialog->deviceTransformations.deviceTransformationWithId(target.deviceTransformationId);
        if (DeviceTransformationChannel *channel =
                transformation ? transformation->channelWithId(target.transformationChannelId) : nullptr) {
            channel->data(m_timeControlsFromDateTime, m_timeControlsTillDateTime, nullptr, &series.seconds,
                          &series.values, false);
            found = true;
        }
    } else if (m_settingsDialog) {
        if (Device *device = m_settingsDialog->devices.deviceWithId(target.deviceId)) {
            device->channelData(target.channelId, m_timeControlsFromDateTime, m_timeControlsTillDateTime, nullptr,
                                &series.seconds, &series.values, false);
            found = true;
        }
    }
    // Tells a missing source from an empty one: without a source nothing happens, while a source
    // without samples goes on to exportSeriesFile, which shows the message. A target "Pump" with
    // column "Flow" proposes "Pump - Flow", as far as safeName leaves the names unchanged.
    if (found)
        exportSeriesFile(translate("Export Device Channel"),
                         ExportFileNames::safeName(target.name) + QLatin1String(" - ")
                             + ExportFileNames::safeName(target.columnName),
                         series, true);
}

// One series into one file, as the channel and model results export it:
// asked for a name only when the period holds samples. The folder is taken
// after a file written to its end when keepFolder is set.
void MainWindow::exportSeriesFile(QString const &caption, QString const &proposedName, ExportSeries const &series,
                                  bool keepFolder)
{
    // Checked before the prompt and before the file is opened, because opening truncates: an empty
    // period must not wipe an existing file.
    if (series.seconds.isEmpty()) {
        exportProblem(translate("No data present to export. First make sure the required data is downloaded."));
        return;
    }
    QString const fileName = Prompt::saveFileName(
        this, caption, m_exports->m_deviceExportPath + proposedName + QLatin1String(".txt"), textFilter);
    if (fileName.isEmpty())
        return;
    // The series was gathered by the caller before this call, so the samples written are those of
    // the period at that moment, whatever the time controls do from here on.
    timeControlsLiveClicked(false);
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate)) {
        exportProblem(file.errorString());
        return;
    }
    ExportTextWriter writer(&file, QLocale());
    writer.writeHeader({series});
    ExportProgressDialog progress(this);
    // Completion and write errors are separate results. Rows that stop early without an error give
    // no message, but they also leave the stored folder as it was.
    bool const completed = writer.writeRows({series}, &progress) == ExportTextWriter::Result::Completed;
    QString const problem = closed(writer, file);
    if (!problem.isEmpty())
        exportProblem(problem);
    else if (completed && keepFolder)
        m_exports->m_deviceExportPath = folderOf(fileName);
}

// ---- model results ----

Model *MainWindow::exportModelOf(ExportTarget const &target, SetupModel **setupModel) const
{
    *setupModel = m_settingsDialog ? m_settingsDialog->setupModels.setupModelWithId(target.setupModelId) : nullptr;
    // A returned model implies that *setupModel is set too, so callers test only the result before
    // using both. The reverse does not hold: a setup model whose ModelId is not found gives a null
    // result.
    return *setupModel ? m_settingsDialog->models.modelWithId((*setupModel)->ModelId) : nullptr;
}

void MainWindow::modelSimulationExport()
{
    ExportTarget const target = m_exports->m_modelSimulationExport.target;
    PumpRestart const pump(m_requestTimer);
    SetupModel *setupModel = nullptr;
    Model *model = exportModelOf(target, &setupModel);
    if (!model)
        return;
    DataContainer *container = nullptr;
    QString name;
    QString unit;
    // Takes name, unit and samples together, and only when both the model's entry and the
    // simulation's container exist, so a heading is never paired with missing data. It is generic
    // because the entries come from different lookups of the model, while the results are all used
    // as DataContainer.
    auto take = [&](auto *catalogueEntry, DataContainer *entry) {
        if (catalogueEntry && entry) {
            name = catalogueEntry->Name;
            unit = catalogueEntry->Unit;
            container = entry;
        }
    };
    if (target.quantityType == QLatin1String("parameter"))
        take(model->parameterWithId(target.quantityId), setupModel->simulation.parameterWithId(target.quantityId));
    else if (target.quantityType == QLatin1String("algebraic_variable"))
        take(model->algebraicVariableWithId(target.quantityId),
             setupModel->simulation.algebraicVariableWithId(target.quantityId));
    else if (target.quantityType == QLatin1String("derived_variable"))
        take(model->derivedVariableWithId(target.quantityId),
             setupModel->simulation.derivedVariableWithId(target.quantityId));
    // Covers an unknown quantityType as well as an id missing on either side; the export then ends
    // without a message or prompt.
    if (!container)
        return;
    exportSeriesFile(translate("Export Simulation Quantity"), ExportFileNames::safeName(name),
                     seriesOf(*container, m_timeControlsFromDateTime, m_timeControlsTillDateTime, name, unit), true);
}

void MainWindow::modelCalibrationExportOptimizerVariable()
{
    ExportTarget const target = m_exports->m_modelCalibrationOptimizerVariableExport.target;
    PumpRestart const pump(m_requestTimer);
    SetupModel *setupModel = nullptr;
    Model *model = exportModelOf(target, &setupModel);
    if (!model)
        return;
    SetupModelCalibrationOptimizerVariable *variable =
        setupModel->calibration.optimizerVariableWithId(target.optimizerVariableId);
    if (!variable)
        return;
    QString name;
    QString unit;
    // Two sources are joined here: the calibration's variable supplies the samples and tells which
    // catalogue entry it stands for, and the model supplies that entry's name and unit.
    optimizerVariableNaming(model, *variable, &name, &unit);
    exportSeriesFile(translate("Export Optimizer Variable"), ExportFileNames::safeName(name),
                     seriesOf(*variable, m_timeControlsFromDateTime, m_timeControlsTillDateTime, name, unit), true);
}

void MainWindow::modelCalibrationExportAllOptimizerVariables()
{
    ExportTarget const target = m_exports->m_modelCalibrationOptimizerVariableExport.target;
    PumpRestart const pump(m_requestTimer);
    SetupModel *setupModel = nullptr;
    Model *model = exportModelOf(target, &setupModel);
    if (!model)
        return;
    QList<ExportSeries> series;
    for (int i = 0; i < setupModel->calibration.optimizerVariables.size(); ++i) {
        SetupModelCalibrationOptimizerVariable const &entry = *setupModel->calibration.optimizerVariables.item(i);
        SetupModelCalibrationOptimizerVariable *variable = setupModel->calibration.optimizerVariableWithId(entry.Id);
        if (!variable)
            continue;
        QString name;
        QString unit;
        // A variable the catalogue does not know still becomes a column, with an empty name and
        // unit, so no samples are dropped for want of a heading.
        optimizerVariableNaming(model, entry, &name, &unit);
        series.append(seriesOf(*variable, m_timeControlsFromDateTime, m_timeControlsTillDateTime, name, unit));
    }
    // Without optimizer variables there is nothing to ask a name for, and series.first() further
    // down needs at least one entry.
    if (series.isEmpty())
        return;
    QString const fileName = Prompt::saveFileName(this, translate("Export Optimizer Variables"),
                                                  m_exports->m_deviceExportPath
                                                      + QLatin1String("OptimizerVariables.txt"),
                                                  textFilter);
    if (fileName.isEmpty())
        return;
    timeControlsLiveClicked(false);
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate)) {
        exportProblem(file.errorString());
        return;
    }
    // The same rule as for transformations: the first series speaks for the others only when all
    // share their times.
    if (ExportTextWriter::sharesTime(series) && series.first().seconds.isEmpty()) {
        exportProblem(translate("No data present to export. First make sure the required data is downloaded."));
        return;
    }
    ExportTextWriter writer(&file, QLocale());
    writer.writeHeader(series);
    ExportProgressDialog progress(this);
    writer.writeRows(series, &progress);
    QString const problem = closed(writer, file);
    if (!problem.isEmpty())
        exportProblem(problem);
}

void MainWindow::modelCalibrationExportObjectiveValue()
{
    ExportTarget const target = m_exports->m_modelCalibrationObjectiveValueExport.target;
    PumpRestart const pump(m_requestTimer);
    SetupModel *setupModel = nullptr;
    if (!exportModelOf(target, &setupModel))
        return;
    // The objective values have no catalogue entry, so heading and proposed file name are fixed
    // and the unit is empty. The model is looked up only as a condition for the export.
    exportSeriesFile(translate("Export Objective Values"), QStringLiteral("ObjectiveValues"),
                     seriesOf(setupModel->calibration.objectiveValues, m_timeControlsFromDateTime,
                              m_timeControlsTillDateTime, QStringLiteral("ObjectiveValues"), QString()),
                     true);
}

// ---- the dashboard graph ----

// The period's samples of a curve's source, as cached; empty on success,
// else the message that ends the export.
QString MainWindow::exportCurveSamples(DashboardItemGraphCurve *curve, ExportSeries *series)
{
    // Uses m_settingsDialog without a check, so a caller must have made sure it exists;
    // dashboardExportToFile does so by finding its tile through it.
    QDateTime const from = m_timeControlsFromDateTime;
    QDateTime const till = m_timeControlsTillDateTime;
    // CurveType selects the case, and the dynamic_cast in each case confirms that the object
    // really is of the matching class before its ids are read. A mismatch ends in a message
    // instead of a wrong access.
    switch (int(curve->CurveType)) {
    case DashboardItemGraphCurve::DeviceChannel: {
        auto *c = dynamic_cast<DashboardItemGraphCurveDeviceChannel *>(curve);
        if (!c)
            return translate("Problem getting a device channel curve.");
        Device *device = m_settingsDialog->devices.deviceWithId(c->DeviceId);
        if (!device)
            return translate("Problem getting a curve device.");
        Channel *channel = nullptr;
        // Two different ids are at work: the curve stores the ChannelId, matched among the
        // channels of the device's type, while channelData wants the Id of the channel found.
        // Should several channels match, the last one is used.
        for (Channel *candidate : m_settingsDialog->channels.channelsWithDeviceTypeId(device->DeviceTypeId)) {
            if (candidate && candidate->ChannelId == c->DeviceChannelId)
                channel = candidate;
        }
        // An unmatched channel is not an error here: the series stays empty and the export goes on
        // with the other curves. A missing device or transformation, in contrast, ends it with a
        // message.
        if (channel)
            device->channelData(channel->Id, from, till, nullptr, &series->seconds, &series->values, false);
        return QString();
    }
    case DashboardItemGraphCurve::DeviceTransformationChannel: {
        auto *c = dynamic_cast<DashboardItemGraphCurveDeviceTransformationChannel *>(curve);
        if (!c)
            return translate("Problem getting a device transformation channel curve.");
        DeviceTransformation *transformation =
            m_settingsDialog->deviceTransformations.deviceTransformationWithId(c->DeviceTransformationId);
        if (!transformation)
            return translate("Problem getting a curve device transformation.");
        DeviceTransformationChannel *channel = transformation->channelWithId(c->DeviceTransformationChannelId);
        if (!channel)
            return translate("Problem getting a curve device transformation channel.");
        channel->data(from, till, nullptr, &series->seconds, &series->values, false);
        return QString();
    }
    case DashboardItemGraphCurve::ModelSimulation: {
        auto *c = dynamic_cast<DashboardItemGraphCurveModelSimulation *>(curve);
        if (!c)
            return translate("Problem getting a model simulation curve.");
        SetupModel *setupModel = m_settingsDialog->setupModels.setupModelWithId(c->SetupModelId);
        if (!setupModel)
            return translate("Problem getting a curve model.");
        DataContainer *container = nullptr;
        if (c->QuantityType == QLatin1String("parameter"))
            container = setupModel->simulation.parameterWithId(c->QuantityId);
        else if (c->QuantityType == QLatin1String("algebraic_variable"))
            container = setupModel->simulation.algebraicVariableWithId(c->QuantityId);
        else if (c->QuantityType == QLatin1String("derived_variable"))
            container = setupModel->simulation.derivedVariableWithId(c->QuantityId);
        // Also catches a QuantityType that none of the comparisons above accepts.
        if (!container)
            return translate("Problem getting a curve model quantity.");
        container->data(from, till, nullptr, &series->seconds, &series->values, false);
        return QString();
    }
    case DashboardItemGraphCurve::ModelCalibrationOptimizerVariable: {
        auto *c = dynamic_cast<DashboardItemGraphCurveModelCalibrationOptimizerVariable *>(curve);
        if (!c)
            return translate("Problem getting a model optimizer variable curve.");
        SetupModel *setupModel = m_settingsDialog->setupModels.setupModelWithId(c->SetupModelId);
        if (!setupModel)
            return translate("Problem getting a curve model.");
        DataContainer *variable = setupModel->calibration.optimizerVariableWithId(c->OptimizerVariableId);
        if (!variable)
            return translate("Problem getting a curve model optimizer variable.");
        variable->data(from, till, nullptr, &series->seconds, &series->values, false);
        return QString();
    }
    case DashboardItemGraphCurve::ModelCalibrationObjectiveValue: {
        auto *c = dynamic_cast<DashboardItemGraphCurveModelCalibrationObjectiveValue *>(curve);
        if (!c)
            return translate("Problem getting a model objective value curve.");
        SetupModel *setupModel = m_settingsDialog->setupModels.setupModelWithId(c->SetupModelId);
        if (!setupModel)
            return translate("Problem getting a curve model.");
        // Needs no null check, as the objective values are a member of the calibration and exist
        // whenever the setup model does.
        setupModel->calibration.objectiveValues.data(from, till, nullptr, &series->seconds, &series->values, false);
        return QString();
    }
    default:
        return translate("Unknown curve type.");
    }
}

void MainWindow::dashboardExportToFile()
{
    PumpRestart const pump(m_requestTimer);
    // The file name is already part of this target, so no prompt is shown here.
    ExportTarget const target = m_exports->m_dashboardExport.target;
    DashboardItemGraph *tile = m_settingsDialog ? dynamic_cast<DashboardItemGraph *>(
                                   m_settingsDialog->dashboardItems.dashboardItemWithId(target.dashboardItemId))
                                                : nullptr;
    if (!tile)
        return;
    // Every visible curve is copied out, and converted to the unit it is
    // drawn in, before the file is opened.
    QList<ExportSeries> series;
    QStringList headings;
    // The length of the longest series, not their sum: curves with 0, 120 and 80 samples give 120.
    // One curve with data is enough to export; 0 means that no curve is visible or that all are
    // empty.
    int rows = 0;
    for (int i = 0; i < tile->curveCount(); ++i) {
        DashboardItemGraphCurve *curve = tile->curve(i);
        if (!curve || !curve->Visible)
            continue;
        ExportSeries s;
        // The first curve with a problem ends the whole export. Nothing has been opened yet, so a
        // file already at the target keeps its content.
        QString const problem = exportCurveSamples(curve, &s);
        if (!problem.isEmpty()) {
            exportProblem(problem);
            exportDownloadEnd(&m_exports->m_dashboardExport);
            return;
        }
        // Converts in place, which is why it works on the local copy of the samples; the times are
        // left alone.
        Unit::convertValues(curve->Unit, curve->DisplayUnit, &s.values);
        rows = qMax(rows, s.seconds.size());
        series.append(s);
        // Appended together with the series so that both lists keep the same order and length. A
        // curve titled "Inlet" drawn in "bar" is headed "Inlet (bar)", naming the unit the values
        // were just converted to.
        headings.append(curve->Title + QLatin1String(" (") + curve->DisplayUnit + QLatin1Char(')'));
    }
    // Nothing to write leaves the chosen file as it was.
    if (rows < 1) {
        exportProblem(translate("No data present to export. First make sure the required data is downloaded."));
        exportDownloadEnd(&m_exports->m_dashboardExport);
        return;
    }
    QFile file(target.fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate)) {
        exportProblem(file.errorString());
        exportDownloadEnd(&m_exports->m_dashboardExport);
        return;
    }
    ExportTextWriter writer(&file, QLocale(), ExportTextWriter::Style::DashboardGraph);
    writer.writeHeader(series, headings);
    ExportProgressDialog progress(this, translate("Exporting data to file..."));
    // The folder becomes the new default only if all rows were written and closing reported no
    // error, as in exportSeriesFile.
    bool const completed = writer.writeRows(series, &progress) == ExportTextWriter::Result::Completed;
    QString const problem = closed(writer, file);
    if (!problem.isEmpty())
        exportProblem(problem);
    else if (completed)
        m_exports->m_deviceExportPath = folderOf(target.fileName);
}
