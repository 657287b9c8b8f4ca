/*
 * Checks how dashboard tiles are pooled, laid out in rows, dragged, read from and written to XML,
 * and deleted. Many cases make a pool and a dashboard, let build place tiles from a short layout
 * text, and read the outcome back with layoutOf in the same notation. Drags are events sent
 * straight to a row, whose source hook has to be set first. A dashboard carries out a move later,
 * on a timer, so tests of moves wait before they look at the layout.
 */
#include "dashboard.h"
#include "dashboarditemgraph.h"
#include "dashboarditemgraphcurve.h"
#include "dashboarditems.h"
#include "dashboardrow.h"
#include "dashboards.h"
#include "dashboardstore.h"
#include "plot.h"
#include "plotcurve.h"
#include "plotdata.h"
#include "plotwidget.h"
#include "test_dashboardsupport.h"

#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>
#include <QtMath>

#include <memory>

using namespace DashboardTest;

namespace {

// "1 2|3": rows [T1 T2] and [T3], by tile Id.
QString layoutOf(Dashboard &dashboard)
{
    // A row without tiles would show as an empty part, as in "1||3", so a row left behind by a
    // move cannot go unnoticed.
    QStringList rows;
    for (int r = 0; r < dashboard.rowCount(); ++r) {
        QStringList ids;
        for (DashboardItem *item : dashboard.row(r)->items())
            ids << QString::number(item->Id);
        rows << ids.join(QLatin1Char(' '));
    }
    return rows.join(QLatin1Char('|'));
}

// Tiles 1..n in the pool, placed in the dashboard as the layout text says.
void build(Dashboard &dashboard, DashboardItems &pool, QString const &layout)
{
    const QStringList rows = layout.split(QLatin1Char('|'));
    for (int r = 0; r < rows.count(); ++r) {
        const QStringList ids = rows.at(r).split(QLatin1Char(' '));
        for (int c = 0; c < ids.count(); ++c) {
            // Ids must differ within a layout: the pool keeps the first tile of an Id, while
            // insertItem would still place the second one.
            auto *tile = new DashboardItemGraph(ids.at(c).toInt(), nullptr);
            pool.add(tile);
            // Column -1 opens a new row at r, and later tiles go into that row at their own
            // column. "1 2|3" becomes the inserts (0, -1), (0, 1) and (1, -1), so rows have to be
            // built from top to bottom.
            dashboard.insertItem(tile, r, c == 0 ? -1 : c);
        }
    }
}

// A drag of a tile made up in the test: no QDrag runs, so the rows are told
// the source through their seam.
struct FakeDrag {
    // The events keep only a pointer to this, so it is a member that outlives each of them. It
    // stays empty because the tile is found through the source hook.
    QMimeData mime;

