/*
 * Reacts to selections in the navigation tree and runs its search. A selection in one of the other
 * groups takes the current dashboard down through navBarLeaveDashboard, and the item handlers then
 * choose the page of the main stacked widget and refresh it; selecting a dashboard swaps it into
 * the scroll area instead. m_currentDashboard ties these paths together: a scroll position can be
 * saved only while it is set. The search collects hits in a list, selects the first and lets the
 * buttons step through the rest.
 */
#include "mainwindow.h"
#include "mainwindow_dashboardsstate.h"

#include "dashboard.h"
#include "dashboarditemgraphsettingsdialog.h"
#include "dashboarditem.h"
#include "navbar.h"
#include "navbargroup.h"
#include "navbaritem.h"
#include "permission.h"
#include "settingsdialog.h"

#include <QLabel>
#include <QScrollBar>

// ---------------------------------------------------------------- groups

void MainWindow::navBarDashboardKeepScrollPosition()
{
    if (!m_currentDashboard)
        return;
    // The list holds the scroll value as a second field beside each dashboard, and
    // navBarDashboardGroupItemSelected reads it back. The value is right only while the scroll
    // area still shows the current dashboard.
    for (int i = 0; i < m_dashboardItems.size(); ++i) {
        if (m_dashboardItems.object(i) == m_currentDashboard) {
            m_dashboardItems.setObject<1>(i, m_dashboardScrollArea->verticalScrollBar()->value());
            return;
        }
    }
}

void MainWindow::navBarLeaveDashboard()
{
    // The plot settings bar follows the page the item's own handler shows.
    m_dashboardFrame->hide();
    navBarDashboardKeepScrollPosition();
    m_dashboards->m_dashboardItemGraphSettingsDialog->hide();
    // Asked while the dashboard is still current, whereas the bar is updated only after the
    // pointer is cleared, so the two steps cannot be merged.
    bool const tileHadTheBar = timeControlsLockedItem();
    m_currentDashboard = nullptr;
    // The bar showed the tile's own period; it shows and edits the main one now.
    if (tileHadTheBar)
        timeControlsUpdate();
}

void MainWindow::navBarPlantsGroupItemSelected()
{
    // Picks no page itself; that is left to the item handlers further down, such as
    // navBarPlantSelected.
    navBarLeaveDashboard();
}

void MainWindow::navBarSensorNetworkGroupItemSelected()
{
    navBarLeaveDashboard();
}

void MainWindow::navBarModelsGroupItemSelected()
{
    navBarLeaveDashboard();
}

void MainWindow::navBarDevicesGroupItemSelected()
{
    navBarLeaveDashboard();
}

