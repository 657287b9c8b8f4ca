#include "settingspage.h"

#include "authentication.h"
#include "keyedtable.h"
#include "permission.h"
#include "servicecall.h"
#include "textorder.h"
#include "user.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCollator>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QNetworkReply>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <numeric>
#include <system_error>
#include <thread>
#include <vector>

namespace {
// Items carry their object's id under this role.
constexpr int IdRole = Qt::UserRole + 1;
char const polledIdProperty[] = "quorvanePolledId";
}

SettingsPage::SettingsPage(QListWidget *list, QLineEdit *search) : m_list(list), m_search(search) {}

QStringList SettingsPage::words() const
{
    return m_search ? words(m_search->text()) : QStringList();
}

QStringList SettingsPage::words(QString const &text)
{
    return text.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

namespace {
// Whether the lower-cased word occurs in field.toLower(). A plain ASCII
// field is lowered character by character on the fly: a search keystroke
// then builds no lowered copy of every listed object's texts.
bool containsLowered(QStringView field, QString const &word)
{
    const QChar *text = field.data();
    const int length = int(field.size());
    for (int i = 0; i < length; ++i)
        if (text[i].unicode() >= 0x80)
            return field.toString().toLower().contains(word);
    const QChar *pattern = word.constData();
    const int size = word.size();
    for (int start = 0; start + size <= length; ++start) {
        int j = 0;
        for (; j < size; ++j) {
            ushort c = text[start + j].unicode();
            if (c >= 'A' && c <= 'Z')
                c = ushort(c - 'A' + 'a');
            if (c != pattern[j].unicode())
                break;
        }
        if (j == size)
            return true;
    }
    return false;
}

template<typename Fields>
bool matchesAll(QStringList const &words, Fields const &fields)
{
    for (QString const &word : words) {
        bool found = false;
        for (auto const &field : fields)
            if (containsLowered(field, word)) {
                found = true;
                break;
            }
        if (!found)
            return false;
    }
    return true;
}
}

bool SettingsPage::matches(QStringList const &words, std::initializer_list<QStringView> fields)
{
    return matchesAll(words, fields);
}

bool SettingsPage::matches(QStringList const &words, QStringList const &fields)
{
    return matchesAll(words, fields);
}

bool SettingsPage::matches(QStringList const &words, std::vector<QStringView> const &fields)
{
    return matchesAll(words, fields);
}

namespace {
// The collation ranks of texts, as one full sort of them found them: texts
// that collate equal share a rank. Made on any thread.
struct RankTable
{
    QString collation;
    // Without a hash node per text: a long list allocated one for each.
    KeyedTable<QString, int> ranks;
    // One more than the highest rank.
    int rankCount = 0;

    // The rank of a text whose shared data is that of a text in ranks,
    // found by the data's address: a text taken again from the same record
    // is neither read nor hashed. -1 when not found so.
    int rankBySharing(QString const &text) const
    {
        if (bySharing.empty())
            return -1;
        const void *data = address(text);
        for (size_t i = slot(data);; i = (i + 1) & (bySharing.size() - 1)) {
            Shared const &entry = bySharing[i];
            if (entry.data == data)
                return entry.rank;
            if (!entry.data)
                return -1;
        }
    }
    // Called after ranks changed. The keys of ranks keep the data alive, so
    // an address stands for one text while it is listed here.
    void indexSharing()
    {
        size_t capacity = 16;
        while (capacity < size_t(ranks.size()) * 2)
            capacity *= 2;
        bySharing.assign(capacity, Shared());
        for (int k = 0; k < ranks.size(); ++k) {
            const void *data = address(ranks.key(k));
            size_t i = slot(data);
            while (bySharing[i].data && bySharing[i].data != data)
                i = (i + 1) & (capacity - 1);
            bySharing[i] = Shared{data, ranks.value(k)};
        }
    }
    // The ranks of the entries' texts, one per entry, when all of them are
    // here under that collation.
    bool ranksOf(QVector<SettingsPage::Entry> const &entries, QString const &collationName, std::vector<int> *found) const
    {
        if (collation != collationName)
            return false;
        found->assign(size_t(entries.size()), 0);
        for (int i = 0; i < entries.size(); ++i) {
            QString const &text = entries.at(i).text;
            int rank = rankBySharing(text);
            if (rank < 0) {
                int const *held = ranks.find(text);
                if (!held)
                    return false;
                rank = *held;
            }
            (*found)[size_t(i)] = rank;
        }
        return true;
    }

private:
    struct Shared
    {
        const void *data = nullptr;
        int rank = 0;
    };
    static const void *address(QString const &text) { return const_cast<QString &>(text).data_ptr(); }
    size_t slot(const void *data) const
    {
        return size_t((quintptr(data) >> 4) * 0x9E3779B97F4A7C15ull >> 20) & (bySharing.size() - 1);
    }
    std::vector<Shared> bySharing;
};

// The ranks of the texts a list showed when it was last sorted in full,
// kept with the list. A search keystroke mostly lists some of them again:
// those are put in order by their ranks, without a key or a locale-aware
// compare per text. It also tells whether the list's items may be
// rewritten by the next rebuild, and in which order the list keeps itself
// sorted.
class ListOrder : public QObject, public RankTable
{
public:
    explicit ListOrder(QObject *list) : QObject(list) { setObjectName(objectNameOfAll()); }
    static QString objectNameOfAll() { return QStringLiteral("quorvaneListOrder"); }

    static ListOrder *of(QListWidget *list, bool create)
    {
        auto *order = dynamic_cast<ListOrder *>(
            list->findChild<QObject *>(objectNameOfAll(), Qt::FindDirectChildrenOnly));
        if (!order && create)
            order = new ListOrder(list);
        return order;
    }

    // Set by a rebuild that left only texts and ids on the items.
    bool rewritable = false;
    // The SettingsPage::Order the items were rewritten in.
    int order = -1;
    // The rows as the last rewrite left them, while nobody else has changed
    // the list since: a row found unchanged is then not read back.
    QVector<SettingsPage::Entry> shown;
    bool shownValid = false;
    // Set while a fill appends rows that `shown` already holds.
    bool filling = false;

    void watch(QAbstractItemModel *model)
    {
        if (watching)
            return;
        watching = true;
        const auto stale = [this] {
            if (!filling)
                shownValid = false;
        };
        connect(model, &QAbstractItemModel::dataChanged, this, stale);
        connect(model, &QAbstractItemModel::rowsInserted, this, stale);
        connect(model, &QAbstractItemModel::rowsRemoved, this, stale);
        connect(model, &QAbstractItemModel::rowsMoved, this, stale);
        connect(model, &QAbstractItemModel::layoutChanged, this, stale);
        connect(model, &QAbstractItemModel::modelReset, this, stale);
    }

private:
    bool watching = false;
};
}

namespace {
// Appends entries as rows: one insertion of all of them, so the view hears
// of them once, then their ids.
// The entries' positions in the collation order of a locale, equal texts
// in position order. A long list has its keys made and its parts sorted on
// several threads, each with a collator of its own, and the parts merged
// after: a key per text on one thread held the window for over a second
// for hundreds of thousands of names.
class CollatedOrder
{
public:
    CollatedOrder(QVector<SettingsPage::Entry> const &entries, QLocale const &locale)
    {
        const int count = entries.size();
        const int threads = count < 16384 ? 1 : qBound(1, QThread::idealThreadCount(), 8);
        m_per = qMax(1, (count + threads - 1) / threads);
        const int parts = (count + m_per - 1) / m_per;
        m_parts.resize(size_t(parts));
        positions.resize(size_t(count));
        std::iota(positions.begin(), positions.end(), 0);
        const auto less = [this](int a, int b) { return this->less(a, b); };
        const auto sortPart = [&](int part) {
            const int from = part * m_per;
            const int to = qMin(count, from + m_per);
            // One collator is not to be used by two threads.
            QCollator collator(locale);
            QVector<QCollatorSortKey> &keys = m_parts[size_t(part)];
            keys.reserve(to - from);
            for (int i = from; i < to; ++i)
                keys.append(collator.sortKey(entries.at(i).text));
            std::stable_sort(positions.begin() + from, positions.begin() + to, less);
        };
        std::vector<std::thread> workers;
        std::vector<int> here{0};
        for (int part = 1; part < parts; ++part) {
            try {
                workers.emplace_back(sortPart, part);
            } catch (std::system_error const &) {
                here.push_back(part);
            }
        }
        for (int part : here)
            if (part < parts)
                sortPart(part);
        for (std::thread &worker : workers)
            worker.join();
        for (int width = m_per; width < count; width *= 2)
            for (int from = 0; from + width < count; from += 2 * width)
                std::inplace_merge(positions.begin() + from, positions.begin() + from + width,
                                   positions.begin() + qMin(count, from + 2 * width), less);
    }
    bool less(int a, int b) const { return key(a).compare(key(b)) < 0; }
    bool same(int a, int b) const { return key(a).compare(key(b)) == 0; }

    std::vector<int> positions;

private:
    QCollatorSortKey const &key(int i) const { return m_parts[size_t(i / m_per)].at(i % m_per); }

    int m_per = 1;
    std::vector<QVector<QCollatorSortKey>> m_parts;
};

// The ranks of the entries' texts (*ranks, one per entry) in the
// collation of the locale, and the table of them. Runs on any thread.
RankTable rankTexts(QVector<SettingsPage::Entry> const &entries, QLocale const &locale, std::vector<int> *ranks)
{
    const int count = entries.size();
    // Without a language the collation is the plain order of the
    // characters, which needs no key; otherwise sort keys give it at the
    // cost of one key per text.
    const bool plain = QCollator(locale).locale().language() == QLocale::C;
    std::unique_ptr<CollatedOrder> collated;
    std::vector<int> positions;
    std::vector<bool> plainSame;
    if (plain) {
        positions = plainTextOrder(
            count, [&entries](int i) -> QString const & { return entries.at(i).text; }, true, &plainSame);
    } else {
        collated = std::make_unique<CollatedOrder>(entries, locale);
        positions = std::move(collated->positions);
    }
    // Of the entries at k - 1 and k of the order.
    const auto same = [&](int k) {
        return plain ? bool(plainSame[size_t(k)]) : collated->same(positions[size_t(k - 1)], positions[size_t(k)]);
    };
    RankTable table;
    table.collation = locale.name();
    table.ranks.reserve(count);
    ranks->assign(size_t(count), 0);
    // Texts that collate equal share a rank.
    int rank = -1;
    for (int k = 0; k < count; ++k) {
        if (k == 0 || !same(k))
            ++rank;
        (*ranks)[size_t(positions[size_t(k)])] = rank;
    }
    // Kept in the order the texts were added, which is mostly the order
    // they lie in memory. A text given twice has one rank.
    for (int i = 0; i < count; ++i) {
        const auto entry = table.ranks.tryEmplace(entries.at(i).text);
        if (entry.second)
            *entry.first = (*ranks)[size_t(i)];
    }
    table.rankCount = rank + 1;
    table.indexSharing();
    return table;
}

// The positions of the ranks in the order of the list: counted into place;
// equal ranks keep the order they were added in, either way.
std::vector<int> orderOfRanks(std::vector<int> const &ranks, int rankCount, bool ascending)
{
    const int count = int(ranks.size());
    std::vector<int> starts(size_t(rankCount) + 1, 0);
    for (int i = 0; i < count; ++i) {
        const int rank = ranks[size_t(i)];
        ++starts[size_t(ascending ? rank : rankCount - 1 - rank) + 1];
    }
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    std::vector<int> sequence(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int rank = ranks[size_t(i)];
        sequence[size_t(starts[size_t(ascending ? rank : rankCount - 1 - rank)]++)] = i;
    }
    return sequence;
}

void appendRows(QListWidget *list, QVector<SettingsPage::Entry> const &entries, int from, int to)
{
    if (from >= to)
        return;
    QStringList texts;
    texts.reserve(to - from);
    for (int i = from; i < to; ++i)
        texts.append(entries.at(i).text);
    const int first = list->count();
    list->addItems(texts);
    // The id is no shown data: nobody needs a change signal per row.
    const QSignalBlocker modelBlocker(list->model());
    for (int i = from; i < to; ++i)
        list->item(first + i - from)->setData(IdRole, entries.at(i).id);
}

// Rows of a long list are appended this many at once; the rest follow
// between the window's events, a slice of about sliceMs at a time.
constexpr int rowsAtOnce = 20000;
constexpr int rowsPerLook = 2048;
constexpr qint64 sliceMs = 20;
// From this many, a list whose order is not known has it found away from
// the window's thread.
constexpr int sortedAwayFrom = 200000;

// The rows of a long list after its first ones: hundreds of thousands of
// items made at once would hold the window still. Each rebuild of the list
// ends the fill under way; a lookup of an item completes it first.
class ListFill : public QObject
{
public:
    ListFill(QListWidget *list, QVector<SettingsPage::Entry> entries, int from)
        : QObject(list), m_list(list), m_entries(std::move(entries)), m_next(from)
    {
        setObjectName(objectNameOfAll());
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { appendMore(true); });
        m_timer.start(0);
    }
    static QString objectNameOfAll() { return QStringLiteral("quorvaneListFill"); }
    static ListFill *of(QListWidget *list)
    {
        return dynamic_cast<ListFill *>(list->findChild<QObject *>(objectNameOfAll(), Qt::FindDirectChildrenOnly));
    }
    static void cancel(QListWidget *list) { delete of(list); }
    static void complete(QListWidget *list)
    {
        if (ListFill *fill = of(list))
            fill->appendMore(false);
    }
    // The item of the id is made current, with the list's signals, once it
    // is listed: the page shows its object then.
    void setCurrentWhenListed(int id) { m_currentId = id; }

private:
    void appendMore(bool slice)
    {
        QElapsedTimer clock;
        clock.start();
        const bool sorting = m_list->isSortingEnabled();
        m_list->setSortingEnabled(false);
        ListOrder *order = ListOrder::of(m_list, false);
        if (order)
            order->filling = true;
        int current = -1;
        do {
            const int to = qMin(m_entries.size(), m_next + rowsPerLook);
            for (int i = m_next; i < to && m_currentId != -1 && current < 0; ++i)
                if (m_entries.at(i).id == m_currentId)
                    current = i;
            appendRows(m_list, m_entries, m_next, to);
            m_next = to;
        } while (m_next < m_entries.size() && (!slice || clock.elapsed() < sliceMs));
        if (order)
            order->filling = false;
        m_list->setSortingEnabled(sorting);
        QListWidget *const list = m_list;
        if (m_next >= m_entries.size()) {
            m_timer.stop();
            // Found by no rebuild or lookup from now on.
            setObjectName(QString());
            deleteLater();
        } else if (slice) {
            m_timer.start(0);
        }
        // Unless the user has chosen another meanwhile.
        if (current >= 0 && !list->currentItem()) {
            m_currentId = -1;
            // May rebuild the list: nothing of this is touched after it.
            list->setCurrentRow(current);
        }
    }

    QListWidget *const m_list;
    QVector<SettingsPage::Entry> const m_entries;
    int m_next;
    int m_currentId = -1;
    QTimer m_timer;
};
}

