#pragma once

#include "xml.h"
#include "xmlfields.h"
#include "xmlflat.h"

#include <QAbstractItemModel>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <variant>
#include <vector>

class SettingsDialog;

// The element table of an integration as the elements dialog edits it,
// whatever the kind.
class IntegrationElements : public QAbstractItemModel
{
    Q_OBJECT

public:
    IntegrationElements() = default;
    ~IntegrationElements() override = default;

    virtual void add() = 0;
    virtual void insert(int row) = 0;
    virtual void remove(int row) = 0;
    virtual void swap(int first, int second) = 0;

    // The settings window that opened the dialog; nothing reads it.
    SettingsDialog *settingsDialog = nullptr;
};

// One row of an element table: the two ids every kind shares, then the
// kind's own fields (Row::rowFields(), which starts with idFields()).
template<class Row>
class IntegrationElementRow : public Xml
{
public:
    int Id = -1;
    int IntegrationId = -1;

    QString stream() override { return Row::rowFields().line(Row::element, self()).close(); }

    bool parseElement(QString name, QXmlStreamAttributes attributes) override
    {
        if (name == QLatin1String(Row::element))
            Row::rowFields().read(attributes, self());
        return true;
    }

    bool operator==(Row const &other) const
    {
        for (auto const &field : Row::rowFields().fields()) {
            bool same = true;
            std::visit([&](auto member) { same = self().*member == other.*member; }, field.member);
            if (!same)
                return false;
        }
        return true;
    }
    bool operator!=(Row const &other) const { return !(*this == other); }

protected:
    static XmlFields<Row> idFields(std::initializer_list<typename XmlFields<Row>::Field> own)
    {
        XmlFields<Row> fields{{"Id", static_cast<int Row::*>(&IntegrationElementRow::Id)},
                              {"IntegrationId", static_cast<int Row::*>(&IntegrationElementRow::IntegrationId)}};
        for (auto const &field : own)
            fields.append(field);
        return fields;
    }

private:
    Row &self() { return static_cast<Row &>(*this); }
    Row const &self() const { return static_cast<Row const &>(*this); }
};

// A row whose source is a channel of this service: a device channel, or an
// output channel of a derived channel, as SourceChannelType says (the
// service's code; held and shown as a number).
template<class Row>
class IntegrationSourceChannelRow : public IntegrationElementRow<Row>
{
public:
    int SourceSetupId = -1;
    int SourceDeviceId = -1;
    int SourceChannelType = 0;
    int SourceDeviceChannelId = -1;
    int SourceDeviceTransformationId = -1;
    int SourceDeviceTransformationChannelId = -1;

protected:
    // Id, IntegrationId, the six source fields, then `own`.
    static XmlFields<Row> sourceFields(std::initializer_list<typename XmlFields<Row>::Field> own)
    {
        using Self = IntegrationSourceChannelRow;
        XmlFields<Row> fields = IntegrationElementRow<Row>::idFields({
            {"SourceSetupId", static_cast<int Row::*>(&Self::SourceSetupId)},
            {"SourceDeviceId", static_cast<int Row::*>(&Self::SourceDeviceId)},
            {"SourceChannelType", static_cast<int Row::*>(&Self::SourceChannelType)},
            {"SourceDeviceChannelId", static_cast<int Row::*>(&Self::SourceDeviceChannelId)},
            {"SourceDeviceTransformationId", static_cast<int Row::*>(&Self::SourceDeviceTransformationId)},
            {"SourceDeviceTransformationChannelId",
             static_cast<int Row::*>(&Self::SourceDeviceTransformationChannelId)},
        });
        for (auto const &field : own)
            fields.append(field);
        return fields;
    }

public:
    // The headers of the six source columns: "Source Setup" and so on where
    // the other side is an account of this service too, "Quorvane Setup" and
    // so on where it is another service.
    static QStringList sourceHeaders(QString const &side)
    {
        QStringList headers;
        for (const char *column : {" Setup", " Device", " Channel Type", " Device Channel", " Transformation",
                                   " Transformation Channel"})
            headers.append(side + QLatin1String(column));
        return headers;
    }
};

// The behaviour every element table shares. Table supplies listElement,
// the row class Row (with its element name and rowFields()) and headers():
// one column per row field after IntegrationId, in field order, each with
// the header at its position.
template<class Table, class Row>
class IntegrationElementTable : public IntegrationElements, public Xml
{
public:
    using Element = Row;

    QList<Row> elementList;

    IntegrationElementTable() = default;
    IntegrationElementTable(IntegrationElementTable const &other) : IntegrationElements(), Xml() { copy(other); }
    IntegrationElementTable &operator=(IntegrationElementTable const &other)
    {
        if (this != &other) {
            elementList.clear();
            settingsDialog = nullptr;
            copy(other);
        }
        return *this;
    }
    ~IntegrationElementTable() override
    {
        elementList.clear();
        settingsDialog = nullptr;
    }

    // Takes the other table's rows; no model signal, the context stays.
    void copy(IntegrationElementTable const &other)
    {
        if (elementList == other.elementList)
            return;
        elementList = other.elementList;
    }
    void clear()
    {
        elementList.clear();
        settingsDialog = nullptr;
    }
    void init() { settingsDialog = nullptr; }

