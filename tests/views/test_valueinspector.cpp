/*
 * Drags a plot's marker line with synthetic mouse events and compares each display of its instant
 * with the end of the period it was dragged to. The rows are every pairing of a place with a move.
 * For each row init builds a fresh window with its timers stopped; the test then opens the tile or
 * page, replaces the device's cached data with a known straight line, drags, and reads back the
 * marker, the time bar and the legend. The data must be in place before the marker's position is
 * measured, as the drag starts from that pixel.
 */
#include "demowindow.h"

#include "channel.h"
#include "dashboard.h"
#include "dashboarditemgraph.h"
#include "dashboarditemgraphcurve.h"
#include "dashboarditems.h"
#include "dashboards.h"
#include "device.h"
#include "navbar.h"
#include "navbaritem.h"
#include "plot.h"
#include "plotcurve.h"
#include "plotmoveablemarker.h"
#include "plotwidget.h"

#include <QApplication>
#include <QMouseEvent>

#include <qwt_plot_canvas.h>
#include <qwt_scale_map.h>

// The value inspector dragged with the mouse on a dashboard tile and on the
// channel page: the line, the time bar's current time, its current-time
// field and slider and the legend (and the page's value field) name one
// instant, inside the period shown, however far the mouse goes.
class TestValueInspector : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void dragStaysInThePeriod_data();
    void dragStaysInThePeriod();

private:
    // Goes through m_demo, so it may be called only between init and cleanup.
    MainWindowTestAccess &a() { return *m_demo->access; }
    NavBarItem *listItem(QString const &list, std::function<bool()> const &chosen);
    std::unique_ptr<DemoWindow> m_demo;
};

namespace {
enum Where { Tile, LockedTile, OtherTileBesideLocked, ChannelPage };
// The order matters: the value indexes targets[] in dragStaysInThePeriod.
enum Move { PastRight, RightEdge, PastLeft, LeftEdge };

// Sends the event straight to the canvas, so the position may lie outside the widget and the
// handlers have run by the time this returns. Qt reports no causing button for a move; what is
// held down during it is in buttons.
void mouse(QWidget *canvas, QEvent::Type type, QPoint position, Qt::MouseButtons buttons)
{
    Qt::MouseButton const button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, position, canvas->mapToGlobal(position), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(canvas, &event);
}

// The text a legend entry carries after its title.
QString legendValue(PlotCurve *curve, QChar separator)
{
    QString const title = curve->title().text();
    // A newline is searched from the front, any other separator from the back: "T\n5" gives "5"
    // with a newline, and "a\rb\r5" gives "5" with a carriage return. Without the separator the
    // result is empty.
    int const at = separator == QLatin1Char('\n') ? title.indexOf(separator) : title.lastIndexOf(separator);
    return at < 0 ? QString() : title.mid(at + 1);
}
} // namespace

void TestValueInspector::init()
{
    // Runs before every data row, so a lock or a selection set by one row cannot reach the next.
    m_demo = std::make_unique<DemoWindow>();
    QVERIFY(m_demo->start());
    // Only what the test puts into the caches is drawn.
    a().requestTimer().stop();
    a().dataUpdateTimer().stop();
    a().dataLiveTimer().stop();
    a().dashboardUpdateTimer().stop();
    m_demo->window->resize(1280, 860);
    m_demo->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_demo->window.get()));
}

void TestValueInspector::cleanup()
{
    // takeWidget hands the widget over to the caller, so the scroll area does not delete it when
    // the window goes. The check covers an init that failed before there was a window.
    if (m_demo && m_demo->window)
        a().ui().m_dashboardScrollArea->takeWidget();
    m_demo.reset();
}

// Finds an entry by trial: it selects each one of the list in turn and asks the predicate whether
// that opened the wanted thing. The match is left selected, which the test relies on to have its
// page or dashboard open. With no match the result is null and the last entry tried stays
// selected.
NavBarItem *TestValueInspector::listItem(QString const &list, std::function<bool()> const &chosen)
{
    for (auto const &entry : a().navBarItemLists()) {
        if (entry.first != list)
            continue;
        for (NavBarItem *item : entry.second) {
            item->setSelected(true);
            if (chosen())
                return item;
        }
    }
    return nullptr;
}

