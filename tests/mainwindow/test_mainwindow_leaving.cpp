#include "dashboarditem.h"
#include "dashboarditems.h"
#include "demowindow.h"
#include "devicecategory.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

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

// Lets the window's boxes run for real (with their own event loop, as
// exec() does) and, from a timer, presses the named buttons of the box of
// unsaved changes in turn, as a user would. Other boxes get their default
// answer without being shown.
struct BoxDriver
{
    QStringList presses;
    QStringList texts;
    QStringList titles;
    QTimer timer;

    explicit BoxDriver(QStringList buttons) : presses(std::move(buttons))
    {
        Prompt::setAnswerer([](Prompt::Shown const &shown) {
            if (shown.dialog)
                return shown.dialog->exec();
            return int(shown.defaultButton != QMessageBox::NoButton ? shown.defaultButton : QMessageBox::Ok);
        });
        timer.setInterval(50);
        QObject::connect(&timer, &QTimer::timeout, &timer, [this] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(widget);
                if (!box || !box->isVisible() || box->objectName() != QLatin1String("m_unsavedChangesMessageBox"))
                    continue;
                texts << box->text();
                titles << box->windowTitle();
                QString const press = presses.value(texts.size() - 1);
                for (QAbstractButton *button : box->buttons()) {
                    if (button->text() == press) {
                        button->click();
                        return;
                    }
                }
                // Not asked for: the box goes, the test fails on the count.
                box->done(-1);
                return;
            }
        });
        timer.start();
    }
    ~BoxDriver() { Prompt::setAnswerer({}); }
};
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

QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestMainWindowLeaving)

#include "test_mainwindow_leaving.moc"
