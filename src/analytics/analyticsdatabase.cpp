/*
 * Gathers the table sizes a statistics reply lists into sums per day and device, and shows one
 * day's devices as a table. Start tags and entries fill the reply vectors; the end of the
 * outermost list merges them by date into the day vectors, rebuilds the limited totals and finds
 * the current day again, inside one model reset. The day vectors run in parallel: one index means
 * one day, so an insert must reach them together. Range queries and table rows read those vectors,
 * and the proxy filters and sorts through the same row accessors.
 */
#include "analyticsdatabase.h"

#include "analyticsday.h"
#include "setupdevice.h"
#include "tablefont.h"
#include "xmlvalue.h"

#include <algorithm>
#include <cmath>

namespace {

// A column above 0 shows the DeviceSizes element one below its number, so these titles must keep
// the order total, measurements, transformations.
const char *const titles[4] = {"Device", "Total (MB)", "Measurements (MB)", "Transformations (MB)"};

QVector<double> sizesVector(AnalyticsDatabase::DeviceSizes const &sizes)
{
    return QVector<double>{sizes[0], sizes[1], sizes[2]};
}

} // namespace

AnalyticsDatabase::AnalyticsDatabase()
{
    clear();
}

AnalyticsDatabase::~AnalyticsDatabase() = default;

// The cached table classes and the reply buffers stay: a class depends on the table's name alone,
// and the next outermost list empties the buffers itself.
void AnalyticsDatabase::clear()
{
    beginResetModel();
    currentDate = QDate();
    currentDateIndex = -1;
    setupDevices = nullptr;
    setupId = -1;
    limitToSetup = false;
    dayDates.clear();
    daySeconds.clear();
    dayTotals.clear();
    dayCoreTotals.clear();
    dayDeviceTotals.clear();
    dayDeviceIds.clear();
    dayDeviceSizes.clear();
    dayMeasurementTotals.clear();
    dayTransformationTotals.clear();
    endResetModel();
}

// Leaves -1 when no held day matches, which empties the table: rowCount, rowDeviceId and rowSizes
// test the index through currentHeld.
void AnalyticsDatabase::findCurrent()
{
    currentDateIndex = -1;
    // An invalid date converts to 4294967295 like a day past the 32-bit range, so without this
    // test it could match such a held day.
    if (!currentDate.isValid())
        return;
    double const seconds = analyticsDaySeconds(currentDate);
    for (int i = daySeconds.size() - 1; i >= 0; --i)
        if (daySeconds.at(i) == seconds) {
            currentDateIndex = i;
            return;
        }
}

// The date is kept even when that day is not held; parseEndElement calls findCurrent again, so a
// later reply that brings the day fills the table.
void AnalyticsDatabase::setCurrentDate(QDate date)
{
    beginResetModel();
    currentDate = date;
    findCurrent();
    endResetModel();
}

// Without setup devices there is nothing to test against, so a device counts then even with
// limitToSetup set.
bool AnalyticsDatabase::counted(int deviceId) const
{
    return !limitToSetup || !setupDevices
        || setupDevices->setupDeviceWithSetupIdAndDeviceId(setupId, deviceId);
}

// Must run again when the limit or the setup changes, as the results are stored, not computed on
// reading. Example: a day holds device 3 with 10, 6 and 4 MB and device 5 with 2, 2 and 0. The
// sums are 12, 8 and 4, or 10, 6 and 4 when the limit leaves out device 5.
void AnalyticsDatabase::recalculate()
{
    dayDeviceTotals.clear();
    dayMeasurementTotals.clear();
    dayTransformationTotals.clear();
    for (int d = 0; d < dayDates.size(); ++d) {
        double sums[3] = {0, 0, 0};
        QVector<int> const &ids = dayDeviceIds.at(d);
        for (int i = 0; i < ids.size(); ++i) {
            if (!counted(ids.at(i)))
                continue;
            DeviceSizes const &sizes = dayDeviceSizes.at(d).at(i);
            for (int k = 0; k < 3; ++k)
                sums[k] += sizes[size_t(k)];
        }
        dayDeviceTotals.append(sums[0]);
        dayMeasurementTotals.append(sums[1]);
        dayTransformationTotals.append(sums[2]);
    }
}

