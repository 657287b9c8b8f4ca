#include "demowindow.h"

#include "setup.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTableView>
#include <QToolButton>

// The administrator edits himself on the users page of the demo
// organisation, over real sockets: his name, his own rights. Once the service
// has answered, the window goes by what it holds: labels, account switch,
// page buttons and the configure button.
class TestMainWindowOwnEdits : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void renameThenSwitchBack();
    void refusedRightsArePutBack();
    void removedPermissionTakesItsPage();
    void configureFollowsTheSetupRight();

private:
    MainWindowTestAccess &a() { return *m_demo->access; }
    FakeService &service() { return m_demo->service; }
    SettingsDialog *store() { return a().store(); }
    template<class T>
    T *child(char const *name)
    {
        return store() ? store()->findChild<T *>(QLatin1String(name)) : nullptr;
    }
    // The user shown on the users page, as a click on his entry does.
    bool showUser(QString const &username);
    // The shown user's permission row of a type, in the table's own model.
    QModelIndex permissionRow(QString const &type, int column = 0);
    // A check box of the table clicked to the state given.
    bool setRight(QString const &type, int column, bool on);
    bool rightShown(QString const &type, int column);
    bool writeBackDone() { return store() && !store()->writeBackUnderWay(); }
    int permissionPuts() const
    {
        int puts = 0;
        for (FakeRequest const &request : m_demo->service.requestsTo(QStringLiteral("^Permissions$")))
            puts += request.method == "PUT";
        return puts;
    }
    std::unique_ptr<DemoWindow> m_demo;
};

namespace {
constexpr int replyWaitMs = 10000;
enum Column { Read = 2, Write = 3, Add = 4, Remove = 5 };
}

void TestMainWindowOwnEdits::init()
{
    QSettings().clear();
    m_demo = std::make_unique<DemoWindow>();
    QVERIFY(m_demo->start());
}

void TestMainWindowOwnEdits::cleanup()
{
    m_demo.reset();
}

bool TestMainWindowOwnEdits::showUser(QString const &username)
{
    child<QToolButton>("m_usersToolButton")->click();
    auto *list = child<QListWidget>("m_usersListWidget");
    QList<QListWidgetItem *> const found = list->findItems(username, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    list->setCurrentItem(found.first());
    return QTest::qWaitFor([&] { return store()->usersCurrent && store()->usersCurrent->Username == username; },
                           replyWaitMs);
}

QModelIndex TestMainWindowOwnEdits::permissionRow(QString const &type, int column)
{
    QAbstractItemModel *model = child<QTableView>("m_usersPermissionsTableView")->model();
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 0).data().toString() == type)
            return model->index(row, column);
    return QModelIndex();
}

bool TestMainWindowOwnEdits::setRight(QString const &type, int column, bool on)
{
    QModelIndex const index = permissionRow(type, column);
    return index.isValid()
        && child<QTableView>("m_usersPermissionsTableView")->model()->setData(index, on ? Qt::Checked : Qt::Unchecked,
                                                                            Qt::CheckStateRole);
}