    static void sourceIs(DashboardRow *row, DashboardItem *tile)
    {
        row->m_dragSource = [tile](QDropEvent *) -> QObject * { return tile; };
    }
    // Must come before move and drop: QApplication delivers those to the widget that accepted the
    // last enter, and a leave ends that. Qt creates the event as ignored, so true means that it
    // was accepted by a handler.
    bool enter(QWidget *row, QPoint p)
    {
        QDragEnterEvent event(p, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(row, &event);
        return event.isAccepted();
    }
    bool move(QWidget *row, QPoint p)
    {
        QDragMoveEvent event(p, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(row, &event);
        return event.isAccepted();
    }
    void drop(QWidget *row, QPoint p)
    {
        QDropEvent event(p, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(row, &event);
    }
    void leave(QWidget *row)
    {
        QDragLeaveEvent event;
        QApplication::sendEvent(row, &event);
    }
};

} // namespace

// Each slot whose name ends in _data fills a table, and the test of the same name then runs once
// for each of its rows. A failed check returns from its function at once, so what follows it in
// that run is skipped.
class TestDashboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void poolAddFindRemove();
    void poolReadsTilesOnce();
    void poolStream();

    void rowHeightRule_data();
    void rowHeightRule();
    void rowReadsAndWrites();
    void dropZones_data();
    void dropZones();
    void narrowTileTakesLeftZone();
    void zoneMarksAndRestoresStyleSheets();
    void gapAfterEdgeZoneUnmarksEveryTile_data();
    void gapAfterEdgeZoneUnmarksEveryTile();
    void dropBeforeAnyZoneMovesNothing();
    void dropAwayFromTheMarkMovesNothing_data();
    void dropAwayFromTheMarkMovesNothing();
    void foreignDragIsIgnored();

    void moveTable_data();
    void moveTable();
    void selectionFollowsClicks();
    void takeAndInsert();

    void streamOfDashboard();
    void readDashboards();
    void rereadReplacesRows();
    void tileReadIntoAnotherDashboardLeavesNoRow();
    void deletedTilesLeaveThePool();
    void logOutDropsEverything();

    void renderTwoRows();
};

void TestDashboard::initTestCase()
{
    // QStandardPaths now answers with separate test folders, which keeps code that asks it for a
    // location away from the user's own files.
    QStandardPaths::setTestModeEnabled(true);
}

// Pool

void TestDashboard::poolAddFindRemove()
{
    DashboardItems pool;
    QVERIFY(!pool.add(nullptr));
    auto *a = new DashboardItemGraph(4, nullptr);
    QCOMPARE(pool.add(a), a);
    // The pool already holds Id 4, so it hands back the first tile and does not take this one. The
    // unique_ptr therefore stays the owner.
    auto b = std::make_unique<DashboardItemGraph>(4, nullptr);
    QCOMPARE(pool.add(b.get()), a);
    QCOMPARE(pool.count(), 1);
    QVERIFY(pool.exists(4));
    QCOMPARE(pool.index(4), 0);
    QCOMPARE(pool.index(5), -1);
    QCOMPARE(pool.dashboardItemWithId(4), a);
    // dashboardItem takes a position, not an Id. With one tile in the pool only position 0 is
    // valid, and -1 and 1 both give null.
    QVERIFY(!pool.dashboardItem(-1));
    QVERIFY(!pool.dashboardItem(1));

    // A QPointer turns null when its object is destroyed, which shows that remove deletes the tile
    // and does not just forget it. An unknown Id such as 9 changes nothing.
    QPointer<DashboardItem> guard(a);
    pool.remove(9);
    QCOMPARE(pool.count(), 1);
    pool.remove(4);
    QCOMPARE(pool.count(), 0);
    QVERIFY(guard.isNull());
}

void TestDashboard::poolReadsTilesOnce()
{
    DashboardItems pool;
    // The list may sit inside an outer element. The second tile with Id 3 is dropped in favour of
    // the first, and the Dashboard element is passed over, which leaves the tiles 3 and 5.
    QVERIFY(parseText(pool, QStringLiteral("<DashboardItemsGet><DashboardItems>"
                                           "<DashboardItemGraph Id=\"3\" Title=\"first\"/>"
                                           "<DashboardItemGraph Id=\"3\" Title=\"second\"/>"
                                           "<DashboardItemGraph Id=\"5\" Title=\"other\">"
                                           "<DashboardItemGraphCurveDeviceChannel Id=\"0\"/>"
                                           "</DashboardItemGraph>"
                                           "<Dashboard Id=\"1\"/>"
                                           "</DashboardItems></DashboardItemsGet>")));
    QCOMPARE(pool.count(), 2);
    QCOMPARE(pool.dashboardItemWithId(3)->Title, QStringLiteral("first"));
    auto *graph = qobject_cast<DashboardItemGraph *>(pool.dashboardItemWithId(5));
    QVERIFY(graph);
    QCOMPARE(graph->curveCount(), 1);
    // The curve's XML names no graph; the 5 comes from the tile that encloses it.
    QCOMPARE(graph->curve(0)->GraphId, 5);
    // These tiles are in no dashboard that would delete them, so they are freed through the pool.
    pool.deleteAll();
}

void TestDashboard::poolStream()
{
    DashboardItems pool;
    // An empty pool still writes its start and end tags.
    QCOMPARE(pool.stream(), QStringLiteral("<DashboardItems>\n</DashboardItems>\n"));
    auto *tile = new DashboardItemGraph(8, nullptr);
    pool.add(tile);
    const QStringList lines = pool.stream().split(QLatin1Char('\n'));
    QCOMPARE(lines.count(), 5); // open, tile start, tile end, close, and the empty rest
    QVERIFY(lines.at(1).startsWith(QStringLiteral("  <DashboardItemGraph Id=\"8\" ")));
    QCOMPARE(lines.at(2), QStringLiteral("  </DashboardItemGraph>"));
    pool.deleteAll();
}

// Rows

void TestDashboard::rowHeightRule_data()
{
    QTest::addColumn<int>("percentage");
    QTest::addColumn<int>("viewport");
    QTest::addColumn<int>("height");
    // The height is percentage * (viewport - 18) / 100 in whole numbers. A viewport of 418 leaves
    // 400, of which 50 percent is 200; a viewport of 400 leaves 382.
    QTest::newRow("full") << 100 << 418 << 400;
    QTest::newRow("half") << 50 << 418 << 200;
    QTest::newRow("full of 400") << 100 << 400 << 382;
    QTest::newRow("truncated") << 33 << 118 << 33; // 33 * 100 / 100
    QTest::newRow("truncated odd") << 33 << 119 << 33; // 3333 / 100
}

void TestDashboard::rowHeightRule()
{
    QFETCH(int, percentage);
    QFETCH(int, viewport);
    QFETCH(int, height);
    DashboardItems pool;
    Dashboard dashboard(&pool, 1, nullptr);
    build(dashboard, pool, QStringLiteral("1 2"));
    // This is a plain field, so it is set before setViewportHeight, the call that works out the
    // heights and passes them to the tiles.
    dashboard.row(0)->HeightPercentage = percentage;
    dashboard.setViewportHeight(viewport);
    QCOMPARE(dashboard.row(0)->AvailableHeight, viewport - 18);
    for (DashboardItem *tile : dashboard.items()) {
        // Equal minimum and maximum pin the tile to this height, whatever the layout would prefer.
        QCOMPARE(tile->minimumHeight(), height);
        QCOMPARE(tile->maximumHeight(), height);
    }
}

void TestDashboard::rowReadsAndWrites()
{
    DashboardItems pool;
    pool.add(new DashboardItemGraph(4, nullptr));
    pool.add(new DashboardItemGraph(7, nullptr));
    {
        DashboardRow row(&pool, nullptr);
        // The row looks tiles up in the pool by Id, so they had to be added first. The unknown Id
        // 99 and the element without an Id are skipped, and 7 and 4 keep the order of the text,
        // not that of the pool.
        QVERIFY(parseText(row, QStringLiteral("<DashboardRow><DashboardRowItem DashboardItemId=\"7\"/>"
                                              "<DashboardRowItem DashboardItemId=\"99\"/>"
                                              "<DashboardRowItem/>"
                                              "<DashboardRowItem DashboardItemId=\"4\"/></DashboardRow>")));
        QCOMPARE(row.HeightPercentage, 100);
        QCOMPARE(row.items().count(), 2);
        QCOMPARE(row.stream(), QStringLiteral("<DashboardRow HeightPercentage=\"100\">\n"
                                              "  <DashboardRowItem DashboardItemId=\"7\"></DashboardRowItem>\n"
                                              "  <DashboardRowItem DashboardItemId=\"4\"></DashboardRowItem>\n"
                                              "</DashboardRow>\n"));
        // Heights are applied at the row's end tag.
        QCOMPARE(row.items().at(0)->maximumHeight(), 100);
        // Tiles still in the row would be deleted with it at the closing brace, but the pool needs
        // them until its own deleteAll.
        row.takeAll();
    }
    // Without a pool no Id can be found, so the row stays empty and reading still succeeds. A
    // percentage that is not a number gives 0, whereas a missing one leaves the default of 100.
    DashboardRow withoutPool(nullptr, nullptr);
    QVERIFY(parseText(withoutPool, QStringLiteral("<DashboardRow HeightPercentage=\"x\">"
                                                  "<DashboardRowItem DashboardItemId=\"4\"/></DashboardRow>")));
    QCOMPARE(withoutPool.HeightPercentage, 0);
    QVERIFY(withoutPool.items().isEmpty());
    pool.deleteAll();
}

void TestDashboard::dropZones_data()
{
    // The expected row and column name the place a drop would use. Left and right edges give a
    // column in row 1, before or after the tile (0 or 1). Top and bottom edges give column -1,
    // meaning a new row, at index 1 above this row or 2 below it. A pair of -1 means no place.
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("margin");
    // The tile under test is 300 x 200 at (0, 0) of the second row (index 1).
    QTest::newRow("left edge") << QPoint(10, 100) << 1 << 0 << " margin-left: 20px;";
    QTest::newRow("right edge") << QPoint(290, 100) << 1 << 1 << " margin-right: 20px;";
    QTest::newRow("top edge") << QPoint(150, 5) << 1 << -1 << " margin-top: 20px;";
    QTest::newRow("bottom edge") << QPoint(150, 190) << 2 << -1 << " margin-bottom: 20px;";
    // At x = 20 the mouse is already outside the left zone but not yet inside the top one, so
    // nothing is marked. The same holds for x = 280 on the right and for x = 20 near the bottom.
    QTest::newRow("left of the top corner") << QPoint(20, 5) << -1 << -1 << "";
    QTest::newRow("right of the top corner") << QPoint(280, 5) << -1 << -1 << "";
    QTest::newRow("middle") << QPoint(150, 100) << -1 << -1 << "";
    QTest::newRow("x 20 low") << QPoint(20, 195) << -1 << -1 << "";
}

void TestDashboard::dropZones()
{
    QFETCH(QPoint, position);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, margin);
    DashboardItems pool;
    Dashboard dashboard(&pool, 1, nullptr);
    build(dashboard, pool, QStringLiteral("1|2"));
    DashboardRow *target = dashboard.row(1);
    DashboardItem *tile = target->items().at(0);
    // The dashboard is not shown, so the test sets the geometry that the zones are measured
    // against.
    tile->setGeometry(0, 0, 300, 200);
    const QString before = tile->styleSheet();

