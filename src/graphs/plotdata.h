#pragma once

#include <QRectF>
#include <QVector>

#include <qwt_series_data.h>

// Sample store of a curve: the full series as given, and a drawn copy that is
// cut to the visible x range and thinned to the plot's width. Each bucket of
// consecutive samples is drawn as its lowest and its highest sample, so no
// spike is lost. The x values must be ascending.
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
    double yValueAt(double x);

    QVector<double> m_xDataUnfiltered;
    QVector<double> m_yDataUnfiltered;
    QVector<double> m_xData;
    QVector<double> m_yData;
    double m_pixelsPerBucket = 0.0;
    int m_index = -1;

private:
    void appendBucket(int from, int to);

    // The unfiltered series never changes, and Qwt asks for the bounding
    // rectangle on every replot of an auto-scaled plot.
    mutable bool m_boundingRectValid = false;
    mutable QRectF m_boundingRect;
};
