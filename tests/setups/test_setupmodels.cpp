/*
 * Checks the markup text that setup models, their simulation and calibration blocks and their
 * entries are written to and read from, along with the finders, copies and value caches around
 * them. Expected text is compared character by character, while reads go through parseText() into
 * an object that is either fresh or already filled, which shows what a read replaces and what it
 * leaves alone. The same block follows different rules when it is read as a child of a setup model
 * and when it is read on its own, so both paths have cases. Test objects are local to their case,
 * and what the cases share is constant text and small builder functions, so they need no
 * particular order.
 */
#include "setupmodel.h"
#include "setupstest.h"

#include <QtTest>

// Qt Test finds the cases through the meta-object and runs the private slots in declaration order.
// A new case therefore needs a declaration under private slots; a plain member function would
// compile but not run.
class TestSetupModels : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once before the first case. Test mode points the writable
    // QStandardPaths locations at separate test folders, so path lookups during the run do not
    // lead to the user's real settings or data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Qt Test pairs this slot with entryStream() by the _data suffix and runs entryStream() once
    // per row, so both names must change together.
    void entryStream_data();
    void entryStream();
    void defaultSetupModelStream();
    void simulationWriteOrder();
    void roundTripKeepsEveryDigit();
    void childrenInEitherOrder();
    void simulationChildReplacesWholeBlock();
    void elementWithoutChildrenKeepsSettings();
    void simulationOwnElementKeepsAlgebraic();
    void entriesOutsideWrappers();
    void calibrationReadReplacesEntries();
    void calibrationChildDropsSeries();
    void truncatedChildKeepsHeldSettings();
    void simulationFinders();
    void optimizerVariableWithIdSearchesOwnId();
    void copyIsIndependent();
    void valueCachesMergeGapChunks();
    void listFindersAndRemove();
    void truncatedReplyDropsSetupModel();
};

// Builds noon stamps on consecutive days of January 2024: stamps(10, 2) gives 10 and 11 January.
// The last day, firstDay + count - 1, must not pass 31, because QDate does not roll over into
// February but becomes invalid. A count of zero gives an empty vector.
static QVector<QDateTime> stamps(int firstDay, int count)
{
    QVector<QDateTime> result;
    for (int i = 0; i < count; ++i)
        result.append(QDateTime(QDate(2024, 1, firstDay + i), QTime(12, 0)));
    return result;
}

