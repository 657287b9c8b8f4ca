/*
 * Paints a validity range as a grey bar between two margins, its ends placed in proportion to
 * their distance from the ends of the extent. An open end gets three marks in the margin instead.
 * The four dates are plain fields read afresh at each paint, and setting them does not itself ask
 * for a repaint.
 */
#include "datetimerangewidget.h"

#include <QLocale>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace {
const QColor BarColor(180, 180, 180);
const int Margin = 12;
} // namespace

DateTimeRangeWidget::DateTimeRangeWidget(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
}

DateTimeRangeWidget::~DateTimeRangeWidget() = default;

// QWidget::toolTip() is not virtual, so this hides it: a call through a QWidget pointer gets the
// base text.
QString DateTimeRangeWidget::toolTip() const
{
    const QLocale locale = QLocale::system();
    const QString format = locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ')
                           + locale.timeFormat(QLocale::ShortFormat);
    const QString from = rangeFrom.isValid() ? locale.toString(rangeFrom, format)
                                             : QStringLiteral("-inf");
    const QString till = rangeTill.isValid() ? locale.toString(rangeTill, format)
                                             : QStringLiteral("+inf");
    return from + QStringLiteral(" till ") + till;
}

void DateTimeRangeWidget::paintEvent(QPaintEvent *event)
{
    const QRect area = event->rect();
    // QRect::right() is the last column inside, so w is one less than the width.
    const int w = area.right() - area.left();
    const int h = area.bottom() - area.top();
    // The painted area stands in for the whole widget below, so one that starts off the origin
    // schedules a full repaint.
    if (area.left() > 0 || area.top() > 0)
        update();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Both ends are inclusive: bar(0, 0) is one pixel wide.
    auto bar = [&painter, h](int left, int right) {
        if (right >= left)
            painter.fillRect(QRect(QPoint(left, 2), QPoint(right, h - 2)), BarColor);
    };

    if (!rangeFrom.isValid()) {
        bar(0, 0);
        bar(3, 4);
        bar(7, 9);
    }

    if (!rangeFrom.isValid() && !rangeTill.isValid()) {
        bar(Margin, w - Margin);
    } else {
        int left = Margin;
        int right = w - 11;
        // Seconds as 64-bit and the scale in floating point: long extents do
        // not overflow, and an empty or reversed extent has no scale at all,
        // so the bar then fills the space between the margins. Without an
        // extent the scale is 0: a valid end still sits one pixel inside.
        const bool haveExtent = extentMinimum.isValid() && extentMaximum.isValid();
        const qint64 extent = haveExtent ? extentMinimum.secsTo(extentMaximum) : 0;
        if (!haveExtent || extent > 0) {
            // With w 123 and an extent of 100 s the scale is 1. A start 20 s in gives left 32; an
            // end 30 s early gives right 82, drawn to 81.
            const double scale = extent > 0 ? double(w - 23) / double(extent) : 0.0;
            if (rangeFrom.isValid()) {
                const double inset = double(extentMinimum.secsTo(rangeFrom)) * scale;
                left = Margin + int(std::trunc(std::max(1.0, inset)));
            }
            if (rangeTill.isValid()) {
                const double inset = double(rangeTill.secsTo(extentMaximum)) * scale;
                right = right - int(std::trunc(std::max(1.0, inset)));
            }
        }
        bar(left, right - 1);
    }

    if (!rangeTill.isValid()) {
        bar(w - 1, w - 1);
        bar(w - 4, w - 3);
        bar(w - 9, w - 7);
    }
    painter.end();
    QWidget::paintEvent(event);
}
