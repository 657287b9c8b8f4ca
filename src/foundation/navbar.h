#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class NavBarGroup;
class NavBarItem;
class QVBoxLayout;

// The navigation panel: a stack of collapsible groups with one selected item
// across all of them. Items can be reordered by drag and drop once the owner
// enables drops on the widget.
class NavBar : public QWidget
{
    Q_OBJECT

public:
    enum DropLocation { DropBefore = 0, DropOnto = 1, DropAfter = 2 };
    Q_ENUM(DropLocation)

    explicit NavBar(QWidget *parent = nullptr);
    ~NavBar() override;

    NavBarGroup *addGroup(QString name);
    void removeGroup(QString name);
    NavBarGroup *group(QString name);
    NavBarGroup *group(int position);
    bool groupExists(QString name);
    void clear();
    void collapseAll();

    QVBoxLayout *m_layout;
    // Guarded, so an item deleted by any path never leaves the bar pointing at it.
    QPointer<NavBarItem> m_selectedItem;
    bool m_moveToOtherParentEnabled;
    bool m_moveToOtherGroupEnabled;
    bool m_moveExpandableItemsEnabled;
    int m_dragY;
    QPointer<NavBarItem> m_dropItem;
    DropLocation m_dropLocation;
    QPointer<NavBarGroup> m_dropGroup;
    QList<NavBarGroup *> m_groups;
    QColor m_backgroundColor;
    QColor m_dropIndicatorColor;

signals:
    void itemMoved(QString movedItem, QString toItem, NavBar::DropLocation dropLocation);

private slots:
    void itemSelected(NavBarItem *selectedItem);

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool groupUnderPointer(NavBarGroup *group) const;
    // Top and height of the drop target in bar coordinates.
    void dropTargetSpan(int &top, int &height);
    DropLocation dropLocationAt(int top, int height) const;
    void clearDropTarget();
};

