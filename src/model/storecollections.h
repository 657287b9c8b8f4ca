#pragma once

#include <cstddef>

class Channels;
class DeviceCategories;
class DeviceTransformations;
class DeviceTransformationTypes;
class DeviceTypes;
class Devices;
class Permissions;
class SetupDevices;
class Setups;

// The collections of the configuration store that tables read to show names
// for the ids they hold. Built from the store itself (`table.settingsDialog
// = this` in the store, or a test's stand-in with members of the same
// names): the conversion takes the addresses of the store's members where
// the store's class is complete, so the tables need not know the store.
// Nothing here is owned; the store outlives the tables that read it.
class StoreCollections
{
public:
    StoreCollections() = default;
    StoreCollections(std::nullptr_t) {}
    template<class Store>
    StoreCollections(Store *store)
    {
        if (!store)
            return;
        permissions = &store->permissions;
        deviceCategories = &store->deviceCategories;
        deviceTypes = &store->deviceTypes;
        channels = &store->channels;
        devices = &store->devices;
        setups = &store->setups;
        setupDevices = &store->setupDevices;
        deviceTransformations = &store->deviceTransformations;
        deviceTransformationTypes = &store->deviceTransformationTypes;
        m_store = store;
    }

    explicit operator bool() const { return m_store != nullptr; }
    bool operator==(std::nullptr_t) const { return m_store == nullptr; }
    bool operator!=(std::nullptr_t) const { return m_store != nullptr; }
    // The store the collections belong to, for comparison only.
    void const *store() const { return m_store; }

    Permissions *permissions = nullptr;
    DeviceCategories *deviceCategories = nullptr;
    DeviceTypes *deviceTypes = nullptr;
    Channels *channels = nullptr;
    Devices *devices = nullptr;
    Setups *setups = nullptr;
    SetupDevices *setupDevices = nullptr;
    DeviceTransformations *deviceTransformations = nullptr;
    DeviceTransformationTypes *deviceTransformationTypes = nullptr;

private:
    void const *m_store = nullptr;
};
