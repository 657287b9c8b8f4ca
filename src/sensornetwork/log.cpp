/*
 * Keeps log lines in the order they were added and finds them by device and time stamp. The log
 * owns its items; orders, devices and types sit in parallel arrays at the same positions, and
 * m_positions maps each key to its position, so a change to one must be carried through to the
 * others. The generation number is renewed when held lines are removed, cleared or overwritten,
 * while appending a line leaves it as it was.
 */
#include "log.h"

#include <atomic>

namespace {
quint64 nextGeneration()
{
    // One counter serves all logs, so two logs do not share a number, even when created on
    // different threads. The first number is 1.
    static std::atomic<quint64> last{0};
    return ++last;
}
} // namespace

Log::Log()
    : m_generation(nextGeneration())
{
}

Log::Log(Log const &other)
    : Xml(other)
    , m_generation(nextGeneration())
{
    copyItems(other);
}

Log &Log::operator=(Log const &other)
{
    // Without this check, assigning a log to itself would delete the items it is about to copy.
    if (this != &other) {
        Xml::operator=(other);
        clear();
        copyItems(other);
    }
    return *this;
}

Log::~Log()
{
    clear();
}

// Expects this log to be empty, because the other log's positions are taken over unchanged. The
// items are new objects, so each log deletes its own.
void Log::copyItems(Log const &other)
{
    m_items.reserve(other.m_items.size());
    for (int i = 0; i < other.m_items.size(); ++i) {
        LogItem const *item = other.m_items.at(i);
        LogItem *copy = new LogItem(item->DeviceId, item->DateTime, item->Type, item->Message);
        m_items.append(copy);
        m_positions.insert(stampKey(copy->DeviceId, copy->DateTime, other.m_orders.at(i)), i);
    }
    m_orders = other.m_orders;
    m_devices = other.m_devices;
    m_types = other.m_types;
    earliestDateTimes = other.earliestDateTimes;
    latestDateTimes = other.latestDateTimes;
}

void Log::clear()
{
    m_generation = nextGeneration();
    // Deletes the objects but leaves their pointers in the list, so the list has to be cleared
    // next. Item pointers handed out earlier are invalid from here on.
    qDeleteAll(m_items);
    m_items.clear();
    m_orders.clear();
    m_devices.clear();
    m_types.clear();
    m_positions.clear();
    earliestDateTimes.clear();
    latestDateTimes.clear();
}

LogItem *Log::add(int deviceId, QDateTime dateTime, LogItem::LogItemType type, QString message)
{
    // Span, order and key all need dateTime, so they are worked out before it is moved into the
    // new item.
    widenSpan(earliestDateTimes, latestDateTimes, deviceId, dateTime);
    qint64 const order = stampOrder(dateTime);
    StampKey const key = stampKey(deviceId, dateTime, order);
    auto const held = m_positions.constFind(key);
    // A device and stamp already held keep their line: the new type and message are dropped and
    // the existing item is returned.
    if (held != m_positions.constEnd())
        return m_items.at(held.value());
    LogItem *item = new LogItem(deviceId, std::move(dateTime), type, std::move(message));
    m_items.append(item);
    m_orders.append(order);
    m_devices.append(deviceId);
    m_types.append(type);
    m_positions.insert(key, m_items.size() - 1);
    return item;
}

LogItem *Log::addReply(QXmlStreamAttributes const &attributes, LogItem::Fraction fraction)
{
    // Null means that the attributes could not be read as a line; a repeated pair returns the line
    // already held.
    LogItem line;
    if (!LogItem::fromReply(attributes, &line, fraction))
        return nullptr;
    return add(line.DeviceId, std::move(line.DateTime), line.Type, std::move(line.Message));
}

bool Log::exists(int deviceId, QDateTime const &dateTime) const
{
    return m_positions.contains(stampKey(deviceId, dateTime));
}

LogItem *Log::logItem(int deviceId, QDateTime const &dateTime)
{
    // index() gives -1 for a pair that is not held, and the overload by position turns that into
    // null.
    return logItem(index(deviceId, dateTime));
}

int Log::index(int deviceId, QDateTime const &dateTime) const
{
    return m_positions.value(stampKey(deviceId, dateTime), -1);
}

void Log::remove(int deviceId, QDateTime const &dateTime)
{
    auto const held = m_positions.find(stampKey(deviceId, dateTime));
    if (held == m_positions.end())
        return;
    int const position = held.value();
    m_positions.erase(held);
    m_generation = nextGeneration();
    // Fetched before the arrays shrink, since the position then belongs to the next line. Removing
    // position 2 of five lines moves 3 and 4 to 2 and 3.
    LogItem *item = m_items.at(position);
    m_items.removeAt(position);
    m_orders.remove(position);
    m_devices.remove(position);
    m_types.remove(position);
    delete item;
    // The lines after it move up by one.
    for (auto it = m_positions.begin(); it != m_positions.end(); ++it)
        if (it.value() > position)
            --it.value();
}

LogItem *Log::logItem(int position)
{
    return position >= 0 && position < m_items.size() ? m_items.at(position) : nullptr;
}

LogItem const *Log::logItem(int position) const
{
    return position >= 0 && position < m_items.size() ? m_items.at(position) : nullptr;
}

bool Log::operator==(Log const &other) const
{
    if (m_items.size() != other.m_items.size())
        return false;
    // Lines are matched by key, so their order does not matter. As a key is held once and the
    // sizes are equal, searching in one direction is enough.
    for (LogItem const *item : m_items) {
        LogItem const *match = other.logItem(other.index(item->DeviceId, item->DateTime));
        if (!match || match->Type != item->Type || match->Message != item->Message)
            return false;
    }
    return true;
}

bool Log::operator!=(Log const &other) const
{
    return !(*this == other);
}

QString Log::stream()
{
    QString text = QStringLiteral("<Log>\n");
    // Lines are written in the order they were added, not sorted by time. qAsConst keeps the loop
    // from detaching the list.
    for (LogItem *item : qAsConst(m_items))
        text += item->streamIndented(QStringLiteral("  "));
    text += QLatin1String("</Log>\n");
    return text;
}

bool Log::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name != QLatin1String("LogItem"))
        return true;
    LogItem read;
    read.parseElement(name, attributes);
    // add() does not say whether it appended, so the count before and after tells a new line from
    // a repeated one.
    int const held = m_items.size();
    LogItem *item = add(read.DeviceId, read.DateTime, read.Type, read.Message);
    bool const repeated = m_items.size() == held;
    // A repeated pair takes the later element's level and message.
    if (repeated)
        m_generation = nextGeneration();
    int const position = repeated ? index(read.DeviceId, read.DateTime) : m_items.size() - 1;
    // The line reads its own element again, not the LogItems nested in it,
    // and stays under the device and stamp it is held by.
    int const deviceId = item->DeviceId;
    QDateTime const dateTime = item->DateTime;
    item->parseElement(name, attributes);
    // m_positions and m_orders were filled from these two values; if the second read changed them,
    // lookups would no longer fit the item.
    item->DeviceId = deviceId;
    item->DateTime = dateTime;
    // The parallel array has to follow the item, whose type may have changed in the second read.
    m_types[position] = item->Type;
    // What the element holds is no line of its own.
    passOver(name);
    return true;
}
