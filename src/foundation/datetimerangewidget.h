#pragma once

#include <QDateTime>
#include <QString>
#include <QWidget>

// A thin bar that shows where a validity range lies inside an extent, with
// marks for open ends.
class DateTimeRangeWidget : public QWidget
{
public:
    explicit DateTimeRangeWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~DateTimeRangeWidget() override;

    // The range as text, "-inf" and "+inf" standing for open ends.
    QString toolTip() const;

    QDateTime extentMinimum;
    QDateTime extentMaximum;
    QDateTime rangeFrom;
    QDateTime rangeTill;

protected:
    void paintEvent(QPaintEvent *event) override;
};
