#include "dashboard.h"

#include "dashboarditem.h"
#include "dashboarditems.h"
#include "dashboardrow.h"
#include "xmlvalue.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const int kMoveDelay = 50;        // ms: the move runs after the drop was handled
const int kViewportReserve = 18;  // px of the viewport height no row gets
} // namespace

Dashboard::Dashboard(DashboardItems *pool, int id, QWidget *parent)
    : QFrame(parent)
    , Id(id)
    , SetupId(-1)
    , Type(0)
    , UserId(-1)
    , m_locked(false)
    , m_pool(pool)
    , m_selectedItem(nullptr)
    , m_moveRow(-1)
    , m_moveColumn(-1)
{
    setFrameStyle(0);
    setAcceptDrops(true);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(6, 6, 6, 6);
    m_layout->setSpacing(6);
    hide();
}

Dashboard::~Dashboard() = default;

void Dashboard::setLocked(bool locked)
{
    m_locked = locked;
    for (DashboardRow *row : qAsConst(m_rows))
        row->setLocked(locked);
}

int Dashboard::itemCount(int row) const
{
    if (row < 0 || row >= m_rows.count())
        return -1;
    return m_rows.at(row)->items().count();
}

void Dashboard::clearSelection()
{
    for (DashboardRow *row : qAsConst(m_rows))
        row->clearSelection();
    m_selectedItem = nullptr;
}

DashboardRow *Dashboard::itemRow(DashboardItem *item)
{
    for (DashboardRow *row : qAsConst(m_rows))
        if (row->items().contains(item))
            return row;
    return nullptr;
}

QList<DashboardItem *> Dashboard::items() const
{
    QList<DashboardItem *> result;
    for (DashboardRow *row : m_rows)
        result += row->items();
    return result;
}

void Dashboard::takeItem(DashboardItem *item)
{
    DashboardRow *row = itemRow(item);
    if (!row)
        return;
    row->takeItem(item);
    if (row->items().isEmpty()) {
        m_layout->removeWidget(row);
        m_rows.removeOne(row);
        delete row;
    }
    if (item->Selected)
        clearSelection();
}

void Dashboard::connectRow(DashboardRow *row)
{
    connect(row, &DashboardRow::itemSelected, this, qOverload<DashboardItem *>(&Dashboard::itemSelected));
    connect(row, &DashboardRow::itemMoved, this, qOverload<int, int>(&Dashboard::itemMoved));
    connect(row, &DashboardRow::itemDoubleClicked, this,
            qOverload<DashboardItem *>(&Dashboard::itemDoubleClicked));
    connect(row, &DashboardRow::itemExportClicked, this, &Dashboard::itemExportClicked);
    connect(row, &DashboardRow::emptied, this, &Dashboard::rowEmptied);
}

void Dashboard::rowEmptied(DashboardRow *row)
{
    if (!m_rows.contains(row) || !row->items().isEmpty())
        return;
    m_layout->removeWidget(row);
    m_rows.removeOne(row);
    // Later: the row's own insert of the tile elsewhere may still be running.
    row->deleteLater();
    if (m_selectedItem && !items().contains(m_selectedItem))
        clearSelection();
}

void Dashboard::addRow(DashboardRow *row, int index)
{
    index = qBound(0, index, m_rows.count());
    m_rows.insert(index, row);
    m_layout->insertWidget(index, row);
    connectRow(row);
}

void Dashboard::insertItem(DashboardItem *item, int row, int column)
{
    if (!item)
        return;
    if (row < 0)
        row = 0;
    if (column == -1) {
        auto *newRow = new DashboardRow(m_pool, this);
        newRow->insertItem(item, 0);
        addRow(newRow, row);
        return;
    }
    if (m_rows.isEmpty() || row > m_rows.count())
        return;
    if (row == m_rows.count())
        row = m_rows.count() - 1;
    m_rows.at(row)->insertItem(item, column);
}

