/*
 * Keeps a row's vertical layout in step with its list of child items, finds where labels belong in
 * that list, and draws the row's images, selection band and menus. The item lists belong to the
 * callers and are only read here, while layout entries are taken out and deleted as rows move or
 * go. Sorted inserts share an order flag held by the caller: sortedPosition reads or recomputes it
 * before the insertion, and noteInsert checks it once the item is in the list.
 */
#include "navbarlayout.h"

#include "navbaritem.h"
#include "navbarlabel.h"

#include <QLayoutItem>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPixmapCache>
#include <QVBoxLayout>

#include <algorithm>

namespace NavBarLayout {

QPixmap image(const QString &name)
{
    // Looked up by our own key: loading by file name asks the resource for its
    // time stamp on every call, which costs more than building the row.
    const QString path = QStringLiteral(":/Quorvane/icons/NavBar/%1.png").arg(name);
    QPixmap pixmap;
    if (!QPixmapCache::find(path, &pixmap)) {
        pixmap.load(path);
        QPixmapCache::insert(path, pixmap);
    }
    return pixmap;
}

void setImage(NavBarLabel *label, const QString &name)
{
    // Setting the same image again would still relayout and repaint the row.
    const QPixmap pixmap = image(name);
    // Copies of one cached pixmap share a cache key, so equal keys mean the label already shows
    // this image.
    if (label->pixmap(Qt::ReturnByValue).cacheKey() != pixmap.cacheKey())
        label->setPixmap(pixmap);
}

// Tells whether the layout lacks just the item at this position. Row included, it must then hold
// as many entries as there are items. With items a, b, c, d and b new, it holds row, a, c, d: a is
// at entry 1, c at 2 and d at 3. Only the neighbours and the end are compared; the rest relies on
// the caller's word that nothing else changed.
static bool takesOneInsert(QVBoxLayout *layout, const QList<NavBarItem *> &items, int at)
{
    if (at < 0 || at >= items.count() || layout->count() != items.count())
        return false;
    if (at > 0 && layout->itemAt(at)->widget() != items.at(at - 1))
        return false;
    if (at + 1 < items.count() && layout->itemAt(at + 1)->widget() != items.at(at + 1))
        return false;
    return layout->itemAt(layout->count() - 1)->widget() == items.last() || at + 1 == items.count();
}

void showItems(QVBoxLayout *layout, const QList<NavBarItem *> &items, int insertedAt)
{
    // Showing a child of a visible widget lays the parent out at once, which
    // would make filling a long list quadratic. With the layout switched off
    // meanwhile, the one pass that its pending layout request makes suffices.
    const bool enabled = layout->isEnabled();
    layout->setEnabled(false);
    if (takesOneInsert(layout, items, insertedAt)) {
        NavBarItem *item = items.at(insertedAt);
        item->ensureRow();
        layout->insertWidget(insertedAt + 1, item);
        if (item->isHidden())
            item->show();
        layout->setEnabled(enabled);
        return;
    }
    for (int i = 0; i < items.count(); ++i) {
        NavBarItem *item = items.at(i);
        // A row joins a layout whole: it shows along with its parent.
        item->ensureRow();
        QLayoutItem *entry = layout->itemAt(i + 1);
        if (!entry || entry->widget() != item) {
            // Entries up to i are already right, so a misplaced item is moved forward from further
            // back. With row, a, b, c and items a, c, entry 2 becomes c and b slides to the end.
            int current = layout->indexOf(item);
            if (current >= 0)
                delete layout->takeAt(current);
            layout->insertWidget(i + 1, item);
        }
        if (item->isHidden())
            item->show();
    }
    // What is left past the last item belongs to rows no longer in the list. Deleting an entry
    // frees only the layout's wrapper; the widget lives on, so it must be hidden.
    while (layout->count() > items.count() + 1) {
        QLayoutItem *entry = layout->takeAt(items.count() + 1);
        if (entry->widget())
            entry->widget()->hide();
        delete entry;
    }
    layout->setEnabled(enabled);
}

void hideItems(QVBoxLayout *layout)
{
    while (layout->count() > 1) {
        QLayoutItem *entry = layout->takeAt(1);
        if (entry->widget())
            entry->widget()->hide();
        delete entry;
    }
}

static int compareLabels(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

int sortedPosition(const QList<NavBarItem *> &items, const QString &label, bool &ordered)
{
    if (ordered) {
        // The upper bound places a new label after its equals: "PEAR" goes to 2 in "apple",
        // "pear".
        auto it = std::upper_bound(items.cbegin(), items.cend(), label,
                                   [](const QString &text, const NavBarItem *item) {
                                       return compareLabels(text, item->text()) < 0;
                                   });
        return int(it - items.cbegin());
    }
    int position = -1;
    bool inOrder = true;
    QString previous;
    // The walk goes on after the position is found, because the flag needs the whole list
    // compared.
    for (int i = 0; i < items.count(); ++i) {
        const QString text = items.at(i)->text();
        if (position < 0 && compareLabels(text, label) > 0)
            position = i;
        if (i > 0 && compareLabels(previous, text) > 0)
            inOrder = false;
        previous = text;
    }
    ordered = inOrder;
    return position < 0 ? items.count() : position;
}

int indexOfLabel(const QList<NavBarItem *> &items, const QString &label)
{
    for (int i = 0; i < items.count(); ++i)
        if (items.at(i)->text() == label)
            return i;
    return -1;
}

NavBarItem *itemAt(const QList<NavBarItem *> &items, int position)
{
    return position >= 0 && position < items.count() ? items.at(position) : nullptr;
}

// Searches depth first by pointer and reads m_items directly, so children still to be made are
// neither found nor made.
bool containsItem(const QList<NavBarItem *> &items, const NavBarItem *item)
{
    for (NavBarItem *candidate : items)
        if (candidate == item || containsItem(candidate->m_items, item))
            return true;
    return false;
}

// Expects the item to be in the list already. In an ordered list only its two neighbours can
// disagree with it. The flag is only ever cleared here; the linear walk in sortedPosition can set
// it again.
void noteInsert(const QList<NavBarItem *> &items, int position, bool &ordered)
{
    if (!ordered)
        return;
    const QString text = items.at(position)->text();
    if (position > 0 && compareLabels(items.at(position - 1)->text(), text) > 0)
        ordered = false;
    else if (position + 1 < items.count()
             && compareLabels(text, items.at(position + 1)->text()) > 0)
        ordered = false;
}

void paintSelection(QPainter *painter, int width, const QColor &top, const QColor &bottom)
{
    const int rowHeight = 20;
    QLinearGradient gradient(width, 0, width, rowHeight);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    // A QRect built from two points includes both corners, hence the minus ones.
    painter->fillRect(QRect(QPoint(0, 0), QPoint(width - 1, rowHeight - 1)), gradient);
    painter->setPen(QColor((top.red() + bottom.red()) / 2, (top.green() + bottom.green()) / 2,
                           (top.blue() + bottom.blue()) / 2));
    painter->drawLine(0, 0, width, 0);
}

void execMenuAt(QMenu *menu, QWidget *icon)
{
    const QPoint corner = icon->mapToGlobal(QPoint(0, 0));
    // The size hint serves because a menu not yet shown may have no final width. For a 16 by 16
    // icon at 300, 50 and a hint 120 wide, the menu opens at 188, 64.
    menu->exec(corner + QPoint(icon->width() / 2 - menu->sizeHint().width(),
                               icon->height() / 2 + 6));
}

} // namespace NavBarLayout
