#ifndef ASHVALE_MODEL_UNITUTILS_H
#define ASHVALE_MODEL_UNITUTILS_H

#include <vector>

#include "game/model/GameMode.h"
#include "game/model/PlayerFraction.h"

namespace ashvale {

class LevelData;

// The unit types each faction may buy in matches between two people.
class UnitUtils {
public:
    // The types a side of the faction may buy in a match of the level in the mode: its faction's
    // list between two people, the level's own list in a campaign.
    static std::vector<int> purchaseList(GameMode mode, PlayerFraction fraction, const LevelData* level);
    // The faction's list, cheapest first; types of equal price keep the table's order. Empty for
    // a faction without a list.
    static std::vector<int> getMultiplayerReinforcements(PlayerFraction fraction);
    // Puts a list of other types in the faction's place (a fixture's own unit table); an empty
    // list brings the shipped one back.
    static void setMultiplayerReinforcements(PlayerFraction fraction, const std::vector<int>& types);
    static int getMultiplayerReinforcementCount(PlayerFraction fraction);
    static bool compareMultiplayerReinforcements(int a, int b);
    // The price in gold of a unit type; a type the unit table does not hold has no price and is
    // never affordable.
    static int getPrice(int unitType);
};

} // namespace ashvale

#endif
