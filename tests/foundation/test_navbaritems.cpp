/*
 * Drives a navigation bar widget and its tree of groups and items, checking sorting, indentation,
 * selection, expansion, icons, dragging, naming and ownership. Apart from the image size check,
 * each test builds its own bar on the stack, fills it with groups and items, and acts on them
 * through direct calls or synthetic events. Results are read straight from the widgets' members,
 * from signal spies and from the layouts, which the helpers at the top turn into lists and widths
 * that can be compared. Tests that check screen positions or isVisible() first show the bar and
 * wait for it to be exposed, because a widget in an unshown window does not count as visible.
 */
#include "navbar.h"
#include "navbargroup.h"
#include "navbaritem.h"
#include "navbarlabel.h"
#include "widgettestsupport.h"

#include <QApplication>
#include <QDrag>
#include <QHBoxLayout>
#include <QMimeData>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSpacerItem>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>

using WidgetTest::labels;
using WidgetTest::shownImage;

namespace {

// Labels of the shown children in the order the layout stacks them on screen.
QStringList shownLabels(QVBoxLayout *layout)
{
    QStringList result;
    // Index 0 is skipped without a look. Entries that hold no widget give a null pointer, which
    // qobject_cast passes on as null, so spacers drop out as well.
    for (int i = 1; i < layout->count(); ++i) {
        auto *item = qobject_cast<NavBarItem *>(layout->itemAt(i)->widget());
        // isHidden() rather than isVisible(): it reports the widget's own hidden state, so the
        // helper also works on a bar that was not shown.
        if (item && !item->isHidden())
            result << item->m_textLabel->text();
    }
    return result;
}

// Width of the indent at the start of a row. A row that begins with something other than a spacer
// gives -1, which cannot be mistaken for a real indent. The row layout must hold at least one
// entry.
int leadingSpacer(NavBarItem *item)
{
    // The row must be built before its layout is read, since a row in a closed branch may not have
    // been needed yet.
    item->ensureRow();
    QSpacerItem *spacer = item->m_rowLayout->itemAt(0)->spacerItem();
    return spacer ? spacer->sizeHint().width() : -1;
}

// Names the icons and the stretch found in a row, from left to right. Widgets and spacers it does
// not know, such as the leading indent, are left out, so a plain row reads as just "stretch".
QStringList rowWidgets(NavBarItem *item)
{
    item->ensureRow();
    QStringList result;
    for (int i = 0; i < item->m_rowLayout->count(); ++i) {
        QWidget *w = item->m_rowLayout->itemAt(i)->widget();
        if (w == item->m_contextIcon)
            result << "context";
        else if (w == item->m_preferencesIcon)
            result << "preferences";
        else if (w == item->m_addIcon)
            result << "add";
        else if (w == item->m_removeIcon)
            result << "remove";
        else if (!w && item->m_rowLayout->itemAt(i)->spacerItem()
                 && item->m_rowLayout->itemAt(i)->expandingDirections() & Qt::Horizontal
                 && i > 0 && item->m_rowLayout->itemAt(i - 1)->widget() == item->m_textLabel)
            result << "stretch";
    }
    return result;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. The tests reach into the m_
// members of the widgets, so renaming one of those breaks this class at compile time.
class TestNavBarItems : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Points QStandardPaths at separate test locations, so a run does not touch the user's own
        // settings. It has to come before anything looks up a path.
        QStandardPaths::setTestModeEnabled(true);
        // QSignalSpy stores signal arguments as QVariant. Without the registration the item
        // pointers in the recorded signals could not be read back with value<NavBarItem *>().
        qRegisterMetaType<NavBarItem *>();
    }

    // A slot with the _data suffix fills the table for the test of the same name, which then runs
    // once for each row.
    void imagesHaveTheirSizes_data();
    void imagesHaveTheirSizes();
    void groupHeader();
    void sortedInsert_data();
    void sortedInsert();
    void sortedInsertMatchesReference();
    void groupArrowFollowsItems();
    void indentation();
    void releaseSelects_data();
    void releaseSelects();
    void arrowPress();
    void doubleClick();
    void dragCarriesFullName_data();
    void dragCarriesFullName();
    void hoverIcons();
    void boldText();
    void unshownRowTakesItsLookLater_data();
    void unshownRowTakesItsLookLater();
    void hiddenRowIsPolishedWhenShown();
    void fullName();
    void removeAndTakeLastChild();
    void childrenShowOnNextOpen();
    void deepRowsShowWhole();
    void groupLookups();
    void groupHeaderIcons();
    void groupDoubleClick();
    void takenItemOutlivesOldParent();
    void render();
};

void TestNavBarItems::imagesHaveTheirSizes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    const QSize h20(0, 20);
    // The row's tag is the image name itself, so a failure names the image without further text.
    auto row = [](const char *name, int w, int h) { QTest::newRow(name) << QString(name) << QSize(w, h); };
    for (const char *name : {"Blank", "ArrowExpanded", "ArrowCollapsed", "ArrowExpandedSelected",
                             "ArrowCollapsedSelected"})
        row(name, 10, 20);
    row("PreferencesInactive", 16, 20);
    row("ContextInactive", 14, 20);
    row("AddInactive", 25, 20);
    row("RemoveInactive", 16, 20);
    // The one image in the table that is not 20 px high. Widths differ between states too:
    // RemoveInactive is 16 wide and RemoveInactiveSelected 25, so a row can shift when its icon
    // changes.
    row("PreferencesInactiveSelected", 14, 14);
    row("ContextInactiveSelected", 14, 20);
    row("AddInactiveSelected", 25, 20);
    row("RemoveInactiveSelected", 25, 20);
    row("PreferencesActiveSelected", 16, 20);
    row("ContextActiveSelected", 14, 20);
    row("AddActiveSelected", 25, 20);
    row("RemoveActiveSelected", 25, 20);
    row("ContextActive", 14, 20);
    row("AddActive", 25, 20);
    row("PreferencesActive", 16, 20);
    row("RemoveActive", 16, 20);
    Q_UNUSED(h20)
}

