/*
 * Drives a whole main window against a demo service held by the test, and compares what graphs,
 * time bar and legend show after simulated mouse and key input. start opens the window and cleanup
 * takes it down, so each row begins afresh. show brings up a page or the dashboard, and plotOf and
 * curveOf find its graph by the same place number. Two tests fill the cache with a straight line,
 * so that a legend value reveals the instant it was read at. The last one makes the service fail
 * and moves the queue's clock on by hand.
 */
#include "demowindow.h"

#include "channel.h"
#include "clock.h"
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
#include "plotdata.h"
#include "plotmoveablemarker.h"
#include "plotwidget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <qwt_plot_canvas.h>
#include <qwt_scale_map.h>

// The graphs of the dashboard tiles and of the channel, device and gateway
// pages, used with the mouse against the demo service: every change of a
// period leaves each graph's line, the time bar's current time and the
// legend on one instant of the period shown; a time-locked tile keeps an
// instant of its own; a click zooms nothing; a value piece that fails is
// told once and none of its values is drawn.
class TestGraphInstants : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void everyChangeOfThePeriodMovesTheLine_data();
    void everyChangeOfThePeriodMovesTheLine();
    void lockedTileKeepsItsOwnInstant_data();
    void lockedTileKeepsItsOwnInstant();
    void clickWithoutDragZoomsNothing_data();
    void clickWithoutDragZoomsNothing();
    void failedPieceIsToldOnceAndNotDrawn_data();
    void failedPieceIsToldOnceAndNotDrawn();

private:
    // prepare can change the records of the service. The time-locked test relies on such changes
    // being in place when the window loads its tiles.
    bool start(std::function<void(FakeService &)> const &prepare = {});
    // Usable only between a successful start and cleanup, since it goes through m_demo without a
    // check.
    MainWindowTestAccess &a() { return *m_demo->access; }
    NavBarItem *listItem(QString const &list, std::function<bool()> const &chosen);
    bool show(int place);
    DashboardItemGraph *tile(int id);
    PlotWidget *plotOf(int place);
    PlotCurve *curveOf(int place);
    void fillLine(Device *device, QDateTime const &from, QDateTime const &till);
    std::unique_ptr<DemoWindow> m_demo;
    // Milliseconds added to the real time by the clock source of the failed-piece test. start sets
    // it back to zero.
    qint64 m_clockOffset = 0;
};

