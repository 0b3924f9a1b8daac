#ifndef ASHVALE_MODEL_UNITUTILS_H
#define ASHVALE_MODEL_UNITUTILS_H

#include <vector>

#include "game/model/PlayerFraction.h"

namespace ashvale {

// The unit types each faction may buy in matches between two people.
class UnitUtils {
public:
    // The faction's list, cheapest first; types of equal price keep the table's order. Empty for
    // a faction without a list.
    static std::vector<int> getMultiplayerReinforcements(PlayerFraction fraction);
    static int getMultiplayerReinforcementCount(PlayerFraction fraction);
    static bool compareMultiplayerReinforcements(int a, int b);
    // The price in gold of a unit type; a type the unit table does not hold has no price and is
    // never affordable.
    static int getPrice(int unitType);
};

} // namespace ashvale

#endif
