/*
 * Describes who may do what: a Permission ties one user to one permission type, optionally
 * narrowed to a single object, and carries four separate rights. PermissionTypes links the name of
 * a type to the id that a permission stores, and Permissions lists the records and declares the
 * access queries, which take the type as text. Both lists describe their XML form in static
 * constants, which the XmlList base can reach because it receives the derived class as a template
 * argument.
 */
#pragma once

#include "xmllist.h"

class Authentication;
class Users;

class Permission : public Xml
{
public:
    Permission() = default;
    explicit Permission(int id) : Id(id) {}

    bool operator==(Permission const &other) const;
    bool operator!=(Permission const &other) const { return !(*this == other); }

    QString stream() override;
    // Also takes the short attribute names of condensed replies, which win.
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;

    int Id = 0;
    int UserId = 0;
    int PermissionTypeId = 0;
    int ScopeId = 0; // 0: every object of the type
    // A new record holds no right although its ScopeId of 0 covers every object: Permission(5) has
    // Id 5, scope 0 and four false flags, so it grants nothing until a flag is set.
    bool ReadAccess = false;
    bool WriteAccess = false;
    bool AddAccess = false;
    bool RemoveAccess = false;
};

class PermissionType : public Xml
{
public:
    PermissionType() = default;
    PermissionType(int id, QString const &name) : Id(id), Name(name) {}

    bool operator==(PermissionType const &other) const { return Id == other.Id && Name == other.Name; }
    bool operator!=(PermissionType const &other) const { return !(*this == other); }

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;

    int Id = 0;
    QString Name;
};

class PermissionTypes : public XmlList<PermissionTypes, PermissionType>
{
public:
    static constexpr const char *listElement = "PermissionTypes";
    static constexpr const char *recordElement = "PermissionType";
    static constexpr XmlListMatch match = XmlListMatch::KeyThenId;
    static constexpr bool flatRecords = true;
    // The key of a type is its name, the same text permissionTypeWithName() passes to withKey().
    static QString keyOf(PermissionType const &record) { return record.Name; }

    PermissionType *addParsed(QXmlStreamAttributes const &attributes);

    using XmlList::add;
    // The using-declaration keeps the base overloads of add() visible, which this one would
    // otherwise hide. The lambda captures its arguments by reference, so it may run only while
    // this call lasts.
    PermissionType *add(int id, QString const &name)
    {
        return addWith(id, name, [&] { return PermissionType(id, name); });
    }

    PermissionType *permissionTypeWithName(QString const &name) { return withKey(name); }
    PermissionType *permissionTypeWithId(int id) { return withId(id); }
    PermissionType *permissionType(int position) { return item(position); }
    QStringList names() const { return keys(); }
    // -1 when no type has the name.
    int idForName(QString const &name) const;

    bool operator==(PermissionTypes const &other) const { return sameByKey(other); }
    bool operator!=(PermissionTypes const &other) const { return !sameByKey(other); }
};

// Every permission of the organisation. The access queries answer for the
// logged-in user: the listed user whose Username is the authentication
// record's username; none listed means no right at all.
class Permissions : public XmlList<Permissions, Permission, XmlNoKey>
{
public:
    static constexpr const char *listElement = "Permissions";
    static constexpr const char *recordElement = "Permission";
    static constexpr XmlListMatch match = XmlListMatch::IdOnly;
    static constexpr bool flatRecords = true;

    // The three objects are not owned and must outlive the list.
    Permissions(Authentication *authentication, Users *users, PermissionTypes *permissionTypes);
    // A copy points to the same three objects instead of cloning them, so they must outlive the
    // copy too.
    Permissions(Permissions const &other) = default;
    Permissions &operator=(Permissions const &other);
    void copy(Permissions const &other);

    Permission *addParsed(QXmlStreamAttributes const &attributes);

    using XmlList::add;
    Permission *add(int id)
    {
        return addWith(id, XmlNoKey(), [&] { return Permission(id); });
    }

    int index(int id) const { return indexOfId(id); }
    Permission *permissionWithId(int id) { return withId(id); }
    // Takes a position in the list, whereas permissionWithId() takes an id. PermissionsModel edits
    // through the returned pointer, so its changes land in the listed record.
    Permission *permission(int position) { return item(position); }

    bool operator==(Permissions const &other) const { return sameById(other); }
    bool operator!=(Permissions const &other) const { return !sameById(other); }

    bool hasReadAccess(QString const &type) const;
    bool hasReadAccessForAll(QString const &type) const;
    bool hasReadAccessForId(QString const &type, int id) const;
    bool hasWriteAccess(QString const &type) const;
    bool hasWriteAccessForAll(QString const &type) const;
    bool hasWriteAccessForId(QString const &type, int id) const;
    bool hasAddAccessForAll(QString const &type) const;
    bool hasAddAccessForId(QString const &type, int id) const;
    bool hasRemoveAccessForAll(QString const &type) const;
    bool hasRemoveAccessForId(QString const &type, int id) const;

    Authentication *authentication = nullptr;
    Users *users = nullptr;
    PermissionTypes *permissionTypes = nullptr;

private:
    enum class Scope { Any, All, Id };
    // The access argument is a pointer to one of the bool members, such as &Permission::AddAccess,
    // so a single function can test whichever of the four flags a query is about.
    bool granted(QString const &type, bool Permission::*access, Scope scope, int id) const;
};
