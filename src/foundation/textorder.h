#pragma once

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace TextOrder {
// Eight code units of a text from `offset` packed into two numbers, the
// first unit highest; a unit past the end packs as 0, below every unit.
struct Chunk
{
    quint64 high = 0;
    quint64 low = 0;
    bool operator==(Chunk const &other) const { return high == other.high && low == other.low; }
    bool operator<(Chunk const &other) const { return high != other.high ? high < other.high : low < other.low; }
};
inline Chunk chunkAt(QString const &text, int offset)
{
    Chunk chunk;
    const int size = text.size();
    const ushort *units = text.utf16();
    for (int i = 0; i < 8; ++i) {
        const quint64 unit = offset + i < size ? units[offset + i] : 0;
        if (i < 4)
            chunk.high |= unit << (48 - 16 * i);
        else
            chunk.low |= unit << (48 - 16 * (i - 4));
    }
    return chunk;
}
} // namespace TextOrder

// The indexes 0 … count - 1 in the plain order of their texts (code unit
// by code unit, case-sensitive, no locale), equal texts in index order
// either way. The texts are sorted by packed chunks of eight units side by
// side, a run of equal chunks by the next eight: a comparison reads a text
// only where all its units so far are shared (or hold a 0). With
// `sameAsBefore`, (*sameAsBefore)[k] tells whether the text at k of the
// order equals the one before it, found without reading the texts again.
template<class TextOf>
std::vector<int> plainTextOrder(int count, TextOf const &textOf, bool ascending = true,
                                std::vector<bool> *sameAsBefore = nullptr)
{
    struct Entry
    {
        TextOrder::Chunk chunk;
        int index;
        // Kept here: a run of one is passed without reading its text.
        int size;
    };
    std::vector<Entry> entries(static_cast<std::size_t>(qMax(0, count)));
    for (int i = 0; i < count; ++i) {
        QString const &text = textOf(i);
        entries[std::size_t(i)] = Entry{TextOrder::chunkAt(text, 0), i, text.size()};
    }
    const auto byChunk = [](Entry const &a, Entry const &b) { return a.chunk < b.chunk; };
    const auto byText = [&textOf](Entry const &a, Entry const &b) {
        return QString::compare(textOf(a.index), textOf(b.index), Qt::CaseSensitive) < 0;
    };
    struct Run
    {
        std::size_t begin;
        std::size_t end;
        int offset;
    };
    // Texts can only be equal within a run whose texts all ended: the rest
    // differ from their neighbours.
    std::vector<bool> same(entries.size(), false);
    std::vector<Run> runs{Run{0, entries.size(), 0}};
    while (!runs.empty()) {
        const Run run = runs.back();
        runs.pop_back();
        const auto first = entries.begin() + std::ptrdiff_t(run.begin);
        const auto last = entries.begin() + std::ptrdiff_t(run.end);
        if (run.offset > 0)
            for (auto it = first; it != last; ++it)
                it->chunk = TextOrder::chunkAt(textOf(it->index), run.offset);
        std::stable_sort(first, last, byChunk);
        for (std::size_t from = run.begin; from < run.end;) {
            std::size_t to = from + 1;
            bool longer = entries[from].size > run.offset + 8;
            while (to < run.end && entries[to].chunk == entries[from].chunk) {
                longer = longer || entries[to].size > run.offset + 8;
                ++to;
            }
            if (to - from > 1) {
                // Every text of the run ended within these units: only a
                // unit 0 inside a text can still tell them apart.
                if (longer) {
                    runs.push_back(Run{from, to, run.offset + 8});
                } else {
                    std::stable_sort(entries.begin() + std::ptrdiff_t(from), entries.begin() + std::ptrdiff_t(to),
                                     byText);
                    for (std::size_t k = from + 1; k < to; ++k)
                        same[k] = entries[k].size == entries[k - 1].size
                            && textOf(entries[k].index) == textOf(entries[k - 1].index);
                }
            }
            from = to;
        }
    }
    std::vector<int> order;
    order.reserve(entries.size());
    for (Entry const &entry : entries)
        order.push_back(entry.index);
    if (!ascending) {
        // Equal texts back in index order: each run of them is reversed
        // twice.
        for (std::size_t from = 0; from < order.size();) {
            std::size_t to = from + 1;
            while (to < order.size() && same[to])
                ++to;
            std::reverse(order.begin() + std::ptrdiff_t(from), order.begin() + std::ptrdiff_t(to));
            from = to;
        }
        std::reverse(order.begin(), order.end());
        // The flags follow: a run's first text is now its last.
        std::vector<bool> falling(same.size(), false);
        for (std::size_t k = 1; k < same.size(); ++k)
            falling[k] = same[same.size() - k];
        same.swap(falling);
    }
    if (sameAsBefore)
        sameAsBefore->swap(same);
    return order;
}
