#pragma once

#include "xmllist.h"

#include "datamerge.h"

#include <QDateTime>
#include <QVector>

// A device of the organisation, with the client's cache of its measured
// values: one time base shared by all channels, one value vector per channel.
class Device : public Xml
{
public:
    Device() = default;
    Device(int id, int deviceTypeId);

    // Type, CombinedDeviceCategoryId, the span and the cache take no part.
    bool operator==(Device const &other) const;
    bool operator!=(Device const &other) const { return !(*this == other); }

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;

    // The value cache.
    void addChannel(int channelId);
    void clearData();
    void addData(QVector<QDateTime> newDateTimes, QVector<QVector<double>> newValues);
    void channelData(int channelId, QDateTime from, QDateTime till, QVector<QDateTime> *outDateTimes,
                     QVector<double> *outSeconds, QVector<double> *outValues, bool neighbours) const;
    int dataCount(double from, double till) const;
    QDateTime fromDateTimeActual() const;
    QDateTime tillDateTimeActual() const;

    int Id = 0;
    int Type = 0;
    QString SerialNumber;
    QString Description;
    int DeviceTypeId = -1;
    int CombinedDeviceCategoryId = -1;
    double LocationLatitude = 0;
    double LocationLongitude = 0;
    double LocationAltitude = 0;
    QDateTime FromDateTime;
    QDateTime TillDateTime;
    QVector<QDateTime> dateTimes;
    QVector<double> seconds;
    QVector<QVector<double>> values;
    QList<int> channelIds;

private:
    void reportDiscontinuities(QVector<int> const &pairs) const;

    DataMerge::Order m_order;
};

class Devices : public XmlList<Devices, Device, XmlNoKey>
{
public:
    static constexpr const char *listElement = "Devices";
    static constexpr const char *recordElement = "Device";
    static constexpr XmlListMatch match = XmlListMatch::IdOnly;
    static constexpr bool flatRecords = true;

    Device *addParsed(QXmlStreamAttributes const &attributes);

    using XmlList::add;
    Device *add(int id, int deviceTypeId)
    {
        return addWith(id, XmlNoKey(), [&] { return Device(id, deviceTypeId); });
    }

    int index(int id) const { return indexOfId(id); }
    Device *deviceWithId(int id) { return withId(id); }
    Device *device(int position) { return item(position); }

    // Empties every device's cache; devices and their channel lists stay.
    void clearData();

    bool operator==(Devices const &other) const { return sameById(other); }
    bool operator!=(Devices const &other) const { return !sameById(other); }
};
