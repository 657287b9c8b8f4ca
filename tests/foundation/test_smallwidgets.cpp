/*
 * Tests two small widgets, ColorSelector and DateTimeRangeWidget. The swatch tests press the mouse
 * on a ColorSelector and compare its colour, palette and colorSelected signal, with chooseColor
 * replaced by a lambda or with the real modal dialog answered from a timer. The range tests set
 * dates as fields on a DateTimeRangeWidget and read its tooltip, or grab its picture and let
 * greySegments turn pixel rows into lists of grey runs to compare with expected columns. Nothing
 * is shared between tests; each builds its own widgets.
 */
#include "colorselector.h"
#include "datetimerangewidget.h"
#include "widgettestsupport.h"

#include <QApplication>
#include <QColorDialog>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

namespace {

using Segments = QList<QPair<int, int>>;

// Runs of the bar's grey along one pixel row.
Segments greySegments(const QImage &image, int y)
{
    Segments result;
    int start = -1;
    // Goes one column past the image: there grey is false without a pixel being read, which closes
    // a run that touches the right edge. Both ends of a run are inclusive, so grey at 1, 2 and 4
    // in a row five wide gives (1,2) and (4,4).
    for (int x = 0; x <= image.width(); ++x) {
        const bool grey = x < image.width() && image.pixelColor(x, y) == QColor(180, 180, 180);
        if (grey && start < 0)
            start = x;
        if (!grey && start >= 0) {
            result << qMakePair(start, x - 1);
            start = -1;
        }
    }
    return result;
}

QDateTime at(int year, int month, int day)
{
    // UTC days all have 24 hours, so the pixel offsets worked out below do not shift with the
    // machine's time zone or summer time.
    return QDateTime(QDate(year, month, day), QTime(0, 0), Qt::UTC);
}

} // namespace

class TestSmallWidgets : public QObject
{
    Q_OBJECT

private slots:
    // Test mode moves Qt's writable standard paths to test directories, away from the user's
    // files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void swatchStartsWhite();
    void swatchChoice_data();
    void swatchChoice();
    void swatchSetColorIsSilent();
    void swatchRunsTheColourDialog();
    void rangeToolTip_data();
    void rangeToolTip();
    void rangeBar_data();
    void rangeBar();
    void render();
};

void TestSmallWidgets::swatchStartsWhite()
{
    ColorSelector swatch;
    QCOMPARE(swatch.color, QColor(Qt::white));
    QCOMPARE(swatch.palette().brush(QPalette::Active, QPalette::Window).color(), QColor(Qt::white));
    QCOMPARE(swatch.frameStyle(), 54);
    // As a child widget the swatch shows its palette colour only if the background is filled; the
    // palette check above alone would not prove it is visible.
    QVERIFY(swatch.autoFillBackground());
    QCOMPARE(swatch.minimumSize(), QSize(32, 0));
    QCOMPARE(swatch.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(swatch.sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
}

void TestSmallWidgets::swatchChoice_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QColor>("answer");
    // asked counts the chooser calls and emitted the signals. An invalid QColor as the answer
    // stands for a cancelled choice, and choosing the colour already set emits nothing.
    QTest::addColumn<int>("asked");
    QTest::addColumn<QColor>("expected");
    QTest::addColumn<int>("emitted");
    QTest::newRow("left, new colour") << int(Qt::LeftButton) << QColor(200, 10, 10) << 1
                                      << QColor(200, 10, 10) << 1;
    QTest::newRow("left, with alpha") << int(Qt::LeftButton) << QColor(0, 0, 255, 100) << 1
                                      << QColor(0, 0, 255, 100) << 1;
    QTest::newRow("left, same colour") << int(Qt::LeftButton) << QColor(Qt::white) << 1
                                       << QColor(Qt::white) << 0;
    QTest::newRow("left, cancelled") << int(Qt::LeftButton) << QColor() << 1 << QColor(Qt::white)
                                     << 0;
    QTest::newRow("right opens nothing") << int(Qt::RightButton) << QColor(200, 10, 10) << 0
                                         << QColor(Qt::white) << 0;
}

void TestSmallWidgets::swatchChoice()
{
    QFETCH(int, button);
    QFETCH(QColor, answer);
    QFETCH(int, asked);
    QFETCH(QColor, expected);
    QFETCH(int, emitted);
    ColorSelector swatch;
    swatch.resize(40, 20);
    int questions = 0;
    QColor offered;
    // Takes the dialog's place and runs inside mousePress, so the captured locals are filled by
    // the time the checks start.
    swatch.chooseColor = [&](const QColor &current) {
        ++questions;
        offered = current;
        return answer;
    };
    QSignalSpy spy(&swatch, &ColorSelector::colorSelected);
    QTest::mousePress(&swatch, Qt::MouseButton(button), Qt::NoModifier, QPoint(10, 10));
    QCOMPARE(questions, asked);
    // Without a question offered stays invalid, so it is compared only when the chooser ran.
    if (asked)
        QCOMPARE(offered, QColor(Qt::white));
    QCOMPARE(swatch.color, expected);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        QCOMPARE(swatch.palette().brush(group, QPalette::Window).color(), expected);
    QCOMPARE(spy.count(), emitted);
    if (emitted)
        QCOMPARE(spy.at(0).at(0).value<QColor>(), expected);
}

void TestSmallWidgets::swatchSetColorIsSilent()
{
    ColorSelector swatch;
    swatch.resize(40, 20);
    swatch.show();
    QVERIFY(QTest::qWaitForWindowExposed(&swatch));
    QSignalSpy spy(&swatch, &ColorSelector::colorSelected);
    // setColor changes the colour but emits nothing; colorSelected is kept for a choice by mouse.
    swatch.setColor(QColor(30, 140, 60));
    QCOMPARE(spy.count(), 0);
    QCOMPARE(swatch.color, QColor(30, 140, 60));
    // What the user sees: the swatch's inside is the colour.
    const QImage image = swatch.grab().toImage();
    QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2), QColor(30, 140, 60));
}

