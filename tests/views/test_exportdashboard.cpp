/*
 * Runs a dashboard graph export from start to finish against a fake service and scripted dialog
 * answers, then checks the requests sent, the prompts shown, the progress dialog and the file on
 * disk. One fixture lives for the whole run, while every test gets a fresh dashboard holding a
 * single selected tile. A test adds curves to that tile and mostly starts the export through
 * run(), which queues the file name before the export asks for it. Cleanup cancels the export
 * first, then takes the objects it works on apart.
 */
#include "dashboard.h"
#include "dashboarditemgraph.h"
#include "dashboarditemgraphcurve.h"
#include "exportfixture.h"

#include <QDir>

// The export of a dashboard graph tile: the file named first, the visible
// curves fetched curve by curve, then one file in the tile's display units.
class TestExportDashboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void tileFile_data();
    void tileFile();
    void proposedName_data();
    void proposedName();
    void missingSourceEndsBeforeFetching_data();
    void missingSourceEndsBeforeFetching();
    void cancelledFileDialogFetchesNothing();
    void nothingToWriteKeepsTheChosenFile();
    void cancelWhileChunkOut();

private:
    DashboardItemGraphCurve *deviceCurve(QString const &title, QString const &unit, QString const &displayUnit);
    DashboardItemGraphCurve *transformationCurve(QString const &title);
    bool run(QString const &fileName);
    QString path(QString const &name) const { return f->folder.path() + "/" + name; }

    // Declared before m_dashboard so that it is destroyed after it: the dashboard is built on a
    // pointer into the store reached through this fixture.
    std::unique_ptr<ExportFixture> f;
    std::unique_ptr<Dashboard> m_dashboard;
    DashboardItemGraph *m_tile = nullptr;
    // Not reset between tests, so curve ids keep rising over the whole run and no two curves share
    // one.
    int m_curveId = 1;
};

void TestExportDashboard::initTestCase()
{
    f = std::make_unique<ExportFixture>();
    QVERIFY(f->start());
}

void TestExportDashboard::init()
{
    f->reset("2026-06-02 10:00:00", "2026-06-02 18:00:00");
    // Emptying the folder makes a later "file does not exist" check speak about the current test
    // alone.
    QDir(f->folder.path()).removeRecursively();
    QDir().mkpath(f->folder.path());
    // The expected files hold US style stamps and decimal points, such as "6/2/26 12:00:00 PM" and
    // "0.25", so the default locale is fixed here and put back in cleanup().
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    SettingsDialog *store = f->demo.access->store();
    m_dashboard = std::make_unique<Dashboard>(&store->dashboardItems, 7001, nullptr);
    m_tile = new DashboardItemGraph(7002, nullptr);
    m_tile->Title = "Stem  growth\tbay";
    store->dashboardItems.add(m_tile);
    m_dashboard->insertItem(m_tile, 0, -1);
    m_tile->select();
    QCOMPARE(m_dashboard->selectedItem(), m_tile);
    // The export is given a bare pointer while m_dashboard keeps ownership, so cleanup() has to
    // clear it before the dashboard is destroyed.
    f->exports->currentDashboard() = m_dashboard.get();
}

void TestExportDashboard::cleanup()
{
    // Also runs after a failed test, when an export may still be under way. It must be cancelled
    // before the dashboard pointer is cleared and the tile is taken out.
    f->exports->cancelDashboard();
    f->exports->currentDashboard() = nullptr;
    m_dashboard->takeItem(m_tile);
    f->demo.access->store()->dashboardItems.remove(7002);
    m_dashboard.reset();
    QLocale::setDefault(QLocale::system());
    // Lets events left over from the teardown run before the next init() builds on the same
    // fixture.
    QTest::qWait(50);
}

DashboardItemGraphCurve *TestExportDashboard::deviceCurve(QString const &title, QString const &unit,
                                                          QString const &displayUnit)
{
    auto *curve = new DashboardItemGraphCurveDeviceChannel(7002, m_curveId++);
    curve->DeviceId = DemoOrganisation::climateDeviceId;
    curve->DeviceChannelId = DemoOrganisation::temperatureChannelId;
    curve->Title = title;
    curve->Unit = unit;
    curve->DisplayUnit = displayUnit;
    m_tile->addCurve(curve);
    return curve;
}

DashboardItemGraphCurve *TestExportDashboard::transformationCurve(QString const &title)
{
    auto *curve = new DashboardItemGraphCurveDeviceTransformationChannel(7002, m_curveId++);
    curve->DeviceId = DemoOrganisation::climateDeviceId;
    curve->DeviceTransformationId = 401;
    curve->DeviceTransformationChannelId = 0;
    curve->Title = title;
    curve->Unit = "°C";
    // With no display unit the column header comes out as "Mean ()", as the expected files show.
    curve->DisplayUnit = "";
    m_tile->addCurve(curve);
    return curve;
}

