/*
 * Builds the dialog from its generated Ui class and compares it with tables of expected values.
 * The `_data` functions fill the tables. Their partner tests fetch one row, build a fresh Form,
 * find the widget by object name and compare its class, page, text or grid cell. The tests without
 * a table check start values, limits, trees, icons and translation in one pass. Page numbers in
 * the tables are positions in pageNames, which must keep the order of the stacked widget. No
 * widget is shared between rows; only the default locale, set once at the start, reaches across
 * tests.
 */
#include "markingtranslator.h"
#include "ui_devicetransformationdialog.h"

#include <QDialog>
#include <QGridLayout>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// The editor's form on its own: every widget the editor and its pages reach
// by name, with the class, the texts and the settings they rely on.
class TestDeviceTransformationForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before the first test. Widgets take the default locale when they are
    // built, so it has to be set by then: ranges() expects "0.0" with a point, and a machine set
    // to a comma locale would give "0,0".
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    // Qt Test pairs functions by name: pages_data() runs first, then pages() once for each row it
    // added. A renamed test must take its `_data` partner along, or it loses its rows.
    void pages_data();
    void pages();
    void widgets_data();
    void widgets();
    void texts_data();
    void texts();
    void translationContext();
    void initialState();
    void ranges();
    void trees();
    void icons();
    void integrateCells_data();
    void integrateCells();
    void render_data();
    void render();
};

namespace {

// One complete dialog per instance. Tests create it on the stack, so a value set for one row, such
// as the out-of-range numbers in ranges(), is gone before the next row starts.
struct Form
{
    // The dialog owns the widgets that setupUi() creates as its children, and ui only holds plain
    // pointers to them. Those pointers are valid just as long as the dialog lives, which is why
    // both sit in one struct.
    QDialog dialog;
    Ui::DeviceTransformationDialog ui;
    Form() { ui.setupUi(&dialog); }
    template<typename T = QWidget> T *find(QString const &name)
    {
        // Searches the whole tree below the dialog but not the dialog itself, and gives null when
        // the name is missing or the widget is not a T. With several matches it gives just one of
        // them, so uniqueness needs a findChildren() count, as in widgets() and texts().
        return dialog.findChild<T *>(name);
    }
};

// The constants from here to targetTip are texts that several rows expect, or that are too long to
// read inside a row. Comparison is character by character, so editing one of them changes the
// expectation of every row that uses it.
QString const channel = QStringLiteral("Channel:");
QString const twLabel = QStringLiteral("Time window over which averages of the data values are to be calculated");
QString const twSize = QStringLiteral("Size of the window over which the average of the data values is to be calculated");
QString const twUnit = QStringLiteral("Time unit of the window over which the average of the data values is to be calculated");
// Starts with a space because it is appended to a sentence: "Enable low flow detection." + lowFlow
// reads "Enable low flow detection. Low flow if dT < ...". Dropping the space would break the tool
// tip rows of page 2 that use it.
QString const lowFlow = QStringLiteral(" Low flow if dT < threshold AND Qf < percentage * Pin.");
QString const autodetect = QStringLiteral(
    "Autodetect the temperature and calibration coefficients based on the serial number of the Tendrix in "
    "the device name or serial number.");
// The tail of a label text. The rows put "Possible Tendrix" or "Possible TendrixDigital" in front,
// hence the leading space. The line break after the last entry belongs to the expected text too.
QString const errorValues = QStringLiteral(
    " calculation error values:\n-10 failed to autodetect sensor serial number\n-20 no sensor connected\n"
    "-30 bad temperature\n-40 not within calibration range (too small)\n-50 not within calibration range (too large)\n");
QString const sourceTip = QStringLiteral("Channel that will be used to check against the thresholds.");
QString const targetTip = QStringLiteral(
    "Data from the intervals that match the thresholds in the source channel will be removed from this channel.");

// The position in this list is the page index: "m_devudureWidget" is 2, "m_integrateWidget" 8,
// "m_tendrixDigitalWidget" 20. The page numbers written out in widgets_data() and texts_data()
// follow the same order, so inserting a page in the middle shifts those numbers as well.
QStringList const pageNames = {
    "m_averageWidget", "m_movingAverageWidget", "m_devudureWidget", "m_equationWidget", "m_sumWidget",
    "m_cumulateWidget", "m_minimumWidget", "m_maximumWidget", "m_integrateWidget", "m_removeWidget",
    "m_combineWidget", "m_hrmWidget", "m_diameterCorrectionWidget", "m_diameterStatisticsWidget",
    "m_filterWidget", "m_tendrixWidget", "m_timeShiftWidget", "m_diameterStatisticsPlusWidget",
    "m_pulseCompressionWidget", "m_pulseDecompressionWidget", "m_tendrixDigitalWidget"};

// The index of the page that holds the widget, -1 outside the pages.
int pageOf(Form &form, QWidget *widget)
{
    QStackedWidget *stack = form.ui.m_transformationStackedWidget;
    // Climbs from the widget until a parent is the stack; the widget reached there is the page.
    // The size spin box of the integrate page climbs to m_integrateWidget and gives 8, and a page
    // passed in gives its own index. The stack itself, the header and the dialog never meet that
    // condition, run out of parents and give -1.
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->parentWidget() == stack)
            return stack->indexOf(w);
    }
    return -1;
}

// Reads one text of a widget by a short key, so that a single table can cover texts stored in
// different ways. Besides real Qt property names it accepts two made-up forms, "headerN" for a
// tree column and "itemN" for a combo box entry. The widget must not be null.
QString textOf(QWidget *widget, QString const &property)
{
    if (property == "toolTip")
        return widget->toolTip();
    // The digits after the six letters of "header" are the column: "header2" gives mid(6) = "2"
    // and so column 2. This has to come before the general lookup below, which knows no property
    // of that name.
    if (property.startsWith("header")) {
        auto *tree = qobject_cast<QTreeWidget *>(widget);
        // On a widget of the wrong class the cast gives null. The bracketed answer then makes the
        // comparison fail with a readable message instead of crashing the run.
        return tree ? tree->headerItem()->text(property.mid(6).toInt()) : QString("(not a tree)");
    }
    if (property.startsWith("item")) {
        // Same scheme with the four letters of "item": "item1" asks for entry 1, the second one in
        // the list.
        auto *combo = qobject_cast<QComboBox *>(widget);
        return combo ? combo->itemText(property.mid(4).toInt()) : QString("(not a combo)");
    }
    // Handles the remaining keys, such as "text", "title", "suffix" and "windowTitle", through
    // Qt's property system, so no cast to the concrete class is needed.
    QVariant const value = widget->property(property.toLatin1().constData());
    // An unknown property gives an invalid QVariant, whose toString() is empty. Without this
    // answer, a row that expects "" would pass for a widget that has no such property at all.
    return value.isValid() ? value.toString() : QString("(no such property)");
}

} // namespace

void TestDeviceTransformationForm::pages_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    // The tag is just the index, so a single page can be run by number, for example pages:12.
    for (int i = 0; i < pageNames.size(); ++i)
        QTest::addRow("%d", i) << i << pageNames.at(i);
}

void TestDeviceTransformationForm::pages()
{
    // QFETCH finds the column by the variable's name and checks its type, so name and type here
    // must match the addColumn() calls in pages_data().
    QFETCH(int, index);
    QFETCH(QString, name);
    Form form;
    // Comparing names alone would miss an extra page at the end, since the rows only reach index
    // 20. Checking the count first also guarantees that widget(index) on the next line is not
    // null, because a failed QCOMPARE leaves the function.
    QCOMPARE(form.ui.m_transformationStackedWidget->count(), 21);
    QCOMPARE(form.ui.m_transformationStackedWidget->widget(index)->objectName(), name);
}

