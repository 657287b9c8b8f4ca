/*
 * Feeds XML replies straight into a dialog's parseReplies and examines the tree widget that
 * results. Small builder functions make the posts and removals, snapshot turns a tree into text
 * lines, and checkBookkeeping tests the dialog's item and record lists. The data-driven test
 * compares the patched tree with a second dialog on the same store and with the first dialog after
 * treeWidgetUpdate. Two further tests cover what that comparison does not see: expansion and the
 * current item, and a rename typed into the device page. The test functions build their own
 * fixture, so no dialog or store passes from one to the next.
 */
#include "datetimerangewidget.h"
#include "setupconfiguredialog.h"
#include "setupeditingfixture.h"

#include <QLocale>

// Replies that add or remove links and records change the tree in place; the
// result must be the tree a rebuild from the store gives.
class TestSetupConfigureTreeInPlace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test, so text formatted through a default QLocale does not vary
    // with the machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void sequenceMatchesRebuild_data();
    void sequenceMatchesRebuild();
    void otherBranchesKeepTheirState();
    void renamedDeviceFollowsItsLinks();
};

namespace {

QTreeWidget *treeOf(SetupConfigureDialog &dialog)
{
    // Found by object name, so renaming the widget in the dialog gives null here, and the callers
    // use the result unchecked.
    return dialog.findChild<QTreeWidget *>(QStringLiteral("m_treeWidget"));
}

QByteArray reply(QByteArray const &wrapper, QByteArray const &content)
{
    return SetupEditingFixture::reply(wrapper, content);
}

QByteArray sensorPost(int id, int setupDeviceId, int nodeId)
{
    return reply("SetupSensorsPost", "<SetupSensor Id=\"" + QByteArray::number(id) + "\" SetupDeviceId=\""
                                         + QByteArray::number(setupDeviceId) + "\" SetupNodeId=\""
                                         + QByteArray::number(nodeId)
                                         + "\" AttachedDateTime=\"\" DetachedDateTime=\"\"></SetupSensor>");
}

// The kind serves twice: "SetupNode" is the element name and, with "sPost" added, the wrapper
// "SetupNodesPost". It therefore fits only records whose parent attribute is SetupGatewayId and
// whose plural is a plain "s". An empty attached value leaves AttachedDateTime blank.
QByteArray gatewayChildPost(char const *kind, int id, int setupDeviceId, int gatewayId, QByteArray attached = "")
{
    QByteArray const element(kind);
    return reply(element + "sPost", "<" + element + " Id=\"" + QByteArray::number(id) + "\" SetupDeviceId=\""
                                        + QByteArray::number(setupDeviceId) + "\" SetupGatewayId=\""
                                        + QByteArray::number(gatewayId) + "\" AttachedDateTime=\"" + attached
                                        + "\" DetachedDateTime=\"\"></" + element + ">");
}

QByteArray gatewayPost(int id, int setupDeviceId)
{
    return reply("SetupGatewaysPost", "<SetupGateway Id=\"" + QByteArray::number(id) + "\" SetupDeviceId=\""
                                          + QByteArray::number(setupDeviceId)
                                          + "\" AttachedDateTime=\"2024-05-01 10:00:00\" DetachedDateTime=\"\"></SetupGateway>");
}

QByteArray plantDevicePost(int id, int setupPlantId, int setupDeviceId)
{
    return reply("SetupPlantDevicesPost", "<SetupPlantDevice Id=\"" + QByteArray::number(id) + "\" SetupPlantId=\""
                                              + QByteArray::number(setupPlantId) + "\" SetupDeviceId=\""
                                              + QByteArray::number(setupDeviceId) + "\"></SetupPlantDevice>");
}

// The element carries nothing but its Id, so the reply does not tell which parent or setup device
// the record belonged to. "SetupNodes" becomes the wrapper "SetupNodesDeleteWithId".
QByteArray removal(char const *resource, char const *element, int id)
{
    return reply(QByteArray(resource) + "DeleteWithId",
                 "<" + QByteArray(element) + " Id=\"" + QByteArray::number(id) + "\"></" + QByteArray(element) + ">");
}

// One line per item, depth first: its kind and record, texts, tooltip and
// the bar in column 1.
QStringList snapshot(SetupConfigureDialog &dialog)
{
    QTreeWidget *tree = treeOf(dialog);
    auto kindOf = [&](QTreeWidgetItem *item) -> QString {
        // The position of the item in its list is also the position of its record, so this lookup
        // relies on the two lists running in parallel. An item not in the list gives a null
        // string.
        auto find = [item](char const *name, auto const &items, auto const &records) -> QString {
            int const p = items.indexOf(item);
            return p < 0 ? QString() : QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(records.at(p)->Id);
        };
        // All lists are asked, not just until the first hit: an item wrongly held by two of them
        // reads "node 70+sensor 80" and so differs from a rebuilt tree.
        QStringList kinds = {find("setup device", dialog.m_setupDeviceItems, dialog.m_itemSetupDevices),
                             find("setup plant", dialog.m_setupPlantItems, dialog.m_itemSetupPlants),
                             find("plant device", dialog.m_setupPlantDeviceItems, dialog.m_itemSetupPlantDevices),
                             find("gateway", dialog.m_setupGatewayItems, dialog.m_itemSetupGateways),
                             find("gateway sensor", dialog.m_setupGatewaySensorItems, dialog.m_itemSetupGatewaySensors),
                             find("node", dialog.m_setupNodeItems, dialog.m_itemSetupNodes),
                             find("sensor", dialog.m_setupSensorItems, dialog.m_itemSetupSensors),
                             find("model", dialog.m_setupModelItems, dialog.m_itemSetupModels)};
        // Category items have no record list beside them, so they get a bare word without an Id.
        if (dialog.m_deviceCategoryItems.contains(item))
            kinds.append(QStringLiteral("category"));
        // Drops the lists that did not match; an item in none of them, such as a plain heading,
        // ends with an empty kind.
        kinds.removeAll(QString());
        return kinds.join(QLatin1Char('+'));
    };
    QStringList lines;
    // A std::function because the lambda has to call itself by name. The indent of one space per
    // level makes an item that moved to another depth differ even when the order of lines stays
    // the same.
    std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *item, int depth) {
        QString line = QString(depth, QLatin1Char(' ')) + item->text(0) + QStringLiteral(" | ") + kindOf(item)
            + QStringLiteral(" | ") + item->toolTip(0);
        // The cast gives null both for no widget and for a widget of another type, and the line
        // then ends after the item's tooltip. The qualified toolTip call reads the QWidget
        // property even if the bar's class has a member of that name.
        if (auto *bar = dynamic_cast<DateTimeRangeWidget *>(tree->itemWidget(item, 1)))
            line += QStringLiteral(" | ") + bar->QWidget::toolTip() + QStringLiteral(" | ")
                + bar->rangeFrom.toString(Qt::ISODate) + QLatin1Char('/') + bar->rangeTill.toString(Qt::ISODate);
        lines.append(line);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), 0);
    return lines;
}

