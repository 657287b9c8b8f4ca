// The tile pool and the dashboards on it, read as the store reads them: the
// tiles first, then the dashboards whose rows name tiles by Id. The same
// bytes go to both. Tiles are widgets, so the program runs a QApplication
// on the offscreen platform.

#include "fuzzsupport.h"

#include "dashboard.h"
#include "dashboarditem.h"
#include "dashboardstore.h"

#include <QApplication>

namespace {
QApplication *application = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzQuietMessages();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own argument parsing must not see libFuzzer's flags.
    static int argc = 1;
    static char name[] = "fuzz_dashboards";
    static char *argv[] = {name, nullptr};
    application = new QApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = fuzzBytes(data, size);
    QString text;
    {
        DashboardStore store;
        QBuffer tiles(&bytes);
        tiles.open(QIODevice::ReadOnly);
        store.readDashboardItems(&tiles);
        QBuffer dashboards(&bytes);
        dashboards.open(QIODevice::ReadOnly);
        store.readDashboards(&dashboards);
        // A reply read a second time updates what is held.
        store.readDashboardItems(&tiles);
        tiles.seek(0);
        store.readDashboardItems(&tiles);
        dashboards.seek(0);
        store.readDashboards(&dashboards);

        text = store.dashboardItems.stream() + store.dashboards.stream();
        for (int i = 0; i < store.dashboards.count(); ++i) {
            Dashboard *d = store.dashboards.dashboard(i);
            FUZZ_CHECK(d != nullptr);
            for (DashboardItem *item : d->items())
                FUZZ_CHECK(item != nullptr && d->itemRow(item) != nullptr);
            for (int r = 0; r < d->rowCount(); ++r)
                (void)d->itemCount(r);
        }
        for (int i = 0; i < store.dashboardItems.count(); ++i)
            (void)store.dashboardItems.dashboardItem(i)->stream();
        // Deleting one tile must not leave a dashboard showing it.
        if (store.dashboardItems.count() > 0)
            store.dashboardItems.remove(store.dashboardItems.dashboardItem(0)->Id);
        for (int i = 0; i < store.dashboards.count(); ++i)
            (void)store.dashboards.dashboard(i)->stream();
    }
    {
        // What was written reads back.
        DashboardStore store;
        QByteArray written = text.toUtf8();
        QBuffer again(&written);
        again.open(QIODevice::ReadOnly);
        store.readDashboardItems(&again);
        again.seek(0);
        store.readDashboards(&again);
    }
    QCoreApplication::processEvents();
    return 0;
}
