/*
 * Exercises the dialog that edits a table of data mapping elements, driving its real buttons,
 * cells and delegates and then reading the table back. A Fixture holds the settings store, filled
 * from canned XML replies, and the table; a Dialog wraps the widget over both and must be
 * destroyed before them. The dialog works on the fixture's table directly, so the tests see a
 * change right after a click, without Ok. Row tests compare the element numbers as a fingerprint
 * of the order, together with the current cell and the enabled state of the buttons. The delegate
 * tests call the editor functions by hand, in the order create, fill, commit.
 */
#include "servicepagesfixture.h"

#include "datamappingelementscomboboxdelegate.h"
#include "datamappingelementsdialog.h"

#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

using namespace ServicePages;

namespace {
// Devices 12 and 13 of the type "Logger" (category "Gateways") with the
// channels 31, 32 and 33 in that order.
struct Fixture
{
    // Declared first because the store is obtained from it; members are destroyed in reverse
    // order, so it also outlives the store and the table.
    StoreFixture f;
    std::unique_ptr<SettingsDialog> store;
    DataMappingElements table;

    // Each pair is an element number and a channel Id, one table row per pair. Without an argument
    // the table starts empty.
    explicit Fixture(QList<QPair<int, int>> const &elementAndChannel = {})
    {
        store = f.store(false);
        QList<QByteArray> replies = rights("Setup", allRights());
        // The replies refer to each other by Id: both devices and all three channels point to type
        // 1, which points to category 2. The tests rely on these Ids and on the channel order, so
        // a change here shifts their expected values.
        replies += {reply("DeviceCategoriesGet", "<DeviceCategories><DeviceCategory Id=\"2\" Name=\"Gateways\">"
                                                 "</DeviceCategory></DeviceCategories>"),
                    reply("DeviceTypesGet", "<DeviceTypes><DeviceType Id=\"1\" Name=\"Logger\" DeviceCategoryId=\"2\">"
                                            "</DeviceType></DeviceTypes>"),
                    reply("ChannelsGet", "<Channels>"
                                         "<Channel Id=\"31\" ChannelId=\"1\" Name=\"c1\" DeviceTypeId=\"1\"></Channel>"
                                         "<Channel Id=\"32\" ChannelId=\"2\" Name=\"c2\" DeviceTypeId=\"1\"></Channel>"
                                         "<Channel Id=\"33\" ChannelId=\"3\" Name=\"c3\" DeviceTypeId=\"1\"></Channel>"
                                         "</Channels>"),
                    reply("DevicesGet", "<Devices><Device Id=\"12\" DeviceTypeId=\"1\"></Device>"
                                        "<Device Id=\"13\" DeviceTypeId=\"1\"></Device></Devices>"),
                    reply("SetupsGet", "<Setups><Setup Id=\"3\" Name=\"Greenhouse North\"></Setup></Setups>")};
        // A parse failure only warns, so the test runs on and fails later at a comparison; look
        // for this warning first when many tests fail together.
        if (!store->parseCombinedReplies(replies))
            qWarning("fixture replies did not parse");
        // Every row gets device 12, so a row differs from its neighbours only by the values in its
        // pair.
        for (auto const &row : elementAndChannel) {
            DataMappingElement element;
            element.Element = row.first;
            element.DeviceId = 12;
            element.ChannelId = row.second;
            table.add(element);
        }
    }
};

// Gives the tests short access to the widgets, which are found by object name. The dialog gets
// bare pointers to the table and the store, so declare the Fixture before the Dialog.
struct Dialog
{
    DataMappingElementsDialog dialog;
    explicit Dialog(Fixture &f) : dialog(nullptr, &f.table, f.store.get()) {}
    QTableView *view() { return dialog.findChild<QTableView *>(QStringLiteral("m_elementsTableView")); }
    QToolButton *button(const char *name) { return dialog.findChild<QToolButton *>(QLatin1String(name)); }
    // A click on a cell, as the user makes it.
    void clickCell(int row, int column)
    {
        const QModelIndex index = view()->model()->index(row, column);
        // Setting the current index does not emit clicked by itself, so the signal is emitted by
        // hand afterwards, when the current cell is already the new one.
        view()->setCurrentIndex(index);
        emit view()->clicked(index);
    }
    // Remove, Up, Down enabled?
    QList<bool> buttons()
    {
        return {button("m_removeToolButton")->isEnabled(), button("m_moveUpToolButton")->isEnabled(),
                button("m_moveDownToolButton")->isEnabled()};
    }
    QModelIndex current() { return view()->currentIndex(); }
};

// Collects one field over all rows in table order; the field is chosen by a member pointer, so one
// comparison checks both the row count and the order.
QList<int> column(DataMappingElements &table, int DataMappingElement::*field)
{
    QList<int> values;
    for (int row = 0; row < table.count(); ++row)
        values.append(table.dataMappingElement(row)->*field);
    return values;
}
}

