#pragma once

#include <QHash>
#include <QtGlobal>

#include <cstddef>
#include <utility>
#include <vector>

// Keys to values in one open-addressed table, each key held beside its
// value in arrays of their own. A hash node per entry costs an allocation,
// and later a free, for each: a long stall for hundreds of thousands of
// them. Entries are never removed one by one; clear() empties it.
template<class K, class V>
class KeyedTable
{
public:
    int size() const { return int(m_keys.size()); }
    // The entries in the order they were added.
    K const &key(int i) const { return m_keys[std::size_t(i)]; }
    V const &value(int i) const { return m_values[std::size_t(i)]; }

    void clear()
    {
        m_slots.clear();
        m_keys.clear();
        m_values.clear();
    }
    void reserve(int count)
    {
        const std::size_t wanted = std::size_t(qMax(0, count));
        std::size_t capacity = 16;
        while (capacity < wanted * 2)
            capacity *= 2;
        if (capacity > m_slots.size())
            rehash(capacity);
        m_keys.reserve(wanted);
        m_values.reserve(wanted);
    }
    V const *find(K const &key) const
    {
        if (m_slots.empty())
            return nullptr;
        const uint hash = uint(qHash(key));
        for (std::size_t i = home(hash);; i = next(i)) {
            Slot const &slot = m_slots[i];
            if (slot.entry < 0)
                return nullptr;
            if (slot.hash == hash && m_keys[std::size_t(slot.entry)] == key)
                return &m_values[std::size_t(slot.entry)];
        }
    }
    // The key's value, and whether it was added (with a default value) now.
    std::pair<V *, bool> tryEmplace(K const &key)
    {
        if ((m_keys.size() + 1) * 2 > m_slots.size())
            rehash(qMax<std::size_t>(16, m_slots.size() * 2));
        const uint hash = uint(qHash(key));
        for (std::size_t i = home(hash);; i = next(i)) {
            Slot &slot = m_slots[i];
            if (slot.entry < 0) {
                slot = Slot{hash, int(m_keys.size())};
                m_keys.push_back(key);
                m_values.emplace_back();
                return {&m_values.back(), true};
            }
            if (slot.hash == hash && m_keys[std::size_t(slot.entry)] == key)
                return {&m_values[std::size_t(slot.entry)], false};
        }
    }
    V &operator[](K const &key) { return *tryEmplace(key).first; }

private:
    struct Slot
    {
        uint hash = 0;
        int entry = -1;
    };
    // Fibonacci hashing: the top bits of the product, as Ids often come in
    // runs.
    std::size_t home(uint hash) const { return std::size_t((quint32(hash) * 2654435769u) >> m_shift); }
    std::size_t next(std::size_t i) const { return (i + 1) & (m_slots.size() - 1); }
    void rehash(std::size_t capacity)
    {
        std::vector<Slot> old(capacity);
        old.swap(m_slots);
        m_shift = 32;
        for (std::size_t c = capacity; c > 1; c /= 2)
            --m_shift;
        for (Slot const &slot : old) {
            if (slot.entry < 0)
                continue;
            std::size_t i = home(slot.hash);
            while (m_slots[i].entry >= 0)
                i = next(i);
            m_slots[i] = slot;
        }
    }

    std::vector<Slot> m_slots;
    std::vector<K> m_keys;
    std::vector<V> m_values;
    int m_shift = 32;
};
