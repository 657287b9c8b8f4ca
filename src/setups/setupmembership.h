#pragma once

#include "xml.h"
#include "xmlfields.h"

#include <QList>
#include <QString>
#include <QStringList>

// The shape shared by SetupDevice and SetupPlant: a membership of a device or
// plant in one setup under a name of its own, with the other setups the same
// member takes part in ("AlsoIn" children). The record names its own fields;
// it tells this template, through a few static members, its element and
// attribute names, where its member id and its third also-in list are, how its
// start tag ends and whether the also-in lists take part in equality.
template<typename Record>
class SetupMembership : public Xml
{
public:
    static XmlFields<Record> const &fields()
    {
        static const XmlFields<Record> table{{"Id", &Record::Id},
                                                {"SetupId", &Record::SetupId},
                                                {Record::memberIdAttribute, Record::memberIdField()},
                                                {"Name", &Record::Name}};
        return table;
    }

    QString stream() override
    {
        Record &r = self();
        QString text = fields().line(Record::element, r).open();
        if (Record::lineBreakAfterStartTag)
            text += QLatin1Char('\n');
        // The children are written back to back, unindented, on the end
        // tag's line.
        QStringList const &memberNames = r.*Record::alsoInMemberNamesField();
        for (int i = 0; i < r.alsoInSetupIds.size(); ++i) {
            text += XmlLine("AlsoIn")
                        .add("SetupId", r.alsoInSetupIds.at(i))
                        .add("SetupName", r.alsoInSetupNames.value(i))
                        .add(Record::alsoInNameAttribute, memberNames.value(i))
                        .open();
            text += QLatin1String("</AlsoIn>");
        }
        text += XmlLine(Record::element).end();
        text += QLatin1Char('\n');
        return text;
    }

    bool parseElement(QString name, QXmlStreamAttributes attributes) override
    {
        Record &r = self();
        QStringList &memberNames = r.*Record::alsoInMemberNamesField();
        if (name == QLatin1String(Record::element)) {
            // The own element comes first, so a re-read replaces the entries.
            r.alsoInSetupIds.clear();
            r.alsoInSetupNames.clear();
            memberNames.clear();
            fields().read(attributes, r);
        } else if (name == QLatin1String("AlsoIn")) {
            // The three lists stay parallel: an incomplete entry is skipped.
            const QLatin1String id("SetupId"), setupName("SetupName"),
                memberName(Record::alsoInNameAttribute);
            if (attributes.hasAttribute(id) && attributes.hasAttribute(setupName)
                && attributes.hasAttribute(memberName)) {
                r.alsoInSetupIds.append(XmlValue::toInt(attributes.value(id)));
                r.alsoInSetupNames.append(XmlValue::toText(attributes.value(setupName)));
                memberNames.append(XmlValue::toText(attributes.value(memberName)));
            }
        }
        return true;
    }

protected:
    SetupMembership() = default;

    bool equals(Record const &other) const
    {
        Record const &r = static_cast<Record const &>(*this);
        if (r.Id != other.Id || r.SetupId != other.SetupId
            || r.*Record::memberIdField() != other.*Record::memberIdField() || r.Name != other.Name)
            return false;
        if (!Record::alsoInCompared)
            return true;
        return r.alsoInSetupIds == other.alsoInSetupIds
            && r.alsoInSetupNames == other.alsoInSetupNames
            && r.*Record::alsoInMemberNamesField() == other.*Record::alsoInMemberNamesField();
    }

private:
    Record &self() { return static_cast<Record &>(*this); }
};