class TestDataMappingElementsDialog : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row, and keeps standard paths away from the
    // user's real settings.
    void init() { QStandardPaths::setTestModeEnabled(true); }
    void form();
    void emptyTable();
    void addFollowsSelectedRow();
    void addWithUnselectedCurrentDuplicatesLast();
    void removeMovesCurrent_data();
    void removeMovesCurrent();
    void moves_data();
    void moves();
    void cancelAndEscape();
    void okAccepts();
    void deviceComboWithoutSetup();
    void channelComboOfDeviceType();
    void renderDialog();
};

void TestDataMappingElementsDialog::form()
{
    Fixture f({{1, 31}});
    Dialog d(f);
    QCOMPARE(d.dialog.windowTitle(), QStringLiteral("Data mapping elements"));
    QCOMPARE(d.view()->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(d.view()->selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(d.view()->horizontalHeader()->stretchLastSection());
    auto *ok = d.dialog.findChild<QPushButton *>(QStringLiteral("m_okPushButton"));
    auto *cancel = d.dialog.findChild<QPushButton *>(QStringLiteral("m_cancelPushButton"));
    QCOMPARE(ok->text(), QStringLiteral("Ok"));
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    // With autoDefault off, neither button becomes the default just by having focus or being first
    // in the dialog, so Enter does not press it that way.
    QVERIFY(!ok->autoDefault() && !cancel->autoDefault());
    // The three choice columns edit with the combo box.
    for (int c : {2, 3, 4})
        QVERIFY(qobject_cast<DataMappingElementsComboBoxDelegate *>(d.view()->itemDelegateForColumn(c)));
    QVERIFY(!qobject_cast<DataMappingElementsComboBoxDelegate *>(d.view()->itemDelegateForColumn(0)));
    // The fixture never hands its store to the table, so the two can only match if constructing
    // the dialog connects them.
    QCOMPARE(f.table.settingsDialog.store(), static_cast<void const *>(f.store.get()));
}

void TestDataMappingElementsDialog::emptyTable()
{
    Fixture f;
    Dialog d(f);
    QCOMPARE(d.buttons(), (QList<bool>{false, false, false}));
    QVERIFY(d.button("m_addToolButton")->isEnabled());
    // With no row to follow, the new one takes start values: part and element 1, setup -1, and the
    // first device and first channel of the store, 12 and 31.
    d.button("m_addToolButton")->click();
    QCOMPARE(f.table.count(), 1);
    DataMappingElement *row = f.table.dataMappingElement(0);
    QCOMPARE(row->Part, 1);
    QCOMPARE(row->Element, 1);
    QCOMPARE(row->SetupId, -1);
    QCOMPARE(row->DeviceId, 12);
    QCOMPARE(row->ChannelId, 31);
    QCOMPARE(d.current().row(), 0);
    QCOMPARE(d.current().column(), 0);
    // A single row can be removed but has no neighbour to change places with.
    QCOMPARE(d.buttons(), (QList<bool>{true, false, false}));
}

void TestDataMappingElementsDialog::addFollowsSelectedRow()
{
    Fixture f({{1, 31}, {2, 32}, {3, 31}});
    Dialog d(f);
    d.clickCell(2, 1);
    // Every new row becomes current, so the next click continues from it: element 3 with channel
    // 31 leads to 4 with 32, 5 with 33 and 6 with 33.
    for (int i = 0; i < 3; ++i)
        d.button("m_addToolButton")->click();
    QCOMPARE(column(f.table, &DataMappingElement::Element), (QList<int>{1, 2, 3, 4, 5, 6}));
    // The next channel of the type each time, then the last one stays.
    QCOMPARE(column(f.table, &DataMappingElement::ChannelId), (QList<int>{31, 32, 31, 32, 33, 33}));
    QCOMPARE(d.current().row(), 5);
    QCOMPARE(d.current().column(), 1);
    QCOMPARE(d.buttons(), (QList<bool>{true, true, false}));
}

void TestDataMappingElementsDialog::addWithUnselectedCurrentDuplicatesLast()
{
    Fixture f({{1, 31}, {2, 32}, {7, 31}});
    Dialog d(f);
    d.clickCell(0, 2);
    // Clears only the selection; the current index stays at row 0, column 2. The added element is
    // 8, following the last row's 7; following the current row would have given 2. The column of
    // the current cell is kept.
    d.view()->selectionModel()->clearSelection();
    d.button("m_addToolButton")->click();
    QCOMPARE(column(f.table, &DataMappingElement::Element), (QList<int>{1, 2, 7, 8}));
    QCOMPARE(column(f.table, &DataMappingElement::ChannelId), (QList<int>{31, 32, 31, 32}));
    QCOMPARE(d.current().row(), 3);
    QCOMPARE(d.current().column(), 2);
}

void TestDataMappingElementsDialog::removeMovesCurrent_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("currentAfter");  // -1: none
    QTest::addColumn<QList<int>>("elementsAfter");
    QTest::addColumn<QList<bool>>("buttonsAfter");
    // The current row number stays 1 while element 3 moves up into it. That is now the last row,
    // hence Down is disabled.
    QTest::newRow("middle row") << 3 << 1 << 1 << QList<int>{1, 3} << QList<bool>{true, true, false};
    // Row 2 no longer exists, so the current cell steps back to row 1.
    QTest::newRow("last row") << 3 << 2 << 1 << QList<int>{1, 2} << QList<bool>{true, true, false};
    QTest::newRow("only row") << 1 << 0 << -1 << QList<int>{} << QList<bool>{false, false, false};
}

void TestDataMappingElementsDialog::removeMovesCurrent()
{
    QFETCH(int, rows);
    QFETCH(int, removed);
    QFETCH(int, currentAfter);
    QFETCH(QList<int>, elementsAfter);
    QFETCH(QList<bool>, buttonsAfter);
    QList<QPair<int, int>> table;
    // Elements are numbered from 1 by row, so the list left after removal shows which row went.
    for (int row = 0; row < rows; ++row)
        table.append({row + 1, 31});
    Fixture f(table);
    Dialog d(f);
    d.clickCell(removed, 3);
    d.button("m_removeToolButton")->click();
    QCOMPARE(column(f.table, &DataMappingElement::Element), elementsAfter);
    QCOMPARE(d.current().isValid() ? d.current().row() : -1, currentAfter);
    if (currentAfter != -1)
        QCOMPARE(d.current().column(), 3);
    QCOMPARE(d.buttons(), buttonsAfter);
}

void TestDataMappingElementsDialog::moves_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QList<int>>("elementsAfter");
    QTest::addColumn<int>("currentAfter");
    QTest::newRow("up") << 1 << "m_moveUpToolButton" << QList<int>{2, 1, 3} << 0;
    QTest::newRow("down") << 1 << "m_moveDownToolButton" << QList<int>{1, 3, 2} << 2;
    // At either end the order and the current row must stay as they were.
    QTest::newRow("up at the first row") << 0 << "m_moveUpToolButton" << QList<int>{1, 2, 3} << 0;
    QTest::newRow("down at the last row") << 2 << "m_moveDownToolButton" << QList<int>{1, 2, 3} << 2;
}

