#pragma once

#include <QLineEdit>
#include <QString>

// How the configuration pages write their widgets from the records: with
// the widget's change signals blocked, so a fill never reads as an edit.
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
