// The three statistics models, fed the same bytes: once whole, then cut in
// two replies into the same model (a second reply over held days). Held days
// must stay ascending and unique where the models promise it, the click grid
// dense, the database sums whole, and every cell of every day readable.

#include "fuzzsupport.h"

#include "analyticsapi.h"
#include "analyticsclicks.h"
#include "analyticsdatabase.h"

#include <QGuiApplication>

#include <cmath>

namespace {
QGuiApplication *application = nullptr;

void readAllCells(QAbstractItemModel &model)
{
    for (int row = 0; row <= model.rowCount(); ++row)
        for (int column = 0; column <= model.columnCount(); ++column) {
            QModelIndex const index = model.index(row, column);
            FUZZ_CHECK(index.isValid() == (row < model.rowCount() && column < model.columnCount()));
            index.data();
            index.data(Qt::FontRole);
        }
}

void checkApi(AnalyticsApi &api)
{
    QVector<QDate> const days = api.dates(QDate(1, 1, 1), QDate(9999, 12, 31));
    for (int i = 1; i < days.size(); ++i)
        FUZZ_CHECK(!(days.at(i) < days.at(i - 1)));
    FUZZ_CHECK(days.isEmpty() || api.actualFromDate().isValid());
    QDate last;
    for (QDate const &day : days) {
        if (day == last)
            continue;
        last = day;
        api.setCurrentDate(day);
        FUZZ_CHECK(api.rowCount() > 0);
        readAllCells(api);
        QStringList keys;
        for (int row = 0; row < api.rowCount() && row < 20; ++row)
            keys << api.index(row, 0).data().toString();
        api.calculateStatistics(keys, day, day);
        FUZZ_CHECK(api.countSeries().size() == 1);
    }
}

void checkDatabase(AnalyticsDatabase &database)
{
    for (int d = 0; d < database.dayDates.size(); ++d) {
        FUZZ_CHECK(d == 0 || database.dayDates.at(d - 1) < database.dayDates.at(d));
        double devices = 0;
        for (AnalyticsDatabase::DeviceSizes const &sizes : database.dayDeviceSizes.at(d))
            devices += sizes.at(0);
        double const total = database.dayTotals.at(d);
        double const sum = database.dayCoreTotals.at(d) + devices;
        FUZZ_CHECK(std::fabs(total - sum) <= 1e-6 * (1 + std::fabs(total)));
        database.setCurrentDate(database.dayDates.at(d));
        readAllCells(database);
    }
}

void checkClicks(AnalyticsClicks &clicks)
{
    int const n = clicks.entryDates.size();
    FUZZ_CHECK(clicks.entrySeconds.size() == n && clicks.entryUserIds.size() == n
               && clicks.entryClickCounts.size() == n);
    if (n == 0)
        return;
    qint64 const days = clicks.actualFromDate().daysTo(clicks.actualTillDate()) + 1;
    FUZZ_CHECK(days > 0 && n % days == 0);
    int const width = int(n / days);
    for (int i = 0; i < n; ++i) {
        FUZZ_CHECK(clicks.entryDates.at(i) == clicks.actualFromDate().addDays(i / width));
        FUZZ_CHECK(clicks.entryUserIds.at(i) == clicks.entryUserIds.at(i % width));
    }
    // The table takes its rows at a reset, as the page gives it names.
    clicks.beginResetModel();
    clicks.userNames.insert(clicks.entryUserIds.at(0), QStringLiteral("a"));
    clicks.endResetModel();
    clicks.setPeriodStartDate(clicks.actualFromDate());
    clicks.setPeriodStopDate(clicks.actualTillDate());
    readAllCells(clicks);
    FUZZ_CHECK(clicks.clickCounts(clicks.entryUserIds.at(0)).size() == int(days));
}

template<class Model, class Check>
void feed(QByteArray const &bytes, Check check)
{
    {
        Model model;
        fuzzParse(model, bytes);
        check(model);
    }
    // Cut in two: the first part read, then the second over it.
    int const cut = bytes.size() / 2;
    Model model;
    fuzzParse(model, bytes.left(cut));
    check(model);
    fuzzParse(model, bytes.mid(cut));
    check(model);
    fuzzParse(model, bytes);
    check(model);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzQuietMessages();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    application = new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray const bytes = fuzzBytes(data, size);
    feed<AnalyticsApi>(bytes, checkApi);
    feed<AnalyticsDatabase>(bytes, checkDatabase);
    feed<AnalyticsClicks>(bytes, checkClicks);
    return 0;
}