void TestDataMappingElementsDialog::moves()
{
    QFETCH(int, row);
    QFETCH(QString, button);
    QFETCH(QList<int>, elementsAfter);
    QFETCH(int, currentAfter);
    Fixture f({{1, 31}, {2, 32}, {3, 33}});
    Dialog d(f);
    d.clickCell(row, 1);
    // The temporary byte array lives until the end of this statement, long enough for the lookup
    // by name.
    QToolButton *b = d.button(button.toLatin1().constData());
    // A disabled button is not clicked by a user either; the slot is
    // guarded all the same.
    if (b->isEnabled())
        b->click();
    else
        QVERIFY(QMetaObject::invokeMethod(&d.dialog, button == "m_moveUpToolButton" ? "moveUpClicked" : "moveDownClicked"));
    // After a real move the current cell travels with its row: element 2 moved up from row 1 is
    // current at row 0, still in column 1.
    QCOMPARE(column(f.table, &DataMappingElement::Element), elementsAfter);
    QCOMPARE(d.current().row(), currentAfter);
    QCOMPARE(d.current().column(), 1);
}

void TestDataMappingElementsDialog::cancelAndEscape()
{
    Fixture f({{1, 31}});
    {
        Dialog d(f);
        d.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d.dialog));
        // The answer must be set before the key press, because the prompt comes and goes while
        // keyClick runs.
        f.f.prompts.answer(QMessageBox::No);
        QTest::keyClick(&d.dialog, Qt::Key_Escape);
        QCOMPARE(f.f.prompts.shown().size(), 1);
        QCOMPARE(f.f.prompts.shown().last().title, QStringLiteral("Cancel editing"));
        QCOMPARE(f.f.prompts.shown().last().text,
                 QStringLiteral("Cancel editing?\n\nThis will discart any changes made to the data mapping."));
        QCOMPARE(f.f.prompts.shown().last().defaultButton, QMessageBox::No);
        QVERIFY(d.dialog.isVisible());
        f.f.prompts.answer(QMessageBox::Yes);
        QTest::keyClick(&d.dialog, Qt::Key_Escape);
        QVERIFY(!d.dialog.isVisible());
        QCOMPARE(d.dialog.result(), int(QDialog::Rejected));
    }
    {
        // The prompts are recorded in the fixture, not in the dialog, so the two from the first
        // block still count here and the total must stay 2.
        Dialog d(f);
        d.dialog.show();
        d.dialog.findChild<QPushButton *>(QStringLiteral("m_cancelPushButton"))->click();
        QVERIFY(!d.dialog.isVisible());
        QCOMPARE(d.dialog.result(), int(QDialog::Rejected));
        // Cancel asks nothing.
        QCOMPARE(f.f.prompts.shown().size(), 2);
    }
    // The table survives the dialog.
    QCOMPARE(f.table.count(), 1);
}

