/*
 * Turns a statistics reply into days of entries, shows one chosen day as a flat table and
 * aggregates chosen entries per day into plot series. parseElement() gathers the reply in m_reply,
 * and the closing tag of the outermost list moves its days into m_days within one model reset.
 * m_current points into m_days, so a change to that map has to be followed by
 * updateCurrentRange(), or by a null pointer as in clear(). The proxy model at the end reads
 * entries, names and filter texts straight from the api object rather than through model roles.
 */
#include "analyticsapi.h"

#include "tablefont.h"
#include "xmlvalue.h"

namespace {

// The values index attributeNames, and from FirstQuantityAttribute on they run in the order of
// AnalyticsApi::Quantity, so slot 14, "TimingMin", fills values[8]. A new attribute has to go into
// both lists at the same place.
enum {
    DateAttribute, AppIdAttribute, UserIdAttribute, MethodIdAttribute, RequestTypeIdAttribute, CountAttribute,
    FirstQuantityAttribute, attributeCount = FirstQuantityAttribute + AnalyticsApi::QuantityCount
};
// In the order the service writes them.
const char *const attributeNames[attributeCount] = {
    "Date", "AppId", "UserId", "MethodId", "RequestTypeId", "Count",
    "RequestSizeMin", "RequestSizeMax", "RequestSizeAvg", "RequestSizeTotal",
    "ResponseSizeMin", "ResponseSizeMax", "ResponseSizeAvg", "ResponseSizeTotal",
    "TimingMin", "TimingMax", "TimingAvg", "TimingTotal"};

// A decimal number cut toward zero. Plain texts ("-"? at most nine digits,
// then at most six after a point) are cut by hand: their integer part is the
// cut of the nearest double too, as a fraction of six digits stays further
// from the next whole number than half a double's step there. Anything else
// is read as a double first.
double wholeNumberOf(QStringRef const &text)
{
    int const size = text.size();
    QChar const *c = text.unicode();
    int i = size > 0 && c[0] == QLatin1Char('-') ? 1 : 0;
    bool const negative = i == 1;
    int const start = i;
    qint64 whole = 0;
    // Stopping after ten digits is enough to tell that a number is too long for the short way, and
    // keeps `whole` far from overflowing on a long run of digits.
    while (i < size && i - start < 10 && c[i].unicode() >= '0' && c[i].unicode() <= '9')
        whole = whole * 10 + (c[i++].unicode() - '0');
    int const digits = i - start;
    bool plain = digits >= 1 && digits <= 9;
    if (plain && i < size) {
        plain = c[i] == QLatin1Char('.');
        int const point = ++i;
        while (plain && i < size && c[i].unicode() >= '0' && c[i].unicode() <= '9')
            ++i;
        plain = plain && i == size && i - point >= 1 && i - point <= 6;
    }
    if (!plain)
        return wholeNumber(text.toDouble());
    return negative ? -double(whole) : double(whole);
}

// Columns follow data(): the key, four names, the count, then the quantities in enum order from
// column 6.
const char *const titles[18] = {"Index", "App", "User", "Method", "Req Type", "#",
                                "Req Min", "Req Max", "Req Avg", "Req Tot",
                                "Res Min", "Res Max", "Res Avg", "Res Tot",
                                "Time Min", "Time Max", "Time Avg", "Time Tot"};

QVariant nameOrId(QMap<int, QString> const &names, int id)
{
    // An id that is unknown and an id with an empty name look the same here; both show the number.
    QString const name = names.value(id);
    return name.isEmpty() ? QVariant(id) : QVariant(name);
}

} // namespace

QString AnalyticsApi::Entry::key() const
{
    QChar const separator = QLatin1Char('_');
    return QString::number(appId) + separator + QString::number(userId) + separator + QString::number(methodId)
         + separator + QString::number(requestTypeId);
}