void TestNavBarItems::imagesHaveTheirSizes()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QPixmap pixmap(QStringLiteral(":/Quorvane/icons/NavBar/%1.png").arg(name));
    // A missing resource gives a null pixmap of size 0 x 0. Checking for that first reports the
    // name instead of a puzzling size mismatch.
    QVERIFY2(!pixmap.isNull(), qPrintable(name));
    QCOMPARE(pixmap.size(), size);
}

// The header shows its label in capitals, while lookups go by the name the group was added with.
void TestNavBarItems::groupHeader()
{
    NavBar bar;
    NavBarGroup *group = bar.addGroup("Sensor Network");
    QCOMPARE(group->m_textLabel->text(), QString("SENSOR NETWORK"));
    // Weights here are on the Qt 5 scale, where 75 is bold and 50 is normal.
    QCOMPARE(group->m_textLabel->font().weight(), 75);
    QCOMPARE(group->m_textLabel->font().pointSize(), 10);
    QCOMPARE(group->m_textLabel->palette().color(QPalette::Active, QPalette::WindowText),
             QColor(102, 102, 102));
    // Active and disabled palette groups are checked separately, because a colour set for one of
    // them would leave the header looking different in the other state.
    QCOMPARE(group->m_textLabel->palette().color(QPalette::Disabled, QPalette::WindowText),
             QColor(102, 102, 102));
    QCOMPARE(shownImage(group->m_arrowLabel), QString("Blank"));
    QCOMPARE(bar.group("Sensor Network"), group);
    // The capitals exist on the label alone: searching for the displayed text finds nothing.
    QCOMPARE(bar.group("SENSOR NETWORK"), nullptr);

    group->setLabelColor(QColor(10, 20, 30));
    QCOMPARE(group->m_textLabel->palette().color(QPalette::Inactive, QPalette::WindowText),
             QColor(10, 20, 30));
}

void TestNavBarItems::sortedInsert_data()
{
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("sorted, mixed case") << true << QStringList{"beta", "Alpha", "gamma"}
                                        << QStringList{"Alpha", "beta", "gamma"};
    // Labels compare without regard to case, so "alpha" equals "Alpha". It is put behind its equal
    // and before "beta", the first label that is greater.
    QTest::newRow("sorted, equal label goes after")
        << true << QStringList{"beta", "Alpha", "gamma", "alpha"}
        << QStringList{"Alpha", "alpha", "beta", "gamma"};
    // Traced: "b"; then "B" is equal and goes behind it; "a" goes to the front; the last "b"
    // passes both equals. The result is a, b, B, b.
    QTest::newRow("sorted, exact duplicates keep arrival order")
        << true << QStringList{"b", "B", "a", "b"} << QStringList{"a", "b", "B", "b"};
    // Digits are compared as characters: "1" is a prefix of "10" and comes first, and "10"
    // precedes "9" because '1' is less than '9'.
    QTest::newRow("sorted, numbers as text") << true << QStringList{"10", "9", "1"}
                                             << QStringList{"1", "10", "9"};
    QTest::newRow("unsorted keeps order") << false << QStringList{"beta", "Alpha", "gamma"}
                                          << QStringList{"beta", "Alpha", "gamma"};
}

// Feeds the same labels to a group and to an item inside it, since both keep a sorted list of
// their own.
void TestNavBarItems::sortedInsert()
{
    QFETCH(bool, sorted);
    QFETCH(QStringList, added);
    QFETCH(QStringList, expected);

    NavBar bar;
    NavBarGroup *group = bar.addGroup("Plants");
    group->setExpandable(true);
    // The flag is set before the first add, as it decides where each new item is placed.
    group->m_sorted = sorted;
    NavBarItem *parent = group->addItem("Parent");
    parent->m_sorted = sorted;
    for (const QString &label : added) {
        group->addItem(label);
        parent->addItem(label);
    }
    // The group's own list, also without "Parent", which sorts in among them.
    QStringList groupLabels = labels(group->m_items);
    groupLabels.removeOne("Parent");
    QCOMPARE(groupLabels, expected);
    QCOMPARE(labels(parent->m_items), expected);

    // What the user sees follows the list at once.
    QCOMPARE(shownLabels(group->m_layout), labels(group->m_items));
    // The children of a closed item are hidden and shownLabels would skip them, so the item is
    // opened first.
    parent->setExpanded(true);
    QCOMPARE(shownLabels(parent->m_layout), expected);
}