// Empties the scroll area first, then sets up the selected dashboard if the item has one. Without
// one, the data updates and the page switch at the end still run, with m_currentDashboard null.
void MainWindow::navBarDashboardGroupItemSelected(NavBarItem *selectedItem)
{
    navBarDashboardKeepScrollPosition();
    m_plotSettingsFrame->hide();
    m_dashboardFrame->hide();
    dashboardToolBarClear();
    // QScrollArea::setWidget deletes the widget it replaces. Taking the old dashboard out first
    // keeps it alive, which matters because m_dashboardItems still holds its pointer.
    m_dashboardScrollArea->takeWidget();
    // Hides all of them, not just the current one, because m_currentDashboard can already be null
    // although a dashboard was still in the area, as after a search.
    for (int i = 0; i < m_dashboardItems.size(); ++i)
        if (Dashboard *dashboard = m_dashboardItems.object(i))
            dashboard->hide();
    if (m_currentDashboard)
        m_currentDashboard->clearSelection();
    m_currentDashboard = nullptr;

    int const i = m_dashboardItems.indexOf(selectedItem);
    if (Dashboard *dashboard = m_dashboardItems.object(i)) {
        m_dashboardScrollArea->setWidget(dashboard);
        dashboard->setStyleSheet(
            QStringLiteral("Dashboard { background-image: url(:/Quorvane/images/LightCanvas.png); }"));
        dashboard->show();
        m_currentDashboard = dashboard;

        if (dashboard->Type == 1) {
            m_dashboardLockToolButton->show();
            // Unlocked only while the user may write the setup.
            bool const mayWrite = dashboardMayWriteShared(dashboard->SetupId);
            // Without the write right an unlocked dashboard becomes locked: locked() false and
            // mayWrite false give true, and the result goes to both the button and the dashboard.
            bool const locked = dashboard->locked() || !mayWrite;
            m_dashboardLockToolButton->setChecked(locked);
            dashboard->setLocked(locked);
            m_dashboardLockToolButton->setEnabled(false);
            m_dashboardLockToolButton->setIcon(QIcon(locked ? QStringLiteral(":/Quorvane/icons/32x32/Lock.png")
                                                            : QStringLiteral(":/Quorvane/icons/32x32/Unlock.png")));
            if (mayWrite) {
                m_dashboardLockToolButton->setEnabled(true);
                m_dashboardFrame->show();
                m_dashboardAddItemToolButton->setEnabled(!locked);
            } else {
                m_dashboardFrame->hide();
            }
        } else if (dashboardOfAnotherUser(dashboard)) {
            // Its owner's alone: shown as a locked one to a user who may not
            // unlock it.
            m_dashboardLockToolButton->hide();
            dashboard->setLocked(true);
            m_dashboardFrame->hide();
        } else {
            // Reached by dashboards that are neither Type 1 nor another user's; no lock is
            // consulted, so adding items is open at once.
            m_dashboardLockToolButton->hide();
            m_dashboardFrame->show();
            m_dashboardAddItemToolButton->setEnabled(true);
        }
        // The time bar shows the main period again, not a tile's own: the
        // dashboard lets go of the tile, not only its look.
        if (dashboard->selectedItem())
            dashboard->clearSelection();
        timeControlsUpdate();
        // Starting a running QTimer restarts its interval, so without the isActive test each
        // switch would put off the next tick.
        if (dashboardShowsLiveTile() && !m_dataLiveTimer.isActive())
            m_dataLiveTimer.start();
        // Has to follow setWidget, which puts a new widget at the top. The bar limits the value to
        // its range: a stored 400 against a maximum of 250 gives 250.
        m_dashboardScrollArea->verticalScrollBar()->setValue(m_dashboardItems.object<1>(i));
        dashboard->setViewportHeight(m_dashboardScrollArea->height());
    }

    dashboardUpdateData(false);
    dashboardUpdateItems();
    m_dashboards->m_dashboardItemGraphSettingsDialog->hide();
    m_dashboardScrollArea->show();
    m_mainStackedWidget->setCurrentWidget(m_dashboardWidget);
}

void MainWindow::dashboardToolBarClear()
{
    m_dashboardRemoveItemToolButton->setEnabled(false);
    // The casts give the braces one common element type; without them the mixed pointer types
    // would not form a list to loop over. The controls are disabled as well as hidden, so bringing
    // one back takes both steps.
    for (QWidget *widget : {static_cast<QWidget *>(m_dashboardHeightLabel), static_cast<QWidget *>(m_dashboardHeightSpinBox),
                            static_cast<QWidget *>(m_dashboardTitleLabel), static_cast<QWidget *>(m_dashboardTitleLineEdit),
                            static_cast<QWidget *>(m_dashboardTimeLockToolButton),
                            static_cast<QWidget *>(m_dashboardSettingsToolButton)}) {
        widget->hide();
        widget->setEnabled(false);
    }
}

void MainWindow::dashboardScrollAreaUpdate()
{
    if (m_currentDashboard)
        m_currentDashboard->setViewportHeight(m_dashboardScrollArea->height());
}

// ---------------------------------------------------------------- items

// Each handler also runs for every item below its own: only the item's own
// handler, which runs last, picks the page.
void MainWindow::navBarDashboardSharedGroupItemSelected()
{
    // The heading is tested for null first: with neither a heading nor a selection, two null
    // pointers would compare equal and the page would switch.
    if (m_dashboardSharedItem && navBarSelectedItem() == m_dashboardSharedItem)
        m_mainStackedWidget->setCurrentWidget(m_emptyWidget);
}

