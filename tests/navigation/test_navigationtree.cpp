/*
 * Runs the main window's navigation tree against a fixture store and compares the finished items
 * with expected values. Each test calls start() on the fixture, with default or chosen rights,
 * then navBarUpdate() to build the tree, and reads the result through the window's test access.
 * Changes to the store go in after start() and before the navBarUpdate() that has to show them.
 * Items are addressed by a path of labels such as "Devices/Sensors/Stem B", so a wrong label also
 * shows up as an item that is not found. The rebuild tests call navBarUpdate() again, or
 * navBarClear() first, and look at what is still selected and expanded.
 */
#include "dashboard.h"
#include "devicetransformation.h"
#include "devicetransformations.h"
#include "navigationfixture.h"
#include "render.h"

#include <QMenu>

// The tree a rebuild makes from the store: labels and their order, tooltips,
// hover icons and menus, what the rights leave out, the debug lines, and
// what a second rebuild carries over.
class TestNavigationTree : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests, apart from a few reserved names: init() and
    // cleanup() run around every test and every data row, and a slot ending in _data supplies the
    // rows for the test whose name it extends. Renaming one of a pair without the other breaks the
    // link.
    void init();
    void cleanup();
    void childLabels_data();
    void childLabels();
    void toolTips_data();
    void toolTips();
    void modelToolTipWithTimes();
    void derivedOutputToolTip();
    void itemAttributes_data();
    void itemAttributes();
    void rightsAndDebugLines_data();
    void rightsAndDebugLines();
    void noSetupDevicesAtAll();
    void writeRightsOnDashboards();
    void analyticsForAdminsOnly_data();
    void analyticsForAdminsOnly();
    void dashboardsKeepFourConnections();
    void labelsArePlainText();
    void rebuildKeepsExpansionAndSelection();
    void rebuildWithGoneItems_data();
    void rebuildWithGoneItems();
    void setupChangeRestoresNothing();
    void clearEmptiesEverything();
    void renderTree();

private:
    // Owns the window, store and access object that the tests reach through it. It is replaced for
    // every data row, so a pointer taken from it must not be kept beyond the test function.
    std::unique_ptr<NavigationFixture> m_f;
};

void TestNavigationTree::init()
{
    // A new fixture for each row keeps changes local: a renamed device, a removed signal
    // connection or a cleared store in one row cannot affect the next.
    m_f = std::make_unique<NavigationFixture>();
}

void TestNavigationTree::cleanup()
{
    // Qt Test calls this after a failed check too, so the window is gone before the next row
    // builds its own.
    m_f.reset();
}

