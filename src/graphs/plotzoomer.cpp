/*
 * Keeps scroll bars inside a plot canvas in step with the zoom rectangle of a Qwt zoomer. A zoom
 * ends in rescale(), which calls updateScrollBars() to show or hide the bars, adjust the canvas
 * margins and place everything. A moved bar goes the other way, through scrollBarMoved() to
 * moveTo(), and is announced by a signal that a second zoomer can take in otherScrollBarMoved().
 * Around each zoom the index is checked so that the axis states are saved at level 0 and restored
 * on the return to it. The bars are children of the canvas, so eventFilter() clears the stored
 * pointers when one is removed.
 */
#include "plotzoomer.h"

#include "plotscrollbar.h"

#include <QBitmap>
#include <QChildEvent>
#include <QPixmap>
#include <QResizeEvent>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_layout.h>
#include <qwt_scale_div.h>
#include <qwt_scale_engine.h>
#include <qwt_scale_widget.h>

PlotScrollData::~PlotScrollData()
{
    delete scrollBar;
}

PlotZoomer::PlotZoomer(QwtPlotCanvas *canvas, bool doReplot)
    : QwtPlotZoomer(canvas, doReplot)
{
    init();
}

PlotZoomer::PlotZoomer(int xAxis, int yAxis, QwtPlotCanvas *canvas, bool doReplot)
    : QwtPlotZoomer(xAxis, yAxis, canvas, doReplot)
{
    init();
}

// Each delete makes the canvas report a removed child, and eventFilter() then compares it with the
// records. It looks at the horizontal record before the vertical one, so the vertical record has
// to be freed first: in the reverse order the filter would read a freed horizontal record.
PlotZoomer::~PlotZoomer()
{
    delete m_cornerWidget;
    delete m_vScrollData;
    delete m_hScrollData;
}

// Both records must exist before any other method runs, since the accessors dereference them
// unchecked. Virtual calls made while the base class is being constructed reach the base versions,
// so they do not get here too early.
void PlotZoomer::init()
{
    setRubberBand(QwtPicker::RectRubberBand);
    setTrackerMode(QwtPicker::AlwaysOff);
    m_cornerWidget = nullptr;
    m_hScrollData = new PlotScrollData;
    m_vScrollData = new PlotScrollData;
    m_inZoom = false;
    // No mouse gesture returns to the zoom base; the tool bar does.
    setMousePattern(QwtEventPattern::MouseSelect2, Qt::NoButton, Qt::NoModifier);
}

// Gives null when the canvas is some other kind of widget, which is why eventFilter() tests the
// result before asking for the frame width.
QwtPlotCanvas *PlotZoomer::plotCanvas() const
{
    return qobject_cast<QwtPlotCanvas *>(const_cast<QWidget *>(canvas()));
}

PlotScrollBar *PlotZoomer::horizontalScrollBar() const
{
    return m_hScrollData->scrollBar;
}

PlotScrollBar *PlotZoomer::verticalScrollBar() const
{
    return m_vScrollData->scrollBar;
}

// An unchanged mode returns early and so costs no new layout; a changed one takes effect at once
// through updateScrollBars().
void PlotZoomer::setHScrollBarMode(Qt::ScrollBarPolicy mode)
{
    if (m_hScrollData->mode == mode)
        return;
    m_hScrollData->mode = mode;
    updateScrollBars();
}

Qt::ScrollBarPolicy PlotZoomer::hScrollBarMode() const
{
    return m_hScrollData->mode;
}

void PlotZoomer::setVScrollBarMode(Qt::ScrollBarPolicy mode)
{
    if (m_vScrollData->mode == mode)
        return;
    m_vScrollData->mode = mode;
    updateScrollBars();
}

Qt::ScrollBarPolicy PlotZoomer::vScrollBarMode() const
{
    return m_vScrollData->mode;
}

void PlotZoomer::setHScrollBarPosition(ScrollBarPosition position)
{
    if (m_hScrollData->position == position)
        return;
    m_hScrollData->position = position;
    updateScrollBars();
}

