/*
 * Implements one row of the tree and, through m_items, the branch below it. Construction only
 * stores text, icon and flags; ensureRow() builds the widgets when the row is first shown,
 * selected or expanded, and ensureChildren() runs the stored maker when children are first asked
 * for. Setters therefore store their value and touch a widget only if it exists. A click selects
 * the row, and the selected signal climbs from parent to parent to the group and the bar, which
 * deselects the previous item. m_parentNode records the place in the tree apart from the widget
 * parent.
 */
#include "navbaritem.h"

#include "navbargroup.h"
#include "navbarlabel.h"
#include "navbarlayout.h"

#include <QApplication>
#include <QDrag>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>

using NavBarLayout::setImage;

namespace {
const int Indent = 16;
// The item's own row is the top 20 pixels of its widget; an expanded item has its children below
// that, so mouse handlers test y against it.
const int RowHeight = 20;

// The count itself is a valid position and appends: with three children, 7 becomes 3.
int clampPosition(int position, int count)
{
    return qBound(0, position, count);
}
} // namespace

// Made without a widget parent. The tree parent goes into m_parentNode, which names, moves and
// detaching rely on.
NavBarItem::NavBarItem(QPixmap icon, QString label, QWidget *parent)
    : QWidget(nullptr)
    , m_parentNode(parent)
    , m_textLabel(this)
{
    init(icon, label);
}

void NavBarItem::init(QPixmap icon, QString label)
{
    m_nameFromParentOnly = false;
    m_selected = false;
    m_expandable = false;
    m_expanded = false;
    m_draggable = false;
    m_bold = false;
    m_color = QColor(102, 102, 102);
    m_selectionTopColor = QColor(176, 190, 215);
    m_selectionBottomColor = QColor(131, 151, 184);
    m_preferencesIconEnabled = false;
    m_contextIconEnabled = false;
    m_addIconEnabled = false;
    m_removeIconEnabled = false;
    m_sorted = false;
    m_rowLayout = nullptr;
    m_layout = nullptr;
    m_arrowLabel = nullptr;
    m_iconLabel = nullptr;
    m_preferencesIcon = nullptr;
    m_contextIcon = nullptr;
    m_contextMenu = nullptr;
    m_addIcon = nullptr;
    m_removeIcon = nullptr;
    // The row gets this spacing only once setSpacing() has set m_hasSpacer, but the children's
    // spacing is counted from it in either case.
    m_spacing = Indent;
    m_hasSpacer = false;
    m_deleting = false;
    m_itemsOrdered = true;
    m_icon = icon;
    m_arrowImage = QStringLiteral("Blank");
    // Kept in a function member, so how a drag is run can be replaced. exec() returns only when
    // the drag has ended.
    m_execDrag = [](QDrag *drag) { drag->exec(Qt::CopyAction | Qt::MoveAction); };
    setContextMenuPolicy(Qt::CustomContextMenu);

    // No widget is made now: most rows of a large tree sit in collapsed
    // branches and are never shown, so the row waits for its first use
    // (ensureRow) and the label for the first ask.
    m_text = label;
    m_textFormat = Qt::AutoText;
}

QLabel *NavBarItem::makeTextLabel()
{
    auto *label = new QLabel(this);
    // Stored before applyTextLook() below, which reads this pointer and does nothing while it is
    // null.
    m_textLabel.m_label = label;
    // Hidden until ensureRow() puts it into the layout; a visible label without a place would lie
    // in the item's top left corner.
    label->hide();
    label->setTextFormat(m_textFormat);
    label->setText(m_text);
    applyTextLook();
    return label;
}

