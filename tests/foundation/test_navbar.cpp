/*
 * Drives a navigation bar of groups and nested items through real widgets and synthetic mouse and
 * drag events, then reads the bar's members directly to check the outcome. Most tests build a
 * Fixture, show it so that positions are settled, select an item and act on it. The bar holds one
 * selection for all its groups, and that selected item is also what a drag moves. A drag move
 * picks the target and the drop location, and the drop then carries out the move and reports it
 * through itemMoved. The tests also delete items and groups midway, to check that the bar keeps no
 * pointer to them.
 */
#include "navbar.h"
#include "navbargroup.h"
#include "navbaritem.h"
#include "navbarlabel.h"
#include "widgettestsupport.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

using WidgetTest::labels;

namespace {

// Plants: A (a1, a2; open), B, C, E and F (both expandable, no children).
// Devices: D (d1; open), G.
struct Fixture
{
    NavBar bar;
    // Both pointers are set once in the constructor and not reset when a test removes a group.
    // find() goes through both, so tests that remove a group fetch the items they need beforehand.
    NavBarGroup *plants = nullptr;
    NavBarGroup *devices = nullptr;
    // The drag events hold only a pointer to this data, so it lives as long as the fixture.
    QMimeData mime;

    Fixture()
    {
        // The width leaves room for x = 200, the default column of pointOn().
        bar.resize(260, 420);
        bar.setAcceptDrops(true);
        plants = bar.addGroup("Plants");
        plants->setExpandable(true);
        NavBarItem *a = plants->addItem("A");
        a->addItem("a1");
        a->addItem("a2");
        a->setExpanded(true);
        plants->addItem("B");
        plants->addItem("C");
        // Set directly on the member, because E has no child and still has to take drops onto
        // itself.
        plants->addItem("E")->m_expandable = true;
        plants->addItem("F")->m_expandable = true;
        devices = bar.addGroup("Devices");
        devices->setExpandable(true);
        NavBarItem *d = devices->addItem("D");
        d->addItem("d1");
        d->setExpanded(true);
        devices->addItem("G");
        mime.setText("drag");
    }

    // Needed before pointOn() or any drag: heights and positions are settled only once the window
    // is exposed and the queued layout events have run. Tests that look only at selection and
    // membership can do without it.
    bool show()
    {
        bar.show();
        if (!QTest::qWaitForWindowExposed(&bar))
            return false;
        QApplication::processEvents();
        return true;
    }

    // Searches nested items too, so "a1" is found through A. Plants is searched first, and the
    // result is null once an item is gone; labels are unique within the fixture.
    NavBarItem *find(const QString &label)
    {
        for (NavBarGroup *group : {plants, devices})
            if (NavBarItem *item = group->item(label, true))
                return item;
        return nullptr;
    }

    // A point over the item's own row area, at a fraction of its whole height.
    QPoint pointOn(NavBarItem *item, double fraction, int x = 200)
    {
        NavBarGroup *group = plants->itemExists(item) ? plants : devices;
        const int top = group->positionInGroup(item).y();
        // The offset is cut to whole pixels: a height of 30 at 0.25 gives top + 7.
        return QPoint(x, top + int(item->height() * fraction));
    }

    // Returns whether the move, not the enter, was accepted. The enter has to come first, because
    // Qt passes drag moves on to the widget that accepted it. The drag is left open, so a test can
    // read m_dropItem and m_dropLocation before calling drop().
    bool dragTo(QPoint point)
    {
        QDragEnterEvent enter(point, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&bar, &enter);
        QDragMoveEvent move(point, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&bar, &move);
        return move.isAccepted();
    }

    // Call after dragTo(), with the drag still open. True means only that the event was accepted:
    // the bar accepts the drop even where the move was refused, so tests count itemMoved to learn
    // whether anything moved.
    bool drop(QPoint point)
    {
        QDropEvent event(point, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&bar, &event);
        return event.isAccepted();
    }
};

// Bits for the switches column of dropRules, combined with a bitwise or: OtherParent | Expandable
// is 1 + 4 = 5.
enum Switch { OtherParent = 1, OtherGroup = 2, Expandable = 4 };

} // namespace

