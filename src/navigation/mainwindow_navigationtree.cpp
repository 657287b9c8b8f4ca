/*
 * Builds the navigation tree of the current setup from the store and rebuilds it when the store
 * changes, keeping what the user had open and selected. navBarSetUp() has to run first, since it
 * creates the bar and the groups everything else fills. navBarUpdate() then notes the visible
 * names and the selection, clears, lets one builder per group fill it again, and restores the
 * view. The builders enter each item with its record in the item lists, which is how the selection
 * lookups get from an item back to its data. Children of devices get only a place and a label
 * there at first, and their items are made on demand.
 */
#include "mainwindow.h"
#include "mainwindow_dashboardsstate.h"
#include "mainwindow_exportsstate.h"

#include "channel.h"
#include "combinedchannelsource.h"
#include "dashboard.h"
#include "dashboards.h"
#include "device.h"
#include "devicecategory.h"
#include "devicetransformations.h"
#include "devicetype.h"
#include "navbar.h"
#include "navbargroup.h"
#include "navbaritem.h"
#include "navigationindex.h"
#include "permission.h"
#include "settingsdialog.h"

#include <QDebug>
#include <functional>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScrollBar>
#include <QSet>
#include <QStringBuilder>
#include <QToolButton>

namespace {

// An empty unit shows as a dash, so a label reads "Flow (-)" rather than "Flow ()".
QString unitText(QString const &unit)
{
    return unit.isEmpty() ? QStringLiteral("-") : unit;
}

// The type under which all permission questions in this code are asked.
QString const setupType = QStringLiteral("Setup");

} // namespace

// The bar and its first five groups, each group wired to its handler, and
// the search. The tree of a setup fills the groups; the Analytics group
// comes with the analytics views.
void MainWindow::navBarSetUp()
{
    m_navBar = new NavBar(this);
    m_navBarScrollAreaLayout->insertWidget(0, m_navBar);
    // Not sorted, so that "Shared" stays ahead of "Private", the order in which
    // navBarDashboardsBuild() adds them.
    m_navBarDashboardsGroup = navBarAddGroup("Dashboards", false);
    m_navBarDashboardsGroup->setExpanded(false);
    m_navBarPlantsGroup = navBarAddGroup("Plants", true);
    m_navBarSensorNetworkGroup = navBarAddGroup("Sensor Network", true);
    m_navBarModelsGroup = navBarAddGroup("Models", true);
    m_navBarDevicesGroup = navBarAddGroup("Devices", true);
    connect(m_navBarDashboardsGroup, &NavBarGroup::itemSelected, this, &MainWindow::navBarDashboardGroupItemSelected);
    connect(m_navBarPlantsGroup, &NavBarGroup::itemSelected, this, &MainWindow::navBarPlantsGroupItemSelected);
    connect(m_navBarSensorNetworkGroup, &NavBarGroup::itemSelected, this,
            &MainWindow::navBarSensorNetworkGroupItemSelected);
    connect(m_navBarModelsGroup, &NavBarGroup::itemSelected, this, &MainWindow::navBarModelsGroupItemSelected);
    connect(m_navBarDevicesGroup, &NavBarGroup::itemSelected, this, &MainWindow::navBarDevicesGroupItemSelected);
    connect(m_navBarSearchLineEdit, &QLineEdit::textEdited, this, &MainWindow::navBarSearchTextEdited);
    connect(m_navBarSearchPreviousToolButton, &QToolButton::clicked, this, &MainWindow::navBarSearchPreviousClicked);
    connect(m_navBarSearchNextToolButton, &QToolButton::clicked, this, &MainWindow::navBarSearchNextClicked);
    m_navBarSearchPreviousToolButton->setEnabled(false);
    m_navBarSearchNextToolButton->setEnabled(false);
}

// The title is translated here, so callers pass the untranslated text. Needs m_navBar to exist.
NavBarGroup *MainWindow::navBarAddGroup(char const *title, bool sorted)
{
    NavBarGroup *group = m_navBar->addGroup(translate(title));
    group->setExpandable(true);
    group->m_sorted = sorted;
    return group;
}

