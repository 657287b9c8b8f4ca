/*
 * Checks the tree that SetupConfigureDialog builds from a store and one setup: its sections,
 * sorting, tooltips, date bars, and the buttons and pages that follow the selection. Apart from
 * the data functions and initTestCase, each test builds its own fixture and then a dialog on it,
 * so changes to the store in one test don't reach the next. Items are mostly found by a
 * slash-separated path of their texts, such as "Sensor Network/Gate/Node1", so the expected labels
 * and the lookups depend on the same fixture names. Records have to be in the store before the
 * dialog is constructed, because the tests read the tree straight afterwards.
 */
#include "datetimerangewidget.h"
#include "setupconfiguredialog.h"
#include "setupeditingfixture.h"

#include <QLocale>
#include <QToolButton>

// The tree of the configure dialog, its bars and tooltips, and what the
// selection shows and enables.
class TestSetupConfigureTree : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fixes the default locale so that text formatted through it doesn't vary with the machine.
    // QLocale::system() isn't affected by this, which matters in bars().
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void sectionsAndOrder();
    // Qt Test pairs a slot ending in _data with the slot of the same name and runs that one once
    // per row.
    void tooltips_data();
    void tooltips();
    void bars();
    void otherSetupsAndBrokenRecordsAreLeftOut();
    void emptySetup();
    void startState();
    void selection_data();
    void selection();
    void renameReachesEveryItemOfTheDevice();
    void expandedStateSurvivesRebuild();
    void render();
};

// Looks the tree up by its object name, so renaming the widget in the dialog makes this return
// null, and the callers use the result unchecked.
static QTreeWidget *treeOf(SetupConfigureDialog &dialog)
{
    return dialog.findChild<QTreeWidget *>(QStringLiteral("m_treeWidget"));
}

void TestSetupConfigureTree::sectionsAndOrder()
{
    // The fixture is declared before the dialog and so outlives it. The dialog is handed only a
    // raw pointer to the store that the fixture holds.
    SetupEditingFixture f;
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    QTreeWidget *tree = treeOf(dialog);
    QCOMPARE(tree->topLevelItemCount(), 4);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Devices"));
    QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("Plants"));
    QCOMPARE(tree->topLevelItem(2)->text(0), QStringLiteral("Sensor Network"));
    QCOMPARE(tree->topLevelItem(3)->text(0), QStringLiteral("Models"));

    // The comparison covers order as well as content, so these lists also pin the sorting by text
    // at each level.
    QCOMPARE(childTexts(itemAt(tree, "Devices")), QStringList({"Gateways", "Nodes", "Sensors"}));
    QCOMPARE(childTexts(itemAt(tree, "Devices/Sensors")), QStringList({"Combo", "Stem A", "Stem B"}));
    QCOMPARE(childTexts(itemAt(tree, "Plants")), QStringList({"Tree 1"}));
    QCOMPARE(childTexts(itemAt(tree, "Plants/Tree 1")), QStringList({"Stem B"}));
    // Gateway sensors and nodes under one gateway are sorted together.
    QCOMPARE(childTexts(itemAt(tree, "Sensor Network/Gate")), QStringList({"Node1", "Stem B"}));
    QCOMPARE(childTexts(itemAt(tree, "Sensor Network/Gate/Node1")), QStringList({"Stem A"}));
    QCOMPARE(childTexts(itemAt(tree, "Models")), QStringList({"Water model"}));

    QCOMPARE(dialog.m_deviceCategoryItems.size(), 3);
    // These two lists run in parallel: the item at an index belongs to the setup device at the
    // same index. Equal sizes are a precondition for the lookup by index below.
    QCOMPARE(dialog.m_setupDeviceItems.size(), dialog.m_itemSetupDevices.size());
    QCOMPARE(dialog.m_setupDeviceItems.size(), 5);
    int const stemA = dialog.m_setupDeviceItems.indexOf(itemAt(tree, "Devices/Sensors/Stem A"));
    // indexOf gives -1 for an item that isn't in the list, and at() must not be called with that.
    QVERIFY(stemA >= 0);
    // Equal sizes alone would not reveal a shifted pairing, so one known item is followed to its
    // record: Stem A must lead to id 201.
    QCOMPARE(dialog.m_itemSetupDevices.at(stemA)->Id, 201);
    int const node = dialog.m_setupNodeItems.indexOf(itemAt(tree, "Sensor Network/Gate/Node1"));
    QVERIFY(node >= 0);
    QCOMPARE(dialog.m_itemSetupNodes.at(node)->Id, 70);
    // Gateway sensors and node sensors are kept in separate lists: Stem B hangs directly on Gate,
    // Stem A on Node1, which makes one entry in each.
    QCOMPARE(dialog.m_setupGatewaySensorItems.size(), 1);
    QCOMPARE(dialog.m_setupSensorItems.size(), 1);
}

