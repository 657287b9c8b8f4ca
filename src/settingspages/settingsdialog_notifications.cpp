/*
 * Runs the settings page for notification rules: a sorted table with editors for the chosen rule.
 * Choosing a row makes its rule notificationsCurrent and requests a fresh copy, and
 * notificationsFetched() puts that copy into the store and fills the editors from it. Edits are
 * checked against the user's rights, written into the store, and passed through
 * notificationsEditCommit(), which queues the rule's id and calls networkUpdate(). Store rows and
 * view rows differ by the sort and filter proxy, so indexes are mapped whenever they cross.
 * Because loads and replaces can invalidate pointers and rows, the current rule is found again by
 * its id.
 */
#include "settingsdialog.h"

#include "authentication.h"
#include "prompt.h"
#include "settingspage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QNetworkReply>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>

namespace {
const QByteArray declarationBody = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?> ");
}

void SettingsDialog::notificationsHeaderModesSet()
{
    // The icon columns keep the header's default width; the ids, four digits
    // and more, take what they need, and the texts share the rest.
    QHeaderView *header = m_notificationsTableView->horizontalHeader();
    // The modes below address sections 0 to 6, which exist only once the model has its columns.
    // With fewer there is nothing to set yet, and the reset signal brings the method back later.
    if (header->count() < 7)
        return;
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    for (int column : {1, 2, 5, 6})
        header->setSectionResizeMode(column, QHeaderView::Fixed);
    for (int column : {3, 4})
        header->setSectionResizeMode(column, QHeaderView::Stretch);
}

