/*
 * Holds configurations, each belonging to a setup and a point in time, and the list that finds
 * them by either of two identities: the Id, or the pair of SetupId and DateTime. The pair is the
 * template's key type, so the overloads taking a setup and a time pack both into a Moment and
 * forward it to the base.
 */
#pragma once

#include "xmllist.h"

#include <QDateTime>
#include <QPair>

class Configuration : public Xml
{
public:
    Configuration() = default;
    // Comments stays empty with this constructor, as it is no part of either identity.
    Configuration(int id, int setupId, QDateTime const &dateTime)
        : Id(id), SetupId(setupId), DateTime(dateTime)
    {
    }

    bool operator==(Configuration const &other) const;
    bool operator!=(Configuration const &other) const { return !(*this == other); }

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;

    int Id = 0;
    int SetupId = 0;
    QDateTime DateTime;
    QString Comments;
};

// Keyed by Id first, then by the setup together with an equal moment.
class Configurations : public XmlList<Configurations, Configuration, QPair<int, QDateTime>>
{
public:
    using Moment = QPair<int, QDateTime>;
    static constexpr const char *listElement = "Configurations";
    static constexpr const char *recordElement = "Configuration";
    static constexpr XmlListMatch match = XmlListMatch::IdThenKey;
    static constexpr bool flatRecords = true;
    // The order is setup first, then time, and must be the same wherever a Moment is built, as in
    // add() below.
    static Moment keyOf(Configuration const &record) { return {record.SetupId, record.DateTime}; }

    Configuration *addParsed(QXmlStreamAttributes const &attributes);

    using XmlList::add;
    Configuration *add(int id, int setupId, QDateTime const &dateTime)
    {
        return addWith(id, {setupId, dateTime}, [&] { return Configuration(id, setupId, dateTime); });
    }

    using XmlList::exists;
    using XmlList::remove;
    // The call is qualified to reach the base's key version. The using-declarations above keep the
    // base's other overloads visible beside this one.
    bool exists(int setupId, QDateTime const &dateTime) const { return XmlList::exists(Moment(setupId, dateTime)); }
    int index(int id) const { return indexOfId(id); }
    int index(int setupId, QDateTime const &dateTime) const { return XmlList::index(Moment(setupId, dateTime)); }
    void remove(int setupId, QDateTime const &dateTime) { XmlList::remove(Moment(setupId, dateTime)); }

    Configuration *configurationWithId(int id) { return withId(id); }
    Configuration *configurationWithSetupIdAndDateTime(int setupId, QDateTime const &dateTime)
    {
        return withKey(Moment(setupId, dateTime));
    }
    Configuration *configuration(int position) { return item(position); }
    // Several configurations can share a setup, so this returns a list, while the search by setup
    // and time returns a single record.
    QList<Configuration *> configurationsWithSetupId(int setupId)
    {
        return filtered([setupId](Configuration const &c) { return c.SetupId == setupId; });
    }

    bool operator==(Configurations const &other) const { return sameById(other); }
    bool operator!=(Configurations const &other) const { return !sameById(other); }
};