// Long mixes of sorted adds, out-of-order inserts and relabels must give the
// same order as a plain "before the first greater label" walk.
void TestNavBarItems::sortedInsertMatchesReference()
{
    NavBar bar;
    NavBarGroup *group = bar.addGroup("Devices");
    group->setExpandable(true);
    group->m_sorted = true;
    QStringList reference;
    // The walk is linear on purpose. Once the list is out of order a binary search could land
    // elsewhere: with a, z, b in the list, a new "c" must go to index 1, before "z", although "b"
    // behind it is smaller.
    auto referenceInsert = [&reference](const QString &label) {
        int position = reference.count();
        for (int i = 0; i < reference.count(); ++i) {
            if (QString::compare(reference.at(i), label, Qt::CaseInsensitive) > 0) {
                position = i;
                break;
            }
        }
        reference.insert(position, label);
    };
    // A fixed seed gives the same sequence on each run, so a failing step can be repeated.
    QRandomGenerator random(7);
    // Two stems differ from others just in case, so with 60 numbers there are 300 labels that
    // differ when case is ignored. Over 400 steps equal labels are bound to turn up, which
    // exercises the rule that an equal goes behind.
    const QStringList stems{"Node", "node", "Gateway", "Sensor", "sensor", "Clip", "Dendro"};
    for (int step = 0; step < 400; ++step) {
        const QString label = stems.at(random.bounded(stems.count()))
                              + QString::number(random.bounded(60));
        // Of the 20 values, 0 inserts at a given place, 1 relabels and the remaining 18 do a
        // sorted add. A relabel drawn while the list is empty also becomes an add, as there would
        // be nothing to pick from.
        const int kind = random.bounded(20);
        if (kind == 0) {
            // An insert at an arbitrary place breaks the order.
            const int position = random.bounded(reference.count() + 1);
            group->addItemAt(position, label);
            reference.insert(position, label);
        } else if (kind == 1 && !reference.isEmpty()) {
            const int position = random.bounded(reference.count());
            // Relabelling leaves the item where it is, even in a sorted group. The reference
            // therefore replaces the text in place and does not insert it anew.
            group->m_items.at(position)->setLabelText(label);
            reference[position] = label;
        } else {
            group->addItem(label);
            referenceInsert(label);
        }
        // Comparing after each step stops the test at the first wrong placement, before later
        // steps can blur the cause.
        QCOMPARE(labels(group->m_items), reference);
    }
    QCOMPARE(shownLabels(group->m_layout), reference);

    // Laid out on screen in list order, one 20 px row below the other.
    bar.resize(240, 20 * (reference.count() + 2) + 60);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QApplication::processEvents();
    // Positions are measured from the first row, so the test does not depend on the exact header
    // height, just that it takes at least 20 px.
    const int top = group->m_items.first()->y();
    QVERIFY(top >= 20);
    for (int i = 0; i < group->m_items.count(); ++i) {
        // Row 0 sits at top, row 1 at top + 20, row 2 at top + 40. This holds because none of the
        // rows has children that would make it taller.
        QCOMPARE(group->m_items.at(i)->y(), top + 20 * i);
        QCOMPARE(group->m_items.at(i)->height(), 20);
    }
    // Items added while the bar is shown take their places too.
    group->addItem("Aardvark");
    group->addItem("zebra");
    bar.resize(240, 20 * (group->m_items.count() + 1) + 60);
    QCOMPARE(group->m_items.first()->m_textLabel->text(), QString("Aardvark"));
    QCOMPARE(group->m_items.last()->m_textLabel->text(), QString("zebra"));
    // Uses the top measured earlier: a new first row must push the others down and not move the
    // start of the list.
    auto stacked = [group, top]() {
        for (int i = 0; i < group->m_items.count(); ++i)
            if (group->m_items.at(i)->y() != top + 20 * i || group->m_items.at(i)->isHidden())
                return false;
        return true;
    };
    // The bar and the group settle over a few posted layout requests.
    QTRY_VERIFY(stacked());
}

void TestNavBarItems::groupArrowFollowsItems()
{
    // The arrow of an expandable group is blank while the group is empty and shows the open or
    // closed state as soon as it has items.
    NavBar bar;
    bar.resize(240, 300);
    NavBarGroup *group = bar.addGroup("Plants");
    group->setExpandable(true);
    QCOMPARE(shownImage(group->m_arrowLabel), QString("Blank"));

    NavBarItem *first = group->addItem("Tomato");
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QVERIFY(group->m_expanded);
    QCOMPARE(shownImage(group->m_arrowLabel), QString("ArrowExpanded"));
    QVERIFY(first->isVisible());

    // One press on the arrow toggles the group. The change is complete when the press returns, so
    // no wait is needed before the checks.
    QTest::mousePress(group->m_arrowLabel, Qt::LeftButton);
    QVERIFY(!group->m_expanded);
    QCOMPARE(shownImage(group->m_arrowLabel), QString("ArrowCollapsed"));
    QVERIFY(!first->isVisible());

    group->expand();
    QVERIFY(first->isVisible());
    group->removeItem("Tomato");
    QCOMPARE(shownImage(group->m_arrowLabel), QString("Blank"));
    QVERIFY(group->m_items.isEmpty());

    // A group that is not expandable always shows its items.
    NavBarGroup *flat = bar.addGroup("Models");
    NavBarItem *model = flat->addItem("Growth");
    // Asking a group that is not expandable to close must leave its items on screen.
    flat->setExpanded(false);
    // The group was added to a bar that is already on screen. Qt shows widgets added to a visible
    // layout through a queued call, so the events have to run before isVisible() can be true.
    QApplication::processEvents();
    QCOMPARE(shownImage(flat->m_arrowLabel), QString("Blank"));
    QVERIFY(model->isVisible());
}

void TestNavBarItems::indentation()
{
    NavBar bar;
    NavBarGroup *group = bar.addGroup("Plants");
    NavBarItem *branch = group->addItem("Branch");
    NavBarItem *leaf = branch->addItem("Leaf");
    NavBarItem *deep = leaf->addItem("Deep");
    // Each level adds 16 px, starting with 16 for an item directly in the group: 16, 32 and 48 for
    // the three levels here.
    QCOMPARE(leadingSpacer(branch), 16);
    QCOMPARE(leadingSpacer(leaf), 32);
    QCOMPARE(leadingSpacer(deep), 48);

    NavBarItem *other = group->addItem("Other");
    NavBarItem *otherChild = other->addItem("OtherChild");
    // An item is taken from its old parent before it is inserted under the new one, so that it is
    // not listed in two places.
    other->takeItem(otherChild);
    deep->insertItem(0, otherChild);
    QCOMPARE(otherChild->m_parentNode.data(), deep);
    // The item now stands on the fourth level, hence 4 * 16 = 64. Before the move it was on the
    // second, with 32.
    QCOMPARE(leadingSpacer(otherChild), 64);

    // Moving a subtree up re-indents all of it.
    leaf->takeItem(deep);
    group->insertItem(0, deep);
    QCOMPARE(leadingSpacer(deep), 16);
    // This child was not moved itself. Its indent drops from 64 to 32 because its parent went from
    // the third level to the first.
    QCOMPARE(leadingSpacer(otherChild), 32);
}

