#pragma once

#include "analyticsday.h"
#include "xml.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QHash>
#include <QRegExp>
#include <QSortFilterProxyModel>
#include <QVector>

#include <array>

class SetupDevices;

// Database sizes per day: all tables, core tables and per device the
// measurement and transformation tables, in MB; the devices of one chosen
// day as a read-only table. Days are held in ascending order, unique; a
// reply replaces each day it lists.
class AnalyticsDatabase : public QAbstractTableModel, public Xml
{
    Q_OBJECT

public:
    enum TableKind { CoreTable, MeasurementTable, TransformationTable };
    // A device's total, measurements and transformations MB on one day, held
    // in line with the day's other devices.
    using DeviceSizes = std::array<double, 3>;

    AnalyticsDatabase();
    ~AnalyticsDatabase() override;

    // Empties the days, unsets the current day, the setup and the limit.
    // Views are reset.
    void clear();
    void setCurrentDate(QDate date);
    // Rebuilds the device, measurement and transformation totals of each day
    // from the devices counted under the limit.
    void recalculate();

    // The kind of a table by its name, and for device tables the device id.
    static TableKind tableKind(QString const &tableName, int *deviceId);

    QDate actualFromDate() const;
    QDate actualTillDate() const;
    QVector<QDate> dates(QDate from, QDate till) const;
    QVector<double> datesInSeconds(QDate from, QDate till) const;
    QVector<double> datesInSecondsForId(int deviceId, QDate from, QDate till) const;
    double total(QDate date) const;
    double coreTotal(QDate date) const;
    double deviceTotal(QDate date) const;
    double measurementTotal(QDate date) const;
    double transformationTotal(QDate date) const;
    QVector<double> totals(QDate from, QDate till) const;
    QVector<double> coreTotals(QDate from, QDate till) const;
    QVector<double> deviceTotals(QDate from, QDate till) const;
    QVector<double> measurementTotals(QDate from, QDate till) const;
    QVector<double> transformationTotals(QDate from, QDate till) const;
    QVector<double> deviceTotalForId(int deviceId, QDate date) const;
    QVector<QVector<double>> deviceTotalsForId(int deviceId, QDate from, QDate till) const;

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

    // Whether the device counts under the limit (always without it).
    bool counted(int deviceId) const;
    // The device id of a row of the current day, or -1.
    int rowDeviceId(int row) const;
    // A device's total, measurements and transformations on the current day.
    DeviceSizes const *rowSizes(int row) const;

    QDate currentDate;
    int currentDateIndex = -1;
    QVector<QDate> dayDates;
    QVector<double> daySeconds;
    QVector<double> dayTotals;
    QVector<double> dayCoreTotals;
    QVector<double> dayDeviceTotals;
    QVector<QVector<int>> dayDeviceIds;
    QVector<QVector<DeviceSizes>> dayDeviceSizes;
    QVector<double> dayMeasurementTotals;
    QVector<double> dayTransformationTotals;

    QVector<QDate> replyDates;
    QVector<double> replyTotals;
    QVector<double> replyCoreTotals;
    QVector<QVector<int>> replyDeviceIds;
    QVector<QVector<DeviceSizes>> replyDeviceSizes;

    SetupDevices *setupDevices = nullptr; // not owned
    int setupId = -1;
    bool limitToSetup = false;

private:
    bool currentHeld() const { return currentDateIndex >= 0 && currentDateIndex < dayDates.size(); }
    int heldIndex(QDate const &date) const;
    template<class Pick>
    QVector<double> range(QDate from, QDate till, Pick pick) const;
    double dayValue(QVector<double> const &series, QDate const &date) const;
    void findCurrent();

    // Reading a reply: positions of its days and of their devices.
    QHash<qint64, int> m_replyDay;
    QVector<QHash<int, int>> m_replyDevice;
    bool m_reading = false;
    DayTextReader m_dayText;
    ListDepth m_lists;
    // Table names repeat every day, mostly in one order: each is classified
    // once, and found again by following that order before any lookup.
    struct TableClass
    {
        QString name;
        TableKind kind;
        int device;
    };
    TableClass const &tableClass(QStringRef const &name);
    QVector<TableClass> m_tables;
    QHash<QString, int> m_tableIndex;
    int m_nextTable = 0;
};

// The devices of the current day, limited to the current setup's when the
// model says so, sorted by device id or by size.
class AnalyticsDatabaseSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    AnalyticsDatabaseSortFilterProxyModel(AnalyticsDatabase *database, QObject *parent = nullptr);
    ~AnalyticsDatabaseSortFilterProxyModel() override;

protected:
    bool filterAcceptsRow(int sourceRow, QModelIndex const &sourceParent) const override;
    bool lessThan(QModelIndex const &left, QModelIndex const &right) const override;

private:
    AnalyticsDatabase *m_database;
};