void MainWindow::navBarDashboardPrivateGroupItemSelected()
{
    if (m_dashboardPrivateItem && navBarSelectedItem() == m_dashboardPrivateItem)
        m_mainStackedWidget->setCurrentWidget(m_emptyWidget);
}

void MainWindow::navBarPlantSelected(NavBarItem *selectedItem)
{
    // Compares the parent, since there are many plants. Only an item directly below the group
    // passes; for a device deeper down the parent is a plant item, and the page is left to that
    // device's own handler.
    if (selectedItem && selectedItem->m_parentNode.data() == m_navBarPlantsGroup)
        m_mainStackedWidget->setCurrentWidget(m_emptyWidget);
}

void MainWindow::navBarDeviceCategorySelected(NavBarItem *selectedItem)
{
    if (selectedItem && selectedItem->m_parentNode.data() == m_navBarDevicesGroup)
        m_mainStackedWidget->setCurrentWidget(m_emptyWidget);
}

void MainWindow::navBarSensorNetworkSensorSelected(NavBarItem *selectedItem)
{
    if (selectedItem)
        navBarDeviceSelected(selectedItem);
}

void MainWindow::navBarSensorNetworkGatewaySensorSelected(NavBarItem *selectedItem)
{
    if (selectedItem)
        navBarDeviceSelected(selectedItem);
}

void MainWindow::navBarChannelPageShow(Slot update)
{
    // Page and time bar come first, then the data is filled in through the member pointer, the one
    // thing that differs between the callers.
    m_mainStackedWidget->setCurrentWidget(m_deviceChannelWidget);
    timeControlsUpdate();
    (this->*update)();
}

// The update functions look the selection up themselves.
void MainWindow::navBarDeviceChannelSelected(NavBarItem *selectedItem)
{
    if (selectedItem)
        navBarChannelPageShow(&MainWindow::deviceUpdate);
}

void MainWindow::navBarDeviceTransformationChannelSelected(NavBarItem *selectedItem)
{
    if (selectedItem)
        navBarChannelPageShow(&MainWindow::deviceTransformationUpdate);
}

void MainWindow::navBarCombinedDeviceChannelSelected(NavBarItem *selectedItem)
{
    if (selectedItem)
        navBarChannelPageShow(&MainWindow::combinedDeviceUpdate);
}

void MainWindow::navBarModelSelected(NavBarItem *)
{
    // Needs no test of the item: when a quantity below the model is selected, this page is set
    // only in passing, as the quantity's own handler runs later and switches to the channel page.
    m_mainStackedWidget->setCurrentWidget(m_emptyWidget);
}

void MainWindow::navBarModelSimulationParameterSelected(NavBarItem *selectedItem)
{
    if (selectedItem)
        navBarChannelPageShow(&MainWindow::modelSimulationUpdate);
}

void MainWindow::navBarModelSimulationAlgebraicVariableSelected(NavBarItem *selectedItem)
{
    if (selectedItem)
        navBarChannelPageShow(&MainWindow::modelSimulationUpdate);
}

void MainWindow::navBarModelSimulationDerivedVariableSelected(NavBarItem *selectedItem)
{
    if (selectedItem)
        navBarChannelPageShow(&MainWindow::modelSimulationUpdate);
}

void MainWindow::navBarModelCalibrationOptimizerVariableSelected(NavBarItem *selectedItem)
{
    if (selectedItem)
        navBarChannelPageShow(&MainWindow::modelCalibrationOptimizerVariableUpdate);
}

void MainWindow::navBarModelCalibrationObjectiveValuesSelected(NavBarItem *selectedItem)
{
    if (selectedItem)
        navBarChannelPageShow(&MainWindow::modelCalibrationObjectiveUpdate);
}

// ---------------------------------------------------------------- search