void TestSetupModels::entryStream_data()
{
    // The column names and types must match the QFETCH lines in entryStream(), which look the
    // values up by name at run time.
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");

    // The first six rows stream default-constructed entries, so they fix the defaults as well as
    // the attribute order. Unset ids are written as -1, and an entry has a separate end tag and a
    // closing newline even though it has no content.
    QTest::newRow("parameter") << SetupModelSimulationParameter().stream()
        << "<SetupModelSimulationParameter SetupModelId=\"-1\" ParameterId=\"-1\" Value=\"0\"></SetupModelSimulationParameter>\n";
    QTest::newRow("derived") << SetupModelSimulationDerivedVariable().stream()
        << "<SetupModelSimulationDerivedVariable SetupModelId=\"-1\" DerivedVariableId=\"-1\" InitialValue=\"0\">"
           "</SetupModelSimulationDerivedVariable>\n";
    QTest::newRow("algebraic") << SetupModelSimulationAlgebraicVariable().stream()
        << "<SetupModelSimulationAlgebraicVariable SetupModelId=\"-1\" AlgebraicVariableId=\"-1\">"
           "</SetupModelSimulationAlgebraicVariable>\n";
    QTest::newRow("data") << SetupModelSimulationDataVariable().stream()
        << "<SetupModelSimulationDataVariable SetupModelId=\"-1\" DataVariableId=\"-1\" DeviceId=\"-1\" Type=\"0\" "
           "DeviceChannelId=\"-1\" DeviceTransformationId=\"-1\" DeviceTransformationChannelId=\"-1\">"
           "</SetupModelSimulationDataVariable>\n";
    QTest::newRow("optimizer") << SetupModelCalibrationOptimizerVariable().stream()
        << "<SetupModelCalibrationOptimizerVariable Id=\"-1\" SetupModelId=\"-1\" VariableType=\"0\" VariableId=\"-1\" "
           "Minimum=\"0\" Maximum=\"1\" InitialValue=\"0.5\"></SetupModelCalibrationOptimizerVariable>\n";
    QTest::newRow("objective") << SetupModelCalibrationObjectiveVariable().stream()
        << "<SetupModelCalibrationObjectiveVariable Id=\"-1\" SetupModelId=\"-1\" VariableType=\"0\" VariableId=\"-1\" "
           "StdDev=\"1\" DeviceId=\"-1\" Type=\"0\" DeviceChannelId=\"-1\" DeviceTransformationId=\"-1\" "
           "DeviceTransformationChannelId=\"-1\"></SetupModelCalibrationObjectiveVariable>\n";

    // This row covers number formatting. 0.1 + 0.2 is not the double nearest 0.3, so it needs all
    // 17 digits, 0.30000000000000004, to read back unchanged; a shorter fixed precision would
    // write 0.3. 1e6 comes out in exponent form as 1e+06.
    SetupModelCalibrationOptimizerVariable o;
    o.Id = 7;
    o.VariableType = 2; // a code the client does not know, passed on
    o.Minimum = -0.001;
    o.Maximum = 1e6;
    o.InitialValue = 0.1 + 0.2;
    QTest::newRow("optimizer filled") << o.stream()
        << "<SetupModelCalibrationOptimizerVariable Id=\"7\" SetupModelId=\"-1\" VariableType=\"2\" VariableId=\"-1\" "
           "Minimum=\"-0.001\" Maximum=\"1e+06\" InitialValue=\"0.30000000000000004\">"
           "</SetupModelCalibrationOptimizerVariable>\n";
}

void TestSetupModels::entryStream()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

// The text of an untouched simulation block as it stands inside a setup model, hence the two
// leading spaces. The wrappers are written even when their lists are empty, and there is no
// wrapper for algebraic variables.
static const QString kDefaultSimulation =
    "  <SetupModelSimulation SetupModelId=\"-1\" OutputInterval=\"0.1\" Solver=\"0\" AlgebraicStepSize=\"0.1\" "
    "EulerStepSize=\"0.1\" FourthOrderFixedStepSize=\"0.1\" FourthOrderVariableAccuracy=\"1e-06\" "
    "FourthOrderVariableMaxStepSize=\"0.01\" CvodeRelativeAccuracy=\"1e-06\" CvodeAbsoluteAccuracy=\"1e-12\" "
    "CvodeStiffProblem=\"0\" CvodeFixStepSize=\"0\" CvodeStepSize=\"0.1\">\n"
    "    <SetupModelSimulationParameters>\n"
    "    </SetupModelSimulationParameters>\n"
    "    <SetupModelSimulationDerivedVariables>\n"
    "    </SetupModelSimulationDerivedVariables>\n"
    "    <SetupModelSimulationDataVariables>\n"
    "    </SetupModelSimulationDataVariables>\n"
    "  </SetupModelSimulation>\n";

static const QString kDefaultCalibration =
    "  <SetupModelCalibration SetupModelId=\"-1\" StartHour=\"0\" Period=\"1\" WindowSize=\"2\">\n"
    "    <SetupModelCalibrationOptimizerVariables>\n"
    "    </SetupModelCalibrationOptimizerVariables>\n"
    "    <SetupModelCalibrationObjectiveVariables>\n"
    "    </SetupModelCalibrationObjectiveVariables>\n"
    "  </SetupModelCalibration>\n";

