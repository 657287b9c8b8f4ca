/*
 * Reads the XML elements of value replies into the caches behind graphs and exports. valuesStart
 * opens a chunk by finding its target and then collects samples in that kind's pending lists;
 * valuesEnd moves the closed lists into a queue of merges. Nothing collected reaches a cache until
 * valuesReplyEnded runs the queue, and only if the reply may be kept and its targets are still the
 * same objects. Each merge also raises the time limits and moves live periods. A pending target of
 * null means that no chunk of that kind is open, and its samples are skipped.
 */
#include "mainwindow.h"

#include "dashboarditem.h"
#include "device.h"
#include "devicetransformation.h"
#include "devicetransformations.h"
#include "settingsdialog.h"
#include "setupmodel.h"
#include "xmlvalue.h"

#include <cmath>
#include <functional>
#include <limits>

namespace {
// The result refers to text held by the attributes and must not outlive them; code that runs after
// the parse needs a copy, as valuesStart makes of the quantity type. A missing attribute reads as
// empty, so has is needed to tell the two apart.
QStringView value(QXmlStreamAttributes const &attributes, QLatin1String name)
{
    return attributes.value(name);
}

bool has(QXmlStreamAttributes const &attributes, char const *name)
{
    return attributes.hasAttribute(QLatin1String(name));
}

// A value slot that no DeviceChannelValue filled: the sample is left out for
// that channel (drawn as a gap), the other channels keep theirs.
double const missing = std::numeric_limits<double>::quiet_NaN();

// The stamp of the next sample of a chunk, read after the chunk's latest
// valid one, which it then becomes.
QDateTime nextStamp(QXmlStreamAttributes const &attributes, QDateTime *last)
{
    QDateTime const stamp = XmlValue::toDateTime(value(attributes, QLatin1String("DateTime")), *last);
    // An invalid stamp is still returned, but *last keeps the latest valid one, so one unreadable
    // stamp does not take the reference away from the samples after it.
    if (stamp.isValid())
        *last = stamp;
    return stamp;
}
}

// Besides the open chunks of all five kinds this empties the queue of merges, so a caller that
// still wants closed chunks has to take them out first, as valuesReplyEnded does. With the targets
// null, later sample elements are ignored until a new chunk opens. The channel ids may stay, since
// the next device chunk sets them anew.
void MainWindow::valuesDropPending()
{
    m_deviceMeasurementsDevice = nullptr;
    m_deviceMeasurementStamped = false;
    m_deviceMeasurementsDateTimes.clear();
    m_deviceMeasurementsValues.clear();
    m_deviceTransformationChannel = nullptr;
    m_deviceTransformationChannelDateTimes.clear();
    m_deviceTransformationChannelValues.clear();
    m_modelSimulationContainer = nullptr;
    m_modelSimulationDateTimes.clear();
    m_modelSimulationValues.clear();
    m_modelCalibrationOptimizerVariableContainer = nullptr;
    m_modelCalibrationOptimizerVariableDateTimes.clear();
    m_modelCalibrationOptimizerVariableValues.clear();
    m_modelCalibrationObjectiveContainer = nullptr;
    m_modelCalibrationObjectiveDateTimes.clear();
    m_modelCalibrationObjectiveValues.clear();
    for (QDateTime *last : {&m_deviceMeasurementsLastStamp, &m_deviceTransformationChannelLastStamp,
                            &m_modelSimulationLastStamp, &m_modelCalibrationOptimizerVariableLastStamp,
                            &m_modelCalibrationObjectiveLastStamp})
        *last = QDateTime();
    m_valuesMerges.clear();
    m_valuesTargets.clear();
}

