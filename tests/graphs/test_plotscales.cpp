/*
 * Checks how two Qwt scale engines, one for dates and one for dates with times, split an axis
 * measured in seconds into ticks, and what text the matching scales write at a value. The
 * table-driven tick tests pick their engine by a bool column, so one test body serves the rows of
 * both kinds. Expected labels are formatted at run time with the system locale's short formats,
 * and moments in time are given in UTC, so the rows hold dates instead of text and do not depend
 * on the machine's time zone.
 */
#include "plotdatescale.h"
#include "plotdatescaleengine.h"

#include <QLocale>
#include <QtTest>

#include <qwt_scale_div.h>

#include <algorithm>
#include <cmath>
#include <memory>

using Ticks = QList<double>;
// QTest::addColumn and QFETCH carry values through Qt's meta type system, which must know the list
// type.
Q_DECLARE_METATYPE(Ticks)

namespace {

QString dateFormat()
{
    return QLocale::system().dateFormat(QLocale::ShortFormat);
}

QString timeFormat()
{
    return QLocale::system().timeFormat(QLocale::ShortFormat);
}

QDateTime epoch()
{
    return QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
}

// Both engines come back through their common base. In a chained call such as
// engine(true)->divideScale(...) the engine lives until the end of that statement, which is enough
// because the results are returned by value.
std::unique_ptr<PlotTimeScaleEngine> engine(bool dateTime)
{
    if (dateTime)
        return std::make_unique<PlotDateTimeScaleEngine>();
    return std::make_unique<PlotDateScaleEngine>();
}

} // namespace

// QtTest finds the tests by name: each private slot is run, and one ending in _data first fills
// the table for the slot without that ending, so the two names must be changed together.
class TestPlotScales : public QObject
{
    Q_OBJECT

private slots:
    void step_data();
    void step();
    void minorTicks_data();
    void minorTicks();
    void divideScaleEdges();
    void autoScaleWidensToWholeSteps();
    void dateLabel_data();
    void dateLabel();
    void dateTimeLabel_data();
    void dateTimeLabel();
};

// The step is at least width / steps, widened to a rounder size where needed. Date steps are whole
// days: a week in 5 is 1.4 days each and becomes 2.
void TestPlotScales::step_data()
{
    QTest::addColumn<bool>("dateTime");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("steps");
    QTest::addColumn<double>("expected");

    QTest::newRow("date, 10 days in 5") << false << 864000.0 << 5 << 2 * 86400.0;
    QTest::newRow("date, a week in 5") << false << 604800.0 << 5 << 2 * 86400.0;
    QTest::newRow("date, a day in 8") << false << 86400.0 << 8 << 86400.0;
    // Without steps or without width there is nothing to divide, and the step is 0; step() then
    // leaves out the tick check.
    QTest::newRow("date, no steps") << false << 86400.0 << 0 << 0.0;
    QTest::newRow("date, empty interval") << false << 0.0 << 5 << 0.0;
    QTest::newRow("time, an hour in 5") << true << 3600.0 << 5 << 1200.0;
    QTest::newRow("time, 10 minutes in 5") << true << 600.0 << 5 << 120.0;
    QTest::newRow("time, a minute in 5") << true << 60.0 << 5 << 20.0;
    // An even share would be 10800 s, three hours; the expected step is five hours.
    QTest::newRow("time, a day in 8") << true << 86400.0 << 8 << 18000.0;
    QTest::newRow("time, a week in 8") << true << 604800.0 << 8 << 108000.0;
    QTest::newRow("time, 10 days in 5") << true << 864000.0 << 5 << 60 * 3600.0;
    QTest::newRow("time, a second in 5") << true << 1.0 << 5 << 1.0 / 3.0;
    QTest::newRow("time, no steps") << true << 3600.0 << 0 << 0.0;
}

