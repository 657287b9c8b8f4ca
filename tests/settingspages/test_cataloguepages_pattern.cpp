/*
 * Runs a Qt Test suite over SettingsPage, PageRights and Lent, using real widgets and permission
 * collections built in the test. Most list tests share one path: a SettingsPage is laid over a
 * QListWidget, rows go in through add() or append(), and end() or endAsAdded() orders them and
 * returns the current item, which is null when there is none or its row is not listed yet. Long
 * lists complete while the event loop runs, so those tests wait on the row count before they read
 * rows. Object ids, not texts or row numbers, tell which object a row shows. The remaining tests
 * feed permissions to PageRights and check how long something lent to an object can be found.
 */
#include "authentication.h"
#include "clientconfig.h"
#include "permission.h"
#include "settingspage.h"
#include "stallwatch.h"
#include "user.h"

#include <QAction>
#include <QCollator>
#include <QIcon>
#include <QPixmap>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

#include <numeric>

// Lets QFETCH take a QList<Permission> out of a data table. Qt registers a QList by itself once
// its element type is declared.
Q_DECLARE_METATYPE(Permission)

class TestPagePattern : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests. A slot ending in _data is not a test itself: it
    // fills the table for the slot of the same name without the suffix, so the two must be renamed
    // together.
    void words_data();
    void words();
    void matches_data();
    void matches();
    void uniqueName_data();
    void uniqueName();
    void rebuildKeepsCurrentById();
    void rebuildWithoutCurrent();
    void addedItemsSortedAsTheList_data();
    void addedItemsSortedAsTheList();
    void rebuildsOfOneListSortedAsTheList();
    void reusedItemsKeepNothingStale_data();
    void reusedItemsKeepNothingStale();
    void appendedItemsNotReused();
    void rowsChangedElsewhereRewrittenBack();
    void rebuiltInAddedOrder();
    void longListFilledBetweenEvents_data();
    void longListFilledBetweenEvents();
    void longListSortedAwayFromTheWindow();
    void longListRebuiltShorter_data();
    void longListRebuiltShorter();
    void showKeepingCursor();
    void pendOnce();
    void menuEntries();
    void rights_data();
    void rights();
    void rightsForAll_data();
    void rightsForAll();
    void lentForTheScope();
};

void TestPagePattern::words_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("blanks only") << "   " << QStringList();
    // Splitting drops empty parts and lowers the case: "GATE  way" has two blanks, which must not
    // leave an empty word between "gate" and "way".
    QTest::newRow("two blanks between") << "GATE  way" << QStringList{"gate", "way"};
    QTest::newRow("leading and trailing") << " Pump " << QStringList{"pump"};
}

void TestPagePattern::words()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(SettingsPage::words(text), expected);
    // The second form reads the words from the page's search field, and must agree with the static
    // one given the same text. The list is there only because the page is constructed with one.
    QLineEdit field;
    field.setText(text);
    QListWidget list;
    QCOMPARE(SettingsPage(&list, &field).words(), expected);
}

// The rule behind the rows: each search word must stand inside at least one field, though
// different words may be found in different fields. With no words at all, anything matches.
void TestPagePattern::matches_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("expected");
    QTest::newRow("gateway by name") << "GATE  way" << "Gateway" << "" << true;
    QTest::newRow("gate, way in description") << "GATE  way" << "Gate" << "hallway" << true;
    QTest::newRow("gate without way") << "GATE  way" << "Gate" << "" << false;
    QTest::newRow("one word per field") << "way d" << "Gateway" << "down" << true;
    // "gateway" and "down" joined without a gap would read "gatewaydown" and contain "yd". A match
    // that ran over the border between two fields would wrongly succeed here.
    QTest::newRow("word across fields") << "yd" << "Gateway" << "down" << false;
    QTest::newRow("no words") << "" << "Anything" << "" << true;
    QTest::newRow("upper-case field") << "relay" << "RELAY box" << "" << true;
    QTest::newRow("word at the end") << "box" << "RELAY BOX" << "" << true;
    QTest::newRow("word longer than field") << "relays" << "Relay" << "" << false;
    // The same border again, with fields as short as they can be: "a" and "a" must not add up to
    // "aa".
    QTest::newRow("word once in each field, not twice") << "aa" << "a" << "a" << false;
    // Case is folded beyond ASCII, so "ä" finds "Ä". The accent still counts: two rows below, "ä"
    // does not find a plain "A".
    QTest::newRow("non-ASCII field") << QString::fromUtf8("ätna") << QString::fromUtf8("ÄTNA") << "" << true;
    QTest::newRow("ASCII word in non-ASCII field") << "tna" << QString::fromUtf8("ÄTNA") << "" << true;
    QTest::newRow("ASCII field, non-ASCII word") << QString::fromUtf8("ä") << "A" << "" << false;
    // The Kelvin sign lower-cases to a plain k.
    QTest::newRow("Kelvin sign") << "k" << QString(QChar(0x212A)) << "" << true;
    // "10" is found in the name and "b" in the description, so both words are satisfied although
    // neither field holds both.
    QTest::newRow("digits and blanks") << "10 b" << "Type 10" << "b" << true;
}

void TestPagePattern::matches()
{
    QFETCH(QString, search);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(bool, expected);
    QCOMPARE(SettingsPage::matches(SettingsPage::words(search), {name, description}), expected);
}

// A free base is returned as it is. Otherwise the separator and a number are put after it,
// counting from 2 until a name is free: with "Device Category" and "Device Category 2" taken, the
// result is "Device Category 3".
void TestPagePattern::uniqueName_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");
    QTest::newRow("free") << "Relay" << QStringList{"Pump"} << " " << "Relay";
    QTest::newRow("taken once") << "Relay" << QStringList{"Relay"} << " " << "Relay 2";
    QTest::newRow("taken twice") << "Device Category" << QStringList{"Device Category", "Device Category 2"} << " "
                                 << "Device Category 3";
    QTest::newRow("no blank") << "user" << QStringList{"user", "user2"} << "" << "user3";
    // The helper leaves the comparison to its callback. QStringList::contains() is case-sensitive,
    // so "Relay" does not take the name "relay".
    QTest::newRow("case counts") << "relay" << QStringList{"Relay"} << " " << "relay";
}

