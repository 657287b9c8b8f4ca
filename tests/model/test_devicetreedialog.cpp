/*
 * Drives the device selection dialog from outside, through its widgets' object names and its
 * public methods. A fixture supplies categories, types and devices; the dialog gets pointers to
 * these lists and builds a tree of category, type and device from them. The tests check which
 * branches appear, when Add is enabled and how a selected item leads back to a device. Changes to
 * the lists reach the tree when updateTreeWidget() is called, so tests that alter a list differ in
 * whether they rebuild.
 */
#include "device.h"
#include "devicecategory.h"
#include "devicetreedialog.h"
#include "devicetype.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Categories: Sensors (1) with types Logger] (10, two devices) and Empty
// (11, none); Gateways (2) with type Hub (20, one device); Unused (3).
// A combined device (Type 1, no device type) and a device of an unlisted
// type complete the list.
struct Fixture
{
    // The dialog works on the addresses of these three lists, so each test declares its Fixture
    // before the dialog and thereby destroys it afterwards.
    DeviceCategories categories;
    DeviceTypes types;
    Devices devices;

    Fixture()
    {
        categories.add(1, QStringLiteral("Sensors"));
        categories.add(2, QStringLiteral("Gateways"));
        categories.add(3, QStringLiteral("Unused"));
        types.add(10, QStringLiteral("Logger]"))->DeviceCategoryId = 1;
        types.add(11, QStringLiteral("Empty"))->DeviceCategoryId = 1;
        types.add(20, QStringLiteral("Hub"))->DeviceCategoryId = 2;
        // Category 99 doesn't exist, so device 42 of this type has no branch to hang from.
        types.add(30, QStringLiteral("Orphan"))->DeviceCategoryId = 99;
        devices.add(17, 10);
        devices.add(18, 20);
        devices.add(19, 10);
        Device *combined = devices.add(40, -1);
        combined->Type = 1;
        combined->CombinedDeviceCategoryId = 1;
        devices.add(41, 77);
        devices.add(42, 30);
    }
};

QStringList topLevel(QTreeWidget *tree)
{
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts.append(tree->topLevelItem(i)->text(0));
    return texts;
}

} // namespace

class TestDeviceTreeDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests; test mode points the standard paths at separate folders, away
    // from the user's own settings.
    void initTestCase();
    void form();
    void treeLeavesOutEmptyBranches();
    void addFollowsSelection();
    void selectedDevicesParsesId();
    void cancelLeavesListsAlone();
    void render();

private:
    // Looked up by object name, so renaming a widget in the form makes this return null.
    QTreeWidget *tree(DeviceTreeDialog &dialog) { return dialog.findChild<QTreeWidget *>("m_treeWidget"); }
    QPushButton *add(DeviceTreeDialog &dialog) { return dialog.findChild<QPushButton *>("m_addPushButton"); }
};

void TestDeviceTreeDialog::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestDeviceTreeDialog::form()
{
    Fixture f;
    DeviceTreeDialog dialog(&f.categories, &f.types, &f.devices);
    QCOMPARE(dialog.objectName(), QStringLiteral("DeviceTreeDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Select device(s)"));
    QVERIFY(tree(dialog));
    QVERIFY(tree(dialog)->isHeaderHidden());
    QCOMPARE(tree(dialog)->columnCount(), 1);
    QCOMPARE(tree(dialog)->selectionMode(), QAbstractItemView::SingleSelection);
    QVERIFY(add(dialog));
    // Nothing is selected yet, so there is nothing to add.
    QVERIFY(!add(dialog)->isEnabled());
    QCOMPARE(add(dialog)->text(), QStringLiteral("Add"));
    QCOMPARE(dialog.findChild<QPushButton *>("m_cancelPushButton")->text(), QStringLiteral("Cancel"));
}

// A type without devices is left out, and so is a category without any type to show. Devices 40,
// 41 and 42 don't appear either, as no listed type within a listed category leads to them.
void TestDeviceTreeDialog::treeLeavesOutEmptyBranches()
{
    Fixture f;
    DeviceTreeDialog dialog(&f.categories, &f.types, &f.devices);
    QTreeWidget *t = tree(dialog);
    QCOMPARE(topLevel(t), QStringList({"Sensors", "Gateways"}));
    QTreeWidgetItem *sensors = t->topLevelItem(0);
    QCOMPARE(sensors->childCount(), 1);
    QCOMPARE(sensors->child(0)->text(0), QStringLiteral("Logger]"));
    QCOMPARE(sensors->child(0)->childCount(), 2);
    QCOMPARE(sensors->child(0)->child(0)->text(0), QStringLiteral("Logger] [DID 17]"));
    QCOMPARE(sensors->child(0)->child(1)->text(0), QStringLiteral("Logger] [DID 19]"));
    QCOMPARE(t->topLevelItem(1)->child(0)->child(0)->text(0), QStringLiteral("Hub [DID 18]"));

    // Rebuilding follows the lists.
    f.devices.add(50, 11);
    // Type 11 has its first device now, so its branch appears as the second one under Sensors.
    dialog.updateTreeWidget();
    QCOMPARE(t->topLevelItem(0)->childCount(), 2);
    QCOMPARE(t->topLevelItem(0)->child(1)->child(0)->text(0), QStringLiteral("Empty [DID 50]"));
}

