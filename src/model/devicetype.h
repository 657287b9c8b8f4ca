/*
 * Holds device types and a list of them that can be searched by id or name. A type sits between
 * the two neighbouring records: Device::DeviceTypeId refers to its Id, and its DeviceCategoryId
 * refers to a category's Id. The list class supplies the key and the record builder to the XmlList
 * base, which does the searching and comparing.
 */
#pragma once

#include "xmllist.h"

class DeviceType : public Xml
{
public:
    DeviceType() = default;
    DeviceType(int id, QString const &name);

    // Description and DeviceCategoryId take no part.
    bool operator==(DeviceType const &other) const { return Id == other.Id && Name == other.Name; }
    bool operator!=(DeviceType const &other) const { return !(*this == other); }

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;

    int Id = 0;
    QString Name;
    QString Description;
    // Links to DeviceCategory::Id. A type whose value matches no listed category is left out of
    // the device dialog's tree, together with its devices.
    int DeviceCategoryId = -1;
};

class DeviceTypes : public XmlList<DeviceTypes, DeviceType>
{
public:
    static constexpr const char *listElement = "DeviceTypes";
    static constexpr const char *recordElement = "DeviceType";
    static constexpr XmlListMatch match = XmlListMatch::KeyThenId;
    static constexpr bool flatRecords = true;
    // Lookups by name depend on this key, so renaming a type changes how it is found.
    static QString keyOf(DeviceType const &record) { return record.Name; }

    DeviceType *addParsed(QXmlStreamAttributes const &attributes);

    using XmlList::add;
    DeviceType *add(int id, QString const &name)
    {
        return addWith(id, name, [&] { return DeviceType(id, name); });
    }

    DeviceType *deviceTypeWithId(int id) { return withId(id); }
    DeviceType *deviceTypeWithName(QString const &name) { return withKey(name); }
    DeviceType *deviceType(int position) { return item(position); }
    QStringList names() const { return keys(); }

    bool operator==(DeviceTypes const &other) const { return sameByKey(other); }
    bool operator!=(DeviceTypes const &other) const { return !sameByKey(other); }
};