// An empty tooltip means that the item must have none. The text depends on the section too: Stem A
// has the leading line "Normal device" under Devices but not under its node, and the combined
// device has no type line.
void TestSetupConfigureTree::tooltips_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("normal device") << "Devices/Sensors/Stem A"
                                   << "Normal device\nDevice category: Sensors\nDevice type: Dendrometer";
    QTest::newRow("combined device") << "Devices/Sensors/Combo" << "Combined device\nDevice category: Sensors";
    QTest::newRow("category") << "Devices/Sensors" << "";
    QTest::newRow("setup plant") << "Plants/Tree 1" << "Oak - Quercus";
    QTest::newRow("plant device") << "Plants/Tree 1/Stem B" << "";
    QTest::newRow("gateway") << "Sensor Network/Gate" << "Device category: Gateways\nDevice type: Gateway X";
    QTest::newRow("node") << "Sensor Network/Gate/Node1" << "Device category: Nodes\nDevice type: Node Y";
    QTest::newRow("node sensor") << "Sensor Network/Gate/Node1/Stem A"
                                 << "Device category: Sensors\nDevice type: Dendrometer";
    QTest::newRow("model") << "Models/Water model" << "Model: Water (v2)";
}

void TestSetupConfigureTree::tooltips()
{
    QFETCH(QString, path);
    QFETCH(QString, tooltip);
    SetupEditingFixture f;
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    QTreeWidgetItem *item = itemAt(treeOf(dialog), path);
    // A path that doesn't resolve fails the row here, before the item is dereferenced.
    QVERIFY(item);
    QCOMPARE(item->toolTip(0), tooltip);
}