void TestDeviceTransformationForm::widgets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("page");
    // The widget's name doubles as the row tag, so a failure names the widget directly. Page -1 is
    // what pageOf() returns for a widget outside the stack.
    auto row = [](char const *name, char const *cls, int page) {
        QTest::newRow(name) << QString(name) << QString(cls) << page;
    };
    // Header and bottom.
    row("m_nameLineEdit", "QLineEdit", -1);
    row("m_startAtCheckBox", "QCheckBox", -1);
    row("m_startDateTimeEdit", "QDateTimeEdit", -1);
    row("m_startDateTimeLineEdit", "QLineEdit", -1);
    row("m_typeLineEdit", "QLineEdit", -1);
    row("m_stopAtCheckBox", "QCheckBox", -1);
    row("m_stopDateTimeEdit", "QDateTimeEdit", -1);
    row("m_stopDateTimeLineEdit", "QLineEdit", -1);
    row("m_unitLineEdit", "QLineEdit", -1);
    row("m_hiddenCheckBox", "QCheckBox", -1);
    row("m_minimumQueueIntervalLabel", "QLabel", -1);
    row("m_minimumQueueIntervalLineEdit", "QLineEdit", -1);
    row("m_minimumQueueIntervalUnitLabel", "QLabel", -1);
    // Names without the m_ prefix are listed as well where code reaches them: initialState() uses
    // `line` and `scrollAreaWidgetContents` as members of the Ui class.
    row("line", "QFrame", -1);
    row("m_transformationStackedWidget", "QStackedWidget", -1);
    row("m_descriptionScrollArea", "QScrollArea", -1);
    row("scrollAreaWidgetContents", "QWidget", -1);
    row("m_descriptionLabel", "QLabel", -1);
    row("m_okPushButton", "QPushButton", -1);
    row("m_cancelPushButton", "QPushButton", -1);
    // Time-window pages.
    char const *const prefixes[] = {"average", "movingAverage", nullptr, nullptr, "sum", "cumulate",
                                    "minimum", "maximum", "integrate"};
    // The position in prefixes is the page number. Entries 2 and 3 are null because the devudure
    // and equation pages have no time-window controls. The seven other pages give three rows each,
    // 21 in all.
    for (int page = 0; page <= 8; ++page) {
        if (!prefixes[page])
            continue;
        // std::pair stores the literals as plain char pointers, so all three pairs have the same
        // type although the strings differ in length. The loop over a braced list needs that
        // common type.
        for (auto [suffix, cls] : {std::pair{"ChannelComboBox", "QComboBox"},
                                   std::pair{"TimeWindowSizeSpinBox", "QSpinBox"},
                                   std::pair{"TimeWindowUnitComboBox", "QComboBox"}}) {
            // For page 8 and the second suffix this gives "m_integrateTimeWindowSizeSpinBox".
            // ranges() builds the same spin box names from its own prefix list, so a renamed
            // prefix has to be changed in both.
            QString const name = QString("m_%1%2").arg(prefixes[page], suffix);
            // The buffer from qPrintable() lives only until the end of this statement. That is
            // enough, because newRow() keeps its own copy of the tag.
            QTest::newRow(qPrintable(name)) << name << QString(cls) << page;
        }
    }
    row("m_integrateAllowNegativeContributionsCheckBox", "QCheckBox", 8);
    // Devudure.
    row("m_devudureAhChannelComboBox", "QComboBox", 2);
    row("m_devudureChChannelComboBox", "QComboBox", 2);
    row("m_devudureBhChannelComboBox", "QComboBox", 2);
    row("m_devudureVinChannelComboBox", "QComboBox", 2);
    row("m_devudureKstLineEdit", "QLineEdit", 2);
    row("m_devudureDstLineEdit", "QLineEdit", 2);
    row("m_devudureRLineEdit", "QLineEdit", 2);
    row("m_devudureDxLineEdit", "QLineEdit", 2);
    row("m_devudureAutomaticKshCheckBox", "QCheckBox", 2);
    row("m_devudureKshInitialLabel", "QLabel", 2);
    row("m_devudureKshInitialLineEdit", "QLineEdit", 2);
    row("m_devudureKshIntervalLabel", "QLabel", 2);
    row("m_devudureKshIntervalStartDoubleSpinBox", "QDoubleSpinBox", 2);
    row("m_devudureKshIntervalTillLabel", "QLabel", 2);
    row("m_devudureKshIntervalStopDoubleSpinBox", "QDoubleSpinBox", 2);
    row("m_devudureKshIntervalUnitLabel", "QLabel", 2);
    row("m_devudureDelayCalculationsCheckBox", "QCheckBox", 2);
    row("m_devudureEnsureMinimumFlowCheckBox", "QCheckBox", 2);
    row("m_devudureMinimumFlowPercentageLineEdit", "QLineEdit", 2);
    row("m_devudureMinimumFlowPercentageUnitLabel", "QLabel", 2);
    row("m_devudureLowFlowCheckCheckBox", "QCheckBox", 2);
    row("m_devudureLowFlowDtThresholdLabel", "QLabel", 2);
    row("m_devudureLowFlowDtThresholdLineEdit", "QLineEdit", 2);
    row("m_devudureLowFlowDtThresholdUnitLabel", "QLabel", 2);
    row("m_devudureLowFlowPinPercentageLabel", "QLabel", 2);
    row("m_devudureLowFlowPinPercentageLineEdit", "QLineEdit", 2);
    row("m_devudureLowFlowPinPercentageUnitLabel", "QLabel", 2);
    // Equation.
    row("m_equationChannelComboBox", "QComboBox", 3);
    row("m_equationEquationLineEdit", "QLineEdit", 3);
    row("m_equationFeedbackLabel", "QLabel", 3);
    row("m_equationErrorMessageLabel", "QLabel", 3);
    // Remove.
    row("m_removeChannelComboBox", "QComboBox", 9);
    row("m_removeTreeWidget", "QTreeWidget", 9);
    row("m_removeAddToolButton", "QToolButton", 9);
    row("m_removeRemoveToolButton", "QToolButton", 9);
    row("m_removeStartLabel", "QLabel", 9);
    row("m_removeStartDateTimeEdit", "QDateTimeEdit", 9);
    row("m_removeStopLabel", "QLabel", 9);
    row("m_removeStopDateTimeEdit", "QDateTimeEdit", 9);
    // Combine.
    row("m_combineChannelTreeWidget", "QTreeWidget", 10);
    row("m_combineAddToolButton", "QToolButton", 10);
    row("m_combineRemoveToolButton", "QToolButton", 10);
    row("m_combineMoveUpToolButton", "QToolButton", 10);
    row("m_combineMoveDownToolButton", "QToolButton", 10);
    row("m_combineChannelLabel", "QLabel", 10);
    row("m_combineChannelComboBox", "QComboBox", 10);
    // Hrm.
    row("m_hrmPulseTriggerChannelLabel", "QLabel", 11);
    row("m_hrmPulseTriggerChannelComboBox", "QComboBox", 11);
    row("m_hrmDownstreamChannelComboBox", "QComboBox", 11);
    row("m_hrmUpstreamChannelComboBox", "QComboBox", 11);
    row("m_hrmProbeSpacingLineEdit", "QLineEdit", 11);
    row("m_hrmWoundDiameterLineEdit", "QLineEdit", 11);
    row("m_hrmSapwoodFreshWeightLineEdit", "QLineEdit", 11);
    row("m_hrmSapwoodDryWeightLineEdit", "QLineEdit", 11);
    row("m_hrmSapwoodFreshVolumeLineEdit", "QLineEdit", 11);
    row("m_hrmUserDefinedThermalDiffusivityCheckBox", "QCheckBox", 11);
    row("m_hrmThermalDiffusivityLabel", "QLabel", 11);
    row("m_hrmThermalDiffusivityLineEdit", "QLineEdit", 11);
    row("m_hrmThermalDiffusivityUnitLabel", "QLabel", 11);
    row("m_hrmRatioPeriodStartLabel", "QLabel", 11);
    row("m_hrmRatioPeriodStartLineEdit", "QLineEdit", 11);
    row("m_hrmRatioPeriodStartUnitLabel", "QLabel", 11);
    row("m_hrmRatioPeriodDurationLabel", "QLabel", 11);
    row("m_hrmRatioPeriodDurationLineEdit", "QLineEdit", 11);
    row("m_hrmRatioPeriodDurationUnitLabel", "QLabel", 11);
    // DiameterCorrection.
    row("m_diameterCorrectionChannelComboBox", "QComboBox", 12);
    row("m_diameterCorrectionThresholdLineEdit", "QLineEdit", 12);
    row("m_diameterCorrectionThresholdUnitLabel", "QLabel", 12);
    // groupBox and groupBox_2 have no telling names, but they belong to the expected set like the
    // others: texts_data() looks up their titles under these names. Renaming them in the form
    // means changing both tables.
    row("groupBox", "QGroupBox", 12);
    row("m_diameterCorrectionForceTreeWidget", "QTreeWidget", 12);
    row("m_diameterCorrectionForceAddToolButton", "QToolButton", 12);
    row("m_diameterCorrectionForceRemoveToolButton", "QToolButton", 12);
    row("m_diameterCorrectionForceStartLabel", "QLabel", 12);
    row("m_diameterCorrectionForceStartDateTimeEdit", "QDateTimeEdit", 12);
    row("m_diameterCorrectionForceStopLabel", "QLabel", 12);
    row("m_diameterCorrectionForceStopDateTimeEdit", "QDateTimeEdit", 12);
    row("m_diameterCorrectionForceCorrectionLabel", "QLabel", 12);
    row("m_diameterCorrectionForceCorrectionLineEdit", "QLineEdit", 12);
    row("groupBox_2", "QGroupBox", 12);
    row("m_diameterCorrectionIgnoreTreeWidget", "QTreeWidget", 12);
    row("m_diameterCorrectionIgnoreAddToolButton", "QToolButton", 12);
    row("m_diameterCorrectionIgnoreRemoveToolButton", "QToolButton", 12);
    row("m_diameterCorrectionIgnoreStartLabel", "QLabel", 12);
    row("m_diameterCorrectionIgnoreStartDateTimeEdit", "QDateTimeEdit", 12);
    row("m_diameterCorrectionIgnoreStopLabel", "QLabel", 12);
    row("m_diameterCorrectionIgnoreStopDateTimeEdit", "QDateTimeEdit", 12);
    // The statistics pages.
    row("m_diameterStatisticsChannelComboBox", "QComboBox", 13);
    row("m_diameterStatisticsPlusChannelComboBox", "QComboBox", 17);
    // Filter.
    row("m_filterSourceChannelComboBox", "QComboBox", 14);
    row("m_filterTargetChannelComboBox", "QComboBox", 14);
    row("m_filterRemoveAboveCheckBox", "QCheckBox", 14);
    row("m_filterRemoveAboveLineEdit", "QLineEdit", 14);
    row("m_filterAndComboBox", "QComboBox", 14);
    row("m_filterRemoveBelowCheckBox", "QCheckBox", 14);
    row("m_filterRemoveBelowLineEdit", "QLineEdit", 14);
    // The two clip-sensor pages, one name scheme.
    for (auto [prefix, page] : {std::pair{"tendrix", 15}, std::pair{"tendrixDigital", 20}}) {
        // Eleven suffixes for two prefixes make 22 rows. "tendrixDigital" with
        // "CalibrationALineEdit", for example, becomes "m_tendrixDigitalCalibrationALineEdit" on
        // page 20. A field added to just one of the two pages needs a row of its own outside this
        // loop.
        for (auto [suffix, cls] : {std::pair{"ReadingChannelComboBox", "QComboBox"},
                                   std::pair{"TemperatureChannelComboBox", "QComboBox"},
                                   std::pair{"AutodetectCheckBox", "QCheckBox"},
                                   std::pair{"TemperatureGroupBox", "QGroupBox"},
                                   std::pair{"TemperatureALineEdit", "QLineEdit"},
                                   std::pair{"TemperatureBLineEdit", "QLineEdit"},
                                   std::pair{"TemperatureCLineEdit", "QLineEdit"},
                                   std::pair{"CalibrationGroupBox", "QGroupBox"},
                                   std::pair{"CalibrationALineEdit", "QLineEdit"},
                                   std::pair{"CalibrationBLineEdit", "QLineEdit"},
                                   std::pair{"CalibrationCLineEdit", "QLineEdit"}}) {
            QString const name = QString("m_%1%2").arg(prefix, suffix);
            QTest::newRow(qPrintable(name)) << name << QString(cls) << page;
        }
    }
    // TimeShift.
    row("m_timeShiftChannelComboBox", "QComboBox", 16);
    row("m_timeShiftSecondsToShiftSpinBox", "QSpinBox", 16);
    row("m_timeShiftInfoLabel", "QLabel", 16);
    // PulseCompression.
    row("m_pulseCompressionPulseTriggerChannelLabel", "QLabel", 18);
    row("m_pulseCompressionPulseTriggerChannelComboBox", "QComboBox", 18);
    row("m_pulseCompressionT1ChannelComboBox", "QComboBox", 18);
    row("m_pulseCompressionT2ChannelComboBox", "QComboBox", 18);
    row("m_pulseCompressionT3ChannelCheckBox", "QCheckBox", 18);
    row("m_pulseCompressionT3ChannelComboBox", "QComboBox", 18);
    row("m_pulseCompressionPulseModelIDLineEdit", "QLineEdit", 18);
    // A line edit in spite of the missing class suffix in its name. The same holds for
    // m_pulseDecompressionTargetDeviceID on page 19.
    row("m_pulseCompressionTargetDeviceID", "QLineEdit", 18);
    // PulseDecompression.
    row("m_pulseDecompressionPulseModelIDLineEdit", "QLineEdit", 19);
    row("m_pulseDecompressionNumTemperaturesLineEdit", "QLineEdit", 19);
    row("m_pulseDecompressionTargetDeviceID", "QLineEdit", 19);
    row("m_pulseDecompressionHeaterTimingLineEdit", "QLineEdit", 19);
    row("m_pulseDecompressionHeaterCurrentLineEdit", "QLineEdit", 19);
    row("m_pulseDecompressionHeaterVoltageLineEdit", "QLineEdit", 19);
    row("m_pulseDecompressionMeasurementTimingLineEdit", "QLineEdit", 19);
}