    FakeDrag drag;
    FakeDrag::sourceIs(target, dashboard.row(0)->items().at(0));
    QVERIFY(drag.enter(target, position));
    // The move is accepted over the tile even where no zone is hit; only the marked place differs.
    QVERIFY(drag.move(target, position));
    QCOMPARE(target->insertRow(), row);
    QCOMPARE(target->insertColumn(), column);
    QString marked = before;
    // The margin goes in before the closing brace, so that it becomes part of the existing rule
    // and the sheet still ends with "}".
    if (!margin.isEmpty())
        marked.insert(marked.length() - 1, margin);
    QCOMPARE(tile->styleSheet(), marked);
    QVERIFY(tile->styleSheet().endsWith(QLatin1Char('}')));

    drag.leave(target);
    QCOMPARE(tile->styleSheet(), before);
}

void TestDashboard::narrowTileTakesLeftZone()
{
    DashboardItems pool;
    Dashboard dashboard(&pool, 1, nullptr);
    build(dashboard, pool, QStringLiteral("1 2"));
    DashboardRow *row = dashboard.row(0);
    // At x = 15 on a tile 30 wide, the mouse is within 20 pixels of both the left and the right
    // edge. The left zone has to win, which gives column 0 and not 1.
    row->items().at(0)->setGeometry(0, 0, 30, 200);
    row->items().at(1)->setGeometry(40, 0, 300, 200);
    FakeDrag drag;
    FakeDrag::sourceIs(row, row->items().at(1));
    drag.enter(row, QPoint(15, 100));
    QVERIFY(drag.move(row, QPoint(15, 100)));
    QCOMPARE(row->insertRow(), 0);
    QCOMPARE(row->insertColumn(), 0);
    // Between the tiles there is no tile: the move is refused.
    QVERIFY(!drag.move(row, QPoint(35, 100)));
    // Only the horizontal position picks the tile.
    QDragMoveEvent far(QPoint(100, 900), Qt::MoveAction, &drag.mime, Qt::LeftButton, Qt::NoModifier);
    QCOMPARE(row->eventDashboardItem(&far), row->items().at(1));
}

void TestDashboard::zoneMarksAndRestoresStyleSheets()
{
    DashboardItems pool;
    Dashboard dashboard(&pool, 1, nullptr);
    build(dashboard, pool, QStringLiteral("1 2"));
    DashboardRow *row = dashboard.row(0);
    DashboardItem *a = row->items().at(0);
    DashboardItem *b = row->items().at(1);
    a->setGeometry(0, 0, 300, 200);
    b->setGeometry(310, 0, 300, 200);
    // A selected tile has another style sheet than an unselected one. Each tile must therefore get
    // its own sheet back, and restoring a common default would fail the checks below.
    a->setSelected(true);
    const QString styleA = a->styleSheet();
    const QString styleB = b->styleSheet();

    FakeDrag drag;
    FakeDrag::sourceIs(row, a);
    drag.enter(row, QPoint(400, 5));
    drag.move(row, QPoint(400, 5)); // top edge of b: every tile of the row is marked
    QVERIFY(a->styleSheet().endsWith(QStringLiteral(" margin-top: 20px;}")));
    QVERIFY(b->styleSheet().endsWith(QStringLiteral(" margin-top: 20px;}")));
    // One margin only: a new mark replaces the old one and is not added to it.
    QCOMPARE(a->styleSheet().count(QStringLiteral("margin")), 1);

    drag.move(row, QPoint(600, 100)); // right edge of b: only b
    QCOMPARE(a->styleSheet(), styleA);
    QVERIFY(b->styleSheet().endsWith(QStringLiteral(" margin-right: 20px;}")));
    QCOMPARE(b->styleSheet().count(QStringLiteral("margin")), 1);

    drag.move(row, QPoint(10, 100)); // over a now: b gets its own sheet back
    QCOMPARE(b->styleSheet(), styleB);
    QVERIFY(a->styleSheet().endsWith(QStringLiteral(" margin-left: 20px;}")));

    // The row's own signal carries the place as row and column, here 0 and 0 for the left edge of
    // the first tile. The sheets must be restored by the drop itself, since no leave follows it.
    QSignalSpy moved(row, &DashboardRow::itemMoved);
    drag.drop(row, QPoint(10, 100));
    QCOMPARE(a->styleSheet(), styleA);
    QCOMPARE(b->styleSheet(), styleB);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.at(0).at(0).toInt(), 0);
    QCOMPARE(moved.at(0).at(1).toInt(), 0);
}

void TestDashboard::gapAfterEdgeZoneUnmarksEveryTile_data()
{
    QTest::addColumn<QPoint>("zone");
    QTest::addColumn<bool>("dropOnTile");
    // Tiles a at 0..300 and b at 310..610; the gap between them holds no tile.
    QTest::newRow("top zone, then leave") << QPoint(400, 5) << false;
    QTest::newRow("top zone, then drop on a") << QPoint(400, 5) << true;
    QTest::newRow("bottom zone, then leave") << QPoint(400, 195) << false;
    QTest::newRow("bottom zone, then drop on a") << QPoint(400, 195) << true;
}