// Sets up the table and connects the editors. Text fields report on editingFinished, on Return or
// loss of focus, so a half-typed value is not taken as an edit.
void SettingsDialog::notificationsPageWire()
{
    QTableView *view = m_notificationsTableView;
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(m_notificationsAddToolButton, &QToolButton::clicked, this, &SettingsDialog::notificationsAddClicked);
    connect(m_notificationsRemoveToolButton, &QToolButton::clicked, this, &SettingsDialog::notificationsRemoveClicked);
    // Needed beside the selection signal: a click on the row that is already current changes no
    // row, but should still ask for the rule again.
    connect(view, &QTableView::clicked, this, &SettingsDialog::notificationsItemClicked);
    // A reset of the table (every load of the rules) gives the header new
    // sections in the default mode: the modes are set again after each.
    notificationsHeaderModesSet();
    connect(&notificationsSortFilterProxyModel, &QAbstractItemModel::modelReset, this,
            &SettingsDialog::notificationsHeaderModesSet);
    notificationsSelectionWire();
    // A combo's activated(int) goes to a slot that reads the combo itself.
    auto activated = [this](QComboBox *combo, void (SettingsDialog::*slot)()) {
        // activated comes from the user's choice and not from setCurrentIndex(), so filling a
        // combo does not count as an edit. The slots take no argument and the index is dropped.
        connect(combo, QOverload<int>::of(&QComboBox::activated), this, slot);
    };
    activated(m_notificationsStatusComboBox, &SettingsDialog::notificationsStatusActivated);
    connect(m_notificationsAdminNotificationCheckBox, &QCheckBox::clicked, this,
            &SettingsDialog::notificationsAdminNotificationClicked);

    // Sources and triggers
    activated(m_notificationsSourceComboBox, &SettingsDialog::notificationsSourceActivated);
    activated(m_notificationsSourceSetupGatewayLogSetupComboBox, &SettingsDialog::notificationsSourceSetupGatewayLogSetupActivated);
    activated(m_notificationsSourceSetupGatewayLogGatewayComboBox, &SettingsDialog::notificationsSourceSetupGatewayLogGatewayActivated);
    activated(m_notificationsSourceSetupDeviceChannelSetupComboBox, &SettingsDialog::notificationsSourceSetupDeviceChannelSetupActivated);
    activated(m_notificationsSourceSetupDeviceChannelDeviceComboBox, &SettingsDialog::notificationsSourceSetupDeviceChannelDeviceActivated);
    activated(m_notificationsSourceSetupDeviceChannelChannelComboBox, &SettingsDialog::notificationsSourceSetupDeviceChannelChannelActivated);
    connect(m_notificationsSourceDeviceTypeSetupNamedLineEdit, &QLineEdit::editingFinished, this,
            &SettingsDialog::notificationsSourceDeviceTypeSetupNameEdited);
    activated(m_notificationsSourceDeviceTypeDeviceTypeComboBox, &SettingsDialog::notificationsSourceDeviceTypeDeviceTypeActivated);
    connect(m_notificationsSourceDeviceTypeDeviceTypeNamedLineEdit, &QLineEdit::editingFinished, this,
            &SettingsDialog::notificationsSourceDeviceTypeDeviceNameEdited);
    activated(m_notificationsSourceDeviceTypeChannelTypeComboBox, &SettingsDialog::notificationsSourceDeviceTypeChannelTypeActivated);
    activated(m_notificationsSourceDeviceTypeRawChannelComboBox, &SettingsDialog::notificationsSourceDeviceTypeRawChannelActivated);
    activated(m_notificationsSourceDeviceTypeTransformationTypeComboBox, &SettingsDialog::notificationsSourceDeviceTypeTransformationTypeActivated);
    connect(m_notificationsSourceDeviceTypeTransformationTypeNamedLineEdit, &QLineEdit::editingFinished, this,
            &SettingsDialog::notificationsSourceDeviceTypeTransformationNameEdited);
    activated(m_notificationsSourceDeviceTypeTransformationChannelComboBox, &SettingsDialog::notificationsSourceDeviceTypeTransformationChannelActivated);
    activated(m_notificationsTriggerComboBox, &SettingsDialog::notificationsTriggerActivated);
    activated(m_notificationsTriggerMessageMessageTypeComboBox, &SettingsDialog::notificationsTriggerMessageMessageTypeActivated);
    connect(m_notificationsTriggerNoDataDuringTimeValueDoubleSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged),
            this, &SettingsDialog::notificationsTriggerNoDataDuringTimeValueChanged);
    activated(m_notificationsTriggerNoDataDuringTimeUnitComboBox, &SettingsDialog::notificationsTriggerNoDataDuringTimeUnitActivated);
    activated(m_notificationsTriggerThresholdThresholdTypeComboBox, &SettingsDialog::notificationsTriggerThresholdThresholdTypeActivated);
    connect(m_notificationsTriggerThresholdThresholdFirstLineEdit, &QLineEdit::editingFinished, this,
            &SettingsDialog::notificationsTriggerThresholdThresholdFirstEditingFinished);
    connect(m_notificationsTriggerThresholdThresholdSecondLineEdit, &QLineEdit::editingFinished, this,
            &SettingsDialog::notificationsTriggerThresholdThresholdSecondEditingFinished);
    connect(m_notificationsTriggerThresholdDuringCheckBox, &QCheckBox::clicked, this,
            &SettingsDialog::notificationsTriggerThresholdDuringClicked);
    connect(m_notificationsTriggerThresholdDuringTimeValueDoubleSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged),
            this, &SettingsDialog::notificationsTriggerThresholdDuringTimeValueChanged);
    activated(m_notificationsTriggerThresholdDuringTimeUnitComboBox, &SettingsDialog::notificationsTriggerThresholdDuringTimeUnitActivated);
    notificationsWidgetClear();
    connect(m_notificationsEmailCheckBox, &QCheckBox::clicked, this, &SettingsDialog::notificationsByMailClicked);
    connect(m_notificationsDailyEmailCheckBox, &QCheckBox::clicked, this,
            &SettingsDialog::notificationsByDailyMailClicked);
}

void SettingsDialog::notificationsSelectionWire()
{
    // Selection follows the current row, by mouse or keyboard, so the
    // editors always show the rule the edits go to. The view gets a new
    // selection model whenever the store sets its model again.
    QItemSelectionModel *selection = m_notificationsTableView->selectionModel();
    // The mark sits on the selection model itself, so a new model comes without it and gets
    // connected, while a second call for the same model does nothing. Two connections would handle
    // every row change twice.
    if (!selection || selection->property("quorvaneWired").toBool())
        return;
    selection->setProperty("quorvaneWired", true);
    // Row changes made by notificationsSelectRow() are skipped here; its callers decide themselves
    // whether the rule is to be fetched.
    connect(selection, &QItemSelectionModel::currentRowChanged, this, [this](QModelIndex const &current) {
        if (!m_notificationsSelecting && current.isValid())
            notificationsItemClicked(current);
    });
}

