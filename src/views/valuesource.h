#pragma once

#include "valuekinds.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

struct CombinedChannelSource;
class DataContainer;
class Device;
class DeviceTransformation;
class DeviceTransformationChannel;
class SetupModel;

// One cached time series that a page, a tile curve or an export reads: the
// five kinds differ only in the facts of the kind table (valuesource.cpp),
// so loading, drawing, live keys and export chunks all go through here.
// The pointers are borrowed from the configuration store.
struct ValueSource : ValueKinds
{
    using Kind = Type;

    Kind kind = DeviceChannel;
    Device *device = nullptr;
    // Channel Id within the device's cache; -1 stands for the whole device
    // (loading always fetches every channel of a device).
    int channelId = -1;
    DeviceTransformation *deviceTransformation = nullptr;
    ::DeviceTransformationChannel *deviceTransformationChannel = nullptr;
    SetupModel *setupModel = nullptr;
    QString quantityType;
    int quantityId = -1;
    int optimizerVariableId = -1;

    static ValueSource forDevice(Device *device, int channelId = -1);
    static ValueSource forTransformationChannel(DeviceTransformation *deviceTransformation,
                                                ::DeviceTransformationChannel *deviceTransformationChannel);
    static ValueSource forSimulation(SetupModel *setupModel, QString const &quantityType, int quantityId);
    static ValueSource forOptimizerVariable(SetupModel *setupModel, int optimizerVariableId);
    static ValueSource forObjective(SetupModel *setupModel);
    // The cache a combined channel reads: its output's, or its member
    // device's as a whole (loading fetches every channel of a device). Not
    // complete when what it names is missing.
    static ValueSource forCombinedChannel(CombinedChannelSource const &combined);

    // The target names everything a request needs: a device; a derived
    // output that is one of its transformation's outputs; a model with a
    // quantity type and id; a model with a variable id; a model.
    bool isComplete() const;
    // The cache of the three model kinds; null when the model does not hold
    // that quantity (an unknown type word included) or for the other kinds.
    DataContainer *container() const;
    // The output channel's position in its transformation, -1 when it is
    // not one of its outputs.
    int outputPosition() const;

    // First and last cached stamps; invalid while nothing is cached.
    QDateTime cachedFrom() const;
    QDateTime cachedTill() const;
    // The end of the cache as loading sees it: a device re-reads its last
    // margin seconds, so its cached end is taken that much earlier.
    QDateTime cachedTillForLoading() const;
    int marginSeconds() const;
    // Whether the request carries the window width as "&limit=".
    bool sendsLimit() const;

    // The cached samples from from to till, widened by one neighbour on each
    // side when asked; the out-vectors stay empty when nothing is cached
    // there (or the device does not cache the channel).
    void data(QDateTime const &from, QDateTime const &till, QVector<QDateTime> *dateTimes, QVector<double> *seconds,
              QVector<double> *values, bool neighbours) const;

    // Names the cache: two sources with one key are loaded by one request.
    QString key() const;

    // The service resource: "/Device/12", "/DeviceTransformation/5",
    // "/ModelSimulation/3", "/ModelCalibration/3".
    QString resourcePath() const;
    // The target's own query parameters after "&setup_id=", "&last_get="
    // included when the cache holds a valid last-get time; a device sends
    // none. The quantity type is percent-encoded.
    QString targetParameters() const;
    QDateTime lastGetDateTime() const;
};

// The range strings of value requests, dates written "yyyy-MM-dd+hh:mm:ss" in
// local time.
namespace ValueRanges {

QString dateText(QDateTime const &dateTime);

// "&from=" F "&till=" T
QString full(QDateTime const &from, QDateTime const &till);
// "&from=" F "&before=" S
QString before(QDateTime const &from, QDateTime const &cachedFrom);
// "&after=" E "&till=" T
QString after(QDateTime const &cachedTill, QDateTime const &till);

// What a cache spanning cachedFrom..cachedTill lacks of from..till, in
// sending order: nothing cached (either end invalid) gives the full range;
// a range before the cache the before piece; one sticking out on both sides
// the before and the after piece; one overlapping the cache the full range;
// one at or after its end the after piece.
QStringList missing(QDateTime const &from, QDateTime const &till, QDateTime const &cachedFrom,
                    QDateTime const &cachedTill);

// A live request: "&after=" E when something is cached, else "&from=" F;
// never an end.
QString live(QDateTime const &from, QDateTime const &cachedFrom, QDateTime const &cachedTill);

} // namespace ValueRanges
