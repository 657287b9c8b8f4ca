#include "plotdata.h"

#include <QtNumeric>

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

PlotData::PlotData(QVector<double> x, QVector<double> y, double pixelsPerBucket)
    : m_xDataUnfiltered(x)
    , m_yDataUnfiltered(y)
    , m_xData(x)
    , m_yData(y)
    , m_pixelsPerBucket(pixelsPerBucket)
{
}

PlotData::~PlotData() = default;

size_t PlotData::size() const
{
    return size_t(qMin(m_xData.size(), m_yData.size()));
}

QPointF PlotData::sample(size_t i) const
{
    return QPointF(m_xData.at(int(i)), m_yData.at(int(i)));
}

QRectF PlotData::boundingRect() const
{
    if (m_boundingRectValid)
        return m_boundingRect;

    // Values that are not numbers are gaps, as in the thinning: they neither
    // widen nor poison the extremes.
    int const n = qMin(m_xDataUnfiltered.size(), m_yDataUnfiltered.size());
    double const *x = m_xDataUnfiltered.constData();
    double const *y = m_yDataUnfiltered.constData();
    double minX = qInf(), maxX = -qInf(), minY = qInf(), maxY = -qInf();
    for (int i = 0; i < n; ++i) {
        if (x[i] < minX)
            minX = x[i];
        if (x[i] > maxX)
            maxX = x[i];
        if (y[i] < minY)
            minY = y[i];
        if (y[i] > maxY)
            maxY = y[i];
    }
    if (minX <= maxX && minY <= maxY)
        m_boundingRect = QRectF(minX, minY, maxX - minX, maxY - minY);
    else
        m_boundingRect = QRectF(1.0, 1.0, -2.0, -2.0);
    m_boundingRectValid = true;
    return m_boundingRect;
}

void PlotData::filter(double lower, double upper, double width)
{
    if (m_pixelsPerBucket == 0.0)
        return;
    m_filtered = true;

    int const n = qMin(m_xDataUnfiltered.size(), m_yDataUnfiltered.size());
    double const *xBegin = m_xDataUnfiltered.constData();
    double const *xEnd = xBegin + n;

    // The cut: the sample before the range, every sample inside it and the
    // sample after it, found by binary search on the ascending x values.
    int const firstInside = int(std::lower_bound(xBegin, xEnd, lower) - xBegin);
    int from = n;
    int to = n;
    if (firstInside < n) {
        from = firstInside > 0 ? firstInside - 1 : 0;
        int const firstAbove = int(std::upper_bound(xBegin, xEnd, upper) - xBegin);
        int const stop = qMax(firstAbove, firstInside);
        to = stop < n ? stop + 1 : n;
    }

    int const m = to - from;
    double const buckets = width / m_pixelsPerBucket;
    // A plot without width (or a width that is not a number) draws nothing.
    if (!(buckets > 0.0) || m <= 0) {
        empty(m_xData);
        empty(m_yData);
        return;
    }

    double const perValue = std::floor(double(m) / buckets);
    int const per = perValue >= m ? m : int(perValue);
    if (per <= 0) {
        m_xData = m_xDataUnfiltered.mid(from, m);
        m_yData = m_yDataUnfiltered.mid(from, m);
        return;
    }

    if (per >= 2 * BlockSize && m_levels.isEmpty())
        buildLevels();

    // The samples after the last full bucket form a short bucket of their
    // own, so the newest samples are drawn too.
    int const full = m / per;
    double *outX = reuse(m_xData, 2 * (full + 1));
    double *outY = reuse(m_yData, 2 * (full + 1));
    int count = 0;
    for (int j = 0; j < full; ++j)
        count += writeBucket(from + j * per, from + j * per + per, outX + count, outY + count);
    if (from + full * per < to)
        count += writeBucket(from + full * per, to, outX + count, outY + count);
    m_xData.resize(count);
    m_yData.resize(count);
}

// The drawn vectors are rewritten at every change of view: one that nobody
// else holds keeps its storage, so that thinning allocates nothing; a shared
// one is left to its holders and replaced.
void PlotData::empty(QVector<double> &v)
{
    if (v.isDetached())
        v.resize(0);
    else
        v = QVector<double>();
}