namespace {
// A long list whose order is not known yet has it found on a thread of the
// pool: the collation keys and the sort of hundreds of thousands of names
// held the window a second and more. Meanwhile the list keeps what it
// showed, without its signals; then the rebuild runs again with the order
// known, as after a search keystroke. Each rebuild of the list drops a sort
// under way; a lookup of an item waits for it.
class ListSort : public QObject
{
public:
    // Takes the entries in the list's order.
    using Resume = std::function<void(QVector<SettingsPage::Entry>)>;

    ListSort(QListWidget *list, QVector<SettingsPage::Entry> entries, QLocale const &locale, bool ascending,
             Resume resume)
        : QObject(list), m_list(list), m_resume(std::move(resume)), m_job(std::make_shared<Job>())
    {
        setObjectName(objectNameOfAll());
        m_wasBlocked = list->blockSignals(true);
        // The job outlives this when the sort is dropped: it holds all it reads.
        std::shared_ptr<Job> job = m_job;
        job->entries = std::move(entries);
        job->locale = locale;
        QThreadPool::globalInstance()->start([job, ascending] {
            std::vector<int> ranks;
            RankTable table = rankTexts(job->entries, job->locale, &ranks);
            // Put in order here too: on the window's thread it reads the
            // entries at random.
            const std::vector<int> sequence = orderOfRanks(ranks, table.rankCount, ascending);
            QVector<SettingsPage::Entry> sorted;
            sorted.reserve(job->entries.size());
            for (int i : sequence)
                sorted.append(job->entries.at(i));
            job->entries = QVector<SettingsPage::Entry>();
            const std::lock_guard<std::mutex> lock(job->mutex);
            job->table = std::move(table);
            job->entries = std::move(sorted);
            job->done = true;
            job->doneChanged.notify_all();
        });
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (isDone())
                finish();
        });
        m_timer.start(5);
    }
    ~ListSort() override
    {
        if (!m_finished)
            m_list->blockSignals(m_wasBlocked);
    }
    static QString objectNameOfAll() { return QStringLiteral("quorvaneListSort"); }
    static ListSort *of(QListWidget *list)
    {
        return dynamic_cast<ListSort *>(list->findChild<QObject *>(objectNameOfAll(), Qt::FindDirectChildrenOnly));
    }
    static void cancel(QListWidget *list) { delete of(list); }
    static void complete(QListWidget *list)
    {
        if (ListSort *sort = of(list)) {
            {
                std::unique_lock<std::mutex> lock(sort->m_job->mutex);
                sort->m_job->doneChanged.wait(lock, [sort] { return sort->m_job->done; });
            }
            sort->finish();
        }
    }

