#include "plotdata.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <limits>

using Doubles = QVector<double>;
Q_DECLARE_METATYPE(Doubles)

namespace {

Doubles range(double from, int count, double step = 1.0)
{
    Doubles values;
    for (int i = 0; i < count; ++i)
        values.append(from + i * step);
    return values;
}

double const notANumber = std::numeric_limits<double>::quiet_NaN();
double const infinity = std::numeric_limits<double>::infinity();

// The x positions drawn for the cut from..to in buckets of per samples by a
// plain scan: first lowest and first highest number of each bucket, in x order.
Doubles plainScan(Doubles const &y, int from, int to, int per)
{
    Doubles expected;
    for (int start = from; start < to; start += per) {
        int const end = qMin(start + per, to);
        int lowest = -1, highest = -1;
        for (int i = start; i < end; ++i) {
            if (std::isnan(y[i]))
                continue;
            if (lowest < 0 || y[i] < y[lowest])
                lowest = i;
            if (highest < 0 || y[i] > y[highest])
                highest = i;
        }
        if (lowest >= 0)
            expected << double(qMin(lowest, highest)) << double(qMax(lowest, highest));
    }
    return expected;
}

// The whole thinning by its rule, reading every sample: the cut with one
// neighbour each side, buckets of per samples and a short one of what is
// left, and in each the first lowest and first highest number, in x order
// (where both lie at one x, the highest first); a bucket that holds only
// +inf or only -inf draws that sample twice, one without numbers nothing.
void thinnedByScan(Doubles const &x, Doubles const &y, double lower, double upper, double width,
                   double pixelsPerBucket, Doubles *outX, Doubles *outY)
{
    outX->clear();
    outY->clear();
    int const n = x.size();
    int from = 0;
    while (from < n && x[from] < lower)
        ++from;
    int to = from;
    if (from < n) {
        while (to < n && x[to] <= upper)
            ++to;
        if (to < n)
            ++to;
        if (from > 0)
            --from;
    }
    int const m = to - from;
    double const buckets = width / pixelsPerBucket;
    if (!(buckets > 0.0) || m <= 0)
        return;
    int const per = int(qMin(double(m), std::floor(m / buckets)));
    if (per <= 0) {
        *outX = x.mid(from, m);
        *outY = y.mid(from, m);
        return;
    }
    for (int start = from; start < to; start += per) {
        int const end = qMin(start + per, to);
        int lowest = -1, highest = -1;
        for (int i = start; i < end; ++i) {
            if (y[i] < (lowest < 0 ? infinity : y[lowest]))
                lowest = i;
            if (y[i] > (highest < 0 ? -infinity : y[highest]))
                highest = i;
        }
        if (lowest < 0 && highest < 0)
            continue;
        if (lowest < 0)
            lowest = highest;
        if (highest < 0)
            highest = lowest;
        int const first = x[highest] > x[lowest] ? lowest : highest;
        int const second = first == lowest ? highest : lowest;
        *outX << x[first] << x[second];
        *outY << y[first] << y[second];
    }
}

// Equal element by element, NaN matching NaN: a cut drawn unchanged keeps
// its gaps.
bool identical(Doubles const &a, Doubles const &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i]))))
            return false;
    return true;
}

} // namespace

class TestPlotData : public QObject
{
    Q_OBJECT

private slots:
    void cut_data();
    void cut();
    void cutMatchesLinearScan();
    void buckets_data();
    void buckets();
    void leftoverBucketReachesTheEnd();
    void longBucketsMatchAPlainScan();
    void longBucketsWithRepeatedTimes();
    void longBucketsWithInfinities();
    void summaryMatchesAScanOfEverySample_data();
    void summaryMatchesAScanOfEverySample();
    void summaryTakesUnderATenthOfTheSamples();
    void zeroBucketWidthLeavesDataAlone();
    void heldVectorsKeepTheirValues();
    void yValueAt_data();
    void yValueAt();
    void yValueAtSearchesBothWays();
    void boundingRect_data();
    void boundingRect();
};