// The inverse of Entry::key(). "3_7_12_1" gives the four ids, while "3_07_12_1" fails because 7 is
// written back as "7". On false, *ids is left as it was.
bool AnalyticsApi::keyIds(QString const &key, Ids *ids)
{
    QVector<QStringRef> const parts = key.splitRef(QLatin1Char('_'));
    if (parts.size() != 4)
        return false;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts.at(i).toInt(&ok);
        // "+3" or "03" names no entry: keys are written in plain decimal.
        if (!ok || parts.at(i) != QString::number(values[i]))
            return false;
    }
    *ids = Ids{values[0], values[1], values[2], values[3]};
    return true;
}

namespace {

// A template because Ids is a private type of AnalyticsApi: it can't be named here, but it can be
// deduced from the argument.
template<class Ids>
quint64 idsHash(Ids const &ids)
{
    // The casts to quint32 keep a negative id within its own half; widened directly, its sign bits
    // would overwrite the id packed above it.
    quint64 const a = quint32(ids.app) | quint64(quint32(ids.user)) << 32;
    quint64 const b = quint32(ids.method) | quint64(quint32(ids.requestType)) << 32;
    quint64 h = (a ^ (b * 0x9E3779B97F4A7C15ULL)) * 0xBF58476D1CE4E5B9ULL;
    // The lookup takes its slot from the low bits, so the high bits, where the multiplications mix
    // the most, are folded down.
    return h ^ (h >> 31);
}

} // namespace

void AnalyticsApi::Day::buildLookup()
{
    size_t const n = ids.size();
    // Room kept for a larger day than this one came to is given back.
    if (entries.capacity() > n + n / 2) {
        entries.shrink_to_fit();
        ids.shrink_to_fit();
    }
    // Eleven entries fit 16 slots (11 + 5 = 16), twelve need 32 (12 + 6 = 18). Some slot therefore
    // stays free, which is what ends the probing here and in firstEntry() for ids that are absent.
    size_t size = 16;
    while (size < n + n / 2)
        size *= 2;
    m_lookup.assign(size, -1);
    size_t const mask = size - 1;
    for (size_t i = 0; i < n; ++i) {
        // Entries go in in order, so a repeated key keeps its first.
        for (size_t at = size_t(idsHash(ids[i])) & mask;; at = (at + 1) & mask) {
            int const held = m_lookup[at];
            if (held < 0) {
                m_lookup[at] = int(i);
                break;
            }
            if (ids[size_t(held)] == ids[i])
                break;
        }
    }
}

// Probes as buildLookup() does, so hash, mask and step have to stay the same in both. A free slot
// holds -1, which is also the answer for ids not found. The lookup is built here only if it is
// still empty; entries appended after it was built would not be found.
int AnalyticsApi::Day::firstEntry(Ids const &wanted)
{
    if (ids.empty())
        return -1;
    if (m_lookup.empty())
        buildLookup();
    size_t const mask = m_lookup.size() - 1;
    for (size_t at = size_t(idsHash(wanted)) & mask;; at = (at + 1) & mask) {
        int const held = m_lookup[at];
        if (held < 0 || ids[size_t(held)] == wanted)
            return held;
    }
}

AnalyticsApi::AnalyticsApi()
{
    clear();
}

AnalyticsApi::~AnalyticsApi() = default;

// m_current is dropped together with the days it points into, inside the reset, so that no view
// asks for a row of a destroyed day. A reply being read at that moment is kept and still arrives
// at its closing tag.
void AnalyticsApi::clear()
{
    beginResetModel();
    appNames.clear();
    userNames.clear();
    methodNames.clear();
    requestTypeNames.clear();
    m_days.clear();
    m_current = nullptr;
    currentDate = QDate();
    currentFirstRow = -1;
    currentLastRow = -1;
    appFilter = userFilter = methodFilter = requestTypeFilter = QStringLiteral("All");
    endResetModel();
}

// Writes an empty list whatever is held, so reading the text back brings no entries.
QString AnalyticsApi::stream()
{
    return QStringLiteral("<StatisticsApi>\n</StatisticsApi>\n");
}

