/*
 * Ties the time bar to the period it edits: the window's main values or, when the selected
 * dashboard tile is time-locked, that tile's own. A handler fetches a TimePeriod whose fields
 * refer to the stored values and writes its change through them. Changes of range, unit or live
 * mode then go through timeControlsUpdate, which fits the period into its limits, shows it with
 * the widgets' signals blocked, stores the fitted result and redraws; the update timers are
 * started after that. Editors hold wall-clock times, so an exact instant is recovered by comparing
 * the stored value with what the editor shows.
 */
#include "mainwindow.h"
#include "mainwindow_analyticsstate.h"
#include "mainwindow_dashboardsstate.h"
#include "mainwindow_sensornetworkstate.h"

#include "clock.h"
#include "dashboard.h"
#include "dashboarditem.h"
#include "dashboarditemgraph.h"
#include "navbar.h"
#include "navbaritem.h"
#include "settingsdialog.h"
#include "spanslider.h"

#include <QDateTimeEdit>
#include <QSignalBlocker>
#include <QSlider>

namespace {
// The result is never zero, so it can serve as a divisor; index -1, a combo box without a
// selection, falls to the default and counts as a week. A spin box value of 1.5 at index 2 stands
// for 129600 seconds.
qint64 unitSeconds(int index)
{
    switch (index) {
    case 0:
        return 60;
    case 1:
        return 3600;
    case 2:
        return 86400;
    default:
        return 604800;
    }
}

// A date-time editor keeps wall-clock time: in the hour that the change to
// winter time repeats it reads back either pass, whichever instant it was
// given, and it fits values into its range by their wall-clock times. What
// it shows stands for the instant given when the wall clocks agree.
QDateTime heldInstant(QDateTime const &shown, QDateTime const &given)
{
    // Callers pass an invalid instant for a limit they did not set; there is nothing to compare
    // then, and the editor's own reading stands.
    if (!given.isValid() || !shown.isValid())
        return shown;
    // If 02:30 occurs twice in a night and the second pass was given, the editor may read back the
    // first. Both show 02:30, so the given instant is returned and no hour is lost. Had the user
    // typed 02:45, the clocks would differ and the reading would count.
    QDateTime const local = given.toLocalTime();
    return shown.date() == local.date() && shown.time() == local.time() ? local : shown;
}

// Sets an editor and gives the instant it then holds: the value fitted into
// the editor's range, whose limits lower and upper (when valid) are the
// instants the bar set them from. Only the fitting changes the value.
QDateTime showIn(QDateTimeEdit *edit, QDateTime const &value, QDateTime const &lower, QDateTime const &upper)
{
    // An invalid value cannot be compared with the limits, so the editor is left to deal with it
    // and its reading is the result.
    if (!value.isValid()) {
        edit->setDateTime(value);
        return edit->dateTime();
    }
    // The limits are turned back into instants before comparing, because a limit inside the
    // repeated hour could otherwise be taken for the wrong pass.
    QDateTime const minimum = heldInstant(edit->minimumDateTime(), lower);
    QDateTime const maximum = heldInstant(edit->maximumDateTime(), upper);
    QDateTime fitted = value.toLocalTime();
    // The upper limit is applied first and the lower one last, so the lower limit wins should the
    // two ever cross.
    if (maximum.isValid() && maximum < fitted)
        fitted = maximum;
    if (minimum.isValid() && fitted < minimum)
        fitted = minimum;
    // The fitted instant is returned, not the editor's reading, which could name the other pass of
    // a repeated hour.
    edit->setDateTime(fitted);
    return fitted;
}
}