// A reply merges what it carried only once it is known to be whole: a
// server error or a cut body may stop anywhere, and merged values would make
// the cache's span claim the hole, never to be asked for again. A reply read
// up to a target the store does not hold was sent whole: the chunks it
// closed before stay.
void MainWindow::valuesReplyEnded(bool whole)
{
    // The queue moves to a local list, which survives valuesDropPending below and cannot change
    // while it is being run. The member is cleared explicitly because a moved-from container has
    // no promised content.
    QVector<std::function<void()>> const merges = std::move(m_valuesMerges);
    m_valuesMerges.clear();
    // If a reply closes one chunk and then names a device that does not exist, the parse stops,
    // yet the closed chunk is still merged. A reply cut in the middle merges nothing. The targets
    // are checked here, before their list is cleared and before a merge uses its pointer.
    bool const merge = m_replyReadingAnswered && (whole || m_valuesTargetUnknown) && valuesTargetsHeld();
    m_valuesTargets.clear();
    m_valuesTargetUnknown = false;
    if (!whole)
        valuesDropPending();
    if (!merge)
        return;
    for (std::function<void()> const &chunk : merges)
        chunk();
    // One update after all merges is enough: each of them may have moved the limits, and the bar
    // then shows the final state.
    if (!merges.isEmpty())
        timeControlsUpdate();
}

bool MainWindow::valuesTargetUnknown()
{
    // Returns false so that valuesStart can pass the result on and stop the parse, while the flag
    // tells valuesReplyEnded why it stopped.
    m_valuesTargetUnknown = true;
    return false;
}

bool MainWindow::valuesTargetsHeld() const
{
    // Each check looks the object up again by its ids and compares addresses, without touching the
    // old object, which may have been deleted in the meantime. One failed check holds back the
    // whole reply; an empty list counts as held.
    for (std::function<bool()> const &held : m_valuesTargets)
        if (!held())
            return false;
    return true;
}

bool MainWindow::valuesReplyErrorFirst()
{
    // A reply without a request id, or whose request is no longer queued, has nowhere to note the
    // error, so each of its errors counts as the first.
    QueuedRequest *entry = m_replyReadingRequestId.isEmpty() ? nullptr : requestQueueFind(m_replyReadingRequestId);
    if (!entry)
        return true;
    // The flag is read before it is set: of two errors for one request the first call gives true,
    // the second false.
    bool const first = !entry->errorTold;
    entry->errorTold = true;
    return first;
}