double *PlotData::reuse(QVector<double> &v, int size)
{
    if (v.isDetached())
        v.resize(size);
    else
        v = QVector<double>(size);
    return v.data();
}

// Seeded with infinities and compared strictly, so that among equal values
// the first one stays and NaN (which compares false) is passed over. A side
// that no sample beat holds its seed: finish() sets it to the other side's
// first sample, which is the same as seeding both with the first number.
void PlotData::takeSamples(Extremes &e, int from, int to) const
{
    double const *x = m_xDataUnfiltered.constData();
    double const *y = m_yDataUnfiltered.constData();
    double low = e.low;
    double high = e.high;
    int lowest = -1;
    int highest = -1;
    for (int i = from; i < to; ++i) {
        double const v = y[i];
        bool const lower = v < low;
        bool const higher = v > high;
        low = lower ? v : low;
        lowest = lower ? i : lowest;
        high = higher ? v : high;
        highest = higher ? i : highest;
    }
    if (lowest >= 0) {
        e.low = low;
        e.xLow = x[lowest];
    }
    if (highest >= 0) {
        e.high = high;
        e.xHigh = x[highest];
    }
}

// The blocks' extremes lie far apart in memory: a mispredicted branch on
// their values would discard the reads already under way, so the choice is
// made with masks.
void PlotData::takeExtremes(Extremes &e, Extremes const *block, int count)
{
#if defined(__SSE2__)
    __m128d low = _mm_load_sd(&e.low);
    __m128d high = _mm_load_sd(&e.high);
    __m128d xLow = _mm_load_sd(&e.xLow);
    __m128d xHigh = _mm_load_sd(&e.xHigh);
    for (Extremes const *end = block + count; block != end; ++block) {
        __m128d const blockLow = _mm_load_sd(&block->low);
        __m128d const blockHigh = _mm_load_sd(&block->high);
        __m128d const lower = _mm_cmplt_sd(blockLow, low);
        __m128d const higher = _mm_cmpgt_sd(blockHigh, high);
        low = _mm_or_pd(_mm_and_pd(lower, blockLow), _mm_andnot_pd(lower, low));
        xLow = _mm_or_pd(_mm_and_pd(lower, _mm_load_sd(&block->xLow)), _mm_andnot_pd(lower, xLow));
        high = _mm_or_pd(_mm_and_pd(higher, blockHigh), _mm_andnot_pd(higher, high));
        xHigh = _mm_or_pd(_mm_and_pd(higher, _mm_load_sd(&block->xHigh)), _mm_andnot_pd(higher, xHigh));
    }
    _mm_store_sd(&e.low, low);
    _mm_store_sd(&e.high, high);
    _mm_store_sd(&e.xLow, xLow);
    _mm_store_sd(&e.xHigh, xHigh);
#else
    double low = e.low;
    double high = e.high;
    double xLow = e.xLow;
    double xHigh = e.xHigh;
    for (Extremes const *end = block + count; block != end; ++block) {
        bool const lower = block->low < low;
        bool const higher = block->high > high;
        low = lower ? block->low : low;
        xLow = lower ? block->xLow : xLow;
        high = higher ? block->high : high;
        xHigh = higher ? block->xHigh : xHigh;
    }
    e.low = low;
    e.high = high;
    e.xLow = xLow;
    e.xHigh = xHigh;
#endif
}

bool PlotData::finish(Extremes &e)
{
    double const inf = std::numeric_limits<double>::infinity();
    bool const lowSeen = e.low != inf;
    bool const highSeen = e.high != -inf;
    if (!lowSeen && !highSeen)
        return false;
    if (!lowSeen) {
        e.low = e.high;
        e.xLow = e.xHigh;
    } else if (!highSeen) {
        e.high = e.low;
        e.xHigh = e.xLow;
    }
    return true;
}