// The span slider takes the plain slider's cell; the bar's widgets are
// wired to their handlers.
void MainWindow::timeControlsSetUp()
{
    // The plain slider leaves the layout and is deleted before its cell at row 0, column 2 is
    // filled again; the pointer is cleared so that nothing can reach the deleted widget.
    m_timeControlsSliderLayout->removeWidget(m_timeControlsSlider);
    delete m_timeControlsSlider;
    m_timeControlsSlider = nullptr;
    m_timeControlsSpanSlider = new SpanSlider(Qt::Horizontal, this);
    m_timeControlsSpanSlider->setObjectName(QStringLiteral("m_timeControlsSpanSlider"));
    m_timeControlsSpanSlider->setSingleStep(1);
    m_timeControlsSliderLayout->addWidget(m_timeControlsSpanSlider, 0, 2);
    connect(m_timeControlsLockToolButton, &QToolButton::clicked, this, &MainWindow::timeControlsLockClicked);
    connect(m_timeControlsLivePushButton, &QPushButton::clicked, this, &MainWindow::timeControlsLiveClicked);
    // This signal comes only from a choice by the user. The valueChanged and dateTimeChanged
    // signals below also fire when the program sets a value, which is why code that fills the bar
    // has to block them.
    connect(m_timeControlsTimeUnitComboBox, &QComboBox::textActivated, this,
            &MainWindow::timeControlsTimeUnitActivated);
    connect(m_timeControlsTimeValueDoubleSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &MainWindow::timeControlsTimeValueChanged);
    connect(m_timeControlsFromDateTimeEdit, &QDateTimeEdit::dateTimeChanged, this,
            &MainWindow::timeControlsFromDateTimeChanged);
    connect(m_timeControlsTillDateTimeEdit, &QDateTimeEdit::dateTimeChanged, this,
            &MainWindow::timeControlsTillDateTimeChanged);
    connect(m_timeControlsSpanSlider, &SpanSlider::lowerPositionChanged, this,
            &MainWindow::timeControlsSliderLowerPositionChanged);
    connect(m_timeControlsSpanSlider, &SpanSlider::upperPositionChanged, this,
            &MainWindow::timeControlsSliderUpperPositionChanged);
    connect(m_timeControlsPreviousToolButton, &QToolButton::clicked, this, &MainWindow::timeControlsPreviousClicked);
    connect(m_timeControlsNextToolButton, &QToolButton::clicked, this, &MainWindow::timeControlsNextClicked);
    connect(m_timeControlsCurrentSlider, &QSlider::valueChanged, this, &MainWindow::timeControlsCurrentValueChanged);
    connect(m_timeControlsCurrentDateTimeEdit, &QDateTimeEdit::dateTimeChanged, this,
            &MainWindow::timeControlsCurrentDateTimeChanged);
    m_timeControlsCurrentDateTimeEdit->setEnabled(true);
    connect(m_timeControlsReloadToolButton, &QToolButton::clicked, this, &MainWindow::timeControlsReloadClicked);
}

// The tile whose own period the bar shows, or null for the main values.
DashboardItem *MainWindow::timeControlsLockedItem() const
{
    // Null also results when no tile is selected or the selected one follows the main period.
    // Handlers ask once at their start and keep the answer, so the values they change and the tile
    // they mark belong together.
    if (!m_currentDashboard)
        return nullptr;
    DashboardItem *item = m_currentDashboard->selectedItem();
    return item && item->TimeLocked ? item : nullptr;
}

// The result is a set of references, not a copy: assigning to a field changes the tile or the
// window's members at once. That works on a const TimePeriod too, since const does not reach
// through a reference. Null, or a tile that is not time-locked, gives the main values.
TimePeriod MainWindow::timeControlsPeriod(DashboardItem *item)
{
    if (item && item->TimeLocked)
        return item->timeLockedPeriod();
    return {m_timeControlsFromDateTime,    m_timeControlsTillDateTime,    m_timeControlsCurrentDateTime,
            m_timeControlsMinimumDateTime, m_timeControlsMaximumDateTime, m_timeControlsTimeUnit,
            m_timeControlsLock,            m_timeControlsLive,            m_timeControlsFromDateTimeHistory,
            m_timeControlsTillDateTimeHistory};
}