private:
    struct Job
    {
        QVector<SettingsPage::Entry> entries;  // in the list's order once done
        QLocale locale;
        RankTable table;
        std::mutex mutex;
        std::condition_variable doneChanged;
        bool done = false;
    };

    bool isDone() const
    {
        const std::lock_guard<std::mutex> lock(m_job->mutex);
        return m_job->done;
    }

    void finish()
    {
        m_timer.stop();
        m_finished = true;
        // Found by no rebuild or lookup from now on.
        setObjectName(QString());
        deleteLater();
        ListOrder *order = ListOrder::of(m_list, true);
        static_cast<RankTable &>(*order) = std::move(m_job->table);
        m_list->blockSignals(m_wasBlocked);
        m_resume(std::move(m_job->entries));
    }

    QListWidget *const m_list;
    Resume m_resume;
    std::shared_ptr<Job> m_job;
    QTimer m_timer;
    bool m_wasBlocked = false;
    bool m_finished = false;
};

// Drops what a rebuild left under way: the sort, the fill.
void cancelPending(QListWidget *list)
{
    ListSort::cancel(list);
    ListFill::cancel(list);
}

// Looks up only when all is listed.
void completePending(QListWidget *list)
{
    ListSort::complete(list);
    ListFill::complete(list);
}
}