// A right on this one setup or on all setups is enough, here and in the two methods below. The
// store is used without a null test, so they may only be called while there is one.
bool MainWindow::navBarMayReadSetup() const
{
    Permissions const &p = m_settingsDialog->permissions;
    return p.hasReadAccessForId(setupType, m_currentSetupId) || p.hasReadAccessForAll(setupType);
}

bool MainWindow::navBarMayWriteSetup() const
{
    Permissions const &p = m_settingsDialog->permissions;
    return p.hasWriteAccessForAll(setupType) || p.hasWriteAccessForId(setupType, m_currentSetupId);
}

bool MainWindow::navBarMayAddToSetup() const
{
    Permissions const &p = m_settingsDialog->permissions;
    return p.hasAddAccessForId(setupType, m_currentSetupId) || p.hasAddAccessForAll(setupType);
}

// Names from the service are shown as they are, never as markup.
NavBarItem *MainWindow::navBarAddItem(NavBarGroup *group, QString const &label)
{
    NavBarItem *item = group->addItem(label, QPixmap());
    item->setTextFormat(Qt::PlainText);
    return item;
}

NavBarItem *MainWindow::navBarAddItem(NavBarItem *parent, QString const &label)
{
    NavBarItem *item = parent->addItem(label, QPixmap());
    item->setTextFormat(Qt::PlainText);
    return item;
}

// A right click or a hover icon acts on its own item, so the item is
// selected before the slot of the action runs.
void MainWindow::navBarWireContext(NavBarItem *item, QMenu *menu, Slot rightClick, bool contextIcon)
{
    if (contextIcon) {
        item->setContextIconEnabled(true);
        item->m_contextMenu = menu;
    }
    // Qt runs the slots of a signal in the order they were connected, so this has to stay ahead of
    // the rightClick connection below. Otherwise that slot would still see the previous selection.
    connect(item, &QWidget::customContextMenuRequested, this, &MainWindow::navBarItemActedOn);
    connect(item, &NavBarItem::contextClicked, this, &MainWindow::navBarItemActedOn);
    if (rightClick)
        connect(item, &QWidget::customContextMenuRequested, this, rightClick);
}

// Learns its item from sender(), so it only works as a slot; called directly it normally finds no
// item and does nothing. An item already selected is not selected again.
void MainWindow::navBarItemActedOn()
{
    auto *item = qobject_cast<NavBarItem *>(sender());
    if (item && navBarSelectedItem() != item)
        item->setSelected(true);
}

