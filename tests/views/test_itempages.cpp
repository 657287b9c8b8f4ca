/*
 * Drives a main window connected to a demo service and checks the chain from a selected item to
 * its page: which time ranges are queued, how cached values are drawn, and how zoom, keys, live
 * ticks and the marker change that state. One DemoWindow serves the whole run, so init() puts
 * queue, timers, zoom history and selection back before each test. The request timer is stopped at
 * the start; a queued request therefore waits until a test reads it, clears it or calls pump(). A
 * typical test fills a cache with addData(), calls one update through MainWindowTestAccess, then
 * compares range strings or widget contents.
 */
#include "channel.h"
#include "colorselector.h"
#include "demowindow.h"
#include "device.h"
#include "devicetransformation.h"
#include "devicetransformationequation.h"
#include "devicetype.h"
#include "navbar.h"
#include "navbargroup.h"
#include "navbaritem.h"
#include "plot.h"
#include "plotarea.h"
#include "plotcurve.h"
#include "plotdata.h"
#include "plotmoveablemarker.h"
#include "plotselector.h"
#include "plotwidget.h"
#include "render.h"
#include "setupdevice.h"

#include <qwt_plot_grid.h>
#include <qwt_scale_div.h>
#include <qwt_symbol.h>

#include <QApplication>
#include <QKeyEvent>

// The item pages against the demo service: what loading and live ticks ask
// for, the redraw from a cache with the plot settings bar's look, zoom and
// Escape, the value inspector, and the device page's chooser.
class TestItemPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs init() and cleanup() around each data row, not once per function, so the rows
    // of one test do not see each other's queue or cache.
    void init();
    void cleanup();
    // A slot ending in _data is not a test itself: Qt Test calls it first to get the rows for the
    // slot of the same name without the ending.
    void loadingAsksForWhatTheCacheLacks_data();
    void loadingAsksForWhatTheCacheLacks();
    void loadingTakesTheTimeBarWhenAnEndIsMissing();
    void loadingRefusesIncompleteTargets();
    void liveAsksForWhatFollowed_data();
    void liveAsksForWhatFollowed();
    void liveWithoutSelectionOnlyForDevices();
    void liveTicksWhileThePumpWaitsQueueOnePerSource();
    void combinedChannelsForwardByType();
    void unreadableLiveReplyKeepsLiveGoing_data();
    void unreadableLiveReplyKeepsLiveGoing();
    void droppedRequestsGiveBackCursorAndLiveTick_data();
    void droppedRequestsGiveBackCursorAndLiveTick();
    void changeNoticeAsksForTheSelectedItemOfItsKind();
    void redrawDrawsThePeriodFromTheCache();
    void redrawOfEmptyCacheShowsNothing();
    void missingValueShowsAnEmptyField();
    void redrawLooks_data();
    void redrawLooks();
    void autoscaleBoundsAndFixedRange();
    void refusedRedrawKeepsTheGraph();
    void zoomAndEscape();
    void zoomOfOneSecondOnlyClearsTheSelection();
    void zoomEndsLive();
    void otherKeysChangeNothing();
    void channelInspectorSetsCurrentTimeWithoutRedraw();
    void inspectorOnEmptyChannelShowsNothing_data();
    void inspectorOnEmptyChannelShowsNothing();
    void chooserEntries_data();
    void chooserEntries();
    void combinedDeviceChooser();
    void chooserWraps();
    void sameNamedChannelsGoByPosition();
    void emptyChooser();
    void selectedItemIsDrawnOnItsPage_data();
    void selectedItemIsDrawnOnItsPage();
    void reloadAsksForTheWholePeriod();
    void renderPages();

private:
    Device *climate();
    DeviceTransformation *transformation();
    // Depends on the limits read through the access object, so two calls agree only as long as
    // those limits stay the same.
    QDateTime middle() const;
    // Adds an entry for the device to the navigation bar without selecting it. The caller decides
    // whether to go through setSelected() or to call deviceSelected() directly.
    NavBarItem *deviceItem(int deviceId);

    // Owns the window, the service and the access object; the pointer below borrows from it and is
    // null until initTestCase() has started the demo.
    std::unique_ptr<DemoWindow> m_demo;
    MainWindowTestAccess *a = nullptr;
    // Keeps the records behind the added navigation items alive for the whole run, because
    // addDeviceItem() is handed plain pointers to them. Nothing is removed from this list between
    // tests.
    std::vector<std::unique_ptr<SetupDevice>> m_setupDevices;
};

namespace {
// Lets a data row hold a plain number of seconds: 12 * 3600 + 1800 counted from midnight is 12:30.
QDateTime at(QDateTime const &base, int seconds)
{
    return base.addSecs(seconds);
}

// Writes a time as the queued range strings do, with a plus sign between date and time and no
// fraction of a second, so expected strings can be built from a QDateTime.
QString text(QDateTime const &dateTime)
{
    return dateTime.toString(QStringLiteral("yyyy-MM-dd+hh:mm:ss"));
}

// Gives null when the curve holds no data or a series of another class, which is why the tests
// check the pointer before they rely on the series.
PlotData *dataOf(PlotCurve *curve)
{
    return dynamic_cast<PlotData *>(curve->data());
}

// Ids of the records the tests add themselves. They stay in the store for the whole run, so a new
// test needs ids of its own, as sameNamedChannelsGoByPosition() does with 9002 and 9205.
constexpr int meterTypeId = 9001;
constexpr int meterId = 9201;
constexpr int combinedId = 9202;
constexpr int oddId = 9203;
constexpr int bareId = 9204;
} // namespace

void TestItemPages::initTestCase()
{
    // Set before the window is created, so numbers are formatted with a decimal point and without
    // group separators whatever the machine's language is. The expected field texts depend on it.
    QLocale::setDefault(QLocale::c());
    m_demo = std::make_unique<DemoWindow>();
    // When this check fails the function returns at once and Qt Test runs none of the tests, so
    // they never meet the null access pointer.
    QVERIFY(m_demo->start());
    a = m_demo->access.get();
    // Tests count and read requests after an update, so this timer must not run in between. A test
    // that wants something sent calls pump() itself.
    a->requestTimer().stop();
    m_demo->window->resize(1280, 860);

    // A small organisation of our own next to the demo's.
    SettingsDialog *store = a->store();
    // The chooser tests rely on these two channels: the first has a unit and shows as "Temperature
    // (K)", the second has none and shows as "Humidity (-)".
    store->deviceTypes.add(meterTypeId, QStringLiteral("Meter"));
    store->channels.add(9101, QStringLiteral("Temperature"), 0, meterTypeId)->Unit = QStringLiteral("K");
    store->channels.add(9102, QStringLiteral("Humidity"), 0, meterTypeId);
    store->devices.add(meterId, meterTypeId);
    // Type 1 makes the device list combined channels, and type 2 on the next device is neither a
    // plain nor a combined one. The meter keeps the default type.
    store->devices.add(combinedId, meterTypeId)->Type = 1;
    store->devices.add(oddId, meterTypeId)->Type = 2;
    // No device type with this number is added here, so the device exists but brings no channels.
    // emptyChooser() and the untyped entry in combinedDeviceChooser() need exactly that.
    store->devices.add(bareId, 424242);
}

// Period, current time and plot settings are not reset here, so a test whose result depends on
// them sets them first, and a test that changes the autoscale or symbol setting puts it back.
void TestItemPages::init()
{
    // Clearing the queue also gives back the wait cursor held by its requests. The loop further
    // down removes only what is left over from elsewhere.
    a->queueClear();
    a->dataUpdateTimer().stop();
    a->dataLiveTimer().stop();
    a->live() = false;
    a->fromHistory().clear();
    a->tillHistory().clear();
    climate()->clearData();
    transformation()->channel(0)->clearData(QDateTime(), QDateTime());
    // Qt keeps override cursors on a stack and one restore takes off one entry, hence the loop
    // until none is left.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    // The item has to be deselected while the pointer still leads to it. The pointer is then
    // cleared, so that lookups which go by the selection find nothing.
    if (a->navBar()->m_selectedItem)
        a->navBar()->m_selectedItem->setSelected(false);
    a->navBar()->m_selectedItem = nullptr;
}

// A failed QVERIFY or QCOMPARE leaves the test function at once, but cleanup() still runs, so a
// wait cursor does not outlive a test that stopped halfway.
void TestItemPages::cleanup()
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

Device *TestItemPages::climate()
{
    return a->store()->devices.deviceWithId(DemoOrganisation::climateDeviceId);
}

