#pragma once

#include "navbaritem.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstddef>
#include <tuple>

class NavBarItem;

// The items of one kind of navigation entry, each with the objects it stands
// for (entry i of the items goes with entry i of the objects). The lists own
// nothing: the items belong to their group, the objects to the store. The
// first entry of an item answers every lookup, as a scan from the front
// would, through an index kept as entries are appended.
//
// An entry may wait for its item: reserve() keeps its place, its label and
// its objects while the branch that will hold the item (its owner) has not
// made its children. items() and item() have the owners make them first;
// itemsMade() shows such entries as null items.
template<class... Objects>
class NavBarList
{
public:
    using Entry = std::tuple<Objects...>;

    void append(NavBarItem *item, Objects... objects)
    {
        if (!m_first.contains(item))
            m_first.insert(item, m_items.size());
        m_items.append(item);
        m_objects.append(Entry(objects...));
        if (!m_owners.isEmpty())
            pad();
    }

    // The place of an item that `owner` makes with its children; returns the
    // entry's index for setItem().
    int reserve(NavBarItem *owner, QString const &label, Objects... objects)
    {
        pad();
        m_items.append(nullptr);
        m_objects.append(Entry(objects...));
        m_owners.append(owner);
        m_labels.append(label);
        return m_items.size() - 1;
    }

    // The owner made the item of a reserved entry.
    void setItem(int index, NavBarItem *owner, NavBarItem *item)
    {
        if (index < 0 || index >= m_owners.size() || m_owners.at(index) != owner || !item)
            return;
        m_items[index] = item;
        m_owners[index] = nullptr;
        m_labels[index] = QString();
        if (!m_first.contains(item))
            m_first.insert(item, index);
    }

    // The label of an entry still waiting for its item; empty otherwise.
    QString label(int index) const { return index >= 0 && index < m_labels.size() ? m_labels.at(index) : QString(); }

    // Has the owners of waiting entries whose label `wanted` accepts make them.
    template<class Wanted>
    void makeWhere(Wanted wanted) const
    {
        for (int i = 0; i < m_owners.size(); ++i)
            if (NavBarItem *owner = m_owners.at(i); owner && wanted(m_labels.at(i)))
                owner->ensureChildren();
    }

    void clear()
    {
        m_items.clear();
        m_objects.clear();
        m_first.clear();
        m_owners.clear();
        m_labels.clear();
    }

    // Drops one entry; the entries after it move up one place.
    void removeAt(int index)
    {
        if (index < 0 || index >= m_items.size())
            return;
        m_items.removeAt(index);
        m_objects.removeAt(index);
        if (index < m_owners.size()) {
            m_owners.removeAt(index);
            m_labels.removeAt(index);
        }
        m_first.clear();
        for (int i = m_items.size() - 1; i >= 0; --i)
            m_first.insert(m_items.at(i), i);
    }

    int size() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    // Every item, the waiting ones made first.
    QList<NavBarItem *> const &items() const
    {
        makeWhere([](QString const &) { return true; });
        return m_items;
    }
    // The items made so far, null in the places of waiting ones.
    QList<NavBarItem *> const &itemsMade() const { return m_items; }
    NavBarItem *item(int index) const
    {
        if (NavBarItem *owner = m_owners.value(index))
            owner->ensureChildren();
        return m_items.value(index);
    }

    // The position of the item's first entry, or -1; a null item is never
    // listed.
    int indexOf(NavBarItem const *item) const { return item ? m_first.value(item, -1) : -1; }
    bool contains(NavBarItem const *item) const { return indexOf(item) >= 0; }

    // Object N of an entry; the type's empty value past the end.
    template<std::size_t N = 0>
    std::tuple_element_t<N, Entry> object(int index) const
    {
        if (index < 0 || index >= m_objects.size())
            return std::tuple_element_t<N, Entry>();
        return std::get<N>(m_objects.at(index));
    }

    template<std::size_t N = 0>
    void setObject(int index, std::tuple_element_t<N, Entry> value)
    {
        if (index >= 0 && index < m_objects.size())
            std::get<N>(m_objects[index]) = value;
    }

    Entry entry(int index) const { return index >= 0 && index < m_objects.size() ? m_objects.at(index) : Entry(); }
    // The item of the first entry with these objects (made when it waits);
    // null when no entry has them. The objects are only compared.
    NavBarItem *itemOfEntry(Entry const &wanted) const
    {
        for (int i = 0; i < m_objects.size(); ++i)
            if (m_objects.at(i) == wanted)
                return item(i);
        return nullptr;
    }

    // The one lookup of a kind: copies the objects of the item's first entry
    // into the given places (a null place is skipped) and returns true; leaves
    // them untouched and returns false when the item is not listed.
    bool find(NavBarItem const *item, Objects *...out) const
    {
        int const index = indexOf(item);
        if (index < 0)
            return false;
        assign(m_objects.at(index), std::index_sequence_for<Objects...>(), out...);
        return true;
    }

private:
    template<std::size_t... I>
    static void assign(Entry const &entry, std::index_sequence<I...>, Objects *...out)
    {
        (assignOne(out, std::get<I>(entry)), ...);
        Q_UNUSED(entry)
    }
    template<class T>
    static void assignOne(T *place, T const &value)
    {
        if (place)
            *place = value;
    }

    // Waiting places run parallel to the items once there is one.
    void pad()
    {
        while (m_owners.size() < m_items.size()) {
            m_owners.append(nullptr);
            m_labels.append(QString());
        }
    }

    QList<NavBarItem *> m_items;
    QList<Entry> m_objects;
    QHash<NavBarItem const *, int> m_first;
    QList<NavBarItem *> m_owners;
    QList<QString> m_labels;
};
