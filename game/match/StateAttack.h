#ifndef ASHVALE_MATCH_STATEATTACK_H
#define ASHVALE_MATCH_STATEATTACK_H

#include "game/match/AiState.h"

namespace ashvale {

class AiData;
class HexTile;

// Seeks out and fights the enemy: asks its squad to retreat when outgunned, picks the squad's
// target, moves, fortifies, fires and camouflages. Aggressive units ignore threats.
class StateAttack : public AiState {
public:
    StateAttack();

    int getAiState() override { return aggressive ? kAttackAggressive : kAttack; }
    void setAggressive(bool value) { aggressive = value; }
    bool isAggressive() const { return aggressive; }

    int calculateTileValue(AiData* data, HexTile* tile, HexTile* target);
    // What firing at the foe is worth: its share of health lost, counted twice on the target
    // tile and five times more for a kill, less the counter-attack's share of ours.
    float scoreVictim(Unit* foe, HexTile* target);

protected:
    Next decide() override;

private:
    bool isOutgunned();
    HexTile* chooseTarget(AiData* data);
    float squadStrength(Unit* enemy, int mode);
    // Whether a foe it may fire at stands within its fire from (x, y).
    bool hasFoeInFireFrom(int x, int y);

    bool aggressive;
};

} // namespace ashvale

#endif
