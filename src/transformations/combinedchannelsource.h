#pragma once

#include "channel.h"
#include "device.h"
#include "devicetransformation.h"
#include "devicetransformationchannel.h"
#include "devicetransformations.h"
#include "devicetype.h"

#include <QString>

// What one channel of a combined device stands for, looked up once for every
// view that shows, draws, loads or exports it. ChannelType 0 is a raw channel
// of the member device DeviceId, named by the definition DeviceChannelId;
// ChannelType 1 is the output at position DeviceTransformationChannelId of
// the transformation DeviceTransformationId; any other type stands for
// nothing. A missing definition, transformation or output is never a fault:
// the pointer stays null and the unit empty, and the member device (when it
// exists) is still what a raw channel loads.
struct CombinedChannelSource
{
    enum Kind { Nothing, Raw, Derived };

    Kind kind = Nothing;
    // The member device and its device type; null when missing.
    Device *device = nullptr;
    DeviceType *deviceType = nullptr;
    // Raw: the channel definition DeviceChannelId names.
    Channel *definition = nullptr;
    // Derived: the transformation and its output.
    DeviceTransformation *transformation = nullptr;
    DeviceTransformationChannel *output = nullptr;

    // Raw: the definition when it is one of the member device's type's
    // channels, the ones the member's cache holds; else null.
    Channel *memberChannel() const
    {
        return kind == Raw && device && definition && definition->DeviceTypeId == device->DeviceTypeId ? definition
                                                                                                      : nullptr;
    }
    // The unit the member shows: the output's, or that of the member's
    // channel; empty when either is missing.
    QString unit() const
    {
        if (kind == Derived)
            return output ? output->Unit : QString();
        Channel const *channel = memberChannel();
        return channel ? channel->Unit : QString();
    }
};

// The collections' own finders as the resolution asks them; NavigationIndex
// answers the same questions from its tables.
struct CollectionChannelLookup
{
    Devices &devices;
    DeviceTypes &deviceTypes;
    Channels &channels;
    DeviceTransformations &deviceTransformations;

    Device *device(int id) const { return devices.deviceWithId(id); }
    DeviceType *deviceType(int id) const { return deviceTypes.deviceTypeWithId(id); }
    Channel *channel(int id) const { return channels.channelWithId(id); }
    DeviceTransformation *deviceTransformation(int id) const
    {
        return deviceTransformations.deviceTransformationWithId(id);
    }
};

// The lookup of a store's members of those names.
template<class Store>
CollectionChannelLookup storeChannelLookup(Store *store)
{
    return {store->devices, store->deviceTypes, store->channels, store->deviceTransformations};
}

// The one resolution of a combined channel. A null record stands for
// nothing; for any other the member device is looked up, whatever its type.
template<class Lookup>
CombinedChannelSource combinedChannelSource(CombinedDeviceChannel const *combined, Lookup const &lookup)
{
    CombinedChannelSource source;
    if (!combined)
        return source;
    source.device = lookup.device(combined->DeviceId);
    source.deviceType = source.device ? lookup.deviceType(source.device->DeviceTypeId) : nullptr;
    if (combined->ChannelType == 0) {
        source.kind = CombinedChannelSource::Raw;
        source.definition = lookup.channel(combined->DeviceChannelId);
    } else if (combined->ChannelType == 1) {
        source.kind = CombinedChannelSource::Derived;
        source.transformation = lookup.deviceTransformation(combined->DeviceTransformationId);
        source.output =
            source.transformation ? source.transformation->channelWithId(combined->DeviceTransformationChannelId) : nullptr;
    }
    return source;
}
