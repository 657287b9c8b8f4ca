/*
 * Drives the dialog that edits a table of integration elements through its real widgets and
 * compares the table model afterwards. A fixture fills a 30MHz pull table, builds the dialog over
 * that same table and finds the buttons and the view by object name. Tests that click into the
 * view first show the dialog and wait until it is exposed, because the click position comes from
 * the laid-out rows. Scripted prompts answer the cancel question, so no message box waits for a
 * user. Two further tests save pictures of the dialog and of the notifications table.
 */
#include "integration30mhzpull.h"
#include "integrationelementsdialog.h"
#include "notifications.h"
#include "xmltext.h"
#include "prompt.h"

#include <QDir>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

// Joins the file name to the folder from the environment variable, or to the temp folder when the
// variable is unset. The result of mkpath is dropped, so a folder that can't be made shows up as a
// failed save in the test.
QString outputPath(QString const &name)
{
    const QString folder = qEnvironmentVariable("QUORVANE_TEST_OUTPUT", QDir::tempPath());
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

} // namespace

class TestIntegrationElementsDialog : public QObject
{
    Q_OBJECT

private slots:
    void form();
    void emptyTable();
    void addWithoutCurrentAppends();
    void addDuplicatesSelectedRow();
    void removeKeepsAPlace();
    void moveButtons();
    void cancelAndEscape();
    void render();
    void renderNotificationsTable();

private:
    struct Fixture
    {
        // Declared before the dialog because members are destroyed in reverse order: the dialog,
        // which was given this table's address, goes first.
        Integration30MHzPullElements table;
        std::unique_ptr<IntegrationElementsDialog> dialog;
        // Borrowed from the dialog, which keeps ownership. A name that isn't found leaves a null
        // pointer here, which form() checks for.
        QTableView *view = nullptr;
        QToolButton *add = nullptr, *remove = nullptr, *up = nullptr, *down = nullptr;

        // Row i gets the text "check i" and channel 100 + i, so Fixture(3) holds check 0 to check
        // 2 with channels 100 to 102. The texts let a test tell which row was copied, moved or
        // removed.
        explicit Fixture(int rows)
        {
            for (int i = 0; i < rows; ++i) {
                Integration30MHzPullElement row;
                row.SourceCheckId = QString("check %1").arg(i);
                row.TargetDeviceChannelId = 100 + i;
                table.add(row);
            }
            dialog = std::make_unique<IntegrationElementsDialog>(nullptr, &table, nullptr);
            view = dialog->findChild<QTableView *>("m_elementsTableView");
            add = dialog->findChild<QToolButton *>("m_addToolButton");
            remove = dialog->findChild<QToolButton *>("m_removeToolButton");
            up = dialog->findChild<QToolButton *>("m_moveUpToolButton");
            down = dialog->findChild<QToolButton *>("m_moveDownToolButton");
        }
        // Makes a row current with a real click, either selected or left unselected. Needs a shown
        // dialog, since visualRect supplies the point to click.
        void current(int row, bool selected)
        {
            view->selectionModel()->setCurrentIndex(table.index(row, 0), selected
                                                        ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                                        : QItemSelectionModel::Clear);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(table.index(row, 0)).center());
            // The click selects the row again, so the selection is dropped after it.
            // clearSelection() leaves the current index in place, which gives the state "current
            // but not selected".
            if (!selected)
                view->selectionModel()->clearSelection();
        }
    };
};

