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

void SettingsDialog::usersListWidgetUpdate()
{
    refill(m_usersListWidget, users.usernames());
}

void SettingsDialog::usersItemClicked(QListWidgetItem *item)
{
    usersCurrent = item ? users.userWithUsername(item->text()) : nullptr;
    usersItemDisplay();
}

void SettingsDialog::usersItemDisplay()
{
    if (!usersCurrent)
        return;
    m_usersUsernameLineEdit->setText(usersCurrent->Username);
    m_usersIdLabel->setText(QStringLiteral("Id: %1").arg(usersCurrent->Id));
    m_usersFirstNameLineEdit->setText(usersCurrent->FirstName);
    m_usersLastNameLineEdit->setText(usersCurrent->LastName);
    m_usersEmailLineEdit->setText(usersCurrent->Email);
    m_usersAdminCheckBox->setChecked(usersCurrent->Admin);
    m_usersAnalyticsCheckBox->setChecked(usersCurrent->Analytics);
}

void SettingsDialog::deviceCategoriesWidgetUpdate()
{
    refill(m_deviceCategoriesListWidget, deviceCategories.names());
}

void SettingsDialog::deviceCategoriesItemClicked(QListWidgetItem *item)
{
    deviceCategoriesCurrent = item ? deviceCategories.deviceCategoryWithName(item->text()) : nullptr;
}

void SettingsDialog::deviceTypesWidgetUpdate()
{
    refill(m_deviceTypesListWidget, deviceTypes.names());
}

void SettingsDialog::deviceTypesItemClicked(QListWidgetItem *item)
{
    deviceTypesCurrent = item ? deviceTypes.deviceTypeWithName(item->text()) : nullptr;
    channelsWidgetUpdate();
}

void SettingsDialog::channelsWidgetUpdate()
{
    QStringList names;
    if (deviceTypesCurrent)
        for (Channel *channel : channels.channelsWithDeviceTypeId(deviceTypesCurrent->Id))
            names.append(channel->Name);
    refill(m_deviceChannelsListWidget, names);
}

void SettingsDialog::channelsItemClicked(QListWidgetItem *item)
{
    channelsCurrent = nullptr;
    if (item && deviceTypesCurrent)
        channelsCurrent = channels.channelWithNameAndDeviceTypeId(item->text(), deviceTypesCurrent->Id);
}

void SettingsDialog::plantTypesWidgetUpdate()
{
    const bool commonFirst = !plantTypesSortByCommonNameAction || plantTypesSortByCommonNameAction->isChecked();
    QStringList texts;
    for (PlantType const &type : qAsConst(plantTypes.items))
        texts.append(commonFirst ? type.CommonName + QLatin1String(" - ") + type.ScientificName
                                 : type.ScientificName + QLatin1String(" - ") + type.CommonName);
    refill(m_plantTypesListWidget, texts);
}

void SettingsDialog::plantTypesItemClicked(QListWidgetItem *item)
{
    plantTypesCurrent = nullptr;
    if (!item)
        return;
    const int row = m_plantTypesListWidget->row(item);
    Q_UNUSED(row)
    const bool commonFirst = !plantTypesSortByCommonNameAction || plantTypesSortByCommonNameAction->isChecked();
    for (int i = 0; i < plantTypes.items.size(); ++i) {
        PlantType *type = plantTypes.item(i);
        const QString text = commonFirst ? type->CommonName + QLatin1String(" - ") + type->ScientificName
                                         : type->ScientificName + QLatin1String(" - ") + type->CommonName;
        if (text == item->text()) {
            plantTypesCurrent = type;
            return;
        }
    }
}

void SettingsDialog::setupsWidgetUpdate()
{
    refill(m_setupsListWidget, setups.names());
}

void SettingsDialog::setupsItemClicked(QListWidgetItem *item)
{
    setupsCurrent = item ? setups.setupWithName(item->text()) : nullptr;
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

void SettingsDialog::notificationsWidgetUpdate() {}
void SettingsDialog::dataMappingWidgetUpdate() { m_dataMappingReloadToolButton->setEnabled(true); }
void SettingsDialog::integrationsWidgetUpdate() { m_integrationsReloadToolButton->setEnabled(true); }
void SettingsDialog::dataMappingLastContactAndDataRequest() {}
void SettingsDialog::integrationsLastTriggeredRequest() {}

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

void SettingsDialog::notificationsSourcesChanged() {}
