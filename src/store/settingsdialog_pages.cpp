#include "settingsdialog.h"

#include <QListWidget>
#include <QNetworkReply>

// The smallest page refreshes the replies and the navigation rely on: each
// rebuilds its list from the store and keeps the current record by its key.
// The pages' editors fill the rest of each page.

namespace {
template<class Texts>
void refill(QListWidget *list, Texts const &texts, bool keepSorting = true)
{
    const bool sorting = list->isSortingEnabled();
    list->setSortingEnabled(false);
    list->clear();
    for (QString const &text : texts)
        list->addItem(text);
    if (keepSorting)
        list->setSortingEnabled(sorting);
}
}

void SettingsDialog::particleDevicesWidgetUpdate()
{
    refill(m_particleDevicesListWidget, particleDevices.identifiers(), false);
    m_particleReloadToolButton->setEnabled(true);
}

void SettingsDialog::particleDevicesItemClicked(QListWidgetItem *item)
{
    particleDevicesCurrent = item ? particleDevices.particleDeviceWithIdentifier(item->text()) : nullptr;
    particleDevicesLastContactUpdate();
}

void SettingsDialog::particleDevicesLastContactUpdate()
{
    if (!particleDevicesCurrent)
        return;
    m_particleLastContactDateTimeEdit->setDateTime(particleDevicesCurrent->LastContact);
    m_particleLastContactDateTimeEdit->setVisible(particleDevicesCurrent->LastContact.isValid());
}

void SettingsDialog::particleDevicesLastContactRequest()
{
    QListWidgetItem *item = m_particleDevicesListWidget->currentItem();
    ParticleDevice *device = item ? particleDevices.particleDeviceWithIdentifier(item->text()) : nullptr;
    if (!device || !m_particleDevicesListWidget->isVisible())
        return;
    QString parameters;
    if (device->LastContact.isValid() && device->configurationLoaded)
        parameters = QLatin1String("&since=") + device->LastContact.toString(QStringLiteral("yyyy-MM-dd+hh:mm:ss"));
    send(QStringLiteral("GET"),
         serviceRequest.organisationUrl(QLatin1String("/ParticleDevices/") + QString::number(device->Id), parameters));
}

void SettingsDialog::dataMappingWidgetUpdate() { m_dataMappingReloadToolButton->setEnabled(true); }
void SettingsDialog::dataMappingLastContactAndDataRequest() {}

void SettingsDialog::dataMappingElementsInit()
{
    dataMappingEditId = -1;
    dataMappingDuplicateId = -1;
}

void SettingsDialog::permissionsTableUpdate()
{
    permissionsModel.setPermissions(&permissions);
    m_usersPermissionsTableView->resizeColumnsToContents();
    m_usersPermissionsTableView->resizeRowsToContents();
}