PlotZoomer::ScrollBarPosition PlotZoomer::hScrollBarPosition() const
{
    return m_hScrollData->position;
}

void PlotZoomer::setVScrollBarPosition(ScrollBarPosition position)
{
    if (m_vScrollData->position == position)
        return;
    m_vScrollData->position = position;
    updateScrollBars();
}

PlotZoomer::ScrollBarPosition PlotZoomer::vScrollBarPosition() const
{
    return m_vScrollData->position;
}

// Takes ownership: the previous widget is deleted and the new one becomes a child of the canvas.
// After null, updateScrollBars() creates a plain widget again if both bars are needed.
void PlotZoomer::setCornerWidget(QWidget *widget)
{
    QWidget *canvasWidget = canvas();
    if (widget == m_cornerWidget || !canvasWidget)
        return;
    delete m_cornerWidget;
    m_cornerWidget = widget;
    if (m_cornerWidget) {
        if (m_cornerWidget->parent() != canvasWidget)
            m_cornerWidget->setParent(canvasWidget);
    }
    updateScrollBars();
}

int PlotZoomer::oppositeAxis(int axis)
{
    switch (axis) {
    case QwtPlot::yLeft:
        return QwtPlot::yRight;
    case QwtPlot::yRight:
        return QwtPlot::yLeft;
    case QwtPlot::xBottom:
        return QwtPlot::xTop;
    case QwtPlot::xTop:
        return QwtPlot::xBottom;
    default:
        return axis;
    }
}

// The two fixed policies decide first. Otherwise a bar is needed when the zoom rectangle leaves
// out part of the base on either side: with a base of 0 to 100, a view of 20 to 60 needs one and a
// view of 0 to 100 does not.
bool PlotZoomer::needScrollBar(Qt::Orientation orientation) const
{
    Qt::ScrollBarPolicy const mode =
        orientation == Qt::Horizontal ? m_hScrollData->mode : m_vScrollData->mode;
    if (mode == Qt::ScrollBarAlwaysOn)
        return true;
    if (mode == Qt::ScrollBarAlwaysOff)
        return false;

    QRectF const base = zoomBase();
    QRectF const rect = zoomRect();
    if (orientation == Qt::Horizontal)
        return rect.left() > base.left() || rect.right() < base.right();
    return rect.top() > base.top() || rect.bottom() < base.bottom();
}

void PlotZoomer::storeAxesStates()
{
    // Takes the current scales as the new base without a replot, because the axes may have changed
    // since the base was last set.
    setZoomBase(false);
    QwtPlot *p = plot();
    if (!p)
        return;
    m_xAutoScale = p->axisAutoScale(xAxis());
    m_xLowerBound = p->axisScaleDiv(xAxis()).lowerBound();
    m_xUpperBound = p->axisScaleDiv(xAxis()).upperBound();
    m_yAutoScale = p->axisAutoScale(yAxis());
    m_yLowerBound = p->axisScaleDiv(yAxis()).lowerBound();
    m_yUpperBound = p->axisScaleDiv(yAxis()).upperBound();
}

// An axis that was autoscaling gets autoscaling back, and a fixed one gets its saved bounds, where
// the step of 0.0 lets Qwt choose the tick spacing. Fixed bounds also become the new zoom base;
// for autoscaled axes the base is taken afresh by storeAxesStates() at the next zoom.
void PlotZoomer::restoreAxesStates()
{
    QwtPlot *p = plot();
    if (!p)
        return;
    if (m_xAutoScale) {
        p->setAxisAutoScale(xAxis(), true);
    } else {
        p->setAxisScale(xAxis(), m_xLowerBound, m_xUpperBound, 0.0);
        setZoomBase(true);
    }
    if (m_yAutoScale) {
        p->setAxisAutoScale(yAxis(), true);
    } else {
        p->setAxisScale(yAxis(), m_yLowerBound, m_yUpperBound, 0.0);
        setZoomBase(true);
    }
}