// The start tags of the value replies. *handled tells whether the element
// was one of them; the result stops the parse when false.
bool MainWindow::valuesStart(QString const &name, QXmlStreamAttributes const &attributes, bool *handled)
{
    *handled = true;
    if (name == QLatin1String("DeviceMeasurement")) {
        // A measurement without a stamp has no slot: its values are dropped,
        // never written into the previous sample's.
        m_deviceMeasurementStamped = m_deviceMeasurementsDevice && has(attributes, "DateTime");
        if (m_deviceMeasurementStamped) {
            // Every stamp adds one slot to every channel, so index i means the same sample in all
            // lists. With three channels and values for only two of them, the third keeps NaN at
            // that index.
            m_deviceMeasurementsDateTimes.append(nextStamp(attributes, &m_deviceMeasurementsLastStamp));
            for (QVector<double> &channel : m_deviceMeasurementsValues)
                channel.append(missing);
        }
        return true;
    }
    if (name == QLatin1String("DeviceChannelValue")) {
        // These checks also guarantee that last() below has a slot to write to, because a stamped
        // measurement has just added one to each channel.
        if (!m_deviceMeasurementsDevice || !m_deviceMeasurementStamped || m_deviceMeasurementsDateTimes.isEmpty()
            || !has(attributes, "Id")
            || !has(attributes, "Value"))
            return true;
        // The place of an id in the list copied at the chunk's start is the index of its value
        // list. An id the device does not have gives -1 and is skipped without stopping the parse.
        int const position =
            m_deviceMeasurementsChannelIds.indexOf(XmlValue::toInt(value(attributes, QLatin1String("Id"))));
        if (position < 0 || position >= m_deviceMeasurementsValues.size())
            return true;
        // Paired with the latest stamp; a repeated value replaces, never
        // lengthens the channel.
        m_deviceMeasurementsValues[position].last() = XmlValue::toDouble(value(attributes, QLatin1String("Value")));
        return true;
    }
    // Describes one kind of single-valued sample by the members it fills. Exactly one of container
    // and channel is set in each row, because transformation channels have a type of their own.
    struct Sample
    {
        char const *element;
        DataContainer *MainWindow::*container;
        DeviceTransformationChannel *MainWindow::*channel;
        QVector<QDateTime> MainWindow::*dateTimes;
        QVector<double> MainWindow::*values;
        QDateTime MainWindow::*lastStamp;
    };
    static Sample const samples[] = {
        {"DeviceTransformationChannelValue", nullptr, &MainWindow::m_deviceTransformationChannel,
         &MainWindow::m_deviceTransformationChannelDateTimes, &MainWindow::m_deviceTransformationChannelValues,
         &MainWindow::m_deviceTransformationChannelLastStamp},
        {"ModelSimulationValue", &MainWindow::m_modelSimulationContainer, nullptr, &MainWindow::m_modelSimulationDateTimes,
         &MainWindow::m_modelSimulationValues, &MainWindow::m_modelSimulationLastStamp},
        {"ModelCalibrationOptimizerVariableValue", &MainWindow::m_modelCalibrationOptimizerVariableContainer, nullptr,
         &MainWindow::m_modelCalibrationOptimizerVariableDateTimes,
         &MainWindow::m_modelCalibrationOptimizerVariableValues, &MainWindow::m_modelCalibrationOptimizerVariableLastStamp},
        {"ModelCalibrationObjectiveValue", &MainWindow::m_modelCalibrationObjectiveContainer, nullptr,
         &MainWindow::m_modelCalibrationObjectiveDateTimes, &MainWindow::m_modelCalibrationObjectiveValues,
         &MainWindow::m_modelCalibrationObjectiveLastStamp},
    };
    for (Sample const &sample : samples) {
        if (name != QLatin1String(sample.element))
            continue;
        // The row's unused member pointer is null and must not be applied to the window, so the
        // one that is set is chosen first.
        bool const target = sample.channel ? this->*sample.channel != nullptr : this->*sample.container != nullptr;
        // Stamp and value are added together or not at all, which keeps both lists the same
        // length. A skipped sample still counts as handled and the parse goes on.
        if (target && has(attributes, "DateTime") && has(attributes, "Value")) {
            (this->*sample.dateTimes).append(nextStamp(attributes, &(this->*sample.lastStamp)));
            (this->*sample.values).append(XmlValue::toDouble(value(attributes, QLatin1String("Value"))));
        }
        return true;
    }

    if (name == QLatin1String("DeviceMeasurements")) {
        // Reset before any check, so that a chunk without an Id cannot put its samples into the
        // device of an earlier one.
        m_deviceMeasurementsDevice = nullptr;
        m_deviceMeasurementStamped = false;
        if (!has(attributes, "Id"))
            return true;
        int const deviceId = XmlValue::toInt(value(attributes, QLatin1String("Id")));
        Device *device = m_settingsDialog->devices.deviceWithId(deviceId);
        m_deviceMeasurementsDevice = device;
        if (!device)
            return valuesTargetUnknown();
        // The id is captured beside the pointer, so that the end of the reply can tell whether the
        // id still leads to the same object.
        m_valuesTargets.append([this, deviceId, device] {
            return m_settingsDialog && m_settingsDialog->devices.deviceWithId(deviceId) == device;
        });
        // The ids are copied, so a channel keeps its position while the chunk is read; the values
        // get one empty list for each id.
        m_deviceMeasurementsChannelIds = m_deviceMeasurementsDevice->channelIds;
        m_deviceMeasurementsDateTimes.clear();
        m_deviceMeasurementsLastStamp = QDateTime();
        m_deviceMeasurementsValues = QVector<QVector<double>>(m_deviceMeasurementsChannelIds.size());
        return true;
    }

    // The four chunks that carry a fetch time and perhaps a recalculated span.
    auto form = [&](std::initializer_list<char const *> ids, bool *recalculated) {
        // A chunk lacking one of its ids or the fetch time is not opened: the target stays null,
        // its samples are skipped and the parse continues.
        for (char const *id : ids)
            if (!has(attributes, id))
                return false;
        // Both ends of the recalculated span are required; with only one of them the chunk is
        // treated as carrying no such span.
        if (!has(attributes, "GetDateTime"))
            return false;
        *recalculated = has(attributes, "UpdatedStartDateTime") && has(attributes, "UpdatedStopDateTime");
        return true;
    };
    auto intOf = [&](char const *attribute) { return XmlValue::toInt(value(attributes, QLatin1String(attribute))); };
    auto dateOf = [&](char const *attribute) {
        return XmlValue::toDateTime(value(attributes, QLatin1String(attribute)));
    };
    bool recalculated = false;
    if (name == QLatin1String("DeviceTransformationChannelValues")) {
        m_deviceTransformationChannel = nullptr;
        if (!form({"DeviceTransformationId", "DeviceTransformationChannelId"}, &recalculated))
            return true;
        // The ids are captured by value, so the same lookup can be repeated after the parse, when
        // the attributes are gone.
        auto find = [this, transformationId = intOf("DeviceTransformationId"),
                     channelId = intOf("DeviceTransformationChannelId")]() -> DeviceTransformationChannel * {
            DeviceTransformation *transformation =
                m_settingsDialog ? m_settingsDialog->deviceTransformations.deviceTransformationWithId(transformationId)
                                 : nullptr;
            return transformation ? transformation->channelWithId(channelId) : nullptr;
        };
        DeviceTransformationChannel *channel = find();
        if (!channel)
            return valuesTargetUnknown();
        m_valuesTargets.append([find, channel] { return find() == channel; });
        m_deviceTransformationChannel = channel;
        QDateTime const got = dateOf("GetDateTime");
        // The fetch time waits with the values. Set at once, it would claim a fetch whose values
        // might still be dropped.
        m_valuesMerges.append([channel, got] { channel->lastGetDateTime = got; });
        m_deviceTransformationChannelDateTimes.clear();
        m_deviceTransformationChannelValues.clear();
        m_deviceTransformationChannelLastStamp = QDateTime();
        // Clearing is not held back like the merges: the outdated span leaves the cache at the
        // start tag, before the live updates below ask for values again.
        if (recalculated) {
            channel->clearData(dateOf("UpdatedStartDateTime"), dateOf("UpdatedStopDateTime"));
            // The selected output of this kind, whichever it is, is fetched
            // anew, and so is what the shown dashboard draws of it.
            deviceTransformationLiveUpdate();
            dashboardLiveUpdateData();
        }
        return true;
    }
    // Describes a model chunk: the ids it must carry, the pending members it fills and the update
    // to call after a recalculation. The container member also serves as the mark of the kind in
    // the lookup below.
    struct Chunk
    {
        char const *element;
        std::initializer_list<char const *> ids;
        DataContainer *MainWindow::*container;
        QVector<QDateTime> MainWindow::*dateTimes;
        QVector<double> MainWindow::*values;
        QDateTime MainWindow::*lastStamp;
        // A change notice asks for the selected item of its kind anew.
        void (MainWindow::*liveUpdate)();
    };
    static Chunk const chunks[] = {
        {"ModelSimulationValues", {"SetupModelId", "ModelQuantityType", "ModelQuantityId"},
         &MainWindow::m_modelSimulationContainer, &MainWindow::m_modelSimulationDateTimes,
         &MainWindow::m_modelSimulationValues, &MainWindow::m_modelSimulationLastStamp,
         &MainWindow::modelSimulationLiveUpdate},
        {"ModelCalibrationOptimizerVariableValues", {"SetupModelId", "OptimizerVariableId"},
         &MainWindow::m_modelCalibrationOptimizerVariableContainer,
         &MainWindow::m_modelCalibrationOptimizerVariableDateTimes,
         &MainWindow::m_modelCalibrationOptimizerVariableValues,
         &MainWindow::m_modelCalibrationOptimizerVariableLastStamp,
         &MainWindow::modelCalibrationOptimizerVariableLiveUpdate},
        {"ModelCalibrationObjectiveValues", {"SetupModelId"}, &MainWindow::m_modelCalibrationObjectiveContainer,
         &MainWindow::m_modelCalibrationObjectiveDateTimes, &MainWindow::m_modelCalibrationObjectiveValues,
         &MainWindow::m_modelCalibrationObjectiveLastStamp, &MainWindow::modelCalibrationObjectiveLiveUpdate},
    };
    for (Chunk const &chunk : chunks) {
        if (name != QLatin1String(chunk.element))
            continue;
        this->*chunk.container = nullptr;
        if (!form(chunk.ids, &recalculated))
            return true;
        // An unknown setup model ends the parse here, while chunks closed earlier in the reply can
        // still be merged.
        if (!m_settingsDialog->setupModels.setupModelWithId(intOf("SetupModelId")))
            return valuesTargetUnknown();
        // Attributes of all three kinds are read, though a chunk carries only those of its own;
        // each is used only in the branch whose ids require it. The type is copied into a string
        // because the lookup runs again after the attributes are gone.
        auto find = [this, kind = chunk.container, setupModelId = intOf("SetupModelId"),
                     type = value(attributes, QLatin1String("ModelQuantityType")).toString(),
                     quantityId = intOf("ModelQuantityId"),
                     variableId = intOf("OptimizerVariableId")]() -> DataContainer * {
            SetupModel *setupModel = m_settingsDialog ? m_settingsDialog->setupModels.setupModelWithId(setupModelId) : nullptr;
            if (!setupModel)
                return nullptr;
            // The captured member pointer is compared, not followed, to learn which kind of chunk
            // this is.
            if (kind == &MainWindow::m_modelSimulationContainer) {
                if (type == QLatin1String("parameter"))
                    return setupModel->simulation.parameterWithId(quantityId);
                if (type == QLatin1String("algebraic_variable"))
                    return setupModel->simulation.algebraicVariableWithId(quantityId);
                if (type == QLatin1String("derived_variable"))
                    return setupModel->simulation.derivedVariableWithId(quantityId);
                // A quantity type outside the three above has no container, so the chunk is
                // treated like one with an unknown target.
                return nullptr;
            }
            if (kind == &MainWindow::m_modelCalibrationOptimizerVariableContainer)
                return setupModel->calibration.optimizerVariableWithId(variableId);
            // The objective values are part of the setup model, so this address changes only when
            // the model object itself is replaced.
            return &setupModel->calibration.objectiveValues;
        };
        DataContainer *container = find();
        if (!container)
            return valuesTargetUnknown();
        m_valuesTargets.append([find, container] { return find() == container; });
        // From here on the sample elements of this kind are collected; the lists and the last
        // stamp are emptied so that nothing carries over from an earlier chunk.
        this->*chunk.container = container;
        QDateTime const got = dateOf("GetDateTime");
        m_valuesMerges.append([container, got] { container->lastGetDateTime = got; });
        (this->*chunk.dateTimes).clear();
        (this->*chunk.values).clear();
        this->*chunk.lastStamp = QDateTime();
        if (recalculated) {
            container->clearData(dateOf("UpdatedStartDateTime"), dateOf("UpdatedStopDateTime"));
            (this->*chunk.liveUpdate)();
        }
        return true;
    }
    *handled = false;
    // An element of another kind is left to the caller: *handled is false, while the true result
    // keeps the parse going.
    return true;
}

