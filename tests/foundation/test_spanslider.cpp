/*
 * Tests SpanSlider, a slider with a lower and an upper handle, through its setters, key presses
 * and simulated mouse drags. horizontalSlider builds a slider from 0 to 100; handleRect and xFor
 * ask the style where a value is drawn, so press, move and release can aim at values instead of
 * fixed pixels. A Recorder attached after the setup turns the signals into one text, which fixes
 * their order as well as their arguments. Two states are told apart throughout: positions, which
 * follow the handle, and values, which a drag without tracking changes only at the release.
 */
#include "spanslider.h"
#include "widgettestsupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QTest>

#include <memory>

namespace {

// Records every signal of the slider as one text, in the order they came.
struct Recorder
{
    QStringList events;

    // The lambdas keep this and no context object, so the connections last as long as the slider,
    // and the recorder must stay where it was built. Create it after the setup, or the setup's
    // signals come first in the text.
    explicit Recorder(SpanSlider *slider)
    {
        QObject::connect(slider, &SpanSlider::spanChanged, [this](int l, int u) {
            events << QString("span(%1,%2)").arg(l).arg(u);
        });
        QObject::connect(slider, &SpanSlider::lowerValueChanged,
                         [this](int v) { events << QString("lower(%1)").arg(v); });
        QObject::connect(slider, &SpanSlider::upperValueChanged,
                         [this](int v) { events << QString("upper(%1)").arg(v); });
        QObject::connect(slider, &SpanSlider::lowerPositionChanged,
                         [this](int v) { events << QString("lowerPos(%1)").arg(v); });
        QObject::connect(slider, &SpanSlider::upperPositionChanged,
                         [this](int v) { events << QString("upperPos(%1)").arg(v); });
        // qOverload is needed because QAbstractSlider has a sliderPressed() without arguments
        // besides this one.
        QObject::connect(slider, qOverload<SpanSlider::SpanHandle>(&SpanSlider::sliderPressed),
                         [this](SpanSlider::SpanHandle h) { events << QString("pressed(%1)").arg(h); });
    }
    // Empties the list as it reads it, so each check covers just what happened since the last
    // take; an empty text means that nothing was emitted.
    QString take()
    {
        const QString text = events.join(' ');
        events.clear();
        return text;
    }
};

// Where the style draws a handle standing at the value.
QRect handleRect(SpanSlider *slider, int value)
{
    // Fills the option by hand for a given value, so the tests can ask about places where no
    // handle stands yet. Range, direction and size must match what the slider draws with, or the
    // presses miss the handle.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.subControls = QStyle::SC_None;
    option.activeSubControls = QStyle::SC_None;
    option.orientation = slider->orientation();
    option.maximum = slider->maximum();
    option.minimum = slider->minimum();
    option.tickPosition = slider->tickPosition();
    option.tickInterval = slider->tickInterval();
    // A style puts the minimum at the left or top unless upsideDown is set. Horizontally it is set
    // when exactly one of inverted appearance and right-to-left layout holds; vertically it is set
    // without inversion, because the minimum then belongs at the bottom.
    option.upsideDown = slider->orientation() == Qt::Horizontal
                            ? slider->invertedAppearance() != (option.direction == Qt::RightToLeft)
                            : !slider->invertedAppearance();
    option.sliderPosition = value;
    option.sliderValue = value;
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    if (slider->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle,
                                           slider);
}

// Pixel x at which a handle's centre stands for the value.
int xFor(SpanSlider *slider, int value)
{
    // Meant for horizontal sliders, as the y part is dropped. Pressing the centre means the
    // pointer has no offset to the handle, so a later move to the pixel of 40 asks for 40.
    return handleRect(slider, value).center().x();
}

// buttons is the whole set held down, including the one just pressed; ignoredPresses adds the
// right button through it. sendEvent delivers at once, so signals are recorded by the time this
// returns.
void press(SpanSlider *slider, QPoint pos, Qt::MouseButtons buttons = Qt::LeftButton)
{
    QMouseEvent event(QEvent::MouseButtonPress, pos, slider->mapToGlobal(pos), Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(slider, &event);
}

void move(SpanSlider *slider, QPoint pos)
{
    QMouseEvent event(QEvent::MouseMove, pos, slider->mapToGlobal(pos), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &event);
}

void release(SpanSlider *slider, QPoint pos)
{
    QMouseEvent event(QEvent::MouseButtonRelease, pos, slider->mapToGlobal(pos), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &event);
}

std::unique_ptr<SpanSlider> horizontalSlider(int lower, int upper)
{
    auto slider = std::make_unique<SpanSlider>(Qt::Horizontal);
    // The range comes before the span, which is clamped to it: with the default maximum of 99 an
    // upper value of 100 would be cut. 300 pixels leave more than one for each value as long as
    // the handle is narrower than 200, so a value's pixel leads back to that value.
    slider->setRange(0, 100);
    slider->setSingleStep(1);
    slider->resize(300, 30);
    slider->setSpan(lower, upper);
    return slider;
}

} // namespace

class TestSpanSlider : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        qRegisterMetaType<SpanSlider::SpanHandle>();
    }

    void construction();
    void setSpan_data();
    void setSpan();
    void narrowedRange();
    void positions_data();
    void positions();
    void keys_data();
    void keys();
    void homeAndEndWhicheverLeads();
    void dragHandle_data();
    void dragHandle();
    void coincidingHandles_data();
    void coincidingHandles();
    void ignoredPresses();
    void dragWithoutTrackingCommitsOnRelease();
    void dragAcrossAndBack_data();
    void dragAcrossAndBack();
    void dragFarOutsideSnapsBack();
    void render();
};

