#ifndef ASHVALE_TOOLS_LEVELREVIEW_H
#define ASHVALE_TOOLS_LEVELREVIEW_H

#include "game/model/UnitData.h"
#include "tools/leveldata/LevelSource.h"
#include "tools/leveldata/TileSource.h"

#include <string>
#include <vector>

namespace ashvale {
namespace tools {

// A "name = number" of a mission script.
struct ScriptAssignment {
    std::string name;
    int value = 0;
    int line = 0;
};

// A tile a mission script names: a "nameX = 3, nameY = 4" pair of its layout table, or an
// "x = 3, y = 4" pair of a wave.
struct ScriptPosition {
    std::string name;
    int x = 0;
    int y = 0;
    int line = 0;
};

// Reviews the shipped levels as a set, beyond what the loader checks level by level: that each has
// a map of its own, that everything placed stands where it may, and that every side can reach the
// other's headquarters. Each check answers its problems, one line each; none means it passed.
class LevelReview {
public:
    // Two maps of one size must differ in at least this share of their tiles.
    static constexpr float LEAST_TILE_DIFFERENCE = 1.0f / 3.0f;

    LevelReview(const std::vector<TileSource>& tiles, const std::vector<UnitData>& units);

    std::vector<std::string> drawnMaps(const std::vector<const LevelSource*>& levels) const;
    // No two levels with the same starts and headquarters; equal sizes far enough apart.
    std::vector<std::string> distinctMaps(const std::vector<const LevelSource*>& levels) const;
    // Starts, units, objectives and the script's positions on the map and on tiles their kind may
    // enter; a "width" or "height" the script gives is the level's own.
    std::vector<std::string> positions(const LevelSource& level, const std::string& scriptText) const;
    // Every start reaches each headquarters of the other sides (or, where a side has none, its
    // units) over land. The loader already asks this of the units; bought units appear at the start.
    std::vector<std::string> reach(const LevelSource& level) const;
    // A two-side map is the same for both sides turned half round: its ground, starts, objectives
    // and neutral units, and each side's unit stands where the other side has its counterpart (a
    // type of the same values under the other faction's name). One side may field one squad of
    // infantry more, the rule that evens out the order of moves.
    std::vector<std::string> halfTurn(const LevelSource& level) const;
    // Two unit types that play alike: every value that counts in a match is the same.
    bool playAlike(int firstType, int secondType) const;

    static std::vector<ScriptAssignment> scriptAssignments(const std::string& scriptText);
    static std::vector<ScriptPosition> scriptPositions(const std::string& scriptText);
    bool isHeadquarters(int unitType) const;

private:
    bool isLand(const LevelSource& level, int x, int y) const;

    const std::vector<TileSource>& tiles;
    const std::vector<UnitData>& units;
};

} // namespace tools
} // namespace ashvale

#endif