void TestNavigationTree::childLabels_data()
{
    // The first part of the path names a group and the rest are item labels, one per level. The
    // slash is the separator, so an item whose label holds a slash cannot be addressed this way.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("expected");

    // The expected lists are compared in order and in full, so a row fails on an extra item or a
    // swapped pair as well as on a missing one.
    QTest::newRow("shared above private") << "Dashboards" << QStringList{"Shared", "Private"};
    QTest::newRow("shared: types 1 and 2 by name") << "Dashboards/Shared" << QStringList{"Both", "Zeta shared"};
    // The case matters here: a case-sensitive sort would put "Both" before "beta", as capitals
    // come first. "Both" is also expected under Shared, because a dashboard of type 2 is listed
    // under both parents.
    QTest::newRow("private: types 0 and 2, case-insensitive")
        << "Dashboards/Private" << QStringList{"Alpha private", "beta private", "Both"};
    QTest::newRow("categories sorted") << "Devices" << QStringList{"Combined devices", "Gateways", "Sensors"};
    QTest::newRow("one category item for its devices")
        << "Devices/Sensors" << QStringList{"Beta", "Climate", "Delta", "stem A", "Stem B"};
    QTest::newRow("combined device of a category") << "Devices/Gateways" << QStringList{"Alpha", "Gamma", "Gate"};
    QTest::newRow("gateway's channel") << "Devices/Gateways/Gamma" << QStringList{"Signal (dBm)"};
    // Alphabetical order would give "Pair - high" before "Pair - low", so this row tells sort
    // order from name order. The two plain channels come first whatever the outputs are called.
    QTest::newRow("channels, then outputs by sort order")
        << "Devices/Sensors/Stem B"
        << QStringList{"Diameter (mm)", "Temperature (-)", "Mean out (mm)", "Pair - low (mm)", "Pair - high (-)"};
    // The unit goes in a bracket of its own at the end, so a name that already ends in a bracket
    // gets a second one and must not be cut at the first.
    QTest::newRow("name holding brackets") << "Devices/Sensors/Climate"
                                           << QStringList{"Humidity (rel) (%)", "Temperature (degC)"};
    // Order by id shows in "Stem diameter" standing before "Smoothed". Two channels share the
    // label "Twice (-)", at indexes 2 and 3, and rebuildWithGoneItems() depends on those
    // positions.
    QTest::newRow("combined channels by id, source without type left out")
        << "Devices/Combined devices/Combo"
        << QStringList{"Stem diameter (mm)", "Smoothed (-)", "Twice (-)", "Twice (-)", "Outside (mm)"};
    QTest::newRow("plants: missing type and other setup left out") << "Plants" << QStringList{"Tree 1"};
    QTest::newRow("plant devices, also of another setup") << "Plants/Tree 1" << QStringList{"Elsewhere", "Stem B"};
    QTest::newRow("plant device children")
        << "Plants/Tree 1/Stem B"
        << QStringList{"Diameter (mm)", "Temperature (-)", "Mean out (mm)", "Pair - low (mm)", "Pair - high (-)"};
    QTest::newRow("gateways of the setup only") << "Sensor Network" << QStringList{"Gate"};
    QTest::newRow("gateway sensors and nodes mixed alphabetically")
        << "Sensor Network/Gate" << QStringList{"Alpha", "Beta", "Delta", "Gamma"};
    QTest::newRow("node sensor of another setup") << "Sensor Network/Gate/Alpha" << QStringList{"Elsewhere"};
    // An empty list still demands that the item exists, because childLabels() checks the lookup
    // before it compares the children.
    QTest::newRow("no channel items in the network") << "Sensor Network/Gate/Beta" << QStringList{};
    QTest::newRow("models sorted, missing catalogue model left out")
        << "Models" << QStringList{"Bare", "Second", "Water balance"};
    QTest::newRow("both flags") << "Models/Water balance" << QStringList{"Simulation", "Calibration"};
    QTest::newRow("no flags") << "Models/Bare" << QStringList{};
    QTest::newRow("quantity headers") << "Models/Water balance/Simulation"
                                      << QStringList{"Parameters", "Algebraic Variables", "Derived Variables"};
    QTest::newRow("parameters") << "Models/Water balance/Simulation/Parameters"
                                << QStringList{"Growth (mm.h^-1)", "Rate (-)"};
    QTest::newRow("calibration") << "Models/Water balance/Calibration"
                                 << QStringList{"Optimizer Variables", "Objective Value"};
    QTest::newRow("optimizer variables by the quantity they calibrate")
        << "Models/Water balance/Calibration/Optimizer Variables" << QStringList{"Growth (mm.h^-1)", "Stock (kg)"};
    // The header for optimizer variables is absent when there are none, instead of standing there
    // empty, while the objective value remains.
    QTest::newRow("calibration without optimizer variables") << "Models/Second/Calibration"
                                                             << QStringList{"Objective Value"};
}

void TestNavigationTree::childLabels()
{
    QFETCH(QString, path);
    QFETCH(QStringList, expected);
    QVERIFY(m_f->start());
    m_f->access->navBarUpdate();
    QStringList parts = path.split(QLatin1Char('/'));
    // takeFirst() also removes the group name, so parts then holds only item labels. For
    // "Devices/Sensors" the group is Devices and parts is {"Sensors"}; for "Devices" parts is
    // empty and the group's own items are compared.
    NavBarGroup *group = m_f->group(parts.takeFirst());
    QVERIFY(group);
    if (parts.isEmpty()) {
        QCOMPARE(NavigationFixture::labels(group->m_items), expected);
        return;
    }
    NavBarItem *item = NavigationFixture::find(group, parts);
    QVERIFY2(item, qPrintable(path));
    // A branch's rows are made when it is first opened.
    item->ensureChildren();
    QCOMPARE(NavigationFixture::labels(item->m_items), expected);
}