void Dashboard::setViewportHeight(int height)
{
    for (DashboardRow *row : qAsConst(m_rows)) {
        row->AvailableHeight = height - kViewportReserve;
        row->update();
    }
}

void Dashboard::itemSelected(DashboardItem *item)
{
    clearSelection();
    item->setSelected(true);
    m_selectedItem = item;
    emit itemSelected();
}

void Dashboard::itemDoubleClicked(DashboardItem *)
{
    if (!m_locked)
        emit itemDoubleClicked();
}

void Dashboard::itemMoved(int insertRow, int insertColumn)
{
    if (!m_selectedItem)
        return;
    // A drop without a place (no zone was entered) or with a place outside
    // the dashboard moves nothing, so the tile is never lost.
    if (insertRow < 0 || insertColumn < -1 || insertRow > m_rows.count()
        || (insertColumn >= 0 && insertRow >= m_rows.count()))
        return;

    for (int r = 0; r < m_rows.count(); ++r) {
        const QList<DashboardItem *> &rowItems = m_rows.at(r)->items();
        const int column = rowItems.indexOf(m_selectedItem);
        if (column < 0)
            continue;
        const int count = rowItems.count();
        if (r == insertRow) {
            if (count == 1)
                return; // into its own row, or into a new row right above it
            if (column == insertColumn || column == insertColumn - 1)
                return; // just before or just after itself
            if (column < insertColumn)
                --insertColumn; // taking it out shifts the later tiles left
        }
        if (count == 1 && r < insertRow)
            --insertRow; // taking it out removes its row
        break;
    }

    m_moveRow = insertRow;
    m_moveColumn = insertColumn;
    m_moveItem = m_selectedItem;
    QTimer::singleShot(kMoveDelay, this, &Dashboard::moveItem);
}

void Dashboard::moveItem()
{
    DashboardItem *item = m_moveItem.data();
    if (!item)
        return;
    takeItem(item);
    int row = m_moveRow;
    int column = m_moveColumn;
    // The rows may have changed while the move waited: a tile already taken
    // out must land somewhere.
    if (column != -1 && (m_rows.isEmpty() || row > m_rows.count())) {
        row = m_rows.count();
        column = -1;
    }
    insertItem(item, row, column);
    emit itemMoved();
}

void Dashboard::removeRows()
{
    clearSelection();
    while (!m_rows.isEmpty()) {
        DashboardRow *row = m_rows.takeLast();
        row->takeAll();
        m_layout->removeWidget(row);
        delete row;
    }
}

QString Dashboard::stream()
{
    QString text = XmlLine("Dashboard")
                       .add("Id", Id)
                       .add("SetupId", SetupId)
                       .add("Type", Type)
                       .add("UserId", UserId)
                       .add("Name", Name)
                       .open()
                   + QLatin1Char('\n');
    for (DashboardRow *row : qAsConst(m_rows))
        text += row->streamIndented(QStringLiteral("  "));
    text += QStringLiteral("</Dashboard>\n");
    return text;
}

bool Dashboard::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name == QLatin1String("Dashboard")) {
        // A dashboard read again (a retried load) takes the element's rows
        // instead of appending them to those it has.
        removeRows();
        XmlValue::read(attributes, "Id", Id);
        XmlValue::read(attributes, "SetupId", SetupId);
        if (XmlValue::read(attributes, "Type", Type) && Type == 1)
            setLocked(true);
        XmlValue::read(attributes, "UserId", UserId);
        XmlValue::read(attributes, "Name", Name);
    } else if (name == QLatin1String("DashboardRow")) {
        // Read in the steps of a stepped read, as the dashboard is.
        QPointer<DashboardRow> row = new DashboardRow(m_pool, this);
        parseChild(*row, name, [this, row](bool) {
            if (row)
                addRow(row, m_rows.count());
        });
    }
    return true;
}
