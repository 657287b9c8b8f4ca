#pragma once

#include "dashboarditem.h"
#include "xml.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

class DashboardItems;
class DashboardRow;
class QVBoxLayout;

// One page of tiles: rows stacked top to bottom, one selected tile, the
// move of a dropped tile, the row heights and the lock of its tiles.
class Dashboard : public QFrame, public Xml
{
    Q_OBJECT

public:
    Dashboard(DashboardItems *pool, int id, QWidget *parent);
    ~Dashboard() override;

    void setLocked(bool locked);
    bool locked() const { return m_locked; }
    int itemCount(int row) const;
    int rowCount() const { return m_rows.count(); }
    DashboardRow *row(int i) const { return m_rows.value(i); }
    void clearSelection();
    void takeItem(DashboardItem *item);
    void insertItem(DashboardItem *item, int row, int column);
    DashboardRow *itemRow(DashboardItem *item);
    QList<DashboardItem *> items() const;
    DashboardItem *selectedItem() const { return m_selectedItem; }
    void setViewportHeight(int height);

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;

    int Id;
    int SetupId;
    int Type;
    int UserId;
    QString Name;

signals:
    void itemSelected();
    void itemMoved();
    void itemDoubleClicked();
    void itemExportClicked();

private slots:
    void itemSelected(DashboardItem *item);
    void itemMoved(int insertRow, int insertColumn);
    void moveItem();
    void itemDoubleClicked(DashboardItem *item);
    void rowEmptied(DashboardRow *row);

private:
    void connectRow(DashboardRow *row);
    void addRow(DashboardRow *row, int index);
    // Takes every tile out of the rows, back into the pool alone, and
    // deletes the rows.
    void removeRows();

    bool m_locked;
    DashboardItems *m_pool;
    QVBoxLayout *m_layout;
    QList<DashboardRow *> m_rows;
    QPointer<DashboardItem> m_selectedItem;
    int m_moveRow;
    int m_moveColumn;
    QPointer<DashboardItem> m_moveItem; // may be deleted while the move waits
};