AnalyticsDatabase::TableKind AnalyticsDatabase::tableKind(QString const &tableName, int *deviceId)
{
    // An underscore counts as a word character, so the word boundary ending this pattern refuses
    // "device_12_transformation", and the next pattern takes it with id 12. "device_12" is a
    // measurement table with id 12, "users" a core table with id -1.
    QRegExp measurement(QStringLiteral("device_(\\d+)\\b"));
    QRegExp transformation(QStringLiteral("device_(\\d+)_transformation"));
    if (measurement.indexIn(tableName) >= 0) {
        *deviceId = measurement.cap(1).toInt();
        return MeasurementTable;
    }
    if (transformation.indexIn(tableName) >= 0) {
        *deviceId = transformation.cap(1).toInt();
        return TransformationTable;
    }
    *deviceId = -1;
    return CoreTable;
}

QString AnalyticsDatabase::stream()
{
    return QStringLiteral("<StatisticsDatabase>\n</StatisticsDatabase>\n");
}

// Collects into the reply vectors only: the day vectors that views read stay untouched until
// parseEndElement.
bool AnalyticsDatabase::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name == QLatin1String("StatisticsDatabase")) {
        // A list inside the list is read as part of the outer one.
        if (!m_lists.enter(parseSerial()))
            return true;
        replyDates.clear();
        replyTotals.clear();
        replyCoreTotals.clear();
        replyDeviceIds.clear();
        replyDeviceSizes.clear();
        m_replyDay.clear();
        m_replyDevice.clear();
        m_reading = true;
        return true;
    }
    if (name != QLatin1String("StatisticsDatabaseEntry"))
        return true;

    QDate const date = m_dayText.read(attributes.value(QLatin1String("Date")));
    QStringRef const tableRef = attributes.value(QLatin1String("TableName"));
    // Without a usable day or table name the entry is dropped; a missing or unreadable size still
    // counts, as 0 MB.
    if (!date.isValid() || tableRef.isEmpty())
        return true;
    // Sizes of 2 GiB and more are real: read as 64-bit.
    qint64 const bytes = attributes.value(QLatin1String("Size")).toLongLong();
    // Converted before dividing, so fractions stay: 1572864 bytes give 1.5 MB.
    double const mb = double(bytes) / 1024 / 1024;

    TableClass const &table = tableClass(tableRef);
    // Copied out at once: the reference points into m_tables, which a later tableClass call may
    // reallocate.
    TableKind const tableKind = table.kind;
    int const device = table.device;
    double const core = tableKind == CoreTable ? mb : 0;
    // In DeviceSizes order: a transformation table of 2 MB gives 2, 0, 2.
    double const sizes[3] = {mb, tableKind == MeasurementTable ? mb : 0, tableKind == TransformationTable ? mb : 0};

    // Maps the Julian day to its position in the reply vectors, so entries of one day add up even
    // when they do not follow each other.
    auto day = m_replyDay.constFind(date.toJulianDay());
    if (day == m_replyDay.cend()) {
        // The size is read before the appends below, while it still equals the index the new day
        // will get.
        day = m_replyDay.insert(date.toJulianDay(), replyDates.size());
        replyDates.append(date);
        replyTotals.append(0);
        replyCoreTotals.append(0);
        replyDeviceIds.append(QVector<int>());
        replyDeviceSizes.append(QVector<DeviceSizes>());
        m_replyDevice.append(QHash<int, int>());
    }
    int const p = day.value();
    replyTotals[p] += mb;
    replyCoreTotals[p] += core;
    // Core tables belong to no device: they enter the day's total and core total only.
    if (tableKind != CoreTable) {
        QHash<int, int> &devices = m_replyDevice[p];
        auto held = devices.constFind(device);
        if (held == devices.cend()) {
            devices.insert(device, replyDeviceIds[p].size());
            replyDeviceIds[p].append(device);
            replyDeviceSizes[p].append(DeviceSizes{{sizes[0], sizes[1], sizes[2]}});
        } else {
            double *total = replyDeviceSizes[p][held.value()].data();
            for (int k = 0; k < 3; ++k)
                total[k] += sizes[k];
        }
    }
    m_reading = true;
    return true;
}

