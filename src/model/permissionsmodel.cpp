/*
 * Shows permissions as table rows and writes edits straight into the listed records. The
 * constructor builds one PermissionScopeKind per family of objects, and these translate between
 * the ScopeId of a permission and the text shown for it: scopeText() goes from id to label,
 * setData() from label to id, and comboBoxItems() lists the labels on offer. A row is found anew
 * by its position on each access, so the list must not change its rows without setPermissions()
 * being called. The proxy at the end narrows the table to one user by asking the model for the
 * user id of each source row.
 */
#include "permissionsmodel.h"

#include "datamapping.h"
#include "device.h"
#include "devicecategory.h"
#include "devicetype.h"
#include "integrations.h"
#include "particledevice.h"
#include "permission.h"
#include "plant.h"
#include "setup.h"

#include <QFont>
#include <QGuiApplication>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

const char *const headers[] = {"Type", "Scope", "R", "W", "+", "-"};
// Must equal the number of headers above, since headerData() uses it as the bound when indexing
// them. The order of the headers is also the column order that data() and setData() switch on.
constexpr int columnTotal = 6;
// The text for ScopeId 0. It is shown, offered as a choice and recognised again in setData(), so
// all three must use this one constant.
const QString all = QStringLiteral("All");

QFont smallFont()
{
    QFont font = QGuiApplication::font();
    font.setPointSize(font.pointSize() - 2);
    return font;
}

// The id between the last marker and the last "]": a name that holds the
// marker itself still reads back.
int idBetween(QString const &text, QString const &marker)
{
    // For "Logger [DID 17]" and the marker "[DID ", start is 7 and end is 14, so the two
    // characters from position 12 are read and give 17.
    const int start = text.lastIndexOf(marker);
    const int end = text.lastIndexOf(QLatin1Char(']'));
    // Also catches a "]" that stands before the end of the marker, which would make the length
    // below negative. Text that is no number likewise gives 0, through toInt().
    if (start < 0 || end < start + marker.size())
        return 0;
    return text.mid(start + marker.size(), end - start - marker.size()).toInt();
}

} // namespace

// How the objects of one or two permission type names are named: the label
// of the object with an id (empty when it, or a record its label needs, is
// missing), the id of the object a label names (-1 for none) and the labels
// of all objects in list order.
struct PermissionScopeKind
{
    QStringList typeNames;
    std::function<QString(int)> label;
    std::function<int(QString const &)> find;
    std::function<QStringList()> labels;
};

namespace {

// Objects named by a text of their own, a name or an identifier.
template<class List, class Record, class Text>
PermissionScopeKind named(QStringList typeNames, List *list, Record *(List::*byId)(int),
                          Record *(List::*byText)(QString const &), Text text, QStringList (List::*all)() const)
{
    // The lambdas copy the list pointer, so a kind keeps reading the list it was built with, and
    // that list must outlive the model. A null list is allowed: it gives empty labels, -1 and no
    // choices.
    return {typeNames,
            [=](int id) {
                Record *record = list ? (list->*byId)(id) : nullptr;
                // std::invoke accepts both a data member such as &DeviceType::Name and a member
                // function such as &PlantType::commonAndScientificName, so one template serves
                // both.
                return record ? QString(std::invoke(text, *record)) : QString();
            },
            [=](QString const &label) {
                Record *record = list ? (list->*byText)(label) : nullptr;
                return record ? record->Id : -1;
            },
            [=] { return list ? (list->*all)() : QStringList(); }};
}

// Objects labelled by the label of their type, the marker, their id and "]"
// ("Logger [DID 17]"). Objects whose type is missing have no label and are
// not offered.
template<class List, class Record>
PermissionScopeKind marked(QStringList typeNames, List *list, Record *(List::*byId)(int),
                           Record *(List::*byPosition)(int), QString const &marker,
                           std::function<std::optional<QString>(Record const &)> typeLabel)
{
    // Both the label for an id and the list of labels are built here, so the text offered in the
    // editor is the text shown in the cell. The id in it keeps two objects of the same type apart.
    auto labelOf = [=](Record const &record) -> std::optional<QString> {
        const std::optional<QString> type = typeLabel(record);
        if (!type)
            return std::nullopt;
        return *type + marker + QString::number(record.Id) + QLatin1Char(']');
    };
    return {typeNames,
            [=](int id) {
                Record *record = list ? (list->*byId)(id) : nullptr;
                return record ? labelOf(*record).value_or(QString()) : QString();
            },
            [=](QString const &label) {
                // The id is read from the marker on; the blank before it
                // need not be there.
                Record *record = list ? (list->*byId)(idBetween(label, marker.mid(1))) : nullptr;
                return record ? record->Id : -1;
            },
            [=] {
                QStringList labels;
                // The null test is part of the loop condition, so a missing list ends the loop
                // before size() is called.
                for (int i = 0; list && i < list->size(); ++i)
                    if (const std::optional<QString> label = labelOf(*(list->*byPosition)(i)))
                        labels.append(*label);
                return labels;
            }};
}

} // namespace

