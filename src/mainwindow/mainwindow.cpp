/*
 * Builds the main window, prepares its pages and handles its help, settings, support, closing and
 * filtered events. The constructor fixes the start-up order: widgets, navigation bar, pages,
 * log-in dialog, stored settings, network manager, a remembered log-in, and then the timers and
 * the set-up of each area. Graphs, models and timers of the areas live in separate state objects
 * made in the initialiser list, which pagesSetUp() and the area methods then fill and connect.
 * Closing runs through closeEvent(), which can put it off while saves are pending.
 */
#include "mainwindow.h"
#include "mainwindow_analyticsstate.h"
#include "mainwindow_dashboardsstate.h"
#include "mainwindow_exportsstate.h"
#include "mainwindow_itempagesstate.h"
#include "mainwindow_sensornetworkstate.h"

#include "aboutdialog.h"
#include "clock.h"
#include "colorselector.h"
#include "dashboard.h"
#include "logindialog.h"
#include "navbar.h"
#include "navbargroup.h"
#include "navbaritem.h"
#include "networkaccess.h"
#include "plot.h"
#include "plotcurve.h"
#include "plotdata.h"
#include "plotwidget.h"
#include "prompt.h"
#include "settingsdialog.h"
#include "supportdialog.h"

#include <qwt_plot_canvas.h>

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressDialog>