void TestNavigationTree::toolTips_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    // Device tooltips are plain text with line breaks, and the whole string is compared. The
    // channel list names the device's own two channels but not its derived outputs, although those
    // are rows beneath it in the tree.
    QTest::newRow("ordinary device")
        << "Devices/Sensors/Stem B"
        << "Device id: 100\nDevice serial: D-100\nDevice type: Dendrometer\nDevice category: Sensors\nChannels:\n"
           "  - Diameter (mm) [CID 1000]\n  - Temperature (-) [CID 1001]\nDevice description: west row";
    // Each line names the source by its path from the device, with the transformation between
    // where there is one, as in "Stem B > Pair > high". Channel 803 keeps its line with a blank
    // source name, so a source that cannot be named does not shorten the list.
    QTest::newRow("combined device: sources in the setup only")
        << "Devices/Combined devices/Combo"
        << "Device id: 104\nDevice serial: \nDevice type: Combined device\nDevice category: Combined devices\n"
           "Channels:\n  - Stem B > Diameter (mm) [CDCID 801]\n  - Stem B > Pair > high (-) [CDCID 802]\n"
           "  -  (-) [CDCID 803]\n  - Stem B > Temperature (-) [CDCID 804]\nDevice description: mix";
    // Device 108 is described here as a combined device and has no "Channels:" heading at all. The
    // next row finds the same id in the network, where it is described by its ordinary type and
    // does list a channel.
    QTest::newRow("combined device without channels")
        << "Devices/Gateways/Alpha"
        << "Device id: 108\nDevice serial: N-108\nDevice type: Combined device\nDevice category: Gateways\n"
           "Device description: ";
    QTest::newRow("network item as an ordinary device")
        << "Sensor Network/Gate/Alpha"
        << "Device id: 108\nDevice serial: N-108\nDevice type: Gateway X\nDevice category: Gateways\n"
           "Channels:\n  - Signal (dBm) [CID 1200]\nDevice description: ";
    QTest::newRow("gateway") << "Sensor Network/Gate"
                             << "Device id: 103\nDevice serial: G-103\nDevice type: Gateway X\nDevice category: "
                                "Gateways\nChannels:\n  - Signal (dBm) [CID 1200]\nDevice description: roof";
    QTest::newRow("channel") << "Devices/Sensors/Stem B/Diameter (mm)" << "Channel id: 1000";
    QTest::newRow("combined channel") << "Devices/Combined devices/Combo/Smoothed (-)" << "Channel id: 802";
    QTest::newRow("plant: the setup plant's id") << "Plants/Tree 1"
                                                 << "Id: 40\nCommon name: Oak\nScientific name: Quercus robur";
    QTest::newRow("quantity") << "Models/Water balance/Simulation/Parameters/Growth (mm.h^-1)"
                              << "<b>Quantity id</b>: 7";
    QTest::newRow("model without flags and times")
        << "Models/Bare"
        << "<p><b>Model id</b>: 301<br/><b>Description</b>: <br/><b>Model</b>: Empty v1<br/><b>Model description</b>: "
           "<br/><b>Calculation start</b>: setup start date/time<br/><b>Calculation stop</b>: setup stop date/time"
           "<br/><b>Perform simulations</b>: no<br/><b>Perform calibrations</b>: no</p>";
    // Categories and optimizer variables are expected to carry no tooltip. toolTips() verifies the
    // item first, so these rows cannot pass through a failed lookup.
    QTest::newRow("category") << "Devices/Sensors" << "";
    QTest::newRow("optimizer variable") << "Models/Water balance/Calibration/Optimizer Variables/Stock (kg)" << "";
}

void TestNavigationTree::toolTips()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QVERIFY(m_f->start());
    m_f->access->navBarUpdate();
    NavBarItem *item = m_f->item(path);
    QVERIFY2(item, qPrintable(path));
    QCOMPARE(item->toolTip(), expected);
}

void TestNavigationTree::modelToolTipWithTimes()
{
    QVERIFY(m_f->start());
    m_f->access->navBarUpdate();
    // The expected time is put together from the system locale's short date and short time
    // formats, joined by a space, so the test does not depend on the regional settings of the
    // machine that runs it.
    QLocale const locale = QLocale::system();
    QString const start = QDateTime(QDate(2024, 3, 1), QTime(6, 0))
                              .toString(locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ')
                                        + locale.timeFormat(QLocale::ShortFormat));
    // Service text is escaped where the tooltip inserts it.
    QCOMPARE(m_f->item(QStringLiteral("Models/Water balance"))->toolTip(),
             QStringLiteral("<p><b>Model id</b>: 300<br/><b>Description</b>: a &lt;i&gt;<br/><b>Model</b>: "
                            "Water &lt;b&gt; v2<br/><b>Model description</b>: d&amp;d<br/><b>Calculation start</b>: ")
                 + start
                 + QStringLiteral("<br/><b>Calculation stop</b>: setup stop date/time<br/><b>Perform simulations</b>: "
                                  "yes<br/><b>Perform calibrations</b>: yes</p>"));
}

void TestNavigationTree::derivedOutputToolTip()
{
    QVERIFY(m_f->start());
    m_f->access->navBarUpdate();
    DeviceTransformation *mean = m_f->store->deviceTransformations.deviceTransformationWithId(402);
    DeviceTransformation *pair = m_f->store->deviceTransformations.deviceTransformationWithId(401);
    // Without this check the comparison below could pass with two empty strings.
    QVERIFY(!mean->toolTip().isEmpty());
    QCOMPARE(m_f->item(QStringLiteral("Devices/Sensors/Stem B/Mean out (mm)"))->toolTip(), mean->toolTip());
    // Takes the other transformation through the Plants branch, so the tooltip is shown to come
    // from the transformation whichever branch holds the row.
    QCOMPARE(m_f->item(QStringLiteral("Plants/Tree 1/Stem B/Pair - high (-)"))->toolTip(), pair->toolTip());
}

