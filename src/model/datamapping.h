#pragma once

#include "datamappingelements.h"
#include "setupslist.h"

#include <QDateTime>

// One inbound data source of the organisation. Its element table travels on
// a resource of its own: it takes no part in the mapping's XML nor in its
// equality, but copies of a mapping carry it.
class DataMapping : public Xml
{
public:
    DataMapping() = default;
    DataMapping(int id, QString identifier) : Id(id), Identifier(std::move(identifier)) {}

    bool operator==(DataMapping const &other) const;
    bool operator!=(DataMapping const &other) const { return !(*this == other); }

    QString stream() override;
    // Reads the "DataMapping" element's attributes only; nested elements
    // never reach the element table.
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;

    int Id = 0;
    QString Identifier;
    QString Description;
    bool Secure = true;
    QString UserName;
    // The service needs it in plain text.
    QString Password;
    QDateTime LastContact;
    QString LastData;
    DataMappingElements elements;

    static XmlFields<DataMapping> const &fields();
};

// The organisation's data mappings, keyed by Identifier, then Id.
class DataMappings : public WholeRecordList<DataMappings, DataMapping>
{
public:
    enum SortOrder { Ascending = 0, Descending = 1, LastContact = 2 };

    static constexpr const char *listElement = "DataMappings";
    static constexpr const char *recordElement = "DataMapping";
    static constexpr XmlListMatch match = XmlListMatch::KeyThenId;
    static constexpr bool flatRecords = true;
    static QString keyOf(DataMapping const &record) { return record.Identifier; }

    DataMapping *addParsed(QXmlStreamAttributes const &attributes);

    using XmlList::add;
    DataMapping *add(int id, QString const &identifier)
    {
        return addWith(id, identifier, [&] { return DataMapping(id, identifier); });
    }

    DataMapping *dataMappingWithIdentifier(QString const &identifier) { return withKey(identifier); }
    DataMapping *dataMappingWithId(int id) { return withId(id); }
    DataMapping *dataMapping(int position) { return item(position); }
    QStringList identifiers() const { return keys(); }

    // Equal keys keep their list order; mappings without contact come last
    // in the LastContact order; another value gives the list order.
    QList<DataMapping *> sorted(SortOrder order);

    bool operator==(DataMappings const &other) const { return sameByKey(other); }
    bool operator!=(DataMappings const &other) const { return !sameByKey(other); }
};
