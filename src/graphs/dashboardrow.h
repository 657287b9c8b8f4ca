#pragma once

#include "xml.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class DashboardItem;
class DashboardItems;
class QDragMoveEvent;
class QHBoxLayout;

// One horizontal row of tiles of a dashboard. It holds its tiles by
// reference (they live in the pool), gives them one height and, while a
// tile is dragged over it, marks the place where it would land.
class DashboardRow : public QWidget, public Xml
{
    Q_OBJECT

public:
    DashboardRow(DashboardItems *pool, QWidget *parent);
    ~DashboardRow() override;

    void insertItem(DashboardItem *item, int position);
    void takeItem(DashboardItem *item);
    // Gives every tile back without a parent, so that deleting the row
    // leaves them alive in the pool.
    void takeAll();
    void setLocked(bool locked);
    void clearSelection();
    void update();
    QWidget *eventDashboardItem(QDragMoveEvent *event);

    QList<DashboardItem *> const &items() const { return m_items; }
    bool locked() const { return m_locked; }
    // The drop target of the current drag: -1 while none was marked.
    int insertRow() const { return m_insertRow; }
    int insertColumn() const { return m_insertColumn; }

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    bool parseEndElement(QString name, QXmlStreamAttributes attributes) override;

    int HeightPercentage;
    int AvailableHeight;

    // The drag source of a drop event; tests replace it, since a drag made
    // up outside a running QDrag has no source.
    std::function<QObject *(QDropEvent *)> m_dragSource;

signals:
    void itemSelected(DashboardItem *item);
    void itemMoved(int insertRow, int insertColumn);
    void itemDoubleClicked(DashboardItem *item);
    void itemExportClicked(DashboardItem *item);
    // Another row took this row's last tile (a tile read into another
    // dashboard); the dashboard drops the row.
    void emptied(DashboardRow *row);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    DashboardItem *draggedItem(QDropEvent *event) const;
    int rowIndex() const;
    void forget(QObject *object);
    void restoreStyleSheets();
    void restoreStyleSheet(DashboardItem *item);
    void markAll(QString const &declaration);
    // Forgets the place of the current drag: a drop then moves nothing.
    void clearMark();

    DashboardItems *m_pool;
    QList<DashboardItem *> m_items;
    QHBoxLayout *m_layout;
    bool m_locked;
    DashboardItem *m_highlightedItem;
    QStringList m_savedStyleSheets;
    int m_insertRow;
    int m_insertColumn;
};
