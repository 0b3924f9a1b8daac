#ifndef ASHVALE_TOOLS_LEVELCHECKER_H
#define ASHVALE_TOOLS_LEVELCHECKER_H

#include "game/model/UnitData.h"
#include "tools/leveldata/LevelSource.h"
#include "tools/leveldata/TileSource.h"

#include <string>
#include <vector>

namespace ashvale {
namespace tools {

// Refuses levels that cannot be won: a side without units, units standing where they cannot,
// enemies that land units cannot reach, or sides far apart in strength.
class LevelChecker {
public:
    // Least share of the enemy's strength the first side (the person in a campaign) starts with, in
    // units alone; multiplayer sides stay within the band either way.
    static constexpr float MIN_CAMPAIGN_STRENGTH = 0.75f;
    static constexpr float MIN_MULTIPLAYER_STRENGTH = 0.8f;

    LevelChecker(const std::vector<TileSource>& tiles, const std::vector<UnitData>& units);

    bool check(const LevelSource& level, bool multiplayer, std::string& problem) const;
    // Strength of a player: the price of its units that move or shoot.
    int strength(const LevelSource& level, int player) const;
    // Fewest land steps between units of the two players; -1 when they cannot meet.
    int meetingDistance(const LevelSource& level, int player, int enemy) const;

private:
    bool isPassable(const LevelSource& level, int x, int y) const;

    const std::vector<TileSource>& tiles;
    const std::vector<UnitData>& units;
};

} // namespace tools
} // namespace ashvale

#endif