// The cut keeps the neighbour on each side; few samples are drawn unchanged.
void TestPlotData::cut_data()
{
    QTest::addColumn<Doubles>("x");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<Doubles>("expected");

    QTest::newRow("ten inside with both neighbours")
        << range(-1, 12) << 0.0 << 9.0 << range(-1, 12);
    QTest::newRow("range between two samples") << range(0, 10) << 3.2 << 3.8 << Doubles{3, 4};
    QTest::newRow("bounds on samples") << range(0, 10) << 3.0 << 5.0 << Doubles{2, 3, 4, 5, 6};
    QTest::newRow("range starts before the first") << range(0, 10) << -5.0 << 2.0 << Doubles{0, 1, 2, 3};
    QTest::newRow("range ends after the last") << range(0, 10) << 7.5 << 50.0 << Doubles{7, 8, 9};
    QTest::newRow("all samples left of the range") << range(0, 10) << 20.0 << 30.0 << Doubles{};
    QTest::newRow("all samples right of the range") << range(0, 10) << -10.0 << -5.0 << Doubles{0};
    QTest::newRow("empty series") << Doubles{} << 0.0 << 1.0 << Doubles{};
    QTest::newRow("duplicate x at the lower bound")
        << Doubles{0, 1, 2, 2, 2, 3, 4} << 2.0 << 2.5 << Doubles{1, 2, 2, 2, 3};
    QTest::newRow("reversed range keeps the two around lower")
        << range(0, 10) << 5.5 << 2.0 << Doubles{5, 6};
}

void TestPlotData::cut()
{
    QFETCH(Doubles, x);
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(Doubles, expected);

    PlotData data(x, x, 0.5);
    data.filter(lower, upper, 600.0);
    QCOMPARE(data.xData(), expected);
    QCOMPARE(data.yData(), expected);
    QCOMPARE(int(data.size()), expected.size());
}

// The cut is found by binary search; a plain scan of the rule must agree,
// duplicates of x included.
void TestPlotData::cutMatchesLinearScan()
{
    QRandomGenerator random(42);
    for (int round = 0; round < 200; ++round) {
        Doubles x;
        double value = 0.0;
        int const n = random.bounded(60);
        for (int i = 0; i < n; ++i) {
            value += random.bounded(3);
            x.append(value);
        }
        double const lower = random.bounded(70.0) - 5.0;
        double const upper = lower + random.bounded(40.0);

        Doubles expected;
        int i = 0;
        while (i < n && x[i] < lower)
            ++i;
        if (i < n) {
            if (i > 0)
                expected.append(x[i - 1]);
            while (i < n && x[i] <= upper)
                expected.append(x[i++]);
            if (i < n)
                expected.append(x[i]);
        }

        PlotData data(x, x, 0.5);
        data.filter(lower, upper, 1.0e6);
        QCOMPARE(data.xData(), expected);
    }
}

// Each bucket adds its lowest and its highest sample in x order.
void TestPlotData::buckets_data()
{
    QTest::addColumn<Doubles>("y");
    QTest::addColumn<double>("width");
    QTest::addColumn<Doubles>("expectedX");
    QTest::addColumn<Doubles>("expectedY");

    // 8 samples, 2 buckets of 4 (width 2 at 1 pixel per bucket).
    QTest::newRow("low before high")
        << Doubles{5, 1, 3, 9, 2, 2, 8, 4} << 2.0 << Doubles{1, 3, 4, 6} << Doubles{1, 9, 2, 8};
    QTest::newRow("high before low")
        << Doubles{9, 1, 3, 5, 8, 8, 0, 4} << 2.0 << Doubles{0, 1, 4, 6} << Doubles{9, 1, 8, 0};
    QTest::newRow("first of equal lows and highs wins")
        << Doubles{3, 1, 7, 1, 7, 3, 3, 3} << 2.0 << Doubles{1, 2, 4, 5} << Doubles{1, 7, 7, 3};
    QTest::newRow("flat bucket adds its first sample twice")
        << Doubles{4, 4, 4, 4, 1, 2, 3, 4} << 2.0 << Doubles{0, 0, 4, 7} << Doubles{4, 4, 1, 4};
    QTest::newRow("NaN bucket draws nothing")
        << Doubles{notANumber, notANumber, notANumber, notANumber, 1, 2, 3, 4} << 2.0 << Doubles{4, 7} << Doubles{1, 4};
    QTest::newRow("NaN among numbers is skipped")
        << Doubles{notANumber, 6, notANumber, 2, 1, 2, 3, 4} << 2.0 << Doubles{1, 3, 4, 7} << Doubles{6, 2, 1, 4};
    QTest::newRow("values beyond 1e307")
        << Doubles{2e307, 3e307, 4e307, 5e307, -2e307, -3e307, -4e307, -5e307} << 2.0
        << Doubles{0, 3, 4, 7} << Doubles{2e307, 5e307, -2e307, -5e307};
    QTest::newRow("fewer samples than buckets are drawn unchanged")
        << Doubles{5, 1, 3, 9} << 8.0 << Doubles{0, 1, 2, 3} << Doubles{5, 1, 3, 9};
    QTest::newRow("zero width draws nothing") << Doubles{5, 1, 3, 9} << 0.0 << Doubles{} << Doubles{};
    QTest::newRow("width that is not a number draws nothing")
        << Doubles{5, 1, 3, 9} << notANumber << Doubles{} << Doubles{};
    QTest::newRow("a tiny width makes one bucket")
        << Doubles{5, 1, 3, 9} << 1.0e-300 << Doubles{1, 3} << Doubles{1, 9};
}

