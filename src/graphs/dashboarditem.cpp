/*
 * Implements the frame and header shared by dashboard tiles, along with the period arithmetic of a
 * time-locked tile. TimePeriod works through references, so zooming or moving it writes straight
 * into the fields it is bound to. DashboardItem turns mouse input into signals that carry the tile
 * itself: a left press asks for selection, while the look changes in setSelected and not on the
 * press. The press also records where a drag could begin, a long enough move starts it, and Locked
 * prevents both.
 */
#include "dashboarditem.h"

#include <QApplication>
#include <QDrag>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

// The selectors match by object name, so the names set in the constructor must stay equal to
// these.
const char kStyleSheet[] =
    "QLabel#m_exportLabel { background-color: #adbbd5; } "
    "QLabel#m_timeLockedLabel { padding: 3px; background-color: #adbbd5; color: white; } "
    "QLabel#m_titleLabel { padding: 3px; background-color: #adbbd5; color: white; } "
    "QFrame#m_mainWidget { border: 1px solid #adbbd5; border-radius: 3px; }";

const char kSelectedStyleSheet[] =
    "QLabel#m_exportLabel { background-color: #5a687e; } "
    "QLabel#m_timeLockedLabel { padding: 3px; background-color: #5a687e; color: white; } "
    "QLabel#m_titleLabel { padding: 3px; background-color: #5a687e; color: white; } "
    "QFrame#m_mainWidget { border: 2px solid #5a687e; border-radius: 3px; }";

QPixmap headerIcon(const char *path)
{
    return QPixmap(QLatin1String(path)).scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

// Both ends are saved before they are overwritten, and the two histories grow together, so the
// same index in each belongs to one period.
void TimePeriod::zoomTo(QDateTime const &newFrom, QDateTime const &newTill)
{
    fromHistory.append(from);
    tillHistory.append(till);
    from = newFrom;
    till = newTill;
}

// Takes the last entry off both histories at once to keep them paired; with either one empty, the
// period is left as it is.
bool TimePeriod::zoomBack()
{
    if (fromHistory.isEmpty() || tillHistory.isEmpty())
        return false;
    from = fromHistory.takeLast();
    till = tillHistory.takeLast();
    return true;
}

void TimePeriod::moveToMaximum()
{
    if (lock) {
        // The length has to be measured before till changes. With 10:00 to 12:00 and a maximum of
        // 15:00, a locked period becomes 13:00 to 15:00, an unlocked one 10:00 to 15:00.
        qint64 const length = from.secsTo(till);
        till = maximum;
        from = till.addSecs(-length);
    } else {
        till = maximum;
    }
}

void TimePeriod::setSetupLimits(QDateTime const &start, QDateTime const &stop, QDateTime const &now)
{
    minimum = start;
    if (stop.isValid()) {
        maximum = stop;
        live = false;
    } else {
        maximum = now;
    }
}

QDateTime TimePeriod::within(QDateTime const &dateTime) const
{
    // An invalid time passes through unchanged, and an invalid end sets no bound on its side.
    if (!dateTime.isValid())
        return dateTime;
    if (till.isValid() && till < dateTime)
        return till;
    if (from.isValid() && dateTime < from)
        return from;
    return dateTime;
}

QDateTime const &TimePeriod::holdCurrent() const
{
    // The members are references, so this const method can still write the field behind current.
    // An unset current time in 10:00 to 13:00 becomes 11:30; while either end is invalid it stays
    // unset.
    if (!current.isValid() && from.isValid() && till.isValid())
        current = from.addSecs(from.secsTo(till) / 2);
    else
        current = within(current);
    return current;
}

DashboardItem::DashboardItem(int id, QWidget *parent)
    : QWidget(parent)
    , Id(id)
    , DashboardId(-1)
    , TimeLocked(false)
    , TimeLockedTimeUnit(2)
    , TimeLockedLock(false)
    , TimeLockedLive(false)
    , Locked(false)
    , Selected(false)
    , DragStartPosition(0, 0)
{
    setAcceptDrops(true);

    auto *outerLayout = new QVBoxLayout(this);
    outerLayout->setContentsMargins(0, 0, 0, 0);
    outerLayout->setSpacing(0);

    m_mainWidget = new QFrame(this);
    m_mainWidget->setObjectName(QStringLiteral("m_mainWidget"));
    m_mainWidget->setFrameStyle(0);
    m_mainLayout = new QVBoxLayout(m_mainWidget);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);

    auto *header = new QFrame(m_mainWidget);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(0);

    m_titleLabel = new QLabel(header);
    m_titleLabel->setObjectName(QStringLiteral("m_titleLabel"));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setMinimumHeight(22);
    m_titleLabel->setMaximumHeight(22);

    m_timeLockedLabel = new QLabel(header);
    m_timeLockedLabel->setObjectName(QStringLiteral("m_timeLockedLabel"));
    m_timeLockedLabel->setPixmap(headerIcon(":/Quorvane/icons/32x32/TimeLocked.png"));
    m_timeLockedLabel->hide();
    m_timeLockedLabel->installEventFilter(this);

    m_exportLabel = new QLabel(header);
    m_exportLabel->setObjectName(QStringLiteral("m_exportLabel"));
    m_exportLabel->setPixmap(headerIcon(":/Quorvane/icons/32x32/Down.png"));
    m_exportLabel->installEventFilter(this);

    headerLayout->addWidget(m_titleLabel, 2);
    headerLayout->addWidget(m_timeLockedLabel, 0);
    headerLayout->addWidget(m_exportLabel, 0);
    m_mainLayout->addWidget(header);
    outerLayout->addWidget(m_mainWidget);

    StyleSheet = QLatin1String(kStyleSheet);
    SelectedStyleSheet = QLatin1String(kSelectedStyleSheet);
    setStyleSheet(StyleSheet);
}