// Every listed item is in the tree, once, and the lists run in parallel.
void checkBookkeeping(SetupConfigureDialog &dialog)
{
    QTreeWidget *tree = treeOf(dialog);
    // Shared by all the checks below, so an item listed twice is caught across two different lists
    // as well as within one.
    QSet<QTreeWidgetItem *> seen;
    auto check = [&](auto const &items, auto const &records) {
        // Comes first because the loop indexes records with positions from items. A failing check
        // returns from this lambda only; the failure is recorded and the remaining pairs are still
        // checked.
        QCOMPARE(items.size(), records.size());
        for (int i = 0; i < items.size(); ++i) {
            // An item taken out of the tree has no tree widget, so an entry left behind for a
            // detached item fails here.
            QVERIFY(items.at(i)->treeWidget() == tree);
            QVERIFY(!seen.contains(items.at(i)));
            seen.insert(items.at(i));
            QVERIFY(records.at(i));
        }
    };
    check(dialog.m_setupDeviceItems, dialog.m_itemSetupDevices);
    check(dialog.m_setupPlantItems, dialog.m_itemSetupPlants);
    check(dialog.m_setupPlantDeviceItems, dialog.m_itemSetupPlantDevices);
    check(dialog.m_setupGatewayItems, dialog.m_itemSetupGateways);
    check(dialog.m_setupGatewaySensorItems, dialog.m_itemSetupGatewaySensors);
    check(dialog.m_setupNodeItems, dialog.m_itemSetupNodes);
    check(dialog.m_setupSensorItems, dialog.m_itemSetupSensors);
    check(dialog.m_setupModelItems, dialog.m_itemSetupModels);
    for (QTreeWidgetItem *category : dialog.m_deviceCategoryItems)
        QVERIFY(category->treeWidget() == tree);
}

}