void SettingsPage::begin()
{
    cancelPending(m_list);
    m_begun = true;
    if (ListOrder *order = ListOrder::of(m_list, false))
        order->rewritable = false;
    const QSignalBlocker blocker(m_list);
    m_list->setSortingEnabled(false);
    m_list->clear();
}

QListWidgetItem *SettingsPage::append(int id, QString const &text)
{
    // Filled before it joins the list: no change signal per field.
    auto *item = new QListWidgetItem(text);
    item->setData(IdRole, id);
    const QSignalBlocker blocker(m_list);
    m_list->addItem(item);
    return item;
}

void SettingsPage::add(int id, QString const &text)
{
    m_added.append(Entry{id, text});
}

bool SettingsPage::sortAway(bool ascending, int currentId)
{
    if (!m_sortsAway || m_added.size() < sortedAwayFrom)
        return false;
    const QLocale locale = QLocale::system().collation();
    ListOrder const *order = ListOrder::of(m_list, false);
    if (order && order->ranksOf(m_added, locale.name(), &m_ranks)) {
        m_ranksKnown = true;
        return false;
    }
    QListWidget *const list = m_list;
    const bool begun = m_begun;
    const auto resume = [list, begun, ascending, currentId](QVector<Entry> entries) {
        SettingsPage page(list);
        page.m_sortsAway = false;
        if (begun)
            page.begin();
        page.m_added = std::move(entries);
        page.m_addedInOrder = true;
        QListWidgetItem *const current = page.end(ascending, currentId);
        // The page runs its selection for the item end() returns; here the
        // list's signal tells it.
        if (current) {
            {
                const QSignalBlocker blocker(list);
                list->setCurrentItem(nullptr);
            }
            list->setCurrentItem(current);
        }
    };
    new ListSort(m_list, std::move(m_added), locale, ascending, resume);
    m_added.clear();
    return true;
}

