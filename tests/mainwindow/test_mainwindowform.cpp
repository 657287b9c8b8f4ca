/*
 * Sets up the form on a plain window and checks what setupUi() leaves behind: names, classes,
 * texts, places in the layouts, start values, style sheets, menus and focus order. Widgets are
 * reached both through the members of Ui::MainWindow and by object name, so a renamed one shows up
 * as a compile error or a failed lookup. Each test sets up a form of its own, and a change made in
 * one can't reach another. The main window's own class takes no part, so the expected values are
 * those of the form alone. The last test shows the form and renders three pictures of it.
 */
#include "render.h"
#include "ui_mainwindow.h"

#include <QtTest>

// The main window's form on a bare QMainWindow: every place that the window
// and the other subsystems reach by object name.
class TestMainWindowForm : public QObject
{
    Q_OBJECT

private slots:
    void window();
    void keepsExistingName();
    void texts_data();
    void texts();
    void pages();
    void timeBarCells_data();
    void timeBarCells();
    void controls();
    void startState();
    void styleSheets();
    void menus();
    void barsInOrder();
    void tabOrder();
    void render();
};

namespace {
// The window owns the widgets, and ui only holds plain pointers to them, so ui may be used only as
// long as the window lives.
struct Form
{
    QMainWindow window;
    Ui::MainWindow ui;
    Form() { ui.setupUi(&window); }
};

// The next widget of the focus chain that is one of names.
QWidget *nextOf(QWidget *from, QStringList const &names)
{
    // The focus chain is a ring, so the walk ends when it is back at the start. Widgets that
    // aren't in names are passed over, and null means that no other named widget was found.
    for (QWidget *w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain())
        if (names.contains(w->objectName()))
            return w;
    return nullptr;
}

// Lists a layout's direct entries in order. A nested layout counts as one entry under its own name
// and its contents aren't listed; an entry that is neither widget nor layout becomes "spacer".
QStringList itemNames(QLayout *layout)
{
    QStringList names;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget())
            names << item->widget()->objectName();
        else if (item->layout())
            names << item->layout()->objectName();
        else
            names << QStringLiteral("spacer");
    }
    return names;
}
}

void TestMainWindowForm::window()
{
    Form f;
    QCOMPARE(f.window.objectName(), QStringLiteral("MainWindow"));
    QCOMPARE(f.window.size(), QSize(1112, 526));
    QCOMPARE(f.window.minimumSize(), QSize(0, 200));
    QCOMPARE(f.window.windowTitle(), QStringLiteral("Quorvane"));
    QCOMPARE(f.window.centralWidget(), f.ui.centralwidget);
    QCOMPARE(f.window.menuBar(), f.ui.menubar);
    QCOMPARE(f.window.statusBar(), f.ui.m_statusbar);
    // The window hasn't been shown, so this is the place the form gives the menu bar, as wide as
    // the window's 1112 pixels.
    QCOMPARE(f.ui.menubar->geometry(), QRect(0, 0, 1112, 24));
    // Never lower than 200 pixels.
    f.window.resize(300, 50);
    QCOMPARE(f.window.height(), 200);
}

// setupUi() names the window only if it has no name yet, so a name given earlier has to survive.
void TestMainWindowForm::keepsExistingName()
{
    QMainWindow window;
    window.setObjectName(QStringLiteral("Mine"));
    Ui::MainWindow ui;
    ui.setupUi(&window);
    QCOMPARE(window.objectName(), QStringLiteral("Mine"));
}