// A default setup model writes both child blocks in full, simulation before calibration.
// Date-times that were never set become empty attributes, and the flags are written as 0.
void TestSetupModels::defaultSetupModelStream()
{
    QCOMPARE(SetupModel().stream(),
             "<SetupModel Id=\"-1\" SetupId=\"-1\" ModelId=\"-1\" Name=\"\" Description=\"\" StartDateTime=\"\" "
             "StopDateTime=\"\" CalculateSimulation=\"0\" CalculateCalibration=\"0\">\n"
                 + kDefaultSimulation + kDefaultCalibration + "</SetupModel>\n");

    // Inside a list the whole setup model moves one level deeper, so the simulation element goes
    // from two leading spaces to four. Only the edges are checked here, since the full text is
    // compared above.
    SetupModels list;
    list.add(SetupModel());
    QVERIFY(list.stream().startsWith("<SetupModels>\n  <SetupModel Id=\"-1\""));
    QVERIFY(list.stream().contains("\n    <SetupModelSimulation SetupModelId"));
    QVERIFY(list.stream().endsWith("  </SetupModel>\n</SetupModels>\n"));
}

// Shared sample with non-default settings. The ids are distinct across the lists (parameters 1 and
// 2, data 11, algebraic 21, derived 31), so a finder that searched the wrong list would show up.
// Several cases depend on these ids, on Solver 4 and on the entry counts, so a change here affects
// them too.
static SetupModelSimulation filledSimulation()
{
    SetupModelSimulation s;
    s.SetupModelId = 3;
    s.OutputInterval = 1.0 / 3.0;
    s.Solver = 4;
    s.CvodeStiffProblem = true;
    SetupModelSimulationParameter p;
    p.SetupModelId = 3;
    p.ParameterId = 1;
    p.Value = 0.123456789;
    s.parameters.add(p);
    // The same object is changed and added again, which works because add() stores a copy: the
    // first entry keeps id 1 and its own value.
    p.ParameterId = 2;
    p.Value = 2e-7;
    s.parameters.add(p);
    SetupModelSimulationDataVariable d;
    d.DataVariableId = 11;
    d.Type = 5;
    s.dataVariables.add(d);
    SetupModelSimulationAlgebraicVariable a;
    a.AlgebraicVariableId = 21;
    s.algebraicVariables.add(a);
    SetupModelSimulationDerivedVariable v;
    v.DerivedVariableId = 31;
    v.InitialValue = 7.25;
    s.derivedVariables.add(v);
    return s;
}

void TestSetupModels::simulationWriteOrder()
{
    SetupModelSimulation s = filledSimulation();
    const QString text = s.stream();
    const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    QStringList tags;
    // Reduces a line to its tag name: the text before the first blank, without the closing
    // bracket. A parameter entry gives "<SetupModelSimulationParameter"; its end tag is on the
    // same line and so is not listed separately.
    for (QString const &line : lines)
        tags.append(line.trimmed().section(' ', 0, 0).remove('>'));
    // The sample adds its data variable before its derived variable, yet derived variables come
    // first here. The order is thus set by stream() and not by the order of filling.
    QCOMPARE(tags, QStringList({"<SetupModelSimulation",
                                "<SetupModelSimulationParameters",
                                "<SetupModelSimulationParameter",
                                "<SetupModelSimulationParameter",
                                "</SetupModelSimulationParameters",
                                "<SetupModelSimulationDerivedVariables",
                                "<SetupModelSimulationDerivedVariable",
                                "</SetupModelSimulationDerivedVariables",
                                "<SetupModelSimulationDataVariables",
                                "<SetupModelSimulationDataVariable",
                                "</SetupModelSimulationDataVariables",
                                "</SetupModelSimulation"}));
    // The sample does hold algebraic entry 21, so this shows that the list is left out even when
    // filled.
    QVERIFY(!text.contains("SetupModelSimulationAlgebraic"));
    QVERIFY(text.contains("\n    <SetupModelSimulationParameter SetupModelId=\"3\" ParameterId=\"2\" Value=\"2e-07\">"));
    // Sixteen digits are enough for 1.0 / 3.0 to read back as the same double.
    QVERIFY(text.contains(" OutputInterval=\"0.3333333333333333\" Solver=\"4\" "));
    QVERIFY(text.contains(" CvodeStiffProblem=\"1\" CvodeFixStepSize=\"0\" "));
}

