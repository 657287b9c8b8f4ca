#include "dashboard.h"
#include "dashboarditem.h"
#include "dashboarditemgraph.h"
#include "dashboarditemgraphsettingsdialog.h"
#include "dashboarditems.h"
#include "demowindow.h"
#include "devicecategory.h"
#include "logindialog.h"
#include "setupconfiguredialog.h"
#include "unsavedboxdriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QStatusBar>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

// Edits of the last seconds when the user logs out, switches the account or
// closes the window: they reach the service before the store goes, and what
// the service does not acknowledge in time is named in a box that lets the
// user wait longer or leave. Over real sockets against the fake service.
class TestMainWindowLeaving : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void lastEditIsSavedBeforeLeaving_data();
    void lastEditIsSavedBeforeLeaving();
    void unacknowledgedEditsAreNamed_data();
    void unacknowledgedEditsAreNamed();
    void answerAfterLeavingIsNotApplied_data();
    void answerAfterLeavingIsNotApplied();
    void setupEditorEditsAreWaitedFor_data();
    void setupEditorEditsAreWaitedFor();
    void savesDoNotWaitBehindValueRequests_data();
    void savesDoNotWaitBehindValueRequests();
    void versionReplyOutlivesTheLogIn_data();
    void versionReplyOutlivesTheLogIn();
    void editOfAnOpenFieldIsSavedAtCtrlQ_data();
    void editOfAnOpenFieldIsSavedAtCtrlQ();
    void unreachableServiceIsTold_data();
    void unreachableServiceIsTold();

private:
    MainWindowTestAccess &a() { return *m_demo->access; }
    void leave(QString const &how);
    // The device category "Sensors" renamed, its write-back not yet sent.
    void editCategory();
    // The title of the tile "Greenhouse climate" changed, its save not yet
    // sent.
    void editTile();
    QList<FakeRequest> puts(QString const &resource) const;
    int unsavedBoxesShown() const;

    std::unique_ptr<DemoWindow> m_demo;
};

namespace {
int const categoryId = 1;
int const tileId = 601;

}

void TestMainWindowLeaving::initTestCase()
{
    // A closed window must not end the event loops of the rows after it.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestMainWindowLeaving::init()
{
    // What a close before wrote (the setup shown last) must not steer this
    // start.
    QSettings settings;
    settings.clear();
    settings.sync();
    m_demo = std::make_unique<DemoWindow>();
    QVERIFY(m_demo->start());
    // The edits of each test come just before the user leaves: the timed
    // write-back and dashboard save have not run for them yet.
    a().store()->networkUpdateTimer.stop();
    a().dashboardUpdateTimer().stop();
    m_demo->service.clearRequests();
}

void TestMainWindowLeaving::cleanup()
{
    m_demo.reset();
}

void TestMainWindowLeaving::leave(QString const &how)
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

void TestMainWindowLeaving::editCategory()
{
    DeviceCategory *category = a().store()->deviceCategories.deviceCategoryWithId(categoryId);
    QVERIFY(category);
    category->Name = QStringLiteral("Probes");
    a().store()->deviceCategoriesPendingUpdates.append(categoryId);
}

void TestMainWindowLeaving::editTile()
{
    DashboardItem *tile = a().store()->dashboardItems.dashboardItemWithId(tileId);
    QVERIFY(tile);
    tile->Title = QStringLiteral("Climate, north bay");
    a().dashboardItemsModified().append(tileId);
}

QList<FakeRequest> TestMainWindowLeaving::puts(QString const &resource) const
{
    QList<FakeRequest> found;
    for (FakeRequest const &r : m_demo->service.requestsTo(QLatin1Char('^') + resource + QLatin1Char('$')))
        if (r.method == "PUT")
            found << r;
    return found;
}

int TestMainWindowLeaving::unsavedBoxesShown() const
{
    int shown = 0;
    for (Prompt::Shown const &box : m_demo->script.shown())
        if (box.title == QLatin1String("Changes Not Saved"))
            ++shown;
    return shown;
}

void TestMainWindowLeaving::lastEditIsSavedBeforeLeaving_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("tile");
    for (char const *how : {"log out", "switch", "close"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, store edit").arg(QLatin1String(how)))) << QString::fromLatin1(how) << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, tile edit").arg(QLatin1String(how)))) << QString::fromLatin1(how) << true;
    }
}

