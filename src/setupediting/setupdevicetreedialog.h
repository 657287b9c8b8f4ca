#pragma once

#include "ui_setupdevicetreedialog.h"

#include <QDialog>
#include <QList>

#include <functional>

class DeviceCategories;
class DeviceCategory;
class DeviceTypes;
class Devices;
class SetupDevice;
class SetupDevices;
class QTreeWidgetItem;

// Chooses one setup device of one setup, listed under its device category.
// Reads the four lists, which must outlive it, and changes none of them.
class SetupDeviceTreeDialog : public QDialog, private Ui::SetupDeviceTreeDialog
{
    Q_OBJECT

public:
    SetupDeviceTreeDialog(DeviceCategories *deviceCategories, DeviceTypes *deviceTypes, Devices *devices,
                          SetupDevices *setupDevices, int setupId, QWidget *parent = nullptr);
    ~SetupDeviceTreeDialog() override;

    void setShowGateways(bool show);
    void setShowNodes(bool show);
    void setShowOthers(bool show);
    // Setup devices for which it holds (their removal is out) are not offered.
    void setLeaving(std::function<bool(int setupDeviceId)> leaving);

    void updateTreeWidget();
    QTreeWidgetItem *treeWidgetAddItem(QTreeWidgetItem *parent, QString const &text);

    // Points into the store's list; null unless a setup device item is current.
    SetupDevice *selectedSetupDevice();
    // The Id of the chosen setup device, -1 when none: what callers keep
    // across a nested event loop, where the store's lists may change.
    int selectedSetupDeviceId();

Q_SIGNALS:
    void addClicked();
    void cancelClicked();

private Q_SLOTS:
    void selectionChanged();

private:
    DeviceCategory *categoryOf(SetupDevice const &setupDevice, QString *typeName) const;

    DeviceCategories *m_deviceCategories;
    DeviceTypes *m_deviceTypes;
    Devices *m_devices;
    SetupDevices *m_setupDevices;
    int m_setupId;
    bool m_showGateways = true;
    bool m_showNodes = true;
    bool m_showOthers = true;
    std::function<bool(int)> m_leaving;
    QTreeWidgetItem *m_rootItem = nullptr;
    QList<QTreeWidgetItem *> m_categoryItems;
    QList<QTreeWidgetItem *> m_setupDeviceItems;
    // Ids rather than pointers: the list may change while the dialog runs.
    QList<int> m_itemSetupDeviceIds;
};
