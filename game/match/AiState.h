#ifndef ASHVALE_MATCH_AISTATE_H
#define ASHVALE_MATCH_AISTATE_H

#include <functional>
#include <vector>

#include "game/core/Component.h"
#include "game/core/IGameEventReceiver.h"
#include "game/model/PlanningCosts.h"
#include "game/units/IUnitAiState.h"

namespace kite {
class KTArray;
}

namespace ashvale {

class AiData;
class AiPlayer;
class HexMap;
class HexTile;
class Path;
class Unit;

// The computer's mind for one unit: on the unit AI pass (task 100) its state decides and acts,
// again and again, until nothing is left to do. The actions it sends are finished at once
// (task 75), since the computer plays with animation speed 0.
class AiState : public Component, public IGameEventReceiver, public IUnitAiState {
public:
    // State ids; ids not listed make a wait state.
    enum : int {
        kWait = 0,
        kAttack = 1,
        kDefend = 2,
        kRetreat = 3,
        kScouting = 4,
        kAirplane = 5,
        kAttackAggressive = 6,
        kPassive = 7,
        kMove = 8,
        kMoveAggressive = 9,
    };

    AiState();
    ~AiState() override;

    // The state component of the id, named "aiState", autoreleased; null when it cannot be made.
    static AiState* createStateWithId(int id, Unit* unit, int priority);

    bool initForObject(GameObject* object, int priority, const char* identifier) override;
    void removeComponent() override;
    // Task 49 on a unit fired at teaches its side where the attacker stands; task 100 decides.
    void handleTask(const TaskData& task) override;
    int getAiState() override = 0;
    void handleEvent(const Message& message) override;

    Unit* getUnit() const { return unit; }
    // Decisions repeated with nothing changed on their unit, which then ended its turn.
    static int getRepeatedDecisionCount() { return repeatedDecisions; }
    static void resetRepeatedDecisionCount() { repeatedDecisions = 0; }
    // With `direct`, every planning cost comes from its own path searches, as a check of the
    // shared searches that serve them otherwise.
    static void setDirectPlanning(bool direct) { directPlanning = direct; }

protected:
    // What one decision leads to.
    enum class Next { kDecideAgain, kEndTurn, kStop };

    // One decision: acts at most once and says whether to decide again.
    virtual Next decide() { return Next::kStop; }
    virtual void endAiTurn() {}
    // The steps after the move: dig in within 4 of the target from 2001 gold, fire at the foe
    // chosen, camouflage within 9 of it from 1001 gold (with `draw` only on a one-in-ten draw);
    // else the turn ends.
    Next fortifyFireOrCamouflage(HexTile* target, const std::function<Unit*()>& chooseFoe, bool draw);
    // Runs decisions until the unit's turn ends or a decision stops.
    void calculateAI();

    // The strategic map of the unit's side, its player as a computer player, its gold.
    AiData* getAiData() const;
    AiPlayer* getAiPlayer() const;
    bool playerHasGold(int amount) const;
    bool isUnableToAct() const;
    // Whether the unit may dig in, or camouflage, where it stands while its side has the gold.
    bool mayFortifyHere(int gold) const;
    bool mayCamouflageHere(int gold) const;

    // The actions, given through the units' one door for orders (UnitOrders) and finished at
    // once. A move's second value 1 walks on unguarded (no stop on sighting enemies).
    void moveAlongPath(Path* path, int unguarded = 0);
    void attack(Unit* target);
    // Digging in and hiding are paid as the one rule of who pays says (Player::payFor).
    void fortify();
    void camouflage();
    kite::KTArray* calculateMovementRange();
    // The tiles of the movement range, in its order, that the unit may enter and that are empty.
    std::vector<HexTile*> freeTilesInRange();
    // Moves to the tile when it is another than the unit's and a path leads there; false if not.
    bool moveToTile(HexTile* tile, int unguarded = 0);
    // The free tile of the movement range whose value beats the unit's own tile's by more than
    // `margin` and every other one (one of the best drawn alike); null when none does.
    HexTile* bestTileInRange(const std::function<int(HexTile*)>& value, int margin);

    // Hex distance from the unit to the tile.
    int distanceTo(HexTile* tile) const;
    // The nearest cell (nearer than 500; one of the nearest drawn alike) whose known enemy passes
    // the filter.
    HexTile* nearestKnownCell(AiData* data, const std::function<bool(Unit* known, HexTile* tile)>& accept) const;
    // Among all enemies the unit can technically attack: the lowest value (one of the lowest
    // drawn alike), a visible one preferred to a hidden unit that is no base; null when none.
    HexTile* nearestEnemyTile(const std::function<float(Unit*)>& value) const;
    // Whose weapon decides what the unit may pick as a target: its own, or, for an unarmed unit
    // that leads a squad (a truck), the first armed member's, so that the squad still has a goal.
    Unit* targetingUnit() const;
    // The last enemy in reach (narrowed by sight lines for direct fire) that cannot hurt the unit
    // in return: it cannot strike back, the shot kills it, or its return damage is 0.
    Unit* chooseSafeTarget();
    static bool isSurroundedBase(Unit* other);
    // Whether the side was told to spare the unit: no shot of its units goes at it.
    bool isSpared(Unit* other) const;
    // Whether the side was told to fire at the unit first where it may.
    bool isPreferred(Unit* other) const;
    // What firing at the foe is worth: its share of health lost, counted twice on the target
    // tile and five times more for a kill (ten for a preferred foe's), less the counter-attack's
    // share of ours when weighed.
    float scoreShot(Unit* foe, HexTile* target, bool weighCounter);
    // The foe in fire range with the best score above -20 (one of the best drawn alike); null
    // when there is none.
    Unit* chooseBestShot(HexTile* target, bool weighCounter);

    // Within it, the planning costs of one decision come from one search over the strategic map:
    // to one target from many tiles, or from one start (`fromStart`) to many targets. Nothing may
    // change on the map or the strategic map while it lasts.
    class PlanningScope {
    public:
        PlanningScope(AiState* state, bool fromStart);
        ~PlanningScope();
        PlanningScope(const PlanningScope&) = delete;
        PlanningScope& operator=(const PlanningScope&) = delete;

    private:
        AiState* state;
    };

    // The planning path between two tiles, over the strategic map; null when none was found.
    Path* planningPath(int startX, int startY, int targetX, int targetY) const;
    // The cost of the cheapest planning path between two tiles; false when there is none. A
    // search from one start may also answer false for a path costing `below` or more.
    bool planningCost(int startX, int startY, int targetX, int targetY, int& cost,
                      int below = PlanningCosts::kNoPathCost) const;
    // The cost of the cheapest planning path between two tiles, 500 without one (or, as above,
    // without one cheaper than `below`).
    int planningPathCost(int startX, int startY, int targetX, int targetY,
                         int below = PlanningCosts::kNoPathCost) const;
    // What planningPathCost answers at least: each step of the way to next to the target costs
    // no less than the unit's cheapest ground.
    int leastPlanningCost(int startX, int startY, int targetX, int targetY) const;
    // A path to walk to (x, y) now; null when there is none with a step.
    Path* movingPathTo(int x, int y) const;
    // The first unit on the tile as a unit, or null.
    static Unit* firstUnitOf(HexTile* tile);
    bool isEnemy(Unit* other) const;

    Unit* unit;
    HexMap* map;

private:
    enum class Planning { kDirect, kToTarget, kFromStart };

    Planning planning;
    static int repeatedDecisions;
    static bool directPlanning;
};

} // namespace ashvale

#endif