void NavBarItem::ensureRow()
{
    // m_layout doubles as the mark that the row exists, so it is set only near the end and later
    // calls return here.
    if (m_layout)
        return;
    m_rowLayout = new QHBoxLayout;
    m_rowLayout->setSpacing(2);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);

    m_arrowLabel = new NavBarLabel(this);
    // Uses the image remembered by setArrowImage(), which may have been called long before the row
    // existed.
    setImage(m_arrowLabel, m_arrowImage);
    connect(m_arrowLabel, qOverload<>(&NavBarLabel::mousePressEvent), this,
            &NavBarItem::arrowMousePressEvent);

    // Under the window's style sheet every widget of a shown row costs a
    // polish, so a row without an icon has no icon label at all.
    if (!m_icon.isNull()) {
        m_iconLabel = new QLabel(this);
        m_iconLabel->setPixmap(m_icon);
    }

    // The row reads: spacer, arrow, icon, 4 pixels, text, stretch, 5 pixels. Spacer and icon may
    // be missing, so code that needs a position finds it from the text label or tests the first
    // entry.
    if (m_hasSpacer)
        m_rowLayout->insertSpacing(0, m_spacing);
    m_rowLayout->addWidget(m_arrowLabel);
    if (m_iconLabel)
        m_rowLayout->addWidget(m_iconLabel);
    m_rowLayout->addSpacing(4);
    m_rowLayout->addWidget(m_textLabel.get());
    m_rowLayout->addStretch(1);
    m_rowLayout->addSpacing(5);

    m_layout = new QVBoxLayout;
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addLayout(m_rowLayout);
    setLayout(m_layout);
    m_textLabel->show();
    // Icons enabled before the row existed are made now. ensureHoverIcons() calls back into this
    // method, which returns at once because m_layout is set.
    if (m_preferencesIconEnabled || m_contextIconEnabled || m_addIconEnabled || m_removeIconEnabled)
        ensureHoverIcons();
}

// Puts off making the children: the item counts as expandable at once, but make() runs only when
// they are first needed. Without a function or without labels nothing changes.
void NavBarItem::setChildrenMaker(std::function<void()> make, QStringList labels)
{
    if (!make || labels.isEmpty())
        return;
    m_makeChildren = std::move(make);
    m_pendingLabels = std::move(labels);
    m_expandable = true;
    setArrowImage(m_selected ? QStringLiteral("ArrowCollapsedSelected") : QStringLiteral("ArrowCollapsed"));
}

void NavBarItem::ensureChildren()
{
    if (!m_makeChildren)
        return;
    // Taken first: making the children asks for them again.
    std::function<void()> const make = std::move(m_makeChildren);
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly; the
    // test above depends on it.
    m_makeChildren = nullptr;
    m_pendingLabels.clear();
    make();
}

// The hover icons only show on a selected row; they are made once one of
// them is enabled on a shown row, or the row is selected. Until the row is
// first selected they have no parent: a shown row then polishes no icons.
void NavBarItem::ensureHoverIcons()
{
    ensureRow();
    // The four icons are made together, so one pointer tells for all.
    if (m_preferencesIcon)
        return;
    m_preferencesIcon = makeHoverIcon(QStringLiteral("PreferencesInactive"),
                                      &NavBarItem::preferencesIconEnterEvent,
                                      &NavBarItem::preferencesIconLeaveEvent,
                                      &NavBarItem::preferencesIconMousePressEvent);
    m_contextIcon = makeHoverIcon(QStringLiteral("ContextInactive"),
                                  &NavBarItem::contextIconEnterEvent,
                                  &NavBarItem::contextIconLeaveEvent,
                                  &NavBarItem::contextIconMousePressEvent);
    m_addIcon = makeHoverIcon(QStringLiteral("AddInactive"), &NavBarItem::addIconEnterEvent,
                              &NavBarItem::addIconLeaveEvent, &NavBarItem::addIconMousePressEvent);
    m_removeIcon = makeHoverIcon(QStringLiteral("RemoveInactive"),
                                 &NavBarItem::removeIconEnterEvent,
                                 &NavBarItem::removeIconLeaveEvent,
                                 &NavBarItem::removeIconMousePressEvent);
}

// The name is kept as well as shown, so a row built later starts with the right arrow.
void NavBarItem::setArrowImage(const QString &name)
{
    m_arrowImage = name;
    if (m_arrowLabel)
        setImage(m_arrowLabel, name);
}

void NavBarItem::setVisible(bool visible)
{
    // Hiding needs no row, so only a request to show builds one.
    if (visible)
        ensureRow();
    QWidget::setVisible(visible);
}