void TestDashboard::gapAfterEdgeZoneUnmarksEveryTile()
{
    // An edge zone marks both tiles, but the gap belongs to neither of them. Entering it must
    // restore the whole row, not just the tile that was under the mouse last.
    QFETCH(QPoint, zone);
    QFETCH(bool, dropOnTile);
    DashboardItems pool;
    Dashboard dashboard(&pool, 1, nullptr);
    build(dashboard, pool, QStringLiteral("1 2"));
    DashboardRow *row = dashboard.row(0);
    DashboardItem *a = row->items().at(0);
    DashboardItem *b = row->items().at(1);
    a->setGeometry(0, 0, 300, 200);
    b->setGeometry(310, 0, 300, 200);
    const QString styleA = a->styleSheet();
    const QString styleB = b->styleSheet();

    FakeDrag drag;
    FakeDrag::sourceIs(row, b);
    drag.enter(row, zone);
    drag.move(row, zone); // every tile of the row is marked
    // Shows that the mark was really set; otherwise the comparisons after the gap would hold
    // without any restoring.
    QVERIFY(a->styleSheet() != styleA);
    QVERIFY(!drag.move(row, QPoint(305, 100))); // over the gap: no tile, no place
    QCOMPARE(a->styleSheet(), styleA);
    QCOMPARE(b->styleSheet(), styleB);

    if (dropOnTile) {
        // The sheets saved for a must be the unmarked ones.
        drag.move(row, QPoint(150, 100));
        // The middle of a is no zone, so this drop must leave the sheet just as it was before the
        // drag. Had the gap left a margin on a, it would have been saved as the tile's own sheet
        // and put back here.
        drag.drop(row, QPoint(150, 100));
    } else {
        drag.leave(row);
    }
    QCOMPARE(a->styleSheet(), styleA);
    QCOMPARE(b->styleSheet(), styleB);
}

void TestDashboard::dropBeforeAnyZoneMovesNothing()
{
    DashboardItems pool;
    Dashboard dashboard(&pool, 1, nullptr);
    build(dashboard, pool, QStringLiteral("1 2|3"));
    DashboardRow *row = dashboard.row(1);
    DashboardItem *dragged = dashboard.row(0)->items().at(0);
    // The move signal names a place but no tile, and the dashboard moves the tile that is
    // selected. Without a selection nothing would move and the test would prove nothing.
    dragged->select();
    QSignalSpy moved(&dashboard, qOverload<>(&Dashboard::itemMoved));

    FakeDrag drag;
    FakeDrag::sourceIs(row, dragged);
    // Only an enter is sent, no move, so no zone has been marked when the drop arrives.
    drag.enter(row, QPoint(5, 5));
    drag.drop(row, QPoint(5, 5));
    // A move would run from a timer, so checking at once would pass even with one pending.
    QTest::qWait(120);
    QCOMPARE(layoutOf(dashboard), QStringLiteral("1 2|3"));
    QCOMPARE(moved.count(), 0);
    QCOMPARE(dragged->parentWidget(), dashboard.row(0));
}

void TestDashboard::dropAwayFromTheMarkMovesNothing_data()
{
    QTest::addColumn<QPoint>("released");
    QTest::addColumn<bool>("leaves");
    QTest::addColumn<QString>("layout");
    // The left zone of tile 2 was marked first, then the mouse moved on.
    QTest::newRow("middle of the tile") << QPoint(150, 100) << false << "1|2";
    QTest::newRow("off every tile") << QPoint(310, 100) << false << "1|2";
    QTest::newRow("left the row and came back") << QPoint(150, 100) << true << "1|2";
    // The counterpart to the other rows: the same steps do move the tile when it is released
    // inside the marked zone. Tile 1 goes to column 0 of the second row, and the first row, now
    // empty, disappears, so "1|2" becomes "1 2".
    QTest::newRow("still on the mark") << QPoint(5, 100) << false << "1 2";
}

void TestDashboard::dropAwayFromTheMarkMovesNothing()
{
    QFETCH(QPoint, released);
    QFETCH(bool, leaves);
    QFETCH(QString, layout);
    DashboardItems pool;
    Dashboard dashboard(&pool, 1, nullptr);
    build(dashboard, pool, QStringLiteral("1|2"));
    DashboardRow *target = dashboard.row(1);
    // The row is wider than its tile, so x = 310 lies inside the row but beyond the tile's right
    // edge at 300.
    target->resize(400, 200);
    target->items().at(0)->setGeometry(0, 0, 300, 200);
    DashboardItem *dragged = dashboard.row(0)->items().at(0);
    dragged->select();
    QSignalSpy moved(&dashboard, qOverload<>(&Dashboard::itemMoved));

    FakeDrag drag;
    FakeDrag::sourceIs(target, dragged);
    QVERIFY(drag.enter(target, QPoint(5, 100)));
    QVERIFY(drag.move(target, QPoint(5, 100)));
    QCOMPARE(target->insertColumn(), 0);
    // Leaving must forget the marked place, or the drop after coming back would still use it. The
    // second enter is needed because the leave ended delivery to this row.
    if (leaves) {
        drag.leave(target);
        QVERIFY(drag.enter(target, released));
    }
    // The result is not checked here, because a release position off every tile is refused while
    // one over the tile is accepted.
    drag.move(target, released);
    drag.drop(target, released);
    QTest::qWait(120);
    QTEST(layoutOf(dashboard), "layout");
    QCOMPARE(moved.count(), layout == QLatin1String("1|2") ? 0 : 1);
}

void TestDashboard::foreignDragIsIgnored()
{
    DashboardItems pool;
    Dashboard dashboard(&pool, 1, nullptr);
    build(dashboard, pool, QStringLiteral("1"));
    DashboardRow *row = dashboard.row(0);
    QLabel stranger;
    // The source is a plain label and not a dashboard tile, so the row has to refuse the enter,
    // and the drop sent after it must not report a move.
    row->m_dragSource = [&stranger](QDropEvent *) -> QObject * { return &stranger; };
    QSignalSpy moved(row, &DashboardRow::itemMoved);
    FakeDrag drag;
    QVERIFY(!drag.enter(row, QPoint(5, 5)));
    drag.drop(row, QPoint(5, 5));
    QCOMPARE(moved.count(), 0);
}