void TestDeviceTransformationForm::widgets()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(int, page);
    Form form;
    // Collects every match instead of taking the first, so that two widgets with one name fail
    // here. The search is limited to QWidget, so a layout or another plain object with the same
    // name does not count.
    QList<QWidget *> const found = form.dialog.findChildren<QWidget *>(name);
    // Must stay ahead of the next lines: it ends the test when the list is empty, and first() may
    // not be called on an empty list.
    QCOMPARE(found.size(), 1);
    // Compares the exact class name. A subclass would fail, even though it could be used through
    // the same pointer.
    QCOMPARE(QString(found.first()->metaObject()->className()), className);
    QCOMPARE(pageOf(form, found.first()), page);
}

void TestDeviceTransformationForm::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("page");
    // Numbers the rows. One widget can have several rows, so its name alone would not give
    // distinct tags; the first tag reads "1 DeviceTransformationDialog windowTitle". Inserting a
    // row shifts the numbers of those after it, which matters to anyone who runs a row by its tag.
    int n = 0;
    // The page comes first in the argument list for easy reading of the table, but it is streamed
    // last, because the values must follow the order of the addColumn() calls.
    auto row = [&n](int page, char const *name, char const *property, QString const &text) {
        QTest::addRow("%d %s %s", ++n, name, property) << QString(name) << QString(property) << text << page;
    };
    // Window and header.
    row(-1, "DeviceTransformationDialog", "windowTitle", "Device transformation");
    row(-1, "label_6", "text", "Name:");
    row(-1, "m_startAtCheckBox", "text", "Start at:");
    row(-1, "label_7", "text", "Type:");
    row(-1, "m_stopAtCheckBox", "text", "Stop at:");
    row(-1, "label_8", "text", "Unit:");
    row(-1, "m_hiddenCheckBox", "text", "Hidden");
    row(-1, "m_minimumQueueIntervalLabel", "toolTip", "Minimum interval between two calculations for this transformation");
    row(-1, "m_minimumQueueIntervalLabel", "text", "Minimum calculation interval:");
    row(-1, "m_minimumQueueIntervalLineEdit", "toolTip", "Minimum interval between two calculations for this transformation");
    row(-1, "m_minimumQueueIntervalUnitLabel", "toolTip", "Minimum interval between two calculations for this transformation");
    row(-1, "m_minimumQueueIntervalUnitLabel", "text", "s");
    row(-1, "m_descriptionLabel", "text", "TextLabel");
    row(-1, "m_okPushButton", "text", "Ok");
    row(-1, "m_cancelPushButton", "text", "Cancel");
    // Time-window pages.
    row(0, "label_2", "text", channel);
    // The time-window pages repeat the same captions and tips, and the rows take samples of them.
    // label_15 on page 0 is checked for tip and text, label_16 on page 1 only for its text. A
    // change to a caption that is not sampled therefore does not show up here.
    row(0, "label_15", "toolTip", twLabel);
    row(0, "label_15", "text", "Time window:");
    row(0, "m_averageTimeWindowSizeSpinBox", "toolTip", twSize);
    row(0, "m_averageTimeWindowUnitComboBox", "toolTip", twUnit);
    row(1, "label_9", "text", channel);
    row(1, "label_16", "text", "Time window:");
    row(1, "m_movingAverageTimeWindowSizeSpinBox", "toolTip", twSize);
    row(1, "m_movingAverageTimeWindowUnitComboBox", "toolTip", twUnit);
    row(4, "label_10", "text", channel);
    row(4, "label_17", "toolTip", twLabel);
    row(4, "m_sumTimeWindowSizeSpinBox", "toolTip", twSize);
    row(5, "label_11", "text", channel);
    row(5, "label_18", "text", "Time window:");
    row(5, "m_cumulateTimeWindowUnitComboBox", "toolTip", twUnit);
    row(6, "label_33", "text", channel);
    row(6, "label_32", "toolTip", twLabel);
    row(6, "m_minimumTimeWindowSizeSpinBox", "toolTip", twSize);
    row(7, "label_34", "text", channel);
    row(7, "label_35", "text", "Time window:");
    row(7, "m_maximumTimeWindowUnitComboBox", "toolTip", twUnit);
    row(8, "label_36", "text", channel);
    row(8, "label_37", "toolTip", twLabel);
    row(8, "m_integrateTimeWindowSizeSpinBox", "toolTip", twSize);
    row(8, "m_integrateAllowNegativeContributionsCheckBox", "toolTip", "Check this to allow negative contributions to the integral.");
    row(8, "m_integrateAllowNegativeContributionsCheckBox", "text", "Allow negative contributions to the integral");
    // Devudure.
    row(2, "label_13", "text", "Ah:");
    row(2, "label_12", "text", "Ch:");
    row(2, "label_14", "text", "Bh:");
    row(2, "label_19", "text", "Vin:");
    row(2, "label_20", "text", "Stem thermal conductivity (Kst):");
    row(2, "m_devudureKstLineEdit", "toolTip", "Woody stem: 0.42, herbaceous: 0.54, hollow: 0.28");
    row(2, "label", "text", "W.m^-1.K^-1");
    row(2, "label_22", "text", "Stem diameter (Dst):");
    row(2, "label_23", "text", "cm");
    row(2, "label_21", "text", "Heater resistance (R):");
    row(2, "label_3", "text", "Ohm");
    row(2, "label_24", "text", "Thermocouple spacing (dX):");
    row(2, "label_25", "text", "mm");
    row(2, "label_63", "toolTip", "Automatically determine the Ksh value each day from a specified time interval. ");
    row(2, "label_63", "text", "Automatic Ksh:");
    row(2, "m_devudureAutomaticKshCheckBox", "toolTip", "Automatically determine the minimum Ksh value from the search interval specified below.");
    // An empty expectation still checks something: the widget must have a text property and it
    // must be empty, since textOf() answers "(no such property)" otherwise.
    row(2, "m_devudureAutomaticKshCheckBox", "text", "");
    row(2, "m_devudureKshInitialLabel", "text", "Initial Ksh:");
    row(2, "m_devudureKshInitialLineEdit", "toolTip", "This Ksh will be used when automatic search is disabled or before the first search interval is encountered.");
    row(2, "label_28", "text", "W.mV^-1");
    row(2, "m_devudureKshIntervalLabel", "toolTip", "Start and stop of the minimum Ksh search interval.");
    row(2, "m_devudureKshIntervalLabel", "text", "Ksh interval start and stop:");
    row(2, "m_devudureKshIntervalStartDoubleSpinBox", "toolTip", "Should be between -24 and 24. For example: -4 is 20:00 the previous day.");
    row(2, "m_devudureKshIntervalTillLabel", "text", "till");
    row(2, "m_devudureKshIntervalStopDoubleSpinBox", "toolTip", "Should be between 0 and 24.");
    row(2, "m_devudureKshIntervalUnitLabel", "text", "h (in 24 period)");
    row(2, "label_74", "toolTip", "Delay the sap flow calculations for 1 hour when data gaps > 1 hour are detected.");
    row(2, "label_74", "text", "Delayed calculations:");
    row(2, "m_devudureDelayCalculationsCheckBox", "toolTip", "Delay the sap flow calculations for 1 hour when data gaps > 1 hour are detected.");
    row(2, "label_52", "toolTip", "Minimum flow expressed as a percentage of the maximum flow encountered so far");
    row(2, "label_52", "text", "Minimum flow:");
    row(2, "m_devudureEnsureMinimumFlowCheckBox", "toolTip", "Enable minimum flow calculation");
    row(2, "m_devudureMinimumFlowPercentageLineEdit", "toolTip", "Minimum flow expressed as a percentage of the maximum flow encountered so far");
    row(2, "m_devudureMinimumFlowPercentageUnitLabel", "text", "%");
    // A literal plus a QString gives a QString, so the shared explanation can be appended in
    // place. The caption, the check box and the threshold fields differ only in their first
    // sentence.
    row(2, "label_54", "toolTip", "Enable low flow detection." + lowFlow);
    row(2, "label_54", "text", "Low flow:");
    row(2, "m_devudureLowFlowCheckCheckBox", "toolTip", "Enable low flow detection." + lowFlow);
    row(2, "m_devudureLowFlowDtThresholdLabel", "toolTip", "dT threshold used for low flow detection." + lowFlow);
    row(2, "m_devudureLowFlowDtThresholdLabel", "text", "Low flow dT threshold:");
    row(2, "m_devudureLowFlowDtThresholdLineEdit", "toolTip", "dT threshold used for low flow detection." + lowFlow);
    row(2, "m_devudureLowFlowDtThresholdUnitLabel", "text", QString::fromUtf8("\u00b0C"));
    row(2, "m_devudureLowFlowPinPercentageLabel", "text", "Low flow Pin percentage:");
    row(2, "m_devudureLowFlowPinPercentageLineEdit", "toolTip", "Pin percentage used for low flow detection." + lowFlow);
    row(2, "m_devudureLowFlowPinPercentageUnitLabel", "toolTip", "Pin percentage used for low flow detection." + lowFlow);
    row(2, "m_devudureLowFlowPinPercentageUnitLabel", "text", "%");
    row(2, "label_26", "text", "");
    // Equation.
    row(3, "label_4", "text", channel);
    row(3, "label_5", "text", "Equation:");
    row(3, "m_equationErrorMessageLabel", "text", "Error message");
    // Remove.
    row(9, "label_38", "text", channel);
    // "header0" to "header2" are the keys that textOf() resolves to tree columns, not Qt
    // properties. trees() checks separately that this tree has exactly three columns.
    row(9, "m_removeTreeWidget", "header0", "Start");
    row(9, "m_removeTreeWidget", "header1", "Stop");
    row(9, "m_removeTreeWidget", "header2", "Date/time range");
    row(9, "m_removeAddToolButton", "text", "...");
    row(9, "m_removeRemoveToolButton", "text", "...");
    row(9, "m_removeStartLabel", "text", "Start:");
    row(9, "m_removeStopLabel", "text", "Stop:");
    // Combine.
    row(10, "m_combineChannelTreeWidget", "header0", "Name");
    row(10, "m_combineChannelTreeWidget", "header1", "Date/time range");
    row(10, "m_combineMoveUpToolButton", "text", "...");
    row(10, "m_combineMoveDownToolButton", "text", "...");
    row(10, "m_combineChannelLabel", "text", channel);
    // Hrm.
    row(11, "m_hrmPulseTriggerChannelLabel", "text", "Pulse trigger:");
    row(11, "label_41", "text", "Downstream:");
    row(11, "label_40", "text", "Upstream:");
    row(11, "label_43", "text", "Probe spacing:");
    row(11, "m_hrmProbeSpacingLineEdit", "toolTip", "Spacing between the needles. Typically 0.5 or 0.6 cm.");
    row(11, "label_42", "text", "cm");
    row(11, "label_44", "text", "Wound diameter:");
    row(11, "m_hrmWoundDiameterLineEdit", "toolTip", "Diameter of the wound around the needles. Default 0.18 cm, typical range: 0.17 - 0.30 cm.");
    row(11, "label_46", "text", "Sapwood fresh weight:");
    row(11, "label_47", "text", "g");
    row(11, "label_48", "text", "Sapwood dry weight:");
    row(11, "label_50", "text", "Sapwood fresh volume:");
    row(11, "label_55", "text", "cm^3");
    row(11, "label_56", "text", "User defined thermal diffusivity:");
    row(11, "m_hrmThermalDiffusivityLabel", "text", "Thermal diffusivity:");
    row(11, "m_hrmThermalDiffusivityUnitLabel", "text", "cm^2.s^-1");
    row(11, "m_hrmRatioPeriodStartLabel", "text", "Ratio period start:");
    row(11, "m_hrmRatioPeriodStartLineEdit", "toolTip", "Start (seconds after the pulse) of the temperature ratio calculation period.");
    row(11, "m_hrmRatioPeriodStartUnitLabel", "text", "s");
    row(11, "m_hrmRatioPeriodDurationLabel", "text", "Ratio period duration:");
    row(11, "m_hrmRatioPeriodDurationUnitLabel", "toolTip", "Duration (in seconds) of the temperature ratio calculation period.");
    row(11, "label_51", "text", "");
    // DiameterCorrection.
    row(12, "label_53", "text", channel);
    row(12, "label_58", "text", "Threshold:");
    row(12, "m_diameterCorrectionThresholdUnitLabel", "text", "s^-1");
    // Group boxes keep their caption in "title". Asking one for "text" would give "(no such
    // property)" and fail the row.
    row(12, "groupBox", "title", "Force correction intervals");
    row(12, "groupBox_2", "title", "Ignore intervals");
    row(12, "m_diameterCorrectionForceTreeWidget", "header0", "Start");
    row(12, "m_diameterCorrectionForceTreeWidget", "header1", "Stop");
    row(12, "m_diameterCorrectionForceTreeWidget", "header2", "Correction");
    row(12, "m_diameterCorrectionForceStartLabel", "text", "Start:");
    row(12, "m_diameterCorrectionForceStopLabel", "text", "Stop:");
    row(12, "m_diameterCorrectionForceCorrectionLabel", "text", "Correction:");
    row(12, "m_diameterCorrectionIgnoreTreeWidget", "header0", "Start");
    row(12, "m_diameterCorrectionIgnoreTreeWidget", "header1", "Stop");
    row(12, "m_diameterCorrectionIgnoreAddToolButton", "text", "...");
    row(12, "m_diameterCorrectionIgnoreStartLabel", "text", "Start:");
    row(12, "m_diameterCorrectionIgnoreStopLabel", "text", "Stop:");
    // The statistics pages.
    row(13, "label_57", "text", channel);
    row(17, "label_77", "text", channel);
    // Filter.
    row(14, "label_59", "toolTip", sourceTip);
    row(14, "label_59", "text", "Source channel:");
    row(14, "m_filterSourceChannelComboBox", "toolTip", sourceTip);
    row(14, "label_60", "text", "Target channel:");
    row(14, "m_filterTargetChannelComboBox", "toolTip", targetTip);
    row(14, "label_61", "toolTip", targetTip);
    row(14, "label_61", "text", "Remove above:");
    row(14, "m_filterRemoveAboveCheckBox", "toolTip", "Remove values above a certain threshold");
    row(14, "m_filterRemoveAboveLineEdit", "toolTip", "Threshold value above which values will be removed");
    // The only combo box entries that the form brings along. Their order matters as well as their
    // wording: initialState() expects index 0, so AND is the preset.
    row(14, "m_filterAndComboBox", "item0", "AND");
    row(14, "m_filterAndComboBox", "item1", "OR");
    row(14, "label_62", "text", "Remove below:");
    row(14, "m_filterRemoveBelowCheckBox", "toolTip", "Remove values below a certain threshold");
    row(14, "m_filterRemoveBelowLineEdit", "toolTip", "Threshold value below which values will be removed");
    // Analog clip sensor.
    row(15, "m_tendrixAutodetectCheckBox", "toolTip", autodetect);
    row(15, "label_97", "text", "Autodetect temperature and calibration coefficients.");
    row(15, "label_96", "text", "");
    // The space before the line break is part of the expected text. The digital page has the same
    // sentence without it, see label_1000, so the two rows cannot share a constant.
    row(15, "label_100", "text", "The name or the serial number of the device should contain a known \nTendrix serial number (e.g. Tendrix123).");
    row(15, "label_99", "text", "");
    row(15, "m_tendrixTemperatureGroupBox", "title", "Temperature correction coefficients");
    row(15, "m_tendrixCalibrationGroupBox", "title", "Calibration coefficients");
    row(15, "label_98", "text", "Possible Tendrix" + errorValues);
    row(15, "label_29", "text", "a:");
    // Checks that this field has no tool tip, as an unset one reads as an empty string.
    row(15, "m_tendrixTemperatureALineEdit", "toolTip", "");
    row(15, "label_71", "text", QString::fromUtf8("\u00b0C^-1.mV^-1"));
    row(15, "label_66", "text", QString::fromUtf8("\u00b0C^-1"));
    row(15, "label_69", "text", "c:");
    row(15, "label_68", "text", QString::fromUtf8("mV.\u00b0C^-1"));
    row(15, "label_64", "toolTip", sourceTip);
    row(15, "label_64", "text", "Reading channel:");
    row(15, "m_tendrixReadingChannelComboBox", "toolTip", "Channel for the raw Tendrix sensor readings.");
    row(15, "label_65", "text", "Temperature channel:");
    row(15, "m_tendrixTemperatureChannelComboBox", "toolTip", "Channel for the Tendrix temperature measurements.");
    row(15, "label_72", "text", QString::fromUtf8("\u00b5m.mV^-2"));
    row(15, "label_67", "text", QString::fromUtf8("\u00b5m.mV^-1"));
    row(15, "label_70", "text", "c:");
    row(15, "label_73", "text", QString::fromUtf8("\u00b5m"));
    // Time shift.
    row(16, "label_75", "toolTip", "Channel for which the timeline of the data will be shifted.");
    row(16, "label_75", "text", channel);
    row(16, "m_timeShiftChannelComboBox", "toolTip", "Channel for which the timeline of the data will be shifted.");
    row(16, "label_76", "text", "Seconds to shift:");
    row(16, "m_timeShiftSecondsToShiftSpinBox", "toolTip",
        "Number of seconds the data will be shifted.\nFor negative values, the data will be shifted towards the past.\n"
        "For positive values, the data will be shifted towards the future.");
    // The leading space keeps number and unit apart, as in "5 s". It belongs to the translated
    // string too, which is why translationContext() expects "< s>".
    row(16, "m_timeShiftSecondsToShiftSpinBox", "suffix", " s");
    row(16, "m_timeShiftInfoLabel", "text", "Time will be shifted by: ");
    // Pulse compression.
    row(18, "m_pulseCompressionPulseTriggerChannelLabel", "text", "Pulse trigger:");
    row(18, "label_78", "text", "T1:");
    row(18, "label_90", "text", "T2:");
    row(18, "label_91", "text", "T3:");
    row(18, "label_93", "text", "Pulse model model ID:");
    row(18, "m_pulseCompressionPulseModelIDLineEdit", "toolTip", "ID of the pulse model to be used for compression.");
    row(18, "label_95", "text", "Target device ID:");
    row(18, "m_pulseCompressionTargetDeviceID", "toolTip", "ID of the device where the compressed data will be stored.");
    row(18, "label_92", "text", "Write access to the specific device is required.");
    row(18, "label_94", "text", "Caution: all data of this device will be overwritten.");
    row(18, "label_39", "text", "");
    // Pulse decompression.
    row(19, "label_79", "text", "Pulse model model ID (autodetected):");
    row(19, "m_pulseDecompressionPulseModelIDLineEdit", "toolTip",
        "The pulse model ID is automatically detected based on the device type channels of the device this "
        "transformation belongs to.\nIf no pulse model could be detected, check if the device type channels are correct.");
    row(19, "label_80", "text", "Number of temperatures (autodetected):");
    row(19, "m_pulseDecompressionNumTemperaturesLineEdit", "toolTip",
        "The number of temperatures are automatically detected from on the device type channels of the device this "
        "transformation belongs to.\nIf the number of temperatures could not be detected, check if the device type "
        "channels are correct.");
    row(19, "label_81", "text", "Target device ID:");
    row(19, "m_pulseDecompressionTargetDeviceID", "toolTip", "ID of the device where the decompressed data will be stored.");
    row(19, "label_82", "text", "Write access to the specific device is required.");
    row(19, "label_83", "text", "Caution: all data of this device will be overwritten.");
    row(19, "label_84", "text", "Heater timing:");
    // The pairs in this example add up to 2 + 10 + 588 = 600 seconds. The measurement example
    // further down covers the same span with 20 + 40 + 40 + 490 + 10 = 600, so changing one
    // example alone would leave them out of step.
    row(19, "m_pulseDecompressionHeaterTimingLineEdit", "toolTip",
        "Timing sequence of the generated heater data.\nComma separated pairs of time and on/off.\n"
        "E.g. 2,0,10,1,588,0 (2 seconds off, 10 seconds on, 588 seconds off)");
    row(19, "label_85", "text", "Heater current:");
    row(19, "m_pulseDecompressionHeaterCurrentLineEdit", "toolTip", "Current of the generated heater data.");
    row(19, "label_88", "text", "mA");
    row(19, "label_86", "text", "Heater voltage:");
    row(19, "m_pulseDecompressionHeaterVoltageLineEdit", "toolTip", "Voltage of the generated heater data.");
    row(19, "label_89", "text", "V");
    row(19, "label_87", "text", "Measurement timing:");
    row(19, "m_pulseDecompressionMeasurementTimingLineEdit", "toolTip",
        "Timing sequence of the generated temperature data.\nComma separated pairs of time and measurement frequency.\n"
        "E.g. 20,1,40,10,40,2,490,60,10,1 (measure 20 seconds every second, 40 seconds every 10 seconds,\n"
        "40 seconds every 2 seconds, 490 seconds every 60 seconds, 10 seconds every second)");
    // Digital clip sensor: its own names, and texts that differ from the analog page's.
    row(20, "m_tendrixDigitalAutodetectCheckBox", "toolTip", autodetect);
    // The plain labels of this page carry the name of their analog counterpart with a 0 added:
    // label_97 becomes label_970, label_100 becomes label_1000. The names must differ because
    // texts() accepts only one widget per name in the whole dialog.
    row(20, "label_970", "toolTip", autodetect);
    row(20, "label_970", "text", "Autodetect temperature and calibration coefficients.");
    row(20, "label_960", "text", "");
    row(20, "label_1000", "text", "The name or the serial number of the device should contain a known\nTendrix serial number (e.g. Tendrix123).");
    row(20, "label_990", "text", "");
    row(20, "m_tendrixDigitalTemperatureGroupBox", "title", "Temperature correction coefficients");
    row(20, "m_tendrixDigitalCalibrationGroupBox", "title", "Calibration coefficients");
    row(20, "label_980", "text", "Possible TendrixDigital" + errorValues);
    row(20, "label_290", "text", "a:");
    // The units are where the pages differ most: Gs stands here in the places where page 15 has
    // mV. A row copied over from the analog page needs its unit changed.
    row(20, "label_710", "text", QString::fromUtf8("\u00b0C^-1.Gs^-1"));
    row(20, "label_270", "text", "b:");
    row(20, "label_660", "text", QString::fromUtf8("\u00b0C^-1"));
    row(20, "label_680", "text", QString::fromUtf8("Gs.\u00b0C^-1"));
    row(20, "label_640", "text", "Reading channel:");
    row(20, "m_tendrixDigitalReadingChannelComboBox", "toolTip", "Channel for the raw TendrixDigital sensor readings.");
    row(20, "label_650", "toolTip", sourceTip);
    row(20, "m_tendrixDigitalTemperatureChannelComboBox", "toolTip", "Channel for the TendrixDigital temperature measurements.");
    row(20, "label_300", "text", "a:");
    row(20, "m_tendrixDigitalCalibrationALineEdit", "toolTip", "");
    row(20, "label_720", "text", QString::fromUtf8("\u00b5m.Gs^-2"));
    row(20, "label_310", "text", "b:");
    row(20, "label_670", "text", QString::fromUtf8("\u00b5m.Gs^-1"));
    row(20, "label_700", "text", "c:");
    row(20, "label_730", "text", QString::fromUtf8("\u00b5m"));
}