// Writes a filled setup model, reads it into a fresh one and writes that again. The name contains
// an ampersand and quotes, which have to be escaped in an attribute and restored on reading.
void TestSetupModels::roundTripKeepsEveryDigit()
{
    SetupModel m;
    m.Id = 3;
    m.SetupId = 1;
    m.ModelId = 8;
    m.Name = "Model & \"one\"";
    m.StartDateTime = QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6));
    m.CalculateSimulation = true;
    m.simulation = filledSimulation();
    SetupModelCalibrationOptimizerVariable o;
    o.Id = 5;
    o.InitialValue = 0.987654321012345;
    m.calibration.optimizerVariables.add(o);
    SetupModelCalibrationObjectiveVariable j;
    j.Id = 6;
    j.StdDev = 0.05;
    m.calibration.objectiveVariables.add(j);
    m.calibration.StartHour = 6.5;

    // The setup dialog copies by text: a copy made twice must not drift.
    const QString text = m.stream();
    SetupModel read;
    QVERIFY(parseText(read, text));
    // QCOMPARE on doubles accepts a relative difference of about 1e-12, so these checks alone
    // would miss a lost last digit. The comparison of the two texts at the end is the strict one.
    QCOMPARE(read.simulation.OutputInterval, 1.0 / 3.0);
    QCOMPARE(read.simulation.parameterWithId(1)->Value, 0.123456789);
    QCOMPARE(read.calibration.optimizerVariableWithId(5)->InitialValue, 0.987654321012345);
    QCOMPARE(read.Name, m.Name);
    QCOMPARE(read.StartDateTime, m.StartDateTime);
    // The stop time was never set, so it travels as an empty attribute and has to come back as an
    // invalid date-time, not as some default date.
    QVERIFY(!read.StopDateTime.isValid());
    QVERIFY(read.CalculateSimulation);
    QVERIFY(!read.CalculateCalibration);
    QVERIFY(read.simulation.algebraicVariables.items.isEmpty()); // never travels
    // Since the text carries no algebraic entries, a copy made through text has to take this list
    // over by direct assignment.
    read.simulation.algebraicVariables = m.simulation.algebraicVariables;
    QCOMPARE(read.stream(), text);
}

// Calibration comes before simulation here, the reverse of the order in which stream() writes
// them. Attributes missing from a child take their defaults, such as WindowSize 2 and
// OutputInterval 0.1.
void TestSetupModels::childrenInEitherOrder()
{
    SetupModel m;
    QVERIFY(parseText(m, "<SetupModel Id=\"2\">"
                         "<SetupModelCalibration SetupModelId=\"2\" Period=\"24\"/>"
                         "<SetupModelSimulation SetupModelId=\"2\" Solver=\"3\"/>"
                         "</SetupModel>"));
    QCOMPARE(m.Id, 2);
    QCOMPARE(m.calibration.Period, 24.0);
    QCOMPARE(m.calibration.WindowSize, 2.0);
    QCOMPARE(m.simulation.Solver, 3);
    QCOMPARE(m.simulation.OutputInterval, 0.1);

    SetupModel empty;
    // The flag is written as 0 or 1, but a 2 is read as true as well.
    QVERIFY(parseText(empty, "<SetupModel Id=\"4\" StartDateTime=\"\" CalculateCalibration=\"2\"/>"));
    QVERIFY(!empty.StartDateTime.isValid());
    QVERIFY(empty.CalculateCalibration);
}