// The old view has to be read in full before navBarClear(), as it is taken from the items
// themselves. The restore comes after all builders have run: first the opened items by name, then
// the selection by its labels, and last, if a label no longer fits, by its record.
void MainWindow::navBarUpdate()
{
    if (!m_settingsDialog)
        return;

    // The view as the user left it: visible items and the selection path.
    QStringList visibleNames;
    for (int g = 0; g < m_navBar->m_groups.size(); ++g) {
        NavBarGroup *group = m_navBar->group(g);
        for (int i = 0; group && i < group->m_items.size(); ++i)
            navBarVisibleItemFullNames(group->item(i), &visibleNames);
    }
    NavBarGroup *selectionGroup = nullptr;
    QStringList labelPath;
    if (NavBarItem *selected = navBarSelectedItem()) {
        // Analytics is not among these groups. A selection there leaves selectionGroup null and is
        // not restored by the code below.
        for (NavBarGroup *group : {m_navBarDashboardsGroup, m_navBarPlantsGroup, m_navBarSensorNetworkGroup,
                                   m_navBarModelsGroup, m_navBarDevicesGroup}) {
            if (group->itemExists(selected)) {
                selectionGroup = group;
                break;
            }
        }
        // The path runs from the selected item outwards, for example "Flow (l/s)", "Pump",
        // "Machines" for a channel of a device in a category, so the restore reads it from the
        // end.
        labelPath << selected->text();
        for (auto *up = qobject_cast<NavBarItem *>(selected->m_parentNode.data()); up;
             up = qobject_cast<NavBarItem *>(up->m_parentNode.data()))
            labelPath << up->text();
    }

    // The records the selected item stands for: an item whose label changed
    // (a record renamed) is found again by them.
    std::function<NavBarItem *()> sameRecords;
    if (NavBarItem *selected = navBarSelectedItem())
        navBarForEachList([&](auto const &list) {
            // The first list that holds the item wins. The lambda keeps its own copy of the entry,
            // because the list is about to be cleared, but refers to the list itself, a member
            // that is filled again by the time the lambda is called.
            int const at = list.indexOf(selected);
            if (sameRecords || at < 0)
                return;
            sameRecords = [&list, entry = list.entry(at)] { return list.itemOfEntry(entry); };
        });

    navBarClear();

    QLocale const locale = QLocale::system();
    QString const dateTimeFormat = locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.timeFormat(QLocale::ShortFormat);
    // Built once per rebuild and shared by the builders. It is gone when this method returns, so
    // nothing that runs later, such as a maker of children, may hold on to it.
    NavigationIndex const index(m_settingsDialog);

    navBarDashboardsBuild();
    navBarDevicesBuild(index);
    navBarPlantsBuild(index);
    navBarSensorNetworkBuild(index);
    navBarModelsBuild(index, dateTimeFormat);
    navBarAnalyticsShow();

    QSet<QString> const visible(visibleNames.cbegin(), visibleNames.cend());
    for (int g = 0; g < m_navBar->m_groups.size(); ++g) {
        NavBarGroup *group = m_navBar->group(g);
        for (int i = 0; group && i < group->m_items.size(); ++i)
            navBarMakeItemsVisible(group->item(i), visible);
    }
    // Either nothing was selected or the selection was outside the five groups.
    if (!selectionGroup)
        return;
    selectionGroup->setExpanded(true);
    NavBarItem *current = nullptr;
    bool whole = true;
    // Goes from the outermost label inwards and selects each item it finds, so the deepest match
    // stays selected. If "Pump" was renamed in the path "Machines", "Pump", "Flow (l/s)", the
    // search stays at "Machines", looks for the channel directly below it, and normally ends with
    // the category selected. A missing outermost label ends the search at once.
    for (int i = labelPath.size() - 1; i >= 0; --i) {
        QString const &label = labelPath.at(i);
        if (!current) {
            if (!selectionGroup->itemExists(label)) {
                whole = false;
                break;
            }
            current = selectionGroup->item(label, false);
        } else if (current->itemExists(label)) {
            current = current->item(label);
        } else {
            whole = false;
            continue;
        }
        if (current->m_expandable)
            current->setExpanded(true);
        current->setSelected(true);
    }
    // The record is only consulted when some label was missing; a full match by labels stands.
    if (whole || !sameRecords)
        return;
    if (NavBarItem *again = sameRecords(); again && again != navBarSelectedItem())
        navBarSelectItem(again);
}

// Calls visit with each list in turn. The lists hold different record types, so visit has to be
// generic, like the lambda in navBarUpdate(). m_objectiveValueItems is not visited, so an
// objective value is found again by its labels alone. As a template defined in a source file, it
// can only be used from this one.
template<class Visit>
void MainWindow::navBarForEachList(Visit visit)
{
    visit(m_dashboardItems);
    visit(m_plantItems);
    visit(m_plantDeviceItems);
    visit(m_plantChannelItems);
    visit(m_plantTransformationChannelItems);
    visit(m_plantCombinedDeviceChannelItems);
    visit(m_gatewayItems);
    visit(m_nodeItems);
    visit(m_sensorItems);
    visit(m_gatewaySensorItems);
    visit(m_setupModelItems);
    visit(m_parameterItems);
    visit(m_algebraicVariableItems);
    visit(m_derivedVariableItems);
    visit(m_optimizerVariableItems);
    visit(m_deviceItems);
    visit(m_channelItems);
    visit(m_transformationChannelItems);
    visit(m_combinedDeviceChannelItems);
}

void MainWindow::navBarFollowStore()
{
    // A setup still loading builds its tree when the load ends.
    if (!m_settingsDialog || m_currentSetupId < 0 || m_settingsDialog->setupLoading)
        return;
    // Noted before the update, which replaces the items. If a record is gone but its category or
    // another parent could be selected, a selection remains and the page is left alone.
    bool const selected = navBarSelectedItem();
    navBarUpdate();
    // The record of the page shown is gone: so is its page.
    if (selected && !navBarSelectedItem())
        m_mainStackedWidget->setCurrentWidget(m_emptyWidget);
}