// Example with three tables listed per day: on the first day each is classified and appended; on
// the second the first name is found through the hash, and the other two match the expected
// position without building a QString. The returned reference holds only until a call appends a
// new name.
AnalyticsDatabase::TableClass const &AnalyticsDatabase::tableClass(QStringRef const &name)
{
    if (m_nextTable < m_tables.size() && m_tables.at(m_nextTable).name == name)
        return m_tables.at(m_nextTable++);
    QString const text = name.toString();
    auto found = m_tableIndex.constFind(text);
    if (found == m_tableIndex.cend()) {
        int device = -1;
        TableKind const kind = tableKind(text, &device);
        m_tables.append(TableClass{text, kind, device});
        found = m_tableIndex.insert(text, m_tables.size() - 1);
    }
    m_nextTable = found.value() + 1;
    return m_tables.at(found.value());
}

// Binary search over the ascending dates, not over daySeconds, whose values can repeat past the
// 32-bit range.
int AnalyticsDatabase::heldIndex(QDate const &date) const
{
    auto const it = std::lower_bound(dayDates.cbegin(), dayDates.cend(), date);
    return it != dayDates.cend() && *it == date ? int(it - dayDates.cbegin()) : -1;
}

bool AnalyticsDatabase::parseEndElement(QString name, QXmlStreamAttributes)
{
    // The depth must see the end of nested lists too, so leave is called for each one. m_reading
    // then keeps an end tag with no start or entry before it from merging anything.
    if (name != QLatin1String("StatisticsDatabase") || !m_lists.leave(parseSerial()) || !m_reading)
        return true;
    m_reading = false;
    beginResetModel();
    for (int r = 0; r < replyDates.size(); ++r) {
        QDate const date = replyDates.at(r);
        int const k = heldIndex(date);
        if (k >= 0) {
            // A reply carries whole days.
            dayTotals[k] = replyTotals.at(r);
            dayCoreTotals[k] = replyCoreTotals.at(r);
            dayDeviceIds[k] = replyDeviceIds.at(r);
            dayDeviceSizes[k] = replyDeviceSizes.at(r);
            continue;
        }
        // At its place by date: days past the 32-bit seconds all share one
        // seconds value, which would not keep them in order.
        double const seconds = analyticsDaySeconds(date);
        // This day is not held, so upper_bound finds the first later one: with 1 and 5 May held, 3
        // May goes to index 1. The same index serves the inserts below.
        int const at = int(std::upper_bound(dayDates.cbegin(), dayDates.cend(), date) - dayDates.cbegin());
        dayDates.insert(at, date);
        daySeconds.insert(at, seconds);
        dayTotals.insert(at, replyTotals.at(r));
        dayCoreTotals.insert(at, replyCoreTotals.at(r));
        dayDeviceIds.insert(at, replyDeviceIds.at(r));
        dayDeviceSizes.insert(at, replyDeviceSizes.at(r));
    }
    // The limited totals got no inserts above; rebuilding them brings them back in line with
    // dayDates.
    recalculate();
    // Days may have moved: the current day is found again.
    findCurrent();
    endResetModel();
    return true;
}

QDate AnalyticsDatabase::actualFromDate() const
{
    return dayDates.isEmpty() ? QDate() : dayDates.first();
}

QDate AnalyticsDatabase::actualTillDate() const
{
    return dayDates.isEmpty() ? QDate() : dayDates.last();
}

// Hands the index of each held day within from..till to pick, which decides what, if anything, is
// appended. The early break relies on daySeconds ascending.
template<class Pick>
QVector<double> AnalyticsDatabase::range(QDate from, QDate till, Pick pick) const
{
    QVector<double> result;
    double const first = analyticsDaySeconds(from);
    double const last = analyticsDaySeconds(till);
    for (int d = 0; d < daySeconds.size(); ++d) {
        if (daySeconds.at(d) > last)
            break;
        if (daySeconds.at(d) >= first)
            pick(d, result);
    }
    return result;
}

