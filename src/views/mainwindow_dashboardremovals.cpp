#include "mainwindow.h"
#include "mainwindow_dashboardsstate.h"

#include "dashboard.h"
#include "dashboarditem.h"
#include "dashboarditems.h"
#include "dashboards.h"
#include "prompt.h"
#include "servicecall.h"
#include "settingsdialog.h"

#include <QDebug>
#include <QNetworkReply>

// The removals of tiles and dashboards. A DELETE is filed with the saves'
// replies, so that the reply intake reports its end like a save's; what its
// answer said decides how it ends.

void MainWindow::dashboardRemovalSend(bool tile, int id, QString const &what)
{
    QString const url = m_serviceRequest.organisationUrl((tile ? QStringLiteral("/DashboardItems/")
                                                                : QStringLiteral("/Dashboards/"))
                                                         + QString::number(id));
    QNetworkReply *reply = send("DELETE", url, QByteArray());
    if (!reply)
        return;
    m_waitCursor.hold(reply);
    DashboardRemoval removal;
    removal.tile = tile;
    removal.id = id;
    removal.what = what;
    int const serial = ++m_dashboards->m_dashboardSaveSerial;
    m_dashboards->m_dashboardSaveReplies.insert(reply, serial);
    dashboardRemovalHold(m_dashboards->m_dashboardRemovals.insert(serial, removal).value(), true);
    if (m_settingsDialog)
        m_settingsDialog->writeLedger.removalSent(dashboardLedgerCollection(tile), id);
}

QString MainWindow::dashboardLedgerCollection(bool tile)
{
    return tile ? QStringLiteral("DashboardItems") : QStringLiteral("Dashboards");
}

bool MainWindow::dashboardRemovalOut(bool tile, int id) const
{
    for (DashboardRemoval const &removal : qAsConst(m_dashboards->m_dashboardRemovals))
        if (removal.tile == tile && removal.id == id)
            return true;
    return false;
}

// While its removal is out the record is locked on screen: no drop, drag,
// curve menu or tool bar edit reaches it. Afterwards it is as it was.
void MainWindow::dashboardRemovalHold(DashboardRemoval &removal, bool out)
{
    if (!m_settingsDialog)
        return;
    if (removal.tile) {
        DashboardItem *item = m_settingsDialog->dashboardItems.dashboardItemWithId(removal.id);
        if (!item)
            return;
        Dashboard const *dashboard = m_settingsDialog->dashboards.dashboardWithId(item->DashboardId);
        item->setLocked(out || (dashboard && dashboard->locked()));
        if (m_currentDashboard && m_currentDashboard->selectedItem() == item)
            dashboardItemSelected();
        return;
    }
    Dashboard *dashboard = m_settingsDialog->dashboards.dashboardWithId(removal.id);
    if (!dashboard)
        return;
    if (out)
        removal.wasLocked = dashboard->locked();
    dashboard->setLocked(out || removal.wasLocked);
    if (dashboard == m_currentDashboard) {
        m_dashboardAddItemToolButton->setEnabled(!dashboard->locked());
        dashboardItemSelected();
    }
}

// Called at the end of every reply filed with the saves; false when the
// serial is not a removal's.
bool MainWindow::dashboardRemovalEnded(int serial)
{
    auto it = m_dashboards->m_dashboardRemovals.find(serial);
    if (it == m_dashboards->m_dashboardRemovals.end())
        return false;
    DashboardRemoval removal = it.value();
    m_dashboards->m_dashboardRemovals.erase(it);
    m_dashboards->m_dashboardRemovalReading = nullptr;
    // An Error element was told by the reply parser's box.
    bool const refused = removal.read && m_replyErrorShown;
    if (removal.check) {
        // Gone from a whole list of the service: gone here too.
        if (removal.complete && !refused && !removal.listed) {
            if (removal.tile)
                dashboardItemTakeOut(removal.id);
            else
                dashboardTakeOut(removal.id);
            return true;
        }
        if (!removal.complete)
            qDebug() << "MainWindow::dashboardRemovalEnded - could not read the service's list again";
        dashboardRemovalHold(removal, false);
        return true;
    }
    // The store's reads are judged by how it ended, before a read goes again.
    if (m_settingsDialog)
        m_settingsDialog->writeLedger.removalEnded(dashboardLedgerCollection(removal.tile), removal.id,
                                                   removal.confirmed ? WriteLedger::Ending::Confirmed
                                                       : refused     ? WriteLedger::Ending::Refused
                                                                     : WriteLedger::Ending::Unknown);
    // Taken out when its answer was read.
    if (removal.confirmed)
        return true;
    dashboardRemovalHold(removal, false);
    if (refused)
        return true;
    Prompt::warning(this, ServiceCall::unconfirmedTitle(ServiceCall::Write::Removal),
                    ServiceCall::unconfirmedText(ServiceCall::Write::Removal, removal.what), QMessageBox::Ok);
    if (!m_settingsDialog)
        return true;
    // The collection is read again; the record stays out of edits until the
    // list says whether the service still holds it.
    int setupId = m_currentSetupId;
    Dashboard const *dashboard = m_settingsDialog->dashboards.dashboardWithId(removal.id);
    if (removal.tile) {
        DashboardItem const *item = m_settingsDialog->dashboardItems.dashboardItemWithId(removal.id);
        dashboard = item ? m_settingsDialog->dashboards.dashboardWithId(item->DashboardId) : nullptr;
    }
    if (dashboard)
        setupId = dashboard->SetupId;
    QString const url =
        m_serviceRequest.organisationUrl(removal.tile ? QStringLiteral("/DashboardItems") : QStringLiteral("/Dashboards"),
                                         QLatin1String("&setup_id=") + QString::number(setupId));
    QNetworkReply *reply = send("GET", url, QByteArray());
    if (!reply)
        return true;
    DashboardRemoval check = removal;
    check.check = true;
    check.read = false;
    int const next = ++m_dashboards->m_dashboardSaveSerial;
    m_dashboards->m_dashboardSaveReplies.insert(reply, next);
    dashboardRemovalHold(m_dashboards->m_dashboardRemovals.insert(next, check).value(), true);
    return true;
}
