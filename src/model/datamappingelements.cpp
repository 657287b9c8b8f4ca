/*
 * An editable table model with five columns over a list of mapping elements, which store ids while
 * the cells show names. settingsDialog supplies the setups, devices and channels that translate
 * between the two; without it most names stay blank and edits that need a lookup are refused.
 * Reading goes from data() to cell(); editing goes from setData() to store(), which changes a copy
 * of the row that is put back only on success. comboBoxItems() offers texts in the form store()
 * understands, so cell(), store() and comboBoxItems() must change together.
 */
#include "datamappingelements.h"

#include "channel.h"
#include "device.h"
#include "devicecategory.h"
#include "devicetype.h"
#include "permission.h"
#include "setup.h"
#include "setupdevice.h"
#include "xmlflat.h"

#include <algorithm>

namespace {

// The position of a title is the column number used in the switch statements below, and
// columnTotal must equal the number of titles, since headerData() uses it as the bound.
const char *const headers[] = {"Part", "Element", "Setup", "Device", "Channel"};
constexpr int columnTotal = 5;
// Shown for a SetupId of -1 and recognised by store() as the way back to -1, so display, choices
// and parsing share this one constant.
const QString none = QStringLiteral("None");

// Compares by character code, so upper case comes before lower case: "Zeta" precedes "alpha".
void sortCaseSensitive(QStringList &list)
{
    std::sort(list.begin(), list.end(),
              [](QString const &a, QString const &b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
}

} // namespace

XmlFields<DataMappingElement> const &DataMappingElement::fields()
{
    static const XmlFields<DataMappingElement> table{
        {"Part", &DataMappingElement::Part},
        {"Element", &DataMappingElement::Element},
        {"SetupId", &DataMappingElement::SetupId},
        {"DeviceId", &DataMappingElement::DeviceId},
        {"ChannelId", &DataMappingElement::ChannelId},
    };
    return table;
}

bool DataMappingElement::operator==(DataMappingElement const &other) const
{
    return Part == other.Part && Element == other.Element && SetupId == other.SetupId && DeviceId == other.DeviceId
        && ChannelId == other.ChannelId;
}

QString DataMappingElement::stream()
{
    return fields().line("DataMappingElement", *this).close();
}

bool DataMappingElement::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name == QLatin1String("DataMappingElement"))
        fields().read(attributes, *this);
    return true;
}

// A QAbstractItemModel cannot be copied, so the base is built anew. Only the rows are taken over,
// not settingsDialog or any connected views.
DataMappingElements::DataMappingElements(DataMappingElements const &other)
    : QAbstractItemModel(), Xml(), items(other.items)
{
}

DataMappingElements &DataMappingElements::operator=(DataMappingElements const &other)
{
    // Without this test, self-assignment would clear the rows before copying them.
    if (this != &other) {
        items.clear();
        settingsDialog = nullptr;
        items = other.items;
    }
    return *this;
}

// Unlike assignment, this leaves settingsDialog in place, so the copied rows are resolved against
// the collections already attached here.
void DataMappingElements::copy(DataMappingElements const &other)
{
    if (this != &other)
        items = other.items;
}

// Also detaches the collections; settingsDialog has to be set again before names can be resolved.
void DataMappingElements::clear()
{
    items.clear();
    settingsDialog = nullptr;
}

// Folds a missing settingsDialog and missing devices into a null result. A non-null result
// therefore proves that settingsDialog is set, which insert() and store() rely on.
Device *DataMappingElements::device(int id) const
{
    return settingsDialog && settingsDialog.devices ? settingsDialog.devices->deviceWithId(id) : nullptr;
}

// Covers the whole row because one edit can alter several cells: a new setup may bring another
// device and channel. The empty role list tells views that any role may have changed.
void DataMappingElements::announceRow(int row)
{
    emit dataChanged(index(row, 0), index(row, columnTotal - 1), {});
}

// Preselects the first device and the first channel of its type. If that device has Id 7 and its
// type has channels 12 and 15, the row starts with 7 and 12. Without devices the element's own
// defaults remain.
DataMappingElement *DataMappingElements::add()
{
    DataMappingElement element;
    if (settingsDialog && settingsDialog.devices && settingsDialog.devices->size() > 0) {
        Device *first = settingsDialog.devices->device(0);
        element.DeviceId = first->Id;
        const QList<Channel *> channels = settingsDialog.channels
            ? settingsDialog.channels->channelsWithDeviceTypeId(first->DeviceTypeId)
            : QList<Channel *>();
        if (!channels.isEmpty())
            element.ChannelId = channels.first()->Id;
    }
    return add(element);
}

