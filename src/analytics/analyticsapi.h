#pragma once

#include "analyticsday.h"
#include "xml.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QVector>

#include <vector>

// Statistics of the calls to the service's interface, per day and per
// application, user, method and request type; one chosen day as an 18-column
// read-only table, and day aggregates over chosen entries for the plot.
// Days are held in ascending order; a reply replaces each day it lists.
class AnalyticsApi : public QAbstractTableModel, public Xml
{
    Q_OBJECT

public:
    enum Quantity {
        RequestSizeMin, RequestSizeMax, RequestSizeAvg, RequestSizeTotal,
        ResponseSizeMin, ResponseSizeMax, ResponseSizeAvg, ResponseSizeTotal,
        TimingMin, TimingMax, TimingAvg, TimingTotal,
        QuantityCount
    };

    // The quantities are whole numbers within the 32-bit range, held as such.
    struct Entry
    {
        int appId = 0;
        int userId = 0;
        int methodId = 0;
        int requestTypeId = 0;
        int count = 0;
        qint32 values[QuantityCount] = {};

        // "app_user_method_requestType"
        QString key() const;
        double value(int quantity) const { return double(values[quantity]); }
    };

    AnalyticsApi();
    ~AnalyticsApi() override;

    // Empties names and entries, unsets the current day, filters to "All";
    // the day series stay. Views are reset.
    void clear();

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    bool parseEndElement(QString name, QXmlStreamAttributes attributes) override;

    void setCurrentDate(QDate date);
    QDate actualFromDate() const;
    QDate actualTillDate() const;

    // Rebuilds the day series from the entries with the given keys, for each
    // day from `first` through `last` that holds entries.
    void calculateStatistics(QStringList keys, QDate first, QDate last);

    QVector<QDate> daySeries() const { return m_seriesDays; }
    QVector<double> daySecondsSeries() const { return m_seriesSeconds; }
    QVector<double> countSeries() const { return m_seriesCount; }
    QVector<double> requestSizeMinSeries() const { return m_series[RequestSizeMin]; }
    QVector<double> requestSizeMaxSeries() const { return m_series[RequestSizeMax]; }
    QVector<double> requestSizeAvgSeries() const { return m_series[RequestSizeAvg]; }
    QVector<double> requestSizeTotalSeries() const { return m_series[RequestSizeTotal]; }
    QVector<double> responseSizeMinSeries() const { return m_series[ResponseSizeMin]; }
    QVector<double> responseSizeMaxSeries() const { return m_series[ResponseSizeMax]; }
    QVector<double> responseSizeAvgSeries() const { return m_series[ResponseSizeAvg]; }
    QVector<double> responseSizeTotalSeries() const { return m_series[ResponseSizeTotal]; }
    QVector<double> timingMinSeries() const { return m_series[TimingMin]; }
    QVector<double> timingMaxSeries() const { return m_series[TimingMax]; }
    QVector<double> timingAvgSeries() const { return m_series[TimingAvg]; }
    QVector<double> timingTotalSeries() const { return m_series[TimingTotal]; }

    // One element per held entry of the days first through last.
    QVector<QDate> dates(QDate first, QDate last) const;
    QVector<double> datesInSeconds(QDate first, QDate last) const;

    int entryCount() const;
    // The entry of a table row of the current day, or null.
    Entry const *currentEntry(int row) const;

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

    QMap<int, QString> appNames;
    QMap<int, QString> userNames;
    QMap<int, QString> methodNames;
    QMap<int, QString> requestTypeNames;

    QString appFilter;
    QString userFilter;
    QString methodFilter;
    QString requestTypeFilter;

    QDate currentDate;
    int currentFirstRow = -1;
    int currentLastRow = -1;

private:
    // The four ids an entry key is made of.
    struct Ids
    {
        int app, user, method, requestType;
        bool operator==(Ids const &other) const
        {
            return app == other.app && user == other.user && method == other.method
                && requestType == other.requestType;
        }
    };
    friend uint qHash(Ids const &ids, uint seed) noexcept
    {
        return qHashBits(&ids, sizeof(Ids), seed);
    }
    // The ids of a key exactly as entry keys are written; false for any other text.
    static bool keyIds(QString const &key, Ids *ids);

    struct Day
    {
        QDate date;
        double seconds = 0;
        std::vector<Entry> entries; // moved, not copied, as it grows
        std::vector<Ids> ids;       // of each entry, packed for the lookup

        // Indexes the entries by their ids; the reading does it as each day's
        // run ends, while its ids are still at hand. The lookup lasts as long
        // as the day: a reply replaces whole days.
        void buildLookup();
        // The first entry holding the ids, or -1.
        int firstEntry(Ids const &wanted);

    private:
        // Open addressing over entry indices, -1 where free; a power of two
        // at least one and a half times the entries.
        std::vector<int> m_lookup;
    };

    void updateCurrentRange();

    QMap<double, Day> m_days; // by day seconds
    Day const *m_current = nullptr;

    // The reply being read: its days, a later run of a day replacing an
    // earlier one.
    QMap<double, Day> m_reply;
    QDate m_lastEntryDate;
    DayTextReader m_dayText;
    ListDepth m_lists;
    Day *m_run = nullptr; // of m_reply, the day being read
    bool m_reading = false;

    QVector<QDate> m_seriesDays;
    QVector<double> m_seriesSeconds;
    QVector<double> m_seriesCount;
    QVector<double> m_series[QuantityCount];
};

// The table of one day, filtered by the four names of AnalyticsApi ("All"
// lets everything pass; a name held by several ids passes each of them, one
// held by none passes id 0) and sorted by name or value.
class AnalyticsApiSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    AnalyticsApiSortFilterProxyModel(AnalyticsApi *api, QObject *parent = nullptr);
    ~AnalyticsApiSortFilterProxyModel() override;

protected:
    bool filterAcceptsRow(int sourceRow, QModelIndex const &sourceParent) const override;
    bool lessThan(QModelIndex const &left, QModelIndex const &right) const override;

private:
    struct NameFilter
    {
        SharedCopy<QMap<int, QString>> names;
        QString text;
        QSet<int> ids;
        bool passes(QMap<int, QString> const &map, QString const &filter, int id);
    };

    AnalyticsApi *m_api;
    mutable NameFilter m_filters[4];
};
