/*
 * Checks the text that the export writer puts into a device: headings, date and time cells, number
 * formats, the choice between one time axis and one per series, and progress with abort. Some
 * tests build series in memory, run the writer through written and compare the whole text; others
 * call its cell functions directly. The zone is set first, since stamps are epoch seconds shown as
 * local time. Recorder takes the place of a progress display and notes the calls in their order.
 */
#include "exporttext.h"

#include <QBuffer>
#include <QtTest>

#include <cmath>
#include <ctime>

namespace {
// 2021-03-01 10:00:00 in Amsterdam (UTC+1).
double const March1Ten = 1614589200.0;

// The braces must follow the field order of ExportSeries. The two strings, and likewise the two
// vectors, have the same type, so a swap would still compile. Each value belongs to the stamp at
// the same index.
ExportSeries series(QString name, QString unit, QVector<double> seconds, QVector<double> values)
{
    return ExportSeries{std::move(name), std::move(unit), std::move(seconds), std::move(values)};
}

// Writes header and rows into memory and returns the text. The inner scope destroys the writer
// before the buffer is read, so the comparison sees the output as it stands once the writer is
// gone. The null progress means that nothing is reported and nothing can abort.
QString written(QList<ExportSeries> const &all, QLocale const &locale, QStringList const &headings = {},
                ExportTextWriter::Style style = ExportTextWriter::Style::Files)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        ExportTextWriter writer(&buffer, locale, style);
        writer.writeHeader(all, headings);
        writer.writeRows(all, nullptr);
    }
    // Decoding as UTF-8 matters for units such as °C, whose degree sign takes two bytes.
    return QString::fromUtf8(buffer.data());
}

// Records what the writer shows and aborts once a row is reached.
class Recorder : public ExportProgress
{
public:
    explicit Recorder(int abortAt = -1) : m_abortAt(abortAt) {}
    void begin(int rows) override { events << QString("begin %1").arg(rows); }
    void setValue(int row) override
    {
        events << QString("value %1").arg(row);
        m_last = row;
    }
    // The first test is needed: with the default of -1, m_last also starts at -1, and -1 >= -1
    // alone would abort at once. The second uses >= because the writer need not report every row;
    // a limit of 395 would take effect at 400.
    bool aborted() override { return m_abortAt >= 0 && m_last >= m_abortAt; }
    void end() override { events << "end"; }
    QStringList events;

private:
    int m_abortAt;
    int m_last = -1;
};
} // namespace

// Lets Qt Test carry lists of ExportSeries as column values. It has to stand at global scope and
// before the first addColumn that uses the type.
Q_DECLARE_METATYPE(ExportSeries)