// A simulation child stands for the complete block: the held one is replaced, not merged. Solver 4
// becomes 1, the third-of-a-unit OutputInterval returns to 0.1, and lists the element does not
// mention end up empty, including the algebraic one that the text cannot carry.
void TestSetupModels::simulationChildReplacesWholeBlock()
{
    SetupModel m;
    m.simulation = filledSimulation();
    m.simulation.parameters.items[0].addData(stamps(1, 2), {1, 2});
    m.simulation.algebraicVariables.items[0].addData(stamps(1, 2), {3, 4});

    QVERIFY(parseText(m, "<SetupModel><SetupModelSimulation Solver=\"1\">"
                         "<SetupModelSimulationParameters>"
                         "<SetupModelSimulationParameter ParameterId=\"1\" Value=\"9\"/>"
                         "</SetupModelSimulationParameters>"
                         "</SetupModelSimulation></SetupModel>"));
    // Defaults for what the element lacks, not the old settings.
    QCOMPARE(m.simulation.SetupModelId, -1);
    QCOMPARE(m.simulation.OutputInterval, 0.1);
    QVERIFY(!m.simulation.CvodeStiffProblem);
    QCOMPARE(m.simulation.Solver, 1);
    QCOMPARE(m.simulation.parameters.items.size(), 1);
    QCOMPARE(m.simulation.parameterWithId(1)->Value, 9.0);
    // Parameter 1 exists both before and after the read, but the new entry is a fresh one, so the
    // two cached values of the old entry are gone.
    QVERIFY(m.simulation.parameterWithId(1)->values.isEmpty());
    QVERIFY(m.simulation.algebraicVariables.items.isEmpty());
    QVERIFY(m.simulation.dataVariables.items.isEmpty());
    QVERIFY(m.simulation.derivedVariables.items.isEmpty());
}

// Counterpart of the previous case: without child elements both blocks stay as they are, cached
// series included, and only the Name attribute is applied. A setup model can thus be renamed
// without losing its results.
void TestSetupModels::elementWithoutChildrenKeepsSettings()
{
    SetupModel m;
    m.simulation = filledSimulation();
    m.simulation.algebraicVariables.items[0].addData(stamps(1, 2), {3, 4});
    m.calibration.objectiveValues.addData(stamps(1, 3), {1, 2, 3});
    QVERIFY(parseText(m, "<SetupModel Name=\"renamed\"/>"));
    QCOMPARE(m.Name, QString("renamed"));
    QCOMPARE(m.simulation.Solver, 4);
    QCOMPARE(m.simulation.algebraicVariables.items[0].values.size(), 2);
    QCOMPARE(m.calibration.objectiveValues.values.size(), 3);
}

// Read on its own, the block is updated in place and not replaced. Attributes that are present
// overwrite, absent ones keep their value, and the parameter, derived and data lists are emptied
// and refilled from the element. The algebraic list is left alone because the text never brings
// its entries back.
void TestSetupModels::simulationOwnElementKeepsAlgebraic()
{
    SetupModelSimulation s = filledSimulation();
    // Taken before the read and compared as an address afterwards, so the entry must not merely be
    // equal but still be the same object. Pointers held to algebraic entries survive such a read.
    SetupModelSimulationAlgebraicVariable *algebraic = s.algebraicVariableWithId(21);
    QVERIFY(parseText(s, "<SetupModelSimulation EulerStepSize=\"0.5\">"
                         "<SetupModelSimulationDataVariable DataVariableId=\"12\"/>"
                         "</SetupModelSimulation>"));
    QCOMPARE(s.EulerStepSize, 0.5);
    QCOMPARE(s.Solver, 4); // absent attribute kept
    QVERIFY(s.parameters.items.isEmpty());
    QVERIFY(s.derivedVariables.items.isEmpty());
    QCOMPARE(s.dataVariables.items.size(), 1);
    QCOMPARE(s.dataVariableWithId(12)->DataVariableId, 12);
    QCOMPARE(s.algebraicVariableWithId(21), algebraic);
}