PermissionsModel::PermissionsModel(Permissions *permissions, PermissionTypes *permissionTypes,
                                   DeviceCategories *deviceCategories, DeviceTypes *deviceTypes, Devices *devices,
                                   PlantTypes *plantTypes, Plants *plants, Setups *setups,
                                   ParticleDevices *particleDevices, DataMappings *dataMappings,
                                   Integrations *integrations, QObject *parent)
    : QAbstractItemModel(parent)
    , m_permissions(permissions)
    , m_permissionTypes(permissionTypes)
    , m_deviceCategories(deviceCategories)
    , m_deviceTypes(deviceTypes)
    , m_devices(devices)
    , m_plantTypes(plantTypes)
    , m_plants(plants)
    , m_setups(setups)
    , m_particleDevices(particleDevices)
    , m_dataMappings(dataMappings)
    , m_integrations(integrations)
{
    // Gives no value when the type is not listed, which leaves the device without a label. The
    // pointer is captured by value, so the lambda does not depend on the model object itself.
    auto deviceTypeName = [deviceTypes = m_deviceTypes](Device const &device) -> std::optional<QString> {
        DeviceType *type = deviceTypes ? deviceTypes->deviceTypeWithId(device.DeviceTypeId) : nullptr;
        return type ? std::optional<QString>(type->Name) : std::nullopt;
    };
    auto plantTypeLabel = [plantTypes = m_plantTypes](Plant const &plant) -> std::optional<QString> {
        PlantType *type = plantTypes ? plantTypes->plantTypeWithId(plant.PlantTypeId) : nullptr;
        return type ? std::optional<QString>(type->commonAndScientificName()) : std::nullopt;
    };
    // Each entry pairs the type names with one list, and two spellings such as "Devices" and
    // "Device" can share it. The template arguments of marked() are spelled out because they
    // cannot be deduced from a lambda passed as a std::function.
    m_scopeKinds = {
        named({"DeviceCategories"}, m_deviceCategories, &DeviceCategories::deviceCategoryWithId,
              &DeviceCategories::deviceCategoryWithName, &DeviceCategory::Name, &DeviceCategories::names),
        named({"DeviceTypes"}, m_deviceTypes, &DeviceTypes::deviceTypeWithId, &DeviceTypes::deviceTypeWithName,
              &DeviceType::Name, &DeviceTypes::names),
        marked<Devices, Device>({"Devices", "Device"}, m_devices, &Devices::deviceWithId, &Devices::device,
                                QStringLiteral(" [DID "), deviceTypeName),
        named({"PlantTypes"}, m_plantTypes, &PlantTypes::plantTypeWithId,
              &PlantTypes::plantTypeWithCommonAndScientificName, &PlantType::commonAndScientificName,
              &PlantTypes::commonAndScientificNames),
        marked<Plants, Plant>({"Plants"}, m_plants, &Plants::plantWithId, &Plants::plant, QStringLiteral(" [PLID "),
                              plantTypeLabel),
        named({"Setups", "Setup"}, m_setups, &Setups::setupWithId, &Setups::setupWithName, &Setup::Name,
              &Setups::names),
        named({"DataMappings"}, m_dataMappings, &DataMappings::dataMappingWithId,
              &DataMappings::dataMappingWithIdentifier, &DataMapping::Identifier, &DataMappings::identifiers),
        named({"ParticleDevices"}, m_particleDevices, &ParticleDevices::particleDeviceWithId,
              &ParticleDevices::particleDeviceWithIdentifier, &ParticleDevice::Identifier,
              &ParticleDevices::identifiers),
        named({"Integrations"}, m_integrations, &Integrations::integrationWithId, &Integrations::integrationWithName,
              &Integration::Name, &Integrations::names),
    };
}

