/*
 * Checks the device picker by reading its tree: one root item, categories below it and setup
 * devices below those. Each test makes its own SetupEditingFixture, builds the dialog on lists in
 * the fixture's store, then finds the tree and buttons by object name. The fixture has to be
 * declared before the dialog, because the dialog is given pointers into it and locals are
 * destroyed in reverse order.
 */
#include "setupdevicetreedialog.h"
#include "setupeditingfixture.h"

#include <QPushButton>

// The setup device picker: which setup devices its filters offer, their
// tooltips, and when Add may be pressed.
class TestSetupDeviceTreeDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filters_data();
    void filters();
    void tooltips();
    void addFollowsTheCurrentItem();
    void sameNamesGetOwnEntries();
    void nothingToOffer();
    void render();

private:
    // The dialog is given addresses of the store's lists, not copies, so f must outlive the
    // returned pointer. The expected names belong to setup 3, hence the default.
    static std::unique_ptr<SetupDeviceTreeDialog> picker(SetupEditingFixture &f, int setupId = 3)
    {
        SettingsDialog *s = f.store.get();
        return std::make_unique<SetupDeviceTreeDialog>(&s->deviceCategories, &s->deviceTypes, &s->devices,
                                                       &s->setupDevices, setupId);
    }
    // findChild gives null when no child has this type and object name, and callers use the result
    // unchecked, so the widget has to keep the name m_treeWidget.
    static QTreeWidget *treeOf(SetupDeviceTreeDialog *dialog)
    {
        return dialog->findChild<QTreeWidget *>(QStringLiteral("m_treeWidget"));
    }
    // Flattens the two levels below the root into texts such as "Nodes/Node1". A category without
    // devices adds nothing to the result.
    static QStringList offered(SetupDeviceTreeDialog *dialog)
    {
        QStringList result;
        QTreeWidgetItem *root = treeOf(dialog)->topLevelItem(0);
        for (int c = 0; c < root->childCount(); ++c)
            for (int d = 0; d < root->child(c)->childCount(); ++d)
                result << root->child(c)->text(0) + QLatin1Char('/') + root->child(c)->child(d)->text(0);
        return result;
    }
};

void TestSetupDeviceTreeDialog::filters_data()
{
    QTest::addColumn<bool>("gateways");
    QTest::addColumn<bool>("nodes");
    QTest::addColumn<bool>("others");
    QTest::addColumn<QStringList>("expected");
    QStringList const all = {"Gateways/Gate", "Nodes/Node1", "Sensors/Combo", "Sensors/Stem A", "Sensors/Stem B"};
    // "Both/Hybrid one" is the record filters() adds itself. The other rows turn off at least one
    // of gateways and nodes, and none of them expects it.
    QTest::newRow("all") << true << true << true << (QStringList(all) << "Both/Hybrid one");
    QTest::newRow("to a plant") << false << false << true << QStringList({"Sensors/Combo", "Sensors/Stem A", "Sensors/Stem B"});
    QTest::newRow("gateway") << true << false << false << QStringList({"Gateways/Gate"});
    QTest::newRow("under a gateway") << false << true << true
                                     << QStringList({"Nodes/Node1", "Sensors/Combo", "Sensors/Stem A", "Sensors/Stem B"});
    QTest::newRow("under a node") << false << false << true << QStringList({"Sensors/Combo", "Sensors/Stem A", "Sensors/Stem B"});
    QTest::newRow("none") << false << false << false << QStringList();
}

void TestSetupDeviceTreeDialog::filters()
{
    QFETCH(bool, gateways);
    QFETCH(bool, nodes);
    QFETCH(bool, others);
    QFETCH(QStringList, expected);
    SetupEditingFixture f;
    // Has to be in the store before the picker is built. The arguments are the id 208, setup 3,
    // device 108 and the name.
    f.store->setupDevices.add(SetupDevice(208, 3, 108, QStringLiteral("Hybrid one")));
    auto dialog = picker(f);
    // The setters run on a finished dialog, so the tree must follow later filter changes and not
    // just the state at construction.
    dialog->setShowGateways(gateways);
    dialog->setShowNodes(nodes);
    dialog->setShowOthers(others);
    QStringList got = offered(dialog.get());
    // Both sides are sorted, so the comparison is about which entries appear; tooltips() checks
    // the order of the categories.
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(got, expected);
    // The root stays when nothing passes the filters, but it is then collapsed, as in the row
    // "none".
    QCOMPARE(treeOf(dialog.get())->topLevelItemCount(), 1);
    QCOMPARE(treeOf(dialog.get())->topLevelItem(0)->text(0), QStringLiteral("Devices"));
    QCOMPARE(treeOf(dialog.get())->topLevelItem(0)->isExpanded(), !expected.isEmpty());
}