void MainWindow::navBarSearchTextEdited()
{
    m_navBar->collapseAll();
    m_navBarDashboardsGroup->expandAll();
    m_currentDashboard = nullptr;
    m_mainStackedWidget->setCurrentWidget(m_emptyWidget);
    // Old hits are dropped before the text is read, so empty input ends with no hits and both
    // buttons off.
    m_navBarSearchFoundItems.clear();
    m_navBarSearchCurrentItem = nullptr;
    m_navBarSearchNextToolButton->setEnabled(false);
    m_navBarSearchPreviousToolButton->setEnabled(false);

    // Repeated spaces yield no empty words: Soil, two spaces, temp gives soil and temp. A label
    // Temperature Soil 2 then matches, as the words may stand in any order and inside longer
    // words.
    QStringList const words = m_navBarSearchLineEdit->text().toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return;
    // Plants before Devices, whatever the order of the groups on screen. A
    // branch whose children are still to be made is made when one of them
    // is found; the others stay as they are.
    auto matches = [&words](QString const &label) {
        QString const lowered = label.toLower();
        for (QString const &word : words)
            if (!lowered.contains(word))
                return false;
        return true;
    };
    auto search = [&](auto const &list) {
        // Has to come first, because itemsMade can only return items that exist by then.
        list.makeWhere(matches);
        navBarSearchFindItems(list.itemsMade(), words);
    };
    // The order of these calls is the order of the hits, so it decides which one is selected first
    // and where the next button leads.
    search(m_dashboardItems);
    search(m_plantItems);
    search(m_plantDeviceItems);
    search(m_plantChannelItems);
    search(m_plantTransformationChannelItems);
    search(m_plantCombinedDeviceChannelItems);
    search(m_gatewayItems);
    search(m_nodeItems);
    search(m_sensorItems);
    search(m_gatewaySensorItems);
    search(m_setupModelItems);
    search(m_parameterItems);
    search(m_algebraicVariableItems);
    search(m_derivedVariableItems);
    search(m_optimizerVariableItems);
    search(m_deviceItems);
    search(m_channelItems);
    search(m_transformationChannelItems);
    search(m_combinedDeviceChannelItems);
    if (m_navBarSearchFoundItems.isEmpty())
        return;
    m_navBarSearchCurrentItem = m_navBarSearchFoundItems.first();
    navBarSelectItem(m_navBarSearchCurrentItem);
    m_navBarSearchNextToolButton->setEnabled(true);
    m_navBarSearchPreviousToolButton->setEnabled(true);
}

void MainWindow::navBarSearchFindItems(QList<NavBarItem *> itemList, QStringList searchTextList)
{
    for (NavBarItem *item : qAsConst(itemList)) {
        if (!item)
            continue;
        if (item->hasChildren())
            item->setExpanded(false);
        QString const label = item->text().toLower();
        bool matches = true;
        // An empty word list would match every item; navBarSearchTextEdited returns before it
        // could pass one.
        for (QString const &word : qAsConst(searchTextList))
            matches = matches && label.contains(word);
        if (matches)
            m_navBarSearchFoundItems.append(item);
    }
}

void MainWindow::navBarSearchStep(int step)
{
    if (!m_navBarSearchCurrentItem)
        return;
    int const at = m_navBarSearchFoundItems.indexOf(m_navBarSearchCurrentItem);
    // Past this test the list holds at least one item, so the remainder by count below cannot
    // divide by zero.
    if (at < 0)
        return;
    int const count = m_navBarSearchFoundItems.size();
    // Wraps round at both ends. Adding count keeps the left side of % from going negative: with 5
    // hits, a step of -1 from 0 gives 4 % 5 = 4, and +1 from 4 gives 10 % 5 = 0.
    m_navBarSearchCurrentItem = m_navBarSearchFoundItems.at((at + step + count) % count);
    navBarSelectItem(m_navBarSearchCurrentItem);
}

void MainWindow::navBarSearchNextClicked()
{
    navBarSearchStep(1);
}

void MainWindow::navBarSearchPreviousClicked()
{
    navBarSearchStep(-1);
}