void TestNavigationTree::itemAttributes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("draggable");
    QTest::addColumn<bool>("contextIcon");
    // A row that expects the context icon must also give a menu index of 0 or more, because
    // itemAttributes() then uses the number to index the list. The reverse is allowed: a gateway
    // has menu 7 on a right click but no icon.
    QTest::addColumn<int>("menu"); // index into the window's right-click menus, -1 none
    QTest::addColumn<bool>("addIcon");
    QTest::addColumn<bool>("removeIcon");

    // Menus: 0 dashboard, 1 device, 2 device channel, 3 quantity, 4 all
    // optimizer variables, 5 optimizer variable, 6 objective value, 7 gateway,
    // 8 gateway sensor, 9 node, 10 node sensor. Only items with the context
    // icon also show their menu from it.
    QTest::newRow("shared") << "Dashboards/Shared" << false << false << -1 << true << false;
    QTest::newRow("private") << "Dashboards/Private" << false << false << -1 << true << false;
    QTest::newRow("dashboard") << "Dashboards/Private/Alpha private" << false << true << 0 << false << true;
    QTest::newRow("category") << "Devices/Sensors" << false << false << -1 << false << false;
    QTest::newRow("device") << "Devices/Sensors/Stem B" << true << true << 1 << false << false;
    QTest::newRow("channel") << "Devices/Sensors/Stem B/Diameter (mm)" << true << true << 2 << false << false;
    QTest::newRow("output") << "Devices/Sensors/Stem B/Pair - low (mm)" << true << true << 2 << false << false;
    QTest::newRow("combined channel") << "Devices/Combined devices/Combo/Twice (-)" << true << true << 2 << false
                                      << false;
    QTest::newRow("plant") << "Plants/Tree 1" << false << false << -1 << false << false;
    // The same device under Devices has both an icon and menu 1. Under a plant it can only be
    // dragged, so the attributes depend on the branch and not just on the record.
    QTest::newRow("plant device without menu") << "Plants/Tree 1/Stem B" << true << false << -1 << false << false;
    QTest::newRow("plant channel without menu") << "Plants/Tree 1/Stem B/Diameter (mm)" << true << false << -1
                                                << false << false;
    QTest::newRow("gateway") << "Sensor Network/Gate" << true << false << 7 << false << false;
    QTest::newRow("node") << "Sensor Network/Gate/Alpha" << true << false << 9 << false << false;
    QTest::newRow("gateway sensor") << "Sensor Network/Gate/Beta" << true << false << 8 << false << false;
    QTest::newRow("node sensor") << "Sensor Network/Gate/Alpha/Elsewhere" << true << false << 10 << false << false;
    QTest::newRow("model") << "Models/Water balance" << false << false << -1 << false << false;
    QTest::newRow("header") << "Models/Water balance/Simulation" << false << false << -1 << false << false;
    QTest::newRow("quantity") << "Models/Water balance/Simulation/Derived Variables/Stock (kg)" << true << true << 3
                              << false << false;
    QTest::newRow("all optimizer variables") << "Models/Water balance/Calibration/Optimizer Variables" << false
                                             << true << 4 << false << false;
    QTest::newRow("optimizer variable") << "Models/Water balance/Calibration/Optimizer Variables/Growth (mm.h^-1)"
                                        << true << true << 5 << false << false;
    QTest::newRow("objective value") << "Models/Water balance/Calibration/Objective Value" << true << true << 6
                                     << false << false;
}

void TestNavigationTree::itemAttributes()
{
    QFETCH(QString, path);
    QFETCH(bool, draggable);
    QFETCH(bool, contextIcon);
    QFETCH(int, menu);
    QFETCH(bool, addIcon);
    QFETCH(bool, removeIcon);
    QVERIFY(m_f->start());
    m_f->access->navBarUpdate();
    NavBarItem *item = m_f->item(path);
    QVERIFY2(item, qPrintable(path));
    QCOMPARE(item->m_draggable, draggable);
    QCOMPARE(item->m_contextIconEnabled, contextIcon);
    auto const menus = m_f->access->contextMenus();
    // The indexes in the data rows are positions in this list. A menu added or moved in the window
    // has to be matched there, and this count catches an addition.
    QCOMPARE(menus.size(), 11);
    // For a network item the stored menu must be null even though a right click opens one, since
    // the stored menu belongs to the icon.
    QCOMPARE(item->m_contextMenu, contextIcon ? menus.at(menu).first : nullptr);
    QCOMPARE(item->m_addIconEnabled, addIcon);
    QCOMPARE(item->m_removeIconEnabled, removeIcon);
    // A right click reaches the slot of the item's own menu and no other.
    for (int i = 0; i < menus.size(); ++i) {
        QVERIFY(menus.at(i).first);
        // disconnect() returns true only if that exact connection existed, which makes it a test
        // for wiring. For menu 7 it must succeed at i = 7 and fail at the other ten; for -1 it
        // must fail throughout. It also removes the connection, so the item's menu no longer works
        // afterwards.
        bool const wired = QObject::disconnect(item, &QWidget::customContextMenuRequested, m_f->window.get(),
                                               menus.at(i).second);
        QCOMPARE(wired, i == menu);
    }
    // The add icon and its signal must agree: an icon without a connection would do nothing when
    // clicked, and a connection without an icon is not expected either. The remove icon is checked
    // the same way.
    QCOMPARE(QObject::disconnect(item, &NavBarItem::addClicked, m_f->window.get(),
                                 MainWindowTestAccess::dashboardAddSlot()),
             addIcon);
    QCOMPARE(QObject::disconnect(item, &NavBarItem::removeClicked, m_f->window.get(),
                                 MainWindowTestAccess::dashboardRemoveSlot()),
             removeIcon);
}