// Entries are recognised by their own tag, not by the wrapper around them. A parameter without a
// wrapper is accepted, and a derived variable inside the data wrapper still goes to the derived
// list. An algebraic entry is ignored.
void TestSetupModels::entriesOutsideWrappers()
{
    SetupModelSimulation s;
    QVERIFY(parseText(s, "<SetupModelSimulation>"
                         "<SetupModelSimulationParameter ParameterId=\"1\"/>"
                         "<SetupModelSimulationAlgebraicVariable AlgebraicVariableId=\"2\"/>"
                         "<SetupModelSimulationDataVariables>"
                         "<SetupModelSimulationDerivedVariable DerivedVariableId=\"3\" InitialValue=\"x\"/>"
                         "</SetupModelSimulationDataVariables>"
                         "</SetupModelSimulation>"));
    QCOMPARE(s.parameters.items.size(), 1);
    QVERIFY(s.algebraicVariables.items.isEmpty());
    QCOMPARE(s.derivedVariables.items.size(), 1);
    // The text "x" is not a number and is read as 0. The fuzzy comparison leaves no tolerance at
    // zero, so the value has to be exactly 0.
    QCOMPARE(s.derivedVariableWithId(3)->InitialValue, 0.0);
    QVERIFY(s.dataVariables.items.isEmpty());

    SetupModelCalibration c;
    QVERIFY(parseText(c, "<SetupModelCalibration>"
                         "<SetupModelCalibrationObjectiveVariable Id=\"1\"/>"
                         "<SetupModelCalibrationObjectiveVariables>"
                         "<SetupModelCalibrationOptimizerVariable Id=\"2\"/>"
                         "</SetupModelCalibrationObjectiveVariables>"
                         "</SetupModelCalibration>"));
    QCOMPARE(c.objectiveVariables.items.size(), 1);
    QCOMPARE(c.optimizerVariables.items.size(), 1);
    QCOMPARE(c.optimizerVariables.items.at(0).Id, 2);
}

// Calibration read on its own: both entry lists are replaced, so optimizer 1 gives way to 8 and 9
// in document order, and the objective list becomes empty because the element names none.
void TestSetupModels::calibrationReadReplacesEntries()
{
    SetupModelCalibration c;
    SetupModelCalibrationOptimizerVariable o;
    o.Id = 1;
    c.optimizerVariables.add(o);
    c.objectiveVariables.add(SetupModelCalibrationObjectiveVariable());
    c.objectiveValues.addData(stamps(1, 2), {1, 2});
    QVERIFY(parseText(c, "<SetupModelCalibration WindowSize=\"48\">"
                         "<SetupModelCalibrationOptimizerVariables>"
                         "<SetupModelCalibrationOptimizerVariable Id=\"8\" VariableType=\"1\"/>"
                         "<SetupModelCalibrationOptimizerVariable Id=\"9\"/>"
                         "</SetupModelCalibrationOptimizerVariables>"
                         "</SetupModelCalibration>"));
    QCOMPARE(c.WindowSize, 48.0);
    QCOMPARE(c.optimizerVariables.ids(), QList<int>({8, 9}));
    QCOMPARE(c.optimizerVariableWithId(8)->VariableType, 1);
    QVERIFY(c.objectiveVariables.items.isEmpty());
    QCOMPARE(c.objectiveValues.values.size(), 2); // its own read keeps the series
}

// Read as a child, the calibration block is replaced as a whole, so the objective series goes too,
// unlike when the block is read on its own. Optimizer 8 is in both old and new block but still
// loses its cached values.
void TestSetupModels::calibrationChildDropsSeries()
{
    SetupModel m;
    m.calibration.objectiveValues.addData(stamps(1, 2), {1, 2});
    SetupModelCalibrationOptimizerVariable o;
    o.Id = 8;
    // add() returns a pointer to the stored entry; adding the data to the local object afterwards
    // would not reach the list.
    m.calibration.optimizerVariables.add(o)->addData(stamps(1, 2), {1, 2});
    QVERIFY(parseText(m, "<SetupModel><SetupModelCalibration>"
                         "<SetupModelCalibrationOptimizerVariable Id=\"8\"/>"
                         "</SetupModelCalibration></SetupModel>"));
    QVERIFY(m.calibration.objectiveValues.values.isEmpty());
    QVERIFY(m.calibration.optimizerVariableWithId(8)->values.isEmpty());
}

