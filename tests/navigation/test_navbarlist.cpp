/*
 * Exercises the list template with zero, one and two object types per entry, checking that an
 * appended item stays tied to the objects given with it. The constructor makes three items once
 * and the cases share them, but each case builds its own list, so no entries carry over. Lookups
 * run both ways: from an item to its first entry, and from a position to the item or object stored
 * there.
 */
#include "navbarlist.h"
#include "navbaritem.h"

#include <QApplication>
#include <QtTest>

// The typed item lists: parallel objects, the first entry of an item, the
// nothing values past the end, and clearing.
class TestNavBarList : public QObject
{
    Q_OBJECT

private slots:
    void findGivesTheFirstEntry();
    void missLeavesPlacesUntouched_data();
    void missLeavesPlacesUntouched();
    void objectsPastTheEndAreEmpty();
    void setObjectChangesOneEntry();
    void listWithoutObjects();
    void clearForgetsEverything();

private:
    NavBarItem *item(int i) { return m_items[i]; }
    NavBarItem *m_items[3] = {nullptr, nullptr, nullptr};
    // Owns the three items; m_items keeps plain pointers to them, good for as long as this object
    // lives.
    std::unique_ptr<NavBarItem> m_owned[3];

public:
    TestNavBarList()
    {
        for (int i = 0; i < 3; ++i) {
            m_owned[i] = std::make_unique<NavBarItem>(QPixmap(), QString::number(i), nullptr);
            m_items[i] = m_owned[i].get();
        }
    }
};

void TestNavBarList::findGivesTheFirstEntry()
{
    NavBarList<QString, int> list;
    list.append(item(0), QStringLiteral("a"), 1);
    list.append(item(1), QStringLiteral("b"), 2);
    // Appending item 0 again adds a third entry instead of replacing the first, so lookups by item
    // must settle on position 0 with "a" and 1.
    list.append(item(0), QStringLiteral("c"), 3);
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.indexOf(item(0)), 0);
    QCOMPARE(list.indexOf(item(1)), 1);
    QString text;
    int number = -1;
    QVERIFY(list.find(item(0), &text, &number));
    QCOMPARE(text, QStringLiteral("a"));
    QCOMPARE(number, 1);
    // One place may be skipped.
    QVERIFY(list.find(item(1), nullptr, &number));
    QCOMPARE(number, 2);
    QCOMPARE(text, QStringLiteral("a"));
    QCOMPARE(list.items(), (QList<NavBarItem *>{item(0), item(1), item(0)}));
}

void TestNavBarList::missLeavesPlacesUntouched_data()
{
    QTest::addColumn<int>("which"); // -1 null item
    QTest::newRow("null item") << -1;
    QTest::newRow("item not listed") << 2;
}

void TestNavBarList::missLeavesPlacesUntouched()
{
    QFETCH(int, which);
    NavBarList<int *> list;
    int value = 5;
    list.append(item(0), &value);
    int other = 7;
    // The place starts at a second address, so a miss that wrote null or the listed address into
    // it would show.
    int *place = &other;
    NavBarItem *wanted = which < 0 ? nullptr : item(which);
    QVERIFY(!list.find(wanted, &place));
    QCOMPARE(place, &other);
    QVERIFY(!list.contains(wanted));
    QCOMPARE(list.indexOf(wanted), -1);
}

void TestNavBarList::objectsPastTheEndAreEmpty()
{
    NavBarList<int *, int> list;
    int value = 5;
    list.append(item(0), &value, 9);
    QCOMPARE(list.object(0), &value);
    QCOMPARE(list.object<1>(0), 9);
    QCOMPARE(list.object(1), nullptr);
    QCOMPARE(list.object(-1), nullptr);
    // Without a template index object() reads the first type. The nothing value follows the type
    // asked for: null for a pointer, 0 for a number.
    QCOMPARE(list.object<1>(4), 0);
    QCOMPARE(list.item(3), nullptr);
}

void TestNavBarList::setObjectChangesOneEntry()
{
    NavBarList<QString, int> list;
    list.append(item(0), QStringLiteral("a"), 0);
    list.append(item(1), QStringLiteral("b"), 0);
    list.setObject<1>(1, 250);
    list.setObject<1>(5, 99); // past the end: nothing
    QCOMPARE(list.object<1>(0), 0);
    QCOMPARE(list.object<1>(1), 250);
    QCOMPARE(list.object(1), QStringLiteral("b"));
}

void TestNavBarList::listWithoutObjects()
{
    NavBarList<> list;
    list.append(item(2));
    QVERIFY(list.find(item(2)));
    QVERIFY(!list.find(item(1)));
    QVERIFY(list.contains(item(2)));
}

void TestNavBarList::clearForgetsEverything()
{
    NavBarList<int> list;
    list.append(item(0), 1);
    list.append(item(1), 2);
    list.clear();
    QVERIFY(list.isEmpty());
    QVERIFY(!list.contains(item(0)));
    // Positions start again at 0, and finding 3 instead of 2 shows that the entry from before the
    // clearing is gone.
    list.append(item(1), 3);
    QCOMPARE(list.indexOf(item(1)), 0);
    int value = 0;
    QVERIFY(list.find(item(1), &value));
    QCOMPARE(value, 3);
}

QTEST_MAIN(TestNavBarList)
#include "test_navbarlist.moc"
