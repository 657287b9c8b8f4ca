/*
 * Describes one cached series by kind and target, and turns that into the cache to read and the
 * request text to send. The for... factories fill in just the fields their kind uses, and the
 * remaining methods switch on the kind to pick the fields that count. Loading text is built from
 * resourcePath(), targetParameters() and a range string from ValueRanges, while data() reads
 * samples back from the same cache. Nothing is stored here beyond borrowed pointers and ids, so
 * those objects must outlive the source. The accessors tolerate null pointers, but the request
 * texts are meaningful just when isComplete() holds.
 */
#include "valuesource.h"

#include "combinedchannelsource.h"
#include "datacontainer.h"
#include "device.h"
#include "devicetransformation.h"
#include "devicetransformationchannel.h"
#include "servicerequest.h"
#include "setupmodel.h"

namespace {

// What differs between the kinds besides how their cache is reached.
struct KindFacts
{
    ValueSource::Kind kind;
    char const *resource;
    int marginSeconds;
    bool limit;
};

// Indexed by int(kind) in facts(), so the rows must stand in the numeric order of the enumerators,
// starting at 0. A new kind needs its row at the matching place, or the resource, margin and limit
// of another kind would be used.
KindFacts const kindTable[] = {
    {ValueSource::DeviceChannel, "/Device/", 30, true},
    {ValueSource::DeviceTransformationChannel, "/DeviceTransformation/", 0, true},
    {ValueSource::ModelSimulation, "/ModelSimulation/", 0, true},
    {ValueSource::ModelCalibrationOptimizerVariable, "/ModelCalibration/", 0, false},
    {ValueSource::ModelCalibrationObjectiveValue, "/ModelCalibration/", 0, false},
};

KindFacts const &facts(ValueSource::Kind kind)
{
    return kindTable[int(kind)];
}

// An invalid time gives an empty string, so callers can append the result unconditionally and the
// parameter simply drops out.
QString lastGetParameter(QDateTime const &dateTime)
{
    return dateTime.isValid() ? QLatin1String("&last_get=") + ValueRanges::dateText(dateTime) : QString();
}

} // namespace

ValueSource ValueSource::forDevice(Device *device, int channelId)
{
    ValueSource source;
    source.kind = DeviceChannel;
    source.device = device;
    source.channelId = channelId;
    return source;
}

ValueSource ValueSource::forTransformationChannel(DeviceTransformation *deviceTransformation,
                                                  ::DeviceTransformationChannel *deviceTransformationChannel)
{
    ValueSource source;
    source.kind = DeviceTransformationChannel;
    source.deviceTransformation = deviceTransformation;
    source.deviceTransformationChannel = deviceTransformationChannel;
    return source;
}

ValueSource ValueSource::forSimulation(SetupModel *setupModel, QString const &quantityType, int quantityId)
{
    ValueSource source;
    source.kind = ModelSimulation;
    source.setupModel = setupModel;
    source.quantityType = quantityType;
    source.quantityId = quantityId;
    return source;
}

ValueSource ValueSource::forOptimizerVariable(SetupModel *setupModel, int optimizerVariableId)
{
    ValueSource source;
    source.kind = ModelCalibrationOptimizerVariable;
    source.setupModel = setupModel;
    source.optimizerVariableId = optimizerVariableId;
    return source;
}

ValueSource ValueSource::forObjective(SetupModel *setupModel)
{
    ValueSource source;
    source.kind = ModelCalibrationObjectiveValue;
    source.setupModel = setupModel;
    return source;
}

// A derived channel without an output, or a kind that is neither Derived nor Raw, falls through to
// a device source with a null device, which isComplete() rejects. A derived one with an output but
// no transformation is rejected too, as outputPosition() is then -1.
ValueSource ValueSource::forCombinedChannel(CombinedChannelSource const &combined)
{
    if (combined.kind == CombinedChannelSource::Derived && combined.output)
        return forTransformationChannel(combined.transformation, combined.output);
    return forDevice(combined.kind == CombinedChannelSource::Raw ? combined.device : nullptr);
}

bool ValueSource::isComplete() const
{
    switch (kind) {
    case DeviceChannel:
        return device != nullptr;
    case DeviceTransformationChannel:
        // Holding both pointers is not enough: the output must still be found in the
        // transformation, since its position is what the request sends as "&channel=".
        return outputPosition() != -1;
    case ModelSimulation:
        return setupModel && !quantityType.isEmpty() && quantityId != -1;
    case ModelCalibrationOptimizerVariable:
        return setupModel && optimizerVariableId != -1;
    case ModelCalibrationObjectiveValue:
        return setupModel != nullptr;
    }
    return false;
}

