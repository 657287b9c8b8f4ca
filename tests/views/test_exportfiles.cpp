/*
 * Runs whole exports with a scripted answer to the save dialog and compares the files they leave
 * in the fixture's folder character by character. init() sets a one-day period and empties the
 * folder, run() queues the file name, starts the export and waits until the writer is done, and
 * the test then reads the files and the boxes shown. Dates, times and decimal signs follow the
 * default QLocale, so a test sets it before run() and cleanup() restores the system's. Several
 * tests also follow exportPath(), which a successful device export sets to the chosen folder and a
 * cancelled or failed export leaves alone.
 */
#include "channel.h"
#include "exportfixture.h"

#include "devicetransformationequation.h"

#include <QDir>

// Export files written after a download: exact texts under a point- and a
// comma-decimal locale, the save dialogs, both layouts of several series,
// the messages, and names from the service that must not steer a path.
class TestExportFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void deviceFiles_data();
    void deviceFiles();
    void combinedDeviceFiles_data();
    void combinedDeviceFiles();
    void channelFile_data();
    void channelFile();
    void channelWithoutSamplesAsksNothing();
    void modelFiles_data();
    void modelFiles();
    void optimizerVariablesLayouts_data();
    void optimizerVariablesLayouts();
    void cancelledSaveDialogWritesNothing();
    void unopenableFileIsReported();
    void sameNamedSeriesGetTheirOwnFiles_data();
    void sameNamedSeriesGetTheirOwnFiles();
    void unwritableFileIsReported_data();
    void unwritableFileIsReported();
    void hostileNamesStayInTheFolder();

private:
    // Runs an export to its end, the save dialog answered with fileName.
    bool run(std::function<void()> const &start, QString const &fileName);
    QString path(QString const &name) const { return f->folder.path() + "/" + name; }
    std::unique_ptr<ExportFixture> f;
    // Fixed locales instead of the system's, so that the expected texts are the same on every
    // machine.
    QLocale const point{QLocale::English, QLocale::UnitedStates};
    QLocale const comma{QLocale::German, QLocale::Germany};
};

void TestExportFiles::initTestCase()
{
    f = std::make_unique<ExportFixture>();
    QVERIFY(f->start());
}

// The period from 10:00 to 18:00 encloses the samples at 12:00:00 and 12:30:15. The folder is
// deleted and made anew because tests list its whole content, and a file left by an earlier test
// would spoil the count.
void TestExportFiles::init()
{
    f->reset("2026-06-02 10:00:00", "2026-06-02 18:00:00");
    QDir(f->folder.path()).removeRecursively();
    QDir().mkpath(f->folder.path());
}

// The default locale holds for the whole process, and the transformation belongs to the shared
// fixture, so both would reach into the next test.
void TestExportFiles::cleanup()
{
    QLocale::setDefault(QLocale::system());
    f->transformation(401)->Hidden = false;
    f->transformation(401)->channel(0)->Name = "Mean temperature";
}

// True means only that the export has ended and the dialog took its answer, not that a file was
// written: failed and cancelled exports return true as well. An export that never shows a save
// dialog leaves the answer pending and gives false after 10 seconds. An empty QString as fileName
// stands for a cancelled dialog.
bool TestExportFiles::run(std::function<void()> const &start, QString const &fileName)
{
    // Queued before start(), so that the answer is ready whenever the dialog opens.
    f->demo.script.answerFileName(fileName);
    start();
    // The pump runs again once the writer is done, whichever way it ended.
    return QTest::qWaitFor([&] { return f->exports->requestTimer().isActive() && f->demo.script.pending() == 0; },
                           10000);
}