void SettingsPage::sortAdded(bool ascending)
{
    if (m_addedInOrder)
        return;
    const int count = m_added.size();
    // The list compares texts as the system's locale collates them.
    const QLocale locale = QLocale::system().collation();
    ListOrder *order = ListOrder::of(m_list, false);
    std::vector<int> ranks;
    bool known = m_ranksKnown;
    if (known)
        ranks.swap(m_ranks);
    else
        known = order && order->ranksOf(m_added, locale.name(), &ranks);
    m_ranksKnown = false;
    m_ranks.clear();
    if (!known) {
        RankTable table = rankTexts(m_added, locale, &ranks);
        if (!order)
            order = new ListOrder(m_list);
        static_cast<RankTable &>(*order) = std::move(table);
    }
    const std::vector<int> sequence = orderOfRanks(ranks, order ? order->rankCount : 0, ascending);
    QVector<Entry> sorted;
    sorted.reserve(count);
    for (int i : sequence)
        sorted.append(std::move(m_added[i]));
    m_added.swap(sorted);
}

QListWidgetItem *SettingsPage::end(bool ascending, int currentId)
{
    if (!m_begun)
        return rewrite(ascending ? Order::Ascending : Order::Descending, currentId);
    if (m_list->count() == 0 && sortAway(ascending, currentId))
        return nullptr;
    const QSignalBlocker blocker(m_list);
    const Qt::SortOrder order = ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
    if (!m_added.isEmpty()) {
        const bool othersListed = m_list->count() > 0;
        sortAdded(ascending);
        // Sets the order the list keeps, while it is still cheap.
        if (!othersListed)
            m_list->sortItems(order);
        m_list->setSortingEnabled(false);
        // Sorted with the others below: all of them now.
        appendAdded(0, !othersListed);
        m_list->setSortingEnabled(true);
        if (!othersListed)
            return makeAddedCurrent(currentId);
        m_list->sortItems(order);
        m_added.clear();
    } else {
        m_list->setSortingEnabled(true);
        m_list->sortItems(order);
    }
    QListWidgetItem *current = currentId == -1 ? nullptr : itemWithId(currentId);
    m_list->setCurrentItem(current);
    return current;
}

