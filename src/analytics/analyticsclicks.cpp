#include "analyticsclicks.h"

#include "tablefont.h"
#include "user.h"
#include "xmlvalue.h"

#include <QDebug>

#include <limits>

namespace {

const char *const titles[4] = {"User", "First name", "Last name", "Clicks"};

} // namespace

AnalyticsClicks::AnalyticsClicks()
{
    clear();
}

AnalyticsClicks::~AnalyticsClicks() = default;

void AnalyticsClicks::clear()
{
    beginResetModel();
    entryDates.clear();
    entrySeconds.clear();
    entryUserIds.clear();
    entryClickCounts.clear();
    userNames.clear();
    periodStartDate = QDate();
    periodStopDate = QDate();
    m_dayRange.clear();
    m_sumsValid = false;
    endResetModel();
}

void AnalyticsClicks::setPeriodStartDate(QDate date)
{
    periodStartDate = date;
}

void AnalyticsClicks::setPeriodStopDate(QDate date)
{
    periodStopDate = date;
}

QDate AnalyticsClicks::actualFromDate() const
{
    return entryDates.isEmpty() ? QDate() : entryDates.first();
}

QDate AnalyticsClicks::actualTillDate() const
{
    return entryDates.isEmpty() ? QDate() : entryDates.last();
}

QVector<QDate> AnalyticsClicks::dates(int userId) const
{
    QVector<QDate> result;
    for (int i = 0; i < entryDates.size(); ++i)
        if (entryUserIds.at(i) == userId)
            result.append(entryDates.at(i));
    return result;
}

namespace {
// One user's values of the entries that fall in the period (its last day
// counted inclusively, as the plot's range is).
template<class Values>
QVector<double> periodValues(QVector<QDate> const &entryDates, QVector<int> const &entryUserIds,
                             Values const &values, QDate const &start, QDate const &stop, int userId)
{
    QVector<double> result;
    if (!stop.isValid())
        return result;
    QDate const end = stop.addDays(1);
    for (int i = 0; i < entryDates.size(); ++i) {
        QDate const day = entryDates.at(i);
        if (start.isValid() && day < start)
            continue;
        if (day > end)
            break;
        if (entryUserIds.at(i) == userId)
            result.append(double(values.at(i)));
    }
    return result;
}
}

QVector<double> AnalyticsClicks::datesInSeconds(int userId) const
{
    return periodValues(entryDates, entryUserIds, entrySeconds, periodStartDate, periodStopDate, userId);
}

QVector<double> AnalyticsClicks::clickCounts(int userId) const
{
    return periodValues(entryDates, entryUserIds, entryClickCounts, periodStartDate, periodStopDate, userId);
}

int AnalyticsClicks::periodSum(int userId) const
{
    // Without a valid stop the period is its start day alone; without a
    // valid start no held day is in it.
    if (!periodStartDate.isValid() || (periodStopDate.isValid() && periodStopDate < periodStartDate))
        return 0;
    QDate const stop = periodStopDate.isValid() ? periodStopDate : periodStartDate;
    if (!m_sumsValid || m_sumsStart != periodStartDate || m_sumsStop != periodStopDate) {
        m_sums.clear();
        for (qint64 day = periodStartDate.toJulianDay(); day <= stop.toJulianDay(); ++day) {
            auto const range = m_dayRange.constFind(day);
            if (range == m_dayRange.cend())
                continue;
            for (int i = range.value().first; i <= range.value().second; ++i)
                m_sums[entryUserIds.at(i)] += entryClickCounts.at(i);
        }
        m_sumsStart = periodStartDate;
        m_sumsStop = periodStopDate;
        m_sumsValid = true;
    }
    return int(m_sums.value(userId));
}

QVector<int> const &AnalyticsClicks::rowIds() const
{
    if (m_names.update(userNames))
        m_rowIds = userNames.keys().toVector();
    return m_rowIds;
}

int AnalyticsClicks::rowUserId(int row) const
{
    QVector<int> const &ids = rowIds();
    return row >= 0 && row < ids.size() ? ids.at(row) : 0;
}

QString AnalyticsClicks::stream()
{
    return QStringLiteral("<StatisticsClicks>\n</StatisticsClicks>\n");
}