void TestPlotData::buckets()
{
    QFETCH(Doubles, y);
    QFETCH(double, width);
    QFETCH(Doubles, expectedX);
    QFETCH(Doubles, expectedY);

    PlotData data(range(0, y.size()), y, 1.0);
    data.filter(0.0, y.size() - 1, width);
    QCOMPARE(data.xData(), expectedX);
    QCOMPARE(data.yData().size(), expectedY.size());
    for (int i = 0; i < expectedY.size(); ++i)
        QCOMPARE(data.yData().at(i), expectedY.at(i));
}

// 10,001 samples at 1000 buckets: 1000 buckets of 10 and a short last bucket
// with the newest sample, so the line reaches the right edge.
void TestPlotData::leftoverBucketReachesTheEnd()
{
    Doubles x = range(0, 10001);
    Doubles y(10001, 1.0);
    y[10000] = 50.0;
    PlotData data(x, y, 1.0);
    data.filter(0.0, 10000.0, 1000.0);
    QCOMPARE(data.xData().size(), 2002);
    QCOMPARE(data.xData().last(), 10000.0);
    QCOMPARE(data.yData().last(), 50.0);

    // A longer leftover keeps its own extremes.
    x = range(0, 10007);
    y = Doubles(10007, 1.0);
    y[10002] = -7.0;
    y[10005] = 9.0;
    PlotData longer(x, y, 1.0);
    longer.filter(0.0, 10006.0, 1000.0);
    QCOMPARE(longer.xData().size(), 2002);
    QCOMPARE(longer.xData().mid(2000), (Doubles{10002, 10005}));
    QCOMPARE(longer.yData().mid(2000), (Doubles{-7, 9}));

    // A live series: the sample after the visible range is drawn too.
    PlotData live(range(0, 100001), range(0, 100001), 0.5);
    live.filter(0.0, 99999.5, 600.0);
    QCOMPARE(live.xData().last(), 100000.0);
    QVERIFY(live.xData().size() < 2500);
}

// Long buckets are read through block extremes; the plain rule over every
// sample must give the same points, with NaN values and ties in the data.
void TestPlotData::longBucketsMatchAPlainScan()
{
    QRandomGenerator random(7);
    int const n = 20000;
    Doubles const x = range(0, n);
    Doubles y(n);
    for (int i = 0; i < n; ++i) {
        int const r = random.bounded(100);
        y[i] = r < 3 ? notANumber : double(random.bounded(40));
    }
    for (int i = 5000; i < 5400; ++i)
        y[i] = notANumber;

    PlotData data(x, y, 1.0);
    for (int round = 0; round < 60; ++round) {
        double const lower = random.bounded(n / 2);
        double const upper = lower + random.bounded(n / 2);
        int const from = qMax(0, int(lower) - 1);
        int const to = qMin(n, int(upper) + 2);
        int const m = to - from;
        double const width = 1 + random.bounded(qMax(1, m / 70));
        data.filter(lower, upper, width);

        int const per = int(std::floor(m / width));
        QVERIFY(per > 0);
        Doubles expectedX;
        for (int start = from; start < to; start += per) {
            int const end = qMin(start + per, to);
            int lowest = -1, highest = -1;
            for (int i = start; i < end; ++i) {
                if (std::isnan(y[i]))
                    continue;
                if (lowest < 0 || y[i] < y[lowest])
                    lowest = i;
                if (highest < 0 || y[i] > y[highest])
                    highest = i;
            }
            if (lowest < 0)
                continue;
            expectedX << double(qMin(lowest, highest)) << double(qMax(lowest, highest));
        }
        QCOMPARE(data.xData(), expectedX);
        for (int i = 0; i < expectedX.size(); ++i)
            QCOMPARE(data.yData().at(i), y[int(expectedX[i])]);
    }
}

