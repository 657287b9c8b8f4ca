#pragma once

#include "xml.h"
#include "xmlfields.h"

#include <QDateTime>
#include <QString>

// One measurement campaign: its period, its place and a description.
// The service's setups reply uses short attribute names (NM, STADT, ...);
// they are read after the long ones, so they win when both stand.
class Setup : public Xml
{
public:
    Setup() = default;
    Setup(int id, QString name);

    bool operator==(Setup const &other) const;
    bool operator!=(Setup const &other) const { return !(*this == other); }

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    static XmlFields<Setup> const &fields();
    static XmlFields<Setup> const &shortFields();

    int Id = 0;
    QString Name;
    QDateTime StartDateTime;
    QDateTime StopDateTime;
    double LocationLatitude = 0;
    double LocationLongitude = 0;
    double LocationAltitude = 0;
    QString LocationTimeZone;
    QString Description;
};

#include "setupslist.h"

// All setups of the organisation. add() matches the name first, then the Id.
class Setups : public WholeRecordList<Setups, Setup>
{
public:
    static constexpr const char *listElement = "Setups";
    static constexpr const char *recordElement = "Setup";
    static constexpr XmlListMatch match = XmlListMatch::KeyThenId;
    static constexpr bool flatRecords = true;
    static QString keyOf(Setup const &r) { return r.Name; }

    // Only the long names key the add; the element's own parse then reads the
    // short names too.
    Setup *addParsed(QXmlStreamAttributes const &a)
    {
        return add(XmlValue::toInt(a.value(QLatin1String("Id"))),
                   XmlValue::toText(a.value(QLatin1String("Name"))));
    }

    using XmlList::add;
    Setup *add(int id, QString const &name)
    {
        return addWith(id, name, [&] { return Setup(id, name); });
    }

    Setup *setup(int position) { return item(position); }
    Setup *setupWithId(int id) { return withId(id); }
    Setup *setupWithName(QString const &name) { return withKey(name); }
    QStringList names() const { return keys(); }

    bool operator==(Setups const &other) const { return sameByKey(other); }
    bool operator!=(Setups const &other) const { return !sameByKey(other); }
};
