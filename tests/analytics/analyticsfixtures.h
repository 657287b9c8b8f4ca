#pragma once

#include "xml.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QFont>
#include <QtTest>

inline bool parseReply(Xml *model, QString const &text)
{
    QByteArray bytes = text.toUtf8();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return model->parse(&buffer);
}

inline QFont smallerFont()
{
    QFont font = QGuiApplication::font();
    font.setPointSizeF(font.pointSizeF() - 2);
    return font;
}

// Display texts of one column of a model, top to bottom.
inline QStringList columnTexts(QAbstractItemModel const &model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, column).data().toString();
    return texts;
}

// A test main with a pinned time zone and locale, and a GUI application for
// the table fonts.
#define QUORVANE_ANALYTICS_TEST_MAIN(TestClass)                                      \
    int main(int argc, char **argv)                                                  \
    {                                                                                \
        qputenv("TZ", "UTC");                                                        \
        qputenv("LC_ALL", "C.UTF-8");                                                \
        QGuiApplication app(argc, argv);                                             \
        TestClass test;                                                              \
        return QTest::qExec(&test, argc, argv);                                      \
    }