void TestSetupConfigureTree::bars()
{
    SetupEditingFixture f;
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    QTreeWidget *tree = treeOf(dialog);
    // The expected tooltips are built from the system locale's short formats, so the comparison
    // holds on machines with different regional settings.
    QString const format = QLocale::system().dateFormat(QLocale::ShortFormat) + QLatin1Char(' ')
        + QLocale::system().timeFormat(QLocale::ShortFormat);
    QDateTime const setupStart(QDate(2024, 1, 1), QTime(0, 0));
    QDateTime const openEnd(QDate(7999, 12, 31), QTime(23, 59, 59));

    // Data from before the setup's start are clipped to it; without a stop
    // the extent runs to the far end and the device keeps its till.
    auto *deviceBar = dynamic_cast<DateTimeRangeWidget *>(tree->itemWidget(itemAt(tree, "Devices/Sensors/Stem B"), 1));
    // The cast gives null both when column 1 has no widget and when it has one of another type, so
    // this check covers the two cases before the fields are read.
    QVERIFY(deviceBar);
    QCOMPARE(deviceBar->extentMinimum, setupStart);
    QCOMPARE(deviceBar->extentMaximum, openEnd);
    QCOMPARE(deviceBar->rangeFrom, setupStart);
    QCOMPARE(deviceBar->rangeTill, QDateTime(QDate(2024, 3, 1), QTime(12, 0)));
    // The qualified call reads the tooltip stored by QWidget itself, even if the subclass declares
    // a member of the same name.
    QCOMPARE(deviceBar->QWidget::toolTip(), QStringLiteral("Data from ") + setupStart.toString(format) + " till "
                                       + QDateTime(QDate(2024, 3, 1), QTime(12, 0)).toString(format));
    // A device without a data span has no bar.
    QVERIFY(!tree->itemWidget(itemAt(tree, "Devices/Sensors/Stem A"), 1));
    QVERIFY(!tree->itemWidget(itemAt(tree, "Plants/Tree 1"), 1));

    auto *gatewayBar = dynamic_cast<DateTimeRangeWidget *>(tree->itemWidget(itemAt(tree, "Sensor Network/Gate"), 1));
    QVERIFY(gatewayBar);
    // The link starts on 1 February, after the setup's start on 1 January, so its own date is kept
    // and not clipped. Its missing end becomes the far end of the extent.
    QCOMPARE(gatewayBar->rangeFrom, QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    QCOMPARE(gatewayBar->rangeTill, openEnd);
    QCOMPARE(gatewayBar->QWidget::toolTip(), QStringLiteral("Attached from ") + QDateTime(QDate(2024, 2, 1), QTime(0, 0)).toString(format)
                                        + " till " + openEnd.toString(format));
    // A link without dates spans the whole extent.
    auto *nodeBar = dynamic_cast<DateTimeRangeWidget *>(tree->itemWidget(itemAt(tree, "Sensor Network/Gate/Node1"), 1));
    QVERIFY(nodeBar);
    QCOMPARE(nodeBar->rangeFrom, setupStart);
    QCOMPARE(nodeBar->rangeTill, openEnd);
}

void TestSetupConfigureTree::otherSetupsAndBrokenRecordsAreLeftOut()
{
    SetupEditingFixture f;
    // A device of the "Both" category, and a gateway link of a device of the
    // other setup, which must not be shown either.
    f.store->setupDevices.add(SetupDevice(208, 3, 108, QStringLiteral("Hybrid one")));
    // Link 61 points at setup device 207, which belongs to setup 4, while the dialog below is
    // opened for setup 3.
    SetupGateway foreign;
    foreign.Id = 61;
    foreign.SetupDeviceId = 207;
    f.store->setupGateways.add(foreign);
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    QTreeWidget *tree = treeOf(dialog);
    QStringList all;
    // Gathers the texts from the flat item list and not from one branch, so an unwanted device is
    // noticed whichever category it was put under. Finding "Hybrid one" also proves that the list
    // isn't just empty.
    for (QTreeWidgetItem *item : dialog.m_setupDeviceItems)
        all << item->text(0);
    QVERIFY(!all.contains("Elsewhere"));
    QVERIFY(!all.contains("Odd"));
    QVERIFY(!all.contains("Lost type"));
    QVERIFY(all.contains("Hybrid one"));
    QCOMPARE(childTexts(itemAt(tree, "Sensor Network")), QStringList({"Gate"}));
    // Models are filtered by setup.
    QCOMPARE(childTexts(itemAt(tree, "Models")), QStringList({"Water model"}));
    // A second dialog on the same store shows that the records left out above belong to setup 4
    // and do appear there.
    SetupConfigureDialog other(f.store.get(), f.setup(4));
    QCOMPARE(childTexts(itemAt(treeOf(other), "Models")), QStringList({"Other model"}));
    QCOMPARE(childTexts(itemAt(treeOf(other), "Devices/Sensors")), QStringList({"Elsewhere"}));
}

void TestSetupConfigureTree::emptySetup()
{
    SetupEditingFixture f;
    Setup *setup = f.setup(4);
    // With device 207 and model 301 gone, setup 4 has nothing left to show. The four sections must
    // still exist, and Devices stays collapsed here although it starts expanded for setup 3.
    f.store->setupDevices.remove(207);
    f.store->setupModels.remove(301);
    SetupConfigureDialog dialog(f.store.get(), setup);
    QTreeWidget *tree = treeOf(dialog);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(tree->topLevelItem(i)->childCount(), 0);
        QVERIFY(!tree->topLevelItem(i)->isExpanded());
    }
}