void TestExportFiles::deviceFiles_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("gap");  // humidity has no value at the first stamp
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("transformation");
    // The raw channels share one table in the main file, and the transformation's output gets a
    // file of its own. Numbers carry no group separators, as 1000000 shows, and very small or
    // large ones take exponent form.
    QTest::newRow("point decimals")
        << point << false
        << "Date\tTime\tTemperature (°C)\tRelative humidity (%)\tCO2 (ppm)\n"
           "6/2/26\t12:00:00 PM\t2.5\t1000000\t0.3\n"
           "6/2/26\t12:30:15 PM\t-1.25\t1.2e-05\t1e+20\n"
        << "Date\tTime\tMean temperature (°C)\n"
           "6/2/26\t12:00:00 PM\t12.3456789\n"
           "6/2/26\t12:30:15 PM\t7\n";
    // The same values as above: 2.5 becomes 2,5 and 1.2e-05 becomes 1,2e-05, while 1000000 and
    // 1e+20 do not change. Columns are split by tabs, so a decimal comma cannot be taken for a
    // separator.
    QTest::newRow("comma decimals")
        << comma << false
        << "Date\tTime\tTemperature (°C)\tRelative humidity (%)\tCO2 (ppm)\n"
           "02.06.26\t12:00:00\t2,5\t1000000\t0,3\n"
           "02.06.26\t12:30:15\t-1,25\t1,2e-05\t1e+20\n"
        << "Date\tTime\tMean temperature (°C)\n"
           "02.06.26\t12:00:00\t12,3456789\n"
           "02.06.26\t12:30:15\t7\n";
    // The first row reads 2.5, two tabs, 0.3: the empty cell keeps its place, so the CO2 value
    // stays under its own heading.
    QTest::newRow("a missing value is an empty cell")
        << point << true
        << "Date\tTime\tTemperature (°C)\tRelative humidity (%)\tCO2 (ppm)\n"
           "6/2/26\t12:00:00 PM\t2.5\t\t0.3\n"
           "6/2/26\t12:30:15 PM\t-1.25\t1.2e-05\t1e+20\n"
        << "Date\tTime\tMean temperature (°C)\n"
           "6/2/26\t12:00:00 PM\t12.3456789\n"
           "6/2/26\t12:30:15 PM\t7\n";
}

void TestExportFiles::deviceFiles()
{
    QFETCH(QLocale, locale);
    QFETCH(bool, gap);
    QFETCH(QString, device);
    QFETCH(QString, transformation);
    // Must come before the export starts, since the writer formats by the default locale.
    QLocale::setDefault(locale);
    // The first index is the time stamp and the second the channel, so only the humidity at
    // 12:00:00 goes missing.
    if (gap)
        f->deviceValues[0][1].clear();
    QVERIFY(run([&] { f->exports->device(f->device(), "Climate bay 1"); }, path("bay.txt")));
    QCOMPARE(ExportFixture::read(path("bay.txt")), device);
    // One output: the file is named after the output, not the transformation.
    QCOMPARE(ExportFixture::read(path("bay - Mean temperature.txt")), transformation);
    // Exactly two files, so nothing is written under the transformation's own name either.
    QCOMPARE(QDir(f->folder.path()).entryList(QDir::Files).size(), 2);
    // The folder of the chosen file is taken over, with a closing slash.
    QCOMPARE(f->exports->exportPath(), f->folder.path() + "/");
}

