// The analytics pages of the main window at an organisation's size (Arg:
// users, or table rows): the API-ids reply of an administrator's setup load
// with as many users in the store, and the selection restore of the API and
// click tables after a refresh with 100 remembered rows, beside the same
// refresh with none.
#include "analyticstestaccess.h"
#include "benchclientconfig.h"
#include "benchzones.h"
#include "mainwindowtestaccess.h"
#include "settingsdialog.h"
#include "user.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QTableView>

#include <memory>

namespace {

const QDate firstDay(2026, 3, 1);

struct Window
{
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<AnalyticsTestAccess> access;
    Users users;

    Window()
    {
        window = std::make_unique<MainWindow>(benchClientConfig());
        access = std::make_unique<AnalyticsTestAccess>(*window);
        // Replies are read only with a store.
        MainWindowTestAccess main(*window);
        main.requestTimer().stop();
        main.setStore(new SettingsDialog(window.get(), &main.authentication(), QString(), false), 1);
        access->from() = QDateTime(firstDay, QTime(0, 0));
        access->till() = QDateTime(firstDay.addDays(2), QTime(0, 0));
        access->current() = QDateTime(firstDay.addDays(1), QTime(12, 0));
    }

    // The store's users and the click table's view of them.
    void setUsers(int count)
    {
        users.clear();
        for (int i = 1; i <= count; ++i)
            users.add(i, QStringLiteral("user%1").arg(i))->FirstName = QStringLiteral("First %1").arg(i);
        access->clicks().users = &users;
    }
};

Window *g_window = nullptr;

QByteArray idsReply(int users)
{
    QByteArray xml = "<QuorvaneReply><StatisticsApiIdsGet><StatisticsApiIds>";
    for (int a = 1; a <= 7; ++a)
        xml += "<StatisticsApiAppId Id=\"" + QByteArray::number(a) + "\" Name=\"app" + QByteArray::number(a) + "\"/>";
    for (int u = 1; u <= users; ++u)
        xml += "<StatisticsApiUserId Id=\"" + QByteArray::number(u) + "\" Name=\"user" + QByteArray::number(u) + "\"/>";
    for (int m = 1; m <= 40; ++m)
        xml += "<StatisticsApiMethodId Id=\"" + QByteArray::number(m) + "\" Name=\"method" + QByteArray::number(m)
            + "\"/>";
    for (int t = 1; t <= 3; ++t)
        xml += "<StatisticsApiRequestTypeId Id=\"" + QByteArray::number(t) + "\" Name=\"type" + QByteArray::number(t)
            + "\"/>";
    return xml + "</StatisticsApiIds></StatisticsApiIdsGet></QuorvaneReply>";
}

void BM_ApiIdsReply(benchmark::State &state)
{
    Window &w = *g_window;
    int const users = int(state.range(0));
    w.setUsers(users);
    QByteArray const reply = idsReply(users);
    for (auto _ : state) {
        if (!w.access->read(reply)) {
            state.SkipWithError("the reply was not read");
            break;
        }
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = w.access->clicksProxy().rowCount();
}

// One day of interface entries, each of its own key: as many table rows.
QByteArray apiReply(int rows)
{
    QByteArray xml = "<QuorvaneReply><StatisticsApiGet><StatisticsApi>";
    QByteArray const date = firstDay.addDays(1).toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    for (int e = 0; e < rows; ++e)
        xml += "<StatisticsApiEntry Date=\"" + date + "\" AppId=\"" + QByteArray::number(e % 7) + "\" UserId=\""
            + QByteArray::number(e / 7) + "\" MethodId=\"" + QByteArray::number(e % 40) + "\" RequestTypeId=\""
            + QByteArray::number(e % 3) + "\" Count=\"" + QByteArray::number(e % 97 + 1) + "\" TimingAvg=\"12.5\"/>";
    return xml + "</StatisticsApi></StatisticsApiGet></QuorvaneReply>";
}

// The page after a refresh: sort, restore the remembered rows, replot.
// Args: table rows, remembered rows (0 gives the refresh without a restore
// in the same run; the difference is the restore's share).
// Times the refresh of one page with `keys` remembered: the selection is
// cleared unseen, the keys put back and the page rebuilt. Stops when the
// table does not show `rows` or the restore does not select one row a key.
template<class Restore>
void timeSelectionRestore(benchmark::State &state, QTableView *table, QAbstractItemModel const &shown, int rows,
                          int kept, Restore restore)
{
    QItemSelectionModel *selection = table->selectionModel();
    for (auto _ : state) {
        {
            QSignalBlocker blocker(selection);
            selection->clearSelection();
        }
        restore();
        if (shown.rowCount() != rows || selection->selectedRows().size() != kept) {
            state.SkipWithError("the table or the restored rows are not what was asked for");
            break;
        }
    }
    state.counters["rows"] = shown.rowCount();
    state.counters["selected"] = selection->selectedRows().size();
}

void BM_ApiSelectionRestore(benchmark::State &state)
{
    Window &w = *g_window;
    int const rows = int(state.range(0));
    int const kept = int(state.range(1));
    w.access->apiKeys().clear();
    if (!w.access->read(apiReply(rows))) {
        state.SkipWithError("the reply was not read");
        return;
    }
    QStringList keys;
    for (int k = 0; k < kept; ++k) {
        int const e = k * (rows / kept);
        keys << QStringLiteral("%1_%2_%3_%4").arg(e % 7).arg(e / 7).arg(e % 40).arg(e % 3);
    }
    timeSelectionRestore(state, w.access->ui().m_analyticsApiTableView, w.access->apiProxy(), rows, kept, [&] {
        w.access->apiKeys() = keys;
        w.access->apiUpdateGui();
    });
}

void BM_ClicksSelectionRestore(benchmark::State &state)
{
    Window &w = *g_window;
    int const users = int(state.range(0));
    int const kept = int(state.range(1));
    w.setUsers(users);
    w.access->read(idsReply(users));
    QStringList names;
    for (int k = 0; k < kept; ++k)
        names << QStringLiteral("user%1").arg(k * (users / kept) + 1);
    timeSelectionRestore(state, w.access->ui().m_analyticsClicksTableView, w.access->clicksProxy(), users, kept, [&] {
        w.access->clicksUsers() = names;
        w.access->clicksUpdateGui();
    });
}

// Both pages' restores run on the same sizes, so their figures compare.
void selectionRestoreRuns(benchmark::internal::Benchmark *b)
{
    for (int rows : {2000, 20000})
        for (int kept : {0, 100})
            b->Args({rows, kept});
    b->Unit(benchmark::kMillisecond)->Iterations(3);
}

} // namespace

BENCHMARK(BM_ApiIdsReply)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ApiSelectionRestore)->Apply(selectionRestoreRuns);
BENCHMARK(BM_ClicksSelectionRestore)->Apply(selectionRestoreRuns);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, QMessageLogContext const &, QString const &) {});
    int result = 0;
    {
        Window window;
        g_window = &window;
        result = runBenchmarksInBothZones(argc, argv);
        g_window = nullptr;
    }
    return result;
}