// Fills the Shared and Private branches. Both are made on each rebuild, even when they stay empty,
// and m_dashboardItems ties every dashboard item to its dashboard.
void MainWindow::navBarDashboardsBuild()
{
    bool const mayWrite = navBarMayWriteSetup();
    m_dashboardSharedItem = navBarAddItem(m_navBarDashboardsGroup, translate("Shared"));
    m_dashboardSharedItem->m_sorted = true;
    connect(m_dashboardSharedItem, &NavBarItem::selected, this, &MainWindow::navBarDashboardSharedGroupItemSelected);
    m_dashboardPrivateItem = navBarAddItem(m_navBarDashboardsGroup, translate("Private"));
    m_dashboardPrivateItem->m_sorted = true;
    connect(m_dashboardPrivateItem, &NavBarItem::selected, this, &MainWindow::navBarDashboardPrivateGroupItemSelected);
    auto wireAdd = [this](NavBarItem *item) {
        item->setAddIconEnabled(true);
        connect(item, &NavBarItem::addClicked, this, &MainWindow::navBarItemActedOn);
        connect(item, &NavBarItem::addClicked, this, &MainWindow::dashboardAdd);
    };
    // Adding a shared dashboard takes write access to the setup, while the Private branch gets its
    // add icon for every user. navBarItemActedOn is connected before dashboardAdd, so the branch
    // clicked is already selected when the new dashboard is made.
    if (mayWrite)
        wireAdd(m_dashboardSharedItem);
    wireAdd(m_dashboardPrivateItem);

    QList<Dashboard *> const dashboards = m_settingsDialog->dashboards.dashboardsWithSetupId(m_currentSetupId);
    auto addDashboard = [&](NavBarItem *parent, Dashboard *dashboard, bool editable) {
        NavBarItem *item = navBarAddItem(parent, dashboard->Name);
        if (editable)
            dashboardItemWireEditing(item, true);
        m_dashboardItems.append(item, dashboard, 0);
        // The dashboards outlive the tree: each keeps exactly these four
        // connections, however many rebuilds came before.
        disconnect(dashboard, qOverload<>(&Dashboard::itemSelected), nullptr, nullptr);
        // With a null receiver and slot, every connection to the signal is cut, whoever made it.
        // Other code listening to these signals would have to connect again after each rebuild,
        // and dashboardConnect() has to come after the last disconnect.
        disconnect(dashboard, qOverload<>(&Dashboard::itemMoved), nullptr, nullptr);
        disconnect(dashboard, qOverload<>(&Dashboard::itemDoubleClicked), nullptr, nullptr);
        disconnect(dashboard, &Dashboard::itemExportClicked, nullptr, nullptr);
        dashboardConnect(dashboard);
    };
    // Type 0 is left to the loop for private dashboards below, which in turn passes over type 1.
    for (Dashboard *dashboard : dashboards)
        if (dashboard && dashboard->Type != 0)
            addDashboard(m_dashboardSharedItem, dashboard, mayWrite);
    // Every private dashboard of the setup is listed; another user's one is
    // only looked at, as a locked one.
    for (Dashboard *dashboard : dashboards) {
        if (!dashboard || dashboard->Type == 1)
            continue;
        // Locked on each rebuild and added as not editable, so its item gets no editing actions.
        // The user's own dashboards keep whatever lock state they have.
        bool const othersOwn = dashboardOfAnotherUser(dashboard);
        if (othersOwn)
            dashboard->setLocked(true);
        addDashboard(m_dashboardPrivateItem, dashboard, !othersOwn);
    }

    bool const shared = !m_dashboardSharedItem->m_items.isEmpty();
    bool const personal = !m_dashboardPrivateItem->m_items.isEmpty();
    // Without any dashboard the whole group is hidden, the two empty branches and their add icons
    // included.
    if (!shared && !personal) {
        m_navBarDashboardsGroup->hide();
        return;
    }
    m_navBarDashboardsGroup->setExpanded(true);
    if (shared)
        m_dashboardSharedItem->setExpanded(true);
    if (personal)
        m_dashboardPrivateItem->setExpanded(true);
    m_navBarDashboardsGroup->show();
}

