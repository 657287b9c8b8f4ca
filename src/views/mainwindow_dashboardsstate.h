#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QTimer>

class DashboardItemGraphSettingsDialog;
class QMenu;
class QNetworkReply;

// One save PUT: what it carried, by id, in the form it was sent.
struct DashboardSave
{
    bool tiles = false;
    QHash<int, QString> texts;
    QList<int> acknowledged;
};

// A DELETE of a tile or a dashboard under way, or the read of the
// collection that follows one whose answer left open whether it was
// carried out. Until it ends the record takes no edit that would be saved.
struct DashboardRemoval
{
    bool tile = false;
    int id = -1;
    QString what;             // the record as the user is told of it
    bool check = false;       // the collection's read, not the DELETE
    bool read = false;        // its answer was parsed
    bool confirmed = false;   // the DELETE's answer names the record
    bool listed = false;      // the collection read holds the record
    bool complete = false;    // the collection was read to its end
    bool wasLocked = false;   // a dashboard's lock before its removal
};

// What the main window's dashboards hold: the dashboards and tiles waiting
// for the 2 s save, the saves under way and the texts the service refused,
// the dashboard context menu and the one tile settings dialog. The shown
// dashboard stays with the window, as the tree and the time bar share it.
struct DashboardsState
{
    QTimer m_dashboardUpdateTimer;
    QList<int> m_modifiedDashboardIds;
    QList<int> m_modifiedDashboardItemIds;
    // Owned through the widget tree.
    QMenu *m_dashboardContextMenu = nullptr;
    DashboardItemGraphSettingsDialog *m_dashboardItemGraphSettingsDialog = nullptr;
    // Save PUTs under way, by reply, and what each carried.
    QHash<QNetworkReply *, int> m_dashboardSaveReplies;
    QMap<int, DashboardSave> m_dashboardSaves;
    int m_dashboardSaveSerial = 0;
    DashboardSave *m_dashboardSaveReading = nullptr;
    // Texts the service refused, by id: not sent again until they change.
    QHash<int, QString> m_dashboardsRefused;
    QHash<int, QString> m_dashboardItemsRefused;
    // Removals under way, by the serial their reply is filed under with
    // the saves' replies.
    QMap<int, DashboardRemoval> m_dashboardRemovals;
    DashboardRemoval *m_dashboardRemovalReading = nullptr;
    // Dashboards and tiles asked for and not yet answered, with the words
    // that name them to a user who leaves meanwhile.
    QList<QPair<QPointer<QNetworkReply>, QString>> m_dashboardAdditions;
};