QListWidgetItem *SettingsPage::endAsAdded(int currentId)
{
    return rewrite(Order::AsAdded, currentId);
}

QListWidgetItem *SettingsPage::rewrite(Order order, int currentId)
{
    cancelPending(m_list);
    const bool sorted = order != Order::AsAdded;
    if (sorted && sortAway(order == Order::Ascending, currentId))
        return nullptr;
    const QSignalBlocker blocker(m_list);
    if (sorted)
        sortAdded(order == Order::Ascending);
    ListOrder *state = ListOrder::of(m_list, true);
    m_list->setSortingEnabled(false);
    if (!state->rewritable || state->order != int(order)) {
        // Items of another kind of rebuild may carry more than a text and an
        // id, and the list must learn the new order: start empty, where
        // sorting costs nothing.
        m_list->clear();
        if (sorted)
            m_list->sortItems(order == Order::Ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        state->order = int(order);
        state->rewritable = true;
    }
    QAbstractItemModel *model = m_list->model();
    state->watch(model);
    const bool trusted = state->shownValid && state->shown.size() == m_list->count();
    const int wanted = m_added.size();
    // Surplus rows leave from the end, so that the rows kept still know
    // their place: a row moved up by a removal before it is looked for
    // through the whole list each time it is written. The list moves the
    // rows after each one it takes out: a few hundred at a time keeps that
    // short.
    for (int count = m_list->count(); count > wanted;) {
        const int rows = qMin(count - wanted, 256);
        model->removeRows(count - rows, rows);
        count -= rows;
    }
    const int kept = m_list->count();
    int first = -1;
    int last = -1;
    {
        // One change signal for all rewritten rows below, not one per row.
        const QSignalBlocker modelBlocker(model);
        for (int row = 0; row < kept; ++row) {
            Entry const &entry = m_added.at(row);
            if (trusted) {
                Entry const &was = state->shown.at(row);
                if (was.id == entry.id && (was.text.isSharedWith(entry.text) || was.text == entry.text))
                    continue;
            }
            QListWidgetItem *item = m_list->item(row);
            bool changed = false;
            if (item->text() != entry.text) {
                item->setText(entry.text);
                changed = true;
            }
            if (id(item) != entry.id) {
                item->setData(IdRole, entry.id);
                changed = true;
            }
            if (changed) {
                if (first < 0)
                    first = row;
                last = row;
            }
        }
    }
    if (first >= 0)
        emit model->dataChanged(model->index(first, 0), model->index(last, 0));
    appendAdded(kept);
    m_list->setSortingEnabled(sorted);
    state->shown = m_added;
    state->shownValid = true;
    return makeAddedCurrent(currentId);
}

void SettingsPage::appendAdded(int from, bool inSlices)
{
    // A long list shows its first rows at once and gets the rest between
    // the window's events.
    const int count = m_added.size();
    const int now = inSlices && count - from > rowsAtOnce ? from + rowsAtOnce : count;
    appendRows(m_list, m_added, from, now);
    if (now < count)
        new ListFill(m_list, m_added, now);
}

QListWidgetItem *SettingsPage::makeAddedCurrent(int currentId)
{
    // The rows are the entries' order: the current one is found without
    // reading every item back.
    QListWidgetItem *current = nullptr;
    for (int i = 0; i < m_added.size() && currentId != -1; ++i)
        if (m_added.at(i).id == currentId) {
            current = m_list->item(i);
            // Not listed yet: current once the fill lists it.
            if (!current)
                if (ListFill *fill = ListFill::of(m_list))
                    fill->setCurrentWhenListed(currentId);
            break;
        }
    m_added.clear();
    m_list->setCurrentItem(current);
    return current;
}

int SettingsPage::id(QListWidgetItem const *item)
{
    if (!item)
        return -1;
    const QVariant value = item->data(IdRole);
    return value.isValid() ? value.toInt() : -1;
}

int SettingsPage::currentId() const
{
    return id(m_list->currentItem());
}

QListWidgetItem *SettingsPage::itemWithId(int id) const
{
    completePending(m_list);
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        if (SettingsPage::id(item) == id)
            return item;
    }
    return nullptr;
}