void TestPagePattern::uniqueName()
{
    QFETCH(QString, base);
    QFETCH(QStringList, taken);
    QFETCH(QString, separator);
    QFETCH(QString, expected);
    // The names in use are asked for through a predicate, so the helper needs no knowledge of the
    // collection behind them.
    QCOMPARE(SettingsPage::uniqueName(base, [&](QString const &n) { return taken.contains(n); }, separator),
             expected);
}

void TestPagePattern::rebuildKeepsCurrentById()
{
    QListWidget list;
    // Spies from before the first rebuild, so a signal sent while the current item is being set
    // would be counted.
    QSignalSpy changes(&list, &QListWidget::currentItemChanged);
    SettingsPage page(&list);
    page.begin();
    // Ids 7 and 9 share a text and are not added in sorted order. Looking an item up by text, or
    // taking the id for a row number, would give the wrong one.
    page.append(7, QStringLiteral("Twin"));
    page.append(3, QStringLiteral("Alpha"));
    page.append(9, QStringLiteral("Twin"));
    QListWidgetItem *current = page.end(true, 9);
    QVERIFY(current);
    QCOMPARE(SettingsPage::id(current), 9);
    QCOMPARE(page.currentId(), 9);
    QCOMPARE(list.item(0)->text(), QStringLiteral("Alpha"));
    // The second "Twin" is its own item: found by id, not by the first name.
    QCOMPARE(SettingsPage::id(page.itemWithId(7)), 7);
    QVERIFY(page.itemWithId(7) != page.itemWithId(9));
    // The page runs its selection itself, once.
    QCOMPARE(changes.count(), 0);

    // The second rebuild leaves out id 7, brings in id 4 and turns the order round, giving Twin,
    // Beta, Alpha. Id 9 has to stay current although its row and its neighbours change.
    page.begin();
    page.append(3, QStringLiteral("Alpha"));
    page.append(9, QStringLiteral("Twin"));
    page.append(4, QStringLiteral("Beta"));
    QCOMPARE(SettingsPage::id(page.end(false, 9)), 9);
    QCOMPARE(list.item(0)->text(), QStringLiteral("Twin"));
    QCOMPARE(list.item(2)->text(), QStringLiteral("Alpha"));
}

// An id that is no longer listed must leave the list with no current item, rather than moving to a
// neighbour. The value -1 stands for "none" both ways: it is what a null item yields, and what a
// caller passes to ask for no current row.
void TestPagePattern::rebuildWithoutCurrent()
{
    QListWidget list;
    SettingsPage page(&list);
    page.begin();
    page.append(1, QStringLiteral("One"));
    page.end(true, 1);
    page.begin();
    page.append(2, QStringLiteral("Two"));
    QCOMPARE(page.end(true, 1), nullptr);
    QCOMPARE(list.currentItem(), nullptr);
    QCOMPARE(page.currentId(), -1);
    QCOMPARE(SettingsPage::id(nullptr), -1);
    QCOMPARE(page.end(true, -1), nullptr);
}

void TestPagePattern::addedItemsSortedAsTheList_data()
{
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<int>("count");
    // A count of 0 keeps just the 17 basic words, as the loop that lengthens the list then never
    // runs.
    QTest::newRow("ascending") << true << 0;
    QTest::newRow("descending") << false << 0;
    // Long enough to be sorted in parts that are merged after.
    QTest::newRow("long, ascending") << true << 40000;
    QTest::newRow("long, descending") << false << 40000;
}

// The list collates by the system's locale; this test also runs under a
// German and a Swedish one.
void TestPagePattern::addedItemsSortedAsTheList()
{
    QFETCH(bool, ascending);
    QFETCH(int, count);
    // When the variable is set, the run insists on that collation locale. Without the check, a run
    // meant for German or Swedish could pass while sorting by some other locale.
    const QByteArray expected = qgetenv("QUORVANE_TEST_COLLATION");
    if (!expected.isEmpty())
        QCOMPARE(QLocale::system().collation().name(), QString::fromLatin1(expected));
    // Chosen to be awkward to sort: the same word in two cases, umlauts beside plain letters, an
    // empty text, repeated texts and numbers in names. The last two differ by encoding: U+1F331
    // begins with the surrogate D83C in UTF-16, below E000, yet as a code point it lies above it.
    const QStringList words{"beta", "Alpha", "alpha", "Type 10", "Type 9", "Twin", "zeta", "Twin", "Ätna",
                            "b",    "",      "Öl",    "Zoo",     "Ol",     "Type 9", "\U0001F331 sprout", "\uE000 mark"};
    // For i = 18 the loop makes "Alpha 18", and for i = 20 the bare "Type 10", since 20 divides by
    // 5. Word and number come round together after 17 * 1009 = 17153 steps, so i = 17171 gives
    // "Alpha 18" a second time.
    QStringList texts = words;
    // The same words again and again, most with a number after them: many
    // texts stand more than once.
    for (int i = words.size(); i < count; ++i)
        texts << (i % 5 ? words.at(i % words.size()) + QLatin1Char(' ') + QString::number(i % 1009)
                        : words.at(i % words.size()));
    // The list's own order for the same texts.
    QListWidget reference;
    for (int i = 0; i < texts.size(); ++i) {
        auto *item = new QListWidgetItem(texts.at(i));
        item->setData(Qt::UserRole + 1, i);
        reference.addItem(item);
    }
    // The expected order comes from Qt's own sort of the same texts, so the test holds no fixed
    // order and works under whichever locale it runs.
    reference.sortItems(ascending ? Qt::AscendingOrder : Qt::DescendingOrder);

    QListWidget list;
    SettingsPage page(&list);
    page.begin();
    for (int i = 0; i < texts.size(); ++i)
        page.add(i, texts.at(i));
    // Id 7 is the second "Twin", so the current item also has a double with another id. In the
    // long case the result may be null, as the row may not be listed yet.
    QListWidgetItem *current = page.end(ascending, 7);
    // A long list is filled between events.
    QTRY_COMPARE_WITH_TIMEOUT(list.count(), texts.size(), 20000);
    // Three things are checked for each row: its text against the reference, its id against its
    // text, and the order among equal texts. The last holds in descending order too, so sorting
    // ascending and then reversing the rows would fail.
    for (int row = 0; row < list.count(); ++row) {
        QCOMPARE(list.item(row)->text(), reference.item(row)->text());
        // Equal texts may stand in either order in the reference; each item
        // carries the id of its own text.
        QCOMPARE(texts.value(SettingsPage::id(list.item(row)), QStringLiteral("(no id)")), list.item(row)->text());
        // Equal texts in the order they were added, either way.
        if (row > 0 && list.item(row - 1)->text() == list.item(row)->text())
            QVERIFY2(SettingsPage::id(list.item(row - 1)) < SettingsPage::id(list.item(row)), qPrintable(QString::number(row)));
    }
    // Current at once, or once its row is listed.
    if (count > 0 && !current)
        current = list.currentItem();
    QCOMPARE(SettingsPage::id(current), 7);
    QCOMPARE(list.currentItem(), current);
    // The list keeps itself sorted afterwards, in the same order.
    for (QString const &text : {QStringLiteral("aaa"), QStringLiteral("zzz"), QStringLiteral("Type 95")}) {
        // Changing a text makes a list with sorting enabled move the item. Neighbours are then
        // compared with the items' own operator, and only a wrong order fails, because equal texts
        // are neither before nor after each other.
        current->setText(text);
        for (int row = 1; row < list.count(); ++row) {
            QListWidgetItem const &before = *list.item(row - 1);
            QListWidgetItem const &after = *list.item(row);
            QVERIFY2(ascending ? !(after < before) : !(before < after), qPrintable(text));
        }
    }
}

