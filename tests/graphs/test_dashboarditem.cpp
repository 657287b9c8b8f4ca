/*
 * Puts one bare dashboard tile through synthetic mouse and help events and compares its public
 * fields, signal counts, style sheets and tool tip text with fixed expectations. Tests that need a
 * tile build their own on the stack, so no state passes between them. A left press stores the
 * start point that a later move is measured from, so the press has to be sent first. The functions
 * ending in _data fill the tables from which their namesakes fetch one row per run.
 */
#include "dashboarditem.h"
#include "test_dashboardsupport.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

using namespace DashboardTest;

namespace {

// The smallest tile: no XML of its own, and a drag that is only counted,
// since a real QDrag would run a modal loop.
class Tile : public DashboardItem
{
public:
    Tile() : DashboardItem(7, nullptr) {}
    QString stream() override { return QString(); }
    bool parseElement(QString, QXmlStreamAttributes) override { return true; }
    // Goes up once for each move that the tile accepts as the start of a drag, so 0 means the move
    // was turned down.
    int drags = 0;

protected:
    void startDrag() override { ++drags; }
};

} // namespace

class TestDashboardItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void construction();
    void pressesAndDrags();
    void dragDistance_data();
    void dragDistance();
    void lockedTileNeverDrags();
    void exportClick();
    void doubleClick();
    void selectionLook();
    void timeLockedToolTip_data();
    void timeLockedToolTip();
    void toolTipShownOnDemand();
    void setupLimits_data();
    void setupLimits();
};

void TestDashboardItem::initTestCase()
{
    // Points QStandardPaths at Qt's separate test locations before the first tile exists, so paths
    // looked up through it are not the user's own.
    QStandardPaths::setTestModeEnabled(true);
}

void TestDashboardItem::construction()
{
    Tile tile;
    QCOMPARE(tile.Id, 7);
    QCOMPARE(tile.DashboardId, -1);
    QVERIFY(tile.acceptDrops());
    QVERIFY(!tile.TimeLocked);
    QVERIFY(!tile.Locked);
    QVERIFY(!tile.Selected);
    QCOMPARE(tile.DragStartPosition, QPoint(0, 0));
    QCOMPARE(tile.m_mainWidget->objectName(), QStringLiteral("m_mainWidget"));
    QCOMPARE(tile.m_titleLabel->objectName(), QStringLiteral("m_titleLabel"));
    QCOMPARE(tile.m_titleLabel->maximumHeight(), 22);
    // The tile is not shown here, so isVisible() would be false for both labels; isHidden() tells
    // the explicitly hidden one from the other.
    QVERIFY(tile.m_timeLockedLabel->isHidden());
    QVERIFY(!tile.m_exportLabel->isHidden());
    QVERIFY(!tile.m_exportLabel->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(tile.m_exportLabel->pixmap(Qt::ReturnByValue).size(), QSize(16, 16));
    QCOMPARE(tile.styleSheet(), tile.StyleSheet);
    // Only the ending is compared, which leaves the rules ahead of it free to change. Selection
    // shows as a darker border of 2 pixels instead of 1.
    QVERIFY(tile.StyleSheet.endsWith(QStringLiteral("QFrame#m_mainWidget { border: 1px solid #adbbd5; border-radius: 3px; }")));
    QVERIFY(tile.SelectedStyleSheet.endsWith(QStringLiteral("QFrame#m_mainWidget { border: 2px solid #5a687e; border-radius: 3px; }")));
}

void TestDashboardItem::pressesAndDrags()
{
    Tile tile;
    QSignalSpy selected(&tile, &DashboardItem::selected);
    sendMouse(&tile, QEvent::MouseButtonPress, QPoint(30, 40), Qt::RightButton, Qt::RightButton);
    QCOMPARE(selected.count(), 0);
    QCOMPARE(tile.DragStartPosition, QPoint(0, 0));

    sendMouse(&tile, QEvent::MouseButtonPress, QPoint(30, 40), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).value<DashboardItem *>(), &tile);
    QCOMPARE(tile.DragStartPosition, QPoint(30, 40));
    QVERIFY(!tile.Selected); // the tile only asks

    // Without the left button held nothing is dragged, however far.
    sendMouse(&tile, QEvent::MouseMove, QPoint(300, 400), Qt::NoButton, Qt::RightButton);
    QCOMPARE(tile.drags, 0);
    // The distance is the same 270 + 360 = 630 pixels as in the move before, so the held button
    // alone makes the difference.
    sendMouse(&tile, QEvent::MouseMove, QPoint(300, 400), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(tile.drags, 1);
}

void TestDashboardItem::dragDistance_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("drags");
    // Read at run time because the platform sets it. The limit is inclusive: with a distance of
    // 10, a move of 9 starts nothing and a move of 10 starts a drag.
    const int d = QApplication::startDragDistance();
    QTest::newRow("one below") << d - 1 << 0;
    QTest::newRow("exactly") << d << 1;
}