// The icon comes without a parent and gets one when setSelected() puts it into the row's layout.
// The destructor deletes it in both cases.
NavBarLabel *NavBarItem::makeHoverIcon(const QString &image, void (NavBarItem::*enter)(),
                                       void (NavBarItem::*leave)(), void (NavBarItem::*press)())
{
    auto *icon = new NavBarLabel;
    icon->hide();
    setImage(icon, image);
    connect(icon, qOverload<>(&NavBarLabel::enterEvent), this, enter);
    connect(icon, qOverload<>(&NavBarLabel::leaveEvent), this, leave);
    connect(icon, qOverload<>(&NavBarLabel::mousePressEvent), this, press);
    return icon;
}

NavBarItem::~NavBarItem()
{
    // Tell the bar first, so it never keeps a pointer to a dying item. The
    // children go with this item: what this call tells covers them, and one
    // call each, relayed up the whole branch, would cost more than the rows.
    auto *parentItem = qobject_cast<NavBarItem *>(m_parentNode.data());
    if (!parentItem || !parentItem->m_deleting)
        emit selected(nullptr);
    // Read by the children's destructors, which then stay silent.
    m_deleting = true;
    while (!m_items.isEmpty()) {
        // Off the list before the delete, because the child's own destructor removes itself from
        // this list too.
        NavBarItem *child = m_items.takeFirst();
        if (m_layout)
            m_layout->removeWidget(child);
        delete child;
    }
    // Hover icons of a row never selected are no children of it.
    for (NavBarLabel *icon : {m_preferencesIcon, m_contextIcon, m_addIcon, m_removeIcon})
        delete icon;
    detachFromParent();
}

// An item deleted directly, not through its parent, must not stay listed there.
void NavBarItem::detachFromParent()
{
    if (auto *parentItem = qobject_cast<NavBarItem *>(m_parentNode.data()))
        parentItem->m_items.removeAll(this);
    else if (auto *group = qobject_cast<NavBarGroup *>(m_parentNode.data()))
        group->m_items.removeAll(this);
}

void NavBarItem::setLabelText(QString text)
{
    m_text = text;
    // Asks first whether the label exists, so renaming a row that was never shown does not create
    // one; it will take m_text when made.
    if (m_textLabel.exists())
        m_textLabel->setText(text);
    // A relabelled child may now be out of order among its siblings.
    if (auto *parentItem = qobject_cast<NavBarItem *>(m_parentNode.data()))
        parentItem->m_itemsOrdered = false;
    else if (auto *group = qobject_cast<NavBarGroup *>(m_parentNode.data()))
        group->m_itemsOrdered = false;
    update();
}

void NavBarItem::setBold(bool bold)
{
    m_bold = bold;
    // A selected item stays bold; the flag shows at the next deselection.
    if (!m_selected)
        applyTextLook();
    update();
}

void NavBarItem::setColor(QColor color)
{
    m_color = color;
    // A selected row has white text, so the new colour waits in m_color until setSelected(false)
    // applies it.
    if (!m_selected) {
        applyTextLook();
        update();
    }
}

void NavBarItem::setTextFormat(Qt::TextFormat format)
{
    m_textFormat = format;
    if (m_textLabel.exists())
        m_textLabel->setTextFormat(format);
}

// A label not made yet takes the look when it is made.
void NavBarItem::applyTextLook()
{
    QLabel *label = m_textLabel.m_label;
    if (!label)
        return;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, m_selected ? QColor(Qt::white) : m_color);
    label->setPalette(palette);
    // Size and weight in one change: each font change relays the label out.
    QFont font = label->font();
    font.setPointSize(10);
    // On Qt's weight scale 75 is bold and 50 is normal.
    font.setWeight(m_selected || m_bold ? 75 : 50);
    label->setFont(font);
}

// Before the row exists only the flag is stored, and ensureRow() acts on it. On a built row the
// icons are made but stay hidden: setSelected(true) is what places the enabled ones. The three
// setters below work alike.
void NavBarItem::setPreferencesIconEnabled(bool enabled)
{
    m_preferencesIconEnabled = enabled;
    if (enabled && m_layout)
        ensureHoverIcons();
}