void TestSpanSlider::construction()
{
    SpanSlider vertical;
    QCOMPARE(vertical.orientation(), Qt::Vertical);
    QCOMPARE(vertical.handleMovementMode(), SpanSlider::FreeMovement);
    QCOMPARE(vertical.lowerValue(), 0);
    QCOMPARE(vertical.upperValue(), 0);
    SpanSlider horizontal(Qt::Horizontal);
    QCOMPARE(horizontal.orientation(), Qt::Horizontal);
    horizontal.setHandleMovementMode(SpanSlider::NoOverlapping);
    QCOMPARE(horizontal.property("handleMovementMode").value<SpanSlider::HandleMovementMode>(),
             SpanSlider::NoOverlapping);
    horizontal.setRange(0, 10);
    // Goes through the property by name. With an undeclared name setProperty would just add a
    // dynamic property, and upperValue() would stay at 0.
    horizontal.setProperty("upperValue", 7);
    QCOMPARE(horizontal.upperValue(), 7);
}

void TestSpanSlider::setSpan_data()
{
    QTest::addColumn<int>("lower");
    QTest::addColumn<int>("upper");
    QTest::addColumn<int>("expectedLower");
    QTest::addColumn<int>("expectedUpper");
    // The underscore is there because Qt defines signals as a macro.
    QTest::addColumn<QString>("signals_");
    // Rows start from a span of 0 to 0. The value signals come before the span signal, and a value
    // that does not change sends none: -5 and 200 become 0 and 100, and lower stays at 0, so there
    // is no lower(0).
    QTest::newRow("swapped arguments") << 30 << 10 << 10 << 30 << "lower(10) upper(30) span(10,30)";
    QTest::newRow("clamped into range") << -5 << 200 << 0 << 100 << "upper(100) span(0,100)";
    QTest::newRow("only the upper changes") << 0 << 40 << 0 << 40 << "upper(40) span(0,40)";
    QTest::newRow("current values") << 0 << 0 << 0 << 0 << "";
}

void TestSpanSlider::setSpan()
{
    QFETCH(int, lower);
    QFETCH(int, upper);
    QFETCH(int, expectedLower);
    QFETCH(int, expectedUpper);
    QFETCH(QString, signals_);
    auto slider = horizontalSlider(0, 0);
    Recorder recorder(slider.get());
    slider->setSpan(lower, upper);
    QCOMPARE(recorder.take(), signals_);
    QCOMPARE(slider->lowerValue(), expectedLower);
    QCOMPARE(slider->upperValue(), expectedUpper);
    QCOMPARE(slider->lowerPosition(), expectedLower);
    QCOMPARE(slider->upperPosition(), expectedUpper);
}

void TestSpanSlider::narrowedRange()
{
    auto slider = horizontalSlider(10, 30);
    Recorder recorder(slider.get());
    slider->setRange(20, 50);
    QCOMPARE(recorder.take(), QString("lower(20) span(20,30)"));
    QCOMPARE(slider->lowerValue(), 20);
    QCOMPARE(slider->upperValue(), 30);
}