// Defined here because destroying the vector of PermissionScopeKind needs the complete struct,
// which the header only declares.
PermissionsModel::~PermissionsModel() = default;

// The names are compared exactly, including case. The returned pointer leads into m_scopeKinds,
// which is filled in the constructor and must not grow while such a pointer is in use.
PermissionScopeKind const *PermissionsModel::scopeKindOf(QString const &typeName) const
{
    for (PermissionScopeKind const &kind : m_scopeKinds)
        if (kind.typeNames.contains(typeName))
            return &kind;
    return nullptr;
}

void PermissionsModel::setPermissions(Permissions *permissions)
{
    // The reset makes views and the proxy drop their old indexes and read the rows again. That is
    // why passing the same list again works after rows were added or removed.
    beginResetModel();
    m_permissions = permissions;
    endResetModel();
}

Permission *PermissionsModel::permissionAt(int row) const
{
    return m_permissions ? m_permissions->permission(row) : nullptr;
}

// Null when the type id is not listed. Such a row shows no text or check boxes, and setData()
// refuses to change it.
PermissionType *PermissionsModel::typeOf(Permission const &permission) const
{
    return m_permissionTypes ? m_permissionTypes->permissionTypeWithId(permission.PermissionTypeId) : nullptr;
}

QModelIndex PermissionsModel::index(int row, int column, QModelIndex const &parent) const
{
    // The index carries only row and column and no pointer to the record, so it means whichever
    // permission stands at that row when it is used.
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QModelIndex PermissionsModel::parent(QModelIndex const &) const
{
    return QModelIndex();
}

int PermissionsModel::rowCount(QModelIndex const &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() || !m_permissions ? 0 : m_permissions->size();
}

int PermissionsModel::columnCount(QModelIndex const &parent) const
{
    return parent.isValid() ? 0 : columnTotal;
}

Qt::ItemFlags PermissionsModel::flags(QModelIndex const &index) const
{
    if (!index.isValid() || !permissionAt(index.row()))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    if (index.column() >= 2)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QString PermissionsModel::scopeText(Permission const &permission, PermissionType const &type) const
{
    // Tested before the kind is looked up, so "All" also appears for types whose objects have no
    // names. A nonzero scope of such a type gives an empty text.
    if (permission.ScopeId == 0)
        return all;
    PermissionScopeKind const *kind = scopeKindOf(type.Name);
    return kind ? kind->label(permission.ScopeId) : QString();
}

QVariant PermissionsModel::data(QModelIndex const &index, int role) const
{
    // An index of the proxy has to be mapped to the source first; its row number would pick a
    // different permission here.
    if (!index.isValid() || index.model() != this)
        return QVariant();
    // Answered before the permission is looked up, so the font does not depend on the row having a
    // known type.
    if (role == Qt::FontRole)
        return smallFont();
    Permission *permission = permissionAt(index.row());
    PermissionType *type = permission ? typeOf(*permission) : nullptr;
    if (!type)
        return QVariant();
    const int column = index.column();
    if (role == Qt::CheckStateRole) {
        bool flag = false;
        switch (column) {
        case 2:
            flag = permission->ReadAccess;
            break;
        case 3:
            flag = permission->WriteAccess;
            break;
        case 4:
            flag = permission->AddAccess;
            break;
        case 5:
            flag = permission->RemoveAccess;
            break;
        default:
            // Type and Scope return no value for this role, because even Qt::Unchecked would make
            // the view draw a check box there.
            return QVariant();
        }
        return flag ? Qt::Checked : Qt::Unchecked;
    }
    // Both roles give the same text, so the delegate can find the current value among the choices
    // by exact comparison.
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (column == 0)
            return type->Name;
        if (column == 1)
            return scopeText(*permission, *type);
    }
    return QVariant();
}

bool PermissionsModel::setData(QModelIndex const &index, QVariant const &value, int role)
{
    Q_UNUSED(role)
    if (!index.isValid() || index.model() != this)
        return false;
    Permission *permission = permissionAt(index.row());
    PermissionType *type = permission ? typeOf(*permission) : nullptr;
    if (!type || index.column() < 0 || index.column() >= columnTotal)
        return false;
    // Qt::Checked (2) is true, Qt::Unchecked (0) false.
    const bool on = value.toBool();
    switch (index.column()) {
    case 0: {
        // m_permissionTypes cannot be null here, since the type of the row was found through it
        // above.
        PermissionType *chosen = m_permissionTypes->permissionTypeWithName(value.toString());
        if (!chosen)
            return false;
        // The same kind again (an editor closed without a choice) keeps the
        // scope: "All" with the rights held would grant every object.
        if (chosen == type)
            return true;
        permission->PermissionTypeId = chosen->Id;
        permission->ScopeId = 0;
        // The scope is now every object of the new kind: the rights held for
        // the old scope would grant them all. The user sets them again.
        permission->ReadAccess = false;
        permission->WriteAccess = false;
        permission->AddAccess = false;
        permission->RemoveAccess = false;
        break;
    }
    case 1: {
        const QString text = value.toString();
        // Compared before any kind is asked, so the scope can be set back to 0 whatever the type
        // is.
        if (text == all) {
            permission->ScopeId = 0;
            break;
        }
        // A kind without objects to name: nothing to store, yet no refusal.
        if (PermissionScopeKind const *kind = scopeKindOf(type->Name)) {
            // Turns the label into an id: with a listed device 17, "Logger [DID 17]" stores 17.
            // Text that names no object leaves the permission as it was, and no signal is sent.
            const int scopeId = kind->find(text);
            if (scopeId == -1)
                return false;
            permission->ScopeId = scopeId;
        }
        break;
    }
    case 2:
        // Write access implies read access, and this case and the next keep it so. Clearing R on a
        // row with R and W clears both; setting W on an empty row sets both. The rights to add and
        // remove are independent.
        permission->ReadAccess = on;
        if (!on)
            permission->WriteAccess = false;
        break;
    case 3:
        permission->WriteAccess = on;
        if (on)
            permission->ReadAccess = true;
        break;
    case 4:
        permission->AddAccess = on;
        break;
    case 5:
        permission->RemoveAccess = on;
        break;
    }
    // An edit can change more than its own cell: a new type also resets the scope and the four
    // flags. The layout signals therefore announce the whole table rather than one index.
    emit layoutAboutToBeChanged();
    emit layoutChanged();
    emit permissionChanged(permission->Id);
    return true;
}

QVariant PermissionsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::FontRole)
        return smallFont();
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < columnTotal)
        return QString::fromLatin1(headers[section]);
    return QVariant();
}

