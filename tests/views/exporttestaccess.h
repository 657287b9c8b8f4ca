/*
 * Gives tests direct calls to the main window's export starts, cancels and state, without going
 * through menus and clicks. It holds nothing but a reference to the window, and several accessors
 * return references into it, so assigning to them changes the window itself. The two item lookups
 * search the navigation tree's lists, where an item and its object share one index.
 */
#pragma once

#include "mainwindow.h"
#include "mainwindow_exportsstate.h"
#include "navbaritem.h"
#include "setupdevice.h"

#include <QMenu>

#include <QProgressDialog>

// The export downloads and writers of the main window, by the names the
// window uses.
class ExportTestAccess
{
public:
    // The window must outlive this object, as it is kept by reference.
    explicit ExportTestAccess(MainWindow &window) : w(window) {}
    MainWindow &w;

    void device(Device *device, QString const &name) { w.deviceExportDownloadStart(device, name); }
    void channel(ExportTarget const &target) { w.deviceChannelExportDownloadStart(target); }
    void simulation(SetupModel *model, QString const &type, int id) { w.modelSimulationExportDownloadStart(model, type, id); }
    void optimizerVariable(SetupModel *model, int id) { w.modelCalibrationExportOptimizerVariableDownloadStart(model, id); }
    void allOptimizerVariables(SetupModel *model) { w.modelCalibrationExportAllOptimizerVariablesDownloadStart(model); }
    void objective(SetupModel *model) { w.modelCalibrationExportObjectiveValueDownloadStart(model); }
    QStringList dayRanges() { return w.timeControlsRangeStringsForExport(); }

    void cancelDevice() { w.deviceExportDownloadCanceled(); }
    void cancelSimulation() { w.modelSimulationExportDownloadCanceled(); }

    // The export state keeps ownership of the dialogs; callers get a plain pointer, which is null
    // while there is no dialog and must not be deleted.
    QProgressDialog *deviceDialog() { return w.m_exports->m_deviceExportProgressDialog.get(); }
    QProgressDialog *simulationDialog() { return w.m_exports->m_modelSimulationExportProgressDialog.get(); }
    QProgressDialog *optimizerDialog()
    {
        return w.m_exports->m_modelCalibrationOptimizerVariableExportProgressDialog.get();
    }
    QProgressDialog *objectiveDialog()
    {
        return w.m_exports->m_modelCalibrationObjectiveValueExportProgressDialog.get();
    }
    QProgressDialog *dashboardDialog() { return w.m_exports->m_dashboardExportProgressDialog.get(); }
    ExportDownload &deviceDownload() { return w.m_exports->m_deviceExport; }
    ExportDownload &simulationDownload() { return w.m_exports->m_modelSimulationExport; }

    void dashboardExport() { w.dashboardItemExportClicked(); }
    void cancelDashboard() { w.dashboardExportDownloadCancelled(); }
    // A reference to the pointer itself, so a test can read the current dashboard or put another
    // in its place.
    Dashboard *&currentDashboard() { return w.m_currentDashboard; }

    // The navigation items of the setup's tree.
    NavBarItem *deviceItem(int deviceId)
    {
        // Compares the DeviceId of the setup's entry, not an Id of the entry itself. The first
        // match is returned, null when the device is not in the tree.
        for (int i = 0; i < w.m_deviceItems.size(); ++i) {
            SetupDevice *setupDevice = w.m_deviceItems.object(i);
            if (setupDevice && setupDevice->DeviceId == deviceId)
                return w.m_deviceItems.item(i);
        }
        return nullptr;
    }
    // The channel item with that channel Id under the device item.
    NavBarItem *channelItem(NavBarItem *device, int channelId)
    {
        // The channel Id alone does not single out an item, since devices of one type share their
        // channel definitions; the parent node decides which device it belongs to.
        for (int i = 0; i < w.m_channelItems.size(); ++i) {
            NavBarItem *item = w.m_channelItems.item(i);
            Channel *channel = w.m_channelItems.object(i);
            if (channel && channel->Id == channelId && item->m_parentNode.data() == device)
                return item;
        }
        return nullptr;
    }
    QMenu *deviceMenu() { return w.m_exports->m_deviceContextMenu; }
    QMenu *deviceChannelMenu() { return w.m_exports->m_deviceChannelContextMenu; }

    QTimer &requestTimer() { return w.m_requestTimer; }
    QString &exportPath() { return w.m_exports->m_deviceExportPath; }
    // Hands a reply body straight to the window's reader, so a reply can be tried without a
    // request.
    bool read(QByteArray const &body) { return w.readReplyBody(body); }
};