// Samples that share a time: a bucket whose extremes lie at one x draws the
// highest first, also where the extremes come from block summaries.
void TestPlotData::longBucketsWithRepeatedTimes()
{
    QRandomGenerator random(11);
    int const n = 30000;
    Doubles x(n), y(n);
    for (int i = 0; i < n; ++i) {
        x[i] = std::floor(i / 5.0);
        y[i] = double(random.bounded(1000)) - 500.0;
    }
    // A bucket whose lowest and highest samples share the time 400.
    for (int i = 2000; i < 2005; ++i)
        y[i] = i == 2001 ? -5000.0 : i == 2003 ? 5000.0 : 0.0;

    PlotData data(x, y, 1.0);
    for (int round = 0; round < 40; ++round) {
        double const lower = round == 0 ? 0.0 : double(random.bounded(n / 10));
        double const upper = round == 0 ? x.last() : lower + 500 + random.bounded(n / 10);

        // The cut by the rule, then buckets of at least two blocks' length.
        int from = 0;
        while (from < n && x[from] < lower)
            ++from;
        from = qMax(0, from - 1);
        int to = from + 1;
        while (to < n && x[to] <= upper)
            ++to;
        to = qMin(n, to + 1);
        int const m = to - from;
        int const width = 1 + random.bounded(m / 100);
        int const per = m / width;
        QVERIFY(per >= 64);
        data.filter(lower, upper, width);

        Doubles expectedX, expectedY;
        for (int start = from; start < to; start += per) {
            int const end = qMin(start + per, to);
            int lowest = start, highest = start;
            for (int i = start; i < end; ++i) {
                if (y[i] < y[lowest])
                    lowest = i;
                if (y[i] > y[highest])
                    highest = i;
            }
            int const first = x[highest] > x[lowest] ? lowest : highest;
            int const second = first == lowest ? highest : lowest;
            expectedX << x[first] << x[second];
            expectedY << y[first] << y[second];
        }
        QCOMPARE(data.xData(), expectedX);
        QCOMPARE(data.yData(), expectedY);
    }

    data.filter(0.0, x.last(), 100.0);
    int const at = data.xData().indexOf(400.0);
    QVERIFY(at >= 0);
    QCOMPARE(data.yData().at(at), 5000.0);
    QCOMPARE(data.yData().at(at + 1), -5000.0);
}

// Infinite values are numbers to the thinning: +inf is a bucket's highest,
// -inf its lowest, and a bucket of only one of them draws its first sample
// twice, also where the extremes come from block summaries.
void TestPlotData::longBucketsWithInfinities()
{
    QRandomGenerator random(5);
    int const n = 40000;
    Doubles const x = range(0, n);
    Doubles y(n);
    for (int i = 0; i < n; ++i) {
        int const r = random.bounded(200);
        y[i] = r == 0 ? infinity : r == 1 ? -infinity : r == 2 ? notANumber : double(random.bounded(50));
    }
    // Runs longer than a bucket of only +inf, only -inf, and of both.
    for (int i = 8000; i < 9000; ++i)
        y[i] = infinity;
    for (int i = 12000; i < 13000; ++i)
        y[i] = -infinity;
    for (int i = 20000; i < 21000; ++i)
        y[i] = i % 3 == 0 ? notANumber : (i % 2 ? infinity : -infinity);

    PlotData data(x, y, 1.0);
    for (int round = 0; round < 40; ++round) {
        double const lower = round == 0 ? 0.0 : random.bounded(n / 2);
        double const upper = round == 0 ? n - 1.0 : lower + 2000 + random.bounded(n / 2);
        int const from = qMax(0, int(lower) - 1);
        int const to = qMin(n, int(upper) + 2);
        int const m = to - from;
        double const width = 1 + random.bounded(qMax(1, m / 200));
        data.filter(lower, upper, width);

        int const per = int(std::floor(m / width));
        QVERIFY(per >= 100);
        Doubles const expectedX = plainScan(y, from, to, per);
        QCOMPARE(data.xData(), expectedX);
        for (int i = 0; i < expectedX.size(); ++i)
            QCOMPARE(data.yData().at(i), y[int(expectedX[i])]);
    }
}

