#pragma once

#include "integration30mhzpull.h"
#include "integration30mhzpush.h"
#include "integrationdeltalinkpull.h"
#include "integrationletsgrowpull.h"
#include "integrationletsgrowpush.h"
#include "integrationquorvane2push.h"
#include "integrationquorvanepull.h"
#include "integrationquorvanepush.h"

#include <type_traits>
#include <vector>

template<class... Kinds>
struct IntegrationKindList
{
    // Calls visit with a null pointer of each kind in turn until one returns
    // true; true when one did.
    template<class Visit>
    static bool any(Visit &&visit)
    {
        return (visit(static_cast<Kinds *>(nullptr)) || ...);
    }
};

// The integration kinds in Type order. Every place that handles each kind
// (the list's constructors, the store's element tables, the account page)
// takes the kinds from here.
using IntegrationKinds = IntegrationKindList<IntegrationQuorvanePush, IntegrationQuorvanePull, IntegrationLetsGrowPush,
                                             IntegrationLetsGrowPull, IntegrationDeltaLINKPull, Integration30MHzPush,
                                             Integration30MHzPull, IntegrationQuorvane2Push>;

// Calls visit with the integration as the object of its kind class; false
// when it is of no listed kind.
template<class Visit>
bool visitIntegrationKind(Integration *integration, Visit &&visit)
{
    return IntegrationKinds::any([&](auto *tag) {
        auto *kind = dynamic_cast<std::remove_pointer_t<decltype(tag)> *>(integration);
        if (kind)
            visit(*kind);
        return kind != nullptr;
    });
}

// The integration kinds by Type: the name the pages show, the kind's own
// element and the constructor the list uses for an element of that Type.
struct IntegrationKindInfo
{
    int type;
    const char *typeName;
    const char *element;
    Integration *(*create)();
};

// In Type order 0 to 7.
std::vector<IntegrationKindInfo> const &integrationKindInfos();
// Null for a Type that names no kind.
IntegrationKindInfo const *integrationKindInfo(int type);
