/*
 * Checks the index order that plainTextOrder gives for a list of texts, first against orders
 * written by hand, then against a stable sort of the same texts by QString::compare. Both tests go
 * through orderOf, which also checks the flags marking a text as equal to the one before it. A
 * wrong flag comes back as an empty order, so it surfaces in the tests' own comparison.
 */
#include "textorder.h"

#include <QRandomGenerator>
#include <QStringList>
#include <QtTest>

#include <numeric>

// Needed so that a vector of int can be a data column and be fetched again by QFETCH.
Q_DECLARE_METATYPE(std::vector<int>)

class TestTextOrder : public QObject
{
    Q_OBJECT

private slots:
    void typedOrders_data();
    void typedOrders();
    void sameOrderAsComparingTexts_data();
    void sameOrderAsComparingTexts();
};

namespace {
// The order, checked to tell equal neighbours as the texts do.
std::vector<int> orderOf(QStringList const &texts, bool ascending)
{
    std::vector<bool> same;
    const std::vector<int> order = plainTextOrder(
        texts.size(), [&texts](int i) -> QString const & { return texts.at(i); }, ascending, &same);
    // Checked before the loop, which indexes both vectors by the same k.
    if (same.size() != order.size()) {
        qWarning("%d flags for %d texts", int(same.size()), int(order.size()));
        return {};
    }
    for (size_t k = 0; k < order.size(); ++k) {
        // The first place has no predecessor, so its flag must be false.
        const bool equal = k > 0 && texts.at(order[k]) == texts.at(order[k - 1]);
        if (same[k] != equal) {
            qWarning("the flag at %d says %d", int(k), int(same[k]));
            return {};
        }
    }
    return order;
}
} // namespace

void TestTextOrder::typedOrders_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<std::vector<int>>("expected");
    QTest::newRow("nothing") << QStringList() << true << std::vector<int>();
    // Index 3 ends after 8 units and index 2 after 16, so each comes before the longer texts that
    // start with it. Indexes 1 and 0 differ in their 18th unit, and index 4 is last because its
    // eighth unit, i, is above h.
    QTest::newRow("past the eighth and the sixteenth unit")
        << QStringList{QStringLiteral("abcdefghijklmnopq2"), QStringLiteral("abcdefghijklmnopq1"),
                       QStringLiteral("abcdefghijklmnop"), QStringLiteral("abcdefgh"), QStringLiteral("abcdefgi")}
        << true << std::vector<int>{3, 2, 1, 0, 4};
    // A text sorts before its own extension even when the added unit is 0: "a" (2) comes before
    // "a" plus unit 0 (1).
    QTest::newRow("a start of another, and a unit 0")
        << QStringList{QString(QChar(0)) + QStringLiteral("a"), QStringLiteral("a") + QChar(0), QStringLiteral("a"),
                       QString(), QString(QChar(0))}
        << true << std::vector<int>{3, 4, 0, 2, 1};
    QTest::newRow("case and letters past ASCII")
        << QStringList{QStringLiteral("apple"), QStringLiteral("Zebra"), QStringLiteral("Äpfel"), QStringLiteral("Apple")}
        << true << std::vector<int>{3, 1, 0, 2};
    QTest::newRow("equal texts in their order, rising")
        << QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")} << true
        << std::vector<int>{1, 3, 0, 2};
    // Falling is not the rising order reversed: the two "b" stay as 0, 2, where a reversal would
    // give 2, 0.
    QTest::newRow("equal texts in their order, falling")
        << QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a"),
                       QStringLiteral("c")}
        << false << std::vector<int>{4, 0, 2, 1, 3};
    // The first 18 units are shared, so equality is settled late in the text.
    QTest::newRow("equal long texts in their order, falling")
        << QStringList{QStringLiteral("sensor gateway 0001"), QStringLiteral("sensor gateway 0002"),
                       QStringLiteral("sensor gateway 0001")}
        << false << std::vector<int>{1, 0, 2};
}

void TestTextOrder::typedOrders()
{
    QFETCH(QStringList, texts);
    QFETCH(bool, ascending);
    QFETCH(std::vector<int>, expected);
    QCOMPARE(orderOf(texts, ascending), expected);
}

void TestTextOrder::sameOrderAsComparingTexts_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("ascending");
    // Short texts of a few units, so that many share long starts or are
    // equal; units 0, past Latin-1 and surrogates among them.
    QTest::newRow("short, rising") << 12 << true;
    QTest::newRow("short, falling") << 12 << false;
    QTest::newRow("long, rising") << 40 << true;
    QTest::newRow("long, falling") << 40 << false;
}

void TestTextOrder::sameOrderAsComparingTexts()
{
    QFETCH(int, length);
    QFETCH(bool, ascending);
    // A fixed seed gives the same texts on each run, so a failure can be repeated.
    QRandomGenerator random(20261218);
    const ushort units[] = {0, 'a', 'b', 0xe9, 0xd83d, 0xde00, 0xffff};
    QStringList texts;
    for (int i = 0; i < 20000; ++i) {
        QString text;
        // The bound is exclusive, so sizes run from 0 to length and empty texts occur.
        const int size = int(random.bounded(length + 1));
        for (int k = 0; k < size; ++k)
            // Mostly one unit: long shared starts.
            text += QChar(random.bounded(4) ? units[1] : units[random.bounded(int(std::size(units)))]);
        texts.append(text);
    }
    std::vector<int> expected(size_t(texts.size()));
    std::iota(expected.begin(), expected.end(), 0);
    // The comparison is false for equal texts in both directions, so stability leaves them in
    // index order.
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        const int c = QString::compare(texts.at(a), texts.at(b), Qt::CaseSensitive);
        return ascending ? c < 0 : c > 0;
    });
    const std::vector<int> order = orderOf(texts, ascending);
    // Guards the indexing below, and catches the empty order that stands for a wrong flag.
    QCOMPARE(order.size(), expected.size());
    for (size_t i = 0; i < order.size(); ++i)
        QVERIFY2(order[i] == expected[i], qPrintable(QStringLiteral("at %1").arg(i)));
}

QTEST_GUILESS_MAIN(TestTextOrder)
#include "test_textorder.moc"