// Members are initialised in the order the class declares them, not in the order of this list. The
// address of m_authentication may be passed on before that member is constructed, but it must not
// be used until then. The state objects exist before the body runs, as the set-up methods reach
// into them.
MainWindow::MainWindow(ClientConfig const &config, QWidget *parent)
    : QMainWindow(parent)
    , m_config(config)
    , m_serviceRequest(&m_authentication, config.centralServiceUrl)
    , m_authentication(config)
    , m_dashboards(std::make_unique<DashboardsState>())
    , m_itemPages(std::make_unique<ItemPagesState>())
    , m_sensorNetwork(std::make_unique<SensorNetworkState>())
    , m_analytics(std::make_unique<AnalyticsState>())
    , m_exports(std::make_unique<ExportsState>())
{
    m_checkForUpdatesAtStartup = true;
    setupUi(this);
    connect(m_actionAbout, &QAction::triggered, this, &MainWindow::helpAbout);

    m_splitter->setStyleSheet(QStringLiteral("QSplitter::handle { background-image: url(:/Quorvane/images/Splitter.png); }"));
    m_splitter->setHandleWidth(1);
    setStyleSheet(QStringLiteral("QToolButton { border: none; } ")
                  + QStringLiteral("QToolButton:checked { padding:-2px;background-color: rgb(200, 200, 200); "
                                   "border:1px solid rgb(123, 123, 123); border-radius: 3px;} ")
                  + QStringLiteral("QToolButton::menu-button {border: none;bottom: 2px;}"));
    // The selector names the widget by its object name, so the background image does not pass to
    // the widgets on its pages.
    m_mainStackedWidget->setStyleSheet(
        QStringLiteral("QWidget#m_mainStackedWidget {background-image: url(:/Quorvane/images/LightCanvas.png);}"));
    m_plotSettingsFrame->hide();
    m_dashboardFrame->hide();
    connect(m_actionExit, &QAction::triggered, this, &QWidget::close);

    // The label only holds a place in the form. Deleting it takes it out of its parent, and the
    // null keeps the form's member from dangling.
    delete m_emptyPlaceholderLabel;
    m_emptyPlaceholderLabel = nullptr;
    m_mainStackedWidget->setCurrentWidget(m_emptyWidget);

    // Navigation bar with its first five groups, and its search.
    navBarSetUp();

    m_dashboards->m_dashboardUpdateTimer.setInterval(2000);
    pagesSetUp();

    // The window is the dialog's parent and so deletes it.
    m_logInDialog = new LogInDialog(this);
    connect(m_logInOutToolButton, &QToolButton::clicked, this, &MainWindow::authenticationLogInOutClicked);
    connect(m_logInDialog, &LogInDialog::logInClicked, this, &MainWindow::authenticationDialogLogInClicked);
    connect(m_logInDialog, &LogInDialog::cancelClicked, this, &MainWindow::authenticationDialogCancelClicked);
    // activated() comes from a choice by the user and not from a change of index in code, so
    // filling the box does not trigger an account switch.
    connect(m_authenticationAccountComboBox, QOverload<int>::of(&QComboBox::activated), this,
            &MainWindow::authenticationAccountActivated);

    setupsMenuSetUp();

    appReadSettings();
    m_logInDialog->show();

    // The manager's finished() signal reports every request sent through it, so networkReply() is
    // the common entry for those replies.
    m_networkAccessManager = NetworkAccess::create(this);
    connect(m_networkAccessManager, &QNetworkAccessManager::finished, this, &MainWindow::networkReply);
    connect(m_networkAccessManager, &QNetworkAccessManager::sslErrors, this, &MainWindow::sslErrors);
    // The remembered log-in goes out once the manager exists. The slots
    // below are connected after it is sent; that is safe, as no reply is read
    // before the event loop runs. A configuration that cannot serve it is
    // named first; a remembered password that no longer deciphers is not
    // sent, the user types it again.
    bool const configured = configurationCheck(false);
    // With an empty organisation name nothing is sent, and the dialog shown above waits for the
    // user.
    if (configured && !m_authentication.organisationFullName.isEmpty() && m_authentication.passwordReadable())
        authenticationLogIn();
    // Null until a settings dialog exists; settingsClicked() and supportClicked() test for it and
    // do nothing meanwhile. It is set before their buttons are connected.
    m_settingsDialog = nullptr;

    connect(m_supportToolButton, &QToolButton::clicked, this, &MainWindow::supportClicked);
    connect(m_settingsToolButton, &QToolButton::clicked, this, &MainWindow::settingsClicked);
    m_supportToolButton->hide();

    // Setting an interval does not start a stopped timer. The pattern here is a short period of
    // half a second for updates and a long one of ten seconds for live mode.
    m_dataUpdateTimer.setInterval(500);
    m_dataLiveTimer.setInterval(10000);
    m_sensorNetwork->m_sensorNetworkUpdateTimer.setInterval(500);
    m_sensorNetwork->m_sensorNetworkLiveTimer.setInterval(10000);

    // Analytics group with its four entries; their pages belong to the
    // analytics views.
    m_analytics->m_analyticsUpdateTimer.setInterval(500);
    m_analytics->m_analyticsLiveTimer.setInterval(10000);
    m_navBarAnalyticsGroup = navBarAddGroup("Analytics", false);
    m_navBarAnalyticsGroup->setExpanded(false);
    m_analytics->m_analyticsServerNavBarItem = m_navBarAnalyticsGroup->addItem(translate("Server"), QPixmap());
    m_analytics->m_analyticsDatabaseNavBarItem = m_navBarAnalyticsGroup->addItem(translate("Database"), QPixmap());
    m_analytics->m_analyticsApiNavBarItem = m_navBarAnalyticsGroup->addItem(translate("API"), QPixmap());
    m_analytics->m_analyticsClicksNavBarItem = m_navBarAnalyticsGroup->addItem(translate("Clicks"), QPixmap());
    m_navBarAnalyticsGroup->setExpanded(false);
    // The click upload (its slot, its call at close and at an account
    // switch) comes with the analytics views.
    m_analytics->m_analyticsClicksTimer.setInterval(60000);
    // Running from here on, with the first tick due after one minute.
    m_analytics->m_analyticsClicksTimer.start();

    connect(m_setupsComboBox, QOverload<int>::of(&QComboBox::activated), this, &MainWindow::setupActivated);
    m_setupConfigureToolButton->hide();
    connect(m_setupConfigureToolButton, &QToolButton::clicked, this, &MainWindow::setupConfigureClicked);

    timeControlsSetUp();

    // Ticks ten times a second once the event loop runs; an earlier tick cannot come, since timers
    // need that loop.
    connect(&m_requestTimer, &QTimer::timeout, this, &MainWindow::requestTimerTimeout);
    m_requestTimer.setInterval(100);
    m_requestTimer.start();

    // Each area below connects its own widgets and timers.
    // Dashboards: graphs, live, editing, saving, tiles and drops. Set up
    // ahead of the item pages, so that each data timer tick serves the shown
    // dashboard first.
    dashboardsSetUp();

    // Item pages: loading, live mode, graph tools, device page
    itemPagesSetUp();

    // Export downloads and export files
    exportsSetUp();

    // Sensor network page
    connect(&m_sensorNetwork->m_sensorNetworkUpdateTimer, &QTimer::timeout, this, &MainWindow::gatewayUpdate);
    // Slots of one signal run in the order they were connected, so at each tick the gateway is
    // handled before the node, here and for the live timer.
    connect(&m_sensorNetwork->m_sensorNetworkUpdateTimer, &QTimer::timeout, this, &MainWindow::nodeUpdate);
    connect(&m_sensorNetwork->m_sensorNetworkLiveTimer, &QTimer::timeout, this, &MainWindow::gatewayLiveUpdate);
    connect(&m_sensorNetwork->m_sensorNetworkLiveTimer, &QTimer::timeout, this, &MainWindow::nodeLiveUpdate);

    // Analytics pages and the click upload
    analyticsSetUp();

    show();
    raise();

    // Queued, so the emitter returns first and the dialog opens from the event loop instead of
    // inside the code that emitted the signal. The connection is made before the check that
    // follows.
    connect(this, &MainWindow::showUpdatesDialogSignal, this, &MainWindow::showUpdatesDialog, Qt::QueuedConnection);
    // Without its key or address the version list cannot be asked for; the
    // configuration box has named them.
    QStringList const problems = m_config.problems();
    // Either of these two problems alone stops the check; other problems in the list do not.
    if (!problems.contains(QStringLiteral("Service/ApplicationKey")) && !problems.contains(QStringLiteral("Service/CentralUrl")))
        checkForUpdates();
}