void TestSetupConfigureTreeInPlace::sequenceMatchesRebuild_data()
{
    QTest::addColumn<QList<QByteArray>>("replies");
    // The texts directly below "Gate", written out by hand. Without them a patched tree and a
    // rebuilt one could agree on the same wrong result.
    QTest::addColumn<QStringList>("expectedUnderGate");

    // The fixture's network: gateway 60 "Gate" holds gateway sensor 90
    // "Stem B" and node 70 "Node1", which holds sensor 80 "Stem A".
    QTest::newRow("sensors under a node")
        << QList<QByteArray>{sensorPost(81, 204, 70), sensorPost(82, 200, 70), sensorPost(83, 201, 70)}
        << QStringList{"Node1", "Stem B"};
    // Setup device 200 is "Stem B", so gateway sensors 90 and 91 and node 71 share one text. Node
    // 71 arrives first, yet sensor 91 has to end up above it. The expected texts cannot tell the
    // three apart; only the kinds in the snapshot can.
    QTest::newRow("gateway sensor before the node of the same name")
        << QList<QByteArray>{gatewayChildPost("SetupNode", 71, 200, 60), gatewayChildPost("SetupGatewaySensor", 91, 200, 60),
                             gatewayChildPost("SetupGatewaySensor", 92, 204, 60, "2024-03-01 00:00:00")}
        << QStringList{"Combo", "Node1", "Stem B", "Stem B", "Stem B"};
    // Links 93, 72 and 84 arrive before gateway 61 exists, so they have no parent item yet. The
    // gateway's own reply must bring them in, while sensor 85 then joins a node already shown.
    // "Gate" is gateway 60 and stays as it was.
    QTest::newRow("gateway brings the links the store holds below it")
        << QList<QByteArray>{gatewayChildPost("SetupGatewaySensor", 93, 201, 61), gatewayChildPost("SetupNode", 72, 203, 61),
                             sensorPost(84, 204, 72), gatewayPost(61, 200), sensorPost(85, 201, 72)}
        << QStringList{"Node1", "Stem B"};
    // Node 999 and plant 999 do not exist, and of the two new nodes sent for gateway 60 only one
    // shows, as "Odd".
    QTest::newRow("links whose parent or device is not shown")
        << QList<QByteArray>{sensorPost(86, 201, 999), gatewayChildPost("SetupNode", 73, 205, 60),
                             gatewayChildPost("SetupNode", 74, 207, 60), plantDevicePost(53, 999, 201)}
        << QStringList{"Node1", "Odd", "Stem B"};
    QTest::newRow("plant devices")
        << QList<QByteArray>{plantDevicePost(51, 40, 204), plantDevicePost(52, 40, 201), plantDevicePost(54, 40, 200)}
        << QStringList{"Node1", "Stem B"};
    QTest::newRow("removals")
        << QList<QByteArray>{removal("SetupSensors", "SetupSensor", 80), removal("SetupGatewaySensors", "SetupGatewaySensor", 90),
                             removal("SetupPlantDevices", "SetupPlantDevice", 50), removal("SetupModels", "SetupModel", 300),
                             removal("SetupDevices", "SetupDevice", 204)}
        << QStringList{"Node1"};
    // Sensor 82 names node 70 after its removal, so it has no parent item to go under.
    QTest::newRow("a node takes its sensors along")
        << QList<QByteArray>{sensorPost(81, 204, 70), removal("SetupNodes", "SetupNode", 70), sensorPost(82, 200, 70)}
        << QStringList{"Stem B"};
    QTest::newRow("a removed setup device takes its links along")
        << QList<QByteArray>{plantDevicePost(51, 40, 201), removal("SetupDevices", "SetupDevice", 201),
                             removal("SetupDevices", "SetupDevice", 200), sensorPost(81, 200, 70)}
        << QStringList{"Node1"};
    // An empty list here stands for "Gate" itself being gone: the path no longer resolves. Node 71
    // then arrives for a gateway that is not shown.
    QTest::newRow("a removed gateway device takes the whole gateway")
        << QList<QByteArray>{removal("SetupDevices", "SetupDevice", 202), gatewayChildPost("SetupNode", 71, 204, 60)}
        << QStringList();
    // The service should never send an Id twice; if it does, the tree still
    // shows what a rebuild shows, and a removal takes every item of the Id.
    QTest::newRow("a gateway Id held twice")
        << QList<QByteArray>{gatewayPost(60, 204), gatewayChildPost("SetupNode", 71, 200, 60), sensorPost(81, 201, 71)}
        << QStringList{"Node1", "Stem B", "Stem B"};
    // The last removal must take both items of gateway 60, the one named after setup device 204
    // included.
    QTest::newRow("a gateway Id held twice, then removed")
        << QList<QByteArray>{gatewayPost(60, 204), gatewayChildPost("SetupNode", 71, 200, 60), sensorPost(81, 201, 71),
                             removal("SetupNodes", "SetupNode", 71), removal("SetupSensors", "SetupSensor", 80),
                             plantDevicePost(51, 40, 201), removal("SetupGateways", "SetupGateway", 60)}
        << QStringList();
    // Gateway 62 reuses setup device 204 right after gateway 61 left, so remains of the old branch
    // would show beside the new one.
    QTest::newRow("added, removed and added again")
        << QList<QByteArray>{gatewayPost(61, 204), gatewayChildPost("SetupNode", 71, 200, 61), removal("SetupGateways", "SetupGateway", 61),
                             gatewayPost(62, 204), removal("SetupPlants", "SetupPlant", 40), removal("SetupGateways", "SetupGateway", 60)}
        << QStringList();
}