// Dashboard

void TestDashboard::moveTable_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("tile");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("moves");

    // Places are counted in the layout before the tile is taken out. In "1 2|3", moving tile 1 to
    // column 2 means after tile 2; once tile 1 is out, that is column 1, giving "2 1". Columns 0
    // and 1 both mean where it already is, so neither counts as a move.
    QTest::newRow("right edge of the neighbour") << "1 2|3" << 1 << 0 << 2 << "2 1|3" << true;
    QTest::newRow("left edge of itself") << "1 2|3" << 1 << 0 << 0 << "1 2|3" << false;
    QTest::newRow("left edge of the neighbour") << "1 2|3" << 1 << 0 << 1 << "1 2|3" << false;
    QTest::newRow("to the end of its own row") << "1 2 3" << 1 << 0 << 3 << "2 3 1" << true;
    // Taking a lone tile out removes its row, and the rows below move up by one. Tile 1 aimed at
    // row 1 therefore lands in what is then row 0, beside tile 2.
    QTest::newRow("alone, left edge of the next row") << "1|2|3" << 1 << 1 << 0 << "1 2|3" << true;
    QTest::newRow("alone, bottom edge of the next row") << "1|2|3" << 1 << 2 << -1 << "2|1|3" << true;
    // The layout ends up the same, yet this runs as a move and the signal is emitted. The top edge
    // of the tile's own row, in the next case, is turned down beforehand.
    QTest::newRow("alone, top edge of the next row") << "1|2|3" << 1 << 1 << -1 << "1|2|3" << true;
    QTest::newRow("alone, top edge of its own row") << "1|2|3" << 1 << 0 << -1 << "1|2|3" << false;
    QTest::newRow("last to the top") << "1|2|3" << 3 << 0 << -1 << "3|1|2" << true;
    QTest::newRow("out of a shared row") << "1 2" << 1 << 0 << -1 << "1|2" << true;
    QTest::newRow("alone, into the row above") << "1 2|3" << 3 << 0 << 2 << "1 2 3" << true;
    QTest::newRow("to a new bottom row") << "1 2|3" << 2 << 2 << -1 << "1|3|2" << true;
    QTest::newRow("no place marked") << "1 2|3" << 1 << -1 << -1 << "1 2|3" << false;
    // With two rows, a tile can join row 0 or 1, and a new row can go in at 0, 1 or 2. Row 2 is
    // thus valid only with column -1, and row 3 is not valid at all.
    QTest::newRow("row past the end") << "1 2|3" << 1 << 5 << 0 << "1 2|3" << false;
    QTest::newRow("column in the new-row place") << "1 2|3" << 1 << 2 << 0 << "1 2|3" << false;
    QTest::newRow("new row past the end") << "1 2|3" << 1 << 3 << -1 << "1 2|3" << false;
}

void TestDashboard::moveTable()
{
    QFETCH(QString, layout);
    QFETCH(int, tile);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, expected);
    QFETCH(bool, moves);

    DashboardItems pool;
    Dashboard dashboard(&pool, 1, nullptr);
    build(dashboard, pool, layout);
    // Confirms the starting layout, so that a mistake in build is not taken for one in the move.
    QCOMPARE(layoutOf(dashboard), layout);
    DashboardItem *moving = pool.dashboardItemWithId(tile);
    moving->select();
    QCOMPARE(dashboard.selectedItem(), moving);

    QSignalSpy moved(&dashboard, qOverload<>(&Dashboard::itemMoved));
    // The signal is emitted from the first row whichever row holds the tile, as it carries only
    // the target place and the dashboard takes the selected tile.
    emit dashboard.row(0)->itemMoved(row, column);
    QCOMPARE(layoutOf(dashboard), layout); // the move waits for its timer
    // An expected move is polled for and ends the wait as soon as it is reported. For a move that
    // must not happen there is no signal to wait for, so a fixed time has to pass.
    if (moves)
        QTRY_COMPARE(moved.count(), 1);
    else
        QTest::qWait(120);
    QCOMPARE(moved.count(), moves ? 1 : 0);
    QCOMPARE(layoutOf(dashboard), expected);
    QCOMPARE(dashboard.items().count(), pool.count()); // no tile lost
    pool.clear();
}

void TestDashboard::selectionFollowsClicks()
{
    DashboardItems pool;
    Dashboard dashboard(&pool, 1, nullptr);
    build(dashboard, pool, QStringLiteral("1 2|3"));
    QSignalSpy selected(&dashboard, qOverload<>(&Dashboard::itemSelected));
    QSignalSpy doubleClicked(&dashboard, qOverload<>(&Dashboard::itemDoubleClicked));
    QSignalSpy exported(&dashboard, &Dashboard::itemExportClicked);
    DashboardItem *t1 = pool.dashboardItemWithId(1);
    DashboardItem *t3 = pool.dashboardItemWithId(3);

    t1->select();
    t3->select();
    // One signal for each select call; that tile 1 loses its selection on the way adds none.
    QCOMPARE(selected.count(), 2);
    QCOMPARE(dashboard.selectedItem(), t3);
    QVERIFY(t3->Selected);
    QVERIFY(!t1->Selected);
    QCOMPARE(t1->styleSheet(), t1->StyleSheet);
    QCOMPARE(t3->styleSheet(), t3->SelectedStyleSheet);

    emit t1->doubleClicked(t1);
    QCOMPARE(doubleClicked.count(), 1);
    // The lock is passed on to the tiles, and the dashboard stops forwarding double clicks, so the
    // count stays at 1 after the second one.
    dashboard.setLocked(true);
    QVERIFY(t1->Locked);
    emit t1->doubleClicked(t1);
    QCOMPARE(doubleClicked.count(), 1);

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    // Tile 3 is selected and tile 1 is not. Only the press on tile 3 is reported, and it gets
    // through although the dashboard is locked.
    QApplication::sendEvent(t3->m_exportLabel, &press);
    QCOMPARE(exported.count(), 1);
    QApplication::sendEvent(t1->m_exportLabel, &press);
    QCOMPARE(exported.count(), 1);

    dashboard.clearSelection();
    QVERIFY(!dashboard.selectedItem());
    QVERIFY(!t3->Selected);
}

