#ifndef ASHVALE_MATCH_MISSIONPLAYER_H
#define ASHVALE_MATCH_MISSIONPLAYER_H

#include <map>
#include <vector>

#include "game/match/SidePlayer.h"

namespace ashvale {

class AiPlayer;
class HexTile;
class Player;
class Unit;

// The person's side of a campaign match played for its mission (`--mission-player`): at the start
// of each of the side's turns it reads the open objectives and the targets the mission library
// stored for them, buys reinforcements at its bases and captures the bases it is sent to as the
// HUD's buttons would, and then sends the side's squads at the objective; the computer's own path
// finding, moves and attacks carry the orders out. A side with nothing to reach goes for the
// enemy.
class MissionPlayer : public SidePlayer {
public:
    // What an objective of the mission library asks for, by the kind it stores.
    enum class Kind { kCustom = 0, kReach = 1, kHold = 2, kDestroy = 3, kCapture = 4, kKeepAlive = 5 };

    // One open objective as the player reads it: where to go (null when it names no place) and
    // the unit it is about (the base to take, the unit to keep alive), if any.
    struct Goal {
        int id = -1;
        bool primary = false;
        Kind kind = Kind::kCustom;
        HexTile* tile = nullptr;
        // The area around the tile that counts (reach, hold).
        int radius = 0;
        // The round whose start checks a place to hold, -1 for any other goal.
        int round = -1;
        Unit* unit = nullptr;
    };

    // The ways of moving the side's squads the player can play a match with; a planner tries them
    // ahead (Autoplay) and plays on with the one that won most.
    enum class Way {
        // Each squad moves as the computer orders its units and meets the enemy at its leader.
        kAsLed = 0,
        // Each squad meets the enemy at any of its units, and its units nearest the target move first.
        kNearestFirst = 1,
        // The units of the side's first squad beyond the first kReserveAfter are held behind its
        // leader and fire from where they stand, until an enemy comes near the leader.
        kReserve = 2,
    };
    static constexpr int kWays = 3;

    explicit MissionPlayer(int side, Way way = Way::kAsLed);

    // The open objectives of the running match, primary ones first, each in id order; `near` is
    // the tile from which the nearest unit of a group to destroy is chosen.
    static std::vector<Goal> readGoals(HexTile* near);
    // The tile the side should make for: the first goal with a place (where the unit to bring
    // there stands, to cover it), else null.
    static HexTile* chooseTarget(const std::vector<Goal>& goals);
    void playTurn(AiPlayer* side) override;