// A combined device's raw channel is written from its member device under the
// combined channel's name, whether or not its definition is still listed.
void TestExportFiles::combinedDeviceFiles_data()
{
    QTest::addColumn<bool>("definitionListed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("definition listed") << true
                                       << "Date\tTime\tBay humidity (%)\n"
                                          "6/2/26\t12:00:00 PM\t1000000\n"
                                          "6/2/26\t12:30:15 PM\t1.2e-05\n";
    // The unit comes from the channel definition. Without it the heading loses its "(%)", but name
    // and values are still written.
    QTest::newRow("definition gone") << false
                                     << "Date\tTime\tBay humidity\n"
                                        "6/2/26\t12:00:00 PM\t1000000\n"
                                        "6/2/26\t12:30:15 PM\t1.2e-05\n";
}

void TestExportFiles::combinedDeviceFiles()
{
    QFETCH(bool, definitionListed);
    QFETCH(QString, expected);
    QLocale::setDefault(point);
    SettingsDialog *store = f->demo.access->store();
    Device *combined = store->devices.add(190, 1);
    combined->Type = 1;
    CombinedDeviceChannel *raw = store->combinedDeviceChannels.add(802);
    raw->DevicesId = 190;
    raw->Name = "Bay humidity";
    raw->ChannelType = 0;
    raw->DeviceId = DemoOrganisation::climateDeviceId;
    raw->DeviceChannelId = 2;
    Channel *definition = store->channels.channelWithId(2);
    QVERIFY(definition);
    // A changed Id makes the lookup of channel 2 fail without deleting the entry, so the
    // definition can be put back afterwards.
    if (!definitionListed)
        definition->Id = 902;
    // The result is only stored here. QVERIFY would leave the method on failure and skip the lines
    // that restore the shared store, so it comes after them.
    bool const finished = run([&] { f->exports->device(combined, "Combined bay"); }, path("bay.txt"));
    definition->Id = 2;
    store->combinedDeviceChannels.remove(802);
    store->devices.remove(190);
    QVERIFY(finished);
    QCOMPARE(ExportFixture::read(path("bay - Bay humidity.txt")), expected);
    // A combined device with one raw channel gets no plain bay.txt, only the file for that
    // channel.
    QCOMPARE(QDir(f->folder.path()).entryList(QDir::Files), QStringList{"bay - Bay humidity.txt"});
}

void TestExportFiles::channelFile_data()
{
    QTest::addColumn<int>("transformationId");
    QTest::addColumn<int>("channelId");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("raw channel") << -1 << 2 << "Relative humidity"
                                 << "%"
                                 << "Climate bay 1 - Relative humidity.txt"
                                 << "Date\tTime\tRelative humidity (%)\n"
                                    "6/2/26\t12:00:00 PM\t1000000\n"
                                    "6/2/26\t12:30:15 PM\t1.2e-05\n";
    // The device export writes the same output with "(°C)". Here the target's unit is empty and
    // the heading has none, so the heading is built from the target and not from the store.
    QTest::newRow("transformation output, no unit") << 401 << 0 << "Mean temperature" << ""
                                                    << "Climate bay 1 - Mean temperature.txt"
                                                    << "Date\tTime\tMean temperature\n"
                                                       "6/2/26\t12:00:00 PM\t12.3456789\n"
                                                       "6/2/26\t12:30:15 PM\t7\n";
}

void TestExportFiles::channelFile()
{
    QFETCH(int, transformationId);
    QFETCH(int, channelId);
    QFETCH(QString, column);
    QFETCH(QString, unit);
    QFETCH(QString, proposed);
    QFETCH(QString, expected);
    QLocale::setDefault(point);
    ExportTarget target;
    target.kind = ExportTarget::Channel;
    target.name = "Climate bay 1";
    target.deviceId = DemoOrganisation::climateDeviceId;
    target.columnName = column;
    target.unit = unit;
    // A transformation id of -1 marks the raw channel row. Only the ids of the chosen source are
    // filled in; the others keep the defaults of ExportTarget.
    if (transformationId >= 0) {
        target.deviceTransformationId = transformationId;
        target.transformationChannelId = channelId;
    } else {
        target.channelId = channelId;
    }
    int const shown = f->shownCount();
    QVERIFY(run([&] { f->exports->channel(target); }, path("channel.txt")));
    QCOMPARE(ExportFixture::read(path("channel.txt")), expected);
    Prompt::Shown const save = f->shownSince(shown).last();
    QCOMPARE(save.title, QString("Export Device Channel"));
    // The proposed name joins the target's name and column, as in "Climate bay 1 - Relative
    // humidity.txt", whatever file name the scripted answer then gives.
    QCOMPARE(save.text, path(proposed));
}

void TestExportFiles::channelWithoutSamplesAsksNothing()
{
    // The fixed samples lie at noon, outside this period.
    f->reset("2026-06-02 00:00:00", "2026-06-02 11:00:00");
    ExportTarget target;
    target.kind = ExportTarget::Channel;
    target.name = "Climate bay 1";
    target.deviceId = DemoOrganisation::climateDeviceId;
    target.channelId = 1;
    target.columnName = "Temperature";
    int const shown = f->shownCount();
    // Started directly and not through run(), which would queue an answer for a save dialog that
    // never comes and then time out.
    f->exports->channel(target);
    QTRY_VERIFY(f->exports->requestTimer().isActive());
    QList<Prompt::Shown> const boxes = f->shownSince(shown);
    // The error is the only box: lack of data is noticed before the user is asked for a file name.
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, QString("Problem exporting"));
    QCOMPARE(boxes.first().text,
             QString("No data present to export. First make sure the required data is downloaded."));
    QVERIFY(QDir(f->folder.path()).entryList(QDir::Files).isEmpty());
}

