/*
 * Draws and drives a slider with two handles that enclose a span. It keeps two pairs of numbers:
 * the values that callers read, and the positions where the handles are drawn. Mouse moves and
 * keys go through moveLowerHandle() or moveUpperHandle(), which apply the crossing rule and set
 * positions. With tracking, a drag turns each new position into a value at once through
 * triggerAction() and commit(); without it, that waits for the release. After init() the values
 * change only in setSpan(), which clamps them and emits the signals.
 */
#include "spanslider.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QStyleOptionSlider>
#include <QStylePainter>

SpanSlider::SpanSlider(QWidget *parent)
    : QSlider(parent)
{
    init();
}

SpanSlider::SpanSlider(Qt::Orientation orientation, QWidget *parent)
    : QSlider(orientation, parent)
{
    init();
}

SpanSlider::~SpanSlider() = default;

void SpanSlider::init()
{
    spanLower = 0;
    spanUpper = 0;
    lowerHandlePosition = 0;
    upperHandlePosition = 0;
    pressOffset = 0;
    pressValue = 0;
    lastPressedHandle = NoSpanHandle;
    leadHandle = LowerSpanHandle;
    lowerHandleControl = QStyle::SC_None;
    upperHandleControl = QStyle::SC_None;
    movementMode = FreeMovement;
    firstDragMove = false;
    trackingBlocked = false;
    connect(this, &QAbstractSlider::rangeChanged, this, &SpanSlider::updateRange);
    connect(this, &QAbstractSlider::sliderReleased, this, &SpanSlider::movePressedHandle);
}

SpanSlider::HandleMovementMode SpanSlider::handleMovementMode() const
{
    return movementMode;
}

void SpanSlider::setHandleMovementMode(HandleMovementMode mode)
{
    movementMode = mode;
}

int SpanSlider::lowerValue() const { return qMin(spanLower, spanUpper); }
int SpanSlider::upperValue() const { return qMax(spanLower, spanUpper); }
int SpanSlider::lowerPosition() const { return lowerHandlePosition; }
int SpanSlider::upperPosition() const { return upperHandlePosition; }

// A lower value above the upper one trades places with it: on a span of 20..40, setLowerValue(60)
// gives 40..60.
void SpanSlider::setLowerValue(int lower)
{
    setSpan(lower, spanUpper);
}

void SpanSlider::setUpperValue(int upper)
{
    setSpan(spanLower, upper);
}

void SpanSlider::setSpan(int lower, int upper)
{
    // The arguments may come in either order and lie outside the range: with a range of 0..100,
    // setSpan(120, 30) gives 30..100.
    const int low = qMax(minimum(), qMin(maximum(), qMin(lower, upper)));
    const int high = qMax(minimum(), qMin(maximum(), qMax(lower, upper)));
    if (low == spanLower && high == spanUpper)
        return;
    if (low != spanLower) {
        spanLower = low;
        lowerHandlePosition = low;
        // The upper end still has its old value while this signal runs. A slot that needs both
        // ends together has to use spanChanged, which follows when both are set.
        emit lowerValueChanged(low);
    }
    if (high != spanUpper) {
        spanUpper = high;
        upperHandlePosition = high;
        emit upperValueChanged(high);
    }
    emit spanChanged(spanLower, spanUpper);
    update();
}

void SpanSlider::updateRange(int, int)
{
    // Clamps both values into the new range.
    setSpan(spanLower, spanUpper);
}

void SpanSlider::setLowerPosition(int lower)
{
    if (lowerHandlePosition == lower)
        return;
    lowerHandlePosition = lower;
    // With tracking the repaint is left to setSpan(), which the commit below reaches.
    if (!hasTracking())
        update();
    if (isSliderDown())
        emit lowerPositionChanged(lower);
    // SliderMove moves no handle in triggerAction(), so this call only commits. While
    // triggerAction() itself is placing the handles, trackingBlocked stops it from being entered
    // again and from committing a half-finished crossing.
    if (hasTracking() && !trackingBlocked)
        triggerAction(SliderMove, leadHandle == LowerSpanHandle);
}

