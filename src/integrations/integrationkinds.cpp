/*
 * Builds the table of kinds once, on first use, from IntegrationKinds and looks entries up with
 * Type as the index, so a kind's number must equal its position in that list.
 */
#include "integrationkinds.h"

std::vector<IntegrationKindInfo> const &integrationKindInfos()
{
    static const std::vector<IntegrationKindInfo> kinds = [] {
        std::vector<IntegrationKindInfo> list;
        IntegrationKinds::any([&list](auto *tag) {
            using Kind = std::remove_pointer_t<decltype(tag)>;
            list.push_back({Kind::kindType, Kind::kindName, Kind::element, []() -> Integration * { return new Kind; }});
            // False keeps any() going to the next kind; true would end the table here.
            return false;
        });
        return list;
    }();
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
