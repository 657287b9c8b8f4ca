#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Channel;
class Channels;
class CombinedDeviceChannel;
class CombinedDeviceChannels;
class Device;
class Devices;
class DeviceTypes;
class DeviceTransformationChannel;
class DeviceTransformations;

// The channel chooser of the device page and of the gateway and node page
// for one device: its raw
// channels (those of its device type, or for a combined device its combined
// channels whose member device and device type exist), then the output
// channels of its visible transformations by sort order. Entry i of
// `entries` is raw channel i, the entries after the raw ones are the derived
// channels in order. The pointers point into the configuration store's
// collections and must be dropped with it.
struct SensorNetworkChannels
{
    QList<Channel *> channels;
    QList<CombinedDeviceChannel *> combinedChannels;
    QList<DeviceTransformationChannel *> derivedChannels;
    QStringList entries;

    int rawCount() const { return channels.size() + combinedChannels.size(); }
    void clear();

    static SensorNetworkChannels build(Device const &device, Devices &devices, DeviceTypes &deviceTypes,
                                       Channels &allChannels, CombinedDeviceChannels &combined,
                                       DeviceTransformations &transformations);

    // "Name (unit)", "-" standing for no unit.
    static QString entry(QString const &name, QString const &unit);

    // The entry that previous and next select from the current one (-1 for
    // none), both wrapping around; an empty chooser selects nothing.
    static int previous(int current, int count);
    static int next(int current, int count);
};