void TestPlotData::summaryMatchesAScanOfEverySample_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("samples");
    QTest::newRow("random walk") << "walk" << 300000;
    QTest::newRow("few levels, ties everywhere") << "ties" << 70000;
    QTest::newRow("gaps of NaN, single and long") << "gaps" << 200000;
    QTest::newRow("infinities and NaN") << "infinities" << 120000;
    QTest::newRow("repeated times") << "times" << 150000;
    QTest::newRow("a block short of a level") << "walk" << 32 * 4 * 4 - 1;
}

// Thinning reads block summaries of several coarseness; over random views
// and widths (buckets from one sample to thousands, edges anywhere in a
// block) it must draw exactly what a scan of every sample gives.
void TestPlotData::summaryMatchesAScanOfEverySample()
{
    QFETCH(QString, kind);
    QFETCH(int, samples);
    QRandomGenerator random(quint32(qHash(kind) ^ uint(samples)));
    int const n = samples;
    Doubles x(n), y(n);
    double walk = 0.0;
    for (int i = 0; i < n; ++i) {
        x[i] = kind == QLatin1String("times") ? std::floor(i / 3.0) : 1000.0 + i * 60.0;
        walk += random.generateDouble() - 0.5;
        y[i] = walk;
        if (kind == QLatin1String("ties"))
            y[i] = double(random.bounded(4));
        if (kind == QLatin1String("gaps") && random.bounded(50) == 0)
            y[i] = notANumber;
        if (kind == QLatin1String("infinities")) {
            int const r = random.bounded(300);
            y[i] = r == 0 ? infinity : r == 1 ? -infinity : r == 2 ? notANumber : y[i];
        }
    }
    if (kind == QLatin1String("gaps")) {
        for (int i = 1000; i < 9000; ++i)
            y[i] = notANumber;
        for (int i = n - 5000; i < n; ++i)
            y[i] = notANumber;
    }
    if (kind == QLatin1String("infinities")) {
        for (int i = 20000; i < 26000; ++i)
            y[i] = infinity;
        for (int i = 40000; i < 41000; ++i)
            y[i] = -infinity;
    }

    PlotData data(x, y, 0.5);
    Doubles expectedX, expectedY;
    auto check = [&](double lower, double upper, double width) {
        data.filter(lower, upper, width);
        thinnedByScan(x, y, lower, upper, width, 0.5, &expectedX, &expectedY);
        QVERIFY2(identical(data.xData(), expectedX) && identical(data.yData(), expectedY),
                 qPrintable(QStringLiteral("view %1..%2, width %3, %4 points drawn, %5 by the scan")
                                .arg(lower, 0, 'g', 17).arg(upper, 0, 'g', 17).arg(width)
                                .arg(data.xData().size()).arg(expectedX.size())));
    };
    double const first = x.first();
    double const last = x.last();
    // The whole series, and one sample of view more or less, at the widths
    // of a plot.
    for (double width : {1200.0, 1199.0, 600.0, 37.0, 1.0})
        for (double shift : {0.0, 60.0, -60.0, 30.0})
            check(first + shift, last + shift, width);
    // Random views: some a few samples wide, most wide enough for long
    // buckets; widths from a single sample per bucket to a few buckets.
    for (int round = 0; round < 300; ++round) {
        double const span = (last - first) * (round % 3 == 0 ? random.generateDouble() * 0.01 : random.generateDouble());
        double const lower = first - 100.0 + random.generateDouble() * (last - first - span + 200.0);
        double const width = round % 5 == 0 ? 1.0 + random.bounded(8) : 1.0 + random.bounded(3000);
        check(lower, lower + span, width);
    }
    // Views whose cut begins or ends at a block's edge and a sample beside it.
    for (int edge : {31, 32, 33, 127, 128, 129, 511, 512, 2047, 2048, 2049}) {
        if (edge + 2 >= n)
            continue;
        check(x[edge], last, 1.0 + random.bounded(100));
        check(first, x[n - edge], 1.0 + random.bounded(100));
        check(x[edge], x[n - edge], 3.0);
    }
    // Buckets of one, two and a block's number of samples.
    int const m = n;
    for (double per : {1.0, 2.0, 31.0, 32.0, 63.0, 64.0, 65.0, 128.0, 129.0})
        check(first, last, 0.5 * m / per);

    // A chunk merged after the end: the page's new store over the longer
    // series thins as the scan does, and so does the old one still.
    Doubles longerX = x, longerY = y;
    for (int i = 0; i < 5000; ++i) {
        longerX << (kind == QLatin1String("times") ? x.last() + 1 + i / 3 : x.last() + 60.0 * (i + 1));
        longerY << double(random.bounded(100)) - 50.0;
    }
    PlotData longer(longerX, longerY, 0.5);
    for (int round = 0; round < 40; ++round) {
        double const lower = first + random.generateDouble() * (longerX.last() - first);
        double const width = 1.0 + random.bounded(1500);
        longer.filter(lower, longerX.last(), width);
        thinnedByScan(longerX, longerY, lower, longerX.last(), width, 0.5, &expectedX, &expectedY);
        QVERIFY(identical(longer.xData(), expectedX));
        QVERIFY(identical(longer.yData(), expectedY));
    }
    check(first, last, 1200.0);
}

