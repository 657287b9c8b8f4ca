/*
 * Drives the transformation editor through its named widgets and checks the working copy behind
 * it. A test fills a fixture, sets stored values on a copy, opens the editor, and then compares
 * both what is shown and what the opening wrote; after that it edits widgets and compares the copy
 * again. Input lists are addressed by position, so the order in which a fixture adds channels and
 * transformations decides what an index means. Dialogs that the editor opens itself are answered
 * by a script, which has to be given its answer before the click that opens them. Apart from the
 * rendering test, the editor is never shown, so visibility is checked with isHidden.
 */
#include "editorfixture.h"

#include "datetimerangewidget.h"
#include "devicetransformationcombine.h"
#include "devicetransformationdevudure.h"
#include "devicetransformationdiametercorrection.h"
#include "devicetransformationequation.h"
#include "devicetransformationfilter.h"
#include "devicetransformationhrm.h"
#include "devicetransformationpulse.h"
#include "devicetransformationremove.h"
#include "devicetransformationtendrix.h"
#include "devicetransformationtimewindow.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QtTest>

using Outputs = QList<QPair<QString, QString>>;

// The editor's pages against small store fixtures: what each opening shows
// and writes, and what each edit writes into the working copy.
class TestDeviceTransformationDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Numbers and dates are compared as text, so the locale has to be fixed. The time zone
        // matters because the helper at() builds local times. Test mode moves the standard paths
        // away from the user's own settings.
        QLocale::setDefault(QLocale::c());
        qputenv("TZ", "UTC");
        QStandardPaths::setTestModeEnabled(true);
    }
    void candidates_data();
    void candidates();
    void combinedMemberOfSharedType();
    void header_data();
    void header();
    void numberFieldMarksText();
    void singleInputOpening_data();
    void singleInputOpening();
    void kindOutsideTable();
    void timeWindowUnits_data();
    void timeWindowUnits();
    void timeWindowSizeKeptAboveRange();
    void integrateUnit_data();
    void integrateUnit();
    void devudurePickAndFilter();
    void devudureRulesAndNumbers();
    void removeIntervals();
    void combineList();
    void combineMissingInput();
    void storeChangesDuringRun();
    void hrmPulseModel();
    void hrmRawTemperatures();
    void pulseDecompressionDetection_data();
    void pulseDecompressionDetection();
    void pulseCompression();
    void clipSensorFilters_data();
    void clipSensorFilters();
    void timeShiftSentence_data();
    void timeShiftSentence();
    void timeShiftOpenedAtZero();
    void filterPage();
    void diameterUnits_data();
    void diameterUnits();
    void diameterCorrectionIntervals();
    void forcedIntervalCorrectionIsANumber_data();
    void forcedIntervalCorrectionIsANumber();
    void render_data();
    void render();
};

namespace {

// Device 1 of type 10 with three raw channels; earlier transformations of
// device 1 with SortOrders 1, 5, 5 and 50.
void ordinaryDevice(EditorFixture &f)
{
    // Tests pick from the resulting list by position: 0 Diameter, 1 Count, 2 Supply, 3 Mean, 4
    // Total, 5 and 6 the two Stats outputs. Adding a channel here shifts the later positions.
    f.addDeviceType(10);
    f.addDevice(1, 10);
    f.addChannel(101, 10, QStringLiteral("Diameter"), QStringLiteral("µm"));
    f.addChannel(102, 10, QStringLiteral("Count"), QString());
    f.addChannel(103, 10, QStringLiteral("Supply"), QStringLiteral("mV"));
    f.addStored(0, 201, 1, 1, QStringLiteral("Daily"), {{QStringLiteral("Mean"), QStringLiteral("µm")}});
    // Two outputs, so the labels carry the transformation's name as well, as in "Stats - Min
    // (µm)". The transformations with one output are listed under the output's name alone, as in
    // "Mean (µm)".
    f.addStored(13, 202, 1, 5, QStringLiteral("Stats"),
                {{QStringLiteral("Min"), QStringLiteral("µm")}, {QStringLiteral("Max"), QStringLiteral("µm")}});
    // Shares SortOrder 5 with 202 but is added later, which is why "Total (-)" comes before the
    // Stats labels. Its empty unit is shown as "-".
    f.addStored(4, 203, 1, 5, QStringLiteral("Sum"), {{QStringLiteral("Total"), QString()}});
    f.addStored(4, 204, 1, 50, QStringLiteral("Later"), {{QStringLiteral("Late"), QStringLiteral("mm")}});
}

} // namespace

void TestDeviceTransformationDialog::candidates_data()
{
    // Selects the store that the test builds: 0 is the ordinary device, 1 adds a combined device
    // on top of it, 2 leaves the copy with a device id that the store does not have.
    QTest::addColumn<int>("setup");
    QTest::addColumn<int>("sortOrder");
    QTest::addColumn<QStringList>("labels");

    // Equal SortOrders are both offered; later ones stop the walk; among
    // equal ones the later collection item comes first.
    QTest::newRow("ordinary, after SortOrder 5")
        << 0 << 5
        << QStringList{"Diameter (µm)", "Count (-)", "Supply (mV)", "Mean (µm)", "Total (-)", "Stats - Min (µm)",
                       "Stats - Max (µm)"};
    // The lowest stored SortOrder is 1, which is above 0, so only the raw channels remain.
    QTest::newRow("ordinary, before all") << 0 << 0 << QStringList{"Diameter (µm)", "Count (-)", "Supply (mV)"};
    QTest::newRow("ordinary, after all")
        << 0 << 99
        << QStringList{"Diameter (µm)", "Count (-)", "Supply (mV)", "Mean (µm)", "Total (-)", "Stats - Min (µm)",
                       "Stats - Max (µm)", "Late (mm)"};
    // Combined device 2: its own names, members found by id, missing ones
    // dropped; raw members first, then member outputs, then its own outputs.
    QTest::newRow("combined")
        << 1 << 5 << QStringList{"Stem (µm)", "Power (mV)", "Member mean (µm)", "Own (°C)"};
    // Without a device there is nothing to gather from: the combo box is empty and the editor
    // still opens.
    QTest::newRow("no device") << 2 << 5 << QStringList{};
}

void TestDeviceTransformationDialog::candidates()
{
    QFETCH(int, setup);
    QFETCH(int, sortOrder);
    QFETCH(QStringList, labels);
    EditorFixture f;
    // The catalogue goes in before the editor opens, as the header reads the kind's name,
    // description and number of outputs from it.
    f.addAllKinds();
    ordinaryDevice(f);
    int device = 1;
    if (setup == 1) {
        // The combined device has no device type of its own, hence -1; what it offers comes from
        // its member entries and from its own stored transformations.
        f.addDevice(2, -1, 1);
        f.addCombined(1, 2, QStringLiteral("Stem"), 0, 1, 101);
        // Added between two raw members on purpose: the expected list puts it behind "Power", so
        // the order is by sort of member first and by entry second.
        f.addCombined(2, 2, QStringLiteral("Member mean"), 1, 1, -1, 201, 0);
        f.addCombined(3, 2, QStringLiteral("Power"), 0, 1, 103);
        // The next three entries each break one link: device 77 is not in the store, channel 999
        // does not exist, and transformation 201 has output 0 but no output 5. None of them may
        // leave a label.
        f.addCombined(4, 2, QStringLiteral("Gone device"), 0, 77, 101);
        f.addCombined(5, 2, QStringLiteral("Gone channel"), 0, 1, 999);
        f.addCombined(6, 2, QStringLiteral("Gone output"), 1, 1, -1, 201, 5);
        f.addStored(0, 301, 2, 1, QStringLiteral("Own"), {{QStringLiteral("Own"), QStringLiteral("°C")}});
        device = 2;
    } else if (setup == 2) {
        device = 42;
    }
    // Only the copy's device and SortOrder vary here. Kind 0 serves because its combo box takes
    // inputs of any unit, so nothing is filtered out of the list.
    auto *copy = f.copy(0, device, 1, 1000, sortOrder);
    auto editor = f.editor(copy);
    QCOMPARE(EditorFixture::items(f.widget<QComboBox>(editor.get(), "m_averageChannelComboBox")), labels);
}

void TestDeviceTransformationDialog::combinedMemberOfSharedType()
{
    // Two members of one device type: the stored member stays chosen.
    EditorFixture f;
    f.addAllKinds();
    f.addDeviceType(10);
    f.addDevice(1, 10);
    f.addDevice(3, 10);
    f.addChannel(101, 10, QStringLiteral("Diameter"), QStringLiteral("µm"));
    f.addDevice(2, -1, 1);
    f.addCombined(1, 2, QStringLiteral("Left"), 0, 1, 101);
    f.addCombined(2, 2, QStringLiteral("Right"), 0, 3, 101);
    auto *copy = f.copy<DeviceTransformationSingleChannel>(16, 2);
    // Channel 101 belongs to the device type and so to both members; the device id alone tells
    // them apart. A search by channel id only would stop at "Left" and turn the stored device 3
    // into 1.
    copy->ChannelDeviceId = 3;
    copy->ChannelType = 0;
    copy->ChannelDeviceChannelId = 101;
    auto editor = f.editor(copy);
    QCOMPARE(f.widget<QComboBox>(editor.get(), "m_timeShiftChannelComboBox")->currentText(), QStringLiteral("Right (µm)"));
    QCOMPARE(referenceOf(copy), (Reference{3, 0, 101, -1, -1}));
}

void TestDeviceTransformationDialog::header_data()
{
    // The number of outputs in the catalogue decides what the name field edits. With exactly one
    // output it is that output's name and unit; with none or several it is the transformation's
    // own name, and the unit field is empty. The last two columns hold the names after "Typed" was
    // entered, so one of them has to be unchanged.
    QTest::addColumn<int>("numChannels");
    QTest::addColumn<QString>("shownName");
    QTest::addColumn<QString>("shownUnit");
    QTest::addColumn<QString>("transformationName");
    QTest::addColumn<QString>("outputName");

    QTest::newRow("one output") << 1 << "Out 0" << "kg" << "Record" << "Typed";
    QTest::newRow("two outputs") << 2 << "Record" << "" << "Typed" << "Out 0";
    QTest::newRow("no outputs") << 0 << "Record" << "" << "Typed" << "Out 0";
}

