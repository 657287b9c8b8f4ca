#include "dashboardrow.h"

#include "dashboarditem.h"
#include "dashboarditems.h"
#include "xmlvalue.h"

#include <QDragMoveEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QtMath>

namespace {

const int kEdge = 20;       // depth of the side, top and bottom drop zones
const int kEdgeInset = 25;  // the top and bottom zones keep clear of the corners

// The declaration goes before the last character, inside the closing
// m_mainWidget rule of the tile's style sheet.
QString withDeclaration(QString base, QString const &declaration)
{
    if (base.isEmpty())
        return declaration;
    base.insert(base.length() - 1, declaration);
    return base;
}

} // namespace

DashboardRow::DashboardRow(DashboardItems *pool, QWidget *parent)
    : QWidget(parent)
    , HeightPercentage(100)
    , AvailableHeight(100)
    , m_pool(pool)
    , m_locked(false)
    , m_highlightedItem(nullptr)
    , m_insertRow(-1)
    , m_insertColumn(-1)
{
    m_dragSource = [](QDropEvent *event) -> QObject * { return event->source(); };
    setAcceptDrops(true);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
}

DashboardRow::~DashboardRow()
{
    // The tiles still here die with the row's children, after this row's
    // own members: they must not call back into it.
    for (DashboardItem *item : qAsConst(m_items))
        disconnect(item, nullptr, this, nullptr);
}

DashboardItem *DashboardRow::draggedItem(QDropEvent *event) const
{
    return qobject_cast<DashboardItem *>(m_dragSource(event));
}

void DashboardRow::insertItem(DashboardItem *item, int position)
{
    if (!item)
        return;
    // A tile stands in one row at a time; the row it leaves must forget it.
    if (auto *previous = qobject_cast<DashboardRow *>(item->parentWidget())) {
        previous->takeItem(item);
        if (previous != this && previous->m_items.isEmpty())
            emit previous->emptied(previous);
    }
    position = qBound(0, position, m_items.count());
    m_items.insert(position, item);
    m_layout->insertWidget(position, item);
    connect(item, &DashboardItem::selected, this, &DashboardRow::itemSelected);
    connect(item, &DashboardItem::doubleClicked, this, &DashboardRow::itemDoubleClicked);
    connect(item, &DashboardItem::exportClicked, this, &DashboardRow::itemExportClicked);
    // A tile deleted while it stands here (with the pool's remove) leaves the row.
    connect(item, &QObject::destroyed, this, [this](QObject *object) { forget(object); });
}

void DashboardRow::forget(QObject *object)
{
    for (int i = m_items.count() - 1; i >= 0; --i) {
        if (static_cast<QObject *>(m_items.at(i)) == object) {
            m_items.removeAt(i);
            if (i < m_savedStyleSheets.count())
                m_savedStyleSheets.removeAt(i);
        }
    }
    if (static_cast<QObject *>(m_highlightedItem) == object)
        m_highlightedItem = nullptr;
}

void DashboardRow::takeItem(DashboardItem *item)
{
    if (!item)
        return;
    const int position = m_layout->indexOf(item);
    if (position < 0)
        return;
    m_items.removeAt(position);
    m_layout->removeWidget(item);
    disconnect(item, nullptr, this, nullptr);
    if (m_highlightedItem == item)
        m_highlightedItem = nullptr;
    item->setParent(nullptr);
}

void DashboardRow::takeAll()
{
    while (!m_items.isEmpty())
        takeItem(m_items.last());
}

void DashboardRow::setLocked(bool locked)
{
    m_locked = locked;
    for (DashboardItem *item : qAsConst(m_items))
        item->setLocked(locked);
}

void DashboardRow::clearSelection()
{
    for (DashboardItem *item : qAsConst(m_items))
        item->setSelected(false);
}

void DashboardRow::update()
{
    const int height = HeightPercentage * AvailableHeight / 100;
    for (DashboardItem *item : qAsConst(m_items)) {
        item->setMinimumHeight(height);
        item->setMaximumHeight(height);
    }
}

QWidget *DashboardRow::eventDashboardItem(QDragMoveEvent *event)
{
    const int x = qRound(event->posF().x());
    QWidget *found = nullptr;
    for (DashboardItem *item : qAsConst(m_items)) {
        const int left = item->geometry().x();
        if (left < x && left + item->width() > x)
            found = item;
    }
    return found;
}

int DashboardRow::rowIndex() const
{
    QWidget *dashboard = parentWidget();
    if (!dashboard || !dashboard->layout())
        return -1;
    return dashboard->layout()->indexOf(const_cast<DashboardRow *>(this));
}

void DashboardRow::restoreStyleSheet(DashboardItem *item)
{
    const int i = m_items.indexOf(item);
    if (i >= 0 && i < m_savedStyleSheets.count())
        item->setStyleSheet(m_savedStyleSheets.at(i));
}

void DashboardRow::restoreStyleSheets()
{
    for (DashboardItem *item : qAsConst(m_items))
        restoreStyleSheet(item);
}

