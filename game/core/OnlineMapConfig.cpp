/*
 * Translates between map ids and variant numbers through one table. init must fill it first, since
 * every lookup on the empty table gives -1.
 */
#include "game/core/OnlineMapConfig.h"

namespace ashvale {

std::map<int, int> OnlineMapConfig::mapMapping_;

void OnlineMapConfig::init()
{
    mapMapping_ = {
        {17700, 1},       {1257685158, 2}, {24665, 3},     {26510, 4},     {31157, 5},     {27438, 6},
        {1695722352, 7},  {428423920, 8},  {1427995379, 9}, {786565608, 10}, {144063090, 11}, {747634847, 12},
        {479302045, 13},  {881283489, 14}, {575209497, 15}, {517717082, 0},  {1823813170, 0}, {378852756, 0},
    };
}

int OnlineMapConfig::getMapVariantId(int mapId)
{
    const auto found = mapMapping_.find(mapId);
    return found == mapMapping_.end() ? -1 : found->second;
}

int OnlineMapConfig::getRealMapId(int variant)
{
    // The map iterates in ascending id order, so for variant 0, which three maps share, this
    // returns 378852756.
    for (const auto& entry : mapMapping_) {
        if (entry.second == variant) {
            return entry.first;
        }
    }
    return -1;
}

int OnlineMapConfig::getMatchVariant(int mapId)
{
    const int variant = getMapVariantId(mapId);
    // Map 24665 has variant 3 and gives 8 + 16 * 3 = 56; the mask limits the result to 1016.
    return variant < 0 ? -1 : 8 + 16 * (variant & 63);
}

int OnlineMapConfig::getOnlyMapOfMatchVariant(int matchVariant)
{
    int found = -1;
    for (const auto& entry : mapMapping_) {
        if (getMatchVariant(entry.first) == matchVariant) {
            if (found >= 0) {
                // A second match makes the answer ambiguous: 8 fits the three maps of variant 0
                // and gives -1, while 56 gives 24665.
                return -1;
            }
            found = entry.first;
        }
    }
    return found;
}

} // namespace ashvale
