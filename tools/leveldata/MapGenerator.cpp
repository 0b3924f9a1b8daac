/*
 * Builds a level's map in layers on level.tiles, then derives frame ids and unit positions from
 * the finished grid. generate() reseeds the shared random state, fills the grid with one ground
 * tile and lets each later layer overwrite what is below it. paintTerrain() and placeArmy() read
 * that grid, so it must be filled before either is called. Neither of them touches the random
 * state: frames come from a hash of position and seed, unit cells from the distance to the start.
 */
#include "tools/leveldata/MapGenerator.h"

#include <algorithm>

namespace ashvale {
namespace tools {

// Both tables are held by reference and must outlive the generator. The state starts at a nonzero
// value because zero would stay zero through every shift and xor in next().
MapGenerator::MapGenerator(const std::vector<TileSource>& tileSources, const std::vector<UnitData>& unitTypes)
    : tiles(tileSources)
    , units(unitTypes)
    , state(1)
{
}

// Each draw advances the one shared state, so an extra or reordered draw changes everything
// generated after it for the same seed.
uint32_t MapGenerator::next()
{
    // xorshift32
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

int MapGenerator::below(int limit)
{
    // The remainder keeps the result in 0 to limit - 1: a draw of 17 with limit 5 gives 2. A limit
    // of zero or less gives 0 without advancing the state.
    return limit <= 0 ? 0 : static_cast<int>(next() % static_cast<uint32_t>(limit));
}

int MapGenerator::tileIndex(const std::string& name) const
{
    // If two categories share a name, the first one wins.
    for (size_t i = 0; i < tiles.size(); ++i) {
        if (tiles[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// An unknown unit type can stand nowhere; x and y must already lie on the map. A negative movement
// cost marks a tile as impassable.
bool MapGenerator::canStand(const LevelSource& level, int unitType, int x, int y) const
{
    if (unitType < 0 || static_cast<size_t>(unitType) >= units.size()) {
        return false;
    }
    const UnitData& unit = units[static_cast<size_t>(unitType)];
    // Buildings and other fixed units stand where land units can go.
    const bool fixed = unit.maxActionPoints <= 0 && units.size() > static_cast<size_t>(REFERENCE_UNIT_TYPE);
    const UnitData& mover = fixed ? units[REFERENCE_UNIT_TYPE] : unit;
    return mover.getMovementCost(level.tiles[x][y]) >= 0;
}

// Each cluster is a random walk of `size` steps from a random tile. The walk may step back on
// itself, so `size` is the most tiles a cluster can cover, not an exact count.
void MapGenerator::scatter(LevelSource& level, int tile, int clusters, int size)
{
    const HexGrid grid(level.width, level.height);
    for (int c = 0; c < clusters; ++c) {
        int x = below(level.width);
        int y = below(level.height);
        for (int step = 0; step < size; ++step) {
            level.tiles[x][y] = tile;
            const std::vector<HexCell> around = grid.neighbours(x, y);
            const HexCell& cell = around[static_cast<size_t>(below(static_cast<int>(around.size())))];
            x = cell.x;
            y = cell.y;
        }
    }
}

void MapGenerator::river(LevelSource& level)
{
    const int water = tileIndex("water");
    const int bridge = tileIndex("bridge");
    int x = level.width / 2 + below(3) - 1;
    // On a map 20 rows high the crossings are rows 4, 10 and 16.
    const int bridges[3] = {level.height / 5, level.height / 2, level.height * 4 / 5};
    for (int y = 0; y < level.height; ++y) {
        const bool crossing = y == bridges[0] || y == bridges[1] || y == bridges[2];
        level.tiles[x][y] = crossing ? bridge : water;
        // On about one row in three the river may drift, by -1, 0 or 1 column; the clamp then
        // holds it at least two columns from either side edge.
        if (below(3) == 0) {
            x = std::max(2, std::min(level.width - 3, x + below(3) - 1));
        }
    }
}

// Resets every tile within two steps of a start to the base ground, whatever was drawn there,
// water included.
void MapGenerator::protectStarts(LevelSource& level, int base)
{
    const HexGrid grid(level.width, level.height);
    for (const LevelDataPlayer& player : level.players) {
        for (int x = 0; x < level.width; ++x) {
            for (int y = 0; y < level.height; ++y) {
                if (HexGrid::distance({x, y}, {player.startX, player.startY}) <= 2) {
                    level.tiles[x][y] = base;
                }
            }
        }
    }
}

bool MapGenerator::generate(LevelSource& level, const std::string& style, uint32_t seed, std::string& error)
{
    // A zero seed would make every draw zero, so it is swapped for a fixed nonzero one.
    state = seed == 0 ? 0x9e3779b9u : seed;
    const int plain = tileIndex("plain");
    const int snow = tileIndex("snow");
    const int forest = tileIndex("forest");
    const int hill = tileIndex("hill");
    const int mountain = tileIndex("mountain");
    const int swamp = tileIndex("swamp");
    const int town = tileIndex("town");
    const int road = tileIndex("road");
    const int bridge = tileIndex("bridge");
    const int water = tileIndex("water");
    // A missing name gives -1, so the smallest index shows whether any is absent. This and the
    // style check come before the grid is touched, so a failed call leaves level.tiles as it was.
    if (std::min({plain, snow, forest, hill, mountain, swamp, town, road, bridge, water}) < 0) {
        error = "the generator needs the tile categories plain, snow, forest, hill, mountain, swamp, town, road, "
                "bridge and water";
        return false;
    }
    if (style != "summer" && style != "winter" && style != "steppe" && style != "river") {
        error = "unknown map style '" + style + "'";
        return false;
    }
    const int base = style == "winter" ? snow : plain;
    level.tiles.assign(static_cast<size_t>(level.width), std::vector<int>(static_cast<size_t>(level.height), base));
    const int area = level.width * level.height;
    // The number of clusters grows with the map: 40 by 30 tiles is an area of 1200, giving 40
    // forest walks, or 17 on a steppe.
    const int forests = style == "steppe" ? area / 70 : area / 30;
    scatter(level, forest, forests, 7);
    scatter(level, hill, area / (style == "steppe" ? 40 : 60), 4);
    scatter(level, mountain, area / 200, 3);
    if (style != "winter" && style != "steppe") {
        scatter(level, swamp, area / 250, 3);
    }
    if (style == "river") {
        river(level);
    }
    scatter(level, town, std::max(1, area / 120), 3);
    // Must follow every scattered layer and the river, which could otherwise cover a start, and
    // come before the roads, which it would erase around the starts.
    protectStarts(level, base);

    // Roads join every player's start to the next one's, bridging water on the way.
    const HexGrid grid(level.width, level.height);
    // Joins players in list order without closing the loop: three players give the roads 0-1 and
    // 1-2. Writing the test as i + 1 keeps the unsigned size from wrapping when there are no
    // players.
    for (size_t i = 0; i + 1 < level.players.size(); ++i) {
        const HexCell from{level.players[i].startX, level.players[i].startY};
        const HexCell to{level.players[i + 1].startX, level.players[i + 1].startY};
        for (const HexCell& cell : grid.line(from, to)) {
            int& tile = level.tiles[cell.x][cell.y];
            tile = tile == water ? bridge : road;
        }
    }
    return true;
}

void MapGenerator::paintTerrain(LevelSource& level, uint32_t seed) const
{
    // A single tile of winter ground switches the whole map to winter frames.
    bool winter = false;
    for (const std::vector<int>& column : level.tiles) {
        for (const int tile : column) {
            winter = winter || tiles[static_cast<size_t>(tile)].winterGround;
        }
    }
    // With two categories of 3 and 2 frames and 1 and 2 winter frames, the ordinary frames start
    // at 0 and 3, the winter frames at 5 and 6.
    std::vector<int> firstFrame;
    int total = 0;
    for (const TileSource& tile : tiles) {
        firstFrame.push_back(total);
        total += static_cast<int>(tile.frames.size());
    }
    std::vector<int> firstWinterFrame;
    for (const TileSource& tile : tiles) {
        firstWinterFrame.push_back(total);
        total += static_cast<int>(tile.winterFrames.size());
    }
    level.terrain.assign(static_cast<size_t>(level.width), std::vector<int>(static_cast<size_t>(level.height), -1));
    for (int x = 0; x < level.width; ++x) {
        for (int y = 0; y < level.height; ++y) {
            const size_t tile = static_cast<size_t>(level.tiles[x][y]);
            // A category without winter frames keeps its ordinary ones even on a winter map.
            const bool snowy = winter && !tiles[tile].winterFrames.empty();
            const int variants = static_cast<int>(snowy ? tiles[tile].winterFrames.size() : tiles[tile].frames.size());
            // A category with no frames leaves its cell at -1.
            if (variants == 0) {
                continue;
            }
            // Unsigned arithmetic wraps in a defined way, so the same position and seed pick the
            // same variant everywhere.
            const uint32_t hash = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u) ^ seed;
            level.terrain[x][y] = (snowy ? firstWinterFrame[tile] : firstFrame[tile]) +
                                  static_cast<int>(hash % static_cast<uint32_t>(variants));
        }
    }
}

bool MapGenerator::placeArmy(LevelSource& level, int player, int unitType, int count, std::string& error) const
{
    if (player < 0 || static_cast<size_t>(player) >= level.players.size()) {
        error = "army of player " + std::to_string(player) + ", which the level does not have";
        return false;
    }
    const HexCell start{level.players[static_cast<size_t>(player)].startX, level.players[static_cast<size_t>(player)].startY};
    std::vector<HexCell> cells;
    for (int x = 0; x < level.width; ++x) {
        for (int y = 0; y < level.height; ++y) {
            cells.push_back({x, y});
        }
    }
    // The stable sort keeps cells of equal distance in column, then row order, so ties do not
    // depend on the library's sorting method.
    std::stable_sort(cells.begin(), cells.end(), [&](const HexCell& a, const HexCell& b) {
        return HexGrid::distance(a, start) < HexGrid::distance(b, start);
    });
    for (const HexCell& cell : cells) {
        if (count == 0) {
            break;
        }
        // Checks units from earlier calls as well as those just added, so the order in which
        // armies are placed decides who gets the nearer cells.
        const bool taken = std::any_of(level.units.begin(), level.units.end(),
                                       [&](const LevelDataUnit& unit) { return unit.x == cell.x && unit.y == cell.y; });
        if (taken || !canStand(level, unitType, cell.x, cell.y)) {
            continue;
        }
        LevelDataUnit unit;
        unit.x = cell.x;
        unit.y = cell.y;
        unit.unitType = unitType;
        unit.player = player;
        // All units of a player placed here share one squad, numbered from 1: player 0 has squad
        // 1.
        unit.squadId = player + 1;
        level.units.push_back(unit);
        --count;
    }
    // Units placed before the room ran out stay in level.units.
    if (count > 0) {
        error = "no room for the army of player " + std::to_string(player);
        return false;
    }
    return true;
}

} // namespace tools
} // namespace ashvale
