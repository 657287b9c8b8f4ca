#pragma once

#include "dashboarditems.h"
#include "dashboards.h"

class QIODevice;

// The dashboard part of the configuration store: the account's one tile
// pool and the dashboard list on it, built in that order. The store reads a
// setup's tiles before its dashboards, since rows name their tiles by Id.
// Neither collection is emptied before a reply is read, so tiles and
// dashboards of setups read earlier stay. Destroying it (log-out, account
// switch) deletes every dashboard, with its rows, and every tile.
class DashboardStore
{
public:
    DashboardStore();
    ~DashboardStore();
    DashboardStore(DashboardStore const &) = delete;
    DashboardStore &operator=(DashboardStore const &) = delete;

    // The extracted "DashboardItems" element of a "DashboardItemsGet" reply.
    bool readDashboardItems(QIODevice *element);
    // The extracted "Dashboards" element of a "DashboardsGet" reply.
    bool readDashboards(QIODevice *element);
    void deleteAll();

    DashboardItems dashboardItems;
    Dashboards dashboards;
};
