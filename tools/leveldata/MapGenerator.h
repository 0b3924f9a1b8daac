#ifndef ASHVALE_TOOLS_MAPGENERATOR_H
#define ASHVALE_TOOLS_MAPGENERATOR_H

#include "game/model/UnitData.h"
#include "tools/leveldata/HexGrid.h"
#include "tools/leveldata/LevelSource.h"
#include "tools/leveldata/TileSource.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ashvale {
namespace tools {

// Draws terrain for a level from a style and a seed, joins the players' start points by road and
// places armies near them. Its own small random generator makes the same seed give the same map
// on every machine.
class MapGenerator {
public:
    // Unit type whose movement decides what counts as passable land.
    static const int REFERENCE_UNIT_TYPE = 2;

    MapGenerator(const std::vector<TileSource>& tiles, const std::vector<UnitData>& units);

    // Fills level.tiles; the level's size and players must be set. Styles: summer, winter,
    // steppe, river.
    bool generate(LevelSource& level, const std::string& style, uint32_t seed, std::string& error);
    // Picks a terrain frame for every tile from its category's frames, or from its winter frames on
    // a map with winter ground. Frame numbers count every category's frames, then the winter frames.
    void paintTerrain(LevelSource& level, uint32_t seed) const;
    // Places `count` units of a type for a player on the free cells nearest its start.
    bool placeArmy(LevelSource& level, int player, int unitType, int count, std::string& error) const;
    // The tile category index of a tile name; -1 when there is none.
    int tileIndex(const std::string& name) const;
    bool canStand(const LevelSource& level, int unitType, int x, int y) const;

private:
    uint32_t next();
    int below(int limit);
    void scatter(LevelSource& level, int tile, int clusters, int size);
    void river(LevelSource& level);
    void protectStarts(LevelSource& level, int base);

    const std::vector<TileSource>& tiles;
    const std::vector<UnitData>& units;
    uint32_t state;
};

} // namespace tools
} // namespace ashvale

#endif
