/*
 * Keeps dashboards and their tiles in step between navigation tree, store and service, and draws
 * the shown ones. Edits only note an id; a timer turns the noted ids of a kind into one PUT, and
 * its answer, matched through a serial, clears the id, leaves it for the next round or files its
 * text as refused. Creations and removals travel as requests of their own, and tree and store
 * follow once the answer is read. The later part maps a tile's curves to value caches, asks for
 * the time ranges the tiles need and plots what the caches hold.
 */
#include "mainwindow.h"
#include "mainwindow_dashboardsstate.h"

#include "curvepalette.h"
#include "dashboard.h"
#include "dashboarditemgraph.h"
#include "dashboarditemgraphsettingsdialog.h"
#include "dashboarditems.h"
#include "dashboards.h"
#include "navbar.h"
#include "navbargroup.h"
#include "navbaritem.h"
#include "settingsdialog.h"
#include "prompt.h"
#include "channel.h"
#include "dashboarditemgraphcurve.h"
#include "device.h"
#include "devicetransformation.h"
#include "devicetransformations.h"
#include "plot.h"
#include "plotcurve.h"
#include "plotdata.h"
#include "plotmoveablemarker.h"
#include "plotwidget.h"
#include "setupmodel.h"
#include "unit.h"
#include "user.h"
#include "valuesource.h"
#include "xmlvalue.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QCursor>
#include <QInputDialog>
#include <QScrollArea>
#include <QKeyEvent>
#include <QMenu>
#include <QNetworkReply>
#include <QSet>

namespace {
// Heads the PUT and POST bodies built below. It names utf-8, so the bodies have to leave through
// toUtf8().
char const *const declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
}

// Meant to run once, after the tool buttons and spin box exist: the connections are not unique
// ones, so a second run would make every click act twice and build a second dialog and menu.
void MainWindow::dashboardsSetUp()
{
    connect(&m_dashboards->m_dashboardUpdateTimer, &QTimer::timeout, this, &MainWindow::dashboardUpdate);
    // The timer's signal carries no argument, so the lambda supplies reload as false, which
    // dashboardUpdateData() hands on with every cache it asks for.
    connect(&m_dataUpdateTimer, &QTimer::timeout, this, [this] { dashboardUpdateData(false); });
    connect(&m_dataLiveTimer, &QTimer::timeout, this, &MainWindow::dashboardLiveUpdateData);
    connect(m_dashboardAddItemToolButton, &QToolButton::clicked, this, &MainWindow::dashboardAddItemClicked);
    connect(m_dashboardRemoveItemToolButton, &QToolButton::clicked, this, &MainWindow::dashboardRemoveItemClicked);
    // valueChanged is overloaded in some Qt 5 versions; QOverload picks the one that carries the
    // number.
    connect(m_dashboardHeightSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &MainWindow::dashboardHeightPercentageChanged);
    connect(m_dashboardTitleLineEdit, &QLineEdit::textChanged, this, &MainWindow::dashboardTitleTextChanged);
    connect(m_dashboardTimeLockToolButton, &QToolButton::clicked, this, &MainWindow::dashboardTimeLockClicked);
    connect(m_dashboardSettingsToolButton, &QToolButton::clicked, this, &MainWindow::dashboardSettingsClicked);
    connect(m_dashboardLockToolButton, &QToolButton::clicked, this, &MainWindow::dashboardLockClicked);

    m_dashboards->m_dashboardItemGraphSettingsDialog = new DashboardItemGraphSettingsDialog(this);
    m_dashboards->m_dashboardItemGraphSettingsDialog->setObjectName(
        QStringLiteral("m_dashboardItemGraphSettingsDialog"));
    m_dashboards->m_dashboardItemGraphSettingsDialog->hide();
    // Closing the dialog runs the same slot as a click on the settings tool button, so both ways
    // go through one place.
    connect(m_dashboards->m_dashboardItemGraphSettingsDialog, &DashboardItemGraphSettingsDialog::closed, this,
            &MainWindow::dashboardSettingsClicked);

    // One menu serves all dashboards in the tree: dashboardItemWireEditing() hands it to each
    // editable item. Its actions therefore don't know which item was clicked and work on
    // m_currentDashboard.
    m_dashboards->m_dashboardContextMenu = new QMenu(this);
    auto *rename = new QAction(translate("Rename"), this);
    connect(rename, &QAction::triggered, this, &MainWindow::dashboardRename);
    m_dashboards->m_dashboardContextMenu->addAction(rename);
    auto *remove = new QAction(translate("Remove"), this);
    connect(remove, &QAction::triggered, this, &MainWindow::dashboardRemove);
    m_dashboards->m_dashboardContextMenu->addAction(remove);
}

// Decides whether a save may carry the dashboard. A private one (Type 0) needs only its owner, its
// lock is not asked; a shared one (Type 1) must be unlocked and its setup writable. Another Type
// is not writable, nor is null, so callers may pass a lookup's result unchecked.
bool MainWindow::dashboardWritable(Dashboard const *dashboard) const
{
    // The null test has to stay first, as the other terms read the dashboard. The last term keeps
    // a PUT from going out for a dashboard whose DELETE is still unanswered.
    return dashboard
        && ((dashboard->Type == 0 && !dashboardOfAnotherUser(dashboard))
            || (dashboard->Type == 1 && !dashboard->locked() && dashboardMayWriteShared(dashboard->SetupId)))
        && !dashboardRemovalOut(false, dashboard->Id);
}

// Asked each time: the user may have changed his own rights meanwhile.
bool MainWindow::dashboardMayWriteShared(int setupId) const
{
    // Without the store there are no permissions to read, which counts as no right.
    if (!m_settingsDialog)
        return false;
    Permissions const &p = m_settingsDialog->permissions;
    return p.hasWriteAccessForAll(QStringLiteral("Setup")) || p.hasWriteAccessForId(QStringLiteral("Setup"), setupId);
}

// A private dashboard is its owner's alone: others see it as a locked one.
bool MainWindow::dashboardOfAnotherUser(Dashboard const *dashboard) const
{
    // False for null and for shared dashboards too, so false alone does not mean that the
    // dashboard exists or may be written.
    if (!dashboard || dashboard->Type != 0)
        return false;
    // If the logged-in user can't be found, the dashboard counts as another's: ownership has to be
    // shown, not assumed.
    User const *user = m_settingsDialog ? m_settingsDialog->users.loggedIn(m_authentication.username) : nullptr;
    return !user || user->Id != dashboard->UserId;
}

// The tile's dashboard, as the save finds it, may be written.
bool MainWindow::dashboardItemWritable(DashboardItem const *item) const
{
    // A tile has no rights of its own. If its dashboard is not in the store, the lookup's null
    // makes dashboardWritable() answer false. A tile whose own removal is out is held back even
    // when its dashboard may be written.
    return item && m_settingsDialog && dashboardWritable(m_settingsDialog->dashboards.dashboardWithId(item->DashboardId))
        && !dashboardRemovalOut(true, item->Id);
}