void TestDashboard::takeAndInsert()
{
    DashboardItems pool;
    Dashboard dashboard(&pool, 1, nullptr);
    build(dashboard, pool, QStringLiteral("1 2|3"));
    DashboardItem *t3 = pool.dashboardItemWithId(3);
    QCOMPARE(dashboard.itemCount(0), 2);
    // There are two rows, so index 2 is out of range, like -1. The answer is -1 and not 0, which
    // keeps a missing row apart from an empty one.
    QCOMPARE(dashboard.itemCount(2), -1);
    QCOMPARE(dashboard.itemCount(-1), -1);
    QCOMPARE(dashboard.itemRow(t3), dashboard.row(1));

    t3->select();
    // Taking out the only tile of a row removes the row too. The tile is left without a parent and
    // the dashboard drops its selection, so until it is inserted again only the pool knows it.
    dashboard.takeItem(t3);
    QCOMPARE(layoutOf(dashboard), QStringLiteral("1 2"));
    QVERIFY(!t3->parentWidget());
    QVERIFY(t3->Selected); // the taken tile keeps its look
    QVERIFY(!dashboard.selectedItem());
    QVERIFY(!dashboard.itemRow(t3));

    dashboard.insertItem(t3, 5, 0); // past the last row: nothing
    QVERIFY(!t3->parentWidget());
    dashboard.insertItem(t3, 1, 0); // equal to the row count: the last row
    QCOMPARE(layoutOf(dashboard), QStringLiteral("3 1 2"));
    dashboard.takeItem(t3);
    dashboard.insertItem(t3, -4, 9); // negative row counts as 0, column past the end appends
    QCOMPARE(layoutOf(dashboard), QStringLiteral("1 2 3"));
    dashboard.takeItem(t3);
    // The same row index with column 0 joined the last row above; with -1 it makes a new row at
    // the bottom.
    dashboard.insertItem(t3, dashboard.rowCount(), -1);
    QCOMPARE(layoutOf(dashboard), QStringLiteral("1 2|3"));

    Dashboard empty(&pool, 2, nullptr);
    dashboard.takeItem(t3);
    // Row 0 equals the row count here as well, but there is no last row to join, so nothing is
    // inserted.
    empty.insertItem(t3, 0, 0);
    QCOMPARE(empty.rowCount(), 0);
    // No dashboard holds tile 3 any more, so it has to be deleted through the pool.
    pool.remove(3);
}

void TestDashboard::streamOfDashboard()
{
    DashboardItems pool;
    Dashboard dashboard(&pool, 12, nullptr);
    dashboard.SetupId = 3;
    dashboard.Type = 1;
    dashboard.UserId = -1;
    // The ampersand and the quotes would break the attribute if written as they are, so they must
    // be escaped in the stream and come back unchanged when read.
    dashboard.Name = QStringLiteral("Roses & \"Tomatoes\"");
    build(dashboard, pool, QStringLiteral("4 7|9"));
    dashboard.row(1)->HeightPercentage = 50;
    const QString expected = QStringLiteral(
        "<Dashboard Id=\"12\" SetupId=\"3\" Type=\"1\" UserId=\"-1\" Name=\"Roses &amp; &quot;Tomatoes&quot;\">\n"
        "  <DashboardRow HeightPercentage=\"100\">\n"
        "    <DashboardRowItem DashboardItemId=\"4\"></DashboardRowItem>\n"
        "    <DashboardRowItem DashboardItemId=\"7\"></DashboardRowItem>\n"
        "  </DashboardRow>\n"
        "  <DashboardRow HeightPercentage=\"50\">\n"
        "    <DashboardRowItem DashboardItemId=\"9\"></DashboardRowItem>\n"
        "  </DashboardRow>\n"
        "</Dashboard>\n");
    QCOMPARE(dashboard.stream(), expected);

    // Taken before the text is read into the second dashboard. That reading moves the tiles out of
    // this one, and its stream would then no longer list them.
    const QString indented = dashboard.streamIndented(QStringLiteral("  "));

    Dashboards list(&pool);
    Dashboard *held = list.add(12);
    // Both dashboards share the pool, so the Ids in the text refer to the very tiles the first one
    // shows.
    QVERIFY(parseText(*held, expected));
    QCOMPARE(held->Name, dashboard.Name);
    QCOMPARE(list.stream(), QStringLiteral("<Dashboards>\n") + indented + QStringLiteral("</Dashboards>\n"));
    QCOMPARE(list.stream().count(QStringLiteral("\n      <DashboardRowItem ")), 3); // four levels deep
    // The held dashboard took the tiles over: they moved out of the first one.
    QCOMPARE(layoutOf(*held), QStringLiteral("4 7|9"));
    // Deleting the dashboards deletes the tiles they show, and those tiles leave the pool, so the
    // pool's own deleteAll afterwards meets only what is left.
    list.deleteAll();
    pool.deleteAll();
}

void TestDashboard::readDashboards()
{
    DashboardItems pool;
    QVERIFY(parseText(pool, QStringLiteral("<DashboardItems><DashboardItemGraph Id=\"1\"/>"
                                           "<DashboardItemGraph Id=\"2\"/><DashboardItemGraph Id=\"3\"/>"
                                           "</DashboardItems>")));
    Dashboards list(&pool);
    // The last dashboard has no Id and is stored under Id 0. It has SetupId 8 like the first, so a
    // search for that setup finds two, in the order they were read.
    QVERIFY(parseText(list, QStringLiteral(
        "<DashboardsGet><Dashboards>"
        "<Dashboard Id=\"5\" SetupId=\"8\" Type=\"1\" UserId=\"-1\" Name=\"Shared\">"
        "<DashboardRow HeightPercentage=\"60\"><DashboardRowItem DashboardItemId=\"1\"/>"
        "<DashboardRowItem DashboardItemId=\"2\"/></DashboardRow>"
        "</Dashboard>"
        "<Dashboard Id=\"6\" SetupId=\"9\" Type=\"0\" UserId=\"4\" Name=\"Mine\">"
        "<DashboardRow><DashboardRowItem DashboardItemId=\"3\"/></DashboardRow></Dashboard>"
        "<Dashboard SetupId=\"8\"/>"
        "</Dashboards></DashboardsGet>")));
    QCOMPARE(list.count(), 3);
    Dashboard *shared = list.dashboardWithId(5);
    QVERIFY(shared);
    QVERIFY(shared->isHidden());
    QVERIFY(shared->locked());
    QCOMPARE(layoutOf(*shared), QStringLiteral("1 2"));
    QCOMPARE(shared->row(0)->HeightPercentage, 60);
    // Rows read after the lock stay unlocked until the lock is set again.
    QVERIFY(!pool.dashboardItemWithId(1)->Locked);
    shared->setLocked(true);
    QVERIFY(pool.dashboardItemWithId(1)->Locked);

    QVERIFY(list.exists(0));
    QCOMPARE(list.dashboardsWithSetupId(8).count(), 2);
    QCOMPARE(list.dashboardsWithSetupId(8).at(0), shared);
    QVERIFY(list.dashboardsWithSetupId(1).isEmpty());
    QVERIFY(!list.dashboard(-1));
    QCOMPARE(list.dashboard(1)->Name, QStringLiteral("Mine"));
    // Adding an Id that is already in the list returns the dashboard held there and makes no
    // second one.
    QCOMPARE(list.add(5), shared);

    // Unlike the pool's remove, the list's remove only forgets the dashboard and does not delete
    // it. The unique_ptr owns it from then on, and its reset deletes the dashboard together with
    // tile 3.
    std::unique_ptr<Dashboard> removed(list.dashboardWithId(6));
    list.remove(6);
    QCOMPARE(list.count(), 2);
    QVERIFY(!list.exists(6));
    removed.reset();
    QVERIFY(!pool.exists(3)); // it went with the dashboard that showed it
    list.deleteAll();
    pool.deleteAll();
}