void TestDeviceTransformationForm::texts()
{
    QFETCH(QString, name);
    QFETCH(QString, property);
    QFETCH(QString, text);
    QFETCH(int, page);
    Form form;
    // A search for children never returns the dialog itself, so its own name is handled
    // separately. That is needed for the windowTitle row.
    QWidget *widget = name == form.dialog.objectName() ? &form.dialog : form.find(name);
    // Stops the test when the name is unknown; textOf() below uses the pointer without a check.
    QVERIFY2(widget, qPrintable(name));
    // The dialog's name must not appear again among its children, so 0 matches are expected for it
    // and exactly 1 for any other widget.
    QCOMPARE(form.dialog.findChildren<QWidget *>(name).size(), widget == &form.dialog ? 0 : 1);
    QCOMPARE(textOf(widget, property), text);
    if (widget != &form.dialog)
        QCOMPARE(pageOf(form, widget), page);
    // Setting the texts again leaves them the same.
    form.ui.retranslateUi(&form.dialog);
    // Catches a text that setupUi() leaves in one state and retranslateUi() sets to another, and
    // also one that would be added twice, such as a suffix or a combo box entry.
    QCOMPARE(textOf(widget, property), text);
}

void TestDeviceTransformationForm::translationContext()
{
    Form form;
    // The translator is given the context name the form's strings are looked up under. As the
    // comparisons below show, a string found there comes back in angle brackets, so a text without
    // brackets was looked up under another context or not translated at all.
    MarkingTranslator translator("DeviceTransformationDialog");
    QCoreApplication::installTranslator(&translator);
    // Installing a translator does not change texts that are already set, and a plain QDialog does
    // not renew them by itself, so this call has to come while the translator is installed.
    form.ui.retranslateUi(&form.dialog);
    // Removed before the first comparison, because a failed QCOMPARE returns at once and would
    // skip anything after it. The marked texts stay in the widgets, so they can still be compared.
    QCoreApplication::removeTranslator(&translator);
    // One sample for each way a text is stored: window title, button text, combo box entry, spin
    // box suffix and tree header.
    QCOMPARE(form.dialog.windowTitle(), QStringLiteral("<Device transformation>"));
    QCOMPARE(form.ui.m_okPushButton->text(), QStringLiteral("<Ok>"));
    QCOMPARE(form.ui.m_filterAndComboBox->itemText(1), QStringLiteral("<OR>"));
    QCOMPARE(form.ui.m_timeShiftSecondsToShiftSpinBox->suffix(), QStringLiteral("< s>"));
    QCOMPARE(form.ui.m_diameterCorrectionForceTreeWidget->headerItem()->text(2), QStringLiteral("<Correction>"));
}