TimePeriod MainWindow::timeControlsActivePeriod()
{
    return timeControlsPeriod(timeControlsLockedItem());
}

// A tile that no save may carry (a locked or another user's dashboard) is
// never marked: its changes stay on screen.
void MainWindow::timeControlsMarkModified(DashboardItem *item)
{
    // The list holds each tile's id once, however many changes are made to it.
    if (dashboardItemWritable(item) && !m_dashboards->m_modifiedDashboardItemIds.contains(item->Id))
        m_dashboards->m_modifiedDashboardItemIds.append(item->Id);
}

// A range typed or dragged by the user starts a new zoom history.
void MainWindow::timeControlsRangeEdited(DashboardItem *item)
{
    // The typed or dragged limits and the typed span end here. Switching lock, live or unit, and
    // moving the current instant, leave the zoom history as it is.
    TimePeriod const period = timeControlsPeriod(item);
    period.fromHistory.clear();
    period.tillHistory.clear();
    timeControlsMarkModified(item);
}

// Called after timeControlsUpdate, so that the timers start when the stored period has already
// been fitted to its limits.
void MainWindow::timeControlsStartUpdateTimers()
{
    m_dataUpdateTimer.start();
    m_sensorNetwork->m_sensorNetworkUpdateTimer.start();
    m_analytics->m_analyticsUpdateTimer.start();
}

void MainWindow::timeControlsRunLiveTimers(bool run)
{
    for (QTimer *timer :
         {&m_dataLiveTimer, &m_sensorNetwork->m_sensorNetworkLiveTimer, &m_analytics->m_analyticsLiveTimer}) {
        if (run)
            timer->start();
        else
            timer->stop();
    }
}