void TestNavBarItems::releaseSelects_data()
{
    QTest::addColumn<int>("buttonValue");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("onArrow");
    QTest::addColumn<bool>("selects");
    // The item's own row covers y from 0 to 19. At 20 the area of its children begins, so a
    // release there must not select the parent. The two rows pin both sides of that edge.
    QTest::newRow("left at 19") << int(Qt::LeftButton) << 19 << false << true;
    QTest::newRow("left at 20") << int(Qt::LeftButton) << 20 << false << false;
    QTest::newRow("left at 0") << int(Qt::LeftButton) << 0 << false << true;
    QTest::newRow("right at 10") << int(Qt::RightButton) << 10 << false << true;
    QTest::newRow("right at 25") << int(Qt::RightButton) << 25 << false << false;
    QTest::newRow("left on arrow") << int(Qt::LeftButton) << 10 << true << false;
}

void TestNavBarItems::releaseSelects()
{
    QFETCH(int, buttonValue);
    const auto button = Qt::MouseButton(buttonValue);
    QFETCH(int, y);
    QFETCH(bool, onArrow);
    QFETCH(bool, selects);

    NavBar bar;
    bar.resize(240, 300);
    NavBarGroup *group = bar.addGroup("Plants");
    NavBarItem *item = group->addItem("Tomato");
    item->addItem("Leaf");
    item->setExpanded(true);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    // The open child makes the item taller than its own row. Otherwise y = 20 and y = 25 would lie
    // outside the widget and the cases would prove nothing.
    QVERIFY(item->height() > 20);

    QSignalSpy selectedSpy(group, &NavBarGroup::itemSelected);
    // The event goes to the item itself and not to the arrow label, so the item has to tell from
    // the x position that the release was on the arrow.
    const int x = onArrow ? item->m_arrowLabel->geometry().center().x() : 120;
    // A release without a press before it is enough to select.
    QTest::mouseRelease(item, button, Qt::NoModifier, QPoint(x, y));
    QCOMPARE(item->m_selected, selects);
    // The item, the bar and the group's signal must agree. When nothing is selected the bar's
    // pointer stays null and no signal is sent.
    QCOMPARE(bar.m_selectedItem.data(), selects ? item : nullptr);
    QCOMPARE(selectedSpy.count(), selects ? 1 : 0);
}

void TestNavBarItems::arrowPress()
{
    NavBar bar;
    NavBarGroup *group = bar.addGroup("Plants");
    NavBarItem *childless = group->addItem("Childless");
    NavBarItem *parent = group->addItem("Parent");
    parent->addItem("Child");

    // Without children there is nothing to open: the press leaves the state closed and the arrow
    // blank.
    QTest::mousePress(childless->m_arrowLabel, Qt::LeftButton);
    QVERIFY(!childless->m_expanded);
    QCOMPARE(shownImage(childless->m_arrowLabel), QString("Blank"));

    QCOMPARE(shownImage(parent->m_arrowLabel), QString("ArrowCollapsed"));
    QTest::mousePress(parent->m_arrowLabel, Qt::LeftButton);
    QVERIFY(parent->m_expanded);
    QCOMPARE(shownImage(parent->m_arrowLabel), QString("ArrowExpanded"));
    QTest::mousePress(parent->m_arrowLabel, Qt::LeftButton);
    QVERIFY(!parent->m_expanded);

    // Selection swaps the arrow for its "Selected" image but keeps the open or closed state, and
    // later state changes stay within that image set.
    parent->setSelected(true);
    QCOMPARE(shownImage(parent->m_arrowLabel), QString("ArrowCollapsedSelected"));
    parent->setExpanded(true);
    QCOMPARE(shownImage(parent->m_arrowLabel), QString("ArrowExpandedSelected"));
}

void TestNavBarItems::doubleClick()
{
    NavBar bar;
    bar.resize(240, 300);
    NavBarGroup *group = bar.addGroup("Plants");
    NavBarItem *childless = group->addItem("Childless");
    NavBarItem *parent = group->addItem("Parent");
    parent->addItem("Child");
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));

    QSignalSpy parentSpy(parent, &NavBarItem::doubleClicked);
    // A double click on the row toggles the item and also sends the signal, with the item as its
    // argument.
    QTest::mouseDClick(parent, Qt::LeftButton, Qt::NoModifier, QPoint(120, 10));
    QVERIFY(parent->m_expanded);
    QCOMPARE(parentSpy.count(), 1);
    QCOMPARE(parentSpy.at(0).at(0).value<NavBarItem *>(), parent);
    QTest::mouseDClick(parent, Qt::LeftButton, Qt::NoModifier, QPoint(120, 10));
    QVERIFY(!parent->m_expanded);

    QSignalSpy childlessSpy(childless, &NavBarItem::doubleClicked);
    // The signal does not depend on children: an item with nothing to open still reports the
    // double click.
    QTest::mouseDClick(childless, Qt::LeftButton, Qt::NoModifier, QPoint(120, 10));
    QVERIFY(!childless->m_expanded);
    QCOMPARE(childlessSpy.count(), 1);
}

void TestNavBarItems::dragCarriesFullName_data()
{
    QTest::addColumn<bool>("draggable");
    QTest::addColumn<int>("buttonValue");
    QTest::addColumn<int>("distance");
    QTest::addColumn<bool>("starts");
    // The distance is an application setting, so the rows are built from its current value and not
    // from a fixed number.
    const int d = QApplication::startDragDistance();
    QTest::newRow("draggable, left, at start distance") << true << int(Qt::LeftButton) << d << true;
    QTest::newRow("draggable, left, just short") << true << int(Qt::LeftButton) << d - 1 << false;
    // The last two rows move well past the distance, so that just the flag or the button can be
    // what holds the drag back.
    QTest::newRow("not draggable") << false << int(Qt::LeftButton) << d + 10 << false;
    QTest::newRow("right button") << true << int(Qt::RightButton) << d + 10 << false;
}

