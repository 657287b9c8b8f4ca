#pragma once

#include "xml.h"

#include <QList>
#include <QObject>

class DashboardItem;

// The account's one pool of dashboard tiles, keyed by Id. Rows resolve their
// tile ids through it. It holds plain pointers and forgets a tile that is
// deleted elsewhere (for instance with the row or dashboard that shows it),
// so it never hands out a dangling one.
class DashboardItems : public Xml
{
public:
    DashboardItems();
    ~DashboardItems() override;
    DashboardItems(DashboardItems const &) = delete;
    DashboardItems &operator=(DashboardItems const &) = delete;

    void clear();
    // Deletes every tile and empties the pool (log-out).
    void deleteAll();
    DashboardItem *add(DashboardItem *item);
    bool exists(int id) const;
    DashboardItem *dashboardItemWithId(int id);
    int index(int id) const;
    DashboardItem *dashboardItem(int i);
    int count() const { return items.count(); }
    void remove(int id);

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;

    QList<DashboardItem *> items;

private:
    void forget(QObject *object);
    QObject m_guard; // owns the connections to the tiles' destroyed()
};
