/*
 * Builds a settings store by hand and opens the transformation editor on working copies that stay
 * outside that store. A test first fills the catalogue, devices, channels and stored
 * transformations, then takes a copy, then opens an editor on it; the inputs offered are gathered
 * at the opening, so they have to be in the store by then. Stored transformations and working
 * copies are set up by the same helper and differ in who keeps them. The value type at the end
 * packs the five fields that name an input, so that a test can compare them in one step.
 */
#pragma once

#include "../store/storefixture.h"

#include "channel.h"
#include "device.h"
#include "devicetransformation.h"
#include "devicetransformationdialog.h"
#include "devicetransformationkind.h"
#include "devicetransformations.h"
#include "devicetransformationtypes.h"
#include "devicetype.h"

#include <QComboBox>
#include <QStringList>

#include <memory>

// A store without the network, filled by hand with small configurations,
// and editors on working copies of its transformations.
struct EditorFixture : StoreFixture
{
    // Declared before the copies, so it is destroyed after them. Tests declare their editor after
    // the fixture, so the dialog goes first, then the copies, then the store.
    std::unique_ptr<SettingsDialog> settings = store(false);
    // Working copies live here; the editor never frees them.
    std::vector<std::unique_ptr<DeviceTransformation>> copies;

    void addKind(int id, QString const &name, int numChannels, QString const &description = QString())
    {
        DeviceTransformationType *type = settings->deviceTransformationTypes.add(id, name);
        type->NumChannels = numChannels;
        type->Description = description;
    }
    // The catalogue entry of every kind, with the number of outputs given.
    void addAllKinds(int numChannels = 1)
    {
        // Ids 0 to 20 make 21 entries; a test that needs a kind outside the catalogue uses a
        // higher id, such as 25.
        for (int id = 0; id <= 20; ++id)
            addKind(id, QStringLiteral("Kind %1").arg(id), numChannels, QStringLiteral("About kind %1").arg(id));
    }
    void addDeviceType(int id, QString const &name = QString())
    {
        DeviceType type;
        type.Id = id;
        type.Name = name.isEmpty() ? QStringLiteral("Type %1").arg(id) : name;
        settings->deviceTypes.add(type);
    }
    Device *addDevice(int id, int deviceTypeId, int type = 0)
    {
        Device device(id, deviceTypeId);
        device.Type = type;
        return settings->devices.add(device);
    }
    Channel *addChannel(int id, int deviceTypeId, QString const &name, QString const &unit)
    {
        Channel *channel = settings->channels.add(id, name, 0, deviceTypeId);
        channel->Unit = unit;
        return channel;
    }
    // Ids run on from the first one: three names from 500 get 500, 501 and 502. Keep the range
    // clear of other channels.
    void addChannels(int deviceTypeId, int firstId, QStringList const &names, QString const &unit = QString())
    {
        for (int i = 0; i < names.size(); ++i)
            addChannel(firstId + i, deviceTypeId, names.at(i), unit);
    }
    // A raw member has channelType 0 and a channelId. A member that is a transformation output has
    // channelType 1, channelId -1 and the last two arguments, for instance 201 and 0.
    void addCombined(int id, int combinedDeviceId, QString const &name, int channelType, int memberDeviceId,
                     int channelId, int transformationId = -1, int transformationChannelId = -1)
    {
        CombinedDeviceChannel k;
        k.Id = id;
        k.DevicesId = combinedDeviceId;
        k.Name = name;
        k.ChannelType = channelType;
        k.DeviceId = memberDeviceId;
        k.DeviceChannelId = channelId;
        k.DeviceTransformationId = transformationId;
        k.DeviceTransformationChannelId = transformationChannelId;
        settings->combinedDeviceChannels.add(k);
    }

    static void addOutput(DeviceTransformation *t, QString const &name, QString const &unit)
    {
        // The count before the append is the new position, so outputs are numbered 0, 1, 2 and
        // both lists grow in step.
        const int position = t->channelCount();
        DeviceTransformationChannel channel(t->Id, position);
        channel.Name = name;
        channel.Unit = unit;
        t->channels.append(channel);
        t->channelIds.append(position);
    }
    static DeviceTransformation *make(int kindId, int id, int deviceId, int sortOrder = 0)
    {
        DeviceTransformation *t = createDeviceTransformation(kindId);
        t->Id = id;
        t->DeviceId = deviceId;
        t->DeviceTransformationTypeId = kindId;
        t->SortOrder = sortOrder;
        return t;
    }
    // A stored transformation of the device, offered to later ones.
    DeviceTransformation *addStored(int kindId, int id, int deviceId, int sortOrder, QString const &name,
                                    QList<QPair<QString, QString>> const &outputs)
    {
        DeviceTransformation *t = make(kindId, id, deviceId, sortOrder);
        t->Name = name;
        for (auto const &output : outputs)
            addOutput(t, output.first, output.second);
        return settings->deviceTransformations.add(t);
    }
    // A working copy with `outputs` output channels named "Out k", unit "".
    template<class Kind = DeviceTransformation>
    Kind *copy(int kindId, int deviceId, int outputs = 1, int id = 1000, int sortOrder = 100)
    {
        // The defaults, id 1000 and SortOrder 100, place the copy behind the stored
        // transformations of these tests, which end at SortOrder 50. The cast below is unchecked:
        // Kind has to fit kindId.
        DeviceTransformation *t = make(kindId, id, deviceId, sortOrder);
        for (int k = 0; k < outputs; ++k)
            addOutput(t, QStringLiteral("Out %1").arg(k), QString());
        copies.emplace_back(t);
        return static_cast<Kind *>(t);
    }
    std::unique_ptr<DeviceTransformationDialog> editor(DeviceTransformation *t)
    {
        return std::make_unique<DeviceTransformationDialog>(nullptr, settings.get(), t);
    }

    template<typename T = QWidget>
    static T *widget(QDialog *dialog, QString const &name)
    {
        // A wrong name yields null, which is still returned; the warning then names the widget in
        // the log.
        T *w = dialog->findChild<T *>(name);
        if (!w)
            qWarning() << "no widget" << name;
        return w;
    }
    static QStringList items(QComboBox *combo)
    {
        QStringList result;
        for (int i = 0; i < combo->count(); ++i)
            result.append(combo->itemText(i));
        return result;
    }
};

// Input reference fields as one comparable value.
struct Reference
{
    // Tests fill this by position, so the order of the fields is part of its use.
    int deviceId, type, channelId, transformationId, transformationChannelId;
    bool operator==(Reference const &o) const
    {
        return deviceId == o.deviceId && type == o.type && channelId == o.channelId &&
               transformationId == o.transformationId && transformationChannelId == o.transformationChannelId;
    }
};

// Fits any type with these five fields, both single-input transformations and single channel
// selections.
template<class R>
Reference referenceOf(R const *r)
{
    return {r->ChannelDeviceId, r->ChannelType, r->ChannelDeviceChannelId, r->ChannelDeviceTransformationId,
            r->ChannelDeviceTransformationChannelId};
}

// QCOMPARE calls this to print the two values of a failed comparison and releases the text with
// delete[], hence qstrdup.
inline char *toString(Reference const &r)
{
    return qstrdup(QStringLiteral("{device %1, type %2, channel %3, transformation %4/%5}")
                       .arg(r.deviceId)
                       .arg(r.type)
                       .arg(r.channelId)
                       .arg(r.transformationId)
                       .arg(r.transformationChannelId)
                       .toUtf8()
                       .constData());
}
