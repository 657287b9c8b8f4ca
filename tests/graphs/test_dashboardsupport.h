#pragma once

// Small helpers shared by the dashboard tests.

#include "xml.h"

#include <QApplication>
#include <QBuffer>
#include <QMouseEvent>
#include <QString>
#include <QWidget>

namespace DashboardTest {

inline bool parseText(Xml &xml, QString const &text)
{
    QBuffer buffer;
    buffer.setData(text.toUtf8());
    buffer.open(QIODevice::ReadOnly);
    return xml.parse(&buffer);
}

// A mouse event sent straight to the widget, as Qt delivers one that the
// children left unhandled.
inline void sendMouse(QWidget *widget, QEvent::Type type, QPoint position, Qt::MouseButton button,
                      Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(position), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A legend title without the value that the value inspector appends.
template <typename Curve>
QString shownTitle(Curve *curve)
{
    const QString text = curve->title().text();
    const int value = text.lastIndexOf(QLatin1Char('\r'));
    return value < 0 ? text : text.left(value);
}

} // namespace DashboardTest