void TestDeviceTransformationDialog::header()
{
    QFETCH(int, numChannels);
    QFETCH(QString, shownName);
    QFETCH(QString, shownUnit);
    QFETCH(QString, transformationName);
    QFETCH(QString, outputName);
    EditorFixture f;
    f.addKind(19, QStringLiteral("PulseDecompression"), numChannels, QStringLiteral("Decompresses pulses."));
    // The copy has two outputs in every row, so the rows differ only by the number given in the
    // catalogue.
    auto *copy = f.copy(19, 1, 2);
    copy->Name = QStringLiteral("Record");
    copy->channel(0)->Unit = QStringLiteral("kg");
    copy->StartDateTime = QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC);
    auto editor = f.editor(copy);
    QDialog *d = editor.get();
    QCOMPARE(f.widget<QLineEdit>(d, "m_typeLineEdit")->text(), QStringLiteral("PulseDecompression"));
    QCOMPARE(f.widget<QLabel>(d, "m_descriptionLabel")->text(), QStringLiteral("Decompresses pulses."));
    QCOMPARE(f.widget<QLineEdit>(d, "m_nameLineEdit")->text(), shownName);
    QCOMPARE(f.widget<QLineEdit>(d, "m_unitLineEdit")->text(), shownUnit);
    // Key clicks raise textEdited as a user's typing does, while clear() raises only textChanged.
    // The first key makes sure that an edit has already been stored before the real name is typed.
    QTest::keyClicks(f.widget<QLineEdit>(d, "m_nameLineEdit"), QStringLiteral("x"));
    f.widget<QLineEdit>(d, "m_nameLineEdit")->clear();
    QTest::keyClicks(f.widget<QLineEdit>(d, "m_nameLineEdit"), QStringLiteral("Typed"));
    QCOMPARE(copy->Name, transformationName);
    QCOMPARE(copy->channel(0)->Name, outputName);

    // Start set: check box on, editor shown; stop open: placeholder shown.
    QVERIFY(f.widget<QCheckBox>(d, "m_startAtCheckBox")->isChecked());
    QVERIFY(!f.widget<QCheckBox>(d, "m_stopAtCheckBox")->isChecked());
    // The dialog is not shown, so isVisible would be false for every child; isHidden tells whether
    // the editor itself hid the widget.
    QVERIFY(!f.widget<QWidget>(d, "m_startDateTimeEdit")->isHidden());
    QVERIFY(f.widget<QWidget>(d, "m_stopDateTimeEdit")->isHidden());
    // Clearing the check box opens the start: the stored date-time becomes invalid and the
    // placeholder line takes the place of the date editor.
    f.widget<QCheckBox>(d, "m_startAtCheckBox")->click();
    QVERIFY(!copy->StartDateTime.isValid());
    QVERIFY(!f.widget<QWidget>(d, "m_startDateTimeLineEdit")->isHidden());
    f.widget<QCheckBox>(d, "m_hiddenCheckBox")->click();
    QVERIFY(copy->Hidden);
}

void TestDeviceTransformationDialog::numberFieldMarksText()
{
    EditorFixture f;
    f.addAllKinds();
    auto *copy = f.copy(19, 1);
    copy->MinimumQueueInterval = 30;
    auto editor = f.editor(copy);
    auto *field = f.widget<QLineEdit>(editor.get(), "m_minimumQueueIntervalLineEdit");
    QCOMPARE(field->text(), QStringLiteral("30"));
    // Kept so that the end of the test can show that the form's own tool tip returns, and not
    // merely that the error text is gone.
    const QString formTip = field->toolTip();
    field->clear();
    // Handled key by key: "6" is a number and is stored, "6a" is not and changes only the look of
    // the field.
    QTest::keyClicks(field, QStringLiteral("6a"));
    // Not a number: the last valid value stays.
    QCOMPARE(copy->MinimumQueueInterval, 6);
    QVERIFY(field->styleSheet().contains(QStringLiteral("red")));
    QVERIFY2(field->toolTip().contains(QStringLiteral("Not a number")), qPrintable(field->toolTip()));
    // The first key leaves "6", a number again, and the second leaves an empty text. The copy
    // reads 6 after both, so emptying the field has written nothing.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Backspace);
    // Nor is an empty field 0.
    QCOMPARE(copy->MinimumQueueInterval, 6);
    // A valid number both stores the value and takes back the red style and the error tip.
    QTest::keyClicks(field, QStringLiteral("7"));
    QCOMPARE(copy->MinimumQueueInterval, 7);
    QVERIFY(field->styleSheet().isEmpty());
    QCOMPARE(field->toolTip(), formTip);
}

void TestDeviceTransformationDialog::singleInputOpening_data()
{
    // The row names are the combo boxes' object names, so a failing row points straight at its
    // page.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("combo");
    // Every single-input page opens on the stored input, and writes that
    // into the copy and unit; an input that is gone is shown as gone and
    // left in the copy as stored.
    for (auto const &row : QList<QPair<int, const char *>>{{0, "m_averageChannelComboBox"},
                                                           {1, "m_movingAverageChannelComboBox"},
                                                           {3, "m_equationChannelComboBox"},
                                                           {4, "m_sumChannelComboBox"},
                                                           {5, "m_cumulateChannelComboBox"},
                                                           {6, "m_minimumChannelComboBox"},
                                                           {7, "m_maximumChannelComboBox"},
                                                           {9, "m_removeChannelComboBox"},
                                                           {12, "m_diameterCorrectionChannelComboBox"},
                                                           {13, "m_diameterStatisticsChannelComboBox"},
                                                           {16, "m_timeShiftChannelComboBox"},
                                                           {17, "m_diameterStatisticsPlusChannelComboBox"}})
        QTest::newRow(row.second) << row.first << QString::fromLatin1(row.second);
}

void TestDeviceTransformationDialog::singleInputOpening()
{
    QFETCH(int, kind);
    QFETCH(QString, combo);
    // Runs twice for each kind, with a fresh fixture, so that what the first opening wrote cannot
    // help the second.
    for (bool stored : {true, false}) {
        EditorFixture f;
        f.addAllKinds();
        ordinaryDevice(f);
        // Seven outputs are as many as the largest row of diameterUnits needs, so pages that write
        // several units find their positions. SortOrder 5 equals that of the stored Stats
        // transformation, which is therefore still offered.
        auto *copy = f.copy<DeviceTransformationSingleChannel>(kind, 1, 7, 1000, 5);
        copy->ChannelDeviceId = 99;  // set anew by the opening
        copy->ChannelType = 1;
        // 202 with output 1 is "Stats - Max". 777 is in no list, so that reference cannot be
        // resolved.
        copy->ChannelDeviceTransformationId = stored ? 202 : 777;
        copy->ChannelDeviceTransformationChannelId = 1;
        Reference const opened = referenceOf(copy);
        auto editor = f.editor(copy);
        auto *box = f.widget<QComboBox>(editor.get(), combo);
        if (stored) {
            QCOMPARE(box->currentText(), QStringLiteral("Stats - Max (µm)"));
            // The input was found by its transformation and output even though the device id was
            // 99; the opening then wrote the candidate's own device, 1.
            QCOMPARE(referenceOf(copy), (Reference{1, 1, -1, 202, 1}));
            // The equation page, kind 3, is not held to the input's unit at the opening. Once an
            // input is chosen below, its unit is checked like the others.
            if (kind != 8 && kind != 3)
                QCOMPARE(copy->channel(0)->Unit, QStringLiteral("µm"));
        } else {
            QCOMPARE(box->currentText(), QStringLiteral("(input removed)"));
            // The placeholder stands behind the real inputs, so their positions do not move and
            // index 1 below means "Count (-)" in both runs.
            QCOMPARE(box->currentIndex(), box->count() - 1);
            QCOMPARE(referenceOf(copy), opened);
        }
        // Choosing the raw channel without unit: "-" in the label, "" stored.
        box->setCurrentIndex(1);
        // A raw choice also resets the two transformation fields to -1; without that the copy
        // would still point at 202 or 777.
        QCOMPARE(referenceOf(copy), (Reference{1, 0, 102, -1, -1}));
        QCOMPARE(copy->channel(0)->Unit, QString());
        QCOMPARE(f.widget<QLineEdit>(editor.get(), "m_unitLineEdit")->text(), QString());
        // Only the page of the copy's own kind is put into the stack.
        QCOMPARE(f.widget<QStackedWidget>(editor.get(), "m_transformationStackedWidget")->count(), 1);
    }
}

void TestDeviceTransformationDialog::kindOutsideTable()
{
    EditorFixture f;
    f.addKind(25, QStringLiteral("Future"), 1);
    // The object is built as kind 0 and then given type id 25, so the catalogue knows its name but
    // the editor has no page for it. The header has to work and the stack has to stay empty.
    auto *copy = f.copy(0, 1);
    copy->DeviceTransformationTypeId = 25;
    auto editor = f.editor(copy);
    QCOMPARE(f.widget<QLineEdit>(editor.get(), "m_typeLineEdit")->text(), QStringLiteral("Future"));
    QCOMPARE(f.widget<QStackedWidget>(editor.get(), "m_transformationStackedWidget")->count(), 0);
}

void TestDeviceTransformationDialog::timeWindowUnits_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("items");
    // The order counts: integrateUnit picks "hours" as index 4 of this list.
    const QStringList all = {"years", "months", "weeks", "days", "hours", "minutes"};
    QTest::newRow("Average") << 0 << "average" << all;
    // No years and months here, so the stored code "M" has no item on this page; the test relies
    // on that for its special case.
    QTest::newRow("MovingAverage") << 1 << "movingAverage" << QStringList{"weeks", "days", "hours", "minutes"};
    QTest::newRow("Sum") << 4 << "sum" << all;
    QTest::newRow("Cumulate") << 5 << "cumulate" << all;
    QTest::newRow("Minimum") << 6 << "minimum" << all;
    QTest::newRow("Maximum") << 7 << "maximum" << all;
    QTest::newRow("Integrate") << 8 << "integrate" << all;
}

void TestDeviceTransformationDialog::timeWindowUnits()
{
    QFETCH(int, kind);
    QFETCH(QString, prefix);
    QFETCH(QStringList, items);
    EditorFixture f;
    f.addAllKinds();
    ordinaryDevice(f);
    auto *copy = f.copy<DeviceTransformationTimeWindow>(kind, 1);
    // Set before the opening, to see that merely showing the page does not change it.
    copy->TimeWindowUnit = QStringLiteral("M");
    copy->TimeWindowSize = 12;
    auto editor = f.editor(copy);
    auto *unit = f.widget<QComboBox>(editor.get(), QStringLiteral("m_%1TimeWindowUnitComboBox").arg(prefix));
    auto *size = f.widget<QSpinBox>(editor.get(), QStringLiteral("m_%1TimeWindowSizeSpinBox").arg(prefix));
    QCOMPARE(EditorFixture::items(unit), items);
    // Months open as months; a page without them shows its first item and
    // keeps the code until the user picks one.
    QCOMPARE(unit->currentText(), kind == 1 ? QStringLiteral("weeks") : QStringLiteral("months"));
    QCOMPARE(copy->TimeWindowUnit, QStringLiteral("M"));
    QCOMPARE(size->value(), 12);
    // Found by text because the positions differ: minutes is index 5 in the full list and 3 in the
    // short one. The codes stored are "min" for minutes and "M" for months, so the two cannot be
    // confused.
    unit->setCurrentIndex(unit->findText(QStringLiteral("minutes")));
    QCOMPARE(copy->TimeWindowUnit, QStringLiteral("min"));
    unit->setCurrentIndex(unit->findText(QStringLiteral("hours")));
    QCOMPARE(copy->TimeWindowUnit, QStringLiteral("h"));
    size->setValue(30);
    QCOMPARE(copy->TimeWindowSize, 30);
}