void MainWindow::timeControlsUpdate()
{
    // Without a settings dialog or a chosen setup the bar is left as it is: nothing is fitted,
    // stored or redrawn.
    if (!m_settingsDialog)
        return;
    Setup *setup = setupChosen();
    if (!setup)
        return;

    // A main period that starts before the minimum is moved to the end of the range with its
    // length kept. With limits of 10 and 20 January, a period from 1 to 3 January becomes 18 to 20
    // January. This concerns the main values even while the bar shows a tile.
    if (m_timeControlsFromDateTime < m_timeControlsMinimumDateTime) {
        qint64 const length = m_timeControlsFromDateTime.msecsTo(m_timeControlsTillDateTime);
        m_timeControlsTillDateTime = m_timeControlsMaximumDateTime;
        m_timeControlsFromDateTime = m_timeControlsMaximumDateTime.addMSecs(-length);
        m_timeControlsCurrentDateTime = m_timeControlsMaximumDateTime;
    }

    // Enabled first on every run, because an earlier run may have disabled them for a locked
    // dashboard.
    for (QWidget *w : std::initializer_list<QWidget *>{m_timeControlsFromDateTimeEdit, m_timeControlsTillDateTimeEdit,
                                                      m_timeControlsTimeUnitComboBox, m_timeControlsSpanSlider,
                                                      m_timeControlsTimeValueDoubleSpinBox, m_timeControlsLockToolButton})
        w->setEnabled(true);
    // A setup with a valid stop time offers no live mode.
    m_timeControlsLivePushButton->setEnabled(!setup->StopDateTime.isValid());
    m_timeControlsCurrentDateTimeEdit->setEnabled(true);
    m_timeControlsCurrentSlider->setEnabled(true);

    DashboardItem *item = timeControlsLockedItem();
    TimePeriod const period = timeControlsPeriod(item);
    QDateTime from = period.from;
    QDateTime till = period.till;
    QDateTime const minimum = period.minimum;
    QDateTime const maximum = period.maximum;
    bool const live = period.live;
    int const unit = period.timeUnit;
    QDateTime current = period.current;
    // The editor and slider of the current instant are left out here, so the instant can still be
    // moved on a locked dashboard.
    if (item && m_currentDashboard->locked()) {
        for (QWidget *w : std::initializer_list<QWidget *>{
                 m_timeControlsFromDateTimeEdit, m_timeControlsTillDateTimeEdit, m_timeControlsTimeUnitComboBox,
                 m_timeControlsSpanSlider, m_timeControlsTimeValueDoubleSpinBox, m_timeControlsLockToolButton,
                 m_timeControlsLivePushButton})
            w->setEnabled(false);
    }

    {
        // Without the blockers each setter below could call its change handler, which would call
        // this method again and take a half-filled bar for an edit by the user. They end with this
        // scope, before the redraw.
        QSignalBlocker b1(m_timeControlsFromDateTimeEdit), b2(m_timeControlsTillDateTimeEdit),
            b3(m_timeControlsTimeUnitComboBox), b4(m_timeControlsSpanSlider), b5(m_timeControlsTimeValueDoubleSpinBox),
            b6(m_timeControlsLockToolButton), b7(m_timeControlsLivePushButton), b8(m_timeControlsCurrentDateTimeEdit),
            b9(m_timeControlsCurrentSlider);
        timeControlsLockUpdateButton();
        m_timeControlsLivePushButton->setChecked(live);
        // The limits go in before the values, because showIn fits a value into the limits the
        // editor has at that moment.
        m_timeControlsFromDateTimeEdit->setMinimumDateTime(minimum);
        m_timeControlsTillDateTimeEdit->setMaximumDateTime(maximum);
        // Taken before the end is fitted, so that the period slides instead of shrinking. For
        // 10:00 to 14:00 with a maximum of 13:00 the length is 14400 seconds, the end becomes
        // 13:00 and the start 09:00. Only when that start lies before the minimum is it raised,
        // which does shorten the period.
        qint64 const length = from.secsTo(till);
        till = showIn(m_timeControlsTillDateTimeEdit, till, QDateTime(), maximum);
        m_timeControlsTillDateTimeEdit->setEnabled(!live);
        from = showIn(m_timeControlsFromDateTimeEdit, till.addSecs(-length), minimum, QDateTime());
        m_timeControlsTimeUnitComboBox->setCurrentIndex(unit);
        // The span slider counts whole seconds from the minimum. A range of one day gives
        // positions 0 to 86400 and a page step of 4320.
        qint64 const span = minimum.secsTo(maximum);
        m_timeControlsSpanSlider->setRange(0, int(span));
        m_timeControlsSpanSlider->setPageStep(int(span / 20));
        int const lower = int(minimum.secsTo(from));
        int const upper = int(minimum.secsTo(till));
        m_timeControlsSpanSlider->setSpan(lower, upper);
        m_timeControlsSpanSlider->setLowerPosition(lower);
        m_timeControlsSpanSlider->setUpperPosition(upper);
        m_timeControlsCurrentDateTimeEdit->setDateTimeRange(from, till);
        // Without a current instant the middle of the period is taken: 12:00 for 10:00 to 14:00.
        if (!current.isValid())
            current = from.addSecs(from.secsTo(till) / 2);
        current = showIn(m_timeControlsCurrentDateTimeEdit, current, from, till);
        // This slider counts seconds from the start of the period, not from the minimum as the
        // span slider does.
        m_timeControlsCurrentSlider->setRange(0, int(from.secsTo(till)));
        m_timeControlsCurrentSlider->setValue(int(from.secsTo(current)));
        // The span is derived from the fitted limits, so a length that was cut short shows its
        // real value: 5400 seconds at index 1 show as 1.5.
        m_timeControlsTimeValueDoubleSpinBox->setValue(
            double(from.secsTo(till)) / double(unitSeconds(m_timeControlsTimeUnitComboBox->currentIndex())));
    }

    // Remembered before the filters change, since a new range can remove rows and with them the
    // selection; it is restored once both limits are set on both models.
    SensorNetworkCommandKey const selectedCommand = sensorNetworkSelectedCommand();
    m_sensorNetwork->m_gatewayCommandsModelSortFilterProxy.setFrom(from);
    m_sensorNetwork->m_gatewayCommandsModelSortFilterProxy.setTill(till);
    m_sensorNetwork->m_nodeCommandsModelSortFilterProxy.setFrom(from);
    m_sensorNetwork->m_nodeCommandsModelSortFilterProxy.setTill(till);
    sensorNetworkSelectCommand(selectedCommand);
    // The log lists keep their selection over the new range, so that Copy
    // in live mode still has something to copy.
    for (LogModelSortFilterProxy *proxy :
         {&m_sensorNetwork->m_gatewayLogModelSortFilterProxy, &m_sensorNetwork->m_nodeLogModelSortFilterProxy,
          &m_analytics->m_analyticsServerLogModelSortFilterProxy})
        proxy->setRange(from, till);

    // Stored before the redraw: the graphs draw the period and the instant
    // the bar now shows.
    period.till = till;
    // Storing the fitted values does not mark a tile as modified; only the handlers of user
    // actions do that.
    period.from = from;
    period.current = current;

    timeControlsTimerTimeout();
}

