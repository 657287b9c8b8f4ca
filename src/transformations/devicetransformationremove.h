#pragma once

#include "devicetransformation.h"

#include <QList>

// One input repeated with the values inside removal intervals taken out.
class DeviceTransformationRemove : public DeviceTransformationSingleChannel
{
public:
    DeviceTransformationRemove();
    DeviceTransformationRemove(int id, int deviceId, int deviceTransformationTypeId,
                               int sortOrder);
    ~DeviceTransformationRemove() override;

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    void clear() override;
    QString toolTip() override;

    void init();

    int addInterval(QDateTime start, QDateTime stop);
    bool removeInterval(int position);
    bool setIntervalStartDateTime(int position, QDateTime start);
    QDateTime intervalStartDateTime(int position) const;
    bool setIntervalStopDateTime(int position, QDateTime stop);
    QDateTime intervalStopDateTime(int position) const;

    // Each interval is its start and its stop, both valid; changed only
    // through the operations above.
    QList<QList<QDateTime>> intervals;

private:
    bool isPosition(int position) const;
    bool setIntervalDateTime(int position, int end, QDateTime const &dateTime);
    QDateTime intervalDateTime(int position, int end) const;
};