void TestDeviceTransformationForm::initialState()
{
    Form form;
    QCOMPARE(form.dialog.objectName(), QStringLiteral("DeviceTransformationDialog"));
    // The dialog is not shown in this test, so this is the size set by the form and not one
    // adjusted by a window system.
    QCOMPARE(form.dialog.size(), QSize(504, 940));
    // Index 15 is m_tendrixWidget, the page the form opens with until something selects another
    // one.
    QCOMPARE(form.ui.m_transformationStackedWidget->currentIndex(), 15);

    // Names are gathered over the whole loop and compared afterwards, so a failure shows the
    // difference between complete lists. The QVERIFY2 checks inside the loop, in contrast, stop at
    // the first widget that breaks them and name it.
    QStringList disabled;
    QStringList readOnly;
    QStringList hidden;
    QStringList filledCombos;
    for (QWidget *widget : form.dialog.findChildren<QWidget *>()) {
        // isEnabledTo() also counts a disabled parent below the dialog, so disabling a whole group
        // would bring its children into the list. Names beginning with "qt_" belong to helper
        // widgets that Qt creates inside its own controls.
        if (!widget->isEnabledTo(&form.dialog) && !widget->objectName().startsWith("qt_"))
            disabled.append(widget->objectName());
        // The spin boxes' own line edits hold their values.
        if (auto *edit = qobject_cast<QLineEdit *>(widget); edit && !edit->objectName().startsWith("qt_")) {
            if (edit->isReadOnly())
                readOnly.append(edit->objectName());
            QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
            // No input limits come from the form: there is no validator, and 32767 is the default
            // length of a QLineEdit. Code that reads these fields cannot count on the text being a
            // number.
            QVERIFY2(!edit->validator(), qPrintable(edit->objectName()));
            QCOMPARE(edit->maxLength(), 32767);
        }
        if (auto *box = qobject_cast<QCheckBox *>(widget))
            QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
        // Channel and unit boxes start empty; only the AND/OR box has entries of its own. Entries
        // added in the form would end up in front of whatever is appended later.
        if (auto *combo = qobject_cast<QComboBox *>(widget); combo && combo->count() > 0)
            filledCombos.append(combo->objectName());
        if (auto *label = qobject_cast<QLabel *>(widget); label && label != form.ui.m_descriptionLabel)
            QVERIFY2(!label->wordWrap(), qPrintable(label->objectName()));
        // isVisible() would be false for all widgets here, since the dialog is not shown, so
        // isHidden() is used to find those hidden themselves. The pages are left out because the
        // stack hides all but the current one.
        if (widget->objectName().startsWith("m_") && widget->isHidden()
            && widget->parentWidget() != form.ui.m_transformationStackedWidget)
            hidden.append(widget->objectName());
    }
    // The search returns widgets in tree order. Sorting makes the result independent of where they
    // sit in the form, so the expected lists below must be in alphabetical order.
    disabled.sort();
    readOnly.sort();
    QCOMPARE(disabled, (QStringList{"m_pulseDecompressionNumTemperaturesLineEdit",
                                    "m_pulseDecompressionPulseModelIDLineEdit", "m_startDateTimeLineEdit",
                                    "m_stopDateTimeLineEdit", "m_timeShiftInfoLabel"}));
    QCOMPARE(readOnly, (QStringList{"m_typeLineEdit", "m_unitLineEdit"}));
    QCOMPARE(filledCombos, QStringList{"m_filterAndComboBox"});
    QCOMPARE(form.ui.m_filterAndComboBox->count(), 2);
    QCOMPARE(form.ui.m_filterAndComboBox->currentIndex(), 0);
    QVERIFY(form.ui.m_descriptionLabel->wordWrap());
    QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(' ')));

    // Push buttons in a dialog are auto-default unless this is switched off. With it on, pressing
    // Enter in a line edit could trigger Ok or Cancel.
    QVERIFY(!form.ui.m_okPushButton->autoDefault());
    QVERIFY(!form.ui.m_cancelPushButton->autoDefault());
    // With this setting the scroll area fits its content to the available width, which gives the
    // word-wrapped description label a width to wrap at.
    QVERIFY(form.ui.m_descriptionScrollArea->widgetResizable());
    QCOMPARE(form.ui.m_descriptionScrollArea->frameShape(), QFrame::NoFrame);
    QCOMPARE(form.ui.m_descriptionScrollArea->widget(), form.ui.scrollAreaWidgetContents);
    QCOMPARE(form.ui.m_descriptionLabel->parentWidget(), form.ui.scrollAreaWidgetContents);
    QCOMPARE(form.ui.line->frameShape(), QFrame::HLine);
    QCOMPARE(form.ui.line->frameShadow(), QFrame::Sunken);
    QVERIFY(form.ui.m_tendrixTemperatureGroupBox->isFlat());
    QVERIFY(form.ui.m_tendrixDigitalCalibrationGroupBox->isFlat());
    // Equal minimum and maximum widths fix the size: 20 pixels for this check box, and 45 for
    // label_6 below.
    QCOMPARE(form.ui.m_devudureEnsureMinimumFlowCheckBox->minimumWidth(), 20);
    QCOMPARE(form.ui.m_devudureEnsureMinimumFlowCheckBox->maximumWidth(), 20);
    QCOMPARE(form.ui.label_6->minimumWidth(), 45);
    QCOMPARE(form.ui.label_6->maximumWidth(), 45);
    // alignment() combines horizontal and vertical flags, so the bit is tested on its own.
    // Comparing the whole value would also tie down the other direction.
    QVERIFY(form.ui.label_6->alignment() & Qt::AlignRight);
    QVERIFY(form.ui.m_minimumQueueIntervalLabel->alignment() & Qt::AlignRight);
    QVERIFY(form.ui.m_devudureLowFlowPinPercentageLabel->alignment() & Qt::AlignRight);
    QVERIFY(form.ui.m_diameterCorrectionForceCorrectionLabel->alignment() & Qt::AlignBottom);
    QCOMPARE(form.ui.gridLayout_8->sizeConstraint(), QLayout::SetFixedSize);
    QVERIFY(!form.ui.m_startDateTimeEdit->calendarPopup());
    // Compares with a newly built editor rather than a written-out date, so the check says that
    // the form leaves Qt's default value in place.
    QCOMPARE(form.ui.m_startDateTimeEdit->dateTime(), QDateTimeEdit().dateTime());
}

