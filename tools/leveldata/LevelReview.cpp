/*
 * Looks for design faults in levels and returns each as a line of text; an empty list means that
 * the check found nothing. The checks do not depend on one another and can run in any order:
 * drawnMaps and distinctMaps look at a set of levels, the others at one. Script text is scanned by
 * scriptAssignments, whose result scriptPositions joins into coordinates, and positions holds both
 * against the map. What counts as land is settled in isLand, what counts as a headquarters in
 * isHeadquarters, so that the checks agree on both.
 */
#include "tools/leveldata/LevelReview.h"

#include "game/model/UnitCategory.h"
#include "tools/leveldata/HexGrid.h"
#include "tools/leveldata/MapGenerator.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <sstream>
#include <tuple>

namespace ashvale {
namespace tools {

namespace {

std::string levelName(const LevelSource& level)
{
    return "level " + std::to_string(level.id) + ": ";
}

// Begins with a space so that it can be appended straight to a word: at(3, 4) gives " at 3,4".
std::string at(int x, int y)
{
    return " at " + std::to_string(x) + "," + std::to_string(y);
}

} // namespace

LevelReview::LevelReview(const std::vector<TileSource>& tileSources, const std::vector<UnitData>& unitTypes)
    : tiles(tileSources)
    , units(unitTypes)
{
}

// Goes by category and name: a building whose name ends in "_HQ", with at least one character
// before it. Renaming a unit type can therefore change the results of distinctMaps and reach. A
// type outside the unit list is no headquarters.
bool LevelReview::isHeadquarters(int unitType) const
{
    if (unitType < 0 || static_cast<size_t>(unitType) >= units.size()) {
        return false;
    }
    const UnitData& type = units[static_cast<size_t>(unitType)];
    const std::string suffix = "_HQ";
    return type.category == UNIT_CATEGORY_BUILDING && type.name.size() > suffix.size() &&
           type.name.compare(type.name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Land is what the reference unit type can enter. A cost of 0 still counts as passable; a negative
// one means no entry. The bounds test has to come first, because the tile is looked up without a
// check of its own.
bool LevelReview::isLand(const LevelSource& level, int x, int y) const
{
    return HexGrid(level.width, level.height).contains(x, y) &&
           units[MapGenerator::REFERENCE_UNIT_TYPE].getMovementCost(level.tiles[x][y]) >= 0;
}

std::vector<std::string> LevelReview::drawnMaps(const std::vector<const LevelSource*>& levels) const
{
    std::vector<std::string> problems;
    for (const LevelSource* level : levels) {
        if (!level->drawn) {
            problems.push_back(levelName(*level) + "its map is generated, not drawn");
        }
    }
    return problems;
}

// Compares the levels in two ways: by equal starts and headquarters, then, pair by pair, by how
// many ground tiles differ. One pair of levels can be reported by both.
std::vector<std::string> LevelReview::distinctMaps(const std::vector<const LevelSource*>& levels) const
{
    using Layout = std::vector<std::tuple<int, int, int>>;
    std::vector<std::string> problems;
    std::map<Layout, int> layouts;
    for (const LevelSource* level : levels) {
        Layout layout;
        for (size_t p = 0; p < level->players.size(); ++p) {
            // The start gets -1 in place of its player, so after sorting it no longer matters who
            // starts where: starts (2,3) and (9,4) equal starts (9,4) and (2,3). Headquarters keep
            // their owner.
            layout.emplace_back(-1, level->players[p].startX, level->players[p].startY);
        }
        for (const LevelDataUnit& unit : level->units) {
            if (isHeadquarters(unit.unitType)) {
                layout.emplace_back(unit.player, unit.x, unit.y);
            }
        }
        std::sort(layout.begin(), layout.end());
        // emplace leaves an existing entry alone, so a third level with the same layout is
        // reported against the first one and not the second.
        const auto known = layouts.emplace(layout, level->id);
        if (!known.second) {
            problems.push_back(levelName(*level) + "has the starts and headquarters of level " +
                               std::to_string(known.first->second));
        }
    }
    for (size_t a = 0; a < levels.size(); ++a) {
        // Starting at a + 1 takes each pair once and keeps a level from being compared with
        // itself.
        for (size_t b = a + 1; b < levels.size(); ++b) {
            const LevelSource& first = *levels[a];
            const LevelSource& second = *levels[b];
            // Maps of different size have no matching cells to count and pass as distinct.
            if (first.width != second.width || first.height != second.height) {
                continue;
            }
            int different = 0;
            for (int x = 0; x < first.width; ++x) {
                for (int y = 0; y < first.height; ++y) {
                    different += first.tiles[x][y] != second.tiles[x][y] ? 1 : 0;
                }
            }
            // The share is taken of the whole map: on 20 by 10 tiles the count is held against
            // LEAST_TILE_DIFFERENCE times 200. A count exactly on the limit passes. The ground
            // tiles decide here, not the terrain frames drawn over them.
            if (static_cast<float>(different) < LEAST_TILE_DIFFERENCE * static_cast<float>(first.width * first.height)) {
                problems.push_back(levelName(second) + "differs from level " + std::to_string(first.id) + " in only " +
                                   std::to_string(different) + " of " + std::to_string(first.width * first.height) +
                                   " tiles");
            }
        }
    }
    return problems;
}

// Finds "name = integer" in the text by scanning characters line by line, without parsing the
// language. Results come in script order with line numbers from 1. "x = 3, y = 4" on one line
// gives two entries.
std::vector<ScriptAssignment> LevelReview::scriptAssignments(const std::string& scriptText)
{
    std::vector<ScriptAssignment> found;
    std::istringstream lines(scriptText);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // Drops everything from "--" on, so assignments in comments are not found. Without "--"
        // the whole line is kept.
        line = line.substr(0, line.find("--"));
        size_t i = 0;
        while (i < line.size()) {
            if (!std::isalpha(static_cast<unsigned char>(line[i])) && line[i] != '_') {
                ++i;
                continue;
            }
            const size_t start = i;
            while (i < line.size() && (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_')) {
                ++i;
            }
            // A name after a dot is a field of something else and is passed over. In "unit.x = 3"
            // the x is skipped for this reason, and "unit" because a dot and not an equals sign
            // follows it.
            const bool member = start > 0 && line[start - 1] == '.';
            size_t j = line.find_first_not_of(" \t", i);
            if (member || j == std::string::npos || line[j] != '=' || line.compare(j, 2, "==") == 0) {
                // The scan position already stands behind the name, so going on from here cannot
                // loop on the same spot. A comparison with "==" is not an assignment.
                continue;
            }
            j = line.find_first_not_of(" \t", j + 1);
            // Finds the first character after the number, allowing for one leading minus. In "x =
            // -12, y" that is the comma, so the text converted below is "-12".
            const size_t digits = j == std::string::npos ? j : line.find_first_not_of("0123456789", line[j] == '-' ? j + 1 : j);
            const size_t end = digits == std::string::npos ? line.size() : digits;
            // Refuses a missing value, a value with no digits, a lone minus, and a number that
            // runs on into a letter or a dot, such as 3.5 or 0x10, which would otherwise be cut to
            // 3 or 0.
            if (j == std::string::npos || end == j || (line[j] == '-' && end == j + 1) ||
                (end < line.size() && (std::isalpha(static_cast<unsigned char>(line[end])) || line[end] == '.'))) {
                continue;
            }
            found.push_back({line.substr(start, i - start), std::stoi(line.substr(j, end - j)), number});
            // Goes on behind the number, so further assignments on the line are found.
            i = end;
        }
    }
    return found;
}

// Returns the waves in script order, followed by the named pairs sorted by name, since these come
// out of a map.
std::vector<ScriptPosition> LevelReview::scriptPositions(const std::string& scriptText)
{
    // Layout keys may stand on different lines of one table: pair them by name across the file.
    // A wave's "x = 3, y = 4" pairs on its line.
    std::map<std::string, ScriptPosition> halves;
    std::vector<ScriptPosition> positions;
    // Points into the list that the loop below runs over. That list lives until the loop ends, so
    // the pointer must not be used after it.
    const ScriptAssignment* waveX = nullptr;
    for (const ScriptAssignment& assignment : scriptAssignments(scriptText)) {
        const std::string& name = assignment.name;
        if (name == "x") {
            waveX = &assignment;
        } else if (name == "y" && waveX != nullptr && waveX->line == assignment.line) {
            // A wave needs x before y on the same line. Clearing waveX afterwards makes each x
            // serve for one y.
            positions.push_back({"wave", waveX->value, assignment.value, assignment.line});
            waveX = nullptr;
        } else if (name.size() > 1 && std::islower(static_cast<unsigned char>(name[0])) &&
                   (name.back() == 'X' || name.back() == 'Y')) {
            // "baseX = 4" and "baseY = 7" meet under the key "base" and give the position (4, 7).
            // Names that begin with a capital, such as MAX, were kept out by the condition above.
            ScriptPosition& half = halves[name.substr(0, name.size() - 1)];
            half.name = name.substr(0, name.size() - 1);
            // Line numbers start at 1, so 0 means not set yet. The line of the first half found is
            // kept for the message, while a repeated assignment replaces the value.
            half.line = half.line == 0 ? assignment.line : half.line;
            (name.back() == 'X' ? half.x : half.y) = assignment.value;
        }
    }
    for (const auto& half : halves) {
        positions.push_back(half.second);
    }
    return positions;
}

// Holds the level's own positions against the map, then those in its script. Problems are gathered
// and not cut off at the first, so one run shows them together.
std::vector<std::string> LevelReview::positions(const LevelSource& level, const std::string& scriptText) const
{
    std::vector<std::string> problems;
    const std::string name = levelName(level);
    const MapGenerator generator(tiles, units);
    for (size_t p = 0; p < level.players.size(); ++p) {
        const LevelDataPlayer& player = level.players[p];
        if (!isLand(level, player.startX, player.startY)) {
            problems.push_back(name + "player " + std::to_string(p) + " starts off land" + at(player.startX, player.startY));
        }
    }
    for (const LevelDataUnit& unit : level.units) {
        // Units are judged by their own type, whereas starts, objectives and script positions are
        // held against the reference unit through isLand.
        if (!generator.canStand(level, unit.unitType, unit.x, unit.y)) {
            problems.push_back(name + "unit type " + std::to_string(unit.unitType) + " cannot stand" + at(unit.x, unit.y));
        }
    }
    for (const ObjectiveSource& objective : level.objectives) {
        if (!isLand(level, objective.x, objective.y)) {
            problems.push_back(name + "an objective lies off land" + at(objective.x, objective.y));
        }
    }
    for (const ScriptAssignment& assignment : scriptAssignments(scriptText)) {
        // An assignment to "width" or "height" anywhere in the script is taken as the layout's
        // size. "width = 20" for a map 24 wide is reported with its line.
        const bool across = assignment.name == "width";
        if ((across || assignment.name == "height") && assignment.value != (across ? level.width : level.height)) {
            problems.push_back(name + "the script's layout (line " + std::to_string(assignment.line) + ") gives a " +
                               assignment.name + " of " + std::to_string(assignment.value) + ", the map has " +
                               std::to_string(across ? level.width : level.height));
        }
    }
    for (const ScriptPosition& position : scriptPositions(scriptText)) {
        if (!isLand(level, position.x, position.y)) {
            problems.push_back(name + "the script's " + position.name + " (line " + std::to_string(position.line) +
                               ") lies off land" + at(position.x, position.y));
        }
    }
    return problems;
}

// Compares the values listed below and leaves out names, sprites, sounds, speed and gold drops, so
// two sides' versions of a unit can match. Numbers must be exactly equal, and the cost and
// strength lists are compared item by item. A new field that should count has to be added to the
// tuples. An invalid type matches nothing, not even itself.
bool LevelReview::playAlike(int firstType, int secondType) const
{
    if (firstType < 0 || secondType < 0 || static_cast<size_t>(firstType) >= units.size() ||
        static_cast<size_t>(secondType) >= units.size()) {
        return false;
    }
    const auto values = [](const UnitData& type) {
        const CombatUnitData& c = type.combat;
        return std::make_tuple(
            std::make_tuple(type.cost, type.category, type.maxActionPoints, type.maxFuel, type.maxHealth,
                            type.fuelPerSupply, type.healthDamageRatio, type.sightRange, type.movementCosts,
                            type.attackMode, type.maxSupplyLoad, type.maxTransportLoad),
            std::make_tuple(type.isTransportable, type.consumesFuel, type.canCamouflage, type.autoCamouflage,
                            type.canFortify, type.canOccupy, type.canCapture, type.isOccupiable, type.isCapturable,
                            type.isATInfantry, type.canSupplyGroundUnits, type.canSupplyAirplanes),
            std::make_tuple(c.maxAmmunition, c.maxAttacks, c.ammoPerSupply, c.damage, c.damageRandomizationMax,
                            c.damageRandomizationMin, c.strongAgainst, c.firingRange, c.minFiringRange,
                            c.hasDirectFiring, c.hasAutoFire, c.hasSplashDamage));
    };
    return values(units[static_cast<size_t>(firstType)]) == values(units[static_cast<size_t>(secondType)]);
}

// Checks that the second side sees the same map as the first after a half turn: ground, starts,
// objectives and units. The two early returns come first because the rest reads players 0 and 1
// and relies on the even height.
std::vector<std::string> LevelReview::halfTurn(const LevelSource& level) const
{
    std::vector<std::string> problems;
    const std::string name = levelName(level);
    if (level.players.size() != 2) {
        return {name + "a half turn is asked of two sides, the level has " + std::to_string(level.players.size())};
    }
    // Odd rows sit half a tile to the right: turning the map half round takes (x, y) to
    // (width - 1 - x, height - 1 - y) only when the turn swaps odd and even rows.
    if (level.height % 2 != 0) {
        return {name + "a map of odd height cannot be turned half round"};
    }
    // On a map 12 wide and 10 high, (3, 1) turns to (8, 8), and turning again leads back. With an
    // even height no cell turns onto itself.
    const auto turnedX = [&level](int x) { return level.width - 1 - x; };
    const auto turnedY = [&level](int y) { return level.height - 1 - y; };
    for (int x = 0; x < level.width; ++x) {
        for (int y = 0; y < level.height; ++y) {
            if (level.tiles[x][y] != level.tiles[turnedX(x)][turnedY(y)]) {
                // A differing pair of cells is reported twice, once from either end.
                problems.push_back(name + "the ground differs" + at(x, y) + " from" + at(turnedX(x), turnedY(y)));
            }
        }
    }
    const LevelDataPlayer& first = level.players[0];
    const LevelDataPlayer& second = level.players[1];
    // Testing one direction is enough, since the turn is its own inverse.
    if (first.startX != turnedX(second.startX) || first.startY != turnedY(second.startY)) {
        problems.push_back(name + "the starts" + at(first.startX, first.startY) + " and" +
                           at(second.startX, second.startY) + " are not turned half round");
    }
    for (const ObjectiveSource& objective : level.objectives) {
        const bool turned = std::any_of(level.objectives.begin(), level.objectives.end(), [&](const ObjectiveSource& other) {
            // The radius must agree as well. An objective cannot serve as its own counterpart,
            // because no cell turns onto itself.
            return other.x == turnedX(objective.x) && other.y == turnedY(objective.y) && other.radius == objective.radius;
        });
        if (!turned) {
            problems.push_back(name + "the objective" + at(objective.x, objective.y) + " has no counterpart");
        }
    }
    // Owned units whose turned cell is empty are set aside here and judged after the loop, when
    // their number is known.
    std::vector<const LevelDataUnit*> unmatched;
    for (const LevelDataUnit& unit : level.units) {
        const auto counterpart = std::find_if(level.units.begin(), level.units.end(), [&](const LevelDataUnit& other) {
            return other.x == turnedX(unit.x) && other.y == turnedY(unit.y);
        });
        const bool neutral = unit.player < 0;
        if (counterpart == level.units.end()) {
            if (neutral) {
                problems.push_back(name + "the neutral unit type " + std::to_string(unit.unitType) + at(unit.x, unit.y) +
                                   " has no counterpart");
            } else {
                unmatched.push_back(&unit);
            }
        } else if (neutral ? counterpart->player >= 0 || counterpart->unitType != unit.unitType
                           : counterpart->player < 0 || counterpart->player == unit.player ||
                                 !playAlike(unit.unitType, counterpart->unitType) ||
                                 level.players[static_cast<size_t>(unit.player)].fraction ==
                                     level.players[static_cast<size_t>(counterpart->player)].fraction) {
            // Reached when the facing pair does not fit. Neutral units must face a neutral unit of
            // the same type. Owned units must face one of the other player that plays alike, and
            // the two players must have different fractions.
            problems.push_back(name + "unit type " + std::to_string(unit.unitType) + at(unit.x, unit.y) +
                               " faces unit type " + std::to_string(counterpart->unitType) +
                               at(counterpart->x, counterpart->y));
        }
    }
    // One squad without a counterpart is let through if it is infantry and not anti-tank infantry.
    // Two unmatched squads are both reported, whichever side they belong to. The size test comes
    // first so that front() is not called on an empty list.
    const bool oneSquad = unmatched.size() == 1 &&
                          units[static_cast<size_t>(unmatched.front()->unitType)].category == UNIT_CATEGORY_INFANTRY &&
                          !units[static_cast<size_t>(unmatched.front()->unitType)].isATInfantry;
    if (!unmatched.empty() && !oneSquad) {
        for (const LevelDataUnit* unit : unmatched) {
            problems.push_back(name + "player " + std::to_string(unit->player) + "'s unit type " +
                               std::to_string(unit->unitType) + at(unit->x, unit->y) + " has no counterpart");
        }
    }
    return problems;
}

// Floods the land from each player's start and asks whether the other players' headquarters, or
// else their units, were touched. The terrain alone decides; units standing in the way do not
// block.
std::vector<std::string> LevelReview::reach(const LevelSource& level) const
{
    std::vector<std::string> problems;
    const HexGrid grid(level.width, level.height);
    for (size_t p = 0; p < level.players.size(); ++p) {
        const LevelDataPlayer& start = level.players[p];
        // A start outside the map is passed over here, since it cannot be looked up in the grid;
        // positions reports it.
        if (!grid.contains(start.startX, start.startY)) {
            continue;
        }
        std::vector<std::vector<bool>> seen(static_cast<size_t>(level.width), std::vector<bool>(static_cast<size_t>(level.height), false));
        std::deque<HexCell> open{{start.startX, start.startY}};
        // The start cell counts as seen without a land test.
        seen[start.startX][start.startY] = true;
        while (!open.empty()) {
            const HexCell cell = open.front();
            open.pop_front();
            for (const HexCell& next : grid.neighbours(cell.x, cell.y)) {
                if (!seen[next.x][next.y] && isLand(level, next.x, next.y)) {
                    // Marked when queued and not when taken out, so a cell enters the queue once.
                    seen[next.x][next.y] = true;
                    open.push_back(next);
                }
            }
        }
        // A building stands on a tile nobody enters; it is reached when a neighbour is.
        const auto reached = [&](const LevelDataUnit& unit) {
            // Looks the unit up by its cell, so it must stand inside the map.
            if (seen[unit.x][unit.y]) {
                return true;
            }
            const std::vector<HexCell> around = grid.neighbours(unit.x, unit.y);
            return std::any_of(around.begin(), around.end(), [&](const HexCell& cell) { return seen[cell.x][cell.y]; });
        };
        for (size_t e = 0; e < level.players.size(); ++e) {
            if (e == p) {
                continue;
            }
            const int enemy = static_cast<int>(e);
            // Stays false when the enemy owns no headquarters, which decides below whether its
            // units are looked at.
            bool hasHeadquarters = false;
            for (const LevelDataUnit& unit : level.units) {
                if (unit.player == enemy && isHeadquarters(unit.unitType)) {
                    hasHeadquarters = true;
                    if (!reached(unit)) {
                        problems.push_back(levelName(level) + "player " + std::to_string(p) +
                                           " cannot reach the headquarters of player " + std::to_string(e) +
                                           at(unit.x, unit.y));
                    }
                }
            }
            // With a headquarters on the map the enemy's other units may stand out of reach
            // without a report, on an island for example.
            if (hasHeadquarters) {
                continue;
            }
            // Without one, each unit of the enemy has to be reachable: of three units with one on
            // an island, that one is reported.
            for (const LevelDataUnit& unit : level.units) {
                if (unit.player == enemy && !reached(unit)) {
                    problems.push_back(levelName(level) + "player " + std::to_string(p) + " cannot reach player " +
                                       std::to_string(e) + "'s unit" + at(unit.x, unit.y));
                }
            }
        }
    }
    return problems;
}

} // namespace tools
} // namespace ashvale
