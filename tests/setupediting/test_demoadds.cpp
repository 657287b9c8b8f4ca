/*
 * Drives a demo window through adding and then removing one record of each listed kind, and checks
 * the service's records, the page's list and the boxes shown. rows() builds the kinds as closures,
 * addAndRemove_data() hands out indexes into that list, and addAndRemove() opens the place a row
 * works in before run() does the add, the checks and the removal. init() makes a new demo window
 * for each data row, and the closures reach it through m_demo and its prompt script. Rows of the
 * configuration dialog run while that dialog is open, because m_configure is set only then.
 */
#include "../mainwindow/demowindow.h"
#include "setupeditingfixture.h"

#include "dashboard.h"
#include "navbaritem.h"
#include "settingspage.h"
#include "setupconfiguredialog.h"

#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkReply>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>

// Every kind of record a page or dialog adds, added and removed again on the
// demo organisation as a user does it: the service holds exactly one new
// record and the page lists it; after the removal both are gone, and no
// error box came up.
class TestDemoAdds : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void addAndRemove_data();
    void addAndRemove();

public:
    // How a row presses Add, finds the record in its page and removes it.
    struct Row
    {
        QString resource;  // the service's list
        // Decides how addAndRemove() brings the row's page up: Settings shows the store's dialog
        // and clicks `page`, Main uses the main window as it is, and Configure runs the row inside
        // the answer to the configuration dialog. `page` stays null for the last two.
        enum Place { Settings, Main, Configure } place = Settings;
        char const *page = nullptr;  // the settings page's button
        // May be left empty. It runs before run() takes its snapshot of the ids, so whatever it
        // selects or loads is not counted as the added record.
        std::function<void()> prepare;
        std::function<void()> add;
        // Polled by run() until it gives true after the add and false after the removal, so it has
        // to cope with an id that is not there and must not change anything itself.
        std::function<bool(int)> listed;
        std::function<void(int)> remove;
    };

private:
    QSet<int> ids(QString const &resource) const;
    QList<Row> rows();
    // The add, the checks and the removal of one row, in the state the row
    // was prepared in.
    void run(Row const &row);

    // Gives null when no child of that type has the name, and the callers use the result
    // unchecked. A renamed widget therefore shows up as a crash in the row that uses it.
    template<class T>
    T *child(QObject *parent, char const *name) const
    {
        return parent->findChild<T *>(QLatin1String(name));
    }
    static bool inList(QListWidget *list, int id);
    static void selectInList(QListWidget *list, int id);
    void showUser(QString const &username);
    NavBarItem *dashboardItem(QString const &name);

    std::unique_ptr<DemoWindow> m_demo;
    // Not owned. It is set when the configuration dialog opens, which is after rows() has built
    // the closures, so they read it when they are called and not when they are made.
    SetupConfigureDialog *m_configure = nullptr;
};

namespace {
// Waits long enough for a reply and the client's handling of it.
constexpr int replyWaitMs = 10000;
}

void TestDemoAdds::init()
{
    m_demo = std::make_unique<DemoWindow>();
    QVERIFY(m_demo->start());
    // The window's replies must be gone before a row starts: a load still running could change the
    // lists that run() compares before and after the add.
    QVERIFY(QTest::qWaitFor([this] { return m_demo->window->findChildren<QNetworkReply *>().isEmpty(); }, 20000));
}

void TestDemoAdds::cleanup()
{
    // The dialog it pointed to belongs to a run that is over, so the pointer is dropped together
    // with the demo window.
    m_configure = nullptr;
    m_demo.reset();
}

QSet<int> TestDemoAdds::ids(QString const &resource) const
{
    // A set, so that run() gets the new records by subtraction: {1, 2, 7} after the add minus {1,
    // 2} before it leaves {7}.
    QSet<int> result;
    for (FakeOrganisation::Record const &r : m_demo->service.organisation.records(resource))
        result.insert(r.id);
    return result;
}

