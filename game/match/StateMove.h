#ifndef ASHVALE_MATCH_STATEMOVE_H
#define ASHVALE_MATCH_STATEMOVE_H

#include "game/match/AiState.h"

namespace ashvale {

class AiData;
class HexTile;

// Marches a squad to its script tile, cutting the way to what the unit can pay this turn;
// aggressive movers fire on the way.
class StateMove : public AiState {
public:
    StateMove();

    bool initForObject(GameObject* object, int priority, const char* identifier) override;
    int getAiState() override { return aggressive ? kMoveAggressive : kMove; }
    void handleEvent(const Message& message) override;
    void setAggressive(bool value) { aggressive = value; }
    bool isAggressive() const { return aggressive; }
    bool hasEndedTurn() const { return turnEnded; }

    int calculateTileValue(AiData* data, HexTile* tile, HexTile* target);

protected:
    Next decide() override;
    void endAiTurn() override { turnEnded = true; }

private:
    // Attacks the enemy, or the first attackable enemy in range; false when it did not attack.
    bool searchTargetAndAttack(Unit* enemy);
    Next march(AiData* data, HexTile* target);

    bool turnEnded;
    bool aggressive;
};

} // namespace ashvale

#endif