bool AnalyticsClicks::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name == QLatin1String("StatisticsClicks")) {
        m_reply.clear();
        lastEntryDate = QDate();
        insertIndex = 0;
        m_reading = true;
        return true;
    }
    if (name != QLatin1String("StatisticsClicksEntry"))
        return true;
    QDate const date = m_dayText.read(attributes.value(QLatin1String("Date")));
    if (!date.isValid())
        return true;
    int const user = attributes.value(QLatin1String("UserId")).toInt(); // not a number reads 0
    int const clicks = attributes.value(QLatin1String("ClickCount")).toInt();
    // The first entry of a day in this reply starts the day afresh: a day
    // listed twice keeps its later run.
    if (!lastEntryDate.isValid() || lastEntryDate != date) {
        Run &run = m_reply[date.toJulianDay()];
        run = Run();
        run.date = date;
        lastEntryDate = date;
    }
    m_reply[date.toJulianDay()].clicks.append(qMakePair(user, clicks));
    ++insertIndex;
    m_reading = true;
    return true;
}

bool AnalyticsClicks::parseEndElement(QString name, QXmlStreamAttributes)
{
    if (name != QLatin1String("StatisticsClicks") || !m_reading)
        return true;
    m_reading = false;
    beginResetModel();
    if (!rebuild(m_reply))
        qDebug() << "AnalyticsClicks::parseEndElement - reply not taken: its days span more than"
                 << maximumGridEntries << "entries";
    m_reply.clear();
    endResetModel();
    return true;
}

// Held days that the reply does not list stay, read straight from the held
// grid (every day from the first held through the last, each with every held
// user in one order); the others give way to the reply's.
bool AnalyticsClicks::rebuild(QMap<qint64, Run> const &reply)
{
    bool const held = !entryDates.isEmpty();
    if (!held && reply.isEmpty()) {
        entryDates.clear();
        entrySeconds.clear();
        entryUserIds.clear();
        entryClickCounts.clear();
        m_dayRange.clear();
        m_sumsValid = false;
        return true;
    }
    qint64 const heldFrom = held ? entryDates.first().toJulianDay() : 0;
    qint64 const heldTill = held ? entryDates.last().toJulianDay() : -1;
    int const heldWidth = held ? int(entryDates.size() / (heldTill - heldFrom + 1)) : 0;
    qint64 from = held ? heldFrom : reply.firstKey();
    qint64 till = held ? heldTill : reply.lastKey();
    if (!reply.isEmpty()) {
        from = qMin(from, reply.firstKey());
        till = qMax(till, reply.lastKey());
    }

    // Users in the order they first appear over the days. Every held day
    // that stays holds all held users, so the first of them brings them all.
    qint64 firstKept = heldTill + 1;
    for (qint64 day = heldFrom; day <= heldTill; ++day)
        if (!reply.contains(day)) {
            firstKept = day;
            break;
        }
    QVector<int> users;
    QHash<int, int> column;
    auto see = [&](int user) {
        if (!column.contains(user)) {
            column.insert(user, users.size());
            users.append(user);
        }
    };
    bool heldSeen = firstKept > heldTill;
    for (auto it = reply.cbegin(); it != reply.cend(); ++it) {
        if (!heldSeen && firstKept < it.key()) {
            for (int j = 0; j < heldWidth; ++j)
                see(entryUserIds.at(j));
            heldSeen = true;
        }
        for (auto const &click : it.value().clicks)
            see(click.first);
    }
    if (!heldSeen)
        for (int j = 0; j < heldWidth; ++j)
            see(entryUserIds.at(j));

    int const width = users.size();
    // Days centuries apart (a damaged date) would ask for a grid beyond
    // memory: such a reply is not taken.
    if ((till - from + 1) * width > maximumGridEntries)
        return false;
    int const size = int((till - from + 1) * width);
    QVector<int> counts(size, 0);
    // The held counts of the days that stay, each user in its new column.
    QVector<int> heldColumn(heldWidth);
    for (int j = 0; j < heldWidth; ++j)
        heldColumn[j] = column.value(entryUserIds.at(j));
    for (qint64 day = heldFrom; day <= heldTill; ++day) {
        if (reply.contains(day))
            continue;
        int const *source = entryClickCounts.constData() + (day - heldFrom) * heldWidth;
        int *row = counts.data() + (day - from) * width;
        for (int j = 0; j < heldWidth; ++j)
            row[heldColumn.at(j)] = source[j];
    }
    // The reply's days: the first count of each user on each day.
    QVector<bool> set(width, false);
    for (auto it = reply.cbegin(); it != reply.cend(); ++it) {
        int *row = counts.data() + (it.key() - from) * width;
        set.fill(false);
        for (auto const &click : it.value().clicks) {
            int const cell = column.value(click.first);
            if (!set.at(cell)) {
                set[cell] = true;
                row[cell] = click.second;
            }
        }
    }

    entryDates.clear();
    entrySeconds.clear();
    entryUserIds.clear();
    m_dayRange.clear();
    m_sumsValid = false;
    entryDates.reserve(size);
    entrySeconds.reserve(size);
    entryUserIds.reserve(size);
    entryClickCounts = counts;
    for (qint64 day = from; day <= till; ++day) {
        QDate const date = QDate::fromJulianDay(day);
        double const seconds = analyticsDaySeconds(date);
        int const start = entryDates.size();
        entryDates.insert(entryDates.size(), width, date);
        entrySeconds.insert(entrySeconds.size(), width, seconds);
        entryUserIds += users;
        if (width)
            m_dayRange.insert(day, qMakePair(start, entryDates.size() - 1));
    }
    return true;
}

