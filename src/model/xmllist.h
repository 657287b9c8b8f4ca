#pragma once

#include "keyedtable.h"
#include "textorder.h"
#include "xml.h"
#include "xmlvalue.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVarLengthArray>
#include <QStringList>
#include <QVector>
#include <QXmlStreamAttributes>

#include <algorithm>
#include <limits>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// The shape shared by every plural list of records: a container element
// around one element per record, records held by value in `items`, lookups
// that return a pointer into the list or null.
//
// Usage (one list, one header; the record derives from Xml and has an int Id):
//
//   class DeviceCategories : public XmlList<DeviceCategories, DeviceCategory>
//   {
//   public:
//       static constexpr const char *listElement = "DeviceCategories";
//       static constexpr const char *recordElement = "DeviceCategory";
//       static constexpr XmlListMatch match = XmlListMatch::KeyThenId;
//       static QString keyOf(DeviceCategory const &r) { return r.Name; }
//       // Only when the record's parseElement reads attributes alone.
//       static constexpr bool flatRecords = true;
//
//       // The attributes the list reads itself ("parse passes"), then add().
//       DeviceCategory *addParsed(QXmlStreamAttributes const &a)
//       { return add(XmlValue::toInt(a.value("Id")), XmlValue::toText(a.value("Name"))); }
//
//       using XmlList::add;
//       DeviceCategory *add(int id, QString const &name)
//       { return addWith(id, name, [&] { return DeviceCategory(id, name); }); }
//       DeviceCategory *deviceCategoryWithId(int id) { return withId(id); }
//       DeviceCategory *deviceCategoryWithName(QString const &n) { return withKey(n); }
//       DeviceCategory *deviceCategory(int position) { return item(position); }
//       QStringList names() const { return keys(); }
//       bool operator==(DeviceCategories const &o) const { return sameByKey(o); }
//       bool operator!=(DeviceCategories const &o) const { return !sameByKey(o); }
//   };
//
// - Key: any type with operator== and qHash (QString, QPair<int, int>, ...).
//   Lists without a key use XmlNoKey and XmlListMatch::IdOnly (or Append) and
//   define no keyOf. A list whose record has no Id defines a static idOf().
// - Matching in add(): KeyThenId, IdOnly, IdThenKey (compound second key),
//   Append (always a new record). A matched record is returned unchanged.
// - parseElement(): every record element (at any depth) goes through
//   addParsed(), then the returned record parses the element itself (an
//   Xml::extract() copy, or straight from the list's reader with
//   flatRecords). A record already listed is thus updated in place: its
//   address, and whatever the owner keeps in it, survive a reload. The list
//   never empties itself.
// - `items` (XmlRecords below) gives every record a node of its own that no
//   copy shares: a pointer handed out stays valid while its record stays in
//   the list, whatever other code copies, changes or reorders. Copy,
//   assignment and copy() copy record by record.
// - While this list parses, add() finds matches through a hash built on the
//   first add of the parse; it answers the same first match in list order as
//   the scan and is dropped when the parse ends. Outside a parse every lookup
//   is a linear first-match scan, so owners may change `items` freely.
// - sorted() of a list: xmlListSorted(items, less), with the orders of
//   XmlListOrder below (stable: equal keys keep their list order).

// The records of a list, each in a storage node of its own that only this
// container owns: inserting, removing or reordering records never moves a
// record that stays, and a copy of the container is a copy of every record
// (never shared storage that a later write could split). A pointer to a
// record thus stays valid while that record stays here, whatever copies
// other code takes or changes. Reordering (std::sort, swap) exchanges the
// values of records; swapItemsAt() and move() carry records to new positions.
template<class Record>
class XmlRecords
{
    using Nodes = std::vector<std::unique_ptr<Record>>;

    template<bool Const>
    class Iterator
    {
        using Base = std::conditional_t<Const, typename Nodes::const_iterator, typename Nodes::iterator>;
        Base m_it;

    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = Record;
        using difference_type = std::ptrdiff_t;
        using reference = std::conditional_t<Const, Record const &, Record &>;
        using pointer = std::conditional_t<Const, Record const *, Record *>;

        Iterator() = default;
        explicit Iterator(Base it) : m_it(it) {}
        template<bool C = Const, class = std::enable_if_t<C>>
        Iterator(Iterator<false> const &other) : m_it(other.base()) {}
        Base base() const { return m_it; }

