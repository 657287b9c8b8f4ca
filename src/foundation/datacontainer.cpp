/*
 * Merges fetched chunks into one cached series, cuts stretches out of it and hands out ranges and
 * counts. Stamps, seconds and values are parallel vectors, so a change is worked out once, as a
 * plan or a list of positions, and then carried out on all three. The remembered order tells
 * merges and reads whether binary search will do; both changing methods set it again once the
 * vectors have their new length.
 */
#include "datacontainer.h"

#include <QDebug>

#include <algorithm>

DataContainer::DataContainer() = default;

DataContainer::~DataContainer() = default;

void DataContainer::addData(QVector<QDateTime> newDateTimes, QVector<double> newValues)
{
    if (newDateTimes.isEmpty())
        return;
    // One value per stamp keeps the three vectors in step: missing values
    // count as 0, extra ones are dropped.
    newValues.resize(newDateTimes.size());
    QVector<double> newSeconds = DataMerge::secondsOf(newDateTimes);
    // An invalid stamp has become 4294967295 in newSeconds; left at either end of the chunk it
    // would steer plan() to the wrong case. The positions are taken before any removal because
    // they index all three vectors.
    QVector<int> const invalid = DataMerge::invalidPositions(newDateTimes);
    if (!invalid.isEmpty()) {
        DataMerge::removePositions(newDateTimes, invalid);
        DataMerge::removePositions(newSeconds, invalid);
        DataMerge::removePositions(newValues, invalid);
        if (newDateTimes.isEmpty())
            return;
    }
    DataMerge::reportBadData(newDateTimes, newSeconds);

    // Asked before the vectors change: the remembered answer holds for the old count, and plan()
    // needs the old seconds.
    bool const wasAscending = m_order.ascending(seconds);
    DataMerge::MergePlan const plan = DataMerge::plan(seconds, newSeconds, wasAscending);
    // An empty cache starts its span at the chunk; widenSpan() below could move an older start
    // back but not forward.
    if (dateTimes.isEmpty())
        fromDateTime = newDateTimes.first();
    DataMerge::apply(dateTimes, newDateTimes, plan);
    DataMerge::apply(seconds, newSeconds, plan);
    DataMerge::apply(values, newValues, plan);

    QVector<int> const pairs
        = DataMerge::decreasingPairs(seconds, plan, newSeconds.size(), wasAscending);
    for (int const i : pairs)
        DataMerge::reportDiscontinuity(dateTimes, seconds, values.size(), i);
    // The pairs cover every place where the order can have broken.
    m_order.set(pairs.isEmpty(), seconds.size());
    DataMerge::widenSpan(fromDateTime, tillDateTime, dateTimes);
}

void DataContainer::clearData(QDateTime from, QDateTime till)
{
    if (!from.isValid() && !till.isValid()) {
        dateTimes.clear();
        seconds.clear();
        values.clear();
    } else {
        // Mark the samples to remove, then compact the three vectors once.
        QVector<int> removed;
        if (!from.isValid()) {
            for (int i = 0; i < dateTimes.size(); ++i) {
                if (dateTimes.at(i) <= till)
                    removed.append(i);
            }
        } else {
            // Runs from the newest sample and stops at the first stamp before from, so trimming
            // the end of a long cache is cheap. Stamps 10, 20, 30, 40 with the range 20 to 30
            // collect positions 2, 1.
            for (int i = dateTimes.size() - 1; i >= 0; --i) {
                QDateTime const &stamp = dateTimes.at(i);
                if (stamp < from)
                    break;
                if (!till.isValid() || stamp <= till)
                    removed.append(i);
            }
            // removePositions() walks its list once and needs it ascending.
            std::reverse(removed.begin(), removed.end());
        }
        DataMerge::removePositions(dateTimes, removed);
        DataMerge::removePositions(seconds, removed);
        DataMerge::removePositions(values, removed);
    }
    // Here the span shrinks to the samples left, whereas addData() only widens it.
    fromDateTime = dateTimes.isEmpty() ? QDateTime() : dateTimes.first();
    tillDateTime = dateTimes.isEmpty() ? QDateTime() : dateTimes.last();
    m_order.set(DataMerge::isAscending(seconds), seconds.size());
}

void DataContainer::data(QDateTime from, QDateTime till, QVector<QDateTime> *outDateTimes,
                         QVector<double> *outSeconds, QVector<double> *outValues,
                         bool neighbours) const
{
    int start = 0;
    int end = -1;
    // On false the outputs keep their old contents; an empty run, by contrast, overwrites them
    // with empty vectors.
    if (!DataMerge::range(dateTimes, seconds, m_order.ascending(seconds), fromDateTime,
                          tillDateTime, from, till, neighbours, &start, &end))
        return;
    if (outDateTimes)
        *outDateTimes = DataMerge::run(dateTimes, start, end);
    if (outSeconds)
        *outSeconds = DataMerge::run(seconds, start, end);
    if (outValues)
        *outValues = DataMerge::run(values, start, end);
}

int DataContainer::dataCount(double from, double till) const
{
    return DataMerge::count(seconds, from, till, m_order.ascending(seconds));
}

QDateTime DataContainer::fromDateTimeActual() const
{
    return dateTimes.isEmpty() ? QDateTime() : dateTimes.first();
}

QDateTime DataContainer::tillDateTimeActual() const
{
    return dateTimes.isEmpty() ? QDateTime() : dateTimes.last();
}