void TestNavigationTree::rightsAndDebugLines_data()
{
    QTest::addColumn<bool>("read");
    QTest::addColumn<bool>("add");
    QTest::addColumn<bool>("devicesShown");

    QTest::newRow("read and add") << true << true << true;
    QTest::newRow("read only") << true << false << true;
    // The add right alone is enough to show the Devices group, though it stays empty because the
    // devices themselves need the read right.
    QTest::newRow("add only") << false << true << true;
    QTest::newRow("neither") << false << false << false;
}

void TestNavigationTree::rightsAndDebugLines()
{
    QFETCH(bool, read);
    QFETCH(bool, add);
    QFETCH(bool, devicesShown);
    NavigationFixture::Rights rights;
    rights.read = read;
    rights.add = add;
    rights.write = false;
    QVERIFY(m_f->start(rights));
    // ignoreMessage() does more than hide a line: the test fails if the message never comes. It
    // has to be called before the rebuild. This message is expected with and without the read
    // right, so the missing device is noticed before the rights are looked at.
    QTest::ignoreMessage(QtDebugMsg, "Null device for setup device with id and device id 209 999");
    if (read) {
        // Each call accounts for one message, so two devices that give the same line need two
        // calls.
        QTest::ignoreMessage(QtDebugMsg, "Device item NULL"); // "Odd", Type 2
        QTest::ignoreMessage(QtDebugMsg, "Device item NULL"); // "Lost", no category
    } else {
        // One message is expected for each of these eleven setup devices. Device 209 is not among
        // them, as it is already covered by the null device message above.
        for (int id : {200, 201, 202, 203, 204, 205, 206, 208, 210, 211, 212})
            QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("No permission for setup device %1").arg(id)));
        QTest::ignoreMessage(QtDebugMsg, "No setup devices added");
    }
    m_f->access->navBarUpdate();

    QCOMPARE(m_f->access->devicesGroup()->isVisible(), devicesShown);
    QVERIFY(!m_f->access->devicesGroup()->m_expanded);
    // Visibility and content are separate conditions: with "add only" the group is visible and its
    // list is empty, while the three groups in the loop below follow the read right in both.
    QCOMPARE(m_f->access->devicesGroup()->m_items.isEmpty(), !read);
    for (NavBarGroup *group : {m_f->access->plantsGroup(), m_f->access->sensorNetworkGroup(), m_f->access->modelsGroup()}) {
        QCOMPARE(group->isVisible(), read);
        QCOMPARE(group->m_items.isEmpty(), !read);
        if (read)
            QVERIFY(!group->m_expanded);
    }
    // Dashboards need no read right.
    QVERIFY(m_f->access->dashboardsGroup()->isVisible());
    QCOMPARE(m_f->access->dashboardPrivateItem()->m_items.size(), 3);
}

void TestNavigationTree::noSetupDevicesAtAll()
{
    QVERIFY(m_f->start());
    // Emptied after start() and before the first rebuild, so the tree never held a device. Both
    // messages are expected: one for the empty store and one for the empty result.
    m_f->store->setupDevices.clear();
    QTest::ignoreMessage(QtDebugMsg, "No setup devices");
    QTest::ignoreMessage(QtDebugMsg, "No setup devices added");
    m_f->access->navBarUpdate();
    QVERIFY(m_f->access->devicesGroup()->isVisible());
    QVERIFY(m_f->access->devicesGroup()->m_items.isEmpty());
    // Nothing to hang plants' devices or the network on.
    QVERIFY(!m_f->access->sensorNetworkGroup()->isVisible());
}

void TestNavigationTree::writeRightsOnDashboards()
{
    NavigationFixture::Rights rights;
    // Without the write right the shared dashboards lose their icons and the private ones keep
    // them. The dashboard "Both" appears under both parents, and its private entry can still be
    // removed.
    rights.write = false;
    QVERIFY(m_f->start(rights));
    m_f->access->navBarUpdate();
    QVERIFY(!m_f->access->dashboardSharedItem()->m_addIconEnabled);
    QVERIFY(m_f->access->dashboardPrivateItem()->m_addIconEnabled);
    NavBarItem *shared = m_f->item(QStringLiteral("Dashboards/Shared/Zeta shared"));
    QVERIFY(!shared->m_removeIconEnabled);
    QVERIFY(!shared->m_contextIconEnabled);
    NavBarItem *both = m_f->item(QStringLiteral("Dashboards/Private/Both"));
    QVERIFY(both->m_removeIconEnabled);
    QVERIFY(both->m_contextIconEnabled);
    // The Dashboards group comes up expanded with both parents open.
    QVERIFY(m_f->access->dashboardsGroup()->m_expanded);
    QVERIFY(m_f->access->dashboardSharedItem()->m_expanded);
    QVERIFY(m_f->access->dashboardPrivateItem()->m_expanded);
}

