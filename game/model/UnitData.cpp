/*
 * Owns the global unit-type table and answers movement costs per tile category.
 */
#include "game/model/UnitData.h"

namespace ashvale {

UnitData* sUnitData = nullptr;
int sUnitDataSize = 0;

int UnitData::getMovementCost(int tileCategory) const
{
    if (tileCategory < 0 || static_cast<size_t>(tileCategory) >= movementCosts.size()) {
        return -1;
    }
    return movementCosts[static_cast<size_t>(tileCategory)];
}

void UnitData::releaseData()
{
    delete[] sUnitData;
    // Cleared so that a second call deletes null, which does nothing.
    sUnitData = nullptr;
    sUnitDataSize = 0;
}

} // namespace ashvale
