/*
 * Keeps the permissions table of the users page in step with its model and turns edits there into
 * queued updates, additions and removals. A changed permission arrives in permissionChanged, which
 * queues its id, while additions and removals go out through pageAdd and pageRemove for the shown
 * user or the current row. permissionsHoldAll keeps a copy of each permission that has no queued
 * update, and permissionsPutBack parses that copy back over an edit that was not acknowledged.
 */
#include "settingsdialog.h"
#include "settingspage.h"

#include "prompt.h"

#include <QItemSelectionModel>
#include <QTableView>
#include <QXmlStreamReader>

void SettingsDialog::permissionsWire()
{
    connect(&permissionsModel, &PermissionsModel::permissionChanged, this, &SettingsDialog::permissionChanged);
    connect(m_usersPermissionsAddToolButton, &QToolButton::clicked, this, &SettingsDialog::permissionsAddClicked);
    connect(m_usersPermissionsRemoveToolButton, &QToolButton::clicked, this,
            &SettingsDialog::permissionsRemoveClicked);
}

void SettingsDialog::permissionsFit()
{
    m_usersPermissionsTableView->resizeColumnsToContents();
    m_usersPermissionsTableView->resizeRowsToContents();
}

void SettingsDialog::permissionsFilter(int userId)
{
    permissionsModelSortFilterProxy.setFilterUserId(userId);
    permissionsFit();
}

void SettingsDialog::permissionChanged(int id)
{
    permissionsFit();
    SettingsPage::pend(permissionsPendingUpdates, id);
    // It may be one of the logged-in user's own rights.
    dialogUpdate();
}

void SettingsDialog::permissionsAddClicked()
{
    User *user = userShown();
    if (!user)
        return;
    pageAdd(KindPermissions, tr("a permission of the user \"%1\"").arg(user->Username),
            {serviceRequest.organisationUrlKeyLast(QStringLiteral("/Permissions"),
                                                   QStringLiteral("?userId=") + QString::number(user->Id))},
            SettingsPage::body());
    dialogUpdate();
}

void SettingsDialog::permissionsRemoveClicked()
{
    QItemSelectionModel *selection = m_usersPermissionsTableView->selectionModel();
    const QModelIndex current = selection ? selection->currentIndex() : QModelIndex();
    if (!current.isValid())
        return;
    // The view's index belongs to the sort and filter proxy, while permissions is indexed by
    // source row. In an unsorted table with source rows 0 and 1 filtered out, proxy row 0 maps to
    // source row 2.
    const QModelIndex source = permissionsModelSortFilterProxy.mapToSource(current);
    Permission *permission = permissions.permission(source.row());
    if (!permission)
        return;
    // Only the id is carried across the question, and the permission is looked up again
    // afterwards, as it may be gone by then.
    const int id = permission->Id;
    const auto answer = Prompt::question(this, QStringLiteral("Remove permission"),
                                         QStringLiteral("Are you sure you want to remove the selected permission?"),
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::No || !permissions.permissionWithId(id))
        return;
    pageRemove(KindPermissions, id, tr("the permission %1").arg(id),
               {serviceRequest.organisationUrl(QStringLiteral("/Permissions/") + QString::number(id))});
    dialogUpdate();
}

void SettingsDialog::permissionsHoldAll()
{
    // A permission with a queued update gets no copy, because its values are already edited;
    // permissionsPutBack then leaves it alone.
    m_permissionsHeld.clear();
    for (int i = 0; i < permissions.items.size(); ++i)
        if (Permission *permission = permissions.permission(i))
            if (!permissionsPendingUpdates.contains(permission->Id))
                m_permissionsHeld.insert(permission->Id, permission->stream());
}

void SettingsDialog::permissionsPutBack(PutInfo const &put)
{
    bool putBack = false;
    for (auto it = put.texts.constBegin(); it != put.texts.constEnd(); ++it) {
        const int id = it.key();
        Permission *permission = permissions.permissionWithId(id);
        const auto held = m_permissionsHeld.constFind(id);
        // A text that differs from the one sent means a newer edit, which must not be overwritten.
        if (put.acknowledged.contains(id) || !permission || held == m_permissionsHeld.constEnd()
            || editableText(KindPermissions, id) != it.value())
            continue;
        QXmlStreamReader reader(*held);
        if (reader.readNextStartElement())
            permission->parseElement(reader.name().toString(), reader.attributes());
        forgetPending(KindPermissions, id);
        putBack = true;
    }
    // The table shows, and the window grants, what the service holds.
    if (putBack)
        permissionsTableUpdate();
}