QListWidgetItem *SettingsPage::reveal(int id, std::function<void()> const &refresh)
{
    QListWidgetItem *item = itemWithId(id);
    if (item || !m_search)
        return item;
    m_search->clear();
    refresh();
    return itemWithId(id);
}

void SettingsPage::setCurrentQuietly(QListWidgetItem *item)
{
    const QSignalBlocker blocker(m_list);
    m_list->setCurrentItem(item);
}

QString SettingsPage::uniqueName(QString const &base, std::function<bool(QString const &)> const &taken,
                                 QString const &separator)
{
    QString candidate = base;
    for (int n = 2; taken(candidate); ++n)
        candidate = base + separator + QString::number(n);
    return candidate;
}

void SettingsPage::showKeepingCursor(QLineEdit *field, QString const &text)
{
    const int cursor = field->cursorPosition();
    field->setText(text);
    field->setCursorPosition(cursor);
}

void SettingsPage::showText(QLineEdit *field, QString const &text)
{
    field->setText(text);
    field->setCursorPosition(0);
}

void SettingsPage::setPlainTextQuietly(QTextEdit *edit, QString const &text)
{
    const QSignalBlocker blocker(edit);
    edit->setPlainText(text);
}

QNetworkReply *SettingsPage::polled(QNetworkReply *reply, int id)
{
    if (reply)
        reply->setProperty(polledIdProperty, id);
    return reply;
}

