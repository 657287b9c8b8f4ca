#pragma once

#include "xml.h"
#include "xmllist.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// A transformation kind as the service's catalogue describes it, with the
// id, name and unit of each of its output channels.
class DeviceTransformationType : public Xml
{
public:
    DeviceTransformationType();
    DeviceTransformationType(int id, QString name);
    ~DeviceTransformationType() override;

    // Id, Name and NumChannels; not the description nor the channels.
    bool operator==(DeviceTransformationType const &other) const;
    bool operator!=(DeviceTransformationType const &other) const;

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;

    int Id = 0;
    QString Name;
    int NumChannels = 0;
    QString Description;
    // Parallel lists, one entry per output channel, taken as the service
    // sends them whatever NumChannels says.
    QList<int> channelIds;
    QStringList channelNames;
    QStringList channelUnits;

private:
    friend class DeviceTransformationTypes;
    bool m_mergeChannels = false;
};

// The service's catalogue of kinds, keyed by Name first and Id second.
class DeviceTransformationTypes
    : public XmlList<DeviceTransformationTypes, DeviceTransformationType>
{
public:
    static constexpr const char *listElement = "DeviceTransformationTypes";
    static constexpr const char *recordElement = "DeviceTransformationType";
    static constexpr XmlListMatch match = XmlListMatch::KeyThenId;
    static QString keyOf(DeviceTransformationType const &type) { return type.Name; }

    DeviceTransformationType *addParsed(QXmlStreamAttributes const &attributes);
    // A kind new to the catalogue whose element breaks off is dropped, so
    // that no kind without its name or channels is offered.
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;

    using XmlList::add;
    DeviceTransformationType *add(int id, QString const &name);

    DeviceTransformationType *deviceTransformationTypeWithId(int id) { return withId(id); }
    DeviceTransformationType *deviceTransformationTypeWithName(QString const &name)
    {
        return withKey(name);
    }
    DeviceTransformationType *deviceTransformationType(int position) { return item(position); }
    QStringList names() const { return keys(); }

    bool operator==(DeviceTransformationTypes const &other) const { return sameByKey(other); }
    bool operator!=(DeviceTransformationTypes const &other) const { return !sameByKey(other); }

private:
    // The types met in one parse of this list; only compared, never
    // followed, and not copied with the list.
    struct Met
    {
        QSet<DeviceTransformationType const *> types;
        quint64 serial = 0;
        Met() = default;
        Met(Met const &) {}
        Met &operator=(Met const &)
        {
            types.clear();
            serial = 0;
            return *this;
        }
    } m_met;
};