MainWindow::~MainWindow()
{
    // The tree goes while the pages its selection handlers touch still exist.
    navBarClear();
    // Deleted by hand because the base class would delete child widgets only after this class's
    // own members are gone. The null marks the bar as gone for code that runs during the rest of
    // the destruction.
    delete m_navBar;
    m_navBar = nullptr;
}

// Looks the text up under the fixed context "MainWindow"; Qt returns the text itself when it has
// no translation.
QString MainWindow::translate(char const *text) const
{
    return QCoreApplication::translate("MainWindow", text);
}

QString MainWindow::stream()
{
    return QString();
}

// Puts a graph without zoom, property or context menus in the place of a form's placeholder label
// and hands the graph and its curve back through the two pointers. The placeholder is deleted
// here, but its pointer comes by value, so the caller has to null its own member afterwards. The
// graph goes into row 1 of the grid and spans the given number of columns.
void MainWindow::pagePlotSetUp(PlotWidget **plotWidget, PlotCurve **curve, QGridLayout *layout, QLabel *placeholder,
                               int columnSpan)
{
    auto *widget = new PlotWidget();
    widget->setStyleSheet(QStringLiteral("Plot { background-color: rgb( 230, 230, 230 ) };"));
    widget->enableZoom(false);
    widget->enableProperties(false);
    widget->enableValueInspector(true);
    widget->m_plot->valueInspectorToggled(true);
    widget->enableSelect(true);
    widget->m_contextMenuEnabled = false;
    layout->addWidget(widget, 1, 0, 1, columnSpan);
    // The present width becomes the minimum, with 200 pixels of height; the vertical policy lets
    // the graph take up spare height.
    widget->setMinimumSize(widget->width(), 200);
    widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    // The cast gives null when the plot draws on another kind of canvas, and the frame styling is
    // then left out.
    if (auto *canvas = qobject_cast<QwtPlotCanvas *>(widget->m_plot->canvas())) {
        canvas->setFrameShadow(QFrame::Plain);
        canvas->setFrameShape(QFrame::NoFrame);
        canvas->setBorderRadius(2);
    }
    delete placeholder;
    auto *plotCurve = new PlotCurve();
    plotCurve->attach(widget->m_plot);
    // Starts the curve with an empty series, so it has data to refer to before any samples arrive.
    plotCurve->setData(new PlotData(QVector<double>(), QVector<double>(), 0.0));
    *plotWidget = widget;
    *curve = plotCurve;
}

