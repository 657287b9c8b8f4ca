#pragma once

#include "ui_devicetreedialog.h"

#include <QDialog>
#include <QList>

class Device;
class DeviceCategories;
class DeviceTypes;
class Devices;

// Picks a device from a tree of categories, types and devices. Reads the
// three lists, which must outlive it, and changes none of them.
class DeviceTreeDialog : public QDialog, private Ui::DeviceTreeDialog
{
    Q_OBJECT

public:
    DeviceTreeDialog(DeviceCategories *deviceCategories, DeviceTypes *deviceTypes, Devices *devices,
                     QWidget *parent = nullptr);

    void updateTreeWidget();
    QList<Device *> selectedDevices() const;

    DeviceCategories *deviceCategories = nullptr;
    DeviceTypes *deviceTypes = nullptr;
    Devices *devices = nullptr;

private Q_SLOTS:
    void selectionChanged();
};