// The shown page is drawn from the caches by the data views of the selected
// navigation item; without a selection there is nothing to draw.
void MainWindow::timeControlsTimerTimeout()
{
    if (!m_navBar || !m_navBar->m_selectedItem)
        return;
    // The order matters: the analytics views are asked first, then the dashboard, and the first
    // that reports true ends the search. The selected item's graph is drawn only when neither did.
    if (analyticsTimerTimeout() || dashboardRedrawShown())
        return;
    graphRedrawSelected();
}

void MainWindow::timeControlsLockUpdateButton()
{
    bool const lock = timeControlsActivePeriod().lock;
    m_timeControlsLockToolButton->setChecked(lock);
    m_timeControlsLockToolButton->setIcon(QIcon(lock ? QStringLiteral(":/Quorvane/icons/32x32/Lock.png")
                                                     : QStringLiteral(":/Quorvane/icons/32x32/Unlock.png")));
}

// Only the flag changes. The period keeps its limits, so neither fitting nor a redraw is needed;
// the flag decides how the next edit moves the other end.
void MainWindow::timeControlsLockClicked(bool flag)
{
    DashboardItem *item = timeControlsLockedItem();
    timeControlsPeriod(item).lock = flag;
    timeControlsMarkModified(item);
    timeControlsLockUpdateButton();
}

void MainWindow::timeControlsLiveClicked(bool flag)
{
    DashboardItem *item = timeControlsLockedItem();
    TimePeriod const period = timeControlsPeriod(item);
    QDateTime from = period.from;
    QDateTime till = period.till;
    QDateTime const maximum = period.maximum;
    // Stepping is off in live mode, where the end of the period is tied to the maximum.
    m_timeControlsPreviousToolButton->setEnabled(!flag);
    m_timeControlsNextToolButton->setEnabled(!flag);
    if (flag) {
        // For 08:00 to 10:00 and a maximum of 12:00, the lock keeps the length and gives 10:00 to
        // 12:00; without it the start stays and the period grows to 08:00 to 12:00. The length has
        // to be taken before the end is replaced.
        if (period.lock)
            from = maximum.addSecs(-int(from.secsTo(till)));
        till = maximum;
    }
    timeControlsRunLiveTimers(flag);
    period.from = from;
    period.till = till;
    period.live = flag;
    timeControlsMarkModified(item);
    timeControlsUpdate();
    timeControlsStartUpdateTimers();
}

