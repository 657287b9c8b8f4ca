#pragma once

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class NavBarItem;
class NavBarLabel;
class QDrag;
class QHBoxLayout;
class QLabel;
class QMenu;
class QVBoxLayout;

// The text label of a row, made on first use: a large tree holds far more
// rows than are ever shown, and a label widget per row is most of the cost of
// building one. Reads like a QLabel pointer.
class NavBarItemLabel
{
public:
    explicit NavBarItemLabel(NavBarItem *owner)
        : m_owner(owner)
        , m_label(nullptr)
    {
    }
    NavBarItemLabel(const NavBarItemLabel &) = delete;
    NavBarItemLabel &operator=(const NavBarItemLabel &) = delete;

    QLabel *get() const;
    QLabel *operator->() const { return get(); }
    operator QLabel *() const { return get(); }
    // Whether the label widget exists yet, without making it.
    bool exists() const { return m_label != nullptr; }

private:
    friend class NavBarItem;
    NavBarItem *m_owner;
    QLabel *m_label;
};

// One entry of the navigation bar's tree: arrow, icon and label in a row, with
// hover icons while selected and the children below it while open. Until the
// row is first shown, expanded or selected nothing but the item itself
// exists: the arrow, icon, hover icons and layouts (m_rowLayout, m_layout,
// m_arrowLabel, m_iconLabel and the icons) are null until then, and the text
// label is made when first asked for. A row without an icon never has an
// m_iconLabel.
class NavBarItem : public QWidget
{
    Q_OBJECT

public:
    NavBarItem(QPixmap icon, QString label, QWidget *parent);
    ~NavBarItem() override;

    void setLabelText(QString text);
    // The label's text and format, readable without making the label.
    QString text() const { return m_text; }
    void setTextFormat(Qt::TextFormat format);
    void setBold(bool bold);
    void setColor(QColor color);
    void setPreferencesIconEnabled(bool enabled);
    void setContextIconEnabled(bool enabled);
    void setAddIconEnabled(bool enabled);
    void setRemoveIconEnabled(bool enabled);
    void setSpacing(int spacing);
    void setVisible(bool visible) override;
    // Makes the rest of the row now (arrow, icon, layouts and, when one is
    // enabled, the hover icons); showing, expanding or selecting does it too.
    void ensureRow();

    // Children made on first need: `make` adds them when the branch is first
    // expanded or its children are first looked up. `labels` are the texts
    // they will show; without any the item stays childless.
    void setChildrenMaker(std::function<void()> make, QStringList labels);
    // Whether the item has children, made or still to be made.
    bool hasChildren() const { return !m_items.isEmpty() || bool(m_makeChildren); }
    // Makes the children now when they are still to be made.
    void ensureChildren();
    // The labels of the children still to be made; empty once made.
    QStringList const &pendingChildLabels() const { return m_pendingLabels; }

    void setSelected(bool selected);
    void setExpanded(bool expanded);
    void expand();
    void collapse();
    void expandAll();
    void collapseAll();

    NavBarItem *addItem(QString label, QPixmap icon = QPixmap());
    NavBarItem *addItemAt(int position, QString label, QPixmap icon = QPixmap());
    void addItem(NavBarItem *item);
    void insertItem(int position, NavBarItem *item);
    NavBarItem *takeItem(NavBarItem *item);
    void removeItem(QString label);
    void removeItem(NavBarItem *item);

    NavBarItem *item(QString label);
    NavBarItem *item(int position);
    int itemIndex(QString label);
    bool itemExists(QString label);
    bool itemExists(NavBarItem *item);
    NavBarItem *itemAt(QPoint point);
    QPoint positionInItem(NavBarItem *item);
    QString fullName();

    // A guarded pointer: an item can outlive the group or item it was taken
    // from, and its full name must not follow a dangling parent.
    QPointer<QWidget> m_parentNode;
    bool m_nameFromParentOnly;
    bool m_selected;
    bool m_expandable;
    bool m_expanded;
    bool m_draggable;
    bool m_bold;
    QColor m_color;
    QColor m_selectionTopColor;
    QColor m_selectionBottomColor;
    bool m_preferencesIconEnabled;
    bool m_contextIconEnabled;
    bool m_addIconEnabled;
    bool m_removeIconEnabled;
    bool m_sorted;
    QHBoxLayout *m_rowLayout;
    QVBoxLayout *m_layout;
    NavBarLabel *m_arrowLabel;
    QLabel *m_iconLabel;
    NavBarItemLabel m_textLabel;
    NavBarLabel *m_preferencesIcon;
    NavBarLabel *m_contextIcon;
    QMenu *m_contextMenu;
    NavBarLabel *m_addIcon;
    NavBarLabel *m_removeIcon;
    QList<NavBarItem *> m_items;
    int m_spacing;
    QPoint m_dragStartPosition;

    // Runs a started drag; the default executes it modally. Tests replace it.
    std::function<void(QDrag *)> m_execDrag;

signals:
    void selected(NavBarItem *item);
    void unselected(NavBarItem *item);
    void preferencesClicked(NavBarItem *item);
    void contextClicked(NavBarItem *item);
    void addClicked(NavBarItem *item);
    void removeClicked(NavBarItem *item);
    void doubleClicked(NavBarItem *item);

private slots:
    void preferencesIconEnterEvent();
    void preferencesIconLeaveEvent();
    void preferencesIconMousePressEvent();
    void contextIconEnterEvent();
    void contextIconLeaveEvent();
    void contextIconMousePressEvent();
    void addIconEnterEvent();
    void addIconLeaveEvent();
    void addIconMousePressEvent();
    void removeIconEnterEvent();
    void removeIconLeaveEvent();
    void removeIconMousePressEvent();
    void arrowMousePressEvent();

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    friend class NavBarGroup;
    friend class NavBarItemLabel;

    void init(QPixmap icon, QString label);
    void ensureHoverIcons();
    void setArrowImage(const QString &name);
    NavBarLabel *makeHoverIcon(const QString &image, void (NavBarItem::*enter)(),
                               void (NavBarItem::*leave)(), void (NavBarItem::*press)());
    NavBarItem *createChild(QString label, QPixmap icon);
    QLabel *makeTextLabel();
    void applyTextLook();
    int hoverIconPosition() const;
    void detachFromParent();

    // True while m_items is known to be in case-insensitive label order; lets
    // sorted inserts find their place by binary search.
    bool m_itemsOrdered;
    // Kept until the row is made: the icon and the arrow image it shows.
    QPixmap m_icon;
    QString m_arrowImage;
    // Set by setSpacing: the row then starts with the indentation spacer.
    bool m_hasSpacer;
    // Set while the destructor takes the children down.
    bool m_deleting;
    // What the label shows, kept here so that reading it makes no widget.
    QString m_text;
    Qt::TextFormat m_textFormat;
    // A large tree holds far more rows than are ever opened: the children of
    // such a branch wait here until first needed.
    std::function<void()> m_makeChildren;
    QStringList m_pendingLabels;
};

inline QLabel *NavBarItemLabel::get() const
{
    return m_label ? m_label : m_owner->makeTextLabel();
}
