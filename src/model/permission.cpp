/*
 * Stores access rights and answers whether the logged-in user holds one. Each has...Access method
 * picks a flag and a scope and leaves the decision to Permissions::granted. That method finds the
 * user through authentication and users, turns the type name into an id through permissionTypes,
 * and then searches the entries. The three context pointers must therefore be set before a
 * question can be answered with yes.
 */
#include "permission.h"

#include "authentication.h"
#include "user.h"

bool Permission::operator==(Permission const &other) const
{
    return Id == other.Id && UserId == other.UserId && PermissionTypeId == other.PermissionTypeId
        && ScopeId == other.ScopeId && ReadAccess == other.ReadAccess && WriteAccess == other.WriteAccess
        && AddAccess == other.AddAccess && RemoveAccess == other.RemoveAccess;
}

QString Permission::stream()
{
    return XmlLine("Permission")
        .add("Id", Id)
        .add("UserId", UserId)
        .add("PermissionTypeId", PermissionTypeId)
        .add("ScopeId", ScopeId)
        .add("ReadAccess", ReadAccess)
        .add("WriteAccess", WriteAccess)
        .add("AddAccess", AddAccess)
        .add("RemoveAccess", RemoveAccess)
        .close();
}

bool Permission::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name != QLatin1String("Permission"))
        return true;
    XmlValue::read(attributes, "Id", Id);
    XmlValue::read(attributes, "UserId", UserId);
    XmlValue::read(attributes, "PermissionTypeId", PermissionTypeId);
    XmlValue::read(attributes, "ScopeId", ScopeId);
    XmlValue::read(attributes, "ReadAccess", ReadAccess);
    XmlValue::read(attributes, "WriteAccess", WriteAccess);
    XmlValue::read(attributes, "AddAccess", AddAccess);
    XmlValue::read(attributes, "RemoveAccess", RemoveAccess);
    // The same fields are also accepted under short names. Note that RA is RemoveAccess, while
    // ReadAccess is RDA.
    XmlValue::read(attributes, "ID", Id);
    XmlValue::read(attributes, "UID", UserId);
    XmlValue::read(attributes, "PTID", PermissionTypeId);
    XmlValue::read(attributes, "SID", ScopeId);
    XmlValue::read(attributes, "RDA", ReadAccess);
    XmlValue::read(attributes, "WA", WriteAccess);
    XmlValue::read(attributes, "AA", AddAccess);
    XmlValue::read(attributes, "RA", RemoveAccess);
    return true;
}

QString PermissionType::stream()
{
    return XmlLine("PermissionType").add("Id", Id).add("Name", Name).close();
}

bool PermissionType::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name != QLatin1String("PermissionType"))
        return true;
    XmlValue::read(attributes, "Id", Id);
    XmlValue::read(attributes, "Name", Name);
    return true;
}

PermissionType *PermissionTypes::addParsed(QXmlStreamAttributes const &attributes)
{
    return add(XmlValue::toInt(attributes.value(QLatin1String("Id"))),
               XmlValue::toText(attributes.value(QLatin1String("Name"))));
}

// Returns -1 for a name that is not listed.
int PermissionTypes::idForName(QString const &name) const
{
    const int i = index(name);
    return i >= 0 ? items.at(i).Id : -1;
}

Permissions::Permissions(Authentication *authentication_, Users *users_, PermissionTypes *permissionTypes_)
    : authentication(authentication_), users(users_), permissionTypes(permissionTypes_)
{
}

// The context goes along with the rows, so the copy asks the same authentication, users and types.
// The pointers are shared; the objects behind them are not duplicated and must outlive both lists.
Permissions &Permissions::operator=(Permissions const &other)
{
    if (this != &other) {
        XmlList::operator=(other);
        authentication = other.authentication;
        users = other.users;
        permissionTypes = other.permissionTypes;
    }
    return *this;
}

// Carries the context over as operator= does. A context pointer added to the class has to be added
// in both places.
void Permissions::copy(Permissions const &other)
{
    if (this == &other)
        return;
    XmlList::copy(other);
    authentication = other.authentication;
    users = other.users;
    permissionTypes = other.permissionTypes;
}

Permission *Permissions::addParsed(QXmlStreamAttributes const &attributes)
{
    return add(XmlValue::toInt(attributes.value(QLatin1String("Id"))));
}

// One matching entry is enough for a yes. Entries only ever grant: one with the flag off is passed
// over and cannot cancel another that grants it.
bool Permissions::granted(QString const &type, bool Permission::*access, Scope scope, int id) const
{
    // Without the full context, or without a logged-in user, the answer is no.
    if (!authentication || !users || !permissionTypes)
        return false;
    const User *user = users->loggedIn(authentication->username);
    if (!user)
        return false;
    const int typeId = permissionTypes->idForName(type);
    for (Permission const &p : items) {
        // access is a pointer to member, so one loop serves all four flags; p.*access reads the
        // flag the caller chose.
        if (p.UserId != user->Id || p.PermissionTypeId != typeId || !(p.*access))
            continue;
        // A ScopeId of 0 covers every id. An entry with ScopeId 7 satisfies Any, and Id when id is
        // 7, but neither Id with 8 nor All; an entry with ScopeId 0 satisfies all three.
        if (scope == Scope::Any || p.ScopeId == 0 || (scope == Scope::Id && p.ScopeId == id))
            return true;
    }
    return false;
}

// A yes means that at least one entry grants reading, perhaps for a single id. Use
// hasReadAccessForId to decide about a particular one.
bool Permissions::hasReadAccess(QString const &type) const
{
    return granted(type, &Permission::ReadAccess, Scope::Any, 0);
}

// Needs an entry with ScopeId 0. Separate entries for individual ids do not add up to it, however
// many there are.
bool Permissions::hasReadAccessForAll(QString const &type) const
{
    return granted(type, &Permission::ReadAccess, Scope::All, 0);
}

bool Permissions::hasReadAccessForId(QString const &type, int id) const
{
    return granted(type, &Permission::ReadAccess, Scope::Id, id);
}

// As with reading, a yes may rest on an entry for one id only.
bool Permissions::hasWriteAccess(QString const &type) const
{
    return granted(type, &Permission::WriteAccess, Scope::Any, 0);
}

bool Permissions::hasWriteAccessForAll(QString const &type) const
{
    return granted(type, &Permission::WriteAccess, Scope::All, 0);
}

bool Permissions::hasWriteAccessForId(QString const &type, int id) const
{
    return granted(type, &Permission::WriteAccess, Scope::Id, id);
}

bool Permissions::hasAddAccessForAll(QString const &type) const
{
    return granted(type, &Permission::AddAccess, Scope::All, 0);
}

// Also true when the user may add for all ids, since an entry with ScopeId 0 matches any id.
bool Permissions::hasAddAccessForId(QString const &type, int id) const
{
    return granted(type, &Permission::AddAccess, Scope::Id, id);
}

bool Permissions::hasRemoveAccessForAll(QString const &type) const
{
    return granted(type, &Permission::RemoveAccess, Scope::All, 0);
}

bool Permissions::hasRemoveAccessForId(QString const &type, int id) const
{
    return granted(type, &Permission::RemoveAccess, Scope::Id, id);
}
