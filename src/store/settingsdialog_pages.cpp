#include "settingsdialog.h"

void SettingsDialog::permissionsTableUpdate()
{
    permissionsModel.setPermissions(&permissions);
    m_usersPermissionsTableView->resizeColumnsToContents();
    m_usersPermissionsTableView->resizeRowsToContents();
}