// The index is tested on both sides of the base call because that call changes it. Going from
// level 0 to 1 saves the states and restores nothing; if the level stays 0, the states just saved
// are put straight back.
void PlotZoomer::zoom(QRectF const &rect)
{
    if (zoomRectIndex() == 0)
        storeAxesStates();
    QwtPlotZoomer::zoom(rect);
    if (zoomRectIndex() == 0)
        restoreAxesStates();
    if (PlotScrollBar *bar = verticalScrollBar())
        emit scrollBarMovedSignal(Qt::Vertical, bar->minSliderValue(), bar->maxSliderValue(),
                                  bar->minBaseValue(), bar->maxBaseValue());
}

// An offset of 0 means the zoom base, and other offsets step through the zoom stack. From level 1,
// an offset of -1 skips the saving, so the states stored on leaving level 0 are the ones restored.
void PlotZoomer::zoom(int offset)
{
    if (zoomRectIndex() == 0)
        storeAxesStates();
    QwtPlotZoomer::zoom(offset);
    if (zoomRectIndex() == 0)
        restoreAxesStates();
    // Bars are created on first need, so nothing is sent until a vertical bar exists.
    if (PlotScrollBar *bar = verticalScrollBar())
        emit scrollBarMovedSignal(Qt::Vertical, bar->minSliderValue(), bar->maxSliderValue(),
                                  bar->minBaseValue(), bar->maxBaseValue());
}

void PlotZoomer::rescale()
{
    QwtPlot *p = plot();
    QwtScaleWidget *xWidget = p ? p->axisWidget(xAxis()) : nullptr;
    QwtScaleWidget *yWidget = p ? p->axisWidget(yAxis()) : nullptr;

    // Fixed border distances keep the canvas from shifting while the zoom
    // rectangle is scrolled and the labels change width.
    if (xWidget && yWidget) {
        // m_inZoom makes this happen once per zoom session: going from level 0 to 1 fixes the
        // distances, going on to level 2 leaves them alone, and the return to 0 releases them.
        if (zoomRectIndex() > 0 && !m_inZoom) {
            int start = 0, end = 0;
            xWidget->getBorderDistHint(start, end);
            xWidget->setMinBorderDist(start, end);
            yWidget->getBorderDistHint(start, end);
            yWidget->setMinBorderDist(start, end);
            m_inZoom = true;
        } else if (zoomRectIndex() == 0 && m_inZoom) {
            xWidget->setMinBorderDist(0, 0);
            yWidget->setMinBorderDist(0, 0);
            m_inZoom = false;
        }
    }

    QwtPlotZoomer::rescale();
    updateScrollBars();
}

void PlotZoomer::begin()
{
    if (QWidget *c = canvas())
        c->setCursor(Qt::CrossCursor);
    QwtPlotZoomer::begin();
}

// The cursor is changed back before the base class decides on the selection, so a rejected
// selection also loses the cross cursor.
bool PlotZoomer::end(bool ok)
{
    if (QWidget *c = canvas())
        c->setCursor(QCursor(QPixmap(":/Quorvane/icons/Plot/ZoomCursor.png"), 7, 7));
    return QwtPlotZoomer::end(ok);
}

// Creates the bar on first use as a child of the canvas. It starts hidden because
// updateScrollBar() reads a hidden bar as one whose space has not yet been added to the canvas
// margin.
PlotScrollBar *PlotZoomer::scrollBar(Qt::Orientation orientation)
{
    PlotScrollData *data = orientation == Qt::Horizontal ? m_hScrollData : m_vScrollData;
    if (!data->scrollBar) {
        data->scrollBar = new PlotScrollBar(orientation, canvas());
        data->scrollBar->hide();
        connect(data->scrollBar,
                qOverload<Qt::Orientation, double, double>(&PlotScrollBar::valueChanged), this,
                &PlotZoomer::scrollBarMoved);
    }
    return data->scrollBar;
}

