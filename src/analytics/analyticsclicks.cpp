#include "analyticsclicks.h"

#include "tablefont.h"
#include "user.h"
#include "xmlvalue.h"

#include <QDebug>

#include <algorithm>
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
    gridSet(0, 0);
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

void AnalyticsClicks::setAskedDays(QDate first, QDate last)
{
    m_askedFirst = first;
    m_askedLast = last;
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
        int const heldDays = m_gridWidth > 0 ? entryDates.size() / m_gridWidth : 0;
        qint64 const first = qMax(periodStartDate.toJulianDay(), m_gridFrom);
        qint64 const last = qMin(stop.toJulianDay(), m_gridFrom + heldDays - 1);
        for (qint64 day = first; day <= last; ++day) {
            int const row = int(day - m_gridFrom) * m_gridWidth;
            for (int i = row; i < row + m_gridWidth; ++i)
                m_sums[entryUserIds.at(i)] += entryClickCounts.at(i);
        }
        m_sumsStart = periodStartDate;
        m_sumsStop = periodStopDate;
        m_sumsValid = true;
    }
    return int(m_sums.value(userId));
}

void AnalyticsClicks::resetInternalData()
{
    m_rowIds.clear();
    m_rowNames.clear();
    m_rowIds.reserve(userNames.size());
    m_rowNames.reserve(userNames.size());
    for (auto it = userNames.cbegin(); it != userNames.cend(); ++it) {
        m_rowIds.append(it.key());
        m_rowNames.append(it.value());
    }
}

int AnalyticsClicks::rowUserId(int row) const
{
    return row >= 0 && row < m_rowIds.size() ? m_rowIds.at(row) : 0;
}

QString AnalyticsClicks::stream()
{
    return QStringLiteral("<StatisticsClicks>\n</StatisticsClicks>\n");
}

bool AnalyticsClicks::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name == QLatin1String("StatisticsClicks")) {
        // A list inside the list is read as part of the outer one: only the
        // outermost list starts and ends a reply.
        if (m_lists.enter(parseSerial())) {
            m_replyClicks.clear();
            m_replyRuns.clear();
            lastEntryDate = QDate();
            insertIndex = 0;
        }
        m_reading = true;
        return true;
    }
    if (name != QLatin1String("StatisticsClicksEntry"))
        return true;
    // One walk over the attributes, the first of each name counting.
    QStringRef dateText, userText, countText;
    bool hasDate = false, hasUser = false, hasCount = false;
    for (QXmlStreamAttribute const &attribute : qAsConst(attributes)) {
        QStringRef const key = attribute.qualifiedName();
        if (!hasDate && key == QLatin1String("Date")) {
            dateText = attribute.value();
            hasDate = true;
        } else if (!hasUser && key == QLatin1String("UserId")) {
            userText = attribute.value();
            hasUser = true;
        } else if (!hasCount && key == QLatin1String("ClickCount")) {
            countText = attribute.value();
            hasCount = true;
        }
    }
    QDate const date = m_dayText.read(dateText);
    if (!date.isValid() || (m_askedFirst.isValid() && date < m_askedFirst)
        || (m_askedLast.isValid() && date > m_askedLast))
        return true;
    int const user = XmlValue::toInt(userText); // not a number reads 0
    int const clicks = XmlValue::toInt(countText);
    int const at = int(m_replyClicks.size());
    // The first entry of a day in this reply starts a run of that day.
    // The runs themselves tell the day of the last run, so an entry never
    // extends a run that is not there.
    if (m_replyRuns.empty() || m_replyRuns.back().day != date.toJulianDay()) {
        m_replyRuns.push_back(ReplyRun{date.toJulianDay(), at, at});
        lastEntryDate = date;
    }
    m_replyClicks.push_back(ReplyClick{user, clicks});
    m_replyRuns.back().end = at + 1;
    ++insertIndex;
    m_reading = true;
    return true;
}

bool AnalyticsClicks::parseEndElement(QString name, QXmlStreamAttributes)
{
    if (name != QLatin1String("StatisticsClicks"))
        return true;
    if (!m_lists.leave(parseSerial()) || !m_reading)
        return true;
    m_reading = false;
    // One run per day in day order: a day listed twice keeps its later run.
    std::stable_sort(m_replyRuns.begin(), m_replyRuns.end(),
                     [](ReplyRun const &a, ReplyRun const &b) { return a.day < b.day; });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_replyRuns.size(); ++i) {
        if (kept > 0 && m_replyRuns[kept - 1].day == m_replyRuns[i].day)
            m_replyRuns[kept - 1] = m_replyRuns[i];
        else
            m_replyRuns[kept++] = m_replyRuns[i];
    }
    m_replyRuns.resize(kept);
    beginResetModel();
    if (!rebuild(m_replyRuns))
        qDebug() << "AnalyticsClicks::parseEndElement - reply not taken: its days span more than"
                 << maximumGridDays << "days or" << maximumGridEntries << "entries";
    m_replyClicks.clear();
    m_replyRuns.clear();
    lastEntryDate = QDate();
    endResetModel();
    return true;
}