void TestMainWindowForm::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");

    // The object name also serves as the row's name. A row without a tip still makes a demand: the
    // widget must have no tool tip, as texts() compares it in any case.
    auto row = [](char const *name, char const *cls, QString text, QString tip = QString()) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(cls) << text << tip;
    };
    row("m_logInOutToolButton", "QToolButton", "Log In");
    row("m_supportToolButton", "QToolButton", "Support");
    row("m_settingsToolButton", "QToolButton", "Settings");
    row("m_timeControlsPreviousToolButton", "QToolButton", "");
    row("m_timeControlsNextToolButton", "QToolButton", "");
    row("m_timeControlsLivePushButton", "QPushButton", "Live");
    row("m_timeControlsReloadToolButton", "QToolButton", "Reload");
    row("m_timeControlsLockToolButton", "QToolButton", "");
    row("label_2", "QLabel", "Account:");
    row("label", "QLabel", "Setup:");
    row("m_setupConfigureToolButton", "QToolButton", "...", "Edit the setup");
    row("m_setupsSortAndFilterToolButton", "QToolButton", "", "Sort and filter settings");
    // The empty text is intended, as this label carries a picture, which controls() checks.
    row("label_27", "QLabel", "", "Find the occurrences of the search text in the navigation bar");
    row("m_navBarSearchLineEdit", "QLineEdit", "", "Find the occurrences of the search text in the navigation bar");
    row("m_navBarSearchPreviousToolButton", "QToolButton", "...", "Go to the previous occurrence of the search text");
    row("m_navBarSearchNextToolButton", "QToolButton", "...", "Go to the next occurrence of the search text");
    row("label_10", "QLabel", "Line", "Line thickness and color");
    // The text of a spin box includes its suffix, so this row fixes both the start value 0 and the
    // unit.
    row("m_plotSettingsLineWidthSpinBox", "QSpinBox", "0 px", "Line thickness (use 0 px for no line)");
    row("label_11", "QLabel", "Symbol", "Symbol type, size and color");
    // The empty text isn't compared for a combo box; this row checks the class and the tool tip.
    row("m_plotSettingsSymbolTypeComboBox", "QComboBox", "",
        "Symbol type (use None if you don't want to show symbols)");
    row("m_plotSettingsSymbolSizeSpinBox", "QSpinBox", "1 px", "Symbol size");
    row("m_plotSettingsGridCheckBox", "QCheckBox", "Grid", "Enable the grid on the graph");
    row("m_plotSettingsYAxisAutoscaleCheckBox", "QCheckBox", "Auto Y-axis", "Autoscale the Y-axis");
    // The two leading spaces belong to the text and are compared too.
    row("m_plotSettingsYAxisAutoscaleMinimumLabel", "QLabel", "  Min");
    row("m_plotSettingsYAxisAutoscaleMaximumLabel", "QLabel", "Max");
    row("m_plotSettingsAntiAliasCheckBox", "QCheckBox", "Anti-alias", "Reduce jagged edges of the curve lines and symbols");
    row("m_dashboardAddItemToolButton", "QToolButton", "...", "Add a dashboard row");
    row("m_dashboardRemoveItemToolButton", "QToolButton", "...", "Remove a dashboard item");
    row("m_dashboardHeightLabel", "QLabel", "Height:", "Height of the selected dashboard item");
    row("m_dashboardHeightSpinBox", "QSpinBox", "100 %", "Height of the selected dashboard item");
    row("m_dashboardTitleLabel", "QLabel", "Title:", "Title of the selected dashboard item");
    row("m_dashboardTitleLineEdit", "QLineEdit", "", "Title of the selected dashboard item");
    row("m_dashboardTimeLockToolButton", "QToolButton", "", "Lock or unlock the time scale of the selected dashboard item");
    row("m_dashboardSettingsToolButton", "QToolButton", "", "Change the settings of the selected dashboard item");
    row("m_dashboardLockToolButton", "QToolButton", "", "Lock or unlock a shared dashboard for editing");
    // Pages
    row("m_emptyPlaceholderLabel", "QLabel", "empty placeholder");
    row("label_3", "QLabel", "Value:");
    row("label_4", "QLabel", "Channel:");
    row("m_devicePlotPlaceholderLabel", "QLabel", "device plot placeholder");
    row("label_5", "QLabel", "Value:");
    row("m_deviceChannelPlotPlaceholderLabel", "QLabel", "device channel plot placeholder");
    row("m_gatewayCommandAddToolButton", "QToolButton", "...");
    row("m_gatewayCommandRemoveToolButton", "QToolButton", "...");
    row("label_6", "QLabel", "Value:");
    row("label_7", "QLabel", "Channel:");
    row("m_gatewayPlotPlaceholderLabel", "QLabel", "plot placeholder");
    row("m_gatewayPlotPreviousPushButton", "QPushButton", "");
    row("m_devicePlotNextPushButton", "QPushButton", "");
    row("label_15", "QLabel", "Date:", "Date for which the sizes and the devices are shown");
    row("m_analyticsDatabaseDateLabel", "QLabel", "20/11/2013", "Date for which the sizes and the devices are shown");
    row("label_9", "QLabel", "Total:", "Total database size for your organisation");
    row("label_18", "QLabel", "MB", "Total database size for your organisation");
    row("label_13", "QLabel", "Core:", "Total core system database size for your organisation");
    row("label_16", "QLabel", "Devices:",
        "Total size of all devices (measurements and transformations) for your organisation");
    row("label_17", "QLabel", "Measurements:", "Total size of all measurement data for your organisation");
    row("label_22", "QLabel", "Transformations:", "Total size of all transformation data for your organisation");
    row("m_analyticsDatabaseTransformationsLabel", "QLabel", "314",
        "Total size of all transformation data for your organisation");
    row("m_analyticsDatabaseLimitCheckBox", "QCheckBox", "Limit devices to current setup",
        "Only show data for the devices in the current setup");
    row("label_8", "QLabel", "App:");
    row("label_12", "QLabel", "User:");
    row("label_14", "QLabel", "Method:");
    row("label_24", "QLabel", "Request Type:");
    row("label_25", "QLabel", "Plot:");
    row("m_analyticsClicksSearchLineEdit", "QLineEdit", "", "Type here to filter the users table");
    // Another label with a picture in place of a text, see controls().
    row("label_26", "QLabel", "");
}

