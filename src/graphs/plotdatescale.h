#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <qwt_scale_draw.h>

// Labels of an axis that counts seconds: a date per tick.
class PlotDateScale : public QwtScaleDraw
{
public:
    PlotDateScale(QDate const &base, double baseValue, bool dayOfYear);

    QwtText label(double value) const override;

    QDate m_base;
    double m_baseValue = 0.0;
    bool m_dayOfYear = false;
    QString m_dateFormat;
};

// Labels of an axis that counts seconds: a date and a time per tick.
class PlotDateTimeScale : public QwtScaleDraw
{
public:
    PlotDateTimeScale(QDateTime const &base, double baseValue, bool dayOfYear);

    QwtText label(double value) const override;

    QDateTime m_base;
    double m_baseValue = 0.0;
    bool m_dayOfYear = false;
    QString m_dateFormat;
    QString m_timeFormat;
};
