/*
 * Stacks the groups in one vertical layout, keeps a single selected item across them and carries
 * out drag-and-drop moves. A group's itemSelected signal ends in the slot of the same name, which
 * deselects the previous item. During a drag, dragMoveEvent() finds the item under the pointer,
 * checks the move switches and stores the target. paintEvent() draws the indicator from that
 * target, and dropEvent() moves m_selectedItem there and emits itemMoved. The dragged item is
 * taken from the selection, not from the mime data.
 */
#include "navbar.h"

#include "navbargroup.h"
#include "navbaritem.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

NavBar::NavBar(QWidget *parent)
    : QWidget(parent)
    , m_moveToOtherParentEnabled(false)
    , m_moveToOtherGroupEnabled(false)
    , m_moveExpandableItemsEnabled(false)
    , m_dragY(0)
    , m_dropLocation(DropBefore)
    , m_backgroundColor(230, 230, 230)
    , m_dropIndicatorColor(100, 220, 20)
{
    m_layout = new QVBoxLayout;
    m_layout->setContentsMargins(0, 10, 0, 10);
    // The stretch stays the last entry of the layout, so the groups sit at the top.
    m_layout->addStretch(1);
    setLayout(m_layout);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
}

NavBar::~NavBar()
{
    // Done here while the members still exist: dying items report a null selection, which reaches
    // itemSelected() of this object.
    clear();
}

NavBarGroup *NavBar::addGroup(QString name)
{
    auto *group = new NavBarGroup(name, this);
    m_groups.append(group);
    connect(group, &NavBarGroup::itemSelected, this, &NavBar::itemSelected);
    // The index count() - 1 is that of the closing stretch: with two groups the count is 3 and the
    // new group goes in at 2.
    m_layout->insertWidget(m_layout->count() - 1, group);
    return group;
}

void NavBar::removeGroup(QString name)
{
    NavBarGroup *found = group(name);
    if (!found)
        return;
    found->clear();
    m_layout->removeWidget(found);
    m_groups.removeOne(found);
    delete found;
}

// Compares with the name as it was given, not with the capitals in the header. The first match
// wins; null when there is none.
NavBarGroup *NavBar::group(QString name)
{
    for (NavBarGroup *candidate : qAsConst(m_groups))
        if (candidate->m_name == name)
            return candidate;
    return nullptr;
}

NavBarGroup *NavBar::group(int position)
{
    return position >= 0 && position < m_groups.count() ? m_groups.at(position) : nullptr;
}

bool NavBar::groupExists(QString name)
{
    return group(name) != nullptr;
}

void NavBar::clear()
{
    while (!m_groups.isEmpty()) {
        // Off the list before the delete, so code that runs while the group dies never finds it in
        // m_groups.
        NavBarGroup *first = m_groups.takeFirst();
        m_layout->removeWidget(first);
        delete first;
    }
    m_selectedItem = nullptr;
    clearDropTarget();
}

void NavBar::collapseAll()
{
    for (NavBarGroup *candidate : qAsConst(m_groups))
        candidate->collapseAll();
}

// A null item clears the selection. Deselecting the old item emits its unselected signal, not
// selected, so the call does not come back here. The comparison keeps an item that is selected
// again from being switched off.
void NavBar::itemSelected(NavBarItem *selectedItem)
{
    if (m_selectedItem && m_selectedItem != selectedItem)
        m_selectedItem->setSelected(false);
    m_selectedItem = selectedItem;
}

// Both m_dropGroup and m_dropItem must be set; the callers check that first.
void NavBar::dropTargetSpan(int &top, int &height)
{
    top = m_dropGroup->positionInGroup(m_dropItem).y();
    height = m_dropItem->height();
}

// An expandable item without children is split into thirds, any other into halves. With top 40 and
// height 20, rows 40 to 45 mean before, 46 to 52 onto and from 53 on after; in halves, 40 to 49
// mean before and the rest after.
NavBar::DropLocation NavBar::dropLocationAt(int top, int h) const
{
    if (m_dropItem->m_expandable && m_dropItem->m_items.isEmpty()) {
        if (m_dragY >= top && m_dragY < top + h / 3)
            return DropBefore;
        if (m_dragY >= top + h / 3 && m_dragY < top + (2 * h) / 3)
            return DropOnto;
        return DropAfter;
    }
    if (m_dragY >= top && m_dragY < top + h / 2)
        return DropBefore;
    return DropAfter;
}

void NavBar::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    const QRect area = event->rect();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(area, m_backgroundColor);
    if (!m_dropItem || !m_dropGroup)
        return;

    int top = 0;
    int h = 0;
    dropTargetSpan(top, h);
    painter.setPen(QPen(m_dropIndicatorColor, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // Worked out again from the geometry at paint time, so the stored location agrees with the
    // mark drawn here.
    m_dropLocation = dropLocationAt(top, h);
    switch (m_dropLocation) {
    case DropBefore:
        painter.drawLine(0, top, area.width(), top);
        break;
    case DropOnto:
        painter.drawRect(QRect(QPoint(1, top), QPoint(area.width() - 2, top + h - 1)));
        break;
    case DropAfter:
        painter.drawLine(0, top + h, area.width(), top + h);
        break;
    }
}

void NavBar::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt sends move events only after the entry is accepted; whether a place will do is decided in
    // dragMoveEvent().
    event->acceptProposedAction();
}