void NavBarItem::setContextIconEnabled(bool enabled)
{
    m_contextIconEnabled = enabled;
    if (enabled && m_layout)
        ensureHoverIcons();
}

void NavBarItem::setAddIconEnabled(bool enabled)
{
    m_addIconEnabled = enabled;
    if (enabled && m_layout)
        ensureHoverIcons();
}

void NavBarItem::setRemoveIconEnabled(bool enabled)
{
    m_removeIconEnabled = enabled;
    if (enabled && m_layout)
        ensureHoverIcons();
}

void NavBarItem::setSpacing(int spacing)
{
    m_spacing = spacing;
    m_hasSpacer = true;
    if (m_rowLayout) {
        // The first entry is either the spacer of an earlier call, which is resized in place, or
        // the arrow, before which a new spacer goes in.
        QLayoutItem *first = m_rowLayout->itemAt(0);
        if (first && first->spacerItem()) {
            QSpacerItem *spacer = first->spacerItem();
            spacer->changeSize(spacing, spacer->sizeHint().height(), QSizePolicy::Minimum,
                               QSizePolicy::Minimum);
        } else {
            m_rowLayout->insertSpacing(0, spacing);
        }
        // Qt's layout does not notice changeSize() on its own; without this the old width would
        // stay.
        m_rowLayout->invalidate();
    }
    // Each level is one step further in than its parent, so a row at 16 has children at 32 and
    // grandchildren at 48.
    for (NavBarItem *child : qAsConst(m_items))
        child->setSpacing(spacing + Indent);
}

// Right after the stretch that follows the text.
int NavBarItem::hoverIconPosition() const
{
    // The text is at index n and the stretch at n + 1. In a row with spacer, arrow, gap and text,
    // the text is at 3 and the icons go in at 5.
    return m_rowLayout->indexOf(m_textLabel.get()) + 2;
}

// Sets the look of the row and reports the change; the previously selected item is deselected by
// the bar when the signal reaches it. The signal is sent even when the state was the same before.
void NavBarItem::setSelected(bool selected)
{
    m_selected = selected;
    ensureHoverIcons();
    NavBarLabel *icons[] = {m_removeIcon, m_addIcon, m_preferencesIcon, m_contextIcon};
    for (NavBarLabel *icon : icons) {
        // All four leave the layout first, so selecting a selected row again does not insert an
        // icon twice and icons disabled since then disappear.
        m_rowLayout->removeWidget(icon);
        icon->hide();
    }
    if (selected) {
        const bool enabled[] = {m_removeIconEnabled, m_addIconEnabled, m_preferencesIconEnabled,
                                m_contextIconEnabled};
        const char *names[] = {"RemoveInactiveSelected", "AddInactiveSelected",
                               "PreferencesInactiveSelected", "ContextInactiveSelected"};
        for (int i = 0; i < 4; ++i) {
            if (!enabled[i])
                continue;
            // Each icon goes in at the same index and pushes the earlier ones to the right, so the
            // array order is reversed on screen: context, preferences, add, remove.
            m_rowLayout->insertWidget(hoverIconPosition(), icons[i]);
            setImage(icons[i], QLatin1String(names[i]));
            icons[i]->show();
        }
        if (m_expanded)
            setArrowImage(QStringLiteral("ArrowExpandedSelected"));
        else
            setArrowImage(!hasChildren() ? QStringLiteral("Blank")
                                         : QStringLiteral("ArrowCollapsedSelected"));
    } else {
        if (m_expanded)
            setArrowImage(QStringLiteral("ArrowExpanded"));
        else
            setArrowImage(!hasChildren() ? QStringLiteral("Blank")
                                         : QStringLiteral("ArrowCollapsed"));
    }
    applyTextLook();
    update();
    // The parameter hides the signal of the same name, hence the explicit this.
    if (selected)
        emit this->selected(this);
    else
        emit unselected(this);
}

