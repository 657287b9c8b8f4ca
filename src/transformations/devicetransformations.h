#pragma once

#include "devicetransformation.h"
#include "devicetransformationkind.h"
#include "xml.h"

#include <QList>

// The transformations of an account, of every kind, each built from its
// element by the element's name. Owns its records; holds one per Id.
class DeviceTransformations : public Xml
{
public:
    DeviceTransformations();
    DeviceTransformations(DeviceTransformations const &) = delete;
    DeviceTransformations &operator=(DeviceTransformations const &) = delete;
    ~DeviceTransformations() override;

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;

    void clear();
    // Takes ownership; returns the record held for its Id, deleting the
    // given one when another is held already.
    DeviceTransformation *add(DeviceTransformation *deviceTransformation);
    void remove(int id);
    bool exists(int id) const;
    DeviceTransformation *deviceTransformationWithId(int id);
    DeviceTransformation *deviceTransformation(int position);
    int count(QString const &name) const;
    int index(QString const &name) const;
    int size() const { return deviceTransformations.size(); }
    // Ascending SortOrder; of equal ones the later record comes first.
    QList<DeviceTransformation *> deviceTransformationsWithDeviceIdSorted(int deviceId);
    void clearData();

    QList<DeviceTransformation *> deviceTransformations;

private:
    // A record read whole, of the kind its element names, into the list.
    void take(DeviceTransformation *deviceTransformation, DeviceTransformationKindInfo const &kind, QString const &name);
};