// A changed source may have brought a new selection model, which has to be connected before row
// changes are noticed again.
void SettingsDialog::notificationsSourcesChanged()
{
    notificationsSelectionWire();
}

// Finds the row by id at the moment of use, as sorting or replacing may have moved the rule. The
// result is -1 without a current rule.
int SettingsDialog::notificationsCurrentRow() const
{
    return notificationsCurrent ? notifications.index(notificationsCurrent->Id) : -1;
}

// Selects a row given in the store's numbering. A row the proxy does not show maps to an invalid
// index, and the selection then stays as it is.
void SettingsDialog::notificationsSelectRow(int modelRow)
{
    const QModelIndex proxyIndex = notificationsSortFilterProxyModel.mapFromSource(notifications.index(modelRow, 0));
    if (!proxyIndex.isValid())
        return;
    // Without this flag the move would count as the user's and request the rule. As
    // notificationsFetched() selects the row again after each replace, every reply could then set
    // off the next request.
    m_notificationsSelecting = true;
    m_notificationsTableView->selectionModel()->setCurrentIndex(
        proxyIndex, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_notificationsSelecting = false;
}

// Fills the editors from the stored rule. They stay cleared if nothing is selected, if the
// selected rule is not notificationsCurrent, or if the logged-in user is not among the users held.
void SettingsDialog::notificationsWidgetUpdate()
{
    notificationsWidgetClear();
    const QModelIndexList selected = m_notificationsTableView->selectionModel()
        ? m_notificationsTableView->selectionModel()->selectedIndexes()
        : QModelIndexList();
    if (selected.isEmpty())
        return;
    Notification *notification =
        notifications.notification(notificationsSortFilterProxyModel.mapToSource(selected.first()).row());
    // Only the rule the edits go to is shown.
    if (!notification || notification != notificationsCurrent)
        return;
    User *user = users.loggedIn(authentication->username);
    if (!user)
        return;

    // The order matters, since the position in the combo is the stored status: 0 for Enabled and 1
    // for Disabled. The clear above emptied the combo, so the entries do not pile up.
    m_notificationsStatusComboBox->addItems({tr("Enabled"), tr("Disabled")});
    m_notificationsStatusComboBox->setEnabled(true);
    // A status of 2 or more has no entry, and -1 leaves the combo blank instead of showing a wrong
    // state.
    m_notificationsStatusComboBox->setCurrentIndex(notification->Status < 2 ? notification->Status : -1);

    // Only administrators see the box. It is checked for UserId 0, the mark of an admin rule.
    m_notificationsAdminNotificationCheckBox->setVisible(user->Admin);
    m_notificationsAdminNotificationLabel->setVisible(user->Admin);
    m_notificationsAdminNotificationCheckBox->setChecked(user->Admin && notification->UserId == 0);

    notificationsSourceFill(*user);
    notificationsTriggerFill();

    m_notificationsEmailCheckBox->setChecked(notification->ByMail);
    m_notificationsEmailCheckBox->setEnabled(true);
    m_notificationsDailyEmailCheckBox->setChecked(notification->ByDailyMail);
    m_notificationsDailyEmailCheckBox->setEnabled(true);
    // Has to come last: the lines above enable the editors whatever the rights, and this call
    // disables them again for a rule the user may not change.
    notificationsReadOnlyApply(!notificationsMayChange(notification));
}

// Other users' rules are shown, not changed, unless the user administers
// the organisation; an admin rule (UserId 0) is the administrators'.
bool SettingsDialog::notificationsMayChange(Notification const *notification)
{
    // Without authentication or a matching user the answer is no. For a user with id 7 who is no
    // administrator, a rule with UserId 7 passes and one with UserId 0 does not.
    User const *user = authentication ? users.loggedIn(authentication->username) : nullptr;
    return notification && user && (user->Admin || notification->UserId == user->Id);
}

// Works differently for the two kinds of widget. The four single editors are only ever disabled
// here and rely on notificationsWidgetUpdate() to enable them, while the groups and the Remove
// button are set both ways.
void SettingsDialog::notificationsReadOnlyApply(bool readOnly)
{
    for (QWidget *editor : {static_cast<QWidget *>(m_notificationsStatusComboBox),
                            static_cast<QWidget *>(m_notificationsAdminNotificationCheckBox),
                            static_cast<QWidget *>(m_notificationsEmailCheckBox),
                            static_cast<QWidget *>(m_notificationsDailyEmailCheckBox)})
        if (readOnly)
            editor->setEnabled(false);
    // The source and trigger editors go with their groups.
    groupBox_147->setEnabled(!readOnly);
    groupBox_148->setEnabled(!readOnly);
    m_notificationsRemoveToolButton->setEnabled(!readOnly);
}

// Empties and hides the editors for the time when no rule is shown. Without a current rule the
// groups and the Remove button end up enabled, and notificationsRemoveClicked() then returns
// without doing anything.
void SettingsDialog::notificationsWidgetClear()
{
    for (QComboBox *combo : {m_notificationsStatusComboBox, m_notificationsSourceComboBox, m_notificationsTriggerComboBox}) {
        const QSignalBlocker blocker(combo);
        combo->clear();
        combo->setEnabled(false);
    }
    m_notificationsAdminNotificationCheckBox->hide();
    m_notificationsAdminNotificationLabel->hide();
    // Every editor of the source group but the kind combo and its label.
    for (QWidget *widget : m_notificationsWidget->findChildren<QWidget *>()) {
        // Source editors are recognised by their object name, so one added to the form under this
        // prefix is hidden too, without being listed here.
        if (widget == m_notificationsSourceComboBox || widget == m_notificationsSourceLabel
            || !widget->objectName().startsWith(QLatin1String("m_notificationsSource")))
            continue;
        widget->hide();
    }
    // The trigger panes are hidden whole, so the editors inside them need no treatment of their
    // own.
    for (QWidget *pane : {m_notificationsTriggerMessageWidget, m_notificationsTriggerNoDataWidget,
                          m_notificationsTriggerThresholdWidget})
        pane->hide();
    for (QCheckBox *box : {m_notificationsEmailCheckBox, m_notificationsDailyEmailCheckBox}) {
        box->setChecked(false);
        box->setEnabled(false);
    }
    m_notificationsSmsCheckBox->hide();
    m_notificationsSmsLabel->hide();
    // Remove acts on the current rule even while nothing is shown.
    notificationsReadOnlyApply(notificationsCurrent && !notificationsMayChange(notificationsCurrent));
}

// Takes an index of the view, makes its rule the current one and requests a fresh copy. Clicking
// the current rule again keeps the editors filled while the copy is on its way.
void SettingsDialog::notificationsItemClicked(QModelIndex const &index)
{
    const QModelIndex modelIndex = notificationsSortFilterProxyModel.mapToSource(index);
    Notification *notification = notifications.notification(modelIndex.row());
    if (!notification)
        return;
    // Compared before the assignment below, after which the two would be equal in every case.
    const bool other = notification != notificationsCurrent;
    notificationsCurrent = notification;
    notificationsCurrentIndex = modelIndex;
    // The editors wait for the fetched rule instead of showing the one before.
    if (other)
        notificationsWidgetClear();
    // A click on the row the keyboard has just made current asks once.
    if (m_notificationsFetchReply && !m_notificationsFetchReply->isFinished() && m_notificationsFetchId == notification->Id)
        return;
    // Tells for which rule the running request is, so a second call for the same rule can be
    // dropped while one for another rule still goes out.
    m_notificationsFetchId = notification->Id;
    m_notificationsFetchReply = send(
        QStringLiteral("GET"), serviceRequest.organisationUrl(QLatin1String("/Notifications/") + QString::number(notification->Id)));
}

void SettingsDialog::notificationsAddClicked()
{
    pageAdd(KindNotifications, tr("a notification"), {serviceRequest.organisationUrl(QStringLiteral("/Notifications"))},
            declarationBody);
}

// Asks and then requests the removal. The table keeps the rule here; notificationsRemoved() is
// what takes it out.
void SettingsDialog::notificationsRemoveClicked()
{
    if (!notificationsCurrent || !notificationsMayChange(notificationsCurrent))
        return;
    // The question runs an event loop in which notificationsCurrent may change, so the request is
    // built from this copy.
    const int id = notificationsCurrent->Id;
    if (Prompt::question(this, tr("Remove notification"), tr("Are you sure you want to remove the selected notification?"),
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::No)
        return;
    pageRemove(KindNotifications, id, tr("the notification %1").arg(id),
               {serviceRequest.organisationUrl(QLatin1String("/Notifications/") + QString::number(id))});
}

// Enabling asks for confirmation first, while disabling is stored directly.
void SettingsDialog::notificationsStatusActivated()
{
    if (!notificationsCurrent || !notificationsMayChange(notificationsCurrent))
        return;
    const int id = notificationsCurrent->Id;
    if (m_notificationsStatusComboBox->currentText() == tr("Enabled")) {
        const auto answer = Prompt::question(
            this, tr("Enable notification"),
            tr("Are you sure you want to enable the notification?\n\nThe notification will become active as soon as it "
               "is enabled. Please verify if its settings are correct."),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        // The box's event loop may have handled replies: look the rule up again.
        notificationsCurrent = notifications.notificationWithId(id);
        // The combo already shows the new choice when this slot runs. For a disabled rule it
        // stands at 0, and answering No puts it back to 1, the stored status. If the rule has gone
        // meanwhile there is nothing to restore.
        if (answer == QMessageBox::No || !notificationsCurrent) {
            if (notificationsCurrent) {
                const QSignalBlocker blocker(m_notificationsStatusComboBox);
                m_notificationsStatusComboBox->setCurrentIndex(notificationsCurrent->Status < 2 ? notificationsCurrent->Status : -1);
            }
            return;
        }
    }
    // Looked up only now, because replies handled during the question may have moved the rule to
    // another row.
    const int row = notificationsCurrentRow();
    const int position = m_notificationsStatusComboBox->currentIndex();
    if (row < 0 || position < 0)
        return;
    // The combo position is stored as the status, which works because the entries were added in
    // the order of the status values.
    notifications.setData(notifications.index(row, 1), position);
    notificationsEditCommit(1);
}

// Moves the rule between the administrators and the user: checked stores UserId 0, unchecked the
// id of the logged-in user.
void SettingsDialog::notificationsAdminNotificationClicked(bool checked)
{
    if (!notificationsCurrent || !notificationsMayChange(notificationsCurrent))
        return;
    int userId = 0;
    if (!checked) {
        User *user = users.loggedIn(authentication->username);
        if (!user)
            return;
        userId = user->Id;
    }
    const int row = notificationsCurrentRow();
    if (row < 0)
        return;
    notifications.setData(notifications.index(row, 2), userId);
    notificationsEditCommit(2);
}

void SettingsDialog::notificationsByMailClicked(bool checked)
{
    if (!notificationsCurrent || !notificationsMayChange(notificationsCurrent))
        return;
    // Written straight into the rule, unlike status and admin, which go through setData(). The
    // commit below then just has column 5 redrawn.
    notificationsCurrent->ByMail = checked;
    notificationsEditCommit(5);
}

void SettingsDialog::notificationsByDailyMailClicked(bool checked)
{
    if (!notificationsCurrent || !notificationsMayChange(notificationsCurrent))
        return;
    notificationsCurrent->ByDailyMail = checked;
    notificationsEditCommit(6);
}

void SettingsDialog::notificationsBySmsClicked(bool checked)
{
    if (!notificationsCurrent || !notificationsMayChange(notificationsCurrent))
        return;
    notificationsCurrent->BySms = checked;
    // Column 7 may lie beyond the table's columns; the commit then skips the redraw but still
    // queues the rule.
    notificationsEditCommit(7);
}

// The common last step of the edits on this page. The caller has stored the new value already;
// this redraws the cell where needed, queues the rule and starts the network work.
void SettingsDialog::notificationsEditCommit(int column)
{
    // Nothing of a rule the user may not change is written.
    if (!notificationsCurrent || !notificationsMayChange(notificationsCurrent))
        return;
    const int row = notificationsCurrentRow();
    // An empty value stores nothing in the described columns; the view only
    // redraws the cell. Status and admin have stored theirs already.
    if (row >= 0 && column >= 3 && column < notifications.columnCount())
        notifications.setData(notifications.index(row, column), QVariant());
    // Queued before networkUpdate() is called, so that the call finds this edit in the list. A
    // rule without a row is queued all the same.
    SettingsPage::pend(notificationsPendingUpdates, notificationsCurrent->Id);
    networkUpdate();
}

// Takes a freshly parsed rule into the store and shows it if it is still the current one.
void SettingsDialog::notificationsFetched(Notification *parsed)
{
    // A rule with an edit on its way keeps the edit; the fetched copy would
    // bring back what the user just changed.
    if (editKept(KindNotifications, parsed->Id) && notifications.notificationWithId(parsed->Id)) {
        // Choosing the rule emptied the editors, so they have to be filled even though the stored
        // copy is kept.
        if (notificationsCurrent && notificationsCurrent->Id == parsed->Id)
            notificationsWidgetUpdate();
        return;
    }
    QHeaderView *header = m_notificationsTableView->horizontalHeader();
    // Remembered because the table is put into ascending order of column 0 for the replace; the
    // user's own sorting comes back once the replace has succeeded.
    const int sortColumn = header->sortIndicatorSection();
    const Qt::SortOrder sortOrder = header->sortIndicatorOrder();
    // The current rule is carried over the replace by id, since the object behind the pointer may
    // be the very one replaced. -1 stands for no current rule.
    const int currentId = notificationsCurrent ? notificationsCurrent->Id : -1;
    header->setSortIndicator(0, Qt::AscendingOrder);
    Notification *replaced = notifications.replace(parsed);
    notificationsCurrent = notifications.notificationWithId(currentId);
    // Nothing was replaced. If this concerns the current rule, it is dropped and the editors are
    // emptied, so no edit can go to it.
    if (!replaced) {
        if (parsed->Id == currentId) {
            notificationsCurrent = nullptr;
            notificationsWidgetClear();
        }
        return;
    }
    header->setSortIndicator(sortColumn, sortOrder);
    // The replace reset the model: the current rule's row is selected again.
    const int row = notificationsCurrentRow();
    // No row is selected if the current rule is no longer in the store.
    if (row >= 0) {
        notificationsSelectRow(row);
        notificationsCurrentIndex = notifications.index(row, 0);
    }
    // A reply for a rule the user has left fills nothing.
    if (parsed->Id == currentId)
        notificationsWidgetUpdate();
}

// Adds a new rule and opens it, so the user can go on to edit it at once.
void SettingsDialog::notificationsCreated(Notification *parsed)
{
    notifications.add(parsed);
    const int count = notifications.rowCount();
    if (count == 0) {
        notificationsCurrent = nullptr;
        notificationsWidgetClear();
        return;
    }
    const int row = notifications.index(parsed->Id);
    // Falls back to the last row if the id is not found: with five rows, -1 becomes row 4.
    const int selected = row < 0 ? count - 1 : qMin(row, count - 1);
    notificationsSelectRow(selected);
    // Selecting the row above is deliberately silent, so this call is what makes the rule current
    // and requests it.
    notificationsItemClicked(notificationsSortFilterProxyModel.mapFromSource(notifications.index(selected, 0)));
}

// Takes a removed rule out of the store and moves the selection to a neighbour.
void SettingsDialog::notificationsRemoved(int id)
{
    // Has to be read before the removal, after which the id no longer has a row.
    const int row = notifications.index(id);
    const int currentId = notificationsCurrent ? notificationsCurrent->Id : -1;
    notifications.remove(id);
    // Drops edits still waiting for this rule, so no update is queued for something that is gone.
    notificationsPendingUpdates.removeAll(id);
    // Null if the removed rule was the current one; otherwise the same rule is found again.
    notificationsCurrent = notifications.notificationWithId(currentId);
    const int count = notifications.rowCount();
    if (count == 0) {
        notificationsCurrent = nullptr;
        notificationsWidgetClear();
        return;
    }
    // Another client's removal of a rule not held here: keep the selection.
    const int selected = row < 0 ? notificationsCurrentRow() : qMin(row, count - 1);
    // Reached when the removed rule was not held here and no rule is current, so there is no
    // selection to keep.
    if (selected < 0) {
        notificationsWidgetClear();
        return;
    }
    // The row number now belongs to the rule that followed the removed one. Removing row 1 of five
    // selects the former row 2, and removing the last, row 4, leaves four rows and selects row 3.
    notificationsSelectRow(selected);
    notificationsItemClicked(notificationsSortFilterProxyModel.mapFromSource(notifications.index(selected, 0)));
}