bool TestDemoAdds::inList(QListWidget *list, int id)
{
    for (int i = 0; i < list->count(); ++i)
        if (SettingsPage::id(list->item(i)) == id)
            return true;
    return false;
}

void TestDemoAdds::selectInList(QListWidget *list, int id)
{
    for (int i = 0; i < list->count(); ++i) {
        if (SettingsPage::id(list->item(i)) == id) {
            list->setCurrentItem(list->item(i));
            // setCurrentItem() does not emit itemClicked, so the signal is sent by hand to reach
            // the slots that a real click would reach.
            emit list->itemClicked(list->item(i));
        }
    }
}

void TestDemoAdds::showUser(QString const &username)
{
    SettingsDialog *store = m_demo->access->store();
    auto *list = child<QListWidget>(store, "m_usersListWidget");
    QList<QListWidgetItem *> const found = list->findItems(username, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(username));
    list->setCurrentItem(found.first());
    emit list->itemClicked(found.first());
    // click() on a disabled button does nothing, so the row goes on only once the users page has
    // its Add button enabled, for at most replyWaitMs.
    QVERIFY(QTest::qWaitFor([&] { return child<QToolButton>(store, "m_usersAddToolButton")->isEnabled(); }, replyWaitMs));
}

NavBarItem *TestDemoAdds::dashboardItem(QString const &name)
{
    // Matches the label's text exactly and takes the first hit, so a name used with it has to be
    // unique among the dashboards. Gives null when there is none.
    for (NavBarItem *item : m_demo->access->dashboardTreeItems().items())
        if (item->m_textLabel->text() == name)
            return item;
    return nullptr;
}

