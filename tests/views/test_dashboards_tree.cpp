#include "demowindow.h"

#include "channel.h"
#include "dashboard.h"
#include "dashboarditemgraph.h"
#include "dashboarditemgraphcurve.h"
#include "device.h"
#include "devicetransformation.h"
#include "devicetransformations.h"
#include "navbar.h"
#include "navbargroup.h"
#include "navbaritem.h"
#include "setupdevice.h"

#include <QInputDialog>
#include <QMessageBox>

// Dashboards in the navigation tree of the demo organisation: creation,
// renaming and removal with the service's answers, the loads a shown
// dashboard asks for, and navigation items dropped on its tiles.
class TestDashboardsTree : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void createDashboard_data();
    void createDashboard();
    void createdOfAnotherType();
    void renameDashboard();
    void renameLockedShared();
    void removeDashboard();
    void removedOutsideTheTree();
    void loadsOnePerSource();
    void liveKeys();
    void dropTable_data();
    void dropTable();
    void dropWholeDevice();

private:
    MainWindowTestAccess &a() { return *m_demo->access; }
    SettingsDialog *store() { return a().store(); }
    FakeService &service() { return m_demo->service; }
    NavBarItem *dashboardItem(QString const &name);
    // Opens the dashboard through its tree item.
    Dashboard *open(QString const &name);
    QList<FakeRequest> requestsTo(QString const &pattern, int count = 1);
    std::unique_ptr<DemoWindow> m_demo;
};

namespace {
QByteArray const declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

// A date-time as value requests write it.
QString queryDate(QDateTime const &dateTime)
{
    return dateTime.toString(QStringLiteral("yyyy-MM-dd+hh:mm:ss"));
}

// Answers an input dialog with the given text.
std::function<void(QDialog *)> typed(QString const &text)
{
    return [text](QDialog *dialog) {
        if (auto *input = qobject_cast<QInputDialog *>(dialog))
            input->setTextValue(text);
    };
}
}

void TestDashboardsTree::init()
{
    m_demo = std::make_unique<DemoWindow>();
    QVERIFY(m_demo->start());
    a().requestTimer().stop();
    a().dashboardUpdateTimer().stop();
    a().dataUpdateTimer().stop();
    QTest::qWait(100);
    service().clearRequests();
    a().queueClear();
}

void TestDashboardsTree::cleanup()
{
    m_demo.reset();
}

NavBarItem *TestDashboardsTree::dashboardItem(QString const &name)
{
    for (NavBarItem *item : a().dashboardTreeItems().items())
        if (item->m_textLabel->text() == name)
            return item;
    return nullptr;
}

Dashboard *TestDashboardsTree::open(QString const &name)
{
    NavBarItem *item = dashboardItem(name);
    if (!item)
        return nullptr;
    item->setSelected(true);
    return a().currentDashboard();
}

QList<FakeRequest> TestDashboardsTree::requestsTo(QString const &pattern, int count)
{
    if (!QTest::qWaitFor([&] { return service().requestsTo(pattern).size() >= count; }, 5000))
        qWarning() << "requests to" << pattern << "did not come";
    return service().requestsTo(pattern);
}

void TestDashboardsTree::createDashboard_data()
{
    QTest::addColumn<QString>("selected");  // the group item acted on, or a dashboard
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QByteArray>("body");   // empty: nothing is sent
    QTest::addColumn<QString>("label");
    QTest::newRow("private")
        << "Private" << "Bay 3"
        << QByteArray(declaration + "<Dashboards><Dashboard Id=\"-1\" SetupId=\"1\" Type=\"0\" UserId=\"1\" Name=\"Bay 3\">\n"
                                    "</Dashboard>\n</Dashboards>")
        << "Bay 3";
    QTest::newRow("empty answer")
        << "Private" << ""
        << QByteArray(declaration + "<Dashboards><Dashboard Id=\"-1\" SetupId=\"1\" Type=\"0\" UserId=\"1\" Name=\"Dashboard\">\n"
                                    "</Dashboard>\n</Dashboards>")
        << "Dashboard";
    QTest::newRow("blanks kept")
        << "Private" << " Bay 3 "
        << QByteArray(declaration + "<Dashboards><Dashboard Id=\"-1\" SetupId=\"1\" Type=\"0\" UserId=\"1\" Name=\" Bay 3 \">\n"
                                    "</Dashboard>\n</Dashboards>")
        << " Bay 3 ";
    QTest::newRow("shared")
        << "Shared" << "Everyone"
        << QByteArray(declaration + "<Dashboards><Dashboard Id=\"-1\" SetupId=\"1\" Type=\"1\" UserId=\"-1\" Name=\"Everyone\">\n"
                                    "</Dashboard>\n</Dashboards>")
        << "Everyone";
    QTest::newRow("a dashboard selected") << "Greenhouse" << "Bay 3" << QByteArray() << "";
}

