/*
 * Lets the user pick a setup and switches the window over to it. settingsLoaded() refills the
 * chooser from the store in m_settingsDialog through the menu's search, filters and order, and an
 * activating refill goes on to setupActivated(). That either requests the setup's settings or, if
 * they are loaded already, calls setupSettingsLoaded(), which sets m_currentSetupId and resets
 * timers, analytics, navigation and time limits. Rights decide which setups are listed and whether
 * the configure button shows. Since m_settingsDialog may be null, the methods that use the store
 * test it first.
 */
#include "mainwindow.h"
#include "mainwindow_analyticsstate.h"
#include "mainwindow_dashboardsstate.h"
#include "mainwindow_sensornetworkstate.h"

#include "clock.h"
#include "dashboarditem.h"
#include "dashboarditemgraph.h"
#include "dashboarditemgraphsettingsdialog.h"
#include "model.h"
#include "prompt.h"
#include "settingsdialog.h"
#include "setupconfiguredialog.h"
#include "setupmodel.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QWidgetAction>

// The setups menu: search, filters and sort order.
void MainWindow::setupsMenuSetUp()
{
    // Has to run before appReadSettings(), which checks the actions made here, and before
    // setupsChooserFill(), which reads them and the search field.
    m_setupsMenu = new QMenu(this);
    auto *searchAction = new QWidgetAction(m_setupsMenu);
    auto *searchWidget = new QWidget(m_setupsMenu);
    auto *searchLayout = new QHBoxLayout(searchWidget);
    searchLayout->setContentsMargins(5, 5, 5, 5);
    m_setupsSearchLineEdit = new QLineEdit(searchWidget);
    m_setupsSearchLineEdit->setObjectName(QStringLiteral("m_setupsSearchLineEdit"));
    searchLayout->addWidget(m_setupsSearchLineEdit);
    searchAction->setDefaultWidget(searchWidget);
    m_setupsMenu->addAction(searchAction);
    m_setupsSearchLineEdit->setFocus();
    // textEdited reports typing only, so text set by code starts no refill.
    connect(m_setupsSearchLineEdit, &QLineEdit::textEdited, this, &MainWindow::setupsSearchEdited);
    // Comes on Return and also when the field loses the focus; both close the menu.
    connect(m_setupsSearchLineEdit, &QLineEdit::editingFinished, this, &MainWindow::setupsSearchEditingFinished);
    m_setupsMenu->addSeparator();
    m_setupsMenu->addAction(translate("Show"));
    // Makes an on/off entry and returns it for its member. The leading blanks indent it under its
    // heading and are part of the text given to translate().
    auto checkable = [this](char const *text, bool checked) {
        QAction *action = m_setupsMenu->addAction(translate(text));
        action->setCheckable(true);
        action->setChecked(checked);
        return action;
    };
    m_setupsShowActiveAction = checkable("   Active setups", true);
    m_setupsShowInactiveAction = checkable("   Inactive setups", true);
    m_setupsMenu->addSeparator();
    m_setupsMenu->addAction(translate("Sort order"));
    m_setupsSortAscendingAction = checkable("   Ascending", true);
    m_setupsSortDescendingAction = checkable("   Descending", false);
    // Connected to triggered and not toggled: triggered comes from the user's choice, while
    // setChecked() from appReadSettings() or the sort slots does not emit it and so causes no
    // extra refill.
    connect(m_setupsShowActiveAction, &QAction::triggered, this, &MainWindow::setupsShowActiveSetupsActivated);
    connect(m_setupsShowInactiveAction, &QAction::triggered, this, &MainWindow::setupsShowInactiveSetupsActivated);
    connect(m_setupsSortAscendingAction, &QAction::triggered, this, &MainWindow::setupsSortOrderAscendingActivated);
    connect(m_setupsSortDescendingAction, &QAction::triggered, this, &MainWindow::setupsSortOrderDescendingActivated);
    m_setupsSortAndFilterToolButton->setMenu(m_setupsMenu);
    // Goes over the addresses of the members because the pointers themselves are assigned. The
    // menus start empty, and popUpAtCursor() shows none of them until it has entries.
    for (QMenu **menu : {&m_gatewayContextMenu, &m_gatewaySensorContextMenu, &m_nodeContextMenu, &m_sensorContextMenu})
        *menu = new QMenu(this);
}

// An empty menu is not shown: it would only take the user's next click.
static void popUpAtCursor(QMenu *menu)
{
    // exec() returns once the menu has closed, and events go on being handled meanwhile.
    if (!menu->isEmpty())
        menu->exec(QCursor::pos());
}