// 401 is the transformation in the demo data whose output 0 stands for a derived channel
// throughout these tests.
DeviceTransformation *TestItemPages::transformation()
{
    return a->store()->deviceTransformations.deviceTransformationWithId(401);
}

// A time well inside the time bar's limits, on a whole hour.
QDateTime TestItemPages::middle() const
{
    QDateTime const minimum = a->minimum();
    QDateTime const maximum = a->maximum();
    // Half the span in whole seconds, then minutes and seconds are dropped. With limits 49 hours
    // apart that start at midnight, the half is 24 h 30 min, so 00:30 of the next day becomes
    // 00:00.
    QDateTime t = minimum.addSecs(minimum.secsTo(maximum) / 2);
    return QDateTime(t.date(), QTime(t.time().hour(), 0));
}

NavBarItem *TestItemPages::deviceItem(int deviceId)
{
    // The vector may move its unique_ptrs when it grows, but the records they own stay where they
    // are, so pointers handed out earlier remain valid. Asking twice for one device gives two
    // records with the same id and two items.
    m_setupDevices.push_back(std::make_unique<SetupDevice>(9500 + deviceId, a->currentSetupId(), deviceId,
                                                           QStringLiteral("Device %1").arg(deviceId)));
    // Items stay until the end: the item list keeps an entry per address.
    NavBarItem *item = a->devicesGroup()->addItem(QStringLiteral("Device %1").arg(deviceId), QPixmap());
    a->addDeviceItem(item, m_setupDevices.back().get());
    return item;
}

void TestItemPages::loadingAsksForWhatTheCacheLacks_data()
{
    // Chooses the branch of the test: true loads output 0 of the transformation, false loads the
    // climate device.
    QTest::addColumn<bool>("derived");
    QTest::addColumn<int>("wantedFrom");
    QTest::addColumn<int>("wantedTill");
    QTest::addColumn<QStringList>("expected");

    // The cache holds 10:00 to 12:00; offsets are seconds after 00:00.
    int const h = 3600;
    // The request starts at the end of the cache and not at the wanted 12:30, so no gap opens
    // between 12:00 and 12:30. For a device it also steps back 30 s: 12:00:00 becomes 11:59:30.
    QTest::newRow("device after the cache") << false << 12 * h + 1800 << 13 * h
                                            << QStringList{"&after=@11:59:30&till=@13:00:00"};
    // The same wanted range for a derived output starts exactly at the last cached stamp, without
    // the 30 s step back.
    QTest::newRow("derived after the cache") << true << 12 * h + 1800 << 13 * h
                                             << QStringList{"&after=@12:00:00&till=@13:00:00"};
    // The gap is closed on the early side as well: 08:00 to 09:00 is wanted, but the request runs
    // on to the first cached stamp at 10:00.
    QTest::newRow("before the cache") << false << 8 * h << 9 * h << QStringList{"&from=@08:00:00&before=@10:00:00"};
    // A range that sticks out on both sides gives two requests, and the list is compared in order:
    // the later part is queued first.
    QTest::newRow("around the cache")
        << false << 9 * h << 13 * h
        << QStringList{"&after=@11:59:30&till=@13:00:00", "&from=@09:00:00&before=@10:00:00"};
    // A range that lies wholly inside the cache is still asked for, with both ends just as they
    // were given.
    QTest::newRow("inside the cache") << true << 10 * h + 600 << 11 * h
                                      << QStringList{"&from=@10:10:00&till=@11:00:00"};
    // The wanted end equals the first cached stamp. This counts as lying before the cache, so the
    // end is written with "before" and not with "till".
    QTest::newRow("ending at the cache start") << true << 9 * h << 10 * h
                                               << QStringList{"&from=@09:00:00&before=@10:00:00"};
}

void TestItemPages::loadingAsksForWhatTheCacheLacks()
{
    QFETCH(bool, derived);
    QFETCH(int, wantedFrom);
    QFETCH(int, wantedTill);
    QFETCH(QStringList, expected);

    // Midnight of the day that middle() falls on; the cached stamps and the wanted ends are
    // counted from here.
    QDateTime const day(middle().date(), QTime(0, 0));
    QVector<QDateTime> const stamps = {at(day, 10 * 3600), at(day, 12 * 3600)};
    if (derived) {
        transformation()->channel(0)->addData(stamps, {1.0, 2.0});
        a->transformationUpdate(transformation(), transformation()->channel(0), at(day, wantedFrom),
                                at(day, wantedTill));
    } else {
        // A device takes one value series per channel, each as long as the list of stamps, so the
        // pair is repeated for the number of channel ids.
        climate()->addData(stamps, QVector<QVector<double>>(climate()->channelIds.size(), {1.0, 2.0}));
        // Started by hand so that the check after the call can see deviceUpdate() stop it. Without
        // this the timer would be inactive anyway, because init() stops it.
        a->dataUpdateTimer().start();
        a->deviceUpdate(climate(), at(day, wantedFrom), at(day, wantedTill));
        QVERIFY(!a->dataUpdateTimer().isActive());
    }
    QString const date = day.toString(QStringLiteral("yyyy-MM-dd+"));
    // The @ in a row stands for the day and the plus sign, so "@12:00:00" turns into a full time
    // in the form that text() writes.
    expected.replaceInStrings(QStringLiteral("@"), date);
    QCOMPARE(a->queuedRanges(), expected);
    // The queued requests hold the wait cursor; emptying the queue gives
    // back every share.
    QVERIFY(QApplication::overrideCursor());
    a->queueClear();
    QVERIFY(!QApplication::overrideCursor());
}

void TestItemPages::loadingTakesTheTimeBarWhenAnEndIsMissing()
{
    // Read from the widgets, as these are the values the update falls back to.
    QDateTime const from = a->ui().m_timeControlsFromDateTimeEdit->dateTime();
    QDateTime const till = a->ui().m_timeControlsTillDateTimeEdit->dateTime();
    // One missing end is enough to drop the other: the given middle() does not appear in the
    // expected string, which uses both ends of the time bar.
    a->deviceUpdate(climate(), middle(), QDateTime());
    QCOMPARE(a->queuedRanges(), QStringList{"&from=" + text(from) + "&till=" + text(till)});

    // Reload asks for the whole range however much is cached.
    a->queueClear();
    // The cache reaches 60 s beyond the bar on both sides, so the whole range counts as already
    // held when the next two calls are made.
    climate()->addData({from.addSecs(-60), till.addSecs(60)},
                       QVector<QVector<double>>(climate()->channelIds.size(), {1.0, 2.0}));
    a->deviceUpdate(climate(), QDateTime(), QDateTime(), true);
    QCOMPARE(a->queuedRanges(), QStringList{"&from=" + text(from) + "&till=" + text(till)});
    a->queueClear();
    // Without the reload flag the string is the same here, because a range inside the cache is
    // asked for as it stands.
    a->deviceUpdate(climate(), QDateTime(), QDateTime(), false);
    QCOMPARE(a->queuedRanges(), QStringList{"&from=" + text(from) + "&till=" + text(till)});
}

// Each refused call must leave before it changes anything: nothing is queued, the delayed load
// stays pending and no wait cursor appears.
void TestItemPages::loadingRefusesIncompleteTargets()
{
    // Built on the stack and never added to the store; only its output lookup is used below.
    DeviceTransformationEquation foreign(9401, meterId, 3, 0);
    SetupModel *model = a->store()->setupModels.setupModel(0);
    a->dataUpdateTimer().start();
    // Nothing selected: every argument-less lookup finds nothing.
    a->deviceUpdate(nullptr, QDateTime(), QDateTime());
    a->transformationUpdate(transformation(), nullptr, QDateTime(), QDateTime());
    a->transformationUpdate(transformation(), foreign.channel(0), QDateTime(), QDateTime());
    a->simulationUpdate(model, QString(), 1, QDateTime(), QDateTime());
    a->simulationUpdate(model, QStringLiteral("parameter"), -1, QDateTime(), QDateTime());
    QCOMPARE(a->queued(), 0);
    // A successful deviceUpdate() stops this timer, so finding it still running shows that the
    // refusals came before that step.
    QVERIFY(a->dataUpdateTimer().isActive());
    QVERIFY(!QApplication::overrideCursor());

    // A type word the model does not know counts as an empty cache.
    if (model) {
        a->simulationUpdate(model, QStringLiteral("state"), 1, middle(), middle().addSecs(3600));
        QCOMPARE(a->queuedRanges(),
                 QStringList{"&from=" + text(middle()) + "&till=" + text(middle().addSecs(3600))});
    }
}

