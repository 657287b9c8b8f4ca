/*
 * Declares a QWidget that combines a plot, a tool bar and context menus, and passes user requests
 * to the page as signals. Tool bar entries are pairs of a QAction and a QToolButton, and several
 * of them have an on/off flag with a matching enable method. The curve signals carry a PlotCurve
 * pointer, while the private slots of the same names take no argument, so m_curveContextMenuCurve
 * is where a curve can be kept between opening a menu and choosing an entry.
 */
#pragma once

#include <QDate>
#include <QDateTime>
#include <QPoint>
#include <QSize>
#include <QWidget>

#include <functional>

#include <qwt_plot.h>

class NavBarItem;
class Plot;
class PlotCurve;
class QAction;
class QMenu;
class QToolButton;

// The graph widget that pages place: a plot with a narrow tool bar on its
// left, zoom and select modes, axis setters, plot and curve context menus and
// a drop target for navigation items.
class PlotWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PlotWidget(QWidget *parent = nullptr);
    ~PlotWidget() override;

    void enableToolBar(bool flag);
    void enableProperties(bool flag);
    void enableValueInspector(bool flag);
    void enableZoom(bool flag);
    void enableSelect(bool flag);
    void enableCustomOne(bool flag);
    void setContextMenu(QMenu *menu);
    void setToolBarIconSize(QSize size);

    void setAxisLinear(QwtPlot::Axis axis);
    void setAxisLogarithmic(QwtPlot::Axis axis);
    void setAxisDate(QwtPlot::Axis axis, QDate date, double value);
    void setAxisDateTime(QwtPlot::Axis axis, QDateTime dateTime, double value);

    Plot *m_plot = nullptr;
    QWidget *m_toolBar = nullptr;
    QAction *m_propertiesAction = nullptr;
    QToolButton *m_propertiesButton = nullptr;
    QAction *m_valueInspectorAction = nullptr;
    QToolButton *m_valueInspectorButton = nullptr;
    QAction *m_zoomAction = nullptr;
    QToolButton *m_zoomButton = nullptr;
    QAction *m_selectAction = nullptr;
    QToolButton *m_selectButton = nullptr;
    QAction *m_zoomOutAction = nullptr;
    QToolButton *m_zoomOutButton = nullptr;
    QAction *m_zoomOutFullAction = nullptr;
    QToolButton *m_zoomOutFullButton = nullptr;
    QAction *m_customOneAction = nullptr;
    QToolButton *m_customOneButton = nullptr;
    // These are the starting states: tool bar, properties, zoom, select and the plot menu are on,
    // while the value inspector, the custom entry and the curve menu are off.
    bool m_toolBarEnabled = true;
    bool m_propertiesEnabled = true;
    bool m_valueInspectorEnabled = false;
    bool m_zoomEnabled = true;
    bool m_selectEnabled = true;
    bool m_customOneEnabled = false;
    bool m_contextMenuEnabled = true;
    QMenu *m_contextMenu = nullptr;
    QMenu *m_customContextMenu = nullptr;
    QMenu *m_curveContextMenu = nullptr;
    bool m_curveContextMenuEnabled = false;
    bool m_curveContextMenuExtended = false;
    // A raw pointer does not turn null when its curve is deleted, so it must not be used after the
    // curve is gone.
    PlotCurve *m_curveContextMenuCurve = nullptr;
    QAction *m_curveSettingsAction = nullptr;
    QAction *m_curveRemoveAction = nullptr;
    QAction *m_curveSwitchYAxisAction = nullptr;
    QAction *m_curveLineAction = nullptr;
    QAction *m_curveSymbolAction = nullptr;
    QAction *m_curveFillAction = nullptr;

    // Runs a built menu at a global position; tests replace it to look at
    // the menu without a modal loop.
    std::function<void(QMenu *, QPoint)> m_menuRunner;

signals:
    void propertiesTriggered();
    void valueInspectorToggled();
    void navBarItemDropped(NavBarItem *item);
    // This name and the five below are shared with private slots that take no argument, so a
    // pointer-to-member connection has to pick the overload with qOverload.
    void curvePropertiesTriggered(PlotCurve *curve);
    void curveRemoveTriggered(PlotCurve *curve);
    void curveSwitchYAxisTriggered(PlotCurve *curve);
    void curveLineTriggered(PlotCurve *curve);
    void curveSymbolTriggered(PlotCurve *curve);
    void curveFillTriggered(PlotCurve *curve);
    // The event lives only while it is being delivered, so a receiver needs a direct connection.
    void keyEvent(QKeyEvent *event);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Qt sends a drop only to a widget that has accepted the drag, so what is refused here does
    // not reach dropEvent().
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // The drag's source; tests stand in for the platform's drag manager.
    virtual QObject *dropSource(QDropEvent *event) const;

private slots:
    void zoomTriggered(bool flag);
    void selectTriggered(bool flag);
    void zoomOutTriggered(bool flag);
    void zoomOutFullTriggered(bool flag);
    void contextMenuRequested(QPoint const &point);
    void curveContextMenuRequested(QPoint point, PlotCurve *plotCurve);
    void curvePropertiesTriggered();
    void curveRemoveTriggered();
    void curveSwitchYAxisTriggered();
    void curveLineTriggered();
    void curveSymbolTriggered();
    void curveFillTriggered();

private:
    QToolButton *addToolButton(QAction *action);
    void applyModes();
    void runMenu(QMenu *menu, QPoint globalPosition);
    PlotCurve *takeCurveContextMenuCurve();
};
