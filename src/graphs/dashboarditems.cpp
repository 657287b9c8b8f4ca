/*
 * Keeps tiles in a flat list, found by a linear scan that reads each Id afresh. Both code and XML
 * enter tiles through add(), which ties destroyed() to forget() with m_guard as the context.
 * remove() and deleteAll() destroy tiles, while clear() only lets go of them.
 */
#include "dashboarditems.h"

#include "dashboarditem.h"
#include "dashboarditemgraph.h"

DashboardItems::DashboardItems() = default;

DashboardItems::~DashboardItems()
{
    clear();
}

// The tiles live on, so their connections to m_guard must be cut here.
void DashboardItems::clear()
{
    while (!items.isEmpty()) {
        DashboardItem *item = items.takeLast();
        QObject::disconnect(item, nullptr, &m_guard, nullptr);
    }
}

void DashboardItems::deleteAll()
{
    // Taken out before the delete, so forget() finds no entry while the tile dies.
    while (!items.isEmpty())
        delete items.takeLast();
}

DashboardItem *DashboardItems::add(DashboardItem *item)
{
    if (!item)
        return nullptr;
    // The first tile with an Id wins; a caller learns of a refusal by comparing the returned
    // pointer with its own.
    if (DashboardItem *present = dashboardItemWithId(item->Id))
        return present;
    items.append(item);
    QObject::connect(item, &QObject::destroyed, &m_guard, [this](QObject *object) { forget(object); });
    return item;
}

// Compares addresses only: when destroyed() arrives the DashboardItem part is already gone, so Id
// must not be read.
void DashboardItems::forget(QObject *object)
{
    for (int i = items.count() - 1; i >= 0; --i)
        if (static_cast<QObject *>(items.at(i)) == object)
            items.removeAt(i);
}

bool DashboardItems::exists(int id) const
{
    return index(id) >= 0;
}

DashboardItem *DashboardItems::dashboardItemWithId(int id)
{
    const int i = index(id);
    return i >= 0 ? items.at(i) : nullptr;
}

int DashboardItems::index(int id) const
{
    for (int i = 0; i < items.count(); ++i)
        if (items.at(i)->Id == id)
            return i;
    return -1;
}

DashboardItem *DashboardItems::dashboardItem(int i)
{
    return i >= 0 && i < items.count() ? items.at(i) : nullptr;
}

void DashboardItems::remove(int id)
{
    const int i = index(id);
    if (i < 0)
        return;
    delete items.takeAt(i);
}

QString DashboardItems::stream()
{
    QString text = QStringLiteral("<DashboardItems>\n");
    for (DashboardItem *item : qAsConst(items))
        text += item->streamIndented(QStringLiteral("  "));
    text += QStringLiteral("</DashboardItems>\n");
    return text;
}

bool DashboardItems::parseElement(QString name, QXmlStreamAttributes)
{
    if (name != QLatin1String("DashboardItemGraph"))
        return true;
    // A tile whose element breaks off would stand in the pool with Id -1 or
    // half its settings.
    parseOwnedChild(std::make_unique<DashboardItemGraph>(-1, nullptr), name,
                    [this](std::unique_ptr<DashboardItemGraph> item, bool whole) {
                        // If Id 7 is already present, add() returns that older tile, release() is
                        // skipped and the unique_ptr deletes the new one.
                        if (whole && add(item.get()) == item.get())
                            item.release();
                    });
    return true;
}
