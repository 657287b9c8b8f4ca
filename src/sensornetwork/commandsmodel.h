#pragma once

#include "stampkey.h"
#include "tablefont.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QFont>
#include <QLocale>
#include <QSortFilterProxyModel>

// A command collection as a table: created, kind name (with the kind's
// details as tool tip), status. Read-only; the owner calls setCommands() with
// the same collection after merging a reply, which resets the table.
template<class Commands, class Command>
class CommandsTableModel : public QAbstractItemModel
{
public:
    CommandsTableModel(Commands *commands, QObject *parent)
        : QAbstractItemModel(parent)
        , m_commands(commands)
        , m_font(smallTableFont())
    {
        QLocale const locale = QLocale::system();
        dateFormat = locale.dateFormat(QLocale::ShortFormat);
        timeFormat = locale.timeFormat(QLocale::ShortFormat);
    }

    void setCommands(Commands *commands)
    {
        beginResetModel();
        m_commands = commands;
        endResetModel();
    }
    Commands *commands() const { return m_commands; }

    QModelIndex index(int row, int column, QModelIndex const &parent = QModelIndex()) const override
    {
        // hasIndex() without its two virtual calls: a sorting filter asks
        // for two indexes per comparison.
        bool const inside = !parent.isValid() && m_commands && row >= 0 && column >= 0
                         && row < m_commands->count() && column < 3;
        return inside ? this->createIndex(row, column) : QModelIndex();
    }
    QModelIndex parent(QModelIndex const &) const override { return QModelIndex(); }
    int rowCount(QModelIndex const &parent = QModelIndex()) const override
    {
        return parent.isValid() || !m_commands ? 0 : m_commands->count();
    }
    int columnCount(QModelIndex const &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : 3;
    }
    Qt::ItemFlags flags(QModelIndex const &index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    }

    QVariant data(QModelIndex const &index, int role = Qt::DisplayRole) const override
    {
        if (index.row() < 0 || index.column() < 0 || !index.model())
            return QVariant();
        if (role == Qt::FontRole)
            return m_font;
        Command const *command = m_commands ? m_commands->command(index.row()) : nullptr;
        if (!command || index.column() > 2)
            return QVariant();
        auto const *kind = command->kind();
        if (role == Qt::DisplayRole) {
            switch (index.column()) {
            case 0: return command->DateTime.toString(dateFormat + QLatin1Char(' ') + timeFormat);
            case 1: return kind ? QString::fromLatin1(kind->name) : QString();
            default: return Command::statusText(command->Status);
            }
        }
        if (role == Qt::ToolTipRole && index.column() == 1 && kind && kind->detail) {
            QString const detail = kind->detail(*command);
            return detail.isEmpty() ? QVariant() : QVariant(detail);
        }
        return QVariant();
    }

    // The system's short formats, read once at construction.
    QString dateFormat;
    QString timeFormat;

private:
    Commands *m_commands;
    QFont m_font;
};

// One device's commands inside [from, till] (both bounds inclusive, invalid
// means none), ordered by creation time in every column. No device is set
// at first, so nothing shows.
template<class Model, class Commands>
class CommandsFilter : public QSortFilterProxyModel
{
public:
    CommandsFilter(Commands *commands, QObject *parent)
        : QSortFilterProxyModel(parent)
        , m_commands(commands)
    {
    }

    void setDeviceId(int deviceId)
    {
        m_deviceId = deviceId;
        refilter();
    }
    void setFrom(QDateTime from)
    {
        m_from = std::move(from);
        m_fromOrder = stampOrder(m_from);
        refilter();
    }
    void setTill(QDateTime till)
    {
        m_till = std::move(till);
        m_tillOrder = stampOrder(m_till);
        refilter();
    }
    int deviceId() const { return m_deviceId; }
    QDateTime from() const { return m_from; }
    QDateTime till() const { return m_till; }

    // The command shown in a row of this filter, or null.
    auto command(int row) const
    {
        QModelIndex const source = mapToSource(index(row, 0));
        return m_commands && source.isValid() ? m_commands->command(source.row()) : nullptr;
    }

    // The row that shows the command of that device and time, or -1 when it
    // is not shown: a table keeps its selection by command, not by row.
    int rowOf(int deviceId, QDateTime const &dateTime) const
    {
        if (!m_commands || !sourceModel())
            return -1;
        int const position = m_commands->index(deviceId, dateTime);
        if (position < 0)
            return -1;
        QModelIndex const shown = mapFromSource(sourceModel()->index(position, 0));
        return shown.isValid() ? shown.row() : -1;
    }

    void setSourceModel(QAbstractItemModel *model) override
    {
        m_model = dynamic_cast<Model *>(model);
        QSortFilterProxyModel::setSourceModel(model);
    }

protected:
    // Reads only the collection's key arrays, never a command: a refilter
    // walks every held row.
    bool filterAcceptsRow(int sourceRow, QModelIndex const &) const override
    {
        if (!m_model || sourceModel() != m_model || !m_commands)
            return false;
        if (sourceRow < 0 || sourceRow >= m_commands->count()
            || m_commands->deviceId(sourceRow) != m_deviceId)
            return false;
        qint64 const order = m_commands->order(sourceRow);
        if (m_from.isValid() && order < m_fromOrder)
            return false;
        if (m_till.isValid() && order > m_tillOrder)
            return false;
        return true;
    }

    bool lessThan(QModelIndex const &left, QModelIndex const &right) const override
    {
        if (!m_commands)
            return false;
        int const count = m_commands->count();
        int const a = left.row();
        int const b = right.row();
        return a >= 0 && a < count && b >= 0 && b < count && m_commands->order(a) < m_commands->order(b);
    }

private:
    void refilter()
    {
        // The reset drops the mapping, which is then filtered and sorted
        // once on first use; an invalidateFilter() before it would do both
        // twice.
        beginResetModel();
        endResetModel();
    }

    Commands *m_commands;
    // The source model when it is one of ours, taken when it is set (a
    // source model that dies leaves the base an empty stand-in).
    Model *m_model = nullptr;
    QDateTime m_from;
    QDateTime m_till;
    qint64 m_fromOrder = 0; // stampOrder() of the bounds
    qint64 m_tillOrder = 0;
    int m_deviceId = -1;
};