void MainWindow::setupGatewayContextMenuRequest()
{
    popUpAtCursor(m_gatewayContextMenu);
}

void MainWindow::setupGatewaySensorContextMenuRequest()
{
    popUpAtCursor(m_gatewaySensorContextMenu);
}

void MainWindow::setupNodeContextMenuRequest()
{
    popUpAtCursor(m_nodeContextMenu);
}

void MainWindow::setupSensorContextMenuRequest()
{
    popUpAtCursor(m_sensorContextMenu);
}

// Also called by the search, filter and sort slots. sender() is then the line edit or the action
// and not m_settingsDialog, so these refills count as a first load and activate a setup.
void MainWindow::settingsLoaded()
{
    // A later emission (a setup created, removed or acknowledged) refills the
    // chooser but keeps the setup shown and its pending edits.
    bool const firstLoad = sender() != m_settingsDialog
        || m_settingsDialog->loadedCause == SettingsDialog::LoadedCause::Catalogue;
    setupsChooserFill(firstLoad);
}

// Rebuilds the list and selects an entry again. With activate it goes for the setup remembered for
// the account, drops the queued requests and activates the result; without it, it looks for the
// entry shown before and leaves m_currentSetupId alone.
void MainWindow::setupsChooserFill(bool activate)
{
    if (activate)
        requestQueueClear();
    QString const account = m_authenticationAccountComboBox->currentText();
    // Read before clear(), which takes the current text and data away.
    QString const shown = m_setupsComboBox->currentText();
    int const shownId = m_setupsComboBox->currentData().isValid() ? m_setupsComboBox->currentData().toInt() : -1;
    m_setupsComboBox->clear();
    if (!m_settingsDialog)
        return;
    // Every word must occur in the name, in any order and case: "hall north" finds "North Hall 2".
    // An empty search leaves no words and so matches all names.
    QStringList const words = m_setupsSearchLineEdit->text().toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Each entry carries its setup's Id: two setups may share a name.
    QVector<QPair<QString, int>> entries;
    for (Setup const &setup : m_settingsDialog->setups.items) {
        // A valid stop time is what makes a setup inactive; each kind has its own filter action.
        bool const inactive = setup.StopDateTime.isValid();
        if (inactive ? !m_setupsShowInactiveAction->isChecked() : !m_setupsShowActiveAction->isChecked())
            continue;
        QString const name = setup.Name.toLower();
        bool matches = true;
        for (QString const &word : words)
            matches = matches && name.contains(word);
        if (!matches || !m_settingsDialog->permissions.hasReadAccessForId(QStringLiteral("Setup"), setup.Id))
            continue;
        entries.append({setup.Name, setup.Id});
    }
    // Compares the names alone, case-sensitively, so "Zoo" comes before "attic". Setups of the
    // same name keep the store's order, which the reversal below turns round as well.
    std::stable_sort(entries.begin(), entries.end(),
                     [](QPair<QString, int> const &a, QPair<QString, int> const &b) { return a.first < b.first; });
    if (!m_setupsSortAscendingAction->isChecked())
        std::reverse(entries.begin(), entries.end());
    for (QPair<QString, int> const &entry : qAsConst(entries))
        m_setupsComboBox->addItem(entry.first, entry.second);
    QString const wanted = activate ? m_lastSelectedSetups.value(account) : shown;
    int const wantedId = activate ? m_lastSelectedSetupIds.value(account, -1) : shownId;
    int index = wantedId < 0 ? -1 : m_setupsComboBox->findData(wantedId);
    // The id counts only while its entry still has the remembered name. If 7 was remembered as
    // "Hall" and is now called "Barn", the search goes on by the name "Hall".
    if (index >= 0 && m_setupsComboBox->itemText(index) != wanted)
        index = -1;
    if (index < 0 && !wanted.isEmpty())
        index = m_setupsComboBox->findText(wanted, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // When neither id nor name is found, for instance because a filter hides the setup, the first
    // entry is taken.
    m_setupsComboBox->setCurrentIndex(index < 0 ? 0 : index);
    m_setupsComboBox->view()->setTextElideMode(Qt::ElideNone);
    m_setupsComboBox->setMinimumWidth(m_setupsComboBox->view()->sizeHintForColumn(0) + 40);
    if (activate)
        setupActivated(m_setupsComboBox->currentIndex());
}

// The setup of the chooser's current entry, by its Id.
Setup *MainWindow::setupChosen() const
{
    if (!m_settingsDialog)
        return nullptr;
    QVariant const id = m_setupsComboBox->currentData();
    if (id.isValid())
        return m_settingsDialog->setups.setupWithId(id.toInt());
    // For an entry that carries no id; where two setups share a name, only the id tells them
    // apart.
    return m_settingsDialog->setups.setupWithName(m_setupsComboBox->currentText());
}

// Another account's store comes: nothing of the setup of the one before
// (its id, the configure button its rights showed, the tile the settings
// dialog held) reaches the next user.
void MainWindow::setupForget()
{
    m_currentSetupId = -1;
    m_setupConfigureToolButton->hide();
    m_deviceMeasurementsDevice = nullptr;
    m_dashboards->m_dashboardItemGraphSettingsDialog->hide();
    m_dashboards->m_dashboardItemGraphSettingsDialog->setGraph(nullptr);
}

// The store is tested first because the other conditions read from it. The setup must also still
// be there, and the user must have the right to write it. Both the button's visibility and the
// click depend on this.
bool MainWindow::setupConfigureAllowed() const
{
    return m_settingsDialog && m_settingsDialog->setups.setupWithId(m_currentSetupId)
        && m_settingsDialog->permissions.hasWriteAccessForId(QStringLiteral("Setup"), m_currentSetupId);
}

// Applies changed rights to what is on screen without activating the setup again, which would stop
// the timers and leave the current dashboard.
void MainWindow::setupRightsFollow()
{
    m_setupConfigureToolButton->setVisible(setupConfigureAllowed());
    dashboardRightsFollow();
    sensorNetworkRightsFollow();
}

// The index is ignored, as setupChosen() asks the chooser itself. If the setup still has to be
// loaded, m_currentSetupId keeps its old value until setupSettingsLoaded() runs.
void MainWindow::setupActivated(int)
{
    if (!m_settingsDialog)
        return;
    Setup *setup = setupChosen();
    if (!setup)
        return;
    if (m_settingsDialog->loadedSetupIds.contains(setup->Id))
        setupSettingsLoaded();
    else
        m_settingsDialog->loadSetupSettings(setup->Id);
}

// Works on the setup chosen when it runs, which may differ from the one whose loading was
// requested if the user has moved on since.
void MainWindow::setupSettingsLoaded()
{
    if (!m_settingsDialog)
        return;
    Setup *setup = setupChosen();
    if (!setup)
        return;
    // Remembered per account, by name and id, for the next activating refill and for
    // appWriteSettings().
    m_lastSelectedSetups.insert(m_authenticationAccountComboBox->currentText(), setup->Name);
    m_lastSelectedSetupIds.insert(m_authenticationAccountComboBox->currentText(), setup->Id);
    // Set before the next line, because setupConfigureAllowed() checks the rights for
    // m_currentSetupId.
    m_currentSetupId = setup->Id;
    m_setupConfigureToolButton->setVisible(setupConfigureAllowed());
    m_deviceMeasurementsDevice = nullptr;
    // Stops the former setup's periodic work. Further down the dashboard timer is started again in
    // any case, and the live timers are asked for only if m_timeControlsLive is set.
    for (QTimer *timer : {&m_dataUpdateTimer, &m_sensorNetwork->m_sensorNetworkUpdateTimer, &m_dataLiveTimer,
                          &m_sensorNetwork->m_sensorNetworkLiveTimer, &m_dashboards->m_dashboardUpdateTimer,
                          &m_analytics->m_analyticsUpdateTimer, &m_analytics->m_analyticsLiveTimer})
        timer->stop();
    m_analytics->m_analyticsDatabase.clear();
    // A pointer into the store, not a copy, so it is good only as long as this m_settingsDialog
    // lives. Devices and id are set after clear() and before recalculate(), so that the
    // recalculation has the new setup to work with.
    m_analytics->m_analyticsDatabase.setupDevices = &m_settingsDialog->setupDevices;
    m_analytics->m_analyticsDatabase.setupId = m_currentSetupId;
    m_analytics->m_analyticsDatabase.recalculate();
    analyticsSetupLoaded();
    m_mainStackedWidget->setCurrentWidget(m_emptyWidget);
    sensorNetworkClear();
    m_currentDashboard = nullptr;

    // One moment for the time controls and all dashboard items, so that their limits agree.
    QDateTime const now = Clock::currentWholeSecond();
    timeControlsPeriod(nullptr).setSetupLimits(setup->StartDateTime, setup->StopDateTime, now);
    m_timeControlsLivePushButton->setChecked(false);
    // A setup with a stop time has ended, so live mode is not offered for it.
    m_timeControlsLivePushButton->setEnabled(!setup->StopDateTime.isValid());
    timeControlsLiveClicked(m_timeControlsLive);
    navBarClear();
    navBarUpdate();
    if (m_timeControlsLive)
        timeControlsRunLiveTimers(true);
    m_dashboards->m_dashboardUpdateTimer.start();
    // Pending dashboard edits survive the activation: they are saved by the
    // next round of the save timer.

    for (int i = 0; i < m_settingsDialog->dashboardItems.count(); ++i) {
        DashboardItem *item = m_settingsDialog->dashboardItems.dashboardItem(i);
        if (!item)
            continue;
        item->timeLockedPeriod().setSetupLimits(setup->StartDateTime, setup->StopDateTime, now);
        // Items of other kinds give null here; only graphs get the place for day and night and are
        // connected.
        if (auto *graph = qobject_cast<DashboardItemGraph *>(item)) {
            graph->setDayNightPlace(setup->LocationLatitude, setup->LocationLongitude, setup->LocationTimeZone);
            dashboardGraphConnect(graph);
        }
    }

    for (SetupModel &setupModel : m_settingsDialog->setupModels.items) {
        Model *model = m_settingsDialog->models.modelWithId(setupModel.ModelId);
        if (!model)
            continue;
        // Emptied first, since this runs at every activation: a model with three variables has
        // three entries after the second time too, not six. A setup model whose model is not in
        // the store is skipped above and keeps its entries.
        setupModel.simulation.algebraicVariables.clear();
        for (ModelAlgebraicVariable const &variable : model->algebraicVariables.items) {
            SetupModelSimulationAlgebraicVariable entry;
            entry.SetupModelId = setupModel.Id;
            entry.AlgebraicVariableId = variable.Id;
            setupModel.simulation.algebraicVariables.add(entry);
        }
    }
}

void MainWindow::setupsSearchEdited()
{
    settingsLoaded();
}

void MainWindow::setupsSearchEditingFinished()
{
    m_setupsMenu->hide();
}

void MainWindow::setupsShowActiveSetupsActivated()
{
    // The action has already changed its check mark when triggered arrives, so the refill reads
    // the new state.
    settingsLoaded();
}

void MainWindow::setupsShowInactiveSetupsActivated()
{
    settingsLoaded();
}

void MainWindow::setupsSortOrderAscendingActivated()
{
    // Choosing the order already in force would uncheck its action; setting both makes the pair
    // behave like radio buttons.
    m_setupsSortAscendingAction->setChecked(true);
    m_setupsSortDescendingAction->setChecked(false);
    settingsLoaded();
}

void MainWindow::setupsSortOrderDescendingActivated()
{
    // setupsChooserFill() looks at the ascending action alone, so unchecking it is what reverses
    // the list.
    m_setupsSortAscendingAction->setChecked(false);
    m_setupsSortDescendingAction->setChecked(true);
    settingsLoaded();
}

void MainWindow::setupConfigureClicked()
{
    if (!m_settingsDialog)
        return;
    Setup *setup = m_settingsDialog->setups.setupWithId(m_currentSetupId);
    // As the button shows: only for those who may write the setup.
    if (!setup || !setupConfigureAllowed())
        return;
    m_settingsDialog->devicesLoadAll();
    m_settingsDialog->setupDevicesLoadAll();
    // The dialog is the store's child: should the store go during the run,
    // the dialog goes with it.
    QPointer<SettingsDialog> store(m_settingsDialog);
    // Guarded because Prompt::exec() lets events run, during which the dialog may be destroyed
    // along with its parent. The pointer is null then and the delete below does nothing.
    QPointer<SetupConfigureDialog> dialog(new SetupConfigureDialog(m_settingsDialog, setup));
    for (SetupRequestSender *sender : dialog->requestSenders()) {
        // Kept in m_setupSenders because a request may end after the dialog is gone, and the
        // navigation bar has to follow that change as well.
        m_setupSenders.append(sender);
        // An ending read after the dialog closed has changed the store.
        connect(sender, &SetupRequestSender::storeChanged, this, [this] { navBarUpdate(); });
    }
    Prompt::exec(dialog);
    delete dialog.data();
    // Null if the store went while the dialog was open; the navigation bar is left alone then.
    if (store)
        navBarUpdate();
}