void TestSetupConfigureTreeInPlace::sequenceMatchesRebuild()
{
    QFETCH(QList<QByteArray>, replies);
    QFETCH(QStringList, expectedUnderGate);
    SetupEditingFixture f;
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    dialog.parseReplies(replies);
    // Gives the sender up to 2000 ms to have nothing waiting before the tree is examined.
    QVERIFY(QTest::qWaitFor([&] { return dialog.m_sender->waiting() == 0; }, 2000));
    checkBookkeeping(dialog);
    // Plain text, holding no item pointers, so it stays valid when treeWidgetUpdate replaces the
    // items below.
    QStringList const inPlace = snapshot(dialog);
    QCOMPARE(childTexts(itemAt(treeOf(dialog), "Sensor Network/Gate")), expectedUnderGate);

    // A dialog built afresh on the store, and the same dialog rebuilt.
    SetupConfigureDialog fresh(f.store.get(), f.setup(3));
    QCOMPARE(inPlace, snapshot(fresh));
    // The fresh dialog proves the tree follows from the store alone; this rebuild also proves that
    // the used dialog carries over no old list entries, which the closing bookkeeping check looks
    // at.
    dialog.treeWidgetUpdate();
    QCOMPARE(inPlace, snapshot(dialog));
    checkBookkeeping(dialog);
}

void TestSetupConfigureTreeInPlace::otherBranchesKeepTheirState()
{
    SetupEditingFixture f;
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    QTreeWidget *tree = treeOf(dialog);
    itemAt(tree, "Plants")->setExpanded(true);
    itemAt(tree, "Plants/Tree 1")->setExpanded(true);
    itemAt(tree, "Sensor Network")->setExpanded(true);
    QTreeWidgetItem *model = itemAt(tree, "Models/Water model");
    tree->setCurrentItem(model);

    // A removal elsewhere leaves the current item and the open branches.
    dialog.parseReplies({removal("SetupSensors", "SetupSensor", 80)});
    // Compares pointers, so an item recreated with the same text would not do: the original has to
    // survive the removal.
    QCOMPARE(tree->currentItem(), model);
    QVERIFY(itemAt(tree, "Plants/Tree 1")->isExpanded());
    QVERIFY(!itemAt(tree, "Sensor Network/Gate/Node1/Stem A"));

    // A new link shows its parent, opened; the rest stays as it was.
    QTreeWidgetItem *node = itemAt(tree, "Sensor Network/Gate/Node1");
    dialog.parseReplies({sensorPost(81, 204, 70)});
    // The current item moves from the model to the parent of the new link, and it must be the same
    // node object that was there before the reply.
    QCOMPARE(tree->currentItem(), node);
    QVERIFY(node->isExpanded());
    QVERIFY(itemAt(tree, "Sensor Network/Gate/Node1/Combo"));
    QVERIFY(itemAt(tree, "Plants/Tree 1")->isExpanded());
    QVERIFY(itemAt(tree, "Plants")->isExpanded());
    // The node's page shows the node's device.
    QCOMPARE(dialog.setupDeviceForCurrentTreeWidgetItem()->Id, 203);
}

void TestSetupConfigureTreeInPlace::renamedDeviceFollowsItsLinks()
{
    SetupEditingFixture f;
    SetupConfigureDialog dialog(f.store.get(), f.setup(3));
    QTreeWidget *tree = treeOf(dialog);
    // A link added in place is renamed with its setup device.
    dialog.parseReplies({sensorPost(81, 200, 70), plantDevicePost(51, 40, 204)});
    // Setup device 200 now stands in four places: the device list, plant "Tree 1" from the
    // fixture, gateway sensor 90, and sensor 81 added just above.
    tree->setCurrentItem(itemAt(tree, "Devices/Sensors/Stem B"));
    auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("m_deviceNameLineEdit"));
    // setText emits textChanged but not textEdited, and no event loop runs before the checks, so
    // the new name has to reach the items at once.
    name->setText(QStringLiteral("Stem Z"));
    QVERIFY(itemAt(tree, "Devices/Sensors/Stem Z"));
    QVERIFY(itemAt(tree, "Plants/Tree 1/Stem Z"));
    QVERIFY(itemAt(tree, "Sensor Network/Gate/Stem Z"));
    QVERIFY(itemAt(tree, "Sensor Network/Gate/Node1/Stem Z"));
    // Setup device 204 was linked to the same plant in place and must keep its own name.
    QVERIFY(itemAt(tree, "Plants/Tree 1/Combo"));
    QVERIFY(!itemAt(tree, "Plants/Tree 1/Stem B"));
}

// Supplies the QApplication that widgets need. The .moc include below is required because the
// Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestSetupConfigureTreeInPlace)
#include "test_setupconfiguretreeinplace.moc"
