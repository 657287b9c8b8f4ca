#include "settingsdialog.h"
#include "settingspage.h"

#include "prompt.h"

#include <QItemSelectionModel>
#include <QTableView>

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
    const QModelIndex source = permissionsModelSortFilterProxy.mapToSource(current);
    Permission *permission = permissions.permission(source.row());
    if (!permission)
        return;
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
