#pragma once

#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTreeWidgetItem>

// How the setup-editing dialogs fill their widgets from the records.

// Writes a page's widget with its change signals blocked, so a fill never
// reads as an edit.
template<class Widget, class Write>
void quietly(Widget *widget, Write write)
{
    bool const blocked = widget->blockSignals(true);
    write(widget);
    widget->blockSignals(blocked);
}

// Sets a line edit's text quietly and keeps its cursor where it was (Qt
// limits it to the new length): a refill while the user types moves nothing.
inline void setKeepingCursor(QLineEdit *edit, QString const &text)
{
    int const cursor = edit->cursorPosition();
    quietly(edit, [&](QLineEdit *e) {
        e->setText(text);
        e->setCursorPosition(cursor);
    });
}

// The child of `parent` showing `text`: with `reuse` the first one there,
// else a new one, the children sorted by their text after it came.
inline QTreeWidgetItem *sortedChild(QTreeWidgetItem *parent, QString const &text, bool reuse)
{
    if (!parent)
        return nullptr;
    if (reuse)
        for (int i = 0; i < parent->childCount(); ++i)
            if (parent->child(i)->text(0) == text)
                return parent->child(i);
    auto *item = new QTreeWidgetItem(QStringList(text));
    parent->addChild(item);
    parent->sortChildren(0, Qt::AscendingOrder);
    return item;
}