void TestDataMappingElementsDialog::okAccepts()
{
    Fixture f({{1, 31}});
    Dialog d(f);
    d.dialog.show();
    d.dialog.findChild<QPushButton *>(QStringLiteral("m_okPushButton"))->click();
    QVERIFY(!d.dialog.isVisible());
    QCOMPARE(d.dialog.result(), 1);
}

void TestDataMappingElementsDialog::deviceComboWithoutSetup()
{
    Fixture f({{1, 31}});
    // Device 13 is second in the list, so a combo that merely showed its first entry would fail.
    f.table.dataMappingElement(0)->DeviceId = 13;
    Dialog d(f);
    auto *delegate = qobject_cast<DataMappingElementsComboBoxDelegate *>(d.view()->itemDelegateForColumn(3));
    const QModelIndex cell = d.view()->model()->index(0, 3);
    // The viewport is the parent, but the unique_ptr deletes the editor before the dialog goes,
    // which also takes it off the parent's child list.
    std::unique_ptr<QWidget> editor(delegate->createEditor(d.view()->viewport(), QStyleOptionViewItem(), cell));
    auto *combo = qobject_cast<QComboBox *>(editor.get());
    QVERIFY(combo);
    // A new editor is empty; the choices arrive with setEditorData.
    QCOMPARE(combo->count(), 0);
    delegate->setEditorData(combo, cell);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    QCOMPARE(items, (QStringList{"12 (Gateways > Logger)", "13 (Gateways > Logger)"}));
    QCOMPARE(combo->currentText(), QStringLiteral("13 (Gateways > Logger)"));
    // Changes only the combo. The table still holds 13 until setModelData writes the chosen
    // device's Id, 12, rather than the label shown.
    combo->setCurrentIndex(0);
    delegate->setModelData(combo, d.view()->model(), cell);
    QCOMPARE(f.table.dataMappingElement(0)->DeviceId, 12);

    // The editor keeps the cell's rectangle.
    QStyleOptionViewItem option;
    option.rect = QRect(10, 20, 120, 22);
    delegate->updateEditorGeometry(combo, option, cell);
    QCOMPARE(combo->geometry(), option.rect);
}

void TestDataMappingElementsDialog::channelComboOfDeviceType()
{
    // Channel 99 is not among the store's channels, while device 12 still leads to type 1 and its
    // three channels.
    Fixture f({{1, 99}});
    Dialog d(f);
    auto *delegate = qobject_cast<DataMappingElementsComboBoxDelegate *>(d.view()->itemDelegateForColumn(4));
    const QModelIndex cell = d.view()->model()->index(0, 4);
    std::unique_ptr<QWidget> editor(delegate->createEditor(d.view()->viewport(), QStyleOptionViewItem(), cell));
    auto *combo = qobject_cast<QComboBox *>(editor.get());
    delegate->setEditorData(combo, cell);
    QCOMPARE(combo->count(), 3);
    // A value that is no choice shows the first, and committing stores it.
    QCOMPARE(combo->currentText(), QStringLiteral("c1"));
    // Committing without touching the combo already replaces 99 with 31, the Id of the channel
    // shown as c1.
    delegate->setModelData(combo, d.view()->model(), cell);
    QCOMPARE(f.table.dataMappingElement(0)->ChannelId, 31);
}

void TestDataMappingElementsDialog::renderDialog()
{
    Fixture f({{1, 31}, {2, 32}, {3, 33}});
    // Setup 3 exists in the store, so the picture has one row with a setup between two that were
    // given none.
    f.table.dataMappingElement(1)->SetupId = 3;
    Dialog d(f);
    d.dialog.show();
    d.clickCell(1, 0);
    // Checks only that the image could be written, not what it shows.
    QVERIFY(d.dialog.grab().save(outputDir(QStringLiteral("datamapping")) + QStringLiteral("/elements-dialog.png")));
}

// The test class is defined in a .cpp file, so its moc output has to be included here, after the
// class.
QTEST_MAIN(TestDataMappingElementsDialog)
#include "test_datamappingelementsdialog.moc"