// Visibility doubles as the record of whether the margin on barAxis includes the bar. The extent
// is added only when the bar goes from hidden to shown and taken off only on the way back: a
// margin of 4 with an extent of 16 becomes 20, stays 20 through further calls, and returns to 4.
// The plot must not be null, which updateScrollBars() checks.
void PlotZoomer::updateScrollBar(Qt::Orientation orientation, int barAxis)
{
    QWidget *canvasWidget = canvas();
    QwtPlot *p = plot();
    PlotScrollData *data = orientation == Qt::Horizontal ? m_hScrollData : m_vScrollData;
    bool const horizontal = orientation == Qt::Horizontal;

    QwtScaleEngine const *xEngine = p->axisScaleEngine(xAxis());
    bool const xInverted = xEngine && xEngine->testAttribute(QwtScaleEngine::Inverted);

    if (needScrollBar(orientation)) {
        PlotScrollBar *bar = scrollBar(orientation);
        bar->setPalette(p->palette());
        // Both bars follow the x axis's engine, as the axes of a time plot do.
        bar->setInverted(horizontal ? xInverted : !xInverted);
        QRectF const base = zoomBase();
        QRectF const rect = zoomRect();
        if (horizontal) {
            bar->setBase(base.left(), base.right());
            bar->moveSlider(rect.left(), rect.right());
        } else {
            // In a QRectF top() is the smaller y, so here it is the low end of the axis.
            bar->setBase(base.top(), base.bottom());
            bar->moveSlider(rect.top(), rect.bottom());
        }
        // Asking relative to the canvas gives the right answer even while the plot's window is not
        // on screen.
        if (!bar->isVisibleTo(canvasWidget)) {
            bar->show();
            p->plotLayout()->setCanvasMargin(p->plotLayout()->canvasMargin(barAxis) + bar->extent(),
                                             barAxis);
        }
    } else if (data->scrollBar && data->scrollBar->isVisibleTo(canvasWidget)) {
        data->scrollBar->hide();
        p->plotLayout()->setCanvasMargin(
            p->plotLayout()->canvasMargin(barAxis) - data->scrollBar->extent(), barAxis);
    }
}

void PlotZoomer::updateScrollBars()
{
    QWidget *canvasWidget = canvas();
    QwtPlot *p = plot();
    if (!canvasWidget || !p)
        return;

    int const hAxis = m_hScrollData->position == OppositeSide ? oppositeAxis(xAxis()) : xAxis();
    int const vAxis = m_vScrollData->position == OppositeSide ? oppositeAxis(yAxis()) : yAxis();

    updateScrollBar(Qt::Horizontal, hAxis);
    updateScrollBar(Qt::Vertical, vAxis);

    // The corner widget covers the square where the two bars would meet, so it is shown only with
    // both.
    if (needScrollBar(Qt::Horizontal) && needScrollBar(Qt::Vertical)) {
        if (!m_cornerWidget) {
            m_cornerWidget = new QWidget(canvasWidget);
            m_cornerWidget->setAutoFillBackground(true);
            m_cornerWidget->setPalette(p->palette());
        }
        m_cornerWidget->show();
    } else if (m_cornerWidget) {
        m_cornerWidget->hide();
    }

    layoutScrollBars(canvasWidget->contentsRect());
    // The margins changed above take effect only with a new layout. If that resizes the canvas,
    // eventFilter() places the bars again.
    p->updateLayout();
}

