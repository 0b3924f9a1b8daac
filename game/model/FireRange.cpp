/*
 * Works out the cells a weapon reaches and keeps the answer in the grid's memo. cellsFrom() takes
 * the tiles in range from PathFinder, lets SightLines narrow them for a direct-firing weapon, and
 * turns the coordinates into cells; reaches() searches that result.
 */
#include "game/model/FireRange.h"

#include <algorithm>
#include <cstdint>

#include "game/model/HexCell.h"
#include "game/model/HexGrid.h"
#include "game/model/IAttackStats.h"
#include "game/model/ICombatUnit.h"
#include "game/model/PathFinder.h"
#include "game/model/SightLines.h"

namespace ashvale {

const std::vector<HexCell*>& FireRange::cellsFrom(ICombatUnit* unit, int column, int row, bool includeOrigin)
{
    static const std::vector<HexCell*> none;
    HexGrid* grid = unit != nullptr ? unit->getRulesGrid() : nullptr;
    IAttackStats* weapon = unit != nullptr ? unit->getCombatComp() : nullptr;
    if (grid == nullptr || weapon == nullptr || grid->getCell(column, row) == nullptr) {
        return none;
    }
    const int range = weapon->getFiringRange();
    if (range < 1) {
        return none;
    }
    const bool direct = weapon->getHasDirectFiring();
    const bool aircraft = unit->getCategory() == UNIT_CATEGORY_AIRPLANES;
    // A grid holds at most a thousand cells a side and a weapon reaches a few cells.
    const uint64_t key = static_cast<uint64_t>(column) | static_cast<uint64_t>(row) << 16 |
                         static_cast<uint64_t>(std::min(range, 0xffff)) << 32 | static_cast<uint64_t>(direct) << 48 |
                         static_cast<uint64_t>(direct && aircraft) << 49 |
                         static_cast<uint64_t>(direct && includeOrigin) << 50;
    // The key packs the column into bits 0-15, the row into 16-31, the range into 32-47 and the
    // flags above, so column 3, row 2, range 4 without direct fire gives 0x400020003. No unit is
    // in it: units with equal reach share one entry.
    auto& memo = grid->getFireMemo();
    const auto kept = memo.find(key);
    if (kept != memo.end()) {
        return kept->second;
    }
    int* candidates = PathFinder::getTilesInRange(column, row, range);
    int* list = candidates;
    int* narrowed = nullptr;
    if (direct) {
        narrowed = SightLines::cast(grid, aircraft, range, column, row, candidates, includeOrigin, true);
        list = narrowed;
    }
    std::vector<HexCell*> cells;
    // list[0] counts itself along with the coordinates: a value of 5 means two pairs, at 1 and 3.
    for (int i = 1; i + 1 < list[0]; i += 2) {
        if (HexCell* cell = grid->getCell(list[i], list[i + 1])) {
            cells.push_back(cell);
        }
    }
    // For an indirect weapon narrowed is null and list only aliases candidates, so neither array
    // is freed twice.
    delete[] narrowed;
    delete[] candidates;
    return memo.emplace(key, std::move(cells)).first->second;
}

bool FireRange::reaches(ICombatUnit* unit, const HexCell* cell)
{
    if (cell == nullptr) {
        return false;
    }
    const std::vector<HexCell*>& cells = cellsFrom(unit, unit->getMapColumn(), unit->getMapRow(), true);
    return std::find(cells.begin(), cells.end(), cell) != cells.end();
}

} // namespace ashvale