void TestItemPages::liveAsksForWhatFollowed_data()
{
    QTest::addColumn<bool>("derived");
    QTest::addColumn<bool>("cached");
    QTest::addColumn<QString>("expected");
    // Live requests are open at the far end, so no expected string has a "till". The device row
    // steps back 30 s from its last stamp, 12:00:00 to 11:59:30; the derived row does not.
    QTest::newRow("device re-reads 30 s") << false << true << "&after=@11:59:30";
    QTest::newRow("derived channel from its end") << true << true << "&after=@12:00:00";
    // With nothing cached there is no last stamp to continue from. The % is replaced by the
    // complete start time of the time bar, whereas @ stands only for the day.
    QTest::newRow("empty device from the time bar's start") << false << false << "&from=%";
}

void TestItemPages::liveAsksForWhatFollowed()
{
    QFETCH(bool, derived);
    QFETCH(bool, cached);
    QFETCH(QString, expected);

    QDateTime const day(middle().date(), QTime(0, 0));
    QVector<QDateTime> const stamps = {at(day, 10 * 3600), at(day, 12 * 3600)};
    // A live call with targets still needs a selection, except the device's.
    NavBarItem *item = deviceItem(meterId);
    item->setSelected(true);
    // Selecting an item can queue a load of its own. It is thrown away here so that the list
    // compared below holds only the live request.
    a->queueClear();
    // Started so that the check below can see the live call stop it: while a live request is under
    // way no further tick is due.
    a->dataLiveTimer().start();
    if (derived) {
        if (cached)
            transformation()->channel(0)->addData(stamps, {1.0, 2.0});
        a->transformationLiveUpdate(transformation(), transformation()->channel(0));
    } else {
        if (cached)
            climate()->addData(stamps, QVector<QVector<double>>(climate()->channelIds.size(), {1.0, 2.0}));
        a->deviceLiveUpdate(climate());
    }
    expected.replace(QStringLiteral("@"), day.toString(QStringLiteral("yyyy-MM-dd+")));
    expected.replace(QStringLiteral("%"), text(a->ui().m_timeControlsFromDateTimeEdit->dateTime()));
    QCOMPARE(a->queuedRanges(), QStringList{expected});
    QVERIFY(!a->dataLiveTimer().isActive());
    // Live requests run in the background of the user's work and take no wait cursor, unlike the
    // loading requests tested above.
    QVERIFY(!QApplication::overrideCursor());
    a->navBar()->m_selectedItem = nullptr;
}

// The order of the calls matters. The first two must be refused and leave the timer running; only
// then does the device call, which needs no selection, queue its request and stop the timer.
void TestItemPages::liveWithoutSelectionOnlyForDevices()
{
    a->dataLiveTimer().start();
    a->transformationLiveUpdate(transformation(), transformation()->channel(0));
    a->objectiveLiveUpdate(a->store()->setupModels.setupModel(0));
    QCOMPARE(a->queued(), 0);
    QVERIFY(a->dataLiveTimer().isActive());
    a->deviceLiveUpdate(climate());
    QCOMPARE(a->queued(), 1);
    QVERIFY(!a->dataLiveTimer().isActive());
}

// The pump is held (as an export holds it) while chunks merge and ticks
// come: each source has one live request waiting, not one per tick.
void TestItemPages::liveTicksWhileThePumpWaitsQueueOnePerSource()
{
    NavBarItem *output = nullptr;
    // Each entry pairs a list name with its items. The first item of a non-empty list of that name
    // is taken, and the check after the loop fails if the demo has none.
    for (auto const &list : a->navBarItemLists())
        if (list.first == QLatin1String("transformationChannel") && !list.second.isEmpty())
            output = list.second.first();
    QVERIFY(output);
    output->setSelected(true);
    a->live() = true;
    // Comes after the selection, which may have queued a load that would spoil the count.
    a->queueClear();
    QDateTime const day(middle().date(), QTime(0, 0));
    // Each round moves the end of both caches on by 60 s, so the range asked for differs from
    // round to round. Six calls leave two requests, which shows that a waiting request is
    // recognised by its source and not by its range string.
    for (int tick = 0; tick < 3; ++tick) {
        climate()->addData({at(day, tick * 60)}, QVector<QVector<double>>(climate()->channelIds.size(), {1.0}));
        transformation()->channel(0)->addData({at(day, tick * 60)}, {1.0});
        a->deviceLiveUpdate(climate());
        a->transformationLiveUpdate(transformation(), transformation()->channel(0));
    }
    QCOMPARE(a->queued(), 2);
    a->live() = false;
    output->setSelected(false);
    a->navBar()->m_selectedItem = nullptr;
}

void TestItemPages::combinedChannelsForwardByType()
{
    // These four live on the stack and are passed straight to the update, so the store never sees
    // them.
    CombinedDeviceChannel raw(9601);
    raw.ChannelType = 0;
    raw.DeviceId = DemoOrganisation::climateDeviceId;
    raw.DeviceChannelId = 2;
    CombinedDeviceChannel derived(9602);
    derived.ChannelType = 1;
    derived.DeviceTransformationId = 401;
    derived.DeviceTransformationChannelId = 0;
    CombinedDeviceChannel missing(9603);
    missing.ChannelType = 1;
    missing.DeviceTransformationId = 999999;
    CombinedDeviceChannel other(9604);
    other.ChannelType = 2;
    other.DeviceId = DemoOrganisation::climateDeviceId;

    // Three ways to end up without a target: a channel type that is neither 0 nor 1, a
    // transformation id that leads nowhere, and no channel at all. None may queue anything.
    a->combinedDeviceUpdate(&other);
    a->combinedDeviceUpdate(&missing);
    a->combinedDeviceUpdate(nullptr);
    QCOMPARE(a->queued(), 0);
    // A raw channel loads its whole device, a derived one its output.
    a->combinedDeviceUpdate(&raw);
    QCOMPARE(a->queued(), 1);
    QCOMPARE(a->first()->device, climate());
    a->queueClear();
    // For type 1 the transformation fields count; the request then names the transformation and
    // its output number instead of a device.
    a->combinedDeviceUpdate(&derived);
    QCOMPARE(a->queued(), 1);
    QCOMPARE(a->first()->deviceTransformation, transformation());
    QCOMPARE(a->first()->channelId, 0);
}

void TestItemPages::droppedRequestsGiveBackCursorAndLiveTick_data()
{
    QTest::addColumn<bool>("liveRequest");
    QTest::addColumn<bool>("liveOn");
    QTest::addColumn<bool>("tickExpected");
    // A live request stops the live timer when it is queued, so if it is dropped the timer has to
    // be started again or live mode would stand still. That applies only to a live request, and
    // only while live is still on.
    QTest::newRow("loading request") << false << true << false;
    QTest::newRow("live request, live on") << true << true << true;
    QTest::newRow("live request, live off") << true << false << false;
}

void TestItemPages::droppedRequestsGiveBackCursorAndLiveTick()
{
    QFETCH(bool, liveRequest);
    QFETCH(bool, liveOn);
    QFETCH(bool, tickExpected);

    if (liveRequest)
        a->deviceLiveUpdate(climate());
    else
        a->deviceUpdate(climate(), middle(), middle().addSecs(3600));
    QCOMPARE(a->queued(), 1);
    // Only the loading request takes a wait cursor, so its presence is the opposite of the row's
    // flag.
    QCOMPARE(QApplication::overrideCursor() != nullptr, !liveRequest);
    a->live() = liveOn;
    // Stopped once more so that an active timer at the end can only come from the drop inside
    // pump().
    a->dataLiveTimer().stop();
    // Five sends without an answer, then the pump drops it.
    a->first()->attempts = 5;
    a->pump();
    QCOMPARE(a->queued(), 0);
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(a->dataLiveTimer().isActive(), tickExpected);
    a->live() = false;
}

void TestItemPages::unreadableLiveReplyKeepsLiveGoing_data()
{
    QTest::addColumn<int>("fault");
    // The kind is stored as int and converted back in the test, since a data column needs a type
    // known to Qt's meta-type system.
    QTest::newRow("cut reply") << int(FakeFault::Truncate);
    QTest::newRow("server error") << int(FakeFault::ServerError);
}