void TestDeviceTransformationDialog::timeWindowSizeKeptAboveRange()
{
    EditorFixture f;
    f.addAllKinds();
    ordinaryDevice(f);
    auto *copy = f.copy<DeviceTransformationTimeWindow>(0, 1);
    // Above the spin box's maximum of 9999, so the box shows 9999. The copy has to keep 20000 all
    // the same: if the opening took over the shown value, the window would shrink without any
    // edit.
    copy->TimeWindowSize = 20000;
    auto editor = f.editor(copy);
    QCOMPARE(f.widget<QSpinBox>(editor.get(), "m_averageTimeWindowSizeSpinBox")->value(), 9999);
    QCOMPARE(copy->TimeWindowSize, 20000);
}

void TestDeviceTransformationDialog::integrateUnit_data()
{
    // The output unit is the input's unit times seconds. A time unit with exponent -1 is
    // cancelled: "mm.h^-1" loses "h^-1" and becomes "mm". Where there is none, "s" is appended, so
    // "W" gives "W.s" and an empty unit gives "s".
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::newRow("per hour") << "mm.h^-1" << "mm";
    QTest::newRow("per minute") << "l.min^-1" << "l";
    QTest::newRow("no time") << "W" << "W.s";
    QTest::newRow("mass") << "kg" << "kg.s";
    QTest::newRow("empty") << "" << "s";
    // Only "h^-1" is taken away and the "s" behind it stays, so the result is "s" and not an empty
    // unit.
    QTest::newRow("first time component only") << "h^-1.s" << "s";
    // "ms" is not among the time units that cancel, so the text is kept whole and ".s" is added.
    QTest::newRow("prefixed time not cancelled") << "l.ms^-1" << "l.ms^-1.s";
}

void TestDeviceTransformationDialog::integrateUnit()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    EditorFixture f;
    f.addAllKinds();
    f.addDeviceType(10);
    f.addDevice(1, 10);
    f.addChannel(101, 10, QStringLiteral("Flow"), input);
    f.addChannel(102, 10, QStringLiteral("Other"), QStringLiteral("V"));
    // The copy names no input, so the opening takes the first one, Flow, and derives the unit from
    // it.
    auto *copy = f.copy<DeviceTransformationIntegrate>(8, 1);
    auto editor = f.editor(copy);
    QCOMPARE(copy->channel(0)->Unit, output);
    QCOMPARE(f.widget<QLineEdit>(editor.get(), "m_unitLineEdit")->text(), output);
    // Another input and back, and a window unit change: the same rule.
    auto *combo = f.widget<QComboBox>(editor.get(), "m_integrateChannelComboBox");
    // Going to "V" and back shows that the unit is derived from the input anew and not from the
    // previous result: "V" gives "V.s", and the return gives the first output again.
    combo->setCurrentIndex(1);
    QCOMPARE(copy->channel(0)->Unit, QStringLiteral("V.s"));
    combo->setCurrentIndex(0);
    // Index 4 is hours. The window length has no part in the unit, which therefore stays as it
    // was.
    f.widget<QComboBox>(editor.get(), "m_integrateTimeWindowUnitComboBox")->setCurrentIndex(4);
    QCOMPARE(copy->channel(0)->Unit, output);
    f.widget<QCheckBox>(editor.get(), "m_integrateAllowNegativeContributionsCheckBox")->click();
    QVERIFY(copy->AllowNegativeContributions);
}

void TestDeviceTransformationDialog::devudurePickAndFilter()
{
    EditorFixture f;
    f.addAllKinds();
    f.addDeviceType(10);
    f.addDevice(1, 10);
    // The seven units test the voltage filter. "mV" and "V" convert to volts and stay; "°C", the
    // empty unit and the unknown "furlong" drop out. That leaves 101, 103, 104 and 105 at
    // positions 0 to 3.
    f.addChannel(101, 10, QStringLiteral("AH upper"), QStringLiteral("mV"));
    f.addChannel(102, 10, QStringLiteral("Temperature"), QStringLiteral("°C"));
    f.addChannel(103, 10, QStringLiteral("Channel b"), QStringLiteral("V"));
    f.addChannel(104, 10, QStringLiteral("ah lower"), QStringLiteral("V"));
    f.addChannel(105, 10, QStringLiteral("Vin"), QStringLiteral("V"));
    f.addChannel(106, 10, QStringLiteral("Nothing"), QString());
    f.addChannel(107, 10, QStringLiteral("Bad"), QStringLiteral("furlong"));
    auto *copy = f.copy<DeviceTransformationDevudure>(2, 1);
    // bh holds a channel that does not convert to volts: the pick rule runs.
    copy->bh.ChannelType = 0;
    copy->bh.ChannelDeviceChannelId = 102;
    // This input does convert to volts, so it has to survive, although the label "Vin (V)" would
    // be the closer match by name.
    copy->vin.ChannelDeviceId = 1;
    copy->vin.ChannelType = 0;
    copy->vin.ChannelDeviceChannelId = 103;
    auto editor = f.editor(copy);
    const QStringList volts = {"AH upper (mV)", "Channel b (V)", "ah lower (V)", "Vin (V)"};
    for (const char *name : {"m_devudureAhChannelComboBox", "m_devudureBhChannelComboBox",
                             "m_devudureChChannelComboBox", "m_devudureVinChannelComboBox"})
        QCOMPARE(EditorFixture::items(f.widget<QComboBox>(editor.get(), name)), volts);
    // The match ignores case: "AH upper" and "ah lower" both contain "ah", and the later one, 104,
    // wins.
    QCOMPARE(copy->ah.ChannelDeviceChannelId, 104);  // the last label with "ah"
    QCOMPARE(copy->bh.ChannelDeviceChannelId, 101);  // no "bh": position 0
    QCOMPARE(copy->ch.ChannelDeviceChannelId, 103);  // "Channel" has "ch"
    QCOMPARE(copy->vin.ChannelDeviceChannelId, 103); // stored input kept
    // The opening also gives the selection the name of its role, whatever the chosen channel is
    // called.
    QCOMPARE(copy->ah.Name, QStringLiteral("ah"));
    // Position 3 of the filtered list is channel 105; in the unfiltered list it would be 104.
    f.widget<QComboBox>(editor.get(), "m_devudureVinChannelComboBox")->setCurrentIndex(3);
    QCOMPARE(referenceOf(&copy->vin), (Reference{1, 0, 105, -1, -1}));
}

void TestDeviceTransformationDialog::devudureRulesAndNumbers()
{
    EditorFixture f;
    f.addAllKinds();
    // No device is added, so the input lists are empty; this test is about the numbers and the
    // rules between fields.
    auto *copy = f.copy<DeviceTransformationDevudure>(2, 1);
    // Seven digits, because Qt's default conversion of a double keeps six and would show
    // 1.23457e+06. The field has to show the number in full.
    copy->Kst = 1234567.0;
    // Below the spin box's minimum: the box shows 0 and the copy keeps -1 until the user changes
    // the box.
    copy->KshIntervalStop = -1.0;
    copy->KshAutomatic = true;
    auto editor = f.editor(copy);
    QDialog *d = editor.get();
    QCOMPARE(f.widget<QLineEdit>(d, "m_devudureKstLineEdit")->text(), QStringLiteral("1234567"));
    QCOMPARE(copy->Kst, 1234567.0);
    QCOMPARE(f.widget<QDoubleSpinBox>(d, "m_devudureKshIntervalStopDoubleSpinBox")->value(), 0.0);
    QCOMPARE(copy->KshIntervalStop, -1.0);
    QCOMPARE(f.widget<QLabel>(d, "m_devudureKshInitialLabel")->text(), QStringLiteral("Initial Ksh:"));
    // The low flow check starts switched off, and its fields are hidden with it; the click further
    // down shows them.
    QVERIFY(f.widget<QWidget>(d, "m_devudureLowFlowDtThresholdLineEdit")->isHidden());

    struct Typed
    {
        const char *text;
        double value;
    };
    auto *kst = f.widget<QLineEdit>(d, "m_devudureKstLineEdit");
    // Not a number, an empty text included, keeps the last number.
    for (Typed t : {Typed{"12,5", 1234567.0}, Typed{"1e3", 1000.0}, Typed{"", 1000.0}, Typed{" 2.5 ", 2.5}}) {
        kst->clear();
        kst->setText(QString::fromLatin1(t.text));
        // setText does not raise textEdited, so it is raised by hand. Typing key by key would
        // store the numbers on the way, such as 12 for "12,5", and hide what the whole text does.
        emit kst->textEdited(kst->text());
        QCOMPARE(copy->Kst, t.value);
    }
    // Switching the automatic off relabels the first value as fixed and hides the interval. The
    // hidden interval keeps its stored start of 4.
    f.widget<QCheckBox>(d, "m_devudureAutomaticKshCheckBox")->click();
    QVERIFY(!copy->KshAutomatic);
    QCOMPARE(f.widget<QLabel>(d, "m_devudureKshInitialLabel")->text(), QStringLiteral("Fixed Ksh:"));
    QVERIFY(f.widget<QWidget>(d, "m_devudureKshIntervalStartDoubleSpinBox")->isHidden());
    QCOMPARE(copy->KshIntervalStart, 4.0);
    f.widget<QCheckBox>(d, "m_devudureLowFlowCheckCheckBox")->click();
    QVERIFY(copy->LowFlowCheck);
    QVERIFY(!f.widget<QWidget>(d, "m_devudureLowFlowPinPercentageLineEdit")->isHidden());
    f.widget<QCheckBox>(d, "m_devudureEnsureMinimumFlowCheckBox")->click();
    QVERIFY(copy->EnsureMinimumFlow);
    // A real change of the box, unlike the opening, replaces the -1 that was kept above.
    f.widget<QDoubleSpinBox>(d, "m_devudureKshIntervalStopDoubleSpinBox")->setValue(6.5);
    QCOMPARE(copy->KshIntervalStop, 6.5);
}

namespace {

// Answers the next add dialog with these date-times (and a correction).
void answerAdd(Prompt::Script &script, QDateTime start, QDateTime stop, QString correction = QString())
{
    // The function runs later, when the dialog opens, and answerAdd has returned by then; the
    // date-times are therefore captured by value.
    script.answer(QDialog::Accepted, [=](QDialog *dialog) {
        const QList<QDateTimeEdit *> edits = dialog->findChildren<QDateTimeEdit *>();
        // A failed comparison leaves only this function, not the test that queued it. The check
        // guards the two positions used below, start first and stop second.
        QCOMPARE(edits.size(), 2);
        edits.at(0)->setDateTime(start);
        edits.at(1)->setDateTime(stop);
        if (QLineEdit *line = dialog->findChild<QLineEdit *>())
            line->setText(correction);
    });
}

QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    // Local time, midnight unless an hour is given. Comparisons hold because expected and stored
    // values are both built this way.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

} // namespace