void TestSpanSlider::positions_data()
{
    QTest::addColumn<bool>("tracking");
    QTest::addColumn<bool>("down");
    QTest::addColumn<bool>("upperHandle");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("signals_");
    QTest::addColumn<int>("lowerValue");
    QTest::addColumn<int>("upperValue");

    // The slider starts at 10 and 30. Putting the lower handle at 40 sorts the pair into 30 and
    // 40, so both values change though one position was set.
    QTest::newRow("tracking, lower past upper") << true << false << false << 40
                                                << "lower(30) upper(40) span(30,40)" << 30 << 40;
    QTest::newRow("tracking, lower inside") << true << false << false << 20
                                            << "lower(20) span(20,30)" << 20 << 30;
    QTest::newRow("tracking, upper inside") << true << false << true << 25
                                            << "upper(25) span(10,25)" << 10 << 25;
    // Without tracking the position moves and the values wait. The position signal is sent just
    // when the slider is down, which is why this row expects no signal and the next one does.
    QTest::newRow("no tracking") << false << false << false << 20 << "" << 10 << 30;
    QTest::newRow("no tracking, slider down") << false << true << false << 20 << "lowerPos(20)"
                                              << 10 << 30;
    QTest::newRow("tracking, slider down") << true << true << true << 50
                                           << "upperPos(50) upper(50) span(10,50)" << 10 << 50;
    QTest::newRow("same position") << true << false << false << 10 << "" << 10 << 30;
}

void TestSpanSlider::positions()
{
    QFETCH(bool, tracking);
    QFETCH(bool, down);
    QFETCH(bool, upperHandle);
    QFETCH(int, position);
    QFETCH(QString, signals_);
    QFETCH(int, lowerValue);
    QFETCH(int, upperValue);
    auto slider = horizontalSlider(10, 30);
    slider->setTracking(tracking);
    slider->setSliderDown(down);
    Recorder recorder(slider.get());
    if (upperHandle)
        slider->setUpperPosition(position);
    else
        slider->setLowerPosition(position);
    QCOMPARE(recorder.take(), signals_);
    QCOMPARE(slider->lowerValue(), lowerValue);
    QCOMPARE(slider->upperValue(), upperValue);
    // With tracking the handles may have traded places, as 40 does in the first row, so the
    // position is compared only while it is pending.
    if (!tracking)
        QCOMPARE(upperHandle ? slider->upperPosition() : slider->lowerPosition(), position);
}

void TestSpanSlider::keys_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("lower");
    QTest::addColumn<int>("upper");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("presses");
    QTest::addColumn<int>("expectedLower");
    QTest::addColumn<int>("expectedUpper");

    const int h = Qt::Horizontal, v = Qt::Vertical;
    const int free = SpanSlider::FreeMovement, noCross = SpanSlider::NoCrossing,
              noOverlap = SpanSlider::NoOverlapping;
    // The lower handle leads at first. Arrows along the slider's direction move the lead handle,
    // arrows across it move the other one, and Home and End send the lower value to the minimum
    // and the upper to the maximum.
    QTest::newRow("home") << h << false << free << 10 << 30 << int(Qt::Key_Home) << 1 << 0 << 30;
    QTest::newRow("end") << h << false << free << 10 << 30 << int(Qt::Key_End) << 1 << 10 << 100;
    QTest::newRow("right moves lower") << h << false << free << 10 << 30 << int(Qt::Key_Right)
                                       << 3 << 13 << 30;
    QTest::newRow("left moves lower") << h << false << free << 10 << 30 << int(Qt::Key_Left)
                                      << 2 << 8 << 30;
    QTest::newRow("up across moves upper") << h << false << free << 10 << 30 << int(Qt::Key_Up)
                                           << 2 << 10 << 32;
    QTest::newRow("down across moves upper") << h << false << free << 10 << 30
                                             << int(Qt::Key_Down) << 1 << 10 << 29;
    QTest::newRow("inverted right") << h << true << free << 10 << 30 << int(Qt::Key_Right) << 1
                                    << 9 << 30;
    QTest::newRow("vertical up moves lower") << v << false << free << 10 << 30
                                             << int(Qt::Key_Up) << 1 << 11 << 30;
    QTest::newRow("vertical inverted up") << v << true << free << 10 << 30 << int(Qt::Key_Up)
                                          << 1 << 9 << 30;
    QTest::newRow("vertical right moves upper") << v << false << free << 10 << 30
                                                << int(Qt::Key_Right) << 1 << 10 << 31;
    QTest::newRow("left stops at minimum") << h << false << free << 1 << 30 << int(Qt::Key_Left)
                                           << 3 << 0 << 30;
    // Five steps are asked for but the gap is 2: without crossing the lower value stops on 12,
    // without overlapping on 11, one step short.
    QTest::newRow("no crossing stops at upper") << h << false << noCross << 10 << 12
                                                << int(Qt::Key_Right) << 5 << 12 << 12;
    QTest::newRow("no overlapping stops below upper") << h << false << noOverlap << 10 << 12
                                                      << int(Qt::Key_Right) << 5 << 11 << 12;
    // Free movement: the lead handle passes the other and the two trade roles.
    QTest::newRow("free movement passes") << h << false << free << 10 << 12 << int(Qt::Key_Right)
                                          << 5 << 12 << 15;
    QTest::newRow("no overlapping upper stops above lower")
        << h << false << noOverlap << 10 << 12 << int(Qt::Key_Down) << 5 << 10 << 11;
}