void SpanSlider::setUpperPosition(int upper)
{
    if (upperHandlePosition == upper)
        return;
    upperHandlePosition = upper;
    if (!hasTracking())
        update();
    if (isSliderDown())
        emit upperPositionChanged(upper);
    if (hasTracking() && !trackingBlocked)
        triggerAction(SliderMove, leadHandle == UpperSpanHandle);
}

// The lower handle's position becomes the lower value first, then the upper
// handle's position the upper value.
void SpanSlider::commit()
{
    trackingBlocked = false;
    // One end changes at a time, each call passing the current value of the other end. Positions
    // 20 and 40 over the old values 40 and 60 give 20..60 first and 20..40 second, so spanChanged
    // can come twice.
    setSpan(lowerHandlePosition, spanUpper);
    setSpan(spanLower, upperHandlePosition);
}

void SpanSlider::movePressedHandle()
{
    // Either handle: after a crossing without tracking, the handle held last
    // can stand on its old value while the other one has moved.
    if (upperHandlePosition != spanUpper || lowerHandlePosition != spanLower)
        commit();
}

// `otherHandle` is where the other handle counts as standing: its value for a key, its drawn
// position for a drag. Only FreeMovement uses it. Dragging the lower handle of 40..60 up to 70
// sets it to 60, swaps the roles and puts the upper handle on 70, which leaves 60..70.
void SpanSlider::moveLowerHandle(int value, int otherHandle)
{
    switch (movementMode) {
    case FreeMovement:
        if (value > otherHandle) {
            // The handles meet first, so the one left behind keeps its value.
            setLowerPosition(otherHandle);
            swapControls();
            setUpperPosition(value);
        } else {
            setLowerPosition(value);
        }
        break;
    // The two strict modes stop at the other handle's value and never swap roles. On a span of
    // 20..40, a lower handle dragged to 50 ends at 40 here and at 39 in NoOverlapping.
    case NoCrossing:
        setLowerPosition(qMin(value, spanUpper));
        break;
    case NoOverlapping:
        setLowerPosition(qMin(value, spanUpper - 1));
        break;
    }
}

// The mirror of moveLowerHandle(): dragging the upper handle of 40..60 down to 20 leaves 20..40,
// and the drag goes on with the lower handle.
void SpanSlider::moveUpperHandle(int value, int otherHandle)
{
    switch (movementMode) {
    case FreeMovement:
        if (value < otherHandle) {
            setUpperPosition(otherHandle);
            swapControls();
            setLowerPosition(value);
        } else {
            setUpperPosition(value);
        }
        break;
    case NoCrossing:
        setUpperPosition(qMax(value, spanLower));
        break;
    case NoOverlapping:
        setUpperPosition(value <= spanLower ? spanLower + 1 : value);
        break;
    }
}

// `main` selects the lead handle, false the other one; leadHandle changes sides at a crossing, so
// the same key keeps moving the same handle. With a single step of 5, stepping the lower handle of
// 40..41 up gives 41..45, and the upper handle then leads.
void SpanSlider::triggerAction(QAbstractSlider::SliderAction action, bool main)
{
    // Lets a crossing set both positions before anything becomes a value; commit() lifts the block
    // again.
    trackingBlocked = true;
    const bool upper = (main && leadHandle == UpperSpanHandle)
                       || (!main && leadHandle == LowerSpanHandle);
    const int current = upper ? spanUpper : spanLower;
    bool moves = true;
    int value = 0;
    switch (action) {
    case SliderSingleStepAdd:
        value = qMax(minimum(), qMin(maximum(), current + singleStep()));
        break;
    case SliderSingleStepSub:
        value = qMax(minimum(), qMin(maximum(), current - singleStep()));
        break;
    case SliderToMinimum:
        value = minimum();
        break;
    case SliderToMaximum:
        value = maximum();
        break;
    // SliderMove, sent by the position setters, ends up here: there is no new position to work
    // out, only the commit below.
    default:
        moves = false;
        break;
    }
    if (moves) {
        if (upper)
            moveUpperHandle(value, spanLower);
        else
            moveLowerHandle(value, spanUpper);
    }
    commit();
}

