/*
 * Drops navigation items on one graph tile and checks the curves that come of it: simulation
 * quantities, optimizer variables, objective values and a whole combined device. Before each row,
 * init puts the empty tile 700 on dashboard 502 and selects it, because the drop call names no
 * tile. A test then finds an item by its tree path, passes it to dropped(), and reads the curves
 * from m_tile and the ids marked for saving from dashboardItemsModified(). Where a row changes a
 * store record, it does so after the tree is built and before the drop.
 */
#include "navigationfixture.h"

#include "dashboard.h"
#include "dashboarditemgraph.h"
#include "dashboarditemgraphcurve.h"
#include "dashboards.h"
#include "dashboarditems.h"
#include "setupmodel.h"

// Model quantities and a whole combined device dropped on a tile, over the
// navigation fixture's tree.
class TestDashboardsDrops : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    // Qt Test pairs a slot with the one of the same name plus _data: the _data slot fills the
    // table once, then the test runs for each row, with init and cleanup around it.
    void modelItems_data();
    void modelItems();
    void combinedDevice_data();
    void combinedDevice();
    void optimizerVariable_data();
    void optimizerVariable();

private:
    // Made anew for each row, so curves and changed records from one row cannot reach the next.
    std::unique_ptr<NavigationFixture> m_f;
    // The drop target, set by init before a test reads it.
    DashboardItemGraph *m_tile = nullptr;
};

// A failed check here returns early, and Qt Test then does not run the test function, so tests can
// rely on the tile being shown and selected.
void TestDashboardsDrops::init()
{
    m_f = std::make_unique<NavigationFixture>();
    QVERIFY(m_f->start());
    m_f->access->navBarUpdate();
    // Stopped so that it cannot fire while a test runs and add work the test did not ask for.
    m_f->access->dataUpdateTimer().stop();
    // One empty graph tile on "beta private", shown and selected.
    m_tile = new DashboardItemGraph(700, nullptr);
    // The tile names its dashboard before it joins the store, and the id agrees with the dashboard
    // it is inserted in below.
    m_tile->DashboardId = 502;
    m_f->store->dashboardItems.add(m_tile);
    Dashboard *dashboard = m_f->store->dashboards.dashboardWithId(502);
    QVERIFY(dashboard);
    dashboard->insertItem(m_tile, 0, -1);
    NavBarItem *item = m_f->item(QStringLiteral("Dashboards/Private/beta private"));
    QVERIFY(item);
    m_f->access->navBarSelectItem(item);
    // Selecting the tree item must have opened the dashboard, otherwise the selection of the tile
    // below would prove nothing.
    QCOMPARE(m_f->access->currentDashboard(), dashboard);
    m_tile->select();
    QCOMPARE(dashboard->selectedItem(), m_tile);
    // Cleared last, since the tests compare the whole list with either nothing or exactly 700, and
    // a mark left by the set-up would break both.
    m_f->access->dashboardItemsModified().clear();
}

void TestDashboardsDrops::cleanup()
{
    m_f.reset();
}