// Prepares the widgets of the form that the areas share and joins the log and analytics models to
// their proxies. It needs setupUi() and the state objects, and it may run only once, because it
// deletes placeholder labels and inserts widgets into layouts.
void MainWindow::pagesSetUp()
{
    // Dashboard page: the rows are built by the dashboards code.
    m_dashboardScrollArea->installEventFilter(this);
    m_scrollAreaWidgetContents->hide();
    m_dashboardScrollArea->hide();
    m_dashboardRemoveItemToolButton->setEnabled(false);
    m_currentDashboard = nullptr;

    // Plot settings bar.
    m_plotSettingsLineColorSelector = new ColorSelector(m_plotSettingsFrame);
    m_plotSettingsLineColorSelector->setObjectName(QStringLiteral("m_plotSettingsLineColorSelector"));
    m_plotSettingsLayout->insertWidget(2, m_plotSettingsLineColorSelector);
    for (char const *symbol : {"None", "Circle", "Square", "Triangle", "Diamond", "Plus", "Cross", "Star 1",
                               "Star 2", "Hexagon"})
        m_plotSettingsSymbolTypeComboBox->addItem(QString::fromLatin1(symbol));
    m_plotSettingsSymbolColorSelector = new ColorSelector(m_plotSettingsFrame);
    m_plotSettingsSymbolColorSelector->setObjectName(QStringLiteral("m_plotSettingsSymbolColorSelector"));
    // Index 7 counts the line colour selector already inserted at 2. In the reverse order this
    // selector would first land at 7 and then be pushed to 8.
    m_plotSettingsLayout->insertWidget(7, m_plotSettingsSymbolColorSelector);
    // The controls of the bar share one slot, which receives none of the new values and so has to
    // work from the widgets' state. The spin boxes also signal when code sets their value, unlike
    // activated(), clicked() and editingFinished(), which follow the user's actions.
    connect(m_plotSettingsLineWidthSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &MainWindow::timeControlsTimerTimeout);
    connect(m_plotSettingsLineColorSelector, &ColorSelector::colorSelected, this, &MainWindow::timeControlsTimerTimeout);
    connect(m_plotSettingsSymbolTypeComboBox, QOverload<int>::of(&QComboBox::activated), this,
            &MainWindow::timeControlsTimerTimeout);
    connect(m_plotSettingsSymbolSizeSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &MainWindow::timeControlsTimerTimeout);
    connect(m_plotSettingsSymbolColorSelector, &ColorSelector::colorSelected, this,
            &MainWindow::timeControlsTimerTimeout);
    connect(m_plotSettingsGridCheckBox, &QCheckBox::clicked, this, &MainWindow::timeControlsTimerTimeout);
    connect(m_plotSettingsYAxisAutoscaleMinimumLineEdit, &QLineEdit::editingFinished, this,
            &MainWindow::timeControlsTimerTimeout);
    connect(m_plotSettingsYAxisAutoscaleMaximumLineEdit, &QLineEdit::editingFinished, this,
            &MainWindow::timeControlsTimerTimeout);
    connect(m_plotSettingsAntiAliasCheckBox, &QCheckBox::clicked, this, &MainWindow::timeControlsTimerTimeout);

    // Device, channel and gateway pages: one graph each.
    QString const panel = QStringLiteral(".QWidget { background-color: rgb( 230, 230, 230 ); border-radius: 3px; padding: 6px; }");
    // The leading dot in the selector matches plain QWidget objects and not subclasses, so the
    // labels, buttons and graph inside the panel keep their own look.
    m_devicePlotWidget->setStyleSheet(panel);
    pagePlotSetUp(&m_itemPages->m_devicePlot, &m_itemPages->m_devicePlotCurve, m_devicePlotWidgetGridLayout,
                  m_devicePlotPlaceholderLabel, 7);
    // The label was deleted by the call above, which could not clear this member itself.
    m_devicePlotPlaceholderLabel = nullptr;
    m_deviceChannelPlotWidget->setStyleSheet(panel);
    pagePlotSetUp(&m_itemPages->m_deviceChannelPlot, &m_itemPages->m_deviceChannelPlotCurve,
                  m_deviceChannelPlotWidgetGridLayout, m_deviceChannelPlotPlaceholderLabel, 2);
    m_deviceChannelPlotPlaceholderLabel = nullptr;
    m_gatewayCommandsWidget->setStyleSheet(panel);
    m_gatewayCommandsTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_gatewayLogWidget->setStyleSheet(panel);
    m_gatewayLogListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_gatewayLogListView->installEventFilter(this);
    m_gatewayPlotWidget->setStyleSheet(panel);
    pagePlotSetUp(&m_sensorNetwork->m_gatewayGraph, &m_sensorNetwork->m_gatewayGraphCurve, m_gatewayPlotGridLayout, m_gatewayPlotPlaceholderLabel, 7);
    m_gatewayPlotPlaceholderLabel = nullptr;
    m_sensorNetwork->m_nodeLogModelSortFilterProxy.setSourceModel(&m_sensorNetwork->m_nodeLogModel);
    // The filter starts from the buttons' checked state, so the first rows shown agree with what
    // the buttons display. The same is done for the server log below.
    m_sensorNetwork->m_nodeLogModelSortFilterProxy.setShowInfo(m_gatewayLogInfoToolButton->isChecked());
    m_sensorNetwork->m_nodeLogModelSortFilterProxy.setShowWarning(m_gatewayLogWarningToolButton->isChecked());
    m_sensorNetwork->m_nodeLogModelSortFilterProxy.setShowError(m_gatewayLogErrorToolButton->isChecked());
    m_sensorNetwork->m_nodeLogModelSortFilterProxy.setShowDebug(m_gatewayLogDebugToolButton->isChecked());
    // Sorting is set on the proxy, so the order of the model beneath stays as it is. Unlike the
    // server log's proxy, this one is not given to its view here.
    m_sensorNetwork->m_nodeLogModelSortFilterProxy.sort(0, Qt::DescendingOrder);

    // Server log of the analytics pages.
    QString const frame = QStringLiteral(".QFrame { background-color: rgb( 230, 230, 230 ); border-radius: 3px; padding: 6px; }");
    m_analyticsServerLogFrame->setStyleSheet(frame);
    m_analytics->m_analyticsServerLogModelSortFilterProxy.setSourceModel(&m_analytics->m_analyticsServerLogModel);
    m_analytics->m_analyticsServerLogModelSortFilterProxy.setShowInfo(m_analyticsServerLogInfoToolButton->isChecked());
    m_analytics->m_analyticsServerLogModelSortFilterProxy.setShowWarning(
        m_analyticsServerLogWarningToolButton->isChecked());
    m_analytics->m_analyticsServerLogModelSortFilterProxy.setShowError(
        m_analyticsServerLogErrorToolButton->isChecked());
    m_analytics->m_analyticsServerLogModelSortFilterProxy.setShowDebug(
        m_analyticsServerLogDebugToolButton->isChecked());
    m_analytics->m_analyticsServerLogModelSortFilterProxy.sort(0, Qt::DescendingOrder);
    m_analytics->m_analyticsServerLogModelSortFilterProxy.setDeviceId(0);
    m_analyticsServerLogListView->setModel(&m_analytics->m_analyticsServerLogModelSortFilterProxy);
    m_analyticsServerLogListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_analyticsServerLogListView->installEventFilter(this);
    m_analytics->m_analyticsDatabaseSortFilterProxyModel.setSourceModel(&m_analytics->m_analyticsDatabase);
    m_analyticsDatabaseTableView->setModel(&m_analytics->m_analyticsDatabaseSortFilterProxyModel);
    // Follows setModel(), since the sort request goes to the model the view has at that moment.
    m_analyticsDatabaseTableView->sortByColumn(1, Qt::DescendingOrder);
    m_analyticsDatabaseFrame->setStyleSheet(frame);
    m_analyticsApiFrame->setStyleSheet(frame);
    m_analytics->m_analyticsApiSortFilterProxyModel.setSourceModel(&m_analytics->m_analyticsApi);
    m_analyticsApiTableView->setModel(&m_analytics->m_analyticsApiSortFilterProxyModel);
    m_analyticsApiTableView->sortByColumn(1, Qt::AscendingOrder);
    // Sized to their contents now and at each refresh, never on every
    // change: a table of a thousand rows would be measured again per move.
    m_analyticsApiTableView->horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);
    // A hidden column stays in the model, so column numbers do not shift and the sort above still
    // means column 1. The view must have its model first, or there is no column to hide.
    m_analyticsApiTableView->hideColumn(0);
    m_analytics->m_analyticsClicksSortFilterProxyModel.setSourceModel(&m_analytics->m_analyticsClicks);
    m_analyticsClicksTableView->setModel(&m_analytics->m_analyticsClicksSortFilterProxyModel);
    m_analyticsClicksTableView->sortByColumn(3, Qt::DescendingOrder);
    m_analyticsClicksTableView->horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);
    m_analyticsClicksFrame->setStyleSheet(frame);
}