// Adds each device of the current setup under an item for its category. An entry is left out, with
// a note in the log, when its device is unknown, the user may not read the setup, or no category
// can be found.
void MainWindow::navBarDevicesBuild(NavigationIndex const &index)
{
    SetupDevices &setupDevices = m_settingsDialog->setupDevices;
    if (setupDevices.size() == 0)
        qDebug().noquote() << "No setup devices";
    bool const mayRead = navBarMayReadSetup();
    int passed = 0;
    for (int i = 0; i < setupDevices.size(); ++i) {
        SetupDevice *setupDevice = setupDevices.setupDevice(i);
        if (!setupDevice || setupDevice->SetupId != m_currentSetupId)
            continue;
        Device *device = index.device(setupDevice->DeviceId);
        if (!device) {
            qDebug().noquote() << QStringLiteral("Null device for setup device with id and device id %1 %2")
                                      .arg(setupDevice->Id)
                                      .arg(setupDevice->DeviceId);
            continue;
        }
        if (!mayRead) {
            qDebug().noquote() << QStringLiteral("No permission for setup device %1").arg(setupDevice->Id);
            continue;
        }
        // Counts devices that exist and may be read, including those dropped below for lack of a
        // category. It serves only the log message after the loop.
        ++passed;
        DeviceCategory *category = nullptr;
        // A combined device (type 1) names its category itself; a plain one (type 0) gets it
        // through its device type. Any other type ends up without a category and is skipped.
        if (device->Type == 1) {
            category = index.deviceCategory(device->CombinedDeviceCategoryId);
        } else if (device->Type == 0) {
            if (DeviceType *type = index.deviceType(device->DeviceTypeId))
                category = index.deviceCategory(type->DeviceCategoryId);
        }
        if (!category) {
            qDebug().noquote() << "Device item NULL";
            continue;
        }
        // Category items are made when their first device arrives, so no empty category appears.
        // They are matched by name, which means two categories of the same name share one item.
        NavBarItem *categoryItem = m_navBarDevicesGroup->item(category->Name, false);
        if (!categoryItem) {
            categoryItem = navBarAddItem(m_navBarDevicesGroup, category->Name);
            connect(categoryItem, &NavBarItem::selected, this, &MainWindow::navBarDeviceCategorySelected);
            categoryItem->m_sorted = true;
        }
        navBarDeviceItemBuild(categoryItem, setupDevice, device, true, index);
    }
    if (passed == 0)
        qDebug().noquote() << "No setup devices added";
    // Whoever may add to the setup sees the group even when it is empty; for others it shows only
    // if it has devices.
    if (navBarMayAddToSetup()) {
        m_navBarDevicesGroup->setExpanded(false);
        m_navBarDevicesGroup->show();
    } else if (m_navBarDevicesGroup->m_items.isEmpty()) {
        m_navBarDevicesGroup->hide();
    } else {
        m_navBarDevicesGroup->setExpanded(false);
        m_navBarDevicesGroup->show();
    }
}

// The caller passes the type, which decides between the channels of the device type (0) and those
// of a combined device (1). A channel line looks like "  - Flow (l/s) [CID 12]". Lines whose
// record cannot be found are left out, while id, serial number and description are there for any
// type.
QString MainWindow::navBarDeviceToolTip(Device *device, int type, NavigationIndex const &index) const
{
    // Built with one append per line: a large tree makes thousands of these.
    QString tip = QStringLiteral("Device id: ") % QString::number(device->Id);
    tip += QStringLiteral("\nDevice serial: ") % device->SerialNumber;
    if (type == 0) {
        if (DeviceType *deviceType = index.deviceType(device->DeviceTypeId)) {
            tip += QStringLiteral("\nDevice type: ") % deviceType->Name;
            if (DeviceCategory *category = index.deviceCategory(deviceType->DeviceCategoryId))
                tip += QStringLiteral("\nDevice category: ") % category->Name;
        }
        QList<Channel *> const channels = index.channelsWithDeviceTypeId(device->DeviceTypeId);
        if (!channels.isEmpty()) {
            tip += QStringLiteral("\nChannels:");
            for (Channel *channel : channels)
                tip += QStringLiteral("\n  - ") % channel->Name % QStringLiteral(" (") % unitText(channel->Unit)
                    % QStringLiteral(") [CID ") % QString::number(channel->Id) % QLatin1Char(']');
        }
    } else if (type == 1) {
        tip += QStringLiteral("\nDevice type: Combined device");
        if (DeviceCategory *category = index.deviceCategory(device->CombinedDeviceCategoryId))
            tip += QStringLiteral("\nDevice category: ") % category->Name;
        QList<CombinedDeviceChannel *> const combined = index.combinedDeviceChannelsWithDevicesIdSorted(device->Id);
        if (!combined.isEmpty()) {
            tip += QStringLiteral("\nChannels:");
            for (CombinedDeviceChannel *channel : combined)
                tip += navBarCombinedChannelLine(channel, index);
        }
    }
    tip += QStringLiteral("\nDevice description: ") % device->Description;
    return tip;
}

