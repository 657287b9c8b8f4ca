/*
 * Rebuilds the detail side of the dialog when the current tree row changes: everything is hidden
 * and disabled first, the row being left is flushed, and a table of conditions then decides which
 * buttons and which page come back. Pages are filled through lookups of the current item, so they
 * show the row that is current at that moment.
 */
#include "setupconfiguredialog.h"

#include "setuptreeindex.h"

#include <QTreeWidgetItem>

void SetupConfigureDialog::treeWidgetCurrentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    m_deviceWidget->hide();
    m_plantWidget->hide();
    m_modelWidget->hide();
    m_addToolButton->setEnabled(false);
    m_removeToolButton->setEnabled(false);
    // Stands ahead of the null check so that the row being left is also flushed when no row
    // becomes current.
    setupModelFlush(previous);
    m_reportedKeys.clear();
    if (!current)
        return;
    removalPageUpdate();

    // Add where something can be added below, Remove where the item itself
    // can be removed; rights are asked when the button is clicked.
    struct Kind
    {
        bool matches;
        bool add;
        bool remove;
        QWidget *page;
    };
    SetupTreeEntry const *entry = treeWidgetEntry(current);
    // A null entry matches no kind, so the table can be built for items that have none.
    auto is = [entry](SetupTreeKind kind) { return entry && entry->kind == kind; };
    Kind const kinds[] = {
        {current == m_devicesTreeWidgetItem, true, false, nullptr},
        {m_deviceCategoryItems.contains(current), false, false, nullptr},
        {is(SetupTreeKind::SetupDevice), false, true, m_deviceWidget},
        {current == m_plantsTreeWidgetItem, true, false, nullptr},
        {is(SetupTreeKind::SetupPlant), true, true, m_plantWidget},
        {is(SetupTreeKind::PlantDevice), false, true, m_deviceWidget},
        {current == m_sensorNetworkTreeWidgetItem, true, false, nullptr},
        {is(SetupTreeKind::Gateway), true, true, m_deviceWidget},
        {is(SetupTreeKind::GatewaySensor), false, true, m_deviceWidget},
        {is(SetupTreeKind::Node), true, true, m_deviceWidget},
        {is(SetupTreeKind::Sensor), false, true, m_deviceWidget},
        {current == m_modelsTreeWidgetItem, true, false, nullptr},
        {is(SetupTreeKind::Model), false, true, m_modelWidget},
    };
    // The first match ends the method; without one, the buttons stay disabled and the pages
    // hidden.
    for (Kind const &kind : kinds) {
        if (!kind.matches)
            continue;
        m_addToolButton->setEnabled(kind.add);
        m_removeToolButton->setEnabled(kind.remove);
        if (kind.page)
            kind.page->show();
        // Six kinds share the device page, so the filling is chosen by page, not by kind.
        if (kind.page == m_deviceWidget) {
            deviceUpdateGui(setupDeviceForCurrentTreeWidgetItem());
            deviceDetachedUpdateGui();
        } else if (kind.page == m_plantWidget) {
            setupPlantUpdateGui(currentSetupPlant());
        } else if (kind.page == m_modelWidget) {
            m_setupModelChanged = false;
            setupModelUpdateGui(currentSetupModel());
        }
        return;
    }
}