// The order of this list has to match the names in addAndRemove_data(): the data row passes
// nothing but the index, so a row inserted in just one of the two places runs under another row's
// name.
QList<TestDemoAdds::Row> TestDemoAdds::rows()
{
    SettingsDialog *store = m_demo->access->store();
    Prompt::Script &script = m_demo->script;
    auto button = [this, store](char const *name) { return child<QToolButton>(store, name); };
    auto list = [this, store](char const *name) { return child<QListWidget>(store, name); };
    // A page of one list: its Add (answering the dialog it may ask first
    // with what it offers), its list and its Remove, asked Yes.
    auto listPage = [&](QString const &resource, char const *page, char const *add, char const *listName, char const *remove,
                        bool asksFirst = false) {
        Row row;
        row.resource = resource;
        row.page = page;
        // The closures outlive this function, so the helpers and names are copied into them. The
        // script is captured by reference because it lives in m_demo, and the answer has to be set
        // before the click, since the dialog runs inside click().
        row.add = [=, &script] {
            if (asksFirst)
                script.answer(QDialog::Accepted);
            button(add)->click();
        };
        row.listed = [=](int id) { return inList(list(listName), id); };
        row.remove = [=, &script](int id) {
            selectInList(list(listName), id);
            script.answer(QMessageBox::Yes);
            button(remove)->click();
        };
        return row;
    };

    QList<Row> rows;
    Row users = listPage(QStringLiteral("Users"), "m_usersToolButton", "m_usersAddToolButton", "m_usersListWidget",
                         "m_usersRemoveToolButton");
    users.prepare = [this] { showUser(DemoOrganisation::defaultLogIn().username); };
    // Removing needs the user shown, as a click does.
    users.remove = [=, &script](int id) {
        selectInList(list("m_usersListWidget"), id);
        // The Remove button works on the current user, so the test waits until the clicked user
        // has become usersCurrent. Pressed earlier, it would act on the user shown before.
        QVERIFY(QTest::qWaitFor([&] { return store->usersCurrent && store->usersCurrent->Id == id; }, replyWaitMs));
        script.answer(QMessageBox::Yes);
        button("m_usersRemoveToolButton")->click();
    };
    rows << users;

    Row permissions;
    permissions.resource = QStringLiteral("Permissions");
    permissions.page = "m_usersToolButton";
    permissions.prepare = [this] { showUser(QStringLiteral("grower")); };
    permissions.add = [=] { button("m_usersPermissionsAddToolButton")->click(); };
    // The table shows a sorted and filtered view, so a row of the view has to be mapped to its
    // source row before the store's permission can be looked up. Gives an invalid index when no
    // row has the id, which `listed` reads as not listed.
    auto permissionRow = [this, store](int id) {
        auto *table = child<QTableView>(store, "m_usersPermissionsTableView");
        for (int r = 0; r < table->model()->rowCount(); ++r) {
            QModelIndex const index = table->model()->index(r, 0);
            Permission *p = store->permissions.permission(store->permissionsModelSortFilterProxy.mapToSource(index).row());
            if (p && p->Id == id)
                return index;
        }
        return QModelIndex();
    };
    permissions.listed = [=](int id) { return permissionRow(id).isValid(); };
    permissions.remove = [=, &script](int id) {
        auto *table = child<QTableView>(store, "m_usersPermissionsTableView");
        table->selectionModel()->setCurrentIndex(permissionRow(id), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        script.answer(QMessageBox::Yes);
        button("m_usersPermissionsRemoveToolButton")->click();
    };
    rows << permissions;

    Row notifications;
    notifications.resource = QStringLiteral("Notifications");
    notifications.page = "m_notificationsToolButton";
    notifications.add = [=] { button("m_notificationsAddToolButton")->click(); };
    // Column 0 carries the record's id as a number, so no mapping back to the store is needed
    // here.
    auto notificationRow = [this, store](int id) {
        auto *table = child<QTableView>(store, "m_notificationsTableView");
        for (int r = 0; r < table->model()->rowCount(); ++r)
            if (table->model()->index(r, 0).data().toInt() == id)
                return table->model()->index(r, 0);
        return QModelIndex();
    };
    notifications.listed = [=](int id) { return notificationRow(id).isValid(); };
    notifications.remove = [=, &script](int id) {
        auto *table = child<QTableView>(store, "m_notificationsTableView");
        // The row is chosen with a real mouse click into its cell in column 3. visualRect() gives
        // viewport coordinates, which is why the click goes to the viewport and not to the table.
        QRect const cell = table->visualRect(table->model()->index(notificationRow(id).row(), 3));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(QTest::qWaitFor([&] { return store->notificationsCurrent && store->notificationsCurrent->Id == id; }, replyWaitMs));
        script.answer(QMessageBox::Yes);
        button("m_notificationsRemoveToolButton")->click();
    };
    rows << notifications;

    rows << listPage(QStringLiteral("DeviceCategories"), "m_deviceCategoriesToolButton", "m_deviceCategoriesAddToolButton",
                     "m_deviceCategoriesListWidget", "m_deviceCategoriesRemoveToolButton");
    rows << listPage(QStringLiteral("DeviceTypes"), "m_deviceTypesToolButton", "m_deviceTypesAddToolButton",
                     "m_deviceTypesListWidget", "m_deviceTypesRemoveToolButton");
    Row channels = listPage(QStringLiteral("Channels"), "m_deviceTypesToolButton", "m_deviceChannelsAddToolButton",
                            "m_deviceChannelsListWidget", "m_deviceChannelsRemoveToolButton");
    // Channels belong to a device type, so the first type is selected before the row adds one. The
    // count is checked first because item(0) would be null in an empty list.
    channels.prepare = [=] {
        QListWidget *types = list("m_deviceTypesListWidget");
        QVERIFY(types->count() > 0);
        types->setCurrentItem(types->item(0));
        emit types->itemClicked(types->item(0));
    };
    rows << channels;
    rows << listPage(QStringLiteral("PlantTypes"), "m_plantTypesToolButton", "m_plantTypesAddToolButton",
                     "m_plantTypesListWidget", "m_plantTypesRemoveToolButton");
    // The start date and time are asked first.
    rows << listPage(QStringLiteral("Setups"), "m_setupsToolButton", "m_setupsAddToolButton", "m_setupsListWidget",
                     "m_setupsRemoveToolButton", true);
    rows << listPage(QStringLiteral("ParticleDevices"), "m_particleToolButton", "m_particleAddToolButton",
                     "m_particleDevicesListWidget", "m_particleRemoveToolButton");
    rows << listPage(QStringLiteral("DataMappings"), "m_dataMappingToolButton", "m_dataMappingAddToolButton",
                     "m_dataMappingListWidget", "m_dataMappingRemoveToolButton");
    // The kind is asked first.
    rows << listPage(QStringLiteral("Integrations"), "m_integrationsToolButton", "m_integrationsAddToolButton",
                     "m_integrationsListWidget", "m_integrationsRemoveToolButton", true);

    MainWindowTestAccess &a = *m_demo->access;
    Row dashboards;
    dashboards.resource = QStringLiteral("Dashboards");
    dashboards.place = Row::Main;
    dashboards.add = [&a, &script] {
        // The private item is selected before the add, so the new dashboard has a place to go.
        a.dashboardPrivateItem()->setSelected(true);
        script.answer(QDialog::Accepted, [](QDialog *dialog) {
            if (auto *input = qobject_cast<QInputDialog *>(dialog))
                input->setTextValue(QStringLiteral("Added board"));
        });
        a.dashboardAdd();
    };
    // Asks for both halves: the store knows the id, and the navigation shows an item with the name
    // typed in the add dialog. That name is also how `remove` finds the item again.
    dashboards.listed = [this, store](int id) {
        return store->dashboards.dashboardWithId(id) && dashboardItem(QStringLiteral("Added board"));
    };
    dashboards.remove = [this, &a, &script](int id) {
        NavBarItem *item = dashboardItem(QStringLiteral("Added board"));
        QVERIFY(item);
        item->setSelected(true);
        QVERIFY(a.currentDashboard() && a.currentDashboard()->Id == id);
        script.answer(QMessageBox::Yes);
        a.dashboardRemove();
    };
    rows << dashboards;

    Row tiles;
    tiles.resource = QStringLiteral("DashboardItems");
    tiles.place = Row::Main;
    // Tiles are added to the dashboard that is current, so dashboard 501 is selected through its
    // navigation item and then compared by pointer with the current one.
    tiles.prepare = [this, store, &a] {
        Dashboard *dashboard = store->dashboards.dashboardWithId(501);
        QVERIFY(dashboard);
        NavBarItem *item = dashboardItem(dashboard->Name);
        QVERIFY(item);
        item->setSelected(true);
        QCOMPARE(a.currentDashboard(), dashboard);
    };
    tiles.add = [&a] { a.ui().m_dashboardAddItemToolButton->click(); };
    tiles.listed = [store, &a](int id) {
        DashboardItem *tile = store->dashboardItems.dashboardItemWithId(id);
        return tile && a.currentDashboard() && a.currentDashboard()->items().contains(tile);
    };
    tiles.remove = [store, &a, &script](int id) {
        store->dashboardItems.dashboardItemWithId(id)->select();
        script.answer(QMessageBox::Yes);
        a.ui().m_dashboardRemoveItemToolButton->click();
    };
    rows << tiles;

    // The configuration dialog's tree: a branch's Add runs its add dialog,
    // whose Add is pressed once with what it offers first.
    auto tree = [this] { return child<QTreeWidget>(m_configure, "m_treeWidget"); };
    // Builds a row for one branch of the tree. `branch` and `itemOf` are functions and not items,
    // because the dialog does not exist yet when the row is built. `fill` may be empty when the
    // add dialog's first offers are enough.
    auto treeRow = [&, tree](QString const &resource, std::function<QTreeWidgetItem *()> branch,
                             std::function<void(QDialog *)> fill, std::function<QTreeWidgetItem *(int)> itemOf) {
        Row row;
        row.resource = resource;
        row.place = Row::Configure;
        row.add = [=, &script] {
            tree()->setCurrentItem(branch());
            // The callback runs while the add dialog is open: it fills the dialog, presses Add and
            // waits until the dialog is idle. Only after that is the dialog closed with Accepted,
            // so the chain of requests has ended by then.
            script.answer(QDialog::Accepted, [fill](QDialog *add) {
                if (fill)
                    fill(add);
                childNamed<QPushButton>(add, "m_addPushButton")->click();
                QVERIFY(QTest::qWaitFor([&] { return addDialogIdle(add); }, replyWaitMs));
            });
            child<QToolButton>(m_configure, "m_addToolButton")->click();
        };
        row.listed = [itemOf](int id) { return itemOf(id) != nullptr; };
        row.remove = [=, &script](int id) {
            tree()->setCurrentItem(itemOf(id));
            script.answer(QMessageBox::Yes);
            child<QToolButton>(m_configure, "m_removeToolButton")->click();
        };
        return row;
    };
    // The two lists run in parallel: item i shows record i. The loop stops at the shorter one and
    // skips null records, so lists of different length give null instead of an index out of range.
    auto itemIn = [](QList<QTreeWidgetItem *> const &items, auto const &records, int id) -> QTreeWidgetItem * {
        for (int i = 0; i < records.size() && i < items.size(); ++i)
            if (records.at(i) && records.at(i)->Id == id)
                return items.at(i);
        return nullptr;
    };
    rows << treeRow(
        QStringLiteral("SetupDevices"), [this] { return m_configure->m_devicesTreeWidgetItem; }, {},
        [this, itemIn](int id) { return itemIn(m_configure->m_setupDeviceItems, m_configure->m_itemSetupDevices, id); });
    rows << treeRow(
        QStringLiteral("SetupPlants"), [this] { return m_configure->m_plantsTreeWidgetItem; }, {},
        [this, itemIn](int id) { return itemIn(m_configure->m_setupPlantItems, m_configure->m_itemSetupPlants, id); });
    rows << treeRow(
        QStringLiteral("SetupModels"), [this] { return m_configure->m_modelsTreeWidgetItem; },
        [](QDialog *add) { childNamed<QLineEdit>(add, "m_nameLineEdit")->setText(QStringLiteral("Added model")); },
        [this, itemIn](int id) { return itemIn(m_configure->m_setupModelItems, m_configure->m_itemSetupModels, id); });

    // A derived channel after the one of the climate device.
    Row derived;
    derived.resource = QStringLiteral("DeviceTransformations");
    derived.place = Row::Configure;
    auto derivedTree = [this] { return child<QTreeWidget>(m_configure, "m_deviceTransformationsTreeWidget"); };
    // The item's type() holds the id of the derived channel, so it can be compared directly.
    auto derivedItem = [derivedTree](int id) -> QTreeWidgetItem * {
        for (int i = 0; i < derivedTree()->topLevelItemCount(); ++i)
            if (derivedTree()->topLevelItem(i)->type() == id)
                return derivedTree()->topLevelItem(i);
        return nullptr;
    };
    derived.prepare = [this, tree] {
        for (int i = 0; i < m_configure->m_itemSetupDevices.size(); ++i)
            if (m_configure->m_itemSetupDevices.at(i)->DeviceId == DemoOrganisation::climateDeviceId)
                tree()->setCurrentItem(m_configure->m_setupDeviceItems.at(i));
        QVERIFY(child<QToolButton>(m_configure, "m_deviceTransformationsAddToolButton")->isEnabled());
    };
    // The equation type is looked up by id in the store and then picked in the combo by its name,
    // so the row does not depend on the order of the combo's entries.
    derived.add = [this, store, &script] {
        DeviceTransformationType *equation = store->deviceTransformationTypes.deviceTransformationTypeWithId(3);
        QVERIFY(equation);
        QString const name = equation->Name;
        script.answer(QDialog::Accepted, [name](QDialog *picker) {
            auto *combo = picker->findChild<QComboBox *>(QStringLiteral("m_transformationComboBox"));
            combo->setCurrentIndex(combo->findText(name));
        });
        child<QToolButton>(m_configure, "m_deviceTransformationsAddToolButton")->click();
    };
    derived.listed = [derivedItem](int id) { return derivedItem(id) != nullptr; };
    derived.remove = [this, derivedTree, derivedItem, &script](int id) {
        derivedTree()->setCurrentItem(derivedItem(id));
        emit derivedTree()->itemClicked(derivedItem(id), 0);
        script.answer(QMessageBox::Yes);
        child<QToolButton>(m_configure, "m_deviceTransformationsRemoveToolButton")->click();
    };
    rows << derived;
    return rows;
}

void TestDemoAdds::addAndRemove_data()
{
    // The data function runs before init(), when there is no demo window to build the closures
    // from. So it passes an index, and the test builds the rows itself.
    QTest::addColumn<int>("row");
    char const *const names[] = {"users", "permissions", "notifications", "device categories", "device types", "channels",
                                 "plant types", "setups", "Particle devices", "data mappings", "integrations", "dashboards",
                                 "tiles", "setup devices", "plants", "models", "derived channels"};
    int row = 0;
    for (char const *name : names)
        QTest::newRow(name) << row++;
}

void TestDemoAdds::run(Row const &row)
{
    Prompt::Script &script = m_demo->script;
    int const shownBefore = script.shown().size();
    QSet<int> const before = ids(row.resource);
    row.add();
    // A failed QVERIFY inside a closure returns from that closure alone, so the failure has to be
    // asked for here before going on.
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(QTest::qWaitFor([&] { return !(ids(row.resource) - before).isEmpty(); }, replyWaitMs),
             qPrintable(QStringLiteral("no new record in %1").arg(row.resource)));
    // A later request (to the second server) may not add another.
    QTest::qWait(500);
    QSet<int> const added = ids(row.resource) - before;
    QCOMPARE(added.size(), 1);
    int const id = *added.begin();
    QVERIFY2(QTest::qWaitFor([&] { return row.listed(id); }, replyWaitMs), "the page does not list the new record");

    row.remove(id);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(QTest::qWaitFor([&] { return !ids(row.resource).contains(id); }, replyWaitMs),
             "the service still holds the record");
    QVERIFY2(QTest::qWaitFor([&] { return !row.listed(id); }, replyWaitMs), "the page still lists the record");
    QTest::qWait(300);
    QStringList boxes;
    // Starts at the count taken before the add, so boxes from the preparation do not count.
    // Questions answered on the way are passed over; a critical or warning box fails the row.
    for (int i = shownBefore; i < script.shown().size(); ++i) {
        Prompt::Shown const &shown = script.shown().at(i);
        if (shown.kind == Prompt::Kind::Critical || shown.kind == Prompt::Kind::Warning)
            boxes << shown.title + QStringLiteral(": ") + shown.text;
    }
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QStringLiteral("; "))));
}

void TestDemoAdds::addAndRemove()
{
    QFETCH(int, row);
    QList<Row> const all = rows();
    Row const &r = all.at(row);
    SettingsDialog *store = m_demo->access->store();
    if (r.place == Row::Settings) {
        store->show();
        child<QToolButton>(store, r.page)->click();
    }
    if (r.place != Row::Configure) {
        if (r.prepare)
            r.prepare();
        if (!QTest::currentTestFailed())
            run(r);
        return;
    }
    bool ran = false;
    // The dialog is modal and the click below returns after it has closed, so the whole row has to
    // run in this callback. That is also why capturing the locals by reference works.
    m_demo->script.answer(QDialog::Rejected, [&](QDialog *dialog) {
        m_configure = qobject_cast<SetupConfigureDialog *>(dialog);
        QVERIFY(m_configure);
        if (r.prepare)
            r.prepare();
        if (!QTest::currentTestFailed())
            run(r);
        ran = true;
    });
    m_demo->window->findChild<QToolButton *>(QStringLiteral("m_setupConfigureToolButton"))->click();
    // Stays false when the dialog never opened or was of another class, which would otherwise let
    // the row pass without having done anything.
    QVERIFY(ran);
}

QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestDemoAdds)
#include "test_demoadds.moc"