void TestDeviceTransformationForm::ranges()
{
    Form form;
    for (char const *prefix : {"average", "movingAverage", "sum", "cumulate", "minimum", "maximum", "integrate"}) {
        auto *spin = form.find<QSpinBox>(QString("m_%1TimeWindowSizeSpinBox").arg(prefix));
        QVERIFY(spin);
        QCOMPARE(spin->value(), 1);
        // setValue() moves a number outside the range to the nearest limit. 0 ends as 1 and 10000
        // as 9999, which proves the range 1 to 9999 by behaviour. A window size of zero therefore
        // cannot be entered.
        spin->setValue(0);
        QCOMPARE(spin->value(), 1);
        spin->setValue(10000);
        QCOMPARE(spin->value(), 9999);
    }

    QDoubleSpinBox *start = form.ui.m_devudureKshIntervalStartDoubleSpinBox;
    QDoubleSpinBox *stop = form.ui.m_devudureKshIntervalStopDoubleSpinBox;
    for (QDoubleSpinBox *spin : {start, stop}) {
        QCOMPARE(spin->decimals(), 1);
        QCOMPARE(spin->singleStep(), 0.1);
        // QCOMPARE allows a small relative difference between doubles, enough for values like
        // 23.9. Against 0.0 that tolerance shrinks to nothing, so this and the lower limit of stop
        // must be exactly zero.
        QCOMPARE(spin->value(), 0.0);
        QCOMPARE(spin->maximum(), 23.9);
        // Shows that the one decimal is kept for whole numbers. The point depends on the C locale
        // set in initTestCase().
        QCOMPARE(spin->textFromValue(spin->value()), QStringLiteral("0.0"));
    }
    // The two boxes differ only at the lower end. Start may go down to -23.9, so -24.0 comes back
    // as -23.9, while stop ends at 0 and turns -0.1 into 0.0. Both stop at 23.9.
    start->setValue(-23.9);
    QCOMPARE(start->value(), -23.9);
    start->setValue(-24.0);
    QCOMPARE(start->value(), -23.9);
    stop->setValue(-0.1);
    QCOMPARE(stop->value(), 0.0);
    stop->setValue(24.0);
    QCOMPARE(stop->value(), 23.9);

    QSpinBox *shift = form.ui.m_timeShiftSecondsToShiftSpinBox;
    QCOMPARE(shift->value(), 0);
    // One above the smallest 32-bit value, which makes the range symmetric: any shift in it can be
    // negated without overflow.
    QCOMPARE(shift->minimum(), -2147483647);
    QCOMPARE(shift->maximum(), 2147483647);

    // StrongFocus accepts Tab and mouse clicks but not the wheel, so scrolling over one of these
    // editors does not move the focus into it.
    for (QDateTimeEdit *edit : {form.ui.m_removeStartDateTimeEdit, form.ui.m_removeStopDateTimeEdit,
                                form.ui.m_diameterCorrectionForceStartDateTimeEdit,
                                form.ui.m_diameterCorrectionForceStopDateTimeEdit,
                                form.ui.m_diameterCorrectionIgnoreStartDateTimeEdit,
                                form.ui.m_diameterCorrectionIgnoreStopDateTimeEdit})
        QCOMPARE(edit->focusPolicy(), Qt::StrongFocus);
}

