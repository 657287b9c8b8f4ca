#pragma once

#include <QRectF>
#include <QVector>

#include <qwt_series_data.h>

#include <limits>

// Sample store of a curve: the full series as given, and a drawn copy that is
// cut to the visible x range and thinned to the plot's width. Each bucket of
// consecutive samples is drawn as its lowest and its highest sample, so no
// spike is lost. The x values must be ascending, and the unfiltered series
// stays as constructed: pages make a new store for new data.
class PlotData : public QwtPointSeriesData
{
public:
    PlotData(QVector<double> x, QVector<double> y, double pixelsPerBucket);
    ~PlotData() override;

    size_t size() const override;
    QPointF sample(size_t i) const override;
    QRectF boundingRect() const override;

    double x(int i) const { return m_xData.at(i); }
    double y(int i) const { return m_yData.at(i); }

    QVector<double> const &xData() const { return m_xData; }
    QVector<double> const &yData() const { return m_yData; }
    QVector<double> const &xDataUnfiltered() const { return m_xDataUnfiltered; }
    QVector<double> const &yDataUnfiltered() const { return m_yDataUnfiltered; }

    double pixelsPerBucket() const { return m_pixelsPerBucket; }

    void filter(double lower, double upper, double width);
    // False until the first filter: the drawn copy still holds every sample.
    bool filtered() const { return m_filtered; }
    // Bytes held by the block summaries of the series (none before a filter
    // that needs them), to weigh them against the samples' own.
    qint64 summaryBytes() const;
    double yValueAt(double x);
    // yValueAt has no sample to read: its 0 is no value at all.
    bool hasValues() const { return !m_xData.isEmpty() && !m_yData.isEmpty(); }

    QVector<double> m_xDataUnfiltered;
    QVector<double> m_yDataUnfiltered;
    QVector<double> m_xData;
    QVector<double> m_yData;
    double m_pixelsPerBucket = 0.0;
    int m_index = -1;

private:
    // Extremes of a run of samples, first occurrences, with their x
    // positions, so that merging blocks and writing a bucket read no samples:
    // on long series those reads miss the cache. A side that no sample beat
    // keeps its infinite seed (only a lower value replaces +inf, only a
    // higher one -inf); no index is kept, so that a block takes 32 bytes.
    struct Extremes
    {
        double low = std::numeric_limits<double>::infinity();
        double high = -std::numeric_limits<double>::infinity();
        double xLow = 0.0;
        double xHigh = 0.0;
    };
    // Level 0 sums up blocks of BlockSize samples, each level above it
    // LevelFactor blocks of the level below: 32 bytes per 32 samples and a
    // third of that again for the levels above, under a tenth of the 16
    // bytes per sample of the series.
    static int const BlockSize = 32;
    static int const LevelFactor = 4;

    // Rewriting a drawn vector keeps its storage unless others hold it too.
    static void empty(QVector<double> &v);
    static double *reuse(QVector<double> &v, int size);
    // Writes the bucket's points at out (two at most); returns their number.
    int writeBucket(int from, int to, double *outX, double *outY) const;
    void takeSamples(Extremes &e, int from, int to) const;
    // Level-0 blocks first..last-1, through the coarsest blocks that fit.
    void takeBlocks(Extremes &e, int first, int last) const;
    static void takeExtremes(Extremes &e, Extremes const *block, int count);
    // False for a run without numbers; otherwise fills a side no sample beat.
    static bool finish(Extremes &e);
    void buildLevels();

    // The extremes of each level's blocks, built by the first filter that
    // needs them, so that thinning a range reads a few blocks per bucket
    // edge instead of every sample or every block in between: zooming,
    // scrolling and resizing a long series cost in proportion to the
    // buckets drawn.
    QVector<QVector<Extremes>> m_levels;

    // The unfiltered series never changes, and Qwt asks for the bounding
    // rectangle on every replot of an auto-scaled plot.
    bool m_filtered = false;
    mutable bool m_boundingRectValid = false;
    mutable QRectF m_boundingRect;
};
