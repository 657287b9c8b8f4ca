#include "settingsdialog.h"

void SettingsDialog::permissionsTableUpdate()
{
    permissionsModel.setPermissions(&permissions);
    m_usersPermissionsTableView->resizeColumnsToContents();
    m_usersPermissionsTableView->resizeRowsToContents();
    // Added, removed or put back: the page buttons follow what is held now.
    dialogUpdate();
}