// Notes the id only, not the change. dashboardUpdate() streams the dashboard when it sends, so
// several edits between two rounds go out as one text with the last state.
void MainWindow::dashboardMarkModified(Dashboard *dashboard)
{
    if (!dashboard)
        return;
    // An id is listed once; twice would put the same dashboard into one body twice.
    if (!m_dashboards->m_modifiedDashboardIds.contains(dashboard->Id))
        m_dashboards->m_modifiedDashboardIds.append(dashboard->Id);
    // A setup load under way must not put back what the next save carries.
    if (m_settingsDialog)
        m_settingsDialog->writeLedger.edited(dashboardLedgerCollection(false), dashboard->Id);
}

// May be called again for the same dashboard, because its connections to this window are cut
// first. That cut takes all of them, so a signal this window needs has to be connected here again.
void MainWindow::dashboardConnect(Dashboard *dashboard)
{
    // Only what reaches this window: the store watches the dashboard too.
    disconnect(dashboard, nullptr, this, nullptr);
    connect(dashboard, QOverload<>::of(&Dashboard::itemSelected), this, &MainWindow::dashboardItemSelected);
    connect(dashboard, QOverload<>::of(&Dashboard::itemMoved), this, &MainWindow::dashboardItemMoved);
    connect(dashboard, QOverload<>::of(&Dashboard::itemDoubleClicked), this, &MainWindow::dashboardItemDoubleClicked);
    // The export of a tile, as the tree wires the dashboards it builds.
    connect(dashboard, &Dashboard::itemExportClicked, this, &MainWindow::dashboardItemExportClicked);
}

void MainWindow::dashboardGraphConnect(DashboardItemGraph *graph)
{
    // A tile read again must not report twice.
    disconnect(graph, &DashboardItemGraph::navBarItemDropped, nullptr, nullptr);
    // From here on only this window's connections are cut, while the drop signal above loses every
    // receiver. A signal added to the connects below needs its own disconnect here, or it reports
    // twice after a second call.
    disconnect(graph, &DashboardItemGraph::valueInspectorMoved, this, nullptr);
    disconnect(graph, &DashboardItemGraph::regionMarked, this, nullptr);
    disconnect(graph, &DashboardItemGraph::keyEvent, this, nullptr);
    disconnect(graph, &DashboardItemGraph::graphModified, this, nullptr);
    disconnect(graph, &DashboardItemGraph::graphReplot, this, nullptr);
    disconnect(graph, &DashboardItemGraph::curveSettingsTriggered, this, nullptr);
    disconnect(graph, &DashboardItemGraph::curveRemoveTriggered, this, nullptr);
    connect(graph, &DashboardItemGraph::navBarItemDropped, this, &MainWindow::dashboardGraphNavBarItemDropped);
    connect(graph, &DashboardItemGraph::valueInspectorMoved, this, &MainWindow::dashboardGraphValueInspectorMoved);
    connect(graph, &DashboardItemGraph::regionMarked, this, &MainWindow::dashboardGraphRegionMarked);
    connect(graph, &DashboardItemGraph::keyEvent, this, &MainWindow::dashboardGraphKeyEvent);
    connect(graph, &DashboardItemGraph::graphModified, this, &MainWindow::dashboardGraphModified);
    // A replot wish goes straight to the drawing of this one tile, without passing through
    // dashboardUpdateData().
    connect(graph, &DashboardItemGraph::graphReplot, this, &MainWindow::dashboardUpdateGraphItem);
    connect(graph, &DashboardItemGraph::curveSettingsTriggered, this, &MainWindow::dashboardCurveSettingsTriggered);
    connect(graph, &DashboardItemGraph::curveRemoveTriggered, this, &MainWindow::dashboardCurveRemoveTriggered);
}

// Every 2 s: changed dashboards and tiles go out until the service names
// them back. A PUT holds the timer until it is answered, fails or times out
// (the transfer timeout of every request).
void MainWindow::dashboardUpdate()
{
    // The ids stay listed while there is no store, so nothing noted is lost by this return.
    if (!m_settingsDialog)
        return;
    // One save of a kind at a time: a second would carry the same again.
    if (!m_dashboards->m_modifiedDashboardIds.isEmpty() && !dashboardSaveOpen(false)) {
        QString body = QLatin1String(declaration) + QLatin1String("<Dashboards>");
        // Keeps for each id the exact text that goes out. The answer is later compared with it, to
        // tell whether the record changed while the PUT was on its way.
        QHash<int, QString> texts;
        for (int id : qAsConst(m_dashboards->m_modifiedDashboardIds)) {
            Dashboard *dashboard = m_settingsDialog->dashboards.dashboardWithId(id);
            QString const text = dashboard ? dashboard->stream() : QString();
            // A refusal holds for one text only. Refused with the name "A", the dashboard is
            // skipped while it still streams as "A"; renamed to "B" its text differs, the refusal
            // is dropped and it goes out again.
            auto refused = m_dashboards->m_dashboardsRefused.find(id);
            if (refused != m_dashboards->m_dashboardsRefused.end()) {
                if (*refused == text)
                    continue;
                m_dashboards->m_dashboardsRefused.erase(refused);
            }
            // An id that may not be written now stays on the list. A shared dashboard locked after
            // an edit is thus passed over in each round and sent once it is unlocked.
            if (dashboardWritable(dashboard)) {
                body += text;
                texts.insert(id, text);
            }
        }
        // Nothing that may go (gone, locked, another user's): no PUT, which
        // nothing would answer for these ids.
        if (!texts.isEmpty())
            dashboardSaveSend(false, body + QLatin1String("</Dashboards>"), texts);
    }
    // Reached in the same round even when a dashboards' PUT has just left and stopped the timer,
    // so one save of each kind can be out at once.
    if (!m_dashboards->m_modifiedDashboardItemIds.isEmpty() && !dashboardSaveOpen(true)) {
        QString body = QLatin1String(declaration) + QLatin1String("<DashboardItems>");
        QHash<int, QString> texts;
        for (int id : qAsConst(m_dashboards->m_modifiedDashboardItemIds)) {
            DashboardItem *item = m_settingsDialog->dashboardItems.dashboardItemWithId(id);
            QString const text = item ? item->stream() : QString();
            // The same rule as for dashboards, with the tiles' own table of refusals, since tile
            // and dashboard ids are counted apart and may be equal.
            auto refused = m_dashboards->m_dashboardItemsRefused.find(id);
            if (refused != m_dashboards->m_dashboardItemsRefused.end()) {
                if (*refused == text)
                    continue;
                m_dashboards->m_dashboardItemsRefused.erase(refused);
            }
            if (dashboardItemWritable(item)) {
                body += text;
                texts.insert(id, text);
            }
        }
        if (!texts.isEmpty())
            dashboardSaveSend(true, body + QLatin1String("</DashboardItems>"), texts);
    }
}

// A save counts as open from dashboardSaveSend() until dashboardSaveRead() takes it off, so the
// moment its answer begins to be read still belongs to it.
bool MainWindow::dashboardSaveOpen(bool tiles) const
{
    for (DashboardSave const &save : m_dashboards->m_dashboardSaves)
        if (save.tiles == tiles)
            return true;
    return false;
}

