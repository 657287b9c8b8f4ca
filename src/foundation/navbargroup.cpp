/*
 * Builds one section of the bar: a header row with arrow, name and optional icons, and the item
 * rows below it in the same vertical layout. Calls that add items or change the expansion update
 * m_items or the flags first and then go through updateExpansion(), which picks the arrow image
 * and has NavBarLayout show or hide the rows. Selections made anywhere below arrive through the
 * items' selected signal and leave as itemSelected, where a null item means that nothing is
 * selected. The group deletes the items it lists; takeItem() hands one out alive.
 */
#include "navbargroup.h"

#include "navbaritem.h"
#include "navbarlabel.h"
#include "navbarlayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

using NavBarLayout::setImage;

namespace {
// Left spacing of the top-level rows. Each deeper level adds the same amount again in NavBarItem:
// 16, 32, 48.
const int Indent = 16;
// Header row: 10 px spacing, arrow, 2 px spacing, text, stretch, then the icons.
const int HeaderIconPosition = 5;
} // namespace

NavBarGroup::NavBarGroup(QString name, QWidget *parent)
    : QWidget(parent)
    , m_labelColor(102, 102, 102)
    , m_selectionTopColor(176, 190, 215)
    , m_selectionBottomColor(131, 151, 184)
    , m_name(name)
    , m_contextIconEnabled(false)
    , m_contextMenu(nullptr)
    , m_addIconEnabled(false)
    , m_expandable(false)
    , m_expanded(false)
    , m_deselectOnPress(false)
    , m_selectable(false)
    , m_selected(false)
    , m_sorted(false)
    , m_itemsOrdered(true)
{
    setContextMenuPolicy(Qt::CustomContextMenu);

    m_layout = new QVBoxLayout;
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    setLayout(m_layout);

    m_arrowLabel = new NavBarLabel;
    setImage(m_arrowLabel, QStringLiteral("Blank"));
    connect(m_arrowLabel, qOverload<>(&NavBarLabel::mousePressEvent), this,
            &NavBarGroup::arrowMousePressEvent);

    m_textLabel = new QLabel;
    QFont font = m_textLabel->font();
    font.setWeight(75);
    font.setPointSize(10);
    m_textLabel->setFont(font);
    m_textLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // The group is the parent from the start, because the icon enters the header layout only when
    // it is enabled. It is hidden so that it does not lie over the header until then.
    m_contextIcon = new NavBarLabel(this);
    m_contextIcon->hide();
    setImage(m_contextIcon, QStringLiteral("ContextInactive"));
    connect(m_contextIcon, qOverload<>(&NavBarLabel::enterEvent), this,
            &NavBarGroup::contextIconEnterEvent);
    connect(m_contextIcon, qOverload<>(&NavBarLabel::leaveEvent), this,
            &NavBarGroup::contextIconLeaveEvent);
    connect(m_contextIcon, qOverload<>(&NavBarLabel::mousePressEvent), this,
            &NavBarGroup::contextIconMousePressEvent);

    m_addIcon = new NavBarLabel(this);
    m_addIcon->hide();
    setImage(m_addIcon, QStringLiteral("AddInactive"));
    connect(m_addIcon, qOverload<>(&NavBarLabel::enterEvent), this,
            &NavBarGroup::addIconEnterEvent);
    connect(m_addIcon, qOverload<>(&NavBarLabel::leaveEvent), this,
            &NavBarGroup::addIconLeaveEvent);
    // Signal to signal: a press on this icon is passed straight on.
    connect(m_addIcon, qOverload<>(&NavBarLabel::mousePressEvent), this, &NavBarGroup::addClicked);

    setTextColor(m_labelColor);

    m_headerLayout = new QHBoxLayout;
    m_headerLayout->setSpacing(0);
    m_headerLayout->setContentsMargins(0, 0, 0, 0);
    m_headerLayout->addSpacing(10);
    m_headerLayout->addWidget(m_arrowLabel);
    m_headerLayout->addSpacing(2);
    m_headerLayout->addWidget(m_textLabel);
    m_headerLayout->addStretch(1);
    m_headerLayout->addSpacing(5);
    m_layout->addLayout(m_headerLayout);

    setLabelText(name);
}

