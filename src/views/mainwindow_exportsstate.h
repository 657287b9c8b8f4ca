#pragma once

#include "exportdownload.h"

#include <QMap>
#include <QProgressDialog>
#include <QSet>
#include <QString>

#include <array>
#include <memory>

class QMenu;
class QNetworkReply;

// What the main window's export downloads and export files hold: one
// download per kind of export with its progress dialog, the navigation
// items' export menus, the chunk answers still out and the folder the save
// dialogs propose. Besides the export files, the reply reader, the local
// settings and the tree that hands out the menus see it.
struct ExportsState
{
    ExportDownload m_deviceExport;
    ExportDownload m_modelSimulationExport;
    ExportDownload m_modelCalibrationOptimizerVariableExport;
    ExportDownload m_modelCalibrationObjectiveValueExport;
    ExportDownload m_dashboardExport;
    // Without a parent window, as the downloads leave the main window usable.
    std::unique_ptr<QProgressDialog> m_deviceExportProgressDialog;
    std::unique_ptr<QProgressDialog> m_modelSimulationExportProgressDialog;
    std::unique_ptr<QProgressDialog> m_modelCalibrationOptimizerVariableExportProgressDialog;
    std::unique_ptr<QProgressDialog> m_modelCalibrationObjectiveValueExportProgressDialog;
    std::unique_ptr<QProgressDialog> m_dashboardExportProgressDialog;
    // Owned through the widget tree.
    QMenu *m_deviceContextMenu = nullptr;
    QMenu *m_deviceChannelContextMenu = nullptr;
    QMenu *m_modelSimulationQuantityContextMenu = nullptr;
    QMenu *m_modelCalibrationOptimizerVariableContextMenu = nullptr;
    QMenu *m_modelCalibrationAllOptimizerVariablesContextMenu = nullptr;
    QMenu *m_modelCalibrationObjectiveValueContextMenu = nullptr;
    // The export chunk each reply still out answers.
    QMap<QNetworkReply *, quint64> m_exportReplies;
    quint64 m_exportTicketLast = 0;
    // The chunk whose answer is being read, and whether its values merged.
    quint64 m_exportReadingTicket = 0;
    bool m_exportReadingMerged = false;
    // The folder of the last export, kept in the local settings.
    QString m_deviceExportPath;
    // The files one device export has written so far, so that no two of its
    // series share a file, and whether one of them could not be written.
    QSet<QString> m_deviceExportFiles;
    bool m_deviceExportWriteFailed = false;

    // Every download, in the one order the walks over them take.
    std::array<ExportDownload *, 5> downloads()
    {
        return {&m_deviceExport, &m_modelSimulationExport, &m_modelCalibrationOptimizerVariableExport,
                &m_modelCalibrationObjectiveValueExport, &m_dashboardExport};
    }
};