// The default chooser opens the real dialog, modally; answer it from the event loop.
void TestSmallWidgets::swatchRunsTheColourDialog()
{
    ColorSelector swatch;
    swatch.setColor(QColor(10, 20, 30));
    bool sawDialog = false;
    bool alphaShown = false;
    QColor initial;
    // Queued before the press, since mousePress does not return until the dialog closes; the timer
    // fires in the dialog's own event loop.
    QTimer::singleShot(0, [&]() {
        auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            // Falls back to searching the top-level windows when the dialog is not reported as the
            // active modal widget.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QColorDialog *>(w))
                    dialog = d;
        }
        if (!dialog)
            return;
        sawDialog = true;
        alphaShown = dialog->testOption(QColorDialog::ShowAlphaChannel);
        initial = dialog->currentColor();
        dialog->setCurrentColor(QColor(90, 80, 70));
        dialog->accept();
    });
    QSignalSpy spy(&swatch, &ColorSelector::colorSelected);
    QTest::mousePress(&swatch, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QVERIFY(sawDialog);
    QVERIFY(alphaShown);
    QCOMPARE(initial, QColor(10, 20, 30));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(swatch.color, QColor(90, 80, 70));
}

void TestSmallWidgets::rangeToolTip_data()
{
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("till");
    QTest::addColumn<QString>("expected");
    const QDateTime from(QDate(2024, 3, 5), QTime(8, 30), Qt::LocalTime);
    const QDateTime till(QDate(2024, 11, 20), QTime(17, 5), Qt::LocalTime);
    QTest::newRow("both open") << QDateTime() << QDateTime() << "-inf till +inf";
    QTest::newRow("open end") << from << QDateTime() << "5 Mar 2024 08:30:00 till +inf";
    QTest::newRow("open start") << QDateTime() << till << "-inf till 20 Nov 2024 17:05:00";
    QTest::newRow("closed") << from << till << "5 Mar 2024 08:30:00 till 20 Nov 2024 17:05:00";
}

void TestSmallWidgets::rangeToolTip()
{
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, till);
    QFETCH(QString, expected);
    // The texts above are those of the C locale, which the test run pins.
    if (QLocale::system().name() != QLatin1String("C") && from.isValid())
        QSKIP("the dated texts assume the C locale");
    DateTimeRangeWidget bar;
    bar.rangeFrom = from;
    bar.rangeTill = till;
    // Only the fields were assigned, so the text has to be put together from them when toolTip()
    // is asked.
    QCOMPARE(bar.toolTip(), expected);
}

