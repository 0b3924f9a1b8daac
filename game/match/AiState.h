#ifndef ASHVALE_MATCH_AISTATE_H
#define ASHVALE_MATCH_AISTATE_H

#include <vector>

#include "game/core/Component.h"
#include "game/core/IGameEventReceiver.h"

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
class AiState : public Component, public IGameEventReceiver {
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
    virtual int getAiState() = 0;
    void handleEvent(const Message& message) override;

    Unit* getUnit() const { return unit; }
    // Decisions repeated with nothing changed on their unit, which then ended its turn.
    static int getRepeatedDecisionCount() { return repeatedDecisions; }
    static void resetRepeatedDecisionCount() { repeatedDecisions = 0; }

protected:
    // What one decision leads to.
    enum class Next { kDecideAgain, kEndTurn, kStop };

    // One decision: acts at most once and says whether to decide again.
    virtual Next decide() { return Next::kStop; }
    virtual void endAiTurn() {}
    // Runs decisions until the unit's turn ends or a decision stops.
    void calculateAI();

    // The strategic map of the unit's side, its player as a computer player, its gold.
    AiData* getAiData() const;
    AiPlayer* getAiPlayer() const;
    bool playerHasGold(int amount) const;
    bool isUnableToAct() const;

    // The actions.
    void moveAlongPath(Path* path);
    void attack(Unit* target);
    void fortify();
    void camouflage();
    kite::KTArray* calculateMovementRange();
    // The tiles of the movement range, in its order, that the unit may enter and that are empty.
    std::vector<HexTile*> freeTilesInRange();
    // Moves to the tile when it is another than the unit's and a path leads there; false if not.
    bool moveToTile(HexTile* tile);

    // The cost of the cheapest planning path between two tiles, 500 without one.
    int planningPathCost(int startX, int startY, int targetX, int targetY) const;
    // A path to walk to (x, y) now; null when there is none with a step.
    Path* movingPathTo(int x, int y) const;
    // The first unit on the tile as a unit, or null.
    static Unit* firstUnitOf(HexTile* tile);
    bool isEnemy(Unit* other) const;

    Unit* unit;
    HexMap* map;

private:
    static int repeatedDecisions;
};

} // namespace ashvale

#endif