void PlotData::buildLevels()
{
    int const n = qMin(m_xDataUnfiltered.size(), m_yDataUnfiltered.size());
    QVector<Extremes> blocks(n / BlockSize);
    for (int b = 0; b < blocks.size(); ++b)
        takeSamples(blocks[b], b * BlockSize, (b + 1) * BlockSize);
    m_levels.append(blocks);
    while (m_levels.last().size() >= 2 * LevelFactor) {
        QVector<Extremes> const &below = m_levels.last();
        QVector<Extremes> above(below.size() / LevelFactor);
        for (int b = 0; b < above.size(); ++b)
            takeExtremes(above[b], below.constData() + b * LevelFactor, LevelFactor);
        m_levels.append(above);
    }
}

qint64 PlotData::summaryBytes() const
{
    qint64 bytes = 0;
    for (QVector<Extremes> const &level : m_levels)
        bytes += qint64(level.size()) * qint64(sizeof(Extremes));
    return bytes;
}

// Blocks are taken in x order, so that the strict comparisons keep the first
// of equal extremes as a scan of the samples would: the blocks left of the
// coarsest aligned run going up the levels, that run, then the blocks right
// of it going down.
void PlotData::takeBlocks(Extremes &e, int first, int last) const
{
    struct Run
    {
        int level, first, last;
    };
    Run right[32];
    int rights = 0;
    int level = 0;
    while (first < last) {
        QVector<Extremes> const &blocks = m_levels.at(level);
        bool const top = level + 1 >= m_levels.size();
        int const up = (first + LevelFactor - 1) / LevelFactor * LevelFactor;
        int const down = last / LevelFactor * LevelFactor;
        if (top || up >= down) {
            takeExtremes(e, blocks.constData() + first, last - first);
            break;
        }
        takeExtremes(e, blocks.constData() + first, up - first);
        right[rights++] = Run{level, down, last};
        first = up / LevelFactor;
        last = down / LevelFactor;
        ++level;
    }
    while (rights > 0) {
        Run const &run = right[--rights];
        takeExtremes(e, m_levels.at(run.level).constData() + run.first, run.last - run.first);
    }
}

int PlotData::writeBucket(int from, int to, double *outX, double *outY) const
{
    Extremes e;
    if (to - from < 2 * BlockSize) {
        takeSamples(e, from, to);
    } else {
        int const first = (from + BlockSize - 1) / BlockSize;
        int const last = to / BlockSize;
        takeSamples(e, from, first * BlockSize);
        takeBlocks(e, first, last);
        takeSamples(e, last * BlockSize, to);
    }
    if (!finish(e))
        return 0;

    bool const lowFirst = e.xHigh > e.xLow;
    outX[0] = lowFirst ? e.xLow : e.xHigh;
    outY[0] = lowFirst ? e.low : e.high;
    outX[1] = lowFirst ? e.xHigh : e.xLow;
    outY[1] = lowFirst ? e.high : e.low;
    return 2;
}

double PlotData::yValueAt(double x)
{
    if (m_xData.isEmpty() || m_yData.isEmpty())
        return 0.0;

    int const n = qMin(m_xData.size(), m_yData.size());
    double const *xs = m_xData.constData();
    double const *ys = m_yData.constData();
    if (x <= xs[0])
        return ys[0];
    if (x >= xs[n - 1])
        return ys[n - 1];

    // A segment of zero width (the pair of a flat bucket) has one value.
    auto interpolate = [&](int i, int j) {
        double const dx = xs[j] - xs[i];
        if (dx == 0.0)
            return ys[i];
        return ys[i] + (ys[j] - ys[i]) / dx * (x - xs[i]);
    };

    int const start = (m_index >= 0 && m_index < n) ? m_index : 0;
    if (x >= xs[start]) {
        for (int i = start; i <= n - 2; ++i) {
            if (xs[i] <= x && x <= xs[i + 1]) {
                m_index = i;
                return interpolate(i, i + 1);
            }
        }
        return 0.0;
    }

    if (start == 0)
        return 0.0;
    for (int i = start; i >= 1; --i) {
        if (xs[i - 1] <= x && x <= xs[i]) {
            m_index = i;
            return interpolate(i, i - 1);
        }
    }
    return 0.0;
}