void DashboardRow::markAll(QString const &declaration)
{
    for (int i = 0; i < m_items.count() && i < m_savedStyleSheets.count(); ++i)
        m_items.at(i)->setStyleSheet(withDeclaration(m_savedStyleSheets.at(i), declaration));
}

void DashboardRow::dragEnterEvent(QDragEnterEvent *event)
{
    if (!draggedItem(event))
        return;
    // Every drag starts without a target, so a drop before any zone was
    // entered moves nothing.
    m_highlightedItem = nullptr;
    clearMark();
    event->acceptProposedAction();
}

void DashboardRow::dragMoveEvent(QDragMoveEvent *event)
{
    if (!draggedItem(event))
        return;
    auto *item = static_cast<DashboardItem *>(eventDashboardItem(event));
    if (!item) {
        // Every tile: a top or bottom zone marked them all, and with no
        // highlighted tile left nothing else would unmark them.
        if (m_highlightedItem)
            restoreStyleSheets();
        m_highlightedItem = nullptr;
        clearMark();
        event->ignore();
        return;
    }
    if (item != m_highlightedItem) {
        // Every tile, not only the previous one: a top or bottom zone marked
        // them all, and the sheets saved next must be the unmarked ones.
        if (m_highlightedItem)
            restoreStyleSheets();
        m_highlightedItem = item;
        m_savedStyleSheets.clear();
        for (DashboardItem *tile : qAsConst(m_items))
            m_savedStyleSheets.append(tile->styleSheet());
    }

    const QPoint p(qRound(event->posF().x()), qRound(event->posF().y()));
    const QRect g = item->geometry();
    const int column = m_items.indexOf(item);
    const QString base = m_savedStyleSheets.value(column);
    const bool inner = g.x() + kEdgeInset < p.x() && p.x() < g.x() + g.width() - kEdgeInset;

    if (g.x() < p.x() && p.x() < g.x() + kEdge) {
        m_insertRow = rowIndex();
        m_insertColumn = column;
        restoreStyleSheets(); // a side zone marks the one tile only
        item->setStyleSheet(withDeclaration(base, QStringLiteral(" margin-left: 20px;")));
    } else if (g.x() + g.width() - kEdge < p.x() && p.x() < g.x() + g.width()) {
        m_insertRow = rowIndex();
        m_insertColumn = column + 1;
        restoreStyleSheets();
        item->setStyleSheet(withDeclaration(base, QStringLiteral(" margin-right: 20px;")));
    } else if (g.y() < p.y() && p.y() < g.y() + kEdge && inner) {
        m_insertRow = rowIndex();
        m_insertColumn = -1;
        markAll(QStringLiteral(" margin-top: 20px;"));
    } else if (g.y() + g.height() - kEdge < p.y() && p.y() < g.y() + g.height() && inner) {
        const int row = rowIndex();
        m_insertRow = row < 0 ? -1 : row + 1;
        m_insertColumn = -1;
        markAll(QStringLiteral(" margin-bottom: 20px;"));
    } else {
        // Inside the tile, away from its edges: no place is shown, so none
        // is kept for the drop.
        clearMark();
        restoreStyleSheets();
    }
    event->acceptProposedAction();
}

void DashboardRow::dragLeaveEvent(QDragLeaveEvent *)
{
    if (m_highlightedItem)
        restoreStyleSheets();
    m_highlightedItem = nullptr;
    clearMark();
}

void DashboardRow::clearMark()
{
    m_insertRow = -1;
    m_insertColumn = -1;
}

void DashboardRow::dropEvent(QDropEvent *event)
{
    if (!draggedItem(event))
        return;
    // Top and bottom zones marked every tile, so every tile is restored.
    if (m_highlightedItem)
        restoreStyleSheets();
    m_highlightedItem = nullptr;
    event->acceptProposedAction();
    const int row = m_insertRow;
    const int column = m_insertColumn;
    m_insertRow = -1;
    m_insertColumn = -1;
    emit itemMoved(row, column);
}

QString DashboardRow::stream()
{
    QString text = XmlLine("DashboardRow").add("HeightPercentage", HeightPercentage).open()
                   + QLatin1Char('\n');
    for (DashboardItem *item : qAsConst(m_items))
        text += QStringLiteral("  ") + XmlLine("DashboardRowItem").add("DashboardItemId", item->Id).close();
    text += QStringLiteral("</DashboardRow>\n");
    return text;
}

bool DashboardRow::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name == QLatin1String("DashboardRow")) {
        XmlValue::read(attributes, "HeightPercentage", HeightPercentage);
    } else if (name == QLatin1String("DashboardRowItem")) {
        int id = -1;
        if (XmlValue::read(attributes, "DashboardItemId", id) && m_pool) {
            if (DashboardItem *item = m_pool->dashboardItemWithId(id))
                insertItem(item, m_items.count());
        }
    }
    return true;
}

bool DashboardRow::parseEndElement(QString name, QXmlStreamAttributes)
{
    if (name == QLatin1String("DashboardRow"))
        update();
    return true;
}
