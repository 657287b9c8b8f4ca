#pragma once

#include <QLabel>

class QEvent;
class QMouseEvent;

// A label for the arrows and icons of the navigation bar that reports the
// pointer entering, leaving and pressing as signals.
class NavBarLabel : public QLabel
{
    Q_OBJECT

public:
    explicit NavBarLabel(QWidget *parent = nullptr);
    ~NavBarLabel() override;

signals:
    void enterEvent();
    void leaveEvent();
    void mousePressEvent();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
};