namespace {
// Rows' texts of a list sorted by the list itself.
QStringList sortedByTheList(QStringList const &texts, bool ascending)
{
    // Serves as the yardstick for the rebuild test below: a fresh widget sorts the texts with
    // nothing left over from earlier rebuilds.
    QListWidget reference;
    reference.addItems(texts);
    reference.sortItems(ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    QStringList rows;
    for (int row = 0; row < reference.count(); ++row)
        rows << reference.item(row)->text();
    return rows;
}
}

// One list rebuilt again and again, as a search does: subsets of the texts
// it showed before, then new texts, either order.
void TestPagePattern::rebuildsOfOneListSortedAsTheList()
{
    const QStringList all{"Zoo", "alpha", "Öl", "Ol", "Type 10", "Type 9", "beta", "Ätna", "Alpha", "b", "oz", "Éte"};
    struct Step
    {
        // Ids to add in this step, in this order. Each is also the index of its text.
        QList<int> listed;
        bool ascending;
        QStringList renamed; // replaces the first texts of the step
    };
    // The steps shrink, grow, empty and refill the list while changing its direction. Renames
    // last: the fourth step turns id 1 into "Oma" and id 8 into "Aal", and the later full listing
    // must show those names, not an order remembered from the old ones.
    const QList<Step> steps{
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, true, {}},
        {{2, 3, 7, 10}, true, {}},
        {{11, 0, 5, 4}, false, {}},
        {{1, 8, 2, 3}, true, {"Oma", "Aal"}},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, false, {}},
        {{6, 9, 1}, false, {"Bär"}},
        {{}, true, {}},
        {{3, 2, 1, 0}, true, {}},
    };
    QListWidget list;
    QStringList texts = all;
    for (int s = 0; s < steps.size(); ++s) {
        Step const &step = steps.at(s);
        for (int i = 0; i < step.renamed.size(); ++i)
            texts[step.listed.at(i)] = step.renamed.at(i);
        // A new page for each step over the same widget, so whatever helps one rebuild after
        // another has to outlast the page object and still be right.
        SettingsPage page(&list);
        page.begin();
        QStringList listed;
        for (int id : step.listed) {
            page.add(id, texts.at(id));
            listed << texts.at(id);
        }
        page.end(step.ascending, -1);
        QStringList rows;
        for (int row = 0; row < list.count(); ++row) {
            rows << list.item(row)->text();
            // Comparing by id as well as by order catches rows whose texts are right but which
            // stand for another object.
            QCOMPARE(texts.value(SettingsPage::id(list.item(row))), rows.last());
        }
        QVERIFY2(rows == sortedByTheList(listed, step.ascending), qPrintable(QString::number(s) + ": " + rows.join('|')));
    }
}

namespace {
struct Listed
{
    int id;
    QString text;
};
using ListedRows = QList<Listed>;

// Takes a snapshot of ids and texts in row order, so that a test can compare the whole list in one
// step.
ListedRows rowsOf(QListWidget const &list)
{
    ListedRows rows;
    for (int row = 0; row < list.count(); ++row)
        rows.append({SettingsPage::id(list.item(row)), list.item(row)->text()});
    return rows;
}

// Writes rows as "1=Alpha|2=Beta", so a failed QCOMPARE prints both lists readably. An empty list
// gives an empty string.
QString show(ListedRows const &rows)
{
    QStringList parts;
    for (Listed const &r : rows)
        parts << QString::number(r.id) + QLatin1Char('=') + r.text;
    return parts.join(QLatin1Char('|'));
}
}
// Needed for the table columns of this type. The list type is declared itself because Listed is
// not, and the macro has to stand outside the unnamed namespace, at global scope.
Q_DECLARE_METATYPE(ListedRows)

