#include "dashboardstore.h"

DashboardStore::DashboardStore()
    : dashboards(&dashboardItems)
{
}

DashboardStore::~DashboardStore()
{
    deleteAll();
}

bool DashboardStore::readDashboardItems(QIODevice *element)
{
    return dashboardItems.parse(element);
}

bool DashboardStore::readDashboards(QIODevice *element)
{
    return dashboards.parse(element);
}

void DashboardStore::deleteAll()
{
    // Dashboards first: their rows delete the tiles they show, and the pool
    // forgets those; the tiles shown nowhere go after.
    dashboards.deleteAll();
    dashboardItems.deleteAll();
}
