/*
 * Sends one write to the fake service, holds its answer back for about 3 s and leaves the account
 * meanwhile, then checks the box shown, the time taken and the service's records. The rows of
 * writesTable() give the write, its request path and the text the box must contain; the three
 * leaving tests share these rows and one body. That body calls startWrite(), waits until the
 * request has arrived, and only then calls leave(). One further test changes the setup instead of
 * the account while an addition is out. init() builds a new DemoWindow on cleared settings before
 * each row.
 */
#include "../sensornetwork/sensornetworktestaccess.h"
#include "dashboard.h"
#include "dashboarditem.h"
#include "dashboards.h"
#include "demowindow.h"
#include "devicecategory.h"
#include "navbar.h"
#include "navbargroup.h"
#include "navbaritem.h"
#include "unsavedboxdriver.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

// Additions, removals and commands of the windows that write, still out when
// the user logs out, switches the account or closes the window: the leave
// waits for them, and those the service has not answered by then are named
// once in the box that lets the user wait longer. Over real sockets against
// the fake service.
class TestMainWindowWritesLeft : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    // Qt Test takes the rows for a slot from the _data slot of the same name, so each way of
    // leaving runs once for each write of the shared table.
    void logOutAccountsForWrites_data() { writesTable(); }
    void logOutAccountsForWrites() { leaveWithWriteOut(QStringLiteral("log out")); }
    void switchAccountsForWrites_data() { writesTable(); }
    void switchAccountsForWrites() { leaveWithWriteOut(QStringLiteral("switch")); }
    void closeAccountsForWrites_data() { writesTable(); }
    void closeAccountsForWrites() { leaveWithWriteOut(QStringLiteral("close")); }
    void additionAnsweredAfterSetupSwitch();

private:
    // Valid only between init() and cleanup(), as it dereferences m_demo.
    MainWindowTestAccess &a() { return *m_demo->access; }
    void writesTable();
    void leaveWithWriteOut(QString const &how);
    // The write the row names, its answer spoiled by the fault (set once
    // the page it is made on has loaded).
    void startWrite(QString const &write, QString const &path, FakeFault const &fault);
    // Takes "log out" or "switch"; other values close the window.
    void leave(QString const &how);
    bool chooseSetup(QString const &name);
    QStringList dashboardNames(NavBarItem *parent) const;

    std::unique_ptr<DemoWindow> m_demo;
};