void TestItemPages::unreadableLiveReplyKeepsLiveGoing()
{
    QFETCH(int, fault);
    // The pattern matches the device requests of the demo service, whichever device is asked for.
    m_demo->service.setFault(QStringLiteral("/v1/demo/Device/.*"), FakeFault{FakeFault::Kind(fault), 0, -1});
    a->live() = true;
    a->deviceLiveUpdate(climate());
    QVERIFY(!a->dataLiveTimer().isActive());
    a->pump();
    // pump() only sends; the reply arrives through the event loop, which qWaitFor() keeps running
    // for up to 10 s. The attempt count can reach 1 while the request is still under way, so the
    // second condition waits for the reply to be dealt with.
    QVERIFY(QTest::qWaitFor([this] { return a->attemptsOfFirst() == 1 && !a->firstInFlight(); }, 10000));
    // The tick was stopped when the request was queued; it must run again even though the reply
    // could not be used.
    QVERIFY(a->dataLiveTimer().isActive());
    // A failed reply keeps its entry for the resend rule.
    QCOMPARE(a->queued(), 1);
    a->queueClear();
    // init() does not touch the service, so the fault has to be taken away here or it would hit
    // later requests.
    m_demo->service.clearFaults();
    a->live() = false;
    a->dataLiveTimer().stop();
}

void TestItemPages::changeNoticeAsksForTheSelectedItemOfItsKind()
{
    // The notice carries no values, only the span that changed. It names transformation 401 and
    // output 0.
    QByteArray const notice =
        "<DeviceTransformationChannelValues DeviceTransformationId=\"401\" DeviceTransformationChannelId=\"0\""
        " GetDateTime=\"2026-02-28 12:00:00\" UpdatedStartDateTime=\"2026-02-27 00:00:00\""
        " UpdatedStopDateTime=\"2026-02-28 00:00:00\"></DeviceTransformationChannelValues>";
    // Nothing selected: the notice clears the span and asks for nothing.
    QVERIFY(a->read(notice));
    QCOMPARE(a->queued(), 0);

    NavBarItem *output = nullptr;
    for (auto const &list : a->navBarItemLists())
        if (list.first == QLatin1String("transformationChannel") && !list.second.isEmpty())
            output = list.second.first();
    QVERIFY(output);
    output->setSelected(true);
    // The load queued by the selection has to go first, so that the single request counted below
    // is the one caused by the notice.
    a->queueClear();
    QVERIFY(a->read(notice));
    QCOMPARE(a->queued(), 1);
    QVERIFY(a->first()->deviceTransformation);
    // Which form appears depends on whether the cache still holds a stamp to continue from; both
    // are accepted. In either case the request must have no upper end.
    QVERIFY(a->first()->rangeString.startsWith(QLatin1String("&after="))
            || a->first()->rangeString.startsWith(QLatin1String("&from=")));
    QVERIFY(!a->first()->rangeString.contains(QLatin1String("&till=")));

    // A value chunk without the updated span asks for nothing more.
    a->queueClear();
    QVERIFY(a->read("<DeviceTransformationChannelValues DeviceTransformationId=\"401\""
                    " DeviceTransformationChannelId=\"0\" GetDateTime=\"2026-02-28 12:00:00\">"
                    "</DeviceTransformationChannelValues>"));
    QCOMPARE(a->queued(), 0);
    output->setSelected(false);
    a->navBar()->m_selectedItem = nullptr;
}

void TestItemPages::redrawDrawsThePeriodFromTheCache()
{
    // The period is one hour long with the current time in its middle.
    QDateTime const from = middle();
    a->from() = from;
    a->till() = from.addSecs(3600);
    a->current() = from.addSecs(1800);
    QVector<QDateTime> stamps;
    QVector<QVector<double>> values(climate()->channelIds.size());
    // Seventeen samples, 300 s apart, whose value equals their index. 0 to 12 fall inside the
    // hour, -1 and 13 are the direct neighbours, and -2 and 14 lie further out and must not reach
    // the curve.
    for (int i = -2; i <= 14; ++i) {
        stamps << from.addSecs(i * 300);
        for (auto &v : values)
            v << double(i);
    }
    climate()->addData(stamps, values);
    Channel *temperature = a->store()->channels.channelWithId(DemoOrganisation::temperatureChannelId);
    QVERIFY(temperature);
    a->graphUpdate(a->channelPlot(), a->channelPlotCurve(), climate(), temperature);

    PlotData *data = dataOf(a->channelPlotCurve());
    QVERIFY(data);
    // The period's 13 samples and one neighbour each side.
    QCOMPARE(data->xDataUnfiltered().size(), 15);
    // The first drawn sample is index -1, 300 s before the period. The neighbours let the line run
    // to both edges of the plot.
    QCOMPARE(data->xDataUnfiltered().first(), double(from.addSecs(-300).toSecsSinceEpoch()));
    QCOMPARE(data->pixelsPerBucket(), 0.5);
    // The axis shows exactly the period, although the curve holds samples on both sides of it.
    QwtScaleDiv const &x = a->channelPlot()->m_plot->axisScaleDiv(QwtPlot::xBottom);
    QCOMPARE(x.lowerBound(), double(from.toSecsSinceEpoch()));
    QCOMPARE(x.upperBound(), double(from.addSecs(3600).toSecsSinceEpoch()));
    QCOMPARE(a->channelPlot()->m_plot->m_marker->xValue(), double(from.addSecs(1800).toSecsSinceEpoch()));
    // 30 minutes in is the sixth sample: value 6, in every value field.
    QCOMPARE(a->ui().m_deviceChannelValueLineEdit->text(), QStringLiteral("6"));
    QCOMPARE(a->ui().m_deviceValueLineEdit->text(), QStringLiteral("6"));
    QCOMPARE(a->ui().m_gatewayValueLineEdit->text(), QStringLiteral("6"));

    // A current time before the period is held at its start: the line and
    // the field read the first sample of the period, not the neighbour.
    a->current() = from.addSecs(-3600);
    a->graphUpdate(a->channelPlot(), a->channelPlotCurve(), climate(), temperature);
    // The held time is written back to the window's state, not just used for drawing.
    QCOMPARE(a->current(), from);
    QCOMPARE(a->channelPlot()->m_plot->m_marker->xValue(), double(from.toSecsSinceEpoch()));
    // Index 0 sits on the start of the period and has the value 0; the neighbour before it would
    // have given -1.
    QCOMPARE(a->ui().m_deviceChannelValueLineEdit->text(), QStringLiteral("0"));
}

// An empty cache is no reading of zero: the fields are empty, and the left
// axis does not keep the range of the item drawn before.
void TestItemPages::redrawOfEmptyCacheShowsNothing()
{
    QDateTime const from = middle();
    a->from() = from;
    a->till() = from.addSecs(3600);
    a->current() = from.addSecs(1800);
    // With autoscale off the axis would keep a fixed range and the check on the left axis would
    // say nothing about the data.
    a->ui().m_plotSettingsYAxisAutoscaleCheckBox->setChecked(true);
    Channel *temperature = a->store()->channels.channelWithId(DemoOrganisation::temperatureChannelId);
    // First an item whose values lie far from any default range.
    QVector<QVector<double>> values(climate()->channelIds.size(), QVector<double>{5000.0, 5010.0});
    climate()->addData({from, from.addSecs(3600)}, values);
    a->graphUpdate(a->channelPlot(), a->channelPlotCurve(), climate(), temperature);
    // Confirms the first half of the test: the axis really moved up to the values around 5000
    // before the cache is emptied.
    QVERIFY(a->channelPlot()->m_plot->axisScaleDiv(QwtPlot::yLeft).lowerBound() >= 4000.0);
    climate()->clearData();

    a->graphUpdate(a->channelPlot(), a->channelPlotCurve(), climate(), temperature);
    // An empty cache still gives the curve a data object, only one of size 0, so the size can be
    // read without a null check.
    QVERIFY(dataOf(a->channelPlotCurve()));
    QCOMPARE(int(dataOf(a->channelPlotCurve())->size()), 0);
    QCOMPARE(dataOf(a->channelPlotCurve())->pixelsPerBucket(), 0.0);
    for (QLineEdit *field : {a->ui().m_deviceValueLineEdit, a->ui().m_deviceChannelValueLineEdit,
                             a->ui().m_gatewayValueLineEdit})
        QCOMPARE(field->text(), QString());
    QwtScaleDiv const &x = a->channelPlot()->m_plot->axisScaleDiv(QwtPlot::xBottom);
    QCOMPARE(x.lowerBound(), double(middle().toSecsSinceEpoch()));
    QwtScaleDiv const &y = a->channelPlot()->m_plot->axisScaleDiv(QwtPlot::yLeft);
    // 4000 lies well below the 5000 to 5010 drawn before, so an upper end under it shows that the
    // old range was dropped. The exact range for an empty plot is left open.
    QVERIFY2(y.upperBound() < 4000.0, qPrintable(QString::number(y.upperBound())));
}