void TestDashboard::rereadReplacesRows()
{
    const QString tiles = QStringLiteral("<DashboardItems><DashboardItemGraph Id=\"1\"/>"
                                         "<DashboardItemGraph Id=\"2\"><DashboardItemGraphCurveDeviceChannel Id=\"0\"/>"
                                         "</DashboardItemGraph></DashboardItems>");
    const QString dashboards = QStringLiteral("<Dashboards><Dashboard Id=\"5\" Name=\"A\">"
                                              "<DashboardRow><DashboardRowItem DashboardItemId=\"1\"/></DashboardRow>"
                                              "<DashboardRow><DashboardRowItem DashboardItemId=\"2\"/></DashboardRow>"
                                              "</Dashboard></Dashboards>");
    DashboardItems pool;
    Dashboards list(&pool);
    // Repeated reading must replace and not add: two tiles, one dashboard, one curve in tile 2 and
    // two rows, after three rounds as after one.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QVERIFY(parseText(pool, tiles));
        QVERIFY(parseText(list, dashboards));
    }
    QCOMPARE(pool.count(), 2);
    QCOMPARE(list.count(), 1);
    Dashboard *dashboard = list.dashboard(0);
    QCOMPARE(layoutOf(*dashboard), QStringLiteral("1|2"));
    QCOMPARE(qobject_cast<DashboardItemGraph *>(pool.dashboardItemWithId(2))->curveCount(), 1);
    // Counts the row widgets below the dashboard and not its list of rows, so replaced rows that
    // are still its children would show up.
    QCOMPARE(dashboard->findChildren<DashboardRow *>().count(), 2);
    list.deleteAll();
    QCOMPARE(pool.count(), 0);
}

void TestDashboard::tileReadIntoAnotherDashboardLeavesNoRow()
{
    const QString tiles = QStringLiteral("<DashboardItems><DashboardItemGraph Id=\"1\"/><DashboardItemGraph Id=\"2\"/>"
                                         "<DashboardItemGraph Id=\"3\"/></DashboardItems>");
    DashboardItems pool;
    Dashboards list(&pool);
    QVERIFY(parseText(pool, tiles));
    QVERIFY(parseText(list, QStringLiteral("<Dashboards><Dashboard Id=\"5\" Name=\"A\">"
                                           "<DashboardRow><DashboardRowItem DashboardItemId=\"1\"/></DashboardRow>"
                                           "<DashboardRow><DashboardRowItem DashboardItemId=\"2\"/>"
                                           "<DashboardRowItem DashboardItemId=\"3\"/></DashboardRow>"
                                           "</Dashboard></Dashboards>")));
    Dashboard *first = list.dashboard(0);
    // Tile 1 is selected so that the test can see the first dashboard drop its selection when the
    // tile goes to another one.
    first->row(0)->items().at(0)->select();
    QCOMPARE(first->selectedItem(), pool.dashboardItemWithId(1));

    // A second dashboard names tiles 1 and 3: the first keeps tile 2 alone.
    QVERIFY(parseText(list, QStringLiteral("<Dashboards><Dashboard Id=\"6\" Name=\"B\">"
                                           "<DashboardRow><DashboardRowItem DashboardItemId=\"1\"/>"
                                           "<DashboardRowItem DashboardItemId=\"3\"/></DashboardRow>"
                                           "</Dashboard></Dashboards>")));
    QCOMPARE(list.count(), 2);
    Dashboard *second = list.dashboard(1);
    QCOMPARE(layoutOf(*second), QStringLiteral("1 3"));
    // Tile 1 was alone, so its row disappears with it. Tile 3 shared a row with tile 2, so that
    // row stays.
    QCOMPARE(layoutOf(*first), QStringLiteral("2"));
    QCOMPARE(first->rowCount(), 1);
    QVERIFY(!first->selectedItem());
    // A row removed with deleteLater stays a child until its deferred delete is handled. No event
    // loop runs here, so those events are sent by hand before the children are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(first->findChildren<DashboardRow *>().count(), 1);
    QVERIFY(first->stream().contains(QLatin1String("DashboardItemId=\"2\"")));
    QVERIFY(!first->stream().contains(QLatin1String("<DashboardRow HeightPercentage=\"50\">\n</DashboardRow>")));
    list.deleteAll();
    QCOMPARE(pool.count(), 0);
}

void TestDashboard::deletedTilesLeaveThePool()
{
    DashboardItems pool;
    // Made with new, because the test deletes it halfway and then looks at what the pool still
    // holds.
    auto *dashboard = new Dashboard(&pool, 1, nullptr);
    build(*dashboard, pool, QStringLiteral("1 2|3"));
    auto *outside = new DashboardItemGraph(4, nullptr);
    pool.add(outside);
    QCOMPARE(pool.count(), 4);

    // A tile deleted by whoever holds it is forgotten by the pool.
    delete pool.dashboardItemWithId(2);
    QCOMPARE(pool.count(), 3);
    // Tile 2 goes from its row as well, without any call to the dashboard, so neither list keeps a
    // dangling pointer.
    QCOMPARE(layoutOf(*dashboard), QStringLiteral("1|3")); // the row forgot it too

    // Takes tiles 1 and 3 with it. Tile 4 was added to the pool but never placed in a row, so it
    // is the one that remains.
    delete dashboard;
    QCOMPARE(pool.count(), 1);
    QCOMPARE(pool.dashboardItem(0), outside);
    for (int i = 0; i < pool.count(); ++i)
        QVERIFY(pool.dashboardItem(i)->Id == 4);
    pool.deleteAll();
}