void SettingsPage::abandonPollOfOther(QPointer<QNetworkReply> &reply, int shownId)
{
    if (!reply || reply->isFinished() || reply->property(polledIdProperty).toInt() == shownId)
        return;
    ServiceCall::abandon(reply);
    reply.clear();
}

void SettingsPage::pend(QList<int> &pending, int id)
{
    if (!pending.contains(id))
        pending.append(id);
}

QByteArray SettingsPage::body(QString const &elements, bool blank)
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    if (blank)
        text += QLatin1Char(' ');
    return (text + elements).toUtf8();
}

QAction *SettingsPage::caption(QMenu *menu, QObject *parent, const char *text)
{
    auto *action = new QAction(QCoreApplication::translate("SettingsDialog", text), parent);
    menu->addAction(action);
    return action;
}

QAction *SettingsPage::checkable(QMenu *menu, QObject *parent, const char *text, bool checked)
{
    QAction *action = caption(menu, parent, text);
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

void SettingsPage::attach(QToolButton *button, QMenu *menu)
{
    button->setMenu(menu);
}

void SettingsPage::checkOnly(QAction *on, QAction *off)
{
    on->setChecked(true);
    off->setChecked(false);
}

PageRights::PageRights(Permissions const &permissions, QStringList const &types)
{
    if (!permissions.authentication || !permissions.users || !permissions.permissionTypes)
        return;
    User const *user = permissions.users->loggedIn(permissions.authentication->username);
    if (!user)
        return;
    QSet<int> typeIds;
    for (QString const &type : types) {
        const int typeId = permissions.permissionTypes->idForName(type);
        if (typeId != -1)
            typeIds.insert(typeId);
    }
    for (Permission const &p : permissions.items) {
        if (p.UserId != user->Id || !typeIds.contains(p.PermissionTypeId))
            continue;
        if (p.ReadAccess) {
            if (p.ScopeId == 0)
                m_readAll = true;
            else
                m_read.insert(p.ScopeId);
        }
        if (p.WriteAccess) {
            if (p.ScopeId == 0)
                m_writeAll = true;
            else
                m_write.insert(p.ScopeId);
        }
        if (p.ScopeId == 0) {
            m_addAll = m_addAll || p.AddAccess;
            m_removeAll = m_removeAll || p.RemoveAccess;
        }
    }
}
