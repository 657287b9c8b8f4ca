#pragma once

#include <QList>
#include <QPixmap>
#include <QString>

class NavBarItem;
class NavBarLabel;
class QVBoxLayout;

// Helpers shared by the groups and items of the navigation bar. Both keep a
// vertical layout whose entry 0 is their own row and whose further entries
// are the shown children.
namespace NavBarLayout {

// ":/Quorvane/icons/NavBar/<name>.png"; QPixmap caches the decoded file, so
// thousands of rows share one image per name.
QPixmap image(const QString &name);
void setImage(NavBarLabel *label, const QString &name);

// Makes entries 1.. of the layout exactly the given items in order, shown.
// Only entries that are out of place are touched, so adding one item to a
// long list costs a pointer walk, not a rebuild of the layout.
void showItems(QVBoxLayout *layout, const QList<NavBarItem *> &items);

// Takes entries 1.. out of the layout and hides their widgets.
void hideItems(QVBoxLayout *layout);

// Position before the first item whose label compares greater than the label,
// case-insensitively. While the list is known to be in order this is a binary
// search; otherwise a linear walk that also finds out whether it is in order.
int sortedPosition(const QList<NavBarItem *> &items, const QString &label, bool &ordered);

// Keeps the order flag up to date after an insertion at a position.
void noteInsert(const QList<NavBarItem *> &items, int position, bool &ordered);

} // namespace NavBarLayout
