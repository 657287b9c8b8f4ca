#pragma once

#include "analyticsday.h"
#include "xml.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QHash>
#include <QMap>
#include <QSortFilterProxyModel>
#include <QVector>

#include <vector>

class User;
class Users;

// Clicks per user and day as the service reports them: one table row per
// named user with the sum over a period of days, and one user's clicks per
// day for the plot. After every reply the entries form a dense grid: every
// day from the first held through the last, each with every user seen, in
// ascending day order; a reply replaces each day it lists.
class AnalyticsClicks : public QAbstractTableModel, public Xml
{
    Q_OBJECT

public:
    AnalyticsClicks();
    ~AnalyticsClicks() override;

    // Empties entries and names and unsets the period; views are reset.
    void clear();
    void setPeriodStartDate(QDate date);
    void setPeriodStopDate(QDate date);
    // The days the replies read next were asked for: an entry outside them
    // is left out, so that a damaged date cannot stretch the grid. Invalid
    // dates take every entry.
    void setAskedDays(QDate first, QDate last);

    QDate actualFromDate() const;
    QDate actualTillDate() const;
    QVector<QDate> dates(int userId) const;
    // The user's days from the period start through the day after its stop.
    QVector<double> datesInSeconds(int userId) const;
    QVector<double> clickCounts(int userId) const;
    // The "Clicks" column: the user's clicks from period start through stop
    // (the start day alone while the stop is unset).
    int periodSum(int userId) const;
    // The user id of a table row, or 0 outside the table.
    int rowUserId(int row) const;

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    bool parseEndElement(QString name, QXmlStreamAttributes attributes) override;

    Qt::ItemFlags flags(QModelIndex const &index) const override;
    int rowCount(QModelIndex const &parent = QModelIndex()) const override;
    int columnCount(QModelIndex const &parent = QModelIndex()) const override;
    QVariant data(QModelIndex const &index, int role = Qt::DisplayRole) const override;
    bool setData(QModelIndex const &index, QVariant const &value, int role = Qt::EditRole) override;
    QModelIndex index(int row, int column, QModelIndex const &parent = QModelIndex()) const override;
    QModelIndex parent(QModelIndex const &child) const override;
    using QObject::parent;
    bool setHeaderData(int section, Qt::Orientation orientation, QVariant const &value,
                       int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The largest grid a reply may make (days of the held span times users):
    // ten years of 1,000 users, and at most a century of days.
    static constexpr qint64 maximumGridEntries = 3660LL * 1000;
    static constexpr qint64 maximumGridDays = 36600;

    // The page refreshes the table after a period change with a bare reset.
    using QAbstractItemModel::beginResetModel;
    using QAbstractItemModel::endResetModel;

    Users *users = nullptr; // not owned
    QVector<QDate> entryDates;
    QVector<double> entrySeconds;
    QVector<int> entryUserIds;
    QVector<int> entryClickCounts;
    QMap<int, QString> userNames;
    QDate periodStartDate;
    QDate periodStopDate;
    QDate lastEntryDate;
    int insertIndex = 0;

protected slots:
    // The table's rows are the names as they stand at a reset: ids and
    // names are taken once here, and every cell is read by its row.
    void resetInternalData();

private:
    // A run of one day's entries in the reply, [begin, end) of m_replyClicks.
    struct ReplyRun
    {
        qint64 day; // Julian day
        int begin;
        int end;
    };
    struct ReplyClick
    {
        int user;
        int count;
    };

    // False, changing nothing, when the grid would exceed maximumGridEntries.
    // `days` ascending, one run per day.
    bool rebuild(std::vector<ReplyRun> const &days);
    // The reply's days all after the first held day and its users all held:
    // the held grid keeps its users and order and takes the days in place.
    bool mergeInPlace(std::vector<ReplyRun> const &days, QHash<int, int> const &column);
    void gridSet(qint64 from, int width);

    // The reply being read, in reply order; the buffers keep their capacity
    // from reply to reply.
    std::vector<ReplyClick> m_replyClicks;
    std::vector<ReplyRun> m_replyRuns;
    bool m_reading = false;
    DayTextReader m_dayText;
    ListDepth m_lists;
    QDate m_askedFirst, m_askedLast;

    // The held grid: its first Julian day and users per day.
    qint64 m_gridFrom = 0;
    int m_gridWidth = 0;
    // Period sums by user, for the period and entries they were made for.
    mutable QHash<int, qint64> m_sums;
    mutable QDate m_sumsStart, m_sumsStop;
    mutable bool m_sumsValid = false;
    // The table's rows since the last reset, in id order.
    QVector<int> m_rowIds;
    QVector<QString> m_rowNames;
};

// Hides users excluded from analytics, filters by a search text in the
// user's names, and orders by text or by clicks.
class AnalyticsClicksSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    AnalyticsClicksSortFilterProxyModel(AnalyticsClicks *clicks, QObject *parent = nullptr);
    ~AnalyticsClicksSortFilterProxyModel() override;

    // Filters again, reading the store's users anew.
    void invalidate();

    QString searchText;

protected:
    bool filterAcceptsRow(int sourceRow, QModelIndex const &sourceParent) const override;
    bool lessThan(QModelIndex const &left, QModelIndex const &right) const override;

private:
    // The first user of a name, by its position in the store's list: made at
    // the first row a filter pass asks for after the table or the filter
    // changed, so that a pass costs one lookup per row.
    User const *userNamed(QString const &username) const;

    AnalyticsClicks *m_clicks;
    mutable QHash<QString, int> m_userPositions;
    mutable Users const *m_indexedUsers = nullptr;
    mutable bool m_usersIndexed = false;
};
