// From click to picture: a year of the demo organisation's five-minute values
// on the "Greenhouse" dashboard (two tiles of two curves) and on a climate
// device's page, timed from the selection in the navigation tree to the end
// of the last paint of a graph once every curve covers the year. The demo
// service answers on loopback from a thread of its own, as the separate
// demo service program would; every selection starts from empty caches.
// Beside the time: the value requests, the bytes of their replies, the
// graph paints, the samples drawn, and the time the same requests take
// alone from a bare network manager (the service's share, which the client
// cannot undercut). QUORVANE_BENCH_TRACE prints the timeline.
#include "../foundation/benchzones.h"

#include "dashboard.h"
#include "dashboarditemgraph.h"
#include "demowindow.h"
#include "device.h"
#include "fakeservice.h"
#include "mainwindowtestaccess.h"
#include "navbaritem.h"
#include "navbarlabel.h"
#include "plot.h"
#include "plotcurve.h"
#include "plotdata.h"
#include "plotwidget.h"
#include "settingsdialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

// The demo service in a thread of its own, so that making a reply does not
// hold the client's event loop, as with the separate service program.
struct ServiceThread
{
    QThread thread;
    FakeService *service = nullptr;

    bool start()
    {
        thread.start();
        service = new FakeService;
        service->moveToThread(&thread);
        bool ok = false;
        QMetaObject::invokeMethod(
            service,
            [this, &ok] {
                ok = service->listen();
                if (ok)
                    DemoOrganisation::install(*service);
            },
            Qt::BlockingQueuedConnection);
        return ok;
    }

    // The value requests the service received since the last call.
    QList<FakeRequest> takeValueRequests()
    {
        QList<FakeRequest> requests;
        QMetaObject::invokeMethod(
            service,
            [this, &requests] {
                requests = service->requestsTo(QStringLiteral("(Device|DeviceTransformation|ModelSimulation|ModelCalibration)/.*"));
                service->clearRequests();
            },
            Qt::BlockingQueuedConnection);
        return requests;
    }