void TestSetupConfigureTree::startState()
{
    SetupEditingFixture f;
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    QTreeWidget *tree = treeOf(dialog);
    QCOMPARE(tree->currentItem(), dialog.m_devicesTreeWidgetItem);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Configure setup"));
    QVERIFY(dialog.m_devicesTreeWidgetItem->isExpanded());
    QVERIFY(!dialog.m_plantsTreeWidgetItem->isExpanded());
    QVERIFY(!dialog.m_sensorNetworkTreeWidgetItem->isExpanded());
    QVERIFY(!dialog.m_modelsTreeWidgetItem->isExpanded());
    QVERIFY(dialog.findChild<QToolButton *>("m_addToolButton")->isEnabled());
    QVERIFY(!dialog.findChild<QToolButton *>("m_removeToolButton")->isEnabled());
    // The dialog is never shown in this test, so isVisible() would be false for every page.
    // isHidden() tells whether the page itself was hidden explicitly.
    for (char const *page : {"m_deviceWidget", "m_plantWidget", "m_modelWidget"})
        QVERIFY2(dialog.findChild<QWidget *>(page)->isHidden(), page);
    // Building the dialog and its tree must not send any request to the service.
    QVERIFY(f.service.requests().isEmpty());
}

// The page column names the one detail page that must show, or is empty when all three must be
// hidden. A category allows neither button, while a plant, a gateway and a node allow both, since
// they can take children and be removed themselves.
void TestSetupConfigureTree::selection_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("add");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<QString>("page");
    QTest::newRow("Devices") << "Devices" << true << false << "";
    QTest::newRow("category") << "Devices/Sensors" << false << false << "";
    QTest::newRow("setup device") << "Devices/Sensors/Stem A" << false << true << "m_deviceWidget";
    QTest::newRow("Plants") << "Plants" << true << false << "";
    QTest::newRow("setup plant") << "Plants/Tree 1" << true << true << "m_plantWidget";
    QTest::newRow("plant device") << "Plants/Tree 1/Stem B" << false << true << "m_deviceWidget";
    QTest::newRow("Sensor Network") << "Sensor Network" << true << false << "";
    QTest::newRow("gateway") << "Sensor Network/Gate" << true << true << "m_deviceWidget";
    QTest::newRow("gateway sensor") << "Sensor Network/Gate/Stem B" << false << true << "m_deviceWidget";
    QTest::newRow("node") << "Sensor Network/Gate/Node1" << true << true << "m_deviceWidget";
    QTest::newRow("node sensor") << "Sensor Network/Gate/Node1/Stem A" << false << true << "m_deviceWidget";
    QTest::newRow("Models") << "Models" << true << false << "";
    QTest::newRow("setup model") << "Models/Water model" << false << true << "m_modelWidget";
}

void TestSetupConfigureTree::selection()
{
    QFETCH(QString, path);
    QFETCH(bool, add);
    QFETCH(bool, remove);
    QFETCH(QString, page);
    SetupEditingFixture f;
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    QTreeWidget *tree = treeOf(dialog);
    // Start from the opposite state so that every flag must be set.
    tree->setCurrentItem(itemAt(tree, "Plants/Tree 1"));
    // Tree 1 has just enabled both buttons and shown the plant page, so a row such as
    // "Devices/Sensors" passes only if this change turns all of that off. For the Tree 1 row
    // itself the item is already current, and the first selection is what gets checked.
    tree->setCurrentItem(itemAt(tree, path));
    QCOMPARE(dialog.findChild<QToolButton *>("m_addToolButton")->isEnabled(), add);
    QCOMPARE(dialog.findChild<QToolButton *>("m_removeToolButton")->isEnabled(), remove);
    for (QString const name : {"m_deviceWidget", "m_plantWidget", "m_modelWidget"})
        QCOMPARE(!dialog.findChild<QWidget *>(name)->isHidden(), name == page);
    // A current setup device must exist exactly when the device page is shown, which includes
    // gateways and nodes.
    QCOMPARE(dialog.setupDeviceForCurrentTreeWidgetItem() != nullptr, page == "m_deviceWidget");
}

