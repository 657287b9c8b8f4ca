#include "sensornetworkchannels.h"

#include "channel.h"
#include "device.h"
#include "devicetransformation.h"
#include "devicetransformationchannel.h"
#include "devicetransformations.h"
#include "devicetype.h"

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

namespace {

// The unit of a combined channel: its derived channel's, or the raw
// channel's among the member device type's channels; empty when neither.
QString combinedUnit(CombinedDeviceChannel const &channel, Device const &member, Channels &allChannels,
                     DeviceTransformations &transformations)
{
    if (channel.ChannelType == 1) {
        DeviceTransformation *transformation =
            transformations.deviceTransformationWithId(channel.DeviceTransformationId);
        DeviceTransformationChannel *output =
            transformation ? transformation->channelWithId(channel.DeviceTransformationChannelId) : nullptr;
        return output ? output->Unit : QString();
    }
    if (channel.ChannelType == 0) {
        for (Channel *raw : allChannels.channelsWithDeviceTypeId(member.DeviceTypeId))
            if (raw->Id == channel.DeviceChannelId)
                return raw->Unit;
    }
    return QString();
}

} // namespace

SensorNetworkChannels SensorNetworkChannels::build(Device const &device, Devices &devices,
                                                   DeviceTypes &deviceTypes, Channels &allChannels,
                                                   CombinedDeviceChannels &combined,
                                                   DeviceTransformations &transformations)
{
    SensorNetworkChannels result;
    if (device.Type == 1) {
        for (CombinedDeviceChannel *channel : combined.combinedDeviceChannelsWithDevicesIdSorted(device.Id)) {
            Device *member = devices.deviceWithId(channel->DeviceId);
            if (!member || !deviceTypes.deviceTypeWithId(member->DeviceTypeId))
                continue;
            result.combinedChannels.append(channel);
            result.entries << entry(channel->Name, combinedUnit(*channel, *member, allChannels, transformations));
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
    return (current < 1 ? count : current) - 1;
}

int SensorNetworkChannels::next(int current, int count)
{
    if (count <= 0)
        return -1;
    return current + 1 < count ? current + 1 : 0;
}
