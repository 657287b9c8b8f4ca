#pragma once

#include <memory>

#include "notification.h"
#include "storecollections.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStringList>

#include <vector>

// The organisation's notification rules, and the seven-column table that
// lists them. Rules are held by pointer and never copied; Ids are unique.
// Sources are described by names read from the store's collections.
class Notifications : public Xml, public QAbstractTableModel
{
public:
    // `settingsDialog`: the store (see StoreCollections), or null.
    explicit Notifications(StoreCollections settingsDialog);
    Notifications(Notifications const &) = delete;
    Notifications &operator=(Notifications const &) = delete;
    ~Notifications() override;

    void clear();
    // A copy of the rule through its XML form; the present entry, unchanged,
    // when its Id is listed. The caller keeps the argument.
    Notification *add(Notification *notification);
    // Reads the rule into the entry of the same Id; null when there is none.
    Notification *replace(Notification *notification);
    void remove(int id);
    bool exists(int id) const;
    Notification *notificationWithId(int id);
    // The row of the entry with that Id, or -1.
    int index(int id) const;
    // The entry at the row, or null.
    Notification *notification(int row);
    int count() const { return m_entries.size(); }

    // The source in words, as column 3 shows it.
    QString sourceDescription(Notification const &notification) const;

    QString stream() override;
    // Adds each rule read; never updates a listed one and never empties
    // the table on the wrapper.
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    bool parseEndElement(QString name, QXmlStreamAttributes attributes) override;

    Qt::ItemFlags flags(QModelIndex const &index) const override;
    int rowCount(QModelIndex const &parent = QModelIndex()) const override;
    int columnCount(QModelIndex const &parent = QModelIndex()) const override;
    QVariant data(QModelIndex const &index, int role = Qt::DisplayRole) const override;
    // Column 1 sets Status, column 2 UserId; any valid cell repaints.
    bool setData(QModelIndex const &index, QVariant const &value, int role = Qt::EditRole) override;
    QModelIndex index(int row, int column, QModelIndex const &parent = QModelIndex()) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, QVariant const &value,
                       int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    StoreCollections settingsDialog;

private:
    void readInto(Notification &entry, Notification &from);
    // A rule read whole into the table, unless it lists it already.
    void take(std::unique_ptr<Notification> read);
    bool inside(QModelIndex const &index) const;

    QList<Notification *> m_entries;
    // Ids of the entries, valid only for the parse of serial m_listedIdsSerial.
    QSet<int> m_listedIds;
    quint64 m_listedIdsSerial = 0;
};

// Sorts the notifications table: Id numerically, every other column by
// the words of its tooltip.
class NotificationsSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    NotificationsSortFilterProxyModel(Notifications *notifications, QObject *parent = nullptr);

    Notifications *notifications;

    // Keeps the sort ranks in step with the table it is given.
    void setSourceModel(QAbstractItemModel *sourceModel) override;

protected:
    // Texts compare as the locale collates them. Each column's rows are
    // ranked at the first compare after a change of the table, so the
    // n log n compares of a sort are two integer look-ups each. Every sort
    // reads the texts again, since renames elsewhere change them unseen,
    // and ranks them again only when one differs.
    bool lessThan(QModelIndex const &left, QModelIndex const &right) const override;

private:
    void dropSortRanks();
    void checkSortRanks();
    // Ranks the rows of the column: equal ranks for texts that collate equal.
    std::vector<int> const &rankRows(int column) const;

    struct Ranks
    {
        bool made = false;
        std::vector<int> ranks;
        // What the ranks were made of: the distinct texts and each row's.
        QStringList texts;
        std::vector<int> textOfRow;
    };

    QCollator m_collator;
    mutable std::vector<Ranks> m_sortRanks;
    QAbstractItemModel const *m_source = nullptr;
    QList<QMetaObject::Connection> m_sourceConnections;
};