void TestPagePattern::reusedItemsKeepNothingStale_data()
{
    // Each case: a first rebuild with id 2 current, then a second rebuild
    // of the same list; what the second shows.
    QTest::addColumn<ListedRows>("first");
    QTest::addColumn<ListedRows>("second");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<int>("current");
    QTest::addColumn<ListedRows>("expected");
    const ListedRows abc{{1, "Alpha"}, {2, "Beta"}, {3, "Gamma"}};
    QTest::newRow("same rows") << abc << abc << true << 2 << ListedRows{{1, "Alpha"}, {2, "Beta"}, {3, "Gamma"}};
    QTest::newRow("one renamed") << abc << ListedRows{{1, "Alpha"}, {2, "Zeta"}, {3, "Gamma"}} << true << 2
                                 << ListedRows{{1, "Alpha"}, {3, "Gamma"}, {2, "Zeta"}};
    QTest::newRow("first gone") << abc << ListedRows{{2, "Beta"}, {3, "Gamma"}} << true << 2
                                << ListedRows{{2, "Beta"}, {3, "Gamma"}};
    QTest::newRow("last gone") << abc << ListedRows{{1, "Alpha"}, {2, "Beta"}} << true << 2
                               << ListedRows{{1, "Alpha"}, {2, "Beta"}};
    // The row count and the texts stay the same, and only the id behind "Beta" changes from 2 to
    // 4. A rebuild that compared texts alone would leave the old id in place and keep it current.
    QTest::newRow("current gone, same count") << abc << ListedRows{{1, "Alpha"}, {4, "Beta"}, {3, "Gamma"}} << true
                                              << 2 << ListedRows{{1, "Alpha"}, {4, "Beta"}, {3, "Gamma"}};
    QTest::newRow("added in between") << abc << ListedRows{{1, "Alpha"}, {5, "Delta"}, {2, "Beta"}, {3, "Gamma"}}
                                      << true << 2
                                      << ListedRows{{1, "Alpha"}, {2, "Beta"}, {5, "Delta"}, {3, "Gamma"}};
    QTest::newRow("all new") << abc << ListedRows{{7, "Kappa"}, {8, "Iota"}} << true << 2
                             << ListedRows{{8, "Iota"}, {7, "Kappa"}};
    QTest::newRow("emptied") << abc << ListedRows{} << true << 2 << ListedRows{};
    // Both rounds show "Twin" twice, but id 2 moves from the second row to the first. The current
    // item has to follow the id, not the row.
    QTest::newRow("twin names, ids move") << ListedRows{{1, "Twin"}, {2, "Twin"}}
                                          << ListedRows{{2, "Twin"}, {3, "Twin"}} << true << 2
                                          << ListedRows{{2, "Twin"}, {3, "Twin"}};
    // Reused items change places: the item that showed id 1 in the first row may now have to show
    // id 3.
    QTest::newRow("order reversed") << abc << abc << false << 2
                                    << ListedRows{{3, "Gamma"}, {2, "Beta"}, {1, "Alpha"}};
}

// A list rebuilt without begin() keeps its items and rewrites them; each
// row must show its own object, and only the current one is selected.
void TestPagePattern::reusedItemsKeepNothingStale()
{
    QFETCH(ListedRows, first);
    QFETCH(ListedRows, second);
    QFETCH(bool, ascending);
    QFETCH(int, current);
    QFETCH(ListedRows, expected);
    // The first page lives in its own block and is gone before the second is made, so what is
    // reused belongs to the list and not to the page.
    QListWidget list;
    {
        SettingsPage page(&list);
        for (Listed const &r : first)
            page.add(r.id, r.text);
        QVERIFY(page.end(true, 2));
    }
    // Connected after the first rebuild, so the count covers the second one alone.
    int changes = 0;
    connect(&list, &QListWidget::currentItemChanged, this, [&changes] { ++changes; });
    SettingsPage page(&list);
    for (Listed const &r : second)
        page.add(r.id, r.text);
    QListWidgetItem *item = page.end(ascending, current);
    QCOMPARE(show(rowsOf(list)), show(expected));
    // Whether the current id is among the expected rows decides which half of the checks applies:
    // one current and selected item, or neither.
    bool listed = false;
    for (Listed const &r : expected)
        listed = listed || r.id == current;
    if (listed) {
        QVERIFY(item);
        QCOMPARE(SettingsPage::id(item), current);
        QCOMPARE(list.currentItem(), item);
        QCOMPARE(list.selectedItems(), QList<QListWidgetItem *>{item});
    } else {
        QCOMPARE(item, nullptr);
        QCOMPARE(list.currentItem(), nullptr);
        QVERIFY(list.selectedItems().isEmpty());
    }
    // The page runs its selection itself.
    QCOMPARE(changes, 0);
    QCOMPARE(page.itemWithId(current), item);
    // The list keeps itself sorted in the new order when a text changes.
    if (list.count() > 1) {
        // The text that has to move the first row to the end depends on the direction: "zzz" comes
        // after the other names when ascending, and "A", which sorts before "Alpha", comes last
        // when descending.
        const QString last = ascending ? QStringLiteral("zzz") : QStringLiteral("A");
        list.item(0)->setText(last);
        QCOMPARE(list.item(list.count() - 1)->text(), last);
    }
}

// Items filled by append() may carry more than text and id: a later
// rebuild by add() makes fresh ones.
void TestPagePattern::appendedItemsNotReused()
{
    QListWidget list;
    {
        SettingsPage page(&list);
        page.begin();
        // A colour and an icon are set behind the page's back on the items append() returns. Were
        // those items rewritten with a new text and id only, both would show through on the
        // rebuilt rows.
        page.append(1, QStringLiteral("Alpha"))->setForeground(Qt::red);
        page.append(2, QStringLiteral("Beta"))->setIcon(QIcon(QPixmap(4, 4)));
    }
    SettingsPage page(&list);
    page.add(1, QStringLiteral("Alpha"));
    page.add(2, QStringLiteral("Beta"));
    page.end(true, -1);
    QCOMPARE(show(rowsOf(list)), QStringLiteral("1=Alpha|2=Beta"));
    for (int row = 0; row < list.count(); ++row) {
        QVERIFY(!list.item(row)->data(Qt::ForegroundRole).isValid());
        QVERIFY(list.item(row)->icon().isNull());
    }
}

// A row renamed outside a rebuild (the list moves it to its sorted place)
// shows its object's text again after the next one.
void TestPagePattern::rowsChangedElsewhereRewrittenBack()
{
    QListWidget list;
    // The same three objects each time, without begin(), so each call may reuse the items it
    // finds. It must not assume that they still show what the last rebuild wrote.
    const auto rebuild = [&list] {
        SettingsPage page(&list);
        page.add(1, QStringLiteral("Alpha"));
        page.add(2, QStringLiteral("Beta"));
        page.add(3, QStringLiteral("Gamma"));
        return page.end(true, 1);
    };
    rebuild();
    // The list is still sorting, so the renamed item moves behind "Gamma" and each row now holds
    // another id than the rebuild left there.
    list.item(0)->setText(QStringLiteral("Zeta"));
    QCOMPARE(show(rowsOf(list)), QStringLiteral("2=Beta|3=Gamma|1=Zeta"));
    QListWidgetItem *current = rebuild();
    QCOMPARE(show(rowsOf(list)), QStringLiteral("1=Alpha|2=Beta|3=Gamma"));
    QCOMPARE(current, list.item(0));
    // takeItem() hands the item over to the caller, who must delete it. The next rebuild then
    // finds one row fewer than it left and has to put "Beta" back.
    delete list.takeItem(1);
    rebuild();
    QCOMPARE(show(rowsOf(list)), QStringLiteral("1=Alpha|2=Beta|3=Gamma"));
}

