#pragma once

#include <QHash>
#include <QList>

#include <cstddef>
#include <tuple>

class NavBarItem;

// The items of one kind of navigation entry, each with the objects it stands
// for (entry i of the items goes with entry i of the objects). The lists own
// nothing: the items belong to their group, the objects to the store. The
// first entry of an item answers every lookup, as a scan from the front
// would, through an index kept as entries are appended.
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
    }

    void clear()
    {
        m_items.clear();
        m_objects.clear();
        m_first.clear();
    }

    // Drops one entry; the entries after it move up one place.
    void removeAt(int index)
    {
        if (index < 0 || index >= m_items.size())
            return;
        m_items.removeAt(index);
        m_objects.removeAt(index);
        m_first.clear();
        for (int i = m_items.size() - 1; i >= 0; --i)
            m_first.insert(m_items.at(i), i);
    }

    int size() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    QList<NavBarItem *> const &items() const { return m_items; }
    NavBarItem *item(int index) const { return m_items.value(index); }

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

    QList<NavBarItem *> m_items;
    QList<Entry> m_objects;
    QHash<NavBarItem const *, int> m_first;
};