// The summaries of a long series stay small beside its samples.
void TestPlotData::summaryTakesUnderATenthOfTheSamples()
{
    for (int n : {1000000, 1000000 + 32 * 4 * 4 * 4 - 1, 70000}) {
        Doubles const x = range(0, n);
        PlotData data(x, x, 0.5);
        QCOMPARE(data.summaryBytes(), qint64(0));
        data.filter(0.0, n - 1.0, 100.0);
        qint64 const samples = qint64(n) * 2 * qint64(sizeof(double));
        QVERIFY2(data.summaryBytes() > 0, "the thinning of long buckets builds its summaries");
        QVERIFY2(data.summaryBytes() * 10 < samples,
                 qPrintable(QStringLiteral("%1 bytes of summaries for %2 of samples").arg(data.summaryBytes()).arg(samples)));
    }
}

void TestPlotData::zeroBucketWidthLeavesDataAlone()
{
    Doubles const x = range(0, 1000);
    PlotData data(x, x, 0.0);
    data.filter(10.0, 20.0, 5.0);
    QCOMPARE(data.xData(), x);
    data.filter(2000.0, 3000.0, 0.0);
    QCOMPARE(data.size(), size_t(1000));
}

// The drawn vectors are rewritten in place at each thinning: copies that a
// caller holds, and the series the store was made from, keep their values.
void TestPlotData::heldVectorsKeepTheirValues()
{
    int const n = 50000;
    Doubles const x = range(0, n);
    Doubles y(n);
    for (int i = 0; i < n; ++i)
        y[i] = std::sin(i * 0.01) * 100.0 + (i % 7);
    Doubles const xSnapshot = x;
    Doubles const ySnapshot = y;

    PlotData data(x, y, 0.5);
    // A view and width with many buckets, one with few, then many again.
    struct View
    {
        double lower, upper, width;
    };
    View const views[] = {{0.0, n - 1.0, 800.0}, {10000.0, 12000.0, 50.0},
                          {100.0, n - 100.0, 1200.0}, {3.0, 9.0, 100.0}};
    for (View const &view : views) {
        data.filter(view.lower, view.upper, view.width);
        PlotData fresh(x, y, 0.5);
        fresh.filter(view.lower, view.upper, view.width);
        QCOMPARE(data.xData(), fresh.xData());
        QCOMPARE(data.yData(), fresh.yData());
        Doubles const heldX = data.xData();
        Doubles const heldY = data.yData();
        Doubles const heldXCopy(heldX.constBegin(), heldX.constEnd());
        Doubles const heldYCopy(heldY.constBegin(), heldY.constEnd());
        data.filter(20000.0, 20100.0, 30.0);
        QCOMPARE(heldX, heldXCopy);
        QCOMPARE(heldY, heldYCopy);
        data.filter(view.lower, view.upper, view.width);
        QCOMPARE(data.xData(), heldXCopy);
    }
    QCOMPARE(data.xDataUnfiltered(), xSnapshot);
    QCOMPARE(data.yDataUnfiltered(), ySnapshot);
    QCOMPARE(x, xSnapshot);
    QCOMPARE(y, ySnapshot);
}