void TestDeviceTransformationDialog::removeIntervals()
{
    EditorFixture f;
    f.addAllKinds();
    ordinaryDevice(f);
    // Gives the device a known span, all of 2024, before the editor opens and reads it.
    f.settings->devices.deviceWithId(1)->FromDateTime = at(2024, 1, 1);
    f.settings->devices.deviceWithId(1)->TillDateTime = at(2024, 12, 31);
    auto *copy = f.copy<DeviceTransformationRemove>(9, 1);
    auto editor = f.editor(copy);
    QDialog *d = editor.get();
    auto *tree = f.widget<QTreeWidget>(d, "m_removeTreeWidget");
    QCOMPARE(tree->topLevelItemCount(), 0);
    // Without a row there is nothing to remove or edit, so the button, the labels and both date
    // editors are disabled.
    for (const char *name : {"m_removeRemoveToolButton", "m_removeStartLabel", "m_removeStartDateTimeEdit",
                             "m_removeStopLabel", "m_removeStopDateTimeEdit"})
        QVERIFY2(!f.widget<QWidget>(d, name)->isEnabled(), name);

    Prompt::Script script;
    // Year 1949 as typed reads 2049; the order of start and stop is kept.
    answerAdd(script, at(1949, 5, 1, 10, 0, 17), at(2049, 4, 1));
    // The click returns only after the queued answer has closed the dialog, so the answer has to
    // be queued first.
    f.widget<QToolButton>(d, "m_removeAddToolButton")->click();
    answerAdd(script, at(2024, 2, 1, 8, 30, 45), at(2024, 2, 2));
    f.widget<QToolButton>(d, "m_removeAddToolButton")->click();
    answerAdd(script, at(2024, 3, 1), at(2024, 3, 2));
    f.widget<QToolButton>(d, "m_removeAddToolButton")->click();
    // A cancelled dialog counts as shown but adds nothing: four dialogs, three intervals.
    script.answer(QDialog::Rejected);
    f.widget<QToolButton>(d, "m_removeAddToolButton")->click();
    QCOMPARE(script.shown().size(), 4);
    QCOMPARE(script.shown().at(0).title, QStringLiteral("Add remove interval"));
    QCOMPARE(copy->intervals.size(), 3);
    // The year moved from 1949 to 2049 while month, day, time and the 17 seconds stayed. The start
    // is now later than the stop, and the two are not swapped.
    QCOMPARE(copy->intervalStartDateTime(0), at(2049, 5, 1, 10, 0, 17));
    QCOMPARE(copy->intervalStopDateTime(0), at(2049, 4, 1));
    QCOMPARE(tree->topLevelItemCount(), 3);
    // The row just added becomes the current one, so the date editors below refer to the third
    // interval here.
    QCOMPARE(tree->currentItem(), tree->topLevelItem(2));
    QVERIFY(tree->itemWidget(tree->topLevelItem(0), 2));
    QVERIFY(f.widget<QWidget>(d, "m_removeStopDateTimeEdit")->isEnabled());

    // Showing rows keeps the seconds the row texts do not show.
    emit tree->itemClicked(tree->topLevelItem(1), 0);
    tree->setCurrentItem(tree->topLevelItem(1));
    QCOMPARE(f.widget<QDateTimeEdit>(d, "m_removeStartDateTimeEdit")->dateTime(), at(2024, 2, 1, 8, 30, 45));
    QCOMPARE(copy->intervalStartDateTime(1), at(2024, 2, 1, 8, 30, 45));
    // Row 0 was not touched by the switch either, and still has its 17 seconds.
    QCOMPARE(copy->intervalStartDateTime(0), at(2049, 5, 1, 10, 0, 17));

    // Editing the stop of the current row, then removing the middle row.
    f.widget<QDateTimeEdit>(d, "m_removeStopDateTimeEdit")->setDateTime(at(2024, 2, 5));
    // The edit lands in the current interval, and only in its stop: the start keeps the 45 seconds
    // that the row text leaves out.
    QCOMPARE(copy->intervalStopDateTime(1), at(2024, 2, 5));
    QCOMPARE(copy->intervalStartDateTime(1), at(2024, 2, 1, 8, 30, 45));
    f.widget<QToolButton>(d, "m_removeRemoveToolButton")->click();
    QCOMPARE(copy->intervals.size(), 2);
    // The third interval moved up to position 1, and the row there is current again.
    QCOMPARE(copy->intervalStartDateTime(1), at(2024, 3, 1));
    QCOMPARE(tree->currentItem(), tree->topLevelItem(1));
    // Row 1 is the last row now. After its removal the remaining row has to become current, or the
    // second click would have nothing to remove.
    f.widget<QToolButton>(d, "m_removeRemoveToolButton")->click();
    f.widget<QToolButton>(d, "m_removeRemoveToolButton")->click();
    QCOMPARE(copy->intervals.size(), 0);
    QVERIFY(!f.widget<QWidget>(d, "m_removeRemoveToolButton")->isEnabled());
}

namespace {

// Device 1 with three raw channels in different units and spans.
void combineDevice(EditorFixture &f)
{
    // Positions in the input list, used by the tests below: 0 is A, 1 is B, 2 is C and 3 is M, the
    // output of the stored transformation.
    f.addDeviceType(10);
    f.addDevice(1, 10)->FromDateTime = at(2024, 1, 1);
    f.settings->devices.deviceWithId(1)->TillDateTime = at(2024, 1, 31);
    f.addChannel(101, 10, QStringLiteral("A"), QStringLiteral("mm"));
    f.addChannel(102, 10, QStringLiteral("B"), QStringLiteral("µm"));
    f.addChannel(103, 10, QStringLiteral("C"), QStringLiteral("V"));
    f.addStored(0, 201, 1, 1, QStringLiteral("March"), {{QStringLiteral("M"), QStringLiteral("kg")}});
    // The device covers January and this transformation March, so a combination of both has a span
    // wider than either part.
    DeviceTransformation *march = f.settings->deviceTransformations.deviceTransformationWithId(201);
    march->StartDateTime = at(2024, 3, 1);
    march->StopDateTime = at(2024, 3, 31);
}

QStringList rowTexts(QTreeWidget *tree)
{
    // Reads the first column only; the second one holds the bar widgets.
    QStringList result;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        result.append(tree->topLevelItem(i)->text(0));
    return result;
}

QStringList selectionNames(DeviceTransformationCombine *c)
{
    // The names as stored in the copy, in list order. Compared with the row texts, they show that
    // tree and copy are in step.
    QStringList result;
    for (DeviceTransformationChannelSelection *s : c->combineChannels)
        result.append(s->Name);
    return result;
}

} // namespace

void TestDeviceTransformationDialog::combineList()
{
    EditorFixture f;
    f.addAllKinds();
    combineDevice(f);
    auto *copy = f.copy<DeviceTransformationCombine>(10, 1);
    auto editor = f.editor(copy);
    QDialog *d = editor.get();
    auto *tree = f.widget<QTreeWidget>(d, "m_combineChannelTreeWidget");
    auto *combo = f.widget<QComboBox>(d, "m_combineChannelComboBox");
    // With no row, neither removing nor re-pointing has a target.
    QVERIFY(!f.widget<QWidget>(d, "m_combineRemoveToolButton")->isEnabled());
    QVERIFY(!combo->isEnabled());

    Prompt::Script script;
    // Queues the choice and then clicks. The position is captured by value because the inner
    // function outlives this argument.
    auto add = [&](int position) {
        script.answer(QDialog::Accepted,
                      [position](QDialog *dialog) { dialog->findChild<QComboBox *>()->setCurrentIndex(position); });
        f.widget<QToolButton>(d, "m_combineAddToolButton")->click();
    };
    add(0);
    QCOMPARE(script.shown().at(0).title, QStringLiteral("Add transformation channel"));
    // A single row has no neighbour, so it can move neither up nor down.
    QVERIFY(!f.widget<QWidget>(d, "m_combineMoveUpToolButton")->isEnabled());
    QVERIFY(!f.widget<QWidget>(d, "m_combineMoveDownToolButton")->isEnabled());
    // 3 is M and 1 is B, so the rows come out in the order they were added and not in the order of
    // the input list.
    add(3);
    add(1);
    QCOMPARE(rowTexts(tree), (QStringList{"A (mm)", "M (kg)", "B (µm)"}));
    QCOMPARE(selectionNames(copy), rowTexts(tree));
    // The new row is current and the combo box follows it, so the next choice in the box would
    // re-point B.
    QCOMPARE(tree->currentItem(), tree->topLevelItem(2));
    QCOMPARE(combo->currentText(), QStringLiteral("B (µm)"));
    // The output takes its unit from the first row, here A with "mm", even though the rows below
    // have other units.
    QCOMPARE(copy->channel(0)->Unit, QStringLiteral("mm"));
    QCOMPARE(referenceOf(copy->combineChannel(1)), (Reference{1, 1, -1, 201, 0}));

    // The bars lie inside the whole span, January to the end of March.
    auto *bar = dynamic_cast<DateTimeRangeWidget *>(tree->itemWidget(tree->topLevelItem(0), 1));
    QVERIFY(bar);
    // The extent joins the spans of the rows: it starts with the device on 1 January and ends with
    // the stored transformation on 31 March. The bar of A itself ends on 31 January.
    QCOMPARE(bar->extentMinimum, at(2024, 1, 1));
    QCOMPARE(bar->extentMaximum, at(2024, 3, 31));
    QCOMPARE(bar->rangeTill, at(2024, 1, 31));

    // Moving the last row to the top changes the output unit.
    f.widget<QToolButton>(d, "m_combineMoveUpToolButton")->click();
    f.widget<QToolButton>(d, "m_combineMoveUpToolButton")->click();
    QCOMPARE(rowTexts(tree), (QStringList{"B (µm)", "A (mm)", "M (kg)"}));
    QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
    // B is first now, so its unit becomes that of the output, both in the copy and in the unit
    // field.
    QCOMPARE(copy->channel(0)->Unit, QStringLiteral("µm"));
    QCOMPARE(f.widget<QLineEdit>(d, "m_unitLineEdit")->text(), QStringLiteral("µm"));
    QVERIFY(!f.widget<QWidget>(d, "m_combineMoveUpToolButton")->isEnabled());
    QVERIFY(f.widget<QWidget>(d, "m_combineMoveDownToolButton")->isEnabled());
    f.widget<QToolButton>(d, "m_combineMoveUpToolButton")->click();  // first row: no swap
    QCOMPARE(rowTexts(tree), (QStringList{"B (µm)", "A (mm)", "M (kg)"}));

    // Re-pointing the current row through the combo.
    combo->setCurrentIndex(2);
    QCOMPARE(rowTexts(tree), (QStringList{"C (V)", "A (mm)", "M (kg)"}));
    QCOMPARE(copy->channel(0)->Unit, QStringLiteral("V"));

    // Removing the middle row makes the row that took its place current.
    tree->setCurrentItem(tree->topLevelItem(1));
    f.widget<QToolButton>(d, "m_combineRemoveToolButton")->click();
    QCOMPARE(rowTexts(tree), (QStringList{"C (V)", "M (kg)"}));
    QCOMPARE(tree->currentItem(), tree->topLevelItem(1));
    f.widget<QToolButton>(d, "m_combineMoveDownToolButton")->click();  // last row: no swap
    QCOMPARE(rowTexts(tree), (QStringList{"C (V)", "M (kg)"}));
    // Removes M and then C. With the list empty the output has no unit, and the combo box and its
    // label are disabled again.
    f.widget<QToolButton>(d, "m_combineRemoveToolButton")->click();
    f.widget<QToolButton>(d, "m_combineRemoveToolButton")->click();
    QCOMPARE(copy->combineChannels.size(), 0);
    QCOMPARE(copy->channel(0)->Unit, QString());
    QVERIFY(!combo->isEnabled());
    QVERIFY(!f.widget<QWidget>(d, "m_combineChannelLabel")->isEnabled());
}

