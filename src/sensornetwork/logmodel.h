#pragma once

#include "log.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QFont>
#include <QPixmap>
#include <QSortFilterProxyModel>

#include <array>

// One row per line of a Log, in the Log's order: text, level icon, level
// colour and the small table font. Owners add lines to the Log and then call
// setLog() with it: lines only appended to the log shown are inserted as
// rows (a sorting proxy places just those), anything else resets the model.
// The rows are those of the last setLog().
class LogModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    LogModel(Log *log, QObject *parent = nullptr);
    ~LogModel() override;

    void setLog(Log *log);
    Log *log() const { return m_log; }

    QModelIndex index(int row, int column, QModelIndex const &parent = QModelIndex()) const override;
    QModelIndex parent(QModelIndex const &child) const override;
    int rowCount(QModelIndex const &parent = QModelIndex()) const override;
    int columnCount(QModelIndex const &parent = QModelIndex()) const override;
    QVariant data(QModelIndex const &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const &index) const override;

    // The system's short formats, read once at construction.
    QString shortDateFormat;
    QString shortTimeFormat;

private:
    QVariant levelIcon(int type) const;

    Log *m_log = nullptr;
    int m_rows = 0;           // lines shown
    quint64 m_generation = 0; // of the log when they were taken
    QFont m_font;
    // Loaded and scaled once, on first use.
    mutable std::array<QPixmap, 4> m_icons;
    mutable bool m_iconsLoaded = false;
};

// The lines of one device, of the levels switched on, inside [from, till];
// sorted by stamp (owners sort column 0 descending: newest first).
class LogModelSortFilterProxy : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    LogModelSortFilterProxy(Log *log, QObject *parent = nullptr);
    ~LogModelSortFilterProxy() override;

    void setDeviceId(int deviceId);
    void setShowInfo(bool show);
    void setShowWarning(bool show);
    void setShowError(bool show);
    void setShowDebug(bool show);
    void setFrom(QDateTime from);
    void setTill(QDateTime till);

    int deviceId() const { return m_deviceId; }
    bool showInfo() const { return m_showInfo; }
    bool showWarning() const { return m_showWarning; }
    bool showError() const { return m_showError; }
    bool showDebug() const { return m_showDebug; }
    QDateTime from() const { return m_from; }
    QDateTime till() const { return m_till; }

    void setSourceModel(QAbstractItemModel *model) override;

    // setFrom() and setTill() at once; the lines selected in a view of this
    // proxy that stay in the range stay selected.
    void setRange(QDateTime const &from, QDateTime const &till);

protected:
    bool filterAcceptsRow(int sourceRow, QModelIndex const &sourceParent) const override;
    bool lessThan(QModelIndex const &left, QModelIndex const &right) const override;

private:
    void refilter();

    Log *m_log;
    // The source model when it is a LogModel, taken when it is set (a
    // source model that dies leaves the base an empty stand-in).
    LogModel *m_model = nullptr;
    bool m_showInfo = true;
    bool m_showWarning = true;
    bool m_showError = true;
    bool m_showDebug = false;
    QDateTime m_from;
    QDateTime m_till;
    qint64 m_fromOrder = 0; // stampOrder() of the bounds
    qint64 m_tillOrder = 0;
    int m_deviceId = -1;
};