void TestMainWindowWritesLeft::initTestCase()
{
    // The close rows close the window, and closing the last one would by default make Qt quit the
    // application while rows are still to run.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestMainWindowWritesLeft::init()
{
    // Cleared before the window is built, so that it can't start from settings that an earlier row
    // left.
    QSettings settings;
    settings.clear();
    settings.sync();
    m_demo = std::make_unique<DemoWindow>();
    QVERIFY(m_demo->start());
    a().store()->networkUpdateTimer.stop();
    // Drops the requests made during the start, so that tests count only their own.
    m_demo->service.clearRequests();
}

void TestMainWindowWritesLeft::cleanup()
{
    m_demo.reset();
}

void TestMainWindowWritesLeft::writesTable()
{
    // The write selects the branch in startWrite(). The path gets the delayed answer, and
    // leaveWithWriteOut() relies on its first 9 characters being "/v1/demo/". The line need only
    // be a part of the box's text.
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("line");
    QTest::newRow("settings window, device category added")
        << "category added" << "/v1/demo/DeviceCategories" << "Addition of a device category";
    // The text stops at the opening quote, so the row doesn't depend on the name of category 1.
    QTest::newRow("settings window, device category removed")
        << "category removed" << "/v1/demo/DeviceCategories/1" << "Removal of the device category \"";
    QTest::newRow("settings window, Particle command sent")
        << "particle command" << "/v1/demo/ParticleDeviceCommand/1"
        << "The command \"reboot\" to the Particle device e00fce68a1b2c3d4e5f60718";
    QTest::newRow("gateway page, command added")
        << "command added" << "/v1/demo/GatewayCommands/111" << "Addition of the command \"Reboot\"";
    QTest::newRow("dashboard, tile removed")
        << "tile removed" << "/v1/demo/DashboardItems/602" << "Removal of the dashboard item \"Sap flow and radiation\"";
    QTest::newRow("dashboards, dashboard added")
        << "dashboard added" << "/v1/demo/Dashboards" << "Addition of the dashboard \"Late one\"";
}

void TestMainWindowWritesLeft::startWrite(QString const &write, QString const &path, FakeFault const &fault)
{
    SettingsDialog *store = a().store();
    // The path is escaped because it is used as a pattern. The branches call this just before the
    // step that sends the write, so that an earlier request to the same path doesn't meet the
    // fault.
    auto arm = [&] { m_demo->service.setFault(QRegularExpression::escape(path), fault); };
    if (write == QLatin1String("category added")) {
        auto *add = store->findChild<QToolButton *>(QStringLiteral("m_deviceCategoriesAddToolButton"));
        QVERIFY(add && add->isEnabled());
        arm();
        add->click();
    } else if (write == QLatin1String("category removed")) {
        auto *list = store->findChild<QListWidget *>(QStringLiteral("m_deviceCategoriesListWidget"));
        QVERIFY(list);
        // The page as it shows when opened.
        store->findChild<QToolButton *>(QStringLiteral("m_deviceCategoriesToolButton"))->click();
        DeviceCategory const *category = store->deviceCategories.deviceCategoryWithId(1);
        QVERIFY(category);
        QList<QListWidgetItem *> const rows = list->findItems(category->Name, Qt::MatchExactly);
        // Exactly one match is needed, or the row made current below might belong to another
        // category.
        QCOMPARE(rows.size(), 1);
        QListWidgetItem *row = rows.first();
        list->setCurrentItem(row);
        // Queued before the click, because the question opens while the click is still being
        // handled.
        m_demo->script.answer(QMessageBox::Yes);
        arm();
        store->findChild<QToolButton *>(QStringLiteral("m_deviceCategoriesRemoveToolButton"))->click();
    } else if (write == QLatin1String("particle command")) {
        store->findChild<QToolButton *>(QStringLiteral("m_particleToolButton"))->click();
        auto *list = store->findChild<QListWidget *>(QStringLiteral("m_particleDevicesListWidget"));
        QVERIFY(list);
        QList<QListWidgetItem *> const rows = list->findItems(QStringLiteral("e00fce68a1b2c3d4e5f60718"), Qt::MatchExactly);
        QCOMPARE(rows.size(), 1);
        // The device is made current before the command field is looked at, and the field must
        // then be enabled to take the keys.
        list->setCurrentItem(rows.first());
        auto *field = store->findChild<QLineEdit *>(QStringLiteral("m_particleCommandLineEdit"));
        QVERIFY(field && field->isEnabled());
        arm();
        QTest::keyClicks(field, QStringLiteral("reboot"));
        QTest::keyClick(field, Qt::Key_Return);
    } else if (write == QLatin1String("command added")) {
        // Opens the gateway page directly with an item made here, which is also set as the
        // selected one, instead of clicking through the navigation bar.
        SensorNetworkTestAccess network(*m_demo->window);
        NavBarItem *item = network.group()->addItem(QStringLiteral("Page gateway"));
        network.navBar()->m_selectedItem = item;
        network.showGateway(item, store->setupDevices.setupDeviceWithSetupIdAndDeviceId(DemoOrganisation::greenhouseSetupId,
                                                                                       DemoOrganisation::gatewayDeviceId));
        // The page's own reads of the commands are answered first.
        QTRY_VERIFY(!m_demo->service.requestsTo(QStringLiteral("^GatewayCommands/111$")).isEmpty());
        // A request seen by the service may not have been answered yet. The write goes to the same
        // path as these reads, so the pause lets them finish before the fault is set.
        QTest::qWait(500);
        arm();
        m_demo->script.answer(QDialog::Accepted, [](QDialog *dialog) {
            auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("m_commandComboBox"));
            QVERIFY(combo);
            // findText() gives -1 when there is no such entry, which would leave nothing selected.
            combo->setCurrentIndex(combo->findText(QStringLiteral("Reboot")));
        });
        network.addClicked();
    } else if (write == QLatin1String("tile removed")) {
        Dashboard *dashboard = store->dashboards.dashboardWithId(501);
        DashboardItem *tile = store->dashboardItems.dashboardItemWithId(602);
        QVERIFY(dashboard && tile);
        Ui::MainWindow &ui = a().ui();
        // setWidget() deletes the widget it replaces, so the present one is taken out first.
        ui.m_dashboardScrollArea->takeWidget();
        ui.m_dashboardScrollArea->setWidget(dashboard);
        ui.m_dashboardScrollArea->setWidgetResizable(true);
        dashboard->show();
        ui.m_mainStackedWidget->setCurrentWidget(ui.m_dashboardWidget);
        // dashboardRemoveItem() gets no argument, so the shown dashboard and the selected tile
        // have to be in place before it is called.
        a().shownDashboard() = dashboard;
        a().dashboardConnect(dashboard);
        tile->select();
        m_demo->script.answer(QMessageBox::Yes);
        arm();
        a().dashboardRemoveItem();
    } else {
        // Reached for "dashboard added", the one write of the table without a test of its own
        // above. The Private item is selected before dashboardAdd(), which gets no argument
        // either.
        a().dashboardPrivateItem()->setSelected(true);
        m_demo->script.answer(QDialog::Accepted, [](QDialog *dialog) {
            if (auto *input = qobject_cast<QInputDialog *>(dialog))
                input->setTextValue(QStringLiteral("Late one"));
        });
        arm();
        a().dashboardAdd();
    }
    // A leftover answer means that an expected dialog didn't open.
    QCOMPARE(m_demo->script.pending(), 0);
}

