#pragma once

#include "storecollections.h"
#include "xmlfields.h"
#include "xmllist.h"

#include <QAbstractItemModel>
#include <QStringList>

class Device;

// One value of a mapping's delivered data (part and element number) and the
// setup, device and channel that receive it.
class DataMappingElement : public Xml
{
public:
    DataMappingElement() = default;

    bool operator==(DataMappingElement const &other) const;
    bool operator!=(DataMappingElement const &other) const { return !(*this == other); }

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;

    int Part = 1;
    int Element = 1;
    int SetupId = -1;
    int DeviceId = -1;
    int ChannelId = -1;

    static XmlFields<DataMappingElement> const &fields();
};

// A mapping's element table: the rows, and the five-column model the element
// dialog edits. Names are read through the context (the store's
// collections); without one the table holds and shows ids and "None" only.
class DataMappingElements : public QAbstractItemModel, public Xml
{
public:
    DataMappingElements() = default;
    // Copies take the rows, never the context.
    DataMappingElements(DataMappingElements const &other);
    DataMappingElements &operator=(DataMappingElements const &other);
    ~DataMappingElements() override = default;

    void copy(DataMappingElements const &other);
    void clear();
    void init() { settingsDialog = nullptr; }

    bool operator==(DataMappingElements const &other) const { return items == other.items; }
    bool operator!=(DataMappingElements const &other) const { return !(*this == other); }

    // A new row, starting on the context's first device and its type's first
    // channel.
    DataMappingElement *add();
    DataMappingElement *add(DataMappingElement const &element);
    // A copy of the row below it, one element further and on the next
    // channel of the device's type; a default row at the top for -1 (and at
    // the end for a row past the table).
    DataMappingElement *insert(int row);
    void remove(int row);
    void swap(int first, int second);
    DataMappingElement *dataMappingElement(int row);
    int count() const { return items.size(); }

    // The editor's choices for a cell; the same texts data() shows.
    QStringList comboBoxItems(QModelIndex const &index) const;
    // "17 (Sensors > Dendrometer)": id, category and type; empty when the
    // type or its category is not listed.
    QString deviceLabel(Device const &device) const;

    QModelIndex index(int row, int column, QModelIndex const &parent = QModelIndex()) const override;
    QModelIndex parent(QModelIndex const &index) const override;
    int rowCount(QModelIndex const &parent = QModelIndex()) const override;
    int columnCount(QModelIndex const &parent = QModelIndex()) const override;
    QVariant data(QModelIndex const &index, int role = Qt::DisplayRole) const override;
    bool setData(QModelIndex const &index, QVariant const &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, QVariant const &value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(QModelIndex const &index) const override;

    QString stream() override;
    // Never empties the table: callers read into a fresh one.
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;

    XmlRecords<DataMappingElement> items;
    StoreCollections settingsDialog;

private:
    bool inside(QModelIndex const &index) const;
    Device *device(int id) const;
    QVariant cell(DataMappingElement const &element, int column) const;
    bool store(DataMappingElement &element, int column, QVariant const &value) const;
    void announceRow(int row);
};