bool PermissionsModel::setHeaderData(int, Qt::Orientation, QVariant const &, int)
{
    return true;
}

QStringList PermissionsModel::comboBoxItems(QModelIndex const &index) const
{
    // Type names keep the order names() returns; only the scope choices are sorted.
    if (index.column() == 0)
        return m_permissionTypes ? m_permissionTypes->names() : QStringList();
    if (index.column() != 1)
        return QStringList();
    Permission *permission = permissionAt(index.row());
    PermissionType *type = permission ? typeOf(*permission) : nullptr;
    if (!type)
        return QStringList();
    PermissionScopeKind const *kind = scopeKindOf(type->Name);
    if (!kind)
        return QStringList();
    QStringList choices = kind->labels();
    // The comparison is by character code, so "Zinnia" comes before "aloe". "All" is added after
    // sorting, which keeps it first whatever the other labels are.
    std::sort(choices.begin(), choices.end(),
              [](QString const &a, QString const &b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
    choices.prepend(all);
    return choices;
}

int PermissionsModel::userIdForRow(int row) const
{
    Permission *permission = permissionAt(row);
    return permission ? permission->UserId : -1;
}

PermissionsModelSortFilterProxy::PermissionsModelSortFilterProxy(QObject *parent) : QSortFilterProxyModel(parent) {}

void PermissionsModelSortFilterProxy::setFilterUserId(int userId)
{
    m_filterUserId = userId;
    // Makes the proxy run filterAcceptsRow() again; without it the rows of the previous user would
    // stay visible.
    invalidateFilter();
}

bool PermissionsModelSortFilterProxy::filterAcceptsRow(int sourceRow, QModelIndex const &sourceParent) const
{
    Q_UNUSED(sourceParent)
    auto *model = qobject_cast<PermissionsModel *>(sourceModel());
    if (!model)
        return false;
    const int userId = model->userIdForRow(sourceRow);
    // -1 stands for a row without a permission, so such a row is rejected even if the filter
    // itself is set to -1.
    return userId != -1 && userId == m_filterUserId;
}