void TestDashboardsDrops::modelItems_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("kind");  // -1: no curve
    QTest::addColumn<int>("setupModelId");
    QTest::addColumn<QString>("quantityType");
    QTest::addColumn<int>("id");  // quantity or optimizer variable
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("unit");
    // The tree label joins name and unit, and the curve must carry them apart: "Growth (mm.h^-1)"
    // gives the title "Growth" and the unit "mm.h^-1".
    QTest::newRow("parameter") << "Models/Water balance/Simulation/Parameters/Growth (mm.h^-1)" << 2 << 300 << "parameter"
                               << 7 << "Growth" << "mm.h^-1";
    QTest::newRow("algebraic variable") << "Models/Water balance/Simulation/Algebraic Variables/Flux (g)" << 2 << 300
                                        << "algebraic_variable" << 17 << "Flux" << "g";
    QTest::newRow("derived variable") << "Models/Water balance/Simulation/Derived Variables/Stock (kg)" << 2 << 300
                                      << "derived_variable" << 27 << "Stock" << "kg";
    // The id is that of the optimizer variable, 70, not that of the parameter it stands on, 7. The
    // quantity type is empty because this kind of curve is not compared by it.
    QTest::newRow("optimizer variable of a parameter")
        << "Models/Water balance/Calibration/Optimizer Variables/Growth (mm.h^-1)" << 3 << 300 << "" << 70 << "Growth"
        << "mm.h^-1";
    QTest::newRow("optimizer variable of a derived variable")
        << "Models/Water balance/Calibration/Optimizer Variables/Stock (kg)" << 3 << 300 << "" << 71 << "Stock" << "kg";
    // An objective value has no id of its own to compare, so -1 is a filler. Its title is fixed
    // and its unit empty.
    QTest::newRow("objective value") << "Models/Water balance/Calibration/Objective Value" << 4 << 300 << "" << -1
                                     << "Objective value" << "";
    // The same label under another model must give 302, which shows that the model is taken from
    // the item's place in the tree.
    QTest::newRow("objective value of another model") << "Models/Second/Calibration/Objective Value" << 4 << 302 << ""
                                                      << -1 << "Objective value" << "";
    // With kind -1 the test returns before it reads the columns after it, so their values here do
    // not matter.
    QTest::newRow("the model itself") << "Models/Water balance" << -1 << 0 << "" << 0 << "" << "";
    QTest::newRow("a header") << "Models/Water balance/Simulation/Parameters" << -1 << 0 << "" << 0 << "" << "";
}

void TestDashboardsDrops::modelItems()
{
    QFETCH(QString, path);
    QFETCH(int, kind);
    QFETCH(int, setupModelId);
    QFETCH(QString, quantityType);
    QFETCH(int, id);
    QFETCH(QString, title);
    QFETCH(QString, unit);
    NavBarItem *item = m_f->item(path);
    // Reports the path on failure, as a changed label in the fixture shows up here first.
    QVERIFY2(item, qPrintable(path));
    m_f->access->dropped(item);
    // An item that stands for no single quantity must leave the tile without curves and also
    // unmarked, so that no needless save follows.
    if (kind < 0) {
        QCOMPARE(m_tile->curveCount(), 0);
        QVERIFY(m_f->access->dashboardItemsModified().isEmpty());
        return;
    }
    QCOMPARE(m_tile->curveCount(), 1);
    DashboardItemGraphCurve *curve = m_tile->curve(0);
    QCOMPARE(int(curve->CurveType), kind);
    QCOMPARE(curve->GraphId, 700);
    QCOMPARE(curve->Title, title);
    QCOMPARE(curve->Unit, unit);
    QCOMPARE(curve->DisplayUnit, unit);
    // The first curve on a tile is blue, and its fill is the same blue at alpha 64 of 255, about a
    // quarter opaque.
    QCOMPARE(curve->LineColor, QColor(0, 0, 255));
    QCOMPARE(curve->FillColor, QColor(0, 0, 255, 64));
    // The class decides which ids exist, so each branch compares its own. CurveType was checked
    // above, and this makes sure that the object's real class is a known one too.
    if (auto *c = dynamic_cast<DashboardItemGraphCurveModelSimulation *>(curve)) {
        QCOMPARE(c->SetupModelId, setupModelId);
        QCOMPARE(c->QuantityType, quantityType);
        QCOMPARE(c->QuantityId, id);
    } else if (auto *c = dynamic_cast<DashboardItemGraphCurveModelCalibrationOptimizerVariable *>(curve)) {
        QCOMPARE(c->SetupModelId, setupModelId);
        QCOMPARE(c->OptimizerVariableId, id);
    } else if (auto *c = dynamic_cast<DashboardItemGraphCurveModelCalibrationObjectiveValue *>(curve)) {
        QCOMPARE(c->SetupModelId, setupModelId);
    } else {
        QFAIL("a curve of another kind");
    }
    // Comparing the whole list also proves that the tile is marked once and that no other tile is.
    QCOMPARE(m_f->access->dashboardItemsModified(), QList<int>{700});
}

