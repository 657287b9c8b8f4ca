#pragma once

#include <QDateTime>
#include <QDebug>
#include <QVector>

#include <algorithm>

// The merge of a fetched chunk into a time-series cache, shared by every cache
// that keeps its samples as parallel vectors (stamps, seconds and one or more
// value vectors). A cache computes a MergePlan once from the seconds and then
// applies it to each of its parallel vectors, so all of them stay in step:
//
//   seconds = secondsOf(chunkStamps); drop invalidPositions() from every
//   chunk vector with removePositions(); reportBadData();
//   bool was = order.ascending(cacheSeconds);
//   MergePlan p = plan(cacheSeconds, chunkSeconds, was);
//   apply(stamps, chunkStamps, p); apply(cacheSeconds, chunkSeconds, p); and
//   apply() for each value vector; then report decreasingPairs(...) and
//   order.set(pairs.isEmpty(), cacheSeconds.size()); widenSpan(...).
//
// DataContainer::addData() is the reference use.
namespace DataMerge {

// QDateTime::toTime_t() as a double: whole seconds since the epoch as an
// unsigned 32-bit count, 4294967295 for an invalid stamp or one out of range.
double secondsOf(QDateTime const &dateTime);
QVector<double> secondsOf(QVector<QDateTime> const &dateTimes);

// Positions of the invalid stamps, ascending.
QVector<int> invalidPositions(QVector<QDateTime> const &dateTimes);

// Removes the given positions (ascending, as invalidPositions() returns them).
template<typename T>
void removePositions(QVector<T> &vector, QVector<int> const &positions)
{
    if (positions.isEmpty())
        return;
    int write = positions.first();
    int next = 0;
    for (int read = write; read < vector.size(); ++read) {
        if (next < positions.size() && positions.at(next) == read) {
            ++next;
            continue;
        }
        vector[write++] = vector.at(read);
    }
    vector.resize(write);
}

// Writes the two "Bad data @" lines for every pair of neighbouring chunk
// samples whose seconds decrease. Returns true when the chunk ascends. The
// lines of a value cache carry no prefix; a cache with a context of its own
// puts it and " - " in front.
bool reportBadData(QVector<QDateTime> const &dateTimes, QVector<double> const &seconds);
bool reportBadData(char const *context, QVector<QDateTime> const &dateTimes,
                   QVector<double> const &seconds);

// The three lines for a decreasing pair at position i of a cache: the two
// "Discontinuity @" lines and the counts of the three vectors.
void reportDiscontinuity(QVector<QDateTime> const &dateTimes, QVector<double> const &seconds,
                         int valueCount, int i);

bool isAscending(QVector<double> const &seconds);

// Whether a cache's seconds ascend, remembered between merges so that a merge
// or a range read need not scan the whole cache. It is tied to the count it
// was set for: a cache whose vectors were changed behind its back is scanned.
class Order
{
public:
    bool ascending(QVector<double> const &seconds) const
    {
        return m_count == seconds.size() ? m_ascending : isAscending(seconds);
    }
    void set(bool ascending, int count)
    {
        m_ascending = ascending;
        m_count = count;
    }

private:
    bool m_ascending = true;
    int m_count = 0;
};

// How a chunk joins a cache: the cache samples [0, head) are kept before the
// chunk and [tail, count) after it. Whole means the chunk replaces everything.
struct MergePlan
{
    enum Kind { Unchanged, Whole, Splice };
    Kind kind = Unchanged;
    int head = 0;
    int tail = 0;

    static MergePlan whole() { return {Whole, 0, 0}; }
};

// Chooses the case of the merge from the first and last seconds of the chunk
// and the cache. A chunk that falls between two cached samples is inserted
// there. With an ascending cache the positions are found by binary search,
// otherwise by the linear scans that an out-of-order cache needs.
MergePlan plan(QVector<double> const &cacheSeconds, QVector<double> const &chunkSeconds,
               bool cacheAscending);

template<typename T>
void apply(QVector<T> &cache, QVector<T> const &chunk, MergePlan const &plan)
{
    switch (plan.kind) {
    case MergePlan::Unchanged:
        return;
    case MergePlan::Whole:
        cache = chunk;
        return;
    case MergePlan::Splice:
        break;
    }
    // Clamped, so that a vector shorter than the seconds cannot be overrun.
    int const count = cache.size();
    int const head = std::min(plan.head, count);
    int const tail = std::min(std::max(plan.tail, head), count);
    if (tail >= count) {
        // Appending or replacing the end: grow in place, amortised.
        cache.resize(head);
        cache.append(chunk);
    } else if (tail - head == chunk.size()) {
        std::copy(chunk.cbegin(), chunk.cend(), cache.begin() + head);
    } else {
        QVector<T> merged;
        merged.reserve(head + chunk.size() + count - tail);
        std::copy(cache.cbegin(), cache.cbegin() + head, std::back_inserter(merged));
        std::copy(chunk.cbegin(), chunk.cend(), std::back_inserter(merged));
        std::copy(cache.cbegin() + tail, cache.cend(), std::back_inserter(merged));
        cache = std::move(merged);
    }
}

// Positions i of the merged cache where seconds[i] > seconds[i + 1]. When the
// cache ascended before the merge, only the chunk and its two joins can hold
// such pairs, so only they are looked at.
QVector<int> decreasingPairs(QVector<double> const &seconds, MergePlan const &plan,
                             int chunkCount, bool cacheWasAscending);

// Widens a covered span to the first and last stamps (full date-times).
void widenSpan(QDateTime &from, QDateTime &till, QVector<QDateTime> const &dateTimes);

// The run of samples that a range read hands out, both ends included; an end
// below the start is an empty run. Returns false when the outputs are to be
// left as they were (empty cache, invalid span or range, range outside the
// cache). With neighbours clear, a range that holds no sample gives an empty
// run; with neighbours set, the samples around it.
bool range(QVector<QDateTime> const &dateTimes, QVector<double> const &seconds, bool ascending,
           QDateTime const &spanFrom, QDateTime const &spanTill, QDateTime const &from,
           QDateTime const &till, bool neighbours, int *start, int *end);

template<typename T>
QVector<T> run(QVector<T> const &vector, int start, int end)
{
    return end < start ? QVector<T>() : vector.mid(start, end - start + 1);
}

// The number of samples whose seconds lie in [lower, upper], scanning from
// the first sample and stopping at the first one above upper.
int count(QVector<double> const &seconds, double lower, double upper, bool ascending);

} // namespace DataMerge