void TestNavigationTree::analyticsForAdminsOnly_data()
{
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("username");
    QTest::addColumn<bool>("shown");
    QTest::newRow("admin") << true << "tester" << true;
    QTest::newRow("not admin") << false << "tester" << false;
    // The admin right is looked up through the user's entry, so a name that is not in the list
    // counts as no right, even though the tester's entry is an admin.
    QTest::newRow("user not in the list") << true << "stranger" << false;
}

void TestNavigationTree::analyticsForAdminsOnly()
{
    QFETCH(bool, admin);
    QFETCH(QString, username);
    QFETCH(bool, shown);
    NavigationFixture::Rights rights;
    rights.admin = admin;
    QVERIFY(m_f->start(rights));
    // Replaced after start() so that the rebuild below is what reads the name.
    m_f->access->authentication().username = username;
    m_f->access->navBarUpdate();
    QCOMPARE(m_f->access->analyticsGroup()->isVisible(), shown);
    // The four items are there whether or not the group is shown; only its visibility follows the
    // right.
    QCOMPARE(m_f->access->analyticsGroup()->m_items.size(), 4);
    if (shown)
        QVERIFY(!m_f->access->analyticsGroup()->m_expanded);
}

void TestNavigationTree::dashboardsKeepFourConnections()
{
    QVERIFY(m_f->start());
    // Dashboards belong to the store and outlive the tree's items. A rebuild that only added
    // connections would leave three of each after three rounds, and one click would then run the
    // slot three times.
    Dashboard *dashboard = m_f->store->dashboards.dashboardWithId(501);
    // A connection made elsewhere before the rebuild is cut as well.
    int stray = 0;
    // Connected with this test object as the receiver, so it is not one of the window's own
    // connections. The counter staying at 0 shows that the rebuild cuts connections to other
    // receivers too.
    connect(dashboard, qOverload<>(&Dashboard::itemSelected), this, [&stray] { ++stray; });
    for (int i = 0; i < 3; ++i)
        m_f->access->navBarUpdate();
    emit dashboard->itemSelected();
    QCOMPARE(stray, 0);
    // Each tile signal has one connection, to the window's slot for it.
    char const *const tileSignals[] = {SIGNAL(itemSelected()), SIGNAL(itemMoved()), SIGNAL(itemDoubleClicked()),
                                       SIGNAL(itemExportClicked())};
    for (char const *signal : tileSignals)
        QVERIFY2(MainWindowTestAccess::connections(dashboard, signal) == 1, signal);
    // The order of this list is fixed: selected, moved, double-clicked, export. The checks below
    // pair the signals with it by index.
    QList<MainWindowTestAccess::Slot> const tileSlots = MainWindowTestAccess::dashboardTileSlots();
    QCOMPARE(tileSlots.size(), 4);
    MainWindow *window = m_f->window.get();
    // The count above shows there is one connection per signal; a successful disconnect() shows
    // that it leads to the right slot. The empty qOverload picks the overload without arguments.
    QVERIFY(QObject::disconnect(dashboard, qOverload<>(&Dashboard::itemSelected), window, tileSlots.at(0)));
    QVERIFY(QObject::disconnect(dashboard, qOverload<>(&Dashboard::itemMoved), window, tileSlots.at(1)));
    QVERIFY(QObject::disconnect(dashboard, qOverload<>(&Dashboard::itemDoubleClicked), window, tileSlots.at(2)));
    QVERIFY(QObject::disconnect(dashboard, &Dashboard::itemExportClicked, window, tileSlots.at(3)));
}

void TestNavigationTree::labelsArePlainText()
{
    QVERIFY(m_f->start());
    // Text like this would be taken for rich text by a label left to detect its format, and the
    // tag would disappear. Finding the item by the raw name and checking the format cover both the
    // stored text and its display.
    m_f->store->setupDevices.setupDeviceWithId(200)->Name = QStringLiteral("<b>Stem & B");
    m_f->access->navBarUpdate();
    NavBarItem *item = m_f->item(QStringLiteral("Devices/Sensors/<b>Stem & B"));
    QVERIFY(item);
    QCOMPARE(item->m_textLabel->textFormat(), Qt::PlainText);
}