// The handles trade roles. The values stay as they are: a crossing handle
// first meets the other, and swapping unequal values would throw the handle
// that was left behind onto the dragged one's old value.
void SpanSlider::swapControls()
{
    // Handing over the pressed state makes the next mouse move reach the other move method, so a
    // drag continues through the crossing.
    qSwap(lowerHandleControl, upperHandleControl);
    lastPressedHandle = lastPressedHandle == LowerSpanHandle ? UpperSpanHandle : LowerSpanHandle;
    leadHandle = leadHandle == LowerSpanHandle ? UpperSpanHandle : LowerSpanHandle;
}

void SpanSlider::keyPressEvent(QKeyEvent *event)
{
    QSlider::keyPressEvent(event);
    const bool horizontal = orientation() == Qt::Horizontal;
    bool main = true;
    SliderAction action = SliderNoAction;
    switch (event->key()) {
    case Qt::Key_Home:
        // Comes out as the lower handle whichever one leads, just as End always picks the upper
        // one. Neither key can therefore cause a crossing.
        main = leadHandle == LowerSpanHandle;
        action = SliderToMinimum;
        break;
    case Qt::Key_End:
        main = leadHandle == UpperSpanHandle;
        action = SliderToMaximum;
        break;
    case Qt::Key_Left:
        // The arrows along the slider move the lead handle, those across it the other handle. On a
        // horizontal slider that is Left and Right for the lead, Up and Down for the other.
        main = horizontal;
        action = invertedAppearance() ? SliderSingleStepAdd : SliderSingleStepSub;
        break;
    case Qt::Key_Right:
        main = horizontal;
        action = invertedAppearance() ? SliderSingleStepSub : SliderSingleStepAdd;
        break;
    case Qt::Key_Up:
        main = !horizontal;
        action = invertedControls() ? SliderSingleStepSub : SliderSingleStepAdd;
        break;
    case Qt::Key_Down:
        main = !horizontal;
        action = invertedControls() ? SliderSingleStepAdd : SliderSingleStepSub;
        break;
    default:
        event->ignore();
        return;
    }
    triggerAction(action, main);
}

void SpanSlider::initStyleOption(QStyleOptionSlider *option, SpanHandle handle) const
{
    QSlider::initStyleOption(option);
    // The base class fills these fields from its own single value. Replacing them makes the style
    // compute and draw the rectangle of the handle asked for.
    option->sliderPosition = handle == LowerSpanHandle ? lowerHandlePosition : upperHandlePosition;
    option->sliderValue = handle == LowerSpanHandle ? spanLower : spanUpper;
}

int SpanSlider::pick(const QPoint &point) const
{
    return orientation() == Qt::Horizontal ? point.x() : point.y();
}

// `pos` is where the leading edge of a handle would be, not its centre, so the travel is the
// groove less one handle length. With a groove of 210 pixels from 0, a handle of 10 and a range of
// 0..100, the travel is 200 pixels and position 50 gives the value 25.
int SpanSlider::pixelPosToRangeValue(int pos) const
{
    QStyleOptionSlider option;
    initStyleOption(&option, UpperSpanHandle);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option,
                                                 QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option,
                                                 QStyle::SC_SliderHandle, this);
    int sliderLength = 0;
    int sliderMin = 0;
    int sliderMax = 0;
    if (orientation() == Qt::Horizontal) {
        sliderLength = handle.width();
        sliderMin = groove.x();
        sliderMax = groove.right() - sliderLength + 1;
    } else {
        sliderLength = handle.height();
        sliderMin = groove.y();
        sliderMax = groove.bottom() - sliderLength + 1;
    }
    // upsideDown covers the orientations and inverted appearances in which values fall as the
    // coordinate grows.
    return QStyle::sliderValueFromPosition(minimum(), maximum(), pos - sliderMin,
                                           sliderMax - sliderMin, option.upsideDown);
}

