#include "setupconfiguredialog.h"

#include <QTreeWidgetItem>

void SetupConfigureDialog::treeWidgetCurrentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    m_deviceWidget->hide();
    m_plantWidget->hide();
    m_modelWidget->hide();
    m_addToolButton->setEnabled(false);
    m_removeToolButton->setEnabled(false);
    setupModelFlush(previous);
    m_reportedKeys.clear();
    if (!current)
        return;

    // Add where something can be added below, Remove where the item itself
    // can be removed; rights are asked when the button is clicked.
    struct Kind
    {
        bool matches;
        bool add;
        bool remove;
        QWidget *page;
    };
    Kind const kinds[] = {
        {current == m_devicesTreeWidgetItem, true, false, nullptr},
        {m_deviceCategoryItems.contains(current), false, false, nullptr},
        {m_setupDeviceItems.contains(current), false, true, m_deviceWidget},
        {current == m_plantsTreeWidgetItem, true, false, nullptr},
        {m_setupPlantItems.contains(current), true, true, m_plantWidget},
        {m_setupPlantDeviceItems.contains(current), false, true, m_deviceWidget},
        {current == m_sensorNetworkTreeWidgetItem, true, false, nullptr},
        {m_setupGatewayItems.contains(current), true, true, m_deviceWidget},
        {m_setupGatewaySensorItems.contains(current), false, true, m_deviceWidget},
        {m_setupNodeItems.contains(current), true, true, m_deviceWidget},
        {m_setupSensorItems.contains(current), false, true, m_deviceWidget},
        {current == m_modelsTreeWidgetItem, true, false, nullptr},
        {m_setupModelItems.contains(current), false, true, m_modelWidget},
    };
    for (Kind const &kind : kinds) {
        if (!kind.matches)
            continue;
        m_addToolButton->setEnabled(kind.add);
        m_removeToolButton->setEnabled(kind.remove);
        if (kind.page)
            kind.page->show();
        if (kind.page == m_deviceWidget) {
            deviceUpdateGui(setupDeviceForCurrentTreeWidgetItem());
        } else if (kind.page == m_plantWidget) {
            setupPlantUpdateGui(currentSetupPlant());
        } else if (kind.page == m_modelWidget) {
            m_setupModelChanged = false;
            setupModelUpdateGui(currentSetupModel());
        }
        return;
    }
}