void TestSpanSlider::keys()
{
    QFETCH(int, orientation);
    QFETCH(bool, inverted);
    QFETCH(int, mode);
    QFETCH(int, lower);
    QFETCH(int, upper);
    QFETCH(int, key);
    QFETCH(int, presses);
    QFETCH(int, expectedLower);
    QFETCH(int, expectedUpper);
    // Braces, because with parentheses this line would declare a function that takes an
    // orientation.
    SpanSlider slider{Qt::Orientation(orientation)};
    slider.setRange(0, 100);
    slider.setSingleStep(1);
    slider.setInvertedAppearance(inverted);
    slider.setInvertedControls(inverted);
    slider.setHandleMovementMode(SpanSlider::HandleMovementMode(mode));
    slider.setSpan(lower, upper);
    for (int i = 0; i < presses; ++i)
        QTest::keyClick(&slider, Qt::Key(key));
    QCOMPARE(slider.lowerValue(), expectedLower);
    QCOMPARE(slider.upperValue(), expectedUpper);
    QCOMPARE(slider.lowerPosition(), expectedLower);
    QCOMPARE(slider.upperPosition(), expectedUpper);
}

void TestSpanSlider::homeAndEndWhicheverLeads()
{
    auto slider = horizontalSlider(10, 12);
    // Pushing the lead handle past the other makes the upper handle lead.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(slider.get(), Qt::Key_Right);
    // Four steps take the handle from 10 over 12 to 14 and leave 12 behind as the lower value.
    // Home then has to move the handle that is not leading.
    QCOMPARE(slider->lowerValue(), 12);
    QCOMPARE(slider->upperValue(), 14);
    QTest::keyClick(slider.get(), Qt::Key_Right);
    QCOMPARE(slider->upperValue(), 15);
    Recorder recorder(slider.get());
    QTest::keyClick(slider.get(), Qt::Key_Home);
    QCOMPARE(recorder.take(), QString("lower(0) span(0,15)"));
    QTest::keyClick(slider.get(), Qt::Key_End);
    QCOMPARE(recorder.take(), QString("upper(100) span(0,100)"));
    // Keys the slider does not use are left to the parent.
    QKeyEvent pageUp(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
    QApplication::sendEvent(slider.get(), &pageUp);
    QVERIFY(!pageUp.isAccepted());
    QCOMPARE(recorder.take(), QString());
}

void TestSpanSlider::dragHandle_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("tracking");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("expectedLower");
    QTest::addColumn<int>("expectedUpper");
    const int free = SpanSlider::FreeMovement;
    // The drag starts on the lower handle at 20, with the upper at 60. Aimed at 90, it stops at 60
    // or 59 in the restricted modes; in free movement 60 stays behind as the lower value and 90
    // becomes the upper.
    QTest::newRow("free, inside") << free << true << 30 << 30 << 60;
    QTest::newRow("no crossing") << int(SpanSlider::NoCrossing) << true << 90 << 60 << 60;
    QTest::newRow("no overlapping") << int(SpanSlider::NoOverlapping) << true << 90 << 59 << 60;
    // One long move past the other handle: that handle keeps its value.
    QTest::newRow("free, past upper") << free << true << 90 << 60 << 90;
    QTest::newRow("free, past upper, no tracking") << free << false << 90 << 60 << 90;
    QTest::newRow("free, inside, no tracking") << free << false << 35 << 35 << 60;
}