void TestNavigationTree::rebuildKeepsExpansionAndSelection()
{
    QVERIFY(m_f->start());
    m_f->access->navBarUpdate();
    NavBarItem *channel = m_f->item(QStringLiteral("Devices/Sensors/Stem B/Diameter (mm)"));
    // Selecting an item opens the branches above it. Going to the plant device and back leaves the
    // plant branch open while the selection ends on the channel, which gives an open branch that
    // does not hold the selection.
    m_f->access->navBarSelectItem(channel);
    NavBarItem *plantDevice = m_f->item(QStringLiteral("Plants/Tree 1/Stem B"));
    m_f->access->navBarSelectItem(plantDevice);
    m_f->access->navBarSelectItem(channel);
    QTRY_VERIFY(channel->isVisible());

    // The order in which the rebuild selects: from the top down.
    QStringList selections;
    // The signal can carry a null item, when there is no selection, and those are left out of the
    // list.
    QMetaObject::Connection watch = connect(m_f->access->devicesGroup(), &NavBarGroup::itemSelected, this,
                                            [&](NavBarItem *item) {
                                                if (item)
                                                    selections << item->m_textLabel->text();
                                            });
    m_f->access->navBarUpdate();
    // The lambda refers to a local list, while the group lives until cleanup(), so the connection
    // must be gone before this function ends.
    disconnect(watch);
    QCOMPARE(selections, (QStringList{"Sensors", "Stem B", "Diameter (mm)"}));
    // Read afresh from the navigation bar, since the rebuild makes new items and the earlier
    // pointers no longer stand for rows in the tree. fullName() runs from the item outwards to its
    // group, joined by "@".
    NavBarItem *selected = m_f->access->navBar()->m_selectedItem;
    QVERIFY(selected);
    QCOMPARE(selected->fullName(), QStringLiteral("Diameter (mm)@Stem B@Sensors@Devices"));
    QVERIFY(m_f->access->devicesGroup()->m_expanded);
    QVERIFY(m_f->item(QStringLiteral("Devices/Sensors"))->m_expanded);
    QVERIFY(m_f->item(QStringLiteral("Devices/Sensors/Stem B"))->m_expanded);
    // The plant branch that was open is open again.
    QVERIFY(m_f->access->plantsGroup()->m_expanded);
    QVERIFY(m_f->item(QStringLiteral("Plants/Tree 1"))->m_expanded);
    QVERIFY(m_f->item(QStringLiteral("Plants/Tree 1/Stem B"))->m_expanded);
    // What was closed stays closed.
    QVERIFY(!m_f->item(QStringLiteral("Devices/Gateways"))->m_expanded);
    QVERIFY(!m_f->access->modelsGroup()->m_expanded);
}

void TestNavigationTree::rebuildWithGoneItems_data()
{
    QTest::addColumn<QString>("selectPath");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("expectedFullName"); // "" nothing selected

    // When the selected item is gone, the selection moves up to the nearest parent that remains.
    // If its category went with it, nothing is selected, but the Devices group stays open.
    QTest::newRow("device gone, category stays")
        << "Devices/Sensors/Stem B" << "drop 200" << "Sensors@Devices";
    // The same record under a new name keeps the selection.
    QTest::newRow("device renamed") << "Devices/Sensors/Stem B" << "rename 200" << "Stem B2@Sensors@Devices";
    QTest::newRow("category gone") << "Devices/Combined devices/Combo" << "drop 204" << "";
    QTest::newRow("equal labels: the first of them")
        << "Devices/Combined devices/Combo/Twice (-)" << "" << "Twice (-)@Combo@Combined devices@Devices";
    QTest::newRow("analytics item: nothing") << "Analytics/Server" << "" << "";
}

void TestNavigationTree::rebuildWithGoneItems()
{
    QFETCH(QString, selectPath);
    QFETCH(QString, change);
    QFETCH(QString, expectedFullName);
    NavigationFixture::Rights rights;
    rights.admin = true;
    QVERIFY(m_f->start(rights));
    m_f->access->navBarUpdate();
    NavBarItem *item = m_f->item(selectPath);
    QVERIFY(item);
    // A path cannot tell two equal labels apart, so the second "Twice (-)" is fetched from its
    // parent by index 3. After the rebuild the selection is expected at index 2, the first of the
    // two.
    if (selectPath.endsWith(QLatin1String("Twice (-)")))
        item = item->m_parentNode ? qobject_cast<NavBarItem *>(item->m_parentNode.data())->item(3) : nullptr;
    m_f->access->navBarSelectItem(item);
    QCOMPARE(m_f->access->navBar()->m_selectedItem.data(), item);
    if (change == QLatin1String("rename 200"))
        m_f->store->setupDevices.setupDeviceWithId(200)->Name = QStringLiteral("Stem B2");
    else if (change.startsWith(QLatin1String("drop ")))
        m_f->store->setupDevices.setupDeviceWithId(change.mid(5).toInt())->SetupId = 4;
    m_f->access->navBarUpdate();
    NavBarItem *selected = m_f->access->navBar()->m_selectedItem;
    QCOMPARE(selected ? selected->fullName() : QString(), expectedFullName);
    if (selected && expectedFullName.startsWith(QLatin1String("Twice")))
        QCOMPARE(qobject_cast<NavBarItem *>(selected->m_parentNode.data())->m_items.indexOf(selected), 2);
    if (change == QLatin1String("drop 204"))
        QVERIFY(m_f->access->devicesGroup()->m_expanded);
}

