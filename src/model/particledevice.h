/*
 * Holds Particle device records and a list of them that can be searched by id or identifier. A
 * record made from id and identifier starts without a configuration; parseElement fills it in and
 * sets configurationLoaded. The list class supplies the key and the record builder to the XmlList
 * base and adds sorted, which gives an ordered view.
 */
#pragma once

#include "xmllist.h"

#include <QDateTime>

class ParticleDevice : public Xml
{
public:
    ParticleDevice() = default;
    ParticleDevice(int id, QString const &identifier) : Id(id), Identifier(identifier) {}

    bool operator==(ParticleDevice const &other) const;
    bool operator!=(ParticleDevice const &other) const { return !(*this == other); }

    QString stream() override;
    // A present Configuration, even empty, marks the configuration loaded.
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;

    int Id = 0;
    QString Identifier;
    QString Description;
    // May be empty either because it was never read or because it was read as empty;
    // configurationLoaded tells which.
    QString Configuration;
    bool configurationLoaded = false; // not written
    QDateTime LastContact;
};

class ParticleDevices : public XmlList<ParticleDevices, ParticleDevice>
{
public:
    // LastContact puts the most recent contact first. It shares its name with the record's field,
    // without a clash, because the two belong to different classes.
    enum SortOrder { Ascending = 0, Descending = 1, LastContact = 2 };

    static constexpr const char *listElement = "ParticleDevices";
    static constexpr const char *recordElement = "ParticleDevice";
    static constexpr XmlListMatch match = XmlListMatch::KeyThenId;
    static constexpr bool flatRecords = true;
    // The identifier, not the id, is the key, and identifiers are what sorted compares in the
    // Ascending and Descending orders.
    static QString keyOf(ParticleDevice const &record) { return record.Identifier; }

    ParticleDevice *addParsed(QXmlStreamAttributes const &attributes);

    using XmlList::add;
    ParticleDevice *add(int id, QString const &identifier)
    {
        return addWith(id, identifier, [&] { return ParticleDevice(id, identifier); });
    }

    ParticleDevice *particleDeviceWithIdentifier(QString const &identifier) { return withKey(identifier); }
    ParticleDevice *particleDeviceWithId(int id) { return withId(id); }
    ParticleDevice *particleDevice(int position) { return item(position); }
    QStringList identifiers() const { return keys(); }

    // Equal keys keep their list order; an unknown order gives list order.
    QList<ParticleDevice *> sorted(SortOrder order);

    bool operator==(ParticleDevices const &other) const { return sameByKey(other); }
    bool operator!=(ParticleDevices const &other) const { return !sameByKey(other); }
};
