/*
 * Gives the analytics tests a handle on a running MainWindow: they read and change its state
 * through references and pointers, and start its handlers by direct calls. Nothing is copied, so a
 * value assigned through a returned reference is at once the window's own. Such an assignment runs
 * no handler by itself; a test follows it with a call such as update() or timeUpdate() when it
 * wants the window to react. Input is simulated by calling the event filter or emitting signals,
 * so no real mouse, keyboard or timer wait is involved.
 */
#pragma once

#include "mainwindow.h"
#include "mainwindow_analyticsstate.h"
#include "navbar.h"
#include "navbargroup.h"
#include "navbaritem.h"
#include "plot.h"
#include "plotcurve.h"
#include "plotmoveablemarker.h"
#include "plotwidget.h"

#include <QKeyEvent>
#include <QNetworkAccessManager>
#include <QMouseEvent>

// What the analytics tests look at and drive inside the main window.
class AnalyticsTestAccess
{
public:
    // Stores a reference, so the window must outlive this object. The analytics accessors go
    // through m_analytics unchecked, so it must exist before they are called.
    explicit AnalyticsTestAccess(MainWindow &window) : w(window) {}
    MainWindow &w;

    // Works through the conversion of MainWindow to Ui::MainWindow, which gives access to the
    // widgets of the form.
    Ui::MainWindow &ui() { return w; }
    NavBar *navBar() { return w.m_navBar; }
    NavBarGroup *group() { return w.m_navBarAnalyticsGroup; }
    NavBarItem *serverItem() { return w.m_analytics->m_analyticsServerNavBarItem; }
    NavBarItem *databaseItem() { return w.m_analytics->m_analyticsDatabaseNavBarItem; }
    NavBarItem *apiItem() { return w.m_analytics->m_analyticsApiNavBarItem; }
    NavBarItem *clicksItem() { return w.m_analytics->m_analyticsClicksNavBarItem; }
    SettingsDialog *store() { return w.m_settingsDialog; }
    QNetworkAccessManager *manager() { return w.m_networkAccessManager; }

    QTimer &updateTimer() { return w.m_analytics->m_analyticsUpdateTimer; }
    QTimer &liveTimer() { return w.m_analytics->m_analyticsLiveTimer; }
    // tick() invokes this timer's timeout by name through the meta-object system, because QTimer's
    // signal cannot be emitted directly from outside. The slots run without the timer having to be
    // active or its interval having to pass.
    QTimer &clicksTimer() { return w.m_analytics->m_analyticsClicksTimer; }
    AnalyticsClickCounter &counter() { return w.m_analytics->m_analyticsClicksCounter; }

    Log &serverLog() { return w.m_analytics->m_analyticsServerLog; }
    LogModelSortFilterProxy &serverLogProxy() { return w.m_analytics->m_analyticsServerLogModelSortFilterProxy; }
    AnalyticsApi &api() { return w.m_analytics->m_analyticsApi; }
    AnalyticsApiSortFilterProxyModel &apiProxy() { return w.m_analytics->m_analyticsApiSortFilterProxyModel; }
    AnalyticsDatabase &database() { return w.m_analytics->m_analyticsDatabase; }
    AnalyticsDatabaseSortFilterProxyModel &databaseProxy()
    {
        return w.m_analytics->m_analyticsDatabaseSortFilterProxyModel;
    }
    AnalyticsClicks &clicks() { return w.m_analytics->m_analyticsClicks; }
    AnalyticsClicksSortFilterProxyModel &clicksProxy() { return w.m_analytics->m_analyticsClicksSortFilterProxyModel; }
    QStringList &apiKeys() { return w.m_analytics->m_analyticsApiSelectedKeys; }
    QStringList &clicksUsers() { return w.m_analytics->m_analyticsClicksSelectedUsers; }
    int &databaseDevice() { return w.m_analytics->m_analyticsDatabaseSelectedDevice; }

    PlotWidget *databasePlot() { return w.m_analytics->m_analyticsDatabasePlotWidget; }
    PlotWidget *apiPlot() { return w.m_analytics->m_analyticsApiPlotWidget; }
    PlotWidget *clicksPlot() { return w.m_analytics->m_analyticsClicksPlotWidget; }
    PlotCurve *databaseTotalCurve() { return w.m_analytics->m_analyticsDatabaseTotalCurve; }
    PlotCurve *databaseDeviceTotalCurve() { return w.m_analytics->m_analyticsDatabaseDeviceTotalCurve; }
    PlotCurve *apiCountCurve() { return w.m_analytics->m_analyticsApiCountCurve; }
    PlotCurve *apiAvgCurve() { return w.m_analytics->m_analyticsApiAvgCurve; }
    PlotCurve *clicksCurve() { return w.m_analytics->m_analyticsClicksCurve; }

    // These time accessors write the range, its history and the live flag directly, bypassing the
    // controls that normally set them.
    QDateTime &from() { return w.m_timeControlsFromDateTime; }
    QDateTime &till() { return w.m_timeControlsTillDateTime; }
    QDateTime &current() { return w.m_timeControlsCurrentDateTime; }
    bool &live() { return w.m_timeControlsLive; }
    QVector<QDateTime> &fromHistory() { return w.m_timeControlsFromDateTimeHistory; }
    QVector<QDateTime> &tillHistory() { return w.m_timeControlsTillDateTimeHistory; }

    // Hands a reply body straight to the window's reader, so a test can supply server answers
    // without any network traffic.
    bool read(QByteArray const &body) { return w.readReplyBody(body); }
    void update() { w.analyticsUpdate(); }
    void apiUpdateGui() { w.analyticsApiUpdateGui(); }
    void clicksUpdateGui() { w.analyticsClicksUpdateGui(); }
    void idsRequest() { w.analyticsApiIdsRequest(); }
    void liveUpdate() { w.analyticsLiveUpdate(); }
    void setupLoaded() { w.setupSettingsLoaded(); }
    void liveClicked(bool on) { w.timeControlsLiveClicked(on); }
    void timeUpdate() { w.timeControlsUpdate(); }
    QNetworkReply *send() { return w.analyticsClicksSend(); }
    // The upload clock's minute is up.
    void tick() { QMetaObject::invokeMethod(&w.m_analytics->m_analyticsClicksTimer, "timeout"); }
    void switchAccount() { w.authenticationAccountActivated(0); }
    void logOut() { w.authenticationLogOut(); }
    // Passes a plain left press at (1, 1) to the window's event filter as if receiver had got it.
    // The receiver itself never sees the event, and the filter's verdict is dropped.
    void press(QObject *receiver)
    {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        w.eventFilter(receiver, &event);
    }
    // Picks the handler by comparing pointers and calls it directly. Anything other than the
    // database or API plot, null included, counts as the clicks plot.
    void regionMarked(PlotWidget *plot)
    {
        if (plot == w.m_analytics->m_analyticsDatabasePlotWidget)
            w.analyticsDatabasePlotWidgetRegionMarked();
        else if (plot == w.m_analytics->m_analyticsApiPlotWidget)
            w.analyticsApiPlotWidgetRegionMarked();
        else
            w.analyticsClicksPlotWidgetRegionMarked();
    }
    void key(PlotWidget *plot, int key)
    {
        // Lives on the stack, so whatever is connected to keyEvent must use it during the emit and
        // not keep the pointer.
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        emit plot->keyEvent(&event);
    }
    // Announces a move without making one: the marker stays where it is, so a test that needs
    // another position must set it first.
    void inspectorMoved(PlotWidget *plot) { emit plot->m_plot->m_marker->moved(); }
};
