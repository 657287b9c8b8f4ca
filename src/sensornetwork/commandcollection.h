#pragma once

#include "stampkey.h"
#include "xml.h"
#include "xmlvalue.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>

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
        StampKey const key = stampKey(deviceId, dateTime);
        if (Command *held = m_byKey.value(key))
            return held;
        auto const *info = Command::kind(kind);
        if (!info)
            return nullptr;
        Command *command = info->create(dateTime, deviceId);
        m_commands.append(command);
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
        m_commands.removeOne(held);
        delete held;
    }

    void clear()
    {
        qDeleteAll(m_commands);
        m_commands.clear();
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
    // device and time, then reads its own fields from a copy of the element.
    bool parseElement(QString name, QXmlStreamAttributes attributes) override
    {
        for (auto const &info : Command::kinds()) {
            if (name != QLatin1String(info.element))
                continue;
            QDateTime const dateTime = XmlValue::toDateTime(attributes.value(QLatin1String("DateTime")));
            int const deviceId = XmlValue::toInt(attributes.value(QLatin1String("DeviceId")));
            Command *command = add(dateTime, deviceId, typename Command::Kind(info.type));
            if (QIODevice *element = extract(name))
                command->parse(element);
            break;
        }
        return true;
    }

    QMap<int, QDateTime> earliestDateTimes;
    QMap<int, QDateTime> latestDateTimes;

private:
    QList<Command *> m_commands;
    QHash<StampKey, Command *> m_byKey;
};