void TestMainWindowForm::texts()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    Form f;
    // findChild() searches through all levels below the window, so a row needn't say on which page
    // or bar its widget lies.
    QWidget *widget = f.window.findChild<QWidget *>(name);
    QVERIFY2(widget, qPrintable(name));
    // Compares the exact class, so a promoted widget with a meta-object of its own would fail even
    // though it derives from the expected class.
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
    // Spin boxes are read with their suffix, such as "1 px". Combo boxes have no text property and
    // are left out, and the remaining widgets are read through that property.
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(widget))
        QCOMPARE(spin->text(), text);
    else if (!qobject_cast<QComboBox *>(widget))
        QCOMPARE(widget->property("text").toString(), text);
    QCOMPARE(widget->toolTip(), toolTip);
}

void TestMainWindowForm::pages()
{
    Form f;
    // The position in this list is the page's index in the stacked widget. render() uses 4 and 6
    // from it, so a page put in between changes what is rendered there.
    QStringList const expected{"m_emptyWidget",          "m_dashboardWidget",         "m_deviceWidget",
                               "m_deviceChannelWidget",  "m_gatewayWidget",           "m_analyticsServerWidget",
                               "m_analyticsDatabaseWidget", "m_analyticsApiWidget",   "m_analyticsClicksWidget"};
    QCOMPARE(f.ui.m_mainStackedWidget->count(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(f.ui.m_mainStackedWidget->widget(i)->objectName(), expected.at(i));
    QCOMPARE(f.ui.m_mainStackedWidget->currentIndex(), 0);

    // Only the plot choice of the API page has items.
    QCOMPARE(f.ui.m_analyticsApiPlotComboBox->count(), 3);
    QCOMPARE(f.ui.m_analyticsApiPlotComboBox->itemText(0), QStringLiteral("Request size"));
    QCOMPARE(f.ui.m_analyticsApiPlotComboBox->itemText(1), QStringLiteral("Response size"));
    QCOMPARE(f.ui.m_analyticsApiPlotComboBox->itemText(2), QStringLiteral("Timing"));
    // The form itself puts no entries into these boxes; an entry added to the form would show up
    // here.
    for (QComboBox *box : {f.ui.m_devicePlotChannelComboBox, f.ui.m_gatewayPlotChannelComboBox,
                           f.ui.m_analyticsApiAppComboBox, f.ui.m_analyticsApiUserComboBox,
                           f.ui.m_analyticsApiMethodComboBox, f.ui.m_analyticsApiRequestTypeComboBox,
                           f.ui.m_authenticationAccountComboBox, f.ui.m_setupsComboBox,
                           f.ui.m_plotSettingsSymbolTypeComboBox})
        QVERIFY2(box->count() == 0, qPrintable(box->objectName()));

    QCOMPARE(f.ui.m_gatewayCommandsGroupBox->title(), QStringLiteral("Commands"));

    // Level buttons: Info, Warning, Error on, Debug off, on both log pages.
    for (QString const &prefix : {QStringLiteral("m_gatewayLog"), QStringLiteral("m_analyticsServerLog")}) {
        // The object names are put together from three parts: "m_gatewayLog", "Info" and
        // "ToolButton" give "m_gatewayLogInfoToolButton". Two pages with four levels make eight
        // buttons.
        for (QString const &level : {QStringLiteral("Info"), QStringLiteral("Warning"), QStringLiteral("Error"),
                                    QStringLiteral("Debug")}) {
            auto *button = f.window.findChild<QToolButton *>(prefix + level + QStringLiteral("ToolButton"));
            QVERIFY(button);
            QVERIFY(button->isCheckable());
            // True for Info, Warning and Error, false for Debug.
            QCOMPARE(button->isChecked(), level != QLatin1String("Debug"));
            QCOMPARE(button->minimumSize(), QSize(24, 24));
            QCOMPARE(button->iconSize(), QSize(16, 16));
            // These buttons show only an icon, and controls() makes sure that they have one.
            QVERIFY(button->text().isEmpty());
        }
    }
    // Both log lists take several whole rows.
    for (QListView *list : {f.ui.m_gatewayLogListView, f.ui.m_analyticsServerLogListView}) {
        // Extended selection allows ranges and single additions with Shift and Ctrl, and selecting
        // by rows keeps an entry from being marked in part.
        QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    }

    // The database table takes one row at a time, while the other two allow several.
    QCOMPARE(f.ui.m_analyticsDatabaseTableView->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(f.ui.m_analyticsApiTableView->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(f.ui.m_analyticsClicksTableView->selectionMode(), QAbstractItemView::ExtendedSelection);
    for (QTableView *table : {f.ui.m_analyticsDatabaseTableView, f.ui.m_analyticsApiTableView,
                              f.ui.m_analyticsClicksTableView}) {
        QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
        QVERIFY(table->isSortingEnabled());
        QVERIFY(!table->isCornerButtonEnabled());
        QCOMPARE(table->horizontalHeader()->defaultSectionSize(), 130);
        QVERIFY(table->horizontalHeader()->isSortIndicatorShown());
        QVERIFY(table->horizontalHeader()->stretchLastSection());
        // isHidden() tells whether the header was hidden explicitly. The window isn't shown in
        // this test, so isVisible() would be false for the headers that are meant to be seen as
        // well.
        QVERIFY(table->verticalHeader()->isHidden());
        // Qt raises a default below the style's minimum row height to it.
        QCOMPARE(table->verticalHeader()->defaultSectionSize(), qMax(24, table->verticalHeader()->minimumSectionSize()));
    }
    QCOMPARE(f.ui.m_analyticsDatabaseTableView->minimumSize(), QSize(0, 100));
    QCOMPARE(f.ui.m_analyticsClicksTableView->minimumSize(), QSize(0, 100));

    QTableView *commands = f.ui.m_gatewayCommandsTableView;
    QVERIFY(!commands->showGrid());
    QVERIFY(!commands->wordWrap());
    QVERIFY(commands->horizontalHeader()->isHidden());
    QCOMPARE(commands->horizontalHeader()->defaultSectionSize(), 100);
    QVERIFY(commands->horizontalHeader()->stretchLastSection());
    QVERIFY(commands->verticalHeader()->isHidden());
    // Compared with 16 itself, without the allowance for the style's minimum that the three tables
    // above get.
    QCOMPARE(commands->verticalHeader()->defaultSectionSize(), 16);

    QCOMPARE(f.ui.m_analyticsDatabaseMeasurementsLabel->font().pointSize(), 11);
    // Equal minimum and maximum widths fix the label at 90 pixels, whatever text it shows.
    QCOMPARE(f.ui.m_analyticsDatabaseDateLabel->minimumWidth(), 90);
    QCOMPARE(f.ui.m_analyticsDatabaseDateLabel->maximumWidth(), 90);
    QVERIFY(!f.ui.m_analyticsDatabaseLimitCheckBox->isChecked());

    // Places the graph widgets take later.
    int row, column, rows, columns;
    f.ui.m_devicePlotWidgetGridLayout->getItemPosition(
        f.ui.m_devicePlotWidgetGridLayout->indexOf(f.ui.m_devicePlotPlaceholderLabel), &row, &column, &rows, &columns);
    // Row 1, column 0, one row high and seven columns wide, so the placeholder fills columns 0 to
    // 6. A widget that is to take its place needs the same four numbers.
    QCOMPARE(QList<int>({row, column, rows, columns}), QList<int>({1, 0, 1, 7}));
    f.ui.m_gatewayPlotGridLayout->getItemPosition(
        f.ui.m_gatewayPlotGridLayout->indexOf(f.ui.m_gatewayPlotPlaceholderLabel), &row, &column, &rows, &columns);
    QCOMPARE(QList<int>({row, column, rows, columns}), QList<int>({1, 0, 1, 7}));
}

void TestMainWindowForm::timeBarCells_data()
{
    QTest::addColumn<QString>("name");
    // The four numbers are row, column, rows taken and columns taken. Together the cells fill a
    // grid of three rows and nine columns: the upper line is row 0, the lower line takes rows 1
    // and 2.
    QTest::addColumn<QList<int>>("cell");
    QTest::newRow("from") << "m_timeControlsFromDateTimeEdit" << QList<int>{0, 0, 1, 1};
    QTest::newRow("previous") << "m_timeControlsPreviousToolButton" << QList<int>{0, 1, 1, 1};
    QTest::newRow("slider") << "m_timeControlsSlider" << QList<int>{0, 2, 1, 1};
    QTest::newRow("next") << "m_timeControlsNextToolButton" << QList<int>{0, 3, 1, 1};
    // Takes columns 4 and 5. On the lower line the value has column 4 and the unit columns 5 and
    // 6, so the edges of the two lines needn't meet.
    QTest::newRow("till") << "m_timeControlsTillDateTimeEdit" << QList<int>{0, 4, 1, 2};
    QTest::newRow("live") << "m_timeControlsLivePushButton" << QList<int>{0, 6, 1, 2};
    // The one cell that reaches over both lines: rows 0 to 2 in the last column.
    QTest::newRow("reload") << "m_timeControlsReloadToolButton" << QList<int>{0, 8, 3, 1};
    QTest::newRow("current") << "m_timeControlsCurrentDateTimeEdit" << QList<int>{1, 0, 2, 1};
    // Columns 1 to 3, which puts it below the previous button, the upper slider and the next
    // button.
    QTest::newRow("current slider") << "m_timeControlsCurrentSlider" << QList<int>{1, 1, 2, 3};
    QTest::newRow("value") << "m_timeControlsTimeValueDoubleSpinBox" << QList<int>{1, 4, 2, 1};
    QTest::newRow("unit") << "m_timeControlsTimeUnitComboBox" << QList<int>{1, 5, 2, 2};
    QTest::newRow("lock") << "m_timeControlsLockToolButton" << QList<int>{1, 7, 2, 1};
}

void TestMainWindowForm::timeBarCells()
{
    QFETCH(QString, name);
    QFETCH(QList<int>, cell);
    Form f;
    QWidget *widget = f.window.findChild<QWidget *>(name);
    QVERIFY(widget);
    // A layout doesn't own widgets as children; they belong to the widget the layout is installed
    // on, here the frame around the whole bar.
    QCOMPARE(widget->parentWidget(), f.ui.frame);
    int const index = f.ui.m_timeControlsSliderLayout->indexOf(widget);
    // Must come before getItemPosition(), which leaves the four numbers unset for an index that
    // isn't in the layout.
    QVERIFY(index >= 0);
    int row, column, rows, columns;
    f.ui.m_timeControlsSliderLayout->getItemPosition(index, &row, &column, &rows, &columns);
    QCOMPARE(QList<int>({row, column, rows, columns}), cell);
}

void TestMainWindowForm::controls()
{
    Form f;
    QComboBox *unit = f.ui.m_timeControlsTimeUnitComboBox;
    QCOMPARE(unit->count(), 4);
    // The order counts as well as the words, since an entry's index tells which unit is chosen; 0
    // is Minute.
    QCOMPARE(QStringList({unit->itemText(0), unit->itemText(1), unit->itemText(2), unit->itemText(3)}),
             QStringList({"Minute", "Hour", "Day", "Week"}));
    QCOMPARE(unit->currentIndex(), 0);

    QDoubleSpinBox *value = f.ui.m_timeControlsTimeValueDoubleSpinBox;
    QCOMPARE(value->decimals(), 2);
    QCOMPARE(value->minimum(), 0.0);
    // The largest value that has six digits before the point and the two decimals set above.
    QCOMPARE(value->maximum(), 999999.99);
    QCOMPARE(value->value(), 1.0);
    // Two decimals turn 1.0 into "1.00". The text follows the widget's locale, so the test needs
    // one that writes a decimal point.
    QCOMPARE(value->text(), QStringLiteral("1.00"));

    QDateTimeEdit *current = f.ui.m_timeControlsCurrentDateTimeEdit;
    // An incomplete or invalid entry goes back to the last valid value instead of the nearest one.
    QCOMPARE(current->correctionMode(), QAbstractSpinBox::CorrectToPreviousValue);
    QCOMPARE(current->timeSpec(), Qt::LocalTime);
    QVERIFY(!current->wrapping());
    QVERIFY(!current->isAccelerated());

    // With steps of 10, five steps down from the start value 100 reach the minimum of 50.
    QCOMPARE(f.ui.m_dashboardHeightSpinBox->minimum(), 50);
    QCOMPARE(f.ui.m_dashboardHeightSpinBox->maximum(), 1000);
    QCOMPARE(f.ui.m_dashboardHeightSpinBox->singleStep(), 10);
    QCOMPARE(f.ui.m_dashboardHeightSpinBox->value(), 100);
    // The symbol size starts at its minimum and can't be 0, whereas the line width can, which its
    // tool tip explains as no line.
    QCOMPARE(f.ui.m_plotSettingsSymbolSizeSpinBox->minimum(), 1);
    QCOMPARE(f.ui.m_plotSettingsSymbolSizeSpinBox->value(), 1);
    QCOMPARE(f.ui.m_plotSettingsLineWidthSpinBox->minimum(), 0);
    QCOMPARE(f.ui.m_plotSettingsLineWidthSpinBox->maximum(), 99);

    for (QToolButton *button : {f.ui.m_logInOutToolButton, f.ui.m_supportToolButton, f.ui.m_settingsToolButton}) {
        QCOMPARE(button->iconSize(), QSize(32, 32));
        // A minimum width of 70 and a height of 0 leave the height to the icon and the text below
        // it.
        QCOMPARE(button->minimumSize(), QSize(70, 0));
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QVERIFY(!button->isCheckable());
        QVERIFY(!button->icon().isNull());
    }
    QCOMPARE(f.ui.m_timeControlsReloadToolButton->iconSize(), QSize(32, 32));
    // In this mode only the arrow part opens the menu, and a click on the button itself remains an
    // action of its own.
    QCOMPARE(f.ui.m_setupsSortAndFilterToolButton->popupMode(), QToolButton::MenuButtonPopup);
    QCOMPARE(f.ui.m_setupsSortAndFilterToolButton->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QCOMPARE(f.ui.m_navBarScrollArea->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(f.ui.m_navBarScrollArea->widgetResizable());
    QCOMPARE(f.ui.m_navBarScrollArea->widget(), f.ui.scrollAreaWidgetContents);
    // The form leaves the navigation bar's layout empty, without even a spacer, so the first thing
    // added gets index 0.
    QCOMPARE(f.ui.m_navBarScrollAreaLayout->count(), 0);
    QCOMPARE(f.ui.m_splitter->orientation(), Qt::Horizontal);
    QCOMPARE(f.ui.m_splitter->count(), 2);
    // In a horizontal splitter index 0 is the left side in a left-to-right layout. Code that sets
    // the sizes of the sides depends on this order.
    QCOMPARE(f.ui.m_splitter->widget(0), f.ui.layoutWidget);
    QCOMPARE(f.ui.m_splitter->widget(1), f.ui.layoutWidget1);
    QCOMPARE(f.ui.m_dashboardScrollArea->widget(), f.ui.m_scrollAreaWidgetContents);

    // Every icon the form names is compiled in.
    for (QAbstractButton *button : f.window.findChildren<QAbstractButton *>()) {
        // The name filter leaves out buttons that Qt creates inside other widgets, and also push
        // buttons and check boxes, which may do without an icon.
        if (button->objectName().startsWith(QLatin1String("m_")) && button->objectName().contains(QLatin1String("ToolButton")))
            QVERIFY2(!button->icon().isNull(), qPrintable(button->objectName()));
    }
    // These two labels have an empty text in texts_data(), so the picture is all they show.
    QVERIFY(!f.ui.label_27->pixmap(Qt::ReturnByValue).isNull());
    QVERIFY(!f.ui.label_26->pixmap(Qt::ReturnByValue).isNull());
}

void TestMainWindowForm::startState()
{
    Form f;
    // Settings is the only disabled widget, and nothing is hidden.
    int seen = 0;
    for (QWidget *widget : f.window.findChildren<QWidget *>()) {
        // Passes over separate windows such as the menus, widgets without a name, and those Qt
        // makes for itself, whose names begin with "qt_".
        if (widget->isWindow() || widget->objectName().isEmpty() || widget->objectName().startsWith(QLatin1String("qt_")))
            continue;
        ++seen;
        // One comparison for both directions: the settings button must be disabled, and the other
        // widgets must be enabled.
        QVERIFY2(widget->isEnabled() == (widget != f.ui.m_settingsToolButton), qPrintable(widget->objectName()));
        // The stacked widget itself hides the pages that are not current.
        if (widget->parentWidget() != f.ui.m_mainStackedWidget)
            QVERIFY2(!widget->isHidden(), qPrintable(widget->objectName()));
    }
    // Keeps the loop from passing on next to nothing, should the search or the filter above let
    // only a few widgets through.
    QVERIFY(seen > 150);
    QVERIFY(!f.ui.m_settingsToolButton->isEnabled());
    // The casts are needed because the list mixes QToolButton and QPushButton pointers, and a
    // braced list in a for loop needs a single type.
    for (QAbstractButton *button : {static_cast<QAbstractButton *>(f.ui.m_timeControlsLockToolButton),
                                    static_cast<QAbstractButton *>(f.ui.m_timeControlsLivePushButton),
                                    static_cast<QAbstractButton *>(f.ui.m_dashboardTimeLockToolButton),
                                    static_cast<QAbstractButton *>(f.ui.m_dashboardSettingsToolButton),
                                    static_cast<QAbstractButton *>(f.ui.m_dashboardLockToolButton)}) {
        QVERIFY2(button->isCheckable(), qPrintable(button->objectName()));
        QVERIFY2(!button->isChecked(), qPrintable(button->objectName()));
    }
}

void TestMainWindowForm::styleSheets()
{
    Form f;
    // The dot limits the rule to QFrame itself. Without it the labels inside would get the border
    // as well, since QLabel derives from QFrame. Three sides are set to 0, which leaves the line
    // at the bottom.
    QString const bottomRule = QStringLiteral(".QFrame{\nborder:1px solid rgb(123, 123, 123);\nborder-top:0px;\n"
                                              "border-left:0px;\nborder-right:0px;\n}");
    // Style sheets are compared character by character, so the line breaks at the end count: one
    // for this frame, two for the next.
    QCOMPARE(f.ui.frame_2->styleSheet(), bottomRule + QLatin1Char('\n'));
    QCOMPARE(f.ui.frame->styleSheet(), bottomRule + QStringLiteral("\n\n"));
    // The reverse of the rule above: the bottom is set to 0 and the top stays, so this frame has
    // its line along the upper edge.
    QCOMPARE(f.ui.frame_3->styleSheet(),
             QStringLiteral(".QFrame{\nborder:1px solid rgb(123, 123, 123);\nborder-bottom:0px;\nborder-left:0px;\n"
                            "border-right:0px;\n}"));
    // The object name in the selector ties the rule to this one frame, so a plain QFrame inside
    // it, such as a separator line, gets no border.
    QCOMPARE(f.ui.m_plotSettingsFrame->styleSheet(),
             QStringLiteral(".QFrame#m_plotSettingsFrame{\nborder:1px solid rgb(123, 123, 123);\nborder-bottom:0px;\n"
                            "border-left:0px;\nborder-right:0px;\n}"));
    QCOMPARE(f.ui.m_dashboardFrame->styleSheet(),
             QStringLiteral(".QFrame#m_dashboardFrame{\nborder:1px solid rgb(123, 123, 123);\nborder-bottom:0px;\n"
                            "border-left:0px;\nborder-right:0px;\n}"));
    // The separators set a color instead of a border, as a plain line is drawn in the foreground
    // color.
    for (QFrame *line : {f.ui.line, f.ui.line_2, f.ui.line_3, f.ui.line_4}) {
        QCOMPARE(line->styleSheet(), QStringLiteral("QFrame{\ncolor:rgb(153, 153, 153);\n}"));
        QCOMPARE(line->frameShape(), QFrame::VLine);
        QCOMPARE(line->frameShadow(), QFrame::Plain);
    }
    // The closing brace follows the last rule without a line break, unlike in the sheets above.
    QCOMPARE(f.ui.m_statusbar->styleSheet(),
             QStringLiteral("QStatusBar{\nborder:1px solid rgb(123, 123, 123);\nborder-bottom:0px;\nborder-left:0px;\n"
                            "border-right:0px;}"));
}

void TestMainWindowForm::menus()
{
    Form f;
    // A menu stands in the bar as an action, so its place is checked through the action's menu().
    QList<QAction *> const bar = f.ui.menubar->actions();
    QCOMPARE(bar.size(), 2);
    QCOMPARE(bar.at(0)->menu(), f.ui.m_fileMenu);
    QCOMPARE(bar.at(1)->menu(), f.ui.menuHelp);
    QCOMPARE(f.ui.m_fileMenu->title(), QStringLiteral("File"));
    QCOMPARE(f.ui.menuHelp->title(), QStringLiteral("Help"));

    QList<QAction *> const file = f.ui.m_fileMenu->actions();
    QCOMPARE(file.size(), 2);
    // The separator comes first and Exit last, so entries inserted before the separator stay apart
    // from Exit.
    QVERIFY(file.at(0)->isSeparator());
    QCOMPARE(file.at(1), f.ui.m_actionExit);
    // The ampersand makes x the key for the entry within the open menu; it isn't shown as a
    // character.
    QCOMPARE(f.ui.m_actionExit->text(), QStringLiteral("E&xit"));
    QCOMPARE(f.ui.m_actionExit->toolTip(), QStringLiteral("Exit the application"));
    QCOMPARE(f.ui.m_actionExit->statusTip(), QStringLiteral("Exit the application"));
    QCOMPARE(f.ui.m_actionExit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    // The action belongs to the window and not to the menu, so clearing the menu would not delete
    // it.
    QCOMPARE(f.ui.m_actionExit->parent(), &f.window);

    // Compares the whole list, so a second entry in the Help menu would fail here.
    QCOMPARE(f.ui.menuHelp->actions(), QList<QAction *>({f.ui.m_actionAbout}));
    QCOMPARE(f.ui.m_actionAbout->text(), QStringLiteral("About..."));
    QCOMPARE(f.ui.m_actionAbout->toolTip(), QStringLiteral("About Quorvane"));
}

void TestMainWindowForm::barsInOrder()
{
    Form f;
    QCOMPARE(itemNames(f.ui.verticalLayout_8), QStringList({"frame", "m_splitter"}));
    // Index 1 is the splitter. With the stretch it takes the extra height when the window grows,
    // and the bar above keeps its own.
    QCOMPARE(f.ui.verticalLayout_8->stretch(1), 1);
    QCOMPARE(itemNames(f.ui.horizontalLayout),
             QStringList({"m_logInOutToolButton", "spacer", "m_timeControlsSliderLayout", "spacer",
                          "m_supportToolButton", "m_settingsToolButton"}));
    // Spacers count as entries, so index 2 is the time controls' layout: button 0, spacer 1,
    // layout 2. It takes the extra width.
    QCOMPARE(f.ui.horizontalLayout->stretch(2), 1);
    QCOMPARE(itemNames(f.ui.m_navBarLayout), QStringList({"frame_2", "m_navBarScrollArea", "frame_3"}));
    QCOMPARE(itemNames(f.ui.horizontalLayout_8),
             QStringList({"label_27", "m_navBarSearchLineEdit", "m_navBarSearchPreviousToolButton",
                          "m_navBarSearchNextToolButton"}));
    // The two bars lie below the pages in the same column. startState() finds neither of them
    // hidden, so showing only the fitting one is left to the code that uses the form.
    QCOMPARE(itemNames(f.ui.verticalLayout_5),
             QStringList({"m_mainStackedWidget", "m_plotSettingsFrame", "m_dashboardFrame"}));
    QCOMPARE(itemNames(f.ui.m_plotSettingsLayout),
             QStringList({"label_10", "m_plotSettingsLineWidthSpinBox", "line", "label_11",
                          "m_plotSettingsSymbolTypeComboBox", "m_plotSettingsSymbolSizeSpinBox", "line_2",
                          "m_plotSettingsGridCheckBox", "line_3", "m_plotSettingsYAxisAutoscaleCheckBox",
                          "m_plotSettingsYAxisAutoscaleMinimumLabel", "m_plotSettingsYAxisAutoscaleMinimumLineEdit",
                          "m_plotSettingsYAxisAutoscaleMaximumLabel", "m_plotSettingsYAxisAutoscaleMaximumLineEdit",
                          "line_4", "m_plotSettingsAntiAliasCheckBox"}));
    // Only entries 1, 4 and 5 may grow: the line width, the symbol type and the symbol size. An
    // entry inserted before them would shift these numbers.
    for (int i = 0; i < f.ui.m_plotSettingsLayout->count(); ++i)
        QCOMPARE(f.ui.m_plotSettingsLayout->stretch(i), (i == 1 || i == 4 || i == 5) ? 1 : 0);
    // The two spacers set the entries apart in three groups, with adding and removing at one end
    // and the lock alone at the other.
    QCOMPARE(itemNames(f.ui.m_plotSettingsLayout_3),
             QStringList({"m_dashboardAddItemToolButton", "m_dashboardRemoveItemToolButton", "spacer",
                          "m_dashboardHeightLabel", "m_dashboardHeightSpinBox", "m_dashboardTitleLabel",
                          "m_dashboardTitleLineEdit", "m_dashboardTimeLockToolButton",
                          "m_dashboardSettingsToolButton", "spacer", "m_dashboardLockToolButton"}));
    // Five labels, each directly followed by the box it describes; swapping two entries would put
    // a label beside the wrong box.
    QCOMPARE(itemNames(f.ui.horizontalLayout_6),
             QStringList({"label_8", "m_analyticsApiAppComboBox", "label_12", "m_analyticsApiUserComboBox",
                          "label_14", "m_analyticsApiMethodComboBox", "label_24",
                          "m_analyticsApiRequestTypeComboBox", "label_25", "m_analyticsApiPlotComboBox"}));
}

void TestMainWindowForm::tabOrder()
{
    Form f;
    // Only the order among these five is checked; other widgets may come between them. It differs
    // from the order on the screen, as the settings button comes before the log in button.
    QStringList const order{"m_timeControlsSlider", "m_settingsToolButton", "m_logInOutToolButton",
                            "m_timeControlsTimeValueDoubleSpinBox", "m_timeControlsTimeUnitComboBox"};
    QWidget *w = f.ui.m_timeControlsSlider;
    for (int i = 1; i < order.size(); ++i) {
        // Goes on from the widget just found, so each step checks one neighbour: from the slider
        // the next of the five must be the settings button, and so on up to the unit box.
        w = nextOf(w, order);
        QVERIFY(w);
        QCOMPARE(w->objectName(), order.at(i));
    }
}

void TestMainWindowForm::render()
{
    Form f;
    f.window.show();
    // Rendering starts only after the window system has exposed the window, when the layouts have
    // given the widgets their sizes.
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    renderToFile(&f.window, QStringLiteral("mainwindowform.png"));
    // By the order in pages(), 4 is the gateway page and 6 the database page. The picture before
    // the loop shows page 0, the one the form starts with.
    for (int page : {4, 6})
    {
        f.ui.m_mainStackedWidget->setCurrentIndex(page);
        renderToFile(&f.window, QStringLiteral("mainwindowform_page%1.png").arg(page));
    }
}

QTEST_MAIN(TestMainWindowForm)
#include "test_mainwindowform.moc"
