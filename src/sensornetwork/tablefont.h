#pragma once

#include <QFont>
#include <QGuiApplication>

// The font of the sensor-network and analytics tables: the application font
// two points smaller.
inline QFont smallTableFont()
{
    QFont font = QGuiApplication::font();
    if (font.pointSizeF() > 2)
        font.setPointSizeF(font.pointSizeF() - 2);
    return font;
}