void TestSpanSlider::dragHandle()
{
    QFETCH(int, mode);
    QFETCH(bool, tracking);
    QFETCH(int, to);
    QFETCH(int, expectedLower);
    QFETCH(int, expectedUpper);
    auto slider = horizontalSlider(20, 60);
    slider->setHandleMovementMode(SpanSlider::HandleMovementMode(mode));
    slider->setTracking(tracking);
    slider->show();
    QVERIFY(QTest::qWaitForWindowExposed(slider.get()));
    Recorder recorder(slider.get());

    const int y = slider->height() / 2;
    press(slider.get(), QPoint(xFor(slider.get(), 20), y));
    QCOMPARE(recorder.take(), QString("pressed(%1)").arg(SpanSlider::LowerSpanHandle));
    QVERIFY(slider->isSliderDown());
    // Step by step, as a pointer moves.
    const int step = to > 20 ? 2 : -2;
    // No end condition: clamping makes the last pass land exactly on the target, and the break
    // leaves there. For 35 the moves go 22, 24 and so on to 34, then 36 is cut to 35.
    for (int value = 20 + step;; value += step) {
        const int clamped = step > 0 ? qMin(value, to) : qMax(value, to);
        move(slider.get(), QPoint(xFor(slider.get(), clamped), y));
        if (clamped == to)
            break;
    }
    if (tracking) {
        QCOMPARE(slider->lowerValue(), expectedLower);
        QCOMPARE(slider->upperValue(), expectedUpper);
    } else {
        QCOMPARE(slider->lowerValue(), 20);
        QCOMPARE(slider->upperValue(), 60);
        // Looks for a single signal among those of many steps. A drag to 90 passes 60, so that is
        // a lower position it must have reported; a drag to 35 must report 35.
        QVERIFY(recorder.events.contains(QString("lowerPos(%1)").arg(qMin(to, 60))));
    }
    release(slider.get(), QPoint(xFor(slider.get(), to), y));
    QVERIFY(!slider->isSliderDown());
    QCOMPARE(slider->lowerValue(), expectedLower);
    QCOMPARE(slider->upperValue(), expectedUpper);

    // The same in one jump, as a fast pointer does.
    auto jumped = horizontalSlider(20, 60);
    jumped->setHandleMovementMode(SpanSlider::HandleMovementMode(mode));
    jumped->setTracking(tracking);
    jumped->show();
    QVERIFY(QTest::qWaitForWindowExposed(jumped.get()));
    press(jumped.get(), QPoint(xFor(jumped.get(), 20), y));
    // Skips the values between, so passing the other handle cannot depend on a move that lands on
    // or near it. In the free rows aimed at 90 the lower value must still become 60.
    move(jumped.get(), QPoint(xFor(jumped.get(), to), y));
    release(jumped.get(), QPoint(xFor(jumped.get(), to), y));
    QCOMPARE(jumped->lowerValue(), expectedLower);
    QCOMPARE(jumped->upperValue(), expectedUpper);
}

void TestSpanSlider::coincidingHandles_data()
{
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("expectedLower");
    QTest::addColumn<int>("expectedUpper");
    QTest::newRow("first move down takes the lower handle") << 30 << 30 << 50;
    QTest::newRow("first move up keeps the upper handle") << 70 << 50 << 70;
}

void TestSpanSlider::coincidingHandles()
{
    QFETCH(int, to);
    QFETCH(int, expectedLower);
    QFETCH(int, expectedUpper);
    auto slider = horizontalSlider(50, 50);
    slider->show();
    QVERIFY(QTest::qWaitForWindowExposed(slider.get()));
    Recorder recorder(slider.get());
    const int y = slider->height() / 2;
    press(slider.get(), QPoint(xFor(slider.get(), 50), y));
    // Both handles lie under the pointer and the upper one is reported. The direction of the first
    // move settles it: down to 30 leaves 50 as the upper value, up to 70 leaves 50 as the lower
    // value.
    QCOMPARE(recorder.take(), QString("pressed(%1)").arg(SpanSlider::UpperSpanHandle));
    move(slider.get(), QPoint(xFor(slider.get(), to), y));
    release(slider.get(), QPoint(xFor(slider.get(), to), y));
    QCOMPARE(slider->lowerValue(), expectedLower);
    QCOMPARE(slider->upperValue(), expectedUpper);
}