void TestExportFiles::modelFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("expected");
    // Each of the three series is served the same two samples, so the rows differ only in their
    // heading.
    QString const rows = "02.06.26\t12:00:00\t12,3456789\n02.06.26\t12:30:15\t7\n";
    QTest::newRow("simulation parameter") << "simulation" << "Export Simulation Quantity" << "Leaf area.txt"
                                          << "Date\tTime\tLeaf area (m2)\n" + rows;
    QTest::newRow("optimizer variable without unit") << "variable" << "Export Optimizer Variable" << "Fruit load.txt"
                                                     << "Date\tTime\tFruit load\n" + rows;
    // Objective values have no name of their own in the model, so one fixed word serves as both
    // file name and heading.
    QTest::newRow("objective values") << "objective" << "Export Objective Values" << "ObjectiveValues.txt"
                                      << "Date\tTime\tObjectiveValues\n" + rows;
}

void TestExportFiles::modelFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    QFETCH(QString, proposed);
    QFETCH(QString, expected);
    // The device tests cover both locales; the model exports are checked with the comma locale,
    // where a wrongly formatted number would show.
    QLocale::setDefault(comma);
    int const shown = f->shownCount();
    QVERIFY(run(
        [&] {
            if (kind == "simulation")
                f->exports->simulation(f->setupModel(), "parameter", ExportFixture::parameterId);
            else if (kind == "variable")
                f->exports->optimizerVariable(f->setupModel(), ExportFixture::secondOptimizerVariableId);
            else
                f->exports->objective(f->setupModel());
        },
        path("model.txt")));
    QCOMPARE(ExportFixture::read(path("model.txt")), expected);
    Prompt::Shown const save = f->shownSince(shown).last();
    QCOMPARE(save.title, caption);
    QCOMPARE(save.text, path(proposed));
    QCOMPARE(save.filter, QString("Text Files (*.txt)"));
}

void TestExportFiles::optimizerVariablesLayouts_data()
{
    QTest::addColumn<QString>("skip");
    QTest::addColumn<QString>("expected");
    // The two variables have equal time stamps, so one date and time pair serves both value
    // columns.
    QTest::newRow("same stamps: one date and time pair")
        << ""
        << "Date\tTime\tLeaf area (m2)\tFruit load\n"
           "6/2/26\t12:00:00 PM\t12.3456789\t12.3456789\n"
           "6/2/26\t12:30:15 PM\t7\t7\n";
    // Variable 32 has no second sample, so the stamps differ and each variable gets its own date,
    // time and value columns. The shorter block is filled up with three empty cells, which keeps
    // six cells in each row.
    QTest::newRow("one sample less: a block per variable")
        << "variable32"
        << "Date\tTime\tLeaf area (m2)\tDate\tTime\tFruit load\n"
           "6/2/26\t12:00:00 PM\t12.3456789\t6/2/26\t12:00:00 PM\t12.3456789\n"
           "6/2/26\t12:30:15 PM\t7\t\t\t\n";
}

void TestExportFiles::optimizerVariablesLayouts()
{
    QFETCH(QString, skip);
    QFETCH(QString, expected);
    QLocale::setDefault(point);
    // Names the series whose second sample the fixture leaves out; an empty text leaves both
    // complete.
    f->skipSecondSampleOf = skip;
    QString const before = f->exports->exportPath();
    int const shown = f->shownCount();
    QVERIFY(run([&] { f->exports->allOptimizerVariables(f->setupModel()); }, path("variables.txt")));
    QCOMPARE(ExportFixture::read(path("variables.txt")), expected);
    QCOMPARE(f->shownSince(shown).last().text, path("OptimizerVariables.txt"));
    QCOMPARE(f->shownSince(shown).last().title, QString("Export Optimizer Variables"));
    // This export never takes the folder.
    QCOMPARE(f->exports->exportPath(), before);
}

void TestExportFiles::cancelledSaveDialogWritesNothing()
{
    // A folder that no export would choose, so that any change to it shows up below.
    f->exports->exportPath() = "/nowhere/";
    QVERIFY(run([&] { f->exports->device(f->device(), "Climate bay 1"); }, QString()));
    QVERIFY(QDir(f->folder.path()).entryList(QDir::Files).isEmpty());
    QCOMPARE(f->exports->exportPath(), QString("/nowhere/"));
}