    bool operator==(IntegrationElementTable const &other) const { return elementList == other.elementList; }
    bool operator!=(IntegrationElementTable const &other) const { return !(*this == other); }

    Row *element(int row) { return row >= 0 && row < elementList.size() ? &elementList[row] : nullptr; }

    void add() override { add(Row()); }
    void add(Row const &row)
    {
        const int position = elementList.size();
        beginInsertRows(QModelIndex(), position, position);
        elementList.append(row);
        endInsertRows();
    }
    // A copy of the row below it; a default row at the top for a row
    // outside the table.
    void insert(int row) override
    {
        const bool inside = row >= 0 && row < elementList.size();
        const Row copy = inside ? elementList.at(row) : Row();
        const int position = qBound(0, row + 1, elementList.size());
        beginInsertRows(QModelIndex(), position, position);
        elementList.insert(position, copy);
        endInsertRows();
    }
    void remove(int row) override
    {
        if (row < 0 || row >= elementList.size())
            return;
        beginRemoveRows(QModelIndex(), row, row);
        elementList.removeAt(row);
        endRemoveRows();
    }
    void swap(int first, int second) override
    {
        if (first < 0 || first >= elementList.size() || second < 0 || second >= elementList.size())
            return;
        elementList.swapItemsAt(first, second);
        // Views take the changed range from top to bottom.
        emit dataChanged(index(qMin(first, second), 0), index(qMax(first, second), lastColumn()), {});
    }

    int rowCount(QModelIndex const &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : elementList.size();
    }
    int columnCount(QModelIndex const &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(columns().size());
    }
    // Any column of a row inside the table: setData() past the last column
    // stores nothing but still tells the row changed.
    QModelIndex index(int row, int column, QModelIndex const &parent = QModelIndex()) const override
    {
        if (parent.isValid() || row < 0 || row >= elementList.size() || column < 0)
            return QModelIndex();
        return createIndex(row, column);
    }
    QModelIndex parent(QModelIndex const &) const override { return QModelIndex(); }

    Qt::ItemFlags flags(QModelIndex const &index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    }

    QVariant data(QModelIndex const &index, int role = Qt::DisplayRole) const override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return QVariant();
        if (!inside(index) || index.column() >= columnCount())
            return QVariant();
        Row const &row = elementList.at(index.row());
        QVariant value;
        std::visit([&](auto member) { value = row.*member; }, columns()[std::size_t(index.column())].member);
        return value;
    }

    bool setData(QModelIndex const &index, QVariant const &value, int role = Qt::EditRole) override
    {
        Q_UNUSED(role)
        if (!inside(index))
            return false;
        Row &row = elementList[index.row()];
        if (index.column() < columnCount())
            std::visit([&](auto member) { store(row.*member, value); },
                       columns()[std::size_t(index.column())].member);
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), lastColumn()), {});
        return true;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
            return QVariant();
        return columns()[std::size_t(section)].header;
    }
    bool setHeaderData(int, Qt::Orientation, QVariant const &, int = Qt::EditRole) override { return true; }

    QString stream() override
    {
        QString text = QLatin1Char('<') + QLatin1String(Table::listElement) + QStringLiteral(">\n");
        for (Row &row : elementList)
            text += row.streamIndented(QStringLiteral("  "));
        return text + QStringLiteral("</") + QLatin1String(Table::listElement) + QStringLiteral(">\n");
    }

    bool parseElement(QString name, QXmlStreamAttributes attributes) override
    {
        if (name == QLatin1String(Table::listElement)) {
            elementList.clear();
            settingsDialog = nullptr;
        }
        if (name == QLatin1String(Row::element)) {
            add();
            // Rows read their attributes alone, straight from this reader:
            // a row keeps no reader or buffer of its own. A row whose element
            // breaks off is not kept.
            if (!xmlReadFlat(*reader, elementList.last(), name, attributes))
                remove(elementList.size() - 1);
        }
        return true;
    }

private:
    struct Column
    {
        QString header;
        typename XmlFields<Row>::Member member;
    };
    static std::vector<Column> const &columns()
    {
        static const std::vector<Column> table = [] {
            // Id and IntegrationId are never shown.
            constexpr std::size_t hidden = 2;
            auto const &fields = Row::rowFields().fields();
            const QStringList headers = Table::headers();
            Q_ASSERT(fields.size() == hidden + std::size_t(headers.size()));
            std::vector<Column> columns;
            for (std::size_t field = hidden; field < fields.size(); ++field)
                columns.push_back({headers.value(int(field - hidden)), fields[field].member});
            return columns;
        }();
        return table;
    }

    int lastColumn() const { return columnCount() - 1; }
    bool inside(QModelIndex const &index) const
    {
        return index.isValid() && index.model() == this && index.row() < elementList.size();
    }
    static void store(int &field, QVariant const &value) { field = value.toInt(); }
    static void store(QString &field, QVariant const &value) { field = value.toString(); }
    template<class T>
    static void store(T &field, QVariant const &value)
    {
        field = value.value<T>();
    }
};
