#pragma once

#include <QColor>

// The default colours of the curves of one graph, taken in turn: curve n of a
// graph gets entry n modulo 12, so neighbouring curves stay apart.
inline QColor curvePaletteColor(int index)
{
    static QColor const palette[] = {
        QColor(0, 0, 255),    QColor(0, 170, 0),      QColor(255, 153, 0), QColor(255, 0, 0),
        QColor(128, 0, 0),    QColor(Qt::darkMagenta), QColor(Qt::magenta), QColor(Qt::cyan),
        QColor(Qt::darkCyan), QColor(Qt::lightGray),  QColor(Qt::darkGray), QColor(Qt::black),
    };
    int const count = int(sizeof(palette) / sizeof(palette[0]));
    return palette[((index % count) + count) % count];
}