// Opens or closes the branch without asking whether the item is expandable; expand() and
// collapse() ask first. The row is built in both cases, because the helper that shows or hides the
// children works on m_layout.
void NavBarItem::setExpanded(bool expanded)
{
    // Before anything else, since the arrow and the list of rows to show both depend on m_items.
    if (expanded)
        ensureChildren();
    m_expanded = expanded;
    ensureRow();
    if (expanded) {
        if (m_selected)
            setArrowImage(QStringLiteral("ArrowExpandedSelected"));
        else
            setArrowImage(m_items.isEmpty() ? QStringLiteral("Blank")
                                                     : QStringLiteral("ArrowExpanded"));
        NavBarLayout::showItems(m_layout, m_items);
    } else {
        if (m_selected)
            setArrowImage(QStringLiteral("ArrowCollapsedSelected"));
        else
            setArrowImage(!hasChildren() ? QStringLiteral("Blank")
                                         : QStringLiteral("ArrowCollapsed"));
        NavBarLayout::hideItems(m_layout);
    }
    update();
}

void NavBarItem::expand()
{
    if (m_expandable)
        setExpanded(true);
}

void NavBarItem::collapse()
{
    if (!m_expandable)
        return;
    setExpanded(false);
    // The selected item may be inside the branch just closed, so the selection is cleared.
    emit selected(nullptr);
}

void NavBarItem::expandAll()
{
    if (!m_expandable)
        return;
    // Opened before the loop, because this is what makes pending children; the loop would
    // otherwise find none. On a large tree the call therefore builds every expandable branch below
    // this item.
    setExpanded(true);
    for (NavBarItem *child : qAsConst(m_items))
        if (child->m_expandable)
            child->expandAll();
}

void NavBarItem::collapseAll()
{
    if (!m_expandable)
        return;
    // Closing does not make pending children, so branches never opened stay unmade.
    for (NavBarItem *child : qAsConst(m_items))
        if (child->m_expandable)
            child->collapseAll();
    setExpanded(false);
    emit selected(nullptr);
}

// Makes a child for this item but does not list it; the callers insert it into m_items.
NavBarItem *NavBarItem::createChild(QString label, QPixmap icon)
{
    auto *child = new NavBarItem(icon, label, this);
    // Relays the child's signal as this item's own. Repeated on each level, it carries a selection
    // from any depth up to the group.
    connect(child, &NavBarItem::selected, this, &NavBarItem::selected);
    child->setSpacing(m_spacing + Indent);
    setArrowImage(QStringLiteral("ArrowCollapsed"));
    return child;
}

// Lists the child without showing it: it appears at the next setExpanded(true). A group, by
// contrast, refreshes its rows at once.
NavBarItem *NavBarItem::addItem(QString label, QPixmap icon)
{
    NavBarItem *child = createChild(label, icon);
    const int position = m_sorted ? NavBarLayout::sortedPosition(m_items, label, m_itemsOrdered)
                                  : m_items.count();
    // Inserted after the position is worked out on the list without the child. noteInsert() gets
    // the same position, to go with the order flag.
    m_items.insert(position, child);
    NavBarLayout::noteInsert(m_items, position, m_itemsOrdered);
    m_expandable = true;
    return child;
}

NavBarItem *NavBarItem::addItemAt(int position, QString label, QPixmap icon)
{
    NavBarItem *child = createChild(label, icon);
    position = clampPosition(position, m_items.count());
    m_items.insert(position, child);
    NavBarLayout::noteInsert(m_items, position, m_itemsOrdered);
    m_expandable = true;
    return child;
}

void NavBarItem::addItem(NavBarItem *item)
{
    if (!item)
        return;
    const int position = m_sorted ? NavBarLayout::sortedPosition(
                                        m_items, item->text(), m_itemsOrdered)
                                  : m_items.count();
    m_items.insert(position, item);
    NavBarLayout::noteInsert(m_items, position, m_itemsOrdered);
    m_expandable = true;
}

// Adopts an existing item, as a drop does, and leaves this branch open so the new row can be seen.
void NavBarItem::insertItem(int position, NavBarItem *item)
{
    if (!item)
        return;
    position = clampPosition(position, m_items.count());
    m_items.insert(position, item);
    NavBarLayout::noteInsert(m_items, position, m_itemsOrdered);
    item->m_parentNode = this;
    // Also shifts the whole branch under the item to its new depth.
    item->setSpacing(m_spacing + Indent);
    // Closing and opening again puts the rows back in list order, with the new one in its place.
    setExpanded(false);
    setExpanded(true);
    m_expandable = true;
}

