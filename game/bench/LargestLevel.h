#ifndef ASHVALE_BENCH_LARGESTLEVEL_H
#define ASHVALE_BENCH_LARGESTLEVEL_H

#include <utility>

#include "game/model/LevelData.h"

namespace ashvale {
namespace bench {

// The loaded level with sides that has the most tiles, then the most units; null when none.
inline LevelData* largestLevel()
{
    LevelData* largest = nullptr;
    auto size = [](const LevelData* level) {
        return std::make_pair(level->getMapWidth() * level->getMapHeight(), level->getUnitData().size());
    };
    for (LevelData* level : LevelData::levelData) {
        if (!level->getPlayerData().empty() && (largest == nullptr || size(level) > size(largest))) {
            largest = level;
        }
    }
    return largest;
}

} // namespace bench
} // namespace ashvale

#endif