// One tooltip line of a combined device: where the channel comes from; left
// out when its source is not a device of this setup.
QString MainWindow::navBarCombinedChannelLine(CombinedDeviceChannel *combined, NavigationIndex const &index) const
{
    // The source is named by its path within this setup, using the setup's own name for the
    // device: "Pump > Flow (l/s) [CDCID 7]" for a raw channel, "Pump > Smoothing > Mean (l/s)
    // [CDCID 8]" for a derived output.
    CombinedChannelSource const source = combinedChannelSource(combined, index);
    SetupDevice *sourceSetupDevice
        = source.device ? index.setupDeviceWithSetupIdAndDeviceId(m_currentSetupId, source.device->Id) : nullptr;
    if (!sourceSetupDevice || (source.kind == CombinedChannelSource::Raw && !source.deviceType))
        return QString();
    QString sourceText;
    if (source.output)
        sourceText = sourceSetupDevice->Name + QStringLiteral(" > ") + source.transformation->Name + QStringLiteral(" > ")
            + source.output->Name;
    else if (Channel *channel = source.memberChannel())
        sourceText = sourceSetupDevice->Name + QStringLiteral(" > ") + channel->Name;
    return QStringLiteral("\n  - ") + sourceText + QStringLiteral(" (") + unitText(source.unit())
        + QStringLiteral(") [CDCID ") + QString::number(combined->Id) + QLatin1Char(']');
}

