#include "navbarlayout.h"

#include "navbaritem.h"
#include "navbarlabel.h"

#include <QLayoutItem>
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

} // namespace NavBarLayout
