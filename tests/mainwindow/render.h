#pragma once

#include <QDir>
#include <QWidget>
#include <QtTest>

// Saves the widget's look under the test-output folder for a person to see.
inline void renderToFile(QWidget *widget, QString const &fileName)
{
    QString folder = qEnvironmentVariable("QUORVANE_TEST_OUTPUT");
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QVERIFY(QDir().mkpath(folder));
    QPixmap const image = widget->grab();
    QVERIFY(!image.isNull());
    QVERIFY(image.save(folder + QLatin1Char('/') + fileName));
}
