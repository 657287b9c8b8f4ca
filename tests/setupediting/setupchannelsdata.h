#pragma once

#include "setupconfiguredialog.h"
#include "setupeditingfixture.h"

// Channels, combined channels and derived channels on top of the fixture.
//
// Channels of "Dendrometer" (10): Diameter (1000, µm), Temperature (1001, no
// unit); of "Node Y" (12): Signal (1200, dBm).
// Kinds in the catalogue: Average (0), Equation (3), Combine (10).
// Derived channels of device 100 ("Stem B"):
//   X (501, Average, SortOrder 1): one output Flow (l/h)
//   Y (502, Average, SortOrder 2): outputs Flow (l/h) and Velocity (cm/h)
//   Z (503, Average, SortOrder 3): one output Rate (no unit)
// Combined channels of "Combo" (device 104), in the store's order 12, 7, 3, 9:
//   3  "D": Stem B's Diameter
//   7  "V": Stem B's Y - Velocity
//   9  "Lost": a channel of Stem A (101) that its type does not have
//   12 "Far": a channel of "Elsewhere" (107), a device of setup 4 only
struct SetupChannelsFixture : SetupEditingFixture
{
    static QByteArray output(int transformation, int position, char const *name, char const *unit)
    {
        return QStringLiteral("<DeviceTransformationChannel DeviceTransformationId=\"%1\" DeviceTransformationChannelId=\"%2\" "
                              "Name=\"%3\" Unit=\"%4\"></DeviceTransformationChannel>")
            .arg(transformation)
            .arg(position)
            .arg(QString::fromUtf8(name), QString::fromUtf8(unit))
            .toUtf8();
    }

    static QByteArray average(int id, int sortOrder, char const *name, QByteArray const &outputs,
                              QByteArray const &dates = QByteArray())
    {
        return "<DeviceTransformationAverage Id=\"" + QByteArray::number(id) + "\" DeviceId=\"100\" "
               "DeviceTransformationTypeId=\"0\" SortOrder=\"" + QByteArray::number(sortOrder) + "\" Name=\"" + name
            + "\"" + dates + ">" + outputs + "</DeviceTransformationAverage>";
    }

    // "tester" may write "Devices" when devicesWrite, and "Setup" when setupWrite.
    void rights(bool devicesWrite, bool setupWrite)
    {
        auto flag = [](bool on) { return QByteArray(on ? "1" : "0"); };
        QVERIFY(store->parseCombinedReplies({
            reply("PermissionTypesGet", "<PermissionTypes><PermissionType Id=\"5\" Name=\"Setup\"></PermissionType>"
                                        "<PermissionType Id=\"6\" Name=\"Devices\"></PermissionType></PermissionTypes>"),
            reply("PermissionsGet",
                  "<Permissions><Permission Id=\"9\" UserId=\"1\" PermissionTypeId=\"5\" ScopeId=\"0\" ReadAccess=\"1\""
                  " WriteAccess=\"" + flag(setupWrite) + "\" AddAccess=\"1\" RemoveAccess=\"1\"></Permission>"
                  "<Permission Id=\"10\" UserId=\"1\" PermissionTypeId=\"6\" ScopeId=\"0\" ReadAccess=\"1\""
                  " WriteAccess=\"" + flag(devicesWrite) + "\" AddAccess=\"1\" RemoveAccess=\"1\"></Permission></Permissions>"),
        }));
    }

    explicit SetupChannelsFixture(bool devicesWrite = true, bool setupWrite = true)
    {
        rights(devicesWrite, setupWrite);
        QVERIFY(store->parseCombinedReplies({
            reply("ChannelsGet",
                  "<Channels>"
                  "<Channel Id=\"1000\" ChannelId=\"1\" Name=\"Diameter\" DeviceTypeId=\"10\" Unit=\"µm\"></Channel>"
                  "<Channel Id=\"1001\" ChannelId=\"2\" Name=\"Temperature\" DeviceTypeId=\"10\" Unit=\"\"></Channel>"
                  "<Channel Id=\"1200\" ChannelId=\"1\" Name=\"Signal\" DeviceTypeId=\"12\" Unit=\"dBm\"></Channel>"
                  "</Channels>"),
            reply("DeviceTransformationTypesGet",
                  "<DeviceTransformationTypes>"
                  "<DeviceTransformationType Id=\"0\" Name=\"Average\" NumChannels=\"1\"></DeviceTransformationType>"
                  "<DeviceTransformationType Id=\"3\" Name=\"Equation\" NumChannels=\"1\"></DeviceTransformationType>"
                  "<DeviceTransformationType Id=\"10\" Name=\"Combine\" NumChannels=\"1\"></DeviceTransformationType>"
                  "</DeviceTransformationTypes>"),
            reply("DeviceTransformationsGet",
                  "<DeviceTransformations>"
                  + average(501, 1, "X", output(501, 0, "Flow", "l/h"),
                            " StartDateTime=\"2024-02-01 00:00:00\" StopDateTime=\"2024-06-01 00:00:00\"")
                  + average(502, 2, "Y", output(502, 0, "Flow", "l/h") + output(502, 1, "Velocity", "cm/h"),
                            " StartDateTime=\"2024-01-15 00:00:00\"")
                  + average(503, 3, "Z", output(503, 0, "Rate", ""))
                  + "</DeviceTransformations>"),
            reply("CombinedDeviceChannelsGet",
                  "<CombinedDeviceChannels>"
                  "<CombinedDeviceChannel Id=\"12\" DevicesId=\"104\" Name=\"Far\" ChannelType=\"0\" DeviceId=\"107\" DeviceChannelId=\"1000\"></CombinedDeviceChannel>"
                  "<CombinedDeviceChannel Id=\"7\" DevicesId=\"104\" Name=\"V\" ChannelType=\"1\" DeviceId=\"100\" DeviceTransformationId=\"502\" DeviceTransformationChannelId=\"1\"></CombinedDeviceChannel>"
                  "<CombinedDeviceChannel Id=\"3\" DevicesId=\"104\" Name=\"D\" ChannelType=\"0\" DeviceId=\"100\" DeviceChannelId=\"1000\"></CombinedDeviceChannel>"
                  "<CombinedDeviceChannel Id=\"9\" DevicesId=\"104\" Name=\"Lost\" ChannelType=\"0\" DeviceId=\"101\" DeviceChannelId=\"4242\"></CombinedDeviceChannel>"
                  "</CombinedDeviceChannels>"),
        }));
    }

    // Gives every output channel of the device's derived channels one cached value.
    void fillCaches()
    {
        for (DeviceTransformation *t : store->deviceTransformations.deviceTransformationsWithDeviceIdSorted(100))
            for (int i = 0; i < t->channelCount(); ++i)
                t->channel(i)->addData({QDateTime(QDate(2024, 3, 1), QTime(0, 0))}, {1.5});
    }
    // Whether the first output of a derived channel still holds cached values.
    bool cached(int id)
    {
        DeviceTransformation *t = store->deviceTransformations.deviceTransformationWithId(id);
        return t && t->channel(0) && !t->channel(0)->values.isEmpty();
    }
};

// Makes the tree item at the path ("Devices/Sensors/Stem A") current.
inline void selectItem(SetupConfigureDialog &dialog, QString const &path)
{
    QTreeWidget *tree = childNamed<QTreeWidget>(&dialog, "m_treeWidget");
    QTreeWidgetItem *item = itemAt(tree, path);
    QVERIFY2(item, qPrintable(path));
    tree->setCurrentItem(item);
}