class TestNavBar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Sends the standard paths to test locations, so the run leaves the user's own settings
        // and data alone.
        QStandardPaths::setTestModeEnabled(true);
        // QSignalSpy keeps signal arguments as QVariant, so both types must be registered before a
        // spy can record them.
        qRegisterMetaType<NavBarItem *>();
        qRegisterMetaType<NavBar::DropLocation>();
    }

    void layout();
    void groupLookups();
    void selectionAcrossGroups();
    void nullSelectionAfter_data();
    void nullSelectionAfter();
    void clearAndRemoveGroup();
    void dropRules_data();
    void dropRules();
    void dropOnItself();
    void ownDescendantWithoutOwnName();
    void emptiedParentCollapses();
    void indentationHitsParent();
    void dragLeaveClearsTarget();
    void targetDeletedDuringDrag();
    void groupHeaderPress();
    void contextMenuPlacement_data();
    void contextMenuPlacement();
    void render();
};

void TestNavBar::layout()
{
    NavBar bar;
    QCOMPARE(bar.m_layout->contentsMargins(), QMargins(0, 10, 0, 10));
    // Ignored makes a parent layout disregard the bar's width hint, so long labels do not force
    // the bar wider.
    QCOMPARE(bar.sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    QCOMPARE(bar.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    NavBarGroup *first = bar.addGroup("First");
    NavBarGroup *second = bar.addGroup("Second");
    // Two groups and the spacer. A new group goes in front of the spacer, which stays last and is
    // all that remains in the layout after clear().
    QCOMPARE(bar.m_layout->count(), 3);
    QCOMPARE(bar.m_layout->itemAt(0)->widget(), first);
    QCOMPARE(bar.m_layout->itemAt(1)->widget(), second);
    QVERIFY(bar.m_layout->itemAt(2)->spacerItem());
    QCOMPARE(bar.m_groups, (QList<NavBarGroup *>{first, second}));
}

// Group names need not be unique. Lookup and removal by name take the first match, so after one
// removal the second "Same" is still there. Names are case sensitive, an index out of range gives
// null, and removing an unknown name changes nothing.
void TestNavBar::groupLookups()
{
    NavBar bar;
    NavBarGroup *first = bar.addGroup("Same");
    NavBarGroup *second = bar.addGroup("Same");
    QCOMPARE(bar.group("Same"), first);
    QCOMPARE(bar.group(1), second);
    QCOMPARE(bar.group(-1), nullptr);
    QCOMPARE(bar.group(2), nullptr);
    QVERIFY(bar.groupExists("Same"));
    QVERIFY(!bar.groupExists("same"));
    bar.removeGroup("Other");
    QCOMPARE(bar.m_groups.count(), 2);
    bar.removeGroup("Same");
    QCOMPARE(bar.m_groups, QList<NavBarGroup *>{second});
}

void TestNavBar::selectionAcrossGroups()
{
    Fixture f;
    QVERIFY(f.show());
    NavBarItem *a1 = f.find("a1");
    NavBarItem *g = f.find("G");
    // A spy records only what is emitted after its construction, so both are made before the
    // clicks.
    QSignalSpy a1Unselected(a1, &NavBarItem::unselected);
    QSignalSpy devicesSelected(f.devices, &NavBarGroup::itemSelected);

    // A release without a press is enough to select an item.
    QTest::mouseRelease(a1, Qt::LeftButton, Qt::NoModifier, QPoint(150, 10));
    QCOMPARE(f.bar.m_selectedItem.data(), a1);
    QVERIFY(a1->m_selected);

    // G is in the other group, so the bar has to carry the change across: a1 loses its mark and
    // reports itself once, while Devices announces G.
    QTest::mouseRelease(g, Qt::LeftButton, Qt::NoModifier, QPoint(150, 10));
    QCOMPARE(f.bar.m_selectedItem.data(), g);
    QVERIFY(g->m_selected);
    QVERIFY(!a1->m_selected);
    QCOMPARE(a1Unselected.count(), 1);
    QCOMPARE(a1Unselected.at(0).at(0).value<NavBarItem *>(), a1);
    QCOMPARE(devicesSelected.count(), 1);
    QCOMPARE(devicesSelected.at(0).at(0).value<NavBarItem *>(), g);

    // Selecting the selected item again deselects nothing.
    QSignalSpy gUnselected(g, &NavBarItem::unselected);
    g->setSelected(true);
    QCOMPARE(gUnselected.count(), 0);
    QCOMPARE(f.bar.m_selectedItem.data(), g);
    QVERIFY(g->m_selected);
}

void TestNavBar::nullSelectionAfter_data()
{
    QTest::addColumn<QString>("selected");
    // A small command that nullSelectionAfter() splits at spaces: in "A remove a2" the label is
    // word 2, in "delete B" it is word 1.
    QTest::addColumn<QString>("action");
    // Each action on an item other than the selected one, or on it, or on its parent.
    QTest::newRow("group removes another item") << "B" << "group remove C";
    QTest::newRow("group removes the selected item") << "B" << "group remove B";
    QTest::newRow("group removes the parent") << "a1" << "group remove A";
    QTest::newRow("item removes a sibling") << "a1" << "A remove a2";
    QTest::newRow("item removes the selected child") << "a1" << "A remove a1";
    // A collapse clears the selection even though B itself is not deleted.
    QTest::newRow("group collapse") << "B" << "group collapse";
    QTest::newRow("group collapseAll") << "a1" << "group collapseAll";
    // B lies outside A, yet the selection is dropped: the rule does not depend on the selected
    // item being inside the collapsed one.
    QTest::newRow("item collapse") << "B" << "A collapse";
    QTest::newRow("item collapseAll") << "a1" << "A collapseAll";
    QTest::newRow("bar collapseAll") << "d1" << "bar collapseAll";
    QTest::newRow("delete selected item") << "B" << "delete B";
    QTest::newRow("delete parent of selected") << "a1" << "delete A";
    QTest::newRow("group clear") << "a2" << "group clear";
}

// Selects an item, runs one action and expects the bar to have no selection left, whether or not
// the action touched the selected item.
void TestNavBar::nullSelectionAfter()
{
    QFETCH(QString, selected);
    QFETCH(QString, action);
    Fixture f;
    QVERIFY(f.show());
    NavBarItem *item = f.find(selected);
    item->setSelected(true);
    QCOMPARE(f.bar.m_selectedItem.data(), item);

    // Prefixes are tested for actions that carry a label and whole strings for the rest, so "group
    // collapse" and "group collapseAll" stay apart. An action that matches no branch fails the
    // test instead of passing unnoticed.
    const QStringList words = action.split(' ');
    NavBarItem *a = f.find("A");
    if (action.startsWith("group remove"))
        f.plants->removeItem(words.at(2));
    else if (action.startsWith("A remove"))
        a->removeItem(words.at(2));
    else if (action == "group collapse")
        f.plants->collapse();
    else if (action == "group collapseAll")
        f.plants->collapseAll();
    else if (action == "A collapse")
        a->collapse();
    else if (action == "A collapseAll")
        a->collapseAll();
    else if (action == "bar collapseAll")
        f.bar.collapseAll();
    else if (action.startsWith("delete"))
        delete f.find(words.at(1));
    else if (action == "group clear")
        f.plants->clear();
    else
        QFAIL("unknown action");

    QCOMPARE(f.bar.m_selectedItem.data(), nullptr);
    // Lets events queued by the action, such as layout and paint requests, run before the bar is
    // used again.
    QApplication::processEvents();
    // The bar must still work after whatever was deleted.
    NavBarItem *g = f.find("G");
    // G serves for every row because it is in Devices, and no action removes anything there.
    g->setSelected(true);
    QCOMPARE(f.bar.m_selectedItem.data(), g);
}

// Three separate fixtures, since each block destroys part of its bar: removing the group that
// holds the selection, clearing the whole bar, and removing a group that the selected item has
// already left.
void TestNavBar::clearAndRemoveGroup()
{
    {
        Fixture f;
        f.find("d1")->setSelected(true);
        f.bar.removeGroup("Devices");
        QCOMPARE(f.bar.m_selectedItem.data(), nullptr);
        QCOMPARE(f.bar.m_groups, QList<NavBarGroup *>{f.plants});
    }
    {
        Fixture f;
        f.find("a2")->setSelected(true);
        f.bar.clear();
        QCOMPARE(f.bar.m_selectedItem.data(), nullptr);
        QVERIFY(f.bar.m_groups.isEmpty());
        // Only the trailing spacer is left.
        QCOMPARE(f.bar.m_layout->count(), 1);
    }
    {
        // An item moved to another group keeps forwarding through its old
        // group; once that group is gone, deleting the item still clears the bar.
        Fixture f;
        f.bar.m_moveToOtherGroupEnabled = true;
        QVERIFY(f.show());
        NavBarItem *b = f.find("B");
        // takeItem() detaches the item without deleting it, so the same object can go into the
        // other group.
        f.devices->insertItem(0, f.plants->takeItem(b));
        // A taken item belongs to the caller and must be deleted here. Deleting A takes a1 and a2
        // with it, which leaves Plants empty.
        for (const char *label : {"A", "C", "E", "F"})
            delete f.plants->takeItem(f.find(label));
        b->setSelected(true);
        QCOMPARE(f.bar.m_selectedItem.data(), b);
        f.bar.removeGroup("Plants");
        // The selection survives this time, because b now sits in Devices; in the first block the
        // selected d1 went down with its group.
        QCOMPARE(f.bar.m_selectedItem.data(), b);
        f.devices->clear();
        QCOMPARE(f.bar.m_selectedItem.data(), nullptr);
    }
}

// One row for each case of a drag and drop. A plain target is split into halves, before and after.
// An empty expandable one is split into thirds: 0.2 lands before it, 0.5 onto it and 0.8 after it.
// Refused rows fill the last four columns with placeholders, since dropRules() returns before
// comparing them.
void TestNavBar::dropRules_data()
{
    QTest::addColumn<QString>("moving");
    QTest::addColumn<QString>("target");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("switches");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("location");
    QTest::addColumn<QString>("parent");        // where the moved item ends up
    QTest::addColumn<QStringList>("children");  // that parent's items afterwards
    // The target's full name as itemMoved reports it: the label, then each parent up to the group,
    // joined by @, as in "a1@A@Plants".
    QTest::addColumn<QString>("toItem");

    const int before = NavBar::DropBefore, onto = NavBar::DropOnto, after = NavBar::DropAfter;
    QTest::newRow("upper half of sibling") << "C" << "B" << 0.25 << 0 << true << before
                                           << "Plants" << QStringList{"A", "C", "B", "E", "F"}
                                           << "B@Plants";
    QTest::newRow("lower half of sibling") << "B" << "C" << 0.75 << 0 << true << after
                                           << "Plants" << QStringList{"A", "C", "B", "E", "F"}
                                           << "C@Plants";
    // F is expandable and still moves with all switches off: reordering among siblings needs no
    // permission.
    QTest::newRow("upper half of sibling above") << "F" << "A" << 0.1 << 0 << true << before
                                                 << "Plants"
                                                 << QStringList{"F", "A", "B", "C", "E"}
                                                 << "A@Plants";
    // B is a child of Plants and a1 a child of A, so this is a change of parent, which no switch
    // allows here.
    QTest::newRow("other parent, switches off") << "B" << "a1" << 0.25 << 0 << false << 0 << ""
                                                << QStringList{} << "";
    QTest::newRow("other parent allowed") << "B" << "a1" << 0.75 << int(OtherParent) << true
                                          << after << "A" << QStringList{"a1", "B", "a2"}
                                          << "a1@A@Plants";
    // The group switch is the wider one: it also permits a change of parent within the same group.
    QTest::newRow("other parent allowed by the group switch")
        << "B" << "a2" << 0.25 << int(OtherGroup) << true << before << "A"
        << QStringList{"a1", "B", "a2"} << "a2@A@Plants";
    // An expandable item needs its own switch on top of the parent switch; the next row adds it
    // and is accepted.
    QTest::newRow("expandable to other parent refused")
        << "E" << "a1" << 0.25 << int(OtherParent) << false << 0 << "" << QStringList{} << "";
    QTest::newRow("expandable to other parent allowed")
        << "E" << "a1" << 0.25 << int(OtherParent | Expandable) << true << before << "A"
        << QStringList{"E", "a1", "a2"} << "a1@A@Plants";
    // B ends up under a new parent although every switch is off: dropping a plain item onto an
    // empty expandable sibling is exempt from the parent rule.
    QTest::newRow("onto empty expandable sibling") << "B" << "E" << 0.5 << 0 << true << onto
                                                   << "E" << QStringList{"B"} << "E@Plants";
    QTest::newRow("top third of empty expandable") << "B" << "E" << 0.2 << 0 << true << before
                                                   << "Plants"
                                                   << QStringList{"A", "C", "B", "E", "F"}
                                                   << "E@Plants";
    QTest::newRow("bottom third of empty expandable")
        << "B" << "E" << 0.8 << 0 << true << after << "Plants"
        << QStringList{"A", "C", "E", "B", "F"} << "E@Plants";
    // The middle third is refused outright; it does not fall back to before or after.
    QTest::newRow("expandable onto empty expandable refused")
        << "F" << "E" << 0.5 << 0 << false << 0 << "" << QStringList{} << "";
    QTest::newRow("expandable onto empty expandable allowed")
        << "F" << "E" << 0.5 << int(Expandable) << true << onto << "E" << QStringList{"F"}
        << "E@Plants";
    // G is under another parent and also in another group, so the parent switch alone is not
    // enough. The next row shows that the group switch alone is.
    QTest::newRow("other group refused by the parent switch")
        << "B" << "G" << 0.25 << int(OtherParent) << false << 0 << "" << QStringList{} << "";
    QTest::newRow("other group allowed") << "B" << "G" << 0.25 << int(OtherGroup) << true
                                         << before << "Devices" << QStringList{"D", "B", "G"}
                                         << "G@Devices";
    // Every switch is on, so only a2's place inside A can cause the refusal; accepting it would
    // put A inside itself.
    QTest::newRow("own descendant refused") << "A" << "a2" << 0.5
                                            << int(OtherParent | OtherGroup | Expandable) << false
                                            << 0 << "" << QStringList{} << "";
    // A move out to the level above. It needs the parent switch just as a move inwards does.
    QTest::newRow("child to sibling of parent")
        << "a1" << "C" << 0.25 << int(OtherParent) << true << before << "Plants"
        << QStringList{"A", "B", "a1", "C", "E", "F"} << "C@Plants";
}

// Runs a row in two stages: the drag move must accept or refuse and set the target to match, then
// the drop must move the item, emit itemMoved once, keep the selection and clear the target.
void TestNavBar::dropRules()
{
    QFETCH(QString, moving);
    QFETCH(QString, target);
    QFETCH(double, fraction);
    QFETCH(int, switches);
    QFETCH(bool, accepted);
    QFETCH(int, location);
    QFETCH(QString, parent);
    QFETCH(QStringList, children);
    QFETCH(QString, toItem);

    Fixture f;
    f.bar.m_moveToOtherParentEnabled = switches & OtherParent;
    f.bar.m_moveToOtherGroupEnabled = switches & OtherGroup;
    f.bar.m_moveExpandableItemsEnabled = switches & Expandable;
    QVERIFY(f.show());
    NavBarItem *movingItem = f.find(moving);
    NavBarItem *targetItem = f.find(target);
    // Taken before the drop, because a change of parent changes the full name: B@Plants would
    // become B@A@Plants, while the signal reports the old one.
    const QString movingName = movingItem->fullName();
    // The selection tells the bar what is being dragged; the mime data holds only a fixed text.
    movingItem->setSelected(true);

    const QPoint point = f.pointOn(targetItem, fraction);
    QCOMPARE(f.dragTo(point), accepted);
    QCOMPARE(f.bar.m_dropItem.data(), accepted ? targetItem : nullptr);
    QSignalSpy moved(&f.bar, &NavBar::itemMoved);
    if (!accepted) {
        // The drop event is still accepted after a refused move, so the missing signal is the real
        // check.
        QVERIFY(f.drop(point));
        QCOMPARE(moved.count(), 0);
        return;
    }
    // Let the indicator paint, as it would between the move and the drop.
    f.bar.repaint();
    QCOMPARE(int(f.bar.m_dropLocation), location);
    QVERIFY(f.drop(point));

    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.at(0).at(0).toString(), movingName);
    QCOMPARE(moved.at(0).at(1).toString(), toItem);
    QCOMPARE(int(moved.at(0).at(2).value<NavBar::DropLocation>()), location);

    // Looked up after the move, so the list read is that of the new parent. For "onto" rows this
    // is the target itself, as with E holding B.
    const QList<NavBarItem *> parentItems = parent == "Plants"  ? f.plants->m_items
                                            : parent == "Devices" ? f.devices->m_items
                                                                  : f.find(parent)->m_items;
    QCOMPARE(labels(parentItems), children);
    // Taking the item out of its old parent must not cost it the selection, unlike the removals in
    // nullSelectionAfter().
    QCOMPARE(f.bar.m_selectedItem.data(), movingItem);
    QVERIFY(movingItem->m_selected);
    QCOMPARE(f.bar.m_dropItem.data(), nullptr);
    QApplication::processEvents();
    // Qt hides a widget when it is given a new parent, so an item that changed parents must have
    // been shown again.
    QVERIFY(movingItem->isVisible());
}

// An item is accepted as its own target during the drag, but dropping it there keeps the order,
// emits nothing and still ends the drag by clearing the target.
void TestNavBar::dropOnItself()
{
    Fixture f;
    QVERIFY(f.show());
    NavBarItem *b = f.find("B");
    b->setSelected(true);
    const QPoint point = f.pointOn(b, 0.25);
    QVERIFY(f.dragTo(point));
    QSignalSpy moved(&f.bar, &NavBar::itemMoved);
    QVERIFY(f.drop(point));
    QCOMPARE(moved.count(), 0);
    QCOMPARE(labels(f.plants->m_items), (QStringList{"A", "B", "C", "E", "F"}));
    QCOMPARE(f.bar.m_dropItem.data(), nullptr);
}

// A child named after its parent alone has no trace of the dragged item in its
// full name; it is still inside the dragged item's subtree.
void TestNavBar::ownDescendantWithoutOwnName()
{
    Fixture f;
    // All three switches are on, so no other rule can account for the refusal.
    f.bar.m_moveToOtherParentEnabled = true;
    f.bar.m_moveToOtherGroupEnabled = true;
    f.bar.m_moveExpandableItemsEnabled = true;
    QVERIFY(f.show());
    NavBarItem *a = f.find("A");
    NavBarItem *a1 = f.find("a1");
    a1->m_nameFromParentOnly = true;
    QCOMPARE(a1->fullName(), QString("A@Plants"));
    a->setSelected(true);
    QSignalSpy moved(&f.bar, &NavBar::itemMoved);
    // One point in each half of a1, so both before and after are tried.
    for (double fraction : {0.25, 0.75}) {
        const QPoint point = f.pointOn(a1, fraction);
        QVERIFY(!f.dragTo(point));
        QCOMPARE(f.bar.m_dropItem.data(), nullptr);
        QVERIFY(f.drop(point));
    }
    QCOMPARE(moved.count(), 0);
    QCOMPARE(a->m_parentNode.data(), f.plants);
    QCOMPARE(labels(a->m_items), (QStringList{"a1", "a2"}));
}

// D has a single child, and dragging it out leaves D with nothing to show, so D must also stop
// being expanded. The parent switch is enough, as G is in the same group. The full name of d1
// loses its middle part and becomes d1@Devices.
void TestNavBar::emptiedParentCollapses()
{
    Fixture f;
    f.bar.m_moveToOtherParentEnabled = true;
    QVERIFY(f.show());
    NavBarItem *d = f.find("D");
    NavBarItem *d1 = f.find("d1");
    d1->setSelected(true);
    const QPoint point = f.pointOn(f.find("G"), 0.75);
    QVERIFY(f.dragTo(point));
    QVERIFY(f.drop(point));
    QVERIFY(d->m_items.isEmpty());
    QVERIFY(!d->m_expanded);
    QCOMPARE(labels(f.devices->m_items), (QStringList{"D", "G", "d1"}));
    QCOMPARE(d1->fullName(), QString("d1@Devices"));
}

void TestNavBar::indentationHitsParent()
{
    Fixture f;
    QVERIFY(f.show());
    NavBarItem *a = f.find("A");
    NavBarItem *a1 = f.find("a1");
    // C is a sibling of A but not of a1, and all switches are off. At the same height, x = 5
    // therefore hits A and is accepted, while x = 200 hits a1 and is refused.
    f.find("C")->setSelected(true);
    // Left of a1's text: the indentation column belongs to the parent row.
    const int top = f.plants->positionInGroup(a1).y();
    QVERIFY(f.dragTo(QPoint(5, top + 5)));
    QCOMPARE(f.bar.m_dropItem.data(), a);
    QVERIFY(f.dragTo(QPoint(200, top + 5)) == false);
}

void TestNavBar::dragLeaveClearsTarget()
{
    Fixture f;
    QVERIFY(f.show());
    f.find("B")->setSelected(true);
    QVERIFY(f.dragTo(f.pointOn(f.find("C"), 0.25)));
    QVERIFY(f.bar.m_dropItem);
    // Ends the drag without a drop, as when the pointer leaves the bar; the target must be
    // cleared, since no drop will do it.
    QDragLeaveEvent leave;
    QApplication::sendEvent(&f.bar, &leave);
    QCOMPARE(f.bar.m_dropItem.data(), nullptr);
    // Without a selection every move is refused.
    f.bar.m_selectedItem = nullptr;
    QVERIFY(!f.dragTo(f.pointOn(f.find("C"), 0.25)));
}

void TestNavBar::targetDeletedDuringDrag()
{
    Fixture f;
    QVERIFY(f.show());
    f.find("B")->setSelected(true);
    const QPoint point = f.pointOn(f.find("C"), 0.25);
    QVERIFY(f.dragTo(point));
    // Removing C also clears the selection, as nullSelectionAfter() checks, so the coming drop has
    // neither a target nor an item to move.
    f.plants->removeItem("C");
    // Paints while the drag is still open and its target is gone; the indicator must not reach for
    // the deleted item.
    f.bar.repaint();
    QSignalSpy moved(&f.bar, &NavBar::itemMoved);
    QVERIFY(f.drop(point));
    QCOMPARE(moved.count(), 0);

    // The dragged item itself deleted before the drop: nothing moves, the
    // indicator goes away.
    f.find("E")->setSelected(true);
    QVERIFY(f.dragTo(f.pointOn(f.find("F"), 0.25)));
    // The reverse case: the target F still exists, but the item being dragged does not.
    delete f.find("E");
    QVERIFY(f.drop(point));
    QCOMPARE(moved.count(), 0);
    QCOMPARE(f.bar.m_dropItem.data(), nullptr);
    QCOMPARE(labels(f.plants->m_items), (QStringList{"A", "B", "F"}));
}

void TestNavBar::groupHeaderPress()
{
    Fixture f;
    QVERIFY(f.show());
    f.find("B")->setSelected(true);
    QSignalSpy headerSelected(f.plants, &NavBarGroup::selected);

    // By default a header press changes nothing.
    QTest::mousePress(f.plants, Qt::LeftButton, Qt::NoModifier, QPoint(100, 8));
    QCOMPARE(f.bar.m_selectedItem.data(), f.find("B"));
    QCOMPARE(headerSelected.count(), 0);

    // The two flags do separate things: the first makes a press on the header drop the bar's item
    // selection, the second lets the header itself become selected and emit its signal.
    f.plants->m_deselectOnPress = true;
    f.plants->m_selectable = true;
    QTest::mousePress(f.plants, Qt::LeftButton, Qt::NoModifier, QPoint(100, 8));
    QCOMPARE(f.bar.m_selectedItem.data(), nullptr);
    QCOMPARE(headerSelected.count(), 1);
    QVERIFY(f.plants->m_selected);
    // repaint() paints at once, where update() would only queue the work, so the next checks see
    // the new look.
    f.plants->repaint();
    QCOMPARE(f.plants->m_textLabel->palette().color(QPalette::WindowText), QColor(Qt::white));
    const QImage header = f.plants->grab().toImage();
    // The selected look: a 20 px band from the top colour down to the bottom one.
    const QColor upper = header.pixelColor(150, 2);
    // Rows 2 and 18 lie near the two ends of the band, so blue must fall from one to the other and
    // stay within 184 to 215. Row 21 is just below the band and must differ.
    const QColor lower = header.pixelColor(150, 18);
    QVERIFY2(upper.blue() > lower.blue() && upper.blue() <= 215 && lower.blue() >= 184,
             qPrintable(upper.name() + " " + lower.name()));
    QVERIFY(header.pixelColor(150, 21) != lower);
    f.plants->setSelected(false);
    f.plants->repaint();
    QCOMPARE(f.plants->m_textLabel->palette().color(QPalette::WindowText), QColor(102, 102, 102));
}

void TestNavBar::contextMenuPlacement_data()
{
    QTest::addColumn<bool>("onItem");
    QTest::newRow("item context icon") << true;
    QTest::newRow("group context icon") << false;
}

// The menu's right edge sits at the icon's centre, its top 6 px below it.
void TestNavBar::contextMenuPlacement()
{
    QFETCH(bool, onItem);
    Fixture f;
    // The menu opens to the left of the icon, and Qt shifts a menu that would leave the screen.
    // Moving the bar away from the screen corner leaves room for the expected position.
    f.bar.move(150, 100);
    QVERIFY(f.show());
    QMenu menu;
    menu.addAction("Rename");
    menu.addAction("Remove");
    NavBarItem *item = f.find("C");
    QWidget *icon = nullptr;
    if (onItem) {
        item->m_contextMenu = &menu;
        item->setContextIconEnabled(true);
        item->setSelected(true);
        icon = item->m_contextIcon;
    } else {
        f.plants->m_contextMenu = &menu;
        f.plants->setContextIconEnabled(true);
        icon = f.plants->m_contextIcon;
    }
    QApplication::processEvents();
    // Keeps this value if no menu opens, so the final comparison fails instead of passing by
    // chance.
    QPoint shownAt(-1, -1);
    // Must be set up before the press. No events are processed between the press and the check, so
    // the timer has to fire while the press is still keeping the menu open; it notes the position
    // and closes the menu so that the press can return.
    QTimer::singleShot(0, [&]() {
        if (auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            shownAt = popup->pos();
            popup->close();
        }
    });
    QSignalSpy itemClicked(item, &NavBarItem::contextClicked);
    QSignalSpy groupClicked(f.plants, &NavBarGroup::contextClicked);
    QTest::mousePress(icon, Qt::LeftButton);
    // Only the owner of the pressed icon may report the click, so exactly one of the two spies
    // counts 1.
    QCOMPARE(itemClicked.count(), onItem ? 1 : 0);
    QCOMPARE(groupClicked.count(), onItem ? 0 : 1);
    const QPoint corner = icon->mapToGlobal(QPoint(0, 0));
    // For a 16 by 16 icon at (300, 200) and a menu 90 wide: x = 300 + 8 - 90 = 218 and y = 200 + 8
    // + 6 = 214.
    QCOMPARE(shownAt, corner + QPoint(icon->width() / 2 - menu.sizeHint().width(),
                                      icon->height() / 2 + 6));
}

void TestNavBar::render()
{
    Fixture f;
    f.bar.resize(240, 300);
    QVERIFY(f.show());
    f.find("C")->setSelected(true);
    // The middle of the empty expandable E gives the "onto" indicator. No drop follows, so the
    // drag is still open and the indicator is part of the rendered picture.
    QVERIFY(f.dragTo(f.pointOn(f.find("E"), 0.5)));
    f.bar.repaint();
    QVERIFY(WidgetTest::render(&f.bar, "navbar_drop"));
}

// Widgets need a full QApplication, which this macro creates before the tests run.
QTEST_MAIN(TestNavBar)
#include "test_navbar.moc"