void TestNavBarItems::dragCarriesFullName()
{
    QFETCH(bool, draggable);
    QFETCH(int, buttonValue);
    const auto button = Qt::MouseButton(buttonValue);
    QFETCH(int, distance);
    QFETCH(bool, starts);

    NavBar bar;
    bar.resize(240, 300);
    NavBarGroup *group = bar.addGroup("Sensor Network");
    NavBarItem *branch = group->addItem("Gateway 1");
    NavBarItem *leaf = branch->addItem("Node 7");
    branch->setExpanded(true);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    leaf->m_draggable = draggable;

    QStringList texts;
    QList<QObject *> sources;
    // Stands in for running the drag, which would otherwise block in an event loop of its own. The
    // handler receives the drag object and has to dispose of it. It captures local variables by
    // reference, so it must not be called after this function returns.
    leaf->m_execDrag = [&](QDrag *drag) {
        texts << drag->mimeData()->text();
        sources << drag->source();
        drag->deleteLater();
    };
    const QPoint start(60, 8);
    QTest::mousePress(leaf, button, Qt::NoModifier, start);
    // Split the distance between x and y: the start distance counts both.
    const QPoint end = start + QPoint(distance / 2, distance - distance / 2);
    // Built by hand because a move needs both values: NoButton as the button that caused it, and
    // the pressed one as the button still held.
    QMouseEvent move(QEvent::MouseMove, end, leaf->mapToGlobal(end), Qt::NoButton,
                     button, Qt::NoModifier);
    QApplication::sendEvent(leaf, &move);
    QTest::mouseRelease(leaf, button, Qt::NoModifier, end);

    QCOMPARE(texts.count(), starts ? 1 : 0);
    if (starts) {
        // The name runs from the item outwards, joined by "@", and ends with the group's name as
        // it was given, not in the capitals of the header.
        QCOMPARE(texts.first(), QString("Node 7@Gateway 1@Sensor Network"));
        QCOMPARE(sources.first(), leaf);
    }
}