NavBarGroup::~NavBarGroup()
{
    // Deletes the items while the group's own signal connections still work, so the bar hears that
    // the selection is gone.
    clear();
}

void NavBarGroup::setTextColor(const QColor &color)
{
    QPalette palette = m_textLabel->palette();
    // paintEvent() calls this on each repaint. Setting an unchanged palette again would only cause
    // more work, so an equal colour ends here.
    if (palette.color(QPalette::WindowText) == color)
        return;
    palette.setColor(QPalette::WindowText, color);
    m_textLabel->setPalette(palette);
}

void NavBarGroup::setLabelText(QString text)
{
    // m_name keeps the spelling given, for lookups and for the items' full names; only the label
    // is put in capitals.
    m_name = text;
    m_textLabel->setText(text.toUpper());
}

void NavBarGroup::setLabelColor(QColor color)
{
    m_labelColor = color;
    setTextColor(color);
}

void NavBarGroup::setContextIconEnabled(bool enabled)
{
    m_contextIconEnabled = enabled;
    // Taken out even when enabling, so a second call does not list the icon twice.
    m_headerLayout->removeWidget(m_contextIcon);
    if (enabled) {
        m_headerLayout->insertWidget(HeaderIconPosition, m_contextIcon);
        m_contextIcon->show();
    } else {
        m_contextIcon->hide();
    }
}

void NavBarGroup::setAddIconEnabled(bool enabled)
{
    m_addIconEnabled = enabled;
    m_headerLayout->removeWidget(m_addIcon);
    if (enabled) {
        // Keeps the add icon to the right of the context icon: index 6 when that one is enabled,
        // else 5. A context icon enabled later goes in at 5 and pushes this one to 6, so the order
        // holds either way.
        m_headerLayout->insertWidget(HeaderIconPosition + (m_contextIconEnabled ? 1 : 0), m_addIcon);
        m_addIcon->show();
    } else {
        m_addIcon->hide();
    }
}

// Changes the flag and repaints but emits nothing; the selected signal comes from
// mousePressEvent() alone.
void NavBarGroup::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

// Makes and connects the item but does not list it; the caller puts it into m_items.
NavBarItem *NavBarGroup::createItem(QString label, QPixmap icon)
{
    auto *item = new NavBarItem(icon, label, this);
    // The group's own rows are on show whenever the group is; only the rows
    // of collapsed branches are worth making later.
    item->ensureRow();
    item->setSpacing(Indent);
    // The item also relays the selected signals of its children, so this one connection serves the
    // whole branch.
    connect(item, &NavBarItem::selected, this, &NavBarGroup::itemSelected);
    return item;
}

NavBarItem *NavBarGroup::addItem(QString label, QPixmap icon)
{
    NavBarItem *item = createItem(label, icon);
    const int position = m_sorted ? NavBarLayout::sortedPosition(m_items, label, m_itemsOrdered)
                                  : m_items.count();
    m_items.insert(position, item);
    NavBarLayout::noteInsert(m_items, position, m_itemsOrdered);
    // Set directly and not through setExpanded(), so the refresh can be told the position of the
    // one new row.
    m_expanded = true;
    updateExpansion(position);
    return item;
}

NavBarItem *NavBarGroup::addItemAt(int position, QString label, QPixmap icon)
{
    NavBarItem *item = createItem(label, icon);
    // The count itself is allowed and appends: with three items, -1 becomes 0 and 9 becomes 3.
    position = qBound(0, position, m_items.count());
    m_items.insert(position, item);
    NavBarLayout::noteInsert(m_items, position, m_itemsOrdered);
    // Closing first deselects any selected top-level item; the group is then opened with a full
    // refresh.
    setExpanded(false);
    m_expanded = true;
    updateExpansion();
    return item;
}

