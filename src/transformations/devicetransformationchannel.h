#pragma once

#include "datacontainer.h"
#include "xml.h"

#include <QDateTime>
#include <QString>
#include <QVector>

// One output channel of a transformation and the client's cache of its values.
// Only the four identifying fields travel as XML. The cache is DataContainer's,
// so both merge fetched chunks with the one merge; its covered range goes by
// the names this record has always used.
class DeviceTransformationChannel : public Xml, private DataContainer
{
public:
    DeviceTransformationChannel();
    DeviceTransformationChannel(int deviceTransformationId, int deviceTransformationChannelId);
    ~DeviceTransformationChannel() override;

    bool operator==(DeviceTransformationChannel const &other) const;
    bool operator!=(DeviceTransformationChannel const &other) const;

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;

    void addData(QVector<QDateTime> newDateTimes, QVector<double> newValues);
    void clearData(QDateTime from, QDateTime till);
    using DataContainer::data;
    using DataContainer::dataCount;
    using DataContainer::fromDateTimeActual;
    using DataContainer::tillDateTimeActual;

    int DeviceTransformationId = 0;
    int DeviceTransformationChannelId = 0;
    QString Name;
    QString Unit;

    using DataContainer::lastGetDateTime;
    // The first and last cached stamps; invalid while the cache is empty.
    QDateTime coveredFromDateTime;
    QDateTime coveredTillDateTime;
    using DataContainer::dateTimes;
    using DataContainer::seconds;
    using DataContainer::values;

private:
    template<class Change>
    void changeCache(Change change);
};