    void stop()
    {
        QMetaObject::invokeMethod(service, [this] { delete service; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
};

struct Client
{
    ClientConfig config;
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<MainWindowTestAccess> access;

    bool start(ServiceThread &service)
    {
        QString const file = dir.filePath(QStringLiteral("quorvane.conf"));
        bool written = false;
        QMetaObject::invokeMethod(
            service.service, [&] { written = service.service->writeClientConfig(file); },
            Qt::BlockingQueuedConnection);
        if (!written || !config.readFile(file))
            return false;
        rememberLogIn(config);
        window = std::make_unique<MainWindow>(config);
        access = std::make_unique<MainWindowTestAccess>(*window);
        window->resize(1400, 900);
        window->show();
        return QTest::qWaitFor([this] { return access->currentSetupId() != -1 && access->store(); }, 30000);
    }
};

ServiceThread *g_service = nullptr;
Client *g_client = nullptr;

MainWindowTestAccess &a()
{
    return *g_client->access;
}

// Counts what goes over the wire and what reaches the caches while a
// scenario runs, and when the last graph paint ended.
struct Probe : QObject
{
    QElapsedTimer clock;
    QList<QWidget *> canvases;
    qint64 lastPaintEnd = -1;
    int paints = 0;
    int replies = 0;
    qint64 replyBytes = 0;

    // With QUORVANE_BENCH_TRACE set, what happens when, in milliseconds
    // from the selection.
    void trace(char const *what, QString const &detail = QString())
    {
        static bool const on = qEnvironmentVariableIsSet("QUORVANE_BENCH_TRACE");
        if (on)
            std::fprintf(stderr, "%8.1f %s %s\n", clock.nsecsElapsed() / 1.0e6, what, qPrintable(detail));
    }

    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && canvases.contains(qobject_cast<QWidget *>(object))) {
            ++paints;
            trace("paint");
            // Runs once the paint event has been handled.
            QTimer::singleShot(0, this, [this] { lastPaintEnd = clock.nsecsElapsed(); });
        }
        return false;
    }

    void watch(QList<QWidget *> const &widgets)
    {
        for (QWidget *w : canvases)
            w->removeEventFilter(this);
        canvases = widgets;
        for (QWidget *w : canvases)
            w->installEventFilter(this);
    }
};

NavBarItem *itemNamed(QString const &list, QString const &text)
{
    NavBarItem *found = nullptr;
    auto find = [&] {
        for (auto const &entry : a().navBarItemLists())
            for (NavBarItem *item : entry.second)
                if (entry.first == list && item->m_textLabel && item->m_textLabel->text() == text)
                    found = item;
        return found != nullptr;
    };
    if (!QTest::qWaitFor(find, 20000)) {
        QStringList names;
        for (auto const &entry : a().navBarItemLists())
            for (NavBarItem *item : entry.second)
                if (item->m_textLabel)
                    names << entry.first + QLatin1Char(':') + item->m_textLabel->text();
        std::fprintf(stderr, "no item \"%s\" among %s\n", qPrintable(text), qPrintable(names.join(QStringLiteral(", "))));
    }
    return found;
}

// A year before the demo's present on the time bar, and empty caches.
void yearOnTheTimeBarAndEmptyCaches()
{
    SettingsDialog *store = a().store();
    for (Device &device : store->devices.items)
        device.clearData();
    QDateTime const till = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    a().maximum() = till;
    a().till() = till;
    a().from() = till.addDays(-365);
    a().current() = till.addDays(-1);
    a().timeUpdate();
}

// Whether every curve of the graphs covers the time bar's year.
bool curvesCover(QList<PlotCurve *> const &curves)
{
    double const from = double(a().from().toSecsSinceEpoch());
    double const till = double(a().till().toSecsSinceEpoch());
    for (PlotCurve *curve : curves) {
        auto *data = dynamic_cast<PlotData const *>(curve->data());
        if (!data || data->xDataUnfiltered().isEmpty())
            return false;
        // Within a day of each end: the demo's outages may fall there.
        if (data->xDataUnfiltered().first() > from + 86400.0 || data->xDataUnfiltered().last() < till - 86400.0)
            return false;
    }
    return true;
}

struct Figures
{
    double ms = 0.0;
    int requests = 0;
    qint64 bytes = 0;
    int paints = 0;
    double repliesAloneMs = 0.0;
    qint64 samples = 0;
};

// The same requests again, all at once from a bare network manager: the
// time until the last reply is in, which the client cannot undercut.
double repliesAlone(QList<FakeRequest> const &requests)
{
    QNetworkAccessManager manager;
    QString base;
    QMetaObject::invokeMethod(
        g_service->service, [&base] { base = g_service->service->baseUrl(); }, Qt::BlockingQueuedConnection);
    int open = 0;
    QElapsedTimer timer;
    timer.start();
    for (FakeRequest const &r : requests) {
        QNetworkRequest request(QUrl(base + r.path + QLatin1Char('?') + r.rawQuery, QUrl::TolerantMode));
        request.setRawHeader("Authorization", r.header("authorization"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
        QNetworkReply *reply = manager.get(request);
        ++open;
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, &open] {
            reply->readAll();
            reply->deleteLater();
            --open;
        });
    }
    if (!QTest::qWaitFor([&open] { return open == 0; }, 60000))
        return -1.0;
    return timer.nsecsElapsed() / 1.0e6;
}

// Selects the item and waits until the curves cover the year, no request is
// queued and no paint followed for a while; the figure ends with the last
// paint.
Figures run(NavBarItem *neutral, NavBarItem *item, std::function<QList<PlotCurve *>()> curves,
            std::function<QList<QWidget *>()> canvases)
{
    neutral->setSelected(true);
    QTest::qWait(50);
    a().queueClear();
    yearOnTheTimeBarAndEmptyCaches();
    QTest::qWait(50);

    Probe probe;
    QNetworkAccessManager *manager = a().networkAccessManager();
    if (!manager)
        return Figures{};
    QMetaObject::Connection counting = QObject::connect(manager, &QNetworkAccessManager::finished, &probe,
                                                        [&probe](QNetworkReply *reply) {
                                                            ++probe.replies;
                                                            probe.trace("reply", reply->url().path() + QStringLiteral(" ")
                                                                + QString::number(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong()));
                                                            probe.replyBytes += reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
                                                        });
    g_service->takeValueRequests();
    QMetaObject::Connection received = QObject::connect(
        g_service->service, &FakeService::requestReceived, g_service->service,
        [&probe](FakeRequest const &r) { probe.trace("received", r.resource + QLatin1Char('?') + r.rawQuery); },
        Qt::DirectConnection);
    probe.clock.start();
    item->setSelected(true);
    probe.watch(canvases());
    QElapsedTimer quiet;
    quiet.start();
    int paintsSeen = -1;
    while (probe.clock.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::usleep(500);
        if (probe.paints != paintsSeen) {
            paintsSeen = probe.paints;
            quiet.restart();
        }
        if (a().queued() == 0 && curvesCover(curves()) && quiet.elapsed() > 700)
            break;
    }
    QObject::disconnect(counting);
    QObject::disconnect(received);
    Figures f;
    f.ms = probe.lastPaintEnd / 1.0e6;
    QList<FakeRequest> const requests = g_service->takeValueRequests();
    f.requests = requests.size();
    f.bytes = probe.replyBytes;
    f.paints = probe.paints;
    f.repliesAloneMs = repliesAlone(requests);
    for (PlotCurve *curve : curves())
        if (auto *data = dynamic_cast<PlotData const *>(curve->data()))
            f.samples += data->xDataUnfiltered().size();
    if (!curvesCover(curves()))
        f.ms = -1.0;
    return f;
}

void report(benchmark::State &state, QList<Figures> const &all)
{
    QList<double> ms;
    for (Figures const &f : all)
        ms << f.ms;
    std::sort(ms.begin(), ms.end());
    Figures const &last = all.last();
    state.counters["median_ms"] = ms.at(ms.size() / 2);
    state.counters["worst_ms"] = ms.last();
    state.counters["requests"] = last.requests;
    state.counters["reply_kB"] = last.bytes / 1024.0;
    state.counters["paints"] = last.paints;
    state.counters["replies_alone_ms"] = last.repliesAloneMs;
    state.counters["samples_drawn"] = double(last.samples);
}

void BM_DashboardYear(benchmark::State &state)
{
    NavBarItem *item = itemNamed(QStringLiteral("dashboard"), QStringLiteral("Greenhouse"));
    NavBarItem *neutral = itemNamed(QStringLiteral("plant"), QStringLiteral("Tomato 1"));
    if (!item || !neutral) {
        state.SkipWithError("no Greenhouse dashboard in the tree");
        return;
    }
    auto graphs = [] {
        QList<DashboardItemGraph *> list;
        if (Dashboard *shown = a().currentDashboard())
            for (DashboardItem *tile : shown->items())
                if (auto *graph = qobject_cast<DashboardItemGraph *>(tile))
                    list << graph;
        return list;
    };
    QList<Figures> all;
    for (auto _ : state) {
        all << run(
            neutral, item,
            [&graphs] {
                QList<PlotCurve *> curves;
                for (DashboardItemGraph *graph : graphs())
                    for (int i = 0; i < graph->curveCount(); ++i)
                        if (graph->plotCurve(i))
                            curves << graph->plotCurve(i);
                return curves;
            },
            [&graphs] {
                QList<QWidget *> canvases;
                for (DashboardItemGraph *graph : graphs())
                    canvases << graph->plot()->canvas();
                return canvases;
            });
    }
    report(state, all);
}
BENCHMARK(BM_DashboardYear)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DevicePageYear(benchmark::State &state)
{
    NavBarItem *item = itemNamed(QStringLiteral("device"), QStringLiteral("Climate bay 1"));
    NavBarItem *neutral = itemNamed(QStringLiteral("plant"), QStringLiteral("Tomato 1"));
    if (!item || !neutral) {
        state.SkipWithError("no climate device in the tree");
        return;
    }
    QList<Figures> all;
    for (auto _ : state) {
        all << run(
            neutral, item, [] { return QList<PlotCurve *>{a().devicePlotCurve()}; },
            [] { return QList<QWidget *>{a().devicePlot()->m_plot->canvas()}; });
    }
    report(state, all);
}
BENCHMARK(BM_DevicePageYear)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Brellmont"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    ServiceThread service;
    if (!service.start()) {
        std::fprintf(stderr, "the demo service did not listen\n");
        return 1;
    }
    g_service = &service;
    int result = 1;
    {
        Client client;
        if (!client.start(service)) {
            std::fprintf(stderr, "the demo organisation did not load\n");
        } else {
            g_client = &client;
            result = runBenchmarksInBothZones(argc, argv);
            g_client = nullptr;
        }
    }
    service.stop();
    return result;
}