// Adopts an existing item, as a drop does. The new parent is recorded for names and later moves,
// and the spacing is passed on to the item's children.
void NavBarGroup::insertItem(int position, NavBarItem *item)
{
    if (!item)
        return;
    position = qBound(0, position, m_items.count());
    m_items.insert(position, item);
    NavBarLayout::noteInsert(m_items, position, m_itemsOrdered);
    item->m_parentNode = this;
    item->setSpacing(Indent);
    setExpanded(false);
    m_expanded = true;
    updateExpansion();
}

// Unlists the item without deleting it: the caller owns it from here on. Null when the item is not
// one of the group's own. m_parentNode keeps naming this group until an insertItem() sets another.
NavBarItem *NavBarGroup::takeItem(NavBarItem *item)
{
    const int index = m_items.indexOf(item);
    if (!item || index < 0)
        return nullptr;
    m_layout->removeWidget(item);
    m_items.removeAt(index);
    // Out of this widget tree, so deleting the group cannot delete the taken item.
    item->setParent(nullptr);
    return item;
}

void NavBarGroup::removeItem(QString label)
{
    removeItem(item(itemIndex(label)));
}

void NavBarGroup::removeItem(NavBarItem *item)
{
    const int index = m_items.indexOf(item);
    if (!item || index < 0)
        return;
    // Sent before the delete, so the bar deselects the item while it is still whole.
    emit itemSelected(nullptr);
    m_layout->removeWidget(item);
    m_items.removeAt(index);
    delete item;
    updateExpansion();
}

void NavBarGroup::clear()
{
    while (!m_items.isEmpty()) {
        // The item's destructor removes it from its parent's list as well, so the loop takes from
        // the front and does not iterate over a list that changes.
        NavBarItem *item = m_items.takeFirst();
        m_layout->removeWidget(item);
        delete item;
    }
    // An empty list is in order, whatever it held before.
    m_itemsOrdered = true;
    setExpanded(false);
}

// With searchChildren the search goes one level down, not through the whole branch, and makes
// pending children on the way. The children of the first item are tried before the label of the
// second.
NavBarItem *NavBarGroup::item(QString label, bool searchChildren)
{
    for (NavBarItem *candidate : qAsConst(m_items)) {
        if (candidate->text() == label)
            return candidate;
        if (searchChildren) {
            if (NavBarItem *child = candidate->item(label))
                return child;
        }
    }
    return nullptr;
}

NavBarItem *NavBarGroup::item(int position)
{
    return NavBarLayout::itemAt(m_items, position);
}

int NavBarGroup::itemIndex(QString label)
{
    return NavBarLayout::indexOfLabel(m_items, label);
}

bool NavBarGroup::itemExists(QString label)
{
    return itemIndex(label) >= 0;
}

bool NavBarGroup::itemExists(NavBarItem *item)
{
    return NavBarLayout::containsItem(m_items, item);
}

// The point is in group coordinates and only its height counts at this level. The top edge of a
// row belongs to it, the bottom edge does not.
NavBarItem *NavBarGroup::itemAt(QPoint point)
{
    for (NavBarItem *candidate : qAsConst(m_items)) {
        if (point.y() < candidate->y() || point.y() >= candidate->y() + candidate->height())
            continue;
        if (!candidate->m_items.isEmpty() && candidate->m_expanded) {
            // No hit among the children leaves the item itself as the answer, for instance when
            // the pointer is on its own row.
            if (NavBarItem *hit = candidate->itemAt(point - candidate->pos()))
                return hit;
        }
        return candidate;
    }
    return nullptr;
}

// The result is in the coordinates of the group's parent; (-1, -1) means not found. With the group
// at y 10, an item at 20 in it and a child at 20 in that item, the child's y is 50.
QPoint NavBarGroup::positionInGroup(NavBarItem *item)
{
    for (NavBarItem *candidate : qAsConst(m_items)) {
        const QPoint position = candidate->positionInItem(item);
        if (position != QPoint(-1, -1))
            return position + pos();
    }
    return QPoint(-1, -1);
}

void NavBarGroup::setExpandable(bool expandable)
{
    m_expandable = expandable;
    updateExpansion();
}