void TestDeviceTransformationDialog::combineMissingInput()
{
    EditorFixture f;
    f.addAllKinds();
    combineDevice(f);
    auto *copy = f.copy<DeviceTransformationCombine>(10, 1);
    // Points at channel 999, which the device does not have, so its stored name is the only text
    // left to show.
    DeviceTransformationChannelSelection gone;
    gone.Name = QStringLiteral("Old input");
    gone.ChannelDeviceId = 1;
    gone.ChannelType = 0;
    gone.ChannelDeviceChannelId = 999;
    DeviceTransformationChannelSelection kept;
    // This input does exist, so the opening replaces the outdated name with the current label, "B
    // (µm)".
    kept.Name = QStringLiteral("stale name");
    kept.ChannelDeviceId = 1;
    kept.ChannelType = 0;
    kept.ChannelDeviceChannelId = 102;
    copy->addCombineChannel(gone);
    copy->addCombineChannel(kept);
    auto editor = f.editor(copy);
    QDialog *d = editor.get();
    auto *tree = f.widget<QTreeWidget>(d, "m_combineChannelTreeWidget");
    auto *combo = f.widget<QComboBox>(d, "m_combineChannelComboBox");
    // Each selection has its row: the missing one under its stored name.
    QCOMPARE(rowTexts(tree), (QStringList{"Old input", "B (µm)"}));
    QCOMPARE(copy->combineChannel(1)->Name, QStringLiteral("B (µm)"));
    // The first row is current but its input is not in the list, so the combo box shows no choice.
    // The output unit is empty because it comes from that same row.
    QCOMPARE(combo->currentIndex(), -1);
    QCOMPARE(copy->channel(0)->Unit, QString());
    // The missing input is drawn in another colour than the one that was found.
    QVERIFY(tree->topLevelItem(0)->foreground(0) != tree->topLevelItem(1)->foreground(0));

    // The second row addresses the second selection, not the first.
    tree->setCurrentItem(tree->topLevelItem(1));
    emit tree->itemClicked(tree->topLevelItem(1), 0);
    QCOMPARE(combo->currentText(), QStringLiteral("B (µm)"));
    // Position 0 is A, channel 101.
    combo->setCurrentIndex(0);
    QCOMPARE(copy->combineChannel(0)->ChannelDeviceChannelId, 999);
    QCOMPARE(copy->combineChannel(1)->ChannelDeviceChannelId, 101);

    // Re-pointing the missing one.
    tree->setCurrentItem(tree->topLevelItem(0));
    emit tree->itemClicked(tree->topLevelItem(0), 0);
    // Position 2 is C. The first row has a valid input again, and the output takes its unit, "V".
    combo->setCurrentIndex(2);
    QCOMPARE(rowTexts(tree), (QStringList{"C (V)", "A (mm)"}));
    QCOMPARE(copy->channel(0)->Unit, QStringLiteral("V"));
}

void TestDeviceTransformationDialog::storeChangesDuringRun()
{
    // The store's lists change under an open editor (a nested event loop
    // reads replies): the inputs it offers were taken by value.
    EditorFixture f;
    f.addAllKinds();
    combineDevice(f);
    auto *copy = f.copy<DeviceTransformationCombine>(10, 1);
    auto editor = f.editor(copy);
    QDialog *d = editor.get();
    // Done after the opening. The stored transformation, the channels and the device are all gone,
    // so a look into the store at this point would find none of the inputs.
    f.settings->deviceTransformations.remove(201);
    f.settings->channels.clear();
    f.settings->devices.clear();
    Prompt::Script script;
    // Position 3 is still M and position 1 is still B: labels, units and references come from what
    // the editor gathered at the opening.
    script.answer(QDialog::Accepted, [](QDialog *dialog) { dialog->findChild<QComboBox *>()->setCurrentIndex(3); });
    f.widget<QToolButton>(d, "m_combineAddToolButton")->click();
    script.answer(QDialog::Accepted, [](QDialog *dialog) { dialog->findChild<QComboBox *>()->setCurrentIndex(1); });
    f.widget<QToolButton>(d, "m_combineAddToolButton")->click();
    QCOMPARE(rowTexts(f.widget<QTreeWidget>(d, "m_combineChannelTreeWidget")), (QStringList{"M (kg)", "B (µm)"}));
    // B moves above M. The unit "µm" and the reference to 201 remain available although channel
    // 102 and transformation 201 have left the store.
    f.widget<QToolButton>(d, "m_combineMoveUpToolButton")->click();
    QCOMPARE(copy->channel(0)->Unit, QStringLiteral("µm"));
    QCOMPARE(referenceOf(copy->combineChannel(1)), (Reference{1, 1, -1, 201, 0}));
}

namespace {

// Two common names and seven for each of three temperatures, 23 in all. The detection compares the
// order as well, so the order here is part of the test data.
const QStringList modelOneThree = {
    "ModelID",      "PrePulseDuration", "T1Objective",      "T1NumEvaluations", "T1Tau1",        "T1Tau2",
    "T1PulseTime",  "T1TempSlope",      "T1InitialTemp",    "T2Objective",      "T2NumEvaluations", "T2Tau1",
    "T2Tau2",       "T2PulseTime",      "T2TempSlope",      "T2InitialTemp",    "T3Objective",   "T3NumEvaluations",
    "T3Tau1",       "T3Tau2",           "T3PulseTime",      "T3TempSlope",      "T3InitialTemp"};
// Eight names for each temperature instead of seven: 2 + 3 * 8 = 26.
const QStringList modelTwoThree = {
    "ModelID",     "PrePulseDuration", "T1Objective",   "T1NumEvaluations", "T1MaxTemp", "T1MaxTime", "T1D",
    "T1R",         "T1TempSlope",      "T1InitialTemp", "T2Objective",      "T2NumEvaluations", "T2MaxTemp",
    "T2MaxTime",   "T2D",              "T2R",           "T2TempSlope",      "T2InitialTemp", "T3Objective",
    "T3NumEvaluations", "T3MaxTemp",   "T3MaxTime",     "T3D",              "T3R",       "T3TempSlope", "T3InitialTemp"};

QStringList firstTwoTemperatures(QStringList names, int perTemperature)
{
    // Keeps the two common names and the blocks of T1 and T2: 16 names for model one (2 + 2 * 7)
    // and 18 for model two (2 + 2 * 8).
    return names.mid(0, 2 + 2 * perTemperature);
}

} // namespace

void TestDeviceTransformationDialog::hrmPulseModel()
{
    struct Case
    {
        QStringList names;
        QStringList items;
        // Temperatures are counted from 1. A stored number outside those offered becomes 1 at the
        // opening: with two temperatures 3 turns into 1, and so do 0 and -1, while a 3 is kept
        // where T3 exists.
        int downstream, upstream;      // stored
        int downStored, upStored;      // after the opening
    };
    const QList<Case> cases = {
        {firstTwoTemperatures(modelOneThree, 7), {"T1", "T2"}, 1, 3, 1, 1},
        {modelOneThree, {"T1", "T2", "T3"}, 3, 2, 3, 2},
        {firstTwoTemperatures(modelTwoThree, 8), {"T1", "T2"}, 2, -1, 2, 1},
        {modelTwoThree, {"T1", "T2", "T3"}, 0, 3, 1, 3},
    };
    for (Case const &c : cases) {
        EditorFixture f;
        f.addAllKinds();
        f.addDeviceType(10);
        f.addDevice(1, 10);
        f.addChannels(10, 500, c.names);
        auto *copy = f.copy<DeviceTransformationHrm>(11, 1);
        copy->DecompressionDownstreamTemperature = c.downstream;
        copy->DecompressionUpstreamTemperature = c.upstream;
        // With a pulse model the choice is a temperature number and not a channel. The reference
        // is noted here to show at the end that it was not written.
        const Reference stored = referenceOf(&copy->downstream);
        auto editor = f.editor(copy);
        QDialog *d = editor.get();
        auto *down = f.widget<QComboBox>(d, "m_hrmDownstreamChannelComboBox");
        QCOMPARE(EditorFixture::items(down), c.items);
        QCOMPARE(EditorFixture::items(f.widget<QComboBox>(d, "m_hrmUpstreamChannelComboBox")), c.items);
        // The pulse trigger is not asked for when the channels already hold a pulse model.
        QVERIFY(f.widget<QWidget>(d, "m_hrmPulseTriggerChannelComboBox")->isHidden());
        QCOMPARE(copy->DecompressionDownstreamTemperature, c.downStored);
        QCOMPARE(copy->DecompressionUpstreamTemperature, c.upStored);
        // Index 1 is T2 and is stored as 2.
        down->setCurrentIndex(1);
        QCOMPARE(copy->DecompressionDownstreamTemperature, 2);
        QCOMPARE(referenceOf(&copy->downstream), stored);
    }
}

