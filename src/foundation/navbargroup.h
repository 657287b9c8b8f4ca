/*
 * Declares the section widget that stands between the bar and its items: it lists and deletes the
 * top-level items and passes their selection on upwards. Much of its state is public, and the bar
 * and the items read and write it directly, so a change to a field here can affect both. Fields
 * set from outside take effect at the next call that reads them, not at once.
 */
#pragma once

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QWidget>

class NavBarItem;
class NavBarLabel;
class QHBoxLayout;
class QLabel;
class QMenu;
class QVBoxLayout;

// One section of the navigation bar: a header with the name in capitals and
// the group's top-level items below it.
class NavBarGroup : public QWidget
{
    Q_OBJECT

public:
    NavBarGroup(QString name, QWidget *parent = nullptr);
    ~NavBarGroup() override;

    void setLabelText(QString text);
    void setLabelColor(QColor color);
    void setContextIconEnabled(bool enabled);
    void setAddIconEnabled(bool enabled);
    void setSelected(bool selected);

    // The item returned belongs to the group; do not delete it while keeping its pointer.
    NavBarItem *addItem(QString label, QPixmap icon = QPixmap());
    NavBarItem *addItemAt(int position, QString label, QPixmap icon = QPixmap());
    // For an item that exists already; a null item is ignored and the position is clamped to the
    // list.
    void insertItem(int position, NavBarItem *item);
    // Hands ownership to the caller, unlike removeItem(), which deletes.
    NavBarItem *takeItem(NavBarItem *item);
    void removeItem(QString label);
    void removeItem(NavBarItem *item);
    void clear();

    NavBarItem *item(QString label, bool searchChildren = false);
    NavBarItem *item(int position);
    int itemIndex(QString label);
    bool itemExists(QString label);
    bool itemExists(NavBarItem *item);
    NavBarItem *itemAt(QPoint point);
    QPoint positionInGroup(NavBarItem *item);

    void setExpandable(bool expandable);
    void setExpanded(bool expanded);
    void expand();
    void collapse();
    void expandAll();
    void collapseAll();

    QColor m_labelColor;
    QColor m_selectionTopColor;
    QColor m_selectionBottomColor;
    QString m_name;
    QVBoxLayout *m_layout;
    QHBoxLayout *m_headerLayout;
    NavBarLabel *m_arrowLabel;
    QLabel *m_textLabel;
    NavBarLabel *m_contextIcon;
    bool m_contextIconEnabled;
    // Null by default, and then a press on the context icon only emits contextClicked.
    QMenu *m_contextMenu;
    NavBarLabel *m_addIcon;
    bool m_addIconEnabled;
    QList<NavBarItem *> m_items;
    bool m_expandable;
    bool m_expanded;
    // When set, a press on the group's own area clears the selection of the whole bar.
    bool m_deselectOnPress;
    bool m_selectable;
    bool m_selected;
    // Read when addItem() picks a position. Setting it later does not reorder items already there,
    // and addItemAt() and insertItem() ignore it.
    bool m_sorted;

signals:
    // Null when the selection is cleared.
    void itemSelected(NavBarItem *item);
    void selected();
    void contextClicked();
    void addClicked();

private slots:
    void contextIconEnterEvent();
    void contextIconLeaveEvent();
    void contextIconMousePressEvent();
    void addIconEnterEvent();
    void addIconLeaveEvent();
    void arrowMousePressEvent();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Items reach the private m_itemsOrdered: a new label on an item resets it.
    friend class NavBarItem;

    NavBarItem *createItem(QString label, QPixmap icon);
    // insertedAt: the position of the one item added since the last refresh.
    void updateExpansion(int insertedAt = -1);
    void setTextColor(const QColor &color);

    // True while m_items is known to be in case-insensitive label order.
    bool m_itemsOrdered;
};