namespace {
// The order counts: the values index placeNames here and the elsewhere table in the last test, and
// the row loops run from Tiles to GatewayPage. A new place needs an entry in both tables.
enum Place { Tiles, LockedTile, ChannelPage, DevicePage, GatewayPage };
enum Change { Region, RegionThenEscape, FromField, Previous, LiveOn };

char const *const placeNames[] = {"tiles 601 and 602", "time-locked tile 601", "channel page of device 101, channel 1",
                                  "device page of device 101", "gateway page of device 111"};

// A mouse move has no button that caused it, so Qt expects NoButton there and the held buttons
// separately. sendEvent delivers at once, so the widget has handled the event when this returns.
void send(QWidget *widget, QEvent::Type type, QPoint position, Qt::MouseButtons buttons)
{
    Qt::MouseButton const button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, position, widget->mapToGlobal(position), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A drag with the left button from one canvas pixel to another.
void drag(QWidget *canvas, QPoint from, QPoint to)
{
    // The pointer first arrives with no button down, as it would from a real mouse. With the
    // button held it then moves in two steps, by way of the midpoint, so the canvas sees a path
    // and not just a press and a release.
    send(canvas, QEvent::MouseMove, from, Qt::NoButton);
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
    send(canvas, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    send(canvas, QEvent::MouseMove, to, Qt::LeftButton);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to);
}

// Returns the part of the curve title after the separator, or an empty string without one. Pages
// put the value after a line feed, where the first one counts; tiles put it after a carriage
// return, where the last one counts.
QString legendValue(PlotCurve *curve, QChar separator)
{
    QString const title = curve->title().text();
    int const at = separator == QLatin1Char('\n') ? title.indexOf(separator) : title.lastIndexOf(separator);
    return at < 0 ? QString() : title.mid(at + 1);
}

// Uses the axis as it is at the moment of the call. After a change of the period the same x gives
// another pixel, so results must not be kept across one.
int pixelOf(Plot *plot, double x)
{
    return int(qRound(plot->canvasMap(QwtPlot::xBottom).transform(x)));
}

// The time axis and the marker count in epoch seconds.
double secondsOf(QDateTime const &dateTime)
{
    return double(dateTime.toSecsSinceEpoch());
}

// Drops the milliseconds. The bar, the slider and the marker are compared in whole seconds, and a
// leftover fraction would make equal instants differ.
QDateTime whole(QDateTime const &dateTime)
{
    return QDateTime::fromSecsSinceEpoch(dateTime.toSecsSinceEpoch());
}
} // namespace

bool TestGraphInstants::start(std::function<void(FakeService &)> const &prepare)
{
    // Offset and clock source are reset before the window exists, so nothing in it starts on a
    // clock that an earlier row had moved on.
    m_clockOffset = 0;
    Clock::setSource({});
    m_demo = std::make_unique<DemoWindow>();
    if (!m_demo->start(true, prepare))
        return false;
    m_demo->window->resize(1280, 860);
    m_demo->window->show();
    // Pixel positions mean something only once the window is on the screen and laid out. The
    // result goes to the caller, since a QVERIFY in here could not end the test.
    return QTest::qWaitForWindowExposed(m_demo->window.get());
}

// Qt Test runs this after each row, after a failed one too, so m_demo or its window may be
// missing.
void TestGraphInstants::cleanup()
{
    Clock::setSource({});
    // takeWidget hands the dashboard widget back to the caller, so the scroll area does not delete
    // it along with the window. This has to come before the reset.
    if (m_demo && m_demo->window)
        a().ui().m_dashboardScrollArea->takeWidget();
    m_demo.reset();
}

// Selects the items of the named list one after another until chosen reports that the wanted thing
// is current. Items passed on the way are really selected, with all that this sets off. Returns
// null when no item fits.
NavBarItem *TestGraphInstants::listItem(QString const &list, std::function<bool()> const &chosen)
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

bool TestGraphInstants::show(int place)
{
    // Builds the test that listItem asks after each selection. The ids are captured by value,
    // because the inner lambda is used after the call that made it has returned. A negative
    // channel id accepts any channel, which the device and gateway pages need.
    auto selects = [this](int deviceId, int channelId) {
        return [this, deviceId, channelId] {
            Device *d = nullptr;
            Channel *c = nullptr;
            a().selectedDeviceAndChannel(&d, &c);
            return d && d->Id == deviceId && (channelId < 0 || (c && c->Id == channelId));
        };
    };
    switch (place) {
    case ChannelPage:
        return listItem(QStringLiteral("channel"), selects(DemoOrganisation::climateDeviceId,
                                                           DemoOrganisation::temperatureChannelId));
    case DevicePage:
        return listItem(QStringLiteral("device"), selects(DemoOrganisation::climateDeviceId, -1));
    case GatewayPage:
        return listItem(QStringLiteral("gateway"), selects(DemoOrganisation::gatewayDeviceId, -1));
    // Both tile places live on the same dashboard, so they share this branch. Without that
    // dashboard the result is false and nothing is selected.
    default: {
        Dashboard *greenhouse = a().store()->dashboards.dashboardWithId(501);
        return greenhouse && listItem(QStringLiteral("dashboard"), [&] { return a().currentDashboard() == greenhouse; });
    }
    }
}

// The cast gives null for an item that is not a graph.
DashboardItemGraph *TestGraphInstants::tile(int id)
{
    return qobject_cast<DashboardItemGraph *>(a().store()->dashboardItems.dashboardItemWithId(id));
}

PlotWidget *TestGraphInstants::plotOf(int place)
{
    switch (place) {
    case ChannelPage:
        return a().channelPlot();
    case DevicePage:
        return a().devicePlot();
    case GatewayPage:
        return a().gatewayPlot();
    // Tile 601 stands for both tile places; tests that need 602 fetch it themselves.
    default:
        return tile(601)->m_plotWidget;
    }
}

PlotCurve *TestGraphInstants::curveOf(int place)
{
    switch (place) {
    case ChannelPage:
        return a().channelPlotCurve();
    case DevicePage:
        return a().devicePlotCurve();
    case GatewayPage:
        // Takes the first curve attached to the plot. value(0) gives null for an empty list and
        // the cast passes null on, so the caller's check catches a page without a curve.
        return dynamic_cast<PlotCurve *>(a().gatewayPlot()->m_plot->itemList(QwtPlotItem::Rtti_PlotCurve).value(0));
    default:
        return tile(601)->plotCurve(0);
    }
}

// Every channel of the device a straight line: the value at an instant is
// its seconds after from.
void TestGraphInstants::fillLine(Device *device, QDateTime const &from, QDateTime const &till)
{
    // Old values go first, as measured samples from the service would bend the line.
    device->clearData();
    // One row per channel, each holding two values for the two stamps passed below. With from at
    // midnight, the line reads 3600 at one o'clock, so a number read from it names its instant.
    QVector<QVector<double>> values(device->channelIds.size(), {0.0, double(from.secsTo(till))});
    device->addData({from, till}, values);
}

void TestGraphInstants::everyChangeOfThePeriodMovesTheLine_data()
{
    QTest::addColumn<int>("place");
    QTest::addColumn<int>("change");
    struct Way
    {
        char const *name;
        Change change;
    };
    Way const ways[] = {{"a region dragged from 10 % to 35 %", Region},
                        {"a region, then Escape", RegionThenEscape},
                        {"a start typed into the bar", FromField},
                        {"Previous", Previous},
                        {"Live switched on", LiveOn}};
    // Five places times five ways give 25 rows.
    for (int place = Tiles; place <= GatewayPage; ++place)
        for (Way const &way : ways)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(placeNames[place]), way.name)))
                << place << int(way.change);
}

