#pragma once

#include "logitem.h"
#include "stampkey.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QVector>

// Every line one log view has fetched, for all devices, in the order added,
// at most one per device and stamp; the first line held for a pair wins. Per
// device it remembers the earliest and latest stamp added, so that loaders
// ask only for what is not held. Items keep their address while held.
class Log : public Xml
{
public:
    Log();
    Log(Log const &other);
    Log &operator=(Log const &other);
    ~Log() override;

    void init() {}
    void clear();

    // Widens the device's span, then returns the held line of that device and
    // stamp unchanged, or appends a new one. Never null.
    LogItem *add(int deviceId, QDateTime dateTime, LogItem::LogItemType type, QString message);

    // Merges a LogItem element of a log reply: null, and nothing added, when
    // one of DeviceId, DateTime, Type and Message is missing; else the line
    // held for that device and stamp (unchanged: the first wins) or the new
    // one. Stamps are read by LogItem::replyDateTime.
    LogItem *addReply(QXmlStreamAttributes const &attributes,
                      LogItem::Fraction fraction = LogItem::Fraction::Milliseconds);

    bool exists(int deviceId, QDateTime const &dateTime) const;
    LogItem *logItem(int deviceId, QDateTime const &dateTime);
    int index(int deviceId, QDateTime const &dateTime) const;
    // Leaves the spans as they are.
    void remove(int deviceId, QDateTime const &dateTime);

    LogItem *logItem(int position);
    LogItem const *logItem(int position) const;
    int count() const { return m_items.size(); }
    QList<LogItem *> const &items() const { return m_items; }
    // The stamp's place in time order (stampOrder()) of the line at a
    // position; 0 outside the list.
    qint64 order(int position) const
    {
        return position >= 0 && position < m_orders.size() ? m_orders.at(position) : 0;
    }
    // The device and the level of the line at a position (-1 and 0 outside
    // the list), kept beside the list so that filters read no line.
    int deviceId(int position) const
    {
        return position >= 0 && position < m_devices.size() ? m_devices.at(position) : -1;
    }
    LogItem::LogItemType type(int position) const
    {
        return position >= 0 && position < m_types.size() ? m_types.at(position) : LogItem::Info;
    }

    // Same lines (device, stamp, level, message) in any order; spans ignored.
    bool operator==(Log const &other) const;
    bool operator!=(Log const &other) const;

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;

    // Changes whenever a held line goes or changes, or the log takes
    // another's lines; appending leaves it, so a model that saw this
    // generation only needs to show the lines after those it has. No two
    // logs share one.
    quint64 generation() const { return m_generation; }

    QMap<int, QDateTime> earliestDateTimes;
    QMap<int, QDateTime> latestDateTimes;

private:
    void copyItems(Log const &other);

    QList<LogItem *> m_items;
    // In step with m_items.
    QVector<qint64> m_orders;
    QVector<int> m_devices;
    QVector<LogItem::LogItemType> m_types;
    // The position of the line held under each key.
    QHash<StampKey, int> m_positions;
    quint64 m_generation;
};