// Add is enabled only while a device is selected, not for a category or a type. In single
// selection mode setCurrentItem() also selects the item, which is what triggers the change.
void TestDeviceTreeDialog::addFollowsSelection()
{
    Fixture f;
    DeviceTreeDialog dialog(&f.categories, &f.types, &f.devices);
    QTreeWidget *t = tree(dialog);
    QTreeWidgetItem *category = t->topLevelItem(0);
    QTreeWidgetItem *type = category->child(0);
    QTreeWidgetItem *device = type->child(1);
    t->setCurrentItem(category);
    QVERIFY(!add(dialog)->isEnabled());
    t->setCurrentItem(type);
    QVERIFY(!add(dialog)->isEnabled());
    t->setCurrentItem(device);
    QVERIFY(add(dialog)->isEnabled());
    t->clearSelection();
    QVERIFY(!add(dialog)->isEnabled());

    // A rebuild drops the selection, and Add with it.
    t->setCurrentItem(device);
    QVERIFY(add(dialog)->isEnabled());
    dialog.updateTreeWidget();
    QVERIFY(t->selectedItems().isEmpty());
    QVERIFY(!add(dialog)->isEnabled());
}

// The device is found through the Id in the item's text, as in "Logger] [DID 19]", and then looked
// up in the list. Stopping at the first "]" would fail for this type name.
void TestDeviceTreeDialog::selectedDevicesParsesId()
{
    Fixture f;
    DeviceTreeDialog dialog(&f.categories, &f.types, &f.devices);
    QTreeWidget *t = tree(dialog);
    QVERIFY(dialog.selectedDevices().isEmpty());
    // The type's own name holds "]": the id ends at the last one.
    t->setCurrentItem(t->topLevelItem(0)->child(0)->child(1));
    QCOMPARE(dialog.selectedDevices(), QList<Device *>({f.devices.deviceWithId(19)}));
    // A device that left the list is skipped.
    f.devices.remove(19);
    // The tree was not rebuilt and the item is still selected, but the lookup by Id finds nothing.
    QVERIFY(dialog.selectedDevices().isEmpty());
    // Selecting a type gives no device.
    t->setCurrentItem(t->topLevelItem(1)->child(0));
    QVERIFY(dialog.selectedDevices().isEmpty());
}

void TestDeviceTreeDialog::cancelLeavesListsAlone()
{
    Fixture f;
    const QString before = f.categories.stream() + f.types.stream() + f.devices.stream();
    DeviceTreeDialog dialog(&f.categories, &f.types, &f.devices);
    QTreeWidget *t = tree(dialog);
    t->setCurrentItem(t->topLevelItem(1)->child(0)->child(0));
    // exec() blocks in its own event loop, so the click is queued beforehand and runs once that
    // loop has started.
    QTimer::singleShot(0, &dialog, [&dialog] {
        QTest::mouseClick(dialog.findChild<QPushButton *>("m_cancelPushButton"), Qt::LeftButton);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QCOMPARE(f.categories.stream() + f.types.stream() + f.devices.stream(), before);
    // The selection can still be read after Cancel, so a caller has to go by the result of exec().
    QCOMPARE(dialog.selectedDevices(), QList<Device *>({f.devices.deviceWithId(18)}));

    QTimer::singleShot(0, &dialog, [&dialog] { QTest::mouseClick(dialog.findChild<QPushButton *>("m_addPushButton"), Qt::LeftButton); });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
}

void TestDeviceTreeDialog::render()
{
    Fixture f;
    DeviceTreeDialog dialog(&f.categories, &f.types, &f.devices);
    tree(dialog)->expandAll();
    tree(dialog)->setCurrentItem(tree(dialog)->topLevelItem(0)->child(0)->child(0));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The size comes from the form and has to survive being shown.
    QCOMPARE(dialog.size(), QSize(435, 314));
    QString folder = qEnvironmentVariable("QUORVANE_TEST_OUTPUT");
    // Removed with its contents when the test ends, so the picture is kept only if the environment
    // variable names a folder.
    QTemporaryDir fallback;
    if (folder.isEmpty())
        folder = fallback.path();
    QDir().mkpath(folder);
    QVERIFY(dialog.grab().save(folder + QStringLiteral("/devicetreedialog.png")));
}

// Widgets need a full QApplication, unlike tests of plain data.
QTEST_MAIN(TestDeviceTreeDialog)
#include "test_devicetreedialog.moc"