void TestSpanSlider::ignoredPresses()
{
    auto slider = horizontalSlider(20, 60);
    slider->show();
    QVERIFY(QTest::qWaitForWindowExposed(slider.get()));
    Recorder recorder(slider.get());
    const QPoint onLower(xFor(slider.get(), 20), slider->height() / 2);

    // A left press while another button is held does not take the handle.
    press(slider.get(), onLower, Qt::LeftButton | Qt::RightButton);
    QCOMPARE(recorder.take(), QString());
    QVERIFY(!slider->isSliderDown());

    // A range of one value leaves nothing to drag. Both values are pulled to 5, and the signals of
    // that are thrown away by the take below.
    slider->setRange(5, 5);
    recorder.take();
    press(slider.get(), QPoint(xFor(slider.get(), 5), slider->height() / 2));
    QCOMPARE(recorder.take(), QString());
    QVERIFY(!slider->isSliderDown());

    // A move without a held handle changes nothing.
    slider->setRange(0, 100);
    slider->setSpan(20, 60);
    recorder.take();
    move(slider.get(), QPoint(xFor(slider.get(), 40), slider->height() / 2));
    QCOMPARE(recorder.take(), QString());
}

void TestSpanSlider::dragWithoutTrackingCommitsOnRelease()
{
    auto slider = horizontalSlider(20, 60);
    slider->setTracking(false);
    slider->show();
    QVERIFY(QTest::qWaitForWindowExposed(slider.get()));
    Recorder recorder(slider.get());
    const int y = slider->height() / 2;
    press(slider.get(), QPoint(xFor(slider.get(), 60), y));
    move(slider.get(), QPoint(xFor(slider.get(), 80), y));
    // With tracking off the move reports the position alone; upper(80) and the span signal come
    // with the release.
    QCOMPARE(recorder.take(), QString("pressed(%1) upperPos(80)").arg(SpanSlider::UpperSpanHandle));
    QCOMPARE(slider->upperValue(), 60);
    QCOMPARE(slider->upperPosition(), 80);
    release(slider.get(), QPoint(xFor(slider.get(), 80), y));
    QCOMPARE(recorder.take(), QString("upper(80) span(20,80)"));
    QCOMPARE(slider->upperValue(), 80);
}

void TestSpanSlider::dragAcrossAndBack_data()
{
    QTest::addColumn<bool>("tracking");
    QTest::addColumn<int>("startLower");
    QTest::addColumn<int>("startUpper");
    // The first entry of path is where the press lands, the others are single moves. The shown
    // columns are the handles before the release, the expected ones the values after it.
    QTest::addColumn<QList<int>>("path");
    QTest::addColumn<int>("expectedLower");
    QTest::addColumn<int>("expectedUpper");
    QTest::addColumn<int>("shownLower");
    QTest::addColumn<int>("shownUpper");
    // The handle that is not held stays where it is, however often the held
    // one passes it, with or without tracking.
    for (bool tracking : {true, false}) {
        const QByteArray suffix = tracking ? ", tracking" : ", no tracking";
        // The return type is spelled out as a reference so that the row QtTest stores is the one
        // filled; a lambda would otherwise return by value.
        auto row = [&suffix](const char *name) -> QTestData & {
            return QTest::newRow((name + suffix).constData());
        };
        // The move to 90 leaves 60 and 90; coming back to 10 has to give 10 and 60, so the passed
        // handle is still at 60 and was not dragged along.
        row("lower past upper and back below")
            << tracking << 20 << 60 << QList<int>{20, 90, 10} << 10 << 60 << 10 << 60;
        row("lower past upper and back between")
            << tracking << 20 << 60 << QList<int>{20, 90, 40} << 40 << 60 << 40 << 60;
        row("upper past lower and back above")
            << tracking << 20 << 60 << QList<int>{60, 10, 90} << 20 << 90 << 20 << 90;
        // Back onto the handle it passed: the drag still counts.
        row("lower past upper and back onto it")
            << tracking << 20 << 60 << QList<int>{20, 90, 60} << 60 << 60 << 60 << 60;
        // Coinciding handles: only the first move decides which one is held.
        row("coinciding, up then down")
            << tracking << 50 << 50 << QList<int>{50, 70, 30} << 30 << 50 << 30 << 50;
        row("coinciding, down then up")
            << tracking << 50 << 50 << QList<int>{50, 30, 70} << 50 << 70 << 50 << 70;
    }
}