// The modified dashboard or tile as a save would carry it now; null when
// the save carries nothing of it (gone, not writable, or refused as it
// stands).
QString MainWindow::dashboardSaveText(bool tiles, int id)
{
    // Callers must test with isNull(): null is the sign for nothing to send.
    if (!m_settingsDialog)
        return QString();
    QString text;
    if (tiles) {
        DashboardItem *item = m_settingsDialog->dashboardItems.dashboardItemWithId(id);
        if (dashboardItemWritable(item))
            text = item->stream();
    } else {
        Dashboard *dashboard = m_settingsDialog->dashboards.dashboardWithId(id);
        if (dashboardWritable(dashboard))
            text = dashboard->stream();
    }
    QHash<int, QString> const &refused =
        tiles ? m_dashboards->m_dashboardItemsRefused : m_dashboards->m_dashboardsRefused;
    auto it = refused.constFind(id);
    // Only looks at the refusal and leaves it filed; dropping it after a change is left to
    // dashboardUpdate(), which then sends the new text.
    if (!text.isNull() && it != refused.constEnd() && *it == text)
        return QString();
    return text;
}

// True while a request is out or the next round would send something. Listed ids that are locked
// or refused as they stand don't count, as no round would take them and they would keep the answer
// true without end. Not const, because dashboardAdditionsOut() tidies its list on the way.
bool MainWindow::dashboardSaveUnderWay()
{
    // A removal's answer brings the dashboard's own save after it.
    if (!m_dashboards->m_dashboardSaves.isEmpty() || !m_dashboards->m_dashboardRemovals.isEmpty()
        || !dashboardAdditionsOut().isEmpty())
        return true;
    for (bool tiles : {false, true})
        for (int id : qAsConst(tiles ? m_dashboards->m_modifiedDashboardItemIds : m_dashboards->m_modifiedDashboardIds))
            if (!dashboardSaveText(tiles, id).isNull())
                return true;
    return false;
}

// One readable line for each thing not yet with the service. Unlike dashboardSaveUnderWay() it
// also names records that were refused as they stand: they wait for a change, but they are still
// unsaved.
QStringList MainWindow::dashboardUnsaved()
{
    QStringList lines;
    if (!m_settingsDialog)
        return lines;
    for (int id : qAsConst(m_dashboards->m_modifiedDashboardIds)) {
        Dashboard *dashboard = m_settingsDialog->dashboards.dashboardWithId(id);
        if (dashboardWritable(dashboard))
            lines << translate("Dashboard \"%1\"").arg(dashboard->Name);
    }
    for (int id : qAsConst(m_dashboards->m_modifiedDashboardItemIds)) {
        DashboardItem *item = m_settingsDialog->dashboardItems.dashboardItemWithId(id);
        Dashboard *dashboard = item ? m_settingsDialog->dashboards.dashboardWithId(item->DashboardId) : nullptr;
        // dashboardWritable() is false for null, so the name read below always has a dashboard
        // behind it.
        if (!item || !dashboardWritable(dashboard))
            continue;
        // Both values go in through one arg() call, which replaces the places together. With two
        // calls in a row a title holding "%2" would itself be filled in.
        lines << (item->Title.isEmpty() ? translate("A tile of dashboard \"%1\"").arg(dashboard->Name)
                                        : translate("Tile \"%1\" of dashboard \"%2\"").arg(item->Title, dashboard->Name));
    }
    for (DashboardRemoval const &removal : qAsConst(m_dashboards->m_dashboardRemovals))
        lines << translate("Removal of %1").arg(removal.what);
    lines += dashboardAdditionsOut();
    return lines;
}

// The account is left: its saves under way and its refusals are no
// longer this window's (their answers are dropped unread).
void MainWindow::dashboardSavesForget()
{
    // The serial counter is not set back with the lists. Later saves thus get numbers not used
    // before, and a late answer of the old account can't be taken for one of them.
    m_dashboards->m_modifiedDashboardIds.clear();
    m_dashboards->m_modifiedDashboardItemIds.clear();
    m_dashboards->m_dashboardSaves.clear();
    m_dashboards->m_dashboardSaveReplies.clear();
    m_dashboards->m_dashboardsRefused.clear();
    m_dashboards->m_dashboardItemsRefused.clear();
    m_dashboards->m_dashboardRemovals.clear();
    // It points into the removals just cleared, so it has to go with them.
    m_dashboards->m_dashboardRemovalReading = nullptr;
    m_dashboards->m_dashboardAdditions.clear();
}

// Sends one PUT and files it under a new serial. The texts must belong to exactly the records in
// the body, because dashboardSaveRead() settles refusals and ledger entries from them.
void MainWindow::dashboardSaveSend(bool tiles, QString const &body, QHash<int, QString> const &texts)
{
    // Stopped before sending; the answer's end starts it again, in dashboardsReplyEnd() or
    // dashboardSaveRead().
    m_dashboards->m_dashboardUpdateTimer.stop();
    QString const url = m_serviceRequest.organisationUrl(tiles ? QStringLiteral("/DashboardItems")
                                                               : QStringLiteral("/Dashboards"));
    QNetworkReply *reply = send("PUT", url, body.toUtf8());
    if (!reply) {
        // Not sent at all: the next round tries again.
        m_dashboards->m_dashboardUpdateTimer.start();
        return;
    }
    DashboardSave save;
    save.tiles = tiles;
    save.texts = texts;
    // Saves and removals draw from one counter, so a serial belongs to one or the other and
    // dashboardSaveRead() can look it up among the removals first.
    int const serial = ++m_dashboards->m_dashboardSaveSerial;
    m_dashboards->m_dashboardSaves.insert(serial, save);
    m_dashboards->m_dashboardSaveReplies.insert(reply, serial);
    // Told to the ledger only now that the request exists; a write that never left must not be
    // waited for there.
    if (m_settingsDialog)
        for (auto it = texts.constBegin(); it != texts.constEnd(); ++it)
            m_settingsDialog->writeLedger.writeSent(dashboardLedgerCollection(tiles), it.key());
}

// Gives the serial and forgets the reply in one step. A reply that was not filed, or was already
// taken, gives 0, the default of take().
int MainWindow::dashboardSaveTake(QNetworkReply *reply)
{
    return m_dashboards->m_dashboardSaveReplies.take(reply);
}

// Called before the answer's elements are parsed. The pointers lead into the filed entries
// themselves, so what the parser notes there is found at the end; they are valid only as long as
// the entry is filed.
void MainWindow::dashboardSaveReadStart(int serial)
{
    auto it = m_dashboards->m_dashboardSaves.find(serial);
    m_dashboards->m_dashboardSaveReading = it == m_dashboards->m_dashboardSaves.end() ? nullptr : &it.value();
    auto removal = m_dashboards->m_dashboardRemovals.find(serial);
    m_dashboards->m_dashboardRemovalReading =
        removal == m_dashboards->m_dashboardRemovals.end() ? nullptr : &removal.value();
    // Tells dashboardRemovalEnded() that an answer was really read; only then does an error shown
    // for a reply count as the service's refusal.
    if (m_dashboards->m_dashboardRemovalReading)
        m_dashboards->m_dashboardRemovalReading->read = true;
}

