#pragma once

#include "dashboarditem.h"

#include <QList>
#include <QString>
#include <QVariant>

class DashboardItemGraphCurve;
class NavBarItem;
class Plot;
class PlotCurve;
class PlotWidget;
class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QKeyEvent;
class QwtSymbol;

// The graph tile of a dashboard: a plot widget with a checkable legend under
// the tile's header, the graph's settings and its curves. Each curve is a
// stored description and a drawn plot curve, kept at the same position of
// m_curves and m_plotCurves and ordered by the descriptions' Id.
class DashboardItemGraph : public DashboardItem
{
    Q_OBJECT

public:
    DashboardItemGraph(int id, QWidget *parent);
    ~DashboardItemGraph() override;

    void setGridEnabled(bool enabled);
    void setYAxisLeftTitle(QString title);
    void setYAxisLeftAutoscale(bool autoscale);
    void setYAxisLeftMinimum(double minimum);
    void setYAxisLeftMaximum(double maximum);
    void setYAxisLeftLogarithmic(bool logarithmic);
    void setYAxisRightTitle(QString title);
    void setYAxisRightAutoscale(bool autoscale);
    void setYAxisRightMinimum(double minimum);
    void setYAxisRightMaximum(double maximum);
    void setYAxisRightLogarithmic(bool logarithmic);
    void setDayNightEnabled(bool enabled);
    void updateDayNight();
    void setLocked(bool locked) override;

    DashboardItemGraphCurve *addCurve(DashboardItemGraphCurve *curve);
    bool curveExists(int id) const;
    DashboardItemGraphCurve *curveWithId(int id);
    bool hasCurveOnLeftYAxis() const;
    bool hasCurveOnRightYAxis() const;
    bool swapCurves(int i, int j);
    void removeCurve(int i);
    void removeCurveWithId(int id);
    DashboardItemGraphCurve *curve(int i);
    PlotCurve *plotCurve(int i);
    int curveCount() const { return m_curves.count(); }
    void clearCurves();

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;

    Plot *plot() const;

    // The style rules of a curve, shared with the graph settings dialog.
    static QString legendTitle(DashboardItemGraphCurve const *curve);
    static void applyYAxis(PlotCurve *plotCurve, DashboardItemGraphCurve const *curve);
    static void applyPen(PlotCurve *plotCurve, int width, QColor const &color);
    // A symbol of the given type (1..9), colour and size; null for type 0.
    static QwtSymbol *createSymbol(int type, QColor const &color, int size);
    static void applyBrush(PlotCurve *plotCurve, bool fill, QColor const &color);
    static void applyStyle(PlotCurve *plotCurve, DashboardItemGraphCurve const *curve);
    // Shows each Y axis exactly when some curve is on it.
    void updateYAxes();

    bool GridEnabled;
    QString YAxisLeftTitle;
    bool YAxisLeftAutoscale;
    double YAxisLeftMinimum;
    double YAxisLeftMaximum;
    bool YAxisLeftLogarithmic;
    QString YAxisRightTitle;
    bool YAxisRightAutoscale;
    double YAxisRightMinimum;
    double YAxisRightMaximum;
    bool YAxisRightLogarithmic;
    bool DayNightEnabled;
    double DayNightLatitude;
    double DayNightLongitude;
    QString DayNightTimeZone;

    PlotWidget *m_plotWidget;
    QList<DashboardItemGraphCurve *> m_curves;
    QList<PlotCurve *> m_plotCurves;

public slots:
    void setDayNightLatitude(double value);
    void setDayNightLongitude(double value);
    void setDayNightTimeZone(QString timeZone);
    // The place whose nights are shaded: latitude, longitude, time zone.
    void setDayNightPlace(double latitude, double longitude, QString const &timeZone);

signals:
    void navBarItemDropped(NavBarItem *item);
    void valueInspectorMoved();
    void regionMarked();
    void keyEvent(QKeyEvent *event);
    void graphModified();
    void graphReplot(DashboardItemGraph *graph);
    void curveSettingsTriggered(DashboardItemGraph *graph, PlotCurve *curve);
    void curveRemoveTriggered(DashboardItemGraph *graph, PlotCurve *curve);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private slots:
    void navBarItemDroppedOnPlot(NavBarItem *item);
    void legendChecked(QVariant const &itemInfo, bool on, int index);
    void curveSettingsTriggeredOnPlot(PlotCurve *curve);
    void curveRemoveTriggeredOnPlot(PlotCurve *curve);
    void curveSwitchYAxisTriggered(PlotCurve *curve);
    void curveLineTriggered(PlotCurve *curve);
    void curveSymbolTriggered(PlotCurve *curve);
    void curveFillTriggered(PlotCurve *curve);

private:
    bool onCanvas(QPoint const &position) const;
    void reattachCurves();
    // The description at the plot curve's position, or null.
    DashboardItemGraphCurve *curveOf(PlotCurve *plotCurve);
};
