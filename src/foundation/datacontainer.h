#pragma once

#include "datamerge.h"

#include <QDateTime>
#include <QVector>

// The cache of one fetched time series: samples in time order, each fetched
// chunk merged in over the span it overlaps.
class DataContainer
{
public:
    DataContainer();
    virtual ~DataContainer();

    void addData(QVector<QDateTime> newDateTimes, QVector<double> newValues);
    void clearData(QDateTime from, QDateTime till);
    void data(QDateTime from, QDateTime till, QVector<QDateTime> *outDateTimes,
              QVector<double> *outSeconds, QVector<double> *outValues, bool neighbours) const;
    int dataCount(double from, double till) const;

    QDateTime fromDateTimeActual() const;
    QDateTime tillDateTimeActual() const;

    QDateTime lastGetDateTime;
    QDateTime fromDateTime;
    QDateTime tillDateTime;
    QVector<QDateTime> dateTimes;
    QVector<double> seconds;
    QVector<double> values;

private:
    DataMerge::Order m_order;
};
