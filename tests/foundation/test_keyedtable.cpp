/*
 * Exercises a table that maps int or QString keys to values and also lists its entries by
 * position. One test fills it with many keys, with and without room reserved first, and expects
 * the same lookups either way. The others add a key that is already there and reuse a table after
 * clear(). Each test builds its own tables, so no state passes between them.
 */
#include "keyedtable.h"

#include <QString>
#include <QtTest>

class TestKeyedTable : public QObject
{
    Q_OBJECT

private slots:
    void manyKeysFoundAfterGrowth_data();
    void manyKeysFoundAfterGrowth();
    void keyGivenTwiceKeepsItsEntry();
    void clearedTableHoldsNothing();
};

void TestKeyedTable::manyKeysFoundAfterGrowth_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("reserved");
    // Ids in a run, and Ids a power of two apart, whose low bits all agree.
    QTest::newRow("run, grown") << 100000 << 1 << false;
    QTest::newRow("run, reserved") << 100000 << 1 << true;
    // The largest key is 49999 * 4096 = 204795904, so keys and the absent key tried past them
    // still fit a 32-bit int.
    QTest::newRow("apart, grown") << 50000 << 4096 << false;
    QTest::newRow("apart, reserved") << 50000 << 4096 << true;
}

void TestKeyedTable::manyKeysFoundAfterGrowth()
{
    QFETCH(int, count);
    QFETCH(int, step);
    QFETCH(bool, reserved);
    KeyedTable<int, int> byId;
    KeyedTable<QString, int> byText;
    if (reserved) {
        byId.reserve(count);
        byText.reserve(count);
    }
    for (int i = 0; i < count; ++i) {
        byId[i * step] = i;
        byText[QStringLiteral("user %1").arg(i * step)] = i;
    }
    QCOMPARE(byId.size(), count);
    QCOMPARE(byText.size(), count);
    // Lookups start only after the last insertion, so an entry lost by any later growth is
    // noticed.
    for (int i = 0; i < count; ++i) {
        int const *id = byId.find(i * step);
        QVERIFY2(id, qPrintable(QString::number(i)));
        QCOMPARE(*id, i);
        int const *text = byText.find(QStringLiteral("user %1").arg(i * step));
        QVERIFY2(text, qPrintable(QString::number(i)));
        QCOMPARE(*text, i);
    }
    // Keys never added, between and past the added ones.
    QVERIFY(!byId.find(-1));
    // The first multiple past the last key: with 100000 keys one apart, 99999 is present and
    // 100000 is not.
    QVERIFY(!byId.find(count * step));
    // With step 1 the half would be 0, a key that was added; with 4096 it is 2048, between two
    // keys.
    if (step > 1)
        QVERIFY(!byId.find(step / 2));
    QVERIFY(!byText.find(QStringLiteral("user")));
    QVERIFY(!byText.find(QStringLiteral("user -1")));
    // The entries are listed in the order they were added.
    QCOMPARE(byId.key(count - 1), (count - 1) * step);
    QCOMPARE(byText.key(0), QStringLiteral("user 0"));
    QCOMPARE(byText.value(count - 1), count - 1);
}

void TestKeyedTable::keyGivenTwiceKeepsItsEntry()
{
    KeyedTable<QString, int> ranks;
    // Gives a pointer to the value and whether the key is new; a new int value starts at 0.
    auto first = ranks.tryEmplace(QStringLiteral("Zoë"));
    QVERIFY(first.second);
    QCOMPARE(*first.first, 0);
    *first.first = 7;
    auto again = ranks.tryEmplace(QStringLiteral("Zoë"));
    QVERIFY(!again.second);
    QCOMPARE(*again.first, 7);
    QCOMPARE(ranks.size(), 1);
    // Differs only in case: a key of its own.
    QVERIFY(ranks.tryEmplace(QStringLiteral("zoë")).second);
    QCOMPARE(ranks.size(), 2);
}

void TestKeyedTable::clearedTableHoldsNothing()
{
    KeyedTable<int, int> table;
    for (int i = 0; i < 1000; ++i)
        table[i] = i;
    table.clear();
    QCOMPARE(table.size(), 0);
    QVERIFY(!table.find(5));
    // The value differs from the 5 stored before clear(), so a leftover entry cannot pass for the
    // new one.
    table[5] = 50;
    QCOMPARE(*table.find(5), 50);
    QCOMPARE(table.size(), 1);
}

QTEST_GUILESS_MAIN(TestKeyedTable)
#include "test_keyedtable.moc"
