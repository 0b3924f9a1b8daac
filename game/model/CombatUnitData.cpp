/*
 * Looks up a damage factor by category; an index outside the table leaves the damage unchanged.
 */
#include "game/model/CombatUnitData.h"

namespace ashvale {

float CombatUnitData::getStrongAgainst(int category) const
{
    if (category < 0 || static_cast<size_t>(category) >= strongAgainst.size()) {
        return 1.0f;
    }
    return strongAgainst[static_cast<size_t>(category)];
}

} // namespace ashvale