void TestPlotScales::step()
{
    QFETCH(bool, dateTime);
    QFETCH(double, width);
    QFETCH(int, steps);
    QFETCH(double, expected);

    double const stepSize = engine(dateTime)->divideInterval(width, steps);
    QCOMPARE(stepSize, expected);

    // The division of such an interval puts its major ticks that far apart.
    if (expected > 0.0 && width > 0.0) {
        QwtScaleDiv const div = engine(dateTime)->divideScale(0.0, width, steps, 0);
        Ticks const major = div.ticks(QwtScaleDiv::MajorTick);
        // A failed QVERIFY leaves the test here, so at(1) below is not reached with fewer than two
        // ticks.
        QVERIFY(major.size() >= 2);
        QCOMPARE(major.at(1) - major.at(0), expected);
    }
}

void TestPlotScales::minorTicks_data()
{
    QTest::addColumn<bool>("dateTime");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("step");
    QTest::addColumn<Ticks>("minor");
    QTest::addColumn<Ticks>("medium");

    // Minor steps of a date axis are whole days too: a two-day step has just its middle day, as a
    // medium tick, and a one-day step has nothing to split.
    QTest::newRow("date, two-day steps") << false << 4 * 86400.0 << 2 * 86400.0 << Ticks{}
                                         << Ticks{86400.0, 3 * 86400.0};
    QTest::newRow("date, one-day steps") << false << 2 * 86400.0 << 86400.0 << Ticks{} << Ticks{};
    // Each 1200 s step is cut into four parts of 300 s; the cut at its half, 600 and 1800, is a
    // medium tick and the others are minor.
    QTest::newRow("time, 20-minute steps")
        << true << 2400.0 << 1200.0 << Ticks{300, 900, 1500, 2100} << Ticks{600, 1800};
}

void TestPlotScales::minorTicks()
{
    QFETCH(bool, dateTime);
    QFETCH(double, width);
    QFETCH(double, step);
    QFETCH(Ticks, minor);
    QFETCH(Ticks, medium);

    // The step is passed in, so the engine's own choice of step plays no part here.
    QwtScaleDiv const div = engine(dateTime)->divideScale(0.0, width, 5, 5, step);
    QCOMPARE(div.ticks(QwtScaleDiv::MinorTick), minor);
    QCOMPARE(div.ticks(QwtScaleDiv::MediumTick), medium);
    Ticks major;
    // Whole seconds are exact in a double, so the repeated sum meets width exactly and the last
    // tick is included.
    for (double t = 0.0; t <= width; t += step)
        major.append(t);
    QCOMPARE(div.ticks(QwtScaleDiv::MajorTick), major);
}

void TestPlotScales::divideScaleEdges()
{
    PlotDateTimeScaleEngine timeEngine;
    QwtScaleDiv const empty = timeEngine.divideScale(500.0, 500.0, 5, 5);
    QVERIFY(empty.isEmpty());
    // An interval without width gives a division with both bounds 0, not 500.
    QCOMPARE(empty.lowerBound(), 0.0);
    QCOMPARE(empty.upperBound(), 0.0);

    QwtScaleDiv const forward = timeEngine.divideScale(0.0, 3600.0, 5, 5);
    // A reversed interval keeps its bounds in the order given and lists the same major ticks from
    // high to low.
    QwtScaleDiv const reversed = timeEngine.divideScale(3600.0, 0.0, 5, 5);
    QCOMPARE(reversed.lowerBound(), 3600.0);
    QCOMPARE(reversed.upperBound(), 0.0);
    Ticks forwardTicks = forward.ticks(QwtScaleDiv::MajorTick);
    std::reverse(forwardTicks.begin(), forwardTicks.end());
    QCOMPARE(reversed.ticks(QwtScaleDiv::MajorTick), forwardTicks);

    // Ticks outside the interval are stripped, and near-zero ticks are 0.
    QwtScaleDiv const inner = timeEngine.divideScale(-1000.0, 1000.0, 5, 0, 600.0);
    // The neighbouring multiples of the step, -1200 and 1200, lie outside the interval. The
    // parentheses keep the macro from splitting the list at its commas.
    QCOMPARE(inner.ticks(QwtScaleDiv::MajorTick), (Ticks{-600.0, 0.0, 600.0}));
}