void TestDeviceTransformationDialog::hrmRawTemperatures()
{
    EditorFixture f;
    f.addAllKinds();
    f.addDeviceType(10);
    f.addDevice(1, 10);
    // One name more than a pulse model: raw temperatures.
    QStringList names = firstTwoTemperatures(modelOneThree, 7);
    // One name too many, 17 instead of 16, so the list no longer equals a pulse model and the page
    // works with channels.
    names.append(QStringLiteral("Extra"));
    // A voltage unit keeps these names out of the temperature lists while they still count in the
    // list of the pulse trigger.
    f.addChannels(10, 500, names, QStringLiteral("mV"));
    f.addChannel(601, 10, QStringLiteral("Temperature down"), QStringLiteral("°C"));
    f.addChannel(602, 10, QStringLiteral("Countdown"), QStringLiteral("°C"));
    f.addChannel(603, 10, QStringLiteral("Temperature up"), QStringLiteral("°C"));
    f.addChannel(604, 10, QStringLiteral("Pulse"), QStringLiteral("V"));
    auto *copy = f.copy<DeviceTransformationHrm>(11, 1);
    copy->ThermalDiffusivityUserDefined = false;
    copy->pulse_trigger.ChannelType = 0;
    // A stored trigger that still exists; the opening has to keep it.
    copy->pulse_trigger.ChannelDeviceChannelId = 604;
    auto editor = f.editor(copy);
    QDialog *d = editor.get();
    QCOMPARE(EditorFixture::items(f.widget<QComboBox>(d, "m_hrmDownstreamChannelComboBox")),
             (QStringList{"Temperature down (°C)", "Countdown (°C)", "Temperature up (°C)"}));
    // The trigger takes channels of any unit: the 17 names and the four channels added after them,
    // 21 in all.
    QCOMPARE(f.widget<QComboBox>(d, "m_hrmPulseTriggerChannelComboBox")->count(), names.size() + 4);
    QCOMPARE(copy->pulse_trigger.ChannelDeviceChannelId, 604);
    // "Temperature down" and "Countdown" both contain "down", and the later one is taken, which is
    // 602.
    QCOMPARE(copy->downstream.ChannelDeviceChannelId, 602);
    QCOMPARE(copy->upstream.ChannelDeviceChannelId, 603);
    QVERIFY(f.widget<QWidget>(d, "m_hrmThermalDiffusivityLineEdit")->isHidden());
    // The value is filled in although the field is hidden, so it is there when the user switches
    // it on below.
    QCOMPARE(f.widget<QLineEdit>(d, "m_hrmThermalDiffusivityLineEdit")->text(), QStringLiteral("0.0025"));
    // An explicit choice goes past the rule for names and stores the first temperature channel.
    f.widget<QComboBox>(d, "m_hrmDownstreamChannelComboBox")->setCurrentIndex(0);
    QCOMPARE(referenceOf(&copy->downstream), (Reference{1, 0, 601, -1, -1}));
    QCOMPARE(copy->DecompressionDownstreamTemperature, 1);

    auto *start = f.widget<QLineEdit>(d, "m_hrmRatioPeriodStartLineEdit");
    const int startBefore = copy->RatioPeriodStart;
    start->clear();
    // No key of "abc" gives a number, so the start from before stays.
    QTest::keyClicks(start, QStringLiteral("abc"));
    QCOMPARE(copy->RatioPeriodStart, startBefore);
    auto *spacing = f.widget<QLineEdit>(d, "m_hrmProbeSpacingLineEdit");
    spacing->clear();
    // Key by key: "0" is the last number.
    QTest::keyClicks(spacing, QStringLiteral("0,5"));
    QCOMPARE(copy->ProbeSpacing, 0.0);
    f.widget<QCheckBox>(d, "m_hrmUserDefinedThermalDiffusivityCheckBox")->click();
    QVERIFY(copy->ThermalDiffusivityUserDefined);
    QVERIFY(!f.widget<QWidget>(d, "m_hrmThermalDiffusivityUnitLabel")->isHidden());
}

void TestDeviceTransformationDialog::pulseDecompressionDetection_data()
{
    // The first three columns are the channel names and the two shown texts, the last two what the
    // copy stores. They are separate because a failed detection shows a sentence but stores
    // numbers.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("temperatures");
    QTest::addColumn<int>("storedModel");
    QTest::addColumn<int>("storedTemperatures");
    QTest::newRow("model 1, two") << firstTwoTemperatures(modelOneThree, 7) << "1" << "2" << 1 << 2;
    QTest::newRow("model 1, three") << modelOneThree << "1" << "3" << 1 << 3;
    QTest::newRow("model 2, two") << firstTwoTemperatures(modelTwoThree, 8) << "2" << "2" << 2 << 2;
    QTest::newRow("model 2, three") << modelTwoThree << "2" << "3" << 2 << 3;
    QStringList reordered = modelTwoThree;
    // Swaps T1Objective and T1NumEvaluations. The names are complete but in another order, which
    // is enough for the detection to fail; the copy then holds model -1 and two temperatures.
    reordered.swapItemsAt(2, 3);
    QTest::newRow("other order") << reordered << "Failed to autodetect" << "Failed to autodetect" << -1 << 2;
}

void TestDeviceTransformationDialog::pulseDecompressionDetection()
{
    QFETCH(QStringList, names);
    QFETCH(QString, model);
    QFETCH(QString, temperatures);
    QFETCH(int, storedModel);
    QFETCH(int, storedTemperatures);
    EditorFixture f;
    f.addAllKinds();
    f.addDeviceType(10);
    f.addDevice(1, 10);
    f.addChannels(10, 500, names);
    auto *copy = f.copy<DeviceTransformationPulseDecompression>(19, 1);
    // A round value, to see it shown as "1000" without exponent or decimals.
    copy->HeaterCurrent = 1000.0;
    auto editor = f.editor(copy);
    QDialog *d = editor.get();
    QCOMPARE(f.widget<QLineEdit>(d, "m_pulseDecompressionPulseModelIDLineEdit")->text(), model);
    QCOMPARE(f.widget<QLineEdit>(d, "m_pulseDecompressionNumTemperaturesLineEdit")->text(), temperatures);
    QCOMPARE(copy->PulseModelID, storedModel);
    QCOMPARE(copy->NumTemperatures, storedTemperatures);
    QCOMPARE(f.widget<QLineEdit>(d, "m_pulseDecompressionHeaterCurrentLineEdit")->text(), QStringLiteral("1000"));
    auto *current = f.widget<QLineEdit>(d, "m_pulseDecompressionHeaterCurrentLineEdit");
    current->clear();
    // Key by key: "1" is the last number.
    QTest::keyClicks(current, QStringLiteral("1,5"));
    QCOMPARE(copy->HeaterCurrent, 1.0);
    auto *timing = f.widget<QLineEdit>(d, "m_pulseDecompressionHeaterTimingLineEdit");
    // The timing is a list kept as text, so commas belong to it and it is stored as typed.
    QTest::keyClicks(timing, QStringLiteral("10,1,20,0"));
    QCOMPARE(copy->HeaterTiming, QStringLiteral("10,1,20,0"));
    // The field is not cleared first: it opens on -1, the key is added at the end, and "-17" is
    // the result.
    QTest::keyClicks(f.widget<QLineEdit>(d, "m_pulseDecompressionTargetDeviceID"), QStringLiteral("7"));
    QCOMPARE(copy->TargetDeviceID, -17);
}

void TestDeviceTransformationDialog::pulseCompression()
{
    EditorFixture f;
    f.addAllKinds();
    f.addDeviceType(10);
    f.addDevice(1, 10);
    f.addChannel(101, 10, QStringLiteral("Trigger"), QStringLiteral("V"));
    // Three temperature channels and one voltage, so the unit filter and the choice by name can be
    // told apart.
    f.addChannel(102, 10, QStringLiteral("Upstream"), QStringLiteral("°C"));
    f.addChannel(103, 10, QStringLiteral("Downstream"), QStringLiteral("°C"));
    f.addChannel(104, 10, QStringLiteral("Heater"), QStringLiteral("°C"));
    auto *copy = f.copy<DeviceTransformationPulseCompression>(18, 1);
    // Three temperatures have the check box of T3 ticked at the opening.
    copy->NumTemperatures = 3;
    auto editor = f.editor(copy);
    QDialog *d = editor.get();
    QCOMPARE(EditorFixture::items(f.widget<QComboBox>(d, "m_pulseCompressionT1ChannelComboBox")),
             (QStringList{"Upstream (°C)", "Downstream (°C)", "Heater (°C)"}));
    // One pattern for all three: all take the downstream candidate.
    for (DeviceTransformationChannelSelection *s : {&copy->T1, &copy->T2, &copy->T3})
        QCOMPARE(s->ChannelDeviceChannelId, 103);
    QCOMPARE(copy->pulse_trigger.ChannelDeviceChannelId, 101);
    QVERIFY(f.widget<QCheckBox>(d, "m_pulseCompressionT3ChannelCheckBox")->isChecked());
    QVERIFY(f.widget<QWidget>(d, "m_pulseCompressionT3ChannelComboBox")->isEnabled());
    // Unticking lowers the number to 2 and disables the combo box, but the chosen channel stays in
    // T3.
    f.widget<QCheckBox>(d, "m_pulseCompressionT3ChannelCheckBox")->click();
    QCOMPARE(copy->NumTemperatures, 2);
    QVERIFY(!f.widget<QWidget>(d, "m_pulseCompressionT3ChannelComboBox")->isEnabled());
    QCOMPARE(copy->T3.ChannelDeviceChannelId, 103);
    // Position 2 of the temperature list is Heater, channel 104. The lists are filtered, so the
    // position is not that of the channel in the device.
    f.widget<QComboBox>(d, "m_pulseCompressionT2ChannelComboBox")->setCurrentIndex(2);
    QCOMPARE(copy->T2.ChannelDeviceChannelId, 104);
    auto *model = f.widget<QLineEdit>(d, "m_pulseCompressionPulseModelIDLineEdit");
    QCOMPARE(model->text(), QStringLiteral("1"));
    model->clear();
    QTest::keyClicks(model, QStringLiteral("2"));
    QCOMPARE(copy->PulseModelID, 2);
}

void TestDeviceTransformationDialog::clipSensorFilters_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("readings");
    // The analog kind reads voltages, so of the six channels only "mV" and "V" remain.
    QTest::newRow("analog") << 15 << "tendrix" << QStringList{"Signal (mV)", "Raw (V)"};
    // "Gs" reads as giga-seconds: flux and time channels are offered.
    QTest::newRow("digital") << 20 << "tendrixDigital" << QStringList{"Flux (Gs)", "Age (h)"};
}