bool AnalyticsApi::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name == QLatin1String("StatisticsApi")) {
        // A list inside the list is read as part of the outer one.
        if (!m_lists.enter(parseSerial()))
            return true;
        // Days left from a reply that broke off before its closing tag are dropped here. m_run
        // points into m_reply and has to go with them.
        m_reply.clear();
        m_run = nullptr;
        m_lastEntryDate = QDate();
        m_reading = true;
        return true;
    }
    if (name != QLatin1String("StatisticsApiEntry"))
        return true;

    // One walk over the attributes; they come in one order, so each is
    // looked for at its own place first. The first of each name counts.
    QStringRef texts[attributeCount];
    // One bit per slot marks the attributes already taken. If "UserId" is missing, "MethodId"
    // comes at place 2, fails the direct comparison and is found at slot 3 by the scan, as are the
    // ones after it.
    unsigned found = 0;
    int k = 0;
    for (QXmlStreamAttribute const &attribute : qAsConst(attributes)) {
        QStringRef const key = attribute.qualifiedName();
        int slot = -1;
        if (k < attributeCount && key == QLatin1String(attributeNames[k]))
            slot = k;
        else
            for (int j = 0; j < attributeCount && slot < 0; ++j)
                if (key == QLatin1String(attributeNames[j]))
                    slot = j;
        ++k;
        if (slot >= 0 && !(found & (1u << slot))) {
            found |= 1u << slot;
            // The texts refer to strings inside `attributes`, which must stay unchanged until they
            // are converted below.
            texts[slot] = attribute.value();
        }
    }
    // An entry without a valid day is skipped without failing the parse.
    QDate const date = m_dayText.read(texts[DateAttribute]);
    if (!date.isValid())
        return true;
    Entry entry;
    entry.appId = XmlValue::toInt(texts[AppIdAttribute]); // not a number reads 0
    entry.userId = XmlValue::toInt(texts[UserIdAttribute]);
    entry.methodId = XmlValue::toInt(texts[MethodIdAttribute]);
    entry.requestTypeId = XmlValue::toInt(texts[RequestTypeIdAttribute]);
    entry.count = XmlValue::toInt(texts[CountAttribute]);
    for (int q = 0; q < QuantityCount; ++q)
        entry.values[q] = qint32(wholeNumberOf(texts[FirstQuantityAttribute + q]));

    // The first entry of a day in this reply starts the day afresh: a day
    // listed twice keeps its later run.
    if (!m_run || !m_lastEntryDate.isValid() || m_lastEntryDate != date) {
        // Days of a reply are much alike in size: room for as many entries
        // as the last one saves the copies of a growing run.
        size_t const expected = m_run ? m_run->entries.size() : 0;
        // A change of date ends the previous run, so its day is complete and can be indexed.
        if (m_run)
            m_run->buildLookup();
        double const seconds = analyticsDaySeconds(date);
        // A QMap keeps its nodes in place as others are inserted, so m_run stays valid while
        // further days are added. With runs of days 1, 2 and 1 again, the third run empties day 1
        // and leaves day 2 alone.
        Day &day = m_reply[seconds];
        day = Day();
        day.date = date;
        day.seconds = seconds;
        // Reserved after the assignment above, which would otherwise replace the vectors along
        // with their room.
        day.entries.reserve(expected);
        day.ids.reserve(expected);
        m_run = &day;
        m_lastEntryDate = date;
    }
    // Both vectors grow together: ids[i] belongs to entries[i], and firstEntry() returns an index
    // meant for either.
    m_run->ids.push_back(Ids{entry.appId, entry.userId, entry.methodId, entry.requestTypeId});
    m_run->entries.push_back(entry);
    m_reading = true;
    return true;
}