void TestPlotScales::autoScaleWidensToWholeSteps()
{
    PlotDateTimeScaleEngine timeEngine;
    double x1 = 1000.0, x2 = 4500.0, step = 0.0;
    // autoScale overwrites all three arguments. The 3500 s in 5 steps are 700 s each, widened to
    // 1200; the ends then move outwards to multiples of it, 1000 down to 0 and 4500 up to 4800.
    timeEngine.autoScale(5, x1, x2, step);
    QCOMPARE(step, 1200.0);
    QCOMPARE(x1, 0.0);
    QCOMPARE(x2, 4800.0);

    PlotDateScaleEngine dateEngine;
    // Both ends lie one hour into the second day. The engine must open this empty interval and
    // start it on a day boundary.
    x1 = 90000.0;
    x2 = 90000.0;
    dateEngine.autoScale(5, x1, x2, step);
    QVERIFY(x2 > x1);
    QCOMPARE(std::fmod(x1, 86400.0), 0.0);
}

void TestPlotScales::dateLabel_data()
{
    QTest::addColumn<double>("baseValue");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("dayOfYear");
    QTest::addColumn<QDate>("date");

    QDate const base(2021, 1, 1);
    QTest::newRow("base") << 0.0 << 0.0 << false << base;
    // The day is found by rounding down; cutting towards zero would put -1 s on the base date.
    QTest::newRow("one second before is the day before") << 0.0 << -1.0 << false << QDate(2020, 12, 31);
    QTest::newRow("end of the day") << 0.0 << 86399.0 << false << base;
    // The base value is the axis value of the base date: 31 days past it is 1 February.
    QTest::newRow("with base value") << 1000.0 << 1000.0 + 31 * 86400.0 << false << QDate(2021, 2, 1);
    QTest::newRow("day of year") << 0.0 << 31 * 86400.0 << true << QDate(2021, 2, 1);
}

void TestPlotScales::dateLabel()
{
    QFETCH(double, baseValue);
    QFETCH(double, value);
    QFETCH(bool, dayOfYear);
    QFETCH(QDate, date);

    PlotDateScale scale(QDate(2021, 1, 1), baseValue, dayOfYear);
    // The day-of-year text is fixed: 31 days of January and one more. Another day-of-year row must
    // have this same date or the text must be derived from it.
    QString const expected = dayOfYear ? "32 (2021)" : date.toString(dateFormat());
    QCOMPARE(scale.label(value).text(), expected);
    QCOMPARE(scale.labelRotation(), -90.0);
    QCOMPARE(scale.labelAlignment(), Qt::AlignLeft | Qt::AlignVCenter);
}

void TestPlotScales::dateTimeLabel_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QDateTime>("dateTime");

    QTest::newRow("a day after the base, fraction dropped") << 86400.7 << epoch().addDays(1);
    QTest::newRow("before 1970") << -3600.0 << epoch().addSecs(-3600);
    // 2147483647 is the largest signed 32-bit number; the rows after it need a wider count of
    // seconds.
    QTest::newRow("the last second of 32-bit time")
        << 2147483647.0 << QDateTime(QDate(2038, 1, 19), QTime(3, 14, 7), Qt::UTC);
    QTest::newRow("after 2038")
        << 2147483648.0 + 86400.0 << QDateTime(QDate(2038, 1, 20), QTime(3, 14, 8), Qt::UTC);
    QTest::newRow("year 2100")
        << double(QDateTime(QDate(2100, 6, 1), QTime(12, 30), Qt::UTC).toSecsSinceEpoch())
        << QDateTime(QDate(2100, 6, 1), QTime(12, 30), Qt::UTC);
}

void TestPlotScales::dateTimeLabel()
{
    QFETCH(double, value);
    QFETCH(QDateTime, dateTime);

    // With the epoch as base date and 0 as base value, an axis value is simply seconds since 1970
    // in UTC.
    PlotDateTimeScale scale(epoch(), 0.0, false);
    QCOMPARE(scale.label(value).text(), dateTime.toString(dateFormat() + "\n" + timeFormat()));

    PlotDateTimeScale dayOfYear(epoch(), 0.0, true);
    QCOMPARE(dayOfYear.label(value).text(),
             QString("%1 (%2)").arg(dateTime.date().dayOfYear()).arg(dateTime.date().year())
                 + dateTime.toString("\n" + timeFormat()));
}

// Runs the tests under a QCoreApplication, without a display, so they can't create widgets. The
// moc include has to follow because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestPlotScales)
#include "test_plotscales.moc"