namespace {
template<class Runs>
bool listsDay(Runs const &days, qint64 day)
{
    auto const it = std::lower_bound(days.cbegin(), days.cend(), day,
                                     [](auto const &run, qint64 d) { return run.day < d; });
    return it != days.cend() && it->day == day;
}
} // namespace

void AnalyticsClicks::gridSet(qint64 from, int width)
{
    m_gridFrom = from;
    m_gridWidth = width;
    m_sumsValid = false;
}

// Held days that the reply does not list stay, read straight from the held
// grid (every day from the first held through the last, each with every held
// user in one order); the others give way to the reply's.
bool AnalyticsClicks::rebuild(std::vector<ReplyRun> const &reply)
{
    bool const held = !entryDates.isEmpty();
    if (!held && reply.empty()) {
        entryDates.clear();
        entrySeconds.clear();
        entryUserIds.clear();
        entryClickCounts.clear();
        gridSet(0, 0);
        return true;
    }
    qint64 const heldFrom = held ? entryDates.first().toJulianDay() : 0;
    qint64 const heldTill = held ? entryDates.last().toJulianDay() : -1;
    int const heldWidth = held ? int(entryDates.size() / (heldTill - heldFrom + 1)) : 0;
    qint64 from = held ? heldFrom : reply.front().day;
    qint64 till = held ? heldTill : reply.back().day;
    if (!reply.empty()) {
        from = qMin(from, reply.front().day);
        till = qMax(till, reply.back().day);
    }

    // Users in the order they first appear over the days. Every held day
    // that stays holds all held users, so the first of them brings them all.
    qint64 firstKept = heldTill + 1;
    for (qint64 day = heldFrom; day <= heldTill; ++day)
        if (!listsDay(reply, day)) {
            firstKept = day;
            break;
        }
    QVector<int> users;
    users.reserve(heldWidth);
    QHash<int, int> column;
    column.reserve(heldWidth);
    auto see = [&](int user) {
        if (!column.contains(user)) {
            column.insert(user, users.size());
            users.append(user);
        }
    };
    bool heldSeen = firstKept > heldTill;
    for (ReplyRun const &run : reply) {
        if (!heldSeen && firstKept < run.day) {
            for (int j = 0; j < heldWidth; ++j)
                see(entryUserIds.at(j));
            heldSeen = true;
        }
        for (int i = run.begin; i < run.end; ++i)
            see(m_replyClicks[std::size_t(i)].user);
    }
    if (!heldSeen)
        for (int j = 0; j < heldWidth; ++j)
            see(entryUserIds.at(j));

    int const width = users.size();
    // Days centuries apart (a damaged date) would ask for a grid beyond
    // memory: such a reply is not taken.
    if (till - from + 1 > maximumGridDays || (till - from + 1) * width > maximumGridEntries)
        return false;
    // The held grid keeps its place when its first day stays first and every
    // user keeps its column: only the reply's days are written.
    if (held && from == heldFrom && width == heldWidth && firstKept == heldFrom) {
        bool same = true;
        for (int j = 0; same && j < width; ++j)
            same = users.at(j) == entryUserIds.at(j);
        if (same) {
            gridSet(heldFrom, heldWidth);
            return mergeInPlace(reply, column);
        }
    }
    int const size = int((till - from + 1) * width);
    QVector<int> counts(size, 0);
    // The held counts of the days that stay, each user in its new column.
    QVector<int> heldColumn(heldWidth);
    for (int j = 0; j < heldWidth; ++j)
        heldColumn[j] = column.value(entryUserIds.at(j));
    for (qint64 day = heldFrom; day <= heldTill; ++day) {
        if (listsDay(reply, day))
            continue;
        int const *source = entryClickCounts.constData() + (day - heldFrom) * heldWidth;
        int *row = counts.data() + (day - from) * width;
        for (int j = 0; j < heldWidth; ++j)
            row[heldColumn.at(j)] = source[j];
    }
    // The reply's days: the first count of each user on each day.
    QVector<bool> set(width, false);
    for (ReplyRun const &run : reply) {
        int *row = counts.data() + (run.day - from) * width;
        set.fill(false);
        for (int i = run.begin; i < run.end; ++i) {
            ReplyClick const &click = m_replyClicks[std::size_t(i)];
            int const cell = column.value(click.user);
            if (!set.at(cell)) {
                set[cell] = true;
                row[cell] = click.count;
            }
        }
    }

    entryDates.clear();
    entrySeconds.clear();
    entryUserIds.clear();
    entryDates.reserve(size);
    entrySeconds.reserve(size);
    entryUserIds.reserve(size);
    entryClickCounts = counts;
    for (qint64 day = from; day <= till; ++day) {
        QDate const date = QDate::fromJulianDay(day);
        double const seconds = analyticsDaySeconds(date);
        entryDates.insert(entryDates.size(), width, date);
        entrySeconds.insert(entrySeconds.size(), width, seconds);
        entryUserIds += users;
    }
    gridSet(from, width);
    return true;
}