// A stamp at which the channel had no value: the field stays empty, it never
// reads "nan".
void TestItemPages::missingValueShowsAnEmptyField()
{
    QDateTime const from = middle();
    a->from() = from;
    a->till() = from.addSecs(3600);
    a->current() = from.addSecs(1800);
    // The message gives one stamp and a value for channel 2 alone. Drawing the temperature channel
    // at that very stamp therefore finds a time but no number.
    QVERIFY(a->read("<R><DeviceMeasurements Id=\"101\"><DeviceMeasurement DateTime=\""
                    + from.addSecs(1800).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8()
                    + "\"><DeviceChannelValue Id=\"2\" Value=\"60\"/></DeviceMeasurement></DeviceMeasurements></R>"));
    Channel *temperature = a->store()->channels.channelWithId(DemoOrganisation::temperatureChannelId);
    a->graphUpdate(a->channelPlot(), a->channelPlotCurve(), climate(), temperature);
    QCOMPARE(a->ui().m_deviceChannelValueLineEdit->text(), QString());
    QVERIFY(!a->ui().m_deviceChannelValueLineEdit->text().contains(QLatin1String("nan")));
}

void TestItemPages::redrawLooks_data()
{
    QTest::addColumn<int>("lineWidth");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<bool>("grid");
    QTest::addColumn<bool>("antialias");
    QTest::addColumn<int>("penStyle");
    QTest::addColumn<int>("symbolStyle"); // -2: no symbol object

    // Symbol type "None" leaves the curve without a symbol object at all, which the value -2
    // stands for in the last column.
    QTest::newRow("line, no symbol") << 2 << "None" << true << true << int(Qt::SolidLine) << -2;
    // Width 0 has to become "no pen". Passed on to QPen as it is, 0 would mean a cosmetic line one
    // pixel wide.
    QTest::newRow("circles only") << 0 << "Circle" << false << false << int(Qt::NoPen) << int(QwtSymbol::Ellipse);
    // The words in the chooser and the names in Qwt differ: Qwt calls the upright plus shape Cross
    // and the diagonal one XCross.
    QTest::newRow("plus is a cross") << 1 << "Plus" << true << false << int(Qt::SolidLine) << int(QwtSymbol::Cross);
    QTest::newRow("cross is an x") << 1 << "Cross" << true << true << int(Qt::SolidLine) << int(QwtSymbol::XCross);
    QTest::newRow("star 2") << 1 << "Star 2" << false << true << int(Qt::SolidLine) << int(QwtSymbol::Star2);
}

void TestItemPages::redrawLooks()
{
    QFETCH(int, lineWidth);
    QFETCH(QString, symbol);
    QFETCH(bool, grid);
    QFETCH(bool, antialias);
    QFETCH(int, penStyle);
    QFETCH(int, symbolStyle);

    Ui::MainWindow &ui = a->ui();
    {
        // Blocks the signals of the two spin boxes only until the end of this block, so setting
        // them does not start any handler. The widgets set afterwards send their signals as usual.
        QSignalBlocker b1(ui.m_plotSettingsLineWidthSpinBox), b2(ui.m_plotSettingsSymbolSizeSpinBox);
        ui.m_plotSettingsLineWidthSpinBox->setValue(lineWidth);
        ui.m_plotSettingsSymbolSizeSpinBox->setValue(7);
    }
    ui.m_plotSettingsSymbolTypeComboBox->setCurrentText(symbol);
    ui.m_plotSettingsGridCheckBox->setChecked(grid);
    ui.m_plotSettingsAntiAliasCheckBox->setChecked(antialias);
    // The colour is written straight into the selector, and the redraw below has to pick it up
    // from there.
    a->lineColorSelector()->color = QColor(QStringLiteral("#112233"));
    a->symbolColorSelector()->color = QColor(QStringLiteral("#445566"));
    a->from() = middle();
    a->till() = middle().addSecs(3600);
    Channel *temperature = a->store()->channels.channelWithId(DemoOrganisation::temperatureChannelId);
    // init() left the device cache empty and nothing is added here, so pen, symbol and grid must
    // be applied even when there are no samples to draw.
    a->graphUpdate(a->channelPlot(), a->channelPlotCurve(), climate(), temperature);

    PlotCurve *curve = a->channelPlotCurve();
    QCOMPARE(int(curve->pen().style()), penStyle);
    // Without a line the width and colour of the pen have no visible effect, so they are compared
    // only for rows that draw one.
    if (penStyle != Qt::NoPen) {
        QCOMPARE(curve->pen().width(), lineWidth);
        QCOMPARE(curve->pen().color(), QColor(QStringLiteral("#112233")));
        QCOMPARE(curve->pen().capStyle(), Qt::SquareCap);
        QCOMPARE(curve->pen().joinStyle(), Qt::BevelJoin);
    }
    if (symbolStyle == -2) {
        QVERIFY(!curve->symbol());
    } else {
        QVERIFY(curve->symbol());
        QCOMPARE(int(curve->symbol()->style()), symbolStyle);
        QCOMPARE(curve->symbol()->size(), QSize(7, 7));
        QCOMPARE(curve->symbol()->brush().color(), QColor(QStringLiteral("#445566")));
        QCOMPARE(curve->symbol()->pen().color(), QColor(QStringLiteral("#445566")));
    }
    QCOMPARE(a->channelPlot()->m_plot->m_grid->xEnabled(), grid);
    QCOMPARE(a->channelPlot()->m_plot->m_grid->yEnabled(), grid);
    QCOMPARE(curve->testRenderHint(QwtPlotItem::RenderAntialiased), antialias);
}

void TestItemPages::autoscaleBoundsAndFixedRange()
{
    Ui::MainWindow &ui = a->ui();
    QDateTime const from = middle();
    a->from() = from;
    a->till() = from.addSecs(3600);
    // The extremes sit at both ends of the period, 12.3456789 and 30.5, so the fitted axis has to
    // span at least these two.
    climate()->addData({from, from.addSecs(1800), from.addSecs(3600)},
                       QVector<QVector<double>>(climate()->channelIds.size(), {12.3456789, 20.0, 30.5}));
    Channel *temperature = a->store()->channels.channelWithId(DemoOrganisation::temperatureChannelId);
    ui.m_plotSettingsYAxisAutoscaleCheckBox->setChecked(true);
    a->graphUpdate(a->channelPlot(), a->channelPlotCurve(), climate(), temperature);
    QwtScaleDiv const &left = a->channelPlot()->m_plot->axisScaleDiv(QwtPlot::yLeft);
    // The fields show the bounds of the axis and not the extremes of the data, written with six
    // significant digits.
    QCOMPARE(ui.m_plotSettingsYAxisAutoscaleMinimumLineEdit->text(), QString::number(left.lowerBound(), 'g', 6));
    QCOMPARE(ui.m_plotSettingsYAxisAutoscaleMaximumLineEdit->text(), QString::number(left.upperBound(), 'g', 6));
    QVERIFY(left.lowerBound() <= 12.3456789 && left.upperBound() >= 30.5);

    // Autoscale off keeps the shown range; a text that is no number is 0.
    ui.m_plotSettingsYAxisAutoscaleCheckBox->setChecked(false);
    // Set after autoscale is turned off, since a redraw with autoscale on writes its own bounds
    // into both fields.
    ui.m_plotSettingsYAxisAutoscaleMinimumLineEdit->setText(QStringLiteral("abc"));
    ui.m_plotSettingsYAxisAutoscaleMaximumLineEdit->setText(QStringLiteral("50"));
    a->graphUpdate(a->channelPlot(), a->channelPlotCurve(), climate(), temperature);
    QwtScaleDiv const &fixed = a->channelPlot()->m_plot->axisScaleDiv(QwtPlot::yLeft);
    QCOMPARE(fixed.lowerBound(), 0.0);
    QCOMPARE(fixed.upperBound(), 50.0);
    // The text is read as 0 for the axis but left as typed; with autoscale off a redraw does not
    // rewrite the fields.
    QCOMPARE(ui.m_plotSettingsYAxisAutoscaleMinimumLineEdit->text(), QStringLiteral("abc"));
    // init() does not restore this box, so it is switched back on for the tests that follow.
    ui.m_plotSettingsYAxisAutoscaleCheckBox->setChecked(true);
}

