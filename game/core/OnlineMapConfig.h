#ifndef ASHVALE_CORE_ONLINEMAPCONFIG_H
#define ASHVALE_CORE_ONLINEMAPCONFIG_H

#include <map>

namespace ashvale {

// Maps the level ids of the online maps to the small variant numbers an online match carries.
class OnlineMapConfig {
public:
    static void init();
    // -1 when the map id has no variant.
    static int getMapVariantId(int mapId);
    // The smallest map id with the variant; -1 when none.
    static int getRealMapId(int variant);
    // The variant number a match of the map carries in the match folder; -1 when the map has none.
    static int getMatchVariant(int mapId);
    // The map of a match's variant number when it is the only map with that variant; -1 when none
    // or several maps share it.
    static int getOnlyMapOfMatchVariant(int matchVariant);

private:
    static std::map<int, int> mapMapping_;
};

} // namespace ashvale

#endif
