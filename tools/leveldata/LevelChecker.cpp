/*
 * Decides whether a level can be played, and names the first problem found. check() validates ids,
 * placement and cargo before it compares the sides, because strength() and meetingDistance() index
 * the unit types and the map without testing anything themselves. Reachability is a flood fill
 * over the tiles that the generator's reference unit type can enter, and balance compares summed
 * unit costs.
 */
#include "tools/leveldata/LevelChecker.h"

#include "tools/leveldata/HexGrid.h"
#include "tools/leveldata/MapGenerator.h"

#include <algorithm>
#include <deque>

namespace ashvale {
namespace tools {

LevelChecker::LevelChecker(const std::vector<TileSource>& tileSources, const std::vector<UnitData>& unitTypes)
    : tiles(tileSources)
    , units(unitTypes)
{
}

bool LevelChecker::isPassable(const LevelSource& level, int x, int y) const
{
    // A negative movement cost marks a tile the unit cannot enter. The index is valid because
    // check() first makes sure that the reference type exists.
    return units[MapGenerator::REFERENCE_UNIT_TYPE].getMovementCost(level.tiles[x][y]) >= 0;
}

// Adds up unit costs, so a fighting unit of cost 300 carrying one of cost 100 counts 400. Cargo
// counts only when its carrier does.
int LevelChecker::strength(const LevelSource& level, int player) const
{
    int total = 0;
    for (const LevelDataUnit& unit : level.units) {
        const UnitData& type = units[static_cast<size_t>(unit.unitType)];
        // Buildings that neither move nor shoot are what is fought over, not fighting strength.
        if (unit.player == player && (type.maxActionPoints > 0 || type.combat.maxAmmunition > 0)) {
            total += type.cost;
            if (unit.carriedUnitType >= 0) {
                total += units[static_cast<size_t>(unit.carriedUnitType)].cost;
            }
        }
    }
    return total;
}

// Floods outwards from all of the player's units at once and returns the steps to the nearest
// enemy unit, or -1 if even one enemy unit is out of reach or there is none. Units do not block
// the way.
int LevelChecker::meetingDistance(const LevelSource& level, int player, int enemy) const
{
    const HexGrid grid(level.width, level.height);
    // -1 means not visited yet; the first visit sets the shortest count, since the queue hands out
    // cells in order of distance.
    std::vector<std::vector<int>> steps(static_cast<size_t>(level.width), std::vector<int>(static_cast<size_t>(level.height), -1));
    std::deque<HexCell> open;
    for (const LevelDataUnit& unit : level.units) {
        if (unit.player == player) {
            // Start cells are not tested for passability, so a unit can leave a tile that the fill
            // could not enter.
            steps[unit.x][unit.y] = 0;
            open.push_back({unit.x, unit.y});
        }
    }
    while (!open.empty()) {
        const HexCell cell = open.front();
        open.pop_front();
        for (const HexCell& next : grid.neighbours(cell.x, cell.y)) {
            if (steps[next.x][next.y] < 0 && isPassable(level, next.x, next.y)) {
                steps[next.x][next.y] = steps[cell.x][cell.y] + 1;
                open.push_back(next);
            }
        }
    }
    int nearest = -1;
    for (const LevelDataUnit& unit : level.units) {
        if (unit.player == enemy) {
            const int d = steps[unit.x][unit.y];
            if (d < 0) {
                return -1;
            }
            nearest = nearest < 0 ? d : std::min(nearest, d);
        }
    }
    return nearest;
}

// Leaves problem untouched when the level passes.
bool LevelChecker::check(const LevelSource& level, bool multiplayer, std::string& problem) const
{
    const std::string name = "level " + std::to_string(level.id) + ": ";
    if (units.size() <= static_cast<size_t>(MapGenerator::REFERENCE_UNIT_TYPE)) {
        problem = name + "the unit types are missing";
        return false;
    }
    const int players = static_cast<int>(level.players.size());
    if (players != 2 || level.players[0].fraction == level.players[1].fraction) {
        problem = name + "a level is fought by two players of different factions";
        return false;
    }
    const MapGenerator generator(tiles, units);
    std::vector<std::vector<bool>> taken(static_cast<size_t>(level.width), std::vector<bool>(static_cast<size_t>(level.height), false));
    for (const LevelDataUnit& unit : level.units) {
        const std::string where = " at " + std::to_string(unit.x) + "," + std::to_string(unit.y);
        // Player -1 is allowed: such a unit must be placed correctly but counts for neither side.
        // The type has to be in range before canStand() and the cargo test use it.
        if (unit.unitType < 0 || static_cast<size_t>(unit.unitType) >= units.size() || unit.player < -1 ||
            unit.player >= players) {
            problem = name + "unknown unit type or player" + where;
            return false;
        }
        if (taken[unit.x][unit.y]) {
            problem = name + "two units" + where;
            return false;
        }
        taken[unit.x][unit.y] = true;
        if (!generator.canStand(level, unit.unitType, unit.x, unit.y)) {
            problem = name + "unit type " + std::to_string(unit.unitType) + " cannot stand" + where;
            return false;
        }
        // A negative carried type means no cargo. The range test comes first so that the lookup of
        // isTransportable stays inside the list.
        if (unit.carriedUnitType >= 0 &&
            (static_cast<size_t>(unit.carriedUnitType) >= units.size() ||
             units[static_cast<size_t>(unit.unitType)].maxTransportLoad <= 0 ||
             !units[static_cast<size_t>(unit.carriedUnitType)].isTransportable)) {
            problem = name + "the unit" + where + " cannot carry unit type " + std::to_string(unit.carriedUnitType);
            return false;
        }
    }
    for (const int unitType : level.reinforcements) {
        if (unitType < 0 || static_cast<size_t>(unitType) >= units.size()) {
            problem = name + "reinforcement of unknown unit type " + std::to_string(unitType);
            return false;
        }
    }
    for (int player = 0; player < players; ++player) {
        // Also rejects a side that owns nothing but buildings that neither move nor shoot, as they
        // add no strength.
        if (strength(level, player) == 0) {
            problem = name + "player " + std::to_string(player) + " has no units";
            return false;
        }
    }
    // Both directions are needed: if player 0 has units on two islands and player 1 on one of
    // them, the fill from player 0 reaches every enemy, but the one from player 1 does not.
    if (meetingDistance(level, 0, 1) < 0 || meetingDistance(level, 1, 0) < 0) {
        problem = name + "some units cannot be reached over land";
        return false;
    }
    // Gold is no strength here: multiplayer sides start with the same, in a campaign the person
    // brings the profile's (a new profile has none) and the computer buys no units with its own.
    const float first = static_cast<float>(strength(level, 0));
    const float second = static_cast<float>(strength(level, 1));
    const float least = multiplayer ? MIN_MULTIPLAYER_STRENGTH : MIN_CAMPAIGN_STRENGTH;
    // In a campaign only player 0 is protected from being too weak and may be far stronger;
    // multiplayer tests both ways. With a least share of 0.5, for example, 400 against 1000 fails
    // because 400 is below 500.
    if (first < least * second || (multiplayer && second < least * first)) {
        problem = name + "the sides' strengths " + std::to_string(static_cast<int>(first)) + " and " +
                  std::to_string(static_cast<int>(second)) + " are too far apart";
        return false;
    }
    return true;
}

} // namespace tools
} // namespace ashvale