// After the answer to a save, whatever it was: the timer runs again, and
// what was refused as it stood waits until it changes.
void MainWindow::dashboardSaveRead(int serial, bool refused)
{
    // Dropped before the entry it points to is erased below.
    m_dashboards->m_dashboardSaveReading = nullptr;
    // A removal ends here. It did not stop the update timer when it was sent, so there is nothing
    // to start again.
    if (dashboardRemovalEnded(serial))
        return;
    auto it = m_dashboards->m_dashboardSaves.find(serial);
    if (it == m_dashboards->m_dashboardSaves.end())
        return;
    // Copied, as the entry is erased on the next line and its texts are needed to the end. Once
    // erased, dashboardSaveOpen() lets the next save of this kind go.
    DashboardSave const save = it.value();
    m_dashboards->m_dashboardSaves.erase(it);
    QList<int> const &pending =
        save.tiles ? m_dashboards->m_modifiedDashboardItemIds : m_dashboards->m_modifiedDashboardIds;
    QHash<int, QString> &refusals =
        save.tiles ? m_dashboards->m_dashboardItemsRefused : m_dashboards->m_dashboardsRefused;
    // Only what the answer did not name and what is still pending is filed. Say a save carried 5
    // and 7, and the answer named 5 and then an error: 7 is filed with the text sent, 5 is not. If
    // 7 was edited meanwhile, its new text differs from the filed one and goes in the next round.
    if (refused) {
        for (auto text = save.texts.constBegin(); text != save.texts.constEnd(); ++text)
            if (!save.acknowledged.contains(text.key()) && pending.contains(text.key()))
                refusals.insert(text.key(), text.value());
    }
    if (!m_settingsDialog)
        return;
    // The store's reads are judged by how each record's write ended.
    WriteLedger &ledger = m_settingsDialog->writeLedger;
    QString const collection = dashboardLedgerCollection(save.tiles);
    for (auto text = save.texts.constBegin(); text != save.texts.constEnd(); ++text) {
        int const id = text.key();
        // Being named in the answer outweighs an error elsewhere in it. A record neither named nor
        // refused, as after a timeout, ends as Unknown, since the service may or may not have
        // stored it.
        ledger.writeEnded(collection, id,
                          save.acknowledged.contains(id) ? WriteLedger::Ending::Confirmed
                          : refused                      ? WriteLedger::Ending::Refused
                                                         : WriteLedger::Ending::Unknown);
        // Changed again while this save was out: the next one carries it.
        if (pending.contains(id) && !refusals.contains(id))
            ledger.edited(collection, id);
    }
    // Comes last, so that the next round finds save, refusals and ledger settled.
    m_dashboards->m_dashboardUpdateTimer.start();
}

// A "DashboardsPut" or "DashboardItemsPut" element naming a saved record.
void MainWindow::dashboardAcknowledged(bool tiles, QXmlStreamAttributes const &attributes)
{
    QStringView const text = attributes.value(QLatin1String("Id"));
    // Without an Id no record is named; converting the missing text would give 0 and acknowledge a
    // record nobody meant.
    if (!attributes.hasAttribute(QLatin1String("Id")) || (tiles && text.isEmpty()))
        return;
    int const id = text.toInt();
    if (m_dashboards->m_dashboardSaveReading && m_dashboards->m_dashboardSaveReading->tiles == tiles) {
        // Noted before the texts are compared: the write did succeed, even if the record has
        // changed since. dashboardSaveRead() then reports it as confirmed and files no refusal for
        // it.
        m_dashboards->m_dashboardSaveReading->acknowledged.append(id);
        auto sent = m_dashboards->m_dashboardSaveReading->texts.constFind(id);
        // Changed again while the save was on its way: that change still
        // has to go.
        if (sent != m_dashboards->m_dashboardSaveReading->texts.constEnd() && m_settingsDialog) {
            // Stays null if the record has left the store meanwhile; then the id is cleared below
            // like that of an unchanged one.
            QString now;
            if (tiles) {
                if (DashboardItem *item = m_settingsDialog->dashboardItems.dashboardItemWithId(id))
                    now = item->stream();
            } else if (Dashboard *dashboard = m_settingsDialog->dashboards.dashboardWithId(id)) {
                now = dashboard->stream();
            }
            // Sent as "A" and renamed to "B" before the answer came: the texts differ, the id
            // stays listed and the next round sends "B". Clearing it here would lose the second
            // edit.
            if (!now.isNull() && now != *sent)
                return;
        }
    }
    (tiles ? m_dashboards->m_modifiedDashboardItemIds : m_dashboards->m_modifiedDashboardIds).removeAll(id);
    (tiles ? m_dashboards->m_dashboardItemsRefused : m_dashboards->m_dashboardsRefused).remove(id);
}

// popup() returns at once, unlike exec(). The choice arrives later through the actions' triggered
// signals.
void MainWindow::dashboardContextMenuRequest()
{
    m_dashboards->m_dashboardContextMenu->popup(QCursor::pos());
}

// A private dashboard is changed only by its owner; a shared one only by
// those who may write the setup, and only while unlocked, as on its tool
// bar; false after telling why.
bool MainWindow::dashboardMayChange(Dashboard *dashboard, QString const &title, QString const &lockedText)
{
    // These refusals are silent, as is the missing write right below; only the locked dashboard
    // brings a message.
    if (!dashboard || dashboardOfAnotherUser(dashboard) || dashboardRemovalOut(false, dashboard->Id))
        return false;
    if (dashboard->Type != 1)
        return true;
    if (!dashboardMayWriteShared(dashboard->SetupId))
        return false;
    if (dashboard->locked()) {
        Prompt::warning(this, title, lockedText, QMessageBox::Ok);
        return false;
    }
    return true;
}

// The remove and context icons of a dashboard's tree item, with what they
// reach, on or off.
void MainWindow::dashboardItemWireEditing(NavBarItem *item, bool editable)
{
    // Cut first, whatever follows, so that the method can be called again when the rights change
    // without an icon acting twice.
    disconnect(item, &NavBarItem::removeClicked, this, nullptr);
    disconnect(item, &QWidget::customContextMenuRequested, this, nullptr);
    disconnect(item, &NavBarItem::contextClicked, this, nullptr);
    item->setRemoveIconEnabled(editable);
    item->setContextIconEnabled(editable);
    item->m_contextMenu = nullptr;
    if (!editable)
        return;
    navBarWireContext(item, m_dashboards->m_dashboardContextMenu, &MainWindow::dashboardContextMenuRequest, true);
    // Qt calls slots in the order they were connected, so this one runs before dashboardRemove(),
    // which takes m_currentDashboard and not the item that sent the signal.
    connect(item, &NavBarItem::removeClicked, this, &MainWindow::navBarItemActedOn);
    connect(item, &NavBarItem::removeClicked, this, &MainWindow::dashboardRemove);
}