// Queues the answer to the file dialog, starts the export and waits up to 10 seconds until the
// request timer is active and no scripted answer is left. A null name plays the cancelled dialog.
// True does not mean that a file was written, so callers check that themselves.
bool TestExportDashboard::run(QString const &fileName)
{
    f->demo.script.answerFileName(fileName);
    f->exports->dashboardExport();
    return QTest::qWaitFor([&] { return f->exports->requestTimer().isActive() && f->demo.script.pending() == 0; },
                           10000);
}

void TestExportDashboard::tileFile_data()
{
    QTest::addColumn<QString>("skip");
    QTest::addColumn<QString>("expected");
    // mm shown as cm: a tenth of the cached values; a hidden curve whose
    // source is gone adds nothing.
    QTest::newRow("shared stamps") << ""
                                   << "DateTime\tStem (cm)\tMean ()\n"
                                      "6/2/26 12:00:00 PM\t0.25\t12.3457\n"
                                      "6/2/26 12:30:15 PM\t-0.125\t7\n";
    // Here the second curve lacks the 12:30:15 sample, so the stamps differ and each curve gets
    // its own DateTime column. The shorter curve is padded with two empty cells in the last row.
    // With equal stamps a single DateTime column serves both.
    QTest::newRow("other stamps: a pair per curve") << "transformation"
                                                    << "DateTime\tStem (cm)\tDateTime\tMean ()\n"
                                                       "6/2/26 12:00:00 PM\t0.25\t6/2/26 12:00:00 PM\t12.3457\n"
                                                       "6/2/26 12:30:15 PM\t-0.125\t\t\n";
}

void TestExportDashboard::tileFile()
{
    QFETCH(QString, skip);
    QFETCH(QString, expected);
    f->skipSecondSampleOf = skip;
    deviceCurve("Stem", "mm", "cm");
    // Sits between the two visible curves, so skipping it must neither shift a column nor raise
    // the "Problem getting a curve model." message that a visible curve of this class gives.
    DashboardItemGraphCurve *hidden = new DashboardItemGraphCurveModelSimulation(7002, m_curveId++);
    hidden->Visible = false;
    m_tile->addCurve(hidden);
    transformationCurve("Mean");
    // Switched on beforehand so that the check near the end proves the export turned it off.
    f->demo.access->live() = true;
    QStringList labels;
    QMetaObject::Connection const c = connect(&f->demo.service, &FakeService::requestReceived, this,
                                              [&](FakeRequest const &r) {
                                                  // The label of each value chunk as it is asked for.
                                                  if (r.resource.startsWith(QLatin1String("Device")))
                                                      labels << f->exports->dashboardDialog()->labelText();
                                              });
    // Prompts pile up in the fixture, so the count taken here separates those of this export from
    // earlier ones.
    int const shown = f->shownCount();
    QVERIFY(run(path("tile.txt")));
    disconnect(c);
    QCOMPARE(ExportFixture::read(path("tile.txt")), expected);
    Prompt::Shown const save = f->shownSince(shown).first();
    QCOMPARE(save.title, QString("Export Dashboard Graph Data"));
    QCOMPARE(save.filter, QString("Text Files (*.txt)"));
    // The save dialog is the only prompt, so a successful export ends without a message.
    QCOMPARE(f->shownSince(shown).size(), 1);
    QString const day = "&from=2026-06-02+10:00:00&till=2026-06-02+18:00:00&compression=1";
    QString const key = "app_key=test-application-key&setup_id=1";
    QStringList queries;
    for (FakeRequest const &r : f->valueRequests())
        queries << r.resource + "?" + r.rawQuery;
    // One request per visible curve, in tile order, as the eight hour period fits in one chunk.
    QCOMPARE(queries, (QStringList{"Device/101?" + key + day, "DeviceTransformation/401?" + key + "&channel=0" + day}));
    QCOMPARE(labels, (QStringList{"Download progress\nNow downloading: Stem", "Download progress\nNow downloading: Mean"}));
    QVERIFY(f->exports->dashboardDialog()->isHidden());
    QCOMPARE(f->exports->dashboardDialog()->labelText(), QString("Download progress"));
    QVERIFY(!f->demo.access->live());
    QCOMPARE(f->exports->exportPath(), f->folder.path() + "/");
}

void TestExportDashboard::proposedName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("white space runs") << "Stem  growth\tbay" << "Stem_growth_bay.txt";
    QTest::newRow("empty title") << "" << "DashboardGraphData.txt";
    // A run of white space becomes one underscore, but these characters are replaced one by one:
    // "../" gives three underscores and the later slash one more.
    QTest::newRow("path in the title") << "../other/place" << "___other_place.txt";
}

void TestExportDashboard::proposedName()
{
    QFETCH(QString, title);
    QFETCH(QString, proposed);
    m_tile->Title = title;
    deviceCurve("Stem", "mm", "mm");
    int const shown = f->shownCount();
    QVERIFY(run(QString()));
    QCOMPARE(f->shownSince(shown).first().text, path(proposed));
}

void TestExportDashboard::missingSourceEndsBeforeFetching_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("device") << 0 << "Problem getting a curve device.";
    QTest::newRow("transformation") << 1 << "Problem getting a curve device transformation.";
    QTest::newRow("simulation model") << 2 << "Problem getting a curve model.";
    QTest::newRow("optimizer model") << 3 << "Problem getting a curve model.";
    QTest::newRow("objective model") << 4 << "Problem getting a curve model.";
}

