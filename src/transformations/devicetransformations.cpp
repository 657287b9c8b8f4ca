#include "devicetransformations.h"

#include <QDebug>

DeviceTransformations::DeviceTransformations() = default;

DeviceTransformations::~DeviceTransformations()
{
    clear();
}

void DeviceTransformations::clear()
{
    while (!deviceTransformations.isEmpty())
        delete deviceTransformations.takeLast();
}

DeviceTransformation *DeviceTransformations::add(DeviceTransformation *deviceTransformation)
{
    if (!deviceTransformation)
        return nullptr;
    DeviceTransformation *held = deviceTransformationWithId(deviceTransformation->Id);
    if (held) {
        if (held != deviceTransformation)
            delete deviceTransformation;
        return held;
    }
    deviceTransformations.append(deviceTransformation);
    return deviceTransformation;
}

void DeviceTransformations::remove(int id)
{
    for (int i = deviceTransformations.size() - 1; i >= 0; --i) {
        if (deviceTransformations.at(i)->Id == id)
            delete deviceTransformations.takeAt(i);
    }
}

bool DeviceTransformations::exists(int id) const
{
    for (DeviceTransformation const *deviceTransformation : deviceTransformations) {
        if (deviceTransformation->Id == id)
            return true;
    }
    return false;
}

DeviceTransformation *DeviceTransformations::deviceTransformationWithId(int id)
{
    for (DeviceTransformation *deviceTransformation : qAsConst(deviceTransformations)) {
        if (deviceTransformation->Id == id)
            return deviceTransformation;
    }
    return nullptr;
}

DeviceTransformation *DeviceTransformations::deviceTransformation(int position)
{
    if (position < 0 || position >= deviceTransformations.size())
        return nullptr;
    return deviceTransformations.at(position);
}

int DeviceTransformations::count(QString const &name) const
{
    int result = 0;
    for (DeviceTransformation const *deviceTransformation : deviceTransformations) {
        if (deviceTransformation->Name == name)
            ++result;
    }
    return result;
}

int DeviceTransformations::index(QString const &name) const
{
    for (int i = 0; i < deviceTransformations.size(); ++i) {
        if (deviceTransformations.at(i)->Name == name)
            return i;
    }
    return -1;
}

QList<DeviceTransformation *> DeviceTransformations::deviceTransformationsWithDeviceIdSorted(
    int deviceId)
{
    // Each one goes in front of the held ones with an equal SortOrder, which
    // puts equal ones in reverse collection order; the navigation tree
    // relies on that order.
    QList<DeviceTransformation *> sorted;
    for (DeviceTransformation *deviceTransformation : qAsConst(deviceTransformations)) {
        if (deviceTransformation->DeviceId != deviceId)
            continue;
        int position = 0;
        for (DeviceTransformation const *other : qAsConst(sorted)) {
            if (other->SortOrder < deviceTransformation->SortOrder)
                ++position;
        }
        sorted.insert(position, deviceTransformation);
    }
    return sorted;
}

void DeviceTransformations::clearData()
{
    for (DeviceTransformation *deviceTransformation : qAsConst(deviceTransformations))
        deviceTransformation->clearData();
}

QString DeviceTransformations::stream()
{
    QString text = QStringLiteral("<DeviceTransformations>\n");
    for (DeviceTransformation *deviceTransformation : qAsConst(deviceTransformations))
        text += deviceTransformation->streamIndented(QStringLiteral("  "));
    return text + QStringLiteral("</DeviceTransformations>\n");
}

bool DeviceTransformations::parseElement(QString name, QXmlStreamAttributes attributes)
{
    Q_UNUSED(attributes)
    DeviceTransformationKindInfo const *info = deviceTransformationKindWithElementName(name);
    if (!info)
        return true;
    // Read in the steps of a stepped read: one record may be as large as
    // a list.
    parseOwnedChild(std::unique_ptr<DeviceTransformation>(info->create()), name,
                    [this, info, name](std::unique_ptr<DeviceTransformation> read, bool whole) {
                        // One whose element breaks off would be held with a
                        // default Id and half its settings.
                        if (whole)
                            take(read.release(), *info, name);
                    });
    return true;
}

void DeviceTransformations::take(DeviceTransformation *deviceTransformation, DeviceTransformationKindInfo const &kind,
                                 QString const &name)
{
    // The class follows the element name; a record that carried another kind
    // id would later be copied as a record of that other kind and lose its
    // settings, so it takes its class's id.
    int const kindId = int(kind.kind);
    if (deviceTransformation->DeviceTransformationTypeId != kindId) {
        qDebug().noquote() << QStringLiteral("DeviceTransformations::parseElement - %1 with Id %2 "
                                             "carries DeviceTransformationTypeId %3; taking %4")
                                  .arg(name)
                                  .arg(deviceTransformation->Id)
                                  .arg(deviceTransformation->DeviceTransformationTypeId)
                                  .arg(kindId);
        deviceTransformation->DeviceTransformationTypeId = kindId;
    }
    add(deviceTransformation);
}
