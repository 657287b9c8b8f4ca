#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QVariant>

#include <qwt_plot.h>

class PlotCurve;
class PlotData;
class PlotMoveableMarker;
class PlotSelector;
class PlotTracker;
class PlotZoomer;
class QwtPlotGrid;
class QwtPlotItem;
class QwtPlotZoneItem;
class QTimeZone;
class Sunrise;

// The plotting surface of every graph: a Qwt plot with a coordinate read-out,
// two linked zoomers, an interval selector, a grid and a value-inspector line.
// It thins every curve to the visible range and the plot's width, writes the
// inspected values into the legend and shades the nights of a place.
class Plot : public QwtPlot
{
    Q_OBJECT

public:
    explicit Plot(QWidget *parent = nullptr);
    ~Plot() override;

    void setDayNight(bool on, double latitude, double longitude, QString timeZone);
    void clear();
    // Cuts and thins a store to the shown x range and the plot's width.
    void thin(PlotData *data) const;
    // Thins a store that no change of view has thinned yet (one set for an
    // unchanged period: the axis sent no signal) before the canvas is drawn.
    void drawCanvas(QPainter *painter) override;

    // The night band that begins on a date of the place, from its sunset to
    // the next sunrise, as seconds since 1970 UTC; false when the date has no
    // night.
    bool nightBand(QDate const &date, qint64 &start, qint64 &end) const;

    PlotTracker *m_tracker = nullptr;
    PlotZoomer *m_zoomer = nullptr;
    PlotZoomer *m_zoomerRight = nullptr;
    PlotSelector *m_selector = nullptr;
    QwtPlotGrid *m_grid = nullptr;
    PlotMoveableMarker *m_marker = nullptr;
    bool m_valueOnNewLine = true;
    Sunrise *m_sunrise = nullptr;
    QDateTime m_dayNightFrom;
    QDateTime m_dayNightTill;
    QList<QwtPlotZoneItem *> m_dayNightZones;
    QList<QDate> m_dayNightDates;

signals:
    void curveContextMenuRequested(QPoint point, PlotCurve *curve);
    void curveTriggered(PlotCurve *curve, bool visible);

public slots:
    void replot() override;
    void legendChecked(QVariant const &itemInfo, bool on);
    void showCurve(QwtPlotItem *item, bool flag);
    void curveContextMenuRequested(QPoint const &point);
    void valueInspectorToggled(bool flag);
    void valueInspectorUpdate();
    void dayNightUpdate();

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void filterData();

private:
    QString titleCutBack(QString title) const;
    bool markerAttached() const;
    // The zone of the shaded place; the range bounds and the night bands
    // are taken on its clock.
    QTimeZone dayNightZone() const;
};