void TestDeviceTransformationForm::trees()
{
    Form form;
    struct Tree
    {
        QTreeWidget *tree;
        int columns;
        // False means that the setting is not checked for this tree, not that it must be off.
        bool stretches;
    };
    for (Tree const &t : {Tree{form.ui.m_removeTreeWidget, 3, true}, Tree{form.ui.m_combineChannelTreeWidget, 2, false},
                          Tree{form.ui.m_diameterCorrectionForceTreeWidget, 3, true},
                          Tree{form.ui.m_diameterCorrectionIgnoreTreeWidget, 2, true}}) {
        QCOMPARE(t.tree->columnCount(), t.columns);
        // These trees serve as flat lists: no expand marks at the top level and no rows that open.
        QVERIFY(!t.tree->rootIsDecorated());
        QVERIFY(!t.tree->itemsExpandable());
        // The form must not bring sample rows along, as they would look like real intervals or
        // channels.
        QCOMPARE(t.tree->topLevelItemCount(), 0);
        if (t.stretches)
            QVERIFY(t.tree->header()->stretchLastSection());
    }
}

void TestDeviceTransformationForm::icons()
{
    Form form;
    // The pattern keeps to the form's own buttons and leaves out tool buttons that Qt may create
    // inside other widgets. The ten are two for remove, four for combine and two each for the
    // force and ignore intervals.
    QList<QToolButton *> const buttons = form.dialog.findChildren<QToolButton *>(QRegularExpression("^m_"));
    QCOMPARE(buttons.size(), 10);
    for (QToolButton *button : buttons) {
        QVERIFY2(!button->icon().isNull(), qPrintable(button->objectName()));
        // The "..." text is expected on each button even though an icon is set, so the text alone
        // cannot tell the buttons apart; the icon has to.
        QCOMPARE(button->text(), QStringLiteral("..."));
    }
    // Buttons meant to show one picture show the same one.
    auto image = [](QToolButton *button) { return button->icon().pixmap(32, 32).toImage(); };
    // Icons and pixmaps have no comparison by content, so both are rendered at up to 32 by 32
    // pixels and compared as images, pixel by pixel. Equal pictures pass even if they come from
    // different files.
    QCOMPARE(image(form.ui.m_removeAddToolButton), image(form.ui.m_combineAddToolButton));
    QCOMPARE(image(form.ui.m_removeRemoveToolButton), image(form.ui.m_diameterCorrectionIgnoreRemoveToolButton));
    // Two empty images count as equal, so these checks also fail when both pictures of a pair come
    // out blank, which the equality checks above would let through.
    QVERIFY(image(form.ui.m_combineMoveUpToolButton) != image(form.ui.m_combineMoveDownToolButton));
    QVERIFY(image(form.ui.m_combineAddToolButton) != image(form.ui.m_combineRemoveToolButton));
    // The argument picks the overload that returns the pixmap itself instead of a pointer. A label
    // without a picture then gives a null pixmap that can be tested directly.
    QVERIFY(!form.ui.m_equationFeedbackLabel->pixmap(Qt::ReturnByValue).isNull());
}