bool AnalyticsApi::parseEndElement(QString name, QXmlStreamAttributes)
{
    // leave() is asked before m_reading, so the depth is counted down for every closing list tag.
    // An inner list ends nothing; its entries stay with the outer one.
    if (name != QLatin1String("StatisticsApi") || !m_lists.leave(parseSerial()) || !m_reading)
        return true;
    // The last run has no change of date after it that would index it.
    if (m_run)
        m_run->buildLookup();
    // Each day of the reply replaces the held day in place or goes in at its
    // place in day order.
    beginResetModel();
    // Held days that the reply doesn't list stay as they are.
    for (auto it = m_reply.begin(); it != m_reply.end(); ++it)
        m_days[it.key()] = std::move(it.value());
    m_reply.clear();
    m_run = nullptr;
    m_reading = false;
    // The reply may have replaced the current day, brought it for the first time, or shifted its
    // rows by adding earlier days.
    updateCurrentRange();
    endResetModel();
    return true;
}

// The row range counts through all held days: with 3, 5 and 4 entries and the second day current,
// it is 3 to 7. Table rows themselves start at 0 within the day, so only the length of the range
// matters to rowCount().
void AnalyticsApi::updateCurrentRange()
{
    m_current = nullptr;
    currentFirstRow = currentLastRow = -1;
    if (m_days.isEmpty() || !currentDate.isValid())
        return;
    double const seconds = analyticsDaySeconds(currentDate);
    int first = 0;
    for (auto it = m_days.cbegin(); it != m_days.cend(); ++it) {
        // Comparing doubles exactly works because both come from analyticsDaySeconds() for a date.
        if (it.key() == seconds) {
            if (!it.value().entries.empty()) {
                m_current = &it.value();
                currentFirstRow = first;
                currentLastRow = first + int(it.value().entries.size()) - 1;
            }
            return;
        }
        first += int(it.value().entries.size());
    }
}

void AnalyticsApi::setCurrentDate(QDate date)
{
    beginResetModel();
    // The date is kept even if no such day is held; the table is then empty until a reply brings
    // the day.
    currentDate = date;
    updateCurrentRange();
    endResetModel();
}

QDate AnalyticsApi::actualFromDate() const
{
    return m_days.isEmpty() ? QDate() : m_days.first().date;
}

QDate AnalyticsApi::actualTillDate() const
{
    return m_days.isEmpty() ? QDate() : m_days.last().date;
}

int AnalyticsApi::entryCount() const
{
    int n = 0;
    for (Day const &day : m_days)
        n += int(day.entries.size());
    return n;
}

// An invalid `first` just leaves the series empty. An invalid `last`, or one before `first`, still
// covers the first day, as the loop tests its end after the body. A day with entries but no match
// adds a point of zeros; a day without entries adds none, so the series stay equally long.
void AnalyticsApi::calculateStatistics(QStringList keys, QDate first, QDate last)
{
    m_seriesDays.clear();
    m_seriesSeconds.clear();
    m_seriesCount.clear();
    for (QVector<double> &series : m_series)
        series.clear();
    if (!first.isValid())
        return;

    // Keys in list order, a key repeated counting again; a text that is no
    // entry key matches nothing. Each distinct key gets a slot, looked up
    // once per day.
    QHash<Ids, int> slotOf;
    // Keys A, B, A give slotIds {A, B} and wanted {0, 1, 0}: two lookups per day, with A counted
    // twice in the sums and in `matched`.
    QVector<Ids> slotIds;
    QVector<int> wanted;
    wanted.reserve(keys.size());
    for (QString const &key : qAsConst(keys)) {
        Ids ids;
        if (!keyIds(key, &ids))
            continue;
        auto slot = slotOf.constFind(ids);
        if (slot == slotOf.cend()) {
            slot = slotOf.insert(ids, slotIds.size());
            slotIds.append(ids);
        }
        wanted.append(slot.value());
    }
    QVector<int> firstOfSlot(slotIds.size(), -1);

    QDate date = first;
    do {
        double const seconds = analyticsDaySeconds(date);
        auto const found = m_days.find(seconds);
        if (found != m_days.end() && !found.value().entries.empty()) {
            Day &day = found.value();
            double count = 0;
            double minimum[3] = {0, 0, 0};
            double maximum[3] = {0, 0, 0};
            double averages[3] = {0, 0, 0};
            double totals[3] = {0, 0, 0};
            int matched = 0;
            for (int s = 0; s < slotIds.size(); ++s)
                firstOfSlot[s] = day.firstEntry(slotIds.at(s));
            for (int slot : qAsConst(wanted)) {
                int const i = firstOfSlot.at(slot);
                if (i < 0)
                    continue;
                Entry const &entry = day.entries.at(i);
                count += entry.count;
                for (int k = 0; k < 3; ++k) {
                    // Relies on the Quantity order: blocks of four for request size, response size
                    // and timing, each as minimum, maximum, average and total. m_series is filled
                    // by the same arithmetic below.
                    qint32 const *v = entry.values + 4 * k;
                    if (matched == 0 || v[0] < minimum[k])
                        minimum[k] = v[0];
                    if (v[1] > maximum[k])
                        maximum[k] = v[1];
                    // Each matched entry weighs the same, however many calls it counts: averages
                    // of 10 and 15 give 25 / 2 = 12.5, appended as 12.
                    averages[k] += v[2];
                    totals[k] += v[3];
                }
                ++matched;
            }
            m_seriesDays.append(day.date);
            m_seriesSeconds.append(seconds);
            m_seriesCount.append(count);
            for (int k = 0; k < 3; ++k) {
                m_series[4 * k].append(minimum[k]);
                m_series[4 * k + 1].append(maximum[k]);
                // The mean of the entries' averages, cut to a whole number.
                m_series[4 * k + 2].append(matched ? std::trunc(averages[k] / matched) : 0.0);
                m_series[4 * k + 3].append(totals[k]);
            }
        }
        date = date.addDays(1);
    } while (last.isValid() && date <= last);
}