// Serves both the Devices group and the plants. The flag devicesGroup picks the set of lists the
// entries go to, and only items of the Devices group get the context menu. The labels are
// collected in the order in which navBarDeviceChildrenMake() creates the children: channels or
// combined channels first, derived outputs last.
void MainWindow::navBarDeviceItemBuild(NavBarItem *parent, SetupDevice *setupDevice, Device *device,
                                       bool devicesGroup, NavigationIndex const &index)
{
    NavBarItem *item = navBarAddItem(parent, setupDevice->Name);
    item->m_draggable = true;
    (devicesGroup ? m_deviceItems : m_plantDeviceItems).append(item, setupDevice);
    connect(item, &NavBarItem::selected, this, &MainWindow::navBarDeviceSelected);
    item->setToolTip(navBarDeviceToolTip(device, device->Type, index));
    if (devicesGroup)
        navBarWireContext(item, m_exports->m_deviceContextMenu, &MainWindow::deviceContextMenuRequest, true);

    // The children (channels, then derived outputs) keep their places in the
    // item lists now, with their labels, and are made when the device is
    // first opened or searched into: most devices of a large setup never are.
    auto &channelList = devicesGroup ? m_channelItems : m_plantChannelItems;
    auto &combinedList = devicesGroup ? m_combinedDeviceChannelItems : m_plantCombinedDeviceChannelItems;
    auto &outputList = devicesGroup ? m_transformationChannelItems : m_plantTransformationChannelItems;
    QStringList labels;
    // The three sizes before and after the loops mark this device's share of each list. If
    // m_channelItems holds 10 entries and the device adds 3, its range is 10 up to but not
    // including 13. This holds because a device is entered completely before the next one starts
    // and the lists are only emptied together with the tree.
    int const channelsFrom = channelList.size();
    int const combinedFrom = combinedList.size();
    int const outputsFrom = outputList.size();
    if (device->Type == 0) {
        for (Channel *channel : index.channelsWithDeviceTypeId(device->DeviceTypeId)) {
            labels << channel->Name + QStringLiteral(" (") + unitText(channel->Unit) + QLatin1Char(')');
            channelList.reserve(item, labels.last(), channel);
        }
    } else if (device->Type == 1) {
        for (CombinedDeviceChannel *combined : index.combinedDeviceChannelsWithDevicesIdSorted(device->Id)) {
            CombinedChannelSource const source = combinedChannelSource(combined, index);
            // Applies to derived outputs as well as raw channels, whereas the tooltip asks for a
            // device type only for raw ones.
            if (!source.deviceType)
                continue;
            QString const unit = unitText(source.unit());
            labels << combined->Name + QStringLiteral(" (") + unit + QLatin1Char(')');
            combinedList.reserve(item, labels.last(), combined);
        }
    }
    for (DeviceTransformation *transformation : index.deviceTransformationsWithDeviceIdSorted(device->Id)) {
        if (!transformation || transformation->Hidden)
            continue;
        int const outputs = transformation->channelCount();
        for (int position = 0; position < outputs; ++position) {
            DeviceTransformationChannel *output = transformation->channel(position);
            if (!output)
                continue;
            QString label = output->Name + QStringLiteral(" (") + unitText(output->Unit) + QLatin1Char(')');
            // A transformation with a single output shows just that output, as in "Mean (l/s)".
            // With several, the transformation's name goes in front, as in "Smoothing - Mean
            // (l/s)", to tell them apart. The count includes outputs that are null and skipped.
            if (outputs != 1)
                label = transformation->Name + QStringLiteral(" - ") + label;
            labels << label;
            outputList.reserve(item, label, transformation, output);
        }
    }
    int const channelsTo = channelList.size();
    int const combinedTo = combinedList.size();
    int const outputsTo = outputList.size();
    // The maker may run long after this method has returned, so it captures the item and the
    // ranges by value and nothing of the index or the local list references. The labels go along
    // so that a search or a restore can see the children's names before they exist.
    item->setChildrenMaker(
        [this, item, devicesGroup, channelsFrom, channelsTo, combinedFrom, combinedTo, outputsFrom, outputsTo] {
            navBarDeviceChildrenMake(item, devicesGroup, {channelsFrom, channelsTo}, {combinedFrom, combinedTo},
                                     {outputsFrom, outputsTo});
        },
        labels);
}

// The children of a device item, from the places its build kept in the item
// lists: every child draggable, with its handler; in the Devices group the
// export menu.
void MainWindow::navBarDeviceChildrenMake(NavBarItem *item, bool devicesGroup, QPair<int, int> channels,
                                          QPair<int, int> combined, QPair<int, int> outputs)
{
    auto addChild = [&](QString const &label, QString const &toolTip, ItemSlot selected) {
        NavBarItem *child = navBarAddItem(item, label);
        child->m_draggable = true;
        child->setToolTip(toolTip);
        connect(child, &NavBarItem::selected, this, selected);
        if (devicesGroup)
            navBarWireContext(child, m_exports->m_deviceChannelContextMenu,
                              &MainWindow::deviceChannelContextMenuRequest, true);
        return child;
    };
    // An entry whose object or label is gone gets no child.
    auto addChildren = [&](auto &list, QPair<int, int> range, ItemSlot selected, auto const &toolTip) {
        // The range leaves out its end, so a device without entries of a kind has two equal bounds
        // and the loop does nothing. setItem() puts the new child into the place reserved for it;
        // from then on the selection lookups can find its record.
        for (int i = range.first; i < range.second; ++i) {
            auto *object = list.object(i);
            if (!object || list.label(i).isEmpty())
                continue;
            list.setItem(i, item, addChild(list.label(i), toolTip(object), selected));
        }
    };
    // Generic, because it serves both Channel and CombinedDeviceChannel. A device fills at most
    // one of these two ranges, so the other call below makes no children.
    auto const channelToolTip = [](auto *channel) { return QStringLiteral("Channel id: ") + QString::number(channel->Id); };
    addChildren(devicesGroup ? m_channelItems : m_plantChannelItems, channels, &MainWindow::navBarDeviceChannelSelected,
                channelToolTip);
    addChildren(devicesGroup ? m_combinedDeviceChannelItems : m_plantCombinedDeviceChannelItems, combined,
                &MainWindow::navBarCombinedDeviceChannelSelected, channelToolTip);
    // The entries here hold a transformation and an output, and object() yields the
    // transformation, so all outputs of one transformation share its tooltip.
    addChildren(devicesGroup ? m_transformationChannelItems : m_plantTransformationChannelItems, outputs,
                &MainWindow::navBarDeviceTransformationChannelSelected,
                [](DeviceTransformation *transformation) { return transformation->toolTip(); });
}