// The edit goes out when the user leaves, and its acknowledgement, a little
// slow, is read before the store goes: no box, the service holds the edit.
void TestMainWindowLeaving::lastEditIsSavedBeforeLeaving()
{
    QFETCH(QString, how);
    QFETCH(bool, tile);
    QString const resource = tile ? QStringLiteral("DashboardItems") : QStringLiteral("DeviceCategories");
    m_demo->service.setFault(QStringLiteral("/v1/demo/") + resource, FakeFault{FakeFault::Delay, 400, 1});
    if (tile)
        editTile();
    else
        editCategory();
    QPointer<SettingsDialog> old(a().store());
    leave(how);
    QCOMPARE(unsavedBoxesShown(), 0);
    QList<FakeRequest> const sent = puts(resource);
    QCOMPARE(sent.size(), 1);
    FakeOrganisation::Record const *held = m_demo->service.organisation.record(resource, tile ? tileId : categoryId);
    QVERIFY(held);
    QString const expected = tile ? QStringLiteral("Title=\"Climate, north bay\"") : QStringLiteral("Name=\"Probes\"");
    QVERIFY2(QString::fromUtf8(sent.first().body).contains(expected), sent.first().body.constData());
    QVERIFY2(held->xml.contains(expected), qPrintable(held->xml));
    if (how == QLatin1String("close"))
        QVERIFY(!m_demo->window->isVisible());
    else
        QVERIFY(old.isNull());
}

void TestMainWindowLeaving::unacknowledgedEditsAreNamed_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QStringList>("presses");
    QTest::addColumn<bool>("saved");
    QStringList const waitThenLeave = {QStringLiteral("Wait Longer"), QStringLiteral("Leave Without Saving")};
    QTest::newRow("log out, never answered") << "log out" << int(FakeFault::NeverAnswer) << waitThenLeave << false;
    QTest::newRow("switch, never answered") << "switch" << int(FakeFault::NeverAnswer) << waitThenLeave << false;
    QTest::newRow("close, never answered") << "close" << int(FakeFault::NeverAnswer) << waitThenLeave << false;
    // Answered 3 s late: the longer wait gets the acknowledgements.
    QTest::newRow("close, slow") << "close" << int(FakeFault::Delay) << QStringList{QStringLiteral("Wait Longer")} << true;
}

// The service does not acknowledge within the wait: one box names the
// category and the tile, the user waits longer once; then the box comes
// again (never answered) and the user leaves, or the late answers save
// both (slow).
void TestMainWindowLeaving::unacknowledgedEditsAreNamed()
{
    QFETCH(QString, how);
    QFETCH(int, fault);
    QFETCH(QStringList, presses);
    QFETCH(bool, saved);
    for (char const *resource : {"/v1/demo/DeviceCategories", "/v1/demo/DashboardItems"})
        m_demo->service.setFault(QLatin1String(resource), FakeFault{FakeFault::Kind(fault), 3000, 1});
    editCategory();
    editTile();
    QPointer<SettingsDialog> old(a().store());
    BoxDriver driver(presses);
    QElapsedTimer elapsed;
    elapsed.start();
    leave(how);
    QCOMPARE(driver.texts.size(), presses.size());
    QString const first = driver.texts.first();
    QVERIFY2(first.contains(QLatin1String("Device categories (1)")), qPrintable(first));
    QVERIFY2(first.contains(QLatin1String("Tile \"Climate, north bay\" of dashboard \"Greenhouse\"")), qPrintable(first));
    QCOMPARE(driver.titles.first(), QStringLiteral("Changes Not Saved"));
    // The first box comes after the short wait, not before it.
    QVERIFY(elapsed.elapsed() >= 1500);
    // Each was sent once: nothing goes again while its answer is awaited.
    QCOMPARE(puts(QStringLiteral("DeviceCategories")).size(), 1);
    QCOMPARE(puts(QStringLiteral("DashboardItems")).size(), 1);
    FakeOrganisation::Record const *category =
        m_demo->service.organisation.record(QStringLiteral("DeviceCategories"), categoryId);
    QVERIFY(category);
    QCOMPARE(category->xml.contains(QLatin1String("Name=\"Probes\"")), saved);
    if (how == QLatin1String("close"))
        QVERIFY(!m_demo->window->isVisible());
    else
        QVERIFY(old.isNull());
}