QVector<QDate> AnalyticsDatabase::dates(QDate from, QDate till) const
{
    QVector<QDate> result;
    // Dates do not fit the double vector, so pick fills its own list and the returned one stays
    // empty.
    range(from, till, [&](int d, QVector<double> &) { result.append(dayDates.at(d)); });
    return result;
}

QVector<double> AnalyticsDatabase::datesInSeconds(QDate from, QDate till) const
{
    return range(from, till, [&](int d, QVector<double> &out) { out.append(daySeconds.at(d)); });
}

// Leaves out days without the device, as deviceTotalsForId does, so for the same arguments the two
// results match index by index.
QVector<double> AnalyticsDatabase::datesInSecondsForId(int deviceId, QDate from, QDate till) const
{
    return range(from, till, [&](int d, QVector<double> &out) {
        if (dayDeviceIds.at(d).contains(deviceId))
            out.append(daySeconds.at(d));
    });
}

// Gives 0 both for a day that is not held and for a series shorter than the days.
double AnalyticsDatabase::dayValue(QVector<double> const &series, QDate const &date) const
{
    double const seconds = analyticsDaySeconds(date);
    for (int d = 0; d < daySeconds.size(); ++d)
        if (daySeconds.at(d) == seconds)
            return d < series.size() ? series.at(d) : 0;
    return 0;
}

double AnalyticsDatabase::total(QDate date) const { return dayValue(dayTotals, date); }
double AnalyticsDatabase::coreTotal(QDate date) const { return dayValue(dayCoreTotals, date); }
double AnalyticsDatabase::deviceTotal(QDate date) const { return dayValue(dayDeviceTotals, date); }
double AnalyticsDatabase::measurementTotal(QDate date) const { return dayValue(dayMeasurementTotals, date); }
double AnalyticsDatabase::transformationTotal(QDate date) const { return dayValue(dayTransformationTotals, date); }

QVector<double> AnalyticsDatabase::totals(QDate from, QDate till) const
{
    return range(from, till, [&](int d, QVector<double> &out) { out.append(dayTotals.at(d)); });
}

QVector<double> AnalyticsDatabase::coreTotals(QDate from, QDate till) const
{
    return range(from, till, [&](int d, QVector<double> &out) { out.append(dayCoreTotals.at(d)); });
}

QVector<double> AnalyticsDatabase::deviceTotals(QDate from, QDate till) const
{
    return range(from, till, [&](int d, QVector<double> &out) { out.append(dayDeviceTotals.value(d)); });
}

QVector<double> AnalyticsDatabase::measurementTotals(QDate from, QDate till) const
{
    return range(from, till, [&](int d, QVector<double> &out) { out.append(dayMeasurementTotals.value(d)); });
}

QVector<double> AnalyticsDatabase::transformationTotals(QDate from, QDate till) const
{
    return range(from, till,
                 [&](int d, QVector<double> &out) { out.append(dayTransformationTotals.value(d)); });
}

// The order is total, measurements, transformations; an empty vector means the day or the device
// is not held.
QVector<double> AnalyticsDatabase::deviceTotalForId(int deviceId, QDate date) const
{
    double const seconds = analyticsDaySeconds(date);
    for (int d = 0; d < daySeconds.size(); ++d) {
        if (daySeconds.at(d) != seconds)
            continue;
        int const i = dayDeviceIds.at(d).indexOf(deviceId);
        return i >= 0 ? sizesVector(dayDeviceSizes.at(d).at(i)) : QVector<double>();
    }
    return QVector<double>();
}

QVector<QVector<double>> AnalyticsDatabase::deviceTotalsForId(int deviceId, QDate from, QDate till) const
{
    QVector<QVector<double>> result;
    range(from, till, [&](int d, QVector<double> &) {
        int const i = dayDeviceIds.at(d).indexOf(deviceId);
        if (i >= 0)
            result.append(sizesVector(dayDeviceSizes.at(d).at(i)));
    });
    return result;
}