// Below a hidden item nothing is visible, so the walk stops there.
void MainWindow::navBarVisibleItemFullNames(NavBarItem *item, QStringList *names)
{
    // QWidget::isVisible() is true only if all ancestors are shown as well, so an item inside a
    // collapsed parent does not count even if it was never hidden itself.
    if (!item || !item->isVisible())
        return;
    names->append(item->fullName());
    for (NavBarItem *child : qAsConst(item->m_items))
        navBarVisibleItemFullNames(child, names);
}

// Turns the list into a set once, at the top of the walk, and hands over to the overload that does
// the work.
void MainWindow::navBarMakeItemsVisible(NavBarItem *item, QStringList *names)
{
    navBarMakeItemsVisible(item, QSet<QString>(names->cbegin(), names->cend()));
}

// A set keeps each ask independent of how much was open. An item was only
// visible below a visible item of its parent's name, so the walk goes no
// deeper than the names that were visible.
void MainWindow::navBarMakeItemsVisible(NavBarItem *item, QSet<QString> const &names)
{
    if (!item || !names.contains(item->fullName()))
        return;
    // Children still to be made that were visible are made now.
    if (!item->pendingChildLabels().isEmpty()) {
        // A full name starts with the item's own label, followed by "@" and the full name of its
        // parent. A pending child "Flow (l/s)" of a device can thus be checked without making it.
        // One hit is enough, since the maker creates all children of the device together.
        QString const under = QLatin1Char('@') + item->fullName();
        for (QString const &label : item->pendingChildLabels())
            if (names.contains(label + under)) {
                item->ensureChildren();
                break;
            }
    }
    QWidget *up = item->m_parentNode.data();
    // That the item was visible means its parent was open, so the parent is expanded, not the
    // item. The item itself opens only when the walk goes on to one of its children that was
    // visible too.
    if (auto *parentItem = qobject_cast<NavBarItem *>(up)) {
        if (parentItem->m_expandable)
            parentItem->setExpanded(true);
    } else if (auto *group = qobject_cast<NavBarGroup *>(up)) {
        if (group->m_expandable)
            group->setExpanded(true);
    }
    for (NavBarItem *child : qAsConst(item->m_items))
        navBarMakeItemsVisible(child, names);
}

// Opens everything above the item, selects it and scrolls to it. A null item is ignored.
void MainWindow::navBarSelectItem(NavBarItem *item)
{
    if (!item)
        return;
    QList<NavBarItem *> chain;
    NavBarItem *current = item;
    // Collects the items from the outermost down to the one wanted by putting each parent in
    // front. The climb ends at the group, which is opened at once, or at any parent that is
    // neither an item nor a group; in that case the topmost item is not added to the chain.
    while (current) {
        QWidget *up = current->m_parentNode.data();
        if (auto *parentItem = qobject_cast<NavBarItem *>(up)) {
            chain.prepend(current);
            current = parentItem;
        } else {
            if (auto *group = qobject_cast<NavBarGroup *>(up)) {
                chain.prepend(current);
                if (group->m_expandable)
                    group->setExpanded(true);
            }
            break;
        }
    }
    // Opens from the outside inwards. The chain includes the wanted item, so a device selected
    // this way shows its own children too.
    for (NavBarItem *link : qAsConst(chain))
        if (link->m_expandable)
            link->setExpanded(true);
    item->setSelected(true);
    // The bar is first moved to a maximum set to the height of the area, so 600 for an area 600
    // pixels high. ensureWidgetVisible() then scrolls from there only as far as needed to show the
    // item with a margin of 50 pixels, and so has to come last.
    QScrollBar *bar = m_navBarScrollArea->verticalScrollBar();
    bar->setMaximum(m_navBarScrollArea->height());
    bar->setValue(bar->maximum());
    m_navBarScrollArea->ensureWidgetVisible(item, 50, 50);
}
