/*
 * Works out how a chunk joins a cache, where the order broke afterwards and which samples a range
 * covers. Decisions rest on whole seconds, which the callers keep parallel to the full stamps.
 * Where the seconds are known to ascend, positions come from binary search, otherwise from linear
 * scans, so a wrong ascending flag gives wrong positions. The functions keep no state of their
 * own: plan() must see the seconds before the merge, decreasingPairs() those after it.
 */
#include "datamerge.h"

#include "localtimeoffsets.h"

namespace DataMerge {

double secondsOf(QDateTime const &dateTime)
{
    if (!dateTime.isValid())
        return 4294967295.0;
    // The division drops the fraction, so two stamps within one second get equal seconds and
    // plan() treats them as the same moment.
    qint64 const secs = LocalTimeOffsets::epochMSecs(dateTime) / 1000;
    // The cast turns a negative count into a huge one, so a single comparison catches times before
    // the epoch as well as those past 32 bits.
    if (quint64(secs) >= Q_UINT64_C(0xFFFFFFFF))
        return 4294967295.0;
    return double(secs);
}

QVector<double> secondsOf(QVector<QDateTime> const &dateTimes)
{
    QVector<double> seconds;
    seconds.reserve(dateTimes.size());
    for (QDateTime const &dateTime : dateTimes)
        seconds.append(secondsOf(dateTime));
    return seconds;
}

QVector<int> invalidPositions(QVector<QDateTime> const &dateTimes)
{
    QVector<int> positions;
    for (int i = 0; i < dateTimes.size(); ++i) {
        if (!dateTimes.at(i).isValid())
            positions.append(i);
    }
    return positions;
}

namespace {

// Logging only: the chunk is left as it is. Equal neighbours count as ascending.
bool reportBadData(QString const &prefix, QVector<QDateTime> const &dateTimes,
                   QVector<double> const &seconds)
{
    bool ascending = true;
    for (int i = 0; i + 1 < seconds.size(); ++i) {
        if (seconds.at(i) > seconds.at(i + 1)) {
            ascending = false;
            qDebug().noquote() << prefix + QLatin1String("Bad data @") << seconds.at(i) << seconds.at(i + 1);
            qDebug().noquote() << prefix + QLatin1String("Bad data @") << dateTimes.at(i) << dateTimes.at(i + 1);
        }
    }
    return ascending;
}

} // namespace

bool reportBadData(QVector<QDateTime> const &dateTimes, QVector<double> const &seconds)
{
    return reportBadData(QString(), dateTimes, seconds);
}

bool reportBadData(char const *context, QVector<QDateTime> const &dateTimes,
                   QVector<double> const &seconds)
{
    return reportBadData(QLatin1String(context) + QLatin1String(" - "), dateTimes, seconds);
}

// Needs i + 1 to be a valid position, which holds for the positions decreasingPairs() returns.
void reportDiscontinuity(QVector<QDateTime> const &dateTimes, QVector<double> const &seconds,
                         int valueCount, int i)
{
    qDebug() << "Discontinuity @" << seconds.at(i) << seconds.at(i + 1);
    qDebug() << "Discontinuity @" << dateTimes.at(i) << dateTimes.at(i + 1);
    qDebug() << dateTimes.size() << seconds.size() << valueCount;
}

bool isAscending(QVector<double> const &seconds)
{
    return std::is_sorted(seconds.cbegin(), seconds.cend());
}

namespace {

// The first position at or after from whose second is not below value, or the size when there is
// none.
int lowerBound(QVector<double> const &s, int from, double value)
{
    return int(std::lower_bound(s.cbegin() + from, s.cend(), value) - s.cbegin());
}

// The first position whose second is above value, so equal seconds lie before it.
int upperBound(QVector<double> const &s, int from, double value)
{
    return int(std::upper_bound(s.cbegin() + from, s.cend(), value) - s.cbegin());
}

} // namespace

// The chunk must not be empty, since its first and last seconds are read unchecked. The cases are
// tried in order and the later ones rely on the earlier having failed. The examples below use a
// cache of 10, 20, 30, 40.
MergePlan plan(QVector<double> const &cache, QVector<double> const &chunk, bool ascending)
{
    if (cache.isEmpty())
        return MergePlan::whole();
    int const n = cache.size();
    double const cf = cache.first();
    double const ct = cache.last();
    double const nf = chunk.first();
    double const nt = chunk.last();

    // A chunk from 20 to 30 gives head 1 and tail 3, keeping 10 and 40; one from 22 to 25 gives 2
    // and 2, removing nothing.
    if (nf >= cf && nt < ct) {
        // Inside: replace the samples from the first one at or after nf up to
        // the last one at or before nt; in a gap that run is empty and the
        // chunk goes in between.
        int p = 0;
        if (ascending) {
            p = lowerBound(cache, 0, nf);
        } else {
            while (p < n && cache.at(p) < nf)
                ++p;
        }
        // Reached when the chunk's first second lies beyond the cache although its last does not,
        // so the chunk itself is out of order; it is appended.
        if (p >= n)
            return {MergePlan::Splice, n, n};
        // Starting at p keeps tail from falling below head, even when nt is below nf.
        int q = p;
        if (ascending) {
            q = upperBound(cache, p, nt);
        } else {
            while (q < n && cache.at(q) <= nt)
                ++q;
        }
        return {MergePlan::Splice, p, q};
    }
    if (nf <= cf && nt >= ct)
        return MergePlan::whole();
    if (nf > ct)
        return {MergePlan::Splice, n, n};
    if (nt < cf)
        return {MergePlan::Splice, 0, 0};
    // A chunk from 30 to 50 gives head 2: 10 and 20 stay, and the cached 30 gives way to the
    // fetched one.
    if (nf <= ct && ct <= nt) {
        // Keep up to the last sample before nf, searched from the end.
        int head = 0;
        if (ascending) {
            head = lowerBound(cache, 0, nf);
        } else {
            head = n;
            while (head > 0 && !(cache.at(head - 1) < nf))
                --head;
        }
        return {MergePlan::Splice, head, n};
    }
    // The mirror case: a chunk from 5 to 20 gives tail 2, so 30 and 40 stay behind it.
    if (nf <= cf && cf <= nt) {
        int tail = 0;
        if (ascending) {
            tail = upperBound(cache, 0, nt);
        } else {
            while (tail < n && !(cache.at(tail) > nt))
                ++tail;
        }
        return {MergePlan::Splice, 0, tail};
    }
    return {};
}

QVector<int> decreasingPairs(QVector<double> const &seconds, MergePlan const &plan,
                             int chunkCount, bool cacheWasAscending)
{
    QVector<int> pairs;
    int first = 0;
    int last = seconds.size() - 2;
    if (cacheWasAscending) {
        if (plan.kind == MergePlan::Unchanged)
            return pairs;
        if (plan.kind == MergePlan::Splice) {
            // The range runs from the join before the chunk to the join after it. With head 2 and
            // three chunk samples, pairs 1 to 4 are checked; the clamps drop a join that does not
            // exist at either end of the cache.
            first = std::max(0, plan.head - 1);
            last = std::min(last, plan.head + chunkCount - 1);
        }
    }
    for (int i = first; i <= last; ++i) {
        if (seconds.at(i) > seconds.at(i + 1))
            pairs.append(i);
    }
    return pairs;
}

void widenSpan(QDateTime &from, QDateTime &till, QVector<QDateTime> const &dateTimes)
{
    if (dateTimes.isEmpty())
        return;
    if (!from.isValid() || from > dateTimes.first())
        from = dateTimes.first();
    if (!till.isValid() || till < dateTimes.last())
        till = dateTimes.last();
}

bool range(QVector<QDateTime> const &dateTimes, QVector<double> const &seconds, bool ascending,
           QDateTime const &spanFrom, QDateTime const &spanTill, QDateTime const &from,
           QDateTime const &till, bool neighbours, int *start, int *end)
{
    if (dateTimes.isEmpty() || !spanFrom.isValid() || !spanTill.isValid() || !from.isValid()
        || !till.isValid())
        return false;
    int const n = dateTimes.size();
    if (dateTimes.last() < from || till < dateTimes.first())
        return false;

    int s = 0;
    // The start is searched in whole seconds: with from at 10.9 s, a sample at 10.2 s still counts
    // as inside.
    if (dateTimes.first() < from) {
        double const fromSeconds = secondsOf(from);
        if (ascending) {
            s = lowerBound(seconds, 0, fromSeconds);
        } else {
            while (s < n && seconds.at(s) < fromSeconds)
                ++s;
        }
        if (s >= n)
            return false;
    }

    int e = s;
    // The first candidate already lies after till, so the range falls into a gap between samples.
    bool const empty = till < dateTimes.at(s);
    if (!empty) {
        if (till < dateTimes.last()) {
            double const tillSeconds = secondsOf(till);
            if (ascending) {
                // upperBound() gives the position after the last match, hence the step back; the
                // maximum keeps the end from dropping below the start.
                e = std::max(s, upperBound(seconds, s, tillSeconds) - 1);
            } else {
                while (e + 1 < n && seconds.at(e + 1) <= tillSeconds)
                    ++e;
            }
        } else {
            e = n - 1;
        }
    }

    // For samples 10, 20, 30, the range 15 to 25 finds position 1 and widens to 0 to 2. Without
    // neighbours, the range 12 to 15 ends with start 1 and end 0, the empty run.
    if (neighbours) {
        s = std::max(0, s - 1);
        e = std::min(n - 1, e + 1);
    } else if (empty) {
        e = s - 1;
    }
    *start = s;
    *end = e;
    return true;
}

int count(QVector<double> const &seconds, double lower, double upper, bool ascending)
{
    // Seconds 10, 20, 30 with bounds 15 and 30 give 3 - 1 = 2. Reversed bounds can make the
    // difference negative, which counts as 0.
    if (ascending)
        return std::max(0, upperBound(seconds, 0, upper) - lowerBound(seconds, 0, lower));
    int result = 0;
    for (double const s : seconds) {
        if (s > upper)
            break;
        if (s >= lower)
            ++result;
    }
    return result;
}

} // namespace DataMerge