void TestSmallWidgets::rangeBar_data()
{
    QTest::addColumn<QDateTime>("minimum");
    QTest::addColumn<QDateTime>("maximum");
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("till");
    QTest::addColumn<Segments>("expected");

    // 200 x 12 pixels: w = 199, h = 11.
    const int w = 199;
    // Three dashes of 1, 2 and 3 pixels mark an open start. The open end mirrors them at 190 to
    // 192, 195 to 196 and 198, leaving the last column, 199, empty.
    const Segments openStart{{0, 0}, {3, 4}, {7, 9}};
    const Segments openEnd{{w - 9, w - 7}, {w - 4, w - 3}, {w - 1, w - 1}};
    auto join = [](Segments a, const Segments &b, const Segments &c) { return a << b << c; };

    QTest::newRow("all open") << QDateTime() << QDateTime() << QDateTime() << QDateTime()
                              << join(openStart, {{12, w - 12}}, openEnd);
    // The space between the margins runs from column 12 to 187, 176 pixels. Closed ends on the
    // extent's edges are drawn one pixel further in, 13 to 186, so they differ from an open bar.
    QTest::newRow("range equals extent") << at(2024, 1, 1) << at(2024, 2, 1) << at(2024, 1, 1)
                                         << at(2024, 2, 1) << Segments{{13, w - 13}};
    QTest::newRow("starts before the extent")
        << at(2024, 1, 1) << at(2024, 2, 1) << at(2023, 12, 1) << at(2024, 2, 1)
        << Segments{{13, w - 13}};
    // 31 days over 176 px: from the 16th is 15 days in, 85 px.
    QTest::newRow("second half, open end") << at(2024, 1, 1) << at(2024, 2, 1) << at(2024, 1, 16)
                                           << QDateTime()
                                           << join({}, {{12 + 85, w - 12}}, openEnd);
    // The right end is measured back from the maximum: 16 of 31 days remain, 16 * 176 / 31 is 90,
    // and 199 - 11 - 90 - 1 gives column 97, where the previous row's bar begins.
    QTest::newRow("open start, first half")
        << at(2024, 1, 1) << at(2024, 2, 1) << QDateTime() << at(2024, 1, 16)
        << join(openStart, {{12, w - 11 - 90 - 1}}, {});
    // Without an extent there is nothing to scale by, but a valid end still
    // sits one pixel inside the margin.
    QTest::newRow("no extent") << QDateTime() << QDateTime() << at(2024, 1, 16) << at(2024, 1, 20)
                               << Segments{{13, w - 13}};
    QTest::newRow("no extent, open end") << QDateTime() << QDateTime() << at(2024, 1, 16)
                                         << QDateTime() << join({}, {{13, w - 12}}, openEnd);
    // One limit alone gives no scale, so the closed end is placed at 186 as in the row without an
    // extent.
    QTest::newRow("only the extent's minimum") << at(2024, 1, 1) << QDateTime() << QDateTime()
                                               << at(2024, 1, 20)
                                               << join(openStart, {{12, w - 13}}, {});
    // An empty extent has no scale: the bar fills the space between the margins.
    QTest::newRow("empty extent") << at(2024, 1, 1) << at(2024, 1, 1) << at(2024, 1, 1)
                                  << at(2024, 1, 1) << Segments{{12, w - 12}};
    QTest::newRow("reversed extent") << at(2024, 2, 1) << at(2024, 1, 1) << at(2024, 1, 10)
                                     << QDateTime() << join({}, {{12, w - 12}}, openEnd);
    // More than 2^31 seconds: 1900 to 2100. 2000 lies 36524 of 73049 days in,
    // just short of half of 176 px: 87.
    QTest::newRow("two centuries") << at(1900, 1, 1) << at(2100, 1, 1) << at(2000, 1, 1)
                                   << QDateTime() << join({}, {{12 + 87, w - 12}}, openEnd);
}

void TestSmallWidgets::rangeBar()
{
    QFETCH(QDateTime, minimum);
    QFETCH(QDateTime, maximum);
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, till);
    QFETCH(Segments, expected);
    DateTimeRangeWidget bar;
    bar.resize(200, 12);
    bar.extentMinimum = minimum;
    bar.extentMaximum = maximum;
    bar.rangeFrom = from;
    bar.rangeTill = till;
    // grab() paints the widget into a picture without the widget being shown.
    const QImage image = bar.grab().toImage();
    // The bar fills rows 2 to 9 of the 12, the same in each; the rows just outside must hold no
    // grey.
    for (int y = 2; y <= 9; ++y)
        QCOMPARE(greySegments(image, y), expected);
    QCOMPARE(greySegments(image, 1), Segments{});
    QCOMPARE(greySegments(image, 10), Segments{});
}

void TestSmallWidgets::render()
{
    QWidget panel;
    panel.resize(220, 70);
    ColorSelector swatch(&panel);
    swatch.setGeometry(10, 8, 40, 22);
    swatch.setColor(QColor(46, 134, 193));
    // Left without dates, so it draws the open form above the closed range.
    DateTimeRangeWidget open(&panel);
    open.setGeometry(10, 38, 200, 12);
    DateTimeRangeWidget closed(&panel);
    closed.setGeometry(10, 52, 200, 12);
    closed.extentMinimum = at(2024, 1, 1);
    closed.extentMaximum = at(2024, 12, 31);
    closed.rangeFrom = at(2024, 3, 1);
    closed.rangeTill = at(2024, 9, 1);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QVERIFY(WidgetTest::render(&panel, "smallwidgets"));
}

// Widgets need a full QApplication, which this main creates.
QTEST_MAIN(TestSmallWidgets)
#include "test_smallwidgets.moc"