void TestIntegrationElementsDialog::form()
{
    Fixture f(0);
    QCOMPARE(f.dialog->windowTitle(), QString("Integration elements"));
    QCOMPARE(f.dialog->size(), QSize(749, 359));
    QVERIFY(f.view && f.add && f.remove && f.up && f.down);
    QCOMPARE(f.view->model(), &f.table);
    QCOMPARE(f.view->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(f.view->selectionMode(), QAbstractItemView::SingleSelection);
    auto *ok = f.dialog->findChild<QPushButton *>("m_okPushButton");
    auto *cancel = f.dialog->findChild<QPushButton *>("m_cancelPushButton");
    QVERIFY(ok && cancel);
    QCOMPARE(ok->text(), QString("Ok"));
    QCOMPARE(cancel->text(), QString("Cancel"));
    QVERIFY(!ok->autoDefault() && !cancel->autoDefault());
    QCOMPARE(f.add->text(), QString("..."));

    // The settings window given to the dialog goes into the table.
    Integration30MHzPullElements table;
    // An address to compare and nothing more: no SettingsDialog lives there, so this pointer must
    // not be dereferenced.
    auto *marker = reinterpret_cast<SettingsDialog *>(&table);
    IntegrationElementsDialog withStore(nullptr, &table, marker);
    QCOMPARE(table.settingsDialog, marker);
}

void TestIntegrationElementsDialog::emptyTable()
{
    Fixture f(0);
    QVERIFY(f.add->isEnabled());
    QVERIFY(!f.remove->isEnabled());
    QVERIFY(!f.up->isEnabled());
    QVERIFY(!f.down->isEnabled());
    f.add->click();
    QCOMPARE(f.table.rowCount(), 1);
    QCOMPARE(f.view->currentIndex().row(), 0);
    QVERIFY(f.remove->isEnabled());
    QVERIFY(!f.up->isEnabled());
    QVERIFY(!f.down->isEnabled());
}

// With no current row the new one goes to the end with default values, at index 3 here, while the
// current index lands on row 0 and not on the new row.
void TestIntegrationElementsDialog::addWithoutCurrentAppends()
{
    Fixture f(3);
    QVERIFY(!f.view->currentIndex().isValid());
    f.add->click();
    QCOMPARE(f.table.rowCount(), 4);
    QCOMPARE(f.table.element(3)->SourceCheckId, QString());
    QCOMPARE(f.view->currentIndex().row(), 0);
}

void TestIntegrationElementsDialog::addDuplicatesSelectedRow()
{
    Fixture f(3);
    f.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
    f.current(1, true);
    QVERIFY(f.view->selectionModel()->isSelected(f.view->currentIndex()));
    // The copy goes directly below its source: check 0, check 1, check 1, check 2. The copy at
    // index 2 becomes current.
    f.add->click();
    QCOMPARE(f.table.rowCount(), 4);
    QCOMPARE(f.table.element(2)->SourceCheckId, QString("check 1"));
    QCOMPARE(f.view->currentIndex().row(), 2);

    // Current but not selected: a copy of the last row goes to the end.
    f.current(0, false);
    QVERIFY(f.view->currentIndex().isValid());
    QVERIFY(!f.view->selectionModel()->isSelected(f.view->currentIndex()));
    f.add->click();
    QCOMPARE(f.table.rowCount(), 5);
    QCOMPARE(f.table.element(4)->SourceCheckId, QString("check 2"));
    QCOMPARE(f.view->currentIndex().row(), 4);
}

void TestIntegrationElementsDialog::removeKeepsAPlace()
{
    Fixture f(3);
    f.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
    // Removing the last row moves the current index up to 1. Removing row 0 afterwards leaves it
    // at 0, where check 1 has moved up.
    f.current(2, true);
    f.remove->click();
    QCOMPARE(f.table.rowCount(), 2);
    QCOMPARE(f.view->currentIndex().row(), 1);
    f.current(0, true);
    f.remove->click();
    QCOMPARE(f.view->currentIndex().row(), 0);
    QCOMPARE(f.table.element(0)->SourceCheckId, QString("check 1"));
    f.remove->click();
    QCOMPARE(f.table.rowCount(), 0);
    QVERIFY(!f.remove->isEnabled());
}

void TestIntegrationElementsDialog::moveButtons()
{
    Fixture f(3);
    f.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
    f.current(0, true);
    QVERIFY(!f.up->isEnabled());
    QVERIFY(f.down->isEnabled());
    // The current index follows the moved row. The order runs 0,1,2 then 1,0,2 then 1,2,0, and the
    // move up brings back 1,0,2.
    f.down->click();
    QCOMPARE(f.table.element(1)->SourceCheckId, QString("check 0"));
    QCOMPARE(f.view->currentIndex().row(), 1);
    f.down->click();
    QCOMPARE(f.view->currentIndex().row(), 2);
    QVERIFY(!f.down->isEnabled());
    QVERIFY(f.up->isEnabled());
    f.up->click();
    QCOMPARE(f.table.element(1)->SourceCheckId, QString("check 0"));
    QCOMPARE(f.table.element(2)->SourceCheckId, QString("check 2"));
    QCOMPARE(f.view->currentIndex().row(), 1);
}

void TestIntegrationElementsDialog::cancelAndEscape()
{
    {
        Fixture f(1);
        Prompt::Script script;
        f.dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
        f.dialog->findChild<QPushButton *>("m_cancelPushButton")->click();
        QVERIFY(script.shown().isEmpty());
        QCOMPARE(f.dialog->result(), int(QDialog::Rejected));
        QVERIFY(!f.dialog->isVisible());
    }
    {
        Fixture f(1);
        Prompt::Script script;
        // Set before the key press, because the question is asked and answered while keyClick() is
        // still running.
        script.answer(QMessageBox::No);
        f.dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
        // Written straight into the row, without setData() and its signal, so the dialog has to
        // notice the edit from the contents of the table.
        f.table.element(0)->SourceCheckId = "edited";
        QTest::keyClick(f.dialog.get(), Qt::Key_Escape);
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown().at(0).kind, Prompt::Kind::Question);
        QCOMPARE(script.shown().at(0).title, QString("Cancel editing"));
        // Compared letter by letter, so the wording here and in the dialog can only change
        // together.
        QCOMPARE(script.shown().at(0).text,
                 QString("Cancel editing?\n\nThis will discart any changes made to the integration elements."));
        QCOMPARE(script.shown().at(0).defaultButton, QMessageBox::No);
        QVERIFY(f.dialog->isVisible());
        QCOMPARE(f.table.element(0)->SourceCheckId, QString("edited"));

        script.answer(QMessageBox::Yes);
        f.dialog->close();
        QCOMPARE(script.shown().size(), 2);
        QVERIFY(!f.dialog->isVisible());
        QCOMPARE(f.dialog->result(), int(QDialog::Rejected));
    }
    {
        Fixture f(1);
        f.dialog->show();
        f.dialog->findChild<QPushButton *>("m_okPushButton")->click();
        QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
    }
}

