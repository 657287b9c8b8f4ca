/*
 * Saves widgets as PNG files and tells which navigation image a label shows. The render helper
 * grabs a widget and writes it into the folder that outputDir creates when needed. For labels,
 * shownImage loads the resource images one after another through navBarImage and compares pixels,
 * with both sides in ARGB32 so that a different storage format cannot make equal pictures differ.
 */
#pragma once

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QStandardPaths>
#include <QString>
#include <QWidget>

namespace WidgetTest {

// Folder for the renders a person looks at after a test run.
inline QString outputDir()
{
    QString dir = qEnvironmentVariable("QUORVANE_TEST_OUTPUT");
    if (dir.isEmpty())
        dir = QDir::tempPath() + QStringLiteral("/quorvane-test-output");
    QDir().mkpath(dir);
    return dir;
}

inline bool render(QWidget *widget, const QString &name)
{
    // The result is false when the PNG cannot be written, so a caller can check it; a file of the
    // same name is replaced.
    return widget->grab().save(outputDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

inline QImage navBarImage(const QString &name)
{
    return QPixmap(QStringLiteral(":/Quorvane/icons/NavBar/%1.png").arg(name))
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

// The labels of navigation items, in list order.
template <typename Items>
QStringList labels(const Items &items)
{
    QStringList result;
    for (const auto *item : items)
        result << item->m_textLabel->text();
    return result;
}

// The name of the navigation image the label shows, or an empty text.
inline QString shownImage(const QLabel *label)
{
    static const char *names[] = {
        "Blank", "ArrowExpanded", "ArrowCollapsed", "ArrowExpandedSelected",
        "ArrowCollapsedSelected", "PreferencesInactive", "ContextInactive", "AddInactive",
        "RemoveInactive", "PreferencesInactiveSelected", "ContextInactiveSelected",
        "AddInactiveSelected", "RemoveInactiveSelected", "PreferencesActiveSelected",
        "ContextActiveSelected", "AddActiveSelected", "RemoveActiveSelected", "ContextActive",
        "AddActive", "PreferencesActive", "RemoveActive"};
    const QPixmap pixmap = label->pixmap(Qt::ReturnByValue);
    if (pixmap.isNull())
        return QString();
    const QImage shown = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    // The first match wins, so of two resources with equal pixels the earlier name is reported.
    for (const char *name : names)
        if (navBarImage(QLatin1String(name)) == shown)
            return QLatin1String(name);
    return QStringLiteral("?");
}

} // namespace WidgetTest
