#include "navbarlayout.h"

#include "navbaritem.h"
#include "navbarlabel.h"

#include <QLayoutItem>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace NavBarLayout {

QPixmap image(const QString &name)
{
    return QPixmap(QStringLiteral(":/Quorvane/icons/NavBar/%1.png").arg(name));
}

void setImage(NavBarLabel *label, const QString &name)
{
    label->setPixmap(image(name));
}

void showItems(QVBoxLayout *layout, const QList<NavBarItem *> &items)
{
    for (int i = 0; i < items.count(); ++i) {
        NavBarItem *item = items.at(i);
        QLayoutItem *entry = layout->itemAt(i + 1);
        if (!entry || entry->widget() != item) {
            int current = layout->indexOf(item);
            if (current >= 0)
                delete layout->takeAt(current);
            layout->insertWidget(i + 1, item);
        }
        if (item->isHidden())
            item->show();
    }
    while (layout->count() > items.count() + 1) {
        QLayoutItem *entry = layout->takeAt(items.count() + 1);
        if (entry->widget())
            entry->widget()->hide();
        delete entry;
    }
}

void hideItems(QVBoxLayout *layout)
{
    while (layout->count() > 1) {
        QLayoutItem *entry = layout->takeAt(1);
        if (entry->widget())
            entry->widget()->hide();
        delete entry;
    }
}

static int compareLabels(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

int sortedPosition(const QList<NavBarItem *> &items, const QString &label, bool &ordered)
{
    if (ordered) {
        auto it = std::upper_bound(items.cbegin(), items.cend(), label,
                                   [](const QString &text, const NavBarItem *item) {
                                       return compareLabels(text, item->m_textLabel->text()) < 0;
                                   });
        return int(it - items.cbegin());
    }
    int position = -1;
    bool inOrder = true;
    QString previous;
    for (int i = 0; i < items.count(); ++i) {
        const QString text = items.at(i)->m_textLabel->text();
        if (position < 0 && compareLabels(text, label) > 0)
            position = i;
        if (i > 0 && compareLabels(previous, text) > 0)
            inOrder = false;
        previous = text;
    }
    ordered = inOrder;
    return position < 0 ? items.count() : position;
}

void noteInsert(const QList<NavBarItem *> &items, int position, bool &ordered)
{
    if (!ordered)
        return;
    const QString text = items.at(position)->m_textLabel->text();
    if (position > 0 && compareLabels(items.at(position - 1)->m_textLabel->text(), text) > 0)
        ordered = false;
    else if (position + 1 < items.count()
             && compareLabels(text, items.at(position + 1)->m_textLabel->text()) > 0)
        ordered = false;
}

void paintSelection(QPainter *painter, int width, const QColor &top, const QColor &bottom)
{
    const int rowHeight = 20;
    QLinearGradient gradient(width, 0, width, rowHeight);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter->fillRect(QRect(QPoint(0, 0), QPoint(width - 1, rowHeight - 1)), gradient);
    painter->setPen(QColor((top.red() + bottom.red()) / 2, (top.green() + bottom.green()) / 2,
                           (top.blue() + bottom.blue()) / 2));
    painter->drawLine(0, 0, width, 0);
}

void execMenuAt(QMenu *menu, QWidget *icon)
{
    const QPoint corner = icon->mapToGlobal(QPoint(0, 0));
    menu->exec(corner + QPoint(icon->width() / 2 - menu->sizeHint().width(),
                               icon->height() / 2 + 6));
}

} // namespace NavBarLayout