// Unlists the item and hands it to the caller, who then owns it. Null when it is not a direct
// child.
NavBarItem *NavBarItem::takeItem(NavBarItem *item)
{
    const int index = m_items.indexOf(item);
    if (index < 0)
        return nullptr;
    if (m_layout)
        m_layout->removeWidget(item);
    // Without a parent a visible widget would become a window of its own.
    item->hide();
    m_items.removeAt(index);
    // Out of this widget tree, so deleting this item cannot delete the taken one.
    item->setParent(nullptr);
    return item;
}

void NavBarItem::removeItem(QString label)
{
    removeItem(item(label));
}

void NavBarItem::removeItem(NavBarItem *item)
{
    const int index = m_items.indexOf(item);
    if (!item || index < 0)
        return;
    // Sent while the item still exists, so the bar can deselect it before it is deleted.
    emit selected(nullptr);
    if (m_layout)
        m_layout->removeWidget(item);
    m_items.removeAt(index);
    delete item;
    // After the last child the branch is closed, which also brings the arrow up to date.
    if (m_items.isEmpty())
        setExpanded(false);
}

NavBarItem *NavBarItem::item(QString label)
{
    return item(itemIndex(label));
}

NavBarItem *NavBarItem::item(int position)
{
    // Asking for a child by position or label is enough to make the pending children, even if the
    // branch was never opened.
    ensureChildren();
    return NavBarLayout::itemAt(m_items, position);
}

int NavBarItem::itemIndex(QString label)
{
    ensureChildren();
    return NavBarLayout::indexOfLabel(m_items, label);
}

bool NavBarItem::itemExists(QString label)
{
    return itemIndex(label) >= 0;
}

// Compares pointers and makes no children: a child that has not been made yet has no pointer to
// ask about.
bool NavBarItem::itemExists(NavBarItem *item)
{
    return NavBarLayout::containsItem(m_items, item);
}

// The point is in this item's coordinates. Null means that no child was hit, and the caller then
// takes this item itself.
NavBarItem *NavBarItem::itemAt(QPoint point)
{
    for (NavBarItem *child : qAsConst(m_items)) {
        // Left of a child's text the child does not count, so during a drag a pointer further to
        // the left picks the parent level.
        if (point.x() <= child->m_textLabel->x())
            continue;
        if (point.y() < child->y() || point.y() >= child->y() + child->height())
            continue;
        if (!child->m_items.isEmpty() && child->m_expanded) {
            if (NavBarItem *hit = child->itemAt(point - child->pos()))
                return hit;
        }
        return child;
    }
    return nullptr;
}

// Adds up the positions on the way down to the item, so the result is relative to this item's
// parent widget. (-1, -1) stands for not found and is passed up unchanged.
QPoint NavBarItem::positionInItem(NavBarItem *item)
{
    if (item == this)
        return pos();
    for (NavBarItem *child : qAsConst(m_items)) {
        const QPoint position = child->positionInItem(item);
        if (position != QPoint(-1, -1))
            return position + pos();
    }
    return QPoint(-1, -1);
}

// Joins the labels from the item up to the group: C under B in group G gives C@B@G. With
// m_nameFromParentOnly the item leaves out its own label and gives B@G, the same as its parent.
// NavBar uses these names to keep an item from being dropped into its own branch.
QString NavBarItem::fullName()
{
    const QString &label = m_text;
    if (auto *parentItem = qobject_cast<NavBarItem *>(m_parentNode.data())) {
        const QString parentName = parentItem->fullName();
        return m_nameFromParentOnly ? parentName : label + QLatin1Char('@') + parentName;
    }
    if (auto *group = qobject_cast<NavBarGroup *>(m_parentNode.data()))
        return m_nameFromParentOnly ? group->m_name : label + QLatin1Char('@') + group->m_name;
    return label;
}

void NavBarItem::preferencesIconEnterEvent()
{
    // The hover icons are on show only while the row is selected, so enter and leave switch
    // between the images for a selected row.
    setImage(m_preferencesIcon, QStringLiteral("PreferencesActiveSelected"));
}

