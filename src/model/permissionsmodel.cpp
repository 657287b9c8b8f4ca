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

namespace {

const char *const headers[] = {"Type", "Scope", "R", "W", "+", "-"};
constexpr int columnTotal = 6;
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
    const int start = text.lastIndexOf(marker);
    const int end = text.lastIndexOf(QLatin1Char(']'));
    if (start < 0 || end < start + marker.size())
        return 0;
    return text.mid(start + marker.size(), end - start - marker.size()).toInt();
}

const QString deviceMarker = QStringLiteral(" [DID ");
const QString plantMarker = QStringLiteral(" [PLID ");

bool isDevices(QString const &type)
{
    return type == QLatin1String("Devices") || type == QLatin1String("Device");
}

bool isSetups(QString const &type)
{
    return type == QLatin1String("Setups") || type == QLatin1String("Setup");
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
}

void PermissionsModel::setPermissions(Permissions *permissions)
{
    beginResetModel();
    m_permissions = permissions;
    endResetModel();
}

Permission *PermissionsModel::permissionAt(int row) const
{
    return m_permissions ? m_permissions->permission(row) : nullptr;
}

PermissionType *PermissionsModel::typeOf(Permission const &permission) const
{
    return m_permissionTypes ? m_permissionTypes->permissionTypeWithId(permission.PermissionTypeId) : nullptr;
}

QModelIndex PermissionsModel::index(int row, int column, QModelIndex const &parent) const
{
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QModelIndex PermissionsModel::parent(QModelIndex const &) const
{
    return QModelIndex();
}

int PermissionsModel::rowCount(QModelIndex const &parent) const
{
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
    if (permission.ScopeId == 0)
        return all;
    const QString &name = type.Name;
    const int id = permission.ScopeId;
    if (name == QLatin1String("DeviceCategories")) {
        DeviceCategory *category = m_deviceCategories ? m_deviceCategories->deviceCategoryWithId(id) : nullptr;
        return category ? category->Name : QString();
    }
    if (name == QLatin1String("DeviceTypes")) {
        DeviceType *deviceType = m_deviceTypes ? m_deviceTypes->deviceTypeWithId(id) : nullptr;
        return deviceType ? deviceType->Name : QString();
    }
    if (isDevices(name)) {
        Device *device = m_devices ? m_devices->deviceWithId(id) : nullptr;
        DeviceType *deviceType = device && m_deviceTypes ? m_deviceTypes->deviceTypeWithId(device->DeviceTypeId)
                                                         : nullptr;
        return deviceType ? deviceType->Name + deviceMarker + QString::number(device->Id) + QLatin1Char(']')
                          : QString();
    }
    if (name == QLatin1String("PlantTypes")) {
        PlantType *plantType = m_plantTypes ? m_plantTypes->plantTypeWithId(id) : nullptr;
        return plantType ? plantType->commonAndScientificName() : QString();
    }
    if (name == QLatin1String("Plants")) {
        Plant *plant = m_plants ? m_plants->plantWithId(id) : nullptr;
        PlantType *plantType = plant && m_plantTypes ? m_plantTypes->plantTypeWithId(plant->PlantTypeId) : nullptr;
        return plantType ? plantType->commonAndScientificName() + plantMarker + QString::number(plant->Id)
                + QLatin1Char(']')
                         : QString();
    }
    if (isSetups(name)) {
        Setup *setup = m_setups ? m_setups->setupWithId(id) : nullptr;
        return setup ? setup->Name : QString();
    }
    if (name == QLatin1String("DataMappings")) {
        DataMapping *mapping = m_dataMappings ? m_dataMappings->dataMappingWithId(id) : nullptr;
        return mapping ? mapping->Identifier : QString();
    }
    if (name == QLatin1String("ParticleDevices")) {
        ParticleDevice *device = m_particleDevices ? m_particleDevices->particleDeviceWithId(id) : nullptr;
        return device ? device->Identifier : QString();
    }
    if (name == QLatin1String("Integrations")) {
        Integration *integration = m_integrations ? m_integrations->integrationWithId(id) : nullptr;
        return integration ? integration->Name : QString();
    }
    return QString();
}

QVariant PermissionsModel::data(QModelIndex const &index, int role) const
{
    if (!index.isValid() || index.model() != this)
        return QVariant();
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
            return QVariant();
        }
        return flag ? Qt::Checked : Qt::Unchecked;
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (column == 0)
            return type->Name;
        if (column == 1)
            return scopeText(*permission, *type);
    }
    return QVariant();
}

