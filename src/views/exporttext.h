#pragma once

#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTextStream>
#include <QVector>

#include <limits>
#include <vector>

class QIODevice;

// One column of an export file: the samples copied out of a value cache.
struct ExportSeries
{
    QString name;
    QString unit;
    QVector<double> seconds; // since 1970, the cache's x values
    QVector<double> values;
};

// Shows the progress of a file being written and tells whether the user
// asked to stop. The writer asks at most about a hundred times a file.
class ExportProgress
{
public:
    virtual ~ExportProgress();
    virtual void begin(int rows) = 0;
    virtual void setValue(int row) = 0;
    virtual bool aborted() = 0;
    virtual void end() = 0;
};

// Writes the tab-separated export text: a header line, then one row per
// sample with the local date and time of the sample in the locale's short
// formats (seconds always shown) and the values in the locale's notation.
// Several series share one date and time pair per row when their stamps are
// the same, else each series gets its own three columns.
class ExportTextWriter
{
public:
    enum class Result { Completed, Aborted };
    // The files of devices, channels and model results: "Date" and "Time"
    // cells, 15 significant digits. The dashboard graph file: one "DateTime"
    // cell (date, a blank, time), 6 significant digits.
    enum class Style { Files, DashboardGraph };

    explicit ExportTextWriter(QIODevice *device, QLocale const &locale = QLocale::system(),
                              Style style = Style::Files);
    ~ExportTextWriter();

    // The column heading: the name, and " (" + unit + ")" when there is a unit.
    static QString columnName(QString const &name, QString const &unit);
    // True for one series, or when every series has the seconds of the next.
    static bool sharesTime(QList<ExportSeries> const &series);
    // The locale's short time format with seconds where it has none.
    static QString timeFormat(QLocale const &locale);

    // The header of the layout the series take; headings given replace the
    // series' own names (the unit part stays).
    void writeHeader(QList<ExportSeries> const &series, QStringList const &headings = QStringList());
    // The rows of that layout, with progress and Abort; progress may be null.
    Result writeRows(QList<ExportSeries> const &series, ExportProgress *progress);
    // Flushes what is written to the device: empty when all of it got there,
    // else the device's error text (a full disk shows only here or on close).
    QString finish();

    QString dateText(qint64 msecsSinceEpoch);
    QString timeText(qint64 msecsSinceEpoch);
    QString valueText(double value) const;

private:
    struct Local
    {
        qint64 julianDay;
        int secondOfDay;
    };
    Local local(qint64 msecsSinceEpoch);
    void dayText(qint64 julianDay);
    void writeStamp(qint64 msecsSinceEpoch);
    void endLine();

    QTextStream m_stream;
    QLocale m_locale;
    bool m_joinedStamp = false;
    int m_precision = 15;
    QString m_dateFormat;
    QString m_timeFormat;
    // Offset from UTC of the UTC day last asked about; unknown on a day with
    // a change of offset, where each stamp asks QDateTime.
    qint64 m_offsetDay = std::numeric_limits<qint64>::min();
    bool m_offsetKnown = false;
    qint64 m_offsetMSecs = 0;
    qint64 m_textDay = std::numeric_limits<qint64>::min();
    QString m_dateText;
    // Time texts of the seconds of a day, made when first needed.
    std::vector<QString> m_timeTexts;
};
