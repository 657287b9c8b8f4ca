/*
 * Turns a range of doubles into QScrollBar's integer ticks and back. The bar's value is the centre
 * of the slider and its page step the slider's length, so moveSlider writes both from a pair of
 * doubles and sliderRange recovers the pair from them. Changes made by the user or through the
 * integer interface arrive at the catch slots, which send them on as doubles; moveSlider itself is
 * silent.
 */
#include "plotscrollbar.h"

#include <QStyle>
#include <QStyleOptionSlider>

#include <cmath>

PlotScrollBar::PlotScrollBar(QWidget *parent)
    : QScrollBar(parent)
{
    init();
}

PlotScrollBar::PlotScrollBar(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent)
{
    init();
}

PlotScrollBar::PlotScrollBar(double minBase, double maxBase, Qt::Orientation orientation,
                             QWidget *parent)
    : QScrollBar(orientation, parent)
{
    init();
    setBase(minBase, maxBase);
    moveSlider(minBase, maxBase);
}

PlotScrollBar::~PlotScrollBar() = default;

void PlotScrollBar::init()
{
    m_inverted = orientation() == Qt::Vertical;
    m_baseTicks = 1000000;
    m_minBase = 0.0;
    m_maxBase = 1.0;
    moveSlider(m_minBase, m_maxBase);

    // QAbstractSlider's integer signals are named explicitly, because this class has signals of
    // the same names that carry doubles.
    connect(this, &QAbstractSlider::sliderMoved, this, &PlotScrollBar::catchSliderMoved);
    connect(this, &QAbstractSlider::valueChanged, this, &PlotScrollBar::catchValueChanged);
}

void PlotScrollBar::setInverted(bool inverted)
{
    if (m_inverted == inverted)
        return;
    // Read with the new flag: the slider keeps its place on the bar.
    m_inverted = inverted;
    moveSlider(minSliderValue(), maxSliderValue());
}

void PlotScrollBar::setBase(double min, double max)
{
    if (min == m_minBase && max == m_maxBase)
        return;
    m_minBase = min;
    m_maxBase = max;
    // The ticks have not moved yet, so the old slider is read against the new base: 0.2 to 0.4 of
    // a base of 0 to 1 becomes 2 to 4 when the base grows to 0 to 10.
    moveSlider(minSliderValue(), maxSliderValue());
}

void PlotScrollBar::moveSlider(double min, double max)
{
    double const span = m_maxBase - m_minBase;
    // An empty base range has nothing to scroll: the slider fills the bar.
    int const sliderTicks = span == 0.0 ? m_baseTicks
                                        : int(std::floor(m_baseTicks * ((max - min) / span) + 0.5));

    // Signals are blocked because setRange and setSliderPosition can change the value, and a
    // caller that moves the bar would get its own change back.
    bool const blocked = blockSignals(true);
    // Half a slider is kept free at each end, since the value is its centre. For 0.2 to 0.4 of 0
    // to 1 the slider is 200000 ticks long, the range 100000 to 900000 and the centre 300000, or
    // 700000 when inverted.
    setRange(sliderTicks / 2, m_baseTicks - sliderTicks / 2);
    setSingleStep(qMax(sliderTicks / 200, 1));
    setPageStep(sliderTicks);
    int const centre = mapToTick(min + (max - min) * 0.5);
    setSliderPosition(m_inverted ? m_baseTicks - centre : centre);
    blockSignals(blocked);
}

double PlotScrollBar::minSliderValue() const
{
    double min = 0.0, max = 0.0;
    sliderRange(value(), min, max);
    return min;
}

double PlotScrollBar::maxSliderValue() const
{
    double min = 0.0, max = 0.0;
    sliderRange(value(), min, max);
    return max;
}

int PlotScrollBar::mapToTick(double value) const
{
    double const span = m_maxBase - m_minBase;
    if (span == 0.0)
        return m_baseTicks / 2;
    double const tick = m_baseTicks * ((value - m_minBase) / span);
    // Converting a double beyond int's range is undefined. The limit of 2.0e9 also leaves room for
    // moveSlider's m_baseTicks - centre, at most 2001000000.
    return int(qBound(-2.0e9, tick, 2.0e9));
}

double PlotScrollBar::mapFromTick(int tick) const
{
    return tick * (m_maxBase - m_minBase) / m_baseTicks + m_minBase;
}

void PlotScrollBar::sliderRange(int value, double &min, double &max) const
{
    int const position = m_inverted ? m_baseTicks - value : value;
    int const half = pageStep() / 2;
    min = mapFromTick(position - half);
    max = mapFromTick(position + half);
}

void PlotScrollBar::catchValueChanged(int value)
{
    double min = 0.0, max = 0.0;
    sliderRange(value, min, max);
    emit valueChanged(orientation(), min, max);
}

void PlotScrollBar::catchSliderMoved(int value)
{
    double min = 0.0, max = 0.0;
    sliderRange(value, min, max);
    emit sliderMoved(orientation(), min, max);
}

int PlotScrollBar::extent() const
{
    QStyleOptionSlider option;
    option.initFrom(this);
    option.subControls = QStyle::SC_None;
    option.activeSubControls = QStyle::SC_None;
    option.orientation = orientation();
    option.minimum = minimum();
    option.maximum = maximum();
    option.sliderPosition = sliderPosition();
    option.sliderValue = value();
    option.singleStep = singleStep();
    option.pageStep = pageStep();
    option.upsideDown = invertedAppearance();
    if (orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, &option, this);
}

void PlotScrollBar::enterEvent(QEvent *event)
{
    // The canvas around the bar shows a zoom or cross cursor.
    setCursor(Qt::ArrowCursor);
    QScrollBar::enterEvent(event);
}