void TestMainWindowWritesLeft::leave(QString const &how)
{
    if (how == QLatin1String("log out")) {
        a().logOut();
    } else if (how == QLatin1String("switch")) {
        QComboBox *accounts = a().ui().m_authenticationAccountComboBox;
        accounts->setCurrentIndex(accounts->findText(QStringLiteral("Demo Research Station (demo)")));
        a().switchAccount();
    } else {
        m_demo->window->close();
    }
}

// The service takes the write and answers 3 s later, after the first wait:
// the box names it once, the user waits longer, the answer is read while
// the account is still there (a removed tile's dashboard is saved after
// it), and nothing more is told.
void TestMainWindowWritesLeft::leaveWithWriteOut(QString const &how)
{
    QFETCH(QString, write);
    QFETCH(QString, path);
    QFETCH(QString, line);
    // Taken before the write, as the base for the checks for one record more or one less.
    int const categories = m_demo->service.organisation.records(QStringLiteral("DeviceCategories")).size();
    m_demo->service.clearRequests();
    startWrite(write, path, FakeFault{FakeFault::Delay, 3000, 1});
    // Counts the requests to the path that aren't reads. "/v1/demo/DeviceCategories/1" loses 9
    // characters and is matched as a whole as "DeviceCategories/1", so requests to
    // "DeviceCategories" alone don't count.
    auto writes = [&] {
        int sent = 0;
        for (FakeRequest const &r : m_demo->service.requestsTo(QLatin1Char('^') + QRegularExpression::escape(path.mid(9)) + QLatin1Char('$')))
            sent += r.method != "GET";
        return sent;
    };
    QTRY_COMPARE(writes(), 1);
    // Turns null when the dialog is deleted, which is how the end of the test sees that logging
    // out or switching has dropped the old store.
    QPointer<SettingsDialog> old(a().store());
    // Made before leave(), since the box opens while that call is still running.
    BoxDriver driver({QStringLiteral("Wait Longer")});
    // Started after the request has arrived, so a part of the 3000 ms may be over already. The
    // limit of 2500 ms below leaves 500 ms for that.
    QElapsedTimer elapsed;
    elapsed.start();
    leave(how);
    QCOMPARE(driver.texts.size(), 1);
    QVERIFY2(driver.texts.first().contains(line), qPrintable(driver.texts.first()));
    QCOMPARE(driver.titles.first(), QStringLiteral("Changes Not Saved"));
    // Left once the answer was in, not before.
    QVERIFY2(elapsed.elapsed() >= 2500, qPrintable(QString::number(elapsed.elapsed())));
    QVERIFY2(driver.others.isEmpty(), qPrintable(driver.others.join(QLatin1String(", "))));
    if (write == QLatin1String("category added"))
        QCOMPARE(m_demo->service.organisation.records(QStringLiteral("DeviceCategories")).size(), categories + 1);
    if (write == QLatin1String("category removed"))
        QCOMPARE(m_demo->service.organisation.records(QStringLiteral("DeviceCategories")).size(), categories - 1);
    if (write == QLatin1String("tile removed")) {
        FakeOrganisation::Record const *dashboard = m_demo->service.organisation.record(QStringLiteral("Dashboards"), 501);
        QVERIFY(dashboard);
        QVERIFY2(!dashboard->xml.contains(QLatin1String("DashboardItemId=\"602\"")), qPrintable(dashboard->xml));
    }
    // DemoWindow outlives the closing, so here the window is checked for being hidden and the
    // store isn't checked for deletion.
    if (how == QLatin1String("close"))
        QVERIFY(!m_demo->window->isVisible());
    else
        QVERIFY(old.isNull());
}