bool TestMainWindowOwnEdits::rightShown(QString const &type, int column)
{
    return permissionRow(type, column).data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

// "demo" becomes "demo2": the chooser, the status bar and the switch back to
// the growers go by the new name, and the growers' rights come with it.
void TestMainWindowOwnEdits::renameThenSwitchBack()
{
    // The service takes the new name for the log-in from now on.
    FakeUser renamed = service().users.first();
    renamed.username = QStringLiteral("demo2");
    renamed.accounts.clear();
    service().users.append(renamed);

    QVERIFY(showUser(QStringLiteral("demo")));
    auto *name = child<QLineEdit>("m_usersUsernameLineEdit");
    name->end(false);
    QTest::keyClicks(name, QStringLiteral("2"));
    QTRY_COMPARE_WITH_TIMEOUT(a().authentication().username, QStringLiteral("demo2"), replyWaitMs);

    QComboBox *accounts = a().ui().m_authenticationAccountComboBox;
    QCOMPARE(accounts->currentText(), QStringLiteral("Demo Growers (demo2)"));
    QStringList items;
    for (int i = 0; i < accounts->count(); ++i)
        items << accounts->itemText(i);
    QCOMPARE(items, (QStringList{QStringLiteral("Demo Growers (demo2)"), QStringLiteral("Demo Research Station (demo)")}));
    QCOMPARE(a().logInState(), QStringLiteral("Logged in as Demo Growers (demo2)"));
    QVERIFY(a().lastSelectedSetups().contains(QStringLiteral("Demo Growers (demo2)")));
    QVERIFY(!a().lastSelectedSetups().contains(QStringLiteral("Demo Growers (demo)")));

    accounts->setCurrentText(QStringLiteral("Demo Research Station (demo)"));
    a().switchAccount();
    QTRY_VERIFY_WITH_TIMEOUT(a().currentSetupId() == DemoOrganisation::researchSetupId, 20000);
    QCOMPARE(a().authentication().username, QStringLiteral("demo"));

    accounts->setCurrentText(QStringLiteral("Demo Growers (demo2)"));
    QCOMPARE(accounts->currentText(), QStringLiteral("Demo Growers (demo2)"));
    service().clearRequests();
    a().switchAccount();
    QTRY_VERIFY_WITH_TIMEOUT(a().currentSetupId() != -1 && a().currentSetupId() != DemoOrganisation::researchSetupId,
                             20000);
    QCOMPARE(a().authentication().username, QStringLiteral("demo2"));
    QVERIFY(a().ui().m_setupsComboBox->count() == 2);
    QVERIFY(!child<QToolButton>("m_deviceCategoriesToolButton")->isHidden());
    QVERIFY(!a().ui().m_setupConfigureToolButton->isHidden());
    QString user;
    QString password;
    int growers = 0;
    for (FakeRequest const &request : service().requests()) {
        if (request.shortName != QLatin1String("demo"))
            continue;
        ++growers;
        QVERIFY(request.basicCredentials(&user, &password));
        QCOMPARE(user, QStringLiteral("demo2"));
    }
    QVERIFY(growers > 0);
}

// All four of his own "DeviceCategories" rights cleared, the PUT refused with
// 403: one box, and the table, the rights and the page button are back as
// the service holds them; the refused edit is not sent again.
void TestMainWindowOwnEdits::refusedRightsArePutBack()
{
    service().on("PUT", QStringLiteral("Permissions"), [](FakeRequest const &r, QRegularExpressionMatch const &) {
        return FakeService::error(403, QStringLiteral("You may not change this permission."), r.path);
    });
    QVERIFY(showUser(QStringLiteral("demo")));
    auto *categories = child<QToolButton>("m_deviceCategoriesToolButton");
    QVERIFY(!categories->isHidden());
    for (int column : {Add, Remove, Write, Read})
        QVERIFY(setRight(QStringLiteral("DeviceCategories"), column, false));
    QVERIFY(!rightShown(QStringLiteral("DeviceCategories"), Read));
    QVERIFY(categories->isHidden());

    QTRY_COMPARE_WITH_TIMEOUT(permissionPuts(), 1, replyWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(writeBackDone(), replyWaitMs);
    int boxes = 0;
    for (Prompt::Shown const &shown : m_demo->script.shown())
        boxes += shown.kind == Prompt::Kind::Critical;
    QCOMPARE(boxes, 1);
    for (int column : {Read, Write, Add, Remove})
        QVERIFY2(rightShown(QStringLiteral("DeviceCategories"), column), qPrintable(QString::number(column)));
    Permissions &rights = store()->permissions;
    QVERIFY(rights.hasReadAccess(QStringLiteral("DeviceCategories")));
    QVERIFY(rights.hasWriteAccess(QStringLiteral("DeviceCategories")));
    QVERIFY(rights.hasAddAccessForAll(QStringLiteral("DeviceCategories")));
    QVERIFY(rights.hasRemoveAccessForAll(QStringLiteral("DeviceCategories")));
    QVERIFY(!categories->isHidden());
    QTest::qWait(2500);
    QCOMPARE(permissionPuts(), 1);
}

// His only "DeviceCategories" permission removed (Remove, Yes): once the
// service has deleted it, the page button goes.
void TestMainWindowOwnEdits::removedPermissionTakesItsPage()
{
    QVERIFY(showUser(QStringLiteral("demo")));
    auto *categories = child<QToolButton>("m_deviceCategoriesToolButton");
    QVERIFY(!categories->isHidden());
    auto *table = child<QTableView>("m_usersPermissionsTableView");
    QModelIndex const row = permissionRow(QStringLiteral("DeviceCategories"));
    QVERIFY(row.isValid());
    table->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    int const before = store()->permissions.items.size();
    m_demo->script.answer(QMessageBox::Yes);
    child<QToolButton>("m_usersPermissionsRemoveToolButton")->click();
    QTRY_COMPARE_WITH_TIMEOUT(store()->permissions.items.size(), before - 1, replyWaitMs);
    QVERIFY(!permissionRow(QStringLiteral("DeviceCategories")).isValid());
    QVERIFY(!store()->permissions.hasReadAccess(QStringLiteral("DeviceCategories")));
    QVERIFY(categories->isHidden());
    // The other pages keep their buttons.
    QVERIFY(!child<QToolButton>("m_deviceTypesToolButton")->isHidden());
}

// W, + and - of his own "Setup" permission cleared and written back: the
// configure button goes; W ticked again brings it back.
void TestMainWindowOwnEdits::configureFollowsTheSetupRight()
{
    QToolButton *configure = a().ui().m_setupConfigureToolButton;
    QVERIFY(!configure->isHidden());
    QVERIFY(showUser(QStringLiteral("demo")));
    for (int column : {Write, Add, Remove})
        QVERIFY(setRight(QStringLiteral("Setup"), column, false));
    QTRY_VERIFY_WITH_TIMEOUT(writeBackDone() && store()->permissionsPendingUpdates.isEmpty(), replyWaitMs);
    QVERIFY(rightShown(QStringLiteral("Setup"), Read));
    QVERIFY(configure->isHidden());
    int const dialogs = m_demo->script.shown().size();
    configure->click();
    QCOMPARE(m_demo->script.shown().size(), dialogs);

    QVERIFY(setRight(QStringLiteral("Setup"), Write, true));
    QVERIFY(!configure->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(writeBackDone() && store()->permissionsPendingUpdates.isEmpty(), replyWaitMs);
    QVERIFY(!configure->isHidden());
}

QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestMainWindowOwnEdits)
#include "test_mainwindow_ownedits.moc"
