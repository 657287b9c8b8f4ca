/*
 * Keeps two kinds of records, each with a list that owns them and reads and writes them as XML.
 * While a list parses, each record element goes through its addParsed(), and the record that
 * returns then reads the element's attributes itself. Plants matches on Id alone, whereas
 * PlantTypes tries the pair of names first and the Id second. Lookups hand out pointers into the
 * list, which stay valid only while the record stays listed.
 */
#pragma once

#include "xmllist.h"

#include <QPair>

class Plant : public Xml
{
public:
    Plant() = default;
    explicit Plant(int id) : Id(id) {}

    bool operator==(Plant const &other) const;
    bool operator!=(Plant const &other) const { return !(*this == other); }

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;

    int Id = 0;
    int PlantTypeId = -1;
    double LocationLatitude = 0;
    double LocationLongitude = 0;
    double LocationAltitude = 0;
    double Height = 0;
    double Length = 0;
};

class Plants : public XmlList<Plants, Plant, XmlNoKey>
{
public:
    static constexpr const char *listElement = "Plants";
    static constexpr const char *recordElement = "Plant";
    static constexpr XmlListMatch match = XmlListMatch::IdOnly;
    // Holds only while Plant::parseElement() reads attributes alone, because the list frees the
    // reader and buffer of its listed records.
    static constexpr bool flatRecords = true;

    Plant *addParsed(QXmlStreamAttributes const &attributes);

    using XmlList::add;
    Plant *add(int id)
    {
        // The lambda runs only when no listed plant has this id; otherwise the listed plant comes
        // back with its fields unchanged.
        return addWith(id, XmlNoKey(), [&] { return Plant(id); });
    }

    // Gives -1 for an unknown id. A position goes stale when records are reordered or an earlier
    // one is removed.
    int index(int id) const { return indexOfId(id); }
    Plant *plantWithId(int id) { return withId(id); }
    Plant *plant(int position) { return item(position); }

    // List order does not count: once the sizes agree, each plant is compared with the other
    // list's first plant of the same Id.
    bool operator==(Plants const &other) const { return sameById(other); }
    bool operator!=(Plants const &other) const { return !sameById(other); }
};

class PlantType : public Xml
{
public:
    PlantType() = default;
    PlantType(int id, QString const &commonName, QString const &scientificName)
        : Id(id), CommonName(commonName), ScientificName(scientificName)
    {
    }

    bool operator==(PlantType const &other) const;
    bool operator!=(PlantType const &other) const { return !(*this == other); }

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;

    // "Common - Scientific", and the reverse.
    QString commonAndScientificName() const;
    QString scientificAndCommonName() const;

    int Id = 0;
    QString CommonName;
    QString ScientificName;
};

// Keyed by the pair of names (common, scientific), then Id.
class PlantTypes : public XmlList<PlantTypes, PlantType, QPair<QString, QString>>
{
public:
    using Names = QPair<QString, QString>;
    static constexpr const char *listElement = "PlantTypes";
    static constexpr const char *recordElement = "PlantType";
    static constexpr XmlListMatch match = XmlListMatch::KeyThenId;
    static constexpr bool flatRecords = true;
    // The common name must come first, as in the pairs built below, or lookups would miss their
    // record.
    static Names keyOf(PlantType const &record) { return {record.CommonName, record.ScientificName}; }

    PlantType *addParsed(QXmlStreamAttributes const &attributes);

    using XmlList::add;
    PlantType *add(int id, QString const &commonName, QString const &scientificName)
    {
        // The names win over the id: with type 3 listed under these names, add(7, ...) returns it
        // with Id still 3. If only the id is listed, that record returns under its old names.
        return addWith(id, {commonName, scientificName},
                       [&] { return PlantType(id, commonName, scientificName); });
    }

    using XmlList::exists;
    using XmlList::remove;
    bool exists(QString const &commonName, QString const &scientificName) const
    {
        return XmlList::exists(Names(commonName, scientificName));
    }
    int index(QString const &commonName, QString const &scientificName) const
    {
        return XmlList::index(Names(commonName, scientificName));
    }
    int count(QString const &commonName, QString const &scientificName) const
    {
        return XmlList::count(Names(commonName, scientificName));
    }
    // Takes out every type that has both names, which ends the life of pointers to them; pointers
    // to the other types stay valid.
    void remove(QString const &commonName, QString const &scientificName)
    {
        XmlList::remove(Names(commonName, scientificName));
    }

    PlantType *plantTypeWithId(int id) { return withId(id); }
    PlantType *plantTypeWithCommonAndScientificName(QString const &commonName, QString const &scientificName)
    {
        // Null when no type has both names; the comparison is exact, case included.
        return withKey(Names(commonName, scientificName));
    }
    // By label; the first type in list order whose label is the text.
    PlantType *plantTypeWithCommonAndScientificName(QString const &label);
    PlantType *plantTypeWithScientificAndCommonName(QString const &label);
    PlantType *plantType(int position) { return item(position); }
    QStringList commonAndScientificNames() const;
    QStringList scientificAndCommonNames() const;

    bool operator==(PlantTypes const &other) const { return sameByKey(other); }
    bool operator!=(PlantTypes const &other) const { return !sameByKey(other); }
};
