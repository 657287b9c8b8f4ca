#include "integrationkinds.h"

#include "integration30mhzpull.h"
#include "integration30mhzpush.h"
#include "integrationdeltalinkpull.h"
#include "integrationletsgrowpull.h"
#include "integrationletsgrowpush.h"
#include "integrationquorvane2push.h"
#include "integrationquorvanepull.h"
#include "integrationquorvanepush.h"

namespace {

template<class Kind>
IntegrationKindInfo kindInfo(const char *typeName)
{
    return {Kind::kindType, typeName, Kind::element, []() -> Integration * { return new Kind; }};
}

} // namespace

std::vector<IntegrationKindInfo> const &integrationKindInfos()
{
    static const std::vector<IntegrationKindInfo> kinds{
        kindInfo<IntegrationQuorvanePush>("Push to Quorvane"),
        kindInfo<IntegrationQuorvanePull>("Pull from Quorvane"),
        kindInfo<IntegrationLetsGrowPush>("Push to LetsGrow"),
        kindInfo<IntegrationLetsGrowPull>("Pull from LetsGrow"),
        kindInfo<IntegrationDeltaLINKPull>("Pull from DeltaLINK"),
        kindInfo<Integration30MHzPush>("Push to 30MHz"),
        kindInfo<Integration30MHzPull>("Pull from 30MHz"),
        kindInfo<IntegrationQuorvane2Push>("Push to Quorvane v2"),
    };
    return kinds;
}

IntegrationKindInfo const *integrationKindInfo(int type)
{
    auto const &kinds = integrationKindInfos();
    if (type < 0 || type >= int(kinds.size()))
        return nullptr;
    Q_ASSERT(kinds[std::size_t(type)].type == type);
    return &kinds[std::size_t(type)];
}