void NavBarItem::preferencesIconLeaveEvent()
{
    setImage(m_preferencesIcon, QStringLiteral("PreferencesInactiveSelected"));
}

void NavBarItem::preferencesIconMousePressEvent()
{
    emit preferencesClicked(this);
}

void NavBarItem::contextIconEnterEvent()
{
    setImage(m_contextIcon, QStringLiteral("ContextActiveSelected"));
}

void NavBarItem::contextIconLeaveEvent()
{
    setImage(m_contextIcon, QStringLiteral("ContextInactiveSelected"));
}

void NavBarItem::contextIconMousePressEvent()
{
    // The signal comes first, so a slot can prepare m_contextMenu before it is opened.
    emit contextClicked(this);
    if (!m_contextMenu)
        return;
    NavBarLayout::execMenuAt(m_contextMenu, m_contextIcon);
}

void NavBarItem::addIconEnterEvent()
{
    setImage(m_addIcon, QStringLiteral("AddActiveSelected"));
}

void NavBarItem::addIconLeaveEvent()
{
    setImage(m_addIcon, QStringLiteral("AddInactiveSelected"));
}

void NavBarItem::addIconMousePressEvent()
{
    emit addClicked(this);
}

void NavBarItem::removeIconEnterEvent()
{
    setImage(m_removeIcon, QStringLiteral("RemoveActiveSelected"));
}

void NavBarItem::removeIconLeaveEvent()
{
    setImage(m_removeIcon, QStringLiteral("RemoveInactiveSelected"));
}

void NavBarItem::removeIconMousePressEvent()
{
    emit removeClicked(this);
}

void NavBarItem::arrowMousePressEvent()
{
    // Opening makes pending children first, through setExpanded(). The selection is left alone,
    // unlike in collapse().
    if (hasChildren())
        setExpanded(!m_expanded);
}

// Every new widget asks to be polished once the event loop runs. Most rows
// of a large tree are never shown, and a hidden row is polished when it is
// first shown anyway, so the ask is dropped for rows still hidden.
bool NavBarItem::event(QEvent *event)
{
    if (event->type() == QEvent::PolishRequest && isHidden())
        return true;
    return QWidget::event(event);
}

// Only notes where a drag might start; the selection waits for the release. The base class is not
// called, because it would ignore the event and Qt would then offer it to the parent row as well.
void NavBarItem::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragStartPosition = event->localPos().toPoint();
}

void NavBarItem::mouseReleaseEvent(QMouseEvent *event)
{
    // The arrow handles its own press; its release must not select the row.
    if (m_arrowLabel && m_arrowLabel->geometry().contains(event->pos()))
        return;
    if (event->button() == Qt::LeftButton)
        m_dragStartPosition = event->localPos().toPoint();
    // Below the first 20 pixels the widget belongs to the children: a release at y 19 selects this
    // row, one at 20 does not.
    if (qRound(event->localPos().y()) < RowHeight)
        setSelected(true);
}

void NavBarItem::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (qRound(event->localPos().y()) < RowHeight && hasChildren())
        setExpanded(!m_expanded);
    // Sent for every double click, whether or not the branch was toggled.
    emit doubleClicked(this);
}

void NavBarItem::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Small movements during a click are no drag. The distance is the sum of both axes: 6 across
    // and 5 down count as 11.
    if ((event->localPos().toPoint() - m_dragStartPosition).manhattanLength()
        < QApplication::startDragDistance())
        return;
    if (!m_draggable)
        return;
    auto *drag = new QDrag(this);
    auto *mimeData = new QMimeData;
    // The text is the full name. NavBar does not read it on a drop but moves its selected item.
    // The QDrag takes ownership of the mime data.
    mimeData->setText(fullName());
    drag->setMimeData(mimeData);
    m_execDrag(drag);
}

void NavBarItem::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    const QRect area = event->rect();
    // paintSelection() gets the width of the exposed area, so a partial repaint is followed by a
    // request for a whole one.
    if (area.x() > 0 || area.y() > 0)
        update();
    if (!m_selected)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    NavBarLayout::paintSelection(&painter, area.width(), m_selectionTopColor,
                                 m_selectionBottomColor);
}