void TestSetupDeviceTreeDialog::tooltips()
{
    SetupEditingFixture f;
    auto dialog = picker(f);
    QTreeWidget *tree = treeOf(dialog.get());
    QCOMPARE(itemAt(tree, "Devices/Sensors/Stem A")->toolTip(0),
             QStringLiteral("Device category: Sensors\nDevice type: Dendrometer"));
    QCOMPARE(itemAt(tree, "Devices/Sensors/Combo")->toolTip(0),
             QStringLiteral("Device category: Sensors\nDevice type: Combined device"));
    // Category items sorted by name; other setups, Type 2 and a missing type
    // never listed.
    QCOMPARE(childTexts(tree->topLevelItem(0)), QStringList({"Gateways", "Nodes", "Sensors"}));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Select device(s)"));
}

void TestSetupDeviceTreeDialog::addFollowsTheCurrentItem()
{
    SetupEditingFixture f;
    auto dialog = picker(f);
    QTreeWidget *tree = treeOf(dialog.get());
    auto *add = dialog->findChild<QPushButton *>(QStringLiteral("m_addPushButton"));
    QVERIFY(!add->isEnabled());
    tree->setCurrentItem(itemAt(tree, "Devices/Sensors/Stem A"));
    QVERIFY(add->isEnabled());
    QVERIFY(dialog->selectedSetupDevice());
    QCOMPARE(dialog->selectedSetupDevice()->Id, 201);
    // Going from a device to its category must switch Add off again and clear the selection, not
    // keep Stem A.
    tree->setCurrentItem(itemAt(tree, "Devices/Sensors"));
    QVERIFY(!add->isEnabled());
    QVERIFY(!dialog->selectedSetupDevice());
    tree->setCurrentItem(itemAt(tree, "Devices"));
    QVERIFY(!add->isEnabled());
    // Without a selected device the id form gives -1 where the pointer form gives null.
    QCOMPARE(dialog->selectedSetupDeviceId(), -1);
    // Add accepts, Cancel rejects.
    tree->setCurrentItem(itemAt(tree, "Devices/Gateways/Gate"));
    // click() does nothing on a disabled button, so this needs the gateway made current just
    // above.
    add->click();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    auto other = picker(f);
    other->findChild<QPushButton *>(QStringLiteral("m_cancelPushButton"))->click();
    QCOMPARE(other->result(), int(QDialog::Rejected));
}

void TestSetupDeviceTreeDialog::sameNamesGetOwnEntries()
{
    // Equal names in one category: each setup device keeps an entry of its
    // own, and each entry yields its own record.
    SetupEditingFixture f;
    f.store->devices.add(Device(111, 10));
    // The list takes one record per setup and device, so a second "Stem A" in setup 3 needs the
    // extra device 111.
    f.store->setupDevices.add(SetupDevice(211, 3, 111, QStringLiteral("Stem A")));
    auto dialog = picker(f);
    QTreeWidget *tree = treeOf(dialog.get());
    QTreeWidgetItem *sensors = itemAt(tree, "Devices/Sensors");
    QCOMPARE(childTexts(sensors), QStringList({"Combo", "Stem A", "Stem A", "Stem B"}));
    QList<int> ids;
    // Children 1 and 2 are the two "Stem A" entries; Combo sorts before them and Stem B after.
    for (int i = 1; i <= 2; ++i) {
        tree->setCurrentItem(sensors->child(i));
        QVERIFY(dialog->selectedSetupDevice());
        ids << dialog->selectedSetupDevice()->Id;
    }
    // Which of two equal names comes first is left open, so the ids are sorted before they are
    // compared.
    std::sort(ids.begin(), ids.end());
    QCOMPARE(ids, QList<int>({201, 211}));
}

void TestSetupDeviceTreeDialog::nothingToOffer()
{
    SetupEditingFixture f;
    auto dialog = picker(f, 99);
    QTreeWidget *tree = treeOf(dialog.get());
    QCOMPARE(tree->topLevelItem(0)->childCount(), 0);
    QVERIFY(!tree->topLevelItem(0)->isExpanded());
    tree->setCurrentItem(tree->topLevelItem(0));
    QVERIFY(!dialog->findChild<QPushButton *>(QStringLiteral("m_addPushButton"))->isEnabled());
}

void TestSetupDeviceTreeDialog::render()
{
    SetupEditingFixture f;
    auto dialog = picker(f);
    // Same flags as the row "under a gateway": the picture shows nodes and sensors but no
    // gateways.
    dialog->setShowGateways(false);
    dialog->setShowNodes(true);
    dialog->setShowOthers(true);
    itemAt(treeOf(dialog.get()), "Devices/Sensors")->setExpanded(true);
    treeOf(dialog.get())->setCurrentItem(itemAt(treeOf(dialog.get()), "Devices/Sensors/Stem B"));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    savePng(dialog.get(), QStringLiteral("setupdevicetreedialog"));
}

// Creates a QApplication, which widgets need. The moc include must follow because the Q_OBJECT
// class is declared in a .cpp file.
QTEST_MAIN(TestSetupDeviceTreeDialog)
#include "test_setupdevicetreedialog.moc"