void TestMainWindowLeaving::answerAfterLeavingIsNotApplied_data()
{
    QTest::addColumn<bool>("tile");
    QTest::newRow("store edit") << false;
    QTest::newRow("tile edit") << true;
}

// The user leaves the old account before its save is answered; the answer
// arrives while the new account has an edit of the same record on its way:
// that edit stays pending.
void TestMainWindowLeaving::answerAfterLeavingIsNotApplied()
{
    QFETCH(bool, tile);
    QString const resource = tile ? QStringLiteral("DashboardItems") : QStringLiteral("DeviceCategories");
    int const delayMs = 4000;
    m_demo->service.setFault(QStringLiteral("/v1/demo/") + resource, FakeFault{FakeFault::Delay, delayMs, 1});
    // Ids are the organisation's own: the research station has a tile of
    // the same id (its catalogue has the category already).
    m_demo->service.accountOrganisations[QStringLiteral("demo-research")].add(
        QStringLiteral("DashboardItems"), m_demo->service.organisation.record(QStringLiteral("DashboardItems"), tileId)->xml,
        {DemoOrganisation::researchSetupId});
    if (tile)
        editTile();
    else
        editCategory();
    QElapsedTimer sent;
    sent.start();
    BoxDriver driver({QStringLiteral("Leave Without Saving")});
    leave(QStringLiteral("switch"));
    QCOMPARE(driver.texts.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(a().store() && a().ui().m_setupsComboBox->count() > 0, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(a().store()->dashboardItems.dashboardItemWithId(tileId), 10000);
    QVERIFY(sent.elapsed() < delayMs - 500);
    a().store()->networkUpdateTimer.stop();
    a().dashboardUpdateTimer().stop();
    if (tile)
        a().dashboardItemsModified() = {tileId};
    else
        a().store()->deviceCategoriesPendingUpdates = {categoryId};
    QTest::qWait(int(delayMs + 1000 - sent.elapsed()));
    if (tile)
        QCOMPARE(a().dashboardItemsModified(), QList<int>{tileId});
    else
        QCOMPARE(a().store()->deviceCategoriesPendingUpdates, QList<int>{categoryId});
}

void TestMainWindowLeaving::setupEditorEditsAreWaitedFor_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("delayMs");
    for (char const *how : {"log out", "switch", "close"}) {
        // Both PUTs answered within the first wait: no box.
        QTest::newRow(qPrintable(QStringLiteral("%1, quick service").arg(QLatin1String(how))))
            << QString::fromLatin1(how) << 400;
        // 1.5 s each: the newest body is still out after the first wait.
        QTest::newRow(qPrintable(QStringLiteral("%1, slow service").arg(QLatin1String(how))))
            << QString::fromLatin1(how) << 1500;
    }
}

// "Bay" typed as a device name in the setup editor, the dialog closed and
// the user leaving at once: the first keystroke's PUT is held by the
// service, the newest body waits behind it. The leave sends it and waits
// for it; while it is out the box names it.
void TestMainWindowLeaving::setupEditorEditsAreWaitedFor()
{
    QFETCH(QString, how);
    QFETCH(int, delayMs);
    m_demo->service.setFault(QStringLiteral("/v1/demo/SetupDevices"), FakeFault{FakeFault::Delay, delayMs, -1});
    int setupDeviceId = -1;
    m_demo->script.answer(QDialog::Rejected, [&](QDialog *dialog) {
        auto *configure = qobject_cast<SetupConfigureDialog *>(dialog);
        QVERIFY(configure);
        QTreeWidget *tree = configure->findChild<QTreeWidget *>(QStringLiteral("m_treeWidget"));
        QTreeWidgetItem *devices = tree->topLevelItem(0);
        QVERIFY(devices && devices->childCount() > 0 && devices->child(0)->childCount() > 0);
        QTreeWidgetItem *device = devices->child(0)->child(0);
        tree->setCurrentItem(device);
        auto *name = configure->findChild<QLineEdit *>(QStringLiteral("m_deviceNameLineEdit"));
        QVERIFY(name && name->isEnabled());
        SetupDevice *link = configure->setupDeviceForCurrentTreeWidgetItem();
        QVERIFY(link);
        setupDeviceId = link->Id;
        for (char const *typed : {"B", "Ba", "Bay"})
            name->setText(QLatin1String(typed));
    });
    m_demo->window->findChild<QToolButton *>(QStringLiteral("m_setupConfigureToolButton"))->click();
    QCOMPARE(m_demo->script.pending(), 0);
    QVERIFY(setupDeviceId > 0);
    QTRY_COMPARE(puts(QStringLiteral("SetupDevices")).size(), 1);
    QPointer<SettingsDialog> old(a().store());
    BoxDriver driver({QStringLiteral("Wait Longer")});
    leave(how);
    FakeOrganisation::Record const *held = m_demo->service.organisation.record(QStringLiteral("SetupDevices"), setupDeviceId);
    QVERIFY(held);
    QVERIFY2(held->xml.contains(QLatin1String("Name=\"Bay\"")), qPrintable(held->xml));
    // The first keystroke and the newest; the ones between were overtaken.
    QCOMPARE(puts(QStringLiteral("SetupDevices")).size(), 2);
    if (delayMs < 1000) {
        QCOMPARE(driver.texts.size(), 0);
    } else {
        QCOMPARE(driver.texts.size(), 1);
        QVERIFY2(driver.texts.first().contains(QLatin1String("the device \"Bay\"")), qPrintable(driver.texts.first()));
    }
    if (how == QLatin1String("close"))
        QVERIFY(!m_demo->window->isVisible());
    else
        QVERIFY(old.isNull());
}

void TestMainWindowLeaving::savesDoNotWaitBehindValueRequests_data()
{
    QTest::addColumn<QString>("how");
    for (char const *how : {"log out", "switch", "close"})
        QTest::newRow(how) << QString::fromLatin1(how);
}

// Value requests of a dashboard held 2 s each by the service fill every
// connection when the user edits a tile and leaves; the save itself is
// answered at once. The value requests are of no use any more: they go, the
// save leaves at once and is answered, and no box comes.
void TestMainWindowLeaving::savesDoNotWaitBehindValueRequests()
{
    QFETCH(QString, how);
    m_demo->service.setFault(QStringLiteral("/v1/demo/Device/.*"), FakeFault{FakeFault::Delay, 2000, -1});
    Device *climate = a().store()->devices.deviceWithId(DemoOrganisation::climateDeviceId);
    QVERIFY(climate);
    QDate const day(2026, 2, 1);
    int const queued = 16;
    for (int i = 0; i < queued; ++i)
        a().deviceRequest(climate, QStringLiteral("&from=%1+00:00:00&till=%1+12:00:00")
                                       .arg(day.addDays(i).toString(QStringLiteral("yyyy-MM-dd"))));
    // Those of the account being left; a switch loads the other's own.
    auto valueRequestsSent = [this] {
        int sent = 0;
        for (FakeRequest const &r : m_demo->service.requestsTo(QStringLiteral("Device/.*")))
            sent += r.shortName == QLatin1String("demo");
        return sent;
    };
    QTRY_VERIFY(valueRequestsSent() >= 6);
    editTile();
    QPointer<SettingsDialog> old(a().store());
    BoxDriver driver({QStringLiteral("Leave Without Saving")});
    QElapsedTimer elapsed;
    elapsed.start();
    leave(how);
    QCOMPARE(driver.texts.size(), 0);
    QCOMPARE(puts(QStringLiteral("DashboardItems")).size(), 1);
    FakeOrganisation::Record const *held = m_demo->service.organisation.record(QStringLiteral("DashboardItems"), tileId);
    QVERIFY(held);
    QVERIFY2(held->xml.contains(QLatin1String("Title=\"Climate, north bay\"")), qPrintable(held->xml));
    QVERIFY2(elapsed.elapsed() < 1500, qPrintable(QString::number(elapsed.elapsed())));
    // The queue went no further once the user left (what the network
    // manager had taken may reach the service as it is aborted).
    QTest::qWait(500);
    QVERIFY2(valueRequestsSent() < queued, qPrintable(QString::number(valueRequestsSent())));
    if (how == QLatin1String("close"))
        QVERIFY(!m_demo->window->isVisible());
    else
        QVERIFY(old.isNull());
}

void TestMainWindowLeaving::versionReplyOutlivesTheLogIn_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("log-in") << "log in";
    QTest::newRow("cancelled log-in") << "cancel";
}