bool PermissionsModel::scopeIdFor(QString const &typeName, QString const &text, int *scopeId) const
{
    int id = -1;
    if (typeName == QLatin1String("DeviceCategories")) {
        if (DeviceCategory *found = m_deviceCategories ? m_deviceCategories->deviceCategoryWithName(text) : nullptr)
            id = found->Id;
    } else if (typeName == QLatin1String("DeviceTypes")) {
        if (DeviceType *found = m_deviceTypes ? m_deviceTypes->deviceTypeWithName(text) : nullptr)
            id = found->Id;
    } else if (isDevices(typeName)) {
        if (Device *found = m_devices ? m_devices->deviceWithId(idBetween(text, QStringLiteral("[DID "))) : nullptr)
            id = found->Id;
    } else if (typeName == QLatin1String("PlantTypes")) {
        if (PlantType *found = m_plantTypes ? m_plantTypes->plantTypeWithCommonAndScientificName(text) : nullptr)
            id = found->Id;
    } else if (typeName == QLatin1String("Plants")) {
        if (Plant *found = m_plants ? m_plants->plantWithId(idBetween(text, QStringLiteral("[PLID "))) : nullptr)
            id = found->Id;
    } else if (isSetups(typeName)) {
        if (Setup *found = m_setups ? m_setups->setupWithName(text) : nullptr)
            id = found->Id;
    } else if (typeName == QLatin1String("DataMappings")) {
        if (DataMapping *found = m_dataMappings ? m_dataMappings->dataMappingWithIdentifier(text) : nullptr)
            id = found->Id;
    } else if (typeName == QLatin1String("ParticleDevices")) {
        if (ParticleDevice *found = m_particleDevices ? m_particleDevices->particleDeviceWithIdentifier(text)
                                                      : nullptr)
            id = found->Id;
    } else if (typeName == QLatin1String("Integrations")) {
        if (Integration *found = m_integrations ? m_integrations->integrationWithName(text) : nullptr)
            id = found->Id;
    } else {
        // A kind without objects to name: nothing to store, yet no refusal.
        return true;
    }
    if (id == -1)
        return false;
    *scopeId = id;
    return true;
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
        if (text == all) {
            permission->ScopeId = 0;
            break;
        }
        int scopeId = permission->ScopeId;
        if (!scopeIdFor(type->Name, text, &scopeId))
            return false;
        permission->ScopeId = scopeId;
        break;
    }
    case 2:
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
    if (index.column() == 0)
        return m_permissionTypes ? m_permissionTypes->names() : QStringList();
    if (index.column() != 1)
        return QStringList();
    Permission *permission = permissionAt(index.row());
    PermissionType *type = permission ? typeOf(*permission) : nullptr;
    if (!type)
        return QStringList();
    const QString &name = type->Name;
    QStringList choices;
    if (name == QLatin1String("DeviceCategories")) {
        if (m_deviceCategories)
            choices = m_deviceCategories->names();
    } else if (name == QLatin1String("DeviceTypes")) {
        if (m_deviceTypes)
            choices = m_deviceTypes->names();
    } else if (isDevices(name)) {
        for (int i = 0; m_devices && i < m_devices->size(); ++i) {
            Device *device = m_devices->device(i);
            if (DeviceType *deviceType = m_deviceTypes ? m_deviceTypes->deviceTypeWithId(device->DeviceTypeId) : nullptr)
                choices.append(deviceType->Name + deviceMarker + QString::number(device->Id) + QLatin1Char(']'));
        }
    } else if (name == QLatin1String("PlantTypes")) {
        if (m_plantTypes)
            choices = m_plantTypes->commonAndScientificNames();
    } else if (name == QLatin1String("Plants")) {
        for (int i = 0; m_plants && i < m_plants->size(); ++i) {
            Plant *plant = m_plants->plant(i);
            if (PlantType *plantType = m_plantTypes ? m_plantTypes->plantTypeWithId(plant->PlantTypeId) : nullptr)
                choices.append(plantType->commonAndScientificName() + plantMarker + QString::number(plant->Id)
                               + QLatin1Char(']'));
        }
    } else if (isSetups(name)) {
        if (m_setups)
            choices = m_setups->names();
    } else if (name == QLatin1String("DataMappings")) {
        if (m_dataMappings)
            choices = m_dataMappings->identifiers();
    } else if (name == QLatin1String("ParticleDevices")) {
        if (m_particleDevices)
            choices = m_particleDevices->identifiers();
    } else if (name == QLatin1String("Integrations")) {
        if (m_integrations)
            choices = m_integrations->names();
    } else {
        return QStringList();
    }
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
    invalidateFilter();
}

bool PermissionsModelSortFilterProxy::filterAcceptsRow(int sourceRow, QModelIndex const &sourceParent) const
{
    Q_UNUSED(sourceParent)
    auto *model = qobject_cast<PermissionsModel *>(sourceModel());
    if (!model)
        return false;
    const int userId = model->userIdForRow(sourceRow);
    return userId != -1 && userId == m_filterUserId;
}