void TestSetupConfigureTree::renameReachesEveryItemOfTheDevice()
{
    SetupEditingFixture f;
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    QTreeWidget *tree = treeOf(dialog);
    SetupDevice *stemB = f.store->setupDevices.setupDeviceWithId(200);
    QTreeWidgetItem *device = itemAt(tree, "Devices/Sensors/Stem B");
    QTreeWidgetItem *mounted = itemAt(tree, "Plants/Tree 1/Stem B");
    QTreeWidgetItem *wired = itemAt(tree, "Sensor Network/Gate/Stem B");
    // The three items are fetched before the rename because their paths contain the old name and
    // would no longer resolve afterwards.
    QVERIFY(device && mounted && wired);
    // The method is called by name through the meta-object system. A changed name or signature
    // still compiles and would only show up at run time, as unchanged texts below.
    QMetaObject::invokeMethod(&dialog, "treeWidgetRenameSetupDeviceItems", Q_ARG(SetupDevice *, stemB),
                              Q_ARG(QString, QStringLiteral("Stem Z")));
    QCOMPARE(device->text(0), QStringLiteral("Stem Z"));
    QCOMPARE(mounted->text(0), QStringLiteral("Stem Z"));
    QCOMPARE(wired->text(0), QStringLiteral("Stem Z"));
    QCOMPARE(itemAt(tree, "Devices/Sensors/Stem A")->text(0), QStringLiteral("Stem A"));
}

void TestSetupConfigureTree::expandedStateSurvivesRebuild()
{
    SetupEditingFixture f;
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    dialog.m_plantsTreeWidgetItem->setExpanded(true);
    // The section item is read from the dialog again after the rebuild, so the check doesn't rely
    // on the old item still existing.
    dialog.treeWidgetUpdate();
    QVERIFY(dialog.m_plantsTreeWidgetItem->isExpanded());
    QVERIFY(!dialog.m_modelsTreeWidgetItem->isExpanded());
    // The same counts as after construction: a rebuild that appended without clearing its lists
    // would give 10 and 6.
    QCOMPARE(dialog.m_setupDeviceItems.size(), 5);
    QCOMPARE(dialog.m_deviceCategoryItems.size(), 3);
}

// Compares no content; it opens the branches, walks through four selections and hands the dialog
// to savePng for each.
void TestSetupConfigureTree::render()
{
    SetupEditingFixture f;
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    QTreeWidget *tree = treeOf(dialog);
    for (QTreeWidgetItem *item : {dialog.m_plantsTreeWidgetItem, dialog.m_sensorNetworkTreeWidgetItem,
                                  dialog.m_modelsTreeWidgetItem})
        item->setExpanded(true);
    // Expanding a section doesn't open its children, so Gate needs its own call for Node1 and Stem
    // B to show.
    itemAt(tree, "Sensor Network/Gate")->setExpanded(true);
    dialog.show();
    struct Shot { char const *path; char const *name; };
    for (Shot const shot : {Shot{"Devices", "setupconfiguredialog_tree"},
                            Shot{"Devices/Sensors/Stem B", "setupconfiguredialog_devicepage"},
                            Shot{"Plants/Tree 1", "setupconfiguredialog_plantpage"},
                            Shot{"Models/Water model", "setupconfiguredialog_modelpage"}}) {
        tree->setCurrentItem(itemAt(tree, shot.path));
        // Waits until the window is really on screen before the picture is taken, and fails if
        // that doesn't happen in time.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        savePng(&dialog, shot.name);
    }
}

// Supplies main() with an application object, which widgets need. The moc output is included after
// it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestSetupConfigureTree)
#include "test_setupconfiguretree.moc"