void TestExportFiles::unopenableFileIsReported()
{
    QString const missing = path("no such folder/model.txt");
    // Fails to open the same path first and keeps the error text, so that the expected message
    // need not be written out for each platform and language.
    QFile probe(missing);
    QVERIFY(!probe.open(QIODevice::WriteOnly | QIODevice::Text));
    int const shown = f->shownCount();
    QString const before = f->exports->exportPath();
    QVERIFY(run([&] { f->exports->objective(f->setupModel()); }, missing));
    QList<Prompt::Shown> const boxes = f->shownSince(shown);
    // The first box is the save dialog and the second the error; one failure must give one
    // message.
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.at(1).title, QString("Problem exporting"));
    QCOMPARE(boxes.at(1).text, probe.errorString());
    QCOMPARE(f->exports->exportPath(), before);
}

// Two series of one name in one device export: each keeps its own file.
void TestExportFiles::sameNamedSeriesGetTheirOwnFiles_data()
{
    QTest::addColumn<bool>("combined");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("contents");
    // The files are listed by name, and the space in "temperature (2)" sorts before the dot in
    // "temperature.txt". So the first content belongs to the second series, in °F, and the first
    // series keeps the plain name.
    QTest::newRow("two derived outputs of one name")
        << false << QStringList{"bay - Mean temperature (2).txt", "bay - Mean temperature.txt", "bay.txt"}
        << QStringList{"Date\tTime\tMean temperature (°F)\n6/2/26\t12:00:00 PM\t12.3456789\n6/2/26\t12:30:15 PM\t7\n",
                       "Date\tTime\tMean temperature (°C)\n6/2/26\t12:00:00 PM\t12.3456789\n6/2/26\t12:30:15 PM\t7\n"};
    // The combined device has raw channels only, each with its own file, so there is no bay.txt.
    // Channel 1 keeps the plain name and channel 2 gets the "(2)".
    QTest::newRow("two raw channels of one name")
        << true << QStringList{"bay - Temperature (2).txt", "bay - Temperature.txt"}
        << QStringList{"Date\tTime\tTemperature (%)\n6/2/26\t12:00:00 PM\t1000000\n6/2/26\t12:30:15 PM\t1.2e-05\n",
                       "Date\tTime\tTemperature (°C)\n6/2/26\t12:00:00 PM\t2.5\n6/2/26\t12:30:15 PM\t-1.25\n"};
}

void TestExportFiles::sameNamedSeriesGetTheirOwnFiles()
{
    QFETCH(bool, combined);
    QFETCH(QStringList, files);
    QFETCH(QStringList, contents);
    QLocale::setDefault(point);
    SettingsDialog *store = f->demo.access->store();
    Device *exported = f->device();
    if (combined) {
        exported = store->devices.add(190, 1);
        exported->Type = 1;
        // Makes entries 801 and 802 for channels 1 and 2 of the climate device, both called
        // Temperature; only unit and values can tell their files apart.
        for (int channel : {1, 2}) {
            CombinedDeviceChannel *raw = store->combinedDeviceChannels.add(800 + channel);
            raw->DevicesId = 190;
            raw->Name = "Temperature";
            raw->ChannelType = 0;
            raw->DeviceId = DemoOrganisation::climateDeviceId;
            raw->DeviceChannelId = channel;
        }
    } else {
        // The sort order is one above that of transformation 401, so the new one comes second and
        // its output should be the one that gets the number.
        auto *second = new DeviceTransformationEquation(9401, DemoOrganisation::climateDeviceId, 3,
                                                        f->transformation(401)->SortOrder + 1);
        second->Name = "Fahrenheit";
        DeviceTransformationChannel output(9401, 0);
        output.Name = "Mean temperature";
        output.Unit = "°F";
        // The id list and the channel list are filled side by side, one entry each for output 0.
        second->channelIds.append(0);
        second->channels.append(output);
        store->deviceTransformations.add(second);
    }
    // Held back until the store is restored, because a failing QVERIFY would return before the
    // removals.
    bool const finished = run([&] { f->exports->device(exported, "Climate bay 1"); }, path("bay.txt"));
    if (combined) {
        store->combinedDeviceChannels.remove(801);
        store->combinedDeviceChannels.remove(802);
        store->devices.remove(190);
    } else {
        store->deviceTransformations.remove(9401);
    }
    QVERIFY(finished);
    QCOMPARE(QDir(f->folder.path()).entryList(QDir::Files, QDir::Name), files);
    // Runs over contents, which is shorter than files in the first row: bay.txt must exist there,
    // but its text is checked in deviceFiles().
    for (int i = 0; i < contents.size(); ++i)
        QCOMPARE(ExportFixture::read(path(files.at(i))), contents.at(i));
}