// The dialog lives on the stack and is destroyed on return, so nothing may keep a pointer to it.
void MainWindow::helpAbout()
{
    AboutDialog dialog(this, m_config);
    Prompt::exec(&dialog);
}

void MainWindow::settingsClicked()
{
    if (!m_settingsDialog)
        return;
    m_settingsDialog->show();
    // Brings a dialog that is already open to the front, where show() alone would change nothing.
    m_settingsDialog->raise();
}

void MainWindow::supportClicked()
{
    // The support dialog is handed the settings dialog, so it is not opened before that one
    // exists.
    if (!m_settingsDialog)
        return;
    SupportDialog dialog(this, m_currentSetupId, m_settingsDialog);
    Prompt::exec(&dialog);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Asked to close while a log-out or switch waits for its saves: the
    // close comes once they are done.
    if (m_pendingFlushing) {
        m_closeWhenFlushed = true;
        // Refusing the event keeps the window open; the flag set above records that the close is
        // still wanted.
        event->ignore();
        return;
    }
    // Pending work is flushed before the settings are written, and the event is accepted last,
    // after both calls have returned.
    pendingFlush();
    appWriteSettings();
    event->accept();
}

// Runs for the application's events, not just this window's, so work added here is paid on each of
// them. Returning true withholds the event from its target; anything not handled goes to the base
// class.
bool MainWindow::eventFilter(QObject *object, QEvent *event)
{
    QEvent::Type const type = event->type();
    // Counted before any of the cases below can return, so a copy keystroke that is consumed here
    // still reaches the counter.
    m_analytics->m_analyticsClicksCounter.countEvent(object, event);
    // Passes the new height to the shown dashboard and lets the event travel on, as the scroll
    // area must still lay itself out. There may be no dashboard, hence the null test.
    if (type == QEvent::Resize && object == m_dashboardScrollArea && m_currentDashboard)
        m_currentDashboard->setViewportHeight(m_dashboardScrollArea->height());
    // Copy in the two log lists takes the selected rows as text, one line each. The type test
    // makes the cast to QKeyEvent valid, and the comparison with the two views does the same for
    // the cast to an item view.
    if (type == QEvent::KeyPress && (object == m_gatewayLogListView || object == m_analyticsServerLogListView)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Copy)) {
            auto *view = static_cast<QAbstractItemView *>(object);
            QStringList lines;
            // A view has no selection model until it is given a model; the list of lines then
            // stays empty.
            if (view->selectionModel()) {
                for (QModelIndex const &index : view->selectionModel()->selectedIndexes())
                    lines << index.data(Qt::DisplayRole).toString();
            }
            // With nothing selected the clipboard keeps its content, though the key is still
            // consumed.
            if (!lines.isEmpty())
                QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')), QClipboard::Clipboard);
            // Stops the view's own copy handling, which would replace the clipboard text with that
            // of the current item alone.
            return true;
        }
    }
    return QMainWindow::eventFilter(object, event);
}