int ValueSource::outputPosition() const
{
    if (kind != DeviceTransformationChannel || !deviceTransformation || !deviceTransformationChannel)
        return -1;
    return deviceTransformation->channelId(deviceTransformationChannel);
}

// Dispatches on the kind first, then for simulations on the quantity type word, because each type
// is looked up by id in its own collection. The result points into the setup model and must not be
// kept beyond it.
DataContainer *ValueSource::container() const
{
    if (!setupModel)
        return nullptr;
    switch (kind) {
    case ModelSimulation:
        if (quantityType == QLatin1String("parameter"))
            return setupModel->simulation.parameterWithId(quantityId);
        if (quantityType == QLatin1String("algebraic_variable"))
            return setupModel->simulation.algebraicVariableWithId(quantityId);
        if (quantityType == QLatin1String("derived_variable"))
            return setupModel->simulation.derivedVariableWithId(quantityId);
        return nullptr;
    case ModelCalibrationOptimizerVariable:
        return setupModel->calibration.optimizerVariableWithId(optimizerVariableId);
    case ModelCalibrationObjectiveValue:
        // The objective is a single series held by value in the model, so no id is needed and the
        // address is never null here.
        return &setupModel->calibration.objectiveValues;
    default:
        return nullptr;
    }
}

QDateTime ValueSource::cachedFrom() const
{
    switch (kind) {
    case DeviceChannel:
        return device ? device->fromDateTimeActual() : QDateTime();
    case DeviceTransformationChannel:
        return deviceTransformationChannel ? deviceTransformationChannel->fromDateTimeActual() : QDateTime();
    // The three model kinds share this branch, because container() already resolves which of their
    // caches is meant. cachedTill(), data() and lastGetDateTime() follow the same pattern.
    default:
        if (DataContainer const *cache = container())
            return cache->fromDateTimeActual();
        return QDateTime();
    }
}

QDateTime ValueSource::cachedTill() const
{
    switch (kind) {
    case DeviceChannel:
        return device ? device->tillDateTimeActual() : QDateTime();
    case DeviceTransformationChannel:
        return deviceTransformationChannel ? deviceTransformationChannel->tillDateTimeActual() : QDateTime();
    default:
        if (DataContainer const *cache = container())
            return cache->tillDateTimeActual();
        return QDateTime();
    }
}

// With the device margin of 30, a cache ending at 12:00:00 is reported as ending at 11:59:30, so
// an "&after=" request built from it covers the last half minute again. Kinds with margin 0 get
// their real end, and an invalid end stays invalid.
QDateTime ValueSource::cachedTillForLoading() const
{
    QDateTime const till = cachedTill();
    return till.isValid() ? till.addSecs(-marginSeconds()) : till;
}

int ValueSource::marginSeconds() const
{
    return facts(kind).marginSeconds;
}

bool ValueSource::sendsLimit() const
{
    return facts(kind).limit;
}

// Only a device needs channelId, as its cache holds several channels; the other caches hold one
// series. When the cache is absent the function returns without touching the out-vectors, so they
// keep what the caller put in them.
void ValueSource::data(QDateTime const &from, QDateTime const &till, QVector<QDateTime> *dateTimes,
                       QVector<double> *seconds, QVector<double> *values, bool neighbours) const
{
    switch (kind) {
    case DeviceChannel:
        if (device)
            device->channelData(channelId, from, till, dateTimes, seconds, values, neighbours);
        return;
    case DeviceTransformationChannel:
        if (deviceTransformationChannel)
            deviceTransformationChannel->data(from, till, dateTimes, seconds, values, neighbours);
        return;
    default:
        if (DataContainer const *cache = container())
            cache->data(from, till, dateTimes, seconds, values, neighbours);
        return;
    }
}

// The channel id is left out for a device, so two curves on different channels of device 12 share
// "/Device/12" and one request. Both calibration kinds have the same resource path, so their
// suffixes keep them apart: "/ModelCalibration/3/optimizer/7" against
// "/ModelCalibration/3/objective".
QString ValueSource::key() const
{
    QString const path = resourcePath();
    switch (kind) {
    case DeviceChannel:
        return path;
    case DeviceTransformationChannel:
        return path + QLatin1Char('/') + QString::number(outputPosition());
    case ModelSimulation:
        return path + QLatin1Char('/') + quantityType + QLatin1Char('/') + QString::number(quantityId);
    case ModelCalibrationOptimizerVariable:
        return path + QLatin1String("/optimizer/") + QString::number(optimizerVariableId);
    case ModelCalibrationObjectiveValue:
        return path + QLatin1String("/objective");
    }
    return path;
}

