#pragma once

#include "commandkind.h"
#include "stampkey.h"
#include "xml.h"
#include "xmlvalue.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QVector>

// Every command of one family the client holds, for all devices, in the order
// first added; found by device and creation time (an index keeps that fast:
// list order and first-match results are those of a scan). Per device the
// earliest and latest creation time added since the last clear() tell the
// loaders what is held. The collection owns its commands; a command keeps
// its address while held.
template<class Derived, class Command>
class CommandCollection : public Xml
{
public:
    CommandCollection() = default;
    CommandCollection(CommandCollection const &) = delete;
    CommandCollection &operator=(CommandCollection const &) = delete;
    ~CommandCollection() override { clear(); }

    // Widens the device's span, then returns the held command of that device
    // and time unchanged (whatever kind is named), or a new one of the kind;
    // null when the code names no kind.
    Command *add(QDateTime const &dateTime, int deviceId, typename Command::Kind kind)
    {
        widenSpan(earliestDateTimes, latestDateTimes, deviceId, dateTime);
        qint64 const order = stampOrder(dateTime);
        StampKey const key = stampKey(deviceId, dateTime, order);
        if (Command *held = m_byKey.value(key))
            return held;
        auto const *info = Command::kind(kind);
        if (!info)
            return nullptr;
        Command *command = info->create(dateTime, deviceId);
        m_commands.append(command);
        m_orders.append(order);
        m_devices.append(deviceId);
        m_byKey.insert(key, command);
        return command;
    }

    Command *command(int deviceId, QDateTime const &dateTime) const
    {
        return m_byKey.value(stampKey(deviceId, dateTime));
    }
    bool exists(int deviceId, QDateTime const &dateTime) const
    {
        return m_byKey.contains(stampKey(deviceId, dateTime));
    }
    int index(int deviceId, QDateTime const &dateTime) const
    {
        Command *held = command(deviceId, dateTime);
        return held ? m_commands.indexOf(held) : -1;
    }
    Command *command(int position) const
    {
        return position >= 0 && position < m_commands.size() ? m_commands.at(position) : nullptr;
    }
    int count() const { return m_commands.size(); }
    QList<Command *> const &commands() const { return m_commands; }
    // The creation time's place in time order (stampOrder()) of the command
    // at a position; 0 outside the list.
    qint64 order(int position) const
    {
        return position >= 0 && position < m_orders.size() ? m_orders.at(position) : 0;
    }
    // The device of the command at a position; -1 outside the list. Kept
    // beside the list so that filters read no command.
    int deviceId(int position) const
    {
        return position >= 0 && position < m_devices.size() ? m_devices.at(position) : -1;
    }

    // Merges a kind element of a command list or of the answer to a new
    // command. False, and nothing happens, unless the name is a kind of this
    // family and DateTime, DeviceId and Status are all present. With the
    // kind's extras present too, the command held under its device and time
    // (or a new one) takes the element's Status and extras, texts as the
    // reader delivers them, when it is of the element's kind; one of another
    // kind is left as it is. *dateTime gets the element's time whenever true
    // is returned, also when nothing was added, for the caller's latest-time
    // step.
    bool mergeReplyElement(QString const &name, QXmlStreamAttributes const &attributes,
                           QDateTime *dateTime = nullptr)
    {
        auto const *info = kindWithElement(name);
        if (!info || !hasKey(attributes))
            return false;
        QDateTime const stamp = XmlValue::toDateTime(attributes.value(QLatin1String("DateTime")));
        if (dateTime)
            *dateTime = stamp;
        if (!info->replyComplete(attributes))
            return true;
        int const deviceId = XmlValue::toInt(attributes.value(QLatin1String("DeviceId")));
        Command *command = add(stamp, deviceId, typename Command::Kind(info->type));
        if (command && command->Type == info->type)
            info->readReply(*command, attributes);
        return true;
    }

    // Merges a cancel acknowledgement (DateTime, DeviceId and the new
    // Status): the held command of that device and time takes the Status.
    // Nothing is created. False when an attribute is missing or nothing is
    // held under the key.
    bool mergeCancelAcknowledgement(QXmlStreamAttributes const &attributes)
    {
        if (!hasKey(attributes))
            return false;
        Command *held = command(XmlValue::toInt(attributes.value(QLatin1String("DeviceId"))),
                                XmlValue::toDateTime(attributes.value(QLatin1String("DateTime"))));
        if (!held)
            return false;
        held->Status = XmlValue::toInt(attributes.value(QLatin1String("Status")));
        return true;
    }

    // The kind of this family whose element name is exactly the text, or null.
    static CommandKindInfo<Command> const *kindWithElement(QString const &name)
    {
        for (auto const &info : Command::kinds())
            if (name == QLatin1String(info.element))
                return &info;
        return nullptr;
    }

    // The body that cancels the command held under the key, looked up now
    // (the row it was chosen from may show another one by then); empty when
    // none is held or it no longer waits (only Added can be cancelled).
    QString cancelBody(int deviceId, QDateTime const &dateTime) const
    {
        Command *held = command(deviceId, dateTime);
        return held && held->Status == 0 ? held->cancelBody() : QString();
    }

    // Leaves the spans as they are.
    void remove(int deviceId, QDateTime const &dateTime)
    {
        Command *held = m_byKey.take(stampKey(deviceId, dateTime));
        if (!held)
            return;
        int const position = m_commands.indexOf(held);
        m_commands.removeAt(position);
        m_orders.remove(position);
        m_devices.remove(position);
        delete held;
    }

    void clear()
    {
        qDeleteAll(m_commands);
        m_commands.clear();
        m_orders.clear();
        m_devices.clear();
        m_byKey.clear();
        earliestDateTimes.clear();
        latestDateTimes.clear();
    }

    QString stream() override
    {
        QString const element = QLatin1String(Derived::listElement);
        QString text = QLatin1Char('<') + element + QLatin1String(">\n");
        for (Command *command : qAsConst(m_commands))
            text += command->streamIndented(QStringLiteral("  "));
        text += QLatin1String("</") + element + QLatin1String(">\n");
        return text;
    }

    // Reads the form stream() writes: each kind element is added by its
    // device and time, then reads its own fields from the element.
    bool parseElement(QString name, QXmlStreamAttributes attributes) override
    {
        auto const *info = kindWithElement(name);
        if (!info)
            return true;
        QDateTime const dateTime = XmlValue::toDateTime(attributes.value(QLatin1String("DateTime")));
        int const deviceId = XmlValue::toInt(attributes.value(QLatin1String("DeviceId")));
        Command *command = add(dateTime, deviceId, typename Command::Kind(info->type));
        // The command reads its own element, not one nested in it, and
        // stays under the device and time it is held by.
        int const heldDevice = command->DeviceId;
        QDateTime const heldDateTime = command->DateTime;
        command->parseElement(name, attributes);
        command->DeviceId = heldDevice;
        command->DateTime = heldDateTime;
        // What the element holds is no command of its own.
        extract(name);
        return true;
    }

    QMap<int, QDateTime> earliestDateTimes;
    QMap<int, QDateTime> latestDateTimes;

private:
    static bool hasKey(QXmlStreamAttributes const &attributes)
    {
        return attributes.hasAttribute(QLatin1String("DateTime"))
            && attributes.hasAttribute(QLatin1String("DeviceId"))
            && attributes.hasAttribute(QLatin1String("Status"));
    }

    QList<Command *> m_commands;
    QVector<qint64> m_orders; // in step with m_commands
    QVector<int> m_devices;   // in step with m_commands
    QHash<StampKey, Command *> m_byKey;
};