// The period itself stays; timeControlsUpdate shows its length in the new unit, so 2 days turn
// into 48 when hours are chosen.
void MainWindow::timeControlsTimeUnitActivated(QString const &)
{
    int const unit = m_timeControlsTimeUnitComboBox->currentIndex();
    DashboardItem *item = timeControlsLockedItem();
    timeControlsPeriod(item).timeUnit = unit;
    timeControlsMarkModified(item);
    timeControlsUpdate();
    timeControlsStartUpdateTimers();
}

void MainWindow::timeControlsTimeValueChanged(double value)
{
    // Fractions of a second are cut off. The end stays fixed and the start moves: 1.5 at index 1
    // puts it 5400 seconds before the end, whether or not the lock is set.
    qint64 const seconds = qint64(value * double(unitSeconds(m_timeControlsTimeUnitComboBox->currentIndex())));
    DashboardItem *item = timeControlsLockedItem();
    TimePeriod const period = timeControlsPeriod(item);
    period.from = period.till.addSecs(-seconds);
    timeControlsRangeEdited(item);
    timeControlsUpdate();
    timeControlsStartUpdateTimers();
}

void MainWindow::timeControlsFromDateTimeChanged(QDateTime const &dateTime)
{
    DashboardItem *item = timeControlsLockedItem();
    TimePeriod const period = timeControlsPeriod(item);
    QDateTime &from = period.from;
    QDateTime &till = period.till;
    bool const lock = period.lock;
    bool const live = period.live;
    // Unlocked, only the start moves. Locked, the end moves by the same distance, computed first
    // because from refers to the stored value and is about to be overwritten. Locked and live,
    // neither may move, and timeControlsUpdate puts the stored start back into the editor.
    if (!lock) {
        from = dateTime;
    } else if (!live) {
        till = till.addSecs(from.secsTo(dateTime));
        from = dateTime;
    }
    timeControlsRangeEdited(item);
    timeControlsUpdate();
    timeControlsStartUpdateTimers();
}

void MainWindow::timeControlsTillDateTimeChanged(QDateTime const &dateTime)
{
    DashboardItem *item = timeControlsLockedItem();
    TimePeriod const period = timeControlsPeriod(item);
    QDateTime &from = period.from;
    QDateTime &till = period.till;
    bool const lock = period.lock;
    bool const live = period.live;
    // In live mode the end follows the maximum and is not taken from the user.
    if (live)
        return;
    // The shift is measured against the old end, so it has to come before the assignment. With the
    // lock, moving the end from 12:00 to 13:00 takes a start of 10:00 to 11:00.
    if (lock)
        from = from.addSecs(till.secsTo(dateTime));
    till = dateTime;
    timeControlsRangeEdited(item);
    timeControlsUpdate();
    timeControlsStartUpdateTimers();
}

void MainWindow::timeControlsSliderLowerPositionChanged(int position)
{
    // Positions are seconds from the minimum of the active period, matching the range
    // timeControlsUpdate sets. The edit then follows the same rules as a typed start.
    timeControlsFromDateTimeChanged(timeControlsActivePeriod().minimum.addSecs(position));
}

void MainWindow::timeControlsSliderUpperPositionChanged(int position)
{
    TimePeriod const period = timeControlsActivePeriod();
    // The end may not be dragged in live mode; the update returns the handle to the stored end.
    if (period.live) {
        timeControlsUpdate();
        return;
    }
    QDateTime const minimum = period.minimum;
    // With the lock the start moves along, so the end must stay at least one period length after
    // the minimum. For a length of 3600 seconds, a drag to 1000 is raised to 3600 and the start
    // lands exactly on the minimum.
    if (period.lock)
        position = qMax(position, int(period.from.secsTo(period.till)));
    timeControlsTillDateTimeChanged(minimum.addSecs(position));
}

QDateTime MainWindow::timeControlsEditorFrom()
{
    return heldInstant(m_timeControlsFromDateTimeEdit->dateTime(), timeControlsActivePeriod().from);
}