void TestDashboardsDrops::combinedDevice_data()
{
    QTest::addColumn<bool>("transformationGone");
    QTest::addColumn<bool>("definitionGone"); // of the first "Twice" (803)
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("units");
    // The combined channels in ascending Id: 801 to 806.
    QTest::newRow("every channel") << false << false
                                   << QStringList{"Stem diameter", "Smoothed", "Twice", "Twice", "Outside", "No type"}
                                   << QStringList{"mm", "", "%", "", "mm", "mm"};
    // Channel 802 is the second one, so the drop stops after 801 and the raw channels behind it
    // are not added either.
    QTest::newRow("a derived channel gone ends it") << true << false << QStringList{"Stem diameter"}
                                                    << QStringList{"mm"};
    // Without 803 the remaining "Twice" is the one with the empty unit, and the channels after it
    // still follow.
    QTest::newRow("a raw channel without definition is left out")
        << false << true << QStringList{"Stem diameter", "Smoothed", "Twice", "Outside", "No type"}
        << QStringList{"mm", "", "", "mm", "mm"};
}

void TestDashboardsDrops::combinedDevice()
{
    QFETCH(bool, transformationGone);
    QFETCH(bool, definitionGone);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, units);
    // Pointing the channel at an id that is not found plays the part of a removed transformation.
    // It is done before the drop, which looks the records up.
    if (transformationGone)
        m_f->store->combinedDeviceChannels.combinedDeviceChannelWithId(802)->DeviceTransformationId = 999;
    if (definitionGone)
        m_f->store->combinedDeviceChannels.combinedDeviceChannelWithId(803)->DeviceChannelId = 9999;
    NavBarItem *item = m_f->item(QStringLiteral("Devices/Combined devices/Combo"));
    QVERIFY(item);
    m_f->access->dropped(item);
    QStringList gotTitles, gotUnits;
    for (int i = 0; i < m_tile->curveCount(); ++i) {
        gotTitles << m_tile->curve(i)->Title;
        gotUnits << m_tile->curve(i)->Unit;
        // The colour goes by the curve's place on the tile, not by the channel's place in the
        // device: with 803 left out, the second "Twice" is curve 2 and takes colour 2.
        QCOMPARE(m_tile->curve(i)->LineColor, MainWindowTestAccess::dashboardColor(i));
    }
    // Also guards the accesses below: a wrong number of curves ends the test here, before curve(0)
    // and curve(1) are read.
    QCOMPARE(gotTitles, titles);
    QCOMPARE(gotUnits, units);
    auto *first = dynamic_cast<DashboardItemGraphCurveDeviceChannel *>(m_tile->curve(0));
    QVERIFY(first);
    QCOMPARE(first->DeviceId, 100);
    QCOMPARE(first->DeviceChannelId, 1);
    // Curve 1 exists only if the derived channel was found. With the transformation gone the tile
    // holds a single curve.
    if (!transformationGone) {
        auto *derived = dynamic_cast<DashboardItemGraphCurveDeviceTransformationChannel *>(m_tile->curve(1));
        QVERIFY(derived);
        QCOMPARE(derived->DeviceTransformationId, 401);
        QCOMPARE(derived->DeviceTransformationChannelId, 1);
        QCOMPARE(derived->DeviceId, 100);
    }
    // Marked whatever the device held.
    QCOMPARE(m_f->access->dashboardItemsModified(), QList<int>{700});
}