namespace {

// One element per entry of each held day from `first` through `last`, which
// is what the range queries give.
template<class Days, class Pick>
auto heldEntriesIn(Days const &days, QDate first, QDate last, Pick pick)
{
    // decltype doesn't evaluate its operand, so first() is not called and an empty map is fine.
    QVector<decltype(pick(days.first()))> result;
    double const from = analyticsDaySeconds(first);
    double const till = analyticsDaySeconds(last);
    for (auto const &day : days) {
        if (day.entries.empty())
            continue;
        // Days come in ascending order, so nothing after this one can be in range.
        if (day.seconds > till)
            break;
        // A day with three entries adds its value three times.
        if (day.seconds >= from)
            result.insert(result.size(), int(day.entries.size()), pick(day));
    }
    return result;
}

} // namespace

QVector<QDate> AnalyticsApi::dates(QDate first, QDate last) const
{
    return heldEntriesIn(m_days, first, last, [](Day const &day) { return day.date; });
}

QVector<double> AnalyticsApi::datesInSeconds(QDate first, QDate last) const
{
    return heldEntriesIn(m_days, first, last, [](Day const &day) { return day.seconds; });
}

// `row` counts within the current day. The pointer is good only until the days change, so it
// should not be kept.
AnalyticsApi::Entry const *AnalyticsApi::currentEntry(int row) const
{
    return m_current && row >= 0 && row < int(m_current->entries.size()) ? &m_current->entries.at(row)
                                                                     : nullptr;
}