        reference operator*() const { return **m_it; }
        pointer operator->() const { return m_it->get(); }
        reference operator[](difference_type n) const { return *m_it[n]; }
        Iterator &operator++() { ++m_it; return *this; }
        Iterator operator++(int) { Iterator old = *this; ++m_it; return old; }
        Iterator &operator--() { --m_it; return *this; }
        Iterator operator--(int) { Iterator old = *this; --m_it; return old; }
        Iterator &operator+=(difference_type n) { m_it += n; return *this; }
        Iterator &operator-=(difference_type n) { m_it -= n; return *this; }
        friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
        friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
        friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(Iterator const &a, Iterator const &b) { return a.m_it - b.m_it; }
        friend bool operator==(Iterator const &a, Iterator const &b) { return a.m_it == b.m_it; }
        friend bool operator!=(Iterator const &a, Iterator const &b) { return a.m_it != b.m_it; }
        friend bool operator<(Iterator const &a, Iterator const &b) { return a.m_it < b.m_it; }
        friend bool operator>(Iterator const &a, Iterator const &b) { return a.m_it > b.m_it; }
        friend bool operator<=(Iterator const &a, Iterator const &b) { return a.m_it <= b.m_it; }
        friend bool operator>=(Iterator const &a, Iterator const &b) { return a.m_it >= b.m_it; }
    };

public:
    using value_type = Record;
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    XmlRecords() = default;
    XmlRecords(std::initializer_list<Record> records)
    {
        reserve(int(records.size()));
        for (Record const &record : records)
            append(record);
    }
    XmlRecords(XmlRecords const &other) { *this = other; }
    XmlRecords(XmlRecords &&other) noexcept = default;
    XmlRecords &operator=(XmlRecords const &other)
    {
        if (this != &other) {
            Nodes nodes;
            nodes.reserve(other.m_nodes.size());
            for (auto const &node : other.m_nodes)
                nodes.push_back(std::make_unique<Record>(*node));
            m_nodes.swap(nodes);
        }
        return *this;
    }
    XmlRecords &operator=(XmlRecords &&other) noexcept = default;

    int size() const { return int(m_nodes.size()); }
    int count() const { return size(); }
    bool isEmpty() const { return m_nodes.empty(); }
    bool empty() const { return m_nodes.empty(); }

    Record const &at(int i) const
    {
        Q_ASSERT(i >= 0 && i < size());
        return *m_nodes[std::size_t(i)];
    }
    Record &operator[](int i)
    {
        Q_ASSERT(i >= 0 && i < size());
        return *m_nodes[std::size_t(i)];
    }
    Record const &operator[](int i) const { return at(i); }
    Record &first() { return (*this)[0]; }
    Record const &first() const { return at(0); }
    Record &last() { return (*this)[size() - 1]; }
    Record const &last() const { return at(size() - 1); }