// The new row number is the old size, and views must be told of it before the list grows. The
// returned pointer leads into items, so a later insertion or removal may invalidate it.
DataMappingElement *DataMappingElements::add(DataMappingElement const &element)
{
    const int position = items.size();
    beginInsertRows(QModelIndex(), position, position);
    items.append(element);
    endInsertRows();
    return &items[position];
}

// Continues a series: a valid row is copied below itself with the next Element number and the next
// channel of its device type. From Element 4 on channel 12, with channels 12 and 15, come Element
// 5 on 15 and then Element 6, still on 15. Any other row number gives a default element.
DataMappingElement *DataMappingElements::insert(int row)
{
    DataMappingElement element;
    const bool inside = row >= 0 && row < items.size();
    if (inside) {
        element = items.at(row);
        element.Element += 1;
        if (Device *owner = device(element.DeviceId)) {
            const QList<Channel *> channels = settingsDialog.channels
                ? settingsDialog.channels->channelsWithDeviceTypeId(owner->DeviceTypeId)
                : QList<Channel *>();
            // Stops one short of the end so that i + 1 exists; the last channel, or one not in the
            // list, is thus kept.
            for (int i = 0; i + 1 < channels.size(); ++i)
                if (channels.at(i)->Id == element.ChannelId) {
                    element.ChannelId = channels.at(i + 1)->Id;
                    break;
                }
        }
    }
    // With three rows, row 1 gives position 2, row -1 gives 0 and row 3 gives 3, the end.
    const int position = inside ? row + 1 : (row < 0 ? 0 : items.size());
    beginInsertRows(QModelIndex(), position, position);
    items.insert(position, element);
    endInsertRows();
    return &items[position];
}