// QRect::bottom() and right() name the last pixel inside, hence the + 1: for rows 0 to 99 and an
// extent of 16, the bar starts at 84 and ends at 99. When both bars show, each gives up the
// other's extent, and also shifts by it if the other sits at the left or top.
void PlotZoomer::layoutScrollBars(QRect const &rect)
{
    int const hAxis = m_hScrollData->position == OppositeSide ? oppositeAxis(xAxis()) : xAxis();
    int const vAxis = m_vScrollData->position == OppositeSide ? oppositeAxis(yAxis()) : yAxis();

    PlotScrollBar *h = m_hScrollData->scrollBar;
    PlotScrollBar *v = m_vScrollData->scrollBar;
    int const hExtent = h ? h->extent() : 0;
    int const vExtent = v ? v->extent() : 0;
    bool const hShown = h && h->isVisibleTo(canvas());
    bool const vShown = v && v->isVisibleTo(canvas());

    if (hShown) {
        int const y = hAxis == QwtPlot::xTop ? rect.top() : rect.bottom() - hExtent + 1;
        int x = rect.left();
        int width = rect.width();
        if (vShown) {
            width -= vExtent;
            if (vAxis == QwtPlot::yLeft)
                x += vExtent;
        }
        h->setGeometry(x, y, width, hExtent);
    }
    if (vShown) {
        int const x = vAxis == QwtPlot::yLeft ? rect.left() : rect.right() - vExtent + 1;
        int y = rect.top();
        int height = rect.height();
        if (hShown) {
            height -= hExtent;
            if (hAxis == QwtPlot::xTop)
                y += hExtent;
        }
        v->setGeometry(x, y, vExtent, height);
    }
    if (hShown && vShown && m_cornerWidget)
        m_cornerWidget->setGeometry(v->pos().x(), h->pos().y(), vExtent, hExtent);
}

// moveTo() keeps the size of the zoom rectangle, so min alone sets the position and max is only
// passed on. The zoomed signal is sent here because moveTo() does not send it.
void PlotZoomer::scrollBarMoved(Qt::Orientation o, double min, double max)
{
    QRectF const rect = zoomRect();
    if (o == Qt::Horizontal)
        moveTo(QPointF(min, rect.y()));
    else
        moveTo(QPointF(rect.x(), min));

    PlotScrollBar *bar = o == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
    if (bar)
        emit scrollBarMovedSignal(o, min, max, bar->minBaseValue(), bar->maxBaseValue());
    emit zoomed(zoomRect());
}

// Maps a range from the other zoomer's base to this one linearly. With another base of 0 to 100
// and an own base of 10 to 20 the scale is 0.1, so 20 to 60 becomes 12 to 16. An empty base is
// refused because it would divide by zero. The move is announced again by scrollBarMoved(), so
// following should run in one direction.
void PlotZoomer::otherScrollBarMoved(Qt::Orientation o, double min, double max, double minBase,
                                     double maxBase)
{
    PlotScrollBar *bar = o == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
    if (minBase == maxBase || !bar)
        return;
    double const scale = (bar->maxBaseValue() - bar->minBaseValue()) / (maxBase - minBase);
    scrollBarMoved(o, (min - minBase) * scale + bar->minBaseValue(),
                   (max - minBase) * scale + bar->minBaseValue());
}

bool PlotZoomer::eventFilter(QObject *object, QEvent *event)
{
    QWidget *canvasWidget = canvas();
    if (object == canvasWidget && canvasWidget) {
        // A removed child may already be partly destroyed, so only its address is compared.
        // Without this, a bar deleted elsewhere would leave a dangling pointer in its record.
        if (event->type() == QEvent::ChildRemoved) {
            QObject *child = static_cast<QChildEvent *>(event)->child();
            if (child == m_cornerWidget)
                m_cornerWidget = nullptr;
            else if (child == m_hScrollData->scrollBar)
                m_hScrollData->scrollBar = nullptr;
            else if (child == m_vScrollData->scrollBar)
                m_vScrollData->scrollBar = nullptr;
        } else if (event->type() == QEvent::Resize) {
            // The frame is taken off both sides: a 200 by 100 canvas with a frame of 2 leaves 196
            // by 96 at (2, 2).
            int const fw = plotCanvas() ? plotCanvas()->frameWidth() : 0;
            QSize const size = static_cast<QResizeEvent *>(event)->size();
            layoutScrollBars(QRect(fw, fw, size.width() - 2 * fw, size.height() - 2 * fw));
        }
    }
    return QwtPlotZoomer::eventFilter(object, event);
}