class TestExportText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("TZ", "Europe/Amsterdam");
        tzset();
    }

    void deviceFileSharesOneTimeAxis()
    {
        QVector<double> const seconds{March1Ten, March1Ten + 61.0};
        QList<ExportSeries> const all{series("Temperature", "°C", seconds, {21.5, 22.0}),
                                      series("Humidity", "%", seconds, {80.0, 79.25}),
                                      series("Count", "", seconds, {3.0, 4.0})};
        // All three series have equal stamps, so Date and Time appear once. A unit goes into
        // parentheses after the name, and the empty unit of Count leaves no parentheses behind.
        QCOMPARE(written(all, QLocale(QLocale::English, QLocale::UnitedStates)),
                 QString("Date\tTime\tTemperature (°C)\tHumidity (%)\tCount\n"
                         "3/1/21\t10:00:00 AM\t21.5\t80\t3\n"
                         "3/1/21\t10:01:01 AM\t22\t79.25\t4\n"));
    }

    void values_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QLocale const comma(QLocale::German, QLocale::Germany);
        QLocale const point(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("comma decimal") << comma << 2.5 << "2,5";
        // German usage would group this as 1.000.000. The separators are left out, so the cell
        // stays a plain number.
        QTest::newRow("no group separator") << comma << 1.0e6 << "1000000";
        // The sum is 0.30000000000000004 when written with 17 digits. Rounded to fifteen
        // significant digits it becomes 0.3.
        QTest::newRow("fifteen digits") << comma << (0.1 + 0.2) << "0,3";
        QTest::newRow("point, fifteen digits") << point << (0.1 + 0.2) << "0.3";
        QTest::newRow("large") << point << 1.0e20 << "1e+20";
        QTest::newRow("small") << point << 1.0e-5 << "1e-05";
        QTest::newRow("negative") << comma << -12.125 << "-12,125";
        QTest::newRow("thousands, point") << point << 1234567.5 << "1234567.5";
        // The cell is empty but still exists, so the columns after it keep their place.
        QTest::newRow("missing value: empty cell") << point << std::nan("") << "";
    }

    void values()
    {
        QFETCH(QLocale, locale);
        QFETCH(double, value);
        QFETCH(QString, expected);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        ExportTextWriter writer(&buffer, locale);
        QCOMPARE(writer.valueText(value), expected);
    }

    void timesCarrySeconds_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "3/1/21" << "10:00:07 AM";
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << "01.03.21" << "10:00:07";
        QTest::newRow("fi_FI") << QLocale(QLocale::Finnish, QLocale::Finland) << "1.3.2021" << "10.00.07";
        QTest::newRow("C") << QLocale::c() << "1 Mar 2021" << "10:00:07";
    }

    void timesCarrySeconds()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, date);
        QFETCH(QString, time);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        ExportTextWriter writer(&buffer, locale);
        // The stamp is in milliseconds here, while series hold seconds. The 7000 puts seven
        // seconds on the clock, so a time format without seconds would not match.
        qint64 const msecs = qint64(March1Ten * 1000) + 7000;
        QCOMPARE(writer.dateText(msecs), date);
        QCOMPARE(writer.timeText(msecs), time);
    }

    void localTimeAcrossDaylightSaving()
    {
        // 2021-03-28: 02:00 CET becomes 03:00 CEST at 01:00 UTC.
        QDateTime const base(QDate(2021, 3, 28), QTime(0, 0), Qt::UTC);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        ExportTextWriter writer(&buffer, QLocale(QLocale::German, QLocale::Germany));
        struct Case
        {
            // Minutes from 00:00 UTC on 28 March; negative values fall on the day before.
            int utcMinutes;
            char const *date;
            char const *time;
        };
        // At 59 it is 00:59 UTC, shown as 01:59 with one hour added. At 60 two hours are added and
        // 01:00 UTC shows as 03:00, so no local time starts with 02. The last case goes back from
        // the 29th to the 28th, so a date or offset wrongly kept from the previous call would
        // show.
        Case const cases[] = {{-90, "27.03.21", "23:30:00"}, {30, "28.03.21", "01:30:00"},
                              {59, "28.03.21", "01:59:00"},  {60, "28.03.21", "03:00:00"},
                              {90, "28.03.21", "03:30:00"},  {23 * 60, "29.03.21", "01:00:00"},
                              {22 * 60 - 1, "28.03.21", "23:59:00"}};
        for (Case const &c : cases) {
            qint64 const msecs = base.toMSecsSinceEpoch() + qint64(c.utcMinutes) * 60000;
            QCOMPARE(writer.dateText(msecs), QString(c.date));
            QCOMPARE(writer.timeText(msecs), QString(c.time));
        }
    }

    void differentStampsGetABlockEach()
    {
        // The stamps differ, so each series brings its own Date and Time columns. Where Max has
        // run out of rows, three empty cells keep the line at full width, hence the tabs at the
        // line ends.
        QList<ExportSeries> const all{series("Mean", "m", {March1Ten, March1Ten + 60, March1Ten + 120}, {1, 2, 3}),
                                      series("Max", "s", {March1Ten + 30}, {9.5})};
        QCOMPARE(written(all, QLocale(QLocale::German, QLocale::Germany)),
                 QString("Date\tTime\tMean (m)\tDate\tTime\tMax (s)\n"
                         "01.03.21\t10:00:00\t1\t01.03.21\t10:00:30\t9,5\n"
                         "01.03.21\t10:01:00\t2\t\t\t\n"
                         "01.03.21\t10:02:00\t3\t\t\t\n"));
    }

    void dashboardGraphCells_data()
    {
        QTest::addColumn<QList<ExportSeries>>("all");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<QString>("expected");
        QVector<double> const two{March1Ten, March1Ten + 61};
        // This style writes date and time into one cell and rounds to six significant digits:
        // 12.3456789 becomes 12.3457. The headings are used whole, units included, since the
        // series carry neither name nor unit.
        QTest::newRow("one curve") << QList<ExportSeries>{series("", "", two, {12.3456789, 0.1 + 0.2})}
                                   << QStringList{"Stem (mm)"}
                                   << "DateTime\tStem (mm)\n"
                                      "3/1/21 10:00:00 AM\t12.3457\n"
                                      "3/1/21 10:01:01 AM\t0.3\n";
        // Six digits cannot hold 1234567, so the exponent form 1.23457e+06 appears. The heading
        // with empty parentheses passes through unchanged.
        QTest::newRow("shared stamps, empty display unit")
            << QList<ExportSeries>{series("", "", two, {1, 2}), series("", "", two, {1234567.0, 3})}
            << QStringList{"Stem ()", "Flow (g/h)"}
            << "DateTime\tStem ()\tFlow (g/h)\n"
               "3/1/21 10:00:00 AM\t1\t1.23457e+06\n"
               "3/1/21 10:01:01 AM\t2\t3\n";
        // The second curve has one stamp of its own, so both get a DateTime column, and the second
        // line ends in two empty cells.
        QTest::newRow("a pair per curve")
            << QList<ExportSeries>{series("", "", two, {1, 2}), series("", "", {March1Ten + 30}, {5})}
            << QStringList{"Stem (mm)", "Mean (mm)"}
            << "DateTime\tStem (mm)\tDateTime\tMean (mm)\n"
               "3/1/21 10:00:00 AM\t1\t3/1/21 10:00:30 AM\t5\n"
               "3/1/21 10:01:01 AM\t2\t\t\n";
    }

    void dashboardGraphCells()
    {
        QFETCH(QList<ExportSeries>, all);
        QFETCH(QStringList, headings);
        QFETCH(QString, expected);
        QCOMPARE(written(all, QLocale(QLocale::English, QLocale::UnitedStates), headings,
                         ExportTextWriter::Style::DashboardGraph),
                 expected);
    }

    void layoutChoice_data()
    {
        QTest::addColumn<QList<ExportSeries>>("all");
        QTest::addColumn<bool>("shared");
        QTest::newRow("one series") << QList<ExportSeries>{series("a", "", {1, 2}, {1, 2})} << true;
        QTest::newRow("same stamps") << QList<ExportSeries>{series("a", "", {1, 2}, {1, 2}), series("b", "", {1, 2}, {3, 4}),
                                                            series("c", "", {1, 2}, {5, 6})}
                                     << true;
        QTest::newRow("one stamp differs") << QList<ExportSeries>{series("a", "", {1, 2}, {1, 2}), series("b", "", {1, 3}, {3, 4})}
                                           << false;
        QTest::newRow("shorter") << QList<ExportSeries>{series("a", "", {1, 2}, {1, 2}), series("b", "", {1}, {3})} << false;
        // NaN is unequal even to itself, so lists that look alike still lead to separate time
        // columns.
        QTest::newRow("not a number never equals")
            << QList<ExportSeries>{series("a", "", {1, qQNaN()}, {1, 2}), series("b", "", {1, qQNaN()}, {3, 4})} << false;
    }

    void layoutChoice()
    {
        QFETCH(QList<ExportSeries>, all);
        QFETCH(bool, shared);
        QCOMPARE(ExportTextWriter::sharesTime(all), shared);
    }

    void headingsReplaceNamesButKeepUnits()
    {
        QVector<double> const seconds{March1Ten};
        QList<ExportSeries> const all{series("Out 1", "mm", seconds, {1}), series("Out 2", "", seconds, {2})};
        // In the Files style a heading takes the place of the name and the unit of the series is
        // still added. The same heading twice is written twice. section keeps just the first line.
        QCOMPARE(written(all, QLocale::c(), {"Stem", "Stem"}).section('\n', 0, 0),
                 QString("Date\tTime\tStem (mm)\tStem"));
    }

    void progressOfAShortFile()
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        ExportTextWriter writer(&buffer, QLocale::c());
        QList<ExportSeries> const all{series("a", "", {March1Ten, March1Ten + 1, March1Ten + 2}, {1, 2, 3})};
        Recorder recorder;
        QCOMPARE(writer.writeRows(all, &recorder), ExportTextWriter::Result::Completed);
        // Three rows are reported one by one, followed by a closing 3 for the full count. Longer
        // files report in steps, as the next test shows.
        QCOMPARE(recorder.events, (QStringList{"begin 3", "value 0", "value 1", "value 2", "value 3", "end"}));
    }

    void abortKeepsTheRowsWritten()
    {
        QVector<double> seconds, values;
        // Each row's value is its index and its stamp lies that many seconds after the start, so a
        // line tells which row it came from.
        for (int i = 0; i < 1000; ++i) {
            seconds << March1Ten + i;
            values << i;
        }
        QList<ExportSeries> const all{series("a", "", seconds, values)};
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        Recorder recorder(400);
        {
            ExportTextWriter writer(&buffer, QLocale::c());
            writer.writeHeader(all);
            QCOMPARE(writer.writeRows(all, &recorder), ExportTextWriter::Result::Aborted);
        }
        // Asked every tenth row; the row at 40 % is written before the answer.
        QStringList const lines = QString::fromUtf8(buffer.data()).split('\n');
        // One header, rows 0 to 400 and the empty piece after the last line break: 403 in all. Row
        // 400 lies 6 minutes 40 seconds after ten.
        QCOMPARE(lines.size(), 1 + 401 + 1);
        QCOMPARE(lines.at(401), QString("1 Mar 2021\t10:06:40\t400"));
        QVERIFY(lines.last().isEmpty());
        QCOMPARE(recorder.events.first(), QString("begin 1000"));
        QCOMPARE(recorder.events.at(2), QString("value 10"));
        QCOMPARE(recorder.events.last(), QString("end"));
        // One begin, the 41 values 0, 10, up to 400, and one end, which comes after an abort too.
        // The closing value of a completed file is absent.
        QCOMPARE(recorder.events.size(), 1 + 41 + 1);
    }
};

QTEST_GUILESS_MAIN(TestExportText)
#include "test_exporttext.moc"