// Tests one handle only, and `control` refers to that handle's own pressed state, which stays set
// for the drag.
void SpanSlider::handleMousePress(const QPoint &pos, QStyle::SubControl &control, int value,
                                  SpanHandle handle)
{
    QStyleOptionSlider option;
    initStyleOption(&option, handle);
    const QStyle::SubControl oldControl = control;
    control = style()->hitTestComplexControl(QStyle::CC_Slider, &option, pos, this);
    const QRect handleRect = style()->subControlRect(QStyle::CC_Slider, &option,
                                                     QStyle::SC_SliderHandle, this);
    if (control == QStyle::SC_SliderHandle) {
        pressValue = value;
        // The distance from the handle's edge to the mouse. mouseMoveEvent() subtracts it, so the
        // handle does not jump when it is grabbed off its edge.
        pressOffset = pick(pos - handleRect.topLeft());
        lastPressedHandle = handle;
        // The position setters emit their signals only while the slider is down.
        setSliderDown(true);
        emit sliderPressed(handle);
    }
    if (control != oldControl)
        update(handleRect);
}

void SpanSlider::mousePressEvent(QMouseEvent *event)
{
    // The XOR leaves a bit set when a second button is held, and such a press is ignored. A range
    // of a single value has nothing to drag.
    if (minimum() == maximum() || (event->buttons() ^ event->button())) {
        event->ignore();
        return;
    }
    const QPoint pos = event->localPos().toPoint();
    // The upper handle is tried first and the lower one only on a miss, so at most one handle is
    // dragged even where the two overlap.
    handleMousePress(pos, upperHandleControl, spanUpper, UpperSpanHandle);
    if (upperHandleControl != QStyle::SC_SliderHandle)
        handleMousePress(pos, lowerHandleControl, spanLower, LowerSpanHandle);
    firstDragMove = true;
    event->accept();
}

void SpanSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (lowerHandleControl != QStyle::SC_SliderHandle
        && upperHandleControl != QStyle::SC_SliderHandle) {
        event->ignore();
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option, UpperSpanHandle);
    const int m = style()->pixelMetric(QStyle::PM_MaximumDragDistance, &option, this);
    int newPosition = pixelPosToRangeValue(pick(event->pos()) - pressOffset);
    // A negative distance from the style means there is no limit.
    if (m >= 0) {
        const QRect allowed = rect().adjusted(-m, -m, m, m);
        // Too far from the slider, the drag returns to the value held at the press. This works
        // after a crossing too: 40..60 with the lower handle dragged to 70 stands at 60..70, and
        // going back to 40 crosses again and restores 40..60.
        if (!allowed.contains(event->pos()))
            newPosition = pressValue;
    }

    // Two handles on one value: the press took the upper one, a first move
    // downwards hands the drag to the lower one. Where they are drawn counts:
    // without tracking the values stay equal for the whole drag.
    if (firstDragMove) {
        if (lowerHandlePosition == upperHandlePosition) {
            if (newPosition < lowerHandlePosition) {
                // Without this, NoCrossing and NoOverlapping would hold the upper handle at the
                // lower value, and the pair could not be pulled apart downwards. While the mouse
                // has not changed the value the flag stays set, so the choice waits for the first
                // real move.
                swapControls();
                firstDragMove = false;
            }
        } else {
            firstDragMove = false;
        }
    }

    // Without tracking the handle left behind after a crossing is only drawn
    // where it stands; its value changes at the release. Crossing back is
    // judged against where it is drawn.
    if (lowerHandleControl == QStyle::SC_SliderHandle)
        moveLowerHandle(newPosition, upperHandlePosition);
    else if (upperHandleControl == QStyle::SC_SliderHandle)
        moveUpperHandle(newPosition, lowerHandlePosition);
    event->accept();
}

void SpanSlider::mouseReleaseEvent(QMouseEvent *event)
{
    QSlider::mouseReleaseEvent(event);
    // Ending the press emits sliderReleased, which runs movePressedHandle(); there a drag without
    // tracking becomes a change of value.
    setSliderDown(false);
    lowerHandleControl = QStyle::SC_None;
    upperHandleControl = QStyle::SC_None;
    update();
}

