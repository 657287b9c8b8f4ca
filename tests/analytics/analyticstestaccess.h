#pragma once

#include "mainwindow.h"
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
    explicit AnalyticsTestAccess(MainWindow &window) : w(window) {}
    MainWindow &w;

    Ui::MainWindow &ui() { return w; }
    NavBar *navBar() { return w.m_navBar; }
    NavBarGroup *group() { return w.m_navBarAnalyticsGroup; }
    NavBarItem *serverItem() { return w.m_analyticsServerItem; }
    NavBarItem *databaseItem() { return w.m_analyticsDatabaseItem; }
    NavBarItem *apiItem() { return w.m_analyticsApiItem; }
    NavBarItem *clicksItem() { return w.m_analyticsClicksItem; }
    SettingsDialog *store() { return w.m_settingsDialog; }
    QNetworkAccessManager *manager() { return w.m_networkAccessManager; }

    QTimer &updateTimer() { return w.m_analyticsUpdateTimer; }
    QTimer &liveTimer() { return w.m_analyticsLiveTimer; }
    QTimer &clicksTimer() { return w.m_analyticsClicksTimer; }
    AnalyticsClickCounter &counter() { return w.m_analyticsClicksCounter; }

    Log &serverLog() { return w.m_serverLog; }
    LogModelSortFilterProxy &serverLogProxy() { return w.m_serverLogProxy; }
    AnalyticsApi &api() { return w.m_analyticsApi; }
    AnalyticsApiSortFilterProxyModel &apiProxy() { return w.m_analyticsApiProxy; }
    AnalyticsDatabase &database() { return w.m_analyticsDatabase; }
    AnalyticsDatabaseSortFilterProxyModel &databaseProxy() { return w.m_analyticsDatabaseProxy; }
    AnalyticsClicks &clicks() { return w.m_analyticsClicks; }
    AnalyticsClicksSortFilterProxyModel &clicksProxy() { return w.m_analyticsClicksProxy; }
    QStringList &apiKeys() { return w.m_analyticsApiSelectedKeys; }
    QStringList &clicksUsers() { return w.m_analyticsClicksSelectedUsers; }
    int &databaseDevice() { return w.m_analyticsDatabaseSelectedDevice; }

    PlotWidget *databasePlot() { return w.m_analyticsDatabasePlot; }
    PlotWidget *apiPlot() { return w.m_analyticsApiPlot; }
    PlotWidget *clicksPlot() { return w.m_analyticsClicksPlot; }
    PlotCurve *databaseTotalCurve() { return w.m_analyticsDatabaseTotalCurve; }
    PlotCurve *databaseDeviceTotalCurve() { return w.m_analyticsDatabaseDeviceTotalCurve; }
    PlotCurve *apiCountCurve() { return w.m_analyticsApiCountCurve; }
    PlotCurve *apiAvgCurve() { return w.m_analyticsApiAvgCurve; }
    PlotCurve *clicksCurve() { return w.m_analyticsClicksCurve; }

    QDateTime &from() { return w.m_timeControlsFromDateTime; }
    QDateTime &till() { return w.m_timeControlsTillDateTime; }
    QDateTime &current() { return w.m_timeControlsCurrentDateTime; }
    bool &live() { return w.m_timeControlsLive; }
    QVector<QDateTime> &fromHistory() { return w.m_timeControlsFromDateTimeHistory; }
    QVector<QDateTime> &tillHistory() { return w.m_timeControlsTillDateTimeHistory; }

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
    void tick() { QMetaObject::invokeMethod(&w.m_analyticsClicksTimer, "timeout"); }
    void switchAccount() { w.authenticationAccountActivated(0); }
    void logOut() { w.authenticationLogOut(); }
    void press(QObject *receiver)
    {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        w.eventFilter(receiver, &event);
    }
    void regionMarked(PlotWidget *plot)
    {
        if (plot == w.m_analyticsDatabasePlot)
            w.analyticsDatabasePlotWidgetRegionMarked();
        else if (plot == w.m_analyticsApiPlot)
            w.analyticsApiPlotWidgetRegionMarked();
        else
            w.analyticsClicksPlotWidgetRegionMarked();
    }
    void key(PlotWidget *plot, int key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        emit plot->keyEvent(&event);
    }
    void inspectorMoved(PlotWidget *plot) { emit plot->m_plot->m_marker->moved(); }
};