// The version check goes out at start; a log-in, or a cancelled one, comes
// before its reply: the notice of the newer version is shown all the same.
void TestMainWindowLeaving::versionReplyOutlivesTheLogIn()
{
    QFETCH(QString, how);
    m_demo.reset();
    QSettings().clear();
    DemoWindow fresh;
    fresh.service.onCentral("GET", QStringLiteral("Versions"), [](FakeRequest const &, QRegularExpressionMatch const &) {
        return FakeService::ok(FakeService::reply(
            QStringLiteral("VersionsGet"), "<Versions><Version Id=\"7\" Major=\"9\" Minor=\"1\" Patch=\"0\" "
                                           "ReleaseDateTime=\"2026-11-02 10:00:00\" Changes=\"Later.\"/></Versions>"));
    });
    fresh.service.setFault(QStringLiteral("/Quorvane/v1/Versions"), FakeFault{FakeFault::Delay, 1500, 1});
    QVERIFY(fresh.start(false));
    // The account question of the log-in and the notice, in either order.
    QStringList notices;
    auto capture = [&notices](QDialog *shown) {
        auto *box = qobject_cast<QMessageBox *>(shown);
        if (box && box->windowTitle() == QLatin1String("Check for Updates"))
            notices << box->text();
    };
    fresh.script.answer(QDialog::Accepted, capture);
    fresh.script.answer(QDialog::Accepted, capture);
    QTRY_COMPARE(fresh.service.requestsTo(QStringLiteral("Versions")).size(), 1);
    LogInDialog *dialog = fresh.access->logInDialog();
    dialog->m_emailLineEdit->setText(DemoOrganisation::defaultLogIn().email);
    dialog->m_passwordLineEdit->setText(DemoOrganisation::defaultLogIn().password);
    dialog->findChild<QPushButton *>(how == QLatin1String("cancel") ? QStringLiteral("m_cancelPushButton")
                                                                     : QStringLiteral("m_logInPushButton"))
        ->click();
    QTRY_COMPARE_WITH_TIMEOUT(notices.size(), 1, 5000);
    QVERIFY2(notices.first().startsWith(QLatin1String("A new version of Quorvane is available (9.1).")),
             qPrintable(notices.first()));
    if (how == QLatin1String("log in"))
        QTRY_VERIFY_WITH_TIMEOUT(fresh.access->store(), 5000);
}