void TestDeviceTransformationDialog::clipSensorFilters()
{
    QFETCH(int, kind);
    QFETCH(QString, prefix);
    QFETCH(QStringList, readings);
    EditorFixture f;
    f.addAllKinds();
    f.addDeviceType(10);
    f.addDevice(1, 10);
    f.addChannel(101, 10, QStringLiteral("Signal"), QStringLiteral("mV"));
    f.addChannel(102, 10, QStringLiteral("Raw"), QStringLiteral("V"));
    f.addChannel(103, 10, QStringLiteral("Clip temperature"), QStringLiteral("°C"));
    f.addChannel(104, 10, QStringLiteral("Humidity"), QStringLiteral("%"));
    f.addChannel(105, 10, QStringLiteral("Flux"), QStringLiteral("Gs"));
    f.addChannel(106, 10, QStringLiteral("Age"), QStringLiteral("h"));
    auto *copy = f.copy(kind, 1);
    // The settings are a base class of both kinds, and the way there leads through the concrete
    // class. The outer cast in the first branch gives both branches one pointer type.
    ClipSensorSettings *settings = kind == 15 ? static_cast<ClipSensorSettings *>(
                                                    static_cast<DeviceTransformationTendrix *>(copy))
                                              : static_cast<DeviceTransformationTendrixDigital *>(copy);
    settings->reading.ChannelType = 0;
    // Humidity exists on the device but does not pass the filter, so the opening replaces it with
    // the first reading offered: 101 for the analog kind, 105 for the digital one.
    settings->reading.ChannelDeviceChannelId = 104;  // "%" is no reading
    settings->CalibrationB = 0.25;
    auto editor = f.editor(copy);
    QDialog *d = editor.get();
    // Both pages name their widgets alike apart from the prefix, so the same checks serve for
    // both.
    auto name = [&](const char *rest) { return QStringLiteral("m_") + prefix + QLatin1String(rest); };
    QCOMPARE(EditorFixture::items(f.widget<QComboBox>(d, name("ReadingChannelComboBox"))), readings);
    QCOMPARE(EditorFixture::items(f.widget<QComboBox>(d, name("TemperatureChannelComboBox"))),
             QStringList{"Clip temperature (°C)"});
    QCOMPARE(settings->reading.ChannelDeviceChannelId, kind == 15 ? 101 : 105);
    QCOMPARE(settings->temperature.ChannelDeviceChannelId, 103);
    // Autodetection is on at the start and the two groups of coefficients are hidden, yet the
    // fields are filled: 0.25 is there to read.
    QVERIFY(f.widget<QWidget>(d, name("TemperatureGroupBox"))->isHidden());
    QVERIFY(f.widget<QWidget>(d, name("CalibrationGroupBox"))->isHidden());
    QCOMPARE(f.widget<QLineEdit>(d, name("CalibrationBLineEdit"))->text(), QStringLiteral("0.25"));
    // The click switches autodetection off, which brings the calibration group into view.
    f.widget<QCheckBox>(d, name("AutodetectCheckBox"))->click();
    QVERIFY(!settings->Autodetect);
    QVERIFY(!f.widget<QWidget>(d, name("CalibrationGroupBox"))->isHidden());
    auto *c = f.widget<QLineEdit>(d, name("TemperatureCLineEdit"));
    c->clear();
    // On the way "-", "-1.5e" and "-1.5e-" are not numbers. The field has to let them stand so
    // that the full text can be typed; the last key then stores -0.015.
    QTest::keyClicks(c, QStringLiteral("-1.5e-2"));
    QCOMPARE(settings->TemperatureC, -0.015);
    // Position 1 is Raw, 102, in the analog list and Age, 106, in the digital one.
    f.widget<QComboBox>(d, name("ReadingChannelComboBox"))->setCurrentIndex(1);
    QCOMPARE(settings->reading.ChannelDeviceChannelId, kind == 15 ? 102 : 106);
}

void TestDeviceTransformationDialog::timeShiftSentence_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("sentence");
    // 90061 seconds, one of each part. The singular is used for 1 and the plural from 2 on.
    QTest::newRow("all parts") << 86400 + 3600 + 60 + 1 << "Data will be shifted forwards by 1 day 1 hour 1 minute 1 second.";
    QTest::newRow("two hours back") << -7200 << "Data will be shifted backwards by 2 hours.";
    QTest::newRow("a minute") << 60 << "Data will be shifted forwards by 1 minute.";
    QTest::newRow("a second back") << -1 << "Data will be shifted backwards by 1 second.";
    QTest::newRow("plurals") << 2 * 86400 + 2 * 3600 + 2 * 60 + 2
                             << "Data will be shifted forwards by 2 days 2 hours 2 minutes 2 seconds.";
    // Parts that are zero are left out, so no hours and minutes appear between the days and the
    // seconds.
    QTest::newRow("days and seconds") << 3 * 86400 + 5 << "Data will be shifted forwards by 3 days 5 seconds.";
    // 24855 days are 2147472000 seconds; the 11647 left are 3 hours, 14 minutes and 7 seconds. One
    // second further back could not be negated in a 32-bit int.
    QTest::newRow("largest back") << -2147483647
                                  << "Data will be shifted backwards by 24855 days 3 hours 14 minutes 7 seconds.";
}

void TestDeviceTransformationDialog::timeShiftSentence()
{
    QFETCH(int, seconds);
    QFETCH(QString, sentence);
    EditorFixture f;
    f.addAllKinds();
    auto *copy = f.copy<DeviceTransformationTimeShift>(16, 1);
    copy->SecondsToShift = seconds;
    auto editor = f.editor(copy);
    auto *label = f.widget<QLabel>(editor.get(), "m_timeShiftInfoLabel");
    QCOMPARE(label->text(), sentence);
    // The opening has to leave the number alone, also at the far end of the range, where a
    // narrower spin box would cut it off.
    QCOMPARE(copy->SecondsToShift, seconds);
    // None of the rows is 0, so this is a real change and the label has to follow.
    f.widget<QSpinBox>(editor.get(), "m_timeShiftSecondsToShiftSpinBox")->setValue(0);
    QCOMPARE(label->text(), QStringLiteral("Data will not be shifted."));
    QCOMPARE(copy->SecondsToShift, 0);
}

void TestDeviceTransformationDialog::timeShiftOpenedAtZero()
{
    EditorFixture f;
    f.addAllKinds();
    auto *copy = f.copy<DeviceTransformationTimeShift>(16, 1);
    // Makes sure that the copy starts at 0. A spin box that is set to the value it already has
    // raises no valueChanged, so the sentence cannot come from a change here; the opening has to
    // write it.
    QCOMPARE(copy->SecondsToShift, 0);
    auto editor = f.editor(copy);
    // The sentence a change to 0 shows, not the form's bare caption.
    QCOMPARE(f.widget<QLabel>(editor.get(), "m_timeShiftInfoLabel")->text(), QStringLiteral("Data will not be shifted."));
    // Changed and back to 0: the same.
    auto *box = f.widget<QSpinBox>(editor.get(), "m_timeShiftSecondsToShiftSpinBox");
    // Away from 0 first, because setting 0 straight away would not be a change.
    box->setValue(-7200);
    QCOMPARE(f.widget<QLabel>(editor.get(), "m_timeShiftInfoLabel")->text(),
             QStringLiteral("Data will be shifted backwards by 2 hours."));
    box->setValue(0);
    QCOMPARE(f.widget<QLabel>(editor.get(), "m_timeShiftInfoLabel")->text(), QStringLiteral("Data will not be shifted."));
    QCOMPARE(copy->SecondsToShift, 0);
}

void TestDeviceTransformationDialog::filterPage()
{
    EditorFixture f;
    f.addAllKinds();
    ordinaryDevice(f);
    auto *copy = f.copy<DeviceTransformationFilter>(14, 1, 1, 1000, 5);
    // Only one of the two limits is on, so the first checks see one number field enabled, the
    // other disabled, and no choice between AND and OR.
    copy->RemoveAbove = true;
    copy->RemoveBelow = false;
    copy->And = false;
    copy->RemoveAboveValue = 0.5;
    copy->target.ChannelType = 0;
    // Supply, in mV. The source is left open and becomes the first input, Diameter in µm, so the
    // unit of the output shows which of the two it follows.
    copy->target.ChannelDeviceChannelId = 103;
    auto editor = f.editor(copy);
    QDialog *d = editor.get();
    auto *andCombo = f.widget<QComboBox>(d, "m_filterAndComboBox");
    QCOMPARE(andCombo->currentText(), QStringLiteral("OR"));
    QVERIFY(f.widget<QWidget>(d, "m_filterRemoveAboveLineEdit")->isEnabled());
    QVERIFY(!f.widget<QWidget>(d, "m_filterRemoveBelowLineEdit")->isEnabled());
    QVERIFY(!andCombo->isEnabled());
    // The unit comes from the target, "mV", and not from the source.
    QCOMPARE(copy->channel(0)->Unit, QStringLiteral("mV"));
    QCOMPARE(referenceOf(&copy->source), (Reference{1, 0, 101, -1, -1}));
    QCOMPARE(f.widget<QLineEdit>(d, "m_filterRemoveAboveLineEdit")->text(), QStringLiteral("0.5"));
    // With both limits on, the way of joining them matters and its combo box is enabled.
    f.widget<QCheckBox>(d, "m_filterRemoveBelowCheckBox")->click();
    QVERIFY(copy->RemoveBelow);
    QVERIFY(andCombo->isEnabled());
    // Index 0 is AND and index 1 is OR.
    andCombo->setCurrentIndex(0);
    QVERIFY(copy->And);
    andCombo->setCurrentIndex(1);
    QVERIFY(!copy->And);
    // Position 3 is "Mean (µm)", output 0 of the stored transformation 201. The output unit
    // changes along with the target.
    f.widget<QComboBox>(d, "m_filterTargetChannelComboBox")->setCurrentIndex(3);
    QCOMPARE(referenceOf(&copy->target), (Reference{1, 1, -1, 201, 0}));
    QCOMPARE(f.widget<QLineEdit>(d, "m_unitLineEdit")->text(), QStringLiteral("µm"));
}

void TestDeviceTransformationDialog::diameterUnits_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QStringList>("outputs");
    // One entry for each output, in order. "keep" is the text the test puts in beforehand, so it
    // marks an output whose unit the page does not write.
    QTest::newRow("correction") << 12 << "µm" << QStringList{"µm", "keep", "µm"};
    QTest::newRow("correction, no unit") << 12 << "" << QStringList{"", "keep", ""};
    QTest::newRow("statistics") << 13 << "mm" << QStringList{"mm", "mm", "keep"};
    // The first three outputs have the input's unit, the last four that unit times seconds.
    QTest::newRow("statistics plus")
        << 17 << "mm" << QStringList{"mm", "mm", "mm", "mm.s", "mm.s", "mm.s", "mm.s"};
    // The same rule with a rate as input: times seconds, "mm.s^-1" becomes "mm".
    QTest::newRow("statistics plus per second")
        << 17 << "mm.s^-1" << QStringList{"mm.s^-1", "mm.s^-1", "mm.s^-1", "mm", "mm", "mm", "mm"};
}

void TestDeviceTransformationDialog::diameterUnits()
{
    QFETCH(int, kind);
    QFETCH(QString, unit);
    QFETCH(QStringList, outputs);
    EditorFixture f;
    f.addAllKinds();
    f.addDeviceType(10);
    f.addDevice(1, 10);
    f.addChannel(101, 10, QStringLiteral("Stem"), unit);
    // As many outputs as the row expects, so both loops cover the whole copy.
    auto *copy = f.copy(kind, 1, outputs.size());
    for (int k = 0; k < outputs.size(); ++k)
        copy->channel(k)->Unit = QStringLiteral("keep");
    auto editor = f.editor(copy);
    for (int k = 0; k < outputs.size(); ++k)
        QCOMPARE(copy->channel(k)->Unit, outputs.at(k));
    // The threshold is a rate of the input: "µm" gives "µm.s^-1", and without a unit "s^-1" stands
    // alone, with no leading dot.
    if (kind == 12)
        QCOMPARE(f.widget<QLabel>(editor.get(), "m_diameterCorrectionThresholdUnitLabel")->text(),
                 unit.isEmpty() ? QStringLiteral("s^-1") : unit + QStringLiteral(".s^-1"));
}