void TestPlotData::yValueAt_data()
{
    QTest::addColumn<Doubles>("x");
    QTest::addColumn<Doubles>("y");
    QTest::addColumn<double>("at");
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("expected");

    Doubles const x{0, 10, 20, 30};
    Doubles const y{1, 3, -1, 5};
    QTest::newRow("empty store") << Doubles{} << Doubles{} << 5.0 << -1 << 0.0;
    QTest::newRow("left of the first") << x << y << -4.0 << -1 << 1.0;
    QTest::newRow("right of the last") << x << y << 99.0 << -1 << 5.0;
    QTest::newRow("interpolated") << x << y << 15.0 << -1 << 1.0;
    QTest::newRow("interpolated near the end") << x << y << 27.5 << -1 << 3.5;
    QTest::newRow("exactly at an inner sample") << x << y << 20.0 << -1 << -1.0;
    QTest::newRow("one sample") << Doubles{4} << Doubles{7} << 4.0 << -1 << 7.0;
    QTest::newRow("zero-width segment") << Doubles{0, 5, 5, 10} << Doubles{0, 2, 2, 4} << 5.0 << 1 << 2.0;
    QTest::newRow("zero-width step") << Doubles{0, 5, 5, 10} << Doubles{0, 2, 8, 4} << 5.0 << 1 << 2.0;
}

void TestPlotData::yValueAt()
{
    QFETCH(Doubles, x);
    QFETCH(Doubles, y);
    QFETCH(double, at);
    QFETCH(int, index);
    QFETCH(double, expected);

    PlotData data(x, y, 0.0);
    data.m_index = index;
    double const value = data.yValueAt(at);
    QVERIFY(std::isfinite(value));
    QCOMPARE(value, expected);
}

// The search starts where the last one ended; moving left must find the same
// values as a search from the start.
void TestPlotData::yValueAtSearchesBothWays()
{
    Doubles x, y;
    for (int i = 0; i < 200; ++i) {
        x.append(i * 2.0);
        y.append(std::sin(i * 0.1) * 10.0);
    }
    PlotData moving(x, y, 0.0);
    for (double at = 398.0; at >= 0.0; at -= 3.7) {
        PlotData fresh(x, y, 0.0);
        QCOMPARE(moving.yValueAt(at), fresh.yValueAt(at));
    }
    QCOMPARE(moving.yValueAt(395.0), PlotData(x, y, 0.0).yValueAt(395.0));

    // An index left over from a larger drawn copy is caught after a filter.
    PlotData thinned(range(0, 10000), range(0, 10000), 1.0);
    QCOMPARE(thinned.yValueAt(9990.5), 9990.5);
    thinned.filter(0.0, 100.0, 10.0);
    QCOMPARE(thinned.yValueAt(20.0), 20.0);
}

void TestPlotData::boundingRect_data()
{
    QTest::addColumn<Doubles>("x");
    QTest::addColumn<Doubles>("y");
    QTest::addColumn<QRectF>("expected");

    QTest::newRow("empty is Qwt's invalid rectangle") << Doubles{} << Doubles{} << QRectF(1, 1, -2, -2);
    QTest::newRow("whole series") << Doubles{1, 2, 4} << Doubles{3, -1, 7} << QRectF(1, -1, 3, 8);
    QTest::newRow("shorter y decides") << Doubles{1, 2, 4, 100} << Doubles{3, -1, 7}
                                       << QRectF(1, -1, 3, 8);
    // Values that are not numbers are gaps, as in the thinning.
    QTest::newRow("NaN values are passed over")
        << Doubles{1, 2, 4, 5} << Doubles{notANumber, 3, notANumber, -1} << QRectF(1, -1, 4, 4);
    QTest::newRow("no number at all is Qwt's invalid rectangle")
        << Doubles{1, 2} << Doubles{notANumber, notANumber} << QRectF(1, 1, -2, -2);
}

void TestPlotData::boundingRect()
{
    QFETCH(Doubles, x);
    QFETCH(Doubles, y);
    QFETCH(QRectF, expected);

    PlotData data(x, y, 1.0);
    QCOMPARE(data.boundingRect(), expected);
    // The drawn cut does not change it: autoscaling follows the whole series.
    data.filter(1.5, 2.5, 100.0);
    QCOMPARE(data.boundingRect(), expected);
}

QTEST_GUILESS_MAIN(TestPlotData)
#include "test_plotdata.moc"
