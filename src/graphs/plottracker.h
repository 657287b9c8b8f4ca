#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <qwt_plot_picker.h>

class QwtPlotCanvas;

// Coordinate read-out next to the mouse; x as a date or a date-time on a time
// axis.
class PlotTracker : public QwtPlotPicker
{
public:
    explicit PlotTracker(QwtPlotCanvas *canvas);
    ~PlotTracker() override;

    QwtText trackerTextF(QPointF const &point) const override;

    bool m_dateMode = false;
    QDate m_baseDate;
    bool m_dateTimeMode = false;
    QDateTime m_baseDateTime;
    double m_baseValue = 0.0;
    QString m_dateFormat;
    QString m_timeFormat;
};