void TestNavBarItems::hoverIcons()
{
    NavBar bar;
    bar.resize(260, 300);
    NavBarGroup *group = bar.addGroup("Devices");
    NavBarItem *item = group->addItem("Dendrometer");
    item->setContextIconEnabled(true);
    item->setAddIconEnabled(true);
    item->setRemoveIconEnabled(true);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    // Enabling an icon on an item just permits it. The icon enters the row when the item is
    // selected.
    QCOMPARE(rowWidgets(item), QStringList{"stretch"});
    QVERIFY(!item->m_contextIcon->isVisible());

    item->setSelected(true);
    QCOMPARE(rowWidgets(item), (QStringList{"stretch", "context", "add", "remove"}));
    QVERIFY(item->m_contextIcon->isVisible());
    QVERIFY(!item->m_preferencesIcon->isVisible());
    QCOMPARE(shownImage(item->m_contextIcon), QString("ContextInactiveSelected"));
    QCOMPARE(shownImage(item->m_addIcon), QString("AddInactiveSelected"));
    QCOMPARE(shownImage(item->m_removeIcon), QString("RemoveInactiveSelected"));
    // Left to right on screen as well.
    QApplication::processEvents();
    QVERIFY(item->m_contextIcon->x() < item->m_addIcon->x());
    QVERIFY(item->m_addIcon->x() < item->m_removeIcon->x());
    QVERIFY(item->m_textLabel->geometry().right() < item->m_contextIcon->x());

    // Hover is simulated by sending the events to the icon directly, so the result does not depend
    // on where the real pointer is.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(item->m_addIcon, &enter);
    QCOMPARE(shownImage(item->m_addIcon), QString("AddActiveSelected"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(item->m_addIcon, &leave);
    QCOMPARE(shownImage(item->m_addIcon), QString("AddInactiveSelected"));

    QSignalSpy removeSpy(item, &NavBarItem::removeClicked);
    QSignalSpy contextSpy(item, &NavBarItem::contextClicked);
    QTest::mousePress(item->m_removeIcon, Qt::LeftButton);
    QTest::mousePress(item->m_contextIcon, Qt::LeftButton);
    QCOMPARE(removeSpy.count(), 1);
    QCOMPARE(contextSpy.count(), 1);
    QCOMPARE(removeSpy.at(0).at(0).value<NavBarItem *>(), item);

    item->setPreferencesIconEnabled(true);
    // A second call on an item that is already selected. The row is checked after both calls, so
    // the test leaves open which of them brings in the icon.
    item->setSelected(true);
    // Preferences was enabled last but stands between context and add: the order is fixed and does
    // not follow the order of enabling.
    QCOMPARE(rowWidgets(item), (QStringList{"stretch", "context", "preferences", "add", "remove"}));

    item->setSelected(false);
    QCOMPARE(rowWidgets(item), QStringList{"stretch"});
    QVERIFY(!item->m_contextIcon->isVisible());
    QVERIFY(!item->m_removeIcon->isVisible());
}

// Selected text is bold and white whatever the item's own look. Deselecting must bring back the
// item's own weight and colour, not a fixed default.
void TestNavBarItems::boldText()
{
    NavBar bar;
    NavBarGroup *group = bar.addGroup("Plants");
    NavBarItem *item = group->addItem("Tomato");
    QCOMPARE(item->m_textLabel->font().weight(), 50);
    QCOMPARE(item->m_textLabel->font().pointSize(), 10);
    item->setBold(true);
    QCOMPARE(item->m_textLabel->font().weight(), 75);
    item->setSelected(true);
    QCOMPARE(item->m_textLabel->palette().color(QPalette::WindowText), QColor(Qt::white));
    QCOMPARE(item->m_textLabel->font().weight(), 75);
    item->setSelected(false);
    QCOMPARE(item->m_textLabel->font().weight(), 75);
    QCOMPARE(item->m_textLabel->palette().color(QPalette::WindowText), QColor(102, 102, 102));

    item->setBold(false);
    item->setSelected(true);
    // The item's own weight is normal here, so the 75 comes from the selection alone and falls
    // back to 50 afterwards.
    QCOMPARE(item->m_textLabel->font().weight(), 75);
    // A colour set while selected shows at the next deselection.
    item->setColor(QColor(200, 0, 0));
    QCOMPARE(item->m_textLabel->palette().color(QPalette::WindowText), QColor(Qt::white));
    item->setSelected(false);
    QCOMPARE(item->m_textLabel->palette().color(QPalette::WindowText), QColor(200, 0, 0));
    QCOMPARE(item->m_textLabel->font().weight(), 50);
}

void TestNavBarItems::unshownRowTakesItsLookLater_data()
{
    // An invalid colour or an empty relabel in a row means that the test leaves that setting
    // alone.
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("relabel");
    QTest::addColumn<bool>("plainText");
    QTest::addColumn<int>("weight");
    QTest::addColumn<QColor>("shownColor");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Qt::TextFormat>("format");

    const QColor grey(102, 102, 102);
    // The label contains markup so that the text format matters. The text must be handed on
    // unchanged, tags included, in both formats.
    QTest::newRow("as made") << false << QColor() << QString() << false << 50 << grey << "<b>Leaf</b>"
                             << Qt::AutoText;
    QTest::newRow("bold") << true << QColor() << QString() << false << 75 << grey << "<b>Leaf</b>"
                          << Qt::AutoText;
    QTest::newRow("coloured") << false << QColor(200, 0, 0) << QString() << false << 50 << QColor(200, 0, 0)
                              << "<b>Leaf</b>" << Qt::AutoText;
    QTest::newRow("relabelled") << false << QColor() << "Stem" << false << 50 << grey << "Stem" << Qt::AutoText;
    QTest::newRow("plain text") << false << QColor() << QString() << true << 50 << grey << "<b>Leaf</b>"
                                << Qt::PlainText;
    QTest::newRow("all of it") << true << QColor(0, 0, 200) << "A & B" << true << 75 << QColor(0, 0, 200)
                               << "A & B" << Qt::PlainText;
}

// A row in a closed branch is set up before its label exists; the label,
// when it comes, shows what was set.
void TestNavBarItems::unshownRowTakesItsLookLater()
{
    QFETCH(bool, bold);
    QFETCH(QColor, color);
    QFETCH(QString, relabel);
    QFETCH(bool, plainText);

    NavBar bar;
    NavBarGroup *group = bar.addGroup("Plants");
    NavBarItem *parent = group->addItem("Tree");
    NavBarItem *child = parent->addItem("<b>Leaf</b>");
    if (bold)
        child->setBold(true);
    if (color.isValid())
        child->setColor(color);
    if (!relabel.isEmpty())
        child->setLabelText(relabel);
    if (plainText)
        child->setTextFormat(Qt::PlainText);
    // Text and full name must already be right here, taken from what was set on the item.
    QTEST(child->text(), "text");
    QFETCH(QString, text);
    QCOMPARE(child->fullName(), text + "@Tree@Plants");
    // Proves that the calls above, including text() and fullName(), worked without creating the
    // label. Were it created early, the rest would no longer test the late set-up.
    QVERIFY(!child->m_textLabel.exists());

    bar.resize(300, 400);
    bar.show();
    parent->setExpanded(true);
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QVERIFY(child->m_textLabel->isVisible());
    QTEST(child->m_textLabel->text(), "text");
    QTEST(child->m_textLabel->textFormat(), "format");
    QTEST(child->m_textLabel->font().weight(), "weight");
    QCOMPARE(child->m_textLabel->font().pointSize(), 10);
    QTEST(child->m_textLabel->palette().color(QPalette::WindowText), "shownColor");

    // Selected and back, the set look returns.
    child->setSelected(true);
    QCOMPARE(child->m_textLabel->palette().color(QPalette::WindowText), QColor(Qt::white));
    QCOMPARE(child->m_textLabel->font().weight(), 75);
    child->setSelected(false);
    QTEST(child->m_textLabel->font().weight(), "weight");
    QTEST(child->m_textLabel->palette().color(QPalette::WindowText), "shownColor");
}

// A row still hidden when the event loop first runs skips that polish; it
// must be polished all the same once it shows.
void TestNavBarItems::hiddenRowIsPolishedWhenShown()
{
    NavBar bar;
    bar.resize(300, 400);
    NavBarGroup *group = bar.addGroup("Plants");
    NavBarItem *parent = group->addItem("Tree");
    NavBarItem *child = parent->addItem("Leaf");
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QCoreApplication::processEvents();
    // The visible parent got its polish from the event loop, while the child stayed hidden. This
    // sets up the case under test.
    QVERIFY(parent->testAttribute(Qt::WA_WState_Polished));
    QVERIFY(!child->isVisible());

    parent->setExpanded(true);
    QVERIFY(child->isVisible());
    // Checked without running events in between, so the polish has to happen as part of opening
    // the parent.
    QVERIFY(child->testAttribute(Qt::WA_WState_Polished));
    QVERIFY(child->m_textLabel->testAttribute(Qt::WA_WState_Polished));
    // The position follows later, through posted layout requests, so this check is retried.
    QTRY_VERIFY(child->y() > parent->m_textLabel->y());
}

void TestNavBarItems::fullName()
{
    NavBar bar;
    NavBarGroup *group = bar.addGroup("Root");
    NavBarItem *branch = group->addItem("Branch");
    NavBarItem *leaf = branch->addItem("Leaf");
    QCOMPARE(branch->fullName(), QString("Branch@Root"));
    QCOMPARE(leaf->fullName(), QString("Leaf@Branch@Root"));
    // The parent reads as a plain pointer, as owners use it.
    QVERIFY(leaf->m_parentNode == branch);
    QVERIFY(branch->m_parentNode == group);
    QCOMPARE(qobject_cast<NavBarItem *>(leaf->m_parentNode), branch);
    QWidget *parentWidget = branch->m_parentNode;
    QCOMPARE(parentWidget, static_cast<QWidget *>(group));

    // With this flag an item leaves out its own label and passes on its parent's full name. With
    // the flag on both, the leaf asks the branch, which asks the group, and just "Root" is left.
    leaf->m_nameFromParentOnly = true;
    QCOMPARE(leaf->fullName(), QString("Branch@Root"));
    branch->m_nameFromParentOnly = true;
    QCOMPARE(branch->fullName(), QString("Root"));
    QCOMPARE(leaf->fullName(), QString("Root"));

    // Without a parent there is nothing to append, so the name is the bare label with no trailing
    // "@".
    NavBarItem loose(QPixmap(), "Loose", nullptr);
    QCOMPARE(loose.fullName(), QString("Loose"));
}

void TestNavBarItems::removeAndTakeLastChild()
{
    NavBar bar;
    NavBarGroup *group = bar.addGroup("Plants");
    NavBarItem *parent = group->addItem("Parent");
    NavBarItem *child = parent->addItem("Child");
    parent->setExpanded(true);
    child->setSelected(true);
    QCOMPARE(bar.m_selectedItem.data(), child);

    // Removing the last child closes the parent but leaves it expandable, and the bar must drop
    // its pointer to the selected item that is gone.
    parent->removeItem("Child");
    QVERIFY(parent->m_items.isEmpty());
    QVERIFY(!parent->m_expanded);
    QVERIFY(parent->m_expandable);
    QCOMPARE(bar.m_selectedItem.data(), nullptr);

    NavBarItem *other = parent->addItem("Other");
    parent->setExpanded(true);
    NavBarItem *taken = parent->takeItem(other);
    QCOMPARE(taken, other);
    // Unlike a removal, taking the last child leaves the parent open. The item comes back hidden
    // and alive, for the caller to place or delete.
    QVERIFY(parent->m_expanded);
    QVERIFY(taken->isHidden());
    // The item is no longer in the list, so a second take gives null. Removing an unknown label
    // likewise does nothing.
    QCOMPARE(parent->takeItem(other), nullptr);
    parent->removeItem("Missing");
    delete taken;
}

// Rows deep in a branch that was closed while they were added look, once
// opened, as rows added to an open branch do.
void TestNavBarItems::deepRowsShowWhole()
{
    NavBar bar;
    bar.resize(240, 400);
    NavBarGroup *group = bar.addGroup("Plants");
    group->setExpandable(true);
    NavBarItem *top = group->addItem("Top");
    NavBarItem *middle = top->addItem("Middle");
    middle->setContextIconEnabled(true);
    NavBarItem *leaf = middle->addItem("Leaf");
    // Added to the group directly, this row serves as the yardstick for the height of the rows
    // that were set up while hidden.
    NavBarItem *shown = group->addItem("Shown");
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));

    top->setExpanded(true);
    // Gives the posted layout work time to finish before heights and positions are read.
    QTest::qWait(50);
    QVERIFY(middle->isVisible());
    QVERIFY(middle->m_textLabel->isVisible());
    QCOMPARE(middle->m_textLabel->text(), QString("Middle"));
    QCOMPARE(shownImage(middle->m_arrowLabel), QString("ArrowCollapsed"));
    QCOMPARE(leadingSpacer(middle), 32);
    QVERIFY(!middle->m_contextIcon->isVisible());
    // A closed item is just one row high, although it has a child.
    QCOMPARE(middle->height(), shown->height());
    QVERIFY(middle->y() > top->m_textLabel->y());
    QVERIFY(!leaf->isVisible());

    middle->setSelected(true);
    QCOMPARE(rowWidgets(middle), (QStringList{"stretch", "context"}));
    QCOMPARE(shownImage(middle->m_arrowLabel), QString("ArrowCollapsedSelected"));
    middle->setExpanded(true);
    QTest::qWait(50);
    QVERIFY(leaf->isVisible());
    QCOMPARE(shownImage(leaf->m_arrowLabel), QString("Blank"));
    QCOMPARE(leadingSpacer(leaf), 48);
    QCOMPARE(leaf->height(), shown->height());
    // The point is mapped from the leaf through global coordinates into the group. The lookup must
    // return the innermost item there, although the point also lies within "Middle" and "Top".
    QCOMPARE(group->itemAt(group->mapFromGlobal(leaf->mapToGlobal(QPoint(120, 5)))), leaf);
}

