#pragma once

#include <QList>
#include <QPixmap>
#include <QString>

class NavBarItem;
class NavBarLabel;
class QColor;
class QMenu;
class QPainter;
class QVBoxLayout;
class QWidget;

// Helpers shared by the groups and items of the navigation bar. Both keep a
// vertical layout whose entry 0 is their own row and whose further entries
// are the shown children.
namespace NavBarLayout {

// ":/Quorvane/icons/NavBar/<name>.png", decoded once and shared by all rows.
QPixmap image(const QString &name);
void setImage(NavBarLabel *label, const QString &name);

// Makes entries 1.. of the layout exactly the given items in order, shown.
// Only entries that are out of place are touched, so adding one item to a
// long list costs a pointer walk, not a rebuild of the layout.
// With insertedAt, the position of one item just added to an otherwise
// unchanged list, a layout that is in step only takes that item in.
void showItems(QVBoxLayout *layout, const QList<NavBarItem *> &items, int insertedAt = -1);

// Takes entries 1.. out of the layout and hides their widgets.
void hideItems(QVBoxLayout *layout);

// Position before the first item whose label compares greater than the label,
// case-insensitively. While the list is known to be in order this is a binary
// search; otherwise a linear walk that also finds out whether it is in order.
int sortedPosition(const QList<NavBarItem *> &items, const QString &label, bool &ordered);

// Lookups shared by groups and items: labels compare case-sensitively.
int indexOfLabel(const QList<NavBarItem *> &items, const QString &label);
NavBarItem *itemAt(const QList<NavBarItem *> &items, int position);
// True when the item is one of the items or below one of them.
bool containsItem(const QList<NavBarItem *> &items, const NavBarItem *item);

// Keeps the order flag up to date after an insertion at a position.
void noteInsert(const QList<NavBarItem *> &items, int position, bool &ordered);

// The selected look of a row: a 20 px gradient band across the given width
// with a top line in the average of the two colours.
void paintSelection(QPainter *painter, int width, const QColor &top, const QColor &bottom);

// Pops the menu up modally with its right edge at the icon's centre and its
// top 6 px below that centre.
void execMenuAt(QMenu *menu, QWidget *icon);

} // namespace NavBarLayout
