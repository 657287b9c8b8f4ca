/*
 * Switches the settings dialog between its pages and decides which page buttons are offered. One
 * slot finds the clicked button, brings the page's data up to date and puts the page on the
 * stacked widget. dialogUpdate() shows or hides the gated buttons by the permissions held now.
 * When the open page loses its right, it clicks the users button, so the change of page goes
 * through the same slot.
 */
#include "settingsdialog.h"

// Relies on sender(), so it has to be reached through a button's signal; with another sender no
// branch matches and the page stays.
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
        QWidget *page;
        QStringList types;
    };
    // The users and notifications buttons have no entry, so nothing here hides them.
    const QList<Gate> gates = {
        {m_deviceCategoriesToolButton, m_deviceCategoriesWidget, {QStringLiteral("DeviceCategories")}},
        {m_deviceTypesToolButton, m_deviceTypesWidget, {QStringLiteral("DeviceTypes")}},
        {m_plantTypesToolButton, m_plantTypesWidget, {QStringLiteral("PlantTypes")}},
        {m_setupsToolButton, m_setupsWidget, {QStringLiteral("Setups"), QStringLiteral("Setup")}},
        {m_particleToolButton, m_particleWidget, {QStringLiteral("ParticleDevices")}},
        {m_dataMappingToolButton, m_dataMappingWidget, {QStringLiteral("DataMappings")}},
        {m_integrationsToolButton, m_integrationsWidget, {QStringLiteral("Integrations")}},
    };
    bool pageGone = false;
    for (Gate const &gate : gates) {
        bool granted = false;
        // One right on one of the types is enough: a user who may add setups but not read them
        // still gets the page.
        for (QString const &type : gate.types)
            granted = granted || permissions.hasReadAccess(type) || permissions.hasWriteAccess(type)
                || permissions.hasAddAccessForAll(type) || permissions.hasRemoveAccessForAll(type);
        gate.button->setVisible(granted);
        // The click waits until the loop is over, when the buttons already have their new
        // visibility.
        pageGone = pageGone || (!granted && m_stackedWidget->currentWidget() == gate.page);
    }
    // A page whose right went stays open no longer: the users page, always
    // offered, takes its place.
    if (pageGone)
        m_usersToolButton->click();
    // Emitted on each pass, even when no button changed.
    emit rightsChanged();
}