void TestItemPages::refusedRedrawKeepsTheGraph()
{
    QDateTime const from = middle();
    a->from() = from;
    a->till() = from.addSecs(3600);
    climate()->addData({from, from.addSecs(3600)}, QVector<QVector<double>>(climate()->channelIds.size(), {4.0, 5.0}));
    Channel *temperature = a->store()->channels.channelWithId(DemoOrganisation::temperatureChannelId);
    a->graphUpdate(a->channelPlot(), a->channelPlotCurve(), climate(), temperature);
    // Remembering the address is enough: a redraw gives the curve a new data object, so the same
    // address afterwards means that the curve was left alone.
    PlotData *before = dataOf(a->channelPlotCurve());
    QString const value = a->ui().m_deviceChannelValueLineEdit->text();

    SetupModel *model = a->store()->setupModels.setupModel(0);
    // Four incomplete targets in a row: an id that does not exist, a type word with a capital
    // letter, no channel, and no curve. The graph and the value field must come through all of
    // them unchanged.
    a->graphUpdateSimulation(a->channelPlot(), a->channelPlotCurve(), model, QStringLiteral("parameter"), 987654);
    a->graphUpdateSimulation(a->channelPlot(), a->channelPlotCurve(), model, QStringLiteral("Parameter"), 1);
    a->graphUpdate(a->channelPlot(), a->channelPlotCurve(), climate(), nullptr);
    a->graphUpdate(a->channelPlot(), nullptr, climate(), temperature);
    QCOMPARE(dataOf(a->channelPlotCurve()), before);
    QCOMPARE(a->ui().m_deviceChannelValueLineEdit->text(), value);
}

void TestItemPages::zoomAndEscape()
{
    QDateTime const start = middle();
    a->from() = start;
    a->till() = start.addSecs(4 * 3600);
    Channel *temperature = a->store()->channels.channelWithId(DemoOrganisation::temperatureChannelId);
    a->graphUpdate(a->channelPlot(), a->channelPlotCurve(), climate(), temperature);
    Plot *plot = a->channelPlot()->m_plot;
    PlotSelector *selector = plot->m_selector;

    // Marks a stretch on the plot and zooms to it. The start gets 0.75 s added, so rounding would
    // move it on by one second, while cutting gives back the exact stamp that the checks compare.
    auto mark = [&](QDateTime const &from, QDateTime const &till) {
        // Fractions of a second are cut toward zero.
        selector->m_area->setXInterval(double(from.toSecsSinceEpoch()) + 0.75, double(till.toSecsSinceEpoch()) + 0.5);
        a->regionZoom(plot, selector);
    };
    // Each stretch lies inside the one before, as when a user zooms in step by step.
    QVector<QPair<QDateTime, QDateTime>> const zooms = {{start.addSecs(600), start.addSecs(3 * 3600)},
                                                        {start.addSecs(1200), start.addSecs(2 * 3600)},
                                                        {start.addSecs(1800), start.addSecs(3600)}};
    for (auto const &zoom : zooms) {
        mark(zoom.first, zoom.second);
        QCOMPARE(a->from(), zoom.first);
        QCOMPARE(a->till(), zoom.second);
    }
    // Every zoom saves the period it replaces: after three of them the history holds the starting
    // period and the first two stretches, not the third.
    QCOMPARE(a->fromHistory().size(), 3);
    // A zoom redraws at once and leaves the loading of the new period to this timer.
    QVERIFY(a->dataUpdateTimer().isActive());

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    a->graphKey(&escape);
    // The last saved period comes back first, so one Escape leads from the third stretch to the
    // second.
    QCOMPARE(a->from(), zooms.at(1).first);
    QCOMPARE(a->till(), zooms.at(1).second);
    a->graphKey(&escape);
    a->graphKey(&escape);
    QCOMPARE(a->from(), start);
    QCOMPARE(a->till(), start.addSecs(4 * 3600));
    QVERIFY(a->fromHistory().isEmpty());
    // The history is empty by now, and one more Escape must leave the full period standing.
    a->graphKey(&escape);
    QCOMPARE(a->from(), start);
    QCOMPARE(a->till(), start.addSecs(4 * 3600));
}

void TestItemPages::zoomOfOneSecondOnlyClearsTheSelection()
{
    QDateTime const start = middle();
    a->from() = start;
    a->till() = start.addSecs(3600);
    Channel *temperature = a->store()->channels.channelWithId(DemoOrganisation::temperatureChannelId);
    a->graphUpdate(a->channelPlot(), a->channelPlotCurve(), climate(), temperature);
    Plot *plot = a->channelPlot()->m_plot;
    double const x = double(start.addSecs(60).toSecsSinceEpoch());
    // 60.1 s and 60.9 s after the start both become 60 when the fraction is cut, so nothing is
    // left to zoom to and the period must stay.
    plot->m_selector->m_area->setXInterval(x + 0.1, x + 0.9);
    // Shown by hand, because the last check can only prove the hiding if the area was visible
    // before.
    plot->m_selector->m_area->setVisible(true);
    a->regionZoom(plot, plot->m_selector);
    QCOMPARE(a->from(), start);
    QCOMPARE(a->till(), start.addSecs(3600));
    QVERIFY(a->fromHistory().isEmpty());
    QVERIFY(!plot->m_selector->m_area->isVisible());
}

void TestItemPages::zoomEndsLive()
{
    QDateTime const start = middle();
    a->from() = start;
    a->till() = start.addSecs(3600);
    a->live() = true;
    Channel *temperature = a->store()->channels.channelWithId(DemoOrganisation::temperatureChannelId);
    a->graphUpdate(a->channelPlot(), a->channelPlotCurve(), climate(), temperature);
    Plot *plot = a->channelPlot()->m_plot;
    plot->m_selector->m_area->setXInterval(double(start.addSecs(600).toSecsSinceEpoch()),
                                           double(start.addSecs(1200).toSecsSinceEpoch()));
    a->regionZoom(plot, plot->m_selector);
    QVERIFY(!a->live());
    // init() left the timer stopped, so this shows that the zoom does not start it again.
    QVERIFY(!a->dataLiveTimer().isActive());
    QCOMPARE(a->from(), start.addSecs(600));
}

void TestItemPages::otherKeysChangeNothing()
{
    QDateTime const start = middle();
    a->from() = start;
    a->till() = start.addSecs(3600);
    // One saved period is put in place so that a key mistaken for Escape would show: the start
    // would jump back an hour and the history would be empty.
    a->fromHistory() << start.addSecs(-3600);
    a->tillHistory() << start.addSecs(7200);
    for (int key : {int(Qt::Key_Backspace), int(Qt::Key_Left), int(Qt::Key_A)}) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        a->graphKey(&event);
    }
    QCOMPARE(a->from(), start);
    QCOMPARE(a->fromHistory().size(), 1);
}

void TestItemPages::channelInspectorSetsCurrentTimeWithoutRedraw()
{
    QDateTime const from = middle();
    a->from() = from;
    a->till() = from.addSecs(3600);
    a->current() = from;
    // The value climbs from 0 to 60 within the hour, so any time between the two samples has its
    // own value: after 900 of 3600 s it is 15.
    climate()->addData({from, from.addSecs(3600)}, QVector<QVector<double>>(climate()->channelIds.size(), {0.0, 60.0}));
    Channel *temperature = a->store()->channels.channelWithId(DemoOrganisation::temperatureChannelId);
    a->graphUpdate(a->channelPlot(), a->channelPlotCurve(), climate(), temperature);
    PlotData *drawn = dataOf(a->channelPlotCurve());
    // A marker text: the channel page's marker may write to its own field only, and this one
    // belongs to the device page.
    a->ui().m_deviceValueLineEdit->setText(QStringLiteral("kept"));

    // The 0.6 s are cut off, so the current time becomes 900 s after the start and not 901.
    a->channelPlot()->m_plot->m_marker->setXValue(double(from.addSecs(900).toSecsSinceEpoch()) + 0.6);
    a->channelInspectorMoved();
    QCOMPARE(a->ui().m_deviceChannelValueLineEdit->text(), QStringLiteral("15"));
    QCOMPARE(a->current(), from.addSecs(900));
    QCOMPARE(a->ui().m_timeControlsCurrentDateTimeEdit->dateTime(), from.addSecs(900));
    // The slider counts seconds from the start of the period, hence 900.
    QCOMPARE(a->ui().m_timeControlsCurrentSlider->value(), 900);
    // The same data object is still in the curve, so moving the marker did not redraw it.
    QCOMPARE(dataOf(a->channelPlotCurve()), drawn);
    QCOMPARE(a->ui().m_deviceValueLineEdit->text(), QStringLiteral("kept"));

    // The device page's marker needs a device or output behind the selection.
    a->devicePlot()->m_plot->m_marker->setXValue(double(from.addSecs(300).toSecsSinceEpoch()));
    a->deviceInspectorMoved();
    QCOMPARE(a->ui().m_deviceValueLineEdit->text(), QStringLiteral("kept"));
    QCOMPARE(a->current(), from.addSecs(900));
}