// The marker is dragged to 85 % first; the values are in the caches, no
// reply is awaited: the line moves with the period at once.
void TestGraphInstants::everyChangeOfThePeriodMovesTheLine()
{
    QFETCH(int, place);
    QFETCH(int, change);
    QVERIFY(start());
    // With the timers stopped, no timed request, refresh or live step can change the period or the
    // cache between an action and its comparison.
    a().requestTimer().stop();
    a().dataUpdateTimer().stop();
    a().dataLiveTimer().stop();
    a().dashboardUpdateTimer().stop();
    // The accessors return references, so these assignments write into the window itself.
    a().live() = false;
    a().from() = whole(a().from());
    a().till() = whole(a().till());
    QDateTime const mainFrom = a().from();
    QDateTime const mainTill = a().till();
    QVERIFY(show(place));
    DashboardItemGraph *locked = nullptr;
    if (place == Tiles || place == LockedTile) {
        QVERIFY(tile(601) && tile(602));
        if (place == LockedTile) {
            locked = tile(601);
            locked->TimeLocked = true;
            // A week away from the main period, so a mix-up of the two periods shows. The invalid
            // current time leaves the tile without an instant to begin with.
            locked->TimeLockedFromDateTime = mainFrom.addDays(-7);
            locked->TimeLockedTillDateTime = mainTill.addDays(-7);
            locked->TimeLockedCurrentDateTime = QDateTime();
            locked->TimeLockedLive = false;
        }
        // The time bar acts on the selected tile, so the steps below need 601 to be selected.
        tile(601)->select();
    }
    Device *device = a().store()->devices.deviceWithId(place == GatewayPage ? DemoOrganisation::gatewayDeviceId
                                                                            : DemoOrganisation::climateDeviceId);
    QVERIFY(device);
    // The line covers the full range from minimum to maximum and not just the period shown,
    // because some ways move outside that period and must still find a value to read.
    QDateTime const lineFrom = a().minimum();
    fillLine(device, lineFrom, a().maximum());
    // Period, lock and cache were written directly. This brings the graph up to date before the
    // marker's place is read.
    a().timeUpdate();

    Plot *plot = plotOf(place)->m_plot;
    QWidget *canvas = plot->canvas();
    // The layout may still be under way, so the width is polled. A canvas this wide also keeps the
    // percentage positions below well apart.
    QTRY_VERIFY(canvas->width() > 200);
    int const width = canvas->width();
    // The press must hit the marker, or the drag would mark a region instead. Five pixels of
    // distance from either edge keep the grip on the canvas.
    int const grab = pixelOf(plot, plot->m_marker->xValue());
    QVERIFY2(grab > 5 && grab < width - 5, qPrintable(QString::number(grab)));
    drag(canvas, QPoint(grab, 40), QPoint(width * 85 / 100, 40));
    QVERIFY(a().ui().m_timeControlsCurrentDateTimeEdit->dateTime() > a().ui().m_timeControlsFromDateTimeEdit->dateTime());

    switch (change) {
    case Region:
    case RegionThenEscape:
        // The marker now stands at 85 %, well clear of this drag. The region ends at 35 %, so the
        // marked instant lies outside the new period and the line has to move.
        drag(canvas, QPoint(width / 10, 60), QPoint(width * 35 / 100, 60));
        if (change == RegionThenEscape)
            QTest::keyClick(plotOf(place), Qt::Key_Escape);
        break;
    case FromField:
        // Setting the field from code emits the same change signal as an edit by hand, so the
        // window reacts by its usual path.
        a().ui().m_timeControlsFromDateTimeEdit->setDateTime(
            a().ui().m_timeControlsFromDateTimeEdit->dateTime().addSecs(18 * 3600));
        break;
    case Previous:
        QTest::mouseClick(a().ui().m_timeControlsPreviousToolButton, Qt::LeftButton);
        break;
    case LiveOn:
        // A click on a disabled button does nothing. Checked first, the row fails here and not
        // with a puzzling time further down.
        QVERIFY(a().ui().m_timeControlsLivePushButton->isEnabled());
        QTest::mouseClick(a().ui().m_timeControlsLivePushButton, Qt::LeftButton);
        break;
    }

    // The bar names the instant of the period it shows.
    TimePeriod const shown = locked ? locked->timeLockedPeriod()
                                    : TimePeriod{a().from(),    a().till(), a().current(), a().minimum(),
                                                 a().maximum(), a().unit(), a().lock(),    a().live(),
                                                 a().fromHistory(), a().tillHistory()};
    QDateTime const current = shown.current;
    QVERIFY(current.isValid());
    QVERIFY2(shown.from <= current && current <= shown.till,
             qPrintable(QStringLiteral("%1 not in %2 - %3")
                            .arg(current.toString(Qt::ISODate), shown.from.toString(Qt::ISODate),
                                 shown.till.toString(Qt::ISODate))));
    QCOMPARE(a().ui().m_timeControlsCurrentDateTimeEdit->dateTime(), current);
    // The slider counts seconds from the start of the period shown: an instant one hour in stands
    // at 3600.
    QCOMPARE(a().ui().m_timeControlsCurrentSlider->value(), int(shown.from.secsTo(current)));

    // The line on the canvas at that instant, the legend and the page's
    // value field reading it.
    QCOMPARE(plot->m_marker->xValue(), secondsOf(current));
    // The right x value alone does not make the line visible. If the axis had stayed on the old
    // period, the pixel would fall outside the canvas.
    int const drawn = pixelOf(plot, plot->m_marker->xValue());
    QVERIFY2(drawn >= 0 && drawn < width, qPrintable(QString::number(drawn)));
    // Six significant digits, as the legend shows them. A value of 1234567 reads 1.23457e+06, so
    // large values tell instants apart only as far as these digits go.
    QString const value = QString::number(double(lineFrom.secsTo(current)), 'g', 6);
    bool const page = place == ChannelPage || place == DevicePage || place == GatewayPage;
    PlotCurve *curve = curveOf(place);
    QVERIFY(curve);
    // The three pages and the tiles separate the value from the curve's name by different
    // characters.
    QCOMPARE(legendValue(curve, page ? QLatin1Char('\n') : QLatin1Char('\r')), value);
    if (place == ChannelPage)
        QCOMPARE(a().ui().m_deviceChannelValueLineEdit->text(), value);
    if (place == DevicePage)
        QCOMPARE(a().ui().m_deviceValueLineEdit->text(), value);
    if (place == GatewayPage)
        QCOMPARE(a().ui().m_gatewayValueLineEdit->text(), value);

    // The other tile shows the main period and its instant.
    if (place == Tiles || place == LockedTile) {
        // Tile 602 is not locked. For Tiles it has to follow the change made on 601; for
        // LockedTile it has to stay with the untouched main period.
        Plot *other = tile(602)->m_plotWidget->m_plot;
        QDateTime const mainCurrent = a().current();
        QVERIFY(a().from() <= mainCurrent && mainCurrent <= a().till());
        QCOMPARE(other->m_marker->xValue(), secondsOf(mainCurrent));
        if (place == LockedTile) {
            // Nothing done on the locked tile moved the main period.
            QCOMPARE(a().from(), mainFrom);
            QCOMPARE(a().till(), mainTill);
        }
    }
}

