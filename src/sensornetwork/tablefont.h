#pragma once

#include <QFont>
#include <QGuiApplication>
#include <QVariant>

// The font of the sensor-network and analytics tables, as a cell's font
// role gives it: the application font two points smaller. Made again only
// when the application font changed, and handed out shared: a table asks
// for it once per cell.
inline QVariant const &smallTableFontData()
{
    static QFont applicationFont;
    static QVariant font;
    QFont const current = QGuiApplication::font();
    if (!font.isValid() || current != applicationFont) {
        applicationFont = current;
        QFont small = current;
        if (small.pointSizeF() > 2)
            small.setPointSizeF(small.pointSizeF() - 2);
        font = small;
    }
    return font;
}

inline QFont smallTableFont()
{
    return smallTableFontData().value<QFont>();
}