void TestDashboardsTree::createDashboard()
{
    QFETCH(QString, selected);
    QFETCH(QString, answer);
    QFETCH(QByteArray, body);
    QFETCH(QString, label);
    NavBarItem *item = selected == QLatin1String("Private") ? a().dashboardPrivateItem()
        : selected == QLatin1String("Shared")               ? a().dashboardSharedItem()
                                                            : dashboardItem(selected);
    QVERIFY(item);
    item->setSelected(true);
    m_demo->script.answer(QDialog::Accepted, typed(answer));
    a().dashboardAdd();
    if (body.isEmpty()) {
        QTest::qWait(200);
        QVERIFY(service().requestsTo(QStringLiteral("^Dashboards$")).isEmpty());
        return;
    }
    QCOMPARE(m_demo->script.shown().last().kind, Prompt::Kind::Dialog);
    QList<FakeRequest> const sent = requestsTo(QStringLiteral("^Dashboards$"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().method, QByteArray("POST"));
    QCOMPARE(sent.first().rawQuery, QStringLiteral("app_key=test-application-key"));
    QCOMPARE(sent.first().body, body);
    // The answer's dashboard joins the tree under its group, selected and shown.
    QVERIFY(QTest::qWaitFor([&] { return dashboardItem(label) != nullptr; }, 5000));
    NavBarItem *created = dashboardItem(label);
    QCOMPARE(qobject_cast<NavBarItem *>(created->m_parentNode.data()), selected == QLatin1String("Shared") ? a().dashboardSharedItem() : a().dashboardPrivateItem());
    QCOMPARE(a().navBar()->m_selectedItem.data(), created);
    QVERIFY(a().currentDashboard());
    QCOMPARE(a().currentDashboard()->Name, label);
    QVERIFY(a().currentDashboard()->Id > 0);
    QVERIFY(created->m_removeIconEnabled);
}

void TestDashboardsTree::createdOfAnotherType()
{
    int const items = a().dashboardTreeItems().size();
    QVERIFY(a().read("<QuorvaneReply><DashboardsPost><Dashboard Id=\"777\" SetupId=\"1\" Type=\"2\" UserId=\"1\" "
                     "Name=\"Odd\">\n</Dashboard></DashboardsPost></QuorvaneReply>"));
    QVERIFY(store()->dashboards.dashboardWithId(777));
    QCOMPARE(a().dashboardTreeItems().size(), items);
    QVERIFY(!dashboardItem(QStringLiteral("Odd")));
}

void TestDashboardsTree::renameDashboard()
{
    Dashboard *dashboard = open(QStringLiteral("Greenhouse"));
    QVERIFY(dashboard);
    a().dashboardsModified().clear();
    m_demo->script.answer(QDialog::Accepted, typed(QStringLiteral("Aardvark bay")));
    a().dashboardRename();
    QCOMPARE(m_demo->script.shown().last().title, QStringLiteral("Rename dashboard"));
    QCOMPARE(dashboard->Name, QStringLiteral("Aardvark bay"));
    NavBarItem *item = dashboardItem(QStringLiteral("Aardvark bay"));
    QVERIFY(item);
    QCOMPARE(a().dashboardPrivateItem()->item(0), item);
    QCOMPARE(a().navBar()->m_selectedItem.data(), item);
    // Twice before the next save: marked once.
    m_demo->script.answer(QDialog::Accepted, typed(QString()));
    a().dashboardRename();
    QCOMPARE(dashboard->Name, QStringLiteral("Dashboard"));
    QCOMPARE(a().dashboardsModified(), QList<int>{501});
    // Nothing goes out until the save.
    QTest::qWait(100);
    QVERIFY(service().requestsTo(QStringLiteral("^Dashboards")).isEmpty());
}

void TestDashboardsTree::renameLockedShared()
{
    Dashboard *dashboard = open(QStringLiteral("Greenhouse"));
    QVERIFY(dashboard);
    dashboard->Type = 1;
    dashboard->setLocked(true);
    a().dashboardsModified().clear();
    m_demo->script.answer(QMessageBox::Ok);
    a().dashboardRename();
    Prompt::Shown const &shown = m_demo->script.shown().last();
    QCOMPARE(shown.kind, Prompt::Kind::Warning);
    QCOMPARE(shown.title, QStringLiteral("Rename dashboard"));
    QCOMPARE(shown.text, QStringLiteral("The dashboard you are trying to rename is locked. Please unlock it first."));
    QCOMPARE(dashboard->Name, QStringLiteral("Greenhouse"));
    QVERIFY(a().dashboardsModified().isEmpty());
}

void TestDashboardsTree::removeDashboard()
{
    Dashboard *dashboard = open(QStringLiteral("Greenhouse"));
    QVERIFY(dashboard);
    QPointer<Dashboard> watched(dashboard);
    m_demo->script.answer(QMessageBox::Yes);
    a().dashboardRemove();
    Prompt::Shown const &asked = m_demo->script.shown().last();
    QCOMPARE(asked.title, QStringLiteral("Remove dashboard"));
    QCOMPARE(asked.text, QStringLiteral("Are you sure you want to remove the selected dashboard from the setup?"));
    QCOMPARE(asked.defaultButton, QMessageBox::No);
    QList<FakeRequest> const sent = requestsTo(QStringLiteral("^Dashboards/501$"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().method, QByteArray("DELETE"));
    QCOMPARE(sent.first().rawQuery, QStringLiteral("app_key=test-application-key"));
    QVERIFY(QTest::qWaitFor([&] { return !store()->dashboards.dashboardWithId(501); }, 5000));
    QVERIFY(!dashboardItem(QStringLiteral("Greenhouse")));
    QCOMPARE(a().navBar()->m_selectedItem.data(), a().dashboardPrivateItem());
    QVERIFY(!a().currentDashboard());
    // Nothing refers to it or its tiles: they are freed.
    QVERIFY(QTest::qWaitFor([&] { return watched.isNull(); }, 2000));
    QVERIFY(!store()->dashboardItems.dashboardItemWithId(601));
    QVERIFY(!store()->dashboardItems.dashboardItemWithId(602));
}

void TestDashboardsTree::removedOutsideTheTree()
{
    Dashboard *other = store()->dashboards.add(778);
    other->SetupId = 2;
    int const items = a().dashboardTreeItems().size();
    QVERIFY(a().read("<QuorvaneReply><DashboardsDeleteWithId><Dashboard Id=\"778\"></Dashboard></DashboardsDeleteWithId>"
                     "</QuorvaneReply>"));
    QVERIFY(!store()->dashboards.dashboardWithId(778));
    QCOMPARE(a().dashboardTreeItems().size(), items);
    // An id the store does not hold changes nothing.
    QVERIFY(a().read("<QuorvaneReply><DashboardsDeleteWithId><Dashboard Id=\"12345\"></Dashboard></DashboardsDeleteWithId>"
                     "</QuorvaneReply>"));
    QCOMPARE(a().dashboardTreeItems().size(), items);
    QVERIFY(store()->dashboards.dashboardWithId(501));
}

void TestDashboardsTree::loadsOnePerSource()
{
    Dashboard *dashboard = open(QStringLiteral("Greenhouse"));
    QVERIFY(dashboard);
    auto *locked = qobject_cast<DashboardItemGraph *>(store()->dashboardItems.dashboardItemWithId(601));
    auto *following = qobject_cast<DashboardItemGraph *>(store()->dashboardItems.dashboardItemWithId(602));
    QVERIFY(locked && following);
    // Both tiles show device 101: one time-locked to last week, one on the
    // time bar's today.
    auto *extra = new DashboardItemGraphCurveDeviceChannel(following->Id, -1);
    extra->DeviceId = 101;
    extra->DeviceChannelId = 2;
    following->addCurve(extra);
    QDateTime const now = a().maximum();
    locked->TimeLocked = true;
    locked->TimeLockedFromDateTime = now.addDays(-8);
    locked->TimeLockedTillDateTime = now.addDays(-7);
    a().from() = now.addSecs(-3600);
    a().till() = now;
    store()->devices.clearData();
    a().queueClear();
    a().dashboardUpdateData(false);
    QStringList devices;
    for (QueuedRequest const &entry : a().deviceQueue())
        devices << QString::number(entry.device->Id) + entry.rangeString;
    QString const from = queryDate(now.addDays(-8));
    QString const till = queryDate(now);
    QVERIFY2(devices.contains(QStringLiteral("101&from=") + from + QStringLiteral("&till=") + till), qPrintable(devices.join(' ')));
    int loadsOf101 = 0;
    for (QString const &d : devices)
        loadsOf101 += d.startsWith(QLatin1String("101&"));
    QCOMPARE(loadsOf101, 1);
}

void TestDashboardsTree::liveKeys()
{
    Dashboard *dashboard = open(QStringLiteral("Greenhouse"));
    QVERIFY(dashboard);
    auto *first = qobject_cast<DashboardItemGraph *>(store()->dashboardItems.dashboardItemWithId(601));
    auto *second = qobject_cast<DashboardItemGraph *>(store()->dashboardItems.dashboardItemWithId(602));
    store()->devices.clearData();
    QDateTime const now = a().maximum();
    a().from() = now.addSecs(-3600);
    a().till() = now;
    struct Case
    {
        bool barLive;
        bool secondLocked;
        bool secondLive;
        int loads;  // device loads asked for
    };
    // 601 shows devices 101 and 102, 602 devices 105 and 109.
    for (Case const c : {Case{true, false, false, 4}, Case{false, false, false, 0}, Case{false, true, true, 2},
                         Case{true, true, false, 2}}) {
        a().live() = c.barLive;
        second->TimeLocked = c.secondLocked;
        second->TimeLockedLive = c.secondLive;
        second->TimeLockedFromDateTime = now.addDays(-2).addMSecs(750);
        a().queueClear();
        a().dashboardLiveUpdateData();
        QCOMPARE(a().deviceQueue().size(), c.loads);
        for (QueuedRequest const &entry : a().deviceQueue()) {
            QDateTime const expected = entry.device->Id == 105 || entry.device->Id == 109 ? (c.secondLocked ? now.addDays(-2) : now.addSecs(-3600))
                                                                                           : now.addSecs(-3600);
            QCOMPARE(entry.rangeString, QStringLiteral("&from=") + queryDate(QDateTime::fromSecsSinceEpoch(expected.toSecsSinceEpoch())));
        }
    }
    Q_UNUSED(first)
}

void TestDashboardsTree::dropTable_data()
{
    QTest::addColumn<QString>("kind");  // which list the dropped item comes from
    QTest::addColumn<int>("curves");    // curves added
    QTest::newRow("channel") << "channel" << 1;
    QTest::newRow("derived output") << "transformation" << 1;
    QTest::newRow("combined channel") << "combined" << 1;
    QTest::newRow("group item") << "group" << 0;
    QTest::newRow("dashboard item") << "dashboard" << 0;
}

void TestDashboardsTree::dropTable()
{
    QFETCH(QString, kind);
    QFETCH(int, curves);
    Dashboard *dashboard = open(QStringLiteral("Greenhouse"));
    QVERIFY(dashboard);
    auto *tile = qobject_cast<DashboardItemGraph *>(store()->dashboardItems.dashboardItemWithId(602));
    tile->clearCurves();
    tile->select();
    a().dashboardItemsModified().clear();
    NavBarItem *item = nullptr;
    if (kind == QLatin1String("channel"))
        item = a().channelTreeItems().item(0);
    else if (kind == QLatin1String("transformation"))
        item = a().transformationTreeItems().item(0);
    else if (kind == QLatin1String("combined"))
        item = a().combinedTreeItems().item(0);
    else if (kind == QLatin1String("group"))
        item = a().dashboardPrivateItem();
    else
        item = dashboardItem(QStringLiteral("Greenhouse"));
    QVERIFY(item);
    a().dropped(item);
    QCOMPARE(tile->curveCount(), curves);
    QCOMPARE(a().dashboardItemsModified().contains(602), curves > 0);
    if (!curves)
        return;
    DashboardItemGraphCurve *curve = tile->curve(0);
    QCOMPARE(curve->LineColor, QColor(0, 0, 255));
    QCOMPARE(curve->SymbolColor, QColor(0, 0, 255));
    QCOMPARE(curve->FillColor, QColor(0, 0, 255, 64));
    QCOMPARE(curve->DisplayUnit, curve->Unit);
    if (kind == QLatin1String("channel")) {
        Channel *channel = a().channelTreeItems().object(0);
        auto *c = dynamic_cast<DashboardItemGraphCurveDeviceChannel *>(curve);
        QVERIFY(c);
        QCOMPARE(c->DeviceChannelId, channel->ChannelId);
        QCOMPARE(c->Title, channel->Name);
        QCOMPARE(c->Unit, channel->Unit);
        SetupDevice *owner = a().deviceTreeItems().object(a().deviceTreeItems().indexOf(
            qobject_cast<NavBarItem *>(item->m_parentNode.data())));
        QCOMPARE(c->DeviceId, owner->DeviceId);
    }
    if (kind == QLatin1String("transformation")) {
        DeviceTransformation *t = a().transformationTreeItems().object<0>(0);
        auto *c = dynamic_cast<DashboardItemGraphCurveDeviceTransformationChannel *>(curve);
        QVERIFY(c);
        QCOMPARE(c->DeviceTransformationId, t->Id);
        QCOMPARE(c->DeviceId, t->DeviceId);
        QCOMPARE(c->DeviceTransformationChannelId, 0);
    }
    // A second drop takes the next colour.
    a().dropped(item);
    QCOMPARE(tile->curveCount(), 2);
    QCOMPARE(tile->curve(1)->LineColor, QColor(0, 170, 0));
}

void TestDashboardsTree::dropWholeDevice()
{
    Dashboard *dashboard = open(QStringLiteral("Greenhouse"));
    QVERIFY(dashboard);
    auto *tile = qobject_cast<DashboardItemGraph *>(store()->dashboardItems.dashboardItemWithId(602));
    tile->clearCurves();
    tile->select();
    NavBarItem *item = nullptr;
    SetupDevice *setupDevice = nullptr;
    Device *device = nullptr;
    for (int i = 0; i < a().deviceTreeItems().size() && !item; ++i) {
        setupDevice = a().deviceTreeItems().object(i);
        device = store()->devices.deviceWithId(setupDevice->DeviceId);
        if (device && device->Type == 0
            && !store()->deviceTransformations.deviceTransformationsWithDeviceIdSorted(device->Id).isEmpty())
            item = a().deviceTreeItems().item(i);
    }
    QVERIFY(item);
    QList<Channel *> const channels = store()->channels.channelsWithDeviceTypeId(device->DeviceTypeId);
    QList<DeviceTransformation *> const transformations =
        store()->deviceTransformations.deviceTransformationsWithDeviceIdSorted(device->Id);
    // One hidden derived channel is left out.
    transformations.last()->Hidden = true;
    int outputs = 0;
    for (DeviceTransformation *t : transformations)
        outputs += t->Hidden ? 0 : t->channelCount();
    a().dashboardItemsModified().clear();
    a().dropped(item);
    QCOMPARE(tile->curveCount(), channels.size() + outputs);
    for (int i = 0; i < tile->curveCount(); ++i) {
        QCOMPARE(tile->curve(i)->LineColor, MainWindowTestAccess::dashboardColor(i));
        // Symbol and fill keep the curve defaults.
        DashboardItemGraphCurveDeviceChannel plain(0, 0);
        QCOMPARE(tile->curve(i)->SymbolColor, plain.SymbolColor);
        QCOMPARE(tile->curve(i)->FillColor, plain.FillColor);
    }
    for (int i = 0; i < channels.size(); ++i) {
        auto *c = dynamic_cast<DashboardItemGraphCurveDeviceChannel *>(tile->curve(i));
        QVERIFY(c);
        QCOMPARE(c->DeviceChannelId, channels.at(i)->ChannelId);
        QCOMPARE(c->DeviceId, device->Id);
    }
    QVERIFY(dynamic_cast<DashboardItemGraphCurveDeviceTransformationChannel *>(tile->curve(channels.size())) || outputs == 0);
    QCOMPARE(a().dashboardItemsModified(), QList<int>{602});
}

QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestDashboardsTree)
#include "test_dashboards_tree.moc"