// The newest stamp of a committed chunk moves the limits and, in live mode,
// the period.
void MainWindow::valuesCommitMoves(QVector<QDateTime> const &dateTimes)
{
    if (!dateTimes.isEmpty()) {
        // The last entry is taken as the newest without a search, so this relies on the samples
        // arriving in ascending order.
        QDateTime const last = dateTimes.last();
        // The limits are raised before any period moves; otherwise a live period would move to the
        // old maximum.
        timeControlsRaiseMaximum(last);
        if (m_settingsDialog) {
            for (int i = 0; i < m_settingsDialog->dashboardItems.count(); ++i) {
                DashboardItem *item = m_settingsDialog->dashboardItems.dashboardItem(i);
                // Tiles with their own live period follow here; all others take the main period,
                // which is moved below.
                if (item && item->TimeLocked && item->TimeLockedLive)
                    item->timeLockedPeriod().moveToMaximum();
            }
        }
    }
    if (m_timeControlsLive)
        timeControlsMoveToMaximum();
    // Starting a running QTimer restarts its interval, so each merged chunk puts off the next live
    // tick. A chunk without samples does so as well.
    if (m_timeControlsLive || dashboardShowsLiveTile())
        m_dataLiveTimer.start();
}

bool MainWindow::valuesEnd(QString const &name)
{
    // A closed chunk waits for the end of its reply: it is merged, with the
    // moves its newest stamp makes, only when the reply ended whole.
    auto hold = [this](auto *target, QVector<QDateTime> &dateTimes, auto &values) {
        // The lists are moved, not copied, into the merge, which then owns them until the reply
        // ends. A chunk without a target is queued too: the export is still told that it ended,
        // but its stamps move no limit.
        m_valuesMerges.append([this, target, stamps = std::move(dateTimes), read = std::move(values)] {
            if (target)
                target->addData(stamps, read);
            exportValuesMerged(target);
            valuesCommitMoves(target ? stamps : QVector<QDateTime>());
        });
        // Cleared after the move, so the next chunk surely starts with empty lists.
        dateTimes.clear();
        values.clear();
    };
    if (name == QLatin1String("DeviceMeasurements")) {
        int const n = m_deviceMeasurementsDateTimes.size();
        // Gives every channel exactly one value for each stamp, as the shared index requires.
        for (QVector<double> &channel : m_deviceMeasurementsValues)
            channel.resize(n);
        hold(m_deviceMeasurementsDevice, m_deviceMeasurementsDateTimes, m_deviceMeasurementsValues);
        // The pointer is dropped once the merge has its own copy, so samples outside a chunk find
        // no target.
        m_deviceMeasurementsDevice = nullptr;
        return true;
    }
    if (name == QLatin1String("DeviceTransformationChannelValues")) {
        m_deviceTransformationChannelValues.resize(m_deviceTransformationChannelDateTimes.size());
        hold(m_deviceTransformationChannel, m_deviceTransformationChannelDateTimes,
             m_deviceTransformationChannelValues);
        m_deviceTransformationChannel = nullptr;
        return true;
    }
    // Ties a model chunk's end tag to the pending members its start tag filled; the element names
    // have to match those in the table of valuesStart.
    struct Commit
    {
        char const *element;
        DataContainer *MainWindow::*container;
        QVector<QDateTime> MainWindow::*dateTimes;
        QVector<double> MainWindow::*values;
    };
    static Commit const commits[] = {
        {"ModelSimulationValues", &MainWindow::m_modelSimulationContainer, &MainWindow::m_modelSimulationDateTimes,
         &MainWindow::m_modelSimulationValues},
        {"ModelCalibrationOptimizerVariableValues", &MainWindow::m_modelCalibrationOptimizerVariableContainer,
         &MainWindow::m_modelCalibrationOptimizerVariableDateTimes,
         &MainWindow::m_modelCalibrationOptimizerVariableValues},
        {"ModelCalibrationObjectiveValues", &MainWindow::m_modelCalibrationObjectiveContainer,
         &MainWindow::m_modelCalibrationObjectiveDateTimes, &MainWindow::m_modelCalibrationObjectiveValues},
    };
    for (Commit const &commit : commits) {
        if (name != QLatin1String(commit.element))
            continue;
        DataContainer *container = this->*commit.container;
        QVector<QDateTime> &dateTimes = this->*commit.dateTimes;
        QVector<double> &values = this->*commit.values;
        // Keeps the value list as long as the stamp list before both are handed over.
        values.resize(dateTimes.size());
        hold(container, dateTimes, values);
        this->*commit.container = nullptr;
        return true;
    }
    // End tags of single samples come out here too; their work was done at the start tag.
    return false;
}
