/*
 * Holds device categories and a list of them that can be searched by id or name. The list class
 * supplies the names, the key and the record builder, and leaves searching, adding and comparing
 * to the XmlList base. Device types refer to a category through its Id.
 */
#pragma once

#include "xmllist.h"

class DeviceCategory : public Xml
{
public:
    DeviceCategory() = default;
    DeviceCategory(int id, QString const &name);

    bool operator==(DeviceCategory const &other) const;
    bool operator!=(DeviceCategory const &other) const { return !(*this == other); }

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;

    int Id = 0;
    QString Name;
    QString Description;
    bool IsGateway = false;
    bool IsNode = false;
};

class DeviceCategories : public XmlList<DeviceCategories, DeviceCategory>
{
public:
    static constexpr const char *listElement = "DeviceCategories";
    static constexpr const char *recordElement = "DeviceCategory";
    static constexpr XmlListMatch match = XmlListMatch::KeyThenId;
    static constexpr bool flatRecords = true;
    /* The name serves as the record's key, so changing Name also changes what the list matches on. */
    static QString keyOf(DeviceCategory const &record) { return record.Name; }

    DeviceCategory *addParsed(QXmlStreamAttributes const &attributes);

    using XmlList::add;
    DeviceCategory *add(int id, QString const &name)
    {
        /* The record is built in a callable, so it is constructed only if addWith calls it. */
        return addWith(id, name, [&] { return DeviceCategory(id, name); });
    }

    DeviceCategory *deviceCategoryWithId(int id) { return withId(id); }
    DeviceCategory *deviceCategoryWithName(QString const &name) { return withKey(name); }
    DeviceCategory *deviceCategory(int position) { return item(position); }
    QStringList names() const { return keys(); }

    bool operator==(DeviceCategories const &other) const { return sameByKey(other); }
    bool operator!=(DeviceCategories const &other) const { return !sameByKey(other); }
};