void TestSpanSlider::dragAcrossAndBack()
{
    QFETCH(bool, tracking);
    QFETCH(int, startLower);
    QFETCH(int, startUpper);
    QFETCH(QList<int>, path);
    QFETCH(int, expectedLower);
    QFETCH(int, expectedUpper);
    QFETCH(int, shownLower);
    QFETCH(int, shownUpper);
    auto slider = horizontalSlider(startLower, startUpper);
    slider->setTracking(tracking);
    slider->show();
    QVERIFY(QTest::qWaitForWindowExposed(slider.get()));
    const int y = slider->height() / 2;
    press(slider.get(), QPoint(xFor(slider.get(), path.first()), y));
    QVERIFY(slider->isSliderDown());
    for (int i = 1; i < path.count(); ++i)
        move(slider.get(), QPoint(xFor(slider.get(), path.at(i)), y));
    // Where the two handles are drawn before the release commits them.
    QCOMPARE(qMin(slider->lowerPosition(), slider->upperPosition()), shownLower);
    QCOMPARE(qMax(slider->lowerPosition(), slider->upperPosition()), shownUpper);
    release(slider.get(), QPoint(xFor(slider.get(), path.last()), y));
    QCOMPARE(slider->lowerValue(), expectedLower);
    QCOMPARE(slider->upperValue(), expectedUpper);
    // Up to the release the held handle may lie on either side, which is why the two checks above
    // sort the positions; afterwards lower and upper must be back in order.
    QCOMPARE(slider->lowerPosition(), expectedLower);
    QCOMPARE(slider->upperPosition(), expectedUpper);
}

void TestSpanSlider::dragFarOutsideSnapsBack()
{
    auto slider = horizontalSlider(20, 60);
    std::unique_ptr<QStyle> windows(QStyleFactory::create("Windows"));
    QVERIFY(windows);
    slider->setStyle(windows.get());
    const int distance = windows->pixelMetric(QStyle::PM_MaximumDragDistance, nullptr, slider.get());
    if (distance < 0)
        QSKIP("the style has no maximum drag distance");
    slider->show();
    QVERIFY(QTest::qWaitForWindowExposed(slider.get()));
    const int y = slider->height() / 2;
    press(slider.get(), QPoint(xFor(slider.get(), 20), y));
    move(slider.get(), QPoint(xFor(slider.get(), 40), y));
    QCOMPARE(slider->lowerValue(), 40);
    // Five pixels beyond the limit below the slider, the value returns to 20, where it stood at
    // the press. Five pixels inside the limit the drag goes on and 45 is taken, so straying too
    // far does not end the drag.
    move(slider.get(), QPoint(xFor(slider.get(), 40), slider->height() + distance + 5));
    QCOMPARE(slider->lowerValue(), 20);
    move(slider.get(), QPoint(xFor(slider.get(), 45), slider->height() + distance - 5));
    QCOMPARE(slider->lowerValue(), 45);
    release(slider.get(), QPoint(xFor(slider.get(), 45), y));
    // setStyle does not take ownership, and windows is destroyed before slider, so the slider has
    // to drop the style first.
    slider->setStyle(nullptr);
}

void TestSpanSlider::render()
{
    auto slider = horizontalSlider(25, 70);
    slider->resize(260, 28);
    slider->show();
    QVERIFY(QTest::qWaitForWindowExposed(slider.get()));
    const QImage image = slider->grab().toImage();
    QVERIFY(WidgetTest::render(slider.get(), "spanslider"));
    // The span between the handles is filled in the highlight colour family,
    // the groove outside it is not.
    const QRect groove = handleRect(slider.get(), 0);
    const int y = groove.center().y();
    // 47 lies between the handles at 25 and 70 and 90 lies outside them, both far enough from a
    // handle not to hit it.
    const QColor inside = image.pixelColor(xFor(slider.get(), 47), y);
    const QColor outside = image.pixelColor(xFor(slider.get(), 90), y);
    const QColor highlight = slider->palette().color(QPalette::Highlight);
    // Compared by hue with a margin of 15 degrees, because a style may shade the fill lighter or
    // darker than the palette's highlight.
    QVERIFY2(qAbs(inside.hue() - highlight.hue()) < 15,
             qPrintable(inside.name() + " vs " + highlight.name()));
    QVERIFY(inside != outside);
}

QTEST_MAIN(TestSpanSlider)
#include "test_spanslider.moc"