// With a distance of 10, the row below the limit moves 4 across and 5 down, and the exact row 5
// and 5. In a straight line that last move is only about 7.1 pixels, so a tile measuring that way
// would fail the row.
void TestDashboardItem::dragDistance()
{
    QFETCH(int, offset);
    QFETCH(int, drags);
    Tile tile;
    sendMouse(&tile, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
    // Manhattan length: split over both directions.
    sendMouse(&tile, QEvent::MouseMove, QPoint(10 + offset / 2, 10 + offset - offset / 2), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(tile.drags, drags);
}

void TestDashboardItem::lockedTileNeverDrags()
{
    Tile tile;
    tile.setLocked(true);
    QVERIFY(tile.Locked);
    QSignalSpy selected(&tile, &DashboardItem::selected);
    sendMouse(&tile, QEvent::MouseButtonPress, QPoint(30, 40), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(selected.count(), 1);
    // A locked tile can still be selected, but the press leaves the drag start untouched.
    QCOMPARE(tile.DragStartPosition, QPoint(0, 0));
    sendMouse(&tile, QEvent::MouseMove, QPoint(500, 500), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(tile.drags, 0);
}

void TestDashboardItem::exportClick()
{
    Tile tile;
    QSignalSpy exported(&tile, &DashboardItem::exportClicked);
    // The press goes to the label itself. While the tile is unselected it exports nothing; the
    // same press counts after setSelected(true).
    sendMouse(tile.m_exportLabel, QEvent::MouseButtonPress, QPoint(2, 2), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(exported.count(), 0);
    tile.setSelected(true);
    sendMouse(tile.m_exportLabel, QEvent::MouseButtonPress, QPoint(2, 2), Qt::LeftButton, Qt::LeftButton);
    // The middle button counts like the left one, which brings the total to 2. The release below
    // adds nothing, so one click gives one signal.
    sendMouse(tile.m_exportLabel, QEvent::MouseButtonPress, QPoint(2, 2), Qt::MiddleButton, Qt::MiddleButton);
    QCOMPARE(exported.count(), 2);
    sendMouse(tile.m_exportLabel, QEvent::MouseButtonRelease, QPoint(2, 2), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(exported.count(), 2);
}

void TestDashboardItem::doubleClick()
{
    Tile tile;
    QSignalSpy doubleClicked(&tile, &DashboardItem::doubleClicked);
    // Sent with the right button, so the signal does not depend on the left one.
    sendMouse(&tile, QEvent::MouseButtonDblClick, QPoint(5, 5), Qt::RightButton, Qt::RightButton);
    QCOMPARE(doubleClicked.count(), 1);
}

void TestDashboardItem::selectionLook()
{
    Tile tile;
    tile.setSelected(true);
    // Repeating the call must change nothing: the whole sheet is compared below, so a rule
    // appended twice would show.
    tile.setSelected(true);
    QVERIFY(tile.Selected);
    QCOMPARE(tile.styleSheet(), tile.SelectedStyleSheet);
    tile.setSelected(false);
    QCOMPARE(tile.styleSheet(), tile.StyleSheet);
}

void TestDashboardItem::timeLockedToolTip_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("range");
    // 36 * 3600 = 129600 seconds, divided by 86400 for a day, gives 1.5.
    QTest::newRow("days") << 2 << qint64(36 * 3600) << "1.5 day(s)";
    QTest::newRow("hours") << 1 << qint64(90 * 60) << "1.5 hours(s)";
    // 100 / 60 is cut to six significant digits.
    QTest::newRow("minutes") << 0 << qint64(100) << "1.66667 minute(s)";
    QTest::newRow("weeks") << 3 << qint64(14 * 86400) << "2 weeks(s)";
    // A unit outside 0 to 3 is treated as weeks: 14 * 86400 / 604800 = 2.
    QTest::newRow("other unit") << 9 << qint64(14 * 86400) << "2 weeks(s)";
    QTest::newRow("backwards") << 2 << qint64(-86400) << "-1 day(s)";
}

void TestDashboardItem::timeLockedToolTip()
{
    QFETCH(int, unit);
    QFETCH(qint64, seconds);
    QFETCH(QString, range);
    Tile tile;
    const QDateTime from(QDate(2026, 3, 2), QTime(8, 0));
    tile.TimeLockedFromDateTime = from;
    tile.TimeLockedTillDateTime = from.addSecs(seconds);
    tile.TimeLockedTimeUnit = unit;
    tile.TimeLockedLive = true;
    // The expected dates use the machine's own short format, so the comparison holds under
    // whatever locale the test runs in.
    const QLocale locale = QLocale::system();
    const QString format = locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ')
                           + locale.timeFormat(QLocale::ShortFormat);
    QCOMPARE(tile.timeLockedToolTip(),
             QStringLiteral("From: ") + from.toString(format) + QStringLiteral("\nTill: ")
                 + from.addSecs(seconds).toString(format) + QStringLiteral("\nRange: ") + range
                 + QStringLiteral("\nLocked: No\nLive: Yes"));
}

void TestDashboardItem::toolTipShownOnDemand()
{
    Tile tile;
    // Unit and live flag keep their defaults, which is why days and "Live: No" are expected.
    tile.TimeLockedLock = true;
    QHelpEvent event(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
    QApplication::sendEvent(tile.m_timeLockedLabel, &event);
    // Null date-times: empty date texts and a range of 0.
    QCOMPARE(tile.m_timeLockedLabel->toolTip(),
             QStringLiteral("From: \nTill: \nRange: 0 day(s)\nLocked: Yes\nLive: No"));
}

// The moc output needs the full class definition above it; the two slots defined further down only
// have to be declared there.
QTEST_MAIN(TestDashboardItem)
#include "test_dashboarditem.moc"

void TestDashboardItem::setupLimits_data()
{
    QTest::addColumn<QDateTime>("stop");
    QTest::addColumn<bool>("liveBefore");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<bool>("live");
    QDateTime const stop(QDate(2026, 2, 1), QTime(12, 0));
    // A null stop means the setup is still running: the live flag is kept and the maximum is the
    // current time. With a stop time the live flag is cleared.
    QTest::newRow("running, live") << QDateTime() << true << false << true;
    QTest::newRow("running, not live") << QDateTime() << false << false << false;
    QTest::newRow("stopped, was live") << stop << true << true << false;
    QTest::newRow("stopped, not live") << stop << false << true << false;
}

// The tile's own period and the time bar take a setup's limits alike.
void TestDashboardItem::setupLimits()
{
    QFETCH(QDateTime, stop);
    QFETCH(bool, liveBefore);
    QFETCH(bool, stopped);
    QFETCH(bool, live);
    QDateTime const start(QDate(2025, 1, 1), QTime(0, 0));
    // Handed in rather than read from the clock, so the maximum can be compared exactly.
    QDateTime const now(QDate(2026, 3, 2), QTime(9, 15, 30));
    QDateTime const from(QDate(2026, 1, 10), QTime(0, 0));
    QDateTime const till(QDate(2026, 1, 11), QTime(0, 0));
    Tile tile;
    tile.TimeLockedFromDateTime = from;
    tile.TimeLockedTillDateTime = till;
    tile.TimeLockedLive = liveBefore;
    // The limits are set through what timeLockedPeriod() returns but read back from the tile's own
    // fields, so the call has to write through to them.
    tile.timeLockedPeriod().setSetupLimits(start, stop, now);
    QCOMPARE(tile.TimeLockedMinimumDateTime, start);
    QCOMPARE(tile.TimeLockedMaximumDateTime, stopped ? stop : now);
    QCOMPARE(tile.TimeLockedLive, live);
    // The shown window is not moved by the limits.
    QCOMPARE(tile.TimeLockedFromDateTime, from);
    QCOMPARE(tile.TimeLockedTillDateTime, till);
}