QDateTime MainWindow::timeControlsEditorTill()
{
    return heldInstant(m_timeControlsTillDateTimeEdit->dateTime(), timeControlsActivePeriod().till);
}

void MainWindow::timeControlsStepEditor(QDateTimeEdit *edit, QDateTime const &held, qint64 step,
                                        QDateTime const &lower, QDateTime const &upper,
                                        void (MainWindow::*changed)(QDateTime const &))
{
    // Copied before the handler runs, because held usually refers to the stored period that the
    // handler changes.
    QDateTime const from = heldInstant(edit->dateTime(), held);
    QDateTime to;
    {
        // The editor's own signal would carry its wall-clock reading.
        QSignalBlocker blocker(edit);
        to = showIn(edit, from.addSecs(step), lower, upper);
    }
    // At a limit the fitted value equals the old one, and the handler is not called for a step
    // that moved nothing.
    if (to != from)
        (this->*changed)(to);
}

// One step is the period itself, to the second: the span value shown is
// rounded to two decimals and would drift by its rounding on every step.
void MainWindow::timeControlsPreviousClicked(bool)
{
    // The period's fields are references: the second step sees what the
    // first one's handler left.
    TimePeriod const period = timeControlsActivePeriod();
    // Read once before the first step, because that step changes the period's length. Unlocked,
    // 10:00 to 12:00 gives 7200 seconds: the start goes to 08:00, then the end to 10:00. With the
    // lock the start's handler has already moved the end, so a second step would move the period
    // twice.
    qint64 const step = period.from.secsTo(period.till);
    timeControlsStepEditor(m_timeControlsFromDateTimeEdit, period.from, -step, period.minimum, QDateTime(),
                           &MainWindow::timeControlsFromDateTimeChanged);
    if (!m_timeControlsLockToolButton->isChecked())
        timeControlsStepEditor(m_timeControlsTillDateTimeEdit, period.till, -step, QDateTime(), period.maximum,
                               &MainWindow::timeControlsTillDateTimeChanged);
    timeControlsUpdate();
}

void MainWindow::timeControlsNextClicked(bool)
{
    TimePeriod const period = timeControlsActivePeriod();
    qint64 const step = period.from.secsTo(period.till);
    // Without the lock the end goes first, so the start never passes the
    // end on the way.
    if (!m_timeControlsLockToolButton->isChecked())
        timeControlsStepEditor(m_timeControlsTillDateTimeEdit, period.till, step, QDateTime(), period.maximum,
                               &MainWindow::timeControlsTillDateTimeChanged);
    // With the lock this step moves both ends, and the update in its handler fits the result. For
    // 10:00 to 12:00 and a maximum of 13:00 the period first becomes 12:00 to 14:00 and is then
    // slid back to 11:00 to 13:00.
    timeControlsStepEditor(m_timeControlsFromDateTimeEdit, period.from, step, period.minimum, QDateTime(),
                           &MainWindow::timeControlsFromDateTimeChanged);
    timeControlsUpdate();
}

void MainWindow::timeControlsCurrentValueChanged(int value)
{
    DashboardItem *item = timeControlsLockedItem();
    TimePeriod const period = timeControlsPeriod(item);
    QDateTime const from = period.from;
    QDateTime const till = period.till;
    // The slider's value is an offset in seconds from the start of the period: 1800 in a period
    // from 10:00 names 10:30.
    QDateTime const current = from.addSecs(value);
    {
        // Both widgets are blocked, because each one's signal leads to a handler that sets the
        // other. The limits of the period do not change here, so a redraw is enough.
        QSignalBlocker b1(m_timeControlsCurrentSlider), b2(m_timeControlsCurrentDateTimeEdit);
        m_timeControlsCurrentSlider->setRange(0, int(from.secsTo(till)));
        m_timeControlsCurrentSlider->setValue(int(from.secsTo(current)));
        m_timeControlsCurrentDateTimeEdit->setDateTime(current);
    }
    period.current = current;
    timeControlsMarkModified(item);
    timeControlsTimerTimeout();
}

