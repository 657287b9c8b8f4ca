#pragma once

#include "xml.h"

#include <QDateTime>
#include <QPoint>
#include <QString>
#include <QVector>
#include <QWidget>

class QFrame;
class QLabel;
class QVBoxLayout;

// The period the time bar shows and edits: a time-locked tile's own fields
// or the main window's. It refers to them, so what is changed through it is
// changed where the period lives.
struct TimePeriod
{
    QDateTime &from;
    QDateTime &till;
    QDateTime &current;
    QDateTime &minimum;
    QDateTime &maximum;
    int &timeUnit;
    bool &lock;
    bool &live;
    QVector<QDateTime> &fromHistory;
    QVector<QDateTime> &tillHistory;

    // A zoom to newFrom..newTill that the way back undoes.
    void zoomTo(QDateTime const &newFrom, QDateTime const &newTill);
    // Back to the period before the last zoom; false when there is none.
    bool zoomBack();
    // The live move: the period ends at the maximum, keeping its length
    // while locked.
    void moveToMaximum();
    // The limits of a setup that runs from start to stop: one without a
    // valid stop runs till now and keeps its live mode; a stopped one is
    // not live.
    void setSetupLimits(QDateTime const &start, QDateTime const &stop, QDateTime const &now);
    // The current time is an instant of the period: one beyond an end is
    // held at that end.
    QDateTime within(QDateTime const &dateTime) const;
    // Keeps the current time an instant of the period, the middle of it
    // while none was set, and gives it.
    QDateTime const &holdCurrent() const;
};

// Abstract base of the tiles of a dashboard: the bordered frame with its
// header row, the selection look, the tile drag and the tile's own time
// range. The subclass writes the stored fields into its element.
class DashboardItem : public QWidget, public Xml
{
    Q_OBJECT

public:
    DashboardItem(int id, QWidget *parent);
    ~DashboardItem() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    void select();
    void setSelected(bool selected);
    virtual void setLocked(bool locked);

    QString stream() override = 0;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override = 0;

    // The text of the time-lock icon's tooltip for the current range.
    QString timeLockedToolTip() const;
    // The tile's own period, the TimeLocked fields.
    TimePeriod timeLockedPeriod();

    int Id;
    int DashboardId;
    QString Title;
    bool TimeLocked;
    QDateTime TimeLockedFromDateTime;
    QDateTime TimeLockedTillDateTime;
    int TimeLockedTimeUnit;
    bool TimeLockedLock;
    bool TimeLockedLive;
    QDateTime TimeLockedCurrentDateTime;
    QDateTime TimeLockedMinimumDateTime;
    QDateTime TimeLockedMaximumDateTime;
    QVector<QDateTime> TimeLockedFromHistory;
    QVector<QDateTime> TimeLockedTillHistory;
    bool Locked;
    bool Selected;
    QPoint DragStartPosition;
    QString StyleSheet;
    QString SelectedStyleSheet;

    QFrame *m_mainWidget;
    QVBoxLayout *m_mainLayout;
    QLabel *m_titleLabel;
    QLabel *m_timeLockedLabel;
    QLabel *m_exportLabel;

signals:
    void selected(DashboardItem *item);
    void doubleClicked(DashboardItem *item);
    void exportClicked(DashboardItem *item);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    // Runs the tile's drag; the drop targets know the tile by the drag's source.
    virtual void startDrag();
};