void TestDeviceTransformationForm::integrateCells_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("columnSpan");
    // The values are row, column and column span. Row 1 holds caption, size and unit in columns 0,
    // 1 and 2, and the check box sits in row 2 under the size, one column wide.
    QTest::newRow("channel caption") << "label_36" << 0 << 0 << 1;
    QTest::newRow("time window caption") << "label_37" << 1 << 0 << 1;
    QTest::newRow("window size") << "m_integrateTimeWindowSizeSpinBox" << 1 << 1 << 1;
    QTest::newRow("window unit") << "m_integrateTimeWindowUnitComboBox" << 1 << 2 << 1;
    QTest::newRow("negative contributions") << "m_integrateAllowNegativeContributionsCheckBox" << 2 << 1 << 1;
}

void TestDeviceTransformationForm::integrateCells()
{
    QFETCH(QString, name);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, columnSpan);
    Form form;
    // The layout is found by its object name, so renaming or renumbering the layouts in the form
    // breaks this test even if nothing moves on screen.
    auto *grid = form.dialog.findChild<QGridLayout *>(QStringLiteral("gridLayout_11"));
    QVERIFY(grid);
    QWidget *widget = form.dialog.findChild<QWidget *>(name);
    QVERIFY(widget);
    const int index = grid->indexOf(widget);
    // indexOf() gives -1 for a widget that is not placed directly in this grid, for example one
    // moved into a nested layout. getItemPosition() below needs a valid index.
    QVERIFY2(index >= 0, qPrintable(name));
    // The start values match no expected cell, so a position that was never filled in cannot pass
    // for a correct one.
    int r = -1, c = -1, rows = 0, columns = 0;
    grid->getItemPosition(index, &r, &c, &rows, &columns);
    QCOMPARE(r, row);
    QCOMPARE(c, column);
    QCOMPARE(rows, 1);
    QCOMPARE(columns, columnSpan);
}

void TestDeviceTransformationForm::render_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < pageNames.size(); ++i)
        QTest::addRow("%d", i) << i;
}

void TestDeviceTransformationForm::render()
{
    QFETCH(int, index);
    Form form;
    // The page is chosen before the dialog is shown, so the picture is taken of this page and not
    // of the one the form opens with.
    form.ui.m_transformationStackedWidget->setCurrentIndex(index);
    form.dialog.show();
    // Waits until the window system has put the window on screen, and fails the row if that does
    // not happen within the time limit. This test therefore needs a platform that can show
    // windows, if only an offscreen one.
    QVERIFY(QTest::qWaitForWindowExposed(&form.dialog));
    // Set this variable to keep the pictures. Otherwise they go to the temporary folder below,
    // which is deleted with its contents when the function returns.
    QString folder = qEnvironmentVariable("QUORVANE_TEST_OUTPUT");
    QTemporaryDir fallback;
    if (folder.isEmpty())
        folder = fallback.path();
    // Creates missing parent folders too and does no harm if the folder exists. Its result is not
    // checked here, but a folder that could not be made shows up as a failed save() below.
    QDir().mkpath(folder);
    // Passes when the picture can be written; its content is for a person to look at and is not
    // compared. The index is padded to two digits so that files sort in page order: page 2 becomes
    // devicetransformationform_02_m_devudureWidget.png.
    QVERIFY(form.dialog.grab().save(
        folder + QStringLiteral("/devicetransformationform_%1_%2.png").arg(index, 2, 10, QChar('0')).arg(pageNames.at(index))));
}

// Supplies main() with the application object that widgets need, then runs the private slots of
// the class. The include below brings in the moc output, which is needed here because a class with
// Q_OBJECT is defined in a .cpp file and not in a header.
QTEST_MAIN(TestDeviceTransformationForm)
#include "test_devicetransformationform.moc"