void SpanSlider::setupPainter(QPainter *painter, Qt::Orientation orientation, double x1,
                              double y1, double x2, double y2) const
{
    const QColor highlight = palette().color(QPalette::Highlight);
    QLinearGradient gradient(x1, y1, x2, y2);
    gradient.setColorAt(0, highlight.darker(120));
    gradient.setColorAt(1, highlight.lighter(108));
    painter->setBrush(gradient);
    // A pen of width 0 is cosmetic: it draws one pixel wide under any scaling.
    painter->setPen(QPen(highlight.darker(orientation == Qt::Horizontal ? 130 : 150), 0));
}

void SpanSlider::drawSpan(QStylePainter *painter, const QRect &rect) const
{
    QStyleOptionSlider option;
    initStyleOption(&option, UpperSpanHandle);
    QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove,
                                           this);
    if (option.orientation == Qt::Horizontal) {
        // An outline drawn with a pen reaches one pixel beyond the rectangle's width, so the
        // groove is shortened to keep the bar's end inside.
        groove.adjust(0, 0, -1, 0);
        setupPainter(painter, option.orientation, groove.center().x(), groove.top(),
                     groove.center().x(), groove.bottom());
    } else {
        groove.adjust(0, 0, 0, -1);
        setupPainter(painter, option.orientation, groove.left(), groove.center().y(),
                     groove.right(), groove.center().y());
    }
    // The span's rectangle is thicker than some grooves; the intersection keeps the bar within the
    // groove.
    painter->drawRect(rect.intersected(groove));
}

void SpanSlider::drawHandle(QStylePainter *painter, SpanHandle handle) const
{
    QStyleOptionSlider option;
    initStyleOption(&option, handle);
    // Only the handle is asked for; drawing the groove again would cover the span painted before
    // it.
    option.subControls = QStyle::SC_SliderHandle;
    const QStyle::SubControl pressed = handle == LowerSpanHandle ? lowerHandleControl
                                                                 : upperHandleControl;
    if (pressed == QStyle::SC_SliderHandle) {
        option.activeSubControls = pressed;
        option.state |= QStyle::State_Sunken;
    }
    painter->drawComplexControl(QStyle::CC_Slider, option);
}

void SpanSlider::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);

    QStyleOptionSlider option;
    QSlider::initStyleOption(&option);
    // A fixed value and position keep the base class's own single value from showing in the
    // groove.
    option.sliderValue = 0;
    option.sliderPosition = 0;
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderTickmarks;
    painter.drawComplexControl(QStyle::CC_Slider, option);

    option.sliderPosition = lowerHandlePosition;
    const QRect lowerRect = style()->subControlRect(QStyle::CC_Slider, &option,
                                                    QStyle::SC_SliderHandle, this);
    option.sliderPosition = upperHandlePosition;
    const QRect upperRect = style()->subControlRect(QStyle::CC_Slider, &option,
                                                    QStyle::SC_SliderHandle, this);
    const QPoint a = lowerRect.center();
    const QPoint b = upperRect.center();
    // The lower handle can have the larger coordinate, as on a vertical or inverted slider, so the
    // ends are sorted by pixel and not by value.
    const int first = qMin(pick(a), pick(b));
    const int second = qMax(pick(a), pick(b));
    const QPoint c((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
    // The bar runs from handle centre to handle centre and is four pixels thick, from c - 2 to c +
    // 1 with both included.
    const QRect spanRect = orientation() == Qt::Horizontal
                               ? QRect(QPoint(first, c.y() - 2), QPoint(second, c.y() + 1))
                               : QRect(QPoint(c.x() - 2, first), QPoint(c.x() + 1, second));
    drawSpan(&painter, spanRect);

    // The handle pressed last is painted last and lies on top where the two overlap. Before any
    // press the upper one does.
    if (lastPressedHandle == LowerSpanHandle) {
        drawHandle(&painter, UpperSpanHandle);
        drawHandle(&painter, LowerSpanHandle);
    } else {
        drawHandle(&painter, LowerSpanHandle);
        drawHandle(&painter, UpperSpanHandle);
    }
}
