#pragma once

#include "analyticsapi.h"
#include "analyticsclickcounter.h"
#include "analyticsclicks.h"
#include "analyticsdatabase.h"
#include "log.h"
#include "logmodel.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTimer>

class NavBarItem;
class PlotCurve;
class PlotWidget;
class QNetworkReply;

// What the main window's analytics pages and the click upload hold: the
// server log and the statistics with their models, the pages' plots, and
// the requests and uploads under way. Only the analytics files see it.
struct AnalyticsState
{
    QTimer m_analyticsUpdateTimer;
    QTimer m_analyticsLiveTimer;
    QTimer m_analyticsClicksTimer;
    // The Analytics group's entries, owned by the group.
    NavBarItem *m_analyticsServerNavBarItem = nullptr;
    NavBarItem *m_analyticsDatabaseNavBarItem = nullptr;
    NavBarItem *m_analyticsApiNavBarItem = nullptr;
    NavBarItem *m_analyticsClicksNavBarItem = nullptr;

    Log m_analyticsServerLog;
    LogModel m_analyticsServerLogModel{&m_analyticsServerLog};
    LogModelSortFilterProxy m_analyticsServerLogModelSortFilterProxy{&m_analyticsServerLog};
    AnalyticsDatabase m_analyticsDatabase;
    AnalyticsDatabaseSortFilterProxyModel m_analyticsDatabaseSortFilterProxyModel{&m_analyticsDatabase};
    AnalyticsApi m_analyticsApi;
    AnalyticsApiSortFilterProxyModel m_analyticsApiSortFilterProxyModel{&m_analyticsApi};
    AnalyticsClicks m_analyticsClicks;
    AnalyticsClicksSortFilterProxyModel m_analyticsClicksSortFilterProxyModel{&m_analyticsClicks};

    QStringList m_analyticsApiSelectedKeys;
    QStringList m_analyticsClicksSelectedUsers;
    // The device of the Database table's current row, kept over the resets.
    int m_analyticsDatabaseSelectedDevice = -1;
    // The plots are owned through the widget tree, their curves by the plots.
    PlotWidget *m_analyticsDatabasePlotWidget = nullptr;
    PlotCurve *m_analyticsDatabaseTotalCurve = nullptr;
    PlotCurve *m_analyticsDatabaseCoreCurve = nullptr;
    PlotCurve *m_analyticsDatabaseDevicesCurve = nullptr;
    PlotCurve *m_analyticsDatabaseMeasurementsCurve = nullptr;
    PlotCurve *m_analyticsDatabaseTransformationsCurve = nullptr;
    PlotCurve *m_analyticsDatabaseDeviceTotalCurve = nullptr;
    PlotCurve *m_analyticsDatabaseDeviceMeasurementsCurve = nullptr;
    PlotCurve *m_analyticsDatabaseDeviceTransformationsCurve = nullptr;
    PlotWidget *m_analyticsApiPlotWidget = nullptr;
    PlotCurve *m_analyticsApiCountCurve = nullptr;
    PlotCurve *m_analyticsApiMinCurve = nullptr;
    PlotCurve *m_analyticsApiMaxCurve = nullptr;
    PlotCurve *m_analyticsApiAvgCurve = nullptr;
    PlotCurve *m_analyticsApiTotalCurve = nullptr;
    PlotWidget *m_analyticsClicksPlotWidget = nullptr;
    PlotCurve *m_analyticsClicksCurve = nullptr;
    AnalyticsClickCounter m_analyticsClicksCounter;
    // Uploads under way by reply, and the upload whose reply is being read.
    QHash<QNetworkReply *, quint64> m_analyticsClicksUploads;
    quint64 m_analyticsClicksReplyUpload = 0;
    // A leave waits for an upload under way before it sends what is left.
    bool m_analyticsClicksLeaveDue = false;
    // Statistics and server log GETs under way.
    QSet<QNetworkReply *> m_analyticsReplies;
};
