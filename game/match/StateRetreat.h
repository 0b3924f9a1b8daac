#ifndef ASHVALE_MATCH_STATERETREAT_H
#define ASHVALE_MATCH_STATERETREAT_H

#include "game/match/AiState.h"

namespace ashvale {

// Pulls an outgunned squad back towards another squad of its side over tiles out of the enemy's
// fire, asks to merge with it once next to it, and fires only where no harm comes back.
class StateRetreat : public AiState {
public:
    int getAiState() override { return kRetreat; }
    int calculateTileValue(AiData* data, HexTile* tile, HexTile* target);

protected:
    Next decide() override;

private:
    HexTile* chooseSquadToJoin(AiData* data);
};

} // namespace ashvale

#endif