void TestNavBarItems::childrenShowOnNextOpen()
{
    NavBar bar;
    bar.resize(240, 300);
    NavBarGroup *group = bar.addGroup("Plants");
    NavBarItem *parent = group->addItem("Parent");
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));

    NavBarItem *first = parent->addItem("First");
    QVERIFY(!first->isVisible());
    QVERIFY(!parent->m_expanded);
    parent->setExpanded(true);
    QVERIFY(first->isVisible());

    NavBarItem *second = parent->addItem("Second");
    // Adding to an item that is already open does not show the new child by itself.
    QVERIFY(!second->isVisible());
    // The parent is already open, yet this call must not be skipped as no change: it is what
    // brings the new child on screen.
    parent->setExpanded(true);
    QVERIFY(second->isVisible());
}

void TestNavBarItems::groupLookups()
{
    NavBar bar;
    NavBarGroup *group = bar.addGroup("Plants");
    NavBarGroup *other = bar.addGroup("Devices");
    NavBarItem *a = group->addItem("A");
    NavBarItem *b = group->addItem("B");
    NavBarItem *childOfA = a->addItem("X");
    NavBarItem *grandchild = childOfA->addItem("Y");
    NavBarItem *elsewhere = other->addItem("Z");
    Q_UNUSED(grandchild)

    QCOMPARE(group->item("B"), b);
    QCOMPARE(group->item("X"), nullptr);
    // With the flag set the search goes one level further down: it finds "X" inside "A" but not
    // "Y", which lies another level below.
    QCOMPARE(group->item("X", true), childOfA);
    QCOMPARE(group->item("Y", true), nullptr);
    QCOMPARE(group->item(1), b);
    // An index outside the list, on either side, gives null.
    QCOMPARE(group->item(2), nullptr);
    QCOMPARE(group->item(-1), nullptr);
    QCOMPARE(group->itemIndex("B"), 1);
    // Labels are looked up with exact case, although sorting ignores it.
    QCOMPARE(group->itemIndex("b"), -1);
    QVERIFY(group->itemExists("A"));
    QVERIFY(!group->itemExists("X"));
    // By label just the group's direct items count, while by pointer an item is found at a deeper
    // level too.
    QVERIFY(group->itemExists(grandchild));
    QVERIFY(!group->itemExists(elsewhere));
    // (-1, -1) marks an item that belongs to another group.
    QCOMPARE(group->positionInGroup(elsewhere), QPoint(-1, -1));
}