void TestMainWindowLeaving::editOfAnOpenFieldIsSavedAtCtrlQ_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("tile title") << "m_dashboardTitleLineEdit";
    QTest::newRow("left axis title in the tile settings") << "m_yAxisLeftTitleLineEdit";
}

// The user types into a field of a tile and presses Ctrl+Q at once: the
// edit reaches the service before the window goes.
void TestMainWindowLeaving::editOfAnOpenFieldIsSavedAtCtrlQ()
{
    QFETCH(QString, field);
    Dashboard *dashboard = a().store()->dashboards.dashboardWithId(501);
    QVERIFY(dashboard);
    Ui::MainWindow &ui = a().ui();
    ui.m_dashboardScrollArea->takeWidget();
    ui.m_dashboardScrollArea->setWidget(dashboard);
    ui.m_dashboardScrollArea->setWidgetResizable(true);
    dashboard->show();
    ui.m_dashboardFrame->show();
    ui.m_mainStackedWidget->setCurrentWidget(ui.m_dashboardWidget);
    a().shownDashboard() = dashboard;
    a().dashboardConnect(dashboard);
    DashboardItem *tile = a().store()->dashboardItems.dashboardItemWithId(tileId);
    QVERIFY(tile);
    tile->select();
    QApplication::setActiveWindow(m_demo->window.get());
    QLineEdit *edit = nullptr;
    if (field == QLatin1String("m_dashboardTitleLineEdit")) {
        edit = ui.m_dashboardTitleLineEdit;
    } else {
        ui.m_dashboardSettingsToolButton->click();
        QVERIFY(a().graphSettingsDialog()->isVisible());
        edit = a().graphSettingsDialog()->findChild<QLineEdit *>(field);
    }
    QVERIFY(edit && edit->isEnabled());
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("North bay"));
    // The shortcut is the main window's: from the settings dialog the user
    // goes back to it first.
    QApplication::setActiveWindow(m_demo->window.get());
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_demo->window.get(), Qt::Key_Q,
                    Qt::ControlModifier);
    QVERIFY(!m_demo->window->isVisible());
    QList<FakeRequest> const sent = puts(QStringLiteral("DashboardItems"));
    QCOMPARE(sent.size(), 1);
    FakeOrganisation::Record const *held = m_demo->service.organisation.record(QStringLiteral("DashboardItems"), tileId);
    QVERIFY(held);
    QString const expected = field == QLatin1String("m_dashboardTitleLineEdit") ? QStringLiteral("Title=\"North bay\"")
                                                                                 : QStringLiteral("YAxisLeftTitle=\"North bay\"");
    QVERIFY2(held->xml.contains(expected), qPrintable(held->xml));
    QCOMPARE(unsavedBoxesShown(), 0);
}