Qt::ItemFlags AnalyticsApi::flags(QModelIndex const &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

int AnalyticsApi::rowCount(QModelIndex const &parent) const
{
    if (parent.isValid() || currentFirstRow < 0 || currentLastRow < 0)
        return 0;
    return currentLastRow - currentFirstRow + 1;
}

int AnalyticsApi::columnCount(QModelIndex const &parent) const
{
    return parent.isValid() ? 0 : 18;
}

QVariant AnalyticsApi::data(QModelIndex const &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    Entry const *entry = currentEntry(index.row());
    if (!entry || index.column() < 0 || index.column() >= 18)
        return QVariant();
    if (role == Qt::FontRole)
        return smallTableFontData();
    if (role != Qt::DisplayRole)
        return QVariant();
    // Column 0 gives the key text that calculateStatistics() accepts. Names fall back to the id,
    // and columns 6 to 17 map to quantities 0 to 11.
    switch (index.column()) {
    case 0: return entry->key();
    case 1: return nameOrId(appNames, entry->appId);
    case 2: return nameOrId(userNames, entry->userId);
    case 3: return nameOrId(methodNames, entry->methodId);
    case 4: return nameOrId(requestTypeNames, entry->requestTypeId);
    case 5: return entry->count;
    default: return entry->value(index.column() - 6);
    }
}

bool AnalyticsApi::setData(QModelIndex const &, QVariant const &, int)
{
    return true;
}

QModelIndex AnalyticsApi::index(int row, int column, QModelIndex const &parent) const
{
    // hasIndex() checks against rowCount() and columnCount(), which are 0 below a valid parent, so
    // the table stays flat.
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QModelIndex AnalyticsApi::parent(QModelIndex const &) const
{
    return QModelIndex();
}

bool AnalyticsApi::setHeaderData(int, Qt::Orientation, QVariant const &, int)
{
    return true;
}

QVariant AnalyticsApi::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::FontRole)
        return smallTableFontData();
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < 18)
        return QString::fromLatin1(titles[section]);
    return QVariant();
}

bool AnalyticsApiSortFilterProxyModel::NameFilter::passes(QMap<int, QString> const &map,
                                                          QString const &filter, int id)
{
    if (filter == QLatin1String("All"))
        return true;
    // The matching ids are kept between rows and gathered again only when update() reports a
    // change of the names or the filter text differs.
    if (names.update(map) || filter != text) {
        text = filter;
        ids.clear();
        // With names 1 "Mail", 4 "Chat" and 9 "Mail", the filter "Mail" gives ids 1 and 9, while
        // "News" gives id 0 alone, which is also what an id that isn't a number reads as.
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            if (it.value() == filter)
                ids.insert(it.key());
        if (ids.isEmpty())
            ids.insert(0);
    }
    return ids.contains(id);
}

// Keeps the pointer without owning it and doesn't set the source model. That has to be the same
// api object, since filterAcceptsRow() uses source rows as rows of its current day.
AnalyticsApiSortFilterProxyModel::AnalyticsApiSortFilterProxyModel(AnalyticsApi *api, QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_api(api)
{
}

AnalyticsApiSortFilterProxyModel::~AnalyticsApiSortFilterProxyModel() = default;

bool AnalyticsApiSortFilterProxyModel::filterAcceptsRow(int sourceRow, QModelIndex const &) const
{
    AnalyticsApi::Entry const *entry = m_api ? m_api->currentEntry(sourceRow) : nullptr;
    if (!entry)
        return false;
    // The name maps and filter texts are plain members whose change emits no signal, so whoever
    // changes them has to make the proxy filter again. A filter's kept ids are brought up to date
    // only when the ones before it let the row pass.
    return m_filters[0].passes(m_api->appNames, m_api->appFilter, entry->appId)
        && m_filters[1].passes(m_api->userNames, m_api->userFilter, entry->userId)
        && m_filters[2].passes(m_api->methodNames, m_api->methodFilter, entry->methodId)
        && m_filters[3].passes(m_api->requestTypeNames, m_api->requestTypeFilter, entry->requestTypeId);
}

// Columns 1 to 4 sort as text in the user's locale, a nameless id by its digits. From column 5 on
// values compare as numbers, so 9 comes before 10, while in the key column "10_1_1_1" comes before
// "9_1_1_1".
bool AnalyticsApiSortFilterProxyModel::lessThan(QModelIndex const &left, QModelIndex const &right) const
{
    QVariant const a = left.data();
    QVariant const b = right.data();
    int const column = left.column();
    if (column >= 1 && column <= 4)
        return QString::localeAwareCompare(a.toString(), b.toString()) < 0;
    if (column >= 5)
        return a.toDouble() < b.toDouble();
    return a.toString() < b.toString();
}
