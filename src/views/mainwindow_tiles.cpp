/*
 * Lets the user work on the tiles of the current dashboard: select, add, remove, resize, title and
 * lock them, mark periods in their graphs and drop navigation items on them as curves. Most slots
 * start from the current dashboard and its selected tile, change the object in place and mark the
 * tile or dashboard as modified for saving. Adding and removing take two steps: the click sends a
 * request, and the tile enters or leaves the stores and its dashboard when the reply is read. The
 * graph settings dialog is shared by all tiles and holds a graph pointer, so it has to be cleared
 * before a tile goes.
 */
#include "mainwindow.h"
#include "mainwindow_dashboardsstate.h"

#include "channel.h"
#include "clock.h"
#include "combinedchannelsource.h"
#include "dashboard.h"
#include "dashboarditemgraphcurve.h"
#include "dashboarditemgraph.h"
#include "dashboarditemgraphsettingsdialog.h"
#include "dashboarditems.h"
#include "dashboardrow.h"
#include "device.h"
#include "devicetransformation.h"
#include "devicetransformations.h"
#include "model.h"
#include "navbar.h"
#include "navbaritem.h"
#include "plot.h"
#include "plotarea.h"
#include "plotmoveablemarker.h"
#include "plotselector.h"
#include "plottracker.h"
#include "plotwidget.h"
#include "prompt.h"
#include "settingsdialog.h"
#include "setupdevice.h"
#include "setupmodel.h"
#include "setupmodelcalibrationentries.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

namespace {
// The whole body of the request that adds a tile; what is wanted stands in the query of its URL.
char const *const declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
}

// Sets both pointers to null first and fills them only together with a true result. Callers may
// rely on true meaning that the current dashboard exists too. A selected tile that no row holds
// counts as no selection.
bool MainWindow::dashboardSelectedItemWithRow(DashboardItem **item, DashboardRow **row) const
{
    *item = nullptr;
    *row = nullptr;
    if (!m_currentDashboard)
        return false;
    DashboardItem *selected = m_currentDashboard->selectedItem();
    DashboardRow *holder = selected ? m_currentDashboard->itemRow(selected) : nullptr;
    if (!holder)
        return false;
    *item = selected;
    *row = holder;
    return true;
}

void MainWindow::dashboardItemSelected()
{
    // Cleared first, so that no selection, a locked dashboard or a tile being removed leaves the
    // bar without the controls of the previous tile.
    dashboardToolBarClear();
    DashboardItem *item = nullptr;
    DashboardRow *row = nullptr;
    if (!dashboardSelectedItemWithRow(&item, &row))
        return;
    if (!m_currentDashboard->locked() && !dashboardRemovalOut(true, item->Id)) {
        m_dashboardRemoveItemToolButton->setEnabled(true);
        m_dashboardHeightLabel->setVisible(true);
        m_dashboardHeightLabel->setEnabled(true);
        m_dashboardHeightSpinBox->setVisible(true);
        m_dashboardHeightSpinBox->setEnabled(true);
        // Showing the row's height is no edit, even where the box has to
        // round it into its range.
        {
            QSignalBlocker blocker(m_dashboardHeightSpinBox);
            m_dashboardHeightSpinBox->setValue(row->HeightPercentage);
        }
        m_dashboardTitleLabel->setVisible(true);
        m_dashboardTitleLabel->setEnabled(true);
        m_dashboardTitleLineEdit->setVisible(true);
        m_dashboardTitleLineEdit->setEnabled(true);
        {
            // setText would emit textChanged, and merely selecting a tile must not count as an
            // edit of its title.
            QSignalBlocker blocker(m_dashboardTitleLineEdit);
            m_dashboardTitleLineEdit->setText(item->Title);
        }
        m_dashboardTimeLockToolButton->setVisible(true);
        m_dashboardTimeLockToolButton->setEnabled(true);
        // setChecked does not emit clicked, so showing the lock state is not taken for a click on
        // the button.
        m_dashboardTimeLockToolButton->setChecked(item->TimeLocked);
        m_dashboardSettingsToolButton->setVisible(true);
        m_dashboardSettingsToolButton->setEnabled(true);
        m_dashboardSettingsToolButton->setChecked(m_dashboards->m_dashboardItemGraphSettingsDialog->isVisible());
        // The dialog follows the selection even while it is hidden. A selected tile that is not a
        // graph leaves the dialog's graph as it was.
        if (auto *graph = qobject_cast<DashboardItemGraph *>(item))
            m_dashboards->m_dashboardItemGraphSettingsDialog->setGraph(graph);
    }
    // Stands outside the branch so that the time bar also follows a tile selected on a locked
    // dashboard.
    timeControlsUpdate();
}