void TestMainWindowLeaving::unreachableServiceIsTold_data()
{
    QTest::addColumn<bool>("settingsEdit");
    QTest::newRow("settings edit") << true;
    QTest::newRow("value requests only") << false;
}

namespace {
// Values of the climate device, as a live tick or a shown page asks for them.
void askValues(MainWindowTestAccess &access)
{
    Device *climate = access.store()->devices.deviceWithId(DemoOrganisation::climateDeviceId);
    QVERIFY(climate);
    access.deviceRequest(climate, QStringLiteral("&from=2026-02-27+00:00:00&till=2026-02-28+00:00:00"));
}
}

// The service stops listening while Live is on: the status bar says so
// once, the edit stays pending, and when the service answers again the
// notice goes and the edit is saved.
void TestMainWindowLeaving::unreachableServiceIsTold()
{
    QFETCH(bool, settingsEdit);
    QString const notice = QStringLiteral("The service cannot be reached; changes are kept and sent when it answers.");
    a().liveClicked(true);
    QTest::qWait(300);
    m_demo->service.stopListening();
    a().store()->networkUpdateTimer.start();
    if (settingsEdit)
        editCategory();
    else
        askValues(a());
    QTRY_COMPARE_WITH_TIMEOUT(m_demo->window->statusBar()->currentMessage(), notice, 5000);
    if (settingsEdit)
        QCOMPARE(a().store()->deviceCategoriesPendingUpdates, QList<int>{categoryId});
    // Said once: it stays while the service is away.
    QTest::qWait(1500);
    QCOMPARE(m_demo->window->statusBar()->currentMessage(), notice);
    QVERIFY(m_demo->service.listenAgain());
    if (!settingsEdit)
        askValues(a());
    QTRY_VERIFY_WITH_TIMEOUT(m_demo->window->statusBar()->currentMessage() != notice, 8000);
    // The notice is gone; the log-in state stood beside it all along.
    QVERIFY2(m_demo->window->statusBar()->currentMessage().isEmpty(),
             qPrintable(m_demo->window->statusBar()->currentMessage()));
    QVERIFY2(a().logInState().startsWith(QLatin1String("Logged in as")), qPrintable(a().logInState()));
    if (settingsEdit) {
        QTRY_VERIFY_WITH_TIMEOUT(a().store()->deviceCategoriesPendingUpdates.isEmpty(), 5000);
        FakeOrganisation::Record const *category =
            m_demo->service.organisation.record(QStringLiteral("DeviceCategories"), categoryId);
        QVERIFY(category && category->xml.contains(QLatin1String("Name=\"Probes\"")));
    }
}

QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestMainWindowLeaving)

#include "test_mainwindow_leaving.moc"