// A file that opens but takes no data (a full disk) is a failed export:
// the error is shown and the folder is not taken.
void TestExportFiles::unwritableFileIsReported_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("channel") << "channel";
    QTest::newRow("objective values") << "objective";
    QTest::newRow("all optimizer variables") << "variables";
    QTest::newRow("device") << "device";
}

void TestExportFiles::unwritableFileIsReported()
{
    QFETCH(QString, kind);
    // On Linux this device can be opened for writing, but data sent to it fails with "no space
    // left", which acts like a full disk without filling one.
    QFile probe("/dev/full");
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Text))
        QSKIP("no /dev/full here");
    probe.write("x");
    // A small write only lands in QFile's buffer and seems to work; the error appears at the
    // flush. A writer that never looked at the result of flushing would miss it in the same way.
    QVERIFY(!probe.flush());
    QString const diskFull = probe.errorString();
    probe.close();
    int const shown = f->shownCount();
    QString const before = f->exports->exportPath();
    QVERIFY(run(
        [&] {
            if (kind == "channel") {
                ExportTarget target;
                target.kind = ExportTarget::Channel;
                target.name = "Climate bay 1";
                target.deviceId = DemoOrganisation::climateDeviceId;
                target.channelId = 1;
                target.columnName = "Temperature";
                f->exports->channel(target);
            } else if (kind == "objective") {
                f->exports->objective(f->setupModel());
            } else if (kind == "variables") {
                f->exports->allOptimizerVariables(f->setupModel());
            } else {
                // Leaves the raw table as the only file of the device export; with the
                // transformation shown a second file would be written beside it.
                f->transformation(401)->Hidden = true;
                f->exports->device(f->device(), "Climate bay 1");
            }
        },
        "/dev/full"));
    // The save dialog is in the list of shown boxes too, so the critical ones are picked out
    // before counting.
    QList<Prompt::Shown> problems;
    for (Prompt::Shown const &box : f->shownSince(shown))
        if (box.kind == Prompt::Kind::Critical)
            problems << box;
    QCOMPARE(problems.size(), 1);
    QCOMPARE(problems.first().title, QString("Problem exporting"));
    QCOMPARE(problems.first().text, diskFull);
    // The dialog was answered and the file did open, yet the folder counts as chosen only once the
    // data is written.
    QCOMPARE(f->exports->exportPath(), before);
}

void TestExportFiles::hostileNamesStayInTheFolder()
{
    // Tries the second way a name gets into a path: the output's name becomes part of the file
    // name. The line break in it must not survive either.
    f->transformation(401)->channel(0)->Name = "../../up/and\naway";
    int const shown = f->shownCount();
    QVERIFY(run([&] { f->exports->device(f->device(), "../../etc/bay"); }, path("export.txt")));
    // Slashes become underscores, which gives ".._.._etc_bay", and the two leading dots follow,
    // which gives "___.._etc_bay". The inner ".." can stay, since without slashes it is just part
    // of a file name.
    QCOMPARE(f->shownSince(shown).last().text, path("___.._etc_bay.txt"));
    // Hidden files are listed as well, so a name that still began with a dot would not slip past
    // the comparison.
    QStringList const files = QDir(f->folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QCOMPARE(files, (QStringList{"export - ___.._up_and_away.txt", "export.txt"}));
    // Looks one level above the folder, where a name with working "../" parts could have left
    // something.
    QVERIFY(!QFileInfo::exists(f->folder.path() + "/../up"));
}

QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestExportFiles)
#include "test_exportfiles.moc"
