#include "logmodel.h"

#include "tablefont.h"

#include <QColor>
#include <QLocale>

LogModel::LogModel(Log *log, QObject *parent)
    : QAbstractItemModel(parent)
    , m_log(log)
    , m_rows(log ? log->count() : 0)
    , m_generation(log ? log->generation() : 0)
{
    QLocale const locale = QLocale::system();
    shortDateFormat = locale.dateFormat(QLocale::ShortFormat);
    shortTimeFormat = locale.timeFormat(QLocale::ShortFormat);
    m_font = smallTableFont();
}

LogModel::~LogModel() = default;

void LogModel::setLog(Log *log)
{
    if (log && log == m_log && log->generation() == m_generation && log->count() >= m_rows) {
        if (log->count() > m_rows) {
            beginInsertRows(QModelIndex(), m_rows, log->count() - 1);
            m_rows = log->count();
            endInsertRows();
        }
        return;
    }
    beginResetModel();
    m_log = log;
    m_rows = log ? log->count() : 0;
    m_generation = log ? log->generation() : 0;
    endResetModel();
}

QModelIndex LogModel::index(int row, int column, QModelIndex const &parent) const
{
    // Cells outside the list are no index at all. hasIndex() without its
    // two virtual calls: a sorting filter asks for two per comparison.
    bool const inside = !parent.isValid() && m_log && row >= 0 && column == 0 && row < m_rows;
    return inside ? createIndex(row, column) : QModelIndex();
}

QModelIndex LogModel::parent(QModelIndex const &) const
{
    return QModelIndex();
}

int LogModel::rowCount(QModelIndex const &parent) const
{
    // A flat list: rows have no children.
    return parent.isValid() || !m_log ? 0 : m_rows;
}

int LogModel::columnCount(QModelIndex const &parent) const
{
    return parent.isValid() ? 0 : 1;
}

Qt::ItemFlags LogModel::flags(QModelIndex const &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QVariant LogModel::levelIcon(int type) const
{
    if (type < 0 || type > 3)
        return QVariant();
    if (!m_iconsLoaded) {
        static const char *const files[4] = {
            ":/Quorvane/icons/48x48/Info.png", ":/Quorvane/icons/48x48/Warning.png",
            ":/Quorvane/icons/48x48/Error.png", ":/Quorvane/icons/48x48/Debug.png"};
        for (int i = 0; i < 4; ++i)
            m_icons[i] = QPixmap(QLatin1String(files[i]))
                             .scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        m_iconsLoaded = true;
    }
    return m_icons[type];
}

QVariant LogModel::data(QModelIndex const &index, int role) const
{
    if (index.row() < 0 || index.column() < 0 || !index.model())
        return QVariant();
    if (role == Qt::FontRole)
        return m_font;
    LogItem const *item = m_log && index.row() < m_rows ? m_log->logItem(index.row()) : nullptr;
    if (!item || index.column() != 0)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        // Milliseconds without leading zeros behind the short time, whatever
        // the time format ends with (Qt's "z" pads them here). An invalid
        // stamp formats to nothing, its milliseconds too.
        if (!item->DateTime.isValid())
            return QLatin1Char(' ') + item->Message;
        return item->DateTime.toString(shortDateFormat + QLatin1Char(' ') + shortTimeFormat)
             + QLatin1Char('.') + QString::number(item->DateTime.time().msec()) + QLatin1Char(' ')
             + item->Message;
    case Qt::DecorationRole:
        return levelIcon(item->Type);
    case Qt::ForegroundRole:
        switch (item->Type) {
        case LogItem::Info: return QColor(0, 0, 255);
        case LogItem::Warning: return QColor(255, 102, 0);
        case LogItem::Error: return QColor(255, 0, 0);
        case LogItem::Debug: return QColor(160, 82, 45);
        }
        return QVariant();
    default:
        return QVariant();
    }
}

LogModelSortFilterProxy::LogModelSortFilterProxy(Log *log, QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_log(log)
{
}

LogModelSortFilterProxy::~LogModelSortFilterProxy() = default;

void LogModelSortFilterProxy::refilter()
{
    // The reset drops the mapping, which is then filtered and sorted once
    // on first use; an invalidateFilter() before it would do both twice.
    beginResetModel();
    endResetModel();
}

void LogModelSortFilterProxy::setDeviceId(int deviceId)
{
    m_deviceId = deviceId;
    refilter();
}

void LogModelSortFilterProxy::setShowInfo(bool show)
{
    m_showInfo = show;
    refilter();
}

void LogModelSortFilterProxy::setShowWarning(bool show)
{
    m_showWarning = show;
    refilter();
}

void LogModelSortFilterProxy::setShowError(bool show)
{
    m_showError = show;
    refilter();
}

void LogModelSortFilterProxy::setShowDebug(bool show)
{
    m_showDebug = show;
    refilter();
}

void LogModelSortFilterProxy::setFrom(QDateTime from)
{
    m_from = std::move(from);
    m_fromOrder = stampOrder(m_from);
    refilter();
}

void LogModelSortFilterProxy::setTill(QDateTime till)
{
    m_till = std::move(till);
    m_tillOrder = stampOrder(m_till);
    refilter();
}

// Only the bounds change: the rows that stay keep their place, the views'
// selections and current rows with them, and the rows that come in are
// placed by the sort; no reset, no sort of the whole list.
void LogModelSortFilterProxy::setRange(QDateTime const &from, QDateTime const &till)
{
    m_from = from;
    m_fromOrder = stampOrder(m_from);
    m_till = till;
    m_tillOrder = stampOrder(m_till);
    invalidateFilter();
}

void LogModelSortFilterProxy::setSourceModel(QAbstractItemModel *model)
{
    m_model = qobject_cast<LogModel *>(model);
    QSortFilterProxyModel::setSourceModel(model);
}

bool LogModelSortFilterProxy::filterAcceptsRow(int sourceRow, QModelIndex const &) const
{
    // Reads only the log's key arrays, never a line: a refilter walks
    // every held row.
    if (!m_model || sourceModel() != m_model || !m_log)
        return false;
    if (sourceRow < 0 || sourceRow >= m_log->count() || m_log->deviceId(sourceRow) != m_deviceId)
        return false;
    switch (m_log->type(sourceRow)) {
    case LogItem::Info: if (!m_showInfo) return false; break;
    case LogItem::Warning: if (!m_showWarning) return false; break;
    case LogItem::Error: if (!m_showError) return false; break;
    case LogItem::Debug: if (!m_showDebug) return false; break;
    }
    qint64 const order = m_log->order(sourceRow);
    if (m_from.isValid() && order < m_fromOrder)
        return false;
    if (m_till.isValid() && order > m_tillOrder)
        return false;
    return true;
}

bool LogModelSortFilterProxy::lessThan(QModelIndex const &left, QModelIndex const &right) const
{
    if (!m_log)
        return false;
    int const count = m_log->count();
    int const a = left.row();
    int const b = right.row();
    return a >= 0 && a < count && b >= 0 && b < count && m_log->order(a) < m_log->order(b);
}