void TestValueInspector::dragStaysInThePeriod_data()
{
    QTest::addColumn<int>("where");
    QTest::addColumn<int>("move");
    struct Place
    {
        char const *name;
        Where where;
    };
    Place const places[] = {{"tile 601", Tile},
                            {"time-locked tile 601", LockedTile},
                            {"tile 601 while time-locked 602 is selected", OtherTileBesideLocked},
                            {"channel page of device 101, channel 1", ChannelPage}};
    struct Way
    {
        char const *name;
        Move move;
    };
    Way const ways[] = {{"past the right edge", PastRight},
                        {"to the right edge", RightEdge},
                        {"past the left edge", PastLeft},
                        {"to the left edge", LeftEdge}};
    // Four places times four ways give 16 rows, with names such as "tile 601, to the left edge".
    for (Place const &place : places)
        for (Way const &way : ways)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(place.name, way.name))) << int(place.where)
                                                                                           << int(way.move);
}

void TestValueInspector::dragStaysInThePeriod()
{
    QFETCH(int, where);
    QFETCH(int, move);
    SettingsDialog *store = a().store();
    Device *climate = store->devices.deviceWithId(DemoOrganisation::climateDeviceId);
    QVERIFY(climate);

    // The period the bar shows after the log-in, in whole seconds as the
    // graphs' axes have it, or the tile's own.
    a().from() = QDateTime::fromSecsSinceEpoch(a().from().toSecsSinceEpoch());
    a().till() = QDateTime::fromSecsSinceEpoch(a().till().toSecsSinceEpoch());
    // Copies, because a time-locked tile puts its own period here further down.
    QDateTime from = a().from();
    QDateTime till = a().till();
    QVERIFY(from.isValid() && from < till);

    PlotWidget *plotWidget = nullptr;
    PlotCurve *curve = nullptr;
    // The page's legend has its value after a newline; for a tile this becomes a carriage return
    // below.
    QChar separator = QLatin1Char('\n');
    DashboardItemGraph *tile = nullptr;
    Device *device = climate;
    Channel *channel = store->channels.channelWithId(DemoOrganisation::temperatureChannelId);
    if (where == ChannelPage) {
        NavBarItem *item = listItem(QStringLiteral("channel"), [&] {
            Device *d = nullptr;
            Channel *c = nullptr;
            a().selectedDeviceAndChannel(&d, &c);
            return d && c && d->Id == DemoOrganisation::climateDeviceId
                && c->Id == DemoOrganisation::temperatureChannelId;
        });
        QVERIFY(item);
        QCOMPARE(a().ui().m_mainStackedWidget->currentWidget(), a().ui().m_deviceChannelWidget);
        plotWidget = a().channelPlot();
        curve = a().channelPlotCurve();
    } else {
        Dashboard *greenhouse = store->dashboards.dashboardWithId(501);
        QVERIFY(greenhouse);
        NavBarItem *item = listItem(QStringLiteral("dashboard"), [&] { return a().currentDashboard() == greenhouse; });
        QVERIFY(item);
        tile = qobject_cast<DashboardItemGraph *>(store->dashboardItems.dashboardItemWithId(601));
        QVERIFY(tile && tile->curveCount() >= 1);
        auto *described = dynamic_cast<DashboardItemGraphCurveDeviceChannel *>(tile->curve(0));
        QVERIFY(described);
        device = store->devices.deviceWithId(described->DeviceId);
        QVERIFY(device);
        // Cleared first, so that a curve whose channel is not found fails at the check below
        // instead of going on with the temperature channel.
        channel = nullptr;
        for (Channel *c : store->channels.channelsWithDeviceTypeId(device->DeviceTypeId))
            if (c->ChannelId == described->DeviceChannelId)
                channel = c;
        DashboardItem *selected = tile;
        if (where == LockedTile) {
            // Its own day, a week before the bar's period.
            tile->TimeLocked = true;
            tile->TimeLockedFromDateTime = from.addDays(-7);
            tile->TimeLockedTillDateTime = till.addDays(-7);
            // Left invalid, so the instant compared at the end must have been set after this
            // point.
            tile->TimeLockedCurrentDateTime = QDateTime();
            tile->TimeLockedMinimumDateTime = a().minimum();
            tile->TimeLockedMaximumDateTime = a().maximum();
            // From here on the data and the expected instant follow the tile's period: a bar
            // starting on 8 May gives a tile starting on 1 May.
            from = tile->TimeLockedFromDateTime;
            till = tile->TimeLockedTillDateTime;
        } else if (where == OtherTileBesideLocked) {
            // Tile 602 gets the lock and the selection, but the plot dragged is still that of 601,
            // so from and till stay the bar's.
            DashboardItem *other = store->dashboardItems.dashboardItemWithId(602);
            QVERIFY(other);
            other->TimeLocked = true;
            other->TimeLockedFromDateTime = from.addDays(-7);
            other->TimeLockedTillDateTime = till.addDays(-7);
            other->TimeLockedMinimumDateTime = a().minimum();
            other->TimeLockedMaximumDateTime = a().maximum();
            selected = other;
        }
        selected->select();
        plotWidget = tile->m_plotWidget;
        curve = tile->plotCurve(0);
        separator = QLatin1Char('\r');
    }
    QVERIFY(channel);
    // The channel's place in channelIds is also its row in the values given to addData.
    int const position = device->channelIds.indexOf(channel->Id);
    QVERIFY(position >= 0);

    // A straight line over the period: the value at an instant is its
    // seconds after the start.
    device->clearData();
    // One row per channel with one value per time stamp, zeros for the others. Over a day the
    // channel's row is {0, 86400}, so noon of a period starting at midnight would read 43200.
    QVector<QVector<double>> values(device->channelIds.size(), {0.0, 0.0});
    values[position] = {0.0, double(from.secsTo(till))};
    device->addData({from, till}, values);
    a().timeUpdate();

    Plot *plot = plotWidget->m_plot;
    QWidget *canvas = plot->canvas();
    QTRY_VERIFY(canvas->width() > 100);
    QwtScaleMap const xMap = plot->canvasMap(QwtPlot::xBottom);
    // The pixel where the line is drawn now. It has to be well inside the canvas, or the drag
    // would begin at the edge it is meant to reach.
    int const grab = int(qRound(xMap.transform(plot->m_marker->xValue())));
    QVERIFY2(grab > 10 && grab < canvas->width() - 10, qPrintable(QString::number(grab)));
    // In the order of Move. For a canvas 800 pixels wide these are 1257, 799, -458 and 0; 799 is
    // the last pixel still on it.
    int const targets[] = {canvas->width() + 457, canvas->width() - 1, -458, 0};
    int const target = targets[move];
    QDateTime const expected = move == PastRight || move == RightEdge ? till : from;

    QDateTime const mainBefore = a().current();
    // The hover comes first: the marker is expected to be grabbed by a move with no button down,
    // before the press.
    mouse(canvas, QEvent::MouseMove, QPoint(grab, 40), Qt::NoButton);
    QVERIFY(plot->m_marker->m_grabbed);
    mouse(canvas, QEvent::MouseButtonPress, QPoint(grab, 40), Qt::LeftButton);
    // A step halfway makes this a drag and not a single jump: from 400 to 0 it passes 200.
    mouse(canvas, QEvent::MouseMove, QPoint((grab + target) / 2, 40), Qt::LeftButton);
    mouse(canvas, QEvent::MouseMove, QPoint(target, 40), Qt::LeftButton);
    mouse(canvas, QEvent::MouseButtonRelease, QPoint(target, 40), Qt::NoButton);

    // The line: at the end of the period, on the canvas.
    QCOMPARE(plot->m_marker->xValue(), double(expected.toSecsSinceEpoch()));
    // The map is fetched anew in case the axis changed during the drag.
    int const drawnAt = int(plot->canvasMap(QwtPlot::xBottom).transform(plot->m_marker->xValue()));
    QVERIFY2(drawnAt >= 0 && drawnAt < canvas->width(), qPrintable(QString::number(drawnAt)));

    // The time bar: the owner of the period, the field and the slider.
    QDateTime const owned = where == LockedTile ? tile->TimeLockedCurrentDateTime : a().current();
    QCOMPARE(owned, expected);
    // A time-locked tile's instant is its own: the main one stays.
    QCOMPARE(a().current(), where == LockedTile ? mainBefore : expected);
    QCOMPARE(a().ui().m_timeControlsCurrentDateTimeEdit->dateTime(), expected);
    // The slider counts seconds from the start of the period: 0 at the left end, 86400 at the
    // right end of a one-day period.
    QCOMPARE(a().ui().m_timeControlsCurrentSlider->value(), int(from.secsTo(expected)));
    // Dragging the line of 601 must also have moved the selection there from 602.
    if (where == OtherTileBesideLocked)
        QCOMPARE(a().currentDashboard()->selectedItem(), static_cast<DashboardItem *>(tile));

    // The legend, and the page's own value field, read the same instant.
    QString const value = QString::number(double(from.secsTo(expected)), 'g', 6);
    QCOMPARE(legendValue(curve, separator), value);
    if (where == ChannelPage)
        QCOMPARE(a().ui().m_deviceChannelValueLineEdit->text(), value);
}

QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestValueInspector)
#include "test_valueinspector.moc"