void TestGraphInstants::lockedTileKeepsItsOwnInstant_data()
{
    // The steps add up: a row runs its own step after all lower ones, so the marker drag of step 3
    // starts from the time typed in step 2.
    QTest::addColumn<int>("step");
    QTest::newRow("as loaded") << 0;
    QTest::newRow("selected") << 1;
    QTest::newRow("a time typed into the bar") << 2;
    QTest::newRow("its marker dragged") << 3;
    QTest::newRow("the unlocked tile clicked afterwards") << 4;
}

// Tile 601 saved time-locked over three days; tile 602 follows the bar.
void TestGraphInstants::lockedTileKeepsItsOwnInstant()
{
    QFETCH(int, step);
    // The locked period begins twelve days ago and ends nine days ago. Whole seconds are needed
    // because the times travel as text and are compared for equality afterwards.
    QDateTime const lockedFrom = whole(QDateTime::currentDateTime().addDays(-12));
    QDateTime const lockedTill = lockedFrom.addDays(3);
    QVERIFY(start([&](FakeService &service) {
        FakeOrganisation::Record const *record = service.organisation.record(QStringLiteral("DashboardItems"), 601);
        QVERIFY(record);
        QString xml = record->xml;
        // The replacements depend on the exact attribute text of the record. If the spelling there
        // changed, nothing would be replaced, and the check of TimeLocked after the start would
        // fail.
        xml.replace(QStringLiteral("TimeLocked=\"0\""), QStringLiteral("TimeLocked=\"1\""));
        xml.replace(QStringLiteral("TimeLockedFromDateTime=\"\""), QStringLiteral("TimeLockedFromDateTime=\"%1\"")
                                                                     .arg(FakeService::dateTimeText(lockedFrom)));
        xml.replace(QStringLiteral("TimeLockedTillDateTime=\"\""), QStringLiteral("TimeLockedTillDateTime=\"%1\"")
                                                                     .arg(FakeService::dateTimeText(lockedTill)));
        service.organisation.put(QStringLiteral("DashboardItems"), xml);
    }));
    a().requestTimer().stop();
    a().dataUpdateTimer().stop();
    a().dataLiveTimer().stop();
    a().dashboardUpdateTimer().stop();
    DashboardItemGraph *locked = tile(601);
    DashboardItemGraph *other = tile(602);
    QVERIFY(locked && other && locked->TimeLocked);
    QCOMPARE(locked->TimeLockedFromDateTime, lockedFrom);
    Device *climate = a().store()->devices.deviceWithId(DemoOrganisation::climateDeviceId);
    QVERIFY(climate);
    // Kept because the expected legend value at the end is counted from the start of the line.
    QDateTime const lineFrom = a().minimum();
    fillLine(climate, lineFrom, a().maximum());
    QVERIFY(show(Tiles));

    // With the unlocked tile selected the bar shows the main period. The three times read now are
    // what every later step has to leave unchanged.
    other->select();
    QDateTime const mainFrom = a().from();
    QDateTime const mainTill = a().till();
    QDateTime const mainCurrent = a().current();
    QVERIFY(mainFrom <= mainCurrent && mainCurrent <= mainTill);

    Plot *plot = locked->m_plotWidget->m_plot;
    QWidget *canvas = plot->canvas();
    QTRY_VERIFY(canvas->width() > 200);
    // A locked tile saved without an instant takes the middle of its period: 36 hours into the
    // three days.
    QDateTime expected = lockedFrom.addSecs(lockedFrom.secsTo(lockedTill) / 2);
    if (step >= 1)
        locked->select();
    if (step >= 2) {
        // 27 hours into the period: inside it, but away from the middle at 36 hours, so a typed
        // time that was ignored would be noticed.
        expected = lockedFrom.addDays(1).addSecs(3600 * 3);
        a().ui().m_timeControlsCurrentDateTimeEdit->setDateTime(expected);
    }
    if (step >= 3) {
        int const grab = pixelOf(plot, plot->m_marker->xValue());
        QVERIFY2(grab > 5 && grab < canvas->width() - 5, qPrintable(QString::number(grab)));
        drag(canvas, QPoint(grab, 40), QPoint(canvas->width() * 3 / 4, 40));
        // A pixel covers many seconds, so the instant is read back from the marker and not
        // computed. The next check keeps this honest: three quarters of three days is 2 days 6
        // hours, which must lie beyond the second day.
        expected = QDateTime::fromSecsSinceEpoch(qint64(plot->m_marker->xValue()));
        QVERIFY(expected > lockedFrom.addDays(2));
    }
    if (step >= 4) {
        QWidget *otherCanvas = other->m_plotWidget->m_plot->canvas();
        // A click on the other tile moves the selection, and with it the bar, back to the main
        // period. The locked tile's instant has to survive this.
        QTest::mouseClick(otherCanvas, Qt::LeftButton, Qt::NoModifier, QPoint(otherCanvas->width() / 5, 50));
        // QCOMPARE wants the same type on both sides, hence the cast to the base class.
        QCOMPARE(a().currentDashboard()->selectedItem(), static_cast<DashboardItem *>(other));
    }

    // The locked tile: its own instant, inside its own period, on its canvas.
    QCOMPARE(locked->TimeLockedCurrentDateTime, expected);
    QCOMPARE(plot->m_marker->xValue(), secondsOf(expected));
    int const drawn = pixelOf(plot, plot->m_marker->xValue());
    QVERIFY2(drawn >= 0 && drawn < canvas->width(), qPrintable(QString::number(drawn)));
    // Tiles separate the value by a carriage return. The number shows that the legend was read at
    // the locked instant and not at the main one.
    QCOMPARE(legendValue(locked->plotCurve(0), QLatin1Char('\r')),
             QString::number(double(lineFrom.secsTo(expected)), 'g', 6));

    // The main period and instant stay as they were, and the other tile's
    // line with them.
    QCOMPARE(a().from(), mainFrom);
    QCOMPARE(a().till(), mainTill);
    QCOMPARE(a().current(), mainCurrent);
    QCOMPARE(other->m_plotWidget->m_plot->m_marker->xValue(), secondsOf(mainCurrent));

    // The bar shows the selected tile's instant.
    bool const lockedSelected = step >= 1 && step < 4;
    // Step 0 leaves tile 602 selected and step 4 selects it again, so there the bar shows the main
    // instant. In steps 1 to 3 it shows that of the locked tile.
    QCOMPARE(a().ui().m_timeControlsCurrentDateTimeEdit->dateTime(), lockedSelected ? expected : mainCurrent);
}