DashboardItem::~DashboardItem() = default;

void DashboardItem::select()
{
    emit selected(this);
}

void DashboardItem::setSelected(bool selected)
{
    Selected = selected;
    setStyleSheet(selected ? SelectedStyleSheet : StyleSheet);
}

void DashboardItem::setLocked(bool locked)
{
    Locked = locked;
}

// Binds by position, so the order must follow the members of TimePeriod: two swapped dates would
// still compile. The result refers to this tile and must not outlive it.
TimePeriod DashboardItem::timeLockedPeriod()
{
    return {TimeLockedFromDateTime,    TimeLockedTillDateTime,    TimeLockedCurrentDateTime, TimeLockedMinimumDateTime,
            TimeLockedMaximumDateTime, TimeLockedTimeUnit,        TimeLockedLock,            TimeLockedLive,
            TimeLockedFromHistory,     TimeLockedTillHistory};
}

QString DashboardItem::timeLockedToolTip() const
{
    const QLocale locale = QLocale::system();
    const QString format = locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ')
                           + locale.timeFormat(QLocale::ShortFormat);
    QString text = QStringLiteral("From: ") + TimeLockedFromDateTime.toString(format)
                   + QStringLiteral("\nTill: ") + TimeLockedTillDateTime.toString(format);

    // Divides the period by the seconds in the chosen unit: 36 hours with unit 2 are 129600 /
    // 86400, shown as 1.5 day(s). A unit other than 0, 1 or 2 counts in weeks.
    const double seconds = double(TimeLockedFromDateTime.secsTo(TimeLockedTillDateTime));
    double range = 0.0;
    QString word;
    switch (TimeLockedTimeUnit) {
    case 0:
        range = seconds / 60.0;
        word = QStringLiteral("minute(s)");
        break;
    case 1:
        range = seconds / 3600.0;
        word = QStringLiteral("hours(s)");
        break;
    case 2:
        range = seconds / 86400.0;
        word = QStringLiteral("day(s)");
        break;
    default:
        range = seconds / 604800.0;
        word = QStringLiteral("weeks(s)");
        break;
    }
    text += QStringLiteral("\nRange: ") + QString::number(range, 'g', 6) + QLatin1Char(' ') + word;
    text += TimeLockedLock ? QStringLiteral("\nLocked: Yes") : QStringLiteral("\nLocked: No");
    text += TimeLockedLive ? QStringLiteral("\nLive: Yes") : QStringLiteral("\nLive: No");
    return text;
}

// Sees the header icons' events before they do. The tooltip text is set just in time and the event
// passed on, so the label shows the present range. The export icon reacts only in a selected tile;
// in another, a left press travels on to the tile and asks for its selection.
bool DashboardItem::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_timeLockedLabel && event->type() == QEvent::ToolTip)
        m_timeLockedLabel->setToolTip(timeLockedToolTip());
    else if (watched == m_exportLabel && event->type() == QEvent::MouseButtonPress && Selected)
        emit exportClicked(this);
    return QWidget::eventFilter(watched, event);
}

void DashboardItem::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    emit selected(this);
    if (!Locked)
        DragStartPosition = event->localPos().toPoint();
}

void DashboardItem::mouseDoubleClickEvent(QMouseEvent *)
{
    emit doubleClicked(this);
}

void DashboardItem::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || Locked)
        return;
    if ((event->pos() - DragStartPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    startDrag();
}

void DashboardItem::startDrag()
{
    auto *drag = new QDrag(this);
    // Qt does not run a drag without mime data, so an empty object is set. exec returns only when
    // the drag has ended.
    drag->setMimeData(new QMimeData);
    drag->exec(Qt::CopyAction | Qt::MoveAction);
}
