/*
 * Lets the user pick one setup device from a tree grouped by category. Each change of a filter
 * rebuilds the whole tree, which in turn sets the state of the add button again. Two parallel
 * lists, items and Ids, link the tree to the store: the choice is the position of the current item
 * in the first, read from the second. The add button accepts the dialog, after which the caller
 * asks for the selection.
 */
#include "setupdevicetreedialog.h"

#include "device.h"
#include "devicecategory.h"
#include "devicetype.h"
#include "setupdevice.h"
#include "setupformfill.h"

#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>

SetupDeviceTreeDialog::SetupDeviceTreeDialog(DeviceCategories *deviceCategories, DeviceTypes *deviceTypes,
                                             Devices *devices, SetupDevices *setupDevices, int setupId,
                                             QWidget *parent)
    : QDialog(parent),
      m_deviceCategories(deviceCategories),
      m_deviceTypes(deviceTypes),
      m_devices(devices),
      m_setupDevices(setupDevices),
      m_setupId(setupId)
{
    setupUi(this);
    m_addPushButton->setEnabled(false);
    connect(m_addPushButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelPushButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_treeWidget, &QTreeWidget::itemSelectionChanged, this, &SetupDeviceTreeDialog::selectionChanged);
    // Comes last, as it needs the widgets from setupUi and ends by setting the add button.
    updateTreeWidget();
}

SetupDeviceTreeDialog::~SetupDeviceTreeDialog() = default;

void SetupDeviceTreeDialog::setShowGateways(bool show)
{
    m_showGateways = show;
    updateTreeWidget();
}

void SetupDeviceTreeDialog::setShowNodes(bool show)
{
    m_showNodes = show;
    updateTreeWidget();
}

void SetupDeviceTreeDialog::setShowOthers(bool show)
{
    m_showOthers = show;
    updateTreeWidget();
}

void SetupDeviceTreeDialog::setLeaving(std::function<bool(int)> leaving)
{
    m_leaving = std::move(leaving);
    updateTreeWidget();
}

// `typeName` is filled on the way, so it may be set even when the returned category is null; use
// it only with a category.
DeviceCategory *SetupDeviceTreeDialog::categoryOf(SetupDevice const &setupDevice, QString *typeName) const
{
    Device *device = m_devices->deviceWithId(setupDevice.DeviceId);
    if (!device)
        return nullptr;
    if (device->Type == 1) {
        *typeName = QStringLiteral("Combined device");
        return m_deviceCategories->deviceCategoryWithId(device->CombinedDeviceCategoryId);
    }
    if (device->Type != 0)
        return nullptr;
    DeviceType *type = m_deviceTypes->deviceTypeWithId(device->DeviceTypeId);
    if (!type)
        return nullptr;
    *typeName = type->Name;
    return m_deviceCategories->deviceCategoryWithId(type->DeviceCategoryId);
}

void SetupDeviceTreeDialog::updateTreeWidget()
{
    // Clearing may change the current item; the lists must not be read then.
    m_setupDeviceItems.clear();
    m_itemSetupDeviceIds.clear();
    m_categoryItems.clear();
    m_rootItem = nullptr;
    m_treeWidget->clear();

    m_rootItem = new QTreeWidgetItem(QStringList(QStringLiteral("Devices")));
    m_treeWidget->addTopLevelItem(m_rootItem);

    for (int i = 0; i < m_setupDevices->size(); ++i) {
        SetupDevice *setupDevice = m_setupDevices->setupDevice(i);
        // An empty `m_leaving` leaves nothing out; it is tested first because calling an empty
        // std::function throws.
        if (!setupDevice || setupDevice->SetupId != m_setupId || (m_leaving && m_leaving(setupDevice->Id)))
            continue;
        QString typeName;
        DeviceCategory *category = categoryOf(*setupDevice, &typeName);
        if (!category)
            continue;
        // The filters add up: a category that is both gateway and node needs both switches on to
        // be listed.
        if (category->IsGateway && !m_showGateways)
            continue;
        if (category->IsNode && !m_showNodes)
            continue;
        if (!category->IsGateway && !category->IsNode && !m_showOthers)
            continue;
        QTreeWidgetItem *categoryItem = treeWidgetAddItem(m_rootItem, category->Name);
        // treeWidgetAddItem returns the same item for every device of a category, so it is noted
        // only the first time.
        if (!m_categoryItems.contains(categoryItem))
            m_categoryItems.append(categoryItem);
        // One entry per setup device, also for equal names: the choice is
        // the record, not its text.
        QTreeWidgetItem *item = sortedChild(categoryItem, setupDevice->Name, false);
        item->setToolTip(0, QStringLiteral("Device category: ") + category->Name + QStringLiteral("\nDevice type: ") + typeName);
        // Both lists grow together, so the same position always means the same device.
        m_setupDeviceItems.append(item);
        m_itemSetupDeviceIds.append(setupDevice->Id);
    }
    m_rootItem->setExpanded(m_rootItem->childCount() > 0);
    // Called directly so that the button matches the new tree whether or not the rebuild raised a
    // selection signal.
    selectionChanged();
}

QTreeWidgetItem *SetupDeviceTreeDialog::treeWidgetAddItem(QTreeWidgetItem *parent, QString const &text)
{
    return sortedChild(parent, text, true);
}

void SetupDeviceTreeDialog::selectionChanged()
{
    m_addPushButton->setEnabled(false);
    QTreeWidgetItem *current = m_treeWidget->currentItem();
    // The root and the categories can be current too, but they are not in the list and leave the
    // button off.
    if (current && m_setupDeviceItems.contains(current))
        m_addPushButton->setEnabled(true);
}

int SetupDeviceTreeDialog::selectedSetupDeviceId()
{
    int const position = m_setupDeviceItems.indexOf(m_treeWidget->currentItem());
    return position < 0 ? -1 : m_itemSetupDeviceIds.at(position);
}

SetupDevice *SetupDeviceTreeDialog::selectedSetupDevice()
{
    int const id = selectedSetupDeviceId();
    // A negative Id alone does not mean that nothing was chosen, since a record may carry one;
    // only the missing position does.
    if (id < 0 && m_setupDeviceItems.indexOf(m_treeWidget->currentItem()) < 0)
        return nullptr;
    return m_setupDevices->setupDeviceWithId(id);
}