void TestNavBarItems::groupHeaderIcons()
{
    NavBar bar;
    NavBarGroup *group = bar.addGroup("Dashboards");
    group->setAddIconEnabled(true);
    group->setContextIconEnabled(true);
    // Context comes before add although add was enabled first. Unlike on an item, the icons join
    // the header as soon as they are enabled, without a selection.
    QCOMPARE(group->m_headerLayout->indexOf(group->m_contextIcon), 5);
    QCOMPARE(group->m_headerLayout->indexOf(group->m_addIcon), 6);
    QCOMPARE(shownImage(group->m_addIcon), QString("AddInactive"));

    QSignalSpy addSpy(group, &NavBarGroup::addClicked);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(group->m_addIcon, &enter);
    QCOMPARE(shownImage(group->m_addIcon), QString("AddActive"));
    QTest::mousePress(group->m_addIcon, Qt::LeftButton);
    QCOMPARE(addSpy.count(), 1);

    group->setContextIconEnabled(false);
    QCOMPARE(group->m_headerLayout->indexOf(group->m_contextIcon), -1);
    // Taking a widget out of a layout does not hide it, so hiding is a separate step. isHidden()
    // is asked because the bar is not shown and isVisible() would be false anyway.
    QVERIFY(group->m_contextIcon->isHidden());
}

void TestNavBarItems::groupDoubleClick()
{
    NavBar bar;
    bar.resize(240, 300);
    NavBarGroup *group = bar.addGroup("Plants");
    group->setExpandable(true);
    group->addItem("Tomato");
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QVERIFY(group->m_expanded);

    // A double click near the right edge does not toggle the group, while one 21 px from it does.
    // For a group 240 px wide these are x = 230 and x = 219.
    QTest::mouseDClick(group, Qt::LeftButton, Qt::NoModifier, QPoint(group->width() - 10, 8));
    QVERIFY(group->m_expanded);
    QTest::mouseDClick(group, Qt::LeftButton, Qt::NoModifier, QPoint(group->width() - 21, 8));
    QVERIFY(!group->m_expanded);
}

// A taken item that is filed elsewhere without a layout must not die with
// the parent it came from.
void TestNavBarItems::takenItemOutlivesOldParent()
{
    NavBar bar;
    NavBarGroup *group = bar.addGroup("Plants");
    NavBarItem *oldParent = group->addItem("Old");
    NavBarItem *newParent = group->addItem("New");
    NavBarItem *moved = oldParent->addItem("Moved");
    oldParent->setExpanded(true);
    oldParent->takeItem(moved);
    moved->setLabelText("Renamed");
    // Adding an existing item to a closed parent files it in the list, but the name checked below
    // shows that the new parent is not recorded in it.
    newParent->addItem(moved);
    // The guarded pointer turns null if the item is destroyed, so the check after the removal does
    // not read freed memory.
    QPointer<NavBarItem> guard(moved);
    group->removeItem(oldParent);
    QVERIFY(guard);
    QCOMPARE(newParent->m_items, QList<NavBarItem *>{moved});
    // Its recorded parent is gone; the name falls back to the label.
    QCOMPARE(moved->fullName(), QString("Renamed"));

    // Deleting an item directly takes it out of its parent's list.
    NavBarItem *child = newParent->addItem("Child");
    delete child;
    // If the destroyed child stayed in the list, the parent would be left with a dangling pointer.
    QCOMPARE(newParent->m_items, QList<NavBarItem *>{moved});
}

// Draws a bar with a sorted and an unsorted group, open and closed items, and a selected row with
// three icons, so that one picture covers the main looks.
void TestNavBarItems::render()
{
    NavBar bar;
    bar.resize(240, 230);
    NavBarGroup *plants = bar.addGroup("Plants");
    plants->setExpandable(true);
    plants->m_sorted = true;
    NavBarItem *tomato = plants->addItem("Tomato");
    plants->addItem("Cucumber");
    plants->addItem("Pepper");
    tomato->addItem("Row 1");
    tomato->addItem("Row 2");
    tomato->setExpanded(true);
    NavBarGroup *network = bar.addGroup("Sensor Network");
    network->setExpandable(true);
    NavBarItem *gateway = network->addItem("Gateway 1");
    gateway->addItem("Node 7");
    NavBarItem *selected = tomato->item("Row 2");
    selected->setContextIconEnabled(true);
    selected->setAddIconEnabled(true);
    selected->setRemoveIconEnabled(true);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    selected->setSelected(true);
    // Selecting puts the icons into the row, and the layout must settle before the picture is
    // taken.
    QApplication::processEvents();
    QVERIFY(WidgetTest::render(&bar, "navbar"));
}

// Supplies main() with the application object the widgets need. The moc output is included below
// because the test class is declared in a source file and not in a header.
QTEST_MAIN(TestNavBarItems)
#include "test_navbaritems.moc"