void DataMappingElements::remove(int row)
{
    // The check has to precede beginRemoveRows(), which would otherwise announce a removal that
    // never happens.
    if (row < 0 || row >= items.size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    items.removeAt(row);
    endRemoveRows();
}

void DataMappingElements::swap(int first, int second)
{
    if (first < 0 || first >= items.size() || second < 0 || second >= items.size())
        return;
    items.swapItemsAt(first, second);
    // Views take the changed range from top to bottom.
    emit dataChanged(index(qMin(first, second), 0), index(qMax(first, second), columnTotal - 1), {});
}

// Changes made through this pointer send no dataChanged; setData() is the path that notifies
// views.
DataMappingElement *DataMappingElements::dataMappingElement(int row)
{
    return row >= 0 && row < items.size() ? &items[row] : nullptr;
}

// Builds a text such as "7 (Sensor > Probe)". The Id and the space after it must stay in front,
// because store() reads the Id back from there. An empty result means the type or category could
// not be found.
QString DataMappingElements::deviceLabel(Device const &device) const
{
    if (!settingsDialog || !settingsDialog.deviceTypes || !settingsDialog.deviceCategories)
        return QString();
    DeviceType *type = settingsDialog.deviceTypes->deviceTypeWithId(device.DeviceTypeId);
    DeviceCategory *category = type ? settingsDialog.deviceCategories->deviceCategoryWithId(type->DeviceCategoryId)
                                    : nullptr;
    if (!category)
        return QString();
    return QString::number(device.Id) + QStringLiteral(" (") + category->Name + QStringLiteral(" > ") + type->Name
        + QLatin1Char(')');
}

QStringList DataMappingElements::comboBoxItems(QModelIndex const &index) const
{
    QStringList choices;
    if (!inside(index) || !settingsDialog)
        return choices;
    DataMappingElement const &element = items.at(index.row());
    StoreCollections const &store = settingsDialog;
    switch (index.column()) {
    case 2: {
        if (!store.setups || !store.permissions)
            break;
        // Access to all setups also unlocks the choice of no setup; otherwise just the
        // individually permitted setups are offered.
        const bool all = store.permissions->hasWriteAccessForAll(QStringLiteral("Setup"));
        for (Setup const &setup : store.setups->items)
            if (all || store.permissions->hasWriteAccessForId(QStringLiteral("Setup"), setup.Id))
                choices.append(setup.Name);
        sortCaseSensitive(choices);
        // Added after sorting, so that it stays at the top.
        if (all)
            choices.prepend(none);
        break;
    }
    case 3:
        // Without a setup, devices are offered by label, and those lacking one are skipped. Within
        // a setup they go by the name they carry there, the same split as in cell() and store().
        if (element.SetupId == -1) {
            if (!store.devices)
                break;
            for (Device const &device : store.devices->items) {
                const QString label = deviceLabel(device);
                if (!label.isEmpty())
                    choices.append(label);
            }
        } else if (store.setupDevices) {
            for (SetupDevice const *setupDevice : store.setupDevices->setupDevicesWithSetupId(element.SetupId))
                choices.append(setupDevice->Name);
            sortCaseSensitive(choices);
        }
        break;
    case 4:
        // Limited to the type of the row's device, the same restriction store() applies when it
        // looks the name up.
        if (Device *owner = device(element.DeviceId))
            if (store.channels)
                for (Channel const *channel : store.channels->channelsWithDeviceTypeId(owner->DeviceTypeId))
                    choices.append(channel->Name);
        break;
    default:
        break;
    }
    return choices;
}

// Rejects indexes of other models and rows past the end, such as one kept from before a removal.
// The column is not checked; the switch statements give unknown columns a default.
bool DataMappingElements::inside(QModelIndex const &index) const
{
    return index.isValid() && index.model() == this && index.row() < items.size();
}

QModelIndex DataMappingElements::index(int row, int column, QModelIndex const &parent) const
{
    // hasIndex() checks the position against rowCount() and columnCount(), which give 0 below a
    // valid parent.
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QModelIndex DataMappingElements::parent(QModelIndex const &) const
{
    return QModelIndex();
}

// A row has no children, so a valid parent must yield 0, or a tree view would find the whole table
// again beneath each row.
int DataMappingElements::rowCount(QModelIndex const &parent) const
{
    return parent.isValid() ? 0 : items.size();
}

int DataMappingElements::columnCount(QModelIndex const &parent) const
{
    return parent.isValid() ? 0 : columnTotal;
}

// A name that cannot be resolved gives an invalid QVariant and so a blank cell, while the stored
// id is untouched.
QVariant DataMappingElements::cell(DataMappingElement const &element, int column) const
{
    StoreCollections const &store = settingsDialog;
    switch (column) {
    case 0:
        return element.Part;
    case 1:
        return element.Element;
    case 2: {
        if (element.SetupId == -1)
            return none;
        Setup *setup = store && store.setups ? store.setups->setupWithId(element.SetupId) : nullptr;
        return setup ? QVariant(setup->Name) : QVariant();
    }
    case 3: {
        if (!store)
            return QVariant();
        if (element.SetupId == -1) {
            Device *owner = device(element.DeviceId);
            const QString label = owner ? deviceLabel(*owner) : QString();
            return label.isEmpty() ? QVariant() : QVariant(label);
        }
        // The device's name belongs to its membership in the setup, so both ids are needed to find
        // it.
        SetupDevice *setupDevice = store.setupDevices
            ? store.setupDevices->setupDeviceWithSetupIdAndDeviceId(element.SetupId, element.DeviceId)
            : nullptr;
        return setupDevice ? QVariant(setupDevice->Name) : QVariant();
    }
    case 4: {
        Channel *channel = store && store.channels ? store.channels->channelWithId(element.ChannelId) : nullptr;
        return channel ? QVariant(channel->Name) : QVariant();
    }
    default:
        return QVariant();
    }
}

// Display and edit roles give the same value, so an editor opens with the text shown.
QVariant DataMappingElements::data(QModelIndex const &index, int role) const
{
    if (!inside(index) || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return cell(items.at(index.row()), index.column());
}

// The counterpart of cell(): turns a cell's text back into ids. Each refusal returns false before
// the element is touched. Changing a setup or device may also replace the channel, so that it fits
// the device type.
bool DataMappingElements::store(DataMappingElement &element, int column, QVariant const &value) const
{
    StoreCollections const &store = settingsDialog;
    auto channelsOf = [&store](Device const &device) {
        return store.channels ? store.channels->channelsWithDeviceTypeId(device.DeviceTypeId) : QList<Channel *>();
    };
    switch (column) {
    case 0:
    case 1: {
        // toInt() yields 0 for text that is no number, so "abc" is refused by the same test as 0
        // and negative numbers.
        const int number = value.toInt();
        if (number < 1)
            return false;
        (column == 0 ? element.Part : element.Element) = number;
        return true;
    }
    case 2: {
        const QString text = value.toString();
        // Needs no collections, and the row keeps its device and channel.
        if (text == none) {
            element.SetupId = -1;
            return true;
        }
        Setup *setup = store && store.setups ? store.setups->setupWithName(text) : nullptr;
        if (!setup || !store.setupDevices)
            return false;
        // A device that already belongs to the new setup is kept together with its channel.
        if (!store.setupDevices->setupDeviceWithSetupIdAndDeviceId(setup->Id, element.DeviceId)) {
            // The row moves to the setup's first device and its first channel.
            const QList<SetupDevice *> members = store.setupDevices->setupDevicesWithSetupId(setup->Id);
            Device *first = members.isEmpty() ? nullptr : device(members.first()->DeviceId);
            const QList<Channel *> channels = first ? channelsOf(*first) : QList<Channel *>();
            // Covers an empty setup, an unknown device and a type without channels; in each case
            // the row keeps its former setup.
            if (channels.isEmpty())
                return false;
            element.DeviceId = first->Id;
            element.ChannelId = channels.first()->Id;
        }
        element.SetupId = setup->Id;
        return true;
    }
    case 3: {
        if (!store)
            return false;
        const QString text = value.toString();
        Device *chosen = nullptr;
        if (element.SetupId == -1) {
            // Takes the part before the first space: "7 (Sensor > Probe)" gives "7", hence device
            // 7.
            chosen = device(text.section(QLatin1Char(' '), 0, 0).toInt());
        } else {
            SetupDevice *setupDevice = store.setupDevices
                ? store.setupDevices->setupDeviceWithSetupIdAndName(element.SetupId, text)
                : nullptr;
            chosen = setupDevice ? device(setupDevice->DeviceId) : nullptr;
        }
        const QList<Channel *> channels = chosen ? channelsOf(*chosen) : QList<Channel *>();
        if (channels.isEmpty())
            return false;
        // The current channel survives if the chosen device's type has it too, as between two
        // devices of one type; otherwise the first channel takes its place.
        const bool kept = std::any_of(channels.cbegin(), channels.cend(),
                                      [&element](Channel const *c) { return c->Id == element.ChannelId; });
        if (!kept)
            element.ChannelId = channels.first()->Id;
        element.DeviceId = chosen->Id;
        return true;
    }
    // The device type is part of the search because a channel name alone may match a channel of
    // another type.
    case 4: {
        Device *owner = device(element.DeviceId);
        Channel *channel = owner && store.channels
            ? store.channels->channelWithNameAndDeviceTypeId(value.toString(), owner->DeviceTypeId)
            : nullptr;
        if (!channel)
            return false;
        element.ChannelId = channel->Id;
        return true;
    }
    default:
        return false;
    }
}

bool DataMappingElements::setData(QModelIndex const &index, QVariant const &value, int role)
{
    Q_UNUSED(role)
    if (!inside(index))
        return false;
    // Working on a copy means that a refused edit changes nothing and notifies no view.
    DataMappingElement edited = items.at(index.row());
    if (!store(edited, index.column(), value))
        return false;
    items[index.row()] = edited;
    announceRow(index.row());
    return true;
}

QVariant DataMappingElements::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnTotal)
        return QVariant();
    return QString::fromLatin1(headers[section]);
}

bool DataMappingElements::setHeaderData(int, Qt::Orientation, QVariant const &, int)
{
    return true;
}

Qt::ItemFlags DataMappingElements::flags(QModelIndex const &index) const
{
    // Every valid cell is editable; whether a value is accepted is decided later, in store().
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

// Writes the rows indented by two spaces inside the list element, in list order, which is also the
// row order.
QString DataMappingElements::stream()
{
    QString text = QStringLiteral("<DataMappingElements>\n");
    for (DataMappingElement &element : items)
        text += element.streamIndented(QStringLiteral("  "));
    return text + QStringLiteral("</DataMappingElements>\n");
}

bool DataMappingElements::parseElement(QString name, QXmlStreamAttributes attributes)
{
    // The enclosing list element and unknown names pass through here without effect.
    if (name != QLatin1String("DataMappingElement"))
        return true;
    // The row is appended first and filled afterwards, so attributes are read over the defaults
    // set by add(). As it is the last row, size() - 1 is the one to take back on failure. The
    // reader must be set before this is called.
    DataMappingElement *element = add();
    // Rows read their attributes alone, straight from this reader; a row
    // whose element breaks off is not kept.
    if (!xmlReadFlat(*reader, *element, name, attributes))
        remove(items.size() - 1);
    return true;
}
