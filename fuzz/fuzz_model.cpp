// Every list of the organisation's configuration, and the log-in reply, fed
// the same bytes: each list picks out its own elements wherever they are.

#include "listexercise.h"

#include "authentication.h"
#include "channel.h"
#include "clientconfig.h"
#include "configuration.h"
#include "device.h"
#include "devicecategory.h"
#include "devicetype.h"
#include "particledevice.h"
#include "permission.h"
#include "plant.h"
#include "user.h"

namespace {

// The values are fixed, so a given input meets the same configuration on each run.
ClientConfig config()
{
    ClientConfig c;
    c.applicationKey = QStringLiteral("fuzz-key");
    c.cipherPassphrase = QStringLiteral("MDVwSqX3Smd4QFVyR4UkKvOzCfO5EHW1BKtgQvIoDXV=");
    c.cipherSalt = QByteArray("saltsalt");
    return c;
}

// The answers are dropped: the calls are there to run the lookups over whatever the input left in
// the lists. The added "Devices" means at least one type is asked about even when the input named
// none.
void accessQueries(Permissions const &permissions, PermissionTypes &types)
{
    QStringList names = types.names();
    names.append(QStringLiteral("Devices"));
    for (QString const &type : qAsConst(names)) {
        (void)permissions.hasReadAccess(type);
        (void)permissions.hasReadAccessForAll(type);
        (void)permissions.hasWriteAccess(type);
        (void)permissions.hasAddAccessForAll(type);
        (void)permissions.hasRemoveAccessForAll(type);
        // The ids come from the permissions just read, so the queries by id use values that the
        // input itself supplied.
        for (int id : permissions.ids()) {
            (void)permissions.hasReadAccessForId(type, id);
            (void)permissions.hasWriteAccessForId(type, id);
            (void)permissions.hasAddAccessForId(type, id);
            (void)permissions.hasRemoveAccessForId(type, id);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzQuietMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Each list below lives in its own block and is destroyed before the next one is built from
    // the same bytes.
    const QByteArray bytes = fuzzBytes(data, size);

    { Channels l; fuzzList(l, bytes); }
    { ChannelDataTypes l; fuzzList(l, bytes); }
    { CombinedDeviceChannels l; fuzzList(l, bytes); }
    { Configurations l; fuzzList(l, bytes); }
    { Devices l; fuzzList(l, bytes); }
    { DeviceCategories l; fuzzList(l, bytes); }
    { DeviceTypes l; fuzzList(l, bytes); }
    { ParticleDevices l; fuzzList(l, bytes); }
    { Plants l; fuzzList(l, bytes); }
    { PlantTypes l; fuzzList(l, bytes); }

    // The log-in reply names the user whose rights the permissions answer.
    Authentication authentication(config());
    fuzzParse(authentication, bytes);
    (void)authentication.stream();
    // The first name in the log-in reply is used. If that leaves the username empty, the first
    // entry of the user list stands in further down, provided there is one.
    if (!authentication.usernames.isEmpty())
        authentication.username = authentication.usernames.first();
    Users users;
    fuzzList(users, bytes);
    if (authentication.username.isEmpty() && users.size() > 0)
        authentication.username = users.item(0)->Username;
    PermissionTypes types;
    fuzzList(types, bytes);
    // The permissions are given the addresses of the three objects above, so they are declared
    // last and destroyed first. The username is settled and both lists are filled before the
    // queries run.
    Permissions permissions(&authentication, &users, &types);
    fuzzList(permissions, bytes);
    accessQueries(permissions, types);
    return 0;
}
