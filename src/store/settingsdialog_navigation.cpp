#include "settingsdialog.h"

void SettingsDialog::toolButtonClicked()
{
    QObject *button = sender();
    if (button == m_usersToolButton) {
        usersListWidgetUpdate();
        m_stackedWidget->setCurrentWidget(m_usersWidget);
    } else if (button == m_notificationsToolButton) {
        devicesLoadAll();
        setupDevicesLoadAll();
        // Sources may have been renamed meanwhile: the rows take their places
        // by what they show now.
        notificationsSortFilterProxyModel.invalidate();
        notificationsWidgetUpdate();
        m_stackedWidget->setCurrentWidget(m_notificationsWidget);
    } else if (button == m_deviceCategoriesToolButton) {
        deviceCategoriesWidgetUpdate();
        m_stackedWidget->setCurrentWidget(m_deviceCategoriesWidget);
    } else if (button == m_deviceTypesToolButton) {
        deviceTypesWidgetUpdate();
        m_stackedWidget->setCurrentWidget(m_deviceTypesWidget);
    } else if (button == m_plantTypesToolButton) {
        plantTypesWidgetUpdate();
        m_stackedWidget->setCurrentWidget(m_plantTypesWidget);
    } else if (button == m_setupsToolButton) {
        setupsWidgetUpdate();
        m_stackedWidget->setCurrentWidget(m_setupsWidget);
    } else if (button == m_particleToolButton) {
        m_stackedWidget->setCurrentWidget(m_particleWidget);
        particleDevicesWidgetUpdate();
        pagePollsStart();
    } else if (button == m_dataMappingToolButton) {
        devicesLoadAll();
        setupDevicesLoadAll();
        dataMappingElementsInit();
        dataMappingWidgetUpdate();
        m_stackedWidget->setCurrentWidget(m_dataMappingWidget);
        pagePollsStart();
    } else if (button == m_integrationsToolButton) {
        integrationsWidgetUpdate();
        m_stackedWidget->setCurrentWidget(m_integrationsWidget);
        pagePollsStart();
    }
}

void SettingsDialog::dialogUpdate()
{
    struct Gate
    {
        QToolButton *button;
        QStringList types;
    };
    const QList<Gate> gates = {
        {m_deviceCategoriesToolButton, {QStringLiteral("DeviceCategories")}},
        {m_deviceTypesToolButton, {QStringLiteral("DeviceTypes")}},
        {m_plantTypesToolButton, {QStringLiteral("PlantTypes")}},
        {m_setupsToolButton, {QStringLiteral("Setups"), QStringLiteral("Setup")}},
        {m_particleToolButton, {QStringLiteral("ParticleDevices")}},
        {m_dataMappingToolButton, {QStringLiteral("DataMappings")}},
        {m_integrationsToolButton, {QStringLiteral("Integrations")}},
    };
    for (Gate const &gate : gates)
        gate.button->hide();
    for (Gate const &gate : gates) {
        for (QString const &type : gate.types) {
            if (permissions.hasReadAccess(type) || permissions.hasWriteAccess(type)
                || permissions.hasAddAccessForAll(type) || permissions.hasRemoveAccessForAll(type)) {
                gate.button->show();
                break;
            }
        }
    }
}