void MainWindow::dashboardItemDoubleClicked()
{
    DashboardItem *item = nullptr;
    DashboardRow *row = nullptr;
    if (dashboardSelectedItemWithRow(&item, &row) && !dashboardRemovalOut(true, item->Id)) {
        if (auto *graph = qobject_cast<DashboardItemGraph *>(item)) {
            // Set before the dialog is shown, so that it does not come up with the graph it held
            // before.
            m_dashboards->m_dashboardItemGraphSettingsDialog->setGraph(graph);
            m_dashboards->m_dashboardItemGraphSettingsDialog->show();
        }
    }
    m_dashboardSettingsToolButton->setChecked(true);
}

void MainWindow::dashboardItemMoved()
{
    if (!m_currentDashboard)
        return;
    // The arrangement belongs to the dashboard, so the dashboard is marked and not the tile.
    // Without write permission the move stays on screen but is not marked for saving.
    if (dashboardWritable(m_currentDashboard))
        dashboardMarkModified(m_currentDashboard);
    m_currentDashboard->setViewportHeight(m_dashboardScrollArea->height());
}

void MainWindow::dashboardAddItemClicked()
{
    if (!m_currentDashboard || !m_settingsDialog || m_currentDashboard->locked()
        || !dashboardWritable(m_currentDashboard))
        return;
    // For a dashboard with Id 12 the query reads ?dashboardId=12&dashboardItemType=0. Nothing is
    // added to the dashboard here; the tile appears once dashboardItemCreatedRead has read it.
    QString const url = m_serviceRequest.organisationUrlKeyLast(
        QStringLiteral("/DashboardItems"), QStringLiteral("?dashboardId=") + QString::number(m_currentDashboard->Id)
            + QStringLiteral("&dashboardItemType=0"));
    QNetworkReply *reply = send("POST", url, QByteArray(declaration));
    m_waitCursor.hold(reply);
    dashboardAdditionSent(reply, translate("Addition of a tile to the dashboard \"%1\"").arg(m_currentDashboard->Name));
}