void TestItemPages::inspectorOnEmptyChannelShowsNothing_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("channel page") << 0;
    QTest::newRow("device page") << 1;
}

// A channel without values in the period has no value at the marker: the
// field stays empty when the marker is dragged, as after a redraw.
void TestItemPages::inspectorOnEmptyChannelShowsNothing()
{
    QFETCH(int, page);
    QDateTime const from = middle();
    a->from() = from;
    a->till() = from.addSecs(3600);
    a->current() = from.addSecs(1800);
    // The device page's marker needs a device with a chosen channel behind
    // the selection.
    NavBarItem *item = deviceItem(DemoOrganisation::climateDeviceId);
    // The lookup behind the device page goes by the selected item; deviceSelected() below then
    // fills the chooser with that device's channels.
    item->setSelected(true);
    if (page == 1)
        a->deviceSelected(item);
    struct Page
    {
        PlotWidget *plot;
        PlotCurve *curve;
        QLineEdit *field;
        // A pointer to a member function lets both rows run the same steps and differ only in
        // which marker is reported as moved.
        void (MainWindowTestAccess::*moved)();
    };
    // The order must match the page numbers in the data rows: 0 is the channel page, 1 the device
    // page.
    Page const pages[] = {
        {a->channelPlot(), a->channelPlotCurve(), a->ui().m_deviceChannelValueLineEdit,
         &MainWindowTestAccess::channelInspectorMoved},
        {a->devicePlot(), a->devicePlotCurve(), a->ui().m_deviceValueLineEdit,
         &MainWindowTestAccess::deviceInspectorMoved},
    };
    Page const &shown = pages[page];
    Channel *temperature = a->store()->channels.channelWithId(DemoOrganisation::temperatureChannelId);
    a->graphUpdate(shown.plot, shown.curve, climate(), temperature);
    QCOMPARE(shown.field->text(), QString());

    shown.plot->m_plot->m_marker->setXValue(double(from.addSecs(600).toSecsSinceEpoch()));
    (a->*shown.moved)();
    // The current time follows the marker even though there is no value to show.
    QCOMPARE(a->current(), from.addSecs(600));
    QCOMPARE(shown.field->text(), QString());
    item->setSelected(false);
    a->navBar()->m_selectedItem = nullptr;
}

void TestItemPages::chooserEntries_data()
{
    QTest::addColumn<int>("outputs");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<QStringList>("entries");

    // Raw channels come first, then the derived outputs. A missing unit is shown as a hyphen, and
    // the name of the transformation is put in front only when it has more than one output.
    QTest::newRow("one output goes by its own name")
        << 1 << false << QStringList{"Temperature (K)", "Humidity (-)", "Rate (l/h)"};
    QTest::newRow("two outputs carry the transformation's name")
        << 2 << false << QStringList{"Temperature (K)", "Humidity (-)", "Flow - Rate (l/h)", "Flow - Total (l)"};
    QTest::newRow("hidden transformation") << 1 << true << QStringList{"Temperature (K)", "Humidity (-)"};
    QTest::newRow("transformation without outputs") << 0 << false << QStringList{"Temperature (K)", "Humidity (-)"};
}

void TestItemPages::chooserEntries()
{
    QFETCH(int, outputs);
    QFETCH(bool, hidden);
    QFETCH(QStringList, entries);

    auto *flow = new DeviceTransformationEquation(9301, meterId, 3, 0);
    flow->Name = QStringLiteral("Flow");
    flow->Hidden = hidden;
    char const *const names[] = {"Rate", "Total"};
    char const *const units[] = {"l/h", "l"};
    for (int i = 0; i < outputs; ++i) {
        DeviceTransformationChannel output(9301, i);
        output.Name = QLatin1String(names[i]);
        output.Unit = QLatin1String(units[i]);
        // Number and output are kept in two lists that go together by position, so both are
        // extended in the same step.
        flow->channelIds.append(i);
        flow->channels.append(output);
    }
    // Added with its outputs already filled in, and before the device is selected, because the
    // chooser is built at that moment.
    a->store()->deviceTransformations.add(flow);
    NavBarItem *item = deviceItem(meterId);

    a->deviceSelected(item);
    QStringList shown;
    for (int i = 0; i < a->ui().m_devicePlotChannelComboBox->count(); ++i)
        shown << a->ui().m_devicePlotChannelComboBox->itemText(i);
    QCOMPARE(shown, entries);
    QCOMPARE(a->ui().m_devicePlotChannelComboBox->currentIndex(), 0);
    // Behind the chooser stand separate lists for raw channels, combined channels and derived
    // outputs. An entry's position leads into them, so their sizes have to add up to the number of
    // entries.
    QCOMPARE(a->devicePlotChannels().size(), 2);
    QCOMPARE(a->devicePlotChannels().at(1)->Name, QStringLiteral("Humidity"));
    QVERIFY(a->devicePlotCombinedDeviceChannels().isEmpty());
    QCOMPARE(a->devicePlotTransformationChannels().size(), hidden ? 0 : outputs);
    QCOMPARE(a->ui().m_mainStackedWidget->currentWidget(), a->ui().m_deviceWidget);

    // Must go before the next row and before chooserWraps(), which counts on the meter having
    // exactly two entries.
    a->store()->deviceTransformations.remove(9301);
}

void TestItemPages::combinedDeviceChooser()
{
    SettingsDialog *store = a->store();
    // Added in reverse: 9702 comes before 9701, yet the chooser is expected to list 9701 first.
    // The order of adding therefore does not decide the order of the entries.
    CombinedDeviceChannel *second = store->combinedDeviceChannels.add(9702);
    second->DevicesId = combinedId;
    second->Name = QStringLiteral("Outside");
    second->ChannelType = 0;
    second->DeviceId = meterId;
    second->DeviceChannelId = 9101;
    CombinedDeviceChannel *first = store->combinedDeviceChannels.add(9701);
    first->DevicesId = combinedId;
    first->Name = QStringLiteral("Inside");
    first->ChannelType = 1;
    // The entry belongs to a derived output, so its unit has to come from output 0 of
    // transformation 401, even though a device id is set too.
    first->DeviceId = DemoOrganisation::climateDeviceId;
    first->DeviceTransformationId = 401;
    first->DeviceTransformationChannelId = 0;
    CombinedDeviceChannel *orphan = store->combinedDeviceChannels.add(9703);
    orphan->DevicesId = combinedId;
    orphan->Name = QStringLiteral("Gone");
    // No device has this id, so the entry has to be left out of the chooser.
    orphan->DeviceId = 999999;
    CombinedDeviceChannel *untyped = store->combinedDeviceChannels.add(9704);
    untyped->DevicesId = combinedId;
    untyped->Name = QStringLiteral("No type");
    // Here the device does exist, but its type does not, so there is no channel to show and this
    // entry is left out as well.
    untyped->DeviceId = bareId;

    NavBarItem *item = deviceItem(combinedId);
    a->deviceSelected(item);
    DeviceTransformationChannel *output = transformation()->channel(0);
    QStringList shown;
    for (int i = 0; i < a->ui().m_devicePlotChannelComboBox->count(); ++i)
        shown << a->ui().m_devicePlotChannelComboBox->itemText(i);
    QString const unit = output->Unit.isEmpty() ? QStringLiteral("-") : output->Unit;
    QCOMPARE(shown, (QStringList{"Inside (" + unit + ")", "Outside (K)"}));
    // The list behind the chooser must have the same order as the texts, since entries are looked
    // up by position.
    QCOMPARE(a->devicePlotCombinedDeviceChannels(), (QList<CombinedDeviceChannel *>{first, second}));
    QVERIFY(a->devicePlotChannels().isEmpty());

    // A device of neither type lists only its derived outputs: here none.
    NavBarItem *odd = deviceItem(oddId);
    a->deviceSelected(odd);
    QCOMPARE(a->ui().m_devicePlotChannelComboBox->count(), 0);
}

