/*
 * Shows devices in a three-level tree of category, type and device, and hands back the selected
 * ones. updateTreeWidget writes each device's id into its item text, and selectedDevices parses it
 * out again, so the text format is a contract between the two. The Add button follows the
 * selection through selectionChanged.
 */
#include "devicetreedialog.h"

#include "device.h"
#include "devicecategory.h"
#include "devicetype.h"

#include <QPushButton>
#include <QTreeWidgetItem>

DeviceTreeDialog::DeviceTreeDialog(DeviceCategories *deviceCategories_, DeviceTypes *deviceTypes_,
                                   Devices *devices_, QWidget *parent)
    : QDialog(parent), deviceCategories(deviceCategories_), deviceTypes(deviceTypes_), devices(devices_)
{
    setupUi(this);
    // Nothing is selected yet; selectionChanged enables the button later.
    m_addPushButton->setEnabled(false);
    connect(m_addPushButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelPushButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_treeWidget, &QTreeWidget::itemSelectionChanged, this, &DeviceTreeDialog::selectionChanged);
    updateTreeWidget();
}

void DeviceTreeDialog::updateTreeWidget()
{
    m_treeWidget->clear();
    // With a list missing the tree stays empty, since it was cleared just before.
    if (!deviceCategories || !deviceTypes || !devices)
        return;
    for (int c = 0; c < deviceCategories->items.size(); ++c) {
        DeviceCategory const *category = deviceCategories->deviceCategory(c);
        auto *categoryItem = new QTreeWidgetItem(QStringList(category->Name));
        for (int t = 0; t < deviceTypes->items.size(); ++t) {
            DeviceType const *type = deviceTypes->deviceType(t);
            if (type->DeviceCategoryId != category->Id)
                continue;
            auto *typeItem = new QTreeWidgetItem(QStringList(type->Name));
            for (int d = 0; d < devices->items.size(); ++d) {
                Device const *device = devices->device(d);
                if (device->DeviceTypeId != type->Id)
                    continue;
                // The id is kept nowhere else in the item. The marker text must match the one in
                // selectedDevices.
                typeItem->addChild(new QTreeWidgetItem(
                    QStringList(type->Name + QLatin1String(" [DID ") + QString::number(device->Id)
                                + QLatin1Char(']'))));
            }
            // Types without devices are dropped. The item has no parent yet, so it must be deleted
            // here; once added, its parent owns it.
            if (typeItem->childCount() == 0)
                delete typeItem;
            else
                categoryItem->addChild(typeItem);
        }
        if (categoryItem->childCount() == 0)
            delete categoryItem;
        else
            m_treeWidget->addTopLevelItem(categoryItem);
    }
}

// Depth tells the levels apart: a category has no parent, a type has no grandparent, a device has
// both. One category or type in the selection is enough to disable the button.
void DeviceTreeDialog::selectionChanged()
{
    const QList<QTreeWidgetItem *> selected = m_treeWidget->selectedItems();
    bool devicesOnly = !selected.isEmpty();
    for (QTreeWidgetItem const *item : selected)
        if (!item->parent() || !item->parent()->parent())
            devicesOnly = false;
    m_addPushButton->setEnabled(devicesOnly);
}

QList<Device *> DeviceTreeDialog::selectedDevices() const
{
    QList<Device *> result;
    if (!devices)
        return result;
    const QLatin1String marker("[DID ");
    for (QTreeWidgetItem const *item : m_treeWidget->selectedItems()) {
        const QString text = item->text(0);
        const int start = text.indexOf(marker);
        const int end = text.lastIndexOf(QLatin1Char(']'));
        if (start < 0 || end < start + marker.size())
            continue;
        bool ok = false;
        // For "Probe [DID 17]", start is 6, the marker takes 5 characters and end is 13, so
        // mid(11, 2) gives "17".
        const int id = text.mid(start + marker.size(), end - start - marker.size()).toInt(&ok);
        if (!ok)
            continue;
        // The device is looked up afresh, so one that has left the list since the tree was built
        // is skipped.
        if (Device *device = devices->deviceWithId(id))
            result.append(device);
    }
    return result;
}