Qt::ItemFlags AnalyticsClicks::flags(QModelIndex const &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

int AnalyticsClicks::rowCount(QModelIndex const &parent) const
{
    return parent.isValid() ? 0 : userNames.size();
}

int AnalyticsClicks::columnCount(QModelIndex const &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant AnalyticsClicks::data(QModelIndex const &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= userNames.size() || index.column() < 0
        || index.column() > 3)
        return QVariant();
    if (role == Qt::FontRole)
        return smallTableFont();
    if (role != Qt::DisplayRole)
        return QVariant();
    int const id = rowUserId(index.row());
    switch (index.column()) {
    case 0: {
        QString const name = userNames.value(id);
        return name.isEmpty() ? QVariant(id) : QVariant(name);
    }
    case 1:
    case 2: {
        User const *user = users ? users->userWithId(id) : nullptr;
        if (!user)
            return QString();
        return index.column() == 1 ? user->FirstName : user->LastName;
    }
    default:
        return periodSum(id);
    }
}

bool AnalyticsClicks::setData(QModelIndex const &, QVariant const &, int)
{
    return true;
}

QModelIndex AnalyticsClicks::index(int row, int column, QModelIndex const &parent) const
{
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QModelIndex AnalyticsClicks::parent(QModelIndex const &) const
{
    return QModelIndex();
}

bool AnalyticsClicks::setHeaderData(int, Qt::Orientation, QVariant const &, int)
{
    return true;
}

QVariant AnalyticsClicks::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::FontRole)
        return smallTableFont();
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < 4)
        return QString::fromLatin1(titles[section]);
    return QVariant();
}

AnalyticsClicksSortFilterProxyModel::AnalyticsClicksSortFilterProxyModel(AnalyticsClicks *clicks,
                                                                         QObject *parent)
    : QSortFilterProxyModel(parent)
    , searchText(QStringLiteral(""))
    , m_clicks(clicks)
{
}

AnalyticsClicksSortFilterProxyModel::~AnalyticsClicksSortFilterProxyModel() = default;

bool AnalyticsClicksSortFilterProxyModel::filterAcceptsRow(int sourceRow, QModelIndex const &) const
{
    if (!m_clicks)
        return true;
    QString const shown = m_clicks->index(sourceRow, 0).data().toString();
    if (!m_clicks->users)
        return true;
    User const *user = m_clicks->users->userWithUsername(shown);
    if (!user)
        return true;
    if (!user->Analytics)
        return false;
    QString const search = searchText.toLower();
    if (search.isEmpty())
        return true;
    return user->FirstName.toLower().contains(search) || user->LastName.toLower().contains(search)
        || shown.toLower().contains(search);
}

bool AnalyticsClicksSortFilterProxyModel::lessThan(QModelIndex const &left, QModelIndex const &right) const
{
    int const column = left.column();
    if (column >= 0 && column <= 2)
        return QString::localeAwareCompare(left.data().toString(), right.data().toString()) < 0;
    if (column == 3)
        return left.data().toInt() < right.data().toInt();
    return false;
}