// The user's own rights changed: the Shared item's add icon, the shared
// dashboards' icons and the shown one's lock follow the setup's write right.
// Without it every shared dashboard is locked again.
void MainWindow::dashboardRightsFollow()
{
    if (!m_settingsDialog || !m_dashboardSharedItem)
        return;
    bool const mayWrite = dashboardMayWriteShared(m_currentSetupId);
    // The icon's state doubles as the memory of the right last applied. If it already matches, the
    // dashboards were wired for it too and nothing is opened again.
    if (m_dashboardSharedItem->m_addIconEnabled == mayWrite)
        return;
    disconnect(m_dashboardSharedItem, &NavBarItem::addClicked, this, nullptr);
    m_dashboardSharedItem->setAddIconEnabled(mayWrite);
    if (mayWrite) {
        connect(m_dashboardSharedItem, &NavBarItem::addClicked, this, &MainWindow::navBarItemActedOn);
        connect(m_dashboardSharedItem, &NavBarItem::addClicked, this, &MainWindow::dashboardAdd);
    }
    // Becomes true if the selected item is the Shared item itself or, found in the loop, one of
    // its dashboards. Only then does the view show something the rights affect.
    bool shownShared = m_navBar && m_navBar->m_selectedItem == m_dashboardSharedItem;
    for (int i = 0; i < m_dashboardItems.size(); ++i) {
        Dashboard *dashboard = m_dashboardItems.object(i);
        if (!dashboard || dashboard->Type == 0)
            continue;
        // Losing the right locks; gaining it does not unlock, that is left to the lock button.
        if (!mayWrite)
            dashboard->setLocked(true);
        NavBarItem *item = m_dashboardItems.item(i);
        dashboardItemWireEditing(item, mayWrite);
        shownShared = shownShared || (m_navBar && m_navBar->m_selectedItem == item);
    }
    // Opened again, as the user would: icons, lock button and tool bar as
    // the rights are now.
    if (shownShared)
        m_navBar->m_selectedItem->setSelected(true);
}

