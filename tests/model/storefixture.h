/*
 * Groups empty model collections in one object and fills any of them from XML text through a
 * static helper. The permissions hold the addresses of the user and type lists beside them, so a
 * copied fixture would still refer to the first one's lists.
 */
#pragma once

#include "authentication.h"
#include "clientconfig.h"
#include "channel.h"
#include "device.h"
#include "devicecategory.h"
#include "devicetransformations.h"
#include "devicetransformationtypes.h"
#include "devicetype.h"
#include "permission.h"
#include "setup.h"
#include "setupdevice.h"
#include "user.h"

#include <QBuffer>

// Stands in for the configuration store: the collections under the names
// the store gives them, filled from reply texts.
struct StoreFixture
{
    Authentication *authentication = nullptr;
    Users users;
    PermissionTypes permissionTypes;
    Permissions permissions{authentication, &users, &permissionTypes};
    DeviceCategories deviceCategories;
    DeviceTypes deviceTypes;
    Channels channels;
    Devices devices;
    Setups setups;
    SetupDevices setupDevices;
    DeviceTransformations deviceTransformations;
    DeviceTransformationTypes deviceTransformationTypes;

    static bool read(Xml &list, QString const &text)
    {
        // QBuffer keeps a pointer to these bytes, so they must outlive the parse.
        QByteArray bytes = text.toUtf8();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        return list.parse(&buffer);
    }
};