bool TestMainWindowWritesLeft::chooseSetup(QString const &name)
{
    // Gives false when the name isn't listed or the setup hasn't become the current one within 10
    // s.
    QComboBox *chooser = a().ui().m_setupsComboBox;
    int const index = chooser->findText(name);
    if (index < 0)
        return false;
    chooser->setCurrentIndex(index);
    // Setting the index in code doesn't emit activated(), which Qt keeps for choices by the user,
    // so the handler is called here.
    a().setupActivated();
    return QTest::qWaitFor(
        [&] {
            Setup const *current = a().store()->setups.setupWithId(a().currentSetupId());
            return current && current->Name == name;
        },
        10000);
}

QStringList TestMainWindowWritesLeft::dashboardNames(NavBarItem *parent) const
{
    QStringList names;
    for (NavBarItem const *item : parent->m_items)
        names << item->text();
    return names;
}

// A dashboard added in one setup and answered after the user switched to
// another: it is hung under the setup it was made for, never under the
// other's Private dashboards.
void TestMainWindowWritesLeft::additionAnsweredAfterSetupSwitch()
{
    // Started before the write, so the answer can't come earlier than 2500 ms on this clock. A
    // switch done within 2000 ms is therefore ahead of it. If the switch ends at 800 ms, the wait
    // below lasts 2200 ms and ends at 3000 ms.
    QElapsedTimer sent;
    sent.start();
    startWrite(QStringLiteral("dashboard added"), QStringLiteral("/v1/demo/Dashboards"), FakeFault{FakeFault::Delay, 2500, 1});
    QTRY_COMPARE(m_demo->service.requestsTo(QStringLiteral("^Dashboards$")).size(), 1);
    QVERIFY(chooseSetup(QStringLiteral("Orchard")));
    QVERIFY(sent.elapsed() < 2000);
    // The answer comes; the service holds the dashboard under Greenhouse.
    QTest::qWait(int(3000 - sent.elapsed()));
    int createdId = -1;
    for (FakeOrganisation::Record const &record : m_demo->service.organisation.records(QStringLiteral("Dashboards")))
        if (record.xml.contains(QLatin1String("Name=\"Late one\"")))
            createdId = record.id;
    QVERIFY(createdId > 0);
    // Gives the window time to handle the answer, since the check below is for something that must
    // not appear.
    QTest::qWait(300);
    QVERIFY2(!dashboardNames(a().dashboardPrivateItem()).contains(QStringLiteral("Late one")),
             qPrintable(dashboardNames(a().dashboardPrivateItem()).join(QLatin1String(", "))));
    Dashboard const *stored = a().store()->dashboards.dashboardWithId(createdId);
    // The store may lack the dashboard while Orchard is shown, but if it has it, the setup must be
    // Greenhouse's.
    QVERIFY(!stored || stored->SetupId == DemoOrganisation::greenhouseSetupId);
    // Back in its own setup it is listed.
    QVERIFY(chooseSetup(QStringLiteral("Greenhouse North")));
    QTRY_VERIFY_WITH_TIMEOUT(dashboardNames(a().dashboardPrivateItem()).contains(QStringLiteral("Late one")), 5000);
}

QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestMainWindowWritesLeft)

#include "test_mainwindow_writesleft.moc"
