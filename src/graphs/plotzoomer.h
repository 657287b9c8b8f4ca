/*
 * Declares the zoomer and the small record it keeps for each scroll bar. The records are allocated
 * by the zoomer and hold the bar, its side and its policy, while the saved axis states sit in the
 * zoomer itself. Subclasses can replace how bars are created, updated and laid out through the
 * virtual methods, and the public setters end in updateScrollBars() when they change something.
 */
#pragma once

#include <QRectF>

#include <qwt_plot_zoomer.h>

class PlotScrollBar;
class QwtPlotCanvas;
// Only declared here, because its definition needs the ScrollBarPosition enum nested in
// PlotZoomer.
struct PlotScrollData;

// Rubber-band zoomer with scroll bars inside the canvas while zoomed. It saves
// the axes' auto-scale states and bounds when it leaves zoom level 0 and puts
// them back when it returns there, and a second zoomer on the opposite axes
// can follow its scroll position.
class PlotZoomer : public QwtPlotZoomer
{
    Q_OBJECT

public:
    // AxisSide puts a bar next to the zoomer's own axis, OppositeSide across the canvas: at the
    // top for xBottom, at the right for yLeft.
    enum ScrollBarPosition { AxisSide = 0, OppositeSide = 1 };

    PlotZoomer(QwtPlotCanvas *canvas, bool doReplot = true);
    PlotZoomer(int xAxis, int yAxis, QwtPlotCanvas *canvas, bool doReplot = true);
    ~PlotZoomer() override;

    // Null until a bar has first been needed, and again after the canvas has lost it.
    PlotScrollBar *horizontalScrollBar() const;
    PlotScrollBar *verticalScrollBar() const;

    void setHScrollBarMode(Qt::ScrollBarPolicy mode);
    Qt::ScrollBarPolicy hScrollBarMode() const;
    void setVScrollBarMode(Qt::ScrollBarPolicy mode);
    Qt::ScrollBarPolicy vScrollBarMode() const;
    void setHScrollBarPosition(ScrollBarPosition position);
    ScrollBarPosition hScrollBarPosition() const;
    void setVScrollBarPosition(ScrollBarPosition position);
    ScrollBarPosition vScrollBarPosition() const;

    virtual void setCornerWidget(QWidget *widget);
    QWidget *cornerWidget() const { return m_cornerWidget; }

    bool eventFilter(QObject *object, QEvent *event) override;

    bool needScrollBar(Qt::Orientation orientation) const;
    static int oppositeAxis(int axis);
    void storeAxesStates();
    void restoreAxesStates();

    // Changes in rescale(), when the zoom level leaves or reaches 0.
    bool inZoom() const { return m_inZoom; }

    virtual void updateScrollBars();

public slots:
    void zoom(QRectF const &rect) override;
    void zoom(int offset) override;
    void otherScrollBarMoved(Qt::Orientation o, double min, double max, double minBase,
                             double maxBase);

signals:
    // Sends the sender's base along with the range so that a receiver with other units can rescale
    // it.
    void scrollBarMovedSignal(Qt::Orientation o, double min, double max, double minBase,
                              double maxBase);

protected:
    void begin() override;
    bool end(bool ok = true) override;
    void rescale() override;

    virtual PlotScrollBar *scrollBar(Qt::Orientation orientation);
    virtual void layoutScrollBars(QRect const &rect);

private slots:
    void scrollBarMoved(Qt::Orientation o, double min, double max);

private:
    void init();
    QwtPlotCanvas *plotCanvas() const;
    void updateScrollBar(Qt::Orientation orientation, int barAxis);

    // Written by storeAxesStates() and meaningful from then on; the bounds matter only for an axis
    // that was not autoscaling.
    bool m_xAutoScale = true;
    double m_xLowerBound = 0.0;
    double m_xUpperBound = 0.0;
    bool m_yAutoScale = true;
    double m_yLowerBound = 0.0;
    double m_yUpperBound = 0.0;
    QWidget *m_cornerWidget = nullptr;
    PlotScrollData *m_hScrollData = nullptr;
    PlotScrollData *m_vScrollData = nullptr;
    bool m_inZoom = false;
};

// The zoomer's record per orientation.
struct PlotScrollData
{
    PlotScrollData() = default;
    ~PlotScrollData();
    // The destructor deletes the bar, so a copied record would delete it twice.
    PlotScrollData(PlotScrollData const &) = delete;
    PlotScrollData &operator=(PlotScrollData const &) = delete;

    PlotScrollBar *scrollBar = nullptr;
    PlotZoomer::ScrollBarPosition position = PlotZoomer::OppositeSide;
    Qt::ScrollBarPolicy mode = Qt::ScrollBarAsNeeded;
};
