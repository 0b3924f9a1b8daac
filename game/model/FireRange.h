#ifndef ASHVALE_MODEL_FIRERANGE_H
#define ASHVALE_MODEL_FIRERANGE_H

#include <vector>

namespace ashvale {

class HexCell;
class ICombatUnit;

// Where a unit's weapon reaches, on the grid of its match: the cells within its firing range, and
// for a direct-firing weapon only those its lines of fire reach (SightLines). A question, never an
// order: working it out changes nothing of the match, and the display draws what it answers.
class FireRange {
public:
    // The cells the unit's weapon reaches from (column, row), the origin among them when asked
    // (a weapon that fires over obstacles always lists it); none without weapon, grid or a cell
    // there. The grid keeps the answer for its life: the ground does not change.
    static const std::vector<HexCell*>& cellsFrom(ICombatUnit* unit, int column, int row, bool includeOrigin);
    // Whether the unit's weapon reaches the cell from where the unit stands.
    static bool reaches(ICombatUnit* unit, const HexCell* cell);
};

} // namespace ashvale

#endif