// A list that shows its objects in the order they come (the collection
// sorts them) is rebuilt likewise and never sorts itself; switching a list
// between the two kinds of rebuild keeps each kind's order.
void TestPagePattern::rebuiltInAddedOrder()
{
    QListWidget list;
    // Ends with endAsAdded(), which takes no direction: the order of the add() calls is the order
    // of the rows.
    const auto asAdded = [&list](ListedRows const &rows, int currentId) {
        SettingsPage page(&list);
        for (Listed const &r : rows)
            page.add(r.id, r.text);
        return page.endAsAdded(currentId);
    };
    QVERIFY(!asAdded({{3, "Zed"}, {1, "Alpha"}, {2, "Mid"}}, -1));
    QCOMPARE(show(rowsOf(list)), QStringLiteral("3=Zed|1=Alpha|2=Mid"));
    QCOMPARE(list.currentItem(), nullptr);
    QListWidgetItem *current = asAdded({{2, "Mid"}, {3, "Zed"}}, 3);
    QCOMPARE(show(rowsOf(list)), QStringLiteral("2=Mid|3=Zed"));
    QCOMPARE(SettingsPage::id(current), 3);
    QCOMPARE(list.currentItem(), current);
    // An ascending list would move "Zzz" behind "Zed" at once. That the row stays shows that
    // sorting is off after this kind of rebuild.
    list.item(0)->setText(QStringLiteral("Zzz"));
    QCOMPARE(show(rowsOf(list)), QStringLiteral("2=Zzz|3=Zed"));

    {
        // A sorted rebuild in between turns the same widget to descending order, and the one after
        // it must bring back the order in which the rows were added.
        SettingsPage page(&list);
        page.add(2, QStringLiteral("Mid"));
        page.add(3, QStringLiteral("Zed"));
        page.add(1, QStringLiteral("Alpha"));
        page.end(false, -1);
    }
    QCOMPARE(show(rowsOf(list)), QStringLiteral("3=Zed|2=Mid|1=Alpha"));
    asAdded({{1, "Alpha"}, {3, "Zed"}, {2, "Mid"}}, 2);
    QCOMPARE(show(rowsOf(list)), QStringLiteral("1=Alpha|3=Zed|2=Mid"));
    list.item(0)->setText(QStringLiteral("Zzz"));
    QCOMPARE(show(rowsOf(list)), QStringLiteral("1=Zzz|3=Zed|2=Mid"));
}

void TestPagePattern::longListFilledBetweenEvents_data()
{
    QTest::addColumn<bool>("sorted");
    QTest::newRow("in added order") << false;
    QTest::newRow("sorted") << true;
}

