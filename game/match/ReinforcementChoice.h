#ifndef ASHVALE_MATCH_REINFORCEMENTCHOICE_H
#define ASHVALE_MATCH_REINFORCEMENTCHOICE_H

#include <vector>

namespace ashvale {

class Player;
class Unit;

// The reinforcement bar's choice at a selected base: which unit types the bar offers, whether
// the base has room and the player the gold for one, and the tasks that start (94, tags 10 and
// up, one per entry of the whole list) and cancel (95) the purchase.
class ReinforcementChoice {
public:
    // The faction's list in pass-and-play and online matches, else the level's own list, less
    // what the mission script took off this base.
    static std::vector<int> getReinforcements(Unit* base);
    // The whole list for the player in the level, before any script removal.
    static std::vector<int> getReinforcementData(Player* player, int levelId);
    // An aircraft-supplying base needs a free landing tile, any other base a free neighbour tile
    // the type can enter.
    static bool hasRoomFor(Unit* base, int unitType);
    static bool canAfford(Unit* base, int unitType);
    // Starts the purchase of the entry at index of the whole list (the bar's button 10 + index);
    // false, and nothing sent, when the entry does not exist, a script took it off this base,
    // the base has no room or the player too little gold.
    static bool chooseReinforcement(Unit* base, int index);
    static void cancelReinforcement(Unit* base);
};

} // namespace ashvale

#endif