// The input ends inside a parameter tag, so parseText() reports failure. The setup model's own
// start tag was complete, so its Name is already applied, but the held simulation is only
// exchanged once the child has been read to its end. Solver therefore stays 4, not 2, and both
// parameters remain.
void TestSetupModels::truncatedChildKeepsHeldSettings()
{
    SetupModel m;
    m.simulation = filledSimulation();
    m.calibration.Period = 12;
    QVERIFY(!parseText(m, "<SetupModel Name=\"answer\"><SetupModelSimulation Solver=\"2\">"
                          "<SetupModelSimulationParameter ParameterId=\"1\""));
    QCOMPARE(m.Name, QString("answer"));
    QCOMPARE(m.simulation.Solver, 4);
    QCOMPARE(m.simulation.parameters.items.size(), 2);
    QCOMPARE(m.simulation.algebraicVariables.items.size(), 1);
    QCOMPARE(m.calibration.Period, 12.0);
}

// The finders return null when nothing matches, in an empty block as well as in a filled one, so
// callers have to check before using the result.
void TestSetupModels::simulationFinders()
{
    SetupModelSimulation s;
    QCOMPARE(s.parameterWithId(1), nullptr);
    QCOMPARE(s.dataVariableWithId(1), nullptr);
    QCOMPARE(s.algebraicVariableWithId(1), nullptr);
    QCOMPARE(s.derivedVariableWithId(1), nullptr);
    s = filledSimulation();
    SetupModelSimulationParameter second;
    second.ParameterId = 1;
    second.Value = -1;
    s.parameters.add(second);
    // Two parameters now have id 1. Comparing addresses shows that the first one in list order is
    // returned, not the later one with value -1.
    QCOMPARE(s.parameterWithId(1), &s.parameters.items[0]);
    QCOMPARE(s.parameterWithId(3), nullptr);
    QCOMPARE(s.dataVariableWithId(11)->Type, 5);
    QCOMPARE(s.algebraicVariableWithId(21), &s.algebraicVariables.items[0]);
    QCOMPARE(s.derivedVariableWithId(31)->InitialValue, 7.25);
    QCOMPARE(s.derivedVariableWithId(-1), nullptr);
}

// The entry has different numbers in Id and VariableId, so the finder must succeed for 7 and
// return null for 3.
void TestSetupModels::optimizerVariableWithIdSearchesOwnId()
{
    SetupModelCalibration c;
    QCOMPARE(c.optimizerVariableWithId(7), nullptr);
    SetupModelCalibrationOptimizerVariable o;
    o.Id = 7;
    o.VariableId = 3;
    c.optimizerVariables.add(o);
    QCOMPARE(c.optimizerVariableWithId(7), &c.optimizerVariables.items[0]);
    QCOMPARE(c.optimizerVariableWithId(3), nullptr);
}