void MainWindow::dashboardRemoveItemClicked()
{
    if (!m_currentDashboard || !m_currentDashboard->selectedItem() || m_currentDashboard->locked()
        || !dashboardWritable(m_currentDashboard))
        return;
    // No is the default button, so a hasty Enter removes nothing.
    if (Prompt::question(this, translate("Remove dashboard item"),
                         translate("Are you sure you want to remove the selected dashboard item?"),
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // The answer may have come while a reply changed the dashboard.
    DashboardItem *item = m_currentDashboard ? m_currentDashboard->selectedItem() : nullptr;
    if (!item)
        return;
    // Only the id goes out with the request. The tile stays on the dashboard until the deletion is
    // read.
    dashboardRemovalSend(true, item->Id,
                         item->Title.isEmpty() ? translate("a dashboard item")
                                               : translate("the dashboard item \"%1\"").arg(item->Title));
    // The dialog closes as soon as the removal is sent, so the tile is not edited while it waits
    // to go. A hidden dialog keeps its graph until dashboardItemTakeOut clears it.
    if (m_dashboards->m_dashboardItemGraphSettingsDialog->isVisible()) {
        m_dashboards->m_dashboardItemGraphSettingsDialog->setGraph(nullptr);
        m_dashboards->m_dashboardItemGraphSettingsDialog->hide();
    }
}

void MainWindow::dashboardItemCreatedRead()
{
    // Read in the steps of a large reply's read. Logged out or the store
    // changed meanwhile: the tile is no one's.
    QPointer<SettingsDialog> store = m_settingsDialog;
    // The session and the store are noted before the read starts and compared when it ends, since
    // the steps in between let other events run.
    quint64 const session = ServiceSession::current();
    parseOwnedChild(std::make_unique<DashboardItemGraph>(-1, nullptr), QStringLiteral("DashboardItemGraph"),
                    [this, store, session](std::unique_ptr<DashboardItemGraph> read, bool) {
                        // The QPointer turns null when its dialog is destroyed. The test for null
                        // is needed on its own, because two null pointers would compare equal.
                        if (store && store == m_settingsDialog && ServiceSession::current() == session)
                            dashboardItemCreatedTake(std::move(read));
                    });
}

void MainWindow::dashboardItemCreatedTake(std::unique_ptr<DashboardItemGraph> read)
{
    // The pool answers with the tile it keeps, which is either the one just read or another one it
    // already had. Everything below must work on that tile and not on the one read.
    DashboardItem *pooled = m_settingsDialog->dashboardItems.add(read.get());
    auto *graph = qobject_cast<DashboardItemGraph *>(pooled);
    // When the pool kept the tile just read, the unique_ptr must let go of it or the tile would be
    // deleted on return. Otherwise the copy read is of no more use and goes with the unique_ptr.
    if (pooled == read.get())
        read.release();
    if (!graph)
        return;
    m_settingsDialog->writeLedger.written(dashboardLedgerCollection(true), graph->Id);
    // Without the setup the tile gets no limits and no place, but it is still put on its
    // dashboard.
    if (Setup *setup = m_settingsDialog->setups.setupWithId(m_currentSetupId)) {
        // The limits and the time of day as at the setup's activation.
        graph->timeLockedPeriod().setSetupLimits(setup->StartDateTime, setup->StopDateTime,
                                                 Clock::currentWholeSecond());
        // The kept tile, pooled before or not, draws nights where the setup is.
        graph->setDayNightPlace(setup->LocationLatitude, setup->LocationLongitude, setup->LocationTimeZone);
    }
    dashboardGraphConnect(graph);
    // The dashboard the tile was made for: the user may have opened another
    // one while the request was under way.
    Dashboard *dashboard = m_settingsDialog->dashboards.dashboardWithId(graph->DashboardId);
    if (!dashboard)
        return;
    // Only a tile without a row is inserted, so one that is already placed does not get a second
    // place. rowCount() is one past the last row: with rows 0 to 2 the tile goes in at 3, below
    // the others.
    if (!dashboard->itemRow(graph))
        dashboard->insertItem(graph, dashboard->rowCount(), -1);
    dashboardMarkModified(dashboard);
    // The dashboard is filled and marked even when it is not shown. Selecting, sizing and
    // scrolling make sense only for the one on screen.
    if (dashboard != m_currentDashboard)
        return;
    graph->select();
    dashboard->setViewportHeight(m_dashboardScrollArea->height());
    // After the parse, once the new row has its size.
    QTimer::singleShot(0, this, &MainWindow::dashboardScrollToBottom);
}

void MainWindow::dashboardScrollToBottom()
{
    // Delivers the waiting layout requests now. Without this the scroll bar would still have the
    // maximum from before the new row, and the view would stop short of it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    m_dashboardScrollArea->verticalScrollBar()->setValue(m_dashboardScrollArea->verticalScrollBar()->maximum());
}

void MainWindow::dashboardItemDeletedRead(QXmlStreamAttributes const &attributes)
{
    // toInt gives 0 when the attribute is missing or is no number.
    int const id = attributes.value(QLatin1String("Id")).toInt();
    DashboardRemoval *removal = m_dashboards->m_dashboardRemovalReading;
    // Only a removal that concerns a tile, is no mere check and has this id is confirmed. The tile
    // is taken out in any case, whoever asked for its deletion.
    if (removal && removal->tile && !removal->check && removal->id == id)
        removal->confirmed = true;
    dashboardItemTakeOut(id);
}

void MainWindow::dashboardItemTakeOut(int id)
{
    // An id the pool does not know ends here, so a deletion reported twice does no harm the second
    // time.
    DashboardItem *item = m_settingsDialog->dashboardItems.dashboardItemWithId(id);
    if (!item)
        return;
    // The tile leaves the dashboard that holds it, shown or not, and that
    // one is saved without its row.
    Dashboard *dashboard = m_settingsDialog->dashboards.dashboardWithId(item->DashboardId);
    // DashboardId is only the first guess. If that dashboard is gone or has no row with the tile,
    // the others are searched for the one that really holds it.
    if (!dashboard || !dashboard->itemRow(item)) {
        dashboard = nullptr;
        // The loop condition ends the search at the first dashboard that holds the tile.
        for (int i = 0; i < m_settingsDialog->dashboards.count() && !dashboard; ++i) {
            Dashboard *candidate = m_settingsDialog->dashboards.dashboard(i);
            if (candidate && candidate->itemRow(item))
                dashboard = candidate;
        }
    }
    if (!dashboard)
        return;
    // Must come before the tile leaves the pool, or the dialog would keep a pointer to a tile that
    // is gone. It applies to a hidden dialog as well.
    if (m_dashboards->m_dashboardItemGraphSettingsDialog->graph() == item) {
        m_dashboards->m_dashboardItemGraphSettingsDialog->setGraph(nullptr);
        m_dashboards->m_dashboardItemGraphSettingsDialog->hide();
    }
    // Taken out of its row first and out of the pool second. After that only the id is used, as
    // the pointer may no longer be valid.
    dashboard->takeItem(item);
    m_settingsDialog->dashboardItems.remove(id);
    // Nothing is left to save of it.
    m_dashboards->m_modifiedDashboardItemIds.removeAll(id);
    // Removed from the refused ones too, so no bookkeeping for this id outlives the tile.
    m_dashboards->m_dashboardItemsRefused.remove(id);
    dashboardMarkModified(dashboard);
    if (dashboard != m_currentDashboard)
        return;
    dashboardToolBarClear();
    dashboard->setViewportHeight(m_dashboardScrollArea->height());
}

void MainWindow::dashboardHeightPercentageChanged(int percentage)
{
    DashboardItem *item = nullptr;
    DashboardRow *row = nullptr;
    if (!dashboardSelectedItemWithRow(&item, &row))
        return;
    // Only a height the user changed is saved, and only where it may be.
    if (row->HeightPercentage == percentage)
        return;
    // The height belongs to the row, so it is the dashboard that gets marked. The row changes on
    // screen even where the user may not save it.
    row->HeightPercentage = percentage;
    row->update();
    if (dashboardWritable(m_currentDashboard))
        dashboardMarkModified(m_currentDashboard);
}

void MainWindow::dashboardTitleTextChanged(QString const &title)
{
    DashboardItem *item = nullptr;
    DashboardRow *row = nullptr;
    if (!dashboardSelectedItemWithRow(&item, &row))
        return;
    item->Title = title;
    item->m_titleLabel->setText(title);
    // Unlike the height, the title is not compared with the old one, so each call marks the tile.
    // That is why dashboardItemSelected fills the box with its signals blocked.
    timeControlsMarkModified(item);
}

void MainWindow::dashboardTimeLockClicked()
{
    DashboardItem *item = m_currentDashboard ? m_currentDashboard->selectedItem() : nullptr;
    if (!item)
        return;
    // The button has already switched when the click arrives, so isChecked gives the new state.
    item->TimeLocked = m_dashboardTimeLockToolButton->isChecked();
    item->m_timeLockedLabel->setVisible(item->TimeLocked);
    // Locking copies the whole state of the time bar into the tile: range, current time, limits,
    // unit, lock and live mode. Unlocking leaves these values in place, and the next locking
    // overwrites them.
    if (item->TimeLocked) {
        item->TimeLockedFromDateTime = m_timeControlsFromDateTime;
        item->TimeLockedTillDateTime = m_timeControlsTillDateTime;
        item->TimeLockedCurrentDateTime = m_timeControlsCurrentDateTime;
        item->TimeLockedMinimumDateTime = m_timeControlsMinimumDateTime;
        item->TimeLockedMaximumDateTime = m_timeControlsMaximumDateTime;
        item->TimeLockedTimeUnit = m_timeControlsTimeUnit;
        item->TimeLockedLock = m_timeControlsLock;
        item->TimeLockedLive = m_timeControlsLive;
    }
    // The lock state and the copied period must be set before this call and the data update below,
    // since both work with the tile as it now is.
    timeControlsUpdate();
    dashboardUpdateData(false);
    if (auto *graph = qobject_cast<DashboardItemGraph *>(item))
        dashboardUpdateGraphItem(graph);
    timeControlsMarkModified(item);
}

void MainWindow::dashboardSettingsClicked()
{
    if (!m_currentDashboard || !m_currentDashboard->selectedItem())
        return;
    // The button works as a switch: a visible dialog is hidden again, whichever graph it shows.
    if (m_dashboards->m_dashboardItemGraphSettingsDialog->isVisible()) {
        m_dashboards->m_dashboardItemGraphSettingsDialog->hide();
        m_dashboardSettingsToolButton->setChecked(false);
        return;
    }
    if (auto *graph = qobject_cast<DashboardItemGraph *>(m_currentDashboard->selectedItem())) {
        m_dashboards->m_dashboardItemGraphSettingsDialog->setGraph(graph);
        m_dashboards->m_dashboardItemGraphSettingsDialog->show();
    }
    m_dashboardSettingsToolButton->setChecked(true);
}

void MainWindow::dashboardLockClicked()
{
    if (!m_currentDashboard)
        return;
    timeControlsUpdate();
    // The button has already switched, so checked means that the user has just asked to lock.
    if (m_dashboardLockToolButton->isChecked()) {
        m_dashboardLockToolButton->setIcon(QIcon(QStringLiteral(":/Quorvane/icons/32x32/Lock.png")));
        dashboardToolBarClear();
        // A locked dashboard offers no tile editing, so the selection goes together with the tool
        // bar's controls.
        if (DashboardItem *item = m_currentDashboard->selectedItem())
            item->setSelected(false);
        // Edits made in the dialog from now on would change a tile that can
        // no longer be saved.
        m_dashboards->m_dashboardItemGraphSettingsDialog->hide();
        m_dashboardSettingsToolButton->setChecked(false);
        // The call at the top still ran with the tile selected. Now that the selection is gone,
        // the time bar has to be refreshed again.
        timeControlsUpdate();
    } else {
        // Kept only to compare after the prompt. It must not be dereferenced then, because the
        // dashboard may have gone while the question was open.
        Dashboard *dashboard = m_currentDashboard;
        QMessageBox::StandardButton const answer = Prompt::question(
            this, translate("Unlock dashboard"),
            translate("Are you sure you want to unlock this dashboard? All changes you make will also be visible to "
                      "all users with read access to this setup."),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        // The button now serves another dashboard, or none, so the answer no longer applies to it.
        if (dashboard != m_currentDashboard)
            return;
        if (answer != QMessageBox::Yes) {
            // The click had already released the button. It is put back and the method returns
            // before setLocked, so the dashboard stays locked.
            m_dashboardLockToolButton->setChecked(true);
            m_dashboardLockToolButton->setIcon(QIcon(QStringLiteral(":/Quorvane/icons/32x32/Lock.png")));
            return;
        }
        m_dashboardLockToolButton->setIcon(QIcon(QStringLiteral(":/Quorvane/icons/32x32/Unlock.png")));
    }
    // Both branches leave the button in its final state here, so the add button and the dashboard
    // can follow it.
    bool const locked = m_dashboardLockToolButton->isChecked();
    m_dashboardAddItemToolButton->setEnabled(!locked);
    m_currentDashboard->setLocked(locked);
}

void MainWindow::dashboardCurveSettingsTriggered(DashboardItemGraph *graph, PlotCurve *curve)
{
    if (!graph || !curve)
        return;
    // The graph has to be set first, as the curve chosen next is one of its curves.
    m_dashboards->m_dashboardItemGraphSettingsDialog->setGraph(graph);
    m_dashboards->m_dashboardItemGraphSettingsDialog->setCurve(curve);
    m_dashboards->m_dashboardItemGraphSettingsDialog->show();
    m_dashboardSettingsToolButton->setChecked(true);
}

void MainWindow::dashboardCurveRemoveTriggered(DashboardItemGraph *graph, PlotCurve *curve)
{
    if (!graph || !curve || graph->curveCount() == 0)
        return;
    // The graph removes by position, so the pointer is first matched to its index. The loop has to
    // end right after the removal, as the later curves move up and the pointer may no longer be
    // valid. A curve the graph does not hold changes nothing, and the tile is not marked.
    for (int i = 0; i < graph->curveCount(); ++i) {
        if (graph->plotCurve(i) == curve) {
            graph->removeCurve(i);
            timeControlsMarkModified(graph);
            return;
        }
    }
}

void MainWindow::dashboardGraphValueInspectorMoved()
{
    // The graph is known only through sender(), so this slot works as the target of a graph's
    // signal; a direct call finds no graph and returns.
    auto *graph = qobject_cast<DashboardItemGraph *>(sender());
    Plot *plot = graph && graph->m_plotWidget ? graph->plot() : nullptr;
    if (!plot || !plot->m_marker)
        return;
    // Whole seconds since 1970, beyond the year 2038 too.
    qint64 const seconds = qint64(plot->m_marker->xValue());
    // The tile whose marker is dragged owns the time the bar shows.
    if (m_currentDashboard && m_currentDashboard->selectedItem() != graph && m_currentDashboard->itemRow(graph))
        graph->select();
    // The conversion to whole seconds has cut off the fraction, so a marker at 100.9 arrives as
    // 100. The tile is selected before this call because the bar must already be on that tile's
    // period when it takes the time.
    timeControlsCurrentDateTimeChanged(QDateTime::fromSecsSinceEpoch(seconds));
    // The line stands on the instant the bar took, held within the period.
    plot->m_marker->setXValue(double(timeControlsPeriod(graph).current.toSecsSinceEpoch()));
}

void MainWindow::dashboardGraphRegionMarked()
{
    auto *graph = qobject_cast<DashboardItemGraph *>(sender());
    Plot *plot = graph && graph->m_plotWidget ? graph->plot() : nullptr;
    // The plot, its selector and the marked area can each be missing, and the limits are read
    // straight from the area.
    if (!m_currentDashboard || !plot || !plot->m_selector || !plot->m_selector->m_area)
        return;
    // Both limits are copied out because the selection is removed before the period is used.
    double const x1 = plot->m_selector->m_area->m_xMinimum;
    double const x2 = plot->m_selector->m_area->m_xMaximum;
    QDateTime const base = plot->m_tracker ? plot->m_tracker->m_baseDateTime : QDateTime();
    double const baseValue = plot->m_tracker ? plot->m_tracker->m_baseValue : 0.0;
    // Without a base time the axis values cannot be turned into dates. The mark is still removed,
    // so it does not stay on the plot.
    if (base.isNull()) {
        plot->m_selector->removeSelection();
        return;
    }
    // The base time belongs to the base value, and one axis unit is one second. With a base of
    // 12:00:00 at 1000, a limit of 1060 becomes 12:01:00. The cast drops fractions of a second.
    QDateTime const from = base.addSecs(qint64(x1 - baseValue));
    QDateTime const till = base.addSecs(qint64(x2 - baseValue));
    plot->m_selector->removeSelection();
    // A mark narrower than a second can collapse to one instant: offsets of 60.2 and 60.9 both
    // become 60. Such a period would be empty, so it is not zoomed to.
    if (from == till)
        return;
    // A locked tile of a dashboard the user may not change keeps its period.
    if (!timeControlsLockedItem() || dashboardWritable(m_currentDashboard)) {
        timeControlsActivePeriod().zoomTo(from, till);
        // Live mode ends with the zoom, so that the period the user marked is the one that stays.
        timeControlsLiveClicked(false);
    }
    dashboardUpdateData(false);
}

void MainWindow::dashboardGraphKeyEvent(QKeyEvent *event)
{
    if (!m_currentDashboard || !qobject_cast<DashboardItemGraph *>(sender()) || !event
        || event->key() != Qt::Key_Escape)
        return;
    // The same rule as for marking a region: the period of a locked tile changes only where the
    // dashboard may be written.
    if (timeControlsLockedItem() && !dashboardWritable(m_currentDashboard))
        return;
    // Escape goes back from a zoom made by marking a region. When zoomBack reports nothing to go
    // back to, live mode is left as it is.
    if (timeControlsActivePeriod().zoomBack())
        timeControlsLiveClicked(false);
}

void MainWindow::dashboardGraphModified()
{
    auto *graph = qobject_cast<DashboardItemGraph *>(sender());
    if (!graph)
        return;
    // The dialog shows the new scale limits even where the change may not be saved; only the
    // marking below depends on write permission.
    if (m_dashboards->m_dashboardItemGraphSettingsDialog->isVisible())
        m_dashboards->m_dashboardItemGraphSettingsDialog->updateAutoscaleMinimaAndMaxima();
    if (m_currentDashboard && dashboardWritable(m_currentDashboard))
        timeControlsMarkModified(graph);
}

// ---- Navigation items dropped on a tile ----

void MainWindow::dashboardGraphAddCurve(DashboardItemGraph *graph, DashboardItemGraphCurve *curve, QString const &title,
                                        QString const &unit, bool single)
{
    // The number of curves before the addition picks the colour, so the first curve asks for
    // colour 0 and the third for colour 2.
    QColor const color = dashboardGraphLineColor(graph->curveCount());
    curve->Title = title;
    curve->Unit = unit;
    curve->DisplayUnit = unit;
    curve->LineColor = color;
    // A curve dropped on its own also gets its symbols and a fill in the line colour, with an
    // alpha of 64 out of 255, about a quarter opaque. Curves that come with a whole device keep
    // the defaults for both.
    if (single) {
        curve->SymbolColor = color;
        QColor fill = color;
        fill.setAlpha(64);
        curve->FillColor = fill;
    }
    // Any other answer means that the graph did not take this object, so it is deleted here.
    // Callers must not use the curve after this call.
    if (graph->addCurve(curve) != curve)
        delete curve;
}

// The curve of a combined channel; false when what it names is missing: a
// derived output, or the definition whose ChannelId a raw curve is drawn by.
bool MainWindow::dashboardGraphAddCombinedChannel(DashboardItemGraph *graph, CombinedDeviceChannel *combined,
                                                  bool single)
{
    CombinedChannelSource const source = combinedChannelSource(combined, storeChannelLookup(m_settingsDialog));
    if (source.kind == CombinedChannelSource::Derived) {
        if (!source.output)
            return false;
        auto *curve = new DashboardItemGraphCurveDeviceTransformationChannel(graph->Id, -1);
        curve->DeviceId = combined->DeviceId;
        curve->DeviceTransformationId = combined->DeviceTransformationId;
        curve->DeviceTransformationChannelId = combined->DeviceTransformationChannelId;
        // The title is the combined channel's own name, while the unit comes from the output it
        // stands for.
        dashboardGraphAddCurve(graph, curve, combined->Name, source.output->Unit, single);
        return true;
    }
    if (source.kind == CombinedChannelSource::Raw) {
        if (!source.definition)
            return false;
        auto *curve = new DashboardItemGraphCurveDeviceChannel(graph->Id, -1);
        curve->DeviceId = combined->DeviceId;
        // The curve refers to the channel by the definition's ChannelId, which is why a raw
        // channel without a definition cannot be drawn.
        curve->DeviceChannelId = source.definition->ChannelId;
        dashboardGraphAddCurve(graph, curve, combined->Name, source.definition->Unit, single);
    }
    // Other types draw nothing and are no fault.
    return true;
}

void MainWindow::dashboardGraphAddTransformationChannel(DashboardItemGraph *graph, DeviceTransformation *transformation,
                                                        DeviceTransformationChannel *output, bool single)
{
    // Both pointers are used unchecked, so callers must pass a transformation and an output that
    // exist.
    auto *curve = new DashboardItemGraphCurveDeviceTransformationChannel(graph->Id, -1);
    curve->DeviceId = transformation->DeviceId;
    curve->DeviceTransformationId = transformation->Id;
    // The id is asked of the transformation, so the output has to be one of its own.
    curve->DeviceTransformationChannelId = transformation->channelId(output);
    dashboardGraphAddCurve(graph, curve, output->Name, output->Unit, single);
}

void MainWindow::dashboardGraphNavBarItemDropped(NavBarItem *item)
{
    // The drop goes to the selected tile of the current dashboard; without a selected graph it is
    // ignored.
    auto *graph = m_currentDashboard ? qobject_cast<DashboardItemGraph *>(m_currentDashboard->selectedItem()) : nullptr;
    // A curve no save may carry is not taken (a tile or dashboard being
    // removed).
    if (!item || !graph || !m_settingsDialog || !dashboardItemWritable(graph))
        return;
    if (!dashboardGraphAddDropped(item, graph))
        return;
    timeControlsMarkModified(graph);
    dashboardUpdateData(false);
    // Setting the same graph again lets an open dialog take in the new curve.
    if (m_dashboards->m_dashboardItemGraphSettingsDialog->isVisible())
        m_dashboards->m_dashboardItemGraphSettingsDialog->setGraph(graph);
    dashboardUpdateGraphItem(graph);
}

// Adds what the item stands for; false when nothing is to be marked.
bool MainWindow::dashboardGraphAddDropped(NavBarItem *item, DashboardItemGraph *graph)
{
    auto parentItem = [item] { return qobject_cast<NavBarItem *>(item->m_parentNode.data()); };
    Channel *channel = nullptr;
    // Each pair joins a channel list with the device list of the same tree, so a channel from the
    // plant tree looks for its device among the plant's devices.
    for (auto lists : {std::make_pair(&m_channelItems, &m_deviceItems), std::make_pair(&m_plantChannelItems, &m_plantDeviceItems)}) {
        if (!lists.first->find(item, &channel))
            continue;
        SetupDevice *setupDevice = nullptr;
        // The item was found, so no other list can claim it. A missing channel or device therefore
        // ends the drop instead of trying the next kind.
        if (!channel || !lists.second->find(parentItem(), &setupDevice) || !setupDevice)
            return false;
        auto *curve = new DashboardItemGraphCurveDeviceChannel(graph->Id, -1);
        // Channel definitions are shared by devices of one type, so the device has to come from
        // the parent item.
        curve->DeviceId = setupDevice->DeviceId;
        curve->DeviceChannelId = channel->ChannelId;
        dashboardGraphAddCurve(graph, curve, channel->Name, channel->Unit, true);
        return true;
    }
    CombinedDeviceChannel *combined = nullptr;
    for (auto list : {&m_combinedDeviceChannelItems, &m_plantCombinedDeviceChannelItems})
        if (list->find(item, &combined))
            return combined && dashboardGraphAddCombinedChannel(graph, combined, true);
    DeviceTransformation *transformation = nullptr;
    DeviceTransformationChannel *output = nullptr;
    for (auto list : {&m_transformationChannelItems, &m_plantTransformationChannelItems}) {
        if (!list->find(item, &transformation, &output))
            continue;
        // As with channels, an item that is listed but has lost its objects adds nothing.
        if (!transformation || !output)
            return false;
        dashboardGraphAddTransformationChannel(graph, transformation, output, true);
        return true;
    }
    // Model quantities hang three levels below their model, the objective
    // value two.
    struct Quantity
    {
        QString type;
        QString name;
        QString unit;
    };
    Quantity quantity;
    int quantityId = -1;
    ModelParameter *parameter = nullptr;
    ModelAlgebraicVariable *algebraic = nullptr;
    ModelDerivedVariable *derived = nullptr;
    // The three kinds are tried in turn, and a listed item whose pointer is null leaves the
    // quantity empty.
    if (m_parameterItems.find(item, &parameter) && parameter) {
        quantity = {QStringLiteral("parameter"), parameter->Name, parameter->Unit};
        quantityId = parameter->Id;
    } else if (m_algebraicVariableItems.find(item, &algebraic) && algebraic) {
        quantity = {QStringLiteral("algebraic_variable"), algebraic->Name, algebraic->Unit};
        quantityId = algebraic->Id;
    } else if (m_derivedVariableItems.find(item, &derived) && derived) {
        quantity = {QStringLiteral("derived_variable"), derived->Name, derived->Unit};
        quantityId = derived->Id;
    }
    // Asked apart from the pointers above: an item listed with a null pointer reaches this branch
    // with an empty type and is turned down, instead of falling through to the kinds below.
    if (m_parameterItems.contains(item) || m_algebraicVariableItems.contains(item) || m_derivedVariableItems.contains(item)) {
        SetupModel *setupModel = navBarSetupModelAbove(item, 3);
        if (!setupModel || quantity.type.isEmpty())
            return false;
        auto *curve = new DashboardItemGraphCurveModelSimulation(graph->Id, -1);
        curve->SetupModelId = setupModel->Id;
        curve->QuantityType = quantity.type;
        curve->QuantityId = quantityId;
        dashboardGraphAddCurve(graph, curve, quantity.name, quantity.unit, true);
        return true;
    }
    SetupModelCalibrationOptimizerVariable *variable = nullptr;
    if (m_optimizerVariableItems.find(item, &variable)) {
        SetupModel *setupModel = navBarSetupModelAbove(item, 3);
        // The curve refers to the variable by its id alone, so one whose Id is still -1 cannot be
        // drawn.
        if (!setupModel || !variable || variable->Id == -1)
            return false;
        Model *model = m_settingsDialog->models.modelWithId(setupModel->ModelId);
        if (!model)
            return false;
        QString title, unit;
        // Type 0 takes its title and unit from a model parameter and type 1 from a derived
        // variable, and either has to exist in the model. Any other type still gets its curve,
        // with both left empty.
        if (variable->VariableType == 0 || variable->VariableType == 1) {
            if (variable->VariableType == 0) {
                ModelParameter *p = model->parameterWithId(variable->VariableId);
                if (!p)
                    return false;
                title = p->Name;
                unit = p->Unit;
            } else {
                ModelDerivedVariable *d = model->derivedVariableWithId(variable->VariableId);
                if (!d)
                    return false;
                title = d->Name;
                unit = d->Unit;
            }
        }
        auto *curve = new DashboardItemGraphCurveModelCalibrationOptimizerVariable(graph->Id, -1);
        curve->SetupModelId = setupModel->Id;
        curve->OptimizerVariableId = variable->Id;
        dashboardGraphAddCurve(graph, curve, title, unit, true);
        return true;
    }
    // The objective value belongs to the model as a whole, so the curve needs the model's id and
    // no other, and it has no unit.
    if (m_objectiveValueItems.contains(item)) {
        SetupModel *setupModel = navBarSetupModelAbove(item, 2);
        if (!setupModel)
            return false;
        auto *curve = new DashboardItemGraphCurveModelCalibrationObjectiveValue(graph->Id, -1);
        curve->SetupModelId = setupModel->Id;
        dashboardGraphAddCurve(graph, curve, translate("Objective value"), QString(), true);
        return true;
    }
    // Items that stand for whole devices come last. All six lists lead to a SetupDevice, so one
    // path serves them.
    for (auto list : {&m_deviceItems, &m_plantDeviceItems, &m_gatewayItems, &m_nodeItems, &m_sensorItems,
                      &m_gatewaySensorItems}) {
        SetupDevice *setupDevice = nullptr;
        if (!list->find(item, &setupDevice))
            continue;
        if (!setupDevice)
            return false;
        dashboardGraphAddSetupDevice(setupDevice, graph);
        return true;
    }
    // The item is in none of the lists, so the tile is neither changed nor marked.
    return false;
}

void MainWindow::dashboardGraphAddSetupDevice(SetupDevice *setupDevice, DashboardItemGraph *graph)
{
    Device *device = setupDevice && graph && m_settingsDialog ? m_settingsDialog->devices.deviceWithId(setupDevice->DeviceId)
                                                              : nullptr;
    if (!device)
        return;
    // The type decides where the channels come from: type 1 has its own combined channels, type 0
    // those defined for its device type. Devices of other types contribute only their
    // transformations.
    if (device->Type == 1) {
        // A derived channel whose output is gone ends the device there, what
        // was added stays; a raw channel without definition is left out.
        for (CombinedDeviceChannel *combined :
             m_settingsDialog->combinedDeviceChannels.combinedDeviceChannelsWithDevicesIdSorted(device->Id))
            if (!dashboardGraphAddCombinedChannel(graph, combined, false) && combined->ChannelType == 1)
                return;
    } else if (device->Type == 0) {
        for (Channel *definition : m_settingsDialog->channels.channelsWithDeviceTypeId(device->DeviceTypeId)) {
            auto *curve = new DashboardItemGraphCurveDeviceChannel(graph->Id, -1);
            curve->DeviceId = setupDevice->DeviceId;
            curve->DeviceChannelId = definition->ChannelId;
            dashboardGraphAddCurve(graph, curve, definition->Name, definition->Unit, false);
        }
    }
    // Reached for every device type, except when a lost derived channel has ended a type 1 device
    // above.
    for (DeviceTransformation *transformation :
         m_settingsDialog->deviceTransformations.deviceTransformationsWithDeviceIdSorted(device->Id)) {
        if (transformation->Hidden)
            continue;
        // A position may hold no output and is then skipped, as the call below needs a valid one.
        for (int position = 0; position < transformation->channelCount(); ++position)
            if (DeviceTransformationChannel *output = transformation->channel(position))
                dashboardGraphAddTransformationChannel(graph, transformation, output, false);
    }
}