void TestGraphInstants::clickWithoutDragZoomsNothing_data()
{
    QTest::addColumn<int>("place");
    // True where the click lands on a tile that is not selected yet, so that the press also moves
    // the selection.
    QTest::addColumn<bool>("selectsTile");
    QTest::newRow("tile 602 while 601 is selected") << int(Tiles) << true;
    QTest::newRow("the selected tile 601") << int(Tiles) << false;
    QTest::newRow("time-locked tile 602 while 601 is selected") << int(LockedTile) << true;
    QTest::newRow("channel page") << int(ChannelPage) << false;
    QTest::newRow("device page") << int(DevicePage) << false;
    QTest::newRow("gateway page") << int(GatewayPage) << false;
}

// A press and a release 120 ms later at the same place on the screen.
void TestGraphInstants::clickWithoutDragZoomsNothing()
{
    QFETCH(int, place);
    QFETCH(bool, selectsTile);
    QVERIFY(start());
    a().requestTimer().stop();
    a().dataUpdateTimer().stop();
    a().dataLiveTimer().stop();
    a().dashboardUpdateTimer().stop();
    QVERIFY(show(place));
    DashboardItemGraph *clicked = nullptr;
    if (place == Tiles || place == LockedTile) {
        tile(601)->select();
        // 601 is selected beforehand in either case. Clicking 602 changes the selection, clicking
        // 601 does not.
        clicked = selectsTile ? tile(602) : tile(601);
        if (place == LockedTile) {
            clicked->TimeLocked = true;
            clicked->TimeLockedFromDateTime = whole(a().from().addDays(-7));
            clicked->TimeLockedTillDateTime = whole(a().till().addDays(-7));
            clicked->TimeLockedCurrentDateTime = QDateTime();
        }
    }
    a().timeUpdate();
    TimePeriod const period = clicked && clicked->TimeLocked ? clicked->timeLockedPeriod()
                                                            : TimePeriod{a().from(),    a().till(), a().current(),
                                                                         a().minimum(), a().maximum(), a().unit(),
                                                                         a().lock(),    a().live(), a().fromHistory(),
                                                                         a().tillHistory()};
    // Copies taken before the click, to be held against the period afterwards.
    QDateTime const from = period.from;
    QDateTime const till = period.till;
    QDateTime const mainFrom = a().from();
    QDateTime const mainTill = a().till();
    bool const live = a().live();

    Plot *plot = clicked ? clicked->m_plotWidget->m_plot : plotOf(place)->m_plot;
    QWidget *canvas = plot->canvas();
    QTRY_VERIFY(canvas->width() > 200);
    QPoint const local(canvas->width() * 2 / 5, canvas->height() / 2);
    // The place is remembered on the screen and not on the canvas. Selecting a tile thickens its
    // frame and shifts the canvas, so the same screen point then has other canvas coordinates,
    // which could pass for a short drag.
    QPoint const screen = canvas->mapToGlobal(local);
    send(canvas, QEvent::MouseMove, local, Qt::NoButton);
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, local);
    // The wait runs the event loop, so the new frame and layout take effect while the button is
    // still down.
    QTest::qWait(120);
    // The pointer has not moved; the canvas may have, under it.
    QPoint const release = canvas->mapFromGlobal(screen);
    // Without such a shift these rows would not exercise the case they are meant for, so a missing
    // shift counts as a failure.
    if (selectsTile)
        QVERIFY2(release != local, "the press that selects the tile thickens its frame");
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, release);
    // Gives events queued by the release a chance to run before the period is read.
    QTest::qWait(20);

    if (clicked)
        QCOMPARE(a().currentDashboard()->selectedItem(), static_cast<DashboardItem *>(clicked));
    QCOMPARE(period.from, from);
    QCOMPARE(period.till, till);
    QCOMPARE(a().from(), mainFrom);
    QCOMPARE(a().till(), mainTill);
    QCOMPARE(a().live(), live);
    QVERIFY(period.fromHistory.isEmpty());
    // The axis is checked as well as the stored period: a zoom by a few pixels would change its
    // bounds.
    QCOMPARE(plot->axisScaleDiv(QwtPlot::xBottom).lowerBound(), secondsOf(from));
    QCOMPARE(plot->axisScaleDiv(QwtPlot::xBottom).upperBound(), secondsOf(till));
}

