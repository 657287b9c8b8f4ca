#pragma once

#include <QAbstractItemModel>
#include <QSortFilterProxyModel>
#include <QStringList>

#include <vector>

class DataMappings;
class DeviceCategories;
class DeviceTypes;
class Devices;
class Integrations;
class ParticleDevices;
class Permission;
class PermissionType;
class PermissionTypes;
class Permissions;
class PlantTypes;
class Plants;
class Setups;
struct PermissionScopeKind;

// Every user's permissions as a six-column table: type, scope, and the four
// access flags. Type and scope ids show as names looked up in the lists,
// which the model only reads and never owns. Each edit changes the listed
// permission in place and reports it with permissionChanged().
class PermissionsModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    PermissionsModel(Permissions *permissions, PermissionTypes *permissionTypes, DeviceCategories *deviceCategories,
                     DeviceTypes *deviceTypes, Devices *devices, PlantTypes *plantTypes, Plants *plants,
                     Setups *setups, ParticleDevices *particleDevices, DataMappings *dataMappings,
                     Integrations *integrations, QObject *parent = nullptr);
    ~PermissionsModel() override;

    // For a replaced list and after rows were added or removed.
    void setPermissions(Permissions *permissions);

    QModelIndex index(int row, int column, QModelIndex const &parent = QModelIndex()) const override;
    QModelIndex parent(QModelIndex const &index) const override;
    int rowCount(QModelIndex const &parent = QModelIndex()) const override;
    int columnCount(QModelIndex const &parent = QModelIndex()) const override;
    QVariant data(QModelIndex const &index, int role = Qt::DisplayRole) const override;
    bool setData(QModelIndex const &index, QVariant const &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, QVariant const &value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(QModelIndex const &index) const override;

    // The editor's choices: type names, or "All" and the objects of the
    // row's type, sorted.
    QStringList comboBoxItems(QModelIndex const &index) const;
    // -1 when the row holds no permission.
    int userIdForRow(int row) const;
    // "All", or the name of the object the permission is limited to.
    QString scopeText(Permission const &permission, PermissionType const &type) const;

signals:
    void permissionChanged(int id);

private:
    Permission *permissionAt(int row) const;
    PermissionType *typeOf(Permission const &permission) const;
    // Null for a type whose objects are not named.
    PermissionScopeKind const *scopeKindOf(QString const &typeName) const;

    Permissions *m_permissions;
    PermissionTypes *m_permissionTypes;
    DeviceCategories *m_deviceCategories;
    DeviceTypes *m_deviceTypes;
    Devices *m_devices;
    PlantTypes *m_plantTypes;
    Plants *m_plants;
    Setups *m_setups;
    ParticleDevices *m_particleDevices;
    DataMappings *m_dataMappings;
    Integrations *m_integrations;
    // Built over the lists above.
    std::vector<PermissionScopeKind> m_scopeKinds;
};

// Lets through the permissions of one user.
class PermissionsModelSortFilterProxy : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit PermissionsModelSortFilterProxy(QObject *parent = nullptr);

    void setFilterUserId(int userId);
    int filterUserId() const { return m_filterUserId; }

protected:
    bool filterAcceptsRow(int sourceRow, QModelIndex const &sourceParent) const override;

private:
    int m_filterUserId = 0;
};
