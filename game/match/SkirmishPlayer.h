#ifndef ASHVALE_MATCH_SKIRMISHPLAYER_H
#define ASHVALE_MATCH_SKIRMISHPLAYER_H

#include <vector>

#include "game/match/SidePlayer.h"

namespace ashvale {

class AiPlayer;
class HexTile;
class Player;
class Unit;

// A side of a match on a two-player map played by autoplay with the orders a person gives there
// and the computer opponent does not: at the start of each of the side's turns it sets down what
// its trucks carry near a building to take, captures the buildings its units reach, buys units
// with its gold at its bases, supplies the units that lack ammunition or fuel (from its trucks
// and bases, or bought when a unit has run out), puts a captor far from any building to take
// aboard a truck, and marches the other captors towards the nearest one. The computer's squads
// fight with the rest of the side afterwards. A side whose buildings are all taken and whose
// units are all destroyed loses the match; a side that can do nothing more (Player::isStuck)
// surrenders at the start of its turn.
class SkirmishPlayer : public SidePlayer {
public:
    explicit SkirmishPlayer(int side) : SidePlayer(side) {}

    void playTurn(AiPlayer* side) override;

    // The entry of the side's purchase list (its index, as the reinforcement bar counts them)
    // that the side buys next at the base: a truck while it has none, a captor while it has fewer
    // than kCaptors, else the dearest unit that fights; -1 when the base has room for none of
    // them or the gold covers none.
    static int choosePurchase(Player* side, Unit* base);

    // The captors the side keeps; more are bought only as fighting units.
    static constexpr int kCaptors = 2;

private:
    // The buildings another side or no side holds that the side's captors may take now.
    static std::vector<Unit*> buildingsToTake(Player* side);
    static Unit* nearestTo(HexTile* tile, const std::vector<Unit*>& units);
    // A truck: a unit on the ground that carries another and supplies.
    static bool isTruck(Unit* unit);
    static std::vector<Unit*> cargoOf(Unit* truck);
    void unloadNear(Player* side, const std::vector<Unit*>& targets);
    void buy(Player* side, const std::vector<Unit*>& targets);
    void supply(Player* side);
    // A unit out of ammunition or fuel buys supply with the side's gold, as the display's buttons do.
    void buySupply(Player* side);
    void board(Player* side, const std::vector<Unit*>& targets);
    // Takes the unit to the free tile of its reach from which the way on to the goal is shortest.
    static bool advance(Unit* unit, HexTile* goal);
    void march(Player* side, const std::vector<Unit*>& targets);
};

} // namespace ashvale

#endif