QString ValueSource::resourcePath() const
{
    // A missing target object leaves -1 in the path, for example "/Device/-1", instead of
    // dereferencing null.
    int id = -1;
    switch (kind) {
    case DeviceChannel:
        id = device ? device->Id : -1;
        break;
    case DeviceTransformationChannel:
        id = deviceTransformation ? deviceTransformation->Id : -1;
        break;
    default:
        id = setupModel ? setupModel->Id : -1;
        break;
    }
    return QLatin1String(facts(kind).resource) + QString::number(id);
}

QDateTime ValueSource::lastGetDateTime() const
{
    switch (kind) {
    case DeviceChannel:
        // Being invalid, this makes lastGetParameter() return nothing for devices.
        return QDateTime();
    case DeviceTransformationChannel:
        return deviceTransformationChannel ? deviceTransformationChannel->lastGetDateTime : QDateTime();
    default:
        if (DataContainer const *cache = container())
            return cache->lastGetDateTime;
        return QDateTime();
    }
}

QString ValueSource::targetParameters() const
{
    QString const lastGet = lastGetParameter(lastGetDateTime());
    switch (kind) {
    case DeviceChannel:
        return QString();
    case DeviceTransformationChannel:
        return QLatin1String("&channel=") + QString::number(outputPosition()) + lastGet;
    case ModelSimulation:
        return QLatin1String("&quantity_type=") + ServiceRequest::encoded(quantityType)
            + QLatin1String("&quantity_id=") + QString::number(quantityId) + lastGet;
    case ModelCalibrationOptimizerVariable:
        return QLatin1String("&optimizer_variable_id=") + QString::number(optimizerVariableId) + lastGet;
    case ModelCalibrationObjectiveValue:
        return lastGet;
    }
    return QString();
}

namespace ValueRanges {

QString dateText(QDateTime const &dateTime)
{
    // The plus sign stands for the space between date and time, as query strings write it.
    // Fractions of a second are cut off.
    return dateTime.toLocalTime().toString(QStringLiteral("yyyy-MM-dd+hh:mm:ss"));
}

QString full(QDateTime const &from, QDateTime const &till)
{
    return QLatin1String("&from=") + dateText(from) + QLatin1String("&till=") + dateText(till);
}

QString before(QDateTime const &from, QDateTime const &cachedFrom)
{
    return QLatin1String("&from=") + dateText(from) + QLatin1String("&before=") + dateText(cachedFrom);
}

QString after(QDateTime const &cachedTill, QDateTime const &till)
{
    return QLatin1String("&after=") + dateText(cachedTill) + QLatin1String("&till=") + dateText(till);
}

// The order of the tests matters, as each relies on the earlier ones having failed. With a cache
// of 10:00 to 12:00, 08:00 to 09:00 gives the before piece up to 10:00, so no gap is left next to
// the cache.
QStringList missing(QDateTime const &from, QDateTime const &till, QDateTime const &cachedFrom,
                    QDateTime const &cachedTill)
{
    if (!cachedFrom.isValid() || !cachedTill.isValid())
        return {full(from, till)};
    if (!(cachedFrom < from) && !(cachedFrom < till))
        return {before(from, cachedFrom)};
    // 08:00 to 14:00 around a 10:00 to 12:00 cache gives two pieces, 08:00 before 10:00 and after
    // 12:00 till 14:00.
    if (from < cachedFrom && cachedTill < till)
        return {before(from, cachedFrom), after(cachedTill, till)};
    // 11:00 to 14:00, or 09:00 to 11:00, touches the cache without enclosing it and is fetched
    // whole. A range lying wholly inside the cache also ends here.
    if (from < cachedTill || till < cachedTill)
        return {full(from, till)};
    // What remains starts at or after the cached end. 13:00 to 14:00 is asked as after 12:00,
    // which also fills the hour between.
    return {after(cachedTill, till)};
}

QString live(QDateTime const &from, QDateTime const &cachedFrom, QDateTime const &cachedTill)
{
    // The cached start is used just for this check; both ends must be valid before the cache
    // counts as filled.
    if (cachedFrom.isValid() && cachedTill.isValid())
        return QLatin1String("&after=") + dateText(cachedTill);
    return QLatin1String("&from=") + dateText(from);
}

} // namespace ValueRanges
