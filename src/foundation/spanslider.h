/*
 * Keeps a lower and an upper value, each with a handle position of its own, on top of QSlider,
 * whose single value stays inherited beside them. Mouse, key and paint events are overridden, so
 * input and drawing arrive here before the base class. Values, positions and the movement mode can
 * be set from code or as Qt properties, and the class has its own signals for values, positions
 * and a pressed handle.
 */
#pragma once

#include <QSlider>
#include <QStyle>

class QStylePainter;
class QStyleOptionSlider;

// A slider with two handles that select a span inside the range. The base
// class keeps range, steps, orientation and tracking; the two values live here.
class SpanSlider : public QSlider
{
    Q_OBJECT
    Q_PROPERTY(int lowerValue READ lowerValue WRITE setLowerValue)
    Q_PROPERTY(int upperValue READ upperValue WRITE setUpperValue)
    Q_PROPERTY(int lowerPosition READ lowerPosition WRITE setLowerPosition)
    Q_PROPERTY(int upperPosition READ upperPosition WRITE setUpperPosition)
    Q_PROPERTY(HandleMovementMode handleMovementMode READ handleMovementMode WRITE setHandleMovementMode)

public:
    enum HandleMovementMode { FreeMovement = 0, NoCrossing = 1, NoOverlapping = 2 };
    // Registers the enum with the meta-object system, so the handleMovementMode property can be
    // read and written by enumerator name.
    Q_ENUM(HandleMovementMode)

    enum SpanHandle { NoSpanHandle = 0, LowerSpanHandle = 1, UpperSpanHandle = 2 };
    Q_ENUM(SpanHandle)

    explicit SpanSlider(QWidget *parent = nullptr);
    explicit SpanSlider(Qt::Orientation orientation, QWidget *parent = nullptr);
    ~SpanSlider() override;

    HandleMovementMode handleMovementMode() const;
    void setHandleMovementMode(HandleMovementMode mode);

    int lowerValue() const;
    int upperValue() const;
    int lowerPosition() const;
    int upperPosition() const;

public slots:
    void setLowerValue(int lower);
    void setUpperValue(int upper);
    void setSpan(int lower, int upper);
    void setLowerPosition(int lower);
    void setUpperPosition(int upper);
    void updateRange(int min, int max);
    void movePressedHandle();

signals:
    void spanChanged(int lower, int upper);
    void lowerValueChanged(int lower);
    void upperValueChanged(int upper);
    void lowerPositionChanged(int lower);
    void upperPositionChanged(int upper);
    // Shares its name with QAbstractSlider::sliderPressed() and hides it:
    // &SpanSlider::sliderPressed means this signal, and the inherited one has to be named through
    // the base class.
    void sliderPressed(SpanSlider::SpanHandle handle);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void init();
    // Hides the base initStyleOption(); a call with the option alone resolves here and takes the
    // upper handle.
    void initStyleOption(QStyleOptionSlider *option, SpanHandle handle = UpperSpanHandle) const;
    int pick(const QPoint &point) const;
    int pixelPosToRangeValue(int pos) const;
    void handleMousePress(const QPoint &pos, QStyle::SubControl &control, int value,
                          SpanHandle handle);
    // The extra argument makes this a separate method that hides the public triggerAction() of the
    // base class instead of overriding it.
    void triggerAction(QAbstractSlider::SliderAction action, bool main);
    void swapControls();
    void setupPainter(QPainter *painter, Qt::Orientation orientation, double x1, double y1,
                      double x2, double y2) const;
    void drawSpan(QStylePainter *painter, const QRect &rect) const;
    void drawHandle(QStylePainter *painter, SpanHandle handle) const;
    // Moves one handle to a value under the movement mode. In free movement
    // a handle that passes the other, standing at otherHandle, meets it there
    // first.
    void moveLowerHandle(int value, int otherHandle);
    void moveUpperHandle(int value, int otherHandle);
    void commit();

    // The fields from here on have no initialisers, so a constructor has to set them before an
    // event or a getter reads them.
    int spanLower;
    int spanUpper;
    int lowerHandlePosition;
    int upperHandlePosition;
    int pressOffset;
    int pressValue;
    SpanHandle lastPressedHandle;
    SpanHandle leadHandle;
    QStyle::SubControl lowerHandleControl;
    QStyle::SubControl upperHandleControl;
    HandleMovementMode movementMode;
    bool firstDragMove;
    bool trackingBlocked;
};