void TestDeviceTransformationDialog::diameterCorrectionIntervals()
{
    EditorFixture f;
    f.addAllKinds();
    ordinaryDevice(f);
    auto *copy = f.copy<DeviceTransformationDiameterCorrection>(12, 1, 3);
    // The 30 seconds are there to see that opening the page does not cut the stored start down to
    // minutes.
    copy->addForcedCorrectionInterval(at(2024, 1, 1, 6, 0, 30), at(2024, 1, 2), 0.125);
    copy->addForcedCorrectionInterval(at(2024, 2, 1), at(2024, 2, 2), 2.5);
    auto editor = f.editor(copy);
    QDialog *d = editor.get();
    auto *force = f.widget<QTreeWidget>(d, "m_diameterCorrectionForceTreeWidget");
    QCOMPARE(force->topLevelItemCount(), 2);
    QCOMPARE(force->topLevelItem(1)->text(2), QStringLiteral("2.5"));
    // The opening makes the first interval current and loads its values into the editors, so the
    // edit below concerns interval 0.
    QCOMPARE(force->currentItem(), force->topLevelItem(0));
    QCOMPARE(f.widget<QDateTimeEdit>(d, "m_diameterCorrectionForceStartDateTimeEdit")->dateTime(),
             at(2024, 1, 1, 6, 0, 30));
    QCOMPARE(f.widget<QLineEdit>(d, "m_diameterCorrectionForceCorrectionLineEdit")->text(), QStringLiteral("0.125"));
    QVERIFY(f.widget<QWidget>(d, "m_diameterCorrectionForceRemoveToolButton")->isEnabled());
    // The page has two lists with their own buttons. The ignore list is empty and stays disabled
    // while the other one is in use.
    QVERIFY(!f.widget<QWidget>(d, "m_diameterCorrectionIgnoreRemoveToolButton")->isEnabled());
    QVERIFY(!f.widget<QWidget>(d, "m_diameterCorrectionIgnoreStartDateTimeEdit")->isEnabled());
    QCOMPARE(copy->forcedCorrectionIntervalStartDateTime(0), at(2024, 1, 1, 6, 0, 30));

    // A typed correction is stored at once; the row shows it after a refill.
    auto *correction = f.widget<QLineEdit>(d, "m_diameterCorrectionForceCorrectionLineEdit");
    // Clearing from code is no edit by the user; the first value stored is that of the key "7".
    correction->clear();
    QTest::keyClicks(correction, QStringLiteral("7"));
    QCOMPARE(copy->forcedCorrectionIntervalCorrection(0), 7.0);
    QCOMPARE(force->topLevelItem(0)->text(2), QStringLiteral("0.125"));

    Prompt::Script script;
    answerAdd(script, at(2024, 5, 1), at(2024, 5, 3), QStringLiteral("1.5"));
    // Adding an interval fills the tree again. That is when row 0 shows the 7 typed before, and
    // the new row 2 becomes current.
    f.widget<QToolButton>(d, "m_diameterCorrectionForceAddToolButton")->click();
    QCOMPARE(script.shown().at(0).title, QStringLiteral("Add forced correction interval"));
    QCOMPARE(copy->forcedCorrectionIntervalCorrection(2), 1.5);
    QCOMPARE(force->topLevelItem(0)->text(2), QStringLiteral("7"));
    QCOMPARE(force->currentItem(), force->topLevelItem(2));

    // The two years lie on either side of the limit: 1950 is kept and 1949 is read as 2049.
    answerAdd(script, at(1950, 1, 1), at(1949, 12, 31, 23, 59));
    f.widget<QToolButton>(d, "m_diameterCorrectionIgnoreAddToolButton")->click();
    QCOMPARE(script.shown().at(1).title, QStringLiteral("Add ignore interval"));
    QCOMPARE(copy->ignoredIntervalStartDateTime(0), at(1950, 1, 1));
    QCOMPARE(copy->ignoredIntervalStopDateTime(0), at(2049, 12, 31, 23, 59));
    QVERIFY(f.widget<QWidget>(d, "m_diameterCorrectionIgnoreStartDateTimeEdit")->isEnabled());
    // Removes the only interval, and the ignore list goes back to its disabled state.
    f.widget<QToolButton>(d, "m_diameterCorrectionIgnoreRemoveToolButton")->click();
    QCOMPARE(copy->ignoredIntervalStartDateTimes.size(), 0);
    QVERIFY(!f.widget<QWidget>(d, "m_diameterCorrectionIgnoreRemoveToolButton")->isEnabled());

    auto *threshold = f.widget<QLineEdit>(d, "m_diameterCorrectionThresholdLineEdit");
    QCOMPARE(threshold->text(), QStringLiteral("0.1"));
    threshold->clear();
    QTest::keyClicks(threshold, QStringLiteral("0.3"));
    QCOMPARE(copy->Threshold, 0.3);
}

void TestDeviceTransformationDialog::forcedIntervalCorrectionIsANumber_data()
{
    // The columns are the text typed into the dialog, whether an interval results, and its
    // correction. Where nothing is added the number is not used.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("added");
    QTest::addColumn<double>("correction");
    QTest::newRow("number") << "1.5" << true << 1.5;
    QTest::newRow("negative exponent") << "-2e-1" << true << -0.2;
    // Neither becomes a correction of 0.
    QTest::newRow("decimal comma") << "1,5" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
}

void TestDeviceTransformationDialog::forcedIntervalCorrectionIsANumber()
{
    QFETCH(QString, typed);
    QFETCH(bool, added);
    QFETCH(double, correction);
    EditorFixture f;
    f.addAllKinds();
    ordinaryDevice(f);
    auto *copy = f.copy<DeviceTransformationDiameterCorrection>(12, 1, 3);
    auto editor = f.editor(copy);
    Prompt::Script script;
    // Starts as the opposite of what is expected, so the check below fails if the function never
    // runs.
    bool okEnabled = !added;
    QString tip;
    // Captured by reference, as the function hands its findings back. The variables live longer
    // than the click that runs it.
    script.answer(QDialog::Accepted, [&](QDialog *dialog) {
        const QList<QDateTimeEdit *> edits = dialog->findChildren<QDateTimeEdit *>();
        QCOMPARE(edits.size(), 2);
        edits.at(0)->setDateTime(at(2024, 5, 1));
        edits.at(1)->setDateTime(at(2024, 5, 3));
        QLineEdit *line = dialog->findChild<QLineEdit *>();
        QVERIFY(line);
        line->setText(typed);
        QDialogButtonBox *buttons = dialog->findChild<QDialogButtonBox *>();
        QVERIFY(buttons);
        // Read while the dialog is open, since the checks after the click no longer have it at
        // hand.
        okEnabled = buttons->button(QDialogButtonBox::Ok)->isEnabled();
        tip = line->toolTip();
    });
    // The script answers with Accepted in every row. For "1,5" and the empty text still no
    // interval may be stored.
    f.widget<QToolButton>(editor.get(), "m_diameterCorrectionForceAddToolButton")->click();
    QCOMPARE(script.shown().size(), 1);
    // Ok waits for a number; the field says why.
    QCOMPARE(okEnabled, added);
    QCOMPARE(tip.contains(QLatin1String("Not a number")), !added);
    QCOMPARE(copy->forcedCorrectionIntervalStartDateTimes.size(), added ? 1 : 0);
    if (added)
        QCOMPARE(copy->forcedCorrectionIntervalCorrection(0), correction);
}

void TestDeviceTransformationDialog::render_data()
{
    QTest::addColumn<int>("kind");
    // The same range as addAllKinds, so no row lacks its catalogue entry.
    for (int kind = 0; kind <= 20; ++kind)
        QTest::newRow(qPrintable(QStringLiteral("kind %1").arg(kind))) << kind;
}

void TestDeviceTransformationDialog::render()
{
    QFETCH(int, kind);
    EditorFixture f;
    f.addAllKinds();
    ordinaryDevice(f);
    // One temperature and one more voltage, so that pages which filter their inputs by unit have
    // something to show.
    f.addChannel(104, 10, QStringLiteral("Temperature down"), QStringLiteral("°C"));
    f.addChannel(105, 10, QStringLiteral("Signal ah"), QStringLiteral("V"));
    f.settings->devices.deviceWithId(1)->FromDateTime = at(2024, 1, 1);
    f.settings->devices.deviceWithId(1)->TillDateTime = at(2024, 6, 30);
    DeviceTransformation *copy = f.copy(kind, 1, 2, 1000, 5);
    // The kinds with a list get an entry or two, so that the picture shows filled rows.
    if (kind == 9)
        static_cast<DeviceTransformationRemove *>(copy)->addInterval(at(2024, 2, 1), at(2024, 3, 1));
    if (kind == 10) {
        DeviceTransformationChannelSelection s;
        s.ChannelDeviceId = 1;
        s.ChannelDeviceChannelId = 101;
        static_cast<DeviceTransformationCombine *>(copy)->addCombineChannel(s);
        s.ChannelDeviceChannelId = 103;
        static_cast<DeviceTransformationCombine *>(copy)->addCombineChannel(s);
    }
    if (kind == 12)
        static_cast<DeviceTransformationDiameterCorrection *>(copy)->addForcedCorrectionInterval(at(2024, 2, 1),
                                                                                              at(2024, 2, 3), 1.5);
    // 1 day, 1 hour, 1 minute and 1 second, which fills all parts of the sentence.
    if (kind == 16)
        static_cast<DeviceTransformationTimeShift *>(copy)->SecondsToShift = 90061;
    auto editor = f.editor(copy);
    editor->show();
    // Waits until the window is really on the screen, so that its layout is done before the
    // picture is taken.
    QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
    const QImage image = editor->grab().toImage();
    QVERIFY(!image.isNull());
    // A null check alone would pass for a window that has collapsed to a strip.
    QVERIFY(image.height() > 100);
    const QString folder = qEnvironmentVariable("QUORVANE_TEST_OUTPUT");
    // The checks above have run by now; without a folder only the saving is left out, and the row
    // is reported as skipped.
    if (folder.isEmpty())
        QSKIP("QUORVANE_TEST_OUTPUT is not set");
    QVERIFY(QDir().mkpath(folder));
    // The number has two digits, as in kind03, so that the files sort in the order of the kinds.
    QVERIFY(image.save(QDir(folder).filePath(QStringLiteral("devicetransformationdialog-kind%1.png").arg(kind, 2, 10,
                                                                                                      QLatin1Char('0')))));
}

// Supplies main with the application object that widgets need. The include after it is required
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestDeviceTransformationDialog)
#include "test_devicetransformationdialog.moc"
