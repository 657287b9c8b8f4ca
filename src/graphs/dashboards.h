#pragma once

#include "xml.h"

#include <QList>
#include <QObject>

class Dashboard;
class DashboardItems;

// Every dashboard loaded for the account, keyed by Id, on one tile pool.
// It holds plain pointers and forgets a dashboard that is deleted elsewhere.
class Dashboards : public Xml
{
public:
    explicit Dashboards(DashboardItems *pool);
    ~Dashboards() override;
    Dashboards(Dashboards const &) = delete;
    Dashboards &operator=(Dashboards const &) = delete;

    void clear();
    // Deletes every dashboard, with its rows and their tiles (log-out).
    void deleteAll();
    Dashboard *add(int id);
    bool exists(int id) const;
    Dashboard *dashboardWithId(int id);
    void remove(int id);
    Dashboard *dashboard(int i);
    int count() const { return dashboards.count(); }
    QList<Dashboard *> dashboardsWithSetupId(int setupId);

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;

    DashboardItems *pool;
    QList<Dashboard *> dashboards;
    // Held dashboards a parse leaves as they are (their name and rows): the
    // client knows them better than the reply read.
    QList<int> kept;

private:
    void forget(QObject *object);
    QObject m_guard;
};