// Only asks and sends. The dashboard stays in tree and store, locked, until the answer names it in
// dashboardDeletedRead() or a later list no longer holds it.
void MainWindow::dashboardRemove()
{
    if (!m_currentDashboard || !m_navBar || !m_navBar->m_selectedItem)
        return;
    Dashboard *dashboard = m_currentDashboard;
    if (!dashboardMayChange(dashboard, translate("Remove dashboard"),
                            translate("The dashboard you are trying to remove is locked. Please unlock it first.")))
        return;
    // Events go on while the question is open, so another dashboard may be shown when it is
    // answered. The pointer is compared before it is used again: a Yes counts only for the
    // dashboard it was asked about.
    if (Prompt::question(this, translate("Remove dashboard"),
                         translate("Are you sure you want to remove the selected dashboard from the setup?"),
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes
        || dashboard != m_currentDashboard)
        return;
    dashboardRemovalSend(false, dashboard->Id, translate("the dashboard \"%1\"").arg(dashboard->Name));
}

void MainWindow::dashboardAdd()
{
    NavBarItem *selected = m_navBar ? m_navBar->m_selectedItem.data() : nullptr;
    // Adding needs one of the two headings selected, as it decides whether the new dashboard is
    // private or shared.
    if (!selected || !m_settingsDialog || (selected != m_dashboardPrivateItem && selected != m_dashboardSharedItem))
        return;
    bool const shared = selected == m_dashboardSharedItem;
    // Checked before asking and again before sending: the rights may have
    // changed while the name was asked.
    auto mayAdd = [this, shared] {
        // The right is asked for shared dashboards only; a private one needs none in the setup.
        if (!shared || dashboardMayWriteShared(m_currentSetupId))
            return true;
        Prompt::warning(this, translate("Add dashboard"),
                        translate("Shared dashboards of this setup can be added only with write access to the setup."),
                        QMessageBox::Ok);
        return false;
    };
    if (!mayAdd())
        return;
    QInputDialog dialog(this);
    dialog.setWindowTitle(translate("Add dashboard"));
    dialog.setLabelText(translate("Dashboard name"));
    dialog.setTextEchoMode(QLineEdit::Normal);
    dialog.setTextValue(QStringLiteral("Dashboard"));
    // The order matters: a cancelled dialog ends here without the warning mayAdd() may show, and
    // the store is tested before it is used below.
    if (Prompt::exec(&dialog) != QDialog::Accepted || !m_settingsDialog || !mayAdd())
        return;
    QString name = dialog.textValue();
    if (name.isEmpty())
        name = QStringLiteral("Dashboard");
    // Only its XML goes out; the dashboard itself comes back in the answer.
    Dashboard record(&m_settingsDialog->dashboardItems, -1, nullptr);
    record.Type = shared ? 1 : 0;
    // Stays -1 for a shared dashboard, which has no owner, and for a private one if the logged-in
    // user isn't found.
    record.UserId = -1;
    if (!shared)
        if (User *user = m_settingsDialog->users.loggedIn(m_authentication.username))
            record.UserId = user->Id;
    record.Name = name;
    // Read after the dialog, so the dashboard belongs to the setup shown when the request leaves,
    // the same one mayAdd() has just checked.
    record.SetupId = m_currentSetupId;
    QString const body = QLatin1String(declaration) + QLatin1String("<Dashboards>") + record.stream()
        + QLatin1String("</Dashboards>");
    QNetworkReply *reply = send("POST", m_serviceRequest.organisationUrl(QStringLiteral("/Dashboards")), body.toUtf8());
    m_waitCursor.hold(reply);
    dashboardAdditionSent(reply, translate("Addition of the dashboard \"%1\"").arg(name));
}

// A request that was not sent is not filed. The QPointer turns null when the reply is deleted, so
// an entry never leads to a dead object.
void MainWindow::dashboardAdditionSent(QNetworkReply *reply, QString const &what)
{
    if (reply)
        m_dashboards->m_dashboardAdditions.append({QPointer<QNetworkReply>(reply), what});
}

// The additions still waiting for their answer; those answered go.
QStringList MainWindow::dashboardAdditionsOut()
{
    QStringList lines;
    auto &additions = m_dashboards->m_dashboardAdditions;
    // Walked from the end, because removeAt() moves the later entries down. Taking out 1 of 0, 1,
    // 2 puts entry 2 in its place, and that one was already looked at.
    for (int i = additions.size() - 1; i >= 0; --i)
        if (!additions.at(i).first || additions.at(i).first->isFinished() || !ServiceCall::isCurrent(additions.at(i).first))
            additions.removeAt(i);
    for (auto const &addition : qAsConst(additions))
        lines << addition.second;
    return lines;
}

// Gives -1 for a dashboard without a tree item; dashboardTakeOut() then leaves the tree alone and
// still removes the record.
int MainWindow::dashboardItemsIndex(Dashboard const *dashboard) const
{
    for (int i = 0; i < m_dashboardItems.size(); ++i)
        if (m_dashboardItems.object<0>(i) == dashboard)
            return i;
    return -1;
}

// Unlike a creation or removal, the new name is shown at once and follows to the service with the
// next save.
void MainWindow::dashboardRename()
{
    NavBarItem *selected = m_navBar ? m_navBar->m_selectedItem.data() : nullptr;
    if (!m_currentDashboard || !selected)
        return;
    Dashboard *dashboard = m_currentDashboard;
    if (!dashboardMayChange(dashboard, translate("Rename dashboard"),
                            translate("The dashboard you are trying to rename is locked. Please unlock it first.")))
        return;
    QInputDialog dialog(this);
    dialog.setWindowTitle(translate("Rename dashboard"));
    dialog.setLabelText(translate("New dashboard name"));
    dialog.setTextEchoMode(QLineEdit::Normal);
    dialog.setTextValue(dashboard->Name);
    // The shown dashboard may have changed while the dialog was open. The name then belongs to
    // none, and the old pointer must not be used.
    if (Prompt::exec(&dialog) != QDialog::Accepted || dashboard != m_currentDashboard)
        return;
    QString name = dialog.textValue();
    if (name.isEmpty())
        name = QStringLiteral("Dashboard");
    dashboard->Name = name;
    NavBarItem *item = m_dashboardItems.item(dashboardItemsIndex(dashboard));
    if (!item)
        item = selected;
    item->setLabelText(name);
    // Filed again, so that it sorts by its new name.
    NavBarItem *parent = dashboard->Type == 1 ? m_dashboardSharedItem : dashboard->Type == 0 ? m_dashboardPrivateItem : nullptr;
    // Taken out before it is added again, so that the heading doesn't hold it twice. An item that
    // is not under this heading stays where it is.
    if (parent && parent->takeItem(item)) {
        parent->addItem(item);
        // Laid out anew; collapse() would also drop the selection.
        parent->setExpanded(false);
        parent->setExpanded(true);
    }
    // Selected again only if the selection was lost or moved, which spares opening the dashboard
    // anew.
    if (m_navBar->m_selectedItem != item)
        item->setSelected(true);
    dashboardMarkModified(dashboard);
}

// The answers to dashboard and tile saves, creations and removals.
bool MainWindow::dashboardsReplyStart(QString const &name, QXmlStreamAttributes const &attributes)
{
    // Several answers use the same element name, so the enclosing element on the path decides what
    // it means. True says only that the element belongs here, even if no case took it; false
    // leaves it to the caller.
    if (name == QLatin1String("Dashboard")) {
        if (pathHolds(QStringLiteral("DashboardsPut")))
            dashboardAcknowledged(false, attributes);
        else if (pathHolds(QStringLiteral("DashboardsPost")))
            dashboardCreatedRead(attributes);
        else if (pathHolds(QStringLiteral("DashboardsDeleteWithId")))
            dashboardDeletedRead(attributes);
        else if (pathHolds(QStringLiteral("DashboardsGet")))
            if (DashboardRemoval *removal = m_dashboards->m_dashboardRemovalReading)
                if (removal->check && !removal->tile && XmlValue::toInt(attributes.value(QLatin1String("Id"))) == removal->id)
                    removal->listed = true;
        return true;
    }
    if (name == QLatin1String("DashboardItem")) {
        if (pathHolds(QStringLiteral("DashboardItemsPut")))
            dashboardAcknowledged(true, attributes);
        else if (pathHolds(QStringLiteral("DashboardItemsDelete")))
            dashboardItemDeletedRead(attributes);
        return true;
    }
    // In the answers to a creation and to a list the tile is named by its kind, not as
    // DashboardItem.
    if (name == QLatin1String("DashboardItemGraph") && pathHolds(QStringLiteral("DashboardItemsPost"))) {
        dashboardItemCreatedRead();
        return true;
    }
    if (name == QLatin1String("DashboardItemGraph") && pathHolds(QStringLiteral("DashboardItemsGet"))) {
        DashboardRemoval *removal = m_dashboards->m_dashboardRemovalReading;
        // Being found once is enough for listed, which stops dashboardRemovalEnded() from taking
        // the tile out. Only a removal's check notes it.
        if (removal && removal->check && removal->tile && XmlValue::toInt(attributes.value(QLatin1String("Id"))) == removal->id)
            removal->listed = true;
        return true;
    }
    return false;
}

// The closing element proves that the list was read whole. If the answer breaks off, complete
// stays false, and a record not seen so far is not taken for gone.
void MainWindow::dashboardsReplyEnd(QString const &name)
{
    if (DashboardRemoval *removal = m_dashboards->m_dashboardRemovalReading)
        if (removal->check && name == QLatin1String(removal->tile ? "DashboardItemsGet" : "DashboardsGet"))
            removal->complete = true;
    // The save is still filed at this point, so a round that came now would hold back a second
    // save of this kind until dashboardSaveRead() has settled it.
    if (name == QLatin1String("DashboardsPut") || name == QLatin1String("DashboardItemsPut"))
        m_dashboards->m_dashboardUpdateTimer.start();
}

void MainWindow::dashboardCreatedRead(QXmlStreamAttributes const &attributes)
{
    int const id = XmlValue::toInt(attributes.value(QLatin1String("Id")));
    // Read in the steps of a large reply's read. Logged out or the store
    // changed meanwhile: the dashboard is no one's.
    QPointer<SettingsDialog> store = m_settingsDialog;
    // The guards cover different cases: the QPointer turns null if the dialog is deleted, the
    // comparison finds one that was replaced, and the session number finds a new login with the
    // same dialog.
    quint64 const session = ServiceSession::current();
    parseChild(m_settingsDialog->dashboards, QStringLiteral("Dashboard"), [this, store, session, id](bool) {
        if (store && store == m_settingsDialog && ServiceSession::current() == session)
            dashboardCreatedTake(id);
    });
}

// Runs once the dashboard has been parsed into the store. It is told to the ledger before any
// return below, so the record counts as written even if the tree doesn't show it.
void MainWindow::dashboardCreatedTake(int id)
{
    if (id > 0)
        m_settingsDialog->writeLedger.written(dashboardLedgerCollection(false), id);
    // The one the answer names, wherever the list holds it.
    Dashboard *dashboard = m_settingsDialog->dashboards.dashboardWithId(id);
    if (!dashboard)
        return;
    // Made for a setup left meanwhile: it is that setup's, and its tree
    // shows it when the setup is shown again.
    if (dashboard->SetupId != m_currentSetupId)
        return;
    NavBarItem *parent = dashboard->Type == 1 ? m_dashboardSharedItem : dashboard->Type == 0 ? m_dashboardPrivateItem : nullptr;
    if (!parent)
        return;
    NavBarItem *item = navBarAddItem(parent, dashboard->Name);
    // Wired as the tree wires the dashboards it builds.
    dashboardItemWireEditing(item, dashboard->Type == 0 ? !dashboardOfAnotherUser(dashboard)
                                                        : dashboardMayWriteShared(dashboard->SetupId));
    // Item and dashboard are paired, and the signals connected, before the item is selected, so
    // that what the selection sets off already finds them.
    m_dashboardItems.append(item, dashboard, 0);
    dashboardConnect(dashboard);
    item->setSelected(true);
    parent->setExpanded(false);
    parent->setExpanded(true);
}

void MainWindow::dashboardDeletedRead(QXmlStreamAttributes const &attributes)
{
    int const id = XmlValue::toInt(attributes.value(QLatin1String("Id")));
    DashboardRemoval *removal = m_dashboards->m_dashboardRemovalReading;
    // Kind and id have to match the removal being read, and it must be the DELETE, not its later
    // check. With confirmed set, dashboardRemovalEnded() neither unlocks the record nor warns.
    if (removal && !removal->tile && !removal->check && removal->id == id)
        removal->confirmed = true;
    dashboardTakeOut(id);
}

// Undoes every hold on the dashboard before the object goes: tree, store, shown page, pending
// saves, then its tiles. Reached from the DELETE's answer or from a list that no longer names it;
// a second call finds no record and returns.
void MainWindow::dashboardTakeOut(int id)
{
    Dashboard *dashboard = m_settingsDialog->dashboards.dashboardWithId(id);
    if (!dashboard)
        return;
    int const index = dashboardItemsIndex(dashboard);
    if (index >= 0) {
        NavBarItem *parent = dashboard->Type == 0 ? m_dashboardPrivateItem : m_dashboardSharedItem;
        NavBarItem *item = m_dashboardItems.item(index);
        // Index and pair go together; the item was fetched before, because afterwards the index
        // means the next pair.
        m_dashboardItems.removeAt(index);
        if (parent) {
            parent->removeItem(item);
            parent->setSelected(true);
        }
    }
    m_settingsDialog->dashboards.remove(id);
    // Nothing refers to it or its tiles any more: they go.
    if (m_currentDashboard == dashboard)
        m_currentDashboard = nullptr;
    // The scroll area owns the widget it shows. takeWidget() hands it back, so that only
    // deleteLater() below deletes it.
    if (m_dashboardScrollArea->widget() == dashboard)
        m_dashboardScrollArea->takeWidget();
    // Without this the id would stay listed for good, as no save would find a record to send for
    // it.
    m_dashboards->m_modifiedDashboardIds.removeAll(id);
    m_dashboards->m_dashboardsRefused.remove(id);
    // The ids are gathered first, because removing a tile changes the very list this loop walks.
    QList<int> tiles;
    for (DashboardItem *tile : m_settingsDialog->dashboardItems.items)
        if (tile && tile->DashboardId == id)
            tiles << tile->Id;
    // The settings dialog may be showing one of these tiles. It lets go of it before the tile is
    // removed.
    if (m_dashboards->m_dashboardItemGraphSettingsDialog->graph()
        && tiles.contains(m_dashboards->m_dashboardItemGraphSettingsDialog->graph()->Id)) {
        m_dashboards->m_dashboardItemGraphSettingsDialog->setGraph(nullptr);
        m_dashboards->m_dashboardItemGraphSettingsDialog->hide();
    }
    for (int tile : qAsConst(tiles)) {
        m_settingsDialog->dashboardItems.remove(tile);
        m_dashboards->m_modifiedDashboardItemIds.removeAll(tile);
        m_dashboards->m_dashboardItemsRefused.remove(tile);
    }
    // Deleted when control is back in the event loop, as this runs amid the reading of a reply and
    // callers may still hold the pointer.
    dashboard->deleteLater();
}

// ---- Loading, live and drawing of the shown dashboard's tiles ----

QColor MainWindow::dashboardGraphLineColor(int index)
{
    return curvePaletteColor(index);
}

namespace {
// The description of a kind, or null when its class does not match it.
template<class Curve>
Curve *curveOfKind(DashboardItemGraphCurve *curve, DashboardItemGraphCurve::Type kind)
{
    // Both tests are needed: the number chooses the kind, and the cast gives null if the object is
    // of another class, so the caller never reads fields it doesn't have.
    return curve && curve->CurveType == kind ? dynamic_cast<Curve *>(curve) : nullptr;
}
}

// The cache a tile curve reads. With channel false a device curve names the
// whole device, as loading and live mode fetch it.
bool MainWindow::dashboardCurveSource(DashboardItemGraphCurve *curve, bool channel, ValueSource *source)
{
    // The result is meant for use only when this returns true; some cases below fill it in and
    // still answer false.
    if (!m_settingsDialog || !curve)
        return false;
    using Curve = DashboardItemGraphCurve;
    if (auto *c = curveOfKind<DashboardItemGraphCurveDeviceChannel>(curve, Curve::DeviceChannel)) {
        Device *device = m_settingsDialog->devices.deviceWithId(c->DeviceId);
        if (!device)
            return false;
        if (!channel) {
            *source = ValueSource::forDevice(device);
            return true;
        }
        // The curve holds the channel's number within the device type, while the cache goes by the
        // channel's own Id. With DeviceChannelId 3 the definition whose ChannelId is 3 is sought,
        // and its Id, say 57, is passed on.
        Channel *found = nullptr;
        for (Channel *definition : m_settingsDialog->channels.channelsWithDeviceTypeId(device->DeviceTypeId))
            if (definition->ChannelId == c->DeviceChannelId)
                found = definition;
        if (!found)
            return false;
        *source = ValueSource::forDevice(device, found->Id);
        return true;
    }
    if (auto *c = curveOfKind<DashboardItemGraphCurveDeviceTransformationChannel>(curve, Curve::DeviceTransformationChannel)) {
        DeviceTransformation *transformation =
            m_settingsDialog->deviceTransformations.deviceTransformationWithId(c->DeviceTransformationId);
        DeviceTransformationChannel *output = transformation ? transformation->channelWithId(c->DeviceTransformationChannelId) : nullptr;
        if (!output)
            return false;
        *source = ValueSource::forTransformationChannel(transformation, output);
        return true;
    }
    SetupModel *setupModel = nullptr;
    if (auto *c = curveOfKind<DashboardItemGraphCurveModelSimulation>(curve, Curve::ModelSimulation)) {
        if (!(setupModel = m_settingsDialog->setupModels.setupModelWithId(c->SetupModelId)))
            return false;
        *source = ValueSource::forSimulation(setupModel, c->QuantityType, c->QuantityId);
        // For loading the source is enough without a container; for drawing it is not, as there
        // would be nothing to read the values from.
        return !channel || source->container();
    }
    if (auto *c = curveOfKind<DashboardItemGraphCurveModelCalibrationOptimizerVariable>(curve, Curve::ModelCalibrationOptimizerVariable)) {
        if (!(setupModel = m_settingsDialog->setupModels.setupModelWithId(c->SetupModelId)))
            return false;
        *source = ValueSource::forOptimizerVariable(setupModel, c->OptimizerVariableId);
        return !channel || source->container();
    }
    if (auto *c = curveOfKind<DashboardItemGraphCurveModelCalibrationObjectiveValue>(curve, Curve::ModelCalibrationObjectiveValue)) {
        if (!(setupModel = m_settingsDialog->setupModels.setupModelWithId(c->SetupModelId)))
            return false;
        *source = ValueSource::forObjective(setupModel);
        return true;
    }
    return false;
}

// First gathers what the tiles need, then asks for it, so that a cache shown by several tiles is
// requested once with its final range.
void MainWindow::dashboardUpdateData(bool reload)
{
    if (!m_currentDashboard || !m_settingsDialog)
        return;
    // One row per cache: the smallest range that covers every tile showing
    // it, in the order the caches were first met, kinds in their order.
    struct Load
    {
        ValueSource source;
        QDateTime from;
        QDateTime till;
    };
    // Filed by kind, so the requests go out kind by kind. The hash beside each list leads from a
    // cache's key to its row.
    QList<Load> loads[ValueKinds::kindCount];
    QHash<QString, int> rows[ValueKinds::kindCount];
    for (DashboardItem *item : m_currentDashboard->items()) {
        auto *graph = qobject_cast<DashboardItemGraph *>(item);
        if (!graph)
            continue;
        // Asked for each tile, since a time-locked one can have a period of its own.
        TimePeriod const period = timeControlsPeriod(graph);
        QDateTime const from = period.from;
        QDateTime const till = period.till;
        for (int i = 0; i < graph->curveCount(); ++i) {
            ValueSource source;
            // With channel false, two curves on different channels of one device give the same key
            // and share one row.
            if (!dashboardCurveSource(graph->curve(i), false, &source))
                continue;
            int const kind = int(source.kind);
            QString const key = source.key();
            auto row = rows[kind].constFind(key);
            if (row == rows[kind].constEnd()) {
                // The size before the append is the index the new row gets, so these two lines
                // must keep their order.
                rows[kind].insert(key, loads[kind].size());
                loads[kind].append(Load{source, from, till});
                continue;
            }
            // The row grows to hold both periods: 10:00 to 12:00 and 08:00 to 11:00 become 08:00
            // to 12:00. A gap between two periods is loaded with them.
            Load &load = loads[kind][*row];
            if (from < load.from)
                load.from = from;
            if (till > load.till)
                load.till = till;
        }
    }
    for (QList<Load> const &table : loads)
        for (Load const &load : table)
            valueSourceUpdate(load.source, load.from, load.till, reload);
}

void MainWindow::dashboardLiveUpdateData()
{
    if (!m_currentDashboard || !m_settingsDialog)
        return;
    // One live request per cache and start: a cache shown by tiles that
    // start apart is asked from each start.
    struct Live
    {
        ValueSource source;
        QDateTime start;
    };
    QList<Live> lives[ValueKinds::kindCount];
    QSet<QString> keys[ValueKinds::kindCount];
    for (DashboardItem *item : m_currentDashboard->items()) {
        auto *graph = qobject_cast<DashboardItemGraph *>(item);
        if (!graph)
            continue;
        TimePeriod const period = timeControlsPeriod(graph);
        if (!period.live)
            continue;
        // Dropping the fractions lets tiles share a request: starts at 10:00:00.250 and
        // 10:00:00.750 both become 10:00:00 and give the same key.
        QDateTime start = period.from;
        // Whole seconds, local time.
        start = QDateTime::fromSecsSinceEpoch(start.toSecsSinceEpoch());
        for (int i = 0; i < graph->curveCount(); ++i) {
            ValueSource source;
            if (!dashboardCurveSource(graph->curve(i), false, &source))
                continue;
            int const kind = int(source.kind);
            // The start is part of the key, so one cache with two starts makes two requests, while
            // a second curve on the same cache and start is skipped.
            QString const key = source.key() + QLatin1Char(';') + start.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            if (keys[kind].contains(key))
                continue;
            keys[kind].insert(key);
            lives[kind].append(Live{source, start});
        }
    }
    for (QList<Live> const &table : lives)
        for (Live const &live : table)
            valueSourceLiveUpdate(live.source, live.start);
}

// A time-locked tile that is live on its own keeps the live timer going
// while the time bar's Live is off.
bool MainWindow::dashboardShowsLiveTile() const
{
    if (!m_currentDashboard)
        return false;
    for (DashboardItem *item : m_currentDashboard->items())
        if (item && item->TimeLocked && item->TimeLockedLive)
            return true;
    return false;
}

// False means that no dashboard item is selected and nothing was drawn. If the time controls are
// bound to one locked graph tile, only that tile is drawn, otherwise all of them.
bool MainWindow::dashboardRedrawShown()
{
    NavBarItem *selected = m_navBar ? m_navBar->m_selectedItem : nullptr;
    if (!selected || !m_navBarDashboardsGroup->itemExists(selected))
        return false;
    if (auto *graph = qobject_cast<DashboardItemGraph *>(timeControlsLockedItem()))
        dashboardUpdateGraphItem(graph);
    else
        dashboardUpdateItems();
    return true;
}

void MainWindow::dashboardUpdateItems()
{
    if (!m_currentDashboard)
        return;
    for (DashboardItem *item : m_currentDashboard->items())
        if (auto *graph = qobject_cast<DashboardItemGraph *>(item))
            dashboardUpdateGraphItem(graph);
}

// Draws one tile from the caches for its own period. It asks the service for nothing, so it can
// run after each load, live step or change of the time bar.
void MainWindow::dashboardUpdateGraphItem(DashboardItemGraph *graph)
{
    if (!graph || !graph->m_plotWidget)
        return;
    Plot *plot = graph->plot();
    // Held off while marker, axis and curves change, so that the plot is drawn once at the end and
    // not half updated in between.
    plot->setAutoReplot(false);
    TimePeriod const period = timeControlsPeriod(graph);
    QDateTime const from = period.from;
    QDateTime const till = period.till;
    // The line stands on an instant of the period shown, values or not.
    QDateTime const current = period.holdCurrent();
    if (plot->m_marker)
        plot->m_marker->setXValue(double(current.toSecsSinceEpoch()));
    // Seconds since 1970 as 64-bit values, beyond 2038 too.
    plot->setAxisScale(QwtPlot::xBottom, double(from.toSecsSinceEpoch()), double(till.toSecsSinceEpoch()), 0);
    // Dates on the axis count from the same origin as the x values, the seconds since 1970.
    graph->m_plotWidget->setAxisDateTime(QwtPlot::xBottom, QDateTime::fromSecsSinceEpoch(0), 0.0);
    for (int i = 0; i < graph->curveCount(); ++i) {
        DashboardItemGraphCurve *curve = graph->curve(i);
        PlotCurve *plotCurve = graph->plotCurve(i);
        ValueSource source;
        // Here the single channel is wanted, as a plotted curve shows one. A curve without a
        // source keeps the data it had.
        if (!plotCurve || !dashboardCurveSource(curve, true, &source))
            continue;
        QVector<QDateTime> dateTimes;
        QVector<double> x, y;
        source.data(from, till, &dateTimes, &x, &y, true);
        // Units that do not read or do not convert leave the values as stored.
        Unit::convertValues(curve->Unit, curve->DisplayUnit, &y);
        // An empty set is put in as well, or the curve would go on showing the values of the
        // former period.
        if (x.isEmpty())
            plotCurve->setData(new PlotData(QVector<double>(), QVector<double>(), 0.0));
        else
            plotCurve->setData(new PlotData(x, y, 1.0));
    }
    // The axis takes its new range only when laid out: the nights follow it.
    plot->updateAxes();
    plot->dayNightUpdate();
    plot->setAutoReplot(true);
    plot->replot();
    // The dialog's limits follow the values just drawn, so this comes after the replot, and only
    // while the dialog is on screen.
    if (m_dashboards->m_dashboardItemGraphSettingsDialog
        && m_dashboards->m_dashboardItemGraphSettingsDialog->isVisible())
        m_dashboards->m_dashboardItemGraphSettingsDialog->updateAutoscaleMinimaAndMaxima();
}