// The held entries stay where they are; days the reply lists are written
// over, days after the last held one are added. Nothing held is copied but
// by the growth of the sequences.
bool AnalyticsClicks::mergeInPlace(std::vector<ReplyRun> const &reply, QHash<int, int> const &column)
{
    int const width = m_gridWidth;
    qint64 const from = m_gridFrom;
    qint64 const heldTill = entryDates.last().toJulianDay();
    qint64 const till = reply.empty() ? heldTill : qMax(heldTill, reply.back().day);
    int const size = int((till - from + 1) * width);
    if (size > entryDates.size()) {
        QVector<int> const users = entryUserIds.mid(0, width);
        entryDates.reserve(size);
        entrySeconds.reserve(size);
        entryUserIds.reserve(size);
        entryClickCounts.reserve(size);
        for (qint64 day = heldTill + 1; day <= till; ++day) {
            QDate const date = QDate::fromJulianDay(day);
            entryDates.insert(entryDates.size(), width, date);
            entrySeconds.insert(entrySeconds.size(), width, analyticsDaySeconds(date));
            entryUserIds += users;
        }
        entryClickCounts.resize(size); // new days start at 0
    }
    // The reply's days: the first count of each user on each day.
    int *counts = entryClickCounts.data();
    std::vector<bool> set(std::size_t(width), false);
    for (ReplyRun const &run : reply) {
        int *row = counts + (run.day - from) * width;
        std::fill(row, row + width, 0);
        std::fill(set.begin(), set.end(), false);
        for (int i = run.begin; i < run.end; ++i) {
            ReplyClick const &click = m_replyClicks[std::size_t(i)];
            int const cell = column.value(click.user);
            if (!set[std::size_t(cell)]) {
                set[std::size_t(cell)] = true;
                row[cell] = click.count;
            }
        }
    }
    m_sumsValid = false;
    return true;
}

Qt::ItemFlags AnalyticsClicks::flags(QModelIndex const &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

int AnalyticsClicks::rowCount(QModelIndex const &parent) const
{
    return parent.isValid() ? 0 : m_rowIds.size();
}

int AnalyticsClicks::columnCount(QModelIndex const &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant AnalyticsClicks::data(QModelIndex const &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rowIds.size() || index.column() < 0
        || index.column() > 3)
        return QVariant();
    if (role == Qt::FontRole)
        return smallTableFontData();
    if (role != Qt::DisplayRole)
        return QVariant();
    int const id = m_rowIds.at(index.row());
    switch (index.column()) {
    case 0: {
        QString const &name = m_rowNames.at(index.row());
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
        return smallTableFontData();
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
    if (clicks)
        connect(clicks, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_usersIndexed = false; });
}

AnalyticsClicksSortFilterProxyModel::~AnalyticsClicksSortFilterProxyModel() = default;

void AnalyticsClicksSortFilterProxyModel::invalidate()
{
    m_usersIndexed = false;
    QSortFilterProxyModel::invalidate();
}

User const *AnalyticsClicksSortFilterProxyModel::userNamed(QString const &username) const
{
    Users *users = m_clicks->users;
    auto lookUp = [&]() -> User const * {
        int const position = m_userPositions.value(username, -1);
        User const *user = position >= 0 ? users->user(position) : nullptr;
        return user && user->Username == username ? user : nullptr;
    };
    if (m_usersIndexed && m_indexedUsers == users) {
        if (User const *user = lookUp())
            return user;
        // A position that no longer holds the name: the list changed.
        if (!m_userPositions.contains(username))
            return nullptr;
    }
    m_userPositions.clear();
    m_userPositions.reserve(users->size());
    // Backwards, so that the first user of a name keeps the place.
    for (int i = users->size() - 1; i >= 0; --i)
        m_userPositions.insert(users->user(i)->Username, i);
    m_indexedUsers = users;
    m_usersIndexed = true;
    return lookUp();
}

bool AnalyticsClicksSortFilterProxyModel::filterAcceptsRow(int sourceRow, QModelIndex const &) const
{
    if (!m_clicks)
        return true;
    QString const shown = m_clicks->index(sourceRow, 0).data().toString();
    if (!m_clicks->users)
        return true;
    User const *user = userNamed(shown);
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