void MainWindow::timeControlsCurrentDateTimeChanged(QDateTime const &given)
{
    DashboardItem *item = timeControlsLockedItem();
    TimePeriod const period = timeControlsPeriod(item);
    QDateTime const from = period.from;
    QDateTime const till = period.till;
    // The field, the slider and the graphs name one instant of the period.
    QDateTime const dateTime = period.within(given);
    {
        QSignalBlocker b1(m_timeControlsCurrentSlider), b2(m_timeControlsCurrentDateTimeEdit);
        m_timeControlsCurrentSlider->setRange(0, int(from.secsTo(till)));
        // The slider drops fractions of a second; the stored instant is the one from the editor's
        // side and keeps them.
        m_timeControlsCurrentSlider->setValue(int(from.secsTo(dateTime)));
        m_timeControlsCurrentDateTimeEdit->setDateTime(dateTime);
    }
    period.current = dateTime;
    timeControlsMarkModified(item);
    timeControlsTimerTimeout();
}

void MainWindow::timeControlsReloadClicked()
{
    m_timeControlsReloadToolButton->setEnabled(false);
    // The button stays off for 1500 milliseconds, whatever the requests take. With the window as
    // context object, the call is dropped if the window is destroyed first.
    QTimer::singleShot(1500, this, &MainWindow::timeControlsReloadButtonEnable);
    // The caches are emptied before the updates below, so that these find no old device or
    // transformation values.
    if (m_settingsDialog) {
        m_settingsDialog->devices.clearData();
        m_settingsDialog->deviceTransformations.clearData();
    }
    if (m_mainStackedWidget->currentWidget() == m_dashboardWidget) {
        dashboardUpdateItems();
        dashboardUpdateData(true);
    }
    // The bar is updated first, so that the update calls after it work with a fitted period.
    if (m_deviceWidget->isVisible() || m_deviceChannelWidget->isVisible() || m_gatewayWidget->isVisible()) {
        timeControlsUpdate();
        deviceUpdate(nullptr, QDateTime(), QDateTime(), true);
        deviceTransformationUpdate(nullptr, nullptr, QDateTime(), QDateTime(), true);
        modelSimulationUpdate(nullptr, QString(), -1, QDateTime(), QDateTime(), true);
        modelCalibrationOptimizerVariableUpdate(nullptr, -1, QDateTime(), QDateTime(), true);
        modelCalibrationObjectiveUpdate(nullptr, QDateTime(), QDateTime(), true);
    }
}

void MainWindow::timeControlsReloadButtonEnable()
{
    m_timeControlsReloadToolButton->setEnabled(true);
}

// The same move as switching Live on: the period ends at the maximum.
void MainWindow::timeControlsMoveToMaximum()
{
    // The null argument selects the main values; live tiles are moved separately in
    // valuesCommitMoves.
    if (m_timeControlsLive)
        timeControlsPeriod(nullptr).moveToMaximum();
}

void MainWindow::timeControlsRaiseMaximum(QDateTime const &dateTime)
{
    // The main maximum only moves forward as well, and is raised even without a settings dialog.
    // The loop below covers tiles that are not time-locked too.
    if (m_timeControlsMaximumDateTime < dateTime)
        m_timeControlsMaximumDateTime = dateTime;
    if (!m_settingsDialog)
        return;
    for (int i = 0; i < m_settingsDialog->dashboardItems.count(); ++i)
        if (DashboardItem *item = m_settingsDialog->dashboardItems.dashboardItem(i))
            // A tile's limit only moves forward: an older line must not cut
            // off the span that newer data already reached.
            if (!item->TimeLockedMaximumDateTime.isValid() || item->TimeLockedMaximumDateTime < dateTime)
                item->TimeLockedMaximumDateTime = dateTime;
}