void TestGraphInstants::failedPieceIsToldOnceAndNotDrawn_data()
{
    QTest::addColumn<int>("place");
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("withError");
    QTest::addColumn<bool>("withValues");
    struct Way
    {
        char const *name;
        FakeFault::Kind fault;
        bool error;
        bool values;
    };
    // The flags decide the body for Replace only; the two cut replies leave them false. The error
    // flag also sets how many message boxes the test expects.
    Way const ways[] = {
        {"HTTP 500 with an Error", FakeFault::Replace, true, false},
        {"HTTP 500 with 40 % of the values and an Error", FakeFault::Replace, true, true},
        {"a bare HTTP 500 with 40 % of the values", FakeFault::Replace, false, true},
        {"a body cut after the headers announced it whole", FakeFault::CloseMidBody, false, false},
        {"a complete reply whose body is cut in half", FakeFault::Truncate, false, false},
    };
    for (int place = Tiles; place <= GatewayPage; ++place)
        for (Way const &way : ways)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(placeNames[place]), way.name)))
                << place << int(way.fault) << way.error << way.values;
}

// The last day is cached; the period is widened two days back (on a
// time-locked tile its own period), and the pieces for what the cache lacks
// fail on every one of their five sends. Then the service answers again and
// the period is shown again.
void TestGraphInstants::failedPieceIsToldOnceAndNotDrawn()
{
    QFETCH(int, place);
    QFETCH(int, fault);
    QFETCH(bool, withError);
    QFETCH(bool, withValues);
    QVERIFY(start());
    // The request and data update timers keep running here, unlike in the other tests, because
    // real requests have to go out.
    a().dataLiveTimer().stop();
    a().dashboardUpdateTimer().stop();
    a().live() = false;
    // The period is cut down to exactly one day, so the later widening leaves a hole of known size
    // before it.
    QDateTime const till = whole(a().till());
    QDateTime const from = till.addDays(-1);
    a().till() = till;
    a().from() = from;
    a().current() = from.addSecs(3600);
    // The gateway page draws the gateway's battery.
    int const device = place == GatewayPage ? DemoOrganisation::gatewayDeviceId : DemoOrganisation::climateDeviceId;
    int const channel = place == GatewayPage ? 7 : DemoOrganisation::temperatureChannelId;
    QString const resource = QStringLiteral("Device/%1").arg(device);
    Device *measured = a().store()->devices.deviceWithId(device);
    QVERIFY(measured);
    // Emptied before the page is shown, so the cache afterwards holds what this period fetched and
    // its start can be relied on.
    measured->clearData();
    QVERIFY(show(place));
    DashboardItemGraph *locked = nullptr;
    if (place == LockedTile) {
        // Locked over the main period: what it draws is the same day, but
        // its period is its own.
        locked = tile(601);
        QVERIFY(locked);
        locked->TimeLocked = true;
        locked->TimeLockedFromDateTime = from;
        locked->TimeLockedTillDateTime = till;
        locked->TimeLockedCurrentDateTime = from.addSecs(3600);
        locked->TimeLockedLive = false;
        locked->select();
        a().timeUpdate();
    }
    // Waits until values have arrived and the queue is empty. An empty queue alone could also mean
    // that nothing had been asked yet.
    QTRY_VERIFY_WITH_TIMEOUT(measured->TillDateTime.isValid() && a().queued() == 0, 20000);
    QDateTime const cachedFrom = measured->FromDateTime;
    // The first record need not fall on the start of the period itself; up to five minutes are
    // allowed.
    QVERIFY(cachedFrom <= from.addSecs(300));

    // What the failing pieces carry: the first 40 % of the service's own
    // records of the wider period.
    QDateTime const wideFrom = from.addDays(-2);
    // The two days before the cached one, which is the stretch the failing pieces will ask for.
    QVector<DemoOrganisation::Sample> const wide = DemoOrganisation::samples(device, channel, wideFrom, from, till);
    QVERIFY(wide.size() > 100);
    QByteArray partial = "<DeviceMeasurements Id=\"" + QByteArray::number(device) + "\">";
    // Multiplied before dividing, in whole numbers: 101 records give 202 / 5 = 40. The check above
    // thus assures at least 40 records, which would be plain to see on the graph if they were
    // wrongly accepted.
    for (int i = 0; i < wide.size() * 2 / 5; ++i)
        partial += "<DeviceMeasurement DateTime=\"" + FakeService::dateTimeText(wide.at(i).dateTime).toUtf8()
            + "\"><DeviceChannelValue Id=\"" + QByteArray::number(channel) + "\" Value=\""
            + QByteArray::number(wide.at(i).value) + "\"></DeviceChannelValue></DeviceMeasurement>";
    partial += "</DeviceMeasurements>";
    FakeFault spoil{FakeFault::Kind(fault)};
    // Only Replace brings its own status and body. The other kinds spoil the reply the service
    // would have given.
    if (fault == FakeFault::Replace) {
        spoil.status = 500;
        spoil.body = FakeService::prologue() + (withValues ? partial : QByteArray())
            + (withError ? FakeService::errorElement(QStringLiteral("The values could not be read."),
                                                     QLatin1Char('/') + resource)
                         : QByteArray())
            + "</QuorvaneReply>";
    }
    m_demo->service.setFault(QStringLiteral(".*/") + resource, spoil);
    m_demo->service.clearRequests();
    // Boxes up to this index were shown earlier and are left out of the count below.
    int const boxesBefore = m_demo->script.shown().size();

    // The sends are counted where they end, in the client: a send that the
    // network layer puts on a connection the cut reply has just closed fails
    // before it reaches the service, yet it is one of the five.
    QMap<QString, int> sends;
    QMetaObject::Connection const counting = connect(
        a().networkAccessManager(), &QNetworkAccessManager::finished, this, [&sends, &resource](QNetworkReply *reply) {
            // All pieces share one path and differ in their query, so counting by query gives the
            // sends of each piece.
            if (reply->url().path().endsWith(QLatin1Char('/') + resource))
                ++sends[reply->url().query()];
        });

    // The resends come by the queue's clock, moved on instead of waited for.
    Clock::setSource([this] { return QDateTime::currentMSecsSinceEpoch() + m_clockOffset; });
    // This is the step that opens the hole. The checks after it make sure that the change reached
    // the locked tile's period where one is selected, and the main period otherwise.
    a().ui().m_timeControlsFromDateTimeEdit->setDateTime(wideFrom);
    if (locked) {
        QCOMPARE(locked->TimeLockedFromDateTime, wideFrom);
        QCOMPARE(a().from(), from);
    } else {
        QCOMPARE(a().from(), wideFrom);
    }
    auto asked = [this, &resource] { return m_demo->service.requestsTo(resource); };
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            // The condition is evaluated again and again, and each time the queue's clock gains
            // three seconds. Waits between resends so pass within a few polls, while the 40
            // seconds are real time. Asking for at least one request keeps a queue that is still
            // empty from ending the wait too early.
            m_clockOffset += 3000;
            return !asked().isEmpty() && a().queued() == 0;
        }(),
        40000);

    // The count ends before the service answers again, so the successful requests further down are
    // not added to it.
    disconnect(counting);
    QStringList const pieces = sends.keys();
    QVERIFY(!pieces.isEmpty());
    for (QString const &piece : pieces)
        QVERIFY2(sends.value(piece) == 5, qPrintable(QStringLiteral("%1 sends of %2").arg(sends.value(piece)).arg(piece)));
    QVERIFY(asked().size() <= 5 * pieces.size());

    // Told once per piece, whatever number of sends.
    int boxes = 0;
    for (int i = boxesBefore; i < m_demo->script.shown().size(); ++i)
        if (m_demo->script.shown().at(i).title == QLatin1String("Quorvane Webservice Error"))
            ++boxes;
    // The service's error text leads to one box per piece. A bare status or a cut body must not
    // lead to a box with this title.
    QCOMPARE(boxes, withError ? pieces.size() : 0);

    // Nothing of the failed pieces is in the cache or on the graph.
    QCOMPARE(measured->FromDateTime, cachedFrom);
    PlotData *drawn = dynamic_cast<PlotData *>(curveOf(place)->data());
    QVERIFY(drawn);
    // Before the widening the cache began at cachedFrom, so any earlier sample on the curve could
    // only come from a failed piece.
    for (size_t i = 0; i < drawn->size(); ++i)
        QVERIFY2(drawn->sample(i).x() >= secondsOf(cachedFrom),
                 qPrintable(QDateTime::fromSecsSinceEpoch(qint64(drawn->sample(i).x())).toString(Qt::ISODate)));

    // The service answers again: showing the period again asks for the
    // hole, and the graph then holds the service's records of it.
    m_demo->service.clearFaults();
    m_demo->service.clearRequests();
    // Indexed by place, and each entry names a page other than that place. Leaving and coming back
    // makes the window show the period anew.
    int const elsewhere[] = {ChannelPage, ChannelPage, DevicePage, GatewayPage, DevicePage};
    QVERIFY(show(elsewhere[place]));
    QVERIFY(show(place));
    if (locked)
        QCOMPARE(locked->TimeLockedFromDateTime, wideFrom);
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            // The clock is moved on here too, so that nothing in the queue is left waiting for a
            // later time.
            m_clockOffset += 3000;
            return !asked().isEmpty() && a().queued() == 0;
        }(),
        40000);
    QVector<QDateTime> stamps;
    // Reads just the former hole back from the cache, from the widened start up to the start of
    // the old day.
    measured->channelData(channel, wideFrom, from, &stamps, nullptr, nullptr, false);
    QVector<DemoOrganisation::Sample> const records = DemoOrganisation::samples(device, channel, wideFrom, from,
                                                                              QDateTime::currentDateTime());
    QVERIFY(!records.isEmpty());
    // The first stamp must match exactly, which proves that the hole is filled from its beginning.
    // In number, one record fewer than the service holds is accepted.
    QCOMPARE(stamps.first(), records.first().dateTime);
    QVERIFY2(stamps.size() >= records.size() - 1,
             qPrintable(QStringLiteral("%1 of %2").arg(stamps.size()).arg(records.size())));
}

QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestGraphInstants)
#include "test_graphinstants.moc"