// Two channels of one name: the second entry is the second channel, for the
// lookup that drawing, loading and the inspector use.
void TestItemPages::sameNamedChannelsGoByPosition()
{
    SettingsDialog *store = a->store();
    int const typeId = 9002;
    int const deviceId = 9205;
    store->deviceTypes.add(typeId, QStringLiteral("Twin probe"));
    // Both channels get the same name and unit, so both entries read the same. A lookup by text
    // would return 9111 twice.
    store->channels.add(9111, QStringLiteral("Level"), 0, typeId)->Unit = QStringLiteral("cm");
    store->channels.add(9112, QStringLiteral("Level"), 0, typeId)->Unit = QStringLiteral("cm");
    store->devices.add(deviceId, typeId);
    NavBarItem *item = deviceItem(deviceId);
    // selectedDeviceAndChannel() takes the device from the selection and the channel from the
    // chooser, so both have to be set up.
    item->setSelected(true);
    a->deviceSelected(item);
    QComboBox *chooser = a->ui().m_devicePlotChannelComboBox;
    QCOMPARE(chooser->count(), 2);
    for (int k = 0; k < 2; ++k) {
        chooser->setCurrentIndex(k);
        // Reset to null in each round, so a lookup that finds nothing cannot pass with the result
        // of the round before.
        Device *device = nullptr;
        Channel *channel = nullptr;
        a->selectedDeviceAndChannel(&device, &channel);
        QVERIFY(device && channel);
        QCOMPARE(device->Id, deviceId);
        QCOMPARE(channel->Id, k == 0 ? 9111 : 9112);
    }
    item->setSelected(false);
    a->navBar()->m_selectedItem = nullptr;
}

void TestItemPages::chooserWraps()
{
    NavBarItem *item = deviceItem(meterId);
    a->deviceSelected(item);
    QComboBox *chooser = a->ui().m_devicePlotChannelComboBox;
    QCOMPARE(chooser->count(), 2);
    // Stepping back from the first entry leads to the last, and stepping on from the last leads to
    // the first: with two entries 0 goes to 1, and 1 goes to 0.
    a->devicePrevious();
    QCOMPARE(chooser->currentIndex(), 1);
    a->deviceNext();
    QCOMPARE(chooser->currentIndex(), 0);
    a->deviceNext();
    QCOMPARE(chooser->currentIndex(), 1);
    a->deviceNext();
    QCOMPARE(chooser->currentIndex(), 0);
}

void TestItemPages::emptyChooser()
{
    // A leftover reading from another item, which selecting a device without channels has to
    // remove.
    a->ui().m_deviceValueLineEdit->setText(QStringLiteral("7"));
    NavBarItem *item = deviceItem(bareId);
    a->deviceSelected(item);
    QComboBox *chooser = a->ui().m_devicePlotChannelComboBox;
    QCOMPARE(chooser->count(), 0);
    QCOMPARE(a->ui().m_deviceValueLineEdit->text(), QString());
    QCOMPARE(int(dataOf(a->devicePlotCurve())->size()), 0);
    // An empty combo box has index -1. There is nothing to wrap to, and both steps must leave it
    // there; a remainder by the count of 0 must not be formed.
    a->devicePrevious();
    QCOMPARE(chooser->currentIndex(), -1);
    a->deviceNext();
    QCOMPARE(chooser->currentIndex(), -1);
}

void TestItemPages::selectedItemIsDrawnOnItsPage_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("channelPage");
    // The first column is the name of a navigation list, and the flag tells which page is
    // expected. Derived outputs share the page of the raw channels.
    QTest::newRow("channel under a device") << "channel" << true;
    QTest::newRow("derived output under a device") << "transformationChannel" << true;
    QTest::newRow("device") << "device" << false;
}

void TestItemPages::selectedItemIsDrawnOnItsPage()
{
    QFETCH(QString, list);
    QFETCH(bool, channelPage);

    NavBarItem *item = nullptr;
    for (auto const &entry : a->navBarItemLists())
        if (entry.first == list && !entry.second.isEmpty())
            item = entry.second.first();
    QVERIFY(item);
    PlotCurve *curve = channelPage ? a->channelPlotCurve() : a->devicePlotCurve();
    // Puts one point into the curve, so that a size of 0 later on can only come from a redraw. The
    // curve takes ownership of the new object.
    curve->setData(new PlotData({1.0}, {1.0}, 0.0));
    // Unlike the tests that call deviceSelected() directly, this one goes through the selection
    // itself and so covers the way from the item to its page.
    item->setSelected(true);
    QCOMPARE(a->ui().m_mainStackedWidget->currentWidget(),
             channelPage ? a->ui().m_deviceChannelWidget : a->ui().m_deviceWidget);
    // The selection asked for the period and redrew from the (empty) cache.
    QVERIFY(a->queued() >= 1);
    QCOMPARE(int(dataOf(curve)->size()), 0);
    QCOMPARE(a->ui().m_deviceChannelValueLineEdit->text(), QString());
    item->setSelected(false);
    a->navBar()->m_selectedItem = nullptr;
}

void TestItemPages::reloadAsksForTheWholePeriod()
{
    m_demo->window->show();
    NavBarItem *item = nullptr;
    for (auto const &entry : a->navBarItemLists())
        if (entry.first == QLatin1String("channel") && !entry.second.isEmpty())
            item = entry.second.first();
    QVERIFY(item);
    item->setSelected(true);
    QCOMPARE(a->queued(), 1);
    // Taken from the queued request, because the first channel in the list need not belong to the
    // climate device.
    Device *device = a->first()->device;
    QVERIFY(device);
    // A cache over the whole period: loading alone would ask for little.
    QDateTime const from = a->ui().m_timeControlsFromDateTimeEdit->dateTime();
    QDateTime const till = a->ui().m_timeControlsTillDateTimeEdit->dateTime();
    // Only the last minute is missing from this cache. A plain load would ask for what follows the
    // last stamp, 30 s overlap included, which is the final 90 s of the period.
    device->addData({from.addSecs(-3600), till.addSecs(-60)},
                    QVector<QVector<double>>(device->channelIds.size(), {1.0, 2.0}));
    a->queueClear();
    a->reloadClicked();
    // Reloading empties the cache before it asks, so old values cannot remain next to the new
    // ones.
    QVERIFY(device->dateTimes.isEmpty());
    QCOMPARE(a->queuedRanges(), QStringList{"&from=" + text(from) + "&till=" + text(till)});
    item->setSelected(false);
    a->navBar()->m_selectedItem = nullptr;
}

void TestItemPages::renderPages()
{
    m_demo->window->show();
    // The climate device on its page, drawn from a filled cache.
    QDateTime const till = a->maximum();
    QDateTime const from = till.addDays(-2);
    QVector<QDateTime> stamps;
    QVector<QVector<double>> values(climate()->channelIds.size());
    // The end is included: two days in steps of 600 s make 288 steps and 289 stamps.
    for (QDateTime t = from; t <= till; t = t.addSecs(600)) {
        stamps << t;
        for (int c = 0; c < values.size(); ++c)
            values[c] << DemoOrganisation::valueAt(climate()->Id, climate()->channelIds.at(c), t);
    }
    climate()->addData(stamps, values);
    a->from() = from;
    a->till() = till;
    a->current() = from.addSecs(from.secsTo(till) / 2);
    NavBarItem *item = deviceItem(DemoOrganisation::climateDeviceId);
    // Opens the device page and fills its chooser; the redraw below then draws the temperature
    // channel into that page's plot.
    a->deviceSelected(item);
    QVERIFY(a->ui().m_devicePlotChannelComboBox->count() > 0);
    Channel *temperature = a->store()->channels.channelWithId(DemoOrganisation::temperatureChannelId);
    a->graphUpdate(a->devicePlot(), a->devicePlotCurve(), climate(), temperature);
    QVERIFY(dataOf(a->devicePlotCurve())->size() > 0);
    renderToFile(m_demo->window.get(), QStringLiteral("itempages_device.png"));

    // No channel item is selected here, so the page is switched by hand before its plot is drawn
    // and saved.
    a->ui().m_mainStackedWidget->setCurrentWidget(a->ui().m_deviceChannelWidget);
    a->ui().m_plotSettingsSymbolTypeComboBox->setCurrentText(QStringLiteral("Circle"));
    a->graphUpdate(a->channelPlot(), a->channelPlotCurve(), climate(), temperature);
    renderToFile(m_demo->window.get(), QStringLiteral("itempages_channel.png"));
    // The symbol setting is not covered by init(), so the circles are taken off again.
    a->ui().m_plotSettingsSymbolTypeComboBox->setCurrentText(QStringLiteral("None"));
}

// The class with Q_OBJECT is defined in a source file and not in a header, so the generated moc
// code has to be included after it.
QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestItemPages)
#include "test_itempages.moc"