// Copying a setup model or a whole list has to copy the entries as well. If entries were shared,
// discarding a changed copy would alter or empty the original.
void TestSetupModels::copyIsIndependent()
{
    SetupModels list;
    SetupModel *held = list.add(SetupModel());
    held->Id = 1;
    held->simulation = filledSimulation();
    SetupModelSimulationParameter *entry = held->simulation.parameterWithId(1);
    entry->addData(stamps(1, 2), {1, 2});
    held->calibration.objectiveValues.addData(stamps(1, 1), {5});

    // A dialog's working copy, changed and thrown away.
    SetupModel copy = *held;
    copy.simulation.parameterWithId(1)->addData(stamps(10, 1), {9});
    copy.simulation.parameters.clear();
    copy.calibration.objectiveValues.clearData(QDateTime(), QDateTime());

    // The copy has added a value for 10 January and then cleared its parameters. The pointer taken
    // before copying must still lead to the original entry, with only the values 1 and 2.
    QCOMPARE(held->simulation.parameterWithId(1), entry);
    QCOMPARE(entry->values, QVector<double>({1, 2}));
    QCOMPARE(held->simulation.parameters.items.size(), 2);
    QCOMPARE(held->calibration.objectiveValues.values.size(), 1);

    // The same check for the list's copy constructor: writing 42 through the second list leaves
    // the first list's entry at its old value.
    SetupModels other(list);
    other.setupModel(0)->simulation.parameterWithId(1)->Value = 42;
    QCOMPARE(entry->Value, 0.123456789);
}

// Each value equals its day of the month, so the expected vector shows the time order directly.
// Days 5 and 6 arrive last but have to be placed between 2 and 10; comparing only with the first
// and last cached stamp would wrongly treat them as already held.
void TestSetupModels::valueCachesMergeGapChunks()
{
    // A chunk that falls in a gap of the cached span is kept, not dropped.
    SetupModelSimulationDerivedVariable v;
    v.addData(stamps(1, 2), {1, 2});
    v.addData(stamps(10, 2), {10, 11});
    v.addData(stamps(5, 2), {5, 6});
    QCOMPARE(v.values, QVector<double>({1, 2, 5, 6, 10, 11}));

    SetupModelCalibrationOptimizerVariable o;
    o.addData(stamps(1, 2), {1, 2});
    o.addData(stamps(10, 1), {10});
    o.addData(stamps(5, 1), {5});
    QCOMPARE(o.values, QVector<double>({1, 2, 5, 10}));
}

// The list holds ids 1, 2, 2, 3 at positions 0 to 3. Lookup by position returns null for -1 and 4,
// and lookup by id returns the first match, position 1 for id 2.
void TestSetupModels::listFindersAndRemove()
{
    SetupModels list;
    QCOMPARE(list.setupModel(0), nullptr);
    for (int id : {1, 2, 2, 3}) {
        SetupModel m;
        m.Id = id;
        list.add(m);
    }
    QCOMPARE(list.items.size(), 4); // no key: a held Id is stored again
    QCOMPARE(list.setupModel(-1), nullptr);
    QCOMPARE(list.setupModel(4), nullptr);
    QCOMPARE(list.setupModelWithId(2), list.setupModel(1));
    QCOMPARE(list.setupModelWithId(-1), nullptr);
    SetupModel *three = list.setupModel(3);
    // remove() takes an id and deletes every match, so both entries with id 2 go and two remain.
    // Id 3 moves from position 3 to 1 but keeps its address, so pointers to the remaining setup
    // models stay valid.
    list.remove(2);
    QCOMPARE(list.items.size(), 2);
    QCOMPARE(list.setupModel(1), three);
}

// The reply breaks off inside the second setup model. The first was complete and is kept, while
// the second is dropped although its Id had already been read. The lookup of -1 makes sure that no
// entry with the default id is left behind either.
void TestSetupModels::truncatedReplyDropsSetupModel()
{
    SetupModels list;
    QVERIFY(!parseText(list, "<SetupModels><SetupModel Id=\"1\"/>"
                             "<SetupModel Id=\"2\"><SetupModelSimulation Solver=\"1\">"));
    QCOMPARE(list.items.size(), 1);
    QCOMPARE(list.setupModelWithId(2), nullptr);
    QCOMPARE(list.setupModelWithId(-1), nullptr);
}

// Supplies a main() with a QCoreApplication, so the test runs without a display. The moc include
// that follows is needed because the Q_OBJECT class is declared in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestSetupModels)
#include "test_setupmodels.moc"