// Closing deselects the selected top-level items but does not tell the bar; collapse() does that
// in addition.
void NavBarGroup::setExpanded(bool expanded)
{
    m_expanded = expanded;
    if (!expanded) {
        for (NavBarItem *item : qAsConst(m_items))
            if (item->m_selected)
                item->setSelected(false);
    }
    updateExpansion();
}

void NavBarGroup::expand()
{
    if (!m_expandable)
        return;
    m_expanded = true;
    updateExpansion();
}

void NavBarGroup::collapse()
{
    if (!m_expandable)
        return;
    setExpanded(false);
    // The selection may lie deeper than the items that setExpanded() deselects; the null item
    // makes the bar drop that one too.
    emit itemSelected(nullptr);
}

void NavBarGroup::expandAll()
{
    if (!m_expandable)
        return;
    m_expanded = true;
    updateExpansion();
    for (NavBarItem *item : qAsConst(m_items))
        if (item->m_expandable)
            item->expandAll();
}

void NavBarGroup::collapseAll()
{
    if (!m_expandable)
        return;
    // Inner branches are closed before the group, so they are still closed when it is opened
    // again.
    for (NavBarItem *item : qAsConst(m_items))
        if (item->m_expandable)
            item->collapseAll();
    setExpanded(false);
    emit itemSelected(nullptr);
}

// The arrow appears only on an expandable group that has items. In any other case the rows are
// shown whatever m_expanded says.
void NavBarGroup::updateExpansion(int insertedAt)
{
    if (m_expandable && !m_items.isEmpty()) {
        if (m_expanded) {
            setImage(m_arrowLabel, QStringLiteral("ArrowExpanded"));
            NavBarLayout::showItems(m_layout, m_items, insertedAt);
        } else {
            setImage(m_arrowLabel, QStringLiteral("ArrowCollapsed"));
            NavBarLayout::hideItems(m_layout);
        }
    } else {
        setImage(m_arrowLabel, QStringLiteral("Blank"));
        NavBarLayout::showItems(m_layout, m_items, insertedAt);
    }
    update();
}

void NavBarGroup::contextIconEnterEvent()
{
    setImage(m_contextIcon, QStringLiteral("ContextActive"));
}

void NavBarGroup::contextIconLeaveEvent()
{
    setImage(m_contextIcon, QStringLiteral("ContextInactive"));
}

void NavBarGroup::contextIconMousePressEvent()
{
    // Emitted before the menu is tested, so a connected slot can still set m_contextMenu for this
    // press.
    emit contextClicked();
    if (!m_contextMenu)
        return;
    NavBarLayout::execMenuAt(m_contextMenu, m_contextIcon);
}

void NavBarGroup::addIconEnterEvent()
{
    setImage(m_addIcon, QStringLiteral("AddActive"));
}

void NavBarGroup::addIconLeaveEvent()
{
    setImage(m_addIcon, QStringLiteral("AddInactive"));
}

void NavBarGroup::arrowMousePressEvent()
{
    if (m_expandable)
        setExpanded(!m_expanded);
}

void NavBarGroup::mousePressEvent(QMouseEvent *event)
{
    if (m_deselectOnPress)
        emit itemSelected(nullptr);
    if (m_selectable) {
        m_selected = true;
        update();
        emit selected();
    }
    QWidget::mousePressEvent(event);
}

void NavBarGroup::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The last 20 pixels on the right do not toggle: at a width of 200, x 179 does and 180 does
    // not.
    if (qRound(event->localPos().x()) < width() - 20)
        setExpanded(!m_expanded);
    QWidget::mouseDoubleClickEvent(event);
}

void NavBarGroup::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    const QRect area = event->rect();
    // The selection is painted with the width of the exposed area, so a repaint that starts away
    // from the top left corner asks for a full one.
    if (area.x() > 0 || area.y() > 0)
        update();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (!m_selected) {
        setTextColor(m_labelColor);
        return;
    }
    setTextColor(Qt::white);
    NavBarLayout::paintSelection(&painter, area.width(), m_selectionTopColor,
                                 m_selectionBottomColor);
}