void TestDashboard::logOutDropsEverything()
{
    // Declared outside the block, so that the guards can be read after the store and all it held
    // are gone.
    QList<QPointer<QObject>> guards;
    {
        DashboardStore store;
        // The store connects its dashboards to its own pool, without which the rows read below
        // could not find their tiles.
        QCOMPARE(store.dashboards.pool, &store.dashboardItems);
        QBuffer tiles;
        // The data is set before the buffer is opened, because QBuffer ignores setData while it is
        // open.
        tiles.setData("<DashboardItems><DashboardItemGraph Id=\"1\"/><DashboardItemGraph Id=\"2\"/>"
                      "<DashboardItemGraph Id=\"3\"/></DashboardItems>");
        tiles.open(QIODevice::ReadOnly);
        QVERIFY(store.readDashboardItems(&tiles));
        QBuffer dashboards;
        dashboards.setData("<Dashboards><Dashboard Id=\"5\"><DashboardRow><DashboardRowItem DashboardItemId=\"1\"/>"
                           "</DashboardRow></Dashboard><Dashboard Id=\"6\"/></Dashboards>");
        dashboards.open(QIODevice::ReadOnly);
        QVERIFY(store.readDashboards(&dashboards));
        // The guards cover three tiles and two dashboards. Only tile 1 is shown in a dashboard, so
        // 2 and 3 would survive if the store deleted nothing but its dashboards.
        for (DashboardItem *item : store.dashboardItems.items)
            guards << QPointer<QObject>(item);
        for (Dashboard *dashboard : store.dashboards.dashboards)
            guards << QPointer<QObject>(dashboard);
        QCOMPARE(guards.count(), 5);
        QCOMPARE(layoutOf(*store.dashboards.dashboardWithId(5)), QStringLiteral("1"));
    }
    for (QPointer<QObject> const &guard : guards)
        QVERIFY(guard.isNull());
}

void TestDashboard::renderTwoRows()
{
    DashboardItems pool;
    Dashboard dashboard(&pool, 1, nullptr);
    build(dashboard, pool, QStringLiteral("1 2|3"));
    const QStringList titles = {QStringLiteral("Stem diameter"), QStringLiteral("Sap flow"),
                                QStringLiteral("Greenhouse climate")};
    // A fixed start in UTC keeps the time axis the same whatever the clock and time zone of the
    // machine.
    const QDateTime start(QDate(2026, 6, 1), QTime(0, 0), Qt::UTC);
    for (int t = 1; t <= 3; ++t) {
        auto *graph = qobject_cast<DashboardItemGraph *>(pool.dashboardItemWithId(t));
        graph->Title = titles.at(t - 1);
        // Title is a plain field, and assigning it does not change the label, so the text is set
        // here too.
        graph->m_titleLabel->setText(graph->Title);
        // The third graph gets two curves, one on each y axis, and fills its row alone. The other
        // two graphs get one curve each.
        for (int c = 0; c < (t == 3 ? 2 : 1); ++c) {
            auto *curve = new DashboardItemGraphCurveDeviceChannel(t, -1);
            curve->Title = c == 0 ? QStringLiteral("Sensor %1").arg(t) : QStringLiteral("Temperature");
            curve->DisplayUnit = c == 0 ? QStringLiteral("mm") : QStringLiteral("°C");
            curve->YAxisIndex = c;
            curve->LineWidth = 2;
            curve->LineColor = c == 0 ? QColor(0x1f, 0x77, 0xb4) : QColor(0xd6, 0x27, 0x28);
            curve->Fill = t == 2;
            curve->FillColor = QColor(0x1f, 0x77, 0xb4, 64);
            // The plot curve that receives the samples further down is looked up by index and is
            // there only after this call.
            graph->addCurve(curve);
            QVector<double> x, y;
            // 97 samples, half an hour apart, span 96 * 1800 = 172800 seconds, or two days. The
            // axis scale below uses the same span, so the curves run from edge to edge.
            for (int i = 0; i <= 96; ++i) {
                x << double(start.toSecsSinceEpoch() + i * 1800);
                y << (c == 0 ? 10 + 2 * qSin(i / 7.6) + t : 18 + 6 * qSin(i / 15.2 - 1));
            }
            graph->plotCurve(c)->setData(new PlotData(x, y, 1.0));
        }
        graph->m_plotWidget->setAxisDateTime(QwtPlot::xBottom, QDateTime::fromSecsSinceEpoch(0, Qt::UTC), 0);
        graph->plot()->setAxisScale(QwtPlot::xBottom, double(start.toSecsSinceEpoch()),
                                    double(start.toSecsSinceEpoch() + 96 * 1800));
        graph->plot()->replot();
    }
    dashboard.row(1)->HeightPercentage = 60;
    dashboard.resize(960, 760);
    // Comes after the percentage, as it applies the heights: 478 - 18 = 460 for the first row, and
    // 60 percent of that, 276, for the second.
    dashboard.setViewportHeight(478);
    pool.dashboardItemWithId(2)->select();
    dashboard.show();
    // A window has to be on the screen before its layout and painting are settled; the short wait
    // after this lets remaining events run before the grab.
    QVERIFY(QTest::qWaitForWindowExposed(&dashboard));
    QTest::qWait(50);

    QString dir = qEnvironmentVariable("QUORVANE_TEST_OUTPUT");
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    const QImage image = dashboard.grab().toImage();
    QVERIFY(!image.isNull());
    QVERIFY(image.save(dir + QStringLiteral("/dashboard_two_rows.png")));
    QCOMPARE(pool.dashboardItemWithId(1)->height(), 460);
    QCOMPARE(pool.dashboardItemWithId(3)->height(), 276);
    pool.clear();
}

// Supplies main with the QApplication that widgets need. The moc file is included after it because
// the test class, with its Q_OBJECT macro, is declared in a source file and not in a header.
QTEST_MAIN(TestDashboard)
#include "test_dashboard.moc"
