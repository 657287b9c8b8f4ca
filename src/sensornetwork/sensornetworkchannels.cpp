/*
 * Gathers the channels that can be chosen for one device, with a matching list of texts, and steps
 * through such a list with wrap-around. build() appends each channel together with its text, raw
 * channels first, so an index into entries also finds the channel: with 3 raw and 2 derived
 * channels, entry 4 is derived channel 1.
 */
#include "sensornetworkchannels.h"

#include "channel.h"
#include "combinedchannelsource.h"
#include "device.h"
#include "devicetransformation.h"
#include "devicetransformationchannel.h"
#include "devicetransformations.h"
#include "devicetype.h"

// All four lists go together, since an index into one has meaning only with the others. The
// channels themselves are not deleted.
void SensorNetworkChannels::clear()
{
    channels.clear();
    combinedChannels.clear();
    derivedChannels.clear();
    entries.clear();
}

QString SensorNetworkChannels::entry(QString const &name, QString const &unit)
{
    return name + QStringLiteral(" (") + (unit.isEmpty() ? QStringLiteral("-") : unit) + QLatin1Char(')');
}

SensorNetworkChannels SensorNetworkChannels::build(Device const &device, Devices &devices,
                                                   DeviceTypes &deviceTypes, Channels &allChannels,
                                                   CombinedDeviceChannels &combined,
                                                   DeviceTransformations &transformations)
{
    SensorNetworkChannels result;
    // Type 1 takes the combined channels and type 0 those of the device type; another type gets no
    // raw channels but can still have derived ones.
    if (device.Type == 1) {
        CollectionChannelLookup const lookup{devices, deviceTypes, allChannels, transformations};
        for (CombinedDeviceChannel *channel : combined.combinedDeviceChannelsWithDevicesIdSorted(device.Id)) {
            CombinedChannelSource const source = combinedChannelSource(channel, lookup);
            // Skipped before either append, so that channels and texts stay aligned.
            if (!source.deviceType)
                continue;
            result.combinedChannels.append(channel);
            result.entries << entry(channel->Name, source.unit());
        }
    } else if (device.Type == 0) {
        for (Channel *channel : allChannels.channelsWithDeviceTypeId(device.DeviceTypeId)) {
            result.channels.append(channel);
            result.entries << entry(channel->Name, channel->Unit);
        }
    }
    for (DeviceTransformation *transformation : transformations.deviceTransformationsWithDeviceIdSorted(device.Id)) {
        int const outputs = transformation->channelCount();
        if (transformation->Hidden || outputs == 0)
            continue;
        for (int position = 0; position < outputs; ++position) {
            DeviceTransformationChannel *channel = transformation->channel(position);
            if (!channel)
                continue;
            result.derivedChannels.append(channel);
            // A lone output goes by its own name; one of several is prefixed, as in "Climate - Dew
            // point". The total output count decides, even if a null channel was skipped.
            QString const name = outputs == 1 ? channel->Name
                                              : transformation->Name + QStringLiteral(" - ") + channel->Name;
            result.entries << entry(name, channel->Unit);
        }
    }
    return result;
}

int SensorNetworkChannels::previous(int current, int count)
{
    if (count <= 0)
        return -1;
    // Of 4 entries, 2 gives 1, while both 0 and -1 (none) give the last, 3.
    return (current < 1 ? count : current) - 1;
}

int SensorNetworkChannels::next(int current, int count)
{
    if (count <= 0)
        return -1;
    // Of 4 entries, 3 wraps to 0, and -1 (none) also gives 0.
    return current + 1 < count ? current + 1 : 0;
}