int AnalyticsDatabase::rowDeviceId(int row) const
{
    if (!currentHeld() || row < 0 || row >= dayDeviceIds.at(currentDateIndex).size())
        return -1;
    return dayDeviceIds.at(currentDateIndex).at(row);
}

// Points into dayDeviceSizes, so use it at once: a merge or clear can leave it dangling. Null for
// a row outside the current day.
AnalyticsDatabase::DeviceSizes const *AnalyticsDatabase::rowSizes(int row) const
{
    if (!currentHeld() || row < 0 || row >= dayDeviceSizes.at(currentDateIndex).size())
        return nullptr;
    return &dayDeviceSizes.at(currentDateIndex).at(row);
}

Qt::ItemFlags AnalyticsDatabase::flags(QModelIndex const &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

int AnalyticsDatabase::rowCount(QModelIndex const &parent) const
{
    return parent.isValid() || !currentHeld() ? 0 : dayDeviceIds.at(currentDateIndex).size();
}

int AnalyticsDatabase::columnCount(QModelIndex const &parent) const
{
    return parent.isValid() ? 0 : 4;
}

// Column 0 gives the device's name when the limit is on and the setup knows the device, else the
// numeric id.
QVariant AnalyticsDatabase::data(QModelIndex const &index, int role) const
{
    DeviceSizes const *sizes = index.isValid() ? rowSizes(index.row()) : nullptr;
    if (!sizes || index.column() < 0 || index.column() > 3)
        return QVariant();
    if (role == Qt::FontRole)
        return smallTableFontData();
    if (role != Qt::DisplayRole)
        return QVariant();
    if (index.column() > 0)
        return sizes->at(size_t(index.column() - 1));
    int const device = rowDeviceId(index.row());
    if (limitToSetup && setupDevices)
        if (SetupDevice const *named = setupDevices->setupDeviceWithSetupIdAndDeviceId(setupId, device))
            return named->Name;
    return device;
}

bool AnalyticsDatabase::setData(QModelIndex const &, QVariant const &, int)
{
    return true;
}

QModelIndex AnalyticsDatabase::index(int row, int column, QModelIndex const &parent) const
{
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QModelIndex AnalyticsDatabase::parent(QModelIndex const &) const
{
    return QModelIndex();
}

bool AnalyticsDatabase::setHeaderData(int, Qt::Orientation, QVariant const &, int)
{
    return true;
}

QVariant AnalyticsDatabase::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::FontRole)
        return smallTableFontData();
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < 4)
        return QString::fromLatin1(titles[section]);
    return QVariant();
}

// The accessors take source rows, so the source model must be this same database; it is neither
// set nor owned here.
AnalyticsDatabaseSortFilterProxyModel::AnalyticsDatabaseSortFilterProxyModel(AnalyticsDatabase *database,
                                                                             QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_database(database)
{
}

AnalyticsDatabaseSortFilterProxyModel::~AnalyticsDatabaseSortFilterProxyModel() = default;

bool AnalyticsDatabaseSortFilterProxyModel::filterAcceptsRow(int sourceRow, QModelIndex const &) const
{
    if (!m_database)
        return false;
    if (!m_database->limitToSetup)
        return true;
    // Tested before the lookup: rowDeviceId would give -1 for such a row, and counted accepts that
    // id while no setup devices are set.
    if (!m_database->rowSizes(sourceRow))
        return false;
    return m_database->counted(m_database->rowDeviceId(sourceRow));
}

bool AnalyticsDatabaseSortFilterProxyModel::lessThan(QModelIndex const &left, QModelIndex const &right) const
{
    if (!m_database)
        return false;
    AnalyticsDatabase::DeviceSizes const *a = m_database->rowSizes(left.row());
    AnalyticsDatabase::DeviceSizes const *b = m_database->rowSizes(right.row());
    int const column = left.column();
    if (!a || !b || column < 0 || column > 3)
        return false;
    // Sorts by the numeric id even where data shows a name.
    if (column == 0)
        return m_database->rowDeviceId(left.row()) < m_database->rowDeviceId(right.row());
    double const x = a->at(size_t(column - 1));
    double const y = b->at(size_t(column - 1));
    return !std::isnan(x) && !std::isnan(y) && x < y;
}