// A list of 100,000: its first rows at once, the rest between events; the
// current one, far down, made current with the list's signal once it is
// listed; a rebuild while the rest comes shows exactly what it added; a
// lookup lists everything first.
void TestPagePattern::longListFilledBetweenEvents()
{
    QFETCH(bool, sorted);
    int const count = 100000;
    QListWidget list;
    QSignalSpy changes(&list, &QListWidget::currentItemChanged);
    // Six digits with leading zeros make the order by text the same as the order by number:
    // "Device 000009" comes before "Device 000010". So one set of expectations serves both the
    // sorted and the unsorted run.
    auto text = [](int i) { return QStringLiteral("Device %1").arg(i, 6, 10, QLatin1Char('0')); };
    // The page is gone when this returns, yet rows go on arriving, so the rest of the fill cannot
    // depend on the page object.
    auto fill = [&](int first, int n, int currentId) {
        SettingsPage page(&list);
        for (int i = first; i < first + n; ++i)
            page.add(i, text(i));
        return sorted ? page.end(true, currentId) : page.endAsAdded(currentId);
    };
    // Row 90000 lies beyond the first rows, so there is no item to return yet, and the list has
    // neither a current item nor a signal to show for it. A caller has to expect null here
    // although the id is valid.
    QCOMPARE(fill(0, count, 90000), nullptr);
    QVERIFY(list.count() < count);
    QVERIFY(list.count() > 0);
    QCOMPARE(list.currentItem(), nullptr);
    QCOMPARE(changes.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(list.count(), count, 20000);
    QVERIFY(list.currentItem());
    QCOMPARE(SettingsPage::id(list.currentItem()), 90000);
    QCOMPARE(list.currentRow(), 90000);
    // This differs from a short list, where the page sets the current item without a signal. Here
    // end() has long returned, so the signal is what tells that the row has become current.
    QCOMPARE(changes.count(), 1);
    for (int row : {0, 19999, 20000, 54321, count - 1}) {
        QCOMPARE(SettingsPage::id(list.item(row)), row);
        QCOMPARE(list.item(row)->text(), text(row));
    }

    // Rebuilt while the rest of a fill is still to come: only the new ones.
    list.clear();
    fill(0, count, -1);
    QVERIFY(list.count() < count);
    fill(500000, 60000, -1);
    // The waits give rows of the abandoned fill time to turn up. The count might pass through
    // 60000 on its way up, so it is compared again after the second wait.
    QTest::qWait(300);
    QTRY_COMPARE_WITH_TIMEOUT(list.count(), 60000, 20000);
    QTest::qWait(300);
    QCOMPARE(list.count(), 60000);
    for (int row = 0; row < list.count(); ++row)
        if (SettingsPage::id(list.item(row)) != 500000 + row)
            QFAIL(qPrintable(QStringLiteral("row %1 holds %2").arg(row).arg(list.item(row)->text())));

    // A lookup does not miss a row still to come.
    list.clear();
    fill(0, count, -1);
    QVERIFY(list.count() < count);
    SettingsPage page(&list);
    // No event loop runs between the lookup and the count below, so itemWithId() itself has to
    // bring in the remaining rows before it returns.
    QListWidgetItem *last = page.itemWithId(count - 1);
    QVERIFY(last);
    QCOMPARE(list.count(), count);
    QCOMPARE(list.row(last), count - 1);
}

// Two million names in no order: their first sort runs while the window
// goes on, and the list then holds them all in the collation's order, the
// current one made current with one signal of the list. A rebuild while an
// order is sought shows only its own names; a lookup waits for the order.
void TestPagePattern::longListSortedAwayFromTheWindow()
{
    const int count = 2000000;
    const QStringList words{QStringLiteral("Probe"), QStringLiteral("\u00C4tna"), QStringLiteral("probe"),
                            QStringLiteral("Zone"), QStringLiteral("\u00D6l")};
    // Distinct names: the number runs through every value once.
    auto text = [&words](int i, int n) {
        // 7919 is prime and divides none of the sizes used, so i * 7919 modulo n takes each value
        // below n once. For i = 253 and n = 2000000 the product 2003507 leaves 3507, and the name
        // is "Zone 3507". The product can reach over 15 thousand million, hence the 64-bit step.
        return words.at(i % words.size()) + QStringLiteral(" %1").arg(int((qint64(i) * 7919) % n));
    };
    QListWidget list;
    QSignalSpy changes(&list, &QListWidget::currentItemChanged);
    auto texts = [&text](int n) {
        QVector<QString> all(n);
        for (int i = 0; i < n; ++i)
            all[i] = text(i, n);
        return all;
    };
    auto fill = [&list](int first, QVector<QString> const &names, int currentId) {
        SettingsPage page(&list);
        for (int i = 0; i < names.size(); ++i)
            page.add(first + i, names.at(i));
        return page.end(true, currentId);
    };
    // The rows hold exactly the ids from first on, each with its own text,
    // in order.
    auto checkRows = [&list, &text](int first, int n) {
        QCOMPARE(list.count(), n);
        QCollator const collator(QLocale::system().collation());
        // With n rows, each id within range and none seen twice, the rows must hold exactly the n
        // ids expected. No separate search for missing ones is needed.
        std::vector<bool> seen(size_t(n), false);
        for (int row = 0; row < n; ++row) {
            int const i = SettingsPage::id(list.item(row)) - first;
            QVERIFY2(i >= 0 && i < n && !seen[size_t(i)], qPrintable(QString::number(row)));
            seen[size_t(i)] = true;
            QCOMPARE(list.item(row)->text(), text(i, n));
            // Uses the system's collation directly instead of sorting a second list, and compares
            // neighbours only, which is enough to prove the whole order.
            if (row > 0 && collator.compare(list.item(row - 1)->text(), list.item(row)->text()) > 0)
                QFAIL(qPrintable(list.item(row - 1)->text() + QStringLiteral(" before ") + list.item(row)->text()));
        }
    };

    // The names are made before the watch starts, so the time spent making them does not count as
    // the list's.
    QVector<QString> const names = texts(count);
    StallWatch watch;
    QCOMPARE(fill(0, names, 1234567), nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(list.currentItem(), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(list.count(), count, 60000);
    // Read before checkRows(), whose long loop would itself keep the thread busy and spoil the
    // figure.
    qint64 const busy = watch.longestBusyMs();
    qDebug().noquote() << QStringLiteral("first sort of %1 names: longest busy %2 ms").arg(count).arg(busy);
    QVERIFY2(busy < 1000, qPrintable(QString::number(busy)));
    QCOMPARE(SettingsPage::id(list.currentItem()), 1234567);
    QCOMPARE(changes.count(), 1);
    checkRows(0, count);

    // Rebuilt with other names while the order of the last is sought.
    QCOMPARE(fill(10000000, texts(300000), -1), nullptr);
    // The id ranges lie millions apart, so a row left from the earlier rebuild is noticed: id
    // 10000005 minus 20000000 is negative and falls outside the range. The sizes differ too, and
    // with them the numbers in the names.
    fill(20000000, texts(250000), -1);
    QTRY_COMPARE_WITH_TIMEOUT(list.count(), 250000, 60000);
    // Leaves time for a late result of the dropped rebuild to appear before the rows are checked.
    QTest::qWait(100);
    checkRows(20000000, 250000);

    // A lookup right after such a rebuild finds the row in its place.
    fill(30000000, texts(260000), -1);
    SettingsPage page(&list);
    // Asked while the order may still be sought, the lookup has to finish the fill itself. Row 77
    // of this round is "probe 89763": 77 modulo 5 picks the third word, and 609763 modulo 260000
    // is 89763.
    QListWidgetItem *item = page.itemWithId(30000000 + 77);
    QVERIFY(item);
    QCOMPARE(item->text(), text(77, 260000));
    QCOMPARE(list.count(), 260000);
    checkRows(30000000, 260000);
}

void TestPagePattern::longListRebuiltShorter_data()
{
    QTest::addColumn<QVector<int>>("ids");
    // Of 300,000 rows, the ids of each row kept.
    auto kept = [](auto keep) {
        // Keeps the ids in ascending order, which is also the row order later expected, since the
        // rebuild shows rows as they are added.
        QVector<int> ids;
        for (int id = 0; id < 300000; ++id)
            if (keep(id))
                ids.append(id);
        return ids;
    };
    // The cases put the removed rows in different places: spread over the whole list, at its
    // start, in its middle, and as one block at its end. The first and last keep 150000 rows, the
    // other two 299999.
    QTest::newRow("a search keeps every second") << kept([](int id) { return id % 2 == 0; });
    QTest::newRow("the first gone") << kept([](int id) { return id != 0; });
    QTest::newRow("one in the middle gone") << kept([](int id) { return id != 150000; });
    QTest::newRow("the last half gone") << kept([](int id) { return id < 150000; });
}

// A long list rebuilt with fewer rows, as a search keystroke or a removal
// does: the window goes on, and the rows are exactly the new ones.
void TestPagePattern::longListRebuiltShorter()
{
    QFETCH(QVector<int>, ids);
    const int count = 300000;
    auto text = [](int i) { return QStringLiteral("Device %1").arg(i, 6, 10, QLatin1Char('0')); };
    QListWidget list;
    auto fill = [&list, &text](QVector<int> const &ids) {
        SettingsPage page(&list);
        for (int id : ids)
            page.add(id, text(id));
        return page.endAsAdded(-1);
    };
    QVector<int> all(count);
    std::iota(all.begin(), all.end(), 0);
    fill(all);
    // The full list has to be there before the second fill, or the test would measure a rebuild of
    // a half-filled list instead of a shrinking one.
    QTRY_COMPARE_WITH_TIMEOUT(list.count(), count, 20000);
    // Started after the first fill, so the time measured is that of the rebuild alone. It is read
    // before the rows are compared, for the same reason.
    StallWatch watch;
    fill(ids);
    QTRY_COMPARE_WITH_TIMEOUT(list.count(), ids.size(), 20000);
    qint64 const busy = watch.longestBusyMs();
    qDebug().noquote() << QStringLiteral("rebuilt with %1 rows: longest busy %2 ms").arg(ids.size()).arg(busy);
    for (int row = 0; row < ids.size(); ++row)
        if (SettingsPage::id(list.item(row)) != ids.at(row) || list.item(row)->text() != text(ids.at(row)))
            QFAIL(qPrintable(QStringLiteral("row %1 holds %2").arg(row).arg(list.item(row)->text())));
    QVERIFY2(busy < 1000, qPrintable(QString::number(busy)));
}

void TestPagePattern::showKeepingCursor()
{
    QLineEdit field;
    field.setText(QStringLiteral("Relay"));
    // setText() on a QLineEdit puts the cursor at the end, which would be 7 for "Relay 2". The
    // helper has to put it back to 2, so that someone typing in the field is not thrown off.
    field.setCursorPosition(2);
    // textEdited stands for typing by the user. Text shown by the program must not look like an
    // edit, or a handler for edits would take it for one.
    QSignalSpy edits(&field, &QLineEdit::textEdited);
    SettingsPage::showKeepingCursor(&field, QStringLiteral("Relay 2"));
    QCOMPARE(field.text(), QStringLiteral("Relay 2"));
    QCOMPARE(field.cursorPosition(), 2);
    QCOMPARE(edits.count(), 0);
}

void TestPagePattern::pendOnce()
{
    // An id already waiting is not added again and keeps its place: 5 goes behind 4, and the two
    // further calls change nothing.
    QList<int> pending{4};
    SettingsPage::pend(pending, 5);
    SettingsPage::pend(pending, 4);
    SettingsPage::pend(pending, 5);
    QCOMPARE(pending, (QList<int>{4, 5}));
}

void TestPagePattern::menuEntries()
{
    QObject owner;
    QMenu menu;
    // The caption is an ordinary enabled action that cannot be checked. It differs from the
    // choices below it by that and not by being greyed out.
    QAction *caption = SettingsPage::caption(&menu, &owner, "Sort order");
    QAction *up = SettingsPage::checkable(&menu, &owner, "   Ascending", true);
    QAction *down = SettingsPage::checkable(&menu, &owner, "   Descending", false);
    QCOMPARE(menu.actions(), (QList<QAction *>{caption, up, down}));
    QVERIFY(!caption->isCheckable());
    QVERIFY(caption->isEnabled());
    QCOMPARE(up->text(), QStringLiteral("   Ascending"));
    QVERIFY(up->isChecked());
    QVERIFY(down->isCheckable() && !down->isChecked());
    // The actions belong to the owner passed in, not to the menu, so they live as long as the
    // owner does.
    QCOMPARE(up->parent(), &owner);
    // The first action named is checked and the other one unchecked, which keeps the two choices
    // exclusive without a QActionGroup.
    SettingsPage::checkOnly(down, up);
    QVERIFY(down->isChecked() && !up->isChecked());
}

namespace {
// A scope of 0 covers all objects of the type, while another value is the id of one object. The
// rights to add and remove are left as the constructor sets them.
Permission permission(int id, int user, int type, int scope, bool read, bool write)
{
    Permission p(id);
    p.UserId = user;
    p.PermissionTypeId = type;
    p.ScopeId = scope;
    p.ReadAccess = read;
    p.WriteAccess = write;
    return p;
}
}

namespace {
// Logged in as "me" (user 1; user 2 is "other"), permission types 10
// "Setups", 11 "Setup", 12 "Devices", with the given permissions.
struct Organisation
{
    // The order of the members matters: permissions holds the addresses of the three before it, so
    // they must be built first and destroyed last. A copy of this struct would still point into
    // the original.
    Authentication authentication{ClientConfig()};
    Users users;
    PermissionTypes types;
    Permissions permissions{&authentication, &users, &types};
    explicit Organisation(QList<Permission> const &given)
    {
        // The login is known by name while permissions carry a user id. The name has to match an
        // entry in users for user 1's permissions to count as one's own.
        authentication.username = QStringLiteral("me");
        users.add(1, QStringLiteral("me"));
        users.add(2, QStringLiteral("other"));
        types.add(10, QStringLiteral("Setups"));
        types.add(11, QStringLiteral("Setup"));
        types.add(12, QStringLiteral("Devices"));
        for (Permission const &p : given)
            permissions.add(p);
    }
};
}

void TestPagePattern::rights_data()
{
    QTest::addColumn<QList<Permission>>("given");
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("read");
    QTest::addColumn<bool>("write");
    // Users: 1 is the logged-in "me", 2 someone else. Types: 10 "Setups", 11 "Setup", 12 "Devices".
    QTest::newRow("none") << QList<Permission>{} << QStringList{"Setups"} << 5 << false << false;
    QTest::newRow("all objects") << QList<Permission>{permission(1, 1, 10, 0, true, false)} << QStringList{"Setups"}
                                 << 5 << true << false;
    // Reading and writing are independent: a permission to write alone does not make the object
    // readable.
    QTest::newRow("one object") << QList<Permission>{permission(1, 1, 10, 5, false, true)} << QStringList{"Setups"}
                                << 5 << false << true;
    QTest::newRow("another object") << QList<Permission>{permission(1, 1, 10, 6, true, true)}
                                    << QStringList{"Setups"} << 5 << false << false;
    QTest::newRow("another user") << QList<Permission>{permission(1, 2, 10, 0, true, true)} << QStringList{"Setups"}
                                  << 5 << false << false;
    QTest::newRow("another type") << QList<Permission>{permission(1, 1, 12, 0, true, true)} << QStringList{"Setups"}
                                  << 5 << false << false;
    // A page may name several permission types, and a right from one of them is enough. Here it
    // comes from "Setup" for object 5, although nothing is given for "Setups".
    QTest::newRow("second type name") << QList<Permission>{permission(1, 1, 11, 5, true, false)}
                                      << QStringList{"Setups", "Setup"} << 5 << true << false;
    // A type name that is not in the collection gives no rights, even to a user who holds a
    // permission for all objects of another type.
    QTest::newRow("unknown type name") << QList<Permission>{permission(1, 1, 10, 0, true, true)}
                                       << QStringList{"Nothing"} << 5 << false << false;
}

void TestPagePattern::rights()
{
    QFETCH(QList<Permission>, given);
    QFETCH(QStringList, types);
    QFETCH(int, id);
    QFETCH(bool, read);
    QFETCH(bool, write);

    Organisation organisation(given);
    Permissions const &permissions = organisation.permissions;
    const PageRights rights(permissions, types);
    QCOMPARE(rights.readable(id), read);
    QCOMPARE(rights.writable(id), write);
    // Another user's rights never count, whoever is asked about.
    Authentication nobody{ClientConfig()};
    // This name is not among the users, so the same permissions, added again below, belong to
    // nobody who is logged in. Reading must then be refused in each case, also where "me" may
    // read.
    nobody.username = QStringLiteral("stranger");
    Permissions theirs(&nobody, &organisation.users, &organisation.types);
    for (Permission const &p : given)
        theirs.add(p);
    QVERIFY(!PageRights(theirs, types).readable(id));
}

namespace {
// A permission of "me" (user 1) on "Setups" (type 10) with rights as
// "rwad" letters.
Permission granted(int id, int scope, QByteArray const &letters, int user = 1, int type = 10)
{
    Permission p(id);
    p.UserId = user;
    p.PermissionTypeId = type;
    p.ScopeId = scope;
    // The order of the letters does not matter, and a letter left out denies that right.
    p.ReadAccess = letters.contains('r');
    p.WriteAccess = letters.contains('w');
    p.AddAccess = letters.contains('a');
    p.RemoveAccess = letters.contains('d');
    return p;
}
}

void TestPagePattern::rightsForAll_data()
{
    QTest::addColumn<QList<Permission>>("given");
    QTest::addColumn<bool>("writeAll");
    QTest::addColumn<bool>("addAll");
    QTest::addColumn<bool>("removeAll");
    QTest::newRow("none") << QList<Permission>{} << false << false << false;
    QTest::newRow("all rights for all") << QList<Permission>{granted(1, 0, "rwad")} << true << true << true;
    QTest::newRow("add only") << QList<Permission>{granted(1, 0, "a")} << false << true << false;
    QTest::newRow("remove only") << QList<Permission>{granted(1, 0, "d")} << false << false << true;
    // Rights for all objects need scope 0. The full set of rights on object 5 alone gives none of
    // them.
    QTest::newRow("per object does not count") << QList<Permission>{granted(1, 5, "rwad")} << false << false << false;
    // Rights are gathered over several permissions: writing comes from the first and removing from
    // the second. Adding stays refused, as the third holds only for object 4.
    QTest::newRow("two permissions add up") << QList<Permission>{granted(1, 0, "w"), granted(2, 0, "d"), granted(3, 4, "a")}
                                            << true << false << true;
    QTest::newRow("another user's") << QList<Permission>{granted(1, 0, "rwad", 2)} << false << false << false;
    QTest::newRow("another type's") << QList<Permission>{granted(1, 0, "rwad", 1, 12)} << false << false << false;
}

void TestPagePattern::rightsForAll()
{
    QFETCH(QList<Permission>, given);
    QFETCH(bool, writeAll);
    QFETCH(bool, addAll);
    QFETCH(bool, removeAll);
    Organisation organisation(given);
    Permissions const &permissions = organisation.permissions;
    const PageRights rights(permissions, {QStringLiteral("Setups")});
    QCOMPARE(rights.writableAll(), writeAll);
    QCOMPARE(rights.addableAll(), addAll);
    QCOMPARE(rights.removableAll(), removeAll);
    // The same answers as the permissions give one question at a time.
    QCOMPARE(rights.writableAll(), permissions.hasWriteAccessForAll(QStringLiteral("Setups")));
    // PageRights answers from what it was built with, while Permissions is asked by type name each
    // time. The two must agree, or a page would offer an action that the permissions deny, or hide
    // one they allow.
    QCOMPARE(rights.addableAll(), permissions.hasAddAccessForAll(QStringLiteral("Setups")));
    QCOMPARE(rights.removableAll(), permissions.hasRemoveAccessForAll(QStringLiteral("Setups")));
}

namespace {
struct Gathered
{
    static constexpr const char *lentName = "testGathered";
    // Tells the two runs apart in the test: 1 for the outer one, 2 for the inner.
    int value;
};
}

// What a run lends is found only while it runs; a run inside another lends
// its own and gives the outer one back at its end.
void TestPagePattern::lentForTheScope()
{
    QObject page;
    QCOMPARE(Lent<Gathered>::of(&page), nullptr);
    Gathered outer{1};
    {
        // The lending lasts as long as this named object. A temporary without a name would end it
        // at the end of the statement.
        const Lent<Gathered> lent(&page, outer);
        // Compares addresses, not values: what is found is the lent object itself and no copy, so
        // changes made through it reach the lender.
        QCOMPARE(Lent<Gathered>::of(&page), &outer);
        Gathered inner{2};
        {
            const Lent<Gathered> nested(&page, inner);
            QCOMPARE(Lent<Gathered>::of(&page)->value, 2);
        }
        // The outer object has to be found again once the inner run ends. Merely clearing the
        // entry would leave the rest of the outer run with nothing.
        QCOMPARE(Lent<Gathered>::of(&page), &outer);
        // Lending is tied to the object it was made for, so another one finds nothing while the
        // page's run goes on.
        QObject other;
        QCOMPARE(Lent<Gathered>::of(&other), nullptr);
    }
    QCOMPARE(Lent<Gathered>::of(&page), nullptr);
}

// Supplies main() with a QApplication, which the list, menu and line edit widgets need before they
// can be made. As the class with Q_OBJECT stands in a .cpp file, its moc output has to be included
// after it.
QTEST_MAIN(TestPagePattern)
#include "test_cataloguepages_pattern.moc"