// The record behind a listed optimizer variable changed since the tree was
// built: the drop reads it as it is now.
void TestDashboardsDrops::optimizerVariable_data()
{
    // Names the edit made to the records before the drop; an empty string means none.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("curve");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("unit");
    QTest::newRow("as listed") << "" << true << "Growth" << "mm.h^-1";
    QTest::newRow("now a derived variable") << "derived" << true << "Stock" << "kg";
    // With an unknown type the curve is still made, but no quantity can be found to name it, so
    // title and unit stay empty.
    QTest::newRow("a type of neither kind") << "type 2" << true << "" << "";
    // In this row and the two after it the drop must add nothing, so title and unit are not read.
    QTest::newRow("record without id") << "no id" << false << "" << "";
    QTest::newRow("quantity gone") << "quantity gone" << false << "" << "";
    QTest::newRow("catalogue model gone") << "model gone" << false << "" << "";
}

void TestDashboardsDrops::optimizerVariable()
{
    QFETCH(QString, change);
    QFETCH(bool, curve);
    QFETCH(QString, title);
    QFETCH(QString, unit);
    SetupModel *setupModel = m_f->store->setupModels.setupModelWithId(300);
    QVERIFY(setupModel);
    SetupModelCalibrationOptimizerVariable *variable = setupModel->calibration.optimizerVariables.withId(70);
    QVERIFY(variable);
    // Looked up before the change, by the label the tree was built with. The later edits do not go
    // through the tree, so the item stays valid while its record moves on.
    NavBarItem *item = m_f->item(QStringLiteral("Models/Water balance/Calibration/Optimizer Variables/Growth (mm.h^-1)"));
    QVERIFY(item);
    // A curve already on the tile: the new one takes the second colour.
    auto *first = new DashboardItemGraphCurveModelCalibrationObjectiveValue(700, -1);
    first->SetupModelId = 300;
    QCOMPARE(m_tile->addCurve(first), first);

    if (change == "derived") {
        // Type and id change together: 27 is the derived variable "Stock" in kg, so the new curve
        // must read "Stock" although the dropped item still says "Growth".
        variable->VariableType = 1;
        variable->VariableId = 27;
    } else if (change == "type 2") {
        variable->VariableType = 2;
    } else if (change == "no id") {
        variable->Id = -1;
    } else if (change == "quantity gone") {
        variable->VariableId = 99;
    } else if (change == "model gone") {
        // Setup model 300 itself stays in the store. Just its reference to the catalogue model
        // leads nowhere, so the quantity's name cannot be found.
        setupModel->ModelId = 999;
    }
    m_f->access->dropped(item);

    if (!curve) {
        // The one curve left is the objective value added by hand. The empty list below also shows
        // that addCurve on its own marks nothing for saving.
        QCOMPARE(m_tile->curveCount(), 1);
        QVERIFY(m_f->access->dashboardItemsModified().isEmpty());
        return;
    }
    QCOMPARE(m_tile->curveCount(), 2);
    auto *added = dynamic_cast<DashboardItemGraphCurveModelCalibrationOptimizerVariable *>(m_tile->curve(1));
    QVERIFY(added);
    QCOMPARE(added->GraphId, 700);
    // Curve ids run on within the tile, so the dropped curve takes the id after that of the curve
    // already there.
    QCOMPARE(added->Id, first->Id + 1);
    QCOMPARE(added->SetupModelId, 300);
    QCOMPARE(added->OptimizerVariableId, 70);
    QCOMPARE(added->Title, title);
    QCOMPARE(added->Unit, unit);
    QCOMPARE(added->DisplayUnit, unit);
    QCOMPARE(added->LineColor, QColor(0, 170, 0));
    QCOMPARE(added->SymbolColor, QColor(0, 170, 0));
    QCOMPARE(added->FillColor, QColor(0, 170, 0, 64));
    QCOMPARE(m_f->access->dashboardItemsModified(), QList<int>{700});
}

// The moc include must stay below: the class with Q_OBJECT is declared in a source file, so its
// generated code has to be compiled here.
QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestDashboardsDrops)
#include "test_dashboards_drops.moc"