void TestNavigationTree::setupChangeRestoresNothing()
{
    QVERIFY(m_f->start());
    m_f->access->navBarUpdate();
    // Gives the rebuild something it could restore. Without a selection and open branches here,
    // the checks below would pass even if the clearing had no effect.
    m_f->access->navBarSelectItem(m_f->item(QStringLiteral("Devices/Sensors/Stem B")));
    // A setup's loading clears the tree first: nothing left to carry over.
    m_f->access->navBarClear();
    m_f->access->navBarUpdate();
    QVERIFY(!m_f->access->navBar()->m_selectedItem);
    QVERIFY(!m_f->access->devicesGroup()->m_expanded);
    QVERIFY(!m_f->item(QStringLiteral("Devices/Sensors"))->m_expanded);
    QVERIFY(!m_f->access->plantsGroup()->m_expanded);
}

void TestNavigationTree::clearEmptiesEverything()
{
    QVERIFY(m_f->start());
    m_f->access->navBarUpdate();
    m_f->access->navBarSelectItem(m_f->item(QStringLiteral("Dashboards/Private/Both")));
    m_f->access->ui().m_navBarSearchLineEdit->setText(QStringLiteral("stem"));
    // setText() does not emit textEdited, which is for typing only, so the search has to be
    // started by hand. The check on the next line makes sure there are results for navBarClear()
    // to remove.
    m_f->access->navBarSearchTextEdited();
    QVERIFY(!m_f->access->navBarSearchFoundItems().isEmpty());
    m_f->access->navBarClear();
    for (auto const &list : m_f->access->navBarItemLists())
        QVERIFY2(list.second.isEmpty(), qPrintable(list.first));
    QVERIFY(!m_f->access->dashboardSharedItem());
    QVERIFY(!m_f->access->dashboardPrivateItem());
    QVERIFY(!m_f->access->currentDashboard());
    QVERIFY(!m_f->access->navBarSearchCurrentItem());
    QVERIFY(m_f->access->navBarSearchFoundItems().isEmpty());
    QCOMPARE(m_f->access->ui().m_navBarSearchLineEdit->text(), QString());
    QVERIFY(!m_f->access->ui().m_navBarSearchNextToolButton->isEnabled());
    QVERIFY(!m_f->access->ui().m_navBarSearchPreviousToolButton->isEnabled());
    QVERIFY(!m_f->access->navBar()->m_selectedItem);
    for (NavBarGroup *group : {m_f->access->dashboardsGroup(), m_f->access->plantsGroup(),
                               m_f->access->sensorNetworkGroup(), m_f->access->modelsGroup(),
                               m_f->access->devicesGroup(), m_f->access->analyticsGroup()})
        QVERIFY(!group->isVisible());
    QVERIFY(m_f->access->dashboardsGroup()->m_items.isEmpty());
    QVERIFY(m_f->access->devicesGroup()->m_items.isEmpty());
    // Analytics is hidden but not emptied, unlike the groups filled from the store, so its four
    // items are still there for the next rebuild.
    QCOMPARE(m_f->access->analyticsGroup()->m_items.size(), 4);
    // The store's dashboards live on.
    QVERIFY(m_f->store->dashboards.dashboardWithId(504));
}

void TestNavigationTree::renderTree()
{
    NavigationFixture::Rights rights;
    // The admin right is needed for the Analytics group to appear in the picture.
    rights.admin = true;
    QVERIFY(m_f->start(rights));
    m_f->access->navBarUpdate();
    // Each selection opens another branch and the earlier ones stay open, so the picture shows
    // several levels at once. The plant device is chosen last and is the one drawn as selected.
    m_f->access->navBarSelectItem(m_f->item(QStringLiteral("Devices/Sensors/Stem B/Pair - low (mm)")));
    m_f->access->navBarSelectItem(m_f->item(QStringLiteral("Models/Water balance/Calibration/Objective Value")));
    m_f->access->navBarSelectItem(m_f->item(QStringLiteral("Sensor Network/Gate/Alpha/Elsewhere")));
    m_f->access->navBarSelectItem(m_f->item(QStringLiteral("Plants/Tree 1/Stem B")));
    // Runs the event loop for a moment so that pending layout and paint work is done before the
    // widget is drawn. The picture is written to a file and not compared with anything.
    QTest::qWait(100);
    renderToFile(m_f->access->ui().m_navBarScrollArea->widget(), QStringLiteral("navigation_tree.png"));
}

// The test class uses Q_OBJECT and is defined in a source file, not a header, so the moc output
// has to be included after it, at the end.
QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestNavigationTree)
#include "test_navigationtree.moc"