    // The side's units standing on the map, in unit order.
    static std::vector<Unit*> unitsOnMap(Player* side);
    // Starts a capture of each base in the list that a unit reaches this turn, as the capture
    // button does; answers how many it took.
    static int captureBases(Player* side, const std::vector<Unit*>& bases);
    // The free tiles the unit reaches this turn.
    static std::vector<HexTile*> freeTilesInReach(Unit* unit);
    // Moves the unit to the tile when it gets there this turn; answers whether it goes.
    static bool moveTo(Unit* unit, HexTile* tile);
    // Fires at the best foe in reach when the shot is worth it; answers whether it fired.
    static bool fireFromHere(Player* side, Unit* unit, const std::vector<Unit*>& spared);

private:
    // Moves the side's units beside the base that cannot capture it to the nearest free tile of
    // their reach that is not beside it.
    void makeWay(Player* side, Unit* base);
    // How many tiles from the tile the nearest visible enemy that can fight stands.
    static int threat(AiPlayer* side, HexTile* tile);
    // Takes a unit to keep alive that stands within reach of the enemy to the tile of its reach
    // farthest from the nearest enemy.
    void withdraw(AiPlayer* side, Unit* unit);
    // A unit sent to stand within the radius of a tile, or of the unit it follows, keeping off
    // the tiles within keepOff of the enemy where it can.
    struct Station {
        Unit* unit;
        HexTile* tile;
        int radius;
        int keepOff;
        Unit* follow;
    };
    // The fighting units not yet taken that stand nearest the place: its guard.
    static std::vector<Unit*> chooseGuard(Player* side, HexTile* place, const std::vector<Unit*>& taken);
    // Whether the side is down to its last captor: it is kept out of the fight from then on,
    // wherever the front stands.
    static bool captorsShort(Player* side);
    // Whether a fighting unit of the side that cannot capture has come near the place.
    static bool frontReached(Player* side, HexTile* place);
    // The captors not yet taken nearest the base to take: kept out of the fight until a tile
    // beside it is free.
    static std::vector<Unit*> chooseCaptors(Player* side, Unit* base, const std::vector<Unit*>& taken);
    // The fighting units not yet taken nearest a unit to keep alive: they stay beside it.
    static std::vector<Unit*> chooseEscort(Player* side, Unit* kept, const std::vector<Unit*>& taken);
    // Takes a unit that must get within the radius of the goal as far along its way as it gets
    // this turn, keeping off the tiles within keepOff of the enemy where it can.
    void deliver(AiPlayer* side, Unit* unit, HexTile* goal, int radius, int keepOff);
    // The attack button on the foe.
    static void fire(Unit* unit, Unit* foe);
    // The foe the unit would best fire at from the tile, with the shot's value; null when none is
    // in reach of its weapon there.
    static Unit* bestShotFrom(Player* side, Unit* unit, HexTile* from, const std::vector<Unit*>& spared, float& value);
    // Whether an enemy near the unit has it within reach of its weapon.
    static bool isUnderFire(AiPlayer* side, Unit* unit);
    // A unit that has no foe in reach of its weapon but would have one after a move goes there
    // and fires, before the computer keeps it at the squad's target.
    void engage(AiPlayer* side, Unit* unit, HexTile* target, const std::vector<Unit*>& spared);
    // The tile of the first primary base to take that no captor of the side can get beside in the
    // rounds left (-1: no limit), counting a captor on board as one that can; null when there is none.
    static HexTile* lacksCaptor(Player* side, const std::vector<Goal>& goals, int left);
    // Buys the cheapest unit that can capture at the own base nearest the base to take, placed on
    // the free tile nearest it; answers whether it bought one.
    bool buyCaptor(Player* side, HexTile* base);
    // Buys what the gold allows at every own base, the strongest unit first, placed on the free
    // tile nearest the target; a captor for the base to take first when the side lacks one.
    void buyReinforcements(Player* side, HexTile* target, HexTile* captorFor);
    // The units (by id) of the groups the primary objectives ask to destroy, and the enemies
    // standing on a primary place to hold in the rounds before its check: the side's shots that
    // finish one of them come first.
    static std::vector<int> objectiveFoes(Player* side, const std::vector<Goal>& goals);
    // The tiles of a place to hold that count for its check.
    static std::vector<HexTile*> holdArea(const Goal& goal);
    // In the last turn before a primary place to hold is checked, the side's units fill its free
    // tiles, so that no enemy can step onto it before the check, and those standing on it stay
    // there once no enemy is left on it; each fires from where it stands. The units it places
    // are added to the guarded ones.
    void fillHoldAreas(AiPlayer* side, const std::vector<Goal>& goals, std::vector<Unit*>& guarded,
                       const std::vector<Unit*>& spared);
    // Whether a captor on its way to the base must go whatever the enemy: the rounds left barely
    // bring it there and leave it one to take the base.
    static bool mustHurry(Unit* captor, HexTile* base, int left);
    // The rounds the mission has left before its limit, -1 when it sets none.
    static int roundsLeft();
    // Whether the squad's pace so far (since its leader was first sent at a place) fails to bring
    // it to the target, with a round to fight there, in the rounds left (-1: no limit counts).
    bool isBehindTime(Unit* leader, HexTile* target, int left);
    // Sends every squad at the target, or at the enemy when there is none or the enemy stands in
    // the way, unless the squad is behind time and no foe of the objective (by id) is near it; the
    // guarded units are then kept out of the fight.
    void directSquads(AiPlayer* side, HexTile* target, const std::vector<Unit*>& guarded, int left,
                      const std::vector<int>& objective);

    // The units of the first squad beyond this many (in unit order) that the reserve holds back.
    static constexpr size_t kReserveAfter = 13;
    // The reserve of the first squad for this turn: the units held behind its leader, empty while
    // an enemy is near the leader or the squad is no larger than the reserve's threshold.
    std::vector<Unit*> chooseReserve(AiPlayer* side, const std::vector<Unit*>& taken) const;
    // Lets the units nearest the target decide first in each squad's pass (the leader leads).
    static void orderByTarget(AiPlayer* side, HexTile* target);

    Way way;
    // Where each squad's leader (by id) stood on the first turn it was sent at a place that the
    // clock counts for: the round and its way to the place.
    struct Pace {
        int round;
        int way;
    };
    std::map<int, Pace> paces;
};

} // namespace ashvale

#endif