void TestIntegrationElementsDialog::render()
{
    Fixture f(3);
    f.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
    f.current(1, true);
    const QString path = outputPath("integrationelementsdialog.png");
    // The picture is for viewing by eye; the test itself only asks that a file was written and
    // isn't empty.
    QVERIFY(f.dialog->grab().save(path));
    QVERIFY(QFileInfo(path).size() > 0);
}

// The notifications table as the notifications page shows it.
void TestIntegrationElementsDialog::renderNotificationsTable()
{
    Notifications table(nullptr);
    QVERIFY(parseText(table, "<Notifications>"
                             "<Notification Id=\"3\" UserId=\"0\" Status=\"enabled\" SourceType=\"0\" TriggerType=\"0\" "
                             "ByMail=\"1\" ByDailyMail=\"1\"/>"
                             "<Notification Id=\"12\" UserId=\"4\" Status=\"suspended\" SourceType=\"4\" "
                             "TriggerType=\"0\" ByMail=\"0\" ByDailyMail=\"1\"/>"
                             "<Notification Id=\"7\" UserId=\"4\" Status=\"disabled\" ByMail=\"1\"/>"
                             "</Notifications>"));
    NotificationsSortFilterProxyModel proxy(&table);
    proxy.setSourceModel(&table);
    QTableView view;
    view.setModel(&proxy);
    view.setSortingEnabled(true);
    // The ids arrive as 3, 12, 7. Sorted as numbers they give 3, 7, 12, whereas sorting as text
    // would put 12 first, so the checks on the first two rows tell the two apart.
    view.sortByColumn(0, Qt::AscendingOrder);
    view.resizeColumnsToContents();
    view.resize(640, 160);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(proxy.data(proxy.index(0, 0)).toInt(), 3);
    QCOMPARE(proxy.data(proxy.index(1, 0)).toInt(), 7);
    QVERIFY(view.grab().save(outputPath("notificationstable.png")));
}

// Creates a full QApplication, which the widgets in these tests need.
QTEST_MAIN(TestIntegrationElementsDialog)
#include "test_integrationelementsdialog.moc"