void TestExportDashboard::missingSourceEndsBeforeFetching()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    // A sound curve comes first, so an export that checked sources only as it reached each curve
    // would already have sent a request for this one.
    deviceCurve("Stem", "mm", "mm");
    DashboardItemGraphCurve *curve = nullptr;
    switch (kind) {
    case 0: {
        auto *c = new DashboardItemGraphCurveDeviceChannel(7002, m_curveId++);
        c->DeviceId = 9999;
        curve = c;
        break;
    }
    case 1: {
        auto *c = new DashboardItemGraphCurveDeviceTransformationChannel(7002, m_curveId++);
        c->DeviceTransformationId = 9999;
        curve = c;
        break;
    }
    case 2: {
        auto *c = new DashboardItemGraphCurveModelSimulation(7002, m_curveId++);
        c->SetupModelId = 9999;
        curve = c;
        break;
    }
    case 3: {
        auto *c = new DashboardItemGraphCurveModelCalibrationOptimizerVariable(7002, m_curveId++);
        c->SetupModelId = 9999;
        curve = c;
        break;
    }
    default: {
        auto *c = new DashboardItemGraphCurveModelCalibrationObjectiveValue(7002, m_curveId++);
        c->SetupModelId = 9999;
        curve = c;
        break;
    }
    }
    m_tile->addCurve(curve);
    int const shown = f->shownCount();
    QVERIFY(run(path("tile.txt")));
    QList<Prompt::Shown> const boxes = f->shownSince(shown);
    // The first prompt is the save dialog and the second the error, so sources are checked after
    // the file is named.
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.at(1).title, QString("Problem exporting"));
    QCOMPARE(boxes.at(1).text, message);
    // Gives a late request time to show up before its absence is checked.
    QTest::qWait(200);
    QVERIFY(f->valueRequests().isEmpty());
    QVERIFY(!QFileInfo::exists(path("tile.txt")));
    QVERIFY(f->exports->dashboardDialog()->isHidden());
}

// A period without samples: the message, and the file the user chose keeps
// what it held.
void TestExportDashboard::nothingToWriteKeepsTheChosenFile()
{
    // Replaces the period set by init(); the samples at 12:00:00 and 12:30:15 used by tileFile()
    // fall outside it.
    f->reset("2026-06-02 13:00:00", "2026-06-02 14:00:00");
    deviceCurve("Stem", "mm", "cm");
    {
        // The inner scope closes the file, and so flushes it, before the export starts.
        QFile file(path("tile.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("an earlier export\n");
    }
    int const shown = f->shownCount();
    QVERIFY(run(path("tile.txt")));
    // run() watches the timer and the script, not the message box, so the second prompt is awaited
    // separately.
    QVERIFY(QTest::qWaitFor([&] { return f->shownSince(shown).size() >= 2; }, 5000));
    QList<Prompt::Shown> const boxes = f->shownSince(shown);
    QCOMPARE(boxes.at(1).text, QString("No data present to export. First make sure the required data is downloaded."));
    QCOMPARE(ExportFixture::read(path("tile.txt")), QString("an earlier export\n"));
}

void TestExportDashboard::cancelledFileDialogFetchesNothing()
{
    deviceCurve("Stem", "mm", "mm");
    QVERIFY(run(QString()));
    QTest::qWait(200);
    QVERIFY(f->valueRequests().isEmpty());
    QVERIFY(f->exports->dashboardDialog()->isHidden());
}

void TestExportDashboard::cancelWhileChunkOut()
{
    f->reset("2026-06-01 10:00:00", "2026-06-03 13:00:00");
    deviceCurve("Stem", "mm", "mm");
    deviceCurve("Stem again", "mm", "mm");
    f->demo.service.setFault("/v1/demo/Device/101", FakeFault{FakeFault::Delay, 400, -1});
    f->demo.script.answerFileName(path("tile.txt"));
    f->exports->dashboardExport();
    // Two curves with three chunks each over this 51 hour period make 6 steps.
    QCOMPARE(f->exports->dashboardDialog()->maximum(), 6);
    // The delayed answers leave the third request open at this point, which is the moment the
    // cancel has to hit.
    QTRY_COMPARE(f->valueRequests().size(), 3);
    f->exports->cancelDashboard();
    QVERIFY(f->exports->requestTimer().isActive());
    // The answer already on its way is still stored in the device after the cancel; only further
    // requests and the file are dropped.
    QTRY_VERIFY(f->device()->dateTimes.contains(ExportFixture::at("2026-06-03 12:00:00")));
    QTest::qWait(600);
    QCOMPARE(f->valueRequests().size(), 3);
    QVERIFY(!QFileInfo::exists(path("tile.txt")));
}

// The .moc include that follows is needed because the Q_OBJECT class is declared in this source
// file and not in a header.
QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestExportDashboard)
#include "test_exportdashboard.moc"