    iterator begin() { return iterator(m_nodes.begin()); }
    iterator end() { return iterator(m_nodes.end()); }
    const_iterator begin() const { return const_iterator(m_nodes.cbegin()); }
    const_iterator end() const { return const_iterator(m_nodes.cend()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    void reserve(int n) { m_nodes.reserve(std::size_t(qMax(0, n))); }
    void append(Record const &record) { m_nodes.push_back(std::make_unique<Record>(record)); }
    void append(Record &&record) { m_nodes.push_back(std::make_unique<Record>(std::move(record))); }
    void prepend(Record const &record) { insert(0, record); }
    void insert(int i, Record const &record)
    {
        Q_ASSERT(i >= 0 && i <= size());
        m_nodes.insert(m_nodes.begin() + i, std::make_unique<Record>(record));
    }
    void removeAt(int i)
    {
        Q_ASSERT(i >= 0 && i < size());
        m_nodes.erase(m_nodes.begin() + i);
    }
    void removeFirst() { removeAt(0); }
    void removeLast() { removeAt(size() - 1); }
    Record takeAt(int i)
    {
        Record record = std::move((*this)[i]);
        removeAt(i);
        return record;
    }
    Record takeFirst() { return takeAt(0); }
    Record takeLast() { return takeAt(size() - 1); }
    void clear() { m_nodes.clear(); }

    // The records at the two positions change places, each keeping its address.
    void swapItemsAt(int i, int j) { std::swap(m_nodes.at(std::size_t(i)), m_nodes.at(std::size_t(j))); }
    // The record at `from` goes to `to`, keeping its address.
    void move(int from, int to)
    {
        if (from == to)
            return;
        auto node = std::move(m_nodes.at(std::size_t(from)));
        m_nodes.erase(m_nodes.begin() + from);
        m_nodes.insert(m_nodes.begin() + to, std::move(node));
    }

    // Value copies of the records, for code that wants a QList.
    QList<Record> toList() const
    {
        QList<Record> result;
        result.reserve(size());
        for (auto const &node : m_nodes)
            result.append(*node);
        return result;
    }

    bool operator==(XmlRecords const &other) const
    {
        return size() == other.size() && std::equal(begin(), end(), other.begin());
    }
    bool operator!=(XmlRecords const &other) const { return !(*this == other); }

private:
    Nodes m_nodes;
};

struct XmlNoKey
{
    bool operator==(XmlNoKey const &) const { return true; }
};
inline uint qHash(XmlNoKey const &, uint seed = 0) { return seed; }

enum class XmlListMatch { KeyThenId, IdOnly, IdThenKey, Append };

template<class Derived, class Record, class Key = QString>
class XmlList : public Xml
{
public:
    XmlRecords<Record> items;

    XmlList() = default;
    XmlList(XmlList const &other) : Xml(other) { copyItems(other); }
    XmlList &operator=(XmlList const &other)
    {
        if (this != &other) {
            Xml::operator=(other);
            clear();
            copyItems(other);
        }
        return *this;
    }
    ~XmlList() override = default;

    void init() {}
    void clear()
    {
        dropIndex();
        items.clear();
    }
    void copy(Derived const &other)
    {
        if (static_cast<XmlList const *>(&other) == this)
            return;
        clear();
        copyItems(other);
    }

    int size() const { return items.size(); }

    Record *add(Record const &record)
    {
        return addWith(Derived::idOf(record), keyOfRecord(record), [&] { return record; });
    }

    bool exists(int id) const { return indexOfId(id) >= 0; }
    bool exists(Key const &key) const { return index(key) >= 0; }
    int indexOfId(int id) const
    {
        for (int i = 0; i < items.size(); ++i)
            if (Derived::idOf(items.at(i)) == id)
                return i;
        return -1;
    }
    int index(Key const &key) const
    {
        for (int i = 0; i < items.size(); ++i)
            if (Derived::keyOf(items.at(i)) == key)
                return i;
        return -1;
    }
    int count(Key const &key) const
    {
        int n = 0;
        for (Record const &record : items)
            if (Derived::keyOf(record) == key)
                ++n;
        return n;
    }
    QList<Key> keys() const
    {
        QList<Key> result;
        result.reserve(items.size());
        for (Record const &record : items)
            result.append(Derived::keyOf(record));
        return result;
    }
    QList<int> ids() const
    {
        QList<int> result;
        result.reserve(items.size());
        for (Record const &record : items)
            result.append(Derived::idOf(record));
        return result;
    }

    Record *item(int position)
    {
        return position >= 0 && position < items.size() ? pointerAt(position) : nullptr;
    }
    Record *withId(int id)
    {
        const int i = liveIndex() ? m_index->firstId(id) : indexOfId(id);
        return i >= 0 ? pointerAt(i) : nullptr;
    }
    Record *withKey(Key const &key)
    {
        const int i = liveIndex() && m_index->hasKeys ? m_index->firstKey(key) : index(key);
        return i >= 0 ? pointerAt(i) : nullptr;
    }
    // Every record for which the predicate holds, in list order.
    template<class Predicate>
    QList<Record *> filtered(Predicate predicate)
    {
        QList<Record *> result;
        for (int i = 0; i < items.size(); ++i)
            if (predicate(items.at(i)))
                result.append(pointerAt(i));
        return result;
    }
    template<class Predicate>
    Record *firstWhere(Predicate predicate)
    {
        for (int i = 0; i < items.size(); ++i)
            if (predicate(items.at(i)))
                return pointerAt(i);
        return nullptr;
    }

    void remove(int id)
    {
        removeWhere([id](Record const &r) { return Derived::idOf(r) == id; });
    }
    void remove(Key const &key)
    {
        removeWhere([&key](Record const &r) { return Derived::keyOf(r) == key; });
    }
    template<class Predicate>
    void removeWhere(Predicate predicate)
    {
        dropIndex();
        // Backwards, one node at a time: the records that stay keep their
        // addresses.
        for (int i = items.size() - 1; i >= 0; --i)
            if (predicate(static_cast<Record const &>(items.at(i))))
                items.removeAt(i);
    }

    // Same size, and every record equals the other list's first record with
    // the same key (or Id).
    bool sameByKey(Derived const &other) const
    {
        return sameBy(other, [&other](Record const &r) { return other.XmlList::index(Derived::keyOf(r)); });
    }
    bool sameById(Derived const &other) const
    {
        return sameBy(other, [&other](Record const &r) { return other.indexOfId(Derived::idOf(r)); });
    }

    QString stream() override
    {
        const QLatin1String element(Derived::listElement);
        QString text;
        text.reserve(64 + items.size() * 96);
        text += QLatin1Char('<');
        text += element;
        text += QLatin1String(">\n");
        for (int i = 0; i < items.size(); ++i)
            text += pointerAt(i)->streamIndented(QStringLiteral("  "));
        text += QLatin1String("</");
        text += element;
        text += QLatin1String(">\n");
        return text;
    }

    bool parseElement(QString name, QXmlStreamAttributes attributes) override
    {
        if (name == QLatin1String(Derived::recordElement)) {
            const int before = items.size();
            Record *record = derived().addParsed(attributes);
            if (record)
                parseInto(record, name, attributes, items.size() > before);
        }
        return true;
    }

    bool parseEndElement(QString name, QXmlStreamAttributes) override
    {
        if (name == QLatin1String(Derived::listElement))
            dropIndex();
        return true;
    }

    // Records without a field named Id hide this with their own.
    static int idOf(Record const &record) { return record.Id; }

protected:
    // The key rule: a record with the key (or the Id, as the list's match
    // says) is returned unchanged; otherwise make() is appended.
    template<class Make>
    Record *addWith(int id, Key const &key, Make make)
    {
        int found = -1;
        const bool live = Derived::match != XmlListMatch::Append && liveIndex(true);
        if constexpr (Derived::match == XmlListMatch::KeyThenId) {
            found = live ? m_index->firstKey(key) : index(key);
            if (found < 0)
                found = live ? m_index->firstId(id) : indexOfId(id);
        } else if constexpr (Derived::match == XmlListMatch::IdThenKey) {
            found = live ? m_index->firstId(id) : indexOfId(id);
            if (found < 0)
                found = live ? m_index->firstKey(key) : index(key);
        } else if constexpr (Derived::match == XmlListMatch::IdOnly) {
            Q_UNUSED(key)
            found = live ? m_index->firstId(id) : indexOfId(id);
        } else {
            Q_UNUSED(key)
            Q_UNUSED(id)
        }
        if (found >= 0) {
            m_lastPosition = found;
            return pointerAt(found);
        }
        items.append(make());
        const int position = items.size() - 1;
        m_lastPosition = position;
        release(*pointerAt(position));
        if (live) {
            m_index->insert(Derived::idOf(items.at(position)), keyOfRecord(items.at(position)), position);
            m_index->size = items.size();
        }
        return pointerAt(position);
    }

    // Lets the record read its own element in place (in the steps of a
    // stepped read: one record may be as large as a list) and keeps the
    // parse index right when the element changed the record's Id or key. A
    // record whose element was cut off is put back as it was; in a list
    // that keeps only whole records (dropsCutRecords), one added for the
    // element goes again.
    void parseInto(Record *record, QString const &name, QXmlStreamAttributes &attributes, bool added)
    {
        // One record at a time: what its end needs is kept here rather than
        // captured in each read's callback.
        m_reading.record = record;
        m_reading.before = *record;
        m_reading.oldId = Derived::idOf(*record);
        m_reading.oldKey = keyOfRecord(*record);
        m_reading.added = added;
        // The reader's attributes have no second holder when it moves on.
        attributes = QXmlStreamAttributes();
        this->parseChild(
            *record, name, [this](bool whole) { recordRead(whole); },
            Derived::flatRecords ? Xml::ChildPath::None : Xml::ChildPath::Kept);
    }

    void recordRead(bool whole)
    {
        Record *const record = m_reading.record;
        m_reading.record = nullptr;
        // Gone from the list meanwhile (its owner changed it by hand).
        const int position = record ? positionOf(record) : -1;
        if (position < 0)
            return;
        // A handler that gave up leaves the rest unread; only a reply that
        // ended inside the element puts it back.
        if (!whole && reader && (reader->hasError() || reader->atEnd())) {
            if (Derived::dropsCutRecords && m_reading.added) {
                items.removeAt(position);
                dropIndex();
                return;
            }
            *record = m_reading.before;
        }
        if constexpr (Derived::flatRecords)
            release(*record);
        if (!liveIndex())
            return;
        const int newId = Derived::idOf(*record);
        const Key newKey = keyOfRecord(*record);
        if (newId == m_reading.oldId && newKey == m_reading.oldKey)
            return;
        m_index->erase(m_reading.oldId, m_reading.oldKey, position);
        m_index->insert(newId, newKey, position);
    }

    Derived &derived() { return static_cast<Derived &>(*this); }

    Record *pointerAt(int position) { return &items[position]; }

    // A list whose records never use their own reader or elementPath (their
    // parseElement only reads attributes) sets this: listed records give up
    // their idle reader and buffer.
    static constexpr bool flatRecords = false;
    // A list that never keeps a record whose element broke off sets this.
    static constexpr bool dropsCutRecords = false;

private:
    static constexpr bool usesKey()
    {
        return !std::is_same<Key, XmlNoKey>::value
            && (Derived::match == XmlListMatch::KeyThenId || Derived::match == XmlListMatch::IdThenKey);
    }
    static Key keyOfRecord(Record const &record)
    {
        if constexpr (usesKey())
            return Derived::keyOf(record);
        else {
            Q_UNUSED(record)
            return Key();
        }
    }

    void copyItems(XmlList const &other)
    {
        items.reserve(other.items.size());
        for (Record const &record : other.items) {
            items.append(record);
            release(*pointerAt(items.size() - 1));
        }
    }

    // A flat record never reads through its own reader while it is listed,
    // so the reader and buffer (several kilobytes) go until it parses again:
    // Xml::parse() makes new ones.
    static void release(Record &record)
    {
        if constexpr (Derived::flatRecords)
            record.Xml::clear();
        else
            Q_UNUSED(record)
    }

    template<class IndexOf>
    bool sameBy(Derived const &other, IndexOf indexOf) const
    {
        if (items.size() != other.items.size())
            return false;
        for (Record const &record : items) {
            const int i = indexOf(record);
            if (i < 0 || !(record == other.items.at(i)))
                return false;
        }
        return true;
    }

    int positionOf(Record const *record) const
    {
        // The record just parsed is nearly always the one add() returned last.
        if (m_lastPosition >= 0 && m_lastPosition < items.size() && &items.at(m_lastPosition) == record)
            return m_lastPosition;
        for (int i = items.size() - 1; i >= 0; --i)
            if (&items.at(i) == record)
                return i;
        return -1;
    }

    // First positions per Id and per key, ascending, for one parse.
    struct ParseIndex
    {
        quint64 serial = 0;
        bool hasKeys = false;
        // The records it covers: a list read across the window's events may
        // be changed by its owner meanwhile (items changed by hand).
        int size = 0;
        // Nearly every Id and key is held once: no allocation for those.
        using Positions = QVarLengthArray<int, 1>;

        // Ids or keys to their positions, without a hash node per record:
        // a list of hundreds of thousands allocated one for each, and freed
        // each when the parse ended.
        template<class K>
        using PositionTable = KeyedTable<K, Positions>;

        PositionTable<int> byId;
        PositionTable<Key> byKey;

        static int first(Positions const *positions)
        {
            return positions && !positions->isEmpty() ? positions->first() : -1;
        }
        int firstId(int id) const { return first(byId.find(id)); }
        int firstKey(Key const &key) const { return first(byKey.find(key)); }
        static void insertSorted(Positions &positions, int position)
        {
            if (positions.isEmpty() || positions.last() < position)
                positions.append(position);
            else
                positions.insert(std::lower_bound(positions.begin(), positions.end(), position), position);
        }
        static void eraseSorted(Positions &positions, int position)
        {
            auto it = std::lower_bound(positions.begin(), positions.end(), position);
            if (it != positions.end() && *it == position)
                positions.erase(it);
        }
        void insert(int id, Key const &key, int position)
        {
            insertSorted(byId[id], position);
            if (hasKeys)
                insertSorted(byKey[key], position);
        }
        void erase(int id, Key const &key, int position)
        {
            eraseSorted(byId[id], position);
            if (hasKeys)
                eraseSorted(byKey[key], position);
        }
    };

    // The index is usable only during a parse of this list and only for the
    // parse it was built in. With build set, a missing one is built.
    bool liveIndex(bool build = false)
    {
        if (!parsing()) {
            dropIndex();
            return false;
        }
        if (m_index && m_index->serial == parseSerial() && m_index->size == items.size())
            return true;
        if (!build) {
            dropIndex();
            return false;
        }
        m_index.reset(new ParseIndex);
        m_index->serial = parseSerial();
        m_index->hasKeys = usesKey();
        m_index->byId.reserve(items.size());
        if (m_index->hasKeys)
            m_index->byKey.reserve(items.size());
        for (int i = 0; i < items.size(); ++i)
            m_index->insert(Derived::idOf(items.at(i)), keyOfRecord(items.at(i)), i);
        m_index->size = items.size();
        return true;
    }
    void dropIndex() { m_index.reset(); }

    int m_lastPosition = -1;

    // The record whose element is being read, and what its end needs.
    struct RecordReading
    {
        Record *record = nullptr;
        Record before;
        int oldId = -1;
        Key oldKey = Key();
        bool added = false;
    };
    RecordReading m_reading;

    // Not copied: an index belongs to one list and one parse.
    struct IndexHolder
    {
        ParseIndex *p = nullptr;
        IndexHolder() = default;
        IndexHolder(IndexHolder const &) {}
        IndexHolder &operator=(IndexHolder const &) { return *this; }
        ~IndexHolder() { delete p; }
        void reset(ParseIndex *n = nullptr)
        {
            delete p;
            p = n;
        }
        ParseIndex *operator->() const { return p; }
        explicit operator bool() const { return p != nullptr; }
    } m_index;
};

// Pointers to every record in a stable order: records that compare equal
// under `less` keep their list order. The result is that of repeated passes
// of neighbour exchanges, each exchange made when less(second, first).
template<class Record, class Less>
QList<Record *> xmlListSorted(XmlRecords<Record> &items, Less less)
{
    QList<Record *> result;
    result.reserve(items.size());
    for (Record &record : items)
        result.append(&record);
    std::stable_sort(result.begin(), result.end(),
                     [&less](Record const *a, Record const *b) { return less(*a, *b); });
    return result;
}

// The order of xmlListSorted() with `less` on key(record), the keys taken
// once side by side: a sort of hundreds of thousands of records then
// compares neighbouring values instead of records spread over the heap.
template<class Record, class Key, class Less>
QList<Record *> xmlListSortedBy(XmlRecords<Record> &items, Key key, Less less)
{
    using Value = std::decay_t<decltype(key(std::declval<Record const &>()))>;
    std::vector<std::pair<Value, Record *>> keyed;
    keyed.reserve(size_t(items.size()));
    for (Record &record : items)
        keyed.emplace_back(key(record), &record);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [&less](auto const &a, auto const &b) { return less(a.first, b.first); });
    QList<Record *> result;
    result.reserve(int(keyed.size()));
    for (auto const &entry : keyed)
        result.append(entry.second);
    return result;
}

// The order of xmlListSorted() with XmlListOrder::identifierAscending (or
// Descending) on text(record), without a comparison of records spread over
// the heap.
template<class Record, class Text>
QList<Record *> xmlListSortedByText(XmlRecords<Record> &items, Text text, bool ascending)
{
    std::vector<Record *> records;
    records.reserve(size_t(items.size()));
    for (Record &record : items)
        records.push_back(&record);
    const std::vector<int> order =
        plainTextOrder(int(records.size()), [&](int i) -> QString const & { return text(*records[size_t(i)]); },
                       ascending);
    QList<Record *> result;
    result.reserve(int(order.size()));
    for (int i : order)
        result.append(records[size_t(i)]);
    return result;
}

// The display orders of the lists that sort on an identifier or on a last
// contact: less(a, b) is true when b must come after a.
namespace XmlListOrder {
// Code unit by code unit, case-sensitive, no locale.
inline bool identifierAscending(QString const &a, QString const &b)
{
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}
inline bool identifierDescending(QString const &a, QString const &b)
{
    return identifierAscending(b, a);
}
// A date-time as its wall-clock milliseconds, the lowest value for an
// invalid one: newest first is then the keys in falling order, without a
// conversion per comparison.
inline qint64 newestFirstKey(QDateTime const &at)
{
    if (!at.isValid())
        return std::numeric_limits<qint64>::min();
    return at.date().toJulianDay() * qint64(86400000) + at.time().msecsSinceStartOfDay();
}
inline bool newestKeyFirst(qint64 a, qint64 b)
{
    return a > b;
}
// Newest first; an invalid date-time is older than every valid one.
inline bool newestFirst(QDateTime const &a, QDateTime const &b)
{
    if (!a.isValid())
        return false;
    if (!b.isValid())
        return true;
    return b < a;
}
} // namespace XmlListOrder