// The upper edge is left out and the lower one included, so touching groups never both match: a
// group at 10 with height 50 takes 11 to 60, the next one starts at 61.
bool NavBar::groupUnderPointer(NavBarGroup *candidate) const
{
    return candidate->y() < m_dragY && m_dragY <= candidate->y() + candidate->height();
}

void NavBar::clearDropTarget()
{
    m_dropGroup = nullptr;
    m_dropItem = nullptr;
}

void NavBar::dragMoveEvent(QDragMoveEvent *event)
{
    m_dragY = qRound(event->posF().y());
    clearDropTarget();

    // A refusal also clears the target, so a drop that follows finds none and moves nothing.
    auto refuse = [this, event]() {
        clearDropTarget();
        event->ignore();
    };

    NavBarItem *moving = m_selectedItem;
    if (m_groups.isEmpty() || !moving)
        return refuse();

    const QPoint point(qRound(event->posF().x()), m_dragY);
    NavBarItem *hitItem = nullptr;
    NavBarGroup *hitGroup = nullptr;
    NavBarGroup *sourceGroup = nullptr;
    for (NavBarGroup *candidate : qAsConst(m_groups)) {
        if (groupUnderPointer(candidate)) {
            hitItem = candidate->itemAt(point - candidate->pos());
            hitGroup = candidate;
        }
        // The loop has no early exit, because the source group may come after the one under the
        // pointer.
        if (candidate->itemExists(moving))
            sourceGroup = candidate;
    }
    if (!hitItem)
        return refuse();

    // Reordering among siblings needs no switch. A change of parent needs one of the two move
    // switches, and an expandable item needs its own as well.
    if (hitItem->m_parentNode != moving->m_parentNode) {
        if (!m_moveToOtherParentEnabled && !m_moveToOtherGroupEnabled)
            return refuse();
        if (moving->m_expandable && !m_moveExpandableItemsEnabled)
            return refuse();
    }
    // Never into the dragged item's own subtree. The names miss a child that
    // is named after its parent alone, so the tree itself is asked as well:
    // such a drop would make the item its own ancestor.
    if (hitItem->fullName().contains(QLatin1Char('@') + moving->fullName(), Qt::CaseSensitive)
        || moving->itemExists(hitItem))
        return refuse();
    // Leaving the group takes m_moveToOtherGroupEnabled; m_moveToOtherParentEnabled alone covers
    // moves within one group.
    if (hitGroup != sourceGroup && !m_moveToOtherGroupEnabled)
        return refuse();

    for (NavBarGroup *candidate : qAsConst(m_groups)) {
        if (groupUnderPointer(candidate)) {
            m_dropGroup = candidate;
            m_dropItem = candidate->itemAt(point - candidate->pos());
            break;
        }
    }
    if (!m_dropItem)
        return refuse();

    int top = 0;
    int h = 0;
    dropTargetSpan(top, h);
    // The middle third would nest one expandable item in another. The parent check above lets
    // siblings through, so this case is tested separately.
    if (moving->m_expandable && m_dropItem->m_expandable && m_dropItem->m_items.isEmpty()
        && m_dragY >= top + h / 3 && m_dragY < top + (2 * h) / 3
        && !m_moveExpandableItemsEnabled)
        return refuse();

    // Decided here as well as when painting, so a drop that arrives before the
    // repaint still uses the location the indicator is about to show.
    m_dropLocation = dropLocationAt(top, h);
    update();
    event->acceptProposedAction();
}

void NavBar::dragLeaveEvent(QDragLeaveEvent *)
{
    if (m_dropItem) {
        clearDropTarget();
        update();
    }
}

void NavBar::dropEvent(QDropEvent *event)
{
    event->acceptProposedAction();
    NavBarItem *moving = m_selectedItem;
    NavBarItem *target = m_dropItem;
    if (!target)
        return;
    // The selection can be gone since the last move (its item deleted).
    if (target == moving || !moving) {
        clearDropTarget();
        update();
        return;
    }
    // Read before the move, because fullName() is built from the chain of parents.
    const QString movedName = moving->fullName();
    const DropLocation location = m_dropLocation;

    // Taken out before the target's index is read, so that index already allows for the gap. With
    // A, B, C and A dropped after C, C is at 1 once A is gone and A goes in at 2.
    if (auto *parentItem = qobject_cast<NavBarItem *>(moving->m_parentNode.data())) {
        parentItem->takeItem(moving);
        if (parentItem->m_items.isEmpty())
            parentItem->setExpanded(false);
    } else if (auto *parentGroup = qobject_cast<NavBarGroup *>(moving->m_parentNode.data())) {
        parentGroup->takeItem(moving);
        if (parentGroup->m_items.isEmpty())
            parentGroup->setExpanded(false);
    }

    if (location == DropOnto) {
        target->insertItem(0, moving);
    } else {
        const int offset = location == DropAfter ? 1 : 0;
        const QString targetLabel = target->text();
        if (auto *parentItem = qobject_cast<NavBarItem *>(target->m_parentNode.data()))
            parentItem->insertItem(parentItem->itemIndex(targetLabel) + offset, moving);
        else if (auto *parentGroup = qobject_cast<NavBarGroup *>(target->m_parentNode.data()))
            parentGroup->insertItem(parentGroup->itemIndex(targetLabel) + offset, moving);
    }

    emit itemMoved(movedName, target->fullName(), location);
    // Inserting into a group passes through its setExpanded(false), which deselects its items, so
    // the moved item is selected again.
    moving->setSelected(true);
    clearDropTarget();
    update();
}
